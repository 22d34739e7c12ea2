#include "libs/inmsg/exchange/MsgPolicy.h"
#include "libs/inmsg/store/PolicyStore.h"

#include "InmsgTestSupport.h"

using namespace inmsgtest;

namespace {

class PolicyFiles : public ::testing::Test {
protected:
    std::u16string Installation() const { return m_profile.Win("install/Message.policy"); }
    std::u16string Shared() const { return m_profile.Win("common/pol/Message.policy"); }
    std::u16string User() const { return m_profile.Win("data/pol/Message.policy"); }
    void Open()
    {
        ASSERT_TRUE(m_store.Open(Installation(), Shared(), User()));
    }
    std::u16string Value(const std::u16string& name) { return m_store.GetValueText(name); }

    Profile m_profile;
    FakeClock m_clock;
    WMCXPolicyStore m_store;
};

TEST_F(PolicyFiles, TheNewerOfUserAndSharedEntryWins)
{
    Open();
    // Only the first write after opening makes its file's folder.
    ASSERT_TRUE(m_store.SetValue(u"communication_request_type_message_tracking", u"opt-out", true));
    m_clock.AdvanceDays(1);
    fs::create_directories(m_profile.Path("data/pol"));
    ASSERT_TRUE(m_store.SetValue(u"communication_request_type_message_tracking", u"opt-in", false));
    EXPECT_EQ(Value(u"communication_request_type_message_tracking"), u"opt-in");
    m_clock.AdvanceDays(1);
    ASSERT_TRUE(m_store.SetValue(u"communication_request_type_message_tracking", u"disable", true));
    EXPECT_EQ(Value(u"communication_request_type_message_tracking"), u"disable");
    m_clock.AdvanceDays(1);
    ASSERT_TRUE(m_store.SetValue(u"communication_request_type_message_tracking", u"yes", false));
    EXPECT_EQ(Value(u"communication_request_type_message_tracking"), u"yes");
    // Both files are well-formed XML of their own.
    EXPECT_TRUE(XmllintAccepts(m_profile.Path("common/pol/Message.policy")));
    EXPECT_TRUE(XmllintAccepts(m_profile.Path("data/pol/Message.policy")));
    // Read back by a new store, as the next start does.
    WMCXPolicyStore again;
    ASSERT_TRUE(again.Open(Installation(), Shared(), User()));
    EXPECT_EQ(again.GetValueText(u"communication_request_type_message_tracking"), u"yes");
}

TEST_F(PolicyFiles, TheUsersOptOutIsNeverUndoneByTheServer)
{
    Open();
    ASSERT_TRUE(m_store.SetValue(u"auto_update", u"opt-out", false));
    m_clock.AdvanceDays(1);
    m_store.SetValue(u"auto_update", u"opt-in", true);
    EXPECT_EQ(Value(u"auto_update"), u"opt-out");
}

TEST_F(PolicyFiles, ConditionsAreEvaluatedAgainstTheContext)
{
    WriteFile(m_profile.Path("install/Message.policy"),
              "<policylist version=\"1\">"
              "<policy type=\"auto_update\" value=\"disable\" when=\"/productmanifest/licenseinfolist/licenseinfo[@language='DE']\" timestamp=\"\"/>"
              "</policylist>");
    WriteFile(m_profile.Path("data/pol/Message.policy"),
              "<policylist version=\"1\">"
              "<policy type=\"auto_update\" value=\"opt-out\" when=\"/productmanifest/licenseinfolist/licenseinfo[@language='FR']\" timestamp=\"5\"/>"
              "</policylist>");
    Open();
    // Before a context exists every conditional entry is skipped.
    EXPECT_EQ(Value(u"auto_update"), u"");
    m_store.SetContext(u"<productmanifest version=\"1\"><licenseinfolist><licenseinfo language=\"DE\"/></licenseinfolist></productmanifest>");
    EXPECT_EQ(Value(u"auto_update"), u"disable");
    m_store.SetContext(u"<productmanifest version=\"1\"><licenseinfolist><licenseinfo language=\"FR\"/></licenseinfolist></productmanifest>");
    EXPECT_EQ(Value(u"auto_update"), u"opt-out");
    // Names are literals: a quote in a name neither breaks nor changes the query.
    EXPECT_TRUE(m_store.SetValue(u"a\"b'c", u"v", false));
    EXPECT_EQ(Value(u"a\"b'c"), u"v");
    // A context that is not XML closes the store.
    m_store.SetContext(u"<broken");
    EXPECT_EQ(Value(u"auto_update"), u"");
    EXPECT_FALSE(m_store.SetValue(u"auto_update", u"opt-in", false));
}

TEST_F(PolicyFiles, WritesRefreshUserStampsAndKeepUnchangedServerEntries)
{
    Open();
    ASSERT_TRUE(m_store.SetValue(u"x", u"1", false));
    const std::string first = ReadFile(m_profile.Path("data/pol/Message.policy"));
    m_clock.AdvanceDays(1);
    ASSERT_TRUE(m_store.SetValue(u"x", u"1", false));
    EXPECT_NE(ReadFile(m_profile.Path("data/pol/Message.policy")), first);
    // The shared folder was not made by the first write (to the user's file): writes there fail.
    EXPECT_FALSE(m_store.SetValue(u"y", u"1", true));
    fs::create_directories(m_profile.Path("common/pol"));
    ASSERT_TRUE(m_store.SetValue(u"y", u"1", true));
    const std::string shared = ReadFile(m_profile.Path("common/pol/Message.policy"));
    m_clock.AdvanceDays(1);
    ASSERT_TRUE(m_store.SetValue(u"y", u"1", true));
    EXPECT_EQ(ReadFile(m_profile.Path("common/pol/Message.policy")), shared);
    WCHAR buffer[2] = {};
    int capacity = 2;
    EXPECT_TRUE(m_store.GetValue(u"y", buffer, capacity));
    EXPECT_EQ(capacity, 1);
    capacity = 1;
    EXPECT_FALSE(m_store.GetValue(u"y", buffer, capacity));
    EXPECT_TRUE(m_store.GetValue(u"y", nullptr, capacity));
    EXPECT_FALSE(m_store.SetValue(u"", u"1", false));
}

TEST_F(PolicyFiles, MessagePolicyAnswers)
{
    Open();
    MRVMCX::CMsgPolicy policy;
    // Without a store nothing is allowed and the user counts as opted out.
    EXPECT_FALSE(policy.IsAllowed(u"auto_update"));
    EXPECT_FALSE(policy.IsCommunicationOptedIn());
    policy.SetStore(&m_store);
    // A fresh installation: the first question writes "opt-in" and answers false.
    EXPECT_FALSE(policy.IsCommunicationOptedIn());
    EXPECT_EQ(Value(u"communication_option"), u"opt-in");
    EXPECT_TRUE(policy.IsCommunicationOptedIn());
    const struct {
        const char16_t* value;
        bool allowed;
    } cases[] = {{u"", true}, {u"yes", true}, {u"Disable", false}, {u"OPT-OUT", false}, {u"opt-in", true}};
    for (const auto& c : cases) {
        m_store.SetValue(u"auto_update", c.value, false);
        EXPECT_EQ(policy.IsAutoUpdateEnabled(), c.allowed) << U8(c.value);
    }
}

TEST_F(PolicyFiles, ServerPolicyResponses)
{
    Open();
    MRVMCX::CMsgPolicy policy;
    policy.SetStore(&m_store);
    m_store.SetValue(u"communication_option", u"opt-out", false);
    m_clock.AdvanceDays(1);
    const std::u16string ok =
        u"<multipart><response type=\"message_policy\" status=\"OK\"><messagepolicies>"
        u"<policy type=\"communication_option\" value=\"Opt-In\"/>"
        u"<policy type=\"communication_request_type_feature_usage_track\" value=\"opt-out\"/>"
        u"<policy type=\"new_switch\" value=\"7\"/></messagepolicies></response></multipart>";
    EXPECT_TRUE(policy.ApplyPolicyResponse(ok));
    EXPECT_EQ(Value(u"communication_option"), u"opt-out");
    EXPECT_FALSE(policy.IsFeatureUsageAllowed());
    EXPECT_EQ(Value(u"new_switch"), u"7");
    const std::u16string error =
        u"<multipart><response type=\"message_policy\" status=\"error\"><messagepolicies>"
        u"<policy type=\"new_switch\" value=\"8\"/></messagepolicies></response></multipart>";
    EXPECT_FALSE(policy.ApplyPolicyResponse(error));
    EXPECT_EQ(Value(u"new_switch"), u"7");
    EXPECT_FALSE(policy.ApplyPolicyResponse(u"not xml"));
    // The server's opt-out of communication is stored.
    m_store.SetValue(u"communication_option", u"opt-in", false);
    m_clock.AdvanceDays(1);
    policy.ApplyPolicyResponse(u"<multipart><response type=\"message_policy\" status=\"ok\"><messagepolicies>"
                               u"<policy type=\"communication_option\" value=\"opt-out\"/></messagepolicies></response></multipart>");
    EXPECT_FALSE(policy.IsCommunicationOptedIn());
}

} // namespace
