#include "libs/inmsg/exchange/MsgUtil.h"
#include "libs/inmsg/interface/XIPMImpl.h"
#include "libs/inmsg/store/MCXCore.h"

#include "InmsgTestSupport.h"

using namespace inmsgtest;

namespace {

const std::u16string kKey = u"Software\\Orvanta 5.0\\Morvo";

long long Elapsed(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

TEST(Interface, AFreshProfileStartsCountsTheLaunchAndReleasesWithoutAServer)
{
    Profile profile;
    CXIPMImpl ipm;
    ASSERT_EQ(ipm.IPM_Init(0), 1);
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey + u"\\msgsys", u"Launches"), 1);
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey, u"totallaunchcount"), 1);
    const auto start = std::chrono::steady_clock::now();
    ipm.IPM_Release();
    EXPECT_LT(Elapsed(start), 4000);
    // Without "MessageServerURL" nothing is exchanged: no cache was written.
    EXPECT_FALSE(fs::exists(profile.Path("data/Morvo/Messages/KX05/EN/MessageCache1/Messages/Messages.xml")));

    CXIPMImpl again;
    ASSERT_EQ(again.IPM_Init(0), 1);
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kKey + u"\\msgsys", u"Launches"), 2);
    again.IPM_Release();
}

TEST(Interface, ReleaseStopsARetrievalThatWaitsForTheServer)
{
    Profile profile;
    TestServer server(profile.Path("srv"));
    if (!server.Running())
        GTEST_SKIP() << "/usr/bin/python3 is not installed: no loopback message server";
    // The server takes far longer to answer than a program may wait at exit.
    server.Routes(R"({"/msg": {"delay": 20, "body": "<multipart/>"}})");
    Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"MessageServerURL", server.Url("/msg"));
    CXIPMImpl ipm;
    ASSERT_EQ(ipm.IPM_Init(0), 1);
    // Wait until the post is on its way.
    for (int i = 0; i < 400 && server.PostCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(server.PostCount(), 1);
    HANDLE probe = OpenMutexW(SYNCHRONIZE, FALSE, MRVMCX::kExchangeMutexName);
    EXPECT_NE(probe, nullptr);
    if (probe)
        CloseHandle(probe);
    const auto start = std::chrono::steady_clock::now();
    ipm.IPM_Release();
    // 500 ms for the retrieval, 500 ms more once told to stop, and slack for a loaded machine:
    // far from the 20 s the answer would take.
    EXPECT_LT(Elapsed(start), 3000);
    // The exchange lock went with it.
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, MRVMCX::kExchangeMutexName), nullptr);
}

TEST(Interface, TheSettingsPageReadsAndWritesThePolicy)
{
    Profile profile;
    EXPECT_EQ(MessagingLanguageCode(45084), u"EN");
    EXPECT_EQ(MessagingLanguageCode(45087), u"DE");
    CXIPMImpl ipm;
    ASSERT_EQ(ipm.IPM_Init(0), 1);
    CXIPMMessageSettingsDlg page(ipm.GetIPMMessaging(), nullptr);
    EXPECT_EQ(page.GetCommOptInOutState(), eOptIn);
    page.SetCommOptInOutState(eOptOut);
    page.SetAutoDownloadState(eOptOut);
    EXPECT_EQ(page.GetCommOptInOutState(), eOptOut);
    EXPECT_EQ(page.GetAutoDownloadState(), eOptOut);
    // Only the exact word opts out.
    ipm.GetSettingsCore()->SetPolicyValue(u"auto_update", u"OPT-OUT", 0);
    EXPECT_EQ(page.GetAutoDownloadState(), eOptIn);
    // Without the page's window, Reset has no boxes to reset.
    page.Reset();
    EXPECT_EQ(page.GetCommOptInOutState(), eOptOut);
    ipm.IPM_Release();
}

} // namespace
