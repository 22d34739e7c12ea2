#include "apps/qvcalc/datadlg/CondFmtDlg.h"

#include "apps/qvcalc/datadlg/SheetDialogs.h"
#include "apps/qvcalc/formatdlg/CellFont.h"
#include "apps/qvcalc/formatdlg/CellFormatDialog.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"

namespace {

enum : UINT {
    CSSTR_COND_DESCRIPTION_COLUMN = 10445,
    CSSTR_COND_SAMPLE_COLUMN = 10446,
    CSSTR_COND_DOCUMENT_COLUMN = 10447,
    CSSTR_COND_NAME_COLUMN = 10448,
    CSMSG_COND_MISSING_VALUE = 10449,
    CSMSG_COND_REPLACE_NAMED = 10444,
    CSSTR_COND_KINDS = 10462,
    CSSTR_COND_OPERATORS = 10463,
    CSSTR_COND_AND = 10441,
    CSSTR_COND_CELL_VALUE = 10439,
    CSSTR_COND_OPERATOR_BASE = 10430,
    CSSTR_COND_FORMULA = 10440,
    CSSTR_SAMPLE_TEXT = 10613,
    CSSTR_FORMAT_CELLS_CAPTION = 10469,
};

constexpr int kSampleHeight = 20;

std::u16string Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s.GetString();
}

std::u16string Trim(std::u16string s)
{
    const size_t a = s.find_first_not_of(u" \t");
    if (a == std::u16string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(u" \t") - a + 1);
}

CSCondFmtDlg::NamePrompt& PromptSlot()
{
    static CSCondFmtDlg::NamePrompt prompt;
    return prompt;
}

// A criterion typed into the editor: a formula, or a constant of the parsed value.
CCFormula* ParseCriterion(cells::CTX& ctx, const std::u16string& text)
{
    CCCellValue value;
    CCFormula* formula = nullptr;
    if (_Parse(ctx, text.c_str(), value, &formula) == 1 || !formula) {
        delete formula;
        return new CCConstFormula(value);
    }
    return formula;
}

} // namespace

void DrawFormatSample(HDC dc, const RECT& rect, const CSFormat& format)
{
    const CSCellFormat& f = format.Record();
    const COLORREF fill = PaletteIndexToRGB(f.IsSet(CSCF_BACKGROUND) ? f.background : 1);
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    HFONT font = CSCreateCellFont(dc, format, 100);
    HGDIOBJ old = SelectObject(dc, font);
    const int mode = SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PaletteIndexToRGB(f.IsSet(CSCF_TEXTCOLOR) ? f.GetTextColor() : 0));
    const int h = f.IsSet(CSCF_HALIGN) ? f.GetHAlign() : 0;
    const int v = f.IsSet(CSCF_VALIGN) ? f.GetVAlign() : 0;
    const UINT align = (h == 1 ? DT_CENTER : h == 2 ? DT_RIGHT : DT_LEFT) |
                       (v == 1 ? DT_VCENTER : v == 2 ? DT_BOTTOM : DT_TOP) | DT_SINGLELINE | DT_NOPREFIX;
    const std::u16string text = Load(CSSTR_SAMPLE_TEXT);
    RECT r = rect;
    DrawTextW(dc, text.c_str(), int(text.size()), &r, align);
    SetBkMode(dc, mode);
    SelectObject(dc, old);
    DeleteObject(font);
}

LRESULT CSFormatPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        DrawFormatSample(dc, client, format);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSCondFmtDlg::SetNamePrompt(NamePrompt prompt)
{
    PromptSlot() = std::move(prompt);
}

CSCondFmtDlg::CSCondFmtDlg(const CSFormat& format, CSWorkbook* workbook, const CSConditionalFormat* conditional,
                           int column, int row)
    : CXHelpDialog(CSIDD_CONDITIONAL_FORMAT, nullptr),
      m_working(conditional ? std::make_unique<CSConditionalFormat>(*conditional)
                            : std::make_unique<CSConditionalFormat>()),
      m_workbook(workbook), m_anchor(row * 256 + column)
{
    m_edited = format;
    m_preview.format = format;
    m_working->SetWord(DWORD(m_anchor));
}

