// A workbook LibreOffice writes as .xls (from a flat ODF spreadsheet the test holds) read by our
// import and by python3-xlrd: the same values and kinds, number formats shown as LibreOffice shows
// them, fonts, alignment, merges, hidden rows and sheets, and defined names.
#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/exchange/excel/tests/GnumericFormulas.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "platform/gdi/Gdi.h"
#include "support/qvcells/CTX.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include <unistd.h>

namespace {

using booktest::Shell;

// Checks the Excel import and export against two independent readers. Flat ODF text becomes an
// .xls through LibreOffice, the code under test opens it, and what it holds is compared with what
// xlrd or LibreOffice report of the same file; two of the tests also save the workbook and put the
// result through the peers again. The steps are linked by files in the fixture's folder that share
// a stem, so the .xls must exist before its CSV files, and these before the Python dump that reads
// them. Where a program or xlrd is missing or LibreOffice converts nothing, a test skips instead
// of failing.
constexpr const char* kBook = R"fods(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>
<number:number-style style:name="NT"><number:number number:decimal-places="0" number:min-decimal-places="0" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
<number:percentage-style style:name="NP"><number:number number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
<number:date-style style:name="ND"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<number:number-style style:name="NS"><number:scientific-number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2"/></number:number-style>
<style:style style:name="tH" style:family="table"><style:table-properties table:display="false"/></style:style>
<number:time-style style:name="NH"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
<number:number-style style:name="NR0"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>
<number:number-style style:name="NR"><style:text-properties fo:color="#ff0000"/><number:text>-</number:text><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/><style:map style:condition="value()&gt;=0" style:apply-style-name="NR0"/></number:number-style>
<number:number-style style:name="NF"><number:fraction number:min-integer-digits="1" number:min-numerator-digits="1" number:min-denominator-digits="1"/></number:number-style>
<number:currency-style style:name="NC0"><number:currency-symbol>$</number:currency-symbol><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>
<number:date-style style:name="NDT"><number:day/><number:text>/</number:text><number:month/><number:text>/</number:text><number:year number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
<style:style style:name="cH" style:family="table-cell" style:data-style-name="NH"/>
<style:style style:name="cR" style:family="table-cell" style:data-style-name="NR"/>
<style:style style:name="cF" style:family="table-cell" style:data-style-name="NF"/>
<style:style style:name="cM" style:family="table-cell" style:data-style-name="NC0"/>
<style:style style:name="cDT" style:family="table-cell" style:data-style-name="NDT"/>
<style:style style:name="cL" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00" fo:border-bottom="0.74pt solid #000000" fo:border-top="1.76pt solid #0000ff"/></style:style>
<style:style style:name="cL2" style:family="table-cell"><style:table-cell-properties fo:border-bottom="2.6pt double #000000" fo:border-left="0.74pt dashed #ff0000" fo:background-color="#c0c0c0"/></style:style>
<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="4cm"/></style:style>
<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="0.452cm"/></style:style>
<style:style style:name="c2" style:family="table-cell" style:data-style-name="N2"/>
<style:style style:name="cT" style:family="table-cell" style:data-style-name="NT"/>
<style:style style:name="cP" style:family="table-cell" style:data-style-name="NP"/>
<style:style style:name="cD" style:family="table-cell" style:data-style-name="ND"/>
<style:style style:name="cS" style:family="table-cell" style:data-style-name="NS"/>
<style:style style:name="cB" style:family="table-cell"><style:text-properties fo:font-weight="bold" fo:font-style="italic" fo:color="#ff0000"/></style:style>
<style:style style:name="cC" style:family="table-cell"><style:paragraph-properties fo:text-align="center"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:named-expressions>
<table:named-range table:name="Prices" table:base-cell-address="$Data.$A$1" table:cell-range-address="$Data.$A$1:.$A$3"/>
<table:named-range table:name="Rate" table:base-cell-address="$Data.$A$1" table:cell-range-address="$Other.$B$2"/>
</table:named-expressions>
<table:table table:name="Data">
<table:table-column table:style-name="co1"/><table:table-column/><table:table-column/>
<table:table-row>
<table:table-cell office:value-type="float" office:value="1234.5" table:style-name="c2"/>
<table:table-cell office:value-type="string"><text:p>Grüße “quoted” Ωμέγα</text:p></table:table-cell>
<table:table-cell office:value-type="boolean" office:boolean-value="true"/>
<table:table-cell table:formula="of:=[.A1]*2" office:value-type="float" office:value="2469"/>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="float" office:value="1234567" table:style-name="cT"/>
<table:table-cell office:value-type="percentage" office:value="0.125" table:style-name="cP"/>
<table:table-cell office:value-type="date" office:date-value="2023-03-15" table:style-name="cD"/>
<table:table-cell table:formula="of:=SUM([.A1:.A2])" office:value-type="float" office:value="1235801.5"/>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="float" office:value="0.000123" table:style-name="cS"/>
<table:table-cell office:value-type="string" table:style-name="cB"><text:p>bold red</text:p></table:table-cell>
<table:table-cell table:formula="of:=IF([.A1]&gt;1;&quot;big&quot;;&quot;small&quot;)" office:value-type="string" office:string-value="big"/>
<table:table-cell table:formula="of:=[$Other.A1]+1" office:value-type="float" office:value="42"/>
</table:table-row>
<table:table-row>
<table:table-cell table:number-columns-spanned="3" table:number-rows-spanned="2" office:value-type="string" table:style-name="cC"><text:p>merged</text:p></table:table-cell>
<table:covered-table-cell/><table:covered-table-cell/>
<table:table-cell table:formula="of:=SUM(Prices)" office:value-type="float" office:value="1235801.500123"/>
</table:table-row>
<table:table-row>
<table:covered-table-cell/><table:covered-table-cell/><table:covered-table-cell/>
<table:table-cell table:formula="of:=Rate*2" office:value-type="float" office:value="5"/>
</table:table-row>
<table:table-row table:visibility="collapse">
<table:table-cell office:value-type="string"><text:p>hidden row</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="float" office:value="-7.25"/>
<table:table-cell table:formula="of:=[.A1]&amp;&quot;x&quot;" office:value-type="string" office:string-value="1234.5x"/>
<table:table-cell table:formula="of:=ROUND([.A7]/3;2)" office:value-type="float" office:value="-2.42"/>
<table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0"/>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="time" office:time-value="PT13H30M15S" table:style-name="cH"/>
<table:table-cell office:value-type="float" office:value="-3.5" table:style-name="cR"/>
<table:table-cell office:value-type="float" office:value="1.25" table:style-name="cF"/>
<table:table-cell office:value-type="currency" office:currency="USD" office:value="1234.5" table:style-name="cM"/>
<table:table-cell office:value-type="date" office:date-value="2024-02-29T18:45:00" table:style-name="cDT"/>
</table:table-row>
</table:table>
<table:table table:name="Other">
<table:table-row><table:table-cell office:value-type="float" office:value="41"/><table:table-cell table:style-name="cL" office:value-type="string"><text:p>lined</text:p></table:table-cell><table:table-cell table:style-name="cL2" office:value-type="float" office:value="3"/></table:table-row>
<table:table-row><table:table-cell/><table:table-cell office:value-type="float" office:value="2.5"/></table:table-row>
</table:table>
<table:table table:name="Secret" table:style-name="tH">
<table:table-row><table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
)fods";

