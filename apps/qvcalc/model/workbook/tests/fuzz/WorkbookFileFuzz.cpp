// The native workbook file over any bytes. The first byte picks the route: 0 the whole file
// through the open command, 1 the bytes as the "Workbook" stream of a compound file, 2 the
// "Objects" stream's framing alone, 3 the "Pivots" reader alone, 4 one sheet record of the
// "Objects" stream (the next byte picks conditional formats of cells, of lines, validations or the
// auto-filter) applied to a workbook of two sheets. Damage must end in a refused open (a fresh workbook) or an
// archive exception, never a crash, a hang or a large allocation.
#include "apps/qvcalc/model/pivot/PivotTable.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/ObjectsSection.h"
#include "apps/qvcalc/model/workbook/ObjectsStream.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

int Quiet(LPCWSTR, UINT, UINT)
{
    return IDOK;
}

std::string TempPath()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/qvcalc-fuzz-" + std::to_string(getpid()) + ".qzs";
}

void OpenFile(const std::string& path)
{
    CSWorkbook* wb = new CSWorkbook;
    wb->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str()));
    // Whatever was read must write again.
    const std::string out = path + ".out";
    wb->OnSaveDocument(CString(qvwin::FromUtf8(out).c_str()));
    std::remove(out.c_str());
    wb->OnCloseDocument();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    qvmfc::SetMessageBoxHook(Quiet);
    const int which = data[0] % 5;
    const std::vector<BYTE> body(data + 1, data + size);
    const std::string path = TempPath();
    if (which == 0) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));
        OpenFile(path);
    } else if (which == 1) {
        std::remove(path.c_str());
        IStorage* stg = nullptr;
        const std::u16string wide = qvwin::FromUtf8(path);
        if (SUCCEEDED(StgCreateDocfile(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg))) {
            IStream* stream = nullptr;
            if (SUCCEEDED(stg->CreateStream(u"Workbook", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                            &stream))) {
                ULONG written = 0;
                if (!body.empty())
                    stream->Write(body.data(), ULONG(body.size()), &written);
                stream->Release();
            }
            stg->Commit(0);
            stg->Release();
            OpenFile(path);
        }
    } else if (which == 2) {
        try {
            CSObjectsScan scan;
            ScanObjectsStream(body, 3, scan);
        } catch (CException* e) {
            e->Delete();
        }
    } else if (which == 4) {
        static const WORD types[4] = {272, kObjectsLineConditions, 273, 552};
        if (!body.empty()) {
            CSAppSettings::Get().worksheetCount = 2;
            CSWorkbook* wb = new CSWorkbook;
            std::vector<CSDoc*> sheets;
            for (int i = 0; i < wb->GetSheetCount(); ++i)
                sheets.push_back(wb->GetSheet(i));
            try {
                ApplySheetObjectRecord(types[body[0] % 4], std::span<const BYTE>(body).subspan(1), sheets);
                // What was read must write again.
                for (size_t i = 0; i < sheets.size(); ++i)
                    (void)BuildSheetObjectRecords(*sheets[i], int(i));
            } catch (CException* e) {
                e->Delete();
            }
            wb->OnCloseDocument();
        }
    } else {
        try {
            CSPivotList list;
            ReadPivots(list, body, nullptr, nullptr);
            // What reads back must write again.
            (void)WritePivots(list);
        } catch (CException* e) {
            e->Delete();
        }
    }
    std::remove(path.c_str());
    qvmfc::SetMessageBoxHook(nullptr);
    return 0;
}
