/*
 * Answers whether the network is reachable from one cached value, which the first question fills
 * from the settings unless a caller has set it before.
 */
#include "engine/services/NetworkReachability.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine::NetworkReachability {

namespace {
std::optional<bool>& Value() {
    static std::optional<bool> reachable;
    return reachable;
}

// A missing resource, section or key reads as true without a log line; a value that cannot be
// parsed or converted is logged and also reads as true.
bool ReadSetting() {
    const char* path = "Settings/Services";
    std::string text;
    if (!Resources::TryLoadText(path, text)) return true;
    try {
        const JsonValue root = Resources::LoadJson(path); // kept: find points into it
        const JsonValue* network = root.find("network");
        const JsonValue* reachable = network ? network->find("reachable") : nullptr;
        return reachable ? reachable->asBool() : true;
    } catch (const std::exception& e) {
        Log::Error(std::string(path) + ": network.reachable: " + e.what());
        return true;
    }
}
} // namespace

bool IsReachable() {
    if (!Value()) Value() = ReadSetting();
    return *Value();
}

void SetReachable(bool reachable) { Value() = reachable; }

} // namespace engine::NetworkReachability
