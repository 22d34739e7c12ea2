#include "apps/qvwrite/fields/FieldTable.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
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
    int height = 0;
    for (int r = m_nFirstRow; r <= GetLastShownRow(); ++r)
        height += m_pTable->GetRow(r)->m_nHeight;
    return height;
}

int GFieldTable::GetFirstRowHeight() const
{
    return m_pTable && m_nFirstRow < m_pTable->GetRowCount() ? int(m_pTable->GetRow(m_nFirstRow)->m_nHeight) : 0;
}

SIZE GFieldTable::Measure(SIZE& size, HDC, int& ascent, int)
{
    size = SIZE{1, 1};
    if (m_pTable && m_pTable->GetRowCount() > 0) {
        const SIZE extent = m_pTable->GetWidestRow(m_nFirstRow, GetLastShownRow());
        size = SIZE{extent.cx, std::max<LONG>(extent.cy, 1)};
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
    // A right-to-left table ends at the right of its place: what the column cannot hold stands
    // out at the left.
    if (m_pTable->m_bRightToLeft)
        left += int(size.cx) - int(m_pTable->GetWidestRow(0, m_pTable->GetRowCount() - 1).cx);
    const int top = -at.y - int(size.cy);
    m_pTable->Draw(dc, m_nFirstRow, GetLastShownRow(), left, top, std::max(page - 1, 0), view);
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
    int y = origin.y;
    for (int r = m_nFirstRow; r <= GetLastShownRow(); ++r) {
        TableRow* row = m_pTable->GetRow(r);
        int x = x0;
        for (CTableItem* item : row->m_items) {
            if (item->m_nKind == CTableItem::RealCell)
                if (auto* content = dynamic_cast<CWTableCellContent*>(static_cast<CTableItemCell*>(item)->GetContent()))
                    if (CFrame* f = content->GetFrame()) {
                        f->x = x;
                        f->y = y;
                    }
            x += item->GetWidth();
        }
        y += row->m_nHeight;
    }
}

BOOL GFieldTable::SplitAtHeight(int height)
{
    if (!m_pTable || m_pTable->GetRowCount() == 0)
        return FALSE;
    const int last = m_pTable->GetRowCount() - 1;
    const int first = std::min<int>(m_nFirstRow, last);
    auto heightTo = [&](int row) {
        long long h = 0;
        for (int r = first; r <= row; ++r)
            h += m_pTable->GetRow(r)->m_nHeight;
        return h;
    };
    int candidate = GetLastShownRow();
    if (heightTo(candidate) > height) {
        while (candidate > first && heightTo(candidate) > height)
            --candidate;
    } else {
        while (candidate < last && heightTo(candidate + 1) <= height)
            ++candidate;
    }
    const int result = candidate >= last ? -1 : candidate;
    if (result == m_nLastRow)
        return FALSE;
    CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    QuietChange quiet(doc);
    m_nLastRow = result;
    if (result < 0) {
        RemoveNextParts();
        return TRUE;
    }
    if (!m_pNextPart && m_pBody) {
        auto* next = new GFieldTable(m_pBody, m_nPos + 1, m_pTable, result + 1);
        m_pBody->InsertField(next, FALSE);
        m_pNextPart = next;
    } else if (m_pNextPart) {
        m_pNextPart->m_nFirstRow = result + 1;
        m_pNextPart->RemoveNextParts();
    }
    return TRUE;
}

void GFieldTable::RemoveNextParts()
{
    m_nLastRow = -1;
    std::vector<GFieldTable*> parts;
    for (GFieldTable* p = m_pNextPart; p && parts.size() < 100000; p = p->m_pNextPart)
        parts.push_back(p);
    m_pNextPart = nullptr;
    for (GFieldTable* p : parts)
        p->m_pNextPart = nullptr;
    if (!m_pBody)
        return;
    QuietChange quiet(m_pBody->document);
    // Last first, so that the positions of the earlier parts stay.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        const int index = m_pBody->FindFieldIndexAt((*it)->m_nPos);
        if (index < 0 || m_pBody->fields[index] != *it)
            continue;
        const int pos = (*it)->m_nPos;
        m_pBody->DeleteRange(pos, pos + 1, FALSE);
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
    if (m_nFirstRow >= rows || m_nLastRow >= rows || previous->GetLastShownRow() >= m_nFirstRow)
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
