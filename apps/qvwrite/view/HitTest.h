// CWHitTest: where a point of the view lies in the text: page, body, frame, line and character,
// or where it lies relative to the nearest text when it lies outside all text.
#pragma once

#include "platform/win/WinDef.h"

class CWView;
class CTextBody;

struct CWHitTest {
    enum Kind : BYTE {
        HitInText = 1,
        HitLeftMargin = 2,
        HitRightMargin = 3,
        HitNothing = 4,
        HitAbove = 5,
        HitBelow = 6,
        HitPastBlock = 7,
        HitPastLine = 8,
    };

    CWView* pView = nullptr;
    int x = 0;
    int y = 0;
    int bTrailing = 0;
    BYTE nKind = HitInText;
    int nPage = -1;
    int nFrame = -1;
    int nSection = -1;
    CTextBody* pBody = nullptr;
    int nBlock = -1;
    int nColumn = -1;
    int nLine = -1;
    int nPos = -1;

    // convert: the point is a client point in pixels, else already in the document plane.
    void Init(POINT point, CWView* view, BOOL convert);
    void FindPage();
    // The main text, the page's header or its footer; x, y become relative to its text area.
    void FindBody();
    void FindLine();
    // bNearest: a point in a character's left half gives the position before it.
    void FindChar(BOOL bNearest);
    // One text position for the record, whatever its kind.
    int GetPosition() const;
};
