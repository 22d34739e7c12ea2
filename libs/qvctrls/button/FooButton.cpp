#include "libs/qvctrls/button/FooButton.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Menu.h"
#include "platform/win/Module.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(FooButton, CButton)

BEGIN_MESSAGE_MAP(FooButton, CButton)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CMapStringToPtr FooButton::m_btnGroups;
int FooButton::m_nRefs = 0;
HMODULE FooButton::m_hMsimg32 = nullptr;
FooGradientFillFunc FooButton::m_dllGradientFillFunc = nullptr;
COLORREF FooButton::m_rgbTopGradient = RGB(255, 255, 255);
COLORREF FooButton::m_rgbBottomGradient = 0x00D8C8C8;
COLORREF FooButton::m_rgbTopGradientHot = RGB(255, 255, 255);
COLORREF FooButton::m_rgbBottomGradientHot = 0x00DCDCDC;

FooButton::FooButton() : m_captionColour(GetSysColor(COLOR_BTNTEXT))
{
    if (m_nRefs++ == 0) {
        m_hMsimg32 = LoadLibraryW(u"msimg32.dll");
        if (m_hMsimg32)
            m_dllGradientFillFunc =
                reinterpret_cast<FooGradientFillFunc>(GetProcAddress(m_hMsimg32, "GradientFill"));
        else
            m_dllGradientFillFunc = &::GradientFill; // the GDI stand-in carries msimg32's gradients
    }
}

FooButton::~FooButton()
{
    if (--m_nRefs == 0) {
        reset();
        if (m_hMsimg32)
            FreeLibrary(m_hMsimg32);
        m_hMsimg32 = nullptr;
        m_dllGradientFillFunc = nullptr;
    }
}

// ---- settings ----

void FooButton::setType(int type)
{
    m_noFrame = m_hot = m_dropDown = m_multi = m_link = false;
    if (type < 0 || type > Type_Hyperlink)
        return;
    m_type = Type(type);
    switch (m_type) {
    case Type_NoFrame:
        m_noFrame = true;
        break;
    case Type_Hot:
    case Type_HotCheck:
        m_hot = true;
        break;
    case Type_DropDown:
        m_dropDown = true;
        break;
    case Type_HotDropDown:
        m_hot = m_dropDown = true;
        break;
    case Type_Multi:
        m_multi = true;
        break;
    case Type_HotMulti:
        m_hot = m_multi = true;
        break;
    case Type_Hyperlink:
        m_link = true;
        break;
    default:
        break;
    }
    if (m_type != Type_Check && m_type != Type_HotCheck)
        m_checked = false;
    if (m_hWnd)
        Invalidate();
}

void FooButton::setTextStyle(int style)
{
    if (style < Text_None || style > Text_MultiLine) {
        m_showCaption = m_centred = m_multiLine = false;
        return;
    }
    m_textStyle = Text(style);
    m_showCaption = style != Text_None;
    m_centred = style == Text_Center;
    m_multiLine = style == Text_MultiLine;
    if (m_hWnd)
        Invalidate();
}

void FooButton::setFocusStyle(int style)
{
    m_focusStyle = Focus(style);
    if (m_hWnd)
        Invalidate();
}

void FooButton::setBitmapId(int id, COLORREF transparent)
{
    m_bitmapId = id;
    m_bitmapTransparent = transparent;
    if (m_hWnd)
        Invalidate();
}

void FooButton::check(bool checked)
{
    if (m_type >= Type_Check && m_type <= Type_Radio) {
        m_checked = checked;
        if (m_hWnd)
            Invalidate();
    }
    if (!m_checked || m_groupName.IsEmpty())
        return;
    CPtrArray* group = nullptr;
    getButtonGroup(m_groupName, group);
    if (!group)
        return;
    for (INT_PTR i = 0; i < group->GetSize(); ++i) {
        HWND other = static_cast<HWND>(group->GetAt(i));
        if (other == m_hWnd || !IsWindow(other))
            continue;
        auto* button = dynamic_cast<FooButton*>(CWnd::FromHandlePermanent(other));
        if (button && button->isChecked())
            button->check(false);
    }
}

