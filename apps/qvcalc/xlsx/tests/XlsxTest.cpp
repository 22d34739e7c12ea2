#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/exchange/excel/LaterFunctions.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "apps/qvcalc/xlsx/PageTextBlock.h"
#include "apps/qvcalc/xlsx/SheetPassword.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/sheet/CellTransfer.h"
#include "platform/gdi/Gdi.h"
#include "support/pkgzip/Package.h"
#include "support/pkgzip/tests/WrongChecksum.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"

#include "ooxml_type_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

using booktest::BookTest;
using booktest::Path16;
using booktest::Shown;

namespace {

class Xlsx : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        InstallXlsxRoute();
    }
    static bool Has(const char* path) { return access(path, X_OK) == 0; }
    // Runs a Python script under Debian's interpreter; its standard output.
    std::string Python(const std::string& script, int* status = nullptr)
    {
        const std::string file = TempPath("script.py");
        std::ofstream(file) << script;
        const std::string out = TempPath("script.out");
        const int rc = std::system(("/usr/bin/python3 " + file + " > " + out + " 2>&1").c_str());
        if (status)
            *status = rc;
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }
    static bool HasOpenpyxl()
    {
        return access("/usr/bin/python3", X_OK) == 0 && std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") == 0;
    }
    // A package with one workbook part naming the sheets, their parts, optional styles, theme,
    // workbook elements after the sheets (definedNames) and shared strings (the sst's content).
    static void MakePackage(const std::string& path, const std::vector<std::string>& sheets,
                            const std::string& styles = {}, const std::string& theme = {},
                            const std::string& afterSheets = {}, const std::string& sharedStrings = {})
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const std::u16string type = u"application/vnd.openxmlformats-officedocument.spreadsheetml.";
        auto* book = p->create_part(u"/xl/workbook.xml", type + u"sheet.main+xml");
        p->relationships().add(book, rel + u"officeDocument");
        std::string entries;
        for (size_t i = 0; i < sheets.size(); ++i) {
            const std::u16string n = qvwin::FromUtf8(std::to_string(i + 1));
            auto* part = p->create_part(u"/xl/worksheets/sheet" + n + u".xml", type + u"worksheet+xml");
            const std::string id = booktest::U8(book->relationships().add(part, rel + u"worksheet")->id());
            entries += "<sheet name=\"S" + std::to_string(i + 1) + "\" sheetId=\"" + std::to_string(i + 1) +
                       "\" r:id=\"" + id + "\"/>";
            part->stream()->write("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                  sheets[i] + "</worksheet>");
        }
        if (!styles.empty()) {
            auto* part = p->create_part(u"/xl/styles.xml", type + u"styles+xml");
            book->relationships().add(part, rel + u"styles");
            part->stream()->write("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                  styles + "</styleSheet>");
        }
        if (!sharedStrings.empty()) {
            auto* part = p->create_part(u"/xl/sharedStrings.xml", type + u"sharedStrings+xml");
            book->relationships().add(part, rel + u"sharedStrings");
            part->stream()->write("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                  sharedStrings + "</sst>");
        }
        if (!theme.empty()) {
            auto* part = p->create_part(u"/xl/theme/theme1.xml", u"application/vnd.openxmlformats-officedocument.theme+xml");
            book->relationships().add(part, rel + u"theme");
            part->stream()->write(theme);
        }
        book->stream()->write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets>" + entries + "</sheets>" + afterSheets + "</workbook>");
        ASSERT_TRUE(p->commit() & 1);
    }
    // The text of a part of a package, empty when absent.
    static std::string PartText(const std::string& path, std::u16string_view name)
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        for (pkgzip::Part* part : p->parts())
            if (part->name().str() == name) {
                auto bytes = part->stream()->content();
                return std::string(bytes.begin(), bytes.end());
            }
        return {};
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    static std::u16string Formula(CSDoc& sheet, int col, int row)
    {
        CSCell* cell = sheet.FindCell(WORD(row), BYTE(col));
        return cell ? cell->GetFormulaString(*sheet.ctx()) : u"";
    }
    // Whether a part's text validates against sml.xsd (true when xmllint or the schemas are not
    // there).
    bool ValidSml(const std::string& text)
    {
        const std::string schema = std::string(qv_source_root) + "/data/ooxml/sml.xsd";
        if (!Has("/usr/bin/xmllint") || access(schema.c_str(), R_OK) != 0)
            return true;
        const std::string file = TempPath("part.xml");
        booktest::WriteFile(file, std::vector<BYTE>(text.begin(), text.end()));
        return std::system(("/usr/bin/xmllint --noout --schema " + schema + " " + file + " > /dev/null 2>&1").c_str()) == 0;
    }
    // A workbook whose first sheet has conditional formats: A1:A5 (values 1 to 5, B1 3) with a
    // range and a formula condition, column D with one of its own.
    CSWorkbook* RulesBook()
    {
        CSWorkbook* wb = NewBook();
        CSDoc* s = wb->GetSheet(0);
        for (int row = 0; row < 5; ++row)
            Enter(*s, 0, row, Decimal16(row + 1).c_str());
        Enter(*s, 1, 0, u"3");
        Enter(*s, 3, 0, u"20");
        cells::CTX& ctx = *s->ctx();
        auto condition = [&](BYTE op, const char16_t* first, const char16_t* second, const CSFormat& format) {
            auto c = CSConditionalFormat::NewCondition();
            c->op = op;
            c->first.reset(ParseFormula(ctx, first));
            if (second)
                c->second.reset(ParseFormula(ctx, second));
            c->format = std::make_unique<CSFormat>(format);
            return c;
        };
        CSFormat bold, italic, underline;
        bold.Record().SetBold(true);
        bold.Record().SetBackground(kRuleFill);
        italic.Record().SetItalic(true);
        italic.Record().SetTextColor(kRuleText);
        underline.Record().SetUnderline(true);
        underline.Record().SetBottomBorder(1);
        CSConditionalFormat range;
        range.AddCondition(condition(CSCOND_BETWEEN, u"=2", u"=4", bold));
        range.AddCondition(condition(CSCOND_FORMULA, u"=A1<B1", nullptr, italic));
        range.SetWord(0);
        s->ApplyConditionalFormats(CSRangeNode(s, {0, 0, 0, 4}), &range);
        CSConditionalFormat column;
        column.AddCondition(condition(CSCOND_GREATER, u"=10", nullptr, underline));
        column.SetWord(3);
        s->ApplyConditionalFormats(CSRangeNode(s, {3, 0, 3, s->GetLastRow()}), &column);
        return wb;
    }
    static std::u16string Decimal16(int n) { return qvwin::FromUtf8(std::to_string(n)); }
    // The conditions of a cell in words: operator and formulas per condition.
    static std::string Conditions(CSDoc& sheet, int col, int row)
    {
        const CSConditionalFormat* cf = sheet.GetConditionalFormatAt(col, row);
        if (!cf)
            return "none";
        std::string out;
        for (int i = 0; i < cf->GetConditionCount(); ++i) {
            const CSCondition& c = *cf->GetCondition(i);
            out += (i ? "; " : "") + std::to_string(c.op);
            for (const CCFormula* f : {c.first.get(), c.second.get()})
                if (f)
                    out += " " + booktest::U8(f->PrintText(*sheet.ctx()));
        }
        return out;
    }
    static constexpr BYTE kRuleFill = 10, kRuleText = 12;
    // A workbook whose first sheet has validation rules, each set over its cells as the
    // validation dialog sets them (criteria moved from the first cell): B2:B4 a whole number
    // between 1 and 10 with a warning, C2 a list with an input message, D2:D3 a custom formula,
    // E2 a decimal above an absolute reference.
    CSWorkbook* ValidationBook()
    {
        CSWorkbook* wb = NewBook();
        CSDoc* s = wb->GetSheet(0);
        Enter(*s, 0, 0, u"2");
        cells::CTX& ctx = *s->ctx();
        auto put = [&](const CSValidationRule& rule, const CSRange& area) {
            for (int row = area.top; row <= area.bottom; ++row)
                for (int col = area.left; col <= area.right; ++col) {
                    CSValidationRule moved(rule);
                    moved.OffsetFormulaTexts(col, row, area.left, area.top, ctx);
                    s->SetValidationRule(col, row, moved);
                }
        };
        CSValidationRule whole;
        whole.type = CSVT_WHOLE;
        whole.op = CSVO_BETWEEN;
        whole.formula1 = u"1";
        whole.formula2 = u"10";
        whole.ignoreBlank = 1;
        whole.showError = 1;
        whole.errorStyle = CSVS_WARNING;
        whole.errorTitle = u"Range";
        whole.errorMessage = u"1 to 10 \"only\"";
        put(whole, {1, 1, 1, 3});
        CSValidationRule list;
        list.type = CSVT_LIST;
        const std::u16string separator(1, GetListSeparartor(ctx));
        list.formula1 = u"a" + separator + u"b" + separator + u"c";
        list.inCellList = 1;
        list.showInput = 1;
        list.inputTitle = u"Pick";
        list.inputMessage = u"one of three";
        put(list, {2, 1, 2, 1});
        CSValidationRule custom;
        custom.type = CSVT_CUSTOM;
        custom.formula1 = u"=D2>A1";
        put(custom, {3, 1, 3, 2});
        CSValidationRule decimal;
        decimal.type = CSVT_DECIMAL;
        decimal.op = CSVO_GREATER;
        decimal.formula1 = u"=$A$1";
        put(decimal, {4, 1, 4, 1});
        return wb;
    }
    // A cell's rule in words: type, operator, criteria, flags, messages.
    static std::string Rule(CSDoc& sheet, int col, int row)
    {
        const CSValidationRule* r = sheet.GetValidationRule(col, row);
        if (!r)
            return "none";
        return std::to_string(r->type) + " " + std::to_string(r->op) + " [" + booktest::U8(r->formula1) + "] [" +
               booktest::U8(r->formula2) + "] " + std::to_string(r->ignoreBlank) + std::to_string(r->inCellList) +
               std::to_string(r->showInput) + std::to_string(r->showError) + std::to_string(r->errorStyle) + " " +
               booktest::U8(r->inputTitle + u"/" + r->inputMessage + u"/" + r->errorTitle + u"/" + r->errorMessage);
    }
    // Whether the rule of the cell takes the entry, as the sheet answers an entry (a refused one
    // puts the cell's contents back).
    static bool Accepts(CSDoc& sheet, int col, int row, const char16_t* text)
    {
        CSValidationRule* rule = sheet.GetValidationRule(col, row);
        if (!rule)
            return false;
        int refused = 0;
        CSDoc::SetValidationHooks([&](const CSValidationRule&) { ++refused; return IDCANCEL; }, nullptr);
        const BYTE shown = rule->showError;
        rule->showError = 1;
        sheet.SetCellText(col, row, text);
        if (CSValidationRule* after = sheet.GetValidationRule(col, row))
            after->showError = shown;
        CSDoc::SetValidationHooks(nullptr, nullptr);
        return refused == 0;
    }
    // Type, operator and criteria only.
    static std::string Criteria(CSDoc& sheet, int col, int row)
    {
        const std::string rule = Rule(sheet, col, row);
        return rule.substr(0, rule.rfind("] ") + 1);
    }
    // A workbook with every kind of value, formulas, formats, a merge and sheet settings.
    CSWorkbook* SampleBook(const std::u16string& dataName = u"My Data")
    {
        CSAppSettings::Get().worksheetCount = 2;
        CSWorkbook* wb = NewBook();
        CSDoc* s = wb->GetSheet(0);
        wb->RenameSheet(1, dataName);
        CSDoc* data = wb->GetSheet(1);
        Enter(*s, 0, 0, u"Name");
        Enter(*s, 1, 0, u"Name");
        Enter(*s, 0, 1, u"3.5");
        Enter(*s, 1, 1, u"=A2*2");
        Enter(*s, 2, 1, (u"=$A$2+'" + dataName + u"'!B3").c_str());
        Enter(*s, 3, 1, u"=1-(2-3)");
        Enter(*s, 4, 1, u"=1/0");
        Enter(*s, 5, 1, u"=\"a\"&\"b\"");
        Enter(*s, 6, 1, u"=SUM(A2..B2)");
        Enter(*data, 1, 2, u"10");
        CSFormat bold;
        bold.Record().SetBold(true);
        bold.Record().SetBackground(5);
        bold.Record().SetLeftBorder(9);
        bold.Engine().SetNumberFormat(getBuiltInNumberFormat(2));
        s->ApplyFormatToRange({0, 1, 0, 1}, bold, nullptr);
        s->MergeCells({0, 3, 1, 4}, nullptr);
        s->SetColumnWidth(2, 150);
        s->HideColumnRange(8, 9);
        s->SetFrozenPanes(0, 3);
        s->SetZoom(75);
        wb->HideActiveSheet();
        wb->SetActiveSheet(1);
        wb->AddDefinedName(u"Total", u"=A2");
        CSCell* noted = s->FindCell(0, 0);
        auto comment = std::make_unique<CSCommentData>(noted);
        comment->SetText(u"first");
        noted->SetComment(std::move(comment));
        return wb;
    }
};

TEST(XlsxFormula, TranslatesSpreadsheetMLToTheEngine)
{
    const struct {
        std::u16string_view in, out;
    } cases[] = {
        {u"SUM(Sheet1!A1:B2)", u"=SUM(Sheet1!A1..B2)"},
        {u"'My Sheet'!A1", u"=My_Sheet!A1"},
        {u"'2010'!A1", u"=_2010!A1"},
        {u"2010!A1", u"=_2010!A1"},
        {u"$A$1+B$2", u"=$A$1+B$2"},
        {u"PMT(0.05,10,-1000)", u"=PMT(1000,0.05,10)"},
        {u"PMT(0.05,10,A1)", u"=PMT(-A1,0.05,10)"},
        {u"PMT(0.05,10,A1+B1)", u"=PMT(-(A1+B1),0.05,10)"},
        {u"PMT(0.05,10,A1,0,0)", u"=PMT(-A1,0.05,10)"},
        {u"PMT(0.05,10,A1,5)", u"=(PMT(-(A1+5/(1+0.05)^10),0.05,10))"},
        {u"FV(B1,C1,A1,,1)", u"=(FV(-(A1*(1+B1)),B1,C1))"},
        {u"PV(B1,C1,A1,D1,E1)", u"=(PV(-(A1*IF(E1,1+B1,1)),B1,C1)-D1/(1+B1)^C1)"},
        {u"_xlfn.CONCAT(\"a\",A1)", u"=CONCAT(\"a\",A1)"},
        {u"_xlfn.STDEV.S(A1:A9)", u"=STD(A1..A9)"},
        {u"LARGE(A1:A9,2)", u"=LARGE(2,A1..A9)"},
        {u"NORMDIST(1,0,1,TRUE)", u"=NORMDIST(1,0,1,TRUE)"},
        {u"SUMPRODUCT(A1:A3,B1:B3)", u"=SUMTIMES(A1..A3,B1..B3)"},
        {u"sum(A1)", u"=sum(A1)"},
        {u"{1,2;3,4}", u"={1,2;3,4}"},
        {u"{5}", u"=5"},
        {u"\"say \"\"hi\"\"\"", u"=\"say \"\"hi\"\"\""},
        {u"\"a\\b\"", u"=\"a\\b\""},
        {u"A1+B1&C1", u"=A1+B1&C1"},
        {u"#DIV/0!", u"=#DIV/0!"},
        {u"Sheet1!A1:B2,Sheet1!C3", u"=Sheet1!A1..B2,Sheet1!C3"},
        {u"\"Größe\"&Überschuss", u"=\"Größe\"&Überschuss"},
        {u"SUM(A1:A2", u""},
        {u"[1]Sheet1!A1", u""},
        {u"1+", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateFormula(c.in, true), c.out) << booktest::U8(c.in);
    // A failed translation leaves nothing behind for the next one.
    EXPECT_EQ(TranslateFormula(u"(1", false), u"");
    EXPECT_EQ(TranslateFormula(u"1+2", false), u"1+2");
    // The engine reads what the translation gives.
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    for (const char16_t* text : {u"=SUM(A1..B2)*2", u"=PMT(1000,0.05,10)", u"={1,2;3,4}", u"=A1+B1&C1"}) {
        std::unique_ptr<CCFormula> f(ParseFormula(ctx, text));
        EXPECT_NE(f, nullptr) << booktest::U8(text);
    }
}

// Every name of the stored-names table reads in both formats as the engine's function, with
// or without its prefix, and the one written for an engine function is what both read back.
TEST_F(Xlsx, EveryStoredFunctionNameReadsInBothFormatsAndWritesBack)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    std::set<std::u16string_view> written;
    int row = 10;
    for (const StoredFunctionName& f : StoredFunctionNames()) {
        const std::string name = booktest::U8(f.Text());
        const CCFunc* engine = FindBuiltInFunc(std::u16string(f.engine));
        ASSERT_TRUE(engine && engine->GetKind() == FNK_FUNCTION) << name;
        // The fewest arguments the engine takes, all equal, so that no argument order matters.
        const int count = std::max(1, engine->GetMinArgs());
        std::u16string args;
        for (int i = 0; i < count; ++i)
            args += i ? u",1" : u"1";
        const std::u16string call = std::u16string(f.engine) + u"(" + args + u")";
        EXPECT_EQ(TranslateFormula(f.Text() + u"(" + args + u")", true), u"=" + call) << name;
        EXPECT_EQ(TranslateFormula(std::u16string(f.stored) + u"(" + args + u")", true), u"=" + call) << name;
        // .xls: an add-in name called with the arguments (tNameX, count x tInt 1, tFuncVar 255).
        ExcelFormulaTables tables;
        tables.bookNames = {{}, {f.Text()}};
        tables.xtiBook = {0, 0, 1};
        std::vector<BYTE> tokens{0x39, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00};
        for (int i = 0; i < count; ++i)
            tokens.insert(tokens.end(), {0x1E, 0x01, 0x00});
        tokens.insert(tokens.end(), {0x42, BYTE(count + 1), 0xFF, 0x00});
        CSExcelFormulaDecoder decoder(0, 0, tables, u',');
        std::u16string decoded;
        EXPECT_EQ(decoder.Decode(tokens, {}, decoded), 0) << name;
        EXPECT_EQ(decoded, call) << name;
        if (!f.written)
            continue;
        EXPECT_TRUE(written.insert(f.engine).second) << "one written name for " << booktest::U8(f.engine);
        Enter(*s, 0, row, (u"=" + call).c_str());
        CSCell* cell = s->FindCell(WORD(row), 0);
        ASSERT_TRUE(cell && cell->GetFormula()) << name;
        EXPECT_EQ(PrintFormula(wb, *s->ctx(), cell->GetFormula()), f.Text() + u"(" + args + u")") << name;
        ++row;
    }
    // A name outside the table passes as it is, without its prefix.
    EXPECT_EQ(TranslateFormula(u"_xlfn.SUM(1)", true), u"=SUM(1)");
    EXPECT_EQ(StoredNameOfFunction(u"SUM"), u"SUM");
    Close(wb);
}

TEST(XlsxFormula, DeepNestingIsRefused)
{
    std::u16string deep(5000, u'(');
    deep += u"1";
    deep += std::u16string(5000, u')');
    EXPECT_EQ(TranslateFormula(deep, true), u"");
}

TEST_F(Xlsx, WrittenFormulasUseSpreadsheetMLForms)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    const struct {
        const char16_t* entered;
        std::u16string_view written;
    } cases[] = {
        {u"=1-(2-3)", u"1-(2-3)"},
        {u"=(1-2)-3", u"1-2-3"},
        {u"=1+2*3", u"1+2*3"},
        {u"=$A$1+B2", u"$A$1+B2"},
        {u"=FINDEX(1,A1..A3)", u"MATCH(1,A1:A3,0)"},
        {u"=NORMDIST(1,0,1)", u"NORMDIST(1,0,1,0)"},
        {u"=PMT(1000,0.05,10)", u"PMT(0.05,10,-1000)"},
        {u"=PMT(A1+A2,0.05,10)", u"PMT(0.05,10,-(A1+A2))"},
        {u"=LARGE(2,A1..A9)", u"LARGE(A1:A9,2)"},
        {u"=SUMTIMES(A1..A2,B1..B2)", u"SUMPRODUCT(A1:A2,B1:B2)"},
        {u"=\"say \"\"hi\"\"\"", u"\"say \"\"hi\"\"\""},
    };
    int row = 10;
    for (const auto& c : cases) {
        Enter(*s, 0, row, c.entered);
        CSCell* cell = s->FindCell(WORD(row), 0);
        ASSERT_TRUE(cell && cell->GetFormula()) << booktest::U8(c.entered);
        EXPECT_EQ(PrintFormula(wb, *s->ctx(), cell->GetFormula()), c.written) << booktest::U8(c.entered);
        ++row;
    }
    Close(wb);
}

TEST_F(Xlsx, DamagedPackagesAreRefusedWithTheMessage)
{
    const std::string notZip = TempPath("junk.xlsx");
    booktest::WriteFile(notZip, {'P', 'K', 3, 4, 'j', 'u', 'n', 'k'});
    const std::string missing = TempPath("missing.xlsx");
    for (const std::string& path : {notZip, missing}) {
        CSWorkbook* wb = NewBook();
        Shown().clear();
        EXPECT_FALSE(wb->OnOpenDocument(Path16(path)));
        EXPECT_FALSE(Shown().empty());
        EXPECT_NE(wb->GetSheet(0), nullptr);
        Close(wb);
    }
    // A package without a workbook relationship.
    const std::string empty = TempPath("nobook.xlsx");
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(empty));
        p->create_part(u"/a.xml", u"application/xml")->stream()->write(std::string_view("<a/>"));
        ASSERT_TRUE(p->commit() & 1);
    }
    CSWorkbook* wb = NewBook();
    CSOOXMLContext context(*wb);
    EXPECT_EQ(context.ImportWorkbook(qvwin::FromUtf8(empty)), E_FAIL);
    Close(wb);
}

TEST_F(Xlsx, AFailedSaveLeavesTheEarlierFile)
{
    const std::string path = TempPath("keep.xlsx");
    booktest::WriteFile(path, {'o', 'l', 'd'});
    CSWorkbook* wb = NewBook();
    CSOOXMLContext context(*wb);
    // A folder that does not exist: the package cannot be made beside the target.
    EXPECT_TRUE(context.SaveWorkbook(qvwin::FromUtf8(path + ".d/none.xlsx")));
    EXPECT_EQ(booktest::ReadFile(path), (std::vector<BYTE>{'o', 'l', 'd'}));
    Close(wb);
}

TEST_F(Xlsx, OurPackageReadsBackInOurs)
{
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("round.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    ASSERT_EQ(back->GetSheetCount(), 2);
    EXPECT_EQ(std::u16string(back->GetSheetName(1).GetString()), u"My_Data");
    CSDoc* s = back->GetSheet(0);
    EXPECT_FALSE(s->IsShown());
    EXPECT_EQ(Text(*s, 0, 0), u"Name");
    EXPECT_EQ(Formula(*s, 1, 1), u"=A2*2");
    EXPECT_EQ(Formula(*s, 2, 1), u"=$A$2+My_Data!B3");
    EXPECT_EQ(Text(*s, 2, 1), u"13.5");
    EXPECT_EQ(Formula(*s, 6, 1), u"=SUM(A2..B2)");
    EXPECT_EQ(s->GetColumnWidth(2), 150);
    EXPECT_EQ(s->GetColumnWidth(8), 0);
    EXPECT_TRUE(s->GetColumnRecord(9) && s->GetColumnRecord(9)->IsHidden());
    EXPECT_EQ(s->GetFrozenRows(), 3);
    EXPECT_EQ(s->GetZoom(), 75);
    EXPECT_TRUE(s->IsMergedRegion({0, 3, 1, 4}));
    CSFormat f;
    s->FindCell(1, 0)->GetFormat(f);
    EXPECT_TRUE(f.Record().IsBold());
    EXPECT_TRUE(f.Record().IsSet(CSCF_BACKGROUND));
    EXPECT_TRUE(f.Record().IsDoubleLine(0));
    EXPECT_NE(back->GetNameManager().FindName(u"Total"), nullptr);
    Close(back);
    // The macro-enabled name opens through the same route.
    const std::string xlsm = TempPath("round.xlsm");
    booktest::WriteFile(xlsm, booktest::ReadFile(path));
    CSWorkbook* macro = NewBook();
    ASSERT_TRUE(macro->OnOpenDocument(Path16(xlsm)));
    EXPECT_EQ(macro->GetSheetCount(), 2);
    Close(macro);
}

TEST_F(Xlsx, AMacroEnabledNameWritesAMacroEnabledWorkbook)
{
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("macro.xlsm");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    EXPECT_EQ(wb->GetFileType(), 15);
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    EXPECT_EQ(back->GetSheetCount(), 2);
    EXPECT_EQ(back->GetFileType(), 15);
    Close(back);
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // The package says what it is: a peer refuses an .xlsm whose main part is a plain workbook's.
    int status = 0;
    const std::string out = Python("import zipfile, openpyxl\n"
                                   "types = zipfile.ZipFile('" + path + "').read('[Content_Types].xml').decode()\n"
                                   "print('macro' if 'sheet.macroEnabled.main+xml' in types else 'plain')\n"
                                   "wb = openpyxl.load_workbook('" + path + "', keep_vba=True)\n"
                                   "print(wb.sheetnames)\n",
                                   &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("macro\n['Sheet1', 'My Data']"), std::string::npos) << out;
}

TEST_F(Xlsx, ARereadPackageWritesTheSameBytes)
{
    // Names the import keeps as they are ("My Data" would come back as "My_Data").
    CSWorkbook* wb = SampleBook(u"Data");
    const std::string first = TempPath("same1.xlsx"), second = TempPath("same2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(first)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(first)));
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"Name");
    EXPECT_TRUE(back->GetSheet(0)->HasCellsInRow(0));
    ASSERT_TRUE(back->OnSaveDocument(Path16(second)));
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"Name");
    Close(back);
    for (const char16_t* part : {u"/xl/workbook.xml", u"/xl/styles.xml", u"/xl/sharedStrings.xml",
                                 u"/xl/worksheets/sheet1.xml", u"/xl/worksheets/sheet2.xml", u"/xl/comments1.xml"})
    {
        const std::string a = PartText(first, part), b = PartText(second, part);
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        EXPECT_EQ(a, b) << booktest::U8(part) << " differs at\n" << a.substr(at > 120 ? at - 120 : 0, 300) << "\n"
                        << b.substr(at > 120 ? at - 120 : 0, 300);
    }
    EXPECT_EQ(booktest::ReadFile(first), booktest::ReadFile(second));
}

TEST_F(Xlsx, TextsKeepEveryCharacter)
{
    const std::u16string texts[] = {u"  padded  ", u"line\nbreak\ttab", u"ctl\x01\x1F end", u"_x0041_ literal",
                                    u"<&>\"'", u"emoji \U0001F600 ünï", u"=not a formula"};
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int i = 0; i < int(std::size(texts)); ++i) {
        CCCellValue v;
        v.SetText(texts[i]);
        s->GetOrCreateCell(WORD(i), 0)->SetValue(*s->ctx(), v);
    }
    const std::string path = TempPath("texts.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    for (int i = 0; i < int(std::size(texts)); ++i) {
        CSCell* cell = back->GetSheet(0)->FindCell(WORD(i), 0);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->GetValue().GetText().str(), texts[i]) << i;
    }
    Close(back);
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // Control characters travel as _xHHHH_ escapes, which openpyxl leaves as they are; the others
    // reach it unchanged.
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "s = openpyxl.load_workbook('" + path + "').active\n"
                                   "print(ascii([s.cell(row=i, column=1).value for i in (1, 5, 6, 7)]))\n",
                                   &status);
    EXPECT_NE(out.find("['  padded  ', '<&>\"\\'', 'emoji \\U0001f600 \\xfcn\\xef', '=not a formula']"),
              std::string::npos)
        << out;
}

// Cells of one shared string hold its text once; a cell edited (or cleared) afterwards changes
// alone, in the sheet and in the package written next.
TEST_F(Xlsx, CellsOfOneSharedStringShareItAndChangeAlone)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            CCCellValue v;
            v.SetText(col == 0 ? u"same" : u"other");
            s->GetOrCreateCell(WORD(row), BYTE(col))->SetValue(*s->ctx(), v);
        }
    const std::string path = TempPath("shared-texts.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSDoc* b = back->GetSheet(0);
    const char16_t* held = b->FindCell(0, 0)->GetValue().GetText().c_str();
    EXPECT_EQ(b->FindCell(1, 0)->GetValue().GetText().c_str(), held);
    EXPECT_EQ(b->FindCell(2, 0)->GetValue().GetText().c_str(), held);
    EXPECT_NE(b->FindCell(0, 1)->GetValue().GetText().c_str(), held);
    Enter(*b, 0, 1, u"edited");
    b->FindCell(2, 0)->Clear(*b->ctx(), CSCLEAR_VALUES);
    auto dump = [](CSDoc& sheet) {
        std::string out;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                out += booktest::U8(Text(sheet, col, row)) + ",";
        return out;
    };
    EXPECT_EQ(dump(*b), "same,other,edited,other,,other,");
    const std::string again = TempPath("shared-texts-again.xlsx");
    ASSERT_TRUE(back->OnSaveDocument(Path16(again)));
    Close(back);
    CSWorkbook* third = NewBook();
    ASSERT_TRUE(third->OnOpenDocument(Path16(again)));
    EXPECT_EQ(dump(*third->GetSheet(0)), "same,other,edited,other,,other,");
    Close(third);
}

TEST_F(Xlsx, PeersReadWhatWeWrite)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("peer.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.load_workbook('" + path + "')\n"
                                   "s = wb.worksheets[0]\n"
                                   "print(wb.sheetnames, s.sheet_state, wb.worksheets[1].sheet_state)\n"
                                   "print(s['A1'].value, s['B1'].value, s['A2'].value, s['B2'].value, s['C2'].value)\n"
                                   "print(s['D2'].value, s['E2'].value, s['F2'].value, s['G2'].value)\n"
                                   "a2 = s['A2']\n"
                                   "print(a2.font.b, a2.fill.fill_type, a2.border.left.style, a2.number_format)\n"
                                   "print(sorted(str(r) for r in s.merged_cells.ranges), s.freeze_panes)\n"
                                   "print(s.sheet_view.zoomScaleNormal, round(s.column_dimensions['C'].width, 2))\n"
                                   "print(list(wb.defined_names.keys()) if hasattr(wb.defined_names, 'keys') else "
                                   "[d.name for d in wb.defined_names.definedName])\n",
                                   &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("['Sheet1', 'My Data']"), std::string::npos) << out;
    EXPECT_NE(out.find("hidden visible"), std::string::npos) << out;
    EXPECT_NE(out.find("Name Name 3.5 =A2*2 =$A$2+'My Data'!B3"), std::string::npos) << out;
    EXPECT_NE(out.find("=1-(2-3) =1/0 =\"a\"&\"b\" =SUM(A2:B2)"), std::string::npos) << out;
    EXPECT_NE(out.find("True solid double 0.00"), std::string::npos) << out;
    EXPECT_NE(out.find("['A4:B5'] A4"), std::string::npos) << out;
    EXPECT_NE(out.find("75 "), std::string::npos) << out;
    EXPECT_NE(out.find("Total"), std::string::npos) << out;
    if (Has("/usr/bin/ssconvert")) {
        const std::string csv = TempPath("peer.csv");
        ASSERT_EQ(std::system(("/usr/bin/ssconvert -S -T Gnumeric_stf:stf_csv '" + path + "' '" + csv + "-%n.csv' > /dev/null 2>&1").c_str()), 0);
        std::stringstream text;
        text << std::ifstream(csv + "-0.csv").rdbuf();
        const std::string first = text.str();
        std::remove((csv + "-0.csv").c_str());
        std::remove((csv + "-1.csv").c_str());
        EXPECT_NE(first.find("3.5,7,13.5,2,#DIV/0!,ab,10.5"), std::string::npos) << first;
    }
}

