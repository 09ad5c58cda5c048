/*
 * Checks the rules that unveil items and characters, buy characters and pay for a level. Each test
 * builds a table from JSON text, puts money into a fresh record, calls Progression and then
 * compares the record, the calls made on a recording view and, for payments, the log line. Whether
 * money is visible decides the path: hidden money is spent on characters at once, visible money
 * only unveils them. GetMoney adds the payment first and the same purchases follow from the new
 * balance, so the unveiling cases also explain what a payment leads to.
 */
#include "game/Flow/Progression.h"

#include <gtest/gtest.h>

#include "tests/game/Flow/TableFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

// Records what the rules asked of the widgets and services.
class RecordingView final : public IProgressionView {
public:
    // Starts hidden so that the first payment with visible money has to show the counter;
    // ShowMoney then clears it, as a real counter would report itself shown.
    bool moneyHidden = true;
    // Both lists keep call order. Deltas are signed: a payment is positive and a purchase
    // negative.
    std::vector<double> shown, deltas;
    std::vector<bool> badge;
    int rewardedLoads = 0;

    bool MoneyViewHidden() const override { return moneyHidden; }
    void ShowMoney(double money) override {
        shown.push_back(money);
        moneyHidden = false;
    }
    void SetMoneyDelta(double delta) override { deltas.push_back(delta); }
    void SetSettingsBadge(bool visible) override { badge.push_back(visible); }
    void LoadRewarded() override { ++rewardedLoads; }
};

// Builds the table text that most cases share. k multiplies the player's money to give the
// unveiling threshold, and rewardedValue scales the worth of an advertisement. A and B cost 100 so
// that 250 buys both, while C at 300 stays out of reach and shows which threshold unveils it. The
// default settings version badges whatever is newly revealed.
std::string Table(bool moneyVisible, double k, double rewardedValue, int settingsVersion = 20) {
    return std::string(R"({"baseValue": 100, "inflationRatio": 0.1, "earnInflationOrder": 2, "rewardedValue": )") +
           std::to_string(rewardedValue) + R"(, "unveilMoneyThresholdMultiplier": )" + std::to_string(k) +
           R"(, "settingsVersion": )" + std::to_string(settingsVersion) + R"(, "moneyVisible": )" +
           (moneyVisible ? "true" : "false") +
           R"(, "men": [{"name": "A", "price": 100}, {"name": "B", "price": 100}, {"name": "C", "price": 300}]})";
}

// Names of the unlocked or the still locked characters, in record order, so that a comparison also
// checks the order of purchase.
std::vector<std::string> Names(const SaveData& d, bool unlocked) {
    std::vector<std::string> out;
    for (const auto& m : d.Men())
        if (m.Unlocked() == unlocked) out.push_back(m.Name());
    return out;
}

// Money 250 and characters at 100, 100 and 300. The rewarded value at level 0 is 100 x rewardedValue.
TEST(TryUnveilAndUnlock, HiddenMoneyBuysCheapCharactersInTableOrder) {
    // C is the one that varies: it can be unveiled by k times the money or by the rewarded value
    // R, and either is enough.
    struct Case {
        double k, rewardedValue;
        bool unveilsC;
    } cases[] = {
        {0, 0, false},   // 300 > 50 x 0 and > R = 0
        {6, 0, true},    // 300 <= 50 x 6 (money after the purchases)
        {5.9, 0, false}, // 295 < 300: the threshold uses the money left, not the 250 before
        {0, 3, true},    // 300 <= R = 300
    };
    for (const Case& c : cases) {
        LevelTable table = TableFromJson(Table(false, c.k, c.rewardedValue));
        SaveData d;
        d.AddMoney(250);
        RecordingView view;
        EXPECT_TRUE(Progression::TryUnveilAndUnlock(table, d, view));
        EXPECT_EQ(d.Money(), 50.0);
        // Two separate steps, 250 to 150 to 50, rather than one combined change of -200.
        EXPECT_EQ(view.deltas, (std::vector<double>{-100, -100}));
        EXPECT_EQ(Names(d, true), (std::vector<std::string>{"A", "B"}));
        // The first character bought becomes the one in use, and buying B afterwards does not
        // replace it.
        EXPECT_EQ(d.UsingMan(), "A");
        EXPECT_EQ(d.IsUnveiledMan("C"), c.unveilsC) << c.k << " " << c.rewardedValue;
        EXPECT_EQ(view.badge, std::vector<bool>{true});
    }
}

