/*
 * Writes a computed pivot table into sheet cells in one pass. Run puts out labels and titles
 * first; while doing so, WriteRowTitles and WriteColumnTitles record in m_rowOfKey and
 * m_columnOfKey where each key landed, and the value and subtotal writers look their cells up
 * there, so titles must precede values. Keys are title texts joined by kKeySeparator. m_filled
 * grows with the output and later bounds the frame, the style sheet and ClearFilledRange, while
 * m_spilled notes that something fell outside the sheet.
 */
#include "apps/qvcalc/pivot/PivotLayout.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/pivot/PivotStyleSheet.h"
#include "platform/mfc/CString.h"

#include <algorithm>

using namespace orvanta::pivot;
using orvanta::types::kKeySeparator;

namespace {

// Indexed by calculation function number, so the order of the ids has to follow the numbering of
// the functions.
constexpr UINT kFunctionNameIds[kCalcFunctionCount] = {10699, 10628, 10617, 10664, 10663, 10677,
                                                       10627, 10690, 10691, 10703, 10704};
constexpr UINT kSubtotalSuffixId = 10600;
constexpr UINT kGrandTotalId = 10647;
// The label cells' background: the highlight colour of label cells.
constexpr COLORREF kLabelColour = RGB(0xFF, 0xEF, 0xBB);
constexpr BYTE kPivotFilterDecorator = 3;

// The pass writes beneath the sheet's edit operations: nothing of it is an undo step.
void SetText(CSDoc& sheet, int col, int row, std::u16string_view text)
{
    CCCellValue value;
    value.Set(*sheet.ctx(), text);
    if (CSCell* cell = sheet.GetOrCreateCell(WORD(row), BYTE(col)))
        cell->SetValue(*sheet.ctx(), value);
}

void ApplyFormat(CSDoc& sheet, const CSRange& range, const CSFormat& format, const CSFormat* outline)
{
    // The qualified call runs CSDataTable's own version, whatever a derived class overrides.
    sheet.CSDataTable::ApplyFormatToRange(range, format, outline);
}

std::u16string Load(UINT id)
{
    ::CString s;
    s.LoadString(id);
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

orvanta::types::CString Parent(const orvanta::types::CString& key)
{
    // Drops the last part of a key together with its separator: "East|Oslo" becomes "East",
    // writing | for the separator here and below. Loops that climb a key depend on each call
    // removing one level.
    return key.stripendTo(kKeySeparator);
}

} // namespace

// What one pass works with.
struct CSPivotLayout::Pass {
    CBasePivotTable& table;
    CSDoc& sheet;
    int L;
    int T;
    int R; // row fields
    int C; // column fields
    int D; // data fields
    std::vector<CPivotFieldSubtotals> settings;
    std::vector<int> functions; // per data field

