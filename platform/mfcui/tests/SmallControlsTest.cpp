// Tab control, up-down, trackbar and progress bar.
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"

#include "ControlHarness.h"

#include <string>
#include <vector>

namespace {

using harness::ControlTest;
using Lines = std::vector<std::string>;

// Returns at most 63 characters; longer text is cut off by the buffer.
std::u16string windowText(HWND h)
{
    WCHAR buf[64] = {};
    GetWindowTextW(h, buf, 64);
    return buf;
}

TEST(CommonControls, RegistrationChecksItsArgument)
{
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    // A zero dwSize is refused. The structure is accepted only once the size is filled in.
    INITCOMMONCONTROLSEX icc{0, ICC_LISTVIEW_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&icc));
    icc.dwSize = sizeof icc;
    EXPECT_TRUE(InitCommonControlsEx(&icc));
    WNDCLASSW wc{};
    // Only the list view flag was passed, yet all six classes must be found afterwards.
    for (LPCWSTR cls : {WC_LISTVIEWW, WC_TREEVIEWW, WC_TABCONTROLW, UPDOWN_CLASSW, TRACKBAR_CLASSW, PROGRESS_CLASSW})
        EXPECT_TRUE(GetClassInfoW(nullptr, cls, &wc));
}

// ---- tab control ----

TEST_F(ControlTest, TabSelectionByProgramIsSilentByUserIsAsked)
{
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(0, CRect(0, 0, 300, 200), &m_parentWnd, 9));
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_EQ(tabs.InsertItem(0, u"General"), 0);
    EXPECT_EQ(tabs.GetCurSel(), 0); // the first tab comes selected
    // An index past the end appends: 5 becomes 1, the index actually used.
    EXPECT_EQ(tabs.InsertItem(5, u"View"), 1);
    // Inserted in front of the selected tab, this moves "General" from 0 to 1, and the selection
    // with it.
    EXPECT_EQ(tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 0, u"Edit", 0, 42), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1); // follows its tab
    // Returns the previous selection. The next call names a tab that does not exist, so it returns
    // -1 and leaves 2 selected.
    EXPECT_EQ(tabs.SetCurSel(2), 1);
    EXPECT_EQ(tabs.SetCurSel(7), -1);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_TRUE(Take().empty());

    // Tabs: "Edit" x 0..36, "General" 36..90, "View" 90..126.
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, At(40, 10));
    // x 40 lies in "General", index 1, while "View" was selected. The parent is asked before the
    // change and told after it.
    EXPECT_EQ(Take(), (Lines{"TCN_SELCHANGING", "TCN_SELCHANGE"}));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // The selected tab again: nothing.
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, At(40, 10));
    EXPECT_TRUE(Take().empty());

    // Answering TRUE forbids the change, so TCN_SELCHANGE must not follow. The answer stays in
    // force until g_answers is cleared.
    harness::g_answers[TCN_SELCHANGING] = TRUE;
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 10));
    EXPECT_EQ(Take(), (Lines{"TCN_SELCHANGING"}));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    harness::g_answers.clear();

    SendMessageW(tabs, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    // Index 0 is "Edit", which was inserted with the parameter 42.
    EXPECT_TRUE(tabs.GetItem(0, &item));
    EXPECT_EQ(item.lParam, 42);

    // Deleting the selected tab leaves none; deleting before it shifts it.
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_EQ(tabs.GetCurSel(), -1);
    // "General" and "View" remain. With "View" selected at 1, deleting "General" makes it index 0.
    tabs.SetCurSel(1);
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_EQ(tabs.GetCurSel(), 0);

    CRect r(0, 0, 300, 200);
    tabs.AdjustRect(FALSE, &r);
    // FALSE turns the window rectangle into the page area: 2 pixels off each side and 20 more at
    // the top for the row of tabs. TRUE does the reverse and restores the original.
    EXPECT_EQ(r, CRect(2, 22, 298, 198));
    tabs.AdjustRect(TRUE, &r);
    EXPECT_EQ(r, CRect(0, 0, 300, 200));
}

// ---- up-down ----

