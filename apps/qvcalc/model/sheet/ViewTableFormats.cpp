// CSViewTable: formats of whole rows, whole columns and the sheet, and the protection and display
// answers that go through the inheritance of the sheet default, row and column records.
#include "apps/qvcalc/model/sheet/ViewTable.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/TextSpelling.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Table.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Ref.h"

#include <algorithm>

namespace {

// The attribute bits a format change carries (custom size and the no-fill request excluded).
DWORD ChangedAttributes(const CSFormat& change)
{
    return change.Record().flags & CSCF_VALUES;
}

// A record takes the change: the engine parts over its own (parts the base gives alike are not
// kept), the attributes merged; a no-fill request is never stored.
void MergeIntoRecord(CSFormat& record, const CSFormat& change, const CCCellFormat& base)
{
    // The engine part merges against `base`, the sheet default at the callers below, so a record
    // holds differences from it and a change that only repeats it can leave the record empty.
    record.Engine().Merge(change.Engine(), base);
    // Flag bits outside CSCF_VALUES are saved before the merge rewrites the flags and put back
    // after it, so a change cannot touch the record's own ones. Masking CSCF_NOFILL out also drops
    // a request that an earlier state carried.
    const DWORD kept = record.Record().flags & ~CSCF_VALUES;
    record.Record().Merge(change.Record());
    record.Record().flags = (record.Record().flags & CSCF_VALUES) | (kept & ~CSCF_NOFILL);
}

bool IsRegionRef(const CCRef* ref)
{
    // A null reference, a name or a 3D reference answers false, so RegisterDependentChecked
    // accepts the last two without registering them.
    return ref && (ref->GetType() == RK_CELL || ref->GetType() == RK_REGION);
}

} // namespace

// ---- protection through the inheritance ----

bool CSViewTable::IsCellLocked(int row, int col) const
{
    // An existing cell answers for itself, and the row, column and sheet records are asked only
    // where no cell stands. The bounds test must come before the casts: column 256 cast to BYTE
    // would look up column 0.
    if (const CSCell* cell = IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr)
        return cell->IsLocked() != 0;
    return GetInheritedLock(row, col) != 0;
}

bool CSViewTable::IsCellHidden(int row, int col) const
{
    // Works in the same order as IsCellLocked: the bounds, then the cell's own answer, then the
    // inherited one.
    if (const CSCell* cell = IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr)
        return cell->IsHidden() != 0;
    return GetInheritedHide(row, col) != 0;
}

namespace {

// The attribute over a range: the application default, then the sheet default for the whole
// sheet, the line records of whole columns (rows), then every existing cell.
template <class CellTest>
bool RangeHasAttribute(const CSViewTable& sheet, CSRange r, WORD attribute, const CSFormat& appDefault,
                       const CSTableFormat& sheetDefault, CellTest cellTest)
{
    // `r` is a copy, so putting its corners in order leaves the caller's range alone. The order
    // must be right before the validity test and the loops below use it.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (!sheet.IsValidRange(r))
        return false;
    // A set-mask bit and its value bit lie four places apart: a mask bit of 0x20 has its value at
    // 0x02. Both must be on, because a value without its mask bit is not set at that level.
    const BYTE value = BYTE(attribute >> 4);
    auto on = [&](const CCCellFormat& f) { return (f.GetSetMask() & attribute) && (f.GetAttributes() & value); };
    // The first level that has the attribute on ends the search with true; cells are enumerated
    // only when no default or line record did.
    if (on(appDefault.Engine()))
        return true;
    if (sheet.IsWholeSheet(r) && on(sheetDefault.Engine()))
        return true;
    // Column records count only when the range takes the columns whole. For part of a column the
    // existing cells decide. Stopping at the last record spares a walk over columns that have
    // none.
    if (sheet.IsWholeColumns(r))
        for (int c = r.left; c <= std::min(r.right, sheet.GetLastColumnRecord()); ++c)
            if (const CSRCFormat* rec = sheet.GetColumnRecord(c); rec && on(rec->Engine()))
                return true;
    if (sheet.IsWholeRows(r))
        for (int row = r.top; row <= std::min(r.bottom, sheet.GetLastRowRecord()); ++row)
            if (const CSRCFormat* rec = sheet.GetRowRecord(row); rec && on(rec->Engine()))
                return true;
    bool found = false;
    const_cast<CSViewTable&>(sheet).EnumCells(r.left, r.top, r.right, r.bottom, [&](CCCell* cell, int, int) {
        // `found` is overwritten for each cell, so the callback returns false at the first hit to
        // end the enumeration; going on would let a later cell reset it.
        found = cellTest(static_cast<const CSCell&>(*cell));
        return !found;
    });
    return found;
}

} // namespace

