// What an .xls save keeps of a workbook: conditional formats and font sizes between whole
// points, validation rules, read back by us and by LibreOffice.
#include "apps/qvcalc/exchange/excel/tests/ExcelTesting.h"
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/workbook/tests/RulesTesting.h"
#include "support/qvcells/Parse.h"

#include <functional>
#include <regex>

using namespace exceltest;

namespace {

using booktest::kRuleFill;

class ExcelSaveBack : public booktest::PeerBookTest {
protected:
    void SetUp() override
    {
        PeerBookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        CSExcelExchange::ResetForTesting();
    }
    // Each condition as "operator formulas: set attributes".
    static std::string Conditions(CSDoc& sheet, int col, int row) { return booktest::RuleWords(sheet, col, row, true); }
    // A sheet whose A1:A5 have two rules (between 2 and 4: bold on a green fill; A1<B1, moved to
    // each cell: blue italic text), C2 one of its own (above 10: a thin bottom border and
    // strike-out), column E one (equal to 0: underlined) and G3:G4 one reading the cell above
    // and to the left (underlined).
    CSWorkbook* RulesBook()
    {
        CSWorkbook* wb = NewBook();
        CSDoc& s = *wb->GetSheet(0);
        booktest::AddRangeRules(s);
        Enter(s, 2, 1, u"20");
        Enter(s, 4, 2, u"0");
        Enter(s, 6, 2, u"5");
        Enter(s, 6, 3, u"1");
        CSFormat struck, underline;
        struck.Record().SetStrikeout(true);
        struck.Record().SetBottomBorder(1);
        underline.Record().SetUnderline(true);
        booktest::ApplyRule(s, {2, 1, 2, 1}, CSCOND_GREATER, u"=10", struck);
        // Off the sheet's corner, reading the cell above and to the left.
        booktest::ApplyRule(s, {6, 2, 6, 3}, CSCOND_FORMULA, u"=G3>F2", underline);
        booktest::ApplyRule(s, {4, 0, 4, 65535}, CSCOND_EQUAL, u"=0", underline);
        return wb;
    }
    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// Saved as .xls and opened again, every cell keeps its rules: operators, formulas moved to the
// cell, and what each format sets; the cells show them as before. Cells of one rectangle
// share one record's rules, a whole column's reach the cells the sheet uses.
TEST_F(ExcelSaveBack, ConditionalFormatsComeBack)
{
    CSWorkbook* wb = RulesBook();
    std::map<std::pair<int, int>, std::string> before;
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 6; ++row)
            before[{col, row}] = Conditions(*wb->GetSheet(0), col, row);
    ASSERT_EQ(before[std::pair(0, 2)], "1 2 4: bold fill 10; 0 A3<B3: italic text 12");
    // The file gives weight and slant together: a rule that sets one sets the other off.
    for (auto& [at, text] : before)
        text = std::regex_replace(std::regex_replace(text, std::regex(": bold"), ": bold upright"), std::regex(": italic"),
                                  ": plain italic");
    const std::string path = TempPath("rules.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *back->GetSheet(0);
    for (const auto& [at, text] : before) {
        // A line's rules reach the cells the sheet uses.
        if (at.first == 4 && !s.FindCell(WORD(at.second), BYTE(at.first)))
            continue;
        EXPECT_EQ(Conditions(s, at.first, at.second), text) << "column " << at.first << " row " << at.second;
    }
    EXPECT_EQ(Conditions(s, 2, 1), "5 10: strike bottom 1");
    EXPECT_EQ(Conditions(s, 4, 2), "3 0: underline");
    EXPECT_EQ(Conditions(s, 6, 2), "0 G3>F2: underline");
    EXPECT_EQ(Conditions(s, 6, 3), "0 G4>F3: underline");
    CSFormat shown;
    s.FindCell(2, 0)->GetConditionalDisplayFormat(shown);
    EXPECT_TRUE(shown.Record().IsBold());
    Close(back);
}

// LibreOffice reads the rules of our .xls: their ranges, conditions and formats.
TEST_F(ExcelSaveBack, LibreOfficeReadsOurConditionalFormats)
{
    if (!booktest::HaveSoffice())
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed";
    CSWorkbook* wb = RulesBook();
    const std::string path = folder + "/rules.xls";
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    ASSERT_TRUE(Convert({path}, "fods", folder + "/back"));
    const std::string fods = Slurp(folder + "/back/rules.fods");
    ASSERT_FALSE(fods.empty());
    const size_t from = fods.find("<calcext:conditional-formats>"), to = fods.find("</calcext:conditional-formats>");
    const std::string formats = from != std::string::npos && to != std::string::npos ? fods.substr(from, to - from) : "";
    ASSERT_FALSE(formats.empty()) << fods;
    for (const char* expected : {"A1:[^\"]*A5\"", "between\\(2,4\\)", "formula-is\\(\\[\\.A1\\]&lt;\\[\\.B1\\]\\)", "C2\"", "&gt;10",
                                 "E1:[^\"]*E65536\"", "=0",
                                 "G3:[^\"]*G4\"", "formula-is\\(\\[\\.G3\\]&gt;\\[\\.F2\\]\\)[^/]*base-cell-address=\"Sheet1.G3\""})
        EXPECT_TRUE(std::regex_search(formats, std::regex(expected))) << expected << "\n" << formats;
    // The styles the rules apply: bold on green, blue italic, strike-out over a bottom line,
    // underlined.
    auto style = [&](const std::string& name) {
        const size_t at = fods.find("style:display-name=\"Excel_CondFormat_" + name + "\"");
        return at == std::string::npos ? std::string() : fods.substr(at, fods.find("</style:style>", at) - at);
    };
    const std::vector<std::pair<std::string, std::vector<const char*>>> styles = {
        {"1_1_1", {"fo:font-weight=\"bold\"", "fo:background-color=\"#00ff00\""}},
        {"1_1_2", {"fo:color=\"#0000ff\"", "fo:font-style=\"italic\""}},
        {"1_2_1", {"style:text-line-through-style=\"solid\"", "fo:border-bottom=\"[^\"]*solid"}},
        {"1_3_1", {"style:text-underline-style=\"solid\""}},
    };
    for (const auto& [name, expected] : styles)
        for (const char* e : expected)
            EXPECT_TRUE(std::regex_search(style(name), std::regex(e))) << name << ": " << e << "\n" << style(name);
}

// A CF rule's references are stated at the top left cell of the CONDFMT's bounds: a relative
// row or column is its offset from there, in a plain reference (tRef, tArea) as in an N form,
// and moves with each cell of the ranges; an absolute one stays. Saved and opened again the
// rules are the same, and LibreOffice reads the file's rules as we do.
TEST_F(ExcelSaveBack, ConditionalFormatReferencesAreOffsetsFromTheTopLeftCell)
{
    // A formula rule (bold) of the tokens, over the ranges B2:B4 and C5:C6 (bounds B2:C6).
    auto book = [](const std::string& tokens) {
        const auto t = calctest::Unhex(tokens);
        Body font;
        for (int i = 0; i < 64; ++i)
            font.U8(0);
        font.U32(0xFFFFFFFF).U32(0).U16(700).U16(0).U8(0xFF).U8(0).U8(0).U8(0);
        font.U32(0xFFFFFFFF).U32(0).U32(0xFFFFFFFF).U32(1).U32(1).U32(0).U32(0).U32(0xFFFFFFFF).U32(0).U16(0);
        constexpr DWORD kUnchanged = 0xFFFF | 1u << 16 | 1u << 17 | 1u << 18 | 1u << 19, kFont = 1u << 26;
        StreamBuilder b;
        StreamBuilder::Sheet sheet{u"One", 0, {}};
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 6; ++col)
                sheet.records.push_back({0x0203, Body().Raw(Cell(row, col, 0)).F64(row * 10 + col + 1).b});
        sheet.records.push_back({0x01B0, Body().U16(1).U16(0).U16(1).U16(5).U16(1).U16(2).U16(2).U16(1).U16(3).U16(1)
                                             .U16(1).U16(4).U16(5).U16(2).U16(2).b});
        sheet.records.push_back({0x01B1, Body().U8(2).U8(0).U16(unsigned(t.size())).U16(0).U32(kUnchanged | kFont)
                                             .U16(2).Raw(font.b).Raw(t).b});
        b.sheets.push_back(sheet);
        return b.Build();
    };
    const struct {
        const char* what;
        const char* tokens;
        const char* texts; // the rule at B2, B3, B4, C5 and C6
        const char* bold;  // which of them show bold (each cell holds 10 * row + column + 1)
        const char* peer;  // LibreOffice's reading at B2
    } cases[] = {
        {"tRef, relative", "440100" "02C0" "1E2800" "0D", "D3>40 D4>40 D5>40 E6>40 E7>40", "--BBB", "[.D3]&gt;40"},
        {"tRef, absolute column", "440100" "0280" "1E2800" "0D", "$C3>40 $C4>40 $C5>40 $C6>40 $C7>40", "--BBB",
         "[.$C3]&gt;40"},
        {"tRef, absolute", "440100" "0200" "1E2800" "0D", "$C$2>40 $C$2>40 $C$2>40 $C$2>40 $C$2>40", "-----",
         "[.$C$2]&gt;40"},
        {"tRefN", "4C0000" "01C0" "1E2800" "0D", "C2>40 C3>40 C4>40 D5>40 D6>40", "---BB", "[.C2]&gt;40"},
        {"tArea, relative", "2501000100" "02C0" "03C0" "42010400" "1E5000" "0D",
         "SUM(D3..E3)>80 SUM(D4..E4)>80 SUM(D5..E5)>80 SUM(E6..F6)>80 SUM(E7..F7)>80", "--BBB",
         "SUM([.D3:.E3])&gt;80"},
        {"tAreaN", "2D00000000" "01C0" "02C0" "42010400" "1E5000" "0D",
         "SUM(C2..D2)>80 SUM(C3..D3)>80 SUM(C4..D4)>80 SUM(D5..E5)>80 SUM(D6..E6)>80", "---BB",
         "SUM([.C2:.D2])&gt;80"},
    };
    const std::pair<int, int> places[] = {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}};
    auto read = [&](CSWorkbook* wb, std::string& texts, std::string& bold) {
        CSDoc& s = *wb->GetSheet(0);
        for (const auto& [col, row] : places) {
            const CSConditionalFormat* f = s.GetConditionalFormatAt(col, row);
            texts += (texts.empty() ? "" : " ") +
                     (f && f->GetConditionCount() ? booktest::U8(f->GetCondition(0)->first->PrintText(*s.ctx())) : "none");
            CSFormat shown;
            s.FindCell(WORD(row), BYTE(col))->GetConditionalDisplayFormat(shown);
            bold += shown.Record().IsBold() ? "B" : "-";
        }
    };
    std::vector<std::string> sources;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string path = folder + "/cf-refs-" + std::to_string(i) + ".xls";
        booktest::WriteStreams(path, {{u"Workbook", book(c.tokens)}});
        sources.push_back(path);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        std::string texts, bold;
        read(wb, texts, bold);
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_EQ(bold, c.bold) << c.what;
        const std::string saved = TempPath("cf-refs-saved.xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved))) << c.what;
        Close(wb);
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(saved))) << c.what;
        std::string againTexts, againBold;
        read(back, againTexts, againBold);
        EXPECT_EQ(againTexts, c.texts) << c.what << ", saved";
        EXPECT_EQ(againBold, c.bold) << c.what << ", saved";
        Close(back);
    }
    if (!booktest::HaveSoffice())
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed: its reading of the rules is not checked";
    const std::string out = folder + "/back";
    ASSERT_TRUE(Convert(sources, "fods", out));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::ifstream in(out + "/cf-refs-" + std::to_string(i) + ".fods");
        const std::string fods((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string expected = std::string("calcext:value=\"formula-is(") + cases[i].peer + ")\"";
        EXPECT_NE(fods.find(expected), std::string::npos) << cases[i].what << ": " << expected;
    }
}

