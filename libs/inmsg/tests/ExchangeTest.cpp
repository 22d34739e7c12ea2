#include "libs/inmsg/exchange/AutoUpdate.h"
#include "libs/inmsg/exchange/MessageData.h"
#include "libs/inmsg/jobs/DimJob.h"
#include "libs/inmsg/exchange/MsgUtil.h"
#include "libs/inmsg/exchange/SchemaValidation.h"
#include "libs/inmsg/exchange/Trackers.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/system/MsgCenterSequencer.h"
#include "libs/inmsg/xml/MessageQueries.h"

#include "InmsgTestSupport.h"

#include <regex>

using namespace inmsgtest;
using namespace MRVMCX;

namespace {

const std::u16string kKey = u"Software\\Orvanta 5.0\\Morvo";

class Exchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_server.Running())
            GTEST_SKIP() << "/usr/bin/python3 is not installed: no loopback message server";
        Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"MessageServerURL", m_server.Url("/msg"));
        Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"LicenseID", u"LIC1");
        Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"SourceID", u"SRC");
        Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"PCID", u"PC&1");
        Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"version", u"5.0");
        fs::create_directories(m_profile.Path("install"));
        m_data = CreateMessageData();
        ASSERT_NE(m_data, nullptr);
        McxStartArgs args;
        args.programFolder = m_profile.Win("install");
        args.settingsKey = kKey;
        args.productCode = u"KX05";
        args.productCode2 = u"KX05";
        ASSERT_NE(m_data->CreateSettingsCore(args), nullptr);
    }
    void TearDown() override
    {
        if (m_data)
            m_data->Release();
    }
    fs::path Cache(int n) const
    {
        return m_profile.Path("data/Morvo/Messages/LIC1_SRC/EN/MessageCache" + std::to_string(n));
    }
    std::string LastBody()
    {
        const auto requests = m_server.Requests();
        return requests.empty() ? std::string() : requests.back();
    }

    Profile m_profile;
    FakeClock m_clock{1700000000};
    TestServer m_server{m_profile.Path("srv")};
    IMessageData* m_data = nullptr;
};