// The peers' view, in the form Dump gives ours: per sheet its name and visibility, each cell
// as "col,row kind value | shown" (shown: LibreOffice's text of the cell in its CSV), bold,
// italic and centred cells, merges, hidden rows; then the names with their areas.
constexpr const char* kPeerDump = R"py(
import csv, sys, xlrd
folder, stem, looks = sys.argv[1], sys.argv[2], len(sys.argv) > 3
digit = float(sys.argv[3]) if looks else 0
b = xlrd.open_workbook(folder + '/' + stem + '.xls', formatting_info=True)
def col(c):
    s = ''
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s
for s in b.sheets():
    print(s.name, ['shown', 'hidden', 'very hidden'][s.visibility])
    with open('%s/%s-%s.csv' % (folder, stem, s.name), encoding='utf-8', newline='') as f:
        shown = list(csv.reader(f))
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                # Dates as the file stores them, serials of its own date system, as the
                # program keeps them.
                kind, value = 'n', '%.15g' % cell.value
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                kind, value = 's', cell.value
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                kind, value = 'b', 'TRUE' if cell.value else 'FALSE'
            else:
                kind, value = 'e', xlrd.error_text_from_code[cell.value]
            text = shown[r][c] if r < len(shown) and c < len(shown[r]) else ''
            # LibreOffice stores 0 as the cached result of a text formula it did not calculate
            # on reading the flat file; its CSV (calculated again) shows the text.
            if kind == 'n' and value == '0' and text not in ('0', ''):
                kind, value = 's', text
            # Its CSV writes a logical value as a number.
            if kind == 'b':
                text = value
            xf = b.xf_list[cell.xf_index]
            font = b.font_list[xf.font_index]
            look = ('bold ' if font.weight >= 700 else '') + ('italic ' if font.italic else '') + \
                   ('centred ' if xf.alignment.hor_align == 2 else '')
            print(' %d,%d %s %s | %s %s' % (c, r, kind, value, text, look.strip()))
            if looks:
                lines = [(side, getattr(xf.border, side + '_line_style'), getattr(xf.border, side + '_colour_index'))
                         for side in ('left', 'top', 'right', 'bottom')]
                for side, style, colour in lines:
                    if style:
                        print('  %s %d %s' % (side, style, b.colour_map.get(colour)))
                if xf.background.fill_pattern:
                    print('  fill %d %s' % (xf.background.fill_pattern, b.colour_map.get(xf.background.pattern_colour_index)))
    for r1, r2, c1, c2 in s.merged_cells:
        print(' merge %s%d:%s%d' % (col(c1), r1 + 1, col(c2 - 1), r2))
    if looks:
        for c in range(s.ncols):
            print(' column %d width %d px' % (c, int(s.computed_column_width(c) * digit / 256.0 + 0.5)))
    for r in sorted(s.rowinfo_map):
        if s.rowinfo_map[r].hidden:
            print(' hidden row', r)
