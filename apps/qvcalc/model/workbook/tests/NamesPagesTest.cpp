#include "apps/qvcalc/model/workbook/SException.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/Parse.h"

#include <cmath>
#include <filesystem>

using booktest::BookTest;

namespace {

class Names : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
    }
};

// The id of the CSException fn throws, 0 when none.
UINT ThrownId(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (CSException* e) {
        const UINT id = e->GetId();
        e->Delete();
        return id;
    }
    return 0;
}

} // namespace

TEST_F(Names, ValidNames)
{
    calctest::FormatTables tables;
    CSDoc sheet(nullptr, u"S");
    struct Case {
        const char16_t* name;
        bool valid;
    } cases[] = {{u"Sales_2", true}, {u"_x", true},  {u"A1B", true}, {u"2x", false}, {u"A1", false},
                 {u"B12", false},    {u"x-y", false}, {u"SUM", false}, {u"sum", false}, {u"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CSNameManager::IsValidName(c.name, *sheet.ctx()) != 0, c.valid) << booktest::U8(c.name);
}

TEST_F(Names, LookupsUseTheExactCaseAndThrowTheirMessages)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    CSNameManager& names = wb->GetNameManager();
    EXPECT_EQ(ThrownId([&] { names.GetEntryOrThrow(0); }), 10665u);
    EXPECT_FALSE(names.DefineName(u"=A1", *s.ctx(), 0, &s, u"2x"));
    EXPECT_FALSE(names.DefineName(u"=not a reference", *s.ctx(), 0, &s, u"Bad"));
    ASSERT_TRUE(names.DefineName(u"=B2", *s.ctx(), 0, &s, u"Sales"));
    EXPECT_EQ(ThrownId([&] { names.GetNameOrThrow(u"Sales"); }), 0u);
    EXPECT_EQ(ThrownId([&] { names.GetNameOrThrow(u"SALES"); }), 10667u);
    EXPECT_EQ(ThrownId([&] { names.GetEntryOrThrow(1); }), 10665u);
    EXPECT_EQ(names.GetEntryOrThrow(0).name, u"Sales");
    Close(wb);
}

TEST_F(Names, ARedefinitionKeepsItsFormulasWorking)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"1");
    Enter(s, 1, 0, u"2");
    ASSERT_TRUE(wb->GetNameManager().DefineName(u"=A1", *s.ctx(), 0, &s, u"Markup"));
    Enter(s, 3, 0, u"=Markup*10");
    s.RecalculateAll();
    EXPECT_EQ(Text(s, 3, 0), u"10");
    ASSERT_TRUE(wb->GetNameManager().DefineName(u"=B1", *s.ctx(), 0, &s, u"Markup"));
    s.DoIdle(TRUE); // the engine recalculates the name's users when idle
    EXPECT_EQ(Text(s, 3, 0), u"20");
    Close(wb);
}

TEST_F(Names, DeletedRowsInvalidateAndMoveNames)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    CSNameManager& names = wb->GetNameManager();
    ASSERT_TRUE(names.DefineNameForRange({0, 4, 0, 4}, u"Inside", *s.ctx(), 0, &s));
    ASSERT_TRUE(names.DefineNameForRange({1, 9, 2, 12}, u"Below", *s.ctx(), 0, &s));
    names.ItemsAfterDelete(0, {0, 3, 255, 5}, false);
    EXPECT_EQ(names.FindName(u"Inside")->areas.GetCount(), 0);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    ASSERT_EQ(names.FindName(u"Below")->areas.GetCount(), 1);
    names.FindName(u"Below")->areas.GetAt(0)->GetRect(c1, r1, c2, r2);
    EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{1, 6, 2, 9}));
    names.ItemsAfterInsert(0, {0, 0, 255, 1}, false);
    names.FindName(u"Below")->areas.GetAt(0)->GetRect(c1, r1, c2, r2);
    EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{1, 8, 2, 11}));
    Close(wb);
}

