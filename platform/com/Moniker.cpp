// The running object table, bind contexts and file monikers.
#include "platform/com/Moniker.h"

#include "platform/com/ComImpl.h"
#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/win/File.h"
#include "platform/win/Registry.h"
#include "platform/win/Time.h"
#include "platform/win/WString.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Changes only a to z; other letters stay as they are.
std::u16string Upper(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return s;
}

// Copies the text with its terminator into task memory, which the receiver frees with
// CoTaskMemFree. Null when the allocation fails.
LPOLESTR TaskString(const std::u16string& s)
{
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (p)
        std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(OLECHAR));
    return p;
}

class FileMoniker;

// Monikers held by the table, compared through IsEqual.
struct RotEntry {
    // The number Register hands out; Revoke and NoteChangeTime find the entry by it.
    DWORD cookie;
    // The entry owns one reference to the object and one to the name, taken in Register and given
    // up in Revoke.
    IUnknown* object;
    IMoniker* name;
    FILETIME changed;
};

// Maps monikers to running objects by a linear search in order of registration. One mutex guards
// the entries. IsEqual is called while it is held, so a registered moniker's IsEqual must not call
// back into the table.
class RunningObjectTable final : public qvcom::ComImpl<IRunningObjectTable> {
public:
    static RunningObjectTable& Instance()
    {
        static auto* rot = new RunningObjectTable; // one a process, never freed
        return *rot;
    }

    STDMETHODIMP Register(DWORD, IUnknown* object, IMoniker* name, DWORD* cookie) override
    {
        if (!object || !name || !cookie)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> g(m_lock);
        // An equal name does not stop the registration. Both entries stay, each with its own
        // cookie, and the caller learns of it through the success code.
        bool already = false;
        for (const RotEntry& e : m_entries)
            if (e.name->IsEqual(name) == S_OK)
                already = true;
        object->AddRef();
        name->AddRef();
        RotEntry e{m_next++, object, name, {}};
        GetSystemTimeAsFileTime(&e.changed);
        m_entries.push_back(e);
        *cookie = e.cookie;
        return already ? MK_S_MONIKERALREADYREGISTERED : S_OK;
    }
    STDMETHODIMP Revoke(DWORD cookie) override
    {
        // The entry is copied out so that its two references can be given up after the lock is
        // dropped.
        RotEntry gone{};
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = m_entries.begin();
            while (it != m_entries.end() && it->cookie != cookie)
                ++it;
            if (it == m_entries.end())
                return E_INVALIDARG;
            gone = *it;
            m_entries.erase(it);
        }
        // Released outside the lock: the object may revoke other entries as it goes.
        gone.object->Release();
        gone.name->Release();
        return S_OK;
    }
    STDMETHODIMP IsRunning(IMoniker* name) override
    {
        IUnknown* o = nullptr;
        // A null name makes GetObject fail too, so it counts as not running.
        if (FAILED(GetObject(name, &o)))
            return S_FALSE;
        // GetObject added a reference that this question does not need.
        o->Release();
        return S_OK;
    }
    STDMETHODIMP GetObject(IMoniker* name, IUnknown** out) override
    {
        if (!name || !out)
            return E_INVALIDARG;
        *out = nullptr;
        std::lock_guard<std::mutex> g(m_lock);
        // With several equal names the earliest registration wins; once it is revoked the next one
        // is found.
        for (const RotEntry& e : m_entries)
            if (e.name->IsEqual(name) == S_OK) {
                *out = e.object;
                // The reference is added under the lock. Otherwise another thread could revoke the
                // entry and release the object before the caller holds it.
                e.object->AddRef();
                return S_OK;
            }
        return MK_E_UNAVAILABLE;
    }
    STDMETHODIMP NoteChangeTime(DWORD cookie, FILETIME* ft) override
    {
        if (!ft)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> g(m_lock);
        for (RotEntry& e : m_entries)
            if (e.cookie == cookie) {
                // Replaces the time set at registration with the one the caller gives.
                e.changed = *ft;
                return S_OK;
            }
        return E_INVALIDARG;
    }
    STDMETHODIMP GetTimeOfLastChange(IMoniker* name, FILETIME* ft) override
    {
        if (!name || !ft)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> g(m_lock);
        // Answers from the first equal name, the same entry GetObject would choose.
        for (const RotEntry& e : m_entries)
            if (e.name->IsEqual(name) == S_OK) {
                *ft = e.changed;
                return S_OK;
            }
        return MK_E_UNAVAILABLE;
    }
    STDMETHODIMP EnumRunning(IEnumMoniker** out) override;

    // The table is a process-wide object: its count never reaches 0.
    STDMETHODIMP_(ULONG) Release() override { return 1; }

