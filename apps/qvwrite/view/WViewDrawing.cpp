// The view's hooks into the drawing layer: its stub, made with the view and set up with its
// window, gets every window message first and the commands right after the text formatting of
// drawing-object text; the layer's handles are painted over the pages.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/QvoCmd.h"
#include "apps/qvwrite/drawing/ViewPageGeometry.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/frames/SpellWalk.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/HitTest.h"
#include "apps/qvwrite/view/ImeManager.h"
#include "apps/qvwrite/view/PictureRectItem.h"
#include "apps/qvwrite/view/Tool.h"
#include "libs/qvo/ctx/Context.h"
#include "platform/mfc/Afx.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <vector>

CWView::CWView()
    : m_pPageGeometry(std::make_unique<CWViewPageGeometry>(this)),
      m_pStub(static_cast<STUB_qvo_view*>(RUNTIME_CLASS(C_W_qvo_view_stub)->CreateObject()))
{
    m_aViewColors = CWOptions::Get().m_colours;
    if (auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd()))
        m_aShade = frame->m_shading;
}

qvo::ctx::c_ctx CWView::GetStubContext() const
{
    return m_pStub ? m_pStub->context() : qvo::ctx::c_ctx::local();
}

int CWView::SetUpDrawingLayer()
{
    // A view without a document (a bare window) has no drawing layer.
    if (!m_pDoc || !m_pStub)
        return 0;
    if (m_pStub->setup(this, m_hWnd, m_pDoc, m_pPageGeometry.get()) != 0)
        return -1;
    m_pQvoCmd.reset(CWQvoCmd::Create(this, [this] { return GetStubContext(); }));
    DrawingPagesChanged();
    return 0;
}

bool CWView::RouteToDrawingLayer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // A click anywhere ends the in-place editing of an embedded object first.
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) && m_pDoc) {
        std::vector<COleClientItem*> active;
        for (POSITION pos = m_pDoc->GetStartPosition(); pos;)
            if (auto* item = dynamic_cast<COleClientItem*>(m_pDoc->GetNextItem(pos)); item && item->IsInPlaceActive())
                active.push_back(item);
        for (COleClientItem* item : active)
            item->Close(OLECLOSE_SAVEIFDIRTY);
        m_bPressClosedObject = !active.empty();
    }
    return m_pStub && m_pStub->RouteWindowMessage(message, wParam, lParam, result);
}

BOOL CWView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pQvoCmd && m_pQvoCmd->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pStub && m_pStub->layout() && m_pStub->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands carried out by the view itself run under the wait cursor, ended however they end;
    // the application holds it, as a command may close the view (and destroy it) on its way.
    const bool executes = (nCode == CN_COMMAND && !pHandlerInfo) || nCode == int(MAKELONG(100, WM_NOTIFY));
    struct Wait {
        CCmdTarget* target;
        explicit Wait(CCmdTarget* t) : target(t)
        {
            if (target)
                target->BeginWaitCursor();
        }
        ~Wait()
        {
            if (target)
                target->EndWaitCursor();
        }
    } wait(executes ? static_cast<CCmdTarget*>(AfxGetApp()) : nullptr);
    return CQVScrollView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CWView::PaintDrawingLayer(HDC dc)
{
    if (!m_pStub || !m_pStub->layout())
        return;
    // Scrolling and zoom move the pages: the areas follow before the layer paints.
    m_pStub->layout()->OnPagesChanged(m_pStub->context(), CWQVOLayout::PagesMoved, {});
    m_pStub->PaintLayer(dc, false);
}

void CWView::BeginDrawingPass()
{
    if (CWQVOLayout* layout = m_pStub ? m_pStub->layout() : nullptr)
        layout->begin_pass(m_pStub->context());
}

void CWView::ReportDrawingAreas(int page)
{
    CWQVOLayout* layout = m_pStub ? m_pStub->layout() : nullptr;
    if (!layout || !m_pDoc)
        return;
    const qvo::ctx::c_ctx& c = m_pStub->context();
    const RECT window = m_pPageGeometry->PageWindowRect(page);
    const SIZE size = m_pPageGeometry->PageSize(page);
    const qvo::DRect shown{double(window.left), double(window.top), double(window.right), double(window.bottom)};
    const qvo::DRect units{0, 0, double(size.cx), double(size.cy)};
    // A new group drops the area's trackers: it is set only when the area showed another one.
    auto place = [&](const qvo::TPtr<qvo::I_layout_area_site>& area, const qvo::TPtr<IMP_page_group>& group,
                     const qvo::DRect& view, const qvo::DRect& drawing) {
        if (!area)
            return;
        if (qvo::query<IMP_page_group>(area->root_group()).get() != group.get())
            area->set_root_group(c, qvo::TPtr<qvo::I_root_group>(group.get()));
        area->set_rects(c, view, drawing);
    };
    // A header's or footer's objects are placed on the whole page, as the page draws them.
    PageFormat f = PageFormatOfPage(*m_pDoc, page);
    for (const bool footer : {false, true}) {
        if (!(footer ? f.FooterOn() : f.HeaderOn()))
            continue;
        CTextBody* edge = footer ? m_pDoc->GetPageFooterBody(page) : m_pDoc->GetPageHeaderBody(page);
        if (!edge || !edge->firstFrame || !edge->firstFrame->stub)
            continue;
        qvo::TPtr<IMP_page_group> group = edge->firstFrame->stub->get_page_group();
        if (!group)
            continue;
        place(footer ? layout->take_footer_area(c, group) : layout->take_header_area(c, group), group, shown, units);
    }
    // A text frame's or note's objects lie in its own group, in 0.1 mm from the frame's corner,
    // over the frame's place on the page: the frames the page draws, each with its area.
    const RectMapping toWindow(units, shown);
    for (CTextBody* b : m_pDoc->bodies) {
        if (!b || (b->kind != CTextBody::FrameBody && b->kind != CTextBody::FootnoteBody))
            continue;
        for (CFrame* frame = b->firstFrame; frame; frame = frame->next) {
            if (!frame->stub || frame->rect.left == CFrame::NeverLaidOut || !frame->IsOnPage(page))
                continue;
            qvo::TPtr<IMP_page_group> group = frame->stub->get_page_group();
            if (!group)
                continue;
            RECT r{};
            frame->GetPageRect(page, r, FALSE);
            const qvo::DRect onPage{double(r.left), double(r.top), double(r.right), double(r.bottom)};
            place(layout->take_frame_area(c, frame->serial, page), group, toWindow.MapRect(onPage),
                  qvo::DRect{0, 0, onPage.x1 - onPage.x0, onPage.y1 - onPage.y0});
        }
    }
    layout->keep_frame_areas(c, window);
}

void CWView::EndDrawingPass()
{
    if (CWQVOLayout* layout = m_pStub ? m_pStub->layout() : nullptr)
        layout->end_pass(m_pStub->context());
}

void CWView::DrawingPagesChanged()
{
    CWQVOLayout* layout = m_pStub ? m_pStub->layout() : nullptr;
    if (!layout || !m_pDoc)
        return;
    // New areas only when the pages themselves changed: rebuilding drops the selection's trackers.
    bool same = layout->PageAreaCount() == m_pDoc->pageGroups.size();
    for (auto it = m_pDoc->pageGroups.begin(); same && it != m_pDoc->pageGroups.end(); ++it)
        same = bool(layout->FindArea(it->first));
    layout->OnPagesChanged(m_pStub->context(), same ? CWQVOLayout::PagesMoved : CWQVOLayout::Rebuild, {});
}
