#include "platform/mfcui/ShObjIdl.h"

#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/WString.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFolderBox = 1137, kTypeBox = 1136, kFileNameBox = 1148;

LPWSTR TaskCopy(const std::u16string& s)
{
    auto* p = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR)));
    if (p)
        std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    return p;
}

std::u16string FullPath(const std::u16string& path)
{
    WCHAR buf[MAX_PATH * 2] = {};
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buf, nullptr);
    std::u16string full = n == 0 || n >= MAX_PATH * 2 ? path : std::u16string(buf, n);
    // Folders are kept without a trailing backslash, roots ("C:\") excepted.
    while (full.size() > 3 && (full.back() == u'\\' || full.back() == u'/'))
        full.pop_back();
    return full;
}

class ShellItem final : public qvcom::ComImpl<IShellItem> {
public:
    explicit ShellItem(std::u16string path) : m_path(std::move(path)) {}

    STDMETHODIMP GetDisplayName(SIGDN sigdnName, LPWSTR* ppszName) override
    {
        if (!ppszName)
            return E_POINTER;
        *ppszName = nullptr;
        std::u16string name;
        if (sigdnName == SIGDN_FILESYSPATH)
            name = m_path;
        else if (sigdnName == SIGDN_NORMALDISPLAY)
            name = PathFindFileNameW(m_path.c_str());
        else
            return E_INVALIDARG;
        *ppszName = TaskCopy(name);
        return *ppszName ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::u16string m_path;
};

class ShellItemArray final : public qvcom::ComImpl<IShellItemArray> {
public:
    explicit ShellItemArray(std::u16string path) : m_path(std::move(path)) {}
    STDMETHODIMP GetCount(DWORD* pdwNumItems) override
    {
        if (!pdwNumItems)
            return E_POINTER;
        *pdwNumItems = 1;
        return S_OK;
    }
    STDMETHODIMP GetItemAt(DWORD dwIndex, IShellItem** ppsi) override
    {
        if (!ppsi)
            return E_POINTER;
        *ppsi = nullptr;
        if (dwIndex != 0)
            return E_INVALIDARG;
        *ppsi = new ShellItem(m_path);
        return S_OK;
    }

private:
    std::u16string m_path;
};

// The folder last shown per client id, for the life of the process.
std::mutex g_clientMutex;
std::map<std::u16string, std::u16string>& ClientFolders()
{
    static std::map<std::u16string, std::u16string> folders;
    return folders;
}

std::u16string GuidKey(const GUID& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return std::u16string(buf, buf + std::strlen(buf));
}

class ShellFileDialog final : public IFileOpenDialog, public IFileSaveDialog, public IFileDialogCustomize {
public:
    explicit ShellFileDialog(bool open) : m_open(open)
    {
        m_options = open ? FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR
                         : FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    }

    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IModalWindow || riid == IID_IFileDialog)
            *ppv = Primary();
        else if (riid == IID_IFileOpenDialog && m_open)
            *ppv = static_cast<IFileOpenDialog*>(this);
        else if (riid == IID_IFileSaveDialog && !m_open)
            *ppv = static_cast<IFileSaveDialog*>(this);
        else if (riid == IID_IFileDialogCustomize)
            *ppv = static_cast<IFileDialogCustomize*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    // ---- IModalWindow ----
    STDMETHODIMP Show(HWND hwndOwner) override;

