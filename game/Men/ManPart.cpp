/*
 * Turns a limb's model into its visible and collision mesh, reports its contacts to the owner, and
 * splits it in two stages. Cut checks the limits, records the plane and body position in cutState_
 * and hands the model to a worker. ManualUpdate then waits for that job and calls CutPostProcess,
 * which clones the object, gives each copy one half and removes the child limbs that belong to the
 * other. One of the ManualStart variants has to run first, since cutting needs model_ and owner_.
 * ManualFixedUpdate keeps lastVelocity_ current, from which ReportCollision measures an impact.
 */
#include "game/Men/ManPart.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Assert.h"
#include "engine/core/Random.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/StructureVersion.h"
#include "framework/mesh/ModelGenerator.h"
#include "game/Level/Blade.h"
#include "game/Level/Goal.h"
#include "game/Level/Ground.h"
#include "game/Men/Man.h"
#include "game/Men/Tyre.h"

HP_REGISTER_COMPONENT(ManPart);

using engine::ArticulationBody;
using engine::Field;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

// A uniformly distributed direction on the unit sphere.
Vector3 RandomOnUnitSphere() {
    // Equal slices of height on a sphere have equal area, so a uniform z with a uniform angle
    // spreads directions evenly; two uniform angles would crowd the poles.
    const float z = engine::Random::Range(-1.0f, 1.0f);
    const float phi = engine::Random::Range(0.0f, 2 * engine::Mathf::PI);
    // Radius of the circle at height z: z = 0.6 gives 0.8. The max keeps a rounding error near the
    // poles from giving sqrt a negative number and so a NaN.
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

} // namespace

// Runtime state such as model_, owner_ and cutLevel_ is not listed here; the start methods hand it
// to a cut piece.
void ManPart::Fields(engine::FieldVisitor& v) {
    Field(v, "footCollider", footCollider);
    Field(v, "onPlaneTorrelance", onPlaneTorrelance);
    Field(v, "useMesh", useMesh);
    Field(v, "horizontalDivision", horizontalDivision);
    Field(v, "roundingDivision", roundingDivision);
    Field(v, "roundingHeightRatio", roundingHeightRatio);
    Field(v, "cutDamageThreshold", cutDamageThreshold);
    Field(v, "velocitySmoothing", velocitySmoothing);
    Field(v, "separatingForce", separatingForce);
    Field(v, "uRange", uRange);
    Field(v, "vRange", vRange);
    Field(v, "cutFaceUv", cutFaceUv);
    Field(v, "cullZ", cullZ);
    Field(v, "smoothMesh", smoothMesh);
    Field(v, "body", body);
    Field(v, "collider", collider);
    Field(v, "meshFilter", meshFilter);
    Field(v, "meshRenderer", meshRenderer);
    Field(v, "cutFaceMaterial", cutFaceMaterial);
    Field(v, "maxCutCount", maxCutCount);
    Field(v, "maxCutLevel", maxCutLevel);
}

// The model's vertices live in the space of the filter's object, which may differ from the limb's
// own, so cut planes have to be converted through this transform.
Transform* ManPart::MeshTransform() const { return meshFilter ? meshFilter->transform() : transform(); }

