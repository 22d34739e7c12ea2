// The sheet window paints the sheet's drawing objects over its cells.
#include "apps/qvcalc/drawing/CommentNotes.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/Insertion.h"
#include "apps/qvcalc/drawing/ChartImage.h"
#include "apps/qvcalc/drawing/SceneCache.h"
#include "apps/qvcalc/drawing/ShapeTools.h"
#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "libs/qvow/input/WinDriver.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvctrls/setup/LangMan.h"
#include "libs/qvo/input/Input.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "libs/qvow/zoo/TextItem.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/tools/CreateTool.h"
#include "libs/qvo/tools/FreeTool.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/layout/SignalBus.h"
#include "platform/win/Utf.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Print.h"
#include "platform/user/TestInput.h"
#include "platform/win/tests/RegistryTestDir.h"
#ifndef QV_HAVE_ISPECIFYPROPERTYPAGES
#define QV_HAVE_ISPECIFYPROPERTYPAGES
#endif
#include "servers/qvdraw/public/Drawings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace qvo;

namespace {

// Drives a live spreadsheet window and checks how drawing objects are inserted, painted, printed,
// copied and undone on its sheet. The later fixtures derive from this one, and their suites
// register the servers before their tests and unregister them after. Tests reach the model through
// the sheet's drawing stub and the view through its drawing layer, often changing one and
// measuring the other. Results on screen are read from a saved PNG of the window, results on paper
// from a PDF, and the answers to the print dialogs must be scripted before the print command is
// sent.
class ViewLayer : public viewtest::ViewTest {
protected:
    // GoogleTest calls this once per suite, so s_ready is set afresh for the suites of derived
    // fixtures too, although they share the one static flag.
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ViewTest::SetUp();
        // A skip raised in SetUp keeps the test body from running, while TearDown still runs, so
        // the base class has to be set up before this check.
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
    }
    // Reads one pixel of a saved PNG, loading the file anew on each call. GetPixel answers
    // CLR_INVALID for a point outside the bitmap, which equals no colour made with RGB, so a wrong
    // point fails the comparison instead of matching by chance.
    COLORREF PixelAt(const std::string& path, POINT p)
    {
        HBITMAP bm = GdiLoadBitmapPng(path.c_str());
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        const COLORREF c = GetPixel(dc, p.x, p.y);
        // GDI does not delete a bitmap that is still selected into a device context, so the former
        // one is put back before DeleteObject.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
        return c;
    }
    // A red rectangle from column 1, row 2 to the start of `lastColumn`, row 6; answers its left
    // and top.
    ::testing::AssertionResult InsertRedBox(int lastColumn, double& x0, double& y0)
    {
        // Both failure returns come before x0 and y0 are written, so a caller's values change only
        // on success. Callers wrap the call in ASSERT_TRUE to stop with the message given here.
        STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
        if (!stub)
            return ::testing::AssertionFailure() << "the sheet has no drawing stub";
        const ctx::c_ctx c = stub->Context();
        IAttributeSet* set = nullptr;
        if (CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                             reinterpret_cast<void**>(&set)) != S_OK)
            return ::testing::AssertionFailure() << "no attribute set";
        // 0x181 is the fill colour. A strong red is used because the printing tests later search
        // the page for pixels of this colour.
        set->SetAttribute(0x181, RGB(255, 0, 0));
        x0 = calcdraw::ColumnStart(1, sheet());
        y0 = calcdraw::RowStart(2, sheet());
        // The right edge is the start of lastColumn, so that column itself stays uncovered: with 3
        // the box covers columns 1 and 2, and its rows are 2 to 5, the bottom edge being the start
        // of row 6.
        const double x1 = calcdraw::ColumnStart(lastColumn, sheet()), y1 = calcdraw::RowStart(6, sheet());
        stub->insert(c, query<I_base_object>(zoo::create_autoshape(c, {x0, y0, x1, y1}, 1,
                                                                   TComPtr<IUnknown>(static_cast<IUnknown*>(set)))),
                     -1);
        // Gives back the reference that CoCreateInstance returned. It comes after the shape has
        // been created from the set, so the set is alive while its attributes are taken over.
        set->Release();
        return ::testing::AssertionSuccess();
    }
    static inline bool s_ready = false;
};

// Paints through the real window. Column and row numbers count from 0, so the box from column 1,
// row 2 to the start of column 3, row 6 is B3 to C6 in cell names.
TEST_F(ViewLayer, ShapesLieOverTheCellsTheyCover)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    ASSERT_TRUE(stub);
    const ctx::c_ctx c = stub->Context();
    const double x0 = calcdraw::ColumnStart(1, sheet()), y0 = calcdraw::RowStart(2, sheet());
    const double x1 = calcdraw::ColumnStart(3, sheet()), y1 = calcdraw::RowStart(6, sheet());
    IAttributeSet* set = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&set)),
              S_OK);
    set->SetAttribute(0x181, RGB(255, 0, 0));
    TPtr<I_the_object> box =
        zoo::create_autoshape(c, {x0, y0, x1, y1}, 1, TComPtr<IUnknown>(static_cast<IUnknown*>(set)));
    set->Release();
    ASSERT_TRUE(box);
    stub->insert(c, query<I_base_object>(box), -1);

    // The insert went straight to the stub, so the test itself asks for a full repaint before the
    // window is saved.
    grid().Invalidate(TRUE);
    const std::string path = TempPath("drawing.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    // Inside the box (B3 to C6) red; E10 keeps the sheet's white.
    const RECT inside = grid().RangeToClientRect(RECT{1, 3, 2, 4}, 0);
    // The middle of B4 to C5 is also the middle of the box, far from its outline, so the exact
    // fill colour can be expected with no tolerance for blended edges.
    EXPECT_EQ(PixelAt(path, {(inside.left + inside.right) / 2, (inside.top + inside.bottom) / 2}), RGB(255, 0, 0));
    const RECT outside = grid().RangeToClientRect(RECT{4, 9, 4, 9}, 0);
    EXPECT_EQ(PixelAt(path, {(outside.left + outside.right) / 2, (outside.top + outside.bottom) / 2}),
              RGB(255, 255, 255));
    // The picture is kept after a failure and its path printed, so that it can be looked at. A
    // failed ASSERT leaves the test earlier and keeps the file as well.
    if (!HasFailure())
        std::remove(path.c_str());
    else
        printf("picture %s\n", path.c_str());
}

// A printed page rendered in colour: its pixels, three bytes each, row by row.
struct PrintedPage {
    // A width of 0 stands for no page; callers assert on it before they read pixels.
    int width = 0, height = 0;
    std::string rgb;
    // Three bytes a pixel without row padding: on a page 340 wide, pixel (2, 1) begins at byte (1
    // * 340 + 2) * 3 = 1026. There is no range check, so x and y must lie inside the page, and the
    // pointer holds only while rgb is unchanged.
    const unsigned char* At(int x, int y) const
    {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
    }
};

// Runs pdftoppm on the first page at 40 dots an inch and reads the binary PPM from its standard
// output. Failure of any kind gives an empty page. The path is placed between single quotes in a
// shell command, so it may hold spaces but not a single quote.
PrintedPage RenderPage(const std::string& pdf)
{
    PrintedPage page;
    std::string ppm;
    if (FILE* p = popen(("/usr/bin/pdftoppm -r 40 -f 1 -l 1 '" + pdf + "'").c_str(), "r")) {
        char buf[4096];
        size_t n;
        // fread takes the data in blocks and append is given the byte count, so zero bytes among
        // the pixels do not cut the image short.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            ppm.append(buf, n);
        pclose(p);
    }
    int max = 0, used = 0;
    // %n stores how many characters were read but is not counted in the result, hence 3 and not 4.
    // A maximum of 255 means one byte per colour; a larger one would mean two and break the
    // indexing in At. Returning a new page drops a width that a half-read header may have set.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &page.width, &page.height, &max, &used) != 3 || max != 255 ||
        page.width <= 0 || page.height <= 0)
        return {};
    const size_t size = size_t(page.width) * size_t(page.height) * 3;
    // One white-space character separates the header from the pixels. For "P6", "340 440" and
    // "255" on three lines, used is 14 and the pixels begin at 15. The length is checked first
    // because substr would quietly give a shorter string, and At would then read past its end.
    if (ppm.size() < size_t(used) + 1 + size)
        return {};
    page.rgb = ppm.substr(size_t(used) + 1, size);
    return page;
}

// With the title rows repeated above a print area, the shapes over the area print (they
// printed only over the titles).
class ViewLayerTitled : public ViewLayer, public ::testing::WithParamInterface<bool> {};

