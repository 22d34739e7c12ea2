// A whole drawing-layer stream loaded into the host double: shapes, client data with embedded
// objects (OLE 1 streams) and recolour data, pictures, properties reaching the host.
#include "servers/pptconv/escher/DrawingsImpEx.h"
#include "servers/pptconv/tests/HostDouble.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = [] {
        CoInitialize(nullptr);
        return true;
    }();
    (void)init;
    IStream* s = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &s)))
        return 0;
    ULONG n = 0;
    if (size)
        s->Write(data, static_cast<ULONG>(size), &n);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    IDrawingsIO* io = nullptr;
    if (SUCCEEDED(pptconv::escher::CDrawingsImpEx::Create(nullptr, IID_IDrawingsIO, reinterpret_cast<void**>(&io)))) {
        auto* host = new pptconv_test::TestHost;
        (void)io->Load(s, host, 0);
        host->Release();
        io->Release();
    }
    s->Release();
    return 0;
}
