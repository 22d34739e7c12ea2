/*
 * Hosts the HTML browser control in a CHtmlView, loads a small page from disk and checks that the
 * control follows the view's size and passes on its events in order. The fixture prepares a
 * temporary directory, the configuration variable, COM and the registration of two modules before
 * a view is created, and TearDown undoes the first three. RecordingView writes each callback to a
 * log, which the test reads after pumping the messages that carry the navigation.
 */
#include "platform/mfcui/HtmlView.h"

#include "platform/com/ObjBase.h"
#include "platform/mshtml/public/MsHtml.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RecordingView : public CHtmlView {
public:
    std::vector<std::u16string> log;
    bool cancelCommands = true;
    void OnBeforeNavigate2(LPCTSTR url, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL* cancel) override
    {
        // Logged before the decision to cancel, so a refused navigation leaves an entry too. Only
        // addresses that start with "mcxcmd:" are refused.
        log.push_back(u"before " + std::u16string(url));
        *cancel = cancelCommands && std::u16string(url).rfind(u"mcxcmd:", 0) == 0;
    }
    void OnNavigateComplete2(LPCTSTR url) override { log.push_back(u"navigated " + std::u16string(url)); }
    void OnDocumentComplete(LPCTSTR url) override { log.push_back(u"complete " + std::u16string(url)); }
    void OnTitleChange(LPCTSTR title) override { log.push_back(u"title " + std::u16string(title)); }
    // Owned by the test, not by its window.
    void PostNcDestroy() override {}
};

class HtmlViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process ID keeps test processes running at the same time out of each other's
        // directories.
        m_dir = fs::temp_directory_path() / ("qvhtmlview-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "config");
        ::setenv("QV_CONFIG_DIR", (m_dir / "config").c_str(), 1);
        CoInitialize(nullptr);
        for (const char16_t* module : {u"ieframe", u"platform_activescript"}) {
            HMODULE h = LoadLibraryW(module);
            // The skip leaves SetUp at once, but googletest still runs TearDown, so COM and the
            // directory are cleaned up.
            if (!h)
                GTEST_SKIP() << "the browser control is not part of this build";
            using Register = HRESULT (*)();
            auto reg = reinterpret_cast<Register>(GetProcAddress(h, "DllRegisterServer"));
            ASSERT_TRUE(reg && reg() == S_OK);
        }
    }
    void TearDown() override
    {
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_F(HtmlViewFixture, HostsTheBrowserAndPassesItsEventsOn)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"parent", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr));
    // Lives on the stack. Its empty PostNcDestroy stops the view from deleting itself when its
    // window is destroyed.
    RecordingView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 127));
    ASSERT_NE(view.m_wndBrowser.m_hWnd, nullptr);
    CRect r;
    view.m_wndBrowser.GetClientRect(&r);
    EXPECT_EQ(r.Width(), 300);
    view.MoveWindow(0, 0, 320, 240);
    view.m_wndBrowser.GetClientRect(&r);
    EXPECT_EQ(r.Width(), 320);
    EXPECT_EQ(r.Height(), 240);

    fs::path page = m_dir / "p.htm";
    // The unnamed stream closes at the end of this statement, so the page is complete on disk
    // before navigation starts. Its onload handler starts the second navigation, which the view
    // cancels.
    std::ofstream(page) << "<title>T</title><body onload=\"location.href='mcxcmd://Continue'\">x</body>";
    view.Navigate2(qvwin::FromLinuxPath(page.string()).c_str());
    TestPumpMessages();
    // Five entries, not six or more: the cancelled address gives a "before" but no "navigated".
    // The size is asserted because the entries are indexed next.
    ASSERT_EQ(view.log.size(), 5u);
    EXPECT_EQ(view.log[0].rfind(u"before ", 0), 0u);
    EXPECT_EQ(view.log[1].rfind(u"navigated file:///", 0), 0u);
    EXPECT_EQ(view.log[2], u"title T");
    EXPECT_EQ(view.log[3], u"before mcxcmd://Continue");
    EXPECT_EQ(view.log[4].rfind(u"complete file:///", 0), 0u);
    LPDISPATCH doc = view.GetHtmlDocument();
    ASSERT_NE(doc, nullptr);
    // The caller owns a reference to the returned document and has to release it.
    doc->Release();
    EXPECT_EQ(CString(view.GetLocationURL()).Left(8), CString(u"file:///"));
    view.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
