// Header and footer editing: the commands that make the current page's header or footer the
// active body (switching the section's headers or footers on), toggle back and leave.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ToolBar.h"

#include <algorithm>

namespace {

bool IsHeader(const CTextBody* body) { return body && body->kind >= 1 && body->kind <= 3; }
bool IsFooter(const CTextBody* body) { return body && body->kind >= 4 && body->kind <= 6; }

constexpr UINT HeaderFooterBar = 14014;
// Hiding the bar runs the hidden handling, which may hide the bar again.
int g_barHiddenDepth = 0;

} // namespace

void CWView::EnterHeaderFooter(BOOL footer)
{
    CTextBody* main = m_pDoc ? m_pDoc->GetMainBody() : nullptr;
    if (!main)
        return;
    CTextBody* active = GetCaretBody();
    // The page: the current one while a header or footer is edited, else the caret's page of
    // the main text (a cell's table stands in the main text).
    int page = m_nCurPage;
    if (!IsHeader(active) && !IsFooter(active) && active == main)
        page = std::max(main->FindFrameIndexAt(main->caretPos), 0);
    page = std::clamp(page, 0, std::max(m_nPageCount - 1, 0));
    m_nCurPage = page;
    int lineFirst = 0, lineEnd = 0;
    const int section = main->GetFrameLines(page, lineFirst, lineEnd)
                            ? std::max(m_pDoc->FindSectionAt(main->lines[lineFirst].start), 0)
                            : 0;
    // Entering switches the section's headers (footers) on.
    PageFormat& f = m_pDoc->GetSection(section).Effective();
    if (!(footer ? f.FooterOn() : f.HeaderOn()))
        f.Switches() |= footer ? 4 : 2;
    if (footer ? IsFooter(active) : IsHeader(active)) {
        OnCloseHeaderFooter();
        return;
    }
    CTextBody* target = footer ? m_pDoc->GetPageFooterBody(page) : m_pDoc->GetPageHeaderBody(page);
    if (!target)
        return;
    const int pages = m_nPageCount;
    ShowHeaderFooterBar(TRUE);
    SetDrawingHeaderFooterMode(true);
    SetActiveTextBody(target, TRUE);
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    target->SetSelection(0, 0);
    m_pDoc->recordUndo = recording;
    target->ReformatAll();
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

void CWView::OnViewHeader() { EnterHeaderFooter(FALSE); }
void CWView::OnViewFooter() { EnterHeaderFooter(TRUE); }

void CWView::OnCloseHeaderFooter()
{
    if (!m_pDoc || !m_pDoc->GetMainBody())
        return;
    ShowHeaderFooterBar(FALSE);
    SetDrawingHeaderFooterMode(false);
    SetActiveTextBody(m_pDoc->GetMainBody(), TRUE);
    InvalidateView();
    UpdateCaret(TRUE);
}

void CWView::SetDrawingHeaderFooterMode(bool on)
{
    CWQVOLayout* layout = m_pStub ? m_pStub->layout() : nullptr;
    if (!layout || layout->HeaderFooterMode() == on)
        return;
    layout->SetHeaderFooterMode(m_pStub->context(), on);
    // The areas of the other mode come back with the next placement.
    DrawingPagesChanged();
}

void CWView::ShowHeaderFooterBar(BOOL show)
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    CXTPToolBar* bar = bars ? bars->GetToolBar(HeaderFooterBar) : nullptr;
    if (!bar || bar->IsVisible() == show)
        return;
    bar->SetVisible(show);
}

void CWView::OnHeaderFooterBarHidden()
{
    if (g_barHiddenDepth > 0)
        return;
    ++g_barHiddenDepth;
    CWView* view = GetActiveWView();
    const CTextBody* body = view ? view->GetCaretBody() : nullptr;
    if (view && !IsHeader(body) && !IsFooter(body))
        view->OnCloseHeaderFooter();
    --g_barHiddenDepth;
}

void CWView::OnUpdateHeaderFooter(CCmdUI* pCmdUI)
{
    const CTextBody* active = GetCaretBody();
    switch (pCmdUI->m_nID) {
    case 38617:
        pCmdUI->SetCheck(IsHeader(active));
        break;
    case 38615:
        pCmdUI->SetCheck(IsFooter(active));
        break;
    case 38560:
    case 38752:
        pCmdUI->Enable(!IsHeader(active));
        break;
    case 38534:
    case 38753:
        pCmdUI->Enable(!IsFooter(active));
        break;
    default:
        pCmdUI->Enable(IsHeader(active) || IsFooter(active));
        break;
    }
}
