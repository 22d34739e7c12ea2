/*
 * Supplies pages of a field's property sheet. OnLoadFromItem copies an item's settings into the
 * page, the dialog's data exchange moves them to and from the controls, and OnApplyToItem writes
 * them back. The general and number-format pages work on the cell and its calculation engine,
 * while the alignment, border, line, colour and font pages use the OLE properties of the field
 * item. An item of another type is left alone and still yields TRUE. OnLeavePage has to run before
 * the apply step on pages that collect their control values there, and CreateFieldPage picks the
 * page class for a role.
 */
#include "libs/qvcore/fields/QVFieldPages.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/database/QVDataSourceRef.h"
#include "libs/qvcore/fields/DlgItems.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/prop/QVPropSheet.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Dialogs.h"
#include "support/qvcells/Ref.h"

namespace {

constexpr WORD kEditKillFocus = 0x0200; // EN_KILLFOCUS

std::u16string_view View(const CString& s) { return std::u16string_view(s.GetString(), size_t(s.GetLength())); }

CCCellManager* Manager() { return QVGetModuleState()->m_pCellManager; }

// Walks the page's children in window order, which for a dialog is the order of its template, and
// switches those from first through last. The ids mark positions, not a numeric range:
// UpdateControls passes 55082 as first and 55075 as last. If last does not follow first,
// everything to the end of the children is switched.
void EnableRange(CWnd* page, int first, int last, BOOL enable)
{
    bool inside = false;
    for (HWND child = ::GetWindow(page->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        if (id == first)
            inside = true;
        if (inside)
            ::EnableWindow(child, enable);
        if (id == last && inside)
            break;
    }
}

} // namespace

// ---- general ----

CQVFieldPSPPGeneral::CQVFieldPSPPGeneral() : CQVFieldWZPage(23108) {}

void CQVFieldPSPPGeneral::DoDataExchange(CDataExchange* pDX)
{
    CQVFieldWZPage::DoDataExchange(pDX);
    DDX_Text(pDX, 55079, m_strFormula);
    DDX_Check(pDX, 55109, m_bShowFormula);
    DDX_Text(pDX, 55073, m_strName);
    // The value is the button's position in the group starting at 55107: 0 is the formula branch
    // and 1 the database branch in OnApplyToItem.
    DDX_Radio(pDX, 55107, m_nKind);
    DDX_Text(pDX, 55077, m_strPath);
    DDX_Text(pDX, 55066, m_strTable);
    DDX_Text(pDX, 55064, m_strField);
    DDX_Check(pDX, 55075, m_bBrowse);
}

BOOL CQVFieldPSPPGeneral::OnLoadFromItem(CQVOleRectItem* pItem)
{
    // Remembered even when the item is not a cell; OnLeavePage checks the name against it.
    m_pItem = pItem;
    CQVCell* cell = CellOf(pItem);
    if (!cell)
        return TRUE;
    {
        CQVDoc::CCalcEngine guard(cell->GetQVDocument());
        if (CCCellManager* m = Manager(); m && cell->GetCCCell()) {
            WCHAR buffer[1024] = {};
            cell->GetCCCell()->GetFormulaText(*m->ctx(), buffer, 1024);
            m_strFormula = buffer;
        }
    }
    m_bShowFormula = cell->GetShowFormula();
    m_strName = cell->GetName();
    m_nKind = cell->GetFieldType();
    m_bBrowse = cell->GetBrowseEnable();
    m_strPath = cell->m_strDataSourceName;
    m_strTable = qvdsref::GetTable(cell->GetDataSource());
    m_strField = cell->GetDataSourceItem();
    CQV_MODULE_STATE* state = QVGetModuleState();
    // A field without a source is offered the one applied last. This is only a proposal on the
    // page until OnApplyToItem runs with the database kind.
    if (m_strPath.IsEmpty())
        m_strPath = state->m_strLastMergeSourceName;
    if (m_strTable.IsEmpty())
        m_strTable = state->m_strLastMergeSourceType;
    return TRUE;
}

BOOL CQVFieldPSPPGeneral::OnApplyToItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    if (!cell)
        return TRUE;
    if (m_nKind == 0) {
        // An empty box leaves the formula as it was. A filled one goes to the calculation engine,
        // if there is one, and to the cell itself either way.
        if (!m_strFormula.IsEmpty()) {
            CQVDoc::CCalcEngine guard(cell->GetQVDocument());
            if (CCCellManager* m = Manager(); m && cell->GetCCCell())
                cell->GetCCCell()->SetText(*m->ctx(), CString(m_strFormula), 0);
            cell->SetFormulaText(m_strFormula);
        }
        cell->SetShowFormula(m_bShowFormula);
    } else if (m_nKind == 1) {
        CCRemoteRef ref(View(m_strPath), View(m_strTable));
        // A blank path must not wipe out the remembered source that OnLoadFromItem proposes.
        if (!m_strPath.IsEmpty()) {
            QVGetModuleState()->m_strLastMergeSourceName = m_strPath;
            QVGetModuleState()->m_strLastMergeSourceType = m_strTable;
        }
        // Copied before SetDataSource, because the loop needs the former name to find the other
        // fields that used it.
        const CString oldPath = cell->m_strDataSourceName;
        cell->SetDataSource(ref);
        // Every field of the document on the old database follows it to the new one.
        if (CQVDoc* doc = cell->GetQVDocument(); doc && !oldPath.IsEmpty()) {
            POSITION pos = doc->GetStartPosition();
            while (pos) {
                auto* other = dynamic_cast<CQVCell*>(doc->GetNextItem(pos));
                // Paths are compared without regard to case. Only the path is assigned here; the
                // other fields' remaining settings are not touched.
                if (other && other != cell && other->m_strDataSourceName.CompareNoCase(oldPath) == 0)
                    other->m_strDataSourceName = m_strPath;
            }
        }
        cell->SetDataSourceItem(m_strField);
        cell->SetBrowseEnable(m_bBrowse);
    }
    // Trimmed just as in OnLeavePage, so the name stored is the one that was validated.
    CString name = m_strName;
    name.Trim();
    cell->SetName(name);
    cell->SetFieldType(m_nKind);
    return TRUE;
}

