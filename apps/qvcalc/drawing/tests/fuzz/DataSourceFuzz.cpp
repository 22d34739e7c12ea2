// The chart data source's stream over any bytes: the first byte picks the stream version (odd:
// the 8-bit text form), the rest is the stream. A damaged stream is refused, never a crash, a
// hang or an allocation beyond the stream's size.
#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/WinUser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 64 * 1024)
        return 0;
    qvmfc::SetMessageBoxHook([](LPCWSTR, UINT, UINT) { return IDOK; });
    static CSWorkbook* book = [] {
        auto* wb = new CSWorkbook;
        wb->GetSheet(0)->SetCellText(0, 0, u"1");
        return wb;
    }();
    IQVDataSource* source = calcdraw::CreateSheetDataSource(book);
    calcdraw::SetStreamVersion(source, (data[0] & 1) ? 4 : 5);
    IStream* stream = nullptr;
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
        stream->Write(data + 1, ULONG(size - 1), nullptr);
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        IPersistStreamInit* persist = nullptr;
        if (SUCCEEDED(source->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
            if (persist->Load(stream) == S_OK) {
                LONG n = 0;
                source->ColumnCount(&n);
                source->RowCount(&n);
                VARIANT v;
                source->ValueOf(0, 0, &v);
                VariantClear(&v);
            }
            persist->Release();
        }
        stream->Release();
    }
    source->Release();
    return 0;
}
