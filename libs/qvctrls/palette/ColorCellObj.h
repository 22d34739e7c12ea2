// One cell of the honeycomb palette: a hexagon (six corners) or a rectangle, with its colour.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/Geometry.h"

class CDC;
class CBrush;

class CFOColorCellObj : public CObject {
    DECLARE_SERIAL(CFOColorCellObj)
public:
    CFOColorCellObj();
    // Deletes the brush.
    ~CFOColorCellObj() override;
    CFOColorCellObj(const CFOColorCellObj&) = delete;
    CFOColorCellObj& operator=(const CFOColorCellObj&) = delete;

    // Stores nothing.
    void Serialize(CArchive& ar) override;

    virtual BOOL PtInCell(int x, int y);
    virtual void PrepareDC(CDC* pDC);
    virtual void OnDraw(CDC* pDC);
    virtual void OnDrawSelect(CDC* pDC);
    virtual void ClearDC(CDC* pDC);
    // The hexagon of size s centred at (x, y); the lower three corners one pixel low.
    virtual void SetHexagon(int x, int y, int s);
    // The smallest rectangle holding the corners (right and bottom included), or the rectangle.
    CRect GetBoundRect() const;

    COLORREF GetColor() const { return m_crColor; }
    // Drops the brush made from the previous colour.
    void SetColor(COLORREF cr);
    const CRect& GetRect() const { return m_rect; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int n) { m_nBorderSize = n; }
    BOOL IsHexagon() const { return m_bHexagon; }
    void SetHexagonType(BOOL b) { m_bHexagon = b; }
    const CPoint* GetPoints() const { return m_points; }

private:
    CRect m_rect;
    COLORREF m_crColor = 0xFFFFFF;
    CBrush* m_pBrush = nullptr;
    int m_nBorderSize = 1;
    CPoint m_points[6];
    BOOL m_bHexagon = TRUE;
    int m_nSavedDC = 0;
};
