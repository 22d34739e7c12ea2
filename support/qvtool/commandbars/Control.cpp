/*
 * Gives the behaviour shared by the controls on a command bar: their texts, states, attached bar,
 * size, drawing and the command they send. An idle update enters through UpdateControl, whose
 * ControlCmdUI turns a handler's answers into calls on the control's setters. Enabled and checked
 * changes repaint the parent bar, and a change of hide flags lays it out again. A control finds
 * its surroundings by walking up: the parent bar, then the command bars object, which yields the
 * paint manager, the image manager and the site window. Clicks end in OnExecute, which sends a
 * message to that site.
 */
#include "support/qvtool/commandbars/Control.h"

#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Menu.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlCustom.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/internal/ControlCmdUI.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/look/ResourceManager.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CXTPControl, CCmdTarget)

namespace qvtool {

// The flag records that a handler decided the state. MFC's DoUpdate checks it before it disables a
// command that has no handler.
void ControlCmdUI::Enable(BOOL bOn)
{
    m_bEnableChanged = TRUE;
    m_pControl->SetEnabled(bOn);
}
// Any nonzero value counts as checked, so MFC's indeterminate value 2 looks the same as 1 here.
void ControlCmdUI::SetCheck(int nCheck) { m_pControl->SetChecked(nCheck != 0); }
void ControlCmdUI::SetRadio(BOOL bOn) { m_pControl->SetChecked(bOn); }
void ControlCmdUI::SetText(LPCTSTR lpszText)
{
    // A ribbon's buttons show their commands' names: the texts the update handlers give are the
    // menus' (dots, shortcuts), and the ribbon placed its buttons for their own captions.
    CXTPCommandBar* bar = m_pControl->GetParent();
    // The range test below relies on the enumerators from xtpControlPopup to
    // xtpControlSplitButtonPopup all being popup kinds; a new type placed between them would keep
    // its own caption too.
    const XTPControlType type = m_pControl->GetType();
    if (bar != nullptr && bar->GetType() == xtpBarTypeRibbon &&
        (type == xtpControlButton || (type >= xtpControlPopup && type <= xtpControlSplitButtonPopup)))
        return;
    // SetCaption also marks the caption as set, so a later SetID no longer replaces it with the
    // string resource's text.
    m_pControl->SetCaption(lpszText);
}

// Runs the update handlers of pTarget for one control. Separators and other controls without a
// positive id, labels, and controls flagged for manual update keep the state they have.
void UpdateControl(CXTPControl* pControl, CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (pControl == nullptr || pTarget == nullptr || (pControl->GetFlags() & xtpFlagManualUpdate) ||
        pControl->GetID() <= 0 || pControl->GetType() == xtpControlLabel)
        return;
    ControlCmdUI state;
    state.m_pControl = pControl;
    state.m_nID = UINT(pControl->GetID());
    state.m_nIndex = UINT(pControl->GetIndex());
    // A control outside a collection has index -1, so m_nIndex becomes the largest UINT and this
    // sum wraps to 0.
    state.m_nIndexMax = state.m_nIndex + 1;
    // A popup that only opens its bar has nothing to run: it stays enabled without a handler.
    BOOL bDisable = bDisableIfNoHndler && pControl->GetType() != xtpControlPopup;
    state.DoUpdate(pTarget, bDisable);
}

} // namespace qvtool

CXTPControl::CXTPControl() = default;

// Gives back the reference that SetCommandBar took; the bar lives on if someone else still holds
// one.
CXTPControl::~CXTPControl()
{
    if (m_pCommandBar != nullptr)
        m_pCommandBar->InternalRelease();
}

