// One 240 Hz step of N men under random joint torques on the half-pipe, through the engine's components
// and in the same scene built directly on Bullet ("raw"), stepped in turn in one loop so that both see the
// same machine. engine_per_raw is the engine's step over the raw step; engine_per_bullet the engine's step
// over the time its own world spends inside Bullet's stepSimulation (the same contacts, so the purest
// figure of the engine's own cost). Both worlds are built, the course's tree included, before timing.
#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointLimitConstraint.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>

#include "bench/physics/BenchScene.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/detail/World.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using namespace bench;

// Falling men are stood up again every second so that both runs average over the same mix of
// standing, falling and lying (the falls themselves are chaotic and never match step for step).
constexpr int kStepsPerStand = 240;

// The men and the half-pipe built from engine components. Part sizes, masses, inertias and joints
// come from the same tables that RawScene reads, so a change to one scene's setup has to be
// mirrored in the other for the ratios to keep their meaning.
class EngineScene {
public:
    explicit EngineScene(int count) {
        engine::SceneManager::Reset();
        scene_ = engine::SceneManager::CreateScene("bench");
        HalfPipe pipe = MakeHalfPipe();
        auto mesh = std::make_shared<engine::Mesh>("HalfPipe");
        std::vector<engine::Vector3> v;
        // The pipe stores flat x, y, z floats, so three of them make one vertex and the triangle
        // indices can be used unchanged.
        for (size_t i = 0; i < pipe.vertices.size(); i += 3)
            v.emplace_back(pipe.vertices[i], pipe.vertices[i + 1], pipe.vertices[i + 2]);
        mesh->SetVertices(std::move(v));
        mesh->SetSubMeshCount(1);
        mesh->SetTriangles(pipe.indices, 0);
        engine::GameObject::Create("HalfPipe", scene_)->AddComponent<engine::MeshCollider>()->setSharedMesh(mesh);
        for (int k = 0; k < count; ++k) men_.push_back(MakeMan(k, count));
        Stand();
        // A query applies every pending change: the course's shape and tree are built here, not in a step.
        engine::RaycastHit hit;
        engine::PhysicsScene::Of(scene_).Raycast({0, 20, 0}, {0, -1, 0}, hit);
        // The world gets the address of this object's counter, so the scene must stay where it is
        // while it is being stepped. Hooking it up last keeps the building work out of the sum.
        engine::PhysicsScene::Of(scene_).world().bulletSeconds = &bulletSeconds;
    }

    double bulletSeconds = 0;

