#include "apps/qvshow/ui/ColorSchemeSheet.h"

#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/ui/PresentationUtils.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/misc/ColorDialog.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kGridId = 10023, kPlaceholder = 55039, kDelete = 55040;
constexpr int kChange = 55035, kSwatchPlace = 55036, kPreview = 55037, kAdd = 55038;
constexpr UINT kThumbnail = 17005, kPreviewPicture = 17004;
constexpr UINT kStrOk = 17315, kStrSelection = 17484;

HBITMAP LoadScheme(UINT id)
{
    return HBITMAP(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

void SetSchemeColors(HBITMAP bitmap, const CPColorScheme& scheme)
{
    COLORREF colors[8];
    for (int i = 0; i < 8; ++i)
        colors[i] = scheme.GetColor(i);
    qvshow::util::SetDibColors(nullptr, colors, bitmap);
}

CRect PlaceOf(CWnd* page, int id, bool hide)
{
    CRect r;
    HWND place = ::GetDlgItem(page->m_hWnd, id);
    if (!place)
        return r;
    ::GetWindowRect(place, &r);
    ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (hide)
        ::ShowWindow(place, SW_HIDE);
    return r;
}

} // namespace

// ---- the thumbnails ----

CPSchemeGrid::CPSchemeGrid() = default;
CPSchemeGrid::~CPSchemeGrid() = default;

void CPSchemeGrid::DrawCell(CDC* pDC, int index, const CRect& rect)
{
    const CPColorScheme* scheme = m_schemes ? m_schemes->GetAt(index) : nullptr;
    if (!scheme)
        return;
    const CRect inner(rect.left + m_options.padLeft, rect.top + m_options.padTop, rect.right - m_options.padRight,
                      rect.bottom - m_options.padBottom);
    if (index == m_options.selected) {
        pDC->FillSolidRect(&rect, RGB(0x80, 0x80, 0xFF));
        pDC->FillSolidRect(&inner, RGB(255, 255, 255));
    } else {
        pDC->FillSolidRect(&rect, RGB(255, 255, 255));
    }
    HBITMAP picture = LoadScheme(kThumbnail);
    if (!picture)
        return;
    SetSchemeColors(picture, *scheme);
    BITMAP info{};
    ::GetObjectW(picture, sizeof info, &info);
    HDC memory = ::CreateCompatibleDC(pDC->m_hDC);
    HGDIOBJ old = ::SelectObject(memory, picture);
    ::BitBlt(pDC->m_hDC, inner.left, inner.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(picture);
}

// ---- the standard page ----

CPColorSchemeStandardPage::CPColorSchemeStandardPage(CPColorSchemeSheet* sheet) : CXHelpPropertyPage(IDD), m_sheet(sheet)
{
    m_grid.m_schemes = &sheet->m_standard;
}

CPColorSchemeStandardPage::~CPColorSchemeStandardPage() = default;

BOOL CPColorSchemeStandardPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    const CRect place = PlaceOf(this, kPlaceholder, true);
    CStaticGrid::GridOptions& o = m_grid.GetOptions();
    o.cellWidth = 70;
    o.cellHeight = 52;
    o.columns = 3;
    if (m_grid.Create(nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, place, this, kGridId)) {
        Refresh();
        m_grid.SetFocus();
    }
    return FALSE;
}

void CPColorSchemeStandardPage::Refresh()
{
    CStaticGrid::GridOptions& o = m_grid.GetOptions();
    const int count = m_sheet->m_standard.GetCount();
    o.itemCount = count;
    o.rows = (count + 2) / 3;
    o.selected = m_sheet->m_custom ? -1 : m_sheet->m_selected;
    if (m_grid.m_hWnd) {
        m_grid.UpdateUI();
        m_grid.Invalidate();
    }
}

BOOL CPColorSchemeStandardPage::OnSetActive()
{
    m_sheet->m_page = CPColorSchemeSheet::kStandardPage;
    Refresh();
    return CXHelpPropertyPage::OnSetActive();
}

BOOL CPColorSchemeStandardPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kDelete && HIWORD(wParam) == BN_CLICKED) {
        m_sheet->OnDelete();
        Refresh();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CPColorSchemeStandardPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == SGN_SELCHANGE) {
        m_sheet->OnSelectCell(int(wParam));
        Refresh();
        return 0;
    }
    if (message == SGN_DBLCLK) {
        m_sheet->OnSelectCell(int(wParam));
        m_sheet->PostMessage(WM_COMMAND, MAKEWPARAM(CPColorSchemeSheet::kApplyToSelection, BN_CLICKED), 0);
        return 0;
    }
    return CXHelpPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- the custom page ----

