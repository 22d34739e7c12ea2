// Printing through the platform's PDF printer: page order, copies, a workbook with a landscape
// sheet, scaled sheets, formulas on paper, footers with page numbers; pdfinfo and pdftotext
// read the result.
#include "apps/qvcalc/views/tests/PrintTesting.h"
#include "libs/qvcore/view/PrintJob.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/printing/PrintInfo.h"
#include "apps/qvcalc/views/GridView.h"
#include "apps/qvcalc/views/HeaderFooter.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/Print.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Ref.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using printtest::HavePoppler;
using printtest::Output;
using printtest::PageSizes;
using printtest::PageText;

class Printing : public printtest::PrintingTest {
protected:
    // Prints through the print dialog into a file; the PDF's path.
    std::string Print(const std::string& name, std::vector<std::pair<int, std::u16string>> values = {})
    {
        values.emplace_back(QV_PD_TOFILE, u"1");
        return PrintToFile(name, [&] { ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0); }, {{u"Print", IDOK, values}});
    }

    // How wide the text stands in A1's shown font on the screen, in pixels.
    int ScreenWidthInA1(const std::u16string& text)
    {
        CSFormat shown;
        grid().GetDisplayFormat(0, 0, shown);
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT font = CSCreateCellFont(dc, shown, 100);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &size);
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        return size.cx;
    }
};

TEST(PrintOrder, RangesCountDownRunToTheEndAndCopiesCollate)
{
    using V = std::vector<UINT>;
    EXPECT_EQ(CSView::PageOrder(5, 2, 9, 1, false), (V{5, 4, 3, 2}));
    EXPECT_EQ(CSView::PageOrder(2, 65535, 4, 1, false), (V{2, 3, 4}));
    EXPECT_EQ(CSView::PageOrder(1, 2, 2, 3, true), (V{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(CSView::PageOrder(1, 2, 2, 3, false), (V{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(CSView::PageOrder(1, 1, 0, 1, false), V{});
}

TEST(PrintOrder, AMailMergeRunsThroughEveryRecordsPages)
{
    using V = std::vector<std::pair<DWORD, UINT>>;
    const struct {
        UINT from, to;
        int copies;
        bool collate;
        DWORD records;
        V order;
    } cases[] = {
        {1, 2, 1, false, 3, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}},
        {1, 2, 2, true, 2, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {2, 1, 2, false, 2, {{1, 2}, {1, 2}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 1}, {2, 1}}},
        {1, 2, 2, true, 0, {{0, 1}, {0, 2}, {0, 1}, {0, 2}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSView::MergePageOrder(c.from, c.to, 2, c.copies, c.collate, c.records), c.order)
            << c.from << c.copies << c.collate << c.records;
}

TEST(PdfNames, TitlesBecomeFileNamesAndTheXpsSitsBeside)
{
    EXPECT_EQ(CSView::ProposedPdfName(u"Q1/2024: plan.v2"), CString(u"Q1_2024_ plan_v2"));
    EXPECT_EQ(CSView::ProposedPdfName(u"A workbook name of forty characters long").GetLength(), 31);
    EXPECT_EQ(qvcore::print::XpsPathOf(u"C:\\out\\Book.PDF"), CString(u"C:\\out\\Book.xps"));
    EXPECT_EQ(qvcore::print::XpsPathOf(u"C:\\out\\Book"), CString(u"C:\\out\\Book.xps"));
}

TEST(HeaderFooterCodes, PagesSheetAndBookExpand)
{
    EXPECT_EQ(CSExpandHeaderFooterCodes(u"&S of &F: page &P of &N &&", 7, 9, u"Data", u"Book"),
              u"Data of Book: page 7 of 9 &");
}

TEST_F(Printing, PagesCountingDownPrintInThatOrder)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 100);
    const int jobs = CSView::s_nJobsPrinted;
    const std::string pdf = Print("down.pdf", {{QV_PD_FROMPAGE, u"3"}, {QV_PD_TOPAGE, u"1"}});
    EXPECT_EQ(CSView::s_nJobsPrinted, jobs + 1);
    const auto sizes = PageSizes(pdf);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], std::make_pair(595, 842));
    EXPECT_NE(PageText(pdf, 3).find("Row 1\n"), std::string::npos) << PageText(pdf, 3);
    EXPECT_EQ(PageText(pdf, 1).find("Row 1\n"), std::string::npos);
    EXPECT_NE(PageText(pdf, 1).find("Row 100"), std::string::npos);
    // The view is back as it was.
    EXPECT_EQ(grid().RowMap().m_nFirst, 0);
    EXPECT_TRUE(sheet().IsViewUpdateEnabled());
    std::remove(pdf.c_str());
}

TEST_F(Printing, ALongPrintFindsItsExtentOnceAndMeasuresInOneContext)
{
    // Each page once looked at every row again, measuring each text in a new device context.
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 300);
    const int scans = CSTable::ContentExtentScansForTesting();
    const int contexts = CSTable::MeasureContextsForTesting();
    const std::string pdf = Print("long.pdf");
    const int pages = int(PageSizes(pdf).size());
    ASSERT_GE(pages, 5);
    EXPECT_NE(PageText(pdf, pages).find("Row 300"), std::string::npos) << PageText(pdf, pages);
    // The pagination's measure serves the drawing of the pages too.
    EXPECT_EQ(CSTable::ContentExtentScansForTesting() - scans, 1);
    EXPECT_LE(CSTable::MeasureContextsForTesting() - contexts, 2);
    std::remove(pdf.c_str());
}

TEST_F(Printing, APrintAfterAnEditSeesTextThatSpillsFurtherThanBefore)
{
    // The last cell stays A1: only a fresh measure of the text finds the columns it reaches.
    // The screen's pages (its page-break lines, the page count) were laid out before the edit.
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    sheet().SetCellText(0, 0, u"Short");
    ASSERT_EQ(sheet().GetAreaPageCount(), 1);
    sheet().SetCellText(0, 0, std::u16string(300, u'W') + u" end");
    const int scans = CSTable::ContentExtentScansForTesting();
    const std::string second = Print("after edit.pdf");
    EXPECT_GE(PageSizes(second).size(), 2u);
    EXPECT_EQ(CSTable::ContentExtentScansForTesting() - scans, 1);
    std::remove(second.c_str());
}

TEST_F(Printing, TitleRowsRepeatFromPageTwoAndNoRowIsLost)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 120);
    sheet().SetPrintTitles(std::nullopt, std::make_pair(0, 1));
    EXPECT_TRUE(grid().HasFrozenRows());
    const std::string pdf = Print("titles.pdf");
    const int pages = int(PageSizes(pdf).size());
    ASSERT_GE(pages, 3);
    std::string all;
    for (int page = 1; page <= pages; ++page) {
        const std::string text = PageText(pdf, page);
        SCOPED_TRACE(page);
        // Each page shows the titles once, first.
        const size_t first = text.find("Row 1\n"), second = text.find("Row 2\n");
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_LT(first, second);
        EXPECT_EQ(text.find("Row 1\n", first + 1), std::string::npos);
        all += text;
    }
    for (int r = 3; r <= 120; ++r)
        EXPECT_NE(all.find("Row " + std::to_string(r) + "\n"), std::string::npos) << r;
    // The window keeps its frozen rows.
    EXPECT_TRUE(grid().HasFrozenRows());
    std::remove(pdf.c_str());
}