void FooButton::clearMultiClick()
{
    if (m_type == Type_Multi || m_type == Type_HotMulti) {
        m_multiClicked = false;
        if (m_hWnd)
            Invalidate();
    }
}

void FooButton::enable(bool enabled)
{
    EnableWindow(enabled);
    Invalidate();
}

UINT FooButton::displayPopupMenu(CMenu* menu)
{
    Invalidate();
    if (!menu)
        return 0;
    CRect rect;
    GetWindowRect(&rect);
    CWnd* parent = GetParent();
    return UINT(::TrackPopupMenu(menu->GetSafeHmenu(), TPM_RIGHTBUTTON | TPM_RETURNCMD, rect.left, rect.bottom, 0,
                                 parent ? parent->m_hWnd : m_hWnd, nullptr));
}

bool FooButton::addToGroup(LPCTSTR name)
{
    if (name == nullptr || *name == 0)
        return false;
    void* found = nullptr;
    if (!m_btnGroups.Lookup(name, found)) {
        found = new CPtrArray; // owned by the map until reset
        m_btnGroups.SetAt(name, found);
    }
    removeFromGroup();
    m_groupName = name;
    auto* group = static_cast<CPtrArray*>(found);
    for (INT_PTR i = 0; i < group->GetSize(); ++i)
        if (group->GetAt(i) == m_hWnd)
            return true;
    group->Add(m_hWnd);
    return true;
}

bool FooButton::removeFromGroup()
{
    if (m_groupName.IsEmpty())
        return false;
    CPtrArray* group = nullptr;
    getButtonGroup(m_groupName, group);
    if (!group)
        return false;
    for (INT_PTR i = 0; i < group->GetSize(); ++i)
        if (group->GetAt(i) == m_hWnd) {
            group->RemoveAt(i);
            m_groupName.Empty();
            return true;
        }
    return false;
}

void FooButton::getButtonGroup(LPCTSTR name, CPtrArray*& group)
{
    void* found = nullptr;
    group = m_btnGroups.Lookup(name, found) ? static_cast<CPtrArray*>(found) : nullptr;
}

void FooButton::reset()
{
    POSITION pos = m_btnGroups.GetStartPosition();
    while (pos) {
        CString key;
        void* value = nullptr;
        m_btnGroups.GetNextAssoc(pos, key, value);
        delete static_cast<CPtrArray*>(value);
    }
    m_btnGroups.RemoveAll();
}

void FooButton::InitToolTip()
{
    if (m_toolTip.m_hWnd == nullptr && m_hWnd) {
        m_toolTip.Create(this);
        m_toolTip.Activate(TRUE);
    }
}

void FooButton::SetToolTipText(LPCTSTR text, BOOL activate)
{
    InitToolTip();
    if (!m_toolTip.m_hWnd)
        return;
    if (m_toolTip.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        m_toolTip.AddTool(this, text, &client, 1);
    }
    m_toolTip.UpdateTipText(text, this, 1);
    m_toolTip.Activate(activate);
}

// ---- window hooks and messages ----

void FooButton::PreSubclassWindow()
{
    if ((GetStyle() & BS_TYPEMASK) != BS_PUSHBUTTON)
        m_defaultButton = true;
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

BOOL FooButton::PreTranslateMessage(MSG* pMsg)
{
    InitToolTip();
    if (m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

BOOL FooButton::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    return CButton::OnEraseBkgnd(pDC);
}

void FooButton::OnSetFocus(CWnd* pOldWnd)
{
    Invalidate();
    CButton::OnSetFocus(pOldWnd);
}

void FooButton::OnKillFocus(CWnd* pNewWnd)
{
    Invalidate();
    CButton::OnKillFocus(pNewWnd);
}

void FooButton::multiHitTest(CPoint point)
{
    m_multiClicked = false;
    if (!m_multi)
        return;
    CRect window;
    GetWindowRect(&window);
    window.left = window.right - 18;
    ClientToScreen(&point);
    m_multiClicked = window.PtInRect(point) != FALSE;
}

void FooButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    multiHitTest(point);
    CButton::OnLButtonDown(nFlags, point);
}

void FooButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (m_type >= Type_Check && m_type <= Type_Radio && client.PtInRect(point))
        check(m_type == Type_Radio || !m_groupName.IsEmpty() ? true : !m_checked);
    CButton::OnLButtonUp(nFlags, point); // the button reports its click here
    m_multiClicked = false;
    if (m_hWnd)
        Invalidate();
}

