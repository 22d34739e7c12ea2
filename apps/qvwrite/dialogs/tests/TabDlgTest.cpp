// The tabs page on a tab table within indent bounds.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/TabDlg.h"
#include "apps/qvwrite/formats/TabStops.h"
#include "platform/mfcui/PropertySheet.h"

using namespace wpdtest;

namespace {
class TabsPage : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1;
        tabs.Clear();
        page = std::make_unique<CWTabDlg>(&tabs, nullptr);
        page->m_nLower = 200; // a left indent of 20 mm
        page->m_nUpper = 1500;
        sheet = std::make_unique<CPropertySheet>(u"Tabs");
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(frame));
    }
    void TearDown() override
    {
        if (sheet && sheet->m_hWnd)
            sheet->DestroyWindow();
        sheet.reset();
        page.reset();
        DialogTest::TearDown();
    }
    void Position(const char16_t* text)
    {
        page->m_position.SetTextValue(text);
        page->m_position.m_bEdited = 1;
        page->SendMessage(WM_COMMAND, MAKEWPARAM(55355, EN_CHANGE), 0);
    }
    void Click(int id) { page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool Enabled(int id) { return page->GetDlgItem(id)->IsWindowEnabled(); }
    std::u16string Line(int i)
    {
        CString s;
        page->m_list.GetText(i, s);
        return std::u16string(s.GetString());
    }
    TabStops tabs;
    std::unique_ptr<CWTabDlg> page;
    std::unique_ptr<CPropertySheet> sheet;
};
} // namespace

TEST_F(TabsPage, StopsStayWithinTheIndentsAndAreListedOnce)
{
    // Limiting the table to the bounds sets its edge stops; they are listed like any other.
    const int edges = page->m_list.GetCount();
    EXPECT_EQ(edges, tabs.UsedCount());
    Position(u"15 mm");
    EXPECT_FALSE(Enabled(55360));
    Position(u"25 mm");
    EXPECT_TRUE(Enabled(55360));
    Click(55360);
    ASSERT_EQ(page->m_list.GetCount(), edges + 1);
    const int at = page->m_list.GetCurSel();
    ASSERT_GE(at, 0);
    EXPECT_EQ(Line(at), u"25.00 mm");
    // The same position again: no second line.
    Click(55360);
    EXPECT_EQ(page->m_list.GetCount(), edges + 1);
    EXPECT_FALSE(Enabled(55360));
    Position(u"3 cm");
    Click(55341); // right-aligned
    Click(55360);
    ASSERT_EQ(page->m_list.GetCount(), edges + 2);
    const int added = page->m_list.GetCurSel();
    EXPECT_EQ(tabs[added].pos, 300);
    EXPECT_EQ(tabs[added].kind, 2);
    EXPECT_EQ(tabs[added].defined, 1);
    // Clearing the last line selects the new last line.
    const int last = page->m_list.GetCount() - 1;
    page->m_list.SetCurSel(last);
    Click(55357);
    EXPECT_EQ(page->m_list.GetCount(), last);
    EXPECT_EQ(page->m_list.GetCurSel(), last - 1);
    Click(55358);
    EXPECT_EQ(page->m_list.GetCount(), 0);
    EXPECT_EQ(tabs.UsedCount(), 0);
    EXPECT_FALSE(Enabled(55358));
}
