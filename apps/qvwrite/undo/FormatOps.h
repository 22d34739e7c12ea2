// Undo operations of formatting: each keeps, piece by piece, what the change overwrote, and the
// new value it applies.
#pragma once

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/undo/OperationItem.h"

#include <vector>

class CWOpSetFontStyle : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpSetFontStyle)
public:
    // newFormat null: a snapshot only (a deletion's).
    CWOpSetFontStyle(CTextBody* body, int start, int end, const GFontStyle* newFormat);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int start, end;
    GFontStyle newFormat;
    std::vector<int> pieceStarts, pieceEnds;
    std::vector<GFontStyle> oldFormats;
};