TEST_F(Xlsx, WeReadWhatOpenpyxlWrites)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("fromopenpyxl.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl, datetime\n"
                                   "from openpyxl.styles import Font, PatternFill, Border, Side\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s.title = 'Data'\n"
                                   "s['A1'] = 2.5\n"
                                   "s['A2'] = 'text'\n"
                                   "s['A3'] = True\n"
                                   "s['A4'] = '=A1*4'\n"
                                   "s['A5'] = '=SUMPRODUCT(A1:A1,A1:A1)'\n"
                                   "s['A6'] = '=IF(A1>2,\"big\",\"small\")'\n"
                                   "s['B1'] = '=LARGE(A1:A4,1)'\n"
                                   "s['A1'].font = Font(bold=True, italic=True)\n"
                                   "s['A1'].fill = PatternFill('solid', fgColor='FFFF0000')\n"
                                   "s['A1'].border = Border(bottom=Side(style='double'))\n"
                                   "s['A1'].number_format = '0.00'\n"
                                   "s.row_dimensions[10].height = 30\n"
                                   "s.merge_cells('C3:D4')\n"
                                   "t = wb.create_sheet('2 nd')\n"
                                   "t['A1'] = '=Data!A1+1'\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 2);
    EXPECT_EQ(std::u16string(wb->GetSheetName(1).GetString()), u"_2_nd");
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Text(*s, 0, 1), u"text");
    EXPECT_EQ(Formula(*s, 0, 3), u"=A1*4");
    EXPECT_EQ(Text(*s, 0, 3), u"10");
    EXPECT_EQ(Formula(*s, 0, 4), u"=SUMTIMES(A1..A1,A1..A1)");
    EXPECT_EQ(Text(*s, 0, 5), u"big");
    EXPECT_EQ(Formula(*s, 1, 0), u"=LARGE(1,A1..A4)");
    EXPECT_TRUE(s->FindCell(2, 0)->GetValue().IsLogical());
    EXPECT_EQ(Text(*wb->GetSheet(1), 0, 0), u"3.5");
    EXPECT_EQ(s->GetRowHeight(9), 40);
    EXPECT_TRUE(s->IsMergedRegion({2, 2, 3, 3}));
    CSFormat f;
    s->FindCell(0, 0)->GetFormat(f);
    EXPECT_TRUE(f.Record().IsBold());
    EXPECT_TRUE(f.Record().IsSet(CSCF_BACKGROUND));
    EXPECT_TRUE(f.Record().IsDoubleLine(3));
    EXPECT_EQ(Text(*s, 0, 0), u"2.50");
    Close(wb);
}

TEST_F(Xlsx, RecalculatedResultsMatchGnumeric)
{
    if (!HasOpenpyxl() || !Has("/usr/bin/ssconvert"))
        GTEST_SKIP() << "python3-openpyxl or ssconvert is not installed";
    // Formulas without cached values: both programs calculate them.
    const std::vector<std::string> formulas{
        "=SUM(A1:A5)",          "=AVERAGE(A1:A5)*2",        "=PMT(0.05/12,60,-20000)", "=LARGE(A1:A5,2)",
        "=SUMPRODUCT(A1:A5,B1:B5)", "=ROUND(A3/7,4)",       "=IF(A1>2,A2^2,-A2)",      "=MAX(A1:B5)-MIN(A1:B5)",
        "=SQRT(A5)+ABS(-A4)",   "=FV(0.04,10,-100)",        "=MOD(A5,3)+INT(A3/2)",    "=COUNT(A1:B5)",
        "=PV(0.08/12,240,500)", "=SMALL(B1:B5,1)+2^-3",     "=A1*B1+A2*B2-A3/B3",      "=-A1^2+10%"};
    std::string script = "import openpyxl\nwb = openpyxl.Workbook()\ns = wb.active\n"
                         "for i, (a, b) in enumerate([(1, 0.5), (2.25, 3), (3, -1.5), (4, 8), (12.5, 0.125)]):\n"
                         "    s.cell(row=i + 1, column=1, value=a)\n    s.cell(row=i + 1, column=2, value=b)\n";
    for (size_t i = 0; i < formulas.size(); ++i)
        script += "s.cell(row=" + std::to_string(i + 1) + ", column=3, value='" + formulas[i] + "')\n";
    const std::string path = TempPath("recalc.xlsx"), csv = TempPath("recalc.csv");
    script += "wb.save('" + path + "')\n";
    int status = 0;
    const std::string out = Python(script, &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_EQ(std::system(("/usr/bin/ssconvert --recalc -T Gnumeric_stf:stf_csv '" + path + "' '" + csv +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
    std::ifstream in(csv);
    std::vector<double> expected;
    for (std::string line; std::getline(in, line);)
        expected.push_back(std::strtod(line.substr(line.rfind(',') + 1).c_str(), nullptr));
    ASSERT_EQ(expected.size(), formulas.size());
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    for (size_t i = 0; i < formulas.size(); ++i) {
        CSCell* cell = s->FindCell(WORD(i), 2);
        ASSERT_TRUE(cell && cell->GetFormula()) << formulas[i];
        const double ours = cell->GetValue().GetDouble();
        EXPECT_NEAR(ours, expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i]))) << formulas[i];
    }
    Close(wb);
}

TEST_F(Xlsx, SharedFormulasAndCachedValues)
{
    // A shared formula moved two rows, a formula the engine cannot take (its cached value stays),
    // an inline string, a date and the error literals in small letters.
    const std::string path = TempPath("shared.xlsx");
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        const std::u16string ns = u"http://schemas.openxmlformats.org/";
        auto* book = p->create_part(u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
        auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
        p->relationships().add(book, ns + u"officeDocument/2006/relationships/officeDocument");
        const std::u16string id = book->relationships().add(sheet, ns + u"officeDocument/2006/relationships/worksheet")->id();
        book->stream()->write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"" + booktest::U8(id) + "\"/></sheets></workbook>");
        sheet->stream()->write(std::string_view(
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f><v>2</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>5</v></c><c r=\"C2\"><f>_xlfn.XLOOKUP(5,A1:A2,A1:A2)</f><v>2.8</v></c>"
            "<c r=\"D2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>7</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>14</v></c>"
            "<c r=\"C3\" t=\"e\"><v>#div/0!</v></c><c r=\"D3\" t=\"d\"><v>2024-03-01T12:00:00Z</v></c>"
            "<c r=\"E3\" t=\"d\"><v>not a date</v></c><c r=\"F3\" t=\"b\"><v>yes</v></c></row>"
            "</sheetData><mergeCells><mergeCell ref=\"F6:E5\"/></mergeCells></worksheet>"));
        ASSERT_TRUE(p->commit() & 1);
    }
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Formula(*s, 1, 2), u"=A3*2");
    EXPECT_EQ(Text(*s, 1, 2), u"14");
    EXPECT_EQ(Text(*s, 2, 1), u"2.8");
    EXPECT_EQ(Text(*s, 3, 1), u"inline");
    EXPECT_EQ(s->FindCell(2, 2)->GetValue().GetError(), EK_DIV0);
    EXPECT_NEAR(s->FindCell(2, 3)->GetValue().GetDouble(), 45352.5, 1e-9);
    EXPECT_TRUE(s->FindCell(2, 4) == nullptr || s->FindCell(2, 4)->GetValue().IsEmpty());
    EXPECT_TRUE(s->FindCell(2, 5) == nullptr || s->FindCell(2, 5)->GetValue().IsEmpty());
    EXPECT_TRUE(s->IsMergedRegion({4, 4, 5, 5}));
    Close(wb);
}

// Cells of ISO 8601 dates (t="d") take a date, a date and time, or a time of day alone, as
// openpyxl writes a time; a time alone shows as a time where the cell has no format of its own.
TEST_F(Xlsx, IsoDateCellsTakeDatesAndTimesOfDay)
{
    struct Case {
        const char* text;
        double serial; // < 0: no value
        const char* shown;
    } cases[] = {
        {"2024-03-01", 45352, nullptr},
        {"2024-03-01T12:00:00Z", 45352.5, nullptr},
        // Early 1900 takes the workbook formats' day numbers, which count a 29 February 1900.
        {"1900-01-01", 1, nullptr},
        {"1900-02-28", 59, nullptr},
        {"1900-02-29", 60, nullptr},
        {"1900-03-01", 61, nullptr},
        {"10:10:10", (10 * 3600 + 10 * 60 + 10) / 86400.0, "10:10:10"},
        {"06:30", 6.5 / 24, "6:30:00"},
        {"23:59:59.5", (86399.5) / 86400.0, nullptr},
        {"1:2:3", -1, nullptr},
        {"10:61", -1, nullptr},
        {"1901-02-29", -1, nullptr},
    };
    std::string rows;
    for (size_t i = 0; i < std::size(cases); ++i)
        rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" t=\"d\"><v>" +
                cases[i].text + "</v></c></row>";
    const std::string path = TempPath("iso-dates.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "</sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        const CSCell* cell = s.FindCell(WORD(i), 0);
        if (k.serial < 0) {
            EXPECT_TRUE(cell == nullptr || cell->GetValue().IsEmpty()) << k.text;
            continue;
        }
        ASSERT_TRUE(cell) << k.text;
        EXPECT_NEAR(cell->GetValue().GetDouble(), k.serial, 1e-9) << k.text;
        if (k.shown) {
            EXPECT_EQ(booktest::U8(Text(s, 0, int(i))), k.shown) << k.text;
        }
    }
    Close(wb);
}

// A read workbook's formulas are calculated once each, when every sheet and name is in: those
// using cells placed after them, formulas of the other sheet (both ways) and a name get their
// values, nothing is left queued, and afterwards a change recalculates its dependents again.
TEST_F(Xlsx, AReadWorkbookCalculatesEachFormulaOnceWithEverySheetIn)
{
    const std::string path = TempPath("order.xlsx");
    std::string values;
    for (int row = 5; row < 55; ++row)
        values += "<row r=\"" + std::to_string(row) + "\"><c r=\"E" + std::to_string(row) + "\"><v>7</v></c></row>";
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\"><f>A3*2</f><v>0</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\"><f>S2!B1+Rate</f><v>0</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\"><v>5</v></c></row>" + values + "</sheetData>",
                 "<sheetData><row r=\"1\"><c r=\"A1\"><f>S1!A2*10</f><v>0</v></c>"
                 "<c r=\"B1\"><f>S1!A1+1</f><v>0</v></c><c r=\"C1\"><v>0.5</v></c></row></sheetData>"},
                {}, {}, "<definedNames><definedName name=\"Rate\">S2!$C$1</definedName></definedNames>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 2);
    CSDoc& one = *wb->GetSheet(0);
    CSDoc& two = *wb->GetSheet(1);
    EXPECT_EQ(Text(one, 0, 0), u"10");
    EXPECT_EQ(Text(two, 1, 0), u"11");
    EXPECT_EQ(Text(one, 0, 1), u"11.5");
    EXPECT_EQ(Text(two, 0, 0), u"115");
    EXPECT_EQ(one.GetEvaluationCount() + two.GetEvaluationCount(), 4);
    EXPECT_EQ(one.GetRecalcCount() + two.GetRecalcCount(), 0);
    // Loading is over: a change recalculates its dependents again.
    two.SetCellText(2, 0, u"1.5");
    two.DoNonIdleCalc();
    one.DoNonIdleCalc();
    EXPECT_EQ(Text(one, 0, 1), u"12.5");
    EXPECT_EQ(Text(two, 0, 0), u"125");
    Close(wb);
}

TEST_F(Xlsx, RowsReadInBatchesKeepTheirCellsAcrossTheEdges)
{
    // A sheet's rows are read a batch at a time: a shared formula whose master ends one batch and
    // whose followers start the next, rows and cells without their r right after an edge, shared
    // strings throughout, rows past the sheet's last one over an edge, columns before the rows and
    // merges after them.
    const int n = int(CSOOXMLContext::kRowsABatch), rows = 2 * n + 3, past = n + 88;
    const char* texts[] = {"zero", "one", "two"};
    std::string data = "<cols><col min=\"2\" max=\"2\" width=\"30\" customWidth=\"1\"/></cols><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const std::string row = std::to_string(r), s = std::to_string(r % 3);
        const bool bare = r == n + 1 || r == 2 * n + 1; // no r on the row nor its cells
        data += bare ? "<row>" : "<row r=\"" + row + "\">";
        data += (bare ? "<c>" : "<c r=\"A" + row + "\">") + std::string("<v>") + row + "</v></c>";
        data += (bare ? "<c t=\"s\">" : "<c r=\"B" + row + "\" t=\"s\">") + std::string("<v>") + s + "</v></c>";
        if (r == n)
            data += "<c r=\"C" + row + "\"><f t=\"shared\" ref=\"C" + row + ":C" + std::to_string(n + 3) + "\" si=\"0\">A" + row +
                    "*2</f><v>0</v></c>";
        else if (r > n && r <= n + 3)
            data += (bare ? "<c>" : "<c r=\"C" + row + "\">") + std::string("<f t=\"shared\" si=\"0\"/><v>0</v></c>");
        data += "</row>";
    }
    for (int r = 70001; r < 70001 + past; ++r)
        data += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>1</v></c></row>";
    data += "</sheetData><mergeCells><mergeCell ref=\"E1:F2\"/></mergeCells>";
    const std::string path = TempPath("batches.xlsx");
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const std::u16string type = u"application/vnd.openxmlformats-officedocument.spreadsheetml.";
        auto* book = p->create_part(u"/xl/workbook.xml", type + u"sheet.main+xml");
        p->relationships().add(book, rel + u"officeDocument");
        auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", type + u"worksheet+xml");
        const std::string id = booktest::U8(book->relationships().add(sheet, rel + u"worksheet")->id());
        auto* sst = p->create_part(u"/xl/sharedStrings.xml", type + u"sharedStrings+xml");
        book->relationships().add(sst, rel + u"sharedStrings");
        book->stream()->write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"" + id + "\"/></sheets></workbook>");
        std::string strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        for (const char* t : texts)
            strings += std::string("<si><t>") + t + "</t></si>";
        sst->stream()->write(strings + "</sst>");
        sheet->stream()->write("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + data +
                               "</worksheet>");
        ASSERT_TRUE(p->commit() & 1);
    }
    CSWorkbook* wb = NewBook();
    Shown().clear();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    // Two cells a row, four formulas and the merge's top left cell.
    EXPECT_EQ(s->GetCellCount(), unsigned(2 * rows + 4 + 1));
    EXPECT_NE(s->FindCell(0, 4), nullptr);
    for (int r = 1; r <= rows; ++r) {
        const CSCell* a = s->FindCell(WORD(r - 1), 0);
        ASSERT_NE(a, nullptr) << r;
        EXPECT_EQ(a->GetValue().GetDouble(), double(r)) << r;
        EXPECT_EQ(Text(*s, 1, r - 1), qvwin::FromUtf8(texts[r % 3])) << r;
    }
    for (int r = n; r <= n + 3; ++r) {
        EXPECT_EQ(Formula(*s, 2, r - 1), u"=A" + qvwin::FromUtf8(std::to_string(r)) + u"*2") << r;
        EXPECT_EQ(Text(*s, 2, r - 1), qvwin::FromUtf8(std::to_string(2 * r))) << r;
    }
    EXPECT_GT(s->GetColumnWidth(1), s->GetColumnWidth(0));
    EXPECT_TRUE(s->IsMergedRegion({4, 0, 5, 1}));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"600 rows were not opened"), std::u16string::npos) << qvwin::ToUtf8(Shown()[0]);
    Close(wb);
}

TEST_F(Xlsx, ARowPastTheLastOneWarnsOnlyWhenItCarriesSomething)
{
    // Some writers end a sheet with an empty row at 1048576 holding only its fitted height:
    // leaving it out loses nothing, so opening says nothing; a row with a cell, a height set by
    // hand, hidden or formatted is lost and is reported.
    const struct {
        const char* row;
        size_t messages;
    } cases[] = {
        {"<row r=\"1048576\" ht=\"16.5\"/>", 0},
        {"<row r=\"70000\"/>", 0},
        {"<row r=\"1048576\" ht=\"16.5\" customHeight=\"1\"/>", 1},
        {"<row r=\"1048576\" hidden=\"1\"/>", 1},
        {"<row r=\"1048576\" s=\"0\" customFormat=\"1\"/>", 1},
        {"<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>", 1},
    };
    int n = 0;
    for (const auto& test : cases) {
        const std::string path = TempPath("past" + std::to_string(++n) + ".xlsx");
        MakePackage(path, {std::string("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row>") + test.row +
                           "</sheetData>"});
        CSWorkbook* wb = NewBook();
        Shown().clear();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << test.row;
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"7") << test.row;
        ASSERT_EQ(Shown().size(), test.messages) << test.row;
        if (test.messages) {
            EXPECT_NE(Shown()[0].find(u"1 rows were not opened"), std::u16string::npos) << test.row;
        }
        Close(wb);
    }
}

TEST_F(Xlsx, BorderColoursTakeTheNearestColourABorderCanHold)
{
    // A cell format keeps a border's colour in five bits: the nearest of the palette's later
    // entries wrapped round to an unrelated one (a light gold border printed dark brown).
    const struct {
        const char* color;
        COLORREF near;
    } cases[] = {
        {"rgb=\"FFFFD966\"", RGB(0xFF, 0xD9, 0x66)},
        {"theme=\"7\" tint=\"0.39997558519241921\"", RGB(0xFF, 0xD9, 0x66)}, // accent 4 (FFC000), lighter
        {"rgb=\"FFCCFFCC\"", RGB(0xCC, 0xFF, 0xCC)},
        {"rgb=\"FF0000FF\"", RGB(0, 0, 0xFF)},
    };
    const std::string theme = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
                              "<a:themeElements><a:clrScheme name=\"C\">"
                              "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
                              "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
                              "<a:accent1><a:srgbClr val=\"5B9BD5\"/></a:accent1><a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
                              "<a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3><a:accent4><a:srgbClr val=\"FFC000\"/></a:accent4>"
                              "<a:accent5><a:srgbClr val=\"4472C4\"/></a:accent5><a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6>"
                              "<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink><a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink>"
                              "</a:clrScheme></a:themeElements></a:theme>";
    const auto distance = [](COLORREF a, COLORREF b) {
        const long dr = long(GetRValue(a)) - GetRValue(b), dg = long(GetGValue(a)) - GetGValue(b),
                   db = long(GetBValue(a)) - GetBValue(b);
        return dr * dr + dg * dg + db * db;
    };
    int n = 0;
    for (const auto& test : cases) {
        const std::string path = TempPath("border" + std::to_string(++n) + ".xlsx");
        MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/></row></sheetData>"},
                    std::string("<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                                "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                                "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                                "<borders count=\"2\"><border/><border><bottom style=\"thin\"><color ") +
                        test.color +
                        "/></bottom></border></borders>"
                        "<cellXfs count=\"2\"><xf/><xf borderId=\"1\" applyBorder=\"1\"/></cellXfs>",
                    theme);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << test.color;
        CSFormat f;
        ASSERT_NE(wb->GetSheet(0)->FindCell(0, 0), nullptr) << test.color;
        wb->GetSheet(0)->FindCell(0, 0)->GetFormat(f);
        EXPECT_EQ(f.Record().GetBorderStyle(3), 1) << test.color;
        const COLORREF shown = PaletteIndexToRGB(f.Record().GetBorderColor(3));
        long best = -1;
        for (int i = 0; i < 32; ++i)
            if (const long d = distance(PaletteIndexToRGB(i), test.near); best < 0 || d < best)
                best = d;
        EXPECT_EQ(distance(shown, test.near), best) << test.color << ": printed " << std::hex << shown;
        Close(wb);
    }
}

TEST(XlsxPageTexts, ThePlainExchangeWritesTheFileAndPageCodes)
{
    const std::vector<BYTE> bytes = calctest::Store([](CArchive& ar) { WritePageTextBlock(CSPageTextSource(), ar); });
    std::vector<BYTE> expected{0, 2, '&', 'F', 0, 0, 7, 'P', 'a', 'g', 'e', ' ', '&', 'P', 0};
    expected.resize(expected.size() + 300, 0);
    EXPECT_EQ(bytes, expected);
}

TEST_F(Xlsx, CommentsTravelBothWays)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 1, 4, u"5");
    CSCell* cell = s->GetOrCreateCell(4, 1);
    auto comment = std::make_unique<CSCommentData>(cell);
    comment->SetText(u"Check this – ünïcode");
    cell->SetComment(std::move(comment));
    const std::string path = TempPath("comments.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSCell* read = back->GetSheet(0)->FindCell(4, 1);
    ASSERT_TRUE(read && read->GetComment());
    EXPECT_EQ(read->GetComment()->GetText(), u"Check this – ünïcode");
    Close(back);
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string other = TempPath("comments2.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.comments import Comment\n"
                                   "wb = openpyxl.load_workbook('" + path + "')\n"
                                   "c = wb.active['B5'].comment\n"
                                   "print(repr(c.text), bool(c.author))\n"
                                   "wb.active['C1'].comment = Comment('from peer', 'Someone')\n"
                                   "wb.save('" + other + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("'Check this – ünïcode' True"), std::string::npos) << out;
    CSWorkbook* peer = NewBook();
    ASSERT_TRUE(peer->OnOpenDocument(Path16(other)));
    CSCell* c1 = peer->GetSheet(0)->FindCell(0, 2);
    ASSERT_TRUE(c1 && c1->GetComment());
    EXPECT_EQ(c1->GetComment()->GetText(), u"from peer");
    Close(peer);
}

TEST(XlsxTypes, TheQuotedTypeIdsAreTheGeneratedOnes)
{
    // Namespace 80 (SpreadsheetML) and 91 (DrawingML) shifted by 16, plus the index in schema order.
    const struct {
        std::uint32_t generated, ns, index;
    } cases[] = {
        {msox::ids::sml::CT_Workbook, 80, 431},   {msox::ids::sml::CT_DefinedName, 80, 446},
        {msox::ids::sml::CT_Worksheet, 80, 267},  {msox::ids::sml::CT_Sheet, 80, 438},
        {msox::ids::sml::CT_Col, 80, 272},        {msox::ids::sml::CT_Row, 80, 273},
        {msox::ids::sml::CT_Cell, 80, 274},       {msox::ids::sml::CT_MergeCell, 80, 290},
        {msox::ids::sml::CT_Sst, 80, 237},        {msox::ids::sml::CT_Stylesheet, 80, 365},
        {msox::ids::sml::CT_Font, 80, 401},       {msox::ids::sml::CT_Fill, 80, 373},
        {msox::ids::sml::CT_Border, 80, 368},     {msox::ids::sml::CT_NumFmt, 80, 379},
        {msox::ids::sml::CT_Xf, 80, 382},         {msox::ids::dml::CT_OfficeStyleSheet, 91, 269},
        {msox::ids::sml::CT_Comments, 80, 113},   {msox::ids::sml::CT_Comment, 80, 116},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.generated, (c.ns << 16) + c.index) << c.index;
}

TEST(XlsxFormula, LongFormulasHaveNoLengthLimit)
{
    std::u16string text = u"SUM(A1:A2)";
    for (int i = 0; i < 3000; ++i)
        text += u"+B" + qvwin::FromUtf8(std::to_string(i % 60000 + 1));
    const std::u16string out = TranslateFormula(text, false);
    ASSERT_FALSE(out.empty());
    EXPECT_GT(out.size(), 8192u);
    EXPECT_EQ(out.substr(0, 12), u"SUM(A1..A2)+");
}

TEST(XlsxAnchor, LegacyAnchorsReadStrictly)
{
    int a[8];
    ASSERT_TRUE(ParseLegacyAnchor("1, 5, 2, 3, 4, 0, 9, 16", a));
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[3], 3);
    EXPECT_EQ(a[7], 16);
    for (const char* bad : {"", "1, 5, 2, 3, 4, 0, 9", "1,5,2,3,4,0,9,16,1", "1, 5, 2, x, 4, 0, 9, 16",
                            "256, 0, 0, 0, 0, 0, 0, 0", "0, 0, 70000, 0, 0, 0, 0, 0", "-1, 0, 0, 0, 0, 0, 0, 0",
                            "1, 99999999, 2, 3, 4, 0, 9, 16"})
        EXPECT_FALSE(ParseLegacyAnchor(bad, a)) << bad;
}

TEST(XlsxColor, TintsMoveTheLightness)
{
    EXPECT_EQ(TintColor(RGB(255, 255, 255), -0.5), RGB(127, 127, 127));
    EXPECT_EQ(TintColor(RGB(0, 0, 0), 0.5), RGB(127, 127, 127));
    EXPECT_EQ(TintColor(RGB(10, 20, 30), 0), RGB(10, 20, 30));
    EXPECT_EQ(TintColor(RGB(10, 20, 30), 7), RGB(10, 20, 30));
}

TEST_F(Xlsx, WrittenPartsHaveTheirShape)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 0, 0, u"x");
    Enter(*s, 1, 0, u"x");
    Enter(*s, 0, 1, u"1.5");
    Enter(*s, 0, 2, u"2");
    Enter(*s, 0, 3, u"3");
    Enter(*s, 0, 4, u"TRUE");
    CSFormat twoPlaces, custom1, custom2;
    twoPlaces.Engine().SetNumberFormat(getBuiltInNumberFormat(2));
    CCNumberFormat nf;
    nf.setCustomFormat(u"0.000");
    custom1.Engine().SetNumberFormat(nf);
    nf.setCustomFormat(u"#,##0.0\\ \"kg\"");
    custom2.Engine().SetNumberFormat(nf);
    s->ApplyFormatToRange({0, 1, 0, 1}, twoPlaces, nullptr);
    s->ApplyFormatToRange({0, 2, 0, 2}, custom1, nullptr);
    s->ApplyFormatToRange({0, 3, 0, 3}, custom2, nullptr);
    s->GetOrCreateRowRecord(5)->Record().SetBold(true);
    s->MergeCells({2, 0, 3, 1}, nullptr);
    s->MergeCells({2, 3, 3, 4}, nullptr);
    CSHeaderFooterData header = s->GetHeader();
    header.text[0] = u"&S";
    header.text[1] = u"";
    header.text[2] = u"";
    s->SetHeader(header);
    const std::string path = TempPath("shape.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    {
        // Relationships of the workbook part: styles, theme, the sheets, sharedStrings last.
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        pkgzip::Part* bookPart = nullptr;
        for (pkgzip::Part* part : p->parts())
            if (part->name().str() == u"/xl/workbook.xml")
                bookPart = part;
        ASSERT_NE(bookPart, nullptr);
        std::u16string order;
        for (size_t i = 0; i < bookPart->relationships().count(); ++i) {
            const std::u16string& type = bookPart->relationships().at(i)->type().str();
            order += type.substr(type.rfind(u'/') + 1) + u" ";
        }
        EXPECT_EQ(order, u"styles theme worksheet sharedStrings ");
    }
    const std::string book = PartText(path, u"/xl/workbook.xml");
    EXPECT_NE(book.find("definedNames/>"), std::string::npos) << book;
    const std::string sst = PartText(path, u"/xl/sharedStrings.xml");
    EXPECT_EQ(Count(sst, ">x<"), 1u) << sst;
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(ws.find("<row r=\"6\" s=\"5\" customFormat=\"1\""), std::string::npos) << ws;
    EXPECT_EQ(Count(ws, "<row "), Count(ws, " ht=\"")) << ws;
    EXPECT_EQ(Count(ws, "<mergeCell "), 2u);
    // The band's own font (Arial 8) goes before its text: readers take the first font for none.
    EXPECT_NE(ws.find("<oddHeader>&amp;L&amp;\"Arial,Regular\"&amp;8&amp;A</oddHeader>"), std::string::npos) << ws;
    EXPECT_NE(ws.find("<c r=\"A1\" s=\"1\" t=\"s\">"), std::string::npos) << ws;
    EXPECT_NE(ws.find("left=\"1\""), std::string::npos) << ws;
    EXPECT_EQ(Count(ws, "fillId"), 0u);
    EXPECT_NE(ws.find("count=\"2\""), std::string::npos) << ws;
    EXPECT_NE(ws.find("t=\"b\""), std::string::npos) << ws;
    const std::string st = PartText(path, u"/xl/styles.xml");
    EXPECT_NE(st.find("numFmtId=\"2\""), std::string::npos) << st;
    EXPECT_NE(st.find("numFmtId=\"160\""), std::string::npos) << st;
    EXPECT_NE(st.find("numFmtId=\"161\""), std::string::npos) << st;
    EXPECT_NE(st.find("<numFmts count=\"2\""), std::string::npos) << st;
    EXPECT_EQ(st.find("ffffffff"), std::string::npos) << st;
    const size_t xfs = st.find("<cellXfs");
    const std::string cellXfs = st.substr(xfs, st.find("</cellXfs>") - xfs);
    EXPECT_NE(cellXfs.find("count=\"" + std::to_string(Count(cellXfs, "<xf ")) + "\""), std::string::npos) << cellXfs;
    // Two themes of two saves are the same bytes.
    CSWorkbook* other = NewBook();
    const std::string second = TempPath("shape2.xlsx");
    ASSERT_TRUE(other->OnSaveDocument(Path16(second)));
    Close(other);
    EXPECT_EQ(PartText(path, u"/xl/theme/theme1.xml"), PartText(second, u"/xl/theme/theme1.xml"));
    EXPECT_EQ(PartText(second, u"/xl/sharedStrings.xml"), "");
}

TEST_F(Xlsx, RowsAndCellsAreWrittenInTheirShape)
{
    // Every kind of value, escaped texts, formulas with and without a text result, row heights,
    // a hidden row, a row format without cells, a merge, the last column and the last row: the
    // sheet's rows exactly as the package has always held them.
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 0, 0, u"1.5");
    Enter(*s, 1, 0, u"a & <b> \"q\" 'x'");
    Enter(*s, 2, 0, u"=1/0");
    Enter(*s, 3, 0, u"TRUE");
    Enter(*s, 4, 0, u"=\"x\"&\"<y>\"");
    Enter(*s, 5, 0, u"=A1+2");
    Enter(*s, 6, 0, u"=\"\"");
    Enter(*s, 7, 0, u" lead\ttab\nline ");
    Enter(*s, 8, 0, u"-1E-300");
    Enter(*s, 9, 0, u"123456789012345");
    Enter(*s, 255, 0, u"last");
    Enter(*s, 0, 2, u"hidden");
    Enter(*s, 0, 3, u"tall");
    Enter(*s, 0, 65535, u"bottom");
    Enter(*s, 1, 65535, u"=SUM(A1:A3)");
    s->SetRowHeight(3, 31);
    CSRCFormat* hidden = s->GetOrCreateRowRecord(2);
    hidden->restoreSize = 25;
    hidden->size = 0;
    hidden->Engine().SetHide(TRUE);
    s->GetOrCreateRowRecord(5)->Record().SetBold(true);
    CSFormat percent;
    percent.Engine().SetNumberFormat(getBuiltInNumberFormat(9));
    percent.Record().SetBold(true);
    s->ApplyFormatToRange({0, 0, 0, 0}, percent, nullptr);
    s->MergeCells({2, 6, 3, 7}, nullptr);
    const std::string path = TempPath("rows.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    const size_t from = ws.find("<sheetData"), to = ws.find("</sheetData>");
    ASSERT_NE(to, std::string::npos) << ws;
    EXPECT_EQ(ws.substr(from, to + 12 - from),
              "<sheetData>"
              "<row r=\"1\" ht=\"15\" customHeight=\"1\"><c r=\"A1\" s=\"1\"><v>1.5</v></c><c r=\"B1\" s=\"2\" t=\"s\"><v>0</v></c><c r=\"C1\" s=\"2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D1\" s=\"2\" t=\"b\"><v>1</v></c><c r=\"E1\" s=\"2\" t=\"str\"><f>\"x\"&amp;\"&lt;y&gt;\"</f><v>x&lt;y&gt;</v></c><c r=\"F1\" s=\"2\"><f>A1+2</f><v>3.5</v></c><c r=\"G1\" s=\"2\" t=\"str\"><f>\"\"</f><v/></c><c r=\"H1\" s=\"2\" t=\"s\"><v>1</v></c><c r=\"I1\" s=\"2\"><v>-1e-300</v></c><c r=\"J1\" s=\"2\"><v>123456789012345</v></c><c r=\"IV1\" s=\"2\" t=\"s\"><v>2</v></c></row>"
              "<row r=\"3\" ht=\"19\" hidden=\"1\" customHeight=\"1\"><c r=\"A3\" s=\"2\" t=\"s\"><v>3</v></c></row>"
              "<row r=\"4\" ht=\"23\" customHeight=\"1\"><c r=\"A4\" s=\"2\" t=\"s\"><v>4</v></c></row>"
              "<row r=\"6\" s=\"3\" customFormat=\"1\" ht=\"15\" customHeight=\"1\"/>"
              "<row r=\"7\" ht=\"15\" customHeight=\"1\"><c r=\"C7\" s=\"2\"/></row>"
              "<row r=\"65536\" ht=\"15\" customHeight=\"1\"><c r=\"A65536\" s=\"2\" t=\"s\"><v>5</v></c><c r=\"B65536\" s=\"2\"><f>SUM(A1:A3)</f><v>1.5</v></c></row>"
              "</sheetData>");
}

