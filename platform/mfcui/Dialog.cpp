#include "platform/mfcui/Dialog.h"

#include "platform/mfc/AfxResource.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/internal/CommonControl.h"
#include "platform/mfcui/internal/DialogManager.h"
#include "platform/mfcui/internal/DialogTemplate.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/TestInput.h"
#include "platform/win/Resource.h"
#include "platform/win/WString.h"

#include <span>
#include <utility>
#include <string>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

constexpr DWORD kDsModalFrame = 0x80, kDsControl = 0x400;

std::u16string buttonName(int id)
{
    switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    default: {
        std::string n = std::to_string(id);
        return std::u16string(n.begin(), n.end());
    }
    }
}

} // namespace

// ---- CDataExchange ----

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (h == nullptr)
        AfxThrowInvalidArgException();
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_idLastControl != 0 && m_pDlgWnd)
        ::SetFocus(::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl));
    AfxThrowUserException();
}

// ---- CDialog ----

CDialog::CDialog() : m_lpszTemplateName(nullptr), m_pParentWnd(nullptr) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_pParentWnd(pParentWnd)
{
    m_nIDHelp = nIDTemplate;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(nullptr), m_pParentWnd(pParentWnd)
{
    m_strTemplateName = IS_INTRESOURCE(lpszTemplateName) || !lpszTemplateName ? u"" : lpszTemplateName;
    m_lpszTemplateName = IS_INTRESOURCE(lpszTemplateName) ? lpszTemplateName : m_strTemplateName.GetString();
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = UINT(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName)));
}

CDialog::~CDialog()
{
    ReleaseItems();
    if (m_hWnd != nullptr)
        DestroyWindow();
    ReleaseDialogFont();
}

BOOL CDialog::CreateFromTemplate(HWND hWndParent)
{
    if (m_lpszTemplateName == nullptr || !AfxRegisterControlClasses())
        return FALSE;
    qvmfc::DialogTemplate t;
    if (!qvmfc::LoadDialogTemplate(m_hResourceModule, m_lpszTemplateName, t))
        return FALSE;
    ReleaseDialogFont();
    m_strCaption = t.caption.c_str();
    m_hDialogFont = qvmfc::CreateDialogFont(t);
    m_baseUnits = qvmfc::DialogBaseUnits(m_hDialogFont);
    m_dialogState = std::make_unique<qvmfc::DialogManagerState>();
    DWORD style = t.style & ~DWORD(WS_VISIBLE | 0xFFFF); // DS_* bits are the dialog manager's
    DWORD exStyle = t.exStyle;
    if (t.style & kDsModalFrame)
        exStyle |= WS_EX_DLGMODALFRAME;
    // A dialog inside another is one of its controls: the Tab keys go through its controls.
    if ((t.style & kDsControl) || (style & WS_CHILD))
        exStyle |= WS_EX_CONTROLPARENT;
    // The template gives the client area; the frame goes around it.
    const RECT place = qvmfc::DialogUnitsToPixels(RECT{t.x, t.y, t.cx, t.cy}, m_baseUnits);
    RECT frame{0, 0, place.right, place.bottom};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The face of a dialog is the button face, as the dialog manager paints it.
    if (!CreateEx(exStyle, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                  t.caption.c_str(), style, place.left, place.top, frame.right - frame.left,
                  frame.bottom - frame.top, hWndParent, nullptr))
        return FALSE;
    qvmfc::RegisterDialogWindow(m_hWnd);
    if (m_hDialogFont)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hDialogFont), FALSE);
    m_dialogState->defId = IDOK;
    for (const qvmfc::DialogItemTemplate& it : t.items) {
        const RECT at = qvmfc::DialogUnitsToPixels(RECT{it.x, it.y, it.cx, it.cy}, m_baseUnits);
        HWND h = CreateWindowExW(it.exStyle, it.cls.c_str(), it.text.c_str(), it.style | WS_CHILD, at.left, at.top,
                                 at.right, at.bottom, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(WORD(it.id))), nullptr, nullptr);
        if (h == nullptr) {
            DestroyWindow();
            return FALSE;
        }
        if (m_hDialogFont)
            ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hDialogFont), FALSE);
        if (lstrcmpiW(it.cls.c_str(), u"Button") == 0 && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            m_dialogState->defId = int(WORD(it.id));
    }
    HWND first = qvmfc::NextDialogTabItem(m_hWnd, nullptr, false);
    const LRESULT setFocus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), m_lInitParam);
    if (m_hWnd != nullptr && m_dialogState)
        qvmfc::DialogInitialFocus(m_hWnd, *m_dialogState, setFocus != 0);
    return m_hWnd != nullptr;
}

void CDialog::ReleaseDialogFont()
{
    if (m_hWnd != nullptr)
        qvmfc::UnregisterDialogWindow(m_hWnd);
    if (m_hDialogFont != nullptr)
        ::DeleteObject(std::exchange(m_hDialogFont, nullptr));
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (lpRect != nullptr && m_hWnd != nullptr)
        *lpRect = qvmfc::DialogUnitsToPixels(*lpRect, m_baseUnits);
}

