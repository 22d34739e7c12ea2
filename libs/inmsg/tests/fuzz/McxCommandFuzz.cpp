// The parser of the pages' command addresses.
#include "libs/inmsg/ui/McxCommand.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string url;
    for (size_t i = 0; i < size; ++i)
        url += char16_t(data[i]);
    ParseCommandURL(url, u"file:///page.htm");
    UrlUnescape(url);
    return 0;
}
