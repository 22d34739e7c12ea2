// Arbitrary bytes as an HTML page opened into a new document: content or a clean failure.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/html/HtmlImport.h"

#include "platform/mfc/Exceptions.h"
#include "platform/win/Path.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <random>

namespace {
// Answers "No" to a message box, so an import that asks a question goes on without a user.
int Decline(LPCWSTR, UINT, UINT) { return IDNO; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvmfc::SetMessageBoxHook(Decline);
    // Static, so the inputs of one process rewrite one file; the random number keeps parallel
    // fuzzing processes apart.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv_html_fuzz_" + std::to_string(std::random_device{}()) + ".htm");
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    auto* doc = new CWDocument;
    (void)OpenHtmlDocument(*doc, CString(qvwin::FromLinuxPath(file.string()).c_str()));
    // No delete follows: in MFC, OnCloseDocument itself destroys an auto-delete document.
    doc->OnCloseDocument();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}