// A CONDFMT holds three CF records: a range of more conditions saves its first three, and the
// save says which ranges lost how many; ranges of three or fewer go whole and unnamed. Read
// back by us and by LibreOffice, the first three are there.
TEST_F(ExcelSaveBack, ARangeKeepsThreeConditionsAndTheSaveSaysWhatWentMissing)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            Enter(*s, col, row, Digits(size_t(row + 1)).c_str());
    cells::CTX& ctx = *s->ctx();
    auto rules = [&](int count, const CSRange& area) {
        CSConditionalFormat cf;
        for (int i = 1; i <= count; ++i) {
            auto c = CSConditionalFormat::NewCondition();
            c->op = CSCOND_EQUAL;
            c->first.reset(ParseFormula(ctx, (u"=" + Digits(size_t(i))).c_str()));
            CSFormat fill;
            fill.Record().SetBackground(BYTE(kRuleFill + i));
            c->format = std::make_unique<CSFormat>(fill);
            cf.AddCondition(std::move(c));
        }
        cf.SetWord(DWORD(area.top) * 256 + DWORD(area.left));
        s->ApplyConditionalFormats(CSRangeNode(s, area), &cf);
    };
    rules(5, {0, 0, 0, 4});
    rules(3, {2, 0, 2, 4});
    rules(4, {4, 1, 4, 1});
    const std::string path = folder + "/four.xls";
    booktest::Shown().clear();
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    ASSERT_EQ(booktest::Shown().size(), 1u);
    const std::string said = booktest::U8(booktest::Shown()[0]);
    EXPECT_NE(said.find("Sheet Sheet1, A1:A5: 2 conditions past the first three"), std::string::npos) << said;
    EXPECT_NE(said.find("Sheet Sheet1, E2: 1 condition past the first three"), std::string::npos) << said;
    EXPECT_EQ(said.find("C1"), std::string::npos) << said;
    // Each CONDFMT counts the CF records after it, three at most.
    const std::vector<BYTE> image = booktest::ReadStreams(path, {u"Workbook"}).at(u"Workbook");
    biff::RecordWalker walk(image, 0);
    biff::Record rec;
    std::vector<std::pair<int, int>> counts; // stated, following
    while (walk.Next(rec)) {
        if (rec.id == 0x01B0)
            counts.push_back({biff::Cursor(rec.data).U16(), 0});
        else if (rec.id == 0x01B1 && !counts.empty())
            ++counts.back().second;
    }
    EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{3, 3}, {3, 3}, {3, 3}}));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    for (auto [col, row] : {std::pair(0, 0), std::pair(0, 4), std::pair(2, 3), std::pair(4, 1)})
        EXPECT_EQ(Conditions(*back->GetSheet(0), col, row),
                  "3 1: fill " + std::to_string(kRuleFill + 1) + "; 3 2: fill " + std::to_string(kRuleFill + 2) +
                      "; 3 3: fill " + std::to_string(kRuleFill + 3))
            << col << "," << row;
    Close(back);
    if (!booktest::HaveSoffice())
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed: its reading of the rules is not checked";
    ASSERT_TRUE(Convert({path}, "fods", folder + "/back"));
    const std::string fods = Slurp(folder + "/back/four.fods");
    for (const char* range : {"A1:[^\"]*A5\"", "C1:[^\"]*C5\"", "E2\""}) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(fods, m,
                                      std::regex(std::string("<calcext:conditional-format calcext:target-range-address=\"[^\"]*") +
                                                 range + ">([\\s\\S]*?)</calcext:conditional-format>")))
            << range;
        const std::string conditions = m[1];
        size_t n = 0;
        for (size_t at = conditions.find("<calcext:condition "); at != std::string::npos;
             at = conditions.find("<calcext:condition ", at + 1))
            ++n;
        EXPECT_EQ(n, 3u) << range;
        EXPECT_NE(conditions.find("calcext:value=\"=3\""), std::string::npos) << range << conditions;
    }
}

