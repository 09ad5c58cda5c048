/*
 * Turns a JSON table into levels to play and prices to charge. Load fills a table through the
 * Fields methods; the query methods are const, and the player's progress comes in as a SaveData
 * argument. A level index passes through NormalizeLevelIndex and LevelPath to LoadTemplate, whose
 * result InstantiateLevel places in the scene. Prices run from GetItemPrice and CalcShopPrice into
 * CanBuy or CanBuyOnlyByRewarded, which HasBuyableItem and NeedsLoadingRewarded apply across the
 * shop. What cannot be bought travels as the huge price NotForSale, so the comparisons need no
 * separate flag.
 */
#include "game/Flow/LevelTable.h"

#include <filesystem>

#include "engine/core/JsonRecord.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/scene/Instantiate.h"
#include "framework/math/MathUtility.h"

// A man without "price" costs 0, while one without "coloringPrice" has a colouring that is not for
// sale.
void LevelTable::Man::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "name", name);
    engine::Field(v, "price", price);
    engine::Field(v, "coloringPrice", coloringPrice);
}

// Values are stored as read, with no range check here; Main tests physicsFps before using it.
void LevelTable::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "rootPath", rootPath);
    engine::Field(v, "levelNames", levelNames);
    engine::Field(v, "men", men);
    engine::Field(v, "cameraVersion", cameraVersion);
    engine::Field(v, "retryVersion", retryVersion);
    engine::Field(v, "settingsSceneName", settingsSceneName);
    engine::Field(v, "settingsVersion", settingsVersion);
    engine::Field(v, "offerSceneName", offerSceneName);
    engine::Field(v, "offerVersion", offerVersion);
    engine::Field(v, "settingsPhysicsTimeScale", settingsPhysicsTimeScale);
    engine::Field(v, "buyButtonName", buyButtonName);
    engine::Field(v, "unveilMoneyThresholdMultiplier", unveilMoneyThresholdMultiplier);
    engine::Field(v, "enemySpeedControlFactor", enemySpeedControlFactor);
    engine::Field(v, "physicsFps", physicsFps);
    engine::Field(v, "baseValue", baseValue);
    engine::Field(v, "inflationRatio", inflationRatio);
    engine::Field(v, "earnInflationOrder", earnInflationOrder);
    engine::Field(v, "rewardedInflationOrder", rewardedInflationOrder);
    engine::Field(v, "interstitialValue", interstitialValue);
    engine::Field(v, "rewardedValue", rewardedValue);
    engine::Field(v, "moneyVisible", moneyVisible);
    engine::Field(v, "levelSelectionPrice", levelSelectionPrice);
    engine::Field(v, "speedMeterPrice", speedMeterPrice);
    engine::Field(v, "showPriceWhenRewarded", showPriceWhenRewarded);
}

std::unique_ptr<LevelTable> LevelTable::Load(const std::string& name) {
    const std::string path = "LevelTables/" + name;
    auto file = engine::Resources::FindFile(path, {".json", ""});
    if (!file) return nullptr;
    std::error_code ec;
    // A failed size query does not count as empty: the load goes on, and LoadJson meets the file
    // itself.
    if (std::filesystem::file_size(*file, ec) == 0 && !ec) {
        engine::Log::Exception("LevelTable json is empty.", *file);
        return nullptr;
    }
    auto table = std::make_unique<LevelTable>();
    try {
        engine::FromJson(engine::Resources::LoadJson(path), *table); // syntax errors carry file, line, column
    } catch (const engine::ResourceError& e) {
        engine::Log::Exception(e, "LevelTable.Load");
        return nullptr;
    } catch (const engine::JsonError& e) {
        engine::Log::Exception(*file + ": " + e.what(), "LevelTable.Load");
        return nullptr;
    }
    // A table without levels is still returned, so the index and path methods each handle a count
    // of 0.
    if (table->levelNames.empty()) engine::Log::Warning(*file + ": the level table lists no levels");
    return table;
}

int LevelTable::NormalizeLevelIndex(int index) const {
    const int n = Count();
    if (n == 0) return index;
    // The remainder takes the sign of the index, so negatives need a shift: with 5 levels, 7 gives
    // 2, -1 gives -1 and then 4, and -5 gives 0.
    int i = index % n;
    return i < 0 ? i + n : i;
}

std::string LevelTable::LevelPath(int index) const {
    std::string path = "Levels/" + rootPath;
    // An empty rootPath leaves "Levels/", which already ends in a slash and gets no second one.
    if (!path.ends_with('/')) path += '/';
    if (Count() == 0) return path;
    return path + levelNames[NormalizeLevelIndex(index)];
}