for n in sorted(b.name_obj_list, key=lambda n: n.name):
    if n.name.startswith('_'):
        continue
    ref = n.result.value[0]
    x = ref.coords
    print('name %s %s!%s%d:%s%d' % (n.name, b.sheet_names()[x[0]], col(x[4]), x[2] + 1, col(x[5] - 1), x[3]))
)py";

class ExcelPeerImport : public booktest::PeerBookTest {
protected:
    // GTEST_SKIP returns from SetUp, and GoogleTest then does not run the test body, so the tests
    // can take LibreOffice, Python and xlrd as present without asking again.
    void SetUp() override
    {
        PeerBookTest::SetUp();
        CSExcelExchange::ResetForTesting();
        if (!booktest::HaveSoffice() || access("/usr/bin/python3", X_OK) != 0)
            GTEST_SKIP() << "no /usr/bin/soffice or /usr/bin/python3";
        // The echo runs only after an import that succeeded, so a missing module leaves out the
        // "ok" line and the comparison with the exact text fails.
        if (Shell("/usr/bin/python3 -c 'import xlrd' && echo ok") != "ok\n")
            GTEST_SKIP() << "python3-xlrd is missing";
    }
    // LibreOffice converts the flat ODF file to .xls, then that .xls to CSV. False when it did
    // not.
    bool Convert(const std::string& stem, const std::string& fods)
    {
        // The order matters: ToCsv reads the .xls that FodsToXls leaves behind, and the && keeps
        // it from running when that step returned nothing.
        return !FodsToXls(stem, fods).empty() && ToCsv(stem);
    }
    // LibreOffice's CSV of each sheet of the .xls file (as it shows the cells, UTF-8).
    bool ToCsv(const std::string& stem)
    {
        // Found by stem alone, so this serves a file LibreOffice wrote ("book") and one our export
        // wrote ("ours") alike.
        const std::string xls = folder + "/" + stem + ".xls";
        if (access(xls.c_str(), R_OK) != 0)
            return false;
        // The class name is needed because the two-argument Convert above hides the base class's
        // function of the same name. The last option, -1, makes LibreOffice write one CSV file per
        // sheet, named from the stem and the sheet, for example book-Data.csv; that is the name
        // the script in kPeerDump opens.
        PeerBookTest::Convert({xls}, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1", folder);
        return true;
    }
    // With looks: also each cell's lines and fill and the columns' widths, in the pixels the
    // reader gives them (characters of the first font's exact digit, Arial 10 in both files): a
    // width that we read and write again keeps its pixels, while a count of whole characters
    // could round either way of a half (LibreOffice's 11.535 characters are 85.5 px).
    std::string PeerDump(const std::string& stem, bool looks = false)
    {
        // The script is written out at each call. The ofstream is a temporary, so it is flushed
        // and closed at the end of that statement, before Python starts; a named stream still open
        // at the Shell call could leave the script incomplete on disk.
        const std::string script = folder + "/dump.py";
        std::ofstream(script) << kPeerDump;
        // Left empty without looks, so the command gets no third argument. The script turns its
        // look lines on by counting its arguments, which is why nothing at all may be passed here,
        // not even a zero.
        std::string digit;
        if (looks) {
            // The digit's width in pixels depends on the screen's resolution, so it is measured at
            // the value the screen reports, and at 96 when there is no device context to ask.
            HDC dc = GetDC(nullptr);
            const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
            if (dc)
                ReleaseDC(nullptr, dc);
            char text[32];
            // The leading blank separates this argument from the quoted stem before it. The width
            // goes over with its fraction: the script multiplies it by the column's width in 1/256
            // of a character, divides by 256 and rounds the product once, so a digit rounded here
            // would add an error that grows with the column's width.
            std::snprintf(text, sizeof text, " %.9g", MeasureExactDigitWidth(dpi, u"Arial", 10));
            digit = text;
        }
        // The single quotes keep a folder or stem with blanks together as one argument; digit
        // stays outside them since it brings its own separator.
        return Shell("/usr/bin/python3 '" + script + "' '" + folder + "' '" + stem + "'" + digit);
    }
    // Prints per sheet the heading, the cells row by row, the merges and the hidden rows, and
    // after the last sheet the names, in the same order as the script. It has no counterpart for
    // the script's border, fill and column width lines, so its text can be compared only with a
    // PeerDump made without looks.
    static std::string Dump(CSWorkbook& wb)
    {
        std::ostringstream o;
        for (int i = 0; i < wb.GetSheetCount(); ++i) {
            CSDoc& s = *wb.GetSheet(i);
            // Two states here against the script's three: a sheet xlrd calls "very hidden" would
            // not match. The Secret sheet of kBook, with display set to false, is the hidden one.
            o << booktest::U8(s.GetSheetName()) << (s.IsShown() ? " shown" : " hidden") << "\n";
            // GetLastCell gives the last column and row themselves, not counts, so the loops below
            // run up to and including them.
            int cols = 0, rows = 0;
            s.GetLastCell(cols, rows);
            for (int row = 0; row <= rows; ++row)
                for (int col = 0; col <= cols; ++col) {
                    // FindCell takes the row first, while the printed line and CSRange put the
                    // column first. The casts narrow to 16 bits for the row and 8 for the column,
                    // which covers the 65536 rows and 256 columns of an .xls sheet.
                    CSCell* cell = s.FindCell(WORD(row), BYTE(col));
                    // Drops positions without a cell and cells that carry only a format, as the
                    // script skips xlrd's empty and blank types. Without this the covered cells of
                    // a merged region could add lines that the script does not print.
                    if (!cell || cell->IsValueEmpty())
                        continue;
                    // The letters are the script's: n, b, s and e. Empty values are already gone,
                    // so the last branch takes what is neither logical, number nor text as an
                    // error. Dates have no letter of their own and print as their serial number:
                    // 2023-03-15 in C2 gives "2,1 n 45000 | 2023-03-15".
                    const CCCellValue& v = cell->GetValue();
                    std::string kind = "n", value;
                    char num[40];
                    if (v.IsLogical()) {
                        kind = "b";
                        value = v.IsTrue() ? "TRUE" : "FALSE";
                    } else if (v.IsNumber()) {
                        // The same conversion as in the script, so equal doubles give equal text.
                        // Fifteen significant digits leave out the last bits of a double, where
                        // two programs may differ after the same sum. The longest result, with
                        // sign, point and exponent, is 22 characters and fits the buffer.
                        std::snprintf(num, sizeof num, "%.15g", v.GetDouble());
                        value = num;
                    } else if (v.IsText()) {
                        kind = "s";
                        value = booktest::U8(v.GetText().view());
                    } else {
                        kind = "e";
                        value = booktest::U8(v.PrintText(cells::invariant_LCTX, 2));
                    }
                    CSFormat f;
                    cell->GetDisplayFormat(f, false);
                    const CSCellFormat& r = f.Record();
                    // The words and their order must be those of the script. The codes differ
                    // though: centred is 1 here and 2 in the file's records that xlrd returns. The
                    // italic bit counts only when the format sets that property at all.
                    std::string look = std::string(r.IsBold() ? "bold " : "") +
                                       (r.IsSet(CSCF_ITALIC) && (r.style & 2) ? "italic " : "") +
                                       (r.GetHAlign() == 1 ? "centred " : "");
                    // Each word brings a blank behind it, so one blank is left over at the end,
                    // which the script removes with strip(). B3 of Data thus ends in "| bold red
                    // bold italic".
                    if (!look.empty())
                        look.pop_back();
                    o << " " << col << "," << row << " " << kind << " " << value << " | "
                      << booktest::U8(cell->GetValueString(*s.ctx())) << " " << look << "\n";
                }
            // Regions are printed in the order the sheet holds them, as the script prints them in
            // xlrd's order. That works here because the Data sheet has a single one, A4:C5; with
            // several regions the two orders could differ, and the test of merged blanks sorts
            // both sides for that reason.
            for (const CSRange& m : s.GetMergedRegions())
                o << " merge " << booktest::U8(PrintRange(m)) << "\n";
            // Counted from 0, unlike the merges, which print as cell names: the sixth row of Data
            // gives "hidden row 5" in both outputs. Rows below the last cell are not looked at.
            for (int row = 0; row <= rows; ++row)
                if (s.IsRowHidden(row))
                    o << " hidden row " << row << "\n";
        }
        // The script sorts its names, while these are printed as GetNameList returns them, so the
        // comparison also rests on that order. For kBook the expected lines are "name Prices
        // Data!A1:A3" and "name Rate Other!B2:B2".
        std::vector<std::u16string> names;
        wb.GetNameManager().GetNameList(names);
        for (const auto& n : names) {
            // Used without a null check because the name has just come from the same manager's
            // list.
            const CSNamedRegion* item = wb.GetNameManager().FindName(n);
            o << "name " << booktest::U8(n);
            for (int i = 0; i < item->areas.GetCount(); ++i) {
                // An area can get its sheet in two ways: from the name's own sheet index, if that
                // is not negative, or from a 3D reference, whose sheet id then takes precedence.
                // One is an index for GetSheet and the other an id for GetSheetById, and they must
                // not be mixed up. The type is tested before the cast, which is valid for RK_3D
                // references alone.
                const CCRef* ref = item->areas.GetAt(i);
                const CSDoc* on = item->sheet >= 0 ? wb.GetSheet(item->sheet) : nullptr;
                if (ref->GetType() == RK_3D)
                    on = wb.GetSheetById(WORD(static_cast<const CCRef3D*>(ref)->GetSheetId()));
                // A single cell also prints with both corners, as in Other!B2:B2, because the
                // script writes its ranges that way. If no sheet was found, the "?" keeps the null
                // pointer from being used and shows up as a difference in the comparison.
                CSRange r{};
                ref->GetRect(r.left, r.top, r.right, r.bottom);
                o << " " << (on ? booktest::U8(on->GetSheetName()) : "?") << "!" << booktest::U8(PrintRange(r));
            }
            o << "\n";
        }
        return o.str();
    }
    // Takes zero-based, inclusive edges and prints both corners: left 0, top 3, right 2, bottom 4
    // becomes A4:C5. xlrd's lower and right edges are one past the end, hence the different
    // arithmetic in the script for the same text.
    static std::u16string PrintRange(const CSRange& m)
    {
        auto cell = [](int col, int row) {
            std::u16string s;
            // Column letters are a base 26 without a zero, so 1 is subtracted before each
            // remainder and division. The last letter comes out first and is therefore inserted at
            // the front. Column 27 starts with c = 28: remainder 1 gives B, c becomes 1, which
            // gives A, and the name is AB. Column 25 gives Z and stops.
            for (int c = col + 1; c; c = (c - 1) / 26)
                s.insert(s.begin(), char16_t(u'A' + (c - 1) % 26));
            // The digits are plain ASCII, so widening them one by one through the iterators gives
            // the right UTF-16 text.
            const std::string digits = std::to_string(row + 1);
            return s + std::u16string(digits.begin(), digits.end());
        };
        return cell(m.left, m.top) + u":" + cell(m.right, m.bottom);
    }
};

} // namespace