// The machine-dependent values of the system information, replaced for comparison.
std::string Normalised(const std::string& request)
{
    static const std::regex machine(R"re((os_version|hwfpid|countrycode)="[^"]*")re");
    return std::regex_replace(request, machine, "$1=\"#\"");
}

std::string Reply(const std::string& parts)
{
    return "<?xml version='1.0' encoding='utf-8'?><multipart>" + parts + "</multipart>";
}

TEST_F(Exchange, ARequestIsAnsweredMergedCommittedAndConfirmed)
{
    // What the programs recorded before: two launches, message events and feature usage.
    m_data->IncrementLaunchCount();
    m_data->IncrementLaunchCount();
    m_data->NotifyMessageTracking(u"m1", u"push", u"Show");
    m_data->NotifyMessageTracking(u"m1", u"push", u"Show");
    m_data->NotifyMessageTracking(u"m2", u"push", u"Show");
    WMCXCoreBase* store = m_data->GetCore();
    for (const char16_t* feature : {u"A", u"A", u"A", u"B"})
        store->TrackFeatureUsage(feature);
    m_server.Serve("www/pic.png", "PICTURE-1");
    fs::last_write_time(m_profile.Path("srv/www/pic.png"), fs::file_time_type::clock::now() - std::chrono::hours(48));
    const std::string pic = ReadFile(m_profile.Path("srv/www/pic.png"));
    m_server.Serve("answer1.xml",
                   Reply("<response type='messages' status='ok' version='1'><messages>"
                         "<message id='m1' type='News' modified-timestamp='100'><contents>"
                         "<content type='body' localpath='m1/body.htm'>first body of m1</content></contents></message>"
                         "<message id='m2' type='News' modified-timestamp='100'><contents>"
                         "<content type='body' localpath='m2/body.htm'>first body of m2</content></contents></message>"
                         "<downloads><download url='" + U8(m_server.Url("/pic.png")) + "' localpath='img/pic.png'/></downloads>"
                         "</messages><messagelist ids=' m1 ,, m2'/></response>"
                         "<response type='message_tracking' status='ok'/>"
                         "<response type='feature_usage_track' status='OK'/>"
                         "<response type='message_policy' status='ok'><messagepolicies>"
                         "<policy type='communication_request_type_feature_usage_track' value='opt-out'/></messagepolicies></response>"
                         "<servercookies><cookie key='sess' value='a&amp;b'/><cookie key='' value='x'/></servercookies>"));
    m_server.Serve("answer2.xml",
                   Reply("<response type='messages' status='ok'><messages>"
                         "<message id='m2' type='News' modified-timestamp='101'><contents>"
                         "<content type='body' localpath='m2/body.htm'>second body of m2</content></contents></message>"
                         "<message id='m1' type='News' modified-timestamp='100'><contents>"
                         "<content type='body' localpath='m1/body.htm'>second body of m1</content></contents></message>"
                         "<downloads><download url='" + U8(m_server.Url("/pic.png")) + "' localpath='img/pic.png'/></downloads>"
                         "</messages><messagelist ids='m1,m2'/></response>"
                         "<servercookies><cookie key='sess' value='a&amp;b'/></servercookies>"));
    m_server.Routes(R"({"/msg": [{"file": "answer1.xml"}, {"file": "answer2.xml"}]})");

    KeyedString result = m_data->ExchangeMessages(false, false, true, false, true);
    ASSERT_TRUE(result.IsOk()) << U8(result.GetText());
    ASSERT_EQ(m_server.PostCount(), 1);
    WriteFile(m_profile.Path("request1.xml"), m_server.Post(1));
    EXPECT_TRUE(XmllintAccepts(m_profile.Path("request1.xml")));
    EXPECT_EQ(Normalised(m_server.Post(1)), ReadFile(std::string(QV_SOURCE_ROOT) + "/libs/inmsg/tests/data/exchange/request1.xml"));

    // The answer went into the cache that was not in use (2 is current on a fresh profile),
    // which is now the stored current one.
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey, u"CacheNumber"), 1);
    const fs::path messages1 = Cache(1) / "Messages";
    EXPECT_TRUE(XmllintAccepts(messages1 / "Messages.xml"));
    EXPECT_EQ(ReadFile(messages1 / "m1" / "body.htm"), "first body of m1");
    EXPECT_EQ(ReadFile(messages1 / "img" / "pic.png"), pic);
    EXPECT_FALSE(fs::exists(Cache(2) / "Messages" / "Messages.xml"));
    // Cookies are stored as they read (unescaped), an empty key is ignored.
    EXPECT_EQ(Profile::GetString(HKEY_CURRENT_USER, kKey + u"\\KVR\\ServerData", u"sess"), u"a&b");
    // The launch counter restarts after a messages answer "ok"; the reports were confirmed.
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey + u"\\msgsys", u"Launches"), 0);
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey + u"\\featureusg", u"A"), 0);
    // The server's policy answer is kept.
    WCHAR value[64] = {};
    int length = 64;
    EXPECT_TRUE(m_data->GetPolicyValue(u"communication_request_type_feature_usage_track", value, length));
    EXPECT_EQ(std::u16string(value), u"opt-out");

    // The next start uses cache 1 and writes cache 2; the stored stamp is the filter.
    m_data->Release();
    m_data = nullptr;
    SetUp();
    ASSERT_TRUE(m_data->GetMessagesDocument());
    m_data->NotifyMessageTracking(u"m2", u"page", u"Click");
    store = m_data->GetCore();
    store->TrackFeatureUsage(u"A");
    // The server file changes without a newer time: the download's condition keeps the copy.
    m_server.Serve("www/pic.png", "PICTURE-2");
    fs::last_write_time(m_profile.Path("srv/www/pic.png"), fs::file_time_type::clock::now() - std::chrono::hours(48));
    result = m_data->ExchangeMessages(false, false, true, false, true);
    ASSERT_TRUE(result.IsOk()) << U8(result.GetText());
    ASSERT_EQ(m_server.PostCount(), 2);
    const std::string second = m_server.Post(2);
    EXPECT_NE(second.find("<filter type=\"timestamp\" value=\"100\" />"), std::string::npos) << second;
    EXPECT_NE(second.find("<cookie key=\"sess\" value=\"a&amp;b\" />"), std::string::npos) << second;
    // The reported events were reset after the "ok": only the new one is sent.
    EXPECT_NE(second.find("<trackingactivitylist><trackingactivity source=\"page\" type=\"Click\">"
                          "<![CDATA[ m2-1; ]]></trackingactivity></trackingactivitylist></messagetracking>"),
              std::string::npos)
        << second;
    // Feature usage was turned off by the server's policy.
    EXPECT_EQ(second.find("feature_usage_track"), std::string::npos) << second;
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey, u"CacheNumber"), 2);
    const fs::path messages2 = Cache(2) / "Messages";
    // m1 carries the same stamp: it stays as stored with its page; m2 is newer: replaced, last.
    EXPECT_EQ(ReadFile(messages2 / "m1" / "body.htm"), "first body of m1");
    EXPECT_EQ(ReadFile(messages2 / "m2" / "body.htm"), "second body of m2");
    const std::string merged = ReadFile(messages2 / "Messages.xml");
    EXPECT_LT(merged.find("id=\"m1\""), merged.find("id=\"m2\""));
    EXPECT_NE(merged.find("modified-timestamp=\"101\""), std::string::npos);
    EXPECT_EQ(ReadFile(messages2 / "img" / "pic.png"), pic);
    bool conditional = false;
    for (const std::string& line : m_server.Requests())
        if (line.find("\"/pic.png\"") != std::string::npos && line.find("If-Modified-Since") != std::string::npos)
            conditional = true;
    EXPECT_TRUE(conditional);
    // The first cache is untouched by the second exchange.
    EXPECT_EQ(ReadFile(messages1 / "m2" / "body.htm"), "first body of m2");
}

