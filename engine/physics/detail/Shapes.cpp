// Collision shapes built from colliders, in the frame of the body (or static object) they belong to.
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/HullCollision.h"
#include "engine/physics/detail/World.h"
#include "engine/scene/GameObject.h"

namespace engine {

// These members are defaulted here, where Bullet's shape classes are complete, as destroying the
// owned shapes requires.
ShapeSet::ShapeSet() = default;
ShapeSet::~ShapeSet() = default;
// A move hands over the heap objects without relocating them, so root and the pointers Bullet
// holds into the set stay valid.
ShapeSet::ShapeSet(ShapeSet&&) noexcept = default;
ShapeSet& ShapeSet::operator=(ShapeSet&&) noexcept = default;

// Maps the child index of a contact point to its collider; this works because BuildShapes adds
// children in list order. Without a compound the index does not name a child (on a mesh it may be
// a triangle), so the single collider answers. An index out of range also yields the first
// collider, and an empty set yields null.
Collider* ShapeSet::ColliderAt(int childIndex) const {
    if (colliders.empty()) return nullptr;
    if (!compound || childIndex < 0 || childIndex >= static_cast<int>(colliders.size())) return colliders.front();
    return colliders[static_cast<size_t>(childIndex)];
}

// Walks from the collider's own object towards the root and stops at the first active, enabled
// body; on one object, component order decides. At most one of rb and ab is set, and both stay
// null when no such body exists. A disabled body is passed over, so one further up can own the
// collider.
void PhysicsWorld::FindOwner(const Collider* c, Rigidbody*& rb, ArticulationBody*& ab) {
    rb = nullptr;
    ab = nullptr;
    // Both body types are final, so an exact type test is enough (and far cheaper than a dynamic cast).
    for (Transform* t = c->transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject()->components()) {
            const std::type_info& type = typeid(*comp);
            if (type != typeid(Rigidbody) && type != typeid(ArticulationBody)) continue;
            if (!comp->isActiveAndEnabled()) continue;
            if (type == typeid(Rigidbody))
                rb = static_cast<Rigidbody*>(comp.get());
            else
                ab = static_cast<ArticulationBody*>(comp.get());
            return;
        }
    }
}

namespace {

// A transform's lossy scale by the same products as its own update, without working out its whole world
// pose: the shape keys ask for it every step, right after the step has moved every body.
Vector3 ChainScale(const Transform* t) {
    // Multiplies local scales axis by axis up to the root and ignores rotations: a child scale of
    // (3,1,1) under (2,1,1) gives (6,1,1).
    return t->parent() ? Vector3::Scale(ChainScale(t->parent()), t->localScale()) : t->localScale();
}

// A collider's pose in its body's frame, composed from the local transforms in between, so that it
// stays bit-identical while the body moves (one taken from world poses would wobble in the last bits
// and rebuild the shape every step).
void PoseInFrame(Transform* t, Transform* frame, Vector3& position, Quaternion& rotation) {
    // For a collider on the frame's own object the loop does not run, so the pose stays exactly
    // zero and identity, which BuildShapes tests for with exact comparisons.
    position = Vector3();
    rotation = Quaternion::identity();
    for (Transform* x = t; x != frame; x = x->parent()) {
        if (!x) { // not below the frame: fall back to world poses
            Quaternion inv = Quaternion::Inverse(frame->rotation());
            position = inv * (t->position() - frame->position());
            rotation = inv * t->rotation();
            return;
        }
        // Lifts the pose one level up: scale, then rotate, then shift. With x scaled by 2, turned
        // 90 degrees about z and placed at (0,0,5), the offset (1,0,0) becomes (2,0,0), (0,2,0)
        // and finally (0,2,5).
        position = x->localRotation() * Vector3::Scale(x->localScale(), position) + x->localPosition();
        rotation = x->localRotation() * rotation;
    }
    // The loop stops before the frame, so the scale of the frame and its ancestors is still
    // missing. The fallback above returns early because world poses already contain it.
    position = Vector3::Scale(ChainScale(frame), position); // world units, along the frame's axes
}

// Adds up the local versions between collider and frame, so a change on the way shows without
// recomputing the pose. Starting at 1 reserves 0 for a collider that is not below the frame:
// versions 4 and 7 give 12, and a collider on the frame itself gives 1.
uint64_t PathVersion(const Transform* t, const Transform* frame) {
    uint64_t sum = 1;
    for (const Transform* x = t; x != frame; x = x->parent()) {
        if (!x) return 0;
        sum += x->localVersion();
    }
    return sum;
}

} // namespace

