/*
 * Runs the game's shared services from one component: ads, analytics, sound, haptics, the save,
 * A/B groups and debug windows. ManualStart connects the services, loads the save, applies the
 * resolution and starts CoStart, which waits for the ads before it attaches the analytics back
 * end. Update then drives ManualUpdate once per frame. The level calls and the resolution tuning
 * share levelTime and levelFrames, from which the average frame time comes. Changes to saveData
 * last beyond the run once Save has written them.
 */
#include "framework/services/SystemService.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Transform.h"
#include "engine/storage/PlayerPrefs.h"
#include "framework/debug/DebugMenuBase.h"
#include "framework/debug/FpsView.h"
#include "framework/services/abtest/AbTestOverrides.h"
#include "framework/services/analytics/AdKeys.h"
#include "framework/services/analytics/AdjustWrapper.h"
#include "framework/services/analytics/CpiTestKit.h"
#include "framework/services/analytics/FirebaseWrapper.h"
#include "framework/services/haptics/Vibrator.h"
#include "framework/services/network/NoConnectionWindow.h"
#include "framework/services/review/StoreReview.h"
#include "framework/text/DateText.h"
#include "framework/text/NumberText.h"

namespace Pelmo::HyperCasual {

HP_REGISTER_COMPONENT(SystemService);

using engine::Log::Error;
using engine::Log::Info;
using NumberText::Fixed;
using NumberText::Shortest;

void SystemService::ResolutionSettings::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "urpAssets", urpAssets);
    Field(v, "defaultUrpDpi", defaultUrpDpi);
    Field(v, "resolutionPremium", resolutionPremium);
    // The names in quotes identify stored values, so their spelling has to match the existing
    // scene data.
    Field(v, "shadowDistanceCasceded", shadowDistanceCasceded);
    Field(v, "shadowDistanceNonCasceded", shadowDistanceNonCasceded);
    Field(v, "minVmin", minVmin);
    Field(v, "shadowCascadeEnabled", shadowCascadeEnabled);
    Field(v, "resolutionUpdateTimeThreshold", resolutionUpdateTimeThreshold);
    Field(v, "fpsResoRatioUpdate", fpsResoRatioUpdate);
    Field(v, "resoScorePower", resoScorePower);
    Field(v, "resoScoreMsaaPower", resoScoreMsaaPower);
    Field(v, "resoScoreCascadeFactor", resoScoreCascadeFactor);
}

SystemService::SaveData::SaveData(float urpDpi, bool shadowCascadeEnabled) {
    // The given dpi fills in only when the member's own default is 0; the cascade flag is taken
    // over in any case.
    if (this->urpDpi == 0) this->urpDpi = urpDpi;
    this->shadowCascadeEnabled = shadowCascadeEnabled;
}

void SystemService::SaveData::Verify(float defaultUrpDpi) {
    // Zero means not set for both values: a record read with msaa 0 goes on with 1, and one with
    // urpDpi 0 takes the default from the settings.
    if (msaa == 0) msaa = 1;
    if (urpDpi == 0) urpDpi = defaultUrpDpi;
}

void SystemService::SaveData::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    // These names are the keys of the stored JSON. Renaming one cuts existing saves off from their
    // value.
    Field(v, "totalPlayTime", totalPlayTime);
    Field(v, "vibrationEnabled", vibrationEnabled);
    Field(v, "soundEnabled", soundEnabled);
    Field(v, "testGroupAssigned", testGroupAssigned);
    Field(v, "reviewRequested", reviewRequested);
    Field(v, "testGroupValues", testGroupValues);
    Field(v, "urpDpi", urpDpi);
    Field(v, "msaa", msaa);
    Field(v, "shadowCascadeEnabled", shadowCascadeEnabled);
    Field(v, "firstOpenTime", firstOpenTime);
    Field(v, "userData", userData);
    Field(v, "prevFps", prevFps);
    Field(v, "prevUrpDpi", prevUrpDpi);
    Field(v, "prevMsaa", prevMsaa);
    Field(v, "prevShadowCascadeEnabled", prevShadowCascadeEnabled);
    Field(v, "dFpsPerReso", dFpsPerReso);
}

SystemService::~SystemService() {
    // Covers an object that is destroyed without OnDestroy having run; the listener captures this
    // and must not outlive it.
    if (logListener) engine::Log::RemoveListener(logListener);
}

