// The gradient fill page: styles and variants matched and written, one- and two-colour modes,
// the shade of the one-colour mode, and the transparency rows.
#include "libs/qvdialogs/format/GradientDlg.h"

#include "FormatTestSupport.h"
#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/ScrollBar.h"

namespace {

using dlgtest::FakeAttributeSet;
using dlgtest::HostWnd;
using QVComDlg::CGradientDlg;

// Checks the gradient page in both directions: attributes already in a set must select the right
// controls, and using the controls must write the right attributes. Put stores the eight numbers
// of a Variant under their attribute ids, and Matches compares a set with such a Variant. Open
// creates the page first and hands over the set afterwards, so the reload that follows is what
// fills the controls. The last test draws a real preview and is skipped when the components it
// needs cannot be registered.
class GradientTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        ASSERT_TRUE(m_host.Make(600, 500));
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        TestPumpMessages();
    }
    void Open(CGradientDlg& page, FakeAttributeSet* set)
    {
        ASSERT_TRUE(page.Create(CGradientDlg::IDD, &m_host));
        page.SetAttributeSet(set);
        page.ReinitDialog();
    }
    static void Click(CWnd& page, int id)
    {
        // Checks one of the six style buttons and clears the others, but sends no notification, so
        // the BN_CLICKED follows by hand.
        page.CheckRadioButton(55070, 55075, id);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
    }
    static void Scroll(CWnd& page, int id, int position)
    {
        // The position travels in the high word of wParam, and lParam says which scroll bar moved;
        // the page has several.
        page.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
    }
    // The shade attributes of a variant, keyed.
    static void Put(FakeAttributeSet& set, const CGradientDlg::Variant& v)
    {
        // The order is that of the Variant's fields, so v[1] goes to 396 and v[2] to 412. Matches
        // must use the same order.
        const LONG ids[8] = {384, 396, 412, 395, 397, 399, 398, 400};
        for (int i = 0; i < 8; ++i)
            set.values[ids[i]] = v[size_t(i)];
    }
    static bool Matches(FakeAttributeSet& set, const CGradientDlg::Variant& v)
    {
        const LONG ids[8] = {384, 396, 412, 395, 397, 399, 398, 400};
        // Index 2, the shade type under 412, is left out because the colour mode changes it
        // independently of the variant. Reading through operator[] adds a missing id with 0, which
        // is why the set is not const.
        for (int i = 0; i < 8; ++i)
            if (i != 2 && INT(set.values[ids[i]]) != v[size_t(i)])
                return false;
        return true;
    }
    HostWnd m_host;
};

TEST_F(GradientTest, AStoredVariantIsFoundWithItsStyleModeAndCell)
{
    FakeAttributeSet set;
    // A copy, so that changing the shade type leaves the shared table alone.
    CGradientDlg::Variant fourthVertical = CGradientDlg::kStyles[1].variants[3];
    fourthVertical[2] = 0x4000008B; // one colour
    Put(set, fourthVertical);
    EXPECT_EQ(fourthVertical[1], 50);
    CGradientDlg page(&m_host);
    Open(page, &set);
    // The buttons follow the order of kStyles: style 1 is 55070 + 1.
    EXPECT_EQ(page.IsDlgButtonChecked(55071), UINT(BST_CHECKED));
    EXPECT_EQ(page.IsDlgButtonChecked(55100), UINT(BST_CHECKED));
    EXPECT_TRUE(page.OneColour());
    EXPECT_EQ(page.Grid().GetSelectedIndex(), 3);
    // Loading a recognised gradient leaves the stored shade type as it was.
    EXPECT_EQ(set.values.at(412), 0x4000008B);
}

TEST_F(GradientTest, AnUnknownGradientBecomesTheFirstHorizontalVariant)
{
    FakeAttributeSet set;
    set.values = {{384, 7}, {396, 33}}; // no shade type: neither colour mode runs
    CGradientDlg page(&m_host);
    Open(page, &set);
    for (int id = 55070; id <= 55075; ++id)
        EXPECT_EQ(page.IsDlgButtonChecked(id), UINT(BST_UNCHECKED)) << id;
    EXPECT_EQ(page.Grid().GetSelectedIndex(), 0);
    // The fallback is written to the set and not only shown, although no style button is checked.
    EXPECT_TRUE(Matches(set, CGradientDlg::kStyles[0].variants[0]));

    // A style writes fill type 4, then its first variant; "From center" has two cells.
    Click(page, 55075);
    EXPECT_TRUE(Matches(set, CGradientDlg::kStyles[5].variants[0]));
    EXPECT_EQ(page.CurrentStyle().count, 2);
    // The point is column and row. In two columns (1, 0) is index 1 and (0, 1) is index 2, so with
    // a count of 2 the first is a cell and the second lies past the end. RCToClient still gives a
    // rectangle for it, and ClientToRC is what refuses it.
    const CRect second = page.Grid().RCToClient(CPoint(1, 0)), third = page.Grid().RCToClient(CPoint(0, 1));
    EXPECT_NE(page.Grid().ClientToRC(second.CenterPoint()), CPoint(-1, -1));
    EXPECT_EQ(page.Grid().ClientToRC(third.CenterPoint()), CPoint(-1, -1));
    // wParam carries the index of the chosen cell, here the second variant of the current style.
    page.SendMessage(PGN_SELCHANGE, 1, 0);
    EXPECT_TRUE(Matches(set, CGradientDlg::kStyles[5].variants[1]));
}

