/*
 * Checks how the service turns a requested dpi, MSAA level and cascade flag into a render size and
 * a pipeline asset, and how it moves these settings up or down from measured frame times. The
 * fixture sets a 1080 x 2340 screen at 420 dpi, so a dpi of 420 means native resolution. Results
 * are read in three places: the recording graphics settings, the service's live save data and the
 * text stored in PlayerPrefs.
 */
#include "engine/platform/Application.h"
#include "tests/framework/services/ServiceFixture.h"

namespace {
// Ordered by shadow map size, and the expected asset numbers in the cases are indices into this
// list.
std::vector<engine::PipelineAsset> Assets() {
    return {{.name = "Low", .mainLightShadowmapResolution = 1024},
            {.name = "Mid", .mainLightShadowmapResolution = 2048},
            {.name = "High", .mainLightShadowmapResolution = 4096}};
}
} // namespace

class ResolutionTest : public ServiceFixture {
protected:
    engine::RecordingGraphicsSettings* graphics = nullptr;
    hc::SystemService* service = nullptr;

    void SetUp() override {
        ServiceFixture::SetUp();
        auto g = std::make_unique<engine::RecordingGraphicsSettings>(Assets());
        // The raw pointer is taken before ownership moves to GraphicsSettings, and it stays usable
        // until TearDown installs null.
        graphics = g.get();
        engine::GraphicsSettings::Install(std::move(g));
        // Screen and graphics are in place before Launch, so the service starts with them.
        engine::Screen::SetSize(1080, 2340);
        engine::Screen::SetDpi(420);
        FixtureTests tests;
        service = Launch(tests);
    }
    void TearDown() override {
        // Screen and graphics settings are global, so the changes are undone for the tests that
        // follow.
        engine::Screen::SetSize(540, 960);
        engine::Screen::SetDpi(0);
        engine::GraphicsSettings::Install(nullptr);
        ServiceFixture::TearDown();
    }
    // Parses the stored text rather than asking the service, so a test sees what was really saved
    // and not what is only in memory.
    hc::SystemService::SaveData Stored() const {
        hc::SystemService::SaveData s;
        engine::FromJsonText(engine::PlayerPrefs::GetString(hc::SystemService::kSaveKey), s);
        return s;
    }
};

// Both sides are scaled by dpi / 420 and rounded up to a multiple of four: 250 gives 642.9 and
// 1392.9, so 644 and 1396. For 150 the shorter side would be 386, so the dpi is raised to 480 /
// 1080 x 420 = 186.67. The longer side then picks the shadow map: 1040 is already too much for
// 1024, and 2340 too much for 2048.
TEST_F(ResolutionTest, AppliesScreenScaleWithMinimumSideAndMultiplesOfFour) {
    struct Case {
        float dpi;
        int msaa;
        int width, height;
        float applied;
        int asset, msaaSet;
    };
    const Case cases[] = {
        {250, 2, 644, 1396, 250.0f, 1, 2},  // longest side 1393 < 2048
        {150, 3, 480, 1040, 186.67f, 1, 1}, // shorter side raised to 480; msaa 3 is applied as 1
        {500, 4, 1080, 2340, 420.0f, 2, 4}, // never above native; 2340 needs the 4096 shadow map
    };
    for (const Case& c : cases) {
        // The returned dpi includes the limits but not the rounding to four: it stays 250 although
        // 644 pixels would be slightly more.
        float applied = service->ApplyResolution(c.dpi, c.msaa, false);
        EXPECT_NEAR(applied, c.applied, 0.01f) << c.dpi;
        EXPECT_EQ(graphics->ResolutionWidth(), c.width) << c.dpi;
        EXPECT_EQ(graphics->ResolutionHeight(), c.height) << c.dpi;
        EXPECT_EQ(graphics->ActivePipelineIndex(), c.asset) << c.dpi;
        EXPECT_EQ(graphics->PipelineAssets()[c.asset].msaaSampleCount, c.msaaSet) << c.dpi;
        EXPECT_EQ(graphics->PipelineAssets()[c.asset].shadowDistance, 64) << c.dpi;
    }
    // The override takes effect at once on the active asset, which is index 2 after the last case.
    service->SetShadowDistanceOverride(30);
    EXPECT_EQ(graphics->PipelineAssets()[2].shadowDistance, 30);
}

