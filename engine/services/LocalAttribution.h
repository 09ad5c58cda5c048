// Local back end of the install-attribution service: the same calls as the published SDK, recording every
// event with its callback parameters and every ad revenue record in the game's database (tables
// attribution_events, attribution_event_params, attribution_revenue) with the UTC time it arrived. A few
// frames after Start it reports one attribution record, an organic install. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct AttributionRecord {
    std::string adid, network, adgroup, campaign, creative, clickLabel, trackerName, trackerToken, costType;
    std::optional<double> costAmount;
    std::string costCurrency, fbInstallReferrer;
};

struct AttributionConfig {
    std::string appToken;
    std::string environment = "production";
    bool needsCost = false;
    std::function<void(const AttributionRecord&)> onAttribution;
};

namespace LocalAttribution {
// Frames between Start and the attribution callback.
inline constexpr int kAttributionDelayFrames = 3;

void Start(AttributionConfig config);
void TrackEvent(const std::string& token, const std::vector<std::pair<std::string, std::string>>& callbackParameters);
void TrackAdRevenue(const std::string& source, double amount, const std::string& currency, const std::string& network,
                    const std::string& adUnit, const std::string& placement);
// The device id of this installation (made once, kept in the database).
std::string Adid();
// Asks the platform for a changed app-tracking authorization; nothing changes on this platform.
void CheckForNewAttStatus();
} // namespace LocalAttribution

} // namespace engine
