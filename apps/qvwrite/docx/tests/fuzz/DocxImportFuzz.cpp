// The DOCX import from arbitrary package bytes: any input ends in a result code, never a crash.
// A document that was imported is exported and imported again: both must succeed.
#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxImporter.h"
#include "apps/qvwrite/document/WDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string file = "/tmp/qv_docx_fuzz_" + std::to_string(getpid()) + ".docx";
    static const std::string again = "/tmp/qv_docx_fuzz_" + std::to_string(getpid()) + "_again.docx";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CWDocument* doc = new CWDocument;
    int result = DocxImporter::NoPackage;
    {
        DocxImporter importer(doc, std::u16string(file.begin(), file.end()));
        result = importer.Import();
    }
    if (result == DocxImporter::Imported) {
        DocxExporter exporter(doc, std::u16string(again.begin(), again.end()));
        if (!exporter.Export())
            std::abort();
        CWDocument* back = new CWDocument;
        {
            DocxImporter importer(back, std::u16string(again.begin(), again.end()));
            if (importer.Import() != DocxImporter::Imported)
                std::abort();
        }
        back->OnCloseDocument();
        std::remove(again.c_str());
    }
    doc->OnCloseDocument();
    std::remove(file.c_str());
    return 0;
}
