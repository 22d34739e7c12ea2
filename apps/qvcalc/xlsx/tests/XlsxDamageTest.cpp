#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/exchange/excel/LaterFunctions.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "apps/qvcalc/xlsx/PageTextBlock.h"
#include "apps/qvcalc/xlsx/SheetPassword.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/sheet/CellTransfer.h"
#include "platform/gdi/Gdi.h"
#include "support/pkgzip/tests/WrongChecksum.h"
#include "support/qvcells/Functions.h"
#include "support/xmlbind/Sax.h"

#include "ooxml_type_ids.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

using booktest::Path16;
using booktest::Shown;
using xlsxtest::Xlsx;

namespace {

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

// A sheet's rows are parsed on a thread of their own while the cells are made: one whose
// deflated bytes break after a few batches keeps the same cells and names the part with the same
// reason as when no thread can be had and it is all read on one.
TEST_F(Xlsx, ASheetBrokenAfterSomeBatchesKeepsTheSameRowsWithOrWithoutAThread)
{
    const int n = 6 * int(CSOOXMLContext::kRowsABatch);
    std::string rows;
    for (int r = 1; r <= n; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                std::to_string((r * 7919) % 100003) + "</v></c><c r=\"B" + std::to_string(r) + "\"><f>A" +
                std::to_string(r) + "*2</f></c></row>";
    const std::string path = TempPath("broken-rows.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "</sheetData>", "<sheetData/>"});
    std::string zip;
    {
        std::ifstream in(path, std::ios::binary);
        zip.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Garbage two thirds into the sheet's deflated data.
    const std::string name = "xl/worksheets/sheet1.xml";
    auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(zip[at])) | std::size_t(std::uint8_t(zip[at + 1])) << 8; };
    std::size_t at = zip.find("PK\x03\x04");
    while (at != std::string::npos && zip.compare(at + 30, name.size(), name) != 0)
        at = zip.find("PK\x03\x04", at + 1);
    ASSERT_NE(at, std::string::npos);
    const std::size_t data = at + 30 + u16(at + 26) + u16(at + 28);
    const std::size_t stored = u16(at + 18) | u16(at + 20) << 16;
    ASSERT_GT(stored, 1000u);
    for (std::size_t i = 0; i < 64; ++i)
        zip[data + stored * 2 / 3 + i] = char(zip[data + stored * 2 / 3 + i] ^ 0xA5);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << zip;

    struct Outcome {
        std::vector<double> values; // column A, NaN where a row has none
        std::size_t cells = 0;
        std::vector<std::u16string> shown;
    };
    auto open = [&](bool thread) {
        Outcome o;
        xmlbind::sax::set_thread_failure_for_testing(!thread);
        CSWorkbook* wb = NewBook();
        Shown().clear();
        EXPECT_TRUE(wb->OnOpenDocument(Path16(path)));
        xmlbind::sax::set_thread_failure_for_testing(false);
        CSDoc* s = wb->GetSheet(0);
        o.cells = s->GetCellCount();
        for (int r = 0; r < n; ++r) {
            const CSCell* cell = s->FindCell(WORD(r), 0);
            o.values.push_back(cell ? cell->GetValue().GetDouble() : std::nan(""));
        }
        o.shown = Shown();
        Close(wb);
        return o;
    };
    const Outcome threaded = open(true), alone = open(false);
    EXPECT_GT(alone.cells, std::size_t(2 * CSOOXMLContext::kRowsABatch));
    EXPECT_LT(alone.cells, std::size_t(2 * n));
    EXPECT_EQ(threaded.cells, alone.cells);
    ASSERT_EQ(threaded.values.size(), alone.values.size());
    for (std::size_t r = 0; r < alone.values.size(); ++r)
        ASSERT_TRUE(threaded.values[r] == alone.values[r] || (std::isnan(threaded.values[r]) && std::isnan(alone.values[r]))) << r;
    ASSERT_EQ(alone.shown.size(), 1u);
    EXPECT_EQ(alone.shown[0].rfind(u"/xl/worksheets/sheet1.xml", 0), 0u) << qvwin::ToUtf8(alone.shown[0]);
    EXPECT_EQ(threaded.shown, alone.shown);
}

// A sheet whose XML breaks inside a batch of rows keeps every row that ended before the damage
// (those of the unfinished batch were dropped, so that a fault in the first rows lost them all),
// with or without a reading thread; the row the damage cut is not read.
TEST_F(Xlsx, ASheetBrokenInsideABatchKeepsTheRowsBeforeTheDamage)
{
    constexpr int kKept = 20; // fewer than the first batch holds
    std::string rows;
    for (int r = 1; r <= kKept; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r * 3) +
                "</v></c><c r=\"B" + std::to_string(r) + "\"><f>A" + std::to_string(r) + "*2</f></c></row>";
    const std::string path = TempPath("broken-in-batch.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "<row r=\"21\"><c r=\"A21\"><v>1</v></c><c r=\"B21\" <broken/></row>"
                       "</sheetData>"});
    for (bool thread : {true, false}) {
        SCOPED_TRACE(thread ? "read ahead" : "on one thread");
        xmlbind::sax::set_thread_failure_for_testing(!thread);
        CSWorkbook* wb = NewBook();
        Shown().clear();
        EXPECT_TRUE(wb->OnOpenDocument(Path16(path)));
        xmlbind::sax::set_thread_failure_for_testing(false);
        CSDoc* s = wb->GetSheet(0);
        for (int r = 0; r < kKept; ++r) {
            const CSCell* a = s->FindCell(WORD(r), 0);
            const CSCell* b = s->FindCell(WORD(r), 1);
            ASSERT_TRUE(a && b) << "row " << r + 1;
            EXPECT_EQ(a->GetValue().GetDouble(), (r + 1) * 3.0);
            EXPECT_EQ(b->GetValue().GetDouble(), (r + 1) * 6.0);
        }
        EXPECT_EQ(s->FindCell(WORD(kKept), 0), nullptr);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].rfind(u"/xl/worksheets/sheet1.xml: malformed XML", 0), 0u) << qvwin::ToUtf8(Shown()[0]);
        Close(wb);
    }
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

} // namespace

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