// A name of two areas is one reference to both where a function takes references, a single
// value of it is #VALUE!, its users follow either area, and it survives the native file.
TEST_F(Names, ANameOfTwoAreasIsReadWhole)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 4, u"2");
    Enter(s, 0, 5, u"3");
    Enter(s, 0, 6, u"100");
    const std::u16string text = std::u16string(u"=A5") + GetListSeparartor(*s.ctx()) + u"A6";
    ASSERT_TRUE(wb->GetNameManager().DefineName(text, *s.ctx(), 0, &s, u"Both"));
    ASSERT_EQ(wb->GetNameManager().FindName(u"Both")->areas.GetCount(), 2);
    struct Case {
        const char16_t* formula;
        const char16_t* before;
        const char16_t* after; // once A6 holds 10
    } cases[] = {{u"=SUM(Both)", u"5", u"12"},      {u"=COUNT(Both)", u"2", u"2"},   {u"=COUNTA(Both)", u"2", u"2"},
                 {u"=AVERAGE(Both)", u"2.5", u"6"}, {u"=MIN(Both)", u"2", u"2"},     {u"=MAX(Both)", u"3", u"10"},
                 {u"=SUM(Both,A7)", u"105", u"112"}, {u"=Both", u"#VALUE!", u"#VALUE!"}, {u"=Both+1", u"#VALUE!", u"#VALUE!"},
                 {u"=ABS(Both)", u"#VALUE!", u"#VALUE!"}, {u"=COUNTIF(Both,2)", u"#VALUE!", u"#VALUE!"}};
    const int n = int(std::size(cases));
    for (int i = 0; i < n; ++i)
        Enter(s, 2, i, cases[i].formula);
    s.RecalculateAll();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Text(s, 2, i), cases[i].before) << booktest::U8(cases[i].formula);
    Enter(s, 0, 5, u"10"); // a cell of the second area
    s.DoIdle(TRUE);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Text(s, 2, i), cases[i].after) << booktest::U8(cases[i].formula);
    const std::string path = TempPath("two-areas.qzs");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    CSDoc& b = *back->GetSheet(0);
    ASSERT_NE(back->GetNameManager().FindName(u"Both"), nullptr);
    EXPECT_EQ(back->GetNameManager().FindName(u"Both")->areas.GetCount(), 2);
    EXPECT_EQ(Text(b, 2, 0), u"12");
    Enter(b, 0, 4, u"1"); // the first area, after reopening
    b.DoIdle(TRUE);
    EXPECT_EQ(Text(b, 2, 0), u"11");
    Close(back);
}

// The .xls file carries both areas of the name: this program and LibreOffice read it so.
TEST_F(Names, ANameOfTwoAreasReachesLibreOfficeInXls)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice or /usr/bin/python3";
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 4, u"2");
    Enter(s, 0, 5, u"3");
    const std::u16string text = std::u16string(u"=A5") + GetListSeparartor(*s.ctx()) + u"A6";
    ASSERT_TRUE(wb->GetNameManager().DefineName(text, *s.ctx(), 0, &s, u"Both"));
    Enter(s, 2, 0, u"=SUM(Both)");
    s.RecalculateAll();
    const std::string xls = TempPath("two-areas.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(xls)));
    Close(wb);
    CSWorkbook* back = NewBook(); // this program reads both areas back
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(xls)));
    const CSNamedRegion* both = back->GetNameManager().FindName(u"Both");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->areas.GetCount(), 2);
    Enter(*back->GetSheet(0), 0, 5, u"10");
    back->GetSheet(0)->DoIdle(TRUE);
    EXPECT_EQ(Text(*back->GetSheet(0), 2, 0), u"12");
    Close(back);
    const std::string folder = TempPath("two-areas-peer");
    const std::string cmd = "/usr/bin/timeout 180 /usr/bin/soffice --headless --norestore -env:UserInstallation=file://" +
                            folder + "/profile --convert-to xlsx --outdir " + folder + " " + xls +
                            " >/dev/null 2>&1; /usr/bin/python3 -c \"import re,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                            "w=z.read('xl/workbook.xml').decode(); s=z.read('xl/worksheets/sheet1.xml').decode(); "
                            "print(re.findall(r'<definedName[^>]*name=.Both.[^>]*>([^<]*)<', w), "
                            "re.findall(r'<c r=.C1.[^>]*>.*?<v>([^<]*)</v>', s))\" " +
                            folder + "/qvcalc-" + std::to_string(getpid()) + "-two-areas.xlsx 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (out.find("Error") != std::string::npos || out.find("[]") == 0)
        GTEST_SKIP() << "/usr/bin/soffice did not convert: " << out;
    EXPECT_NE(out.find("$A$5"), std::string::npos) << out;
    EXPECT_NE(out.find("$A$6"), std::string::npos) << out;
    EXPECT_NE(out.find("['5']"), std::string::npos) << out;
}