// Fills the texts nobody has set explicitly from the string resource with the control's id. The
// "set" flags stay off, so a later SetID may replace these texts again. When the id has no string,
// the previous texts remain.
void CXTPControl::LoadTextsFromId()
{
    if (m_nId <= 0 || (m_bCaptionSet && m_bTooltipSet && m_bDescriptionSet))
        return;
    CString text = XTPLoadString(UINT(m_nId));
    if (text.IsEmpty())
        return;
    CString caption, tooltip, description;
    qvtool::SplitCommandString(text, caption, tooltip, description);
    if (!m_bCaptionSet)
        m_strCaption = caption;
    if (!m_bTooltipSet)
        m_strTooltip = tooltip;
    if (!m_bDescriptionSet)
        m_strDescription = description;
}

void CXTPControl::SetID(int nId)
{
    m_nId = nId;
    LoadTextsFromId();
}

CString CXTPControl::GetCaption() const { return m_strCaption; }

// Null is stored as an empty caption, and even an empty one counts as set. Neither a redraw nor a
// new layout follows from here.
void CXTPControl::SetCaption(LPCTSTR lpszCaption)
{
    m_strCaption = lpszCaption ? lpszCaption : u"";
    m_bCaptionSet = TRUE;
}

// Uses just the caption part of the resource string; its tooltip and description parts are
// dropped.
void CXTPControl::SetCaption(UINT nIDString)
{
    CString caption, tooltip, description;
    qvtool::SplitCommandString(XTPLoadString(nIDString), caption, tooltip, description);
    SetCaption(caption);
}

// Falls back to the caption on one line without its ampersands, so "&Open" gives "Open". The test
// is on the text, not on m_bTooltipSet: setting an empty tooltip brings the caption back rather
// than silencing the tip.
CString CXTPControl::GetTooltip() const
{
    return m_strTooltip.IsEmpty() ? qvtool::StripAmpersands(qvtool::OneLine(m_strCaption)) : m_strTooltip;
}

void CXTPControl::SetTooltip(LPCTSTR lpszTooltip)
{
    m_strTooltip = lpszTooltip ? lpszTooltip : u"";
    m_bTooltipSet = TRUE;
}

// Follows MFC's hit test contract: -1 means no tool at the point, otherwise the control's id is
// returned and pTI is filled.
INT_PTR CXTPControl::OnToolHitTest(CPoint point, tagTOOLINFOW* pTI) const
{
    const CRect rc = GetRect();
    if (!pTI || !rc.PtInRect(point))
        return -1;
    FillToolInfo(pTI, UINT_PTR(m_nId), rc, GetTooltip());
    return INT_PTR(m_nId);
}

