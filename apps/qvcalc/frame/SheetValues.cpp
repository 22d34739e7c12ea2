#include "apps/qvcalc/frame/SheetValues.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"
#include "apps/qvcalc/model/sheet/CellTransfer.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/OleIdl.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Table.h"

#include <algorithm>

bool GetLastUsedCell(CSTable& sheet, int& col, int& row)
{
    int lastCol = 0, lastRow = 0;
    sheet.GetLastCell(lastCol, lastRow);
    const bool known = lastCol >= 0 && lastCol < sheet.GetColumnCounterSize() && sheet.GetColumnCount(lastCol) != 0 &&
                       lastRow >= 0 && lastRow < sheet.GetRowCounterSize() && sheet.HasCellsInRow(lastRow);
    if (!known) {
        col = lastCol;
        row = lastRow;
        return false;
    }
    // Whether the cell holds formula text or sets a format attribute: the format first, which
    // costs less than reading the cell's text again as it was typed.
    auto used = [&](const CSCell& cell) {
        CSFormat f;
        cell.GetFormat(f);
        return !f.Engine().IsEmpty() || (f.Record().flags & CSCF_ATTRIBUTES) || cell.IsFormulaText(*sheet.GetCTX());
    };
    // From the last row up and, in each row, from the last column left: the first used cell of
    // the lowest row sets the row, and rows above it can only move the column further right.
    col = row = 0;
    bool found = false;
    for (int r = lastRow; r >= 0; --r) {
        if (!sheet.HasCellsInRow(r))
            continue;
        for (int c = lastCol; c > (found ? col : -1); --c) {
            if (sheet.GetColumnCount(c) == 0)
                continue;
            const CSCell* cell = sheet.FindCell(WORD(r), BYTE(c));
            if (!cell || !used(*cell))
                continue;
            if (!found)
                row = r;
            found = true;
            col = c;
            break;
        }
        if (found && col == lastCol)
            break;
    }
    return true;
}

bool PasteRangeFromClipboard(CSClipboardFormats& request, CDocument* doc)
{
    auto* book = dynamic_cast<CSWorkbook*>(doc);
    if (!book || request.GetFormats().empty())
        return false;
    const int index = book->GetActiveSheetIndex();
    CSDoc* sheet = index >= 0 && index < book->GetSheetCount() ? book->GetSheet(index) : nullptr;
    if (!sheet)
        return false;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return false;
    FORMATETC fe{CLIPFORMAT(request.GetFormats().front().format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    const bool offered = data->QueryGetData(&fe) == S_OK;
    data->Release();
    if (!offered)
        return false;
    const int* t = request.GetTarget();
    CSCellTransfer transfer;
    transfer.mask = 15;
    // The sheet reads the block within one session and reports a damaged one itself.
    sheet->PasteFromClipboard(CSRange{t[0], t[1], t[2], t[3]}, transfer);
    return true;
}

int VariantToDouble(double& out, const VARIANT& value)
{
    out = 0.0;
    if (value.vt == VT_BSTR)
        return 0;
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantCopy(&copy, &value)))
        return 0;
    // A value without a number stays as it was and reads as 0.0.
    if (SUCCEEDED(VariantChangeType(&copy, &copy, 0, VT_R8)) && copy.vt == VT_R8)
        out = copy.dblVal;
    VariantClear(&copy);
    return 1;
}

int VariantToString(const VARIANT& value, std::u16string& out)
{
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantCopy(&copy, &value)))
        return 0;
    int result = 0;
    if (SUCCEEDED(VariantChangeType(&copy, &copy, 0, VT_BSTR)) && copy.vt == VT_BSTR) {
        const char16_t* text = copy.bstrVal ? reinterpret_cast<const char16_t*>(copy.bstrVal) : u"";
        out.assign(text, std::char_traits<char16_t>::length(text));
        result = 1;
    }
    VariantClear(&copy);
    return result;
}
