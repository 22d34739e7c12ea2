// The rulers of the document window: the horizontal one shows the caret's column with the
// paragraph's indents and tab stops and the margins, the vertical one the page height with the
// top and bottom margins. Their markers are dragged to change indents, tab stops and margins;
// a right click adds a tab stop. Both are control bars of the view's frame.
#pragma once

#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/BodyRecords.h"

#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/GdiObject.h"

#include <array>

class CTextBody;
class CWHRulersBarBitmaps;
class CWDocument;
class CWView;

class CWRulerBar : public CControlBar {
    DECLARE_DYNAMIC(CWRulerBar)
public:
    ~CWRulerBar() override;
    using CControlBar::Create;
    // The bar deletes itself with its window.
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    // The view of the bar's frame; null when there is none.
    CWView* GetView() const;
    // A length in 0.1 mm on the unit grid: the nearest multiple of 2.5 mm.
    static int SnapToUnitGrid(int value);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()
};

class CWHRulerBar : public CWRulerBar {
    DECLARE_DYNAMIC(CWHRulerBar)
public:
    enum : int { LeftIndent = 16, RightIndent = 17, FirstIndent = 18, LeftMargin = 19, RightMargin = 20, MarkerCount = 21 };
    static constexpr UINT Id = 38618;

    ~CWHRulerBar() override;
    using CWRulerBar::Create;
    // Also takes the process's marker glyphs, loading them the first time.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) override;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // Nothing when all three equal the copies held; else copies them and repaints.
    void SetParaFormat(const GParaStyle& format, const ColumnBlock& block, int column);
    // Every position from the document and the view.
    void Layout();
    // The marker under the point, -1 for none.
    int HitTest(CPoint point, BOOL remember);
    const CRect& Marker(int i) const { return m_markers[size_t(i)]; }
    int GetTextLeft() const { return m_textLeft; }
    int GetTextRight() const { return m_textRight; }
    int GetPageLeft() const { return m_pageLeft; }
    int GetGridCells() const { return m_gridCells; }
    // The drag grid: a position of the dragged marker moved to its cell of the page.
    int Snap(int x) const;
    // A position of the dragged marker kept inside the limits of its kind.
    int Clamp(int x) const;
    // x of the guide line in the view while a marker is dragged, -1 otherwise.
    int GetGuideX() const { return m_guideX; }
    BOOL IsDragging() const { return m_bDragging; }
    // The glyph a marker is drawn with and its key colour; FALSE (nothing set) for the margin
    // markers, an unused tab stop or a glyph missing from the language library.
    BOOL GetGlyph(int marker, BOOL mixed, CBitmap*& bitmap, COLORREF& key) const;

protected:
    void DoPaint(CDC* pDC) override;
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    // Tab marker: the tabs page; indent marker: the paragraph page; left margin marker or the
    // scale outside the text: the page setup.
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // Pixels left of the view (the vertical ruler's width when it shows).
    int Shift() const;
    // The marker under the point without remembering or repainting; -1 for none.
    int MarkerAt(CPoint point) const;
    // Whether the marker shows its second form (mixed indents, a stop not in use).
    BOOL IsMixed(int marker) const;
    // Size of a marker from its glyph, the built-in size while the glyph is missing.
    CSize GlyphSize(int marker) const;
    // Puts back what the dragged marker covered, then saves what it covers at its new place
    // and draws the drag glyph there.
    void RestoreBackground(CDC& dc);
    void SaveBackgroundAndDrawGlyph(CDC& dc);
    // A drag position: limited to the page and, without Ctrl, to the unit grid.
    int Value(int x, int origin, BOOL snap) const;
    // The column edge under the point: the column in the low byte, 1 for its right edge; -1.
    int HitColumnEdge(CPoint point) const;
    // Moves the dragged marker (and what it carries along) to x; FALSE when nothing moved.
    BOOL MoveDrag(int x, BOOL ctrl, BOOL shift);
    int GuideXOf(int marker) const;
    // Draws or removes (XOR) the dotted guide line over the view.
    void ToggleGuideLine(int x);
    void ApplyDrag(int marker, BOOL ctrl, BOOL shift);
    void ApplyMargins(int left, int right);
    void ApplyFrameMargins(CTextBody& body, int left, int right);
    void ApplyColumnWidth(CTextBody& body, int marker);

    int m_pageLeft = 0, m_pageRight = 0;
    int m_hitMarker = -1;
    int m_gridCells = 0;
    int m_textLeft = 0, m_textRight = 0;
    BOOL m_bDragging = FALSE;
    BYTE m_currentColumn = 0;
    int m_lastDragX = -1, m_dragOriginX = -1, m_pressX = -1;
    // Where each marker stands for its value (indent, tab position, margin edge), in pixels.
    std::array<int, MarkerCount> m_refX{};
    int m_columnRight = 0;
    int m_textEdge = 0;
    int m_guideX = -1;
    GParaStyle m_paraFormat;
    ColumnBlock m_columnBlock{};
    // The shared glyph set (not owned).
    CWHRulersBarBitmaps* m_pGlyphs = nullptr;
    CBitmap* m_pDragGlyph = nullptr;
    COLORREF m_dragKey = 0;
    CBitmap m_savedBackground;
    CPoint m_savedAt;
    std::array<CRect, MarkerCount> m_markers{};
};

class CWVRulerBar : public CWRulerBar {
    DECLARE_DYNAMIC(CWVRulerBar)
public:
    static constexpr UINT Id = 38621;

    ~CWVRulerBar() override;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void Layout();
    // 0 top margin, 1 bottom margin, -1 none.
    int HitTest(CPoint point);
    const CRect& Marker(int i) const { return m_markers[size_t(i)]; }
    int GetPageTop() const { return m_pageTop; }
    int GetTextTop() const { return m_textTop; }
    int GetTextBottom() const { return m_textBottom; }
    // The vertical grid: y moved to the nearest line of the page's cells.
    int Snap(int y) const;

protected:
    void DoPaint(CDC* pDC) override;
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    // Between the margins: the columns page of the text properties; elsewhere the page setup.
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_pageTop = 0, m_pageBottom = 0;
    int m_hitMarker = -1;
    int m_gridCells = 0;
    int m_textTop = 0, m_textBottom = 0;
    int m_dragY = -1, m_lastDragY = -1;
    BOOL m_bDragging = FALSE;
    std::array<CRect, 2> m_markers{};
    void ApplyHeaderFooterFrame(CWDocument& doc, CTextBody& body, int top, int bottom);
};
