#include "support/qvtool/commandbars/ControlButton.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Menu.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/ResourceManager.h"
#include "support/qvtool/look/PaintManager.h"

IMPLEMENT_DYNCREATE(CXTPControlButton, CXTPControl)
IMPLEMENT_DYNCREATE(CXTPControlCheckBox, CXTPControlButton)
IMPLEMENT_DYNCREATE(CXTPControlLabel, CXTPControl)
IMPLEMENT_DYNCREATE(CXTPControlPopup, CXTPControl)

namespace {
constexpr int kArrowWidth = 11;
}

CXTPControlButton::CXTPControlButton() { m_controlType = xtpControlButton; }

CXTPControlCheckBox::CXTPControlCheckBox() { m_controlType = xtpControlCheckBox; }

CXTPControlLabel::CXTPControlLabel() { m_controlType = xtpControlLabel; }

CXTPControlPopup::CXTPControlPopup() { m_controlType = xtpControlPopup; }

CXTPControlPopup* CXTPControlPopup::CreateControlPopup(XTPControlType controlType)
{
    auto* popup = new CXTPControlPopup;
    popup->m_controlType = controlType;
    return popup;
}

void CXTPControlPopup::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!m_bEnabled)
        return;
    const CRect rc = GetRect();
    const CXTPCommandBar* bar = GetParent();
    // A large ribbon button's arrow stands under its caption: the lower part opens it.
    const bool large = bar != nullptr && bar->GetType() == xtpBarTypeRibbon && rc.Height() >= 60;
    BOOL onArrow = bKeyboard || (large ? pt.y >= rc.top + 38 : pt.x >= rc.right - kArrowWidth);
    if (m_controlType == xtpControlPopup || (m_controlType == xtpControlSplitButtonPopup && onArrow) ||
        (m_controlType == xtpControlButtonPopup && onArrow) || GetParent() == nullptr ||
        GetParent()->GetType() == xtpBarTypeMenuBar || GetParent()->GetType() == xtpBarTypePopup)
        OnOpenPopup();
    else
        OnExecute();
}

BOOL CXTPControlPopup::ShowsArrow() const
{
    // Tool bars and the ribbon show the drop arrow of a popup beside its face, where a click
    // opens it; menus and popup bars open it from anywhere on the item.
    const CXTPCommandBar* bar = GetParent();
    return bar != nullptr && (bar->GetType() == xtpBarTypeNormal || bar->GetType() == xtpBarTypeRibbon);
}

CXTPPopupBar* CXTPControlPopup::ProvidePopupBar()
{
    if (auto* popup = dynamic_cast<CXTPPopupBar*>(m_pCommandBar))
        return popup;
    if (m_pCommandBar != nullptr || GetID() <= 0)
        return nullptr;
    // A popup declared without contents: the site may hand over a bar of its own; else the
    // first submenu of the menu resource of the control's id, whose items the site may turn
    // into galleries; else an empty bar that the site fills when it opens.
    CXTPCommandBars* bars = GetCommandBars();
    XTP_COMMANDBARS_CREATEBAR cb;
    cb.bPopup = TRUE;
    cb.nID = UINT(GetID());
    const CString caption = GetCaption();
    cb.lpcstrCaption = caption.GetString();
    CXTPCommandBar* given = bars != nullptr ? bars->RequestBar(cb) : nullptr;
    auto* popup = dynamic_cast<CXTPPopupBar*>(given);
    if (popup == nullptr) {
        if (given != nullptr)
            given->InternalRelease();
        popup = CXTPPopupBar::CreatePopupBar(bars);
        CMenu menu;
        if (XTPResourceManager()->LoadMenu(&menu, UINT(GetID()))) {
            if (HMENU sub = ::GetSubMenu(menu.m_hMenu, 0)) {
                CMenu items;
                items.Attach(sub);
                popup->LoadMenu(&items);
                items.Detach();
            }
            menu.DestroyMenu();
        }
    }
    SetCommandBar(popup);
    popup->InternalRelease(); // the control keeps its own reference
    return popup;
}

UINT CXTPControlPopup::OnOpenPopup()
{
    auto* popup = ProvidePopupBar();
    if (popup == nullptr)
        return 0;
    const CRect rc = GetRect();
    CPoint pt(rc.left, rc.bottom);
    CXTPCommandBar* bar = GetParent();
    if (bar != nullptr && bar->m_hWnd != nullptr)
        bar->ClientToScreen(&pt);
    m_bPressed = TRUE;
    popup->InternalAddRef();
    UINT id = popup->Popup(pt.x, pt.y, nullptr);
    popup->InternalRelease();
    m_bPressed = FALSE;
    return id;
}

CSize CXTPControlPopup::GetSize(CDC* pDC)
{
    CSize size = CXTPControl::GetSize(pDC);
    if (ShowsArrow() && m_nWidth <= 0)
        size.cx += kArrowWidth;
    return size;
}

void CXTPControlPopup::Draw(CDC* pDC)
{
    CXTPCommandBar* bar = GetParent();
    if (!ShowsArrow()) {
        CXTPControl::Draw(pDC);
        if (bar != nullptr && bar->GetType() == xtpBarTypePopup) {
            // The submenu arrow.
            CRect rc = m_rcControl;
            int cy = rc.CenterPoint().y;
            CPoint tri[3] = {{rc.right - 10, cy - 4}, {rc.right - 6, cy}, {rc.right - 10, cy + 4}};
            HBRUSH br = ::CreateSolidBrush(GetPaintManager()->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT));
            HGDIOBJ oldBrush = ::SelectObject(pDC->m_hDC, br);
            HGDIOBJ oldPen = ::SelectObject(pDC->m_hDC, ::GetStockObject(NULL_PEN));
            ::Polygon(pDC->m_hDC, tri, 3);
            ::SelectObject(pDC->m_hDC, oldPen);
            ::SelectObject(pDC->m_hDC, oldBrush);
            ::DeleteObject(br);
        }
        return;
    }
    if (bar != nullptr && bar->GetType() == xtpBarTypeRibbon && m_rcControl.Height() >= 60) {
        // A large button draws its arrow under its caption.
        CXTPControl::Draw(pDC);
        return;
    }
    CRect full = m_rcControl;
    m_rcControl.right -= kArrowWidth;
    CXTPControl::Draw(pDC);
    m_rcControl = full;
    CRect arrow(full.right - kArrowWidth, full.top, full.right, full.bottom);
    int cx = arrow.CenterPoint().x, cy = arrow.CenterPoint().y;
    CPoint tri[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    COLORREF clr = GetPaintManager()->GetXtremeColor(m_bEnabled ? XPCOLOR_TOOLBAR_TEXT : XPCOLOR_DISABLED);
    HBRUSH br = ::CreateSolidBrush(clr);
    HGDIOBJ oldBrush = ::SelectObject(pDC->m_hDC, br);
    HGDIOBJ oldPen = ::SelectObject(pDC->m_hDC, ::GetStockObject(NULL_PEN));
    ::Polygon(pDC->m_hDC, tri, 3);
    ::SelectObject(pDC->m_hDC, oldPen);
    ::SelectObject(pDC->m_hDC, oldBrush);
    ::DeleteObject(br);
}
