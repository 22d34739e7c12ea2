// The table record of the native document stream.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <memory>

namespace {

// Heights have 14 bits in the packed word; more would run into the rule bits.
constexpr int kMaxHeight = 16383;

// Bits 0 to 13 hold the height, 14 and 15 the rule, and the minimum height starts at bit 16.
// Height 20, rule 1 and minimum 16 give 20 + 16384 + 1048576 = 1064980. Negative heights are
// stored as 0.
DWORD PackHeight(const TableRow& row)
{
    const DWORD h = DWORD(std::clamp(int(row.m_nHeight), 0, kMaxHeight));
    const DWORD m = DWORD(std::clamp(int(row.m_nMinHeight), 0, kMaxHeight));
    return h | (DWORD(row.m_nRule & 3) << 14) | (m << 16);
}

// The 281 line form: three values of which readers keep only the second, the colour.
void SaveLineOld(CArchive& ar, const TableBorderLine& line) { ar << INT(0) << line.colour << INT(0); }

// The 281 background form: one shading's four values; no shading where the cell has none.
void SaveBackgroundOld(CArchive& ar, CWTableCellBackground* background)
{
    // GetData reports the kind of background through cls. Only kind 0 has the four shading values
    // to store; for other kinds, and for no background, the -1 stands in the first place. Either
    // way four values are written, so the record keeps its length.
    int cls = -1;
    void* data = background ? background->GetData(cls) : nullptr;
    if (cls == 0) {
        const auto* v = static_cast<const CWTableCellBackgroundShadeStyle::Values*>(data);
        ar << v->backColour << v->foreColour << v->percent << v->shading;
    } else {
        ar << INT(-1) << INT(0) << INT(0) << INT(0);
    }
}

// The order of the writes is the file format and must match what Serialize and ReadCell take out.
// The old form has no content option and uses shorter line and background records. A cell without
// content cannot be stored, because the reader expects content after each cell.
void WriteCell(CArchive& ar, CTableItemCell* cell, BOOL old)
{
    ar << cell->m_nWidth << cell->m_nDefinedSides;
    for (int i = 0; i < 4; ++i) {
        if (old)
            SaveLineOld(ar, *cell->GetBorderLinePtr(i));
        else
            cell->GetBorderLinePtr(i)->Save(ar);
    }
    if (old) {
        SaveBackgroundOld(ar, cell->m_pBackground);
    } else {
        cell->m_option.Save(ar);
        WriteCellBackground(ar, cell->m_pBackground);
    }
    if (cell->GetContent())
        cell->GetContent()->Serialize(ar, old);
    else
        AfxThrowArchiveException(CArchiveException::genericException);
}

// Reads what WriteCell stored after the width, which Serialize has already taken to construct the
// cell.
void ReadCell(CArchive& ar, CTableItemCell* cell, CTableCellContent* templateContent, BOOL old)
{
    INT defined = 0;
    ar >> defined;
    static constexpr int kMasks[4] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i) {
        TableBorderLine line;
        if (old)
            line.LoadOld(ar);
        else
            line.Load(ar);
        // The four lines arrive in the order WriteCell stored them, line i belonging to the side
        // with bit 1 << i.
        cell->SetBorder(kMasks[i], line, TRUE);
    }
    if (old) {
        ReadCellBackgroundOld(ar, *cell->GetBackgroundPtr());
    } else {
        CWTableCellContentOption option;
        option.Load(ar);
        cell->SetContentOption(option);
        ReadCellBackground(ar, *cell->GetBackgroundPtr());
    }
    if (!templateContent)
        AfxThrowArchiveException(CArchiveException::genericException);
    // The template supplies the concrete type of the content. The unique_ptr frees the clone if
    // reading its data throws; only complete content is handed to the cell.
    std::unique_ptr<CTableCellContent> content(templateContent->CloneWithText(cell, nullptr));
    content->Serialize(ar, old);
    cell->SetContent(content.release());
}

} // namespace

// Stores or loads the whole table. Row counts, packed heights, item kinds and reference indexes
// are the same in both forms; old only changes what is inside a cell.
void CTable::Serialize(CTable* table, CArchive& ar, CTableCellContent* templateContent, BOOL old)
{
    if (ar.IsStoring()) {
        std::vector<CTableItemCell*> written;
        ar << DWORD(table->m_rows.size());
        for (TableRow* row : table->m_rows) {
            ar << DWORD(row->m_items.size()) << PackHeight(*row);
            for (CTableItem* item : row->m_items) {
                ar << DWORD(item->m_nKind);
                if (item->m_nKind == CTableItem::RealCell) {
                    auto* cell = static_cast<CTableItemCell*>(item);
                    WriteCell(ar, cell, old);
                    written.push_back(cell);
                    continue;
                }
                // A reference is stored as its cell's position among the real cells written so
                // far. If row 0 holds A and B, and row 1 holds C and a reference to B, the
                // reference is stored as 1. A cell not yet written cannot be named, so storing
                // stops.
                auto it = std::find(written.begin(), written.end(), item->GetCell());
                if (it == written.end())
                    AfxThrowArchiveException(CArchiveException::badIndex);
                ar << DWORD(it - written.begin());
            }
        }
        return;
    }

    // Loading replaces the present contents. The selection is cleared with the rows because it
    // points at their items.
    for (TableRow* row : table->m_rows)
        delete row;
    table->m_rows.clear();
    table->m_selection.clear();
    std::vector<CTableItemCell*> read;
    DWORD rows = 0;
    ar >> rows;
    for (DWORD r = 0; r < rows; ++r) {
        DWORD items = 0, packed = 0;
        ar >> items >> packed;
        // What is read so far belongs to the table, which frees it when reading fails.
        auto* row = new TableRow(table, int(packed & 0x3FFF));
        table->m_rows.push_back(row);
        const int minimum = int(packed >> 16);
        // A stored minimum of 0 means that none was given, and the row's height serves instead.
        row->m_nMinHeight = minimum != 0 ? minimum : row->m_nHeight;
        row->m_nRule = INT((packed >> 14) & 3);
        for (DWORD i = 0; i < items; ++i) {
            DWORD kind = 0;
            ar >> kind;
            if (kind == CTableItem::RealCell) {
                INT width = 0;
                ar >> width;
                auto* cell = new CTableItemCell(row, width);
                // The cell joins its row and the index list before its details are read. The row
                // thus owns it if ReadCell throws, and its index matches the order of writing.
                row->AddItem(cell);
                read.push_back(cell);
                ReadCell(ar, cell, templateContent, old);
                continue;
            }
            DWORD index = 0;
            ar >> index;
            // A reference stands for a cell read before it, in another row above.
            if (index >= read.size() || read[index]->m_pRow == row ||
                std::find(read[index]->m_spannedRows.begin(), read[index]->m_spannedRows.end(), row) !=
                    read[index]->m_spannedRows.end())
                AfxThrowArchiveException(CArchiveException::badIndex);
            row->AddItem(new CTableItemRef(row, read[index]));
        }
    }
}
