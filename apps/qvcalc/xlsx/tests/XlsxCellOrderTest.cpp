// Cells read one after another: a cell that takes its format from what the cell before took
// it from takes that one's result, and cells in row order are made without a search. Neither
// may change what is read: cells out of order, twice over, or under their own row's and
// column's formats read as every cell worked out on its own reads them.
#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/xlsx/XlsxImportInternal.h"

#include <map>

using booktest::Path16;
using booktest::Shown;
using xlsxtest::Xlsx;

namespace {

// Every cell's format worked out on its own for the life of the object.
struct NoReuse {
    NoReuse() { xlsximport::Reader::SetFormatReuseForTesting(false); }
    ~NoReuse() { xlsximport::Reader::SetFormatReuseForTesting(true); }
};

// Styles: 0 plain, 1 bold, 2 a date, 3 centred and unlocked, 4 bold again (a style of its own
// equal to 1).
constexpr const char* kStyles =
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"11\"/>"
    "<name val=\"Calibri\"/></font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border/></borders>"
    "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs count=\"5\"><xf/><xf fontId=\"1\" applyFont=\"1\"/>"
    "<xf numFmtId=\"14\" applyNumberFormat=\"1\"/><xf applyAlignment=\"1\" applyProtection=\"1\">"
    "<alignment horizontal=\"center\"/><protection locked=\"0\"/></xf><xf fontId=\"1\" applyFont=\"1\"/></cellXfs>";

class CellOrder : public Xlsx {
protected:
    // What opening the file gives: the outcome, the messages, each used cell's value text and
    // shown format, and the sheet saved again.
    std::string Opened(const std::string& path)
    {
        CSWorkbook* wb = NewBook();
        Shown().clear();
        std::string out = wb->OnOpenDocument(Path16(path)) ? "opened\n" : "refused\n";
        for (const std::u16string& line : Shown())
            out += booktest::U8(line) + "\n";
        if (out.rfind("opened", 0) == 0) {
            CSDoc& sheet = *wb->GetSheet(0);
            int lastCol = 0, lastRow = 0;
            sheet.GetLastCell(lastCol, lastRow);
            for (int row = 0; row <= lastRow; ++row)
                for (int col = 0; col <= lastCol; ++col)
                    if (CSCell* cell = sheet.FindCell(WORD(row), BYTE(col))) {
                        CSFormat f;
                        cell->GetDisplayFormat(f, false);
                        out += booktest::U8(CSCellName(col, row)) + " " + booktest::U8(Text(sheet, col, row)) +
                               " record " + std::to_string(cell->GetRecordIndex()) + " engine " +
                               std::to_string(cell->GetFormatIndex()) + " bold " + std::to_string(f.Record().IsBold()) +
                               " halign " + std::to_string(f.Record().GetHAlign()) + " locked " +
                               std::to_string(cell->IsLocked()) + "\n";
                    }
            const std::string saved = TempPath("saved.xlsx");
            if (wb->OnSaveDocument(Path16(saved)))
                out += PartText(saved, u"/xl/worksheets/sheet1.xml") + "\n" + PartText(saved, u"/xl/styles.xml");
        }
        Close(wb);
        return out;
    }