// A package whose workbook part is of another vocabulary says what the file is in the user's
// words, naming the file: a draft of the format before its standard (Excel 2007's betas), or a
// part of a format nothing here reads; a sheet part of another vocabulary is named with its
// namespace. The schema's type names are not for users.
TEST_F(Xlsx, APartOfAnotherFormatSaysWhatItIs)
{
    const char* main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    struct Case {
        const char* book;
        const char* sheet;
        bool opens;
        const char16_t* says;
    };
    const Case cases[] = {
        {"http://schemas.microsoft.com/office/excel/2006/2", "http://schemas.microsoft.com/office/excel/2006/2", false,
         u"cannot be opened: it is a workbook of a pre-release form of the Excel 2007 format"},
        {"urn:example:not-a-workbook", main, false,
         u"cannot be opened: its workbook part (/xl/workbook.xml) is not a workbook of a format this program reads"},
        {main, "urn:example:not-a-sheet", true,
         u"/xl/worksheets/sheet1.xml: its content (a worksheet element of urn:example:not-a-sheet) is of a format "
         u"this program does not read"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "draft" + std::to_string(++n) + ".xlsx";
        const std::string path = TempPath(name);
        {
            pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
            const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
            const std::u16string type = u"application/vnd.openxmlformats-officedocument.spreadsheetml.";
            auto* book = p->create_part(u"/xl/workbook.xml", type + u"sheet.main+xml");
            p->relationships().add(book, rel + u"officeDocument");
            auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", type + u"worksheet+xml");
            const std::string id = booktest::U8(book->relationships().add(sheet, rel + u"worksheet")->id());
            sheet->stream()->write(std::string("<worksheet xmlns=\"") + c.sheet +
                                   "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData></worksheet>");
            book->stream()->write(std::string("<?xml version=\"1.0\"?>\n<workbook xml:space=\"preserve\" xmlns=\"") +
                                  c.book + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                  "relationships\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"" + id +
                                  "\"/></sheets></workbook>");
            ASSERT_TRUE(p->commit() & 1);
        }
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_EQ(bool(wb->OnOpenDocument(Path16(path))), c.opens) << c.book;
        ASSERT_EQ(Shown().size(), 1u) << c.book;
        const std::u16string& shown = Shown()[0];
        EXPECT_NE(shown.find(c.says), std::u16string::npos) << booktest::U8(shown);
        if (!c.opens) {
            EXPECT_NE(shown.find(qvwin::FromUtf8(name)), std::u16string::npos) << booktest::U8(shown);
        }
        EXPECT_EQ(shown.find(u"CT_"), std::u16string::npos) << booktest::U8(shown);
        Close(wb);
    }
}

// A shared-strings part that does not read whole took its texts away in silence: the cells that
// name them came in empty and the open said nothing. The texts before the fault stay and the
// open names the part; a whole one says nothing.
TEST_F(Xlsx, ADamagedSharedStringsPartIsNamed)
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string whole = "<?xml version=\"1.0\"?><sst xmlns=\"" + main + "\"><si><t>alpha</t></si><si><t>beta</t></si></sst>";
    struct Case {
        const char* what;
        std::string sst;
        bool named;
        bool firstKept;
    };
    const Case cases[] = {
        {"whole", whole, false, true},
        {"cut in half", whole.substr(0, whole.find("<si><t>beta") + 8), true, true},
        {"garbage", std::string("\x01\xfe\x7fgarbage<<&&\x80\x81", 16), true, false},
        {"bad declaration", "<?xml version=\"9\" encoding=\"nonsense\"?>" + whole.substr(21), true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = TempPath("sst" + std::to_string(++n) + ".xlsx");
        {
            pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
            const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
            const std::u16string type = u"application/vnd.openxmlformats-officedocument.spreadsheetml.";
            auto* book = p->create_part(u"/xl/workbook.xml", type + u"sheet.main+xml");
            p->relationships().add(book, rel + u"officeDocument");
            auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", type + u"worksheet+xml");
            const std::string id = booktest::U8(book->relationships().add(sheet, rel + u"worksheet")->id());
            sheet->stream()->write("<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                   "<c r=\"B1\" t=\"s\"><v>1</v></c></row></sheetData></worksheet>");
            auto* sst = p->create_part(u"/xl/sharedStrings.xml", type + u"sharedStrings+xml");
            book->relationships().add(sst, rel + u"sharedStrings");
            sst->stream()->write(c.sst);
            book->stream()->write("<workbook xmlns=\"" + main + "\" xmlns:r=\"http://schemas.openxmlformats.org/"
                                  "officeDocument/2006/relationships\"><sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"" +
                                  id + "\"/></sheets></workbook>");
            ASSERT_TRUE(p->commit() & 1);
        }
        CSWorkbook* wb = NewBook();
        Shown().clear();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << c.what;
        CSDoc* s = wb->GetSheet(0);
        const CSCell* a1 = s->FindCell(0, 0);
        EXPECT_EQ(a1 && a1->GetValue().GetText().str() == u"alpha", c.firstKept) << c.what;
        if (c.named) {
            ASSERT_EQ(Shown().size(), 1u) << c.what;
            EXPECT_EQ(Shown()[0].rfind(u"/xl/sharedStrings.xml", 0), 0u) << c.what << ": " << qvwin::ToUtf8(Shown()[0]);
        } else {
            EXPECT_TRUE(Shown().empty()) << c.what << ": " << (Shown().empty() ? "" : qvwin::ToUtf8(Shown()[0]));
        }
        Close(wb);
    }
}

// A part the workbook's relationships name but the package lacks (its entry is renamed here) was
// passed over in silence: the cells lost their shared texts, their number formats or a whole
// sheet. The open names the part.
TEST_F(Xlsx, APartTheWorkbookNamesButThePackageLacksIsNamed)
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    int n = 0;
    for (const std::string lost : {"xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet2.xml"}) {
        SCOPED_TRACE(lost);
        const std::string path = TempPath("lost" + std::to_string(++n) + ".xlsx");
        {
            pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
            const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
            const std::u16string type = u"application/vnd.openxmlformats-officedocument.spreadsheetml.";
            auto* book = p->create_part(u"/xl/workbook.xml", type + u"sheet.main+xml");
            p->relationships().add(book, rel + u"officeDocument");
            std::string sheets;
            for (int i = 1; i <= 2; ++i) {
                auto* sheet = p->create_part(u"/xl/worksheets/sheet" + qvwin::FromUtf8(std::to_string(i)) + u".xml",
                                             type + u"worksheet+xml");
                const std::string id = booktest::U8(book->relationships().add(sheet, rel + u"worksheet")->id());
                sheet->stream()->write("<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\" "
                                       "s=\"1\"><v>0</v></c></row></sheetData></worksheet>");
                sheets += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) + "\" r:id=\"" + id +
                          "\"/>";
            }
            auto* sst = p->create_part(u"/xl/sharedStrings.xml", type + u"sharedStrings+xml");
            book->relationships().add(sst, rel + u"sharedStrings");
            sst->stream()->write("<sst xmlns=\"" + main + "\"><si><t>alpha</t></si></sst>");
            auto* styles = p->create_part(u"/xl/styles.xml", type + u"styles+xml");
            book->relationships().add(styles, rel + u"styles");
            styles->stream()->write("<styleSheet xmlns=\"" + main + "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
                                    "formatCode=\"0.0\"/></numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf "
                                    "numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>");
            book->stream()->write("<workbook xmlns=\"" + main + "\" xmlns:r=\"http://schemas.openxmlformats.org/"
                                  "officeDocument/2006/relationships\"><sheets>" + sheets + "</sheets></workbook>");
            ASSERT_TRUE(p->commit() & 1);
        }
        {
            std::ifstream in(path, std::ios::binary);
            std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            int renamed = 0;
            for (size_t at = zip.find(lost); at != std::string::npos; at = zip.find(lost, at + 1), ++renamed)
                zip[at + lost.size() - 5] = '_';
            ASSERT_EQ(renamed, 2);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << zip;
        }
        CSWorkbook* wb = NewBook();
        Shown().clear();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_NE(Shown()[0].find(qvwin::FromUtf8("/" + lost + ": it is missing from the package")), std::u16string::npos)
            << qvwin::ToUtf8(Shown()[0]);
        Close(wb);
    }
}

// A negative default row height (-1e308) was taken as 0: every row was hidden and no cell
// printed. It is no height, so the rows keep the program's; a row's own negative height too.
TEST_F(Xlsx, ANegativeRowHeightIsNoHeight)
{
    const std::string path = TempPath("rowheight.xlsx");
    MakePackage(path, {"<sheetFormatPr defaultRowHeight=\"-1e308\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row>"
                       "<row r=\"2\" ht=\"-3\" customHeight=\"1\"><c r=\"A2\"><v>6</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    Shown().clear();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_GT(s->GetDefaultRowHeight(), 0);
    EXPECT_GT(s->GetRowHeight(0), 0);
    EXPECT_GT(s->GetRowHeight(1), 0);
    Close(wb);
}
