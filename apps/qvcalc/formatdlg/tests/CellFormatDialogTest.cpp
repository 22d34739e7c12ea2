#include "apps/qvcalc/formatdlg/CellFormatDialog.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

CSFormat Filled(int index)
{
    CSFormat f;
    f.Record().SetBackground(BYTE(index));
    return f;
}

} // namespace

TEST(CellFormatDialog, FillOutcomes)
{
    calctest::FormatTables tables;
    const CCCellValue sample;
    CCNumberFormat scratch;
    // Differing fills, the page never clicked: the cells keep theirs.
    {
        CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
        const CSFormat common = Filled(3);
        d.LoadFormat(CSCF_BACKGROUND, common, sample);
        CSFormat result, inner;
        d.ExtractFormat(result, inner, scratch);
        EXPECT_FALSE(result.Record().IsSet(CSCF_BACKGROUND));
        EXPECT_FALSE(result.Record().IsSet(CSCF_NOFILL));
    }
    // No fill anywhere (or fills that differ, which load as none), the page never clicked: the
    // result leaves the fills alone (it took every cell's fill away).
    {
        CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
        const CSFormat none;
        d.LoadFormat(CSCF_BACKGROUND, none, sample);
        EXPECT_EQ(d.FillPage().colour, CSCOLOR_NONE);
        CSFormat result, inner;
        d.ExtractFormat(result, inner, scratch);
        EXPECT_FALSE(result.Record().IsSet(CSCF_NOFILL));
        EXPECT_FALSE(result.Record().IsSet(CSCF_BACKGROUND));
    }
    // A colour clicked gives that fill; the no-colour box takes the fill away (it gave white).
    for (const int picked : {5, -1}) {
        CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
        const CSFormat common = Filled(3);
        d.LoadFormat(0, common, sample);
        d.FillPage().grid.selection = picked;
        d.FillPage().OnGridClick();
        CSFormat result, inner;
        d.ExtractFormat(result, inner, scratch);
        if (picked < 0) {
            EXPECT_EQ(d.FillPage().colour, CSCOLOR_NONE);
            EXPECT_TRUE(result.Record().IsSet(CSCF_NOFILL));
            EXPECT_FALSE(result.Record().IsSet(CSCF_BACKGROUND));
            continue;
        }
        ASSERT_TRUE(result.Record().IsSet(CSCF_BACKGROUND));
        EXPECT_EQ(PaletteIndexToRGB(result.Record().background) & 0xFFFFFF, PaletteIndexToRGB(picked) & 0xFFFFFF);
    }
}

TEST(CellFormatDialog, ColourGridHitsAndNearestEntries)
{
    struct Case {
        int x, y, want;
    };
    const std::vector<Case> cases{
        {3, 3, -1},               // the no-colour box
        {141, 33, -1},
        {3, 36, 16},              // first cell of row 0
        {3 + 18 * 7, 36 + 18 * 4, 55},
        {3 + 13, 36, -2},         // the gap between two cells
        {3, 36 + 13, -2},
        {3, 36 + 90 + 10, 0},     // rows 5 and 6 hold entries 0 to 15, 10 pixels lower
        {3 + 18, 36 + 108 + 10, 9},
        {3 + 18 * 8, 36, -2},     // right of the grid
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvcalc::CSColorCtrl::HitTest(c.x, c.y, -2), c.want) << c.x << "," << c.y;
    for (int i = 0; i < 56; ++i) {
        const int found = qvcalc::CSColorCtrl::NearestColorIndex(PaletteIndexToRGB(i));
        EXPECT_EQ(PaletteIndexToRGB(found) & 0xFFFFFF, PaletteIndexToRGB(i) & 0xFFFFFF);
        EXPECT_LE(found, i); // the first of equal entries
    }
}

