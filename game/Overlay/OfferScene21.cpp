/*
 * Runs the offer of a single character, from setting up its figure to a purchase or a tap on empty
 * space. CoShow does the setup and then polls two flags once a frame: clickedButton, left by the
 * buy button's callback, starts CoBuy, and end closes the loop. Beside that coroutine,
 * ManualFixedUpdate steps the figure and ManualUpdate reads the pointers and swings the camera.
 * ManualStart has to come first, because the setup loads the figure by the name stored there.
 */
#include "game/Overlay/OfferScene21.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "framework/input/PointerState.h"
#include "framework/services/SystemService.h"
#include "game/Flow/LevelTable.h"
#include "game/Flow/SaveData.h"
#include "game/Level/Level.h"
#include "game/Men/Man.h"
#include "game/Men/ManPart.h"
#include "game/Overlay/OverlayScene.h"
#include "game/Ui/MoneyView.h"

HP_REGISTER_COMPONENT(OfferScene21);

using engine::Quaternion;
using engine::Vector3;
using Pelmo::HyperCasual::BuyButton;
using Pelmo::HyperCasual::SystemService;

void OfferScene21::Fields(engine::FieldVisitor& v) {
    Field(v, "dragAccel", dragAccel);
    Field(v, "dragDumpUp", dragDumpUp);
    Field(v, "dragDumpDown", dragDumpDown);
    Field(v, "cameraDistance", cameraDistance);
    Field(v, "cameraTargetY", cameraTargetY);
    Field(v, "tapForce", tapForce);
    Field(v, "initialCameraVelocity", initialCameraVelocity);
    Field(v, "fixPid", fixPid);
    Field(v, "dummyLevel", dummyLevel);
    Field(v, "buyButton", buyButton);
    Field(v, "moneyView", moneyView);
}

Man* OfferScene21::Figure() const { return man.get(); }

void OfferScene21::ManualStart(const std::string& manName_, bool vibrationSupported_, bool) {
    manName = manName_;
    vibrationSupported = vibrationSupported_;
    accepted = false;
}

bool OfferScene21::InitializeForShow(SaveData& saveData, const LevelTable& levelTable, engine::Camera& camera,
                                     OverlayScene& scene) {
    end = false;
    clickedButton = nullptr;
    if (moneyView) {
        moneyView->ManualStart();
        if (levelTable.MoneyVisible())
            moneyView->Show(saveData.Money());
        else
            moneyView->Hide();
    }
    const double rewardedValue = levelTable.CalcRewardedValue(saveData.LevelIndex());

    Man* source = nullptr;
    try {
        source = Man::Load(manName);
    } catch (const engine::ResourceError& e) { engine::Log::Error(e.what()); }
    if (!source || !dummyLevel || !buyButton) {
        engine::Log::Error(!source
                               ? "Can't Load Man: " + manName
                               : "OfferScene21 \"" + gameObject()->name() + "\" lacks its dummy level or buy button");
        return false;
    }
    Man* figure = engine::Instantiate(source, dummyLevel->transform());
    man = engine::Handle<Man>(figure);
    figure->ManualStart(dummyLevel.get(), nullptr, std::nullopt);
    const Vector3 root = transform()->position();
    figure->transform()->setPosition(root);
    // The body starts one unit above the root, facing -z, and ManualFixedUpdate leaves it unfixed
    // until OnceLanded reports true.
    figure->Warp(root + Vector3::up(), Quaternion::LookRotation(Vector3::back()));

    // Kept as a member because CoBuy later spends this same amount, so the charge matches the
    // price handed to the button here.
    price = levelTable.GetManPrice(manName);
    const BuyFace face = CalcBuyFace(price, saveData.Money(), rewardedValue);
    buyButton->ManualStart(this, "0", face.rewarded, price, face.buyable, levelTable.ShowPriceWhenRewarded());

    const Vector3 origin = scene.transform()->position();
    // A step of zero time puts the camera on the sphere and also zeroes cameraVelocity. The
    // opening velocity must therefore be assigned after this call, or the opening swing would be
    // lost.
    UpdateCamera(Vector3(), camera, origin, 0);
    cameraDistanceFromOrigin = (camera.transform()->position() - origin).magnitude();
    cameraVelocity = initialCameraVelocity;
    return true;
}

