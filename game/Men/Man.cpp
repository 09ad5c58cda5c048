/*
 * Carries what characters share: loading, starting, dying, sounds, looks and measures over their
 * bodies. StartCharacter has to come first: until then there is no level, so sounds are dropped,
 * and the character is not alive, so Die returns at once. A death runs from Die through PlaySe to
 * the level, and steps and tyres reach the level the same way. Colour and material changes walk
 * the transform tree and edit renderer slots, where colorChangedToOrig_ tells a character's own
 * copies from shared materials. The wake, sleep and mass-centre methods refill bodies_ before
 * reading it.
 */
#include "game/Men/Man.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "framework/control/PidController1.h"
#include "framework/math/ColorUtility.h"
#include "framework/math/MathUtility.h"
#include "framework/physics/ArticulationBodyUtility.h"
#include "game/Men/ManPart.h"

using engine::ArticulationBody;
using engine::Color;
using engine::MaterialPtr;
using engine::Transform;
using engine::Vector3;

namespace {

const char* const kScream = "男性の悲鳴フェードアウト";

// A material's name without its folder: the rival's "Enemies/Materials/Skin" stands in for any character's "Skin".
std::string_view BaseName(const std::string& name) {
    // The result is a view into `name`, so that string must outlive it. A name without a slash
    // comes back whole.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(slash + 1);
}

bool KeepsItsColour(const MaterialPtr& m) {
    // An empty slot counts as keeping its colour, so SetColorSub skips it before dereferencing it.
    return !m || m->name.find("Blade") != std::string::npos || m->name.find("Tyre") != std::string::npos;
}

} // namespace

// The result belongs to the template itself; no instance is made here.
Man* Man::Load(const std::string& name) {
    const std::string path = "Men/" + name;
    if (!engine::Resources::FindFile(path, {".json", ""})) return nullptr;
    return engine::Resources::LoadTemplate(path)->GetComponent<Man>();
}

void Man::StartCharacter(IManLevel* level, const std::vector<MaterialPtr>* materials, std::optional<Vector3> rgb) {
    // Materials go before colour: the recoloured copies keep their names, so a later replacement
    // would match them and put uncoloured materials back in their slots.
    ReplaceMaterials(materials);
    SetColor(rgb);
    level_ = level;
    alive_ = true;
}

Vector3 Man::AnchorPosition(const ArticulationBody& body) {
    return body.transform()->TransformPoint(body.anchorPosition);
}

void Man::Warp(const Vector3& p, const Quaternion& pose) {
    ArticulationBody* root = CenterBody();
    if (!root) return;
    root->TeleportRoot(p, pose);
    root->transform()->setPosition(root->worldCenterOfMass());
    Pelmo::ArticulationBodyUtility::ResetBranch(root);
    // Measured last, so that MassCenter() gives the new place at once instead of the one left
    // behind.
    UpdateMassCenter();
}

// Parts that do not hang under the centre part are ignored. Once set, the flag is not cleared by
// later calls.
void Man::OnGoal(ManPart* part) {
    ManPart* center = CenterPart();
    if (center && part && center->IsAncestorOf(part->transform())) goaled_ = true;
}

// The first cause wins: alive_ drops before anything else happens, so a second hit changes neither
// the cause nor the flags and plays nothing. A fall leaves crashed_ false, unlike the other
// causes.
void Man::Die(CauseOfDeath cause) {
    if (!alive_) return;
    alive_ = false;
    deathCause_ = cause;
    const bool mine = level_ && level_->IsMine(this);
    const LevelVibration mineStrong = mine ? LevelVibration::Strong : LevelVibration::None;
    switch (cause) {
    case CauseOfDeath::Crash:
        PlaySe(Se::Crash, CenterPosition(), mineStrong);
        crashed_ = true;
        break;
    case CauseOfDeath::MyBlade:
    case CauseOfDeath::OtherBlade:
        // MyBlade vibrates strongly whoever dies, while OtherBlade does so only for the player's
        // own character.
        PlaySe(Se::Break, CenterPosition(), cause == CauseOfDeath::MyBlade ? LevelVibration::Strong : mineStrong);
        if (level_ && level_->Sound().screams) PlaySe(Se::Slash, CenterPosition(), LevelVibration::None);
        crashed_ = true;
        break;
    case CauseOfDeath::Fall:
        PlaySe(Se::Fall, CenterPosition(), LevelVibration::None);
        break;
    }
}

