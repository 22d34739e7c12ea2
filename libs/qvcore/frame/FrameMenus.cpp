// The main frame's run-time menus (languages, external tools, Save As and E-mail As), the
// launcher commands, the language switches and the cloud-folder commands.
#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/QVRecentFileList.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/View.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Module.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/WString.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <algorithm>
#include <vector>

using namespace qvcore;

namespace {
CQVApp* App() { return dynamic_cast<CQVApp*>(AfxGetApp()); }

HMENU FindContainer(HMENU menu, UINT id, int& position)
{
    if (!menu)
        return nullptr;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (::GetMenuItemID(menu, i) == id) {
            position = i;
            return menu;
        }
        if (HMENU sub = ::GetSubMenu(menu, i))
            if (HMENU found = FindContainer(sub, id, position))
                return found;
    }
    return nullptr;
}

BOOL PutPopup(CMenu* pMenu, UINT itemId, HMENU popup)
{
    int position = -1;
    HMENU container = FindContainer(pMenu ? pMenu->GetSafeHmenu() : nullptr, itemId, position);
    if (!container) {
        if (popup)
            ::DestroyMenu(popup);
        return FALSE;
    }
    if (!popup) {
        ::DeleteMenu(container, UINT(position), MF_BYPOSITION);
        return TRUE;
    }
    WCHAR text[256] = {};
    ::GetMenuStringW(popup, 0, text, 255, MF_BYPOSITION);
    HMENU sub = ::GetSubMenu(popup, 0);
    ::RemoveMenu(popup, 0, MF_BYPOSITION);
    ::DestroyMenu(popup);
    ::ModifyMenuW(container, UINT(position), MF_BYPOSITION | MF_POPUP | MF_STRING, UINT_PTR(sub), text);
    return TRUE;
}

CDocument* ActiveViewDocument(CFrameWnd* frame)
{
    CFrameWnd* active = frame ? frame->GetActiveFrame() : nullptr;
    CView* view = active ? active->GetActiveView() : nullptr;
    return view ? view->GetDocument() : nullptr;
}
} // namespace

// ---- languages ----

UINT CQVMDIFrame::GetAppActiveLanguageID()
{
    CQVApp* app = App();
    return app ? app->GetActiveLanguageID() : 0;
}

void CQVMDIFrame::SetAppActiveLanguageID(UINT id)
{
    if (CQVApp* app = App())
        app->SetActiveLanguageID(id);
}

CString CQVMDIFrame::GetAppActiveLangCommandBarsRegKey()
{
    const SLangsData row = FindLanguageByID(GetAppActiveLanguageID());
    CString key;
    key.Format(u"%s_%s", row.abbr, m_bRibbon ? u"Ribb" : u"Bars");
    return key;
}

HMENU CQVMDIFrame::CreateLanguagePopup()
{
    CMenu menu;
    if (!menu.LoadMenu(23164))
        return nullptr;
    HMENU sub = menu.GetSubMenuHandle(0);
    if (!sub) {
        menu.DestroyMenu();
        return nullptr;
    }
    const auto& table = LanguageTable();
    const UINT active = GetAppActiveLanguageID();
    const int count = ::GetMenuItemCount(sub);
    for (int i = 0; i < count; ++i) {
        const UINT id = kFirstLanguageId + UINT(i);
        if (i < int(table.size()) && IsLanguageAvailable(table[size_t(i)]))
            ::CheckMenuItem(sub, id, MF_BYCOMMAND | (table[size_t(i)].id == active ? MF_CHECKED : MF_UNCHECKED));
        else
            ::DeleteMenu(sub, id, MF_BYCOMMAND);
    }
    if (::GetMenuItemCount(sub) > 1)
        return menu.Detach();
    menu.DestroyMenu();
    return nullptr;
}

BOOL CQVMDIFrame::PutLanguageSubmenu(CMenu* pMenu) { return PutPopup(pMenu, 45037, CreateLanguagePopup()); }

