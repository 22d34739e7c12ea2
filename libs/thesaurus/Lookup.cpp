// Lookups: a query is normalised and written in codes, found by its block key and the block's
// words, and answered with its groups' synonyms, the words derived from it by the language's
// rules, or its alphabetical neighbours. Every read is bounded by the buffer it fills.
#include "libs/thesaurus/internal/Engine.h"

#include "libs/thesaurus/Thesaurus.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace thes {

namespace {

// Low byte first: bytes 0x34 0x12 give 0x1234.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Bits of a buffer, most significant first; reading past the end sets `failed` and gives 0.
struct BitReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0; // in bits
    bool failed = false;

    // A width of zero or less gives 0 and is no failure. A read past the end consumes what is
    // left, so later reads fail as well, and callers may test `failed` once after a run of reads.
    unsigned Read(int width)
    {
        if (width <= 0)
            return 0;
        if (pos + static_cast<size_t>(width) > size * 8) {
            failed = true;
            pos = size * 8;
            return 0;
        }
        // A byte's worth of bits at a time: records and entries are read by the thousand.
        unsigned v = 0;
        while (width > 0) {
            const int avail = 8 - static_cast<int>(pos & 7);
            const int take = std::min(avail, width);
            // Takes the highest unread bits of the current byte. At pos 6 a read of 5 bits takes
            // the last 2 bits of byte 0, then the top 3 bits of byte 1.
            const unsigned bits = (data[pos >> 3] >> (avail - take)) & ((1u << take) - 1u);
            v = (v << take) | bits;
            pos += static_cast<size_t>(take);
            width -= take;
        }
        return v;
    }
};

// Reads at a file offset, from the copy in memory when there is one, else from the open file. A
// short read still returns true with the smaller count in `got`, even 0 past the end of the copy,
// so a caller that needs all its bytes must compare `got` itself.
bool ReadAt(State& s, uint64_t offset, void* buffer, size_t size, size_t* got)
{
    *got = 0;
    if (!s.body.empty()) {
        // The copy in memory begins at file offset 256; a smaller offset would wrap around in the
        // unsigned subtraction below.
        if (offset < 256)
            return false;
        const uint64_t at = offset - 256;
        const size_t n = at < s.body.size() ? static_cast<size_t>(std::min<uint64_t>(size, s.body.size() - at)) : 0;
        if (n)
            std::memcpy(buffer, s.body.data() + at, n);
        *got = n;
        return true;
    }
    // The seek takes a signed 32-bit offset, so anything above 0x7FFFFFFF is refused before the
    // cast could turn it negative.
    if (offset > 0x7FFFFFFF || _llseek(s.file, static_cast<LONG>(offset), 0) != static_cast<LONG>(offset))
        return false;
    const UINT n = _lread(s.file, buffer, static_cast<UINT>(size));
    if (n == static_cast<UINT>(HFILE_ERROR))
        return false;
    // Counts bytes taken from the file alone; reads served from memory return earlier.
    s.bytesRead += n;
    *got = n;
    return true;
}

// The case code is kept as stored, with endByteBase still included; Display subtracts it to get
// the pattern number.
struct Word {
    Codes codes;
    int caseCode = 0;
};