void FooButton::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_hot && !m_hover) {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        m_hover = TrackMouseEvent(&tme);
        Invalidate();
    }
    CButton::OnMouseMove(nFlags, point);
}

void FooButton::OnMouseLeave()
{
    m_hover = 0;
    m_multiClicked = false;
    Invalidate();
}

BOOL FooButton::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_type == Type_Hyperlink)
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return FALSE;
}

// ---- drawing ----

int FooButton::pushedOffset(const DRAWITEMSTRUCT& dis) const
{
    const bool flat = m_type == Type_NoFrame || m_type == Type_CheckBox || m_type == Type_Radio ||
                      m_type == Type_Hyperlink;
    return (dis.itemState & ODS_SELECTED) && !flat && !m_multiClicked ? 1 : 0;
}

void FooButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    const DRAWITEMSTRUCT& dis = *lpDrawItemStruct;
    CDC* dc = CDC::FromHandle(dis.hDC);
    if (m_type != Type_CheckBox && m_type != Type_Radio)
        drawFrame(dc, dis);
    int edge = drawBitmap(dc, dis);
    if (m_type == Type_CheckBox || m_type == Type_Radio)
        edge = drawRadioCheckFrame(dc, dis, edge);
    drawDropDown(dc, dis);
    const int rightLimit = drawCaption(dc, dis, edge);
    drawFocus(dc, dis, edge, rightLimit);
    drawDefaultBorder(dc, dis);
}

void FooButton::drawFrame(CDC* pDC, const DRAWITEMSTRUCT& dis)
{
    if (m_type == Type_NoFrame || m_type == Type_Hyperlink)
        return;
    if (m_hot && !m_checked) {
        drawHotButtonFrame(pDC, dis);
        return;
    }
    CRect rect = dis.rcItem;
    UINT state = DFCS_BUTTONPUSH;
    if (m_checked)
        state |= DFCS_CHECKED;
    else if ((dis.itemState & ODS_SELECTED) && !m_multi)
        state |= DFCS_PUSHED;
    if (dis.itemState & ODS_DISABLED)
        state |= DFCS_INACTIVE;
    pDC->DrawFrameControl(&rect, DFC_BUTTON, state);
    if (m_gradient) {
        CRect face = dis.rcItem;
        face.DeflateRect(1, 1, 2, 2);
        drawGradientRect(pDC, face, m_hover ? m_rgbTopGradientHot : m_rgbTopGradient,
                         m_hover ? m_rgbBottomGradientHot : m_rgbBottomGradient, true);
    }
    if (m_multi && m_multiClicked)
        drawMultiDropDownRegion(pDC, dis);
}

void FooButton::drawHotButtonFrame(CDC* pDC, const DRAWITEMSTRUCT& dis)
{
    if (m_gradient) {
        // The hot look with a gradient is the normal frame.
        const bool hot = m_hot;
        m_hot = false;
        drawFrame(pDC, dis);
        m_hot = hot;
        return;
    }
    if (!m_hover)
        return; // flat until the mouse comes
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GetSysColor(m_checked ? COLOR_3DLIGHT : COLOR_BTNFACE));
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    if (dis.itemState & ODS_SELECTED)
        pDC->Draw3dRect(&client, dark, light);
    else
        pDC->Draw3dRect(&client, light, dark);
    if (m_multi && m_multiClicked)
        drawMultiDropDownRegion(pDC, dis);
}

