#include "apps/qvcalc/formatdlg/AlignmentPage.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#ifndef BST_INDETERMINATE
#define BST_INDETERMINATE 0x0002
#endif

namespace {

constexpr UINT CSSTR_ALIGN_SAMPLE = 10083;

int Horizontal(const CSFormat& f)
{
    return f.Record().alignment & 3;
}

int Vertical(const CSFormat& f)
{
    return ((f.Record().alignment >> 2) & 3) * 4;
}

} // namespace

LRESULT CSStaticPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        if (mixed == 0) {
            RECT r{};
            ::GetClientRect(m_hWnd, &r);
            InflateRect(&r, -1, -1);
            HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
            FillRect(dc, &r, b);
            DeleteObject(b);
            const int mode = SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            DrawTextW(dc, text.c_str(), int(text.size()), &r, UINT(horizontal | vertical) | DT_SINGLELINE);
            SelectObject(dc, old);
            SetBkMode(dc, mode);
        }
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    if (message == WM_LBUTTONDOWN && onClick) {
        RECT r{};
        ::GetClientRect(m_hWnd, &r);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            onClick(x, y, r);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CSAlignmentPage::CSAlignmentPage() : CXHelpPropertyPage(CSIDD_ALIGNMENT_PAGE) {}

BOOL CSAlignmentPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    CString sample;
    sample.LoadString(CSSTR_ALIGN_SAMPLE);
    m_preview.text = sample.GetString();
    m_preview.SubclassDlgItem(CSIDC_ALIGN_PREVIEW, this);
    m_preview.onClick = [this](int x, int y, const RECT& client) { ClickPreview(x, y, client); };
    m_visited = true;
    return TRUE;
}

