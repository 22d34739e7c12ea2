// Writes the main job's sample workbook through the workbook's own save: one sheet with text,
// a number, a percentage, a date and formulas (one of them on the date).
// Usage: qvcalc_make_sample <file.qzs> <text file>; the text file receives each cell's shown
// text, row by row.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "platform/mfc/CString.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The sheet stem without the language library.
BOOL Strings(HINSTANCE, UINT id, std::u16string& out)
{
    if (id != CSSTR_SHEET_STEM)
        return FALSE;
    out = u"Sheet";
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file.qzs> <text file>\n", argv[0]);
        return 2;
    }
    qvmfc::SetStringLoader(Strings);
    CSAppSettings::Get().worksheetCount = 1;
    auto* book = new CSWorkbook;
    if (!book->OnNewDocument()) {
        std::fprintf(stderr, "could not make a workbook\n");
        return 1;
    }
    CSDoc* sheet = book->GetSheet(0);
    const char16_t* cells[][2] = {
        {u"Item", u"Amount"}, {u"Apples", u"1234.5"}, {u"Pears", u"25%"}, {u"Delivered", u"3/14/2025"},
        {u"Total", u"=B2*2"}, {u"Next day", u"=B4+1"},
    };
    for (int row = 0; row < int(std::size(cells)); ++row)
        for (int col = 0; col < 2; ++col)
            sheet->SetCellText(col, row, cells[row][col]);
    std::string lines;
    for (int row = 0; row < int(std::size(cells)); ++row) {
        for (int col = 0; col < 2; ++col) {
            CSCell* cell = sheet->FindCell(WORD(row), BYTE(col));
            lines += (col ? " " : "") + (cell ? qvwin::ToUtf8(cell->GetValueString(*sheet->ctx())) : std::string());
        }
        lines += "\n";
    }
    const BOOL saved = book->OnSaveDocument(CString(qvwin::FromUtf8(argv[1]).c_str()));
    book->OnCloseDocument();
    if (!saved) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary) << lines;
    return 0;
}
