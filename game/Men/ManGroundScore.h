// The ground-score walkers: the ten-limb man of the walking controller with a different leg strategy.
// Every step each foot is scored for how well it stands (under the mass centre, in contact, not lifting
// off); the better one is the stance leg, planted just behind the mass centre or, while it touches the
// ground, pushed backwards by the step's travel, and the other foot hovers under the hip. Horizontal drag
// turns the walking direction, vertical drag leans him and speeds up the push. The family's members
// differ only in a few switches: the assist thrust, the jump on pressing with a crouch on release, and
// standing up on the legs when a thigh touches the ground.
#pragma once

#include <memory>

#include "game/Men/ManBiped.h"

class ManGroundScore : public ManBiped {
public:
    // The switches that tell the family's members apart.
    struct Variant {
        bool assistThrust;    // the hips are pushed along up to a target speed
        bool jumpAndCrouch;   // tensed while alive; a press right after landing jumps, a release crouches
        bool standsUpOnThigh; // a thigh on the ground sends both feet under the mass centre
    };

    struct Settings {
        // Gains come from the template; a template without them is rejected.
        Pelmo::PidSettings hipsPid{0, 0, 0}, thighPid{0, 0, 0}, shinPid{0, 0, 0}, headPid{0, 0, 0}, forearmPid{0, 0, 0},
            assistThrustPid{0, 0, 0};
        float effortDistance = 0.2f;
        float tiltX = 90;          // degrees of lean per unit of vertical drag
        float baseTiltXAngle = 15; // lean without drag
        float tiltZ = 360;         // degrees of turn per unit of horizontal drag
        float sprintDrag = 1;      // the most upward drag his balance takes for long (a player's sprint)
        float effectiveLegLengthRatio = 0.9f;
        float legLengthRatioRelease = 0.6f; // stance depth while the pointer is up (jumpers)
        float maxLegLengthRatio = 0.95f, minLegLengthRatio = 0.5f;
        float landFactorDecay = 8;
        float relaxSpeed = 1, tenseSpeed = 2;
        float baseSpeed = 1;
        float speedTiltFactor = 1;
        float assistThrustTargetSpeed = 4, assistThrustAdaptation = 2;
        float hoverFootHeightRatio = 0.5f;
        float groundScoreVelocityFactor = 0.1f;
        float groundScoreNormalFactor = 0.5f;
        float groundScoreUpdateSpeed = 32;
        float landZOffset = -0.1f;
        float airZOffsetRatio = 0.5f;
        Vector3 forearmOffset{0.4f, 0.4f, 0.4f};
        // Jumpers only.
        float jumpPidDecay = 4;
        float jumpPidMultiplier = 2;
        float jumpSpeedFactor = 0.25f;
        float jumpHeadTiltX = 30;
        float jumpBaseTiltXAngle = 15;

        // Reads and writes the fields `variant` has.
        void Fields(engine::FieldVisitor& v, const Variant& variant);
    };

    // A foot goal in the leg plane: depth below the hip and distance ahead.
    struct FootGoal {
        float y, z;
    };
    // What one leg update decides.
    struct LegPlan {
        bool leftStance;
        int legCase; // 10/11: left stance in contact / in the air; 20/21 the same for the right
        FootGoal left, right;
    };
    // The stance choice and both foot goals. `zL`/`zR` are the feet's leads, `cL`/`cR` the mass centre's
    // lead over each hip, `landL`/`landR` the land factors, `legLength` the full leg length, `stanceRatio`
    // the stance depth fraction, `push` the step's travel.
    static LegPlan PlanLegs(const Settings& s, float scoreL, float scoreR, float zL, float zR, float cL, float cR,
                            float landL, float landR, float legLength, float stanceRatio, float push, bool thighLanded);
    // How far a stance foot on the ground is pushed back this step: deltaTime·speed, slowed while crouching.
    static float StancePush(const Settings& s, float deltaTime, float speed, bool crouching);
    // `goal` rescaled along its direction to lie between the shortest and the longest allowed reach.
    static FootGoal ClampReach(FootGoal goal, float minLength, float maxLength);
    // One smoothing step of a foot's ground score: `y`, `z` the foot's depth and lead, `c` the mass centre's
    // lead over the hip, `land` the land factor, `lift` the foot's speed away from the ground.
    static float UpdateGroundScore(const Settings& s, float score, float y, float z, float c, float land, float lift,
                                   float deltaTime);
    // The boosted leg gains of a press: the configured ones times 1 + (multiplier − 1)·land factor, or none
    // when no foot has touched ground lately.
    static bool BoostGains(const Settings& s, float landFactor, Pelmo::PidSettings& current,
                           const Pelmo::PidSettings& configured);
    // Boosted gains return towards the configured ones (kp and ki; kd is not boosted).
    static void RelaxGains(const Settings& s, float deltaTime, Pelmo::PidSettings& current,
                           const Pelmo::PidSettings& configured);