// The fill grid's keys: the grid's rows show entries 16-55 and then 0-15, eight a row, under the
// no-colour box (-1).
TEST(CellFormatDialog, TheFillGridsKeysMoveOverItsRows)
{
    struct Case {
        int from;
        UINT key;
        int want;
    };
    const Case cases[] = {
        {-1, VK_DOWN, 16},  {-1, VK_RIGHT, 16}, {-1, VK_LEFT, -1}, {-1, VK_UP, -1},  {16, VK_UP, -1},
        {16, VK_LEFT, -1},  {16, VK_RIGHT, 17}, {16, VK_DOWN, 24}, {23, VK_RIGHT, 24}, {24, VK_LEFT, 23},
        {48, VK_DOWN, 0},   {0, VK_UP, 48},     {55, VK_RIGHT, 0}, {15, VK_RIGHT, 15}, {15, VK_DOWN, 15},
        {9, VK_UP, 1},      {1, VK_UP, 49},     {30, VK_HOME, 16},  {30, VK_END, 15},  {-1, VK_END, 15},  {20, VK_SPACE, -2},
        {20, UINT('A'), -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvcalc::CSColorCtrl::KeyTarget(c.from, c.key), c.want) << c.from << " key " << c.key;
}

TEST(CellFormatDialog, ProtectionAttributesStayWhenNotEditable)
{
    calctest::FormatTables tables;
    CCCellFormat loaded;
    loaded.SetLock(FALSE);
    loaded.SetHideZero(TRUE);
    CSCellAttributesPage page;
    page.LoadFromFormat(loaded, 0, false);
    CCCellFormat result;
    result.SetLock(TRUE);
    page.WriteToFormat(result);
    EXPECT_TRUE(result.IsLocked()); // not written while protection is not editable
    EXPECT_TRUE(result.IsZeroHidden());
    EXPECT_FALSE(result.IsHide());
    page.LoadFromFormat(loaded, 0, true);
    page.WriteToFormat(result);
    EXPECT_TRUE(result.IsLock());
    EXPECT_FALSE(result.IsLocked());
}

TEST(CellFormatDialog, InnerBordersNeedAStyle)
{
    CSFormat inner;
    EXPECT_FALSE(CSCellFormatDialog::HasInnerBorders(inner));
    inner.Record().flags |= 0x1E00;
    EXPECT_FALSE(CSCellFormatDialog::HasInnerBorders(inner)); // flags without styles
    inner.Record().borders = 1u << 16;
    EXPECT_TRUE(CSCellFormatDialog::HasInnerBorders(inner));
}

TEST(CellFormatDialog, TheLastPageIsRememberedAndProtectionGreysTheBoxes)
{
    calctest::FormatTables tables;
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
    const CCCellValue sample;
    CCCellFormat engine;
    {
        CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
        const CSFormat f;
        d.LoadFormat(0, f, sample);
        ASSERT_TRUE(d.Create());
        EXPECT_EQ(d.GetActiveIndex(), 0);
        d.SetActivePage(5);
        d.AttributesPage().LoadFromFormat(engine, 0, false);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.AttributesPage().m_hWnd, CSIDC_ATTR_LOCKED)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.AttributesPage().m_hWnd, CSIDC_ATTR_HIDE_ZEROS)));
        d.DestroyWindow();
    }
    EXPECT_EQ(CSCellFormatDialog::LastPageIndex(), 5);
    {
        CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
        ASSERT_TRUE(d.Create());
        EXPECT_EQ(d.GetActiveIndex(), 5);
        d.DestroyWindow();
    }
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
}

