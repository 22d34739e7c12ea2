/*
 * Keeps the sizes, hiding, page breaks and inherited formats of rows and columns on top of the
 * cells held by CSDataTable. Each axis has a growable array of optional CSRCFormat records, and a
 * line without one takes the sheet's default. Sizes are stored unscaled: reading multiplies them
 * by the axis ratio num/den, setting divides by it. No record may lie beyond an axis's last,
 * because the span, offset and clearing loops stop there. Structural edits change the cells
 * through the base class and move the records to match.
 */
#include "apps/qvcalc/model/sheet/ViewTable.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"

#include <algorithm>

namespace {

// MulDiv: the product in 64 bits, the quotient rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    // A zero divisor gives -1 and not a division fault.
    if (c == 0)
        return -1;
    long long p = (long long)a * b;
    long long half = (c < 0 ? -c : c) / 2;
    long long q = (p >= 0) == (c > 0) ? (p + (p >= 0 ? half : -half)) / c : (p - (p >= 0 ? half : -half)) / c;
    return int(q);
}

// The record flags that make ClearRange report a changed region when a line's format is stripped.
constexpr DWORD kDisplayAttributes = CSCF_BACKGROUND | CSCF_BORDERS;

} // namespace

CSRCFormat::CSRCFormat() = default;

// The record owns its conditional format, so a copy gets a clone and changes to one record don't
// reach the other.
CSRCFormat::CSRCFormat(const CSRCFormat& other)
    : CSFormat(other), size(other.size), restoreSize(other.restoreSize), pageBreak(other.pageBreak),
      m_conditional(other.m_conditional ? std::make_unique<CSConditionalFormat>(*other.m_conditional) : nullptr)
{
}

CSRCFormat& CSRCFormat::operator=(const CSRCFormat& other)
{
    if (this == &other)
        return *this;
    CSFormat::operator=(other);
    size = other.size;
    restoreSize = other.restoreSize;
    pageBreak = other.pageBreak;
    m_conditional = other.m_conditional ? std::make_unique<CSConditionalFormat>(*other.m_conditional) : nullptr;
    return *this;
}

CSRCFormat::~CSRCFormat() = default;

// On a hidden line the new size goes to restoreSize, so the line stays hidden and has the new size
// when shown again.
void CSRCFormat::SetSize(WORD value)
{
    m_record.flags |= CSCF_CUSTOMSIZE;
    (IsHidden() ? restoreSize : size) = value;
}

// Moves the size to restoreSize and leaves 0 with the custom flag set, which makes the line take
// no space. To be called on a visible line only, as CSViewTable::Hide checks: on a hidden one it
// would clear the size to restore.
void CSRCFormat::Hide()
{
    const bool wasHidden = IsHidden();
    restoreSize = size;
    m_record.flags |= CSCF_CUSTOMSIZE;
    (wasHidden ? restoreSize : size) = 0;
    m_engine.SetHide(TRUE);
}

void CSRCFormat::SetConditionalFormat(std::unique_ptr<CSConditionalFormat> format)
{
    m_conditional = std::move(format);
}

CSViewTable::CSViewTable(std::u16string_view name, CSWorkbook* workbook) : CSDataTable(name, workbook)
{
    InitRecords();
}

CSViewTable::~CSViewTable() = default;

// Puts the records, scales and defaults in their starting state, for the constructor and for
// ClearSheet.
void CSViewTable::InitRecords()
{
    m_cols.records.clear();
    // The arrays must not start empty: GetOrCreate grows them from their current top index.
    m_cols.records.resize(32);
    m_rows.records.clear();
    m_rows.records.resize(128);
    m_cols.last = m_rows.last = 0;
    m_cols.num = m_cols.den = m_rows.num = m_rows.den = 1;
    m_showFormulas = false;
    m_default = CSTableFormat();
    // The starting sizes come from the application settings; later changes to those settings don't
    // reach this sheet's default by themselves.
    m_default.columnWidth = short(CSAppSettings::Get().columnSize);
    m_default.rowHeight = short(CSAppSettings::Get().rowSize);
    m_appDefault.SetDefaults();
}

// ---- records ----