void SystemService::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "reviewRequestTimeInSeconds", reviewRequestTimeInSeconds);
    Field(v, "resolutionSettings", resolutionSettings);
    Field(v, "canvasTransform", canvasTransform);
    Field(v, "canvas", canvas);
    Field(v, "levelButtonsRoot", levelButtonsRoot);
    Field(v, "prevLevelButton", prevLevelButton);
    Field(v, "nextLevelButton", nextLevelButton);
    Field(v, "hiddenCommand", hiddenCommand);
    Field(v, "soundManager", soundManager);
    // The stored name adService belongs to the scene's component reference, not to the interface
    // pointer of the same name, which ConnectServices fills from it.
    Field(v, "adService", adServiceComponent);
    Field(v, "debugMenuTemplate", debugMenuTemplate);
}

void SystemService::Awake() { setEngineDriven(true); }

void SystemService::OnDestroy() {
    if (logListener) engine::Log::RemoveListener(logListener);
    // Zero marks the listener as removed, so the destructor does not remove it a second time.
    logListener = 0;
}

// The scene's services, or this object's own when the scene names none.
void SystemService::ConnectServices() {
    if (!soundManager) {
        Pelmo::SoundManager* own = gameObject()->GetComponent<Pelmo::SoundManager>();
        soundManager = own ? own : gameObject()->AddComponent<Pelmo::SoundManager>();
    }
    // An ad service set before ManualStart is kept. Otherwise the scene's component is taken, then
    // one already on this object, then a newly added one.
    if (!adService) {
        AdService* ads = adServiceComponent.get();
        if (!ads) ads = gameObject()->GetComponent<AdService>();
        if (!ads) ads = gameObject()->AddComponent<AdService>();
        adServiceComponent = ads;
        adService = ads;
    }
    if (!storeReview) {
        // localStoreReview owns the object; storeReview merely points to it, or to a review that
        // somebody else set and owns.
        localStoreReview = std::make_unique<Pelmo::StoreReview>();
        storeReview = localStoreReview.get();
    }
}

