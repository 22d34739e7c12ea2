// Pagination: the column blocks of a body distributed over the frames of its chain (the pages
// of the main text), balanced, split where a frame ends and merged again where nothing
// separates them; the main text gets exactly one frame per page.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/ObjectBands.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/ColumnBlockFlags.h"
#include "apps/qvwrite/text/Frame.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

void RemovePageFramesFrom(CTextBody& body, int index)
{
    CWDocument* doc = body.document;
    CFrame* prev = nullptr;
    CFrame* f = body.firstFrame;
    for (int i = 0; f && i < index; ++i) {
        prev = f;
        f = f->next;
    }
    if (!prev)
        return; // the first page stays
    prev->next = nullptr;
    while (f) {
        CFrame* next = f->next;
        f->next = nullptr;
        if (doc) {
            auto it = std::find(doc->frames.begin(), doc->frames.end(), f);
            if (it != doc->frames.end())
                doc->frames.erase(it);
            if (auto it = doc->pageGroups.find(f->serial); it != doc->pageGroups.end()) {
                doc->NotifyPageChange(2, nullptr, it->second.get());
                doc->pageGroups.erase(it);
            }
            // Notes placed below the page go to the last page left until they are placed again.
            for (CFrame* g : doc->frames)
                if ((g->vAnchor == 9 || g->vAnchor == 10 || g->vAnchor == 14) && g->vRef == reinterpret_cast<LONG_PTR>(f)) {
                    g->vRef = reinterpret_cast<LONG_PTR>(prev);
                    g->hRef = index - 1;
                }
        }
        f->owned = 1;
        f->anchorBody = nullptr;
        f->Destroy();
        f = next;
    }
    if (doc) {
        int page = 0;
        for (CFrame* g = body.firstFrame; g; g = g->next, ++page)
            if (auto it = doc->pageGroups.find(g->serial); it != doc->pageGroups.end())
                it->second->pageIndex = page;
    }
}

ColumnBlock InitColumnBlock(const ColumnBlock& from, int start, int first)
{
    ColumnBlock b{};
    b.start = start;
    // A block split off at a page end starts no section.
    b.count = from.count & ~kColumnBlockKeptStart;
    int n = std::clamp(int(static_cast<signed char>(from.count & 0xFF)), -6, 6);
    n = std::max(1, std::abs(n));
    for (int c = 0; c < n; ++c) {
        b.columns[c][0] = from.columns[c][0];
        b.columns[c][1] = from.columns[c][1];
    }
    b.columns[n - 1][1] = 0;
    b.separator = from.separator;
    b.equalWidths = from.equalWidths;
    for (INT& l : b.firstLine)
        l = -1;
    b.firstLine[0] = first;
    return b;
}

// Tables from pos on show all their rows again in one part; their lines are laid out anew.
void JoinTables(CTextBody& body, int pos)
{
    for (int k = body.LowerBoundField(pos); k < body.fields.GetCount(); ++k) {
        if (body.fields[k]->m_nKind != GField::Table)
            continue;
        auto* table = static_cast<GFieldTable*>(body.fields[k]);
        if (!table->m_pNextPart && table->m_nLastRow < 0)
            continue;
        table->RemoveNextParts();
        body.ReformatParagraph(body.FindLineAt(table->m_nPos), TRUE, -1);
    }
}

// The changes pagination makes to a table's rows are not undone, and the cells are laid out
// once afterwards.
class QuietRows {
public:
    explicit QuietRows(CWDocument* doc) : m_doc(doc)
    {
        if (!m_doc)
            return;
        m_record = m_doc->recordUndo;
        m_doc->recordUndo = 0;
        ++m_doc->loadDepth;
    }
    ~QuietRows()
    {
        if (!m_doc)
            return;
        --m_doc->loadDepth;
        m_doc->recordUndo = m_record;
    }
    QuietRows(const QuietRows&) = delete;
    QuietRows& operator=(const QuietRows&) = delete;

private:
    CWDocument* m_doc;
    INT m_record = 0;
};

// The index of the first paragraph of the cell's text that starts at textHeight - 10 or below
// the first paragraph's top; the paragraph count when all start above.
int FirstParagraphBelow(const CTextBody& cell, int textHeight)
{
    const int paragraphs = cell.paragraphs.GetCount() - 1;
    auto top = [&](int p) {
        return cell.lines[std::clamp<int>(cell.paragraphs[p].firstLine, 0, cell.lines.GetCount() - 1)].top;
    };
    int next = 0;
    while (next < paragraphs && top(next) - top(0) < textHeight - 10)
        ++next;
    return next;
}

