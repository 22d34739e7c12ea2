#include "libs/qvctrls/colour/ColourPopup.h"

#include "libs/qvctrls/colour/ColourPicker.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/Display.h"
#include "platform/win/SysInfo.h"

#include <algorithm>
#include <vector>

namespace QVComCtrl {

const ColourTableEntry kColourTable[40] = {
    {RGB(0x00, 0x00, 0x00), u"Black"},          {RGB(0x99, 0x33, 0x00), u"Brown"},
    {RGB(0x33, 0x33, 0x00), u"Dark Olive Green"}, {RGB(0x00, 0x33, 0x00), u"Dark Green"},
    {RGB(0x00, 0x33, 0x66), u"Dark Teal"},      {RGB(0x00, 0x00, 0x80), u"Dark blue"},
    {RGB(0x33, 0x33, 0x99), u"Indigo"},         {RGB(0x33, 0x33, 0x33), u"Dark grey"},
    {RGB(0x80, 0x00, 0x00), u"Dark red"},       {RGB(0xFF, 0x66, 0x00), u"Orange"},
    {RGB(0x80, 0x80, 0x00), u"Dark yellow"},    {RGB(0x00, 0x80, 0x00), u"Green"},
    {RGB(0x00, 0x80, 0x80), u"Teal"},           {RGB(0x00, 0x00, 0xFF), u"Blue"},
    {RGB(0x66, 0x66, 0x99), u"Blue-grey"},      {RGB(0x80, 0x80, 0x80), u"Grey - 40"},
    {RGB(0xFF, 0x00, 0x00), u"Red"},            {RGB(0xFF, 0x99, 0x00), u"Light orange"},
    {RGB(0x99, 0xCC, 0x00), u"Lime"},           {RGB(0x33, 0x99, 0x66), u"Sea green"},
    {RGB(0x33, 0xCC, 0xCC), u"Aqua"},           {RGB(0x33, 0x66, 0xFF), u"Light blue"},
    {RGB(0x80, 0x00, 0x80), u"Violet"},         {RGB(0x96, 0x96, 0x96), u"Grey - 50"},
    {RGB(0xFF, 0x00, 0xFF), u"Pink"},           {RGB(0xFF, 0xCC, 0x00), u"Gold"},
    {RGB(0xFF, 0xFF, 0x00), u"Yellow"},         {RGB(0x00, 0xFF, 0x00), u"Bright green"},
    {RGB(0x00, 0xFF, 0xFF), u"Turquoise"},      {RGB(0x00, 0xCC, 0xFF), u"Skyblue"},
    {RGB(0x99, 0x33, 0x66), u"Plum"},           {RGB(0xC0, 0xC0, 0xC0), u"Light grey"},
    {RGB(0xFF, 0x99, 0xCC), u"Rose"},           {RGB(0xFF, 0xCC, 0x99), u"Tan"},
    {RGB(0xFF, 0xFF, 0x99), u"Light yellow"},   {RGB(0xCC, 0xFF, 0xCC), u"Pale green "},
    {RGB(0xCC, 0xFF, 0xFF), u"Pale turquoise"}, {RGB(0x99, 0xCC, 0xFF), u"Pale blue"},
    {RGB(0xCC, 0x99, 0xFF), u"Lavender"},       {RGB(0xFF, 0xFF, 0xFF), u"White"},
};

BEGIN_MESSAGE_MAP(CColourPopup, CWnd)
    ON_WM_NCDESTROY()
    ON_WM_LBUTTONUP()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_KILLFOCUS()
    ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

CColourPopup::CColourPopup(CPoint p, COLORREF crColour, CWnd* pParentWnd, LPCTSTR szDefaultText, LPCTSTR szCustomText)
{
    Initialise();
    m_crColour = m_crInitialColour = crColour;
    m_pParent = pParentWnd;
    m_strDefaultText = szDefaultText ? szDefaultText : u"";
    m_strCustomText = szCustomText ? szCustomText : u"";
    Create(p, crColour, pParentWnd, szDefaultText, szCustomText);
}

CColourPopup::~CColourPopup() = default;

void CColourPopup::Initialise()
{
    m_nNumColours = 40;
    m_nNumColumns = 0;
    m_nNumRows = 0;
    m_nMargin = GetSystemMetrics(SM_CXEDGE);
    m_nBoxSize = 18;
    if (18 - 2 * m_nMargin - 2 < 5)
        m_nBoxSize = 2 * m_nMargin + 7;
    m_nCurrentSel = kNoCell;
    m_nChosenColourSel = kNoCell;
    m_bChildWindowVisible = FALSE;

    // The message font of the non-client metrics; the stand-in has none of its own, so the GUI
    // font stands in for it.
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_Font.CreateFontIndirect(&lf);

    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(m_nNumColours));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = WORD(m_nNumColours);
    for (int i = 0; i < m_nNumColours; ++i) {
        palette->palPalEntry[i].peRed = GetRValue(kColourTable[i].colour);
        palette->palPalEntry[i].peGreen = GetGValue(kColourTable[i].colour);
        palette->palPalEntry[i].peBlue = GetBValue(kColourTable[i].colour);
        palette->palPalEntry[i].peFlags = 0;
    }
    m_Palette.CreatePalette(palette);
}

