#include "platform/win/internal/Bundle.h"

#include "platform/win/Resource.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace qvwin::detail {

namespace {

constexpr BYTE kMagic[8] = {'Q', 'V', 'B', 'U', 'N', 'D', 'L', 'E'};
constexpr DWORD kHeaderSize = 32;
constexpr DWORD kEntrySize = 16;
constexpr DWORD kNameRef = 0x80000000u;

// Reads fields of one span; a read past the end yields 0 and sets the sticky error.
class Cursor {
public:
    explicit Cursor(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    WORD U16(size_t at)
    {
        if (at > m_bytes.size() || m_bytes.size() - at < 2) {
            m_bad = true;
            return 0;
        }
        return WORD(m_bytes[at] | (m_bytes[at + 1] << 8));
    }
    DWORD U32(size_t at) { return DWORD(U16(at)) | (DWORD(U16(at + 2)) << 16); }
    uint64_t U64(size_t at) { return uint64_t(U32(at)) | (uint64_t(U32(at + 4)) << 32); }
    bool Bad() const { return m_bad; }

private:
    std::span<const BYTE> m_bytes;
    bool m_bad = false;
};

bool Matches(WORD id, const WCHAR* name, LPCWSTR wanted)
{
    if (IS_INTRESOURCE(wanted))
        return id != 0 && id == (WORD)(ULONG_PTR)wanted;
    // "#123" names an id, as on Windows.
    if (wanted[0] == u'#') {
        unsigned v = 0;
        const WCHAR* p = wanted + 1;
        for (; *p >= u'0' && *p <= u'9' && v <= 0xFFFF; ++p)
            v = v * 10 + (unsigned)(*p - u'0');
        return !*p && p != wanted + 1 && id != 0 && v == id;
    }
    return name && lstrcmpiW(name, wanted) == 0;
}

} // namespace

bool ResourceSet::Read(std::span<const BYTE> bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] == 0) { // padding the linker put between two bundles of one module
            ++at;
            continue;
        }
        Cursor c(bytes.subspan(at));
        const DWORD total = c.U32(12);
        if (c.Bad() || total < kHeaderSize || total > bytes.size() - at || !ReadOne(bytes.subspan(at, total))) {
            m_entries.clear();
            m_names.clear();
            m_moduleName.clear();
            m_haveModuleName = false;
            Index();
            return false;
        }
        at += total;
    }
    Index();
    return true;
}

void ResourceSet::Index()
{
    m_byIds.clear();
    m_typeIds.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const ResourceEntry& e = m_entries[i];
        if (e.typeId == 0)
            continue;
        m_typeIds.insert(e.typeId);
        if (e.nameId != 0)
            m_byIds.emplace((DWORD(e.typeId) << 16) | e.nameId, i); // the first one stays
    }
}

