// The fixture of the workbook package tests: a book per test with the package route installed,
// packages built from their parts, the peers run as outside programs, and sample workbooks.
#pragma once

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/model/workbook/tests/RulesTesting.h"
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"
#include "support/pkgzip/Package.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace xlsxtest {

class Xlsx : public booktest::BookTest {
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
    // A package with one workbook part naming the sheets (S1, S2... where no names are given),
    // their parts, optional styles, theme, workbook elements after the sheets (definedNames) and
    // shared strings (the sst's content).
    static void MakePackage(const std::string& path, const std::vector<std::string>& sheets,
                            const std::string& styles = {}, const std::string& theme = {},
                            const std::string& afterSheets = {}, const std::string& sharedStrings = {},
                            const std::vector<std::string>& names = {})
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
            const std::string name = i < names.size() ? names[i] : "S" + std::to_string(i + 1);
            entries += "<sheet name=\"" + name + "\" sheetId=\"" + std::to_string(i + 1) +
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
        CSDoc& s = *wb->GetSheet(0);
        booktest::AddRangeRules(s);
        Enter(s, 3, 0, u"20");
        CSFormat underline;
        underline.Record().SetUnderline(true);
        underline.Record().SetBottomBorder(1);
        booktest::ApplyRule(s, {3, 0, 3, s.GetLastRow()}, CSCOND_GREATER, u"=10", underline);
        return wb;
    }
    static std::u16string Decimal16(int n) { return qvwin::FromUtf8(std::to_string(n)); }
    // The conditions of a cell in words: operator and formulas per condition.
    static std::string Conditions(CSDoc& sheet, int col, int row) { return booktest::RuleWords(sheet, col, row, false); }
    static constexpr BYTE kRuleFill = booktest::kRuleFill, kRuleText = booktest::kRuleText;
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

} // namespace xlsxtest