bool CSViewTable::RangeHasLockedCells(const CSRange& range) const
{
    // Locked and hidden ranges share one search; only the mask bit and the question put to each
    // cell differ.
    return RangeHasAttribute(*this, range, CF_LOCK, m_appDefault, m_default,
                             [](const CSCell& c) { return c.IsLocked() != 0; });
}

bool CSViewTable::RangeHasHiddenCells(const CSRange& range) const
{
    return RangeHasAttribute(*this, range, CF_HIDE, m_appDefault, m_default,
                             [](const CSCell& c) { return c.IsHidden() != 0; });
}

bool CSViewTable::IsReferenceHidden(const CCRef* ref) const
{
    if (!ref)
        return false;
    // Names and 3D references are resolved by calling this method again on their areas or their
    // inner reference, until a cell or a region gives the answer.
    switch (ref->GetType()) {
    case RK_CELL: {
        const auto* cell = static_cast<const CCRCRef*>(ref);
        return IsCellHidden(cell->GetRow(), cell->GetCol());
    }
    case RK_REGION: {
        const auto* region = static_cast<const CCRegionRef*>(ref);
        return RangeHasHiddenCells(
            CSRange{region->GetFirstCol(), region->GetFirstRow(), region->GetLastCol(), region->GetLastRow()});
    }
    case RK_NAME: {
        CSWorkbook* book = GetWorkbookDocument();
        const CSNamedRegion* name =
            book ? book->GetNameManager().FindName(static_cast<const CCNameRef*>(ref)->GetName().view()) : nullptr;
        // A name that is not found or has no areas must leave here, since the loop below would run
        // zero times and report it hidden.
        if (!name || name->areas.GetCount() == 0)
            return false;
        for (int i = 0; i < name->areas.GetCount(); ++i) {
            const CCRef* area = name->areas.GetAt(i);
            // An area on another sheet is that sheet's to answer.
            const auto* other = name->owner ? dynamic_cast<const CSViewTable*>(name->owner) : nullptr;
            // A 3D area carries its own sheet id, so this sheet can pass it on. A plain area
            // belongs to the name's owner if that is a view table, and to this sheet otherwise.
            const CSViewTable* sheet = other && area->GetType() != RK_3D ? other : this;
            // One area that is not hidden makes the whole name not hidden; true needs all of them
            // hidden.
            if (!sheet->IsReferenceHidden(area))
                return false;
        }
        return true;
    }
    case RK_3D: {
        const auto* ref3d = static_cast<const CCRef3D*>(ref);
        const auto* sheet = dynamic_cast<const CSViewTable*>(CCCellManager::FromId(ref3d->GetSheetId()));
        const CCRef* inner = ref3d->GetRef();
        // A 3D reference inside another is not followed, which bounds the recursion. An id that
        // does not lead to a view table counts as not hidden.
        return sheet && inner && inner->GetType() != RK_3D && sheet->IsReferenceHidden(inner);
    }
    default:
        return false;
    }
}

int CSViewTable::RegisterDependentChecked(const CCRef& ref, const CCRef& dependent)
{
    // Returns 0 when a protected sheet hides the referenced cells, and nothing is registered then.
    // 1 means the reference is allowed, not that a dependency was recorded.
    if (IsProtected() && IsReferenceHidden(&ref)) {
        // The message needs a CSTable; any other kind of view table refuses silently.
        if (auto* table = dynamic_cast<CSTable*>(this))
            table->Warn(CSMSG_HIDDEN);
        return 0;
    }
    if (IsRegionRef(&ref))
        RegisterDependent(ref, dependent);
    return 1;
}

// ---- number formats of formula cells ----

