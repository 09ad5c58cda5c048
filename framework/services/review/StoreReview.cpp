/*
 * Steps through the flow request and the launch, a frame apart, and only logs errors. The
 * overloads nest: RequestReview starts the callback version, which awaits the plain one.
 */
#include "framework/services/review/StoreReview.h"

#include <string>

#include "engine/core/Log.h"

namespace Pelmo {

engine::Routine StoreReview::CoRequestReview() {
    co_await engine::NextFrame(); // the review flow request
    engine::Log::Info("CoAndroidReview: RequestReviewFlow()");
    // Without a successful flow request there is nothing to launch.
    if (requestErrorCode != 0) {
        engine::Log::Error("RequestReviewFlow Error: " + std::to_string(requestErrorCode));
        co_return;
    }
    engine::Log::Info("CoAndroidReview: LauncheReviewFlow()");
    co_await engine::NextFrame(); // the launch
    if (launchErrorCode != 0)
        engine::Log::Error("LaunchReviewFlow Error: " + std::to_string(launchErrorCode));
    else
        engine::Log::Info("CoAndroidReview end : 0");
}

engine::Routine StoreReview::CoRequestReview(std::function<void()> onComplete) {
    co_await CoRequestReview();
    // Reached after an error too, since the awaited routine reports no result.
    if (onComplete) onComplete();
}

void StoreReview::RequestReview(engine::Component* runner, std::function<void()> onComplete) {
    engine::StartRoutine(runner, CoRequestReview(std::move(onComplete)));
}

} // namespace Pelmo
