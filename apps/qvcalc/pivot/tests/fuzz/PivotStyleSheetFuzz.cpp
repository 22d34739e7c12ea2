// "pivotss.xml" from arbitrary bytes: refused, or read whole; what was read writes back to a
// document that reads again to the same names.
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/pivot/PivotStyleSheet.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/WinError.h"
#include "tools/fuzz/ScratchDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bool Setup()
{
    const auto& dir = qvfuzz::ScratchDir("qvcalc_pivotss_fuzz_");
    ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    CoInitialize(nullptr);
    HMODULE m = LoadLibraryW(u"msxml6");
    auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
    BuildAppPalettes();
    return reg && reg() == S_OK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    if (!ready)
        return 0;
    ResetPivotStyleSheetsForTesting();
    (void)GetPivotStyleSheetNames(); // the (absent) file's load happens first
    if (!LoadPivotStyleSheetsFromBytes(std::vector<BYTE>(data, data + size)))
        return 0;
    const auto names = GetPivotStyleSheetNames();
    const std::vector<BYTE> written = PivotStyleSheetsToBytes();
    ResetPivotStyleSheetsForTesting();
    (void)GetPivotStyleSheetNames();
    if (!LoadPivotStyleSheetsFromBytes(written) || GetPivotStyleSheetNames() != names)
        std::abort();
    return 0;
}
