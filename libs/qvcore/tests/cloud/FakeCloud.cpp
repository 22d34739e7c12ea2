// A cloud-folder library with the three entry points, for the binding's tests; built without
// cloudOps_DownloadDropbox when FAKE_CLOUD_PARTIAL is set.
#include "platform/win/WinDef.h"
#include "platform/win/WinError.h"

extern "C" {

__attribute__((visibility("default"))) HRESULT cloudOps_Init()
{
    return S_OK;
}

__attribute__((visibility("default"))) HRESULT cloudOps_GetDropBoxFolder(WCHAR* folder)
{
    const char16_t path[] = u"C:\\Users\\test\\Dropbox";
    for (size_t i = 0; i < sizeof(path) / sizeof(path[0]); ++i)
        folder[i] = path[i];
    return S_OK;
}

#ifndef FAKE_CLOUD_PARTIAL
__attribute__((visibility("default"))) int cloudOps_DownloadDropbox(BYTE (*progress)(double))
{
    return progress && progress(1.0) ? 1 : 0;
}
#endif
}