BOOL CColourPopup::Create(CPoint p, COLORREF crColour, CWnd* pParentWnd, LPCTSTR, LPCTSTR)
{
    LPCTSTR cls = AfxRegisterWndClass(CS_CLASSDC | CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    if (cls == nullptr || !CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, p.x, p.y, 100, 100,
                                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    SetWindowSize();
    CreateToolTips();
    FindCellFromColour(crColour);
    SetCapture();
    return TRUE;
}

void CColourPopup::FindCellFromColour(COLORREF crColour)
{
    if (crColour == CLR_QV_DEFAULT && !m_strDefaultText.IsEmpty()) {
        m_nChosenColourSel = kDefaultBox;
        return;
    }
    for (int i = 0; i < m_nNumColours; ++i)
        if (kColourTable[i].colour == crColour) {
            m_nChosenColourSel = i;
            return;
        }
    m_nChosenColourSel = m_strCustomText.IsEmpty() ? kNoCell : kCustomBox;
}

void CColourPopup::SetWindowSize()
{
    const int m = m_nMargin, b = m_nBoxSize;
    CSize text(0, 0);
    if (!m_strDefaultText.IsEmpty() || !m_strCustomText.IsEmpty()) {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_Font);
        for (const CString* s : {&m_strDefaultText, &m_strCustomText})
            if (!s->IsEmpty()) {
                CSize e = dc.GetTextExtent(*s);
                text.cx = std::max(text.cx, e.cx);
                text.cy = std::max(text.cy, e.cy);
            }
        dc.SelectObject(old);
        text.cx += 2 * m;
        text.cy += 4 * m + 2;
    }
    m_nNumColumns = 8;
    m_nNumRows = (m_nNumColours + 7) / 8;
    CRect current;
    GetWindowRect(&current);
    m_WindowRect.SetRect(current.left, current.top, current.left + m_nNumColumns * b + 2 * m,
                         current.top + m_nNumRows * b + 2 * m);
    if (!m_strDefaultText.IsEmpty()) {
        if (m_WindowRect.Width() < text.cx)
            m_WindowRect.right = m_WindowRect.left + text.cx;
        m_DefaultTextRect.SetRect(m, m, m_WindowRect.Width() - m, 2 * m + text.cy);
        m_WindowRect.bottom += m_DefaultTextRect.Height() + 2 * m;
    }
    if (!m_strCustomText.IsEmpty()) {
        if (m_WindowRect.Width() < text.cx)
            m_WindowRect.right = m_WindowRect.left + text.cx;
        const int h = m_WindowRect.Height();
        m_CustomTextRect.SetRect(m, h, m_WindowRect.Width() - m, h + m + text.cy);
        m_WindowRect.bottom += m_CustomTextRect.Height() + 2 * m;
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (m_WindowRect.right > screenWidth)
        m_WindowRect.OffsetRect(-(m_WindowRect.right - screenWidth), 0);
    if (m_WindowRect.left < 0)
        m_WindowRect.OffsetRect(-m_WindowRect.left, 0);
    if (m_WindowRect.bottom > screenHeight) {
        CRect button;
        if (m_pParent)
            m_pParent->GetWindowRect(&button);
        m_WindowRect.OffsetRect(0, -(m_WindowRect.Height() + button.Height()));
    }
    MoveWindow(&m_WindowRect, TRUE);
}

void CColourPopup::CreateToolTips()
{
    if (!m_ToolTip.Create(this))
        return;
    for (int i = 0; i < m_nNumColours; ++i) {
        CRect rect = GetCellRect(i);
        m_ToolTip.AddTool(this, kColourTable[i].name, &rect, 1);
    }
}

CRect CColourPopup::GetCellRect(int nIndex) const
{
    if (nIndex == kCustomBox)
        return m_strCustomText.IsEmpty() ? CRect() : m_CustomTextRect;
    if (nIndex == kDefaultBox)
        return m_strDefaultText.IsEmpty() ? CRect() : m_DefaultTextRect;
    if (nIndex < 0 || nIndex >= m_nNumColours)
        return CRect();
    const int b = m_nBoxSize;
    CRect rect((nIndex % 8) * b + m_nMargin, (nIndex / 8) * b + m_nMargin, 0, 0);
    if (!m_strDefaultText.IsEmpty())
        rect.top += m_DefaultTextRect.Height() + m_nMargin;
    rect.right = rect.left + b;
    rect.bottom = rect.top + b;
    return rect;
}

void CColourPopup::DrawCell(CDC* pDC, int nIndex)
{
    const int m = m_nMargin;
    const bool hot = nIndex == m_nCurrentSel, chosen = nIndex == m_nChosenColourSel;
    if (nIndex == kCustomBox || nIndex == kDefaultBox) {
        const CString& text = nIndex == kCustomBox ? m_strCustomText : m_strDefaultText;
        if (text.IsEmpty())
            return;
        CRect box = nIndex == kCustomBox ? m_CustomTextRect : m_DefaultTextRect;
        if (nIndex == kCustomBox) {
            // An etched line in the margin above the box separates it from the cells.
            const int top = box.top;
            box.top += 2 * m;
            pDC->FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
            pDC->FillSolidRect(box.left + 2 * m, top, box.Width() - 4 * m, 1, GetSysColor(COLOR_BTNSHADOW));
            pDC->FillSolidRect(box.left + 2 * m, top + 1, box.Width() - 4 * m, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        } else {
            pDC->FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
        }
        CRect inner = box;
        inner.DeflateRect(1, 1);
        pDC->FillSolidRect(&inner, GetSysColor(chosen && !hot ? COLOR_3DLIGHT : COLOR_BTNFACE));
        if (nIndex == kDefaultBox) {
            CRect outline = inner;
            outline.DeflateRect(2 * m, 2 * m);
            CBrush shadow(GetSysColor(COLOR_BTNSHADOW));
            pDC->FrameRect(&outline, &shadow);
        }
        if (hot)
            pDC->DrawEdge(&inner, BDR_RAISEDINNER, BF_RECT);
        else if (chosen)
            pDC->DrawEdge(&inner, BDR_SUNKENOUTER, BF_RECT);
        CFont* oldFont = pDC->SelectObject(&m_Font);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        pDC->DrawText(text, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->SelectObject(oldFont);
        return;
    }
    if (nIndex < 0 || nIndex >= m_nNumColours)
        return;
    CPalette* oldPalette = nullptr;
    const bool paletteDevice = (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    if (paletteDevice) {
        oldPalette = pDC->SelectPalette(&m_Palette, FALSE);
        pDC->RealizePalette();
    }
    CRect rect = GetCellRect(nIndex);
    pDC->FillSolidRect(&rect, GetSysColor(chosen && !hot ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    if (hot)
        pDC->DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
    else if (chosen)
        pDC->DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);
    const COLORREF c = kColourTable[nIndex].colour;
    CBrush brush(paletteDevice ? PALETTERGB(GetRValue(c), GetGValue(c), GetBValue(c)) : c);
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CBrush* oldBrush = pDC->SelectObject(&brush);
    CPen* oldPen = pDC->SelectObject(&pen);
    rect.DeflateRect(m + 1, m + 1);
    pDC->Rectangle(&rect);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    if (oldPalette)
        pDC->SelectPalette(oldPalette, FALSE);
}

void CColourPopup::OnPaint()
{
    CPaintDC dc(this);
    if (!m_strDefaultText.IsEmpty())
        DrawCell(&dc, kDefaultBox);
    for (int i = 0; i < m_nNumColours; ++i)
        DrawCell(&dc, i);
    if (!m_strCustomText.IsEmpty())
        DrawCell(&dc, kCustomBox);
    CRect client;
    GetClientRect(&client);
    dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
}

void CColourPopup::ChangeSelection(int nIndex)
{
    if (nIndex > m_nNumColours)
        nIndex = kCustomBox;
    CClientDC dc(this);
    const bool oldValid = (m_nCurrentSel >= 0 && m_nCurrentSel < m_nNumColours) ||
                          (m_nCurrentSel == kCustomBox && !m_strCustomText.IsEmpty()) ||
                          (m_nCurrentSel == kDefaultBox && !m_strDefaultText.IsEmpty());
    if (oldValid) {
        int old = m_nCurrentSel;
        m_nCurrentSel = kNoCell;
        DrawCell(&dc, old);
    }
    m_nCurrentSel = nIndex;
    DrawCell(&dc, m_nCurrentSel);
    if (!m_pParent)
        return;
    if (m_nCurrentSel == kCustomBox) {
        m_pParent->SendMessage(CPN_SELCHANGE, WPARAM(m_crInitialColour), 0);
    } else if (m_nCurrentSel == kDefaultBox) {
        m_crColour = CLR_QV_DEFAULT;
        m_pParent->SendMessage(CPN_SELCHANGE, WPARAM(m_crColour), 0);
    } else if (m_nCurrentSel >= 0 && m_nCurrentSel < m_nNumColours) {
        m_crColour = kColourTable[m_nCurrentSel].colour;
        m_pParent->SendMessage(CPN_SELCHANGE, WPARAM(m_crColour), 0);
    }
}

void CColourPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    point.x -= m_nMargin;
    point.y -= m_nMargin;
    int nNewSelection = kNoCell;
    if (!m_strCustomText.IsEmpty() && m_CustomTextRect.PtInRect(point)) {
        nNewSelection = kCustomBox;
    } else if (!m_strDefaultText.IsEmpty() && m_DefaultTextRect.PtInRect(point)) {
        nNewSelection = kDefaultBox;
    } else {
        if (!m_strDefaultText.IsEmpty())
            point.y -= m_DefaultTextRect.Height();
        // Division truncates toward zero: a point less than a cell into the margin is row or
        // column 0.
        const int row = point.y / m_nBoxSize, column = point.x / m_nBoxSize;
        const bool onCell = point.x > -m_nBoxSize && point.y > -m_nBoxSize && row < m_nNumRows && column < 8 &&
                            row * 8 + column < m_nNumColours;
        if (!onCell) {
            CWnd::OnMouseMove(nFlags, point);
            return;
        }
        nNewSelection = row * 8 + column;
    }
    if (nNewSelection != m_nCurrentSel)
        ChangeSelection(nNewSelection);
    CWnd::OnMouseMove(nFlags, point);
}

void CColourPopup::OnLButtonUp(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonUp(nFlags, point);
    CPoint screen = point;
    if (m_hWnd)
        ClientToScreen(&screen);
    EndSelection(m_WindowRect.PtInRect(screen) ? CPN_SELENDOK : CPN_SELENDCANCEL);
}

int CColourPopup::CellAt(int row, int column) const
{
    if (row == kCustomBox || column == kCustomBox)
        return m_strCustomText.IsEmpty() ? kNoCell : kCustomBox;
    if (row == kDefaultBox || column == kDefaultBox)
        return m_strDefaultText.IsEmpty() ? kNoCell : kDefaultBox;
    if (row < 0 || column < 0 || row >= m_nNumRows || column >= 8)
        return kNoCell;
    int index = row * 8 + column;
    return index < m_nNumColours ? index : kNoCell;
}

void CColourPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const bool custom = !m_strCustomText.IsEmpty(), defaultBox = !m_strDefaultText.IsEmpty();
    const int last = m_nNumColours - 1;
    auto firstFallback = [&] { return custom ? kCustomBox : defaultBox ? kDefaultBox : 0; };
    int row = kNoCell, column = kNoCell;
    if (m_nCurrentSel >= 0 && m_nCurrentSel < m_nNumColours) {
        row = m_nCurrentSel / 8;
        column = m_nCurrentSel % 8;
    } else if ((m_nCurrentSel == kCustomBox && custom) || (m_nCurrentSel == kDefaultBox && defaultBox)) {
        row = column = m_nCurrentSel;
    }
    int next = kNoCell;
    switch (nChar) {
    case VK_DOWN:
        if (row == kDefaultBox)
            next = 0;
        else if (row == kCustomBox)
            next = defaultBox ? kDefaultBox : 0;
        else {
            next = CellAt(row + 1, column < 0 ? 0 : column);
            if (next == kNoCell)
                next = firstFallback();
        }
        break;
    case VK_UP:
        if (row == kDefaultBox)
            next = custom ? kCustomBox : last;
        else if (row == kCustomBox)
            next = last;
        else if (row > 0)
            next = CellAt(row - 1, column);
        else
            next = defaultBox ? kDefaultBox : custom ? kCustomBox : last;
        break;
    case VK_RIGHT:
        if (row == kDefaultBox)
            next = CellAt(0, 0) != kNoCell ? 0 : firstFallback();
        else if (row == kCustomBox)
            next = defaultBox ? kDefaultBox : 0;
        else {
            next = column < 7 ? CellAt(row < 0 ? 0 : row, column + 1) : CellAt(row + 1, 0);
            if (next == kNoCell)
                next = firstFallback();
        }
        break;
    case VK_LEFT:
        if (row == kDefaultBox)
            next = custom ? kCustomBox : last;
        else if (row == kCustomBox)
            next = last;
        else if (column > 0)
            next = CellAt(row, column - 1);
        else if (row > 0)
            next = CellAt(row - 1, 7);
        else
            next = defaultBox ? kDefaultBox : custom ? kCustomBox : last;
        break;
    case VK_RETURN:
    case VK_SPACE:
        EndSelection(CPN_SELENDOK);
        return;
    case VK_ESCAPE:
        Cancel();
        return;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    ChangeSelection(next);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CColourPopup::Cancel()
{
    m_crColour = m_crInitialColour;
    ReleaseCapture();
    if (m_pParent)
        m_pParent->SendMessage(CPN_SELENDCANCEL, WPARAM(m_crColour), 0);
    if (!m_bChildWindowVisible)
        DestroyWindow();
}

void CColourPopup::EndSelection(UINT nMessage)
{
    ReleaseCapture();
    if (nMessage == CPN_SELENDOK && m_nCurrentSel == kCustomBox) {
        m_bChildWindowVisible = TRUE;
        CColorDialog dlg(m_crInitialColour, CC_FULLOPEN | CC_ANYCOLOR, this);
        if (dlg.DoModal() == 1)
            m_crColour = dlg.GetColor();
        else
            nMessage = CPN_SELENDCANCEL;
        m_bChildWindowVisible = FALSE;
    }
    if (nMessage == CPN_SELENDCANCEL)
        m_crColour = m_crInitialColour;
    if (m_pParent)
        m_pParent->SendMessage(nMessage, WPARAM(m_crColour), 0);
    if (!m_bChildWindowVisible && m_hWnd)
        DestroyWindow();
}

BOOL CColourPopup::PreTranslateMessage(MSG* pMsg)
{
    if (m_ToolTip.m_hWnd)
        m_ToolTip.RelayEvent(pMsg);
    // The popup keeps the mouse while it is open.
    if (m_hWnd && ::GetCapture() != m_hWnd)
        SetCapture();
    return CWnd::PreTranslateMessage(pMsg);
}

void CColourPopup::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    ReleaseCapture();
}

void CColourPopup::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    CWnd::OnActivateApp(bActive, dwThreadID);
    if (!bActive)
        Cancel();
}

BOOL CColourPopup::OnQueryNewPalette()
{
    Invalidate();
    return CWnd::OnQueryNewPalette();
}

void CColourPopup::OnPaletteChanged(CWnd* pFocusWnd)
{
    CWnd::OnPaletteChanged(pFocusWnd);
    if (pFocusWnd == nullptr || pFocusWnd->GetSafeHwnd() != m_hWnd)
        Invalidate();
}

void CColourPopup::OnNcDestroy() { CWnd::OnNcDestroy(); }

void CColourPopup::PostNcDestroy() { delete this; }

} // namespace QVComCtrl
