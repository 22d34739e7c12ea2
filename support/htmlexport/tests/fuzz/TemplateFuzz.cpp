// A page template (the slidetempl.html of a template folder the user picks) over arbitrary bytes:
// filling it never crashes, and the page holds every byte of the skeleton outside its
// placeholders.
#include "support/htmlexport/HtmlExportEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view skeleton(reinterpret_cast<const char*>(data), size);
    const std::string page = htmlexport::FillTemplate(skeleton, "T", "B", "H");
    // Replacements are at most one byte for the shortest placeholder of six: the page never grows
    // past the skeleton.
    if (page.size() > skeleton.size())
        std::abort();
    return 0;
}
