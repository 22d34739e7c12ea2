// The view's geometry: document units of 0.1 mm on a plane of pages stacked with gaps,
// converted to pixels at the window's edge with the zoom scale and the device scale; the zoom
// with its fit modes; scrolling and the wheel.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/ZoomCombo.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FrameOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/PaperTables.h"
#include "apps/qvwrite/view/RulerBar.h"
#include "apps/qvwrite/view/ServerItem.h"

#include "platform/gdi/Gdi.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "platform/mfcui/PageSetupDialog.h"
#include "platform/mfcui/ScrollBar.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

constexpr int ZoomFloor = 15;
// Line step of the scroll bars and the wheel: 5 mm.
constexpr int LineStep = 50;

SHORT g_lastZoomMode = 4;
SHORT g_lastZoomPercent = 100;

int RoundToInt(double v) { return int(std::floor(v + 0.5)); }

} // namespace

void CWView::ResetLastZoomForTesting()
{
    g_lastZoomMode = 4;
    g_lastZoomPercent = 100;
    CWCustomFrameData::LastZoomText() = u"GGG";
}

void CWView::TakeLastZoom()
{
    // An embedded object opens at its own size, whatever the last window showed.
    const bool embedded = m_pDoc && m_pDoc->IsEmbedded();
    m_nZoomMode = embedded ? 4 : g_lastZoomMode;
    m_nZoomPercent = embedded ? 100 : g_lastZoomPercent;
    m_fZoom = 100.0f / float(m_nZoomPercent);
}

int CWView::ZoomScale() const { return RoundToInt(double(m_fZoom) * 1000.0); }

int CWView::DeviceScale(BOOL horizontal) const
{
    return RoundToInt((horizontal ? m_nDpiX : m_nDpiY) * 10 / 2.54);
}

int CWView::ToDevice(int length, BOOL horizontal) const
{
    return RoundToInt(double(DeviceScale(horizontal)) * length / ZoomScale());
}

int CWView::FromDevice(int pixels, BOOL horizontal) const
{
    return RoundToInt(double(ZoomScale() * pixels) / DeviceScale(horizontal));
}

void CWView::DeviceToDoc(int& x, int& y) const
{
    const CPoint s = GetDeviceScrollPosition();
    const int k = ZoomScale();
    x = RoundToInt(double(k) * (x + s.x) / DeviceScale(TRUE)) - m_nPageLeft;
    y = RoundToInt(double(k) * (y + s.y) / DeviceScale(FALSE));
}

void CWView::DocToDevice(int& x, int& y) const
{
    const CPoint s = GetDeviceScrollPosition();
    const int k = ZoomScale();
    x = RoundToInt(double(DeviceScale(TRUE)) * (m_nPageLeft + x) / k) - s.x;
    y = RoundToInt(double(DeviceScale(FALSE)) * y / k) - s.y;
}

int CWView::GetPageOffset(int page) const
{
    if (m_pageTops.empty())
        return m_nPageGap;
    return m_pageTops[size_t(std::clamp(page, 0, int(m_pageTops.size()) - 1))];
}

int CWView::PageFromOffset(int y) const
{
    if (m_pageTops.size() < 2)
        return 0;
    // The gap above a page belongs to the page before it.
    const auto it = std::upper_bound(m_pageTops.begin(), m_pageTops.end(), y);
    const int page = int(it - m_pageTops.begin()) - 1;
    return std::clamp(page, 0, int(m_pageTops.size()) - 2);
}

void CWView::GetClientDocSize(int& height, int& width) const
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    height = FromDevice(client.Height(), FALSE);
    width = FromDevice(client.Width(), TRUE);
}

BOOL CWView::IsPageVisible(int page) const
{
    if (page < 0 || page >= m_nPageCount)
        return FALSE;
    int height = 0, width = 0;
    GetClientDocSize(height, width);
    const int top = GetScrollY();
    return page >= PageFromOffset(top) && page <= PageFromOffset(top + height);
}

