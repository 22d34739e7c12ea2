#include "apps/qvwrite/fields/FieldTable.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// Changes that pagination makes to a table's parts are neither undone nor re-laid out on the
// spot: the caller lays the paragraph out afterwards.
class QuietChange {
public:
    explicit QuietChange(CWDocument* doc) : m_doc(doc)
    {
        if (!m_doc)
            return;
        m_record = m_doc->recordUndo;
        m_doc->recordUndo = 0;
        ++m_doc->loadDepth;
    }
    ~QuietChange()
    {
        if (!m_doc)
            return;
        --m_doc->loadDepth;
        m_doc->recordUndo = m_record;
    }
    QuietChange(const QuietChange&) = delete;
    QuietChange& operator=(const QuietChange&) = delete;

private:
    CWDocument* m_doc;
    INT m_record = 0;
};

// The parts of a table come and go as the pages change, not as the user edits: the caret, the
// selection and the typing format stay with the text around them (a part's removal took the
// caret to it, and one added before the caret left it behind: typing at the end of a text
// after a long table went in one place, each character before the last).
class KeepCaret {
public:
    explicit KeepCaret(CTextBody* body) : m_body(body)
    {
        if (!m_body)
            return;
        m_caret = m_body->caretPos;
        m_selStart = m_body->selStart;
        m_selEnd = m_body->selEnd;
        m_pending = m_body->pendingActive;
        m_pendingFormat = m_body->pendingFormat;
    }
    ~KeepCaret()
    {
        if (!m_body)
            return;
        m_body->SetSelection(m_selStart, m_selEnd);
        m_body->SetCaret(m_caret);
        m_body->pendingActive = m_pending;
        m_body->pendingFormat = m_pendingFormat;
    }
    KeepCaret(const KeepCaret&) = delete;
    KeepCaret& operator=(const KeepCaret&) = delete;

    // One character went at pos, or came there.
    void Removed(int pos) { Shift(pos, -1, false); }
    void Inserted(int pos) { Shift(pos, 1, true); }

private:
    void Shift(int pos, int by, bool atToo)
    {
        for (int* at : {&m_caret, &m_selStart, &m_selEnd})
            if (*at > pos || (atToo && *at == pos))
                *at += by;
    }
    CTextBody* m_body;
    int m_caret = 0, m_selStart = 0, m_selEnd = 0;
    INT m_pending = 0;
    GFontStyle m_pendingFormat;
};

// The texts of the cells that cover a row, in the order of its items (a cell that began in a row
// above stands where its reference does): none unless every one is a cell with a text.
std::vector<std::pair<CTableItemCell*, CWTableCellContent*>> RowTexts(const TableRow& row)
{
    std::vector<std::pair<CTableItemCell*, CWTableCellContent*>> cells;
    for (CTableItem* item : row.m_items) {
        CTableItemCell* cell = item->GetCell();
        auto* content = cell ? dynamic_cast<CWTableCellContent*>(cell->GetContent()) : nullptr;
        const CTextBody* body = content ? content->GetBody() : nullptr;
        if (!body || body->lines.GetCount() < 2)
            return {};
        cells.emplace_back(cell, content);
    }
    return cells;
}

// What a cell's height holds besides its text.
int TextInsets(const CWTableCellContent& content)
{
    const RECT in = content.GetInsets();
    return int(in.top + in.bottom) + 2 * CWTableCellContent::FrameVMargin;
}

// Heights in a cell's text, from the top of its first line.
int TextEnd(const CTextBody& text)
{
    const int last = std::max(0, text.lines.GetCount() - 2);
    return LineDistance(text.lines[0], text.lines[last]) + text.lines[last].height;
}

