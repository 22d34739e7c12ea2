#include "platform/mfcui/ShObjIdl.h"

#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/internal/FileDialogFrame.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/ShlObj.h"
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

// Where a dialog with no folder of its own starts, as the shell's does: the user's documents
// folder, or the profile folder above it when there is none yet.
std::u16string UserDocumentsOrHome()
{
    WCHAR path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0])
        return {};
    std::u16string documents = path;
    if (PathIsDirectoryW(documents.c_str()))
        return documents;
    const size_t cut = documents.find_last_of(u"\\/");
    return cut == std::u16string::npos || cut == 0 ? std::u16string() : documents.substr(0, cut);
}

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

class ShellFileDialog;

// One showing of the dialog: its frame, and what the frame tells the dialog's handlers.
class ShowRun final : public qvmfc::FileDialogHost {
public:
    explicit ShowRun(ShellFileDialog& dialog) : m_dialog(dialog) {}
    bool FolderChanging(const std::u16string& folder) override;
    void FolderChanged() override;
    void SelectionChanged() override;
    void TypeChanged() override;
    int Overwrite(const std::u16string& path) override;
    bool Choose(const std::u16string& path, size_t nameAt) override;
    void Cancel() override { m_finished = true; }
    bool FrameMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    ShellFileDialog& m_dialog;
    std::unique_ptr<qvmfc::FileDialogFrame> frame;
    bool m_finished = false;
    bool m_accepted = false;
    bool quiet = false;
};

class ShellFileDialog final : public IFileOpenDialog, public IFileSaveDialog, public IFileDialogCustomize {
    friend class ShowRun;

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
        const std::u16string name = FileNameNow();
        *ppsi = name.empty() ? nullptr : new ShellItem(Resolve(name));
        return *ppsi ? S_OK : E_FAIL;
    }
    STDMETHODIMP SetFileName(LPCWSTR pszName) override
    {
        m_fileName = pszName ? pszName : u"";
        if (m_run && m_run->frame)
            m_run->frame->SetNameText(m_fileName);
        return S_OK;
    }
    STDMETHODIMP GetFileName(LPWSTR* pszName) override
    {
        if (!pszName)
            return E_POINTER;
        *pszName = TaskCopy(FileNameNow());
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
        if (m_run && m_run->frame)
            m_run->frame->SetDefExt(m_defExt);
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
                ShowControlState(dwIDCtl);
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

    std::u16string FileNameNow() const { return m_run && m_run->frame ? m_run->frame->NameText() : m_fileName; }
    qvmfc::FileDialogFrame::Setup MakeSetup() const;
    void AddControlWindows();
    // The window of a control of the caller's (its id in the frame), null when it has none.
    HWND ControlWindow(DWORD id) const;
    void ShowControlState(DWORD id);
    bool OnControlCommand(int windowId, WORD code);
    void ApplyValue(int id, const std::u16string& value);
    BOOL AnswerFromScript();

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
    ShowRun* m_run = nullptr; // while shown
};

// The caller's controls take window ids from here on, in the order of their ids.
constexpr int kControlWindowBase = 0x7100;

bool ShowRun::FolderChanging(const std::u16string& folder)
{
    if (quiet)
        return true;
    auto* item = new ShellItem(folder);
    HRESULT hr = m_dialog.EachSink([&](IFileDialogEvents* s) { return s->OnFolderChanging(m_dialog.Primary(), item); });
    item->Release();
    return SUCCEEDED(hr);
}

void ShowRun::FolderChanged()
{
    m_dialog.m_folder = frame->Folder();
    m_dialog.EachSink([&](IFileDialogEvents* s) { return s->OnFolderChange(m_dialog.Primary()); });
}

void ShowRun::SelectionChanged()
{
    m_dialog.m_fileName = frame->NameText();
    m_dialog.EachSink([&](IFileDialogEvents* s) { return s->OnSelectionChange(m_dialog.Primary()); });
}

void ShowRun::TypeChanged()
{
    m_dialog.m_typeIndex = UINT(frame->TypeIndex());
    m_dialog.EachSink([&](IFileDialogEvents* s) { return s->OnTypeChange(m_dialog.Primary()); });
}

int ShowRun::Overwrite(const std::u16string& path)
{
    FDE_OVERWRITE_RESPONSE response = FDEOR_DEFAULT;
    auto* item = new ShellItem(path);
    m_dialog.EachSink([&](IFileDialogEvents* s) { return s->OnOverwrite(m_dialog.Primary(), item, &response); });
    item->Release();
    return response == FDEOR_REFUSE ? 2 : response == FDEOR_ACCEPT ? 1 : 0;
}

bool ShowRun::Choose(const std::u16string& path, size_t)
{
    m_dialog.m_result = path;
    if (m_dialog.EachSink([&](IFileDialogEvents* s) { return s->OnFileOk(m_dialog.Primary()); }) != S_OK) {
        m_dialog.m_result.clear();
        return false;
    }
    m_accepted = true;
    m_finished = true;
    return true;
}

