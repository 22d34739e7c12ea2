#include "libs/qvcore/files/FileDlgManager.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/XAppUI.h"
#include "libs/qvcore/files/QVFileDialog.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/ShObjIdl.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserResource.h"
#include "platform/win/WString.h"
#include "support/qvshare/shell/Shell.h"

#include <string>
#include <vector>

namespace {

constexpr GUID kOpenClient = qvcom::ParseGuidLiteral("7d5fe367-e148-4a96-b326-42ef237a3662");
constexpr GUID kSaveClient = qvcom::ParseGuidLiteral("a06176c0-aecd-4331-9b5a-803a819ca46d");
constexpr DWORD kOpenModeControl = 0;

// "name|pattern|…": empty pieces dropped, an odd last piece dropped, pairs in order.
std::vector<std::pair<std::u16string, std::u16string>> ParseFilter(LPCWSTR filter)
{
    std::vector<std::u16string> pieces;
    std::u16string text = filter ? filter : u"";
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u'|') {
            if (i > start)
                pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
        pairs.emplace_back(pieces[i], pieces[i + 1]);
    return pairs;
}

void SetTypes(IFileDialog* dialog, LPCWSTR filter)
{
    auto pairs = ParseFilter(filter);
    if (pairs.empty())
        return;
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const auto& [name, pattern] : pairs)
        specs.push_back({name.c_str(), pattern.c_str()});
    dialog->SetFileTypes(UINT(specs.size()), specs.data());
}

void SetFolder(IFileDialog* dialog, const CString& folder)
{
    if (folder.IsEmpty())
        return;
    IShellItem* item = nullptr;
    if (SUCCEEDED(SHCreateItemFromParsingName(folder, nullptr, IID_IShellItem, reinterpret_cast<void**>(&item)))) {
        dialog->SetFolder(item);
        item->Release();
    }
}

HWND OwnerOf(CWnd* parent)
{
    if (parent)
        return parent->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

CString FileSystemPath(IShellItem* item)
{
    LPWSTR name = nullptr;
    if (!item || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name)
        return CString();
    CString path(name);
    CoTaskMemFree(name);
    return path;
}

CString FolderOf(const CString& path)
{
    int cut = path.ReverseFind(u'\\');
    return cut < 0 ? CString() : path.Left(cut);
}

// Reads the names involved and leaves every decision to the dialog; its reference counting
// does nothing because it lives on the stack for one dialog.
class CQVSHFileDialogEventHandler final : public IFileDialogEvents, public IFileDialogControlEvents {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IFileDialogEvents)
            *ppv = static_cast<IFileDialogEvents*>(this);
        else if (riid == IID_IFileDialogControlEvents)
            *ppv = static_cast<IFileDialogControlEvents*>(this);
        else
            return *ppv = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 0; }
    STDMETHODIMP_(ULONG) Release() override { return 0; }

    STDMETHODIMP OnFileOk(IFileDialog*) override { return S_OK; }
    STDMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    STDMETHODIMP OnFolderChange(IFileDialog*) override { return S_OK; }
    STDMETHODIMP OnSelectionChange(IFileDialog*) override { return S_OK; }
    STDMETHODIMP OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE* r) override
    {
        if (r)
            *r = FDESVR_DEFAULT;
        return S_OK;
    }
    STDMETHODIMP OnTypeChange(IFileDialog*) override { return S_OK; }
    STDMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE* r) override
    {
        if (r)
            *r = FDEOR_DEFAULT;
        return S_OK;
    }
    STDMETHODIMP OnItemSelected(IFileDialogCustomize* pfdc, DWORD, DWORD item) override
    {
        SetNameFromString(pfdc, item);
        return S_OK;
    }
    STDMETHODIMP OnButtonClicked(IFileDialogCustomize* pfdc, DWORD control) override
    {
        SetNameFromString(pfdc, control);
        return S_OK;
    }
    STDMETHODIMP OnCheckButtonToggled(IFileDialogCustomize*, DWORD, BOOL) override { return S_OK; }
    STDMETHODIMP OnControlActivating(IFileDialogCustomize*, DWORD) override { return S_OK; }