// Orders by code, a prefix before its longer words: {5,2} comes before {5,2,1}. Find stops at the
// first word not below the query, so the words of a block must be stored in this order.
int Compare(const Codes& a, const Codes& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Decodes the words of one block in order.
class BlockWalker {
public:
    // A block outside the file's range or read only in part leaves ok_ false, and Next then gives
    // no word at all. The block size must not exceed kMaxBlockSize, the size of data_.
    BlockWalker(State& s, int block) : s_(s), block_(block)
    {
        size_t got = 0;
        ok_ = block >= 0 && block < s.h.blockCount &&
              ReadAt(s, 256 + static_cast<uint64_t>(block) * static_cast<uint64_t>(s.h.blockSize), data_,
                     static_cast<size_t>(s.h.blockSize), &got) &&
              got == static_cast<size_t>(s.h.blockSize);
    }

    // Each word is built on the one before it, so words can only be reached by walking from the
    // start of the block. Once this returns false it keeps doing so; the end of the words and
    // malformed data look the same to the caller.
    bool Next(Word& w)
    {
        if (!ok_)
            return false;
        const Header& h = s_.h;
        const int radix = h.radix;
        bool mark = false;
        // The first word has no sharing field. Its opening codes, up to six, come from the block's
        // two keys, three codes to a key, and the bits at the start of the block continue from
        // there. With radix 40, a key1 of 1683 unpacks to 1, 2, 3; a zero code ends the prefix
        // early.
        if (first_) {
            first_ = false;
            const int k[6] = {s_.key1[block_] / (radix * radix), s_.key1[block_] / radix % radix, s_.key1[block_] % radix,
                              s_.key2[block_] / (radix * radix), s_.key2[block_] / radix % radix, s_.key2[block_] % radix};
            prev_.clear();
            for (int c : k) {
                if (c == 0)
                    break;
                prev_.push_back(static_cast<uint8_t>(c));
            }
        } else {
            // Six bits open each later word: the top one says that the ending comes from the
            // string table, the lower five how many codes are kept from the previous word. A field
            // of 35 means the mark is set and 3 codes are kept.
            const unsigned field = Bits(6);
            pos_ += 6;
            mark = (field & 32) != 0;
            const size_t shared = field & 31;
            // A word cannot share more codes than the previous one has; resize would otherwise pad
            // it with zeros.
            if (shared > prev_.size())
                return Stop();
            prev_.resize(shared);
        }
        // An alias, not a copy: the word finished here stays in prev_ as the base of the next one.
        Codes& codes = prev_;
        for (;;) {
            if (pos_ >= static_cast<size_t>(h.blockSize) * 8)
                return Stop();
            // Eight bits are looked at but not yet consumed. From endByteBase up they are an end
            // byte and take all eight; below it the top six bits are the code value and the
            // position moves by codeFieldBits.
            const unsigned byte = Bits(8);
            if (static_cast<int>(byte) < h.endByteBase) {
                const unsigned v = byte >> 2;
                pos_ += static_cast<size_t>(h.codeFieldBits);
                if (v == 0)
                    return Stop(); // zero bits: the block's words are over
                if (static_cast<int>(v) < radix) {
                    codes.push_back(static_cast<uint8_t>(v));
                } else {
                    // Values from the radix up stand for a pair of codes. With radix 40, a value
                    // of 42 is pair 2, held at digrams[4] and digrams[5].
                    const size_t d = v - static_cast<unsigned>(radix);
                    if (2 * d + 1 >= static_cast<size_t>(h.digramTableSize))
                        return Stop();
                    codes.push_back(s_.digrams[2 * d]);
                    codes.push_back(s_.digrams[2 * d + 1]);
                }
                if (codes.size() > kMaxWordCodes)
                    return Stop();
                continue;
            }
            pos_ += 8;
            int caseCode = static_cast<int>(byte);
            // In a marked word the end byte is an index into the string table. The string's codes
            // are appended, and its last one is not part of the word but its case code.
            if (mark) {
                const int k = caseCode - h.endByteBase;
                if (k >= s_.stringCount)
                    return Stop();
                const uint8_t* p = s_.strings + s_.stringStart[k];
                const uint8_t* end = s_.strings + h.stringTableSize;
                const size_t before = codes.size();
                for (; p < end && *p; ++p)
                    codes.push_back(*p);
                // A string that adds nothing would leave no case code to take, and codes.back()
                // below could read an empty list.
                if (codes.size() == before || codes.size() > kMaxWordCodes)
                    return Stop();
                caseCode = codes.back();
                codes.pop_back();
            }
            // A closing code 4 is dropped from prev_ too, so the next word's shared count applies
            // to the shortened word.
            if (!codes.empty() && codes.back() == 4)
                codes.pop_back();
            // An empty word is never handed out, because BlockWords uses an entry without codes to
            // mark a block that has no words.
            if (codes.empty())
                return Stop();
            // Copied, since the next call changes prev_ in place.
            w.codes = codes;
            w.caseCode = caseCode;
            return true;
        }
    }

    bool ok() const { return ok_; }

private:
    // Peeks without moving pos_; Next advances by itself once it knows how wide the field was.
    unsigned Bits(int width) const
    {
        // Bits past the block read as zero.
        unsigned v = 0;
        for (int i = 0; i < width; ++i) {
            const size_t p = pos_ + static_cast<size_t>(i);
            const size_t byte = p >> 3;
            const unsigned bit = byte < static_cast<size_t>(s_.h.blockSize) ? (data_[byte] >> (7 - (p & 7))) & 1u : 0u;
            v = v << 1 | bit;
        }
        return v;
    }

    // Ends the walk for good by clearing ok_; words already given out remain usable.
    bool Stop()
    {
        ok_ = false;
        return false;
    }

    State& s_;
    int block_;
    uint8_t data_[kMaxBlockSize] = {};
    size_t pos_ = 0;
    bool ok_ = false;
    bool first_ = true;
    Codes prev_;
};

// The last block only closes the numbering: its first number is one past the last word, and Find
// and Locate do not search it. With first = {1, 101, 180} there are 179 words.
int WordCount(const State& s)
{
    return s.h.blockCount ? s.first[s.h.blockCount - 1] - 1 : 0;
}

// When the query sorts after every word, `word` is null and block and position stay 0, so they
// mean something only with a non-null `word`.
struct Place {
    bool found = false;
    int block = 0, position = 0;
    int number = 0; // the word's number, or where an absent one would stand
    const std::pair<Codes, int>* word = nullptr; // the found or following word, kept in blockWords
};

// The words of a block in order, decoded once for the file's life; a block of none holds one
// empty entry.
const std::vector<std::pair<Codes, int>>& BlockWords(State& s, int block)
{
    // The outer list is sized once per block count and then left alone, so references and pointers
    // into a decoded block remain valid while the cache is kept.
    if (s.blockWords.size() != static_cast<size_t>(s.h.blockCount))
        s.blockWords.assign(static_cast<size_t>(s.h.blockCount), {});
    auto& words = s.blockWords[static_cast<size_t>(block)];
    if (words.empty()) {
        BlockWalker walker(s, block);
        for (Word w; walker.Next(w);)
            words.emplace_back(w.codes, w.caseCode);
        // The empty entry records that the block was tried, so one without readable words is not
        // decoded again at each lookup. Readers must therefore test for empty codes before using
        // an entry.
        if (words.empty())
            words.emplace_back();
    }
    return words;
}

// Narrows the search to a block by the packed keys, then compares whole words from there on. A
// miss is still useful: the place then holds the following word and its number, from which
// Neighbours starts.
Place Find(State& s, const Codes& q)
{
    Place place;
    const int radix = s.h.radix;
    // Missing codes count as 0, below any real code, so a short query packs to a key no greater
    // than that of the words that extend it.
    int c[6] = {};
    for (size_t i = 0; i < 6 && i < q.size(); ++i)
        c[i] = q[i];
    const uint32_t k1 = static_cast<uint32_t>((c[0] * radix + c[1]) * radix + c[2]);
    const uint32_t k2 = static_cast<uint32_t>((c[3] * radix + c[4]) * radix + c[5]);
    const int last = s.h.blockCount - 1;
    // The last block whose key is below the query's, or block 0.
    int lo = 0, hi = last;
    // Halves towards the first block whose key is not below the query's, or the last block if
    // there is none. With no blocks hi is -1, so neither this loop nor the scan below runs.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (s.key1[mid] < k1 || (s.key1[mid] == k1 && s.key2[mid] < k2))
            lo = mid + 1;
        else
            hi = mid;
    }
    // Steps back to a key strictly below the query's. Keys hold six codes only, so when a block's
    // key equals the query's, words with the same six opening codes may already stand at the end
    // of the block before.
    int block = lo;
    while (block > 0 && !(s.key1[block] < k1 || (s.key1[block] == k1 && s.key2[block] < k2)))
        --block;
    // Goes on into the next block when all words of this one are below the query; the first word
    // not below it decides between a hit and a miss.
    for (; block < last; ++block) {
        const auto& words = BlockWords(s, block);
        for (size_t position = 0; position < words.size() && !words[position].first.empty(); ++position) {
            const int cmp = Compare(words[position].first, q);
            if (cmp >= 0) {
                place.found = cmp == 0;
                place.block = block;
                place.position = static_cast<int>(position);
                place.number = s.first[block] + static_cast<int>(position);
                place.word = &words[position];
                return place;
            }
        }
    }
    // Every word is below the query, so it would stand one past the last word, which is the
    // closing block's first number; 1 when there are no blocks.
    place.number = last >= 0 ? s.first[last] : 1;
    return place;
}

