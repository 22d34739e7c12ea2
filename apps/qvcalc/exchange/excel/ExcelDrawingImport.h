// The drawings of an Excel workbook: the reader gathers the OfficeArt data of the drawing-group
// and drawing records (with their continuations) into one stream and notes each OBJ with its
// text (TXO) and comment cell (NOTE); once every sheet is read the stream loads through the
// drawing exchange into the sheets that had drawings, and the notes apply to the loaded shapes:
// texts with their fonts, comments as the cells' notes, charts at their anchors, workbook
// colour indexes as RGB.
#pragma once

#include "apps/qvcalc/exchange/excel/ExcelObjects.h"
#include "platform/win/WinDef.h"

#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

class CSDoc;
class CSWorkbook;

namespace biff {
class RecordWalker;
}

class CSExcelDrawingImport {
public:
    CSExcelDrawingImport();
    ~CSExcelDrawingImport();
    CSExcelDrawingImport(const CSExcelDrawingImport&) = delete;
    CSExcelDrawingImport& operator=(const CSExcelDrawingImport&) = delete;

    // The body of a drawing record, then the bodies of the CONTINUE records that follow it
    // (the walker ends on the first record that is not one).
    void Gather(std::span<const BYTE> body, biff::RecordWalker& walker);
    // The body of a drawing-selection record and its CONTINUE records: they join the stream
    // after all drawings, and a sheet holding only a selection has no drawing.
    void GatherSelection(std::span<const BYTE> body, biff::RecordWalker& walker);
    // Only CONTINUE records that follow (drawing data after an OBJ or a TXO); none, nothing.
    void GatherContinues(biff::RecordWalker& walker);
    // The sheet whose records come next; data gathered until EndSheet belongs to it.
    void BeginSheet(CSDoc* sheet);
    void EndSheet();
    // An OBJ's common data on the current sheet, in file order (flags: its option bits).
    void AddObject(WORD type, WORD id, WORD flags);
    // A TXO's text, runs and option bits: they belong to the object added last (none yet,
    // dropped).
    void AttachText(std::u16string text, std::vector<BYTE> runs, WORD options = 0);
    // A list box's items (its OBJ's list data): they belong to the object added last.
    void AttachList(std::unique_ptr<CSExcelObjectList> list);
    // A check box's or an option button's state (its OBJ's check box data): checked or mixed
    // marks the object added last as checked.
    void MarkChecked(WORD state);
    // A NOTE: the comment of the cell belongs to the object of that id on the current sheet
    // (no such object, nothing).
    void AttachComment(WORD id, CSCell* cell);

    // Loads the stream into the sheets and applies the notes; fonts and colours are the
    // workbook's. Without the drawing exchange or with damaged data nothing is loaded and the
    // cells' comments stay as they were read. Answers the objects the notes reached.
    int Load(CSWorkbook& workbook, const std::vector<CSExcelFont>& fonts, const std::function<COLORREF(int)>& biffColour);
    // After Load: the drawing data was damaged, and what came after the damage was passed over.
    bool Damaged() const { return m_damaged; }

    // The shape numbers (shape id less the drawing's patriarch id) of the shapes of one sheet's
    // drawing data that carry client data (one OBJ each), in stream order; damaged data ends
    // the list where it starts.
    static std::vector<LONG> ClientShapeNumbers(std::span<const BYTE> drawing);
    // The shape numbers of the shapes of one sheet's drawing data whose property tables give no
    // line width (the patriarch left out); damaged data ends the set where it starts.
    static std::set<LONG> WidthlessShapeNumbers(std::span<const BYTE> drawing);
    // Whether a drawing group's data gives every shape a line width (its own property table holds one).
    static bool GroupGivesLineWidth(std::span<const BYTE> group);

private:
    struct Context;
    std::unique_ptr<Context> m;
    bool m_damaged = false;
};