CSRCFormat* CSViewTable::Get(const Axis& a, int index) const
{
    return index >= 0 && size_t(index) < a.records.size() ? a.records[size_t(index)].get() : nullptr;
}

// Makes sure that a record exists, for indexes 0 to 65535; others give null. The new record is
// empty, so a caller that sets nothing in it leaves a record that changes nothing but still takes
// part in the scans.
CSRCFormat* CSViewTable::GetOrCreate(Axis& a, int index)
{
    if (index < 0 || index > 65535)
        return nullptr;
    if (size_t(index) >= a.records.size()) {
        // Roughly doubles the top index until it covers the request, which keeps growth rare. With
        // 32 slots, index 200 takes top from 31 through 63 and 127 to 255, so 256 slots.
        size_t top = a.records.size() - 1;
        while (top < size_t(index))
            top = top * 2 + 1;
        a.records.resize(top + 1);
    }
    // Raised together with the creation, as a record beyond last would be missed by the size and
    // offset calculations.
    a.last = std::max(a.last, index);
    auto& slot = a.records[size_t(index)];
    if (!slot)
        slot = std::make_unique<CSRCFormat>();
    return slot.get();
}

void CSViewTable::LowerLast(Axis& a)
{
    while (a.last > 0 && !Get(a, a.last))
        --a.last;
}

// Only removing the highest record can change last; for any other, the bound still holds.
void CSViewTable::Remove(Axis& a, int index)
{
    if (!Get(a, index))
        return;
    a.records[size_t(index)].reset();
    if (index == a.last)
        LowerLast(a);
}

CSRCFormat* CSViewTable::GetRowRecord(int row) const
{
    return Get(m_rows, row);
}

CSRCFormat* CSViewTable::GetColumnRecord(int col) const
{
    return Get(m_cols, col);
}

CSRCFormat* CSViewTable::GetOrCreateRowRecord(int row)
{
    return GetOrCreate(m_rows, row);
}

CSRCFormat* CSViewTable::GetOrCreateColumnRecord(int col)
{
    // Columns end at 255, while GetOrCreate alone would allow as many as there are rows.
    return col > 255 ? nullptr : GetOrCreate(m_cols, col);
}

// Takes ownership of the record and replaces the row's old one; null removes it. A row out of
// range drops the record.
void CSViewTable::SetRowFormat(int row, std::unique_ptr<CSRCFormat> record)
{
    if (!record) {
        RemoveRowRecord(row);
        return;
    }
    if (CSRCFormat* old = GetOrCreate(m_rows, row)) {
        // A new record without a conditional format inherits a copy of the old one, so setting a
        // plain format doesn't lose the row's conditions.
        if (!record->GetConditionalFormat() && old->GetConditionalFormat())
            record->SetConditionalFormat(std::make_unique<CSConditionalFormat>(*old->GetConditionalFormat()));
        // GetOrCreate above has already grown the array and raised last, so the slot can be
        // assigned directly.
        m_rows.records[size_t(row)] = std::move(record);
    }
}

void CSViewTable::SetColumnFormat(int col, std::unique_ptr<CSRCFormat> record)
{
    if (!record) {
        RemoveColumnRecord(col);
        return;
    }
    // Same exchange as for rows, but through the call that limits columns to 255.
    if (CSRCFormat* old = GetOrCreateColumnRecord(col)) {
        if (!record->GetConditionalFormat() && old->GetConditionalFormat())
            record->SetConditionalFormat(std::make_unique<CSConditionalFormat>(*old->GetConditionalFormat()));
        m_cols.records[size_t(col)] = std::move(record);
    }
}

void CSViewTable::RemoveRowRecord(int row)
{
    Remove(m_rows, row);
}

void CSViewTable::RemoveColumnRecord(int col)
{
    Remove(m_cols, col);
}

// True when the record says nothing beyond the defaults. Callers drop such a record, so a size, a
// page break, an attribute or a conditional format each keeps it alive.
bool CSViewTable::IsRecordEmpty(const CSRCFormat& r)
{
    return !r.IsCustomSize() && !r.pageBreak && (r.Engine().GetSetMask() & CF_ALL) == 0 && !r.Record().HasAttributes() &&
           !r.GetConditionalFormat();
}