    // ---- IFileDialog ----
    STDMETHODIMP SetFileTypes(UINT cFileTypes, const COMDLG_FILTERSPEC* rgFilterSpec) override
    {
        if (!m_types.empty())
            return E_UNEXPECTED;
        if (cFileTypes == 0 || !rgFilterSpec)
            return E_INVALIDARG;
        for (UINT i = 0; i < cFileTypes; ++i)
            m_types.emplace_back(rgFilterSpec[i].pszName ? rgFilterSpec[i].pszName : u"",
                                 rgFilterSpec[i].pszSpec ? rgFilterSpec[i].pszSpec : u"");
        return S_OK;
    }
    STDMETHODIMP SetFileTypeIndex(UINT iFileType) override
    {
        m_typeIndex = iFileType < 1 ? 1 : iFileType;
        return S_OK;
    }
    STDMETHODIMP GetFileTypeIndex(UINT* piFileType) override
    {
        if (!piFileType)
            return E_POINTER;
        *piFileType = m_types.empty() ? 0 : (m_typeIndex > m_types.size() ? 1 : m_typeIndex);
        return S_OK;
    }
    STDMETHODIMP Advise(IFileDialogEvents* pfde, DWORD* pdwCookie) override
    {
        if (!pfde || !pdwCookie)
            return E_INVALIDARG;
        pfde->AddRef();
        *pdwCookie = m_nextCookie++;
        m_sinks.emplace_back(*pdwCookie, pfde);
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD dwCookie) override
    {
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it)
            if (it->first == dwCookie) {
                IFileDialogEvents* sink = it->second;
                m_sinks.erase(it);
                sink->Release();
                return S_OK;
            }
        return E_INVALIDARG;
    }
    STDMETHODIMP SetOptions(FILEOPENDIALOGOPTIONS fos) override
    {
        m_options = fos;
        return S_OK;
    }
    STDMETHODIMP GetOptions(FILEOPENDIALOGOPTIONS* pfos) override
    {
        if (!pfos)
            return E_POINTER;
        *pfos = m_options;
        return S_OK;
    }
    STDMETHODIMP SetDefaultFolder(IShellItem* psi) override { return PathOf(psi, m_defaultFolder); }
    STDMETHODIMP SetFolder(IShellItem* psi) override { return PathOf(psi, m_forcedFolder); }
    STDMETHODIMP GetFolder(IShellItem** ppsi) override
    {
        if (!ppsi)
            return E_POINTER;
        *ppsi = m_folder.empty() ? nullptr : new ShellItem(m_folder);
        return *ppsi ? S_OK : E_FAIL;
    }
    STDMETHODIMP GetCurrentSelection(IShellItem** ppsi) override
    {
        if (!ppsi)
            return E_POINTER;
        *ppsi = m_fileName.empty() ? nullptr : new ShellItem(Resolve(m_fileName));
        return *ppsi ? S_OK : E_FAIL;
    }
    STDMETHODIMP SetFileName(LPCWSTR pszName) override
    {
        m_fileName = pszName ? pszName : u"";
        return S_OK;
    }
    STDMETHODIMP GetFileName(LPWSTR* pszName) override
    {
        if (!pszName)
            return E_POINTER;
        *pszName = TaskCopy(m_fileName);
        return *pszName ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP SetTitle(LPCWSTR pszTitle) override
    {
        m_title = pszTitle ? pszTitle : u"";
        return S_OK;
    }
    STDMETHODIMP SetOkButtonLabel(LPCWSTR pszText) override
    {
        m_okLabel = pszText ? pszText : u"";
        return S_OK;
    }
    STDMETHODIMP SetFileNameLabel(LPCWSTR pszLabel) override
    {
        m_fileNameLabel = pszLabel ? pszLabel : u"";
        return S_OK;
    }
    STDMETHODIMP GetResult(IShellItem** ppsi) override
    {
        if (!ppsi)
            return E_POINTER;
        *ppsi = nullptr;
        if (m_result.empty())
            return E_UNEXPECTED;
        *ppsi = new ShellItem(m_result);
        return S_OK;
    }
    STDMETHODIMP SetDefaultExtension(LPCWSTR pszDefaultExtension) override
    {
        m_defExt = pszDefaultExtension ? pszDefaultExtension : u"";
        if (!m_defExt.empty() && m_defExt.front() == u'.')
            m_defExt.erase(0, 1);
        return S_OK;
    }
    STDMETHODIMP Close(HRESULT hr) override
    {
        if (!m_showing)
            return E_UNEXPECTED;
        m_closed = true;
        m_closeResult = hr;
        return S_OK;
    }
    STDMETHODIMP SetClientGuid(REFGUID guid) override
    {
        m_client = GuidKey(guid);
        return S_OK;
    }

    // ---- IFileOpenDialog ----
    STDMETHODIMP GetResults(IShellItemArray** ppenum) override
    {
        if (!ppenum)
            return E_POINTER;
        *ppenum = nullptr;
        if (m_result.empty())
            return E_UNEXPECTED;
        *ppenum = new ShellItemArray(m_result);
        return S_OK;
    }

    // ---- IFileDialogCustomize ----
    STDMETHODIMP EnableOpenDropDown(DWORD dwIDCtl) override { return AddControl(dwIDCtl, Kind::DropDown, u""); }
    STDMETHODIMP AddComboBox(DWORD dwIDCtl) override { return AddControl(dwIDCtl, Kind::Combo, u""); }
    STDMETHODIMP AddPushButton(DWORD dwIDCtl, LPCWSTR pszLabel) override
    {
        return AddControl(dwIDCtl, Kind::Push, pszLabel);
    }
    STDMETHODIMP AddCheckButton(DWORD dwIDCtl, LPCWSTR pszLabel, BOOL bChecked) override
    {
        HRESULT hr = AddControl(dwIDCtl, Kind::Check, pszLabel);
        if (SUCCEEDED(hr))
            m_controls[dwIDCtl].checked = bChecked != FALSE;
        return hr;
    }
    STDMETHODIMP GetCheckButtonState(DWORD dwIDCtl, BOOL* pbChecked) override
    {
        auto it = m_controls.find(dwIDCtl);
        if (!pbChecked || it == m_controls.end() || it->second.kind != Kind::Check)
            return E_INVALIDARG;
        *pbChecked = it->second.checked;
        return S_OK;
    }
    STDMETHODIMP AddControlItem(DWORD dwIDCtl, DWORD dwIDItem, LPCWSTR pszLabel) override
    {
        auto it = m_controls.find(dwIDCtl);
        if (it == m_controls.end() || (it->second.kind != Kind::DropDown && it->second.kind != Kind::Combo))
            return E_INVALIDARG;
        for (const auto& item : it->second.items)
            if (item.first == dwIDItem)
                return E_INVALIDARG;
        it->second.items.emplace_back(dwIDItem, pszLabel ? pszLabel : u"");
        if (it->second.items.size() == 1 && it->second.kind == Kind::DropDown)
            it->second.selected = dwIDItem; // the OK button shows its first item
        return S_OK;
    }
    STDMETHODIMP GetSelectedControlItem(DWORD dwIDCtl, DWORD* pdwIDItem) override
    {
        auto it = m_controls.find(dwIDCtl);
        if (!pdwIDItem || it == m_controls.end() || it->second.items.empty())
            return E_INVALIDARG;
        if (it->second.selected == kNone)
            return E_FAIL;
        *pdwIDItem = it->second.selected;
        return S_OK;
    }
    STDMETHODIMP SetSelectedControlItem(DWORD dwIDCtl, DWORD dwIDItem) override
    {
        auto it = m_controls.find(dwIDCtl);
        if (it == m_controls.end())
            return E_INVALIDARG;
        for (const auto& item : it->second.items)
            if (item.first == dwIDItem) {
                it->second.selected = dwIDItem;
                return S_OK;
            }
        return E_INVALIDARG;
    }

private:
    enum class Kind { DropDown, Combo, Push, Check };
    static constexpr DWORD kNone = 0xFFFFFFFF;
    struct Control {
        Kind kind = Kind::Push;
        std::u16string label;
        std::vector<std::pair<DWORD, std::u16string>> items;
        DWORD selected = kNone;
        bool checked = false;
    };

    ~ShellFileDialog()
    {
        for (auto& [cookie, sink] : m_sinks)
            sink->Release();
    }

    IFileDialog* Primary()
    {
        return m_open ? static_cast<IFileDialog*>(static_cast<IFileOpenDialog*>(this))
                      : static_cast<IFileDialog*>(static_cast<IFileSaveDialog*>(this));
    }
    std::u16string Title() const
    {
        if (!m_title.empty())
            return m_title;
        return m_open ? u"Open" : u"Save As";
    }
    static HRESULT PathOf(IShellItem* psi, std::u16string& out)
    {
        if (!psi)
            return E_INVALIDARG;
        LPWSTR name = nullptr;
        HRESULT hr = psi->GetDisplayName(SIGDN_FILESYSPATH, &name);
        if (FAILED(hr))
            return hr;
        out = name;
        CoTaskMemFree(name);
        return S_OK;
    }
    HRESULT AddControl(DWORD id, Kind kind, LPCWSTR label)
    {
        if (m_controls.count(id))
            return E_INVALIDARG;
        Control c;
        c.kind = kind;
        c.label = label ? label : u"";
        m_controls.emplace(id, std::move(c));
        return S_OK;
    }
    std::u16string Resolve(const std::u16string& name) const
    {
        if (PathIsRelativeW(name.c_str()))
            return FullPath(m_folder + (m_folder.empty() || m_folder.back() == u'\\' ? u"" : u"\\") + name);
        return FullPath(name);
    }

    template <class F>
    HRESULT EachSink(F f)
    {
        HRESULT result = S_OK;
        auto sinks = m_sinks;
        for (auto& [cookie, sink] : sinks) {
            sink->AddRef();
            HRESULT hr = f(sink);
            sink->Release();
            if (hr != S_OK)
                result = hr;
        }
        return result;
    }
    template <class F>
    void EachControlSink(F f)
    {
        EachSink([&](IFileDialogEvents* sink) {
            IFileDialogControlEvents* ce = nullptr;
            if (SUCCEEDED(sink->QueryInterface(IID_IFileDialogControlEvents, reinterpret_cast<void**>(&ce))) && ce) {
                f(ce);
                ce->Release();
            }
            return S_OK;
        });
    }

    bool Navigate(const std::u16string& path)
    {
        std::u16string full = Resolve(path);
        if (!PathIsDirectoryW(full.c_str()))
            return false;
        auto* item = new ShellItem(full);
        HRESULT hr = EachSink([&](IFileDialogEvents* s) { return s->OnFolderChanging(Primary(), item); });
        item->Release();
        if (FAILED(hr))
            return false;
        m_folder = full;
        EachSink([&](IFileDialogEvents* s) { return s->OnFolderChange(Primary()); });
        return true;
    }
    void ApplyValue(int id, const std::u16string& value);
    bool PressOk();

    std::atomic<ULONG> m_refs{1};
    bool m_open;
    FILEOPENDIALOGOPTIONS m_options;
    std::vector<std::pair<std::u16string, std::u16string>> m_types;
    UINT m_typeIndex = 1;
    std::vector<std::pair<DWORD, IFileDialogEvents*>> m_sinks;
    DWORD m_nextCookie = 1;
    std::map<DWORD, Control> m_controls;
    std::u16string m_title, m_okLabel, m_fileNameLabel, m_fileName, m_defExt, m_client;
    std::u16string m_defaultFolder, m_forcedFolder, m_folder, m_result;
    bool m_showing = false;
    bool m_closed = false;
    HRESULT m_closeResult = S_OK;
};