// Cascades are the top notch, above MSAA 4 at native dpi. Going down removes cascades first and
// then halves MSAA to 2. A dpi step is a factor of 1.1: 400 x 1.1 = 440 is cut to 420, and from
// there one step down gives 381.8.
TEST_F(ResolutionTest, StepsFollowTheNotchOrder) {
    float dpi = 420;
    int msaa = 4;
    bool cascade = false;
    service->UpResolution(dpi, msaa, cascade);
    EXPECT_FALSE(cascade); // cascades not allowed by the settings
    service->resolutionSettings.shadowCascadeEnabled = true;
    service->UpResolution(dpi, msaa, cascade);
    EXPECT_TRUE(cascade);
    service->DownResolution(dpi, msaa, cascade);
    service->DownResolution(dpi, msaa, cascade);
    EXPECT_FALSE(cascade);
    EXPECT_EQ(msaa, 2);
    dpi = 400, msaa = 1;
    service->UpResolution(dpi, msaa, cascade);
    EXPECT_EQ(dpi, 420); // capped at native
    service->DownResolution(dpi, msaa, cascade);
    EXPECT_NEAR(dpi, 420 / 1.1f, 1e-3f);
}

// 33.3 ms is 30 fps at dpi 250, against 60 fps remembered for 240. More pixels with fewer frames
// make dFpsPerReso negative, and the dpi drops one step to 227.27. What is remembered for next
// time is the setting that was measured, 250 at 30 fps, not the new one.
TEST_F(ResolutionTest, LowFrameRateStepsDownAndTheMemoryPersists) {
    auto& s = service->MutableSaveData();
    ASSERT_EQ(s.urpDpi, 250);
    s.prevFps = 60; // the last level ran at 60 fps on a slightly lower setting
    s.prevUrpDpi = 240;
    s.prevMsaa = 1;
    service->TryChangeResolution(1000.0f / 30, false);
    EXPECT_NEAR(service->ScreenDpi(), 250 / 1.1f, 0.01f);
    hc::SystemService::SaveData stored = Stored();
    EXPECT_NEAR(stored.prevFps, 30, 1e-3);
    EXPECT_EQ(stored.prevUrpDpi, 250);
    EXPECT_LT(stored.dFpsPerReso, 0);
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "TryApplyResolution: fps=30.00 dpi: 250 -> 227.27"));
}

TEST_F(ResolutionTest, HighFrameRateStepsUpButNeverWithDownOnly) {
    service->resolutionSettings.resoScorePower = 400; // sharp enough that the better option always wins
    for (bool downOnly : {true, false}) {
        // Set again in each round, so both start from the same dpi. One step up from there is 250
        // x 1.1 = 275.
        service->MutableSaveData().urpDpi = 250;
        service->TryChangeResolution(1000.0f / 60, downOnly);
        if (downOnly)
            EXPECT_EQ(service->ScreenDpi(), 250);
        else
            EXPECT_NEAR(service->ScreenDpi(), 275, 0.01f);
    }
}

TEST_F(ResolutionTest, UnchangedSettingsNeitherLogNorSave) {
    // The key is removed first, so finding it later could only mean that the call saved.
    engine::PlayerPrefs::DeleteKey(hc::SystemService::kSaveKey);
    logs.clear();
    const auto& s = service->CurrentSaveData();
    service->TryApplyResolution(s.urpDpi, s.msaa, s.shadowCascadeEnabled, 60);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(hc::SystemService::kSaveKey));
    EXPECT_TRUE(logs.empty());
    service->TryChangeResolution(0, false); // no measurement
    EXPECT_TRUE(logs.empty());
}

// Ten seconds of updates may trigger just one check during the level. The next OnLevelStart then
// judges the finished level by its average frame time and makes the second check, while a level
// with no time in between adds none.
TEST_F(ResolutionTest, LongLevelChecksDownOnlyOnceWhenCrossingAndFullyAtNextStart) {
    service->OnLevelStart(false);
    // Drops the messages of the first start, so they cannot be counted below.
    logs.clear();
    for (int i = 0; i < 60 * 10; ++i) service->ManualUpdate(1.0f / 60);
    int checks = 0;
    // Adds one for each message that begins with this text.
    for (auto& [l, m] : logs) checks += m.rfind("TryChangeResolution fps=", 0) == 0;
    EXPECT_EQ(checks, 1);
    service->OnLevelStart(false);
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "LevelStart: t=10.000 avgFrameTime=16.67"));
    service->OnLevelStart(false); // a level of no time changes nothing
    checks = 0;
    for (auto& [l, m] : logs) checks += m.rfind("TryChangeResolution fps=", 0) == 0;
    EXPECT_EQ(checks, 2);
}
