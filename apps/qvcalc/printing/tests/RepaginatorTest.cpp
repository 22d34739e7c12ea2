#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/printing/PageBreakDialog.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A sheet whose printable page is width × height px, rows and columns sized as given (others
// keep the default), a value in the last cell so the used extent reaches it.
struct Sheet {
    calctest::FormatTables tables;
    CSDoc doc{nullptr, u"P"};

    Sheet(int width, int height, const std::vector<int>& rows, const std::vector<int>& cols = {100})
    {
        int w = 0, h = 0;
        CSDoc::GetPaperPixels(doc.GetPaperSize(), w, h);
        doc.SetMargins({0, 0, w - width, h - height});
        for (size_t i = 0; i < rows.size(); ++i)
            doc.SetRowHeight(int(i), rows[i]);
        for (size_t i = 0; i < cols.size(); ++i)
            doc.SetColumnWidth(int(i), cols[i]);
        doc.SetCellText(int(cols.size()) - 1, int(rows.size()) - 1, u"x");
    }
    std::vector<CSRange> Pages()
    {
        std::vector<CSRange> out;
        const int n = doc.GetAreaPageCount();
        for (int p = 1; p <= n; ++p)
            out.push_back(doc.GetPrintPageRange(p));
        return out;
    }
};

std::vector<int> Tops(const std::vector<CSRange>& pages)
{
    std::vector<int> out;
    for (const CSRange& r : pages)
        out.push_back(r.top);
    return out;
}

} // namespace

