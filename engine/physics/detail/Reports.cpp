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

// Whether `comp` is still one of the components of the object behind `go`.
bool StillOn(const Handle<GameObject>& go, const Component* comp) {
    const GameObject* g = go.get();
    return g && std::any_of(g->components().begin(), g->components().end(),
                            [comp](const std::unique_ptr<Component>& c) { return c.get() == comp; });
}

// Every component of the collider's object, then of its body's object when that is another one, as they
// were when that object's turn came: a receiver may add or destroy components while the reports run. A
// destroyed one is only marked until the end of the frame; should one go at once, the scenes' structure
// version moves, and from then on each receiver is looked for on its object before it is called.
// Components whose type has shown it does nothing with this report are not offered it.
template <class F>
void Deliver(Collider* c, const ObjectTag* tag, Component::Report report, std::vector<Component*>& receivers, F&& f) {
    GameObject* targets[2] = {c->gameObject(), nullptr};
    if (Component* body = BodyOf(tag); body && body->gameObject() != c->gameObject()) targets[1] = body->gameObject();
    for (GameObject* go : targets) {
        if (!go) continue;
        receivers.clear();
        for (auto& comp : go->components())
            if (comp->TakesReport(report)) receivers.push_back(comp.get());
        if (receivers.empty()) continue; // most objects of a contact have no one to tell
        const Handle<GameObject> object(go);
        const uint64_t structure = StructureVersion::Current();
        for (Component* comp : receivers) {
            if (StructureVersion::Current() != structure && !StillOn(object, comp)) continue;
            if (!comp->isDestroying()) f(comp);
        }
    }
}

using PairKey = std::pair<uint64_t, uint64_t>;

bool Contains(const std::vector<PairKey>& sorted, const PairKey& key) {
    return std::binary_search(sorted.begin(), sorted.end(), key);
}

} // namespace

void PhysicsWorld::DispatchReports() {
    ReportScratch& r = reports;
    r.contacts.clear();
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
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            // Bullet's normal points from body 1 to body 0.
            Vector3 n = bt::V(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            Vector3 p = (bt::V(pt.getPositionWorldOnA()) + bt::V(pt.getPositionWorldOnB())) * 0.5f;
            r.contacts.push_back({a->physicsId(),
                                  b->physicsId(),
                                  static_cast<int>(r.contacts.size()),
                                  swap ? tag1 : tag0,
                                  swap ? tag0 : tag1,
                                  {p, n, pt.getDistance(), a, b}});
        }
    }
    // One run per collider pair in registration order, its points nearest first (ties in Bullet's order).
    std::sort(r.contacts.begin(), r.contacts.end(), [](const ContactRecord& x, const ContactRecord& y) {
        if (x.idA != y.idA) return x.idA < y.idA;
        if (x.idB != y.idB) return x.idB < y.idB;
        if (x.point.separation != y.point.separation) return x.point.separation < y.point.separation;
        return x.order < y.order;
    });
    r.previousTouching.swap(r.touching);
    r.previousTriggering.swap(r.triggering);
    r.touching.clear();
    r.triggering.clear();
    for (size_t i = 0; i < r.contacts.size();) {
        size_t end = i + 1;
        while (end < r.contacts.size() && r.contacts[end].idA == r.contacts[i].idA &&
               r.contacts[end].idB == r.contacts[i].idB)
            ++end;
        const ContactRecord& first = r.contacts[i];
        PairKey key{first.idA, first.idB};
        (first.point.thisCollider->isTrigger() || first.point.otherCollider->isTrigger() ? r.triggering : r.touching)
            .push_back(key);
        i = end;
    }
    for (size_t i = 0; i < r.contacts.size();) {
        size_t end = i + 1;
        while (end < r.contacts.size() && r.contacts[end].idA == r.contacts[i].idA &&
               r.contacts[end].idB == r.contacts[i].idB)
            ++end;
        const ContactRecord& first = r.contacts[i];
        const size_t begin = i;
        i = end;
        PairKey key{first.idA, first.idB};
        Collider* ca = first.point.thisCollider;
        Collider* cb = first.point.otherCollider;
        const ObjectTag* tagA = first.tagA;
        const ObjectTag* tagB = first.tagB;
        // Handles: a receiver may disable or destroy the other side while the reports run.
        Handle<Collider> a(ca), b(cb);
        if (ca->isTrigger() || cb->isTrigger()) {
            bool enter = !Contains(r.previousTriggering, key);
            const Component::Report report = enter ? Component::kTriggerEnter : Component::kTriggerStay;
            Deliver(ca, tagA, report, r.receivers, [&](Component* c) {
                if (Collider* other = b.get()) enter ? c->OnTriggerEnter(other) : c->OnTriggerStay(other);
            });
            Deliver(cb, tagB, report, r.receivers, [&](Component* c) {
                if (Collider* other = a.get()) enter ? c->OnTriggerEnter(other) : c->OnTriggerStay(other);
            });
            continue;
        }
        bool enter = !Contains(r.previousTouching, key);
        Collision& onA = r.onA;
        onA.collider = cb;
        onA.rigidbody = tagB->rigidbody;
        onA.articulationBody = tagB->articulation;
        onA.contacts.clear();
        for (size_t k = begin; k < end; ++k) onA.contacts.push_back(r.contacts[k].point);
        const Vector3 p = onA.contacts.front().point;
        onA.relativeVelocity = PointVelocity(tagB, p) - PointVelocity(tagA, p);
        Collision& onB = r.onB;
        onB.collider = ca;
        onB.rigidbody = tagA->rigidbody;
        onB.articulationBody = tagA->articulation;
        onB.relativeVelocity = -onA.relativeVelocity;
        onB.contacts.clear();
        for (const ContactPoint& cp : onA.contacts)
            onB.contacts.push_back({cp.point, -cp.normal, cp.separation, cp.otherCollider, cp.thisCollider});
        const Component::Report report = enter ? Component::kCollisionEnter : Component::kCollisionStay;
        Deliver(ca, tagA, report, r.receivers, [&](Component* c) {
            if (b) enter ? c->OnCollisionEnter(onA) : c->OnCollisionStay(onA);
        });
        if (!a) continue;
        Deliver(cb, tagB, report, r.receivers, [&](Component* c) {
            if (a) enter ? c->OnCollisionEnter(onB) : c->OnCollisionStay(onB);
        });
    }
}

} // namespace engine
