// Scrolling grids of equal cells that show pictures: CPictureGrid (a fixed number of columns,
// drawing IPicture objects) and CPictureGridAdv (rows of their own lengths, drawn by a derived
// class). A press selects a cell and sends the parent 2031 (WM_USER + 1007) with its index.
#pragma once

#include "platform/mfcui/Wnd.h"

#include <vector>

struct CCreateContext;
struct IPicture;

#define PGN_SELCHANGE (WM_USER + 1007)
#define PGN_DBLCLK (WM_USER + 1010)

namespace qvctrls {
// Wheel turns as WM_MOUSEWHEEL; "MSH_WHEELSUPPORT_MSG" goes to the focus window and its parents.
LRESULT RelayWheelSupport(HWND self, WPARAM delta, LPARAM lParam);
UINT WheelSupportMessage();
} // namespace qvctrls

class CPictureGrid : public CWnd {
public:
    struct Data {
        INT cellWidth;
        INT cellHeight;
        INT columns;
        INT count;
    };

    CPictureGrid();
    // Releases the pictures it holds.
    ~CPictureGrid() override;

    virtual BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr);
    // After the window exists, and again when count, columns or the height change. Columns and
    // cell height below 1 are taken as 1.
    virtual BOOL Init(Data& data);
    virtual void Select(int index);
    // Takes over one reference of each picture; the ones held before are released.
    void SetImages(std::vector<IPicture*>& images);
    int GetSelectedIndex() const { return m_selColumn + m_columns * m_selRow; }

    afx_msg void OnPaint();
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg LRESULT OnWheelSupport(WPARAM wParam, LPARAM lParam);

    CRect RCToClient(CPoint cell) const;
    // (-1, -1) when the point is on no cell.
    CPoint ClientToRC(CPoint point) const;
    int GetTopRow() const;

protected:
    virtual void DrawTheImage(CDC* pDC, int index, const CRect& rect);
    void PickAt(CPoint point);

    int m_cellWidth = 0, m_cellHeight = 1, m_columns = 1, m_count = 0;
    int m_selColumn = 0, m_selRow = 0;
    std::vector<IPicture*> m_pictures;
    int m_dragging = 0;

    using CWnd::Create;
    DECLARE_MESSAGE_MAP()
};

class CPictureGridAdv : public CWnd {
public:
    CPictureGridAdv();
    ~CPictureGridAdv() override;

    virtual BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr);
    virtual BOOL Init(CPictureGrid::Data& data);
    // The grid keeps the pointers only: the caller keeps the pictures alive.
    void SetImages(std::vector<IPicture*>& images) { m_pictures = images; }
    void SetRowCount(int n) { m_rowLengths.resize(size_t(n < 0 ? 0 : n), 0); }
    void SetElementsPerRow(int row, int n);
    void SetSelection(int row, int column);
    void GetSelection(int& column, int& row) const;
    void ClearSelection() { m_selColumn = m_selRow = -1; }
    // An index past the last row leaves the selection.
    void Select(int index);

    afx_msg void OnPaint();
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    CRect RCToClient(CPoint cell) const;
    CPoint ClientToRC(CPoint point) const;
    int GetTopRow() const;

protected:
    // Draws one element into its picture rectangle.
    virtual void DrawElement(CDC* pDC, int index, const CRect& rect) = 0;
    int IndexOf(int column, int row) const;

    int m_cellWidth = 0, m_cellHeight = 1, m_columns = 1, m_count = 0;
    int m_selColumn = 0, m_selRow = 0;
    std::vector<int> m_rowLengths;
    std::vector<IPicture*> m_pictures;

    using CWnd::Create;
    DECLARE_MESSAGE_MAP()
};