void Man::PlaySe(Se se, const Vector3& position, LevelVibration vibration) {
    // Checked before the level, so the misuse throws even for a character that has not been
    // started.
    if (se == Se::Foot) throw std::logic_error("Use PlayFootSound instead.");
    if (!level_) return;
    const SoundRules rules = level_->Sound();
    const char* clip = nullptr;
    float volume = -12;
    bool listenerIsCamera = false;
    float pitch = engine::Random::Range(0.75f, 1.33f);
    switch (se) {
    case Se::Break:
        clip = "ガラスが割れる3";
        break;
    case Se::Crash:
        clip = "ガラスが割れる2";
        break;
    case Se::Fall:
        // A fall is silent unless the rules give characters voices.
        if (!rules.characterVoices) return;
        clip = kScream;
        volume = rules.fallScreamVolume;
        listenerIsCamera = true;
        break;
    case Se::Slash:
        clip = kScream;
        listenerIsCamera = true;
        break;
    case Se::Foot:
        break;
    }
    if (rules.characterVoices) {
        // The default of -12 becomes -6 here. A raised fall volume can pass 0, for instance -4 + 6
        // = 2, and is cut back to 0 in the call below.
        volume += 6;
        // Comparing pointers is enough, since both scream cases assign this same constant. The
        // rival's range is the reciprocal of the player's (1/1.33 to 1/1.1), so the player's
        // scream is always raised and a rival's always lowered.
        if (rules.screams && clip == kScream)
            pitch = level_->IsMine(this) ? engine::Random::Range(1.1f, 1.33f)
                                         : engine::Random::Range(0.7518797f, 0.9090909f);
    }
    level_->PlaySe(this, clip, std::min(volume, 0.0f), pitch, position, listenerIsCamera, vibration, true);
}

// Loudness follows the logarithm of the speed, which must not be negative. Speed 1 gives volume
// -12 and speed 10 gives 0. With character voices, speed 10 also gives pitch 1.5, or 1.125 at
// volume -6 for a rival. Speed 0 gives minus infinity, which the clamp turns into pitch 0.75.
void Man::PlayFootSound(float relativeSpeed) {
    if (!level_) return;
    const float l = std::log10(relativeSpeed);
    const int n = engine::Random::Range(0, 4);
    // Named once: a step sounds several times a second and should not build its name each time.
    static const std::string kShoes[4] = {"革靴で歩く_0", "革靴で歩く_1", "革靴で歩く_2", "革靴で歩く_3"};
    static const std::string kHeels[4] = {"ハイヒールで歩く_0", "ハイヒールで歩く_1", "ハイヒールで歩く_2",
                                          "ハイヒールで歩く_3"};
    const std::string* clip = &kShoes[n];
    float pitch = engine::Random::Range(0.75f, 1.33f);
    float volume = 12 * l - 12;
    if (level_->Sound().characterVoices) {
        pitch = engine::Mathf::Clamp(0.75f * l + 0.75f, 0.75f, 2.0f);
        if (!level_->IsMine(this)) {
            clip = &kHeels[n];
            pitch *= 0.75f;
            volume -= 6;
        }
    }
    level_->PlaySe(this, *clip, std::min(volume, 0.0f), pitch, CenterPosition(), false, LevelVibration::None, true);
}

// Quieter and lower than a step: speed 1 gives volume -24 and pitch 0.2125, and only at speed 100
// do they reach 0 and 1. It passes false for stopSame, unlike the other sounds here.
void Man::PlayTyreSound(float relativeSpeed) {
    if (!level_) return;
    static const std::string kSand[4] = {"砂の上を歩く_0", "砂の上を歩く_1", "砂の上を歩く_2", "砂の上を歩く_3"};
    const std::string& clip = kSand[engine::Random::Range(0, 4)];
    const float volume = 12 * std::log10(relativeSpeed) - 24;
    const float pitch = 0.0875f * std::sqrt(relativeSpeed) + 0.125f;
    level_->PlaySe(this, clip, std::min(volume, 0.0f), pitch, CenterPosition(), false, LevelVibration::None, false);
}

// Duller and darker colours come out more metallic, and metalness in turn lightens the albedo.
// Pure red has saturation 1 and lightness 0.5, so metalness is 0.25, the lift is 0.125 and the
// albedo is (1, 0.125, 0.125). The emission keeps hue and saturation at lightness 0.094.
void Man::CalcEmissionAndMetalness(Color& albedo, Color& emission, float& metalness, const Vector3& rgb) {
    float h = 0, sat = 0, l = 0;
    Pelmo::ColorUtility::RgbToHsl(rgb, h, sat, l);
    emission = Pelmo::ColorUtility::HslToRgb(h, sat, l / 5.3125f);
    metalness = 1 - (sat + l) * 0.5f;
    const float lift = metalness * 0.5f;
    albedo = {engine::Mathf::Clamp01(rgb.x + lift), engine::Mathf::Clamp01(rgb.y + lift),
              engine::Mathf::Clamp01(rgb.z + lift), 1};
}

void Man::SetColor(std::optional<Vector3> rgb) {
    if (!rgb) return;
    // Created once and kept, so that a second recolouring still recognises the copies made by the
    // first.
    if (!colorChangedToOrig_) colorChangedToOrig_.emplace();
    Color albedo, emission;
    float metalness = 0;
    CalcEmissionAndMetalness(albedo, emission, metalness, *rgb);
    SetColorSub(*transform(), albedo, emission, metalness);
}

