#include "apps/qvwrite/formats/UnicodeBlockTable.h"

#include <algorithm>

namespace {

struct Entry {
    INT group, bit;
    UINT first, last;
    const char16_t* name;
};

constexpr Entry kBlocks[] = {
    {31, 0, 0x0040, 0x005A, u"Basic Latin"},
    {31, 0, 0x0060, 0x007A, u"Basic Latin"},
    {31, 1, 0x00A0, 0x00FF, u"Latin-1 Supplement"},
    {31, 2, 0x0100, 0x017F, u"Latin Extended-A"},
    {31, 3, 0x0180, 0x024F, u"Latin Extended-B"},
    {31, 4, 0x0250, 0x02AF, u"IPA Extensions"},
    {31, 5, 0x02B0, 0x02FF, u"Spacing Modifier Letters"},
    {31, 6, 0x0300, 0x036F, u"Combining Diacritical Marks"},
    {32, 7, 0x0370, 0x03FF, u"Greek and Coptic"},
    {33, 9, 0x0400, 0x04FF, u"Cyrillic"},
    {33, 9, 0x0500, 0x052F, u"Cyrillic Supplementary"},
    {34, 10, 0x0530, 0x058F, u"Armenian"},
    {1, 48, 0x3000, 0x303F, u"Chinese, Japanese, and Korean (CJK) Symbols and Punctuation"},
    {1, 54, 0x3200, 0x32FF, u"Enclosed CJK Letters and Months"},
    {1, 55, 0x3300, 0x33FF, u"CJK Compatibility"},
    {1, 59, 0x4E00, 0x9FFF, u"CJK Unified Ideographs"},
    {1, 59, 0x2E80, 0x2EFF, u"CJK Radicals Supplement"},
    {1, 59, 0x3400, 0x4DBF, u"CJK Unified Ideographs Extension A"},
    {1, 59, 0x20000, 0x2A6DF, u"CJK Unified Ideographs Extension B"},
    {1, 61, 0xF900, 0xFAFF, u"CJK Compatibility Ideographs"},
    {1, 61, 0x2F800, 0x2FA1F, u"CJK Compatibility Ideographs Supplement"},
    {1, 65, 0xFE30, 0xFE4F, u"CJK Compatibility Forms"},
    {2, 49, 0x3040, 0x309F, u"Hiragana"},
    {2, 50, 0x30A0, 0x30FF, u"Katakana"},
    {2, 50, 0x31F0, 0x31FF, u"Katakana Phonetic Extensions"},
    {3, 52, 0x3130, 0x318F, u"Hangul Compatibility Jamo"},
    {3, 56, 0xAC00, 0xD7A3, u"Hangul"},
    {3, 28, 0x1100, 0x11FF, u"Hangul Jamo"},
    {6, 13, 0x0600, 0x06FF, u"Basic Arabic"},
    {6, 63, 0xFB50, 0xFDFF, u"Arabic Presentation Forms-A"},
    {6, 67, 0xFE70, 0xFEFE, u"Arabic Presentation Forms-B"},
    {7, 11, 0x0590, 0x05FF, u"Basic Hebrew"},
    {8, 24, 0x0E00, 0x0E7F, u"Thai"},
    {9, 75, 0x1200, 0x12BF, u"Ethiopic"},
    {10, 16, 0x0980, 0x09FF, u"Bengali"},
    {11, 18, 0x0A80, 0x0AFF, u"Gujarati"},
    {12, 80, 0x1780, 0x17FF, u"Khmer"},
    {12, 80, 0x19E0, 0x19FF, u"Khmer Symbols"},
    {13, 22, 0x0C80, 0x0CFF, u"Kannada"},
    {14, 17, 0x0A00, 0x0A7F, u"Gurmukhi"},
    {15, 77, 0x1400, 0x167F, u"Canadian Aboriginal Syllabics"},
    {16, 76, 0x13A0, 0x13FF, u"Cherokee"},
    {17, 83, 0xA000, 0xA48F, u"Yi"},
    {17, 83, 0xA480, 0xA4CF, u"Yi Radicals"},
    {18, 70, 0x0F00, 0x0FFF, u"Tibetan"},
    {19, 72, 0x0780, 0x07BF, u"Thaana"},
    {20, 15, 0x0900, 0x097F, u"Devanagari"},
    {21, 21, 0x0C00, 0x0C7F, u"Telugu"},
    {22, 20, 0x0B80, 0x0BFF, u"Tamil"},
    {23, 71, 0x0700, 0x074F, u"Syriac"},
    {24, 19, 0x0B00, 0x0B7F, u"Oriya"},
    {25, 23, 0x0D00, 0x0D7F, u"Malayalam"},
    {26, 25, 0x0E80, 0x0EFF, u"Lao"},
    {27, 73, 0x0D80, 0x0DFF, u"Sinhala"},
    {28, 81, 0x1800, 0x18AF, u"Mongolian"},
    {29, 100, 0xAA80, 0xAADF, u"Tai Viet"},
};
static_assert(sizeof kBlocks / sizeof kBlocks[0] == 56);

} // namespace

void UnicodeBlockTable::Build()
{
    for (const Entry& e : kBlocks) {
        auto at = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const UnicodeBlock& b) { return b.first >= e.last; });
        m_blocks.insert(at, UnicodeBlock{e.group, e.bit, e.first, e.last, e.name});
    }
}

int UnicodeBlockTable::FindBlock(char16_t unit) const
{
    int lo = 0, hi = int(m_blocks.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const UnicodeBlock& b = m_blocks[size_t(mid)];
        if (unit < b.first)
            hi = mid - 1;
        else if (unit > b.last)
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}

std::u16string UnicodeBlockTable::GetBlockName(char16_t unit) const
{
    const int i = FindBlock(unit);
    return i < 0 ? std::u16string() : m_blocks[size_t(i)].name;
}
