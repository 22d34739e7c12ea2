// A conversion module for the binding's tests: its initialisation answers what the test set, and
// it counts its shut-downs.
#include "platform/win/WinDef.h"
#include "platform/win/WinError.h"

namespace {

HRESULT g_initResult = S_OK;
int g_shutdowns = 0;

} // namespace

extern "C" {

__attribute__((visibility("default"))) void SetInitResultForTesting(HRESULT result) { g_initResult = result; }
__attribute__((visibility("default"))) int ShutdownCountForTesting() { return g_shutdowns; }

__attribute__((visibility("default"))) HRESULT ooxmlInit() { return g_initResult; }
__attribute__((visibility("default"))) HRESULT oxconvert(LPCWSTR, int, LPCWSTR, int, int) { return E_FAIL; }
__attribute__((visibility("default"))) HRESULT ooxmlShutdown()
{
    ++g_shutdowns;
    return S_OK;
}
}
