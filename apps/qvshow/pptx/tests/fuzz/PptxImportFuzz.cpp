// The package import over arbitrary bytes (first byte even), and over one slide part's XML in
// a fixed package (first byte odd): every input opens or fails with a reason, never crashes.
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "platform/com/ObjBase.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Setup()
{
    CoInitialize(nullptr);
    HMODULE module = LoadLibraryW(u"qvdraw");
    if (!module)
        return false;
    auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"));
    if (!get)
        return false;
    for (const CLSID& clsid : {CLSID_DrawingDocument, CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_Connector,
                               CLSID_TextArt, CLSID_Group}) {
        IUnknown* factory = nullptr;
        if (get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
            return false;
        DWORD cookie = 0;
        CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        factory->Release();
    }
    return true;
}

std::u16string TempPath()
{
    const std::string p = "/tmp/qvshow-pptx-fuzz-" + std::to_string(GetCurrentProcessId()) + ".pptx";
    return std::u16string(p.begin(), p.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    if (!ready) {
        // Without the drawing server no slide can be made: nothing would be tested.
        std::fputs("the drawing server qvdraw could not be loaded\n", stderr);
        __builtin_trap();
    }
    if (size < 1)
        return 0;
    const std::u16string path = TempPath();
    DeleteFileW(path.c_str());
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({});
        deck.brokenPart = "/ppt/slides/slide1.xml";
        deck.brokenXml = body;
        if (!pptxtest::WriteDeck(path, deck))
            return 0;
    } else {
        const std::string narrow(path.begin(), path.end());
        if (FILE* f = std::fopen(narrow.c_str(), "wb")) {
            std::fwrite(body.data(), 1, body.size(), f);
            std::fclose(f);
        }
    }
    auto* doc = new CPDoc;
    const msoxie::Result r = msoxie::load_presentation(doc, path);
    if (!r.ok && r.reason.empty())
        __builtin_trap();
    if (std::getenv("QV_FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s %s\n", r.ok ? "opened" : "refused", r.reason.c_str());
    doc->OnCloseDocument();
    DeleteFileW(path.c_str());
    return 0;
}
