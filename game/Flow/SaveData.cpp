/*
 * Keeps the player's progress and describes it to a field visitor. Characters and items are lists
 * of named entries: having an entry means unveiled, and a flag inside it means unlocked, so
 * unlocking creates the entry first. Lookups go by name and take the first match. Two separate
 * unlock flags are folded into the item list by TryUpgradeItemStates, which the item queries and
 * changes run before they look.
 */
#include "game/Flow/SaveData.h"

#include <algorithm>

void SaveData::Man::Fields(engine::FieldVisitor& v) {
    // The quoted names identify the values in the record independently of the members, so a member
    // can be renamed but its key must stay.
    engine::Field(v, "name", name);
    engine::Field(v, "unlocked", unlocked);
    engine::Field(v, "color", color);
    engine::Field(v, "coloringUnlocked", coloringUnlocked);
    engine::Field(v, "colorIsSet", colorIsSet);
}

void SaveData::ItemState::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "name", name);
    engine::Field(v, "unlocked", unlocked);
}

// These names tie an item to its stored entry; a value outside the enumeration gives an empty
// name.
std::string_view SaveData::ItemName(Item item) {
    switch (item) {
    case Item::LevelSelection:
        return "LevelSelection";
    case Item::SpeedMeter:
        return "SpeedMeter";
    }
    return {};
}

std::optional<SaveData::Item> SaveData::ParseItem(std::string_view name) {
    // Searches through ItemName, so the two directions cannot disagree; a new item must be both
    // enumerated and named to be found. An unknown name gives none.
    for (Item item : EnumerateItems())
        if (ItemName(item) == name) return item;
    return std::nullopt;
}

// The result points into the list, so do not keep it across UnveilMan, which may append and move
// the entries.
SaveData::Man* SaveData::FindMan(std::string_view name) {
    auto it = std::find_if(men.begin(), men.end(), [&](const Man& m) { return m.Name() == name; });
    return it == men.end() ? nullptr : &*it;
}

const SaveData::Man* SaveData::FindMan(std::string_view name) const {
    return const_cast<SaveData*>(this)->FindMan(name);
}

bool SaveData::IsUnlockedMan(std::string_view name) const {
    const Man* m = FindMan(name);
    return m && m->Unlocked();
}

bool SaveData::IsUnlockedColoring(std::string_view name) const {
    const Man* m = FindMan(name);
    return m && m->ColoringUnlocked();
}

void SaveData::UnveilMan(const std::string& name) {
    if (!FindMan(name)) men.emplace_back(name);
}

void SaveData::UnlockMan(const std::string& name) {
    // Guarantees an entry, so the lookup on the next line cannot return null.
    UnveilMan(name);
    FindMan(name)->Unlock();
    // The first character unlocked becomes the one in use; later unlocks leave the choice alone.
    if (usingMan.empty()) usingMan = name;
}

void SaveData::UnlockColoring(std::string_view name) {
    if (Man* m = FindMan(name)) m->UnlockColoring();
}

void SaveData::SetManColor(std::string_view name, const engine::Vector3& color) {
    // A name without an entry is ignored, so a colour cannot unveil a character.
    if (Man* m = FindMan(name)) m->SetColor(color);
}

void SaveData::ResetManColor(std::string_view name) {
    if (Man* m = FindMan(name)) m->ResetColor();
}

std::optional<engine::Vector3> SaveData::GetManColor(std::string_view name) const {
    const Man* m = FindMan(name);
    // A colour counts only when colouring is unlocked and a colour was set; otherwise the caller
    // gets none, meaning the character's own colours.
    if (!m || !m->ColoringUnlocked() || !m->ColorIsSet()) return std::nullopt;
    return m->Color();
}

bool SaveData::HasAnyToBeUnlocked() const {
    // Looks only at characters that have an entry, so one not yet unveiled does not count, and an
    // empty list gives false.
    return std::any_of(men.begin(), men.end(), [](const Man& m) { return !m.Unlocked(); });
}