BOOL CQVFieldPSPPGeneral::OnLeavePage()
{
    if (!UpdateData(TRUE))
        return FALSE;
    CString name = m_strName;
    name.Trim();
    CQVCell* cell = CellOf(m_pItem);
    if (cell && cell->IsValidName(name))
        return TRUE;
    AfxMessageBox(23402, MB_OK | MB_ICONERROR);
    return FALSE;
}

void CQVFieldPSPPGeneral::OnInitPage()
{
    // The scope object is made at the first visit that has a document and kept in the member, so
    // it outlasts this call and later visits reuse it.
    if (!m_pScope && GetDocument())
        m_pScope = std::make_unique<CQVDoc::CCalcEngine>(GetDocument());
    CQVFieldWZPage::OnInitPage();
    CString path = m_strPath;
    path.Trim();
    // The boxes are filled only for a non-blank path, and the columns only when FillTables
    // succeeds. UpdateControls comes last because it reads the boxes' texts.
    if (!path.IsEmpty()) {
        const int column = 55064;
        if (FillTables(55077, 55066, m_strTable, true))
            FillColumns(55077, 55066, &column, &m_strField, 1, true);
    }
    UpdateControls();
}

// Switches both groups by kind first, then narrows the database group: a table needs a path, and a
// column needs both. With a path and no table, 55066 is enabled and 55064 is not. m_nKind must be
// current, so OnCommand runs UpdateData beforehand when a radio button was clicked.
void CQVFieldPSPPGeneral::UpdateControls()
{
    EnableRange(this, 55083, 55109, m_nKind == 0);
    EnableRange(this, 55082, 55075, m_nKind == 1);
    if (m_nKind == 1) {
        const bool path = !Text(55077).IsEmpty();
        if (CWnd* w = GetDlgItem(55066))
            w->EnableWindow(path);
        if (CWnd* w = GetDlgItem(55064))
            w->EnableWindow(path && !Text(55066).IsEmpty());
    }
}