void CXTPControl::FillToolInfo(tagTOOLINFOW* pTI, UINT_PTR id, const CRect& rect, const CString& text) const
{
    const CXTPCommandBar* bar = GetParent();
    pTI->hwnd = bar ? bar->GetSafeHwnd() : nullptr;
    pTI->uId = id;
    pTI->rect = rect;
    // One more unit than the length, for the terminating zero: "Open" takes 5 units.
    const size_t units = size_t(text.GetLength()) + 1;
    // The copy must come from malloc because MFC frees a hit test's lpszText with free; a pointer
    // into the CString would break that. If the allocation fails, lpszText is null.
    auto* copy = static_cast<WCHAR*>(std::malloc(units * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, text.GetString(), units * sizeof(WCHAR));
    pTI->lpszText = copy;
}

CString CXTPControl::GetDescription() const { return m_strDescription; }

void CXTPControl::SetDescription(LPCTSTR lpszDescription)
{
    m_strDescription = lpszDescription ? lpszDescription : u"";
    m_bDescriptionSet = TRUE;
}

// Hiding or showing moves the neighbours, so the parent bar is laid out again. Unchanged flags
// return early, which keeps repeated calls from forcing a layout each time.
void CXTPControl::SetHideFlags(DWORD dwFlags)
{
    if (m_dwHideFlags == dwFlags)
        return;
    m_dwHideFlags = dwFlags;
    if (CXTPCommandBar* bar = GetParent())
        bar->OnRecalcLayout();
}

// Changes the given bits and leaves the others: with flags 5, clearing 1 leaves 4, so a control
// hidden for two reasons keeps the second.
void CXTPControl::SetHideFlag(DWORD dwFlag, BOOL bSet) { SetHideFlags(bSet ? (m_dwHideFlags | dwFlag) : (m_dwHideFlags & ~dwFlag)); }

void CXTPControl::SetEnabled(BOOL bEnabled)
{
    // Compares truth values, not numbers, so 1 and 2 count as the same state. Update handlers
    // repeat their answers often, and without this test each answer would repaint the bar.
    if ((m_bEnabled != FALSE) == (bEnabled != FALSE))
        return;
    m_bEnabled = bEnabled != FALSE;
    RedrawParent();
}

void CXTPControl::SetChecked(BOOL bChecked)
{
    if ((m_bChecked != FALSE) == (bChecked != FALSE))
        return;
    m_bChecked = bChecked != FALSE;
    RedrawParent();
}

// Attaches the bar this control opens and holds one reference to it; null detaches. A bar that has
// no command bars object yet takes this control's, while one that has keeps its own.
void CXTPControl::SetCommandBar(CXTPCommandBar* pBar)
{
    if (pBar == m_pCommandBar)
        return;
    if (pBar != nullptr) {
        // The new bar is referenced before the old one is released, so it survives even if the old
        // bar held its last reference.
        pBar->InternalAddRef();
        if (pBar->GetCommandBars() == nullptr)
            pBar->SetCommandBars(GetCommandBars());
        if (auto* popup = dynamic_cast<CXTPPopupBar*>(pBar))
            popup->SetControlPopup(this);
    }
    if (m_pCommandBar != nullptr)
        m_pCommandBar->InternalRelease();
    m_pCommandBar = pBar;
}

void CXTPControl::SetCommandBar(CMenu* pMenu)
{
    CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(GetCommandBars());
    popup->LoadMenu(pMenu);
    SetCommandBar(popup);
    // Drops the reference from creation, leaving the control's own: the count goes from 1 to 2 in
    // SetCommandBar and back to 1 here.
    popup->InternalRelease();
}

// Brings a pending layout up to date first, so callers get the current place. Draw reads
// m_rcControl directly instead.
CRect CXTPControl::GetRect() const
{
    if (CXTPCommandBar* bar = GetParent())
        bar->EnsureLayout();
    return m_rcControl;
}

// A parent given through SetParent wins over the bar that owns the control's collection.
CXTPCommandBar* CXTPControl::GetParent() const
{
    if (m_pParent != nullptr)
        return m_pParent;
    return m_pControls != nullptr ? m_pControls->GetParent() : nullptr;
}

void CXTPControl::SetParent(CXTPCommandBar* pParent) { m_pParent = pParent; }

int CXTPControl::GetIndex() const { return m_pControls != nullptr ? m_pControls->IndexOf(this) : -1; }

// Asks the parent bar first and falls back to the collection, which may know the command bars
// object when the bar does not.
CXTPCommandBars* CXTPControl::GetCommandBars() const
{
    if (CXTPCommandBar* bar = GetParent(); bar != nullptr && bar->GetCommandBars() != nullptr)
        return bar->GetCommandBars();
    return m_pControls != nullptr ? m_pControls->GetCommandBars() : nullptr;
}

// Without a command bars object the global paint manager serves, so a control can be measured and
// drawn on its own. GetImageManager follows the same pattern.
CXTPPaintManager* CXTPControl::GetPaintManager() const
{
    CXTPCommandBars* bars = GetCommandBars();
    return bars != nullptr ? bars->GetPaintManager() : XTPPaintManager();
}

CXTPImageManager* CXTPControl::GetImageManager() const
{
    CXTPCommandBars* bars = GetCommandBars();
    return bars != nullptr ? bars->GetImageManager() : XTPImageManager();
}

// Invalidates the whole bar without erasing its background; a bar that has no window is skipped.
// The argument is ignored.
void CXTPControl::RedrawParent(BOOL)
{
    CXTPCommandBar* bar = GetParent();
    if (bar != nullptr && bar->m_hWnd != nullptr)
        bar->Invalidate(FALSE);
}

// Takes over identity, texts, style, flags and states by assigning the fields directly, so no
// repaint or layout is triggered. Place, parent, collection, selection and pressed state are not
// copied, as they belong to where each control sits.
void CXTPControl::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    if (pControl == nullptr || pControl == this)
        return;
    m_nId = pControl->m_nId;
    m_controlType = pControl->m_controlType;
    m_strCaption = pControl->m_strCaption;
    m_strTooltip = pControl->m_strTooltip;
    m_strDescription = pControl->m_strDescription;
    m_strParameter = pControl->m_strParameter;
    m_strCategory = pControl->m_strCategory;
    m_bCaptionSet = pControl->m_bCaptionSet;
    m_bTooltipSet = pControl->m_bTooltipSet;
    m_bDescriptionSet = pControl->m_bDescriptionSet;
    m_nIconId = pControl->m_nIconId;
    m_buttonStyle = pControl->m_buttonStyle;
    m_dwFlags = pControl->m_dwFlags;
    m_dwHideFlags = pControl->m_dwHideFlags;
    m_bEnabled = pControl->m_bEnabled;
    m_bChecked = pControl->m_bChecked;
    m_bBeginGroup = pControl->m_bBeginGroup;
    m_bTemporary = pControl->m_bTemporary;
    m_nWidth = pControl->m_nWidth;
    m_nTag = pControl->m_nTag;
    // Three cases: a source without a bar clears this control's bar, a recursive copy builds a new
    // bar with copied controls, and a shallow copy shares the source's bar.
    CXTPCommandBar* source = pControl->m_pCommandBar;
    if (source == nullptr) {
        SetCommandBar(static_cast<CXTPCommandBar*>(nullptr));
    } else if (bRecursive) {
        auto* copy = static_cast<CXTPCommandBar*>(source->GetRuntimeClass()->CreateObject());
        // If the bar's class cannot create an object, the control keeps the bar it had.
        if (copy != nullptr) {
            copy->SetCommandBars(source->GetCommandBars());
            copy->SetTitle(source->GetTitle());
            copy->SetBarID(source->GetBarID());
            copy->GetControls()->Copy(source->GetControls(), TRUE);
            SetCommandBar(copy);
            copy->InternalRelease();
        }
    } else {
        // Both controls now hold a reference to one bar. A popup bar remembers a single control,
        // and SetCommandBar makes that this one.
        SetCommandBar(source);
    }
}