// Expands the upper-left 3x3 block along its first row, so translation plays no part. A scale of
// (2, 1, 3) gives 6.
float ManPart::MeshScaleDeterminant() const {
    if (!meshFilter) return 1;
    const engine::Matrix4x4& m = MeshTransform()->localToWorldMatrix();
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// Start for a limb that builds its own model. It throws when the body is missing, or when useMesh
// is set without a mesh to read.
void ManPart::ManualStart(Man* owner) {
    if (!body) throw std::runtime_error("ManPart '" + gameObject()->name() + "': no articulation body");
    body->setMaxAngularVelocity(kMaxAngularVelocity);
    if (useMesh) {
        if (!meshFilter || !meshFilter->sharedMesh())
            throw std::runtime_error("ManPart '" + gameObject()->name() + "': useMesh without a mesh");
        // Has to read the filter's mesh before ApplyMesh below replaces it with the generated one.
        model_ = std::make_shared<Pelmo::Model>(gameObject()->name(), *meshFilter->sharedMesh());
    } else {
        auto capsule =
            Pelmo::ModelGenerator::GenerateCapsule(gameObject()->name(), {0, 1, 0}, 0.5f, 1, roundingHeightRatio,
                                                   horizontalDivision, roundingDivision, uRange, vRange);
        // Must happen while the capsule is still held as mutable; model_ points to a const Model.
        if (!smoothMesh) capsule->SharpenEdges();
        model_ = std::move(capsule);
    }
    // The cut face material goes last, because Cut takes the last index as the list for new faces.
    // Null entries are kept so that the other indices still match their sub-meshes. The renderer's
    // materials are duplicated for this limb, while the cut face material stays shared.
    if (cutFaceMaterial) {
        materialsCopy_.clear();
        if (meshRenderer)
            for (const engine::MaterialPtr& m : meshRenderer->sharedMaterials())
                materialsCopy_.push_back(m ? std::make_shared<engine::Material>(*m) : nullptr);
        materialsCopy_.push_back(cutFaceMaterial.shared());
    }
    owner_ = owner;
    ApplyMesh();
    UpdateCollider();
    initialSurfaceArea_ = currentSurfaceArea_ = model_->CalcSurfaceArea() * MeshScaleDeterminant();
}

// Objects without a ManPart are still descended into, as limbs may hang below them. The child list
// is walked without a copy, so ManualStart must not add or remove children.
void ManPart::ManualStartRecursive(Transform* root, Man* owner) {
    if (auto* part = root->gameObject()->GetComponent<ManPart>()) part->ManualStart(owner);
    for (Transform* child : root->children()) ManualStartRecursive(child, owner);
}

// Counts the node itself as well as what lies below. Started at the owner's transform it also
// reaches cut pieces, since CutPostProcess places them there.
float ManPart::SumSurfaceAreaRecursive(Transform* node) {
    float sum = 0;
    if (auto* part = node->gameObject()->GetComponent<ManPart>()) sum += part->CurrentSurfaceArea();
    for (Transform* child : node->children()) sum += SumSurfaceAreaRecursive(child);
    return sum;
}

// Start for a limb hanging below a cut one. It shares the source's model instead of building one,
// which works because a cut replaces model_ with a new object and never edits the old one.
void ManPart::ManualStart(ModelPtr model, Man* owner, int cutLevel) {
    if (body) body->setMaxAngularVelocity(kMaxAngularVelocity);
    owner_ = owner;
    model_ = std::move(model);
    cutLevel_ = cutLevel;
    // The clone's filter still shows the source's generated mesh; give it one of its own so that a later
    // cut of the source does not change this piece.
    ApplyMesh();
}

// Start for the severed half itself. It must run while cutRoot still has its full mass and its
// child limbs, because both are read here.
void ManPart::ManualStartForCutRoot(ManPart& cutRoot, ModelPtr cutRootModel, Man* owner, float cutRootMass,
                                    int cutLevel) {
    owner_ = owner;
    model_ = std::move(cutRootModel);
    cutLevel_ = cutLevel;
    materialsCopy_ = cutRoot.materialsCopy_; // the piece shows its cut face with the same material
    ApplyMesh();
    currentSurfaceArea_ = initialSurfaceArea_ = model_->CalcSurfaceArea() * MeshScaleDeterminant();
    if (body) {
        body->setMaxAngularVelocity(kMaxAngularVelocity);
        // Fraction of the source's mass that goes to this piece, also used to scale the inertia: 4
        // out of 10 gives 0.4. The lower bound avoids dividing by zero.
        const float share = cutRoot.body ? cutRootMass / std::max(cutRoot.body->mass(), 1e-6f) : 1.0f;
        body->setInertiaTensor(cutRoot.body ? cutRoot.body->inertiaTensor() * share : body->inertiaTensor());
        body->setMass(cutRootMass);
    }
    Transform* src = cutRoot.transform();
    Transform* dst = transform();
    // The clone's children are in the source's order, so equal indices mean the same limb. This
    // pairing would break if RemoveCutBodies ran first.
    for (int i = 0; i < src->childCount() && i < dst->childCount(); ++i)
        ManualStartRecursiveForCut(src->GetChild(i), dst->GetChild(i), cutLevel);
}

// Walks both trees in step and goes on below a pair even if one side has no ManPart. Limbs that
// were not cut themselves still take the new cutLevel, so repeated cutting of a severed chain runs
// into maxCutLevel.
void ManPart::ManualStartRecursiveForCut(Transform* src, Transform* dst, int cutLevel) {
    auto* srcPart = src->gameObject()->GetComponent<ManPart>();
    auto* dstPart = dst->gameObject()->GetComponent<ManPart>();
    if (srcPart && dstPart) dstPart->ManualStart(srcPart->model_, srcPart->owner_, cutLevel);
    for (int i = 0; i < src->childCount() && i < dst->childCount(); ++i)
        ManualStartRecursiveForCut(src->GetChild(i), dst->GetChild(i), cutLevel);
}

// Refills the same dynamicMesh_ after each cut rather than allocating another. The materials are
// set only when their number matches the sub-meshes; as long as there is no sub-mesh for a cut
// face, the renderer keeps what it has. The collider is handed the mesh again because its contents
// changed even if the pointer did not.
void ManPart::ApplyMesh() {
    if (!meshFilter || !model_) return;
    if (!dynamicMesh_) dynamicMesh_ = std::make_shared<engine::Mesh>();
    dynamicMesh_->name = "DynamicMesh";
    model_->FillMeshPNTT(*dynamicMesh_);
    meshFilter->setSharedMesh(dynamicMesh_);
    if (meshRenderer && !materialsCopy_.empty() &&
        static_cast<int>(materialsCopy_.size()) == dynamicMesh_->subMeshCount())
        meshRenderer->setSharedMaterials(materialsCopy_);
    UpdateCollider();
}

void ManPart::UpdateCollider() {
    if (collider && meshFilter) collider->setSharedMesh(meshFilter->sharedMeshPtr());
}

void ManPart::ManualFixedUpdate(float deltaTime) {
    ArticulationBody* b = body.get();
    if (!b) return;
    // Share of the gap closed in this step: smoothing 5 at a step of 0.02 gives 0.1. The clamp
    // stops a large product from overshooting the measured velocity.
    const float k = engine::Mathf::Clamp01(velocitySmoothing * deltaTime);
    const Vector3 v = b->velocity();
    smoothedVelocity_ += (v - smoothedVelocity_) * k;
    bool stopped = false; // a stopped body reads its velocity again: stopping its spin moves it too
    if (v.magnitude() > 100) {
        b->setVelocity({});
        stopped = true;
    }
    if (b->angularVelocity().magnitude() > 100) {
        b->setAngularVelocity({});
        stopped = true;
    }
    // Baseline for the next contact: ReportCollision subtracts it from the velocity found then.
    // After a stop the old v would make the stop itself look like an impact.
    lastVelocity_ = stopped ? b->velocity() : v;
}

void ManPart::RememberVelocity() {
    if (body) lastVelocity_ = body->velocity();
}

void ManPart::OnCollisionEnter(const engine::Collision& c) { ReportCollision(c, true); }
void ManPart::OnCollisionStay(const engine::Collision& c) { ReportCollision(c, false); }

// `other` must not be null. The structure version is compared too, because a reparented or
// destroyed object would leave stale pointers in above_. The result refers to above_ itself, so
// asking about another object overwrites it.
const ManPart::Above& ManPart::AboveOf(const GameObject* other) {
    const uint64_t structure = engine::StructureVersion::Current();
    if (other != aboveAsked_ || structure != aboveStructure_) {
        aboveAsked_ = other;
        aboveStructure_ = structure;
        above_ = {other->GetComponentInParent<Ground>(), other->GetComponentInParent<Goal>(),
                  other->GetComponentInParent<Blade>()};
    }
    return above_;
}

// Judges a collision by its first contact point alone. Ground contacts reach OnLand on each
// report, while impact, goal and blade are handled on entering only.
void ManPart::ReportCollision(const engine::Collision& c, bool entering) {
    if (!owner_ || !c.collider || c.contacts.empty()) return;
    const engine::ContactPoint& contact = c.contacts.front();
    GameObject* other = c.collider->gameObject();
    if (Ground* ground = AboveOf(other).ground) {
        // The foot may be on either side of the contact pair, so both colliders are compared.
        const bool isFoot =
            footCollider && (contact.thisCollider == footCollider.get() || contact.otherCollider == footCollider.get());
        if (entering) {
            // Impact is the velocity change since the last fixed update: falling at 8 and stopping
            // dead gives a length of 8, which Damage counts as 64. Soft ground reports a zero
            // change and so adds no damage.
            const Vector3 dv = ground->soft || !body ? Vector3() : body->velocity() - lastVelocity_;
            owner_->OnHitGround(this, dv, contact.point, contact.normal);
        }
        if (body) owner_->OnLand(body.get(), c, entering, isFoot);
    }
    if (!entering) return;
    // Asked again each time: a landing or a goal may have changed the scenes' structure.
    if (AboveOf(other).goal) owner_->OnGoal(this);
    // A character's own blade does not cut him. A blade with no Man above it yields null, which
    // differs from owner_, so it does cut.
    if (Blade* blade = AboveOf(other).blade)
        if (blade->gameObject()->GetComponentInParent<Man>() != owner_)
            owner_->OnHitBlade(this, blade, contact.point, contact.normal);
}

// Damage adds up over hits: with a threshold of 10, three hits of speed 2 add 4 each and the third
// triggers the cut. The sum then restarts at zero, even if Cut refuses.
bool ManPart::Damage(const Vector3& dv, const Vector3& contactPoint, const Vector3& contactNormal) {
    damage_ += dv.sqrMagnitude();
    if (damage_ < cutDamageThreshold) return false;
    damage_ = 0;
    // A normal perpendicular to the contact normal makes the plane run into the limb from the
    // surface, at a random angle around the contact.
    const Vector3 normal = Vector3::Cross(contactNormal, RandomOnUnitSphere()).normalized();
    const Vector3 center = body ? body->worldCenterOfMass() : transform()->position();
    // A quarter of the way from the contact to the centre of mass, so the plane passes through the
    // limb's inside: contact at 0 and centre at 4 give 1.
    const Vector3 q = contactPoint + (center - contactPoint) * 0.25f;
    engine::Plane plane;
    plane.normal = normal;
    // Points p on the plane satisfy dot(normal, p) + distance = 0, hence the minus sign.
    plane.distance = -Vector3::Dot(normal, q);
    return Cut(plane, false);
}

bool ManPart::Cut(const engine::Plane& worldPlane, bool noSeparatingForce) {
    // Entries of removed pieces stay in cutParts_ as null, so maxCutCount limits the cuts over
    // this part's life, not the pieces now present.
    if (cutLevel_ >= maxCutLevel || static_cast<int>(cutParts_.size()) >= maxCutCount) return false;
    if (!model_ || !body) return false;
    const Vector3 worldPoint = worldPlane.normal * -worldPlane.distance;
    const engine::Plane localPlane = MeshTransform()->InverseTransformPlane(worldPlane);

    auto front = std::make_shared<Pelmo::Model>(gameObject()->name() + "_f");
    auto back = std::make_shared<Pelmo::Model>(gameObject()->name() + "_b");
    const int cutFaceList = materialsCopy_.empty() ? 0 : static_cast<int>(materialsCopy_.size()) - 1;
    // One cut at a time: a second job would split the same model_ that the first is about to
    // replace.
    if (cutState_) return false;
    Pelmo::AsyncModelProcessor* processor =
        owner_ && owner_->Level() ? owner_->Level()->AsyncModelProcessor() : nullptr;
    if (!processor) return false;

    auto state = std::make_unique<CutState>();
    state->frontModel = front;
    state->backModel = back;
    state->worldPlane = worldPlane;
    state->worldPoint = worldPoint;
    state->noSeparatingForce = noSeparatingForce;
    // Centre and anchor are taken now, together with the plane, because the body may have moved by
    // the time CutPostProcess compares them.
    state->bodyCenter = body->worldCenterOfMass();
    state->bodyAnchor = Man::AnchorPosition(*body.get());
    state->cutJob = processor->CutModel(model_, front, back, localPlane, onPlaneTorrelance, cutFaceList, cutFaceUv, 0);
    cutState_ = std::move(state);
    return true;
}

bool ManPart::IsBeingDestroyed() const {
    if (isDestroying()) return true;
    for (const Transform* t = transform(); t; t = t->parent())
        if (t->gameObject()->isDestroying()) return true;
    return false;
}

void ManPart::ManualUpdate(float /*deltaTime*/, Transform* cameraTransform, bool isCutPart) {
    // A limb that a cut of its parent removed this frame has nothing left to split.
    if (IsBeingDestroyed()) {
        cutState_.reset();
        return;
    }
    if (cutState_) {
        // Moved out first, so that cutState_ is already empty during the split and CutPending
        // reads false.
        std::unique_ptr<CutState> state = std::move(cutState_);
        // Blocks this frame until the worker is done; the two models must not be read before that.
        state->cutJob->Wait();
        CutPostProcess(state->frontModel, state->backModel, state->worldPlane, state->worldPoint,
                       state->noSeparatingForce, state->bodyCenter, state->bodyAnchor);
    }
    // Depth along the view direction: with cullZ at -4, a piece more than 4 units behind the
    // camera is dropped. Limbs still on the character are exempt through isCutPart.
    if (isCutPart && cameraTransform && body &&
        cullZ > Vector3::Dot(cameraTransform->forward(), body->worldCenterOfMass() - cameraTransform->position()))
        culled_ = true;
    // Each piece updates its own pieces in turn, so cuts of cuts are completed too. A culled entry
    // is cleared, not erased, which keeps it counting towards maxCutCount.
    for (engine::Handle<ManPart>& piece : cutParts_) {
        if (!piece) continue;
        piece->ManualUpdate(0, cameraTransform, true);
        if (piece->Culled()) {
            engine::Destroy(piece->gameObject());
            piece = nullptr;
        }
    }
}

void ManPart::CutPostProcess(const ModelPtr& frontModel, const ModelPtr& backModel, const engine::Plane& worldPlane,
                             const Vector3& worldPoint, bool noSeparatingForce, const Vector3& bodyCenter,
                             const Vector3& bodyAnchor) {
    // A half without faces means the plane missed the limb, which then stays as it was.
    if (!frontModel || !backModel || frontModel->FaceCount() == 0 || backModel->FaceCount() == 0 || !body) return;
    // A jointed limb keeps the half holding its anchor, so it stays attached to its parent. A root
    // body has no such joint and keeps the half with its centre of mass.
    const Vector3 reference = body->isRoot() ? bodyCenter : bodyAnchor;
    const bool keepFront = worldPlane.GetDistanceToPoint(reference) > 0;
    const ModelPtr& kept = keepFront ? frontModel : backModel;
    const ModelPtr& other = keepFront ? backModel : frontModel;
    // Mass is shared by face count, not volume: 30 faces kept and 10 lost give 0.75, so a mass of
    // 8 becomes 6 and 2.
    const float f = static_cast<float>(kept->FaceCount()) / static_cast<float>(kept->FaceCount() + other->FaceCount());
    const float mass = body->mass();
    const Vector3 velocity = body->velocity(), angularVelocity = body->angularVelocity();

    Transform* pieceParent = owner_ ? owner_->transform() : transform()->parent();
    // Copies the whole sub-tree, so for a moment each child limb exists twice; the two
    // RemoveCutBodies calls below then take opposite sides, leaving one of each.
    GameObject* pieceObject = engine::Instantiate(gameObject(), pieceParent, true);
    ManPart* piece = pieceObject->GetComponent<ManPart>();
    HP_ASSERT(piece, "a copy of a body part has the ManPart of its source");
    piece->ManualStartForCutRoot(*this, other, owner_, (1 - f) * mass, cutLevel_ + 1);
    RemoveCutBodies(*this, worldPlane, keepFront);
    RemoveCutBodies(*piece, worldPlane, !keepFront);
    if (piece->body) {
        piece->body->setVelocity(velocity);
        piece->body->setAngularVelocity(angularVelocity);
    }
    cutParts_.emplace_back(piece);

    // Changed only after the piece is set up, because ManualStartForCutRoot works out its share
    // from this body's undivided mass.
    model_ = kept;
    currentSurfaceArea_ = model_->CalcSurfaceArea() * MeshScaleDeterminant();
    ApplyMesh();
    body->setInertiaTensor(body->inertiaTensor() * f);
    body->setMass(f * mass);

    if (!noSeparatingForce) {
        // The normal points to the front side, so the front half is pushed along it and the back
        // half against it. The two impulses are equal and opposite.
        const Vector3 push = worldPlane.normal * (keepFront ? separatingForce : -separatingForce);
        body->AddForceAtPosition(push, worldPoint, engine::ForceMode::Impulse);
        if (piece->body) piece->body->AddForceAtPosition(-push, worldPoint, engine::ForceMode::Impulse);
    }
}

void ManPart::RemoveCutBodies(ManPart& part, const engine::Plane& worldPlane, bool removeBack) {
    // Iterates over a copy, since destroying a child may change the list. The part itself is not
    // tested.
    for (Transform* child : std::vector<Transform*>(part.transform()->children()))
        RemoveCutBodiesSub(child, worldPlane, removeBack);
}

void ManPart::RemoveCutBodiesSub(Transform* node, const engine::Plane& worldPlane, bool removeBack) {
    auto onRemovedSide = [&](const Vector3& p) {
        // A point exactly on the plane counts as back. With removeBack set, a distance of 2 stays
        // and -1 goes.
        return worldPlane.GetDistanceToPoint(p) > 0 ? !removeBack : removeBack;
    };
    GameObject* go = node->gameObject();
    if ((go->GetComponent<Blade>() || go->GetComponent<Tyre>()) && onRemovedSide(node->position())) {
        engine::Destroy(go);
        return;
    }
    if (auto* b = go->GetComponent<ArticulationBody>()) {
        if (onRemovedSide(Man::AnchorPosition(*b))) engine::Destroy(go);
        // The search ends at the first body on each branch: what hangs below follows its joint,
        // even where it reaches across the plane.
        return;
    }
    for (Transform* child : std::vector<Transform*>(node->children()))
        RemoveCutBodiesSub(child, worldPlane, removeBack);
}

void ManPart::OnHitBladeTrigger(Blade* blade) {
    if (owner_) owner_->OnHitBladeTrigger(this, blade);
}

// Matches by name and takes the first hit; without one the material stays. ManualStart copies the
// material into materialsCopy_, so a replacement has to come before it to show on cuts.
void ManPart::ReplaceCutFaceMaterial(const std::vector<engine::MaterialPtr>& materials) {
    if (!cutFaceMaterial) return;
    for (const engine::MaterialPtr& m : materials)
        if (m && m->name == cutFaceMaterial->name) {
            cutFaceMaterial = m;
            return;
        }
}

// A null node has no ancestors and gives false.
bool ManPart::IsAncestorOf(const Transform* node) const {
    for (const Transform* t = node ? node->parent() : nullptr; t; t = t->parent())
        if (t == transform()) return true;
    return false;
}