// The spans (top, bottom) a page must not cut through, `offset` below the text's top: its
// lines, and for a line that is a table the lines of that table's cells, so that the table
// breaks between its rows or its cells' lines.
void CollectSpans(const CTextBody& text, int offset, std::vector<std::pair<int, int>>& spans, int depth)
{
    const int count = text.lines.GetCount();
    for (int l = 0; l + 1 < count; ++l) {
        const LineRecord& line = text.lines[l];
        // Where the line is drawn, by the exact tops; it reaches its whole height down, so a
        // break never stands where a line's rounded height runs into the next line.
        const int top = offset + LineDistance(text.lines[0], line);
        const int bottom = top + line.height;
        auto* nested = depth < 8 ? dynamic_cast<GFieldTable*>(text.GetTableFieldAt(line.start)) : nullptr;
        if (!nested || !nested->m_pTable) {
            spans.emplace_back(top, bottom);
            continue;
        }
        int y = top;
        for (int r = nested->m_nFirstRow; r <= nested->GetLastShownRow(); ++r) {
            const TableRow& row = *nested->m_pTable->GetRow(r);
            for (CTableItem* item : row.m_items) {
                auto* content = item->m_nKind == CTableItem::RealCell
                                    ? dynamic_cast<CWTableCellContent*>(static_cast<CTableItemCell*>(item)->GetContent())
                                    : nullptr;
                const CTextBody* cell = content ? content->GetBody() : nullptr;
                if (!cell || cell->lines.GetCount() < 2)
                    continue;
                const int before = int(spans.size());
                CollectSpans(*cell, y + int(content->GetInsets().top) + CWTableCellContent::FrameVMargin, spans, depth + 1);
                // A cell spanning rows below keeps its text whole.
                if (item->GetRowSpan() > 1 && int(spans.size()) > before) {
                    const int from = spans[size_t(before)].first, to = spans.back().second;
                    spans.resize(size_t(before));
                    spans.emplace_back(from, to);
                }
            }
            y += row.m_nHeight;
        }
        // Whatever stands below the rows (spacing of the line) breaks nowhere.
        if (y < top + line.height)
            spans.emplace_back(y, top + line.height);
    }
}

// Where the text goes on when a page shows it from `from` in room: the lowest height within
// the room that no line crosses (each line ends above it or starts at or below it); `from`
// when the first line does not fit, the text's end when all of it does.
int TextBreak(const CTextBody& text, int from, int room)
{
    const int end = TextEnd(text);
    if (LONGLONG(from) + room >= end)
        return end;
    std::vector<std::pair<int, int>> spans;
    CollectSpans(text, 0, spans, 0);
    int at = from + room;
    for (bool moved = true; moved && at > from;) {
        moved = false;
        for (const auto& [top, bottom] : spans)
            if (top < at && at < bottom) {
                at = top;
                moved = true;
            }
    }
    return std::max(at, from);
}

// What a cell's height holds above its text.
int TopInset(const CWTableCellContent& content) { return int(content.GetInsets().top) + CWTableCellContent::FrameVMargin; }

// Where a part shows a cell's text: the height in the part (from its first row's top) where the
// text is drawn from, its top inset below it, and the height in the text the part shows it from.
struct CellPlace {
    int top = 0;
    int from = 0;
};

// tops: the tops in the part of its rows from the first on.
CellPlace PlaceOf(const GFieldTable& part, CTableItemCell* cell, const std::vector<int>& tops)
{
    const int first = part.m_nFirstRow;
    const int own = part.m_pTable->IndexOfRow(cell->m_pRow);
    if (own > first && size_t(own - first) < tops.size())
        return {tops[size_t(own - first)], 0};
    // A cell that covers the first row goes on from where the part before left it.
    const TableRow& row = *part.m_pTable->GetRow(first);
    for (size_t k = 0; k < row.m_items.size() && k < part.m_firstRowFrom.size(); ++k)
        if (row.m_items[k]->GetCell() == cell)
            return {-part.m_firstRowFrom[k], part.m_firstRowFrom[k]};
    return {};
}

// The heights of the rows a cell covers below row r.
int BelowInSpan(const CTable& table, CTableItemCell* cell, int r)
{
    const int last = table.IndexOfRow(cell->GetLastRow());
    int height = 0;
    for (int k = r + 1; k <= last && k < table.GetRowCount(); ++k)
        height += table.GetRow(k)->m_nHeight;
    return height;
}

// Where each cell that covers row r goes on in the part after, when this part ends at the row's
// top, `top` in the part: the height in its text where its shown lines end (0 for a cell that
// starts in the row). Empty when every cell starts in the row.
std::vector<INT> SpansGoOn(const GFieldTable& part, int r, const std::vector<int>& tops)
{
    const CTable& table = *part.m_pTable;
    const TableRow& row = *table.GetRow(r);
    const bool spans = std::any_of(row.m_items.begin(), row.m_items.end(),
                                   [&](CTableItem* item) { return table.IndexOfRow(item->GetCell()->m_pRow) < r; });
    if (!spans || tops.size() < size_t(r - part.m_nFirstRow) + 1)
        return {};
    const int top = tops[size_t(r - part.m_nFirstRow)];
    std::vector<INT> goesOn;
    for (CTableItem* item : row.m_items) {
        CTableItemCell* cell = item->GetCell();
        auto* content = dynamic_cast<CWTableCellContent*>(cell->GetContent());
        const CTextBody* text = content ? content->GetBody() : nullptr;
        if (table.IndexOfRow(cell->m_pRow) >= r || !text || text->lines.GetCount() < 2) {
            goesOn.push_back(0);
            continue;
        }
        const CellPlace place = PlaceOf(part, cell, tops);
        const int end = top - place.top - TextInsets(*content);
        goesOn.push_back(std::max(TextBreak(*text, place.from, end - place.from), place.from));
    }
    return goesOn;
}

} // namespace

