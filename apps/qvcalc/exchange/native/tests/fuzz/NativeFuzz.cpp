// The native sheet command stream and the "Objects" stream's workbook section over any bytes.
// The first byte picks the route: 0 the bytes as one sheet's command stream (what reads must
// write again), 1 the bytes as the "Objects" stream of a three-sheet workbook, applied. Damage
// must end in an archive exception, never a crash, a hang or a large allocation.
#include "apps/qvcalc/exchange/native/RWExchange.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/ObjectsSection.h"
#include "apps/qvcalc/model/workbook/ObjectsStream.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstdint>
#include <vector>

namespace {

int Quiet(LPCWSTR, UINT, UINT)
{
    return IDOK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    qvmfc::SetMessageBoxHook(Quiet);
    std::vector<BYTE> body(data + 1, data + size);
    CSWorkbook* wb = new CSWorkbook;
    wb->InitSheets(3);
    try {
        if (data[0] % 2 == 0) {
            CMemFile in(body.data(), UINT(body.size()));
            CArchive ar(&in, CArchive::load | CArchive::bNoFlushOnDelete);
            ReadSheetCommandStream(ar, *wb->GetSheet(0));
            CMemFile out(1024);
            CArchive back(&out, CArchive::store | CArchive::bNoFlushOnDelete);
            WriteSheetCommandStream(back, *wb->GetSheet(0), 0);
            back.Close();
        } else {
            CSObjectsScan scan;
            ScanObjectsStream(body, wb->GetSheetCount(), scan);
            std::vector<CSDoc*> sheets;
            for (int i = 0; i < wb->GetSheetCount(); ++i)
                sheets.push_back(wb->GetSheet(i));
            for (const auto& [type, record] : scan.content.sheetRecordsRead)
                ApplySheetObjectRecord(type, record, sheets);
        }
    } catch (CException* e) {
        e->Delete();
    }
    wb->OnCloseDocument();
    qvmfc::SetMessageBoxHook(nullptr);
    return 0;
}