void CSViewTable::ApplyInheritedNumberFormat(int row, CCNumberFormat& n, int col) const
{
    // Only type 0, General, and type 1, the fixed type, take inherited parts. A cell format with a
    // higher type was chosen explicitly and stands.
    if (n.getType() > 1)
        return;
    auto apply = [&n](const CCCellFormat& f) {
        // A level with a complete number format replaces everything gathered so far; a level with
        // single parts changes just those and leaves the others from the levels before.
        if (f.IsNumberFormat()) {
            n = f.GetNumberFormatW();
            return;
        }
        if (f.IsNFType())
            n.setType(f.GetNFType());
        bool detail = false;
        if (f.IsNFPrecision()) {
            n.setPrecision(f.GetNFPrecision());
            detail = true;
        }
        if (f.IsNFCommas()) {
            n.setCommas(f.GetNFCommas());
            detail = true;
        }
        // Precision or separators mean nothing to General: the fixed type shows them.
        if (detail && n.getType() == 0)
            n.setType(1);
    };
    // Later levels write over earlier ones, so the column wins over the row and the row over the
    // sheet. A General number with precision 2 from its row and 3 from its column ends as type 1
    // with precision 3.
    apply(m_default.Engine());
    if (const CSRCFormat* r = GetRowRecord(row))
        apply(r->Engine());
    if (const CSRCFormat* c = GetColumnRecord(col))
        apply(c->Engine());
}

// ---- display formats ----

void CSViewTable::GetDefaultDisplayFormat(CSFormat& format) const
{
    // The application default lies at the bottom and the sheet default over it. Row and column
    // records are left out, so this is the look of a position that no line formats.
    format = m_appDefault;
    format.Engine().Merge(m_default.Engine());
    format.Record().Merge(m_default.Record());
}

void CSViewTable::GetInheritedDisplayFormat(CSFormat& format, const CSFormat* extra, int col, int row) const
{
    format = m_appDefault;
    MergeInheritedFormat(format, col, row);
    // The extra format is merged last, so what it sets wins over the sheet, row and column
    // formats. Null adds nothing.
    if (extra) {
        format.Engine().Merge(extra->Engine());
        format.Record().Merge(extra->Record());
    }
}

void CSViewTable::GetCellDisplayFormat(CSFormat& format, int col, int row, const CSCell* cell) const
{
    // The application default is the starting point on both paths, because the cell and the line
    // records only add to what `format` already holds.
    format = m_appDefault;
    if (cell)
        cell->GetDisplayFormat(format, false);
    else
        MergeInheritedFormat(format, col, row);
}

void CSViewTable::GetDisplayFormatAt(CSFormat& format, int col, int row) const
{
    // A position out of bounds is treated like one without a cell and takes the inherited format;
    // the casts are not reached for it.
    GetCellDisplayFormat(format, col, row, IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr);
}

// ---- formats of whole lines ----

