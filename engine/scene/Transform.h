// Position, rotation and scale of a scene object relative to its parent, with ordered children.
// The world pose is cached and recomputed on demand after any change above it.
#pragma once

#include <atomic>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Transform final : public Component {
    HP_COMPONENT(Transform)
public:
    Transform* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* root();
    // Child by path of names separated by '/', or nullptr.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* other) const; // true for itself too

    // worldPositionStays: keep the world pose (local values recomputed) or keep the local values.
    // A null parent moves the object to the root of its scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void setLocalPosition(const Vector3& p);
    void setLocalRotation(const Quaternion& r);
    void setLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::Euler(e)); }

    // The world pose, worked out again only after a change above it (the check is inline: the physics
    // step and the controllers ask many times a step).
    Vector3 position() const {
        Update();
        return worldPosition_;
    }
    Quaternion rotation() const {
        Update();
        return worldRotation_;
    }
    Vector3 lossyScale() const {
        Update();
        return worldScale_;
    }
    void setPosition(const Vector3& p);
    void setRotation(const Quaternion& r);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
    // The physics write-back of a body's pose: SetPositionAndRotation that does not count as a placement
    // (see placementVersion).
    void SetBodyPose(const Vector3& p, const Quaternion& r);
    // SetBodyPose for a transform below one just set in the same pass (a body's limbs written after it,
    // parents first), with nothing read in between: the world versions of this subtree were bumped then,
    // so while it is still marked it is not walked again.
    void SetPositionAndRotationBelowSet(const Vector3& p, const Quaternion& r);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::Euler(e)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    const Matrix4x4& localToWorldMatrix() const {
        Update();
        return localToWorld_;
    }
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; } // rotation only
    Vector3 TransformVector(const Vector3& v) const;                              // rotation and scale
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 InverseTransformVector(const Vector3& v) const;
    // A world plane in this transform's own space: its normal through the inverse transpose of world-to-local,
    // so a cut through a scaled mesh stays the same cut.
    Plane InverseTransformPlane(const Plane& worldPlane) const;

    void Translate(const Vector3& d, bool worldSpace = false);
    void Rotate(const Vector3& eulerDeg, bool worldSpace = false);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());

    // Bumps on every change of this transform's world pose (own or inherited).
    uint64_t worldVersion() const { return worldVersion_; }
    // Bumps on every change of this transform's own local pose, scale or parent.
    uint64_t localVersion() const { return localVersion_; }
    // Bumps whenever any transform's local scale or parent changes, that is whenever any lossy scale
    // may have changed.
    static uint64_t scaleVersion() { return scaleVersion_.load(std::memory_order_relaxed); }
    // Bumps whenever any transform's local pose, scale or parent changes, except by a body's write-back.
    // A collider's pose in its body's frame is made only of the transforms between them, never of a
    // body's own, so while this stays every such pose stays too.
    static uint64_t placementVersion() { return placementVersion_.load(std::memory_order_relaxed); }
    // Bumps whenever any transform's world pose may have changed, by any means.
    static uint64_t poseVersion() { return poseVersion_.load(std::memory_order_relaxed); }

private:
    friend class GameObject;
    friend class SceneManager;
    void MarkDirty();
    // After a setter changed the local pose, scale or parent: a new local version, a placement, and the
    // subtree's world poses marked.
    void LocalChanged();
    void MarkSubtreeDirty();
    void Update() const {
        if (dirty_) Recompute();
    }
    void Recompute() const;
    void SetWorldPose(const Vector3& p, const Quaternion& r);
    void Detach();
    void NotifyChanged();
    static void Placed() { placementVersion_.fetch_add(1, std::memory_order_relaxed); }

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();

    mutable bool dirty_ = true;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::one();
    mutable Matrix4x4 localToWorld_;
    mutable uint64_t worldVersion_ = 1;
    uint64_t localVersion_ = 1;
    static inline std::atomic<uint64_t> scaleVersion_{1};
    static inline std::atomic<uint64_t> placementVersion_{1};
    static inline std::atomic<uint64_t> poseVersion_{1};
};

} // namespace engine