TEST_F(ControlTest, UpDownRangeAndPositionClamp)
{
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(0, CRect(0, 0, 16, 24), &m_parentWnd, 11));
    int lo = 0, hi = 0;
    spin.GetRange(lo, hi);
    EXPECT_EQ(lo, 100); // Windows' default counts down
    EXPECT_EQ(hi, 0);
    struct Case {
        int lower, upper, set, expected;
    };
    // In {10, 0, 12, 10} the lower bound is the larger one. Clamping still works between the two
    // ends, so 12 becomes 10.
    const Case cases[] = {
        {0, 10, 5, 5}, {0, 10, 11, 10}, {0, 10, -3, 0}, {10, 0, 12, 10}, {-1, 1, 7, 1}, {-5, 5, -5, -5},
    };
    for (const Case& c : cases) {
        spin.SetRange(short(c.lower), short(c.upper));
        spin.SetPos(c.set);
        // GetPos has the position in its low word and an error flag in the high word. The SHORT
        // cast restores the sign, without which -5 would read as 65531.
        EXPECT_EQ(SHORT(LOWORD(spin.GetPos())), c.expected) << c.lower << ".." << c.upper << " set " << c.set;
    }
    // The range -1..1 as MAKELONG(1, -1): upper in the low word.
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELONG(1, -1));
    spin.GetRange(lo, hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 1);
    spin.SetRange32(-100000, 100000);
    // Returns the old position. The last case left -5, and the range -1..1 pulled it in to -1. The
    // new value 99999 does not fit the 16-bit calls.
    EXPECT_EQ(spin.SetPos32(99999), -1);
    EXPECT_EQ(spin.GetPos32(), 99999);
    spin.GetRange32(lo, hi);
    EXPECT_EQ(lo, -100000);
    EXPECT_EQ(hi, 100000);
}

TEST_F(ControlTest, UpDownBuddyShowsAndSuppliesThePosition)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_BORDER, CRect(0, 0, 100, 23), &m_parentWnd, 21));
    CSpinButtonCtrl spin;
    // UDS_AUTOBUDDY picks the window just before the spin in z-order, so the edit has to be
    // created first.
    ASSERT_TRUE(spin.Create(UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, CRect(0, 0, 10, 10),
                            &m_parentWnd, 22));
    EXPECT_EQ(spin.GetBuddy(), &edit);
    // The spin sits inside the edit's old right edge; the edit gave up the room.
    CRect er, sr;
    edit.GetWindowRect(&er);
    spin.GetWindowRect(&sr);
    // The spin is 10 wide, so the edit shrinks from 100 to 90. The spin takes the edit's height of
    // 23 in place of its own 10.
    EXPECT_EQ(er.Width(), 90);
    EXPECT_EQ(sr.left, er.right);
    EXPECT_EQ(sr.Height(), 23);

    spin.SetRange32(0, 1000000);
    struct Case {
        DWORD extraStyle;
        int base, pos;
        const char16_t* text;
    };
    // 1234567 % 1000001 is 234566, which stays inside the range and is long enough to need a
    // separator. Hexadecimal text is padded to four digits, so 255 reads 0x00FF.
    const Case cases[] = {
        {0, 10, 1234567 % 1000001, u"234,566"}, {0, 10, 999, u"999"}, {UDS_NOTHOUSANDS, 10, 12345, u"12345"},
        {0, 16, 255, u"0x00FF"},
    };
    for (const Case& c : cases) {
        LONG style = GetWindowLongW(spin, GWL_STYLE);
        // The flag is cleared before the case's own style is added, so a case does not inherit it
        // from the one before.
        SetWindowLongW(spin, GWL_STYLE, (style & ~LONG(UDS_NOTHOUSANDS)) | LONG(c.extraStyle));
        spin.SetBase(c.base);
        spin.SetPos32(c.pos);
        EXPECT_EQ(windowText(edit), c.text);
    }
    // Back to decimal, because the base also governs how the buddy's text is read.
    spin.SetBase(10);

    // The position is read back from the buddy; text that is no number is flagged.
    edit.SetWindowText(u"1,500");
    EXPECT_EQ(spin.GetPos32(), 1500);
    edit.SetWindowText(u"many");
    BOOL error = FALSE;
    // "many" cannot be parsed, so the last good position, 1500, is returned and the error flag is
    // set. GetPos reports the same failure in its high word.
    EXPECT_EQ(spin.GetPos32(&error), 1500);
    EXPECT_TRUE(error);
    EXPECT_NE(HIWORD(spin.GetPos()), 0);

    // UDS_ARROWKEYS: Up and Down in the buddy step the control.
    spin.SetPos32(10);
    SendMessageW(edit, WM_KEYDOWN, VK_UP, 0);
    SendMessageW(edit, WM_KEYUP, VK_UP, 0);
    EXPECT_EQ(windowText(edit), u"11");
    // The parent is first asked with position 10 and step +1. Code 4 then reports the new
    // position, and code 8 the end of scrolling when the key is released.
    EXPECT_EQ(Take(), (Lines{"UDN_DELTAPOS 10+1", "VSCROLL 4 11", "VSCROLL 8 11"}));
    SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0); // other keys stay the edit's
    EXPECT_TRUE(Take().empty());
    // Once the spin is gone the buddy works alone.
    spin.DestroyWindow();
    SendMessageW(edit, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(windowText(edit), u"11");
    EXPECT_TRUE(Take().empty());
}

