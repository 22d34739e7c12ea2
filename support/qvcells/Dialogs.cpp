/*
 * Runs three dialogs: a function picker, a number format chooser and a password prompt. Each keeps
 * its result in members that are filled before EndDialog, so the caller can read them afterwards.
 * The number format chooser is split in two: CCNumberDialogEngine holds the format and one child
 * panel per category, and CCNumberDialog is a host window that forwards its events. InitData comes
 * first, DoInitDialog then builds the panels, each edit in a panel rebuilds the format and redraws
 * the preview, and ExtractData hands the format out.
 */
#include "support/qvcells/Dialogs.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "support/qvcells/Functions.h"

#include <algorithm>
#include <cstdlib>

namespace {

LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM w, LPARAM l)
{
    // A missing control answers 0, which for a selection query looks like row 0 and not like
    // "nothing selected". Code that must tell the two apart has to test GetDlgItem first, as
    // UpdateFormatMember does.
    HWND h = ::GetDlgItem(dlg, id);
    return h ? ::SendMessageW(h, msg, w, l) : 0;
}

int GetDlgItemTextW(HWND dlg, int id, LPWSTR buf, int n)
{
    HWND h = ::GetDlgItem(dlg, id);
    if (!h) {
        if (n > 0)
            buf[0] = 0;
        return 0;
    }
    return ::GetWindowTextW(h, buf, n);
}

void SetDlgItemTextW(HWND dlg, int id, LPCWSTR text)
{
    if (HWND h = ::GetDlgItem(dlg, id))
        ::SetWindowTextW(h, text);
}

void SetDlgItemInt(HWND dlg, int id, UINT v, BOOL)
{
    std::u16string t;
    for (char c : std::to_string(v))
        t.push_back(char16_t(c));
    SetDlgItemTextW(dlg, id, t.c_str());
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL)
{
    WCHAR buf[32];
    int n = GetDlgItemTextW(dlg, id, buf, 32);
    std::string s;
    for (int i = 0; i < n; ++i)
        if (buf[i] != u' ')
            s.push_back(char(buf[i] < 128 ? buf[i] : '?'));
    // Spaces were dropped above and characters beyond ASCII became '?', which fails the digit
    // test. With at most 6 digits left, stoul can neither throw nor overflow: "1 2" reads as 12,
    // while "1,5", "-1" and an empty field set *ok to FALSE.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 6) {
        *ok = FALSE;
        return 0;
    }
    *ok = TRUE;
    return UINT(std::stoul(s));
}

void CheckDlgButton(HWND dlg, int id, UINT state)
{
    SendDlgItemMessageW(dlg, id, BM_SETCHECK, state, 0);
}

UINT IsDlgButtonChecked(HWND dlg, int id)
{
    return UINT(SendDlgItemMessageW(dlg, id, BM_GETCHECK, 0, 0));
}

std::u16string LoadText(UINT id)
{
    const WCHAR* p = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and
    // returns its length. That text need not end in a null, so the string is built from the
    // length.
    int n = LoadStringW(QvcellsResourceHandle(), id, reinterpret_cast<LPWSTR>(&p), 0);
    return n > 0 && p ? std::u16string(p, size_t(n)) : std::u16string();
}

std::u16string ItemText(HWND dlg, int id)
{
    // Text longer than 511 characters is cut to fit, terminator included.
    WCHAR buf[512];
    int n = GetDlgItemTextW(dlg, id, buf, 512);
    return std::u16string(buf, size_t(n > 0 ? n : 0));
}

