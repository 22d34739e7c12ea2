/*
 * Builds presentation storages from ready-made records and takes exported streams apart again.
 * BuildPresentation lays the objects out in order, then the persist directory with their offsets,
 * then the user edit that points at the directory; the "Current User" stream points at the edit.
 * ReadExported follows that chain backwards from the end of the stream, and its offsets are what
 * TypeAt and Find work from. Find parses with the filter's own record classes, while the directory
 * and user edit are read byte by byte.
 */
#include "servers/pptconv/tests/PresentationFile.h"

#include "platform/com/StgApi.h"
#include "servers/pptconv/record/PptRecord.h"

namespace pptconv_test {

namespace {

// Empty content still creates the stream, with length zero. A stream that cannot be created is
// skipped without a word to the caller.
void Put(IStorage* stg, const char16_t* name, const std::vector<BYTE>& bytes)
{
    IStream* s = nullptr;
    if (FAILED(stg->CreateStream(name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &s)))
        return;
    ULONG n = 0;
    if (!bytes.empty())
        s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    s->Release();
}

DWORD Le32(const BYTE* p) { return static_cast<DWORD>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24); }

// Visits a record before its children, so matches come out in stream order. A match does not end
// the descent, so nested records of the same type are found too. Bodies are copied because the
// parsed records die with the caller's tree.
void Collect(const pptconv::CPPTBaseObj& r, WORD type, std::optional<WORD> instance, std::vector<std::vector<BYTE>>& out)
{
    if (r.Type() == type && (!instance || r.Instance() == *instance)) {
        auto body = r.Body();
        out.emplace_back(body.begin(), body.end());
    }
    if (r.IsContainer())
        for (const auto& c : static_cast<const pptconv::CPPTContainer&>(r).Children())
            Collect(*c, type, instance, out);
}

} // namespace

// The caller releases the storage; null means that it could not be created. Offsets are taken
// before each object is appended, so the first is 0.
IStorage* BuildPresentation(const std::vector<std::vector<BYTE>>& objects, const std::vector<BYTE>& pictures)
{
    std::vector<BYTE> stream;
    std::vector<DWORD> offsets;
    for (const auto& o : objects) {
        offsets.push_back(static_cast<DWORD>(stream.size()));
        stream.insert(stream.end(), o.begin(), o.end());
    }
    DWORD dirAt = static_cast<DWORD>(stream.size());
    // The directory's head packs the number of entries above bit 20 and the first persist id below
    // it. Three objects give 0x00300001, followed by three offsets for the ids 1, 2 and 3.
    std::vector<BYTE> dir = U32({static_cast<DWORD>(offsets.size()) << 20 | 1});
    for (DWORD o : offsets) {
        auto b = U32({o});
        dir.insert(dir.end(), b.begin(), b.end());
    }
    auto d = Atom(0x1772, dir).Bytes();
    stream.insert(stream.end(), d.begin(), d.end());
    DWORD editAt = static_cast<DWORD>(stream.size());
    // The body is 28 bytes, with the directory's offset at byte 12, where ReadExported looks for
    // it. The value after the 1 is one more than the highest persist id in use.
    auto e = Atom(0x0FF5, Cat({U32({0x100}), U16({0}), {0, 3}, U32({0, dirAt, 1, static_cast<DWORD>(offsets.size() + 1)}),
                               U16({1, 0})}))
                 .Bytes();
    stream.insert(stream.end(), e.begin(), e.end());
    IStorage* stg = nullptr;
    if (FAILED(StgCreateDocfile(nullptr, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &stg)))
        return nullptr;
    Put(stg, u"PowerPoint Document", stream);
    Put(stg, u"Current User", Atom(0x0FF6, U32({0x14, 0xE391C05F, editAt, 0x03F40000, 3, 8})).Bytes());
    if (!pictures.empty())
        Put(stg, u"Pictures", pictures);
    return stg;
}

// A missing stream and an empty one both give an empty vector; HasStream tells them apart.
std::vector<BYTE> ReadStreamBytes(IStorage* stg, const char16_t* name)
{
    IStream* s = nullptr;
    if (FAILED(stg->OpenStream(name, nullptr, STGM_SHARE_EXCLUSIVE, 0, &s)))
        return {};
    STATSTG st{};
    // STATFLAG_NONAME leaves the name out, so there is no string to free afterwards.
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> out(static_cast<size_t>(st.cbSize.QuadPart));
    ULONG n = 0;
    if (!out.empty())
        s->Read(out.data(), static_cast<ULONG>(out.size()), &n);
    s->Release();
    return out;
}

