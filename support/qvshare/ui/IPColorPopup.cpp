#include "support/qvshare/ui/IPColorPopup.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Display.h"
#include "platform/win/WFormat.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct BuiltIn {
    COLORREF colour;
    const char16_t* name;
};
constexpr BuiltIn kBuiltIn[kIPColorCount] = {
    {RGB(0, 0, 0), u"Black"},           {RGB(165, 42, 0), u"Brown"},          {RGB(0, 64, 64), u"Dark Olive Green"},
    {RGB(0, 85, 0), u"Dark Green"},     {RGB(0, 0, 94), u"Dark Teal"},        {RGB(0, 0, 139), u"Dark blue"},
    {RGB(75, 0, 130), u"Indigo"},       {RGB(40, 40, 40), u"Dark grey"},      {RGB(139, 0, 0), u"Dark red"},
    {RGB(255, 104, 32), u"Orange"},     {RGB(139, 139, 0), u"Dark yellow"},   {RGB(0, 147, 0), u"Green"},
    {RGB(56, 142, 142), u"Teal"},       {RGB(0, 0, 255), u"Blue"},            {RGB(123, 123, 192), u"Blue-grey"},
    {RGB(102, 102, 102), u"Grey - 40"}, {RGB(255, 0, 0), u"Red"},             {RGB(255, 173, 91), u"Light orange"},
    {RGB(50, 205, 50), u"Lime"},        {RGB(60, 179, 113), u"Sea green"},    {RGB(127, 255, 212), u"Aqua"},
    {RGB(125, 158, 192), u"Light blue"}, {RGB(128, 0, 128), u"Violet"},       {RGB(128, 128, 128), u"Grey - 50"},
    {RGB(255, 192, 203), u"Pink"},      {RGB(255, 215, 0), u"Gold"},          {RGB(255, 255, 0), u"Yellow"},
    {RGB(0, 255, 0), u"Bright green"},  {RGB(64, 224, 208), u"Turquoise"},    {RGB(192, 255, 255), u"Skyblue"},
    {RGB(72, 0, 72), u"Plum"},          {RGB(192, 192, 192), u"Light grey"},  {RGB(255, 228, 225), u"Rose"},
    {RGB(210, 180, 140), u"Tan"},       {RGB(255, 255, 224), u"Light yellow"}, {RGB(152, 251, 152), u"Pale green"},
    {RGB(175, 238, 238), u"Pale turquoise"}, {RGB(104, 131, 139), u"Pale blue"}, {RGB(230, 230, 250), u"Lavender"},
    {RGB(255, 255, 255), u"White"},
};

// The work area of the monitor nearest the window (a popup stays on its picker's monitor); the
// screen when no monitor answers.
RECT NearestWorkArea(HWND window)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST); monitor && GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

constexpr int kColumns = 8;
constexpr int kRows = (kIPColorCount + kColumns - 1) / kColumns;

} // namespace

IPColorEntry* IPColorTable()
{
    static IPColorEntry table[kIPColorCount];
    static const bool filled = [] {
        for (int i = 0; i < kIPColorCount; ++i) {
            table[i].colour = kBuiltIn[i].colour;
            const std::u16string_view name = kBuiltIn[i].name;
            std::copy(name.begin(), name.end(), table[i].name);
        }
        return true;
    }();
    (void)filled;
    return table;
}

int FindIPColor(COLORREF colour)
{
    const IPColorEntry* table = IPColorTable();
    for (int i = 0; i < kIPColorCount; ++i)
        if (table[i].colour == colour)
            return i;
    return -1;
}

CSMemDCImpl::CSMemDCImpl(CDC* pTarget) : m_pTarget(pTarget)
{
    if (pTarget == nullptr || pTarget->GetSafeHdc() == nullptr)
        return;
    pTarget->GetClipBox(&m_rect);
    if (pTarget->IsPrinting() || m_rect.IsRectEmpty() || !CreateCompatibleDC(pTarget) ||
        !m_bitmap.CreateCompatibleBitmap(pTarget, m_rect.Width(), m_rect.Height())) {
        if (GetSafeHdc())
            DeleteDC();
        Attach(pTarget->GetSafeHdc());
        FillSolidRect(&m_rect, pTarget->GetBkColor());
        return;
    }
    m_bMemory = TRUE;
    m_pOldBitmap = SelectObject(&m_bitmap);
    SetWindowOrg(m_rect.left, m_rect.top);
    FillSolidRect(&m_rect, pTarget->GetBkColor());
}

