// The position and size pages through their host, with lengths shown in points.
#include "libs/qvdialogs/format/PositionSizeDlg.h"

#include "FormatTestSupport.h"

#include <bit>

namespace {

using dlgtest::FakeAttributeSet;
using dlgtest::FakeHost;
using dlgtest::HostWnd;
using QVComDlg::CPositionDlg;
using QVComDlg::CSizeDlg;

// Attribute values travel as LONG_PTR, so a float is stored by its bit pattern, not converted:
// 1.0f becomes 0x3F800000, not 1.
LONG_PTR Bits(float f) { return LONG_PTR(std::bit_cast<INT>(f)); }
float Float(LONG_PTR v) { return std::bit_cast<float>(INT(v)); }

std::u16string ItemText(CWnd& page, int id)
{
    // Zero-filled, so a missing control reads as an empty string.
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

class PlacementTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        // A static local is initialized once, so InitQvdialogsDLL runs for the first test only;
        // the comma expression supplies the value.
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        ASSERT_TRUE(m_host.Make(600, 500));
        // A factor of 1.0 makes display units equal points, so the texts can be compared with the
        // stored floats directly.
        m_units.SetText(u"UnitName", u"pt");
        m_units.SetR8(u"Pt2Unit", 1.0);
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        TestPumpMessages();
    }
    template <class Page> void Open(Page& page)
    {
        // The units go in before Create, because opening the page already reads the set and fills
        // the fields.
        page.SetAttrSupport(&m_units);
        ASSERT_TRUE(page.Create(Page::IDD, &m_host));
        page.ShowWindow(SW_SHOW);
    }
    static void Choose(CWnd& page, int id, int index)
    {
        // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the notification is sent by hand as a
        // user's pick would cause it.
        HWND list = ::GetDlgItem(page.m_hWnd, id);
        ::SendMessageW(list, CB_SETCURSEL, WPARAM(index), 0);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    HostWnd m_host;
    FakeHost m_units;
};

TEST_F(PlacementTest, PositionsAreMeasuredBetweenTheChosenCorners)
{
    FakeAttributeSet set;
    // The box spans 100 to 300 across and 50 to 150 down, on a slide of 720 by 540.
    set.values = {{10001, Bits(100)}, {10002, Bits(300)}, {10003, Bits(50)}, {10004, Bits(150)},
                  {10010, Bits(720)}, {10011, Bits(540)}};
    CPositionDlg page(&set, &m_host);
    Open(page);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55218), CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(page.ReinitDialog(), 1);
    EXPECT_EQ(ItemText(page, 55184), u"100 pt");
    EXPECT_EQ(ItemText(page, 55185), u"50 pt");
    EXPECT_EQ(set.values.size(), 2u) << "the box is removed, the slide size stays";
    EXPECT_EQ(m_host.Changes(), 0u);

    Choose(page, 55218, 3); // Bottom Right Corner of the slide
    Choose(page, 55219, 3); // ... to the object's
    // The distance is the object's corner minus the slide's: 300 - 720 = -420 across and 150 - 540
    // = -390 down.
    EXPECT_FLOAT_EQ(page.Horizontal(), -420);
    EXPECT_FLOAT_EQ(page.Vertical(), -390);
    EXPECT_EQ(m_host.Changes(), 2u);
    EXPECT_EQ(set.values.count(10001), 0u) << "a corner changes what is shown, not the box";

    page.SetDlgItemText(55184, u"-400");
    // The right edge moves to 720 - 400 = 320, and the width of 200 is kept, which puts the left
    // edge at 120.
    EXPECT_FLOAT_EQ(Float(set.values.at(10001)), 120);
    EXPECT_FLOAT_EQ(Float(set.values.at(10002)), 320);
    EXPECT_FLOAT_EQ(Float(set.values.at(10003)), 50);
    // One edit counts as one change, however many edges it writes.
    EXPECT_EQ(m_host.Changes(), 3u);
    // The same hundredth of the display unit is no change.
    page.SetDlgItemText(55184, u"-400.004");
    EXPECT_EQ(m_host.Changes(), 3u);
}