TEST(TryUnveilAndUnlock, VisibleMoneyOnlyUnveils) {
    // Nothing is spent here, so the threshold works on the full 250: 1.2 x 250 = 300 reaches C,
    // 1.1 x 250 = 275 does not. By the rewarded value, 3 x 100 = 300 reaches it and 2.9 x 100 =
    // 290 falls short.
    struct Case {
        double k, rewardedValue;
        bool unveilsC;
    } cases[] = {{0, 0, false}, {1.2, 0, true}, {1.1, 0, false}, {0, 3, true}, {0, 2.9, false}};
    for (const Case& c : cases) {
        LevelTable table = TableFromJson(Table(true, c.k, c.rewardedValue));
        SaveData d;
        d.AddMoney(250);
        RecordingView view;
        EXPECT_FALSE(Progression::TryUnveilAndUnlock(table, d, view)) << "unveiling characters is no result";
        EXPECT_EQ(d.Money(), 250.0);
        EXPECT_TRUE(view.deltas.empty());
        EXPECT_TRUE(Names(d, true).empty());
        // These two need neither threshold, since the money itself covers their price of 100.
        EXPECT_TRUE(d.IsUnveiledMan("A") && d.IsUnveiledMan("B"));
        EXPECT_EQ(d.IsUnveiledMan("C"), c.unveilsC) << c.k << " " << c.rewardedValue;
        EXPECT_EQ(view.badge, std::vector<bool>{true}) << "something new was revealed";
    }
}

TEST(TryUnveilAndUnlock, ItemsUnveilByMoneyRewardedOrThreshold) {
    // Each way to reach the price of 100 is tried alone: money of 100 against 99, a rewarded value
    // with no money, and the threshold with 2.5 x 40 = 100 against 2.5 x 39 = 97.5.
    struct Case {
        double money, k, rewardedValue, price;
        bool unveiled;
    } cases[] = {
        {100, 0, 0, 100, true},  {99, 0, 0, 100, false},   {0, 0, 1, 100, true},
        {40, 2.5, 0, 100, true}, {39, 2.5, 0, 100, false},
    };
    for (const Case& c : cases) {
        LevelTable table = TableFromJson(R"({"rewardedValue": )" + std::to_string(c.rewardedValue) +
                                         R"(, "unveilMoneyThresholdMultiplier": )" + std::to_string(c.k) +
                                         R"(, "speedMeterPrice": )" + std::to_string(c.price) + "}");
        SaveData d;
        d.AddMoney(c.money);
        RecordingView view;
        // A newly unveiled item makes the result true even though nothing is bought, whereas
        // unveiling a character does not.
        EXPECT_EQ(Progression::TryUnveilAndUnlock(table, d, view), c.unveiled) << c.money << " " << c.k;
        EXPECT_EQ(d.IsUnveiledItem(SaveData::Item::SpeedMeter), c.unveiled);
        EXPECT_FALSE(d.IsUnveiledItem(SaveData::Item::LevelSelection)) << "not for sale";
        EXPECT_FALSE(d.IsUnlockedItem(SaveData::Item::SpeedMeter)) << "items are never bought here";
        EXPECT_TRUE(view.badge.empty()) << "settings version 0 does not badge what is new";
    }
}

TEST(TryUnveilAndUnlock, AlreadyUnveiledIsNothingNew) {
    LevelTable table = TableFromJson(Table(true, 0, 0));
    SaveData d;
    d.AddMoney(250);
    RecordingView view;
    Progression::TryUnveilAndUnlock(table, d, view);
    // Drops the badge from the first call, so that what follows records the second call alone.
    view.badge.clear();
    EXPECT_FALSE(Progression::TryUnveilAndUnlock(table, d, view));
    EXPECT_TRUE(view.badge.empty());
    // A and B keep one entry each, and C has none because neither threshold reaches 300.
    EXPECT_EQ(d.Men().size(), 2u);
}