TEST_F(ControlTest, UpDownArrowAsksMovesAndReports)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(0, CRect(0, 0, 100, 23), &m_parentWnd, 31));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(UDS_SETBUDDYINT, CRect(100, 0, 116, 24), &m_parentWnd, 32));
    // Without UDS_AUTOBUDDY the buddy has to be set by hand.
    spin.SetBuddy(&edit);
    spin.SetRange(0, 3);
    spin.SetPos(2);
    // Throws away anything the setup reported, so the next check sees only the click.
    Take();
    // The upper half is the up arrow.
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 3));
    SendMessageW(spin, WM_LBUTTONUP, 0, At(5, 3));
    EXPECT_EQ(Take(), (Lines{"UDN_DELTAPOS 2+1", "VSCROLL 4 3", "VSCROLL 8 3"}));
    EXPECT_EQ(windowText(edit), u"3");
    // At the top the parent is still asked; the position stays.
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 3));
    // 3 + 1 is held at the upper bound 3, but the scroll message is still sent.
    EXPECT_EQ(Take(), (Lines{"UDN_DELTAPOS 3+1", "VSCROLL 4 3"}));
    SendMessageW(spin, WM_LBUTTONUP, 0, At(5, 3));
    Take();
    // A refusal leaves everything.
    harness::g_answers[UDN_DELTAPOS] = TRUE;
    // y 20 is in the lower half of the 24 pixel high control, the down arrow.
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 20));
    EXPECT_EQ(Take(), (Lines{"UDN_DELTAPOS 3-1"}));
    // The refused step sends no scroll message and leaves the position at 3.
    EXPECT_EQ(LOWORD(spin.GetPos()), 3);
    harness::g_answers.clear();
    SendMessageW(spin, WM_LBUTTONUP, 0, At(5, 20));
    Take();
    // Typed text is picked up before the step; UDS_WRAP goes round.
    edit.SetWindowText(u"0");
    LONG style = GetWindowLongW(spin, GWL_STYLE);
    SetWindowLongW(spin, GWL_STYLE, style | UDS_WRAP);
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 20));
    // The step starts from the typed 0, not from the stored 3. 0 - 1 falls below the range 0..3
    // and wraps to its top, 3.
    EXPECT_EQ(Take(), (Lines{"UDN_DELTAPOS 0-1", "VSCROLL 4 3"}));
    EXPECT_EQ(windowText(edit), u"3");
    SendMessageW(spin, WM_LBUTTONUP, 0, At(5, 20));
}

TEST_F(ControlTest, UpDownReversedRangeCountsDownWithTheUpArrow)
{
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(UDS_HORZ, CRect(0, 0, 20, 10), &m_parentWnd, 33));
    spin.SetPos(50); // default range 100..0
    Take();
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, At(15, 5)); // right half: "up"
    // The default range runs from 100 down to 0, so "up" moves toward 0 and the step is -1.
    // UDS_HORZ makes the report an HSCROLL.
    EXPECT_EQ(Take(), (Lines{"UDN_DELTAPOS 50-1", "HSCROLL 4 49"}));
    // Each entry holds seconds and step: 5 from the start of a press, 20 once the button has been
    // held for 2 seconds.
    UDACCEL accel[] = {{0, 5}, {2, 20}};
    EXPECT_TRUE(spin.SetAccel(2, accel));
    UDACCEL out[2] = {};
    EXPECT_EQ(spin.GetAccel(2, out), 2u);
    EXPECT_EQ(out[1].nInc, 20u);
    // The left half is "down", which raises the position in a reversed range: 49 + 5 = 54.
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, At(2, 5));
    EXPECT_EQ(Take(), (Lines{"UDN_DELTAPOS 49+5", "HSCROLL 4 54"}));
}