private:
    std::mutex m_lock;
    std::vector<RotEntry> m_entries;
    // Cookies count up from 1.
    DWORD m_next = 1;
};

// Walks a fixed list of monikers and holds a reference to each for its whole life. The position
// never passes the end, so the subtraction in Skip cannot wrap.
class MonikerEnum final : public qvcom::ComImpl<IEnumMoniker> {
public:
    explicit MonikerEnum(std::vector<IMoniker*> items, size_t pos = 0) : m_items(std::move(items)), m_pos(pos)
    {
        // The list comes in with borrowed pointers; the enumerator takes its own references here
        // and gives them back in the destructor.
        for (IMoniker* m : m_items)
            m->AddRef();
    }
    ~MonikerEnum() override
    {
        for (IMoniker* m : m_items)
            m->Release();
    }
    STDMETHODIMP Next(ULONG n, IMoniker** out, ULONG* fetched) override
    {
        // Without a count the caller could not tell how many of several items were filled in, so
        // fetched may be null only for n up to 1.
        if (!out || (n > 1 && !fetched))
            return E_INVALIDARG;
        ULONG got = 0;
        while (got < n && m_pos < m_items.size()) {
            out[got] = m_items[m_pos++];
            // Each moniker handed out carries a reference for the caller to release.
            out[got++]->AddRef();
        }
        if (fetched)
            *fetched = got;
        // A short batch gives S_FALSE: asking for 3 with 2 left fills two slots and sets fetched
        // to 2.
        return got == n ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG n) override
    {
        size_t left = m_items.size() - m_pos;
        // Skipping more than is left stops at the end and reports S_FALSE.
        m_pos += n < left ? n : left;
        return n <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumMoniker** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = new MonikerEnum(m_items, m_pos);
        return S_OK;
    }

private:
    std::vector<IMoniker*> m_items;
    size_t m_pos;
};

// Gives a snapshot: later registrations and revocations do not change an enumerator already made.
// It is defined here because it needs the full MonikerEnum class.
STDMETHODIMP RunningObjectTable::EnumRunning(IEnumMoniker** out)
{
    if (!out)
        return E_INVALIDARG;
    std::vector<IMoniker*> names;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const RotEntry& e : m_entries)
            names.push_back(e.name);
        *out = new MonikerEnum(names); // adds its references under the lock
    }
    return S_OK;
}

// The same walk over strings. It owns copies, so it does not depend on the bind context the keys
// came from.
class StringEnum final : public qvcom::ComImpl<IEnumString> {
public:
    explicit StringEnum(std::vector<std::u16string> items, size_t pos = 0) : m_items(std::move(items)), m_pos(pos) {}
    STDMETHODIMP Next(ULONG n, LPOLESTR* out, ULONG* fetched) override
    {
        if (!out || (n > 1 && !fetched))
            return E_INVALIDARG;
        ULONG got = 0;
        while (got < n && m_pos < m_items.size())
            out[got++] = TaskString(m_items[m_pos++]);
        if (fetched)
            *fetched = got;
        return got == n ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG n) override
    {
        size_t left = m_items.size() - m_pos;
        m_pos += n < left ? n : left;
        return n <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumString** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = new StringEnum(m_items, m_pos);
        return S_OK;
    }

private:
    std::vector<std::u16string> m_items;
    size_t m_pos;
};