// Splits the first row the part shows, taller than height, into two rows: each cell's
// paragraphs from the one that crosses the height on go to the cell below it in a new row.
// A row with merged cells, a set height or a table in a cell, or one whose cells could keep
// nothing, stays whole (and overflows); both halves then take the heights their texts need.
// True when the row was split.
bool SplitTallFirstRow(GFieldTable& piece, int height)
{
    CTable* table = piece.m_pTable;
    CTextBody* body = piece.m_pBody;
    if (!table || !body || piece.m_nFirstRow >= table->GetRowCount())
        return false;
    TableRow* row = table->GetRow(piece.m_nFirstRow);
    if (row->m_nRule != TableRow::Auto || row->m_items.empty())
        return false;
    bool keepsPart = false;
    for (CTableItem* item : row->m_items) {
        if (item->m_nKind != CTableItem::RealCell || item->GetRowSpan() != 1)
            return false;
        auto* content = dynamic_cast<CWTableCellContent*>(static_cast<CTableItemCell*>(item)->GetContent());
        if (!content)
            return false;
        // A table in a cell does not move between cells with the cell's text: the row stays whole.
        const CTextBody& cell = *content->GetBody();
        for (int k = 0; k < cell.fields.GetCount(); ++k)
            if (cell.fields[k]->m_nKind == GField::Table)
                return false;
        const RECT in = content->GetInsets();
        const int textHeight = height - 2 * CWTableCellContent::FrameVMargin - in.top - in.bottom;
        const int next = FirstParagraphBelow(*content->GetBody(), textHeight);
        // From the second paragraph below the height on, something stays above it.
        if (next >= 2 && next < content->GetBody()->paragraphs.GetCount() - 1)
            keepsPart = true;
    }
    if (!keepsPart)
        return false;
    {
        QuietRows quiet(body->document);
        const int added = table->SplitRow(row, 2);
        TableRow* below = table->GetRow(added);
        table->BreakSpansAtRow(below);
        for (size_t k = 0; k < row->m_items.size() && k < below->m_items.size(); ++k) {
            auto* upper = dynamic_cast<CWTableCellContent*>(static_cast<CTableItemCell*>(row->m_items[k])->GetContent());
            auto* lower = below->m_items[k]->m_nKind == CTableItem::RealCell
                              ? dynamic_cast<CWTableCellContent*>(static_cast<CTableItemCell*>(below->m_items[k])->GetContent())
                              : nullptr;
            if (!upper || !lower)
                continue;
            const RECT in = upper->GetInsets();
            upper->SplitAtHeight(height - 2 * CWTableCellContent::FrameVMargin - in.top - in.bottom, lower);
            // The moved text begins with the mark that ended the kept part: the continued
            // cell starts with the text itself rather than an empty paragraph.
            CTextBody* moved = lower->GetBody();
            if (moved->GetTextLength() > 4 && moved->GetCharAt(0) == 13)
                moved->DeleteRange(0, 1, FALSE);
            moved->SetCaret(0);
        }
    }
    piece.ReformatCells();
    return true;
}

LONGLONG PageNotesBefore(CTextBody& body, int i, int pos);

// Gives the first table of block j on page i that can change the rows that fit the room left
// below its line; its paragraph is laid out again. True when one changed.
bool FitTablesInBlock(CTextBody& body, int j, int avail, int i)
{
    const int start = body.columnBlocks[j].start;
    const int end = j + 1 < body.columnBlocks.GetCount() ? body.columnBlocks[j + 1].start : body.GetTextLength();
    for (int k = body.LowerBoundField(start); k < body.fields.GetCount() && body.fields[k]->m_nPos < end; ++k) {
        if (body.fields[k]->m_nKind != GField::Table)
            continue;
        auto* table = static_cast<GFieldTable*>(body.fields[k]);
        const int p = table->m_nPos;
        const int line = body.FindLineAt(p);
        const int c = std::min<int>(body.FindColumnAt(p), 5);
        int first = body.columnBlocks[j].firstLine[c];
        if (first < 0 || first > line)
            first = std::min(std::max(body.columnBlocks[j].firstLine[0], 0), line);
        const int above = body.lines[line].top - body.lines[first].top;
        // The notes of the page's text above the table take their room from its rows too: the
        // rows given that room overflowed into the notes, so pagination moved the table on to
        // the next page whole. The part's line is one taller than its rows; no other margin is
        // kept, so rows fill the page down to its foot as Word and LibreOffice fill it.
        const long long room = LONGLONG(avail) - above - 1 - PageNotesBefore(body, i, p);
        // A part below other lines whose first row does not fit goes to the next page whole
        // rather than leaving a part that overflows this one, unless that row breaks at the
        // page's foot (its rest goes on in the next part).
        const int clipped = int(std::clamp<long long>(room, 0, INT_MAX));
        const long long opening = LONGLONG(table->GetRepeatedHeight()) + table->GetFirstRowHeight();
        const bool breaks = room > 0 && opening > room && table->FirstRowBreaksIn(clipped);
        if (above > 0 && opening > room && !breaks)
            continue;
        // At the top of its column a row taller than the room that cannot break there would
        // overflow the page: it is split there, and the rest continues in the next part.
        const int below = std::max(clipped - table->GetRepeatedHeight(), 0);
        const bool split = room > 0 && opening > room && !breaks && SplitTallFirstRow(*table, below);
        if (room > 0 && (table->SplitAtHeight(int(std::min<long long>(room, INT_MAX))) || split)) {
            body.ReformatParagraph(body.FindLineAt(p), TRUE, p);
            return true;
        }
    }
    return false;
}

} // namespace