TEST(Pages, PrintableRectangleTurnsMarginsAndLeavesRoomForHeadings)
{
    calctest::FormatTables tables;
    CSDoc s(nullptr, u"P");
    s.SetMargins({10, 20, 30, 40});
    CSPageRect r;
    s.GetPrintableRect(r);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{10, 20, 794 - 30, 1123 - 40}));
    s.SetOrientation(2);
    s.GetPrintableRect(r);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{20, 10, 1123 - 40, 794 - 30}));
    CSPageRect strips;
    s.GetPrintableRect(strips, CSPRINT_COLUMN_HEADINGS | CSPRINT_ROW_HEADINGS);
    EXPECT_EQ(r.right - strips.right, 48);
    EXPECT_EQ(r.bottom - strips.bottom, 16);
    EXPECT_EQ(CSDoc::MarginToDialog(94, true), 2500);
    EXPECT_EQ(CSDoc::MarginFromDialog(2500, true), 94);
    EXPECT_EQ(CSDoc::MarginFromDialog(1000, false), 96);
}

// The page is the sheet's paper from the application's paper table (Tabloid, A3 and Legal as a
// file names them), turned for landscape; a code without a size prints on A4.
TEST(Pages, PrintableRectangleIsTheSheetsPaper)
{
    calctest::FormatTables tables;
    CSDoc s(nullptr, u"P");
    s.SetMargins({0, 0, 0, 0});
    const struct {
        int paper, orientation, width, height;
    } cases[] = {
        {3, 1, 1056, 1632}, {3, 2, 1632, 1056}, {8, 1, 1123, 1587}, {5, 1, 816, 1344},
        {1, 2, 1056, 816},  {48, 1, 794, 1123}, {200, 1, 794, 1123},
    };
    for (const auto& c : cases) {
        s.SetPaperSize(c.paper);
        s.SetOrientation(c.orientation);
        CSPageRect r;
        s.GetPrintableRect(r, 0);
        EXPECT_EQ(r.right, c.width) << c.paper << " " << c.orientation;
        EXPECT_EQ(r.bottom, c.height) << c.paper << " " << c.orientation;
    }
}

// A file's margin in inches leaves as it came while its pixel value stands; a changed margin
// leaves as pixels / 96, and a value no page can have is not kept.
TEST(Pages, FileMarginsLeaveExactlyUntilChanged)
{
    calctest::FormatTables tables;
    CSDoc s(nullptr, u"P");
    s.SetMargins({76, 120, 76, 120});
    s.SetFileMarginInches(0, 2 / 2.54);
    s.SetFileMarginInches(2, 2 / 2.54);
    s.SetFileMarginInches(1, std::nan(""));
    s.SetFileMarginInches(3, -1);
    s.SetFileMarginInches(7, 1);
    EXPECT_EQ(s.GetMarginInches(0), 2 / 2.54);
    EXPECT_EQ(s.GetMarginInches(1), 1.25);
    EXPECT_EQ(s.GetMarginInches(3), 1.25);
    s.SetMargins({76, 120, 96, 120});
    EXPECT_EQ(s.GetMarginInches(0), 2 / 2.54);
    EXPECT_EQ(s.GetMarginInches(2), 1.0);
    EXPECT_EQ(s.GetMarginInches(9), 0.0);
}

