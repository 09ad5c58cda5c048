/*
 * Keeps one of two faces showing and works out from the owner's calls whether the button can be
 * clicked. ManualStart comes first: it stores the receiver and the untinted text colours, then
 * Reset picks the face and fills in the price. ManualUpdate recomputes clickable on each call,
 * reading the mode back from whether the rewarded root is active. The pointer handlers use that
 * result: a press tints and shifts the face, a release undoes it, and a click goes to the
 * receiver.
 */
#include "framework/ui/BuyButton.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "framework/ui/GroupedNumber.h"

namespace Pelmo::HyperCasual {
HP_REGISTER_COMPONENT(BuyButton);

using engine::Color;

namespace {
void SetActive(engine::ObjectRef& r, bool active) {
    if (r) r->SetActive(active);
}
template <class G> void SetColor(engine::ComponentRef<G>& g, const Color& c) {
    if (g) g->color = c;
}
} // namespace

void BuyButton::Fields(engine::FieldVisitor& v) {
    Field(v, "inactiveColorTint", inactiveColorTint);
    Field(v, "pressColorTint", pressColorTint);
    Field(v, "loadingRotationSpeed", loadingRotationSpeed);
    Field(v, "pressOffset", pressOffset);
    Field(v, "pressMoveRoot", pressMoveRoot);
    Field(v, "rewardedRoot", rewardedRoot);
    Field(v, "rewardedLoading", rewardedLoading);
    Field(v, "rewardedBase", rewardedBase);
    Field(v, "rewardedText", rewardedText);
    Field(v, "rewardedIcon", rewardedIcon);
    Field(v, "priceTextForRewarded", priceTextForRewarded);
    Field(v, "moneyIconForRewarded", moneyIconForRewarded);
    Field(v, "moneyRoot", moneyRoot);
    Field(v, "moneyBase", moneyBase);
    Field(v, "priceText", priceText);
    Field(v, "moneyIcon", moneyIcon);
    Field(v, "extraIcon", extraIcon);
}

void BuyButton::ManualStart(IReceiver* r, const std::string& buttonId, bool rewarded, double p, bool canBuy,
                            bool showPrice) {
    receiver = r;
    id = buttonId;
    showPriceWhenRewarded = showPrice;
    activated = true;
    // Both text colours must be read before Reset, which may grey priceText; later tints are
    // multiplied onto these stored values.
    if (priceText) originalTextColor = priceText->color;
    if (rewardedText) originalRewardedTextColor = rewardedText->color;
    if (extraIcon) extraIcon->setEnabled(false);
    Reset(rewarded, p, canBuy);
}

void BuyButton::Reset(bool rewarded, double p, bool canBuy) {
    price = p;
    buyable = canBuy;
    if (rewarded) {
        if (priceTextForRewarded) {
            priceTextForRewarded->text = GroupedNumber(price);
            priceTextForRewarded->gameObject()->SetActive(showPriceWhenRewarded);
        }
        if (moneyIconForRewarded) moneyIconForRewarded->gameObject()->SetActive(showPriceWhenRewarded);
        SetActive(rewardedRoot, true);
        SetActive(moneyRoot, false);
        // A rewarded button stays unclickable until a ManualUpdate call finds it activated and the
        // advert ready; canBuy plays no part on this face.
        clickable = false;
        return;
    }
    SetActive(moneyRoot, true);
    SetActive(rewardedRoot, false);
    if (priceText) priceText->text = GroupedNumber(price);
    if (priceTextForRewarded) priceTextForRewarded->gameObject()->SetActive(false);
    if (moneyIconForRewarded) moneyIconForRewarded->gameObject()->SetActive(false);
    clickable = buyable;
    SetColor(priceText, buyable ? originalTextColor : originalTextColor * inactiveColorTint);
    // Images count as white when untinted, so the tint is assigned as it is; texts have a colour
    // of their own and multiply it instead.
    SetColor(moneyIcon, buyable ? Color::white() : inactiveColorTint);
    SetColor(moneyBase, buyable ? Color::white() : inactiveColorTint);
}

void BuyButton::ManualUpdate(float deltaTime, bool rewardedReady) {
    // Worked out afresh on each call, so Activate and Inactivate take effect here and not at the
    // moment they are called.
    clickable = false;
    if (ForRewarded()) {
        if (activated && rewardedReady) {
            SetColor(rewardedBase, Color::white());
            SetColor(rewardedIcon, Color::white());
            SetColor(rewardedText, originalRewardedTextColor);
            SetActive(rewardedLoading, false);
            clickable = true;
        } else {
            SetColor(rewardedBase, inactiveColorTint);
            SetActive(rewardedLoading, true);
            if (rewardedLoading) {
                engine::Transform* t = rewardedLoading->transform();
                // Scaling by deltaTime keeps the spin independent of the frame rate: a speed of
                // 360 over 0.02 s adds a turn of 7.2.
                t->setLocalRotation(t->localRotation() *
                                    engine::Quaternion::AngleAxis(loadingRotationSpeed * deltaTime, {0, 0, 1}));
            }
        }
    } else {
        clickable = activated && buyable;
    }
}

void BuyButton::ShowExtraIcon() {
    if (extraIcon) extraIcon->setEnabled(true);
}

void BuyButton::SetLocalPosition(const engine::Vector3& p) {
    // The layout places a user-interface object by its rectangle, so the rectangle is what moves.
    if (auto* rt = gameObject()->GetComponent<engine::RectTransform>()) rt->SetLocalPosition({p.x, p.y});
    // Also covers objects without a rectangle, and carries z, which the two-part rectangle
    // position leaves out.
    transform()->setLocalPosition(p);
}

// Texts start from the stored colours, not the current ones, so repeated tints never build up and
// white brings the start colours back.
void BuyButton::TintAll(const Color& tint) {
    SetColor(rewardedBase, tint);
    SetColor(rewardedIcon, tint);
    SetColor(moneyBase, tint);
    SetColor(moneyIcon, tint);
    SetColor(moneyIconForRewarded, tint);
    SetColor(rewardedText, originalRewardedTextColor * tint);
    SetColor(priceText, originalTextColor * tint);
    SetColor(priceTextForRewarded, originalTextColor * tint);
}

void BuyButton::OnPointerDown(engine::PointerEventData&) {
    // A second press before the release is ignored; otherwise the offset would be added twice and
    // taken back once.
    if (!clickable || pressed) return;
    pressed = true;
    TintAll(pressColorTint);
    if (pressMoveRoot) pressMoveRoot->anchoredPosition += pressOffset;
}

void BuyButton::OnPointerUp(engine::PointerEventData&) {
    // Undo exactly what the press did, even if the button stopped being clickable in between, so the
    // face never stays sunk or dark.
    if (!pressed) return;
    pressed = false;
    TintAll(Color::white());
    if (pressMoveRoot) pressMoveRoot->anchoredPosition -= pressOffset;
}

void BuyButton::OnPointerClick(engine::PointerEventData&) {
    // Checks clickable again at click time, so a button that became unclickable while held reports
    // nothing.
    if (clickable && receiver) receiver->OnBuyButtonClick(*this);
}

void BuyButton::OnBeginDrag(engine::PointerEventData& e) {
    // Drags are passed on even when the button is not clickable.
    if (receiver) receiver->OnBuyButtonBeginDrag(e);
}

void BuyButton::OnEndDrag(engine::PointerEventData& e) {
    if (receiver) receiver->OnBuyButtonEndDrag(e);
}

} // namespace Pelmo::HyperCasual