TEST_F(PlacementTest, WidthAndHeightFollowEachOtherWhenTheAspectIsLocked)
{
    FakeAttributeSet set;
    set.values = {{10005, Bits(200)}, {10006, Bits(100)}, {120, 1}, {10009, Bits(30)}};
    CSizeDlg page(&set, &m_host);
    Open(page);
    // Loading takes the values out of the set, so whatever is found there later was written by an
    // edit.
    EXPECT_TRUE(set.values.empty());
    EXPECT_EQ(ItemText(page, 55188), u"100 %");
    // The sign is turned around between the set and the field: a stored 30 shows as -30, and a
    // typed 45 is stored as -45.
    EXPECT_EQ(ItemText(page, 55182), u"-30 \u00b0");
    EXPECT_EQ(page.IsDlgButtonChecked(55192), UINT(BST_CHECKED));

    page.SetDlgItemText(55178, u"300");
    EXPECT_FLOAT_EQ(Float(set.values.at(10005)), 300);
    // 300 is 1.5 times the loaded 200, so the height follows from 100 to 150 and both percentages
    // show 150.
    EXPECT_FLOAT_EQ(Float(set.values.at(10006)), 150);
    EXPECT_EQ(set.values.count(10007), 0u);
    EXPECT_EQ(set.values.count(10008), 0u);
    EXPECT_EQ(ItemText(page, 55179), u"150 pt");
    EXPECT_EQ(ItemText(page, 55188), u"150 %");
    EXPECT_EQ(ItemText(page, 55190), u"150 %");

    page.SetDlgItemText(55182, u"45");
    EXPECT_FLOAT_EQ(Float(set.values.at(10009)), -45);
}

TEST_F(PlacementTest, APercentReplacesTheAbsoluteSize)
{
    FakeAttributeSet set;
    set.values = {{10005, Bits(200)}, {10006, Bits(100)}};
    CSizeDlg page(&set, &m_host);
    Open(page);
    page.SetDlgItemText(55178, u"250");
    // Makes sure the absolute width was stored, so that its absence below shows a removal.
    ASSERT_EQ(set.values.count(10005), 1u);
    page.SetDlgItemText(55188, u"50");
    EXPECT_EQ(set.values.at(10007), 50);
    EXPECT_EQ(set.values.count(10005), 0u);
    // The percentage refers to the loaded width, not to the 250 just typed: 50 % of 200 is 100.
    EXPECT_EQ(ItemText(page, 55178), u"100 pt");
    EXPECT_EQ(page.WidthPercent(), 50);
    EXPECT_EQ(set.values.count(10008), 0u) << "unlocked: the height stays";
    // Percentages of an object without a size change nothing but the percent.
    FakeAttributeSet empty;
    CSizeDlg sizeless(&empty, &m_host);
    Open(sizeless);
    sizeless.SetDlgItemText(55178, u"10");
    // Without a loaded width there is nothing to divide 10 by, so the percentage stays at 100.
    EXPECT_EQ(sizeless.WidthPercent(), 100);
}

TEST_F(PlacementTest, ALockedRotationIsNeitherReadNorEdited)
{
    FakeAttributeSet set;
    set.values = {{119, 1}, {10009, Bits(30)}};
    CSizeDlg page(&set, &m_host);
    Open(page);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55182)));
    EXPECT_EQ(ItemText(page, 55182), u"");
    // Setting the text works on a disabled control too, so the page itself has to ignore the edit.
    page.SetDlgItemText(55182, u"10");
    // The stored 30 has left the set even though the field never showed it.
    EXPECT_EQ(set.values.count(10009), 0u);
    EXPECT_EQ(m_host.Changes(), 0u);
}

} // namespace