TEST_F(Printing, AnEmptySheetPrintsNothing)
{
    const int jobs = CSView::s_nJobsPrinted;
    const std::string pdf = Print("empty.pdf");
    EXPECT_EQ(CSView::s_nJobsPrinted, jobs);
    EXPECT_NE(access(pdf.c_str(), F_OK), 0);
}

TEST_F(Printing, CopiesRepeatEveryPage)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 60); // two pages
    const std::string pdf = Print("copies.pdf", {{QV_PD_COPIES, u"3"}});
    ASSERT_EQ(PageSizes(pdf).size(), 6u);
    int first = 0;
    for (int page = 1; page <= 6; ++page)
        first += PageText(pdf, page).find("Row 1\n") != std::string::npos;
    EXPECT_EQ(first, 3);
    std::remove(pdf.c_str());
}

TEST_F(Printing, AWorkbookWithALandscapeSheetMixesPageSizes)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 3);
    CSDoc& second = *book->GetSheet(1);
    second.SetCellText(0, 0, u"Landscape sheet");
    second.SetOrientation(2);
    view->SetPrintScope(2);
    const std::string pdf = Print("book.pdf");
    EXPECT_EQ(PageSizes(pdf), (std::vector<std::pair<int, int>>{{595, 842}, {842, 595}}));
    EXPECT_NE(PageText(pdf, 2).find("Landscape sheet"), std::string::npos);
    EXPECT_EQ(book->GetActiveSheetIndex(), 0);
    std::remove(pdf.c_str());
}

// A number that fits its column only without the cell's inner margin prints whole, not in
// exponent form or as ###: ten digits of Arial 10 (about 74 pixels) in a column of 77.
TEST_F(Printing, ANumberThatFitsItsColumnPrintsWhole)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    sheet().SetCellText(0, 0, u"5555555555");
    sheet().SetCellText(0, 1, u"1234567890123456");
    sheet().SetColumnWidth(0, 77);
    const std::string pdf = Print("fits.pdf");
    const std::string text = PageText(pdf, 1);
    EXPECT_NE(text.find("5555555555"), std::string::npos) << text;
    // One that does not fit still takes the exponent form.
    EXPECT_NE(text.find("E+"), std::string::npos) << text;
    std::remove(pdf.c_str());
}

// A font sized between whole points prints at its size: 8.5 points stand between 8 and 9 in
// the ratio of their sizes, not as 8.
TEST_F(Printing, AFontBetweenWholePointsPrintsAtItsSize)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    const struct {
        const char16_t* word;
        int twips;
    } rows[] = {{u"Eight", 160}, {u"Half", 170}, {u"Nine", 180}};
    for (int row = 0; row < 3; ++row) {
        sheet().SetCellText(0, row, rows[row].word);
        CSFormat size;
        size.Record().SetSizeTwips(rows[row].twips);
        sheet().ApplyFormatToRange(CSRange{0, row, 0, row}, size, nullptr);
    }
    const std::string pdf = Print("half-points.pdf");
    const std::string boxes = Output("/usr/bin/pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
    double heights[3] = {};
    for (int row = 0; row < 3; ++row) {
        std::smatch m;
        const std::string word = qvwin::ToUtf8(rows[row].word);
        ASSERT_TRUE(std::regex_search(boxes, m, std::regex("yMin=\"([0-9.]+)\"[^>]*yMax=\"([0-9.]+)\">" + word + "<")))
            << word << "\n" << boxes;
        heights[row] = std::stod(m[2]) - std::stod(m[1]);
    }
    ASSERT_GT(heights[0], 0);
    EXPECT_NEAR(heights[1] / heights[0], 170.0 / 160.0, 0.01);
    EXPECT_NEAR(heights[2] / heights[0], 180.0 / 160.0, 0.01);
    std::remove(pdf.c_str());
}