// A sheet's rows go into the part a block at a time (the blocks moved on as they fill): a sheet
// of many blocks keeps every row once, in order, between what comes before and after them.
TEST_F(Xlsx, ASheetOfManyBlocksOfRowsKeepsThemInOrder)
{
    constexpr int kRows = 3000; // about 100 bytes a row: several blocks
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int r = 0; r < kRows; ++r) {
        Enter(*s, 0, WORD(r), qvwin::FromUtf8(std::to_string(r * 3)).c_str());
        Enter(*s, 1, WORD(r), (u"=A" + qvwin::FromUtf8(std::to_string(r + 1)) + u"+1").c_str());
    }
    s->MergeCells({3, 0, 4, 1}, nullptr);
    const std::string path = TempPath("blocks.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    const size_t open = ws.find("<sheetData>");
    ASSERT_NE(open, std::string::npos);
    EXPECT_EQ(ws.find("<sheetData>", open + 1), std::string::npos);
    EXPECT_LT(ws.find("<sheetFormatPr"), open);
    size_t at = open;
    for (int r = 1; r <= kRows; ++r) {
        const size_t next = ws.find("<row r=\"" + std::to_string(r) + "\"", at);
        ASSERT_NE(next, std::string::npos) << r;
        ASSERT_GT(next, at) << r;
        at = next;
    }
    const size_t close = ws.find("</sheetData>");
    EXPECT_GT(close, at);
    EXPECT_LT(close, ws.find("<mergeCells"));
    EXPECT_EQ(ws.substr(ws.size() - 12), "</worksheet>");

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSDoc* t = back->GetSheet(0);
    for (int r = 0; r < kRows; r += 7) {
        EXPECT_EQ(Text(*t, 0, r), qvwin::FromUtf8(std::to_string(r * 3))) << r;
        EXPECT_EQ(Text(*t, 1, r), qvwin::FromUtf8(std::to_string(r * 3 + 1))) << r;
    }
    EXPECT_TRUE(t->IsMergedRegion({3, 0, 4, 1}));
    Close(back);
}

TEST_F(Xlsx, ColumnsAreWrittenAsRuns)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    s->SetColumnWidths({5, 0, 9, 0}, 120);
    Enter(*s, 9, 0, u"last");
    const std::string path = TempPath("runs.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    const size_t cols = ws.find("<cols>");
    const std::string runs = ws.substr(cols, ws.find("</cols>") - cols);
    EXPECT_EQ(Count(runs, "<col "), 2u) << runs;
    EXPECT_NE(runs.find("<col min=\"1\" max=\"5\""), std::string::npos) << runs;
    EXPECT_NE(runs.find("bestFit=\"1\"/><col min=\"6\" max=\"10\""), std::string::npos) << runs;
    EXPECT_NE(runs.find("customWidth=\"1\"/>"), std::string::npos) << runs;
}

TEST_F(Xlsx, EmbeddedObjectsBecomeEmbeddingParts)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSDoc* third = wb->GetSheet(2);
    for (int row : {0, 1}) {
        Enter(*third, 0, row, u"noted");
        CSCell* cell = third->FindCell(WORD(row), 0);
        auto comment = std::make_unique<CSCommentData>(cell);
        comment->SetText(u"note");
        cell->SetComment(std::move(comment));
    }
    // An object whose server is not here: its storage travels as it is.
    auto* item = new CSCntrItem(2);
    item->m_rect = CRect(100, 40, 196, 136);
    auto* rect = new CQVOleRectItem(wb, item);
    IStorage* stg = rect->GetItemStorage();
    ASSERT_NE(stg, nullptr);
    IStream* stream = nullptr;
    ASSERT_TRUE(SUCCEEDED(stg->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)));
    ULONG written = 0;
    stream->Write("hello", 5, &written);
    stream->Release();
    stg->Commit(0);
    const std::string path = TempPath("ole.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string ws = PartText(path, u"/xl/worksheets/sheet3.xml");
    EXPECT_NE(ws.find("<oleObjects><oleObject shapeId=\"3075\" r:id=\""), std::string::npos) << ws;
    // Read back: the object stands where it stood, with its storage, and writes again.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CQVOleRectItem* found = nullptr;
    POSITION pos = back->GetStartPosition();
    while (pos)
        if (auto* r = dynamic_cast<CQVOleRectItem*>(back->GetNextItem(pos)))
            found = r;
    ASSERT_NE(found, nullptr);
    auto* placed = dynamic_cast<CSCntrItem*>(found->GetOleItem());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_sheetIndex, 2);
    EXPECT_EQ(placed->m_rect, CRect(100, 40, 196, 136));
    IStream* contents = nullptr;
    ASSERT_TRUE(SUCCEEDED(found->GetItemStorage()->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &contents)));
    char buf[8]{};
    ULONG got = 0;
    contents->Read(buf, sizeof buf, &got);
    contents->Release();
    EXPECT_EQ(std::string(buf, got), "hello");
    const std::string again = TempPath("ole2.xlsx");
    ASSERT_TRUE(back->OnSaveDocument(Path16(again)));
    Close(back);
    EXPECT_EQ(PartText(again, u"/xl/embeddings/oleObject1.bin").substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    EXPECT_NE(ws.find("<legacyDrawing r:id="), std::string::npos) << ws;
    const std::string vml = PartText(path, u"/xl/drawings/vmlDrawing3.vml");
    EXPECT_NE(vml.find("_x0000_s3073"), std::string::npos) << vml;
    EXPECT_NE(vml.find("ObjectType=\"Pict\""), std::string::npos) << vml;
    EXPECT_NE(vml.find("<x:Anchor>1, 20, 1, 20, 2, 36, 6, 16</x:Anchor>"), std::string::npos) << vml;
    if (access("/usr/bin/python3", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-olefile is not installed";
    int status = 0;
    const std::string out = Python("import zipfile, olefile, io\n"
                                   "data = zipfile.ZipFile('" + path + "').read('xl/embeddings/oleObject1.bin')\n"
                                   "f = olefile.OleFileIO(io.BytesIO(data))\n"
                                   "print(f.listdir(), f.openstream('Contents').read())\n",
                                   &status);
    EXPECT_NE(out.find("[['Contents']] b'hello'"), std::string::npos) << out;
}

// An embedded object stands where the client data of its legacy shape anchors it, whatever
// prefixes and quotes the drawing's own XML uses.
TEST_F(Xlsx, AnEmbeddedObjectStandsWhereItsLegacyShapeAnchorsIt)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed";
    CSWorkbook* wb = NewBook();
    auto* item = new CSCntrItem(0);
    item->m_rect = CRect(100, 40, 196, 136);
    new CQVOleRectItem(wb, item);
    const std::string written = TempPath("anchored.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(written)));
    Close(wb);
    struct Case {
        const char* what;
        const char* rewrite; // a Python expression over the drawing's text v
    };
    const Case cases[] = {
        {"as written", "v"},
        {"other prefixes, single quotes",
         "v.replace('xmlns:x=', 'xmlns:xl=').replace('<x:', '<xl:').replace('</x:', '</xl:')"
         ".replace('id=\"_x0000_s1025\"', \"id='_x0000_s1025'\")"},
        {"named by its spid", "v.replace('id=\"_x0000_s1025\"', 'id=\"Object 1\" o:spid=\"_x0000_s1025\"')"},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("anchored-again.xlsx");
        int status = 0;
        const std::string out = Python("import zipfile\n"
                                       "src = zipfile.ZipFile('" + written + "')\n"
                                       "dst = zipfile.ZipFile('" + path + "', 'w')\n"
                                       "for info in src.infolist():\n"
                                       "    data = src.read(info.filename)\n"
                                       "    if info.filename == 'xl/drawings/vmlDrawing1.vml':\n"
                                       "        v = data.decode()\n"
                                       "        data = (" + std::string(c.rewrite) + ").encode()\n"
                                       "    dst.writestr(info, data)\n"
                                       "dst.close()\n",
                                       &status);
        ASSERT_EQ(status, 0) << out;
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(Path16(path))) << c.what;
        CSCntrItem* placed = nullptr;
        POSITION pos = back->GetStartPosition();
        while (pos)
            if (auto* r = dynamic_cast<CQVOleRectItem*>(back->GetNextItem(pos)))
                placed = dynamic_cast<CSCntrItem*>(r->GetOleItem());
        ASSERT_NE(placed, nullptr) << c.what;
        EXPECT_EQ(placed->m_rect, CRect(100, 40, 196, 136)) << c.what;
        Close(back);
    }
}

// A cell's style is its whole number format: a General cell in a percent column or row shows
// its number as it is, whether it names a style of its own or none, and a General formula's
// result shows as General, whatever format its result would take when typed.
TEST_F(Xlsx, AGeneralCellDoesNotTakeItsLinesNumberFormat)
{
    const std::string path = TempPath("general.xlsx");
    MakePackage(path,
                {"<cols><col min=\"2\" max=\"2\" width=\"12\" style=\"1\" customWidth=\"1\"/></cols><sheetData>"
                 "<row r=\"1\"><c r=\"B1\"><v>28</v></c><c r=\"C1\"><v>28</v></c></row>"
                 "<row r=\"2\"><c r=\"B2\" s=\"2\"><v>5</v></c></row>"
                 "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>0.5</v></c></row>"
                 "<row r=\"4\" s=\"1\" customFormat=\"1\"><c r=\"C4\" s=\"2\"><v>7</v></c><c r=\"D4\" s=\"1\"><v>0.25</v></c></row>"
                 "<row r=\"6\"><c r=\"A6\"><f>50%</f></c>"
                 "<c r=\"C6\"><f>DATE(2020,1,1)</f><v>43831</v></c><c r=\"D6\" s=\"2\"><f>B3*1</f></c></row>"
                 "</sheetData>"},
                "<numFmts count=\"1\"><numFmt numFmtId=\"166\" formatCode=\"0.0%\"/></numFmts>"
                "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
                "<font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"166\" fontId=\"0\" applyNumberFormat=\"1\"/>"
                "<xf numFmtId=\"0\" fontId=\"1\" applyNumberFormat=\"1\" applyFont=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col, row;
        const char16_t* shown;
    } cases[] = {
        {1, 0, u"28"},    // no style of its own in the percent column
        {2, 0, u"28"},    // outside it
        {1, 1, u"5"},     // a bold General style in the percent column
        {1, 2, u"50.0%"}, // its own percent style
        {2, 3, u"7"},     // a General style in a percent row
        {3, 3, u"25.0%"},
        {0, 5, u"0.5"},   // =50% of a General style
        {2, 5, u"43831"}, // a date function's result in a General style
        {3, 5, u"0.5"},   // a percent cell's value through a formula
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(*s, c.col, c.row), c.shown) << c.col << "," << c.row;
    Close(wb);
}

// A cell without a style attribute has xf 0, as one with s="0": Japanese workbooks centre every
// cell vertically there (their C3 printed at the foot of a tall row).
TEST_F(Xlsx, ACellWithoutAStyleTakesTheFirstOne)
{
    const std::string path = TempPath("nostyle.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\" ht=\"100\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c>"
                 "<c r=\"B1\" s=\"0\"><v>2</v></c><c r=\"C1\" s=\"1\"><v>3</v></c></row></sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"2\"><xf numFmtId=\"10\" fontId=\"0\"><alignment vertical=\"center\" horizontal=\"center\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment vertical=\"top\"/></xf></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col, vertical;
        bool centred;
        const char16_t* shown;
    } cases[] = {{0, 1, true, u"100.00%"}, {1, 1, true, u"200.00%"}, {2, 0, false, u"3"}};
    for (const auto& c : cases) {
        CSFormat f;
        ASSERT_NE(s->FindCell(0, BYTE(c.col)), nullptr) << c.col;
        s->FindCell(0, BYTE(c.col))->GetFormat(f);
        EXPECT_EQ(f.Record().GetVAlign(), c.vertical) << c.col;
        EXPECT_EQ(f.Record().GetHAlign() == 1, c.centred) << c.col;
        EXPECT_EQ(Text(*s, c.col, 0), c.shown) << c.col;
    }
    Close(wb);
}

// An array formula over several cells is not calculated by the engine, which gives a formula's
// cell one value (B22:D24+E22:G24 printed 0 where the file holds 2): its cells keep the file's
// results. One over a single cell is an ordinary formula.
TEST_F(Xlsx, ArrayFormulasOverSeveralCellsKeepTheirCachedResults)
{
    const std::string path = TempPath("arrays.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c>"
                       "<c r=\"H1\"><f t=\"array\" ref=\"H1:I1\">A1:B1+A2:B2</f><v>4</v></c><c r=\"I1\"><v>6</v></c>"
                       "<c r=\"J1\"><f t=\"array\" ref=\"J1\">SUM(A1:B1)</f><v>99</v></c></row>"
                       "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><v>4</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Text(*s, 7, 0), u"4");
    EXPECT_EQ(Text(*s, 8, 0), u"6");
    EXPECT_EQ(Text(*s, 9, 0), u"3");
    EXPECT_EQ(Formula(*s, 9, 0), u"=SUM(A1..B1)");
    Close(wb);
}

// A str cell with an empty value and no formula is empty, as its writer meant: a date text to
// its left printed cut at it ("10/02/201"); a formula's empty result stays a text.
TEST_F(Xlsx, AnEmptyFormulaTextWithoutAFormulaIsNoValue)
{
    const std::string path = TempPath("emptystr.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>10/02/2016</v></c><c r=\"B1\" t=\"str\"><v></v></c>"
                       "<c r=\"C1\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"D1\" t=\"str\"><v>x</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const CSCell* empty = s->FindCell(0, 1);
    EXPECT_TRUE(!empty || empty->GetValue().IsEmpty());
    ASSERT_NE(s->FindCell(0, 2), nullptr);
    EXPECT_TRUE(s->FindCell(0, 2)->GetValue().IsText());
    EXPECT_EQ(Text(*s, 3, 0), u"x");
    Close(wb);
}

// A workbook's own code for a built-in id holds over the built-in one (a generated file gives
// ids 1 and 2 as "#" and "#0.#": its zeros printed as 0 and 0.00).
TEST_F(Xlsx, AFilesCodeForABuiltInIdHoldsOverIt)
{
    const std::string path = TempPath("ownids.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>200</v></c>"
                 "<c r=\"C1\" s=\"2\"><v>12.5</v></c><c r=\"D1\" s=\"3\"><v>0.25</v></c></row></sheetData>"},
                "<numFmts count=\"2\"><numFmt numFmtId=\"1\" formatCode=\"#\"/><numFmt numFmtId=\"2\" formatCode=\"#0.#\"/></numFmts>"
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"1\" fontId=\"0\" applyNumberFormat=\"1\"/>"
                "<xf numFmtId=\"2\" fontId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"10\" fontId=\"0\" applyNumberFormat=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Text(*s, 0, 0), u"");
    EXPECT_EQ(Text(*s, 1, 0), u"200");
    EXPECT_EQ(Text(*s, 2, 0), u"12.5");
    EXPECT_EQ(Text(*s, 3, 0), u"25.00%"); // a built-in id the file leaves alone
    Close(wb);
}

// A cell's style gives its whole alignment, as the column's does not reach a cell with a style:
// general and bottom where the style states none, general as the grid aligns the value's kind.
TEST_F(Xlsx, ACellsStyleAlignsItOverItsColumnsAlignment)
{
    const std::string path = TempPath("colalign.xlsx");
    MakePackage(path,
                {"<cols><col min=\"1\" max=\"1\" width=\"10\" style=\"1\" customWidth=\"1\"/></cols><sheetData>"
                 "<row r=\"1\"><c r=\"A1\" s=\"2\" t=\"inlineStr\"><is><t>left text</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\" s=\"2\"><v>5</v></c><c r=\"B2\" s=\"2\"><v>6</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\" s=\"3\"><v>7</v></c></row>"
                 "<row r=\"4\"><c r=\"A4\" s=\"1\"><v>8</v></c></row>"
                 "<row r=\"5\"><c r=\"A5\" s=\"4\" t=\"inlineStr\"><is><t>-</t></is></c></row></sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\"/>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\"><alignment horizontal=\"general\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment horizontal=\"left\" vertical=\"top\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment horizontal=\"fill\"/></xf></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col, row;
        bool horizontalSet;
        int horizontal, vertical;
    } cases[] = {
        {0, 0, true, 0, 2},  // a text: left, at the foot
        {0, 1, true, 2, 2},  // a number: right
        {1, 1, true, 2, 2},  // outside the column, as the grid aligns it
        {0, 2, true, 0, 0},  // its own alignment
        {0, 3, true, 1, 1},  // the column's style is its own
        {0, 4, true, 3, 2},  // repeated across the cell
    };
    for (const auto& c : cases) {
        CSFormat f;
        CCCellValue shown;
        ASSERT_NE(s->FindCell(WORD(c.row), BYTE(c.col)), nullptr) << c.col << "," << c.row;
        s->GetCellPaintText(c.col, c.row, f, shown, 1);
        EXPECT_EQ(f.Record().IsSet(CSCF_HALIGN), c.horizontalSet) << c.col << "," << c.row;
        if (c.horizontalSet) {
            EXPECT_EQ(f.Record().GetHAlign(), c.horizontal) << c.col << "," << c.row;
        }
        EXPECT_EQ(f.Record().GetVAlign(), c.vertical) << c.col << "," << c.row;
    }
    Close(wb);
}

// An entry without an alignment of its own takes its cell style's (a Japanese workbook's
// Normal style centres vertically, and its cells printed at the foot of their rows), unless it
// says it applies one: then it has the defaults (cells of a workbook whose Normal style centres
// printed centred where other programs print them at the foot).
TEST_F(Xlsx, AStyleWithoutAnAlignmentTakesItsCellStyles)
{
    const std::string path = TempPath("stylealign.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\" ht=\"60\" customHeight=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c>"
                 "<c r=\"B1\" s=\"2\"><v>2</v></c><c r=\"C1\" s=\"3\"><v>3</v></c><c r=\"D1\" s=\"0\"><v>4</v></c></row>"
                 "</sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<cellStyleXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\"><alignment vertical=\"center\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\"/></cellStyleXfs>"
                "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" xfId=\"0\"/>"
                "<xf numFmtId=\"0\" fontId=\"0\" xfId=\"0\" applyAlignment=\"1\"/>"
                "<xf numFmtId=\"0\" fontId=\"0\" xfId=\"0\"><alignment vertical=\"top\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" xfId=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col, vertical;
    } cases[] = {{0, 2}, {1, 0}, {2, 2}, {3, 1}};
    for (const auto& c : cases) {
        CSFormat f;
        CCCellValue shown;
        s->GetCellPaintText(c.col, 0, f, shown, 1);
        EXPECT_EQ(f.Record().GetVAlign(), c.vertical) << c.col;
    }
    Close(wb);
}

// A font, fill, border or alignment an entry does not apply (applyFont="false" and the like, as
// LibreOffice writes them) is its cell style's: a workbook whose cells leave the font to the
// Normal style printed them in the program's default font, and xf 0's gave the sheet none.
TEST_F(Xlsx, PartsAnEntryDoesNotApplyAreItsCellStyles)
{
    const std::string path = TempPath("notapplied.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v>2</v></c>"
                 "<c r=\"C1\"><v>3</v></c></row></sheetData>"},
                "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
                "<font><sz val=\"14\"/><name val=\"Courier New\"/></font></fonts>"
                "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
                "<borders count=\"2\"><border/><border><bottom style=\"thin\"/></border></borders>"
                "<cellStyleXfs count=\"1\"><xf fontId=\"1\" fillId=\"2\" borderId=\"1\"><alignment horizontal=\"center\"/></xf>"
                "</cellStyleXfs>"
                "<cellXfs count=\"3\">"
                "<xf xfId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"false\" applyFill=\"false\" applyBorder=\"false\" "
                "applyAlignment=\"false\"><alignment horizontal=\"left\"/></xf>"
                "<xf xfId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"0\" applyFill=\"0\" applyBorder=\"0\" applyAlignment=\"0\"/>"
                "<xf xfId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" "
                "applyAlignment=\"1\"><alignment horizontal=\"right\"/></xf></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col;
        const char* face;
        int points;
        bool filled;
        int bottom, horizontal;
    } cases[] = {
        {0, "Courier New", 14, true, 1, 1}, // xf 1: all from the style
        {1, "Arial", 10, false, 0, 2},      // xf 2: its own
        {2, "Courier New", 14, true, 1, 1}, // no style: xf 0, the style's too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        CSFormat f;
        CCCellValue shown;
        ASSERT_NE(s->FindCell(0, BYTE(c.col)), nullptr);
        s->GetCellPaintText(c.col, 0, f, shown, 1);
        ASSERT_TRUE(f.Record().IsSet(CSCF_FONT));
        EXPECT_EQ(booktest::U8(GetFontNameByIndex(f.Record().fontIndex)), c.face);
        EXPECT_EQ(f.Record().size, c.points);
        EXPECT_EQ(f.Record().IsSet(CSCF_BACKGROUND) && PaletteIndexToRGB(f.Record().background) == RGB(255, 0, 0), c.filled);
        EXPECT_EQ(f.Record().GetBorderStyle(3), c.bottom);
        EXPECT_EQ(f.Record().GetHAlign(), c.horizontal);
    }
    Close(wb);
}

// A formula in a cycle is calculated once: from the file's cached results it gives the results
// the writer's iterations reached (from empty cells it gave 0.6 for 1.333333); a formula outside
// any cycle is calculated whatever its cached result says.
TEST_F(Xlsx, FormulasInACycleStartFromTheirCachedResults)
{
    const std::string path = TempPath("cycle.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>6</v></c><c r=\"B1\"><f>0.1*(A1+C1)</f><v>1.3333332600000001</v></c>"
                       "<c r=\"C1\"><f>A1+B1</f><v>7.3333332599999999</v></c><c r=\"D1\"><f>2+2</f><v>5</v></c>"
                       "<c r=\"E1\" t=\"e\"><f>E1*E1</f><v>#VALUE!</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col;
        double value;
    } numbers[] = {{1, 1.3333333}, {2, 7.3333333}, {3, 4}};
    for (const auto& n : numbers) {
        ASSERT_NE(s->FindCell(0, BYTE(n.col)), nullptr) << n.col;
        EXPECT_NEAR(s->FindCell(0, BYTE(n.col))->GetValue().GetDouble(), n.value, 1e-6) << n.col;
    }
    EXPECT_EQ(Text(*s, 4, 0), u"#VALUE!");
    Close(wb);
}

// The cell model keeps one font a cell: a text of runs shows in the font most of its text has
// where a run states it (a bullet in the style's Symbol face before words in Arial printed the
// words as Greek letters), in its style's font otherwise; a save keeps the text and that font.
TEST_F(Xlsx, TextsOfRunsShowInTheFontMostOfTheirTextHas)
{
    const std::string path = TempPath("runs.xlsx");
    const std::string bullet = "<si><r><t>\xC2\xB7</t></r><r><rPr><sz val=\"12\"/><rFont val=\"Times New Roman\"/></rPr>"
                               "<t xml:space=\"preserve\">   </t></r><r><rPr><sz val=\"12\"/><rFont val=\"Arial\"/></rPr>"
                               "<t>Add children in this order</t></r></si>";
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\" t=\"s\"><v>1</v></c>"
                 "<c r=\"C1\" s=\"1\" t=\"s\"><v>2</v></c><c r=\"D1\" s=\"1\" t=\"inlineStr\"><is><r><rPr><b/><i/>"
                 "<sz val=\"9\"/><color rgb=\"FFFF0000\"/><rFont val=\"Courier New\"/></rPr><t>inline</t></r><r><t>x</t></r></is></c>"
                 "<c r=\"E1\" s=\"1\" t=\"inlineStr\"><is><t>plain inline</t></is></c></row></sheetData>"},
                "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
                "<font><sz val=\"10\"/><name val=\"Symbol\"/><charset val=\"2\"/></font></fonts>"
                "<cellXfs count=\"2\"><xf fontId=\"0\"/><xf fontId=\"1\" applyFont=\"1\"/></cellXfs>",
                {}, {},
                bullet + "<si><r><t>all in</t></r><r><t> the cell's font</t></r></si><si><t>plain</t></si>");
    const struct {
        int col;
        const char16_t* text;
        const char* face;
        int points;
        bool bold;
        bool red;
    } cases[] = {
        {0, u"\u00B7   Add children in this order", "Arial", 12, false, false},
        {1, u"all in the cell's font", "Symbol", 10, false, false},
        {2, u"plain", "Symbol", 10, false, false},
        {3, u"inlinex", "Courier New", 9, true, true},
        {4, u"plain inline", "Symbol", 10, false, false},
    };
    auto check = [&](CSWorkbook* wb) {
        CSDoc* s = wb->GetSheet(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.col);
            EXPECT_EQ(Text(*s, c.col, 0), c.text);
            CSFormat shown;
            ASSERT_TRUE(s->FindCell(0, BYTE(c.col)));
            s->FindCell(0, BYTE(c.col))->GetDisplayFormat(shown, false);
            EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), c.face);
            EXPECT_EQ(shown.Record().size, c.points);
            EXPECT_EQ(shown.Record().IsBold(), c.bold);
            EXPECT_EQ(shown.Record().IsSet(CSCF_TEXTCOLOR), c.red);
            if (c.red) {
                EXPECT_EQ(PaletteIndexToRGB(shown.Record().GetTextColor()), PaletteIndexToRGB(NearestAppPaletteIndex(RGB(255, 0, 0))));
            }
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    check(wb);
    const std::string saved = TempPath("runs-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(saved)));
    check(back);
    Close(back);
}

// Column widths count characters of the widest digit of the styles' first font: the same width
// in characters is wider under a first font of larger digits.
TEST_F(Xlsx, ColumnWidthsCountTheFirstFontsDigits)
{
    const std::string sheet = "<cols><col min=\"1\" max=\"1\" width=\"10\" customWidth=\"1\"/><col min=\"2\" max=\"2\" width=\"10\"/></cols>"
                              "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
    const struct {
        const char* face;
        int points;
    } cases[] = {{"Calibri", 11}, {"Arial", 16}, {"Arial", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        const std::string path = TempPath(std::string("widths-") + c.face + std::to_string(c.points) + ".xlsx");
        MakePackage(path, {sheet},
                    "<fonts count=\"1\"><font><sz val=\"" + std::to_string(c.points) + "\"/><name val=\"" + c.face +
                        "\"/></font></fonts><cellXfs count=\"1\"><xf fontId=\"0\"/></cellXfs>");
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        HDC dc = GetDC(nullptr);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        const double mdw = MeasureExactDigitWidth(dpi, qvwin::FromUtf8(c.face), c.points);
        EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(0), int(mdw * 10 + 0.5));
        EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(1), wb->GetSheet(0)->GetColumnWidth(0)) << "a width without customWidth";
        // A1 has no style: it shows in xf 0's font, whose digits the widths count.
        CSFormat shown;
        wb->GetSheet(0)->FindCell(0, 0)->GetDisplayFormat(shown, false);
        EXPECT_TRUE(shown.Record().IsSet(CSCF_FONT));
        EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), c.face);
        EXPECT_EQ(shown.Record().size, c.points);
        if (c.points == 16) {
            EXPECT_GT(mdw, MeasureDigitWidth(dpi));
        }
        Close(wb);
    }
}

// A font of the theme's body (minor) or heading (major) scheme shows in the theme's typeface,
// whatever its name says, unless the scheme's fonts hold that name (an East Asian face a writer
// took from the scheme); without a theme the name stands. A save writes the face shown.
TEST_F(Xlsx, SchemeFontsShowInTheThemesTypeface)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const struct {
        const char* cell;
        const char* name;   // as the font entry names it
        const char* scheme; // Python value of the entry's scheme
        const char* shown;  // with openpyxl's theme (body Calibri, headings Cambria)
    } cases[] = {
        {"A1", "Czcionka tekstu podstawowego", "'minor'", "Calibri"},
        {"A2", "MS Sans Serif", "'major'", "Cambria"},
        {"A3", "\\u5b8b\\u4f53", "'minor'", "\xE5\xAE\x8B\xE4\xBD\x93"},
        {"A4", "Arial", "None", "Arial"},
    };
    const std::string path = TempPath("schemefonts.xlsx");
    std::string script = "import openpyxl\nfrom openpyxl.styles import Font\nwb = openpyxl.Workbook()\ns = wb.active\n";
    for (const auto& c : cases)
        script += std::string("s['") + c.cell + "'] = 12345\ns['" + c.cell + "'].font = Font(name='" + c.name +
                  "', sz=11, scheme=" + c.scheme + ")\n";
    int status = 0;
    const std::string out = Python(script + "wb.save('" + path + "')\n", &status);
    ASSERT_EQ(status, 0) << out;
    auto faces = [&](CSWorkbook* wb) {
        for (int row = 0; row < int(std::size(cases)); ++row) {
            SCOPED_TRACE(cases[row].cell);
            CSFormat shown;
            ASSERT_TRUE(wb->GetSheet(0)->FindCell(row, 0));
            wb->GetSheet(0)->FindCell(row, 0)->GetDisplayFormat(shown, false);
            EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), cases[row].shown);
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    faces(wb);
    const std::string saved = TempPath("schemefonts-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(saved)));
    faces(back);
    Close(back);
    // Another reader of the saved file finds the faces shown.
    const std::string names = Python("import openpyxl\ns = openpyxl.load_workbook('" + saved +
                                     "').active\nprint('|'.join(s.cell(r, 1).font.name for r in range(1, 5)))\n");
    std::string want;
    for (const auto& c : cases)
        want += std::string(want.empty() ? "" : "|") + c.shown;
    EXPECT_EQ(names, want + "\n");

    // Without a theme part a scheme font keeps its name.
    const std::string bare = TempPath("schemefonts-bare.xlsx");
    MakePackage(bare, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"0\"><v>1</v></c></row></sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Czcionka tekstu podstawowego\"/>"
                "<scheme val=\"minor\"/></font></fonts><cellXfs count=\"1\"><xf fontId=\"0\"/></cellXfs>");
    CSWorkbook* plain = NewBook();
    ASSERT_TRUE(plain->OnOpenDocument(Path16(bare)));
    CSFormat shown;
    plain->GetSheet(0)->FindCell(0, 0)->GetDisplayFormat(shown, false);
    EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), "Czcionka tekstu podstawowego");
    Close(plain);
}

