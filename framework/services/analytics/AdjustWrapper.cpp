/*
 * Turns game and analytics activity into calls to the engine's attribution service. ManualStart
 * has to come first: it fetches the key provider that the token events draw on and starts the
 * service, whose callback later fills in the attribution record. After that ManualUpdate sends the
 * engagement event at an interval and the level methods send token events. Analytics passes in its
 * queued events and user properties, which share one generic token and are told apart by their
 * event_name parameter.
 */
#include "framework/services/analytics/AdjustWrapper.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/services/LocalAttribution.h"
#include "framework/services/analytics/AdKeys.h"
#include "framework/text/NumberText.h"

namespace Pelmo::HyperCasual {

HP_REGISTER_COMPONENT(AdjustWrapper);

namespace {
const char* EventName(const Analytics::Event& e) {
    switch (e.Type) {
    case Analytics::EventType::AppOpen:
        return "app_open";
    case Analytics::EventType::LevelStart:
        return "level_start";
    case Analytics::EventType::LevelEnd:
        return "level_end";
    case Analytics::EventType::Custom:
        break;
    }
    // Null tells SendEvent to use the event's own CustomName instead.
    return nullptr;
}
} // namespace

std::string AdjustWrapper::AttributionInfo::ToString() const {
    std::string s = "[AttributeionInfo]\n";
    auto line = [&](const char* name, const std::string& value) {
        s += std::string("\t") + name + ": " + value + "\n";
    };
    line("AdId", AdId);
    line("Network", Network);
    line("AdGroup", AdGroup);
    line("Campaign", Campaign);
    line("Creative", Creative);
    line("ClickLabel", ClickLabel);
    line("TrackerName", TrackerName);
    line("TrackerToken", TrackerToken);
    line("CostType", CostType);
    // An unreported cost is printed as zero, so only the optional itself tells it from a real cost
    // of 0.
    line("CostAmount", NumberText::Shortest(CostAmount.value_or(0.0)));
    line("CostCurrency", CostCurrency);
    line("FbInstallReferrer", FbInstallReferrer);
    return s;
}

void AdjustWrapper::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "engagementEventInterval", engagementEventInterval);
}

void AdjustWrapper::ManualStart() {
    adKeys = AdKeys::Instantiate();
    engine::AttributionConfig config;
    config.appToken = adKeys->AdjustAppToken().value_or("");
    config.environment = "production";
    config.needsCost = true;
    // The record may arrive after this component is gone; the handle then yields null, where a
    // captured this would dangle.
    engine::Handle<AdjustWrapper> self(this);
    config.onAttribution = [self](const engine::AttributionRecord& r) {
        AdjustWrapper* w = self.get();
        if (!w) return;
        w->attribution = AttributionInfo{r.adid,     r.network,    r.adgroup,      r.campaign,
                                         r.creative, r.clickLabel, r.trackerName,  r.trackerToken,
                                         r.costType, r.costAmount, r.costCurrency, r.fbInstallReferrer};
        engine::Log::Info(w->attribution->ToString());
    };
    engine::LocalAttribution::Start(std::move(config));
    // Comes after Start so that the service has its app token and callback before the first event.
    SendEvent(adKeys->AdjustSessionStartEventToken());
}

void AdjustWrapper::ManualUpdate() {
    time += engine::Time::unscaledDeltaTime();
    if (time >= engagementEventInterval) {
        if (adKeys) SendEvent(adKeys->AdjustEngagementEventToken());
        // Subtracting instead of resetting carries the overshoot: with an interval of 30, a time
        // of 30.2 leaves 0.2, so frame lengths do not stretch the average interval. At most one
        // event goes out per call.
        time -= engagementEventInterval;
    }
}

void AdjustWrapper::SendEvent(const std::optional<std::string>& token) {
    if (!token || token->empty()) return;
    engine::LocalAttribution::TrackEvent(*token, {});
}

void AdjustWrapper::SendEvent(const Analytics::Event& e) {
    std::vector<std::pair<std::string, std::string>> parameters;
    const char* standard = EventName(e);
    parameters.emplace_back("event_name", standard ? standard : e.CustomName);
    parameters.emplace_back("adid", engine::LocalAttribution::Adid());
    for (const Analytics::Param& p : e.Parameters) {
        std::string key = p.Type == Analytics::ParamType::LevelName ? "level_name"
                          : p.Type == Analytics::ParamType::Index   ? "index"
                                                                    : p.CustomName;
        // A custom parameter without a name has no key to be sent under and is left out.
        if (key.empty()) continue;
        std::string value;
        switch (p.ValueType) {
        case Analytics::ValueType::String:
            value = p.StringValue;
            break;
        case Analytics::ValueType::Float:
            value = NumberText::Fixed(p.FloatValue, 18);
            break;
        case Analytics::ValueType::Int:
            value = std::to_string(p.IntValue);
            break;
        }
        parameters.emplace_back(std::move(key), std::move(value));
    }
    // The generic event goes out even when no token is known, with an empty one; the token
    // overload above would send nothing.
    std::optional<std::string> token = adKeys ? adKeys->AdjustGenericEventToken() : std::nullopt;
    engine::LocalAttribution::TrackEvent(token.value_or(""), parameters);
}

void AdjustWrapper::SendUserProperty(const Analytics::UserProperty& data) {
    std::vector<std::pair<std::string, std::string>> parameters{{"event_name", "user_properties"}};
    parameters.insert(parameters.end(), data.Pairs.begin(), data.Pairs.end());
    std::optional<std::string> token = adKeys ? adKeys->AdjustGenericEventToken() : std::nullopt;
    engine::LocalAttribution::TrackEvent(token.value_or(""), parameters);
}

void AdjustWrapper::SendMaxRevenueEvent(double revenue, const std::string& networkName, const std::string& adUnitId,
                                        const std::string& placement) {
    // The amount is labelled USD here, so callers have to pass it in that currency; the key
    // provider is not involved.
    engine::LocalAttribution::TrackAdRevenue("applovin_max_sdk", revenue, "USD", networkName, adUnitId, placement);
}

void AdjustWrapper::OnLevelStart() {
    if (adKeys) SendEvent(adKeys->AdjustLevelStartEventToken());
}

void AdjustWrapper::OnLevelEnd(bool justLooped) {
    if (!adKeys) return;
    SendEvent(adKeys->AdjustLevelEndEventToken());
    // With justLooped set both events go out, level end first; the loop event does not replace it.
    if (justLooped) SendEvent(adKeys->AdjustLevelLoopEventToken());
}

void AdjustWrapper::OnMaxSdkInitialized() { engine::LocalAttribution::CheckForNewAttStatus(); }

void AdjustWrapper::CheckNewAttStatus() {
    engine::LocalAttribution::CheckForNewAttStatus();
    engine::Log::Info("AdjustWrapper.CheckNewAttStatus");
}

} // namespace Pelmo::HyperCasual
