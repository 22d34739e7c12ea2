#include "libs/inmsg/exchange/Trackers.h"

#include "InmsgTestSupport.h"

using namespace inmsgtest;

namespace {

const std::u16string kKey = u"Software\\InmsgTest";

TEST(FeatureTracker, CountsReportsAndResets)
{
    Profile profile;
    WFeatureTracker tracker;
    tracker.Initialize(kKey);
    EXPECT_EQ(tracker.BuildRequest(), u"");
    for (int i = 0; i < 3; ++i)
        tracker.IncrementUsage(u"A");
    tracker.IncrementUsage(u"B");
    Profile::SetDword(HKEY_CURRENT_USER, kKey + u"\\featureusg", u"C", 70000);
    Profile::SetString(HKEY_CURRENT_USER, kKey + u"\\featureusg", u"S", u"text");
    EXPECT_EQ(tracker.BuildRequest(),
              u"<request version=\"1\" type=\"feature_usage_track\">\n<feature_usage_list>\n"
              u"<feature_usage id=\"A\" usagecount=\"3\" />\n<feature_usage id=\"B\" usagecount=\"1\" />\n"
              u"<feature_usage id=\"C\" usagecount=\"70000\" />\n</feature_usage_list>\n</request>\n");
    EXPECT_TRUE(tracker.OnResponseStatus(u"failed"));
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey + u"\\featureusg", u"A"), 3);
    EXPECT_TRUE(tracker.OnResponseStatus(u"OK"));
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey + u"\\featureusg", u"A"), 0);
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey + u"\\featureusg\\Totals", u"A"), 3);
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey + u"\\featureusg\\Totals", u"B"), 1);
    EXPECT_EQ(tracker.BuildRequest(), u"");
}

TEST(MessageTracker, ReportsActivitiesAndConfirmsThem)
{
    Profile profile;
    FakeClock clock(1700000000);
    MRVMCX::WMsgTracker tracker;
    tracker.Initialize(kKey);
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey + u"\\msgtracking", u"Version"), 2);
    EXPECT_EQ(tracker.BuildRequest(),
              u"<request version=\"2\" type=\"message_tracking\">\n<messagetracking></messagetracking>\n</request>\n");
    tracker.TrackEvent(u"m1", u"push", u"Show");
    tracker.TrackEvent(u"m1", u"push", u"Show");
    tracker.TrackEvent(u"m2", u"push", u"Show");
    tracker.SetCustomData(u"m2", u"answer", u"a&b");
    EXPECT_EQ(tracker.BuildRequest(),
              u"<request version=\"2\" type=\"message_tracking\">\n<messagetracking>"
              u"<trackingdatalist><trackingdata id=\"m1\" timestamp=\"1700000000\"></trackingdata>"
              u"<trackingdata id=\"m2\" timestamp=\"1700000000\"><item name=\"answer\" value=\"a&amp;b\"/></trackingdata>"
              u"</trackingdatalist><trackingactivitylist><trackingactivity source=\"push\" type=\"Show\">"
              u"<![CDATA[ m1-2;m2-1; ]]></trackingactivity></trackingactivitylist></messagetracking>\n</request>\n");
    // An event while the report is out is reported the next time.
    tracker.TrackEvent(u"m1", u"push", u"Show");
    tracker.OnResponseStatus(u"ok");
    EXPECT_EQ(tracker.BuildRequest(),
              u"<request version=\"2\" type=\"message_tracking\">\n<messagetracking><trackingactivitylist>"
              u"<trackingactivity source=\"push\" type=\"Show\"><![CDATA[ m1-1; ]]></trackingactivity>"
              u"</trackingactivitylist></messagetracking>\n</request>\n");
    EXPECT_TRUE(tracker.HasEvent(u"m1", u"push", u"Show"));
    EXPECT_FALSE(tracker.HasEvent(u"m1", u"", u"Click"));
    tracker.TrackEvent(u"m1", u"page", u"Click");
    EXPECT_TRUE(tracker.HasEvent(u"m1", u"", u"Click"));
    EXPECT_FALSE(tracker.IsDoNotDisplay(u"m1"));
    tracker.SetDoNotDisplay(u"m1");
    EXPECT_TRUE(tracker.IsDoNotDisplay(u"m1"));
}

} // namespace
