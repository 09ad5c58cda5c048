// The digital speedometer: the character's speed, smoothed over the physics steps, in km/h or (for the
// cultures that drive in miles) mph, drawn with digit sprites and a gauge. Leading zeros are hidden, and
// the whole number gives way while the retry button is up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Reference.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Ui/SpeedMeterDigit.h"

class SpeedMeter final : public engine::Component {
    HP_COMPONENT(SpeedMeter)
public:
    static constexpr float kMphPerMeterPerSecond = 2.2369363f;
    static constexpr float kKmhPerMeterPerSecond = 3.6f;

    std::vector<engine::ComponentRef<SpeedMeterDigit>> digits; // most significant first
    float smoothing = 1;
    std::vector<engine::ResourceRef<engine::Sprite>> sprites; // 0–9
    engine::ObjectRef digitsRoot;
    engine::ComponentRef<engine::Text> unitText;
    engine::ComponentRef<engine::Image> gauge;
    float gaugeScale = 1;

    void Fields(engine::FieldVisitor& v) override;

    // Picks the unit from the current user-interface culture.
    void ManualStart();
    void ManualStart(const std::string& cultureName);
    void ResetSmoothing(float meterPerSecond) { smoothed = meterPerSecond; }
    void ManualFixedUpdate(float deltaTime, float meterPerSecond);
    void ManualUpdate(float deltaTime, bool retryVisible);

    int Value() const { return value; }
    float Unit() const { return unit; }
    float Smoothed() const { return smoothed; }

private:
    int value = 0;
    float unit = kKmhPerMeterPerSecond;
    float smoothed = 0;
};
