// The document's external objects: OLE objects, sounds and movies that shapes refer to by id.
// Embedded objects are written back; linked objects, controls and media are read and kept only.
#pragma once

#include "platform/com/ObjIdl.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct IDrawing;
struct IQVImpExDrawingGroup;

namespace pptconv {

class CPPTBaseObj;
class RecordOutStream;
namespace escher {
class BlipStore;
}

inline constexpr WORD kRecExObjList = 1033;
inline constexpr WORD kRecExObjListAtom = 1034;
inline constexpr WORD kRecExOleObjStg = 4113;
inline constexpr WORD kRecExObjRefAtom = 3009;
inline constexpr WORD kRecExHyperlink = 4055;
inline constexpr WORD kRecExHyperlinkAtom = 4051;

// Persist id to the record it names; null when unknown.
using PersistLookup = std::function<const CPPTBaseObj*(DWORD)>;

class CPPTExternalObject {
public:
    virtual ~CPPTExternalObject();
    // False when the container lacks what the object needs (it is then not kept).
    virtual bool Load(const CPPTBaseObj& container) = 0;
    virtual DWORD Id() const = 0;
    virtual void SetId(DWORD) {}
    virtual bool IsOle() const { return false; }
    // Null when the object has no readable storage.
    virtual IStorage* OpenStorage(const PersistLookup&) const { return nullptr; }
    virtual bool ClassId(CLSID&) const { return false; }
    virtual void WriteContainer(RecordOutStream&) const {}
    virtual void WriteStorage(RecordOutStream&) const {}
    virtual void SetPersistId(DWORD) {}
    virtual WORD RecordType() const = 0;
};

class CPPTExternalOleObject : public CPPTExternalObject {
public:
    explicit CPPTExternalOleObject(WORD type) : m_type(type) {}
    ~CPPTExternalOleObject() override;
    bool Load(const CPPTBaseObj& container) override;
    DWORD Id() const override { return atom.id; }
    void SetId(DWORD id) override { atom.id = id; }
    bool IsOle() const override { return true; }
    IStorage* OpenStorage(const PersistLookup& lookup) const override;
    bool ClassId(CLSID& clsid) const override;
    void WriteContainer(RecordOutStream& out) const override;
    void WriteStorage(RecordOutStream& out) const override;
    void SetPersistId(DWORD id) override { atom.persistIdRef = id; }
    WORD RecordType() const override { return m_type; }

    struct ObjAtom {
        DWORD drawAspect = 0, type = 0, id = 0, subType = 0, persistIdRef = 0, unused = 0;
    } atom;
    std::array<BYTE, 8> embed{};
    std::vector<BYTE> kindAtom; // link or control atom, kept
    std::optional<std::u16string> menuName, progId, clipboardName;
    std::vector<BYTE> storageBlock; // u32 size, then the compressed compound file
    LONG pictureIndex = 0;

private:
    WORD m_type;
};

// Sounds and movies: kept as read.
class CPPTExternalMedia : public CPPTExternalObject {
public:
    explicit CPPTExternalMedia(WORD type) : m_type(type) {}
    ~CPPTExternalMedia() override;
    bool Load(const CPPTBaseObj& container) override;
    DWORD Id() const override { return m_id; }
    WORD RecordType() const override { return m_type; }
    std::u16string fileName;

private:
    WORD m_type;
    DWORD m_id = 0;
};

// A hyperlink's friendly name, target and place in a file, kept as read and written back.
class CPPTExternalHyperlink : public CPPTExternalObject {
public:
    ~CPPTExternalHyperlink() override;
    bool Load(const CPPTBaseObj& container) override;
    DWORD Id() const override { return m_id; }
    void SetId(DWORD id) override { m_id = id; }
    void WriteContainer(RecordOutStream& out) const override;
    WORD RecordType() const override { return kRecExHyperlink; }
    std::optional<std::u16string> name, target, location;

private:
    DWORD m_id = 0;
};

class CPPTExternalObjectList {
public:
    void Load(const CPPTBaseObj& list);
    // Nothing when no object was added. slideObjects: every slide object and the notes master.
    void WriteList(RecordOutStream& out, size_t slideObjects);
    // Each storage record's offset appended to persistOffsets, in id order.
    void WriteStorages(RecordOutStream& out, std::vector<DWORD>& persistOffsets) const;
    DWORD NextId() { return nextId++; }
    void Add(std::unique_ptr<CPPTExternalObject> object);
    const CPPTExternalObject* Find(DWORD id) const;
    // The hyperlink of the id; null when the id names none.
    const CPPTExternalHyperlink* Hyperlink(DWORD id) const;
    // Every hyperlink, in id order.
    std::vector<const CPPTExternalHyperlink*> Hyperlinks() const;
    void Reset(DWORD seed);
    size_t Count() const { return m_objects.size(); }

    DWORD nextId = 0;

private:
    std::map<DWORD, std::unique_ptr<CPPTExternalObject>> m_objects;
    DWORD m_lastHandedOut = 0;
};

// The storage record's bytes as a compound file: inflated (instance 1) or as they are. The
// inflation grows with what the data holds, never to the stated size up front; nullopt on a
// zlib error.
std::optional<std::vector<BYTE>> StorageBytes(const CPPTBaseObj& record);

// An embedded object built from the host's OLE object of a shape; null when the object cannot be
// had, saved or compressed. Its picture goes into store.
std::unique_ptr<CPPTExternalOleObject> EmbeddedFromShape(IQVImpExDrawingGroup* group, IDrawing* shape,
                                                         escher::BlipStore& store);

} // namespace pptconv