// A General number with decimals that fits its column only without the inner margin drops
// decimals to fit within it, as one too wide for the whole cell does: printed edge to edge, it
// ran into the next column's number ("644.24222667.23145").
TEST_F(Printing, AGeneralNumberWithDecimalsKeepsTheInnerMargin)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    sheet().SetCellText(0, 0, u"1234.56789");
    sheet().SetCellText(1, 0, u"9876.54321");
    sheet().SetColumnWidth(0, 72);
    sheet().SetColumnWidth(1, 72);
    const std::string pdf = Print("decimals.pdf");
    const std::string text = PageText(pdf, 1);
    EXPECT_NE(text.find("1234.5679"), std::string::npos) << text;
    EXPECT_EQ(text.find("1234.56789"), std::string::npos) << text;
    EXPECT_NE(text.find("9876.5432"), std::string::npos) << text;
    EXPECT_EQ(text.find("9876.54321"), std::string::npos) << text;
    std::remove(pdf.c_str());
}

// A General number shortened to fit rounds its shown digits: 667.23145 (stored a little below
// it) shows 667.2315, as it is written, not 667.2314; 99.999996 shows 100.
TEST_F(Printing, AShortenedNumberRoundsItsShownDigits)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    sheet().SetCellText(0, 0, u"667.23145");
    sheet().SetCellText(0, 1, u"99.999996");
    sheet().SetColumnWidth(0, 62);
    const std::string pdf = Print("rounded.pdf");
    const std::string text = PageText(pdf, 1);
    EXPECT_NE(text.find("667.2315"), std::string::npos) << text;
    EXPECT_EQ(text.find("667.2314"), std::string::npos) << text;
    // A carry past the first digit gives one digit more before the point.
    EXPECT_NE(text.find("100"), std::string::npos) << text;
    std::remove(pdf.c_str());
}

TEST_F(Printing, AScaledSheetPrintsAtItsScaleAndLeavesZoomAndModifiedFlag)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 2);
    sheet().SetScaling({0, 1, 50, 1, 1});
    book->SetModifiedFlag(FALSE);
    const std::string pdf = Print("scaled.pdf");
    EXPECT_EQ(sheet().GetZoom(), 100);
    EXPECT_FALSE(book->IsModified());
    const std::string text = Output("/usr/bin/pdftotext -bbox '" + pdf + "' -");
    // "Row 1" at half size: its word box is about 5 points high rather than 10.
    const std::regex word(R"(yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Row<)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, word)) << text;
    EXPECT_LT(std::stod(m[2]) - std::stod(m[1]), 8.0);
    std::remove(pdf.c_str());
}

TEST_F(Printing, FormulasOnPaperValuesOnScreenAndFooterPageNumbers)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 100);
    sheet().SetCellText(1, 0, u"=1+1");
    SSPrintViewOptions options = SSPrintViewOptions::PrintDefaults();
    options.values |= 1u << 15;
    options.mask |= 1u << 11;
    CSPrinterOptions::Get().SetOptions(u"NOPRINTERS", options);
    CSHeaderFooterData footer = sheet().GetFooter();
    footer.text[1] = u"Page &P";
    sheet().SetFooter(footer);
    sheet().SetFirstPageNumber(5);
    const std::string pdf = Print("formulas.pdf");
    EXPECT_NE(PageText(pdf, 1).find("=1+1"), std::string::npos) << PageText(pdf, 1);
    EXPECT_NE(PageText(pdf, 3).find("Page 7"), std::string::npos) << PageText(pdf, 3);
    EXPECT_FALSE(sheet().IsShowingFormulas());
    std::remove(pdf.c_str());
}

TEST_F(Printing, TheSelectionPrintsAsPagesOfItsOwn)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 120);
    for (int r = 0; r < 120; ++r)
        sheet().SetCellText(1, r, u"Right " + qvwin::FromUtf8(std::to_string(r + 1)));
    grid().SelectRange(RECT{1, 9, 1, 99}); // B10:B100
    view->SetPrintScope(0);
    const std::string pdf = Print("selection.pdf");
    EXPECT_EQ(PageSizes(pdf).size(), 3u);
    const std::string first = PageText(pdf, 1);
    EXPECT_NE(first.find("Right 10"), std::string::npos) << first;
    EXPECT_EQ(first.find("Row "), std::string::npos) << first;
    EXPECT_EQ(Output("/usr/bin/pdftotext '" + pdf + "' -").find("Right 101"), std::string::npos);
    std::remove(pdf.c_str());
}

TEST_F(Printing, AHeaderOffsetBeyondTheTopMarginLeavesAnEmptyBand)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 2);
    CSHeaderFooterData header = sheet().GetHeader();
    header.text[0] = u"Left header";
    header.offset = 0; // raised to the printer's minimum, 0 here: the band starts at the edge
    sheet().SetHeader(header);
    std::string pdf = Print("header.pdf");
    EXPECT_NE(PageText(pdf, 1).find("Left header"), std::string::npos);
    header.offset = 5000; // below the paper's foot: nothing shows
    sheet().SetHeader(header);
    pdf = Print("header.pdf");
    EXPECT_EQ(PageText(pdf, 1).find("Left header"), std::string::npos) << PageText(pdf, 1);
    std::remove(pdf.c_str());
}