INT_PTR CDialog::DoModal()
{
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (parent == nullptr && AfxGetApp() && AfxGetApp()->m_pMainWnd)
        parent = AfxGetApp()->m_pMainWnd->m_hWnd;
    m_bModalEnded = FALSE;
    m_nModalResult = -1;
    if (!CreateFromTemplate(parent))
        return -1;
    // The owner is the parent's top-level window, disabled while the dialog runs.
    HWND owner = parent ? ::GetAncestor(parent, GA_ROOT) : nullptr;
    BOOL parentWasDisabled = owner ? ::EnableWindow(owner, FALSE) : FALSE;
    ShowWindow(SW_SHOWNORMAL);

    qvmfc::RunHeadlessModalLoop(
        *this, [this] { return m_bModalEnded; }, [this](bool first) { return AnswerFromScript(first); },
        [this](bool noAnswer) {
            if (noAnswer) {
                HeadlessEcho(u"Dialog \"" + std::u16string(m_strCaption.GetString()) + u"\" -> Cancel (no answer)");
                OnCancel();
            }
            if (!m_bModalEnded)
                EndDialog(IDCANCEL);
        });
    if (owner && !parentWasDisabled && ::IsWindow(owner))
        ::EnableWindow(owner, TRUE);
    if (m_hWnd != nullptr)
        DestroyWindow();
    return m_nModalResult;
}

namespace {
// A control of the dialog by id: a direct child first, else a descendant (the controls of
// child dialogs the dialog holds, as pages), one on a shown page before one on a hidden page.
HWND FindScriptControl(HWND hDlg, int id)
{
    if (HWND h = ::GetDlgItem(hDlg, id))
        return h;
    struct Search {
        int id;
        HWND shown = nullptr;
        HWND hidden = nullptr;
    } search{id};
    ::EnumChildWindows(
        hDlg,
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (::GetDlgCtrlID(h) != s->id)
                return TRUE;
            HWND& slot = (::GetWindowLongW(::GetParent(h), GWL_STYLE) & WS_VISIBLE) ? s->shown : s->hidden;
            if (slot == nullptr)
                slot = h;
            return s->shown == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.shown != nullptr ? search.shown : search.hidden;
}
} // namespace

BOOL CDialog::AnswerFromScript(bool first)
{
    std::u16string name;
    if (IS_INTRESOURCE(m_lpszTemplateName)) {
        std::string n = std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName)));
        name.assign(1, u'#');
        name.append(n.begin(), n.end());
    } else {
        name = m_lpszTemplateName;
    }
    std::u16string caption = m_strCaption.GetString();
    HeadlessAnswer a;
    bool scripted = HeadlessScriptTake(name, caption, &a);
    if (!scripted && !first)
        return FALSE;
    int button = IDOK;
    if (!scripted) {
        const LRESULT def = SendMessage(DM_GETDEFID);
        if (HIWORD(def) == DC_HASDEFID)
            button = LOWORD(def);
    } else {
        button = a.button;
    }
    if (scripted) {
        for (const auto& [id, value] : a.values) {
            HWND h = FindScriptControl(m_hWnd, id);
            if (!AfxSetControlValueForTesting(h, value))
                HeadlessLog(u"Dialog \"" + caption + u"\": control " + buttonName(id) + u" does not take \"" + value +
                            u"\"");
        }
    }
    HeadlessEcho(u"Dialog \"" + caption + u"\" -> " + buttonName(button) + (scripted ? u" (scripted)" : u" (default)"));
    // A button of a child dialog (a page the dialog holds) is pressed there.
    HWND hButton = ::GetDlgItem(m_hWnd, button);
    HWND hNested = hButton == nullptr ? FindScriptControl(m_hWnd, button) : nullptr;
    if (hNested != nullptr)
        ::PostMessageW(::GetParent(hNested), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(hNested));
    else
        PostMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_strTemplateName = IS_INTRESOURCE(lpszTemplateName) || !lpszTemplateName ? u"" : lpszTemplateName;
    m_lpszTemplateName = IS_INTRESOURCE(lpszTemplateName) ? lpszTemplateName : m_strTemplateName.GetString();
    m_pParentWnd = pParentWnd;
    if (!CreateFromTemplate(pParentWnd ? pParentWnd->m_hWnd : nullptr))
        return FALSE;
    if (GetStyle() & WS_VISIBLE)
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