// A custom size equal to the default counts as default too; the comparison uses the stored size,
// before scaling.
bool CSViewTable::RowHasDefaultHeight(int row) const
{
    const CSRCFormat* r = GetRowRecord(row);
    return !r || !r->IsCustomSize() || r->size == WORD(m_default.rowHeight);
}

BYTE CSViewTable::GetRowPageBreak(int row) const
{
    const CSRCFormat* r = GetRowRecord(row);
    return r ? r->pageBreak : 0;
}

BYTE CSViewTable::GetColumnPageBreak(int col) const
{
    const CSRCFormat* r = GetColumnRecord(col);
    return r ? r->pageBreak : 0;
}

// Pass -1 to get the first record, then the last result to go on; -1 ends the walk.
int CSViewTable::NextColumnRecord(int after) const
{
    for (int i = std::max(after + 1, 0); size_t(i) < m_cols.records.size(); ++i)
        if (m_cols.records[size_t(i)])
            return i;
    return -1;
}

int CSViewTable::NextRowRecord(int after) const
{
    for (int i = std::max(after + 1, 0); size_t(i) < m_rows.records.size(); ++i)
        if (m_rows.records[size_t(i)])
            return i;
    return -1;
}

// ---- geometry ----

WORD CSViewTable::Displayed(const Axis& a, int index, WORD defaultSize) const
{
    const CSRCFormat* r = Get(a, index);
    // The size field means something only with the custom flag; without it the default applies. A
    // hidden line has the flag and size 0, so it comes out as 0.
    const WORD size = r && r->IsCustomSize() ? r->size : defaultSize;
    return WORD(MulDiv(size, a.num, a.den));
}

WORD CSViewTable::GetRowHeight(int row) const
{
    return Displayed(m_rows, row, WORD(m_default.rowHeight));
}

WORD CSViewTable::GetColumnWidth(int col) const
{
    return Displayed(m_cols, col, WORD(m_default.columnWidth));
}

WORD CSViewTable::GetDefaultRowHeight() const
{
    // Has the same scaling and rounding as Displayed, so it equals the height of a row without a
    // record.
    return WORD(MulDiv(WORD(m_default.rowHeight), m_rows.num, m_rows.den));
}

WORD CSViewTable::GetDefaultColumnWidth() const
{
    return WORD(MulDiv(WORD(m_default.columnWidth), m_cols.num, m_cols.den));
}

// Total size of the lines from start up to index, with index itself only if inclusive. Start must
// not lie after index, as the count of trailing lines is unsigned.
DWORD CSViewTable::SpanSize(const Axis& a, int index, int start, bool inclusive, WORD defaultSize) const
{
    const int end = a.last + 1 < index ? a.last + 1 : index;
    DWORD total = 0;
    for (int i = std::max(start, 0); i < end; ++i)
        total += Displayed(a, i, defaultSize);
    // The default is scaled and rounded before it is multiplied, so the total matches the sum of
    // the single displayed sizes.
    if (end < index)
        total += DWORD(WORD(MulDiv(defaultSize, a.num, a.den))) * DWORD(index - std::max(start, end));
    if (inclusive)
        total += Displayed(a, index, defaultSize);
    return total;
}

DWORD CSViewTable::RowSpanHeight(int row, int start, bool inclusive) const
{
    return SpanSize(m_rows, row, start, inclusive, WORD(m_default.rowHeight));
}

DWORD CSViewTable::ColumnSpanWidth(int col, int start, bool inclusive) const
{
    return SpanSize(m_cols, col, start, inclusive, WORD(m_default.columnWidth));
}

// Index of the line under an offset from the sheet's start. It adds up sizes as far as last, then
// divides the rest by the default size without visiting each line.
DWORD CSViewTable::AtOffset(const Axis& a, DWORD offset, WORD defaultSize, int maxIndex) const
{
    DWORD c = Displayed(a, 0, defaultSize);
    int i = 0;
    while (i <= a.last) {
        // Here c is the far edge of line i, so an offset right on the edge still belongs to line
        // i.
        if (c >= offset)
            return DWORD(i);
        ++i;
        c += Displayed(a, i, defaultSize);
    }
    if (c >= offset)
        return DWORD(i);
    const DWORD d = WORD(MulDiv(defaultSize, a.num, a.den));
    return d ? DWORD(i) + (offset - c) / d + 1 : DWORD(maxIndex);
}