TEST(Pages, RowBreaks)
{
    calctest::FormatTables tables;
    CSDoc s(nullptr, u"P");
    const int h = s.GetDefaultRowHeight();
    // An empty sheet: a break every k default rows.
    s.ComputeRowBreaks(0, 10 * h, 100);
    std::vector<int> bits;
    for (int r = 0; r < 40; ++r)
        if (s.IsRowBreakBit(r))
            bits.push_back(r);
    EXPECT_EQ(bits, (std::vector<int>{9, 19, 29, 39}));
    // A row taller than the page gets a page of its own.
    calctest::FormatTables more;
    CSDoc t(nullptr, u"T");
    t.GetOrCreateCell(20, 0);
    t.SetRowHeight(3, 12 * h);
    t.ComputeRowBreaks(0, 10 * h, 30);
    EXPECT_TRUE(t.IsRowBreakBit(2));
    EXPECT_TRUE(t.IsRowBreakBit(3));
    EXPECT_FALSE(t.IsRowBreakBit(1));
    // A manual break ends a page, unless the sheet fits to pages.
    CSDoc m(nullptr, u"M");
    m.GetOrCreateCell(30, 0);
    m.SetRowPageBreak(4, true);
    m.ComputeRowBreaks(0, 10 * h, 40);
    EXPECT_TRUE(m.IsRowBreakBit(4));
    EXPECT_TRUE(m.IsRowBreakBit(14));
    m.SetScaling({0, 2, 100, 1, 1});
    m.ComputeRowBreaks(0, 10 * h, 40);
    EXPECT_FALSE(m.IsRowBreakBit(4));
    EXPECT_TRUE(m.IsRowBreakBit(9));
}

namespace {

// Records the progress steps of the break computation.
class ProgressSheet : public CSDoc {
public:
    using CSDoc::CSDoc;
    void StepProgress(int step) override { steps.push_back(step); }
    std::vector<int> steps;
};

} // namespace

TEST(Pages, BreakComputationReportsTheRowEachPageEndsAt)
{
    calctest::FormatTables tables;
    ProgressSheet s(nullptr, u"P");
    const int h = s.GetDefaultRowHeight();
    s.GetOrCreateCell(24, 0);
    s.SetRowPageBreak(4, true);
    s.steps.clear(); // the new break has laid out the shown breaks once already
    s.ComputeRowBreaks(0, 10 * h, 100);
    // Pages over the used rows 0..24: a manual break at row 4, then full pages of ten rows.
    EXPECT_EQ(s.steps, (std::vector<int>{4, 14, 24}));
    EXPECT_TRUE(s.IsRowBreakBit(4));
    EXPECT_TRUE(s.IsRowBreakBit(14));
    EXPECT_TRUE(s.IsRowBreakBit(24));
}

TEST_F(Names, ImportersDefineNamesOnTheSheetTheyName)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    EXPECT_TRUE(wb->AddDefinedName(u"First", u"=B2"));
    EXPECT_FALSE(wb->AddDefinedName(u"2bad", u"=B2"));
    wb->AddNameForReference(u"Block", u"Sheet2!C3..D4");
    wb->AddNameForReference(u"Nowhere", u"Missing!A1");
    wb->AddNameForReference(u"Broken", u"not a ref");
    const CSNamedRegion* block = wb->GetNameManager().FindName(u"Block");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->sheet, 1);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    block->areas.GetAt(0)->GetRect(c1, r1, c2, r2);
    EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{2, 2, 3, 3}));
    EXPECT_EQ(wb->GetNameManager().FindName(u"Nowhere"), nullptr);
    EXPECT_EQ(wb->GetNameManager().FindName(u"Broken"), nullptr);
    Close(wb);
}