BOOL CQVFieldPSPPGeneral::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    const int column = 55064;
    auto columns = [&] {
        CString current = Text(55064);
        FillColumns(55077, 55066, &column, &current, 1, true);
    };
    if ((id == 55107 || id == 55106) && code == BN_CLICKED) {
        // UpdateControls decides by m_nKind, which the click alone does not change.
        UpdateData(TRUE);
        UpdateControls();
        return TRUE;
    }
    if (id == 55055 && code == BN_CLICKED) {
        CCCellManager* m = Manager();
        CCFunctionDialog dlg(this, m ? m->ctx() : nullptr);
        if (dlg.DoModal() == IDOK) {
            auto edit = qvcore::EditOf(this, 55079);
            const CString function(dlg.GetFunctionText().c_str());
            if (edit) {
                edit.ReplaceSel(function);
                CString text;
                edit.GetWindowText(text);
                int at = text.Find(function);
                // Inserting the equals sign at the front shifts the found position by one. For
                // sum(a,b) in an empty box the text becomes =sum(a,b) and at goes from 0 to 1, so
                // open is 4 and the selection runs from 5 to 6, covering the first argument, ready
                // to be overtyped.
                if (text.Find(u'=') < 0) {
                    text.Insert(0, u'=');
                    edit.SetWindowText(text);
                    at = at < 0 ? -1 : at + 1;
                }
                const int open = at < 0 ? -1 : text.Find(u'(', at);
                if (open >= 0) {
                    int end = open + 1;
                    while (end < text.GetLength() && text[end] != u')' && text[end] != u',' && text[end] != u';')
                        ++end;
                    edit.SetSel(open + 1, end);
                }
            }
        }
        return TRUE;
    }
    if (id == 55052 && code == BN_CLICKED) {
        BrowseFile(55077);
        // Tables are refilled before columns, since the column list depends on both the path and
        // the table box.
        FillTables(55077, 55066, Text(55066), true);
        columns();
        UpdateControls();
        return TRUE;
    }
    // Typing changes only which boxes are enabled; the lists wait for the focus to leave, so they
    // are not rebuilt at each keystroke.
    if ((id == 55077 && code == EN_CHANGE) || (id == 55066 && code == CBN_EDITCHANGE)) {
        UpdateControls();
        return TRUE;
    }
    if (id == 55077 && code == kEditKillFocus) {
        auto edit = qvcore::EditOf(this, 55077);
        CString path = Text(55077);
        path.Trim();
        // The edit control's modified flag tells a real change from a mere visit. It is cleared
        // before the refill, so leaving the box again without typing does nothing.
        if (!path.IsEmpty() && edit && edit.GetModify()) {
            edit.SetModify(FALSE);
            FillTables(55077, 55066, Text(55066), true);
            columns();
            UpdateControls();
        }
        return TRUE;
    }
    // During CBN_SELCHANGE the combo's edit part still shows the old text, so the chosen entry is
    // copied there before the column list is refilled from it.
    if (id == 55066 && (code == CBN_SELCHANGE || code == CBN_SELENDOK)) {
        auto combo = qvcore::ComboOf(this, 55066);
        if (combo && combo.GetCurSel() >= 0) {
            CString text;
            combo.GetLBText(combo.GetCurSel(), text);
            combo.SetWindowText(text);
        }
        columns();
        UpdateControls();
        return TRUE;
    }
    if (id == 55066 && code == CBN_KILLFOCUS) {
        columns();
        return TRUE;
    }
    return CQVFieldWZPage::OnCommand(wParam, lParam);
}

// ---- alignment ----

IMPLEMENT_DYNCREATE(CQVStaticPreview, CStatic)

BEGIN_MESSAGE_MAP(CQVStaticPreview, CStatic)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CQVStaticPreview::CQVStaticPreview() = default;
CQVStaticPreview::~CQVStaticPreview() = default;

void CQVStaticPreview::OnPaint()
{
    // CPaintDC has to be created whatever the parent is: it validates the window, and without that
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    if (auto* page = dynamic_cast<CQVFieldPSPPAlignment*>(GetParent()))
        page->DrawSample(&dc, rect);
}