const std::vector<CFrame*>& CTextBody::ChainFrames() const
{
    // Pages are looked up by index once a line or a block: walking the chain for each made a
    // long document's layout quadratic in its pages.
    const unsigned long long now = ChainLink::Changes();
    if (chainWalkedAt == now)
        return chainFrames;
    // Links of other chains changed only: this one is as it was walked.
    if (chainWalkedAt != 0 && chainOwnAt == chainChanges && chainUnownedAt == ChainLink::UnownedChanges()) {
        chainWalkedAt = now;
        return chainFrames;
    }
    // Each walk has a number of its own, which the frames it found keep with their places.
    static unsigned walks = 0;
    chainWalk = ++walks;
    chainFrames.clear();
    for (CFrame* f = firstFrame; f; f = f->next) {
        f->chainPlace = INT(chainFrames.size());
        f->chainPlaceAt = chainWalk;
        chainFrames.push_back(f);
    }
    chainWalkedAt = now;
    chainOwnAt = chainChanges;
    chainUnownedAt = ChainLink::UnownedChanges();
    return chainFrames;
}

void ChainLink::Changed() const
{
    if (m_owner && *m_owner)
        ++(*m_owner)->chainChanges;
    else
        ++UnownedChanges();
}

void CTextBody::NoteChainFrameAppended(CFrame* frame, unsigned long long changesBefore) const
{
    // Only the one link changed since the chain was walked: it grows by the frame.
    if (chainWalkedAt != changesBefore || ChainLink::Changes() != changesBefore + 1 || !frame || frame->next ||
        (chainFrames.empty() ? firstFrame.get() != frame : chainFrames.back()->next.get() != frame))
        return;
    frame->chainPlace = INT(chainFrames.size());
    frame->chainPlaceAt = chainWalk;
    chainFrames.push_back(frame);
    chainWalkedAt = ChainLink::Changes();
    chainOwnAt = chainChanges;
    chainUnownedAt = ChainLink::UnownedChanges();
}

int CTextBody::FindChainIndex(const CFrame* frame) const
{
    const std::vector<CFrame*>& chain = ChainFrames();
    if (frame && frame->chainPlaceAt == chainWalk && frame->chainPlace >= 0 && size_t(frame->chainPlace) < chain.size() &&
        chain[size_t(frame->chainPlace)] == frame)
        return frame->chainPlace;
    return int(chain.size());
}

CFrame* CTextBody::GetChainFrame(int i) const
{
    const std::vector<CFrame*>& chain = ChainFrames();
    return i < 0 || size_t(i) >= chain.size() ? nullptr : chain[size_t(i)];
}

int CTextBody::GetChainFrameCount() const { return int(ChainFrames().size()); }

int CTextBody::BlockFirstLine(int k) const
{
    const int last = columnBlocks.GetCount() - 1;
    k = std::clamp(k, 0, last);
    if (k < last && columnBlocks[k].Columns() == 0)
        ++k;
    return columnBlocks[k].firstLine[0];
}

char16_t CTextBody::GetCharBeforeBlock(int k) const
{
    if (k < 0 || k >= columnBlocks.GetCount() - 1)
        return 0;
    const int line = BlockFirstLine(k + 1);
    if (line < 0 || line >= lines.GetCount())
        return 0;
    const int s = lines[line].start;
    return s > 0 ? text[s - 1] : 0;
}