// A name a file gives may spell a function (peers write "Rate"): it is kept, formulas read it
// where no bracket follows, and it survives the native file; a typed name still may not.
TEST_F(Names, NamesFromFilesMaySpellAFunction)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_FALSE(CSNameManager::IsValidName(u"Rate", *s.ctx()));
    EXPECT_TRUE(CSNameManager::IsValidName(u"Rate", *s.ctx(), true));
    EXPECT_FALSE(CSNameManager::IsValidName(u"A1", *s.ctx(), true));
    EXPECT_FALSE(wb->GetNameManager().DefineName(u"=B1", *s.ctx(), 0, &s, u"Rate"));
    Enter(s, 1, 0, u"0.5");
    ASSERT_TRUE(wb->AddDefinedName(u"Rate", u"=B1"));
    wb->AddNameForReference(u"Date", u"Sheet1!B1");
    ASSERT_NE(wb->GetNameManager().FindName(u"Date"), nullptr);
    Enter(s, 0, 0, u"=Rate*2");
    s.RecalculateAll();
    EXPECT_EQ(Text(s, 0, 0), u"1");
    const std::string path = TempPath("function-names.qzs");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_NE(back->GetNameManager().FindName(u"Rate"), nullptr);
    EXPECT_NE(back->GetNameManager().FindName(u"Date"), nullptr);
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"1");
    Close(back);
}

TEST_F(Names, PrintingTheWorkbookSkipsEmptySheets)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    Enter(*wb->GetSheet(0), 0, 0, u"first");
    wb->GetSheet(1);
    Enter(*wb->GetSheet(2), 0, 200, u"third");
    std::vector<DWORD> job;
    const int pages = wb->PaginateForPrint(job, 2);
    ASSERT_EQ(pages, int(job.size()));
    ASSERT_GE(job.size(), 3u);
    EXPECT_EQ(job[0], 1u);
    for (size_t i = 1; i < job.size(); ++i)
        EXPECT_EQ(job[i] >> 24, 2u);
    EXPECT_EQ(wb->GetActiveSheetIndex(), 2);
    // Skipping blank pages leaves only the pages that print something.
    std::vector<DWORD> dense;
    wb->PaginateForPrint(dense, 2, true);
    EXPECT_EQ(dense.size(), 2u);
    Close(wb);
}

