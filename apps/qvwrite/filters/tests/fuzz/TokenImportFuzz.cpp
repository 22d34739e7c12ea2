// Arbitrary bytes as an import filter's token file read into a new document: content, never a
// crash.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/filters/TokenImport.h"

#include "platform/win/Path.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv_w4wimp_fuzz_" + std::to_string(std::random_device{}()) + ".tok");
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    auto* doc = new CWDocument;
    doc->OnNewDocument();
    doc->recordUndo = 0;
    ImportTokenFile(qvwin::FromLinuxPath(file.string()), doc);
    doc->OnCloseDocument();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}
