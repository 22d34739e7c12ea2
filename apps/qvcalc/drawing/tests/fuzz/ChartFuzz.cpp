// The chart readers over any bytes: the first byte picks the run of chart data-source records
// (0), a chart image read into a chart of the chart server (1) or the image's archive form (2);
// the last two when the server is built.
// Damage must end in an archive exception or a refusal, never a crash, a hang or a large
// allocation.
#include "apps/qvcalc/drawing/ChartImage.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/DrawingStorage.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Module.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "tools/fuzz/ScratchDir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

struct World {
    CSWorkbook* book = nullptr;
    bool charts = false;
    World()
    {
        const auto& dir = qvfuzz::ScratchDir("qvcalc_chart_fuzz_");
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        charts = true;
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            if (!reg || reg() != S_OK)
                charts = false;
        }
        book = new CSWorkbook;
        // Message boxes answer at once.
        qvmfc::SetMessageBoxHook([](LPCWSTR, UINT, UINT) { return IDOK; });
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    World& w = TheWorld();
    const std::span<const BYTE> bytes(data + 1, size - 1);
    if (data[0] % 3 == 0) {
        try {
            calcdraw::ReadChartDataSourceRecords(*w.book->GetSheet(0), bytes);
        } catch (CException* e) {
            e->Delete();
        }
        calcdraw::GetDrawingHolder(*w.book)->commands.Clear();
        return 0;
    }
    if (!w.charts)
        return 0;
    IQVChart* chart = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart,
                                reinterpret_cast<void**>(&chart))) ||
        !chart)
        return 0;
    if (data[0] % 3 == 1) {
        calcdraw::LoadChartImage(chart, w.book, bytes);
    } else {
        std::vector<BYTE> copy(bytes.begin(), bytes.end());
        CMemFile file(copy.data(), UINT(copy.size()));
        CArchive ar(&file, CArchive::load);
        try {
            calcdraw::SerializeChartData(chart, w.book, ar);
        } catch (CException* e) {
            e->Delete();
        }
    }
    chart->Release();
    return 0;
}