// Records what the built shape depends on: the collider's fields, its mesh, its pose in the frame
// and its scale. The scale runs up to the root rather than to the frame, since shapes are built in
// world units.
ShapeKey PhysicsWorld::KeyOf(const Collider* c, Transform* frame) {
    const Mesh* mesh = c->shapeMesh();
    Transform* t = c->transform();
    Vector3 position;
    Quaternion rotation;
    PoseInFrame(t, frame, position, rotation);
    return {c,
            c->shapeVersion(),
            mesh ? mesh->version() : 0,
            mesh,
            position,
            ChainScale(t),
            rotation,
            PathVersion(t, frame),
            t};
}

// Entry i describes list[i]; KeyMatches and BuildShapes rely on that order.
std::vector<ShapeKey> PhysicsWorld::KeyFor(const std::vector<Collider*>& list, Transform* frame) {
    std::vector<ShapeKey> key;
    key.reserve(list.size());
    for (Collider* c : list) key.push_back(KeyOf(c, frame));
    return key;
}

// Tells whether the shape built for this key still fits the collider. The quick path compares
// versions only; otherwise the key is computed afresh and compared. A path version of 0 always
// takes the slow way, as changes outside the frame's subtree are not covered by it.
bool PhysicsWorld::KeyMatches(ShapeKey& key, const Collider* c, Transform* frame) const {
    // Unless a scale, a parent or a local pose between the collider and its body changed since the last
    // sync, only the collider's own fields and mesh can have moved on.
    if (key.collider == c && key.pathVersion != 0 && keyStamp.scales == Transform::scaleVersion() &&
        keyStamp.structure == StructureVersion::Current() && key.pathVersion == PathVersion(key.transform, frame)) {
        const Mesh* mesh = c->shapeMesh();
        return key.version == c->shapeVersion() && key.mesh == mesh && key.meshVersion == (mesh ? mesh->version() : 0);
    }
    ShapeKey now = KeyOf(c, frame);
    if (!(key == now)) return false;
    // The key is equal although the path may have changed, for instance when a value was set to
    // what it already was. Storing the new path data lets later calls use the quick path again.
    key.pathVersion = now.pathVersion;
    key.transform = now.transform;
    return true;
}

// The values are assigned by position, so their order has to follow the fields of ShapeStamp.
ShapeStamp PhysicsWorld::CurrentShapeStamp() const {
    return {Collider::anyShapeVersion(),
            Mesh::anyVersion(),
            Transform::placementVersion(),
            Transform::scaleVersion(),
            StructureVersion::Current(),
            GameObject::layerVersion(),
            groups.generation};
}

// Compares position by position, so the list must keep the order the key was made in. It stops at
// the first mismatch, by which time earlier entries may already have refreshed path data.
bool PhysicsWorld::KeyMatches(std::vector<ShapeKey>& key, const std::vector<Collider*>& list, Transform* frame) const {
    if (key.size() != list.size()) return false;
    for (size_t i = 0; i < list.size(); ++i)
        if (!KeyMatches(key[i], list[i], frame)) return false;
    return true;
}

