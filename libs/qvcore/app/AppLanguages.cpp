// CQVApp: the start language, the language resource library and help.
#include "libs/qvcore/app/QVApp.h"

#include "libs/qvcore/app/Settings.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/HtmlHelp.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Locale.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/WString.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvspell/Languages.h"
#include "support/qvtool/look/ResourceManager.h"

#include <algorithm>

using namespace qvcore;

namespace {

struct Nation {
    GEOID nation;
    WORD langid;
};

// Nations whose languages the table serves, tried in this order.
constexpr Nation kNations[] = {
    {244, 0x0809}, {39, 0x0809}, {39, 0x040c}, {11, 0x040a}, {26, 0x040a}, {32, 0x040a}, {46, 0x040a},
    {51, 0x040a},  {56, 0x040a}, {166, 0x040a}, {249, 0x040a}, {84, 0x040c}, {94, 0x0407}, {118, 0x0410},
    {176, 0x0413}, {217, 0x040a}, {21, 0x0413}, {21, 0x040c}, {223, 0x0407}, {223, 0x040c}, {223, 0x0410},
    {104, 0x0404}, {151, 0x0404}, {45, 0x0804}, {215, 0x0804},
};

CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind(u'\\');
    int other = path.ReverseFind(u'/');
    if (other > slash)
        slash = other;
    return slash < 0 ? CString() : path.Left(slash + 1);
}

// The same file name one folder up: the base language's help beside the language folders.
CString OneLevelUp(const CString& path)
{
    CString folder = FolderOf(path);
    CString name = path.Mid(folder.GetLength());
    CString trimmed = folder.Left(folder.GetLength() > 0 ? folder.GetLength() - 1 : 0);
    CString parent = FolderOf(trimmed);
    return parent.IsEmpty() ? CString() : parent + name;
}

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

} // namespace

UINT CQVApp::GetCurrentAppMUILangID()
{
    std::vector<BYTE> data;
    if (ReadUserOrMachineValue(kCommonKey, u"MatchOSLang", data) && !data.empty() && data[0] == 1) {
        m_bMatchOSLang = TRUE;
        return GetCurrentAppMUILangIDHelper(GetUserDefaultUILanguage());
    }
    m_bMatchOSLang = FALSE;
    UINT id = kEnglishLanguageId;
    DWORD value = 0;
    if (ReadUserOrMachineDword(kCommonKey, u"LangID", value))
        id = value;
    else if (ReadUserOrMachineDword(kCommonKey, u"DefaultLCID", value))
        id = FindLanguageByLangID(value).id;
    if (ReadUserOrMachineDword(kCommonKey, u"NewLangID", value))
        return value;
    return id;
}

UINT CQVApp::GetCurrentAppMUILangIDHelper(WORD langid)
{
    if (UINT id = FindLanguageByLangID(langid).id)
        return id;
    const WORD primary = PRIMARYLANGID(langid);
    if (primary == 10) {
        if (UINT id = FindLanguageByLangID(0x040a).id)
            return id;
    } else if (primary == 4) {
        static constexpr WORD kChinese[][2] = {{0x0c04, 0x0404}, {0x1404, 0x0404}, {0x0804, 0x0804}, {0x1004, 0x0804}};
        for (const auto& pair : kChinese)
            if (pair[0] == langid) {
                if (UINT id = FindLanguageByLangID(pair[1]).id)
                    return id;
                break;
            }
    }
    const GEOID nation = GetUserGeoID(GEOCLASS_NATION);
    for (const Nation& n : kNations)
        if (n.nation == nation)
            if (UINT id = FindLanguageByLangID(n.langid).id)
                return id;
    return kEnglishLanguageId;
}

BOOL CQVApp::SetLanguageDLL(UINT id)
{
    SLangsData row = FindLanguageByID(id);
    if (!IsLanguageAvailable(row)) {
        row = FindLanguageByID(kEnglishLanguageId);
        if (!IsLanguageAvailable(row))
            row = FirstAvailableLanguage();
    }
    if (row.id == 0) {
        AfxMessageBox(u"Can't find any language DLLs!", MB_OK);
        return 0;
    }
    // Loaded by full path from the program's folder, never searched for.
    CString path = GetPath().GetProgramFolder() + row.file;
    HMODULE h = LoadLibraryW(path);
    if (!h)
        return 0;
    if (m_hLanguageModule)
        FreeLibrary(m_hLanguageModule);
    m_hLanguageModule = h;
    AfxSetResourceHandle(h);
    m_nActiveLanguage = row.id;
    CurrentLocaleID = row.lcid;
    InitHelp(row.help);
    XTPResourceManager()->SetResourceHandle(h);
    return 1;
}

SLangsData CQVApp::GetActiveLanguageData() { return FindLanguageByID(m_nActiveLanguage); }

