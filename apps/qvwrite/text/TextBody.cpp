/*
 * Builds, empties and frees the tables that make up a text body, and offers small helpers for its
 * lines, fields and style numbers. A new body and a reset one both go through InitTables, which
 * writes an empty text together with closing sentinel records, so loops elsewhere can read the
 * entry after the current one. FreeTables releases what lines and fields hold on the heap and has
 * to run before those tables are refilled. The line helpers follow the same ownership, and the
 * field searches rely on the fields being in order of position.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/formats/ScriptFontSwitcher.h"
#include "apps/qvwrite/text/AnchoredFramePages.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/undo/OperationItem.h"

// Position, top and first lines are left out, so blocks at different places can match. All six
// column pairs are compared whatever the count, so unused ones must agree too.
bool ColumnBlock::SameLayout(const ColumnBlock& o) const
{
    if (Columns() != o.Columns() || separator != o.separator || equalWidths != o.equalWidths)
        return false;
    for (int i = 0; i < 6; ++i)
        if (columns[i][0] != o.columns[i][0] || columns[i][1] != o.columns[i][1])
            return false;
    return true;
}

// The record owns its segment table through a plain pointer, which RemoveLine or FreeTables
// deletes later. Two records in the table must therefore not share one.
LineRecord CTextBody::NewLine(int start)
{
    LineRecord line{};
    line.start = start;
    line.segments = new SegmentTable(1);
    line.segments->Append(LineSegment{0, 0, -1, nullptr});
    return line;
}

CTextBody::CTextBody(CWDocument* doc, INT k) : document(doc), kind(k)
{
    // Without this link GRedraw::AddTextRange returns without adding anything.
    redraw.body = this;
    // The printable width of the section that holds the main text's caret.
    INT width = 0;
    if (doc && doc->GetSectionCount()) {
        // With no body in the document yet, the first section is used; with no document or section
        // the width stays 0.
        const int s = doc->GetBodyCount() ? doc->FindSectionAt(doc->GetBody(0)->caretPos) : 0;
        width = doc->GetSection(s).Effective().PrintableWidth();
    }
    // A table cell's text is mostly a few words: its tables grow from a few records, not from
    // the main text's steps (some 11 KB a cell, 1.4 GB for a row of 100,000 cells).
    if (kind == CellBody) {
        text.SetGrowBy(16);
        hyphenFlags.SetGrowBy(16);
        tabs.SetGrowBy(2);
        fields.SetGrowBy(2);
        charRuns.SetGrowBy(2);
        lines.SetGrowBy(2);
        paragraphs.SetGrowBy(2);
        borderGroups.SetGrowBy(1);
        shadeGroups.SetGrowBy(1);
        columnBlocks.SetGrowBy(2);
        frameStarts.SetGrowBy(2);
        anchoredFrames.SetGrowBy(1);
        scriptRuns.SetGrowBy(2);
    }
    // The growth steps above have to be set before this call, which makes the first appends.
    InitTables(width);
    scriptRules = std::make_unique<ScriptFontSwitcher>(this);
}

// Appends only, so the tables must be empty on entry.
void CTextBody::InitTables(INT width)
{
    // An empty text still has length 3, which is why the last caret position is computed as the
    // length minus 3. hyphenFlags gets one entry per character to stay parallel to the text.
    for (char16_t c : {u'\r', u'\f', u'\0'}) {
        text.Append(c);
        hyphenFlags.Append(0);
    }
    charRuns.Append(CharRun{0, 0, 1});
    charRuns.Append(CharRun{2, -1, 0});
    LineRecord first = NewLine(0);
    // The sentinel line starts at the closing null and has a segment table of its own, which is
    // freed like the others. Its top of 50 is the first line's height, so the difference of two
    // tops gives a line's height even for the last real line.
    LineRecord sentinel = NewLine(2);
    // One line per paragraph until line layout exists: the geometry a reset gives.
    first.baseline = 38;
    first.height = 50;
    sentinel.top = 50;
    sentinel.baseline = 38;
    lines.Append(first);
    lines.Append(sentinel);
    paragraphs.Append(kind == MainText ? ParaRecord{0, 0, 1} : ParaRecord{0, 7, 0});
    paragraphs.Append(ParaRecord{1, -1, 0});
    ColumnBlock block{};
    block.count = 1;
    block.columns[0][0] = width;
    block.separator = 1;
    block.equalWidths = 1;
    // -1 marks columns without a first line; only column 0 has one.
    for (INT& l : block.firstLine)
        l = -1;
    block.firstLine[0] = 0;
    columnBlocks.Append(block);
    // The closing block repeats the layout but points at the sentinel line, index 1, and at its
    // top.
    ColumnBlock end = block;
    end.start = 2;
    end.count = ColumnBlock::SentinelCount;
    end.firstLine[0] = 1;
    end.top = 50;
    columnBlocks.Append(end);
    frameStarts.Append(0);
    frameStarts.Append(1);
    scriptRuns.Append(ScriptRun{0, 0});
}

CTextBody::~CTextBody()
{
    wlayout::AnchoredFramesChanged();
    for (int i = 0; i < anchoredFrames.GetCount(); ++i)
        anchoredFrames[i]->owned = 1;
    scriptRules.reset();
    // A fill never restored keeps its record of the removed cells.
    delete mergeUndo;
    mergeUndo = nullptr;
    mergeValues.clear();
    mergeFormulas.clear();
    mergeCellPositions.clear();
    mergeCells.clear();
    pendingFormat.DropFonts();
    for (int i = 0; i < drawingAnchors.GetCount(); ++i)
        drawingAnchors[i]->Release();
    drawingAnchors.RemoveAll();
    // Each frame unlinks itself from this list as it goes.
    while (anchoredFrames.GetCount()) {
        CFrame* f = anchoredFrames.Last();
        // The frame is detached and taken off the list before Destroy, so it no longer refers to a
        // body that is going away, and the loop shortens on each pass by itself.
        f->anchorBody = nullptr;
        anchoredFrames.RemoveAt(anchoredFrames.GetCount() - 1);
        f->Destroy();
    }
    FreeTables();
}

void CTextBody::FreeTables()
{
    // The sentinel line is included. Deleting a null advances array is harmless, so unmeasured
    // segments need no test.
    for (int i = 0; i < lines.GetCount(); ++i) {
        SegmentTable* segs = lines[i].segments;
        if (!segs)
            continue;
        for (int s = 0; s < segs->GetCount(); ++s)
            delete[] (*segs)[s].advances;
        delete segs;
    }
    lines.RemoveAll();
    for (int i = 0; i < fields.GetCount(); ++i)
        fields[i]->Release();
    fields.RemoveAll();
}

void CTextBody::Reset()
{
    FreeTables();
    // The width has to be read before the column blocks are emptied, as InitTables needs it for
    // the new first block.
    INT width = columnBlocks.GetCount() ? columnBlocks[0].columns[0][0] : 0;
    text.RemoveAll();
    hyphenFlags.RemoveAll();
    tabs.RemoveAll();
    charRuns.RemoveAll();
    paragraphs.RemoveAll();
    deferredFrom = -1;
    deferredLines = 0;
    borderGroups.RemoveAll();
    shadeGroups.RemoveAll();
    columnBlocks.RemoveAll();
    frameStarts.RemoveAll();
    scriptRuns.RemoveAll();
    InitTables(width);
    // Replaces the record InitTables has just written; for the main text the last value becomes 0
    // instead of 1.
    paragraphs[0] = ParaRecord{0, SHORT(kind == MainText ? 0 : 7), 0};
    contentHeight = 50;
    // Old positions could lie beyond the shortened text.
    caretPos = selStart = selEnd = 0;
    // A negative first line means that no redraw is pending.
    redraw.first = redraw.end = -1;
}

void CTextBody::MarkAllForLayout()
{
    redraw.first = 0;
    // The end is exclusive, so the sentinel line is left out.
    redraw.end = lines.GetCount() - 1;
    // Formats or letters changed in place: the widths are measured again at the next paint.
    DropLineAdvances(0, lines.GetCount() - 1);
}

// Each map holds, per old index, how far that index moves down. If style 2 of five is dropped, the
// map is 0, 0, 0, 1, 1 and index 4 becomes 3. Negative indices and those beyond the map stay as
// they are, and the loops stop before the sentinel records.
void CTextBody::RemapStyleIndices(const std::vector<int>& font, const std::vector<int>& para,
                                  const std::vector<int>& named, const std::vector<int>& list)
{
    auto shift = [](const std::vector<int>& map, SHORT& i) {
        if (i >= 0 && i < int(map.size()))
            i = SHORT(i - map[size_t(i)]);
    };
    for (int r = 0; r + 1 < charRuns.GetCount(); ++r)
        shift(charRuns[r].named ? named : font, charRuns[r].style);
    for (int p = 0; p + 1 < paragraphs.GetCount(); ++p)
        shift(paragraphs[p].named ? named : para, paragraphs[p].style);
    for (int i = 0; i < fields.GetCount(); ++i)
        fields[i]->RemapListStyle(list);
}

// Binary search for the first field at or after pos, or the field count if there is none. With
// fields at 3, 5, 5 and 9, pos 5 gives 1.
int CTextBody::LowerBoundField(int pos) const
{
    int lo = 0, n = fields.GetCount();
    while (n > 0) {
        const int half = n / 2;
        if (fields[lo + half]->m_nPos < pos) {
            lo += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return lo;
}

// Like LowerBoundField, but passes over fields at pos itself: in the same example pos 5 gives 3,
// so the fields at pos run from the lower bound up to this one.
int CTextBody::UpperBoundField(int pos) const
{
    int lo = 0, n = fields.GetCount();
    while (n > 0) {
        const int half = n / 2;
        if (fields[lo + half]->m_nPos <= pos) {
            lo += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return lo;
}

void CTextBody::InsertLine(int index, const LineRecord& line) { lines.InsertAt(index, line); }

// An index out of range is ignored. The segments are freed first, because the record holds the
// only pointer used to reach them.
void CTextBody::RemoveLine(int index)
{
    if (index < 0 || index >= lines.GetCount())
        return;
    if (SegmentTable* segs = lines[index].segments) {
        for (int s = 0; s < segs->GetCount(); ++s)
            delete[] (*segs)[s].advances;
        delete segs;
    }
    lines.RemoveAt(index);
}

