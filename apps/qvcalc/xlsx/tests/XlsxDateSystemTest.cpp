/*
 * Builds small workbooks, opens them and compares cell values and displayed text with known day
 * numbers, to check how dates are read, calculated and saved. The first test writes its sheet XML
 * directly; the 1904 tests have Python libraries write the file, so the expected serials come from
 * an independent writer. The tests run from a file on disk through NewBook and OnOpenDocument to
 * FindCell for the stored number and Text for what is shown, and end with Close. Two of them save
 * and read the result again. A serial means the same day only together with the workbook's date
 * system, so the 1904 tests check both.
 */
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

#include "ooxml_type_ids.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <tuple>

using booktest::Path16;
using xlsxtest::Xlsx;

namespace {

// Cells of ISO 8601 dates (t="d") take a date, a date and time, or a time of day alone, as
// openpyxl writes a time; a time alone shows as a time where the cell has no format of its own.
TEST_F(Xlsx, IsoDateCellsTakeDatesAndTimesOfDay)
{
    // One row of the sheet per entry, in this order. Dates count whole days and the time is a
    // fraction of a day, so noon adds 0.5 to 45352. A null shown leaves the display text
    // unchecked. The last three must give no value: fields of one digit, minute 61, and 29
    // February in 1901, which was no leap year, unlike the 1900 one accepted as day 60.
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
    // Entry i goes to row i + 1 because cell references count from 1, while FindCell below counts
    // from 0 and takes i itself.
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
        // A refused text may leave either no cell or an empty one; both pass. The continue keeps
        // the value checks below from using a cell that may be null.
        if (k.serial < 0) {
            EXPECT_TRUE(cell == nullptr || cell->GetValue().IsEmpty()) << k.text;
            continue;
        }
        ASSERT_TRUE(cell) << k.text;
        // The tolerance of 1e-9 day is under a tenth of a millisecond, so the half second in
        // 23:59:59.5, about 5.8e-6 day, still has to be read.
        EXPECT_NEAR(cell->GetValue().GetDouble(), k.serial, 1e-9) << k.text;
        if (k.shown) {
            // Text takes the column first and then the row, the reverse of FindCell.
            EXPECT_EQ(booktest::U8(Text(s, 0, int(i))), k.shown) << k.text;
        }
    }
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
    // Makes sure the input really declares the 1904 system; without the flag the checks below
    // would say nothing about it.
    ASSERT_NE(PartText(path, u"/xl/workbook.xml").find("date1904=\"1\""), std::string::npos);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    EXPECT_TRUE(wb->IsDate1904());
    CSDoc* s = wb->GetSheet(0);
    // Takes a row counted from 0 in column A, so number(0) is A1. It uses the found cell directly
    // and is meant only for rows the script filled.
    auto number = [&](int row) { return s->FindCell(WORD(row), 0)->GetValue().GetDouble(); };
    // 15 March 2024 is day 43904 of the 1904 system, as the file holds it.
    EXPECT_EQ(number(0), 43904);
    // Six in the morning is a quarter of a day, so 43904 becomes 43904.25.
    EXPECT_DOUBLE_EQ(number(1), 43904.25);
    // A time of day has no day part, so the date system must not shift it: 14:30 is 14.5 / 24,
    // about 0.604.
    EXPECT_DOUBLE_EQ(number(2), 14.5 / 24);
    EXPECT_EQ(number(3), 100);
    // A5 is A1 + 1, that is 43905, shown through its own date format as the day after 15 March.
    EXPECT_EQ(Text(*s, 0, 4), u"2024-03-16");
    const std::string again = TempPath("mac1904-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    EXPECT_NE(PartText(again, u"/xl/workbook.xml").find("date1904=\"1\""), std::string::npos);
    // openpyxl turns serials into dates by the epoch the file declares, so this checks flag and
    // number together. Had the flag been lost, 43904 would read as 14 March 2020, 1462 days too
    // early.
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
    // NaN marks the cases whose result is text. It never compares equal to itself, so the checks
    // below ask std::isnan.
    const double text = std::nan("");
    // Case i sits in row i + 1 and the formulas refer to A1, so the stored date must stay first. 1
    // January 2020 is 43831 in the 1900 system and 43831 - 1462 = 42369 here. Adding 31 gives 1
    // February, and adding 60 gives 1 March, as 2020 has a 29 February.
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
    // Case 0 only gets its format here, since A1 was filled above; the others put their formula in
    // column B. The formulas stand inside single-quoted Python strings, so a new case may hold
    // double quotes but no single ones.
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
    // Used for the opened file and again for the three saved ones, so all must give the same
    // numbers and texts. A failed ASSERT_NE leaves only this lambda, and the test itself carries
    // on.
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
        // With --recalc the values are ssconvert's own results, and the raw format writes plain
        // serials instead of formatted dates, so they compare with value.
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
            // Column A is filled only in the first row, so its value stands before the semicolon;
            // in later rows that field is empty and the result follows it. Quotes around a text
            // are then taken off.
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
    // The serial is checked beside the flag because a save converted to the 1900 system would show
    // the same day with 43831 stored.
    EXPECT_NE(PartText(xlsx, u"/xl/worksheets/sheet1.xml").find("<v>42369</v>"), std::string::npos);
    EXPECT_EQ(Python("import openpyxl\nfrom openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
                     "b = openpyxl.load_workbook('" + xlsx + "')\n"
                     "print(b.epoch == CALENDAR_MAC_1904, b.active['A1'].value)\n"),
              "True 2020-01-01 00:00:00\n");
    // xlrd is optional: without it only this outside look at the .xls is left out. Datemode 1 is
    // the 1904 system, in which 42369 is 1 January 2020.
    if (std::system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") == 0) {
        EXPECT_EQ(Python("import xlrd\nb = xlrd.open_workbook('" + xls + "')\ns = b.sheet_by_index(0)\n"
                         "print(b.datemode, s.cell_value(0, 0), xlrd.xldate_as_tuple(s.cell_value(0, 0), b.datemode))\n"),
                  "1 42369.0 (2020, 1, 1, 0, 0, 0)\n");
    }
    // Opens what was written, as a system flag or serial lost in any of the three formats shows
    // only on reading back.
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
    // Only A1 gets the date format, so the formulas that return dates are checked as plain
    // serials.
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
    // WEEKDAY counts from Sunday as 1, so Wednesday 1 January 2020 gives 4.
    EXPECT_EQ(number(4), 4);
    // In the 1900 system 40000 would be 6 July 2009, so this text shows that TEXT uses the
    // workbook's own system.
    EXPECT_EQ(Text(s, 0, 5), u"2013-07-07");
    Close(wb);
}

} // namespace