namespace {

float MaxAbs(const Vector3& s) { return std::fmax(std::fabs(s.x), std::fmax(std::fabs(s.y), std::fabs(s.z))); }

// Builds one shape at the origin with the scale worked into its dimensions. Primitives take the
// magnitudes, while mesh vertices take the signed scale and so keep mirroring. Buffers that a
// triangle mesh needs go into the set.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d, const Vector3& scale, ShapeSet& set) {
    Vector3 s(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
    switch (d.kind) {
    case ShapeDesc::Kind::Sphere:
        // A sphere cannot become an ellipsoid, so the largest axis scale sets its radius.
        return std::make_unique<btSphereShape>(d.radius * MaxAbs(s));
    case ShapeDesc::Kind::Box:
        // Bullet wants half extents: size (2,4,6) at scale 1 becomes (1,2,3).
        return std::make_unique<btBoxShape>(bt::V(Vector3::Scale(d.size, s) * 0.5f));
    case ShapeDesc::Kind::Capsule: {
        float axisScale = s[d.direction];
        float radialScale = std::fmax(s[(d.direction + 1) % 3], s[(d.direction + 2) % 3]);
        float r = d.radius * radialScale;
        // Bullet's capsule height leaves out the round caps: height 2 with radius 0.5 gives 1. A
        // height below the diameter is held at 0, which leaves a sphere.
        float h = std::fmax(d.height * axisScale - 2 * r, 0.0f);
        if (d.direction == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (d.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    case ShapeDesc::Kind::ConvexMesh: {
        std::vector<Vector3> points;
        points.reserve(d.mesh->vertices().size());
        for (const Vector3& v : d.mesh->vertices()) points.push_back(Vector3::Scale(v, scale));
        return MakeHullShape(points);
    }
    case ShapeDesc::Kind::TriangleMesh: {
        // Bullet refers to these vertices and indices instead of copying them, so they must live
        // in the set as long as the shape. Both are filled before their data pointers are taken,
        // because growth would move them.
        auto& verts = set.vertexData.emplace_back();
        for (const Vector3& v : d.mesh->vertices()) {
            Vector3 p = Vector3::Scale(v, scale);
            verts.insert(verts.end(), {p.x, p.y, p.z});
        }
        auto& idx = set.indexData.emplace_back(d.mesh->triangles());
        auto array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(idx.size() / 3), idx.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(verts.size() / 3), verts.data(), 3 * static_cast<int>(sizeof(float)));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        // The shape keeps a raw pointer to the array, so the set takes ownership of it as well.
        set.meshes.push_back(std::move(array));
        return shape;
    }
    }
    throw std::logic_error("unknown collider shape");
}

} // namespace

// Builds the shapes for the colliders of one body or static object. The set owns all of them, and
// root points to the one to use as a whole.
ShapeSet PhysicsWorld::BuildShapes(const std::vector<Collider*>& list, Transform* frame, bool onBody) const {
    ShapeSet set;
    set.colliders = list;
    auto key = KeyFor(list, frame);
    // A lone collider goes without a compound only if it sits exactly on the frame, unrotated and
    // with no centre offset, because a bare shape has nowhere to store a pose. An empty list gives
    // an empty compound.
    const bool simple = list.size() == 1 && key[0].position == Vector3() && key[0].rotation == Quaternion() &&
                        list[0]->center() == Vector3();
    set.compound = !simple;
    btCompoundShape* compound = nullptr;
    if (set.compound) {
        auto c = std::make_unique<btCompoundShape>(true, static_cast<int>(list.size()));
        compound = c.get();
        set.shapes.push_back(std::move(c));
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ShapeDesc d = list[i]->Describe();
        if ((d.kind == ShapeDesc::Kind::ConvexMesh || d.kind == ShapeDesc::Kind::TriangleMesh) &&
            (!d.mesh || d.mesh->vertexCount() == 0)) {
            // An empty mesh still needs a child so that child indices keep matching colliders.
            d.kind = ShapeDesc::Kind::Sphere;
            d.radius = 0;
        }
        // Bullet's triangle mesh shape is meant for static objects, so on a body the mesh is
        // replaced by its convex hull, which fills in hollows.
        if (onBody && d.kind == ShapeDesc::Kind::TriangleMesh) d.kind = ShapeDesc::Kind::ConvexMesh;
        auto shape = MakeShape(d, key[i].scale, set);
        if (compound) {
            // The pose is already in world units, but the centre is in the collider's own:
            // position (1,0,0), centre (0,1,0) and scale 2, unrotated, give (1,2,0).
            Vector3 centre = key[i].position + key[i].rotation * Vector3::Scale(list[i]->center(), key[i].scale);
            compound->addChildShape(bt::T(centre, key[i].rotation), shape.get());
        } else {
            set.root = shape.get();
        }
        // The compound refers to its children by raw pointer; ownership stays here.
        set.shapes.push_back(std::move(shape));
    }
    if (compound) set.root = compound;
    return set;
}

// ---- Collider queries that need the shape ----

bool Collider::SupportsClosestPoint() const { return Describe().kind != ShapeDesc::Kind::TriangleMesh; }

// Works in a frame centred on the collider and turned with it, but in world units, because the
// scale goes into the dimensions instead of the point. A point inside the shape is returned as it
// is, and so is any point asked of a triangle mesh.
Vector3 Collider::ClosestPoint(const Vector3& position) const {
    ShapeDesc d = Describe();
    Transform* t = transform();
    Vector3 s = t->lossyScale();
    Quaternion r = t->rotation();
    Vector3 c = t->position() + r * Vector3::Scale(center(), s);
    Vector3 local = Quaternion::Inverse(r) * (position - c);
    Vector3 result = local;
    switch (d.kind) {
    case ShapeDesc::Kind::Sphere: {
        float rad = d.radius * MaxAbs(s);
        if (local.magnitude() > rad) result = local.normalized() * rad;
        break;
    }
    case ShapeDesc::Kind::Box: {
        Vector3 h = Vector3::Scale(d.size, Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z))) * 0.5f;
        // With half extents of 1, (3,0.5,0) becomes (1,0.5,0); a point inside is left alone by the
        // clamp.
        for (int i = 0; i < 3; ++i) result[i] = Mathf::Clamp(local[i], -h[i], h[i]);
        break;
    }
    case ShapeDesc::Kind::Capsule: {
        float rad = d.radius * std::fmax(std::fabs(s[(d.direction + 1) % 3]), std::fabs(s[(d.direction + 2) % 3]));
        // half is the reach of the inner segment without the caps. Height 2 and radius 0.5 give
        // 0.5, so (0,3,0) on a y capsule first finds (0,0.5,0) on the segment, then moves out by
        // the radius to (0,1,0).
        float half = std::fmax(d.height * std::fabs(s[d.direction]) * 0.5f - rad, 0.0f);
        Vector3 seg;
        seg[d.direction] = Mathf::Clamp(local[d.direction], -half, half);
        Vector3 off = local - seg;
        result = off.magnitude() > rad ? seg + off.normalized() * rad : local;
        break;
    }
    case ShapeDesc::Kind::ConvexMesh:
    case ShapeDesc::Kind::TriangleMesh: {
        if (d.kind == ShapeDesc::Kind::TriangleMesh) return position;
        // Answers with the collider's centre, in line with the zero-radius sphere that BuildShapes
        // makes for an empty mesh.
        if (!d.mesh || d.mesh->vertexCount() == 0) return c;
        btConvexHullShape hull;
        // The hull is rebuilt from all vertices on each call, so the cost grows with the mesh.
        for (const Vector3& v : d.mesh->vertices()) hull.addPoint(bt::V(Vector3::Scale(v, s)), false);
        hull.recalcLocalAabb();
        // A sphere of radius 0 is the query point, placed at local by m_transformB.
        btSphereShape point(0);
        btVoronoiSimplexSolver simplex;
        btGjkPairDetector gjk(&hull, &point, &simplex, nullptr);
        btPointCollector out;
        btGjkPairDetector::ClosestPointInput in;
        in.m_transformA.setIdentity();
        in.m_transformB.setIdentity();
        in.m_transformB.setOrigin(bt::V(local));
        gjk.getClosestPoints(in, out, nullptr);
        // No result, or no positive distance, is taken as the point touching or lying inside the
        // hull.
        if (!out.m_hasResult || out.m_distance <= 0) return position;
        // Bullet reports the point on the second shape, here the query point, with a normal
        // towards the hull; going the distance along it lands on the hull.
        result = bt::V(out.m_pointInWorld) + bt::V(out.m_normalOnBInWorld) * out.m_distance;
        break;
    }
    }
    return c + r * result;
}

} // namespace engine