GFieldTable::GFieldTable(CTextBody* body, int pos, CTable* table, int firstRow)
    : GField(body, pos), m_pTable(table), m_nFirstRow(std::max(firstRow, 0))
{
    m_nKind = Table;
    if (m_pTable)
        m_pTable->AddRef();
}

GFieldTable::GFieldTable(const GFieldTable& source, CTextBody* body) : GField(source)
{
    m_nFirstRow = source.m_nFirstRow;
    m_nLastRow = source.m_nLastRow;
    m_nLastRowCut = source.m_nLastRowCut;
    m_firstRowFrom = source.m_firstRowFrom;
    m_bFirstRowStarts = source.m_bFirstRowStarts;
    if (body && source.m_pTable) {
        m_pBody = body;
        m_pTable = source.m_pTable->Clone(body);
        return;
    }
    // The copy shares the table but not the chain of parts: a copy kept for undo must not point
    // at a part that may be gone when it comes back.
    m_pTable = source.m_pTable;
    if (m_pTable)
        m_pTable->AddRef();
}

GFieldTable::~GFieldTable()
{
    if (m_pTable)
        m_pTable->Release();
}

GField* GFieldTable::Duplicate() const { return new GFieldTable(*this, nullptr); }

std::vector<CTextBody*> TableCellBodies(const CTextBody& body)
{
    std::vector<CTextBody*> cells;
    for (int i = 0; i < body.fields.GetCount(); ++i) {
        if (body.fields[i]->m_nKind != GField::Table)
            continue;
        const auto* table = static_cast<const GFieldTable*>(body.fields[i]);
        if (!table->m_pTable || table->m_nFirstRow > 0)
            continue;
        for (TableRow* row : table->m_pTable->m_rows)
            for (CTableItem* item : row->m_items)
                if (item->m_nKind == CTableItem::RealCell)
                    if (CTableCellContent* content = static_cast<CTableItemCell*>(item)->GetContent())
                        if (CTextBody* cell = content->GetBody(); cell && cell != &body)
                            cells.push_back(cell);
    }
    return cells;
}

GFieldTable* GFieldTable::AppendTo(CTextBody* body, CTable* table)
{
    if (!body || !table)
        return nullptr;
    auto* field = new GFieldTable(body, body->GetTextLength() - 3, table, 0);
    body->InsertField(field, FALSE);
    field->ReformatCells();
    return field;
}

int GFieldTable::GetLastShownRow() const
{
    if (!m_pTable)
        return -1;
    const int last = m_pTable->GetRowCount() - 1;
    return m_nLastRow < 0 || m_nLastRow > last ? last : m_nLastRow;
}

int GFieldTable::GetShownHeight() const
{
    if (!m_pTable)
        return 0;
    int height = GetRepeatedHeight();
    for (int r = m_nFirstRow; r <= GetLastShownRow(); ++r)
        height += GetShownRowHeight(r);
    return height;
}

int GFieldTable::GetFirstRowHeight() const
{
    return m_pTable && m_nFirstRow < m_pTable->GetRowCount() ? GetRowRest(m_nFirstRow) : 0;
}

int GFieldTable::GetRepeatedRows() const
{
    if (!m_pTable || m_nFirstRow <= 0)
        return 0;
    const int rows = m_pTable->GetRowCount();
    int run = 0;
    while (run < rows && m_pTable->GetRow(run)->m_bRepeatHeader)
        ++run;
    // A part that starts inside the heading rows shows them as rows of its own.
    return run <= m_nFirstRow ? run : 0;
}

int GFieldTable::GetRepeatedHeight() const
{
    int height = 0;
    for (int r = 0, n = GetRepeatedRows(); r < n; ++r)
        height += m_pTable->GetRow(r)->m_nHeight;
    return height;
}

