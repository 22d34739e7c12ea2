// A file opened by its type from arbitrary bytes: the native compound file, the text forms and
// rich text. The first byte picks the name's extension; a clean error or a document.
#include "apps/qvwrite/document/WDocument.h"

#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Path.h"
#include "tools/fuzz/ScratchDir.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

int Decline(LPCWSTR, UINT, UINT) { return IDNO; }

constexpr const char* kExtensions[] = {".qzw", ".txt", ".asc", ".lex", ".rtf", ".qzt"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static CWinApp app(u"OpenFileFuzz");
    qvmfc::SetMessageBoxHook(Decline);
    const auto& dir = qvfuzz::ScratchDir("qvwrite-openfuzz-");
    const auto file = dir / (std::string("input") + kExtensions[data[0] % std::size(kExtensions)]);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    auto* doc = new CWDocument;
    try {
        doc->OnOpenDocument(qvwin::FromLinuxPath(file.string()).c_str());
    } catch (CException* e) {
        e->Delete();
    }
    doc->OnCloseDocument();
    std::filesystem::remove(file);
    return 0;
}