// Each NUMBER record's cell of the saved file's first sheet by its value: its place and the
// height in twentieths of a point of the font it shows.
struct NumberAt {
    int col = 0, row = 0, height = 0;
    bool operator==(const NumberAt&) const = default;
};

std::ostream& operator<<(std::ostream& out, const NumberAt& n)
{
    return out << "col " << n.col << " row " << n.row << " height " << n.height;
}

std::map<double, NumberAt> NumberFonts(const std::string& path)
{
    const std::vector<BYTE> image = booktest::ReadStreams(path, {u"Workbook"}).at(u"Workbook");
    biff::RecordWalker walk(image, 0);
    biff::Record rec;
    std::vector<int> fonts, xfs;
    std::map<double, NumberAt> cells;
    while (walk.Next(rec)) {
        biff::Cursor in(rec.data);
        if (rec.id == 0x0031) {
            if (fonts.size() == 4)
                fonts.push_back(0); // there is no font 4
            fonts.push_back(in.U16());
        } else if (rec.id == 0x00E0) {
            xfs.push_back(in.U16());
        } else if (rec.id == 0x0203) {
            const int row = in.U16(), col = in.U16();
            const size_t xf = in.U16();
            const double value = in.F64();
            cells[value] = {col, row, xf < xfs.size() && size_t(xfs[xf]) < fonts.size() ? fonts[size_t(xfs[xf])] : -1};
        }
    }
    return cells;
}