BOOL CTextBody::CanMergeBlocks(int k) const
{
    if (k < 0 || k + 1 >= columnBlocks.GetCount() - 1)
        return FALSE;
    const ColumnBlock& a = columnBlocks[k];
    const ColumnBlock& b = columnBlocks[k + 1];
    if (b.count & kColumnBlockKeptStart)
        return FALSE;
    if (kind == FrameBody) {
        if (a.Columns() != b.Columns() || a.separator != b.separator || a.equalWidths != b.equalWidths)
            return FALSE;
    } else if (!b.SameLayout(a)) {
        return FALSE;
    }
    const char16_t before = GetCharBeforeBlock(k);
    if (before == 12 || before == 8) {
        const char16_t at = b.start < GetTextLength() ? text[b.start] : 0;
        return at == 12 || at == 8 || a.start == b.start;
    }
    return TRUE;
}

namespace {

// The height of the notes whose references lie in [from, to).
INT NotesBetween(const CTextBody& body, int from, int to)
{
    INT height = 0;
    std::vector<GFootNote*> notes;
    for (int k = body.LowerBoundField(from); k < body.fields.GetCount() && body.fields[k]->m_nPos < to; ++k) {
        GField* field = body.fields[k];
        if (field->m_nKind == GField::FootNote) {
            if (CTextBody* note = field->GetNoteBody(); note && note->firstFrame)
                height += note->firstFrame->GetHeight();
            continue;
        }
        // A table's cells' notes go with the rows the table object shows.
        if (field->m_nKind != GField::Table)
            continue;
        notes.clear();
        GFootNote::AppendNotesAt(field, notes);
        for (GFootNote* n : notes)
            if (CTextBody* note = n->GetNoteBody(); note && note->firstFrame)
                height += note->firstFrame->GetHeight();
    }
    return height;
}

INT NotesOfLine(const CTextBody& body, int line)
{
    const int end = line + 1 < body.lines.GetCount() ? body.lines[line + 1].start : INT_MAX;
    return NotesBetween(body, body.lines[line].start, end);
}

// The room the notes of page i's text before pos take from it.
LONGLONG PageNotesBefore(CTextBody& body, int i, int pos)
{
    if (body.kind != CTextBody::MainText || !body.document || !body.fields.GetCount() || !body.frameStarts.GetCount())
        return 0;
    const int first = body.frameStarts[std::clamp(i, 0, body.frameStarts.GetCount() - 1)];
    const INT notes = NotesBetween(body, body.columnBlocks[first].start, pos);
    return notes > 0 ? body.document->GetFootnoteSpaceFor(body.document->FindSectionAt(body.columnBlocks[first].start), notes)
                     : 0;
}

// The room the notes of page i's blocks up to block j take from its text.
LONGLONG PageNotesThrough(CTextBody& body, int i, int j)
{
    if (body.kind != CTextBody::MainText || !body.document || !body.fields.GetCount() || !body.frameStarts.GetCount())
        return 0;
    const int first = body.frameStarts[std::clamp(i, 0, body.frameStarts.GetCount() - 1)];
    const int end = j + 1 < body.columnBlocks.GetCount() ? body.columnBlocks[j + 1].start : INT_MAX;
    const INT notes = NotesBetween(body, body.columnBlocks[first].start, end);
    return body.document->GetFootnoteSpaceFor(body.document->FindSectionAt(body.columnBlocks[first].start), notes);
}

} // namespace

void CTextBody::GetFramePageRect(RECT& out, int page, BOOL inner, int n) const
{
    out = RECT{};
    if (CFrame* f = GetChainFrame(n))
        f->GetPageRect(page, out, inner);
}

void CTextBody::GetFrameTextAreaRect(int page, int n, RECT& out) const
{
    GetFramePageRect(out, page, TRUE, n);
    CFrame* f = GetChainFrame(n);
    if (PageFormat* format = f ? f->GetPageFormat() : nullptr)
        OffsetRect(&out, -format->LeftMargin(), -format->TopMargin());
}

int CTextBody::GetFirstColumnsHeight(int a, int b) const
{
    const int blocks = columnBlocks.GetCount();
    if (b < 0)
        b = a + 1;
    a = std::max(a, 0);
    b = std::min(b, blocks - 1);
    const int lastLine = lines.GetCount() - 1;
    LONGLONG sum = 0;
    for (int k = a; k < b; ++k) {
        const ColumnBlock& block = columnBlocks[k];
        const int first = std::clamp<int>(block.firstLine[0], 0, lastLine);
        int end = block.Columns() < 2 ? columnBlocks[k + 1].firstLine[0] : block.firstLine[1];
        if (end < 0)
            end = first + 1;
        end = std::clamp(end, 0, lastLine);
        sum += lines[end].top - lines[first].top;
    }
    return int(std::clamp<LONGLONG>(sum, INT_MIN, INT_MAX));
}

