#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <filesystem>
#include <sstream>

using booktest::BookTest;
using booktest::Shown;

namespace {

std::string Run(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool HavePython(const char* module)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        return false;
    return Run(std::string("/usr/bin/python3 -c 'import ") + module + "' && echo ok").find("ok") == 0;
}

// A script for /usr/bin/python3, run with the arguments.
std::string Python(const std::string& script, const std::string& args)
{
    const std::string path = std::string(::testing::TempDir()) + "qvcalc-xls-" + std::to_string(getpid()) + ".py";
    std::ofstream(path) << script;
    std::string out = Run("/usr/bin/python3 '" + path + "' " + args);
    std::remove(path.c_str());
    return out;
}

class Excel : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        CSExcelExchange::ResetForTesting();
    }
    // Each cell as "Sheet!col,row=value{formula}", each sheet's name and shown flag.
    static std::string Dump(CSWorkbook& wb)
    {
        std::ostringstream o;
        for (int i = 0; i < wb.GetSheetCount(); ++i) {
            CSDoc* s = wb.GetSheet(i);
            o << booktest::U8(s->GetSheetName()) << (s->IsShown() ? "" : " hidden") << "\n";
            int cols = 0, rows = 0;
            s->GetLastCell(cols, rows);
            s->EnumCells(0, 0, cols, rows, [&](CCCell* c, int col, int row) {
                auto* cell = static_cast<CSCell*>(c);
                if (cell->IsValueEmpty() && !cell->GetFormula())
                    return true;
                o << " " << col << "," << row << "=" << booktest::U8(cell->GetValueString(*s->ctx()));
                if (cell->GetFormula())
                    o << "{" << booktest::U8(cell->GetFormula()->PrintText(*s->ctx())) << "}";
                o << "\n";
                return true;
            });
        }
        return o.str();
    }
    static std::string Text8(CSDoc& sheet, int col, int row) { return booktest::U8(Text(sheet, col, row)); }
    static std::string FormulaOf(CSDoc& sheet, int col, int row)
    {
        CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
        return c && c->GetFormula() ? booktest::U8(c->GetFormula()->PrintText(*sheet.ctx())) : "";
    }
    static double Number(CSDoc& sheet, int col, int row)
    {
        CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
        return c ? c->GetValue().GetDouble() : -1;
    }
};

} // namespace

TEST_F(Excel, OpensWhatXlwtWrites)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("xlwt.xls");
    const std::string out = Python(R"(
import sys, xlwt, datetime
wb = xlwt.Workbook()
ws = wb.add_sheet('Data')
o = wb.add_sheet('Other')
h = wb.add_sheet('Hidden sheet')
ws.write(0, 0, 1.5)
ws.write(0, 1, 'text "quoted"')
ws.write(0, 2, True)
ws.write(0, 3, xlwt.Formula('A1*2+1'))
ws.write(1, 0, 70000)
ws.write(1, 1, -2)
ws.write(1, 2, xlwt.Formula('SUM(A1:A2)'))
ws.write(1, 3, xlwt.Formula('IF(A1>1,"big","small")'))
ws.write(2, 0, datetime.date(2023, 3, 15), xlwt.easyxf(num_format_str='yyyy-mm-dd'))
ws.write(2, 1, 0.25, xlwt.easyxf(num_format_str='0.00%'))
ws.write(2, 2, 'bold', xlwt.easyxf('font: bold on, italic on; align: horiz center'))
ws.write(2, 3, xlwt.Formula('Other!A1+1'))
ws.write(3, 0, xlwt.Formula('A1&B1'))
ws.write(3, 1, xlwt.Formula('ROUND(A1*3.14159,2)'))
ws.write(3, 2, xlwt.Formula('PMT(0.05,10,1000)'))
ws.write(3, 3, xlwt.Formula('LARGE(A1:A2,1)'))
ws.write_merge(4, 4, 0, 2, 'merged')
ws.col(1).width = 256 * 20
ws.row(5).hidden = True
ws.write(5, 0, 'hidden row')
o.write(0, 0, 41)
h.visibility = 1
h.write(0, 0, 'x')
wb.save(sys.argv[1])
print('ok')
)", "'" + path + "'");
    ASSERT_EQ(out, "ok\n") << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << booktest::U8(Shown().empty() ? u"" : Shown()[0]);
    ASSERT_EQ(wb->GetSheetCount(), 3);
    EXPECT_EQ(booktest::U8(wb->GetSheetName(2).GetString()), "Hidden sheet");
    EXPECT_FALSE(wb->GetSheet(2)->IsShown());
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(Number(s, 0, 0), 1.5);
    EXPECT_EQ(Text8(s, 1, 0), "text \"quoted\"");
    EXPECT_EQ(Text8(s, 2, 0), "TRUE");
    EXPECT_EQ(Number(s, 3, 0), 4);
    EXPECT_EQ(Number(s, 0, 1), 70000);
    EXPECT_EQ(Number(s, 2, 1), 70001.5);
    EXPECT_EQ(Text8(s, 3, 1), "big");
    EXPECT_EQ(Number(s, 0, 2), 45000); // 15 March 2023
    EXPECT_EQ(Number(s, 3, 2), 42);
    EXPECT_EQ(Text8(s, 0, 3), "1.5text \"quoted\"");
    EXPECT_DOUBLE_EQ(Number(s, 1, 3), 4.71);
    EXPECT_NEAR(Number(s, 2, 3), -129.5045749654, 1e-9);
    EXPECT_EQ(Number(s, 3, 3), 70000);
    EXPECT_EQ(FormulaOf(s, 3, 0), "A1*2+1");
    EXPECT_EQ(FormulaOf(s, 2, 1), "SUM(A1..A2)");
    EXPECT_EQ(FormulaOf(s, 2, 3), "PMT(-1000,0.05,10)");
    EXPECT_EQ(FormulaOf(s, 3, 3), "LARGE(1,A1..A2)");
    EXPECT_EQ(FormulaOf(s, 3, 2), "Other!A1+1");
    EXPECT_TRUE(s.IsMergedRegion(CSRange{0, 4, 2, 4}));
    EXPECT_TRUE(s.IsRowHidden(5));
    EXPECT_GT(s.GetColumnWidth(1), s.GetColumnWidth(0));
    CSFormat f;
    s.FindCell(2, 2)->GetDisplayFormat(f, false);
    EXPECT_TRUE(f.Record().IsBold());
    EXPECT_EQ(f.Record().GetHAlign(), 1);
    EXPECT_EQ(Text8(s, 1, 2), "25.00%");
    EXPECT_EQ(Text8(s, 0, 2), "2023-03-15");
    Close(wb);
}