TEST(CellFormatDialog, NumberPageOpensOnTheFormatsCategory)
{
    calctest::FormatTables tables;
    qvmfc::SetStringLoader(nullptr);
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
    struct Case {
        DWORD mixed;
        bool custom;
        int category;
    };
    const std::vector<Case> cases{
        {0x800000u, false, -1}, // formats differ: no category, no panel
        {0, true, 9},           // a custom format: category 9 whatever it looks like
    };
    for (const Case& c : cases) {
        CSFormat f;
        if (c.custom) {
            CCNumberFormat custom;
            custom.setCustomFormat(u"0.0\" kg\"");
            f.Engine().SetNumberFormat(custom);
        }
        CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
        d.LoadFormat(c.mixed, f, CCCellValue(2.5));
        ASSERT_TRUE(d.Create());
        EXPECT_EQ(d.NumberPage().SelectedCategoryForTesting(), c.category);
        // Away and back: the engine keeps its state.
        d.SetActivePage(1);
        d.SetActivePage(0);
        EXPECT_EQ(d.NumberPage().SelectedCategoryForTesting(), c.category);
        d.DestroyWindow();
    }
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
}

// Every category's panel shows whole in the page's panel area: no list or field reaches past
// its right edge (the negative numbers' list lost its arrow there).
TEST(CellFormatDialog, EachNumberPanelsControlsFitThePanelArea)
{
    calctest::FormatTables tables;
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
    CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
    d.LoadFormat(0, CSFormat(), CCCellValue(2.5));
    ASSERT_TRUE(d.Create());
    HWND page = d.NumberPage().m_hWnd;
    RECT area{};
    ASSERT_TRUE(::GetWindowRect(::GetDlgItem(page, 1025), &area));
    int panels = 0, controls = 0;
    for (HWND panel = ::GetWindow(page, GW_CHILD); panel; panel = ::GetWindow(panel, GW_HWNDNEXT)) {
        if (!::GetWindow(panel, GW_CHILD))
            continue;
        ++panels;
        for (HWND c = ::GetWindow(panel, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            RECT r{};
            ::GetWindowRect(c, &r);
            ++controls;
            EXPECT_LE(r.right, area.right) << "control " << ::GetDlgCtrlID(c) << " of panel " << panels;
            EXPECT_LE(r.bottom, area.bottom) << "control " << ::GetDlgCtrlID(c) << " of panel " << panels;
        }
    }
    EXPECT_GE(panels, 7);
    EXPECT_GT(controls, 10);
    d.DestroyWindow();
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
}

// The font and border pages pick their colours from swatches, not from a list of numbers: their
// colour controls are colour boxes, and a colour chosen there is the page's colour.
TEST(CellFormatDialog, TheFontAndBorderColoursArePickedFromSwatches)
{
    calctest::FormatTables tables;
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
    CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
    d.LoadFormat(0, CSFormat(), CCCellValue(2.5));
    ASSERT_TRUE(d.Create());
    d.SetActivePage(2);
    CSFontPage& font = d.FontPage();
    HWND fontBox = ::GetDlgItem(font.m_hWnd, CSIDC_FONT_COLOUR);
    ASSERT_NE(fontBox, nullptr);
    EXPECT_EQ(fontBox, font.ColourBox().m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(fontBox));
    EXPECT_EQ(::SendMessageW(fontBox, CB_GETCOUNT, 0, 0), 0) << "no list of numbers";
    ::SendMessageW(fontBox, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(font.PickerIndex(), 1);
    CSFormat result;
    font.WriteToFormat(result);
    EXPECT_EQ(result.Record().GetTextColor(), 17);

    d.SetActivePage(3);
    CSBorderPage& border = d.BorderPage();
    HWND borderBox = ::GetDlgItem(border.m_hWnd, CSIDC_BORDER_COLOUR);
    ASSERT_NE(borderBox, nullptr);
    EXPECT_EQ(borderBox, border.ColourBox().m_hWnd);
    EXPECT_EQ(border.ColourBox().Popup().GetCount(), 16);
    ::SendMessageW(borderBox, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(border.GetCurrentColour(), 15);
    d.DestroyWindow();
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
}

TEST(CellFormatDialog, ThePivotStyleEditorsThreePagesKeepTheirOrder)
{
    calctest::FormatTables tables;
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
    CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_BORDER | CSPAGE_FONT | CSPAGE_FILL);
    ASSERT_TRUE(d.Create());
    ASSERT_EQ(d.GetPageCount(), 3);
    const std::vector<CPropertyPage*> want{&d.FontPage(), &d.BorderPage(), &d.FillPage()};
    for (int i = 0; i < 3; ++i) {
        d.SetActivePage(i);
        EXPECT_EQ(d.GetActivePage(), want[size_t(i)]) << i;
    }
    d.DestroyWindow();
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
}

TEST(CellFormatDialog, AClickIntoTheAlignmentPreviewPicksBothAlignments)
{
    calctest::FormatTables tables;
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
    CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
    const CSFormat f;
    d.LoadFormat(0, f, CCCellValue());
    ASSERT_TRUE(d.Create());
    ASSERT_TRUE(d.SetActivePage(&d.AlignmentPage()));
    HWND page = d.AlignmentPage().m_hWnd;
    HWND preview = ::GetDlgItem(page, CSIDC_ALIGN_PREVIEW);
    ASSERT_NE(preview, nullptr);
    RECT r{};
    ::GetClientRect(preview, &r);
    ASSERT_GT(r.right, 3);
    ASSERT_GT(r.bottom, 3);
    // The top-right third: right and top, both shown by their buttons and written.
    ::SendMessageW(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 1, 0));
    ::SendMessageW(preview, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 1, 0));
    EXPECT_EQ(d.AlignmentPage().IsDlgButtonChecked(CSIDC_ALIGN_LEFT + 2), UINT(BST_CHECKED));
    EXPECT_EQ(d.AlignmentPage().IsDlgButtonChecked(CSIDC_ALIGN_TOP), UINT(BST_CHECKED));
    CSFormat result;
    d.AlignmentPage().WriteToFormat(result);
    EXPECT_EQ(result.Record().GetHAlign(), 2);
    EXPECT_EQ(result.Record().GetVAlign(), 0);
    d.DestroyWindow();
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
}

