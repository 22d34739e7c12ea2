#include "apps/qvwrite/dialogs/TextToTable.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/CellContentOption.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <algorithm>

CWTextProvider::CWTextProvider(CTextBody* body, int start, int end)
    : m_pBody(body), m_nStart(std::min(start, end)), m_nEnd(std::max(start, end))
{
}

CWTextProvider::~CWTextProvider() = default;

LPCWSTR CWTextProvider::GetFirstLine()
{
    m_nLine = 0;
    return GetLine(0);
}

LPCWSTR CWTextProvider::GetNextLine() { return GetLine(++m_nLine); }
INT CWTextProvider::GetLineCount() { return INT(m_pieces.size()); }

LPCWSTR CWTextProvider::GetLine(INT index)
{
    m_line.clear();
    if (m_pBody && index >= 0 && size_t(index) < m_pieces.size()) {
        const auto [a, b] = m_pieces[size_t(index)];
        if (a >= 0 && b > a)
            m_line = m_pBody->GetTextRange(a, b);
    }
    m_nLine = index;
    return m_line.c_str();
}

void CWTextProvider::SetDelimiter(char16_t c, bool on)
{
    auto it = std::find(m_delimiters.begin(), m_delimiters.end(), c);
    if (on && it == m_delimiters.end())
        m_delimiters.push_back(c);
    else if (!on && it != m_delimiters.end())
        m_delimiters.erase(it);
}

void CWTextProvider::Split()
{
    m_pieces.clear();
    if (!m_pBody)
        return;
    DelimitedTextSplitter splitter(m_pBody, m_nStart, m_nEnd);
    splitter.m_delimiters = m_delimiters;
    if (m_bUseOther)
        splitter.m_delimiter = m_other;
    splitter.m_bMergeDelimiters = m_bMerge ? 1 : 0;
    splitter.Split(m_pieces);
}

GFieldTable* CWTextProvider::Convert()
{
    if (!m_pBody || !m_pBody->document)
        return nullptr;
    CWDocument* doc = m_pBody->document;
    std::vector<DelimitedTextSplitter::Piece> pieces = m_pieces;
    int columns = std::clamp(m_nColumns, 1, MaxColumns);
    if (m_nMode == 0) {
        pieces.clear();
        int from = m_nStart;
        if (m_pBreaks)
            for (int at : *m_pBreaks)
                if (at > from && at < m_nEnd) {
                    pieces.emplace_back(from, at);
                    from = at;
                }
        pieces.emplace_back(from, m_nEnd);
        columns = std::clamp(int(pieces.size()), 1, MaxColumns);
    }
    if (pieces.empty())
        pieces.push_back(DelimitedTextSplitter::Empty);
    const int rows = int((pieces.size() + size_t(columns) - 1) / size_t(columns));

    // The table, as wide as the text beside the selection, its columns equal.
    const int paragraph = std::max(0, m_pBody->FindParagraphAt(m_nStart));
    const int width = std::max(100 * columns, m_pBody->GetLineWidth(m_pBody->paragraphs[paragraph].firstLine, paragraph));
    auto* table = new CTable;
    for (int r = 0; r < rows; ++r) {
        auto* row = new TableRow(table, 100);
        table->m_rows.push_back(row);
        for (int c = 0; c < columns; ++c) {
            auto* cell = new CTableItemCell(row, width / columns);
            cell->SetContentOption(CWTableCellContentOption());
            row->AddItem(cell);
        }
    }
    table->CreateContents(m_pBody);

    // The cells are new: their filling is no step of its own.
    const INT recording = doc->recordUndo;
    doc->recordUndo = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const auto [a, b] = pieces[k];
        if (a < 0 || b <= a)
            continue;
        CTableItem* item = table->GetRow(int(k) / columns)->m_items[k % size_t(columns)];
        CTableCellContent* content = item->m_nKind == CTableItem::RealCell ? item->GetCell()->GetContent() : nullptr;
        CTextBody* cell = content ? content->GetBody() : nullptr;
        if (!cell)
            continue;
        cell->InsertText(0, m_pBody->GetTextRange(a, b), nullptr, FALSE);
        // Each character keeps the format of the run it came from.
        for (int i = 0; i + 1 < m_pBody->charRuns.GetCount(); ++i) {
            const CharRun& run = m_pBody->charRuns[i];
            const int from = std::max<int>(run.start, a), to = std::min<int>(m_pBody->charRuns[i + 1].start, b);
            if (from < to)
                cell->PointRunsAt(from - a, to - a, run.style, run.named);
        }
        if (m_bParagraphSeparation) {
            int end = cell->GetTextLength() - 3;
            SeparateEmptyParagraphs(cell, 0, end);
        }
    }
    doc->recordUndo = recording;

    CWOpBigUndo* group = recording == 1 && doc->undoStack ? CWOpBigUndo::Open(doc, 14998u) : nullptr;
    doc->LockLayout(0);
    m_pBody->DeleteRange(m_nStart, m_nEnd, FALSE);
    auto* field = new GFieldTable(m_pBody, m_nStart, table, 0);
    m_pBody->InsertField(field, FALSE);
    field->ReformatCells();
    table->Release();
    doc->SetModifiedFlag(TRUE);
    doc->LockLayout(1);
    if (group)
        group->Close();
    return field;
}