// Keeps what one binding needs: objects held until it ends, named parameters and the options.
// There is no lock here, so a context shared between threads needs outside ordering.
class BindCtx final : public qvcom::ComImpl<IBindCtx> {
public:
    ~BindCtx() override
    {
        ReleaseBoundObjects();
        for (auto& [k, p] : m_params)
            p->Release();
    }
    STDMETHODIMP RegisterObjectBound(IUnknown* punk) override
    {
        if (!punk)
            return E_INVALIDARG;
        punk->AddRef();
        // The same object may be registered more than once; each entry has its own reference and
        // needs its own revoke.
        m_bound.push_back(punk);
        return S_OK;
    }
    STDMETHODIMP RevokeObjectBound(IUnknown* punk) override
    {
        for (auto it = m_bound.begin(); it != m_bound.end(); ++it)
            if (*it == punk) {
                // The entry is removed before the release, which may run foreign code that comes
                // back to this list.
                m_bound.erase(it);
                punk->Release();
                return S_OK;
            }
        return MK_E_NOTBOUND_;
    }
    STDMETHODIMP ReleaseBoundObjects() override
    {
        std::vector<IUnknown*> bound;
        // The list is emptied first, so an object that calls back during its release finds no
        // half-released entries, and anything it registers then is kept.
        bound.swap(m_bound);
        for (IUnknown* p : bound)
            p->Release();
        return S_OK;
    }
    STDMETHODIMP SetBindOptions(BIND_OPTS* o) override
    {
        // A larger, newer structure is accepted, but only the part known here is copied. The
        // stored size is set to match that part.
        if (!o || o->cbStruct < sizeof(BIND_OPTS))
            return E_INVALIDARG;
        m_opts = *o;
        m_opts.cbStruct = sizeof(BIND_OPTS);
        return S_OK;
    }
    STDMETHODIMP GetBindOptions(BIND_OPTS* o) override
    {
        if (!o || o->cbStruct < sizeof(BIND_OPTS))
            return E_INVALIDARG;
        // The caller's size is put back after the copy, since it describes the caller's structure.
        DWORD cb = o->cbStruct;
        *o = m_opts;
        o->cbStruct = cb;
        return S_OK;
    }
    STDMETHODIMP GetRunningObjectTable(IRunningObjectTable** out) override
    {
        return ::GetRunningObjectTable(0, out);
    }
    STDMETHODIMP RegisterObjectParam(LPOLESTR key, IUnknown* punk) override
    {
        if (!key || !punk)
            return E_INVALIDARG;
        // Referenced before the old value is released, so registering the same object again under
        // its key does not lose it.
        punk->AddRef();
        auto [it, inserted] = m_params.emplace(key, punk);
        // The key is already there: emplace changed nothing, so the old object is released and
        // replaced by hand.
        if (!inserted) {
            it->second->Release();
            it->second = punk;
        }
        return S_OK;
    }
    STDMETHODIMP GetObjectParam(LPOLESTR key, IUnknown** out) override
    {
        if (!key || !out)
            return E_INVALIDARG;
        *out = nullptr;
        // Keys are compared exactly, upper and lower case being different.
        auto it = m_params.find(key);
        if (it == m_params.end())
            return E_FAIL;
        *out = it->second;
        (*out)->AddRef();
        return S_OK;
    }
    STDMETHODIMP EnumObjectParam(IEnumString** out) override
    {
        if (!out)
            return E_INVALIDARG;
        std::vector<std::u16string> keys;
        // The map is sorted, so the keys come out in order of their UTF-16 units and not of
        // registration.
        for (auto& [k, p] : m_params)
            keys.push_back(k);
        *out = new StringEnum(std::move(keys));
        return S_OK;
    }
    STDMETHODIMP RevokeObjectParam(LPOLESTR key) override
    {
        // A null key is treated like an unknown one and gives S_FALSE.
        auto it = key ? m_params.find(key) : m_params.end();
        if (it == m_params.end())
            return S_FALSE;
        it->second->Release();
        m_params.erase(it);
        return S_OK;
    }

private:
    static constexpr HRESULT MK_E_NOTBOUND_ = HRESULT(0x800401E9);
    std::vector<IUnknown*> m_bound;
    std::map<std::u16string, IUnknown*> m_params;
    // Options until SetBindOptions is called: no flags, read and write access and no deadline.
    BIND_OPTS m_opts{sizeof(BIND_OPTS), 0, STGM_READWRITE_, 0};
    static constexpr DWORD STGM_READWRITE_ = 2;
};

// A moniker that is just a path. The text is kept as given: it is not made absolute, and
// separators are not unified. Binding asks the running object table first and falls back to the
// file.
class FileMoniker final : public qvcom::ComImpl<IMoniker, IPersistStream, IPersist> {
public:
    explicit FileMoniker(std::u16string path) : m_path(std::move(path)) {}
    const std::u16string& path() const { return m_path; }

    // The path of a moniker when it is one of ours.
    static const FileMoniker* From(IMoniker* m)
    {
        DWORD sys = 0;
        // Null and monikers of another kind give null, which callers use as the test for "not a
        // file moniker".
        if (!m || m->IsSystemMoniker(&sys) != S_OK || sys != MKSYS_FILEMONIKER)
            return nullptr;
        return static_cast<const FileMoniker*>(m);
    }

