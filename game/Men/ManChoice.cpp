/*
 * Lists the character templates on disk, checks names against that list and keeps one process-wide
 * override, which SetOverride stores unchecked, so a caller that wants a valid name has to ask
 * IsAvailable first.
 */
#include "game/Men/ManChoice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/Resources.h"

namespace ManChoice {

namespace {
std::string& Store() {
    static std::string name;
    return name;
}
} // namespace

std::vector<std::string> AvailableNames() {
    std::vector<std::string> names;
    for (const std::string& root : engine::Resources::Roots()) {
        std::error_code ec;
        // With the error code, a root that has no Men folder gives an empty range instead of
        // throwing.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(root) / "Men", ec)) {
            if (entry.is_regular_file(ec) && entry.path().extension() == ".json")
                names.push_back(entry.path().stem().string());
        }
    }
    // unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool IsAvailable(const std::string& name, std::string& error) {
    // Only a listed name is accepted, so the argument can never reach outside the Men/ folders.
    const std::vector<std::string> names = AvailableNames();
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    error = "no character named '" + name + "'; available:";
    for (const std::string& n : names) error += " " + n;
    if (names.empty()) error += " none (no Men/ folder in the resource roots)";
    return false;
}

void SetOverride(std::string name) { Store() = std::move(name); }

const std::string& Override() { return Store(); }

// The result refers to `stored` or to the live override, so `stored` must outlive it.
const std::string& ForPlayer(const std::string& stored) { return Store().empty() ? stored : Store(); }

} // namespace ManChoice