TEST_F(Exchange, AVersionThreeAnswerIsFetchedFromTheProductsRedirect)
{
    m_server.Serve("elsewhere.xml",
                   Reply("<response type='messages' status='ok'><messages><message id='r1' modified-timestamp='5'/>"
                         "</messages><messagelist ids='r1'/></response>"));
    m_server.Serve("redirect.xml",
                   Reply("<response type='messages' status='Redirect' version='3'><redirects>"
                         "<redirect url='" + U8(m_server.Url("/other")) + "' licenseid='LIC1' sourceid='OTHER'/>"
                         "<redirect url='" + U8(m_server.Url("/elsewhere")) + "' licenseid='LIC1' sourceid='SRC'/>"
                         "</redirects></response><servercookies/>"));
    m_server.Routes(R"({"/msg": {"file": "redirect.xml"}, "/elsewhere": {"file": "elsewhere.xml"}})");
    const KeyedString result = m_data->ExchangeMessages(false, false, true, false, true);
    ASSERT_TRUE(result.IsOk()) << U8(result.GetText());
    const std::string stored = ReadFile(Cache(1) / "Messages" / "Messages.xml");
    EXPECT_NE(stored.find("id=\"r1\""), std::string::npos) << stored;
    // The redirect for a product this installation does not have is not fetched.
    for (const std::string& line : m_server.Requests())
        EXPECT_EQ(line.find("\"/other\""), std::string::npos);
}

TEST_F(Exchange, FailuresLeaveTheCachesAndTheCookiesAlone)
{
    struct Case {
        const char* routes;
        int key;
        const char16_t* text;
    } cases[] = {
        {R"({"/msg": {"status": 500, "body": "<multipart><servercookies><cookie key='k' value='v'/></servercookies></multipart>"}})",
         KeyedString::kNoResponse, u"No response from server"},
        {R"({"/msg": {"status": 200, "body": "not xml <"}})", KeyedString::kInvalidXml, u"Response is invalid XML"},
        {R"({"/msg": {"status": 200, "body": "<multipart><response type='messages' status='ok' version='7'/></multipart>"}})",
         KeyedString::kInvalidXml, u"Response is invalid XML - response version: 7"},
        {R"({"/msg": {"status": 200, "body": "<multipart><response type='messages' status='busy'> Try later </response><servercookies><cookie key='k' value='v'/></servercookies></multipart>"}})",
         KeyedString::kExtractFailed, u"Error extracting messages - Try later"},
        // A post is followed through a redirect, but not without end.
        {R"({"/msg": {"status": 302, "location": "/msg"}})", KeyedString::kNoResponse, u"No response from server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routes);
        m_server.Routes(c.routes);
        const KeyedString result = m_data->ExchangeMessages(false, false, true, false, true);
        EXPECT_EQ(result.GetKey(), c.key);
        EXPECT_EQ(result.GetText(), c.text);
        EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey, u"CacheNumber"), 2);
    }
    // Cookies are applied only from an answer that loaded (the "busy" one).
    EXPECT_EQ(Profile::GetString(HKEY_CURRENT_USER, kKey + u"\\KVR\\ServerData", u"k"), u"v");
    // The redirect loop ended after a bounded number of posts.
    EXPECT_LE(m_server.PostCount(), 4 + 11);
}