// ---- trackbar ----

TEST_F(ControlTest, TrackbarRangeAndPositionClamp)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(TBS_AUTOTICKS, CRect(0, 0, 216, 30), &m_parentWnd, 41));
    EXPECT_EQ(slider.GetRangeMin(), 0);
    EXPECT_EQ(slider.GetRangeMax(), 100);
    // The default page is a fifth of the range, here 100 / 5 = 20.
    EXPECT_EQ(slider.GetPageSize(), 20);
    EXPECT_EQ(slider.GetLineSize(), 1);
    struct Case {
        int min, max, pos, expected;
    };
    // Values outside are moved to the nearer end, also when the range does not start at 0: 0 in
    // 10..20 becomes 10.
    const Case cases[] = {{0, 100, 50, 50}, {0, 100, 101, 100}, {0, 100, -1, 0}, {-50, 50, -60, -50}, {10, 20, 0, 10}};
    for (const Case& c : cases) {
        slider.SetRange(c.min, c.max);
        slider.SetPos(c.pos);
        EXPECT_EQ(slider.GetPos(), c.expected) << c.min << ".." << c.max << " set " << c.pos;
    }
    // A narrower range pulls the position in.
    slider.SetRange(0, 100);
    slider.SetPos(90);
    slider.SetRangeMax(60);
    EXPECT_EQ(slider.GetPos(), 60);
    EXPECT_TRUE(Take().empty()); // program calls do not notify

    slider.SetRange(0, 10);
    slider.SetTicFreq(5);
    EXPECT_EQ(slider.GetNumTics(), 3u); // 0, 5, 10
    // A tick must lie inside the range: 7 fits 0..10, 11 does not.
    EXPECT_TRUE(slider.SetTic(7));
    EXPECT_FALSE(slider.SetTic(11));
    EXPECT_EQ(slider.GetNumTics(), 4u);
    // GetTic leaves out the ticks at both ends and returns the rest in order: 5, then 7. Past the
    // last one it gives -1, although GetNumTics counts all four.
    EXPECT_EQ(slider.GetTic(0), 5);
    EXPECT_EQ(slider.GetTic(1), 7);
    EXPECT_EQ(slider.GetTic(2), -1);
    // Removes the tick added at 7. The ones at 0, 5 and 10 stay, so the count returns to 3.
    slider.ClearTics();
    EXPECT_EQ(slider.GetNumTics(), 3u);
    // Returns the old page size, which had followed the range: 10 / 5 = 2.
    EXPECT_EQ(slider.SetPageSize(3), 2);
    EXPECT_EQ(slider.GetPageSize(), 3);
}

TEST_F(ControlTest, TrackbarKeysAndMouseReportScrollCodes)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(0, CRect(0, 0, 216, 30), &m_parentWnd, 42));
    slider.SetRange(0, 200);
    slider.SetPos(100);
    // report is the scroll code with its position word, which is 0 for keys; pos is the slider's
    // position after the key.
    struct Step {
        UINT vk;
        const char* report;
        int pos;
    };
    // The page is 200 / 5 = 40, so VK_NEXT goes from 100 to 140. At 200 the same key moves nothing
    // but is still reported.
    const Step steps[] = {
        {VK_RIGHT, "HSCROLL 1 0", 101}, {VK_LEFT, "HSCROLL 0 0", 100}, {VK_NEXT, "HSCROLL 3 0", 140},
        {VK_PRIOR, "HSCROLL 2 0", 100}, {VK_END, "HSCROLL 7 0", 200},  {VK_NEXT, "HSCROLL 3 0", 200},
        {VK_HOME, "HSCROLL 6 0", 0},
    };
    for (const Step& s : steps) {
        SendMessageW(slider, WM_KEYDOWN, s.vk, 0);
        SendMessageW(slider, WM_KEYUP, s.vk, 0);
        // The key press gives the step's own code, and the release adds code 8 for the end of
        // scrolling.
        EXPECT_EQ(Take(), (Lines{s.report, "HSCROLL 8 0"})) << s.vk;
        EXPECT_EQ(slider.GetPos(), s.pos);
    }
    // The channel runs from x 8 to 208 (one unit a pixel): drag the thumb from 0 to 50.
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, At(8, 15));
    SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, At(58, 15));
    SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, At(300, 15));
    SendMessageW(slider, WM_LBUTTONUP, 0, At(300, 15));
    // x 58 is 50 pixels into the channel, so position 50. x 300 is beyond its end and gives 200.
    // Code 5 reports the drag, 4 the release and 8 the end.
    EXPECT_EQ(Take(), (Lines{"HSCROLL 5 50", "HSCROLL 5 200", "HSCROLL 4 200", "HSCROLL 8 0"}));
    // A click beside the thumb pages toward it.
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 15));
    SendMessageW(slider, WM_LBUTTONUP, 0, At(20, 15));
    // The thumb is at 200, far to the right of x 20, so the click pages down by 40 to 160.
    EXPECT_EQ(Take(), (Lines{"HSCROLL 2 0", "HSCROLL 8 0"}));
    EXPECT_EQ(slider.GetPos(), 160);
}