// Returns null after logging when the template cannot be loaded or holds no T, so callers test the
// result before using it.
template <class T> T* SystemService::CreateWindow(const std::string& templatePath) {
    engine::GameObject* original = nullptr;
    try {
        original = engine::Resources::LoadTemplate(templatePath);
    } catch (const engine::ResourceError& e) {
        Error(std::string("SystemService: ") + e.what());
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(original, canvasTransform ? canvasTransform->transform() : nullptr);
    // The argument true includes inactive children, so a template may keep its window switched
    // off.
    T* window = copy->GetComponentInChildren<T>(true);
    if (!window) {
        Error("SystemService: the template " + templatePath + " has no " + T::kTypeName);
        // A copy without the wanted component is of no use to the caller and would otherwise stay
        // in the scene.
        engine::Destroy(copy);
    }
    return window;
}

void SystemService::MissingService(const char* call, const char* service) {
    engine::Log::Warning(std::string("SystemService.") + call + ": no " + service + " is connected; nothing done");
}

AdjustWrapper* SystemService::GetAdjust() const { return adjust.get(); }

void SystemService::SetPhysicalScreen(int width, int height, float dpi) {
    physicalWidth = width;
    physicalHeight = height;
    physicalDpi = dpi;
}

void SystemService::ManualStart(CpiTestKit* cpiTestKit, ActiveAbTests abTestEntries,
                                std::function<void()> onTestGroupAssign) {
    // OnLogReceived compares against this id to tell worker threads from the main thread, so
    // ManualStart has to be called on the main thread.
    mainThread = std::this_thread::get_id();
    lastSetAbTestEntries = std::move(abTestEntries);
    // The steps of this method depend on each other: the services and the analytics queue come
    // before LoadSaveData, which may add an event, and the loaded save comes before the resolution
    // and the A/B groups.
    ConnectServices();

    if (!cpiTestKit) cpiTestKit = CpiTestKit::FindOrCreate();
    if (cpiTestKit) {
        cpiTestKit->TryStart();
        CpiTestKit::InnerServices services = cpiTestKit->ReleaseInnerServices();
        adjust = engine::Handle<AdjustWrapper>(services.adjust);
        analytics = std::move(services.analytics);
    }
    // The rest of the class uses analytics without a null check, so a queue has to exist from here
    // on. It is built after adjust because it takes that pointer.
    if (!analytics) {
        Error("SystemService.ManualStart: the CPI test kit handed over no analytics queue; a new one is made");
        analytics = std::make_unique<Analytics>(adjust.get());
    }

    // A rate of 60000/1001 is 59.94 and becomes 60. The lower limit of 1 keeps a denominator of 0
    // from dividing by zero.
    double refresh = static_cast<double>(engine::Screen::refreshRateNumerator()) /
                     std::max(1, engine::Screen::refreshRateDenominator());
    int fps = static_cast<int>(std::nearbyint(refresh)); // halves to even
    if (fps <= 0) {
        Info("SystemService.ManualStart: the display reports no refresh rate; 60 is used");
        fps = 60;
    }
    engine::Application::setTargetFrameRate(fps);
    Info("SystemService.ManualStart: refreshRate=" + std::to_string(engine::Application::targetFrameRate()));

    float dpi = engine::Screen::dpi();
    if (dpi <= 0) {
        Info("SystemService.ManualStart: the display reports no dpi; " + Shortest(kFallbackDpi) + " is used");
        dpi = kFallbackDpi;
    }
    SetPhysicalScreen(engine::Screen::width(), engine::Screen::height(), dpi);

    if (auto* command = hiddenCommand.get())
        command->onMatch = [this] { ShowDebugMenu(); };
    else
        Info("SystemService.ManualStart: no hidden command is set; the debug menu opens only from code");

    LoadSaveData();
    ResolveAssets();
    // ApplyResolution may settle on another dpi than the one asked for. The value in force is
    // stored, so that the next start asks for it directly.
    float applied = ApplyResolution(saveData.urpDpi, saveData.msaa, saveData.shadowCascadeEnabled);
    if (applied != saveData.urpDpi) {
        saveData.urpDpi = applied;
        Save();
    }
    // Groups are drawn once and then kept in the save, so a player stays in the same group over
    // later runs. The callback runs after the groups have been stored.
    if (!saveData.testGroupAssigned) {
        InitializeAbTests(lastSetAbTestEntries);
        if (onTestGroupAssign) onTestGroupAssign();
    }
    // Needed for players whose groups were drawn in an earlier run: the branch above, which also
    // refreshes the values, is skipped for them.
    RefreshValuesInForce();

    // Registered after the save is loaded, so an exception logged while reading it is not
    // forwarded to analytics.
    logListener = engine::Log::AddListener(
        [this](engine::LogLevel level, const std::string& m, const std::string& t) { OnLogReceived(level, m, t); });
    if (auto* b = prevLevelButton.get()) b->onClick.AddListener([this] { OnPrevLevelButtonClicked(); });
    if (auto* b = nextLevelButton.get()) b->onClick.AddListener([this] { OnNextLevelButtonClicked(); });
    // The level buttons stay hidden until SetEnableLevelMoveDebug turns them on.
    if (auto* root = levelButtonsRoot.get()) root->SetActive(false);
    soundManager->ManualStart();
    // Update does nothing before this flag is set, because ManualUpdate needs the analytics queue
    // made above.
    started = true;
    // A save read from a folder that cannot be written: the player is told from the start.
    if (engine::PlayerPrefs::ReadOnly()) UpdateSaveNotice(false);
    engine::StartRoutine(this, CoStart());
}

void SystemService::LoadSaveData() {
    std::string text = engine::PlayerPrefs::GetString(kSaveKey);
    Info("SaveData: " + text);
    bool loaded = false;
    if (!text.empty()) {
        try {
            engine::JsonValue json = engine::JsonValue::Parse(text, kSaveKey);
            // Text such as "5" is valid JSON but no record; throwing here sends it down the same
            // path as broken text.
            if (!json.isObject()) throw engine::JsonError(std::string(kSaveKey) + ": expected an object");
            // Reading into a local leaves saveData untouched when the conversion throws halfway.
            SaveData read;
            engine::FromJson(json, read);
            read.Verify(resolutionSettings.defaultUrpDpi);
            saveData = std::move(read);
            loaded = true;
        } catch (const std::exception& e) {
            engine::Log::Exception(e, "SystemService.ManualStart");
            // The fresh record below replaces it on the next save; keep what could not be read.
            RecordBackup::KeepUnreadable(kSaveKey, text);
        }
    }
    if (loaded) return;
    // Reached when there is no save and also when the save could not be read, so zq_first_open is
    // queued in both cases.
    saveData = SaveData(resolutionSettings.defaultUrpDpi, false);
    saveData.firstOpenTime = DateText::UtcNow();
    analytics->AddEvent("zq_first_open", {Analytics::Param("install_time", GetInstallTimestamp())});
}

engine::Routine SystemService::CoStart() {
    std::shared_ptr<AdKeys> adKeys = AdKeys::Instantiate();
    if (adService)
        co_await adService->CoStart(*this, *analytics, adKeys);
    else
        MissingService("CoStart", "ad service");
    if (adjust) adjust->OnMaxSdkInitialized();
    // Built after the wait because it takes the ad service's IsInChina answer; without an ad
    // service that is false.
    firebase = std::make_shared<FirebaseWrapper>(adService && adService->IsInChina());
    analytics->SetFirebase(firebase);
    // Analytics hears the stored groups: an --ab override changes this run's behaviour, not the player's group.
    Analytics::UserProperty properties;
    const std::vector<std::string>& stored = saveData.testGroupValues;
    // The number in the name is the position in the list: the third stored group goes out as
    // test_group_2, and slots left blank by InitializeAbTest go out as empty text.
    for (size_t i = 0; i < stored.size(); ++i)
        properties.Pairs.emplace_back("test_group_" + std::to_string(i), stored[i]);
    analytics->SetUserProperty(std::move(properties));
    std::string version;
    // When the resource is not found, BuildVersion keeps the value it had.
    if (engine::Resources::TryLoadText(kBuildVersionResource, version))
        BuildVersion = AbTestValueList::ToInt(version, 0);
}

void SystemService::InitializeAbTests(const ActiveAbTests& entries) {
    for (const auto& entry : entries)
        if (entry) InitializeAbTest(*entry);
    // Set even if an entry was rejected for having no values, so the draw is not repeated at the
    // next start.
    saveData.testGroupAssigned = true;
    Save();
    RefreshValuesInForce();
}

void SystemService::InitializeAbTest(const AbTestEntry& entry) {
    if (entry.values.empty()) {
        Error("SystemService.InitializeAbTest(): Entry has no value. index=" + std::to_string(entry.index) +
              " prefix=" + entry.prefix);
        return;
    }
    // Blank slots are added until the list is as long as the index: with an empty list and index
    // 2, two blanks go in and the group lands in slot 2. A longer list would push the group past
    // its slot, so entries have to come in ascending order of index.
    auto& list = saveData.testGroupValues;
    while (static_cast<int>(list.size()) < entry.index) list.emplace_back();
    // The upper bound is exclusive: with three values the draw is 0, 1 or 2.
    int drawn = engine::Random::Range(0, static_cast<int>(entry.values.size()));
    list.push_back(entry.prefix + "_" + entry.values[drawn]);
}

void SystemService::RefreshValuesInForce() {
    // The result is kept apart from saveData, so overrides steer this run without being written to
    // the save.
    valuesInForce = AbTestOverrides::Apply(saveData.testGroupValues, lastSetAbTestEntries);
}

AbTestValueList SystemService::GetAbTestValueList() const { return AbTestValueList(valuesInForce); }

void SystemService::Update() {
    // Unscaled time keeps the timers running while the game's time scale is 0. The cap makes a
    // long stall count as one step of the maximum length.
    if (started) ManualUpdate(std::min(engine::Time::unscaledDeltaTime(), engine::Time::maximumDeltaTime()));
}

void SystemService::ManualUpdate(float dt) {
    FlushPendingExceptions();
    // While an ad plays, the play time, the frame average and the interstitial timer stand still,
    // so ad time counts as neither play nor slow frames.
    if (!AdPlaying()) {
        saveData.totalPlayTime += dt;
        float threshold = resolutionSettings.resolutionUpdateTimeThreshold;
        // True only in the frame in which levelTime crosses the threshold, so the check runs once
        // per level. With a threshold of 10 and steps of 0.02 it fires at 9.99, and at 10.01 it no
        // longer does. The average leaves out the current frame, which is added below.
        if (levelTime < threshold && threshold <= levelTime + dt && levelFrames > 0)
            TryChangeResolution(levelTime * 1000 / levelFrames, true);
        levelTime += dt;
        levelFrames += 1;
        interstitialTimer += dt;
    }
    if (auto* sound = soundManager.get()) sound->ManualUpdate(dt);
    if (adService) adService->ManualUpdate();
    if (auto* window = noConnectionWindow.get()) window->ManualUpdate(dt);
    analytics->TrySend();
    UpdateCanvas();
    SendAttribution();
}

void SystemService::UpdateCanvas() {
    // The canvas is on only while something that needs it is visible, and it is switched only when
    // that changes. A new window on this canvas has to join the condition, or it would be hidden
    // with it.
    bool visible = (adService && adService->AnyVisible()) || (noConnectionWindow && noConnectionWindow->Visible()) ||
                   (debugMenu && debugMenu->Visible()) || (levelButtonsRoot && levelButtonsRoot->activeSelf()) ||
                   (fpsView && fpsView->Visible());
    if (auto* c = canvas.get(); c && c->activeSelf() != visible) c->SetActive(visible);
}

void SystemService::SendAttribution() {
    // Called every frame until the attribution arrives. The flag is not part of the save, so the
    // event goes out once per run.
    if (attributionSent || !adjust || !adjust->Attribution()) return;
    attributionSent = true;
    const AdjustWrapper::AttributionInfo& a = *adjust->Attribution();
    using P = Analytics::Param;
    analytics->AddEvent("zq_attribution",
                        {P("attr_ad_id", a.AdId), P("attr_network", a.Network), P("attr_ad_group", a.AdGroup),
                         P("attr_campaign", a.Campaign), P("attr_creative", a.Creative),
                         P("attr_click_label", a.ClickLabel), P("attr_tracker_name", a.TrackerName),
                         P("attr_tracker_token", a.TrackerToken), P("attr_cost_type", a.CostType),
                         P("attr_cost_amount", a.CostAmount.value_or(0.0)), P("attr_cost_currency", a.CostCurrency),
                         P("attr_fb_install_referrer", a.FbInstallReferrer)});
    Info(a.ToString());
}

namespace {
// The average frame time in milliseconds; 0 before the first frame of a level.
float AverageMs(float levelTime, int levelFrames) { return levelFrames > 0 ? levelTime * 1000 / levelFrames : 0; }
} // namespace

void SystemService::OnLevelStart(bool sendEvent) {
    // The timer still holds the previous level's figures here. They are used for the average and
    // the resolution check before the reset below clears them.
    float avg = AverageMs(levelTime, levelFrames);
    if (levelTime >= resolutionSettings.resolutionUpdateTimeThreshold) {
        TryChangeResolution(avg, false);
        Info("LevelStart: t=" + Fixed(levelTime, 3) + " avgFrameTime=" + Fixed(avg, 2));
    }
    levelTime = 0;
    levelFrames = 0;
    if (sendEvent)
        analytics->AddEvent(Analytics::EventType::LevelStart,
                            {Analytics::Param("total_play_time", saveData.totalPlayTime)});
    // Also brings the play time that ManualUpdate has added up since the last save into the store.
    Save();
}

// Shared by the four level results. Exactly one of type and customName is set: with a type,
// customName is null and is not read. The log line is written even when no event is sent.
void SystemService::LevelEvent(const char* logPrefix, std::optional<Analytics::EventType> type, const char* customName,
                               bool sendEvent) {
    Info(std::string(logPrefix) + ": t=" + Fixed(levelTime, 3) +
         " avgFrameTime=" + Fixed(AverageMs(levelTime, levelFrames), 2));
    if (!sendEvent) return;
    // The event carries seconds per frame, while the log line above shows milliseconds: 20 seconds
    // over 1200 frames are 0.0167 here and 16.67 there.
    double perFrame = levelFrames > 0 ? static_cast<double>(levelTime) / levelFrames : 0.0;
    std::vector<Analytics::Param> parameters{Analytics::Param("level_time", static_cast<double>(levelTime)),
                                             Analytics::Param("avg_frame_time", perFrame),
                                             Analytics::Param("total_play_time", saveData.totalPlayTime)};
    if (type)
        analytics->AddEvent(*type, std::move(parameters));
    else
        analytics->AddEvent(customName, std::move(parameters));
}

void SystemService::OnLevelEnd(bool sendEvent) {
    LevelEvent("LevelEnd", Analytics::EventType::LevelEnd, nullptr, sendEvent);
}
// Shares the log prefix with OnLevelEnd; the two differ in the event that is sent.
void SystemService::OnPastLevelEnd(bool sendEvent) {
    LevelEvent("LevelEnd", std::nullopt, "zq_past_level_end", sendEvent);
}
void SystemService::OnLevelFail(bool sendEvent) { LevelEvent("LevelFail", std::nullopt, "zq_level_fail", sendEvent); }
void SystemService::OnPastLevelFail(bool sendEvent) {
    LevelEvent("LevelFail", std::nullopt, "zq_past_level_fail", sendEvent);
}

engine::Routine SystemService::CoTryShowInterstitial(float interval, std::optional<std::string> placement) {
    // Cleared first, so that after any early return the caller reads that no ad was shown.
    LastInterstitialShown = false;
    if (noConnectionWindow) co_await noConnectionWindow->CoTryShow();
    // The review takes the place of the ad: once it has been requested the routine ends, and the
    // ad waits for a later call.
    if (!saveData.reviewRequested && saveData.totalPlayTime >= reviewRequestTimeInSeconds) {
        if (storeReview) {
            Info("StoreReview: " + Shortest(saveData.totalPlayTime) +
                 " >= " + std::to_string(reviewRequestTimeInSeconds));
            co_await storeReview->CoRequestReview();
            analytics->AddEvent("zq_store_review");
            saveData.reviewRequested = true;
            // Stored at once, so that a later run does not ask for the review again.
            Save();
            co_return;
        }
        // Not counted as requested: the review is asked for once a store review is connected.
        MissingService("CoTryShowInterstitial", "store review");
    }
    // The timer counts time outside ads since the last one shown. With an interval of 30, a call
    // at 29.9 ends here.
    if (interstitialTimer < interval) co_return;
    if (auto* sound = soundManager.get()) sound->StopAll(false);
    if (!adService) {
        MissingService("CoTryShowInterstitial", "ad service");
        co_return;
    }
    co_await adService->CoShowInterstitial(placement);
    // The timer restarts only after an ad was really shown, so a failed attempt can be repeated
    // without waiting for the interval again.
    if (adService->LastAdShown()) {
        interstitialTimer = 0;
        LastInterstitialShown = true;
    }
}

engine::Routine SystemService::CoShowRewarded() {
    if (!adService) {
        MissingService("CoShowRewarded", "ad service");
        co_return;
    }
    co_await adService->CoShowRewarded();
}

void SystemService::LoadRewarded() {
    if (!adService) return MissingService("LoadRewarded", "ad service");
    float t = adService->RewardedLoadTimer();
    // Leaves a loaded ad (2e10) and a load under way (-5) alone. A timer of 12 is cut to 0.001,
    // just above the range that stands for a load under way.
    if (t > 1e10f || (t > -1e10f && t <= 0)) return;
    adService->SetRewardedLoadTimer(0.001f);
}

bool SystemService::LastRewardedReceived() const { return adService && adService->LastRewardedReceived(); }
bool SystemService::RewardedReady() const { return adService && adService->RewardedLoadTimer() > 1e10f; }
bool SystemService::InterstitialReady() const { return adService && adService->InterstitialLoadTimer() > 1e10f; }
bool SystemService::AdPlaying() const { return adService && adService->Playing(); }

bool SystemService::HasVibrator() const { return HyperCasual::Vibrator::Instance().Enabled; }

void SystemService::SetEnableVibration(bool enabled) {
    saveData.vibrationEnabled = enabled;
    Save();
}

void SystemService::VibrateWeak() {
    if (saveData.vibrationEnabled) HyperCasual::Vibrator::Instance().VibrateWeak();
}

void SystemService::VibrateStrong() {
    if (saveData.vibrationEnabled) HyperCasual::Vibrator::Instance().VibrateStrong();
}

void SystemService::OnLogReceived(engine::LogLevel level, const std::string& logString, const std::string& stackTrace) {
    // OnException reports at error level, which is filtered out here, so its own log line does not
    // come back as another exception.
    if (level != engine::LogLevel::Exception) return;
    if (std::this_thread::get_id() == mainThread) return OnException(logString, stackTrace);
    // Exceptions of worker threads reach analytics on the main thread, at the next frame.
    std::lock_guard lock(pendingMutex);
    pendingExceptions.emplace_back(logString, stackTrace);
}

void SystemService::FlushPendingExceptions() {
    std::vector<std::pair<std::string, std::string>> pending;
    {
        // The lock covers just the swap, so worker threads that log an exception are not held up
        // while OnException does its work.
        std::lock_guard lock(pendingMutex);
        pending.swap(pendingExceptions);
    }
    for (auto& [message, trace] : pending) OnException(message, trace);
}

void SystemService::OnException(const std::string& logString, const std::string& stackTrace) {
    // Limits the trace to eight parameters. A trace of ten lines gives trace1 to trace7 with one
    // line each, and trace8 with the last three lines including their breaks. Empty lines between
    // pieces are skipped.
    constexpr size_t kMaxPieces = 8;
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pos < stackTrace.size()) {
        if (stackTrace[pos] == '\n') {
            ++pos;
            continue;
        }
        // Holds when seven pieces are stored, so the eighth takes everything that is left.
        if (pieces.size() + 1 == kMaxPieces) { // the last piece keeps the rest of the text
            pieces.push_back(stackTrace.substr(pos));
            break;
        }
        size_t end = stackTrace.find('\n', pos);
        if (end == std::string::npos) end = stackTrace.size();
        pieces.push_back(stackTrace.substr(pos, end - pos));
        pos = end;
    }
    std::vector<Analytics::Param> parameters{Analytics::Param("message", logString)};
    std::string text = "Send Error to Firebase: " + logString + "\n";
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string name = "trace" + std::to_string(i + 1);
        text += "\t" + name + ": " + pieces[i] + "\n";
        parameters.emplace_back(name, pieces[i]);
    }
    Error(text);
    analytics->AddEvent("zq_exception", std::move(parameters));
}