// Creates an object of the same runtime class, or of the class for its control type when the
// runtime class has no factory. The result is null if neither works. The clone belongs to no
// collection yet; placing it is up to the caller.
CXTPControl* CXTPControl::Clone(BOOL bRecursive)
{
    CRuntimeClass* cls = GetRuntimeClass();
    auto* clone = cls->m_pfnCreateObject != nullptr ? static_cast<CXTPControl*>(cls->CreateObject()) : nullptr;
    if (clone == nullptr)
        clone = XTPCreateControlOfType(m_controlType);
    if (clone != nullptr)
        clone->Copy(this, bRecursive);
    return clone;
}

CWnd* CXTPControl::GetSite() const
{
    CXTPCommandBars* bars = GetCommandBars();
    return bars != nullptr ? bars->GetSite() : nullptr;
}

// Sends WM_NOTIFY synchronously and returns the site's answer, or 0 without a site window. The
// structure lives on the stack, so a handler must not keep its address.
LRESULT CXTPControl::NotifySite(UINT code)
{
    CWnd* site = GetSite();
    if (site == nullptr || site->m_hWnd == nullptr)
        return 0;
    NMXTPCONTROL nm{};
    CXTPCommandBar* bar = GetParent();
    // A bar without a window of its own (a popup shown as a menu) speaks as the site: a
    // notification from no window is dropped unread.
    nm.hdr.hwndFrom = bar != nullptr && bar->m_hWnd != nullptr ? bar->m_hWnd : site->m_hWnd;
    nm.hdr.idFrom = UINT_PTR(m_nId);
    nm.hdr.code = code;
    nm.pControl = this;
    return site->SendMessage(WM_NOTIFY, WPARAM(m_nId), reinterpret_cast<LPARAM>(&nm));
}