engine::GameObject* LevelTable::LoadTemplate(int index) const {
    const std::string path = LevelPath(index);
    // The count is tested first because without levels the path is only the folder, which names no
    // level.
    if (Count() == 0 || !engine::Resources::FindFile(path, {".json", ""})) {
        engine::Log::Exception("レベルがないよ!! " + path, "LevelTable.LoadTemplate");
        return nullptr;
    }
    try {
        return engine::Resources::LoadTemplate(path);
    } catch (const engine::ResourceError& e) {
        engine::Log::Exception(e, "LevelTable.LoadTemplate");
        return nullptr;
    }
}

engine::GameObject* LevelTable::InstantiateLevel(engine::GameObject* levelTemplate, engine::Transform* parent) const {
    if (!levelTemplate) return nullptr;
    return engine::Instantiate(levelTemplate, parent, false);
}

engine::GameObject* LevelTable::InstantiateLevel(int index, engine::Transform* parent) const {
    return InstantiateLevel(LoadTemplate(index), parent);
}

double LevelTable::GetItemPrice(SaveData::Item item) const {
    switch (item) {
    case SaveData::Item::SpeedMeter:
        return speedMeterPrice;
    case SaveData::Item::LevelSelection:
        return levelSelectionPrice;
    }
    return NotForSale;
}

// Linear search; with duplicate names the first entry wins. The pointer refers into men, so it
// must not outlive the table.
const LevelTable::Man* LevelTable::FindMan(std::string_view name) const {
    for (const Man& m : men)
        if (m.Name() == name) return &m;
    return nullptr;
}

double LevelTable::GetManPrice(std::string_view name) const {
    const Man* m = FindMan(name);
    return m ? m->Price() : NotForSale;
}

double LevelTable::GetColoringPrice(std::string_view name) const {
    const Man* m = FindMan(name);
    return m ? m->ColoringPrice() : NotForSale;
}

double LevelTable::CalcShopPrice(const Man& man, const SaveData& saveData) const {
    if (!saveData.IsUnlockedMan(man.Name())) return man.Price();
    if (!saveData.IsUnlockedColoring(man.Name())) return man.ColoringPrice();
    return NotForSale;
}

// The index is not wrapped onto the list, so the exponent keeps following it past the last level:
// a ratio of 0.1 at index 20 gives 2.
double LevelTable::CalcEarnValue(int levelIndex) const {
    return baseValue * Pelmo::MathUtility::ApproxExp(inflationRatio * levelIndex, earnInflationOrder);
}

// Shares base and ratio with CalcEarnValue but has its own order. A rewardedValue of 0, the
// default, makes the result 0.
double LevelTable::CalcRewardedValue(int levelIndex) const {
    return baseValue * Pelmo::MathUtility::ApproxExp(inflationRatio * levelIndex, rewardedInflationOrder) *
           rewardedValue;
}

// Money and reward are compared separately, never added: with 300 money and a reward of 250, a
// price of 500 is refused. An exact match is enough.
bool LevelTable::CanBuy(double price, const SaveData& saveData, double rewardedValueMultiplier) const {
    return price <= saveData.Money() || price <= CalcRewardedValue(saveData.LevelIndex()) * rewardedValueMultiplier;
}

// With 300 money and a reward of 500, a price of 400 qualifies but 300 does not, since money
// already covers it.
bool LevelTable::CanBuyOnlyByRewarded(double price, const SaveData& saveData, double rewardedValueMultiplier) const {
    return price > saveData.Money() && price <= CalcRewardedValue(saveData.LevelIndex()) * rewardedValueMultiplier;
}

bool LevelTable::HasBuyableItem(const SaveData& saveData) const {
    for (SaveData::Item item : saveData.EnumerateUnveiledAndLockedItems())
        if (CanBuy(GetItemPrice(item), saveData, 1)) return true;
    // A man whose colouring is also unlocked comes back as NotForSale and so drops out of the
    // test.
    for (const Man& m : men)
        if (CanBuy(CalcShopPrice(m, saveData), saveData, 1)) return true;
    return false;
}

bool LevelTable::NeedsLoadingRewarded(const SaveData& saveData, double rewardedValueMultiplier) const {
    // With money visible, only prices that money cannot cover call for an advertisement. With it
    // hidden, anything CanBuy accepts counts, even what the saved money would cover.
    auto wanted = [&](double price) {
        return moneyVisible ? CanBuyOnlyByRewarded(price, saveData, rewardedValueMultiplier)
                            : CanBuy(price, saveData, rewardedValueMultiplier);
    };
    for (SaveData::Item item : saveData.EnumerateUnveiledAndLockedItems())
        if (wanted(GetItemPrice(item))) return true;
    for (const Man& m : men)
        if (wanted(CalcShopPrice(m, saveData))) return true;
    return false;
}
