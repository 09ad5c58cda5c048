// What happens to the player's progress after a level: the money paid for it, and the shop entries that
// become visible (or, with the money counter hidden, are bought at once) as the money grows.
#pragma once

#include "game/Flow/LevelTable.h"
#include "game/Flow/SaveData.h"

// The widgets and services these rules touch; the game flow forwards them to the money counter, the
// settings button and the advertisement service.
class IProgressionView {
public:
    virtual ~IProgressionView() = default;
    virtual bool MoneyViewHidden() const = 0;
    virtual void ShowMoney(double money) = 0;
    // The counter animates a gain (positive) or a purchase (negative).
    virtual void SetMoneyDelta(double delta) = 0;
    virtual void SetSettingsBadge(bool visible) = 0;
    // Preload a rewarded advertisement, something is close to affordable with one.
    virtual void LoadRewarded() = 0;
};

class Progression {
public:
    // Pays the money for the level just played (`currentLevelIndex`) times `multiplier`, rounded to two
    // significant digits, then reveals or buys what that money allows. Returns the amount paid.
    static double GetMoney(const LevelTable& table, SaveData& saveData, int currentLevelIndex, double multiplier,
                           IProgressionView& view);
    // Reveals items and characters the player can nearly afford and, with the money counter hidden, buys
    // characters outright in table order. True when an item was revealed or a character bought.
    static bool TryUnveilAndUnlock(const LevelTable& table, SaveData& saveData, IProgressionView& view);
};
