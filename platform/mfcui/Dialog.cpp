#include "platform/mfcui/Dialog.h"

#include "platform/mfc/AfxResource.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/mfcui/internal/CommonControl.h"
#include "platform/user/TestInput.h"
#include "platform/win/Resource.h"
#include "platform/win/WString.h"

#include <span>
#include <string>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// Reads a DLGTEMPLATEEX field by field; a read past the end yields 0 and sets `bad`.
struct Cursor {
    std::span<const BYTE> data;
    size_t pos = 0;
    bool bad = false;

    DWORD read(size_t n)
    {
        if (n > data.size() - pos) {
            bad = true;
            pos = data.size();
            return 0;
        }
        DWORD v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= DWORD(data[pos + i]) << (8 * i);
        pos += n;
        return v;
    }
    WORD word() { return WORD(read(2)); }
    DWORD dword() { return read(4); }
    short shortValue() { return short(read(2)); }
    void align4()
    {
        size_t to = (pos + 3) & ~size_t(3);
        if (to > data.size())
            bad = true;
        pos = to > data.size() ? data.size() : to;
    }
    std::u16string sz()
    {
        std::u16string s;
        for (;;) {
            WORD c = word();
            if (bad || c == 0)
                return s;
            s.push_back(char16_t(c));
        }
    }
    // A name or an ordinal (0xFFFF then a WORD): ordinal returned, else 0 with `text` set.
    WORD szOrOrd(std::u16string& text)
    {
        WORD first = word();
        if (first == 0xFFFF)
            return word();
        text.clear();
        if (first != 0) {
            text.push_back(char16_t(first));
            text += sz();
        }
        return 0;
    }
};

struct ItemTemplate {
    DWORD exStyle, style;
    short x, y, cx, cy;
    DWORD id;
    std::u16string cls, text;
};

struct DialogTemplate {
    DWORD exStyle, style;
    short x, y, cx, cy;
    std::u16string caption;
    std::vector<ItemTemplate> items;
};

const char16_t* predefinedClass(WORD ordinal)
{
    switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return nullptr;
    }
}

bool parseTemplate(std::span<const BYTE> bytes, DialogTemplate& t)
{
    Cursor c{bytes};
    if (c.word() != 1 || c.word() != 0xFFFF)
        return false; // only the extended form is written by our resource compiler
    c.dword(); // help id
    t.exStyle = c.dword();
    t.style = c.dword();
    WORD count = c.word();
    t.x = c.shortValue(), t.y = c.shortValue(), t.cx = c.shortValue(), t.cy = c.shortValue();
    std::u16string menu, cls;
    c.szOrOrd(menu);
    c.szOrOrd(cls);
    t.caption = c.sz();
    if (t.style & 0x40) { // DS_SETFONT
        c.word(), c.word(), c.read(1), c.read(1);
        c.sz();
    }
    // Each item takes at least 24 bytes: the count is checked before anything is reserved.
    if (c.bad || size_t(count) * 24 > bytes.size() - c.pos)
        return false;
    for (WORD i = 0; i < count; ++i) {
        c.align4();
        ItemTemplate it;
        c.dword(); // help id
        it.exStyle = c.dword();
        it.style = c.dword();
        it.x = c.shortValue(), it.y = c.shortValue(), it.cx = c.shortValue(), it.cy = c.shortValue();
        it.id = c.dword();
        if (WORD ord = c.szOrOrd(it.cls)) {
            const char16_t* name = predefinedClass(ord);
            if (!name)
                return false;
            it.cls = name;
        }
        std::u16string title;
        if (c.szOrOrd(title) == 0)
            it.text = title;
        WORD extra = c.word();
        c.read(0);
        if (extra > bytes.size() - c.pos)
            return false;
        c.pos += extra;
        if (c.bad || it.cls.empty())
            return false;
        t.items.push_back(std::move(it));
    }
    return !c.bad;
}

// Dialog units to pixels with fixed base units (the headless system font).
int duX(int v) { return v * 6 / 4; }
int duY(int v) { return v * 13 / 8; }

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
}

BOOL CDialog::CreateFromTemplate(HWND hWndParent)
{
    if (m_lpszTemplateName == nullptr || !AfxRegisterControlClasses())
        return FALSE;
    HINSTANCE module =
        m_hResourceModule != nullptr ? m_hResourceModule : AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC res = FindResourceW(module, m_lpszTemplateName, RT_DIALOG);
    const auto* bytes = res ? static_cast<const BYTE*>(LockResource(LoadResource(module, res))) : nullptr;
    DialogTemplate t;
    if (!bytes || !parseTemplate({bytes, SizeofResource(module, res)}, t))
        return FALSE;
    m_strCaption = t.caption.c_str();
    DWORD style = t.style & ~DWORD(WS_VISIBLE | 0xFFFF); // DS_* bits are the dialog manager's
    // The face of a dialog is the button face, as the dialog manager paints it.
    if (!CreateEx(t.exStyle, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), t.caption.c_str(), style, duX(t.x), duY(t.y), duX(t.cx),
                  duY(t.cy), hWndParent, nullptr))
        return FALSE;
    m_nDefaultId = IDOK;
    for (const ItemTemplate& it : t.items) {
        HWND h = CreateWindowExW(it.exStyle, it.cls.c_str(), it.text.c_str(), it.style | WS_CHILD, duX(it.x),
                                 duY(it.y), duX(it.cx), duY(it.cy), m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(WORD(it.id))), nullptr, nullptr);
        if (h == nullptr) {
            DestroyWindow();
            return FALSE;
        }
        if (lstrcmpiW(it.cls.c_str(), u"Button") == 0 && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            m_nDefaultId = int(WORD(it.id));
    }
    SendMessage(WM_INITDIALOG, 0, m_lInitParam);
    return m_hWnd != nullptr;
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
    BOOL parentWasDisabled = parent ? ::EnableWindow(parent, FALSE) : FALSE;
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
    if (parent && !parentWasDisabled)
        ::EnableWindow(parent, TRUE);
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
    int button = scripted ? a.button : m_nDefaultId;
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
    return CWnd::WindowProc(message, wParam, lParam);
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
