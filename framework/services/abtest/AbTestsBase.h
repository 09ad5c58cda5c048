// A game's A/B tests. The game registers its tests in OnCreateEntries; the framework turns them into the
// active list, one place per test index: within an index a split test (two or more values) beats fixed
// single-value entries whatever the order, and among single-value entries the last one registered wins.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/services/abtest/AbTestEntry.h"

namespace Pelmo::HyperCasual {

// One place per test index from 0; empty places stay in it.
using ActiveAbTests = std::vector<std::optional<AbTestEntry>>;

class AbTestsBase {
public:
    virtual ~AbTestsBase() = default;

    // Reads the assignment into the game's typed settings.
    virtual void FetchAssigned(const AbTestValueList& values) = 0;

    // Registers the tests afresh and returns the active list.
    ActiveAbTests CreateEntries();
    ActiveAbTests ExtractActiveEntries() const;

    // The registered entry with this prefix, or nullptr.
    const AbTestEntry* Find(const std::string& prefix) const;
    // In registration order.
    const std::vector<std::pair<std::string, AbTestEntry>>& Entries() const { return entries; }

protected:
    virtual void OnCreateEntries() = 0;
    // Adds one entry; `index` is the test's member value, nullopt when the prefix names no test. A prefix
    // that is no test or is added twice is logged as an exception and not added.
    void Set(const std::string& prefix, std::vector<std::string> values, std::optional<int> index);

private:
    std::vector<std::pair<std::string, AbTestEntry>> entries;
};

} // namespace Pelmo::HyperCasual
