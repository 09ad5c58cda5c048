/*
 * Follows events, user properties and revenue from the analytics front end to its two receivers,
 * the analytics back end and attribution. Events wait in a queue until a back end is set and its
 * check has finished, and are then sent in the order they were added. The tests read the result
 * from the local database tables.
 */
#include "engine/services/LocalAttribution.h"
#include "framework/services/analytics/AdjustWrapper.h"
#include "framework/services/analytics/FirebaseWrapper.h"
#include "tests/framework/services/ServiceFixture.h"

namespace {
using A = hc::Analytics;
}

// Starts attribution but sets no analytics back end, so each test picks its own moment and kind.
class AnalyticsTest : public ServiceFixture {
protected:
    hc::AdjustWrapper* adjust = nullptr;
    std::unique_ptr<A> analytics;
    void SetUp() override {
        ServiceFixture::SetUp();
        adjust = engine::GameObject::Create("Adjust")->AddComponent<hc::AdjustWrapper>();
        adjust->ManualStart();
        analytics = std::make_unique<A>(adjust);
    }
};

TEST_F(AnalyticsTest, EventsWaitForTheBackEndAndGoOutInOrder) {
    analytics->AddEvent("first");
    analytics->AddEvent(A::EventType::LevelStart, {A::Param(A::ParamType::Index, 4)});
    // With false the wrapper needs a frame to finish its check; with true, as used further down,
    // it is ready at once and takes events without recording them.
    auto firebase = std::make_shared<hc::FirebaseWrapper>(false);
    analytics->SetFirebase(firebase);
    analytics->SetUserProperty({{{"test_group_0", "LevelTable_42"}}});
    analytics->TrySend();
    // The user property set above is not counted among the queued events.
    EXPECT_EQ(analytics->QueuedCount(), 2u); // the check is still running
    EXPECT_TRUE(AnalyticsEvents().empty());
    Frames(1);
    EXPECT_FALSE(firebase->Initializing());
    EXPECT_TRUE(firebase->Ready());
    analytics->TrySend();
    EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"first", "level_start"}));
    EXPECT_EQ(AnalyticsParams("level_start"), std::vector<std::string>{"index=4"});
    EXPECT_EQ(Column("SELECT name || '=' || value FROM analytics_user_properties"),
              std::vector<std::string>{"test_group_0=LevelTable_42"});
    EXPECT_EQ(AttributionParams("user_properties"),
              (std::vector<std::string>{"event_name=user_properties", "test_group_0=LevelTable_42"}));
    analytics->SetUserProperty({{{"test_group_0", "again"}}});
    EXPECT_EQ(Column("SELECT COUNT(*) FROM analytics_user_properties"), std::vector<std::string>{"1"});
}

TEST_F(AnalyticsTest, ParameterTextsAndStringRule) {
    analytics->SetFirebase(std::make_shared<hc::FirebaseWrapper>(false));
    Frames(1);
    std::string longText(150, 'x');
    // The 150 characters are cut to 99, a null value becomes an empty text, and the parameter with
    // the empty name is dropped.
    analytics->AddEvent("texts",
                        {A::Param("f", 1.5), A::Param("s", longText), A::Param("n", nullptr), A::Param("", 3)});
    auto attribution = AttributionParams("texts");
    ASSERT_EQ(attribution.size(), 5u); // the parameter without a name is skipped
    // Attribution puts two entries of its own in front, so the first parameter is at position 2
    // there and at 0 in the analytics record.
    EXPECT_EQ(attribution[2], "f=1.500000000000000000");
    EXPECT_EQ(attribution[3], "s=" + std::string(99, 'x'));
    EXPECT_EQ(attribution[4], "n=");
    auto recorded = AnalyticsParams("texts");
    EXPECT_EQ(recorded[1], "s=" + std::string(99, 'x'));
    // The emoji takes two UTF-16 units, so the text has 100. A cut at 99 would split the pair, so
    // the whole character goes and 98 remain.
    EXPECT_EQ(A::CutString(std::string(98, 'a') + "\xF0\x9F\x98\x80"), std::string(98, 'a')); // no half pair
}

TEST_F(AnalyticsTest, UnnamedCustomEventReachesOnlyAttributionAndDummyBackEndFlows) {
    analytics->SetFirebase(std::make_shared<hc::FirebaseWrapper>(true));
    analytics->AddEvent(A::EventType::Custom, "", {});
    analytics->AddEvent("named");
    EXPECT_EQ(analytics->QueuedCount(), 0u);
    EXPECT_TRUE(AnalyticsEvents().empty());
    // Sorting by event id keeps the order of sending, with the unnamed event first.
    EXPECT_EQ(Column("SELECT value FROM attribution_event_params WHERE key = 'event_name' ORDER BY event_id"),
              (std::vector<std::string>{"", "named"}));
}

TEST_F(AnalyticsTest, AttributionIsDeliveredAfterAFewFramesAndRevenueRecorded) {
    EXPECT_FALSE(adjust->Attribution());
    // One frame beyond the delay, so the delivery has certainly happened.
    Frames(engine::LocalAttribution::kAttributionDelayFrames + 1);
    ASSERT_TRUE(adjust->Attribution());
    EXPECT_EQ(adjust->Attribution()->Network, "Organic");
    EXPECT_EQ(adjust->Attribution()->AdId.size(), 32u);
    // The label must match what ToString writes letter by letter, including its spelling.
    EXPECT_NE(adjust->Attribution()->ToString().find("[AttributeionInfo]\n\tAdId: "), std::string::npos);
    EXPECT_NE(adjust->Attribution()->ToString().find("\tCostAmount: 0\n"), std::string::npos);
    analytics->SetFirebase(std::make_shared<hc::FirebaseWrapper>(true));
    analytics->AddRevenueEvent("interstitial", 0.25, "LocalNetwork", "unit", "p");
    EXPECT_EQ(Column("SELECT source || '|' || amount || '|' || currency || '|' || network FROM attribution_revenue"),
              std::vector<std::string>{"applovin_max_sdk|0.25|USD|LocalNetwork"});
}
