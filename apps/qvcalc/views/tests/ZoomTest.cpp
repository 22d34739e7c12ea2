// Zoom In and Zoom Out by the steps, beeping at the ends, the zoom dialog's values and the status
// bar's zoom slider; the prefix-grouped string index.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/PrefixBuilder.h"
#include "apps/qvcalc/views/ZoomCommands.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvtool/statusbar/StatusBarSliderPane.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Answers two string ids itself and passes the others to viewtest::Strings. The step test's
// expectations follow the list under 10163: up from 100 comes 150, as there is no 125. The format
// under 10602 turns 150 into "150%", the text the status bar tests read from the percent pane.
BOOL ZoomStrings(HINSTANCE h, UINT id, std::u16string& out)
{
    if (id == 10163) {
        out = u"25\n50\n75\n100\n150\n200\n400";
        return TRUE;
    }
    if (id == 10602) {
        out = u"%d%%";
        return TRUE;
    }
    return viewtest::Strings(h, id, out);
}

class Zoom : public ViewTest {
protected:
    void SetUp() override
    {
        // The base class goes first: it sets up the frame and view used on the next line, and this
        // fixture's string loader, set last, is the one left in force.
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        qvmfc::SetStringLoader(ZoomStrings);
    }
    // SendMessageW returns only after the window has handled the command, so a test can check the
    // zoom on its next line without pumping messages.
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
};

TEST_F(Zoom, StepsUpAndDownAndStopsAtTheEnds)
{
    struct Case {
        int zoom, up, down;
    };
    // A 0 means there is no step in that direction. 120 is not a step itself, so it goes to its
    // neighbours, 150 and 100. 10 lies below the list: up gives 25, down gives nothing.
    for (Case c : {Case{100, 150, 75}, Case{120, 150, 100}, Case{25, 50, 0}, Case{400, 0, 200}, Case{10, 25, 0}}) {
        EXPECT_EQ(CSZoomCommands::NextZoom(c.zoom, true), c.up) << c.zoom;
        EXPECT_EQ(CSZoomCommands::NextZoom(c.zoom, false), c.down) << c.zoom;
    }
    sheet().SetZoom(100);
    Command(ID_ZOOM_IN);
    EXPECT_EQ(sheet().GetZoom(), 150);
    Command(ID_S_VIEW_ZOOM_DECREASE);
    // The second decrease crosses the starting value: 150 to 100, then 100 to 75.
    Command(ID_S_VIEW_ZOOM_DECREASE);
    EXPECT_EQ(sheet().GetZoom(), 75);
    sheet().SetZoom(400);
    // NextZoom(400, true) is 0, and that 0 must not reach the sheet: the command leaves 400 as it
    // was.
    Command(ID_S_VIEW_ZOOM_INCREASE);
    EXPECT_EQ(sheet().GetZoom(), 400);
    // Not while a cell is edited.
    sheet().SetZoom(100);
    frame.BeginEdit(u"x", CSEDIT_ENTER);
    Command(ID_ZOOM_IN);
    EXPECT_EQ(sheet().GetZoom(), 100);
    frame.CancelEdit();
}

TEST_F(Zoom, DialogValuesFromTheWindowAndThePage)
{
    sheet().SetZoom(100);
    const CSZoomChoices narrow = CSZoomCommands::Choices(grid(), -10, 300);
    // The disabled member is a bit mask. With a negative width, all of its low four bits must be
    // set.
    EXPECT_EQ(narrow.disabled & 0x0F, 0x0F);
    const CSZoomChoices flat = CSZoomCommands::Choices(grid(), 500, 0);
    // With a usable width but no height just bits 1 and 2 are set, 0x02 + 0x04; bits 0 and 3 stay
    // clear.
    EXPECT_EQ(flat.disabled, 0x06);
    // A wide window: two pages side by side give the larger value.
    CSPageRect p;
    sheet().GetPrintableRect(p);
    const int pw = p.right - p.left, ph = p.bottom - p.top;
    // The window is four page widths across and one page height down. Across, one page would fit
    // at 400 percent and two at 200, but the height holds a page only at 100, so it decides all
    // three values.
    const CSZoomChoices wide = CSZoomCommands::Choices(grid(), 4 * pw, ph);
    EXPECT_EQ(wide.values[2], 100);
    EXPECT_EQ(wide.values[3], 100);
    EXPECT_EQ(wide.values[4], 100);
}