int GFieldTable::GetShownRowHeight(int r) const
{
    if (!m_pTable || r < 0 || r >= m_pTable->GetRowCount())
        return 0;
    return r == m_nLastRow && m_nLastRowCut >= 0 ? m_nLastRowCut : GetRowRest(r);
}

int GFieldTable::GetRowRest(int r) const
{
    if (!m_pTable || r < 0 || r >= m_pTable->GetRowCount())
        return 0;
    const TableRow& row = *m_pTable->GetRow(r);
    if (r == m_nFirstRow && !m_firstRowFrom.empty()) {
        // A row that starts here below cells merged down into it keeps a set height.
        if (m_bFirstRowStarts && row.m_nRule == TableRow::Exact)
            return row.m_nHeight;
        const auto cells = RowTexts(row);
        if (cells.size() == m_firstRowFrom.size()) {
            // What each cell has left to show, less what the rows below it in its span hold.
            int height = m_bFirstRowStarts && row.m_nRule == TableRow::AtLeast ? std::max<int>(row.m_nMinHeight, 1) : 1;
            for (size_t k = 0; k < cells.size(); ++k) {
                auto [cell, content] = cells[k];
                const bool own = m_bFirstRowStarts && cell->m_pRow == &row;
                const int need = own ? content->GetNeededHeight()
                                     : TextEnd(*content->GetBody()) - m_firstRowFrom[k] + TextInsets(*content);
                height = std::max(height, need - BelowInSpan(*m_pTable, cell, r));
            }
            return height;
        }
    }
    return row.m_nHeight;
}

bool GFieldTable::FirstRowBreaksIn(int height) const
{
    if (!m_pTable || m_nFirstRow >= m_pTable->GetRowCount())
        return false;
    const TableRow& row = *m_pTable->GetRow(m_nFirstRow);
    // A row begun on the page before goes on breaking whatever its kind: it is taller than a page.
    const auto cells = row.m_nPageSplit == TableRow::SplitAnywhere || FirstRowBegun()
                           ? RowTexts(row)
                           : std::vector<std::pair<CTableItemCell*, CWTableCellContent*>>{};
    const LONGLONG room = LONGLONG(height) - GetRepeatedHeight();
    // A row not yet begun breaks only where its least height fits above the break.
    if (!FirstRowBegun() && row.m_nRule == TableRow::AtLeast && room < row.m_nMinHeight)
        return false;
    for (size_t k = 0; k < cells.size(); ++k) {
        const CellPlace place = PlaceOf(*this, cells[k].first, {0});
        const LONGLONG text = room - TextInsets(*cells[k].second);
        if (text > 0 && TextBreak(*cells[k].second->GetBody(), place.from, int(text)) > place.from)
            return true;
    }
    return false;
}

bool GFieldTable::TextFitsIn(int height) const
{
    if (!m_pTable || m_pTable->GetRowCount() == 0)
        return true;
    const int last = GetLastShownRow();
    std::vector<int> tops{0};
    for (int r = m_nFirstRow; r <= last; ++r)
        tops.push_back(tops.back() + GetShownRowHeight(r));
    const int repeated = GetRepeatedHeight();
    const GFieldTable* next = m_pNextPart;
    for (int r = m_nFirstRow; r <= last; ++r)
        for (CTableItem* item : m_pTable->GetRow(r)->m_items) {
            CTableItemCell* cell = item->GetCell();
            // Each cell once: in its own row, or in the first where it goes on from above.
            if (item->m_nKind != CTableItem::RealCell && (r != m_nFirstRow || m_pTable->IndexOfRow(cell->m_pRow) >= r))
                continue;
            auto* content = dynamic_cast<CWTableCellContent*>(cell->GetContent());
            const CTextBody* text = content ? content->GetBody() : nullptr;
            if (!text || text->lines.GetCount() < 2)
                continue;
            // The next part shows the cell's text on from where this one stops.
            int end = TextEnd(*text);
            if (next && next->m_nFirstRow <= m_pTable->IndexOfRow(cell->GetLastRow()) && next->m_nFirstRow < m_pTable->GetRowCount()) {
                const auto& items = m_pTable->GetRow(next->m_nFirstRow)->m_items;
                for (size_t k = 0; k < items.size() && k < next->m_firstRowFrom.size(); ++k)
                    if (items[k]->GetCell() == cell)
                        end = std::min<int>(end, next->m_firstRowFrom[k]);
            }
            const CellPlace place = PlaceOf(*this, cell, tops);
            if (end > place.from && LONGLONG(repeated) + place.top + TopInset(*content) + end > LONGLONG(height) + 10)
                return false;
        }
    return true;
}

