/*
 * Fills a pane with four groups of links and acts on clicks on them. FillAll makes the groups, and
 * each Fill method then empties and rebuilds its group from the application object, first at
 * creation and later when notify reports a change. The item id carries the meaning of a link: the
 * fill code adds the slot number to a base, and OnItemClick turns the id back into a call or a
 * command by the range it falls in. For the folders to save into, the tooltip counts as well,
 * because it is the path handed on.
 */
#include "libs/qvcore/panes/RecentFFPane.h"

#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/QVRecentFileList.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "support/qvshare/shell/Shell.h"

BEGIN_MESSAGE_MAP(CQVRecentFFPane, COrvantaPaneBase)
    ON_WM_SIZE()
    ON_MESSAGE(XTPWM_TASKPANEL_NOTIFY, &CQVRecentFFPane::OnTaskPanelNotify)
END_MESSAGE_MAP()

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// SendMessage returns only after the command is handled, so what a caller sets just before, such
// as the pending save folder, is in place when the handler runs.
void SendToMainWindow(UINT command)
{
    if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
        main->SendMessage(WM_COMMAND, command, 0);
}

} // namespace

CQVRecentFFPane::~CQVRecentFFPane()
{
    if (m_panel.GetSafeHwnd() != nullptr)
        m_panel.DestroyWindow();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

// Null when the application object is of another class; the callers test for it.
CQVApp* CQVRecentFFPane::App() const { return dynamic_cast<CQVApp*>(AfxGetApp()); }

int CQVRecentFFPane::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!CWnd::CreateEx(0, cls, Res(23377), dwStyle, rect, pParent, nID))
        return 0;
    CRect client;
    GetClientRect(&client);
    // Without a panel the result is still 1: the pane window exists but stays empty.
    if (m_panel.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, 0))
        FillAll();
    return 1;
}

void CQVRecentFFPane::FillAll()
{
    m_panel.GetGroups()->RemoveAll();
    // Indexed by group id, so the order must follow the Group constants 0 to 3.
    const UINT captions[] = {23311, 23312, 23313, 23314};
    for (UINT group = GroupFiles; group <= GroupSaveFolders; ++group) {
        CXTPTaskPanelGroup* g = m_panel.AddGroup(group);
        g->SetCaption(Res(captions[group]));
    }
    // The groups must exist by now, as each Fill method looks its group up by id and returns when
    // there is none.
    FillRecentFiles();
    FillSaveAs();
    FillRecentFolders(GroupOpenFolders, IdClearOpenFolders);
    FillRecentFolders(GroupSaveFolders, IdClearSaveFolders);
    for (UINT group = GroupFiles; group <= GroupSaveFolders; ++group)
        Group(group)->SetExpanded(TRUE);
    m_panel.Reposition();
}

// The separator stays with the folder and the dot with the extension, so the four parts joined
// give the path again. "C:\docs\a.b.txt" gives "C:", "\docs\", "a.b" and ".txt"; without a
// separator the folder is empty.
void CQVRecentFFPane::SplitPath(const CString& path, CString& drive, CString& dir, CString& name, CString& ext)
{
    CString rest = path;
    drive.Empty();
    if (rest.GetLength() >= 2 && rest[1] == u':') {
        drive = rest.Left(2);
        rest = rest.Mid(2);
    }
    int slash = -1;
    for (int i = 0; i < rest.GetLength(); ++i)
        if (rest[i] == u'\\' || rest[i] == u'/')
            slash = i;
    dir = rest.Left(slash + 1);
    CString file = rest.Mid(slash + 1);
    const int dot = file.ReverseFind(u'.');
    name = dot >= 0 ? file.Left(dot) : file;
    ext = dot >= 0 ? file.Mid(dot) : CString();
}

void CQVRecentFFPane::FillRecentFiles()
{
    CXTPTaskPanelGroup* group = Group(GroupFiles);
    if (group == nullptr)
        return;
    group->GetItems()->RemoveAll();
    CQVApp* app = App();
    if (CQVRecentFileList* list = app ? app->GetRecentFiles() : nullptr) {
        for (int i = 0; i < list->GetSize(); ++i) {
            const CString path = (*list)[i];
            if (path.IsEmpty())
                continue; // an empty slot leaves a gap in the ids
            CString drive, dir, name, ext;
            SplitPath(path, drive, dir, name, ext);
            // The id follows the slot, not the row: with slot 1 empty, slot 2 still gets 103.
            // Slots 0 to 98 fit below the next base, 200.
            CXTPTaskPanelGroupItem* item = group->AddLinkItem(IdFirstFile + UINT(i));
            item->SetCaption(name + ext);
            item->SetTooltip(path);
        }
    }
    CXTPTaskPanelGroupItem* clear = group->AddLinkItem(IdClearFiles);
    clear->SetCaption(Res(23310));
    clear->SetBold(TRUE);
}