    void ExpectSameBothWays(const std::string& path, const std::string& label)
    {
        const std::string reused = Opened(path);
        std::string own;
        {
            NoReuse off;
            own = Opened(path);
        }
        EXPECT_EQ(reused, own) << label;
    }
};

// Cell rows of each kind, each opened with and without the reuse of the cell before's format.
TEST_F(CellOrder, EveryOrderAndFormatReadsAsEachCellOnItsOwn)
{
    const struct {
        const char* label;
        const char* sheet;
    } cases[] = {
        {"a style index repeated, then changed, then back",
         "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>2</v></c>"
         "<c r=\"C1\" s=\"2\"><v>45000</v></c><c r=\"D1\" s=\"1\"><v>3</v></c><c r=\"E1\"><v>4</v></c>"
         "<c r=\"F1\" s=\"0\"><v>5</v></c><c r=\"G1\" s=\"4\"><v>6</v></c><c r=\"H1\" s=\"9\"><v>7</v></c>"
         "<c r=\"I1\" s=\"9\"><v>8</v></c></row></sheetData>"},
        {"one style over values of every kind",
         "<sheetData><row r=\"1\"><c r=\"A1\" s=\"3\"><v>1</v></c><c r=\"B1\" s=\"3\" t=\"str\"><v>x</v></c>"
         "<c r=\"C1\" s=\"3\" t=\"e\"><v>#N/A</v></c><c r=\"D1\" s=\"3\"/><c r=\"E1\" s=\"3\" t=\"b\"><v>1</v></c>"
         "<c r=\"F1\" s=\"3\"><v>2</v></c></row></sheetData>"},
        {"rows and columns of their own format",
         "<cols><col min=\"2\" max=\"2\" width=\"9\" style=\"1\" customWidth=\"1\"/>"
         "<col min=\"4\" max=\"4\" width=\"9\" style=\"3\" customWidth=\"1\"/></cols>"
         "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c><c r=\"C1\"><v>3</v></c>"
         "<c r=\"D1\"><v>4</v></c><c r=\"E1\"><v>5</v></c></row>"
         "<row r=\"2\" s=\"2\" customFormat=\"1\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c>"
         "<c r=\"C2\" t=\"str\"><v>t</v></c></row><row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B3\"><v>2</v></c></row>"
         "<row r=\"4\" s=\"3\" customFormat=\"1\"><c r=\"A4\"><v>1</v></c></row></sheetData>"},
        {"cells out of order after an in-order run, and twice over",
         "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>2</v></c>"
         "<c r=\"C1\" s=\"1\"><v>3</v></c><c r=\"B1\" s=\"1\"><v>20</v></c><c r=\"A1\" s=\"2\"><v>10</v></c>"
         "<c><v>11</v></c><c r=\"E1\" s=\"3\"><v>5</v></c><c r=\"E1\" s=\"3\"/></row>"
         // A bold cell given the style the cell before took fresh: its own state decides too.
         "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>1</v></c><c r=\"B2\" s=\"3\"><v>2</v></c>"
         "<c r=\"A2\" s=\"3\"><v>10</v></c></row></sheetData>"},
        {"rows out of order and a row twice",
         "<sheetData><row r=\"3\"><c r=\"A3\" s=\"1\"><v>3</v></c><c r=\"B3\" s=\"1\"><v>4</v></c></row>"
         "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>2</v></c></row>"
         "<row r=\"3\" s=\"2\" customFormat=\"1\"><c r=\"B3\" s=\"1\"><v>5</v></c><c r=\"C3\"><v>6</v></c></row>"
         "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>7</v></c></row></sheetData>"},
        {"damaged names among well-named cells",
         "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"1A\" s=\"1\"><v>2</v></c>"
         "<c r=\"AAAA1\" s=\"1\"><v>3</v></c><c s=\"1\"><v>4</v></c><c r=\"IW1\" s=\"1\"><v>5</v></c>"
         "<c r=\"a$1\" s=\"1\"><v>6</v></c></row></sheetData>"},
    };
    int file = 0;
    for (const auto& test : cases) {
        const std::string path = TempPath("order" + std::to_string(++file) + ".xlsx");
        MakePackage(path, {test.sheet}, kStyles);
        ExpectSameBothWays(path, test.label);
    }
}

// What the cells of those rows hold, as a user sees it.
TEST_F(CellOrder, RepeatedStylesAndLateCellsLandRight)
{
    const std::string path = TempPath("late.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>2</v></c>"
                 "<c r=\"C1\" s=\"3\"><v>3</v></c><c r=\"D1\" s=\"1\"><v>4</v></c><c r=\"B1\" s=\"3\"><v>20</v></c>"
                 "</row><row r=\"3\"><c r=\"A3\" s=\"1\"><v>5</v></c></row><row r=\"2\"><c r=\"A2\" s=\"1\"><v>6</v></c>"
                 "<c r=\"B2\"><v>7</v></c></row></sheetData>"},
                kStyles);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    const struct {
        int col, row;
        const char16_t* text;
        bool bold;
        int halign;
    } cells[] = {
        // B1 again: its second style is applied over its first (bold stays, centring comes).
        {0, 0, u"1", true, 0}, {1, 0, u"20", true, 1}, {2, 0, u"3", false, 1}, {3, 0, u"4", true, 0},
        {0, 2, u"5", true, 0}, {0, 1, u"6", true, 0},   {1, 1, u"7", false, 0},
    };
    for (const auto& c : cells) {
        CSCell* cell = s.FindCell(WORD(c.row), BYTE(c.col));
        ASSERT_TRUE(cell) << c.col << "," << c.row;
        EXPECT_EQ(Text(s, c.col, c.row), c.text) << c.col << "," << c.row;
        CSFormat f;
        cell->GetDisplayFormat(f, false);
        EXPECT_EQ(f.Record().IsBold(), c.bold) << c.col << "," << c.row;
        EXPECT_EQ(f.Record().GetHAlign(), c.halign) << c.col << "," << c.row;
    }
    EXPECT_EQ(s.GetCellCount(), 7u);
    Close(wb);
}

} // namespace