int CWView::BodyYToViewY(int y, CTextBody* body, int page, int frame) const
{
    if (!body || !m_pDoc)
        return y;
    if (body == m_pDoc->GetMainBody())
        return y + GetFrameOrigin(body, std::clamp(frame, 0, std::max(m_nPageCount - 1, 0))).y;
    // The other bodies' frames have their place on the page the caller names.
    return y + GetFrameOrigin(body, page).y;
}

void CWView::GetPositionInView(CTextBody* body, int pos, POINT& point) const
{
    point = POINT{0, 0};
    if (!body || !m_pDoc || body->lines.GetCount() < 2)
        return;
    pos = std::clamp(pos, 0, std::max(body->GetTextLength() - 3, 0));
    const int line = body->FindLineAt(pos);
    const bool main = body == m_pDoc->GetMainBody();
    const int frame = main ? std::max(body->FindFrameIndexAt(pos), 0) : 0;
    const POINT origin = body->GetLineOriginInFrame(line, frame);
    const int page = main ? frame : m_nCurPage;
    int ascent = 0;
    const SIZE extent = body->MeasureRange(pos, pos + 1, FALSE, &ascent, nullptr);
    if (extent.cy <= 0)
        ascent = body->lines[line].baseline;
    const int lineStart = body->lines[line].start;
    point.x = GetFrameOrigin(body, page).x + origin.x + body->MeasureRange(lineStart, pos, TRUE, nullptr, nullptr).cx +
              m_nPageLeft - FromDevice(GetDeviceScrollPosition().x, TRUE);
    point.y = BodyYToViewY(origin.y, body, page, frame) + body->lines[line].baseline - ascent - GetScrollY();
}

void CWView::GetBodyOrigin(CTextBody* body, int pos, POINT& origin, BOOL withText) const
{
    origin = POINT{0, 0};
    if (!body || !m_pDoc || body->lines.GetCount() < 2)
        return;
    // Drawn into a container's picture, the document is not scrolled.
    const bool embedded = m_pDoc->IsEmbedded() && CWServerItem::IsDrawingForContainer();
    const int x0 = embedded ? 0 : FromDevice(GetDeviceScrollPosition().x, TRUE);
    const int y0 = embedded ? 0 : GetScrollY();
    pos = std::clamp(pos, 0, std::max(body->GetTextLength() - 3, 0));
    const int line = body->FindLineAt(pos);
    const bool main = body == m_pDoc->GetMainBody();
    const int frame = main ? std::max(body->FindFrameIndexAt(pos), 0) : 0;
    const POINT frameOrigin = GetFrameOrigin(body, main ? frame : m_nCurPage);
    const POINT lineOrigin = body->GetLineOriginInFrame(line, frame);
    int x = m_nPageLeft - x0 + frameOrigin.x + lineOrigin.x;
    const int y = frameOrigin.y + lineOrigin.y - y0;
    if (withText) {
        const int lineStart = body->lines[line].start;
        x += body->MeasureRange(lineStart, pos, TRUE, nullptr, nullptr).cx;
        // At the line's start the origin stands a little left, so a mark drawn there shows.
        if (pos == lineStart)
            x -= 20;
    }
    origin = POINT{-x, -y};
}

UINT CWView::s_nReplacedTextAlign = TA_TOP | TA_LEFT | TA_NOUPDATECP;

void CWView::PrepareMapping(HDC dc) const
{
    if (!dc)
        return;
    if (GetMapMode(dc) != MM_ANISOTROPIC)
        SetMapMode(dc, MM_ANISOTROPIC);
    const int k = ZoomScale();
    SetWindowExtEx(dc, k, k, nullptr);
    SetViewportExtEx(dc, DeviceScale(TRUE), DeviceScale(FALSE), nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    s_nReplacedTextAlign = SetTextAlign(dc, TA_BASELINE | TA_UPDATECP);
    SetBkMode(dc, TRANSPARENT);
}

HDC CWView::GetMeasureIC()
{
    // Lives for the rest of the process.
    static const HDC ic = [] {
        HDC made = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
        if (made)
            SetMapMode(made, MM_ANISOTROPIC);
        return made;
    }();
    return ic;
}

void CWView::SetZoomFactor(float factor)
{
    m_fZoom = factor;
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    const int clientWidth = FromDevice(client.Width(), TRUE);
    int pageWidth = 2100;
    if (m_pDoc && m_pDoc->GetMainBody())
        pageWidth = PageFormat(PageFormatOfPage(*m_pDoc, std::clamp(m_nCurPage, 0, std::max(m_nPageCount - 1, 0)))).Width();
    m_nPageLeft = clientWidth < pageWidth ? m_nBaseGap : (clientWidth - pageWidth) / 2;
    m_nPageGap = RoundToInt(m_nBaseGap / double(factor));
    RefreshPages();
}

namespace {

// The largest value a scroll bar's messages carry.
constexpr int BarRange = 32767;

} // namespace

CPoint CWView::GetDeviceScrollPosition() const
{
    if (!m_hWnd)
        return CPoint(0, 0);
    return CPoint(GetScrollPos(SB_HORZ), ToDevice(m_nScrollY, FALSE));
}

int CWView::GetVerticalPixelRange() const
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    return std::max(ToDevice(GetPageOffset(m_nPageCount), FALSE) - client.Height(), 0);
}