void Man::SetColorSub(Transform& node, const Color& albedo, const Color& emission, float metalness) {
    if (auto* renderer = node.gameObject()->GetComponent<engine::MeshRenderer>()) {
        std::vector<MaterialPtr> materials = renderer->sharedMaterials();
        bool copied = false;
        for (MaterialPtr& m : materials) {
            if (KeepsItsColour(m)) continue;
            // The map is keyed by copy, so a hit means the slot already holds this character's own
            // material and can be changed in place. Anything else may be shared with other objects
            // and is copied first. Two slots with the same original get separate copies.
            if (!colorChangedToOrig_->count(m)) {
                auto copy = std::make_shared<engine::Material>(*m);
                colorChangedToOrig_->emplace(copy, m);
                m = copy;
                copied = true;
            }
            m->SetColor("_BaseColor", albedo);
            m->SetFloat("_Metallic", metalness);
            m->SetColor("_EmissionColor", emission);
        }
        if (copied) renderer->setSharedMaterials(std::move(materials));
    }
    for (Transform* child : node.children()) SetColorSub(*child, albedo, emission, metalness);
}

void Man::ResetColor() {
    if (colorChangedToOrig_) ResetColorSub(*transform());
}

void Man::ResetColorSub(Transform& node) {
    if (auto* renderer = node.gameObject()->GetComponent<engine::MeshRenderer>()) {
        std::vector<MaterialPtr> materials = renderer->sharedMaterials();
        bool replaced = false;
        // Only slots holding a recorded copy go back; a material put in since then stays.
        for (MaterialPtr& m : materials)
            if (auto it = colorChangedToOrig_->find(m); it != colorChangedToOrig_->end()) {
                m = it->second;
                replaced = true;
            }
        if (replaced) renderer->setSharedMaterials(std::move(materials));
    }
    for (Transform* child : node.children()) ResetColorSub(*child);
}

void Man::ReplaceMaterials(const std::vector<MaterialPtr>* materials) {
    if (materials) ReplaceMaterialsSub(*transform(), *materials);
}

void Man::ReplaceMaterialsSub(Transform& node, const std::vector<MaterialPtr>& materials) {
    if (auto* renderer = node.gameObject()->GetComponent<engine::MeshRenderer>()) {
        std::vector<MaterialPtr> current = renderer->sharedMaterials();
        bool changed = false;
        for (MaterialPtr& m : current) {
            if (!m) continue;
            // The first entry with the same base name wins, and empty entries in the list are
            // passed over. Slots without a match keep their material.
            auto it = std::find_if(materials.begin(), materials.end(),
                                   [&](const MaterialPtr& r) { return r && BaseName(r->name) == BaseName(m->name); });
            if (it != materials.end() && *it != m) {
                m = *it;
                changed = true;
            }
        }
        if (changed) renderer->setSharedMaterials(std::move(current));
    }
    if (auto* part = node.gameObject()->GetComponent<ManPart>()) part->ReplaceCutFaceMaterial(materials);
    for (Transform* child : node.children()) ReplaceMaterialsSub(*child, materials);
}

void Man::StartPhysics() {
    const float global = engine::Physics::sleepThreshold();
    EnumerateBodies(bodies_);
    for (ArticulationBody* b : bodies_) {
        if (b->IsSleeping()) b->WakeUp();
        // Thresholds are only ever lowered: with a global value of 0.005, a body at 0.001 keeps
        // it, while one raised by StopPhysics drops to 0.005.
        if (b->sleepThreshold() > global) b->setSleepThreshold(global);
    }
}

void Man::StopPhysics() {
    EnumerateBodies(bodies_);
    for (ArticulationBody* b : bodies_) {
        if (!b->IsSleeping()) b->Sleep();
        // The largest threshold lets the body keep counting as slow enough to sleep until
        // StartPhysics lowers it. Its earlier value is not stored.
        b->setSleepThreshold(engine::Mathf::MaxValue);
    }
}

void Man::UpdateMassCenter() {
    float massSum = 0;
    UpdateMassCenter(massSum);
}

// Averages the bodies' centres weighted by mass and hands back the total: mass 3 at x = 0 and mass
// 1 at x = 4 give x = 1. Without any mass the centre is set to the default vector, which avoids
// dividing by zero.
void Man::UpdateMassCenter(float& massSum) {
    massSum = 0;
    Vector3 weighted;
    EnumerateBodies(bodies_);
    for (ArticulationBody* b : bodies_) {
        massSum += b->mass();
        weighted += b->worldCenterOfMass() * b->mass();
    }
    massCenter_ = massSum > 0 ? weighted / massSum : Vector3();
}

float Man::CalcEnergy(const Man& man) {
    const float gy = engine::Physics::gravity().y;
    float sum = 0;
    // This list comes from a search below the character's object, not from EnumerateBodies, and
    // the cache is mutable because a const character may need it collected again.
    for (ArticulationBody* b : man.energyBodies_.Get(*man.gameObject())) {
        // The list is collected again whenever an object turns inactive or is destroyed, so of
        // isActiveAndEnabled only the body's own switch is left to ask.
        if (!b->enabled()) continue;
        const Vector3 v = b->velocity(), w = b->angularVelocity(), i = b->inertiaTensor();
        const float m = b->mass();
        sum += m * v.sqrMagnitude() + i.x * w.x * w.x + i.y * w.y * w.y + i.z * w.z * w.z -
               m * b->transform()->position().y * gy;
    }
    return 0.5f * sum;
}
