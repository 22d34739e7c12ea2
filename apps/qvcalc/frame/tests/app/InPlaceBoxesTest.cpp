// The in-place toolbar boxes over the program's frame data: their lists, the value shown on the
// update message, and a confirmed entry applied, refused or beeped at.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/InPlaceBoxes.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "support/qvshare/shell/Shell.h"

namespace {

using InPlaceBoxes = frametest::ProgramTest;

} // namespace

// Creates the zoom, font size and font name boxes as children of the main frame and checks that
// values travel both ways between a box and the frame. SetFrameData comes before Create, and the
// list is already filled when Create returns. WM_UPDATECONTROL brings the frame's value into the
// box, and Apply takes the typed text to the frame, or leaves the frame's value alone when the
// entry is refused. The later tests look at how the font name box draws its items and where its
// list comes from.
TEST_F(InPlaceBoxes, TheBoxesShowAndApplyTheFrameValues)
{
    CSIPZoomComboBox zoom;
    zoom.SetFrameData(frame);
    ASSERT_TRUE(zoom.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 60, 150), frame, 40016));
    EXPECT_EQ(zoom.GetCount(), 7) << "the zoom steps of string 10163";
    frame->m_zoom = 100;
    zoom.SendMessage(WM_UPDATECONTROL, 0, 0);
    ASSERT_GE(zoom.GetCurSel(), 0);
    CString shown;
    zoom.GetLBText(zoom.GetCurSel(), shown);
    EXPECT_EQ(shown, CString(u"100%"));

    // Stands in for typing. The selection is cleared first because setting it to -1 also empties
    // the edit field; done the other way round it would wipe the text just set.
    auto type = [](CComboBox& box, const char16_t* text) {
        box.SetCurSel(-1);
        box.SetWindowText(text);
    };
    type(zoom, u"150");
    zoom.Apply();
    EXPECT_EQ(frame->m_zoom, 150u);
    EXPECT_EQ(sheet->GetZoom(), 150);
    // 10 lies below the zoom range, so Apply logs the message and the frame keeps the 150 of the
    // entry before.
    type(zoom, u"10");
    zoom.Apply();
    EXPECT_TRUE(Logged(u"Enter a zoom within the zoom range")) << "outside the zoom range";
    EXPECT_EQ(frame->m_zoom, 150u);

    CSIPFontSizeComboBox size;
    size.SetFrameData(frame);
    ASSERT_TRUE(size.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(70, 0, 120, 150), frame, 40048));
    EXPECT_GT(size.GetCount(), 0);
    type(size, u"14");
    size.Apply();
    EXPECT_EQ(frame->m_fontSize, 14);
    // Cut to one byte, 256 would become 0 and 300 would become 44. The size staying at 14 shows
    // that such values are turned away whole, and so is 0.
    for (const char16_t* refused : {u"256", u"300", u"0"}) {
        type(size, refused);
        size.Apply();
        EXPECT_EQ(frame->m_fontSize, 14) << "refused, never cut";
    }

    // Looked up before the box is created, so that Arial is sure to be among the application's
    // fonts when the list is filled.
    const short arial = FindOrAddFontIndex(u"Arial");
    CSIPFontNameComboBox names;
    names.SetFrameData(frame);
    ASSERT_TRUE(names.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(130, 0, 250, 150), frame, 40032));
    EXPECT_GE(names.FindStringExact(-1, u"Arial"), 0);
    const short font = frame->m_fontId;
    type(names, u"No Such Font");
    names.Apply();
    EXPECT_EQ(frame->m_fontId, font) << "a name not in the list beeps";
    // The lower-case entry must find the listed Arial, so names are matched without regard to
    // case.
    type(names, u"arial");
    names.Apply();
    EXPECT_EQ(frame->m_fontId, arial);
    frame->m_fontId = arial;
    // The text is emptied first, so a selection found afterwards can come only from the update
    // message.
    names.SetWindowText(u"");
    names.SendMessage(WM_UPDATECONTROL, 0, 0);
    EXPECT_GE(names.GetCurSel(), 0) << "the frame's font is shown";

    // A settings change lists the installed TrueType and device fonts, keeping the entry.
    names.SetCurSel(-1);
    names.SetWindowText(u"Arial");
    names.SendMessage(WM_SETTINGCHANGE, 0, 0);
    ASSERT_GT(names.GetCount(), 0);
    // The item data holds the font's type bits. After the settings change each entry must have the
    // TrueType or the device bit.
    for (int i = 0; i < names.GetCount(); ++i)
        EXPECT_NE(names.GetItemData(i) & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE), 0u) << i;
    CString kept;
    names.GetWindowText(kept);
    EXPECT_EQ(kept.CompareNoCase(u"Arial"), 0);

    // The boxes are locals but their windows belong to the frame, so the windows are destroyed
    // while the C++ objects still exist.
    zoom.DestroyWindow();
    size.DestroyWindow();
    names.DestroyWindow();
}