// Empty cells of a plain style (locked, as every SpreadsheetML style is by default) are not
// printed content: a sheet fitted to a page wide is fitted by its text and filled cells. A scale
// without fitToPage prints though page counts stand beside it.
TEST_F(Xlsx, FitToPageCountsCellsThatShowSomething)
{
    const std::string path = TempPath("fit.xlsx");
    MakePackage(path,
                {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"
                 "<cols><col min=\"1\" max=\"3\" width=\"30\" customWidth=\"1\"/></cols><sheetData><row r=\"1\">"
                 "<c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"1\"/><c r=\"C1\" s=\"1\"/><c r=\"K1\" s=\"1\"/></row>"
                 "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"K1:L1\"/></mergeCells>"
                 "<pageSetup scale=\"59\" fitToHeight=\"0\"/>",
                 "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><pageSetup scale=\"59\" fitToHeight=\"0\"/>"},
                "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
                "<cellXfs count=\"3\"><xf/><xf/><xf fillId=\"2\" applyFill=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    int col = -1, row = -1;
    s.GetUsedExtent(col, row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(0, 0)) << "B1, C1 and the merge K1:L1 show nothing";
    EXPECT_EQ(s.GetScaling()[1], 2);
    EXPECT_EQ(s.GetPrintedScale(), 100) << "one column fits a page";
    CSDoc& scaled = *wb->GetSheet(1);
    EXPECT_EQ(scaled.GetScaling()[1], 1) << "without fitToPage the scale prints, page counts or not";
    EXPECT_EQ(scaled.GetPrintedScale(), 59);
    Close(wb);
}

// The digit widths, at 96 dpi: in whole pixels (the screen's count) the widest digit has its
// fraction cut (Calibri 11's 7.6 px digit counts 7); the columns of both workbook formats count
// it at the font's exact size cut to whole twips (Calibri 11: 111 twips, 7.4 px): a default
// column of 8 characters (59.2, rounded 59) and its 5 pixels of margins and grid line is 64 px.
TEST_F(Xlsx, DigitWidthsCutTheirFraction)
{
    const struct {
        const char16_t* face;
        int points;
        int pixels;
    } cases[] = {{u"Calibri", 11, 7}, {u"Arial", 10, 7}, {u"Calibri", 12, 8}, {u"Arial", 16, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(booktest::U8(c.face) + " " + std::to_string(c.points));
        EXPECT_EQ(MeasureDigitWidth(96, c.face, c.points), c.pixels);
        EXPECT_GT(MeasureExactDigitWidth(96, c.face, c.points), c.pixels - 0.5);
        EXPECT_LT(MeasureExactDigitWidth(96, c.face, c.points), c.pixels + 1);
        const double twips = MeasureExactDigitWidth(96, c.face, c.points) * 15;
        EXPECT_NEAR(twips, std::round(twips), 1e-9) << "a whole number of twips";
    }
    EXPECT_NEAR(MeasureExactDigitWidth(96, u"Calibri", 11), 7.4, 1e-9);
    // A sheet without sheetFormatPr has the same 8-digit base width.
    int n = 0;
    for (const char* sheetXml : {"<sheetFormatPr baseColWidth=\"8\" defaultRowHeight=\"15\"/><sheetData/>",
                                 "<sheetData><row><c t=\"inlineStr\"><is><t>a</t></is></c></row></sheetData>"}) {
        SCOPED_TRACE(sheetXml);
        const std::string path = TempPath("default-width-" + std::to_string(++n) + ".xlsx");
        MakePackage(path, {sheetXml},
                    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><cellXfs count=\"1\"><xf/></cellXfs>");
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        HDC dc = GetDC(nullptr);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        if (dpi == 96) {
            EXPECT_EQ(wb->GetSheet(0)->GetDefaultColumnWidth(), 64);
        }
        Close(wb);
    }
}

// Columns print as wide as their characters of the first font's digit: seven columns of 88.82
// characters (657 px at 7.4) share an A4 page's 659 px between margins of 0.7 in, and the seven
// before them, from a default column of 64 px, take the page before (at 7.44 px a character the
// last column went over to the next page, and a page printed one column fewer).
TEST_F(Xlsx, ColumnWidthsPageAsTheirCharactersAdd)
{
    const char* widths[] = {"11.140625", "11.28515625", "11.5703125", "14.28515625", "13", "13.42578125",
                            "13", "10.5703125", "14.42578125", "12.28515625", "11.28515625", "12.85546875", "14.42578125"};
    std::string cols = "<cols>", row = "<row r=\"1\">";
    for (int i = 0; i < 13; ++i)
        cols += "<col min=\"" + std::to_string(i + 2) + "\" max=\"" + std::to_string(i + 2) + "\" width=\"" + widths[i] +
                "\" customWidth=\"1\"/>";
    for (int i = 0; i < 14; ++i)
        row += std::string("<c r=\"") + char('A' + i) + "1\" t=\"inlineStr\"><is><t>x</t></is></c>";
    const std::string path = TempPath("column-pages.xlsx");
    MakePackage(path, {"<sheetFormatPr defaultRowHeight=\"15\"/>" + cols + "</cols><sheetData>" + row +
                       "</row></sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                       "header=\"0.3\" footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\"/>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><cellXfs count=\"1\"><xf/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    CSDoc& s = *wb->GetSheet(0);
    if (dpi == 96) {
        EXPECT_EQ(s.GetDefaultColumnWidth(), 64);
        EXPECT_EQ(s.GetColumnWidth(5), 96) << "13 characters";
        EXPECT_EQ(s.GetColumnWidth(9), 107) << "14.43 characters";
        std::vector<DWORD> job;
        ASSERT_EQ(s.PaginateForPrint(job, false), 2);
        const CSRange first = s.GetPrintPageRange(int(job[0] & 0xFFFFFF));
        const CSRange second = s.GetPrintPageRange(int(job[1] & 0xFFFFFF));
        EXPECT_EQ(std::make_pair(first.left, first.right), std::make_pair(0, 6));
        EXPECT_EQ(std::make_pair(second.left, second.right), std::make_pair(7, 13));
    }
    Close(wb);
}

// Column widths written and read back keep their pixels, whatever their fraction of a digit.
TEST_F(Xlsx, ColumnWidthsKeepTheirPixelsThroughASave)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    s.SetCellText(0, 0, u"x");
    for (int c = 0; c < 200; ++c)
        s.SetColumnWidth(c, 3 + c * 7 / 3);
    const std::string path = TempPath("widths-back.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    for (int c = 0; c < 200; ++c)
        EXPECT_EQ(back->GetSheet(0)->GetColumnWidth(c), 3 + c * 7 / 3) << c;
    Close(back);
}

// A workbook's name of a range on another sheet finds that range; a sheet's own name of the
// same spelling (here an outside workbook's) does not take its place.
TEST_F(Xlsx, NamesOfOtherSheetsRangesFindThem)
{
    const std::string path = TempPath("names.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><f>VLOOKUP(\"b\",Codes,2,FALSE)</f></c>"
                 "<c r=\"B1\"><f>ROWS(Codes)</f></c></row></sheetData>",
                 "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>one</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>b</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>two</t></is></c></row></sheetData>"},
                {}, {},
                "<definedNames><definedName name=\"Codes\" localSheetId=\"0\">[1]List!$A$2:$A$9</definedName>"
                "<definedName name=\"Codes\">S2!$A$1:$B$2</definedName></definedNames>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(booktest::U8(s.GetCellDisplayText(0, 0)), "two");
    EXPECT_EQ(booktest::U8(s.GetCellDisplayText(1, 0)), "2");
    Close(wb);
}

// Rows without a height of their own take the sheet's default height from sheetFormatPr, set by
// hand or not; a sheet without one has the workbook's.
TEST_F(Xlsx, RowsWithoutAHeightTakeTheSheetsDefault)
{
    const std::string path = TempPath("default-heights.xlsx");
    MakePackage(path, {"<sheetFormatPr defaultRowHeight=\"13\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>",
                       "<sheetFormatPr defaultRowHeight=\"30\" customHeight=\"1\"/><sheetData/>",
                       "<sheetData/>", "<sheetFormatPr defaultRowHeight=\"12.6\"/><sheetData/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    // 12.6 pt is 16.8 px: the nearest pixel, as a row's own height.
    const WORD expect[] = {17, 40, 20, 17};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wb->GetSheet(i)->GetDefaultRowHeight(), expect[i]) << i;
        EXPECT_EQ(wb->GetSheet(i)->GetRowHeight(0), expect[i]) << i;
    }
    Close(wb);
}

// A row's stored height holds without customHeight: the writer fitted it to the row's wrapped
// text, and the row prints as tall as it was written. One of the default height makes no
// row record.
TEST_F(Xlsx, StoredRowHeightsHoldWithoutCustomHeight)
{
    const std::string path = TempPath("heights.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\" ht=\"12.8\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"2\" ht=\"15\"><c r=\"A2\"><v>2</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    ASSERT_EQ(s->GetDefaultRowHeight(), 20);
    EXPECT_EQ(s->GetRowHeight(0), 17) << "12.8 pt, rounded";
    EXPECT_EQ(s->GetRowHeight(1), 20);
    EXPECT_EQ(s->GetRowRecord(1), nullptr);
    Close(wb);
}

// A row that stores no height grows to its wrapped text (its writer did not fit it); one with a
// stored height keeps it, set by hand or not (the writer's own fit), and short wrapping text, text
// that does not wrap, numbers (which never wrap) and a single word too long for its column
// leave the row as it was.
TEST_F(Xlsx, RowsWithoutAStoredHeightGrowToTheirWrappedText)
{
    const std::string words = "several words of text that cannot stand on one line of a narrow column";
    auto cell = [&](int row, int style, const std::string& text) {
        return "<c r=\"A" + std::to_string(row) + "\" s=\"" + std::to_string(style) + "\" t=\"inlineStr\"><is><t>" + text +
               "</t></is></c>";
    };
    const std::string path = TempPath("wrapped-rows.xlsx");
    MakePackage(path,
                {"<cols><col min=\"1\" max=\"1\" width=\"12\" customWidth=\"1\"/></cols><sheetData>"
                 "<row r=\"1\">" + cell(1, 1, words) + "</row>"
                 "<row r=\"2\" ht=\"15\">" + cell(2, 1, words) + "</row>"
                 "<row r=\"3\" ht=\"15\" customHeight=\"1\">" + cell(3, 1, words) + "</row>"
                 "<row r=\"4\">" + cell(4, 1, "short") + "</row>"
                 "<row r=\"5\">" + cell(5, 0, words) + "</row>"
                 "<row r=\"6\"><c r=\"A6\" s=\"1\"><v>12345678901234.5</v></c></row>"
                 "<row r=\"7\">" + cell(7, 1, "oneverylongwordwithoutanyspacethatthecolumncannothold") + "</row></sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                "<cellXfs count=\"2\"><xf/><xf applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    const int one = s.GetDefaultRowHeight();
    EXPECT_GT(s.GetRowHeight(0), 2 * one) << "no height stored";
    EXPECT_EQ(s.GetRowHeight(1), 20) << "a stored height without customHeight";
    EXPECT_EQ(s.GetRowHeight(2), 20) << "a height set by hand";
    EXPECT_EQ(s.GetRowHeight(3), one) << "one line";
    EXPECT_EQ(s.GetRowHeight(4), one) << "no wrap";
    EXPECT_EQ(s.GetRowHeight(5), one) << "a number";
    EXPECT_EQ(s.GetRowHeight(6), one) << "one word";
    Close(wb);
}

// A hidden row is hidden whether or not it stores a height (and whether or not it names itself),
// and shows again at that height, or at the sheet's.
TEST_F(Xlsx, HiddenRowsAreHiddenWithOrWithoutAHeight)
{
    const std::string path = TempPath("hidden-rows.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\" hidden=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"2\" ht=\"30\" customHeight=\"1\" hidden=\"1\"><c r=\"A2\"><v>2</v></c></row>"
                       "<row hidden=\"1\" outlineLevel=\"1\" collapsed=\"1\"><c><v>3</v></c></row>"
                       "<row><c><v>4</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const WORD plain = s->GetDefaultRowHeight();
    struct Expect {
        int row;
        WORD height, restore;
    } expect[] = {{0, 0, plain}, {1, 0, 40}, {2, 0, plain}, {3, plain, 0}};
    for (const Expect& e : expect) {
        EXPECT_EQ(s->GetRowHeight(e.row), e.height) << "row " << e.row;
        if (e.restore) {
            ASSERT_NE(s->GetRowRecord(e.row), nullptr) << "row " << e.row;
            EXPECT_EQ(s->GetRowRecord(e.row)->restoreSize, e.restore) << "row " << e.row;
        }
    }
    Close(wb);
}

// A fill paints its colour when it has a pattern; one whose pattern is none paints nothing,
// whatever colours it names (writers leave a background colour beside it).
TEST_F(Xlsx, FillsWithoutAPatternPaintNothing)
{
    const std::string path = TempPath("fills.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\" s=\"2\"/><c r=\"C1\" s=\"3\"/></row></sheetData>"},
                "<fills count=\"5\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                "<fill><patternFill patternType=\"none\"><bgColor indexed=\"64\"/></patternFill></fill>"
                "<fill><patternFill patternType=\"none\"><fgColor rgb=\"FFFF0000\"/><bgColor rgb=\"FF00FF00\"/></patternFill></fill>"
                "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor indexed=\"64\"/></patternFill></fill></fills>"
                "<cellXfs count=\"4\"><xf/><xf fillId=\"2\" applyFill=\"1\"/><xf fillId=\"3\" applyFill=\"1\"/><xf fillId=\"4\" applyFill=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const bool filled[] = {false, false, true};
    for (int col = 0; col < 3; ++col) {
        CSFormat f;
        ASSERT_NE(s->FindCell(0, BYTE(col)), nullptr) << col;
        s->FindCell(0, BYTE(col))->GetFormat(f);
        EXPECT_EQ(f.Record().IsSet(CSCF_BACKGROUND), filled[col]) << col;
    }
    CSFormat solid;
    s->FindCell(0, 2)->GetFormat(solid);
    EXPECT_EQ(PaletteIndexToRGB(solid.Record().background), RGB(255, 0, 0));
    Close(wb);
}

// Indexes 64 and 65 name the system's text and window colours even where the workbook carries
// its own table of the 64 before them: a border or font in colour 64 prints black, not a stray.
TEST_F(Xlsx, SystemColourIndexesHoldBesideTheWorkbooksOwnPalette)
{
    std::string table = "<colors><indexedColors>";
    for (int i = 0; i < 64; ++i)
        table += i == 10 ? "<rgbColor rgb=\"00123456\"/>" : "<rgbColor rgb=\"00FF0000\"/>";
    table += "</indexedColors></colors>";
    const std::string path = TempPath("system-colours.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v>2</v></c></row></sheetData>"},
                "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                "<font><sz val=\"11\"/><color indexed=\"64\"/><name val=\"Calibri\"/></font></fonts>"
                "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                "<fill><patternFill patternType=\"solid\"><fgColor indexed=\"65\"/></patternFill></fill></fills>"
                "<borders count=\"3\"><border/><border><left style=\"thin\"><color indexed=\"64\"/></left>"
                "<bottom style=\"thin\"><color indexed=\"10\"/></bottom></border></borders>"
                "<cellXfs count=\"3\"><xf/><xf fontId=\"1\" borderId=\"1\" applyFont=\"1\" applyBorder=\"1\"/>"
                "<xf fillId=\"2\" applyFill=\"1\"/></cellXfs>" + table);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    ASSERT_NE(s->FindCell(0, 0), nullptr);
    ASSERT_NE(s->FindCell(0, 1), nullptr);
    CSFormat lined, filled;
    s->FindCell(0, 0)->GetFormat(lined);
    s->FindCell(0, 1)->GetFormat(filled);
    EXPECT_EQ(PaletteIndexToRGB(lined.Record().GetBorderColor(0)), RGB(0, 0, 0));
    EXPECT_EQ(PaletteIndexToRGB(lined.Record().GetBorderColor(3)), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(PaletteIndexToRGB(lined.Record().GetTextColor()), RGB(0, 0, 0));
    ASSERT_TRUE(filled.Record().IsSet(CSCF_BACKGROUND));
    EXPECT_EQ(PaletteIndexToRGB(filled.Record().background), RGB(255, 255, 255));
    Close(wb);
}

// Colours the palette lacks take its spare entries, as many as there are, and show exactly; the
// rest take the nearest entry. A save writes what the cells show.
TEST_F(Xlsx, ColoursThePaletteLacksShowExactlyWhileItHasRoom)
{
    // Cell A1: text, fill and border colour; B1 to S1: eighteen fills more.
    std::vector<COLORREF> fills = {RGB(0xFB, 0xE4, 0xE4)};
    for (int i = 0; i < 18; ++i)
        fills.push_back(RGB(0x21 + 7 * i, 0x5A + 5 * i, 0xB7 - 3 * i));
    const COLORREF text = RGB(0x7F, 0x3F, 0x1F), line = RGB(0x12, 0x34, 0x56);
    auto hex = [](COLORREF c) {
        char b[16];
        std::snprintf(b, sizeof b, "FF%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        return std::string(b);
    };
    std::string fillList = "<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>";
    std::string xfs = "<xf/><xf fontId=\"1\" fillId=\"2\" borderId=\"1\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\"/>";
    std::string cells = "<c r=\"A1\" s=\"1\"><v>1</v></c>";
    for (size_t i = 0; i < fills.size(); ++i) {
        fillList += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + hex(fills[i]) + "\"/></patternFill></fill>";
        if (i > 0) {
            xfs += "<xf fillId=\"" + std::to_string(i + 2) + "\" applyFill=\"1\"/>";
            cells += "<c r=\"" + std::string(1, char('A' + i)) + "1\" s=\"" + std::to_string(i + 1) + "\"/>";
        }
    }
    const std::string path = TempPath("exact.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\">" + cells + "</row></sheetData>"},
                "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><sz val=\"11\"/><color rgb=\"" +
                    hex(text) + "\"/><name val=\"Calibri\"/></font></fonts><fills count=\"" + std::to_string(fills.size() + 2) +
                    "\">" + fillList + "</fills><borders count=\"2\"><border/><border><left style=\"thin\"><color rgb=\"" +
                    hex(line) + "\"/></left></border></borders><cellXfs count=\"" + std::to_string(fills.size() + 1) + "\">" +
                    xfs + "</cellXfs>");
    const auto distance = [](COLORREF a, COLORREF b) {
        const long dr = long(GetRValue(a)) - GetRValue(b), dg = long(GetGValue(a)) - GetGValue(b),
                   db = long(GetBValue(a)) - GetBValue(b);
        return dr * dr + dg * dg + db * db;
    };
    const auto check = [&](CSWorkbook* wb, const char* which) {
        CSDoc* s = wb->GetSheet(0);
        CSFormat first;
        ASSERT_NE(s->FindCell(0, 0), nullptr) << which;
        s->FindCell(0, 0)->GetFormat(first);
        EXPECT_EQ(PaletteIndexToRGB(first.Record().GetTextColor()), text) << which;
        EXPECT_EQ(PaletteIndexToRGB(first.Record().GetBorderColor(0)), line) << which;
        EXPECT_LT(first.Record().GetBorderColor(0), 32) << which;
        int exact = 0;
        for (size_t i = 0; i < fills.size(); ++i) {
            CSFormat f;
            ASSERT_NE(s->FindCell(0, BYTE(i)), nullptr) << which << i;
            s->FindCell(0, BYTE(i))->GetFormat(f);
            ASSERT_TRUE(f.Record().IsSet(CSCF_BACKGROUND)) << which << i;
            const COLORREF shown = PaletteIndexToRGB(f.Record().background);
            long best = -1;
            for (int k = 0; k < 56; ++k)
                if (const long d = distance(PaletteIndexToRGB(k), fills[i]); best < 0 || d < best)
                    best = d;
            EXPECT_EQ(distance(shown, fills[i]), best) << which << i;
            exact += shown == fills[i];
        }
        // Fourteen spare entries: the text, the line and twelve fills.
        EXPECT_EQ(exact, 12) << which;
        EXPECT_EQ(PaletteIndexToRGB(first.Record().background), fills[0]) << which;
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    check(wb, "read ");
    const std::string again = TempPath("exact2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string styles = PartText(again, u"/xl/styles.xml");
    for (const COLORREF c : {text, line, fills[0]}) {
        std::string lower = hex(c);
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(styles.find(hex(c)) != std::string::npos || styles.find(lower) != std::string::npos) << hex(c) << styles;
    }
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(again)));
    check(wb, "saved ");
    Close(wb);
}

// Each workbook's spare entries hold its own colours: two open workbooks both show theirs.
TEST_F(Xlsx, EachWorkbookKeepsItsOwnColours)
{
    const COLORREF colours[] = {RGB(0xFB, 0xE4, 0xE4), RGB(0x1D, 0x6B, 0x2E)};
    std::vector<CSWorkbook*> books;
    for (const COLORREF c : colours) {
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "FF%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        const std::string path = TempPath("own" + std::to_string(books.size()) + ".xlsx");
        MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/></row></sheetData>"},
                    "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + std::string(rgb) +
                        "\"/></patternFill></fill></fills><cellXfs count=\"2\"><xf/><xf fillId=\"2\" applyFill=\"1\"/></cellXfs>");
        books.push_back(NewBook());
        ASSERT_TRUE(books.back()->OnOpenDocument(Path16(path)));
    }
    std::set<int> entries;
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < books.size(); ++i) {
            books[i]->MakeFormatTablesCurrent();
            CSFormat f;
            ASSERT_NE(books[i]->GetSheet(0)->FindCell(0, 0), nullptr);
            books[i]->GetSheet(0)->FindCell(0, 0)->GetFormat(f);
            EXPECT_EQ(PaletteIndexToRGB(f.Record().background), colours[i]) << round << " " << i;
            entries.insert(f.Record().background);
        }
    // Both took the same spare entry, each in its own palette.
    EXPECT_EQ(entries.size(), 1u);
    for (CSWorkbook* wb : books)
        Close(wb);
    // With no workbook's tables current the application's palette is, its spare entries as built.
    CSCellFormatTable::SetCurrent(&CSCellFormatTable::Default());
    EXPECT_NE(PaletteIndexToRGB(*entries.begin()), colours[0]);
    EXPECT_NE(PaletteIndexToRGB(*entries.begin()), colours[1]);
}

// Native and .xls files keep colour indices without the workbook's palette: a colour held in a
// spare entry is stored as the nearest colour such a file can name, never as the index of an
// entry that another workbook's palette (or the default) fills with an unrelated colour.
TEST_F(Xlsx, ColoursInSpareEntriesReopenAsTheNearestStoredColour)
{
    const COLORREF text = RGB(0x7F, 0x3F, 0x1F), fill = RGB(0xFB, 0xE4, 0xE4), line = RGB(0x12, 0x34, 0x56),
                   conditional = RGB(0x1D, 0x6B, 0x2E);
    auto hex = [](COLORREF c) {
        char b[16];
        std::snprintf(b, sizeof b, "FF%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        return std::string(b);
    };
    const std::string path = TempPath("spare.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row></sheetData>"
                 "<conditionalFormatting sqref=\"A1\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
                 "operator=\"greaterThan\"><formula>0</formula></cfRule></conditionalFormatting>"},
                "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><sz val=\"11\"/><color rgb=\"" +
                    hex(text) + "\"/><name val=\"Calibri\"/></font></fonts><fills count=\"3\"><fill><patternFill "
                    "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill><fill><patternFill "
                    "patternType=\"solid\"><fgColor rgb=\"" + hex(fill) + "\"/></patternFill></fill></fills><borders "
                    "count=\"2\"><border/><border><left style=\"thin\"><color rgb=\"" + hex(line) +
                    "\"/></left></border></borders><cellXfs count=\"2\"><xf/><xf fontId=\"1\" fillId=\"2\" borderId=\"1\" "
                    "applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\"/></cellXfs><dxfs count=\"1\"><dxf><fill><patternFill "
                    "patternType=\"solid\"><bgColor rgb=\"" + hex(conditional) + "\"/></patternFill></fill></dxf></dxfs>");
    // The default palette's nearest colour: what a native file can name.
    const auto nativeColour = [](COLORREF c, bool border) {
        return PaletteIndexToRGB(border ? NearestAppBorderColourIndex(c) : NearestAppPaletteIndex(c));
    };
    // The nearest of BIFF8's default palette: what an .xls file without a palette record names.
    const auto xlsColour = [](COLORREF c, bool) { return ExcelDefaultPalette()[size_t(NearestExcelColour(c) - 8)]; };
    struct Route {
        const char* extension;
        COLORREF (*stored)(COLORREF, bool);
        bool conditional;
    };
    const Route routes[] = {{"qzs", +nativeColour, true}, {"xls", +xlsColour, false}};
    for (const Route& route : routes) {
        SCOPED_TRACE(route.extension);
        CSCellFormatTable::SetCurrent(&CSCellFormatTable::Default());
        const COLORREF want[] = {route.stored(text, false), route.stored(fill, false), route.stored(line, true),
                                 route.stored(conditional, false)};
        // Another workbook's spare entries hold colours of their own while this one is read.
        CSWorkbook* other = NewBook();
        const std::string otherPath = TempPath(std::string("other-") + route.extension + ".xlsx");
        MakePackage(otherPath, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/></row></sheetData>"},
                    "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
                    "</fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF0AF0C8\"/></patternFill></fill></fills>"
                    "<cellXfs count=\"2\"><xf/><xf fillId=\"2\" applyFill=\"1\"/></cellXfs>");
        ASSERT_TRUE(other->OnOpenDocument(Path16(otherPath)));
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        wb->MakeFormatTablesCurrent();
        CSFormat read;
        ASSERT_NE(wb->GetSheet(0)->FindCell(0, 0), nullptr);
        wb->GetSheet(0)->FindCell(0, 0)->GetFormat(read);
        // The colours were read exactly, into spare entries.
        ASSERT_EQ(PaletteIndexToRGB(read.Record().background), fill);
        ASSERT_EQ(PaletteIndexToRGB(read.Record().GetTextColor()), text);
        const std::string saved = TempPath(std::string("spare.") + route.extension);
        // Saved by the name's type, as Save As does.
        ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(saved)), 0, 1));
        Close(wb);
        wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(saved)));
        wb->MakeFormatTablesCurrent();
        CSDoc& s = *wb->GetSheet(0);
        CSFormat f;
        ASSERT_NE(s.FindCell(0, 0), nullptr);
        s.FindCell(0, 0)->GetFormat(f);
        EXPECT_EQ(PaletteIndexToRGB(f.Record().GetTextColor()), want[0]);
        EXPECT_EQ(PaletteIndexToRGB(f.Record().background), want[1]);
        EXPECT_EQ(PaletteIndexToRGB(f.Record().GetBorderColor(0)), want[2]);
        if (route.conditional) {
            const CSConditionalFormat* cf = s.GetConditionalFormatAt(0, 0);
            ASSERT_TRUE(cf && cf->GetConditionCount() == 1 && cf->GetCondition(0)->format);
            EXPECT_EQ(PaletteIndexToRGB(cf->GetCondition(0)->format->Record().background), want[3]);
        }
        Close(wb);
        Close(other);
    }
}

// The clipboard's cell block names colours by index too: a fill copied from one workbook's spare
// entry pastes into another, whose same entry holds a colour of its own, as the nearest default
// colour rather than as that other colour.
TEST_F(Xlsx, ACopiedColourPastesIntoAnotherWorkbookAsTheNearestDefault)
{
    const COLORREF colours[] = {RGB(0xFB, 0xE4, 0xE4), RGB(0x0A, 0xF0, 0xC8)};
    CSCellFormatTable::SetCurrent(&CSCellFormatTable::Default());
    const COLORREF nearest = PaletteIndexToRGB(NearestAppPaletteIndex(colours[0]));
    ASSERT_NE(nearest, colours[0]);
    std::vector<CSWorkbook*> books;
    for (const COLORREF c : colours) {
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "FF%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        const std::string path = TempPath("paste" + std::to_string(books.size()) + ".xlsx");
        MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row></sheetData>"},
                    "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
                    "</fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + std::string(rgb) +
                        "\"/></patternFill></fill></fills><cellXfs count=\"2\"><xf/><xf fillId=\"2\" applyFill=\"1\"/></cellXfs>");
        books.push_back(NewBook());
        ASSERT_TRUE(books.back()->OnOpenDocument(Path16(path)));
    }
    books[0]->MakeFormatTablesCurrent();
    books[0]->GetSheet(0)->CopyRange({0, 0, 0, 0});
    books[1]->MakeFormatTablesCurrent();
    CSCellTransfer t;
    books[1]->GetSheet(0)->PasteFromClipboard({2, 0, 2, 0}, t);
    CSFormat own, pasted;
    ASSERT_NE(books[1]->GetSheet(0)->FindCell(0, 2), nullptr);
    books[1]->GetSheet(0)->FindCell(0, 0)->GetFormat(own);
    books[1]->GetSheet(0)->FindCell(0, 2)->GetFormat(pasted);
    EXPECT_EQ(PaletteIndexToRGB(own.Record().background), colours[1]);
    EXPECT_EQ(PaletteIndexToRGB(pasted.Record().background), nearest);
    for (CSWorkbook* wb : books)
        Close(wb);
}

// A header or footer text before any section code is the centre section's.
TEST_F(Xlsx, HeaderTextWithoutASectionIsCentred)
{
    struct Case {
        const char* footer;
        const char16_t* left;
        const char16_t* centre;
        const char16_t* right;
    } cases[] = {
        {"&amp;F", u"", u"&F", u""},
        {"Page &amp;P&amp;RRight", u"", u"Page &P", u"Right"},
        {"&amp;LLeft&amp;CMiddle", u"Left", u"Middle", u""},
    };
    std::vector<std::string> sheets;
    for (const Case& c : cases)
        sheets.push_back(std::string("<sheetData/><headerFooter><oddFooter>") + c.footer + "</oddFooter></headerFooter>");
    const std::string path = TempPath("footers.xlsx");
    MakePackage(path, sheets);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSHeaderFooterData f = wb->GetSheet(int(i))->GetFooter();
        EXPECT_EQ(std::u16string(f.text[0].GetString()), cases[i].left) << cases[i].footer;
        EXPECT_EQ(std::u16string(f.text[1].GetString()), cases[i].centre) << cases[i].footer;
        EXPECT_EQ(std::u16string(f.text[2].GetString()), cases[i].right) << cases[i].footer;
    }
    Close(wb);
}

// headerFooter scaleWithDoc (true when absent) says whether the bands scale with a sheet printed
// scaled; a band kept at its own size stays so through a save. Its sections keep their sizes:
// scaled from the default size, an 18-point title printed far too small.
TEST_F(Xlsx, HeaderAndFooterScaleWithTheSheetUnlessTheFileSaysNot)
{
    const struct {
        const char* attribute;
        bool scales;
    } cases[] = {{"", true}, {" scaleWithDoc=\"1\"", true}, {" scaleWithDoc=\"0\"", false},
                 {" scaleWithDoc=\"false\"", false}};
    std::vector<std::string> sheets;
    for (const auto& c : cases)
        sheets.push_back(std::string("<sheetData/><pageSetup scale=\"49\"/><headerFooter") + c.attribute +
                         "><oddHeader>&amp;C&amp;\"Arial,Bold\"&amp;18Top&amp;R&amp;9</oddHeader>"
                         "<oddFooter>&amp;CFoot</oddFooter></headerFooter>");
    const std::string path = TempPath("hf-scale.xlsx");
    MakePackage(path, sheets);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(wb->GetSheet(int(i))->GetHeader().scaleWithSheet, cases[i].scales) << cases[i].attribute;
        EXPECT_EQ(wb->GetSheet(int(i))->GetFooter().scaleWithSheet, cases[i].scales) << cases[i].attribute;
    }
    // The size a section's codes give before its text is the one it prints and scales in; a size
    // with no text after it, or none at all, leaves the band's own.
    const CSHeaderFooterData header = wb->GetSheet(0)->GetHeader(), plain;
    EXPECT_EQ(header.font[1].lfHeight, 18);
    EXPECT_EQ(header.font[2].lfHeight, plain.font[2].lfHeight);
    EXPECT_EQ(wb->GetSheet(0)->GetFooter().font[1].lfHeight, plain.font[1].lfHeight);
    const std::string saved = TempPath("hf-scale-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::u16string part = u"/xl/worksheets/sheet" + qvwin::FromUtf8(std::to_string(i + 1)) + u".xml";
        const std::string ws = PartText(saved, part);
        EXPECT_EQ(ws.find("scaleWithDoc=\"0\"") != std::string::npos, !cases[i].scales) << ws;
    }
    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(Path16(saved)));
    EXPECT_FALSE(again->GetSheet(2)->GetHeader().scaleWithSheet);
    EXPECT_TRUE(again->GetSheet(0)->GetHeader().scaleWithSheet);
    Close(again);
}