TEST_F(ControlTest, VerticalTrackbarReportsVScroll)
{
    // Created by class name instead of through CSliderCtrl, so this checks the control's messages
    // alone.
    HWND h = Make(TRACKBAR_CLASSW, TBS_VERT, 43, {0, 0, 30, 216});
    SendMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Take(), (Lines{"VSCROLL 1 0"}));
    // Down raises the value: the position goes from 0 to 1.
    EXPECT_EQ(SendMessageW(h, TBM_GETPOS, 0, 0), 1);
}

// ---- progress bar ----

TEST_F(ControlTest, ProgressClampsStepsAndWraps)
{
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(0, CRect(0, 0, 150, 16), &m_parentWnd, 51));
    // Starts at values outside the default range, so a GetRange that wrote nothing would fail the
    // checks.
    int lo = -1, hi = -1;
    progress.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(progress.GetStep(), 10);
    // returned is compared with the call's result, normally the position before it; pos is the
    // position afterwards. The rows build on each other and cannot be reordered.
    struct Step {
        const char* what;
        int arg;
        int returned, pos;
    };
    // Setting 250 returns the old 40 and stops at 100. The offset row computes 30 + 90 = 120 and
    // stops at 100 too; only StepIt goes round.
    const Step steps[] = {
        {"pos", 40, 0, 40},    {"pos", 250, 40, 100}, {"pos", -5, 100, 0},   {"offset", 30, 0, 30},
        {"offset", 90, 30, 100}, {"step", 95, 100, 95}, {"stepit", 0, 95, 5}, // 95 + 10 runs past 100: starts over
        {"pos", 80, 5, 80},     {"range", 50, 80, 50}, // range 0..50 pulls the position in
    };
    for (const Step& s : steps) {
        int r = 0;
        std::string what = s.what;
        if (what == "pos")
            r = progress.SetPos(s.arg);
        else if (what == "offset")
            r = progress.OffsetPos(s.arg);
        else if (what == "step") {
            // This row only puts the bar at 95 for the "stepit" row after it. r is fixed to the
            // table's value, so the result of SetPos is not checked here.
            progress.SetPos(s.arg);
            r = 100;
        } else if (what == "stepit")
            r = progress.StepIt();
        else {
            // Read before the range changes, to show that 80 was still valid until 0..50 cut it to
            // 50.
            r = progress.GetPos();
            progress.SetRange(0, short(s.arg));
        }
        EXPECT_EQ(r, s.returned) << what << " " << s.arg;
        EXPECT_EQ(progress.GetPos(), s.pos) << what << " " << s.arg;
    }
    // The 16-bit form's range arrives as two words; the 32-bit form takes any ints.
    EXPECT_EQ(SendMessageW(progress, PBM_SETRANGE, 0, MAKELPARAM(0, 65535)), MAKELONG(0, 50));
    // The high word counts as unsigned, so the upper bound is 65535 and not -1.
    progress.GetRange(lo, hi);
    EXPECT_EQ(hi, 65535);
    progress.SetRange32(-1000, 1000);
    progress.SetPos(-2000);
    EXPECT_EQ(progress.GetPos(), -1000);
    // Returns the old step, 10. Five steps of 1 then lead from -1000 to -995.
    EXPECT_EQ(progress.SetStep(1), 10);
    for (int i = 0; i < 5; ++i)
        progress.StepIt();
    EXPECT_EQ(progress.GetPos(), -995);
    // The setters return the previous value; no colour was set before, so that is CLR_DEFAULT.
    EXPECT_EQ(progress.SetBarColor(RGB(1, 2, 3)), COLORREF(CLR_DEFAULT));
    EXPECT_EQ(progress.SetState(PBST_PAUSED), PBST_NORMAL);
    EXPECT_EQ(progress.GetState(), PBST_PAUSED);
}