namespace {

// What this part shows of the rows it breaks: the rest of its first row, the top of its last.
std::vector<TableRowSlice> SlicesOf(const GFieldTable& part)
{
    std::vector<TableRowSlice> slices;
    const CTable* table = part.m_pTable;
    if (!table)
        return slices;
    auto sliceOf = [&](int r) -> TableRowSlice& {
        if (slices.empty() || slices.back().row != r) {
            TableRowSlice& s = slices.emplace_back();
            s.row = r;
            s.height = part.GetShownRowHeight(r);
            const size_t n = table->GetRow(r)->m_items.size();
            s.from.assign(n, 0);
            s.to.assign(n, -1);
        }
        return slices.back();
    };
    const int first = part.m_nFirstRow, last = part.m_nLastRow;
    if (!part.m_firstRowFrom.empty() && first < table->GetRowCount() &&
        part.m_firstRowFrom.size() == table->GetRow(first)->m_items.size())
        sliceOf(first).from = part.m_firstRowFrom;
    if (last >= 0 && part.m_nLastRowCut >= 0 && last < table->GetRowCount()) {
        TableRowSlice& s = sliceOf(last);
        if (part.m_pNextPart && part.m_pNextPart->m_firstRowFrom.size() == s.to.size())
            s.to = part.m_pNextPart->m_firstRowFrom;
    }
    // A part that ends at a row's top with cells merged down across it: they end where the next
    // part goes on with them.
    const GFieldTable* next = part.m_pNextPart;
    if (last >= 0 && part.m_nLastRowCut < 0 && next && next->m_bFirstRowStarts && next->m_nFirstRow == last + 1 &&
        next->m_nFirstRow < table->GetRowCount()) {
        const auto& below = table->GetRow(next->m_nFirstRow)->m_items;
        if (below.size() == next->m_firstRowFrom.size()) {
            const auto& items = table->GetRow(last)->m_items;
            for (size_t k = 0; k < items.size(); ++k)
                for (size_t j = 0; j < below.size(); ++j)
                    if (below[j]->m_nKind != CTableItem::RealCell && below[j]->GetCell() == items[k]->GetCell())
                        sliceOf(last).to[k] = next->m_firstRowFrom[j];
        }
    }
    return slices;
}

} // namespace

SIZE GFieldTable::Measure(SIZE& size, HDC, int& ascent, int)
{
    size = SIZE{1, 1};
    if (m_pTable && m_pTable->GetRowCount() > 0) {
        LONG width = m_pTable->GetWidestRow(m_nFirstRow, GetLastShownRow()).cx;
        if (const int repeated = GetRepeatedRows(); repeated > 0)
            width = std::max(width, m_pTable->GetWidestRow(0, repeated - 1).cx);
        size = SIZE{width, std::max<LONG>(GetShownHeight() + 1, 1)};
    }
    if (m_pBody && m_pBody->columnBlocks.GetCount() > 0) {
        const int pos = std::clamp(m_nPos, 0, m_pBody->GetTextLength() - 1);
        const ColumnBlock& block = m_pBody->columnBlocks[m_pBody->FindColumnBlockAt(pos)];
        const int column = m_pBody->FindColumnAt(pos);
        if (column < 6 && block.columns[column][0] > 0)
            size.cx = std::min<LONG>(size.cx, block.columns[column][0]);
    }
    ascent = int(size.cy);
    return size;
}

const char16_t* GFieldTable::GetText(int)
{
    m_text.clear();
    if (!m_pTable)
        return m_text.c_str();
    for (int r = m_nFirstRow; r <= GetLastShownRow(); ++r) {
        bool any = false;
        for (CTableItem* item : m_pTable->GetRow(r)->m_items) {
            if (item->m_nKind != CTableItem::RealCell)
                continue;
            CTableCellContent* content = static_cast<CTableItemCell*>(item)->GetContent();
            CTextBody* cell = content ? content->GetBody() : nullptr;
            if (cell)
                m_text += cell->GetTextRange(0, std::max(cell->GetTextLength() - 3, 0));
            m_text += u'\t';
            any = true;
        }
        if (any)
            m_text.back() = u'\r';
    }
    if (!m_text.empty() && m_text.back() == u'\r')
        m_text.pop_back();
    return m_text.c_str();
}