void CQVMDIFrame::RemoveMissingLanguages(CMenu* pMenu)
{
    if (!pMenu)
        return;
    for (const SLangsData& row : LanguageTable())
        if (!IsLanguageAvailable(row))
            ::DeleteMenu(pMenu->GetSafeHmenu(), row.id, MF_BYCOMMAND);
}

void CQVMDIFrame::ChangeLanguage(UINT nID)
{
    SLangsData row = FindLanguageByID(nID);
    if (row.id == 0 || !IsLanguageAvailable(row))
        row = FirstAvailableLanguage();
    if (row.id == 0) {
        AfxMessageBox(u"Can't find any language DLLs!");
        return;
    }
    const DWORD value = nID;
    WriteRegistryValue(HKEY_CURRENT_USER, kCommonKey, u"NewLangID", REG_DWORD, &value, sizeof value);
    AfxMessageBox(42186);
}

void CQVMDIFrame::OnUpdateLanguageMenu(CCmdUI* pCmdUI)
{
    CQVApp* app = App();
    pCmdUI->SetCheck(pCmdUI->m_nID == GetAppActiveLanguageID());
    pCmdUI->Enable(!(app && app->GetMatchOSLanguage()));
}

void CQVMDIFrame::OnSetOSLangMUI()
{
    CQVApp* app = App();
    if (!app)
        return;
    app->SetMatchOSLanguage(!app->GetMatchOSLanguage());
    const DWORD value = app->GetMatchOSLanguage() ? 1 : 0;
    WriteSettingValue(HKEY_CURRENT_USER, kCommonKey, u"MatchOSLang", REG_DWORD, &value, sizeof value);
    if (value)
        AfxMessageBox(42186);
}

void CQVMDIFrame::OnUpdateSetOSLangMUI(CCmdUI* pCmdUI)
{
    CQVApp* app = App();
    pCmdUI->SetCheck(app && app->GetMatchOSLanguage());
    pCmdUI->Enable(TRUE);
}

// ---- external tools ----

