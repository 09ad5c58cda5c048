// The analytics back end as the queue sees it.
#pragma once

#include "framework/services/analytics/Analytics.h"

namespace Pelmo::HyperCasual {

class IFirebaseWrapper {
public:
    virtual ~IFirebaseWrapper() = default;
    // The start-up check is still running: events stay queued.
    virtual bool Initializing() const = 0;
    // The check succeeded: events reach the back end.
    virtual bool Ready() const = 0;
    virtual void SendEvent(const Analytics::Event& data) = 0;
    virtual void SendUserProperty(const Analytics::UserProperty& data) = 0;
};

} // namespace Pelmo::HyperCasual
