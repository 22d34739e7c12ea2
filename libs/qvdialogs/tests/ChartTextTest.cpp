// The chart text alignment page over a text object's attribute set.
#include "libs/qvdialogs/chart/ChartTextPages.h"

#include "FormatTestSupport.h"
#include "platform/mfcui/DialogControls.h"

namespace {

using dlgtest::FakeAttributeSet;

// Clicks the alignment page's buttons and checks that the attribute set and the host's change
// count follow. The fixture only makes the host window; each test creates its own page, gives it a
// set or leaves it without, and destroys it before TearDown removes the host.
class TextAlignTest : public dlgtest::EnglishTest {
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
    dlgtest::HostWnd m_host;
};

TEST_F(TextAlignTest, ShowsAndWritesTheAlignments)
{
    FakeAttributeSet set;
    // 1115 is the horizontal alignment and 1116 the vertical one; 7 is outside the four vertical
    // buttons.
    set.values = {{1115, 2}, {1116, 7}};
    CChartTextAlignPage page;
    page.SetAttributeSet(&set);
    ASSERT_TRUE(page.Create(CChartTextAlignPage::IDD, &m_host));
    EXPECT_EQ(page.IsDlgButtonChecked(55081), UINT(BST_CHECKED)) << "2: right";
    for (int id = 55083; id <= 55086; ++id)
        EXPECT_EQ(page.IsDlgButtonChecked(id), UINT(BST_UNCHECKED)) << "7 checks no button";
    ::SendMessageW(::GetDlgItem(page.m_hWnd, 55084), BM_CLICK, 0, 0);
    // The second of the buttons from 55083 writes 1: values count from 0.
    EXPECT_EQ(set.values.at(1116), 1);
    EXPECT_EQ(m_host.Changes(), 1u);
    ::SendMessageW(::GetDlgItem(page.m_hWnd, 55079), BM_CLICK, 0, 0);
    EXPECT_EQ(set.values.at(1115), 0);
    EXPECT_EQ(m_host.Changes(), 2u);
    IAttributeSet* held = page.GetAttributeSet();
    EXPECT_EQ(held, &set);
    // GetAttributeSet hands out a counted reference, which the caller gives back.
    held->Release();
    page.DestroyWindow();
}

TEST_F(TextAlignTest, WithoutASetOnlyTheMessageGoes)
{
    CChartTextAlignPage page;
    ASSERT_TRUE(page.Create(CChartTextAlignPage::IDD, &m_host));
    EXPECT_EQ(page.ReinitDialog(), 1);
    ::SendMessageW(::GetDlgItem(page.m_hWnd, 55080), BM_CLICK, 0, 0);
    EXPECT_EQ(m_host.Changes(), 1u);
    page.DestroyWindow();
}

} // namespace