bool ResourceSet::ReadOne(std::span<const BYTE> b)
{
    Cursor c(b);
    if (b.size() < kHeaderSize || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0)
        return false;
    const WORD version = c.U16(8), headerSize = c.U16(10);
    const DWORD total = c.U32(12), count = c.U32(16), directory = c.U32(20), moduleName = c.U32(24);
    if (version != 1 || headerSize != kHeaderSize || total != b.size() || total % 16 != 0)
        return false;
    if (directory < kHeaderSize || directory > total || count > (total - directory) / kEntrySize)
        return false;

    // A name record: u16 length, then that many units, none of them zero.
    auto readName = [&](DWORD ref, std::u16string& out) {
        const DWORD at = ref & ~kNameRef;
        const WORD length = c.U16(at);
        if (c.Bad() || length == 0 || at + 2 > total || (total - at - 2) / 2 < length)
            return false;
        out.resize(length);
        for (WORD i = 0; i < length; ++i)
            if ((out[i] = char16_t(c.U16(at + 2 + 2u * i))) == 0)
                return false;
        return true;
    };
    // A type or name: an id 1..65535, or a name record.
    auto readKey = [&](DWORD ref, WORD& id, const WCHAR*& name) {
        id = 0;
        name = nullptr;
        if (!(ref & kNameRef)) {
            if (ref == 0 || ref > 0xFFFF)
                return false;
            id = WORD(ref);
            return true;
        }
        std::u16string text;
        // "#123" asks for an id, so a name record that starts with '#' could never be found; the
        // resource compiler writes none.
        if (!readName(ref, text) || text[0] == u'#')
            return false;
        m_names.push_back(std::move(text));
        name = m_names.back().c_str();
        return true;
    };

    if (moduleName != 0 && !m_haveModuleName) {
        if (!(moduleName & kNameRef) || !readName(moduleName, m_moduleName))
            return false;
        m_haveModuleName = true;
    }
    m_entries.reserve(m_entries.size() + count);
    for (DWORD i = 0; i < count; ++i) {
        const size_t at = directory + size_t(i) * kEntrySize;
        ResourceEntry e{};
        const DWORD type = c.U32(at), name = c.U32(at + 4), offset = c.U32(at + 8), size = c.U32(at + 12);
        if (!readKey(type, e.typeId, e.typeName) || !readKey(name, e.nameId, e.name))
            return false;
        // The data and the two zero bytes after them lie inside the bundle.
        if (offset % 8 != 0 || offset < kHeaderSize || offset > total || total - offset < 2 ||
            size > total - offset - 2)
            return false;
        if (b[offset + size] != 0 || b[offset + size + 1] != 0)
            return false;
        e.data = b.data() + offset;
        e.size = size;
        m_entries.push_back(e);
    }
    return !c.Bad();
}

const ResourceEntry* ResourceSet::Find(LPCWSTR type, LPCWSTR name, bool& typeSeen) const
{
    if (IS_INTRESOURCE(type) && IS_INTRESOURCE(name)) {
        const WORD typeId = (WORD)(ULONG_PTR)type, nameId = (WORD)(ULONG_PTR)name;
        if (typeId == 0 || !m_typeIds.count(typeId))
            return nullptr;
        typeSeen = true;
        if (nameId == 0)
            return nullptr;
        auto it = m_byIds.find((DWORD(typeId) << 16) | nameId);
        return it == m_byIds.end() ? nullptr : &m_entries[it->second];
    }
    for (const ResourceEntry& e : m_entries) {
        if (!Matches(e.typeId, e.typeName, type))
            continue;
        typeSeen = true;
        if (Matches(e.nameId, e.name, name))
            return &e;
    }
    return nullptr;
}

bool FindElfSection(std::span<const BYTE> file, std::string_view name, std::span<const BYTE>& section)
{
    section = {};
    Cursor c(file);
    // 64-bit (class 2), little-endian (data 1) ELF only: what this platform builds.
    if (file.size() < 64 || file[0] != 0x7F || file[1] != 'E' || file[2] != 'L' || file[3] != 'F' ||
        file[4] != 2 || file[5] != 1)
        return false;
    const uint64_t tableAt = c.U64(0x28);
    const WORD entrySize = c.U16(0x3A), count = c.U16(0x3C), namesIndex = c.U16(0x3E);
    if (count == 0) // no section table: no resources
        return true;
    if (entrySize < 64 || tableAt > file.size() || (file.size() - tableAt) / entrySize < count || namesIndex >= count)
        return false;
    auto header = [&](WORD i) { return size_t(tableAt) + size_t(i) * entrySize; };
    const uint64_t namesAt = c.U64(header(namesIndex) + 0x18), namesSize = c.U64(header(namesIndex) + 0x20);
    if (namesAt > file.size() || namesSize > file.size() - namesAt)
        return false;
    const std::span<const BYTE> names = file.subspan(size_t(namesAt), size_t(namesSize));
    for (WORD i = 0; i < count; ++i) {
        const DWORD nameAt = c.U32(header(i));
        const DWORD type = c.U32(header(i) + 4);
        if (nameAt >= names.size() || names.size() - nameAt <= name.size())
            continue;
        if (std::memcmp(names.data() + nameAt, name.data(), name.size()) != 0 || names[nameAt + name.size()] != 0)
            continue;
        if (type == 8) // SHT_NOBITS: nothing in the file
            return false;
        const uint64_t at = c.U64(header(i) + 0x18), size = c.U64(header(i) + 0x20);
        if (at > file.size() || size > file.size() - at)
            return false;
        section = file.subspan(size_t(at), size_t(size));
        return !c.Bad();
    }
    return !c.Bad();
}

