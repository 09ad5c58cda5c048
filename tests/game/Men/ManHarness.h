// A character on a test ground, driven the way a holder drives it: each 240 Hz physics step the man's
// control step and then the physics step, and every fourth step a 60 Hz frame (the man's frame update,
// then the end-of-frame destruction).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"
#include "framework/threading/AsyncModelProcessor.h"
#include "game/Men/IManLevel.h"

class Ground;
class Man;
class ManBiped;
class ManDefault;

namespace engine {
class GameObject;
class Transform;
} // namespace engine

// Records the level's sound and vibration calls and owns the worker pool for cuts.
class RecordingLevel final : public IManLevel {
public:
    struct PlayedSound {
        std::string name;
        float baseVolume, pitch;
        LevelVibration vibration;
    };
    RecordingLevel();
    ~RecordingLevel() override;
    void PlaySe(Man* emitter, const std::string& name, float baseVolume, float pitch, const engine::Vector3& position,
                bool listenerIsCamera, LevelVibration vibration, bool stopSame) override;
    bool IsMine(const Man* man) const override { return man == mine; }
    SoundRules Sound() const override { return SoundRules::FromVersion(soundVersion); }
    Pelmo::AsyncModelProcessor* AsyncModelProcessor() const override { return processor.get(); }

    int soundVersion = 34;
    const Man* mine = nullptr;
    std::unique_ptr<Pelmo::AsyncModelProcessor> processor;
    std::vector<PlayedSound> sounds;
};

// The input of one physics step.
struct ManInput {
    bool pointerDown = false;
    float deltaRight = 0, deltaUp = 0;
};

class ManHarness {
public:
    static constexpr float kPhysicsDt = 1.0f / 240;
    static constexpr int kStepsPerFrame = 4;

    // A ground along +z: flat, or with a gentle sideways camber of `camberDeg` degrees (a mesh collider).
    explicit ManHarness(float camberDeg = 0);
    ~ManHarness();

    // Loads "Men/ManDefault" under a holder at `position` and starts it as the player's character.
    ManDefault& Spawn(const engine::Vector3& position = {0, 0.02f, 0},
                      const engine::Quaternion& rotation = engine::Quaternion::identity());
    // Loads the character template "Men/" + name the same way; the harness then drives that one.
    Man& SpawnMan(const std::string& name, const engine::Vector3& position = {0, 0.02f, 0},
                  const engine::Quaternion& rotation = engine::Quaternion::identity());
    template <class T>
    T& SpawnAs(const std::string& name, const engine::Vector3& position = {0, 0.02f, 0},
               const engine::Quaternion& rotation = engine::Quaternion::identity()) {
        return dynamic_cast<T&>(SpawnMan(name, position, rotation));
    }
    // The same with the ten-limb character "Men/" + `name`.
    ManBiped& SpawnBiped(const std::string& name, const engine::Vector3& position = {0, 0.02f, 0},
                         const engine::Quaternion& rotation = engine::Quaternion::identity());
    void Step(const ManInput& input);
    void Run(float seconds, const std::function<ManInput(float time)>& input);
    // A frame without a physics step (completes cuts, culls pieces).
    void Frame();

    engine::Scene* scene = nullptr;
    Ground* ground = nullptr;
    engine::GameObject* holder = nullptr;
    engine::Transform* camera = nullptr;
    ManBiped* man = nullptr; // the driven character when it is a ten-limb one
    // The character the steps drive.
    Man* driven = nullptr;
    RecordingLevel level;
    float time = 0;
    int steps = 0;
    engine::Quaternion roadPose = engine::Quaternion::identity();
    // The course centre line lies at this height; the fall rule compares with it and the goal height.
    float roadCenterY = 0;
    float goalHeightForDeathCheck = -1000;
    // When false the frame leaves the camera where the test put it.
    bool followCamera = true;
};