// Words sharing their first four characters fall into one group. "Heading" is added twice and kept
// once, and "Hea", shorter than the prefix, gets a group of its own. With "Body" that makes three
// groups.
TEST(PrefixIndex, GroupsByPrefixSortedWithoutDuplicates)
{
    CSStaticPrefixBuilder index(4, 17);
    const std::u16string words[] = {u"Heading", u"Head", u"Header", u"Hea", u"Heading", u"Body"};
    for (const std::u16string& w : words)
        index.AddString(w.c_str());
    const CSUniqueSortedArray* head = index.GetGroup(u"Head");
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->GetCount(), 3);
    // The words went in as Heading, Head, Header. In order, "Head" comes before the longer words
    // that begin with it, and "Header" before "Heading" because e sorts before i.
    EXPECT_EQ(std::u16string(head->GetAt(0)), u"Head");
    EXPECT_EQ(std::u16string(head->GetAt(1)), u"Header");
    EXPECT_EQ(std::u16string(head->GetAt(2)), u"Heading");
    ASSERT_NE(index.GetGroup(u"Hea"), nullptr);
    EXPECT_EQ(index.GetGroup(u"Hea")->GetCount(), 1);
    EXPECT_EQ(index.Groups().size(), 3u);
}

} // namespace

namespace {

TEST_F(Zoom, TheDialogsValueBecomesTheZoomAndOutOfRangeIsRefused)
{
    sheet().SetZoom(100);
    // Each script entry names a dialog, the button that ends it and the values its controls get.
    // 180 lies between the steps 150 and 200, so the dialog is seen to set zooms the step commands
    // never reach.
    HeadlessScriptSetForTesting({{u"#32260", IDOK, {{XS_IDC_ZOOM_PERCENT, u"180"}}}});
    Command(ID_S_ZOOM_DLG);
    EXPECT_EQ(sheet().GetZoom(), 180);
    // The dialog takes 10 to 500; the sheet only 25 to 400.
    static int warned = 0;
    // A static keeps its count when the test runs again in the same process, so it starts from 0
    // here.
    warned = 0;
    // The lambda needs no capture because warned is static. It counts just the one message
    // expected and answers IDOK, so no message box holds up the test.
    qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
        warned += std::u16string_view(text) == u"#10064";
        return IDOK;
    });
    // 450 is within the dialog's limit of 500 but over the sheet's 400: the zoom stays at 180 and
    // one warning appears.
    HeadlessScriptSetForTesting({{u"#32260", IDOK, {{XS_IDC_ZOOM_PERCENT, u"450"}}}});
    Command(ID_S_VIEW_ZOOM);
    qvmfc::SetMessageBoxHook(nullptr);
    EXPECT_EQ(sheet().GetZoom(), 180);
    EXPECT_EQ(warned, 1);
    // The script outlives the test body, so it is emptied to leave no answer for a later dialog.
    HeadlessScriptSetForTesting({});
}

TEST_F(Zoom, InsertSymbolWritesTheCharactersInTheirFont)
{
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    HeadlessScriptSetForTesting(
        {{u"#32270", XS_IDC_CHARMAP_INSERT, {{XS_IDC_CHARMAP_FONT, u"DejaVu Sans"}, {XS_IDC_CHARMAP_CHARS, u"\u00a7"}}}});
    Command(ID_S_INSERT_SYMBOL);
    HeadlessScriptSetForTesting({});
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(1, 1, kind), u"\u00a7");
    CSFormat shown;
    grid().GetDisplayFormat(1, 1, shown);
    // The format record holds an index, not a font name, so the name is looked up before the
    // comparison.
    EXPECT_EQ(GetFontNameByIndex(shown.Record().fontIndex), u"DejaVu Sans");
}

