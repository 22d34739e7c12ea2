// The DOCX import from arbitrary package bytes: any input ends in a result code, never a crash.
#include "apps/qvwrite/docx/DocxImporter.h"
#include "apps/qvwrite/document/WDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string file = "/tmp/qv_docx_fuzz_" + std::to_string(getpid()) + ".docx";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CWDocument* doc = new CWDocument;
    {
        DocxImporter importer(doc, std::u16string(file.begin(), file.end()));
        (void)importer.Import();
    }
    doc->OnCloseDocument();
    std::remove(file.c_str());
    return 0;
}
