#include "apps/qvwrite/dialogs/BorderDlg.h"

#include "apps/qvwrite/dialogs/PagePreview.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/UserResource.h"

#include <algorithm>

namespace {
constexpr int kStyleCombo = 55277, kColourPicker = 55278, kDistance = 55199, kDistanceSpin = 55542, kPreview = 55124;

struct LineStyle {
    int pen;
    int points;
};
// The standard frame-line table: solid 1 to 8 points, dashed, dotted, dash-dot, none.
constexpr LineStyle kStyles[10] = {{PS_SOLID, 1}, {PS_SOLID, 2}, {PS_SOLID, 3}, {PS_SOLID, 4}, {PS_SOLID, 6},
                                   {PS_SOLID, 8}, {PS_DASH, 1},  {PS_DOT, 1},   {PS_DASHDOT, 1}, {PS_SOLID, 0}};

// The pen style a side entry stores: 0 solid, 1 dashed, 2 dotted, 3 dash-dot.
int StoredPen(int style)
{
    switch (style) {
    case 6: return 1;
    case 7: return 2;
    case 8: return 3;
    default: return 0;
    }
}

void Paint(HWND window, CWBorderDlg* page)
{
    PaintBuffered(window, [page](HDC dc, const RECT& client) { page->PaintPreview(dc, client); });
}
} // namespace

CWBorderPreview::~CWBorderPreview() = default;

LRESULT CWBorderPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT && m_pPage != nullptr) {
        Paint(m_hWnd, m_pPage);
        return 0;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

CWBorderDlg::CWBorderDlg(BorderGroup* borders) : CXHelpPropertyPage(IDD), m_pBorders(borders)
{
    if (borders != nullptr)
        m_work = *borders;
}

CWBorderDlg::~CWBorderDlg() = default;

int CWBorderDlg::PenStyleOf(int style) { return StoredPen(std::clamp(style, 0, 9)); }
int CWBorderDlg::WidthOf(int style) { return kStyles[std::clamp(style, 0, 9)].points; }

INT* CWBorderDlg::SideEntry(int side)
{
    switch (side) {
    case 1: return m_work.left;
    case 2: return m_work.right;
    case 4: return m_work.top;
    default: return m_work.bottom;
    }
}

void CWBorderDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    SetCurrentMeasureUnitFromOptions();
    if (!pDX->m_bSaveAndValidate)
        m_distance.SetValue(std::clamp<INT>(m_work.distance, 0, 200));
    DDX_Measure(pDX, kDistance, m_distance, 0, 200);
    if (pDX->m_bSaveAndValidate)
        m_work.distance = std::clamp(m_distance.GetValue(), 0, 200);
}

BOOL CWBorderDlg::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    if (::GetDlgItem(m_hWnd, kPreview) != nullptr) {
        m_preview.m_pPage = this;
        m_preview.SubclassDlgItem(kPreview, this);
    }
    if (HWND spin = ::GetDlgItem(m_hWnd, kDistanceSpin))
        ::SendMessageW(spin, UDM_SETRANGE32, 0, 32);
    // The active view's border colour and line style; without a view the line starts black and
    // solid.
    const CWView* view = GetActiveWView();
    m_colour = view ? view->m_crBorder : RGB(0, 0, 0);
    m_nStyle = view ? std::clamp(view->m_nBorderStyle, 0, 9) : 0;
    if (::GetDlgItem(m_hWnd, kColourPicker) != nullptr) {
        m_picker.SubclassDlgItem(kColourPicker, this);
        m_picker.SetColour(m_colour);
    }
    if (::GetDlgItem(m_hWnd, kStyleCombo) != nullptr) {
        m_styles.SubclassDlgItem(kStyleCombo, this);
        m_styles.SetTransparentClr(RGB(202, 217, 237));
        for (UINT id = 38931; id <= 38939; ++id) {
            auto* bitmap = new CBitmap;
            if (!bitmap->LoadBitmap(id)) {
                delete bitmap;
                bitmap = nullptr;
            }
            const int added = m_styles.AddBitmap(bitmap);
            if (added == CB_ERR || added == CB_ERRSPACE)
                delete bitmap;
        }
        m_styles.SetCurSel(0);
    }
    m_pictures.Make(m_hWnd, ButtonIds, ButtonImages);
    m_last = Box;
    m_bReady = true;
    return TRUE;
}

void CWBorderDlg::GiveSides(Button button)
{
    static constexpr int kSides[8] = {15, 1 | 2, 1, 2, 0, 4 | 8, 4, 8};
    for (int side : {1, 2, 4, 8})
        if (kSides[button] & side) {
            INT* entry = SideEntry(side);
            entry[0] = INT(m_colour);
            entry[1] = PenStyleOf(m_nStyle);
            entry[2] = m_nStyle;
        }
}

void CWBorderDlg::PressButton(Button button)
{
    switch (button) {
    case Box: m_work.sides = 15; break;
    case None: m_work.sides = 0; break;
    case LeftRight: m_work.sides ^= 1; m_work.sides ^= 2; break;
    case TopBottom: m_work.sides ^= 4; m_work.sides ^= 8; break;
    case Left: m_work.sides ^= 1; break;
    case Right: m_work.sides ^= 2; break;
    case Top: m_work.sides ^= 4; break;
    case Bottom: m_work.sides ^= 8; break;
    }
    // A side switched off still takes the current line, for when it comes back.
    GiveSides(button);
    m_last = button;
    Redraw();
}

void CWBorderDlg::SetLineStyle(int style)
{
    m_nStyle = std::clamp(style, 0, 9);
    if (CWView* view = GetActiveWView())
        view->m_nBorderStyle = m_nStyle;
    GiveSides(m_last);
    Redraw();
}