WORD CSViewTable::RowAtOffset(DWORD offset) const
{
    return WORD(AtOffset(m_rows, offset, WORD(m_default.rowHeight), GetLastRow()));
}

BYTE CSViewTable::ColumnAtOffset(DWORD offset) const
{
    return BYTE(AtOffset(m_cols, offset, WORD(m_default.columnWidth), GetLastColumn()));
}

// Gives the height of the top row and sets differs to 1 if another row in the range has a
// different one.
void CSViewTable::GetUniformRowHeight(const CSRange& range, WORD& height, BYTE& differs) const
{
    height = GetRowHeight(range.top);
    differs = 0;
    for (int r = range.top; r <= std::min(range.bottom, m_rows.last); ++r)
        if (GetRowHeight(r) != height)
            differs = 1;
    // Rows beyond last all have the default height, so one comparison covers them however large
    // the range is.
    if (range.bottom > m_rows.last && GetDefaultRowHeight() != height)
        differs = 1;
}

void CSViewTable::GetUniformColumnWidth(const CSRange& range, WORD& width, BYTE& differs) const
{
    width = GetColumnWidth(range.left);
    differs = 0;
    for (int c = range.left; c <= std::min(range.right, m_cols.last); ++c)
        if (GetColumnWidth(c) != width)
            differs = 1;
    if (range.right > m_cols.last && GetDefaultColumnWidth() != width)
        differs = 1;
}

// Formulas need more room than their values, so columns are displayed at twice their stored width.
// The stored widths stay as they are, and switching off brings the old display back.
void CSViewTable::SetShowFormulas(bool on)
{
    m_showFormulas = on;
    m_cols.num = on ? 2 : 1;
}

// ---- sizes ----

void CSViewTable::SetSize(Axis& a, int index, int size, WORD defaultSize)
{
    // The size comes in as displayed and is stored unscaled: with formulas shown, a width of 100
    // is stored as 50.
    const WORD s = WORD(MulDiv(size, a.den, a.num));
    // The default size is kept by having no custom size. An existing record loses its size and
    // goes away if nothing else is in it, and no record is made for a line that has none.
    if (s == defaultSize) {
        if (CSRCFormat* r = Get(a, index)) {
            r->Record().flags &= ~CSCF_CUSTOMSIZE;
            r->size = 0;
            if (IsRecordEmpty(*r))
                Remove(a, index);
        }
        return;
    }
    CSRCFormat* r = GetOrCreate(a, index);
    if (!r)
        return;
    // Goes through the record's own SetSize, which keeps a hidden line hidden.
    r->SetSize(s);
}

void CSViewTable::SetColumnWidth(int col, int width)
{
    if (col >= 0 && col <= 255)
        SetSize(m_cols, col, width, WORD(m_default.columnWidth));
}

void CSViewTable::SetRowHeight(int row, int height)
{
    if (row >= 0 && row <= 65535)
        SetSize(m_rows, row, height, WORD(m_default.rowHeight));
}

// Sets one displayed size for the lines first to last. If whole is set, the sheet's default
// changes as well; rows tells which default belongs to the axis.
void CSViewTable::SetSizes(Axis& a, int first, int last, int size, bool whole, bool rows)
{
    short& def = rows ? m_default.rowHeight : m_default.columnWidth;
    const WORD s = WORD(MulDiv(size, a.den, a.num));
    // Once the default equals the new size, the branch below has only existing records to reset,
    // and no record per row of the sheet is needed.
    if (whole) {
        def = short(s);
        NotifyDefaultFormatChanged();
    }
    // One progress step per row or column (the whole-sheet sizes visit every row).
    if (s == WORD(def)) {
        // Lines past last have no record and show the default already.
        const int end = std::min(last, a.last);
        BeginProgress(100);
        SetProgressRange(0, std::max(0, end - first + 1));
        for (int i = first; i <= end; ++i)
            if (Get(a, i)) {
                // SetSize divides by the scale again, so the stored size is scaled up first: with
                // a ratio of 2, 80 goes in as 160 and is compared as 80.
                SetSize(a, i, MulDiv(s, a.num, a.den), WORD(def));
                StepProgress(i - first + 1);
            }
        EndProgress();
        return;
    }
    BeginProgress(100);
    SetProgressRange(0, last - first + 1);
    for (int i = first; i <= last; ++i) {
        SetSize(a, i, size, WORD(def));
        StepProgress(i - first + 1);
    }
    EndProgress();
}