private:
    static void SetNameFromString(IFileDialogCustomize* pfdc, DWORD id)
    {
        CString text;
        if (!pfdc || !text.LoadString(UINT(id)) || text.IsEmpty())
            return;
        IFileDialog* dialog = nullptr;
        if (SUCCEEDED(pfdc->QueryInterface(IID_IFileDialog, reinterpret_cast<void**>(&dialog)))) {
            dialog->SetFileName(text);
            dialog->Release();
        }
    }
};

} // namespace

CQVSHFileDialog::CQVSHFileDialog() { CSetNumRecentFilesAndDirsDlg::RegReadVarsFromRegistry(m_options); }

CString CQVSHFileDialog::ShowSHFileOpenDlg(LPCWSTR title, LPCWSTR okLabel, LPCWSTR fileNameLabel, LPCWSTR,
                                           LPCWSTR, LPCWSTR initialDir, LPCWSTR filter, CWnd* parent, DWORD flags)
{
    qvmfc::RegisterShellFileDialogClasses();
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_ALL, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog))))
        return CString();
    dialog->SetClientGuid(kOpenClient);
    SetTypes(dialog, filter);
    if (title && *title)
        dialog->SetTitle(title);
    if (okLabel && *okLabel)
        dialog->SetOkButtonLabel(okLabel);
    if (fileNameLabel && *fileNameLabel)
        dialog->SetFileNameLabel(fileNameLabel);
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions((options | flags) & ~DWORD(FOS_ALLOWMULTISELECT));
    CString folder = initialDir && *initialDir            ? CString(initialDir)
                     : m_options.bRememberLastOpen ? m_options.strLastOpenDir
                                                   : m_options.strDefaultOpenDir;
    SetFolder(dialog, folder);

    CQVSHFileDialogEventHandler handler;
    DWORD cookie = 0;
    const bool advised = SUCCEEDED(dialog->Advise(&handler, &cookie));
    IFileDialogCustomize* customize = nullptr;
    dialog->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize));
    const bool modes = WhoAmI() == 3 && okLabel != nullptr;
    if (customize) {
        if (m_nDefFilterIndex != -1)
            dialog->SetFileTypeIndex(UINT(m_nDefFilterIndex));
        if (modes && SUCCEEDED(customize->EnableOpenDropDown(kOpenModeControl))) {
            const char16_t* labels[] = {u"&Open Shared", u"Open Shared and Read-only", u"Open Exclusive",
                                        u"Open Exclusive and Read-only"};
            for (DWORD i = 0; i < 4; ++i)
                if (FAILED(customize->AddControlItem(kOpenModeControl, i + 1, labels[i])))
                    break;
        }
    }
    HRESULT shown = dialog->Show(OwnerOf(parent));
    if (advised)
        dialog->Unadvise(cookie);
    if (SUCCEEDED(shown) && modes && customize) {
        DWORD mode = 0;
        if (SUCCEEDED(customize->GetSelectedControlItem(kOpenModeControl, &mode)))
            m_dwDBOpenMode = mode;
    }
    UINT type = 0;
    dialog->GetFileTypeIndex(&type);
    m_nTypeIndex = type;
    if (customize)
        customize->Release();

    CString result;
    if (SUCCEEDED(shown)) {
        IShellItemArray* items = nullptr;
        if (SUCCEEDED(dialog->GetResults(&items)) && items) {
            DWORD count = 0;
            items->GetCount(&count);
            for (DWORD i = 0; i < count && result.IsEmpty(); ++i) {
                IShellItem* item = nullptr;
                if (SUCCEEDED(items->GetItemAt(i, &item))) {
                    result = FileSystemPath(item);
                    item->Release();
                }
            }
            items->Release();
        }
        if (!result.IsEmpty() && m_options.bRememberLastOpen) {
            m_options.strLastOpenDir = FolderOf(result);
            CSetNumRecentFilesAndDirsDlg::RegSaveVarsToRegistry(m_options);
        }
    }
    dialog->Release();
    return result;
}

