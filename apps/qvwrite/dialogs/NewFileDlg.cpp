/*
 * Fills a list with the template names found on disk plus one entry for an empty document, and
 * turns the selected name back into a full path. OnInitDialog searches the directories that
 * Folders returns and records each file's extension and directory in two parallel vectors; a list
 * item's data is the index into both, which holds however the list box orders its items. OnOK
 * copies the selected item's parts into the m_strChosen members, so GetResultPath has a path to
 * give once OnOK has run.
 */
#include "apps/qvwrite/dialogs/NewFileDlg.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/WString.h"

namespace {
constexpr UINT kBlankName = 14800;

std::u16string ShortPath(const std::u16string& path)
{
    // GetShortPathNameW gives 0 on failure and the needed size when the buffer is too small, so a
    // result outside 1 to 519 falls back to the path as given.
    WCHAR buf[520] = {};
    const DWORD n = GetShortPathNameW(path.c_str(), buf, 520);
    return n > 0 && n < 520 ? std::u16string(buf, n) : path;
}

std::u16string WithoutBackslash(std::u16string s)
{
    while (!s.empty() && s.back() == u'\\')
        s.pop_back();
    return s;
}
} // namespace

int CWNewFileDlg::s_bBlankIsFile = 0;

CWNewFileDlg::CWNewFileDlg() : CXHelpDialog(IDD, nullptr) { m_strBlankName.LoadString(kBlankName); }

CWNewFileDlg::~CWNewFileDlg() = default;

void CWNewFileDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 55270, m_list);
    DDX_Radio(pDX, 55533, m_nAsTemplate);
}

std::vector<std::u16string> CWNewFileDlg::Folders() const
{
    std::vector<std::u16string> folders{CWOptions::Get().m_strTemplatePath};
    std::u16string program = m_strProgramFolder;
    if (program.empty()) {
        if (auto* app = DYNAMIC_DOWNCAST(CQVApp, AfxGetApp())) {
            WCHAR path[520] = {};
            GetModuleFileNameW(nullptr, path, 520);
            std::u16string exe(path);
            exe = exe.substr(0, exe.find_last_of(u"\\/") + 1);
            program = exe + u"Templates\\" + std::u16string(app->GetActiveLanguageLocalAbbr().GetString()) + u"\\";
        }
    }
    if (!program.empty())
        folders.push_back(program);
    return folders;
}

BOOL CWNewFileDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    m_list.ResetContent();
    m_extensions.clear();
    m_folders.clear();
    std::vector<std::u16string> seen;
    for (const std::u16string& folder : Folders()) {
        // One directory spelled long or short, with or without a final backslash, gives the same
        // text here, so the comparison below keeps its files from being listed twice.
        const std::u16string shortFolder = ShortPath(WithoutBackslash(folder));
        // An unset template path would otherwise search the root of the current drive.
        if (shortFolder.empty())
            continue;
        bool duplicate = false;
        for (const std::u16string& s : seen)
            duplicate = duplicate || lstrcmpiW(s.c_str(), shortFolder.c_str()) == 0;
        if (duplicate)
            continue;
        seen.push_back(shortFolder);
        for (const char16_t* extension : {u"qzp", u"dot"}) {
            const std::u16string pattern = shortFolder + u"\\*." + extension;
            WIN32_FIND_DATAW data{};
            HANDLE find = FindFirstFileW(pattern.c_str(), &data);
            if (find == INVALID_HANDLE_VALUE)
                continue;
            do {
                const std::u16string name(data.cFileName);
                if (name.size() <= 4 || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    continue;
                // Both extensions have three letters, so dropping four characters leaves the bare
                // name: "letter.dot" becomes "letter".
                const int item = m_list.AddString(name.substr(0, name.size() - 4).c_str());
                m_list.SetItemData(item, DWORD_PTR(m_extensions.size()));
                m_extensions.emplace_back(extension);
                m_folders.push_back(shortFolder + u"\\");
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }
    // A template with the blank entry's name takes its place; otherwise the added entry gets empty
    // strings in both vectors, which keeps the indices in step.
    if (m_list.FindStringExact(-1, m_strBlankName) < 0) {
        const int item = m_list.AddString(m_strBlankName);
        m_list.SetItemData(item, DWORD_PTR(m_extensions.size()));
        m_extensions.emplace_back();
        m_folders.emplace_back();
        s_bBlankIsFile = 0;
    } else {
        s_bBlankIsFile = 1;
    }
    m_list.SelectString(-1, m_strBlankName);
    return TRUE;
}

void CWNewFileDlg::OnOK()
{
    UpdateData(TRUE);
    const int sel = m_list.GetCurSel();
    if (sel < 0)
        return;
    m_list.GetText(sel, m_strChosenName);
    const size_t index = size_t(m_list.GetItemData(sel));
    if (index < m_extensions.size()) {
        m_strChosenExtension = (u"." + m_extensions[index]).c_str();
        m_strChosenFolder = m_folders[index].c_str();
    }
    CXHelpDialog::OnOK();
}

CString CWNewFileDlg::GetResultPath() const
{
    // The name alone can't tell a blank document from a template of the same name, so the flag set
    // in OnInitDialog decides.
    if (m_strChosenName != m_strBlankName || s_bBlankIsFile)
        return m_strChosenFolder + m_strChosenName + m_strChosenExtension;
    return CString();
}
