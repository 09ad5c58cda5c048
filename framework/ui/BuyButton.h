// The offer button with two faces: the money face (price and coin) and the rewarded face (an advert icon,
// with a spinner while no rewarded advert is ready). It sinks and darkens while pressed; a click and the
// drags that start on it go to its receiver, which decides what buying means.
#pragma once

#include <string>

#include "engine/scene/Reference.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Pelmo::HyperCasual {

class BuyButton final : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
    HP_COMPONENT(BuyButton)
public:
    class IReceiver {
    public:
        virtual ~IReceiver() = default;
        virtual void OnBuyButtonBeginDrag(engine::PointerEventData& eventData) = 0;
        virtual void OnBuyButtonEndDrag(engine::PointerEventData& eventData) = 0;
        virtual void OnBuyButtonClick(BuyButton& button) = 0;
    };

    engine::Color inactiveColorTint{0.5f, 0.5f, 0.5f, 1};
    engine::Color pressColorTint{0.75f, 0.75f, 0.75f, 1};
    float loadingRotationSpeed = 360;
    engine::Vector2 pressOffset{0, -4};
    engine::ComponentRef<engine::RectTransform> pressMoveRoot;
    engine::ObjectRef rewardedRoot;
    engine::ObjectRef rewardedLoading;
    engine::ComponentRef<engine::Image> rewardedBase;
    engine::ComponentRef<engine::Text> rewardedText;
    engine::ComponentRef<engine::Image> rewardedIcon;
    engine::ComponentRef<engine::Text> priceTextForRewarded;  // optional
    engine::ComponentRef<engine::Image> moneyIconForRewarded; // optional
    engine::ObjectRef moneyRoot;
    engine::ComponentRef<engine::Image> moneyBase;
    engine::ComponentRef<engine::Text> priceText;
    engine::ComponentRef<engine::Image> moneyIcon;
    engine::ComponentRef<engine::Image> extraIcon;

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart(IReceiver* receiver, const std::string& id, bool rewarded, double price, bool buyable,
                     bool showPriceWhenRewarded);
    void Reset(bool rewarded, double price, bool buyable);
    void ManualUpdate(float deltaTime, bool rewardedReady);

    const std::string& Id() const { return id; }
    double Price() const { return price; }
    bool ForRewarded() const { return rewardedRoot && rewardedRoot->activeSelf(); }
    bool Clickable() const { return clickable; }
    void Activate() { activated = true; }
    void Inactivate() { activated = false; }
    void ShowExtraIcon();
    void SetLocalPosition(const engine::Vector3& p);

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    // Nothing to do per drag step; being a drag handler is what makes the event system send begin and end.
    void OnDrag(engine::PointerEventData&) override {}
    void OnEndDrag(engine::PointerEventData& e) override;

private:
    // Tints every base, icon and text of both faces (texts keep their start colour under the tint).
    void TintAll(const engine::Color& tint);

    IReceiver* receiver = nullptr;
    std::string id;
    double price = 0;
    bool clickable = false, buyable = false, activated = false, showPriceWhenRewarded = false;
    bool pressed = false;
    engine::Color originalTextColor = engine::Color::white();
    engine::Color originalRewardedTextColor = engine::Color::white();
};

} // namespace Pelmo::HyperCasual