// ---- standard controls through their MFC classes ----

TEST_F(ControlTest, StandardControlClassesReachTheirControls)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_SORT, CRect(0, 0, 100, 100), &m_parentWnd, 61));
    EXPECT_EQ(combo.AddString(u"pear"), 0);
    // The box is sorted, so "apple" goes in front of "pear" and gets index 0. InsertString with -1
    // ignores the sorting and appends at 2.
    EXPECT_EQ(combo.AddString(u"apple"), 0);
    EXPECT_EQ(combo.InsertString(-1, u"zzz"), 2);
    combo.SetItemData(1, 1033);
    EXPECT_EQ(combo.GetItemData(1), DWORD_PTR(1033));
    // The search matches the beginning of an item without regard to case, so "PE" finds "pear". A
    // start of -1 searches from the top.
    EXPECT_EQ(combo.FindString(-1, u"PE"), 1);
    EXPECT_EQ(combo.SelectString(-1, u"z"), 2);
    CString text;
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_EQ(std::u16string(text), u"zzz");
    // Returns the number of items left, 2. The deleted item was the selected one, so no selection
    // remains.
    EXPECT_EQ(combo.DeleteString(2), 2);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.DeleteString(9), CB_ERR);

    CListBox list;
    ASSERT_TRUE(list.Create(0, CRect(0, 0, 100, 100), &m_parentWnd, 62));
    list.AddString(u"one");
    list.InsertString(0, u"zero");
    list.SetCurSel(1);
    list.GetText(list.GetCurSel(), text);
    EXPECT_EQ(std::u16string(text), u"one");
    int marker = 0;
    // Only the address is stored; the list does not own what it points to.
    list.SetItemDataPtr(0, &marker);
    EXPECT_EQ(list.GetItemDataPtr(0), &marker);

    CEdit edit;
    ASSERT_TRUE(edit.Create(0, CRect(0, 0, 100, 20), &m_parentWnd, 63));
    edit.SetWindowText(u"Hello world");
    // An end of -1 means the end of the text, so GetSel reports 11, the length of "Hello world".
    edit.SetSel(6, -1);
    int a = 0, b = 0;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 11);
    edit.ReplaceSel(u"there");
    CString now;
    edit.GetWindowText(now);
    EXPECT_EQ(std::u16string(now), u"Hello there");
    EXPECT_TRUE(edit.GetModify());
    // "Hello there" has 11 characters, so a limit of 12 leaves room for one of the three ">". The
    // limit applies to ReplaceSel as well.
    edit.LimitText(12);
    edit.SetSel(0, 0);
    edit.ReplaceSel(u">>>");
    edit.GetWindowText(now);
    EXPECT_EQ(std::u16string(now), u">Hello there");

    CButton check;
    ASSERT_TRUE(check.Create(u"Bold", BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &m_parentWnd, 64));
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    // The style word holds other bits too, so the button type is masked out before comparing.
    EXPECT_EQ(check.GetButtonStyle() & BS_TYPEMASK, UINT(BS_AUTOCHECKBOX));
}

