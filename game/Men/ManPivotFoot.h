// What the two pivot-foot runners share: the ten limbs, posture, head and arm control, the death rules,
// blade contact, pinning and the rival's speed governor. One foot is the pivot that stands and kicks
// backwards while the other is lifted forward; the leg gains grow with the lean, so an upright runner
// stands softly and a leaning one strides hard. The leg plan itself is each runner's own.
#pragma once

#include <array>
#include <memory>

#include "engine/scene/Reference.h"
#include "framework/control/PidController1.h"
#include "framework/control/PidController3.h"
#include "framework/control/PidControllerRotation.h"
#include "framework/control/PidSettings.h"
#include "game/Men/ManBiped.h"

class ManPivotFoot : public ManBiped {
public:
    // Settings both runners read; each runner's own record adds to these.
    struct CommonSettings {
        bool autoControl = false; // kept for the templates, not read
        Pelmo::PidSettings hipsPid{0, 0, 0}, thighPid{0, 0, 0}, shinPid{0, 0, 0}, headPid{0, 0, 0}, forearmPid{0, 0, 0};
        float effortDistance = 0.1f;
        float inputSensitivityX = 300;
        float inputSensitivityY = 100;
        float baseTiltXAngle = 7.5f;
        float tiltXAngleMin = 0, tiltXAngleMax = 15;
        float effectiveLegLengthRatio = 0.9f;
        float maxLegLengthRatio = 0.95f, minLegLengthRatio = 0.5f;
        float landFactorDecay = 8;
        float relaxSpeed = 2, tenseSpeed = 2;
        float liftRatio = 0.5f;
        float landFactorThreshold = 0.999f;
        Vector3 forearmOffset{0.5f, 0.4f, -0.1f};
        Vector3 forearmOffsetYDrag{0.5f, 0.4f, -0.1f};

        // With `gainsRequired` a template must give every PID gain.
        void Fields(engine::FieldVisitor& v, bool gainsRequired);
    };

    // As the walkers', but a broken arm or head of the player's own character is felt.
    void OnHitGround(ManPart* part, const Vector3& dv, const Vector3& contactPoint,
                     const Vector3& contactNormal) override;
    void OnHitBlade(ManPart* part, Blade* blade, const Vector3& contactPoint, const Vector3& contactNormal) override;
    void SetTiltMultiplier(float value) override { tiltMultiplier_ = value; }

    float TiltMultiplier() const { return tiltMultiplier_; }
    bool PivotIsL() const { return pivotIsL_; }
    int LastCase() const { return lastCase_; }
    // The leg gains in use this step (kp and ki follow the lean).
    const Pelmo::PidSettings& ThighGains() const { return *thighPidSettings_; }
    const Pelmo::PidSettings& ShinGains() const { return *shinPidSettings_; }

    // Author-set.
protected:
    virtual CommonSettings& Common() = 0;
    virtual const CommonSettings& Common() const = 0;

    // Start steps both runners share, up to the limbs' own start and the mass centre.
    void StartPivotFoot(IManLevel* level, const std::vector<engine::MaterialPtr>* materials,
                        std::optional<Vector3> rgb);
    // Mass centre, the limbs' physics steps and the blow-up guard.
    void BeginStep(float deltaTime);
    // Tenses or relaxes; resets every controller at the first pressed step.
    void UpdateTension(bool pressed, float deltaTime);
    // The posture goal: turned by `turnDeg` about `turnAxis`, leaning by `leanDeg` about r, facing f.
    static engine::Quaternion PostureGoal(float turnDeg, const Vector3& turnAxis, float leanDeg, const Vector3& r,
                                          const Vector3& f);
    void DriveHipsAndHead(const engine::Quaternion& goal, const Vector3& moveForward, float deltaTime);
    void CheckFall(const Vector3& roadCenter, float goalHeightForDeathCheck);
    void DriveArms(float leanDeg, const Vector3& moveForward, float deltaTime);
    void DecayLandNormals(float deltaTime);
    // The mass centre's lead along hipsZ over a hip joint.
    float MassCenterLead(const ManPart& thigh, const Vector3& hipsZ) const;
    // kp and ki of the leg gains become the configured ones times `factor`.
    void ScaleLegGains(float factor);
    // Rescales a goal along its direction to a length within the leg's bounds.
    void ClampGoalLength(float& y, float& z) const;
    void DriveLeg(bool left, float y, float z, const Vector3& hipsY, const Vector3& hipsZ, float hipsAngleGoal,
                  float emergencyHipsAngle, bool kneeAsAncle, float deltaTime);
    float LegLength() const { return thighLength_ + shinLength_; }

    std::unique_ptr<Pelmo::PidSettings> thighPidSettings_, shinPidSettings_;
    bool prevUnderControl_ = false;
    Vector3 landNormalL_, landNormalR_;
    bool pivotIsL_ = false;
    float timeSinceLastLand_ = 0;
    float tiltMultiplier_ = 1;
    int lastCase_ = -1;
};