// Disabled controls do nothing. Value controls send a notification, whatever their id; the others
// send WM_COMMAND and need a positive id. The id travels in the low word of WPARAM, so it has to
// fit 16 bits.
void CXTPControl::OnExecute()
{
    if (!m_bEnabled)
        return;
    if (IsValueControl()) {
        NotifySite(CBN_XTP_EXECUTE);
        return;
    }
    CWnd* site = GetSite();
    if (site != nullptr && site->m_hWnd != nullptr && m_nId > 0)
        site->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(m_nId), 0), 0);
}

void CXTPControl::OnClick(BOOL, CPoint) { OnExecute(); }

void CXTPControl::OnMouseMove(CPoint) {}

void CXTPControl::OnSetSelected(int bSelected) { m_bSelected = bSelected; }

// Computes the wanted size with the same style rules that Draw applies, so a change to either must
// be matched in the other.
CSize CXTPControl::GetSize(CDC*)
{
    CXTPCommandBar* bar = GetParent();
    XTPBarType type = bar != nullptr ? bar->GetType() : xtpBarTypeNormal;
    CXTPPaintManager* pm = GetPaintManager();
    CSize icon = bar != nullptr ? bar->GetIconSize() : CSize(16, 16);
    CSize text = qvtool::MeasureText(pm->GetRegularFont(), qvtool::OneLine(m_strCaption));
    BOOL hasImage = GetImageManager()->GetImage(UINT(GetIconId()), icon.cx) != nullptr;
    XTPButtonStyle style = m_buttonStyle != xtpButtonAutomatic ? m_buttonStyle
                           : bar != nullptr                   ? bar->GetDefaultButtonStyle()
                                                              : xtpButtonAutomatic;
    switch (type) {
    case xtpBarTypeMenuBar:
        // The icon height counts although Draw shows no icon on a menu bar: a 30 by 13 text with
        // 16 pixel icons gives 44 by 22.
        return CSize(text.cx + 14, std::max(text.cy, icon.cy) + 6);
    case xtpBarTypePopup:
        return CSize(icon.cx + 8 + pm->m_nPopupBarTextPadding + text.cx + 24, std::max(icon.cy + 6, text.cy + 8));
    default:
        break;
    }
    // The automatic style shows the caption just when there is no image to show.
    BOOL showText = style == xtpButtonCaption || style == xtpButtonIconAndCaption ||
                    style == xtpButtonIconAndCaptionBelow || style == xtpButtonCaptionAndDescription ||
                    (style == xtpButtonAutomatic && !hasImage);
    // The pure icon style keeps room for an icon even when the image is missing.
    BOOL showIcon = style != xtpButtonCaption && (hasImage || style == xtpButtonIcon);
    // With a 16 pixel icon and a 40 pixel caption the width is 7 + 16 + 40 + 4 = 67; the icon
    // alone gives 23.
    int cx = 7 + (showIcon ? icon.cx : 0) + (showText ? text.cx + (showIcon ? 4 : 0) : 0);
    int cy = std::max(icon.cy, text.cy) + 6;
    // A fixed width replaces the computed one here; menu bar and popup entries have already
    // returned and ignore it.
    if (m_nWidth > 0)
        cx = m_nWidth;
    return CSize(cx, cy);
}