engine::Routine OfferScene21::CoShow(SaveData& saveData, const LevelTable& levelTable, SystemService& systemService,
                                     int, engine::Camera& camera, OverlayScene& scene, bool) {
    if (!InitializeForShow(saveData, levelTable, camera, scene)) {
        end = true;
        co_return;
    }
    while (!end) {
        if (BuyButton* button = clickedButton) {
            // Cleared before the wait, so a click that arrives during the purchase is kept for the
            // next pass instead of being wiped afterwards.
            clickedButton = nullptr;
            co_await CoBuy(*button, saveData, levelTable, systemService);
        }
        if (end) break;
        co_await engine::NextFrame();
    }
}

// Two ways to pay: the rewarded branch waits for the advert and sells only if the reward was
// received, the other spends money at once. Both finish in Sold; a failed payment returns without
// touching end, so the offer stays open.
engine::Routine OfferScene21::CoBuy(BuyButton& button, SaveData& saveData, const LevelTable& levelTable,
                                    SystemService& systemService) {
    if (button.ForRewarded()) {
        PlaySe(systemService, kPressSe, kSeVolume);
        button.Inactivate();
        co_await systemService.CoShowRewarded();
        if (systemService.LastRewardedReceived()) {
            Sold(saveData, systemService);
            if (levelTable.NeedsLoadingRewarded(saveData, kRewardedReloadMultiplier)) systemService.LoadRewarded();
        } else {
            // Closed early or failed: the offer stays, with a fresh advert on the way.
            button.Activate();
            systemService.LoadRewarded();
        }
        co_return;
    }
    // Money can only have changed meanwhile if something else spent it; then the click does nothing.
    if (!saveData.SpendMoney(price)) co_return;
    if (moneyView) moneyView->SetDelta(-price);
    Sold(saveData, systemService);
}

// Unlocking comes before saving so that the saved record contains the character; on the money path
// the price has already been taken from the same record, so one save covers both. Both a sale and
// a declined offer set end, and accepted tells them apart.
void OfferScene21::Sold(SaveData& saveData, SystemService& systemService) {
    PlaySe(systemService, kSoldSe, kSeVolume);
    saveData.UnlockMan(manName);
    systemService.SaveUserData(saveData);
    if (buyButton) buyButton->gameObject()->SetActive(false);
    end = true;
    accepted = true;
}

void OfferScene21::ManualFixedUpdate(float deltaTime, engine::Camera&) {
    Man* figure = man.get();
    if (!figure) return;
    // Held as if a finger were down without steering, so the controller keeps the figure on its feet.
    figure->ManualFixedUpdate(deltaTime, true, 0, 0, Quaternion::LookRotation(Vector3::back()), Vector3(), 0);
    // One-time switch: after the landing the figure is fixed with fixPid, and manFixed keeps Fix
    // from running again on later steps.
    if (!manFixed && figure->OnceLanded()) {
        figure->Fix(fixPid);
        manFixed = true;
    }
}

void OfferScene21::ManualUpdate(float deltaTime, bool rewardedReady, Pelmo::PointerState& pointerState,
                                SystemService& systemService, SaveData&, const LevelTable&, engine::Camera& camera,
                                OverlayScene& scene) {
    if (moneyView) moneyView->ManualUpdate(deltaTime);
    if (Man* figure = man.get()) figure->ManualUpdate(deltaTime, camera.transform());
    if (buyButton && buyButton->gameObject()->activeSelf()) buyButton->ManualUpdate(deltaTime, rewardedReady);

    UpdateTaps(pointerState, systemService, camera, scene);

    Vector3 accel;
    // Damping is a rate per second. With the default of 16 under a finger, a step of 0.02 s
    // removes 32% of the velocity, against 2% with the default of 1 after the release, so a held
    // camera stops quickly and a released one drifts on.
    float damping = dragDumpUp;
    if (pointerState.AnyDown()) {
        const engine::Vector2 d = pointerState.NormalizedPointerDeltaSum();
        accel = (camera.transform()->right() * d.x + camera.transform()->up() * d.y) * dragAccel;
        damping = dragDumpDown;
    }
    UpdateCamera(accel - cameraVelocity * damping, camera, scene.transform()->position(), deltaTime);
}