void CSViewTable::SetColumnWidths(const CSRange& range, int width)
{
    // The ends may come in either order, so they are sorted before being cut to the valid columns.
    const int first = std::clamp(std::min(range.left, range.right), 0, 255);
    const int last = std::clamp(std::max(range.left, range.right), 0, 255);
    // Only a range over all columns changes the default width; a smaller one sets the columns one
    // by one.
    SetSizes(m_cols, first, last, width, first == 0 && last == GetLastColumn(), false);
}

void CSViewTable::SetRowHeights(const CSRange& range, int height)
{
    const int first = std::clamp(std::min(range.top, range.bottom), 0, 65535);
    const int last = std::clamp(std::max(range.top, range.bottom), 0, 65535);
    SetSizes(m_rows, first, last, height, first == 0 && last == GetLastRow(), true);
}

// ---- page breaks and hiding ----

void CSViewTable::SetPageBreak(Axis& a, int index, bool on)
{
    if (on) {
        if (CSRCFormat* r = GetOrCreate(a, index))
            r->pageBreak = 1;
        return;
    }
    // Clearing a break never makes a record, and it removes one that held nothing but the break.
    if (CSRCFormat* r = Get(a, index)) {
        r->pageBreak = 0;
        if (IsRecordEmpty(*r))
            Remove(a, index);
    }
}

void CSViewTable::SetColumnPageBreak(int col, bool on)
{
    if (col >= 0 && col <= 255)
        SetPageBreak(m_cols, col, on);
}

void CSViewTable::SetRowPageBreak(int row, bool on)
{
    SetPageBreak(m_rows, row, on);
}

// Sets both breaks to the given states, so a false removes a break. ClearPageBreaksAt leaves the
// axis alone whose flag is false.
void CSViewTable::SetPageBreaksAt(int col, int row, bool columnOn, bool rowOn)
{
    SetColumnPageBreak(col, columnOn);
    SetRowPageBreak(row, rowOn);
}

void CSViewTable::ClearPageBreaksAt(int col, int row, bool clearColumn, bool clearRow)
{
    if (clearColumn)
        SetColumnPageBreak(col, false);
    if (clearRow)
        SetRowPageBreak(row, false);
}

void CSViewTable::Hide(Axis& a, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        CSRCFormat* r = GetOrCreate(a, i);
        // A hidden line keeps the size it will get back.
        if (r && !r->IsHidden())
            r->Hide();
    }
}

void CSViewTable::Show(Axis& a, int first, int last, WORD appSize)
{
    for (int i = first; i <= last; ++i) {
        CSRCFormat* r = GetOrCreate(a, i);
        if (!r || !r->IsHidden())
            continue;
        // Only hidden lines get this far, so a visible line in the range keeps its size.
        r->Engine().SetHide(FALSE);
        r->Record().flags |= CSCF_CUSTOMSIZE;
        // A restoreSize of 0 means that there is no size to go back to. The line then takes the
        // size from the application settings as a custom size, even if the sheet's default
        // differs.
        r->size = r->restoreSize ? r->restoreSize : appSize;
    }
}

void CSViewTable::HideRows(const CSRangeNode& list)
{
    // The list may hold several separate ranges; each is sorted and cut to the valid rows on its
    // own.
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        Hide(m_rows, std::clamp(std::min(n->top, n->bottom), 0, 65535), std::clamp(std::max(n->top, n->bottom), 0, 65535));
}

