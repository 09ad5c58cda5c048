/*
 * Collects provider factories during static initialization and later builds the app's provider
 * from the first.
 */
#include "framework/services/analytics/AdKeys.h"

#include <vector>

#include "engine/core/Log.h"

namespace Pelmo {

namespace {
std::vector<AdKeys::Factory>& Factories() {
    // Built on first use, so a registration from another file's static initializer finds it ready.
    static std::vector<AdKeys::Factory> factories;
    return factories;
}
} // namespace

bool AdKeys::Register(Factory factory) {
    Factories().push_back(std::move(factory));
    return true;
}

std::shared_ptr<AdKeys> AdKeys::Instantiate() {
    if (!Factories().empty()) return Factories().front()();
    engine::Log::Error("AdKeys の派生クラスが見当たりません。");
    return std::make_shared<AdKeys>();
}

} // namespace Pelmo
