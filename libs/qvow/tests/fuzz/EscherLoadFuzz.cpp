// Arbitrary bytes loaded as a drawing: a clean failure or objects, never a crash or a hang.
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/sty/StyleManager.h"
#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/win/Module.h"
#include "servers/pptconv/public/Pptconv.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

// Registers class factories straight from a module's DllGetClassObject, so no system registration
// is needed. A module or class that cannot be found is skipped silently, and the run goes on
// without it.
void register_classes(const char16_t* module_name, std::initializer_list<CLSID> classes)
{
    HMODULE module = LoadLibraryW(module_name);
    auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"))
                      : nullptr;
    for (const CLSID& clsid : classes) {
        IUnknown* factory = nullptr;
        if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
            continue;
        DWORD cookie = 0;
        CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        // COM keeps its own reference to a registered factory, so the local one is given up. The
        // cookie is dropped because the registrations last as long as the process.
        factory->Release();
    }
}

bool set_up()
{
    CoInitialize(nullptr);
    register_classes(u"qvdraw", {CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_TextArt});
    register_classes(u"pptconv", {CLSID_DrawingsImpEx});
    register_classes(u"support_graphics", {CLSID_QVGraphics, CLSID_QVImageSource, CLSID_QVMetaFile});
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A function static, so COM and the classes are set up once, on the first input, and not for
    // every run.
    static const bool ready = set_up();
    (void)ready;
    qvo::T_com_ptr_0<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || !stream)
        return 0;
    ULONG written = 0;
    if (size)
        stream->Write(data, static_cast<ULONG>(size), &written);
    LARGE_INTEGER zero{};
    // Writing leaves the position at the end; without the rewind the loader would read nothing.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    // A new document for each input keeps one run from affecting the next. Its styles are set up
    // before loading.
    qvo::ctx::c_ctx doc = qvo::ctx::c_ctx::root_at(qvo::ctx::level_document);
    qvo::sty::setup(doc);
    (void)qvo::impex::escher::load(doc, qvo::TComPtr<IStream>(stream.get()));
    return 0;
}
