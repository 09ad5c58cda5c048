// Collision and trigger reports after a step: one event per collider pair, ordered by the colliders'
// registration order, delivered to the components of both colliders' objects and of their bodies'.
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// Contact points farther apart than this are kept by Bullet for warm starting but do not touch.
constexpr float kTouchDistance = 0.01f;

struct PairEvent {
    Collider* a = nullptr;
    Collider* b = nullptr;
    const ObjectTag* tagA = nullptr;
    const ObjectTag* tagB = nullptr;
    std::vector<ContactPoint> contactsOnA; // normals towards A
};

Vector3 PointVelocity(const ObjectTag* tag, const Vector3& p) {
    if (tag->rigidbody) return tag->rigidbody->GetPointVelocity(p);
    if (ArticulationBody* ab = tag->articulation)
        return ab->cachedVelocity + Vector3::Cross(ab->cachedAngularVelocity, p - ab->transform()->position());
    return {};
}

Component* BodyOf(const ObjectTag* tag) {
    if (tag->rigidbody) return tag->rigidbody;
    return tag->articulation;
}

// Every component of the collider's object, then of its body's object when that is another one.
template <class F> void Deliver(Collider* c, const ObjectTag* tag, F&& f) {
    std::vector<GameObject*> targets{c->gameObject()};
    if (Component* body = BodyOf(tag); body && body->gameObject() != c->gameObject())
        targets.push_back(body->gameObject());
    for (GameObject* go : targets) {
        std::vector<Handle<Component>> comps;
        for (auto& comp : go->components()) comps.emplace_back(comp.get());
        for (auto& h : comps)
            if (Component* comp = h.get(); comp && !comp->isDestroying()) f(comp);
    }
}

} // namespace

void PhysicsWorld::DispatchReports() {
    std::map<std::pair<uint64_t, uint64_t>, PairEvent> events;
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        auto* tag0 = static_cast<const ObjectTag*>(m->getBody0()->getUserPointer());
        auto* tag1 = static_cast<const ObjectTag*>(m->getBody1()->getUserPointer());
        if (!tag0 || !tag1) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > kTouchDistance) continue;
            Collider* c0 = tag0->shapes->ColliderAt(pt.m_index0);
            Collider* c1 = tag1->shapes->ColliderAt(pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool swap = c0->physicsId() > c1->physicsId();
            auto key = swap ? std::make_pair(c1->physicsId(), c0->physicsId())
                            : std::make_pair(c0->physicsId(), c1->physicsId());
            PairEvent& e = events[key];
            e.a = swap ? c1 : c0;
            e.b = swap ? c0 : c1;
            e.tagA = swap ? tag1 : tag0;
            e.tagB = swap ? tag0 : tag1;
            // Bullet's normal points from body 1 to body 0.
            Vector3 n = bt::V(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            Vector3 p = (bt::V(pt.getPositionWorldOnA()) + bt::V(pt.getPositionWorldOnB())) * 0.5f;
            e.contactsOnA.push_back({p, n, pt.getDistance(), e.a, e.b});
        }
    }
    std::set<std::pair<uint64_t, uint64_t>> nowTouching, nowTriggering;
    std::vector<PairEvent*> ordered;
    for (auto& [key, e] : events) {
        std::stable_sort(e.contactsOnA.begin(), e.contactsOnA.end(),
                         [](const ContactPoint& x, const ContactPoint& y) { return x.separation < y.separation; });
        (e.a->isTrigger() || e.b->isTrigger() ? nowTriggering : nowTouching).insert(key);
        ordered.push_back(&e);
    }
    auto previousTouching = std::move(touching);
    auto previousTriggering = std::move(triggering);
    touching = nowTouching;
    triggering = nowTriggering;
    for (PairEvent* e : ordered) {
        auto key = std::make_pair(e->a->physicsId(), e->b->physicsId());
        // Handles: a receiver may disable or destroy the other side while the reports run.
        Handle<Collider> a(e->a), b(e->b);
        if (e->a->isTrigger() || e->b->isTrigger()) {
            bool enter = !previousTriggering.count(key);
            Deliver(e->a, e->tagA, [&](Component* c) {
                if (Collider* other = b.get()) enter ? c->OnTriggerEnter(other) : c->OnTriggerStay(other);
            });
            Deliver(e->b, e->tagB, [&](Component* c) {
                if (Collider* other = a.get()) enter ? c->OnTriggerEnter(other) : c->OnTriggerStay(other);
            });
            continue;
        }
        bool enter = !previousTouching.count(key);
        Collision onA;
        onA.collider = e->b;
        onA.rigidbody = e->tagB->rigidbody;
        onA.articulationBody = e->tagB->articulation;
        onA.contacts = e->contactsOnA;
        const Vector3 p = onA.contacts.front().point;
        onA.relativeVelocity = PointVelocity(e->tagB, p) - PointVelocity(e->tagA, p);
        Collision onB;
        onB.collider = e->a;
        onB.rigidbody = e->tagA->rigidbody;
        onB.articulationBody = e->tagA->articulation;
        onB.relativeVelocity = -onA.relativeVelocity;
        for (const ContactPoint& cp : e->contactsOnA)
            onB.contacts.push_back({cp.point, -cp.normal, cp.separation, cp.otherCollider, cp.thisCollider});
        Deliver(e->a, e->tagA, [&](Component* c) {
            if (b) enter ? c->OnCollisionEnter(onA) : c->OnCollisionStay(onA);
        });
        if (!a) continue;
        Deliver(e->b, e->tagB, [&](Component* c) {
            if (a) enter ? c->OnCollisionEnter(onB) : c->OnCollisionStay(onB);
        });
    }
}

} // namespace engine