// Runs once with the whole sheet printed as it is and once with a print area under a repeated
// title row. Both must show the red box as well as the cells next to it.
TEST_P(ViewLayerTitled, APrintedPageHoldsTheShapesOverItsCells)
{
    if (access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    if (GetParam()) {
        // The area begins at row 1, directly below title row 0, so the page is put together from
        // two separate pieces of the sheet. The box begins at row 2 and so lies over the area, not
        // over the titles.
        sheet().SetPrintRangesFromList(CSRangeNode(&sheet(), CSRange{0, 1, 5, 20}));
        sheet().SetPrintTitles(std::nullopt, std::make_pair(0, 0));
    }
    sheet().SetCellText(0, 0, u"Hello");
    // Column 6, row 3 puts the words to the right of the box, which ends where column 3 starts,
    // and within its rows 2 to 5.
    sheet().SetCellText(6, 3, u"Wide words here");
    double x0 = 0, y0 = 0;
    ASSERT_TRUE(InsertRedBox(3, x0, y0));

    const std::string pdf = TempPath("printed-shape.pdf");
    // A PDF left by an earlier run would otherwise be rendered as if it were this run's page.
    std::remove(pdf.c_str());
    const int jobs = CSView::s_nJobsPrinted;
    // Answers in advance the two dialogs the command brings up: the first has its print-to-file
    // box ticked, the second receives the path, and both close with IDOK. Without the script
    // nobody would be there to answer them.
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}}, {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
    // SendMessageW returns only when the window has handled the command, so the script has served
    // by now. It is cleared so that no later dialog picks it up.
    HeadlessScriptSetForTesting({});
    // Exactly one job must have been counted, which tells a command that printed nothing from a
    // page that merely lacks the shape.
    ASSERT_EQ(CSView::s_nJobsPrinted, jobs + 1);
    const PrintedPage page = RenderPage(pdf);
    ASSERT_GT(page.width, 0) << pdf;
    // The shape's red, and its rows beside it keep their cells' grid and text (a page copied
    // through an off-screen surface came back blank there).
    int top = page.height, bottom = -1, left = page.width, right = -1;
    // Finds the smallest rectangle around the red pixels. The bounds start crossed over, with
    // bottom at -1 and top at the page height, so with no red at all bottom stays below top and
    // the next assertion catches it. The colour limits leave room for rendering that is not pure
    // red.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (const unsigned char* px = page.At(x, y); px[0] > 200 && px[1] < 60 && px[2] < 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, top) << "no red on the page " << pdf;
    EXPECT_GT(right - left, bottom - top) << "two columns wide, four rows high";
    int ink = 0;
    // Looks at the box's own rows from three pixels right of the red, which steps over its outline
    // and blended edge. Dark pixels there can come only from what is printed beside the shape, and
    // more than 20 are asked for so that a few specks do not pass.
    for (int y = top; y <= bottom; ++y)
        for (int x = right + 3; x < page.width; ++x)
            if (const unsigned char* px = page.At(x, y); px[0] < 128 && px[1] < 128 && px[2] < 128)
                ++ink;
    EXPECT_GT(ink, 20) << "the cells beside the shape are printed " << pdf;
    if (!HasFailure())
        std::remove(pdf.c_str());
}

// Bool() supplies false and then true, so the titled set-up is the second of the two runs.
INSTANTIATE_TEST_SUITE_P(Titles, ViewLayerTitled, ::testing::Bool());

// A shape wider than the page stops at the page's last column, as the cells do, and the next
// page prints the rest (it ran on over the right margin and was printed twice).
TEST_F(ViewLayer, AShapeWiderThanThePageStopsAtItsLastColumn)
{
    if (access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    // Gives the sheet a cell with content besides the shape.
    sheet().SetCellText(0, 0, u"Hello");
    double x0 = 0, y0 = 0;
    // With 40 as the last column the box covers columns 1 to 39, which is why the check below
    // compares the page's last column with 39.
    ASSERT_TRUE(InsertRedBox(40, x0, y0));
    std::vector<DWORD> pages;
    // The pages are laid out first and the range of page 1 is asked for after that. Without a page
    // that ends before column 39 there would be nothing to cut off, and the test would prove
    // nothing.
    sheet().PaginateForPrint(pages, false);
    const CSRange first = sheet().GetPrintPageRange(1);
    ASSERT_LT(first.right, 39) << "the shape reaches past the first page";

    const std::string pdf = TempPath("wide-shape.pdf");
    std::remove(pdf.c_str());
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}}, {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
    HeadlessScriptSetForTesting({});
    const PrintedPage page = RenderPage(pdf);
    ASSERT_GT(page.width, 0) << pdf;
    // Only the left and right bounds matter here, as the shape is cut in width. Again they start
    // crossed over, so that a page without red is noticed.
    int left = page.width, right = -1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (const unsigned char* px = page.At(x, y); px[0] > 200 && px[1] < 60 && px[2] < 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left) << "no red on the page " << pdf;
    // The page's columns from the shape's first on, at the page's 40 dpi (96 dpi pixels).
    const double columns = calcdraw::ColumnStart(first.right + 1, sheet()) - x0;
    // Both ends count, hence the + 1. If the page's columns from x0 on measure 576, then 576 * 40
    // / 96 = 240 pixels are expected and up to 242 accepted, the 2 covering rounding and the
    // outline. A shape running into the right margin would exceed this.
    EXPECT_LE(right - left + 1, int(columns * 40 / 96) + 2) << pdf;
    if (!HasFailure())
        std::remove(pdf.c_str());
}