// A header section prints in the font its codes give (face and style, bold and italic, size),
// one without codes in the workbook's first font, and "&&" is one ampersand: the same band
// written by openpyxl into an .xlsx and by xlwt into an .xls reads alike but for that first
// font. A save writes the codes back and the band reads back the same.
TEST_F(Xlsx, HeaderSectionsTakeTheFontTheirCodesGive)
{
    if (!HasOpenpyxl() || std::system("/usr/bin/python3 -c 'import xlwt' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is not installed";
    const std::string xlsx = TempPath("hf-fonts.xlsx"), xls = TempPath("hf-fonts.xls");
    int status = 0;
    const std::string out = Python("import openpyxl, xlwt\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['A1'] = 1\n"
                                   "h = s.oddHeader\n"
                                   "h.left.text = 'R&&D'\n"
                                   "h.left.font = 'Courier New,Bold'\n"
                                   "h.left.size = 14\n"
                                   "h.center.text = '&IPage &P of &N'\n"
                                   "h.right.text = 'plain'\n"
                                   "s.oddFooter.center.text = '&\"Times New Roman,Italic\"&BTotal &A'\n"
                                   "wb.save('" + xlsx + "')\n"
                                   "t = s.HeaderFooter.to_tree()\n"
                                   "b = xlwt.Workbook()\n"
                                   "w = b.add_sheet('S')\n"
                                   "w.write(0, 0, 1)\n"
                                   "w.header_str = t.find('oddHeader').text.encode()\n"
                                   "w.footer_str = t.find('oddFooter').text.encode()\n"
                                   "b.save('" + xls + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    struct Section {
        int band, section; // header 0, footer 1; left, centre, right
        const char16_t* text;
        const char16_t* face; // null: the workbook's first font
        int weight, italic, points; // points 0: the first font's
    };
    const Section expected[] = {
        {0, 0, u" R&&D", u"Courier New", 700, 0, 14}, {0, 1, u"Page &P of &N", nullptr, 400, 1, 0},
        {0, 2, u"plain", nullptr, 400, 0, 0},         {1, 0, u"", nullptr, 400, 0, 0},
        {1, 1, u"Total &S", u"Times New Roman", 700, 1, 0},
    };
    auto check = [&](const std::string& path, const char16_t* firstFace, int firstPoints) {
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(Path16(path))) << path;
        const CSHeaderFooterData bands[2] = {wb->GetSheet(0)->GetHeader(), wb->GetSheet(0)->GetFooter()};
        for (const Section& e : expected) {
            const LOGFONTW& f = bands[e.band].font[e.section];
            const std::string where = path + " " + std::to_string(e.band) + "/" + std::to_string(e.section);
            EXPECT_EQ(std::u16string(bands[e.band].text[e.section].GetString()), e.text) << where;
            EXPECT_EQ(std::u16string(f.lfFaceName), e.face ? e.face : firstFace) << where;
            EXPECT_EQ(f.lfWeight, e.weight) << where;
            EXPECT_EQ(int(f.lfItalic), e.italic) << where;
            EXPECT_EQ(f.lfHeight, e.points ? e.points : firstPoints) << where;
        }
        return wb;
    };
    Close(check(xls, u"Arial", 10));
    CSWorkbook* wb = check(xlsx, u"Calibri", 11);
    const std::string saved = TempPath("hf-fonts-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    const std::string ws = PartText(saved, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(ws.find("<oddHeader>&amp;L&amp;\"Courier New,Bold\"&amp;14 R&amp;&amp;D&amp;C&amp;\"Calibri,Italic\"Page "
                      "&amp;P of &amp;N&amp;Rplain</oddHeader>"),
              std::string::npos)
        << ws;
    Close(check(saved, u"Calibri", 11));
}

TEST_F(Xlsx, ImportEdgeCases)
{
    const std::string path = TempPath("edges.xlsx");
    MakePackage(path,
                {"<sheetViews><sheetView zoomScaleNormal=\"10\" workbookViewId=\"0\">"
                 "<pane xSplit=\"2\" ySplit=\"2\" state=\"split\"/></sheetView></sheetViews>"
                 "<cols><col min=\"1\" max=\"16384\" width=\"20\" customWidth=\"1\"/></cols><sheetData>"
                 "<row r=\"3\" ht=\"15.75\" customHeight=\"1\"/>"
                 "<row r=\"4\" ht=\"30\" customHeight=\"1\" hidden=\"1\"/>"
                 "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>1</v></c><c r=\"B5\" s=\"2\"><v>1</v></c></row>"
                 "</sheetData><pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.3\" footer=\"0.3\"/>"
                 "<pageSetup scale=\"80\" orientation=\"landscape\"/><headerFooter>"
                 "<oddHeader>&amp;LLead&amp;C&amp;A page &amp;P&amp;K00FF00x&amp;12y&amp;R&amp;\"Arial,Bold\"Right</oddHeader>"
                 "</headerFooter>",
                 "<sheetViews><sheetView tabSelected=\"1\" zoomScaleNormal=\"11\" workbookViewId=\"0\">"
                 "<pane ySplit=\"3\" topLeftCell=\"A4\" state=\"frozen\"/></sheetView></sheetViews>"
                 "<sheetData/>"},
                "<fonts count=\"1\"><font><b/><u val=\"none\"/><sz val=\"12\"/><name val=\"Calibri\"/></font></fonts>"
                "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                "<fill><patternFill patternType=\"solid\"><fgColor indexed=\"10\"/></patternFill></fill></fills>"
                "<borders count=\"1\"><border><bottom style=\"hair\"/></border></borders>"
                "<cellXfs count=\"3\"><xf/><xf fontId=\"0\" fillId=\"2\" borderId=\"0\"/>"
                "<xf fontId=\"0\" applyFont=\"0\" numFmtId=\"164\"/></cellXfs>"
                "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"General\"/></numFmts>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(s->GetZoom(), 100);
    EXPECT_EQ(s->GetFrozenRows(), 0);
    EXPECT_EQ(s->GetMargins()[0], 96) << "a landscape page's top, kept as a portrait page's left";
    EXPECT_EQ(s->GetScaling()[2], 80);
    EXPECT_EQ(s->GetOrientation(), 2);
    const CSHeaderFooterData header = s->GetHeader();
    EXPECT_EQ(std::u16string(header.text[0].GetString()), u"Lead");
    EXPECT_EQ(std::u16string(header.text[1].GetString()), u"&S page &Pxy") << "the colour and the whole size go";
    EXPECT_EQ(std::u16string(header.text[2].GetString()), u"Right");
    EXPECT_EQ(s->GetColumnWidth(0), s->GetColumnWidth(255));
    EXPECT_NE(s->GetColumnWidth(0), s->GetDefaultColumnWidth());
    EXPECT_EQ(s->GetRowHeight(2), 21) << "15.75 pt at 96 dpi, rounded (the points' fraction was cut)";
    EXPECT_EQ(s->GetRowHeight(3), 0);
    ASSERT_NE(s->GetRowRecord(3), nullptr);
    EXPECT_EQ(s->GetRowRecord(3)->restoreSize, 40);
    CSFormat a, b;
    s->FindCell(4, 0)->GetFormat(a);
    s->FindCell(4, 1)->GetFormat(b);
    EXPECT_TRUE(a.Record().IsBold());
    EXPECT_FALSE(a.Record().style & 4);
    EXPECT_EQ(PaletteIndexToRGB(a.Record().background), RGB(255, 0, 0));
    EXPECT_EQ(a.Record().GetBorderStyle(3), 4);
    EXPECT_FALSE(b.Record().IsSet(CSCF_BOLD));
    EXPECT_EQ(wb->GetSheet(1)->GetZoom(), 11);
    EXPECT_EQ(wb->GetSheet(1)->GetFrozenRows(), 3);
    EXPECT_EQ(wb->GetSheet(1)->GetMargins(), (std::array<int, 4>{72, 96, 72, 96})) << "no pageMargins";
    EXPECT_EQ(wb->GetActiveSheetIndex(), 1);
    Close(wb);
}

TEST_F(Xlsx, ThemeColoursAndErrorLiteralsRoundTrip)
{
    const std::string path = TempPath("theme.xlsx");
    const char* literals[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    std::string cells = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c>";
    for (int i = 0; i < 7; ++i)
        cells += "<c r=\"" + std::string(1, char('B' + i)) + "1\" t=\"e\"><v>" + literals[i] + "</v></c>";
    cells += "</row></sheetData>";
    MakePackage(path, {cells},
                "<fonts count=\"1\"><font><color theme=\"3\"/></font></fonts>"
                "<fills count=\"1\"><fill><patternFill patternType=\"solid\"><fgColor theme=\"1\" tint=\"0.5\"/></patternFill></fill></fills>"
                "<cellXfs count=\"2\"><xf/><xf fontId=\"0\" fillId=\"0\"/></cellXfs>",
                "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
                "<a:clrScheme name=\"t\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
                "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"EEECE1\"/></a:dk2>"
                "<a:lt2><a:srgbClr val=\"1F497D\"/></a:lt2></a:clrScheme></a:themeElements></a:theme>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSFormat f;
    wb->GetSheet(0)->FindCell(0, 0)->GetFormat(f);
    EXPECT_EQ(f.Record().GetTextColor(), NearestAppPaletteIndex(RGB(0xEE, 0xEC, 0xE1)));
    EXPECT_EQ(f.Record().background, NearestAppPaletteIndex(RGB(127, 127, 127)));
    const std::string again = TempPath("theme2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string ws = PartText(again, u"/xl/worksheets/sheet1.xml");
    for (const char* literal : literals)
        EXPECT_NE(ws.find(std::string("t=\"e\"><v>") + literal + "</v>"), std::string::npos) << literal << ws;
}

TEST_F(Xlsx, MoreSheetsThanAWorkbookHoldsOpenTheFirst255)
{
    const std::string path = TempPath("many.xlsx");
    MakePackage(path, std::vector<std::string>(256, "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"));
    CSWorkbook* wb = NewBook();
    Shown().clear();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    EXPECT_EQ(wb->GetSheetCount(), 255);
    EXPECT_EQ(std::u16string(wb->GetSheetName(254).GetString()), u"S255");
    EXPECT_EQ(Shown().size(), 1u);
    Close(wb);
}

TEST_F(Xlsx, PartsValidateAgainstTheSchema)
{
    const std::string schema = std::string(qv_source_root) + "/data/ooxml/sml.xsd";
    if (!Has("/usr/bin/xmllint") || access(schema.c_str(), R_OK) != 0 || !HasOpenpyxl())
        GTEST_SKIP() << "/usr/bin/xmllint or the schemas are not there";
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("schema.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string dir = TempPath("schema.d");
    int status = 0;
    const std::string out = Python("import zipfile, subprocess, os\n"
                                   "z = zipfile.ZipFile('" + path + "')\n"
                                   "os.makedirs('" + dir + "', exist_ok=True)\n"
                                   "bad = 0\n"
                                   "for n in ['xl/workbook.xml', 'xl/styles.xml', 'xl/sharedStrings.xml',"
                                   " 'xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml', 'xl/comments1.xml']:\n"
                                   "    f = os.path.join('" + dir + "', n.replace('/', '_'))\n"
                                   "    open(f, 'wb').write(z.read(n))\n"
                                   "    r = subprocess.run(['/usr/bin/xmllint', '--noout', '--schema', '" + schema + "', f],"
                                   " capture_output=True, text=True)\n"
                                   "    bad += r.returncode != 0\n"
                                   "    print(n, r.returncode, r.stderr[-400:])\n"
                                   "    os.remove(f)\n"
                                   "os.rmdir('" + dir + "')\n"
                                   "print('bad', bad)\n",
                                   &status);
    EXPECT_NE(out.find("bad 0"), std::string::npos) << out;
}

TEST_F(Xlsx, ConditionalFormatsTravelBothWays)
{
    CSWorkbook* wb = RulesBook();
    const std::string first = TempPath("rules1.xlsx"), second = TempPath("rules2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(first)));
    Close(wb);
    const std::string sheet = PartText(first, u"/xl/worksheets/sheet1.xml");
    // One range of moved copies, one column; the rules in the order the program tries them.
    EXPECT_NE(sheet.find("<conditionalFormatting sqref=\"A1:A5\"><cfRule type=\"cellIs\" dxfId=\"0\" "
                         "priority=\"1\" stopIfTrue=\"1\" operator=\"between\"><formula>2</formula>"
                         "<formula>4</formula></cfRule><cfRule type=\"expression\" dxfId=\"1\" "
                         "priority=\"2\" stopIfTrue=\"1\"><formula>A1&lt;B1</formula></cfRule>"
                         "</conditionalFormatting>"),
              std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("sqref=\"D1:D65536\"><cfRule type=\"cellIs\" dxfId=\"2\" priority=\"3\""),
              std::string::npos)
        << sheet;
    EXPECT_EQ(Count(sheet, "<conditionalFormatting "), 2u) << sheet;
    const std::string styles = PartText(first, u"/xl/styles.xml");
    EXPECT_NE(styles.find("<dxfs count=\"3\"><dxf><font><b val=\"1\"/></font>"), std::string::npos)
        << styles;

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(first)));
    CSDoc* s = back->GetSheet(0);
    EXPECT_EQ(Conditions(*s, 0, 0), "1 2 4; 0 A1<B1");
    EXPECT_EQ(Conditions(*s, 0, 3), "1 2 4; 0 A4<B4");
    EXPECT_EQ(Conditions(*s, 3, 40000), "5 10");
    EXPECT_EQ(Conditions(*s, 1, 1), "none");
    EXPECT_NE(s->GetColumnRecord(3), nullptr);
    const auto shown = [&](int col, int row) {
        CSFormat f;
        s->FindCell(WORD(row), BYTE(col))->GetConditionalDisplayFormat(f);
        return f;
    };
    // 3 is between 2 and 4; 1 is below B1; 5 matches neither.
    EXPECT_TRUE(shown(0, 2).Record().IsBold());
    EXPECT_EQ(shown(0, 2).Record().background, kRuleFill);
    EXPECT_TRUE(shown(0, 0).Record().IsSet(CSCF_ITALIC));
    EXPECT_EQ(shown(0, 0).Record().GetTextColor(), kRuleText);
    EXPECT_FALSE(shown(0, 4).Record().IsBold());
    EXPECT_TRUE(shown(3, 0).Record().IsSet(CSCF_UNDERLINE));
    EXPECT_EQ(shown(3, 0).Record().GetBorderStyle(3), 1);
    ASSERT_TRUE(back->OnSaveDocument(Path16(second)));
    Close(back);
    EXPECT_EQ(PartText(second, u"/xl/worksheets/sheet1.xml"), sheet);
    EXPECT_EQ(PartText(second, u"/xl/styles.xml"), styles);

    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    EXPECT_TRUE(ValidSml(styles)) << styles;
}

TEST_F(Xlsx, OpenpyxlReadsOurConditionalFormats)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    CSWorkbook* wb = RulesBook();
    const std::string path = TempPath("rules-peer.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "s = openpyxl.load_workbook('" + path + "').active\n"
                                   "for cf in s.conditional_formatting:\n"
                                   "    for r in cf.rules:\n"
                                   "        d = r.dxf\n"
                                   "        print(str(cf.sqref), r.type, r.operator, r.formula, r.priority, r.stopIfTrue,\n"
                                   "              d.font.b if d.font else None, d.font.i if d.font else None,\n"
                                   "              d.fill.bgColor.rgb if d.fill else None,\n"
                                   "              d.border.bottom.style if d.border else None)\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("A1:A5 cellIs between ['2', '4'] 1 True True False ff00ff00 None"), std::string::npos) << out;
    EXPECT_NE(out.find("A1:A5 expression None ['A1<B1'] 2 True False True None None"), std::string::npos) << out;
    EXPECT_NE(out.find("D1:D65536 cellIs greaterThan ['10'] 3 True False False None thin"), std::string::npos) << out;
}

TEST_F(Xlsx, WeReadConditionalFormatsOfOpenpyxlAndLibreOffice)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("rules-openpyxl.xlsx");
    int status = 0;
    // Blocks overlap on B2 (the rule of higher priority holds there); the colour scale has no
    // form of ours and is passed over, its neighbours are not.
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.formatting.rule import CellIsRule, FormulaRule, ColorScaleRule, Rule\n"
                                   "from openpyxl.styles import Font, PatternFill\n"
                                   "from openpyxl.styles.differential import DifferentialStyle\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "for r in range(1, 6):\n"
                                   "    s.cell(r, 2, r * 10)\n"
                                   "s['C1'] = 'a box'\n"
                                   "s.conditional_formatting.add('B1:B5', CellIsRule(operator='greaterThan', formula=['25'],"
                                   " font=Font(bold=True), fill=PatternFill(bgColor='FFFF0000')))\n"
                                   "s.conditional_formatting.add('B2:B3', FormulaRule(formula=['ISNUMBER(B2)'],"
                                   " font=Font(italic=True)))\n"
                                   "s.conditional_formatting.add('B6:B7', FormulaRule(formula=['B6>$B$1'],"
                                   " font=Font(italic=True)))\n"
                                   "s.conditional_formatting.add('E1:E5', ColorScaleRule(start_type='min', start_color='FF0000',"
                                   " end_type='max', end_color='00FF00'))\n"
                                   "r = Rule(type='containsText', operator='containsText', text='box',"
                                   " dxf=DifferentialStyle(font=Font(strike=True)))\n"
                                   "r.formula = ['NOT(ISERROR(SEARCH(\"box\",C1)))']\n"
                                   "s.conditional_formatting.add('C1:C2', r)\n"
                                   "s.conditional_formatting.add('F1:F4', CellIsRule(operator='between', formula=['1', 'B1'],"
                                   " font=Font(bold=True)))\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    auto check = [&](const std::string& file) {
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(file))) << file;
        CSDoc* s = wb->GetSheet(0);
        EXPECT_EQ(Conditions(*s, 1, 0), "5 25") << file;
        EXPECT_EQ(Conditions(*s, 1, 2), "5 25") << file;
        EXPECT_EQ(Conditions(*s, 1, 6), "0 B7>$B$1") << file;
        EXPECT_EQ(Conditions(*s, 1, 4), "5 25") << file;
        EXPECT_EQ(Conditions(*s, 2, 1), "0 NOT(ISERROR(SEARCHTEXT(\"box\",C2)))") << file;
        EXPECT_EQ(Conditions(*s, 4, 0), "none") << file;
        EXPECT_EQ(Conditions(*s, 5, 3), "1 1 B4") << file;
        CSFormat f;
        s->FindCell(3, 1)->GetConditionalDisplayFormat(f);
        EXPECT_TRUE(f.Record().IsBold()) << file;
        EXPECT_TRUE(f.Record().IsSet(CSCF_BACKGROUND)) << file;
        EXPECT_EQ(PaletteIndexToRGB(f.Record().background), RGB(255, 0, 0)) << file;
        s->FindCell(0, 2)->GetConditionalDisplayFormat(f);
        EXPECT_TRUE(f.Record().IsSet(CSCF_STRIKEOUT)) << file;
        Close(wb);
    };
    check(path);
    if (!Has("/usr/bin/soffice"))
        return;
    // LibreOffice reads ours and writes its own package of them back.
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const std::string ours = TempPath("rules-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    const std::string dir = TempPath("rules-lo.d"), profile = TempPath("rules-lo.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to xlsx:\"Calc MS Excel 2007 XML\" --outdir " + dir + " " + ours +
                                " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    check(dir + ours.substr(ours.rfind('/')));
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

TEST_F(Xlsx, ValidationRulesTravelBothWays)
{
    CSWorkbook* wb = ValidationBook();
    const std::string first = TempPath("valid1.xlsx"), second = TempPath("valid2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(first)));
    Close(wb);
    const std::string sheet = PartText(first, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<dataValidations count=\"4\"><dataValidation type=\"whole\" errorStyle=\"warning\" "
                         "allowBlank=\"1\" showErrorMessage=\"1\" errorTitle=\"Range\" error=\"1 to 10 &quot;only&quot;\" "
                         "sqref=\"B2:B4\"><formula1>1</formula1><formula2>10</formula2></dataValidation>"
                         "<dataValidation type=\"list\" showInputMessage=\"1\" promptTitle=\"Pick\" prompt=\"one of three\" "
                         "sqref=\"C2\"><formula1>\"a,b,c\"</formula1></dataValidation>"
                         "<dataValidation type=\"custom\" sqref=\"D2:D3\"><formula1>D2&gt;A1</formula1></dataValidation>"
                         "<dataValidation type=\"decimal\" operator=\"greaterThan\" sqref=\"E2\"><formula1>$A$1</formula1>"
                         "</dataValidation></dataValidations>"),
              std::string::npos)
        << sheet;
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(first)));
    CSDoc* s = back->GetSheet(0);
    const std::string sep(1, char(GetListSeparartor(*s->ctx())));
    EXPECT_EQ(Rule(*s, 1, 3), "1 0 [1] [10] 10011 //Range/1 to 10 \"only\"");
    EXPECT_EQ(Rule(*s, 2, 1), "3 0 [a" + sep + "b" + sep + "c] [] 01100 Pick/one of three//");
    EXPECT_EQ(Rule(*s, 3, 2), "7 0 [=D3>A2] [] 00000 ///");
    EXPECT_EQ(Rule(*s, 4, 1), "2 4 [=$A$1] [] 00000 ///");
    EXPECT_EQ(Rule(*s, 1, 4), "none");
    ASSERT_TRUE(back->OnSaveDocument(Path16(second)));
    EXPECT_EQ(PartText(second, u"/xl/worksheets/sheet1.xml"), sheet);
    // The rules work as read (entries change the sheet, so after the save). A1 is 2: D2 takes
    // what is above it.
    EXPECT_TRUE(Accepts(*s, 3, 1, u"3"));
    EXPECT_FALSE(Accepts(*s, 3, 1, u"1"));
    EXPECT_TRUE(Accepts(*s, 1, 2, u"7"));
    EXPECT_FALSE(Accepts(*s, 1, 2, u"11"));
    EXPECT_TRUE(Accepts(*s, 2, 1, u"b"));
    EXPECT_FALSE(Accepts(*s, 2, 1, u"z"));
    EXPECT_TRUE(Accepts(*s, 4, 1, u"2.5"));
    EXPECT_FALSE(Accepts(*s, 4, 1, u"1.5"));
    Close(back);

    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    if (!HasOpenpyxl())
        return;
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "s = openpyxl.load_workbook('" + second + "').active\n"
                                   "for v in s.data_validations.dataValidation:\n"
                                   "    print(str(v.sqref), v.type, v.operator, v.formula1, v.formula2, v.allow_blank,\n"
                                   "          v.showDropDown, v.showErrorMessage, v.errorStyle, v.error, v.prompt)\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("B2:B4 whole None 1 10 True None True warning 1 to 10 \"only\" None"), std::string::npos) << out;
    EXPECT_NE(out.find("C2 list None \"a,b,c\" None False None True None None one of three"), std::string::npos) << out;
    EXPECT_NE(out.find("D2:D3 custom None D2>A1 None"), std::string::npos) << out;
    EXPECT_NE(out.find("E2 decimal greaterThan $A$1 None"), std::string::npos) << out;
}

TEST_F(Xlsx, WeReadValidationRulesOfOpenpyxlAndLibreOffice)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("valid-openpyxl.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.worksheet.datavalidation import DataValidation\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['A1'] = 5\n"
                                   "for r in range(1, 4):\n"
                                   "    s.cell(r, 8, 'item%d' % r)\n"
                                   "v = DataValidation(type='list', formula1='$H$1:$H$3', allow_blank=True)\n"
                                   "v.add('B1:B3')\n"
                                   "s.add_data_validation(v)\n"
                                   "v = DataValidation(type='textLength', operator='lessThanOrEqual', formula1='4',"
                                   " showErrorMessage=True, errorStyle='information', error='short', errorTitle='Length')\n"
                                   "v.add('C1:D2')\n"
                                   "s.add_data_validation(v)\n"
                                   "v = DataValidation(type='decimal', operator='notBetween', formula1='A1', formula2='A1*2')\n"
                                   "v.add('E1:E2')\n"
                                   "s.add_data_validation(v)\n"
                                   "v = DataValidation(type='whole', operator='between', formula1='[1]Sheet1!A1', formula2='3')\n"
                                   "v.add('F1')\n"
                                   "s.add_data_validation(v)\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    // LibreOffice sets the message flags of every rule it writes: its rules are compared
    // without them.
    auto check = [&](const std::string& file, bool flags) {
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(file))) << file;
        CSDoc* s = wb->GetSheet(0);
        auto rule = [&](int col, int row) { return flags ? Rule(*s, col, row) : Criteria(*s, col, row); };
        auto expected = [&](const std::string& text) { return flags ? text : text.substr(0, text.rfind("] ") + 1); };
        EXPECT_EQ(rule(1, 2), expected("3 0 [=$H$1..$H$3] [] 11110 ///")) << file;
        EXPECT_TRUE(Accepts(*s, 1, 2, u"item2")) << file;
        EXPECT_FALSE(Accepts(*s, 1, 2, u"item4")) << file;
        EXPECT_EQ(rule(3, 1), expected("6 7 [4] [] 00112 //Length/short")) << file;
        EXPECT_TRUE(Accepts(*s, 3, 1, u"abcd")) << file;
        EXPECT_FALSE(Accepts(*s, 3, 1, u"abcde")) << file;
        // Relative criteria move with the cell: E2 compares with A2 and A2*2.
        EXPECT_EQ(rule(4, 1), expected("2 1 [=A2] [=A2*2] 00110 ///")) << file;
        // An external reference has no form of ours: the rule is left out.
        EXPECT_EQ(Rule(*s, 5, 0), "none") << file;
        Close(wb);
    };
    check(path, true);
    if (!Has("/usr/bin/soffice"))
        return;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const std::string ours = TempPath("valid-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    const std::string dir = TempPath("valid-lo.d"), profile = TempPath("valid-lo.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to xlsx:\"Calc MS Excel 2007 XML\" --outdir " + dir + " " + ours +
                                " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    check(dir + ours.substr(ours.rfind('/')), false);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

TEST_F(Xlsx, ManualPageBreaksTravelBothWays)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int row = 0; row < 6; ++row)
        Enter(*s, 0, row, (u"Row" + Decimal16(row + 1)).c_str());
    Enter(*s, 2, 0, u"Right");
    // Pages end after row 2 and after column B.
    s->SetRowPageBreak(1, true);
    s->SetColumnPageBreak(1, true);
    const std::string path = TempPath("breaks.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string sheet = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"2\" max=\"16383\" man=\"1\"/></rowBreaks>"
                         "<colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"2\" max=\"1048575\" man=\"1\"/></colBreaks>"),
              std::string::npos)
        << sheet;
    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSDoc* b = back->GetSheet(0);
    EXPECT_NE(b->GetRowPageBreak(1), 0);
    EXPECT_EQ(b->GetRowPageBreak(2), 0);
    EXPECT_NE(b->GetColumnPageBreak(1), 0);
    EXPECT_EQ(b->GetColumnPageBreak(2), 0);
    Close(back);
    if (HasOpenpyxl()) {
        const std::string out = Python("import openpyxl\n"
                                       "s = openpyxl.load_workbook('" + path + "').active\n"
                                       "print([b.id for b in s.row_breaks.brk], [b.id for b in s.col_breaks.brk])\n");
        EXPECT_NE(out.find("[2] [2]"), std::string::npos) << out;
    }
    if (!Has("/usr/bin/soffice") || !Has("/usr/bin/pdftotext"))
        return;
    // LibreOffice prints rows 1-2 of columns A-B on the first page.
    const std::string dir = TempPath("breaks.d"), profile = TempPath("breaks.profile");
    ASSERT_EQ(std::system(("cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                           " --headless --convert-to pdf --outdir " + dir + " " + path + " > /dev/null 2>&1")
                              .c_str()),
              0);
    const std::string pdf = dir + path.substr(path.rfind('/'), path.size() - path.rfind('/') - 5) + ".pdf";
    const std::string text = TempPath("breaks.txt");
    ASSERT_EQ(std::system(("/usr/bin/pdftotext -f 1 -l 1 " + pdf + " " + text).c_str()), 0);
    const std::vector<BYTE> bytes = booktest::ReadFile(text);
    const std::string first(bytes.begin(), bytes.end());
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
    EXPECT_NE(first.find("Row2"), std::string::npos) << first;
    EXPECT_EQ(first.find("Row3"), std::string::npos) << first;
    EXPECT_EQ(first.find("Right"), std::string::npos) << first;
}

TEST_F(Xlsx, PrintScalingAndTheFirstPageNumberTravel)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSDoc* fit = wb->GetSheet(0);
    fit->SetScaling({0, 2, 100, 2, 3});
    fit->SetFirstPageNumber(5);
    wb->GetSheet(1)->SetScaling({0, 1, 60, 1, 1});
    const std::string path = TempPath("scaling.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string sheet = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("fitToWidth=\"2\" fitToHeight=\"3\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("useFirstPageNumber=\"1\""), std::string::npos) << sheet;
    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    const auto scaling = [&](int n) {
        const auto s = back->GetSheet(n)->GetScaling();
        return std::to_string(s[1]) + " " + std::to_string(s[2]) + " " + std::to_string(s[3]) + " " + std::to_string(s[4]);
    };
    EXPECT_EQ(scaling(0), "2 100 2 3");
    EXPECT_EQ(back->GetSheet(0)->GetFirstPageNumber(), 5);
    EXPECT_EQ(scaling(1), "1 60 1 1");
    EXPECT_EQ(scaling(2), "0 100 1 1");
    EXPECT_EQ(back->GetSheet(2)->GetFirstPageNumber(), 1);
    Close(back);
    if (!HasOpenpyxl())
        return;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.load_workbook('" + path + "')\n"
                                   "a, b = wb.worksheets[0], wb.worksheets[1]\n"
                                   "print(a.sheet_properties.pageSetUpPr.fitToPage, a.page_setup.fitToWidth,"
                                   " a.page_setup.fitToHeight, a.page_setup.useFirstPageNumber, a.page_setup.firstPageNumber,"
                                   " b.page_setup.scale)\n");
    EXPECT_NE(out.find("True 2 3 True 5 60"), std::string::npos) << out;
}

// Pages run down, then across (pageOrder's default, with or without a page set-up) unless the
// sheet says over, then down; a save keeps each sheet's order.
TEST_F(Xlsx, PagesRunInThePageOrderTheSheetGives)
{
    const std::string path = TempPath("page-order.xlsx");
    const std::string data = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                             "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";
    MakePackage(path, {data + "<pageSetup pageOrder=\"overThenDown\"/>", data + "<pageSetup orientation=\"landscape\"/>", data});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    auto orders = [](CSWorkbook& book) {
        std::string out;
        for (int i = 0; i < book.GetSheetCount(); ++i)
            out += book.GetSheet(i)->GetPagesDownFirst() ? "down " : "across ";
        return out;
    };
    EXPECT_EQ(orders(*wb), "across down down ");
    const std::string saved = TempPath("page-order-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    EXPECT_NE(PartText(saved, u"/xl/worksheets/sheet1.xml").find("pageOrder=\"overThenDown\""), std::string::npos);
    EXPECT_EQ(PartText(saved, u"/xl/worksheets/sheet2.xml").find("pageOrder"), std::string::npos);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(saved)));
    EXPECT_EQ(orders(*back), "across down down ");
    Close(back);
}

