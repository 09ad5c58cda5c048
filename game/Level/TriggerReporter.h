// A trigger volume that tells one receiver about every collider entering it. Pillars listen to the volumes
// laid across the road ahead of them.
#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Collider;
}

class TriggerReporter final : public engine::Component {
    HP_COMPONENT(TriggerReporter)
public:
    class IReceiver {
    public:
        virtual ~IReceiver() = default;
        virtual void OnEnter(TriggerReporter& reporter, engine::Collider* collider) = 0;
    };

    void ManualStart(IReceiver* receiver) { receiver_ = receiver; }
    IReceiver* Receiver() const { return receiver_; }

    void OnTriggerEnter(engine::Collider* other) override;

private:
    IReceiver* receiver_ = nullptr;
};
