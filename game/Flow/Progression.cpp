/*
 * Turns a played level into money, and money into shop entries. GetMoney credits the payment first
 * and then runs TryUnveilAndUnlock, so the reveals are judged on the new balance. That pass goes
 * over the items, then over the table's characters, changing the save data and telling the widgets
 * through the view. The changes stay in memory; writing them out is left to the caller.
 */
#include "game/Flow/Progression.h"

#include <charconv>

#include "engine/core/Log.h"
#include "framework/math/MathUtility.h"

namespace {
// The shortest text that reads back as the same double, as the diagnostic lines print money.
std::string NumberText(double value) {
    // The shortest form of a double needs at most 24 characters, so the conversion cannot run out
    // of room and its error code is not examined.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}
} // namespace

double Progression::GetMoney(const LevelTable& table, SaveData& saveData, int currentLevelIndex, double multiplier,
                             IProgressionView& view) {
    double earn = table.CalcEarnValue(currentLevelIndex);
    // Must come before AddMoney: the counter appears with the old balance and then animates the
    // gain.
    if (table.MoneyVisible() && view.MoneyViewHidden()) view.ShowMoney(saveData.Money());
    double delta = Pelmo::MathUtility::RoundForMoney(earn * multiplier);
    saveData.AddMoney(delta);
    view.SetMoneyDelta(delta);
    TryUnveilAndUnlock(table, saveData, view);
    // Up to version 19 the badge is set or cleared after each payment; from 20 on it is only
    // raised, and only for something new.
    if (table.SettingsVersion() <= 19) view.SetSettingsBadge(table.HasBuyableItem(saveData));
    engine::Log::Warning("GetMoney: lv=" + std::to_string(currentLevelIndex) + " md=" + NumberText(delta) +
                         " m=" + NumberText(saveData.Money()) +
                         " rv=" + NumberText(table.CalcRewardedValue(saveData.LevelIndex())));
    return delta;
}

bool Progression::TryUnveilAndUnlock(const LevelTable& table, SaveData& saveData, IProgressionView& view) {
    const double rewarded = table.CalcRewardedValue(saveData.LevelIndex());
    // With a multiplier of 2, a balance of 100 and a reward of 150, prices up to 200 count as
    // nearly affordable.
    const double k = table.UnveilMoneyThresholdMultiplier();
    // Money is read afresh at every test: automatic purchases lower it as the loop goes on.
    auto nearlyAffordable = [&](double price) { return price <= rewarded || price <= saveData.Money() * k; };
    bool result = false;
    bool somethingNew = false;

    for (SaveData::Item item : SaveData::EnumerateItems()) {
        if (saveData.IsUnveiledItem(item)) continue; // an unlocked item has its entry too
        double price = table.GetItemPrice(item);
        if (price <= saveData.Money() || nearlyAffordable(price)) {
            saveData.UnveilItem(item);
            result = somethingNew = true;
        }
    }

    // Table order matters while the counter is hidden. With 100 in hand and prices 60 then 50, the
    // first is bought and leaves 40; the second is not bought, but a multiplier of 1.5 makes it
    // nearly affordable (60), so it is revealed.
    for (const LevelTable::Man& man : table.Men()) {
        const std::string& name = man.Name();
        if (saveData.IsUnlockedMan(name)) continue;
        const double price = man.Price();
        if (price <= saveData.Money()) {
            if (table.MoneyVisible()) {
                if (!saveData.IsUnveiledMan(name)) {
                    saveData.UnveilMan(name);
                    somethingNew = true;
                }
            } else if (saveData.SpendMoney(price)) {
                view.SetMoneyDelta(-price);
                saveData.UnlockMan(name);
                result = somethingNew = true;
            }
        } else if (nearlyAffordable(price) && !saveData.IsUnveiledMan(name)) {
            saveData.UnveilMan(name);
            somethingNew = true;
        }
    }

    // Asked after the purchases, so it judges the balance that is left.
    if (table.NeedsLoadingRewarded(saveData, 1.25)) view.LoadRewarded();
    if (somethingNew && table.SettingsVersion() >= 20) view.SetSettingsBadge(true);
    return result;
}