// A header and a footer further from the paper's edge than the margins print at their offsets,
// over the cells (they printed nothing: a band clamped to the margin had no height).
TEST_F(Printing, HeaderAndFooterBeyondTheirMarginsPrintAtTheirOffsets)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 2);
    std::array<int, 4> margins = sheet().GetMargins();
    margins[1] = margins[3] = 24; // a quarter of an inch
    sheet().SetMargins(margins);
    CSHeaderFooterData header = sheet().GetHeader();
    header.text[0] = u"Top words";
    header.offset = 48;
    sheet().SetHeader(header);
    CSHeaderFooterData footer = sheet().GetFooter();
    footer.text[2] = u"Foot words";
    footer.offset = 48;
    sheet().SetFooter(footer);
    const std::string pdf = Print("header-margins.pdf");
    // Half an inch (36 points) from the top and the bottom edges, over the first row.
    const std::string boxes = Output("/usr/bin/pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(boxes, m, std::regex(R"re(yMin="([0-9.]+)"[^>]*>Top<)re"))) << boxes;
    EXPECT_NEAR(std::stod(m[1]), 36, 3);
    ASSERT_TRUE(std::regex_search(boxes, m, std::regex(R"re(yMax="([0-9.]+)"[^>]*>Foot<)re"))) << boxes;
    const double height = PageSizes(pdf).empty() ? 0 : PageSizes(pdf)[0].second;
    EXPECT_NEAR(height - std::stod(m[1]), 36, 4);
    std::remove(pdf.c_str());
}

// A sheet printed scaled (a percentage, or fit to pages) prints its header and footer text at
// the same scale, as its cells; a band that keeps its own size does not scale. At their own 18
// points on a sheet fit to one page at about half size, the bands ran into the cells.
TEST_F(Printing, HeaderAndFooterScaleWithAScaledSheetUnlessTheyKeepTheirSize)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 2);
    auto heights = [&](bool scales) {
        CSHeaderFooterData header = sheet().GetHeader();
        header.text[1] = u"Topword";
        header.font[1].lfHeight = 18;
        header.scaleWithSheet = scales;
        sheet().SetHeader(header);
        CSHeaderFooterData footer = sheet().GetFooter();
        footer.text[1] = u"Footword";
        footer.font[1].lfHeight = 18;
        footer.scaleWithSheet = scales;
        sheet().SetFooter(footer);
        const std::string pdf = Print("header-scale.pdf");
        const std::string boxes = Output("/usr/bin/pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
        std::remove(pdf.c_str());
        std::array<double, 2> h{};
        const char* words[2] = {"Topword", "Footword"};
        for (int i = 0; i < 2; ++i) {
            std::smatch m;
            const std::regex box(std::string(R"re(yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">)re") + words[i] +
                                 "<");
            if (std::regex_search(boxes, m, box))
                h[size_t(i)] = std::stod(m[2]) - std::stod(m[1]);
            else
                ADD_FAILURE() << words[i] << " not printed: " << boxes;
        }
        return h;
    };
    const std::array<double, 2> own = heights(true);
    ASSERT_GT(own[0], 14.0);
    const struct {
        std::array<int, 5> scaling;
        bool scales;
        double ratio;
    } cases[] = {
        {{0, 1, 50, 1, 1}, true, 0.5},
        {{0, 1, 50, 1, 1}, false, 1.0},
        {{0, 1, 200, 1, 1}, true, 2.0},
        {{0, 0, 50, 1, 1}, true, 1.0}, // a scale the sheet does not print at
    };
    for (const auto& c : cases) {
        sheet().SetScaling(c.scaling);
        const std::array<double, 2> h = heights(c.scales);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(h[size_t(i)] / own[size_t(i)], c.ratio, 0.12)
                << "mode " << c.scaling[1] << " at " << c.scaling[2] << "%, scales " << c.scales << ", band " << i;
    }
    // Fit to one page: a sheet twice a page's width prints at about half size, its bands too.
    sheet().SetColumnWidth(0, 1500);
    sheet().SetScaling({0, 2, 100, 1, 1});
    const int printed = sheet().GetPrintedScale();
    ASSERT_LT(printed, 80);
    const std::array<double, 2> fit = heights(true);
    EXPECT_NEAR(fit[0] / own[0], printed / 100.0, 0.12);
}