TEST_F(Xlsx, RulesOverHugeAreasAreCut)
{
    // Neither whole lines nor small: each rule reaches 1000 rows past the last used one, and
    // no further than its cell budget.
    const std::string path = TempPath("huge-rules.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                       "<conditionalFormatting sqref=\"B2:IV65536\"><cfRule type=\"expression\" priority=\"1\">"
                       "<formula>B2&gt;0</formula></cfRule></conditionalFormatting>"
                       "<dataValidations count=\"1\"><dataValidation type=\"whole\" operator=\"greaterThan\" "
                       "sqref=\"C3:IV65536\"><formula1>0</formula1></dataValidation></dataValidations>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Conditions(*s, 1, 1), "0 B2>0");
    EXPECT_EQ(Conditions(*s, 3, 10), "0 D11>0");
    EXPECT_EQ(Conditions(*s, 1, 5000), "none");
    EXPECT_EQ(Criteria(*s, 2, 2), "1 4 [0] []");
    EXPECT_EQ(Rule(*s, 2, 5000), "none");
    EXPECT_EQ(s->GetValidationRules().size(), size_t(1) << 14);
    Close(wb);
    // Five rules of 16016 cells each: the sheet keeps 65536.
    std::string rules;
    for (const char* area : {"A1:P1001", "Q1:AF1001", "AG1:AV1001", "AW1:BL1001", "BM1:CB1001"})
        rules += std::string("<dataValidation type=\"whole\" sqref=\"") + area + "\"><formula1>0</formula1><formula2>9</formula2>"
                 "</dataValidation>";
    const std::string many = TempPath("many-rules.xlsx");
    MakePackage(many, {"<sheetData/><dataValidations>" + rules + "</dataValidations>"});
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(many)));
    EXPECT_EQ(wb->GetSheet(0)->GetValidationRules().size(), size_t(1) << 16);
    Close(wb);
}

TEST_F(Xlsx, ConditionalFormulasMoveFromTheTopLeftCellOfAllTheirAreas)
{
    // The areas may be listed lowest first (as in a real workbook with many table references):
    // the formulas are written for the top left cell of them all. A reference that a cell's copy
    // moves off the sheet is #REF! there, and the sheet opens.
    const std::string path = TempPath("rule-areas.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c>"
                       "</row></sheetData>"
                       "<conditionalFormatting sqref=\"A3 A1:A2\"><cfRule type=\"expression\" priority=\"1\">"
                       "<formula>B1=1</formula></cfRule></conditionalFormatting>"
                       "<conditionalFormatting sqref=\"C1:C3\"><cfRule type=\"expression\" priority=\"2\">"
                       "<formula>C65536=1</formula></cfRule></conditionalFormatting>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Conditions(*s, 0, 0), "0 B1=1");
    EXPECT_EQ(Conditions(*s, 0, 1), "0 B2=1");
    EXPECT_EQ(Conditions(*s, 0, 2), "0 B3=1");
    EXPECT_EQ(Conditions(*s, 2, 0), "0 C65536=1");
    EXPECT_EQ(Conditions(*s, 2, 1), "0 #REF!=1");
    Close(wb);
}

TEST_F(Xlsx, LibreOfficeConvertsOurPackage)
{
    if (!Has("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("lo.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string dir = TempPath("lo.d");
    const std::string profile = TempPath("lo.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to csv --outdir " + dir + " " + path + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string csv = dir + "/" + path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 6) + ".csv";
    std::stringstream text;
    text << std::ifstream(csv).rdbuf();
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
    EXPECT_NE(text.str().find("3.5,7,13.5,2,#DIV/0!,ab,10.5"), std::string::npos) << text.str();
}

// What the protected sheet answers at a place: "L" locked, "H" formula hidden, "-" neither.
std::string Guard(CSDoc& sheet, int col, int row)
{
    int kind = 0;
    (void)sheet.GetCellEditText(col, row, kind);
    return kind == 14 ? "LH" : kind == 13 ? "L" : kind == 12 ? "H" : "-";
}

// Sheet 1 protected: A1 unlocked as the program's cells are, B1 locked, C1 a hidden formula,
// D1 locked and hidden; sheet 2 open with a locked cell.
CSWorkbook* ProtectedBook()
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = new CSWorkbook;
    CSDoc* s = wb->GetSheet(0);
    s->SetCellText(0, 0, u"1");
    s->SetCellText(1, 0, u"2");
    s->SetCellText(2, 0, u"=A1+B1");
    s->SetCellText(3, 0, u"=A1*B1");
    CSFormat locked, hidden, both;
    locked.Engine().SetLock(TRUE);
    hidden.Engine().SetHide(TRUE);
    both.Engine().SetLock(TRUE);
    both.Engine().SetHide(TRUE);
    s->ApplyFormatToRange({1, 0, 1, 0}, locked, nullptr);
    s->ApplyFormatToRange({2, 0, 2, 0}, hidden, nullptr);
    s->ApplyFormatToRange({3, 0, 3, 0}, both, nullptr);
    CSDoc* open = wb->GetSheet(1);
    open->SetCellText(0, 0, u"5");
    open->ApplyFormatToRange({0, 0, 0, 0}, locked, nullptr);
    EXPECT_TRUE(s->Protect(u""));
    return wb;
}

TEST_F(Xlsx, ProtectionAndLocksTravelBothWays)
{
    CSWorkbook* wb = ProtectedBook();
    const std::string path = TempPath("protected.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string styles = PartText(path, u"/xl/styles.xml");
    // xf 0, for every cell without a style, is as unlocked as the program's empty cells.
    EXPECT_NE(styles.find("<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
                          "applyProtection=\"1\"><protection locked=\"0\"/></xf>"),
              std::string::npos)
        << styles;
    EXPECT_NE(styles.find("<protection locked=\"0\" hidden=\"1\"/>"), std::string::npos) << styles;
    EXPECT_NE(styles.find("applyProtection=\"1\"><protection hidden=\"1\"/>"), std::string::npos) << styles;
    EXPECT_TRUE(ValidSml(styles));
    const std::string sheet1 = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet1.find("<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"/>"), std::string::npos) << sheet1;
    EXPECT_TRUE(ValidSml(sheet1));
    EXPECT_EQ(PartText(path, u"/xl/worksheets/sheet2.xml").find("sheetProtection"), std::string::npos);

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSDoc* s = back->GetSheet(0);
    ASSERT_TRUE(s->IsProtected());
    EXPECT_EQ(Guard(*s, 0, 0) + Guard(*s, 1, 0) + Guard(*s, 2, 0) + Guard(*s, 3, 0) + Guard(*s, 7, 20), "-LHLH-");
    // A locked cell keeps its contents; an unlocked one takes the entry.
    s->SetCellText(1, 0, u"9");
    s->SetCellText(0, 0, u"4");
    EXPECT_EQ(Text(*s, 1, 0), u"2");
    EXPECT_EQ(Text(*s, 0, 0), u"4");
    CSDoc* open = back->GetSheet(1);
    EXPECT_FALSE(open->IsProtected());
    EXPECT_TRUE(open->FindCell(0, 0)->IsLocked());
    Close(back);

    if (!HasOpenpyxl())
        return;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.load_workbook('" + path + "')\n"
                                   "s, t = wb.worksheets\n"
                                   "print(s.protection.sheet, t.protection.sheet)\n"
                                   "for a in ('A1', 'B1', 'C1', 'D1'):\n"
                                   "    p = s[a].protection\n"
                                   "    print(a, p.locked, p.hidden)\n"
                                   "print(t['A1'].protection.locked)\n");
    EXPECT_EQ(out, "True False\nA1 False False\nB1 True False\nC1 False True\nD1 True True\nTrue\n");
}

TEST_F(Xlsx, WeReadProtectionOfOpenpyxlAndLibreOffice)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // Peers' cells are locked unless they say otherwise, the empty ones too.
    const std::string path = TempPath("protected-openpyxl.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.styles import Protection\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['A1'] = 1\n"
                                   "s['B1'] = 2\n"
                                   "s['C1'] = '=A1+B1'\n"
                                   "s['B1'].protection = Protection(locked=False)\n"
                                   "s['C1'].protection = Protection(locked=True, hidden=True)\n"
                                   "s.protection.sheet = True\n"
                                   "s.protection.password = 'pw'\n"
                                   "wb.create_sheet('Open')['A1'] = 3\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    ASSERT_TRUE(s->IsProtected());
    EXPECT_FALSE(wb->GetSheet(1)->IsProtected());
    EXPECT_EQ(Guard(*s, 0, 0) + Guard(*s, 1, 0) + Guard(*s, 2, 0) + Guard(*s, 9, 30), "L-LHL");
    EXPECT_EQ(Text(*s, 2, 0), u"3");
    // Saved again, peers find the same locks, the empty cells' through the column styles; the
    // password's hash is not kept (the sheet engine could never check it).
    const std::string again = TempPath("protected-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string check = Python("import openpyxl\n"
                                     "wb = openpyxl.load_workbook('" + again + "')\n"
                                     "s = wb.worksheets[0]\n"
                                     "print(s.protection.sheet, wb.worksheets[1].protection.sheet)\n"
                                     "print([(s[a].protection.locked, s[a].protection.hidden) for a in ('A1', 'B1', 'C1')])\n");
    EXPECT_NE(check.find("True False\n[(True, False), (False, False), (True, True)]\n"), std::string::npos) << check;

    if (!Has("/usr/bin/soffice"))
        return;
    // LibreOffice keeps what we write: its own save of our package reads back the same.
    const std::string dir = TempPath("lo-protect.d"), profile = TempPath("lo-protect.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to xlsx --outdir " + dir + " " + again + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CSWorkbook* lo = NewBook();
    ASSERT_TRUE(lo->OnOpenDocument(Path16(dir + again.substr(again.rfind('/')))));
    CSDoc* l = lo->GetSheet(0);
    EXPECT_TRUE(l->IsProtected());
    EXPECT_FALSE(lo->GetSheet(1)->IsProtected());
    EXPECT_EQ(Guard(*l, 0, 0) + Guard(*l, 1, 0) + Guard(*l, 2, 0) + Guard(*l, 9, 30), "L-LHL");
    Close(lo);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

TEST(XlsxPassword, Sha512DigestsAcrossBlockEnds)
{
    auto hex = [](const std::vector<BYTE>& in) {
        const auto digest = Sha512(in);
        std::string out;
        char b[3];
        for (size_t i = 0; i < 16; ++i)
            snprintf(b, sizeof b, "%02x", digest[i]), out += b;
        return out;
    };
    auto bytes = [](size_t n) {
        std::vector<BYTE> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = BYTE(i);
        return v;
    };
    const struct {
        std::vector<BYTE> in;
        const char* digest;
    } cases[] = {
        {{}, "cf83e1357eefb8bdf1542850d66d8007"},
        {{'a', 'b', 'c'}, "ddaf35a193617abacc417349ae204131"},
        {bytes(111), "a1a111449b198d9b1f538bad7f3fc102"}, // the length still fits the block
        {bytes(112), "c5fbd731d19d2ae1180f001be72c2c1a"}, // it does not
        {bytes(300), "f1dca2eb677b303265b0b9baff0e0612"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(c.in), c.digest) << c.in.size();
}

TEST(XlsxPassword, TheHashIsTheOnePeersWrite)
{
    // A sheet protected in Excel with "password".
    const BYTE salt[16] = {0x16, 0xea, 0xee, 0xaf, 0xa8, 0xe7, 0x0c, 0x81, 0x5a, 0x40, 0x18, 0x47, 0x40, 0x15, 0xf3, 0x14};
    const SheetPasswordHash h = HashSheetPassword(u"password", salt, 100000);
    EXPECT_EQ(h.salt, u"Furur6jnDIFaQBhHQBXzFA==");
    EXPECT_EQ(h.hash, u"Ua4h+FTPQI0+aCSbQ1Ya9fDYsddMzCfAypD1u1TBGmNONIy6sRfJBLDoMhOfbCv0i5Q2t1JOm4okjSvC1CsJYw==");
    // Fresh salts differ.
    EXPECT_NE(HashSheetPassword(u"x").salt, HashSheetPassword(u"x").salt);
}

TEST_F(Xlsx, APasswordIsWrittenAsItsHashOnly)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 0, 0, u"1");
    ASSERT_TRUE(s->Protect(u"Gehe\u00efm"));
    const std::string path = TempPath("password.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string sheet1 = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet1.find("Gehe"), std::string::npos);
    EXPECT_NE(sheet1.find("algorithmName=\"SHA-512\""), std::string::npos) << sheet1;
    EXPECT_NE(sheet1.find("spinCount=\"100000\" sheet=\"1\""), std::string::npos) << sheet1;
    EXPECT_TRUE(ValidSml(sheet1));
    // The hash cannot give the password back: the sheet reads back protected without one.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    EXPECT_TRUE(back->GetSheet(0)->IsProtected());
    EXPECT_TRUE(back->GetSheet(0)->UnProtect(u""));
    Close(back);
    if (!HasOpenpyxl())
        return;
    // Python's own SHA-512 over the file's salt finds the same hash for the password.
    const std::string out = Python("import openpyxl, hashlib, base64, struct\n"
                                   "p = openpyxl.load_workbook('" + path + "').active.protection\n"
                                   "h = hashlib.sha512(base64.b64decode(p.saltValue) + 'Gehe\\u00efm'.encode('utf-16-le')).digest()\n"
                                   "for i in range(p.spinCount):\n"
                                   "    h = hashlib.sha512(h + struct.pack('<I', i)).digest()\n"
                                   "print(p.sheet, p.algorithmName, base64.b64encode(h).decode() == p.hashValue)\n");
    EXPECT_EQ(out, "True SHA-512 True\n");
}

TEST_F(Xlsx, OutsideHyperlinksBecomeHyperlinkFormulas)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("links.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.worksheet.hyperlink import Hyperlink\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['B2'] = 'site'\n"
                                   "s['B2'].hyperlink = 'http://example.com/a?b=\"c\"'\n"
                                   "s['C3'].hyperlink = 'mailto:x@example.com'\n"
                                   "s['D4'] = 7\n"
                                   "s['D4'].hyperlink = 'http://example.com/n'\n"
                                   "s['E5'] = 'inside'\n"
                                   "s['E5'].hyperlink = Hyperlink(ref='E5', location='Sheet!A1')\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Formula(*s, 1, 1), u"=HYPERLINK(\"http://example.com/a?b=\"\"c\"\"\",\"site\")");
    EXPECT_EQ(Text(*s, 1, 1), u"site");
    ASSERT_TRUE(s->FindCell(1, 1) && s->FindCell(1, 1)->IsHyperLink());
    EXPECT_EQ(s->FindCell(1, 1)->GetHyperLink(*s->ctx()), u"http://example.com/a?b=\"c\"");
    EXPECT_EQ(Text(*s, 2, 2), u"mailto:x@example.com");
    // A number and a link within the workbook stay as they were.
    EXPECT_EQ(Formula(*s, 3, 3), u"7");
    EXPECT_EQ(Formula(*s, 4, 4), u"inside");
    const std::string again = TempPath("links-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string check = Python("import openpyxl\n"
                                     "s = openpyxl.load_workbook('" + again + "').active\n"
                                     "print(s['B2'].value)\n");
    EXPECT_EQ(check, "=HYPERLINK(\"http://example.com/a?b=\"\"c\"\"\",\"site\")\n");
}

// Print titles from the first line on freeze their lines; titles beside a frozen pane, or
// further down the sheet, repeat as the file gives them and leave the panes the screen's (the
// pane's four rows and two columns repeated in place of three title rows).
TEST_F(Xlsx, PrintTitlesAreTheFilesOwn)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("titles.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['A1'] = 1\n"
                                   "s.print_title_rows = '1:2'\n"
                                   "s.print_title_cols = 'A:B'\n"
                                   "t = wb.create_sheet(\"It's\")\n"
                                   "t.print_title_rows = '1:3'\n"
                                   "t.freeze_panes = 'C5'\n"
                                   "u = wb.create_sheet('U')\n"
                                   "u.print_title_rows = '3:4'\n"
                                   "v = wb.create_sheet('V')\n"
                                   "v.print_title_rows = '1:4'\n"
                                   "v.print_title_cols = 'A:B'\n"
                                   "v.freeze_panes = 'C5'\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 4);
    using Titles = std::optional<std::pair<int, int>>;
    const struct {
        int frozen; // columns * 100 + rows
        Titles columns, rows;
    } expected[] = {{202, std::pair(0, 1), std::pair(0, 1)},
                    {204, std::nullopt, std::pair(0, 2)},
                    {0, std::nullopt, std::pair(2, 3)},
                    {204, std::pair(0, 1), std::pair(0, 3)}};
    for (int i = 0; i < 4; ++i) {
        const CSDoc& s = *wb->GetSheet(i);
        EXPECT_EQ(s.GetFrozenColumns() * 100 + s.GetFrozenRows(), expected[i].frozen) << i;
        EXPECT_EQ(s.GetPrintTitlesFirst(), expected[i].columns) << i;
        EXPECT_EQ(s.GetPrintTitlesSecond(), expected[i].rows) << i;
    }
    // Freezing makes the frozen lines the titles again.
    wb->GetSheet(2)->SetFrozenPanes(0, 1);
    EXPECT_EQ(wb->GetSheet(2)->GetPrintTitlesSecond(), Titles(std::pair(0, 0)));
    wb->GetSheet(2)->SetPrintTitles(std::nullopt, std::pair(2, 3));
    const std::string again = TempPath("titles-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string book = PartText(again, u"/xl/workbook.xml");
    EXPECT_NE(book.find("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">'It''s'!$1:$3</definedName>"),
              std::string::npos)
        << book;
    EXPECT_TRUE(ValidSml(book));
    const std::string check = Python("import openpyxl\n"
                                     "wb = openpyxl.load_workbook('" + again + "')\n"
                                     "for s in wb.worksheets:\n"
                                     "    print(s.print_title_cols, s.print_title_rows, s.freeze_panes)\n");
    EXPECT_EQ(check, "$A:$B $1:$2 C3\nNone $1:$3 C5\nNone $3:$4 A2\n$A:$B $1:$4 C5\n");
}

TEST_F(Xlsx, PrintAreasAreThePagesAndTravel)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("areas.xlsx");
    int status = 0;
    // 2,000 rows of 8 columns, of which the area prints A1:C40 (one page) and the second sheet
    // two areas, whole columns among them.
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "for r in range(2000):\n"
                                   "    s.append([r * 8 + c for c in range(8)])\n"
                                   "s.print_area = 'A1:C40'\n"
                                   "t = wb.create_sheet('T')\n"
                                   "t['A1'] = 1\n"
                                   "t.print_area = ['B2:D5', 'F:G']\n"
                                   "u = wb.create_sheet('U')\n"
                                   "u['A1'] = 1\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 3);
    auto areas = [&](int sheet) {
        std::string text;
        CSRepaginator& pages = wb->GetSheet(sheet)->GetRepaginator();
        for (int k = 0; k < pages.GetFragmentCount(); ++k) {
            const CSPrintRect& a = pages.GetFragment(k)->GetRange();
            text += std::to_string(a.left) + "," + std::to_string(a.top) + "," + std::to_string(a.right) + "," +
                    std::to_string(a.bottom) + ";";
        }
        return text;
    };
    EXPECT_EQ(areas(0), "0,0,2,39;");
    EXPECT_EQ(areas(1), "1,1,3,4;5,0,6,65535;");
    EXPECT_EQ(areas(2), "");
    EXPECT_EQ(wb->GetSheet(0)->GetAreaPageCount(), 1);
    const std::string again = TempPath("areas-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string check = Python("import openpyxl\n"
                                     "wb = openpyxl.load_workbook('" + again + "')\n"
                                     "for s in wb.worksheets:\n"
                                     "    print(s.print_area)\n");
    EXPECT_EQ(check, "['$A$1:$C$40']\n['$B$2:$D$5', '$F:$G']\nNone\n");
    EXPECT_NE(PartText(again, u"/xl/workbook.xml")
                  .find("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">'T'!$B$2:$D$5,'T'!$F:$G</definedName>"),
              std::string::npos)
        << PartText(again, u"/xl/workbook.xml");
}

// A part that cannot be read whole (here a worksheet cut short) keeps what comes before the
// damage, and the open says which part and why (it said nothing before); the other sheets open.
TEST_F(Xlsx, APartThatDoesNotReadWholeIsNamedWithWhy)
{
    const std::string path = TempPath("cut-sheet.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row>", "<sheetData/>"});
    CSWorkbook* wb = NewBook();
    Shown().clear();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].rfind(u"/xl/worksheets/sheet1.xml: malformed XML", 0), 0u) << qvwin::ToUtf8(Shown()[0]);
    EXPECT_EQ(Shown()[0].find(u"\n"), std::u16string::npos) << qvwin::ToUtf8(Shown()[0]);
    EXPECT_EQ(Shown()[0].find(u"sheet2"), std::u16string::npos) << qvwin::ToUtf8(Shown()[0]);
    Close(wb);
}

// A worksheet is inflated as it is parsed, so that its text never exists whole: one whose stored
// bytes fail their checksum (found at their end) keeps its rows and the open names the part with
// the package's reason; before, such a sheet came in empty without a word.
TEST_F(Xlsx, ASheetDamagedInThePackageKeepsItsRowsAndIsNamed)
{
    std::string rows;
    for (int r = 1; r <= 3000; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r * 7) +
                "</v></c></row>";
    const std::string path = TempPath("crc.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "</sheetData>", "<sheetData/>"});
    std::string zip;
    {
        std::ifstream in(path, std::ios::binary);
        zip.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The checksum of the sheet's entry, in its local header (at 14) and its central record (at 16).
    const std::string name = "xl/worksheets/sheet1.xml";
    int changed = 0;
    for (const auto& [signature, crc, nameAt] : {std::tuple{std::string("PK\x03\x04", 4), 14, 30}, std::tuple{std::string("PK\x01\x02", 4), 16, 46}})
        for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1))
            if (zip.compare(at + size_t(nameAt), name.size(), name) == 0) {
                zip[at + size_t(crc)] = char(zip[at + size_t(crc)] ^ 0x5A);
                ++changed;
            }
    ASSERT_EQ(changed, 2);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << zip;
    CSWorkbook* wb = NewBook();
    Shown().clear();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(s->GetCellCount(), 3000u);
    ASSERT_NE(s->FindCell(2999, 0), nullptr);
    EXPECT_EQ(s->FindCell(2999, 0)->GetValue().GetDouble(), 21000);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].rfind(u"/xl/worksheets/sheet1.xml is damaged in the package (its checksum is wrong)", 0), 0u)
        << qvwin::ToUtf8(Shown()[0]);
    Close(wb);
}

// A part whose stored checksum is wrong but whose bytes all inflate and read as its XML opens:
// the workbook keeps what the part holds and the open names the part as damaged (the package was
// refused before, whichever part it was).
TEST_F(Xlsx, APartWithAWrongChecksumThatReadsOpensAndIsNamed)
{
    for (const std::string name : {"xl/_rels/workbook.xml.rels", "[Content_Types].xml", "_rels/.rels",
                                   "xl/workbook.xml", "xl/styles.xml", "xl/sharedStrings.xml"}) {
        SCOPED_TRACE(name);
        const std::string path = TempPath("crc-part.xlsx");
        std::remove(path.c_str());
        MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
                           "<c r=\"B1\"><v>42</v></c></row></sheetData>"},
                    "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font><font><b/><sz val=\"10\"/>"
                    "<name val=\"Arial\"/></font></fonts><cellXfs count=\"2\"><xf fontId=\"0\"/><xf fontId=\"1\"/></cellXfs>",
                    {}, {}, "<si><t>kept</t></si>");
        ASSERT_EQ(pkgzip_test::BreakChecksum(path, name), 2);
        CSWorkbook* wb = NewBook();
        Shown().clear();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        CSDoc* s = wb->GetSheet(0);
        ASSERT_NE(s->FindCell(0, 0), nullptr);
        EXPECT_EQ(s->GetCellDisplayText(0, 0), u"kept");
        CSFormat format;
        s->FindCell(0, 0)->GetFormat(format);
        EXPECT_TRUE(format.Record().IsBold());
        ASSERT_NE(s->FindCell(0, 1), nullptr);
        EXPECT_EQ(s->FindCell(0, 1)->GetValue().GetDouble(), 42);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].rfind(u"/" + qvwin::FromUtf8(name) + u" is damaged in the package (its checksum is wrong)", 0),
                  0u)
            << qvwin::ToUtf8(Shown()[0]);
        Close(wb);
    }
}

TEST_F(Xlsx, RowsPastTheLastRowAreCountedAndTheUserIsTold)
{
    // Rows 65,537 and later cannot be kept; the open says how many were left out (on standard
    // error when headless).
    std::string rows;
    for (int r : {1, 65536, 65537, 70000, 1048576})
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                "</v></c></row>";
    const std::string path = TempPath("long.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "</sheetData>"});
    CSWorkbook* wb = NewBook();
    Shown().clear();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(s->GetCellCount(), 2u);
    EXPECT_NE(s->FindCell(65535, 0), nullptr);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"(65,536); 3 rows were not opened"), std::u16string::npos) << qvwin::ToUtf8(Shown()[0]);
    Close(wb);
    // A sheet within the limit says nothing.
    const std::string fits = TempPath("fits.xlsx");
    MakePackage(fits, {"<sheetData><row r=\"65536\"><c r=\"A65536\"><v>1</v></c></row></sheetData>"});
    CSWorkbook* other = NewBook();
    Shown().clear();
    ASSERT_TRUE(other->OnOpenDocument(Path16(fits)));
    EXPECT_TRUE(Shown().empty());
    Close(other);
}

