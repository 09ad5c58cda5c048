// A scripted course for the game-flow tests: the test says how the level ends and where the player is;
// the level records how the flow drove it.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "game/Flow/MainLevel.h"

// Holds plain values that a test sets and the overrides hand straight back to the flow. Nothing
// here simulates: the player stays put and the level runs on until a test, or an unusable reason
// at start, sets the end.
class FakeLevel final : public engine::Component, public MainLevel {
    HP_COMPONENT(FakeLevel)
public:
    // Scripted.
    bool end = false;
    bool cleared = false;
    // Player() returns a copy, so a change made here reaches the flow at its next call.
    PlayerView player;
    engine::Quaternion roadPose = engine::Quaternion::identity();
    engine::Vector3 roadCenter;
    float fogDensity = 0;
    float cameraAngleXOffset = 0;
    float cameraDistanceScale = 0;
    bool noEnemy = false;
    bool hasGround = true;
    float groundY = 0;
    std::string unusableReason; // set: the level cannot start and ends at once

    // Recorded.
    int starts = 0;
    std::string manName;
    std::string enemyManName;
    // Kept just as it was passed in and not owned.
    engine::GameObject* enemyTemplate = nullptr;
    int fixedSteps = 0;
    int frames = 0;
    bool disposed = false;
    // The last swap of any fake level: the flow swaps characters just before it replaces the level.
    static inline std::string lastChangedMan;

    // Only these three can come from a level file. unusableReason has to, if it is to count,
    // because ManualStart reads it once; setting it later does not end the level.
    void Fields(engine::FieldVisitor& v) override {
        Field(v, "fogDensity", fogDensity);
        Field(v, "noEnemy", noEnemy);
        Field(v, "unusableReason", unusableReason);
    }
    void ManualStart(Pelmo::SoundManager*, const std::string& man, std::optional<engine::Vector3>, int, int,
                     engine::GameObject* enemy, const std::string& enemyMan, int, int, Pelmo::HyperCasual::IVibrator*,
                     int) override {
        // Counted and not just flagged, so that a second start of the same level can be noticed.
        ++starts;
        manName = man;
        enemyTemplate = enemy;
        enemyManName = enemyMan;
        // Ends the level without clearing it, so the flow sees neither a win nor a dead player.
        if (!unusableReason.empty()) end = true;
    }
    void ManualFixedUpdate(float, Pelmo::PointerState&, float) override { ++fixedSteps; }
    void ManualUpdate(float, engine::Camera*) override { ++frames; }
    void ChangeMan(const std::string& man, std::optional<engine::Vector3>) override { lastChangedMan = man; }
    void SetPlayerColor(std::optional<engine::Vector3>) override {}
    void DisposeAsyncModelProcessor() override { disposed = true; }
    // Leaves cleared as it was, so on a fresh level End() is true while Cleared() stays false.
    void Die(bool crashed) {
        player.alive = false;
        player.crashed = crashed;
        end = true;
    }
    // Sets both flags together, because a cleared level must also count as ended.
    void Clear() {
        player.goaled = true;
        end = cleared = true;
    }

    bool End() const override { return end; }
    bool Cleared() const override { return cleared; }
    std::string UnusableReason() const override { return unusableReason; }
    PlayerView Player() const override { return player; }
    engine::Quaternion RoadPose() const override { return roadPose; }
    engine::Vector3 RoadCenter() const override { return roadCenter; }
    float FogDensity() const override { return fogDensity; }
    float CameraAngleXOffset() const override { return cameraAngleXOffset; }
    float CameraDistanceScale() const override { return cameraDistanceScale; }
    bool NoEnemy() const override { return noEnemy; }
    bool TryGetGroundY(const engine::Vector3&, float& y, bool) const override {
        // Without ground, y becomes the lowest finite float, so a caller that uses the height
        // anyway finds the ground immensely far below. The position asked about plays no part.
        y = hasGround ? groundY : -3.4028235e38f;
        return hasGround;
    }
};
