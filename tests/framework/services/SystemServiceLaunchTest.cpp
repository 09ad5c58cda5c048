/*
 * Starts the hub on a real store in a temporary folder and checks what it leaves there: the JSON
 * settings record under kSaveKey, the game's record nested inside it, and the analytics rows.
 * Records that matter at start-up are written before the launch, since that is when the hub reads
 * them. Relaunch drops the scene and reopens the store, so what is read afterwards came from disk,
 * and service pointers from the earlier run must not be used again. Frames give the hub time to
 * pass its events on before the rows are queried.
 */
#include <algorithm>
#include <thread>

#include "engine/platform/Application.h"
#include "tests/framework/services/ServiceFixture.h"

namespace {
std::vector<std::string> Keys(const std::string& json) {
    std::vector<std::string> keys;
    // Held in a local so that whatever asObject() returns by reference lives as long as the loop.
    engine::JsonValue parsed = engine::JsonValue::Parse(json);
    for (auto& [k, v] : parsed.asObject()) keys.push_back(k);
    return keys;
}

// std::count returns a signed number; the cast lets it be compared with unsigned literals.
size_t Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

// Stored records are found by these names, so renaming one loses its old value. The list is not
// alphabetical, so comparing it with Keys also fixes the order in which the fields are written.
const std::vector<std::string> kRecordKeys = {"totalPlayTime",
                                              "vibrationEnabled",
                                              "soundEnabled",
                                              "testGroupAssigned",
                                              "reviewRequested",
                                              "testGroupValues",
                                              "urpDpi",
                                              "msaa",
                                              "shadowCascadeEnabled",
                                              "firstOpenTime",
                                              "userData",
                                              "prevFps",
                                              "prevUrpDpi",
                                              "prevMsaa",
                                              "prevShadowCascadeEnabled",
                                              "dFpsPerReso"};
} // namespace

using LaunchTest = ServiceFixture;

TEST_F(LaunchTest, FirstLaunchRecordsGroupsAndEventsAndLaterLaunchKeepsThem) {
    FixtureTests tests;
    Launch(tests);
    // Five seconds of game time, for events that are sent after start-up.
    Frames(300);

    std::string stored = engine::PlayerPrefs::GetString(hc::SystemService::kSaveKey);
    EXPECT_EQ(Keys(stored), kRecordKeys);
    hc::SystemService::SaveData record;
    engine::FromJsonText(stored, record);
    EXPECT_TRUE(record.testGroupAssigned);
    EXPECT_TRUE(record.vibrationEnabled && record.soundEnabled);
    EXPECT_EQ(record.msaa, 1);
    EXPECT_FALSE(record.firstOpenTime.empty());
    // Slot 1 is shared by Camera, which is fixed, and Light, which is split; the split one is
    // recorded. Only the prefixes are compared because the drawn value varies, such as Table_42 or
    // Table_43.
    const std::vector<std::string> prefixes = {"Table_", "Light_", "Volume_"};
    ASSERT_EQ(record.testGroupValues.size(), prefixes.size());
    // rfind from position 0 can match only at the very start, so 0 means "starts with the prefix".
    for (size_t i = 0; i < prefixes.size(); ++i) EXPECT_EQ(record.testGroupValues[i].rfind(prefixes[i], 0), 0u);
    // Volume has a single value, so the draw cannot change it.
    EXPECT_EQ(tests.VolumeVersion, 6);

    auto events = AnalyticsEvents();
    EXPECT_EQ(Count(events, "zq_first_open"), 2u);
    EXPECT_EQ(Count(events, "zq_session_start"), 1u);
    EXPECT_EQ(Count(events, "zq_attribution"), 1u);
    auto firstOpen = AnalyticsParams("zq_first_open");
    // The two first-open events carry two parameters between them, listed by event id and then by
    // position.
    ASSERT_EQ(firstOpen.size(), 2u);
    EXPECT_EQ(firstOpen[0], "version=" + engine::Application::version());
    EXPECT_EQ(firstOpen[1].rfind("install_time=", 0), 0u);
    auto properties = Column("SELECT name || '=' || value FROM analytics_user_properties ORDER BY id");
    ASSERT_EQ(properties.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(properties[i], "test_group_" + std::to_string(i) + "=" + record.testGroupValues[i]);

    // The second run must keep the drawn groups and the first-open time. Event rows live in the
    // same store and add up over both runs: first open stays at 2 while session start goes from 1
    // to 2.
    Relaunch();
    FixtureTests again;
    Launch(again);
    Frames(10);
    hc::SystemService::SaveData later;
    engine::FromJsonText(engine::PlayerPrefs::GetString(hc::SystemService::kSaveKey), later);
    EXPECT_EQ(later.testGroupValues, record.testGroupValues);
    EXPECT_EQ(later.firstOpenTime, record.firstOpenTime);
    events = AnalyticsEvents();
    EXPECT_EQ(Count(events, "zq_first_open"), 2u);
    EXPECT_EQ(Count(events, "zq_session_start"), 2u);
}

TEST_F(LaunchTest, CorruptRecordIsKeptUnderBackupKeyAndAFreshRecordStarts) {
    // The closing brace is absent, so the text cannot be parsed although its beginning looks like
    // a proper record.
    const std::string corrupt = "{\"totalPlayTime\": 12.5, \"testGroupValues\": [\"LevelTable_43\"";
    engine::PlayerPrefs::SetString(hc::SystemService::kSaveKey, corrupt);
    engine::PlayerPrefs::Save();
    Relaunch();

    FixtureTests tests;
    hc::SystemService* service = Launch(tests);
    const std::string backup = std::string(hc::SystemService::kSaveKey) + ".Unreadable";
    EXPECT_TRUE(Logged(engine::LogLevel::Exception, hc::SystemService::kSaveKey));
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, backup));
    // The fresh record is complete: groups have been drawn for it, as on a first run.
    EXPECT_TRUE(service->CurrentSaveData().testGroupAssigned);

    Relaunch(); // the backup is on disk, next to the fresh record
    EXPECT_EQ(engine::PlayerPrefs::GetString(backup), corrupt);
    EXPECT_NE(engine::PlayerPrefs::GetString(hc::SystemService::kSaveKey), corrupt);
}