int64_t SystemService::GetDirectoryCreateTimestamp(const std::string& path) {
    Info("GetDirectoryCreateTimestamp : " + path);
    try {
        std::optional<int64_t> seconds = engine::DataPaths::DirectoryCreationTime(path);
        // Zero stands for an unknown time, both here and after an exception; GetInstallTimestamp
        // leaves such results out.
        if (!seconds) return 0;
        // Seconds become microseconds: 5 turns into 5000000.
        int64_t value = *seconds * 1000000;
        Info("\t" + DateText::General(*seconds) + " -> " + std::to_string(value));
        return value;
    } catch (const std::exception& e) {
        engine::Log::Exception(e, "SystemService.GetDirectoryCreateTimestamp");
        return 0;
    }
}

int64_t SystemService::GetInstallTimestamp() const {
    // Starts at the largest value, so the first known time replaces it and the earliest one
    // remains.
    int64_t best = INT64_MAX;
    try {
        namespace fs = std::filesystem;
        std::string data = engine::DataPaths::DataDir();
        std::string assets;
        // Takes the first resource root that is a directory; if there is none, assets stays empty
        // and the loop below skips it and its parent.
        for (const std::string& root : engine::Resources::Roots())
            if (fs::is_directory(root)) {
                assets = root;
                break;
            }
        std::string parentOfData = fs::path(data).lexically_normal().parent_path().string();
        std::string parentOfAssets = assets.empty() ? "" : fs::path(assets).lexically_normal().parent_path().string();
        for (const std::string& dir : {parentOfData, parentOfAssets, data, assets}) {
            if (dir.empty()) continue;
            int64_t t = GetDirectoryCreateTimestamp(dir);
            // Without this test an unknown time of 0 would win as the earliest.
            if (t != 0) best = std::min(best, t);
        }
    } catch (const std::exception& e) { engine::Log::Exception(e, "SystemService.GetInstallTimestamp"); }
    return best;
}