CString CQVSHFileDialog::ShowSHFileSaveDlg(LPCWSTR title, LPCWSTR okLabel, LPCWSTR, LPCWSTR defExt,
                                           LPCWSTR initialFile, LPCWSTR initialDir, LPCWSTR filter, CWnd* parent,
                                           DWORD)
{
    qvmfc::RegisterShellFileDialogClasses();
    IFileSaveDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_ALL, IID_IFileSaveDialog,
                                reinterpret_cast<void**>(&dialog))))
        return CString();
    dialog->SetClientGuid(kSaveClient);
    CString dir = initialDir ? initialDir : u"";
    CString folder = !dir.IsEmpty() && dir.Right(1) == u"\\" ? dir
                     : m_options.bRememberLastSave          ? m_options.strLastSaveDir
                                                            : m_options.strDefaultSaveDir;
    SetFolder(dialog, folder);
    SetTypes(dialog, filter);
    IFileDialogCustomize* customize = nullptr;
    if (SUCCEEDED(dialog->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize)))) {
        if (m_nDefFilterIndex != -1)
            dialog->SetFileTypeIndex(UINT(m_nDefFilterIndex));
        customize->Release();
    }
    if (title && *title)
        dialog->SetTitle(title);
    if (okLabel && *okLabel)
        dialog->SetOkButtonLabel(okLabel);
    if (initialFile && *initialFile)
        dialog->SetFileName(initialFile);
    if (defExt && *defExt)
        dialog->SetDefaultExtension(defExt);
    HRESULT shown = dialog->Show(OwnerOf(parent));
    UINT type = 0;
    dialog->GetFileTypeIndex(&type);
    m_nTypeIndex = type;
    CString result;
    if (SUCCEEDED(shown)) {
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->GetResult(&item))) {
            result = FileSystemPath(item);
            item->Release();
        }
        if (!result.IsEmpty() && m_options.bRememberLastSave) {
            m_options.strLastSaveDir = FolderOf(result);
            CSetNumRecentFilesAndDirsDlg::RegSaveVarsToRegistry(m_options);
        }
    }
    dialog->Release();
    return result;
}

CString CQVFileDlgManager::ShowDialog(int bOpen, const CString& title, const CString& defExt, const CString& filter,
                                      int& filterIndex, const CString& initialFile, const CString& initialDir,
                                      const CString& templatePath, int templateFilterIndex, DWORD flags)
{
    CQVApp* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (!app)
        return CString();
    CXAppUI ui;
    const int code = ui.GetOSCode();
    if (code == CXAppUI::kVista || code == CXAppUI::kWin7 || code == CXAppUI::kWin8) {
        CQVSHFileDialog dialog;
        dialog.SetDefFilterIndex(filterIndex);
        CString result = bOpen ? dialog.ShowSHFileOpenDlg(title, nullptr, nullptr, defExt, initialFile, initialDir,
                                                          filter, nullptr, flags)
                               : dialog.ShowSHFileSaveDlg(title, nullptr, nullptr, defExt, initialFile, initialDir,
                                                          filter, nullptr, flags);
        // When the dialog never ran no type was selected: the index stays as it came.
        if (dialog.m_nTypeIndex != 0)
            filterIndex = int(dialog.m_nTypeIndex);
        return result;
    }
    CQVFileDialog& dialog = app->GetFileDialog(bOpen, defExt, initialFile, 0, filter, nullptr);
    dialog.m_ofn.Flags |= flags;
    dialog.GetTemplateFilterIndex() = templateFilterIndex;
    dialog.GetTemplatePath() = templatePath;
    dialog.m_ofn.nFilterIndex = DWORD(filterIndex < 0 ? 0 : filterIndex);
    dialog.m_ofn.lpstrTitle = title.IsEmpty() ? nullptr : title.GetString();
    dialog.m_ofn.lpstrInitialDir = initialDir.IsEmpty() ? nullptr : initialDir.GetString();
    WCHAR file[MAX_PATH] = {};
    lstrcpynW(file, initialFile, MAX_PATH);
    dialog.m_ofn.lpstrFile = file;
    dialog.m_ofn.nMaxFile = MAX_PATH;
    CString result;
    if (dialog.DoModal() == IDOK)
        result = dialog.GetPathName();
    filterIndex = int(dialog.m_ofn.nFilterIndex);
    app->DestroyFileDialog();
    return result;
}