void CSAlignmentPage::SetRadios()
{
    if (!m_hWnd)
        return;
    const int h = (m_preview.mixed & 1) ? -1 : m_preview.horizontal;
    const int v = (m_preview.mixed & 2) ? -1 : m_preview.vertical / 4;
    for (int i = 0; i < 3; ++i) {
        CheckDlgButton(CSIDC_ALIGN_LEFT + i, h == i ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(CSIDC_ALIGN_TOP + i, v == i ? BST_CHECKED : BST_UNCHECKED);
    }
    CheckDlgButton(CSIDC_ALIGN_WRAP, m_wrapState == 2 ? BST_INDETERMINATE : m_wrapState ? BST_CHECKED : BST_UNCHECKED);
    if (m_preview.m_hWnd)
        ::InvalidateRect(m_preview.m_hWnd, nullptr, TRUE);
}

void CSAlignmentPage::LoadFromFormat(const CSFormat& format, DWORD mixed)
{
    m_loaded = format;
    m_mixed = mixed;
    m_preview.horizontal = Horizontal(m_loaded);
    m_preview.vertical = Vertical(m_loaded);
    m_preview.mixed = 0;
    m_wrapState = (m_loaded.Record().alignment >> 4) & 1;
    SetRadios();
}

void CSAlignmentPage::LoadFromStyle(const CSFormat& style)
{
    m_changes = style;
    m_changes.SetName(std::nullopt);
    LoadFromFormat(style, 0);
}

void CSAlignmentPage::Activate()
{
    m_visited = true;
    if (m_mixed & CSCF_HALIGN) {
        m_preview.mixed |= 1;
    } else {
        m_preview.horizontal = Horizontal(m_loaded);
        m_preview.mixed &= ~1;
    }
    if (m_mixed & CSCF_VALIGN) {
        m_preview.mixed |= 2;
    } else {
        m_preview.vertical = Vertical(m_loaded);
        m_preview.mixed &= ~2;
    }
    m_wrapState = (m_mixed & CSCF_WRAP) ? 2 : (m_loaded.Record().alignment >> 4) & 1;
    SetRadios();
}

void CSAlignmentPage::ClickHorizontal(int value)
{
    if (m_preview.horizontal != value || (m_preview.mixed & 1)) {
        m_preview.horizontal = value;
        m_preview.mixed &= ~1;
    }
    Touch(CSCF_HALIGN);
    if (m_hWnd && m_preview.m_hWnd)
        ::InvalidateRect(m_preview.m_hWnd, nullptr, TRUE);
    CSCellFormat& r = m_loaded.Record();
    r.alignment = BYTE((r.alignment & ~3) | (m_preview.horizontal & 3));
}

void CSAlignmentPage::ClickVertical(int value)
{
    if (m_preview.vertical != value * 4 || (m_preview.mixed & 2)) {
        m_preview.vertical = value * 4;
        m_preview.mixed &= ~2;
    }
    Touch(CSCF_VALIGN);
    CSCellFormat& r = m_loaded.Record();
    r.alignment = BYTE((r.alignment & ~0xC) | ((value & 3) << 2));
    if (m_hWnd && m_preview.m_hWnd)
        ::InvalidateRect(m_preview.m_hWnd, nullptr, TRUE);
}

void CSAlignmentPage::ClickWrap(int state)
{
    m_wrapState = state;
    if (state != 2) {
        CSCellFormat& r = m_loaded.Record();
        r.alignment = BYTE(state ? r.alignment | 0x10 : r.alignment & ~0x10);
    }
    Touch(CSCF_WRAP);
}

void CSAlignmentPage::ClickPreview(int x, int y, const RECT& p)
{
    const int w = (p.right - p.left) / 3, h = (p.bottom - p.top) / 3;
    const int across = x <= p.left + w ? 0 : x < p.right - w ? 1 : 2;
    const int down = y <= p.top + h ? 0 : y < p.bottom - h ? 1 : 2;
    if (across != m_preview.horizontal || (m_preview.mixed & 1))
        ClickHorizontal(across);
    if (down * 4 != m_preview.vertical || (m_preview.mixed & 2))
        ClickVertical(down);
    SetRadios();
}

void CSAlignmentPage::ReadControls()
{
    if (!m_visited || !m_hWnd)
        return;
    CSCellFormat& r = m_loaded.Record();
    for (int i = 0; i < 3; ++i) {
        if (IsDlgButtonChecked(CSIDC_ALIGN_LEFT + i) == BST_CHECKED)
            r.alignment = BYTE((r.alignment & ~3) | i);
        if (IsDlgButtonChecked(CSIDC_ALIGN_TOP + i) == BST_CHECKED)
            r.alignment = BYTE((r.alignment & ~0xC) | (i << 2));
    }
    const UINT wrap = IsDlgButtonChecked(CSIDC_ALIGN_WRAP);
    if (wrap == BST_CHECKED)
        r.alignment |= 0x10;
    else if (wrap == BST_UNCHECKED)
        r.alignment = BYTE(r.alignment & ~0x10);
}

void CSAlignmentPage::WriteToFormat(CSFormat& result)
{
    if (m_hWnd)
        ReadControls();
    CSCellFormat& out = result.Record();
    const BYTE loaded = m_loaded.Record().alignment;
    for (const auto& [flag, bits] : {std::pair{DWORD(CSCF_HALIGN), 0x03}, {DWORD(CSCF_VALIGN), 0x0C}, {DWORD(CSCF_WRAP), 0x10}}) {
        if (m_changes.Record().flags & flag) {
            out.flags |= flag;
            out.alignment = BYTE((out.alignment & ~bits) | (loaded & bits));
        } else {
            out.flags &= ~flag;
        }
    }
}

BOOL CSAlignmentPage::OnSetActive()
{
    Activate();
    return CXHelpPropertyPage::OnSetActive();
}

BOOL CSAlignmentPage::OnKillActive()
{
    ReadControls();
    return CXHelpPropertyPage::OnKillActive();
}

BOOL CSAlignmentPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id >= CSIDC_ALIGN_LEFT && id <= CSIDC_ALIGN_RIGHT) {
            ClickHorizontal(id - CSIDC_ALIGN_LEFT);
            return TRUE;
        }
        if (id >= CSIDC_ALIGN_TOP && id <= CSIDC_ALIGN_BOTTOM) {
            ClickVertical(id - CSIDC_ALIGN_TOP);
            return TRUE;
        }
        if (id == CSIDC_ALIGN_WRAP) {
            const UINT s = IsDlgButtonChecked(CSIDC_ALIGN_WRAP);
            ClickWrap(s == BST_CHECKED ? 1 : s == BST_UNCHECKED ? 0 : 2);
            return TRUE;
        }
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}
