#include "game/Bot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/SdlEvents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/BuyButton.h"
#include "game/Level/Blade.h"
#include "game/Level/CannonPillar.h"
#include "game/Level/DynamicObstacle.h"
#include "game/Level/DynamicObstacleGenerator.h"
#include "game/Level/IPlayer.h"
#include "game/Level/Level.h"
#include "game/Level/Player.h"
#include "game/Overlay/OfferScene21.h"
#include "game/Terrain/RouteTerrain.h"
#include "game/Ui/RetryButton.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

HP_REGISTER_COMPONENT(Autopilot);

namespace {
// One finger of its own, far from the small ids real touches get.
constexpr int64_t kFinger = 4242;
constexpr int64_t kTapFinger = 4243;
// Seconds the bot looks at an offer before it decides.
constexpr float kOfferLook = 4.0f;
constexpr float kRetryPatience = 3.0f; // seconds the retry button stays up before the bot takes it

OfferScene21* FindOpenOffer() {
    for (const auto& scene : engine::SceneManager::scenes())
        for (engine::GameObject* root : scene->GetRootGameObjects())
            if (root->activeInHierarchy())
                if (OfferScene21* offer = root->GetComponentInChildren<OfferScene21>(); offer && !offer->isDestroying())
                    return offer;
    return nullptr;
}
RetryButton* FindVisibleRetry() {
    for (const auto& scene : engine::SceneManager::scenes())
        for (engine::GameObject* root : scene->GetRootGameObjects())
            if (root->activeInHierarchy())
                if (RetryButton* retry = root->GetComponentInChildren<RetryButton>(); retry && retry->Visible())
                    return retry;
    return nullptr;
}
} // namespace

void Autopilot::Fields(engine::FieldVisitor& v) {
    Field(v, "offsetGain", offsetGain);
    Field(v, "headingGain", headingGain);
    Field(v, "lean", lean);
    Field(v, "sprint", sprint);
    Field(v, "sprintLookAhead", sprintLookAhead);
    Field(v, "straightAngle", straightAngle);
    Field(v, "bendAngle", bendAngle);
    Field(v, "gapRunUp", gapRunUp);
    Field(v, "maxDrag", maxDrag);
    Field(v, "lookAhead", lookAhead);
    Field(v, "hazardLookAhead", hazardLookAhead);
    Field(v, "hazardClearance", hazardClearance);
}

Vector2 Autopilot::CalcDrag(const Vector3& position, const Vector3& moveForward, const Quaternion& roadPose,
                            const Vector3& roadCenter, float roadWidth, const Vector3& roadAhead, float lane) const {
    const Vector3 right = roadPose * Vector3::right();
    const Vector3 up = roadPose * Vector3::up();
    const float halfWidth = std::max(roadWidth * 0.5f, 1.0f);
    // + when right of the line he is steered onto.
    const float offset = (Vector3::Dot(position - roadCenter, right) - lane) / halfWidth;
    // Heading error on the road's plane, against the way to the centre line ahead: + when the man heads to the
    // right of it. Aiming ahead turns him into a bend before he is carried to its outside.
    const Vector3 flat = Vector3::ProjectOnPlane(moveForward, up);
    Vector3 aim = Vector3::ProjectOnPlane(roadAhead + right * lane - position, up);
    if (aim.sqrMagnitude() < 1e-6f) aim = roadPose * Vector3::forward();
    const float heading = flat == Vector3() ? 0.0f : Vector3::SignedAngle(aim, flat, up) * engine::Mathf::Deg2Rad;
    const float dragRight = std::clamp(-offsetGain * offset - headingGain * heading, -maxDrag, maxDrag);
    return {dragRight, std::clamp(lean, -maxDrag, maxDrag)};
}

float Autopilot::CalcDragUp(const Vector3& here, const Vector3& mid, const Vector3& far, float dragRight, bool gapAhead,
                            float cruise) const {
    // The bend is read on the level: a road that dips into a gap or climbs a hill is still a straight.
    auto flat = [](Vector3 v) { return Vector3(v.x, 0, v.z); };
    const Vector3 first = flat(mid - here), second = flat(far - mid);
    const float bend =
        first.sqrMagnitude() < 1e-6f || second.sqrMagnitude() < 1e-6f ? 0.0f : Vector3::Angle(first, second);
    const float curved = std::clamp((bend - straightAngle) / std::max(bendAngle - straightAngle, 1e-3f), 0.0f, 1.0f);
    const float steering = std::clamp(2 * std::fabs(dragRight) / std::max(maxDrag, 1e-3f) - 1, 0.0f, 1.0f);
    const float straight = std::min(sprint, cruise);
    return gapAhead ? sprint : straight + (lean - straight) * std::max(curved, steering);
}