// A damaged record may hold entries with names no item has, or an item twice: the first entry of a known
// item is the one that counts (as in FindItem), the rest are passed over.
std::vector<SaveData::Item> SaveData::EnumerateUnveiledAndLockedItems() const {
    std::vector<Item> out;
    for (const ItemState& entry : items) {
        auto item = ParseItem(entry.Name());
        if (item && FindItem(*item) == &entry && !entry.Unlocked()) out.push_back(*item);
    }
    return out;
}

bool SaveData::IsUnveiledItem(Item item) {
    TryUpgradeItemStates();
    return FindItem(item) != nullptr;
}

bool SaveData::IsUnlockedItem(Item item) {
    TryUpgradeItemStates();
    const ItemState* s = FindItem(item);
    return s && s->Unlocked();
}

void SaveData::UnveilItem(Item item) {
    TryUpgradeItemStates();
    // Called for its side effect: it appends a locked entry when there is none and leaves an
    // existing one as it is.
    EntryOf(item);
}

void SaveData::UnlockItem(Item item) {
    UnveilItem(item);
    EntryOf(item).Unlock();
}

SaveData::ItemState* SaveData::FindItem(Item item) {
    std::string_view name = ItemName(item);
    auto it = std::find_if(items.begin(), items.end(), [&](const ItemState& s) { return s.Name() == name; });
    return it == items.end() ? nullptr : &*it;
}

const SaveData::ItemState* SaveData::FindItem(Item item) const { return const_cast<SaveData*>(this)->FindItem(item); }

// Takes 64 bits so that a sum past the int range can be limited before it is narrowed; -3 becomes
// 0.
int SaveData::ClampedLevelIndex(int64_t index) {
    return static_cast<int>(std::clamp<int64_t>(index, 0, MaxLevelIndex));
}

// Repairs the index in place and returns a text for the caller to report, or none when it was
// already in range.
std::optional<std::string> SaveData::ClampStoredLevelIndex() {
    const int clamped = ClampedLevelIndex(levelIndex);
    if (clamped == levelIndex) return std::nullopt;
    std::string what = "levelIndex " + std::to_string(levelIndex) + " is outside 0.." + std::to_string(MaxLevelIndex) +
                       "; it becomes " + std::to_string(clamped);
    levelIndex = clamped;
    return what;
}

bool SaveData::SpendMoney(double value) {
    // Written as a negated comparison so that a NaN on either side refuses the purchase. A price
    // equal to the balance passes and leaves 0.
    if (!(value <= money)) return false;
    money -= value;
    return true;
}

SaveData::ItemState& SaveData::EntryOf(Item item) {
    if (ItemState* s = FindItem(item)) return *s;
    return items.emplace_back(std::string(ItemName(item)));
}

// Each flag is cleared before its item is unlocked, and the unlock itself does not upgrade again, so the
// entries are appended in item order whichever flags were set.
void SaveData::TryUpgradeItemStates() {
    // Once both flags are cleared, further calls do nothing. EntryOf reuses an entry already
    // present, so folding a flag in adds no duplicate.
    if (levelSelectionUnlocked) {
        levelSelectionUnlocked = false;
        EntryOf(Item::LevelSelection).Unlock();
    }
    if (speedMeterUnlocked) {
        speedMeterUnlocked = false;
        EntryOf(Item::SpeedMeter).Unlock();
    }
}

void SaveData::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "levelIndex", levelIndex);
    engine::Field(v, "version", version);
    engine::Field(v, "men", men);
    engine::Field(v, "usingMan", usingMan);
    engine::Field(v, "money", money);
    // The two flags stay in the record so that one which still has them set can be read and then
    // folded into the items.
    engine::Field(v, "levelSelectionUnlocked", levelSelectionUnlocked);
    engine::Field(v, "speedMeterUnlocked", speedMeterUnlocked);
    engine::Field(v, "items", items);
}