void CQVStaticPreview::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (auto* page = dynamic_cast<CQVFieldPSPPAlignment*>(GetParent()))
        page->SelectAt(point);
    CStatic::OnLButtonDown(nFlags, point);
}

CQVFieldPSPPAlignment::CQVFieldPSPPAlignment() : CQVFieldWZPage(23107) {}

BOOL CQVFieldPSPPAlignment::OnInitDialog()
{
    m_preview.SubclassDlgItem(55098, this);
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))
        ::GetObjectW(font, sizeof m_font, &m_font);
    return CQVFieldWZPage::OnInitDialog();
}

void CQVFieldPSPPAlignment::DoDataExchange(CDataExchange* pDX)
{
    CQVFieldWZPage::DoDataExchange(pDX);
    DDX_Radio(pDX, 55088, m_nHAlign);
    DDX_Radio(pDX, 55122, m_nVAlign);
    DDX_Check(pDX, 55123, m_bWrap);
}

BOOL CQVFieldPSPPAlignment::OnLoadFromItem(CQVOleRectItem* pItem)
{
    if (auto* field = dynamic_cast<CQVFieldItem*>(pItem)) {
        m_nVAlign = int(field->GetVAlignment());
        m_nHAlign = int(field->GetHAlignment());
        m_bWrap = field->GetWrapText();
    }
    return TRUE;
}

BOOL CQVFieldPSPPAlignment::OnApplyToItem(CQVOleRectItem* pItem)
{
    if (auto* field = dynamic_cast<CQVFieldItem*>(pItem)) {
        field->SetVAlignment(m_nVAlign);
        field->SetHAlignment(m_nHAlign);
        field->SetWrapText(m_bWrap);
    }
    return TRUE;
}

// Splits the rectangle in thirds and returns 0, 1 or 2 per axis. Any remainder of the division
// falls to the middle: for a width of 100 from 0, x up to 33 gives 0, 34 to 66 gives 1 and 67
// onwards gives 2.
void CQVFieldPSPPAlignment::AlignmentAt(const CRect& rect, CPoint point, int& horizontal, int& vertical)
{
    const int w = rect.Width() / 3, h = rect.Height() / 3;
    horizontal = point.x <= rect.left + w ? 0 : point.x < rect.right - w ? 1 : 2;
    vertical = point.y <= rect.top + h ? 0 : point.y < rect.bottom - h ? 1 : 2;
}

void CQVFieldPSPPAlignment::SelectAt(CPoint point)
{
    CRect rect;
    if (m_preview.m_hWnd)
        m_preview.GetClientRect(&rect);
    int h = 0, v = 0;
    AlignmentAt(rect, point, h, v);
    if (h == m_nHAlign && v == m_nVAlign)
        return;
    m_nHAlign = h;
    m_nVAlign = v;
    // Pushes the new choice into the radio buttons. The wrap box is rewritten too, and keeps its
    // state because OnCommand has stored each click on it.
    UpdateData(FALSE);
    if (m_preview.m_hWnd)
        m_preview.Invalidate();
}

void CQVFieldPSPPAlignment::DrawSample(CDC* pDC, const CRect& rect)
{
    if (!pDC)
        return;
    CString text;
    text.LoadString(23406);
    HFONT font = ::CreateFontIndirectW(&m_font);
    // Selected before measuring, so the size matches what is drawn. If no font can be made, the
    // one already in the context is used.
    HGDIOBJ old = font ? ::SelectObject(pDC->m_hDC, font) : nullptr;
    ::SetTextColor(pDC->m_hDC, RGB(0, 0, 0));
    ::SetBkMode(pDC->m_hDC, TRANSPARENT);
    SIZE size{};
    ::GetTextExtentPoint32W(pDC->m_hDC, text, text.GetLength(), &size);
    if (!m_bWrap || size.cx <= rect.Width()) {
        // In a rectangle from 0 to 100, text 40 wide starts at 30 when centred and at 60 when
        // right-aligned. Unwrapped text 140 wide starts at -20 when centred, and clipping trims
        // both ends.
        const int x = m_nHAlign == 1 ? (rect.left + rect.right - size.cx) / 2
                      : m_nHAlign == 2 ? rect.right - size.cx
                                       : rect.left;
        const int y = m_nVAlign == 1 ? (rect.top + rect.bottom - size.cy) / 2
                      : m_nVAlign == 2 ? rect.bottom - size.cy
                                       : rect.top;
        RECT clip = rect;
        ::ExtTextOutW(pDC->m_hDC, x, y, ETO_CLIPPED, &clip, text, UINT(text.GetLength()), nullptr);
    } else {
        qvdsref::BreakLines(text, pDC, rect.Width());
        RECT r = rect;
        ::DrawTextW(pDC->m_hDC, text, text.GetLength(), &r, DT_LEFT | DT_TOP);
    }
    if (old)
        ::SelectObject(pDC->m_hDC, old);
    if (font)
        ::DeleteObject(font);
}