void ShellFileDialog::ApplyValue(int id, const std::u16string& value)
{
    const std::u16string title = Title();
    std::string digits(value.begin(), value.end());
    const auto number = DWORD(std::strtoul(digits.c_str(), nullptr, 10));
    if (id == kFolderBox) {
        if (!Navigate(value))
            HeadlessLog(u"File dialog \"" + title + u"\": no folder \"" + value + u"\"");
        return;
    }
    if (id == kTypeBox) {
        if (number >= 1 && number <= m_types.size()) {
            m_typeIndex = UINT(number);
            EachSink([&](IFileDialogEvents* s) { return s->OnTypeChange(Primary()); });
        }
        return;
    }
    if (id == kFileNameBox) {
        m_fileName = value;
        EachSink([&](IFileDialogEvents* s) { return s->OnSelectionChange(Primary()); });
        return;
    }
    auto it = m_controls.find(DWORD(id));
    if (it == m_controls.end()) {
        HeadlessLog(u"File dialog \"" + title + u"\": no control for \"" + value + u"\"");
        return;
    }
    Control& c = it->second;
    auto* customize = static_cast<IFileDialogCustomize*>(this);
    switch (c.kind) {
    case Kind::DropDown:
    case Kind::Combo:
        if (SUCCEEDED(SetSelectedControlItem(DWORD(id), number)))
            EachControlSink([&](IFileDialogControlEvents* ce) { ce->OnItemSelected(customize, DWORD(id), number); });
        break;
    case Kind::Check:
        c.checked = number != 0;
        EachControlSink([&](IFileDialogControlEvents* ce) {
            ce->OnCheckButtonToggled(customize, DWORD(id), c.checked ? TRUE : FALSE);
        });
        break;
    case Kind::Push:
        EachControlSink([&](IFileDialogControlEvents* ce) { ce->OnButtonClicked(customize, DWORD(id)); });
        break;
    }
}

