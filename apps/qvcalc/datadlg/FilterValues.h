// What the auto-filter's pickers show for a column and the criteria they build: the list's
// fixed entries and sorted values, the value menu grouped by 4-character prefixes, and the
// comparisons of the custom filter.
#pragma once

#include "platform/win/WinDef.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCFormula;
class CSDoc;
class CSStaticPrefixBuilder;
namespace cells {
class CTX;
}

// Strings of the list's fixed entries.
enum : UINT {
    CSSTR_FILTER_ALL = 10489,
    CSSTR_FILTER_CUSTOM = 10491,
    CSSTR_FILTER_BLANKS = 10492,
    CSSTR_FILTER_NONBLANKS = 10493,
    CSSTR_FILTER_OPERATORS = 10454,
};

struct CSFilterListEntries {
    // All, custom, then blanks and non-blanks when some row is blank, then the values in
    // code-unit order (case-sensitive, no duplicates, none made only of white space).
    std::vector<std::u16string> items;
    bool blanks = false;
    int FirstValue() const { return blanks ? 4 : 2; }
};

// Rows below the header row of the column; a column without any cell gives no entry at all.
CSFilterListEntries CollectFilterListEntries(CSDoc& sheet, int column, int headerRow);

// A map from a prefix of fixed length to the sorted, unique strings that start with it; a
// shorter string is its own prefix.
// The value menu's texts in the sheet's prefix index (4 characters, 17 hash slots).
class CSFilterMenuGroups {
public:
    explicit CSFilterMenuGroups(int prefixLength = 4);
    CSFilterMenuGroups(CSFilterMenuGroups&&) noexcept;
    CSFilterMenuGroups& operator=(CSFilterMenuGroups&&) noexcept;
    ~CSFilterMenuGroups();
    void Add(std::u16string_view text);
    // Prefixes in code-unit order, each with its strings in order.
    std::map<std::u16string, std::vector<std::u16string>> Groups() const;

private:
    // The index holds pointers to these texts (a deque keeps them in place as it grows).
    std::deque<std::u16string> m_texts;
    std::unique_ptr<CSStaticPrefixBuilder> m_index;
};

// The texts of rows 1 to 65535 of the column, grouped for the value menu; empty for a column
// without any cell.
CSFilterMenuGroups CollectFilterMenuGroups(CSDoc& sheet, int column);

// EXACT(cell, text), ISBLANK(cell) and NOT(ISBLANK(cell)) over the button cell.
CCFormula* MakeExactCriterion(int column, int row, std::u16string_view text);
CCFormula* MakeBlanksCriterion(int column, int row, bool blanks);
// The custom filter's comparison of an operator index (0 like, 1 not like, 2 >, 3 >=, 4 <,
// 5 <=, 6/7 begins with, 8/9 ends with, 10/11 contains, odd ones negated from 7 on) with a
// typed text parsed as an entry; null for another index.
CCFormula* MakeCustomComparison(cells::CTX& ctx, int index, std::u16string_view text, int column, int row);
// The criterion of a list entry into *out (the caller's): null for "all" and no entry, the
// custom dialog's result for "custom", else blanks, non-blanks or the value. False when the
// custom dialog was cancelled: the column keeps the criterion it has.
using CSRunCustomFilter = std::function<bool(CCFormula** result)>;
bool CriterionForEntry(const CSFilterListEntries& entries, int position, int column, int row,
                       const CSRunCustomFilter& runCustom, CCFormula** out);