// Works in three stages on one workbook: our reading against the peers' dump, the formulas against
// a fixed list, and the file we save against the dump of LibreOffice's file. The last stage
// compares the peers with themselves, so it does not depend on Dump and can take in borders, fills
// and widths as well.
TEST_F(ExcelPeerImport, ALibreOfficeWorkbookReadsAsXlrdAndLibreOfficeReadIt)
{
    if (!Convert("book", kBook))
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    const std::string theirs = PeerDump("book");
    // Kept for the end of the test, where the same script run on our saved file must give the same
    // text.
    const std::string theirLooks = PeerDump("book", true);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(folder + "/book.xls")));
    EXPECT_EQ(Dump(*wb), theirs);
    // The formulas as the flat file gives them, in the engine's syntax (regions with "..", "&" as
    // CONCATENATE).
    const struct {
        // Zero-based like the dump's cell lines: {3, 0} is D1 and {1, 6} is B7. The list holds all
        // nine formulas of the Data sheet, and the Gnumeric check below relies on its length.
        int col, row;
        const char* formula;
    } formulas[] = {
        {3, 0, "A1*2"}, {3, 1, "SUM(A1..A2)"}, {2, 2, "IF(A1>1,\"big\",\"small\")"}, {3, 2, "Other!A1+1"},
        {3, 3, "SUM(Prices)"}, {3, 4, "Rate*2"}, {1, 6, "CONCATENATE(A1,\"x\")"}, {2, 6, "ROUND(A7/3,2)"}, {3, 6, "1/0"},
    };
    CSDoc& data = *wb->GetSheet(0);
    for (const auto& f : formulas) {
        CSCell* cell = data.FindCell(WORD(f.row), BYTE(f.col));
        // An ASSERT, since the next line dereferences the formula. The message names the expected
        // formula, which tells the table's rows apart.
        ASSERT_TRUE(cell && cell->GetFormula()) << f.formula;
        EXPECT_EQ(booktest::U8(cell->GetFormula()->PrintText(*data.ctx())), f.formula);
    }

    // Written again by us, the peers read the same.
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(folder + "/ours.xls")));
    // From here on only the saved file counts; the workbook in memory is no longer used.
    Close(wb);
    // Has to come before both PeerDump calls, because the script opens ours-Data.csv and its
    // siblings. The stem itself does not appear in the dump, so the texts for "ours" and "book"
    // can be equal.
    ASSERT_TRUE(ToCsv("ours"));
    EXPECT_EQ(PeerDump("ours"), theirs);
    EXPECT_EQ(PeerDump("ours", true), theirLooks);
    // And the formulas of both files print alike in Excel's syntax (Gnumeric printing them), but
    // for the concatenation operator, which arrives as the function.
    if (access("/usr/bin/ssconvert", X_OK) == 0) {
        // Both maps go from a cell to its formula text as Gnumeric prints it, so a difference
        // comes from the files and not from two ways of printing.
        const auto source = xlspeer::GnumericFormulas(folder + "/book.xls", "Data", folder);
        const auto ours = xlspeer::GnumericFormulas(folder + "/ours.xls", "Data", folder);
        // Stops the test when Gnumeric returned fewer or more formulas than the table has. An
        // empty map would otherwise pass, as the loop would have nothing to compare.
        ASSERT_EQ(source.size(), std::size(formulas));
        for (const auto& [at, text] : source) {
            ASSERT_TRUE(ours.count(at)) << text;
            EXPECT_EQ(ours.at(at), text == "A1&\"x\"" ? "concatenate(A1,\"x\")" : text);
        }
    }
}

