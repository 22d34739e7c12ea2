// CSViewTable: the sheet default and row and column records that travel before the cells of
// undo snapshots and clipboard blocks.
#include "apps/qvcalc/model/sheet/ViewTable.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>

namespace {

constexpr int kEndOfEntries = 0x7FFFFFFF;

int Magnitude(int action)
{
    return action < 0 ? -action : action;
}

bool IsHideOrShow(int a)
{
    return a >= 10450 && a <= 10453;
}

// Actions that change the sheet default record when they cover the whole sheet.
bool ChangesDefault(int a)
{
    switch (a) {
    case 10094:
    case 10095:
    case 10096:
    case 10098:
    case 10099:
    case 10100:
    case 10120:
    case 10122:
        return true;
    default:
        return IsHideOrShow(a);
    }
}

// Actions that change line records when they cover whole columns or rows.
bool ChangesLines(int a)
{
    switch (a) {
    case 10105:
    case 10109:
    case 10126:
    case 10135:
    case 10136:
        return true;
    default:
        return ChangesDefault(a);
    }
}

void RequireLoading(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
}

void RequireStoring(CArchive& ar)
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
}

} // namespace

void CSRCFormat::WriteBody(CArchive& ar) const
{
    RequireStoring(ar);
    ar << size << pageBreak << restoreSize;
    CSFormat::Write(ar);
}

void CSRCFormat::ReadBody(CArchive& ar)
{
    RequireLoading(ar);
    ar >> size >> pageBreak >> restoreSize;
    CSFormat::Read(ar);
}

// ---- undo snapshots ----

void CSViewTable::SaveRangeSnapshot(CArchive& ar, const CSRange& given, int action) const
{
    RequireStoring(ar);
    const int a = Magnitude(action);
    CSRange range = given;
    if (a == 10450 || a == 10451)
        range.left = 0, range.right = GetLastColumn();
    if (a == 10452 || a == 10453)
        range.top = 0, range.bottom = GetLastRow();
    if (IsWholeSheet(range) && ChangesDefault(a)) {
        ar << BYTE(1);
        m_default.Write(ar);
    } else {
        ar << BYTE(0);
    }
    if (IsWholeColumns(range) && ChangesLines(a)) {
        ar << BYTE(1);
        for (int col = 0; col <= std::min(range.right, m_cols.last); ++col)
            if (const CSRCFormat* rec = GetColumnRecord(col)) {
                ar << BYTE(1);
                rec->WriteBody(ar);
                ar << BYTE(col);
            }
        ar << BYTE(0);
    } else {
        ar << BYTE(0);
    }
    if (IsWholeRows(range) && ChangesLines(a)) {
        ar << BYTE(1);
        for (int row = 0; row <= std::min(range.bottom, m_rows.last); ++row)
            if (const CSRCFormat* rec = GetRowRecord(row)) {
                ar << BYTE(1);
                rec->WriteBody(ar);
                ar << WORD(row);
            }
        ar << BYTE(0);
    } else {
        ar << BYTE(0);
    }
    if (!IsHideOrShow(a))
        CSDataTable::SaveRangeSnapshot(ar, range, action);
}

void CSViewTable::RestoreRangeSnapshot(CArchive& ar, const CSRange& range, int action, BOOL redo)
{
    RequireLoading(ar);
    BYTE flag = 0;
    ar >> flag;
    if (flag > 1)
        AfxThrowArchiveException(CArchiveException::badIndex);
    if (flag) {
        CSTableFormat read;
        read.Read(ar);
        const short width = read.columnWidth, height = read.rowHeight;
        m_default.ClearAttributes(0xFFFFFFFF);
        static_cast<CSFormat&>(m_default) = read;
        m_default.columnWidth = width;
        m_default.rowHeight = height;
        if (m_default.Record().IsSet(CSCF_BACKGROUND))
            NotifyDefaultFormatChanged();
    }
    // A line list replaces every record from 0 to the range's end; indices rise within it.
    auto readLines = [&](bool rows) {
        BYTE present = 0;
        ar >> present;
        if (present > 1)
            AfxThrowArchiveException(CArchiveException::badIndex);
        if (!present)
            return;
        Axis& axis = rows ? m_rows : m_cols;
        const int end = rows ? range.bottom : range.right;
        // The block form carries no conditional formats: the lines keep theirs.
        KeptLineConditionals kept(*this, rows, 0, end);
        for (int i = std::min(end, axis.last); i >= 0; --i)
            Remove(axis, i);
        const int limit = std::min(end, rows ? GetLastRow() : GetLastColumn());
        int previous = -1;
        for (;;) {
            BYTE marker = 0;
            ar >> marker;
            if (marker == 0)
                break;
            if (marker != 1)
                AfxThrowArchiveException(CArchiveException::badIndex);
            auto rec = std::make_unique<CSRCFormat>();
            rec->ReadBody(ar);
            int index = 0;
            if (rows) {
                WORD r = 0;
                ar >> r;
                index = r;
            } else {
                BYTE c = 0;
                ar >> c;
                index = c;
            }
            if (index <= previous || index > limit)
                AfxThrowArchiveException(CArchiveException::badIndex);
            previous = index;
            rows ? SetRowFormat(index, std::move(rec)) : SetColumnFormat(index, std::move(rec));
        }
    };
    readLines(false);
    readLines(true);
    if (!IsHideOrShow(Magnitude(action)))
        CSDataTable::RestoreRangeSnapshot(ar, range, action, redo);
}

