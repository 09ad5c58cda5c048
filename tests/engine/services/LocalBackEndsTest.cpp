/*
 * Tests the local analytics and attribution services against a real database opened through
 * PlayerPrefs in a temporary folder. Calls that record something are checked by reading the tables
 * back with SQL. Answers delivered by callback arrive through the routine scheduler, so tests must
 * tick frames before expecting them. The last test covers the trimming of old event rows together
 * with their parameters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/LocalAttribution.h"
#include "engine/services/ServiceRecords.h"
#include "engine/storage/Database.h"
#include "engine/storage/PlayerPrefs.h"

using namespace engine;

namespace {
class LocalBackEnds : public ::testing::Test {
protected:
    std::string dir = (std::filesystem::temp_directory_path() / "hp_local_back_ends").string();
    // The folder is removed first as well, so that files left by an interrupted run can't add rows
    // to the queries.
    void SetUp() override {
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(PlayerPrefs::Open(dir));
    }
    // Waiting routines are dropped before the store closes, so none is left to run against it, and
    // the folder goes last, once the database is closed.
    void TearDown() override {
        RoutineScheduler::Clear();
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
    // Runs n frames of 1/60 s. Time advances before the routines run, so they see the new frame's
    // clock.
    static void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            Time::Driver::BeginFrame(1.0f / 60, 1.0 / 60);
            RoutineScheduler::Tick();
        }
    }
};
} // namespace

TEST_F(LocalBackEnds, AnalyticsRecordsEventsParametersAndPropertiesAsBoundValues) {
    std::string status;
    LocalAnalytics::CheckAndFixDependenciesAsync([&](const std::string& s) { status = s; });
    // The callback must not run inside the call itself; the status is still empty until the first
    // tick.
    EXPECT_EQ(status, "");
    Tick(1);
    EXPECT_EQ(status, LocalAnalytics::kStatusAvailable);

    // The quote and the SQL inside this text would break or alter a statement built by joining
    // strings. It has to come back unchanged.
    AnalyticsParameter quote{"text", AnalyticsParameter::Kind::String, 0, 0, "it's'); DROP TABLE analytics_events;--"};
    AnalyticsParameter number{"n", AnalyticsParameter::Kind::Int, 42};
    LocalAnalytics::LogEvent("zq_test", {quote, number});
    LocalAnalytics::SetUserProperty("test_group_0", "Light_31");

    Database& db = *PlayerPrefs::Database();
    // The join gives one row per parameter, ordered by position, so the text parameter comes first
    // and the number second.
    Statement e = db.Prepare("SELECT e.name, p.name, p.type, p.value, e.recorded_at FROM analytics_events e JOIN "
                             "analytics_event_params p ON p.event_id = e.id ORDER BY p.position");
    ASSERT_TRUE(e.Step());
    EXPECT_EQ(e.Text(0), "zq_test");
    EXPECT_EQ(e.Text(3), quote.stringValue);
    EXPECT_GT(e.Double(4), 1.6e9);
    ASSERT_TRUE(e.Step());
    EXPECT_EQ(e.Text(2), "int");
    EXPECT_EQ(e.Int(3), 42);
    Statement p = db.Prepare("SELECT name, value FROM analytics_user_properties");
    ASSERT_TRUE(p.Step());
    EXPECT_EQ(p.Text(1), "Light_31");
}

TEST_F(LocalBackEnds, AttributionKeepsOneDeviceIdAndReportsAnOrganicInstall) {
    std::optional<AttributionRecord> got;
    LocalAttribution::Start({"apptoken1234", "production", true, [&](const AttributionRecord& r) { got = r; }});
    // Stops one frame short of the delay to show that the answer isn't early; the next single tick
    // must deliver it.
    Tick(LocalAttribution::kAttributionDelayFrames - 1);
    EXPECT_FALSE(got);
    Tick(1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->network, "Organic");
    EXPECT_EQ(got->adid, LocalAttribution::Adid());
    LocalAttribution::TrackEvent("tok", {{"event_name", "level_start"}});
    Statement st = PlayerPrefs::Database()->Prepare("SELECT e.token, p.key, p.value FROM attribution_events e JOIN "
                                                    "attribution_event_params p ON p.event_id = e.id");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "tok");
    EXPECT_EQ(st.Text(2), "level_start");
}

TEST_F(LocalBackEnds, AnalyticsCheckFailsWithoutADatabase) {
    // With the store closed there is no database to check, and the callback must still come, with
    // the unavailable status.
    PlayerPrefs::Close();
    Log::SetStderrEnabled(false);
    std::string status;
    LocalAnalytics::CheckAndFixDependenciesAsync([&](const std::string& s) { status = s; });
    Tick(1);
    Log::SetStderrEnabled(true);
    EXPECT_EQ(status, LocalAnalytics::kStatusUnavailable);
}

// The event tables keep a bounded number of rows: the oldest go first, their parameters with them.
TEST_F(LocalBackEnds, EventTablesKeepTheNewestRowsWithinTheBound) {
    Database& db = *PlayerPrefs::Database();
    LocalAnalytics::LogEvent("first", {});
    // Makes 31 events in all but only 30 parameters, since "first" has none.
    for (int i = 0; i < 30; ++i)
        LocalAnalytics::LogEvent("e" + std::to_string(i), {AnalyticsParameter{"i", AnalyticsParameter::Kind::Int, i}});
    // 31 rows exceed the bound of 20, so the table is cut to 18: e12 to e29 stay, each with its
    // one parameter, which also gives 18 parameter rows.
    ServiceRecords::KeepNewest(db, 20, "analytics_events", "analytics_event_params", "event_id");
    // A count query returns exactly one row, so a single Step is enough.
    auto count = [&](const char* sql) {
        Statement st = db.Prepare(sql);
        st.Step();
        return st.Int(0);
    };
    EXPECT_EQ(count("SELECT count(*) FROM analytics_events"), 18); // trimmed to nine tenths of the bound
    EXPECT_EQ(count("SELECT count(*) FROM analytics_events WHERE name = 'e29'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM analytics_events WHERE name = 'first'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM analytics_event_params"), 18);
    // Looks for orphans: parameters whose event has been deleted.
    EXPECT_EQ(
        count("SELECT count(*) FROM analytics_event_params WHERE event_id NOT IN (SELECT id FROM analytics_events)"),
        0);
    // Within the bound nothing goes.
    ServiceRecords::KeepNewest(db, 20, "analytics_events", "analytics_event_params", "event_id");
    EXPECT_EQ(count("SELECT count(*) FROM analytics_events"), 18);
    EXPECT_EQ(ServiceRecords::MaxRows(), 5000); // the shipped settings
}