TEST_F(Printing, BlackAndWhitePrintingUsesTheGreyPalette)
{
    if (!HavePoppler() || access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s.SetCellText(c, r, u" ");
    CSFormat f;
    f.Record().SetBackground(3);
    s.ApplyFormatToRange(CSRange{0, 0, 2, 2}, f, nullptr);
    SSPrintViewOptions options = SSPrintViewOptions::PrintDefaults();
    options.Set(14, 1); // the grey palette
    CSPrinterOptions::Get().SetOptions(u"NOPRINTERS", options);
    const std::string pdf = Print("grey.pdf");
    const std::string png = TempPath("grey");
    ASSERT_EQ(std::system(("/usr/bin/pdftoppm -r 96 -f 1 -l 1 -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    HBITMAP bm = GdiLoadBitmapPng((png + ".png").c_str());
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // The middle of B2: one cell right of the left margin's A, below the top margin's row 1.
    const std::array<int, 4> m = s.GetMargins();
    const COLORREF c = GetPixel(dc, m[0] + 80 + 40, m[1] + 20 + 10);
    EXPECT_EQ(GetRValue(c), GetGValue(c));
    EXPECT_EQ(GetGValue(c), GetBValue(c));
    EXPECT_NE(c, RGB(255, 255, 255));
    const COLORREF colour = ColourPaletteIndexToRGB(3);
    ASSERT_FALSE(GetRValue(colour) == GetGValue(colour) && GetGValue(colour) == GetBValue(colour));
    // The screen's palette is the colour one again.
    EXPECT_EQ(PaletteIndexToRGB(3), ColourPaletteIndexToRGB(3));
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    std::remove(pdf.c_str());
    std::remove((png + ".png").c_str());
}

// A merged cell across a page break: each page prints the part of its text that lies on the
// page's own cells, never over the title rows repeated above them.
TEST_F(Printing, AMergedCellAcrossAPageBreakPrintsOnlyOnEachPagesCells)
{
    if (!HavePoppler() || access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    for (int r = 0; r < 60; ++r)
        s.SetCellText(1, r, u"Row " + qvwin::FromUtf8(std::to_string(r + 1)));
    s.SetPrintTitles(std::nullopt, std::make_pair(0, 1));
    std::string pdf = Print("break-probe.pdf");
    const std::string second = PageText(pdf, 2);
    std::remove(pdf.c_str());
    int first = -1; // the first row of page 2 below the titles
    for (int r = 3; r <= 60 && first < 0; ++r)
        if (second.find("Row " + std::to_string(r) + "\n") != std::string::npos)
            first = r - 1;
    ASSERT_GT(first, 5) << second;
    // Rows first-2 to first+1 merged, the text centred on the break.
    const CSRange merged{0, first - 2, 0, first + 1};
    s.MergeCells(merged, nullptr);
    s.SetCellText(0, first - 2, u"Wg Wg");
    CSFormat centre;
    centre.Record().SetVAlign(1);
    s.ApplyFormatToRange(merged, centre, nullptr);
    pdf = Print("break.pdf");
    ASSERT_EQ(PageSizes(pdf).size(), 2u);
    const std::array<int, 4> m = s.GetMargins();
    // Dark pixels inside column A between two heights of a page (at 96 dpi a pixel is a sheet
    // pixel; rows are 20 pixels high).
    auto dark = [&](int page, int top, int bottom) {
        const std::string png = TempPath("break-" + std::to_string(page));
        const std::string n = std::to_string(page);
        if (std::system(("/usr/bin/pdftoppm -r 96 -f " + n + " -l " + n + " -png -singlefile '" + pdf + "' '" + png + "'").c_str()) != 0)
            return -1;
        HBITMAP bm = GdiLoadBitmapPng((png + ".png").c_str());
        std::remove((png + ".png").c_str());
        if (!bm)
            return -1;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = m[0] + 2; x < m[0] + 60; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                count += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
            }
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
        return count;
    };
    const int pageEnd = m[1] + 20 * first, cellsTop = m[1] + 40;
    EXPECT_GT(dark(1, pageEnd - 10, pageEnd), 0);
    EXPECT_GT(dark(2, cellsTop, cellsTop + 10), 0);
    // Title row 2 on page 2 stays empty in column A.
    EXPECT_EQ(dark(2, m[1] + 22, cellsTop - 1), 0);
    std::remove(pdf.c_str());
}

// A filled merged area over a row break and one over a column break: every page the areas reach
// shows its part of the fill and of the text, none is left to the anchor's page alone.
TEST_F(Printing, MergedAreasOverPageBreaksFillTheirPartOfEveryPage)
{
    if (!HavePoppler() || access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    // B2:C60 runs down over two pages, E3:P4 across three (sharing the first with B2:C60).
    const CSRange tall{1, 1, 2, 59}, wide{4, 2, 15, 3};
    CSFormat fill;
    fill.Record().SetBackground(3);
    for (const CSRange& r : {tall, wide}) {
        s.MergeCells(r, nullptr);
        s.ApplyFormatToRange(r, fill, nullptr);
    }
    CSFormat middle;
    middle.Record().SetVAlign(1);
    s.ApplyFormatToRange(tall, middle, nullptr);
    s.SetCellText(tall.left, tall.top, u"Tall");
    s.SetCellText(wide.left, wide.top,
                  u"Wide text alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi "
                  u"rho sigma tau upsilon phi chi psi omega and on over the columns");
    const std::string pdf = Print("merged over breaks.pdf");
    const size_t pages = PageSizes(pdf).size();
    ASSERT_GE(pages, 3u);
    const COLORREF colour = ColourPaletteIndexToRGB(3);
    int filledPages = 0, textPages = 0;
    std::string seen; // each page's fill and text, for a failure's message
    for (size_t page = 1; page <= pages; ++page) {
        const std::string n = std::to_string(page);
        const std::string png = TempPath("merged-break-" + n);
        ASSERT_EQ(std::system(("/usr/bin/pdftoppm -r 48 -f " + n + " -l " + n + " -png -singlefile '" + pdf + "' '" +
                               png + "'").c_str()),
                  0);
        HBITMAP bm = GdiLoadBitmapPng((png + ".png").c_str());
        std::remove((png + ".png").c_str());
        ASSERT_NE(bm, nullptr);
        BITMAP info{};
        GetObjectW(bm, sizeof(info), &info);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        int filled = 0;
        for (int y = 0; y < info.bmHeight; y += 2)
            for (int x = 0; x < info.bmWidth; x += 2)
                filled += GetPixel(dc, x, y) == colour;
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
        filledPages += filled > 50;
        const std::string text = PageText(pdf, int(page));
        textPages += text.find("Tall") != std::string::npos || text.find("alpha") != std::string::npos ||
                     text.find("omega") != std::string::npos;
        seen += "page " + n + ": " + std::to_string(filled) + " filled, text " + text + "\n";
    }
    EXPECT_EQ(filledPages, 4) << seen;
    // The wide text starts on the first page and goes on over the two next across.
    EXPECT_EQ(textPages, 3) << seen;
    std::remove(pdf.c_str());
}

// The words of a page with their boxes in points (pdftotext's bounding boxes).
struct PlacedWord {
    std::string text;
    double x0, y0, x1, y1;
};
std::vector<PlacedWord> PageWords(const std::string& pdf, int page)
{
    const std::string n = std::to_string(page);
    const std::string html = Output("/usr/bin/pdftotext -bbox -f " + n + " -l " + n + " '" + pdf + "' -");
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PlacedWord> words;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

// A merged area's text is cut at the area's right edge on paper as on screen: it ran on over
// the empty cells beyond (other programs end it at the area, and the words past it are not
// printed).
TEST_F(Printing, AMergedAreasTextEndsAtTheAreasEdge)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    s.SetCellText(0, 0, u"Alpha Beta Gamma Delta Epsilon Zeta Theta Kappa Lambda Omicron Sigma");
    s.MergeCells(CSRange{0, 0, 1, 0}, nullptr);
    // Unmerged, the same text runs on over its empty neighbours.
    s.SetCellText(0, 2, u"Alpha Beta Gamma Delta Epsilon Zeta Theta Kappa Lambda Omicron Sigma");
    const std::string pdf = Print("merged-edge.pdf");
    const std::string text = PageText(pdf, 1);
    size_t sigmas = 0;
    for (size_t at = text.find("Sigma"); at != std::string::npos; at = text.find("Sigma", at + 1))
        ++sigmas;
    EXPECT_EQ(sigmas, 1u) << text;
    std::remove(pdf.c_str());
}

// A page the sheet asks to centre prints its cells in the middle of the room between the
// margins, across, down or both; the header stays where it was.
TEST_F(Printing, ACentredPagePutsItsCellsInTheMiddle)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    s.SetCellText(0, 0, u"Middle");
    const struct {
        bool across, down;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.across) + std::to_string(c.down));
        s.SetPageCentred(c.across, c.down);
        const std::string pdf = Print("centred.pdf");
        const auto sizes = PageSizes(pdf);
        ASSERT_EQ(sizes.size(), 1u);
        const std::vector<PlacedWord> words = PageWords(pdf, 1);
        const PlacedWord* w = nullptr;
        for (const auto& p : words)
            if (p.text == "Middle")
                w = &p;
        ASSERT_TRUE(w);
        // Column A is 64 pixels (48 points) wide, row 1 20 pixels high; the margins are
        // symmetric, so a centred cell's middle is the page's.
        const double cellMiddleX = w->x0 - 1.5 + 24, cellMiddleY = w->y1;
        if (c.across)
            EXPECT_NEAR(cellMiddleX, sizes[0].first / 2.0, 12);
        else
            EXPECT_LT(w->x0, sizes[0].first / 4.0);
        if (c.down)
            EXPECT_NEAR(cellMiddleY, sizes[0].second / 2.0, 12);
        else
            EXPECT_LT(w->y1, sizes[0].second / 4.0);
        std::remove(pdf.c_str());
    }
}

// A centred label wider than its merged area in the first column, beside a filled cell, prints
// whole and clipped on both sides, as one wider than its cell between two neighbours does (cut
// at the neighbour, its last words were lost).
TEST_F(Printing, ACentredLabelWiderThanItsAreaInTheFirstColumnPrintsWhole)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    s.SetCellText(0, 0, u"Column Merged Label");
    s.SetCellText(1, 0, u"x");
    const CSRange area{0, 0, 0, 2};
    s.MergeCells(area, nullptr);
    CSFormat centre;
    centre.Record().SetHAlign(1);
    centre.Record().SetVAlign(1);
    s.ApplyFormatToRange(area, centre, nullptr);
    const std::string pdf = Print("centred-area.pdf");
    std::string joined;
    for (const PlacedWord& w : PageWords(pdf, 1))
        joined += w.text + "|";
    EXPECT_NE(joined.find("Column|Merged|Label|"), std::string::npos) << joined;
    std::remove(pdf.c_str());
}

// Wrapped text breaks at nearly its cell's whole width: a word a little narrower than the
// column stays whole (with the 2.25 points a side of unwrapped text it was split "Outlin|e").
TEST_F(Printing, AWrappedWordThatFitsItsColumnStaysWhole)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    const std::u16string word = u"Outline";
    s.SetCellText(0, 0, word + u" Nr");
    CSFormat wrap;
    wrap.Record().SetWrap(true);
    s.ApplyFormatToRange(CSRange{0, 0, 0, 0}, wrap, nullptr);
    const int width = ScreenWidthInA1(word);
    ASSERT_GT(width, 0);
    // 4 pixels more than the word: 3 points, room for 1 point a side but not 2.25.
    s.SetColumnWidth(0, width + 4);
    s.SetRowHeight(0, 60);
    const std::string pdf = Print("wrapped-word.pdf");
    std::string joined;
    for (const PlacedWord& w : PageWords(pdf, 1))
        joined += w.text + "|";
    EXPECT_NE(joined.find("Outline|Nr|"), std::string::npos) << joined;
    std::remove(pdf.c_str());
}

