// The package import over arbitrary bytes (first byte even), over one slide part's XML in a
// fixed package (first byte odd), and over a chart part a slide's chart frame shows (first byte's
// two low bits set): every input opens or fails with a reason, never crashes.
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "platform/com/ObjBase.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Makes the drawing server's classes creatable in this process: each class factory is fetched
// through the loaded module's DllGetClassObject and registered with COM under its class id. A
// missing drawing class fails the whole setup, while a missing chart class is passed over.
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
        // Registration keeps its own reference to the factory, so this one is given back. The
        // cookie is dropped because the classes stay registered while the process runs.
        factory->Release();
    }
    // Charts come from the chart server when it is there; without it chart frames are left out.
    if (HMODULE chart = LoadLibraryW(u"qvchart"))
        if (auto getChart = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(chart, "DllGetClassObject")))
            for (const CLSID& clsid : {CLSID_QVChart, CLSID_QVDataSource}) {
                IUnknown* factory = nullptr;
                if (getChart(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                    continue;
                DWORD cookie = 0;
                CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
                factory->Release();
            }
    return true;
}

// The process id keeps fuzzers running side by side off each other's file; within one process the
// name is the same for each input. The text is plain ASCII, so widening it char by char is exact.
std::u16string TempPath()
{
    const std::string p = "/tmp/qvshow-pptx-fuzz-" + std::to_string(GetCurrentProcessId()) + ".pptx";
    return std::u16string(p.begin(), p.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A function-local static, so the modules are loaded and the classes registered on the first
    // input only.
    static const bool ready = Setup();
    if (!ready) {
        // Without the drawing server no slide can be made: nothing would be tested.
        std::fputs("the drawing server qvdraw could not be loaded\n", stderr);
        __builtin_trap();
    }
    if (size < 1)
        return 0;
    const std::u16string path = TempPath();
    // Clears a file an earlier run may have left, so that a failed write below can't make this
    // input load old bytes.
    DeleteFileW(path.c_str());
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    // Tested before the plain odd case, which would take these bytes too: 7 & 3 is 3 and goes to
    // the chart part, 5 & 3 is 1 and goes to the slide, 4 is even and becomes the raw package.
    if ((data[0] & 3) == 3) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"c\"/><p:cNvGraphicFramePr/>"
                               "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" "
                               "cy=\"1270000\"/></p:xfrm><a:graphic><a:graphicData "
                               "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
                               "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId2\"/>"
                               "</a:graphicData></a:graphic></p:graphicFrame>"});
        deck.extras.push_back({u"/ppt/charts/chart1.xml", u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
                               u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart", body, 0});
        // A deck that can't be written says nothing about the import, so the input is skipped, not
        // reported.
        if (!pptxtest::WriteDeck(path, deck))
            return 0;
    } else if (data[0] & 1) {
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
    // A refusal must carry a reason; the trap turns a silent one into a crash the fuzzer records.
    if (!r.ok && r.reason.empty())
        __builtin_trap();
    if (std::getenv("QV_FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s %s\n", r.ok ? "opened" : "refused", r.reason.c_str());
    // Runs after refused loads too, so closing a partly loaded document is tested as well.
    doc->OnCloseDocument();
    DeleteFileW(path.c_str());
    return 0;
}
