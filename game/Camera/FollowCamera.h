// The follow camera: every physics step it decides where the camera looks and which points it keeps in
// view, and hands that to the camera rig. The camera version picks one of the designs; the settings are
// authored on the game scene's root.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "game/Flow/MainLevel.h"

namespace engine {
class FieldVisitor;
}
namespace Pelmo {
class PhysicCameraController;
}

class FollowCamera {
public:
    // Tuning of the follow camera; angles in degrees. A suffix names the first mode that reads the value.
    struct Settings {
        bool sideView = false;
        float viewRadiusSideMultiplier = 2;
        float viewRadius = 1;
        float deathViewRadiusFactor = 2;
        float cameraAngleX = 0;
        float deathCameraAngleX = 20;
        float positionSmoothing = 8;
        float viewSmoothing5 = 1;
        float moveForwardBlend5 = 0.25f;
        float angleXOffsetOnCollide5 = 10;
        float angleXOffsetOnNearCollision5 = 5;
        float angleXOffsetHeightFactor5 = 1;
        float angleXOffsetCenterHeight5 = 1;
        float angleXOffsetHeightFactor10 = 1;
        float forwardDistanceOnGoal10 = 1;
        float angleXMax10 = 45;
        float proximityColliderRadius20 = 0;
        float proximityAvoidance20 = 0;
        float angleXOffsetOnCollide20 = 10;
        float angleXOffsetOnNearCollision20 = 5;
        float velocityRadiusFactorBase28 = 0.7f;
        float velocityRadiusFactor28 = 1;
        float radiusSmoothing28 = 1;

        void Fields(engine::FieldVisitor& v);
    };

    // Screen margins the camera keeps around the framed points.
    static constexpr float kTopMargin = 0.1f, kBottomMargin = 0.2f, kLeftMargin = 0.1f, kRightMargin = 0.1f;

    Settings settings;

    // One step of the design `mode` for the running level; a deltaTime of the largest float snaps.
    void Update(int mode, float deltaTime, const MainLevel& level, Pelmo::PhysicCameraController& rig);
    float ViewRadiusSmoothed() const { return viewRadiusSmoothed; }

private:
    // What every mode reads first: the player, the point it follows, its smoothed copy, the view radius and
    // the road frame (forward, up, right), with the rig's up hint already set.
    struct Frame {
        MainLevel::PlayerView player;
        engine::Vector3 c, s;
        float r = 0;
        engine::Vector3 f, u, rt;
    };
    Frame BeginFrame(float deltaTime, bool followMassCenter, float sideRadiusMultiplier);
    void Fit(const engine::Vector3& forward, float deltaTime);

    void UpdateMode0(float deltaTime);
    // Modes 5 and 7: the tilted look-ahead.
    void UpdateTilted(float deltaTime, bool mode7);
    void UpdateMode10(float deltaTime, bool sideOnGoal, float proximityColliderRadius, float proximityAvoidance,
                      bool colliderSwitchEnabled, float collisionAngleOffset, float nearCollisionAngleOffset);
    void UpdateMode28(float deltaTime, float proximityColliderRadius, float proximityAvoidance);
    float GroundYBelow(const engine::Vector3& p) const;
    float TiltOnContact(bool alive, float collisionOffset, float nearCollisionOffset) const;
    void AddBox(const engine::Vector3& s, const Frame& fr, float r);
    void AddBoxAndCentreHeight(const engine::Vector3& s, const engine::Vector3& c, const Frame& fr, float r);

    const MainLevel* level = nullptr;
    Pelmo::PhysicCameraController* rig = nullptr;
    engine::Vector3 smoothedPlayerPosition;
    engine::Vector3 smoothedCameraForward;
    float viewRadiusSmoothed = 0;
    std::vector<engine::Vector3> points; // rebuilt every step; kept to avoid reallocating
};