// A row grown to its wrapped text holds the lines the page prints. Measured in the screen's
// whole-pixel font (13 pixels for 10 points, where the page has 13.33) a text a little wider
// than its column on paper fitted one line, and its last word was cut off the printed row.
TEST_F(Printing, ARowGrownToItsWrappedTextPrintsEveryWord)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    const std::u16string text = u"Run the test with all standard colors specified";
    CSFormat format;
    format.Record().SetWrap(true);
    format.Record().size = 10;
    format.Record().flags |= CSCF_SIZE;
    s.SetCellText(0, 0, text);
    s.ApplyFormatToRange(CSRange{0, 0, 0, 0}, format, nullptr);
    const int width = ScreenWidthInA1(text);
    ASSERT_GT(width, 0);
    // One column a row, from the width at which the text fits the screen's line to a few pixels
    // wider; each row one line tall before it is fitted.
    constexpr int kRows = 8;
    std::vector<int> rows;
    for (int k = 0; k < kRows; ++k) {
        s.SetCellText(k, k, text);
        s.ApplyFormatToRange(CSRange{k, k, k, k}, format, nullptr);
        s.SetColumnWidth(k, width + 4 + k);
        s.SetRowHeight(k, 16);
        rows.push_back(k);
    }
    s.GrowRowsToWrappedText(rows);
    const std::string pdf = Print("grown-rows.pdf");
    const size_t pages = PageSizes(pdf).size();
    ASSERT_GT(pages, 0u);
    size_t shownWords = 0;
    for (size_t p = 1; p <= pages; ++p) {
        const std::string page = PageText(pdf, int(p));
        for (size_t at = page.find("specified"); at != std::string::npos; at = page.find("specified", at + 1))
            ++shownWords;
    }
    EXPECT_EQ(shownWords, size_t(kRows));
    std::remove(pdf.c_str());
}