void CSViewTable::ShowRows(const CSRangeNode& list)
{
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        Show(m_rows, std::clamp(std::min(n->top, n->bottom), 0, 65535), std::clamp(std::max(n->top, n->bottom), 0, 65535),
             CSAppSettings::Get().rowSize);
}

void CSViewTable::HideColumnRange(int first, int last)
{
    Hide(m_cols, std::clamp(std::min(first, last), 0, 255), std::clamp(std::max(first, last), 0, 255));
}

void CSViewTable::HideColumns(const CSRangeNode& list)
{
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        HideColumnRange(n->left, n->right);
}

void CSViewTable::ShowColumns(const CSRangeNode& list)
{
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        Show(m_cols, std::clamp(std::min(n->left, n->right), 0, 255), std::clamp(std::max(n->left, n->right), 0, 255),
             CSAppSettings::Get().columnSize);
}

// ---- reset ----

void CSViewTable::ResetRowsAndColumns()
{
    // Attributes and sizes go back to the start, but the scales and the formula display stay,
    // unlike in InitRecords.
    m_default.ClearAttributes(0xFFFFFFFF);
    m_default.columnWidth = short(CSAppSettings::Get().columnSize);
    m_default.rowHeight = short(CSAppSettings::Get().rowSize);
    // The slots are emptied and the arrays keep their length, which must not become 0.
    for (auto& r : m_cols.records)
        r.reset();
    for (auto& r : m_rows.records)
        r.reset();
    m_cols.last = m_rows.last = 0;
    // The base version is called by name: the records are already gone, and the override would go
    // through them again.
    CSDataTable::ClearRange({0, 0, GetLastColumn(), GetLastRow()}, CSCLEAR_ALL);
    NotifyDefaultFormatChanged();
}

void CSViewTable::ClearSheet()
{
    // The base state is reset first, then the records, defaults and scales of this class.
    Reset();
    InitRecords();
}

// ---- inheritance ----

void CSViewTable::MergeInheritedFormat(CSFormat& f, int col, int row) const
{
    // Merges the sheet default, then the row, then the column, the reverse of the order in which
    // GetInheritedAttribute asks them. Keep the two in step, or painting and protection would
    // disagree about a cell.
    f.Engine().Merge(m_default.Engine());
    f.Record().Merge(m_default.Record());
    if (const CSRCFormat* r = GetRowRecord(row)) {
        f.Engine().Merge(r->Engine());
        f.Record().Merge(r->Record());
    }
    if (const CSRCFormat* c = GetColumnRecord(col)) {
        f.Engine().Merge(c->Engine());
        f.Record().Merge(c->Record());
    }
}

// The most specific setting decides: column, then row, then the sheet's default, then the
// application's default. A level counts only if its set mask says that it sets the attribute, so
// an explicit off stops the search too.
BOOL CSViewTable::GetInheritedAttribute(WORD attribute, int col, int row) const
{
    // An attribute's value bit lies four places below its bit in the set mask: a mask of 0x20 is
    // read at 0x02.
    auto value = [attribute](const CCCellFormat& f) { return BOOL((f.GetAttributes() & (attribute >> 4)) != 0); };
    if (const CSRCFormat* c = GetColumnRecord(col); c && (c->Engine().GetSetMask() & attribute))
        return value(c->Engine());
    if (const CSRCFormat* r = GetRowRecord(row); r && (r->Engine().GetSetMask() & attribute))
        return value(r->Engine());
    if (m_default.Engine().GetSetMask() & attribute)
        return value(m_default.Engine());
    return value(m_appDefault.Engine());
}

// The search order is that of GetInheritedAttribute. The pointer still belongs to the record or
// the default, and it may be null.
CSConditionalFormat* CSViewTable::GetInheritedConditionalFormat(int col, int row) const
{
    if (const CSRCFormat* c = GetColumnRecord(col); c && c->GetConditionalFormat())
        return c->GetConditionalFormat();
    if (const CSRCFormat* r = GetRowRecord(row); r && r->GetConditionalFormat())
        return r->GetConditionalFormat();
    return m_default.GetConditionalFormat();
}

// ---- structural edits ----