CSMemDCImpl::~CSMemDCImpl()
{
    if (!m_bMemory) {
        if (GetSafeHdc())
            Detach();
        return;
    }
    m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_pOldBitmap);
}

BEGIN_MESSAGE_MAP(CSIPColorPopup, CWnd)
    ON_WM_PAINT()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSIPColorPopup::CSIPColorPopup(CPoint p, COLORREF initial, CWnd* pOwner, LPCTSTR defaultText, LPCTSTR customText,
                               LPCTSTR registrySection)
    : m_pOwner(pOwner), m_initial(initial), m_colour(initial), m_defaultText(defaultText ? defaultText : u""),
      m_customText(customText ? customText : u""), m_section(registrySection ? registrySection : u"")
{
    m_nMargin = GetSystemMetrics(SM_CXEDGE);
    if (m_nBox - 2 * m_nMargin - 2 < 5)
        m_nBox = 2 * m_nMargin + 7;
    // The stand-in's message font is its GUI font.
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_font.CreateFontIndirect(&lf);
    if (initial == PICKER_AUTOMATIC && !m_defaultText.IsEmpty())
        m_nChosen = kAutomatic;
    else if (const int i = FindIPColor(initial); i >= 0)
        m_nChosen = i;
    else if (!m_customText.IsEmpty())
        m_nChosen = kMore;
    CreatePopup(p);
}

CSIPColorPopup::~CSIPColorPopup() = default;

BOOL CSIPColorPopup::CreatePopup(CPoint p)
{
    LPCTSTR cls = AfxRegisterWndClass(CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW, nullptr,
                                      reinterpret_cast<HBRUSH>(COLOR_MENU + 1), nullptr);
    CWnd* top = m_pOwner ? m_pOwner->GetTopLevelParent() : nullptr;
    if (top)
        top->SetRedraw(FALSE);
    const BOOL made = cls != nullptr && CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, p.x, p.y, 100, 100,
                                                 m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr, nullptr);
    if (top) {
        top->SetRedraw(TRUE);
        if (made)
            top->SendMessage(WM_NCACTIVATE, TRUE, 0);
    }
    if (!made)
        return FALSE;
    Layout(p);
    if (m_toolTip.Create(this))
        for (int i = 0; i < kIPColorCount; ++i) {
            CRect r = GetEntryRect(i);
            m_toolTip.AddTool(this, IPColorTable()[i].name, &r, UINT_PTR(i + 1));
        }
    SetCapture();
    return TRUE;
}

void CSIPColorPopup::Layout(CPoint p)
{
    const int m = m_nMargin;
    CSize text(0, 0);
    if (!m_defaultText.IsEmpty() || !m_customText.IsEmpty()) {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_font);
        for (const CString* s : {&m_defaultText, &m_customText})
            if (!s->IsEmpty()) {
                const CSize e = dc.GetTextExtent(*s);
                text.cx = std::max(text.cx, e.cx);
                text.cy = std::max(text.cy, e.cy);
            }
        dc.SelectObject(old);
        text.cx += 2 * m;
        text.cy += 4 * m + 2;
    }
    int width = kColumns * m_nBox + 2 * m, height = kRows * m_nBox + 2 * m;
    m_defaultRect.SetRectEmpty();
    m_customRect.SetRectEmpty();
    if (!m_defaultText.IsEmpty()) {
        width = std::max<int>(width, text.cx);
        m_defaultRect.SetRect(m, m, width - m, 2 * m + text.cy);
        height += 2 * m + m_defaultRect.Height();
    }
    if (!m_customText.IsEmpty()) {
        width = std::max<int>(width, text.cx);
        m_customRect.SetRect(m, height, width - m, height + m + text.cy);
        height += m_customRect.Height() + m;
    }
    m_nGridTop = m + (m_defaultText.IsEmpty() ? 0 : m_defaultRect.Height() + m);
    m_windowRect.SetRect(p.x, p.y, p.x + width, p.y + height);

    const RECT work = NearestWorkArea(GetSafeHwnd());
    if (m_windowRect.right > work.right)
        m_windowRect.OffsetRect(work.right - m_windowRect.right, 0);
    if (m_windowRect.left < work.left)
        m_windowRect.OffsetRect(work.left - m_windowRect.left, 0);
    if (m_windowRect.bottom > work.bottom) {
        CRect owner;
        if (m_pOwner && m_pOwner->GetSafeHwnd())
            m_pOwner->GetWindowRect(&owner);
        m_windowRect.OffsetRect(0, -(m_windowRect.Height() + owner.Height()));
    }
    MoveWindow(&m_windowRect, TRUE);
}

