// The options sheet's Messages page: present, last, only under the framework's application with
// the program's messaging started; the defaults button opts back in to both settings.
#include "apps/qvcalc/frame/OptionsSheet.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/CalcMessaging.h"
#include "libs/inmsg/interface/XIPMImpl.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Opens the options sheet before and after messaging is started, and presses its defaults button
// through the dialog script. The fixture gives the messaging library its own folders through
// environment variables, then sets up the application, the language library's resources, a test
// profile and a main window. StartMessaging is left to the test, because the sheet settles its
// pages on construction. TearDown releases messaging first, while what it was started with still
// exists.
class CMessagesApp : public CQVApp {
public:
    CMessagesApp() { m_pszAppName = u"QvCalcMessagesTest"; }
};

class OptionsMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path root(m_config.path());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "QV_COMMON_APPDATA"}) {
            const std::filesystem::path folder = root / name;
            std::filesystem::create_directories(folder);
            // Replacing the permissions drops any group and other bits left by the umask; the XDG
            // standard demands owner-only access for the runtime folder.
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            ::setenv(name, folder.c_str(), 1);
        }
        m_app = std::make_unique<CMessagesApp>();
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        // Saved before the switch to the language library, so that TearDown can put it back.
        m_oldResources = AfxGetResourceHandle();
        if (m_language)
            AfxSetResourceHandle(m_language);
        m_profile.SetRegistryKey(u"Orvanta 5.0", u"Options Messages Test");
        qvmfc::SetCurrentAppProfile(&m_profile);
        CSAppSettings::Get() = CSAppSettings();
        m_frame = new CFrameWnd;
        m_frame->Create(nullptr, u"Main");
        m_app->m_pMainWnd = m_frame;
    }
    void TearDown() override
    {
        // Messaging goes before the application, the profile and the folders it was started under.
        CalcMessaging().IPM_Release();
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        // Cleared before the window is destroyed, so that the application does not keep a pointer
        // to a dead frame.
        m_app->m_pMainWnd = nullptr;
        m_frame->DestroyWindow();
        qvmfc::SetCurrentAppProfile(nullptr);
        CSAppSettings::Get() = CSAppSettings();
        // Restored before the library is freed; otherwise the resource handle would name an
        // unloaded module.
        AfxSetResourceHandle(m_oldResources);
        if (m_language)
            ::FreeLibrary(m_language);
        m_app.reset();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "QV_COMMON_APPDATA"})
            ::unsetenv(name);
    }
    // The start-up step that starts messaging, through the framework's call; the messaging
    // library reads its message files through the XML component, registered as installed.
    bool StartMessaging()
    {
        // A library that does not load, a missing entry and a failed registration all end in
        // false, which stops the test at its assertion.
        HMODULE reader = ::LoadLibraryW(u"msxml6");
        auto reg = reader ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(reader, "DllRegisterServer")) : nullptr;
        if (reg == nullptr || FAILED(reg()))
            return false;
        InstallCalcMessaging();
        // The start counts only when the call succeeds and a messaging system object exists
        // afterwards.
        return qvcore::seams::Get().ipmInit(FALSE) != FALSE && CalcMessagingSystem() != nullptr;
    }

    TempConfigDir m_config;
    qvmfc::AppProfile m_profile;
    std::unique_ptr<CMessagesApp> m_app;
    CFrameWnd* m_frame = nullptr;
    HMODULE m_language = nullptr;
    HINSTANCE m_oldResources = nullptr;
};

} // namespace

TEST_F(OptionsMessages, ThePageFollowsTheStartedMessagingAndTheDefaultsOptIn)
{
    if (m_language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built";
    {
        // This sheet lives in its own scope and is gone before messaging starts; the page needs a
        // new sheet to appear.
        CSOptionsPropertySheet sheet(nullptr);
        EXPECT_EQ(sheet.GetPageCount(), 12) << "messaging not started";
        EXPECT_EQ(sheet.messages, nullptr);
    }
    ASSERT_TRUE(StartMessaging());
    CXIPMMessageSettingsDlg reader(CalcMessagingSystem(), nullptr);
    // Both settings start opted out, so that the opt-in read at the end can only come from the
    // defaults button.
    reader.SetCommOptInOutState(eOptOut);
    reader.SetAutoDownloadState(eOptOut);
    // Opened on the Messages page, whose boxes then exist; the defaults button, then Cancel.
    CSOptionsPropertySheet sheet(nullptr, 12);
    // Page indexes start at 0, so the thirteenth page is the index 12 given to the constructor.
    ASSERT_EQ(sheet.GetPageCount(), 13);
    ASSERT_NE(sheet.messages, nullptr);
    EXPECT_EQ(sheet.GetPage(12), sheet.messages.get());
    sheet.LoadSettingsIntoPages();
    // The sheet ends with Cancel, which shows that the defaults button writes both settings at
    // once and does not wait for OK.
    HeadlessScriptSetForTesting({{u"Options", CSIDC_OPT_DEFAULTS, {}}, {u"Options", IDCANCEL, {}}});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(reader.GetCommOptInOutState(), eOptIn);
    EXPECT_EQ(reader.GetAutoDownloadState(), eOptIn);
}
