// The app's key provider. The values are app configuration in the resource "Settings/Services" (object
// "AdKeysCpiTest", one string per operation name); a key that is absent there is not set.
#pragma once

#include <map>

#include "framework/services/analytics/AdKeys.h"

namespace Pelmo {

class AdKeysCpiTest : public AdKeys {
public:
    static constexpr const char* kSettingsResource = "Settings/Services";

    // Reads the settings; a missing or malformed file is logged with its path and leaves every key unset.
    AdKeysCpiTest();

    Key MaxSdkKey() const override { return Get("MaxSdkKey"); }
    Key MaxInterstitialAdUnitId() const override { return Get("MaxInterstitialAdUnitId"); }
    Key MaxRewardedAdUnitId() const override { return Get("MaxRewardedAdUnitId"); }
    Key MaxBannerAdUnitId() const override { return Get("MaxBannerAdUnitId"); }
    Key AdjustAppToken() const override { return Get("AdjustAppToken"); }
    Key AdjustEngagementEventToken() const override { return Get("AdjustEngagementEventToken"); }
    Key AdjustLevelEndEventToken() const override { return Get("AdjustLevelEndEventToken"); }
    Key AdjustLevelLoopEventToken() const override { return Get("AdjustLevelLoopEventToken"); }
    Key AdjustLevelStartEventToken() const override { return Get("AdjustLevelStartEventToken"); }

private:
    std::map<std::string, std::string> keys_;
    Key Get(const std::string& name) const;
};

} // namespace Pelmo
