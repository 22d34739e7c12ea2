// What an .xlsx save keeps of a workbook it opened: the calculation's iteration settings, the
// formulas marked to be calculated every time, and formulas reading other workbooks.
#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"

#include <filesystem>
#include <regex>

using booktest::Path16;
using xlsxtest::Xlsx;

namespace {

class XlsxSaveBack : public Xlsx {
protected:
// A1 1, A2 =A1+1 calculated every time, A3 =A1*3 as usual; the workbook iterates 50 times to
// a change of 0.0001.
static void MakeCalcBook(const std::string& path)
{
    MakePackage(path,
                      {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"2\"><c r=\"A2\"><f ca=\"1\">A1+1</f><v>2</v></c></row>"
                       "<row r=\"3\"><c r=\"A3\"><f>A1*3</f><v>3</v></c></row></sheetData>"},
                      {}, {}, "<calcPr calcId=\"191029\" iterate=\"1\" iterateCount=\"50\" iterateDelta=\"0.0001\"/>");
}

static void ExpectCalcKept(const std::string& book, const std::string& sheet)
{
    EXPECT_TRUE(std::regex_search(book, std::regex("<calcPr[^>]* iterate=\"(1|true)\""))) << book;
    EXPECT_TRUE(std::regex_search(book, std::regex("<calcPr[^>]* iterateCount=\"50\""))) << book;
    EXPECT_TRUE(std::regex_search(book, std::regex("<calcPr[^>]* iterateDelta=\"(0.0001|1e-0?4)\""))) << book;
    EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"A2\"[^>]*><f ca=\"1\">A1\\+1</f>"))) << sheet;
    EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"A3\"[^>]*><f>A1\\*3</f>"))) << sheet;
}
};

// Saved and opened again twice, the workbook keeps its iteration settings and A2 its mark;
// the engine calculates both formulas as it does any other.
TEST_F(XlsxSaveBack, IterationSettingsAndAlwaysCalculatedFormulasComeBack)
{
    const std::string first = TempPath("calc.xlsx"), second = TempPath("calc-2.xlsx"), third = TempPath("calc-3.xlsx");
    MakeCalcBook(first);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    ASSERT_TRUE(wb->OnSaveDocument(Path16(second)));
    Close(wb);
    ExpectCalcKept(PartText(second, u"/xl/workbook.xml"), PartText(second, u"/xl/worksheets/sheet1.xml"));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(second)));
    EXPECT_EQ(Formula(*back->GetSheet(0), 0, 1), u"=A1+1");
    ASSERT_TRUE(back->OnSaveDocument(Path16(third)));
    Close(back);
    ExpectCalcKept(PartText(third, u"/xl/workbook.xml"), PartText(third, u"/xl/worksheets/sheet1.xml"));
}

// A workbook that gave no calcPr gets none, and no formula a mark.
TEST_F(XlsxSaveBack, NoIterationSettingsAreMadeUp)
{
    const std::string first = TempPath("plain.xlsx"), second = TempPath("plain-2.xlsx");
    MakePackage(first, {"<sheetData><row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    ASSERT_TRUE(wb->OnSaveDocument(Path16(second)));
    Close(wb);
    EXPECT_EQ(PartText(second, u"/xl/workbook.xml").find("calcPr"), std::string::npos);
    EXPECT_EQ(PartText(second, u"/xl/worksheets/sheet1.xml").find("ca="), std::string::npos);
}

// LibreOffice takes the iteration settings of our save.
TEST_F(XlsxSaveBack, LibreOfficeReadsOurIterationSettings)
{
    if (!booktest::HaveSoffice())
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed";
    const std::string folder = TempPath("calc-peer");
    std::filesystem::create_directories(folder);
    const std::string first = folder + "/source.xlsx", saved = folder + "/ours.xlsx";
    MakeCalcBook(first);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    ASSERT_TRUE(booktest::SofficeConvert(folder + "/profile", {saved}, "fods", folder + "/back"));
    std::ifstream in(folder + "/back/ours.fods");
    const std::string fods((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(fods, m, std::regex("<table:iteration[^>]*>"))) << fods.substr(0, 4000);
    EXPECT_NE(m.str().find("table:status=\"enable\""), std::string::npos) << m.str();
    EXPECT_NE(m.str().find("table:steps=\"50\""), std::string::npos) << m.str();
    EXPECT_NE(m.str().find("table:maximum-difference=\"0.0001\""), std::string::npos) << m.str();
}

} // namespace