BOOL CQVFieldPSPPAlignment::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == 55084 || id == 55088 || id == 55089 || id == 55120 || id == 55121 ||
                                         id == 55122 || id == 55123)) {
        // The repaint draws from the members, so they are read from the controls first.
        UpdateData(TRUE);
        if (m_preview.m_hWnd)
            m_preview.Invalidate();
        return TRUE;
    }
    return CQVFieldWZPage::OnCommand(wParam, lParam);
}

// ---- border ----

CQVFieldWZPPBorder::CQVFieldWZPPBorder() : CQVPropPage(23112) {}

void CQVFieldWZPPBorder::DoDataExchange(CDataExchange* pDX)
{
    CQVPropPage::DoDataExchange(pDX);
    // The border style property is the button position itself, so the buttons' order in the group
    // cannot change without altering the meaning of its values.
    DDX_Radio(pDX, 55101, m_nBorderStyle);
}

BOOL CQVFieldWZPPBorder::OnLoadFromItem(CQVOleRectItem* pItem)
{
    if (auto* field = dynamic_cast<CQVFieldItem*>(pItem))
        m_nBorderStyle = int(field->GetFieldBorderStyle());
    return TRUE;
}

BOOL CQVFieldWZPPBorder::OnApplyToItem(CQVOleRectItem* pItem)
{
    if (auto* field = dynamic_cast<CQVFieldItem*>(pItem))
        field->SetFieldBorderStyle(m_nBorderStyle);
    return TRUE;
}

// ---- line and pattern ----

BEGIN_MESSAGE_MAP(CQVFieldWZPPLinePatternStyle, CQVPropPage)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CQVFieldWZPPLinePatternStyle::CQVFieldWZPPLinePatternStyle() : CQVPropPage(23120) {}

BOOL CQVFieldWZPPLinePatternStyle::OnInitDialog()
{
    BOOL result = CQVPropPage::OnInitDialog();
    auto fill = [this](int id, std::initializer_list<UINT> strings) {
        CWnd* combo = GetDlgItem(id);
        if (!combo)
            return;
        combo->SendMessage(CB_RESETCONTENT);
        for (UINT s : strings) {
            CString text;
            text.LoadString(s);
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        }
    };
    // The position in each list is the value kept in the property, and DrawEntry picks its swatch
    // by the same index, so the order here, the property values and the drawing tables must change
    // together.
    fill(55056, {23498, 23499, 23500, 23501, 23502, 23503, 23504, 23505});
    fill(55058, {23498, 23506, 23507, 23508, 23509, 23510, 23511, 23512, 23513});
    return result;
}

void CQVFieldWZPPLinePatternStyle::DoDataExchange(CDataExchange* pDX)
{
    CQVPropPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, 55058, m_nLineStyle);
    DDX_CBIndex(pDX, 55056, m_nPatternStyle);
}

BOOL CQVFieldWZPPLinePatternStyle::OnLoadFromItem(CQVOleRectItem* pItem)
{
    if (auto* field = dynamic_cast<CQVFieldItem*>(pItem)) {
        m_nLineStyle = int(field->GetLineStyle());
        m_nPatternStyle = int(field->GetPatternStyle());
    }
    return TRUE;
}

