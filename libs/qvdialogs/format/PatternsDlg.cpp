/*
 * Offers the patterns in a grid and keeps the chosen index and the two colours in the attribute
 * set. ReinitDialog carries the set into the controls; picker and grid messages arrive in
 * WindowProc and go back through Write and Changed. The grid holds its own copies of both colours,
 * so a colour change has to reach the picker and the grid alike. OnInitDialog creates the grid and
 * attaches the pickers before ReinitDialog fills them.
 */
#include "libs/qvdialogs/format/PatternsDlg.h"

#include "libs/qvctrls/setup/LangMan.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/UserResource.h"

namespace QVComDlg {

namespace {

constexpr LONG kFillType = 384, kFillColour = 385, kFillBackColour = 387, kFillBlip = 390;
constexpr LONG_PTR kForegroundScheme = 0x08000004, kBackgroundScheme = 0x08000000;
constexpr int IDC_PLACE = 55063, IDC_GRID = 10023, IDC_FOREGROUND = 55068, IDC_BACKGROUND = 55069;
constexpr int kPatterns = 48, kFirstPattern = 16301;

// The pattern's rows (1 bits the foreground) from the language library's bitmap; false when the
// library lacks it.
bool PatternRows(int index, BYTE rows[8])
{
    HMODULE module = GetLangMan().resourceLibrary;
    HBITMAP bitmap = module ? ::LoadBitmapW(module, MAKEINTRESOURCEW(kFirstPattern + index)) : nullptr;
    if (!bitmap)
        return false;
    // BITMAPINFO declares one palette entry, but a 1-bit DIB has two and GetDIBits fills in the
    // table, so the buffer needs room for the second.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 8;
    info.header.biHeight = -8; // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    // DIB rows are padded to 32 bits: the eight pixels of a row sit in the lowest byte of its
    // DWORD, the other three bytes are padding.
    DWORD bits[8] = {};
    HDC screen = ::GetDC(nullptr);
    const int got = ::GetDIBits(screen, bitmap, 0, 8, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    for (int y = 0; y < 8; ++y)
        rows[y] = BYTE(bits[y] & 0xFF);
    return got == 8;
}

} // namespace

CPatternGrid::CPatternGrid() = default;

CPatternGrid::~CPatternGrid() = default;

void CPatternGrid::DrawTheImage(CDC* pDC, int index, const CRect& rect)
{
    BYTE rows[8];
    HDC dc = pDC->GetSafeHdc();
    if (index < 0 || index >= kPatterns || !PatternRows(index, rows)) {
        // Without its picture a cell shows the background colour.
        HBRUSH plain = ::CreateSolidBrush(m_clearColour);
        ::FillRect(dc, &rect, plain);
        ::DeleteObject(plain);
        return;
    }
    // A monochrome brush paints 0 bits in the text colour and 1 bits in the background colour.
    BYTE lines[16] = {}; // rows of whole words
    // CreateBitmap expects rows aligned to 16 bits, so row 3 goes to byte 6 and byte 7 stays zero.
    for (int y = 0; y < 8; ++y)
        lines[2 * y] = rows[y];
    HBITMAP mono = ::CreateBitmap(8, 8, 1, 1, lines);
    HBRUSH brush = mono ? ::CreatePatternBrush(mono) : nullptr;
    const COLORREF oldText = ::SetTextColor(dc, m_clearColour);
    const COLORREF oldBack = ::SetBkColor(dc, m_setColour);
    // Without a brush the cell gets only its outline, drawn by Rectangle with the DC's current
    // pen.
    HGDIOBJ oldBrush = ::SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    ::SelectObject(dc, oldBrush);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
    // Deleted only now that the old brush is back in the DC; a selected brush must not be deleted.
    if (brush)
        ::DeleteObject(brush);
    if (mono)
        ::DeleteObject(mono);
}

CPatternsDlg::CPatternsDlg(IAttributeSet* set, CWnd* parent)
    : CFillPage(IDD, set, parent, {55268, 55261, 55262, 55263, 55265, 55266, 55267}, true)
{
}

CPatternsDlg::~CPatternsDlg() = default;

BOOL CPatternsDlg::OnInitDialog()
{
    const BOOL base = CDialog::OnInitDialog();
    CRect place;
    // The template's placeholder marks where the grid goes. Its rectangle comes in screen
    // coordinates and has to be turned into the page's client coordinates for Create.
    if (CWnd* placeholder = GetDlgItem(IDC_PLACE)) {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
        placeholder->ShowWindow(SW_HIDE);
    }
    m_grid.Create(u"", WS_CHILD | WS_VISIBLE, place, this, IDC_GRID);
    // A placeholder 200 wide gives cells of 200 / 8 - 4 = 21; eight columns hold the 48 patterns
    // in six rows.
    CPictureGrid::Data layout{place.Width() / 8 - 4, 24, 8, kPatterns};
    m_grid.Init(layout);
    m_foreground.SubclassDlgItem(IDC_FOREGROUND, this);
    m_background.SubclassDlgItem(IDC_BACKGROUND, this);
    InitTransparencyRows();
    // ReinitDialog returns 1 on each path, so the result follows the base; when the base fails,
    // the page is not loaded.
    return base && ReinitDialog() ? TRUE : FALSE;
}

void CPatternsDlg::RedrawGrid()
{
    if (m_grid.m_hWnd)
        m_grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

int CPatternsDlg::ReinitDialog()
{
    if (!m_pSet)
        return 1;
    LONG_PTR v = -1;
    Read(kFillBackColour, v, true);
    const COLORREF background = COLORREF(Resolve(kFillBackColour, v));
    if (background != m_grid.m_clearColour) {
        m_grid.m_clearColour = background;
        RedrawGrid();
    }
    m_background.SetColour(background);
    v = -1;
    Read(kFillColour, v, true);
    COLORREF foreground = COLORREF(Resolve(kFillColour, v));
    // Equal colours would hide the pattern, so the page shows a contrasting foreground: white on
    // white becomes black, red on red becomes white. The set keeps its own value.
    if (foreground == background)
        foreground = background == RGB(255, 255, 255) ? RGB(0, 0, 0) : RGB(255, 255, 255);
    LoadTransparencyRows();
    m_foreground.SetColour(foreground);
    if (foreground != m_grid.m_setColour) {
        m_grid.m_setColour = foreground;
        RedrawGrid();
    }
    v = -1;
    Read(kFillBlip, v);
    // For a pattern the blip value is the cell index itself, as OnPatternChanged writes it; -1
    // selects no cell.
    m_grid.Select(v == -1 ? -1 : int(v));
    RedrawGrid();
    return 1;
}

void CPatternsDlg::OnColorChanged(COLORREF colour, int control)
{
    const bool foreground = control == IDC_FOREGROUND;
    if (!foreground && control != IDC_BACKGROUND)
        return;
    const LONG id = foreground ? kFillColour : kFillBackColour;
    LONG_PTR stored;
    COLORREF shown;
    // ChosenColour yields two values: the one to store goes into the set, the one to show goes to
    // the picker and the grid.
    ChosenColour(id, colour, foreground ? kForegroundScheme : kBackgroundScheme, stored, shown);
    Write(id, stored);
    (foreground ? m_foreground : m_background).SetColour(shown);
    COLORREF& gridColour = foreground ? m_grid.m_setColour : m_grid.m_clearColour;
    if (gridColour != shown) {
        gridColour = shown;
        RedrawGrid();
    }
    Changed();
}

void CPatternsDlg::OnPatternChanged(int index)
{
    if (!m_pSet)
        return;
    // The type says how the blip value is to be read: 1 makes it a pattern index, while the
    // texture and picture pages write 2 and 3 with pool ids. The two are therefore written
    // together.
    Write(kFillType, 1);
    Write(kFillBlip, index);
    Changed();
}

BOOL CPatternsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (TransparencyCommand(LOWORD(wParam), HIWORD(wParam)))
        return TRUE;
    return CFillPage::OnCommand(wParam, lParam);
}

BOOL CPatternsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (TransparencyNotify(reinterpret_cast<const NMHDR*>(lParam), pResult))
        return TRUE;
    return CFillPage::OnNotify(wParam, lParam, pResult);
}

LRESULT CPatternsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CPN_SELENDOK: OnColorChanged(COLORREF(wParam), int(lParam)); return 1;
    case PGN_SELCHANGE: OnPatternChanged(int(wParam)); return 1;
    // A scroll message ends here whether or not a transparency row took it.
    case WM_HSCROLL:
        TransparencyScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
        return 0;
    default: return CFillPage::WindowProc(message, wParam, lParam);
    }
}

} // namespace QVComDlg
