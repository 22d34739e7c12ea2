// A chart's stream "Contents" from arbitrary bytes: IPersistStreamInit::Load answers S_OK and
// keeps what it read; it never crashes, hangs or allocates what the bytes merely promise.
#include "servers/qvchart/control/ChartControl.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/win/Module.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool Setup()
{
    // The fuzzer's own registry: the drawing server and the data source are registered there.
    static std::string dir = (std::filesystem::temp_directory_path() / "qvchart-fuzz-registry").string();
    std::filesystem::create_directories(dir);
    ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
    CoInitialize(nullptr);
    for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
        HMODULE m = LoadLibraryW(name);
        auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
        if (!reg || FAILED(reg()))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = Setup();
    if (!ready)
        return 0;
    IPersistStreamInit* chart = nullptr;
    if (FAILED(qvchart::CChart::Create(nullptr, IID_IPersistStreamInit, reinterpret_cast<void**>(&chart))) || !chart)
        return 0;
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    ULONG done = 0;
    stream->Write(data, ULONG(size), &done);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (chart->Load(stream) != S_OK)
        std::abort();
    // What was loaded saves again.
    IStream* out = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &out);
    chart->Save(out, TRUE);
    out->Release();
    stream->Release();
    chart->Release();
    return 0;
}