void SystemService::SetEnableFpsView(bool enabled) {
    // The view is created when first enabled. Disabling it before that does nothing.
    if (!fpsView && enabled) fpsView = CreateWindow<FpsView>(FpsView::kTemplate);
    if (auto* view = fpsView.get()) enabled ? view->Show(this) : view->Hide();
}

void SystemService::SetEnableLevelMoveDebug(bool enabled) {
    if (auto* root = levelButtonsRoot.get())
        root->SetActive(enabled);
    else
        Error("SystemService.SetEnableLevelMoveDebug: no levelButtonsRoot is set");
}

void SystemService::ShowMediationDebugger() {
    if (!adService) return MissingService("ShowMediationDebugger", "ad service");
    adService->ShowMediationDebugger();
}

void SystemService::ShowCreativeDebugger() {
    if (!adService) return MissingService("ShowCreativeDebugger", "ad service");
    adService->ShowCreativeDebugger();
}

void SystemService::HideBanner() {
    if (!adService) return MissingService("HideBanner", "ad service");
    adService->HideBanner();
}

void SystemService::RequestInAppReviewForDebug() {
    if (!storeReview) return MissingService("RequestInAppReviewForDebug", "store review");
    // Does not set reviewRequested, so the regular request in CoTryShowInterstitial still takes
    // place.
    engine::StartRoutine(this, storeReview->CoRequestReview());
}

