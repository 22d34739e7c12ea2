// OLE 1 streams over arbitrary bytes turned into storages and back.
#include "servers/pptconv/escher/OleObjects.h"

#include "platform/com/ObjBase.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IStorage* stg = nullptr;
    if (SUCCEEDED(pptconv::escher::OleStreamToStorage(std::span<const BYTE>(data, size), &stg)) && stg)
        stg->Release();
    return 0;
}