CSCondFmtDlg::~CSCondFmtDlg() = default;

std::unique_ptr<CSConditionalFormat> CSCondFmtDlg::TakeResult()
{
    return std::move(m_working);
}

bool CSCondFmtDlg::IsShown(int id) const
{
    HWND h = ::GetDlgItem(m_hWnd, id);
    return h && (::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE);
}

BOOL CSCondFmtDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    for (const auto& [id, strings] : {std::pair{CSIDC_COND_KIND, CSSTR_COND_KINDS},
                                      std::pair{CSIDC_COND_OPERATOR, CSSTR_COND_OPERATORS}}) {
        const CString all(Load(strings).c_str());
        CString item;
        HWND box = ::GetDlgItem(m_hWnd, int(id));
        for (int i = 0; AfxExtractSubString(item, all.GetString(), i, u'|'); ++i)
            ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
        ::SendMessageW(box, CB_SETCURSEL, 0, 0);
    }
    RECT one{}, two{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, CSIDC_COND_VALUE1), &one);
    ::GetWindowRect(::GetDlgItem(m_hWnd, CSIDC_COND_VALUE2), &two);
    m_twoValueWidth = one.right - one.left;
    m_oneValueWidth = two.right - one.left;

    m_list.SubclassDlgItem(CSIDC_COND_LIST, this);
    m_named.SubclassDlgItem(CSIDC_COND_NAMED, this);
    RECT listRect{};
    ::GetClientRect(m_list.m_hWnd, &listRect);
    const int usable = listRect.right - 4 * ::GetSystemMetrics(SM_CYBORDER);
    m_sampleWidth = std::max(usable / 3, 1);
    m_list.InsertColumn(0, Load(CSSTR_COND_SAMPLE_COLUMN).c_str(), LVCFMT_LEFT, m_sampleWidth);
    m_list.InsertColumn(1, Load(CSSTR_COND_DESCRIPTION_COLUMN).c_str(), LVCFMT_LEFT, usable - m_sampleWidth);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    m_images.Create(m_sampleWidth, kSampleHeight, ILC_COLORDDB, 5, 5);
    m_list.SetImageList(&m_images, LVSIL_SMALL);
    m_named.InsertColumn(0, Load(CSSTR_COND_NAME_COLUMN).c_str(), LVCFMT_LEFT, 80);
    m_named.InsertColumn(1, Load(CSSTR_COND_DOCUMENT_COLUMN).c_str(), LVCFMT_LEFT, 80);
    m_named.InsertColumn(2, Load(CSSTR_COND_SAMPLE_COLUMN).c_str(), LVCFMT_LEFT, 60);
    m_preview.SubclassDlgItem(CSIDC_COND_SAMPLE, this);

    FillConditionList();
    HWND docs = ::GetDlgItem(m_hWnd, CSIDC_COND_DOCUMENTS);
    if (m_workbook) {
        const CString title = m_workbook->GetTitle();
        ::SendMessageW(docs, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.GetString()));
        ::SendMessageW(docs, CB_SETCURSEL, 0, 0);
        m_documentIndex = 0;
    }
    FillNamedList();
    ::EnableWindow(::GetDlgItem(m_hWnd, CSIDC_COND_DELETE), FALSE);
    UpdateAdd();
    ClearEditor();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    ShowLibrary(false);
    return TRUE;
}

std::u16string CSCondFmtDlg::Describe(const CSCondition& c)
{
    cells::CTX& ctx = *m_workbook->GetSheet(0)->ctx();
    std::u16string text;
    if (c.op >= 1 && c.op <= 8)
        text = Load(CSSTR_COND_CELL_VALUE) + u" " + Load(CSSTR_COND_OPERATOR_BASE + c.op);
    else
        text = Load(CSSTR_COND_FORMULA);
    if (c.first)
        text += u" " + c.first->PrintText(ctx);
    if ((c.op == 1 || c.op == 2) && c.second)
        text += u" " + Load(CSSTR_COND_AND) + u" " + c.second->PrintText(ctx);
    return text;
}