CRect CSIPColorPopup::GetEntryRect(int index) const
{
    if (index == kAutomatic)
        return m_defaultRect;
    if (index == kMore)
        return m_customRect;
    if (index < 0 || index >= kIPColorCount)
        return CRect();
    const int x = m_nMargin + (index % kColumns) * m_nBox, y = m_nGridTop + (index / kColumns) * m_nBox;
    return CRect(x, y, x + m_nBox, y + m_nBox);
}

int CSIPColorPopup::EntryAt(CPoint point) const
{
    for (int i : {kAutomatic, kMore})
        if (GetEntryRect(i).PtInRect(point))
            return i;
    for (int i = 0; i < kIPColorCount; ++i)
        if (GetEntryRect(i).PtInRect(point))
            return i;
    return kNone;
}

void CSIPColorPopup::SetHot(int index)
{
    if (index == m_nCurrent)
        return;
    const int old = m_nCurrent;
    m_nCurrent = index;
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        DrawEntry(&dc, old);
        DrawEntry(&dc, index);
    }
    COLORREF sent = m_initial;
    if (index == kAutomatic)
        m_colour = sent = PICKER_AUTOMATIC;
    else if (index >= 0)
        m_colour = sent = IPColorTable()[index].colour;
    else if (index == kNone)
        m_colour = m_initial; // over no box the popup would end with the colour it opened with
    if (m_pOwner)
        m_pOwner->SendMessage(PN_SELCHANGE, WPARAM(sent), 0);
}