bool ShellFileDialog::PressOk()
{
    std::u16string text = m_fileName;
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    if (text.empty())
        return false;
    std::u16string full = Resolve(text);
    if (PathIsDirectoryW(full.c_str())) {
        if (Navigate(full))
            m_fileName.clear();
        return false;
    }
    const std::u16string title = Title();
    std::u16string name = PathFindFileNameW(full.c_str());
    if (name.find(u'.') == std::u16string::npos && !m_defExt.empty()) {
        // The selected type's own extension when it names one, else the default.
        std::u16string ext = m_defExt;
        if (m_typeIndex >= 1 && m_typeIndex <= m_types.size()) {
            const std::u16string& spec = m_types[m_typeIndex - 1].second;
            std::u16string first = spec.substr(0, spec.find(u';'));
            if (first.size() > 2 && first.compare(0, 2, u"*.") == 0 && first.find_first_of(u"*?", 2) == std::u16string::npos)
                ext = first.substr(2);
        }
        full += u'.' + ext;
        name += u'.' + ext;
    }
    const bool validate = !(m_options & FOS_NOVALIDATE);
    std::u16string parent = full.substr(0, full.size() - name.size());
    if (validate && (m_options & (FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST)) && !PathIsDirectoryW(parent.c_str())) {
        MessageBoxW(nullptr, (full + u"\nThe path does not exist.").c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    const bool exists = PathFileExistsW(full.c_str());
    if (validate && m_open && (m_options & FOS_FILEMUSTEXIST) && !exists) {
        MessageBoxW(nullptr, (name + u"\nFile not found.\nCheck the file name and try again.").c_str(), title.c_str(),
                    MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!m_open && exists) {
        FDE_OVERWRITE_RESPONSE response = FDEOR_DEFAULT;
        auto* item = new ShellItem(full);
        EachSink([&](IFileDialogEvents* s) { return s->OnOverwrite(Primary(), item, &response); });
        item->Release();
        if (response == FDEOR_REFUSE)
            return false;
        if (response == FDEOR_DEFAULT && (m_options & FOS_OVERWRITEPROMPT) &&
            MessageBoxW(nullptr, (name + u" already exists.\nDo you want to replace it?").c_str(), title.c_str(),
                        MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    m_result = full;
    if (EachSink([&](IFileDialogEvents* s) { return s->OnFileOk(Primary()); }) != S_OK) {
        m_result.clear();
        return false;
    }
    return true;
}

STDMETHODIMP ShellFileDialog::Show(HWND hwndOwner)
{
    if (m_showing)
        return E_UNEXPECTED;
    m_showing = true;
    m_closed = false;
    m_result.clear();
    {
        std::lock_guard lock(g_clientMutex);
        auto it = m_client.empty() ? ClientFolders().end() : ClientFolders().find(m_client);
        std::u16string start = !m_forcedFolder.empty()                 ? m_forcedFolder
                               : it != ClientFolders().end()            ? it->second
                               : !m_defaultFolder.empty()               ? m_defaultFolder
                                                                        : std::u16string();
        if (start.empty() || !PathIsDirectoryW(start.c_str())) {
            WCHAR cwd[MAX_PATH] = {};
            DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
            start = std::u16string(cwd, n < MAX_PATH ? n : 0);
        }
        m_folder = FullPath(start);
    }
    if (m_typeIndex > m_types.size())
        m_typeIndex = 1;
    BOOL ownerWasDisabled = hwndOwner ? EnableWindow(hwndOwner, FALSE) : FALSE;
    const std::u16string title = Title();
    HRESULT result = HRESULT_FROM_WIN32(ERROR_CANCELLED);
    for (;;) {
        HeadlessAnswer a;
        if (!HeadlessScriptTake(title, u"", &a)) {
            HeadlessLog(u"file dialog \"" + title + u"\" cancelled: no one to answer it");
            break;
        }
        for (const auto& [id, value] : a.values) {
            ApplyValue(id, value);
            if (m_closed)
                break;
        }
        HeadlessLog(u"File dialog \"" + title + u"\" -> " + (a.button == IDOK ? u"OK" : u"Cancel") + u" (scripted)");
        if (m_closed) {
            result = m_closeResult;
            break;
        }
        if (a.button != IDOK)
            break;
        if (PressOk()) {
            result = S_OK;
            break;
        }
        if (m_closed) {
            result = m_closeResult;
            break;
        }
    }
    if (result == S_OK) {
        if (!(m_options & FOS_NOCHANGEDIR))
            SetCurrentDirectoryW(m_folder.c_str());
        if (!m_client.empty()) {
            std::lock_guard lock(g_clientMutex);
            ClientFolders()[m_client] = m_folder;
        }
    } else {
        m_result.clear();
    }
    if (hwndOwner && !ownerWasDisabled)
        EnableWindow(hwndOwner, TRUE);
    m_showing = false;
    return result;
}

class DialogFactory final : public qvcom::ComImpl<IClassFactory> {
public:
    explicit DialogFactory(bool open) : m_open(open) {}
    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter)
            return CLASS_E_NOAGGREGATION;
        auto* dialog = new ShellFileDialog(m_open);
        HRESULT hr = dialog->QueryInterface(riid, ppv);
        dialog->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    bool m_open;
};

class AssociationRegistration final : public qvcom::ComImpl<IApplicationAssociationRegistration> {
public:
    STDMETHODIMP QueryAppIsDefault(LPCWSTR pszQuery, ASSOCIATIONTYPE atQueryType, ASSOCIATIONLEVEL,
                                   LPCWSTR pszAppRegistryName, BOOL* pfDefault) override
    {
        if (!pszQuery || !pszAppRegistryName || !pfDefault)
            return E_INVALIDARG;
        *pfDefault = FALSE;
        if (atQueryType != AT_FILEEXTENSION)
            return E_INVALIDARG;
        WCHAR cls[MAX_PATH] = {};
        DWORD n = MAX_PATH;
        if (SUCCEEDED(AssocQueryStringW(0, ASSOCSTR_PROGID, pszQuery, nullptr, cls, &n)))
            *pfDefault = lstrcmpiW(cls, pszAppRegistryName) == 0;
        return S_OK;
    }
    STDMETHODIMP SetAppAsDefault(LPCWSTR pszAppRegistryName, LPCWSTR pszSet, ASSOCIATIONTYPE atSetType) override
    {
        if (!pszAppRegistryName || !pszSet || *pszSet != u'.' || atSetType != AT_FILEEXTENSION)
            return E_INVALIDARG;
        std::u16string key =
            u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + std::u16string(pszSet) + u"\\UserChoice";
        HKEY h = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h,
                            nullptr) != ERROR_SUCCESS)
            return E_ACCESSDENIED;
        LSTATUS rc = RegSetValueExW(h, u"ProgId", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszAppRegistryName),
                                    DWORD((lstrlenW(pszAppRegistryName) + 1) * sizeof(WCHAR)));
        RegCloseKey(h);
        return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(DWORD(rc));
    }
};

class AssociationFactory final : public qvcom::ComImpl<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter)
            return CLASS_E_NOAGGREGATION;
        auto* object = new AssociationRegistration;
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

} // namespace

HRESULT SHCreateItemFromParsingName(LPCWSTR pszPath, IBindCtx*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!pszPath || !*pszPath)
        return E_INVALIDARG;
    std::u16string full = FullPath(pszPath);
    if (!PathFileExistsW(full.c_str()))
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    auto* item = new ShellItem(full);
    HRESULT hr = item->QueryInterface(riid, ppv);
    item->Release();
    return hr;
}

namespace qvmfc {
void RegisterShellFileDialogClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (bool open : {true, false}) {
            auto* factory = new DialogFactory(open);
            DWORD cookie = 0;
            CoRegisterClassObject(open ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, factory, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie);
            factory->Release();
        }
        auto* associations = new AssociationFactory;
        DWORD cookie = 0;
        CoRegisterClassObject(CLSID_ApplicationAssociationRegistration, associations,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, REGCLS_MULTIPLEUSE, &cookie);
        associations->Release();
    });
}
} // namespace qvmfc