BOOL CQVFieldWZPPLinePatternStyle::OnApplyToItem(CQVOleRectItem* pItem)
{
    if (auto* field = dynamic_cast<CQVFieldItem*>(pItem)) {
        field->SetLineStyle(m_nLineStyle);
        field->SetPatternStyle(m_nPatternStyle);
    }
    return TRUE;
}

BOOL CQVFieldWZPPLinePatternStyle::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if ((id == 55056 || id == 55058) && HIWORD(wParam) == CBN_SELENDOK) {
        const int at = int(GetDlgItem(id)->SendMessage(CB_GETCURSEL));
        (id == 55056 ? m_nPatternStyle : m_nLineStyle) = at;
        return TRUE;
    }
    return CQVPropPage::OnCommand(wParam, lParam);
}

// Paints one owner-drawn entry, either wholly or just the focus or selection frame, as the
// itemAction bits ask. The context belongs to the control, so its brush, pen and background colour
// are put back at the end.
void CQVFieldWZPPLinePatternStyle::DrawEntry(int controlId, const DRAWITEMSTRUCT& item, LPCWSTR text)
{
    HDC dc = item.hDC;
    if (!dc)
        return;
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const COLORREF oldBk = ::GetBkColor(dc);
    HGDIOBJ oldBrush = ::GetCurrentObject(dc, OBJ_BRUSH);
    HGDIOBJ oldPen = ::GetCurrentObject(dc, OBJ_PEN);
    RECT rc = item.rcItem;
    if (item.itemAction & ODA_DRAWENTIRE) {
        HBRUSH back = ::CreateSolidBrush(window);
        ::FillRect(dc, &rc, back);
        ::SetBkColor(dc, window);
        ::SetBkMode(dc, TRANSPARENT);
        // The swatch covers 3 to 35 from the left edge and the focus frame starts at 36, so text
        // at 40 stays clear of both.
        if (text)
            ::TextOutW(dc, rc.left + 40, rc.top + 1, text, int(std::char_traits<char16_t>::length(text)));
        RECT swatch{rc.left + 3, rc.top + 3, rc.left + 3 + 32, rc.bottom - 3};
        HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
        ::FrameRect(dc, &swatch, black);
        const int index = int(item.itemID);
        if (controlId == 55056) {
            HBRUSH fill = nullptr;
            // An itemID of -1, which Windows sends for an empty combo, is drawn like entry 0; the
            // hollow brush leaves the background visible.
            if (index <= 0) {
                LOGBRUSH lb{BS_HOLLOW, 0, 0};
                fill = ::CreateBrushIndirect(&lb);
            } else if (index == 1) {
                fill = ::CreateSolidBrush(RGB(0, 0, 0));
            } else {
                static const int hatches[] = {HS_BDIAGONAL, HS_FDIAGONAL, HS_DIAGCROSS, HS_HORIZONTAL, HS_VERTICAL};
                // Entries 2 to 6 take hatches[0] to hatches[4]; entry 7, and anything beyond,
                // becomes HS_CROSS.
                fill = ::CreateHatchBrush(index - 2 < 5 ? hatches[index - 2] : HS_CROSS, RGB(0, 0, 0));
            }
            RECT inner{swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1};
            if (fill) {
                ::FillRect(dc, &inner, fill);
                ::DeleteObject(fill);
            }
        } else {
            static const int styles[] = {PS_NULL, PS_SOLID, PS_SOLID, PS_SOLID, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT,
                                         PS_DASHDOTDOT};
            // Width 0 still draws one pixel. Broken styles stay at width 1 because CreatePen gives
            // a solid line for them at greater widths.
            static const int widths[] = {0, 0, 1, 2, 3, 1, 1, 1, 1};
            const int i = index < 0 ? 0 : index > 8 ? 8 : index;
            HPEN pen = ::CreatePen(styles[i], widths[i], RGB(0, 0, 0));
            ::SelectObject(dc, pen);
            const int y = (swatch.top + swatch.bottom) / 2;
            ::MoveToEx(dc, swatch.left + 2, y, nullptr);
            ::LineTo(dc, swatch.right - 2, y);
            ::SelectObject(dc, oldPen);
            ::DeleteObject(pen);
        }
        ::DeleteObject(black);
        ::DeleteObject(back);
    }
    if (item.itemAction & (ODA_DRAWENTIRE | ODA_FOCUS)) {
        RECT focus{rc.left + 36, rc.top, rc.right, rc.bottom};
        if (item.itemState & ODS_FOCUS) {
            ::DrawFocusRect(dc, &focus);
        } else {
            // Losing the focus repaints the frame in the window colour, which erases the dotted
            // rectangle drawn earlier.
            HBRUSH frame = ::CreateSolidBrush(window);
            ::FrameRect(dc, &focus, frame);
            ::DeleteObject(frame);
        }
    }
    if (item.itemAction & ODA_SELECT) {
        HBRUSH frame = ::CreateSolidBrush((item.itemState & ODS_SELECTED) ? RGB(0, 0, 0) : window);
        ::FrameRect(dc, &rc, frame);
        ::DeleteObject(frame);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::SetBkColor(dc, oldBk);
}

void CQVFieldWZPPLinePatternStyle::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct && (nIDCtl == 55056 || nIDCtl == 55058)) {
        WCHAR text[40] = {};
        if (lpDrawItemStruct->hwndItem && int(lpDrawItemStruct->itemID) >= 0) {
            const LRESULT length =
                ::SendMessageW(lpDrawItemStruct->hwndItem, CB_GETLBTEXTLEN, lpDrawItemStruct->itemID, 0);
            // CB_GETLBTEXT takes no buffer size, so the length is checked first: 39 characters
            // plus the terminator just fill the array. A longer entry, or an error result of -1,
            // is drawn without text.
            if (length >= 0 && length < 40)
                ::SendMessageW(lpDrawItemStruct->hwndItem, CB_GETLBTEXT, lpDrawItemStruct->itemID,
                               reinterpret_cast<LPARAM>(text));
        }
        DrawEntry(nIDCtl, *lpDrawItemStruct, text);
    }
    CQVPropPage::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// ---- the sheet's pages ----

