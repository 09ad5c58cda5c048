/*
 * The fixed update smooths the speed, converts it to the chosen unit and stores one value per
 * digit; the frame update only turns those stored values into sprites. The smoothed speed stays in
 * metres per second, so the gauge doesn't depend on the unit.
 */
#include "game/Ui/SpeedMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/Ui/UiCulture.h"

HP_REGISTER_COMPONENT(SpeedMeter);

void SpeedMeter::Fields(engine::FieldVisitor& v) {
    Field(v, "digits", digits);
    Field(v, "smoothing", smoothing);
    Field(v, "sprites", sprites);
    Field(v, "digitsRoot", digitsRoot);
    Field(v, "unitText", unitText);
    Field(v, "gauge", gauge);
    Field(v, "gaugeScale", gaugeScale);
}

void SpeedMeter::ManualStart() { ManualStart(UiCulture::CurrentName()); }

void SpeedMeter::ManualStart(const std::string& cultureName) {
    for (auto& d : digits)
        if (d) d->ManualStart();
    // The match is exact, so any other name, including an empty one, gives km/h.
    bool miles = cultureName == "en-US" || cultureName == "en-LR" || cultureName == "my-MM";
    unit = miles ? kMphPerMeterPerSecond : kKmhPerMeterPerSecond;
    if (unitText) unitText->text = miles ? "mph" : "km/h";
}

void SpeedMeter::ManualFixedUpdate(float deltaTime, float meterPerSecond) {
    // Moves by a share of the gap, 2% for a smoothing of 1 and a step of 0.02 s; the clamp
    // prevents overshoot.
    smoothed += (meterPerSecond - smoothed) * engine::Mathf::Clamp01(smoothing * deltaTime);
    // A physics blow-up must not turn into an undefined integer conversion.
    double shown = std::nearbyint(static_cast<double>(unit * smoothed));
    // NaN would pass through the clamp, hence the separate finite test.
    value = std::isfinite(shown) ? static_cast<int>(std::clamp(shown, -1e9, 1e9)) : 0;
    // The first digit takes everything above the others' range, so its value may exceed 9.
    int count = static_cast<int>(digits.size());
    for (int i = 0; i < count; ++i) {
        if (!digits[i]) continue;
        int64_t place = 1;
        // Growth stops once the place exceeds the int range, which avoids 64-bit overflow with
        // many digits. With three digits, 1234 is stored as 12, 3 and 4.
        for (int e = count - 1 - i; e > 0 && place <= INT32_MAX; --e) place *= 10;
        digits[i]->value = static_cast<int>(i == 0 ? value / place : value / place % 10);
    }
    if (gauge) gauge->fillAmount = gaugeScale * smoothed;
}

void SpeedMeter::ManualUpdate(float, bool retryVisible) {
    int count = static_cast<int>(digits.size());
    int n = 1;
    // Counts the decimal digits, at least one so that zero stays visible and at most as many as
    // are bound. A value of 7 on three digits hides the first two.
    for (int v = std::abs(value); v >= 10 && n < count; v /= 10) ++n;
    for (int k = 0; k < count; ++k) {
        SpeedMeterDigit* d = digits[k].get();
        if (!d) continue;
        if (k < count - n) {
            d->Hide();
            continue;
        }
        // A first digit past 9 (a speed beyond the meter's range) shows 9 rather than read past the sprites.
        int index = std::clamp(d->value, 0, 9);
        if (index < static_cast<int>(sprites.size())) d->Show(sprites[index].shared());
    }
    // The digits are still updated while their root is off, so they are current when it returns.
    if (digitsRoot) digitsRoot->SetActive(!retryVisible);
    if (unitText) unitText->gameObject()->SetActive(!retryVisible);
}