// The height in twentieths of a point of the font each NUMBER record's cell of the saved
// file's first sheet shows, by row.
std::map<int, int> NumberFontHeights(const std::string& path)
{
    std::map<int, int> rows;
    for (const auto& [value, cell] : NumberFonts(path))
        rows[cell.row] = cell.height;
    return rows;
}

// A font of 8.5 points keeps its half point through a save, and another, while the cell shows
// the font at 8 points; a cell given another size takes it whole, and one of whole points
// stays so.
TEST_F(ExcelSaveBack, FontSizesBetweenWholePointsComeBack)
{
    StreamBuilder book;
    auto font = [](unsigned height) {
        return Body().U16(height).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).Str8(u"Arial").b;
    };
    book.fonts = {font(200), font(200), font(200), font(170), font(230)};
    book.xfs = {Xf(0, 5), Xf(0, 6), Xf(0, 0)};
    book.sheets.push_back({u"One", 0, {}});
    const int xfOfRow[4] = {2, 2, 3, 4};
    for (int row = 0; row < 4; ++row)
        book.sheets[0].records.push_back({0x0203, Body().Raw(Cell(row, 0, xfOfRow[row])).F64(row + 1).b});
    const std::string first = TempPath("half.xls"), second = TempPath("half-again.xls"), third = TempPath("half-third.xls");
    booktest::WriteStreams(first, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(first)));
    CSDoc& s = *wb->GetSheet(0);
    CSFormat twelve;
    twelve.Record().size = 12;
    twelve.Record().flags |= CSCF_SIZE;
    s.ApplyFormatToRange(CSRange{0, 1, 0, 1}, twelve, nullptr);
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(second)));
    Close(wb);
    const std::map<int, int> expected = {{0, 170}, {1, 240}, {2, 230}, {3, 200}};
    EXPECT_EQ(NumberFontHeights(second), expected);
    // Opened again (the cells show whole points) and saved once more.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(second)));
    CSFormat shown;
    back->GetSheet(0)->FindCell(0, 0)->GetDisplayFormat(shown, false);
    EXPECT_EQ(shown.Record().size, 8);
    ASSERT_TRUE(back->OnSaveDocument(booktest::Path16(third)));
    Close(back);
    EXPECT_EQ(NumberFontHeights(third), expected);
    if (!booktest::HaveSoffice())
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed: its reading of the sizes is not checked";
    ASSERT_TRUE(Convert({third}, "fods", folder + "/back"));
    const std::string fods = Slurp(folder + "/back/" + std::filesystem::path(third).stem().string() + ".fods");
    EXPECT_NE(fods.find("fo:font-size=\"8.5pt\""), std::string::npos);
    EXPECT_NE(fods.find("fo:font-size=\"11.5pt\""), std::string::npos);
}


