// One variant of the game as the designers wrote it: the levels in play order, the characters the shop
// sells and their prices, the screens and rule versions in use, and the constants of the money economy.
// Read once from the JSON resource "LevelTables/" + name; read-only afterwards.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "game/Flow/SaveData.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

class LevelTable {
public:
    // The physics rate of a table that names none (or an unusable one).
    static constexpr int DefaultPhysicsFps = 240;
    // The price of an entry that is not for sale: no finite amount of money reaches it.
    static constexpr double NotForSale = std::numeric_limits<double>::max();

    class Man {
    public:
        const std::string& Name() const { return name; }
        double Price() const { return price; }
        double ColoringPrice() const { return coloringPrice; }

        void Fields(engine::FieldVisitor& v);

    private:
        std::string name;
        double price = 0;
        double coloringPrice = NotForSale;
    };

    // The table "LevelTables/" + name, or null: silently when there is no such resource (the caller
    // reports it), with a logged error naming the file when it is empty or cannot be read.
    static std::unique_ptr<LevelTable> Load(const std::string& name);

    // The level template (its root object) at the index mapped onto the list; null, logged, when it is
    // missing or cannot be read.
    engine::GameObject* LoadTemplate(int index) const;
    // A new level under `parent`, keeping the template's local placement; null for a null template.
    engine::GameObject* InstantiateLevel(engine::GameObject* levelTemplate, engine::Transform* parent) const;
    engine::GameObject* InstantiateLevel(int index, engine::Transform* parent) const;
    // The resource path of the level at an index (mapped onto the list).
    std::string LevelPath(int index) const;
    // Index mapped onto 0 .. Count - 1 (past the end starts over, -1 is the last); unchanged without levels.
    int NormalizeLevelIndex(int index) const;

    double GetItemPrice(SaveData::Item item) const;
    const Man* FindMan(std::string_view name) const;
    double GetManPrice(std::string_view name) const;
    double GetColoringPrice(std::string_view name) const;
    // What the shop asks for a character: the character while it is locked, then its colouring, then
    // nothing for sale.
    double CalcShopPrice(const Man& man, const SaveData& saveData) const;

    // Money for clearing a level, before rounding.
    double CalcEarnValue(int levelIndex) const;
    // What one rewarded advertisement is worth at a level.
    double CalcRewardedValue(int levelIndex) const;
    // Affordable with the money, or with a rewarded advertisement worth `rewardedValueMultiplier` times the
    // rewarded value at the saved level.
    bool CanBuy(double price, const SaveData& saveData, double rewardedValueMultiplier) const;
    bool CanBuyOnlyByRewarded(double price, const SaveData& saveData, double rewardedValueMultiplier) const;
    bool HasBuyableItem(const SaveData& saveData) const;
    bool NeedsLoadingRewarded(const SaveData& saveData, double rewardedValueMultiplier) const;

    int Count() const { return static_cast<int>(levelNames.size()); }
    const std::string& RootPath() const { return rootPath; }
    const std::vector<std::string>& LevelNames() const { return levelNames; }
    const std::vector<Man>& Men() const { return men; }
    int CameraVersion() const { return cameraVersion; }
    int RetryVersion() const { return retryVersion; }
    const std::string& SettingsSceneName() const { return settingsSceneName; }
    int SettingsVersion() const { return settingsVersion; }
    const std::string& OfferSceneName() const { return offerSceneName; }
    int OfferVersion() const { return offerVersion; }
    float SettingsPhysicsTimeScale() const { return settingsPhysicsTimeScale; }
    const std::string& BuyButtonName() const { return buyButtonName; }
    double UnveilMoneyThresholdMultiplier() const { return unveilMoneyThresholdMultiplier; }
    float EnemySpeedControlFactor() const { return enemySpeedControlFactor; }
    int PhysicsFps() const { return physicsFps; }
    double BaseValue() const { return baseValue; }
    double InflationRatio() const { return inflationRatio; }
    int EarnInflationOrder() const { return earnInflationOrder; }
    int RewardedInflationOrder() const { return rewardedInflationOrder; }
    double InterstitialValue() const { return interstitialValue; }
    double RewardedValue() const { return rewardedValue; }
    bool MoneyVisible() const { return moneyVisible; }
    double LevelSelectionPrice() const { return levelSelectionPrice; }
    double SpeedMeterPrice() const { return speedMeterPrice; }
    // Prices on rewarded buy buttons only make sense where the player sees money at all.
    bool ShowPriceWhenRewarded() const { return showPriceWhenRewarded && moneyVisible; }

    // The JSON keys; absent keys keep these defaults.
    void Fields(engine::FieldVisitor& v);

private:
    std::string rootPath;
    std::vector<std::string> levelNames;
    std::vector<Man> men;
    int cameraVersion = -1;
    int retryVersion = 0;
    std::string settingsSceneName;
    int settingsVersion = 0;
    std::string offerSceneName;
    int offerVersion = 0;
    float settingsPhysicsTimeScale = 1;
    std::string buyButtonName = "BuyButton";
    double unveilMoneyThresholdMultiplier = 0;
    float enemySpeedControlFactor = 0;
    int physicsFps = DefaultPhysicsFps;
    double baseValue = 100;
    double inflationRatio = 0;
    int earnInflationOrder = 2;
    int rewardedInflationOrder = 3;
    double interstitialValue = 0;
    double rewardedValue = 0;
    bool moneyVisible = false;
    double levelSelectionPrice = NotForSale;
    double speedMeterPrice = NotForSale;
    bool showPriceWhenRewarded = false;
};