void SystemService::InitNoConnectionWindow(float torrelanceSeconds) {
    // Until this has been called there is no window, and CoTryShowInterstitial goes on without the
    // connection check.
    noConnectionWindow = CreateWindow<Pelmo::NoConnectionWindow>(Pelmo::NoConnectionWindow::kTemplate);
    if (auto* window = noConnectionWindow.get()) window->ManualStart(torrelanceSeconds);
}

void SystemService::ShowDebugMenu() {
    // Created and started at first use, then reused. If the template fails to load, debugMenu
    // stays null and the next call tries again.
    if (!debugMenu) {
        debugMenu = CreateWindow<Pelmo::DebugMenuBase>(debugMenuTemplate);
        if (auto* menu = debugMenu.get()) menu->ManualStart(this);
    }
    if (auto* menu = debugMenu.get()) menu->Show();
}

void SystemService::OnPrevLevelButtonClicked() {
    if (OnPrevLevelButton) OnPrevLevelButton();
}

void SystemService::OnNextLevelButtonClicked() {
    if (OnNextLevelButton) OnNextLevelButton();
}

void SystemService::ResetSaveData() {
    // With no entries the new record would be marked as assigned without holding any group.
    if (lastSetAbTestEntries.empty()) {
        Error("No AB TestEntries Set. ResetSaveData() is ignored.");
        return;
    }
    // Lifted so that the Save inside InitializeAbTests can write the new record. It is set again
    // at the end, so nothing the running game still holds can overwrite that record before a
    // restart.
    onceSaveDataReseted = false;
    saveData = SaveData(resolutionSettings.defaultUrpDpi, false);
    InitializeAbTests(lastSetAbTestEntries);
    engine::Log::Warning("SaveData has been reseted. REBOOT APPLICATION.");
    onceSaveDataReseted = true;
}

