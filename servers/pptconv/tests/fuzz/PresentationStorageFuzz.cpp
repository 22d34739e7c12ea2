// A whole presentation import over arbitrary compound-file bytes into the recording host.
#include "servers/pptconv/filter/QVPPTImport.h"
#include "servers/pptconv/tests/PresentationHost.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/win/GlobalMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = [] {
        CoInitialize(nullptr);
        return true;
    }();
    (void)init;
    if (!size)
        return 0;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!h)
        return 0;
    std::memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
    ILockBytes* lb = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(h, TRUE, &lb))) {
        GlobalFree(h);
        return 0;
    }
    IStorage* stg = nullptr;
    if (SUCCEEDED(StgOpenStorageOnILockBytes(lb, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg))) {
        auto* host = new pptconv_test::TestPresentation;
        auto* imp = new pptconv::CQVPPTImport();
        imp->put_Application(static_cast<IQVPPTImpExDocument*>(host));
        (void)imp->ParseStorage(stg);
        imp->Release();
        host->Release();
        stg->Release();
    }
    lb->Release();
    return 0;
}
