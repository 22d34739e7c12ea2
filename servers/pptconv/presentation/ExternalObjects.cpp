/*
 * Keeps the OLE objects, media and hyperlinks of a presentation in one map ordered by id, and
 * turns them to and from records. Loading picks a class by record type, lets it read its own
 * container and keeps it only if it found its id atom. For export, EmbeddedFromShape packs a host
 * object, the list numbers and writes the containers, and WriteStorages then writes the compressed
 * data. WriteList must run before WriteStorages with the map unchanged between them, because both
 * rely on the same walk order to match persist ids with offsets.
 */
#include "servers/pptconv/presentation/ExternalObjects.h"

#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/win/GlobalMemory.h"
#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/escher/OleObjects.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <zlib.h>

#include <cstring>

namespace pptconv {

namespace {

constexpr WORD kRecExEmbed = 4044;
constexpr WORD kRecExEmbedAtom = 4045;
constexpr WORD kRecExLink = 4046;
constexpr WORD kRecExLinkAtom = 4049;
constexpr WORD kRecExControl = 4078;
constexpr WORD kRecExControlAtom = 4091;
constexpr WORD kRecExOleObjAtom = 4035;
constexpr WORD kRecString = 4026;
constexpr WORD kRecMediaAtom = 4100;
constexpr WORD kRecVideo = 4101;
constexpr WORD kRecAviMovie = 4102;
constexpr WORD kRecMciMovie = 4103;
constexpr WORD kRecMidi = 4109;
constexpr WORD kRecCdAudio = 4110;
constexpr WORD kRecWavEmbedded = 4111;
constexpr WORD kRecWavLinked = 4112;
// What inflation may grow to before it is taken as damage.
constexpr size_t kMaxStorage = size_t(256) << 20;

// Atoms yield a shared empty vector, so callers can loop over any record without testing it first.
// It is static because a reference is returned.
const std::vector<std::unique_ptr<CPPTBaseObj>>& Children(const CPPTBaseObj& r)
{
    static const std::vector<std::unique_ptr<CPPTBaseObj>> none;
    return r.IsContainer() ? static_cast<const CPPTContainer&>(r).Children() : none;
}

// Takes the whole body and does not stop at a zero unit. An odd last byte is dropped, so 5 bytes
// give 2 units.
std::u16string Utf16Of(std::span<const BYTE> body)
{
    std::u16string s(body.size() / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(body[2 * i] | body[2 * i + 1] << 8);
    return s;
}

// An absent string writes no record, while a present but empty one writes a record with no text,
// so the two stay distinct when read again.
void WriteString(RecordOutStream& out, WORD instance, const std::optional<std::u16string>& s)
{
    if (!s)
        return;
    out.BeginRecord(kRecString, instance, 0, 0);
    for (char16_t ch : *s)
        out.WriteU16(static_cast<WORD>(ch));
    out.EndRecord();
}

// kRecVideo is left out because it is read as a child of a movie container, in
// CPPTExternalMedia::Load, and not as a list entry.
bool IsMedia(WORD t)
{
    return t == kRecAviMovie || t == kRecMciMovie || t == kRecMidi || t == kRecCdAudio || t == kRecWavEmbedded ||
           t == kRecWavLinked;
}

} // namespace

CPPTExternalObject::~CPPTExternalObject() = default;
CPPTExternalOleObject::~CPPTExternalOleObject() = default;
CPPTExternalMedia::~CPPTExternalMedia() = default;
CPPTExternalHyperlink::~CPPTExternalHyperlink() = default;

// The strings may come before or after the atom, and a repeated one replaces the earlier. Without
// an atom there is no id to file the link under, so the result is false even if strings were
// found.
bool CPPTExternalHyperlink::Load(const CPPTBaseObj& container)
{
    bool hasAtom = false;
    for (const auto& child : Children(container)) {
        auto body = child->Body();
        if (child->Type() == kRecExHyperlinkAtom && body.size() >= 4) {
            ByteCursor c(body);
            m_id = c.U32();
            hasAtom = true;
        } else if (child->Type() == kRecString) {
            // Instance 0 the friendly name, 1 the target, 3 the place in a file.
            std::optional<std::u16string>* slot = child->Instance() == 0   ? &name
                                                  : child->Instance() == 1 ? &target
                                                  : child->Instance() == 3 ? &location
                                                                           : nullptr;
            if (slot)
                *slot = Utf16Of(body);
        }
    }
    return hasAtom;
}

void CPPTExternalHyperlink::WriteContainer(RecordOutStream& out) const
{
    out.BeginRecord(kRecExHyperlink, 0, 0xF, 0);
    out.BeginRecord(kRecExHyperlinkAtom, 0, 0, 4);
    out.WriteU32(m_id);
    out.EndRecord();
    WriteString(out, 0, name);
    WriteString(out, 1, target);
    WriteString(out, 3, location);
    out.EndRecord();
}

bool CPPTExternalOleObject::Load(const CPPTBaseObj& container)
{
    bool hasAtom = false;
    // Counts strings for links and controls only. Their second string is the progId whatever its
    // instance says, whereas an embedded object's progId is the string with instance 2.
    int order = 0;
    for (const auto& child : Children(container)) {
        WORD t = child->Type();
        auto body = child->Body();
        if (t == kRecExOleObjAtom && body.size() >= 24) {
            ByteCursor c(body);
            // Braces evaluate their items from left to right, so the six reads fill the members in
            // declaration order: id comes from offset 8 and persistIdRef from offset 16. Plain
            // function arguments would not promise that order.
            atom = {c.U32(), c.U32(), c.U32(), c.U32(), c.U32(), c.U32()};
            hasAtom = true;
        } else if (t == kRecExEmbedAtom && body.size() >= 8) {
            std::copy_n(body.begin(), 8, embed.begin());
        } else if (t == kRecExLinkAtom || t == kRecExControlAtom) {
            kindAtom.assign(body.begin(), body.end());
        } else if (t == kRecString) {
            // Embedded objects name their strings by instance; the others by order.
            int slot = m_type == kRecExEmbed ? child->Instance() : ++order;
            if (slot == 1)
                menuName = Utf16Of(body);
            else if (slot == 2)
                progId = Utf16Of(body);
            else if (slot == 3)
                clipboardName = Utf16Of(body);
        }
    }
    return hasAtom;
}

std::optional<std::vector<BYTE>> StorageBytes(const CPPTBaseObj& record)
{
    auto body = record.Body();
    // Instance 1 marks compressed data, the form WriteStorage produces. Other instances are
    // returned as a plain copy, even when empty.
    if (record.Instance() != 1)
        return std::vector<BYTE>(body.begin(), body.end());
    if (body.size() < 4)
        return std::nullopt;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    // The first four bytes hold the stated size, which is skipped and never used to allocate. A
    // body of exactly four bytes passes the check above and then fails for lack of input.
    z.next_in = const_cast<Bytef*>(body.data() + 4);
    z.avail_in = static_cast<uInt>(body.size() - 4);
    std::vector<BYTE> out;
    int rc = Z_OK;
    while (rc == Z_OK) {
        // Tested before each step of 65536 bytes, so the output can pass the limit by at most one
        // step. The limit of 268435456 bytes equals 4096 full steps.
        if (out.size() >= kMaxStorage) {
            rc = Z_DATA_ERROR;
            break;
        }
        size_t used = out.size();
        out.resize(used + 65536);
        z.next_out = out.data() + used;
        z.avail_out = 65536;
        rc = inflate(&z, Z_NO_FLUSH);
        // Trims the buffer to what inflate really produced, so used is the true end of the data on
        // the next round. If 1000 bytes were written, avail_out is 64536 and the size grows by
        // 1000.
        out.resize(used + (65536 - z.avail_out));
        // No progress with no input left means the stream was cut short. The loop ends with an
        // error code, and the check after it returns nullopt. With input still left, the code is
        // reset to try again with fresh output room.
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;
        if (rc == Z_BUF_ERROR)
            rc = Z_OK;
    }
    inflateEnd(&z);
    // Only a stream that reached its end mark counts. Partly inflated data is dropped, not
    // returned.
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// The caller owns the returned storage and must release it. It works on a private copy of the
// bytes, so changes made through it do not reach the record.
IStorage* CPPTExternalOleObject::OpenStorage(const PersistLookup& lookup) const
{
    const CPPTBaseObj* record = lookup ? lookup(atom.persistIdRef) : nullptr;
    if (!record || record->Type() != kRecExOleObjStg)
        return nullptr;
    auto bytes = StorageBytes(*record);
    if (!bytes || bytes->empty())
        return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes->size());
    if (!h)
        return nullptr;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, bytes->data(), bytes->size());
        GlobalUnlock(h);
    }
    ILockBytes* lb = nullptr;
    // TRUE hands the memory to the lock bytes object, which frees it on its last release.
    // GlobalFree is therefore right only on this failure path and would free twice later on.
    if (FAILED(CreateILockBytesOnHGlobal(h, TRUE, &lb)) || !lb) {
        GlobalFree(h);
        return nullptr;
    }
    IStorage* stg = nullptr;
    if (FAILED(StgOpenStorageOnILockBytes(lb, nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                          nullptr, 0, &stg)))
        stg = nullptr;
    // An opened storage holds its own reference to the lock bytes, so this drops only the local
    // one. If opening failed, it frees the lock bytes and the memory with them.
    lb->Release();
    return stg;
}

