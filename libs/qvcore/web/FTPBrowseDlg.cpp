#include "libs/qvcore/web/FTPBrowseDlg.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/FtpFileFind.h"
#include "platform/mfc/InternetSession.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserResource.h"

namespace {

constexpr UINT WM_TREE_SELCHANGED = WM_APP + 3;

// Shows the wait cursor for a scope.
class WaitCursor {
public:
    WaitCursor() { AfxGetApp() ? AfxGetApp()->BeginWaitCursor() : void(); }
    ~WaitCursor() { AfxGetApp() ? AfxGetApp()->EndWaitCursor() : void(); }
};

} // namespace

// ---- CFTPTreeCtrl ----

IMPLEMENT_DYNAMIC(CFTPTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CFTPTreeCtrl, CTreeCtrl)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CFTPTreeCtrl::OnItemExpanding)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CFTPTreeCtrl::OnSelChanged)
    ON_NOTIFY_REFLECT(NM_DBLCLK, &CFTPTreeCtrl::OnDblClick)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFTPTreeCtrl::CFTPTreeCtrl() = default;
CFTPTreeCtrl::~CFTPTreeCtrl() = default;

void CFTPTreeCtrl::OnDestroy()
{
    if (CImageList* images = GetImageList(TVSIL_NORMAL))
        images->DeleteImageList();
    CTreeCtrl::OnDestroy();
}

void CFTPTreeCtrl::PopulateTree(CFtpConnection* pConnection, const CString& strPath)
{
    WaitCursor wait;
    DeleteAllItems();
    if (pConnection != nullptr) {
        m_pConnection = pConnection;
        HTREEITEM root = InsertItem(u"/", 1, 1, TVI_ROOT, TVI_LAST);
        InsertItem(u"/", 1, 1, root, TVI_LAST);
        Expand(root, TVE_EXPAND);
        if (ItemHasChildren(root) && GetChildItem(root) != nullptr) {
            ModifyStyle(0, TVS_LINESATROOT);
            if (!strPath.IsEmpty())
                WalkPath(strPath);
        } else {
            ModifyStyle(TVS_LINESATROOT, 0);
        }
        return;
    }
    ModifyStyle(TVS_LINESATROOT, 0);
    CString text;
    if (!text.LoadString(23563))
        text = u"An FTP connection has not been established.";
    InsertItem(text, 0, 0, TVI_ROOT, TVI_LAST);
    m_pConnection = nullptr;
}

void CFTPTreeCtrl::WalkPath(const CString& strPath)
{
    HTREEITEM current = GetRootItem();
    int start = 0;
    while (current != nullptr && start <= strPath.GetLength()) {
        int slash = strPath.Find(u'/', start);
        const CString part = strPath.Mid(start, slash < 0 ? strPath.GetLength() - start : slash - start);
        start = slash < 0 ? strPath.GetLength() + 1 : slash + 1;
        if (part.IsEmpty())
            continue;
        HTREEITEM found = nullptr;
        for (HTREEITEM child = GetChildItem(current); child != nullptr; child = GetNextSiblingItem(child))
            if (GetItemText(child) == part) {
                found = child;
                break;
            }
        if (found == nullptr)
            return;
        if (GetChildItem(found) != nullptr) {
            Expand(found, TVE_EXPAND);
            current = found;
        } else {
            SelectItem(found);
            return;
        }
    }
}

void CFTPTreeCtrl::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    if (tree->action != TVE_EXPAND)
        return;
    HTREEITEM item = tree->itemNew.hItem;
    const HTREEITEM root = GetRootItem();
    CString dir;
    if (item == root) {
        dir = u"/";
    } else {
        dir = GetItemText(item);
        for (HTREEITEM parent = GetParentItem(item); parent != nullptr; parent = GetParentItem(parent))
            dir = parent == root ? u"/" + dir : GetItemText(parent) + u"/" + dir;
    }
    if (dir.Right(1) != u"/")
        dir += u"/";
    ExploreDir(dir, item);
}

