/*
 * Collects a game's test entries in registration order and folds them into a list addressed by
 * test index. CreateEntries empties the collection, lets OnCreateEntries refill it through Set,
 * and ExtractActiveEntries then settles which entry holds each index.
 */
#include "framework/services/abtest/AbTestsBase.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Pelmo::HyperCasual {

ActiveAbTests AbTestsBase::CreateEntries() {
    entries.clear();
    OnCreateEntries();
    return ExtractActiveEntries();
}

// The pointer leads into the entries vector, so a later Set or CreateEntries can invalidate it.
const AbTestEntry* AbTestsBase::Find(const std::string& prefix) const {
    for (auto& [p, e] : entries)
        if (p == prefix) return &e;
    return nullptr;
}

void AbTestsBase::Set(const std::string& prefix, std::vector<std::string> values, std::optional<int> index) {
    if (!index) {
        engine::Log::Exception("AbTestsBase.Set: '" + prefix + "' is not a test", "AbTestsBase.Set");
        return;
    }
    if (Find(prefix)) {
        engine::Log::Exception("AbTestsBase.Set: '" + prefix + "' has already been added", "AbTestsBase.Set");
        return;
    }
    entries.emplace_back(prefix, AbTestEntry{*index, prefix, std::move(values)});
}

ActiveAbTests AbTestsBase::ExtractActiveEntries() const {
    int maxIndex = -1;
    for (auto& [p, e] : entries) maxIndex = std::max(maxIndex, e.index);
    // One index of 100 or more empties the whole result: maxIndex falls back to -1, the list gets
    // size 0 and the loop below skips each entry.
    if (maxIndex >= 100) {
        engine::Log::Exception("AB Test index over 100. BUG!", "AbTestsBase.ExtractActiveEntries");
        maxIndex = -1;
    }
    ActiveAbTests active(static_cast<size_t>(maxIndex + 1));
    for (auto& [p, e] : entries) {
        if (e.index < 0 || e.index > maxIndex) continue;
        std::optional<AbTestEntry>& place = active[e.index];
        // For {"a"}, {"on","off"}, {"b"} on one index, the second replaces the first and the third
        // is dropped silently; a second split test would be dropped with an exception logged.
        if (!place || place->values.size() < 2) {
            place = e;
        } else if (e.values.size() >= 2) {
            engine::Log::Exception("AB Test Index Duplication: " + std::to_string(e.index) + ": " + place->prefix +
                                       " and " + e.prefix + " values:" + std::to_string(e.values.size()),
                                   "AbTestsBase.ExtractActiveEntries");
        }
    }
    std::string list = "[Active AB Tests]";
    for (size_t i = 0; i < active.size(); ++i)
        list += "\n" + std::to_string(i) + "\t" + (active[i] ? active[i]->prefix : std::string());
    engine::Log::Info(list);
    return active;
}

} // namespace Pelmo::HyperCasual