void CSViewTable::ClearRange(const CSRange& range, int what)
{
    if (what & CSCLEAR_FORMATS) {
        // Strips all attributes and tells whether the format had any that need a redraw. The test
        // has to come before the clearing, which removes what it looks at.
        auto strip = [](CSFormat& f) {
            const bool visible = (f.Record().flags & kDisplayAttributes) || f.Engine().IsLock() || f.Engine().IsHide();
            f.ClearAttributes(0xFFFFFFFF);
            return visible;
        };
        if (IsWholeSheet(range)) {
            // Clearing formats mustn't change the sheet's default sizes, so they are saved here
            // and put back.
            const short w = m_default.columnWidth, h = m_default.rowHeight;
            if (strip(m_default))
                NotifyDefaultFormatChanged();
            m_default.columnWidth = w;
            m_default.rowHeight = h;
            NotifyRegionChanged({0, 0, GetLastColumn(), GetLastRow()});
        }
        auto clearLines = [&](Axis& a, int first, int last, bool columns) {
            // The bound is read again in each pass because Remove may lower last; beyond it there
            // are no records left to clear.
            for (int i = first; i <= std::min(last, a.last); ++i) {
                CSRCFormat* r = Get(a, i);
                if (!r)
                    continue;
                if (strip(*r))
                    NotifyRegionChanged(columns ? CSRange{i, 0, i, GetLastRow()} : CSRange{0, i, GetLastColumn(), i});
                // Clearing whole lines also returns them to the default size and drops the size
                // kept for showing them again.
                r->Record().flags &= ~CSCF_CUSTOMSIZE;
                r->size = r->restoreSize = 0;
                // A record that still holds something, such as a page break, stays.
                if (IsRecordEmpty(*r))
                    Remove(a, i);
            }
        };
        if (IsWholeColumns(range))
            clearLines(m_cols, range.left, range.right, true);
        if (IsWholeRows(range))
            clearLines(m_rows, range.top, range.bottom, false);
    }
    // The cells are cleared for every kind of range; the part above only deals with the formats of
    // whole lines and of the sheet.
    CSDataTable::ClearRange(range, what);
}

// Moves or copies the records of lines first to last by delta and replaces whatever the target
// lines had. Records that would land outside 0 to maxIndex are dropped.
void CSViewTable::ShiftRecords(Axis& a, int first, int last, int delta, bool copy, int maxIndex)
{
    if (delta == 0 || first > last)
        return;
    // All records are taken out before any is put back, because source and target may overlap:
    // moving 5 and 6 by 1 would otherwise overwrite 6 before it was read.
    std::vector<std::pair<int, std::unique_ptr<CSRCFormat>>> moving;
    for (int i = std::max(first, 0); i <= std::min(last, int(a.records.size()) - 1); ++i) {
        auto& slot = a.records[size_t(i)];
        if (!slot)
            continue;
        moving.emplace_back(i + delta, copy ? std::make_unique<CSRCFormat>(*slot) : std::move(slot));
    }
    // Target lines whose source has no record must end up without one, so the whole target range
    // is emptied first.
    for (int t = std::max(first + delta, 0); t <= std::min(last + delta, maxIndex); ++t)
        if (size_t(t) < a.records.size())
            a.records[size_t(t)].reset();
    // GetOrCreate serves to grow the array; its new record is replaced at once by the moved one.
    for (auto& [target, record] : moving)
        if (target >= 0 && target <= maxIndex && GetOrCreate(a, target))
            a.records[size_t(target)] = std::move(record);
    // Moving can leave the old top empty or fill a higher one, so last is found anew from the end
    // of the array.
    a.last = 0;
    for (int i = int(a.records.size()) - 1; i > 0; --i)
        if (a.records[size_t(i)]) {
            a.last = i;
            break;
        }
}