int CSViewTable::ApplyFormatToRecords(const CSRange& range, const CSFormat& change)
{
    // Returns 1 without changing anything when the range is neither whole columns nor whole rows;
    // the caller then has to format the cells itself. 0 means the records took the change.
    const bool columns = IsWholeColumns(range), rows = IsWholeRows(range);
    if (!columns && !rows)
        return 1;
    const DWORD attributes = ChangedAttributes(change);
    if (columns && rows) {
        m_default.Engine().Merge(change.Engine());
        // As in MergeIntoRecord, the bits outside CSCF_VALUES are read before the merge and
        // restored after it, without the no-fill request.
        const DWORD kept = m_default.Record().flags & ~CSCF_VALUES;
        m_default.Record().MergeDifference(change.Record(), CSCellFormat());
        m_default.Record().flags = (m_default.Record().flags & CSCF_VALUES) | (kept & ~CSCF_NOFILL);
        NotifyDefaultFormatChanged();
        // The new default shows through: the lines lose what the change sets.
        auto strip = [&](Axis& a, int last) {
            // The bound is worked out anew on each pass, so a Remove that moves the axis's last
            // index is respected.
            for (int i = 0; i <= std::min(a.last, last); ++i) {
                CSRCFormat* r = Get(a, i);
                if (!r)
                    continue;
                // Only the attributes the change carries are taken from the line. After a change
                // that sets just a background, a column keeps its border flags but loses its own
                // background and shows the new default.
                r->Record().flags &= ~attributes;
                r->Record().extra = 0;
                r->Engine().Clear(change.Engine().GetSetMask());
                if (IsRecordEmpty(*r))
                    Remove(a, i);
            }
        };
        strip(m_cols, range.right);
        strip(m_rows, range.bottom);
        return 0;
    }
    if (columns) {
        for (int col = range.left; col <= range.right; ++col) {
            // A record is made even for a line that had none, since the merge needs a place to
            // work in. If the change turns out to repeat the sheet default, the empty record is
            // removed again below.
            CSRCFormat* r = GetOrCreate(m_cols, col);
            if (!r)
                continue;
            // Has to be read before the merge, which rewrites the flags.
            const bool hadBackground = r->Record().IsSet(CSCF_BACKGROUND);
            MergeIntoRecord(*r, change, m_default.Engine());
            // The colour goes from palette index to RGB and back to the nearest entry of the
            // application's palette, so the column stores an index of that palette.
            if (change.Record().IsSet(CSCF_BACKGROUND))
                r->Record().SetBackground(NearestAppPaletteIndex(PaletteIndexToRGB(change.Record().background)));
            else if ((change.Record().flags & CSCF_NOFILL) && hadBackground)
                r->Record().flags &= ~CSCF_BACKGROUND;
            // Tested after the background is settled, because clearing the fill may have taken the
            // last thing the record held.
            if (IsRecordEmpty(*r))
                Remove(m_cols, col);
        }
        return 0;
    }
    for (int row = range.top; row <= range.bottom; ++row) {
        CSRCFormat* r = GetOrCreate(m_rows, row);
        if (!r)
            continue;
        MergeIntoRecord(*r, change, m_default.Engine());
        if (IsRecordEmpty(*r))
            Remove(m_rows, row);
    }
    return 0;
}

void CSViewTable::ApplyFormatToRange(const CSRange& range, const CSFormat& format, const CSFormat* outline)
{
    if (!IsValidRange(range))
        return;
    // Whole lines change their records and the cells that exist; any other range gives every
    // position a cell, so empty cells keep the format too.
    if (ApplyFormatToRecords(range, format) != 0) {
        cells::CTX& c = *ctx();
        BeginSession();
        int step = 0;
        for (int col = range.left; col <= range.right; ++col)
            for (int row = range.top; row <= range.bottom; ++row) {
                // The cell is created first and judged after formatting. Mind the argument order:
                // FindCell and GetOrCreateCell take the row first, DeleteCell the column first.
                CSCell* cell = GetOrCreateCell(WORD(row), BYTE(col));
                cell->ApplyFormat(c, format);
                // A position the format leaves plain keeps no cell.
                if (cell->IsEmpty() && !IsValidated(cell))
                    DeleteCell(BYTE(col), WORD(row));
                StepProgress(++step);
            }
        // The step count is handed on so that progress for the outline continues from the cells
        // already done, inside the same session.
        if (outline)
            ApplyOutline(range, *outline, step);
        EndSession();
        return;
    }
    CSDataTable::ApplyFormatToRange(range, format, outline);
    // On the whole-line path a notice is sent from here only for changes to fills, borders, lock
    // or hide, or for an outline with borders.
    const DWORD visible = CSCF_BACKGROUND | CSCF_BORDERS;
    const bool repaint = (format.Record().flags & visible) || format.Engine().IsLock() || format.Engine().IsHide() ||
                         (outline && (outline->Record().flags & CSCF_BORDERS));
    if (repaint)
        NotifyRegionChanged(IsWholeSheet(range) ? CSRange{0, 0, GetLastColumn(), GetLastRow()} : range);
}