    bool Inside(int col, int row) const { return sheet.IsInBounds(col, row); }
};

// This format carries four borders and nothing else; Run passes it as the outline of the whole
// table and WriteColumnTitles as that of each header row.
CSPivotLayout::CSPivotLayout()
{
    CSCellFormat& frame = m_frameFormat.Record();
    frame.SetLeftBorder(1);
    frame.SetTopBorder(1);
    frame.SetRightBorder(1);
    frame.SetBottomBorder(1);
}

CSPivotLayout::~CSPivotLayout() = default;

std::u16string CSPivotLayout::FunctionName(int function)
{
    return function >= 0 && function < kCalcFunctionCount ? Load(kFunctionNameIds[function]) : std::u16string();
}

// Without a valid table nothing is written and the results of the previous pass stay. Cells of an
// earlier pass are not cleared here.
void CSPivotLayout::Run(CBasePivotTable& table, CSDoc& sheet, int col, int row)
{
    if (!table.VOE())
        return;
    Pass p{table, sheet, col, row, table.getRowFieldsCount(), table.getColFieldsCount(), table.getDataFieldsCount(), {}, {}};
    table.extractRowsSubtotalsInfo(p.settings);
    for (const auto* f : table.getCalcFields())
        p.functions.push_back(f->function);
    m_spilled = false;
    // Header formats of the column field levels: created empty, they only carry the frame.
    if (m_columnFieldFormats.size() < size_t(p.C))
        m_columnFieldFormats.resize(size_t(p.C));

    // The former recording state is kept and put back at the end, so a caller that had already
    // switched recording off keeps it off.
    const BOOL recording = sheet.SetRecordingUndo(FALSE);
    m_filled = {col, row, col, row};
    WriteLabels(p, table.getPageFieldLabels(), col, row, true, !table.preserveFormatting);
    WriteLabels(p, table.getRowFieldLabels(), col, row + 1, true, !table.preserveFormatting);
    WriteRowTitles(p);
    WriteLabels(p, table.getColumnFieldLabels(), col + 1, row, true, true);
    WriteColumnTitles(p);
    WriteCellValues(p);
    WriteRowSubtotals(p);
    ApplyStyleSheetElements(p);
    // Title rows and columns are counted on past the sheet's edge, so the extent is cut back
    // before it is used as a range.
    m_filled.right = std::min(m_filled.right, sheet.GetLastColumn());
    m_filled.bottom = std::min(m_filled.bottom, sheet.GetLastRow());
    if (table.autoFormat && !table.preserveFormatting)
        ApplyFormat(sheet, m_filled, CSFormat(), &m_frameFormat);
    sheet.SetRecordingUndo(recording);
    sheet.SetDirty();
}

void CSPivotLayout::ClearFilledRange(CSDoc& sheet)
{
    // Works on the extent of the last Run. Since Run starts m_filled anew, this has to be called
    // before the next one if the old cells are to go.
    sheet.CSViewTable::ClearRange(m_filled, 15);
    sheet.SetDirty();
}

void CSPivotLayout::WriteLabels(Pass& p, const std::vector<CString>& labels, int col, int row, bool across, bool format)
{
    for (size_t i = 0; i < labels.size(); ++i) {
        const int c = across ? col + int(i) : col, r = across ? row : row + int(i);
        if (!p.Inside(c, r)) {
            m_spilled = true;
            continue;
        }
        SetText(p.sheet, c, r, labels[i].str());
        CSCell* cell = p.sheet.GetOrCreateCell(WORD(r), BYTE(c));
        if (!cell)
            continue;
        // The drop-down button on which the pivot tool opens the field's filter list.
        if (!cell->HasDecorator(kPivotFilterDecorator))
            cell->AddDecorator(kPivotFilterDecorator);
        if (!format)
            continue;
        CSFormat f;
        // The cell's present format is read first and only its background replaced, so its other
        // settings stay.
        cell->GetFormat(f);
        f.Record().SetBackground(NearestAppPaletteIndex(kLabelColour));
        cell->ApplyFormat(*p.sheet.ctx(), f);
        m_filled.right = std::max(m_filled.right, c);
        m_filled.bottom = std::max(m_filled.bottom, r);
    }
}

void CSPivotLayout::WriteRowTitles(Pass& p)
{
    m_rowOfKey.clear();
    const auto& titles = p.table.getRowTitles();
    if (titles.empty())
        return;
    // The first record row lies below all header rows. With T = 0, two column fields and two data
    // fields it is 0 + 1 + (1 + 2) = 4: rows 1 and 2 hold the column titles, row 3 the data
    // titles.
    const int first = p.C > 0 ? p.T + 1 + (p.C - 1 + p.D) : p.T + 1 + p.D;
    int r = first;
    CString group;
    const bool several = p.R > 1;
    for (size_t k = 0; k < titles.size(); ++k) {
        const auto& title = titles[k];
        CString key;
        for (size_t j = 0; j < title.size(); ++j) {
            if (j)
                key += kKeySeparator;
            key += title[j]->toString();
        }
        if (several) {
            if (k == 0)
                group = Parent(key);
            else if (Parent(key) != group) {
                CloseGroup(p, group, key, r);
                group = Parent(key);
            }
        }
        bool written = false;
        for (size_t j = 0; j < title.size(); ++j) {
            // A label equal to the one above is left blank unless an outer level changed in this
            // row. After (East, Oslo), the title (East, Bergen) writes only Bergen; a following
            // (West, Bergen) writes both. MergeLabels relies on these blanks.
            const bool write = k == 0 || written || !title[j]->isEqual(*titles[k - 1][j]);
            if (!write)
                continue;
            written = true;
            if (p.Inside(p.L + int(j), r))
                SetText(p.sheet, p.L + int(j), r, title[j]->toString().str());
            else
                m_spilled = true;
        }
        // Records the row even when it lies outside the sheet; the writers test the bounds again.
        // Should a key occur twice, its first row stays.
        m_rowOfKey.try_emplace(key, r);
        ++r;
    }
    // The empty key differs from the group at the start, so all levels still open are closed.
    if (several)
        CloseGroup(p, group, CString(), r);
    // The grand total is closed like a group of one part whose key is its own label text;
    // WriteRowSubtotals finds the row by loading the same string.
    if (p.table.rowGrandTotals)
        CloseGroup(p, CString(Load(kGrandTotalId)), CString(), r, true);
    // Merging waits until the total lines are in, since their labels also end a run of blanks.
    if (p.table.mergeLabels)
        for (int level = 0; level < p.R; ++level)
            MergeLabels(p, true, level, first, r - 1);
    m_filled.bottom = std::max(m_filled.bottom, r - 1);
    m_filled.right = std::max(m_filled.right, p.L + std::max(p.R, 1) - 1);
}

void CSPivotLayout::CloseGroup(Pass& p, const CString& group, const CString& next, int& r, bool grand)
{
    const int diff = group.getdiffPos(next);
    const int e = diff < 0 ? 0 : diff;
    // The level of position e in the group key.
    const int f = CString(group.str().substr(0, size_t(std::min<int>(e, int(group.length()))))).countofchar();
    const int c = group.countofchar();
    CString g = group;
    for (int d = c; d >= f; --d) {
        const CPivotFieldSubtotals none{CPivotFieldSubtotals::kNone, {}};
        // A level beyond the settings takes the first one, and an empty list means no subtotals.
        // The grand total runs at level 0 and so follows the outermost field: if that has none,
        // there is no grand-total line either.
        const CPivotFieldSubtotals& s = size_t(d) < p.settings.size() ? p.settings[size_t(d)]
                                        : p.settings.empty()        ? none
                                                                    : p.settings.front();
        if (s.type != CPivotFieldSubtotals::kNone) {
            // The key points at the first of the group's lines; function i stands i rows below,
            // which is how WriteRowSubtotals finds it.
            m_rowOfKey.try_emplace(g, r);
            const std::u16string text = g.extract(d).str();
            for (int fn : s.functions) {
                // The grand-total line is labelled by its own text (not "Grand Total Total").
                const std::u16string label = s.type == CPivotFieldSubtotals::kCustom ? text + u" " + FunctionName(fn)
                                             : grand                                  ? text
                                                                                      : text + Load(kSubtotalSuffixId);
                if (p.Inside(p.L + d, r)) {
                    CCCellValue value;
                    value.SetText(label);
                    if (CSCell* cell = p.sheet.GetOrCreateCell(WORD(r), BYTE(p.L + d)))
                        cell->SetValue(*p.sheet.ctx(), value);
                } else {
                    m_spilled = true;
                }
                ++r;
            }
        }
        g = Parent(g);
    }
}

void CSPivotLayout::WriteColumnTitles(Pass& p)
{
    m_columnOfKey.clear();
    const auto& columns = p.table.getColumnTitles();
    const auto& dataTitles = p.table.getDataFieldTitles();
    // Texts per title and level.
    std::vector<std::vector<CString>> titles;
    if (columns.empty()) {
        for (const auto& t : dataTitles)
            titles.push_back({t.empty() ? CString() : t[0]->toString()});
    } else {
        for (const auto& t : columns) {
            std::vector<CString> texts;
            for (const auto& v : t)
                texts.push_back(v->toString());
            // With several data fields each column title is repeated per data field and gets the
            // data title as an extra innermost level: 3 titles and 2 data fields make 6 columns.
            // With a single data field the data title is not shown here.
            if (p.D > 1) {
                for (const auto& d : dataTitles) {
                    auto withData = texts;
                    withData.push_back(d.empty() ? CString() : d[0]->toString());
                    titles.push_back(std::move(withData));
                }
            } else {
                titles.push_back(std::move(texts));
            }
        }
    }
    int g = p.L + p.R;
    int lastHeader = p.T;
    for (size_t i = 0; i < titles.size(); ++i) {
        bool written = false;
        for (size_t j = 0; j < titles[i].size(); ++j) {
            // As with row titles, a repeated label is skipped unless an outer level changed; a
            // level the previous title lacks is written too.
            const bool write = i == 0 || written || j >= titles[i - 1].size() || titles[i][j] != titles[i - 1][j];
            if (!write)
                continue;
            written = true;
            const int row = p.T + 1 + int(j);
            if (p.Inside(g, row))
                SetText(p.sheet, g, row, titles[i][j].str());
            else
                m_spilled = true;
            lastHeader = std::max(lastHeader, row);
        }
        CString key;
        // The data title is kept out of the key, so the columns of one title share a key.
        // try_emplace keeps the first of them, and writers add the data field's index to it.
        const size_t levels = titles[i].size() - (p.D > 1 && !columns.empty() ? 1 : 0);
        for (size_t j = 0; j < levels; ++j) {
            if (j)
                key += kKeySeparator;
            key += titles[i][j];
        }
        // Without column fields all data columns share the empty key, which leads to the first
        // value column.
        if (columns.empty())
            key = CString();
        m_columnOfKey.try_emplace(key, g);
        ++g;
    }
    if (p.table.mergeLabels)
        for (int level = 0; level < p.C; ++level)
            MergeLabels(p, false, level, p.L + p.R, g - 1);
    if (p.table.autoFormat && !p.table.preserveFormatting)
        for (int level = 0; level < p.C; ++level) {
            const CSRange header{p.L + p.R, p.T + 1 + level, std::min(g - 1, p.sheet.GetLastColumn()), p.T + 1 + level};
            // Skips the format when there are no title columns or the header starts outside the
            // sheet.
            if (header.right >= header.left && p.Inside(header.left, header.top))
                ApplyFormat(p.sheet, header, m_columnFieldFormats[size_t(level)], &m_frameFormat);
        }
    m_filled.right = std::max(m_filled.right, g - 1);
    m_filled.bottom = std::max(m_filled.bottom, lastHeader);
}

void CSPivotLayout::WriteCellValues(Pass& p)
{
    // The engine's exact accumulators of each crossing: each function reads its own result, so
    // deviations and variances are right (a single value re-accumulated would give 0).
    const int c = std::max(p.C - 1 + p.D, 1);
    for (const auto& [rowKey, record] : p.table.getSubtotals()) {
        const auto rowIt = m_rowOfKey.find(rowKey);
        // Without row fields the values go below the header rows (at T + c they overwrote the
        // first row of column titles).
        const int row = rowIt != m_rowOfKey.end() ? rowIt->second : p.R == 0 ? p.T + 1 + c : p.T + c;
        for (const auto& [columnKey, accs] : record.values()) {
            const auto colIt = m_columnOfKey.find(columnKey);
            const int col = colIt != m_columnOfKey.end() ? colIt->second : p.L + p.R;
            // Accumulator i belongs to data field i and goes i columns to the right, read with
            // that field's own function.
            for (size_t i = 0; i < accs.size() && i < p.functions.size(); ++i) {
                const int at = col + int(i);
                if (!p.Inside(at, row)) {
                    m_spilled = true;
                    continue;
                }
                CCCellValue value(accs[i].getValue(p.functions[i]));
                if (CSCell* cell = p.sheet.GetOrCreateCell(WORD(row), BYTE(at)))
                    cell->SetValue(*p.sheet.ctx(), value);
                m_filled.right = std::max(m_filled.right, at);
                m_filled.bottom = std::max(m_filled.bottom, row);
            }
        }
    }
}

void CSPivotLayout::WriteRowSubtotals(Pass& p)
{
    const auto& map = p.table.getSubtotals();
    if (map.empty())
        return;
    const int m = std::max(p.R - 1, 0);
    // acc[d] gathers the open group made of the first d key parts, and acc[0] the whole table.
    // Closing a group adds its accumulator to the next outer one, so records are visited once and
    // each function still works on full accumulators.
    std::vector<SubtotalRecord> acc(size_t(m) + 1, SubtotalRecord(size_t(p.D)));
    auto writeLine = [&](const SubtotalRecord& record, int function, int row) {
        int written = 0;
        for (const auto& [columnKey, values] : record.values()) {
            const auto colIt = m_columnOfKey.find(columnKey);
            // A column key without a title gets the next place after the cells counted so far,
            // starting at the first value column.
            const int base = colIt != m_columnOfKey.end() ? colIt->second : p.L + p.R + written;
            for (size_t i = 0; i < values.size(); ++i, ++written) {
                const int at = base + int(i);
                if (!p.Inside(at, row)) {
                    m_spilled = true;
                    continue;
                }
                CCCellValue value(values[i].getValue(function));
                if (CSCell* cell = p.sheet.GetOrCreateCell(WORD(row), BYTE(at)))
                    cell->SetValue(*p.sheet.ctx(), value);
            }
        }
    };
    // A group's value lines use the settings of the level its label lines used.
    auto close = [&](const CString& key, int from, int to) {
        CString g = key;
        for (int d = from; d >= to; --d) {
            const int level = d - 1;
            // A full key has one part more than the deepest group, so the parent is taken before
            // the lookup: for "East|Oslo|A" with d = 2 it is "East|Oslo".
            g = Parent(g);
            const auto rowIt = m_rowOfKey.find(g);
            const CPivotFieldSubtotals& s = p.settings[size_t(std::max(level, 0))];
            if (rowIt != m_rowOfKey.end() && s.type != CPivotFieldSubtotals::kNone)
                for (size_t i = 0; i < s.functions.size(); ++i)
                    writeLine(acc[size_t(d)], s.functions[i], rowIt->second + int(i));
            // Done even when the group shows no line, or the outer totals would lack its records.
            // The reset then starts the next group at this depth from nothing.
            acc[size_t(d - 1)].add(acc[size_t(d)]);
            acc[size_t(d)].reset();
        }
    };
    if (p.R >= 2) {
        // Relies on the map's order placing keys with the same leading parts next to each other; a
        // group that came back later would be totalled in pieces.
        for (auto it = map.begin(); it != map.end(); ++it) {
            acc[size_t(m)].add(it->second);
            const auto next = std::next(it);
            if (next != map.end()) {
                const int diff = it->first.getdiffPos(next->first);
                // Counts the leading parts both keys share. With three row fields m is 2: from
                // "East|Oslo|A" to "East|Bergen|A" one part is shared, so only depth 2 closes; to
                // "West|Oslo|A" none is, so depths 2 and 1 close.
                const int common = CString(it->first.str().substr(0, size_t(std::max(diff, 0)))).countofchar();
                if (m - common > 0)
                    close(it->first, m, common + 1);
            } else {
                // After the last record all depths down to 1 are closed, which leaves the complete
                // total in acc[0].
                close(it->first, m, 1);
            }
        }
    } else {
        // One row field still has its grand-total label line; it gets its values too.
        for (const auto& [key, record] : map)
            acc[0].add(record);
    }
    // The grand-total line: everything, on the grand-total label's row.
    if (p.table.rowGrandTotals) {
        const auto rowIt = m_rowOfKey.find(CString(Load(kGrandTotalId)));
        // The row is missing when the outermost level has no subtotals, because CloseGroup then
        // recorded none.
        if (rowIt != m_rowOfKey.end() && !p.settings.empty()) {
            const auto& s = p.settings.front();
            for (size_t i = 0; i < s.functions.size(); ++i)
                writeLine(acc[0], s.functions[i], rowIt->second + int(i));
        }
    }
}

// Joins each label with the blank cells that follow it, down a title column when rows is set,
// otherwise along a header row. Labels at 4 and 7 with last = 9 give the merges 4 to 6 and 7 to 9;
// a label directly followed by another stays a single cell.
void CSPivotLayout::MergeLabels(Pass& p, bool rows, int level, int first, int last)
{
    auto labelled = [&](int at) {
        const int col = rows ? p.L + level : at, row = rows ? at : p.T + 1 + level;
        return p.Inside(col, row) && !CSTable::IsBlankText(p.sheet.GetCellValueText(col, row));
    };
    auto merge = [&](int from, int to) {
        const CSRange range = rows ? CSRange{p.L + level, from, p.L + level, to} : CSRange{from, p.T + 1 + level, to, p.T + 1 + level};
        if (p.Inside(range.right, range.bottom))
            p.sheet.MergeCells(range, nullptr);
    };
    int s = first;
    for (int at = first; at <= last; ++at)
        if (labelled(at)) {
            if (s < at - 1)
                merge(s, at - 1);
            s = at;
        }
    // The last run has no following label to end it, so it is merged here.
    if (s != last && s < last)
        merge(s, last);
}

void CSPivotLayout::ApplyStyleSheetElements(Pass& p)
{
    const CString name = p.table.getPivotDesingStyle();
    if (name.empty())
        return;
    const CSPivotStyleSheet* style = FindPivotStyleSheet(name.str());
    if (!style)
        return;
    const int x0 = m_filled.left, y0 = m_filled.top;
    const int x1 = std::min(m_filled.right, p.sheet.GetLastColumn()), y1 = std::min(m_filled.bottom, p.sheet.GetLastRow());
    // Elements the style does not define are skipped and ranges are cut to the filled area. The
    // calls below go from general to specific, so where formats overlap the later element is laid
    // over the earlier.
    auto apply = [&](int element, CSRange range) {
        const CSCellFormat* record = style->GetElementFormat(element);
        if (!record || range.right < range.left || range.bottom < range.top)
            return;
        range.right = std::min(range.right, x1);
        range.bottom = std::min(range.bottom, y1);
        CSFormat f;
        f.Record() = *record;
        ApplyFormat(p.sheet, range, f, &f);
    };
    apply(0, {x0, y0, x1, y1});
    // Stripe sizes below 1 count as 1, so a stripe always ends.
    const int firstCol = std::max(style->firstColStripeSize, 1), secondCol = std::max(style->secondColStripeSize, 1);
    // Column stripes start after the row titles. With one row field, x0 = 0 and stripe sizes 2 and
    // 1, columns 1 and 2 get element 3, column 3 element 4, columns 4 and 5 element 3 again.
    for (int x = x0 + p.R, stripe = 0; x <= x1; ++stripe) {
        const int width = stripe % 2 ? secondCol : firstCol;
        apply(stripe % 2 ? 4 : 3, {x, y0, x + width - 1, y1});
        x += width;
    }
    const int firstRow = std::max(style->firstRowStripeSize, 1), secondRow = std::max(style->secondRowStripeSize, 1);
    // Row stripes begin below the header block that element 8 covers; a last stripe that is too
    // tall is cut by apply.
    for (int y = p.T + std::max(p.C, 1) + 1, stripe = 0; y <= y1; ++stripe) {
        const int height = stripe % 2 ? secondRow : firstRow;
        apply(stripe % 2 ? 6 : 5, {x0, y, x1, y + height - 1});
        y += height;
    }
    if (p.R > 0)
        apply(7, {x0, y0, x0 + p.R - 1, y1});
    apply(8, {x0, y0, x1, p.T + std::max(p.C, 1)});
    // Only levels that have a deeper row field form groups, and at most three of them: three row
    // fields give levels 0 and 1.
    for (int level = 0; level < 3 && level < p.R - 1; ++level) {
        CString current;
        int firstRowOfGroup = -1, count = 0;
        auto flush = [&] {
            if (count > 0)
                apply(19 + level, {x0 + level, firstRowOfGroup, x0 + level, firstRowOfGroup + count - 1});
        };
        bool started = false;
        for (const auto& [key, row] : m_rowOfKey) {
            CString cut = key;
            // Shortens the key to its first level + 1 parts, so entries of one group compare
            // equal, its own subtotal entry included.
            while (cut.countofchar() > level)
                cut = Parent(cut);
            // The started flag is needed because the first shortened key may itself be empty and
            // would equal the initial current.
            if (!started || cut != current) {
                flush();
                current = cut;
                firstRowOfGroup = row;
                count = 0;
                started = true;
            }
            // Entries come in key order, not row order, so the group's top is the smallest row
            // seen. Rows 5, 4 and 6 give top 4 and count 3, hence the range 4 to 6.
            firstRowOfGroup = std::min(firstRowOfGroup, row);
            ++count;
        }
        flush();
    }
}