namespace {

// The colour at the middle of a window as it paints itself.
COLORREF MiddleColour(HWND window)
{
    const std::string path = std::string(::testing::TempDir()) + "qvcalc-swatch-" + std::to_string(getpid()) + ".png";
    COLORREF c = CLR_INVALID;
    if (UserSaveWindowPng(window, path.c_str()))
        if (HBITMAP bm = GdiLoadBitmapPng(path.c_str())) {
            RECT r{};
            ::GetClientRect(window, &r);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bm);
            c = GetPixel(dc, r.right / 2, r.bottom / 2) & 0xFFFFFF;
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bm);
        }
    std::remove(path.c_str());
    return c;
}

} // namespace

TEST(CellFormatDialog, TheFillSampleShowsTheCellsColourAndThenTheChosenOne)
{
    calctest::FormatTables tables;
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
    const CCCellValue sample;
    const struct {
        const char* what;
        int loaded;  // palette index of the cells' fill, -1 none
        int clicked; // the grid entry clicked, -2 none
        COLORREF shown;
    } cases[] = {
        {"no fill", -1, -2, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF},
        {"the cells' fill", 10, -2, PaletteIndexToRGB(10) & 0xFFFFFF},
        {"a colour clicked", -1, 5, PaletteIndexToRGB(5) & 0xFFFFFF},
        {"no colour clicked", 10, -1, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF},
    };
    for (const auto& c : cases) {
        CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
        const CSFormat common = c.loaded < 0 ? CSFormat() : Filled(c.loaded);
        d.LoadFormat(0, common, sample);
        CSCellFormatDialog::LastPageIndex() = 4; // a sheet on its own opens where the last one closed
        ASSERT_TRUE(d.Create()) << c.what;
        ASSERT_EQ(d.GetActiveIndex(), 4) << c.what;
        CSCellColorPage& fill = d.FillPage();
        ASSERT_NE(fill.m_hWnd, nullptr) << c.what;
        HWND swatch = ::GetDlgItem(fill.m_hWnd, CSIDC_FILL_SWATCH);
        ASSERT_NE(swatch, nullptr) << c.what;
        ::UpdateWindow(swatch);
        if (c.clicked > -2) {
            fill.grid.selection = c.clicked;
            fill.OnGridClick();
        }
        EXPECT_EQ(MiddleColour(swatch), c.shown) << c.what;
        d.DestroyWindow();
    }
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
}