// A text box of no height (from and to one point, as a form's option labels come) shows none of
// its text; its glyphs were written zero-high, unseen but read from the page one letter a word.
// Boxes of some height, however low, print their text.
TEST_F(ViewLayer, ATextBoxOfNoHeightPrintsNoText)
{
    if (access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/pdftotext is missing";
    sheet().SetCellText(0, 0, u"Cell");
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    ASSERT_NE(stub, nullptr);
    const ctx::c_ctx c = stub->Context();
    // The three boxes share their left and right edges, so they differ in height and place alone.
    const double x0 = calcdraw::ColumnStart(1, sheet()), x1 = calcdraw::ColumnStart(4, sheet());
    const double y = calcdraw::RowStart(3, sheet());
    // Top and bottom are the same y, which gives the height of 0 under test.
    stub->insert(c, query<I_base_object>(zoo::create_text_box(c, {x0, y, x1, y}, u"Flatbox")), -1);
    // This box is 5 high, starting 60 below the flat one. Its text must still print, so the rule
    // has to look for no height at all and not for text that fails to fit.
    stub->insert(c, query<I_base_object>(zoo::create_text_box(c, {x0, y + 60, x1, y + 65}, u"Lowbox")), -1);
    // An ordinary box, 50 high, starting 25 below the end of the low one so that the texts stay
    // apart on the page.
    stub->insert(c, query<I_base_object>(zoo::create_text_box(c, {x0, y + 90, x1, y + 140}, u"Tallbox")), -1);

    const std::string pdf = TempPath("flat-box.pdf"), text = TempPath("flat-box.txt");
    std::remove(pdf.c_str());
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}}, {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
    HeadlessScriptSetForTesting({});
    // pdftotext writes the words to the second path. Its exit code is checked because a failed run
    // would leave no text, and the absence of the flat box's word would then mean nothing.
    ASSERT_EQ(std::system(("/usr/bin/pdftotext '" + pdf + "' '" + text + "'").c_str()), 0) << pdf;
    std::ifstream in(text);
    const std::string words((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cell and the two boxes that have a height must be found first; they show that the page
    // was printed and its text extracted before anything is concluded from a missing word.
    EXPECT_NE(words.find("Cell"), std::string::npos) << words;
    EXPECT_NE(words.find("Lowbox"), std::string::npos) << words;
    EXPECT_NE(words.find("Tallbox"), std::string::npos) << words;
    // Nothing of the flat box: neither its word nor its letters one by one.
    EXPECT_EQ(words.find("Flatbox"), std::string::npos) << words;
    // Walks over the words between spaces, line ends and page breaks. When no separator is left,
    // find_first_of gives npos and min turns it into the end of the text. For "ab c" the words are
    // 0 to 2 and 3 to 4, the second being one letter long and so a failure. Separators in a row
    // give length 0, which is allowed. The texts put on the sheet are all longer than one letter.
    for (size_t at = 0; at < words.size();) {
        const size_t end = std::min(words.find_first_of(" \n\f", at), words.size());
        EXPECT_NE(end - at, 1u) << "a word of one letter: " << words;
        at = end + 1;
    }
    if (!HasFailure()) {
        std::remove(pdf.c_str());
        std::remove(text.c_str());
    }
}

} // namespace

namespace {

class ViewComments : public ViewLayer {
protected:
    // True means the note is hidden: the property is there while a note is not drawn and is taken
    // off when it is shown.
    bool Marked(const TPtr<I_entity>& note)
    {
        return query<I_properties>(note)->has_property(calcdraw::GetSheetStub(sheet())->Context(),
                                                       calcdraw::prop_comment);
    }
};

TEST_F(ViewComments, OpeningMakesTheRecordAndItsNote)
{
    // Hovering comes first, while the cell has no comment record. Were the order turned round,
    // ShowComment would already have made the record and the check could not show that hovering
    // makes none.
    calcdraw::ShowHoverComment(grid(), 2, 3);
    EXPECT_FALSE(calcdraw::HoverNote(grid())) << "no record: hovering shows nothing";
    calcdraw::ShowComment(grid(), 2, 3);
    // FindCell takes the two numbers in the opposite order to ShowComment, so 2, 3 there and 3, 2
    // here mean the same cell.
    CSCell* cell = sheet().FindCell(3, 2);
    ASSERT_TRUE(cell && cell->GetComment());
    // A comment opened for the first time has a record with empty text, not a missing record.
    EXPECT_EQ(cell->GetComment()->GetText(), u"");
    TPtr<I_entity> note = calcdraw::EditNote(grid());
    ASSERT_TRUE(note);
    EXPECT_FALSE(Marked(note)) << "an opened note is drawn";
    const DRect r = query<I_anchor>(note)->get_rect(calcdraw::GetSheetStub(sheet())->Context());
    // The new note is 100 wide. Its left edge lies 20 to the right of the start of column 3 and
    // its top 20 above the start of row 3.
    EXPECT_EQ(r.x1 - r.x0, 100);
    EXPECT_EQ(r.x0, calcdraw::ColumnStart(3, sheet()) + 20);
    EXPECT_EQ(r.y0, calcdraw::RowStart(3, sheet()) - 20);
    // Compares addresses, so the note has to refer to the cell's own record and not to an equal
    // copy of it.
    EXPECT_EQ(calcdraw::GetNotePointer(query<I_base_object>(note), calcdraw::GetSheetStub(sheet())->Context()),
              static_cast<void*>(cell->GetComment()));
}

TEST_F(ViewComments, HoverAndOpenedNotesComeAndGoApart)
{
    calcdraw::ShowComment(grid(), 1, 1);
    // The pointer is kept to follow this one note through the whole test, even while it is off the
    // sheet.
    TPtr<I_entity> first = calcdraw::EditNote(grid());
    calcdraw::HideComment(grid());
    EXPECT_TRUE(Marked(first));
    // A hovered note taken off the sheet comes back on it.
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    // Removing the note from the stub leaves the record in the cell. Hovering then has to put the
    // same note back, which index_of shows by finding it at 0 or later.
    stub->remove(stub->Context(), query<I_base_object>(first));
    calcdraw::ShowHoverComment(grid(), 1, 1);
    ASSERT_TRUE(calcdraw::HoverNote(grid()));
    EXPECT_GE(stub->index_of(stub->Context(), query<I_base_object>(first)), 0);
    EXPECT_FALSE(Marked(first));
    // A click hides only the opened comment; opening another hides the hover note first.
    calcdraw::HideComment(grid());
    EXPECT_TRUE(calcdraw::HoverNote(grid()));
    // Opening a comment on another cell ends the hover: the first note gets its hidden mark again
    // and the new note is the one without it.
    calcdraw::ShowComment(grid(), 4, 4);
    EXPECT_FALSE(calcdraw::HoverNote(grid()));
    EXPECT_TRUE(Marked(first));
    EXPECT_FALSE(Marked(calcdraw::EditNote(grid())));
}

} // namespace

namespace {

class ViewInsertion : public ViewLayer {};

// The selection reaches down to row 2, so the chart has to start at row 3 and at the selection's
// first column.
TEST_F(ViewInsertion, ChartGoesBelowTheSelectionAsOneStep)
{
    sheet().SetCellText(0, 0, u"a");
    sheet().SetCellText(0, 1, u"1");
    sheet().SetCellText(0, 2, u"2");
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const size_t before = sheet().GetUndoStackSize();
    // The 2 before the last argument is the chart type, read back from the chart below. The stub
    // held no objects before this, so the chart is found at index 0.
    ASSERT_TRUE(calcdraw::InsertChartFromSelection(grid(), 0, 0, 1, 2, 2, 0));
    ASSERT_EQ(stub->count(), 1);
    const TPtr<I_base_object> chart = stub->Objects().at(0);
    const DRect r = query<I_anchor>(chart)->get_rect(stub->Context());
    EXPECT_EQ(r.x0, calcdraw::ColumnStart(0, sheet()));
    EXPECT_EQ(r.y0, calcdraw::RowStart(3, sheet()));
    EXPECT_EQ(calcdraw::GetObjectKind(chart, stub->Context()), calcdraw::kind_chart);
    IQVChart* c = calcdraw::GetDrawingChart(chart, stub->Context());
    ASSERT_TRUE(c);
    qvChartType type{};
    c->get_ChartType(&type);
    EXPECT_EQ(int(type), 2);
    // GetDrawingChart hands the caller a reference of its own, to be released when done.
    c->Release();
    EXPECT_EQ(sheet().GetUndoStackSize(), before + 1);
    // One Undo takes the whole chart away and one Redo brings it back, so the insertion must not
    // be spread over several steps.
    sheet().Undo();
    EXPECT_EQ(stub->count(), 0);
    sheet().Redo();
    EXPECT_EQ(stub->count(), 1);
}

// A chart whose rows or columns collapse (no height or no width) shows nothing and covers no
// cells, as in Excel; its frame's outline printed as a stray line. A shape of no height, a
// line, still shows.
TEST_F(ViewInsertion, ChartOfNoHeightOrWidthShowsNothing)
{
    sheet().SetCellText(0, 0, u"a");
    sheet().SetCellText(0, 1, u"1");
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const ctx::c_ctx c = stub->Context();
    ASSERT_TRUE(calcdraw::InsertChartFromSelection(grid(), 0, 0, 1, 1, 2, 0));
    ASSERT_EQ(stub->count(), 1);
    const TPtr<I_base_object> chart = stub->Objects().at(0);
    // Both points have y 300, so this shape has no height either. It must count as shown, which
    // keeps the rule limited to charts.
    TPtr<I_the_object> line = zoo::create_autoshape(c, {10, 300, 110, 300}, 1, {});
    stub->insert(c, query<I_base_object>(line), -1);
    EXPECT_TRUE(stub->IsObjectShown(c, query<I_base_object>(line), false, {}));
    // The third case, half a point high, shows that only a collapsed size hides a chart. The
    // fourth is given from lower right to upper left: its width and height are 200 and 100 once
    // the order of the edges is ignored, so a plain test for x1 > x0 would wrongly hide it.
    const struct {
        DRect rect;
        bool shown;
    } cases[] = {
        {{20, 40, 220, 40}, false},    // no height
        {{220, 40, 220, 140}, false},  // no width
        {{20, 40, 220, 40.5}, true},   // half a point high
        {{220, 140, 20, 40}, true},    // given right to left
    };
    for (const auto& k : cases) {
        // The line leaves the sheet while the chart is measured, since otherwise the scene would
        // never be empty. It is put back at the end of each round, so the next round can remove it
        // again.
        stub->remove(c, query<I_base_object>(line));
        ASSERT_EQ(stub->move_in(c, chart, k.rect), 0);
        const std::string where = std::to_string(k.rect.x0) + "," + std::to_string(k.rect.y0) + "," +
                                  std::to_string(k.rect.x1) + "," + std::to_string(k.rect.y1);
        EXPECT_EQ(stub->IsObjectShown(c, chart, false, {}), k.shown) << where;
        EXPECT_EQ(!stub->Scene().is_empty(c), k.shown) << where;
        stub->insert(c, query<I_base_object>(line), -1);
        // With the line back, the scene must hold something even when the chart shows nothing.
        EXPECT_FALSE(stub->Scene().is_empty(c)) << where;
    }
}

// A drawing pass paints a part of the sheet (a printed page): a chart wholly away from it,
// with its own size around it for its shadow and border, is not drawn; every page drew every
// chart. Other objects are always drawn (a shape's text may run out of it).
TEST_F(ViewInsertion, AChartAwayFromThePaintedPartIsLeftOut)
{
    sheet().SetCellText(0, 0, u"a");
    sheet().SetCellText(0, 1, u"1");
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const ctx::c_ctx c = stub->Context();
    ASSERT_TRUE(calcdraw::InsertChartFromSelection(grid(), 0, 0, 1, 1, 2, 0));
    ASSERT_EQ(stub->count(), 1);
    const TPtr<I_base_object> chart = stub->Objects().at(0);
    // The chart is 200 wide and 100 high. With its own size added on each side it reaches from 800
    // to 1400 across and from 1900 to 2200 down, and only a painted part outside that larger
    // rectangle leaves it out.
    ASSERT_EQ(stub->move_in(c, chart, {1000, 2000, 1200, 2100}), 0);
    // The shape has the chart's exact rectangle, so a different answer can come only from the kind
    // of object.
    TPtr<I_the_object> box = zoo::create_autoshape(c, {1000, 2000, 1200, 2100}, 1, {});
    stub->insert(c, query<I_base_object>(box), -1);
    // The near cases sit just inside the margin: a part beginning at y 2150 is still above 2200,
    // and one beginning at x 1350 is still left of 1400. The far ones, at 2300 and 1500, lie
    // beyond it. The last case has its edges in reverse order and must be sorted before it is
    // compared.
    const struct {
        DRect painted;
        bool away;
    } cases[] = {
        {{0, 0, 5000, 5000}, false},          // holds it
        {{1100, 2050, 1110, 2060}, false},    // inside it
        {{0, 0, 500, 500}, true},             // above and to the left
        {{0, 2300, 5000, 9000}, true},        // below
        {{0, 0, 5000, 1800}, true},           // above
        {{1500, 0, 9000, 9000}, true},        // to the right
        {{0, 0, 700, 9000}, true},            // to the left
        {{0, 2150, 5000, 9000}, false},       // below, within its height
        {{1350, 0, 9000, 9000}, false},       // to the right, within its width
        {{5000, 9000, 0, 2300}, true},        // given bottom up, below
    };
    for (const auto& k : cases) {
        const std::string where = std::to_string(k.painted.x0) + "," + std::to_string(k.painted.y0) + "," +
                                  std::to_string(k.painted.x1) + "," + std::to_string(k.painted.y1);
        EXPECT_EQ(calcdraw::IsChartAwayFrom(c, chart, k.painted), k.away) << where;
        // The shape is never reported as away, not even for parts of the sheet that it does not
        // touch.
        EXPECT_FALSE(calcdraw::IsChartAwayFrom(c, query<I_base_object>(box), k.painted)) << where;
    }
}

TEST_F(ViewInsertion, ShapesTravelThroughTheClipboard)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const ctx::c_ctx c = stub->Context();
    TPtr<I_the_object> box = zoo::create_autoshape(c, {10, 20, 110, 70}, 1, {});
    stub->insert(c, query<I_base_object>(box), -1);
    // The last argument asks for a cut, so the original leaves the sheet; other tests pass false
    // and keep it. The sheet is then empty, and the object found after the paste can only be the
    // pasted one.
    ASSERT_TRUE(calcdraw::CopyDrawingObjects(grid(), {query<I_base_object>(box)}, true));
    EXPECT_EQ(stub->count(), 0) << "cut";
    ASSERT_TRUE(calcdraw::CanPasteDrawingObjects());
    ASSERT_TRUE(calcdraw::PasteDrawingObjects(grid()));
    ASSERT_EQ(stub->count(), 1);
    const TPtr<I_base_object> pasted = stub->Objects().at(0);
    EXPECT_EQ(pasted->get_shape_type(c), 1);
    const DRect r = query<I_anchor>(pasted)->get_rect(c);
    EXPECT_NEAR(r.x0, 10, 0.1);
    EXPECT_NEAR(r.y1, 70, 0.1);
    // One step back removes the pasted shape and nothing else. Had the step reached back over the
    // cut as well, the original would have returned and the count would be 1.
    sheet().Undo();
    EXPECT_EQ(stub->count(), 0) << "the paste is one step";
}

// The look of a shape as its drawing holds it: an attribute, -1 when missing.
LONG_PTR LookOf(const TPtr<I_base_object>& object, const ctx::c_ctx& c, LONG id)
{
    // Each lookup passes a null on to the next instead of stopping, so an object without a shape
    // or a drawing ends up with a default result. Missing attributes on both sides compare as
    // equal, so the tests also check some values outright.
    TPtr<I_the_object> shell = query<I_the_object>(object);
    TPtr<I_drawing_stub> drawing = query<I_drawing_stub>(shell ? shell->get_shape(c) : TPtr<I_shape>());
    smart_pointer<I_attributes_wrapper> look = drawing ? drawing->effective_attributes() : smart_pointer<I_attributes_wrapper>();
    const attribute_found found = look ? look->find(id, true) : attribute_found{};
    return found.missing ? -1 : found.value;
}

// Copies a chart from one workbook into another and compares its place, its data range and the
// values it reads.
TEST_F(ViewInsertion, AChartKeepsItsPlaceAndDataBetweenTwoWorkbooks)
{
    // A second workbook in a window of its own, with the same cells.
    CSWorkbook* otherBook = new CSWorkbook;
    otherBook->SetTitle(u"Other");
    CCreateContext otherContext;
    otherContext.m_pCurrentDoc = otherBook;
    // CreateView builds the view from this class and attaches it to the document named in the
    // context, so no document template is needed.
    otherContext.m_pNewViewClass = RUNTIME_CLASS(CSView);
    viewtest::TestFrame otherFrame;
    ASSERT_TRUE(otherFrame.CreateEx(0, nullptr, u"Other", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr));
    CSView* otherView = dynamic_cast<CSView*>(otherFrame.CreateView(&otherContext, AFX_IDW_PANE_FIRST));
    ASSERT_NE(otherView, nullptr);
    otherView->MoveWindow(0, 0, width, height, FALSE);
    otherFrame.ShowWindow(SW_SHOW);
    // CreateView does not make this call itself; a frame set up by a template would have sent it.
    otherView->OnInitialUpdate();
    // The two sheets receive the same cells, so the chart's range means the same data in both and
    // the values can be compared directly.
    for (CSDoc* s : {&sheet(), otherBook->GetActiveSheet()}) {
        s->SetCellText(0, 0, u"a");
        s->SetCellText(0, 1, u"4");
        s->SetCellText(0, 2, u"6");
    }
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    ASSERT_TRUE(calcdraw::InsertChartFromSelection(grid(), 0, 0, 0, 2, 2, 0));
    ASSERT_EQ(stub->count(), 1);
    const ctx::c_ctx c = stub->Context();
    const TPtr<I_base_object> sent = stub->Objects().at(0);
    // Reads the chart's range as text; a missing data source or string gives an empty one.
    // SysFreeString accepts null, so it needs no check, while the data source is released only if
    // there was one.
    auto rangeOf = [](IQVChart* chart) {
        IQVDataSource* ds = nullptr;
        chart->get_Data(&ds);
        BSTR b = nullptr;
        if (ds)
            ds->get_DataRange(&b);
        std::u16string text = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
        SysFreeString(b);
        if (ds)
            ds->Release();
        return text;
    };
    // Collects the values at index 0 for each row of the data source. A value that is not a double
    // becomes -1, so that the list keeps one entry per row. Without a data source the row count
    // stays 0 and the list is empty.
    auto valuesOf = [](IQVChart* chart) {
        std::vector<double> out;
        IQVDataSource* ds = nullptr;
        chart->get_Data(&ds);
        LONG rows = 0;
        if (ds)
            ds->RowCount(&rows);
        for (LONG r = 0; r < rows; ++r) {
            VARIANT v;
            VariantInit(&v);
            ds->ValueOf(0, r, &v);
            out.push_back(v.vt == VT_R8 ? v.dblVal : -1);
            VariantClear(&v);
        }
        if (ds)
            ds->Release();
        return out;
    };
    IQVChart* original = calcdraw::GetDrawingChart(sent, c);
    ASSERT_TRUE(original);
    const std::u16string range = rangeOf(original);
    const std::vector<double> values = valuesOf(original);
    original->Release();
    // Makes sure the chart did read the number 4 from the cells. Without this, two empty lists
    // would count as equal values further down.
    ASSERT_NE(std::find(values.begin(), values.end(), 4.0), values.end()) << "the chart reads the cells";
    ASSERT_FALSE(range.empty());

    // The chart alone goes as drawing records and as its chart image (a storage).
    ASSERT_TRUE(calcdraw::CopyDrawingObjects(grid(), {sent}, false));
    // Registering the same format name again gives the same number, so this finds the format under
    // which the chart was placed. The request is for the whole content, lindex -1, as a storage.
    FORMATETC image{CLIPFORMAT(RegisterClipboardFormatW(u"Orvanta Spreadsheet Chart")), nullptr, DVASPECT_CONTENT, -1,
                    TYMED_ISTORAGE};
    IDataObject* data = nullptr;
    ASSERT_EQ(OleGetClipboard(&data), S_OK);
    EXPECT_EQ(data->QueryGetData(&image), S_OK);
    data->Release();
    STUB_sheet* otherStub = calcdraw::GetSheetStub(*otherBook->GetActiveSheet());
    // The paste is aimed at the other view's grid and so at the active sheet of the second
    // workbook.
    ASSERT_TRUE(calcdraw::PasteDrawingObjects(*otherView->GetSpreadView()));
    ASSERT_EQ(otherStub->count(), 1);
    const ctx::c_ctx oc = otherStub->Context();
    const TPtr<I_base_object> got = otherStub->Objects().at(0);
    const DRect want = query<I_anchor>(sent)->get_rect(c), have = query<I_anchor>(got)->get_rect(oc);
    EXPECT_NEAR(have.x0, want.x0, 0.1);
    EXPECT_NEAR(have.y0, want.y0, 0.1);
    EXPECT_NEAR(have.x1, want.x1, 0.1);
    EXPECT_NEAR(have.y1, want.y1, 0.1);
    IQVChart* chart = calcdraw::GetDrawingChart(got, oc);
    ASSERT_TRUE(chart);
    EXPECT_EQ(rangeOf(chart), range) << "the chart keeps its cells";
    EXPECT_EQ(valuesOf(chart), values) << "and reads the same values from them";
    chart->Release();
    // The frame lets go of its active view before DestroyWindow takes the view down together with
    // its parent.
    otherFrame.SetActiveView(nullptr);
    otherFrame.DestroyWindow();
}

// Sends three shapes of different kinds to a second workbook and compares type, place, angle and
// look one by one.
TEST_F(ViewInsertion, ShapesKeepTheirLookBetweenTwoWorkbooks)
{
    // A second workbook in a window of its own.
    CSWorkbook* otherBook = new CSWorkbook;
    otherBook->SetTitle(u"Other");
    CCreateContext otherContext;
    otherContext.m_pCurrentDoc = otherBook;
    otherContext.m_pNewViewClass = RUNTIME_CLASS(CSView);
    viewtest::TestFrame otherFrame;
    ASSERT_TRUE(otherFrame.CreateEx(0, nullptr, u"Other", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr));
    CSView* otherView = dynamic_cast<CSView*>(otherFrame.CreateView(&otherContext, AFX_IDW_PANE_FIRST));
    ASSERT_NE(otherView, nullptr);
    otherView->MoveWindow(0, 0, width, height, FALSE);
    otherFrame.ShowWindow(SW_SHOW);
    otherView->OnInitialUpdate();
    CSGridView& otherGrid = *otherView->GetSpreadView();

    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const ctx::c_ctx c = stub->Context();
    // A rectangle of its own colours drawn from the gallery, a turned arrow and a text box.
    IAttributeSet* set = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&set)),
              S_OK);
    // The fill and line colours are picked to differ from each other, so that swapping or dropping
    // one of them is noticed.
    set->SetAttribute(0x181, RGB(20, 140, 60));
    set->SetAttribute(0x1C0, RGB(200, 10, 10));
    ASSERT_TRUE(calcdraw::StartShapeTool(grid(), 1, 0, set));
    // The set is released before the drag. The shape drawn afterwards still has its colours, so
    // the tool must keep whatever it needs from the set.
    set->Release();
    const RECT b3 = grid().RangeToClientRect(RECT{1, 2, 1, 2}, 0), d6 = grid().RangeToClientRect(RECT{3, 5, 3, 5}, 0);
    CSSheetDrawingLayer* layer = calcdraw::ViewDrawingLayer(grid());
    TPtr<input::I_win_driver> driver = query<input::I_win_driver>(layer->DriverForTesting());
    ASSERT_TRUE(driver);
    // The messages go straight to the driver, with the mouse positions in client coordinates. As
    // in real input, the button flag is set while the button is down and is gone on release.
    driver->on_message(layer->Context(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b3.left, b3.top));
    driver->on_message(layer->Context(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(d6.left, d6.top));
    driver->on_message(layer->Context(), WM_LBUTTONUP, 0, MAKELPARAM(d6.left, d6.top));
    ASSERT_EQ(stub->count(), 1);
    TPtr<I_the_object> arrow = zoo::create_autoshape(c, {150, 20, 250, 60}, 13, {});
    // An angle other than zero is needed, or a paste that lost the rotation would pass.
    query<I_anchor>(arrow)->set_angle(c, 0.5f);
    stub->insert(c, query<I_base_object>(arrow), -1);
    stub->insert(c, query<I_base_object>(zoo::create_text_box(c, {300, 20, 400, 60}, u"hello")), -1);
    // The list fixes the order, since pasted object i is compared with sent object i. The paste
    // must therefore keep the order of the originals.
    const std::vector<TPtr<I_base_object>> sent = stub->Objects().items();
    ASSERT_EQ(sent.size(), 3u);
    ASSERT_TRUE(calcdraw::CopyDrawingObjects(grid(), sent, false));

    STUB_sheet* otherStub = calcdraw::GetSheetStub(*otherBook->GetActiveSheet());
    ASSERT_TRUE(otherStub);
    const size_t steps = otherBook->GetActiveSheet()->GetUndoStackSize();
    ASSERT_TRUE(calcdraw::PasteDrawingObjects(otherGrid));
    // Three objects are pasted, yet the second sheet gains a single undo step.
    EXPECT_EQ(otherBook->GetActiveSheet()->GetUndoStackSize(), steps + 1);
    EXPECT_EQ(stub->count(), 3) << "a copy leaves the first workbook's objects";
    const ctx::c_ctx oc = otherStub->Context();
    ASSERT_EQ(otherStub->count(), 3);
    for (size_t i = 0; i < sent.size(); ++i) {
        const TPtr<I_base_object> got = otherStub->Objects().at(i);
        EXPECT_EQ(got->get_shape_type(oc), sent[i]->get_shape_type(c)) << i;
        const DRect want = query<I_anchor>(sent[i])->get_rect(c), have = query<I_anchor>(got)->get_rect(oc);
        EXPECT_NEAR(have.x0, want.x0, 0.1) << i;
        EXPECT_NEAR(have.y0, want.y0, 0.1) << i;
        EXPECT_NEAR(have.x1, want.x1, 0.1) << i;
        EXPECT_NEAR(have.y1, want.y1, 0.1) << i;
        EXPECT_NEAR(query<I_anchor>(got)->get_angle(oc), query<I_anchor>(sent[i])->get_angle(c), 1e-4) << i;
        // Fill, its colour, line, its colour and the interior hit rule.
        for (LONG id : {443, 0x181, 508, 0x1C0, 1000})
            EXPECT_EQ(LookOf(got, oc, id), LookOf(sent[i], c, id)) << i << " attribute " << id;
    }
    // The comparison above would also hold if the attribute were missing on both sides, so here
    // the colour is checked against the value given to the tool.
    EXPECT_EQ(LookOf(otherStub->Objects().at(0), oc, 0x181), LONG_PTR(RGB(20, 140, 60)));
    EXPECT_EQ(LookOf(otherStub->Objects().at(0), oc, 1000), 1) << "the pasted shape is still picked by its inside";
    otherFrame.SetActiveView(nullptr);
    otherFrame.DestroyWindow();
}

} // namespace