// In the 1904 system a day's serial is 1462 lower than in the 1900 system: 2023-03-15 is stored as
// 43538 instead of 45000. Read without the workbook's date system, that number would show as
// 2019-03-14. Both the stored serial and the shown text are part of the compared line, so a shift
// in either fails.
TEST_F(ExcelPeerImport, DatesOfA1904WorkbookKeepTheirDays)
{
    // The second date, 1904-01-02, lies one day after the null date and so has the serial 1. The
    // plain 7 beside it must stay 7, which shows that numbers without a date format are left as
    // they are.
    const std::string fods = R"fods(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:date-style style:name="ND"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<style:style style:name="cD" style:family="table-cell" style:data-style-name="ND"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:calculation-settings><table:null-date table:date-value="1904-01-01"/></table:calculation-settings>
<table:table table:name="Days">
<table:table-row>
<table:table-cell office:value-type="date" office:date-value="2023-03-15" table:style-name="cD"/>
<table:table-cell office:value-type="date" office:date-value="1904-01-02" table:style-name="cD"/>
<table:table-cell office:value-type="float" office:value="7"/>
</table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
)fods";
    if (!Convert("days", fods))
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    const std::string theirs = PeerDump("days");
    // Makes sure the peers really show the day as a date. Without it, a conversion that lost the
    // date format could give the same wrong text on both sides and pass.
    ASSERT_NE(theirs.find("2023-03-15"), std::string::npos) << theirs;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(folder + "/days.xls")));
    EXPECT_EQ(Dump(*wb), theirs);
    Close(wb);
}