// A row grows to its wrapped text up to the tallest row of a workbook (409.5 points, 546 pixels),
// as the program that made it shows it, which any page holds: grown past the page's height it
// printed the page's part of its text and lost the rest, and the next row's words went on.
TEST_F(Printing, ARowGrownToItsWrappedTextStopsAtTheTallestRow)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    std::u16string text;
    for (int k = 0; k < 900; ++k)
        text += (k ? u" w" : u"w") + qvwin::FromUtf8(std::to_string(k));
    CSFormat format;
    format.Record().SetWrap(true);
    s.SetCellText(0, 0, text);
    s.ApplyFormatToRange(CSRange{0, 0, 0, 0}, format, nullptr);
    s.SetCellText(0, 1, u"after");
    s.SetColumnWidth(0, 280);
    s.GrowRowsToWrappedText({0});
    EXPECT_EQ(s.GetRowHeight(0), 546);
    const std::string pdf = Print("tallest-row.pdf");
    const std::vector<PlacedWord> words = PageWords(pdf, 1);
    // The row and the next one both on the first page: the row is cut at its own foot.
    bool after = false;
    for (const PlacedWord& w : words)
        after = after || w.text == "after";
    EXPECT_TRUE(after);
    std::remove(pdf.c_str());
}

// A right-aligned number and the left text of the next cell keep 2 points each off the line
// between them, as other programs print: at 1.5 points pdftotext read them as one word ("1a").
TEST_F(Printing, NeighbouringCellsTextsPrintAsSeparateWords)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    for (int r = 0; r < 4; ++r) {
        s.SetCellText(0, r, qvwin::FromUtf8(std::to_string(r + 1)));
        s.SetCellText(1, r, std::u16string(1, char16_t(u'a' + r)));
    }
    const std::string pdf = Print("neighbours.pdf");
    const std::vector<PlacedWord> words = PageWords(pdf, 1);
    std::string joined;
    for (const auto& w : words)
        joined += w.text + "|";
    for (const char* w : {"1|a|", "2|b|", "3|c|", "4|d|"})
        EXPECT_NE(joined.find(w), std::string::npos) << joined;
    std::remove(pdf.c_str());
}

// A hidden column's texts print nowhere, though the cells to their right are empty (a text
// ran on from its cell of no width over them); a merged area starting in one still shows in
// its other columns, and a text in a shown column runs on across the hidden one.
TEST_F(Printing, AHiddenColumnsTextsDoNotPrint)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    s.SetCellText(0, 0, u"Shown");
    s.SetCellText(1, 0, u"Concealed text of a hidden column");
    s.SetCellText(1, 1, u"Concealed again");
    s.SetCellText(1, 2, u"Merged");
    s.MergeCells(CSRange{1, 2, 3, 2}, nullptr);
    s.SetCellText(0, 3, u"Spilling across the hidden column");
    s.HideColumnRange(1, 1);
    const std::string pdf = Print("hidden-column.pdf");
    const std::string text = PageText(pdf, 1);
    EXPECT_EQ(text.find("Concealed"), std::string::npos) << text;
    EXPECT_NE(text.find("Shown"), std::string::npos) << text;
    EXPECT_NE(text.find("Merged"), std::string::npos) << text;
    EXPECT_NE(text.find("hidden column"), std::string::npos) << text;
    std::remove(pdf.c_str());
}

