// Cell blocks over any bytes, read into a sheet that already holds cells, line records and a
// merged region. The first byte picks the reader: 0 a clipboard paste (header and all levels),
// 1 and 2 the block as tab text (16-bit) and comma text (8-bit), 3 an undo snapshot with its
// line records (the second byte picks the action), 4 the cells' level alone, transposed. Damage
// must end in an archive exception or a refusal, never a crash, a hang or a large allocation.
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstdint>
#include <vector>

namespace {

int Quiet(LPCWSTR, UINT, UINT)
{
    return IDOK;
}

const int kActions[] = {10094, 10098, 10099, 10105, 10120, 10135, 10450, 10453, 37205, -37206};

void Run(CSDoc& sheet, int which, int extra, std::vector<BYTE>& body)
{
    CMemFile file(body.data(), UINT(body.size()));
    CArchive ar(&file, CArchive::load);
    CSCellTransfer t;
    switch (which) {
    case 0:
        t.target = {2, 2, 2, 2};
        t.transpose = extra & 1;
        t.pasteKind = (extra >> 1) % 7;
        sheet.ReadRangeNative(ar, t);
        break;
    case 1:
    case 2: {
        CMemFile out;
        CArchive w(&out, CArchive::store);
        t.clipboardFormat = which == 1 ? 13 : 0;
        which == 1 ? sheet.ExportTabText(ar, w, t) : sheet.ExportCommaText(ar, w, t);
        w.Close();
        break;
    }
    case 3: {
        const CSRange whole{0, 0, sheet.GetLastColumn(), sheet.GetLastRow()};
        const CSRange ranges[] = {whole, {0, 0, 3, 3}, {0, 0, 4, sheet.GetLastRow()}, {0, 1, sheet.GetLastColumn(), 5}};
        const int action = kActions[size_t(extra) % std::size(kActions)];
        sheet.RestoreRangeSnapshot(ar, ranges[size_t(extra / 16) % std::size(ranges)], action, extra & 1);
        break;
    }
    default:
        t.source = {0, 0, 2 + extra % 3, 2 + extra % 5};
        t.target = {1, 1, 9, 12};
        t.transpose = extra & 1;
        t.pasteKind = extra & 2 ? 5 : 0;
        sheet.CSDataTable::ReadRangeNative(ar, t);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    qvmfc::SetMessageBoxHook(Quiet);
    CSWorkbook* wb = new CSWorkbook;
    if (CSDoc* sheet = wb->GetSheetCount() > 0 ? wb->GetSheet(0) : nullptr) {
        wb->MakeFormatTablesCurrent();
        sheet->SetCellText(0, 0, u"1");
        sheet->SetCellText(1, 1, u"=A1*2");
        sheet->SetCellText(3, 3, u"text");
        sheet->MergeCells({3, 3, 4, 4}, nullptr);
        sheet->CSViewTable::SetColumnWidth(1, 120);
        sheet->CSViewTable::SetRowHeight(2, 40);
        std::vector<BYTE> body(data + 2, data + size);
        try {
            Run(*sheet, data[0] % 5, data[1], body);
        } catch (CException* e) {
            e->Delete();
        }
    }
    wb->OnCloseDocument();
    return 0;
}
