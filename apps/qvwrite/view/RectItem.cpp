#include "apps/qvwrite/view/RectItem.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "support/qvtool/look/SkinManager.h"

#include <algorithm>

IMPLEMENT_SERIAL(CWRectItem, CQVOleItem, 0)

namespace {

constexpr DWORD MiscInsideOut = 0x80; // OLEMISC_INSIDEOUT

// floor(a / b) for b > 0.
int FloorDiv(long long a, long long b) { return int(a >= 0 ? a / b : -((-a + b - 1) / b)); }

BOOL IsInsideOut(CQVOleRectItem* item) { return item && (item->GetMiscStatus(DVASPECT_CONTENT) & MiscInsideOut); }

CQVMDIFrame* MainFrame() { return dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd()); }

} // namespace

CWRectItem::CWRectItem() = default;
CWRectItem::~CWRectItem() = default;

CWView* CWRectItem::GetTargetView() { return GetActiveWView(); }

CTextBody* CWRectItem::OwnerBody() const { return m_pOwner ? m_pOwner->m_pBody : nullptr; }

void CWRectItem::Invalidate(CView*)
{
    CTextBody* body = OwnerBody();
    CWDocument* doc = body ? body->document : nullptr;
    if (!doc || doc->loadDepth > 0 || doc->layoutLock > 0)
        return;
    const int pos = std::clamp(m_pOwner->m_nPos, 0, std::max(body->GetTextLength() - 1, 0));
    const int para = body->FindParagraphAt(pos);
    const int first = body->FindLineAt(body->ParagraphStart(para));
    const int next = para + 1 < body->paragraphs.GetCount() - 1 ? body->FindLineAt(body->ParagraphStart(para + 1))
                                                                  : body->lines.GetCount() - 1;
    body->AddRedrawLines(std::max(next, first + 1), first);
    body->UpdateLayout(TRUE);
    POSITION at = doc->GetFirstViewPosition();
    while (at)
        if (auto* view = dynamic_cast<CWView*>(doc->GetNextView(at)))
            view->InvalidateView();
}

void CWRectItem::RelayoutOwner()
{
    CTextBody* body = OwnerBody();
    // A field still being made (its object takes its colours before the field enters the text)
    // has no line to lay out; laying the text out then would paginate it, and a table split on
    // the way would move the place the field is about to go.
    if (!body || body->GetFieldAt(m_pOwner->m_nPos) != m_pOwner)
        return;
    const int pos = std::clamp(m_pOwner->m_nPos, 0, std::max(body->GetTextLength() - 3, 0));
    // A new value that leaves the lines where they stood moves no page: paginating to the end
    // for each made a document's fields cost their number times its pages.
    body->ReformatRange(pos, pos + 1, TRUE, FALSE, CTextBody::PaginateWhenMoved);
    body->UpdateLayout(TRUE);
}

void CWRectItem::OnChange(int nCode, DWORD dwParam)
{
    if (!m_pOwner)
        return;
    CQVOleItem::OnChange(nCode, dwParam);
    CQVOleRectItem* item = GetRectItem();
    switch (nCode) {
    case OLE_CHANGED:
        if (item)
            item->UpdateExtent();
        m_pOwner->Update();
        RelayoutOwner();
        Invalidate(nullptr);
        break;
    case OLE_CHANGED_STATE:
        // An object that becomes active may have changed what its captions count.
        if (item && item->IsInPlaceActive()) {
            if (CTextBody* body = OwnerBody())
                for (int i = 0; i < body->fields.GetCount(); ++i)
                    if (auto* caption = dynamic_cast<GCaption*>(body->fields[i]); caption && caption->m_pObject)
                        caption->Update();
            RelayoutOwner();
        }
        break;
    default:
        // Pictures hold no item of their own here, so a closed object leaves nothing to forget.
        break;
    }
}

BOOL CWRectItem::OnChangeItemPosition(const CRect& rectPos)
{
    CQVOleRectItem* item = GetRectItem();
    auto* owner = dynamic_cast<GOle*>(m_pOwner);
    CWView* view = GetTargetView();
    if (!owner || !item || !view)
        return FALSE;
    const long long f = std::max(view->ZoomScale(), 1);
    const long long ex = std::max(view->DeviceScale(TRUE), 1), ey = std::max(view->DeviceScale(FALSE), 1);
    // The object stays where the text puts it: the rectangle moves there, keeping its size.
    const RECT at = owner->GetViewRect(view);
    CRect r = rectPos;
    r.OffsetRect(at.left - r.left, at.top - r.top);
    const CSize size(FloorDiv(r.right * f, ex) - FloorDiv(r.left * f, ex), FloorDiv(r.bottom * f, ey) - FloorDiv(r.top * f, ey));
    item->SetSize(size);
    item->UpdateExtent();
    owner->m_nWidth = size.cx;
    owner->m_nHeight = size.cy;
    owner->Update();
    RelayoutOwner();
    Invalidate(nullptr);
    return TRUE;
}

void CWRectItem::OnActivate()
{
    if (IsInsideOut(GetRectItem()))
        return;
    if (CQVMDIFrame* frame = MainFrame()) {
        frame->SetActiveOLEMode(TRUE);
        // The object's server draws its own menus and bars over a frame without a skin.
        if (frame->m_hWnd && XTPSkinManager()->IsApplied(frame->m_hWnd)) {
            XTPSkinManager()->Remove(frame->m_hWnd);
            m_bSkinRemoved = TRUE;
        }
        frame->EnableFrameTheme(FALSE);
        frame->DelayRecalcLayout();
    }
}

void CWRectItem::OnDeactivateUI(BOOL)
{
    if (IsInsideOut(GetRectItem()))
        return;
    if (CQVMDIFrame* frame = MainFrame()) {
        frame->SetActiveOLEMode(FALSE);
        if (m_bSkinRemoved && frame->m_hWnd)
            XTPSkinManager()->ApplyWindow(frame->m_hWnd);
        m_bSkinRemoved = FALSE;
        // The command bars are the frame's menu: the menu the object's session left goes.
        if (frame->m_hWnd && ::GetMenu(frame->m_hWnd))
            ::SetMenu(frame->m_hWnd, nullptr);
        frame->EnableFrameTheme(TRUE);
        frame->DelayRecalcLayout();
    }
}

void CWRectItem::OnGetItemPosition(CRect& rPosition)
{
    auto* owner = dynamic_cast<GOle*>(m_pOwner);
    CQVOleRectItem* item = GetRectItem();
    if (!owner || !item)
        return;
    if (item->GetSize() == CSize(0, 0))
        item->UpdateExtent();
    CWView* view = GetTargetView();
    const RECT at = owner->GetViewRect(view);
    const CSize size = view ? CSize(view->ToDevice(owner->m_nWidth, TRUE), view->ToDevice(owner->m_nHeight, FALSE))
                            : CSize(owner->m_nWidth, owner->m_nHeight);
    rPosition.SetRect(at.left, at.top, at.left + size.cx, at.top + size.cy);
}

BOOL CWRectItem::GetViewSize(CSize& size)
{
    size.cx /= 10;
    size.cy /= 10;
    return TRUE;
}
