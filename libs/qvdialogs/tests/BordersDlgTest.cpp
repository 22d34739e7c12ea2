// The borders page through its host: what it loads, what it writes and what it tells.
#include "libs/qvdialogs/format/BordersDlg.h"

#include "FormatTestSupport.h"
#include "libs/qvctrls/colour/ColourPicker.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/ScrollBar.h"

#include <bit>

namespace {

using dlgtest::FakeAttributeSet;
using dlgtest::HostWnd;
using QVComDlg::CBordersDlg;

// Weights travel through the set as the bit pattern of a float, not as a number: 2.0f is stored as
// 0x40000000. Comparing patterns also means the page must produce exactly the float the test
// names.
LONG_PTR Bits(float f) { return LONG_PTR(std::bit_cast<INT>(f)); }

std::u16string ItemText(CWnd& page, int id)
{
    // The zeroed buffer makes an unknown id or an empty control come back as an empty string. Text
    // beyond 255 characters is cut.
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

// Gives -1 (CB_ERR) when the combo box has no selection, so a missing choice never passes for
// entry 0.
int Selected(CWnd& page, int id) { return int(::SendMessageW(::GetDlgItem(page.m_hWnd, id), CB_GETCURSEL, 0, 0)); }

void Select(CWnd& page, int id, int item)
{
    HWND combo = ::GetDlgItem(page.m_hWnd, id);
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(item), 0);
    // CB_SETCURSEL moves the selection silently. The page learns of it only from this
    // CBN_SELCHANGE, sent by hand as the combo box would send it after a user's choice.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

class BordersTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        // The static initialiser runs the library's set-up once per process, however many tests
        // use the fixture.
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        // The programs point the resource search at the language library first.
        m_oldResources = AfxGetResourceHandle();
        AfxSetResourceHandle(GetLangMan().resourceLibrary);
        ASSERT_TRUE(m_host.Make(600, 500));
    }
    // The window goes first, then the messages still queued are delivered, and only then is the
    // resource handle put back. The handle outlives a single test, so leaving it changed would
    // alter what later tests load.
    void TearDown() override
    {
        m_host.DestroyWindow();
        TestPumpMessages();
        AfxSetResourceHandle(m_oldResources);
    }
    // Makes the page over the set and clears what it sent while loading.
    void Open(CBordersDlg& page)
    {
        // A failed ASSERT here leaves only this helper, not the calling test, which then runs on
        // against a page without a window.
        ASSERT_TRUE(page.Create(CBordersDlg::IDD, &m_host));
        page.ShowWindow(SW_SHOW);
    }
    HostWnd m_host;
    HINSTANCE m_oldResources = nullptr;
};