// A workbook in mail-merge mode: its three records print two pages each, the data source
// following the pages, and the preview shows the six pages with the record of each.
TEST_F(Printing, AMailMergeOfThreeRecordsPrintsAndPreviewsSixPages)
{
    if (!HavePoppler() || access("/usr/bin/sqlite3", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils or sqlite3 is missing";
    const std::string database = TempPath("merge.db");
    std::remove(database.c_str());
    ASSERT_EQ(std::system(("/usr/bin/sqlite3 '" + database +
                           "' \"CREATE TABLE People(Name TEXT); INSERT INTO People VALUES('Ann'), ('Bob'), ('Cy');\"")
                              .c_str()),
              0);
    CCRemoteRef ref(qvwin::FromUtf8(database), u"People");
    ASSERT_TRUE(book->SetActiveDataSourceSilent(ref));
    book->m_bMailMerge = TRUE;
    ASSERT_EQ(view->MergeRecordCount(), 3u);
    FillRows(sheet(), 60); // two pages
    book->ActiveDataSourceDoRecord(2);

    const std::string pdf = Print("merge.pdf");
    ASSERT_EQ(PageSizes(pdf).size(), 6u);
    for (int page : {1, 3, 5})
        EXPECT_NE(PageText(pdf, page).find("Row 1\n"), std::string::npos) << page;
    EXPECT_EQ(book->GetActiveDataSourcePosition(), 3u);
    std::remove(pdf.c_str());

    CSPrintInfo info;
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view->OnSheetPreparePrinting(&info));
    EXPECT_EQ(info.GetMaxPage(), 6u);
    const int sessions = book->GetSessionCount();
    EXPECT_GT(sessions, 0) << "the open data source holds a session";
    view->OnSheetBeginPrinting(info.GetPrintDlg()->m_pd.hDC, &info);
    EXPECT_EQ(book->GetSessionCount(), sessions + 1) << "the preview holds one session of the workbook";
    const struct {
        UINT page;
        DWORD record;
    } pages[] = {{4, 2}, {1, 1}, {6, 3}};
    for (const auto& p : pages) {
        info.m_nCurPage = p.page;
        view->OnSheetPrepareDC(nullptr, &info);
        EXPECT_TRUE(info.m_bContinuePrinting) << p.page;
        EXPECT_EQ(book->GetActiveDataSourcePosition(), p.record) << p.page;
    }
    info.m_nCurPage = 7;
    view->OnSheetPrepareDC(nullptr, &info);
    EXPECT_FALSE(info.m_bContinuePrinting);
    view->OnSheetEndPrinting(&info);
    EXPECT_EQ(book->GetSessionCount(), sessions);
    book->m_bMailMerge = FALSE;
    book->CloseActiveDataSource();
    std::remove(database.c_str());
}

} // namespace

// The sheet's direct-print request decides what the direct print command prints.
TEST_F(Printing, ADirectPrintTakesTheSheetsRequest)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 120); // four pages
    for (int r = 0; r < 120; ++r)
        sheet().SetCellText(1, r, u"Right " + qvwin::FromUtf8(std::to_string(r + 1)));
    const auto print = [&](const std::string& name, auto send) {
        return PrintToFile(name, [&] { EXPECT_TRUE(send()); });
    };
    // Pages 2 to 3, two copies, into a file.
    std::string pdf = print("direct-pages.pdf", [&] { return sheet().PrintPagesDirect(2, 3, 2, 1, 1); });
    ASSERT_EQ(PageSizes(pdf).size(), 4u);
    EXPECT_EQ(PageText(pdf, 1).find("Row 1\n"), std::string::npos);
    EXPECT_EQ(PageText(pdf, 1), PageText(pdf, 3)) << "collated copies";
    EXPECT_EQ(PageText(pdf, 2).find(PageText(pdf, 1)), std::string::npos);
    std::remove(pdf.c_str());
    // A range, corners in any order, prints alone whatever is selected.
    grid().SelectRange(RECT{0, 0, 0, 0});
    pdf = print("direct-range.pdf", [&] { return sheet().PrintRangeDirect(1, 1, 1, 1, 99, 1, 9); });
    EXPECT_EQ(PageSizes(pdf).size(), 3u);
    const std::string first = PageText(pdf, 1);
    EXPECT_NE(first.find("Right 10"), std::string::npos) << first;
    EXPECT_EQ(first.find("Row "), std::string::npos) << first;
    std::remove(pdf.c_str());
    // The request served its print.
    EXPECT_FALSE(sheet().GetDirectPrintRequest().rangeGiven);
    EXPECT_EQ(sheet().GetDirectPrintRequest().fromPage, -1);
}

// Texts run on across the break between pages side by side as far as their next neighbour:
// a left-aligned text from the sheet's first column shows on the pages to its right until a
// value stops it, and a right-aligned one shows on the page to its left; a text stopped by its
// neighbour before the break shows on no later page.
TEST_F(Printing, TextsRunOnAcrossPagesSideBySideUntilANeighbourStopsThem)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& s = sheet();
    const auto run = [](const char* word) {
        std::u16string text;
        for (int i = 1; i <= 60; ++i)
            text += qvwin::FromUtf8(word + std::to_string(i)) + u" ";
        return text;
    };
    s.SetCellText(0, 0, run("east") + u"end");
    s.SetCellText(0, 1, u"Stopped " + run("stopped"));
    s.SetCellText(1, 1, u"x");
    // A value far to the right: the sheet prints on pages side by side.
    s.SetCellText(40, 3, u"far");
    s.SetCellText(40, 2, run("west") + u"start");
    CSFormat right;
    right.Record().SetHAlign(2);
    s.ApplyFormatToRange(CSRange{40, 2, 40, 2}, right, nullptr);
    const std::string pdf = Print("run-on.pdf");
    const size_t pages = PageSizes(pdf).size();
    ASSERT_GE(pages, 3u);
    std::vector<std::string> text(pages + 1);
    std::string all;
    int farPage = 0;
    for (size_t p = 1; p <= pages; ++p) {
        text[p] = PageText(pdf, int(p));
        all += "[page " + std::to_string(p) + "]\n" + text[p];
        if (text[p].find("far") != std::string::npos)
            farPage = int(p);
    }
    std::remove(pdf.c_str());
    ASSERT_GT(farPage, 2) << all;
    const auto has = [&](int page, const char* word) { return text[size_t(page)].find(word) != std::string::npos; };
    EXPECT_TRUE(has(1, "east1 ")) << all;
    EXPECT_TRUE(has(2, "east")) << all;
    EXPECT_FALSE(has(1, "end")) << all;
    EXPECT_NE(all.find("end"), std::string::npos) << all;
    EXPECT_TRUE(has(1, "Stopped")) << all;
    for (int p = 2; p <= int(pages); ++p)
        EXPECT_FALSE(has(p, "stopped")) << all;
    EXPECT_TRUE(has(farPage, "start")) << all;
    EXPECT_TRUE(has(farPage - 1, "west")) << all;
}
