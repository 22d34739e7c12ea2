// The ruler of the fixed-width page: the host's lines in a fixed-pitch font, scrolled both ways,
// with vertical lines at the column breaks. A click adds a break at the nearest character
// boundary, a double click removes it.
#pragma once

#include "libs/qvdialogs/columns/TextToColumnSplitter.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/Wnd.h"

#include <vector>

class CSFixedWidthColsFileCtrl : public CWnd {
public:
    enum { kMaxBreaks = 256 };
    CSFixedWidthColsFileCtrl();
    ~CSFixedWidthColsFileCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;
    void AttachLines(CSITextProvider* provider);
    void RebuildText();
    void DrawBreaks(bool erase);

    // Ascending, without duplicates; a 257th break is refused.
    const std::vector<DWORD>& Breaks() const { return m_breaks; }
    int VisibleColumns() const { return m_visibleColumns; }
    int VisibleRows() const { return m_visibleRows; }
    int CharWidth() const { return m_charWidth; }
    const CString& DisplayText() const { return m_text; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The character boundary nearest to x, from the horizontal position on.
    DWORD PositionAt(int x) const;
    void Paint();
    void Scroll(int bar, UINT code);

    CFont m_font;
    CPen m_erasePen;
    int m_visibleColumns = 0;
    int m_visibleRows = 0;
    int m_charWidth = 1;
    int m_rowHeight = 1;
    CString m_text;
    int m_lineCount = 0;
    CSITextProvider* m_provider = nullptr;
    std::vector<DWORD> m_breaks;
};
