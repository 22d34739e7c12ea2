// The options sheet's messaging page: present only under the framework's application with the
// program's messaging started; its boxes read and write the messaging policy.
#include "apps/qvwrite/dialogs/OptionsDlg.h"
#include "apps/qvwrite/dialogs/WriteMessaging.h"
#include "libs/inmsg/interface/XIPMImpl.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class CMessagesApp : public CQVApp {
public:
    CMessagesApp() { m_pszAppName = u"QvWriteMessagesTest"; }
};

class MessagesPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path root(m_config.path());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "QV_COMMON_APPDATA"}) {
            const std::filesystem::path folder = root / name;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            ::setenv(name, folder.c_str(), 1);
        }
        m_app = std::make_unique<CMessagesApp>();
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        m_oldResources = AfxGetResourceHandle();
        if (m_language)
            AfxSetResourceHandle(m_language);
        CWOptions::ResetForTesting();
        CWOptions::Get().Load();
        m_frame = new CFrameWnd;
        m_frame->Create(nullptr, u"Main");
        m_app->m_pMainWnd = m_frame;
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        WriteMessaging().IPM_Release();
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        m_app->m_pMainWnd = nullptr;
        m_frame->DestroyWindow();
        AfxSetResourceHandle(m_oldResources);
        if (m_language)
            ::FreeLibrary(m_language);
        CWOptions::ResetForTesting();
        m_app.reset();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "QV_COMMON_APPDATA"})
            ::unsetenv(name);
    }
    // The program's start-up step that starts messaging, through the framework's call.
    bool StartMessaging()
    {
        // The messaging library reads its message files through the XML component, registered as
        // its installation registers it.
        HMODULE reader = ::LoadLibraryW(u"msxml6");
        auto reg = reader ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(reader, "DllRegisterServer")) : nullptr;
        if (reg == nullptr || FAILED(reg()))
            return false;
        InstallWriteMessaging();
        return qvcore::seams::Get().ipmInit(FALSE) != FALSE && WriteMessagingSystem() != nullptr;
    }

    TempConfigDir m_config;
    std::unique_ptr<CMessagesApp> m_app;
    CFrameWnd* m_frame = nullptr;
    HMODULE m_language = nullptr;
    HINSTANCE m_oldResources = nullptr;
};

} // namespace

TEST_F(MessagesPage, WithoutStartedMessagingTheSheetHasNoMessagesPage)
{
    if (m_language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built";
    CWOptionsDlg sheet(CWOptionsDlg::Messages, 513);
    EXPECT_EQ(sheet.GetPageCount(), 9);
    EXPECT_EQ(sheet.m_messages, nullptr);
    // Its command then opens the sheet at the first page.
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
}

TEST_F(MessagesPage, TheCommandOpensThePageAndOKStoresThePolicy)
{
    if (m_language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built";
    ASSERT_TRUE(StartMessaging());
    {
        CWOptionsDlg sheet(CWOptionsDlg::Messages, 513);
        ASSERT_EQ(sheet.GetPageCount(), 10);
        ASSERT_NE(sheet.m_messages, nullptr);
        EXPECT_EQ(sheet.GetActiveIndex(), int(CWOptionsDlg::Messages));
    }
    // Both boxes start checked (opted in); clearing them opts out of both.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{55247, u"0"}, {55248, u"0"}}}});
    EXPECT_EQ(RunOptionsCommand(39050), IDOK);
    CXIPMMessageSettingsDlg reader(WriteMessagingSystem(), nullptr);
    EXPECT_EQ(reader.GetCommOptInOutState(), eOptOut);
    EXPECT_EQ(reader.GetAutoDownloadState(), eOptOut);
    // Cancel leaves the policy as it was; the boxes show it again unchecked.
    HeadlessScriptSetForTesting({{u"Options", IDCANCEL, {{55247, u"1"}}}});
    EXPECT_EQ(RunOptionsCommand(39050), IDCANCEL);
    EXPECT_EQ(reader.GetCommOptInOutState(), eOptOut);
    {
        CWOptionsDlg sheet(CWOptionsDlg::Messages, 513);
        ASSERT_TRUE(sheet.Create(m_frame));
        EXPECT_EQ(sheet.m_messages->IsDlgButtonChecked(55247), 0u);
        EXPECT_EQ(sheet.m_messages->IsDlgButtonChecked(55248), 0u);
        sheet.DestroyWindow();
    }
    // The general options command keeps the messaging page last, unshown and unchanged.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {}}});
    EXPECT_EQ(RunOptionsCommand(38610), IDOK);
    EXPECT_EQ(reader.GetAutoDownloadState(), eOptOut);
}

TEST_F(MessagesPage, MessagingThatCannotStartLetsTheProgramStartWithoutIt)
{
    if (m_language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built";
    // A fresh registry without the XML component: the message store cannot be read.
    InstallWriteMessaging();
    EXPECT_TRUE(qvcore::seams::Get().ipmInit(FALSE));
    EXPECT_EQ(WriteMessagingSystem(), nullptr);
    CWOptionsDlg sheet(CWOptionsDlg::Messages, 513);
    EXPECT_EQ(sheet.GetPageCount(), 9);
    qvcore::seams::Get().ipmRelease();
}