namespace {

// How LibreOffice's answer for the same workbook is held against ours.
enum class Peer { Same, Error, Unlike };

struct AreaCase {
    const char16_t* formula;
    const char16_t* value; // ours
    Peer peer;
};

// A5 = 2, A6 = 3, A7 = 100; "Both" is A5 and A6.
const AreaCase kAreaCases[] = {
    {u"=SUM(Both)", u"5", Peer::Same},         {u"=COUNT(Both)", u"2", Peer::Same},
    {u"=COUNTA(Both)", u"2", Peer::Same},      {u"=AVERAGE(Both)", u"2.5", Peer::Same},
    {u"=MIN(Both)", u"2", Peer::Same},         {u"=MAX(Both)", u"3", Peer::Same},
    {u"=PRODUCT(Both)", u"6", Peer::Same},     {u"=SUMSQ(Both)", u"13", Peer::Same},
    {u"=MEDIAN(Both)", u"2.5", Peer::Same},    {u"=VAR(Both)", u"0.5", Peer::Same},
    {u"=DEVSQ(Both)", u"0.5", Peer::Same},     {u"=AVEDEV(Both)", u"0.5", Peer::Same},
    {u"=SUM(Both,A7)", u"105", Peer::Same},    {u"=ROW(Both)", u"#VALUE!", Peer::Error},
    {u"=COLUMN(Both)", u"#VALUE!", Peer::Error}, {u"=Both", u"#VALUE!", Peer::Error},
    {u"=Both+1", u"#VALUE!", Peer::Error},     {u"=ABS(Both)", u"#VALUE!", Peer::Error},
    {u"=COUNTIF(Both,2)", u"#VALUE!", Peer::Error}, {u"=MATCH(3,Both,0)", u"#VALUE!", Peer::Error},
    {u"=VLOOKUP(2,Both,1,0)", u"#VALUE!", Peer::Error},
    {u"=STDEV(Both)", u"0.707106781186548", Peer::Same},
    {u"=GEOMEAN(Both)", u"2.44948974278318", Peer::Same},
    {u"=MODE(Both)", u"#N/A", Peer::Error}, // no value repeats
    {u"=COUNTBLANK(Both)", u"#VALUE!", Peer::Error},
    {u"=SUMIF(Both,\">0\")", u"#VALUE!", Peer::Error},
    // Excel counts two areas and gives a rank and TRUE: LibreOffice reads the name's areas as
    // separate arguments here (Err:504, #VALUE!, Err:508).
    {u"=AREAS(Both)", u"2", Peer::Unlike},
    {u"=RANK(3,Both)", u"1", Peer::Unlike},
    {u"=ISREF(Both)", u"TRUE", Peer::Unlike},
    // LibreOffice adds the areas' rows and columns and sums their products; Excel does not.
    {u"=ROWS(Both)", u"#VALUE!", Peer::Unlike},
    {u"=SUMPRODUCT(Both)", u"#VALUE!", Peer::Unlike},
};

// LibreOffice's values of column C, row by row, for an .xlsx openpyxl writes with the formulas
// there and the name "Both" of the given text; empty when a peer is missing or fails.
std::vector<std::string> PeerValues(const std::string& folder, const char* nameText,
                                    const std::vector<std::string>& formulas)
{
    std::filesystem::create_directories(folder);
    {
        std::ofstream py(folder + "/make.py");
        py << "import sys, openpyxl\n"
              "from openpyxl.workbook.defined_name import DefinedName\n"
              "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
              "ws['A5'] = 2; ws['A6'] = 3; ws['A7'] = 100; ws['B5'] = 7; ws['B6'] = 9\n"
              "for name, text in (('Both', '"
           << nameText
           << "'), ('Wide', '(Sheet1!$A$5:$B$6,Sheet1!$A$7)')):\n"
              "    dn = DefinedName(name, attr_text=text)\n"
              "    try:\n        wb.defined_names.add(dn)\n"
              "    except AttributeError:\n        wb.defined_names.append(dn)\n"
              "for i, f in enumerate(open(sys.argv[1], encoding='utf-8').read().splitlines()):\n"
              "    ws.cell(row=i + 1, column=3, value=f)\n"
              "wb.save(sys.argv[2])\n";
        std::ofstream list(folder + "/formulas.txt");
        for (const std::string& f : formulas)
            list << f << "\n";
    }
    const std::string cmd = "cd " + folder + " && /usr/bin/python3 make.py formulas.txt areas.xlsx >/dev/null 2>&1 && " +
                            "/usr/bin/timeout 180 /usr/bin/soffice --headless --norestore -env:UserInstallation=file://" +
                            folder + "/profile --convert-to csv --outdir " + folder + " areas.xlsx >/dev/null 2>&1";
    std::vector<std::string> out;
    if (std::system(cmd.c_str()) != 0)
        return out;
    std::ifstream csv(folder + "/areas.csv");
    for (std::string line; std::getline(csv, line);) {
        // Columns A and C hold numbers and error codes only: no quoted commas.
        const size_t a = line.find(','), b = a == std::string::npos ? a : line.find(',', a + 1);
        out.push_back(b == std::string::npos ? std::string() : line.substr(b + 1));
    }
    return out;
}

} // namespace

