// The framework's service hub, one component of the game scene: the persisted settings record with the
// game's own record inside it, play time and per-level frame times, level events to analytics, the
// interstitial and store-review cadence, exceptions to analytics, A/B groups on first launch, rendering
// resolution tuning, vibration, and the small service canvas. Main thread only; the engine runs its
// per-frame work (Update) once ManualStart has run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/JsonRecord.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/Button.h"
#include "framework/debug/DebugMenuBase.h"
#include "framework/debug/FpsView.h"
#include "framework/debug/HiddenCommand.h"
#include "framework/services/RecordBackup.h"
#include "framework/services/SaveNotice.h"
#include "framework/services/ServiceConnections.h"
#include "framework/services/abtest/AbTestsBase.h"
#include "framework/services/ads/AdService.h"
#include "framework/services/analytics/Analytics.h"
#include "framework/services/haptics/IVibrator.h"
#include "framework/services/network/NoConnectionWindow.h"
#include "framework/services/review/StoreReview.h"
#include "framework/sound/SoundManager.h"

namespace Pelmo::HyperCasual {

class AdjustWrapper;
class CpiTestKit;
class FirebaseWrapper;

class SystemService : public engine::Component, public IVibrator {
    HP_COMPONENT(SystemService)
public:
    static constexpr const char* kSaveKey = "Pelmo.HyperCasual.SystemService.SaveData";
    static constexpr const char* kBuildVersionResource = "Pelmo/buildVersion";
    // Used when the display does not report its density.
    static constexpr float kFallbackDpi = 160;

    struct ResolutionSettings {
        std::vector<std::string> urpAssets; // names of the renderer's pipeline assets; empty: all of them
        float defaultUrpDpi = 250;
        float resolutionPremium = 0.1f;
        float shadowDistanceCasceded = 256;
        float shadowDistanceNonCasceded = 64;
        int minVmin = 480;
        bool shadowCascadeEnabled = false;
        float resolutionUpdateTimeThreshold = 8;
        float fpsResoRatioUpdate = 0.5f;
        float resoScorePower = 16;
        float resoScoreMsaaPower = 0.125f;
        float resoScoreCascadeFactor = 1.05f;

        float GetShadowDistance(bool cascaded) const {
            return cascaded ? shadowDistanceCasceded : shadowDistanceNonCasceded;
        }
        void Fields(engine::FieldVisitor& v);
    };

    // The persisted record; the keys are the field names in this order.
    struct SaveData {
        double totalPlayTime = 0;
        bool vibrationEnabled = true;
        bool soundEnabled = true;
        bool testGroupAssigned = false;
        bool reviewRequested = false;
        std::vector<std::string> testGroupValues;
        float urpDpi = 0;
        int msaa = 1;
        bool shadowCascadeEnabled = false;
        std::string firstOpenTime; // empty: absent
        std::string userData;      // the game's record as JSON text; empty: absent
        float prevFps = 0;
        float prevUrpDpi = 0;
        int prevMsaa = 0;
        bool prevShadowCascadeEnabled = false;
        float dFpsPerReso = 0;

        SaveData() = default;
        SaveData(float urpDpi, bool shadowCascadeEnabled);
        // Repairs a loaded record: msaa 0 becomes 1, urpDpi 0 becomes the argument.
        void Verify(float defaultUrpDpi);
        void Fields(engine::FieldVisitor& v);
    };

    // Author-set configuration.
    int reviewRequestTimeInSeconds = 1200;
    ResolutionSettings resolutionSettings;
    engine::ObjectRef canvasTransform;  // parent of the service windows
    engine::ObjectRef canvas;           // active only while something on it is visible
    engine::ObjectRef levelButtonsRoot; // the two debug level buttons; hidden at start
    engine::ComponentRef<engine::Button> prevLevelButton, nextLevelButton;
    engine::ComponentRef<Pelmo::HiddenCommand> hiddenCommand; // opens the debug menu
    engine::ComponentRef<Pelmo::SoundManager> soundManager;   // this object's own when not set
    engine::ComponentRef<AdService> adServiceComponent;       // "adService"; this object's own when not set
    std::string debugMenuTemplate = "Pelmo/Prefabs/DebugMenu";

