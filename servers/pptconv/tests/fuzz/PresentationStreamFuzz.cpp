// An arbitrary "PowerPoint Document" stream inside a file the harness completes: persist ids 1, 2,
// ... name the stream's top-level records in order (the first as the document), and the current
// user points at the user edit appended behind them, so that the input reaches slides, texts,
// fonts, drawings and external objects.
#include "servers/pptconv/filter/QVPPTImport.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/tests/PresentationFile.h"
#include "servers/pptconv/tests/PresentationHost.h"

#include "platform/com/ObjBase.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = [] {
        CoInitialize(nullptr);
        return true;
    }();
    (void)init;
    std::span<const BYTE> bytes(data, size);
    std::vector<std::vector<BYTE>> objects;
    (void)pptconv::WalkRecords(bytes, "fuzz", [&](size_t at, std::unique_ptr<pptconv::CPPTBaseObj> r) {
        size_t length = pptconv::kRecordHeaderSize + r->Length();
        objects.emplace_back(bytes.begin() + at, bytes.begin() + at + length);
    });
    if (objects.empty() || objects.size() > 4000)
        return 0;
    IStorage* stg = pptconv_test::BuildPresentation(objects);
    if (!stg)
        return 0;
    auto* host = new pptconv_test::TestPresentation;
    auto* imp = new pptconv::CQVPPTImport();
    imp->put_Application(static_cast<IQVPPTImpExDocument*>(host));
    (void)imp->ParseStorage(stg);
    imp->Release();
    host->Release();
    stg->Release();
    return 0;
}
