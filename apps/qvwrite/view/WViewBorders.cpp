// The border commands of the view: which sides get a border (the last choice is shared by all
// views), the line styles and the removal of paragraph borders; in a table cell the sides go to
// the selected cells.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/images/ImageManager.h"

#include <algorithm>

namespace {

// The last side command of any view; 0 before the first.
UINT g_lastBorderCommand = 0;
// The borders split button, which applies the last side command.
constexpr UINT BordersButton = 38629;

int SidesOf(UINT command)
{
    switch (command) {
    case 38500: return 15;
    case 38501: return 8;
    case 38502: return 1;
    case 38504: return 2;
    case 38505: return 4;
    default: return 0; // 38503 and none chosen yet
    }
}

} // namespace

UINT CWView::LastBorderCommandForTesting() { return g_lastBorderCommand; }
void CWView::ResetBorderCommandForTesting() { g_lastBorderCommand = 0; }

void CWView::ApplyBorders(BOOL lineChoice) { ApplyBorderSides(SidesOf(g_lastBorderCommand), lineChoice); }

void CWView::ApplyBorderSides(int mask, BOOL lineChoice)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CTableItemCell* cell = nullptr;
    GFieldTable* part = nullptr;
    if (FindCellOfBody(body, &cell, &part) && part && part->m_pTable) {
        // The selected cells' sides of the mask get the line; no side hides all four.
        TableBorderLine line(0, 0);
        line.SetFromFrameStyle(m_crBorder, std::clamp(m_nBorderStyle, 0, 8));
        if (mask == 0)
            line.visible = 0;
        CTable* table = part->m_pTable;
        if (table->m_selection.empty())
            table->m_selection.push_back(cell);
        // The table keeps each shared edge drawn once, by the cells that were given it.
        table->ApplyBorder(mask, line, TRUE, FALSE);
        m_pDoc->SetModifiedFlag(TRUE);
    } else {
        if (lineChoice && mask == 0)
            mask = 15;
        body->SetUniformBorder(-1, mask, m_crBorder, m_nBorderPenStyle, std::clamp(m_nBorderStyle, 0, 9), -1);
        body->MarkAllForLayout();
    }
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(FALSE);
}

void CWView::OnBorders() { ApplyBorders(FALSE); }

void CWView::OnBorderSides(UINT nID)
{
    g_lastBorderCommand = nID;
    // The borders button shows the sides it will apply next.
    auto* main = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    if (CXTPCommandBars* bars = main ? main->GetCommandBars() : nullptr)
        if (CXTPImageManager* images = bars->GetImageManager()) {
            images->SetIcon(nID, BordersButton);
            bars->RedrawCommandBars();
        }
    ApplyBorders(FALSE);
}

void CWView::OnBorderLine(UINT nID)
{
    if (nID < 38931 || nID > 38939)
        return;
    const int type = int(nID - 38931);
    m_nBorderStyle = type;
    // The solid types, then dashed, dotted and dash-dotted.
    m_nBorderPenStyle = type <= 5 ? 0 : type - 5;
    ApplyBorders(TRUE);
}

void CWView::OnBorderNone()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    body->SetUniformBorder(-1, 0, m_crBorder, m_nBorderPenStyle, std::clamp(m_nBorderStyle, 0, 9), -1);
    body->MarkAllForLayout();
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    m_nBorderStyle = 0;
    m_nBorderPenStyle = 5;
    UpdateCaret(FALSE);
}

COLORREF CWView::GetBorderPickerColor() const
{
    if (m_crBorder != CLR_INVALID)
        return m_crBorder;
    CTextBody* body = GetCaretBody();
    const int g = body ? body->FindBorderGroupAtSelection() : -1;
    if (g < 0)
        return CLR_INVALID;
    const BorderGroup& group = body->borderGroups[g];
    switch (g_lastBorderCommand) {
    case 38500:
    case 38505: return COLORREF(group.top[0]);
    case 38501: return COLORREF(group.bottom[0]);
    case 38502: return COLORREF(group.left[0]);
    case 38504: return COLORREF(group.right[0]);
    default: return CLR_INVALID;
    }
}