TEST_F(BordersTest, LoadsTheSetThenEmptiesIt)
{
    FakeAttributeSet parent, set;
    // Attribute 448 is placed in the parent alone, so the page finds it only by looking past the
    // set itself.
    set.parent = &parent;
    parent.values[448] = 0x08000004; // a scheme colour, inherited
    set.values = {{459, Bits(2.0f)}, {449, 32768}, {461, 2}, {470, 0}, {471, 0}, {462, 2}, {464, 5}, {465, 3}};
    {
        CBordersDlg page(&set, &m_host);
        // One reference is the fake's own and the other is the page's, taken in the constructor
        // before any window exists.
        EXPECT_EQ(set.refs, 2u);
        Open(page);
        EXPECT_TRUE(set.values.empty()) << "the set then collects only the user's changes";
        EXPECT_EQ(m_host.Changes(), 0u) << "loading is no change";
        // A stored colour such as 0x08000004 is a scheme reference, not an RGB value. The page
        // hands it to the host once and shows the colour the host answers with.
        ASSERT_EQ(m_host.asked.size(), 1u);
        EXPECT_EQ(m_host.asked[0].attribute, 448);
        EXPECT_EQ(m_host.asked[0].stored, 0x08000004);
        // The cast holds only if FromHandle finds the page's own picker object already attached to
        // the window. A temporary CWnd would not be a CColourPicker.
        auto* picker = static_cast<QVComCtrl::CColourPicker*>(CWnd::FromHandle(::GetDlgItem(page.m_hWnd, 55064)));
        EXPECT_EQ(picker->GetColour(), RGB(10, 20, 30)) << "the host's display colour";
        EXPECT_EQ(page.IsDlgButtonChecked(55016), UINT(BST_CHECKED)) << "no fLine: a solid line";
        EXPECT_EQ(ItemText(page, 55091), u"2 pt");
        // 449 holds opacity in 65536ths, the edit shows transparency: 32768 / 65536 is half
        // opaque, hence 50 %.
        EXPECT_EQ(ItemText(page, 55253), u"50 %");
        EXPECT_EQ(Selected(page, 55090), 2);
        // List positions are not the stored values: 0 in attribute 470 is entry 1 here, and entry
        // 0 stands for the value 2 in the change test below. The arrow lists are mapped in the
        // same way.
        EXPECT_EQ(Selected(page, 55271), 1) << "bevel";
        EXPECT_EQ(Selected(page, 55270), 1) << "round cap";
        EXPECT_EQ(Selected(page, 55269), 1) << "round dot: dash 2 with a round cap";
        EXPECT_EQ(Selected(page, 55273), 2) << "open arrow";
        EXPECT_EQ(Selected(page, 55275), 4) << "diamond";
        EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55269), CB_GETCOUNT, 0, 0), 8) << "the host's dash images";
        EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55273), CB_GETCOUNT, 0, 0), 6) << "the library's arrows";
        EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55270), CB_GETCOUNT, 0, 0), 3);
        page.DestroyWindow();
    }
    EXPECT_EQ(set.refs, 1u) << "the page lets go of the set";
}

TEST_F(BordersTest, DotsWithoutARoundCapAreSquareAndNoLineIsChecked)
{
    FakeAttributeSet set;
    // The same dash value 2 as in the loading test, but without attribute 471. The cap alone
    // decides between entries 1 and 2 of the dash list.
    set.values = {{462, 2}, {508, 0}};
    CBordersDlg page(&set, &m_host);
    Open(page);
    EXPECT_EQ(Selected(page, 55269), 2) << "square dot";
    EXPECT_EQ(page.IsDlgButtonChecked(55013), UINT(BST_CHECKED));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55064)));
    page.DestroyWindow();
}