int CWView::GetVerticalBarLimit() const
{
    const int range = GetVerticalPixelRange();
    if (range <= BarRange)
        return range;
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    // The bar's range less one page, in whole document units.
    return std::max(ToDevice(FromDevice(BarRange - client.Height(), FALSE), FALSE), 1);
}

int CWView::BarToPixels(int bar) const
{
    const int range = GetVerticalPixelRange(), limit = GetVerticalBarLimit();
    if (limit <= 0 || range <= limit)
        return bar;
    return ToDevice(FromDevice(int(double(range) / limit * bar), FALSE), FALSE);
}

int CWView::PixelsToBar(int pixels) const
{
    const int range = GetVerticalPixelRange(), limit = GetVerticalBarLimit();
    if (limit <= 0 || range <= limit)
        return pixels;
    return int(double(limit) / range * pixels);
}

void CWView::ScrollToDevicePosition(POINT ptDev)
{
    if (!m_hWnd)
        return;
    // The bars are the splitter's shared ones in a split window (GetScrollBarCtrl).
    const int oldX = GetScrollPos(SB_HORZ), oldY = m_nScrollY;
    const int x = std::clamp(int(ptDev.x), 0, GetScrollLimit(SB_HORZ));
    const int y = std::clamp(int(ptDev.y), 0, GetVerticalPixelRange());
    SetScrollPos(SB_HORZ, x, TRUE);
    m_nScrollY = FromDevice(y, FALSE);
    SetScrollPos(SB_VERT, PixelsToBar(ToDevice(m_nScrollY, FALSE)), TRUE);
    if (GetScrollPos(SB_HORZ) == oldX && m_nScrollY == oldY)
        return;
    Invalidate(FALSE);
    if (CWHRulerBar* ruler = GetHRuler(); ruler && ruler->m_hWnd)
        ruler->Invalidate(TRUE);
    if (CWVRulerBar* ruler = GetVRuler(); ruler && ruler->m_hWnd)
        ruler->Invalidate(TRUE);
    DrawingPagesChanged();
}

BOOL CWView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    const CPoint orig = GetDeviceScrollPosition();
    CRect client;
    GetClientRect(&client);
    int x = orig.x;
    switch (LOBYTE(nScrollCode)) {
    case SB_TOP: x = 0; break;
    case SB_BOTTOM: x = INT_MAX / 2; break;
    case SB_LINEUP: x -= m_lineDev.cx; break;
    case SB_LINEDOWN: x += m_lineDev.cx; break;
    case SB_PAGEUP: x -= m_pageDev.cx; break;
    case SB_PAGEDOWN: x += m_pageDev.cx; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = int(nPos); break;
    default: break;
    }
    x = std::clamp(x, 0, GetScrollLimit(SB_HORZ));
    const int limit = GetVerticalPixelRange();
    int y = orig.y;
    switch (HIBYTE(nScrollCode)) {
    case SB_TOP: y = -1; break;
    case SB_BOTTOM: y = limit; break;
    case SB_LINEUP: y -= std::max(ToDevice(LineStep, FALSE), 1); break;
    case SB_LINEDOWN: y += std::max(ToDevice(LineStep, FALSE), 1); break;
    case SB_PAGEUP: y -= client.Height(); break;
    case SB_PAGEDOWN: y += client.Height(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: y = BarToPixels(int(nPos)); break;
    default: break;
    }
    y = std::clamp(y, 0, limit);
    if (x == orig.x && y == orig.y)
        return bDoScroll;
    if (!bDoScroll)
        return TRUE;
    ScrollToDevicePosition(CPoint(x, y));
    UpdateCaret(FALSE);
    UpdateWindow();
    return TRUE;
}

