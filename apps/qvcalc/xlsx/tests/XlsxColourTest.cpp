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
#include "apps/qvcalc/frame/AppSettings.h"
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

TEST(XlsxColor, TintsMoveTheLightness)
{
    EXPECT_EQ(TintColor(RGB(255, 255, 255), -0.5), RGB(127, 127, 127));
    EXPECT_EQ(TintColor(RGB(0, 0, 0), 0.5), RGB(127, 127, 127));
    EXPECT_EQ(TintColor(RGB(10, 20, 30), 0), RGB(10, 20, 30));
    EXPECT_EQ(TintColor(RGB(10, 20, 30), 7), RGB(10, 20, 30));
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

// A sheet's tab colour goes out as its tabColor and comes back as the tab's colour, painting
// no cell; a peer's colours by value and by theme come in the same way.
TEST_F(Xlsx, TabColoursGoOutAndComeBackWithoutFillingTheSheet)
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
    EXPECT_TRUE(back->GetSheet(0)->HasTabColor());
    EXPECT_EQ(back->GetSheet(0)->GetTabColor(), RGB(255, 0, 0));
    EXPECT_FALSE(back->GetSheet(0)->GetDefaultRecord().Record().IsSet(CSCF_BACKGROUND));
    Close(back);
    if (!HasOpenpyxl())
        return;
    EXPECT_EQ(Python("import openpyxl\nprint(openpyxl.load_workbook('" + path + "').active.sheet_properties.tabColor.rgb.upper())\n"),
              "FFFF0000\n");
    // A peer's colours by value and by theme reach the tabs and go out again; a sheet without
    // one writes none.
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
    EXPECT_EQ(p->GetSheet(0)->GetTabColor(), PaletteIndexToRGB(NearestAppPaletteIndex(RGB(0, 0, 255))));
    EXPECT_FALSE(p->GetSheet(1)->HasTabColor());
    EXPECT_TRUE(p->GetSheet(2)->HasTabColor());
    // Their cells keep the plain background.
    const COLORREF plain = PaletteIndexToRGB(NearestAppPaletteIndex(CSAppSettings::Get().backgroundColor));
    for (int i = 0; i < 3; ++i) {
        const CSCellFormat& own = p->GetSheet(i)->GetDefaultRecord().Record();
        EXPECT_TRUE(!own.IsSet(CSCF_BACKGROUND) || PaletteIndexToRGB(own.background) == plain) << i;
    }
    const std::string again = TempPath("tabs-again.xlsx");
    ASSERT_TRUE(p->OnSaveDocument(Path16(again)));
    Close(p);
    EXPECT_NE(PartText(again, u"/xl/worksheets/sheet1.xml").find("tabColor"), std::string::npos);
    EXPECT_EQ(PartText(again, u"/xl/worksheets/sheet2.xml").find("tabColor"), std::string::npos);
    EXPECT_NE(PartText(again, u"/xl/worksheets/sheet3.xml").find("tabColor"), std::string::npos);
}

} // namespace
