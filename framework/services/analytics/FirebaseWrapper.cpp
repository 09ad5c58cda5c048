/*
 * Hands analytics events and user properties to the engine's local analytics, one call per event
 * or property. The constructor requests a dependency check, and the state it shares with the
 * callback records whether the check is still running and whether it succeeded. The send methods
 * do not look at that state themselves; Analytics calls them only when Ready() holds.
 */
#include "framework/services/analytics/FirebaseWrapper.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/LocalAnalytics.h"
#include "framework/text/NumberText.h"

namespace Pelmo::HyperCasual {

FirebaseWrapper::FirebaseWrapper(bool isDummy) {
    if (isDummy) return;
    // Set before the request: if the callback ran at once it would clear the flag, and setting it
    // afterwards would leave it on for good.
    state_->initializing = true;
    // The callback may outlive the wrapper; a weak pointer lets it find the state gone and do
    // nothing.
    std::weak_ptr<State> weak = state_;
    engine::LocalAnalytics::CheckAndFixDependenciesAsync([weak](const std::string& status) {
        auto state = weak.lock();
        if (!state) return;
        engine::Log::Info("Firebase CheckAndFixDependencies: " +
                          NumberText::Fixed(engine::Time::realtimeSinceStartup(), 3) + "s status=" + status);
        // Cleared on failure too, because the Analytics queue waits for as long as the wrapper is
        // initializing.
        state->initializing = false;
        if (status == engine::LocalAnalytics::kStatusAvailable)
            state->ready = true;
        else
            engine::Log::Error("Firebase Dependencies error: " + status);
    });
}

FirebaseWrapper::~FirebaseWrapper() = default;

void FirebaseWrapper::SendEvent(const Analytics::Event& data) {
    std::string name;
    switch (data.Type) {
    case Analytics::EventType::AppOpen:
        name = engine::LocalAnalytics::kEventAppOpen;
        break;
    case Analytics::EventType::LevelStart:
        name = engine::LocalAnalytics::kEventLevelStart;
        break;
    case Analytics::EventType::LevelEnd:
        name = engine::LocalAnalytics::kEventLevelEnd;
        break;
    case Analytics::EventType::Custom:
        name = data.CustomName;
        break;
    }
    // A custom event may come without a name; it is dropped, parameters included.
    if (name.empty()) return;
    std::vector<engine::AnalyticsParameter> parameters;
    for (const Analytics::Param& p : data.Parameters) {
        engine::AnalyticsParameter a;
        a.name = p.Type == Analytics::ParamType::LevelName ? engine::LocalAnalytics::kParameterLevelName
                 : p.Type == Analytics::ParamType::Index   ? engine::LocalAnalytics::kParameterIndex
                                                           : p.CustomName;
        switch (p.ValueType) {
        case Analytics::ValueType::String:
            a.kind = engine::AnalyticsParameter::Kind::String;
            a.stringValue = p.StringValue;
            break;
        case Analytics::ValueType::Float:
            a.kind = engine::AnalyticsParameter::Kind::Double;
            a.doubleValue = p.FloatValue;
            break;
        case Analytics::ValueType::Int:
            a.kind = engine::AnalyticsParameter::Kind::Int;
            a.intValue = p.IntValue;
            break;
        }
        parameters.push_back(std::move(a));
    }
    engine::LocalAnalytics::LogEvent(name, parameters);
}

void FirebaseWrapper::SendUserProperty(const Analytics::UserProperty& data) {
    for (const auto& [key, value] : data.Pairs) engine::LocalAnalytics::SetUserProperty(key, value);
}

} // namespace Pelmo::HyperCasual
