// The font page, the line page and the number-format placeholder through their host.
#include "libs/qvdialogs/format/FontDlg.h"
#include "libs/qvdialogs/format/LineStyleDlg.h"

#include "FormatTestSupport.h"

#include <algorithm>
#include <cstdlib>

namespace {

using dlgtest::FakeAttributeSet;
using dlgtest::HostWnd;
using QVComDlg::CFontDlg;
using QVComDlg::CLineStyleDlg;

// Drives the font page, the line page and the number-format page as a user would. Each test
// creates a page inside the host window, changes a control, and then reads two records: the
// attribute set for what the page wrote and the host's log for what it announced. Pick and Click
// set a control's state and then send the page the WM_COMMAND that a real click would cause. A set
// is declared before the page that uses it, so it outlives the page.
constexpr int kFace = 55110, kStyle = 55106, kSize = 55107;

LRESULT Item(CWnd& page, int id, UINT msg, WPARAM w = 0, LPARAM l = 0)
{
    return ::SendMessageW(::GetDlgItem(page.m_hWnd, id), msg, w, l);
}

// An empty result stands for no selection: LB_GETCURSEL gives LB_ERR, which is -1, when no entry
// is chosen.
std::u16string Selected(CWnd& page, int id)
{
    const LRESULT sel = Item(page, id, LB_GETCURSEL);
    if (sel < 0)
        return {};
    // LB_GETTEXT takes no buffer length, so the array itself must be large enough: 1024 characters
    // and the terminator.
    WCHAR text[1025] = {};
    Item(page, id, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text));
    return text;
}

// The user picks an entry of a list box.
void Pick(CWnd& page, int id, const std::u16string& text)
{
    // Starting after index -1 searches from the top. The exact form compares whole entries, so
    // "Bold" does not stop at "Bold Italic".
    const LRESULT at = Item(page, id, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // A failed ASSERT leaves only this helper, not the calling test, so the calls after Pick still
    // run.
    ASSERT_GE(at, 0) << std::string(text.begin(), text.end());
    Item(page, id, LB_SETCURSEL, WPARAM(at));
    // LB_SETCURSEL sends no LBN_SELCHANGE to the parent. Without this message the page would never
    // learn of the choice.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
}

void Click(CWnd& page, int id)
{
    HWND box = ::GetDlgItem(page.m_hWnd, id);
    ::SendMessageW(box, BM_SETCHECK, ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    // The box already has its new state when the command arrives, as with a real automatic check
    // box, so a handler that reads the box sees the flipped value.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
}

class FontLinePages : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        // SetUp runs for each test, but the static is initialised once, so the library is set up
        // once in the process.
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        ASSERT_TRUE(m_host.Make(600, 500));
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        // Handles what is still queued after the host is gone, so that no message is left over for
        // the next test.
        TestPumpMessages();
    }
    // A template because each page class brings its own IDD. The page becomes a child of m_host,
    // which is where its notifications arrive.
    template <class Page> void Open(Page& page)
    {
        ASSERT_TRUE(page.Create(Page::IDD, &m_host));
        page.ShowWindow(SW_SHOW);
    }
    HostWnd m_host;
};

TEST_F(FontLinePages, AnEmptySetShowsNoSizeBoldAndArialOrTheFirstFace)
{
    FakeAttributeSet set;
    CFontDlg page(&set, &m_host);
    Open(page);
    EXPECT_EQ(Item(page, kStyle, LB_GETCOUNT), 4);
    EXPECT_EQ(Item(page, kSize, LB_GETCOUNT), 16);
    // With no size in the set no entry is selected; the list does not fall back to a default size.
    EXPECT_EQ(Item(page, kSize, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(Selected(page, kStyle), u"Bold");
    const auto& faces = CFontDlg::FaceList();
    ASSERT_FALSE(faces.empty());
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    // adjacent_find sees only neighbouring duplicates, so this proves uniqueness only together
    // with the sort check before it.
    EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end()) << "each face once";
    const bool arial = std::find(faces.begin(), faces.end(), u"Arial") != faces.end();
    // The installed faces differ between machines, so the expected entry is worked out from the
    // list and not fixed.
    EXPECT_EQ(Selected(page, kFace), arial ? u"Arial" : faces.front());
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55020), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(m_host.Changes(), 0u);
    EXPECT_TRUE(set.values.empty()) << "opening writes nothing";
}

TEST_F(FontLinePages, EachChoiceIsWrittenAtOnceAndShownAgainOnReload)
{
    FakeAttributeSet set;
    CFontDlg page(&set, &m_host);
    Open(page);
    Pick(page, kStyle, u"Regular");
    // One style choice writes two attributes, italic under 1105 and weight under 1104: Regular
    // gives 0 and 300, Bold Italic gives 1 and 700.
    EXPECT_EQ(set.values.at(1105), 0);
    EXPECT_EQ(set.values.at(1104), 300);
    Pick(page, kStyle, u"Bold Italic");
    EXPECT_EQ(set.values.at(1105), 1);
    EXPECT_EQ(set.values.at(1104), 700);
    Pick(page, kSize, u"72");
    EXPECT_EQ(set.values.at(1100), 72);
    // The size goes out under two ids, and both must hold the same number.
    EXPECT_EQ(set.values.at(20003), 72);
    Click(page, 55020);
    EXPECT_EQ(set.values.at(1107), 1);
    Click(page, 55045);
    EXPECT_EQ(set.values.at(1106), 1);
    // A colour notification carries the colour in wParam and the picker's control id in lParam.
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(1, 2, 3)), 55105);
    EXPECT_EQ(set.values.at(1114), LONG_PTR(RGB(1, 2, 3)));
    const std::u16string last = CFontDlg::FaceList().back();
    Pick(page, kFace, last);
    // The face attribute is a pointer to the name. -1 is the value used for an absent attribute,
    // so it is ruled out before the cast.
    ASSERT_NE(set.values.at(1113), -1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(set.values.at(1113))), last);
    // Two styles, one size, two check boxes, one colour and one face make seven. A choice that
    // writes two attributes still counts once.
    EXPECT_EQ(m_host.Changes(), 7u) << "one notification a change";

    // Another object, then this one again: the controls follow the set.
    FakeAttributeSet other;
    // Loading an empty set in between moves the controls off the chosen values. What they show
    // after the second reload must therefore come from the first set and not from leftovers.
    page.SetAttributeSet(&other);
    page.ReinitDialog();
    page.SetAttributeSet(&set);
    page.ReinitDialog();
    EXPECT_EQ(Selected(page, kStyle), u"Bold Italic");
    EXPECT_EQ(Selected(page, kSize), u"72");
    EXPECT_EQ(Selected(page, kFace), last);
    // The set stores the bare pointer and does not free it, so the test does, after the last
    // reload that could read the name.
    std::free(reinterpret_cast<void*>(set.values.at(1113)));
}