// The block and position of word `number` (from 1); false when no block holds it.
bool Locate(const State& s, int number, int& block, int& position)
{
    const int last = s.h.blockCount - 1;
    if (number < 1 || number > WordCount(s))
        return false;
    block = -1;
    // Both branches pick the same kind of block, but the binary search is valid only if the first
    // numbers ascend. With first = {1, 101, 180}, word 150 falls in block 1 at position 49.
    if (s.firstAscending) {
        // The last of the blocks before the last whose first word is at or before the number.
        block = static_cast<int>(std::upper_bound(s.first, s.first + last, number) - s.first) - 1;
    } else {
        for (int b = 0; b < last; ++b)
            if (s.first[b] <= number)
                block = b;
    }
    if (block < 0)
        return false;
    // Taken from the numbering alone; whether the block really decodes to that many words is left
    // to the caller, as WordAt checks.
    position = number - s.first[block];
    return true;
}

// Word `number`'s codes and case code as kept in blockWords (valid until the file closes), or null.
const std::pair<Codes, int>* WordAt(State& s, int number)
{
    int block = 0, position = 0;
    if (!Locate(s, number, block, position))
        return nullptr;
    const auto& words = BlockWords(s, block);
    if (static_cast<size_t>(position) >= words.size() || words[static_cast<size_t>(position)].first.empty())
        return nullptr;
    return &words[static_cast<size_t>(position)];
}

// Copies the word, for callers that need their own Word rather than a pointer into the cache.
bool FetchWord(State& s, int number, Word& out)
{
    const std::pair<Codes, int>* w = WordAt(s, number);
    if (!w)
        return false;
    out.codes = w->first;
    out.caseCode = w->second;
    return true;
}

// ---- letters and display ------------------------------------------------------------------

int MarkerOffset(const State& s)
{
    return s.lang[kMarkerStart];
}

// Marker codes run from offset + 1 to offset + count, the same numbering that CodeOf gives out:
// with offset 30 and count 10 they are 31 to 40.
bool IsMarkerCode(const State& s, int code)
{
    const int offset = MarkerOffset(s);
    return code > offset && code <= offset + U16(s.lang + kMarkerCount);
}

} // namespace

// Builds the direct index from a code to its entry without a marker, which spares Display a table
// search per letter. The pointers lead into s.lang, so this must run again whenever that table
// changes. An entry has 30 bytes: the capital form at 0, the small form at 14, the code at 28 and
// the marker at 29.
void PrepareLetters(State& s)
{
    std::fill(std::begin(s.plainChar), std::end(s.plainChar), nullptr);
    const int entries = std::min<int>(U16(s.lang + kCharCount), kMaxChars);
    for (int e = entries - 1; e >= 0; --e) { // the first entry of a code wins
        const uint8_t* p = s.lang + kChars + 30 * e;
        if (p[29] == 0)
            s.plainChar[p[28]] = p;
    }
}

