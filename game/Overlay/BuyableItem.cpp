/*
 * Fills one shop row by remembering its item, writing the spaced name and handing the sale terms
 * to the button.
 */
#include "game/Overlay/BuyableItem.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(BuyableItem);

void BuyableItem::Fields(engine::FieldVisitor& v) {
    Field(v, "nameText", nameText);
    Field(v, "button", button);
}

void BuyableItem::ManualStart(Pelmo::HyperCasual::BuyButton::IReceiver* receiver, SaveData::Item item,
                              const std::string& id, bool rewarded, double price, bool buyable,
                              bool showPriceWhenRewarded) {
    Item = item;
    if (nameText) nameText->text = CalcLabel(SaveData::ItemName(item));
    if (button) button->ManualStart(receiver, id, rewarded, price, buyable, showPriceWhenRewarded);
}

std::string BuyableItem::CalcLabel(std::string_view itemName) {
    std::string label;
    for (char c : itemName) {
        // Only ASCII capitals get a space, and neighbouring ones are split too: "ABTest" reads " A
        // B Test". Digits stay joined to what precedes them.
        if (c >= 'A' && c <= 'Z') label += ' ';
        label += c;
    }
    return label;
}
