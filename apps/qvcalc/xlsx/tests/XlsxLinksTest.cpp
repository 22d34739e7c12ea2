// What a package says of names and links in its own terms goes back into the saved package:
// a defined name of one sheet stays that sheet's.
#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using booktest::Path16;
using xlsxtest::Xlsx;

namespace {

std::string DefinedNameTags(const std::string& workbookXml)
{
    // Each definedName's opening tag, in order.
    std::string out;
    for (size_t at = workbookXml.find("<definedName "); at != std::string::npos;
         at = workbookXml.find("<definedName ", at + 1))
        out += workbookXml.substr(at, workbookXml.find('>', at) - at + 1) + "\n";
    return out;
}

} // namespace

// A name of one sheet went back as the workbook's: formulas of the other sheets then found it
// where the file's did not, and a second sheet's name of the same spelling could not follow.
TEST_F(Xlsx, ASheetsNameStaysThatSheets)
{
    struct Case {
        const char* what;
        const char* names;    // definedNames as the file has them
        const char* rename;   // the second sheet renamed before the save, or null
        const char* expected; // the saved definedName tags
        const char* peer;     // the names and sheets openpyxl finds
    } cases[] = {
        {"a name of the second sheet and one of the workbook",
         "<definedName name=\"Local\" localSheetId=\"1\">Two!$A$1</definedName>"
         "<definedName name=\"Book\">One!$B$2</definedName>",
         nullptr,
         "<definedName name=\"Book\">\n<definedName name=\"Local\" localSheetId=\"1\">\n",
         "[('Book', None), ('Local', 1)]"},
        {"a name of the first sheet naming the second's cells",
         "<definedName name=\"Across\" localSheetId=\"0\">Two!$A$1:$B$3</definedName>", nullptr,
         "<definedName name=\"Across\" localSheetId=\"0\">\n", "[('Across', 0)]"},
        {"its sheet renamed since: the workbook's",
         "<definedName name=\"Local\" localSheetId=\"1\">Two!$A$1</definedName>", "Other",
         "<definedName name=\"Local\">\n", "[('Local', None)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("scoped-" + std::to_string(&c - cases) + ".xlsx");
        MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>",
                           "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>"},
                    {}, {}, std::string("<definedNames>") + c.names + "</definedNames>", {}, {"One", "Two"});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        if (c.rename)
            wb->RenameSheet(1, Path16(c.rename).GetString());
        const std::string saved = TempPath("scoped-saved.xlsx");
        ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
        Close(wb);
        const std::string book = PartText(saved, u"/xl/workbook.xml");
        EXPECT_EQ(DefinedNameTags(book), c.expected) << book;
        EXPECT_TRUE(ValidSml(book));
        if (HasOpenpyxl()) {
            const std::string out = Python("import openpyxl\n"
                                           "wb = openpyxl.load_workbook('" + saved + "')\n"
                                           "print(sorted((n.name, n.localSheetId) for n in wb.defined_names.definedName))\n");
            EXPECT_EQ(out, std::string(c.peer) + "\n");
        }
    }
}

namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::u16string kRel16 = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::u16string kSml16 = u"application/vnd.openxmlformats-officedocument.spreadsheetml.";

// The book's one sheet reads Prices of the other workbook, whose cached B2 is 42: A1
// [1]Prices!B2*2 (84), A2 the text of '[1]Prices'!C1 ("pear"), A3 a formula of its own, A4 a
// sheet the other workbook no longer has (#REF!).
std::string ExternalLinkXml()
{
    return std::string("<externalLink xmlns=\"") + kMain + "\"><externalBook xmlns:r=\"" + kRels +
           "\" r:id=\"rId1\"><sheetNames><sheetName val=\"Prices\"/></sheetNames><sheetDataSet><sheetData sheetId=\"0\">"
           "<row r=\"2\"><cell r=\"B2\"><v>42</v></cell></row></sheetData></sheetDataSet></externalBook></externalLink>";
}

const char* const kLinkedCells =
    "<row r=\"1\"><c r=\"A1\"><f>[1]Prices!B2*2</f><v>84</v></c></row><row r=\"2\">"
    "<c r=\"A2\" t=\"str\"><f>'[1]Prices'!C1</f><v>pear</v></c></row><row r=\"3\">"
    "<c r=\"A3\"><f>A1+1</f><v>85</v></c></row><row r=\"4\">"
    "<c r=\"A4\" t=\"e\"><f>[1]Gone!A1</f><v>#REF!</v></c></row>";