int CSCondFmtDlg::AddSample(const CSFormat& format)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, m_sampleWidth, kSampleHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT r{0, 0, m_sampleWidth, kSampleHeight};
    DrawFormatSample(dc, r, format);
    SelectObject(dc, old);
    DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    CBitmap image;
    image.Attach(bitmap);
    return m_images.Add(&image, RGB(0, 0, 0));
}

void CSCondFmtDlg::FillConditionList()
{
    m_list.DeleteAllItems();
    for (int i = 0; i < m_working->GetConditionCount(); ++i) {
        const CSCondition& c = *m_working->GetCondition(i);
        const int image = AddSample(c.format ? *c.format : CSFormat());
        m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, i, u"", 0, 0, image, 0);
        m_list.SetItemText(i, 1, Describe(c).c_str());
    }
    if (m_working->GetConditionCount() > 0 && m_working->GetCondition(0)->format)
        m_edited = *m_working->GetCondition(0)->format;
    m_preview.format = m_edited;
}

void CSCondFmtDlg::FillNamedList()
{
    m_named.DeleteAllItems();
    if (!m_workbook || m_documentIndex < 0)
        return;
    const CString title = m_workbook->GetTitle();
    for (const auto& [name, entry] : m_workbook->NamedConditionalFormats()) {
        m_named.InsertItem(0, name.c_str());
        m_named.SetItemText(0, 1, title.GetString());
    }
}

void CSCondFmtDlg::ClearEditor()
{
    SetDlgItemText(CSIDC_COND_VALUE1, u"");
    SetDlgItemText(CSIDC_COND_VALUE2, u"");
    m_edited = CSFormat();
    m_edited.SetDefaults();
    m_preview.format = m_edited;
    if (m_preview.m_hWnd)
        ::InvalidateRect(m_preview.m_hWnd, nullptr, TRUE);
    m_textPresent = false;
    UpdateAdd();
}

void CSCondFmtDlg::UpdateAdd()
{
    ::EnableWindow(::GetDlgItem(m_hWnd, CSIDC_COND_ADD), m_textPresent);
}

bool CSCondFmtDlg::HasEditorText() const
{
    CString one, two;
    GetDlgItemText(CSIDC_COND_VALUE1, one);
    GetDlgItemText(CSIDC_COND_VALUE2, two);
    return !one.IsEmpty() || (IsShown(CSIDC_COND_VALUE2) && !two.IsEmpty());
}

void CSCondFmtDlg::OnValueChange()
{
    CString one, two;
    GetDlgItemText(CSIDC_COND_VALUE1, one);
    GetDlgItemText(CSIDC_COND_VALUE2, two);
    m_textPresent = !one.IsEmpty() && (!IsShown(CSIDC_COND_VALUE2) || !two.IsEmpty());
    UpdateAdd();
}

void CSCondFmtDlg::Relayout(bool formulaKind)
{
    HWND value1 = ::GetDlgItem(m_hWnd, CSIDC_COND_VALUE1), place = ::GetDlgItem(m_hWnd, CSIDC_COND_FORMULA_PLACE);
    HWND value2 = ::GetDlgItem(m_hWnd, CSIDC_COND_VALUE2), ops = ::GetDlgItem(m_hWnd, CSIDC_COND_OPERATOR);
    if (formulaKind) {
        m_secondWasVisible = IsShown(CSIDC_COND_VALUE2);
        ::ShowWindow(value2, SW_HIDE);
        ::ShowWindow(ops, SW_HIDE);
    } else {
        ::ShowWindow(ops, SW_SHOW);
        if (m_secondWasVisible)
            ::ShowWindow(value2, SW_SHOW);
    }
    RECT a{}, b{};
    ::GetWindowRect(value1, &a);
    ::GetWindowRect(place, &b);
    POINT pa{a.left, a.top}, pb{b.left, b.top};
    ::ScreenToClient(m_hWnd, &pa);
    ::ScreenToClient(m_hWnd, &pb);
    ::MoveWindow(value1, pb.x, pb.y, b.right - b.left, b.bottom - b.top, TRUE);
    ::MoveWindow(place, pa.x, pa.y, a.right - a.left, a.bottom - a.top, TRUE);
    ::ShowWindow(value1, SW_SHOW);
    OnValueChange();
}