    void Step(Noise& noise) {
        // Torques are drawn man by man, part by part, axis by axis. RawScene::Step draws in the
        // same order, which keeps the two noise sequences aligned; a draw added on one side alone
        // would shift all later ones.
        for (auto& man : men_)
            for (engine::ArticulationBody* b : man) {
                engine::ArticulationReducedSpace f;
                f.dofCount = b->dofCount();
                for (int d = 0; d < f.dofCount; ++d) f[d] = noise.Next() * kTorque;
                if (f.dofCount) b->setJointForce(f);
            }
        engine::PhysicsScene::Of(scene_).Simulate(kStep);
        // The counter is raised before the test, so the first reset follows step 240, after one
        // simulated second.
        if (++steps_ % kStepsPerStand == 0) Stand();
    }

private:
    // Builds one man in table order. Parents precede their children in kMan, so the parent's body
    // is already in parts when a child looks it up.
    std::vector<engine::ArticulationBody*> MakeMan(int k, int count) {
        std::vector<engine::ArticulationBody*> parts;
        for (int i = 0; i < kParts; ++i) {
            const Part& p = kMan[i];
            engine::GameObject* go = engine::GameObject::Create(p.name, scene_);
            auto* b = go->AddComponent<engine::ArticulationBody>();
            auto* capsule = go->AddComponent<engine::CapsuleCollider>();
            capsule->setRadius(p.radius);
            float off[3], inertia[3];
            Offset(i, off);
            Inertia(i, inertia);
            if (i == 0) {
                go->transform()->setPosition({StandX(k, count), p.pivot[1], 0});
                capsule->setDirection(0);
                // The engine's capsule height includes both round caps: 0.34 + 2 * 0.16 = 0.66 for
                // the hips. Bullet's capsule takes the straight part alone, so RawScene passes
                // kHipsWidth without the radii.
                capsule->setHeight(kHipsWidth + 2 * p.radius);
            } else {
                go->transform()->SetParent(parts[static_cast<size_t>(p.parent)]->transform(), false);
                go->transform()->setLocalPosition({off[0], off[1], off[2]});
                capsule->setHeight(p.length + 2 * p.radius);
                // The two anchors name one point in two frames. For a thigh, the centre lies at y
                // = -0.08 - 0.22 = -0.30 from the hips; its own anchor at +0.22 brings that back
                // to -0.08, the pivot in the hips' frame.
                b->anchorPosition = {0, p.length / 2, 0};
                b->parentAnchorPosition = {p.pivot[0], p.pivot[1], p.pivot[2]};
            }
            // Root and Fixed both end up as Fixed; the hips have no parent to be joined to, so the
            // type matters for the head alone.
            b->jointType = p.joint == Joint::Spherical  ? engine::ArticulationJointType::Spherical
                           : p.joint == Joint::Revolute ? engine::ArticulationJointType::Revolute
                                                        : engine::ArticulationJointType::Fixed;
            // All axes start free, which suits the spherical joints; knees and elbows then narrow
            // the twist axis below.
            b->twistLock = b->swingYLock = b->swingZLock = engine::ArticulationDofLock::Free;
            if (p.joint == Joint::Revolute) {
                b->twistLock = engine::ArticulationDofLock::Limited;
                b->xDrive.lowerLimit = 0;
                // The drive takes degrees while the table holds radians: 2.4 rad is about 137.5
                // degrees.
                b->xDrive.upperLimit = kKneeLimit * engine::Mathf::Rad2Deg;
            }
            b->jointFriction = 0;
            b->setMaxAngularVelocity(1e4f); // Bullet's own joint speed cap in the raw run
            b->setMass(p.mass);
            // The tensor is set explicitly from the formula RawScene also uses, so both solvers
            // work with the same rotational inertia.
            b->setInertiaTensor({inertia[0], inertia[1], inertia[2]});
            parts.push_back(b);
        }
        return parts;
    }

    // Puts each man back upright at his starting place and at rest, through the root's reduced
    // coordinates.
    void Stand() {
        for (size_t k = 0; k < men_.size(); ++k) {
            engine::ArticulationBody* hips = men_[k].front();
            std::vector<float> zero;
            // The read serves to size the vector to the articulation's coordinate count; the
            // values are overwritten with zeros, which then serve as both the base of the pose and
            // the velocities.
            hips->GetJointPositions(zero);
            zero.assign(zero.size(), 0.0f);
            std::vector<float> pose = zero;
            // The first two coordinates are the hips' world x and y. For eight men the places run
            // from -4.2 to 4.2 in steps of 1.2.
            pose[0] = StandX(static_cast<int>(k), static_cast<int>(men_.size()));
            pose[1] = kMan[0].pivot[1];
            hips->SetJointPositions(pose);
            hips->SetJointVelocities(zero);
        }
    }

    engine::Scene* scene_ = nullptr;
    std::vector<std::vector<engine::ArticulationBody*>> men_;
    long steps_ = 0;
};

// The same scene on Bullet alone. Bullet's world keeps plain pointers to what is added, so this
// class owns the bodies, shapes, colliders and constraints and has to keep them alive while the
// world uses them.
class RawScene {
public:
    explicit RawScene(int count) :
        dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_), pipe_(MakeHalfPipe()) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        // The array refers to pipe_'s buffers instead of copying them, so those vectors must not
        // be resized or freed while the shape exists. Both strides are 12 bytes: three ints per
        // triangle, three floats per vertex.
        mesh_ = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(pipe_.indices.size() / 3), pipe_.indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(pipe_.vertices.size() / 3), pipe_.vertices.data(), 3 * static_cast<int>(sizeof(float)));
        pipeShape_ = std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true);
        ground_.setCollisionShape(pipeShape_.get());
        ground_.setFriction(0.6f);
        // The engine adds static colliders after the articulations; the same order gives the same solver order.
        for (int k = 0; k < count; ++k) MakeMan(k, count);
        // Group 1 with mask -1 lets the course meet all groups; the men's colliders use the same
        // pair, so men also collide with one another.
        world_.addCollisionObject(&ground_, 1, -1);
        Stand();
    }

    // Everything is unregistered while it is still alive. The members declared after world_ are
    // destroyed before it, so without this the world would be left holding pointers to freed
    // objects.
    ~RawScene() {
        for (auto& c : limits_) world_.removeMultiBodyConstraint(c.get());
        for (auto& c : colliders_) world_.removeCollisionObject(c.get());
        for (auto& mb : men_) world_.removeMultiBody(mb.get());
        world_.removeCollisionObject(&ground_);
    }

    void Step(Noise& noise) {
        // Link degrees of freedom are 3 for a spherical joint, 1 for a revolute and 0 for the
        // fixed head, so each man uses 4 * 3 + 4 * 1 = 16 draws per step.
        for (auto& mb : men_)
            for (int l = 0; l < mb->getNumLinks(); ++l)
                for (int d = 0; d < mb->getLink(l).m_dofCount; ++d)
                    mb->addJointTorqueMultiDof(l, d, noise.Next() * kTorque);
        // With zero substeps allowed, Bullet advances by exactly the given time in one step,
        // without accumulating or interpolating time.
        world_.stepSimulation(kStep, 0, kStep);
        // What a game reads back every step: each part's pose.
        for (auto& c : colliders_) benchmark::DoNotOptimize(c->getWorldTransform());
        if (++steps_ % kStepsPerStand == 0) Stand();
    }

