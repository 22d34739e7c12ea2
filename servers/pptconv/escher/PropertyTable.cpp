/*
 * Keeps a shape's properties as a list of entries and carries them from and to an OPT record. The
 * setters replace the entry of the same property number or append a new one, while Read takes the
 * entries just as the record has them, repeated numbers included. In memory a complex entry's
 * value is the full size of its data; the shorter length that some arrays carry in the file is
 * undone in Read and made again in Write through WrittenLength.
 */
#include "servers/pptconv/escher/PropertyTable.h"

#include "platform/com/ObjBase.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <algorithm>
#include <cstring>

namespace pptconv::escher {

namespace {

// Properties whose data starts with a 6-byte header of three words: elements used, elements
// allocated, element size. The numbers are given without flag bits.
constexpr WORD kArrayProperties[] = {0x145, 0x146, 0x151, 0x152, 0x153, 0x154, 0x155, 0x156, 0x157,
                                     0x159, 0x197, 0x1CF, 0x383, 0x3A0, 0x504, 0x508, 0x6C0, 0x6C1};

// A default entry with two alternative values: ResetToDefaultsA takes a, ResetToDefaultsB takes b.
// The id is stored as it stands, so 0x4186 arrives with its picture bit.
struct Default {
    WORD id;
    DWORD a;
    DWORD b;
};
constexpr Default kDefaults[] = {
    {0x0181, 0x08000004, 0x00FFCC99}, {0x0183, 0x08000000, 0x00FFFFFF}, {0x4186, 0, 0},
    {0x01BF, 0x00100010, 0x00100010}, {0x01C0, 0x08000001, 0x00663300}, {0x41C5, 0, 0},
    {0x01FF, 0x00080008, 0x00080008}, {0x0201, 0x08000001, 0x00000000},
};

// A size with the top bit set is negative and stands for a quarter of its amount: 0xFFF0 is -16
// and gives 4. Other sizes are the byte count itself, and 0 stays 0.
size_t ElementSize(WORD raw) { return (raw & 0x8000) ? static_cast<WORD>(-static_cast<SHORT>(raw)) >> 2 : raw; }

} // namespace

bool PropertyTable::IsArrayProperty(WORD number)
{
    return std::find(std::begin(kArrayProperties), std::end(kArrayProperties), number) != std::end(kArrayProperties);
}

void PropertyTable::Reset() { m_entries.clear(); }

// Flag bits in the number are ignored, so 0x4186 finds property 0x186. The pointer leads into the
// entry list and holds only until the table is next changed.
const Property* PropertyTable::Find(WORD number) const
{
    for (const Property& p : m_entries)
        if (p.Number() == (number & 0x3FFF))
            return &p;
    return nullptr;
}

// A stored 0xFFFFFFFF looks the same as a missing property; Find tells them apart. For a complex
// entry this is the length of its data.
DWORD PropertyTable::FindValue(WORD number) const
{
    const Property* p = Find(number);
    return p ? p->value : 0xFFFFFFFF;
}

// An entry that exists gets the new value and keeps its flag bits, so a picture reference remains
// one; a new entry is made without flags. The limit of 1000 is 0x3E8, so a property such as 0x504
// has to come in through the other setters.
bool PropertyTable::SetSimple(WORD id, DWORD value)
{
    if ((id & 0x3FFF) >= 1000)
        return false;
    if (value == 0xFFFFFFFF)
        return true;
    for (Property& p : m_entries)
        if (p.Number() == (id & 0x3FFF)) {
            p.value = value;
            return true;
        }
    m_entries.push_back({static_cast<WORD>(id & 0x3FFF), value, {}});
    return true;
}

// Unlike SetSimple it replaces the flag bits too, stores 0xFFFFFFFF like any other value and has
// no upper limit for the id. Data left from a complex entry is dropped when the new one is not
// complex.
void PropertyTable::SetWithFlags(WORD id, DWORD value, bool picture, bool complex)
{
    WORD full = static_cast<WORD>((id & 0x3FFF) | (picture ? 0x4000 : 0) | (complex ? 0x8000 : 0));
    for (Property& p : m_entries)
        if (p.Number() == (id & 0x3FFF)) {
            p.id = full;
            p.value = value;
            if (!complex)
                p.data.clear();
            return;
        }
    m_entries.push_back({full, value, {}});
}

bool PropertyTable::SetComplexFromHost(WORD id, BYTE* block)
{
    if (!block)
        return false;
    DWORD length = static_cast<DWORD>(block[0]) | static_cast<DWORD>(block[1]) << 8 |
                   static_cast<DWORD>(block[2]) << 16 | static_cast<DWORD>(block[3]) << 24;
    if (length < 6) {
        CoTaskMemFree(block);
        return false;
    }
    // Copied before the block is freed; the length does not count its own four bytes.
    std::vector<BYTE> data(block + 4, block + 4 + length);
    CoTaskMemFree(block);
    SetComplex(static_cast<WORD>(id | 0xC000), std::move(data));
    return true;
}

void PropertyTable::SetComplex(WORD id, std::vector<BYTE> data)
{
    // Bit 15 is added here, while bit 14 stays as the caller gave it.
    WORD full = static_cast<WORD>(id | 0x8000);
    DWORD length = static_cast<DWORD>(data.size());
    for (Property& p : m_entries)
        if (p.Number() == (id & 0x3FFF)) {
            p.id = full;
            p.value = length;
            p.data = std::move(data);
            return;
        }
    m_entries.push_back({full, length, std::move(data)});
}

void PropertyTable::Remove(WORD number)
{
    std::erase_if(m_entries, [&](const Property& p) { return p.Number() == (number & 0x3FFF); });
}

// The view points into the block and holds only as long as the block does. A header of 3 used, 3
// allocated and size 0xFFF0 means elements of 4 bytes, so the block must have 3 * 4 + 6 = 18 bytes
// to count as an array.
ArrayView PropertyTable::View(std::span<const BYTE> block)
{
    ArrayView v;
    size_t length = block.size();
    if (length >= 6) {
        ByteCursor c(block);
        size_t n = c.U16(), a = c.U16();
        WORD raw = c.U16();
        size_t e = ElementSize(raw);
        // A block of exactly e × n bytes leaves no room for the header its elements follow:
        // only a header plus n elements makes an array here.
        if (e && a >= n && length == e * n + 6) {
            v.elements = block.data() + 6;
            v.count = n;
            v.allocated = a;
            v.elementSize = e;
            return v;
        }
    }
    // Not a well-formed array: the whole block as 2-byte elements.
    v.elements = block.data();
    v.count = length >= 6 ? (length - 6) / 2 : 0;
    v.allocated = v.count;
    v.elementSize = 2;
    return v;
}

// An array of 3 elements with size 0xFFF0 has 18 bytes of data and is written with length 12; with
// a positive element size the length stays whole. It is only the number in the entry that shrinks:
// Write still puts out all 18 bytes.
DWORD PropertyTable::WrittenLength(const Property& p)
{
    DWORD length = static_cast<DWORD>(p.data.size());
    if (!IsArrayProperty(p.Number()) || length < 6)
        return length;
    ByteCursor c(p.data);
    size_t n = c.U16(), a = c.U16();
    WORD raw = c.U16();
    if (!(raw & 0x8000))
        return length;
    size_t e = ElementSize(raw);
    return (a >= n && length == e * n + 6) ? length - 6 : length;
}

void PropertyTable::ResetToDefaultsA()
{
    Reset();
    for (const Default& d : kDefaults)
        m_entries.push_back({d.id, d.a, {}});
}

void PropertyTable::ResetToDefaultsB()
{
    Reset();
    for (const Default& d : kDefaults)
        m_entries.push_back({d.id, d.b, {}});
}

// Works in two passes, because the entries all stand before the first data block and the blocks
// follow in the order of their entries. True means that the record was there, also when it was
// damaged; the entries read up to then are kept.
bool PropertyTable::Read(EscherReader& r)
{
    RecordHeader h;
    std::optional<EscherReader> body;
    if (!r.Enter(kRecOPT, h, body))
        return false;
    // Emptied only now, so a missing record leaves the table as it was.
    m_entries.clear();
    ByteCursor c(body->Rest());
    size_t count = h.Instance();
    // The count comes from the record's header, so it is held against the bytes present before
    // anything is reserved or read.
    if (!c.Fits(count, 6)) {
        r.State().Fail("property count exceeds the table", body->Offset());
        return true;
    }
    m_entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Property p;
        p.id = c.U16();
        p.value = c.U32();
        m_entries.push_back(std::move(p));
    }
    for (Property& p : m_entries) {
        if (!p.IsComplex() || p.value == 0)
            continue;
        size_t length = p.value;
        // An array's length may leave out its 6-byte header: always with a negative element
        // size, and where it counts exactly its elements' bytes.
        if (IsArrayProperty(p.Number()) && c.Remaining() >= 6) {
            // Looks at the header without moving c, since it is part of the data copied below.
            // Three elements of 8 bytes with length 24 take 30 bytes; a length of 30 already
            // includes the header and stays.
            ByteCursor peek(c.Rest());
            const size_t n = peek.U16();
            peek.Skip(2);
            const WORD raw = peek.U16();
            if ((raw & 0x8000) || (n > 0 && ElementSize(raw) * n == length))
                length += 6;
        }
        if (length > c.Remaining()) {
            r.State().Fail("complex property data runs past the table", body->Offset() + c.Offset());
            return true;
        }
        auto bytes = c.Bytes(length);
        p.data.assign(bytes.begin(), bytes.end());
        // From here on the value is the size of the data with its header, the same as SetComplex
        // keeps it.
        p.value = static_cast<DWORD>(length);
    }
    return true;
}

void PropertyTable::Write(RecordOutStream& out) const
{
    std::vector<const Property*> sorted;
    sorted.reserve(m_entries.size());
    for (const Property& p : m_entries)
        sorted.push_back(&p);
    // The file gets its entries in order of property number without the table itself being
    // reordered; entries with equal numbers keep their order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Property* a, const Property* b) { return a->Number() < b->Number(); });
    out.BeginRecord(kRecOPT, static_cast<WORD>(sorted.size()), 3, 0);
    for (const Property* p : sorted) {
        out.WriteU16(p->id);
        out.WriteU32(p->IsComplex() ? WrittenLength(*p) : p->value);
    }
    // The data has to follow in the same sorted order as the entries, since Read matches blocks to
    // entries by order alone.
    for (const Property* p : sorted)
        if (p->IsComplex())
            out.Write(p->data);
    out.EndRecord();
}

} // namespace pptconv::escher