TEST(TryUnveilAndUnlock, PreloadsRewardedWhenOnlyAnAdvertisementAffordsSomething) {
    LevelTable table = TableFromJson(Table(true, 0, 3)); // R = 300, x 1.25 = 375
    SaveData d;
    d.AddMoney(250);
    RecordingView view;
    Progression::TryUnveilAndUnlock(table, d, view);
    EXPECT_EQ(view.rewardedLoads, 1); // C at 300 needs the advertisement

    // The record is reused on purpose: C is already unveiled and still costs more than 250. Only
    // the rewarded value, now 0, differs, so it alone must stop the preload.
    LevelTable noAds = TableFromJson(Table(true, 0, 0));
    RecordingView view2;
    Progression::TryUnveilAndUnlock(noAds, d, view2);
    EXPECT_EQ(view2.rewardedLoads, 0);
}

TEST(GetMoney, PaysTheRoundedEarnValueAndLogsIt) {
    // The value is 100 x (1 + x + x²/2) with x = 0.1 x level, and the multiplier applies before
    // rounding to two leading digits. Level 12 gives 100 x (1 + 1.2 + 0.72) = 292; times 4 that is
    // 1168, paid as 1200.
    struct Case {
        int level;
        double multiplier, paid;
        const char* line;
    } cases[] = {
        {0, 1, 100, "GetMoney: lv=0 md=100 m=100 rv=0"},
        {10, 1, 250, "GetMoney: lv=10 md=250 m=250 rv=0"},
        {13, 1, 310, "GetMoney: lv=13 md=310 m=310 rv=0"}, // 100 x (1 + 1.3 + 0.845) = 314.5
        // 125: the half lands below; the product keeps its floating-point error, and so does the text.
        {10, 0.5, 120.00000000000001, "GetMoney: lv=10 md=120.00000000000001 m=120.00000000000001 rv=0"},
        {12, 4, 1200.0000000000002, "GetMoney: lv=12 md=1200.0000000000002 m=1200.0000000000002 rv=0"},
    };
    for (const Case& c : cases) {
        LevelTable table = TableFromJson(R"({"baseValue": 100, "inflationRatio": 0.1})");
        SaveData d;
        RecordingView view;
        LogCapture log;
        // An exact comparison, not a near one: the last digits of the product are part of the
        // expected result, and the log text repeats them.
        EXPECT_EQ(Progression::GetMoney(table, d, c.level, c.multiplier, view), c.paid) << c.level;
        EXPECT_EQ(d.Money(), c.paid);
        EXPECT_EQ(view.deltas, std::vector<double>{c.paid});
        EXPECT_TRUE(view.shown.empty()) << "the counter stays hidden without visible money";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, engine::LogLevel::Warning);
        EXPECT_EQ(log.lines[0].message, c.line);
    }
}

TEST(GetMoney, ShowsTheCounterWithTheMoneyBeforeThePayment) {
    LevelTable table = TableFromJson(Table(true, 0, 3, 19));
    SaveData d;
    // The saved level is set apart from the level argument because the rewarded value reads the
    // former and the payment the latter.
    d.OverrideLevelIndex(10);
    d.AddMoney(30);
    RecordingView view;
    LogCapture log;
    Progression::GetMoney(table, d, 10, 1, view);
    // The counter opens at 30 and the delta of 250 brings it to 280; opening it with the new
    // balance would count the payment twice.
    EXPECT_EQ(view.shown, std::vector<double>{30});
    EXPECT_EQ(d.Money(), 280.0);
    // Settings version 19 re-decides the badge by what is affordable: A at 100 is.
    EXPECT_EQ(view.badge, std::vector<bool>{true});
    // The rewarded value is taken at the saved level: 3 x 100 x (1 + 1 + 1/2 + 1/6).
    EXPECT_EQ(log.lines[0].message.rfind("GetMoney: lv=10 md=250 m=280 rv=799.99", 0), 0u) << log.lines[0].message;
}

TEST(GetMoney, HiddenMoneyBuysWithThePayment) {
    LevelTable table = TableFromJson(Table(false, 0, 0));
    SaveData d;
    d.AddMoney(150);
    RecordingView view;
    LogCapture log;
    Progression::GetMoney(table, d, 0, 1, view); // 250, then A and B at 100 each
    EXPECT_EQ(view.deltas, (std::vector<double>{100, -100, -100}));
    EXPECT_EQ(d.Money(), 50.0);
    // md is the payment and m the balance after both purchases, so the line has to be logged once
    // buying is done.
    EXPECT_EQ(log.lines[0].message, "GetMoney: lv=0 md=100 m=50 rv=0");
}

} // namespace