    // The services in use. ManualStart connects the scene's ad service and the local store review unless
    // others were set before.
    IAdService* adService = nullptr;
    IStoreReview* storeReview = nullptr;

    // Run-time state.
    bool LastInterstitialShown = false;
    int BuildVersion = 0;
    std::function<void()> OnPrevLevelButton, OnNextLevelButton;

    ~SystemService() override;
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override; // the per-frame work, once started

    void ManualStart(CpiTestKit* cpiTestKit, ActiveAbTests abTestEntries,
                     std::function<void()> onTestGroupAssign = nullptr);
    // The assignment in force this run (stored values with any command-line overrides).
    AbTestValueList GetAbTestValueList() const;

    void OnLevelStart(bool sendEvent);
    void OnLevelEnd(bool sendEvent);
    void OnPastLevelEnd(bool sendEvent);
    void OnLevelFail(bool sendEvent);
    void OnPastLevelFail(bool sendEvent);

    engine::Routine CoTryShowInterstitial(float interval, std::optional<std::string> placement = std::nullopt);
    engine::Routine CoShowRewarded();
    void LoadRewarded();
    bool LastRewardedReceived() const;
    bool RewardedReady() const;
    bool InterstitialReady() const;
    bool AdPlaying() const;
    float InterstitialTimer() const { return interstitialTimer; }
    void ResetInterstitialTimer() { interstitialTimer = 0; }
    Pelmo::SoundManager* SoundManager() const { return soundManager.get(); }
    IVibrator* Vibrator() { return this; }

    // IVibrator
    bool HasVibrator() const override;
    bool VibrationEnabled() const override { return saveData.vibrationEnabled; }
    void SetEnableVibration(bool enabled) override;
    void VibrateWeak() override;
    void VibrateStrong() override;

    template <engine::HasFields T> bool SaveUserData(T& data);
    template <engine::HasFields T> T LoadUserData();
    bool HasUserData() const { return !saveData.userData.empty(); }

    bool HasHighPerformance() const { return saveData.urpDpi >= physicalDpi; }
    float ScreenDpi() const { return saveData.urpDpi; }
    int MsaaSamples() const { return saveData.msaa; }
    bool ShadowCascaded() const { return saveData.shadowCascadeEnabled; }

    void SetEnableFpsView(bool enabled);
    void SetEnableLevelMoveDebug(bool enabled);
    void ShowMediationDebugger();
    void ShowCreativeDebugger();
    void HideBanner();
    void RequestInAppReviewForDebug();
    void InitNoConnectionWindow(float torrelanceSeconds);
    void ShowDebugMenu();
    // The debug level buttons call these.
    void OnPrevLevelButtonClicked();
    void OnNextLevelButtonClicked();
    void ResetSaveData();
    void CheckAdjustNewAttStatus();
    void Save();

    int64_t GetInstallTimestamp() const;
    static int64_t GetDirectoryCreateTimestamp(const std::string& path);

    // Resolution tuning.
    float ApplyResolution(float dpi, int msaa, bool shadowCascadeEnabled);
    void TryChangeResolution(float avgFrameTime, bool downOnly);
    void TryApplyResolution(float newDpi, int newMsaa, bool newShadowCascadeEnabled, float fps);
    void UpResolution(float& dpi, int& msaa, bool& cascade) const;
    void DownResolution(float& dpi, int& msaa, bool& cascade) const;
    float CalcScoreDpi(float dpi, int msaa, bool cascade) const;
    float CalcResoScore(float fps, float dpi, int msaa, bool cascade, float maxFps) const;
    static int RoundUp4(int x) { return (x + 3) / 4 * 4; }
    void SetShadowDistanceOverride(float value);
    void ClearShadowDistanceOverride() { SetShadowDistanceOverride(0); }
    void UpdateShadowDistance();