// ---- bundles mapped by LoadLibrary ----

namespace {

struct MappedBundle {
    std::string path;
    BundleSource source;
    dev_t device;
    ino_t inode;
    void* base = nullptr;
    size_t length = 0;
    int references = 1;
    ResourceSet resources;

    ~MappedBundle()
    {
        if (base)
            ::munmap(base, length);
    }
};

struct Bundles {
    std::mutex lock;
    std::map<void*, std::unique_ptr<MappedBundle>> byHandle;
};

Bundles& Open()
{
    static auto* bundles = new Bundles;
    return *bundles;
}

MappedBundle* FindLocked(Bundles& b, dev_t device, ino_t inode, BundleSource source)
{
    for (auto& [handle, m] : b.byHandle)
        if (m->device == device && m->inode == inode && m->source == source)
            return m.get();
    return nullptr;
}

} // namespace

HMODULE OpenBundle(const std::string& path, BundleSource source, DWORD& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = ERROR_MOD_NOT_FOUND;
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
    }
    Bundles& b = Open();
    {
        std::lock_guard g(b.lock);
        if (MappedBundle* m = FindLocked(b, st.st_dev, st.st_ino, source)) {
            ::close(fd);
            ++m->references;
            return static_cast<HMODULE>(static_cast<void*>(m));
        }
    }
    auto m = std::make_unique<MappedBundle>();
    m->path = path;
    m->source = source;
    m->device = st.st_dev;
    m->inode = st.st_ino;
    m->length = size_t(st.st_size);
    void* base = ::mmap(nullptr, m->length, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED) {
        error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
    }
    m->base = base;
    const std::span<const BYTE> bytes(static_cast<const BYTE*>(base), m->length);
    std::span<const BYTE> resources = bytes;
    if (source == BundleSource::ElfSection && !FindElfSection(bytes, kBundleSection, resources)) {
        error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
    }
    // Every offset is checked before a handle is given out.
    if ((source == BundleSource::File && (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)) ||
        !m->resources.Read(resources)) {
        error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
    }
    std::lock_guard g(b.lock);
    if (MappedBundle* other = FindLocked(b, st.st_dev, st.st_ino, source)) { // mapped meanwhile
        ++other->references;
        return static_cast<HMODULE>(static_cast<void*>(other));
    }
    void* handle = m.get();
    b.byHandle.emplace(handle, std::move(m));
    return static_cast<HMODULE>(handle);
}

bool IsBundle(HMODULE module)
{
    Bundles& b = Open();
    std::lock_guard g(b.lock);
    return b.byHandle.count(module) != 0;
}

bool ReleaseBundle(HMODULE module)
{
    std::unique_ptr<MappedBundle> gone;
    Bundles& b = Open();
    std::lock_guard g(b.lock);
    auto it = b.byHandle.find(module);
    if (it == b.byHandle.end())
        return false;
    if (--it->second->references == 0) {
        gone = std::move(it->second);
        b.byHandle.erase(it);
    }
    return true;
}

HMODULE FindOpenBundle(const std::string& path, BundleSource source)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return nullptr;
    Bundles& b = Open();
    std::lock_guard g(b.lock);
    MappedBundle* m = FindLocked(b, st.st_dev, st.st_ino, source);
    return m ? static_cast<HMODULE>(static_cast<void*>(m)) : nullptr;
}

bool BundlePath(HMODULE module, std::string& path)
{
    Bundles& b = Open();
    std::lock_guard g(b.lock);
    auto it = b.byHandle.find(module);
    if (it == b.byHandle.end())
        return false;
    path = it->second->path;
    return true;
}

const ResourceEntry* FindInBundle(HMODULE module, LPCWSTR type, LPCWSTR name, bool& isBundle, bool& typeSeen)
{
    Bundles& b = Open();
    std::lock_guard g(b.lock);
    auto it = b.byHandle.find(module);
    isBundle = it != b.byHandle.end();
    return isBundle ? it->second->resources.Find(type, name, typeSeen) : nullptr;
}

} // namespace qvwin::detail