void GFieldTable::Draw(HDC dc, BOOL, int page, CWView* view)
{
    if (!m_pTable || m_pTable->GetRowCount() == 0)
        return;
    SIZE size{};
    int ascent = 0;
    Measure(size, dc, ascent, page);
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    // The flow runs downward and MM_LOMETRIC's y upward: the box's bottom is the current point.
    int left = at.x;
    // The line holds the table at most as wide as its column. What the column cannot hold stands
    // out at the left of a right-to-left or right-aligned table, and half on each side of a
    // centred one (as Word and LibreOffice place it), else at the right.
    const int overflow = int(m_pTable->GetWidestRow(0, m_pTable->GetRowCount() - 1).cx) - int(size.cx);
    const BYTE align = m_pBody && m_nPos >= 0 && m_nPos < m_pBody->GetTextLength()
                           ? m_pBody->GetParaFormatAt(m_nPos).m_nAlign
                           : BYTE(0);
    if (m_pTable->m_bRightToLeft)
        left -= overflow;
    else if (overflow > 0 && align == 3)
        left -= overflow;
    else if (overflow > 0 && align == 2)
        left -= overflow / 2;
    int top = -at.y - int(size.cy);
    // The heading rows stand again above the rows of a later page, drawn only.
    if (const int repeated = GetRepeatedRows(); repeated > 0) {
        m_pTable->Draw(dc, 0, repeated - 1, left, top, std::max(page - 1, 0), view);
        top += GetRepeatedHeight();
    }
    const std::vector<TableRowSlice> slices = SlicesOf(*this);
    m_pTable->Draw(dc, m_nFirstRow, GetLastShownRow(), left, top, std::max(page - 1, 0), view,
                   slices.empty() ? nullptr : &slices);
    MoveToEx(dc, at.x + int(size.cx), at.y, nullptr);
}

void GFieldTable::Store(CArchive& ar)
{
    // The caption that holds the table's place in the field list until the extension list
    // brings the table back.
    const CString label(u"Table");
    ar << BYTE(Caption) << m_nPos << INT(0) << INT(0) << INT(0) << label << label << INT(0) << INT(0) << INT(-1);
}

void GFieldTable::StoreOld(CArchive& ar)
{
    const CStringA label("Table");
    ar << BYTE(Caption) << m_nPos << INT(0) << INT(0) << INT(0) << label << label << INT(0) << INT(0) << INT(-1);
}

void GFieldTable::ReformatCells()
{
    if (!m_pTable || (m_pBody && m_pBody->document && m_pBody->document->loadDepth > 0))
        return;
    for (TableRow* row : m_pTable->m_rows)
        for (CTableItem* item : row->m_items) {
            if (item->m_nKind != CTableItem::RealCell)
                continue;
            CTableCellContent* content = static_cast<CTableItemCell*>(item)->GetContent();
            if (!content || !content->GetBody())
                continue;
            content->UpdateWidth();
            content->GetBody()->ReformatAll();
        }
    m_pTable->FitRowHeights();
    for (TableRow* row : m_pTable->m_rows)
        for (CTableItem* item : row->m_items)
            if (item->m_nKind == CTableItem::RealCell)
                if (CTableCellContent* content = static_cast<CTableItemCell*>(item)->GetContent())
                    content->UpdateHeight();
}

void GFieldTable::UpdateLayout()
{
    if (!m_pTable || !m_pBody || m_pBody->lines.GetCount() < 2)
        return;
    const int line = m_pBody->FindLineAt(m_nPos);
    const int frame = std::max(m_pBody->FindFrameIndexAt(m_nPos), 0);
    const POINT origin = m_pBody->GetLineOriginInFrame(line, frame);
    const int para = m_pBody->FindParagraphOfLine(line);
    int x0 = origin.x + m_pBody->GetLineIndent(para, line);
    if (m_pBody->lines[line].start < m_nPos)
        x0 += int(m_pBody->MeasureSpan(m_pBody->lines[line].start, m_nPos, TRUE, nullptr, nullptr, -1).cx);
    int y = origin.y + GetRepeatedHeight();
    for (int r = m_nFirstRow; r <= GetLastShownRow(); ++r) {
        TableRow* row = m_pTable->GetRow(r);
        // A row that began on the page before keeps its cells where it began.
        if (r == m_nFirstRow && FirstRowBegun()) {
            y += GetShownRowHeight(r);
            continue;
        }
        int x = x0;
        for (CTableItem* item : row->m_items) {
            if (item->m_nKind == CTableItem::RealCell)
                if (auto* content = dynamic_cast<CWTableCellContent*>(static_cast<CTableItemCell*>(item)->GetContent()))
                    if (CFrame* f = content->GetFrame()) {
                        // Where its paint puts the text (a cell aligned at its middle or bottom).
                        auto* cell = static_cast<CTableItemCell*>(item);
                        f->x = x;
                        f->y = y + cell->TextDrop(cell->GetHeight());
                    }
            x += item->GetWidth();
        }
        y += GetShownRowHeight(r);
    }
}