bool ShowRun::FrameMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT* result)
{
    if (msg != WM_COMMAND || !m_dialog.OnControlCommand(LOWORD(wParam), HIWORD(wParam)))
        return false;
    *result = 0;
    return true;
}

qvmfc::FileDialogFrame::Setup ShellFileDialog::MakeSetup() const
{
    qvmfc::FileDialogFrame::Setup setup;
    setup.open = m_open;
    setup.title = Title();
    setup.okLabel = m_okLabel;
    setup.fileNameLabel = m_fileNameLabel;
    for (const auto& [name, spec] : m_types)
        setup.types.push_back({name, spec});
    setup.typeIndex = int(m_typeIndex);
    setup.defExt = m_defExt;
    setup.typeExtension = true;
    setup.validate = !(m_options & FOS_NOVALIDATE);
    setup.pathMustExist = (m_options & FOS_PATHMUSTEXIST) != 0;
    setup.fileMustExist = m_open && (m_options & FOS_FILEMUSTEXIST) != 0;
    setup.overwritePrompt = (m_options & FOS_OVERWRITEPROMPT) != 0;
    setup.noReadOnlyReturn = (m_options & FOS_NOREADONLYRETURN) != 0;
    setup.testWritable = !(m_options & OFN_NOTESTFILECREATE);
    return setup;
}

void ShellFileDialog::AddControlWindows()
{
    int index = 0;
    for (auto& [id, c] : m_controls) {
        const int windowId = kControlWindowBase + index++;
        HWND h = nullptr;
        switch (c.kind) {
        case Kind::Check:
            h = m_run->frame->AddControl(u"Button", c.label, BS_AUTOCHECKBOX | WS_TABSTOP, windowId, 200);
            break;
        case Kind::Push:
            h = m_run->frame->AddControl(u"Button", c.label, BS_PUSHBUTTON | WS_TABSTOP, windowId, 140);
            break;
        case Kind::Combo:
        case Kind::DropDown:
            h = m_run->frame->AddControl(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, windowId, 240);
            for (const auto& [item, label] : c.items) {
                // A list shows no mnemonics: "&&" is an ampersand, a lone "&" goes.
                std::u16string shown;
                for (size_t i = 0; i < label.size(); ++i) {
                    if (label[i] == u'&') {
                        if (i + 1 < label.size() && label[i + 1] == u'&')
                            shown += label[++i];
                        continue;
                    }
                    shown += label[i];
                }
                SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
            }
            break;
        }
        if (h)
            ShowControlState(id);
    }
}

HWND ShellFileDialog::ControlWindow(DWORD id) const
{
    if (!m_run || !m_run->frame)
        return nullptr;
    int index = 0;
    for (const auto& entry : m_controls) {
        if (entry.first == id)
            return m_run->frame->Item(kControlWindowBase + index);
        ++index;
    }
    return nullptr;
}