float Autopilot::CalcLane(const Vector3& position, const Quaternion& roadPose, const Vector3& roadCenter,
                          float roadWidth, const std::vector<Hazard>& hazards, const Vector3& velocity,
                          Passing* passing) const {
    const Vector3 right = roadPose * Vector3::right();
    const Vector3 forward = roadPose * Vector3::forward();
    const float here = Vector3::Dot(position - roadCenter, right);
    // The hazard being passed is the one that stands (or has rolled a little) where it stood last time.
    auto isPassed = [&](const Hazard& h) {
        return passing && passing->active && (h.position - passing->position).sqrMagnitude() < 1.0f;
    };
    const Hazard* nearest = nullptr;
    float nearestAlong = hazardLookAhead;
    for (const Hazard& h : hazards) {
        const float along = Vector3::Dot(h.position - position, forward);
        const float side = Vector3::Dot(h.position - roadCenter, right);
        if (along <= -h.radius || along >= nearestAlong) continue;
        // Once he has stepped aside it stays in his way while the centre line he would go back to meets it.
        const float reach = h.radius + hazardClearance;
        if (std::fabs(side - here) >= reach && !(isPassed(h) && std::fabs(side) < reach)) continue;
        nearest = &h;
        nearestAlong = along;
    }
    if (!nearest) {
        if (passing) passing->active = false;
        return 0;
    }
    // Round it on the side with more road, unless he is already well to one side of it or drifting there.
    const float side = Vector3::Dot(nearest->position - roadCenter, right);
    const float pass = nearest->radius + hazardClearance + 0.3f;
    const float halfWidth = roadWidth * 0.5f;
    const float drift =
        Vector3::Dot(velocity, right) * std::min(nearestAlong / std::max(Vector3::Dot(velocity, forward), 1.0f), 1.0f);
    const float bound = here + drift;
    // The side once chosen is kept unless his drift takes him well across its line to the other side.
    const bool goRight = isPassed(*nearest)               ? bound > side + (passing->right ? -0.3f : 0.3f)
                         : std::fabs(bound - side) > 0.3f ? bound > side
                                                          : side < 0;
    if (passing) *passing = {true, nearest->position, goRight};
    const float lane = goRight ? side + pass : side - pass;
    // Never up the walls: a lane beyond half the half-width is as far as he goes.
    return std::clamp(lane, -halfWidth * 0.5f, halfWidth * 0.5f);
}

std::vector<Autopilot::Hazard> Autopilot::GatherHazards(const Level& level) const {
    std::vector<Hazard> out;
    const Vector3 up = level.RoadPose() * Vector3::up();
    // Only what stands at running height counts; a blade overhead is run under.
    auto atRunningHeight = [&](const Vector3& p) { return Vector3::Dot(p - level.RoadCenter(), up) < 2.2f; };
    for (const auto& pillar : level.CannonPillars())
        if (pillar && pillar->body && pillar->Raised()) out.push_back({pillar->body->position(), 1.2f});
    for (const auto& o : level.Obstacles())
        if (o && atRunningHeight(o->Center())) out.push_back({o->Center(), 1.0f});
    for (const auto& turret : level.ObstacleGenerators()) {
        if (!turret) continue;
        for (const auto& o : turret->Obstacles())
            if (o && atRunningHeight(o->Center())) out.push_back({o->Center(), 0.6f});
    }
    for (Blade* blade : level.gameObject()->GetComponentsInChildren<Blade>())
        if (!blade->gameObject()->GetComponentInParent<Man>() && atRunningHeight(blade->EdgeCenter()))
            out.push_back({blade->EdgeCenter(), 0.9f});
    return out;
}

Vector3 Autopilot::RoadAhead(const RouteTerrain& terrain, const Vector3& position, float distance) const {
    const float s = terrain.GetParameterizedPosition(position);
    // Progress is the parameter over the route's end, so one unit of parameter tells where the route ends.
    const float progressPerUnit = terrain.GetProgress(1.0f);
    const float end = progressPerUnit > 0 ? 1.0f / progressPerUnit : s;
    const Vector3 here = terrain.GetRoadCenter(s);
    // The route's parameter is not a length: step it by the distance one unit of it covers here.
    const float probe = std::min(s + 1.0f, end);
    const float unitLength = probe > s ? (terrain.GetRoadCenter(probe) - here).magnitude() / (probe - s) : 0.0f;
    if (unitLength <= 1e-4f) return terrain.GetRoadCenter(end);
    return terrain.GetRoadCenter(std::min(s + distance / unitLength, end));
}

bool Autopilot::GapAhead(const RouteTerrain& terrain, const Vector3& position, float reach) const {
    for (float d = 1; d <= reach; d += 1) {
        const Vector3 c = RoadAhead(terrain, position, d);
        float y = 0;
        if (!Level::TryGetGroundY(c + Vector3(0, 3, 0), y, true) || y < c.y - 1.5f) return true;
    }
    return false;
}

Level* Autopilot::FindLevel() {
    if (Level* l = level_.get(); l && l->gameObject()->activeInHierarchy()) return l;
    level_.reset();
    for (engine::GameObject* root : engine::SceneManager::GetActiveScene()->GetRootGameObjects()) {
        for (Level* l : root->GetComponentsInChildren<Level>()) {
            if (l->isDestroying() || l->gameObject()->isDestroying()) continue;
            level_ = engine::Handle<Level>(l);
            return l;
        }
    }
    return nullptr;
}

