/*
 * Show turns the zero-based level index into a bounded number, splits it into decimal digits and
 * gives each digit image its sprite and size. The layout pass then reads those sizes to place the
 * images, so it has to run last. Hide switches off the images but leaves their objects' active
 * state alone, which is why Show sets both.
 */
#include "game/Ui/LevelIndexView.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

HP_REGISTER_COMPONENT(LevelIndexView);

void LevelIndexView::Fields(engine::FieldVisitor& v) {
    Field(v, "digitSprites", digitSprites);
    Field(v, "digits", digits);
    Field(v, "label", label);
    Field(v, "digitSpacing", digitSpacing);
}

void LevelIndexView::Show(int levelIndex) {
    long long largest = 1;
    // Ends as ten to the number of digit images, so three images cap the display at 999. The stop
    // at 1000000000 keeps the result within an int.
    for (size_t i = 0; i < digits.size() && largest < 1000000000LL; ++i) largest *= 10;
    // Widened before adding one, so the largest int can't overflow; negative results become 0.
    index = static_cast<int>(std::clamp<long long>(static_cast<long long>(levelIndex) + 1, 0, largest - 1));
    long long place = largest / 10;
    bool higherNonZero = false;
    for (size_t k = digits.size(); k-- > 0; place /= 10) {
        engine::Image* img = digits[k].get();
        int d = static_cast<int>(index / std::max(1LL, place) % 10);
        // With three images, 12 is read as 0, 1, 2 and its first digit is hidden. The units digit
        // is exempt, so zero still shows as "0".
        bool shown = higherNonZero || d != 0 || k == 0;
        // Updated before the null check, so an unbound image doesn't hide the zeros below it.
        higherNonZero = higherNonZero || d != 0;
        if (!img) continue;
        img->gameObject()->SetActive(shown);
        if (!shown) continue;
        img->setEnabled(true);
        if (d < static_cast<int>(digitSprites.size())) img->setSprite(digitSprites[d].shared());
        img->SetNativeSize();
    }
    CentreShownDigits();
    if (label) label->setEnabled(true);
}

void LevelIndexView::Hide() {
    for (auto& d : digits)
        if (d) d->setEnabled(false);
    if (label) label->setEnabled(false);
}

// Native sizes differ per digit ("1" is narrow), so the shown digits are laid out side by side, most
// significant on the left, centred on the view.
void LevelIndexView::CentreShownDigits() {
    std::vector<engine::RectTransform*> shown;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        if (*it && (*it)->gameObject()->activeSelf())
            if (auto* rt = (*it)->gameObject()->GetComponent<engine::RectTransform>()) shown.push_back(rt);
    float width = 0;
    for (auto* rt : shown) width += rt->sizeDelta.x;
    width += digitSpacing * static_cast<float>(shown.empty() ? 0 : shown.size() - 1);
    float x = -width / 2;
    for (auto* rt : shown) {
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        // With the pivot on the left edge, x is where each digit begins. Widths 20 and 30 with
        // spacing 4 total 54, so the digits start at -27 and -3.
        rt->pivot = {0, 0.5f};
        rt->anchoredPosition = {x, rt->anchoredPosition.y};
        x += rt->sizeDelta.x + digitSpacing;
    }
}