namespace {

std::string Display(const State& s, const Codes& codes, int caseCode, bool capitaliseDefault)
{
    // Patterns fill up to 8 bytes without a terminator; the ninth byte keeps a zero for strlen. A
    // case code outside the table leaves the pattern empty, which gives small forms throughout.
    char pattern[9] = {};
    const int n = caseCode - s.h.endByteBase;
    if (n >= 1 && n <= kMaxPatterns)
        std::memcpy(pattern, s.lang + kPatterns + 8 * (n - 1), 8);
    else if (capitaliseDefault && s.language == 7)
        pattern[0] = 'U'; // default-case words of that language begin with a capital there
    const size_t patternLength = std::strlen(pattern);
    const int entries = U16(s.lang + kCharCount);
    std::string out;
    size_t pi = 0;
    for (size_t i = 0; i < codes.size();) {
        const int c = codes[i];
        // Written without using up a pattern place, unlike the hyphen below, which takes one.
        if (c == 1) {
            out += '.';
            ++i;
            continue;
        }
        if (c == 3) {
            out += '-';
            ++pi;
            ++i;
            continue;
        }
        // Looks one code ahead, because a marker belongs to the letter before it and the two
        // together may have an entry of their own.
        const int next = i + 1 < codes.size() ? codes[i + 1] : 0;
        const bool marked = next && IsMarkerCode(s, next);
        const uint8_t* entry = nullptr;
        bool consumed = false;
        for (int e = 0; marked && e < entries && !entry; ++e) {
            const uint8_t* p = s.lang + kChars + 30 * e;
            if (p[28] == c && marked && p[29] == next) {
                entry = p;
                consumed = true;
            }
        }
        // A marker that no entry pairs with the letter is a character of its own (a digit).
        if (!entry)
            entry = s.plainChar[c & 0xFF];
        i += consumed ? 2 : 1;
        if (!entry)
            continue;
        // Beyond the end of the pattern the small form is used.
        const char ch = pi < patternLength ? pattern[pi] : '\0';
        const uint8_t* text = entry + (ch == 'U' ? 0 : 14);
        out.append(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), 13));
        // A '.' in the pattern holds its place over any number of letters until a code 4 or a
        // hyphen moves past it. "U.U" capitalises the first letter, keeps the rest of that part
        // small, and capitalises the first letter after the code 4 or hyphen.
        if (!(ch == '.' && c != 4))
            ++pi;
    }
    // Caps what one word can add to the results buffer, as Results does no bounds check of its
    // own.
    if (out.size() > kMaxDisplay)
        out.resize(kMaxDisplay);
    return out;
}

std::string Display(const State& s, const Word& w, bool capitaliseDefault)
{
    return Display(s, w.codes, w.caseCode, capitaliseDefault);
}

// ---- queries -------------------------------------------------------------------------------

struct Query {
    Codes codes;
    int caseClass = 0;
};

// -1 for a query the rules refuse or the alphabet cannot write (`failure` for an accented
// variant), else 0.
int CodeOf(const State& s, char ch, int failure)
{
    // A code is the character's index plus one, so 0 is never produced and can serve as "no code"
    // elsewhere. Small letters are not handled as letters here; Normalise passes capitals.
    const char* alphabet = s.h.alphabet;
    char letter = 0;
    if (ch >= 'A' && ch <= 'Z')
        letter = ch;
    else if (ch == ' ')
        letter = '.';
    else if (ch == '\'')
        letter = '\'';
    else if (ch == '-' || ch == '/')
        letter = '-';
    else if (ch == '.')
        letter = '!';
    if (letter) {
        const int leading = U16(s.lang + kLeadingCount);
        for (int i = 0; i < leading; ++i)
            if (alphabet[i] == letter)
                return i + 1;
        return failure;
    }
    // Accent markers and digits have their own stretch of the alphabet and are numbered after
    // MarkerOffset, which is what lets IsMarkerCode recognise them.
    const int start = U16(s.lang + kMarkerStart), count = U16(s.lang + kMarkerCount);
    for (int i = 0; i < count; ++i)
        if (alphabet[start + i] == ch)
            return MarkerOffset(s) + i + 1;
    return failure;
}

// Works in three passes: classify each character, derive the case class of the whole text, then
// write it in codes with each accent marker behind its letter. On -1 the codes may be partly
// filled and must not be used.
int Normalise(const State& s, const char* text, Query& q)
{
    // One character more than allowed is counted, so that an overlong text is noticed without
    // scanning it to its end.
    const size_t length = strnlen(text, kMaxQuery + 1);
    if (length == 0 || length > kMaxQuery)
        return -1;
    static const char kOthers[] = "'-/ ,@#!?.0123456789";
    struct Char {
        char c, cls; // cls: 'L', 'U', 'X', '-', 'D' (digit)
        char marker;
    };
    Char chars[kMaxQuery];
    const int accents = s.lang[kAccentCount];
    int digits = 0, letters = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        Char& out = chars[i];
        out.marker = 0;
        if (c >= 'a' && c <= 'z') {
            out = {static_cast<char>(c - 32), 'L', 0};
            ++letters;
            continue;
        }
        if (c >= 'A' && c <= 'Z') {
            out = {c, 'U', 0};
            ++letters;
            continue;
        }
        int a = 0;
        while (a < accents && static_cast<char>(s.lang[kAccents + a]) != c)
            ++a;
        // An accented character becomes its base letter plus a marker and takes its case from the
        // table, not from the character itself.
        if (a < accents) {
            out = {static_cast<char>(s.lang[kAccentBases + a]), static_cast<char>(s.lang[kAccentClasses + a] == 'U' ? 'U' : 'L'),
                   static_cast<char>(s.lang[kAccentMarkers + a])};
            ++letters;
            continue;
        }
        if (!c || !std::strchr(kOthers, c))
            return -1;
        if (c >= '0' && c <= '9') {
            out = {c, 'D', 0};
            ++digits;
        } else {
            // A period gets a class of its own so that it does not divide the text into parts for
            // the case check below; space, hyphen and the other signs do.
            out = {c, c == '.' ? 'X' : '-', 0};
        }
    }
    // Digits and letters do not mix: "4th" is refused, "1234" is not.
    if (digits && letters)
        return -1;

    // Gives 2 for a part all in capitals, 1 for a single capital at its start and 0 for anything
    // else.
    auto classify = [&](size_t from, size_t to) {
        int upper = 0, lower = 0;
        size_t firstUpper = to;
        for (size_t i = from; i < to; ++i) {
            if (chars[i].cls == 'U') {
                if (!upper)
                    firstUpper = i;
                ++upper;
            } else if (chars[i].cls == 'L') {
                ++lower;
            }
        }
        if (upper && !lower)
            return 2;
        if (upper == 1 && firstUpper == from)
            return 1;
        return 0;
    };
    int upper = 0, lower = 0;
    for (size_t i = 0; i < length; ++i) {
        upper += chars[i].cls == 'U';
        lower += chars[i].cls == 'L';
    }
    if (!upper)
        q.caseClass = 0;
    else if (!lower)
        q.caseClass = 2;
    else if (upper == 1 && chars[0].cls == 'U')
        q.caseClass = 1;
    else {
        // Mixed case is judged part by part, each part overwriting the class, so the last one
        // decides. "New York" ends with 1 from "York"; "McDonald" is a single part with two
        // capitals and gives 0. The loop runs one step past the text to close the last part.
        size_t from = 0;
        for (size_t i = 0; i <= length; ++i) {
            if (i == length || chars[i].cls == '-') {
                if (i > from || i == length)
                    q.caseClass = classify(from, i);
                from = i + 1;
            }
        }
    }

    std::string expanded;
    for (size_t i = 0; i < length; ++i) {
        expanded += chars[i].c;
        if (chars[i].marker)
            expanded += chars[i].marker;
    }
    // Checked again because each accented letter now takes two places.
    if (expanded.size() > kMaxQuery)
        return -1;
    q.codes.clear();
    for (char c : expanded) {
        const int code = CodeOf(s, c, -1);
        if (code < 0)
            return -1;
        q.codes.push_back(static_cast<uint8_t>(code));
    }
    return 0;
}

