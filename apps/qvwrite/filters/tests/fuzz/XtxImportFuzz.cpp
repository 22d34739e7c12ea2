// Arbitrary bytes as an older text exchange file read into a new document: content, never a
// crash.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/filters/DosConvertor.h"

#include "platform/mfcui/WinApp.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* doc = new CWDocument;
    doc->OnNewDocument();
    doc->recordUndo = 0;
    {
        GDosConvertor reader(std::string_view(reinterpret_cast<const char*>(data), size), doc);
        reader.Import();
    }
    doc->OnCloseDocument();
    return 0;
}
