/*
 * Reads the keys from the settings once, at construction, into a map; the overrides then look up
 * their own operation name through Get.
 */
#include "framework/services/analytics/AdKeysCpiTest.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace Pelmo {

HP_REGISTER_AD_KEYS(AdKeysCpiTest);

AdKeysCpiTest::AdKeysCpiTest() {
    try {
        engine::JsonValue root = engine::Resources::LoadJson(kSettingsResource);
        const engine::JsonValue* section = root.find("AdKeysCpiTest");
        if (!section || !section->isObject())
            throw engine::ResourceError(std::string(kSettingsResource) + ": expected an object \"AdKeysCpiTest\"");
        for (const auto& [name, value] : section->asObject()) {
            if (!value.isString())
                throw engine::ResourceError(std::string(kSettingsResource) + ": AdKeysCpiTest." + name +
                                            ": expected string, got " + value.typeName());
            keys_[name] = value.asString();
        }
    } catch (const std::exception& e) {
        // All or nothing: one entry that is not a string also drops the entries read before it, so
        // no partial key set is used.
        keys_.clear();
        engine::Log::Error(std::string("AdKeysCpiTest: no keys: ") + e.what());
    }
}

// An empty string in the settings comes back as a set key; only a missing name gives nullopt.
AdKeys::Key AdKeysCpiTest::Get(const std::string& name) const {
    auto it = keys_.find(name);
    if (it == keys_.end()) return std::nullopt;
    return it->second;
}

} // namespace Pelmo