// ---- groups and synonyms -------------------------------------------------------------------

struct Group {
    char letter = 0;
    int count = 0;
};

// When `own` is false, `groups` is empty and borrowGroup is the index, from 0, of a group in the
// lender's own record.
struct Record {
    bool own = false;
    std::vector<Group> groups; // own groups
    int borrowGroup = 0;
    uint32_t lender = 0; // word number from 0
};

// A record is a run of b-bit fields. The top bit of the first tells own from borrowed, and its low
// four bits give the group count less one or the borrowed index. With b = 8, 0x82 means three own
// groups, and a following 0x45 is letter N with 6 entries.
bool ReadRecord(BitReader& r, int b, Record& rec)
{
    static const char kLetters[] = "ANVZ";
    const unsigned v = r.Read(b);
    // Records are reused in loops; clearing makes a borrowed record add nothing to the entry sum
    // in RecordOf.
    rec.groups.clear();
    rec.own = (v >> (b - 1)) & 1u;
    if (rec.own) {
        const unsigned n = (v % 16) + 1;
        for (unsigned i = 0; i < n; ++i) {
            const unsigned g = r.Read(b);
            rec.groups.push_back({kLetters[(g >> (b - 2)) & 3u], static_cast<int>(g % (1u << (b - 2))) + 1});
        }
    } else {
        rec.borrowGroup = static_cast<int>(v % 16);
        // The lender's number is spread over three fields, highest first: with b = 8, the fields
        // 1, 2, 3 give 66051.
        const uint32_t x1 = r.Read(b), x2 = r.Read(b), x3 = r.Read(b);
        rec.lender = (x1 << (2 * b)) + (x2 << b) + x3;
    }
    return !r.failed;
}

// The record of the word at `position` in `block` and the synonym entries of the own groups
// of the words before it. The records are read from the block's first 512 bytes of the group
// area; the records walked are remembered, so that a later lookup in the block starts nearer.
bool RecordOf(State& s, int block, int position, Record& rec, uint32_t& entriesBefore)
{
    // groupStart counts fields of b bits, not bytes. With b = 7 and a start of 10, the records
    // begin at bit 70, that is byte 8, bit 6.
    const int b = s.h.groupFieldBits;
    const uint64_t bit = static_cast<uint64_t>(s.groupStart[block]) * static_cast<uint64_t>(b);
    const uint64_t byte = bit / 8;
    if (byte >= s.h.groupAreaSize || position < 0)
        return false;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kGroupReadBytes, s.h.groupAreaSize - byte));
    uint8_t buffer[kGroupReadBytes];
    const uint8_t* window = buffer;
    size_t got = 0;
    const uint64_t offset = s.h.groupAreaOffset + byte;
    if (!s.body.empty() && offset >= 256 && offset - 256 < s.body.size()) {
        window = s.body.data() + (offset - 256); // in memory: read in place
        got = static_cast<size_t>(std::min<uint64_t>(want, s.body.size() - (offset - 256)));
    } else if (!ReadAt(s, offset, buffer, want, &got)) {
        return false;
    }
    if (s.recordMarks.size() != static_cast<size_t>(s.h.blockCount))
        s.recordMarks.assign(static_cast<size_t>(s.h.blockCount), {});
    auto& marks = s.recordMarks[static_cast<size_t>(block)];
    // marks[i] is the state just before record i: its bit position within the window and the
    // entries that come ahead of it. The window starts at the same byte for each lookup in the
    // block, so the marks stay valid between calls.
    if (marks.empty())
        marks.push_back({static_cast<uint32_t>(bit % 8), 0});
    // Resumes at the wanted record if it has a mark, else at the farthest one known.
    const size_t start = std::min(static_cast<size_t>(position), marks.size() - 1);
    BitReader r{window, got};
    r.pos = marks[start].bit;
    entriesBefore = marks[start].entriesBefore;
    for (size_t i = start; i < static_cast<size_t>(position); ++i) {
        if (!ReadRecord(r, b, rec))
            return false;
        // Only own groups occupy room in the synonym area; borrowed ones point at the lender's
        // entries.
        for (const Group& g : rec.groups)
            entriesBefore += static_cast<uint32_t>(g.count);
        // Appends only when the walk goes beyond the known marks, which keeps index and record in
        // step.
        if (marks.size() == i + 1)
            marks.push_back({static_cast<uint32_t>(r.pos), entriesBefore});
    }
    return ReadRecord(r, b, rec);
}