CPColorSchemeCustomPage::CPColorSchemeCustomPage(CPColorSchemeSheet* sheet) : CXHelpPropertyPage(IDD), m_sheet(sheet) {}

CPColorSchemeCustomPage::~CPColorSchemeCustomPage()
{
    if (m_previewBitmap)
        ::DeleteObject(m_previewBitmap);
}

BOOL CPColorSchemeCustomPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    CRect place = PlaceOf(this, kSwatchPlace, true);
    for (int i = 0; i < 8; ++i) {
        m_swatches[i].Create(nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, place, this, UINT(kFirstSwatch + i));
        place.OffsetRect(0, place.Height());
    }
    m_current = 0;
    m_previewBitmap = LoadScheme(kPreviewPicture);
    if (m_preview.SubclassDlgItem(kPreview, this))
        m_preview.SetBitmap(m_previewBitmap);
    return TRUE;
}

BOOL CPColorSchemeCustomPage::OnSetActive()
{
    m_sheet->OnActivateCustom();
    ShowWorking();
    return CXHelpPropertyPage::OnSetActive();
}

void CPColorSchemeCustomPage::ShowWorking()
{
    for (int i = 0; i < 8; ++i)
        if (m_swatches[i].m_hWnd)
            m_swatches[i].SetColor(m_sheet->m_working.GetColor(i));
    SetSchemeColors(m_previewBitmap, m_sheet->m_working);
    if (m_preview.m_hWnd)
        m_preview.Invalidate();
    if (HWND add = ::GetDlgItem(m_hWnd, kAdd))
        ::EnableWindow(add, m_sheet->m_canAdd);
}

void CPColorSchemeCustomPage::TakeColor(int swatch, COLORREF color)
{
    if (swatch < 0 || swatch >= 8)
        return;
    m_sheet->OnSwatchColor(swatch, color);
    m_swatches[swatch].SetColor(m_sheet->m_working.GetColor(swatch));
    qvshow::util::SetDibColor(nullptr, UINT(swatch), m_sheet->m_working.GetColor(swatch), m_previewBitmap);
    if (m_preview.m_hWnd)
        m_preview.Invalidate();
    if (HWND add = ::GetDlgItem(m_hWnd, kAdd))
        ::EnableWindow(add, m_sheet->m_canAdd);
}