// Without a progId clsid is left untouched, so the result has to be tested before clsid is used.
bool CPPTExternalOleObject::ClassId(CLSID& clsid) const
{
    if (!progId)
        return false;
    std::u16string s = *progId;
    return SUCCEEDED(CLSIDFromString(s.c_str(), &clsid));
}

// The persistIdRef written here must already be final, which is why WriteList calls SetPersistId
// just before this.
void CPPTExternalOleObject::WriteContainer(RecordOutStream& out) const
{
    out.BeginRecord(kRecExEmbed, 0, 0xF, 0);
    out.BeginRecord(kRecExEmbedAtom, 0, 0, 8);
    out.Write(embed);
    out.EndRecord();
    out.BeginRecord(kRecExOleObjAtom, 0, 1, 24);
    for (DWORD v : {atom.drawAspect, atom.type, atom.id, atom.subType, atom.persistIdRef, atom.unused})
        out.WriteU32(v);
    out.EndRecord();
    WriteString(out, 1, menuName);
    WriteString(out, 2, progId);
    WriteString(out, 3, clipboardName);
    out.EndRecord();
}

// Instance 1 must go with the layout of storageBlock, a four-byte size and then zlib data, because
// StorageBytes chooses its path by the instance.
void CPPTExternalOleObject::WriteStorage(RecordOutStream& out) const
{
    out.BeginRecord(kRecExOleObjStg, 1, 0, static_cast<DWORD>(storageBlock.size()));
    out.Write(storageBlock);
    out.EndRecord();
}