TEST_F(LaunchTest, SettingsRecordRoundTripsWithItsKeys) {
    hc::SystemService::SaveData record(250, true);
    // The empty value in the middle checks that the values after it keep their index.
    record.testGroupValues = {"LevelTable_43", "", "BaseVolume_6"};
    record.totalPlayTime = 1234.5678901234;
    // JSON inside a JSON string: its quotes have to be escaped on writing and restored on reading.
    record.userData = "{\"money\":1.5}";
    record.prevMsaa = 2;
    std::string text = engine::ToJsonText(record);
    EXPECT_EQ(Keys(text), kRecordKeys);
    hc::SystemService::SaveData back;
    engine::FromJsonText(text, back);
    // Comparing the texts covers each written field at once. A field left out of both would go
    // unnoticed here, which is why the keys are checked first.
    EXPECT_EQ(engine::ToJsonText(back), text);
    EXPECT_EQ(back.urpDpi, 250);
    EXPECT_TRUE(back.shadowCascadeEnabled);
}

TEST_F(LaunchTest, VerifyRepairsMissingMsaaAndDpi) {
    FixtureTests tests;
    // Zeros stand where a usable msaa and dpi are needed, and most other keys are absent; loading
    // must cope with both without logging an exception.
    engine::PlayerPrefs::SetString(hc::SystemService::kSaveKey, "{\"msaa\":0,\"urpDpi\":0,\"testGroupAssigned\":true}");
    auto* service = engine::GameObject::Create("S")->AddComponent<hc::SystemService>();
    engine::Screen::SetSize(1080, 2340);
    engine::Screen::SetDpi(420);
    service->ManualStart(nullptr, tests.CreateEntries());
    // The screen changes after the start, so the expected 1 and 250 must hold whatever size and
    // dpi it reports now.
    engine::Screen::SetSize(540, 960);
    engine::Screen::SetDpi(0);
    EXPECT_EQ(service->MsaaSamples(), 1);
    EXPECT_EQ(service->ScreenDpi(), 250);
    EXPECT_FALSE(Logged(engine::LogLevel::Exception, "SaveData"));
}