UINT CQVMDIFrame::ReadExtToolsCfg()
{
    m_nExtTools = 0;
    const CString dataFolder = GetAppDataFolder();
    const CString path = dataFolder + u"\\EXTTOOLS5.CFG";
    WCHAR module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    CString moduleFolder(module);
    const int slash = moduleFolder.ReverseFind(u'\\');
    moduleFolder = slash >= 0 ? moduleFolder.Left(slash) : CString();
    if (moduleFolder.CompareNoCase(dataFolder) != 0 && ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        ::CopyFileW(moduleFolder + u"\\EXTTOOLS5.CFG", path, TRUE);

    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    std::vector<BYTE> bytes(10402);
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    std::u16string text;
    for (DWORD i = 2; i + 1 < read; i += 2)
        text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    bool bad = false;
    const auto tools = ParseExternalTools(text, &bad);
    for (const auto& tool : tools) {
        m_extToolNames[m_nExtTools] = tool.name;
        m_extToolCommands[m_nExtTools] = tool.command;
        m_extToolKinds[m_nExtTools] = tool.kind;
        ++m_nExtTools;
    }
    if (bad)
        AfxMessageBox(23490);
    return m_nExtTools;
}

HMENU CQVMDIFrame::CreateExternalToolsPopup()
{
    CMenu menu;
    if (!menu.LoadMenu(23166))
        return nullptr;
    HMENU sub = menu.GetSubMenuHandle(0);
    if (sub) {
        for (UINT i = 0; i < kMaxExternalTools; ++i) {
            const UINT id = 45069 + i;
            if (i < m_nExtTools) {
                WCHAR text[256] = {};
                ::GetMenuStringW(sub, id, text, 255, MF_BYCOMMAND);
                CString caption = CString(text) + m_extToolNames[i];
                ::ModifyMenuW(sub, id, MF_BYCOMMAND | MF_STRING, id, caption);
            } else {
                ::DeleteMenu(sub, id, MF_BYCOMMAND);
            }
        }
        if (::GetMenuItemCount(sub) > 0)
            return menu.Detach();
    }
    menu.DestroyMenu();
    return nullptr;
}

BOOL CQVMDIFrame::PutExternalToolsSubmenu(CMenu* pMenu) { return PutPopup(pMenu, 45068, CreateExternalToolsPopup()); }

BOOL CQVMDIFrame::GetExternalToolCommand(UINT index, CString& command, int& kind)
{
    if (index < m_nExtTools) {
        command = m_extToolCommands[index];
        kind = m_extToolKinds[index];
        return 1;
    }
    command.Empty();
    return 0;
}

// ---- Save As and E-mail As ----

BOOL CQVMDIFrame::RemovePrintToPDFMenu(CMenu* pMenu)
{
    int position = -1;
    HMENU container = FindContainer(pMenu ? pMenu->GetSafeHmenu() : nullptr, 45080, position);
    return container ? ::DeleteMenu(container, UINT(position), MF_BYPOSITION) : 0;
}

BOOL CQVMDIFrame::BuildFormatMenu(CMenu& menu, UINT nMenuResource, UINT nPdfId, UINT nFirstId)
{
    if (!menu.LoadMenu(nMenuResource))
        return FALSE;
    HMENU target = menu.GetSubMenuHandle(0);
    if (!target)
        target = menu.GetSafeHmenu();
    CQVApp* app = App();
    CQVDocFmtArr formats;
    if (app)
        app->FillDocFmtArrSave(formats, 1);
    const int count = formats.GetSize();
    if (app && WhoAmI() != 3 && app->ExistsPDFDLL()) {
        CString pdf;
        pdf.LoadString(23582);
        CString caption;
        caption.Format(u"&%d %s", (count + 1) % 10, static_cast<LPCWSTR>(pdf));
        ::InsertMenuW(target, 0, MF_BYPOSITION | MF_STRING, nPdfId, caption);
    }
    for (int c = count - 1; c >= 0; --c) {
        const CQVDocFmtItm item = formats.GetAt(c);
        CString ext = item.GetFilterExt();
        ext.Remove(u'.');
        ext.MakeUpper();
        CString name = item.GetFilterName();
        const int paren = name.ReverseFind(u'(');
        if (paren >= 0)
            name = name.Left(paren);
        CString caption;
        caption.Format(u"&%d %s %s", (c + 1) % 10, static_cast<LPCWSTR>(ext), static_cast<LPCWSTR>(name));
        ::InsertMenuW(target, 0, MF_BYPOSITION | MF_STRING, nFirstId + UINT(c), caption);
    }
    return TRUE;
}

BOOL CQVMDIFrame::CreateSaveAsMenu(CMenu& menu) { return BuildFormatMenu(menu, 23167, 45080, 45113); }
BOOL CQVMDIFrame::CreateEmailAsMenu(CMenu& menu) { return BuildFormatMenu(menu, 23177, 45182, 45135); }

namespace {

// The window list (ID_WINDOW_SWITCH): one checked-when-active entry per shown MDI child, in the
// order and with the ids of the window menu, whose commands the MDI client takes.
void FillWindowList(CXTPControls* controls, HWND client)
{
    controls->RemoveAll();
    if (client == nullptr)
        return;
    HWND active = reinterpret_cast<HWND>(::SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
    std::vector<HWND> children;
    for (HWND h = ::GetWindow(client, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(h);
        if ((::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) && id >= AFX_IDM_FIRST_MDICHILD && id < AFX_IDM_FIRST_MDICHILD + 9)
            children.push_back(h);
    }
    std::sort(children.begin(), children.end(), [](HWND a, HWND b) { return ::GetDlgCtrlID(a) < ::GetDlgCtrlID(b); });
    int n = 0;
    for (HWND h : children) {
        WCHAR title[256] = {};
        ::GetWindowTextW(h, title, 256);
        CString caption;
        caption.Format(u"&%d %s", ++n, static_cast<LPCWSTR>(title));
        if (CXTPControl* item = controls->Add(xtpControlButton, ::GetDlgCtrlID(h))) {
            item->SetCaption(caption);
            item->SetFlags(item->GetFlags() | xtpFlagManualUpdate);
            item->SetEnabled(TRUE);
            item->SetChecked(h == active);
        }
    }
}

} // namespace

void CQVMDIFrame::OnInitCommandsPopup(CXTPPopupBar* pPopupBar)
{
    CXTPControls* controls = pPopupBar ? pPopupBar->GetControls() : nullptr;
    if (controls && pPopupBar->GetControlPopup() && pPopupBar->GetControlPopup()->GetID() == 42092)
        FillWindowList(controls, m_hWndMDIClient);
    if (controls) {
        if (CXTPControl* language = controls->FindControl(45037)) {
            if (HMENU popup = CreateLanguagePopup()) {
                WCHAR text[256] = {};
                ::GetMenuStringW(popup, 0, text, 255, MF_BYPOSITION);
                CMenu sub;
                sub.Attach(::GetSubMenu(popup, 0));
                language->SetCaption(text);
                language->SetFlags(8);
                language->SetCommandBar(&sub);
                language->SetVisible(TRUE);
                sub.Detach();
                ::DestroyMenu(popup);
            } else {
                language->SetVisible(FALSE);
            }
        }
        if (CXTPControl* tools = controls->FindControl(45068)) {
            if (HMENU popup = CreateExternalToolsPopup()) {
                CMenu sub;
                sub.Attach(::GetSubMenu(popup, 0));
                tools->SetCommandBar(&sub);
                sub.Detach();
                ::DestroyMenu(popup);
            } else {
                controls->Remove(tools);
            }
        }
        CQVApp* app = App();
        if (CXTPControl* pdf = controls->FindControl(45080); pdf && !(app && app->ExistsPDFDLL()))
            controls->Remove(pdf);
    }
    if (m_pBuilder)
        m_pBuilder->InitPopup(pPopupBar);
}

LRESULT CQVMDIFrame::OnInitCommandsPopupMsg(WPARAM, LPARAM lParam)
{
    OnInitCommandsPopup(reinterpret_cast<CXTPPopupBar*>(lParam));
    return 0;
}

void CQVMDIFrame::RunLauncherApp(UINT nID)
{
    CQVApp* app = App();
    if (!app)
        return;
    switch (nID) {
    case 45042: app->RunWrite(); break;
    case 45043: app->RunData(); break;
    case 45044: app->RunSpread(); break;
    case 45045: app->RunDraw(); break;
    case 45046: app->RunPaint(); break;
    case 45047: app->RunPresentation(); break;
    case 45048: app->RunPhotoAlbum(); break;
    case 45049: app->RunMail(); break;
    case 45050: app->RunLauncher(); break;
    default: break;
    }
}

void CQVMDIFrame::OnUpdateRunLauncherApp(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CQVMDIFrame::ReloadMenus()
{
    CMenu menu;
    if (menu.LoadMenu(m_nMainFrameID)) {
        HMENU old = m_hMenuDefault;
        m_hMenuDefault = menu.Detach();
        if (old && ::GetMenu(m_hWnd) != old)
            ::DestroyMenu(old);
    }
    if (CXTPCommandBars* bars = GetCommandBars())
        if (CXTPToolBar* menuBar = reinterpret_cast<CXTPToolBar*>(bars->GetMenuBar()))
            bars->Remove(menuBar);
    if (CQVApp* app = App())
        app->ReCreateMenus();
    for (POSITION pos = AfxGetApp()->GetFirstDocTemplatePosition(); pos;) {
        auto* tmpl = dynamic_cast<CMultiDocTemplate*>(AfxGetApp()->GetNextDocTemplate(pos));
        if (!tmpl)
            continue;
        for (POSITION dp = tmpl->GetFirstDocPosition(); dp;) {
            CDocument* doc = tmpl->GetNextDoc(dp);
            for (POSITION vp = doc->GetFirstViewPosition(); vp;) {
                CView* view = doc->GetNextView(vp);
                if (auto* child = dynamic_cast<CMDIChildWnd*>(view ? view->GetParentFrame() : nullptr)) {
                    child->m_hMenuShared = tmpl->m_hMenuShared;
                    child->m_hAccelTable = tmpl->m_hAccelTable;
                }
            }
        }
    }
    SetMessageText(AFX_IDS_IDLEMESSAGE);
}

// ---- cloud folder ----

BOOL CQVMDIFrame::IsDropboxInstalled()
{
    auto binding = seams::Get().createCloudBinding();
    return binding && binding->IsAvailable() && SUCCEEDED(binding->Init());
}

int CQVMDIFrame::CreateCloudOpsTab_()
{
    if (!IsDropboxInstalled())
        return 1;
    return m_pBuilder ? m_pBuilder->CreateCloudTab() : 1;
}

void CQVMDIFrame::OnUpdateCloudCommand(CCmdUI* pCmdUI)
{
    if (pCmdUI->m_nID == 42379 || pCmdUI->m_nID == 42380)
        pCmdUI->Enable(dynamic_cast<COleDocument*>(ActiveViewDocument(this)) != nullptr);
    else
        pCmdUI->Enable(TRUE);
}

void CQVMDIFrame::OnCloudOperations(UINT nID)
{
    auto binding = seams::Get().createCloudBinding();
    CString folder;
    if (binding && binding->IsAvailable() && SUCCEEDED(binding->Init()) && binding->GetDropBoxFolder(folder)) {
        folder += u"\\";
        CQVApp* app = App();
        if (nID == 42379) {
            if (WhoAmI() == 3) {
                QVDataCloudOperations(42379, folder);
            } else if (CDocument* doc = ActiveViewDocument(this); doc && !doc->GetPathName().IsEmpty()) {
                const CString path = doc->GetPathName();
                CString target = path;
                if (path.Find(folder) < 0) {
                    const int slash = path.ReverseFind(u'\\');
                    target = folder + path.Mid(slash + 1);
                }
                doc->DoSave(target, TRUE);
            }
        } else if (nID == 42380) {
            if (WhoAmI() == 3) {
                QVDataCloudOperations(42380, folder);
            } else if (app) {
                app->SetPendingSaveDir(folder);
                SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
                app->WriteProfileString(u"", u"LastSaveDir",
                                        app->GetProfileString(u"", u"DefaultSaveDir", u".\\"));
            }
        } else if (nID == 42381 && app) {
            if (WhoAmI() == 3)
                QVDataCloudOperations(42381, folder);
            else
                app->OpenFolder(folder);
        }
    }
    RevertDropboxFolder();
}

void CQVMDIFrame::RevertDropboxFolder()
{
    CQVApp* app = App();
    CQVRecentFileList* list = app ? app->GetRecentFolders() : nullptr;
    if (!list)
        return;
    int n = 0;
    while (n < list->GetSize() && !(*list)[n].IsEmpty())
        ++n;
    if (n == 0)
        return;
    list->Remove(0);
    CString first;
    if (n > 1) {
        WCHAR current[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, current);
        first = current;
        list->Add(first);
    } else {
        first = app->GetProfileString(u"", u"DefaultOpenDir", u".\\");
        list->Add(first);
    }
    if (WhoAmI() == 5)
        app->SetOpenFolder(first);
}

int CQVMDIFrame::CreatePDFViewerTab_()
{
    std::vector<BYTE> data;
    if (!ReadUserOrMachineValue(u"SOFTWARE\\ScanSoft\\PDF Professional 6.0\\", u"InstallPath", data))
        return 0;
    std::vector<BYTE> tab;
    if (ReadUserOrMachineValue(kCommonKey, u"PDFTab", tab) && (tab.empty() || tab[0] != 1))
        return 0;
    return m_pBuilder ? m_pBuilder->CreatePDFViewerTab() : 0;
}