void MakeLinkedBook(const std::string& path, const std::u16string& target, const char* cells = kLinkedCells)
{
    pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
    auto* book = p->create_part(u"/xl/workbook.xml", kSml16 + u"sheet.main+xml");
    ASSERT_TRUE(book);
    p->relationships().add(book, kRel16 + u"officeDocument");
    auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", kSml16 + u"worksheet+xml");
    const std::string sheetId = booktest::U8(book->relationships().add(sheet, kRel16 + u"worksheet")->id());
    sheet->stream()->write(std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" + cells + "</sheetData></worksheet>");
    auto* link = p->create_part(u"/xl/externalLinks/externalLink1.xml", kSml16 + u"externalLink+xml");
    link->relationships().add_external(pkgzip::URI(target), pkgzip::URI(kRel16 + u"externalLinkPath"));
    link->stream()->write(ExternalLinkXml());
    const std::string linkId = booktest::U8(book->relationships().add(link, kRel16 + u"externalLink")->id());
    book->stream()->write(std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRels + "\"><sheets>"
                          "<sheet name=\"One\" sheetId=\"1\" r:id=\"" + sheetId + "\"/></sheets><externalReferences>"
                          "<externalReference r:id=\"" + linkId + "\"/></externalReferences></workbook>");
    ASSERT_TRUE(p->commit() & 1);
}

// Each external relationship of the package's parts: "part: type -> target (mode)".
std::vector<std::string> ExternalTargets(const std::string& path)
{
    std::vector<std::string> out;
    pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
    for (pkgzip::Part* part : p->parts())
        for (size_t i = 0; i < part->relationships().count(); ++i) {
            const pkgzip::Relationship* r = part->relationships().at(i);
            if (r->mode() == pkgzip::target_mode::external)
                out.push_back(booktest::U8(part->name().str()) + ": " +
                              booktest::U8(r->type().str().substr(r->type().str().rfind(u'/') + 1)) + " -> " +
                              booktest::U8(r->target_uri().str()));
        }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// A package's links to other workbooks: the workbook has no place for another workbook's cells,
// so the link parts were dropped and the formulas reading them saved as constants. Each part
// goes back as read, its target byte for byte, with the formulas while their cells keep the
// values the file cached.
TEST_F(Xlsx, LinksToOtherWorkbooksGoBackAsRead)
{
    const std::u16string targets[] = {u"http://host/book.xlsx", u"/etc/book.xlsx", u"../../x/book.xlsx",
                                      u"\\\\host\\share\\book.xlsx", u"file:///C:/data/book.xlsx"};
    for (const std::u16string& target : targets)
        for (const bool edit : {false, true}) {
            SCOPED_TRACE(booktest::U8(target) + (edit ? ", A1 typed over" : ""));
            const std::string path = TempPath("linked.xlsx");
            std::filesystem::remove(path);
            MakeLinkedBook(path, target);
            CSWorkbook* wb = NewBook();
            ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
            CSDoc* s = wb->GetSheet(0);
            EXPECT_EQ(Text(*s, 0, 0), u"84");
            EXPECT_EQ(Text(*s, 0, 1), u"pear");
            if (edit)
                s->SetCellText(0, 0, u"5");
            const std::string saved = TempPath("linked-saved.xlsx");
            ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
            Close(wb);
            EXPECT_EQ(ExternalTargets(saved),
                      std::vector<std::string>{"/xl/externalLinks/externalLink1.xml: externalLinkPath -> " + booktest::U8(target)});
            EXPECT_EQ(PartText(saved, u"/xl/externalLinks/externalLink1.xml"), ExternalLinkXml());
            const std::string book = PartText(saved, u"/xl/workbook.xml");
            EXPECT_NE(book.find("<externalReferences><externalReference r:id="), std::string::npos) << book;
            EXPECT_TRUE(ValidSml(book));
            const std::string sheet = PartText(saved, u"/xl/worksheets/sheet1.xml");
            EXPECT_EQ(sheet.find("<f>[1]Prices!B2*2</f>") != std::string::npos, !edit) << sheet;
            EXPECT_NE(sheet.find(" t=\"str\"><f>'[1]Prices'!C1</f><v>pear</v></c>"), std::string::npos)
                << sheet;
            EXPECT_NE(sheet.find(" t=\"e\"><f>[1]Gone!A1</f><v>#REF!</v></c>"), std::string::npos) << sheet;
            EXPECT_TRUE(ValidSml(sheet));
            if (HasOpenpyxl() && !edit) {
                const std::string out = Python("import openpyxl\n"
                                               "wb = openpyxl.load_workbook('" + saved + "')\n"
                                               "print(wb.active['A1'].value, *[l.file_link.Target for l in wb._external_links])\n");
                EXPECT_EQ(out, "=[1]Prices!B2*2 " + booktest::U8(target) + "\n");
            }
        }
}

// A sheet's hyperlinks the cells do not take as HYPERLINK formulas (one on a number, one to a
// place in the workbook, one with a tooltip alone) were dropped; they go back as read, an
// outside target byte for byte.
TEST_F(Xlsx, HyperlinksTheCellsDoNotTakeGoBackAsRead)
{
    const std::string path = TempPath("hyperlinks.xlsx");
    std::filesystem::remove(path);
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        auto* book = p->create_part(u"/xl/workbook.xml", kSml16 + u"sheet.main+xml");
        ASSERT_TRUE(book);
        p->relationships().add(book, kRel16 + u"officeDocument");
        auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", kSml16 + u"worksheet+xml");
        const std::string sheetId = booktest::U8(book->relationships().add(sheet, kRel16 + u"worksheet")->id());
        const std::string id = booktest::U8(
            sheet->relationships().add_external(pkgzip::URI(u"http://host/a?b=1&c=2"), pkgzip::URI(kRel16 + u"hyperlink"))->id());
        sheet->stream()->write(std::string("<worksheet xmlns=\"") + kMain + "\" xmlns:r=\"" + kRels +
                               "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>19551</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>go"
                               "</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>ID</t></is></c></row></sheetData><hyperlinks>"
                               "<hyperlink ref=\"A1\" r:id=\"" + id + "\" display=\"the number\"/>"
                               "<hyperlink ref=\"B1\" location=\"Sheet1!A2\" display=\"Internal\"/>"
                               "<hyperlink ref=\"C1\" tooltip=\"Sort on ID\" display=\"ID\"/></hyperlinks></worksheet>");
        book->stream()->write(std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRels + "\"><sheets>"
                              "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"" + sheetId + "\"/></sheets></workbook>");
        ASSERT_TRUE(p->commit() & 1);
    }
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"19551");
    const std::string saved = TempPath("hyperlinks-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    EXPECT_EQ(ExternalTargets(saved), std::vector<std::string>{"/xl/worksheets/sheet1.xml: hyperlink -> http://host/a?b=1&c=2"});
    const std::string sheet = PartText(saved, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<hyperlink ref=\"B1\" location=\"Sheet1!A2\" display=\"Internal\"/>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<hyperlink ref=\"C1\" tooltip=\"Sort on ID\" display=\"ID\"/>"), std::string::npos) << sheet;
    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    if (HasOpenpyxl()) {
        const std::string out = Python("import openpyxl\n"
                                       "s = openpyxl.load_workbook('" + saved + "').active\n"
                                       "print([(c, s[c].value, s[c].hyperlink.target, s[c].hyperlink.location) for c in ('A1', 'B1', 'C1')])\n");
        EXPECT_EQ(out, "[('A1', 19551, 'http://host/a?b=1&c=2', None), ('B1', 'go', None, 'Sheet1!A2'), ('C1', 'ID', None, None)]\n");
    }
}