void FooButton::drawMultiDropDownRegion(CDC* pDC, const DRAWITEMSTRUCT& dis)
{
    CRect rect = dis.rcItem;
    rect.left = rect.right - 14;
    rect.bottom -= 1;
    pDC->DrawFrameControl(&rect, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED);
}

int FooButton::drawRadioCheckFrame(CDC* pDC, const DRAWITEMSTRUCT& dis, int bitmapRight)
{
    const int side = GetSystemMetrics(SM_CXSIZE) - 5;
    const CRect item = dis.rcItem;
    const int left = bitmapRight > 0 ? bitmapRight + 5 : item.left;
    const int top = item.top + (item.Height() - side) / 2;
    CRect box(left, top, left + side, top + side);
    UINT state = m_type == Type_CheckBox ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO;
    if (m_checked)
        state |= DFCS_CHECKED;
    if (dis.itemState & ODS_SELECTED)
        state |= DFCS_PUSHED;
    if (dis.itemState & ODS_DISABLED)
        state |= DFCS_INACTIVE;
    pDC->DrawFrameControl(&box, DFC_BUTTON, state);
    return box.right;
}

int FooButton::drawBitmap(CDC* pDC, const DRAWITEMSTRUCT& dis)
{
    if (m_bitmapId == 0)
        return 0;
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(UINT(m_bitmapId)))
        return 0;
    BITMAP info{};
    bitmap.GetBitmap(&info);
    CRect client;
    GetClientRect(&client);
    int x = m_showCaption || m_type == Type_CheckBox || m_type == Type_Radio ? client.left + 5
                                                                               : (client.right - info.bmWidth) / 2;
    int y = (client.bottom - info.bmHeight) / 2;
    const int offset = pushedOffset(dis);
    x += offset;
    y += offset;
    if (dis.itemState & ODS_DISABLED)
        DisabledBlt(pDC, x, y, info.bmWidth, info.bmHeight, &bitmap, 0, 0);
    else
        TransparentBlt(pDC, x, y, info.bmWidth, info.bmHeight, &bitmap, 0, 0, m_bitmapTransparent, nullptr);
    return x + info.bmWidth;
}

