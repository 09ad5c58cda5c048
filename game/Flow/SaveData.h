// The player's progress: level reached, money, the characters and shop items revealed or bought, and the
// colours chosen for them. A character or item is unveiled (shown in the shop) once it has an entry and
// unlocked (owned) once that entry's flag is set; entries are only ever appended.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

class SaveData {
public:
    // The record format written by this build.
    static constexpr int CurrentVersion = 1;
    // The highest level index: no player clears this many levels, so a stored index beyond it was not
    // reached by play. Counting stops here instead of overflowing.
    static constexpr int MaxLevelIndex = 1'000'000;

    enum class Item { LevelSelection = 0, SpeedMeter = 1 };

    class Man {
    public:
        Man() = default;
        explicit Man(std::string name) : name(std::move(name)) {}

        const std::string& Name() const { return name; }
        bool Unlocked() const { return unlocked; }
        const engine::Vector3& Color() const { return color; }
        bool ColoringUnlocked() const { return coloringUnlocked; }
        bool ColorIsSet() const { return colorIsSet; }

        void Unlock() { unlocked = true; }
        void UnlockColoring() { coloringUnlocked = true; }
        void SetColor(const engine::Vector3& c) {
            color = c;
            colorIsSet = true;
        }
        void ResetColor() { colorIsSet = false; }

        void Fields(engine::FieldVisitor& v);

    private:
        std::string name;
        bool unlocked = false;
        engine::Vector3 color;
        bool coloringUnlocked = false;
        bool colorIsSet = false;
    };

    class ItemState {
    public:
        ItemState() = default;
        explicit ItemState(std::string name) : name(std::move(name)) {}

        const std::string& Name() const { return name; }
        bool Unlocked() const { return unlocked; }
        void Unlock() { unlocked = true; }

        void Fields(engine::FieldVisitor& v);

    private:
        std::string name;
        bool unlocked = false;
    };

    // The stored name of an item ("LevelSelection", "SpeedMeter"), and back; no item for any other name.
    static std::string_view ItemName(Item item);
    static std::optional<Item> ParseItem(std::string_view name);
    // Every item in declaration order.
    static constexpr std::array<Item, 2> EnumerateItems() { return {Item::LevelSelection, Item::SpeedMeter}; }

    int LevelIndex() const { return levelIndex; }
    int Version() const { return version; }
    const std::string& UsingMan() const { return usingMan; }
    double Money() const { return money; }

    // Characters, in the order they were unveiled.
    const std::vector<Man>& Men() const { return men; }
    Man* FindMan(std::string_view name);
    const Man* FindMan(std::string_view name) const;
    bool IsUnveiledMan(std::string_view name) const { return FindMan(name) != nullptr; }
    bool IsUnlockedMan(std::string_view name) const;
    bool IsUnlockedColoring(std::string_view name) const;
    void UnveilMan(const std::string& name);
    // Unveils, unlocks and, when no character is in use yet, makes it the one in use.
    void UnlockMan(const std::string& name);
    void UnlockColoring(std::string_view name);
    void UseMan(const std::string& name) { usingMan = name; }
    void SetManColor(std::string_view name, const engine::Vector3& color);
    void ResetManColor(std::string_view name);
    // The chosen colour, only while colouring is owned and a colour is set.
    std::optional<engine::Vector3> GetManColor(std::string_view name) const;
    std::optional<engine::Vector3> GetUsingManColor() const { return GetManColor(usingMan); }
    bool HasAnyToBeUnlocked() const;

    // Items. The queries that upgrade first turn the flags of older records into entries.
    std::vector<Item> EnumerateUnveiledAndLockedItems() const;
    bool HasAnyUnveiledItem() const { return !items.empty(); }
    bool IsUnveiledItem(Item item);
    bool IsUnlockedItem(Item item);
    void UnveilItem(Item item);
    void UnlockItem(Item item);
    ItemState* FindItem(Item item);
    const ItemState* FindItem(Item item) const;
    const std::vector<ItemState>& Items() const { return items; }

    void AddMoney(double value) { money += value; }
    // Spends only what is there: false and no change when the value exceeds the money.
    bool SpendMoney(double value);
    void IncrementLevelIndex() { levelIndex = NextLevelIndex(levelIndex); }
    void OverrideLevelIndex(int value) { levelIndex = ClampedLevelIndex(value); }
    // A level index moved by `delta`, kept within 0 .. MaxLevelIndex.
    static int ClampedLevelIndex(int64_t index);
    static int NextLevelIndex(int index) { return ClampedLevelIndex(static_cast<int64_t>(index) + 1); }
    // A stored level index outside 0 .. MaxLevelIndex is clamped; returns what was wrong, nullopt when
    // the index was in range.
    std::optional<std::string> ClampStoredLevelIndex();

    // Flags of the older record format; the next upgrade turns them into item entries.
    void UnlockLevelSelection() { levelSelectionUnlocked = true; }
    void UnlockSpeedMeter() { speedMeterUnlocked = true; }
    bool LevelSelectionUnlockedFlag() const { return levelSelectionUnlocked; }
    bool SpeedMeterUnlockedFlag() const { return speedMeterUnlocked; }
    void TryUpgradeItemStates();

    // The stored form, in this order; absent keys keep the fresh-record values.
    void Fields(engine::FieldVisitor& v);

private:
    // The item's entry, appended (locked) when missing; does not upgrade first.
    ItemState& EntryOf(Item item);

    int levelIndex = 0;
    int version = CurrentVersion;
    std::vector<Man> men;
    std::string usingMan;
    double money = 0;
    bool levelSelectionUnlocked = false;
    bool speedMeterUnlocked = false;
    std::vector<ItemState> items;
};
