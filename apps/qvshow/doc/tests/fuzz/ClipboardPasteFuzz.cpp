// Paste of any bytes in each accepted format (the drawing format through the filter's drawing
// reader, RTF, Unicode and ANSI text): no crash, and the slide keeps only objects it can find.
// The first byte picks the format.
#include "apps/qvshow/doc/ClipboardIO.h"

#include "apps/qvshow/doc/DrawingServer.h" // before the filter's header, which includes the server's
#include "servers/pptconv/public/Pptconv.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/com/ObjBase.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Module.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Loads the component modules and registers their class factories for this process, so that
// objects can be created by class id. A missing drawing or filter class makes it return false; the
// chart server is optional and does not affect the result.
bool RegisterClasses()
{
    CoInitialize(nullptr);
    const struct {
        const char16_t* module;
        std::vector<CLSID> classes;
    } servers[] = {
        {u"qvdraw", {CLSID_DrawingDocument, CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_Connector,
                     CLSID_TextArt, CLSID_Group}},
        {u"pptconv", {CLSID_DrawingsImpEx}},
    };
    for (const auto& server : servers) {
        // The module is not freed, since the registered factories are code inside it.
        HMODULE module = LoadLibraryW(server.module);
        auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"))
                          : nullptr;
        if (!get)
            return false;
        for (const CLSID& clsid : server.classes) {
            IUnknown* factory = nullptr;
            if (get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                return false;
            DWORD cookie = 0;
            CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
            // The registration holds its own reference, so the one from the module is given back
            // here.
            factory->Release();
        }
    }
    // Charts in pasted drawings load from the pasted storage when the chart server is there. The
    // drawing names a chart by its program id, so the server registers itself, in a registry of
    // the run's own.
    if (!std::getenv("QV_CONFIG_DIR")) {
        // The random number keeps runs side by side out of each other's directory. A QV_CONFIG_DIR
        // set by the caller is left as it is, and then nothing is created or removed.
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("qvshow-fuzz-" + std::to_string(std::random_device{}()));
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        // The exit handler can capture nothing, so the path has to be static. It is constructed
        // before the handler is registered, so it is destroyed only after the handler has run.
        static std::filesystem::path s_dir = dir;
        std::atexit([] {
            std::error_code e;
            std::filesystem::remove_all(s_dir, e);
        });
    }
    // Has to come after QV_CONFIG_DIR is set, or the server would register itself somewhere else.
    if (HMODULE chart = LoadLibraryW(u"qvchart"))
        if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(chart, "DllRegisterServer")))
            reg();
    if (HMODULE chart = LoadLibraryW(u"qvchart"))
        if (auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(chart, "DllGetClassObject")))
            for (const CLSID& clsid : {qvcom::ParseGuidLiteral("5BB9831C-F0A8-4AFE-9110-AC802D69949B"),
                                       qvcom::ParseGuidLiteral("7A3B3C43-18E4-46B2-A083-D0ABC97A75C6")}) {
                IUnknown* factory = nullptr;
                // A chart class that gives no factory is passed over, unlike the required classes
                // above.
                if (get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                    continue;
                DWORD cookie = 0;
                CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
                factory->Release();
            }
    return true;
}

} // namespace

// Puts one input on the clipboard and pastes it into a new document's first slide.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Registration runs once, on the first input; later inputs reuse its result.
    static const bool ready = RegisterClasses();
    // An empty input has no format byte, and size - 1 below would wrap around.
    if (!ready || size < 1)
        return 0;
    const UINT formats[4] = {CPClipboardIO::DrawingFormat(), RegisterClipboardFormatW(u"Rich Text Format"),
                             UINT(CF_UNICODETEXT), UINT(CF_TEXT)};
    // The remainder lets every byte value pick a format: 6 gives index 2, Unicode text.
    const UINT format = formats[data[0] % 4];
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size - 1);
    // A one-byte input has no payload, so nothing is copied.
    if (size > 1)
        std::memcpy(GlobalLock(h), data + 1, size - 1), GlobalUnlock(h);
    if (!OpenClipboard(nullptr))
        return 0;
    EmptyClipboard();
    // The clipboard owns the block from here on, so it is not freed in this function.
    SetClipboardData(format, h);
    CloseClipboard();

    auto* doc = new CPDoc;
    if (doc->OnNewDocument()) {
        CPSlide* slide = doc->Slides()->GetFirst().get();
        doc->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
        if (auto io = CPClipboardIO::Create(doc, slide))
            io->Paste();
        // Each object must be the one its identifier finds. If two objects shared an identifier,
        // the lookup would return the same one for both, and the trap would report the other as a
        // crash.
        for (CPSlideObject* o : slide->ObjectsInZOrder())
            if (slide->LookupObject(o->GetId()) != o)
                __builtin_trap();
    }
    doc->OnCloseDocument();
    return 0;
}
