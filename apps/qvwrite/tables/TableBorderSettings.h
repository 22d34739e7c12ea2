// What the table properties sheet's border and cell pages hand to the table: a line for each
// ticked side, the cell margins and the background, applied to the caret's table; and the
// shading commands' cell shading.
#pragma once

#include "platform/win/WinDef.h"

class CTextBody;
class CWTableBorderOption;
class CWTableCellsOption;

// The side a settings step builds: its code in the line and its bit in the table's masks.
struct CWTableTop {
    static constexpr int Code = 1, Bit = 4;
    virtual ~CWTableTop();
};
struct CWTableLeft {
    static constexpr int Code = 0, Bit = 1;
    virtual ~CWTableLeft();
};
struct CWTableRight {
    static constexpr int Code = 2, Bit = 2;
    virtual ~CWTableRight();
};
struct CWTableBottom {
    static constexpr int Code = 3, Bit = 8;
    virtual ~CWTableBottom();
};

class CWTableBorderSettings {
public:
    virtual ~CWTableBorderSettings();
    virtual void Apply(CWTableBorderOption& page) = 0;
};

class CWTableBorderNormalSettings : public CWTableBorderSettings {
public:
    // body: the text of the cell holding the caret.
    CWTableBorderNormalSettings(const CWTableBorderOption& page, CTextBody* body);
    ~CWTableBorderNormalSettings() override;
    // Each ticked side, top, left, right, bottom, set on the page's cells (every cell with the
    // page's whole-table choice); nothing when body is no table cell's text.
    void Apply(CWTableBorderOption& page) override;

    CTextBody* body;
    BYTE top, left, right, bottom;

private:
    template <class Side>
    void ApplySide(CWTableBorderOption& page);
};

// The cell page's margins and chosen background on the caret's cell (every cell with the page's
// whole-table choice), then the cell's text laid out again. 0 when body is no table cell's text
// or its text has a single line, else 1.
int ApplyCellPage(CWTableCellsOption& page, CTextBody* body);

// The shading (back colour, fore colour, percent, kind) on the selected cells of the table whose
// cell text is body (the caret's cell when none is selected), one undo step while the document
// records undo. FALSE, changing nothing, when body is no table cell's text.
BOOL ShadeSelectedCells(CTextBody* body, const INT* words);