void CTextBody::MoveBlockTop(int t, int b)
{
    if (b < 0 || b >= columnBlocks.GetCount())
        return;
    const INT d = t - columnBlocks[b].top;
    if (d == 0)
        return;
    for (int k = b; k < columnBlocks.GetCount(); ++k)
        columnBlocks[k].top += d;
}

namespace {

// The frame of page i. Past the main text's chain the last frame stands for the pages still to
// come, so that one pass finds them all: taking them as unlimited found one page a pass, and a
// long text was laid out again for every page.
CFrame* RoomFrame(const CTextBody& b, int i)
{
    if (i < 0)
        return nullptr;
    const std::vector<CFrame*>& chain = b.ChainFrames();
    if (chain.empty())
        return nullptr;
    if (size_t(i) < chain.size())
        return chain[size_t(i)];
    return b.kind == CTextBody::MainText ? chain.back() : nullptr;
}

} // namespace

int CTextBody::GetSpaceOnPage(int i, int j)
{
    // Only the main text and text frames break at their frames' ends (FitLinesInBlock): a cell,
    // header, footer or note takes the room its lines need, so its frame's page need not be
    // looked for (finding it walks the pages, for every cell of every table).
    if (kind != MainText && kind != FrameBody && kind != FootnoteBody)
        return INT_MAX;
    // A note breaks only where its frame on one page ends and one on the next goes on with it.
    if (kind == FootnoteBody && i >= GetChainFrameCount() - 1)
        return INT_MAX;
    CFrame* F = RoomFrame(*this, i);
    if (!F)
        return INT_MAX;
    // A page's footnotes are taken from its room line by line, as their references join it.
    INT H = F->maxHeight + F->noteSpace;
    // Without a limit of its own the frame may take what its page leaves it.
    if (F->maxHeight < 1)
        H = F->GetAvailableHeight();
    const int startBlock = frameStarts[std::min(i, frameStarts.GetCount() - 1)];
    LONGLONG space = LONGLONG(columnBlocks[startBlock].top) + H - columnBlocks[j].top - 2LL * F->vPadding;
    // The notes that go on from the pages before stand at this page's foot.
    if (kind == MainText && document)
        space -= document->GetCarriedNoteSpace(i);
    // A note's frame keeps 4 above and below its lines, and a line may run 10 past the room.
    if (kind == FootnoteBody)
        space -= 18;
    return INT(std::clamp<LONGLONG>(space, INT_MIN, INT_MAX));
}