// ---- colour, font and number-format pages ----

namespace {

// The holder sees the page's messages first, the dialog only when the holder passes them on.
BOOL HolderFirst(CXPropPageHolder& holder, CDialog& dialog, MSG* pMsg)
{
    BOOL pass = FALSE;
    if (holder.PreTranslateMessage(pMsg, pass))
        return TRUE;
    // The qualified call bypasses virtual dispatch. A plain one would enter the page's own
    // PreTranslateMessage, which calls this function again.
    return pass && dialog.CDialog::PreTranslateMessage(pMsg);
}

} // namespace

CQVFieldWZPPColor::CQVFieldWZPPColor() : CXPropPageHolder(1215) {}

BOOL CQVFieldWZPPColor::PreTranslateMessage(MSG* pMsg) { return HolderFirst(*this, *this, pMsg); }

BOOL CQVFieldWZPPColor::OnLoadFromItem(CQVOleRectItem* pItem)
{
    if (auto* field = dynamic_cast<CQVFieldItem*>(pItem))
        SetButtonColor(COLORREF(field->GetBackColor()));
    return TRUE;
}

void CQVFieldWZPPColor::OnInitPage() { FocusFirstControl(m_hWnd); }

BOOL CQVFieldWZPPColor::OnLeavePage()
{
    UpdateData(TRUE);
    return TRUE;
}

BOOL CQVFieldWZPPColor::OnApplyToItem(CQVOleRectItem* pItem)
{
    if (auto* field = dynamic_cast<CQVFieldItem*>(pItem))
        field->SetBackColor(LONG(GetColor()));
    return TRUE;
}

CQVFieldWZPPFont::CQVFieldWZPPFont() : CXPropPageHolder(1202) {}

BOOL CQVFieldWZPPFont::PreTranslateMessage(MSG* pMsg) { return HolderFirst(*this, *this, pMsg); }

