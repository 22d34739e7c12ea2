/*
 * Shows a cell's formula in a small read-only rich edit box when the cell's bottom-left corner is
 * hit. HitTest remembers the cell and the place for the box and starts a timer; OnTimer looks the
 * cell up again, since the sheet may have changed meanwhile, and builds the box. A hit test
 * elsewhere stops the timer and destroys the box, and so does the destructor.
 */
#include "apps/qvcalc/views/FormulaTipTool.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/mfcui/RichEditCtrl.h"
#include "platform/user/WinUser.h"

#include <string>

namespace {

constexpr UINT kTipBoxId = 1000;

} // namespace

CSPointTimerTool::CSPointTimerTool(CSGridView* view) : CSGridTool(view, 10030) {}

CSPointTimerTool::~CSPointTimerTool()
{
    if (m_timer)
        m_pView->KillTimer(m_timer);
    DestroyBox();
}

void CSPointTimerTool::DestroyBox()
{
    // The window may already be gone, destroyed with its parent, while the C++ object remains;
    // only a live one is destroyed.
    if (m_box && ::IsWindow(m_box->m_hWnd))
        m_box->DestroyWindow();
    m_box.reset();
}

BOOL CSPointTimerTool::HitTest(UINT, POINT pt, int)
{
    CSDoc* sheet = m_pView->GetActiveSheet();
    if (!sheet)
        return FALSE;
    const POINT cell = m_pView->CellAtClientPoint(pt);
    const RECT area = m_pView->GetCellAreaRect();
    // For a cell with left 100 and bottom 40, the corner takes x from 100 to 106 and y from 34 to
    // 40, ends included.
    const RECT r = m_pView->RangeToClientRect(RECT{cell.x, cell.y, cell.x, cell.y}, m_pView->PaneAtPoint(pt));
    const CSCell* owner = sheet->FindCell(WORD(cell.y), BYTE(cell.x));
    // A corner without a formula stays the cell's, so that a press there selects it.
    if (::PtInRect(&area, pt) && owner && owner->GetFormula() && r.left <= pt.x && pt.x <= r.left + 6 &&
        r.bottom - 6 <= pt.y && pt.y <= r.bottom) {
        if (m_box)
            return TRUE;
        m_cell = cell;
        // One cell height further down: a cell from 20 to 40 gets its box from 40 to 60.
        m_rect = RECT{r.left, r.bottom, r.right, r.bottom + (r.bottom - r.top)};
        if (m_timer)
            m_pView->KillTimer(m_timer);
        m_timer = m_pView->SetTimer(CSTIMER_FORMULA_TIP, kDelay) ? UINT_PTR(CSTIMER_FORMULA_TIP) : 0;
        return TRUE;
    }
    if (m_timer) {
        m_pView->KillTimer(m_timer);
        m_timer = 0;
    }
    DestroyBox();
    return FALSE;
}

void CSPointTimerTool::OnTimer(UINT_PTR id)
{
    if (id != CSTIMER_FORMULA_TIP)
        return;
    // A Windows timer repeats until it is killed; this one is meant to fire once.
    m_pView->KillTimer(CSTIMER_FORMULA_TIP);
    m_timer = 0;
    CSDoc* sheet = m_pView->GetActiveSheet();
    HWND host = m_pView->GetHostWindow();
    if (!sheet || !host)
        return;
    // Only the anchor of a merged area counts.
    const RECT merged = m_pView->ExtendOverMergedCells(RECT{m_cell.x, m_cell.y, m_cell.x, m_cell.y});
    if (merged.left != m_cell.x || merged.top != m_cell.y)
        return;
    DestroyBox();
    const CSCell* cell = sheet->FindCell(WORD(m_cell.y), BYTE(m_cell.x));
    if (!cell || !cell->GetFormula())
        return;
    // The edit text: a formula hidden on a protected sheet gives none.
    int kind = 0;
    std::u16string text = sheet->GetCellEditText(m_cell.x, m_cell.y, kind);
    if (text.empty())
        return;
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    if (!AfxInitRichEdit2())
        return;
    m_box = std::make_unique<CRichEditCtrl>();
    if (!m_box->Create(WS_CHILD | ES_READONLY | ES_MULTILINE, m_rect, CWnd::FromHandle(host), kTipBoxId)) {
        m_box.reset();
        return;
    }
    m_box->SetBackgroundColor(FALSE, RGB(192, 192, 255));
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR;
    // In twips, twentieths of a point: 150 is 7.5 points.
    cf.yHeight = 150;
    cf.crTextColor = RGB(0, 0, 0);
    const std::u16string face = u"Calibri";
    face.copy(cf.szFaceName, face.size());
    m_box->SetDefaultCharFormat(cf);
    m_box->SetWindowText(text.c_str());
    // A disabled box takes neither focus nor mouse input; clicks on it go to the parent window.
    m_box->EnableWindow(FALSE);
    m_box->ShowWindow(SW_SHOW);
}