// A size between whole points is the cell's format's: it goes with the cell an edit moves
// (lines put in or taken out before it, a sort, a move) into the saved file, and LibreOffice
// reads it at that cell.
TEST_F(ExcelSaveBack, SizesBetweenWholePointsGoWithTheirCells)
{
    // A1:A4 hold 1-4 at 8.5, 10, 11.5 and 10 points.
    StreamBuilder book;
    auto font = [](unsigned height) {
        return Body().U16(height).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).Str8(u"Arial").b;
    };
    book.fonts = {font(200), font(200), font(200), font(170), font(230)};
    book.xfs = {Xf(0, 5), Xf(0, 6)};
    book.sheets.push_back({u"One", 0, {}});
    const int xfOfRow[4] = {2, 0, 3, 0};
    for (int row = 0; row < 4; ++row)
        book.sheets[0].records.push_back({0x0203, Body().Raw(Cell(row, 0, xfOfRow[row])).F64(row + 1).b});
    const std::string source = TempPath("travel.xls");
    booktest::WriteStreams(source, {{u"Workbook", book.Build()}});
    CSSortRecord descending;
    descending.range = {0, 0, 0, 3};
    descending.keys[0].position = 0;
    descending.keys[0].ascending = 0;
    const struct {
        const char* edit;
        std::function<void(CSDoc&)> run;
        std::map<double, NumberAt> expected;
    } cases[] = {
        {"row put in above", [](CSDoc& s) { s.InsertCells({0, 0, s.GetLastColumn(), 0}, false); },
         {{1, {0, 1, 170}}, {2, {0, 2, 200}}, {3, {0, 3, 230}}, {4, {0, 4, 200}}}},
        {"column put in before", [](CSDoc& s) { s.InsertCells({0, 0, 0, s.GetLastRow()}, true); },
         {{1, {1, 0, 170}}, {2, {1, 1, 200}}, {3, {1, 2, 230}}, {4, {1, 3, 200}}}},
        {"row taken out between", [](CSDoc& s) { s.DeleteCells({0, 1, s.GetLastColumn(), 1}, false); },
         {{1, {0, 0, 170}}, {3, {0, 1, 230}}, {4, {0, 2, 200}}}},
        {"sorted descending", [&](CSDoc& s) { s.SortRange(descending.range, descending); },
         {{4, {0, 0, 200}}, {3, {0, 1, 230}}, {2, {0, 2, 200}}, {1, {0, 3, 170}}}},
        {"moved", [](CSDoc& s) { s.MoveCells({0, 0, 0, 3}, 2, 1, 0, 0); },
         {{1, {2, 1, 170}}, {2, {2, 2, 200}}, {3, {2, 3, 230}}, {4, {2, 4, 200}}}},
    };
    std::vector<std::string> saved;
    for (const auto& c : cases) {
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(source))) << c.edit;
        c.run(*wb->GetSheet(0));
        const std::string path = folder + "/" + std::to_string(saved.size()) + ".xls";
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path))) << c.edit;
        Close(wb);
        EXPECT_EQ(NumberFonts(path), c.expected) << c.edit;
        // Opened again, the cells show those sizes.
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path))) << c.edit;
        for (const auto& [value, at] : c.expected) {
            CSFormat shown;
            const CSCell* cell = back->GetSheet(0)->FindCell(WORD(at.row), BYTE(at.col));
            ASSERT_NE(cell, nullptr) << c.edit << " " << value;
            cell->GetDisplayFormat(shown, false);
            EXPECT_EQ(shown.Record().SizeTwips(), at.height) << c.edit << " " << value;
        }
        Close(back);
        saved.push_back(path);
    }
    if (!booktest::HaveSoffice())
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed: its reading of the sizes is not checked";
    ASSERT_TRUE(Convert(saved, "fods", folder + "/back"));
    for (size_t i = 0; i < saved.size(); ++i) {
        const std::map<std::string, std::string> sizes =
            booktest::FodsNumberFontSizes(Slurp(folder + "/back/" + std::to_string(i) + ".fods"));
        EXPECT_EQ(sizes.count("1") ? sizes.at("1") : "none", "8.5pt") << cases[i].edit;
        EXPECT_EQ(sizes.count("3") ? sizes.at("3") : "none", "11.5pt") << cases[i].edit;
    }
}

} // namespace