// Synonym entries (word numbers from 0) at entry index `index` of the synonym area.
int ReadEntries(State& s, uint64_t index, int count, std::vector<uint32_t>& out)
{
    const int bits = s.h.synonymBits;
    const uint64_t bit = index * static_cast<uint64_t>(bits);
    const uint64_t byte = bit / 8;
    if (byte >= s.h.synonymAreaSize)
        return -4;
    // Two bytes per entry and one more are enough for entries of up to 16 bits that begin up to 7
    // bits into the first byte; the end of the area may cut this shorter.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(2 * static_cast<uint64_t>(count) + 1, s.h.synonymAreaSize - byte));
    std::vector<uint8_t> buffer(want);
    size_t got = 0;
    // The synonym area follows directly after the group area.
    if (!ReadAt(s, s.h.groupAreaOffset + s.h.groupAreaSize + byte, buffer.data(), want, &got))
        return -4;
    BitReader r{buffer.data(), got};
    r.pos = static_cast<size_t>(bit % 8);
    out.clear();
    for (int i = 0; i < count; ++i) {
        const uint32_t e = r.Read(bits);
        // The bits ran out before all entries were read. This has its own code, while -4 means the
        // place was outside the area or could not be read.
        if (r.failed)
            return -5;
        out.push_back(e);
    }
    return 0;
}

// Writes zero-terminated strings one after another into the caller's buffer, whose size it does
// not know. What keeps it within bounds are the limits elsewhere: kMaxSynonyms, 16 derived words,
// 30 neighbours and the length cut in Display.
class Results {
public:
    explicit Results(char* buffer) : buffer_(buffer) {}

    void Add(const std::string& text)
    {
        std::memcpy(buffer_ + used_, text.c_str(), text.size() + 1);
        // The view refers to the copy in the buffer, since `text` is often a temporary.
        texts_.emplace_back(buffer_ + used_, text.size());
        used_ += text.size() + 1;
        ++count_;
    }
    // `from` is an index among the strings added so far; one past the end simply finds nothing.
    bool Has(std::string_view text, size_t from) const
    {
        if (from >= texts_.size())
            return false;
        return std::find(texts_.begin() + static_cast<ptrdiff_t>(from), texts_.end(), text) != texts_.end();
    }
    void Restart()
    {
        used_ = 0;
        count_ = 0;
        texts_.clear();
    }
    // The zeros are not counted as results.
    void Zeros(size_t n)
    {
        std::memset(buffer_ + used_, 0, n);
        used_ += n;
    }
    int count() const { return count_; }

private:
    char* buffer_;
    size_t used_ = 0;
    int count_ = 0;
    std::vector<std::string_view> texts_; // into the buffer
};

// Appends the synonyms of a found word; the number written, or a negative error; -100 when
// its groups cannot be read.
int AppendSynonyms(State& s, const Place& found, Results& results)
{
    constexpr int kUnreadable = -100;
    Record rec;
    uint32_t before = 0;
    if (!RecordOf(s, found.block, found.position, rec, before))
        return kUnreadable;
    int written = 0;
    auto addEntries = [&](char letter, const std::vector<uint32_t>& entries, const Word* lender) {
        bool lenderShown = false;
        int n = 0;
        for (uint32_t e : entries) {
            if (written >= kMaxSynonyms)
                break;
            // A lender's list can name the very word being looked up. In its place the lender
            // itself is shown, once; further mentions are skipped.
            if (lender && static_cast<int>(e) + 1 == found.number) {
                if (lenderShown)
                    continue;
                lenderShown = true;
                results.Add(Display(s, *lender, letter == 'N'));
            } else if (const std::pair<Codes, int>* w = WordAt(s, static_cast<int>(e) + 1)) {
                results.Add(Display(s, w->first, w->second, letter == 'N'));
            } else {
                // An entry whose word cannot be fetched is left out and not counted, so a group
                // may show fewer words than its record states.
                continue;
            }
            ++written;
            ++n;
        }
        return n;
    };
    if (rec.own) {
        // The block's first entry plus those of the words before this one gives the start of this
        // word's entries.
        uint64_t index = static_cast<uint64_t>(s.synonymStart[found.block]) + before;
        for (const Group& g : rec.groups) {
            std::vector<uint32_t> entries;
            const int rc = ReadEntries(s, index, g.count, entries);
            if (rc < 0)
                return rc;
            // Moves by the stored count, not by the number shown, or the next group would begin at
            // the wrong entry.
            index += static_cast<uint64_t>(g.count);
            const int n = addEntries(g.letter, entries, nullptr);
            // Groups that showed nothing are not reported. Beyond kMaxGroups the words are still
            // written, but without a group of their own.
            if (n && s.groupCount < kMaxGroups) {
                s.groupLetter[s.groupCount] = g.letter;
                s.groupEntries[s.groupCount] = n;
                ++s.groupCount;
            }
        }
        return written;
    }
    // A borrowed group: the lender's own groups up to it, then its entries.
    Word lender;
    int lb = 0, lp = 0;
    // Records number words from 0, Locate and WordAt from 1.
    const int lenderNumber = static_cast<int>(rec.lender) + 1;
    if (!Locate(s, lenderNumber, lb, lp) || !FetchWord(s, lenderNumber, lender))
        return -3;
    Record lrec;
    uint32_t lbefore = 0;
    // The lender must have own groups: a borrowed record is followed one step only, so records
    // that refer to each other cannot cause a loop.
    if (!RecordOf(s, lb, lp, lrec, lbefore) || !lrec.own || rec.borrowGroup >= static_cast<int>(lrec.groups.size()))
        return kUnreadable;
    // With a block start of 1000, 20 entries before the lender and own groups of 4 and 6, borrowed
    // group 1 starts at entry 1024.
    uint64_t index = static_cast<uint64_t>(s.synonymStart[lb]) + lbefore;
    for (int g = 0; g < rec.borrowGroup; ++g)
        index += static_cast<uint64_t>(lrec.groups[static_cast<size_t>(g)].count);
    const Group& g = lrec.groups[static_cast<size_t>(rec.borrowGroup)];
    std::vector<uint32_t> entries;
    const int rc = ReadEntries(s, index, g.count, entries);
    if (rc < 0)
        return rc;
    const int n = addEntries(g.letter, entries, &lender);
    if (n) {
        s.groupLetter[0] = g.letter;
        s.groupEntries[0] = n;
        s.groupCount = 1;
    }
    return written;
}