bool HasStream(IStorage* stg, const char16_t* name)
{
    IStream* s = nullptr;
    if (FAILED(stg->OpenStream(name, nullptr, STGM_SHARE_EXCLUSIVE, 0, &s)))
        return false;
    // The stream was opened exclusively, so it is let go at once to allow a later open.
    s->Release();
    return true;
}

Rec DocumentAtom(DWORD notesMasterPersistId)
{
    return Atom(1001, Cat({U32({5760, 4320, 4320, 5760, 1, 2, notesMasterPersistId, 0}), U16({1, 0}), {0, 0, 0, 1}}), 0, 1);
}

// The body has 24 bytes: layout at 0, master and notes at 12 and 16, flags at 20.
Rec SlideAtom(DWORD layout, DWORD master, DWORD notes, WORD flags)
{
    return Atom(1007, Cat({U32({layout}), {0, 0, 0, 0, 0, 0, 0, 0}, U32({master, notes}), U16({flags, 0})}), 0, 2);
}

Rec NotesAtom(DWORD slideId, WORD flags) { return Atom(1009, Cat({U32({slideId}), U16({flags, 0})}), 0, 1); }

Rec PersistAtom(DWORD persistId, DWORD texts, DWORD slideId) { return Atom(1011, U32({persistId, 0, texts, slideId, 0})); }

// Writes UTF-16 little-endian without a terminator, so the record's length alone gives the end of
// the text.
Rec String(WORD instance, std::u16string_view text)
{
    std::vector<BYTE> b;
    for (char16_t c : text) {
        b.push_back(static_cast<BYTE>(c));
        b.push_back(static_cast<BYTE>(c >> 8));
    }
    return Atom(4026, b, instance);
}

// Only the first color varies, which is enough to tell one scheme from another.
Rec Scheme(WORD instance, DWORD first) { return Atom(2032, U32({first, 1, 2, 3, 4, 5, 6, 7}), instance); }

WORD ExportedStream::TypeAt(DWORD persistId) const
{
    auto it = offsets.find(persistId);
    // Unknown ids and offsets without room for a whole 8-byte header both give 0.
    if (it == offsets.end() || it->second + 8 > bytes.size())
        return 0;
    return static_cast<WORD>(bytes[it->second + 2] | bytes[it->second + 3] << 8);
}

// An offset past the end or a record that fails to parse gives an empty result, the same as no
// match.
std::vector<std::vector<BYTE>> ExportedStream::Find(DWORD offset, WORD type, std::optional<WORD> instance) const
{
    std::vector<std::vector<BYTE>> out;
    if (offset >= bytes.size())
        return out;
    auto record = pptconv::MakeRecord(std::span<const BYTE>(bytes).subspan(offset));
    if (!record || !record->Parse(0, offset).ok())
        return out;
    Collect(*record, type, instance, out);
    return out;
}

ExportedStream ReadExported(std::vector<BYTE> bytes)
{
    ExportedStream s;
    s.bytes = std::move(bytes);
    if (s.bytes.size() < 36)
        return s;
    // The user edit is taken to be the last record, so its body is the last 28 bytes.
    const BYTE* edit = s.bytes.data() + s.bytes.size() - 28;
    s.directoryAt = Le32(edit + 12);
    if (s.directoryAt + 12 > s.bytes.size())
        return s;
    const BYTE* dir = s.bytes.data() + s.directoryAt + 8;
    DWORD head = Le32(dir);
    // Undoes the packing of the directory head: 0x00300001 gives first id 1 and three entries.
    // Only this one run is read, and the loop stops early where the stream ends before the count
    // is reached.
    DWORD first = head & 0xFFFFF, n = head >> 20;
    for (DWORD i = 0; i < n && s.directoryAt + 12 + 4 * i + 4 <= s.bytes.size(); ++i)
        s.offsets[first + i] = Le32(dir + 4 + 4 * i);
    return s;
}

} // namespace pptconv_test
