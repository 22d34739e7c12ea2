/*
 * Shows a grid of texture bitmaps and turns a clicked cell into a resource id. The constructor
 * loads a bitmap for each cell and the destructor frees them. Painting, hit testing and the value
 * all work from one selected column and row, and cell sizes are computed from the client area at
 * each use, so no layout is stored.
 */
#include "libs/pagefx/pages/TextureHolder.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include "platform/mfcui/Dc.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"

namespace {

constexpr UINT kNoneText = 16116;

} // namespace

IMPLEMENT_DYNCREATE(CTextureHolder, CStatic)

BEGIN_MESSAGE_MAP(CTextureHolder, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CTextureHolder::CTextureHolder()
{
    // This finds the module only if it is already loaded in the process. Otherwise all handles
    // stay null and the cells show just their edges.
    HMODULE module = GetModuleHandleW(u"PageFX");
    for (int i = 0; i < kColumns * kRows; ++i)
        m_bitmaps[i] = module ? LoadBitmapW(module, MAKEINTRESOURCEW(4000 + i)) : nullptr;
}

CTextureHolder::~CTextureHolder()
{
    for (HBITMAP b : m_bitmaps)
        if (b)
            DeleteObject(b);
}

// Does not look at m_bSelected, so the last cell still gives a value after SetValue(-1).
int CTextureHolder::GetValue() const
{
    if (m_bNoneCell && m_nColumn == 0 && m_nRow == 0)
        return 0;
    return 4000 + m_nRow * kColumns + m_nColumn;
}

void CTextureHolder::SetValue(int value)
{
    if (value == -1) {
        m_bSelected = false;
        return;
    }
    int n = value - 4000;
    // Values outside the grid keep the cell in range.
    m_nColumn = ((n % kColumns) + kColumns) % kColumns;
    m_nRow = std::clamp(n / kColumns, 0, kRows - 1);
    m_bSelected = true;
}

// Six cells have seven gaps, counting both outer edges: a client width of 335 leaves (335 - 35) /
// 6 = 50 for each cell.
CSize CTextureHolder::CellSize() const
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    return CSize((client.Width() - kMargin * (kColumns + 1)) / kColumns,
                 (client.Height() - kMargin * (kRows + 1)) / kRows);
}

CRect CTextureHolder::CellRect(int column, int row) const
{
    CSize cell = CellSize();
    int left = kMargin + (kMargin + cell.cx) * column, top = kMargin + (kMargin + cell.cy) * row;
    return CRect(left, top, left + cell.cx, top + cell.cy);
}

bool CTextureHolder::HitTest(CPoint point)
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    if (!client.PtInRect(point))
        return false;
    CSize cell = CellSize();
    // A tiny window makes the cell size negative: a width of 5 gives -5, and adding the margin
    // gives 0, which would be a division by zero below.
    if (cell.cx + kMargin <= 0 || cell.cy + kMargin <= 0)
        return false;
    // Each step covers a cell and the gap before it, so a click in a gap counts for the cell after
    // it. With cells 50 wide, x = 57 selects column 1, while x = 331 gives 6 and is refused as the
    // outer edge.
    int column = point.x / (cell.cx + kMargin), row = point.y / (cell.cy + kMargin);
    if (column >= kColumns || row >= kRows)
        return false;
    m_nColumn = column;
    m_nRow = row;
    m_bSelected = true;
    Invalidate();
    return true;
}

void CTextureHolder::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    HDC memory = CreateCompatibleDC(dc);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            CRect cell = CellRect(column, row);
            CRect inner = cell;
            inner.DeflateRect(1, 1);
            if (m_bNoneCell && row == 0 && column == 0) {
                HBRUSH brush = CreateSolidBrush(GetBkColor(dc));
                FillRect(dc, &inner, brush);
                DeleteObject(brush);
                CString text;
                text.LoadString(kNoneText);
                ::DrawTextW(dc, text.GetString(), text.GetLength(), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            } else if (HBITMAP bmp = m_bitmaps[row * kColumns + column]) {
                HGDIOBJ old = SelectObject(memory, bmp);
                // Copied unscaled from the bitmap's top-left corner, so a texture larger than the
                // cell is cropped.
                BitBlt(dc, inner.left, inner.top, inner.Width(), inner.Height(), memory, 0, 0, SRCCOPY);
                // Takes the texture out of the memory context, so that it is free to be deleted
                // later by the destructor.
                SelectObject(memory, old);
            }
            bool raised = m_bSelected && row == m_nRow && column == m_nColumn;
            DrawEdge(dc, &cell, raised ? EDGE_RAISED : EDGE_ETCHED, BF_RECT);
        }
    DeleteDC(memory);
    ::EndPaint(m_hWnd, &ps);
}
