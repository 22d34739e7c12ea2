#include "libs/pagefx/sheet/WXProperty.h"

#include "libs/pagefx/effect/FX.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

namespace {

struct EffectSheet : testing::Test {
    HMODULE lang = nullptr;
    HINSTANCE previous = nullptr;
    void SetUp() override
    {
        lang = LoadLibraryW(u"PageFXTestLang.dll");
        ASSERT_NE(lang, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(lang);
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        AfxSetResourceHandle(previous);
        if (lang)
            FreeLibrary(lang);
    }
};

TEST_F(EffectSheet, OpensOnTheRequestedPage)
{
    struct Case {
        int page;
        const char* expected;
    } cases[] = {{6, "templates"}, {9, "text"}, {0, "text"}, {1, "border"}, {4, "shadow"}};
    for (const auto& c : cases) {
        CFX fx;
        CWXProperty sheet(&fx, PageFXPage(c.page));
        HeadlessScriptSetForTesting({{u"#4047", IDCANCEL, {}}});
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        CWXDialog* expected = std::string(c.expected) == "templates" ? static_cast<CWXDialog*>(&sheet.m_templates)
                              : std::string(c.expected) == "text"    ? static_cast<CWXDialog*>(&sheet.m_text)
                              : std::string(c.expected) == "border"  ? static_cast<CWXDialog*>(&sheet.m_border)
                                                                     : static_cast<CWXDialog*>(&sheet.m_shadow);
        EXPECT_EQ(sheet.CurrentPage(), expected) << c.page;
    }
}

TEST_F(EffectSheet, CancelChangesNothing)
{
    CFX fx;
    fx.SetText(CString(u"Before"));
    HeadlessScriptSetForTesting({{u"#4047", IDCANCEL, {{16015, u"After"}, {16027, u"40"}}}});
    EXPECT_EQ(ShowPageFXProperyDlg(fx, PAGEFX_TEMPLATES), IDCANCEL);
    EXPECT_EQ(fx.m_strText, CString(u"Before"));
    EXPECT_EQ(fx.GetShadowX(), 10);
    EXPECT_EQ(fx.m_rcLast, CRect(0, 0, 357, 136)) << "an empty rectangle leaves with the default";
}

TEST_F(EffectSheet, OkCopiesEverythingButTheRectangle)
{
    CFX fx;
    fx.SetText(CString(u"Before"));
    fx.m_rcLast = CRect(1, 2, 30, 40);
    HeadlessScriptSetForTesting(
        {{u"#4047", IDOK, {{16015, u"After"}, {16046, u"4"}, {16057, u"3"}, {16073, u"-30"}}}});
    EXPECT_EQ(ShowPageFXProperyDlg(fx, PAGEFX_TEMPLATES), IDOK);
    EXPECT_EQ(fx.m_strText, CString(u"After"));
    EXPECT_EQ(fx.m_nBackFill, 1);
    EXPECT_EQ(fx.m_nBackGradient, 3);
    EXPECT_EQ(fx.GetRotationAngle(), 330);
    EXPECT_EQ(fx.m_rcLast, CRect(1, 2, 30, 40));
}

TEST_F(EffectSheet, EnterOrEscInAnyPageEndsTheSheet)
{
    for (int tab = 0; tab < 7; ++tab) {
        for (int button : {IDOK, IDCANCEL}) {
            CFX fx;
            CWXProperty sheet(&fx, PAGEFX_TEXT);
            ASSERT_TRUE(sheet.Create(CWXProperty::IDD, nullptr));
            CWXDialog* page = sheet.PageOfTab(tab);
            ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            TestPumpMessages();
            EXPECT_EQ(sheet.m_nEndedByPage, button) << "tab " << tab;
            sheet.DestroyWindow();
        }
    }
}

TEST_F(EffectSheet, PagesWriteIntoTheWorkingEffectAndRefreshThePreview)
{
    CFX fx;
    CWXProperty sheet(&fx, PAGEFX_SHADOW);
    ASSERT_TRUE(sheet.Create(CWXProperty::IDD, nullptr));
    // Shadow: the page shows minus the Y offset.
    EXPECT_EQ(sheet.m_shadow.m_nY, 10);
    ::SetWindowTextW(::GetDlgItem(sheet.m_shadow.m_hWnd, 16029), u"30");
    ::SendMessageW(sheet.m_shadow.m_hWnd, WM_COMMAND, MAKEWPARAM(16029, EN_KILLFOCUS),
                   reinterpret_cast<LPARAM>(::GetDlgItem(sheet.m_shadow.m_hWnd, 16029)));
    EXPECT_EQ(fx.GetShadowY(), -30);
    EXPECT_GT(sheet.m_preview.m_nRefreshes, 0);
    EXPECT_EQ(fx.m_bRegenerate, 1);
    // Colors: a textured surface shows no gradient kind.
    sheet.ActivatePage(&sheet.m_colors);
    EXPECT_EQ(sheet.m_colors.m_nBackKind, -1);
    EXPECT_EQ(sheet.m_colors.m_nBodyKind, 0);
    // Texture: the none cell for the body switches it to its gradient.
    fx.SetBodyTexture(4003);
    sheet.ActivatePage(&sheet.m_texture);
    sheet.m_texture.m_nSurface = 1;
    sheet.m_texture.UpdateData(FALSE);
    sheet.m_texture.RefreshFromEffect();
    EXPECT_EQ(sheet.m_texture.m_picker.GetValue(), 4003);
    // Templates: a choice keeps the text.
    fx.SetText(CString(u"Mine"));
    sheet.ActivatePage(&sheet.m_templates);
    HWND list = ::GetDlgItem(sheet.m_templates.m_hWnd, 16054);
    EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 14);
    ::SendMessageW(list, LB_SETCURSEL, 3, 0);
    ::SendMessageW(sheet.m_templates.m_hWnd, WM_COMMAND, MAKEWPARAM(16054, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(fx.m_strText, CString(u"Mine"));
    EXPECT_EQ(fx.m_nBodyTexture, 4013) << "Marble";
    sheet.DestroyWindow();
}

} // namespace

namespace {

TEST_F(EffectSheet, TheTextPageListsFacesThatShowTheText)
{
    struct Case {
        const char16_t* text;
    } cases[] = {{u""}, {u"Hello"}, {u"\ue000"}};
    size_t counts[3] = {};
    for (int i = 0; i < 3; ++i) {
        CFX fx;
        fx.SetText(CString(cases[i].text));
        CWXProperty sheet(&fx, PAGEFX_TEXT);
        ASSERT_TRUE(sheet.Create(CWXProperty::IDD, nullptr));
        counts[i] = sheet.m_text.m_fonts.size();
        sheet.DestroyWindow();
    }
    EXPECT_GT(counts[0], 3u) << "an empty text lists every installed face";
    EXPECT_LE(counts[1], counts[0]);
    EXPECT_GT(counts[1], 0u);
    EXPECT_EQ(counts[2], 0u) << "no face here shows a private-use character";
}

TEST_F(EffectSheet, TheRotationFieldStoresItsAngle)
{
    struct Case {
        const char16_t* typed;
        int stored;
    } cases[] = {{u"-30", 330}, {u"725", 5}, {u"abc", 0}, {u"15xyz", 15}};
    for (const auto& c : cases) {
        CFX fx;
        fx.SetRotationAngle(90);
        CWXProperty sheet(&fx, PAGEFX_TEXT);
        ASSERT_TRUE(sheet.Create(CWXProperty::IDD, nullptr));
        ::SetWindowTextW(::GetDlgItem(sheet.m_text.m_hWnd, 16073), c.typed);
        EXPECT_EQ(fx.GetRotationAngle(), c.stored) << std::string(c.typed, c.typed + 3);
        sheet.DestroyWindow();
    }
}

TEST_F(EffectSheet, BoldFollowsTheWeight)
{
    CFX fx;
    fx.m_lf.lfWeight = 700;
    CWXProperty sheet(&fx, PAGEFX_TEXT);
    ASSERT_TRUE(sheet.Create(CWXProperty::IDD, nullptr));
    EXPECT_EQ(sheet.m_text.m_nBold, 1) << "any weight but 400 shows the box checked";
    HWND bold = ::GetDlgItem(sheet.m_text.m_hWnd, 16032);
    ::SendMessageW(bold, BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageW(sheet.m_text.m_hWnd, WM_COMMAND, MAKEWPARAM(16032, BN_CLICKED), reinterpret_cast<LPARAM>(bold));
    EXPECT_EQ(fx.m_lf.lfWeight, 400);
    sheet.DestroyWindow();
}

} // namespace

namespace {

TEST(TextureHolder, ValueFollowsTheSelectedCell)
{
    CTextureHolder picker;
    EXPECT_EQ(picker.GetValue(), 4029) << "column 5, row 4 at construction";
    EXPECT_FALSE(picker.m_bSelected);
    picker.SetValue(4007);
    EXPECT_TRUE(picker.m_bSelected);
    EXPECT_EQ(picker.m_nColumn, 1);
    EXPECT_EQ(picker.m_nRow, 1);
    picker.SetValue(-1);
    EXPECT_FALSE(picker.m_bSelected);
    EXPECT_EQ(picker.GetValue(), 4007) << "the value comes from the cell whether selected or not";
    picker.SetValue(4000);
    EXPECT_EQ(picker.GetValue(), 4000);
    picker.m_bNoneCell = true;
    EXPECT_EQ(picker.GetValue(), 0);
}

TEST_F(EffectSheet, GridClicksBeyondTheCellsSelectNothing)
{
    CFX fx;
    CWXProperty sheet(&fx, PAGEFX_SHAPE);
    ASSERT_TRUE(sheet.Create(CWXProperty::IDD, nullptr));
    CContourHolder& shapes = sheet.m_shape.m_picker;
    CRect client;
    ::GetClientRect(shapes.m_hWnd, &client);
    ASSERT_GT(client.Width(), 60);
    EXPECT_TRUE(shapes.HitTest(CPoint(8, 8)));
    EXPECT_EQ(shapes.m_nColumn, 0);
    EXPECT_EQ(shapes.m_nRow, 0);
    EXPECT_FALSE(shapes.HitTest(CPoint(client.right - 1, 8))) << "the right margin past the last column";
    EXPECT_FALSE(shapes.HitTest(CPoint(8, client.bottom - 1))) << "the bottom margin past the last row";
    EXPECT_FALSE(shapes.HitTest(CPoint(client.right + 5, 8)));
    EXPECT_EQ(shapes.m_nColumn, 0);
    // A click on the page over the grid picks the shape.
    CRect r;
    shapes.GetWindowRect(&r);
    sheet.m_shape.ScreenToClient(&r);
    int cellW = (client.Width() - 5 * 7) / 6;
    ::SendMessageW(sheet.m_shape.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(r.left + 5 + (cellW + 5) * 2 + 2, r.top + 7));
    EXPECT_EQ(fx.m_nCurShape, 2);
    sheet.DestroyWindow();
}

} // namespace