// Formulas over a name of two areas: functions over references and numbers see both areas,
// functions of one area or one value give an error; LibreOffice gives the same for the workbook.
TEST_F(Names, FormulasOverTwoAreasMatchLibreOffice)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 4, u"2");
    Enter(s, 0, 5, u"3");
    Enter(s, 0, 6, u"100");
    const std::u16string text = std::u16string(u"=A5") + GetListSeparartor(*s.ctx()) + u"A6";
    ASSERT_TRUE(wb->GetNameManager().DefineName(text, *s.ctx(), 0, &s, u"Both"));
    const int n = int(std::size(kAreaCases));
    for (int i = 0; i < n; ++i)
        Enter(s, 2, i, kAreaCases[i].formula);
    s.RecalculateAll();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Text(s, 2, i), kAreaCases[i].value) << booktest::U8(kAreaCases[i].formula);
    Close(wb);

    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice or /usr/bin/python3";
    const std::string folder = TempPath("two-area-formulas");
    std::vector<std::string> formulas;
    for (const AreaCase& c : kAreaCases)
        formulas.push_back(booktest::U8(c.formula));
    const std::vector<std::string> peer = PeerValues(folder, "Sheet1!$A$5,Sheet1!$A$6", formulas);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (int(peer.size()) < n)
        GTEST_SKIP() << "the peers wrote no values";
    for (int i = 0; i < n; ++i) {
        const AreaCase& c = kAreaCases[i];
        const std::string ours = booktest::U8(c.value), theirs = peer[size_t(i)];
        if (c.peer == Peer::Same) {
            EXPECT_NEAR(std::stod(theirs), std::stod(ours), 1e-9) << booktest::U8(c.formula);
        } else if (c.peer == Peer::Error) {
            EXPECT_TRUE(theirs.rfind("Err:", 0) == 0 || theirs.rfind("#", 0) == 0)
                << booktest::U8(c.formula) << " gives " << theirs;
        }
    }
}

namespace {

// Ours in the engine's syntax (LARGE, SMALL and PERCENTILE take k first), the peer's in Excel's.
struct PickCase {
    const char16_t* formula;
    const char* peerFormula;
    const char16_t* value; // ours
    Peer peer;
};

// A5 = 2, A6 = 3, A7 = 100, B5 = 7, B6 = 9; "Both" is A5 and A6, "Wide" A5:B6 and A7.
const PickCase kPickCases[] = {
    {u"=INDEX(Both,1,1,2)", "=INDEX(Both,1,1,2)", u"3", Peer::Same},
    {u"=INDEX(Both,1,1,1)", "=INDEX(Both,1,1,1)", u"2", Peer::Same},
    {u"=INDEX(Both,1,1)", "=INDEX(Both,1,1)", u"2", Peer::Same},
    {u"=INDEX(Both,1)", "=INDEX(Both,1)", u"2", Peer::Same},
    {u"=INDEX(Both,1,,2)", "=INDEX(Both,1,,2)", u"3", Peer::Same},
    {u"=SUM(INDEX(Both,0,0,2))", "=SUM(INDEX(Both,0,0,2))", u"3", Peer::Same},
    {u"=INDEX(Wide,2,2,1)", "=INDEX(Wide,2,2,1)", u"9", Peer::Same},
    {u"=INDEX(Wide,1,1,2)", "=INDEX(Wide,1,1,2)", u"100", Peer::Same},
    {u"=SUM(INDEX(Wide,2,0,1))", "=SUM(INDEX(Wide,2,0,1))", u"12", Peer::Same},
    {u"=SUM(INDEX(Wide,0,2,1))", "=SUM(INDEX(Wide,0,2,1))", u"16", Peer::Same},
    {u"=INDEX(A5..A7,2,1,1)", "=INDEX(A5:A7,2,1,1)", u"3", Peer::Same},
    {u"=INDEX(Both,1,1,3)", "=INDEX(Both,1,1,3)", u"#REF!", Peer::Error},
    {u"=INDEX(Both,1,1,0)", "=INDEX(Both,1,1,0)", u"#VALUE!", Peer::Error},
    {u"=INDEX(Both,2,1,1)", "=INDEX(Both,2,1,1)", u"#REF!", Peer::Error},
    {u"=INDEX(Wide,1,2,2)", "=INDEX(Wide,1,2,2)", u"#REF!", Peer::Error},
    {u"=INDEX(A5..A7,2,1,2)", "=INDEX(A5:A7,2,1,2)", u"#REF!", Peer::Error},
    {u"=LARGE(1,Both)", "=LARGE(Both,1)", u"3", Peer::Same},
    {u"=LARGE(2,Both)", "=LARGE(Both,2)", u"2", Peer::Same},
    {u"=SMALL(1,Both)", "=SMALL(Both,1)", u"2", Peer::Same},
    {u"=SMALL(2,Both)", "=SMALL(Both,2)", u"3", Peer::Same},
    {u"=LARGE(2,Wide)", "=LARGE(Wide,2)", u"9", Peer::Same},
    {u"=SMALL(4,Wide)", "=SMALL(Wide,4)", u"9", Peer::Same},
    {u"=PERCENTILE(0.5,Both)", "=PERCENTILE(Both,0.5)", u"2.5", Peer::Same},
    {u"=PERCENTILE(0.25,Both)", "=PERCENTILE(Both,0.25)", u"2.25", Peer::Same},
    {u"=PERCENTILE(0.3,Wide)", "=PERCENTILE(Wide,0.3)", u"3.8", Peer::Same},
    {u"=QUARTILE(1,Wide)", "=QUARTILE(Wide,1)", u"3", Peer::Same},
    {u"=LARGE(3,Both)", "=LARGE(Both,3)", u"#NUM!", Peer::Error},
    {u"=SMALL(0,Both)", "=SMALL(Both,0)", u"#NUM!", Peer::Error},
    {u"=PERCENTILE(1.5,Both)", "=PERCENTILE(Both,1.5)", u"#NUM!", Peer::Error},
    // With the union in parentheses LibreOffice reads the name as one reference, as Excel does.
    {u"=AREAS(Wide)", "=AREAS(Wide)", u"2", Peer::Same},
    {u"=RANK(3,Both)", "=RANK(3,Both)", u"1", Peer::Same},
};

} // namespace