CString CQVApp::GetActiveLanguageLocalAbbr() { return GetActiveLanguageData().abbr; }

void CQVApp::InitHelp(const CString& folder)
{
    CString helpFolder = GetPath().GetProgramFolder() + u"help\\" + folder;
    m_strContextHelp = helpFolder + LoadText(23484);
    const CString exe = GetPath().GetFileName();
    CString name = exe;
    if (lstrcmpiW(exe, u"qvcalc") == 0 || lstrcmpiW(exe, u"QVCALC~1") == 0)
        name = u"QVSpread";
    else if (lstrcmpiW(exe, u"qvshow") == 0 || lstrcmpiW(exe, u"QVSHOW~1") == 0)
        name = u"QVPresent";
    else if (lstrcmpiW(exe, u"qvwrite") == 0 || lstrcmpiW(exe, u"QVWRIT~1") == 0)
        name = u"QVWrite";
    // The application keeps the text; MFC sees a pointer to it.
    m_strHelpFile = helpFolder + name + u".chm";
    m_pszHelpFilePath = m_strHelpFile;
    m_strSupportHelp = FolderOf(m_strHelpFile) + u"qvcs.chm";
}

void CQVApp::UseSupportHelpFile(BOOL bSupport) { m_pszHelpFilePath = bSupport ? m_strSupportHelp : m_strHelpFile; }

void CQVApp::WinHelpW(DWORD_PTR dwData, UINT nCmd)
{
    CWnd* main = m_pMainWnd;
    HWND owner = main ? main->m_hWnd : nullptr;
    // A dialog on top takes the question itself.
    if (owner) {
        HWND popup = GetLastActivePopup(owner);
        char16_t cls[16] = {};
        if (popup && popup != owner && GetClassNameW(popup, cls, 16) && lstrcmpW(cls, u"#32770") == 0) {
            SendMessageW(popup, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
            return;
        }
    }
    (void)nCmd;
    const CString file = m_pszHelpFilePath ? CString(m_pszHelpFilePath) : m_strHelpFile;
    const WORD helpId = LOWORD(DWORD(dwData));
    auto open = [&](const CString& path) -> bool {
        if (lstrcmpiW(path, m_strSupportHelp) != 0)
            return ::HtmlHelpW(owner, path, HH_DISPLAY_TOPIC, 0) != nullptr;
        HH_POPUP popup{};
        popup.cbStruct = sizeof popup;
        popup.idString = helpId;
        GetCursorPos(&popup.pt);
        popup.clrForeground = popup.clrBackground = COLORREF(-1);
        popup.rcMargins = RECT{5, 5, 5, 5};
        popup.pszFont = u"MS Sans Serif, 8, , NORMAL";
        return ::HtmlHelpW(owner, CString(path + u"::/context.txt"), HH_DISPLAY_TEXT_POPUP, DWORD_PTR(&popup)) != nullptr;
    };
    if (open(file))
        return;
    CString up = OneLevelUp(file);
    if (!up.IsEmpty() && open(up))
        return;
    // Only a popup from the support file shows a numbered topic; the help file itself (Help
    // Topics, F1 in a view) has none, so its message names the file that is missing instead.
    CString message;
    if (lstrcmpiW(file, m_strSupportHelp) == 0 && helpId != 0)
        message.Format(LoadText(23331), unsigned(helpId));
    else {
        const int slash = std::max(file.ReverseFind(u'\\'), file.ReverseFind(u'/'));
        message = LoadText(61703) + u"\n" + file.Mid(slash + 1) + u" was not found.";
    }
    AfxMessageBox(message, MB_OK);
}

void CQVApp::OnHelpUsersGuide()
{
    for (UINT id : {3850u}) {
        CString name = LoadText(id);
        CString path = FolderOf(m_strHelpFile) + name;
        HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
        if (::HtmlHelpW(owner, path, HH_DISPLAY_TOPIC, 0) || ::HtmlHelpW(owner, OneLevelUp(path), HH_DISPLAY_TOPIC, 0))
            return;
    }
    AfxMessageBox(61703, MB_OK);
}

void CQVApp::OnHelpOnlineSupport()
{
    CString path = FolderOf(m_strHelpFile) + LoadText(3853);
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (::HtmlHelpW(owner, path, HH_DISPLAY_TOPIC, 0) || ::HtmlHelpW(owner, OneLevelUp(path), HH_DISPLAY_TOPIC, 0))
        return;
    AfxMessageBox(61703, MB_OK);
}

BOOL CQVApp::IsThesaurusPresent(int language)
{
    if (language == -1)
        language = GetCurSpelling();
    if (language != m_nThesaurusLanguage) {
        m_nThesaurusLanguage = language;
        m_bThesaurus = IsThesDictAvailable(int16_t(language)) != 0;
    }
    return m_bThesaurus;
}
