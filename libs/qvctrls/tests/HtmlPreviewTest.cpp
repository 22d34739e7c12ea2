// The HTML preview: without a web browser it shows its text and answers 0; with the browser
// control registered it shows the page rendered at 1024 x 768, stretched into the window.
#include "libs/qvctrls/html/HtmlPreviewWnd.h"

#include "CtrlTestSupport.h"

#include "platform/com/ObjBase.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"

#include <filesystem>
#include <fstream>

namespace {

// A suite of its own name over the shared parent window; both tests take their control from
// MakeItem and subclass it, as a dialog would.
class HtmlPreviewTest : public ctrltest::ParentTest {};

TEST_F(HtmlPreviewTest, WithoutABrowserThePreviewShowsItsText)
{
    CHtmlPreviewWnd preview;
    EXPECT_EQ(preview.GetNoPreviewStr(), CString(u"No Preview"));
    ASSERT_TRUE(preview.SubclassWindow(MakeItem(90, {0, 0, 160, 120})));
    // The call before InitHtmlImage must cope with there being no renderer yet.
    EXPECT_EQ(preview.LoadHtmlFileName(u"/tmp/x.html"), 0) << "before InitHtmlImage";
    EXPECT_EQ(preview.InitHtmlImage(), 0);
    ASSERT_NE(preview.GetRenderer(), nullptr) << "the renderer stays, without a browser";
    EXPECT_FALSE(preview.GetRenderer()->HasBrowser());
    EXPECT_EQ(preview.GetRenderer()->m_hWnd, nullptr);
    EXPECT_EQ(preview.LoadHtmlFileName(u"/tmp/x.html"), 0);
    // Handles the paint still pending from creation, so an update region found below could come
    // from SetNoPreviewStr alone.
    TestPumpMessages();
    preview.SetNoPreviewStr(u"Nothing");
    RECT update;
    EXPECT_FALSE(GetUpdateRect(preview.m_hWnd, &update, FALSE)) << "no repaint of its own";
    ctrltest::Picture p(preview.m_hWnd);
    ASSERT_TRUE(p.ok());
    int dark = 0;
    // The band x 40 to 119, y 50 to 69 lies around the middle (80, 60) of the 160 x 120 window.
    // One black pixel is enough, so the check does not depend on the font's exact shapes.
    for (int x = 40; x < 120; ++x)
        for (int y = 50; y < 70; ++y)
            dark += p.at(x, y) == RGB(0, 0, 0);
    EXPECT_GT(dark, 0) << "the text in the middle";
    preview.DestroyWindow();
}

TEST_F(HtmlPreviewTest, ThePageIsRenderedAtItsSizeAndStretchedIntoThePreview)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("qvctrls-html-" + std::to_string(::getpid()));
    // Creates both levels, and the page written further down needs the outer one.
    fs::create_directories(dir / "config");
    ::setenv("QV_CONFIG_DIR", (dir / "config").c_str(), 1);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    HMODULE browser = LoadLibraryW(u"ieframe");
    if (!browser) {
        // GTEST_SKIP returns from the test at once, so COM and the environment variable are put
        // back before it.
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        GTEST_SKIP() << "the web-browser control is not in this build";
    }
    using Register = HRESULT (*)();
    auto reg = reinterpret_cast<Register>(GetProcAddress(browser, "DllRegisterServer"));
    ASSERT_TRUE(reg && reg() == S_OK);
    // The left half of the page red, the rest white.
    std::ofstream(dir / "page.htm") << "<html><body style='margin:0'><div style='background-color:#ff0000;"
                                       "width:512px;height:768px'></div></body></html>";
    const std::u16string page = qvwin::FromLinuxPath((dir / "page.htm").string());
    {
        // The inner scope ends the preview before the control is unregistered and its library
        // freed; browser code must still be loaded while the renderer goes away.
        CHtmlPreviewWnd preview;
        // A window that erases its background, as the dialogs' static controls do.
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        // DefWindowProcW erases with this brush. Without it the red of the first page could remain
        // in the window after the failed load below.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"QvCtrlsTestPaper";
        RegisterClassW(&wc);
        ASSERT_TRUE(preview.SubclassWindow(MakeItem(90, {0, 0, 200, 100}, 0, u"QvCtrlsTestPaper")));
        ASSERT_EQ(preview.InitHtmlImage(), 1);
        EXPECT_EQ(preview.LoadHtmlFileName(page.c_str()), 1);
        // The bitmap stays the renderer's. After the failed load GetBitmap answers null, so this
        // pointer is used before that load and not after.
        CBitmap* picture = preview.GetRenderer()->GetBitmap();
        ASSERT_NE(picture, nullptr);
        BITMAP info{};
        picture->GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, 1024);
        EXPECT_EQ(info.bmHeight, 768);
        preview.UpdateWindow();
        {
            ctrltest::Picture p(preview.m_hWnd);
            ASSERT_TRUE(p.ok());
            // The red ends at page column 512, which lands at 512 * 200 / 1024 = 100 in the
            // window: 20 is well inside the red, 180 well inside the white.
            EXPECT_EQ(p.at(20, 50), RGB(255, 0, 0));
            EXPECT_EQ(p.at(180, 50), RGB(255, 255, 255));
            // The first white pixel in row 50; the 2 pixels of tolerance leave room for blending
            // at the stretched edge.
            int edge = p.FindX(50, 0, 200, RGB(255, 255, 255));
            EXPECT_NEAR(edge, 100, 2) << "half the page is half the preview";
        }
        // A file that is not there clears the picture: the text shows again.
        EXPECT_EQ(preview.LoadHtmlFileName((page + u"x").c_str()), 0);
        EXPECT_EQ(preview.GetRenderer()->GetBitmap(), nullptr);
        preview.UpdateWindow();
        {
            ctrltest::Picture p(preview.m_hWnd);
            EXPECT_EQ(p.at(20, 50), RGB(255, 255, 255));
        }
        preview.DestroyWindow();
    }
    auto unreg = reinterpret_cast<Register>(GetProcAddress(browser, "DllUnregisterServer"));
    if (unreg)
        unreg();
    FreeLibrary(browser);
    CoUninitialize();
    ::unsetenv("QV_CONFIG_DIR");
    // With an error code remove_all does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