namespace {

class ViewRouting : public ViewLayer {};

TEST_F(ViewRouting, CommandsAreSwallowedWhileThePointerIsCaptured)
{
    CSSheetDrawingLayer* layer = calcdraw::ViewDrawingLayer(grid());
    ASSERT_TRUE(layer);
    // The same command number passes freely before the capture, so the answers below depend on the
    // captured pointer and not on the number alone.
    EXPECT_FALSE(layer->SwallowsCommand(57634));
    TPtr<input::I_driver> driver = query<input::I_driver>(layer->DriverForTesting());
    ASSERT_TRUE(driver);
    driver->capture_pointer(layer->Context(), 1);
    for (UINT id : {57634u, 42027u, 37049u})
        EXPECT_TRUE(layer->SwallowsCommand(id)) << id;
    // These commands go through even while the pointer is captured.
    for (UINT id : {57639u, 42010u, 57609u})
        EXPECT_FALSE(layer->SwallowsCommand(id)) << id;
    // Undoes the capture, so the layer does not go on swallowing commands after this test.
    driver->release_pointer(layer->Context(), 1);
}

TEST_F(ViewRouting, BoxSizesBelowOneBecomeOne)
{
    CSSheetDrawingLayer* layer = calcdraw::ViewDrawingLayer(grid());
    ASSERT_TRUE(layer);
    struct Case {
        const char16_t* text;
        double points;
    };
    // Text that holds no number gives 0, which marks it as no size. A number below 1 is raised to
    // 1, so "0.2" and "-3" both give 1. A comma is accepted as the decimal sign, so "7,5" gives
    // 7.5.
    const Case cases[] = {{u"0.2", 1}, {u"12", 12}, {u"7,5", 7.5}, {u"", 0}, {u"abc", 0}, {u"-3", 1}};
    for (const Case& k : cases)
        EXPECT_EQ(layer->SizeFromBoxText(k.text), k.points) << qvwin::ToUtf8(k.text);
}

TEST_F(ViewRouting, TheWorkbooksBusReachesTheViewUntilItGoes)
{
    CSSheetDrawingLayer* layer = calcdraw::SyncViewDrawings(grid());
    ASSERT_TRUE(layer);
    // The bus comes from the workbook's level of the context, not from the view. The pointer kept
    // here lets the test fire it again after the layer has been released.
    TPtr<signals::I_bus> book = layer->Context().entity<signals::I_bus>(ctx::keys::document_bus);
    ASSERT_TRUE(book);
    HWND window = grid().GetHostWindow();
    RECT pending{};
    // Clears any repaint already waiting, so that an update area found after the signal can come
    // only from the signal.
    ValidateRect(window, nullptr);
    ASSERT_FALSE(GetUpdateRect(window, &pending, FALSE));
    book->fire(layer->Context(), signals::code_view_change, 0);
    EXPECT_TRUE(GetUpdateRect(window, &pending, FALSE)) << "a view change told to the workbook repaints the view";
    ValidateRect(window, nullptr);
    calcdraw::ReleaseViewDrawings(grid());
    // The layer has been released by now, so the context is taken from the workbook and the old
    // layer pointer is not touched again.
    book->fire(calcdraw::GetDrawingContext(*grid().GetWorkbook()), signals::code_view_change, 0);
    EXPECT_FALSE(GetUpdateRect(window, &pending, FALSE)) << "a released layer hears nothing more";
}

// Paints rectangles of three sizes and checks the off-screen surface after each. Width and height
// grow independently.
TEST_F(ViewRouting, TheSurfaceGrowsAndNeverShrinks)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    stub->insert(stub->Context(), query<I_base_object>(zoo::create_autoshape(stub->Context(), {0, 0, 20, 20}, 1, {})), -1);
    CSSheetDrawingLayer* layer = calcdraw::ViewDrawingLayer(grid());
    // The layer is told which sheet to draw before Paint is called on it directly.
    layer->ShowSheet(stub);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 800, 600);
    HGDIOBJ old = SelectObject(dc, bm);
    layer->Paint(dc, RECT{0, 0, 300, 200}, {}, false);
    // Lower bounds are enough here, as the surface may be larger than the painted rectangle. The
    // exact size is kept for the comparisons that follow.
    const SIZE first = layer->SurfaceSizeForTesting();
    EXPECT_GE(first.cx, 300);
    EXPECT_GE(first.cy, 200);
    layer->Paint(dc, RECT{0, 0, 100, 100}, {}, false);
    EXPECT_EQ(layer->SurfaceSizeForTesting().cx, first.cx);
    EXPECT_EQ(layer->SurfaceSizeForTesting().cy, first.cy);
    // 700 is wider than before and 150 lower: the width must grow to 700 while the height keeps
    // its earlier value. A surface that took on the latest rectangle would shrink to 150.
    layer->Paint(dc, RECT{0, 0, 700, 150}, {}, false);
    EXPECT_EQ(layer->SurfaceSizeForTesting().cx, 700);
    EXPECT_EQ(layer->SurfaceSizeForTesting().cy, first.cy);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

} // namespace

