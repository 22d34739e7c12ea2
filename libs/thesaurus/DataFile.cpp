// Opening a thesaurus data file: the header and the small tables stay in memory, checked
// against the fixed tables they fill, and the areas lookups read are read once.
#include "libs/thesaurus/internal/Engine.h"

#include <algorithm>
#include <cstring>

namespace thes {

namespace {

// Little-endian, whatever the machine: bytes 34 12 in hex give 0x1234.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p)
{
    // Widened before shifting, as a top byte of 0x80 or more moved up 24 bits would not fit a
    // signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The most of the file a lookup reads that is kept in memory (the English data is about 1 MB).
constexpr uint64_t kMaxBodyBytes = 64u << 20;

bool ReadExactly(State& s, void* buffer, UINT size)
{
    // _lread returns HFILE_ERROR on failure and fewer bytes than asked at the end of the file.
    // Both give false, but bytes that did arrive are counted.
    const UINT n = _lread(s.file, buffer, size);
    if (n != static_cast<UINT>(HFILE_ERROR))
        s.bytesRead += n;
    return n == size;
}

bool HeaderValid(const Header& h)
{
    // Computed in 64 bits, because a 16-bit radix cubed can overflow 32. The limit allows a radix
    // up to 40 (40 cubed is 64000, 41 cubed is 68921), so three digits fit in 16 bits.
    const int64_t cube = static_cast<int64_t>(h.radix) * h.radix * h.radix;
    return h.radix >= 5 && cube <= 0xFFFF && h.alphabetLength + 1 <= h.radix && h.blockCount >= 1 &&
           h.blockCount <= kMaxBlocks && h.blockSize >= 1 && h.blockSize <= kMaxBlockSize && h.codeFieldBits == 6 &&
           h.endByteBase >= 1 && h.endByteBase <= 255 && h.groupFieldBits >= 5 && h.groupFieldBits <= 8 &&
           h.synonymBits >= 1 && h.synonymBits <= 16 && h.stringTableSize <= kStringTableSize &&
           h.digramTableSize <= kDigramTableSize;
}

bool LanguageValid(const State& s)
{
    const uint8_t* t = s.lang;
    // Held as int, so the sum of start and count below cannot wrap at 16 bits.
    const int leading = U16(t + kLeadingCount), markerStart = U16(t + kMarkerStart), markers = U16(t + kMarkerCount);
    return U16(t + kRuleCount) <= kMaxRules && U16(t + kCharCount) <= kMaxChars && t[kAccentCount] <= kMaxAccents &&
           leading <= s.h.alphabetLength && markerStart + markers <= s.h.alphabetLength;
}

// Returns 0, or a negative code from -11 to -18 for the step that failed. The tables are read one
// after another from the current file position, so the order of the reads is the order in the file
// and must not change.
int OpenTables(State& s)
{
    uint8_t head[166];
    if (_llseek(s.file, 0, 0) != 0)
        return -11;
    if (!ReadExactly(s, head, sizeof head))
        return -12;
    Header h;
    h.radix = U16(head + 12);
    h.blockCount = U16(head + 14);
    h.groupAreaOffset = U32(head + 16);
    h.groupAreaSize = U32(head + 20);
    h.synonymAreaSize = U32(head + 24);
    h.stringTableSize = U16(head + 28);
    h.digramTableSize = U16(head + 32);
    h.codeFieldBits = U16(head + 38);
    h.blockSize = U16(head + 40);
    h.endByteBase = U16(head + 44);
    h.groupFieldBits = U16(head + 48);
    h.synonymBits = U16(head + 50);
    const void* nul = std::memchr(head + 52, 0, kMaxAlphabet + 1);
    if (!nul)
        return -12;
    h.alphabetLength = static_cast<int>(static_cast<const uint8_t*>(nul) - (head + 52));
    std::memcpy(h.alphabet, head + 52, static_cast<size_t>(h.alphabetLength));
    if (!HeaderValid(h))
        return -12;
    // Copied to the state once checked: the loops and buffers below rely on blockCount and the
    // table sizes being within their limits.
    s.h = h;

    // The tables start behind both areas. The sum is taken in 64 bits so that large header values
    // cannot wrap, and the seek takes a signed 32-bit offset, hence the limit.
    const uint64_t tables = static_cast<uint64_t>(h.groupAreaOffset) + h.groupAreaSize + h.synonymAreaSize;
    if (tables > 0x7FFFFFFF || _llseek(s.file, static_cast<LONG>(tables), 0) != static_cast<LONG>(tables))
        return -11;
    const int n = h.blockCount;
    uint8_t buffer[4 * kMaxBlocks];
    if (!ReadExactly(s, buffer, static_cast<UINT>(4 * n)))
        return -12;
    for (int i = 0; i < n; ++i) {
        s.key1[i] = U16(buffer + 4 * i);
        s.key2[i] = U16(buffer + 4 * i + 2);
    }
    if (!ReadExactly(s, buffer, static_cast<UINT>(2 * n)))
        return -13;
    for (int i = 0; i < n; ++i)
        s.first[i] = U16(buffer + 2 * i);
    s.firstAscending = std::is_sorted(s.first, s.first + n);
    if (!ReadExactly(s, buffer, static_cast<UINT>(4 * n)))
        return -14;
    for (int i = 0; i < n; ++i)
        s.groupStart[i] = U32(buffer + 4 * i);
    if (!ReadExactly(s, buffer, static_cast<UINT>(4 * n)))
        return -15;
    for (int i = 0; i < n; ++i)
        s.synonymStart[i] = U32(buffer + 4 * i);

    std::memset(s.strings, 0, sizeof s.strings);
    if (!ReadExactly(s, s.strings, static_cast<UINT>(h.stringTableSize)))
        return -16;
    s.stringCount = 0;
    s.stringStart[s.stringCount++] = 0;
    for (int i = 0; i < h.stringTableSize; ++i) {
        // A zero ends a string and the next one starts behind it, unless the table ends there: for
        // "ab", 0, "cd", 0 the starts are 0 and 3.
        if (s.strings[i] == 0 && i + 1 < h.stringTableSize) {
            if (s.stringCount == kMaxStrings)
                return -16;
            s.stringStart[s.stringCount++] = static_cast<uint16_t>(i + 1);
        }
    }
    if (h.stringTableSize == 0)
        s.stringCount = 0;
    std::memset(s.digrams, 0, sizeof s.digrams);
    if (!ReadExactly(s, s.digrams, static_cast<UINT>(h.digramTableSize)))
        return -17;
    if (!ReadExactly(s, s.lang, kLanguageTableSize) || !LanguageValid(s))
        return -18;
    PrepareLetters(s);
    // The areas lookups read, in memory. A file too large for that (or cut short) is still read
    // on demand, each read bounded as before.
    if (tables > 256 && tables - 256 <= kMaxBodyBytes && _llseek(s.file, 256, 0) == 256) {
        // The first byte of body is file offset 256, so with tables at 1756 it holds 1500 bytes.
        s.body.resize(static_cast<size_t>(tables - 256));
        if (!ReadExactly(s, s.body.data(), static_cast<UINT>(s.body.size())))
            s.body.clear();
    }
    return 0;
}

} // namespace

State& Engine()
{
    static State state;
    return state;
}

int Open(const char* path)
{
    State& s = Engine();
    // Done before the path is checked, so a failed open also leaves the previous file closed.
    Close();
    if (!path)
        return -10;
    // The search stops at the size of s.path, and a path with no zero inside that size is refused;
    // the copy below takes the zero along.
    const size_t length = strnlen(path, sizeof s.path);
    if (length == sizeof s.path)
        return -10;
    std::memcpy(s.path, path, length + 1);
    OFSTRUCT of;
    const HFILE f = OpenFile(s.path, &of, OF_READ);
    if (f == HFILE_ERROR)
        return -10;
    s.file = f;
    const int rc = OpenTables(s);
    if (rc != 0)
        Close();
    return rc;
}

void Close()
{
    State& s = Engine();
    // A file of 0 means none is open, so a second Close skips _lclose.
    if (s.file)
        _lclose(s.file);
    s.file = 0;
    // Data taken from the old file is emptied here. The key and string tables stay as they are
    // until the next open overwrites them.
    s.body.clear();
    s.body.shrink_to_fit();
    s.blockWords.clear();
    s.recordMarks.clear();
    std::fill(std::begin(s.plainChar), std::end(s.plainChar), nullptr);
    s.firstAscending = false;
    s.h = Header();
    s.groupCount = 0;
}

} // namespace thes