void CFTPTreeCtrl::ExploreDir(const CString& strDir, HTREEITEM hParent)
{
    for (HTREEITEM child = GetChildItem(hParent); child != nullptr;) {
        HTREEITEM next = GetNextSiblingItem(child);
        DeleteItem(child);
        child = next;
    }
    if (m_pConnection == nullptr)
        return;
    const CString pattern = hParent == GetRootItem() ? CString(u"/*") : strDir + u"*";
    CString current;
    m_pConnection->GetCurrentDirectory(current);
    if (current.Right(1) == u"/")
        current.Delete(current.GetLength() - 1);
    CFtpFileFind find(m_pConnection, 1);
    BOOL more = find.FindFile(current + pattern, INTERNET_FLAG_RELOAD);
    const BOOL any = more;
    while (more) {
        more = find.FindNextFile();
        const BOOL folder = find.MatchesMask(FILE_ATTRIBUTE_DIRECTORY) || !find.MatchesMask(0xFFFFFFFF);
        HTREEITEM item = InsertItem(find.GetFileName(), folder ? 1 : 2, folder ? 1 : 2, hParent, TVI_LAST);
        if (folder)
            InsertItem(u"1", 1, 1, item, TVI_LAST);
    }
    find.Close();
    if (any)
        SelectItem(hParent);
}

CString CFTPTreeCtrl::PathOf(HTREEITEM hItem) const
{
    const HTREEITEM root = GetRootItem();
    if (hItem == nullptr)
        return CString();
    if (hItem == root)
        return u"/";
    CString path = GetItemText(hItem);
    for (HTREEITEM parent = GetParentItem(hItem); parent != nullptr && parent != root; parent = GetParentItem(parent))
        path = GetItemText(parent) + u"/" + path;
    return path;
}

CString CFTPTreeCtrl::GetSelectedPath(BOOL bRebuild)
{
    if (bRebuild)
        m_strCurrentPath = PathOf(GetSelectedItem());
    return m_strCurrentPath;
}

void CFTPTreeCtrl::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    m_strCurrentPath = PathOf(reinterpret_cast<const NMTREEVIEWW*>(pNMHDR)->itemNew.hItem);
    if (m_hOwner != nullptr)
        ::SendMessageW(m_hOwner, WM_TREE_SELCHANGED, 1, 1);
    *pResult = 0;
}

void CFTPTreeCtrl::OnDblClick(NMHDR*, LRESULT* pResult)
{
    m_strCurrentPath = PathOf(GetSelectedItem());
    *pResult = 0;
}

// ---- CFTPBrowseDlg ----

IMPLEMENT_DYNAMIC(CFTPBrowseDlg, CXHelpDialog)

BEGIN_MESSAGE_MAP(CFTPBrowseDlg, CXHelpDialog)
    ON_BN_CLICKED(55149, &CFTPBrowseDlg::OnGo)
    ON_WM_SIZE()
    ON_MESSAGE(WM_TREE_SELCHANGED, &CFTPBrowseDlg::OnTreeSelChanged)
END_MESSAGE_MAP()

CFTPBrowseDlg::CFTPBrowseDlg(LPCTSTR lpszServer, LPCTSTR lpszPath, const CString& strUserName,
                             const CString& strPassword, WORD nPort, BOOL bPassive, CWnd* pParentWnd)
    : CXHelpDialog(IDD, pParentWnd), m_strPathToOpen(lpszPath), m_strServer(lpszServer), m_pUserName(&strUserName),
      m_pPassword(&strPassword), m_nPort(nPort), m_bPassive(bPassive)
{
    m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(CQVMDIFrame::GetMainFrameID()));
}

CFTPBrowseDlg::~CFTPBrowseDlg()
{
    if (m_pConnection != nullptr) {
        m_pConnection->Close();
        delete m_pConnection;
    }
    if (m_pSession != nullptr) {
        m_pSession->Close();
        delete m_pSession;
    }
}

void CFTPBrowseDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 55147, m_ctrlTree);
}