    STDMETHODIMP GetClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_INVALIDARG;
        *clsid = CLSID_FileMoniker;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    // The path as a count of UTF-16 units and the units.
    STDMETHODIMP Load(IStream* stm) override
    {
        if (!stm)
            return E_INVALIDARG;
        DWORD n = 0;
        ULONG got = 0;
        // The limit is checked before the string is made, so a damaged count cannot ask for a huge
        // allocation. A short read is an error here although the stream may report success.
        if (FAILED(stm->Read(&n, 4, &got)) || got != 4 || n > 32768)
            return E_FAIL;
        std::u16string s(n, u'\0');
        if (n && (FAILED(stm->Read(s.data(), n * 2, &got)) || got != n * 2))
            return E_FAIL;
        // Set only after everything was read, so a failed Load keeps the old path.
        m_path = s;
        return S_OK;
    }
    STDMETHODIMP Save(IStream* stm, BOOL) override
    {
        if (!stm)
            return E_INVALIDARG;
        // The count is in UTF-16 units without a terminator, the form Load expects. An empty path
        // is written as the count alone.
        DWORD n = DWORD(m_path.size());
        ULONG done = 0;
        HRESULT hr = stm->Write(&n, 4, &done);
        if (SUCCEEDED(hr) && n)
            hr = stm->Write(m_path.data(), n * 2, &done);
        return hr;
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override
    {
        if (!size)
            return E_INVALIDARG;
        // Matches Save: a path of 4 units takes 4 + 4 * 2 = 12 bytes.
        size->QuadPart = 4 + m_path.size() * 2;
        return S_OK;
    }

    // An object already running under this name is used before anything is loaded. Otherwise the
    // file's class is looked up, an instance made and the file loaded into it. The moniker to the
    // left plays no part.
    STDMETHODIMP BindToObject(IBindCtx* pbc, IMoniker*, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_INVALIDARG;
        *ppv = nullptr;
        IRunningObjectTable* rot = nullptr;
        // A given context decides which table is asked; without one the process's table is used.
        if (pbc)
            pbc->GetRunningObjectTable(&rot);
        else
            ::GetRunningObjectTable(0, &rot);
        IUnknown* running = nullptr;
        if (rot && SUCCEEDED(rot->GetObject(this, &running))) {
            rot->Release();
            // If the running object lacks the interface, its error is returned and the file is not
            // loaded as a second instance.
            HRESULT hr = running->QueryInterface(riid, ppv);
            running->Release();
            return hr;
        }
        if (rot)
            rot->Release();
        CLSID clsid;
        if (FAILED(GetClassFile(m_path.c_str(), &clsid)))
            return MK_E_UNAVAILABLE;
        IPersistFile* pf = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IPersistFile, reinterpret_cast<void**>(&pf))))
            return MK_E_UNAVAILABLE;
        HRESULT hr = pf->Load(m_path.c_str(), 0);
        if (SUCCEEDED(hr))
            hr = pf->QueryInterface(riid, ppv);
        // On success the reference from QueryInterface keeps the object alive; on failure this
        // release lets the instance go.
        pf->Release();
        // Loading and interface errors are folded into MK_E_UNAVAILABLE, as for a missing class.
        return FAILED(hr) ? MK_E_UNAVAILABLE : S_OK;
    }
    STDMETHODIMP BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_INVALIDARG;
        *ppv = nullptr;
        // Only IStorage is offered, and the file is opened for reading with other writers shut
        // out.
        if (riid != IID_IStorage)
            return MK_E_NOSTORAGE_;
        return StgOpenStorage(m_path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                              reinterpret_cast<IStorage**>(ppv));
    }
    STDMETHODIMP Reduce(IBindCtx*, DWORD, IMoniker** left, IMoniker** reduced) override
    {
        if (!reduced)
            return E_INVALIDARG;
        if (left)
            *left = nullptr;
        *reduced = this;
        // The result is this same moniker, so the caller needs a reference of its own.
        AddRef();
        return MK_S_REDUCED_TO_SELF;
    }
    STDMETHODIMP ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        // Two file monikers join as paths; anything else would need a generic composite.
        if (const FileMoniker* r = From(right)) {
            std::u16string joined = m_path;
            // A separator is added only when needed: "data" and "a.txt" give "data\a.txt", while
            // "data\" gets no second one. An empty left side leaves the right path alone.
            if (!joined.empty() && joined.back() != u'\\' && joined.back() != u'/')
                joined += u'\\';
            joined += r->path();
            *out = new FileMoniker(joined);
            return S_OK;
        }
        // MK_E_NEEDGENERIC tells a caller that asked for a non-generic result why there is none; a
        // caller that would accept a generic one gets E_NOTIMPL.
        return onlyIfNotGeneric ? MK_E_NEEDGENERIC : E_NOTIMPL;
    }
    STDMETHODIMP Enum(BOOL, IEnumMoniker** out) override
    {
        if (out)
            *out = nullptr;
        // A path has no parts to list, so success comes with a null enumerator.
        return S_OK;
    }
    STDMETHODIMP IsEqual(IMoniker* other) override
    {
        const FileMoniker* o = From(other);
        // Case is ignored but the text must otherwise agree, so two spellings of one file, such as
        // relative and full, are different names. Null or another kind of moniker gives S_FALSE.
        return o && lstrcmpiW(o->path().c_str(), m_path.c_str()) == 0 ? S_OK : S_FALSE;
    }
    STDMETHODIMP Hash(DWORD* hash) override
    {
        if (!hash)
            return E_INVALIDARG;
        DWORD h = 0;
        // Hashes the upper-case path so that "ab" and "AB" agree: 65 * 31 + 66 = 2081. Longer
        // paths wrap around in the DWORD.
        for (char16_t c : Upper(m_path))
            h = h * 31 + c;
        *hash = h;
        return S_OK;
    }
    STDMETHODIMP IsRunning(IBindCtx*, IMoniker*, IMoniker* newlyRunning) override
    {
        // A moniker that has just been registered answers the question without a look at the
        // table.
        if (newlyRunning && IsEqual(newlyRunning) == S_OK)
            return S_OK;
        IRunningObjectTable* rot = nullptr;
        ::GetRunningObjectTable(0, &rot);
        // No null check is needed: GetRunningObjectTable fails only when its own argument is null.
        HRESULT hr = rot->IsRunning(this);
        rot->Release();
        return hr;
    }
    STDMETHODIMP GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME* ft) override
    {
        if (!ft)
            return E_INVALIDARG;
        IRunningObjectTable* rot = nullptr;
        ::GetRunningObjectTable(0, &rot);
        // A running object's time comes before the file's, since it may hold changes not yet
        // written.
        HRESULT hr = rot->GetTimeOfLastChange(this, ft);
        rot->Release();
        if (SUCCEEDED(hr))
            return hr;
        WIN32_FILE_ATTRIBUTE_DATA data;
        // Not running, so the file's last write time is used; without a file there is no object to
        // ask about.
        if (!GetFileAttributesExW(m_path.c_str(), GetFileExInfoStandard, &data))
            return MK_E_NOOBJECT;
        *ft = data.ftLastWriteTime;
        return S_OK;
    }
    STDMETHODIMP Inverse(IMoniker** out) override
    {
        if (out)
            *out = nullptr;
        return MK_E_NOINVERSE;
    }
    STDMETHODIMP CommonPrefixWith(IMoniker* other, IMoniker** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        // Only equal paths have a common prefix here, and it is this moniker itself. Paths that
        // merely share a folder give MK_E_NOPREFIX.
        if (IsEqual(other) == S_OK) {
            *out = this;
            AddRef();
            return MK_S_US_;
        }
        return MK_E_NOPREFIX;
    }
    STDMETHODIMP RelativePathTo(IMoniker*, IMoniker** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = TaskString(m_path);
        // The caller frees the text with CoTaskMemFree.
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG* eaten, IMoniker** out) override
    {
        if (eaten)
            *eaten = 0;
        if (out)
            *out = nullptr;
        // A path takes in no further text after it, so none of the name is eaten.
        return MK_E_SYNTAX;
    }
    STDMETHODIMP IsSystemMoniker(DWORD* sys) override
    {
        if (!sys)
            return E_INVALIDARG;
        *sys = MKSYS_FILEMONIKER;
        return S_OK;
    }