// Checks records that kBook does not contain. The expected values are written out here instead of
// coming from the dump script, which prints neither validation rules, notes nor page setup.
TEST_F(ExcelPeerImport, SharedAndArrayFormulasRulesNotesAndPageSetupOfLibreOffice)
{
    // LibreOffice writes the filled-down formulas of B1:B5 as one shared formula and D1:D2 as
    // an array formula.
    const std::string fods = R"fods(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" xmlns:ooo="http://openoffice.org/2004/office" xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="29.7cm" fo:page-height="21cm" style:print-orientation="landscape" fo:margin-left="2cm" fo:margin-right="2cm" fo:margin-top="1.5cm" fo:margin-bottom="1.5cm"/></style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="pm1"><style:header><style:region-left><text:p>Left head</text:p></style:region-left><style:region-right><text:p>Page <text:page-number>1</text:page-number></text:p></style:region-right></style:header></style:master-page></office:master-styles>
<office:body><office:spreadsheet>
<table:content-validations><table:content-validation table:name="val1" table:condition="of:cell-content-is-in-list(&quot;ab&quot;;&quot;cd&quot;)" table:allow-empty-cell="true" table:base-cell-address="Rows.C1"/></table:content-validations>
<table:table table:name="Rows">
<table:table-row><table:table-cell office:value-type="float" office:value="1"/><table:table-cell table:formula="of:=[.A1]*10" office:value-type="float" office:value="10"/><table:table-cell table:content-validation-name="val1" office:value-type="string"><text:p>ab</text:p></table:table-cell><table:table-cell table:number-matrix-columns-spanned="1" table:number-matrix-rows-spanned="2" table:formula="of:=[.A1:.A2]*2" office:value-type="float" office:value="2"/></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="2"/><table:table-cell table:formula="of:=[.A2]*10" office:value-type="float" office:value="20"/><table:table-cell office:value-type="string"><office:annotation><dc:creator>Ann</dc:creator><text:p>note here</text:p></office:annotation><text:p>c</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="4"/></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="3"/><table:table-cell table:formula="of:=[.A3]*10" office:value-type="float" office:value="30"/></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="4"/><table:table-cell table:formula="of:=[.A4]*10" office:value-type="float" office:value="40"/></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="5"/><table:table-cell table:formula="of:=[.A5]*10" office:value-type="float" office:value="50"/></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
)fods";
    if (!Convert("rows", fods))
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(folder + "/rows.xls")));
    CSDoc& s = *wb->GetSheet(0);
    // Each cell of a shared formula must come out with its own formula, moved to its row: B3 reads
    // A3*10 and holds 30.
    for (int row = 0; row < 5; ++row) {
        CSCell* cell = s.FindCell(WORD(row), 1);
        ASSERT_TRUE(cell && cell->GetFormula()) << row;
        EXPECT_EQ(booktest::U8(cell->GetFormula()->PrintText(*s.ctx())), "A" + std::to_string(row + 1) + "*10");
        EXPECT_EQ(cell->GetValue().GetDouble(), 10.0 * (row + 1));
    }
    // The array formula over two cells, which the engine does not calculate, leaves them its
    // cached results.
    for (int row = 0; row < 2; ++row) {
        // Column 3 is D. Its cells must hold 2 and 4 as plain values, with no formula left in
        // either, not even in D1 where the array starts.
        CSCell* cell = s.FindCell(WORD(row), 3);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->GetFormula(), nullptr) << row;
        EXPECT_EQ(cell->GetValue().GetDouble(), 2.0 * (row + 1));
    }
    // GetValidationRule takes the column first, so (2, 0) is C1, while FindCell(1, 2) below takes
    // the row first and is C2.
    const CSValidationRule* rule = s.GetValidationRule(2, 0);
    ASSERT_NE(rule, nullptr);
    // A list condition arrives as a formula: one comparison with the cell per entry, joined by OR.
    // The ISBLANK part stands for allow-empty-cell="true" in the flat file.
    EXPECT_EQ(booktest::U8(rule->formula1), "=OR(ISBLANK(C1),OR(C1=\"ab\",C1=\"cd\"))");
    CSCell* noted = s.FindCell(1, 2);
    ASSERT_TRUE(noted && noted->GetComment());
    EXPECT_EQ(booktest::U8(noted->GetComment()->GetText()), "note here");
    // Index 0 is the left part of the header and 2 the right one. The page number, a field in the
    // flat file, must arrive as the code &P and not as the 1 that stood in its place.
    EXPECT_EQ(booktest::U8(s.GetHeader().text[0].GetString()), "Left head");
    EXPECT_EQ(booktest::U8(s.GetHeader().text[2].GetString()), "Page &P");
    EXPECT_EQ(s.GetOrientation(), 2);
    // The file's margins (LibreOffice adds the header's room to the top one), rounded to pixels:
    // the page's left, top, right and bottom, which the landscape sheet keeps turned as for a
    // portrait page.
    EXPECT_EQ(s.GetMargins(), (std::array<int, 4>{146, 76, 132, 76}));
    // GetPrintableRect gives the margins as they lie on the landscape sheet, which checks the
    // turned order above: the first of the four values, 146, is the sheet's top margin. The 2 cm
    // at the sides are 0.787 inch, or 75.6 pixels at 96 to the inch, rounded to 76.
    CSPageRect printed;
    s.GetPrintableRect(printed, 0);
    EXPECT_EQ(printed.left, 76);
    EXPECT_EQ(printed.top, 146);
    // Its header and footer distances (0.59 in), which our file carries on.
    EXPECT_EQ(s.GetHeader().offset, 57);
    // At 96 pixels to the inch, 0.59 inch is 56.6 pixels, hence 57 for the header and the footer
    // alike.
    EXPECT_EQ(s.GetFooter().offset, 57);
    // Written again, LibreOffice reads the side margins it wrote (2 cm, not the 1.98 cm of whole
    // pixels). It sets the top and bottom ones from the header and footer room of page setup.
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(folder + "/ours.xls")));
    Close(wb);
    // Both files go back through the same LibreOffice filter, so its own rounding affects them
    // equally and the margins can be compared as exact strings. The output goes to a folder of its
    // own, where each file keeps its stem.
    PeerBookTest::Convert({folder + "/rows.xls", folder + "/ours.xls"}, "fods", folder + "/back");
    // Takes the first page layout in the file and prints its left and right margins. They are
    // sorted so that the order of the attributes does not matter, and the script prints None where
    // no layout is found.
    const std::string margins =
        "import re,sys\n"
        "t=open(sys.argv[1],encoding='utf-8').read()\n"
        "m=re.search(r'<style:page-layout-properties[^>]*>',t)\n"
        "print(sorted(re.findall(r'fo:margin-(?:left|right)=\"[^\"]*\"',m.group(0))) if m else None)\n";
    std::ofstream(folder + "/margins.py") << margins;
    const std::string theirs = Shell("/usr/bin/python3 '" + folder + "/margins.py' '" + folder + "/back/rows.fods'");
    // Needed before the comparison: two outputs of None, or two empty ones, would be equal and
    // prove nothing.
    ASSERT_NE(theirs.find("margin-left"), std::string::npos) << theirs;
    EXPECT_EQ(Shell("/usr/bin/python3 '" + folder + "/margins.py' '" + folder + "/back/ours.fods'"), theirs);
    // Our own reader must also get the same pixels from the file we wrote, so a read and a save do
    // not move the margins or the header distance.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(folder + "/ours.xls")));
    EXPECT_EQ(back->GetSheet(0)->GetHeader().offset, 57);
    EXPECT_EQ(back->GetSheet(0)->GetMargins(), (std::array<int, 4>{146, 76, 132, 76}));
    Close(back);
}

