// The colours page through its host: fill and line colours and their transparency.
#include "libs/qvdialogs/format/ColorsDlg.h"

#include "FormatTestSupport.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/ScrollBar.h"

namespace {

using dlgtest::FakeAttributeSet;
using dlgtest::HostWnd;
using QVComDlg::CColorsDlg;

std::u16string ItemText(CWnd& page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

// The style bit tells whether the page hid this control itself, whatever the state of its parents.
bool Shown(CWnd& page, int id) { return (::GetWindowLongW(::GetDlgItem(page.m_hWnd, id), GWL_STYLE) & WS_VISIBLE) != 0; }

class ColorsTest : public dlgtest::EnglishTest {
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
    // A failed ASSERT here leaves this helper but not the test that called it.
    void Open(CColorsDlg& page)
    {
        ASSERT_TRUE(page.Create(CColorsDlg::IDD, &m_host));
        page.ShowWindow(SW_SHOW);
    }
    // A click on the grid's swatch of the index.
    static void ClickSwatch(CWnd& page, COLORREF colour)
    {
        // The cast relies on the page having attached a CSColorCtrl to this control. FromHandle
        // then returns that object.
        auto* grid = static_cast<CSColorCtrl*>(CWnd::FromHandle(::GetDlgItem(page.m_hWnd, 55058)));
        grid->SetColor(colour);
        // SetColor alone does not tell the page, so the command a click would send follows, with
        // notification code 0 and the grid's handle.
        page.SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(grid->m_hWnd));
    }
    HostWnd m_host;
};

TEST_F(ColorsTest, LoadsTheFillAndWritesOnlyTheUsersChanges)
{
    FakeAttributeSet set;
    // Attribute 386 holds opacity in parts of 65536, so 32768 is shown as 50 % transparency.
    set.values = {{385, LONG_PTR(RGB(255, 0, 0))}, {386, 32768}};
    CColorsDlg page(&set, &m_host);
    Open(page);
    // Loading leaves the set empty, so whatever it holds later was written by a change in the
    // page.
    EXPECT_TRUE(set.values.empty());
    EXPECT_EQ(m_host.Changes(), 0u);
    ASSERT_EQ(m_host.asked.size(), 1u);
    EXPECT_EQ(m_host.asked[0].attribute, 448) << "the record names the line colour in both modes";
    EXPECT_EQ(ItemText(page, 55249), u"50 %");
    EXPECT_EQ(page.Transparency(), 50);
    auto* grid = static_cast<CSColorCtrl*>(CWnd::FromHandle(::GetDlgItem(page.m_hWnd, 55058)));
    EXPECT_EQ(grid->GetColor(), RGB(255, 0, 0));

    page.SetDlgItemText(55249, u"25");
    // 25 % transparent is 75 % opaque: 65536 * 0.75 = 49152.
    EXPECT_EQ(set.values.at(386), 49152);
    EXPECT_EQ(::GetScrollPos(::GetDlgItem(page.m_hWnd, 55248), SB_CTL), 25);
    EXPECT_EQ(m_host.Changes(), 1u);
    page.SetDlgItemText(55249, u"-30");
    EXPECT_EQ(set.values.at(386), 65536) << "kept to 0 %";

    ClickSwatch(page, RGB(0, 0, 255));
    EXPECT_EQ(set.values.at(385), LONG_PTR(RGB(0, 0, 255)));
    // Choosing a colour also writes 443 as 1 and 384 as 0. Choosing no colour turns 443 back to 0
    // and stores -1 as the colour.
    EXPECT_EQ(set.values.at(443), 1);
    EXPECT_EQ(set.values.at(384), 0);
    ClickSwatch(page, CLR_QV_NOCOLOR);
    EXPECT_EQ(set.values.at(443), 0);
    EXPECT_EQ(set.values.at(385), -1);
    // Two edits and two swatches make four. The refused sign in "-30" still counts, because the
    // value moved to 0 %.
    EXPECT_EQ(m_host.Changes(), 4u);

    HWND bar = ::GetDlgItem(page.m_hWnd, 55248);
    page.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(ItemText(page, 55249), u"100 %");
    EXPECT_EQ(set.values.at(386), 0);
    page.DestroyWindow();
}

TEST_F(ColorsTest, LineModeWritesTheLinesOwnFlag)
{
    FakeAttributeSet set;
    CColorsDlg page(&set, &m_host);
    Open(page);
    // The values are put in after opening and read by ReinitDialog, whose true argument selects
    // the line colour.
    set.values = {{448, 0x08000002}};
    page.ReinitDialog(true);
    auto* grid = static_cast<CSColorCtrl*>(CWnd::FromHandle(::GetDlgItem(page.m_hWnd, 55058)));
    // The grid shows an entry of its own table, so the expected colour is looked up there through
    // its index.
    EXPECT_EQ(grid->GetColor(), grid->Colors[grid->GetColorIndex(RGB(10, 20, 30))]) << "the host's display colour";
    ClickSwatch(page, RGB(0, 0, 0));
    EXPECT_EQ(set.values.at(448), 0);
    EXPECT_EQ(set.values.at(508), 1);
    // count is used because at would throw for a missing attribute, and missing is what is wanted
    // here.
    EXPECT_EQ(set.values.count(443), 0u) << "a line colour never fills the shape";
    EXPECT_EQ(set.values.count(384), 0u);
    page.SetDlgItemText(55249, u"40");
    // 40 % transparent leaves 65536 * 0.6 = 39321.6, cut to 39321.
    EXPECT_EQ(set.values.at(449), 39321);
    page.DestroyWindow();
}

TEST_F(ColorsTest, BackgroundShapesHaveNoTransparencyForGood)
{
    FakeAttributeSet set;
    set.values = {{831, 1}};
    CColorsDlg page(&set, &m_host);
    Open(page);
    EXPECT_FALSE(Shown(page, 55248));
    EXPECT_FALSE(Shown(page, 55249));
    EXPECT_FALSE(Shown(page, 55251));
    // The whole map is replaced, so 831 is gone and the controls could come back if the page did
    // not remember.
    set.values = {{385, 0}};
    page.ReinitDialog(false);
    EXPECT_FALSE(Shown(page, 55248)) << "still hidden for another object";
    page.DestroyWindow();
}

TEST_F(ColorsTest, WithoutASetTheGridShowsNoColour)
{
    // The page must accept a null set: it starts from no colour and 0 %, and a pick still reaches
    // the host.
    CColorsDlg page(nullptr, &m_host);
    Open(page);
    auto* grid = static_cast<CSColorCtrl*>(CWnd::FromHandle(::GetDlgItem(page.m_hWnd, 55058)));
    EXPECT_EQ(grid->GetColor(), CLR_QV_NOCOLOR);
    EXPECT_EQ(ItemText(page, 55249), u"0 %");
    ClickSwatch(page, RGB(0, 0, 255));
    EXPECT_EQ(m_host.Changes(), 1u) << "told even without a set";
    page.DestroyWindow();
}

} // namespace