    // For the debug menu and tests.
    Pelmo::DebugMenuBase* DebugMenu() const { return debugMenu.get(); }
    FpsView* GetFpsView() const { return fpsView.get(); }
    Pelmo::NoConnectionWindow* GetNoConnectionWindow() const { return noConnectionWindow.get(); }
    // The notice shown while progress is not being saved; null until it was first needed.
    SaveNotice* GetSaveNotice() const { return saveNotice.get(); }
    const SaveData& CurrentSaveData() const { return saveData; }
    SaveData& MutableSaveData() { return saveData; }
    Analytics* GetAnalytics() const { return analytics.get(); }
    AdjustWrapper* GetAdjust() const;
    bool Started() const { return started; }
    float LevelTime() const { return levelTime; }
    int LevelFrames() const { return levelFrames; }
    void SetPhysicalScreen(int width, int height, float dpi);

    // Per-frame work with this frame length (Update passes the engine's clamped frame time).
    void ManualUpdate(float dt);

private:
    SaveData saveData;
    std::unique_ptr<Analytics> analytics;
    std::shared_ptr<FirebaseWrapper> firebase;
    engine::Handle<AdjustWrapper> adjust;
    engine::Handle<Pelmo::DebugMenuBase> debugMenu;
    engine::Handle<Pelmo::NoConnectionWindow> noConnectionWindow;
    engine::Handle<FpsView> fpsView;
    engine::Handle<SaveNotice> saveNotice;
    std::unique_ptr<Pelmo::StoreReview> localStoreReview;
    bool attributionSent = false;
    float levelTime = 0;
    int levelFrames = 0;
    int physicalWidth = 0, physicalHeight = 0;
    float physicalDpi = 0;
    float interstitialTimer = 0;
    float shadowDistanceOverride = 0;
    ActiveAbTests lastSetAbTestEntries;
    bool onceSaveDataReseted = false;
    bool started = false;
    std::vector<std::string> valuesInForce; // testGroupValues with the command-line overrides
    std::vector<int> activeAssets;          // indices of the configured pipeline assets
    int logListener = 0;
    std::thread::id mainThread;
    std::mutex pendingMutex;
    std::vector<std::pair<std::string, std::string>> pendingExceptions; // logged on other threads

    void LoadSaveData();
    // Shows or hides the save notice after a save that did or did not reach the disk.
    void UpdateSaveNotice(bool saved);
    void InitializeAbTests(const ActiveAbTests& entries);
    void InitializeAbTest(const AbTestEntry& entry);
    void RefreshValuesInForce();
    engine::Routine CoStart();
    void OnLogReceived(engine::LogLevel level, const std::string& logString, const std::string& stackTrace);
    void OnException(const std::string& logString, const std::string& stackTrace);
    void FlushPendingExceptions();
    void SendAttribution();
    void UpdateCanvas();
    void LevelEvent(const char* logPrefix, std::optional<Analytics::EventType> type, const char* customName,
                    bool sendEvent);
    void ResolveAssets();
    void ConnectServices();
    // An instance of the template under the service canvas, with its component T; nullptr (logged) when the
    // template is missing or lacks T.
    template <class T> T* CreateWindow(const std::string& templatePath);
    static void MissingService(const char* call, const char* service);
};

template <engine::HasFields T> bool SystemService::SaveUserData(T& data) {
    try {
        saveData.userData = engine::ToJsonText(data);
    } catch (const std::exception& e) {
        engine::Log::Exception(e, "SystemService.SaveUserData");
        return false;
    }
    Save();
    return true;
}

template <engine::HasFields T> T SystemService::LoadUserData() {
    T record{};
    if (saveData.userData.empty()) return record;
    try {
        engine::FromJsonText(saveData.userData, record, std::string(kSaveKey) + ".userData");
        return record;
    } catch (const std::exception& e) {
        engine::Log::Exception(e, "SystemService.LoadUserData");
        RecordBackup::KeepUnreadable(std::string(kSaveKey) + ".userData", saveData.userData);
        return T{};
    }
}

} // namespace Pelmo::HyperCasual
