// The analytics back end. Its start-up check finishes on a later frame; until then the queue holds every
// event. In dummy mode nothing starts, so events flow to the attribution service only.
#pragma once

#include <memory>

#include "framework/services/analytics/IFirebaseWrapper.h"

namespace Pelmo::HyperCasual {

class FirebaseWrapper final : public IFirebaseWrapper {
public:
    explicit FirebaseWrapper(bool isDummy);
    ~FirebaseWrapper() override;

    bool Initializing() const override { return state_->initializing; }
    bool Ready() const override { return state_->ready; }
    void SendEvent(const Analytics::Event& data) override;
    void SendUserProperty(const Analytics::UserProperty& data) override;

private:
    // Shared with the pending check so that a wrapper destroyed before it completes is not touched.
    struct State {
        bool initializing = false;
        bool ready = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace Pelmo::HyperCasual