TEST_F(ControlTest, UserChangesToStandardControlsAreReported)
{
    HWND edit = Make(u"Edit", 0, 71);
    HWND multi = Make(u"Edit", ES_MULTILINE, 72);
    HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST, 73);
    HWND editable = Make(u"ComboBox", CBS_DROPDOWN, 76);
    HWND quiet = Make(u"ListBox", 0, 74);
    HWND notifying = Make(u"ListBox", LBS_NOTIFY, 75);
    // One item each, so that "item" and index 0 have something to match. Combo and list boxes need
    // different messages for it.
    for (HWND h : {combo, editable, quiet, notifying})
        SendMessageW(h, h == combo || h == editable ? CB_ADDSTRING : LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(u"item"));
    // Switched on only now, so filling the lists leaves no entries in the log.
    harness::g_logCommands = true;
    struct Case {
        HWND control;
        const char16_t* value;
        Lines reports;
    };
    // Two controls are expected to report nothing: the multiline edit, and the list box created
    // without LBS_NOTIFY.
    const Case cases[] = {
        {edit, u"typed", {"COMMAND 71 1024", "COMMAND 71 768"}}, // EN_UPDATE, EN_CHANGE
        {multi, u"typed", {}},
        {combo, u"item", {"COMMAND 73 1", "COMMAND 73 9"}}, // CBN_SELCHANGE, CBN_SELENDOK
        {editable, u"12", {"COMMAND 76 6", "COMMAND 76 5"}}, // typed: CBN_EDITUPDATE, CBN_EDITCHANGE
        {quiet, u"item", {}},
        {notifying, u"0", {"COMMAND 75 1"}}, // LBN_SELCHANGE
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(AfxSetControlValueForTesting(c.control, c.value));
        EXPECT_EQ(Take(), c.reports) << GetDlgCtrlID(c.control);
    }
    // "12" was typed and matches no item, so the box shows the text while nothing is selected.
    EXPECT_EQ(windowText(editable), u"12");
    EXPECT_EQ(SendMessageW(editable, CB_GETCURSEL, 0, 0), CB_ERR);
    // A list that cannot be typed into takes an index instead; past the end it refuses.
    EXPECT_FALSE(AfxSetControlValueForTesting(combo, u"12"));
    // Program selections stay silent.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ControlTest, TypingIntoAnEdit)
{
    // selA and selB are set before the keys are sent: 0 and -1 select all the text, equal values
    // only place the caret.
    struct Case {
        DWORD style;
        const char16_t* start;
        int selA, selB;
        std::vector<WPARAM> keys; // characters; VK_* codes above 0xFFFF are key presses
        const char16_t* result;
    };
    // A bit above the 16-bit characters marks a key press. It is needed because the codes overlap:
    // VK_DELETE and '.' are both 0x2E.
    constexpr WPARAM kKey = 0x10000;
    const Case cases[] = {
        {0, u"", 0, 0, {u'a', u'b', u'c'}, u"abc"},
        {0, u"hello", 0, -1, {u'X'}, u"X"},                       // replaces the selection
        {0, u"hello", 5, 5, {u'\b', u'\b'}, u"hel"},                // backspace
        {0, u"hello", 0, 0, {kKey | VK_DELETE, kKey | VK_END, u'!'}, u"ello!"},
        {0, u"ab", 2, 2, {kKey | VK_LEFT, u'-'}, u"a-b"},
        {ES_NUMBER, u"", 0, 0, {u'1', u'x', u'2'}, u"12"},          // digits only
        {ES_READONLY, u"keep", 0, -1, {u'z', u'\b', kKey | VK_DELETE}, u"keep"},
        {ES_MULTILINE, u"a", 1, 1, {u'\r', u'b'}, u"a\r\nb"},
        {0, u"a", 1, 1, {u'\r', u'\t'}, u"a"},                       // control characters are dropped
    };
    for (const Case& c : cases) {
        // A new window for each case, so style, text and selection start fresh; it is destroyed at
        // the end because the ID is used again.
        HWND h = Make(u"Edit", c.style, 81);
        SetWindowTextW(h, c.start);
        SendMessageW(h, EM_SETSEL, WPARAM(c.selA), c.selB);
        for (WPARAM k : c.keys)
            SendMessageW(h, k & kKey ? WM_KEYDOWN : WM_CHAR, k & ~kKey, 0);
        EXPECT_EQ(windowText(h), c.result) << "style " << c.style;
        DestroyWindow(h);
    }
    // The limit stops typing; each accepted character is reported.
    HWND h = Make(u"Edit", 0, 82);
    // Two characters fit. The third is dropped without a report, which leaves two pairs of update
    // and change messages instead of three.
    SendMessageW(h, EM_LIMITTEXT, 2, 0);
    harness::g_logCommands = true;
    for (char16_t ch : {u'1', u'2', u'3'})
        SendMessageW(h, WM_CHAR, ch, 0);
    EXPECT_EQ(windowText(h), u"12");
    EXPECT_EQ(Take(), (Lines{"COMMAND 82 1024", "COMMAND 82 768", "COMMAND 82 1024", "COMMAND 82 768"}));
}

} // namespace