int CTextBody::FitLinesInBlock(int j, int h, int i, BOOL stopAtFrame, BYTE* columnsUsed, INT* tallest)
{
    if (columnsUsed)
        *columnsUsed = 0;
    if (tallest)
        *tallest = 0;
    int x = columnBlocks[j].firstLine[0];
    const int end = j + 1 < columnBlocks.GetCount() ? columnBlocks[j + 1].firstLine[0] : lines.GetCount() - 1;
    if (kind != MainText && kind != FrameBody && kind != FootnoteBody)
        return end;
    if ((kind == FrameBody || kind == FootnoteBody) && i >= GetChainFrameCount() - 1)
        return end;
    int borderSpace = 0;
    for (int g = 0; g < borderGroups.GetCount(); ++g) {
        const int first = FindLineAt(borderGroups[g].start);
        if (first < x)
            continue;
        if (first == x)
            borderSpace = BorderSideWidth(borderGroups[g], 4) + 25;
        break;
    }
    CFrame* F = RoomFrame(*this, i);
    // The notes of the page's earlier blocks, then of each line taken, leave less room.
    const bool withNotes = stopAtFrame && kind == MainText && document && fields.GetCount() && frameStarts.GetCount();
    const int pageBlock = withNotes ? frameStarts[std::clamp(i, 0, frameStarts.GetCount() - 1)] : 0;
    const int section = withNotes ? document->FindSectionAt(columnBlocks[pageBlock].start) : 0;
    INT notes = withNotes && pageBlock < j ? NotesBetween(*this, columnBlocks[pageBlock].start, columnBlocks[j].start) : 0;
    const int columns = std::max(1, std::min(columnBlocks[j].Columns(), 6));
    // Word lets the space after of a page's last paragraph run past the page's foot, where it is
    // dropped: a paragraph that fits without it stays on the page.
    const bool footSpace = document && document->ownHeaderHeights;
    // Where the objects that take their column's whole width are anchored, in text order: a
    // line without one takes no band (looking for bands line by line walked every object of
    // the body, and worked out the line's page, for each line).
    std::vector<int> fullWidth;
    for (int k = 0; k < drawingAnchors.GetCount(); ++k)
        if (const CWPlaceHolder* holder = drawingAnchors[k];
            holder && holder->anchor && holder->mode == CWPlaceHolder::FloatingFree)
            fullWidth.push_back(holder->anchor->m_nPos);
    std::sort(fullWidth.begin(), fullWidth.end());
    auto anchorsFullWidth = [&](int line) {
        const int from = lines[line].start;
        const int to = line + 1 < lines.GetCount() - 1 ? lines[line + 1].start : GetTextLength() - 1;
        const auto at = std::lower_bound(fullWidth.begin(), fullWidth.end(), from);
        return at != fullWidth.end() && *at < to;
    };
    int visited = 0;
    for (int c = 0; c < columns && x < end; ++c) {
        columnBlocks[j].firstLine[c] = x;
        const int top0 = lines[x].top;
        ++visited;
        if (stopAtFrame && !F)
            break;
        if (withNotes)
            notes += NotesOfLine(*this, x);
        // A column always takes its first line, so that pagination ends.
        const int columnFirst = x;
        while (true) {
            // A full-width object anchored in the line takes the rest of the column: the line
            // starts the next one. A column's first line stays, so a line pushed on is not pushed
            // again on the next pass while its object follows it.
            if (x > columnFirst && anchorsFullWidth(x)) {
                ObjectBands bands(this);
                bands.CollectForLine(x);
                if (bands.HitsLine(x))
                    break;
            }
            if (x + 1 >= end) {
                x = end;
                break;
            }
            const int bottom = lines[x + 1].top + lines[x + 1].height - (footSpace ? SpaceAfterOfLine(x + 1) : 0);
            const INT more = withNotes ? notes + NotesOfLine(*this, x + 1) : 0;
            const LONGLONG taken = withNotes ? document->GetFootnoteSpaceFor(section, more) : 0;
            if (LONGLONG(bottom) - top0 + taken > LONGLONG(h) - borderSpace + 10 ||
                (stopAtFrame && (kind == FrameBody || kind == FootnoteBody) && F && F->maxHeight > 0 &&
                 bottom - top0 >= F->maxHeight)) {
                ++x;
                x = KeepWidowsAndOrphans(x, columnFirst);
                break;
            }
            notes = more;
            ++x;
        }
        if (tallest)
            *tallest = std::max<INT>(*tallest, lines[x].top - top0);
    }
    if (columnsUsed)
        *columnsUsed = BYTE(visited);
    return x;
}

int CTextBody::SpaceAfterOfLine(int x) const
{
    const int para = FindParagraphOfLine(x);
    if (para < 0 || x + 1 >= lines.GetCount())
        return 0;
    const int next = para + 1 < paragraphs.GetCount() ? paragraphs[para + 1].firstLine : lines.GetCount() - 1;
    const GParaStyle& F = GetParaStyle(para);
    // The line breaker adds it to the paragraph's last line only.
    if (x + 1 != next || !F.m_nSpaceAfter.defined)
        return 0;
    return std::clamp<int>(F.m_nSpaceAfter.value, 0, std::max<int>(lines[x].height, 0));
}

int CTextBody::KeepWidowsAndOrphans(int x, int columnFirst) const
{
    const int para = FindParagraphOfLine(x);
    if (para < 0 || para + 1 >= paragraphs.GetCount() || !GetParaStyle(para).HasWidowControl())
        return x;
    const int first = paragraphs[para].firstLine;
    const int end = std::min(paragraphs[para + 1].firstLine, lines.GetCount() - 1);
    if (x <= first || x >= end || GetTableFieldAt(lines[first].start))
        return x;
    // One line alone at the next column's head takes a second one with it; one left alone at
    // this column's foot goes on with the rest. A column keeps its first line whatever.
    int kept = x;
    if (end - kept == 1)
        --kept;
    if (kept - first == 1)
        kept = first;
    return kept > columnFirst ? kept : x;
}

