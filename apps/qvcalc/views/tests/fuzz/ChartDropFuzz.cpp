// A chart dropped or pasted on a sheet window over any bytes: the first byte picks whether the
// rest is the chart stream inside the dropped storage (0) or the whole compound file (1). The
// data reach the object view's reading as a drop offers them, through "Orvanta Spreadsheet
// Chart" on a storage, into a new chart item of a workbook. Damage must end in a refusal, never
// a crash, a hang or a large allocation.
#include "apps/qvcalc/drawing/ChartImage.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Module.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "tools/fuzz/ScratchDir.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct World {
    CSWorkbook* book = nullptr;
    bool charts = true;
    World()
    {
        const auto& dir = qvfuzz::ScratchDir("qvcalc_chartdrop_fuzz_");
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            if (!reg || reg() != S_OK)
                charts = false;
        }
        book = new CSWorkbook;
        qvmfc::SetMessageBoxHook([](LPCWSTR, UINT, UINT) { return IDOK; });
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// A storage over the bytes: the compound file they are, or a new one holding them as the
// chart stream. Null when they make none.
IStorage* StorageOf(const uint8_t* data, size_t size, bool whole)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!block)
        return nullptr;
    if (whole && size)
        std::memcpy(GlobalLock(block), data, size), GlobalUnlock(block);
    ILockBytes* bytes = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(block, TRUE, &bytes))) {
        GlobalFree(block);
        return nullptr;
    }
    IStorage* storage = nullptr;
    HRESULT hr = whole ? StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr,
                                                    0, &storage)
                       : StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                                      &storage);
    bytes->Release();
    if (FAILED(hr) || !storage)
        return nullptr;
    if (!whole) {
        IStream* stream = nullptr;
        if (FAILED(storage->CreateStream(calcdraw::kChartStreamName, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                         0, 0, &stream))) {
            storage->Release();
            return nullptr;
        }
        ULONG written = 0;
        stream->Write(data, ULONG(size), &written);
        stream->Release();
    }
    return storage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = TheWorld();
    if (size < 1 || !w.charts)
        return 0;
    IStorage* storage = StorageOf(data + 1, size - 1, data[0] % 2 == 1);
    if (!storage)
        return 0;
    COleDataSource source;
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = storage; // the data source takes the reference
    const CLIPFORMAT format = CLIPFORMAT(RegisterClipboardFormatW(calcdraw::kChartClipboardFormat));
    FORMATETC etc{format, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    source.CacheData(format, &medium, &etc);
    IDataObject* offered = source.GetDataObject();
    {
        COleClientItem item;
        (void)calcdraw::CreateChartFromData(item, w.book, offered);
    }
    offered->Release();
    return 0;
}