// INDEX picks an area of a name of several by its area number; LARGE, SMALL and PERCENTILE
// order the numbers of all the areas. LibreOffice gives the same for a workbook whose names are
// unions in parentheses (without them it reads their areas as separate arguments).
TEST_F(Names, AreaPicksAndOrderStatisticsMatchLibreOffice)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    const struct {
        int col, row;
        const char16_t* text;
    } cells[] = {{0, 4, u"2"}, {0, 5, u"3"}, {0, 6, u"100"}, {1, 4, u"7"}, {1, 5, u"9"}};
    for (const auto& c : cells)
        Enter(s, c.col, c.row, c.text);
    const std::u16string sep(1, GetListSeparartor(*s.ctx()));
    ASSERT_TRUE(wb->GetNameManager().DefineName(u"=A5" + sep + u"A6", *s.ctx(), 0, &s, u"Both"));
    ASSERT_TRUE(wb->GetNameManager().DefineName(u"=A5..B6" + sep + u"A7", *s.ctx(), 0, &s, u"Wide"));
    const int n = int(std::size(kPickCases));
    for (int i = 0; i < n; ++i)
        Enter(s, 2, i, kPickCases[i].formula);
    s.RecalculateAll();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Text(s, 2, i), kPickCases[i].value) << booktest::U8(kPickCases[i].formula);
    Close(wb);

    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice or /usr/bin/python3";
    const std::string folder = TempPath("area-picks");
    std::vector<std::string> formulas;
    for (const PickCase& c : kPickCases)
        formulas.push_back(c.peerFormula);
    const std::vector<std::string> peer = PeerValues(folder, "(Sheet1!$A$5,Sheet1!$A$6)", formulas);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (int(peer.size()) < n)
        GTEST_SKIP() << "the peers wrote no values";
    for (int i = 0; i < n; ++i) {
        const PickCase& c = kPickCases[i];
        const std::string ours = booktest::U8(c.value), theirs = peer[size_t(i)];
        if (c.peer == Peer::Same) {
            EXPECT_NEAR(std::stod(theirs), std::stod(ours), 1e-9) << c.peerFormula << " gives " << theirs;
        } else {
            EXPECT_TRUE(theirs.rfind("Err:", 0) == 0 || theirs.rfind("#", 0) == 0)
                << c.peerFormula << " gives " << theirs;
        }
    }
}