// Columns past IV cannot be kept either: the open counts the cells with a value or a formula
// that were left out (formatted empty ones are nothing to lose) and says so.
TEST_F(Xlsx, CellsPastTheLastColumnAreCountedAndTheUserIsTold)
{
    struct Case {
        const char* row;
        std::size_t kept;
        const char* told; // nullptr: nothing is said
    } cases[] = {
        {"<c r=\"A1\"><v>1</v></c><c r=\"IV1\"><v>2</v></c><c r=\"IW1\"><v>3</v></c>"
         "<c><f>1+1</f></c><c r=\"XFD1\" t=\"inlineStr\"><is><t>x</t></is></c>",
         2, "(IV); 3 cells were not opened"},
        {"<c r=\"IV1\"><v>2</v></c><c r=\"IW1\" s=\"0\"/><c r=\"XFD1\"/>", 1, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = TempPath("wide" + std::to_string(++n) + ".xlsx");
        MakePackage(path, {std::string("<sheetData><row r=\"1\">") + c.row + "</row></sheetData>"});
        CSWorkbook* wb = NewBook();
        Shown().clear();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << c.row;
        EXPECT_EQ(wb->GetSheet(0)->GetCellCount(), c.kept) << c.row;
        if (c.told) {
            ASSERT_EQ(Shown().size(), 1u) << c.row;
            EXPECT_NE(Shown()[0].find(qvwin::FromUtf8(c.told)), std::u16string::npos) << qvwin::ToUtf8(Shown()[0]);
        } else {
            EXPECT_TRUE(Shown().empty()) << c.row;
        }
        Close(wb);
    }
}

// A page set-up that names no paper is Letter, as the attribute's default says (a sheet without
// one keeps the workbook's paper, as does one whose paper 0 is none: it printed on Letter); the
// header and footer print at the distances pageMargins gives them.
// Margins and the bands' distances are the nearest whole pixels to the file's inches.
TEST_F(Xlsx, MarginsAreTheNearestPixels)
{
    const std::string path = TempPath("margins.xlsx");
    MakePackage(path, {"<sheetData/><pageMargins left=\"0.47\" right=\"0.7\" top=\"0.79\" bottom=\"0.7875\" "
                       "header=\"0.51\" footer=\"0.8\"/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(s->GetMargins(), (std::array<int, 4>{45, 76, 67, 76})) << "45.12, 75.84, 67.2 and 75.6 px";
    EXPECT_EQ(s->GetHeader().offset, 49) << "48.96 px";
    EXPECT_EQ(s->GetFooter().offset, 77) << "76.8 px";
    Close(wb);
}

TEST_F(Xlsx, PaperAndHeaderDistancesAreThePagesSetUp)
{
    const std::string path = TempPath("paper.xlsx");
    MakePackage(path, {"<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.5\" bottom=\"0.75\" "
                       "header=\"0.25\" footer=\"0.5\"/><pageSetup orientation=\"portrait\"/>",
                       "<sheetData/><pageSetup paperSize=\"9\" orientation=\"landscape\"/>",
                       "<sheetData/>", "<sheetData/><pageSetup paperSize=\"0\" orientation=\"portrait\"/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    constexpr int workbookPaper = 9; // a new sheet's A4
    struct Expect {
        int paper, header, footer;
    } expect[] = {{1, 24, 48}, {9, -1, -1}, {workbookPaper, -1, -1}, {workbookPaper, -1, -1}};
    const CSHeaderFooterData plain;
    for (int i = 0; i < 4; ++i) {
        CSDoc* s = wb->GetSheet(i);
        EXPECT_EQ(s->GetPaperSize(), expect[i].paper) << i;
        EXPECT_EQ(s->GetHeader().offset, expect[i].header < 0 ? plain.offset : expect[i].header) << i;
        EXPECT_EQ(s->GetFooter().offset, expect[i].footer < 0 ? plain.offset : expect[i].footer) << i;
    }
    Close(wb);
}

// An opened workbook saved again keeps its header and footer distances, within the sheet's
// whole-pixel unit (1/96 inch), and the saved distances read back as they were read first.
TEST_F(Xlsx, HeaderAndFooterDistancesSurviveASave)
{
    const std::string path = TempPath("distances.xlsx");
    MakePackage(path, {"<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                       "header=\"0.5\" footer=\"0.8\"/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const std::string saved = TempPath("distances-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    const std::string ws = PartText(saved, u"/xl/worksheets/sheet1.xml");
    auto attribute = [&ws](const std::string& name) {
        const std::size_t margins = ws.find("<pageMargins ");
        const std::size_t at = margins == std::string::npos ? margins : ws.find(" " + name + "=\"", margins);
        return at == std::string::npos ? -1.0 : std::atof(ws.c_str() + at + name.size() + 3);
    };
    constexpr double unit = 1 / 96.0;
    EXPECT_NEAR(attribute("header"), 0.5, unit) << ws;
    EXPECT_NEAR(attribute("footer"), 0.8, unit) << ws;
    EXPECT_TRUE(ValidSml(ws));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(saved)));
    EXPECT_EQ(back->GetSheet(0)->GetHeader().offset, 48);
    EXPECT_EQ(back->GetSheet(0)->GetFooter().offset, 77);
    Close(back);
    if (!HasOpenpyxl())
        return;
    const std::string read = Python("import openpyxl\n"
                                    "m = openpyxl.load_workbook('" + saved + "').active.page_margins\n"
                                    "print(abs(m.header - 0.5) < 1 / 96, abs(m.footer - 0.8) < 1 / 96)\n");
    EXPECT_EQ(read, "True True\n");
}

TEST_F(Xlsx, TheAutoFilterRangeTravels)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            Enter(*s, col, row, row ? Decimal16(row * 10 + col).c_str() : u"Head");
    s->SetAutoFilter({0, 0, 2, 4});
    const std::string path = TempPath("filter.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string sheet1 = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet1.find("<autoFilter ref=\"A1:C5\"/>"), std::string::npos) << sheet1;
    EXPECT_TRUE(ValidSml(sheet1));
    EXPECT_NE(PartText(path, u"/xl/workbook.xml")
                  .find("<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">'Sheet1'!$A$1:$C$5<"),
              std::string::npos)
        << PartText(path, u"/xl/workbook.xml");
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    ASSERT_TRUE(back->GetSheet(0)->HasAutoFilter());
    const CSRange r = back->GetSheet(0)->GetFilterRange();
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({0, 0, 2, 4}));
    EXPECT_FALSE(back->GetSheet(1) && back->GetSheet(1)->HasAutoFilter());
    Close(back);
    if (HasOpenpyxl()) {
        EXPECT_EQ(Python("import openpyxl\nprint(openpyxl.load_workbook('" + path + "').active.auto_filter.ref)\n"), "A1:C5\n");
    }
    if (!Has("/usr/bin/soffice"))
        return;
    // LibreOffice's save of our package keeps the filter where we read it.
    const std::string dir = TempPath("lo-filter.d"), profile = TempPath("lo-filter.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to xlsx --outdir " + dir + " " + path + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CSWorkbook* lo = NewBook();
    ASSERT_TRUE(lo->OnOpenDocument(Path16(dir + path.substr(path.rfind('/')))));
    ASSERT_TRUE(lo->GetSheet(0)->HasAutoFilter());
    const CSRange l = lo->GetSheet(0)->GetFilterRange();
    EXPECT_EQ(std::vector<int>({l.left, l.top, l.right, l.bottom}), std::vector<int>({0, 0, 2, 4}));
    Close(lo);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

} // namespace

namespace {

// A sheet's tab colour (its default background here) goes out as its tabColor; a package's tab
// colour is not read, since here it would fill every cell.
TEST_F(Xlsx, TabColoursGoOutAndDoNotFillTheSheetOnReading)
{
    CSWorkbook* wb = NewBook();
    wb->GetSheet(0)->SetTabColor(RGB(255, 0, 0));
    const std::string path = TempPath("tabs.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string sheet1 = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet1.find("<sheetPr><tabColor rgb=\"ffff0000\"/></sheetPr>"), std::string::npos) << sheet1;
    EXPECT_TRUE(ValidSml(sheet1));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    EXPECT_NE(back->GetSheet(0)->GetTabColor(), RGB(255, 0, 0));
    Close(back);
    if (!HasOpenpyxl())
        return;
    EXPECT_EQ(Python("import openpyxl\nprint(openpyxl.load_workbook('" + path + "').active.sheet_properties.tabColor.rgb.upper())\n"),
              "FFFF0000\n");
    // A peer's colours by value and by theme leave the sheets' backgrounds as they are; a sheet
    // without one writes none.
    const std::string peer = TempPath("tabs-peer.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.styles.colors import Color\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "wb.active.sheet_properties.tabColor = '0000FF'\n"
                                   "wb.create_sheet('Plain')\n"
                                   "wb.create_sheet('Theme').sheet_properties.tabColor = Color(theme=4)\n"
                                   "wb.save('" + peer + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* p = NewBook();
    ASSERT_TRUE(p->OnOpenDocument(Path16(peer)));
    ASSERT_EQ(p->GetSheetCount(), 3);
    const std::string again = TempPath("tabs-again.xlsx");
    ASSERT_TRUE(p->OnSaveDocument(Path16(again)));
    Close(p);
    for (const char16_t* part : {u"/xl/worksheets/sheet1.xml", u"/xl/worksheets/sheet2.xml", u"/xl/worksheets/sheet3.xml"})
        EXPECT_EQ(PartText(again, part).find("tabColor"), std::string::npos) << qvwin::ToUtf8(part);
}

} // namespace

namespace {

// Built-in formats beyond the engine's table and a text-only custom code, as Excel, openpyxl
// and LibreOffice write them.
TEST_F(Xlsx, BuiltInAndTextFormatsShowTheirValues)
{
    struct Case {
        const char* xf; // numFmtId, or a custom code's id
        const char* value;
        const char* type;
        std::u16string shown;
    };
    const Case cases[] = {
        {"5", "1234", "n", u"$1,234 "},
        {"8", "-12.5", "n", u"($12.50)"},
        {"37", "-1234", "n", u"(1,234)"},
        {"40", "1234.5", "n", u"1,234.50 "},
        {"46", "1.5", "n", u"36:00:00"},
        {"48", "12345", "n", u"12.3E+3"},
        {"49", "123", "n", u"123"},
        {"170", "123", "n", u"123"},
        {"170", "-2.5", "n", u"-2.5"},
        {"170", "abc", "inlineStr", u"abc"},
    };
    std::string xfs = "<xf numFmtId=\"0\"/>", cells;
    for (size_t i = 0; i < std::size(cases); ++i) {
        xfs += std::string("<xf numFmtId=\"") + cases[i].xf + "\"/>";
        cells += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" s=\"" +
                 std::to_string(i + 1) + "\" t=\"" + cases[i].type + "\">" +
                 (std::string(cases[i].type) == "inlineStr" ? "<is><t>" + std::string(cases[i].value) + "</t></is>"
                                                      : "<v>" + std::string(cases[i].value) + "</v>") +
                 "</c></row>";
    }
    const std::string path = TempPath("builtins.xlsx");
    MakePackage(path, {"<sheetData>" + cells + "</sheetData>"},
                "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"@\"/></numFmts><cellXfs count=\"" +
                    std::to_string(std::size(cases) + 1) + "\">" + xfs + "</cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, int(i)), cases[i].shown) << cases[i].xf << " " << cases[i].value;
    Close(wb);
}

} // namespace

namespace {

// A workbook whose formulas have no cached values calculates them as it opens, after every
// sheet is read (a sheet's formulas may read the sheets after it), not also as each sheet's
// cells arrive.
TEST_F(Xlsx, FormulasWithoutCachedValuesAreCalculatedOnceOnOpening)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("calc-once.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s.title = 'One'\n"
                                   "t = wb.create_sheet('Two')\n"
                                   "for i in range(1, 41):\n"
                                   "    s.cell(i, 1, i)\n"
                                   "    s.cell(i, 2, '=A%d*2' % i)\n"
                                   "    s.cell(i, 3, '=SUM($B$1:B%d)' % i)\n"
                                   "s['D1'] = '=Two!A1+1'\n"
                                   "t['A1'] = '=One!C40/10'\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* one = wb->GetSheet(0);
    CSDoc* two = wb->GetSheet(1);
    EXPECT_EQ(one->FindCell(39, 2)->GetValue().GetDouble(), 40 * 41);
    EXPECT_EQ(two->FindCell(0, 0)->GetValue().GetDouble(), 164);
    EXPECT_EQ(one->FindCell(0, 3)->GetValue().GetDouble(), 165);
    // 81 formulas on the first sheet, one on the second; each sheet's calculation also takes
    // the other's formulas that read it (D1, Two!A1) once more.
    EXPECT_LE(one->GetEvaluationCount(), 82);
    EXPECT_LE(two->GetEvaluationCount(), 2);
    Close(wb);
}

// A workbook of the 1904 date system (as Excel for the Mac wrote them) keeps its serials and
// shows its dates; times and plain numbers keep their values. Saved again, it stays of that
// system with the same numbers.
TEST_F(Xlsx, DatesOfThe1904SystemKeepTheirDays)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("mac1904.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl, datetime\n"
                                   "from openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "wb.epoch = CALENDAR_MAC_1904\n"
                                   "s = wb.active\n"
                                   "s['A1'] = datetime.date(2024, 3, 15)\n"
                                   "s['A2'] = datetime.datetime(2024, 3, 15, 6, 0)\n"
                                   "s['A3'] = datetime.time(14, 30)\n"
                                   "s['A4'] = 100\n"
                                   "s['A5'] = '=A1+1'\n"
                                   "s['A5'].number_format = 'yyyy-mm-dd'\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_NE(PartText(path, u"/xl/workbook.xml").find("date1904=\"1\""), std::string::npos);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    EXPECT_TRUE(wb->IsDate1904());
    CSDoc* s = wb->GetSheet(0);
    auto number = [&](int row) { return s->FindCell(WORD(row), 0)->GetValue().GetDouble(); };
    // 15 March 2024 is day 43904 of the 1904 system, as the file holds it.
    EXPECT_EQ(number(0), 43904);
    EXPECT_DOUBLE_EQ(number(1), 43904.25);
    EXPECT_DOUBLE_EQ(number(2), 14.5 / 24);
    EXPECT_EQ(number(3), 100);
    EXPECT_EQ(Text(*s, 0, 4), u"2024-03-16");
    const std::string again = TempPath("mac1904-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    EXPECT_NE(PartText(again, u"/xl/workbook.xml").find("date1904=\"1\""), std::string::npos);
    EXPECT_EQ(Python("import openpyxl\nb = openpyxl.load_workbook('" + again + "')\n"
                     "print(b.active['A1'].value, b.active['A2'].value)\n"),
              "2024-03-15 00:00:00 2024-03-15 06:00:00\n");
}

// The 1904 system's cases beside the file's own values: a stored date, arithmetic on it, TEXT,
// DATE, YEAR, WEEKDAY and DATEVALUE answer as Excel and ssconvert do (they were 1462 days off),
// and a save to .xlsx, .xls and the native workbook keeps the system and the stored numbers.
TEST_F(Xlsx, FormulasOfThe1904SystemCountInIt)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    struct Case {
        const char* formula; // in B<row>; empty: A<row> holds a stored value
        const char* format;  // the cell's number format, empty for general
        double value;        // the value, or NaN for a text
        const char* shown;
    };
    const double text = std::nan("");
    const Case cases[] = {
        {"", "yyyy-mm-dd", 42369, "2020-01-01"},
        {"=A1+0", "", 42369, "42369"},
        {"=TEXT(40000,\"yyyy-mm-dd\")", "", text, "2013-07-07"},
        {"=DATE(2020,1,1)", "yyyy-mm-dd", 42369, "2020-01-01"},
        {"=YEAR(A1)", "", 2020, "2020"},
        {"=WEEKDAY(A1)", "", 4, "4"},
        {"=DATEVALUE(\"2020-01-01\")", "", 42369, "42369"},
        {"=A1+31", "yyyy-mm-dd", 42400, "2020-02-01"},
        {"=MONTH(A1+60)", "", 3, "3"},
        {"=TEXT(A1,\"dddd d mmmm yyyy\")", "", text, "Wednesday 1 January 2020"},
    };
    std::string script = "import openpyxl, datetime\n"
                         "from openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
                         "wb = openpyxl.Workbook()\n"
                         "wb.epoch = CALENDAR_MAC_1904\n"
                         "s = wb.active\n"
                         "s['A1'] = datetime.date(2020, 1, 1)\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string cell = std::string(i == 0 ? "A" : "B") + std::to_string(i + 1);
        if (i > 0)
            script += "s['" + cell + "'] = '" + std::string(cases[i].formula) + "'\n";
        if (*cases[i].format)
            script += "s['" + cell + "'].number_format = '" + cases[i].format + "'\n";
    }
    const std::string path = TempPath("calc1904.xlsx");
    int status = 0;
    const std::string out = Python(script + "wb.save('" + path + "')\n", &status);
    ASSERT_EQ(status, 0) << out;
    // The file's own stored serial of A1.
    EXPECT_NE(PartText(path, u"/xl/worksheets/sheet1.xml").find("<v>42369</v>"), std::string::npos);
    auto check = [&](CSWorkbook* wb, const std::string& what) {
        EXPECT_TRUE(wb->IsDate1904()) << what;
        CSDoc& sheet = *wb->GetSheet(0);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const int col = i == 0 ? 0 : 1;
            CSCell* cell = sheet.FindCell(WORD(i), BYTE(col));
            ASSERT_NE(cell, nullptr) << what << " " << cases[i].formula;
            if (!std::isnan(cases[i].value)) {
                EXPECT_EQ(cell->GetValue().GetDouble(), cases[i].value) << what << " " << cases[i].formula;
            }
            EXPECT_EQ(booktest::U8(Text(sheet, col, int(i))), cases[i].shown) << what << " " << cases[i].formula;
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    check(wb, "opened");
    // ssconvert recalculates the file to the same values.
    if (Has("/usr/bin/ssconvert")) {
        const std::string csv = TempPath("calc1904.csv");
        ASSERT_EQ(std::system(("/usr/bin/ssconvert --recalc -T Gnumeric_stf:stf_assistant -O 'format=raw separator=;' '" +
                               path + "' '" + csv + "' > /dev/null 2>&1").c_str()),
                  0);
        std::ifstream in(csv);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        ASSERT_EQ(lines.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const size_t semicolon = lines[i].find(';');
            std::string peer = i == 0 ? lines[i].substr(0, semicolon) : lines[i].substr(semicolon + 1);
            if (peer.size() >= 2 && peer.front() == '"')
                peer = peer.substr(1, peer.size() - 2);
            if (std::isnan(cases[i].value))
                EXPECT_EQ(peer, cases[i].shown) << cases[i].formula;
            else
                EXPECT_EQ(std::strtod(peer.c_str(), nullptr), cases[i].value) << cases[i].formula << ": " << peer;
        }
    }
    const std::string xlsx = TempPath("calc1904-again.xlsx"), xls = TempPath("calc1904-again.xls"),
                      native = TempPath("calc1904-again.qzs");
    // Each by the type its name gives (a plain save keeps the opened file's type).
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xlsx)), 0, 1));
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xls)), 0, 1));
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(native)), 0, 1));
    Close(wb);
    EXPECT_NE(PartText(xlsx, u"/xl/workbook.xml").find("date1904=\"1\""), std::string::npos);
    EXPECT_NE(PartText(xlsx, u"/xl/worksheets/sheet1.xml").find("<v>42369</v>"), std::string::npos);
    EXPECT_EQ(Python("import openpyxl\nfrom openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
                     "b = openpyxl.load_workbook('" + xlsx + "')\n"
                     "print(b.epoch == CALENDAR_MAC_1904, b.active['A1'].value)\n"),
              "True 2020-01-01 00:00:00\n");
    if (std::system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") == 0) {
        EXPECT_EQ(Python("import xlrd\nb = xlrd.open_workbook('" + xls + "')\ns = b.sheet_by_index(0)\n"
                         "print(b.datemode, s.cell_value(0, 0), xlrd.xldate_as_tuple(s.cell_value(0, 0), b.datemode))\n"),
                  "1 42369.0 (2020, 1, 1, 0, 0, 0)\n");
    }
    for (const std::string& saved : {xlsx, xls, native}) {
        wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(saved))) << saved;
        check(wb, saved);
        Close(wb);
    }
}

// An .xls of the 1904 system (xlwt's dates_1904, the DATEMODE record) keeps its stored serials
// and computes in that system; they came 1462 days later and DATE, YEAR and TEXT were off.
TEST_F(Xlsx, AnXlsOfThe1904SystemKeepsItsSerials)
{
    if (std::system("/usr/bin/python3 -c 'import xlwt' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-xlwt is not installed";
    const std::string path = TempPath("mac1904.xls");
    int status = 0;
    const std::string out = Python("import xlwt, datetime\n"
                                   "b = xlwt.Workbook()\n"
                                   "b.dates_1904 = True\n"
                                   "s = b.add_sheet('S')\n"
                                   "iso = xlwt.easyxf(num_format_str='yyyy-mm-dd')\n"
                                   "s.write(0, 0, datetime.date(2020, 1, 1), iso)\n"
                                   "s.write(1, 0, xlwt.Formula('A1+0'))\n"
                                   "s.write(2, 0, xlwt.Formula('YEAR(A1)'))\n"
                                   "s.write(3, 0, xlwt.Formula('DATE(2020,1,1)'))\n"
                                   "s.write(4, 0, xlwt.Formula('WEEKDAY(A1)'))\n"
                                   "s.write(5, 0, xlwt.Formula('TEXT(40000,\"yyyy-mm-dd\")'))\n"
                                   "b.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    EXPECT_TRUE(wb->IsDate1904());
    CSDoc& s = *wb->GetSheet(0);
    auto number = [&](int row) { return s.FindCell(WORD(row), 0)->GetValue().GetDouble(); };
    EXPECT_EQ(number(0), 42369);
    EXPECT_EQ(Text(s, 0, 0), u"2020-01-01");
    EXPECT_EQ(number(1), 42369);
    EXPECT_EQ(number(2), 2020);
    EXPECT_EQ(number(3), 42369);
    EXPECT_EQ(number(4), 4);
    EXPECT_EQ(Text(s, 0, 5), u"2013-07-07");
    Close(wb);
}

// A reference built from text and a row number ("D"&ROW()+1 is "D"&(ROW()+1)) and the
// intersection operator (a blank between two references) read as the peers read them: 10 and
// 350 (the intersection gave #NAME?). Saved, the formulas go out as they came.
TEST_F(Xlsx, BuiltReferencesAndIntersectionsReadAsThePeersReadThem)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("isect.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['D2'] = '=4+5'\n"
                                   "for cell, v in (('H2', 1), ('I3', 2), ('J2', 150), ('J3', 200), ('K2', 7),"
                                   " ('K3', 8), ('J5', 1000)):\n"
                                   "    s[cell] = v\n"
                                   "s['A1'] = '=INDIRECT(\"D\"&ROW()+1)+1'\n"
                                   "s['A2'] = '=SUM(H2:K3 J2:J9)'\n"
                                   "s['A3'] = '=SUM(H2:K3 J2:J9)+(J2:J9 H3:K3)'\n"
                                   "s['A4'] = '=SUM(A5:B6 C7:D8)'\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    const struct {
        int row;
        const char* shown;
    } peers[] = {{0, "10"}, {1, "350"}, {2, "550"}, {3, "#NULL!"}};
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    for (const auto& p : peers)
        EXPECT_EQ(booktest::U8(Text(*s, 0, p.row)), p.shown) << p.row;
    if (Has("/usr/bin/ssconvert")) {
        const std::string csv = TempPath("isect.csv");
        ASSERT_EQ(std::system(("/usr/bin/ssconvert --recalc -T Gnumeric_stf:stf_csv '" + path + "' '" + csv +
                               "' > /dev/null 2>&1").c_str()),
                  0);
        std::ifstream in(csv);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find(',')));
        for (const auto& p : peers) {
            ASSERT_LT(size_t(p.row), lines.size());
            EXPECT_EQ(lines[size_t(p.row)], p.shown) << p.row;
        }
    }
    const std::string again = TempPath("isect-again.xlsx"), xls = TempPath("isect-again.xls");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xls)), 0, 1));
    Close(wb);
    // The .xls holds the operator as its token: ssconvert calculates it again.
    if (Has("/usr/bin/ssconvert")) {
        const std::string csv = TempPath("isect-xls.csv");
        ASSERT_EQ(std::system(("/usr/bin/ssconvert --recalc -T Gnumeric_stf:stf_csv '" + xls + "' '" + csv +
                               "' > /dev/null 2>&1").c_str()),
                  0);
        std::ifstream in(csv);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find(',')));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "350");
        EXPECT_EQ(lines[2], "550");
    }
    const std::string sheet = PartText(again, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("SUM(H2:K3 J2:J9)</f>"), std::string::npos) << sheet;
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(again)));
    EXPECT_EQ(booktest::U8(Text(*wb->GetSheet(0), 0, 1)), "350");
    Close(wb);
}

// The sample workbook with a date, a number in a code of its own, an aligned cell and an object
// of an absent server on its first sheet, as the peers' checks below read it.
CSWorkbook* PeerCheckBook(CSWorkbook* wb)
{
    CSDoc* s = wb->GetSheet(0);
    CCCellValue date, weight;
    date.Set(45352);
    s->GetOrCreateCell(7, 0)->SetValue(*s->ctx(), date);
    weight.Set(2.5);
    s->GetOrCreateCell(8, 0)->SetValue(*s->ctx(), weight);
    CSFormat dated, own, aligned;
    dated.Engine().SetNumberFormat(getBuiltInNumberFormat(14));
    s->ApplyFormatToRange({0, 7, 0, 7}, dated, nullptr);
    CCNumberFormat kilos;
    kilos.setCustomFormat(u"0.000\" kg\"");
    own.Engine().SetNumberFormat(kilos);
    s->ApplyFormatToRange({0, 8, 0, 8}, own, nullptr);
    aligned.Record().SetHAlign(1);
    aligned.Record().SetWrap(true);
    s->ApplyFormatToRange({1, 0, 1, 0}, aligned, nullptr);
    auto* item = new CSCntrItem(0);
    item->m_rect = CRect(10, 10, 60, 40);
    new CQVOleRectItem(wb, item);
    return wb;
}

TEST_F(Xlsx, OurPackagePassesThePeersChecks)
{
    CSWorkbook* wb = PeerCheckBook(SampleBook());
    wb->GetSheet(0)->SetMargins({96, 96, 96, 96});
    const std::string path = TempPath("checks.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    if (Has("/usr/bin/unzip")) {
        EXPECT_EQ(std::system(("/usr/bin/unzip -tq '" + path + "' > /dev/null 2>&1").c_str()), 0);
    }
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(ws.find("<pane ySplit=\"3\" topLeftCell=\"A4\""), std::string::npos) << ws;
    EXPECT_NE(PartText(path, u"/xl/workbook.xml").find("<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"),
              std::string::npos);
    EXPECT_NE(ws.find("<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/>"),
              std::string::npos)
        << ws;
    EXPECT_NE(ws.find("<c r=\"F2\" s=\"1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"), std::string::npos) << ws;
    {
        CSWorkbook* plain = NewBook();
        auto* item = new CSCntrItem(0);
        item->m_rect = CRect(10, 10, 60, 40);
        new CQVOleRectItem(plain, item);
        const std::string first = TempPath("first-object.xlsx");
        ASSERT_TRUE(plain->OnSaveDocument(Path16(first)));
        Close(plain);
        const std::string sheet = PartText(first, u"/xl/worksheets/sheet1.xml");
        EXPECT_NE(sheet.find("<oleObject shapeId=\"1025\""), std::string::npos) << sheet;
        EXPECT_NE(PartText(first, u"/xl/drawings/vmlDrawing1.vml").find("_x0000_s1025"), std::string::npos);
    }
    // The object's shape follows the note's (1025).
    EXPECT_NE(ws.find("<oleObject shapeId=\"1026\""), std::string::npos) << ws;
    // Each list of the styles counts its children.
    const std::string st = PartText(path, u"/xl/styles.xml");
    for (const auto& [list, child] : {std::pair{"numFmts", "<numFmt "}, {"fonts", "<font"}, {"fills", "<fill>"},
                                      {"borders", "<border"}, {"cellStyleXfs", "<xf "}, {"cellXfs", "<xf "}}) {
        const size_t at = st.find(std::string("<") + list + " count=");
        ASSERT_NE(at, std::string::npos) << list << st;
        const std::string body = st.substr(at, st.find(std::string("</") + list + ">", at) - at);
        // "<fonts count" and "<borders count" hold their own child's prefix.
        const size_t children = Count(body, child) - (child[std::strlen(child) - 1] == ' ' || child[std::strlen(child) - 1] == '>' ? 0 : 1);
        EXPECT_EQ(body.substr(0, body.find('>')), std::string("<") + list + " count=\"" + std::to_string(children) + "\"")
            << body;
    }
    // The notes' drawing validates shape by shape (its <xml> root has no schema). The note's
    // empty <div> that Excel, openpyxl and LibreOffice all write in the textbox is taken out: the
    // schema's textbox holds WordprocessingML content only.
    const std::string data = std::filesystem::weakly_canonical(std::string(qv_source_root) + "/data/ooxml").string();
    if (HasOpenpyxl() && Has("/usr/bin/xmllint") && access((data + "/vml-main.xsd").c_str(), R_OK) == 0) {
        const std::string dir = TempPath("vml.d");
        const std::string out = Python("import zipfile, subprocess, os, xml.dom.minidom as m\n"
                                       "d = m.parseString(zipfile.ZipFile('" + path + "').read('xl/drawings/vmlDrawing1.vml'))\n"
                                       "os.makedirs('" + dir + "', exist_ok=True)\n"
                                       "data = '" + data + "'\n"
                                       "driver = os.path.join('" + dir + "', 'driver.xsd')\n"
                                       "open(driver, 'w').write(\"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\" + ''.join("
                                       "\"<xs:import namespace='%s' schemaLocation='%s/%s'/>\" % (n, data, f) for n, f in ["
                                       "('http://www.w3.org/XML/1998/namespace', 'xml.xsd'), ('urn:schemas-microsoft-com:vml', 'vml-main.xsd'),"
                                       " ('urn:schemas-microsoft-com:office:office', 'vml-officeDrawing.xsd'),"
                                       " ('urn:schemas-microsoft-com:office:excel', 'vml-spreadsheetDrawing.xsd')]) + '</xs:schema>')\n"
                                       "bad = n = 0\n"
                                       "ns = {k: v for k, v in d.documentElement.attributes.items() if k.startswith('xmlns')}\n"
                                       "for e in d.documentElement.childNodes:\n"
                                       "    if e.nodeType != e.ELEMENT_NODE or e.namespaceURI != 'urn:schemas-microsoft-com:vml':\n"
                                       "        continue\n"
                                       "    for t in e.getElementsByTagName('v:textbox'):\n"
                                       "        for c in list(t.childNodes):\n"
                                       "            if c.nodeType == c.ELEMENT_NODE and c.tagName == 'div' and not c.hasChildNodes():\n"
                                       "                t.removeChild(c)\n"
                                       "    for k, v in ns.items():\n"
                                       "        e.setAttribute(k, v)\n"
                                       "    f = os.path.join('" + dir + "', 'shape.xml')\n"
                                       "    open(f, 'w').write(e.toxml())\n"
                                       "    r = subprocess.run(['/usr/bin/xmllint', '--noout', '--nonet', '--schema', driver, f],"
                                       " capture_output=True, text=True)\n"
                                       "    n += 1\n"
                                       "    bad += r.returncode != 0\n"
                                       "    print(r.stderr[-400:])\n"
                                       "print('shapes', n > 1, 'bad', bad)\n");
        std::filesystem::remove_all(dir);
        EXPECT_NE(out.find("shapes True bad 0"), std::string::npos) << out;
    }
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "s = openpyxl.load_workbook('" + path + "').worksheets[0]\n"
                                   "print(s['B1'].alignment.horizontal, s['B1'].alignment.wrap_text)\n"
                                   "print(s['A8'].is_date, s['A8'].value)\n"
                                   "print(bool(s['A1'].comment.author), s['A1'].comment.text)\n",
                                   &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "center True\nTrue 2024-03-01 00:00:00\nTrue first\n");
}