TEST(Repaginator, RowBreaksByTable)
{
    struct Case {
        const char* name;
        std::vector<int> rows;
        std::vector<int> manual;
        std::array<int, 5> scaling;
        std::vector<int> breaks;
        std::vector<int> pageTops;
    };
    const std::vector<int> tall{400, 400, 1200, 400, 400};
    const std::vector<int> hundred(45, 100);
    const std::vector<Case> cases{
        // The row alone does not fit: it closes the page before it and gets one of its own.
        {"taller than a page", tall, {}, {0, 0, 100, 1, 1}, {1, 2}, {0, 2, 3}},
        // Manual breaks on the first and the last row change nothing.
        {"manual first and last", tall, {0, 4}, {0, 0, 100, 1, 1}, {1, 2, 4}, {0, 2, 3}},
        {"manual ends a page", tall, {0, 3}, {0, 0, 100, 1, 1}, {1, 3}, {0, 2, 4}},
        {"break on the first row", {1200, 100, 100}, {}, {0, 0, 100, 1, 1}, {0}, {0, 1}},
        // 50 %: 1000 px of page hold 2000 px of rows.
        {"scale 50", hundred, {}, {0, 1, 50, 1, 1}, {19, 39}, {0, 20, 40}},
        {"actual size", hundred, {}, {0, 0, 100, 1, 1}, {9, 19, 29, 39}, {0, 10, 20, 30, 40}},
        // Fit to one page tall at 50 %; manual breaks do not count.
        {"fit one tall", std::vector<int>(20, 100), {5}, {0, 2, 100, 0, 1}, {}, {0}},
        {"fit within 100", {100, 100}, {}, {0, 2, 100, 1, 1}, {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(500, 1000, c.rows);
        for (int m : c.manual)
            s.doc.SetRowPageBreak(m, true);
        s.doc.SetScaling(c.scaling);
        EXPECT_EQ(Tops(s.Pages()), c.pageTops);
        EXPECT_EQ(s.doc.GetRepaginator().GetRowBreaks(), c.breaks);
    }
}

// Every page of a long sheet, found by its number, starts on the row after the last page's
// break and ends at its own: with breaks of both kinds, rows of other sizes and a row taller
// than the page among them.
TEST(Repaginator, EachPageOfALongSheetEndsAtItsBreak)
{
    std::vector<int> rows(3000, 100);
    for (size_t i = 7; i < rows.size(); i += 131)
        rows[i] = 37;
    rows[1500] = 1400;
    Sheet s(500, 1000, rows);
    for (int m : {3, 4, 250, 251, 1499, 2998})
        s.doc.SetRowPageBreak(m, true);
    const std::vector<CSRange> pages = s.Pages();
    const std::vector<int> breaks = s.doc.GetRepaginator().GetRowBreaks();
    ASSERT_GT(breaks.size(), size_t(300));
    ASSERT_TRUE(std::is_sorted(breaks.begin(), breaks.end()));
    ASSERT_EQ(pages.size(), breaks.size() + 1);
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(pages[p].top, p == 0 ? 0 : breaks[p - 1] + 1);
        EXPECT_EQ(pages[p].bottom, p < breaks.size() ? breaks[p] : int(rows.size()) - 1);
    }
    EXPECT_EQ(s.doc.GetRepaginator().PageOfCell(0, 1500), int(std::lower_bound(breaks.begin(), breaks.end(), 1500) -
                                                             breaks.begin()) + 1);
}

TEST(Repaginator, FitScaleStopsAtTheLargestThatFitsAndNeverExceeds100)
{
    Sheet s(500, 1000, std::vector<int>(20, 100));
    s.doc.SetScaling({0, 2, 100, 0, 1});
    EXPECT_EQ(s.doc.GetPrintedScale(), 50);
    EXPECT_EQ(s.doc.GetAreaPageCount(), 1);
    s.doc.SetScaling({0, 2, 100, 0, 0});
    EXPECT_EQ(s.doc.GetPrintedScale(), 100);
    // Back to actual size: the manual break counts again.
    s.doc.SetRowPageBreak(4, true);
    s.doc.SetScaling({0, 0, 100, 1, 1});
    EXPECT_EQ(Tops(s.Pages()), (std::vector<int>{0, 5, 15}));
    EXPECT_EQ(s.doc.GetPrintedScale(), 100);
}

TEST(Repaginator, FitEstimateOfAHugeSheetStaysPositive)
{
    calctest::FormatTables tables;
    CSDoc doc(nullptr, u"H");
    int w = 0, h = 0;
    CSDoc::GetPaperPixels(doc.GetPaperSize(), w, h);
    doc.SetMargins({0, 0, 0, h - 10});
    doc.SetCellText(0, 65535, u"x");
    doc.SetScaling({0, 2, 100, 0, 1});
    const int scale = doc.GetPrintedScale();
    EXPECT_GE(scale, 1);
    EXPECT_LE(scale, 100);
}

TEST(Repaginator, PageOfNoSizeGivesNoPages)
{
    for (const std::pair<int, int>& page : {std::pair{0, 500}, std::pair{500, 0}, std::pair{-20, 500}}) {
        Sheet s(page.first, page.second, {100, 100});
        EXPECT_EQ(s.doc.GetAreaPageCount(), 0);
        s.doc.SetScaling({0, 2, 100, 1, 1});
        EXPECT_EQ(s.doc.GetAreaPageCount(), 0);
    }
}

TEST(Repaginator, PagesRunAcrossThenDown)
{
    // Three column pages of two columns, two row pages.
    Sheet s(500, 1000, std::vector<int>(15, 100), std::vector<int>(6, 250));
    EXPECT_EQ(s.doc.GetAreaPageCount(), 6);
    const CSRange p4 = s.doc.GetPrintPageRange(4);
    EXPECT_EQ((std::vector<int>{p4.left, p4.top, p4.right, p4.bottom}), (std::vector<int>{0, 10, 1, 14}));
    const CSRange p3 = s.doc.GetPrintPageRange(3);
    EXPECT_EQ((std::vector<int>{p3.left, p3.top, p3.right, p3.bottom}), (std::vector<int>{4, 0, 5, 9}));
    CSRepaginator& r = s.doc.GetRepaginator();
    EXPECT_EQ(r.PageOfCell(0, 0), 1);
    EXPECT_EQ(r.PageOfCell(4, 0), 3);
    EXPECT_EQ(r.PageOfCell(2, 12), 5);
}

// A sheet whose file numbers pages down first: the same six pages, each column band's pages
// before the next band's, in the whole sheet and within each print area.
TEST(Repaginator, PagesRunDownThenAcrossWhenTheSheetAsks)
{
    Sheet s(500, 1000, std::vector<int>(15, 100), std::vector<int>(6, 250));
    s.doc.SetPagesDownFirst(true);
    ASSERT_EQ(s.doc.GetAreaPageCount(), 6);
    std::vector<std::vector<int>> got;
    for (const CSRange& p : s.Pages())
        got.push_back({p.left, p.top, p.right, p.bottom});
    const std::vector<std::vector<int>> want{{0, 0, 1, 9}, {0, 10, 1, 14}, {2, 0, 3, 9},
                                             {2, 10, 3, 14}, {4, 0, 5, 9}, {4, 10, 5, 14}};
    EXPECT_EQ(got, want);
    CSRepaginator& r = s.doc.GetRepaginator();
    EXPECT_EQ(r.PageOfCell(0, 0), 1);
    EXPECT_EQ(r.PageOfCell(0, 12), 2);
    EXPECT_EQ(r.PageOfCell(4, 0), 5);
    EXPECT_EQ(r.PageOfCell(2, 12), 4);

    r.AddFragment({0, 0, 3, 14}); // 2 across, 2 down
    r.AddFragment({4, 0, 5, 4});  // 1 across, 1 down
    got.clear();
    for (const CSRange& p : s.Pages())
        got.push_back({p.left, p.top, p.right, p.bottom});
    const std::vector<std::vector<int>> areas{
        {0, 0, 1, 9}, {0, 10, 1, 14}, {2, 0, 3, 9}, {2, 10, 3, 14}, {4, 0, 5, 4}};
    EXPECT_EQ(got, areas);
}

TEST(Repaginator, PrintAreasFollowOneAnother)
{
    Sheet s(500, 1000, std::vector<int>(35, 100), std::vector<int>(7, 200));
    CSRepaginator& r = s.doc.GetRepaginator();
    r.AddFragment({0, 0, 3, 4});   // 2 across, 1 down
    r.AddFragment({5, 10, 6, 34}); // 1 across, 3 down
    ASSERT_EQ(s.doc.GetAreaPageCount(), 5);
    std::vector<std::vector<int>> got;
    for (const CSRange& p : s.Pages())
        got.push_back({p.left, p.top, p.right, p.bottom});
    const std::vector<std::vector<int>> want{
        {0, 0, 1, 4}, {2, 0, 3, 4}, {5, 10, 6, 19}, {5, 20, 6, 29}, {5, 30, 6, 34}};
    EXPECT_EQ(got, want);
    std::vector<CSPrintRect> rects;
    r.CollectAreaRects(rects);
    EXPECT_EQ(rects.size(), 2u);

    // An index equal to the count does nothing; an empty rectangle removes the area.
    r.SetFragmentRect({1, 0, 0, 4}, 2);
    EXPECT_EQ(r.GetFragmentCount(), 2);
    r.SetFragmentRect({1, 0, 0, 4}, 0);
    EXPECT_EQ(r.GetFragmentCount(), 1);
    EXPECT_EQ(s.doc.GetAreaPageCount(), 3);
    // Ignoring the areas gives the whole sheet again: 4 across (7 × 200 px), 4 down.
    r.SetIgnorePrintAreas(1);
    r.Invalidate();
    EXPECT_EQ(s.doc.GetAreaPageCount(), 4 * 4);
    r.SetIgnorePrintAreas(0);
    r.ClearFragments();
    EXPECT_EQ(s.doc.GetAreaPageCount(), 16);
}

// Fitting print areas to pages prints at the scale the areas were laid out at (the smallest of
// theirs): printed at full size, the columns past the first page's width were cut off.
TEST(Repaginator, FittedPrintAreasPrintAtTheirScale)
{
    struct Case {
        std::vector<CSPrintRect> areas;
        int wide, tall, scale, pages;
    } cases[] = {
        {{{0, 0, 5, 9}}, 1, 0, 33, 1},                 // 6 × 250 px across a page of 500
        {{{0, 0, 1, 9}, {0, 0, 5, 9}}, 1, 0, 33, 2},   // the narrow area prints at the wide one's
        {{{0, 0, 1, 4}}, 1, 1, 100, 1},                // fits as it is
        {{{0, 0, 2, 9}}, 1, 0, 66, 1},                 // only the last column is past the page
    };
    for (const Case& c : cases) {
        Sheet s(500, 1000, std::vector<int>(10, 100), std::vector<int>(6, 250));
        CSRepaginator& r = s.doc.GetRepaginator();
        for (const CSPrintRect& a : c.areas)
            r.AddFragment(a);
        s.doc.SetScaling({0, 2, 100, c.wide, c.tall});
        EXPECT_EQ(s.doc.GetPrintedScale(), c.scale) << c.areas.size() << " areas, " << c.wide << " wide";
        EXPECT_EQ(s.doc.GetAreaPageCount(), c.pages) << c.areas.size() << " areas, " << c.wide << " wide";
    }
}

// A print area prints whole: its empty columns past the used extent take their room on the
// page (the fit scale counts them); an area over whole columns ends at the used rows.
TEST(Repaginator, APrintAreaPrintsWholeAndWholeColumnsEndAtTheUsedRows)
{
    struct Case {
        const char* what;
        bool wholeColumns;
        int scale, pages;
    } cases[] = {
        {"own bounds", false, 33, 1},  // 6 × 250 px across a page of 500, 4 columns of them empty
        {"whole columns", true, 33, 1}, // the 10 used rows, not the sheet's every row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A value in B10: the used extent ends at column 1.
        Sheet s(500, 1000, std::vector<int>(10, 100), std::vector<int>(2, 250));
        for (int col = 2; col < 6; ++col)
            s.doc.SetColumnWidth(col, 250);
        CSRepaginator& r = s.doc.GetRepaginator();
        r.AddFragment({0, 0, 5, c.wholeColumns ? s.doc.GetLastRow() : 9});
        s.doc.SetScaling({0, 2, 100, 1, 0});
        EXPECT_EQ(s.doc.GetPrintedScale(), c.scale);
        EXPECT_EQ(s.doc.GetAreaPageCount(), c.pages);
        const CSRange first = s.doc.GetPrintPageRange(1);
        EXPECT_EQ(first.right, 5);
        EXPECT_EQ(first.bottom, 9);
    }
}

TEST(Repaginator, ManualBreaksAtACellReachOnlyTheAreasHoldingIt)
{
    Sheet s(500, 1000, std::vector<int>(8, 100), std::vector<int>(4, 100));
    CSRepaginator& r = s.doc.GetRepaginator();
    r.AddFragment({0, 0, 1, 7});
    r.AddFragment({2, 0, 3, 7});
    r.AddManualRowBreakAt(0, 3);
    EXPECT_TRUE(r.GetFragment(0)->HasManualRowBreak(3));
    EXPECT_FALSE(r.GetFragment(1)->HasManualRowBreak(3));
    EXPECT_TRUE(r.IsRowBreakInColumn(1, 3));
    EXPECT_FALSE(r.IsRowBreakInColumn(2, 3));
    EXPECT_EQ(s.doc.GetAreaPageCount(), 3);
    r.RemoveManualRowBreakAt(0, 3);
    EXPECT_FALSE(r.GetFragment(0)->HasManualRowBreak(3));
    EXPECT_EQ(s.doc.GetAreaPageCount(), 2);
    // Outside a fragment's range nothing is added and the tests answer false.
    r.GetFragment(0)->AddManualColumnBreak(3);
    EXPECT_FALSE(r.GetFragment(0)->HasManualColumnBreak(3));
}

TEST(Repaginator, StaleUntilRepaginated)
{
    Sheet s(500, 1000, std::vector<int>(30, 100));
    CSRepaginator& r = s.doc.GetRepaginator();
    EXPECT_TRUE(r.NeedsRepagination());
    EXPECT_EQ(s.doc.GetAreaPageCount(), 3);
    EXPECT_FALSE(r.NeedsRepagination());
    // A taller row marks the rows stale and the next count sees it.
    s.doc.SetRowHeight(0, 600);
    EXPECT_TRUE(r.RowsStale());
    EXPECT_EQ(s.doc.GetAreaPageCount(), 4);
    r.SetScalingState(CSPF_SCALE);
    EXPECT_TRUE(r.IsScaled());
    EXPECT_FALSE(r.IgnoresManualBreaks());
    r.SetFitToPages(1, 2);
    EXPECT_TRUE(r.IgnoresManualBreaks());
    EXPECT_TRUE(r.NeedsRepagination());
}

TEST(PageBreakDialog, BreaksPlacedAtACellReachTheRecordsAndTheAreas)
{
    Sheet s(500, 1000, std::vector<int>(12, 100), std::vector<int>(4, 100));
    CSPageBreakDialog dialog;
    LoadPageBreaks(s.doc, 1, 3, dialog);
    EXPECT_EQ(dialog.rowBreak, 0);
    ApplyPageBreaks(s.doc, 1, 3, 1, 1);
    EXPECT_TRUE(s.doc.GetRowPageBreak(3));
    EXPECT_TRUE(s.doc.GetColumnPageBreak(1));
    EXPECT_EQ(Tops(s.Pages()), (std::vector<int>{0, 0, 4, 4}));
    // Nothing changed: nothing happens. Cleared: gone from the records and the areas.
    ApplyPageBreaks(s.doc, 1, 3, 1, 1);
    CSRepaginator& r = s.doc.GetRepaginator();
    r.AddFragment({0, 0, 3, 11});
    r.AddManualRowBreakAt(1, 3);
    ASSERT_TRUE(r.GetFragment(0)->HasManualRowBreak(3));
    ApplyPageBreaks(s.doc, 1, 3, 0, 1);
    EXPECT_FALSE(s.doc.GetRowPageBreak(3));
    EXPECT_FALSE(r.GetFragment(0)->HasManualRowBreak(3));
}