private:
    void MakeMan(int k, int count) {
        float inertia[3];
        Inertia(0, inertia);
        // The hips are the multibody's base and not a link, so the nine remaining parts become
        // links and part i is link i - 1. The flags ask for a free base and permit sleeping.
        auto mb = std::make_unique<btMultiBody>(kParts - 1, kMan[0].mass, btVector3(inertia[0], inertia[1], inertia[2]),
                                                false, true);
        for (int i = 1; i < kParts; ++i) {
            const Part& p = kMan[i];
            Inertia(i, inertia);
            btVector3 in(inertia[0], inertia[1], inertia[2]), pivot(p.pivot[0], p.pivot[1], p.pivot[2]);
            btVector3 toCom(0, -p.length / 2, 0);
            btQuaternion same = btQuaternion::getIdentity();
            // The parent index shifts the same way: the hips' 0 becomes -1, Bullet's number for
            // the base, and the left shin's parent 2 becomes link 1, the left thigh.
            if (p.joint == Joint::Fixed) mb->setupFixed(i - 1, p.mass, in, p.parent - 1, same, pivot, toCom);
            if (p.joint == Joint::Spherical)
                mb->setupSpherical(i - 1, p.mass, in, p.parent - 1, same, pivot, toCom, true);
            if (p.joint == Joint::Revolute)
                mb->setupRevolute(i - 1, p.mass, in, p.parent - 1, same, btVector3(1, 0, 0), pivot, toCom, true);
        }
        // Must follow the setup of all links, since it lays out the degrees of freedom and sizes
        // the buffers that later calls use.
        mb->finalizeMultiDof();
        mb->setLinearDamping(0.05f);
        mb->setAngularDamping(0.05f);
        // Parts of one man overlap at their joints; a thigh's pivot, for example, lies inside the
        // hips capsule. Contacts between them would push the joints apart.
        mb->setHasSelfCollision(false);
        mb->setMaxCoordinateVelocity(1e4f);
        mb->setBaseWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(StandX(k, count), kMan[0].pivot[1], 0)));
        world_.addMultiBody(mb.get(), 1, -1);
        btAlignedObjectArray<btQuaternion> q;
        btAlignedObjectArray<btVector3> m;
        // Fills the cached link transforms from the base pose set above; the colliders created
        // below copy their starting poses from there.
        mb->forwardKinematics(q, m);
        for (int i = 0; i < kParts; ++i) {
            const Part& p = kMan[i];
            std::unique_ptr<btCollisionShape> shape;
            if (i == 0)
                shape = std::make_unique<btCapsuleShapeX>(p.radius, kHipsWidth);
            else
                shape = std::make_unique<btCapsuleShape>(p.radius, p.length);
            auto col = std::make_unique<btMultiBodyLinkCollider>(mb.get(), i - 1);
            col->setCollisionShape(shape.get());
            col->setFriction(0.6f);
            col->setWorldTransform(i == 0 ? mb->getBaseWorldTransform() : mb->getLink(i - 1).m_cachedWorldTransform);
            world_.addCollisionObject(col.get(), 1, -1);
            // The body needs the link back to its colliders as well, since it moves them through
            // these pointers when its pose is updated.
            if (i == 0)
                mb->setBaseCollider(col.get());
            else
                mb->getLink(i - 1).m_collider = col.get();
            if (p.joint == Joint::Revolute) {
                // The limit is in radians here, unlike the engine's drive. It sizes its Jacobians
                // from the body's degrees of freedom, so the body must be finalized first.
                limits_.push_back(std::make_unique<btMultiBodyJointLimitConstraint>(mb.get(), i - 1, 0, kKneeLimit));
                limits_.back()->finalizeMultiDof();
                world_.addMultiBodyConstraint(limits_.back().get());
            }
            // The collider holds a plain pointer to its shape. Moving the unique_ptr passes on
            // ownership without moving the shape, so that pointer stays valid.
            shapes_.push_back(std::move(shape));
            colliders_.push_back(std::move(col));
        }
        men_.push_back(std::move(mb));
    }

    // The counterpart of EngineScene::Stand: same places, zero joint angles and zero velocities,
    // so both scenes restart from the same pose.
    void Stand() {
        for (size_t k = 0; k < men_.size(); ++k) {
            btMultiBody& mb = *men_[k];
            mb.setBaseWorldTransform(btTransform(
                btQuaternion::getIdentity(),
                btVector3(StandX(static_cast<int>(k), static_cast<int>(men_.size())), kMan[0].pivot[1], 0)));
            mb.setBaseVel(btVector3(0, 0, 0));
            mb.setBaseOmega(btVector3(0, 0, 0));
            for (int l = 0; l < mb.getNumLinks(); ++l) {
                btScalar q[4] = {0, 0, 0, 1}, qd[3] = {0, 0, 0};
                // A spherical joint's position is a quaternion, whose identity has w = 1; other
                // joints have no such component, so it is cleared for them.
                if (mb.getLink(l).m_jointType != btMultibodyLink::eSpherical) q[3] = 0;
                mb.setJointPosMultiDof(l, q);
                mb.setJointVelMultiDof(l, qd);
            }
            btAlignedObjectArray<btQuaternion> q;
            btAlignedObjectArray<btVector3> m;
            // Setting joint positions does not move the colliders. The link transforms are
            // recomputed and passed on to them, so the next step looks for contacts at the new
            // pose.
            mb.forwardKinematics(q, m);
            mb.updateCollisionObjectWorldTransforms(q, m);
            // A body that fell asleep while lying down would otherwise stay out of the simulation
            // after being stood up.
            mb.wakeUp();
        }
    }

    // Declaration order matters from here to world_: the dispatcher takes the configuration, and
    // the world takes all four, so they must be constructed before it and destroyed after it.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btMultiBodyConstraintSolver solver_;
    btMultiBodyDynamicsWorld world_;
    HalfPipe pipe_;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_;
    std::unique_ptr<btBvhTriangleMeshShape> pipeShape_;
    btCollisionObject ground_;
    std::vector<std::unique_ptr<btMultiBody>> men_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btMultiBodyLinkCollider>> colliders_;
    std::vector<std::unique_ptr<btMultiBodyConstraint>> limits_;
    long steps_ = 0;
};