int FooButton::drawCaption(CDC* pDC, const DRAWITEMSTRUCT& dis, int leftEdge)
{
    CRect client;
    GetClientRect(&client);
    int right = client.right - (m_multi ? 12 : m_dropDown ? 6 : 0);
    if (!m_showCaption)
        return right;
    int left = leftEdge + (m_centred ? 0 : 5);
    if (right <= left)
        return right;
    UINT format = m_multiLine ? DT_WORDBREAK | DT_VCENTER | DT_WORD_ELLIPSIS
                              : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (m_centred ? DT_CENTER : 0);
    CString text;
    GetWindowText(text);
    CFont underlined;
    CFont* oldFont = nullptr;
    if (m_type == Type_Hyperlink) {
        LOGFONTW lf{};
        CFont* font = GetFont();
        GetObjectW(font && font->m_hObject ? font->m_hObject : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfUnderline = TRUE;
        if (underlined.CreateFontIndirect(&lf))
            oldFont = pDC->SelectObject(&underlined);
    } else if (CFont* font = GetFont()) {
        oldFont = pDC->SelectObject(font);
    }
    CRect measured = client;
    pDC->DrawText(text, &measured, format | DT_CALCRECT);
    CRect rect(left, 0, right, 0);
    if (m_centred && measured.Width() < right - left) {
        const int half = (right - left - measured.Width()) / 2;
        rect.left += half;
        rect.right -= half;
    }
    rect.top = client.top + (client.Height() - measured.Height()) / 2;
    rect.bottom = rect.top + measured.Height();
    const int offset = pushedOffset(dis);
    rect.OffsetRect(offset, offset);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetBkColor(GetSysColor(COLOR_BTNFACE));
    if (dis.itemState & ODS_DISABLED) {
        CRect etched = rect;
        etched.OffsetRect(1, 1);
        pDC->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->DrawText(text, &etched, format);
        pDC->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        pDC->DrawText(text, &rect, format);
    } else {
        pDC->SetTextColor(m_type == Type_Hyperlink ? 0x00E00000 : m_captionColour);
        pDC->DrawText(text, &rect, format);
    }
    if (oldFont)
        pDC->SelectObject(oldFont);
    return right;
}

void FooButton::drawDropDown(CDC* pDC, const DRAWITEMSTRUCT& dis)
{
    if (!m_dropDown && !m_multi)
        return;
    const int colour = m_type == Type_Hyperlink ? COLOR_HOTLIGHT
                       : (dis.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                        : COLOR_BTNTEXT;
    CPen pen(PS_INSIDEFRAME, 1, GetSysColor(colour));
    CPen* old = pDC->SelectObject(&pen);
    const int d = (dis.itemState & ODS_SELECTED) || m_multiClicked ? 1 : 0;
    CRect client;
    GetClientRect(&client);
    drawDropDownIndicator(pDC, client.right - 10 + d, client.bottom - 8 + d, 5, 3);
    pDC->SelectObject(old);
    if (m_multi && !m_multiClicked) {
        CRect separator(client.right - 15, client.top + 3, client.right - 13, client.bottom - 3);
        pDC->DrawEdge(&separator, BDR_SUNKENOUTER, BF_RECT);
    }
}

void FooButton::drawDropDownIndicator(CDC* pDC, int x, int y, int width, int rows)
{
    for (int i = 0; i < rows; ++i) {
        pDC->MoveTo(x + i, y + i);
        pDC->LineTo(x + width - i, y + i);
    }
}

void FooButton::drawFocus(CDC* pDC, const DRAWITEMSTRUCT& dis, int leftEdge, int rightLimit)
{
    if (m_focusStyle == Focus_None || !(dis.itemState & ODS_FOCUS) || m_noFrame || m_hot)
        return;
    CRect client;
    GetClientRect(&client);
    CRect focus(leftEdge + 4, client.top + 4, rightLimit - 4, client.bottom - 4);
    pDC->DrawFocusRect(&focus);
}

void FooButton::drawDefaultBorder(CDC* pDC, const DRAWITEMSTRUCT& dis)
{
    if (!(m_type == Type_Normal || m_type == Type_DropDown || m_type == Type_Multi) || m_focusStyle != Focus_Default ||
        !(dis.itemState & ODS_FOCUS) || !m_defaultButton)
        return;
    CBrush dark(GetSysColor(COLOR_3DDKSHADOW));
    CRect r = dis.rcItem;
    if (dis.itemState & ODS_SELECTED) {
        CRect moved = r;
        moved.OffsetRect(-1, -1);
        pDC->FrameRect(&moved, &dark);
    } else {
        auto polyline = [&](int colour, std::initializer_list<POINT> points) {
            CPen pen(PS_SOLID, 1, GetSysColor(colour));
            CPen* old = pDC->SelectObject(&pen);
            pDC->Polyline(points.begin(), int(points.size()));
            pDC->SelectObject(old);
        };
        polyline(COLOR_3DDKSHADOW, {{r.right - 2, r.top + 1}, {r.right - 2, r.bottom - 2}, {r.left, r.bottom - 2}});
        polyline(COLOR_BTNHIGHLIGHT, {{r.right - 3, r.top + 1}, {r.left + 1, r.top + 1}, {r.left + 1, r.bottom - 2}});
        polyline(COLOR_BTNSHADOW, {{r.right - 3, r.top + 2}, {r.right - 3, r.bottom - 3}, {r.left + 1, r.bottom - 3}});
    }
    pDC->FrameRect(&r, &dark);
}

void FooButton::drawGradientRect(CDC* pDC, const CRect& rect, COLORREF start, COLORREF end, bool vertical)
{
    if (m_dllGradientFillFunc) {
        TRIVERTEX v[2] = {
            {rect.left, rect.top, COLOR16(GetRValue(start) << 8), COLOR16(GetGValue(start) << 8),
             COLOR16(GetBValue(start) << 8), 0},
            {rect.right, rect.bottom, COLOR16(GetRValue(end) << 8), COLOR16(GetGValue(end) << 8),
             COLOR16(GetBValue(end) << 8), 0},
        };
        GRADIENT_RECT g{0, 1};
        m_dllGradientFillFunc(pDC->GetSafeHdc(), v, 2, &g, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
        return;
    }
    const int extent = vertical ? rect.Height() : rect.Width();
    const double step = extent / 255.0;
    for (int i = 0; i < 255; ++i) {
        const int from = int(i * step), to = int((i + 1) * step);
        auto channel = [&](int s, int e) { return BYTE(s + (e - s) * i / 255); };
        const COLORREF c = RGB(channel(GetRValue(start), GetRValue(end)), channel(GetGValue(start), GetGValue(end)),
                               channel(GetBValue(start), GetBValue(end)));
        if (vertical)
            pDC->FillSolidRect(rect.left, rect.top + from, rect.Width(), to - from, c);
        else
            pDC->FillSolidRect(rect.left + from, rect.top, to - from, rect.Height(), c);
    }
}

void FooButton::TransparentBlt(CDC* pDC, int x, int y, int width, int height, CBitmap* pBitmap, int xSrc, int ySrc,
                               COLORREF transparent, CPalette* pPalette)
{
    CDC source;
    source.CreateCompatibleDC(pDC);
    CBitmap* oldSource = source.SelectObject(pBitmap);
    CPalette* oldPalette = nullptr;
    if (pPalette && (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE)) {
        oldPalette = pDC->SelectPalette(pPalette, FALSE);
        pDC->RealizePalette();
    }
    // GDI's transparent transfer does what a mask and two raster operations would.
    ::TransparentBlt(pDC->GetSafeHdc(), x, y, width, height, source.GetSafeHdc(), xSrc, ySrc, width, height,
                     UINT(transparent));
    source.SelectObject(oldSource);
    if (oldPalette)
        pDC->SelectPalette(oldPalette, FALSE);
}

void FooButton::DisabledBlt(CDC* pDC, int x, int y, int width, int height, CBitmap* pBitmap, int xSrc, int ySrc)
{
    CDC source, mono;
    source.CreateCompatibleDC(pDC);
    mono.CreateCompatibleDC(pDC);
    CBitmap* oldSource = source.SelectObject(pBitmap);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mono.GetSafeHdc(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                   nullptr, 0);
    if (!dib) {
        source.SelectObject(oldSource);
        return;
    }
    HGDIOBJ oldMono = SelectObject(mono.GetSafeHdc(), dib);
    mono.BitBlt(0, 0, width, height, &source, xSrc, ySrc, SRCCOPY);
    pDC->FillSolidRect(x, y, width, height, GetSysColor(COLOR_BTNFACE));
    const COLORREF oldBk = pDC->SetBkColor(RGB(255, 255, 255));
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
    for (const auto& [dx, colour] : {std::pair{1, COLOR_BTNHIGHLIGHT}, std::pair{0, COLOR_BTNSHADOW}}) {
        CBrush brush(GetSysColor(colour));
        CBrush* oldBrush = pDC->SelectObject(&brush);
        pDC->BitBlt(x + dx, y + dx, width, height, &mono, 0, 0, 0x00B8074A); // brush where the mask is black
        pDC->SelectObject(oldBrush);
    }
    pDC->SetBkColor(oldBk);
    pDC->SetTextColor(oldText);
    SelectObject(mono.GetSafeHdc(), oldMono);
    DeleteObject(dib);
    source.SelectObject(oldSource);
}