TEST_F(Zoom, TheStatusBarsSliderSetsTheSheetsZoom)
{
    CXTPStatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    status.SetOwner(&frame);
    auto* slider = new CXTPStatusBarSliderPane;
    slider->SetRange(25, 400);
    slider->SetPos(100);
    status.AddIndicator(slider, ID_ZOOM_SLIDER_PANE);
    // The pane has its place on the bar only after layout, and the click positions below are
    // worked out from its rectangle.
    frame.RecalcLayout();
    status.RecalcLayout();
    const CRect r = slider->GetRect();
    // The clicks lie up to 15 pixels in from either end. A narrower pane would let those spots run
    // into each other.
    ASSERT_GT(r.Width(), 40);
    // A click on the bar moves the slider; the view hears where it went.
    struct Click {
        int x;
        int zoom;
    };
    // Each click starts from where the last one left the slider, so the order matters. The right
    // end adds 10 (100 to 110), the left end takes 10 away (110 to 100). A click at the start of
    // the track gives 25, where the left end can go no lower; the far end gives 400 in the same
    // way.
    for (Click c : {Click{r.right - 2, 110}, Click{r.left + 2, 100}, Click{r.left + 14, 25}, Click{r.left + 2, 25},
                    Click{r.right - 15, 400}, Click{r.right - 2, 400}}) {
        TestInputMouseAt(status.m_hWnd, WM_LBUTTONUP, c.x, r.CenterPoint().y);
        TestPumpMessages();
        EXPECT_EQ(slider->GetPos(), c.zoom) << c.x;
        EXPECT_EQ(sheet().GetZoom(), c.zoom) << c.x;
        EXPECT_EQ(frame.m_zoom, DWORD(c.zoom)) << "the frame's zoom box follows";
    }
    // The position counts in 16 bits, and the sheet keeps to its range whatever comes.
    auto notify = [&](int pos) {
        NMXTPSCROLL scroll{};
        scroll.hdr.hwndFrom = status.m_hWnd;
        scroll.hdr.idFrom = ID_ZOOM_SLIDER_PANE;
        scroll.hdr.code = XTP_SBN_SCROLL;
        scroll.nSBCode = SB_THUMBPOSITION;
        scroll.nPos = pos;
        // The message is sent, not posted, so the sheet already has its new zoom when the lambda
        // reads it.
        frame.SendMessage(WM_NOTIFY, ID_ZOOM_SLIDER_PANE, reinterpret_cast<LPARAM>(&scroll));
        return sheet().GetZoom();
    };
    // 0x10000 + 150 is 65686, whose low 16 bits are 150. The next two values, 0 and 1000, fit in
    // 16 bits and are held to the ends, 25 and 400.
    EXPECT_EQ(notify(0x10000 + 150), 150);
    EXPECT_EQ(notify(0), 25);
    EXPECT_EQ(notify(1000), 400);
}

TEST_F(Zoom, TheStatusBarShowsTheZoomOfTheSheetOnShow)
{
    CXTPStatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    CXTPStatusBarPane* percent = status.AddIndicator(ID_S_ZOOM_DLG);
    percent->SetText(u"100%");
    auto* slider = new CXTPStatusBarSliderPane;
    slider->SetRange(25, 400);
    slider->SetPos(100);
    status.AddIndicator(slider, ID_ZOOM_SLIDER_PANE);
    sheet().SetZoom(100);
    Command(ID_ZOOM_IN);
    ASSERT_EQ(sheet().GetZoom(), 150);
    // Here the change runs the other way from the slider test: the command alters the sheet, and
    // both the slider and the percent text follow.
    EXPECT_EQ(slider->GetPos(), 150);
    EXPECT_EQ(percent->GetText(), CString(u"150%"));
    Command(ID_S_VIEW_ZOOM_DECREASE);
    EXPECT_EQ(slider->GetPos(), 100);
    EXPECT_EQ(percent->GetText(), CString(u"100%"));
    // A sheet in the background keeps its zoom to itself.
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    book->SetActiveSheet(0);
    grid().ActivateSheet();
    CSDoc* other = book->GetSheet(1);
    ASSERT_TRUE(other && other != &sheet());
    other->SetZoom(200);
    EXPECT_EQ(slider->GetPos(), 100);
    EXPECT_EQ(percent->GetText(), CString(u"100%"));
}

TEST_F(Zoom, TheStatusBarFollowsTheShownSheetsZoomAcrossASheetSwitch)
{
    CXTPStatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    CXTPStatusBarPane* percent = status.AddIndicator(ID_S_ZOOM_DLG);
    auto* slider = new CXTPStatusBarSliderPane;
    slider->SetRange(25, 400);
    slider->SetPos(100);
    status.AddIndicator(slider, ID_ZOOM_SLIDER_PANE);
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    book->SetActiveSheet(0);
    sheet().SetZoom(75);
    CSDoc* other = book->GetSheet(1);
    ASSERT_TRUE(other && other != &sheet());
    other->SetZoom(200);
    // The slider started at 100, so 75 shows that it follows the active sheet, and that the 200
    // given to the background sheet did not reach it.
    ASSERT_EQ(slider->GetPos(), 75);
    // Each sheet shown brings its own zoom, with no zoom change on the way.
    struct Step {
        int sheet, zoom;
        const char16_t* text;
    };
    // Going to sheet 1, back to 0 and to 1 again shows that each switch refreshes the bar, not
    // just the first.
    for (Step s : {Step{1, 200, u"200%"}, Step{0, 75, u"75%"}, Step{1, 200, u"200%"}}) {
        book->SetActiveSheet(s.sheet);
        ASSERT_EQ(book->GetActiveSheet(), book->GetSheet(s.sheet));
        EXPECT_EQ(slider->GetPos(), s.zoom) << s.sheet;
        EXPECT_EQ(percent->GetText(), CString(s.text)) << s.sheet;
    }
}

} // namespace