namespace {
// A levelIndex of 3 marks a default record, which a zero could not do as clearly. Fields serves
// both reading and writing, and its order is the order of the keys in the stored text.
struct GameRecord {
    double money = 0;
    int levelIndex = 3;
    void Fields(engine::FieldVisitor& v) {
        engine::Field(v, "money", money);
        engine::Field(v, "levelIndex", levelIndex);
    }
};
} // namespace

TEST_F(LaunchTest, GameRecordTravelsInsideTheSettingsRecordAndACorruptOneIsKept) {
    FixtureTests tests;
    hc::SystemService* service = Launch(tests);
    EXPECT_EQ(service->LoadUserData<GameRecord>().levelIndex, 3); // empty slot: a default record
    // 12.25 has an exact binary form, so both the text and the number can be compared for
    // equality.
    GameRecord saved{12.25, 9};
    ASSERT_TRUE(service->SaveUserData(saved));
    // The game's record is stored as a string, so the outer parse yields text and not a nested
    // object.
    auto stored = engine::JsonValue::Parse(engine::PlayerPrefs::GetString(hc::SystemService::kSaveKey));
    EXPECT_EQ(stored.find("userData")->asString(), "{\"money\":12.25,\"levelIndex\":9}");
    EXPECT_EQ(service->LoadUserData<GameRecord>().money, 12.25);

    // Valid JSON with the wrong type for money: the load falls back to a whole default record, and
    // the old text is kept under a key of its own so that a later save does not erase it.
    service->MutableSaveData().userData = "{\"money\": \"lots\"}";
    GameRecord loaded = service->LoadUserData<GameRecord>();
    EXPECT_EQ(loaded.levelIndex, 3);
    EXPECT_EQ(engine::PlayerPrefs::GetString(std::string(hc::SystemService::kSaveKey) + ".userData.Unreadable"),
              "{\"money\": \"lots\"}");
}

TEST_F(LaunchTest, DebugResetRefusesWithoutEntriesAndRefusesSavesAfterwards) {
    auto* bare = engine::GameObject::Create("Bare")->AddComponent<hc::SystemService>();
    // Without entries there is nothing to draw groups from, so the reset is refused.
    bare->ManualStart(nullptr, {});
    bare->ResetSaveData();
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "No AB TestEntries Set. ResetSaveData() is ignored."));
    Relaunch();

    FixtureTests tests;
    hc::SystemService* service = Launch(tests);
    service->ResetSaveData();
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "SaveData has been reseted. REBOOT APPLICATION."));
    std::string afterReset = engine::PlayerPrefs::GetString(hc::SystemService::kSaveKey);
    // The record written by the reset again has a value for each of the three indices.
    EXPECT_EQ(engine::JsonValue::Parse(afterReset).find("testGroupValues")->size(), 3u);
    // The setting changes in memory, but its save is refused, so the stored text must stay exactly
    // as the reset left it.
    service->SetEnableVibration(false);
    EXPECT_FALSE(service->VibrationEnabled());
    EXPECT_EQ(engine::PlayerPrefs::GetString(hc::SystemService::kSaveKey), afterReset);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "SaveData has been reseted. REBOOT APPLICATION. Save() is ignored."));
}

TEST_F(LaunchTest, ExceptionsReachAnalyticsAsZqExceptionWithTracePieces) {
    FixtureTests tests;
    Launch(tests);
    Frames(3); // the back end is ready
    std::string trace;
    for (int i = 1; i <= 20; ++i) trace += "at line " + std::to_string(i) + "\n\n";
    engine::Log::Exception("boom", trace);
    std::thread worker([] { engine::Log::Exception("from a worker", "job\n"); });
    // Joining first makes sure the worker's exception has been logged before the frame that passes
    // it on.
    worker.join();
    Frames(1);

    auto params = AnalyticsParams("zq_exception");
    ASSERT_EQ(params.size(), 9u + 2u);
    EXPECT_EQ(params[0], "message=boom");
    EXPECT_EQ(params[1], "trace1=at line 1");
    EXPECT_EQ(params[7], "trace7=at line 7");
    EXPECT_EQ(params[8].rfind("trace8=at line 8\n\nat line 9", 0), 0u);
    EXPECT_EQ(params[9], "message=from a worker");
    EXPECT_EQ(params[10], "trace1=job");
}