BOOL CWView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    if (!qvmfc::HasScrollBar(this, SB_VERT))
        sizeScroll.cy = 0;
    if (!qvmfc::HasScrollBar(this, SB_HORZ))
        sizeScroll.cx = 0;
    const CPoint orig = GetDeviceScrollPosition();
    const int x = std::clamp(int(orig.x + sizeScroll.cx), 0, GetScrollLimit(SB_HORZ));
    const int y = std::clamp(int(orig.y + sizeScroll.cy), 0, GetVerticalPixelRange());
    if (x == orig.x && y == orig.y)
        return FALSE;
    if (bDoScroll) {
        ScrollToDevicePosition(CPoint(x, y));
        UpdateCaret(FALSE);
    }
    return TRUE;
}

void CWView::UpdateScrollSizes()
{
    if (!m_hWnd)
        return;
    int pageWidth = 2100;
    if (m_pDoc && m_pDoc->GetMainBody())
        pageWidth = PageFormat(PageFormatOfPage(*m_pDoc, std::clamp(m_nCurPage, 0, std::max(m_nPageCount - 1, 0)))).Width();
    for (int p = 0; m_pDoc && m_pDoc->GetMainBody() && p < m_nPageCount; ++p)
        pageWidth = std::max(pageWidth, PageFormat(PageFormatOfPage(*m_pDoc, p)).Width());
    CSize total(std::abs(ToDevice(pageWidth + 2 * m_nPageLeft, TRUE)),
                std::abs(ToDevice(GetPageOffset(m_nPageCount), FALSE)));
    CRect client;
    GetClientRect(&client);
    CSize page(client.Width(), client.Height());
    // A taller document shows on a bar of at most its range, less one page.
    if (total.cy > BarRange)
        total.cy = ToDevice(FromDevice(BarRange - page.cy, FALSE), FALSE) + page.cy;
    if (page.cx == 0)
        page.cx = std::max<int>(total.cx / 10, 1);
    if (page.cy == 0)
        page.cy = std::max<int>(total.cy / 10, 1);
    const CSize line(std::max(ToDevice(LineStep, TRUE), 1), std::max(ToDevice(LineStep, FALSE), 1));
    const int top = m_nScrollY;
    SetScrollSizes(MM_TEXT, total, page, line);
    // The scroll view placed its bar in its own terms: the position in the document stays. The
    // pages may have moved under a kept position (a new page count or zoom), so the scroll always
    // goes through to the drawing layer, which re-places only the page areas that moved.
    m_nScrollY = -1;
    ScrollToDevicePosition(CPoint(GetScrollPos(SB_HORZ), ToDevice(top, FALSE)));
    Invalidate(FALSE);
}