void CSCondFmtDlg::OnKindChange()
{
    const int kind = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_COND_KIND), CB_GETCURSEL, 0, 0));
    if (kind < 0 || kind == m_kindIndex)
        return;
    m_kindIndex = kind;
    Relayout(kind == 1);
}

void CSCondFmtDlg::OnOperatorChange()
{
    const int op = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_COND_OPERATOR), CB_GETCURSEL, 0, 0));
    if (op < 0 || op == m_operatorIndex)
        return;
    m_operatorIndex = op;
    HWND value1 = ::GetDlgItem(m_hWnd, CSIDC_COND_VALUE1);
    RECT r{};
    ::GetWindowRect(value1, &r);
    POINT p{r.left, r.top};
    ::ScreenToClient(m_hWnd, &p);
    const bool two = op == 0 || op == 1;
    ::ShowWindow(::GetDlgItem(m_hWnd, CSIDC_COND_VALUE2), two ? SW_SHOW : SW_HIDE);
    ::MoveWindow(value1, p.x, p.y, two ? m_twoValueWidth : m_oneValueWidth, r.bottom - r.top, TRUE);
    OnValueChange();
}

bool CSCondFmtDlg::OnAdd()
{
    CString one, two;
    GetDlgItemText(CSIDC_COND_VALUE1, one);
    GetDlgItemText(CSIDC_COND_VALUE2, two);
    const bool second = IsShown(CSIDC_COND_VALUE2);
    if (one.IsEmpty() || (second && two.IsEmpty())) {
        AfxMessageBox(CSMSG_COND_MISSING_VALUE, MB_OK);
        return false;
    }
    const bool formula = m_kindIndex == 1;
    auto condition = CSConditionalFormat::NewCondition();
    condition->op = BYTE(formula ? 0 : m_operatorIndex + 1);
    condition->format = std::make_unique<CSFormat>(m_edited);
    auto comboText = [&](int id) {
        HWND box = ::GetDlgItem(m_hWnd, id);
        const int sel = int(::SendMessageW(box, CB_GETCURSEL, 0, 0));
        const int len = sel < 0 ? 0 : int(::SendMessageW(box, CB_GETLBTEXTLEN, WPARAM(sel), 0));
        std::u16string text(size_t(std::max(len, 0)), u'\0');
        if (len > 0)
            ::SendMessageW(box, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text.data()));
        return text;
    };
    std::u16string description = comboText(CSIDC_COND_KIND) + u" ";
    if (IsShown(CSIDC_COND_OPERATOR))
        description += comboText(CSIDC_COND_OPERATOR) + u" ";
    description += std::u16string(one.GetString()) + u" ";
    if (second)
        description += Load(CSSTR_COND_AND) + u" " + two.GetString();
    description = Trim(description);

    cells::CTX& ctx = *m_workbook->GetSheet(0)->ctx();
    std::u16string first = one.GetString();
    if (formula && first[0] != u'=')
        first = u"=" + first;
    condition->first.reset(ParseCriterion(ctx, first));
    if (second)
        condition->second.reset(ParseCriterion(ctx, two.GetString()));

    int same = -1;
    for (int i = 0; i < m_list.GetItemCount() && same < 0; ++i)
        if (std::u16string(m_list.GetItemText(i, 1).GetString()) == description)
            same = i;
    if (same >= 0) {
        m_working->SetConditionFormat(same, m_edited);
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = same;
        item.iImage = AddSample(m_edited);
        m_list.SetItem(&item);
    } else {
        const int row = m_list.GetItemCount();
        m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, row, u"", 0, 0, AddSample(m_edited), 0);
        m_list.SetItemText(row, 1, description.c_str());
        m_working->AddCondition(std::move(condition));
    }
    ClearEditor();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
    return true;
}