void AddItem(HWND dlg, int id, const std::u16string& text, bool combo)
{
    SendDlgItemMessageW(dlg, id, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int CurSel(HWND dlg, int id, bool combo)
{
    return int(SendDlgItemMessageW(dlg, id, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}

void SetSel(HWND dlg, int id, int index, bool combo)
{
    SendDlgItemMessageW(dlg, id, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index), 0);
}

} // namespace

HINSTANCE QvcellsResourceHandle()
{
    // Looked up once, on the first call. GetModuleHandleW takes no reference on the module, so
    // there is nothing to release.
    static HINSTANCE handle = [] {
        HMODULE m = GetModuleHandleW(u"support_qvcells");
        return m ? static_cast<HINSTANCE>(m) : static_cast<HINSTANCE>(nullptr);
    }();
    return handle;
}

// ---- the function picker ----

CCFunctionDialog::CCFunctionDialog(CWnd* parent, cells::CTX* ctx) : CDialog(IDD_CC_FUNCTION, parent), m_ctx(ctx)
{
    m_hResourceModule = QvcellsResourceHandle();
}

CCFunctionDialog::~CCFunctionDialog() = default;

BOOL CCFunctionDialog::OnInitDialog()
{
    HWND h = m_hWnd;
    // A row's position in the combo box is the category number that FillList compares with
    // GetCategory(), so the strings have to stay in this order. Row 0 stands for no filter.
    for (int k = 0; k < FC_COUNT; ++k)
        AddItem(h, IDC_CC_FNCATEGORY, LoadText(IDS_CC_CATEGORY_ALL + UINT(k)), true);
    SetSel(h, IDC_CC_FNCATEGORY, 0, true);
    // Reads the combo box selection, so it has to follow SetSel.
    FillList();
    return CDialog::OnInitDialog();
}

// Rebuilds the list for the chosen category. m_shown runs parallel to the rows of the list box:
// Selected() uses the row index directly as an index into it, so both have to be filled in the
// same order.
void CCFunctionDialog::FillList()
{
    HWND h = m_hWnd;
    SendDlgItemMessageW(h, IDC_CC_FNLIST, LB_RESETCONTENT, 0, 0);
    int cat = CurSel(h, IDC_CC_FNCATEGORY, true);
    m_shown.clear();
    CCFunc* const* table = GetBuiltInFunc();
    for (int i = 0; i < GetBuiltInFuncSize(); ++i)
        if (cat <= 0 || table[i]->GetCategory() == cat)
            m_shown.push_back(table[i]);
    // Orders names by UTF-16 code unit, without regard to locale.
    std::sort(m_shown.begin(), m_shown.end(), [](const CCFunc* a, const CCFunc* b) {
        return std::u16string_view(a->GetText()) < std::u16string_view(b->GetText());
    });
    for (const CCFunc* f : m_shown)
        AddItem(h, IDC_CC_FNLIST, f->GetText(), false);
    if (!m_shown.empty())
        SetSel(h, IDC_CC_FNLIST, 0, false);
    // Setting a list box selection from code sends no LBN_SELCHANGE, so the description has to be
    // refreshed here. With an empty list this clears it.
    ShowDescription();
}

const CCFunc* CCFunctionDialog::Selected() const
{
    int i = CurSel(m_hWnd, IDC_CC_FNLIST, false);
    // The list box reports -1 when no row is selected, which gives null here.
    return i >= 0 && size_t(i) < m_shown.size() ? m_shown[size_t(i)] : nullptr;
}

void CCFunctionDialog::ShowDescription()
{
    const CCFunc* f = Selected();
    SetDlgItemText(IDC_CC_FNDESC, f ? LoadText(f->GetDescriptionId()).c_str() : u"");
}

BOOL CCFunctionDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_CC_FNCATEGORY && code == CBN_SELCHANGE) {
        FillList();
        return TRUE;
    }
    if (id == IDC_CC_FNLIST && code == LBN_SELCHANGE) {
        ShowDescription();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CCFunctionDialog::OnOK()
{
    const CCFunc* f = Selected();
    // Without a selected function the dialog stays open and its results are left as they were.
    if (!f)
        return;
    char16_t sep = m_ctx ? m_ctx->GetLCTX().ListSeparator() : cells::user_LCTX().ListSeparator();
    // Argument names come separated by commas, and each comma is replaced by the list separator of
    // the context, or of the user's locale when there is no context. With ';' as separator, "a,b"
    // ends up as "(a;b)" after the function's name.
    std::u16string args = f->GetArgumentNames();
    for (char16_t& c : args)
        if (c == u',')
            c = sep;
    m_text = std::u16string(f->GetText()) + u"(" + args + u")";
    m_descId = f->GetDescriptionId();
    m_id = f->GetId();
    EndDialog(IDOK);
}

// ---- number formats ----

namespace {

// A category's option panel: what the user changes in it reaches the engine at once.
class NumberPanel final : public CDialog {
public:
    explicit NumberPanel(CCNumberDialogEngine& engine) : m_engine(engine) {}

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The base class handles the message first. The test of lParam below matters because a
        // menu command carries 0 in the high word, the same as BN_CLICKED, and an accelerator
        // carries 1, the same as LBN_SELCHANGE.
        const BOOL handled = CDialog::OnCommand(wParam, lParam);
        switch (HIWORD(wParam)) {
        case EN_CHANGE:
        case BN_CLICKED:
        case LBN_SELCHANGE: // CBN_SELCHANGE has the same value
            if (lParam != 0) // from a control, not a menu or an accelerator
                m_engine.OnPanelChanged();
            return TRUE;
        default: return handled;
        }
    }

private:
    // Not owned. The engine owns its panels through m_panels and so outlives them.
    CCNumberDialogEngine& m_engine;
};

} // namespace

CCNumberDialogEngine::CCNumberDialogEngine(cells::CTX& ctx) : m_ctx(ctx) {}
// Destroys the panel windows while their C++ objects still exist; m_panels frees the objects
// afterwards.
CCNumberDialogEngine::~CCNumberDialogEngine()
{
    for (auto& p : m_panels)
        if (p && p->m_hWnd)
            p->DestroyWindow();
}

int CCNumberDialogEngine::CategoryOf(const CCNumberFormat& f) const
{
    // Tested first, because a custom format belongs to the custom category whatever its type.
    // Types above NFT_BOOLEAN fall back to category 0.
    if (f.isCustomFormat())
        return CustomCategory;
    return f.getType() <= NFT_BOOLEAN ? f.getType() : 0;
}

// Call before DoInitDialog, which picks the first panel from these members. When the cells do not
// share one format, m_category is -1 and m_chosen is FALSE: panel edits are ignored and
// ExtractData returns FALSE until the user picks a category.
void CCNumberDialogEngine::InitData(const CCNumberFormat& format, BOOL uniform)
{
    m_format = format;
    m_custom = format.isCustomFormat();
    m_chosen = uniform;
    m_category = short(uniform ? CategoryOf(format) : -1);
}

BOOL CCNumberDialogEngine::ExtractData(CCNumberFormat& format) const
{
    // The caller's format is left untouched when nothing was chosen.
    if (!m_chosen)
        return FALSE;
    format = m_format;
    return TRUE;
}

BOOL CCNumberDialogEngine::DoInitDialog()
{
    CWnd* host = GetHostWnd();
    if (!host || !host->m_hWnd)
        return FALSE;
    HWND h = host->m_hWnd;
    for (int k = 0; k < CategoryCount; ++k)
        AddItem(h, IDC_CC_NFCATEGORIES, LoadText(IDS_CC_NFCATEGORY + UINT(k)), false);
    RECT place{};
    if (HWND ph = ::GetDlgItem(h, IDC_CC_NFPLACEHOLDER)) {
        ::GetWindowRect(ph, &place);
        POINT tl{place.left, place.top};
        ::ScreenToClient(h, &tl);
        // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives
        // screen ones. Only the corner is converted and the size is added back: a placeholder at
        // 300 to 500 on screen whose left edge maps to 20 becomes 20 to 220.
        place = RECT{tl.x, tl.y, tl.x + (place.right - place.left), tl.y + (place.bottom - place.top)};
    }
    m_panels.clear();
    // The index in m_panels is the category number, which ShowPanel relies on. If a panel can't be
    // created, those already stored stay in m_panels for the destructor to destroy.
    for (int k = 0; k < CategoryCount; ++k) {
        auto panel = std::make_unique<NumberPanel>(*this);
        panel->m_hResourceModule = QvcellsResourceHandle();
        if (!panel->Create(IDD_CC_NUMPANEL + UINT(k), host))
            return FALSE;
        panel->MoveWindow(&place, FALSE);
        panel->ShowWindow(SW_HIDE);
        m_panels.push_back(std::move(panel));
    }
    // Fill the option lists of every panel.
    for (auto& p : m_panels) {
        HWND ph = p->m_hWnd;
        // The row order of these lists is a contract with LoadPanel and UpdateFormatMember, which
        // work with row numbers only. Here bit 0 of the row means brackets and bit 1 means red, so
        // row 3 is both.
        if (::GetDlgItem(ph, IDC_CC_NFNEGATIVE))
            for (const char16_t* s : {u"-1234.10", u"(1234.10)", u"-1234.10 (red)", u"(1234.10) (red)"})
                AddItem(ph, IDC_CC_NFNEGATIVE, s, true);
        if (::GetDlgItem(ph, IDC_CC_NFCURRENCY)) {
            // A blank row comes first, so currency string i sits at row i + 1.
            AddItem(ph, IDC_CC_NFCURRENCY, u"", true);
            for (int i = 0; i < GetNumberLTStrings(); ++i)
                AddItem(ph, IDC_CC_NFCURRENCY, GetLTString(i), true);
        }
        if (::GetDlgItem(ph, IDC_CC_NFDATE))
            for (const char16_t* s : {u"3/14/2001", u"14/3/2001", u"14-Mar-01", u"14 March 2001", u"3/14/01 13:30"})
                AddItem(ph, IDC_CC_NFDATE, s, true);
        if (::GetDlgItem(ph, IDC_CC_NFTIME))
            for (const char16_t* s : {u"13:30", u"13:30:55", u"1:30 PM", u"1:30:55 PM"})
                AddItem(ph, IDC_CC_NFTIME, s, true);
    }
    // ShowPanel sets m_current, which LoadPanel writes to, so it has to run first.
    ShowPanel(m_custom ? int(CustomCategory) : int(m_category));
    if (m_current)
        LoadPanel(m_category);
    if (m_category >= 0)
        SetSel(h, IDC_CC_NFCATEGORIES, m_custom ? int(CustomCategory) : int(m_category), false);
    DrawPreview();
    return TRUE;
}

void CCNumberDialogEngine::ShowPanel(int category)
{
    if (m_current)
        m_current->ShowWindow(SW_HIDE);
    // A category out of range, such as -1, leaves no current panel, and the load and update
    // methods then do nothing.
    m_current = category >= 0 && size_t(category) < m_panels.size() ? m_panels[size_t(category)].get() : nullptr;
    if (m_current)
        m_current->ShowWindow(SW_SHOW);
}

void CCNumberDialogEngine::LoadPanel(int category)
{
    if (!m_current)
        return;
    // Filling an edit control raises EN_CHANGE, which comes back through OnPanelChanged. Without
    // this flag the half-filled panel would be read and would overwrite m_format. The guard object
    // clears the flag on every way out.
    m_loading = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    HWND p = m_current->m_hWnd;
    // One routine serves all the panels, since the helpers skip controls that a panel does not
    // have.
    SetDlgItemInt(p, IDC_CC_NFDECIMALS, m_format.GetPrecision(), FALSE);
    CheckDlgButton(p, IDC_CC_NFTHOUSANDS, m_format.GetCommas() ? BST_CHECKED : BST_UNCHECKED);
    SetSel(p, IDC_CC_NFNEGATIVE, (m_format.GetNegBr() ? 1 : 0) + (m_format.GetNegRed() ? 2 : 0), true);
    SetSel(p, IDC_CC_NFCURRENCY, m_format.getLTString() ? m_format.GetLTString() + 1 : 0, true);
    // The reverse of the switch in UpdateFormatMember. A time part decides first (row 4), then
    // month type 0 gives row 3 and 1 gives row 2; for other month types the month/day order picks
    // row 1 or 0.
    SetSel(p, IDC_CC_NFDATE, m_format.GetTime() ? 4 : m_format.GetMonthType() <= 1 ? (m_format.GetMonthType() ? 2 : 3)
                                                                                  : (m_format.GetMDOrder() ? 1 : 0),
           true);
    // Bit 0 is seconds and bit 1 the 12-hour clock, so "1:30:55 PM" is row 3.
    SetSel(p, IDC_CC_NFTIME, (m_format.GetTimeSeconds() ? 1 : 0) + (m_format.GetTimeRange() ? 0 : 2), true);
    if (category == CustomCategory)
        SetDlgItemTextW(p, IDC_CC_NFCUSTOM, m_format.convertToFormatString(&m_ctx.GetLCTX()).c_str());
}

// Builds a new format from the category's defaults and lays the panel's controls over it, so a
// property without a control takes the default and not its earlier value. Each control is looked
// up first, because a missing one would otherwise read as row 0 or unchecked.
void CCNumberDialogEngine::UpdateFormatMember()
{
    if (!m_current || m_category < 0)
        return;
    HWND p = m_current->m_hWnd;
    CCNumberFormat f;
    if (m_category == CustomCategory) {
        std::u16string text = ItemText(p, IDC_CC_NFCUSTOM);
        f.setCustomFormat(text.empty() ? u"General" : text);
        m_format = f;
        m_custom = TRUE;
        return;
    }
    m_custom = FALSE;
    f.SetDefault(m_category, &m_ctx.GetLCTX());
    if (::GetDlgItem(p, IDC_CC_NFDECIMALS)) {
        BOOL ok = FALSE;
        UINT d = GetDlgItemInt(p, IDC_CC_NFDECIMALS, &ok, FALSE);
        // An empty or unreadable field, as while the user is retyping it, keeps the default
        // precision. Larger numbers are capped, so 20 becomes 15.
        if (ok)
            f.setPrecision(BYTE(std::min<UINT>(d, 15)));
    }
    if (::GetDlgItem(p, IDC_CC_NFTHOUSANDS))
        f.setCommas(IsDlgButtonChecked(p, IDC_CC_NFTHOUSANDS) == BST_CHECKED);
    if (::GetDlgItem(p, IDC_CC_NFNEGATIVE)) {
        int neg = CurSel(p, IDC_CC_NFNEGATIVE, true);
        if (neg >= 0) {
            f.setNegBr(neg & 1);
            f.setNegRed(neg & 2);
        }
    }
    if (::GetDlgItem(p, IDC_CC_NFCURRENCY)) {
        int cur = CurSel(p, IDC_CC_NFCURRENCY, true);
        // Undoes the offset of the blank row: row 3 is currency string 2. String mode 2 is kept
        // and any other mode becomes 1.
        if (cur > 0)
            f.SetLTString(cur - 1, f.GetLTStringMode() == 2 ? 2 : 1);
    }
    if (::GetDlgItem(p, IDC_CC_NFDATE)) {
        // Row 0, or no selection, keeps the date layout that SetDefault chose.
        switch (CurSel(p, IDC_CC_NFDATE, true)) {
        case 1: f.setMDOrder(TRUE); break;
        case 2: f.setMonthType(1), f.setMDOrder(TRUE), f.setYearType(2), f.setDelimiter(u'-'); break;
        case 3: f.setMonthType(0), f.setMDOrder(TRUE), f.setDelimiter(u' '); break;
        case 4: f.setTime(TRUE), f.setYearType(2), f.setTimeSeconds(FALSE); break;
        default: break;
        }
    }
    if (::GetDlgItem(p, IDC_CC_NFTIME)) {
        int t = CurSel(p, IDC_CC_NFTIME, true);
        if (t >= 0) {
            f.setTimeSeconds(t & 1);
            f.setTimeRange(!(t & 2));
        }
    }
    m_format = f;
}

void CCNumberDialogEngine::DoOK()
{
    // Reads the panel once more, so the format is rebuilt from its controls even if no edit was
    // made. With no category chosen this does nothing.
    UpdateFormatMember();
}

void CCNumberDialogEngine::DoSelChangeNumberFormats()
{
    CWnd* host = GetHostWnd();
    if (!host)
        return;
    int sel = CurSel(host->m_hWnd, IDC_CC_NFCATEGORIES, false);
    if (sel < 0)
        return;
    m_category = short(sel);
    m_chosen = TRUE;
    m_custom = sel == CustomCategory;
    // Defaults are applied only on a real change of category, so picking the current one again
    // keeps its settings. Going to the custom category leaves m_format alone, and its panel then
    // opens with the format string of the previous choice.
    if (!m_custom && CategoryOf(m_format) != sel)
        m_format.SetDefault(sel, &m_ctx.GetLCTX());
    ShowPanel(sel);
    LoadPanel(sel);
    DrawPreview();
}

void CCNumberDialogEngine::OnPanelChanged()
{
    // Ignores the notifications that LoadPanel causes itself, and those that arrive before a
    // category is chosen.
    if (m_loading || !m_current || m_category < 0)
        return;
    UpdateFormatMember();
    DrawPreview();
}

void CCNumberDialogEngine::DrawPreview()
{
    CWnd* host = GetHostWnd();
    if (!host || !host->m_hWnd)
        return;
    // The preview stays blank until a format is chosen. The workbook's date system is passed along
    // because the same serial names different days in the 1900 and 1904 systems.
    std::u16string text = m_chosen ? m_format.PrintNumber(m_sample, &m_ctx.GetLCTX(), 0, nullptr, nullptr, m_ctx.IsDate1904()) : std::u16string();
    SetDlgItemTextW(host->m_hWnd, IDC_CC_NFPREVIEW, text.c_str());
}

CCNumberDialog::CCNumberDialog(cells::CTX& ctx, CWnd* parent) : CDialog(IDD_CC_NUMBER, parent), CCNumberDialogEngine(ctx)
{
    m_hResourceModule = QvcellsResourceHandle();
}

CCNumberDialog::~CCNumberDialog() = default;

BOOL CCNumberDialog::OnInitDialog()
{
    // The engine sets up its panels only after the base class has succeeded.
    return CDialog::OnInitDialog() && DoInitDialog();
}

void CCNumberDialog::OnOK()
{
    // Has to come before EndDialog, while the panel's controls can still be read.
    DoOK();
    EndDialog(IDOK);
}

BOOL CCNumberDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_CC_NFCATEGORIES && HIWORD(wParam) == LBN_SELCHANGE) {
        DoSelChangeNumberFormats();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- protection ----

CCProtectDialog::CCProtectDialog(CWnd* parent, Mode mode) : CDialog(IDD_CC_PROTECT, parent), m_mode(mode)
{
    m_hResourceModule = QvcellsResourceHandle();
}

CCProtectDialog::~CCProtectDialog() = default;

BOOL CCProtectDialog::OnInitDialog()
{
    SetDlgItemText(IDC_CC_PASSWORD, u"");
    SetDlgItemText(IDC_CC_CONFIRM, u"");
    // Removing protection needs the password only once, so the second field is hidden and OnOK
    // does not compare it.
    if (m_mode == Unprotect)
        if (CWnd* confirm = GetDlgItem(IDC_CC_CONFIRM))
            confirm->ShowWindow(SW_HIDE);
    return CDialog::OnInitDialog();
}

void CCProtectDialog::OnOK()
{
    std::u16string pw = ItemText(m_hWnd, IDC_CC_PASSWORD);
    // The comparison is exact, including case. On a mismatch the dialog stays open and m_password
    // is not changed. Two empty fields match, so an empty password is accepted.
    if (m_mode == Protect && GetDlgItem(IDC_CC_CONFIRM) && ItemText(m_hWnd, IDC_CC_CONFIRM) != pw) {
        AfxMessageBox(LoadText(IDS_CC_PASSWORD_MISMATCH).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_password = pw;
    EndDialog(IDOK);
}