// LibreOffice writes the blanks of a merged region as MULBLANK records before its MERGEDCELLS:
// each region arrives merged as xlrd reads it, shown with its anchor's format.
TEST_F(ExcelPeerImport, MergedFormattedBlanksOfLibreOfficeFormatTheirRegion)
{
    // Row 2 holds two regions with a plain cell between them: B2:D3, filled, bold and with lines
    // on all sides but without any value, then E2 with 1, then F2:H2 with "Head" in italics over a
    // double line. The first region therefore consists of nothing but formatted blanks.
    const std::string fods = R"fods(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="cA" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00" fo:border="0.74pt solid #000000"/><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="cB" style:family="table-cell"><style:table-cell-properties fo:border-bottom="2.6pt double #000000"/><style:text-properties fo:font-style="italic"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="S">
<table:table-row><table:table-cell/></table:table-row>
<table:table-row><table:table-cell/><table:table-cell table:style-name="cA" table:number-columns-spanned="3" table:number-rows-spanned="2"/><table:covered-table-cell table:style-name="cA" table:number-columns-repeated="2"/><table:table-cell office:value-type="float" office:value="1"/><table:table-cell table:style-name="cB" office:value-type="string" table:number-columns-spanned="3"><text:p>Head</text:p></table:table-cell><table:covered-table-cell table:style-name="cB" table:number-columns-repeated="2"/></table:table-row>
<table:table-row><table:table-cell/><table:covered-table-cell table:style-name="cA" table:number-columns-repeated="3"/></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
)fods";
    if (!Convert("merged", fods))
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    // The file is what the test is about: blanks inside a region, their MERGEDCELLS later.
    const auto streams = booktest::ReadStreams(folder + "/merged.xls", {u"Workbook"});
    // An ASSERT, because at() below throws when the stream is not there.
    ASSERT_EQ(streams.count(u"Workbook"), 1u);
    biff::RecordWalker walk(streams.at(u"Workbook"), 0);
    biff::Record r;
    std::vector<WORD> order;
    // Keeps just the two record types whose order matters, in the order of the stream: 0x00BE is
    // MULBLANK and 0x00E5 is MERGEDCELLS.
    while (walk.Next(r))
        if (r.id == 0x00BE || r.id == 0x00E5)
            order.push_back(r.id);
    // front() and back() on an empty vector are undefined, so this must stop the test first. The
    // two checks after it confirm the premise: blanks come first and a MERGEDCELLS record last. If
    // LibreOffice wrote them otherwise, the rest would pass without testing the intended case.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), 0x00BE);
    EXPECT_EQ(order.back(), 0x00E5);

    // Prints left, top, right and bottom, zero-based and inclusive; xlrd's end values are one past
    // the edge, hence the two subtractions. Sorting by row and then column gives an order that
    // does not depend on how the file lists its regions.
    const std::string script = folder + "/merges.py";
    std::ofstream(script) << "import sys, xlrd\n"
                             "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                             "for r1, r2, c1, c2 in sorted(s.merged_cells, key=lambda m: (m[0], m[2])):\n"
                             "    print(c1, r1, c2 - 1, r2 - 1)\n";
    const std::string theirs = Shell("/usr/bin/python3 '" + script + "' '" + folder + "/merged.xls'");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(folder + "/merged.xls")));
    CSDoc& s = *wb->GetSheet(0);
    std::vector<CSRange> regions = s.GetMergedRegions();
    // The same key as in the script, top before left, so the two lists line up.
    std::sort(regions.begin(), regions.end(),
              [](const CSRange& a, const CSRange& b) { return std::tie(a.top, a.left) < std::tie(b.top, b.left); });
    std::string ours;
    for (const CSRange& m : regions)
        ours += std::to_string(m.left) + " " + std::to_string(m.top) + " " + std::to_string(m.right) + " " +
                std::to_string(m.bottom) + "\n";
    EXPECT_EQ(ours, theirs);
    // Fixes the expected regions as well, since two empty strings would also have been equal. "1 1
    // 3 2" is B2:D3 and "5 1 7 1" is F2:H2.
    EXPECT_EQ(ours, "1 1 3 2\n5 1 7 1\n");
    // Sums up a cell's displayed format in words: bold or plain, then italic, filled and the
    // numbers of the sides that have a line. Here "plain" means not bold, so "plain italic" is a
    // valid result, and "none" stands for a position without a cell.
    auto look = [&](int col, int row) {
        CSCell* c = s.FindCell(WORD(row), BYTE(col));
        if (!c)
            return std::string("none");
        CSFormat f;
        c->GetDisplayFormat(f, false);
        const CSCellFormat& rec = f.Record();
        std::string out = rec.IsBold() ? "bold" : "plain";
        if (rec.IsSet(CSCF_ITALIC) && (rec.style & 2))
            out += " italic";
        if (rec.IsSet(CSCF_BACKGROUND))
            out += " filled";
        // The side numbers go from 0 to 3, and 3 is the bottom: F2, whose style has a bottom line
        // alone, gives "plain italic 3".
        for (int side = 0; side < 4; ++side)
            if (rec.GetBorderStyle(side))
                out += " " + std::to_string(side);
        return out;
    };
    // The anchor B2 has no value, yet it must exist as a cell and show the whole format of its
    // style. If the blanks were lost when the region was merged, the result would be "none" or
    // lack some of its parts.
    EXPECT_EQ(look(1, 1), "bold filled 0 1 2 3");
    EXPECT_EQ(look(5, 1), "plain italic 3");
    EXPECT_EQ(Text(s, 5, 1), u"Head");
    EXPECT_EQ(look(4, 1), "plain") << "the cell between the regions keeps its own";
    EXPECT_EQ(Text(s, 4, 1), u"1");
    Close(wb);
}
