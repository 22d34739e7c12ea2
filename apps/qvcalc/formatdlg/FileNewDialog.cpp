#include "apps/qvcalc/formatdlg/FileNewDialog.h"

#include "apps/qvcalc/frame/SessionState.h"
#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/WString.h"
#include "support/qvshare/shell/Shell.h"

namespace {

std::u16string Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

// The short form of a folder (the file system may have none: then the folder itself).
std::u16string ShortForm(const std::u16string& folder)
{
    WCHAR buffer[MAX_PATH]{};
    const DWORD n = ::GetShortPathNameW(folder.c_str(), buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::u16string(buffer, n) : folder;
}

} // namespace

CSFileNewDlg::CSFileNewDlg() : CXHelpDialog(CSIDD_FILE_NEW, nullptr)
{
    const CString appData = GetAppDataFolder();
    std::u16string user(appData.GetString(), size_t(appData.GetLength()));
    if (!user.empty() && user.back() != u'\\')
        user += u'\\';
    folders = {user + u"Templates\\", GetInstalledTemplatesFolder()};
}

CSFileNewDlg::~CSFileNewDlg() = default;

void CSFileNewDlg::Fill()
{
    titles.clear();
    paths.clear();
    const std::u16string defaultName = Load(CSSTR_DEFAULT_TEMPLATE);
    bool foundDefault = false;
    for (const std::u16string& raw : folders) {
        if (raw.empty())
            continue;
        const std::u16string folder = ShortForm(raw);
        WIN32_FIND_DATAW data{};
        HANDLE find = ::FindFirstFileW((folder + u"*.qxt").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            std::u16string title(data.cFileName);
            if (const size_t dot = title.find_last_of(u'.'); dot != std::u16string::npos)
                title.resize(dot);
            std::u16string full = folder + data.cFileName;
            if (full.size() >= MAX_PATH)
                continue; // no room in a path buffer
            // A template named as the default takes the default's place at the top.
            if (!foundDefault && ::lstrcmpiW(title.c_str(), defaultName.c_str()) == 0) {
                titles.insert(titles.begin(), title);
                paths.insert(paths.begin(), full);
                foundDefault = true;
            } else {
                titles.push_back(title);
                paths.push_back(full);
            }
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    if (!foundDefault) {
        titles.insert(titles.begin(), defaultName);
        paths.insert(paths.begin(), std::u16string());
    }
}

BOOL CSFileNewDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    Fill();
    HWND list = ::GetDlgItem(m_hWnd, CSIDC_FILE_NEW_LIST);
    for (size_t i = 0; i < titles.size(); ++i) {
        const LRESULT at = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(titles[i].c_str()));
        ::SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    CheckDlgButton(CSIDC_FILE_NEW_OPTION, BST_CHECKED);
    return TRUE;
}

void CSFileNewDlg::OnOK()
{
    HWND list = ::GetDlgItem(m_hWnd, CSIDC_FILE_NEW_LIST);
    const LRESULT sel = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    const LRESULT index = sel >= 0 ? ::SendMessageW(list, LB_GETITEMDATA, WPARAM(sel), 0) : -1;
    const bool valid = index >= 0 && size_t(index) < titles.size();
    const std::u16string title = valid ? titles[size_t(index)] : std::u16string();
    std::u16string chosen = valid ? paths[size_t(index)] : std::u16string();
    option = IsDlgButtonChecked(CSIDC_FILE_NEW_OPTION) ? 1 : 0;

    IStorage* storage = nullptr;
    const HRESULT hr = chosen.empty() ? E_FAIL
                                      : ::StgOpenStorage(chosen.c_str(), nullptr,
                                                         STGM_READ | STGM_SHARE_DENY_WRITE | STGM_TRANSACTED, nullptr, 0,
                                                         &storage);
    if (storage)
        storage->Release();
    if (FAILED(hr) && title != u"Normal") {
        if (AfxMessageBox(CSMSG_TEMPLATE_UNREADABLE, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        chosen.clear();
    }
    path = chosen;
    CXHelpDialog::OnOK();
}
