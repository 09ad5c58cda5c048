// The one queue of analytics events. Events wait here until the analytics back end has finished its
// start-up check, then go out in order to it (when ready) and always to the attribution service.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace Pelmo::HyperCasual {

class AdjustWrapper;
class IFirebaseWrapper;

class Analytics {
public:
    enum class EventType { AppOpen = 0, LevelStart = 1, LevelEnd = 2, Custom = 3 };
    enum class ParamType { LevelName = 0, Index = 1, Custom = 2 };
    enum class ValueType { Int = 0, Float = 1, String = 2 };

    // Longest string value the services take, in UTF-16 units; longer texts are cut.
    static constexpr size_t kMaxStringLength = 99;

    struct Param {
        Param(ParamType type, int64_t value);
        Param(ParamType type, int value) : Param(type, static_cast<int64_t>(value)) {}
        Param(ParamType type, double value);
        Param(ParamType type, float value) : Param(type, static_cast<double>(value)) {}
        Param(ParamType type, std::optional<std::string> value);
        Param(ParamType type, const char* value);
        Param(std::string customName, int64_t value);
        Param(std::string customName, int value) : Param(std::move(customName), static_cast<int64_t>(value)) {}
        Param(std::string customName, double value);
        Param(std::string customName, float value) : Param(std::move(customName), static_cast<double>(value)) {}
        Param(std::string customName, std::optional<std::string> value);
        Param(std::string customName, const char* value);

        ParamType Type = ParamType::Custom;
        Analytics::ValueType ValueType = Analytics::ValueType::Int;
        std::string CustomName;
        int64_t IntValue = 0;
        double FloatValue = 0;
        std::string StringValue;
    };

    struct Event {
        EventType Type = EventType::Custom;
        std::string CustomName; // only for Custom; empty means none
        std::vector<Param> Parameters;
    };

    struct UserProperty {
        std::vector<std::pair<std::string, std::string>> Pairs;
    };

    explicit Analytics(AdjustWrapper* adjust);

    void SetFirebase(std::shared_ptr<IFirebaseWrapper> firebase) { this->firebase = std::move(firebase); }
    // Queues "zq_first_open" (first launch only) and "zq_session_start" with the app's version.
    void Initialize(bool firstOpen);
    void AddEvent(EventType eventType, std::vector<Param> parameters = {});
    void AddEvent(const std::string& customEventName, std::vector<Param> parameters = {});
    void AddEvent(EventType eventType, const std::string& customEventName, std::vector<Param> parameters);
    void AddErrorEvent(const std::string& message);
    void AddRevenueEvent(const std::string& userPlacement, double revenue, const std::string& networkName,
                         const std::string& adUnitId, const std::string& maxPlacement);
    // Remembered and sent once per run, before the next queued events.
    void SetUserProperty(UserProperty properties);
    void ManualUpdate() { TrySend(); }
    void TrySend();

    size_t QueuedCount() const { return eventQueue.size(); }

    // The string-parameter rule: absent becomes empty, long texts are cut to kMaxStringLength units.
    static std::string CutString(std::optional<std::string> value);

private:
    std::deque<Event> eventQueue;
    std::optional<UserProperty> userProperty;
    bool userPropertySent = false;
    engine::Handle<AdjustWrapper> adjust;
    std::shared_ptr<IFirebaseWrapper> firebase;

    void Send(const Event& e);
};

} // namespace Pelmo::HyperCasual
