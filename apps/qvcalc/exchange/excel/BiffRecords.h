// The record layer of Excel's workbook stream (BIFF5 and BIFF8): a bounded cursor over a
// record's bytes, the walk over the records of a stream image, the string forms, RK numbers,
// and a writer that frames records and continues long ones in CONTINUE records.
#pragma once

#include "platform/win/WinDef.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace biff {

enum : WORD {
    kBof = 0x0809,
    kEof = 0x000A,
    kContinue = 0x003C,
};

// A formatting run of a string: from its first character on, the text has its FONT.
struct FormatRun {
    WORD first = 0;
    WORD font = 0;
};

// A little-endian reader over one body. A read past the end yields 0 and sets a sticky error
// that the caller checks once at the end of a record.
class Cursor {
public:
    explicit Cursor(std::span<const BYTE> data) : m_data(data) {}
    BYTE U8();
    WORD U16();
    DWORD U32();
    double F64();
    // Moves past n bytes (an error when fewer remain).
    void Skip(size_t n);
    // n bytes as a span (empty and an error when fewer remain).
    std::span<const BYTE> Take(size_t n);
    // The unicode string body (option byte, optional run count, characters, runs) of a count
    // given by the owning record; 8-bit characters widen byte by byte.
    std::u16string UnicodeBody(size_t count);
    // u16 count and unicode body (BIFF8), or u8 count and 8-bit characters (BIFF5).
    std::u16string String16(bool biff8);
    std::u16string String8(bool biff8);
    // An RSTRING's text and formatting runs. BIFF8: u16 count, option byte (bit 0: 16-bit
    // characters, else bytes widened one by one), the characters, u16 run count, runs {first u16,
    // font u16}; BIFF5: u16 length, bytes in code page 1252, u8 run count, runs {first u8, font u8}.
    // Characters past the end fail the cursor and give no text; runs past it are dropped.
    std::u16string RichString(bool biff8, std::vector<FormatRun>& runs);
    size_t Remaining() const { return m_data.size() - m_pos; }
    size_t Position() const { return m_pos; }
    void Seek(size_t pos);
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }

private:
    // count characters of width bytes (1 or 2); one-byte ones widen as they are, or from code
    // page 1252. Characters past the end fail the cursor and give no text.
    std::u16string Chars(size_t count, size_t width, bool cp1252);

    std::span<const BYTE> m_data;
    size_t m_pos = 0;
    bool m_failed = false;
};

// One framed record of a stream image.
struct Record {
    WORD id = 0;
    size_t offset = 0; // of its header in the stream
    std::span<const BYTE> data;
};

// Bytes a walk passed over: the header at `from` gave `length`, reaching past the stream's end,
// and the walk took up again at `to`.
struct WalkGap {
    size_t from = 0, to = 0;
    WORD id = 0;
    size_t length = 0;
};

// The records of a stream image from an offset. Next answers false at the end of the image or
// at a header whose length reaches past it.
class RecordWalker {
public:
    RecordWalker(std::span<const BYTE> stream, size_t offset) : m_stream(stream), m_pos(offset) {}
    bool Next(Record& out);
    // The id of the record that Next would give, 0xFFFF when none.
    WORD PeekId() const;
    size_t Position() const { return m_pos; }
    // From now on, a header whose length reaches past the stream's end is passed over: the walk
    // takes up again at the first later byte from which records follow in good order (as far
    // as the stream's end or for several records), and the gap is added to `gaps`. Without a
    // byte to take up from, Next answers false as before.
    void PassDamageInto(std::vector<WalkGap>* gaps) { m_gaps = gaps; }
    // For the record Next just gave, of a kind whose body is `size` bytes though its header
    // states more: when records follow in good order right after those bytes, its body is cut
    // to them and the walk takes up there (true); otherwise nothing changes (false).
    bool TakeUpAfter(Record& rec, size_t size);

private:
    // Whether records follow one another in good order from `at`.
    bool InOrderFrom(size_t at) const;

    std::span<const BYTE> m_stream;
    size_t m_pos;
    std::vector<WalkGap>* m_gaps = nullptr;
};

// The 8-bit code page 1252 character of a byte.
char16_t FromCp1252(BYTE b);
// An RK number.
double DecodeRk(DWORD rk);

// The shared-string table, read from the SST record and its CONTINUE records. Reading stops
// at the first string that cannot be completed; its slot and those after it stay empty.
class SharedStrings {
public:
    void Read(std::span<const std::span<const BYTE>> segments);
    size_t Size() const { return m_strings.size(); }
    // Null for an index beyond the table or a slot that was not read.
    const std::u16string* At(size_t index) const;
    // The formatting runs of a string that has them; null for any other.
    const std::vector<FormatRun>* RunsAt(size_t index) const;
    // How many strings were read whole.
    size_t ReadCount() const { return m_read; }
    // When the data end inside a string (damage): the strings the table counts; else 0 (data
    // that end after a whole string are a count written too high, which costs nothing).
    size_t CountedWhenCut() const { return m_cut; }

private:
    std::vector<std::u16string> m_strings;
    size_t m_cut = 0;
    // By ascending string index: only the strings with runs.
    std::vector<std::pair<size_t, std::vector<FormatRun>>> m_runs;
    size_t m_read = 0;
};

// The cell model keeps one font a cell: of a text with formatting runs (the characters before
// the first run have the cell's font), the FONT that most characters other than blanks have,
// or -1 when that is the cell's own. A tie goes to the font met first.
int DominantRunFont(std::u16string_view text, std::span<const FormatRun> runs, int cellFont);

// A BIFF8 string (u16 count and unicode body) that may run on into CONTINUE bodies, each then
// starting with its own option byte. False when the segments end inside it.
bool ContinuedString(std::span<const std::span<const BYTE>> segments, std::u16string& out);

// Strings a bucket of EXTSST indexes: as few as keep its offsets within one record.
size_t SstBucketSize(size_t uniqueStrings);

// Builds a stream: each record framed; a body over 8224 bytes continues in CONTINUE records.
class StreamWriter {
public:
    static constexpr size_t kMaxData = 8224;
    void Record(WORD id, std::span<const BYTE> data);
    void Record(WORD id, const std::vector<BYTE>& data) { Record(id, std::span<const BYTE>(data)); }
    // A record holding only a u16-counted 16-bit string; a long one continues in CONTINUE
    // records, each starting with the option byte that readers expect inside a string.
    void StringRecord(WORD id, std::u16string_view s);
    size_t Size() const { return m_bytes.size(); }
    std::vector<BYTE>& Bytes() { return m_bytes; }
    void PatchU32(size_t at, DWORD value);

private:
    std::vector<BYTE> m_bytes;
};

// A little-endian body under construction.
struct Body {
    std::vector<BYTE> b;
    Body& U8(unsigned v)
    {
        b.push_back(BYTE(v));
        return *this;
    }
    Body& U16(unsigned v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    Body& U32(DWORD v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Body& F64(double v);
    // u16 count, option byte 1, UTF-16 characters.
    Body& Str16(std::u16string_view s);
    // u8 count, option byte 1, UTF-16 characters (at most 255).
    Body& Str8(std::u16string_view s);
    Body& Raw(std::span<const BYTE> more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

} // namespace biff