namespace {

// A window procedure is a plain function without access to a test's variables, so the messages it
// sees are gathered in this static list. The list outlives a test, which is why the test clears it
// before use.
std::vector<std::pair<WPARAM, LPARAM>>& TabMessages()
{
    static std::vector<std::pair<WPARAM, LPARAM>> seen;
    return seen;
}

LRESULT CALLBACK RecordTabs(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The tab message is recorded and answered with 1; other messages get the default handling,
    // which creating and destroying the window relies on.
    if (message == calcdraw::kShowContextualTab) {
        TabMessages().emplace_back(wparam, lparam);
        return 1;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(ViewRouting, ContextualTabsFollowTheSelection)
{
    WNDCLASSW cls{};
    cls.lpfnWndProc = RecordTabs;
    cls.lpszClassName = u"calcdraw-tabs";
    RegisterClassW(&cls);
    HWND frameWindow = CreateWindowExW(0, u"calcdraw-tabs", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frameWindow);
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const ctx::c_ctx c = stub->Context();
    // Cleared after the window has been created, so the list holds only what the three calls below
    // send.
    TabMessages().clear();
    EXPECT_FALSE(calcdraw::OnSelectionChanged(frameWindow, {}, c));
    TPtr<I_the_object> box = zoo::create_autoshape(c, {0, 0, 10, 10}, 1, {});
    stub->insert(c, query<I_base_object>(box), -1);
    EXPECT_FALSE(calcdraw::OnSelectionChanged(frameWindow, query<I_entity>(box), c));
    sheet().SetCellText(0, 0, u"1");
    ASSERT_TRUE(calcdraw::InsertChartFromSelection(grid(), 0, 0, 0, 0, 0, 0));
    // The box is object 0 and the chart object 1. Only for a chart is a pointer returned, and the
    // caller has to release it.
    IQVChart* chart = calcdraw::OnSelectionChanged(frameWindow, query<I_entity>(stub->Objects().at(1)), c);
    EXPECT_TRUE(chart);
    if (chart)
        chart->Release();
    // Each call sends two messages, tab 37277 first and 42164 second, with 1 for on and 0 for off.
    // No selection gives 0 and 0, the box 0 and 1, the chart 1 and 0. So 37277 belongs to charts
    // and 42164 to shapes, and the tab not wanted is switched off explicitly.
    const std::vector<std::pair<WPARAM, LPARAM>> want{{0, 37277}, {0, 42164}, {0, 37277}, {1, 42164}, {1, 37277}, {0, 42164}};
    EXPECT_EQ(TabMessages(), want);
    DestroyWindow(frameWindow);
}

} // namespace

namespace {

class ViewTools : public ViewLayer {
protected:
    // A left drag in the window through the drawing layer's window driver.
    void Drag(POINT from, POINT to)
    {
        // Points are client coordinates of the grid window. A failed ASSERT in here leaves only
        // this helper, so the test that called it goes on.
        CSSheetDrawingLayer* layer = calcdraw::ViewDrawingLayer(grid());
        TPtr<input::I_win_driver> driver = query<input::I_win_driver>(layer->DriverForTesting());
        ASSERT_TRUE(driver);
        const ctx::c_ctx c = layer->Context();
        driver->on_message(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        // The stop halfway gives the tool a move before the final one, as a real drag would, which
        // matters to tools that follow the path.
        driver->on_message(c, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        driver->on_message(c, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        driver->on_message(c, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
};

// The language library as the resource handle for a test's span, as the program has it.
class LanguageLibrary {
public:
    // The current resource handle is replaced only if the library loads. If it does not, the
    // object is false and the destructor has nothing to undo.
    LanguageLibrary() : m_module(::LoadLibraryW(u"QVEnu.dll"))
    {
        if (m_module) {
            m_old = AfxGetResourceHandle();
            AfxSetResourceHandle(m_module);
        }
    }
    ~LanguageLibrary()
    {
        if (m_module) {
            // The old handle goes back before the library is freed, so that the resource handle
            // never points to an unloaded module.
            AfxSetResourceHandle(m_old);
            ::FreeLibrary(m_module);
        }
    }
    // A copy would restore the handle and free the library a second time.
    LanguageLibrary(const LanguageLibrary&) = delete;
    LanguageLibrary& operator=(const LanguageLibrary&) = delete;
    explicit operator bool() const { return m_module != nullptr; }

private:
    HMODULE m_module = nullptr;
    HINSTANCE m_old = nullptr;
};

TEST_F(ViewTools, NewObjectsTakeTheirTextAndStepNameFromTheLanguageLibrary)
{
    LanguageLibrary language;
    if (!language)
        GTEST_SKIP() << "QVEnu.dll is not built";
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const ctx::c_ctx c = stub->Context();
    // Answers "(none)" when the object lacks the text item, so that an object with empty text, as
    // the text box has, can be told from one without text.
    auto textOf = [&](const TPtr<I_base_object>& o, const char16_t* decorator) {
        TPtr<I_the_object> shell = query<I_the_object>(o);
        auto item = shell ? query<zoo::text::I_text_item>(shell->find_decorator(c, decorator))
                          : TPtr<zoo::text::I_text_item>();
        return item ? zoo::text::buffer_text(item->get_plain_text(c).get()) : std::u16string(u"(none)");
    };
    struct Case {
        LONG type;
        const char16_t* decorator; // of the object's text; null for none
        const char16_t* text;
        const char16_t* step;
    } cases[] = {
        {136, u"textart", u"Your Text Here", u"Insert Text Art"}, // 19135 and 19108
        {calcdraw::kShapeTextBox, u"text", u"", u"Insert Text Box"}, // no 19136: empty; 19140
        {1, nullptr, nullptr, u"Insert Shape"},                     // 19139
    };
    int row = 1;
    for (const Case& k : cases) {
        const RECT from = grid().RangeToClientRect(RECT{1, row, 1, row}, 0);
        const RECT to = grid().RangeToClientRect(RECT{3, row + 2, 3, row + 2}, 0);
        // A drag runs from row to the start of row + 2, and the next begins three rows lower. Rows
        // 1 and 2 are followed by 4 and 5, so one free row separates the objects and no drag
        // starts on an earlier one.
        row += 3;
        const LONG before = stub->count();
        ASSERT_TRUE(calcdraw::StartShapeTool(grid(), k.type, 0, nullptr)) << k.type;
        // Starting two pixels inside the cell keeps the press off the cell's border.
        Drag({from.left + 2, from.top + 2}, {to.left, to.top});
        ASSERT_EQ(stub->count(), before + 1) << k.type;
        if (k.decorator) {
            EXPECT_EQ(textOf(stub->Objects().at(before), k.decorator), std::u16string(k.text)) << k.type;
        }
        // The undo text names the latest step, so it is read right after the drag that made it.
        EXPECT_EQ(std::u16string(sheet().GetUndoText().GetString()), std::u16string(k.step)) << k.type;
    }
    // A picture from a file: 19107.
    if (access("/usr/bin/convert", X_OK) != 0)
        return;
    const std::string png = TempPath("language.png");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 20x10 xc:red " + png).c_str()), 0);
    // The picture part is reached only when the convert program is there. The test returns quietly
    // without it, since a skip would hide that the checks above have run.
    ASSERT_TRUE(calcdraw::InsertPictureFile(grid(), qvwin::FromUtf8(png), 6, 1));
    EXPECT_EQ(std::u16string(sheet().GetUndoText().GetString()), u"Insert Picture");
    std::remove(png.c_str());
}

// The drawing layer's set-up gives the dialogs library the program's active language; a
// language whose library is missing leaves the loaded one and its texts in place.
TEST_F(ViewLayer, SetUpGivesTheDialogsTheActiveLanguageAndKeepsThemOnAFailedLoad)
{
    CLangMan& lang = GetLangMan();
    // Remembered because the language manager is shared by the whole process; the end of the test
    // uses it to decide whether to unload the library again.
    const bool hadLibrary = lang.resourceLibrary != nullptr;
    TempConfigDir registry;
    auto app = std::make_unique<CQVApp>();
    app->m_pszAppName = u"CalcDrawingLanguageTest";
    app->SetActiveLanguageID(qvcore::kEnglishLanguageId);
    ASSERT_EQ(app->GetActiveLanguageData().lcid, 0x0409u);
    (void)lang.SetLang(0);
    // The manager must begin with no library, so that one found later was loaded by the layer's
    // set-up.
    ASSERT_EQ(lang.resourceLibrary, nullptr);
    {
        // Building the layer is enough to load the language; no window is given. The layer is gone
        // at the end of the block, and the library has to stay loaded beyond it.
        CSSheetDrawingLayer layer(*book, nullptr);
    }
    if (lang.languages.empty())
        GTEST_SKIP() << "the framework library's language table is not built";
    ASSERT_NE(lang.resourceLibrary, nullptr) << "QVEnu.dll is not built";
    EXPECT_EQ(lang.loadedName, CString(u"QVEnu.dll"));
    // LoadLangString returns an array that the caller owns. The text is kept to compare with the
    // one read after the failed change, so its wording does not matter here.
    std::unique_ptr<WCHAR[]> before(lang.LoadLangString(16600));
    ASSERT_NE(before, nullptr);

    // German's library is not installed: the English texts stay.
    app->SetActiveLanguageID(qvcore::kFirstLanguageId + 6);
    ASSERT_EQ(app->GetActiveLanguageData().lcid, 0x0407u);
    {
        // A second layer is set up for a language whose library cannot be loaded. The old library
        // must not be dropped before the new one is known to be available, or the string below
        // would be gone.
        CSSheetDrawingLayer layer(*book, nullptr);
    }
    ASSERT_NE(lang.resourceLibrary, nullptr);
    EXPECT_EQ(lang.loadedName, CString(u"QVEnu.dll"));
    std::unique_ptr<WCHAR[]> after(lang.LoadLangString(16600));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(std::u16string(after.get()), std::u16string(before.get()));

    app.reset();
    // Unloads the library only if there was none before the test, which leaves the shared manager
    // as it was found in that case.
    if (!hadLibrary)
        (void)lang.SetLang(0);
}

TEST_F(ViewTools, ATextBoxDraggedOutIsOneStep)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    EXPECT_FALSE(calcdraw::StartShapeTool(grid(), 32, 0, nullptr)) << "types 32, 33 and 37 start nothing";
    ASSERT_TRUE(calcdraw::StartShapeTool(grid(), calcdraw::kShapeTextBox, 0, nullptr));
    // No offset is added to the cell corners this time, because the box's edges are compared with
    // the column and row starts, within 1.
    const RECT b3 = grid().RangeToClientRect(RECT{1, 2, 1, 2}, 0), d6 = grid().RangeToClientRect(RECT{3, 5, 3, 5}, 0);
    // Counted after the tool has started, so the single step measured is the one made by the drag.
    const size_t steps = sheet().GetUndoStackSize();
    Drag({b3.left, b3.top}, {d6.left, d6.top});
    ASSERT_EQ(stub->count(), 1);
    const TPtr<I_base_object> box = stub->Objects().at(0);
    EXPECT_EQ(box->get_shape_type(stub->Context()), calcdraw::kShapeTextBox);
    const DRect r = query<I_anchor>(box)->get_rect(stub->Context());
    EXPECT_NEAR(r.x0, calcdraw::ColumnStart(1, sheet()), 1);
    EXPECT_NEAR(r.y0, calcdraw::RowStart(2, sheet()), 1);
    EXPECT_NEAR(r.x1, calcdraw::ColumnStart(3, sheet()), 1);
    EXPECT_NEAR(r.y1, calcdraw::RowStart(5, sheet()), 1);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    sheet().Undo();
    EXPECT_EQ(stub->count(), 0);
}

} // namespace

namespace {

TEST_F(ViewTools, APictureFileLandsAtTheCell)
{
    if (access("/usr/bin/convert", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/convert";
    const std::string png = TempPath("picture.png");
    const std::string command = "/usr/bin/convert -size 120x80 xc:'#3060c0' '" + png + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const size_t steps = sheet().GetUndoStackSize();
    // Column 2, row 4 is where the picture's upper left corner must land, exactly and without
    // tolerance.
    ASSERT_TRUE(calcdraw::InsertPictureFile(grid(), qvwin::FromUtf8(png), 2, 4));
    // The file is deleted before the object is examined, so the picture on the sheet cannot depend
    // on the file any more.
    std::remove(png.c_str());
    ASSERT_EQ(stub->count(), 1);
    const DRect r = query<I_anchor>(stub->Objects().at(0))->get_rect(stub->Context());
    EXPECT_EQ(r.x0, calcdraw::ColumnStart(2, sheet()));
    EXPECT_EQ(r.y0, calcdraw::RowStart(4, sheet()));
    EXPECT_GT(r.x1 - r.x0, 0);
    // The source is 120 by 80 pixels, and 120 / 80 = 1.5. The ratio is tested rather than the
    // size, because the size on the sheet may be scaled.
    EXPECT_NEAR((r.x1 - r.x0) / (r.y1 - r.y0), 1.5, 0.01) << "the picture keeps its proportions";
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    // A file that cannot be read gives false and leaves no empty object behind.
    EXPECT_FALSE(calcdraw::InsertPictureFile(grid(), u"/nonexistent.png", 0, 0));
    EXPECT_EQ(stub->count(), 1);
}

} // namespace

namespace {

TEST_F(ViewTools, LinesAndFreeHandDrawingFromTheGallery)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const RECT b3 = grid().RangeToClientRect(RECT{1, 2, 1, 2}, 0), d6 = grid().RangeToClientRect(RECT{3, 5, 3, 5}, 0);
    struct Case {
        LONG subKind;
        LONG count;
    };
    // 0 a plain line, 2 a line with both arrowheads, 4 free-hand drawing.
    const Case cases[] = {{0, 1}, {2, 2}, {4, 3}};
    for (const Case& k : cases) {
        ASSERT_TRUE(calcdraw::StartShapeTool(grid(), calcdraw::kShapeLine, k.subKind, nullptr)) << k.subKind;
        // Each drag follows the same path as the one before, so it begins over an existing
        // drawing. With a tool started it must draw a new object and not pick up the old one.
        Drag({b3.left + 2, b3.top + 2}, {d6.left, d6.top});
        EXPECT_EQ(stub->count(), k.count) << k.subKind;
    }
    // Removes the free-hand drawing as a whole and leaves the two lines, however many mouse moves
    // it was made of.
    sheet().Undo();
    EXPECT_EQ(stub->count(), 2) << "the drawing is one step";
}

} // namespace

namespace {

TEST_F(ViewTools, TheGalleryPicksMakeTheirKindsOfObjects)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    const ctx::c_ctx c = stub->Context();
    // Reads one attribute of the object's drawing. The result stays 0 when the drawing or its
    // attributes cannot be had, so such an object counts as having no arrowhead. Both interfaces
    // are handed over with a reference and released here.
    auto arrow = [&](const TPtr<I_base_object>& o, LONG id) {
        LONG_PTR v = 0;
        if (IDrawing* d = calcdraw::GetShapeDrawing(o, c)) {
            IAttributeSet* set = nullptr;
            if (SUCCEEDED(d->GetAttributes(&set)) && set) {
                set->GetAttribute(id, 0, &v);
                set->Release();
            }
            d->Release();
        }
        return v;
    };
    auto textOf = [&](const TPtr<I_base_object>& o) {
        TPtr<I_the_object> shell = query<I_the_object>(o);
        auto item = shell ? query<zoo::text::I_text_item>(shell->find_decorator(c, u"textart")) : TPtr<zoo::text::I_text_item>();
        return item ? zoo::text::buffer_text(item->get_plain_text(c).get()) : std::u16string(u"(none)");
    };
    struct Case {
        LONG type, subKind;
        bool starts;       // a tool is started
        LONG made;         // objects a drag makes
        bool endArrow, startArrow;
        const char16_t* text; // of text art; null for other objects
    } cases[] = {
        {calcdraw::kShapeLine, 1, true, 1, true, false, nullptr}, // a line with its end arrowhead
        {calcdraw::kShapeLine, 3, true, 1, false, false, nullptr}, // the curve tool, ended by a double click
        {33, 0, false, 0, false, false, nullptr},
        {37, 0, false, 0, false, false, nullptr},
        // Text art; the language library has no string 19135 here, so its text is "...".
        {136, 0, true, 1, false, false, u"..."},
    };
    int row = 1;
    for (const Case& k : cases) {
        // Each drag on cells of its own, away from the objects made before.
        const RECT from = grid().RangeToClientRect(RECT{1, row, 1, row}, 0);
        const RECT to = grid().RangeToClientRect(RECT{3, row + 2, 3, row + 2}, 0);
        row += 3;
        // Ends any tool left from the round before. Otherwise, in the two cases where no tool
        // starts, the drag could still draw with the old one and the count of 0 would fail.
        tools::switch_to_free(calcdraw::ViewDrawingLayer(grid())->Context());
        const LONG before = stub->count();
        const size_t steps = sheet().GetUndoStackSize();
        EXPECT_EQ(calcdraw::StartShapeTool(grid(), k.type, k.subKind, nullptr), k.starts) << k.type;
        Drag({from.left + 2, from.top + 2}, {to.left, to.top});
        // The curve tool treats the drag as a beginning and adds nothing to the sheet yet. A
        // further click and a double click, sent in the order Windows uses (down, up, double
        // click, up), add the last points and finish it.
        if (k.type == calcdraw::kShapeLine && k.subKind == 3) {
            EXPECT_EQ(stub->count(), before) << "a curve goes on until it is ended";
            const ctx::c_ctx lc = calcdraw::ViewDrawingLayer(grid())->Context();
            TPtr<input::I_win_driver> driver = query<input::I_win_driver>(calcdraw::ViewDrawingLayer(grid())->DriverForTesting());
            driver->on_message(lc, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(to.right, to.bottom));
            driver->on_message(lc, WM_LBUTTONUP, 0, MAKELPARAM(to.right, to.bottom));
            driver->on_message(lc, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(to.right, to.bottom));
            driver->on_message(lc, WM_LBUTTONUP, 0, MAKELPARAM(to.right, to.bottom));
        }
        ASSERT_EQ(stub->count(), before + k.made) << k.type << " " << k.subKind;
        // A case that makes an object adds one undo step, and a case that starts no tool adds
        // none, so the number made serves for both.
        EXPECT_EQ(sheet().GetUndoStackSize(), steps + size_t(k.made)) << k.type;
        if (k.made == 0)
            continue;
        const TPtr<I_base_object> made = stub->Objects().at(before);
        // The curve's shape type is left out of this comparison; for the other cases the object
        // must have the type the tool was started with.
        if (k.subKind != 3) {
            EXPECT_EQ(made->get_shape_type(c), k.type);
        }
        if (k.text) {
            EXPECT_EQ(textOf(made), std::u16string(k.text)) << k.type;
            // Text art has no arrowheads to examine, so the round ends here.
            continue;
        }
        // 465 belongs to the arrowhead at the line's end and 464 to the one at its start.
        // Comparing with 1 turns the stored value into a yes or no, so the plain curve must have
        // neither.
        EXPECT_EQ(arrow(made, 465) == 1, k.endArrow) << k.subKind;
        EXPECT_EQ(arrow(made, 464) == 1, k.startArrow) << k.subKind;
    }
}

TEST_F(ViewTools, CellMovesMarkEveryScene)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    stub->insert(stub->Context(), query<I_base_object>(zoo::create_autoshape(stub->Context(), {0, 0, 10, 10}, 1, {})), -1);
    // Asking for the covered cells makes the scene bring itself up to date. It must be clean at
    // this point, or the mark found after the update would prove nothing.
    stub->Scene().covered_cells(stub->Context());
    ASSERT_FALSE(stub->Scene().is_dirty());
    // Hint 7 is the update under test; the scene has to be marked so that the covered cells are
    // worked out again.
    grid().OnUpdate(nullptr, 7, nullptr);
    EXPECT_TRUE(stub->Scene().is_dirty());
}

} // namespace

namespace {

// Reads the whole file without changing line ends. A file that cannot be opened gives an empty
// list, so a missing reference differs from any picture that has been written.
std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ViewLayer, TheSheetWithShapesAChartAndAnOpenCommentMatchesItsPicture)
{
    sheet().SetCellText(0, 0, u"Plan");
    sheet().SetCellText(0, 1, u"4");
    sheet().SetCellText(0, 2, u"6");
    sheet().SetCellText(0, 3, u"5");
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    ASSERT_TRUE(stub);
    const ctx::c_ctx c = stub->Context();
    // Makes an attribute set holding one fill colour. The check inside is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value. The reference from
    // CoCreateInstance is not released here, so the caller has to give it back.
    auto filled = [&](COLORREF colour) {
        IAttributeSet* set = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&set)),
                  S_OK);
        if (set)
            set->SetAttribute(0x181, colour);
        return TComPtr<IUnknown>(static_cast<IUnknown*>(set));
    };
    const double x = calcdraw::ColumnStart(4, sheet()), y = calcdraw::RowStart(1, sheet());
    TComPtr<IUnknown> red = filled(RGB(200, 30, 30)), green = filled(RGB(40, 160, 60));
    stub->insert(c, query<I_base_object>(zoo::create_autoshape(c, {x, y, x + 90, y + 50}, 1, red)), -1);
    stub->insert(c, query<I_base_object>(zoo::create_autoshape(c, {x + 20, y + 70, x + 120, y + 130}, 3, green)), -1);
    // Drops the creation reference of each set once both shapes have been made; the smart pointers
    // still hold their own.
    if (IUnknown* u = red.get())
        u->Release();
    if (IUnknown* u = green.get())
        u->Release();
    ASSERT_TRUE(calcdraw::InsertChartFromSelection(grid(), 0, 0, 0, 3, 0, 0));
    calcdraw::ShowComment(grid(), 2, 1);
    ASSERT_TRUE(calcdraw::EditNote(grid()));

    grid().Invalidate(TRUE);
    const std::string path = TempPath("objects.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    const std::string reference = std::string(qv_test_data_dir) + "/drawing/sheet-objects.png";
    // With this environment variable set, the new picture replaces the reference before the
    // comparison, so such a run compares the picture with itself. Use it only after looking at the
    // picture.
    if (std::getenv("QVCALC_WRITE_REFERENCES"))
        std::ofstream(reference, std::ios::binary).write(FileBytes(path).data(), std::streamsize(FileBytes(path).size()));
    // The files are compared byte for byte. A single changed pixel fails the test, and so would a
    // different PNG encoding of the same pixels.
    EXPECT_EQ(FileBytes(path), FileBytes(reference)) << "picture " << path << " differs from " << reference;
    if (!HasFailure())
        std::remove(path.c_str());
}

} // namespace

namespace {

// A layout of one area whose mapping is given: turned, scaled and moved as a test asks.
class FixedArea : public O_entity_root, public I_layout_area {
public:
    // create_entity passes its arguments on to this method, so the mapping and the optional root
    // group are set before the area is used. Without a root group, objects have nowhere to go,
    // which two of the tests rely on.
    result32 final_construct(const D_rotation& t, TPtr<I_root_group> root = {})
    {
        m_t = t;
        m_root = std::move(root);
        return ok;
    }
    D_rotation transform(ctx::c_ctx) override { return m_t; }
    // Large enough to hold any point the tests use, so nothing is cut off at the area's edge.
    DRect view_rect() override { return {-1e6, -1e6, 1e6, 1e6}; }
    DRect document_rect() override { return view_rect(); }
    bool is_hit(ctx::c_ctx, const DPoint&) override { return true; }
    TPtr<I_layer> content_layer() override { return {}; }
    TPtr<I_layer> handles_layer() override { return {}; }
    TPtr<I_root_group> root_group() override { return m_root; }
    result32 prepare_gfx(ctx::c_ctx) override { return ok; }
    TPtr<I_layout_area_view_filter> view_filter() override { return {}; }

private:
    D_rotation m_t;
    TPtr<I_root_group> m_root;
};

class FixedLayout : public O_entity_root, public I_layout {
public:
    result32 final_construct(TPtr<I_layout_area> area)
    {
        m_area = std::move(area);
        return ok;
    }
    // Gives the same area for any point, so the code under test cannot escape the mapping by
    // asking at another place.
    TPtr<I_layout_area> area_at(ctx::c_ctx, const DPoint&) override { return m_area; }

private:
    TPtr<I_layout_area> m_area;
};

class ViewGeometry : public ViewLayer {};

TEST_F(ViewGeometry, ACellsRectangleFollowsItsCellThroughScrollingAndZoom)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    // The arguments are width 30, height 40, column 3 and row 5. This first result, before any
    // scrolling, is what the later one is compared with.
    const calcdraw::Placement home = calcdraw::CellToDrawingRect(grid(), 30, 40, 3, 5);
    EXPECT_EQ(home.rect.x0, calcdraw::ColumnStart(3, sheet()));
    EXPECT_EQ(home.rect.y0, calcdraw::RowStart(5, sheet()));
    EXPECT_EQ(home.rect.x1 - home.rect.x0, 30);
    EXPECT_EQ(home.rect.y1 - home.rect.y0, 40);
    ASSERT_TRUE(home.area);
    // The two pointers may be different interfaces of one object, so identity is tested with
    // same_entity and not by comparing addresses.
    EXPECT_TRUE(same_entity(home.root.get(), static_cast<I_root_group*>(stub)));
    // Scrolled and zoomed, the window moves under the sheet: the cell's rectangle stays (within
    // one window pixel's rounding).
    grid().SetFirstColumn(2, 0);
    grid().SetFirstRow(4, 0);
    sheet().SetZoom(150);
    grid().OnUpdate(nullptr, 0, nullptr);
    Resize();
    const RECT px = grid().RangeToClientRect(RECT{3, 5, 3, 5}, 0);
    // Confirms that the view really moved; otherwise the rectangle would stay in place for the
    // wrong reason.
    ASSERT_LT(px.left, calcdraw::ColumnStart(3, sheet())) << "the view did not scroll";
    const calcdraw::Placement moved = calcdraw::CellToDrawingRect(grid(), 30, 40, 3, 5);
    // The position passes through whole window pixels and may be off by a fraction. The size is
    // handed through unchanged, so it is compared without that tolerance.
    EXPECT_NEAR(moved.rect.x0, home.rect.x0, 1.0);
    EXPECT_NEAR(moved.rect.y0, home.rect.y0, 1.0);
    EXPECT_DOUBLE_EQ(moved.rect.x1 - moved.rect.x0, 30);
}

TEST_F(ViewGeometry, ACellsRectangleIsMappedThroughATurnedArea)
{
    // Turned a quarter, scaled by 2 across and 4 down, about (100, 50) in the window, landing on
    // (10, 20) in drawing units.
    D_rotation t;
    // ox and oy are the turning point in the window, cx and cy the place it lands on. isx and isy
    // are the reciprocals of the scales, 1 / 2 = 0.5 and 1 / 4 = 0.25, and have to be filled in by
    // hand along with them.
    t.ox = 100, t.oy = 50, t.cx = 10, t.cy = 20;
    t.cos = 0, t.sin = 1;
    t.sx = 2, t.sy = 4, t.isx = 0.5, t.isy = 0.25;
    TPtr<I_layout_area> area = create_entity<I_layout_area, FixedArea>(t);
    TPtr<I_layout> turned = create_entity<I_layout, FixedLayout>(area);
    CSSheetDrawingLayer* layer = calcdraw::ViewDrawingLayer(grid());
    ASSERT_TRUE(layer && area && turned);
    const ctx::c_ctx& c = layer->Context();
    // The view's own layout is kept so that it can go back in place. This happens right after the
    // call under test and before the first check, so a failing check cannot leave the view with
    // the turned layout.
    TPtr<I_entity> own = c.entity<I_entity>(ctx::keys::layout_site);
    c.put_entity_at(ctx::level_view, ctx::keys::layout_site, turned);
    const calcdraw::Placement p = calcdraw::CellToDrawingRect(grid(), 30, 40, 3, 5);
    c.put_entity_at(ctx::level_view, ctx::keys::layout_site, own);

    const RECT px = grid().RangeToClientRect(RECT{3, 5, 3, 5}, 0);
    const double dx = px.left - 100.0, dy = px.top - 50.0;
    // The quarter turn swaps the axes: the distance down becomes x and the distance across,
    // negated, becomes y. A window point of (140, 70) lies 40 and 20 from the turning point and
    // gives (20 * 0.5 + 10, -40 * 0.25 + 20) = (20, 10).
    EXPECT_DOUBLE_EQ(p.rect.x0, dy * 0.5 + 10);
    EXPECT_DOUBLE_EQ(p.rect.y0, -dx * 0.25 + 20);
    // The size is added after the corner has been mapped, so 30 and 40 are neither turned nor
    // scaled.
    EXPECT_DOUBLE_EQ(p.rect.x1, p.rect.x0 + 30);
    EXPECT_DOUBLE_EQ(p.rect.y1, p.rect.y0 + 40);
    EXPECT_TRUE(same_entity(p.area.get(), area.get()));
    EXPECT_FALSE(p.root) << "an area without a root group gives none";
}

TEST_F(ViewGeometry, AShapeDraggedInATurnedAreaStaysUprightWithItsSizeScaled)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    CSSheetDrawingLayer* layer = calcdraw::SyncViewDrawings(grid());
    ASSERT_TRUE(layer);
    D_rotation t;
    t.ox = 100, t.oy = 50, t.cx = 10, t.cy = 20;
    t.cos = 0, t.sin = 1;
    t.sx = 2, t.sy = 4, t.isx = 0.5, t.isy = 0.25;
    // The sheet's stub serves as the area's root group, which is where the new object is put.
    TPtr<I_layout_area> area = create_entity<I_layout_area, FixedArea>(t, TPtr<I_root_group>(stub));
    ASSERT_TRUE(area);
    // Dragged from the lower right to the upper left, 80 across and 40 down, centred on (140, 70).
    const tools::CREATE_RESULT drag{area, DRect{180, 90, 100, 50}};
    const size_t steps = sheet().GetUndoStackSize();
    ASSERT_TRUE(calcdraw::CreateFromShapeCallback(grid(), layer->Context(), 1, nullptr, drag));
    ASSERT_EQ(stub->count(), 1);
    const DRect r = query<I_anchor>(stub->Objects().at(0))->get_rect(stub->Context());
    // The centre turns a quarter: (140 - 100, 70 - 50) lands at (20 * 0.5 + 10, -40 * 0.25 + 20).
    EXPECT_DOUBLE_EQ((r.x0 + r.x1) / 2, 20.0);
    EXPECT_DOUBLE_EQ((r.y0 + r.y1) / 2, 10.0);
    // Only the centre goes through the rotation. The dragged width 80 * 0.5 = 40 and height 40 *
    // 0.25 = 10 are put around (20, 10), so the shape runs from 0 to 40 across and from 5 to 15
    // down. Dragging backwards does not make a size negative.
    EXPECT_DOUBLE_EQ(r.x1 - r.x0, 40.0) << "the width is the dragged width scaled, not turned";
    EXPECT_DOUBLE_EQ(r.y1 - r.y0, 10.0);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);

    // An area without a root group makes the call answer false. It must do so before anything is
    // changed, so neither an object nor an undo step is added.
    TPtr<I_layout_area> rootless = create_entity<I_layout_area, FixedArea>(t);
    EXPECT_FALSE(calcdraw::CreateFromShapeCallback(grid(), layer->Context(), 1, nullptr, {rootless, drag.rect}));
    EXPECT_EQ(stub->count(), 1);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
}

} // namespace