TEST_F(Xlsx, LibreOfficeConvertsEverySheetAndWritesAPackageWeRead)
{
    if (!Has("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    CSWorkbook* wb = SampleBook(u"Data");
    const std::string path = TempPath("lo-all.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string dir = TempPath("lo-all.d"), profile = TempPath("lo-all.profile");
    const std::string base = path.substr(path.rfind('/'), path.size() - path.rfind('/') - 5);
    auto convert = [&](const std::string& to) {
        return std::system(("cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                            " --headless --convert-to '" + to + "' --outdir " + dir + " " + path + " > /dev/null 2>&1")
                               .c_str());
    };
    // Every sheet to its own CSV file (the filter's last token -1), named after the sheet.
    ASSERT_EQ(convert("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"), 0);
    auto read = [&](const std::string& sheet) {
        std::stringstream text;
        text << std::ifstream(dir + base + "-" + sheet + ".csv").rdbuf();
        return text.str();
    };
    EXPECT_NE(read("Sheet1").find("3.5,7,13.5,2,#DIV/0!,ab,10.5"), std::string::npos) << read("Sheet1");
    EXPECT_EQ(read("Data"), ",\n,\n,10\n") << read("Data");
    // LibreOffice's own package of our workbook gives the same values, formulas and settings.
    ASSERT_EQ(convert("xlsx:Calc MS Excel 2007 XML"), 0);
    CSWorkbook* lo = NewBook();
    ASSERT_TRUE(lo->OnOpenDocument(Path16(dir + base + ".xlsx")));
    ASSERT_EQ(lo->GetSheetCount(), 2);
    CSDoc* s = lo->GetSheet(0);
    EXPECT_FALSE(s->IsShown());
    EXPECT_EQ(Text(*s, 0, 0), u"Name");
    EXPECT_EQ(Formula(*s, 1, 1), u"=A2*2");
    EXPECT_EQ(Formula(*s, 2, 1), u"=$A$2+Data!B3");
    EXPECT_EQ(Text(*s, 2, 1), u"13.5");
    EXPECT_EQ(s->FindCell(1, 4)->GetValue().GetError(), EK_DIV0);
    EXPECT_EQ(Text(*s, 5, 1), u"ab");
    EXPECT_EQ(Formula(*s, 6, 1), u"=SUM(A2..B2)");
    EXPECT_NEAR(s->GetColumnWidth(2), 150, 2);
    EXPECT_EQ(s->GetColumnWidth(8), 0);
    // Its headless save keeps no pane and no zoom; the frozen lines come back as print titles.
    EXPECT_EQ(s->GetFrozenRows(), 3);
    EXPECT_TRUE(s->IsMergedRegion({0, 3, 1, 4}));
    CSFormat f;
    s->FindCell(1, 0)->GetFormat(f);
    EXPECT_TRUE(f.Record().IsBold());
    EXPECT_TRUE(f.Record().IsSet(CSCF_BACKGROUND));
    EXPECT_EQ(Text(*s, 0, 1), u"3.50");
    EXPECT_EQ(lo->GetActiveSheetIndex(), 1);
    EXPECT_NE(lo->GetNameManager().FindName(u"Total"), nullptr);
    CSCell* noted = s->FindCell(0, 0);
    ASSERT_TRUE(noted && noted->GetComment());
    EXPECT_EQ(noted->GetComment()->GetText(), u"first");
    Close(lo);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

TEST_F(Xlsx, WeReadOpenpyxlsThemeColoursErrorsDatesWidthsAndPrintSettings)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("openpyxl-styles.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl, datetime\n"
                                   "from openpyxl.styles import Font, PatternFill, Color\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "wb.iso_dates = True\n"
                                   "s = wb.active\n"
                                   "s['A1'] = '#N/A'\n"
                                   "s['A2'] = datetime.datetime(2024, 3, 1, 12)\n"
                                   "s['A3'] = 'tinted'\n"
                                   "s['A3'].font = Font(color=Color(theme=4, tint=-0.5))\n"
                                   "s['A3'].fill = PatternFill('solid', fgColor=Color(theme=1, tint=0.5))\n"
                                   "s.column_dimensions['B'].width = 20\n"
                                   "s.page_setup.orientation = 'landscape'\n"
                                   "s.page_setup.scale = 80\n"
                                   "s.page_margins.left = 0.5\n"
                                   "s.page_margins.top = 2\n"
                                   "wb.save('" + path + "')\n"
                                   "import zipfile\n"
                                   "x = zipfile.ZipFile('" + path + "').read('xl/worksheets/sheet1.xml').decode()\n"
                                   "print('t=\"e\"' in x, 't=\"d\"' in x)\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "True True\n");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(s->FindCell(0, 0)->GetValue().GetError(), EK_NA);
    EXPECT_NEAR(s->FindCell(1, 0)->GetValue().GetDouble(), 45352.5, 1e-9);
    CSFormat f;
    s->FindCell(2, 0)->GetFormat(f);
    // openpyxl's theme: accent1 4F81BD; index 1 is dark 1, black.
    EXPECT_EQ(f.Record().GetTextColor(), NearestAppPaletteIndex(TintColor(RGB(0x4F, 0x81, 0xBD), -0.5)));
    EXPECT_EQ(f.Record().background, NearestAppPaletteIndex(RGB(127, 127, 127)));
    // 20 characters of Calibri 11's digits with their fraction, as the column prints (Excel's
    // screen counts 7-pixel digits, 140).
    EXPECT_EQ(s->GetColumnWidth(1), int(20 * MeasureExactDigitWidth(96) + 0.5));
    EXPECT_EQ(s->GetOrientation(), 2);
    EXPECT_EQ(s->GetScaling()[2], 80);
    // Kept as for a portrait page: the landscape page's top is its left.
    EXPECT_EQ(s->GetMargins()[0], 192);
    EXPECT_EQ(s->GetMargins()[1], 48);
    CSPageRect printed;
    s->GetPrintableRect(printed);
    EXPECT_EQ(printed.left, 48);
    EXPECT_EQ(printed.top, 192);
    Close(wb);
}

} // namespace

// Gridlines are written as the sheet shows them: the application's option through the workbook,
// the gridlines command's override of it, and both read back by us and by openpyxl.
TEST_F(Xlsx, GridlinesAreWrittenAsTheSheetShowsThem)
{
    const struct {
        DWORD appGrid;
        int toggles[3];
        bool off[3];
    } cases[] = {
        {1, {0, 1, 2}, {false, true, false}},
        {0, {0, 1, 2}, {true, false, true}},
    };
    for (const auto& c : cases) {
        CSAppSettings::Get().worksheetCount = 3;
        CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, c.appGrid);
        CSWorkbook* wb = NewBook();
        for (int n = 0; n < 3; ++n) {
            Enter(*wb->GetSheet(n), 0, 0, u"1");
            for (int t = 0; t < c.toggles[n]; ++t)
                wb->GetSheet(n)->ToggleGridlines();
        }
        const std::string path = TempPath("grid" + std::to_string(c.appGrid) + ".xlsx");
        ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
        Close(wb);
        std::string peer;
        for (int n = 0; n < 3; ++n) {
            const std::string ws = PartText(path, u"/xl/worksheets/sheet" + qvwin::FromUtf8(std::to_string(n + 1)) + u".xml");
            EXPECT_EQ(ws.find("showGridLines=\"0\"") != std::string::npos, c.off[n]) << c.appGrid << " " << n << ws;
            peer += c.off[n] ? "False " : "True ";
        }
        // Read back under the default options, a sheet written without gridlines keeps them off.
        CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, 1);
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(back->GetSheet(n)->GetEffectiveOptions(true).Get(SSOPT_GRID), c.off[n] ? 0u : 1u)
                << c.appGrid << " " << n;
        Close(back);
        if (HasOpenpyxl()) {
            // openpyxl gives None for an absent attribute, which means shown.
            const std::string out = Python("import openpyxl\n"
                                           "wb = openpyxl.load_workbook('" + path + "')\n"
                                           "print(' '.join(str(s.sheet_view.showGridLines is not False) for s in wb.worksheets) + ' ')\n");
            EXPECT_EQ(out, peer + "\n") << c.appGrid;
        }
    }
}

// Rows and cells without their r attribute follow the one before them (writers such as
// generators of reports leave it out); one with its r goes where it says.
TEST_F(Xlsx, CellsAndRowsWithoutAReferenceFollowThePreviousOne)
{
    const std::string path = TempPath("no-refs.xlsx");
    MakePackage(path, {"<sheetData>"
                       "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c></row>"
                       "<row><c><v>7</v></c></row>"
                       "<row r=\"5\"><c><v>8</v></c><c r=\"bad\"><v>0</v></c><c><v>9</v></c></row>"
                       "<row><c r=\"B6\"><v>10</v></c></row>"
                       "</sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    std::string dump;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (const std::u16string text = Text(s, col, row); !text.empty())
                dump += booktest::U8(u"" + std::u16string(1, char16_t(u'A' + col))) + std::to_string(row + 1) + "=" +
                        booktest::U8(text) + " ";
    EXPECT_EQ(dump, "A1=a B1=2 E1=5 F1=6 A2=7 A5=8 B5=9 B6=10 ");
    Close(wb);
}

// A conditional format whose formula, moved to another area of its range, points above the
// first row loses that reference (the engine's #REF!) and the workbook still opens.
TEST_F(Xlsx, AConditionMovedOffTheSheetOpens)
{
    const std::string path = TempPath("cf-off-sheet.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"5\"><c r=\"A5\"><v>5</v></c></row></sheetData>"
                 "<conditionalFormatting sqref=\"A5 A1\"><cfRule type=\"expression\" dxfId=\"0\" priority=\"1\">"
                 "<formula>LEN(A4)&gt;1</formula></cfRule></conditionalFormatting>"},
                "<dxfs count=\"1\"><dxf><font><b/></font></dxf></dxfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(Text(s, 0, 0), u"1");
    EXPECT_EQ(Text(s, 0, 4), u"5");
    Close(wb);
}

// What a package asks of the printed page becomes the sheet's own print options: gridlines and
// headings only where printOptions gives them, error values unless pageSetup says blank. Our
// package carries them again, as openpyxl reads it.
TEST_F(Xlsx, PrintedGridlinesHeadingsAndErrorsAreThePackagesAndTravel)
{
    const std::string path = TempPath("print-options.xlsx");
    MakePackage(path, {"<sheetData/><printOptions gridLines=\"1\" headings=\"1\"/>",
                       "<sheetViews><sheetView showGridLines=\"1\" workbookViewId=\"0\"/></sheetViews><sheetData/>",
                       "<sheetData/><pageSetup errors=\"blank\"/>"});
    struct Expect {
        DWORD grid, headings, errors;
    } expect[] = {{1, 1, 1}, {0, 0, 1}, {0, 0, 0}};
    auto check = [&](CSWorkbook& wb, const char* what) {
        for (int i = 0; i < 3; ++i) {
            const SSPrintViewOptions printed = wb.GetSheet(i)->GetPrintOptions();
            EXPECT_EQ(printed.Get(SSOPT_GRID), expect[i].grid) << what << " " << i;
            EXPECT_EQ(printed.Get(SSOPT_COLUMN_HEADINGS), expect[i].headings) << what << " " << i;
            EXPECT_EQ(printed.Get(SSOPT_ROW_HEADINGS), expect[i].headings) << what << " " << i;
            EXPECT_EQ(printed.Get(SSOPT_ERRORS), expect[i].errors) << what << " " << i;
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    check(*wb, "built");
    const std::string ours = TempPath("print-options-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(ours)));
    check(*back, "ours");
    Close(back);
    if (HasOpenpyxl()) {
        const std::string out = Python("import openpyxl\n"
                                       "wb = openpyxl.load_workbook('" + ours + "')\n"
                                       "for s in wb.worksheets:\n"
                                       "    print(bool(s.print_options.gridLines), bool(s.print_options.headings), s.page_setup.errors)\n");
        EXPECT_EQ(out, "True True None\nFalse False None\nFalse False blank\n");
    }
}

// A sheet that asks for its cells centred across or down the printed page keeps the request, and
// our package gives it again (it printed at the top left margin, and the save lost it).
TEST_F(Xlsx, PageCentringIsThePackagesAndTravels)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("centred.xlsx");
    Python("import openpyxl\n"
           "wb = openpyxl.Workbook()\n"
           "for n, (h, v) in enumerate([(False, False), (True, False), (False, True), (True, True)]):\n"
           "    s = wb.active if n == 0 else wb.create_sheet()\n"
           "    s['A1'] = n\n"
           "    s.print_options.horizontalCentered = h\n"
           "    s.print_options.verticalCentered = v\n"
           "wb.save('" + path + "')\n");
    const bool across[] = {false, true, false, true}, down[] = {false, false, true, true};
    auto check = [&](CSWorkbook& wb, const char* what) {
        ASSERT_EQ(wb.GetSheetCount(), 4) << what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(wb.GetSheet(i)->GetPageCentredAcross(), across[i]) << what << " " << i;
            EXPECT_EQ(wb.GetSheet(i)->GetPageCentredDown(), down[i]) << what << " " << i;
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    check(*wb, "openpyxl");
    const std::string ours = TempPath("centred-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(ours)));
    check(*back, "ours");
    Close(back);
    const std::string out = Python("import openpyxl\n"
                                   "for s in openpyxl.load_workbook('" + ours + "').worksheets:\n"
                                   "    print(bool(s.print_options.horizontalCentered), bool(s.print_options.verticalCentered))\n");
    EXPECT_EQ(out, "False False\nTrue False\nFalse True\nTrue True\n");
}

// Functions reach the engine under every name and argument count SpreadsheetML stores them
// with: the prefixed later functions, later names of older ones, PMT, PV and FV with a future
// value and a payment timing. A formula the engine cannot take keeps the file's cached value,
// or shows #NAME? without one; never a blank cell.
TEST_F(Xlsx, FunctionsArriveUnderEveryNameTheFormatStoresThemWith)
{
    struct Case {
        const char* formula;
        const char* cached; // the v element, or null for none
        const char* type;   // the t attribute, or null
        bool kept;          // the formula is the cell's
        const char* shown;  // the value as shown
        double number;      // when shown is null: the number (1e-9 relative)
    } cases[] = {
        {"_xlfn.CONCAT(\"a\",\"b\")", "ab", "str", true, "ab", 0},
        {"_xlfn.DAYS(DATE(2020,1,10),DATE(2020,1,1))", "9", nullptr, true, nullptr, 9},
        {"_xlfn.ISOWEEKNUM(DATE(2020,1,10))", "2", nullptr, true, nullptr, 2},
        {"_xlfn.STDEV.S(A1:A2)", "70.7", nullptr, true, nullptr, 70.71067811865476},
        {"STDEV(A1:A2)", "70.7", nullptr, true, nullptr, 70.71067811865476},
        {"_xlfn.PERCENTILE.INC(A1:A2,0.5)", "150", nullptr, true, nullptr, 150},
        {"PMT(0.05,10,A1*10,A1)", "-130", nullptr, true, nullptr, -137.4550324620023},
        {"PMT(0.05,10,1000,100,1)", "-130", nullptr, true, nullptr, -130.90955472571645},
        {"PMT(0.05,10,1000,,A1)", "-123", nullptr, true, nullptr, -123.337690443292},
        {"PV(0.05,10,A1,1000)", "-1386", nullptr, true, nullptr, -1386.0867464592409},
        {"PV(0.05,10,100,0,1)", "-810", nullptr, true, nullptr, -810.7821675644058},
        {"FV(0.05,10,100,1000,1)", "-2949", nullptr, true, nullptr, -2949.57334301007},
        {"NOSUCHFUNCTION(A1)", "42", nullptr, false, nullptr, 42},
        {"NOSUCHFUNCTION(A1)", nullptr, nullptr, false, "#NAME?", 0},
        {"_xlfn.XLOOKUP(1,A1:A2,A1:A2)", "7", nullptr, false, nullptr, 7},
        {"SUM(tblIncome[Amount])", "300", nullptr, false, nullptr, 300},
        // The intersection operator is the engine's too: calculated, A1 (it kept the cache).
        {"A1:A2 A1", "7", nullptr, true, nullptr, 100},
    };
    std::string rows = "<row r=\"1\"><c r=\"A1\"><v>100</v></c></row><row r=\"2\"><c r=\"A2\"><v>200</v></c></row>";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        std::string f = k.formula;
        for (size_t at = 0; (at = f.find('"', at)) != std::string::npos; at += 6)
            f.replace(at, 1, "&quot;");
        rows += "<row r=\"" + std::to_string(i + 3) + "\"><c r=\"" + "B" + std::to_string(i + 3) + "\"" +
                (k.type ? std::string(" t=\"") + k.type + "\"" : "") + "><f>" + f + "</f>" +
                (k.cached ? std::string("<v>") + k.cached + "</v>" : "") + "</c></row>";
    }
    const std::string path = TempPath("functions.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "</sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        CSCell* cell = s.FindCell(WORD(i + 2), 1);
        ASSERT_TRUE(cell) << k.formula;
        EXPECT_EQ(cell->GetFormula() != nullptr, k.kept) << k.formula << " " << booktest::U8(Formula(s, 1, int(i + 2)));
        if (k.shown)
            EXPECT_EQ(booktest::U8(Text(s, 1, int(i + 2))), k.shown) << k.formula;
        else
            EXPECT_NEAR(cell->GetValue().GetDouble(), k.number, std::abs(k.number) * 1e-9) << k.formula;
    }
    // Written back, the later functions carry their prefix again.
    const std::string ours = TempPath("functions-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    const std::string ws = PartText(ours, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(ws.find("_xlfn.CONCAT("), std::string::npos) << ws;
    EXPECT_NE(ws.find("_xlfn.ISOWEEKNUM("), std::string::npos) << ws;
}

// A formula that uses a name whose definition the engine cannot take (a structured reference,
// an outside book, a formula or constant that names no cell area) keeps the file's cached value,
// or shows #NAME? without one; formulas of the names that it can take are calculated.
TEST_F(Xlsx, AFormulaOfANameWithoutAnEngineFormKeepsItsCachedValue)
{
    struct Case {
        const char* formula;
        const char* cached;
        bool kept;
        const char* shown;
    } cases[] = {
        {"total", "9", false, "9"},
        {"Total*2", "18", false, "18"},
        {"SUM(\"total\",Rate)", "5", true, "#VALUE!"},
        {"Rate+1", "0", true, "4"},
        {"'total'!A1", nullptr, true, "#REF!"},
        {"outside", nullptr, false, "#NAME?"},
        {"Moving+1", "8", false, "8"},
        {"Half*2", "1", false, "1"},
    };
    std::string rows = "<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        std::string f = k.formula;
        for (size_t at = 0; (at = f.find('"', at)) != std::string::npos; at += 6)
            f.replace(at, 1, "&quot;");
        rows += "<row r=\"" + std::to_string(i + 2) + "\"><c r=\"B" + std::to_string(i + 2) + "\"><f>" + f + "</f>" +
                (k.cached ? std::string("<v>") + k.cached + "</v>" : "") + "</c></row>";
    }
    const std::string path = TempPath("untaken-names.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "</sheetData>"}, {}, {},
                "<definedNames><definedName name=\"total\">SUM(Table1[c])</definedName>"
                "<definedName name=\"outside\">[1]Sheet1!$A$1</definedName>"
                "<definedName name=\"Rate\">S1!$A$1</definedName>"
                "<definedName name=\"Moving\">OFFSET(S1!$A$1,0,0)</definedName>"
                "<definedName name=\"Half\">0.5</definedName></definedNames>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        CSCell* cell = s.FindCell(WORD(i + 1), 1);
        ASSERT_TRUE(cell) << k.formula;
        EXPECT_EQ(cell->GetFormula() != nullptr, k.kept) << k.formula;
        EXPECT_EQ(booktest::U8(Text(s, 1, int(i + 1))), k.shown) << k.formula;
    }
    Close(wb);
}

// A package no reader takes says why: one without its content types is damaged, one encrypted
// asks for its password.
TEST_F(Xlsx, RefusedPackagesSayWhy)
{
    if (!Has("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    const std::string loose = TempPath("no-types.xlsx");
    int status = 0;
    const std::string out = Python(
        "import zipfile\n"
        "z = zipfile.ZipFile('" + loose + "', 'w')\n"
        "z.writestr('_rels/.rels', '<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
        " Target=\"xl/workbook.xml\"/></Relationships>')\n"
        "z.writestr('xl/workbook.xml', '<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>')\n"
        "z.close()\n",
        &status);
    ASSERT_EQ(status, 0) << out;
    // A package encrypted with a password to open: a compound file of the encryption's
    // description and the encrypted bytes, not a damaged zip.
    const std::string encrypted = TempPath("encrypted.xlsx");
    booktest::WriteStreams(encrypted, {{u"EncryptionInfo", std::vector<BYTE>(200, 4)},
                                       {u"EncryptedPackage", std::vector<BYTE>(5000, 0x5A)}});
    const std::pair<std::string, const char16_t*> cases[] = {
        {loose, u"the package is damaged (no [Content_Types].xml)"},
        {encrypted, u"cannot be opened: it is protected by a password"},
    };
    for (const auto& [path, says] : cases) {
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_FALSE(wb->OnOpenDocument(Path16(path))) << path;
        ASSERT_EQ(Shown().size(), 1u) << path;
        EXPECT_NE(Shown()[0].find(says), std::u16string::npos) << booktest::U8(Shown()[0]);
        Close(wb);
    }
}

// A workbook of the format's Strict form (its relationships and elements named under
// purl.oclc.org, as Excel's "Strict Open XML" save writes them) opens with its sheets, shared
// texts, numbers and its pivot cache's damaged relationships (one without an id) left out.
TEST_F(Xlsx, OpensAWorkbookOfTheStrictForm)
{
    if (!Has("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    const std::string path = TempPath("strict.xlsx");
    int status = 0;
    const std::string out = Python(
        "import zipfile\n"
        "R = 'http://purl.oclc.org/ooxml/officeDocument/relationships'\n"
        "S = 'http://purl.oclc.org/ooxml/spreadsheetml/main'\n"
        "P = 'http://schemas.openxmlformats.org/package/2006/relationships'\n"
        "def rels(*items):\n"
        "    return '<Relationships xmlns=\"%s\">%s</Relationships>' % (P, ''.join(\n"
        "        '<Relationship%s Type=\"%s/%s\" Target=\"%s\"/>' % (i, R, t, g) for i, t, g in items))\n"
        "z = zipfile.ZipFile('" + path + "', 'w')\n"
        "z.writestr('[Content_Types].xml', '<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">'\n"
        "  '<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>'\n"
        "  '<Default Extension=\"xml\" ContentType=\"application/xml\"/>'\n"
        "  '<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>'\n"
        "  '<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>'\n"
        "  '<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>'\n"
        "  '</Types>')\n"
        "z.writestr('_rels/.rels', rels((' Id=\"rId1\"', 'officeDocument', 'xl/workbook.xml')))\n"
        "z.writestr('xl/_rels/workbook.xml.rels', rels((' Id=\"rId1\"', 'worksheet', 'worksheets/sheet1.xml'),\n"
        "  (' Id=\"rId2\"', 'sharedStrings', 'sharedStrings.xml'), (' Id=\"rId3\"', 'pivotCacheDefinition', 'pivotCache/cache1.xml')))\n"
        "z.writestr('xl/pivotCache/_rels/cache1.xml.rels', rels(('', 'externalLinkPath', 'x.xlsx'), (' Id=\"rId1\"', 'pivotCacheRecords', 'r1.xml'),\n"
        "  (' Id=\"rId1\"', 'pivotCacheRecords', 'r2.xml')))\n"
        "z.writestr('xl/pivotCache/cache1.xml', '<pivotCacheDefinition xmlns=\"%s\"/>' % S)\n"
        "z.writestr('xl/workbook.xml', '<workbook xmlns=\"%s\" xmlns:r=\"%s\" conformance=\"strict\">'\n"
        "  '<sheets><sheet name=\"Strict\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>' % (S, R))\n"
        "z.writestr('xl/sharedStrings.xml', '<sst xmlns=\"%s\" count=\"1\" uniqueCount=\"1\"><si><t>Stuff</t></si></sst>' % S)\n"
        "z.writestr('xl/worksheets/sheet1.xml', '<worksheet xmlns=\"%s\"><sheetData>'\n"
        "  '<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>10</v></c></row></sheetData></worksheet>' % S)\n"
        "z.close()\n",
        &status);
    ASSERT_EQ(status, 0) << out;
    Shown().clear();
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << (Shown().empty() ? std::string() : booktest::U8(Shown()[0]));
    ASSERT_EQ(wb->GetSheetCount(), 1);
    EXPECT_EQ(std::u16string(wb->GetSheetName(0).GetString()), u"Strict");
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"Stuff");
    EXPECT_EQ(Text(*wb->GetSheet(0), 1, 0), u"10");
    Close(wb);
}

// A blank cell far right of and below the data widens and lengthens what prints only when
// something of it shows: a fill or a border does, a number format, a font, an alignment or a
// protection does not (as LibreOffice prints these workbooks).
TEST_F(Xlsx, FormattedBlanksWidenThePrintOnlyWhenTheyShow)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("formatted-blanks.xlsx");
    int status = 0;
    const std::string out =
        Python("import openpyxl\n"
               "from openpyxl.styles import Font, Alignment, PatternFill, Border, Side, Protection\n"
               "kinds = [('numfmt', lambda c: setattr(c, 'number_format', '0.00%')),\n"
               "         ('font', lambda c: setattr(c, 'font', Font(name='Arial', bold=True, size=14))),\n"
               "         ('align', lambda c: setattr(c, 'alignment', Alignment(horizontal='center'))),\n"
               "         ('unlocked', lambda c: setattr(c, 'protection', Protection(locked=False))),\n"
               "         ('fill', lambda c: setattr(c, 'fill', PatternFill('solid', fgColor='FFFFFF00'))),\n"
               "         ('border', lambda c: setattr(c, 'border', Border(bottom=Side(style='thin'))))]\n"
               "wb = openpyxl.Workbook()\n"
               "wb.remove(wb.active)\n"
               "for name, apply in kinds:\n"
               "    s = wb.create_sheet(name)\n"
               "    for r in range(1, 11):\n"
               "        for c in range(1, 4):\n"
               "            s.cell(r, c, 'r%dc%d' % (r, c))\n"
               "    apply(s['AD120'])\n"
               "wb.save('" + path + "')\n",
               &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 6);
    for (int i = 0; i < wb->GetSheetCount(); ++i) {
        CSDoc* s = wb->GetSheet(i);
        const std::u16string name(wb->GetSheetName(i).GetString());
        const bool shows = name == u"fill" || name == u"border";
        int col = 0, row = 0;
        s->GetContentExtent(col, row);
        EXPECT_EQ(col, shows ? 29 : 2) << qvwin::ToUtf8(name);
        EXPECT_EQ(row, shows ? 119 : 9) << qvwin::ToUtf8(name);
        EXPECT_EQ(s->GetAreaPageCount() == 1, !shows) << qvwin::ToUtf8(name) << " prints " << s->GetAreaPageCount();
    }
    Close(wb);
}

// A package cannot ask for pages that print nothing: a sheet with a value at the top and one
// 3,000 rows down prints two pages, not the sixty its extent spans.
TEST_F(Xlsx, PagesThatPrintNothingAreLeftOut)
{
    const std::string path = TempPath("sparse.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"3000\"><c r=\"A3000\"><v>2</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetPrintOptions().Get(SSOPT_SKIP_BLANK_PAGES), 1u);
    EXPECT_GT(s.GetAreaPageCount(), 10);
    std::vector<DWORD> job;
    ASSERT_EQ(s.PaginateForPrint(job, false), 2);
    EXPECT_EQ(s.GetPrintPageRange(int(job[0] & 0xFFFFFF)).top, 0);
    const CSRange last = s.GetPrintPageRange(int(job[1] & 0xFFFFFF));
    EXPECT_LE(last.top, 2999);
    EXPECT_GE(last.bottom, 2999);
    Close(wb);
}

// A package's frozen pane is its window's: the frozen columns do not repeat on every printed
// page (they took the room of the page's own columns: a sheet with wide frozen columns printed
// one column a page), while freezing them here makes them the print titles again.
TEST_F(Xlsx, AWindowsFrozenPaneDoesNotRepeatOnPages)
{
    const std::string path = TempPath("frozen.xlsx");
    std::string cells = "<sheetData><row r=\"1\">";
    for (char c = 'A'; c <= 'L'; ++c)
        cells += std::string("<c r=\"") + c + "1\"><v>1</v></c>";
    cells += "</row></sheetData>";
    MakePackage(path, {"<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"6\" topLeftCell=\"G1\" "
                       "activePane=\"topRight\" state=\"frozen\"/></sheetView></sheetViews>"
                       "<cols><col min=\"1\" max=\"12\" width=\"14\" customWidth=\"1\"/></cols>" + cells});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetFrozenColumns(), 6);
    EXPECT_FALSE(s.GetPrintTitlesFirst().has_value());
    CSPageRect page;
    s.GetPrintableRect(page);
    EXPECT_EQ(s.GetPrintableWidth(), page.right - page.left);
    s.SetFrozenPanes(6, 0);
    ASSERT_TRUE(s.GetPrintTitlesFirst().has_value());
    EXPECT_LT(s.GetPrintableWidth(), page.right - page.left);
    Close(wb);
}

// A matching rule's number format shows the value, as its fill colours the cell; the rule of
// the first priority wins where several match (-2000 is both <= 1 and < 0); a rule's own code
// holds over a built-in id it names (10 is "0.00%").
TEST_F(Xlsx, ConditionalNumberFormatsShowTheValue)
{
    const std::string path = TempPath("cond-numfmt.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\"><v>0.1</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\"><v>-2000</v></c></row><row r=\"4\"><c r=\"A4\"><v>100</v></c></row>"
                 "<row r=\"5\"><c r=\"A5\"><v>1000</v></c></row></sheetData>"
                 "<conditionalFormatting sqref=\"A1:A5\">"
                 "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"2\" operator=\"lessThanOrEqual\"><formula>1</formula></cfRule>"
                 "<cfRule type=\"cellIs\" dxfId=\"1\" priority=\"3\" operator=\"greaterThanOrEqual\"><formula>1000</formula></cfRule>"
                 "<cfRule type=\"cellIs\" dxfId=\"2\" priority=\"1\" operator=\"lessThan\"><formula>0</formula></cfRule>"
                 "</conditionalFormatting>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><cellXfs count=\"1\"><xf/></cellXfs>"
                "<dxfs count=\"3\"><dxf><numFmt numFmtId=\"2\" formatCode=\"0.00\"/></dxf>"
                "<dxf><numFmt numFmtId=\"10\" formatCode=\"#,##0&quot; units&quot;\"/></dxf>"
                "<dxf><numFmt numFmtId=\"11\" formatCode=\"0.00E+00\"/></dxf></dxfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    const char16_t* expected[] = {u"0.10", u"1.00", u"-2.00E+03", u"100", u"1,000 units"};
    for (int row = 0; row < 5; ++row) {
        CSFormat f;
        CCCellValue v;
        EXPECT_EQ(s.GetCellPaintText(0, row, f, v, 1), std::u16string(expected[row])) << "row " << row + 1;
    }
    Close(wb);
}

// A rule that only fills keeps the cell's own borders and font while it holds, and holds for a
// blank cell as for a 0 ("equal to 0" over A1:B1, A1 empty, B1 holding 1).
TEST_F(Xlsx, ARuleThatOnlyFillsKeepsTheCellsOwnBordersAndHoldsForABlank)
{
    const std::string path = TempPath("cond-fill.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\" s=\"1\"><v>1</v></c></row></sheetData>"
                 "<conditionalFormatting sqref=\"A1:B1\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
                 "operator=\"equal\"><formula>0</formula></cfRule></conditionalFormatting>"},
                "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"11\"/>"
                "<name val=\"Calibri\"/></font></fonts><borders count=\"2\"><border/><border><left style=\"medium\"/>"
                "<bottom style=\"thin\"/></border></borders><cellXfs count=\"2\"><xf/><xf fontId=\"1\" borderId=\"1\" "
                "applyFont=\"1\" applyBorder=\"1\"/></cellXfs><dxfs count=\"1\"><dxf><fill><patternFill>"
                "<bgColor rgb=\"FFFF0000\"/></patternFill></fill></dxf></dxfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    const bool filled[] = {true, false};
    for (int col = 0; col < 2; ++col) {
        SCOPED_TRACE(col);
        ASSERT_NE(s.FindCell(0, BYTE(col)), nullptr);
        CSFormat shown;
        s.FindCell(0, BYTE(col))->GetConditionalDisplayFormat(shown);
        const CSCellFormat& r = shown.Record();
        EXPECT_EQ(r.IsSet(CSCF_BACKGROUND), filled[col]);
        if (filled[col]) {
            EXPECT_EQ(PaletteIndexToRGB(r.background), RGB(255, 0, 0));
        }
        EXPECT_TRUE(r.IsSet(CSCF_LEFTSTYLE));
        EXPECT_TRUE(r.IsSet(DWORD(CSCF_LEFTSTYLE) << 3));
        EXPECT_TRUE(r.IsBold());
    }
    Close(wb);
}

// An inline string given as a plain value, with or without a formula whose result it is (here
// one of an outside workbook, which no link here computes), shows that text.
TEST_F(Xlsx, InlineStringsGivenAsValuesShowTheirText)
{
    const std::string path = TempPath("inline-as-value.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><v>POI rocks!</v></c></row>"
                       "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><f>['file:///tmp/source.xlsx']Tabelle1!A2</f>"
                       "<v t=\"inlineStr\">from outside</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetCellValueText(0, 0), u"POI rocks!");
    EXPECT_EQ(s.GetCellValueText(0, 1), u"from outside");
    Close(wb);
}

// A landscape sheet's margins are the printed page's in the file: they print where it puts them
// (the sheet keeps them as for a portrait page) and are written back as they came.
TEST_F(Xlsx, LandscapeMarginsPrintAndTravelAsTheFileGivesThem)
{
    const std::string path = TempPath("landscape-margins.xlsx"), saved = TempPath("landscape-margins-2.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                       "<pageMargins left=\"0.25\" right=\"0.5\" top=\"1.5\" bottom=\"2\" header=\"0.3\" footer=\"0.3\"/>"
                       "<pageSetup paperSize=\"9\" orientation=\"landscape\"/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSPageRect printed;
    wb->GetSheet(0)->GetPrintableRect(printed);
    int width = 0, height = 0;
    CSDoc::GetPaperPixels(9, width, height);
    EXPECT_EQ(printed.left, 24);
    EXPECT_EQ(printed.top, 144);
    EXPECT_EQ(height - printed.right, 48) << "the landscape page is the paper's height wide";
    EXPECT_EQ(width - printed.bottom, 192);
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    const std::string sheet = PartText(saved, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<pageMargins left=\"0.25\" right=\"0.5\" top=\"1.5\" bottom=\"2\""), std::string::npos) << sheet;
}

// A built-in number format travels as its id: a workbook read and saved again names the same id
// in .xlsx and .xls and shows the same (a date in format 14 came back as a custom "m/d/yyyy" of
// its own); a file's own code stays a code of its own even where it reads as a built-in one.
TEST_F(Xlsx, BuiltInNumberFormatsSaveAsTheirIds)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("builtin-ids.xlsx");
    // openpyxl names each built-in id by its own code and writes the id; the last row's code is
    // the workbook's own.
    const char* const formats[] = {"BUILTIN_FORMATS[4]",  "BUILTIN_FORMATS[10]", "BUILTIN_FORMATS[14]",
                                   "BUILTIN_FORMATS[15]", "BUILTIN_FORMATS[17]", "BUILTIN_FORMATS[20]",
                                   "BUILTIN_FORMATS[22]", "'m/d/yyyy'"};
    const std::string want = "4 10 14 15 17 20 22 own\n";
    const int rows = int(std::size(formats));
    std::string make = "import openpyxl, datetime\n"
                       "from openpyxl.styles.numbers import BUILTIN_FORMATS\n"
                       "wb = openpyxl.Workbook()\n"
                       "s = wb.active\n"
                       "s.column_dimensions['A'].width = 30\n";
    for (int i = 0; i < rows; ++i)
        make += "s.cell(" + std::to_string(i + 1) + ", 1, datetime.datetime(2024, 3, 7, 14, 30)).number_format = " +
                formats[i] + "\n";
    make += "wb.save('" + path + "')\n";
    int status = 0;
    std::string out = Python(make, &status);
    ASSERT_EQ(status, 0) << out;
    auto shown = [&](const std::string& file) {
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(Path16(file))) << file;
        std::vector<std::u16string> texts;
        for (int r = 0; r < rows; ++r)
            texts.push_back(Text(*wb->GetSheet(0), 0, r));
        Close(wb);
        return texts;
    };
    const std::vector<std::u16string> read = shown(path);
    EXPECT_EQ(read[2], u"3/7/2024");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const std::string xlsx = TempPath("builtin-ids-saved.xlsx"), xls = TempPath("builtin-ids-saved.xls");
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xlsx)), 0, 1));
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xls)), 0, 1));
    Close(wb);
    EXPECT_EQ(shown(xlsx), read);
    EXPECT_EQ(shown(xls), read);
    // Ids past the built-in ones are the workbook's own.
    out = Python("import openpyxl\n"
                 "s = openpyxl.load_workbook('" + xlsx + "').active\n"
                 "ids = [s.cell(r, 1)._style.numFmtId for r in range(1, " + std::to_string(rows + 1) + ")]\n"
                 "print(' '.join(str(i) if i < 164 else 'own' for i in ids))\n",
                 &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, want) << "xlsx";
    if (std::system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") == 0) {
        out = Python("import xlrd\n"
                     "b = xlrd.open_workbook('" + xls + "', formatting_info=True)\n"
                     "s = b.sheet_by_index(0)\n"
                     "ids = [b.xf_list[s.cell_xf_index(r, 0)].format_key for r in range(" + std::to_string(rows) + ")]\n"
                     "print(' '.join(str(i) if i < 164 else 'own' for i in ids))\n",
                     &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, want) << "xls";
    }
}
