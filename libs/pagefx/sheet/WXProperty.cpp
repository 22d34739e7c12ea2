/*
 * Hosts seven child dialogs that share one effect pointer and shows one at a time. The constructor
 * picks the start page, OnInitDialog creates all the pages at the placeholder's position, and
 * ActivatePage, also used for tab changes, reloads a page and brings it forward. Enter or Esc in a
 * page arrives as a posted message and ends the modal loop with IDOK or IDCANCEL.
 */
#include "libs/pagefx/sheet/WXProperty.h"

#include "libs/pagefx/effect/FX.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"

namespace {

constexpr int IDC_TABS = 16055, IDC_PREVIEW = 16023, IDC_PLACEHOLDER = 16026;
constexpr UINT kIcon = 4038;
// Titles use consecutive string ids in tab order, 16085 for tab 0 up to 16091 for tab 6.
constexpr UINT kFirstTitle = 16085;
// Used when a title string cannot be loaded. The order must match the page array in PageOfTab.
const char16_t* const kTitles[7] = {u"Templates", u"Text", u"Shadow", u"Border", u"Texture", u"Colors", u"Shape"};

} // namespace

BEGIN_MESSAGE_MAP(CWXProperty, CXHelpDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, &CWXProperty::OnSelChange)
    ON_WM_ACTIVATE()
    ON_WM_SHOWWINDOW()
    ON_WM_PAINT()
    ON_MESSAGE(WM_FX_SHEET_OK, &CWXProperty::OnPageOK)
    ON_MESSAGE(WM_FX_SHEET_CANCEL, &CWXProperty::OnPageCancel)
END_MESSAGE_MAP()

CWXProperty::CWXProperty(CFX* effect, PageFXPage start)
    : CXHelpDialog(UINT(IDD), nullptr), m_preview(effect), m_shadow(effect, nullptr), m_text(effect, nullptr),
      m_colors(effect, nullptr), m_texture(effect, nullptr), m_shape(effect, nullptr), m_border(effect, nullptr),
      m_templates(effect, nullptr)
{
    switch (start) {
    case PAGEFX_BORDER: m_pStart = &m_border; break;
    case PAGEFX_SHAPE: m_pStart = &m_shape; break;
    case PAGEFX_COLORS: m_pStart = &m_colors; break;
    case PAGEFX_SHADOW: m_pStart = &m_shadow; break;
    case PAGEFX_TEXTURE: m_pStart = &m_texture; break;
    case PAGEFX_TEMPLATES: m_pStart = &m_templates; break;
    // Covers PAGEFX_TEXT as well as any value outside the enum.
    default: m_pStart = &m_text; break;
    }
    HINSTANCE res = AfxFindResourceHandle(MAKEINTRESOURCEW(kIcon), RT_GROUP_ICON);
    m_hIcon = ::LoadIconW(res, MAKEINTRESOURCEW(kIcon));
}

CWXProperty::~CWXProperty() = default;

CWXDialog* CWXProperty::PageOfTab(int tab)
{
    // This array defines the tab order, which differs from the PageFXPage numbers: PAGEFX_BORDER
    // is 1, but the border page is on tab 3.
    CWXDialog* pages[7] = {&m_templates, &m_text, &m_shadow, &m_border, &m_texture, &m_colors, &m_shape};
    return tab >= 0 && tab < 7 ? pages[tab] : nullptr;
}

BOOL CWXProperty::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    m_tabs.SubclassDlgItem(IDC_TABS, this);
    m_preview.SubclassDlgItem(IDC_PREVIEW, this);
    for (int i = 0; i < 7; ++i) {
        CString title;
        if (!title.LoadString(kFirstTitle + UINT(i)))
            title = kTitles[i];
        m_tabs.InsertItem(i, title.GetString());
    }
    struct {
        CWXDialog* page;
        UINT id;
    } pages[] = {{&m_shadow, 4048}, {&m_text, 4044},   {&m_colors, 4045},   {&m_texture, 4050},
                 {&m_shape, 4043},  {&m_border, 4042}, {&m_templates, 4049}};
    CRect place(0, 0, 0, 0);
    if (HWND holder = ::GetDlgItem(m_hWnd, IDC_PLACEHOLDER)) {
        ::GetWindowRect(holder, &place);
        // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
        // client coordinates.
        ScreenToClient(&place);
    }
    for (auto& p : pages) {
        // All the page windows are created here, so ActivatePage only has to hide one and show
        // another.
        p.page->Create(p.id, this);
        ::SetWindowPos(p.page->m_hWnd, HWND_TOP, place.left - 2, place.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        p.page->EnableWindow(TRUE);
    }
    // Needs both the tabs and the page windows, so it follows the two loops above.
    ActivatePage(m_pStart);
    if (m_hIcon) {
        ::SendMessageW(m_hWnd, WM_SETICON, 1 /* big */, reinterpret_cast<LPARAM>(m_hIcon));
        ::SendMessageW(m_hWnd, WM_SETICON, 0 /* small */, reinterpret_cast<LPARAM>(m_hIcon));
    }
    return TRUE;
}

void CWXProperty::ActivatePage(CWXDialog* page)
{
    // Runs even for the page already showing, and before a hidden one appears, so changes made by
    // other pages are loaded before it is seen.
    page->RefreshFromEffect();
    // Setting the selection from code sends no TCN_SELCHANGE, so this does not call back into
    // OnSelChange.
    for (int i = 0; i < 7; ++i)
        if (PageOfTab(i) == page && m_tabs.m_hWnd)
            m_tabs.SetCurSel(i);
    page->SetFocus();
    if (page != m_pCurrent) {
        // There is no current page on the first activation, so nothing is hidden then.
        if (m_pCurrent && m_pCurrent->m_hWnd)
            m_pCurrent->ShowWindow(SW_HIDE);
        m_pCurrent = page;
        page->ShowWindow(SW_SHOW);
        page->SetFocus();
        page->Invalidate(TRUE);
        page->UpdateWindow();
    }
}

void CWXProperty::OnSelChange(NMHDR*, LRESULT* pResult)
{
    if (CWXDialog* page = PageOfTab(m_tabs.GetCurSel()))
        ActivatePage(page);
    *pResult = 0;
}

void CWXProperty::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CXHelpDialog::OnActivate(nState, pWndOther, bMinimized);
    // Activation by mouse click comes as WA_CLICKACTIVE and is left out, so the click itself
    // decides the focus.
    if (nState == WA_ACTIVE && m_pCurrent && m_pCurrent->m_hWnd)
        m_pCurrent->SetFocus();
}

void CWXProperty::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CXHelpDialog::OnShowWindow(bShow, nStatus);
    if (m_pCurrent && m_pCurrent->m_hWnd)
        m_pCurrent->SetFocus();
}

// Without validation the area would stay marked as needing paint, and Windows would keep sending
// WM_PAINT.
void CWXProperty::OnPaint() { ::ValidateRect(m_hWnd, nullptr); }

LRESULT CWXProperty::OnPageOK(WPARAM, LPARAM)
{
    m_nEndedByPage = IDOK;
    // Ends the modal loop with IDOK, which is the result that makes ShowPageFXProperyDlg copy the
    // working effect back.
    CDialog::OnOK();
    return 0;
}

LRESULT CWXProperty::OnPageCancel(WPARAM, LPARAM)
{
    m_nEndedByPage = IDCANCEL;
    CDialog::OnCancel();
    return 0;
}
