// Starts the analytics queue and the attribution service as soon as the app runs, so the first-open and
// session-start events are recorded before the service hub starts; the hub then takes both over and the
// kit only counts play time and levels. Engine-driven: it runs every frame by itself.
#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "framework/services/analytics/AdjustWrapper.h"
#include "framework/services/analytics/Analytics.h"

namespace Pelmo::HyperCasual {

class CpiTestKit : public engine::Component {
    HP_COMPONENT(CpiTestKit)
public:
    static constexpr const char* kSaveKey = "Pelmo.HyperCasual.CpiTestKit.SaveData";
    static constexpr const char* kTemplate = "Pelmo/HyperCasual/Prefabs/CpiKit";

    enum class State { NotStarted = 0, Ready = 1, Released = 2 };

    struct SaveData {
        double totalPlayTime = 0;
        int levelIndex = 0;
        void Fields(engine::FieldVisitor& v) {
            engine::Field(v, "totalPlayTime", totalPlayTime);
            engine::Field(v, "levelIndex", levelIndex);
        }
    };

    // What the service hub takes over.
    struct InnerServices {
        AdjustWrapper* adjust = nullptr;
        std::unique_ptr<Analytics> analytics;
    };

    engine::ComponentRef<AdjustWrapper> adjust;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void Start() override { TryStart(); }
    void Update() override;

    // Starts once (state NotStarted only): reads the record, creates the queue, starts the attribution service.
    void TryStart();
    void OnLevelStart();
    void OnLevelEnd(bool justLooped);
    void OnApplicationPause(bool paused);
    InnerServices ReleaseInnerServices();

    State state() const { return state_; }
    const SaveData& saveData() const { return saveData_; }
    Analytics* analytics() const { return analytics_.get(); }

    // The running kit, or a new one from kTemplate (nullptr, logged, when the template cannot be loaded).
    static CpiTestKit* FindOrCreate();

private:
    SaveData saveData_;
    bool inSuspend = false;
    double levelStartTime = 0;
    double suspendStartTime = 0;
    State state_ = State::NotStarted;
    std::unique_ptr<Analytics> analytics_;

    void Save();
};

} // namespace Pelmo::HyperCasual