// A press is recorded in the first frame its pointer is seen down and judged in the first frame it
// is up. Releasing on the same figure pushes it however far the pointer moved; closing needs no
// figure at either end and a movement within kTapMovement.
void OfferScene21::UpdateTaps(Pelmo::PointerState& pointerState, SystemService& systemService, engine::Camera& camera,
                              OverlayScene& scene) {
    constexpr float kFar = MultiPhysicsScene::kUnlimited;
    constexpr int32_t kAll = engine::LayerMask::kAll;
    for (Pelmo::IPointer* pointer : pointerState.GetPointers()) {
        const int id = pointer->Id();
        auto it = raycastMen.find(id);
        if (pointer->Down()) {
            if (it == raycastMen.end()) {
                Man* pressed = scene.Raycast<Man>(pointer->ScreenPosition(), camera, kFar, kAll);
                raycastMen.emplace(id, Press{engine::Handle<Man>(pressed), pressed != nullptr});
            }
            continue;
        }
        if (it == raycastMen.end()) continue;
        Vector3 hitPoint;
        ManPart* part = scene.Raycast<ManPart>(hitPoint, pointer->ScreenPosition(), camera, kFar, kAll);
        Man* upMan = part ? part->Owner() : nullptr;
        Man* downMan = it->second.man.get();
        const bool pressedOnSomething = it->second.hit;
        if (upMan && upMan == downMan) {
            PlaySe(systemService, kPushSe, kSeVolume);
            if (engine::ArticulationBody* body = part->Body())
                body->AddForceAtPosition(RandomDirection() * tapForce, hitPoint, engine::ForceMode::Impulse);
        } else if (!upMan && !pressedOnSomething &&
                   pointer->DownNormalizedScreenPositionDelta().magnitude() <= kTapMovement) {
            end = true;
            PlaySe(systemService, kPressSe, kSeVolume);
        }
        raycastMen.erase(it);
    }
}

void OfferScene21::UpdateCamera(const Vector3& accel, engine::Camera& camera, const Vector3& sceneOrigin,
                                float deltaTime) {
    cameraVelocity += accel * deltaTime;
    engine::Transform* t = camera.transform();
    const Vector3 target(sceneOrigin.x, cameraTargetY, sceneOrigin.z);
    const Vector3 old = t->position();
    // A straight move leaves the sphere, so the offset from the target is rescaled to
    // cameraDistance. With a distance of 3 and an offset of (0, 0, -3), a move of 3 along x gives
    // (3, 0, -3), which is pulled back to about (2.12, 0, -2.12).
    const Vector3 d = old + cameraVelocity * deltaTime - target;
    const Vector3 n = d.magnitude() > 1e-5f ? d / d.magnitude() : Vector3();
    const Vector3 q = target + n * cameraDistance;
    // Taken from the distance really covered, which drops the part of the motion that pointed off
    // the sphere. A step of zero time would divide by zero, so it yields no velocity.
    cameraVelocity = deltaTime > 0 ? (q - old) / deltaTime : Vector3();
    t->setPosition(q);
    const Vector3 forward = target - q;
    // With the camera on the target there is no direction to look in, and the old rotation stays.
    // Passing the camera's own up lets the swing go over the top without a sudden flip.
    if (forward.sqrMagnitude() > 1e-10f) t->setRotation(Quaternion::LookRotation(forward, t->up()));
}
