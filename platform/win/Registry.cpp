#include "platform/win/Registry.h"

#include "platform/win/RegistryFile.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qvreg;

constexpr size_t kMaxStoreBytes = size_t(256) << 20;

struct RootInfo {
    ULONG_PTR value;
    const char* file;
};
constexpr RootInfo kRoots[] = {
    {0x80000000, "registry-hkcr"}, {0x80000001, "registry-hkcu"}, {0x80000002, "registry-hklm"},
    {0x80000003, "registry-hku"},  {0x80000005, "registry-hkcc"},
};
constexpr size_t kRootCount = sizeof kRoots / sizeof kRoots[0];

// What the file of a root was when it was last read or written: every write replaces the file
// by a rename, so another process's write shows as another inode, size or time without reading.
struct FileStamp {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0, changed = 0; // nanoseconds
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path`; false when it cannot be looked at (other than missing).
bool stampOf(const std::string& path, FileStamp& out)
{
    struct stat st;
    out = FileStamp{};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    out.present = true;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    out.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

// The cached tree of one root. Changes are made in the tree and written back in one batch (see
// writeBack); the tree is reloaded only when the file's stamp differs from the cache's, and this
// process's pending changes are then laid over what the others wrote.
struct RootStore {
    std::mutex mutex;
    std::string dir; // the folder whose file the tree mirrors
    bool loaded = false;
    bool reported = false; // a damaged file is named on stderr once
    bool dirty = false;    // the tree holds changes that are not in the file yet
    bool damaged = false;  // the file of `stamp` could not be read as a store
    FileStamp stamp;       // the file the tree was last brought up to date with
    std::string baseText;  // the file as last read or written: what the pending changes started from
    std::unique_ptr<RegTree> tree = std::make_unique<RegTree>();
};
RootStore g_roots[kRootCount];

struct OpenKey {
    size_t root = 0;
    std::vector<std::u16string> path; // upper-case names from the root
    uint64_t id = 0;
    REGSAM access = 0;
};

std::mutex g_handleMutex;
std::unordered_map<ULONG_PTR, OpenKey> g_handles;
ULONG_PTR g_nextHandle = 0x1000;
std::atomic<int> g_storeWrites{0};
std::atomic<int> g_storeReads{0};

int predefinedRoot(HKEY key)
{
    auto v = static_cast<uint64_t>(reinterpret_cast<ULONG_PTR>(key));
    // A root that went through a signed 32-bit LONG comes back sign-extended; it is the same root.
    if ((v >> 32) == 0xFFFFFFFFu)
        v &= 0xFFFFFFFFu;
    for (size_t i = 0; i < kRootCount; ++i)
        if (kRoots[i].value == v)
            return static_cast<int>(i);
    return -1;
}

bool resolveHandle(HKEY key, OpenKey& out)
{
    int root = predefinedRoot(key);
    if (root >= 0) {
        out = OpenKey{static_cast<size_t>(root), {}, 0, 0xFFFFFFFFu};
        return true;
    }
    std::lock_guard lock(g_handleMutex);
    auto it = g_handles.find(reinterpret_cast<ULONG_PTR>(key));
    if (it == g_handles.end())
        return false;
    out = it->second;
    return true;
}

HKEY newHandle(OpenKey key)
{
    std::lock_guard lock(g_handleMutex);
    ULONG_PTR value = g_nextHandle;
    g_nextHandle += 4;
    g_handles.emplace(value, std::move(key));
    return reinterpret_cast<HKEY>(value);
}

std::string storePath(const std::string& dir, size_t root) { return dir + "/" + kRoots[root].file + ".dat"; }
std::string lockPath(const std::string& dir, size_t root) { return dir + "/" + kRoots[root].file + ".lock"; }

std::string newNonce()
{
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seq{device(), device(), static_cast<unsigned>(::getpid()),
                          static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937_64(seq);
    }();
    uint64_t v = engine();
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4)
        out[static_cast<size_t>(i)] = "0123456789abcdef"[v & 0xF];
    return out;
}

// The merge of pending changes into a tree another process wrote: every change that turned
// `base` into `mine` is made again in `fresh`. Another process's deletion of a key this process
// only had (and did not create) wins; values this process set or deleted win over theirs.
class Merger {
public:
    Merger(RegTree& fresh, const RegTree& mine) : m_fresh(fresh)
    {
        collectIds(fresh.root);
        m_fresh.nextId = std::max(fresh.nextId, mine.nextId);
    }

    void merge(const RegKeyNode* base, const RegKeyNode& mine, RegKeyNode& fresh)
    {
        bool touched = false;
        for (const RegValue& v : mine.values) {
            const RegValue* was = base ? base->findValue(v.name) : nullptr;
            if (was && was->type == v.type && was->data == v.data)
                continue;
            if (RegValue* there = fresh.findValue(v.name)) {
                there->type = v.type;
                there->data = v.data;
            } else {
                fresh.values.push_back(v);
            }
            touched = true;
        }
        if (base) {
            for (const RegValue& v : base->values) {
                if (mine.findValue(v.name))
                    continue;
                if (RegValue* there = fresh.findValue(v.name)) {
                    fresh.values.erase(fresh.values.begin() + (there - fresh.values.data()));
                    touched = true;
                }
            }
        }
        for (const auto& [folded, child] : mine.subkeys) {
            const RegKeyNode* inBase = base ? base->findSubkey(child->name) : nullptr;
            bool remade = inBase && inBase->id != child->id; // deleted and made again here
            const RegKeyNode* was = remade ? nullptr : inBase;
            auto it = fresh.subkeys.find(folded);
            if (remade && it != fresh.subkeys.end()) {
                fresh.subkeys.erase(it); // nothing of the old key is kept
                it = fresh.subkeys.end();
            }
            if (it == fresh.subkeys.end()) {
                if (was)
                    continue; // another process deleted the key
                fresh.subkeys.emplace(folded, copy(*child, &fresh));
                touched = true;
                continue;
            }
            // Made here and by another process meanwhile: one key, which keeps the file's id.
            if (!was && it->second->id != child->id)
                m_renumbered[child->id] = it->second->id;
            merge(was, *child, *it->second);
        }
        if (base) {
            for (const auto& [folded, child] : base->subkeys) {
                if (mine.subkeys.count(folded))
                    continue;
                auto it = fresh.subkeys.find(folded);
                if (it != fresh.subkeys.end() && it->second->id == child->id) {
                    fresh.subkeys.erase(it);
                    touched = true;
                }
            }
        }
        if (touched)
            fresh.lastWrite = std::max(fresh.lastWrite, mine.lastWrite);
    }

    // Old id -> new id of the keys made here whose id another process's keys took meanwhile.
    const std::unordered_map<uint64_t, uint64_t>& renumbered() const { return m_renumbered; }

private:
    void collectIds(const RegKeyNode& node)
    {
        m_ids.insert(node.id);
        for (const auto& [folded, child] : node.subkeys)
            collectIds(*child);
    }

    std::unique_ptr<RegKeyNode> copy(const RegKeyNode& from, RegKeyNode* parent)
    {
        auto node = std::make_unique<RegKeyNode>();
        node->name = from.name;
        node->lastWrite = from.lastWrite;
        node->values = from.values;
        node->parent = parent;
        node->id = from.id;
        if (!m_ids.insert(node->id).second) {
            while (m_ids.count(m_fresh.nextId))
                ++m_fresh.nextId;
            node->id = m_fresh.nextId++;
            m_ids.insert(node->id);
            m_renumbered[from.id] = node->id;
        }
        for (const auto& [folded, child] : from.subkeys)
            node->subkeys.emplace(folded, copy(*child, node.get()));
        return node;
    }

    RegTree& m_fresh;
    std::unordered_set<uint64_t> m_ids;
    std::unordered_map<uint64_t, uint64_t> m_renumbered;
};

// Whether two trees hold the same keys and values, whatever their ids and times: a batch that
// deleted keys and made them again as they were changes nothing worth a write.
bool sameContent(const RegKeyNode& a, const RegKeyNode& b)
{
    if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (a.values[i].name != b.values[i].name || a.values[i].type != b.values[i].type ||
            a.values[i].data != b.values[i].data)
            return false;
    for (auto ia = a.subkeys.begin(), ib = b.subkeys.begin(); ia != a.subkeys.end(); ++ia, ++ib)
        if (ia->first != ib->first || !sameContent(*ia->second, *ib->second))
            return false;
    return true;
}

bool matchesBase(const RootStore& store)
{
    RegTree base;
    if (!store.baseText.empty() &&
        !ParseRegistryStore(std::span<const BYTE>(reinterpret_cast<const BYTE*>(store.baseText.data()),
                                                  store.baseText.size()),
                            base)
             .ok)
        return false;
    return sameContent(base.root, store.tree->root);
}

// Brings the cache up to date with the file of store.dir; ERROR_REGISTRY_CORRUPT for a damaged
// file. Pending changes survive: they are merged into what another process wrote. The file is
// read only when its stamp changed since the last read (the stamp is taken before the read, so
// a write that lands between the two is read again next time).
DWORD sync(RootStore& store, size_t root)
{
    std::string path = storePath(store.dir, root);
    FileStamp stamp;
    if (!stampOf(path, stamp))
        return ERROR_REGISTRY_IO_FAILED;
    if (store.loaded && stamp == store.stamp)
        return store.damaged ? ERROR_REGISTRY_CORRUPT : ERROR_SUCCESS;
    store.damaged = false;
    if (!stamp.present) {
        if (!store.dirty && (!store.loaded || !store.tree->nonce.empty())) {
            store.tree = std::make_unique<RegTree>();
            store.baseText.clear();
        }
        store.stamp = stamp;
        store.loaded = true;
        return ERROR_SUCCESS;
    }

    std::vector<BYTE> bytes;
    ++g_storeReads;
    DWORD err = ReadWholeFile(path, bytes, kMaxStoreBytes);
    if (err == ERROR_FILE_NOT_FOUND) {
        if (!store.dirty) {
            store.tree = std::make_unique<RegTree>();
            store.baseText.clear();
        }
        store.stamp = FileStamp{};
        store.loaded = true;
        return ERROR_SUCCESS;
    }
    if (err == ERROR_FILE_INVALID)
        return ERROR_REGISTRY_CORRUPT;
    if (err != ERROR_SUCCESS)
        return ERROR_REGISTRY_IO_FAILED;
    auto fresh = std::make_unique<RegTree>();
    StoreParseResult parsed = ParseRegistryStore(bytes, *fresh);
    if (!parsed.ok) {
        if (!store.reported)
            std::fprintf(stderr, "registry: %s is damaged (line %zu: %s); it is left as it is\n", path.c_str(),
                         parsed.line, parsed.reason.c_str());
        store.reported = true;
        if (!store.dirty) {
            // Nothing of the file is kept; it is not read again until it changes.
            store.tree = std::make_unique<RegTree>();
            store.baseText.clear();
            store.stamp = stamp;
            store.damaged = true;
            store.loaded = true;
        }
        return ERROR_REGISTRY_CORRUPT;
    }
    if (store.dirty) {
        RegTree base;
        if (!store.baseText.empty() &&
            !ParseRegistryStore(std::span<const BYTE>(reinterpret_cast<const BYTE*>(store.baseText.data()),
                                                      store.baseText.size()),
                                base)
                 .ok)
            base = RegTree{};
        Merger merger(*fresh, *store.tree);
        merger.merge(store.baseText.empty() ? nullptr : &base.root, store.tree->root, fresh->root);
        if (!merger.renumbered().empty()) {
            std::lock_guard lock(g_handleMutex);
            for (auto& [value, key] : g_handles)
                if (key.root == root)
                    if (auto it = merger.renumbered().find(key.id); it != merger.renumbered().end())
                        key.id = it->second;
        }
    }
    store.tree = std::move(fresh);
    store.baseText.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    store.stamp = stamp;
    store.loaded = true;
    return ERROR_SUCCESS;
}

// Writes the pending changes of the root to its file under the store's lock file, merged with
// what other processes wrote meanwhile; each write replaces the file atomically (temporary file,
// rename; with Durability::Flushed also to disk first). A failed write keeps the changes pending.
DWORD writeBack(RootStore& store, size_t root, Durability durability)
{
    if (!store.dirty)
        return ERROR_SUCCESS;
    const std::string& dir = store.dir;
    if (MakeDirs(dir) != ERROR_SUCCESS)
        return ERROR_REGISTRY_IO_FAILED;
    FileLock fileLock;
    if (fileLock.acquire(lockPath(dir, root)) != ERROR_SUCCESS)
        return ERROR_REGISTRY_IO_FAILED;
    if (DWORD err = sync(store, root))
        return err;
    if (matchesBase(store)) {
        store.dirty = false;
        return ERROR_SUCCESS;
    }
    store.tree->nonce = newNonce();
    std::string text = SerializeRegistryStore(*store.tree);
    ++g_storeWrites;
    const std::string path = storePath(dir, root);
    DWORD err = WriteFileAtomically(
        path, std::span<const BYTE>(reinterpret_cast<const BYTE*>(text.data()), text.size()), 0600, durability);
    if (err != ERROR_SUCCESS)
        return ERROR_REGISTRY_IO_FAILED;
    // Under the lock no other process can have replaced the file since: its stamp is this write's.
    if (!stampOf(path, store.stamp))
        store.stamp = FileStamp{};
    store.baseText = std::move(text);
    store.dirty = false;
    return ERROR_SUCCESS;
}

// The store's changes could not be written: the user hears once that settings are not kept.
void notKept(const std::string& dir)
{
    qvreg::SaySettingsNotKept(dir, qvreg::WhyNotWritable(dir));
}

// Brings the cache up to date with the file of the current configuration folder. When the folder
// changed, changes pending for the old one go to its file first, unless the folder is gone.
DWORD refresh(RootStore& store, size_t root)
{
    std::string dir = ConfigDir();
    if (dir != store.dir) {
        struct stat st;
        if (store.dirty && ::stat(store.dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            writeBack(store, root, Durability::Replaced) != ERROR_SUCCESS)
            notKept(store.dir);
        store.dir = dir;
        store.loaded = false;
        store.dirty = false;
        store.damaged = false;
        store.stamp = FileStamp{};
        store.baseText.clear();
    }
    return sync(store, root);
}

void writeAllAtExit()
{
    for (size_t root = 0; root < kRootCount; ++root) {
        RootStore& store = g_roots[root];
        std::lock_guard lock(store.mutex);
        if (store.dirty && writeBack(store, root, Durability::Replaced) != ERROR_SUCCESS)
            notKept(store.dir);
    }
}

template <typename F>
DWORD readOp(size_t root, F&& f)
{
    RootStore& store = g_roots[root];
    std::lock_guard lock(store.mutex);
    if (DWORD err = refresh(store, root))
        return err;
    return f(*store.tree);
}

// A change is made in the cached tree only; the file gets it with the batch (writeBack) when a
// key of the root is flushed, before a child process starts and when the process ends. Writing
// at each close would put the half-done states of a registration on disk (classes are deleted
// and written again key by key). f sets `changed` only when it succeeds.
template <typename F>
DWORD writeOp(size_t root, F&& f)
{
    RootStore& store = g_roots[root];
    std::lock_guard lock(store.mutex);
    if (DWORD err = refresh(store, root))
        return err;
    bool changed = false;
    DWORD result = f(*store.tree, changed);
    if (!changed)
        return result;
    store.dirty = true;
    static std::once_flag s_atExit;
    std::call_once(s_atExit, [] { std::atexit(writeAllAtExit); });
    return result;
}

DWORD writeRoot(size_t root)
{
    RootStore& store = g_roots[root];
    std::lock_guard lock(store.mutex);
    if (!store.dirty)
        return ERROR_SUCCESS;
    if (DWORD err = refresh(store, root))
        return err;
    return writeBack(store, root, Durability::Replaced);
}

DWORD locate(RegTree& tree, const OpenKey& key, RegKeyNode*& out)
{
    RegKeyNode* node = &tree.root;
    for (const std::u16string& folded : key.path) {
        auto it = node->subkeys.find(folded);
        if (it == node->subkeys.end())
            return ERROR_KEY_DELETED;
        node = it->second.get();
    }
    if (node->id != key.id)
        return ERROR_KEY_DELETED;
    out = node;
    return ERROR_SUCCESS;
}

DWORD splitPath(LPCWSTR subKey, std::vector<std::u16string>& parts)
{
    parts.clear();
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    std::u16string_view s(subKey);
    if (s.front() == u'\\')
        return ERROR_BAD_PATHNAME;
    if (s.back() == u'\\')
        s.remove_suffix(1);
    size_t start = 0;
    for (;;) {
        size_t sep = s.find(u'\\', start);
        std::u16string_view part = s.substr(start, sep == std::u16string_view::npos ? sep : sep - start);
        if (part.empty())
            return ERROR_BAD_PATHNAME;
        if (part.size() > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        parts.emplace_back(part);
        if (sep == std::u16string_view::npos)
            return ERROR_SUCCESS;
        start = sep + 1;
    }
}

RegKeyNode* walk(RegKeyNode* node, const std::vector<std::u16string>& parts)
{
    for (const auto& part : parts) {
        node = node->findSubkey(part);
        if (!node)
            return nullptr;
    }
    return node;
}

std::vector<std::u16string> pathOf(const RegKeyNode* node)
{
    std::vector<std::u16string> path;
    for (; node->parent; node = node->parent)
        path.push_back(FoldCase(node->name));
    return {path.rbegin(), path.rend()};
}

void toFileTime(uint64_t ticks, PFILETIME out)
{
    if (out) {
        out->dwLowDateTime = static_cast<DWORD>(ticks);
        out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    }
}

void emptyClass(LPWSTR lpClass, LPDWORD lpcchClass)
{
    if (lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = 0;
    if (lpcchClass)
        *lpcchClass = 0;
}

// The checks and lookup every value and enumeration call starts with: the handle, the access
// it needs, then f on the key's node inside a read (or a write) of the store.
template <class F>
LSTATUS onKeyNode(HKEY hKey, REGSAM need, F&& f)
{
    OpenKey key;
    if (!resolveHandle(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & need))
        return ERROR_ACCESS_DENIED;
    return static_cast<LSTATUS>(readOp(key.root, [&](RegTree& tree) -> DWORD {
        RegKeyNode* node;
        if (DWORD e = locate(tree, key, node))
            return e;
        return f(node);
    }));
}

template <class F>
LSTATUS onKeyNodeForWrite(HKEY hKey, REGSAM need, F&& f)
{
    OpenKey key;
    if (!resolveHandle(hKey, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & need))
        return ERROR_ACCESS_DENIED;
    return static_cast<LSTATUS>(writeOp(key.root, [&](RegTree& tree, bool& changed) -> DWORD {
        RegKeyNode* node;
        if (DWORD e = locate(tree, key, node))
            return e;
        return f(node, changed);
    }));
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, HKEY* phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    if (!resolveHandle(hKey, base))
        return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> parts;
    if (DWORD err = splitPath(lpSubKey, parts))
        return static_cast<LSTATUS>(err);
    OpenKey opened;
    DWORD err = readOp(base.root, [&](RegTree& tree) -> DWORD {
        RegKeyNode* node;
        if (DWORD e = locate(tree, base, node))
            return e;
        node = walk(node, parts);
        if (!node)
            return ERROR_FILE_NOT_FOUND;
        opened = OpenKey{base.root, pathOf(node), node->id, samDesired};
        return ERROR_SUCCESS;
    });
    if (err == ERROR_SUCCESS)
        *phkResult = newHandle(std::move(opened));
    return static_cast<LSTATUS>(err);
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                        LPSECURITY_ATTRIBUTES, HKEY* phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    if (!resolveHandle(hKey, base))
        return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> parts;
    if (DWORD err = splitPath(lpSubKey, parts))
        return static_cast<LSTATUS>(err);
    OpenKey opened;
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    DWORD err = writeOp(base.root, [&](RegTree& tree, bool& changed) -> DWORD {
        RegKeyNode* node;
        if (DWORD e = locate(tree, base, node))
            return e;
        size_t i = 0;
        for (; i < parts.size(); ++i) {
            RegKeyNode* child = node->findSubkey(parts[i]);
            if (!child)
                break;
            node = child;
        }
        if (i < parts.size()) {
            if (!(base.access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            if (base.path.size() + parts.size() > kMaxKeyDepth)
                return ERROR_INVALID_PARAMETER;
            uint64_t now = FileTimeNow();
            for (; i < parts.size(); ++i) {
                auto child = std::make_unique<RegKeyNode>();
                child->name = parts[i];
                child->id = tree.nextId++;
                child->lastWrite = now;
                child->parent = node;
                node->lastWrite = now;
                RegKeyNode* raw = child.get();
                node->subkeys.emplace(FoldCase(parts[i]), std::move(child));
                node = raw;
            }
            changed = true;
            disposition = REG_CREATED_NEW_KEY;
        }
        opened = OpenKey{base.root, pathOf(node), node->id, samDesired};
        return ERROR_SUCCESS;
    });
    if (err != ERROR_SUCCESS)
        return static_cast<LSTATUS>(err);
    *phkResult = newHandle(std::move(opened));
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey)
{
    if (predefinedRoot(hKey) >= 0)
        return ERROR_SUCCESS;
    std::lock_guard lock(g_handleMutex);
    return g_handles.erase(reinterpret_cast<ULONG_PTR>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData)
        return ERROR_NOACCESS;
    std::u16string_view name = lpValueName ? std::u16string_view(lpValueName) : std::u16string_view();
    if (name.size() > kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    return onKeyNodeForWrite(hKey, KEY_SET_VALUE, [&](RegKeyNode* node, bool& changed) -> DWORD {
        RegValue* value = node->findValue(name);
        // Setting what is already there writes nothing: programs register their classes again
        // at every start, and each write of the store is a synchronous one.
        if (value && value->type == dwType && value->data.size() == cbData &&
            (cbData == 0 || std::equal(lpData, lpData + cbData, value->data.begin())))
            return ERROR_SUCCESS;
        if (!value) {
            node->values.push_back(RegValue{std::u16string(name), 0, {}});
            value = &node->values.back();
        }
        value->type = dwType;
        value->data.assign(lpData, lpData + cbData);
        node->lastWrite = FileTimeNow();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    std::u16string_view name = lpValueName ? std::u16string_view(lpValueName) : std::u16string_view();
    return onKeyNode(hKey, KEY_QUERY_VALUE, [&](RegKeyNode* node) -> DWORD {
        RegValue* value = node->findValue(name);
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        if (lpType)
            *lpType = value->type;
        auto size = static_cast<DWORD>(value->data.size());
        if (lpData) {
            if (*lpcbData < size) {
                *lpcbData = size;
                return ERROR_MORE_DATA;
            }
            if (size)
                std::memcpy(lpData, value->data.data(), size);
        }
        if (lpcbData)
            *lpcbData = size;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueW(HKEY hKey, LPCWSTR lpSubKey, DWORD dwType, LPCWSTR lpData, DWORD)
{
    if (dwType != REG_SZ || !lpData)
        return ERROR_INVALID_PARAMETER;
    HKEY key;
    LSTATUS err = RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (err != ERROR_SUCCESS)
        return err;
    auto bytes = static_cast<DWORD>((std::char_traits<char16_t>::length(lpData) + 1) * sizeof(WCHAR));
    err = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpData), bytes);
    RegCloseKey(key);
    return err;
}

LSTATUS RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    HKEY key;
    LSTATUS err = RegOpenKeyExW(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &key);
    if (err != ERROR_SUCCESS)
        return err;
    DWORD type = REG_SZ;
    DWORD size = 0;
    std::vector<BYTE> data;
    err = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size);
    if (err == ERROR_SUCCESS) {
        data.resize(size);
        err = RegQueryValueExW(key, nullptr, nullptr, &type, data.data(), &size);
        data.resize(size);
    } else if (err == ERROR_FILE_NOT_FOUND) {
        err = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    if (err != ERROR_SUCCESS)
        return err;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    data.resize(data.size() & ~size_t(1));
    if (data.size() < 2 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)
        data.insert(data.end(), {0, 0}); // always hand back a terminated string
    auto needed = static_cast<LONG>(data.size());
    if (lpData) {
        if (*lpcbData < needed) {
            *lpcbData = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(lpData, data.data(), data.size());
    }
    if (lpcbData)
        *lpcbData = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    std::u16string_view name = lpValueName ? std::u16string_view(lpValueName) : std::u16string_view();
    return onKeyNodeForWrite(hKey, KEY_SET_VALUE, [&](RegKeyNode* node, bool& changed) -> DWORD {
        RegValue* value = node->findValue(name);
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        node->values.erase(node->values.begin() + (value - node->values.data()));
        node->lastWrite = FileTimeNow();
        changed = true;
        return ERROR_SUCCESS;
    });
}

namespace {

// Shared by RegDeleteKeyW and RegDeleteTreeW: removes the subkey, with its subtree when asked.
LSTATUS deleteKey(HKEY hKey, LPCWSTR lpSubKey, bool tree)
{
    OpenKey key;
    if (!resolveHandle(hKey, key))
        return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> parts;
    if (DWORD err = splitPath(lpSubKey, parts))
        return static_cast<LSTATUS>(err);
    bool emptyOnly = tree && (!lpSubKey || parts.empty());
    return static_cast<LSTATUS>(writeOp(key.root, [&](RegTree& t, bool& changed) -> DWORD {
        RegKeyNode* node;
        if (DWORD e = locate(t, key, node))
            return e;
        node = walk(node, parts);
        if (!node)
            return ERROR_FILE_NOT_FOUND;
        if (emptyOnly) {
            if (node->subkeys.empty() && node->values.empty())
                return ERROR_SUCCESS;
            node->subkeys.clear();
            node->values.clear();
            node->lastWrite = FileTimeNow();
            changed = true;
            return ERROR_SUCCESS;
        }
        if (!node->parent || (!tree && !node->subkeys.empty()))
            return ERROR_ACCESS_DENIED;
        RegKeyNode* parent = node->parent;
        parent->subkeys.erase(FoldCase(node->name));
        parent->lastWrite = FileTimeNow();
        changed = true;
        return ERROR_SUCCESS;
    }));
}

} // namespace

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return deleteKey(hKey, lpSubKey, false);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) { return deleteKey(hKey, lpSubKey, true); }

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName || lpReserved)
        return ERROR_INVALID_PARAMETER;
    return onKeyNode(hKey, KEY_ENUMERATE_SUB_KEYS, [&](RegKeyNode* node) -> DWORD {
        if (dwIndex >= node->subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        auto it = node->subkeys.begin();
        std::advance(it, dwIndex);
        const RegKeyNode& child = *it->second;
        if (child.name.size() + 1 > *lpcchName)
            return ERROR_MORE_DATA;
        std::memcpy(lpName, child.name.data(), child.name.size() * sizeof(WCHAR));
        lpName[child.name.size()] = 0;
        *lpcchName = static_cast<DWORD>(child.name.size());
        emptyClass(lpClass, lpcchClass);
        toFileTime(child.lastWrite, lpftLastWriteTime);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return onKeyNode(hKey, KEY_QUERY_VALUE, [&](RegKeyNode* node) -> DWORD {
        if (dwIndex >= node->values.size())
            return ERROR_NO_MORE_ITEMS;
        const RegValue& value = node->values[dwIndex];
        if (value.name.size() + 1 > *lpcchValueName)
            return ERROR_MORE_DATA;
        std::memcpy(lpValueName, value.name.data(), value.name.size() * sizeof(WCHAR));
        lpValueName[value.name.size()] = 0;
        *lpcchValueName = static_cast<DWORD>(value.name.size());
        if (lpType)
            *lpType = value.type;
        auto size = static_cast<DWORD>(value.data.size());
        if (lpData) {
            if (*lpcbData < size) {
                *lpcbData = size;
                return ERROR_MORE_DATA;
            }
            if (size)
                std::memcpy(lpData, value.data.data(), size);
        }
        if (lpcbData)
            *lpcbData = size;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime)
{
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    return onKeyNode(hKey, KEY_QUERY_VALUE, [&](RegKeyNode* node) -> DWORD {
        size_t maxSub = 0, maxName = 0, maxData = 0;
        for (const auto& [folded, child] : node->subkeys)
            maxSub = std::max(maxSub, child->name.size());
        for (const RegValue& v : node->values) {
            maxName = std::max(maxName, v.name.size());
            maxData = std::max(maxData, v.data.size());
        }
        emptyClass(lpClass, lpcchClass);
        if (lpcSubKeys)
            *lpcSubKeys = static_cast<DWORD>(node->subkeys.size());
        if (lpcbMaxSubKeyLen)
            *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSub);
        if (lpcbMaxClassLen)
            *lpcbMaxClassLen = 0;
        if (lpcValues)
            *lpcValues = static_cast<DWORD>(node->values.size());
        if (lpcbMaxValueNameLen)
            *lpcbMaxValueNameLen = static_cast<DWORD>(maxName);
        if (lpcbMaxValueLen)
            *lpcbMaxValueLen = static_cast<DWORD>(maxData);
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        toFileTime(node->lastWrite, lpftLastWriteTime);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegFlushKey(HKEY hKey)
{
    OpenKey key;
    if (!resolveHandle(hKey, key))
        return ERROR_INVALID_HANDLE;
    RootStore& store = g_roots[key.root];
    std::lock_guard lock(store.mutex);
    if (DWORD err = refresh(store, key.root))
        return static_cast<LSTATUS>(err);
    RegKeyNode* node;
    if (DWORD err = locate(*store.tree, key, node))
        return static_cast<LSTATUS>(err);
    // The one call that asks for the disk: the changes are flushed to it before it returns.
    return static_cast<LSTATUS>(writeBack(store, key.root, Durability::Flushed));
}

namespace qvreg {

void WritePendingChanges()
{
    for (size_t root = 0; root < kRootCount; ++root)
        (void)writeRoot(root);
}

} // namespace qvreg

int RegistryStoreWritesForTesting() { return g_storeWrites.load(); }
int RegistryStoreReadsForTesting() { return g_storeReads.load(); }