int CTextBody::BalanceColumns(int j, int h)
{
    const int c0 = BlockFirstLine(j);
    const int d = FitLinesInBlock(j, h, frameStarts.GetCount() - 1, FALSE);
    // The block's first paragraph breaks again for the columns its lines were just given: a
    // line that changed column has another width. One column changes no line's width, and
    // breaking a long paragraph again at every page made its layout quadratic.
    const bool columns = j < columnBlocks.GetCount() - 1 && columnBlocks[j].Columns() > 1;
    if (columns && c0 >= 0 && c0 < lines.GetCount() - 1)
        ReformatParagraph(c0, TRUE, d >= lines.GetCount() - 1 ? GetTextLength() - 1 : lines[d].start);
    if (j >= columnBlocks.GetCount() - 1)
        return 0;
    int e = BlockFirstLine(j + 1);
    if (e < 0)
        e = c0 + 1;
    const int n = columnBlocks[j].Columns();
    if (n <= 1)
        return lines[e].top - lines[c0].top;
    const int target = std::min((lines[e].top - lines[c0].top) / n, h);
    int result = target;
    int s = c0, k = 1;
    for (int x = c0; x < e && k < n; ++x) {
        if (lines[x].top - lines[s].top >= target) {
            const int start = lines[x].top - lines[s].top > h && x - 1 > s ? x - 1 : x;
            result = std::max(result, lines[start].top - lines[s].top);
            columnBlocks[j].firstLine[k] = start;
            ++k;
            s = start;
        }
    }
    result = std::max(result, lines[e].top - lines[s].top);
    for (int c = k; c < 6; ++c)
        columnBlocks[j].firstLine[c] = -1;
    return result;
}

void CTextBody::SplitBlockAtPageEnd(int j, int i, int h)
{
    if (kind != MainText && kind != FrameBody && kind != FootnoteBody)
        return;
    if ((kind == FrameBody || kind == FootnoteBody) && i >= GetChainFrameCount() - 1)
        return;
    BYTE used = 0;
    INT tallest = 0;
    const int e = FitLinesInBlock(j, h, i, TRUE, &used, &tallest);
    for (int c = std::max<int>(used, 1); c < 6; ++c)
        columnBlocks[j].firstLine[c] = -1;
    const int g = j + 1 < columnBlocks.GetCount() ? columnBlocks[j + 1].firstLine[0] : lines.GetCount() - 1;
    if (e >= g) {
        columnBlocks[j + 1].top = columnBlocks[j].top + tallest;
        return;
    }
    ColumnBlock block = InitColumnBlock(columnBlocks[j], lines[e].start, e);
    block.top = columnBlocks[j].top + tallest;
    columnBlocks.InsertAt(j + 1, block);
    frameStarts.InsertAt(std::min(i + 1, frameStarts.GetCount()), j + 1);
    // The lines moved on to the next frame of a text frame's chain break for its width.
    if (kind == FrameBody)
        FitBlockToChainFrame(j + 1, i + 1, g);
}

void CTextBody::FitBlockToChainFrame(int block, int frame, int endLine)
{
    CFrame* f = GetChainFrame(frame);
    if (!f || block < 0 || block >= columnBlocks.GetCount() - 1)
        return;
    RECT area{};
    f->CalcRect(-1, area, TRUE);
    const INT width = std::max<INT>(0, area.right - area.left);
    ColumnBlock& b = columnBlocks[block];
    INT before[6];
    for (int c = 0; c < 6; ++c)
        before[c] = b.columns[c][0];
    ScaleColumnWidths(block, block + 1, width);
    bool changed = false;
    for (int c = 0; c < 6; ++c)
        changed = changed || before[c] != columnBlocks[block].columns[c][0];
    // Lines broken for the old widths only: nothing to do when the widths stayed.
    const int first = BlockFirstLine(block);
    const int last = lines.GetCount() - 1;
    if (!changed || first < 0 || first >= last)
        return;
    const int end = endLine < 0 ? last - 1 : std::clamp(endLine - 1, first, last - 1);
    ReformatRange(lines[first].start, lines[end].start + 1, TRUE, FALSE, FALSE);
}

int& CTextBody::PaginationPassesForTesting()
{
    static int passes = 0;
    return passes;
}