void BM_Step(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int men = static_cast<int>(state.range(0));
    EngineScene engineScene(men);
    RawScene rawScene(men);
    // Two generators with the same starting state give each scene its own copy of one torque
    // sequence; a shared one would deal alternating stretches to the two.
    Noise engineNoise, rawNoise;
    double engineSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        // The middle clock reading ends the engine's step and starts the raw one, so no time falls
        // between the two measurements.
        const Clock::time_point t0 = Clock::now();
        engineScene.Step(engineNoise);
        const Clock::time_point t1 = Clock::now();
        rawScene.Step(rawNoise);
        const Clock::time_point t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // The benchmark's own time covers both scenes together, so the separate costs are reported
    // through counters: averages per step in microseconds, and ratios of the totals.
    const double steps = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineSeconds / steps * 1e6;
    state.counters["raw_us"] = rawSeconds / steps * 1e6;
    state.counters["engine_per_raw"] = engineSeconds / rawSeconds;
    state.counters["engine_per_bullet"] = engineSeconds / engineScene.bulletSeconds;
}

// Runs with 1, 2 and 8 men. The long minimum time lets a run take in many cycles of standing and
// falling, and the three repetitions show how much the figures scatter.
BENCHMARK(BM_Step)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond)->MinTime(4)->Repetitions(3);

} // namespace
