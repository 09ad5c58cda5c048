/*
 * Queues analytics events and hands them on in order once a Firebase wrapper has been set and its
 * start-up check is over. The AddEvent overloads and the helpers built on them end in one overload
 * that appends to the queue and calls TrySend. TrySend delivers the user property first and then
 * empties the queue through Send; calling it again later picks up what had to wait. Waiting events
 * are held in memory only.
 */
#include "framework/services/analytics/Analytics.h"

#include "engine/platform/Application.h"
#include "framework/services/analytics/AdjustWrapper.h"
#include "framework/services/analytics/IFirebaseWrapper.h"

namespace Pelmo::HyperCasual {

namespace {
// Bytes of the UTF-8 sequence that starts with `lead`; a stray byte counts as one.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
} // namespace

std::string Analytics::CutString(std::optional<std::string> value) {
    if (!value) return {};
    std::string& s = *value;
    // The services count UTF-16 units: characters beyond the basic plane take two. A pair that would be
    // split at the limit is left out whole.
    size_t units = 0, i = 0;
    while (i < s.size()) {
        // Clamped to the bytes left, so a sequence broken off at the end of the text cannot move i
        // past it.
        size_t len = std::min(SequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
        size_t u = len == 4 ? 2 : 1;
        // With a limit of 99, a 4-byte character after 98 units would make 100, so the result
        // stops at 98; a text of exactly 99 units is kept whole.
        if (units + u > kMaxStringLength) return s.substr(0, i);
        units += u;
        i += len;
    }
    return std::move(s);
}

Analytics::Param::Param(ParamType type, int64_t value) : Type(type), ValueType(ValueType::Int), IntValue(value) {}
Analytics::Param::Param(ParamType type, double value) : Type(type), ValueType(ValueType::Float), FloatValue(value) {}
Analytics::Param::Param(ParamType type, std::optional<std::string> value) :
    Type(type), ValueType(ValueType::String), StringValue(CutString(std::move(value))) {}
// A null pointer has to become nullopt here, as building a std::string from it is undefined.
Analytics::Param::Param(ParamType type, const char* value) :
    Param(type, value ? std::optional<std::string>(value) : std::nullopt) {}
Analytics::Param::Param(std::string customName, int64_t value) : Param(ParamType::Custom, value) {
    CustomName = std::move(customName);
}
Analytics::Param::Param(std::string customName, double value) : Param(ParamType::Custom, value) {
    CustomName = std::move(customName);
}
Analytics::Param::Param(std::string customName, std::optional<std::string> value) :
    Param(ParamType::Custom, std::move(value)) {
    CustomName = std::move(customName);
}
Analytics::Param::Param(std::string customName, const char* value) : Param(ParamType::Custom, value) {
    CustomName = std::move(customName);
}

Analytics::Analytics(AdjustWrapper* adjust) : adjust(adjust) {}

void Analytics::Initialize(bool firstOpen) {
    Param version("version", engine::Application::version());
    if (firstOpen) AddEvent("zq_first_open", {version});
    AddEvent("zq_session_start", {version});
}

void Analytics::AddEvent(EventType eventType, std::vector<Param> parameters) {
    AddEvent(eventType, std::string(), std::move(parameters));
}

void Analytics::AddEvent(const std::string& customEventName, std::vector<Param> parameters) {
    AddEvent(EventType::Custom, customEventName, std::move(parameters));
}

void Analytics::AddEvent(EventType eventType, const std::string& customEventName, std::vector<Param> parameters) {
    Event e;
    e.Type = eventType;
    if (eventType == EventType::Custom) e.CustomName = customEventName;
    e.Parameters = std::move(parameters);
    eventQueue.push_back(std::move(e));
    TrySend();
}

void Analytics::AddErrorEvent(const std::string& message) { AddEvent("zq_error", {Param("arg", message)}); }

void Analytics::AddRevenueEvent(const std::string& userPlacement, double revenue, const std::string& networkName,
                                const std::string& adUnitId, const std::string& maxPlacement) {
    AddEvent("zq_revenue", {Param("placement", userPlacement), Param("revenue", revenue)});
    // Goes out at once, not through the queue, so the attribution service can see this revenue
    // before the zq_revenue event added above.
    if (adjust) adjust->SendMaxRevenueEvent(revenue, networkName, adUnitId, maxPlacement);
}

void Analytics::SetUserProperty(UserProperty properties) {
    userProperty = std::move(properties);
    TrySend();
}

void Analytics::TrySend() {
    // A failed check also ends the wait: with Ready() false, the events then go to the attribution
    // service alone.
    if (!firebase || firebase->Initializing()) return;
    if (userProperty && !userPropertySent) {
        if (firebase->Ready()) firebase->SendUserProperty(*userProperty);
        if (adjust) adjust->SendUserProperty(*userProperty);
        // Set even when Firebase was not ready, so there is no second try; properties set after
        // this are stored but not sent.
        userPropertySent = true;
    }
    while (!eventQueue.empty()) {
        // Taken off the queue before sending, so an AddEvent made during Send can drain the rest
        // without sending this event twice.
        Event e = std::move(eventQueue.front());
        eventQueue.pop_front();
        Send(e);
    }
}

void Analytics::Send(const Event& e) {
    // No null check is needed on firebase: TrySend, the only caller, has made it.
    if (firebase->Ready()) firebase->SendEvent(e);
    if (adjust) adjust->SendEvent(e);
}

} // namespace Pelmo::HyperCasual