// ---- clipboard blocks ----

void CSViewTable::WriteRangeNative(CArchive& ar, const CSCellTransfer& t)
{
    RequireStoring(ar);
    m_default.Write(ar);
    for (int col = std::max(t.source.left, 0); col <= std::min(t.source.right, m_cols.last); ++col)
        if (const CSRCFormat* rec = GetColumnRecord(col)) {
            ar << col;
            rec->WriteBody(ar);
        }
    ar << kEndOfEntries;
    for (int row = std::max(t.source.top, 0); row <= std::min(t.source.bottom, m_rows.last); ++row)
        if (const CSRCFormat* rec = GetRowRecord(row)) {
            ar << row;
            rec->WriteBody(ar);
        }
    ar << kEndOfEntries;
    CSDataTable::WriteRangeNative(ar, t);
}

void CSViewTable::ReadBlockRecords(CArchive& ar, CSCellTransfer& t, LineRecords& columns, LineRecords& rows)
{
    RequireLoading(ar);
    t.format.Read(ar);
    auto readEntries = [&](LineRecords& out, int first, int last) {
        int previous = first - 1;
        for (;;) {
            int index = 0;
            ar >> index;
            if (index == kEndOfEntries)
                return;
            if (index <= previous || index > last)
                AfxThrowArchiveException(CArchiveException::badIndex);
            previous = index;
            auto rec = std::make_unique<CSRCFormat>();
            rec->ReadBody(ar);
            out.emplace_back(index, std::move(rec));
        }
    };
    readEntries(columns, t.source.left, std::min(t.source.right, GetLastColumn()));
    readEntries(rows, t.source.top, std::min(t.source.bottom, GetLastRow()));
}

BOOL CSViewTable::ReadRangeNative(CArchive& ar, CSCellTransfer& t)
{
    LineRecords columns, rows;
    ReadBlockRecords(ar, t, columns, rows);
    const CSRange& s = t.source;
    const CSRange& d = t.target;
    const bool formats = (t.mask & 4) != 0;
    if (formats && IsWholeSheet(s)) {
        m_default = t.format;
        NotifyDefaultFormatChanged();
    }
    // Whole lines bring their records to every repetition of the block; transposed, columns
    // become rows and rows columns.
    auto install = [&](const LineRecords& records, int first, int width, bool toRows) {
        for (const auto& [index, rec] : records)
            for (int at = (toRows ? d.top : d.left) + (index - first); at <= (toRows ? d.bottom : d.right);
                 at += width) {
                if (at > (toRows ? GetLastRow() : GetLastColumn()))
                    break;
                auto copy = std::make_unique<CSRCFormat>(*rec);
                toRows ? SetRowFormat(at, std::move(copy)) : SetColumnFormat(at, std::move(copy));
            }
    };
    if (formats && IsWholeColumns(s))
        install(columns, s.left, s.right - s.left + 1, t.transpose != 0);
    if (formats && IsWholeRows(s))
        install(rows, s.top, s.bottom - s.top + 1, t.transpose == 0);
    std::vector<CSRange> kept, now;
    AppendMergedRegionsMeeting(d, kept);
    const BOOL placed = CSDataTable::ReadRangeNative(ar, t);
    for (const CSRange& m : kept) {
        now.clear();
        AppendMergedRegionsMeeting(m, now);
        if (now.empty())
            MergeCellsWithOutline(m);
    }
    return placed;
}

void CSViewTable::ExportRangeAsText(CArchive& source, CArchive& target, CSCellTransfer& t, int kind)
{
    LineRecords columns, rows;
    ReadBlockRecords(source, t, columns, rows);
    CSDataTable::ExportRangeAsText(source, target, t, kind);
}

