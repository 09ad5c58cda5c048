// The store's in-app review request. This machine has no store, so the local review service answers: the
// flow request completes on the next frame, the launch on the frame after, each with the error code set
// here (0: success). Whether a dialog would appear is up to the store; callers treat the request as done.
#pragma once

#include <functional>

#include "engine/core/Routine.h"
#include "framework/services/ServiceConnections.h"

namespace engine {
class Component;
}

namespace Pelmo {

class StoreReview final : public HyperCasual::IStoreReview {
public:
    int requestErrorCode = 0; // what the local service answers to the flow request
    int launchErrorCode = 0;  // and to the launch

    engine::Routine CoRequestReview() override;
    engine::Routine CoRequestReview(std::function<void()> onComplete);
    // Runs the request on `runner` (it ends with it) and then calls onComplete.
    void RequestReview(engine::Component* runner, std::function<void()> onComplete);
};

} // namespace Pelmo