private:
    static constexpr HRESULT MK_E_NOSTORAGE_ = HRESULT(0x800401EDL);
    static constexpr HRESULT MK_S_US_ = HRESULT(0x000401E6L);
    std::u16string m_path;
};

} // namespace

HRESULT CreateBindCtx(DWORD, LPBC* ppbc)
{
    if (!ppbc)
        return E_INVALIDARG;
    *ppbc = new BindCtx;
    return S_OK;
}

HRESULT GetRunningObjectTable(DWORD, LPRUNNINGOBJECTTABLE* pprot)
{
    if (!pprot)
        return E_INVALIDARG;
    *pprot = &RunningObjectTable::Instance();
    return S_OK;
}

// The path is not checked against the disk, so a moniker can name a file that does not exist yet.
// Only a null path is a syntax error.
HRESULT CreateFileMoniker(LPCOLESTR lpszPathName, LPMONIKER* ppmk)
{
    if (!ppmk)
        return E_INVALIDARG;
    *ppmk = nullptr;
    if (!lpszPathName)
        return MK_E_SYNTAX;
    *ppmk = new FileMoniker(lpszPathName);
    return S_OK;
}

// Takes the whole name as one path and accepts it if an object runs under it or something exists
// there on disk. No other kind of display name is understood.
HRESULT MkParseDisplayName(LPBC pbc, LPCOLESTR szUserName, ULONG* pchEaten, LPMONIKER* ppmk)
{
    if (!pbc || !szUserName || !pchEaten || !ppmk)
        return E_INVALIDARG;
    *pchEaten = 0;
    *ppmk = nullptr;
    std::u16string name = szUserName;
    if (name.empty())
        return MK_E_SYNTAX;
    IMoniker* mk = new FileMoniker(name);
    // The table is asked first, so an object registered under a name with no file behind it can
    // still be found.
    bool known = mk->IsRunning(pbc, nullptr, nullptr) == S_OK;
    if (!known) {
        DWORD a = GetFileAttributesW(name.c_str());
        known = a != INVALID_FILE_ATTRIBUTES;
    }
    if (!known) {
        // The moniker was made only for the test, so it is released before the error is returned.
        mk->Release();
        return MK_E_SYNTAX;
    }
    *pchEaten = ULONG(name.size());
    *ppmk = mk;
    return S_OK;
}