bool Autopilot::CloseAdvertisement() {
    if (tapping_) {
        engine::SdlEvents::PushFinger(kTapFinger, 2, tapAt_);
        tapping_ = false;
        return true;
    }
    // The advert's screen lives in whichever scene was active when it was first shown (the overlay's too).
    for (const auto& scene : engine::SceneManager::scenes())
        for (engine::GameObject* root : scene->GetRootGameObjects()) {
            if (root->name() != "LocalAdOverlay" || !root->activeInHierarchy()) continue;
            engine::GameObject* close = root->Find("CloseButton");
            if (!close || !close->activeInHierarchy()) return true; // the countdown runs: wait for the button
            Lift();
            const engine::Rect r = engine::RectTransform::PixelRectOf(close);
            Tap(Vector2(r.x + r.width * 0.5f, r.y + r.height * 0.5f));
            return true;
        }
    return false;
}

bool Autopilot::HandleOffer() {
    OfferScene21* offer = FindOpenOffer();
    if (!offer || offer->Ended()) {
        offer_.reset();
        return offer != nullptr;
    }
    if (offer_.get() != offer) {
        offer_ = engine::Handle<OfferScene21>(offer);
        offerSeconds_ = 0;
    }
    Lift();
    offerSeconds_ += engine::Time::deltaTime();
    if (offerSeconds_ < kOfferLook) return true;
    Pelmo::HyperCasual::BuyButton* button = offer->buyButton.get();
    if (button && button->gameObject()->activeInHierarchy() && !button->ForRewarded() && button->Clickable()) {
        const engine::Rect r = engine::RectTransform::PixelRectOf(button->gameObject());
        Tap(Vector2(r.x + r.width * 0.5f, r.y + r.height * 0.5f));
    } else {
        // High on the left, clear of the figure, the title and the button.
        Tap(Vector2(static_cast<float>(engine::Screen::width()) * 0.12f,
                    static_cast<float>(engine::Screen::height()) * 0.62f));
    }
    // Try again a little later should the tap not have landed.
    offerSeconds_ = 0;
    return true;
}

bool Autopilot::HandleStuck() {
    RetryButton* retry = FindVisibleRetry();
    if (!retry || !retry->button) {
        retrySeconds_ = 0;
        return false;
    }
    // He may still free himself: a player keeps trying a little before giving up on the run.
    retrySeconds_ += engine::Time::deltaTime();
    if (retrySeconds_ < kRetryPatience) return false;
    retrySeconds_ = 0;
    Lift();
    const engine::Rect r = engine::RectTransform::PixelRectOf(retry->button->gameObject());
    Tap(Vector2(r.x + r.width * 0.5f, r.y + r.height * 0.5f));
    return true;
}

void Autopilot::Tap(Vector2 at) {
    tapAt_ = at;
    engine::SdlEvents::PushFinger(kTapFinger, 0, tapAt_);
    tapping_ = true;
}

void Autopilot::Update() {
    if (CloseAdvertisement()) return;
    if (HandleOffer()) return;
    if (HandleStuck()) return;
    Level* level = FindLevel();
    if (shop_.Update(engine::Time::deltaTime(), level)) {
        Lift();
        return;
    }
    ::Player* player = level ? level->Player() : nullptr;
    if (!level || level->End() || !player || !player->Man() || !player->Alive()) {
        Lift();
        passing_ = {};
        return;
    }
    const Vector3 position = player->CenterPosition();
    const RouteTerrain* terrain = level->terrain.get();
    const Vector3 ahead = terrain ? RoadAhead(*terrain, position, lookAhead) : level->RoadCenter();
    const float lane = CalcLane(position, level->RoadPose(), level->RoadCenter(), level->RoadWidth(),
                                GatherHazards(*level), player->CenterVelocity(), &passing_);
    Vector2 drag = CalcDrag(position, player->LastMoveForward(), level->RoadPose(), level->RoadCenter(),
                            level->RoadWidth(), ahead, lane);
    // A man whose balance takes less than the sprint is run no harder than he can go.
    if (terrain) {
        const float cruise = player->Man()->CruiseDrag();
        const float reach = cruise < sprint ? gapRunUp : sprintLookAhead * 0.5f;
        drag.y = std::min(CalcDragUp(level->RoadCenter(), RoadAhead(*terrain, position, sprintLookAhead * 0.5f),
                                     RoadAhead(*terrain, position, sprintLookAhead), drag.x,
                                     GapAhead(*terrain, position, reach), cruise),
                          std::max(player->Man()->SprintDrag(), drag.y));
    }
    Press(drag);
}

void Autopilot::Press(Vector2 drag) {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const float side = std::min(w, h);
    if (!down_) {
        // Down in the open middle of the screen, clear of the HUD's buttons.
        downAt_ = Vector2(w * 0.5f, h * 0.45f);
        engine::SdlEvents::PushFinger(kFinger, 0, downAt_);
        down_ = true;
        return;
    }
    engine::SdlEvents::PushFinger(kFinger, 1, downAt_ + drag * side);
}

void Autopilot::Lift() {
    if (!down_) return;
    engine::SdlEvents::PushFinger(kFinger, 2, downAt_);
    down_ = false;
}