void CSIPColorPopup::DrawEntry(CDC* pDC, int index)
{
    const CRect r = GetEntryRect(index);
    if (r.IsRectEmpty())
        return;
    const bool hot = index == m_nCurrent, chosen = index == m_nChosen;
    const COLORREF menu = GetSysColor(COLOR_MENU), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW);
    // Colour boxes frame their own edge; the text boxes sit 2 pixels in, their text 3 more.
    const int outside = index < 0 ? 2 : 0, inside = index < 0 ? 3 : 2;
    CRect box = r;
    pDC->FillSolidRect(&box, menu);
    box.DeflateRect(outside, outside);
    if (hot || chosen)
        pDC->Draw3dRect(&box, hot ? light : shadow, hot ? shadow : light);
    box.DeflateRect(inside, inside);
    if (index < 0) {
        CFont* old = pDC->SelectObject(&m_font);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(GetSysColor(COLOR_MENUTEXT));
        pDC->DrawText(index == kAutomatic ? m_defaultText : m_customText, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->SelectObject(old);
        // The separator from the grid: below the automatic box, above the custom box.
        CRect line(r.left + 2, r.top - 1, r.right - 2, r.bottom + 1);
        pDC->DrawEdge(&line, EDGE_ETCHED, index == kAutomatic ? BF_BOTTOM : BF_TOP);
        return;
    }
    const COLORREF c = IPColorTable()[index].colour;
    const bool palette = (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    CBrush brush(palette ? PALETTERGB(GetRValue(c), GetGValue(c), GetBValue(c)) : c);
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    CBrush* oldBrush = pDC->SelectObject(&brush);
    CPen* oldPen = pDC->SelectObject(&pen);
    CRect cell = box;
    cell.DeflateRect(1, 1);
    pDC->Rectangle(&cell);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

void CSIPColorPopup::OnPaint()
{
    CPaintDC dc(this);
    for (int i = kAutomatic; i < kIPColorCount; ++i)
        if (i != kNone)
            DrawEntry(&dc, i);
    CRect client;
    GetClientRect(&client);
    dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
}

void CSIPColorPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    const int entry = EntryAt(point);
    if (entry != m_nCurrent)
        SetHot(entry);
    CWnd::OnMouseMove(nFlags, point);
}

void CSIPColorPopup::OnLButtonUp(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonUp(nFlags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    End(m_windowRect.PtInRect(screen));
}

int CSIPColorPopup::Next(UINT key) const
{
    const bool automatic = !m_defaultText.IsEmpty(), more = !m_customText.IsEmpty();
    const int last = kIPColorCount - 1, cur = m_nCurrent;
    const bool cell = cur >= 0;
    switch (key) {
    case VK_RIGHT:
        if (cell)
            return cur < last ? cur + 1 : more ? kMore : automatic ? kAutomatic : 0;
        if (cur == kAutomatic)
            return 0;
        return automatic ? kAutomatic : 0;
    case VK_LEFT:
        if (cell && cur > 0)
            return cur - 1;
        if (cell)
            return automatic ? kAutomatic : more ? kMore : last;
        if (cur == kMore)
            return last;
        return more ? kMore : last;
    case VK_UP:
        if (cell && cur >= kColumns)
            return cur - kColumns;
        if (cell)
            return automatic ? kAutomatic : more ? kMore : last;
        if (cur == kMore)
            return last;
        return more ? kMore : last;
    case VK_DOWN:
        if (cell && cur + kColumns <= last)
            return cur + kColumns;
        if (cell)
            return more ? kMore : automatic ? kAutomatic : 0;
        if (cur == kAutomatic)
            return 0;
        return automatic ? kAutomatic : 0;
    default: return cur;
    }
}

void CSIPColorPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar) {
    case VK_RETURN:
    case VK_SPACE: End(TRUE); return;
    case VK_ESCAPE:
        m_colour = m_initial;
        End(FALSE);
        return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: SetHot(Next(nChar)); return;
    default: CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void CSIPColorPopup::End(BOOL bOk)
{
    if (m_bEnded || m_bDialogOpen)
        return;
    ReleaseCapture();
    if (bOk && m_nCurrent == kMore) {
        COLORREF custom[16];
        CWinApp* app = AfxGetApp();
        for (int i = 0; i < 16; ++i) {
            char16_t name[32];
            wsprintfW(name, u"CUSTOM_COLOR_%d", i);
            custom[i] = m_section.IsEmpty() || !app ? RGB(255, 255, 255)
                                                    : COLORREF(app->GetProfileInt(m_section, name, int(RGB(255, 255, 255))));
        }
        CColorDialog dlg(m_colour == PICKER_AUTOMATIC ? m_initial : m_colour, CC_FULLOPEN | CC_ANYCOLOR, this);
        dlg.m_cc.lpCustColors = custom;
        m_bDialogOpen = TRUE;
        const INT_PTR answer = dlg.DoModal();
        m_bDialogOpen = FALSE;
        if (answer == IDOK)
            m_colour = dlg.GetColor();
        else
            bOk = FALSE;
        if (!m_section.IsEmpty() && app)
            for (int i = 0; i < 16; ++i) {
                char16_t name[32];
                wsprintfW(name, u"CUSTOM_COLOR_%d", i);
                app->WriteProfileInt(m_section, name, int(custom[i]));
            }
    }
    m_bEnded = TRUE;
    if (m_pOwner)
        m_pOwner->SendMessage(bOk ? PN_SELENDOK : PN_SELENDCANCEL, WPARAM(bOk ? m_colour : m_initial), 0);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSIPColorPopup::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(pMsg);
    // The popup ends on the next release wherever it is: a window that took the mouse gives it
    // back (not the custom colour dialog while it runs).
    if (!m_bEnded && !m_bDialogOpen && GetSafeHwnd()) {
        CWnd* holder = CWnd::GetCapture();
        if (holder && holder->GetSafeHwnd() != GetSafeHwnd())
            SetCapture();
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CSIPColorPopup::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    ReleaseCapture();
}

// The boxes are drawn in palette colours: a new palette redraws them.
BOOL CSIPColorPopup::OnQueryNewPalette()
{
    Invalidate();
    return CWnd::OnQueryNewPalette();
}

void CSIPColorPopup::OnPaletteChanged(CWnd* pFocusWnd)
{
    CWnd::OnPaletteChanged(pFocusWnd);
    if (pFocusWnd && pFocusWnd->GetSafeHwnd() != GetSafeHwnd())
        Invalidate();
}

void CSIPColorPopup::PostNcDestroy() { delete this; }