BOOL CQVFieldWZPPFont::OnLoadFromItem(CQVOleRectItem* pItem)
{
    auto* field = dynamic_cast<CQVFieldItem*>(pItem);
    if (!field)
        return TRUE;
    LOGFONTW lf{};
    // The height is left unconverted here and in OnApplyToItem, which spares an unchanged font the
    // rounding between pixels and tenths of a millimetre.
    field->GetLogFont(&lf, FALSE);
    SetLOGFONT(lf);
    SetColorIndex(CXColor::GetColorIndex(COLORREF(field->GetForeColor())));
    return TRUE;
}

void CQVFieldWZPPFont::OnInitPage()
{
    LFAndColorToControls();
    FocusFirstControl(m_hWnd);
}

BOOL CQVFieldWZPPFont::OnLeavePage()
{
    UpdateData(TRUE);
    return TRUE;
}

BOOL CQVFieldWZPPFont::OnApplyToItem(CQVOleRectItem* pItem)
{
    auto* field = dynamic_cast<CQVFieldItem*>(pItem);
    if (!field)
        return TRUE;
    const LOGFONTW lf = GetLOGFONT();
    CFont font;
    // A failed font creation leaves the field's font alone, while the colour is still written.
    if (font.CreateFontIndirect(&lf))
        field->SetCFont(&font, FALSE);
    field->SetForeColor(LONG(CXColor::GetColorREF(GetColorIndex())));
    return TRUE;
}

CQVFieldWZPPNumberFormat::CQVFieldWZPPNumberFormat(cells::CTX& ctx) : CCNumberDialog(ctx), CXPropPageHolder(23109) {}

BOOL CQVFieldWZPPNumberFormat::OnLoadFromItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CQVFieldWZPage::CellOf(pItem);
    CCCell* engineCell = cell ? cell->GetCCCell() : nullptr;
    if (!engineCell)
        return TRUE;
    // One cell never mixes formats.
    InitData(engineCell->GetFormat().GetNumberFormat(), TRUE);
    // A cell whose value is not a number passes 0 to the dialog instead.
    SetValue(engineCell->IsValueNumber() ? engineCell->GetValue().GetDouble() : 0.0);
    return TRUE;
}

void CQVFieldWZPPNumberFormat::OnInitPage() { DrawPreview(); }

BOOL CQVFieldWZPPNumberFormat::OnLeavePage()
{
    DoOK();
    return TRUE;
}

BOOL CQVFieldWZPPNumberFormat::OnApplyToItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CQVFieldWZPage::CellOf(pItem);
    CCNumberFormat number;
    // With no cell, or if no format can be extracted, the field keeps its present one.
    if (!cell || !ExtractData(number))
        return TRUE;
    CCCellFormat f;
    f.Clear(511);
    f.SetNumberFormat(number);
    CQVDoc::CCalcEngine guard(cell->GetQVDocument());
    if (CCCellManager* m = Manager(); m && cell->GetCCCell())
        cell->GetCCCell()->SetFormat(*m->ctx(), f);
    return TRUE;
}

namespace qvcore::services {

// Nothing here keeps the new page, so the caller becomes its owner. A null result means an unknown
// role, or a number-format page without a calculation context to bind to.
CQVFieldSheetPage* CreateFieldPage(int role, CQVOleRectItem*)
{
    switch (role) {
    case CQVPropSheet::kColor:
        return new CQVFieldWZPPColor;
    case CQVPropSheet::kFont:
        return new CQVFieldWZPPFont;
    case CQVPropSheet::kNumberFormat:
        if (CCCellManager* m = Manager(); m && m->ctx())
            return new CQVFieldWZPPNumberFormat(*m->ctx());
        return nullptr;
    case CQVPropSheet::kGeneral:
        return new CQVFieldPSPPGeneral;
    case CQVPropSheet::kAlignment:
        return new CQVFieldPSPPAlignment;
    case CQVPropSheet::kBorder:
        return new CQVFieldWZPPBorder;
    case CQVPropSheet::kLineStyle:
        return new CQVFieldWZPPLinePatternStyle;
    case CQVPropSheet::kCheck:
        return new CQVFieldWZPPCheck;
    case CQVPropSheet::kList:
        return new CQVFieldWZPPList;
    case CQVPropSheet::kAttributes:
        return new CQVFieldWZPPAttributes;
    default:
        return nullptr;
    }
}

} // namespace qvcore::services
