// The xlsx open over any package bytes: a refused open or a workbook, never a crash or a hang; a
// workbook that was read writes again.
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

int Quiet(LPCWSTR, UINT, UINT)
{
    return IDOK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string file = "/tmp/qv_xlsx_fuzz_" + std::to_string(getpid()) + ".xlsx";
    static bool ready = [] {
        qvmfc::SetMessageBoxHook(Quiet);
        InstallXlsxRoute();
        return true;
    }();
    (void)ready;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CSWorkbook* wb = new CSWorkbook;
    if (wb->OnOpenDocument(CString(qvwin::FromUtf8(file).c_str()))) {
        const std::string out = file + ".out.xlsx";
        if (!SaveXlsxWorkbook(*wb, CString(qvwin::FromUtf8(out).c_str())))
            std::abort();
        std::remove(out.c_str());
    }
    wb->OnCloseDocument();
    std::remove(file.c_str());
    return 0;
}
