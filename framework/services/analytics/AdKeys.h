// The keys and tokens that identify the app to the ad, attribution and analytics services. The base
// provider knows none; the app's provider (registered with HP_REGISTER_AD_KEYS) supplies them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Pelmo {

class AdKeys {
public:
    using Key = std::optional<std::string>; // nullopt: not set
    virtual ~AdKeys() = default;

    virtual Key MaxSdkKey() const { return std::nullopt; }
    virtual Key MaxInterstitialAdUnitId() const { return std::nullopt; }
    virtual Key MaxRewardedAdUnitId() const { return std::nullopt; }
    virtual Key MaxBannerAdUnitId() const { return std::nullopt; }
    virtual Key AdjustAppToken() const { return std::nullopt; }
    virtual Key AdjustEngagementEventToken() const { return std::nullopt; }
    virtual Key AdjustGenericEventToken() const { return std::nullopt; }
    virtual Key AdjustLevelEndEventToken() const { return std::nullopt; }
    virtual Key AdjustLevelLoopEventToken() const { return std::nullopt; }
    virtual Key AdjustLevelStartEventToken() const { return std::nullopt; }
    virtual Key AdjustSessionStartEventToken() const { return std::nullopt; }

    // The app's provider: the first registered one, else (logged as an error) a plain AdKeys.
    static std::shared_ptr<AdKeys> Instantiate();

    using Factory = std::function<std::shared_ptr<AdKeys>()>;
    static bool Register(Factory factory);
};

} // namespace Pelmo

#define HP_REGISTER_AD_KEYS(Type)                                                                                      \
    [[maybe_unused]] static const bool hp_ad_keys_##Type =                                                             \
        ::Pelmo::AdKeys::Register([]() -> std::shared_ptr<::Pelmo::AdKeys> { return std::make_shared<Type>(); })
