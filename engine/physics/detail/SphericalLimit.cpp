// A unilateral row per axis and side, on that axis' joint velocity, entered only once the rotation
// vector reaches the limit. Bullet's own spherical limit measures swing and twist about other axes
// than ours and lets the joint pass its cone under a steady load.
#include "engine/physics/detail/SphericalLimit.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraint.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include "engine/physics/detail/BulletMath.h"

namespace engine {

namespace {

// Keeps a spherical joint of a Bullet multibody within a range per axis, measured on the rotation
// vector of the joint's quaternion. The Jacobians are constant, so finalizeMultiDof fills them
// once, a pair of rows per axis. On each solve createConstraintRows turns the joint position into
// a rotation vector and hands the solver just the rows whose side has been reached; a joint inside
// its range adds none.
class SphericalLimit final : public btMultiBodyConstraint {
public:
    SphericalLimit(btMultiBody* mb, int link, const Vector3& range) :
        btMultiBodyConstraint(mb, mb, link, link, 6, true, MULTIBODY_CONSTRAINT_LIMIT), range_(bt::V(range)) {
        m_maxAppliedImpulse = 1e6f;
    }

    void finalizeMultiDof() override {
        allocateJacobiansMultiDof();
        // A multibody's velocity vector starts with six entries for the base, so the joint's own
        // dofs begin after them.
        int offset = 6 + m_bodyA->getLink(m_linkA).m_dofOffset;
        for (int axis = 0; axis < 3; ++axis) {
            jacobianA(2 * axis)[offset + axis] = 1;      // lower side: the angle may only grow
            jacobianB(2 * axis + 1)[offset + axis] = -1; // upper side: it may only shrink
        }
        m_numDofsFinalized = m_jacSizeBoth;
    }

    int getIslandIdA() const override { return IslandOf(m_bodyA); }
    int getIslandIdB() const override { return IslandOf(m_bodyB); }

    void createConstraintRows(btMultiBodyConstraintArray& rows, btMultiBodyJacobianData& data,
                              const btContactSolverInfo& info) override {
        if (m_numDofsFinalized != m_jacSizeBoth) finalizeMultiDof();
        const btScalar* p = m_bodyA->getJointPosMultiDof(m_linkA);
        btQuaternion q(p[0], p[1], p[2], p[3]);
        // q and -q are the same turn; w ≥ 0 picks the one of at most π, so 350° reads as 10° the
        // other way.
        if (q.w() < 0) q = -q;
        btScalar angle = q.getAngle();
        btVector3 turn = angle > 1e-9f ? q.getAxis() * angle : btVector3(0, 0, 0);
        const btVector3 zero(0, 0, 0);
        for (int row = 0; row < 6; ++row) {
            int axis = row / 2;
            if (range_[axis] >= SIMD_PI) continue;
            // The room left on this side. With range 0.5 and turn 0.6, the lower row has 1.1 left
            // and is skipped; the upper has -0.1 and is entered.
            btScalar depth = row % 2 == 0 ? turn[axis] + range_[axis] : range_[axis] - turn[axis];
            if (depth > 0) continue;
            btMultiBodySolverConstraint& c = rows.expandNonInitializing();
            c.m_orgConstraint = this;
            c.m_orgDofIndex = row;
            c.m_multiBodyA = m_bodyA;
            c.m_multiBodyB = m_bodyB;
            btScalar relVel = fillMultiBodyConstraint(c, data, jacobianA(row), jacobianB(row), zero, zero, zero, zero,
                                                      0, info, 0, m_maxAppliedImpulse);
            btVector3 worldAxis = m_bodyA->localDirToWorld(m_linkA, btVector3(axis == 0, axis == 1, axis == 2));
            c.m_contactNormal1.setZero();
            c.m_contactNormal2.setZero();
            c.m_relpos1CrossNormal = row % 2 == 0 ? worldAxis : -worldAxis;
            c.m_relpos2CrossNormal = -c.m_relpos1CrossNormal;
            btScalar positional = -depth * info.m_erp / info.m_timeStep;
            // Replaces the right-hand side set by fillMultiBodyConstraint: 0.1 rad too far, with
            // erp 0.2 and a step of 0.02 s, asks for 1 rad/s back into the range.
            c.m_rhs = (positional - relVel) * c.m_jacDiagABInv;
            c.m_rhsPenetration = 0;
        }
    }

    void debugDraw(btIDebugDraw*) override {}

private:
    // Without a base collider the first link that has one gives the island; -1 when no link does.
    static int IslandOf(const btMultiBody* mb) {
        if (const btMultiBodyLinkCollider* col = mb->getBaseCollider()) return col->getIslandTag();
        for (int i = 0; i < mb->getNumLinks(); ++i)
            if (const btMultiBodyLinkCollider* col = mb->getLink(i).m_collider) return col->getIslandTag();
        return -1;
    }

    btVector3 range_;
};

} // namespace

std::unique_ptr<btMultiBodyConstraint> MakeSphericalLimit(btMultiBody* mb, int link, const Vector3& range) {
    return std::make_unique<SphericalLimit>(mb, link, range);
}

} // namespace engine
