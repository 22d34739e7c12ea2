/*
 * Collects a column's display texts for the filter pickers and builds the formulas that serve as
 * criteria. The order in which CollectFilterListEntries adds its entries is a contract with
 * CriterionForEntry, which decides by position alone. The menu's texts go through a prefix index
 * instead, and the caller makes an exact criterion from the one picked. Formulas are handed out as
 * raw pointers that the caller owns.
 */
#include "apps/qvcalc/datadlg/FilterValues.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/PrefixBuilder.h"
#include "platform/mfc/CString.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"

#include <algorithm>
#include <set>

namespace {

std::u16string Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s.GetString();
}

bool IsWhite(std::u16string_view s)
{
    // all_of is true for an empty string, so a cell that displays nothing counts as blank.
    return std::all_of(s.begin(), s.end(),
                       [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; });
}

CCFormula* CellRef(int column, int row)
{
    // The casts keep 8 bits of the column and 16 of the row, so callers must stay within 0 to 255
    // and 0 to 65535.
    return new CCRefFormula(new CCRCRef(BYTE(column), WORD(row)), 0);
}

CCFormula* Constant(const CCCellValue& v)
{
    return new CCConstFormula(v);
}

} // namespace

CSFilterListEntries CollectFilterListEntries(CSDoc& sheet, int column, int headerRow)
{
    CSFilterListEntries out;
    if (column < 0 || column > 255 || sheet.GetColumnCount(column) == 0)
        return out;
    std::set<std::u16string> values;
    // The scan runs to the sheet's last row, not the last used one, so a single row without a cell
    // is enough to set blanks.
    for (int row = headerRow + 1; row <= 65535; ++row) {
        if (!sheet.FindCell(WORD(row), BYTE(column))) {
            out.blanks = true;
            continue;
        }
        std::u16string text = sheet.GetCellDisplayText(column, row).substr(0, 1023);
        if (IsWhite(text))
            out.blanks = true;
        else
            values.insert(std::move(text));
    }
    out.items.push_back(Load(CSSTR_FILTER_ALL));
    out.items.push_back(Load(CSSTR_FILTER_CUSTOM));
    if (out.blanks) {
        out.items.push_back(Load(CSSTR_FILTER_BLANKS));
        out.items.push_back(Load(CSSTR_FILTER_NONBLANKS));
    }
    out.items.insert(out.items.end(), values.begin(), values.end());
    return out;
}

CSFilterMenuGroups::CSFilterMenuGroups(int prefixLength)
    : m_index(std::make_unique<CSStaticPrefixBuilder>(prefixLength, 17))
{
}

// Defaulted here because unique_ptr needs the complete CSStaticPrefixBuilder. A move hands over
// the deque's elements in place, so the index's pointers stay good.
CSFilterMenuGroups::CSFilterMenuGroups(CSFilterMenuGroups&&) noexcept = default;
CSFilterMenuGroups& CSFilterMenuGroups::operator=(CSFilterMenuGroups&&) noexcept = default;
CSFilterMenuGroups::~CSFilterMenuGroups() = default;

void CSFilterMenuGroups::Add(std::u16string_view text)
{
    // The index reads a terminated string: a text is cut at an embedded zero.
    m_texts.emplace_back(text);
    m_index->AddString(m_texts.back().c_str());
}

std::map<std::u16string, std::vector<std::u16string>> CSFilterMenuGroups::Groups() const
{
    std::map<std::u16string, std::vector<std::u16string>> out;
    // A moved-from object has no index and answers with no groups.
    if (!m_index)
        return out;
    for (const auto& [prefix, group] : m_index->Groups()) {
        std::vector<std::u16string>& texts = out[prefix];
        for (int i = 0; group && i < group->GetCount(); ++i)
            texts.emplace_back(group->GetAt(i));
    }
    return out;
}

CSFilterMenuGroups CollectFilterMenuGroups(CSDoc& sheet, int column)
{
    CSFilterMenuGroups groups;
    if (column < 0 || column > 255 || sheet.GetColumnCount(column) == 0)
        return groups;
    for (int row = 1; row <= 65535; ++row)
        if (sheet.FindCell(WORD(row), BYTE(column)))
            groups.Add(sheet.GetCellDisplayText(column, row).substr(0, 4095));
    return groups;
}

CCFormula* MakeExactCriterion(int column, int row, std::u16string_view text)
{
    CCCellValue v;
    // The text is not parsed, unlike in MakeCustomComparison: picking 12 compares with the text
    // "12".
    v.SetText(text);
    return ConstructOpFormula(&EXACTFunc, CellRef(column, row), Constant(v));
}

CCFormula* MakeBlanksCriterion(int column, int row, bool blanks)
{
    CCFormula* blank = ConstructOpFormula(&ISBLANKFunc, CellRef(column, row));
    return blanks ? blank : ConstructOpFormula(&NOTFunc, blank);
}

CCFormula* MakeCustomComparison(cells::CTX& ctx, int index, std::u16string_view text, int column, int row)
{
    if (index < 0 || index > 11)
        return nullptr;
    std::u16string pattern(text);
    // The wildcards are added before parsing. Index 9 with "son" becomes NOT(LIKE(cell, "*son")).
    if (index == 6 || index == 7)
        pattern += u'*';
    else if (index == 8 || index == 9)
        pattern = u"*" + pattern;
    else if (index == 10 || index == 11)
        pattern = u"*" + pattern + u"*";
    CCCellValue value;
    value.Set(ctx, pattern);
    static const CCFunc* const kCompare[6] = {&LIKEFunc, &LIKEFunc, &GTFunc, &GEFunc, &LTFunc, &LEFunc};
    const CCFunc* func = index < 6 ? kCompare[index] : &LIKEFunc;
    CCFormula* cmp = ConstructOpFormula(func, CellRef(column, row), Constant(value));
    // 3 and 5 are odd too but stand for >= and <=, so apart from 1 negation starts at 7.
    const bool negated = index == 1 || (index >= 6 && index % 2 == 1);
    return negated ? ConstructOpFormula(&NOTFunc, cmp) : cmp;
}

bool CriterionForEntry(const CSFilterListEntries& entries, int position, int column, int row,
                       const CSRunCustomFilter& runCustom, CCFormula** out)
{
    *out = nullptr;
    // "All", no selection (-1) and a position past the end give a null criterion and still count
    // as a choice.
    if (position <= 0 || position >= int(entries.items.size()))
        return true;
    if (position == 1)
        return runCustom && runCustom(out);
    // Without blanks, position 2 is already the first value: in All, Custom, "Oak" it gives
    // EXACT(cell, "Oak"). With blanks, the same value sits at 4.
    if (entries.blanks && position == 2)
        *out = MakeBlanksCriterion(column, row, true);
    else if (entries.blanks && position == 3)
        *out = MakeBlanksCriterion(column, row, false);
    else
        *out = MakeExactCriterion(column, row, entries.items[size_t(position)]);
    return true;
}
