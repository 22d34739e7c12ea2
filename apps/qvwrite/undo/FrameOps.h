// Undo operations of the flow's structure: page and column breaks, column layouts, and text
// frames inserted, removed, linked into a chain, unlinked, moved and resized, and a callout's
// pointer moved.
#pragma once

#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/undo/OperationItem.h"

#include <vector>

class CFrame;
class CWDocument;
class CWOpBigUndo;

// A page break typed at `position`: a paragraph end and, when `withBreak`, the break after it
// (where the next page begins anyway the paragraph end alone is inserted).
class CWOpNewPage : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpNewPage)
public:
    CWOpNewPage(CTextBody* body, int position, bool withBreak = true)
        : body(body), position(position), withBreak(withBreak)
    {
    }
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int position;
    bool withBreak;
};

// A column break: the paragraph ends the command added (1 before the position, 2 at it) and
// the single column it set from the position on, `width` wide (both ways the same width), with
// the separator and equal-widths words the block had.
class CWOpNewColumn : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpNewColumn)
public:
    CWOpNewColumn(CTextBody* body, int position, int addedEnds, int width = 0, BOOL equal = FALSE,
                  BOOL separator = FALSE)
        : body(body), position(position), addedEnds(addedEnds), width(width), equal(equal), separator(separator)
    {
    }
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int position;
    int addedEnds;
    // 0: the page format's right edge less its left margin at the position.
    int width;
    BOOL equal;
    BOOL separator;

private:
    void SingleColumn();
};

// A column layout set over [start, end]: the blocks it replaced and the layout it set.
class CWOpFormatColumns : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpFormatColumns)
public:
    CWOpFormatColumns(int end, CTextBody* body, int start);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    std::vector<ColumnBlock> oldBlocks;
    ColumnBlock newBlock{};
    int start, end;
};

// A text frame inserted (by the view) or removed (by the document). While the frame is out of
// the document the operation owns it and its body.
class CWOpFrame : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpFrame)
public:
    CWOpFrame(CTextBody* body, CFrame* frame, int isInsert);
    ~CWOpFrame() override;
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    CFrame* frame;
    int isInsert;
    int ownsFrame;

    // Takes the frame and its body out of the document, or puts them back.
    void Remove();
    void Reinsert();
};

// A frame linked into another frame's chain, or unlinked from its chain into a body of its own.
class CWOpFrameLink : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpFrameLink)
public:
    CWOpFrameLink(CFrame* frame, CFrame* prevFrame, int isLink);
    ~CWOpFrameLink() override;
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    // Run once by the creating command; 0 when the operation cannot apply (already prepared, a
    // frame alone in its chain, a frame whose own text would have to move into the chain).
    int PrepareLink();
    int PrepareUnlink();
    int Link();
    int Unlink();

    CTextBody* ownBody = nullptr;
    CFrame* frame;
    CFrame* prevFrame;
    CFrame* nextFrame = nullptr;
    int isLink;
    int ownsBody = 0;
    CWOpBigUndo* textGroup = nullptr;
};

// A frame moved or resized by dragging: the differences old - new (top, left) and new - old
// (height, width), and the frame's first page when recorded.
class CWOpMoveResizeFrame : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpMoveResizeFrame)
public:
    CWOpMoveResizeFrame(CFrame* frame, CWDocument* document, int dTop, int dLeft, int dHeight, int dWidth);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;

    CFrame* frame;
    CWDocument* document;
    int dTop, dLeft, dHeight, dWidth;
    int page;

private:
    void Apply(int sign);
};

// A callout's pointer moved by dragging: the paragraph it is kept against and its offsets from
// that paragraph's first line, before and after.
class CWOpMoveCalloutPointer : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpMoveCalloutPointer)
public:
    struct Place {
        int paragraph, dy, dx;
    };
    CWOpMoveCalloutPointer(CFrame* frame, CWDocument* document, Place before, Place after);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;

    CFrame* frame;
    CWDocument* document;
    Place before, after;

private:
    void Apply(const Place& place);
};