void CSCondFmtDlg::OnDelete()
{
    for (int i = m_list.GetItemCount() - 1; i >= 0; --i)
        if (m_list.GetItemState(i, LVIS_SELECTED)) {
            m_list.DeleteItem(i);
            m_working->RemoveCondition(i);
        }
    ClearEditor();
    if (m_list.GetItemCount() == 0)
        ::EnableWindow(::GetDlgItem(m_hWnd, CSIDC_COND_DELETE), FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
}

void CSCondFmtDlg::OnConditionSelected(int row)
{
    const CSCondition* c = m_working->GetCondition(row);
    if (!c)
        return;
    cells::CTX& ctx = *m_workbook->GetSheet(0)->ctx();
    HWND kinds = ::GetDlgItem(m_hWnd, CSIDC_COND_KIND), ops = ::GetDlgItem(m_hWnd, CSIDC_COND_OPERATOR);
    const bool formula = c->op == 0;
    ::SendMessageW(kinds, CB_SETCURSEL, formula ? 1 : 0, 0);
    OnKindChange();
    if (!formula) {
        ::SendMessageW(ops, CB_SETCURSEL, WPARAM(c->op - 1), 0);
        OnOperatorChange();
    }
    SetDlgItemText(CSIDC_COND_VALUE1, c->first ? c->first->PrintText(ctx).c_str() : u"");
    SetDlgItemText(CSIDC_COND_VALUE2,
                   (c->op == 1 || c->op == 2) && c->second ? c->second->PrintText(ctx).c_str() : u"");
    if (c->format)
        m_edited = *c->format;
    m_preview.format = m_edited;
    OnValueChange();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool CSCondFmtDlg::OnSaveNamed()
{
    if (HasEditorText() && !OnAdd())
        return false;
    std::u16string name;
    // The one-line prompt unless a caller installed another; asked again while OK leaves the
    // name empty, Cancel leaves it empty.
    const NamePrompt ask = PromptSlot() ? PromptSlot() : NamePrompt([this](std::u16string& n) {
        CSInputOneDlg prompt(this);
        prompt.text = n;
        if (prompt.DoModal() != IDOK)
            return false;
        n = prompt.text;
        return true;
    });
    while (ask(name) && name.empty()) {
    }
    if (name.empty() || !m_workbook)
        return false;
    auto& library = m_workbook->NamedConditionalFormats();
    if (library.count(name)) {
        if (AfxMessageBox(CSMSG_COND_REPLACE_NAMED, MB_YESNO) != IDYES)
            return false;
        OnDeleteNamed(name);
    }
    m_working->SetText(name);
    m_working->SetWord(DWORD(m_anchor));
    library[name] = std::move(m_working);
    m_working = std::make_unique<CSConditionalFormat>();
    m_working->SetWord(DWORD(m_anchor));
    const int row = m_named.GetItemCount();
    m_named.InsertItem(row, name.c_str());
    m_named.SetItemText(row, 1, m_workbook->GetTitle().GetString());
    m_list.DeleteAllItems();
    return true;
}

void CSCondFmtDlg::OnDeleteNamed(const std::u16string& name)
{
    for (int i = m_named.GetItemCount() - 1; i >= 0; --i)
        if (std::u16string(m_named.GetItemText(i, 0).GetString()) == name)
            m_named.DeleteItem(i);
    if (m_workbook)
        m_workbook->NamedConditionalFormats().erase(name);
}

bool CSCondFmtDlg::OnTakeOverNamed(const std::u16string& name)
{
    if (!m_workbook)
        return false;
    auto& library = m_workbook->NamedConditionalFormats();
    const auto it = library.find(name);
    if (it == library.end())
        return false;
    m_working = std::make_unique<CSConditionalFormat>(*it->second);
    const int stored = int(it->second->GetWord());
    m_working->UpdateReferences(m_anchor % 256 - stored % 256, m_anchor / 256 - stored / 256);
    m_working->SetWord(DWORD(m_anchor));
    FillConditionList();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
    return true;
}

void CSCondFmtDlg::ShowLibrary(bool show)
{
    for (int id : {CSIDC_COND_DOCUMENTS, CSIDC_COND_DOCUMENTS_LABEL, CSIDC_COND_HIDE_LIBRARY, CSIDC_COND_SAVE,
                   CSIDC_COND_DELETE_NAMED})
        ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, CSIDC_COND_SHOW_LIBRARY), show ? SW_HIDE : SW_SHOW);
    // The dialog ends 7 pixels below the named list, or without the library below the row of
    // its show button, the last of the conditions' part: ending below the sample cut off the
    // condition list, Delete, OK, Cancel and the library button.
    RECT below{}, dialog{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, show ? CSIDC_COND_NAMED : CSIDC_COND_SHOW_LIBRARY), &below);
    ::GetWindowRect(m_hWnd, &dialog);
    ::MoveWindow(m_hWnd, dialog.left, dialog.top, dialog.right - dialog.left, below.bottom + 7 - dialog.top, TRUE);
}