void CWBorderDlg::SetColour(COLORREF colour)
{
    if (colour == CLR_QV_DEFAULT) {
        colour = RGB(0, 0, 0);
        if (m_picker.m_hWnd != nullptr)
            m_picker.SetColour(colour);
    }
    m_colour = colour;
    if (CWView* view = GetActiveWView())
        view->m_crBorder = colour;
    GiveSides(m_last);
    Redraw();
}

BOOL CWBorderDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (m_bReady) {
        if (code == BN_CLICKED)
            for (int b = 0; b < 8; ++b)
                if (ButtonIds[b] == id) {
                    PressButton(Button(b));
                    return TRUE;
                }
        if (id == kStyleCombo && code == CBN_SELCHANGE) {
            const int sel = m_styles.GetCurSel();
            if (sel >= 0)
                SetLineStyle(sel);
            return TRUE;
        }
        if (id == kDistance && code == EN_CHANGE) {
            m_work.distance = std::clamp(m_distance.GetValue(), 0, 200);
            Redraw();
        }
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CWBorderDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CPN_SELENDOK && int(lParam) == kColourPicker) {
        SetColour(COLORREF(wParam));
        return 0;
    }
    if (message == WM_DRAWITEM && lParam != 0) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (m_pictures.Draw(item, (item.itemState & ODS_SELECTED) != 0))
            return TRUE;
    }
    if (message == WM_LBUTTONDOWN)
        Redraw();
    return CXHelpPropertyPage::WindowProc(message, wParam, lParam);
}

void CWBorderDlg::OnOK()
{
    if (m_pBorders != nullptr)
        *m_pBorders = m_work;
    CXHelpPropertyPage::OnOK();
}

void CWBorderDlg::Redraw()
{
    if (m_preview.m_hWnd != nullptr)
        m_preview.Invalidate(FALSE);
}

CWBorderDlg::PreviewLayout CWBorderDlg::Layout(const RECT& client) const
{
    PreviewLayout out;
    out.page = RECT{client.left, client.top, client.right - 2, client.bottom - 2};
    const int width = out.page.right - out.page.left, height = out.page.bottom - out.page.top;
    const int vertical = height / 5;
    int horizontal = width / 5;
    if (horizontal < 20 || vertical < 20)
        horizontal = 20;
    out.text = RECT{out.page.left + horizontal, out.page.top + vertical, out.page.right - horizontal,
                    out.page.bottom - vertical};
    out.gap = std::min(m_work.distance / 16, 11);
    const RECT& t = out.text;
    const int g = out.gap;
    const int sides = m_work.sides;
    auto thickness = [](const INT* entry) { return WidthOf(entry[2]); };
    const int top = sides & 4 ? thickness(m_work.top) : 0, bottom = sides & 8 ? thickness(m_work.bottom) : 0;
    const int leftOut = sides & 1 ? g : 0, rightOut = sides & 2 ? g : 0;
    if (sides & 4)
        out.bars.push_back({4, RECT{t.left - leftOut, t.top - g - top, t.right + rightOut, t.top - g}, m_work.top[2],
                            COLORREF(m_work.top[0])});
    if (sides & 8)
        out.bars.push_back({8, RECT{t.left - leftOut, t.bottom + g, t.right + rightOut, t.bottom + g + bottom},
                            m_work.bottom[2], COLORREF(m_work.bottom[0])});
    const int upper = sides & 4 ? g + top : 0, lower = sides & 8 ? g + bottom : 0;
    if (sides & 1) {
        const int w = thickness(m_work.left);
        out.bars.push_back({1, RECT{t.left - g - w, t.top - upper, t.left - g, t.bottom + lower}, m_work.left[2],
                            COLORREF(m_work.left[0])});
    }
    if (sides & 2) {
        const int w = thickness(m_work.right);
        out.bars.push_back({2, RECT{t.right + g, t.top - upper, t.right + g + w, t.bottom + lower}, m_work.right[2],
                            COLORREF(m_work.right[0])});
    }
    for (int i = 0; i < 9; ++i) {
        const int k = i % 3;
        const int y = t.top + 1 + i * 6;
        out.lines.push_back(RECT{t.left + (k == 0 ? 5 : 1), y, t.right - (k == 2 ? 15 : 1), y + 4});
    }
    return out;
}

void CWBorderDlg::PaintPreview(HDC dc, const RECT& client) const
{
    const PreviewLayout layout = Layout(client);
    PaintPreviewPage(dc, client, layout.page);
    for (const Bar& bar : layout.bars) {
        const int style = std::clamp(bar.style, 0, 9);
        if (style == 9)
            continue;
        if (style <= 5) {
            HBRUSH brush = ::CreateSolidBrush(bar.colour);
            ::FillRect(dc, &bar.rect, brush);
            ::DeleteObject(brush);
            continue;
        }
        // A one-pixel line along the bar; ends within 2 pixels of each other are made equal.
        POINT from{bar.rect.left, bar.rect.top}, to{bar.rect.right, bar.rect.bottom};
        if (bar.side == 1 || bar.side == 2)
            to.x = from.x;
        else
            to.y = from.y;
        if (std::abs(to.x - from.x) <= 2)
            to.x = from.x;
        if (std::abs(to.y - from.y) <= 2)
            to.y = from.y;
        HPEN pen = ::CreatePen(kStyles[style].pen, 1, bar.colour);
        HGDIOBJ old = ::SelectObject(dc, pen);
        ::MoveToEx(dc, from.x, from.y, nullptr);
        ::LineTo(dc, to.x, to.y);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    }
    HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
    for (const RECT& line : layout.lines)
        ::FillRect(dc, &line, grey);
    ::DeleteObject(grey);
}
