#include "apps/qvcalc/formatdlg/CellPages.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <array>
#include <utility>

#ifndef BST_INDETERMINATE
#define BST_INDETERMINATE 0x0002
#endif

// ---- fill colour ----

CSCellColorPage::CSCellColorPage() : CXHelpPropertyPage(CSIDD_FILL_PAGE) {}

CSCellColorPage::~CSCellColorPage() = default;

BOOL CSCellColorPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    grid.SubclassDlgItem(CSIDC_FILL_GRID, this);
    UpdateData(FALSE);
    return TRUE;
}

void CSCellColorPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    // The no-colour box means no fill of the cells' own, not a white one.
    if (pDX->m_bSaveAndValidate)
        colour = grid.selection < 0 ? CSCOLOR_NONE : DWORD(grid.GetSelectedColor());
    else
        grid.selection = colour == CSCOLOR_NONE ? -1 : qvcalc::CSColorCtrl::NearestColorIndex(COLORREF(colour));
    if (grid.m_hWnd)
        ::InvalidateRect(grid.m_hWnd, nullptr, FALSE);
    RepaintSwatch();
}

void CSCellColorPage::RepaintSwatch()
{
    // The sample is a control of its own: the page's repaint leaves it as it was.
    if (HWND swatch = m_hWnd ? ::GetDlgItem(m_hWnd, CSIDC_FILL_SWATCH) : nullptr)
        ::InvalidateRect(swatch, nullptr, TRUE);
}

void CSCellColorPage::OnGridClick()
{
    if (m_hWnd)
        UpdateData(TRUE);
    else
        colour = grid.selection < 0 ? CSCOLOR_NONE : DWORD(grid.GetSelectedColor());
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    RepaintSwatch();
    chosen = true;
}

BOOL CSCellColorPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The grid tells of a click with a command of id 0 from its own window.
    if (grid.m_hWnd && reinterpret_cast<HWND>(lParam) == grid.m_hWnd) {
        OnGridClick();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CSCellColorPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlID == CSIDC_FILL_SWATCH) {
            const COLORREF fill = colour > 0xFFFFFF ? GetSysColor(COLOR_BTNFACE) : COLORREF(colour);
            HBRUSH b = CreateSolidBrush(fill);
            FillRect(item->hDC, &item->rcItem, b);
            DeleteObject(b);
            if (colour <= 0xFFFFFF) {
                HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
                FrameRect(item->hDC, &item->rcItem, black);
                DeleteObject(black);
            }
            return TRUE;
        }
    }
    return CXHelpPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- cell attributes ----

namespace {

struct Box {
    int id;
    WORD bit;
    void (CCCellFormat::*set)(BOOL);
    bool (CCCellFormat::*get)() const;
};

const std::array<Box, 5> kBoxes{{
    {CSIDC_ATTR_LOCKED, CF_LOCK, &CCCellFormat::SetLock, &CCCellFormat::IsLocked},
    {CSIDC_ATTR_HIDDEN, CF_HIDE, &CCCellFormat::SetHide, &CCCellFormat::IsHidden},
    {CSIDC_ATTR_EDIT_SOURCE, CF_EDITSOURCE, &CCCellFormat::SetEditSource, &CCCellFormat::IsEditSourceOn},
    {CSIDC_ATTR_HIDE_ERRORS, CF_HIDEERROR, &CCCellFormat::SetHideError, &CCCellFormat::IsErrorHidden},
    {CSIDC_ATTR_HIDE_ZEROS, CF_HIDEZERO, &CCCellFormat::SetHideZero, &CCCellFormat::IsZeroHidden},
}};

} // namespace

CSCellAttributesPage::CSCellAttributesPage() : CXHelpPropertyPage(CSIDD_ATTRIBUTES_PAGE) {}

CSCellAttributesPage::~CSCellAttributesPage() = default;

void CSCellAttributesPage::LoadFromFormat(const CCCellFormat& format, WORD mixed, bool protectionEditable)
{
    m_format = format;
    m_protectionEditable = protectionEditable;
    m_mixed = mixed;
    Refresh();
}

void CSCellAttributesPage::Refresh()
{
    if (!m_hWnd)
        return;
    for (const Box& b : kBoxes)
        CheckDlgButton(b.id, (m_mixed & b.bit) ? BST_INDETERMINATE : (m_format.*b.get)() ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {int(CSIDC_ATTR_PROTECTION), int(CSIDC_ATTR_LOCKED), int(CSIDC_ATTR_HIDDEN)})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), m_protectionEditable);
}

void CSCellAttributesPage::ReadBoxes()
{
    if (!m_visited || !m_hWnd)
        return;
    for (const Box& b : kBoxes) {
        const UINT state = IsDlgButtonChecked(b.id);
        if (state == BST_INDETERMINATE)
            m_format.Clear(b.bit);
        else
            (m_format.*b.set)(state == BST_CHECKED);
    }
}

BOOL CSCellAttributesPage::OnSetActive()
{
    m_visited = true;
    Refresh();
    return CXHelpPropertyPage::OnSetActive();
}

BOOL CSCellAttributesPage::OnKillActive()
{
    ReadBoxes();
    return CXHelpPropertyPage::OnKillActive();
}

void CSCellAttributesPage::WriteToFormat(CCCellFormat& result)
{
    ReadBoxes();
    for (const Box& b : kBoxes) {
        const bool protection = b.bit == CF_LOCK || b.bit == CF_HIDE;
        if (protection && !m_protectionEditable)
            continue;
        if (m_format.GetSetMask() & b.bit)
            (result.*b.set)((m_format.*b.get)());
        else
            result.Clear(b.bit);
    }
}
