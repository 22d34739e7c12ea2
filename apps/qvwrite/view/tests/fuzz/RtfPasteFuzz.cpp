// Another program's RTF or HTML clipboard data offered to a paste, from arbitrary bytes: runs
// or a page, or a clean refusal.
#include "apps/qvwrite/view/ClipboardDocument.h"
#include "apps/qvwrite/view/TextRtf.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<RtfRun> runs;
    RtfToRuns(bytes, runs);
    const std::string page = HtmlPageOfClipboardData(std::string(bytes));
    if (page.size() > size)
        __builtin_trap();
    return 0;
}