void CWView::ApplyZoom(BOOL erase)
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    const double W = client.Width(), H = client.Height();
    PageFormat f;
    if (m_pDoc && m_pDoc->GetMainBody())
        f = PageFormatOfPage(*m_pDoc, std::clamp(m_nCurPage, 0, std::max(m_nPageCount - 1, 0)));
    else
        f.Width() = 2100, f.Height() = 2970, f.RightEdge() = 1900, f.LeftMargin() = 200;
    int percent = m_nZoomPercent;
    switch (m_nZoomMode) {
    case 0:
        percent = RoundToInt((W * 254 / m_nDpiX - 2 * m_nBaseGap) / (f.Width() / 100.0));
        break;
    case 1:
        percent = std::min(percent, RoundToInt((H * 254 / m_nDpiY - 2 * m_nBaseGap) / ((f.Height() + m_nPageGap) / 100.0)));
        break;
    case 3:
        percent = RoundToInt((W * 254 / m_nDpiX - 2 * m_nPageGap) / ((f.RightEdge() - f.LeftMargin() + 100) / 100.0));
        break;
    default:
        break;
    }
    percent = std::max(percent, ZoomFloor);
    g_lastZoomPercent = SHORT(percent);
    g_lastZoomMode = m_nZoomMode;
    // The top of the visible area stays where it was in the document.
    const int top = m_hWnd ? GetScrollY() : 0;
    m_nZoomPercent = SHORT(percent);
    SetZoomFactor(100.0f / float(percent));
    UpdateScrollSizes();
    if (m_hWnd) {
        const CPoint s = GetDeviceScrollPosition();
        ScrollToDevicePosition(CPoint(s.x, ToDevice(top, FALSE)));
        Invalidate(erase);
        // The rulers measure at the new scale.
        if (HasVisibleSplitPane() || HasVisibleVSplitPane())
            UpdateRulers();
        if (m_nZoomMode == 3)
            ScrollToDevicePosition(CPoint(std::max(ToDevice(f.LeftMargin() - m_nPageLeft, TRUE), 0),
                                          GetDeviceScrollPosition().y));
        else
            ScrollCaretIntoView(FALSE);
        RepositionInPlaceItem();
        UpdateCaret(FALSE);
    }
    if (CWCustomFrameData* data = GetCustomFrameData())
        data->UpdateZoomDisplay(m_nZoomPercent);
}

void CWView::SetZoom(int mode, int percent)
{
    m_nZoomMode = SHORT(mode);
    m_nZoomPercent = SHORT(std::max(percent, ZoomFloor));
    ApplyZoom(TRUE);
}

namespace {

// The zoom box's presets that name the zoom modes, by preset index.
struct ZoomModeName {
    int preset, mode;
};
constexpr ZoomModeName ZoomModeNames[] = {{4, 0}, {6, 1}, {5, 3}};

} // namespace

void CWView::SetZoomByName(const CString& text)
{
    // The zoom boxes' last text, which a change of the frame's current view resets.
    CString& last = CWCustomFrameData::LastZoomText();
    if (text == last)
        return;
    last = text;
    if (CWZoomCombo::GetPreset(0).IsEmpty())
        if (CString presets; presets.LoadString(CWZoomCombo::IdZoomPresets))
            CWZoomCombo::SetPresets(presets);
    int mode = -1;
    for (const ZoomModeName& n : ZoomModeNames)
        if (const CString name = CWZoomCombo::GetPreset(n.preset); !name.IsEmpty() && name == text)
            mode = n.mode;
    if (mode >= 0) {
        m_nZoomMode = SHORT(mode);
    } else {
        // The digits that are left once the signs and blanks are gone; none reads as 0.
        long long value = 0;
        bool negative = false, started = false;
        for (const char16_t c : std::u16string_view(LPCTSTR(text), size_t(text.GetLength()))) {
            if (c == u'%' || c == u' ' || c == u'\t')
                continue;
            if (!started && (c == u'-' || c == u'+')) {
                negative = c == u'-';
                started = true;
                continue;
            }
            if (c < u'0' || c > u'9')
                break;
            started = true;
            value = std::min(value * 10 + (c - u'0'), 100000LL);
        }
        m_nZoomMode = 4;
        m_nZoomPercent = SHORT(std::clamp<long long>(negative ? -value : value, 50, 400));
    }
    g_lastZoomMode = m_nZoomMode;
    g_lastZoomPercent = m_nZoomPercent;
    ApplyZoom(TRUE);
    UpdateScrollSizes();
    if (m_hWnd)
        SetFocus();
    UpdateCaret(FALSE);
}

const TCHAR* CWView::GetZoomName() const
{
    static TCHAR buffer[30];
    const CString name = CWZoomCombo::GetViewZoomText(*this);
    const int n = std::min(name.GetLength(), 29);
    std::copy_n(LPCTSTR(name), n, buffer);
    buffer[n] = 0;
    return buffer;
}