// A shared formula reading another workbook: the engine cannot take it, so its cells after the
// first, which hold only the group's mark, came back constants. Each goes back with the formula
// moved to it: relative parts moved, absolute ones, the book's index and quoted names as read.
TEST_F(Xlsx, ASharedFormulaReadingAnotherWorkbookGoesBackInEachCell)
{
    const std::string path = TempPath("shared-linked.xlsx");
    std::filesystem::remove(path);
    MakeLinkedBook(path, u"book.xlsx",
                   "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">[1]Prices!B2+'[1]Prices'!$B$2*A$9</f>"
                   "<v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:D1\" si=\"1\">SUM([1]Prices!A1:A3)</f><v>4</v></c>"
                   "<c r=\"C1\"><f t=\"shared\" si=\"1\"/><v>5</v></c><c r=\"D1\"><f t=\"shared\" si=\"1\"/><v>6</v></c></row>"
                   "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row>"
                   "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/><v>3</v></c></row>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 2), u"3");
    const std::string saved = TempPath("shared-linked-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    const std::string sheet = PartText(saved, u"/xl/worksheets/sheet1.xml");
    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    for (const char* cell : {"<f>[1]Prices!B2+'[1]Prices'!$B$2*A$9</f><v>1</v>",
                             "<f>[1]Prices!B3+'[1]Prices'!$B$2*A$9</f><v>2</v>",
                             "<f>[1]Prices!B4+'[1]Prices'!$B$2*A$9</f><v>3</v>",
                             "<f>SUM([1]Prices!B1:B3)</f><v>5</v>",
                             "<f>SUM([1]Prices!C1:C3)</f><v>6</v>"})
        EXPECT_NE(sheet.find(cell), std::string::npos) << cell << "\n" << sheet;
    if (HasOpenpyxl()) {
        const std::string out = Python("import openpyxl\n"
                                       "s = openpyxl.load_workbook('" + saved + "').active\n"
                                       "print(' '.join(s[c].value for c in ('A2', 'A3', 'C1', 'D1')))\n");
        EXPECT_EQ(out, "=[1]Prices!B3+'[1]Prices'!$B$2*A$9 =[1]Prices!B4+'[1]Prices'!$B$2*A$9 "
                       "=SUM([1]Prices!B1:B3) =SUM([1]Prices!C1:C3)\n");
    }
}
