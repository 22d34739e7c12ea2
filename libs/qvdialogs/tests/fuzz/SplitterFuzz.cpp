// The text-to-columns splitter over arbitrary lines and settings. First byte: bit 0 fixed
// mode, bit 1 treat-as-one, bit 2 ignore-blank, bits 3-4 the qualifier (none, ", ', ,); second
// byte: the number of delimiters or breaks; then that many UTF-16 units (delimiters) or bytes
// (break positions, sorted), then the line as UTF-16LE.
#include "libs/qvdialogs/columns/TextToColumnSplitter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const size_t n = data[1];
    size_t at = 2;
    CSTextToColumnSplitter splitter;
    splitter.m_treatAsOne = flags & 2;
    splitter.m_ignoreBlank = flags & 4;
    constexpr char16_t qualifiers[] = {0, u'"', u'\'', u','};
    splitter.m_qualifier = qualifiers[(flags >> 3) & 3];
    if (flags & 1) {
        std::vector<INT> breaks;
        for (size_t i = 0; i < n && at < size; ++i)
            breaks.push_back(data[at++]);
        std::sort(breaks.begin(), breaks.end());
        splitter.SetColumnBreaks(INT(breaks.size()), breaks.data());
    } else {
        std::u16string delimiters;
        for (size_t i = 0; i < n && at + 1 < size; ++i, at += 2)
            delimiters += char16_t(data[at] | data[at + 1] << 8);
        splitter.SetDelimiterChars(delimiters.c_str(), INT(delimiters.size()));
    }
    std::u16string line;
    for (; at + 1 < size; at += 2)
        line += char16_t(data[at] | data[at + 1] << 8);
    line = line.substr(0, line.find(u'\0'));
    LPWSTR* columns = nullptr;
    const INT count = splitter.Split(line.c_str(), columns);
    size_t total = 0;
    for (INT i = 0; i < count; ++i)
        if (columns[i])
            total += std::char_traits<char16_t>::length(columns[i]);
    if (!(flags & 1) && total > line.size())
        __builtin_trap(); // the fields come from the line: never more text than it holds
    return 0;
}