void CWView::OnZoomIn()
{
    m_nZoomMode = 4;
    g_lastZoomMode = 4;
    const int e = m_nZoomPercent;
    if (e > 199)
        return;
    int target = e >= 100 ? 200 : (e < 25 ? 50 : e / 25 * 25 + 25);
    CRect client;
    GetClientRect(&client);
    PageFormat f = m_pDoc && m_pDoc->GetMainBody() ? PageFormatOfPage(*m_pDoc, std::max(m_nCurPage, 0)) : PageFormat{};
    if (f.Width() > 0) {
        const int pageFit = RoundToInt((client.Width() * 254.0 / m_nDpiX - 2 * m_nBaseGap) / (f.Width() / 100.0));
        const int textFit = RoundToInt((client.Width() * 254.0 / m_nDpiX - 2 * m_nPageGap) /
                                       ((f.RightEdge() - f.LeftMargin() + 100) / 100.0));
        if (pageFit > e && pageFit < target)
            target = pageFit, m_nZoomMode = 0;
        if (textFit > e && textFit < target)
            target = textFit, m_nZoomMode = 3;
    }
    m_nZoomPercent = SHORT(target);
    g_lastZoomPercent = SHORT(target);
    ApplyZoom(TRUE);
}

void CWView::OnZoomOut()
{
    const int e = m_nZoomPercent;
    int f = e > 125 ? (e <= 200 ? 100 : 200) : ((e - 1) / 25 > 1 ? (e - 1) / 25 * 25 : 0);
    SHORT u = 4;
    CRect client;
    GetClientRect(&client);
    PageFormat pf = m_pDoc && m_pDoc->GetMainBody() ? PageFormatOfPage(*m_pDoc, std::max(m_nCurPage, 0)) : PageFormat{};
    if (pf.Width() > 0 && pf.Height() > 0) {
        const int t = RoundToInt((client.Width() * 254.0 / m_nDpiX - 2 * m_nBaseGap) / (pf.Width() / 100.0));
        const int c = RoundToInt((client.Width() * 254.0 / m_nDpiX - 2 * m_nPageGap) /
                                 ((pf.RightEdge() - pf.LeftMargin() + 100) / 100.0));
        const int w = RoundToInt((client.Height() * 254.0 / m_nDpiY - 2 * m_nBaseGap) /
                                 ((pf.Height() + m_nPageGap) / 100.0));
        if (t < e && t > f)
            f = t, u = 0;
        if (c < e && c > f)
            f = c, u = 3;
        if (w < e && w > f)
            f = w, u = 1;
    }
    if (f == 0)
        return;
    m_nZoomPercent = SHORT(f);
    m_nZoomMode = u;
    g_lastZoomPercent = SHORT(f);
    g_lastZoomMode = u;
    ApplyZoom(TRUE);
}

void CWView::OnViewZoom()
{
    CXZoomDialog dialog(nullptr);
    dialog.m_nZoomMode = BYTE(m_nZoomMode);
    dialog.m_nZoomPercent = m_nZoomPercent;
    if (dialog.DoModal() != IDOK)
        return;
    m_nZoomMode = SHORT(dialog.m_nZoomMode);
    m_nZoomPercent = SHORT(std::max(dialog.m_nZoomPercent, ZoomFloor));
    g_lastZoomMode = m_nZoomMode;
    g_lastZoomPercent = m_nZoomPercent;
    ApplyZoom(TRUE);
    UpdateScrollSizes();
    Invalidate(TRUE);
}

void CWView::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomPercent < 200); }
void CWView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomPercent > 49); }

BOOL CWView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (nFlags & MK_SHIFT)
        return FALSE;
    if (!(nFlags & MK_CONTROL))
        return DoMouseWheel(nFlags, zDelta, pt);
    if (zDelta <= 0)
        OnZoomOut();
    else
        OnZoomIn();
    return TRUE;
}

BOOL CWView::DoMouseWheel(UINT, short zDelta, CPoint)
{
    if (!qvmfc::HasScrollBar(this, SB_VERT) && !qvmfc::HasScrollBar(this, SB_HORZ))
        return FALSE;
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == WHEEL_PAGESCROLL) {
        SendMessage(WM_VSCROLL, zDelta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    } else {
        const int n = ::MulDiv(-zDelta, int(lines), 120);
        const CPoint s = GetDeviceScrollPosition();
        // Whole document units: a notch moves the same distance at every zoom.
        ScrollToDevicePosition(CPoint(s.x, ToDevice(GetScrollY() + n * LineStep, FALSE)));
        Invalidate(FALSE);
    }
    UpdateWindow();
    UpdateCaret(FALSE);
    return TRUE;
}

