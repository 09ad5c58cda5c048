// Local back end of the mobile analytics service: the same calls as the published SDK, recording every
// event, its parameters and every user property in the game's database (tables analytics_events,
// analytics_event_params, analytics_user_properties) with the UTC time it arrived, so a run can be
// inspected with sqlite3. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct AnalyticsParameter {
    enum class Kind { Int, Double, String };
    std::string name;
    Kind kind = Kind::String;
    int64_t intValue = 0;
    double doubleValue = 0;
    std::string stringValue;
};

namespace LocalAnalytics {
// The service's standard event and parameter names.
inline constexpr const char* kEventAppOpen = "app_open";
inline constexpr const char* kEventLevelStart = "level_start";
inline constexpr const char* kEventLevelEnd = "level_end";
inline constexpr const char* kParameterLevelName = "level_name";
inline constexpr const char* kParameterIndex = "index";
// Status texts of the dependency check.
inline constexpr const char* kStatusAvailable = "Available";
inline constexpr const char* kStatusUnavailable = "UnavailableMissing";

// Checks that the back end can record (an open database with its tables) and reports the status on a
// later frame, on the main thread, as the SDK's continuation does.
void CheckAndFixDependenciesAsync(std::function<void(const std::string& status)> done);
void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);
void SetUserProperty(const std::string& name, const std::string& value);
} // namespace LocalAnalytics

} // namespace engine