// Appends "CCKEY" and the derived words; the number of derived words.
int AppendDerived(State& s, const Codes& q, Results& results)
{
    const int rules = U16(s.lang + kRuleCount);
    // The position that "CCKEY" will take; the duplicate check below starts one after it, so a
    // derived word may repeat a synonym but not another derived word.
    const int from = results.count();
    int derived = 0;
    bool keyWritten = false;
    Codes candidate; // reused: a query tries every rule
    for (int i = 0; i < rules && derived < 16; ++i) {
        // A rule has 16 bytes: up to 8 pattern codes, up to 6 replacement codes from byte 8, the
        // kind at 14 and a flag at 15. A shorter pattern or replacement ends at its first zero.
        const uint8_t* rule = s.lang + kRules + 16 * i;
        size_t patternLength = 0, replacementLength = 0;
        while (patternLength < 8 && rule[patternLength])
            ++patternLength;
        while (replacementLength < 6 && rule[8 + replacementLength])
            ++replacementLength;
        const uint8_t* pattern = rule;
        const uint8_t* replacement = rule + 8;
        const int kind = rule[14];
        if (patternLength == 0 || patternLength > q.size())
            continue;
        candidate.clear();
        // Kind 0 replaces an ending, kind 1 a beginning; rules of another kind are passed over.
        if (kind == 0) {
            if (!std::equal(pattern, pattern + patternLength, q.end() - static_cast<ptrdiff_t>(patternLength)))
                continue;
            candidate.assign(q.begin(), q.end() - static_cast<ptrdiff_t>(patternLength));
            const size_t n = candidate.size();
            // Undoes a doubled letter once the ending is off: "stopping" without "ing" is "stopp"
            // and becomes "stop". It must come before the replacement is added, which would hide
            // the doubled pair.
            if (rule[15] == 1 && n > 2 && candidate[n - 1] == candidate[n - 2])
                candidate.pop_back();
            candidate.insert(candidate.end(), replacement, replacement + replacementLength);
            if (!candidate.empty() && candidate.back() == 3)
                candidate.pop_back();
        } else if (kind == 1) {
            if (!std::equal(pattern, pattern + patternLength, q.begin()))
                continue;
            // A replacement that begins with code 3 is not written; the pattern is then just
            // removed.
            if (replacementLength && replacement[0] != 3)
                candidate.assign(replacement, replacement + replacementLength);
            candidate.insert(candidate.end(), q.begin() + static_cast<ptrdiff_t>(patternLength), q.end());
        } else {
            continue;
        }
        if (candidate.empty() || candidate.size() > kMaxWordCodes)
            continue;
        // Rules only propose forms; a candidate counts only if the thesaurus has it as a word.
        const Place p = Find(s, candidate);
        if (!p.found)
            continue;
        const std::string text = Display(s, p.word->first, p.word->second, true);
        if (results.Has(text, static_cast<size_t>(from) + 1))
            continue;
        // The heading waits for the first accepted word, so a query without derived words leaves
        // no trace of it.
        if (!keyWritten) {
            results.Add("CCKEY");
            keyWritten = true;
        }
        results.Add(text);
        ++derived;
    }
    return derived;
}