// A validation rule's references are stated at the first cell of its first range, as a
// conditional format's are: a relative row or column is an offset from there, in a plain
// reference as in an N form, and moves with each cell of the ranges; an absolute one stays.
// Saved and opened again the rules are the same, and LibreOffice reads our file's rules as it
// reads the original's.
TEST_F(ExcelSaveBack, ValidationReferencesAreOffsetsFromTheFirstCell)
{
    // A custom rule (type 7) of the tokens over the ranges B2:B4 and C5:C6.
    auto book = [](const std::string& tokens) {
        const auto t = calctest::Unhex(tokens);
        StreamBuilder b;
        StreamBuilder::Sheet sheet{u"One", 0, {}};
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 6; ++col)
                sheet.records.push_back({0x0203, Body().Raw(Cell(row, col, 0)).F64(row * 10 + col + 1).b});
        sheet.records.push_back({0x01B2, Body().U16(4).U32(0).U32(0).U32(0xFFFFFFFF).U32(1).b});
        sheet.records.push_back({0x01BE, Body().U32(7 | 0x80000).Str16(u"").Str16(u"").Str16(u"").Str16(u"")
                                             .U16(unsigned(t.size())).U16(0).Raw(t).U16(0).U16(0)
                                             .U16(2).U16(1).U16(3).U16(1).U16(1).U16(4).U16(5).U16(2).U16(2).b});
        b.sheets.push_back(sheet);
        return b.Build();
    };
    const struct {
        const char* what;
        const char* tokens;
        const char* texts; // the rule at B2, B3, B4, C5 and C6
        const char* peer;  // LibreOffice's reading at B2
    } cases[] = {
        {"tRef, relative", "440100" "02C0" "1E2800" "0D", "=D3>40 =D4>40 =D5>40 =E6>40 =E7>40", "[.D3]&gt;40"},
        {"tRef, absolute row", "440100" "0240" "1E2800" "0D", "=D$2>40 =D$2>40 =D$2>40 =E$2>40 =E$2>40", "[.D$2]&gt;40"},
        {"tRef, absolute", "440100" "0200" "1E2800" "0D", "=$C$2>40 =$C$2>40 =$C$2>40 =$C$2>40 =$C$2>40",
         "[.$C$2]&gt;40"},
        {"tRefN", "4C0000" "01C0" "1E2800" "0D", "=C2>40 =C3>40 =C4>40 =D5>40 =D6>40", "[.C2]&gt;40"},
        {"tArea, relative", "2501000100" "02C0" "03C0" "42010400" "1E5000" "0D",
         "=SUM(D3..E3)>80 =SUM(D4..E4)>80 =SUM(D5..E5)>80 =SUM(E6..F6)>80 =SUM(E7..F7)>80", "SUM([.D3:.E3])&gt;80"},
    };
    const std::pair<int, int> places[] = {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}};
    auto read = [&](CSWorkbook* wb) {
        CSDoc& s = *wb->GetSheet(0);
        std::string texts;
        for (const auto& [col, row] : places) {
            const CSValidationRule* rule = s.GetValidationRule(col, row);
            texts += (texts.empty() ? "" : " ") + (rule ? booktest::U8(rule->formula1) : std::string("none"));
        }
        return texts;
    };
    std::vector<std::string> files;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string path = folder + "/dv-refs-" + std::to_string(i) + ".xls";
        booktest::WriteStreams(path, {{u"Workbook", book(c.tokens)}});
        files.push_back(path);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        EXPECT_EQ(read(wb), c.texts) << c.what;
        const std::string saved = folder + "/dv-saved-" + std::to_string(i) + ".xls";
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved))) << c.what;
        Close(wb);
        files.push_back(saved);
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(saved))) << c.what;
        EXPECT_EQ(read(back), c.texts) << c.what << ", saved";
        Close(back);
    }
    if (!booktest::HaveSoffice())
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed: its reading of the rules is not checked";
    const std::string out = folder + "/back";
    ASSERT_TRUE(Convert(files, "fods", out));
    for (size_t i = 0; i < std::size(cases); ++i)
        for (const char* stem : {"/dv-refs-", "/dv-saved-"}) {
            std::ifstream in(out + stem + std::to_string(i) + ".fods");
            const std::string fods((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::smatch m;
            ASSERT_TRUE(std::regex_search(fods, m, std::regex("<table:content-validation [^>]*B2\"[^>]*>|<table:content-validation [^>]*>")))
                << cases[i].what << stem;
            EXPECT_NE(fods.find(cases[i].peer), std::string::npos) << cases[i].what << stem << ": " << m.str();
        }
}