void CSViewTable::CopyRecords(const CSRange& s, const CSRange& d)
{
    auto copyLines = [&](Axis& axis, int first, int last, int to, int toLast, bool rows) {
        LineRecords copies;
        for (int i = first; i <= std::min(last, axis.last); ++i)
            if (const CSRCFormat* rec = Get(axis, i))
                copies.emplace_back(i - first, std::make_unique<CSRCFormat>(*rec));
        const int width = last - first + 1;
        for (const auto& [k, rec] : copies)
            for (int at = to + k; at <= toLast; at += width) {
                auto copy = std::make_unique<CSRCFormat>(*rec);
                rows ? SetRowFormat(at, std::move(copy)) : SetColumnFormat(at, std::move(copy));
            }
    };
    if (IsWholeColumns(s) && IsWholeColumns(d))
        copyLines(m_cols, s.left, s.right, d.left, std::min(d.right, GetLastColumn()), false);
    if (IsWholeRows(s) && IsWholeRows(d))
        copyLines(m_rows, s.top, s.bottom, d.top, std::min(d.bottom, GetLastRow()), true);
}

// ---- common format of a selection ----

void CSViewTable::GetCommonFormat(const CSRangeNode& list, CSFormat& out, DWORD& mask) const
{
    out.ClearAttributes(0xFFFFFFFF);
    out.Engine().Clear(CF_ALL);
    out.Record().extra = 0;
    mask = 0;
    // The first format seen is taken whole: the engine counts parts it lacked as differences.
    bool any = false;
    auto take = [&](const CSFormat& f) {
        if (!any)
            out = f;
        else
            out.MergeWithConflicts(f, mask);
        any = true;
    };
    CSFormat base;
    GetBaseFormat(base);
    base.Merge(m_default);
    int usedCol = 0, usedRow = 0;
    GetLastCell(usedCol, usedRow);
    for (const CSRangeNode* node = &list; node; node = node->next.get()) {
        const int left = std::max(std::min(node->left, node->right), 0);
        const int right = std::min(std::max(node->left, node->right), GetLastColumn());
        const int top = std::max(std::min(node->top, node->bottom), 0);
        const int bottom = std::min(std::max(node->top, node->bottom), GetLastRow());
        if (left > right || top > bottom)
            continue;
        // Existing cells.
        const int cellRight = std::min(right, std::max(usedCol, m_cols.last) + 1);
        const int cellBottom = std::min(bottom, std::max(usedRow, m_rows.last) + 1);
        for (int col = left; col <= cellRight; ++col) {
            if (col >= GetColumnCounterSize() || !GetColumnCount(col))
                continue;
            for (int row = top; row <= cellBottom; ++row) {
                const CSCell* cell = HasCellsInRow(row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
                if (!cell)
                    continue;
                CSFormat f;
                GetBaseFormat(f);
                cell->GetDisplayFormat(f, false);
                take(f);
            }
        }
        // The lines' records, each axis merged with its differences.
        CSFormat columns, rows;
        columns.Engine().Clear(CF_ALL);
        rows.Engine().Clear(CF_ALL);
        bool anyColumn = false, anyRow = false;
        for (int col = left; col <= std::min(right, m_cols.last); ++col)
            if (const CSRCFormat* rec = GetColumnRecord(col)) {
                if (anyColumn)
                    columns.MergeWithConflicts(*rec, mask);
                else
                    static_cast<CSFormat&>(columns) = *rec;
                anyColumn = true;
            }
        for (int row = top; row <= std::min(bottom, m_rows.last); ++row)
            if (const CSRCFormat* rec = GetRowRecord(row)) {
                if (anyRow)
                    rows.MergeWithConflicts(*rec, mask);
                else
                    static_cast<CSFormat&>(rows) = *rec;
                anyRow = true;
            }
        // Columns without cells: each with a record, the others once.
        bool plainColumn = false;
        const int colEnd = std::max(left, std::min(right, std::min(usedCol, m_cols.last) + 1));
        for (int col = left; col <= colEnd; ++col) {
            if (col < GetColumnCounterSize() && GetColumnCount(col))
                continue;
            const CSRCFormat* rec = GetColumnRecord(col);
            if (!rec && plainColumn)
                continue;
            CSFormat f = base;
            f.Merge(rows);
            if (rec)
                f.Merge(*rec);
            else
                plainColumn = true;
            take(f);
        }
        bool plainRow = false;
        const int rowEnd = std::max(top, std::min(bottom, std::min(usedRow, m_rows.last) + 1));
        for (int row = top; row <= rowEnd; ++row) {
            if (HasCellsInRow(row))
                continue;
            const CSRCFormat* rec = GetRowRecord(row);
            if (!rec && plainRow)
                continue;
            CSFormat f = base;
            if (rec)
                f.Merge(*rec);
            else
                plainRow = true;
            f.Merge(columns);
            take(f);
        }
    }
    mask &= 0x021FFFFF | (DWORD(CF_ALL) << CSFMT_ENGINE_SHIFT);
}