BOOL CPColorSchemeCustomPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id >= kFirstSwatch && id < kFirstSwatch + 8) {
        m_current = id - kFirstSwatch;
        return TRUE;
    }
    if (id == kChange && code == BN_CLICKED) {
        const COLORREF now = m_sheet->m_working.GetColor(m_current);
        CXTPColorDialog dialog(now, now, 0, this);
        if (dialog.DoModal() == IDOK && dialog.GetColor() != now)
            TakeColor(m_current, dialog.GetColor());
        return TRUE;
    }
    if (id == kAdd && code == BN_CLICKED) {
        m_sheet->OnAdd();
        ShowWorking();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CPColorSchemeCustomPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A swatch's own pick.
    if (message == CPColorButton::kColorChanged) {
        for (int i = 0; i < 8; ++i)
            if (m_swatches[i].m_hWnd && m_swatches[i].m_hWnd == CPColorButton::SelectedSwatch())
                m_current = i;
        TakeColor(m_current, COLORREF(wParam));
        return 0;
    }
    return CXHelpPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- the sheet ----

CString CPColorSchemeSheet::Caption()
{
    CString text;
    if (!text.LoadString(kCaption) || text.IsEmpty())
        text = u"Color Scheme";
    return text;
}

CPColorSchemeSheet::CPColorSchemeSheet(CPColorSchemes& standard, const CPColorScheme& current, int startPage,
                                       CWnd* parent)
    : CXHelpPropertySheet(Caption().GetString(), parent, UINT(startPage)), m_standard(standard), m_page(startPage)
{
    AddPage(&m_standardPage);
    AddPage(&m_customPage);
    const int found = m_standard.Find(current);
    if (found < 0) {
        m_custom = true;
        m_canAdd = true;
        m_working = current;
        m_page = kCustomPage;
        m_psh.nStartPage = UINT(kCustomPage);
    } else {
        m_selected = found;
    }
}

CPColorSchemeSheet::~CPColorSchemeSheet() = default;

BOOL CPColorSchemeSheet::OnInitDialog()
{
    const BOOL result = CXHelpPropertySheet::OnInitDialog();
    CString text;
    HWND ok = ::GetDlgItem(m_hWnd, IDOK), selection = ::GetDlgItem(m_hWnd, int(kApplyToSelection)),
         cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    if (ok && text.LoadString(kStrOk))
        ::SetWindowTextW(ok, text.GetString());
    if (selection && text.LoadString(kStrSelection))
        ::SetWindowTextW(selection, text.GetString());
    if (selection && cancel) {
        RECT a{}, b{};
        ::GetWindowRect(selection, &a);
        ::GetWindowRect(cancel, &b);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&a), 2);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&b), 2);
        ::MoveWindow(selection, b.left, b.top, b.right - b.left, b.bottom - b.top, TRUE);
        ::MoveWindow(cancel, a.left, a.top, a.right - a.left, a.bottom - a.top, TRUE);
        ::EnableWindow(selection, TRUE);
    }
    return result;
}

BOOL CPColorSchemeSheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if ((id == IDOK || id == int(kApplyToSelection)) && HIWORD(wParam) == BN_CLICKED) {
        OnFinish(id);
        EndDialog(id);
        return TRUE;
    }
    return CXHelpPropertySheet::OnCommand(wParam, lParam);
}

void CPColorSchemeSheet::OnSelectCell(int cell)
{
    m_custom = false;
    m_selected = std::clamp(cell, 0, std::max(m_standard.GetCount() - 1, 0));
}

bool CPColorSchemeSheet::OnDelete()
{
    if (m_standard.GetCount() <= 1 || m_selected < 0 || m_selected >= m_standard.GetCount()) {
        CString text;
        if (!text.LoadString(17316) || text.IsEmpty())
            text = u"The last colour scheme cannot be deleted.";
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        m_selected = 0;
        return false;
    }
    m_standard.RemoveAt(m_selected);
    if (m_selected >= m_standard.GetCount())
        m_selected = m_standard.GetCount() - 1;
    return true;
}

void CPColorSchemeSheet::OnActivateCustom()
{
    m_page = kCustomPage;
    if (m_custom) {
        m_canAdd = true;
        return;
    }
    if (const CPColorScheme* chosen = m_standard.GetAt(m_selected))
        m_working = *chosen;
    m_canAdd = false;
}

void CPColorSchemeSheet::OnSwatchColor(int index, COLORREF color)
{
    if (index < 0 || index >= 8 || m_working.GetColor(index) == color)
        return;
    m_working.SetColor(index, color);
    m_canAdd = true;
}

void CPColorSchemeSheet::OnAdd()
{
    if (m_standard.Find(m_working) < 0)
        m_standard.Add(std::make_unique<CPColorScheme>(m_working));
    m_canAdd = false;
}

INT_PTR CPColorSchemeSheet::OnFinish(INT_PTR button)
{
    if (m_page == kCustomPage)
        m_result = m_working;
    else if (const CPColorScheme* chosen = m_standard.GetAt(m_selected))
        m_result = *chosen;
    return button;
}