TEST_F(InPlaceBoxes, TheFontNameBoxDrawsItsItems)
{
    // Made as the in-place bar makes it: owner-drawn, sorted, with strings.
    CSIPFontNameComboBox names;
    names.SetFrameData(frame);
    ASSERT_TRUE(names.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL |
                                 CBS_SORT | CBS_HASSTRINGS,
                             CRect(0, 0, 160, 150), frame, 40032));
    ASSERT_GT(names.GetCount(), 0);
    const int height = names.GetOwnerItemHeight();
    EXPECT_GE(height, 15);
    EXPECT_EQ(names.GetItemHeight(0), height) << "the items take the measured height";

    // The list is cut down to two known names, added in the wrong order, so that the positions
    // found show the sorting.
    names.ResetContent();
    names.AddString(u"beta");
    names.AddString(u"Alpha");
    const int a = names.FindStringExact(-1, u"Alpha"), b = names.FindStringExact(-1, u"beta");
    EXPECT_LT(a, b) << "sorted";
    // CompareItem is called directly with two list positions: -1 means the first name sorts before
    // the second, 0 that they are equal.
    COMPAREITEMSTRUCT cmp{};
    cmp.itemID1 = UINT(a);
    cmp.itemID2 = UINT(b);
    EXPECT_EQ(names.CompareItem(&cmp), -1) << "names compare ignoring case";
    cmp.itemID2 = UINT(a);
    EXPECT_EQ(names.CompareItem(&cmp), 0);

    // An item drawn selected and not: the fill, the font-type mark in its first 16 pixels (a
    // TrueType face's, none for a face of neither type), then the name 22 pixels in.
    CClientDC screen(frame);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bits;
    // Made from the screen's DC. A new memory DC holds a one-pixel monochrome bitmap, and a bitmap
    // compatible with it would have no colours to compare.
    ASSERT_TRUE(bits.CreateCompatibleBitmap(&screen, 160, 20));
    CBitmap* old = dc.SelectObject(&bits);
    dc.SelectObject(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
    const COLORREF paper = RGB(250, 250, 250);
    struct Case {
        bool selected;
        DWORD types;
    };
    for (const auto [selected, types] : {Case{true, TRUETYPE_FONTTYPE}, Case{false, TRUETYPE_FONTTYPE}, Case{false, 0}}) {
        // The whole bitmap gets a colour that the item does not use. The item covers rows 0 to 17
        // only, so the pixel in row 19 tells whether the drawing went past it.
        dc.FillSolidRect(0, 0, 160, 20, RGB(1, 2, 3));
        dc.SetBkColor(paper);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.itemID = UINT(a);
        item.itemState = selected ? ODS_SELECTED : 0;
        item.hDC = dc.GetSafeHdc();
        item.rcItem = RECT{0, 0, 160, 18};
        // The type bits come in with the structure, so each case can choose them without changing
        // the list.
        item.itemData = types;
        names.DrawItem(&item);
        const COLORREF fill = selected ? GetSysColor(COLOR_HIGHLIGHT) : paper;
        bool inked = false;
        int marked = 0;
        // Each row is read in three bands: pixels 0 to 15 are counted for the mark, 16 to 21 must
        // be plain fill, and from 22 on one differing pixel is enough to prove that the name was
        // drawn.
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 16; ++x)
                marked += dc.GetPixel(x, y) != fill ? 1 : 0;
            for (int x = 16; x < 22; ++x)
                ASSERT_EQ(dc.GetPixel(x, y), fill) << x << "," << y << " selected " << selected;
            for (int x = 22; x < 160 && !inked; ++x)
                inked = dc.GetPixel(x, y) != fill;
        }
        EXPECT_TRUE(inked) << "the name is drawn, selected " << selected;
        if (types) {
            EXPECT_GT(marked, 20) << "the TrueType mark, selected " << selected;
        } else {
            EXPECT_EQ(marked, 0) << "no mark";
        }
        EXPECT_EQ(dc.GetPixel(5, 19), RGB(1, 2, 3)) << "nothing outside the item";
    }
    // The old bitmap goes back into the DC before the locals are destroyed, as a bitmap must not
    // be deleted while it is selected.
    dc.SelectObject(old);
    names.DestroyWindow();
}

// The box made lists the application's fonts, whatever their type (a raster face among them); a
// settings change lists only what the screen and printer enumerate as TrueType or device fonts.
TEST_F(InPlaceBoxes, TheApplicationsOwnFontsAreListedUntilASettingsChange)
{
    // The name is added to the application's table without type bits, and the box must list it all
    // the same.
    FindOrAddFontIndex(u"Raster Only Face");
    CSIPFontNameComboBox names;
    names.SetFrameData(frame);
    ASSERT_TRUE(names.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 160, 150), frame, 40032));
    EXPECT_GE(names.FindStringExact(-1, u"Raster Only Face"), 0);
    names.DestroyWindow();
    // Each face carries the kinds the list holds for it as its item data.
    AddFontTypes(u"Raster Only Face", RASTER_FONTTYPE);
    // Types given for the same face add up: TRUETYPE_FONTTYPE 4 and DEVICE_FONTTYPE 2 make the 6
    // expected as item data below.
    AddFontTypes(u"Two Kinds Face", TRUETYPE_FONTTYPE);
    AddFontTypes(u"Two Kinds Face", DEVICE_FONTTYPE);
    // The same object creates a second window, which fills its list anew and so picks up the types
    // added since.
    ASSERT_TRUE(names.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 160, 150), frame, 40032));
    EXPECT_EQ(names.GetItemData(names.FindStringExact(-1, u"Raster Only Face")), DWORD_PTR(RASTER_FONTTYPE));
    EXPECT_EQ(names.GetItemData(names.FindStringExact(-1, u"Two Kinds Face")),
              DWORD_PTR(TRUETYPE_FONTTYPE | DEVICE_FONTTYPE));
    // From here the list comes from the installed fonts, so the made-up face disappears and Arial
    // stays.
    names.SendMessage(WM_SETTINGCHANGE, 0, 0);
    EXPECT_LT(names.FindStringExact(-1, u"Raster Only Face"), 0);
    EXPECT_GE(names.FindStringExact(-1, u"Arial"), 0);
    names.DestroyWindow();
}
