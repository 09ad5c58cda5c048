// One row of the shop's item list: the item's name and the button that sells it.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/Text.h"
#include "framework/ui/BuyButton.h"
#include "game/Flow/SaveData.h"

class BuyableItem final : public engine::Component {
    HP_COMPONENT(BuyableItem)
public:
    engine::ComponentRef<engine::Text> nameText;
    engine::ComponentRef<Pelmo::HyperCasual::BuyButton> button;
    SaveData::Item Item = SaveData::Item::LevelSelection;

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart(Pelmo::HyperCasual::BuyButton::IReceiver* receiver, SaveData::Item item, const std::string& id,
                     bool rewarded, double price, bool buyable, bool showPriceWhenRewarded);

    // The item's name as the row shows it: a space before every capital, the first one included
    // ("SpeedMeter" reads " Speed Meter").
    static std::string CalcLabel(std::string_view itemName);
};