BOOL CDialog::DestroyWindow()
{
    ReleaseItems();
    return CWnd::DestroyWindow();
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg == nullptr || m_hWnd == nullptr || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    // A dialog that is a control of another leaves the keys to that one.
    if (qvmfc::DialogOfControl(m_hWnd) != m_hWnd)
        return FALSE;
    // A pane inside another window leaves Enter and Escape to that window.
    return qvmfc::DialogMessage(m_hWnd, *pMsg, !(GetStyle() & WS_CHILD));
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bModalEnded = TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    TRY
        DoDataExchange(&dx);
        return TRUE;
    CATCH(CUserException, e)
        return FALSE;
    END_CATCH
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    if (message == WM_CLOSE) {
        OnCancel();
        return 0;
    }
    if (message == WM_NCDESTROY) {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        ReleaseDialogFont(); // the controls are gone before the dialog
        return r;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (m_dialogState && m_hWnd && qvmfc::DefDialogMessage(m_hWnd, *m_dialogState, message, wParam, lParam, &result))
        return result;
    if (message == WM_GETFONT && m_hDialogFont)
        return reinterpret_cast<LRESULT>(m_hDialogFont);
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    if (LOWORD(wParam) == IDOK) {
        OnOK();
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

CWnd* CDialog::GetDlgItem(int nID) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (h == nullptr)
        return nullptr;
    if (CWnd* p = CWnd::FromHandle(h))
        return p;
    auto wrapper = std::make_unique<CWnd>();
    wrapper->Attach(h);
    m_items.push_back(std::move(wrapper));
    return m_items.back().get();
}

void CDialog::ReleaseItem(HWND hWnd)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if ((*it)->m_hWnd == hWnd) {
            (*it)->Detach();
            m_items.erase(it);
            return;
        }
}

void CDialog::ReleaseItems()
{
    for (auto& w : m_items)
        w->Detach();
    m_items.clear();
}

void CDialog::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (HWND h = ::GetDlgItem(m_hWnd, nID))
        ::SetWindowTextW(h, lpszString ? lpszString : u"");
}

int CDialog::GetDlgItemText(int nID, CString& rString) const
{
    rString = u"";
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (h == nullptr)
        return 0;
    std::u16string buf(size_t(::GetWindowTextLengthW(h)) + 1, u'\0');
    int n = ::GetWindowTextW(h, buf.data(), int(buf.size()));
    buf.resize(size_t(n < 0 ? 0 : n));
    rString = buf.c_str();
    return rString.GetLength();
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (HWND h = ::GetDlgItem(m_hWnd, nIDButton))
        ::SendMessageW(h, BM_SETCHECK, nCheck, 0);
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const
{
    HWND h = ::GetDlgItem(m_hWnd, nIDButton);
    return h ? UINT(::SendMessageW(h, BM_GETCHECK, 0, 0)) : 0;
}

// ---- DDX / DDV ----

namespace {

CString windowText(HWND h)
{
    std::u16string buf(size_t(GetWindowTextLengthW(h)) + 1, u'\0');
    int n = GetWindowTextW(h, buf.data(), int(buf.size()));
    buf.resize(size_t(n < 0 ? 0 : n));
    return CString(buf.c_str());
}

// An edit that already shows the value is left alone, so that filling a dialog again sends no
// EN_CHANGE for a field nobody changed.
void setTextIfChanged(HWND h, const CString& value)
{
    if (windowText(h) != value)
        SetWindowTextW(h, value.GetString());
}

bool isRadioButton(HWND h)
{
    WCHAR cls[16] = {};
    GetClassNameW(h, cls, 16);
    DWORD type = DWORD(GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK;
    return lstrcmpiW(cls, u"Button") == 0 && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

} // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = windowText(h);
    else
        setTextIfChanged(h, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString text = windowText(h);
        int parsed = 0;
        if (!qvcc::ParseInt(text.GetString(), &parsed)) {
            AfxMessageBox(u"Please enter an integer.", MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = parsed;
    } else {
        std::string n = std::to_string(value);
        setTextIfChanged(h, CString(std::u16string(n.begin(), n.end()).c_str()));
    }
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = int(SendMessageW(h, BM_GETCHECK, 0, 0));
    else
        SendMessageW(h, BM_SETCHECK, WPARAM(value), 0);
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND r = h; r; r = GetWindow(r, GW_HWNDNEXT)) {
        if (r != h && (GetWindowLongW(r, GWL_STYLE) & WS_GROUP))
            break;
        if (!isRadioButton(r))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (SendMessageW(r, BM_GETCHECK, 0, 0) == BST_CHECKED && value == -1)
                value = index;
        } else {
            SendMessageW(r, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = int(SendMessageW(h, CB_GETCURSEL, 0, 0));
    else
        SendMessageW(h, CB_SETCURSEL, WPARAM(index), 0);
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd != nullptr)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    // A wrapper that GetDlgItem made stands aside for the real object.
    if (auto* dlg = dynamic_cast<CDialog*>(pDX->m_pDlgWnd))
        dlg->ReleaseItem(h);
    if (!rControl.SubclassWindow(h))
        AfxThrowNotSupportedException();
}

void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = int(SendMessageW(h, TBM_GETPOS, 0, 0));
    else
        SendMessageW(h, TBM_SETPOS, TRUE, value);
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString prompt;
    prompt.Format(u"Please enter an integer between %d and %d.", minVal, maxVal);
    AfxMessageBox(prompt.GetString(), MB_ICONEXCLAMATION);
    pDX->Fail();
}