BOOL GFieldTable::SplitAtHeight(int height)
{
    if (!m_pTable || m_pTable->GetRowCount() == 0)
        return FALSE;
    const int last = m_pTable->GetRowCount() - 1;
    const int first = std::min<int>(m_nFirstRow, last);
    auto rowHeight = [&](int r) { return GetRowRest(r); };
    // The heading rows repeated above take their room first.
    const long long repeated = GetRepeatedHeight();
    long long used = repeated;
    // The tops in the part of its rows from the first on, up to the row after the last taken.
    std::vector<int> tops{0};
    int candidate = first - 1;
    while (candidate < last && used + rowHeight(candidate + 1) <= height) {
        used += rowHeight(++candidate);
        tops.push_back(int(std::min<long long>(used - repeated, INT_MAX)));
    }
    // The next row breaks at the room's end where it may and some of its text goes above. The
    // part's first row, taller than the room at its page's top (it fits no page), breaks there
    // whatever its kind, as a row begun on the page before goes on doing: kept whole, its
    // lines past the page's foot were lost.
    int cut = -1;
    std::vector<INT> goesOn;
    bool starts = false;
    if (candidate < last && used < height) {
        const int next = candidate + 1;
        const TableRow& row = *m_pTable->GetRow(next);
        const bool may = row.m_nPageSplit == TableRow::SplitAnywhere || next == first;
        const auto cells = may ? RowTexts(row) : std::vector<std::pair<CTableItemCell*, CWTableCellContent*>>{};
        const int room = int(std::min<long long>(height - used, INT_MAX));
        // Below rows already placed, a row breaks only where its least height fits above the
        // break, as Word and LibreOffice lay it out; otherwise it starts the next page.
        const bool fresh = next != m_nFirstRow || !FirstRowBegun();
        const bool tooLow = fresh && candidate >= first && row.m_nRule == TableRow::AtLeast && room < row.m_nMinHeight;
        const int top = tops.back();
        bool shows = false, left = false;
        for (size_t k = 0; k < cells.size() && !tooLow; ++k) {
            auto [cell, content] = cells[k];
            const CTextBody& text = *content->GetBody();
            // A cell merged down from a row above shows its text on from where it stands.
            const CellPlace place = PlaceOf(*this, cell, tops);
            const int end = top + room - place.top - TextInsets(*content);
            const int to = TextBreak(text, place.from, end - place.from);
            shows = shows || to > std::max(place.from, top - place.top - TopInset(*content));
            left = left || to < TextEnd(text);
            goesOn.push_back(std::max(to, place.from));
        }
        if (shows && left) {
            candidate = next;
            cut = room;
        } else {
            goesOn.clear();
        }
    }
    candidate = std::max(candidate, first);
    const int result = candidate >= last && cut < 0 ? -1 : candidate;
    // A part that ends at a row's top across cells merged down over it: the next part goes on
    // with their texts where this one leaves them.
    if (result >= 0 && cut < 0) {
        while (tops.size() < size_t(result - first) + 2)
            tops.push_back(tops.back() + rowHeight(first + int(tops.size()) - 1));
        goesOn = SpansGoOn(*this, result + 1, tops);
        starts = !goesOn.empty();
    }
    if (result == m_nLastRow && cut == m_nLastRowCut &&
        (!m_pNextPart || (m_pNextPart->m_firstRowFrom == goesOn && m_pNextPart->m_bFirstRowStarts == starts)))
        return FALSE;
    CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    QuietChange quiet(doc);
    m_nLastRow = result;
    m_nLastRowCut = cut;
    if (result < 0) {
        RemoveNextParts();
        return TRUE;
    }
    const int nextFirst = cut >= 0 ? result : result + 1;
    if (!m_pNextPart && m_pBody) {
        KeepCaret keep(m_pBody);
        auto* next = new GFieldTable(m_pBody, m_nPos + 1, m_pTable, nextFirst);
        m_pBody->InsertField(next, FALSE);
        keep.Inserted(next->m_nPos);
        m_pNextPart = next;
    } else if (m_pNextPart) {
        m_pNextPart->m_nFirstRow = nextFirst;
        m_pNextPart->RemoveNextParts();
    }
    if (m_pNextPart) {
        m_pNextPart->m_firstRowFrom = goesOn;
        m_pNextPart->m_bFirstRowStarts = starts;
    }
    return TRUE;
}