void CSCondFmtDlg::OnFormat()
{
    CSCellFormatDialog sheet(CSSTR_FORMAT_CELLS_CAPTION, m_workbook->GetSheet(0)->ctx(), nullptr, CSPAGE_ALL);
    sheet.LoadFormat(0, m_preview.format, CCCellValue());
    if (sheet.DoModal() == IDOK) {
        CSFormat result, inner;
        CCNumberFormat scratch;
        sheet.ExtractFormat(result, inner, scratch);
        m_preview.format = result;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    // The edited format follows the sample in every case.
    m_edited = m_preview.format;
}

void CSCondFmtDlg::OnOK()
{
    if (HasEditorText() && !OnAdd())
        return;
    CXHelpDialog::OnOK();
}

BOOL CSCondFmtDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case CSIDC_COND_KIND:
        if (code == CBN_SELCHANGE)
            OnKindChange();
        return TRUE;
    case CSIDC_COND_OPERATOR:
        if (code == CBN_SELCHANGE)
            OnOperatorChange();
        return TRUE;
    case CSIDC_COND_VALUE1:
    case CSIDC_COND_VALUE2:
        if (code == EN_CHANGE)
            OnValueChange();
        return TRUE;
    case CSIDC_COND_ADD:
        OnAdd();
        return TRUE;
    case CSIDC_COND_DELETE:
        OnDelete();
        return TRUE;
    case CSIDC_COND_FORMAT:
        OnFormat();
        return TRUE;
    case CSIDC_COND_SAVE:
        OnSaveNamed();
        return TRUE;
    case CSIDC_COND_SHOW_LIBRARY:
        ShowLibrary(true);
        return TRUE;
    case CSIDC_COND_HIDE_LIBRARY:
        ShowLibrary(false);
        return TRUE;
    case CSIDC_COND_DELETE_NAMED:
        for (int i = m_named.GetItemCount() - 1; i >= 0; --i)
            if (m_named.GetItemState(i, LVIS_SELECTED))
                OnDeleteNamed(m_named.GetItemText(i, 0).GetString());
        return TRUE;
    default:
        return CXHelpDialog::OnCommand(wParam, lParam);
    }
}

BOOL CSCondFmtDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
        const bool chosen = (change->uNewState & both) == both && (change->uOldState & both) != both;
        if (hdr->idFrom == CSIDC_COND_LIST) {
            if (chosen)
                OnConditionSelected(change->iItem);
            ::EnableWindow(::GetDlgItem(m_hWnd, CSIDC_COND_DELETE), m_list.GetSelectedCount() > 0);
        } else if (hdr->idFrom == CSIDC_COND_NAMED && chosen) {
            OnTakeOverNamed(m_named.GetItemText(change->iItem, 0).GetString());
        }
        *pResult = 0;
        return TRUE;
    }
    return CXHelpDialog::OnNotify(wParam, lParam, pResult);
}