HRESULT BindMoniker(LPMONIKER pmk, DWORD, REFIID iidResult, LPVOID* ppvResult)
{
    if (!pmk || !ppvResult)
        return E_INVALIDARG;
    // Binds in a context that lives only for this call; whatever was registered in it is released
    // with it.
    IBindCtx* bc = nullptr;
    CreateBindCtx(0, &bc);
    HRESULT hr = pmk->BindToObject(bc, nullptr, iidResult, ppvResult);
    bc->Release();
    return hr;
}

// Looks for the class inside the file first and then by its extension. The first way applies only
// to storage files.
HRESULT GetClassFile(LPCOLESTR szFilename, CLSID* pclsid)
{
    if (!szFilename || !pclsid)
        return E_INVALIDARG;
    *pclsid = CLSID_NULL;
    if (StgIsStorageFile(szFilename) == S_OK) {
        IStorage* stg = nullptr;
        if (SUCCEEDED(StgOpenStorage(szFilename, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &stg))) {
            HRESULT hr = ReadClassStg(stg, pclsid);
            stg->Release();
            // A storage without a class, or with the null class, is not an answer; the search goes
            // on with the extension.
            if (SUCCEEDED(hr) && *pclsid != CLSID_NULL)
                return S_OK;
        }
    }
    // Files that do not exist are refused even when their extension is registered.
    if (GetFileAttributesW(szFilename) == INVALID_FILE_ATTRIBUTES)
        return MK_E_CANTOPENFILE;
    // The extension's ProgID, then its class.
    std::u16string name = szFilename;
    size_t dot = name.find_last_of(u'.');
    size_t slash = name.find_last_of(u"\\/");
    // The last dot must come after the last separator: in "C:\a.b\file" the dot is at 4 and the
    // separator at 6, so there is no extension.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return MK_E_CANTOPENFILE;
    char16_t progId[256];
    // The size is in bytes, not characters: 512 for the 256 units of the buffer.
    LONG size = sizeof progId;
    // The dot belongs to the key, as in ".txt", and the key's default value is the ProgID.
    if (RegQueryValueW(HKEY_CLASSES_ROOT, name.substr(dot).c_str(), progId, &size) != ERROR_SUCCESS)
        return MK_E_CANTOPENFILE;
    return SUCCEEDED(CLSIDFromProgID(progId, pclsid)) ? S_OK : MK_E_CANTOPENFILE;
}