// ---- page layout ----

namespace {

struct Paper {
    UINT command;
    int code, width, height;
};
constexpr Paper Papers[] = {{38793, 1, 2159, 2794}, {38794, 9, 2100, 2970}, {38923, 11, 1480, 2100},
                            {38924, 5, 2159, 3556}, {38925, 7, 1841, 2667}};
constexpr int ColumnGap = 35;

} // namespace

int CWView::GetCurrentSection() const
{
    CTextBody* main = m_pDoc ? m_pDoc->GetMainBody() : nullptr;
    int first = 0, end = 0;
    if (!main || !main->GetFrameLines(std::max(m_nCurPage, 0), first, end))
        return 0;
    return std::max(m_pDoc->FindSectionAt(main->lines[first].start), 0);
}

void CWView::ApplySectionPageSetup(int section, int width, int height, int left, int top, int right, int bottom)
{
    if (!m_pDoc || !m_pDoc->GetMainBody() || section < 0 || section >= m_pDoc->GetSectionCount())
        return;
    PageFormat& f = m_pDoc->GetSection(section).Effective();
    const int oldWidth = f.RightEdge() - f.LeftMargin();
    f.Width() = width;
    f.Height() = height;
    f.Orientation() = width <= height ? 1 : 0;
    f.LeftMargin() = left;
    f.TopMargin() = top;
    f.RightEdge() = width - right;
    f.BottomEdge() = height - bottom;
    const int textWidth = f.RightEdge() - f.LeftMargin();
    CTextBody* main = m_pDoc->GetMainBody();
    m_pDoc->LockLayout(0);
    for (int b = 0; b + 1 < main->columnBlocks.GetCount(); ++b) {
        ColumnBlock& block = main->columnBlocks[b];
        if (std::max(m_pDoc->FindSectionAt(block.start), 0) != section)
            continue;
        const int n = block.Columns();
        if (n == 1)
            block.columns[0][0] = textWidth;
        else if (n > 1 && n < 7 && oldWidth > 0)
            for (int c = 0; c < n; ++c)
                for (int k = 0; k < 2; ++k)
                    block.columns[c][k] = int(static_cast<long long>(block.columns[c][k]) * textWidth / oldWidth);
    }
    m_pDoc->LayoutAllBodies();
    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->LockLayout(1);
    RefreshPages();
    ApplyZoom(TRUE);
    UpdateCaret(TRUE);
}

void CWView::OnPortrait()
{
    PageFormat f = m_pDoc ? m_pDoc->GetSection(GetCurrentSection()).Effective() : PageFormat{};
    if (!m_pDoc || f.Width() <= f.Height())
        return;
    ApplySectionPageSetup(GetCurrentSection(), f.Height(), f.Width(), f.LeftMargin(), f.TopMargin(),
                          f.Width() - f.RightEdge(), f.Height() - f.BottomEdge());
}

void CWView::OnLandscape()
{
    PageFormat f = m_pDoc ? m_pDoc->GetSection(GetCurrentSection()).Effective() : PageFormat{};
    if (!m_pDoc || f.Width() > f.Height())
        return;
    ApplySectionPageSetup(GetCurrentSection(), f.Height(), f.Width(), f.LeftMargin(), f.TopMargin(),
                          f.Width() - f.RightEdge(), f.Height() - f.BottomEdge());
}

void CWView::OnPaperSize(UINT nID)
{
    if (!m_pDoc)
        return;
    for (const Paper& p : Papers)
        if (p.command == nID) {
            const int section = GetCurrentSection();
            PageFormat& f = m_pDoc->GetSection(section).Effective();
            const bool landscape = f.Width() > f.Height();
            f.SetPaperIndexFromCode(p.code);
            // Every paper choice resets the margins to the first preset's and keeps the orientation.
            std::array<int, 4> m{};
            if (!LookupMarginPreset(0, m))
                return;
            if (landscape)
                ApplySectionPageSetup(section, p.height, p.width, m[0], m[1], m[2], m[3]);
            else
                ApplySectionPageSetup(section, p.width, p.height, m[0], m[1], m[2], m[3]);
            return;
        }
}