// Paints the background for the current state first, then the content in one of three layouts:
// ribbon, popup, or menu bar and tool bar.
void CXTPControl::Draw(CDC* pDC)
{
    CXTPCommandBar* bar = GetParent();
    CXTPPaintManager* pm = GetPaintManager();
    XTPBarType type = bar != nullptr ? bar->GetType() : xtpBarTypeNormal;
    XTPBarPosition pos = bar != nullptr ? bar->GetPosition() : xtpBarTop;
    CRect rc = m_rcControl;
    pm->DrawRectangle(pDC, rc, m_bSelected != 0, m_bPressed, m_bEnabled, m_bChecked, FALSE, type, pos);
    COLORREF text = pm->GetRectangleTextColor(m_bSelected != 0, m_bPressed, m_bEnabled, m_bChecked, FALSE, type, pos);
    CSize icon = bar != nullptr ? bar->GetIconSize() : CSize(16, 16);
    CXTPImageManagerIcon* image = GetImageManager()->GetImage(UINT(GetIconId()), icon.cx);
    XTPButtonStyle style = m_buttonStyle != xtpButtonAutomatic ? m_buttonStyle
                           : bar != nullptr                   ? bar->GetDefaultButtonStyle()
                                                              : xtpButtonAutomatic;
    if (type == xtpBarTypeRibbon) {
        // The height decides the ribbon layout: from 60 pixels up, a 32 pixel icon above the
        // caption, below that a 16 pixel icon beside it. The bar's own icon size plays no part.
        BOOL large = rc.Height() >= 60;
        CXTPImageManagerIcon* ribbonImage = GetImageManager()->GetImage(UINT(GetIconId()), large ? 32 : 16);
        if (large) {
            if (ribbonImage != nullptr)
                ribbonImage->Draw(pDC, CPoint(rc.CenterPoint().x - 16, rc.top + 4), CSize(32, 32), m_bEnabled);
            const auto* popup = dynamic_cast<const CXTPControlPopup*>(this);
            const bool arrow = popup != nullptr && popup->ShowsArrow();
            HFONT font = pm->GetRegularFont();
            // A caption with neither an arrow nor a line break of its own is left to word
            // wrapping. It starts at 40: 4 above the icon, 32 for it and 4 below.
            if (!arrow && m_strCaption.Find(u'\n') < 0) {
                CRect rt(rc.left + 1, rc.top + 40, rc.right - 1, rc.bottom);
                qvtool::DrawText(pDC, m_strCaption, rt, DT_CENTER | DT_WORDBREAK, text, font);
                return;
            }
            // Two lines, the drop arrow after the second (alone there under a single word).
            CString first, second;
            qvtool::SplitLargeCaption(font, m_strCaption, arrow, first, second);
            const int line = qvtool::LineHeight(font);
            const CRect top(rc.left + 1, rc.top + 40, rc.right - 1, rc.top + 40 + line);
            qvtool::DrawText(pDC, first, top, DT_CENTER | DT_SINGLELINE | DT_TOP, text, font);
            const int width = second.IsEmpty() ? 0 : qvtool::MeasureText(font, second).cx;
            // Centres the second line and the arrow as one group. With the centre at 50, a 20
            // pixel text and, say, 8 pixels of arrow room, it starts at 50 - 28 / 2 = 36.
            const int x = rc.CenterPoint().x - (width + (arrow ? qvtool::kLargeArrowRoom : 0)) / 2;
            if (!second.IsEmpty())
                qvtool::DrawText(pDC, second, CRect(x, top.bottom, x + width + 1, top.bottom + line),
                                 DT_LEFT | DT_SINGLELINE | DT_TOP, text, font);
            if (arrow)
                qvtool::DrawDropArrow(pDC, CPoint(x + width + qvtool::kLargeArrowRoom / 2 + (width > 0 ? 1 : 0), top.bottom + line / 2),
                                      pm->GetXtremeColor(m_bEnabled ? XPCOLOR_TOOLBAR_TEXT : XPCOLOR_DISABLED));
        } else {
            int x = rc.left + 3;
            if (ribbonImage != nullptr && style != xtpButtonCaption) {
                ribbonImage->Draw(pDC, CPoint(x, rc.top + (rc.Height() - 16) / 2), CSize(16, 16), m_bEnabled);
                // Steps past the 16 pixel icon and a gap of 4; without an icon the caption starts
                // at the left margin.
                x += 20;
            }
            if (style != xtpButtonIcon && !m_bCaptionHidden)
                qvtool::DrawText(pDC, qvtool::OneLine(m_strCaption), CRect(x, rc.top, rc.right - 2, rc.bottom),
                                 DT_SINGLELINE | DT_VCENTER | DT_LEFT, text, pm->GetRegularFont());
        }
        return;
    }
    if (type == xtpBarTypePopup) {
        // The image and the check mark share one column, and the image wins: a checked entry with
        // an image shows its state through the background alone.
        if (image != nullptr)
            image->Draw(pDC, CPoint(rc.left + 4, rc.top + (rc.Height() - icon.cy) / 2), icon, m_bEnabled);
        else if (m_bChecked)
            pm->DrawCheckMark(pDC, CRect(rc.left + 2, rc.top, rc.left + icon.cx + 6, rc.bottom), text);
        // The text starts at the same offset with or without an image, which keeps the captions of
        // a popup aligned.
        CRect rt(rc.left + icon.cx + 8 + pm->m_nPopupBarTextPadding, rc.top, rc.right - 4, rc.bottom);
        qvtool::DrawText(pDC, qvtool::OneLine(m_strCaption), rt, DT_SINGLELINE | DT_VCENTER | DT_LEFT, text, pm->GetRegularFont());
        return;
    }
    BOOL showIcon = style != xtpButtonCaption && image != nullptr && type != xtpBarTypeMenuBar;
    BOOL showText = type == xtpBarTypeMenuBar || style == xtpButtonCaption || style == xtpButtonIconAndCaption ||
                    style == xtpButtonIconAndCaptionBelow || style == xtpButtonCaptionAndDescription ||
                    (style == xtpButtonAutomatic && image == nullptr);
    int x = rc.left + 4;
    if (showIcon) {
        // An icon alone is centred: in a width of 23, a 16 pixel icon starts 3 pixels in.
        if (!showText)
            x = rc.left + (rc.Width() - icon.cx) / 2;
        image->Draw(pDC, CPoint(x, rc.top + (rc.Height() - icon.cy) / 2), icon, m_bEnabled);
        x += icon.cx + 4;
    }
    if (showText) {
        CRect rt(x, rc.top, rc.right - 2, rc.bottom);
        UINT fmt = DT_SINGLELINE | DT_VCENTER | (showIcon ? DT_LEFT : DT_CENTER);
        // Without an icon the text is centred from the control's left edge, not from the icon
        // margin.
        if (!showIcon)
            rt.left = rc.left;
        qvtool::DrawText(pDC, qvtool::OneLine(m_strCaption), rt, fmt, text, pm->GetRegularFont());
    }
}

// Lets an update handler reach the control behind its CCmdUI. Null when the update is for
// something else, such as a plain menu item.
CXTPControl* CXTPControl::FromUI(CCmdUI* pCmdUI)
{
    auto* state = dynamic_cast<qvtool::ControlCmdUI*>(pCmdUI);
    return state != nullptr ? state->m_pControl : nullptr;
}

// Makes a new control for the type, or null for a type not listed, which callers such as Clone
// must expect. One class serves the three popup types, so it is told which one to be.
CXTPControl* XTPCreateControlOfType(XTPControlType type)
{
    switch (type) {
    case xtpControlButton: return new CXTPControlButton;
    case xtpControlPopup:
    case xtpControlButtonPopup:
    case xtpControlSplitButtonPopup: return CXTPControlPopup::CreateControlPopup(type);
    case xtpControlComboBox: return new CXTPControlComboBox;
    case xtpControlEdit: return new CXTPControlEdit;
    case xtpControlCustom: return new CXTPControlCustom;
    case xtpControlLabel: return new CXTPControlLabel;
    case xtpControlCheckBox: return new CXTPControlCheckBox;
    case xtpControlGallery: return new CXTPControlGallery;
    default: return nullptr;
    }
}
