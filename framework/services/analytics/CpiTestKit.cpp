/*
 * Runs the analytics queue and the attribution wrapper from launch until ReleaseInnerServices
 * hands them over, and keeps the saved play time and level count. The state goes from NotStarted
 * to Ready to Released and not back. TryStart acts only in the first, and the level methods call
 * it themselves, so they may come before Start. Events are sent only while Ready, but counting and
 * saving go on after the release.
 */
#include "framework/services/analytics/CpiTestKit.h"

#include <algorithm>
#include <limits>

#include "engine/core/JsonRecord.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/storage/PlayerPrefs.h"
#include "framework/services/RecordBackup.h"

namespace Pelmo::HyperCasual {

HP_REGISTER_COMPONENT(CpiTestKit);

namespace {
engine::Handle<CpiTestKit>& Running() {
    static engine::Handle<CpiTestKit> kit;
    return kit;
}
} // namespace

void CpiTestKit::Fields(engine::FieldVisitor& v) { engine::Field(v, "adjust", adjust); }

void CpiTestKit::Awake() {
    setEngineDriven(true);
    // The first kit to wake stays the running one; the check in OnDestroy keeps a second copy from
    // clearing its handle.
    if (!Running()) Running() = engine::Handle<CpiTestKit>(this);
}

void CpiTestKit::OnDestroy() {
    if (Running() == this) Running().reset();
}

CpiTestKit* CpiTestKit::FindOrCreate() {
    if (CpiTestKit* kit = Running().get()) return kit;
    try {
        engine::GameObject* copy = engine::Instantiate(engine::Resources::LoadTemplate(kTemplate));
        if (CpiTestKit* kit = copy->GetComponent<CpiTestKit>()) return kit;
        engine::Log::Error(std::string(kTemplate) + ": the template has no CpiTestKit");
    } catch (const std::exception& e) { engine::Log::Error(e.what()); }
    return nullptr;
}

void CpiTestKit::TryStart() {
    if (state_ != State::NotStarted) return;
    std::string text = engine::PlayerPrefs::GetString(kSaveKey);
    bool loaded = false;
    if (!text.empty()) {
        engine::Log::Info("CpiTestKit.SaveData: " + text);
        try {
            // Read into a temporary, so a record that fails halfway leaves no half-filled
            // saveData_.
            SaveData read;
            engine::FromJsonText(text, read, kSaveKey);
            saveData_ = read;
            loaded = true;
        } catch (const std::exception& e) {
            engine::Log::Exception(e, "CpiTestKit.TryStart");
            // Has to come before Save() below, which overwrites the same key with a fresh record.
            RecordBackup::KeepUnreadable(kSaveKey, text);
        }
    }
    bool firstOpen = !loaded;
    if (firstOpen) {
        saveData_ = SaveData();
        // Saved at once so that the next run finds a record and does not report a first open
        // again. An unreadable record counts as a first open too.
        Save();
    }
    state_ = State::Ready;
    analytics_ = std::make_unique<Analytics>(adjust.get());
    // The new queue has no Firebase wrapper yet and holds these events, so none of them reaches
    // adjust before ManualStart below.
    analytics_->Initialize(firstOpen);
    if (adjust)
        adjust->ManualStart();
    else
        engine::Log::Error("CpiTestKit: no AdjustWrapper set; attribution is off");
}

void CpiTestKit::Update() {
    // Unscaled time counts on when the game is slowed or stopped, and the cap limits a long frame:
    // with a maximum of 0.1 s, a 5 s stall adds 0.1.
    saveData_.totalPlayTime += std::min(engine::Time::unscaledDeltaTime(), engine::Time::maximumDeltaTime());
    if (state_ != State::Ready) return;
    if (adjust) adjust->ManualUpdate();
    if (analytics_) analytics_->TrySend();
}

void CpiTestKit::OnLevelStart() {
    TryStart();
    levelStartTime = engine::Time::realtimeSinceStartup();
    if (state_ == State::Ready) {
        if (adjust) adjust->OnLevelStart();
        analytics_->AddEvent(Analytics::EventType::LevelStart,
                             {Analytics::Param("level_index", saveData_.levelIndex),
                              Analytics::Param("total_play_time", saveData_.totalPlayTime)});
    }
    Save();
}

void CpiTestKit::OnLevelEnd(bool justLooped) {
    TryStart();
    if (state_ == State::Ready) {
        if (adjust) adjust->OnLevelEnd(justLooped);
        // Sent before the count goes up, so start and end of a level carry the same index: both
        // send 4, and 5 is then saved.
        analytics_->AddEvent(Analytics::EventType::LevelEnd,
                             {Analytics::Param("level_index", saveData_.levelIndex),
                              Analytics::Param("total_play_time", saveData_.totalPlayTime)});
    }
    // The count stops at the largest value instead of wrapping round.
    if (saveData_.levelIndex < std::numeric_limits<int>::max()) ++saveData_.levelIndex;
    Save();
}

void CpiTestKit::OnApplicationPause(bool paused) {
    // Update adds play time without saving, so an app that is ended while paused would otherwise
    // lose the time since the last save.
    Save();
    double now = engine::Time::realtimeSinceStartup();
    if (paused) {
        inSuspend = true;
        suspendStartTime = now;
    } else if (inSuspend) {
        inSuspend = false;
        levelStartTime += now - suspendStartTime;
    }
}

CpiTestKit::InnerServices CpiTestKit::ReleaseInnerServices() {
    TryStart();
    // TryStart has run first, so the caller gets a started queue even before Start. The queue's
    // ownership moves out, while adjust is a plain pointer to the component; a second call returns
    // null for both.
    InnerServices services{adjust.get(), std::move(analytics_)};
    adjust = nullptr;
    state_ = State::Released;
    return services;
}

void CpiTestKit::Save() {
    engine::PlayerPrefs::SetString(kSaveKey, engine::ToJsonText(saveData_));
    engine::PlayerPrefs::Save();
}

} // namespace Pelmo::HyperCasual