void SystemService::CheckAdjustNewAttStatus() {
    if (!adjust) return MissingService("CheckAdjustNewAttStatus", "attribution wrapper");
    adjust->CheckNewAttStatus();
}

void SystemService::Save() {
    if (onceSaveDataReseted) {
        Error("SaveData has been reseted. REBOOT APPLICATION. Save() is ignored.");
        return;
    }
    try {
        // SetString hands the text to the store and PlayerPrefs::Save below writes it out. If the
        // conversion throws, the store keeps its earlier record and the notice stays as it is.
        engine::PlayerPrefs::SetString(kSaveKey, engine::ToJsonText(saveData));
    } catch (const std::exception& e) {
        engine::Log::Exception(e, "SystemService.Save");
        return;
    }
    // What could not be written stays pending in the store and goes with the next save.
    UpdateSaveNotice(engine::PlayerPrefs::Save());
}

void SystemService::UpdateSaveNotice(bool saved) {
    const bool readOnly = engine::PlayerPrefs::ReadOnly();
    // A read-only store counts as not saved, whatever result was passed in.
    if (saved && !readOnly) {
        if (auto* notice = saveNotice.get(); notice && notice->Visible()) {
            notice->Hide();
            Info("SaveNotice: progress is saved again");
        }
        return;
    }
    // Created at the first failure and reused afterwards. If the template is missing, the error is
    // logged and the next failed save tries again.
    if (!saveNotice) {
        try {
            engine::GameObject* copy = engine::Instantiate(engine::Resources::LoadTemplate(SaveNotice::kTemplate));
            saveNotice = copy->GetComponentInChildren<SaveNotice>(true);
        } catch (const engine::ResourceError& e) { Error(std::string("SystemService: ") + e.what()); }
    }
    const char* message = readOnly ? SaveNotice::kReadOnlyText : SaveNotice::kSaveFailedText;
    // Repeated failures with the same message change nothing and log no further warning; a
    // different message replaces the one on show.
    if (auto* notice = saveNotice.get(); notice && !(notice->Visible() && notice->Message() == message)) {
        notice->Show(message);
        std::string line = message;
        // The message has a line break for the screen; the log gets it on one line.
        std::replace(line.begin(), line.end(), '\n', ' ');
        engine::Log::Warning("SaveNotice: " + line);
    }
}

} // namespace Pelmo::HyperCasual
