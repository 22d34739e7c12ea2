// CTextBody: the running text of the main flow, of each header and footer, of text frames, table
// cells and footnotes, with its runs, lines, paragraphs, column blocks and inline objects. Its
// text always ends with 13, 12, 0; the tables keep a sentinel record at the end.
#pragma once

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/GrowTable.h"

#include "platform/mfc/Forward.h"

#include <memory>
#include <string>
#include <vector>

class CWDocument;
class CFrame;
class GField;
class DrawingAnchor;
class ScriptFontSwitcher;
class CWOperationItem;
class CTextBody;

// The lines of a body that must be repainted.
struct GRedraw {
    CTextBody* body = nullptr;
    INT first = -1;
    INT end = -1;
};

class CTextBody {
public:
    enum Kind : INT {
        MainText = 0,
        FirstHeader = 1,
        Header = 2,
        EvenHeader = 3,
        FirstFooter = 4,
        Footer = 5,
        EvenFooter = 6,
        FrameBody = 28397,
        CellBody = 28398,
        FootnoteBody = 28399,
    };

    CTextBody(CWDocument* document, INT kind);
    ~CTextBody();
    CTextBody(const CTextBody&) = delete;
    CTextBody& operator=(const CTextBody&) = delete;

    // Index of the first inline object at or after pos (the count when none).
    int LowerBoundField(int pos) const;
    // Index of the first inline object after pos.
    int UpperBoundField(int pos) const;

    // Table primitives that free what the removed record owns.
    void InsertLine(int index, const LineRecord& line);
    void RemoveLine(int index);
    void RemoveFieldAt(int index);
    static LineRecord NewLine(int start);

    // Back to the initial text, runs, lines, paragraphs, column blocks and frame starts; inline
    // objects, borders and shading are emptied.
    void Reset();
    // Lays out what the redraw record marks and hands the range to the views.
    void UpdateLayout(BOOL refresh);
    // Marks every line for layout.
    void MarkAllForLayout();
    // Renumbers style references: each map gives, per old index, the entries removed before it.
    void RemapStyleIndices(const std::vector<int>& font, const std::vector<int>& para, const std::vector<int>& named,
                           const std::vector<int>& list);

    // The text a user can reach: positions 0 .. length - 3.
    int GetTextLength() const { return text.GetCount(); }
    std::u16string GetText() const;

    GrowTable<char16_t> text{256};
    GrowTable<BYTE> hyphenFlags{256};
    GrowTable<TabRecord> tabs{32};
    GrowTable<GField*> fields{32};
    GrowTable<CharRun> charRuns{32};
    GrowTable<LineRecord> lines{128};
    GrowTable<ParaRecord> paragraphs{32};
    GrowTable<BorderGroup> borderGroups{32};
    GrowTable<ShadeGroup> shadeGroups{32};
    GrowTable<ColumnBlock> columnBlocks{32};
    GrowTable<INT> frameStarts{32};
    GrowTable<CFrame*> anchoredFrames{32};
    GrowTable<DrawingAnchor*> drawingAnchors{8};
    GrowTable<ScriptRun> scriptRuns{256};
    GFontStyle pendingFormat;
    INT pendingActive = 0;
    CWDocument* document;
    INT kind;
    GRedraw redraw;
    INT drawnSelStart = 0, drawnSelEnd = 0;
    INT pendingSelStart = 0, pendingSelEnd = 0;
    INT caretToDraw = -1;
    INT redrawPending = 0;
    INT contentHeight = 50;
    INT caretPos = 0;
    INT selStart = 0, selEnd = 0;
    INT pasteSpaceCount = 0;
    std::unique_ptr<ScriptFontSwitcher> scriptRules;
    INT ownedByDocument = 1;
    INT savedCaretPos = 0, savedSelStart = 0, savedSelEnd = 0;
    INT spellCheckPending = 1;
    CFrame* firstFrame = nullptr;
    std::vector<std::u16string> mergeValues;
    std::vector<std::u16string> mergeFormulas;
    std::vector<UINT> mergeCellPositions;
    std::vector<GField*> mergeCells;
    CWOperationItem* mergeUndo = nullptr;
    INT insertingParagraph = 0;

private:
    void InitTables(INT width);
    void FreeTables();
};