BOOL CFTPBrowseDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    if (m_hIcon) {
        SendMessage(0x0080 /* WM_SETICON */, 1 /* ICON_BIG */, LPARAM(m_hIcon));
        SendMessage(0x0080, 0 /* ICON_SMALL */, LPARAM(m_hIcon));
    }
    if (m_images.Create(16, 15, ILC_COLOR24 | ILC_MASK, 3, 2)) {
        for (UINT id : {23173u, 23174u, 23175u}) {
            CBitmap bitmap;
            if (bitmap.LoadBitmap(id))
                m_images.Add(&bitmap, RGB(255, 255, 255));
        }
        m_ctrlTree.SetImageList(&m_images, TVSIL_NORMAL);
    }
    m_ctrlTree.m_hOwner = m_hWnd;
    m_ctrlTree.PopulateTree(nullptr, CString());
    m_ctrlPath.SubclassDlgItem(55146, this);
    Connect();
    return TRUE;
}

void CFTPBrowseDlg::Connect()
{
    WaitCursor wait;
    CString server = m_strServer;
    if (server.Right(1) == u"/")
        server.Delete(server.GetLength() - 1);
    CString path = m_strPathToOpen;
    if (!path.IsEmpty() && path[0] != u'/')
        path = u"/" + path;
    if (m_pSession == nullptr) {
        try {
            CWinApp* app = AfxGetApp();
            m_pSession = new CInternetSession(app ? app->m_pszAppName : nullptr, 1, INTERNET_OPEN_TYPE_PRECONFIG,
                                              nullptr, nullptr, 0);
        } catch (CInternetException* e) {
            e->Delete();
            AfxMessageBox(23560, MB_OK);
            EndDialog(IDCANCEL);
            return;
        }
    }
    if (m_pConnection != nullptr) {
        m_pConnection->Close();
        delete m_pConnection;
        m_pConnection = nullptr;
    }
    DWORD service = 0;
    CString host, object;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(server, service, host, object, port) &&
        !AfxParseURL(u"ftp://" + server, service, host, object, port)) {
        AfxMessageBox(23561, MB_OK);
        m_ctrlTree.PopulateTree(nullptr, path);
        return;
    }
    if (service != AFX_INET_SERVICE_FTP || host.IsEmpty()) {
        AfxMessageBox(23561, MB_OK);
        m_ctrlTree.PopulateTree(nullptr, path);
        return;
    }
    try {
        m_pConnection = m_pSession->GetFtpConnection(host, m_pUserName->IsEmpty() ? nullptr : m_pUserName->GetString(),
                                                     m_pUserName->IsEmpty() ? nullptr : m_pPassword->GetString(),
                                                     m_nPort, m_bPassive);
    } catch (CInternetException* e) {
        WCHAR text[1024] = {};
        if (e->GetErrorMessage(text, 1024) && text[0])
            AfxMessageBox(text, MB_OK);
        else
            AfxMessageBox(23562, MB_OK);
        e->Delete();
        m_pConnection = nullptr;
    }
    m_ctrlTree.PopulateTree(m_pConnection, path);
}

void CFTPBrowseDlg::OnGo()
{
    CString typed;
    m_ctrlPath.GetWindowText(typed);
    m_ctrlTree.PopulateTree(m_pConnection, typed.Left(1024));
}

void CFTPBrowseDlg::OnOK()
{
    m_strResult = m_ctrlTree.GetSelectedPath(TRUE);
    CXHelpDialog::OnOK();
}

void CFTPBrowseDlg::OnSize(UINT nType, int cx, int cy)
{
    CXHelpDialog::OnSize(nType, cx, cy);
    if (cx <= 0 || cy <= 0 || m_ctrlTree.m_hWnd == nullptr)
        return;
    CRect r;
    m_ctrlTree.GetWindowRect(&r);
    ScreenToClient(&r);
    m_ctrlTree.MoveWindow(r.left, r.top, cx - 2 * r.left, cy - r.top - r.left);
}

LRESULT CFTPBrowseDlg::OnTreeSelChanged(WPARAM, LPARAM)
{
    m_ctrlPath.SetWindowText(m_ctrlTree.GetSelectedPath(FALSE));
    return 1;
}
