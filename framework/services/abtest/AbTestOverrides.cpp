/*
 * Keeps the forced values in one process-wide list and lays them over a copy of the stored
 * assignment. Set fills the list, Apply checks each pair against the active tests and returns the
 * changed copy, and Describe prints what Apply would accept. Rejected pairs stay in the list, so a
 * later Apply with other active tests judges them again.
 */
#include "framework/services/abtest/AbTestOverrides.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Pelmo::HyperCasual::AbTestOverrides {

namespace {
std::vector<std::pair<std::string, std::string>>& Store() {
    static std::vector<std::pair<std::string, std::string>> overrides;
    return overrides;
}

// The flags already reported: the values in force are worked out again once the groups are drawn, and each
// flag is said once a run.
std::vector<std::string>& Reported() {
    static std::vector<std::string> flags;
    return flags;
}

// Keyed by the flag alone: when Apply runs again, the first outcome logged for a flag is the only
// one, even if the message differs.
void ReportOnce(const std::string& flag, engine::LogLevel level, const std::string& message) {
    auto& reported = Reported();
    if (std::find(reported.begin(), reported.end(), flag) != reported.end()) return;
    reported.push_back(flag);
    engine::Log::Write(level, message);
}

std::string JoinValues(const std::vector<std::string>& values) {
    std::string s;
    for (auto& v : values) s += (s.empty() ? "" : ", ") + v;
    return s;
}
} // namespace

void Set(std::vector<std::pair<std::string, std::string>> overrides) {
    Store() = std::move(overrides);
    Reported().clear();
}
const std::vector<std::pair<std::string, std::string>>& Get() { return Store(); }

std::vector<std::string> Apply(std::vector<std::string> values, const ActiveAbTests& active) {
    // Pairs are applied in list order, so of two accepted overrides for the same prefix the later
    // one stands.
    for (auto& [prefix, value] : Store()) {
        std::string flag = "--ab " + prefix + "=" + value;
        auto place = std::find_if(active.begin(), active.end(), [&p = prefix](auto& e) { return e && e->prefix == p; });
        if (place == active.end()) {
            ReportOnce(flag, engine::LogLevel::Error, flag + ": " + prefix + " is not an active A/B test; ignored");
            continue;
        }
        const AbTestEntry& entry = **place;
        if (std::find(entry.values.begin(), entry.values.end(), value) == entry.values.end()) {
            ReportOnce(flag, engine::LogLevel::Error,
                       flag + ": " + prefix + " has the values " + JoinValues(entry.values) + "; ignored");
            continue;
        }
        // A short list grows until the test's place exists: with 3 stored values and index 5 it
        // becomes 6 long, and places 3 and 4 hold "".
        if (values.size() <= static_cast<size_t>(entry.index)) values.resize(entry.index + 1);
        values[entry.index] = prefix + "_" + value;
        ReportOnce(flag, engine::LogLevel::Info,
                   "A/B test override for this run: test " + std::to_string(entry.index) + " = " + values[entry.index]);
    }
    return values;
}

std::string Describe(const ActiveAbTests& active) {
    std::string text;
    for (const auto& entry : active)
        if (entry) text += entry->prefix + ": " + JoinValues(entry->values) + "\n";
    return text;
}

} // namespace Pelmo::HyperCasual::AbTestOverrides