int CTextBody::Paginate(int a)
{
    if (document && document->loadDepth > 0)
        return a;
    a = std::clamp(a, 0, std::max(columnBlocks.GetCount() - 2, 0));
    // Frames are added after a pass until they suffice.
    for (int pass = 0; pass < 100000; ++pass) {
        ++PaginationPassesForTesting();
        const int framesBefore = frameStarts.GetCount();
        const ColumnBlock saved = columnBlocks[a];
        int from = a > 0 ? a - 1 : a;
        for (int m = columnBlocks.GetCount() - 3; m >= from; --m)
            if (CanMergeBlocks(m))
                columnBlocks.RemoveAt(m + 1);
        from = std::min(from, columnBlocks.GetCount() - 2);
        // The frame that holds block `from`.
        int i = 0;
        for (int k = 0; k + 1 < frameStarts.GetCount(); ++k)
            if (frameStarts[k] <= from)
                i = k;
        while (frameStarts.GetCount() > i + 2)
            frameStarts.RemoveAt(i + 1);
        if (frameStarts.GetCount() < i + 2)
            frameStarts.Append(0);
        frameStarts[frameStarts.GetCount() - 1] = columnBlocks.GetCount() - 1;
        from = std::max(from, frameStarts[i]);
        // A text frame's columns fill the frame the block starts in.
        if (kind == FrameBody)
            FitBlockToChainFrame(from, i);
        // The clipboard document keeps its tables whole: they are fitted where they are pasted.
        const bool tables = (kind == MainText || kind == FrameBody) && !IsClipboardDocument(document);
        // Later passes only add pages: the parts made so far stay, the last one splits on.
        if (tables && pass == 0)
            JoinTables(*this, columnBlocks[from].start);
        for (int j = from; j < columnBlocks.GetCount() - 1; ++j) {
            const int avail = GetSpaceOnPage(i, j);
            frameStarts[frameStarts.GetCount() - 1] = columnBlocks.GetCount() - 1;
            const int count = frameStarts.GetCount();
            int used = BalanceColumns(j, avail);
            // A table splits where the room below its line ends; the rest goes to its next part.
            for (int guard = 0; tables && guard < 1000 && FitTablesInBlock(*this, j, avail, i); ++guard)
                used = BalanceColumns(j, avail);
            if (LONGLONG(avail) < LONGLONG(used) + PageNotesThrough(*this, i, j))
                SplitBlockAtPageEnd(j, i, avail);
            else
                columnBlocks[j + 1].top = columnBlocks[j].top + used;
            if (frameStarts.GetCount() > count) {
                ++i;
            } else {
                const char16_t before = GetCharBeforeBlock(j);
                if ((before == 12 || before == 8) && j < columnBlocks.GetCount() - 2) {
                    ++i;
                    frameStarts.InsertAt(i, j + 1);
                }
            }
            frameStarts[frameStarts.GetCount() - 1] = columnBlocks.GetCount() - 1;
        }
        const int last = columnBlocks.GetCount() - 1;
        if (a < last) {
            const ColumnBlock& now = columnBlocks[a];
            bool differs = now.start != saved.start || now.count != saved.count;
            for (int c = 0; c < 6 && !differs; ++c)
                differs = now.columns[c][0] != saved.columns[c][0] || now.columns[c][1] != saved.columns[c][1] ||
                          now.firstLine[c] != saved.firstLine[c];
            if (differs) {
                const int first = BlockFirstLine(a), next = BlockFirstLine(a + 1);
                AddRedrawLines(next == first ? next + 1 : next, first);
            } else if (frameStarts.GetCount() != framesBefore) {
                AddRedrawLines(std::max(lines.GetCount() - 1, 1), 0);
            }
        }
        frameStarts[frameStarts.GetCount() - 1] = last;
        contentHeight = columnBlocks[last].top;
        if (kind != MainText)
            return a;
        const int n = GetChainFrameCount();
        const int pages = frameStarts.GetCount() - 1;
        if (n < pages && firstFrame) {
            // Every page this pass found gets its frame before the next pass (one frame a pass
            // laid the whole text out again for each page).
            int made = 0;
            CFrame::BatchPageNames(TRUE);
            for (int k = n; k < pages && firstFrame->AppendChainFrame(); ++k)
                ++made;
            CFrame::BatchPageNames(FALSE);
            if (made == 0)
                return a;
            // The pages before the new ones keep their places while their section's text area
            // and headers stand: walking them all again for each page added made a long text's
            // layout grow with the square of its pages.
            if (document)
                document->LayoutHeadersFooters(0, n);
            continue;
        }
        if (pages < n)
            RemovePageFramesFrom(*this, std::max(pages, 1));
        for (int k = LowerBoundField(columnBlocks[std::min(a, columnBlocks.GetCount() - 1)].start); k < fields.GetCount(); ++k)
            if (fields[k]->m_nKind == GField::Table)
                static_cast<GFieldTable*>(fields[k])->UpdateLayout();
        return a;
    }
    return a;
}

BOOL CTextBody::GetFrameLines(int frame, int& first, int& end) const
{
    if (frame < 0 || frame + 1 >= frameStarts.GetCount())
        return FALSE;
    first = BlockFirstLine(frameStarts[frame]);
    end = BlockFirstLine(frameStarts[frame + 1]);
    if (frameStarts[frame + 1] >= columnBlocks.GetCount() - 1)
        end = lines.GetCount() - 1;
    return first >= 0 && end > first;
}