    void Fields(engine::FieldVisitor& v) override;
    void ManualStart(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                     std::optional<Vector3> rgb) override;
    void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                           const Quaternion& roadPose, const Vector3& roadCenter,
                           float goalHeightForDeathCheck) override;
    void OnLand(engine::ArticulationBody* body, const engine::Collision& collision, bool entering,
                bool isFootCollider) override;

    const Variant& Kind() const { return variant_; }
    float SprintDrag() const override { return settings.sprintDrag; }
    bool LeftIsStance() const { return lastGroundedIsL_; }
    float TimeSinceStanceChanged() const { return timeSinceGroundedChanged_; }
    int LastCase() const { return lastCase_; }
    // The last leg update sent both feet under the mass centre because a thigh was on the ground.
    bool StandingUp() const { return standingUp_; }
    // 1 while the foot touches ground, fading after.
    float LandFactorL() const { return landNormalL_.magnitude(); }
    float LandFactorR() const { return landNormalR_.magnitude(); }
    float GroundScoreL() const { return groundScoreL_; }
    float GroundScoreR() const { return groundScoreR_; }
    const Pelmo::PidSettings& CurrentThighGains() const { return currentThighPid_; }
    const Pelmo::PidSettings& CurrentShinGains() const { return currentShinPid_; }

    // Author-set.
    Settings settings;

protected:
    explicit ManGroundScore(const Variant& variant) : variant_(variant) {}

private:
    void UpdateLegs(const Vector3& hipsY, const Vector3& hipsZ, float deltaTime, float speed, bool pointerDown,
                    bool pressStarted);
    void UpdateLeg(const FootGoal& goal, ManPart& thigh, ManPart& lowerLeg, const Vector3& hipsY, const Vector3& hipsZ,
                   Pelmo::PidController1& shinPid, Pelmo::PidController1& thighPid, float deltaTime);
    void UpdateAssistThrust(const Vector3& m, bool pressed, float deltaTime);

    Variant variant_;
    std::unique_ptr<Pelmo::PidController3> assistThrustPid_;
    // The leg gains in use: the configured ones, boosted for a while after a jump.
    Pelmo::PidSettings currentThighPid_{0, 0, 0}, currentShinPid_{0, 0, 0};
    bool prevUnderControl_ = false;
    bool prevPointerDown_ = false;
    Vector3 landNormalL_, landNormalR_;
    float groundScoreL_ = 0, groundScoreR_ = 0;
    bool lastGroundedIsL_ = false;
    float timeSinceGroundedChanged_ = 0;
    int lastCase_ = -1;
    bool standingUp_ = false;
    Vector3 assistTargetVelocity_;
    float sinceAssistLine_ = 1; // seconds since the last "Assist: " line
    bool thighLLanded_ = false, thighRLanded_ = false;
};

// The family's base: stance and hover foot with the assist thrust.
class ManDefaultCtrl2 final : public ManGroundScore {
    HP_COMPONENT(ManDefaultCtrl2)
public:
    ManDefaultCtrl2() : ManGroundScore({true, false, false}) {}
};

// The jumper: tensed as long as he lives; a press right after landing kicks the legs straight with
// boosted gains, a release crouches him low and slows his push.
class ManDefaultCtrl5 final : public ManGroundScore {
    HP_COMPONENT(ManDefaultCtrl5)
public:
    ManDefaultCtrl5() : ManGroundScore({true, true, true}) {}
};

// The self-righter: no assist thrust; when a thigh touches the ground the legs stand him back up.
class ManDefaultCtrl7 final : public ManGroundScore {
    HP_COMPONENT(ManDefaultCtrl7)
public:
    ManDefaultCtrl7() : ManGroundScore({false, false, true}) {}
};
