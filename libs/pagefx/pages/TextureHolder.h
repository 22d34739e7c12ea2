// The texture picker: a 6 x 6 grid of the library's textures 4000 to 4035, the top-left cell
// optionally standing for no texture.
#pragma once

#include "platform/mfcui/StdControls.h"

class CTextureHolder : public CStatic {
    DECLARE_DYNCREATE(CTextureHolder)
public:
    static constexpr int kColumns = 6, kRows = 6, kMargin = 5;

    CTextureHolder();
    ~CTextureHolder() override;

    // 0 for the none cell (when it is on), else 4000 + row * 6 + column of the selection.
    int GetValue() const;
    // -1 clears the selected flag; any other value selects its cell.
    void SetValue(int value);
    // Selects the cell under a client point; false (nothing changes) outside the cells' columns
    // and rows or the client rectangle.
    bool HitTest(CPoint point);
    CRect CellRect(int column, int row) const;

    int m_nColumn = 5;
    int m_nRow = 4;
    bool m_bSelected = false;
    bool m_bNoneCell = false;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CSize CellSize() const;
    HBITMAP m_bitmaps[kColumns * kRows] = {};
};
