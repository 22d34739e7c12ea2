/*
 * Runs property sheets and wizards: the sheet's window holds the tab strip, the row of buttons and
 * the pages, which are modeless dialogs made on demand as its children. The two sides talk by
 * messages: the sheet sends PSN_ notifications as WM_NOTIFY and acts on the result, and a page
 * sends PSM_ messages to its parent, which DefWindowProc answers. A switch of page goes through
 * ChangePage, which asks the old page, makes the new one and lets that one refuse before
 * m_nCurPage moves. Setters called before there is a window just store their values, and
 * CreateSheet reads them. EndDialog ends both kinds of sheet: a modeless one is destroyed there,
 * while for a modal one it sets the flag that the loop in DoModal watches.
 */
#include "platform/mfcui/PropertySheet.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/internal/DialogManager.h"
#include "platform/mfcui/internal/DialogTemplate.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/TestInput.h"
#include "platform/win/Resource.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// Sheet geometry in pixels.
constexpr int kMargin = 7;
constexpr int kTabHeight = 21;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr DWORD kDsModalFrame = 0x80;
// The tab strip's id, the one the sheet's tab control has.
constexpr int kTabStripId = 0x3020;
constexpr const char16_t* kTabStripClass = qvmfc::kSheetTabsClass;

// The size of a page template in pixels, in the base units of its font; empty when it is
// missing or damaged.
CSize TemplateSize(HINSTANCE hInst, LPCTSTR name)
{
    qvmfc::DialogTemplate t;
    if (!qvmfc::LoadDialogTemplate(hInst, name, t))
        return CSize();
    // The font is made just to measure with and is deleted again below. A dialog unit is a quarter
    // of the base width and an eighth of the base height, so with base units of 8 by 16 a template
    // of 200 by 100 gives 400 by 200 pixels.
    HFONT font = qvmfc::CreateDialogFont(t);
    const RECT r = qvmfc::DialogUnitsToPixels(RECT{0, 0, t.cx, t.cy}, qvmfc::DialogBaseUnits(font));
    if (font)
        ::DeleteObject(font);
    return CSize(std::max<LONG>(0, r.right), std::max<LONG>(0, r.bottom));
}

// The caption of a page's template, for the tab of a page not made yet.
CString TemplateCaption(HINSTANCE hInst, LPCTSTR name)
{
    qvmfc::DialogTemplate t;
    return qvmfc::LoadDialogTemplate(hInst, name, t) ? CString(t.caption.c_str()) : CString();
}

CString LoadCaption(UINT nID)
{
    // With a buffer size of 0 LoadStringW copies nothing and stores a pointer to the resource text
    // instead. That text has no terminating zero, so it is first cut to its length in a u16string.
    // An id of 0 or a string not found gives an empty caption.
    const WCHAR* text = nullptr;
    int len = nID ? ::LoadStringW(AfxFindStringResourceHandle(nID), nID, reinterpret_cast<LPWSTR>(&text), 0) : 0;
    return len > 0 && text ? CString(std::u16string(text, size_t(len)).c_str()) : CString();
}

// Names a button for the headless log and echo. An id outside the list, such as that of a page's
// own control, comes out as its decimal digits: 1005 gives "1005".
std::u16string ButtonName(int id)
{
    switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case ID_APPLY_NOW: return u"Apply";
    case ID_WIZBACK: return u"Back";
    case ID_WIZNEXT: return u"Next";
    case ID_WIZFINISH: return u"Finish";
    case IDHELP: return u"Help";
    default: {
        std::string n = std::to_string(id);
        return std::u16string(n.begin(), n.end());
    }
    }
}

} // namespace

// ---- CPropertyPage ----