// Serves both folder groups; base is the id of the group's clear link, and slot i gets base + i +
// 1. For "C:\docs\work\" the first split gives the folder "\docs\work\"; without its last
// separator, the second split gives the caption "work".
void CQVRecentFFPane::FillRecentFolders(UINT groupId, UINT base)
{
    CXTPTaskPanelGroup* group = Group(groupId);
    if (group == nullptr)
        return;
    group->GetItems()->RemoveAll();
    CQVApp* app = App();
    if (CQVRecentFileList* list = app ? app->GetRecentFolders() : nullptr) {
        for (int i = 0; i < list->GetSize(); ++i) {
            const CString path = (*list)[i];
            if (path.IsEmpty())
                continue;
            CString drive, dir, name, ext;
            SplitPath(path, drive, dir, name, ext);
            // The folder's own name: the last part of the folder without its separator.
            CString folder = dir;
            if (!folder.IsEmpty() && (folder.Right(1) == u"\\" || folder.Right(1) == u"/"))
                folder = folder.Left(folder.GetLength() - 1);
            CString last, lastDir, lastName, lastExt;
            SplitPath(folder, last, lastDir, lastName, lastExt);
            CXTPTaskPanelGroupItem* item = group->AddLinkItem(base + UINT(i) + 1);
            // Name and extension are joined again because a folder name may hold a dot: "v1.2" is
            // split into "v1" and ".2".
            item->SetCaption(lastName + lastExt);
            // More than a hint: in the save group OnItemClick passes this text on as the folder to
            // save into.
            item->SetTooltip(drive + dir);
        }
    }
    CXTPTaskPanelGroupItem* clear = group->AddLinkItem(base);
    clear->SetCaption(Res(23310));
    clear->SetBold(TRUE);
}

void CQVRecentFFPane::FillSaveAs()
{
    CXTPTaskPanelGroup* group = Group(GroupSaveAs);
    if (group == nullptr)
        return;
    group->GetItems()->RemoveAll();
    CQVApp* app = App();
    if (app == nullptr)
        return;
    CQVDocFmtArr formats;
    if (app->FillDocFmtArrSave(formats, 1) && formats.GetSize() > 0) {
        for (int i = 0; i < formats.GetSize(); ++i) {
            const CString filter = formats.GetAt(i).GetFilterName();
            const int paren = filter.Find(u'(');
            CXTPTaskPanelGroupItem* item = group->AddLinkItem(IdFirstFormat + UINT(i));
            item->SetTooltip(filter);
            // The caption ends before the pattern in brackets: "Text (*.txt)" shows as "Text ",
            // while the tooltip keeps it whole.
            item->SetCaption(paren >= 0 ? filter.Left(paren) : filter);
        }
    }
    if (WhoAmI() != 3 && app->ExistsPDFDLL()) {
        // This id is itself the command number, unlike those of the formats above it.
        CXTPTaskPanelGroupItem* pdf = group->AddLinkItem(IdExportPdf);
        pdf->SetCaption(Res(23582));
        pdf->SetTooltip(Res(23582));
    }
}

void CQVRecentFFPane::notify(CXTPMDIFrameWnd*, int code, void* param)
{
    switch (code) {
    case PaneNotifyRecentFiles:
        FillRecentFiles();
        break;
    case PaneNotifyRecentFolders:
        FillRecentFolders(GroupOpenFolders, IdClearOpenFolders);
        FillRecentFolders(GroupSaveFolders, IdClearSaveFolders);
        break;
    case PaneNotifyTheme:
        // The theme number travels in the pointer value itself; param must not be dereferenced.
        m_panel.SetTheme(XTPPaintTheme(INT_PTR(param)));
        return;
    case PaneNotifySaveFormats:
        FillSaveAs();
        break;
    default:
        return;
    }
    if (m_panel.GetSafeHwnd() != nullptr)
        m_panel.Reposition();
}

void CQVRecentFFPane::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the pane window is being created, before there is a panel.
    if (m_panel.GetSafeHwnd() != nullptr)
        ::SetWindowPos(m_panel.GetSafeHwnd(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CQVRecentFFPane::OnTaskPanelNotify(WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<CXTPTaskPanelItem*>(lParam);
    if (wParam == XTP_TPN_CLICK && item != nullptr)
        OnItemClick(item->GetID(), item->GetTooltip());
    return 1;
}

// The ranges are tested from low to high. Each clear link sits on a base, and its entries lie
// strictly between that base and the next.
void CQVRecentFFPane::OnItemClick(UINT id, const CString& tooltip)
{
    CQVApp* app = App();
    if (app == nullptr)
        return;
    if (id == IdClearFiles) {
        app->ResetRecentFileList();
    } else if (id > IdClearFiles && id < IdClearOpenFolders) {
        // Slot 0 has id 101 and gives 45167.
        app->OnOpenRecentFile(id + 45066);
    } else if (id == IdClearOpenFolders || id == IdClearSaveFolders) {
        // Both folder groups show the same list, so either link clears it for both.
        app->ResetRecentFolderList();
    } else if (id > IdClearOpenFolders && id < IdClearSaveFolders) {
        app->OnOpenRecentFolder(id + 44852);
    } else if (id > IdClearSaveFolders && id < IdFirstFormat) {
        // Must come before the command, which carries no path itself.
        app->SetPendingSaveDir(tooltip);
        SendToMainWindow(45159);
    } else if (id == IdExportPdf) {
        SendToMainWindow(IdExportPdf);
    } else if (id >= IdFirstFormat) {
        // Format 0 has id 400 and gives command 45113, format 1 gives 45114.
        SendToMainWindow(id + 44713);
    }
}