void ShellFileDialog::ShowControlState(DWORD id)
{
    HWND h = ControlWindow(id);
    auto it = m_controls.find(id);
    if (!h || it == m_controls.end())
        return;
    const Control& c = it->second;
    if (c.kind == Kind::Check) {
        SendMessageW(h, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (c.kind == Kind::Combo || c.kind == Kind::DropDown) {
        int at = -1;
        for (size_t i = 0; i < c.items.size(); ++i)
            if (c.items[i].first == c.selected)
                at = int(i);
        SendMessageW(h, CB_SETCURSEL, WPARAM(at), 0);
        // The OK button names the open drop-down's choice, as its split button does.
        if (c.kind == Kind::DropDown && at >= 0)
            SetWindowTextW(m_run->frame->Item(IDOK), c.items[size_t(at)].second.c_str());
    }
}

bool ShellFileDialog::OnControlCommand(int windowId, WORD code)
{
    if (windowId < kControlWindowBase || size_t(windowId - kControlWindowBase) >= m_controls.size())
        return false;
    auto it = std::next(m_controls.begin(), windowId - kControlWindowBase);
    const DWORD id = it->first;
    Control& c = it->second;
    HWND h = m_run->frame->Item(windowId);
    auto* customize = static_cast<IFileDialogCustomize*>(this);
    switch (c.kind) {
    case Kind::Check:
        if (code == BN_CLICKED) {
            c.checked = SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
            EachControlSink([&](IFileDialogControlEvents* ce) {
                ce->OnCheckButtonToggled(customize, id, c.checked ? TRUE : FALSE);
            });
        }
        break;
    case Kind::Push:
        if (code == BN_CLICKED)
            EachControlSink([&](IFileDialogControlEvents* ce) { ce->OnButtonClicked(customize, id); });
        break;
    case Kind::Combo:
    case Kind::DropDown:
        if (code == CBN_SELCHANGE) {
            const LRESULT at = SendMessageW(h, CB_GETCURSEL, 0, 0);
            if (at >= 0 && size_t(at) < c.items.size()) {
                const DWORD item = c.items[size_t(at)].first;
                SetSelectedControlItem(id, item);
                EachControlSink([&](IFileDialogControlEvents* ce) { ce->OnItemSelected(customize, id, item); });
            }
        }
        break;
    }
    return true;
}

void ShellFileDialog::ApplyValue(int id, const std::u16string& value)
{
    const std::u16string title = Title();
    std::string digits(value.begin(), value.end());
    const auto number = DWORD(std::strtoul(digits.c_str(), nullptr, 10));
    qvmfc::FileDialogFrame& frame = *m_run->frame;
    if (id == kFolderBox) {
        if (!frame.Navigate(value, true))
            HeadlessLog(u"File dialog \"" + title + u"\": no folder \"" + value + u"\"");
        return;
    }
    if (id == kTypeBox) {
        if (number >= 1 && number <= m_types.size())
            frame.SelectType(int(number), true);
        return;
    }
    if (id == kFileNameBox) {
        frame.SetNameText(value);
        m_run->SelectionChanged();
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
        ShowControlState(DWORD(id));
        EachControlSink([&](IFileDialogControlEvents* ce) {
            ce->OnCheckButtonToggled(customize, DWORD(id), c.checked ? TRUE : FALSE);
        });
        break;
    case Kind::Push:
        EachControlSink([&](IFileDialogControlEvents* ce) { ce->OnButtonClicked(customize, DWORD(id)); });
        break;
    }
}

BOOL ShellFileDialog::AnswerFromScript()
{
    const std::u16string title = Title();
    HeadlessAnswer a;
    if (!HeadlessScriptTake(title, u"", &a))
        return FALSE;
    for (const auto& [id, value] : a.values) {
        ApplyValue(id, value);
        if (m_closed)
            break;
    }
    HeadlessLog(u"File dialog \"" + title + u"\" -> " + (a.button == IDOK ? u"OK" : u"Cancel") + u" (scripted)");
    if (m_closed)
        return TRUE;
    if (a.button != IDOK)
        m_run->Cancel();
    else
        PostMessageW(m_run->frame->Window(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

STDMETHODIMP ShellFileDialog::Show(HWND hwndOwner)
{
    if (m_showing)
        return E_UNEXPECTED;
    m_showing = true;
    m_closed = false;
    m_result.clear();
    std::u16string start;
    {
        std::lock_guard lock(g_clientMutex);
        auto it = m_client.empty() ? ClientFolders().end() : ClientFolders().find(m_client);
        start = !m_forcedFolder.empty()                 ? m_forcedFolder
                : it != ClientFolders().end()            ? it->second
                : !m_defaultFolder.empty()               ? m_defaultFolder
                                                         : std::u16string();
    }
    if (start.empty() || !PathIsDirectoryW(start.c_str()))
        start = UserDocumentsOrHome();
    if (start.empty() || !PathIsDirectoryW(start.c_str())) {
        WCHAR cwd[MAX_PATH] = {};
        DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
        start = std::u16string(cwd, n < MAX_PATH ? n : 0);
    }
    m_folder = FullPath(start);
    if (m_typeIndex > m_types.size())
        m_typeIndex = 1;

    ShowRun run(*this);
    m_run = &run;
    run.frame = std::make_unique<qvmfc::FileDialogFrame>(run, MakeSetup());
    HRESULT result = HRESULT_FROM_WIN32(ERROR_CANCELLED);
    if (!run.frame->Create(hwndOwner)) {
        run.frame.reset();
        m_run = nullptr;
        m_showing = false;
        return E_FAIL;
    }
    // The folder first shown is the dialog's own choice: no handler is asked about it.
    run.quiet = true;
    run.frame->Navigate(m_folder, false);
    run.quiet = false;
    run.frame->SetNameText(m_fileName);
    AddControlWindows();
    CWnd frameWnd;
    frameWnd.Attach(run.frame->Window());
    BOOL ownerWasDisabled = hwndOwner ? EnableWindow(hwndOwner, FALSE) : FALSE;
    run.frame->Show();
    const std::u16string title = Title();
    qvmfc::RunHeadlessModalLoop(
        frameWnd, [&] { return run.m_finished || m_closed; }, [this](bool) { return AnswerFromScript(); },
        [&](bool noAnswer) {
            if (noAnswer)
                HeadlessLog(u"file dialog \"" + title + u"\" cancelled: no one to answer it");
            run.Cancel();
        });
    if (m_closed)
        result = m_closeResult;
    else if (run.m_accepted)
        result = S_OK;
    m_fileName = run.frame->NameText();
    m_typeIndex = m_types.empty() ? 1 : UINT(run.frame->TypeIndex());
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
    frameWnd.Detach();
    run.frame.reset();
    m_run = nullptr;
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