namespace {

std::vector<std::u16string> g_fontMessages;
int RecordFontMessage(LPCWSTR text, UINT, UINT)
{
    g_fontMessages.emplace_back(text ? text : u"");
    return IDOK;
}

} // namespace

// The font page's size box shows a cell's fractional size as it is (it showed 8 for 8.5) and
// writes what is typed exactly; a size from 255 points or below 1 is refused with a message (1116
// was taken, and 1000 typed without the box's change notice) and the page stays.
TEST(CellFormatDialog, TheFontSizeShowsHalvesAndRefusesSizesPastTheLargest)
{
    calctest::FormatTables tables;
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
    qvmfc::SetMessageBoxHook(RecordFontMessage);
    CSFormat loaded;
    loaded.Record().SetSizeTwips(170);
    CSCellFormatDialog d(0, nullptr, nullptr, CSPAGE_ALL);
    d.LoadFormat(0, loaded, CCCellValue());
    CSCellFormatDialog::LastPageIndex() = 2;
    ASSERT_TRUE(d.Create());
    CSFontPage& font = d.FontPage();
    ASSERT_NE(font.m_hWnd, nullptr);
    HWND box = ::GetDlgItem(font.m_hWnd, CSIDC_FONT_SIZES);
    ASSERT_NE(box, nullptr);
    auto shown = [&] {
        char16_t text[32] = {};
        ::GetWindowTextW(box, text, 31);
        return std::u16string(text);
    };
    EXPECT_EQ(shown(), u"8.5");
    // A cell's own size past the boxes' largest is kept when the size is not changed.
    {
        CSFormat huge;
        huge.Record().SetSizeTwips(255 * 20);
        font.LoadFromFormat(huge);
        EXPECT_EQ(shown(), u"255");
        EXPECT_TRUE(font.UpdateData(TRUE));
        EXPECT_TRUE(g_fontMessages.empty());
    }
    const struct {
        const char16_t* typed;
        bool taken;
        int twips; // written when taken
        bool told; // the box's change reached the page
    } cases[] = {
        {u"1116", false, 0, true},  {u"255", false, 0, true},   {u"0", false, 0, true},
        {u"big", false, 0, true},   {u"10.5", true, 210, true}, {u"254", true, 5080, true},
        {u"8.25", true, 165, true}, {u"1", true, 20, true},     {u"254.5", true, 5090, true},
        {u"0.5", false, 0, true},
        // Typed where the box told the page nothing: the text still counts.
        {u"1000", false, 0, false}, {u"1638", false, 0, false}, {u"12.5", true, 250, false},
    };
    for (const auto& c : cases) {
        g_fontMessages.clear();
        font.LoadFromFormat(loaded);
        ::SetWindowTextW(box, c.typed);
        if (c.told)
            font.Touch(CSCF_SIZE);
        EXPECT_EQ(bool(font.UpdateData(TRUE)), c.taken) << std::string(c.typed, c.typed + 4);
        EXPECT_EQ(g_fontMessages.size(), c.taken ? 0u : 1u) << std::string(c.typed, c.typed + 4);
        if (!c.taken)
            continue;
        CSFormat result;
        font.WriteToFormat(result);
        EXPECT_EQ(result.Record().SizeTwips(), c.twips) << std::string(c.typed, c.typed + 4);
    }
    d.DestroyWindow();
    qvmfc::SetMessageBoxHook(nullptr);
    CSCellFormatDialog::ResetRememberedChoicesForTesting();
}
