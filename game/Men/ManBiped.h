// The ten-limb man the walking controllers share: hips, head, two thighs, two lower legs, two upper arms
// and two forearms on one articulation, with a marker at the sole of each foot. It keeps the limbs in
// their fixed order, the centre and ground-impact rules, the leg lengths, the energy guard, the posture,
// head, leg and forearm controllers and the forearm pull; each controller adds its own posture goal and
// leg strategy.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "engine/scene/Reference.h"
#include "engine/scene/Transform.h"
#include "framework/control/PidController1.h"
#include "framework/control/PidController3.h"
#include "framework/control/PidControllerRotation.h"
#include "framework/control/PidSettings.h"
#include "game/Men/Man.h"
#include "game/Men/ManPart.h"

class ManBiped : public Man {
public:
    void Fields(engine::FieldVisitor& v) override;

    ManPart* CenterPart() const override { return hips.get(); }
    engine::ArticulationBody* CenterBody() const override { return hips ? hips->Body() : nullptr; }
    Vector3 CenterPosition() const override;
    Vector3 CenterVelocity() const override;
    Vector3 LastMoveForward() const override { return lastMoveForward_; }
    void ManualUpdate(float deltaTime, engine::Transform* cameraTransform) override;
    // Lower legs take the ground's blows; a cut hips or thigh is a crash, a cut head or arm only breaks.
    void OnHitGround(ManPart* part, const Vector3& dv, const Vector3& contactPoint,
                     const Vector3& contactNormal) override;
    void EnumerateBodies(std::vector<engine::ArticulationBody*>& out) const override;

    bool OnceLanded() const override { return onceLanded_; }
    // Pins the hips where they are now (the overlay screens show the figure stepping on the spot).
    void Fix(Pelmo::PidSettings& pid) override;

    float CalcEnergy() const { return Man::CalcEnergy(*this); }
    float ForceFactor() const { return forceFactor_; }
    float ThighLength() const { return thighLength_; }
    float ShinLength() const { return shinLength_; }

    // Author-set.
    engine::ComponentRef<ManPart> hips, head, thighL, thighR, lowerLegL, lowerLegR, upperArmL, upperArmR, forearmL,
        forearmR;
    engine::ComponentRef<engine::Transform> footL, footR;

protected:
    // Reads a record of gains. A template without them is rejected unless they are not `required` (a
    // controller whose constructor gives its own gains keeps those).
    static void PidField(engine::FieldVisitor& v, const char* name, Pelmo::PidSettings& pid, bool required = true);

    // The ten limbs in the order of EnumerateBodies.
    std::array<const engine::ComponentRef<ManPart>*, 10> Limbs() const;
    bool HasLegs() const { return hips && thighL && thighR && lowerLegL && lowerLegR; }
    // Throws, naming the character, when a limb, its body or a foot marker is missing.
    void CheckLimbs() const;
    // Builds the controllers every walker has; the hips' and head's natural frames are their rotations
    // relative to the character's root at start.
    void BuildControllers(Pelmo::PidSettings& hipsGains, Pelmo::PidSettings& thighGains, Pelmo::PidSettings& shinGains,
                          Pelmo::PidSettings& headGains, Pelmo::PidSettings& forearmGains);
    void ResetControllers();
    // The thigh length (hip to knee) and shin length (knee to sole) of the left leg, for both legs.
    void MeasureLegs();
    // Starts the limbs in their order and takes the first mass centre.
    void StartLimbs();
    void FixedUpdateLimbs(float deltaTime);
    // A pinned figure's hips are held at the pin, and it only steps on the spot: its forward thrust goes.
    bool Pinned() const { return fixPid_ != nullptr; }
    void HoldPin(float deltaTime);
    // A gain of `threshold` or more in the energy measure since the last step is a solver blow-up: every
    // joint of the articulation is stopped before it spreads.
    void GuardEnergy(float threshold);
    // The horizontal forward direction of the hips (zero when their right axis is vertical).
    Vector3 LegForward() const;
    // The assist thrust: a target velocity along `m` that grows while pressed and decays towards rest, and the
    // hips pushed towards it (never held back, never while pinned). Gives the hips' speed along `m`, and the
    // thrust when it was applied.
    struct AssistPush {
        float speed = 0;
        std::optional<Vector3> thrust;
    };
    AssistPush PushAssist(Pelmo::PidController3& pid, Vector3& targetVelocity, const Vector3& m, bool pressed,
                          float targetSpeed, float adaptation, float deltaTime);
    // Pulls each forearm towards a point beside the hips, the reaction on the hips.
    void PullArms(const Vector3& side, const Vector3& up, const Vector3& forward, const Vector3& offset,
                  float deltaTime);

    std::unique_ptr<Pelmo::PidController1> thighLPid_, thighRPid_, shinLPid_, shinRPid_;
    std::unique_ptr<Pelmo::PidControllerRotation> hipsPid_, headPid_;
    std::unique_ptr<Pelmo::PidController3> forearmLPid_, forearmRPid_;
    float forceFactor_ = 0;
    float energy_ = 0;
    float thighLength_ = 0, shinLength_ = 0;
    Vector3 lastMoveForward_;
    bool onceLanded_ = false;
    std::unique_ptr<Pelmo::PidController3> fixPid_; // none until Fix
    Vector3 fixPoint_;
};
