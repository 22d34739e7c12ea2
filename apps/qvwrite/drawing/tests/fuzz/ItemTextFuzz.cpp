// A filter's drawing-item text from arbitrary bytes: RTF and the two run tables with the sizes
// and counts the filter claims, taken by the item and applied through the rich-text helper.
#include "apps/qvwrite/drawing/DrItem.h"

#include "libs/qvo/ctx/Context.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

INT ReadInt(const uint8_t*& p, size_t& left)
{
    INT v = 0;
    const size_t n = std::min<size_t>(4, left);
    std::memcpy(&v, p, n);
    p += n;
    left -= n;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* p = data;
    size_t left = size;
    const INT bytes1 = ReadInt(p, left), count1 = ReadInt(p, left);
    const INT bytes2 = ReadInt(p, left), count2 = ReadInt(p, left);
    const size_t rtfLength = std::min<size_t>(size_t(UINT(ReadInt(p, left))), left);
    CQVDrItem item;
    item.SetText(std::string(reinterpret_cast<const char*>(p), rtfLength));
    p += rtfLength;
    left -= rtfLength;
    // The claimed sizes are the filter's promise about its blocks: the harness keeps them
    // within the bytes it has, the counts are left as claimed.
    const INT room = INT(std::min<size_t>(left, 0x7FFFFFFF));
    item.SetTextBlock1(std::min(bytes1, room), count1, p);
    item.SetTextBlock2(std::min(bytes2, room), count2, p);
    INT n = 0, records = 0;
    const void* block = nullptr;
    if (item.GetTextBlock1(&n, &records, &block) == S_OK && block && INT64(n) != INT64(records) * CQVDrItem::CharRunSize)
        __builtin_trap();
    (void)ItemRichText(qvo::ctx::c_ctx::local(), item);
    return 0;
}