void CSViewTable::ApplyOutline(const CSRange& range, const CSFormat& outline, int firstStep)
{
    if (!IsValidRange(range))
        return;
    // Sides 0 left, 1 top, 2 right, 3 bottom, as the attribute record counts them.
    static constexpr DWORD kStyle[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
    static constexpr DWORD kColor[4] = {CSCF_LEFTCOLOR, CSCF_TOPCOLOR, CSCF_RIGHTCOLOR, CSCF_BOTTOMCOLOR};
    const CSCellFormat& o = outline.Record();
    // `rest` starts as the full outline and loses each side that a line record takes, so no side
    // is drawn twice.
    CSFormat rest = outline;
    cells::CTX& c = *ctx();
    for (int side = 0; side < 4; ++side) {
        if (!o.IsSet(kStyle[side]))
            continue;
        const bool vertical = side == 0 || side == 2;
        // A left or right side fits a column record only if the range holds whole columns, and a
        // top or bottom side needs whole rows. For whole columns 1 to 3 the left side goes to
        // column 1 and the right to column 3, while top and bottom stay in `rest`.
        if (vertical ? !IsWholeColumns(range) : !IsWholeRows(range))
            continue;
        CSFormat sideFormat;
        CSCellFormat& s = sideFormat.Record();
        s.flags |= kStyle[side];
        // Each side's style has its own byte in `borders`: left starts at bit 0, top at 8, right
        // at 16 and bottom at 24.
        s.borders |= DWORD(o.GetBorderStyle(side)) << (8 * side);
        // Bit `1 << side` of `extra` marks a double line, so it must travel with the style or the
        // side would turn single.
        s.extra = BYTE(s.extra | (o.extra & (1 << side)));
        if (o.IsSet(kColor[side]))
            s.SetBorderColor(side, o.GetBorderColor(side));
        const int line = side == 0 ? range.left : side == 1 ? range.top : side == 2 ? range.right : range.bottom;
        CSRCFormat* r = vertical ? GetOrCreate(m_cols, line) : GetOrCreate(m_rows, line);
        if (r)
            MergeIntoRecord(*r, sideFormat, m_default.Engine());
        const CSRange edge = vertical ? CSRange{line, 0, line, GetLastRow()} : CSRange{0, line, GetLastColumn(), line};
        // Cells that exist carry their own format and would not show the record's side, so each
        // gets it directly. No cell is created here.
        EnumCells(edge.left, edge.top, edge.right, edge.bottom, [&](CCCell* cell, int, int) {
            static_cast<CSCell*>(cell)->ApplyFormat(c, sideFormat);
            return true;
        });
        rest.Record().flags &= ~(kStyle[side] | kColor[side]);
        NotifyRegionChanged(edge);
    }
    // Sides that no line record could take, such as the top of whole columns, go to the base
    // class.
    if (rest.Record().flags & CSCF_BORDERS)
        CSDataTable::ApplyOutline(range, rest, firstStep);
}

void CSViewTable::MergeKeepingBorders(const CSRange& range)
{
    if (!IsValidRange(range))
        return;
    CSFormat b;
    CSCellFormat& kept = b.Record();
    // One edge's common format; the side's style is kept when it is the same along the edge.
    auto edge = [&](const CSRange& line, int side, bool withDouble) {
        CSRangeNode node(this, line);
        CSFormat common;
        DWORD mask = 0;
        GetCommonFormat(node, common, mask);
        static constexpr DWORD kStyle[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
        // A set bit in `mask` means the style differs along the edge, so there is no single one to
        // keep. An edge with no style at all is passed over as well.
        if ((mask & kStyle[side]) || !common.Record().IsSet(kStyle[side]))
            return;
        kept.flags |= kStyle[side];
        // The side's three style bits are cleared before the new ones go in; for the right side,
        // 2, the mask is 7 shifted by 16, bits 16 to 18.
        kept.borders = (kept.borders & ~(DWORD(7) << (8 * side))) |
                       (DWORD(common.Record().GetBorderStyle(side)) << (8 * side));
        if (withDouble && common.Record().IsDoubleLine(side))
            kept.extra = BYTE(kept.extra | (1 << side));
    };
    // All four edges are read before MergeCells runs, because they describe the cells as they
    // stand before the merge.
    edge(CSRange{range.left, range.top, range.right, range.top}, 1, false);
    edge(CSRange{range.left, range.bottom, range.right, range.bottom}, 3, true);
    edge(CSRange{range.left, range.top, range.left, range.bottom}, 0, true);
    edge(CSRange{range.right, range.top, range.right, range.bottom}, 2, true);
    // Null tells MergeCells that no edge had a border to carry over.
    MergeCells(range, (kept.flags & CSCF_BORDERS) ? &b : nullptr);
}

void CSViewTable::MergeAndCenterKeepingBorders(const CSRange& range)
{
    if (!IsValidRange(range))
        return;
    // The merge comes first; the centring then goes to the top left position alone, the one that
    // stands for the merged region.
    MergeKeepingBorders(range);
    CSFormat centre;
    centre.Record().SetHAlign(1);
    centre.Record().SetVAlign(1);
    CSDataTable::ApplyFormatToRange(CSRange{range.left, range.top, range.left, range.top}, centre, nullptr);
}

// ---- the application's defaults ----

namespace {

bool SameFormat(const CSFormat& a, const CSFormat& b)
{
    return a.Engine() == b.Engine() && CSCellFormat::IsEqual(a.Record(), b.Record());
}

// The progress text of re-applying the defaults, before the sheet's name.
constexpr UINT kDefaultsProgressText = 10174;

bool SpellingDiffers(const CSAppSettings& now, const CSAppSettings& before)
{
    // Dictionaries and the error colour matter only while recognition is on. With it off both
    // before and now, a changed dictionary calls for no new pass over the cells.
    if (now.autoRecognize != before.autoRecognize)
        return true;
    return now.autoRecognize != 0 &&
           (now.useOnlyMainDictionary != before.useOnlyMainDictionary || now.userDictionary != before.userDictionary ||
            now.spellErrorColor != before.spellErrorColor);
}

} // namespace

bool CSViewTable::ApplyApplicationDefaults(const CSAppSettings& previous)
{
    const CSAppSettings& now = CSAppSettings::Get();
    CSFormat d;
    d.SetDefaults();
    // Compared before m_appDefault is overwritten, since the old value is needed for it.
    const bool formatChanged = !SameFormat(d, m_appDefault);
    if (formatChanged) {
        m_appDefault = d;
        // What a record repeats of the default goes; alignment and number formats stay, a
        // record may set them on purpose.
        CSFormat common = d;
        common.Record().flags &= ~CSCF_HALIGN;
        common.Engine().Clear(CF_NUMBERFORMAT | CF_NFTYPE | CF_NFPRECISION | CF_NFCOMMAS);
        // The sheet default is cleaned first, and what is left of it is laid over `common` to give
        // what a line inherits. A record repeating the sheet's own setting loses it, but one
        // repeating an application value that the sheet overrides keeps it.
        m_default.ClearMatching(common);
        CSFormat lines = common;
        lines.Merge(m_default);
        for (Axis* axis : {&m_cols, &m_rows})
            for (int i = 0; i <= axis->last; ++i)
                if (CSRCFormat* rec = Get(*axis, i)) {
                    rec->ClearMatching(lines);
                    if (IsRecordEmpty(*rec))
                        Remove(*axis, i);
                }
    }
    // The sizes are taken over even when neither the format nor the spelling options changed.
    m_default.columnWidth = short(now.columnSize);
    m_default.rowHeight = short(now.rowSize);
    const bool spellingChanged = SpellingDiffers(now, previous);
    if (formatChanged || spellingChanged) {
        // A verdict kept from the old options must not decide again.
        if (spellingChanged)
            CheckTextSpelling(nullptr, nullptr);
        CString text;
        text.LoadString(kDefaultsProgressText);
        std::u16string shown(text.GetString(), size_t(text.GetLength()));
        shown += u' ';
        shown += GetSheetName();
        int highCol = 0, highRow = 0;
        GetLastCell(highCol, highRow);
        // The indexes count from zero, so each gets one more: a last cell at row 9, column 4 gives
        // 50 steps. Only existing cells advance the count.
        BeginProgressWithText(shown, (highRow + 1) * (highCol + 1));
        int step = 0;
        for (int row = 0; row <= highRow; ++row) {
            if (!HasCellsInRow(row))
                continue;
            for (int col = 0; col <= highCol; ++col)
                if (CSCell* cell = FindCell(WORD(row), BYTE(col))) {
                    // By now the defaults and the line records are in their new state, so the cell
                    // is compared with what it will really inherit.
                    if (formatChanged)
                        cell->RemoveInheritedFormat(*ctx(), true);
                    if (spellingChanged)
                        cell->UpdateSpellingMark();
                    StepProgress(++step);
                }
        }
        EndProgress();
    }
    // Runs on every call, after the walk over the cells. The result tells only about format and
    // spelling, so a caller learns nothing from it about new sizes or bounds.
    SetBounds(now.maxCol, now.maxRow);
    return formatChanged || spellingChanged;
}

// ---- plain ranges ----

bool CSViewTable::IsRangePlain(const CSRange& range, const SSPrintViewOptions* options) const
{
    const SSPrintViewOptions& o = options ? *options : CSPrinterOptions::Get().Current();
    // A sheet without cells is reported as not plain, and so is a range wholly past the last used
    // cell: rows 20 to 30 with a last row of 9 clamp to top 20 and bottom 9.
    if (GetCellCount() == 0)
        return false;
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    const int left = std::max(0, std::min(range.left, range.right)), top = std::max(0, std::min(range.top, range.bottom));
    const int right = std::min(std::max(range.left, range.right), highCol);
    const int bottom = std::min(std::max(range.top, range.bottom), highRow);
    if (left > right || top > bottom)
        return false;
    // Cell colours count only when the printer's options print them.
    const bool colours = (o.mask & 0x80) && (o.values & 0x800);
    auto backgroundOf = [](const CSFormat& f) {
        // COLORREF(-1) stands for no fill. An RGB value leaves the top byte zero, so black and the
        // other colours stay distinct from it.
        return f.Record().IsSet(CSCF_BACKGROUND) ? PaletteIndexToRGB(f.Record().background) : COLORREF(-1);
    };
    CSFormat sheetDefault;
    GetDefaultDisplayFormat(sheetDefault);
    // Colours are measured against the sheet default, so a cell with the same fill as the whole
    // sheet still counts as plain.
    const COLORREF plain = backgroundOf(sheetDefault);
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            CSFormat f;
            // The display format is used, so borders inherited from a row or column count even
            // where no cell exists.
            GetCellDisplayFormat(f, col, row, FindCell(WORD(row), BYTE(col)));
            const CSCellFormat& r = f.Record();
            // The shift relies on the four style flags being neighbouring bits in the order left,
            // top, right, bottom.
            for (int side = 0; side < 4; ++side)
                if (r.IsSet(DWORD(CSCF_LEFTSTYLE) << side) && r.GetBorderStyle(side) != 0)
                    return false;
            if (colours && backgroundOf(f) != plain)
                return false;
        }
    return true;
}

// ---- conditional formats ----

void CSViewTable::SetConditionalFormat(const CSRange& given, const CSConditionalFormat* format)
{
    CSRange range = given;
    NormalizeRange(range);
    if (!IsValidRange(range))
        return;
    // A format without conditions is treated as null, which means removal on every path below.
    if (format && format->GetConditionCount() == 0)
        format = nullptr;
    cells::CTX& c = *ctx();
    // Each call makes a separate copy, because every record owns its format through a unique_ptr.
    auto lineFormat = [&] { return format ? std::make_unique<CSConditionalFormat>(*format) : nullptr; };
    // A line's record takes the format; a record left with nothing goes.
    auto setLine = [&](Axis& axis, int index) {
        // Removal uses Get, so that clearing a line without a record does not create one.
        CSRCFormat* r = format ? GetOrCreate(axis, index) : Get(axis, index);
        if (!r)
            return;
        r->SetConditionalFormat(lineFormat());
        if (IsRecordEmpty(*r))
            Remove(axis, index);
    };
    const bool columns = IsWholeColumns(range), rows = IsWholeRows(range);
    if (columns || rows) {
        if (columns && rows) {
            m_default.SetConditionalFormat(lineFormat());
            // Line records would hide the sheet's new format, so theirs are dropped. Going
            // downwards, a Remove leaves the lower indexes still to be visited.
            for (int i = std::min(m_cols.last, range.right); i >= 0; --i)
                if (CSRCFormat* r = Get(m_cols, i); r && r->GetConditionalFormat()) {
                    r->SetConditionalFormat(nullptr);
                    if (IsRecordEmpty(*r))
                        Remove(m_cols, i);
                }
            for (int i = std::min(m_rows.last, range.bottom); i >= 0; --i)
                if (CSRCFormat* r = Get(m_rows, i); r && r->GetConditionalFormat()) {
                    r->SetConditionalFormat(nullptr);
                    if (IsRecordEmpty(*r))
                        Remove(m_rows, i);
                }
        } else if (columns) {
            for (int col = range.left; col <= range.right; ++col)
                setLine(m_cols, col);
        } else {
            for (int row = range.top; row <= range.bottom; ++row)
                setLine(m_rows, row);
        }
        // The cells inside show the line's format: their own ones go.
        std::vector<std::pair<int, int>> emptied;
        if (GetCellCount() != 0)
            EnumCells(range.left, range.top, range.right, range.bottom, [&](CCCell* cell, int col, int row) {
                auto* own = static_cast<CSCell*>(cell);
                if (own->GetConditionalFormat()) {
                    own->DropConditionalFormat(c);
                    // Cells left empty are only noted here and deleted after the enumeration,
                    // which would otherwise lose cells from under itself. Validated cells stay
                    // even when empty.
                    if (own->IsEmpty() && !IsValidated(own))
                        emptied.emplace_back(col, row);
                }
                return true;
            });
        for (const auto& [col, row] : emptied)
            DeleteCell(BYTE(col), WORD(row));
        NotifyRegionChanged(range);
        return;
    }
    // The format's word packs its anchor as row times 256 plus column: 0x0305 means row 3, column
    // 5.
    const int anchorCol = format ? int(format->GetWord() & 0xFF) : 0;
    const int anchorRow = format ? int(format->GetWord() >> 8) : 0;
    for (int col = range.left; col <= range.right; ++col)
        for (int row = range.top; row <= range.bottom; ++row) {
            if (!format) {
                CSCell* cell = FindCell(WORD(row), BYTE(col));
                if (!cell || !cell->GetConditionalFormat())
                    continue;
                cell->DropConditionalFormat(c);
                if (cell->IsEmpty() && !IsValidated(cell))
                    DeleteCell(BYTE(col), WORD(row));
                continue;
            }
            CSConditionalFormat moved(*format);
            // References move by the cell's distance from the anchor. With the anchor at column 1,
            // row 2, the cell at column 3, row 5 shifts them by 2 and 3, and its own word becomes
            // 5 * 256 + 3 = 1283.
            moved.UpdateReferences(col - anchorCol, row - anchorRow);
            moved.SetWord(DWORD(row) * 256 + DWORD(col));
            // Empty positions get a cell too, since outside whole lines the format has no other
            // place to be kept.
            GetOrCreateCell(WORD(row), BYTE(col))->SetConditionalFormat(c, &moved);
        }
    NotifyRegionChanged(range);
}

CSViewTable::LineConditionals CSViewTable::TakeLineConditionals(bool rows, int first, int last)
{
    LineConditionals kept;
    Axis& axis = rows ? m_rows : m_cols;
    // The limits are clamped to the lines that can have records, so a caller may pass a wider
    // span.
    for (int i = std::max(first, 0); i <= std::min(last, axis.last); ++i)
        if (CSRCFormat* r = Get(axis, i); r && r->GetConditionalFormat()) {
            // Copied before the record's own is cleared, and kept with its line index so that
            // PutLineConditionals can find the line again.
            kept.emplace_back(i, std::make_unique<CSConditionalFormat>(*r->GetConditionalFormat()));
            r->SetConditionalFormat(nullptr);
        }
    return kept;
}

void CSViewTable::PutLineConditionals(bool rows, LineConditionals kept)
{
    Axis& axis = rows ? m_rows : m_cols;
    // The record is created if it went away in the meantime. `kept` is taken by value, so its
    // formats can be moved into the records.
    for (auto& [index, format] : kept)
        if (CSRCFormat* r = GetOrCreate(axis, index))
            r->SetConditionalFormat(std::move(format));
}

// Takes the lines' conditional formats away for the lifetime of the object; the destructor puts
// them back at the same indexes. The table is held by reference and must outlive it.
CSViewTable::KeptLineConditionals::KeptLineConditionals(CSViewTable& table, bool rows, int first, int last)
    : m_table(table), m_rows(rows), m_kept(table.TakeLineConditionals(rows, first, last))
{
}

CSViewTable::KeptLineConditionals::~KeptLineConditionals()
{
    m_table.PutLineConditionals(m_rows, std::move(m_kept));
}
