// The shadow page through its host: offsets, colour and transparency.
#include "libs/qvdialogs/format/ShadowDlg.h"

#include "FormatTestSupport.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/ScrollBar.h"

#include <bit>

namespace {

using dlgtest::FakeAttributeSet;
using dlgtest::HostWnd;
using QVComDlg::CShadowDlg;

// The cast through INT sign-extends negative floats: -3.0f is 0xC0400000, which becomes a negative
// LONG_PTR. Expected values must take the same route to compare equal.
LONG_PTR Bits(float f) { return LONG_PTR(std::bit_cast<INT>(f)); }

std::u16string ItemText(CWnd& page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

// Unlike a page that is given units through SetAttrSupport, the page here gets none, and its
// offsets appear in points.
class ShadowTest : public dlgtest::EnglishTest {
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
    void Open(CShadowDlg& page)
    {
        ASSERT_TRUE(page.Create(CShadowDlg::IDD, &m_host));
        page.ShowWindow(SW_SHOW);
    }
    static void Spin(CWnd& page, int id, int delta)
    {
        // The notification is built by hand and the up-down control itself is not moved, so the
        // page has to work out the new text from iPos and iDelta. A local structure is enough
        // because SendMessage returns only after the page has handled it.
        NMUPDOWN ud{};
        ud.hdr.hwndFrom = ::GetDlgItem(page.m_hWnd, id);
        ud.hdr.idFrom = UINT_PTR(id);
        ud.hdr.code = UDN_DELTAPOS;
        ud.iPos = int(::SendMessageW(ud.hdr.hwndFrom, UDM_GETPOS32, 0, 0));
        ud.iDelta = delta;
        page.SendMessage(WM_NOTIFY, WPARAM(id), reinterpret_cast<LPARAM>(&ud));
    }
    HostWnd m_host;
};

TEST_F(ShadowTest, LoadsTheShadowAndLeavesOnlyTheUsersChangesInTheSet)
{
    FakeAttributeSet parent;
    // The colour is held by the parent only, so the page has to look beyond its own set to find
    // it.
    parent.values = {{513, 0x08000002}};
    FakeAttributeSet set;
    set.parent = &parent;
    // 516 is an opacity in 16.16 fixed point: 49152 / 65536 = 0.75, which shows as 25 %
    // transparency.
    set.values = {{516, 49152}, {517, Bits(2.0f)}, {518, Bits(-3.0f)}, {574, 1}};
    CShadowDlg page(&set, &m_host);
    Open(page);
    EXPECT_TRUE(set.values.empty()) << "read values are removed";
    EXPECT_EQ(m_host.Changes(), 0u);
    EXPECT_EQ(page.Transparency(), 25);
    EXPECT_EQ(ItemText(page, 55257), u"25 %");
    EXPECT_EQ(ItemText(page, 55093), u"2 pt");
    EXPECT_EQ(ItemText(page, 55095), u"-3 pt");
    // The up-down control counts quarter points: 2 points are position 8.
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55094), UDM_GETPOS32, 0, 0), 8);
    ASSERT_EQ(m_host.asked.size(), 1u);
    EXPECT_EQ(m_host.asked[0].attribute, 513);
    // The cast holds only if the page has attached its own picker object to the control; for an
    // unattached window FromHandle gives a plain temporary CWnd.
    auto* picker = static_cast<QVComCtrl::CColourPicker*>(CWnd::FromHandle(::GetDlgItem(page.m_hWnd, 55065)));
    EXPECT_EQ(picker->GetColour(), m_host.schemeColour) << "the host's colour for the scheme value";

    page.SetDlgItemText(55257, u"40");
    // 40 % transparency leaves 0.6 * 65536 = 39321.6.
    EXPECT_EQ(set.values.at(516), 39321) << "0.6 in 16.16, fraction truncated";
    EXPECT_EQ(::GetScrollPos(::GetDlgItem(page.m_hWnd, 55256), SB_CTL), 40);
    page.SetDlgItemText(55257, u"140");
    EXPECT_EQ(page.Transparency(), 100) << "kept within 0 to 100";
    // The limit is applied before the value is stored, so 140 is written as zero opacity, not as a
    // negative number.
    EXPECT_EQ(set.values.at(516), 0);

    // One step up from 2 points shows 2.25 points, and the edit applies it.
    Spin(page, 55094, 1);
    // Position 8 plus one step is 9 quarter points, or 2.25.
    EXPECT_EQ(ItemText(page, 55093), u"2.25 pt");
    EXPECT_EQ(set.values.at(517), Bits(2.25f));
    // Loading had removed this flag; the edits have put it back.
    EXPECT_EQ(set.values.at(574), 1);
    const size_t changes = m_host.Changes();
    page.SetDlgItemText(55093, u"2.25005");
    // 2.25005 is 0.00005 away from the current 2.25.
    EXPECT_EQ(m_host.Changes(), changes) << "less than 0.0001 points is no change";
    page.SetDlgItemText(55095, u"1 cm");
    // A unit typed with the number is converted to points: 1 cm is 72 / 2.54, about 28.35.
    EXPECT_FLOAT_EQ(std::bit_cast<float>(INT(set.values.at(518))), float(72 / 2.54));

    // The automatic colour stores the scheme value and shows what the host makes of it.
    page.SendMessage(CPN_SELENDOK, WPARAM(CLR_QV_DEFAULT), 55065);
    EXPECT_EQ(set.values.at(513), 0x08000002);
    EXPECT_EQ(picker->GetColour(), m_host.schemeColour);
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(1, 2, 3)), 55065);
    // A picked colour is stored as the plain RGB value, without the 0x08 high byte that the scheme
    // value carries.
    EXPECT_EQ(set.values.at(513), LONG_PTR(RGB(1, 2, 3)));
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(9, 9, 9)), 55064); // another control: ignored
    EXPECT_EQ(set.values.at(513), LONG_PTR(RGB(1, 2, 3)));
}

TEST_F(ShadowTest, WithoutASetOnlyColourChoicesAreAnnounced)
{
    CShadowDlg page(nullptr, &m_host);
    Open(page);
    EXPECT_EQ(page.ReinitDialog(), 1);
    page.SetDlgItemText(55093, u"5");
    page.SetDlgItemText(55257, u"50");
    // Offset and transparency edits have no set to write to, so the host hears nothing of them.
    EXPECT_EQ(m_host.Changes(), 0u);
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(1, 2, 3)), 55065);
    EXPECT_EQ(m_host.Changes(), 1u);
}

} // namespace