TEST_F(Exchange, DumpsAreWrittenOnlyWhenSwitchedOnAndAnswersMatchOurSchema)
{
    // The workflow pages with the four assets every window needs.
    std::string assets;
    for (const char* name : {"container", "kvr_css", "kvr_js", "workflowdef"}) {
        m_server.Serve(std::string("www/") + name, name);
        assets += std::string("<download name='") + name + "' url='" + U8(m_server.Url(std::string("/") + name)) +
                  "' localpath='pages/" + name + "'/>";
    }
    const std::string answer =
        Reply("<response type='messages' status='ok' version='3'><messages><message id='w1' modified-timestamp='1'/>"
              "</messages><wm:workflowmessages xmlns:wm='" + U8(kWorkflowNamespace) + "'><wm:workflowmessage id='f1' "
              "modified-timestamp='1'/><downloads>" + assets + "</downloads></wm:workflowmessages><messagelist ids='w1'/>"
              "<workflowmessagelist ids='f1'/></response><servercookies/>");
    m_server.Serve("answer.xml", answer);
    m_server.Routes(R"({"/msg": {"file": "answer.xml"}})");
    const fs::path dumps = m_profile.PrivateTemp();
    for (const char16_t* value : {u"enabled", u"Enabled (diagnostics)"}) {
        Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"CommunicationDump", value);
        const KeyedString result = m_data->ExchangeMessages(false, false, true, false, true);
        ASSERT_TRUE(result.IsOk()) << U8(result.GetText());
        const bool on = value[0] == u'E';
        EXPECT_EQ(fs::exists(dumps / "RequestDump.txt"), on);
        EXPECT_EQ(fs::exists(dumps / "ServerDump1.txt"), on);
    }
    EXPECT_EQ(ReadFile(dumps / "RequestDump.txt"), m_server.Post(2));
    EXPECT_EQ(ReadFile(dumps / "ServerDump1.txt"), answer);
    // The workflow messages went to the product's own file, well-formed like the others.
    EXPECT_TRUE(XmllintAccepts(Cache(1) / "Workflow" / "WorkflowMessages.xml"));
    EXPECT_NE(ReadFile(Cache(1) / "Workflow" / "WorkflowMessages.xml").find("f1"), std::string::npos);

    // The answer matches the installed schema; a changed one does not.
    EXPECT_TRUE(IsVersion3Response(m_profile.Win("srv/answer.xml")));
    const std::u16string schema = GetSchemaLocation(kKey, 0);
    EXPECT_TRUE(ValidateXMLFile(m_profile.Win("srv/answer.xml"), schema).IsOk());
    WriteFile(m_profile.Path("bad.xml"), Reply("<response type='messages'/><unexpected/>"));
    const KeyedString bad = ValidateXMLFile(m_profile.Win("bad.xml"), schema);
    EXPECT_EQ(bad.GetKey(), KeyedString::kInvalidXml);
    EXPECT_NE(bad.GetText().find(u"Error code:  "), std::u16string::npos) << U8(bad.GetText());
    EXPECT_EQ(ValidateXMLFile(m_profile.Win("bad.xml"), u"").GetText(),
              u"Response is invalid XML - could not add schema file to XMLSchemaCache60");
    // Off unless switched on.
    EXPECT_FALSE(ValidateServerResponse(m_profile.Win("srv/answer.xml"), kKey));
}

TEST_F(Exchange, LocalPathsStayInsideTheCache)
{
    m_server.Serve("www/pic.png", "PICTURE");
    const std::string url = U8(m_server.Url("/pic.png"));
    m_server.Serve("answer.xml",
                   Reply("<response type='messages' status='ok'><messages>"
                         "<message id='a' modified-timestamp='1'><contents>"
                         "<content type='body' localpath='a/ok.htm'>fine</content>"
                         "<content type='detail' localpath='../../../../../escaped.htm'>out</content>"
                         "</contents></message><downloads>"
                         "<download url='" + url + "' localpath='img/ok.png'/>"
                         "<download url='" + url + "' localpath='img\\..\\..\\..\\up.png'/>"
                         "<download url='" + url + "' localpath='C:\\drive.png'/>"
                         "<download url='" + url + "' localpath='\\\\server\\share\\unc.png'/>"
                         "</downloads></messages><messagelist ids='a'/></response>"));
    m_server.Routes(R"({"/msg": {"file": "answer.xml"}})");
    const KeyedString result = m_data->ExchangeMessages(false, false, true, false, true);
    EXPECT_TRUE(result.IsOk()) << U8(result.GetText());
    const fs::path messages = Cache(1) / "Messages";
    EXPECT_EQ(ReadFile(messages / "a" / "ok.htm"), "fine");
    EXPECT_EQ(ReadFile(messages / "img" / "ok.png"), "PICTURE");
    // Nothing was written anywhere else in the profile.
    for (const auto& entry : fs::recursive_directory_iterator(m_profile.Root())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name != "escaped.htm" && name != "up.png" && name != "drive.png" && name != "unc.png")
            << entry.path();
    }
}

