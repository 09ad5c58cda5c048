/*
 * Keeps the tree of transforms and works out world poses lazily. Setters store local values and
 * then mark the transform and everything below it dirty; a world getter on a dirty transform
 * recomputes it after bringing its parent up to date. A linked transform stands in exactly one
 * list, its parent's children or its scene's roots, and SetParent moves it between them. Shared
 * counters are raised along the way so that other code can tell cheaply whether poses, scales or
 * placements may have changed.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StructureVersion.h"

namespace engine {

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : gameObject()->scene()->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

// The index counts positions after this transform has been taken out. With [A, B, C], moving A to
// 2 leaves [B, C] and inserts at the end, giving [B, C, A]; larger values are clamped to the same
// place. No pose depends on the order, so nothing is marked dirty.
void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : gameObject()->scene()->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this transform. Among
// siblings of the same name the first one is followed, with no return to the others if the rest of
// the path fails there.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) {
            const Transform* next = nullptr;
            for (Transform* c : cur->children_)
                if (c->gameObject()->name() == part) {
                    next = c;
                    break;
                }
            if (!next) return nullptr;
            cur = next;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Unlinks this transform from its parent or from the scene's roots, keeping its own children.
// Afterwards it stands in no list, and cached world poses are not marked; SetParent does both the
// relinking and the marking.
void Transform::Detach() {
    StructureVersion::Bump();
    Placed();
    scaleVersion_.fetch_add(1, std::memory_order_relaxed);
    if (parent_) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    } else if (Scene* s = gameObject()->scene()) {
        std::erase(s->roots_, this);
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) return; // would make a cycle
    // The world pose is read while the old parent is still linked; after Detach it could no longer
    // be worked out.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    GameObject* go = gameObject();
    Detach();
    Scene* target = newParent ? newParent->gameObject()->scene() : go->scene();
    // The scene changes before the new link is made, so that the object belongs to the same scene
    // as its new parent.
    if (target != go->scene()) go->MoveToScene(target);
    parent_ = newParent;
    StructureVersion::Bump();
    scaleVersion_.fetch_add(1, std::memory_order_relaxed);
    if (newParent)
        newParent->children_.push_back(this);
    else
        target->roots_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            Quaternion pr = parent_->rotation();
            Vector3 ps = parent_->lossyScale();
            localRotation_ = Quaternion::Inverse(pr) * wr;
            localPosition_ = parent_->InverseTransformPoint(wp);
            // Divides axis by axis: a world scale of 6 under a parent scale of 2 gives a local 3.
            // A parent axis scaled to 0 gives 0 instead of infinity.
            localScale_ =
                Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // The local fields above were written directly, so the marking of the subtree happens here,
    // for both modes.
    LocalChanged();
    // An object's effective active state depends on its ancestors, which have just changed.
    go->PropagateActive();
}

void Transform::setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    LocalChanged();
}
void Transform::setLocalRotation(const Quaternion& r) {
    localRotation_ = r.normalized();
    LocalChanged();
}
void Transform::setLocalScale(const Vector3& s) {
    // Rewriting an equal scale leaves scaleVersion alone, so what others cached by it stays valid.
    if (s.x != localScale_.x || s.y != localScale_.y || s.z != localScale_.z)
        scaleVersion_.fetch_add(1, std::memory_order_relaxed);
    localScale_ = s;
    LocalChanged();
}

void Transform::LocalChanged() {
    ++localVersion_;
    Placed();
    MarkDirty();
}

// The shared counter rises once per change, however large the subtree.
void Transform::MarkDirty() {
    poseVersion_.fetch_add(1, std::memory_order_relaxed);
    MarkSubtreeDirty();
}

// The walk does not stop at transforms that are already dirty, because worldVersion_ has to rise
// in each of them for every change above.
void Transform::MarkSubtreeDirty() {
    dirty_ = true;
    ++worldVersion_;
    for (Transform* c : children_) c->MarkSubtreeDirty();
}

// Updates the parent first, which may climb to the topmost dirty ancestor. Siblings and children
// stay dirty until they are read themselves.
void Transform::Recompute() const {
    if (parent_) {
        parent_->Update();
        worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
        worldPosition_ = parent_->localToWorld_.MultiplyPoint3x4(localPosition_);
        // A plain product per axis. Under a rotated parent with uneven scale it cannot express the
        // shear, which localToWorld_ does contain.
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
        localToWorld_ = parent_->localToWorld_ * Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    } else {
        worldRotation_ = localRotation_;
        worldPosition_ = localPosition_;
        worldScale_ = localScale_;
        localToWorld_ = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    }
    dirty_ = false;
}

void Transform::setPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    LocalChanged();
}

void Transform::setRotation(const Quaternion& r) {
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * r).normalized() : r.normalized();
    LocalChanged();
}

// Writes the local values for a world pose without marking anything, so the caller has to see to
// the dirty flags.
void Transform::SetWorldPose(const Vector3& p, const Quaternion& r) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        // The cached parent rotation can be read directly because InverseTransformPoint has just
        // updated the parent; swapping the two lines would risk a stale value.
        localRotation_ = (Quaternion::Inverse(parent_->worldRotation_) * r).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = r.normalized();
    }
    ++localVersion_;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    Placed();
    SetBodyPose(p, r);
}

void Transform::SetBodyPose(const Vector3& p, const Quaternion& r) {
    SetWorldPose(p, r);
    MarkDirty();
}

void Transform::SetPositionAndRotationBelowSet(const Vector3& p, const Quaternion& r) {
    SetWorldPose(p, r);
    // A marked transform has every transform below it marked too (a world pose is worked out only after
    // its parent's), so only a transform read since the pass began needs the walk.
    if (!dirty_) MarkDirty();
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

// Undoes position, rotation and scale in that order. At position (1, 0, 0), unrotated and with
// scale 2, the point (5, 0, 0) becomes (4, 0, 0) and then (2, 0, 0). An axis scaled to 0 yields 0.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Update();
    Vector3 local = Quaternion::Inverse(worldRotation_) * (p - worldPosition_);
    const Vector3& s = worldScale_;
    if (s == Vector3::one()) return local; // dividing by one changes nothing
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

Plane Transform::InverseTransformPlane(const Plane& worldPlane) const {
    const Matrix4x4& m = localToWorldMatrix();
    const Vector3& n = worldPlane.normal;
    // The normal multiplied by the transpose of local-to-world, so each component is a matrix
    // column dotted with n.
    const Vector3 transposed{m(0, 0) * n.x + m(1, 0) * n.y + m(2, 0) * n.z,
                             m(0, 1) * n.x + m(1, 1) * n.y + m(2, 1) * n.z,
                             m(0, 2) * n.x + m(1, 2) * n.y + m(2, 2) * n.z};
    Plane local;
    local.normal = transposed.normalized();
    // Takes the plane's point n * -distance, which needs a unit normal, into local space and
    // measures from there. For normal (0, 1, 0), distance -4 and scale 2 at the origin, the point
    // (0, 4, 0) becomes (0, 2, 0) and the local distance -2.
    local.distance = -Vector3::Dot(local.normal, InverseTransformPoint(n * -worldPlane.distance));
    return local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Update();
    Vector3 local = Quaternion::Inverse(worldRotation_) * v;
    const Vector3& s = worldScale_;
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

// A local step is rotated but not scaled, so its length is in world units either way.
void Transform::Translate(const Vector3& d, bool worldSpace) {
    setPosition(position() + (worldSpace ? d : TransformDirection(d)));
}

void Transform::Rotate(const Vector3& eulerDeg, bool worldSpace) {
    Quaternion q = Quaternion::Euler(eulerDeg);
    // Multiplying on the left turns about the world axes, on the right about the transform's own.
    if (worldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(localRotation_ * q);
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 d = target - position();
    // A target at the transform's own position gives no direction, so the rotation stays as it
    // was.
    if (d.normalized() == Vector3::zero()) return;
    setRotation(Quaternion::LookRotation(d, worldUp));
}

} // namespace engine
