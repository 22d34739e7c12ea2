#include "support/qvshare/dialogs/HelpDialogs.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Resource.h"

IMPLEMENT_DYNAMIC(CXHelpDialog, CDialog)
IMPLEMENT_DYNAMIC(CXHelpPropertyPage, CPropertyPage)

namespace qvshare {
BOOL RequestHelp()
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app != nullptr ? app->m_pMainWnd : nullptr;
    if (main == nullptr || main->m_hWnd == nullptr)
        return FALSE;
    main->SendMessage(WM_COMMAND, ID_HELP, 0);
    return TRUE;
}
} // namespace qvshare

BEGIN_MESSAGE_MAP(CXHelpDialog, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_HELPINFO()
    ON_COMMAND(IDHELP, &CXHelpDialog::OnHelp)
END_MESSAGE_MAP()

CXHelpDialog::CXHelpDialog() = default;
CXHelpDialog::CXHelpDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}
CXHelpDialog::~CXHelpDialog() = default;

void CXHelpDialog::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == SC_CONTEXTHELP) {
        OnHelp();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

BOOL CXHelpDialog::OnHelpInfo(HELPINFO*)
{
    OnHelp();
    return TRUE;
}

void CXHelpDialog::OnHelp()
{
    ++m_nHelpRequests;
    qvshare::RequestHelp();
}

BEGIN_MESSAGE_MAP(CXHelpPropertyPage, CPropertyPage)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CXHelpPropertyPage::CXHelpPropertyPage() = default;
CXHelpPropertyPage::CXHelpPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption) {}
CXHelpPropertyPage::~CXHelpPropertyPage() = default;

void CXHelpPropertyPage::SetModifiedFlag(BOOL bChanged)
{
    m_bModifiedFlag = bChanged;
    SetModified(bChanged);
}

BOOL CXHelpPropertyPage::ApplyChanges() { return TRUE; }
void CXHelpPropertyPage::RevertChanges() {}

BOOL CXHelpPropertyPage::OnHelpInfo(HELPINFO*)
{
    qvshare::RequestHelp();
    return TRUE;
}

namespace TreePropSheet {

IMPLEMENT_DYNAMIC(CTreePropSheet, CPropertySheet)

namespace {

// The caption of a dialog template (DLGTEMPLATEEX), for pages whose window is not made yet;
// empty when the template is missing or damaged.
CString TemplateCaption(LPCTSTR name)
{
    if (name == nullptr)
        return CString();
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC res = ::FindResourceW(module, name, RT_DIALOG);
    const BYTE* data = res != nullptr ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, res))) : nullptr;
    size_t size = res != nullptr ? ::SizeofResource(module, res) : 0;
    size_t pos = 26; // version, signature, help id, styles, item count, place and size
    auto word = [&]() -> int {
        if (data == nullptr || pos + 2 > size)
            return -1;
        int w = data[pos] | (data[pos + 1] << 8);
        pos += 2;
        return w;
    };
    auto skipNameOrOrdinal = [&]() {
        int first = word();
        if (first == 0xFFFF)
            word();
        else
            while (first > 0)
                first = word();
    };
    if (data == nullptr || size < 26 || data[2] != 0xFF || data[3] != 0xFF)
        return CString();
    skipNameOrOrdinal(); // menu
    skipNameOrOrdinal(); // class
    CString caption;
    for (int c = word(); c > 0; c = word())
        caption += char16_t(c);
    return caption;
}

} // namespace

CTreePropSheet::CTreePropSheet() = default;
CTreePropSheet::CTreePropSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
}
CTreePropSheet::CTreePropSheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
}
CTreePropSheet::~CTreePropSheet() = default;

BOOL CTreePropSheet::SetTreeViewMode(bool bTreeViewMode, bool bPageCaption, bool bTreeImages)
{
    if (m_hWnd != nullptr)
        return FALSE;
    m_bTreeViewMode = bTreeViewMode;
    m_bPageCaption = bPageCaption;
    m_bTreeImages = bTreeImages;
    return TRUE;
}

HTREEITEM CTreePropSheet::GetPageTreeItem(int nPage) const
{
    return nPage >= 0 && size_t(nPage) < m_items.size() ? m_items[size_t(nPage)] : nullptr;
}

BOOL CTreePropSheet::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    if (!m_bTreeViewMode)
        return result;
    CRect rc;
    GetClientRect(&rc);
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_SHOWSELALWAYS, CRect(4, 4, 140, rc.bottom - 40), this,
                       kTreeID))
        return result;
    m_items.clear();
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        CString caption;
        if (page->m_psp.pszTitle != nullptr)
            caption = page->m_psp.pszTitle;
        else if (page->m_hWnd != nullptr)
            page->GetWindowText(caption);
        else
            caption = TemplateCaption(page->m_psp.pszTemplate);
        if (caption.IsEmpty())
            caption.Format(u"%d", i + 1);
        HTREEITEM item = m_tree.InsertItem(caption.GetString());
        m_tree.SetItemData(item, DWORD_PTR(i));
        m_items.push_back(item);
    }
    if (HTREEITEM active = GetPageTreeItem(GetActiveIndex()))
        m_tree.SelectItem(active);
    return result;
}

BOOL CTreePropSheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (m_bTreeViewMode && hdr != nullptr && hdr->idFrom == kTreeID && hdr->code == TVN_SELCHANGED) {
        auto* tv = reinterpret_cast<NMTREEVIEWW*>(lParam);
        int page = int(m_tree.GetItemData(tv->itemNew.hItem));
        if (page != GetActiveIndex() && !SetActivePage(page))
            m_tree.SelectItem(GetPageTreeItem(GetActiveIndex())); // the page refused to leave
        *pResult = 0;
        return TRUE;
    }
    return CPropertySheet::OnNotify(wParam, lParam, pResult);
}

} // namespace TreePropSheet

using TreePropSheet::CTreePropSheet;
IMPLEMENT_DYNAMIC(CXHelpPropertySheet, CTreePropSheet)

BEGIN_MESSAGE_MAP(CXHelpPropertySheet, TreePropSheet::CTreePropSheet)
    ON_WM_NCCREATE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CXHelpPropertySheet::CXHelpPropertySheet() = default;
CXHelpPropertySheet::CXHelpPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CTreePropSheet(nIDCaption, pParentWnd, iSelectPage)
{
}
CXHelpPropertySheet::CXHelpPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CTreePropSheet(pszCaption, pParentWnd, iSelectPage)
{
}
CXHelpPropertySheet::~CXHelpPropertySheet() = default;

BOOL CXHelpPropertySheet::OnInitDialog() { return CTreePropSheet::OnInitDialog(); }

BOOL CXHelpPropertySheet::OnNcCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The sheet offers context help in its caption.
    if (lpCreateStruct != nullptr)
        ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    return CTreePropSheet::OnNcCreate(lpCreateStruct);
}

BOOL CXHelpPropertySheet::OnHelpInfo(HELPINFO*)
{
    qvshare::RequestHelp();
    return TRUE;
}