TEST_F(Exchange, AnUpdatePageHandsItsFirstParameterBlockToTheJobSystem)
{
    WriteFile(m_profile.Path("msgs/upd7/detail.htm"),
              "<html><body>New version\r\n<dim_params title='First'><downloads/><runcommands run_option='r' "
              "install_ui_path='p'/></dim_params>\r\n<dim_params title='Second'></dim_params></body></html>");
    CMsgAutoUpdate update;
    update.SetJobSystem(m_data->GetCore());
    update.SetStorageKey(kKey);
    update.SetMessageFolder(m_profile.Win("msgs"));
    DocumentPtr doc;
    ASSERT_TRUE(LoadXmlText(u"<messages><message id='upd7' type='Update'/><message type='Update'/></messages>", doc));
    NodePtr message = SelectSingle(doc, u"//message[@id='upd7']");
    EXPECT_TRUE(update.IsJobDue(message));
    EXPECT_FALSE(update.IsJobDue(SelectSingle(doc, u"//message[not(@id)]")));
    update.ProcessUpdate(u"upd7/detail.htm", true);
    const fs::path params = m_profile.Path("common/Morvo/Downloads/LIC1_SRC/upd7/dim_params.xml");
    const std::string text = ReadFile(params);
    EXPECT_NE(text.find("First"), std::string::npos) << text;
    EXPECT_EQ(text.find("Second"), std::string::npos) << text;
    EXPECT_TRUE(XmllintAccepts(params));
    // The job folder can be read by every user but written only by its owner.
    EXPECT_EQ(fs::status(params.parent_path()).permissions() & (fs::perms::group_write | fs::perms::others_write),
              fs::perms::none);
    // A job the user cancelled is not due again.
    CDimJobInfo info;
    info.SetBaseKey(kKey);
    info.SetName(u"upd7");
    info.SetCanceled(true);
    EXPECT_FALSE(update.IsJobDue(message));
    // A page outside the message folder is not read.
    fs::remove(params);
    update.ProcessUpdate(u"../msgs/upd7/detail.htm", true);
    EXPECT_FALSE(fs::exists(params));
}

TEST_F(Exchange, TheMessageCentreStepsNewestFirstAndWrapsRound)
{
    WriteFile(Cache(2) / "Messages" / "Messages.xml",
              "<messages><message id='a' modified-timestamp='5'/><message id='b' modified-timestamp='9'/>"
              "<message id='c' modified-timestamp='9'/><message id='d'/></messages>");
    DocumentPtr doc = m_data->GetMessagesDocument();
    ASSERT_TRUE(doc);
    auto* sequencer = new WMsgCenterIterativeSequencer(m_data);
    ASSERT_TRUE(sequencer->SetMessages(doc));
    sequencer->SetCurrentMessageID(u"c");
    EXPECT_EQ(GetMessageId(sequencer->GetNextMessage()), u"c");
    std::vector<std::u16string> ids;
    sequencer->GetSequence(ids);
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"b", u"c", u"a", u"d"}));
    EXPECT_EQ(GetMessageId(sequencer->GetNextMessage()), u"a");
    EXPECT_EQ(GetMessageId(sequencer->GetNextMessage()), u"d");
    EXPECT_EQ(GetMessageId(sequencer->GetNextMessage()), u"b");
    // An id that no longer exists restarts from the newest.
    sequencer->SetCurrentMessageID(u"gone");
    EXPECT_EQ(sequencer->GetNextMessageID(), u"b");
    sequencer->Release();
}

TEST_F(Exchange, ASecondExchangeWhileOneRunsAnswersAtOnce)
{
    m_server.Routes(R"({"/msg": {"body": "<multipart/>"}})");
    // An exchange of another program of the same logon holds the lock.
    HANDLE running = CreateMutexW(nullptr, TRUE, kExchangeMutexName);
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(m_data->IsExchangeRunning());
    const KeyedString result = m_data->ExchangeMessages(false, false, true, false, true);
    EXPECT_EQ(result.GetKey(), KeyedString::kUnknownError);
    EXPECT_EQ(result.GetText(), u"Uknown error occured");
    EXPECT_EQ(m_server.PostCount(), 0);
    ReleaseMutex(running);
    CloseHandle(running);
    EXPECT_FALSE(m_data->IsExchangeRunning());
    EXPECT_EQ(m_data->ExchangeMessages(false, false, true, false, true).GetKey(), KeyedString::kExtractFailed);
    EXPECT_EQ(m_server.PostCount(), 1);
}

} // namespace