void CWView::OnMarginPreset(UINT nID)
{
    std::array<int, 4> m{};
    if (!m_pDoc || !LookupMarginPreset(int(nID) - 38926, m))
        return;
    PageFormat f = m_pDoc->GetSection(GetCurrentSection()).Effective();
    ApplySectionPageSetup(GetCurrentSection(), f.Width(), f.Height(), m[0], m[1], m[2], m[3]);
}

void CWView::OnColumns(UINT nID)
{
    const int n = int(nID) - 38795;
    CTextBody* body = GetCaretBody();
    if (!m_pDoc || !body || n < 1 || n > 3)
        return;
    const int section = std::max(body->FindSectionAt(body->caretPos), 0);
    PageFormat f = m_pDoc->GetSection(std::min(section, m_pDoc->GetSectionCount() - 1)).Effective();
    const int width = (f.RightEdge() - f.LeftMargin() - ColumnGap * (n - 1)) / n;
    INT layout[6][2] = {};
    for (int c = 0; c < n; ++c) {
        layout[c][0] = width;
        layout[c][1] = ColumnGap;
    }
    // The column block that holds the caret, up to the next block.
    const int b = body->FindColumnBlockAt(body->caretPos);
    const int start = body->columnBlocks[b].start;
    const int end = b + 2 < body->columnBlocks.GetCount() ? body->columnBlocks[b + 1].start : body->GetTextLength() - 3;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, 14909u) : nullptr;
    if (group) {
        auto* op = new CWOpFormatColumns(std::max(end, start), body, start);
        // The stack owns the step once it takes it.
        if (!m_pDoc->undoStack->Push(op))
            delete op;
    }
    body->FormatColumns(n, start, std::max(end, start), &layout[0][0], TRUE, FALSE);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateScrollSizes();
    UpdateCaret(TRUE);
}

// ---- the page layout commands' states ----

namespace {

// The margin preset (0..3) the section's margins equal; -1 for none.
int MarginPresetOf(PageFormat f)
{
    const std::array<int, 4> margins{f.LeftMargin(), f.TopMargin(), f.Width() - f.RightEdge(), f.Height() - f.BottomEdge()};
    std::array<int, 4> preset{};
    for (int p = 0; LookupMarginPreset(p, preset); ++p)
        if (margins == preset)
            return p;
    return -1;
}

} // namespace

void CWView::OnUpdatePageLayout(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc != nullptr);
    if (!m_pDoc || m_pDoc->GetSectionCount() == 0)
        return;
    const PageFormat f = m_pDoc->GetSection(std::clamp(GetCurrentSection(), 0, m_pDoc->GetSectionCount() - 1)).Effective();
    const UINT id = pCmdUI->m_nID;
    const int code = SectionPaperCode(f);
    const int preset = MarginPresetOf(f);
    int check = -1;
    if (id == 38791 || id == 38792) {
        check = (f.w[1] != 0) == (id == 38791) ? 1 : 0;
    } else if (id == 38795) {
        check = std::none_of(std::begin(Papers), std::end(Papers), [&](const Paper& p) { return p.code == code; }) ? 1 : 0;
    } else if (id >= 38926 && id <= 38929) {
        check = preset == int(id - 38926) ? 1 : 0;
    } else if (id == 57605) {
        check = preset < 0 ? 1 : 0;
    } else {
        for (const Paper& p : Papers)
            if (p.command == id)
                check = p.code == code ? 1 : 0;
    }
    if (check >= 0)
        pCmdUI->SetCheck(check);
}

void CWView::OnPrintPreviewKey() { OnFilePrintPreview(); }

void CWView::OnFilePrintPreview()
{
    // The preview lays the pages out for a printer: without a default one there is none.
    CPageSetupDialog printer(PSD_RETURNDEFAULT);
    if (printer.DoModal() != IDOK)
        return;
    CQVScrollView::OnFilePrintPreview();
}