void CSViewTable::DeleteCells(const CSRange& range, bool shiftLeft)
{
    // Deleting everything leaves nothing to move up, so the sheet goes back to its defaults.
    if (IsWholeSheet(range)) {
        ResetRowsAndColumns();
        return;
    }
    // The base class moves the cells; the records follow only when whole lines are deleted in
    // their own direction.
    CSDataTable::DeleteCells(range, shiftLeft);
    if (shiftLeft && IsWholeColumns(range)) {
        const int width = range.right - range.left + 1;
        for (int c = range.left; c <= range.right; ++c)
            Remove(m_cols, c);
        // Deleting columns 3 and 4 gives a width of 2, and the records from column 5 on move to 3
        // and beyond.
        ShiftRecords(m_cols, range.right + 1, GetLastColumn(), -width, false, GetLastColumn());
    } else if (!shiftLeft && IsWholeRows(range)) {
        const int height = range.bottom - range.top + 1;
        for (int r = range.top; r <= range.bottom; ++r)
            Remove(m_rows, r);
        ShiftRecords(m_rows, range.bottom + 1, GetLastRow(), -height, false, GetLastRow());
    }
}

void CSViewTable::InsertCells(const CSRange& range, bool shiftRight)
{
    if (IsWholeSheet(range)) {
        ResetRowsAndColumns();
        return;
    }
    // At most one of the two holds, since they need opposite directions. If neither does, the axis
    // values below go unused and only cells move.
    const bool columns = shiftRight && IsWholeColumns(range), rows = !shiftRight && IsWholeRows(range);
    Axis& a = columns ? m_cols : m_rows;
    const int first = columns ? range.left : range.top;
    const int n = columns ? range.right - range.left + 1 : range.bottom - range.top + 1;
    const int maxIndex = columns ? GetLastColumn() : GetLastRow();
    // The last n lines are pushed off the sheet by the insertion, so their records go first.
    if (columns || rows)
        for (int i = maxIndex - n + 1; i <= maxIndex; ++i)
            Remove(a, i);
    CSDataTable::InsertCells(range, shiftRight);
    if (!columns && !rows)
        return;
    // Opens the gap: inserting 2 rows at 5 moves the record of row 5 to 7 and so on, and records
    // of rows 5 and 6 are set next.
    ShiftRecords(a, first, maxIndex - n, n, false, maxIndex);
    // New lines look like the one before them and get a copy of its full record, with size, hiding
    // and page break. Without such a record, or at the sheet's start, they get the defaults.
    const CSRCFormat* before = first > 0 ? Get(a, first - 1) : nullptr;
    for (int i = first; i < first + n && i <= maxIndex; ++i) {
        if (before) {
            std::unique_ptr<CSRCFormat> copy = std::make_unique<CSRCFormat>(*before);
            GetOrCreate(a, i);
            a.records[size_t(i)] = std::move(copy);
            before = Get(a, first - 1);
        } else {
            Remove(a, i);
        }
    }
}

void CSViewTable::MoveCells(const CSRange& range, int dx, int dy, int mode, int insertKind)
{
    CSDataTable::MoveCells(range, dx, dy, mode, insertKind);
    // Mode 0 moves the records along with the cells; any other mode leaves the source records in
    // place.
    const bool copy = mode != 0;
    // Each direction counts only for whole lines along it: a block of cells that moves keeps its
    // rows' and columns' sizes where they are.
    if (dx != 0 && IsWholeColumns(range))
        ShiftRecords(m_cols, range.left, range.right, dx, copy, GetLastColumn());
    if (dy != 0 && IsWholeRows(range))
        ShiftRecords(m_rows, range.top, range.bottom, dy, copy, GetLastRow());
}

void CSViewTable::Swap(Axis& a, int x, int y)
{
    if (x == y || x < 0 || y < 0)
        return;
    // Makes the array long enough for both indexes before the slots are swapped directly.
    GetOrCreate(a, std::max(x, y));
    std::swap(a.records[size_t(x)], a.records[size_t(y)]);
    // If the lower line had no record, the higher slot is empty after the swap, and last, which
    // GetOrCreate raised at least that far, has to come down again.
    const int high = std::max(x, y);
    if (Get(a, high))
        a.last = std::max(a.last, high);
    else
        LowerLast(a);
}

void CSViewTable::SwapRowRecords(int a, int b)
{
    Swap(m_rows, a, b);
}

void CSViewTable::SwapColumnRecords(int a, int b)
{
    Swap(m_cols, a, b);
}