bool CPPTExternalMedia::Load(const CPPTBaseObj& container)
{
    bool hasMedia = false;
    for (const auto& child : Children(container)) {
        if (child->Type() == kRecMediaAtom && child->Body().size() >= 4) {
            ByteCursor c(child->Body());
            m_id = c.U32();
            hasMedia = true;
        } else if (child->Type() == kRecString && fileName.empty()) {
            // Only the first non-empty string is taken as the file name; later ones are passed
            // over.
            fileName = Utf16Of(child->Body());
        } else if (child->Type() == kRecVideo && !hasMedia) {
            // A movie's id is its video's.
            CPPTExternalMedia video(kRecVideo);
            // The nested container is read by the same method through a temporary object. On
            // success its file name replaces one already found, even with an empty name.
            if (video.Load(*child)) {
                m_id = video.Id();
                fileName = video.fileName;
                hasMedia = true;
            }
        }
    }
    return hasMedia;
}

void CPPTExternalObjectList::Load(const CPPTBaseObj& list)
{
    if (list.Type() != kRecExObjList)
        return;
    for (const auto& child : Children(list)) {
        WORD t = child->Type();
        std::unique_ptr<CPPTExternalObject> object;
        if (t == kRecExObjListAtom) {
            ByteCursor c(child->Body());
            DWORD seed = c.U32();
            // An atom too short for a DWORD leaves nextId as it was. The seed comes from this atom
            // alone and is not raised to match the ids loaded.
            if (!c.Failed())
                nextId = seed;
            continue;
        }
        if (t == kRecExEmbed || t == kRecExLink || t == kRecExControl)
            object = std::make_unique<CPPTExternalOleObject>(t);
        else if (IsMedia(t))
            object = std::make_unique<CPPTExternalMedia>(t);
        else if (t == kRecExHyperlink)
            object = std::make_unique<CPPTExternalHyperlink>();
        if (!object || !object->Load(*child))
            continue;
        DWORD id = object->Id();
        // emplace keeps the first object when an id occurs twice, whereas Add replaces the old
        // one.
        m_objects.emplace(id, std::move(object));
    }
}

// The seed is the first id that NextId gives out. Seeding with 1 lets WriteList see from nextId
// whether an id was taken.
void CPPTExternalObjectList::Reset(DWORD seed)
{
    m_objects.clear();
    nextId = seed;
    m_lastHandedOut = 0;
}

void CPPTExternalObjectList::Add(std::unique_ptr<CPPTExternalObject> object)
{
    if (!object)
        return;
    // The id is read once, as the map key. It must be final before this call, since a later SetId
    // would change the object but not its place in the map.
    DWORD id = object->Id();
    m_objects[id] = std::move(object);
}

const CPPTExternalObject* CPPTExternalObjectList::Find(DWORD id) const
{
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second.get();
}