int Neighbours(State& s, const Codes& q, Results& results)
{
    results.Restart();
    Codes padded = q;
    // Fills a short query up to 8 codes so that the place falls among the words that extend it,
    // not ahead of them all. With radix 40 the filler is 13, and {5,9} is then placed after
    // {5,9,2}. A radix of 27 or less gives no filler.
    const int pad = s.h.radix - 27;
    while (pad > 0 && padded.size() < 8)
        padded.push_back(static_cast<uint8_t>(pad));
    const Place place = Find(s, padded);
    // Begins up to 15 words before the place, but not before word 1.
    const int start = std::max(1, place.number - 15);
    const int total = WordCount(s);
    int listed = 0;
    int block = 0, position = 0;
    if (start <= total && Locate(s, start, block, position)) {
        int number = s.first[block];
        bool done = false;
        for (; block < s.h.blockCount - 1 && !done; ++block) {
            BlockWalker walker(s, block);
            number = s.first[block];
            Word w;
            bool any = false;
            while (walker.Next(w)) {
                any = true;
                // After the increment, number - 1 is the current word's number, as used in the
                // distance check below.
                if (number++ < start)
                    continue;
                // Lists words with the query's first code whose second code is not below the
                // query's. Indexing [0] relies on Normalise refusing an empty text and on the
                // walker giving out no empty word.
                if (w.codes[0] == q[0]) {
                    if (q.size() == 1 || (w.codes.size() > 1 && w.codes[1] >= q[1])) {
                        results.Add(Display(s, w, true));
                        if (++listed == 30) {
                            done = true;
                            break;
                        }
                    }
                } else if (number - 1 - start > 128) {
                    done = true;
                    break;
                }
            }
            // A block that yields no word ends the list.
            if (!any)
                break;
        }
    }
    // At least one zero follows even a full list of 30, so the strings end with an empty one.
    results.Zeros(static_cast<size_t>(31 - listed));
    // From 1000 up the result means neighbours, which keeps it apart from the counts 1 to 999 of
    // synonyms and derived words.
    return 1000 + listed;
}

void WriteGroups(const State& s, unsigned char* info, int result)
{
    if (!info)
        return;
    // Groups describe synonyms and derived words only; for errors, neighbours or an empty answer a
    // count of 0 is written.
    const int g = result >= 1 && result <= 999 ? s.groupCount : 0;
    info[0] = static_cast<unsigned char>(g);
    for (int k = 1; k <= g; ++k) {
        // Group k fills bytes 4k + 1 to 4k + 3, the count low byte first: 300 entries are written
        // as 44 and 1. Byte 4k is left untouched, and the buffer needs 4g + 4 bytes for g groups.
        info[4 * k + 1] = static_cast<unsigned char>(s.groupLetter[k - 1]);
        info[4 * k + 2] = static_cast<unsigned char>(s.groupEntries[k - 1] & 0xFF);
        info[4 * k + 3] = static_cast<unsigned char>(s.groupEntries[k - 1] >> 8);
    }
}

// Tries the word as written, then accented variants, then derived words, and turns to neighbours
// only when all of these give nothing.
int Lookup(State& s, const char* text, Results& results)
{
    s.groupCount = 0;
    if (!text || !s.file) {
        results.Zeros(31);
        return 1000;
    }
    // Exactly three letters z in either case answer 0 without a search and without writing to the
    // results.
    if (strnlen(text, 4) == 3 && (text[0] | 32) == 'z' && (text[1] | 32) == 'z' && (text[2] | 32) == 'z')
        return 0;
    Query q;
    if (Normalise(s, text, q) < 0)
        return -1;
    Place place = Find(s, q.codes);
    // For languages 3 and 4, a query with a case class of 1 or 2 that is not found is tried again
    // with a marker after its first letter A, E or O. "Ecole" is tried with the markers 1, 2 and
    // 3, and the first hit wins.
    if (!place.found && q.caseClass != 0 && (s.language == 3 || s.language == 4)) {
        const char first = s.h.alphabet[q.codes[0] - 1];
        const char* markers = first == 'A' ? "23" : first == 'E' ? "123" : first == 'O' ? "3" : "";
        for (; *markers; ++markers) {
            const int marker = CodeOf(s, *markers, -2);
            if (marker < 0)
                return -2;
            Codes variant = q.codes;
            variant.insert(variant.begin() + 1, static_cast<uint8_t>(marker));
            if (variant.size() > kMaxQuery)
                continue;
            const Place p = Find(s, variant);
            if (p.found) {
                place = p;
                // The derived words must start from the variant that was found.
                q.codes = variant;
                break;
            }
        }
    }
    int synonyms = 0;
    bool unreadable = false;
    if (place.found) {
        const int rc = AppendSynonyms(s, place, results);
        // Groups that cannot be read do not end the lookup, as derived words may still be found;
        // the other errors are returned at once.
        if (rc == -100) {
            unreadable = true;
            s.groupCount = 0;
        } else if (rc < 0) {
            s.groupCount = 0;
            return rc;
        } else {
            synonyms = rc;
        }
    }
    const int derived = AppendDerived(s, q.codes, results);
    if (derived) {
        if (s.groupCount < kMaxGroups) {
            s.groupLetter[s.groupCount] = 'C';
            // The heading "CCKEY" counts as an entry: 5 synonyms and 2 derived words give a last
            // group of 3 and a result of 8.
            s.groupEntries[s.groupCount] = derived + 1;
            ++s.groupCount;
        }
        return synonyms + 1 + derived;
    }
    // A word that exists never leads to neighbours, even if it has no synonyms to show; the answer
    // is then 0.
    if (place.found)
        return unreadable ? 0 : synonyms;
    return Neighbours(s, q.codes, results);
}

} // namespace

int Synonyms(const char* query, char* results, unsigned char* groupInfo)
{
    State& s = Engine();
    // Takes the output when the caller passes no buffer, so that the result code and group
    // information can still be obtained. It is static and shared by all calls.
    static char scratch[kThesaurusResultsSize];
    Results out(results ? results : scratch);
    const int rc = Lookup(s, query, out);
    if (rc < 1 || rc > 999)
        s.groupCount = 0;
    WriteGroups(s, groupInfo, rc);
    return rc;
}

} // namespace thes