TEST_F(BordersTest, EachChangeIsWrittenAndToldOnce)
{
    FakeAttributeSet set;
    CBordersDlg page(&set, &m_host);
    Open(page);
    m_host.received.clear();

    // Setting the text makes the edit send its own EN_CHANGE, so unlike the combo boxes it needs
    // no notification by hand.
    page.SetDlgItemText(55091, u"1.1");
    EXPECT_EQ(set.values.at(459), Bits(1.1f));
    // The up-down counts in quarter points: 1.1 / 0.25 is 4.4, which is kept as 4. The stored
    // weight stays the exact 1.1.
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55092), UDM_GETPOS32, 0, 0), 4);
    EXPECT_EQ(m_host.Changes(), 1u);

    page.SetDlgItemText(55253, u"40");
    // 60 % opaque is 0.6 * 65536 = 39321.6, cut to 39321.
    EXPECT_EQ(set.values.at(449), 39321);
    EXPECT_EQ(::GetScrollPos(::GetDlgItem(page.m_hWnd, 55252), SB_CTL), 40);
    EXPECT_EQ(m_host.Changes(), 2u);
    page.SetDlgItemText(55253, u"150 %");
    EXPECT_EQ(set.values.at(449), 0) << "kept to 100 %";

    // One choice in the dash list writes two attributes, the dash and the cap, and must move the
    // cap list along with it.
    Select(page, 55269, 1); // round dot
    EXPECT_EQ(set.values.at(462), 2);
    EXPECT_EQ(set.values.at(471), 0);
    EXPECT_EQ(Selected(page, 55270), 1) << "the cap follows the dot";
    Select(page, 55269, 2); // square dot
    EXPECT_EQ(set.values.at(471), 1);
    EXPECT_EQ(Selected(page, 55270), 0);
    Select(page, 55271, 0);
    EXPECT_EQ(set.values.at(470), 2);
    Select(page, 55090, 3);
    EXPECT_EQ(set.values.at(461), 3);
    // Choosing an arrow also enables its companion control 55277. Entry 0 at the other end writes
    // 0 and disables 55279.
    Select(page, 55273, 3);
    EXPECT_EQ(set.values.at(464), 2);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55277)));
    Select(page, 55275, 0);
    EXPECT_EQ(set.values.at(465), 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55279)));

    // Counting from here keeps the check on the colour messages independent of how many the
    // choices above sent.
    const size_t before = m_host.Changes();
    m_host.asked.clear();
    // The picker's message carries the colour in wParam and the control's id in lParam. The page
    // has to compare that id, as the message with id 99 below shows.
    page.SendMessage(CPN_SELENDOK, CLR_QV_DEFAULT, 55064);
    EXPECT_EQ(set.values.at(448), 0x08000001) << "automatic: the scheme's line colour";
    ASSERT_EQ(m_host.asked.size(), 1u);
    EXPECT_EQ(m_host.asked[0].stored, 0x08000001);
    page.SendMessage(CPN_SELENDOK, RGB(1, 2, 3), 55064);
    EXPECT_EQ(set.values.at(448), LONG_PTR(RGB(1, 2, 3)));
    page.SendMessage(CPN_SELENDOK, RGB(9, 9, 9), 99);
    EXPECT_EQ(set.values.at(448), LONG_PTR(RGB(1, 2, 3))) << "another control's colour is not ours";
    EXPECT_EQ(m_host.Changes(), before + 2);

    ::SendMessageW(::GetDlgItem(page.m_hWnd, 55013), BM_CLICK, 0, 0);
    EXPECT_EQ(set.values.at(508), 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55091)));
    ::SendMessageW(::GetDlgItem(page.m_hWnd, 55016), BM_CLICK, 0, 0);
    EXPECT_EQ(set.values.at(508), 1);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55091)));
    page.DestroyWindow();
}

TEST_F(BordersTest, UpDownsAndTheBarStepThroughTheEdits)
{
    FakeAttributeSet set;
    CBordersDlg page(&set, &m_host);
    Open(page);
    NMUPDOWN ud{};
    ud.hdr.hwndFrom = ::GetDlgItem(page.m_hWnd, 55092);
    ud.hdr.idFrom = 55092;
    ud.hdr.code = UDN_DELTAPOS;
    ud.iPos = 3;
    ud.iDelta = 1;
    // A nonzero answer to UDN_DELTAPOS stops the control from moving itself. The page writes the
    // edit instead: 3 + 1 = 4 quarter points, shown as 1 pt and stored from there.
    EXPECT_EQ(page.SendMessage(WM_NOTIFY, 55092, reinterpret_cast<LPARAM>(&ud)), 1) << "the up-down's own step refused";
    EXPECT_EQ(ItemText(page, 55091), u"1 pt");
    EXPECT_EQ(set.values.at(459), Bits(1.0f));

    HWND bar = ::GetDlgItem(page.m_hWnd, 55252);
    // WM_HSCROLL packs the scroll code in the low word and the thumb position in the high word.
    // Position 25 leaves 75 % opacity, 0.75 * 65536 = 49152.
    page.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 25), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(ItemText(page, 55253), u"25 %");
    EXPECT_EQ(set.values.at(449), 49152);
    EXPECT_EQ(page.Transparency(), 25);
    page.DestroyWindow();
}

TEST_F(BordersTest, WithoutASetNothingIsReadOrWritten)
{
    // A null set is a valid argument: the page still opens, reloads and keeps the typed weight, it
    // just has nowhere to store it.
    CBordersDlg page(nullptr, &m_host);
    Open(page);
    EXPECT_EQ(page.ReinitDialog(), 1);
    page.SetDlgItemText(55091, u"3");
    EXPECT_FLOAT_EQ(page.Weight(), 3.0f);
    IAttributeSet* none = page.GetAttributeSet();
    EXPECT_EQ(none, nullptr);
    page.DestroyWindow();
}

} // namespace