// The map mixes classes, so the record type is checked before the cast. An id that belongs to an
// OLE object or media yields null.
const CPPTExternalHyperlink* CPPTExternalObjectList::Hyperlink(DWORD id) const
{
    const CPPTExternalObject* object = Find(id);
    return object && object->RecordType() == kRecExHyperlink ? static_cast<const CPPTExternalHyperlink*>(object)
                                                               : nullptr;
}

std::vector<const CPPTExternalHyperlink*> CPPTExternalObjectList::Hyperlinks() const
{
    std::vector<const CPPTExternalHyperlink*> out;
    for (const auto& [id, object] : m_objects)
        if (object->RecordType() == kRecExHyperlink)
            out.push_back(static_cast<const CPPTExternalHyperlink*>(object.get()));
    return out;
}

void CPPTExternalObjectList::WriteList(RecordOutStream& out, size_t slideObjects)
{
    // Judges by ids handed out, not by the map: with a seed of 1, objects added without NextId
    // would not be written.
    if (nextId == 1)
        return;
    out.BeginRecord(kRecExObjList, 0, 0xF, 0);
    out.BeginRecord(kRecExObjListAtom, 0, 0, 4);
    out.WriteU32(nextId);
    out.EndRecord();
    DWORD k = 1;
    for (auto& [id, object] : m_objects) {
        if (!object->IsOle())
            continue;
        // Numbers run on from the slide objects. With slideObjects at 3, the first OLE object gets
        // 5 and the second 6. Only OLE objects use up a number, so k must not move for the others.
        object->SetPersistId(static_cast<DWORD>(slideObjects) + 1 + k++);
        object->WriteContainer(out);
    }
    // A second walk puts the hyperlinks after all OLE containers, whatever their ids. Media match
    // neither walk and are not written.
    for (auto& [id, object] : m_objects)
        if (object->RecordType() == kRecExHyperlink)
            object->WriteContainer(out);
    out.EndRecord();
}

void CPPTExternalObjectList::WriteStorages(RecordOutStream& out, std::vector<DWORD>& persistOffsets) const
{
    for (const auto& [id, object] : m_objects) {
        if (!object->IsOle())
            continue;
        // The offset is taken before the record is written, so it points at the record's start.
        // The filter and order are those of WriteList, which makes the nth offset added here
        // belong to the nth persist id given there.
        persistOffsets.push_back(static_cast<DWORD>(out.Size()));
        object->WriteStorage(out);
    }
}

std::unique_ptr<CPPTExternalOleObject> EmbeddedFromShape(IQVImpExDrawingGroup* group, IDrawing* shape,
                                                         escher::BlipStore& store)
{
    if (!group)
        return nullptr;
    GUID clsid{};
    ULONG flags = 0;
    Ref<IOleObject> object;
    if (FAILED(group->GetOleObject(shape, &clsid, &flags, object.Out())) || !object)
        return nullptr;
    LONG picture = escher::AddPresentationPicture(object.Get(), flags & 0xF, store);
    std::vector<BYTE> file;
    if (FAILED(escher::ObjectToStorageBytes(object.Get(), file)) || file.empty())
        return nullptr;
    // compressBound gives the worst case, so the buffer has room even for data that does not
    // shrink. compress then changes bound to the real length, which the resize below uses to cut
    // the spare bytes.
    uLongf bound = compressBound(static_cast<uLong>(file.size()));
    std::vector<BYTE> packed(4 + bound);
    DWORD n = static_cast<DWORD>(file.size());
    // Stores the uncompressed size, low byte first: 0x1234 becomes 34 12 00 00.
    for (int i = 0; i < 4; ++i)
        packed[i] = static_cast<BYTE>(n >> (8 * i));
    if (compress(packed.data() + 4, &bound, file.data(), static_cast<uLong>(file.size())) != Z_OK)
        return nullptr;
    packed.resize(4 + bound);
    auto embedded = std::make_unique<CPPTExternalOleObject>(kRecExEmbed);
    // id and persistIdRef stay 0 here. The id must be set before the object goes into the list,
    // and WriteList fills in the persist id.
    embedded->atom = {1, 0, 0, 0, 0, 0x00139600};
    if (flags & 0x4)
        embedded->atom.drawAspect = 4;
    embedded->embed = {0, 0, 0, 0, 1, 0, 0, 0};
    LPOLESTR prog = nullptr;
    // A class without a registered ProgID is still embedded. progId then stays empty and its
    // string record is left out. The string is allocated by COM and must be freed here.
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &prog)) && prog) {
        embedded->progId = std::u16string(prog);
        CoTaskMemFree(prog);
    }
    embedded->storageBlock = std::move(packed);
    // Zero or a negative result both become 0, so a positive index is the only sign of a stored
    // picture.
    embedded->pictureIndex = picture > 0 ? picture : 0;
    return embedded;
}

} // namespace pptconv
