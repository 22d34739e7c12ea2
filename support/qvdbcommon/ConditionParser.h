// The filter and sort texts of data references, parsed by a grammar of their own and written
// as SQL with quoted identifiers and bound literals, so that no text reaches the engine as SQL.
//
//   filter  := or
//   or      := and { "OR" and }
//   and     := not { "AND" not }
//   not     := "NOT" not | "(" or ")" | test
//   test    := field ( op literal | "LIKE" literal | "IS" ["NOT"] "NULL" )
//   op      := "=" | "<>" | "!=" | "<" | ">" | "<=" | ">="
//   sort    := key { "," key },  key := field [ "ASC" | "DESC" ]
//   field   := a name, "[name]" or "\"name\"" that is one of the source's columns
//   literal := a decimal number or a text in single quotes ('' for a quote)
// Words are compared without regard to case; nesting is limited.
#pragma once

#include "platform/dao/Dao.h"

#include <string>
#include <string_view>
#include <vector>

namespace qvdb {

struct Condition {
    std::u16string sql;
    std::vector<dao::Value> params;
};

// The WHERE expression of a filter; false (with nothing in out) when the text does not parse
// or names a column the source lacks.
bool ParseFilter(std::u16string_view text, const std::vector<std::u16string>& columns, Condition& out);
// The ORDER BY list of a sort text; false as above.
bool ParseSort(std::u16string_view text, const std::vector<std::u16string>& columns, std::u16string& out);
// "name" with inner quotes doubled.
std::u16string QuoteIdentifier(std::u16string_view name);

} // namespace qvdb