CPropertyPage::CPropertyPage() : m_psp{}, m_bFirstSetActive(TRUE) { m_psp.dwSize = sizeof(PROPSHEETPAGEW); }

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD) : CPropertyPage()
{
    Construct(nIDTemplate, nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD) : CPropertyPage()
{
    Construct(lpszTemplateName, nIDCaption);
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption)
{
    // The id travels on as a MAKEINTRESOURCE pointer, which the other overload tells from a real
    // name with IS_INTRESOURCE.
    Construct(MAKEINTRESOURCEW(nIDTemplate), nIDCaption);
}

void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption)
{
    // A name is copied, so that m_lpszTemplateName stays valid after the caller's string is gone.
    // A numeric id has no text to copy and is kept as the pointer value itself, which WizardStep
    // later compares; it also becomes the help id, so template 130 gets help id 130.
    if (lpszTemplateName != nullptr && !IS_INTRESOURCE(lpszTemplateName)) {
        m_strTemplate = lpszTemplateName;
        m_lpszTemplateName = m_strTemplate.GetString();
    } else {
        m_lpszTemplateName = lpszTemplateName;
        m_nIDHelp = UINT(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName)));
    }
    m_psp.dwFlags = PSP_HASHELP; // sheets show Help only with PSH_HASHELP
    m_psp.pszTemplate = m_lpszTemplateName;
    m_strCaption = LoadCaption(nIDCaption);
    if (!m_strCaption.IsEmpty()) {
        // pszTitle points into the buffer of m_strCaption and is good only as long as that string
        // is not changed.
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption.GetString();
    }
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    // The mark m_bChanged is not set here: the sheet finds the page by the window handle sent
    // along, sets the mark and updates its Apply button. Before the page has a window the call
    // does nothing.
    if (m_hWnd == nullptr)
        return;
    if (HWND sheet = ::GetParent(m_hWnd))
        ::SendMessageW(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CPropertyPage::CancelToClose()
{
    if (m_hWnd != nullptr)
        if (HWND sheet = ::GetParent(m_hWnd))
            ::SendMessageW(sheet, PSM_CANCELTOCLOSE, 0, 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
    // The sheet passes the question to the pages that have windows, in page order and the asking
    // page included, and returns the first answer that is not 0.
    HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    return sheet ? ::SendMessageW(sheet, PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

BOOL CPropertyPage::OnSetActive()
{
    // The first activation comes right after the dialog was made, when its initialisation has
    // already filled the controls. Later ones refresh the controls from the members, which other
    // pages may have changed meanwhile. CreatePage sets the flag again whenever it makes the
    // window anew.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// Saves the controls into the members. A failed validation returns FALSE, which OnNotify turns
// into a nonzero result, and the sheet then stays on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply()
{
    // The active page's controls are already in the members here, because the sheet runs
    // KillActive before it sends PSN_APPLY.
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// The result steers WizardStep: 0 goes to the neighbouring page, -1 stays, and another value is
// the template id of the page to go to. OnWizardFinish differs: its TRUE lets the wizard end.
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The message map may take a notification first.
    if (CDialog::OnNotify(wParam, lParam, pResult))
        return TRUE;
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    if (nm == nullptr || pResult == nullptr)
        return FALSE;
    // The virtual methods say TRUE for yes, but in most of these notifications 0 means go on, so
    // their answers are turned round. An OnKillActive that returns FALSE gives the result 1, and
    // KillActive of the sheet reads that as a refusal. Back and Next pass their result through
    // unchanged.
    switch (nm->code) {
    case PSN_SETACTIVE: *pResult = OnSetActive() ? 0 : -1; return TRUE;
    case PSN_KILLACTIVE: *pResult = !OnKillActive(); return TRUE;
    // A refusal through OnApply leaves the sheet on the page it shows. To have the sheet switch to
    // the refusing page, a handler in the message map has to give PSNRET_INVALID itself.
    case PSN_APPLY: *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; return TRUE;
    case PSN_RESET: OnReset(); *pResult = 0; return TRUE;
    case PSN_QUERYCANCEL: *pResult = !OnQueryCancel(); return TRUE;
    case PSN_WIZBACK: *pResult = OnWizardBack(); return TRUE;
    case PSN_WIZNEXT: *pResult = OnWizardNext(); return TRUE;
    case PSN_WIZFINISH: *pResult = !OnWizardFinish(); return TRUE;
    case PSN_HELP: *pResult = 0; return TRUE;
    default: return FALSE;
    }
}

// ---- CPropertySheet ----

CPropertySheet::CPropertySheet() : m_psh{}, m_pParentWnd(nullptr)
{
    m_psh.dwSize = sizeof(PROPSHEETHEADERW);
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet()
{
    // Pages may be gone already (members of a derived sheet are): only the window is ended.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    // This local string only has to last through the call below, which copies it into
    // m_strCaption.
    CString caption = LoadCaption(nIDCaption);
    Construct(caption.GetString(), pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_strCaption = pszCaption ? pszCaption : u"";
    // The header points into m_strCaption, so the pointer has to be taken again after each
    // assignment to that string, as SetTitle and PSM_SETTITLEW do.
    m_psh.pszCaption = m_strCaption.GetString();
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    // Null and a page already in the sheet are ignored. The sheet stores the bare pointer and does
    // not delete the page, so the page object has to stay alive while the sheet uses it.
    if (pPage == nullptr || GetPageIndex(pPage) >= 0)
        return;
    m_pages.push_back(pPage);
    m_psh.nPages = UINT(m_pages.size());
    // An open sheet that shows no page takes the new one at once. Otherwise the page's window is
    // made when the page is first needed.
    if (m_hWnd != nullptr && m_nCurPage < 0)
        ChangePage(int(m_pages.size()) - 1);
}

// A page that is not in the sheet has index -1, which the overload below ignores.
void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[size_t(nPage)];
    if (m_hWnd != nullptr && nPage == m_nCurPage) {
        // Hand over to the pages after it, else those before; the leaving page is not asked.
        m_nCurPage = -1;
        // With m_nCurPage at -1 ChangePage finds no page to ask or to hide; the old window is
        // destroyed below. If page 1 of 0 to 2 is removed, page 2 is tried first and then page 0.
        bool shown = false;
        for (int i = nPage + 1; i < GetPageCount() && !shown; ++i)
            shown = ChangePage(i);
        for (int i = nPage - 1; i >= 0 && !shown; --i)
            shown = ChangePage(i);
    }
    if (page->m_hWnd != nullptr)
        page->DestroyWindow();
    m_pages.erase(m_pages.begin() + nPage);
    m_psh.nPages = UINT(m_pages.size());
    // Pages behind the removed one move down by one. If page 1 was removed and page 2 took over,
    // the same page is now number 1.
    if (m_nCurPage > nPage)
        --m_nCurPage;
    // Keeps the start page inside the list: with a start page of 2 and two pages left it becomes
    // 1, and with none left 0.
    if (m_psh.nStartPage >= m_psh.nPages && m_psh.nStartPage > 0)
        m_psh.nStartPage = m_psh.nPages ? m_psh.nPages - 1 : 0;
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[size_t(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const
{
    // Before there is a window the start page stands for the active one. The result is -1 if that
    // index is beyond the pages, for instance in a sheet that has none.
    if (m_hWnd != nullptr)
        return m_nCurPage;
    return int(m_psh.nStartPage) < GetPageCount() ? int(m_psh.nStartPage) : -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    // Without a window the choice is just remembered for CreateSheet. With one it goes through the
    // message, so that the wizard buttons are updated too, and the result is FALSE if a page
    // refuses the change.
    if (m_hWnd == nullptr) {
        m_psh.nStartPage = UINT(nPage);
        return TRUE;
    }
    return BOOL(SendMessage(PSM_SETCURSEL, WPARAM(nPage), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle)
{
    // Of nStyle just the PSH_PROPTITLE bit is taken over; the sheet's other flags stay as they
    // are.
    m_psh.dwFlags = (m_psh.dwFlags & ~DWORD(PSH_PROPTITLE)) | (nStyle & PSH_PROPTITLE);
    m_strCaption = lpszText ? lpszText : u"";
    m_psh.pszCaption = m_strCaption.GetString();
    if (m_hWnd != nullptr)
        SetWindowText(m_strCaption.GetString());
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    // The message both stores the flags and updates the buttons. Without a window the flags wait
    // for the UpdateWizardButtons call in CreateSheet.
    if (m_hWnd != nullptr)
        SendMessage(PSM_SETWIZBUTTONS, 0, LPARAM(dwFlags));
    else
        m_dwWizButtons = dwFlags;
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText)
{
    // Kept even when there is a window, so that a sheet made again starts with the same text.
    m_strFinishText = lpszText ? lpszText : u"";
    if (m_hWnd != nullptr)
        SendMessage(PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(m_strFinishText.GetString()));
}

BOOL CPropertySheet::PressButton(int nButton)
{
    // nButton is a PSBTN_ index, not a control id. The result is FALSE without a window and for a
    // button that is missing or disabled.
    return m_hWnd != nullptr && SendMessage(PSM_PRESSBUTTON, WPARAM(nButton), 0) != 0;
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

void CPropertySheet::EndDialog(int nEndID)
{
    // For a modal sheet this only records the end: DoModal sees the flag, leaves its loop and
    // destroys the windows itself. A modeless sheet is destroyed on the spot, so the code that
    // called this must not go on using its window.
    m_nModalResult = nEndID;
    m_bModalEnded = TRUE;
    if (m_bModeless && m_hWnd != nullptr) {
        DestroyPages();
        DestroyWindow();
    }
}

// Builds the whole sheet hidden: measures the pages, makes the window, the tab strip and the
// buttons, then shows a start page inside it. If a step fails, what was made so far is destroyed,
// so FALSE leaves no sheet window behind.
BOOL CPropertySheet::CreateSheet(HWND hWndParent, DWORD dwStyle, DWORD dwExStyle)
{
    if (m_pages.empty() || !AfxRegisterControlClasses())
        return FALSE;
    CSize pageSize;
    // The page area takes the largest width and the largest height, which may come from different
    // pages: 300 by 200 and 250 by 240 give 300 by 240. A template that cannot be loaded counts as
    // 0 by 0.
    for (CPropertyPage* p : m_pages) {
        CSize s = TemplateSize(p->m_psp.hInstance ? p->m_psp.hInstance : p->m_hResourceModule, p->m_lpszTemplateName);
        pageSize.cx = std::max(pageSize.cx, s.cx);
        pageSize.cy = std::max(pageSize.cy, s.cy);
    }
    m_rectPage = CRect(CPoint(kMargin, kMargin), pageSize);
    // The tabs wrap at the right edge of m_rectPage, so its width must be set before the rows are
    // counted. The rows then push the pages down: the top is 7 + 21 = 28 with one row and 49 with
    // two. The m_nCurPage set here serves the measuring alone and is reset below.
    if (!IsWizard()) {
        HDC screen = ::GetDC(nullptr);
        m_nCurPage = int(m_psh.nStartPage);
        const int rows = std::max(1, TabRows(screen));
        ::ReleaseDC(nullptr, screen);
        m_rectPage.OffsetRect(0, rows * kTabHeight);
    }

    // Buttons right-aligned under the pages, in the order Windows shows them.
    std::vector<std::pair<int, const char16_t*>> buttons;
    if (IsWizard()) {
        buttons = {{ID_WIZBACK, u"< Back"}, {ID_WIZNEXT, u"Next >"}, {ID_WIZFINISH, u"Finish"}, {IDCANCEL, u"Cancel"}};
    } else {
        buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
        if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
            buttons.push_back({ID_APPLY_NOW, u"&Apply"});
    }
    if (m_psh.dwFlags & PSH_HASHELP)
        buttons.push_back({IDHELP, u"Help"});
    // Each button takes its width and a gap, except that the last has no gap: three buttons need 3
    // * 81 - 6 = 237 pixels. The client area is never narrower than that row and its margins, even
    // if the pages are.
    const int rowWidth = int(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int clientWidth = std::max<int>(m_rectPage.right, kMargin + rowWidth) + kMargin;
    const int buttonTop = m_rectPage.bottom + kMargin;
    CRect window(0, 0, clientWidth, buttonTop + kButtonHeight + kMargin);
    ::AdjustWindowRectEx(&window, dwStyle, FALSE, dwExStyle);

    // Reset for every run: an end flag left from the last one would stop the modal loop at once,
    // and a current page left over would make ChangePage think the start page is already shown.
    m_bModalEnded = FALSE;
    m_nModalResult = -1;
    m_nCurPage = -1;
    // WS_VISIBLE is taken out here; Create and DoModal show the window once its contents are
    // complete.
    if (!CreateEx(dwExStyle, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), m_strCaption.GetString(), dwStyle & ~DWORD(WS_VISIBLE), 0, 0,
                  window.Width(), window.Height(), hWndParent, nullptr))
        return FALSE;
    // The tab strip comes first in the tab order, the pages after it, the buttons last.
    if (!IsWizard()) {
        // The window class is registered once, by the first sheet that has tabs, and the result is
        // kept for all later ones.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &CPropertySheet::TabStripProc;
            wc.lpszClassName = kTabStripClass;
            return RegisterClassW(&wc) != 0;
        }();
        if (!registered ||
            // Over the tab rows, as wide as the pages: the programs align a button of their own
            // with its left edge.
            !::CreateWindowExW(0, kTabStripClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, m_rectPage.left, 0,
                               m_rectPage.Width(), m_rectPage.top, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTabStripId)), nullptr, nullptr)) {
            DestroyWindow();
            return FALSE;
        }
    }
    // The row ends one margin before the right edge: with a client width of 400 and three buttons
    // it starts at 400 - 7 - 237 = 156.
    int x = clientWidth - kMargin - rowWidth;
    for (const auto& [id, text] : buttons) {
        // The buttons are a group of their own: the arrow keys stay among them.
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                      (id == buttons.front().first ? WS_GROUP : 0);
        HWND h = ::CreateWindowExW(0, u"Button", text, style, x, buttonTop, kButtonWidth, kButtonHeight, m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
        if (h == nullptr) {
            DestroyWindow();
            return FALSE;
        }
        x += kButtonWidth + kButtonGap;
    }
    // Paired with UnregisterDialogWindow, which WindowProc calls on WM_NCDESTROY.
    qvmfc::RegisterDialogWindow(m_hWnd);
    m_dialogState = std::make_unique<qvmfc::DialogManagerState>();
    // The button that Enter presses unless another has the focus: Next in a wizard, else OK.
    m_dialogState->defId = IsWizard() ? ID_WIZNEXT : IDOK;
    // Greyed before the start page is made, so that a page which calls SetModified while it is
    // being initialised can still enable it.
    if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW))
        ::EnableWindow(apply, FALSE);
    // A sheet inside another window is part of that one's dialog: that one has the buttons.
    if (m_bModeless && !IsWizard() && (dwStyle & WS_CHILD)) {
        // The buttons are hidden and not destroyed, so code that looks them up by id still finds
        // them.
        for (const auto& [id, text] : buttons)
            if (HWND h = ::GetDlgItem(m_hWnd, id)) {
                ::ShowWindow(h, SW_HIDE);
                ::EnableWindow(h, FALSE);
            }
        // Without the buttons the sheet ends one margin below the pages.
        CRect shorter(0, 0, clientWidth, m_rectPage.bottom + kMargin);
        ::AdjustWindowRectEx(&shorter, dwStyle, FALSE, dwExStyle);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, shorter.Width(), shorter.Height(),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!m_strFinishText.IsEmpty())
        ::SetWindowTextW(::GetDlgItem(m_hWnd, ID_WIZFINISH), m_strFinishText.GetString());

    // A start page beyond the list falls back to the first one.
    int start = int(m_psh.nStartPage) < GetPageCount() ? int(m_psh.nStartPage) : 0;
    if (!ChangePage(start)) {
        // The start page could not be shown: try the others in order.
        bool shown = false;
        for (int i = 0; i < GetPageCount() && !shown; ++i)
            shown = i != start && ChangePage(i);
        // A sheet in which every page failed or refused is taken down again.
        if (!shown) {
            DestroyWindow();
            DestroyPages();
            return FALSE;
        }
    }
    UpdateWizardButtons();
    // Called after the start page is shown and the buttons are set, so an override finds all of
    // them in place. It may also end the sheet, which destroys a modeless one; that is why m_hWnd
    // is tested again below.
    OnInitDialog();
    if (m_hWnd != nullptr)
        qvmfc::DialogInitialFocus(m_hWnd, *m_dialogState, TRUE);
    return m_hWnd != nullptr;
}

void CPropertySheet::DestroyPages()
{
    // Only the windows and the marks go. The page objects stay in the list with their data, so the
    // sheet can be opened again.
    for (CPropertyPage* p : m_pages) {
        if (p->m_hWnd != nullptr)
            p->DestroyWindow();
        p->m_bChanged = FALSE;
    }
    m_nCurPage = -1;
}

BOOL CPropertySheet::CreatePage(int nPage)
{
    CPropertyPage* page = GetPage(nPage);
    if (page == nullptr)
        return FALSE;
    // A window once made is kept while the sheet is open, so a page that is left and shown again
    // still has its contents.
    if (page->m_hWnd != nullptr)
        return TRUE;
    // Both flags are set before the window is made, because the page's initialisation may already
    // call SetModified and that mark has to survive.
    page->m_bFirstSetActive = TRUE;
    page->m_bChanged = FALSE;
    if (page->m_psp.hInstance != nullptr)
        page->m_hResourceModule = page->m_psp.hInstance;
    // Naming the class calls CDialog's own Create even if the page's class has another one.
    if (!page->CDialog::Create(page->m_lpszTemplateName, this)) {
        std::string n = std::to_string(nPage);
        HeadlessLog(u"Property sheet \"" + std::u16string(m_strCaption.GetString()) + u"\": page " +
                    std::u16string(n.begin(), n.end()) + u" has no usable template");
        return FALSE;
    }
    // A page is a borderless, enabled child inside the sheet whatever its template says.
    const LONG_PTR style = ::GetWindowLongPtrW(page->m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(page->m_hWnd, GWL_STYLE, (style & ~LONG_PTR(WS_CAPTION | WS_POPUP | WS_DISABLED)) | WS_CHILD);
    ::SetWindowLongPtrW(page->m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(page->m_hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    // A page made from a pop-up's template was only owned by the sheet: it moves inside. The
    // pages come after the tabs in the tab order, before the sheet's buttons.
    if (::GetAncestor(page->m_hWnd, GA_PARENT) != m_hWnd)
        ::SetParent(page->m_hWnd, m_hWnd);
    // A wizard has no strip, so there the page goes to the front of the order, which also puts it
    // before the buttons.
    HWND strip = TabStrip();
    ::SetWindowPos(page->m_hWnd, strip ? strip : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::EnableWindow(page->m_hWnd, TRUE);
    // All pages get the same rectangle, whatever the size of their own template.
    page->MoveWindow(&m_rectPage, FALSE);
    // A page without a caption of its own takes the one its template gave the window, and TabTitle
    // uses it from then on.
    if (page->m_strCaption.IsEmpty())
        page->GetWindowText(page->m_strCaption);
    return TRUE;
}

LRESULT CPropertySheet::Notify(CPropertyPage* pPage, UINT code, LPARAM lParam)
{
    // A page with no window has nothing to save or refuse, and the 0 reads as consent to the
    // callers. So OnCancelButton can notify all pages without checking which were made.
    if (pPage == nullptr || pPage->m_hWnd == nullptr)
        return 0;
    PSHNOTIFY nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = 0;
    nm.hdr.code = code;
    nm.lParam = lParam;
    return ::SendMessageW(pPage->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

BOOL CPropertySheet::KillActive()
{
    CPropertyPage* page = GetPage(m_nCurPage);
    // TRUE means the sheet may go on. That includes having no current page, as at the start or in
    // RemovePage.
    return page == nullptr || page->m_hWnd == nullptr || Notify(page, PSN_KILLACTIVE) == 0;
}

BOOL CPropertySheet::ChangePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    // Choosing the current page again sends no notification, so its controls are not saved by
    // this.
    if (nPage == m_nCurPage)
        return TRUE;
    const int old = m_nCurPage;
    // The old page is asked before anything changes. If it refuses, the new page is not even made.
    if (!KillActive())
        return FALSE;
    if (!CreatePage(nPage))
        return FALSE;
    CPropertyPage* page = m_pages[size_t(nPage)];
    if (Notify(page, PSN_SETACTIVE) != 0) {
        // The page refuses to be shown: the old one comes back.
        if (CPropertyPage* back = GetPage(old))
            Notify(back, PSN_SETACTIVE);
        return FALSE;
    }
    CPropertyPage* previous = GetPage(old);
    // Read before the old page is hidden, since hiding a window can take the focus from its
    // controls. If the focus is elsewhere, such as on the tab strip, it stays there.
    HWND focus = ::GetFocus();
    const bool focusLeaves = previous != nullptr && previous->m_hWnd != nullptr && focus != nullptr &&
                             ::IsChild(previous->m_hWnd, focus);
    if (previous != nullptr && previous->m_hWnd != nullptr)
        previous->ShowWindow(SW_HIDE);
    page->ShowWindow(SW_SHOW);
    m_nCurPage = nPage;
    ::InvalidateRect(m_hWnd, nullptr, TRUE); // the tabs show the new current one
    // The focus does not stay on a page no longer shown: the new page's first control takes it.
    if (focusLeaves)
        qvmfc::DialogSetFocus(qvmfc::NextDialogTabItem(page->m_hWnd, nullptr, false));
    return TRUE;
}

BOOL CPropertySheet::ApplyAll(BOOL bClosing)
{
    // Callers run KillActive first, so the current page's controls are saved by now. Pages never
    // made are skipped. The first refusal stops the loop, and pages before it have then already
    // applied their changes.
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = m_pages[size_t(i)];
        if (page->m_hWnd == nullptr)
            continue;
        const LRESULT r = Notify(page, PSN_APPLY, bClosing);
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
            // The sheet stays open: on the refusing page for PSNRET_INVALID, else where it is.
            if (r == PSNRET_INVALID)
                ChangePage(i);
            return FALSE;
        }
    }
    // The marks are cleared only when all pages agreed; after a refusal Apply stays enabled.
    for (CPropertyPage* page : m_pages)
        page->m_bChanged = FALSE;
    UpdateApplyButton();
    return TRUE;
}

void CPropertySheet::OnOKButton()
{
    if (!KillActive())
        return;
    // Pages filled while not active (headless answers) save their controls too.
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = m_pages[size_t(i)];
        // The current page was saved by KillActive above. A page whose controls do not pass
        // validation is brought up, so that the user sees what to correct, and the sheet stays
        // open.
        if (i != m_nCurPage && page->m_hWnd != nullptr && !page->UpdateData(TRUE)) {
            ChangePage(i);
            return;
        }
    }
    if (ApplyAll(TRUE))
        EndDialog(IDOK);
}

void CPropertySheet::OnCancelButton()
{
    // Only the current page is asked and can keep the sheet open. After that all pages with
    // windows get PSN_RESET and have no say any more.
    if (CPropertyPage* page = GetPage(m_nCurPage); page != nullptr && Notify(page, PSN_QUERYCANCEL) != 0)
        return;
    for (CPropertyPage* page : m_pages)
        Notify(page, PSN_RESET);
    EndDialog(IDCANCEL);
}

void CPropertySheet::WizardStep(bool forward)
{
    CPropertyPage* page = GetPage(m_nCurPage);
    if (page == nullptr)
        return;
    // This comes before the page's controls are saved: PSN_KILLACTIVE follows in ChangePage. A
    // handler that needs the values just typed has to call UpdateData itself.
    const LRESULT r = Notify(page, forward ? PSN_WIZNEXT : PSN_WIZBACK);
    if (r == -1)
        return;
    int target = m_nCurPage + (forward ? 1 : -1);
    if (r != 0) {
        target = -1; // the id of the page's template
        for (int i = 0; i < GetPageCount(); ++i) {
            // Compares pointer values, so only pages made from a numeric template id can match. A
            // result of 130 goes to the page with template 130; an id no page has leaves target at
            // -1 and the wizard where it is.
            if (m_pages[size_t(i)]->m_lpszTemplateName == MAKEINTRESOURCEW(WORD(r)))
                target = i;
        }
    }
    // Next on the last page and Back on the first give a target outside the list and do nothing.
    if (target >= 0 && target < GetPageCount())
        ChangePage(target);
    UpdateWizardButtons();
}

void CPropertySheet::OnButton(int nID)
{
    HWND button = ::GetDlgItem(m_hWnd, nID);
    // Needed because a press does not have to come from the button itself: WM_CLOSE and
    // PSM_PRESSBUTTON also arrive here. A missing or greyed button does nothing, just as it would
    // under the mouse.
    if (button == nullptr || !::IsWindowEnabled(button))
        return;
    switch (nID) {
    case IDOK: OnOKButton(); break;
    case IDCANCEL: OnCancelButton(); break;
    case ID_APPLY_NOW:
        if (KillActive())
            ApplyAll(FALSE);
        break;
    case ID_WIZBACK: WizardStep(false); break;
    case ID_WIZNEXT: WizardStep(true); break;
    case ID_WIZFINISH:
        // The wizard ends on the current page's word alone, without PSN_APPLY to the pages, and
        // DoModal then returns ID_WIZFINISH.
        if (CPropertyPage* page = GetPage(m_nCurPage); page != nullptr && Notify(page, PSN_WIZFINISH) == 0)
            EndDialog(ID_WIZFINISH);
        break;
    case IDHELP: Notify(GetPage(m_nCurPage), PSN_HELP); break;
    default: break;
    }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Message map handlers of a derived sheet come first and can replace a button's action.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    const int id = LOWORD(wParam);
    // The handle must be that of the sheet's own button. This leaves out menu and accelerator
    // commands, which have no handle, and controls of the pages that happen to have the same id.
    if (HIWORD(wParam) != BN_CLICKED || lParam == 0 || reinterpret_cast<HWND>(lParam) != ::GetDlgItem(m_hWnd, id))
        return FALSE;
    OnButton(id);
    return TRUE;
}

void CPropertySheet::UpdateApplyButton()
{
    // Wizards and sheets with PSH_NOAPPLYNOW have no such button.
    HWND apply = m_hWnd ? ::GetDlgItem(m_hWnd, ID_APPLY_NOW) : nullptr;
    if (apply == nullptr)
        return;
    const bool changed = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->m_bChanged; });
    ::EnableWindow(apply, changed);
}

void CPropertySheet::UpdateWizardButtons()
{
    if (!IsWizard() || m_hWnd == nullptr)
        return;
    auto enable = [this](int id, bool on) {
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(h, on);
    };
    // With PSWIZB_BACK | PSWIZB_FINISH, Back and Finish can be pressed and Next is grey.
    enable(ID_WIZBACK, (m_dwWizButtons & PSWIZB_BACK) != 0);
    enable(ID_WIZNEXT, (m_dwWizButtons & PSWIZB_NEXT) != 0);
    // Finish is always there in our wizards; PSWIZB_DISABLEDFINISH greys it.
    enable(ID_WIZFINISH, !(m_dwWizButtons & PSWIZB_DISABLEDFINISH) &&
                             ((m_dwWizButtons & PSWIZB_FINISH) || (m_psh.dwFlags & PSH_WIZARDHASFINISH)));
}

CString CPropertySheet::TabTitle(const CPropertyPage& p)
{
    // Once the window is made the caption is final, even if empty. Before that the template is
    // read each time the title is asked for.
    if (!p.m_strCaption.IsEmpty() || p.m_hWnd != nullptr)
        return p.m_strCaption;
    return TemplateCaption(p.m_psp.hInstance ? p.m_psp.hInstance : p.m_hResourceModule, p.m_lpszTemplateName);
}

std::vector<RECT> CPropertySheet::TabRects(HDC dc) const
{
    // Gives one rectangle per page, in page order and in the sheet's client coordinates. A first
    // pass puts the tabs into rows, a second places the rows. Painting, clicks and the height of
    // the tab area all rely on it, so they agree on where a tab is.
    std::vector<RECT> tabs;
    if (IsWizard())
        return tabs;
    // The font DrawFace draws with, so the measured widths fit the drawn text. The old one goes
    // back because the device context belongs to the caller.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    std::vector<int> widths;
    for (const CPropertyPage* p : m_pages) {
        SIZE size{};
        const CString title = TabTitle(*p);
        GetTextExtentPoint32W(dc, title.GetString(), title.GetLength(), &size);
        widths.push_back(int(size.cx) + 16);
    }
    SelectObject(dc, old);
    // Tabs that do not fit beside each other over the pages go on in further rows; the row of
    // the current page lies next to the pages.
    const int right = std::max<int>(m_rectPage.right, kMargin + 1);
    std::vector<int> rowOf(widths.size());
    int row = 0;
    for (size_t i = 0, x = kMargin; i < widths.size(); ++i) {
        // The second test keeps a tab wider than the whole row at the start of its row instead of
        // leaving an empty row before it. With a right edge of 307, three tabs of 120 start at 7
        // and 127, and the third wraps because 247 + 120 is 367.
        if (int(x) + widths[i] > right && int(x) > kMargin) {
            ++row;
            x = kMargin;
        }
        rowOf[i] = row;
        x += size_t(widths[i]);
    }
    const int rows = row + 1;
    // With no current page the last row counts as current and all rows keep their places. With
    // three rows and the current page in row 0, row 0 is shown at place 2, row 1 at place 0 and
    // row 2 at place 1.
    const int current = m_nCurPage >= 0 && size_t(m_nCurPage) < rowOf.size() ? rowOf[size_t(m_nCurPage)] : rows - 1;
    int x = kMargin, last = -1;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (rowOf[i] != last)
            x = kMargin, last = rowOf[i];
        // Rows keep their order, the current one moved to the bottom.
        const int shown = rowOf[i] == current ? rows - 1 : rowOf[i] > current ? rowOf[i] - 1 : rowOf[i];
        // The lowest row ends where the pages begin: with two rows it runs from 28 to 49, and
        // m_rectPage.top is 7 + 2 * 21 = 49.
        const int top = kMargin + shown * kTabHeight;
        tabs.push_back(RECT{x, top, x + widths[i], top + kTabHeight});
        x += widths[i];
    }
    return tabs;
}

int CPropertySheet::TabRows(HDC dc) const
{
    int rows = 0;
    // Works the row out from the top edge: a tab at 28 gives (28 - 7) / 21 + 1 = 2. Without tabs
    // the result is 0, which CreateSheet raises to 1.
    for (const RECT& r : TabRects(dc))
        rows = std::max<int>(rows, (r.top - kMargin) / kTabHeight + 1);
    return rows;
}

void CPropertySheet::PaintTabs()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    DrawFace(dc);
    ::EndPaint(m_hWnd, &ps);
}

// The face, the frame around the pages and their tabs, the current one raised.
void CPropertySheet::DrawFace(HDC dc)
{
    // All coordinates here are those of the sheet, even when the strip passes its own device
    // context; the strip moves the origin beforehand.
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    ::FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    if (!IsWizard()) {
        RECT frame = m_rectPage;
        ::InflateRect(&frame, 2, 2);
        ::DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
        const std::vector<RECT> tabs = TabRects(dc);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        // The current tab last: it stands over its neighbours and merges into the page.
        std::vector<size_t> order;
        for (size_t i = 0; i < tabs.size(); ++i)
            if (int(i) != m_nCurPage)
                order.push_back(i);
        if (m_nCurPage >= 0 && size_t(m_nCurPage) < tabs.size())
            order.push_back(size_t(m_nCurPage));
        for (size_t i : order) {
            const bool current = int(i) == m_nCurPage;
            RECT t = tabs[i];
            // The current tab is 2 pixels wider on each side and reaches 2 further down, over the
            // frame's edge, while the others start 2 lower. Drawn last, it seems to lie in front
            // of them.
            if (!current)
                t.top += 2;
            else
                ::InflateRect(&t, 2, 0);
            t.bottom += current ? 2 : 0;
            ::FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
            ::DrawEdge(dc, &t, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
            const CString title = TabTitle(*m_pages[i]);
            ::DrawTextW(dc, title.GetString(), title.GetLength(), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            // The strip is tested as well because with no focus and no strip both handles are null
            // and would compare equal.
            if (current && ::GetFocus() == TabStrip() && TabStrip()) {
                RECT f = tabs[i];
                ::InflateRect(&f, -3, -3);
                f.top += 1;
                ::DrawFocusRect(dc, &f);
            }
        }
        SelectObject(dc, old);
    }
}

HWND CPropertySheet::TabStrip() const
{
    return m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, kTabStripId) : nullptr;
}

BOOL CPropertySheet::TakeTabMnemonic(WCHAR c)
{
    // Control characters and the space are no mnemonics. TRUE from this method means the key was
    // used, even if a page then refused the change.
    if (IsWizard() || c <= u' ')
        return FALSE;
    const WCHAR want[2] = {c, 0};
    for (int i = 0; i < GetPageCount(); ++i) {
        const CString title = TabTitle(*m_pages[size_t(i)]);
        for (int k = 0; k + 1 < title.GetLength(); ++k) {
            if (title[k] != u'&')
                continue;
            // A doubled ampersand stands for a plain one and both are passed over, so in "A && &B"
            // the mnemonic is B.
            if (title[k + 1] == u'&') {
                ++k;
                continue;
            }
            // One-letter strings let lstrcmpiW compare without regard to case. The first mnemonic
            // of a title decides; if it differs, the search goes on with the next page.
            const WCHAR got[2] = {title[k + 1], 0};
            if (lstrcmpiW(got, want) != 0)
                break;
            if (ChangePage(i))
                ::InvalidateRect(m_hWnd, nullptr, TRUE);
            return TRUE;
        }
    }
    return FALSE;
}

// The strip draws the sheet's face under it, takes the arrow keys, and hands clicks to the
// sheet, which shows the tab's page.
LRESULT CALLBACK CPropertySheet::TabStripProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Looked up anew for each message. It is null when the parent has no sheet object attached, so
    // the branches below test it before use.
    auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(hWnd)));
    // Where the strip lies in the sheet's client area.
    auto origin = [&] {
        POINT at{0, 0};
        ::MapWindowPoints(hWnd, ::GetParent(hWnd), &at, 1);
        return at;
    };
    switch (message) {
    case WM_GETDLGCODE:
        // Keeps the dialog manager from using the arrow keys to move the focus, so that they
        // arrive below as WM_KEYDOWN.
        return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        // Reports the background as done, since WM_PAINT fills the whole area anyway and a
        // separate erase would flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hWnd, &ps);
        if (sheet != nullptr) {
            // DrawFace works in the sheet's coordinates, so the origin is shifted by the strip's
            // position: with the strip at (7, 0), the sheet's point (7, 28) falls on (0, 28) of
            // the strip.
            const POINT at = origin();
            ::OffsetViewportOrgEx(dc, -at.x, -at.y, nullptr);
            sheet->DrawFace(dc);
        }
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ::InvalidateRect(hWnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        ::SetFocus(hWnd);
        if (sheet != nullptr) {
            // The click is sent on in the sheet's coordinates, where DefWindowProc finds the tab:
            // (10, 12) in a strip at (7, 0) becomes (17, 12).
            const POINT at = origin();
            sheet->SendMessage(WM_LBUTTONDOWN, wParam,
                               MAKELPARAM(GET_X_LPARAM(lParam) + at.x, GET_Y_LPARAM(lParam) + at.y));
        }
        return 0;
    case WM_KEYDOWN: {
        if (sheet == nullptr || sheet->GetPageCount() == 0)
            break;
        // Without a current page the keys count from the first one. The arrow keys stop at both
        // ends, while Ctrl+Tab in PreTranslateMessage wraps round.
        const int count = sheet->GetPageCount(), current = std::max(0, sheet->m_nCurPage);
        int to = current;
        switch (UINT(wParam)) {
        case VK_LEFT: case VK_UP: to = std::max(0, current - 1); break;
        case VK_RIGHT: case VK_DOWN: to = std::min(count - 1, current + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count - 1; break;
        default: break;
        }
        if (to != current && sheet->ChangePage(to))
            ::InvalidateRect(sheet->m_hWnd, nullptr, TRUE);
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Done before CWnd handles the message, because the handle is still in m_hWnd at this point.
    if (message == WM_NCDESTROY)
        qvmfc::UnregisterDialogWindow(m_hWnd);
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg == nullptr || m_hWnd == nullptr || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST ||
        (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)))
        return FALSE;
    const UINT key = UINT(pMsg->wParam);
    // Ctrl+Tab and Ctrl+Page Up or Down are taken before the dialog manager sees them, as it would
    // treat Tab as a move of the focus. They are used up even if a page refuses the change.
    if (pMsg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0 && !IsWizard() &&
        (key == VK_TAB || key == VK_PRIOR || key == VK_NEXT) && GetPageCount() > 1) {
        const bool back = key == VK_PRIOR || (key == VK_TAB && ::GetKeyState(VK_SHIFT) < 0);
        const int count = GetPageCount();
        // Going back adds count - 1 so that the remainder never gets negative: from page 0 of 3 it
        // is (0 + 2) % 3 = 2.
        const int to = ((m_nCurPage < 0 ? 0 : m_nCurPage) + (back ? count - 1 : 1)) % count;
        if (ChangePage(to))
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    }
    // A sheet that is a control of another dialog leaves the other keys to that one.
    if (qvmfc::DialogOfControl(m_hWnd) != m_hWnd)
        return FALSE;
    if (qvmfc::DialogMessage(m_hWnd, *pMsg, !(GetStyle() & WS_CHILD)))
        return TRUE;
    // A mnemonic no control of the page has may be a tab's: Alt+letter, or the letter alone
    // while the tabs have the focus.
    if (pMsg->message == WM_SYSCHAR || (pMsg->message == WM_CHAR && ::GetFocus() == TabStrip() &&
                                        ::GetKeyState(VK_CONTROL) >= 0))
        return TakeTabMnemonic(WCHAR(pMsg->wParam));
    return FALSE;
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog manager gets the first look, but only from the point in CreateSheet where its
    // state is made.
    if (LRESULT result = 0;
        m_dialogState && m_hWnd && qvmfc::DefDialogMessage(m_hWnd, *m_dialogState, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_PAINT:
        PaintTabs();
        return 0;
    case WM_LBUTTONDOWN: {
        // A click on a page's tab shows the page.
        HDC dc = ::GetDC(m_hWnd);
        const std::vector<RECT> tabs = TabRects(dc);
        ::ReleaseDC(m_hWnd, dc);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The rectangles were taken before the change. Switching to a page in another row moves
        // the rows, and the tests still go by what the user saw when clicking.
        for (size_t i = 0; i < tabs.size(); ++i)
            if (::PtInRect(&tabs[i], at) && int(i) != m_nCurPage) {
                ChangePage(int(i));
                ::InvalidateRect(m_hWnd, nullptr, TRUE);
            }
        return 0;
    }
    case PSM_SETCURSEL: {
        int index = int(wParam);
        // The pointer is only compared with the pages in the list. An unknown one becomes -1, for
        // which ChangePage returns FALSE.
        if (lParam != 0) // a page's handle given instead of an index
            index = GetPageIndex(reinterpret_cast<CPropertyPage*>(lParam));
        const BOOL ok = ChangePage(index);
        UpdateWizardButtons();
        return ok;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
        for (CPropertyPage* p : m_pages) {
            // A handle that belongs to none of the pages changes no mark.
            if (p->m_hWnd == reinterpret_cast<HWND>(wParam))
                p->m_bChanged = message == PSM_CHANGED;
        }
        UpdateApplyButton();
        return 0;
    case PSM_APPLY:
        return KillActive() && ApplyAll(FALSE);
    case PSM_CANCELTOCLOSE:
        if (HWND ok = ::GetDlgItem(m_hWnd, IDOK))
            ::SetWindowTextW(ok, u"Close");
        if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL))
            ::EnableWindow(cancel, FALSE);
        return 0;
    case PSM_QUERYSIBLINGS:
        for (CPropertyPage* p : m_pages) {
            if (p->m_hWnd != nullptr)
                if (LRESULT r = ::SendMessageW(p->m_hWnd, PSM_QUERYSIBLINGS, wParam, lParam))
                    return r;
        }
        return 0;
    case PSM_SETWIZBUTTONS:
        m_dwWizButtons = DWORD(lParam);
        UpdateWizardButtons();
        return 0;
    case PSM_PRESSBUTTON: {
        // In the order of the PSBTN_ constants, which are the indexes sent here: PSBTN_OK is 3 and
        // gives IDOK. A negative index from PressButton turns into a huge WPARAM and is rejected
        // with the ones too large.
        static const int ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
        if (wParam >= std::size(ids))
            return FALSE;
        // OnButton makes the same test but says nothing; checking here lets the sender learn that
        // the button was not pressed.
        HWND button = ::GetDlgItem(m_hWnd, ids[wParam]);
        if (button == nullptr || !::IsWindowEnabled(button))
            return FALSE;
        OnButton(ids[wParam]);
        return TRUE;
    }
    case PSM_GETCURRENTPAGEHWND: {
        CPropertyPage* page = GetPage(m_nCurPage);
        return reinterpret_cast<LRESULT>(page ? page->m_hWnd : nullptr);
    }
    case PSM_SETTITLEW:
        m_strCaption = reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        m_psh.pszCaption = m_strCaption.GetString();
        ::SetWindowTextW(m_hWnd, m_strCaption.GetString());
        return 0;
    case PSM_SETFINISHTEXTW:
        if (HWND finish = ::GetDlgItem(m_hWnd, ID_WIZFINISH))
            ::SetWindowTextW(finish, reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : u"");
        return 0;
    case WM_CLOSE:
        // Closing the window counts as pressing Cancel, so the current page can refuse it.
        OnButton(IDCANCEL);
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    if (m_hWnd != nullptr)
        return FALSE;
    if (dwStyle == DWORD(-1))
        dwStyle = WS_SYSMENU | WS_POPUP | WS_CAPTION | kDsModalFrame | WS_VISIBLE;
    m_pParentWnd = pParentWnd;
    // Set before CreateSheet, which hides the buttons of an embedded modeless sheet, and before
    // anything can call EndDialog, which destroys a modeless sheet directly.
    m_bModeless = TRUE;
    if (!CreateSheet(pParentWnd ? pParentWnd->m_hWnd : nullptr, dwStyle, dwExStyle))
        return FALSE;
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

CWnd* CPropertySheet::GetDlgItem(int nID) const
{
    HWND h = m_hWnd ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    if (h == nullptr)
        return nullptr;
    // A control that already has an object gives that one. Otherwise a wrapper is made that the
    // sheet owns: the caller must not delete it or use it after DestroyWindow.
    if (CWnd* p = CWnd::FromHandle(h))
        return p;
    auto wrapper = std::make_unique<CWnd>();
    wrapper->Attach(h);
    m_items.push_back(std::move(wrapper));
    return m_items.back().get();
}

BOOL CPropertySheet::DestroyWindow()
{
    // The wrappers let go of their handles first, because a CWnd that still has a window destroys
    // it when it is deleted. The controls themselves go with the sheet.
    for (auto& w : m_items)
        w->Detach();
    m_items.clear();
    return CWnd::DestroyWindow();
}

// The button a headless run presses when the script has no answer: OK, or in a wizard Finish if it
// is enabled and Next until then.
int CPropertySheet::DefaultButton() const
{
    if (!IsWizard())
        return IDOK;
    HWND finish = ::GetDlgItem(m_hWnd, ID_WIZFINISH);
    return finish && ::IsWindowEnabled(finish) ? ID_WIZFINISH : ID_WIZNEXT;
}

HWND CPropertySheet::FindPageControl(int nID)
{
    auto find = [nID](CPropertyPage* p) { return p->m_hWnd ? ::GetDlgItem(p->m_hWnd, nID) : nullptr; };
    // The page in view comes first, since several pages may have a control with the same id.
    if (CPropertyPage* active = GetPage(m_nCurPage))
        if (HWND h = find(active))
            return h;
    for (CPropertyPage* p : m_pages)
        if (HWND h = find(p))
            return h;
    // Pages not shown yet are made (hidden) until one has the control.
    for (int i = 0; i < GetPageCount(); ++i) {
        // A page made here stays made, so OnOKButton and ApplyAll include it from now on although
        // it was never shown.
        if (m_pages[size_t(i)]->m_hWnd == nullptr && CreatePage(i))
            if (HWND h = find(m_pages[size_t(i)]))
                return h;
    }
    // Last, a control of a dialog the page hosts (a COM property page's own window).
    struct Search {
        int id;
        HWND found;
    } search{nID, nullptr};
    // EnumChildWindows also reaches windows nested deeper, which GetDlgItem does not. The callback
    // captures nothing, so the search travels in lParam; FALSE stops the walk at the first match.
    auto visit = [](HWND h, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        if (::GetDlgCtrlID(h) != s->id)
            return TRUE;
        s->found = h;
        return FALSE;
    };
    for (CPropertyPage* p : m_pages) {
        if (p->m_hWnd)
            ::EnumChildWindows(p->m_hWnd, visit, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
    }
    return nullptr;
}

BOOL CPropertySheet::AnswerFromScript(bool first)
{
    std::u16string caption = m_strCaption.GetString();
    HeadlessAnswer a;
    const bool scripted = HeadlessScriptTake(caption, caption, &a);
    // The default button is pressed once at most. If the sheet is still open after that and the
    // script has nothing more, FALSE says there is no answer instead of pressing the same button
    // again.
    if (!scripted && !first)
        return FALSE;
    const int button = scripted ? a.button : DefaultButton();
    if (scripted) {
        // The values go into the controls before the button is pressed, so that the saving done by
        // OK picks them up. One that cannot be set is logged and the rest go on.
        for (const auto& [id, value] : a.values) {
            if (!AfxSetControlValueForTesting(FindPageControl(id), value))
                HeadlessLog(u"Property sheet \"" + caption + u"\": control " + ButtonName(id) +
                            u" does not take \"" + value + u"\"");
        }
    }
    HeadlessEcho(u"Property sheet \"" + caption + u"\" -> " + ButtonName(button) +
                (scripted ? u" (scripted)" : u" (default)"));
    // A button of a page (not of the sheet) is pressed on its page.
    HWND hButton = ::GetDlgItem(m_hWnd, button);
    // The press is posted, to be handled after this method has returned, and carries the button's
    // handle because OnCommand checks it. If neither the sheet nor a page has the button, the
    // handle is null and the sheet takes no action.
    HWND hPageButton = hButton == nullptr ? FindPageControl(button) : nullptr;
    if (hPageButton != nullptr)
        ::PostMessageW(::GetParent(hPageButton), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(hPageButton));
    else
        PostMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
    return TRUE;
}

INT_PTR CPropertySheet::DoModal()
{
    // A sheet that is already open cannot be run again; -1 is also the result when it cannot be
    // created.
    if (m_hWnd != nullptr)
        return -1;
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (parent == nullptr && AfxGetApp() && AfxGetApp()->m_pMainWnd)
        parent = AfxGetApp()->m_pMainWnd->m_hWnd;
    m_bModeless = FALSE;
    const DWORD style = WS_SYSMENU | WS_POPUP | WS_CAPTION | kDsModalFrame;
    if (!CreateSheet(parent, style, 0))
        return -1;
    const // The owner is the parent's top-level window, disabled while the dialog runs.
    HWND owner = parent ? ::GetAncestor(parent, GA_ROOT) : nullptr;
    // EnableWindow tells whether the window was disabled before. If so, an outer dialog or the
    // program did that, and it must not be enabled at the end.
    BOOL parentWasDisabled = owner ? ::EnableWindow(owner, FALSE) : FALSE;
    ShowWindow(SW_SHOWNORMAL);

    qvmfc::RunHeadlessModalLoop(
        *this, [this] { return m_bModalEnded; }, [this](bool first) { return AnswerFromScript(first); },
        [this](bool noAnswer) {
            if (noAnswer) {
                HeadlessLog(u"Property sheet \"" + std::u16string(m_strCaption.GetString()) +
                            u"\" -> Cancel (no answer)");
                OnCancelButton();
            }
            // Even the Cancel above can be refused by a page through PSN_QUERYCANCEL. The sheet is
            // then ended regardless, so that the modal run does not hang.
            if (!m_bModalEnded)
                EndDialog(IDCANCEL);
        });
    // The owner is enabled before the sheet goes, since otherwise Windows could not activate it
    // and would bring another window to the front. It may itself have been destroyed during the
    // loop.
    if (owner && !parentWasDisabled && ::IsWindow(owner))
        ::EnableWindow(owner, TRUE);
    // Only now are the pages' windows destroyed; the values they saved remain in the page objects
    // for the caller.
    DestroyPages();
    if (m_hWnd != nullptr)
        DestroyWindow();
    return m_nModalResult;
}