TEST_F(FontLinePages, WeightsOtherThan300ShowAsBoldAndUnknownFacesAsTheFirst)
{
    const struct {
        LONG weight, italic;
        const char16_t* style;
    } cases[] = {{400, 0, u"Bold"}, {500, 1, u"Bold Italic"}, {300, 1, u"Italic"}, {300, 0, u"Regular"}};
    // Static storage, because the attribute holds only the address, which must stay valid for as
    // long as a page may read it.
    static const char16_t kMissing[] = u"No Such Face Anywhere";
    for (const auto& c : cases) {
        FakeAttributeSet set;
        // A weight of 500 with italic 1 is not 300, so it shows as "Bold Italic"; only exactly 300
        // drops the bold part.
        set.values = {{1104, c.weight}, {1105, c.italic}, {1113, reinterpret_cast<LONG_PTR>(kMissing)}, {1100, 13}};
        CFontDlg page(&set, &m_host);
        Open(page);
        EXPECT_EQ(Selected(page, kStyle), c.style);
        EXPECT_EQ(Selected(page, kFace), CFontDlg::FaceList().front());
        EXPECT_EQ(Item(page, kSize, LB_GETCURSEL), LB_ERR) << "13 is not in the list";
        page.DestroyWindow();
    }
}

TEST_F(FontLinePages, WithoutASetChangesAreOnlyAnnounced)
{
    CFontDlg font(nullptr, &m_host);
    Open(font);
    // Reloading without a set still reports success.
    EXPECT_EQ(font.ReinitDialog(), 1);
    Pick(font, kSize, u"10");
    Click(font, 55020);
    font.SendMessage(CPN_SELENDOK, WPARAM(RGB(9, 9, 9)), 55105);
    EXPECT_EQ(m_host.Changes(), 3u);

    CLineStyleDlg line(nullptr, &m_host);
    Open(line);
    line.SendMessage(CPN_SELENDOK, WPARAM(RGB(9, 9, 9)), 55064);
    // The host is shared with the font page, so its count goes on from three to four.
    EXPECT_EQ(m_host.Changes(), 4u);
}

TEST_F(FontLinePages, TheLinePageWritesOnlyTheColour)
{
    FakeAttributeSet set;
    CLineStyleDlg page(&set, &m_host);
    Open(page);
    // The cast is valid only because the page has attached a CColourPicker object to this control.
    // For an unattached window FromHandle would return a plain temporary CWnd.
    auto* picker = static_cast<QVComCtrl::CColourPicker*>(CWnd::FromHandle(::GetDlgItem(page.m_hWnd, 55064)));
    EXPECT_EQ(picker->GetColour(), COLORREF(-1)) << "an absent colour shows as -1";
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55090), CB_GETCURSEL, 0, 0), 0);
    // The style chooser, the mode buttons and the weight box change nothing.
    ::SendMessageW(::GetDlgItem(page.m_hWnd, 55090), CB_SETCURSEL, 2, 0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55090, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, 55090)));
    Click(page, 55013);
    page.SetDlgItemText(55031, u"3 pt");
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(4, 5, 6)), 55010); // another control's colour
    EXPECT_TRUE(set.values.empty());
    EXPECT_EQ(m_host.Changes(), 0u);
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(4, 5, 6)), 55064);
    EXPECT_EQ(set.values.at(448), LONG_PTR(RGB(4, 5, 6)));
    EXPECT_EQ(m_host.Changes(), 1u);
    // Writing to the map directly tells the page nothing; the picker follows only after
    // ReinitDialog.
    set.values[448] = LONG_PTR(RGB(7, 8, 9));
    EXPECT_EQ(page.ReinitDialog(), 1);
    EXPECT_EQ(picker->GetColour(), RGB(7, 8, 9));
}

TEST_F(FontLinePages, TheNumberFormatPageOnlySaysWhereFormatsAre)
{
    QVComDlg::CNumberFormatDlg page(&m_host);
    ASSERT_TRUE(page.Create(QVComDlg::CNumberFormatDlg::IDD, &m_host));
    HWND only = ::GetWindow(page.m_hWnd, GW_CHILD);
    ASSERT_NE(only, nullptr);
    // No sibling after the first child means that the page holds exactly one control.
    EXPECT_EQ(::GetWindow(only, GW_HWNDNEXT), nullptr);
    WCHAR text[64] = {};
    ::GetWindowTextW(only, text, 64);
    EXPECT_EQ(std::u16string(text), u"Number format from QVSPREAD");
    EXPECT_TRUE(m_host.received.empty());
}

} // namespace