// An --ab override steers this run only: analytics hears the group the player was drawn into, and the override
// is said once even on a first run, where the values in force are worked out before and after the draw.
TEST_F(LaunchTest, OverridesSteerTheRunButAnalyticsHearsTheStoredGroups) {
    for (const bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "stored groups");
        // Ends the run of the previous pass before its stored values are deleted.
        Relaunch();
        engine::PlayerPrefs::DeleteAll();
        if (!firstRun) {
            hc::SystemService::SaveData record;
            record.testGroupAssigned = true;
            // Light_0 differs from the override 31, so a mix-up of the stored and the overridden
            // group would show.
            record.testGroupValues = {"Table_42", "Light_0", "Volume_6"};
            engine::PlayerPrefs::SetString(hc::SystemService::kSaveKey, engine::ToJsonText(record));
            engine::PlayerPrefs::Save();
        }
        // The message is counted per pass, so lines from earlier launches have to go.
        logs.clear();
        hc::AbTestOverrides::Set({{"Light", "31"}});
        FixtureTests tests;
        hc::SystemService* service = Launch(tests);
        Frames(120);
        EXPECT_EQ(tests.LightVersion, 31);

        hc::SystemService::SaveData record;
        engine::FromJsonText(engine::PlayerPrefs::GetString(hc::SystemService::kSaveKey), record);
        ASSERT_EQ(record.testGroupValues.size(), 3u);
        // Checked only with stored groups, as a first run may draw 31 by itself.
        if (!firstRun) { EXPECT_EQ(record.testGroupValues[1], "Light_0") << "the override is never stored"; }
        // Takes the newest row, because rows from the pass before may still be in the table.
        const auto reported = Column("SELECT value FROM analytics_user_properties WHERE name = 'test_group_1' "
                                     "ORDER BY id DESC LIMIT 1");
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], record.testGroupValues[1]);
        EXPECT_EQ(service->GetAbTestValueList().GetTestGroupIntValue(*tests.Find("Light")), 31);
        const auto said = std::count_if(logs.begin(), logs.end(), [](const auto& l) {
            return l.second.find("A/B test override for this run") != std::string::npos;
        });
        EXPECT_EQ(said, 1);
        // Overrides are global, so they are cleared before the next pass starts its own run.
        hc::AbTestOverrides::Set({});
    }
}

// A save that cannot be written brings up the notice and keeps the record in memory; the next save that
// works writes it and takes the notice down.
TEST_F(LaunchTest, FailedSaveShowsTheNoticeUntilASaveSucceedsAndNothingIsLost) {
    FixtureTests tests;
    hc::SystemService* service = Launch(tests);
    // Each save below uses another levelIndex, from 1 to 4, so the value read at the end tells
    // which save reached the disk.
    GameRecord record{5, 1};
    ASSERT_TRUE(service->SaveUserData(record));
    // The notice does not exist until a save fails, so null is the normal state here.
    EXPECT_EQ(service->GetSaveNotice(), nullptr) << "no notice while saving works";

    engine::PlayerPrefs::Close(); // the disk goes away
    record.levelIndex = 2;
    service->SaveUserData(record);
    ASSERT_NE(service->GetSaveNotice(), nullptr);
    EXPECT_TRUE(service->GetSaveNotice()->Visible());
    EXPECT_EQ(service->GetSaveNotice()->Message(), hc::SaveNotice::kSaveFailedText);
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "SaveNotice: Progress could not be saved."));
    record.levelIndex = 3;
    service->SaveUserData(record);
    EXPECT_TRUE(service->GetSaveNotice()->Visible()) << "it stays while saves fail";

    OpenStore(); // the disk is back: the next save point writes what was kept
    record.levelIndex = 4;
    service->SaveUserData(record);
    // The notice is hidden, not removed: the hub still returns it after the successful save.
    EXPECT_FALSE(service->GetSaveNotice()->Visible());
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "SaveNotice: progress is saved again"));
    Relaunch();
    hc::SystemService* again = Launch(tests);
    // Read after the store was reopened, so 4 comes from disk and not from the memory of the
    // earlier hub.
    EXPECT_EQ(again->LoadUserData<GameRecord>().levelIndex, 4);
}