void GFieldTable::RemoveNextParts()
{
    m_nLastRow = -1;
    m_nLastRowCut = -1;
    std::vector<GFieldTable*> parts;
    for (GFieldTable* p = m_pNextPart; p && parts.size() < 100000; p = p->m_pNextPart)
        parts.push_back(p);
    m_pNextPart = nullptr;
    for (GFieldTable* p : parts)
        p->m_pNextPart = nullptr;
    if (!m_pBody)
        return;
    QuietChange quiet(m_pBody->document);
    KeepCaret keep(m_pBody);
    // Last first, so that the positions of the earlier parts stay.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        const int index = m_pBody->FindFieldIndexAt((*it)->m_nPos);
        if (index < 0 || m_pBody->fields[index] != *it)
            continue;
        const int pos = (*it)->m_nPos;
        m_pBody->DeleteRange(pos, pos + 1, FALSE);
        keep.Removed(pos);
    }
}

void GFieldTable::StoreRecord(CArchive& ar, BOOL old) const
{
    ar << BYTE(Table) << m_nPos << m_nFirstRow << m_nLastRow;
    if (m_nFirstRow == 0) {
        if (!m_pTable)
            AfxThrowArchiveException(CArchiveException::genericException);
        CTable::Serialize(m_pTable, ar, nullptr, old);
    }
}

void GFieldTable::LoadRecord(CArchive& ar, BOOL old)
{
    INT first = 0, last = 0;
    ar >> m_nPos >> first >> last;
    if (first < 0 || last < -1 || (last >= 0 && last < first))
        AfxThrowArchiveException(CArchiveException::badIndex);
    if (m_pTable) {
        m_pTable->Release();
        m_pTable = nullptr;
    }
    m_nFirstRow = first;
    m_nLastRow = last;
    if (first > 0)
        return;
    m_pTable = new CTable;
    // The cells' texts are cloned from a template anchored in this field's body.
    std::unique_ptr<CWTableCellContent> templ(new CWTableCellContent(m_pBody, nullptr, 100, 100));
    CTable::Serialize(m_pTable, ar, templ.get(), old);
    // A stored reference never stands for a missing cell, and the rows shown exist.
    if (!m_pTable->CheckGrid() || last >= m_pTable->GetRowCount())
        AfxThrowArchiveException(CArchiveException::badIndex);
}

void GFieldTable::ContinueFrom(GFieldTable* previous)
{
    if (m_nFirstRow == 0)
        return;
    // Only the part just before in the list can be continued, and only once.
    if (!previous || !previous->m_pTable || previous->m_pNextPart)
        AfxThrowArchiveException(CArchiveException::badIndex);
    const int rows = previous->m_pTable->GetRowCount();
    // A row broken at a page's foot ends the part before and starts this one.
    if (m_nFirstRow >= rows || m_nLastRow >= rows || previous->GetLastShownRow() > m_nFirstRow)
        AfxThrowArchiveException(CArchiveException::badIndex);
    m_pTable = previous->m_pTable;
    m_pTable->AddRef();
    previous->m_pNextPart = this;
}

void GFieldTable::Invalidate()
{
    if (!m_pTable)
        return;
    const int last = GetLastShownRow();
    for (int r = std::max<int>(m_nFirstRow, 0); r <= last && r < m_pTable->GetRowCount(); ++r)
        for (CTableItem* item : m_pTable->GetRow(r)->m_items) {
            CTableCellContent* content = item->m_nKind == CTableItem::RealCell ? item->GetCell()->GetContent() : nullptr;
            CTextBody* body = content ? content->GetBody() : nullptr;
            if (body && body->lines.GetCount() > 0)
                body->AddRedrawLines(body->lines.GetCount() - 1, 0);
        }
    if (m_pBody && m_pBody->lines.GetCount() > 0) {
        const int line = m_pBody->FindLineAt(m_nPos);
        m_pBody->AddRedrawLines(line + 1, line);
    }
}
