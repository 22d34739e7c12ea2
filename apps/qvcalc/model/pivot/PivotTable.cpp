/*
 * Converts the list of pivot tables to a stream of nested, length-prefixed records and back, and
 * keeps the list in step with its sheets. Writing opens a record, adds its children and closes it,
 * which fills in the length. Reading walks the same tree in the same order, with a new reader over
 * each record's body, and a child that is absent leaves the member at its default. The write and
 * read functions mirror each other, so a change to the order or type of a record has to be made in
 * both.
 */
#include "apps/qvcalc/model/pivot/PivotTable.h"

#include "platform/mfc/Exceptions.h"
#include "platform/win/WString.h"

#include <cstring>

namespace {

// ---- nested records: u16 instance << 4 | version, u16 type, u32 length ----

class RecordWriter {
public:
    // Remembers where the header starts and writes a zero length for Close to fill in. Instance 3
    // with version 1 gives 0x31 in the first word; only the low four bits of the version are kept.
    void Open(WORD type, int instance = 0, int version = 1)
    {
        m_open.push_back(m_out.size());
        U16(WORD(instance << 4 | (version & 15)));
        U16(type);
        U32(0);
    }
    // Ends the innermost open record, so every Close needs its own earlier Open. The length leaves
    // out the record's own 8-byte header but counts its children with theirs: a record holding one
    // u32 gets 4, its parent at least 12.
    void Close()
    {
        const size_t at = m_open.back();
        m_open.pop_back();
        const DWORD length = DWORD(m_out.size() - at - 8);
        for (int i = 0; i < 4; ++i)
            m_out[at + 4 + size_t(i)] = BYTE(length >> (8 * i));
    }
    void U16(WORD v)
    {
        m_out.push_back(BYTE(v));
        m_out.push_back(BYTE(v >> 8));
    }
    void U32(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            m_out.push_back(BYTE(v >> (8 * i)));
    }
    // Writes UTF-16 units low byte first, with neither terminator nor count; the reader derives
    // the length from the record's body.
    void Str(std::u16string_view s)
    {
        for (char16_t c : s)
            U16(WORD(c));
    }
    void Double(double d)
    {
        // Shifting a copy of the bits puts the low byte first whatever the byte order of the
        // machine.
        unsigned long long bits = 0;
        std::memcpy(&bits, &d, 8);
        for (int i = 0; i < 8; ++i)
            m_out.push_back(BYTE(bits >> (8 * i)));
    }
    // Takes records that are already encoded; the lengths of the enclosing records count them when
    // those close.
    void Bytes(const std::vector<BYTE>& b) { m_out.insert(m_out.end(), b.begin(), b.end()); }
    // A record holding one u32, one string.
    void U32Record(WORD type, DWORD v, int instance = 0, int version = 1)
    {
        Open(type, instance, version);
        U32(v);
        Close();
    }
    void StrRecord(WORD type, std::u16string_view s)
    {
        Open(type);
        Str(s);
        Close();
    }
    // Gives the buffer away, so it comes last, after each record is closed: Close still patches
    // lengths inside it.
    std::vector<BYTE> Take() { return std::move(m_out); }

private:
    std::vector<BYTE> m_out;
    // Start offsets of the records not yet closed, innermost last.
    std::vector<size_t> m_open;
};

struct Header {
    int instance = 0;
    int version = 0;
    WORD type = 0;
    // A view into the reader's bytes, valid as long as those are.
    std::span<const BYTE> body;
};

// Reads records from a span; a header or body past the end raises the end-of-file error.
class RecordReader {
public:
    explicit RecordReader(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    // What is left after the records read so far.
    std::span<const BYTE> Rest() const { return m_bytes.subspan(std::min(m_pos, m_bytes.size())); }
    // Decodes the next header without moving on. Fewer than 8 bytes left answer false, while a
    // complete header whose length exceeds the remaining bytes throws. The subtraction relies on
    // m_pos staying within the span, which Next and Skip ensure.
    bool Peek(Header& h) const
    {
        if (m_bytes.size() - m_pos < 8)
            return false;
        const BYTE* p = m_bytes.data() + m_pos;
        const WORD vi = WORD(p[0] | p[1] << 8);
        h.instance = vi >> 4;
        h.version = vi & 15;
        h.type = WORD(p[2] | p[3] << 8);
        const DWORD length = DWORD(p[4]) | DWORD(p[5]) << 8 | DWORD(p[6]) << 16 | DWORD(p[7]) << 24;
        // Compared with what is left instead of adding the length to the position, so a huge
        // length cannot wrap around.
        if (length > m_bytes.size() - m_pos - 8)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        h.body = m_bytes.subspan(m_pos + 8, length);
        return true;
    }
    // The next record, which must be of the type (any instance); false (nothing read) otherwise.
    bool Next(WORD type, Header& h)
    {
        // h is filled even when the type differs, so after false it may describe a record that was
        // not consumed.
        if (!Peek(h) || h.type != type)
            return false;
        m_pos += 8 + h.body.size();
        return true;
    }
    // Steps over one record of any type. A remainder too short for a header is dropped by moving
    // to the end.
    void Skip()
    {
        Header h;
        if (Peek(h))
            m_pos += 8 + h.body.size();
        else
            m_pos = m_bytes.size();
    }

private:
    std::span<const BYTE> m_bytes;
    size_t m_pos = 0;
};

// Reads the first four bytes, low byte first, and ignores further ones; a shorter body throws.
DWORD U32Of(std::span<const BYTE> b)
{
    if (b.size() < 4)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    return DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
}

// An empty body gives an empty string, and an odd last byte is dropped.
std::u16string StrOf(std::span<const BYTE> b)
{
    std::u16string s;
    s.reserve(b.size() / 2);
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        s.push_back(char16_t(b[i] | b[i + 1] << 8));
    return s;
}

// The body of the next record of the type, when there is one.
bool Child(RecordReader& r, WORD type, Header& h)
{
    // Looks at the very next record and does not search. Callers must therefore ask in the order
    // of writing; an unexpected record stays in place and later requests for other types find
    // nothing.
    return r.Next(type, h);
}

// The record's instance carries the field's kind. A calculated field (kind 3) stores its base
// field and calculation value, and its name, caption, kindValue and filter are not written.
void WriteField(RecordWriter& w, const CSPivotField& f)
{
    w.Open(4124, f.kind);
    if (f.kind == 3) {
        w.StrRecord(4126, f.baseField);
        // Keeps the place between its neighbours; ReadField reads the value and drops it.
        w.U32Record(4127, 0);
        w.U32Record(4128, f.calcValue);
    } else {
        w.Open(4123);
        w.U32Record(258, DWORD(f.filter.size()), 0, 0);
        for (const CSPivotValue& v : f.filter) {
            w.Open(4110);
            w.U32Record(4108, v.flag, 0, 0);
            // The value's kind travels as the instance, so an empty value (kind 0) still gets a
            // record, with no body.
            w.Open(4109, v.kind);
            if (v.kind == 1)
                w.Str(v.text);
            else if (v.kind >= 2 && v.kind <= 4)
                w.Double(v.number);
            w.Close();
            w.Close();
        }
        w.Close();
        w.StrRecord(4115, f.name);
        w.StrRecord(4116, f.caption);
        w.U32Record(4122, f.kindValue);
    }
    w.Close();
}

void WriteTable(RecordWriter& w, const CSPivotTable& t)
{
    w.Open(33);
    {
        // The source is built in a writer of its own and then copied into record 4096. Without a
        // source that record is still written, with an empty body.
        RecordWriter own;
        if (t.source.kind == 1) {
            own.Open(4117);
            own.StrRecord(4119, t.source.connection);
            own.StrRecord(4120, t.source.selected);
            own.Bytes(t.source.ownData);
            own.Close();
        } else if (t.source.kind == 2) {
            own.Open(4118);
            own.StrRecord(4121, t.source.rangeText);
            own.Open(256);
            for (int v : t.source.rect)
                own.U32(DWORD(v));
            own.Close();
            own.Bytes(t.source.ownData);
            own.Close();
        }
        w.Open(4096, 0, 0);
        w.Bytes(own.Take());
        w.Close();
    }
    w.Open(512);
    w.U32Record(513, t.option);
    for (int i = 0; i < 3; ++i)
        w.U32Record(WORD(514 + i), t.flags3[i] ? 1 : 0);
    // These five share type 0 and instance 1, so position alone tells them apart.
    for (bool f : t.flags5)
        w.U32Record(0, f ? 1 : 0, 1, 0);
    w.StrRecord(517, t.texts[0]);
    w.StrRecord(518, t.texts[1]);
    w.Open(4125);
    // All four areas are written, empty ones too, each with its index as the instance.
    for (int a = 0; a < 4; ++a) {
        const CSPivotArea& area = t.areas[a];
        w.Open(4111, a);
        w.Open(4112);
        w.U32Record(258, DWORD(area.fields.size()), 0, 0);
        for (const CSPivotField& f : area.fields)
            WriteField(w, f);
        w.Close();
        w.StrRecord(4113, area.name);
        w.U32Record(4114, area.value);
        w.Close();
    }
    w.Close();
    w.Close();
    // Same type as the rectangle inside a range source, but a direct child of the table, so the
    // two are not confused.
    w.Open(256);
    for (int v : t.output)
        w.U32(DWORD(v));
    w.Close();
    w.StrRecord(35, t.sheet);
    w.Close();
}

// A count read from a record must fit the bytes that follow it (each entry takes a header).
void CheckCount(DWORD count, std::span<const BYTE> rest)
{
    // An entry needs at least its 8-byte header, so a 12-byte body allows a count of 1 at most.
    // This stops an absurd count before any loop starts.
    if (count > rest.size() / 8)
        AfxThrowArchiveException(CArchiveException::badIndex);
}

CSPivotField ReadField(const Header& fh)
{
    CSPivotField f;
    RecordReader r(fh.body);
    Header h;
    if (fh.instance == 3) {
        f.kind = 3;
        if (Child(r, 4126, h))
            f.baseField = StrOf(h.body);
        // Still goes through U32Of, so a body that is too short raises the error here as well.
        if (Child(r, 4127, h))
            (void)U32Of(h.body);
        if (Child(r, 4128, h))
            f.calcValue = U32Of(h.body);
        return f;
    }
    f.kind = fh.instance;
    if (Child(r, 4123, h)) {
        RecordReader vr(h.body);
        Header c;
        if (Child(vr, 258, c)) {
            const DWORD count = U32Of(c.body);
            CheckCount(count, h.body);
            // Stops at the first record of another type, so fewer entries than counted are
            // accepted.
            for (DWORD i = 0; i < count && Child(vr, 4110, c); ++i) {
                CSPivotValue v;
                RecordReader one(c.body);
                Header x;
                if (Child(one, 4108, x))
                    v.flag = U32Of(x.body);
                if (Child(one, 4109, x)) {
                    v.kind = x.instance;
                    if (v.kind == 1)
                        v.text = StrOf(x.body);
                    else if (v.kind >= 2 && v.kind <= 4) {
                        if (x.body.size() < 8)
                            AfxThrowArchiveException(CArchiveException::endOfFile);
                        unsigned long long bits = 0;
                        for (int b = 0; b < 8; ++b)
                            bits |= (unsigned long long)x.body[size_t(b)] << (8 * b);
                        std::memcpy(&v.number, &bits, 8);
                    }
                }
                f.filter.push_back(v);
            }
        }
    }
    if (Child(r, 4115, h))
        f.name = StrOf(h.body);
    if (Child(r, 4116, h))
        f.caption = StrOf(h.body);
    if (Child(r, 4122, h))
        f.kindValue = U32Of(h.body);
    return f;
}

// Fills t from a table record whose type and version the caller has checked. The context goes to
// sheetName unchanged.
void ReadTable(CSPivotTable& t, const Header& th, std::u16string (*sheetName)(void*, int), void* context)
{
    RecordReader r(th.body);
    Header h;
    // A source record of another instance or version is not consumed. The reader then stays on it,
    // and the later parts of the table keep their defaults.
    if (r.Peek(h) && h.type == 4096 && h.instance == 0 && h.version == 0) {
        r.Next(4096, h);
        RecordReader src(h.body);
        Header s;
        if (Child(src, 4117, s)) {
            // Settings only: nothing is opened or connected while a file loads.
            t.source.kind = 1;
            RecordReader in(s.body);
            Header x;
            if (Child(in, 4119, x))
                t.source.connection = StrOf(x.body);
            if (Child(in, 4120, x))
                t.source.selected = StrOf(x.body);
            t.source.ownData.assign(in.Rest().begin(), in.Rest().end());
        } else if (Child(src, 4118, s)) {
            t.source.kind = 2;
            RecordReader in(s.body);
            Header x;
            if (Child(in, 4121, x))
                t.source.rangeText = StrOf(x.body);
            // The offset is clamped to the body's size so that a short rectangle reaches U32Of as
            // a short span and throws there: with 12 bytes, the fourth number gets an empty span.
            if (Child(in, 256, x))
                for (int i = 0; i < 4; ++i)
                    t.source.rect[i] = int(U32Of(x.body.subspan(std::min(x.body.size(), size_t(4 * i)))));
            // The source's own records follow its leading ones; they go back as they came.
            t.source.ownData.assign(in.Rest().begin(), in.Rest().end());
        }
    }
    if (r.Peek(h) && h.type == 512 && h.instance == 0 && h.version == 1) {
        r.Next(512, h);
        RecordReader o(h.body);
        Header x;
        if (Child(o, 513, x))
            t.option = U32Of(x.body);
        for (int i = 0; i < 3; ++i)
            if (Child(o, WORD(514 + i), x))
                t.flags3[i] = U32Of(x.body) != 0;
        for (bool& f : t.flags5)
            if (Child(o, 0, x))
                f = U32Of(x.body) != 0;
        if (Child(o, 517, x))
            t.texts[0] = StrOf(x.body);
        if (Child(o, 518, x))
            t.texts[1] = StrOf(x.body);
        if (Child(o, 4125, x)) {
            RecordReader areas(x.body);
            for (int a = 0; a < 4; ++a) {
                Header ah;
                // An area that is absent consumes nothing, and the same record is tried for the
                // next index. With areas 0 and 3 stored, 1 and 2 are passed over and 3 still lands
                // in its own slot.
                if (!areas.Peek(ah) || ah.type != 4111 || ah.instance != a)
                    continue;
                areas.Next(4111, ah);
                RecordReader ar(ah.body);
                Header y;
                if (Child(ar, 4112, y)) {
                    RecordReader fr(y.body);
                    Header z;
                    if (Child(fr, 258, z)) {
                        const DWORD count = U32Of(z.body);
                        CheckCount(count, y.body);
                        for (DWORD i = 0; i < count && Child(fr, 4124, z); ++i)
                            t.areas[a].fields.push_back(ReadField(z));
                    }
                }
                if (Child(ar, 4113, y))
                    t.areas[a].name = StrOf(y.body);
                if (Child(ar, 4114, y))
                    t.areas[a].value = U32Of(y.body);
            }
        }
    }
    if (Child(r, 256, h))
        for (int i = 0; i < 4; ++i)
            t.output[i] = int(U32Of(h.body.subspan(std::min(h.body.size(), size_t(4 * i)))));
    // The older form holds the sheet's index in the instance and needs no body. Without a callback
    // the sheet name stays empty.
    if (r.Peek(h) && h.type == 34) {
        r.Next(34, h);
        t.sheet = sheetName ? sheetName(context, h.instance) : std::u16string();
    } else if (Child(r, 35, h)) {
        t.sheet = StrOf(h.body);
    }
    t.loaded = true;
}

} // namespace

// Entries are dereferenced unchecked, so the list must not hold null pointers.
std::vector<BYTE> WritePivots(const CSPivotList& list)
{
    RecordWriter w;
    w.Open(31);
    w.U32Record(32, DWORD(list.size()));
    for (const auto& t : list)
        WriteTable(w, *t);
    w.Close();
    return w.Take();
}

void ReadPivots(CSPivotList& list, std::span<const BYTE> bytes, std::u16string (*sheetName)(void*, int),
                void* context)
{
    RecordReader top(bytes);
    Header h;
    // Bytes without a list record, empty input included, leave the list as it is and raise
    // nothing.
    if (!top.Next(31, h))
        return;
    RecordReader r(h.body);
    Header c;
    if (!r.Next(32, c))
        return;
    const DWORD count = U32Of(c.body);
    CheckCount(count, h.body);
    // Read whole before the list changes: a damaged table leaves the list as it was.
    CSPivotList read;
    for (DWORD i = 0; i < count; ++i) {
        auto t = std::make_unique<CSPivotTable>();
        Header th;
        // A record of another type or version is stepped over but still yields an empty table with
        // loaded false. Missing records at the end do the same, so the list grows by exactly the
        // stored count.
        if (r.Peek(th) && th.type == 33 && th.instance == 0 && th.version == 1) {
            r.Next(33, th);
            ReadTable(*t, th, sheetName, context);
        } else if (!r.AtEnd()) {
            r.Skip();
        }
        read.push_back(std::move(t));
    }
    for (auto& t : read)
        list.push_back(std::move(t));
}

// Names are compared exactly, case included, and every table on the sheet is renamed.
void RenamePivotSheet(CSPivotList& list, std::u16string_view oldName, std::u16string_view newName)
{
    for (auto& t : list)
        if (t->sheet == oldName)
            t->sheet = std::u16string(newName);
}

// Destroys the tables, so pointers obtained from FindPivotAt for that sheet become invalid.
void RemoveSheetPivots(CSPivotList& list, std::u16string_view sheetName)
{
    std::erase_if(list, [&](const std::unique_ptr<CSPivotTable>& t) { return t->sheet == sheetName; });
}

// All four edges count as inside. The rectangle holds rows before columns while the parameters
// give the column first: output {3, 4, 10, 6} holds column 5, row 4, but not column 7, row 4. The
// list keeps ownership of the result.
CSPivotTable* FindPivotAt(const CSPivotList& list, std::u16string_view sheetName, int col, int row)
{
    for (const auto& t : list)
        if (t->sheet == sheetName && row >= t->output[0] && row <= t->output[2] && col >= t->output[1] &&
            col <= t->output[3])
            return t.get();
    return nullptr;
}