TEST_F(GradientTest, TheOneColourShadeRunsFromBlackToNearlyWhite)
{
    FakeAttributeSet set;
    // Both colours are white, which puts the page into its equal-colours case on loading.
    set.values = {{385, LONG_PTR(RGB(255, 255, 255))}, {387, LONG_PTR(RGB(255, 255, 255))}};
    Put(set, CGradientDlg::kStyles[0].variants[0]);
    CGradientDlg page(&m_host);
    Open(page, &set);
    EXPECT_EQ(set.values.at(387), LONG_PTR(RGB(255, 255, 255))) << "equal colours are shown apart, not written";
    auto* second = static_cast<QVComCtrl::CColourPicker*>(CWnd::FromHandle(::GetDlgItem(page.m_hWnd, 55067)));
    EXPECT_EQ(second->GetColour(), RGB(0, 0, 0));

    // Switches to one colour, where the scroll bar derives the second colour from the first.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55100, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, 55100)));
    EXPECT_EQ(set.values.at(412), 0x4000008B);
    // The first colour is white: position 0 gives black, 25 gives F9 in each channel and 50 gives
    // FE, so the top end stops just short of white. All expected values are greys, so the byte
    // order of a COLORREF plays no part.
    const struct {
        int position;
        COLORREF second;
    } cases[] = {{0, 0}, {25, 0xF9F9F9}, {50, 0xFEFEFE}};
    for (const auto& c : cases) {
        Scroll(page, 55098, c.position);
        EXPECT_EQ(set.values.at(387), LONG_PTR(c.second)) << c.position;
    }
    // The lowest shade brings each channel to 0, whether it starts at 200, 100 or 0; none wraps
    // round.
    EXPECT_EQ(CGradientDlg::Shade(RGB(200, 100, 0), -255), RGB(0, 0, 0));
}

TEST_F(GradientTest, TransparencyRowsWriteOpacitiesAndABackgroundDisablesThem)
{
    FakeAttributeSet set;
    CGradientDlg page(&m_host);
    Open(page, &set);
    // Setting the text of an edit control makes it send EN_CHANGE itself, so no notification is
    // sent by hand here.
    page.SetDlgItemText(55262, u"40");
    // The row shows transparency but the set holds opacity in 1/65536 units: 40 percent leaves 0.6
    // x 65536 = 39321.6, cut to 39321.
    EXPECT_EQ(set.values.at(386), 39321);
    // The scroll bar and the spin control must follow the edit box, or the row would show
    // different numbers.
    EXPECT_EQ(::GetScrollPos(::GetDlgItem(page.m_hWnd, 55261), SB_CTL), 40);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55263), UDM_GETPOS32, 0, 0), 40);
    Scroll(page, 55265, 10);
    // Ten percent transparency is stored as an opacity of 0.9.
    EXPECT_EQ(set.values.at(388), qvdialogs::FloatToFixed(0.9f));

    FakeAttributeSet ground;
    ground.values = {{831, 1}};
    CGradientDlg second(&m_host);
    Open(second, &ground);
    EXPECT_TRUE(second.DisableTransparency());
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(second.m_hWnd, 55262)));
}

} // namespace

#include "platform/com/ObjBase.h"
#include "platform/com/OleCtl.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/win/Module.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Needs COM running and both components registered before the page can draw, so it sets these up
// itself and not in the fixture.
TEST_F(GradientTest, PreviewsAreDrawnByTheDrawingServerAndTheGraphicsComponent)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const fs::path dir = fs::temp_directory_path() / ("qvdialogs-gradient-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    bool registered = true;
    for (const char16_t* name : {u"qvdraw", u"support_graphics"}) {
        HMODULE module = LoadLibraryW(name);
        auto reg = module ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
        // Once one component has failed the flag stays false, and the order of the conditions
        // keeps a null reg from being called.
        registered = registered && reg && reg() == S_OK;
    }
    if (registered) {
        FakeAttributeSet set;
        set.values = {{385, LONG_PTR(RGB(255, 0, 0))}, {387, LONG_PTR(RGB(0, 0, 255))}};
        Put(set, CGradientDlg::kStyles[0].variants[1]);
        // Has to come after Put, which writes the variant's own shade type to the same id.
        set.values[412] = 0x4000000B;
        {
            // The inner block ends the page's life before CoUninitialize, while the set outside it
            // is still there.
            CGradientDlg page(&m_host);
            Open(page, &set);
            IPicture* picture = page.DrawGradientInHBMP(50, 50);
            ASSERT_NE(picture, nullptr);
            OLE_HANDLE handle = 0;
            picture->get_Handle(&handle);
            HDC dc = ::CreateCompatibleDC(nullptr);
            // OLE_HANDLE is a 32-bit integer, so it is widened to UINT_PTR before it is turned
            // into a handle.
            HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)));
            const COLORREF middle = ::GetPixel(dc, 25, 25);
            // Saved outside the directory that is removed at the end, so the image can still be
            // looked at after the run.
            const std::string png = ::testing::TempDir() + "qvdialogs-gradient-preview.png";
            EXPECT_TRUE(GdiSaveDCPng(dc, png.c_str()));
            EXPECT_NE(middle, RGB(255, 255, 255)) << "the fill covers the picture";
            EXPECT_NE(middle, RGB(0, 0, 0));
            ::SelectObject(dc, old);
            ::DeleteDC(dc);
            // Released only after the bitmap has left the DC, since GDI cannot delete a bitmap
            // that is still selected.
            picture->Release();
        }
    }
    CoUninitialize();
    ::unsetenv("QV_CONFIG_DIR");
    fs::remove_all(dir);
    // GTEST_SKIP returns from the test, so it stands after the clean-up.
    if (!registered)
        GTEST_SKIP() << "the drawing server or the graphics component is not in this build";
}

} // namespace
