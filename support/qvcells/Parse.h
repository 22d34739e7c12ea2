// Reading formulas and references in the engine's syntax, under a context's locale:
// "=" or "+" starts a formula; ranges are A1..B5 (":" is accepted); arguments and array items
// are separated by the list separator, array rows by the array-row separator; strings are in
// double quotes with a doubled quote inside; another sheet is Name!A1; a document item is
// 'document'|'item'.
#pragma once

#include "support/qvcells/Formula.h"

// A formula from text (a leading "=" or "+" is skipped); null when the text is not a whole
// formula, names an unknown function, gives a function a wrong number of arguments, or nests
// deeper than the engine allows.
CCFormula* ParseFormula(cells::CTX& ctx, LPCWSTR text);
// From a cursor, which is advanced past what was read; *errorPos (when given) receives the
// offset of a syntax error.
CCFormula* _ParseFormula(cells::CTX& ctx, LPCWSTR& cursor, int* errorPos = nullptr);
// The older text form: function names may begin with "@", ranges use "..".
CCFormula* QVDOSParse(cells::CTX& ctx, LPCWSTR text);
// An entry: 1 with a constant's value in `value` (numbers, dates, text ...), else 0 with the
// formula in *formula (null when the formula text does not parse).
int _Parse(cells::CTX& ctx, LPCWSTR text, CCCellValue& value, CCFormula** formula);

// Non-zero when the text begins a formula: "=", or "+" or "-" not followed by a plain number
// (and "@" for a function of the older form).
BOOL _IsFormulaPrefix(const cells::LCTX& locale, LPCWSTR text);
BOOL _IsFormulaPrefix(cells::CTX& ctx, LPCWSTR text);

// Lexical pieces; each answers TRUE and advances the cursor on success, else leaves it.
BOOL _EatWhite(LPCWSTR& p);
BOOL _IsEmpty(LPCWSTR p);
BOOL _EatNumber(const cells::LCTX& locale, LPCWSTR& p, double& value);
// Column letters A..IV (absolute when "$" comes first).
BOOL _EatC(LPCWSTR& p, int& col, BOOL& absolute);
// Row digits 1..65536 (stored 0-based).
BOOL _EatR(LPCWSTR& p, int& row, BOOL& absolute);
// A cell or region reference, whole columns (A..C) and rows (1..5) included; *ref receives a
// new reference, *absFlags its absolute bits.
BOOL _EatSpreadRef(cells::CTX& ctx, LPCWSTR& p, CCRef** ref, int* absFlags);
// A sheet name followed by "!": the name without the "!".
BOOL _EatSheetRef(cells::CTX& ctx, LPCWSTR& p, std::u16string& name);
// Any reference: a sheet-qualified one (as a "?Name" remote reference), a remote item, a
// cell or region, or a defined name.
BOOL _EatRef(cells::CTX& ctx, LPCWSTR& p, CCRef** ref, int* absFlags);
// True when a sheet name prints without quotes before "!" (a name's letters only).
BOOL _IsPlainSheetName(std::u16string_view name);
// True when the text reads back as a defined name (not a cell, a column range or a logical).
BOOL _IsNameText(std::u16string_view name);
inline BOOL EatC(LPCWSTR& p, int& col, BOOL& absolute) { return _EatC(p, col, absolute); }
inline BOOL EatR(LPCWSTR& p, int& row, BOOL& absolute) { return _EatR(p, row, absolute); }
inline BOOL EatRef(cells::CTX& ctx, LPCWSTR& p, CCRef** ref, int* absFlags) { return _EatRef(ctx, p, ref, absFlags); }
inline BOOL EatSpreadRef(cells::CTX& ctx, LPCWSTR& p, CCRef** ref, int* absFlags)
{
    return _EatSpreadRef(ctx, p, ref, absFlags);
}

// Separators of formulas in the user's locale, or in a context's.
char16_t GetListSeparartor();
char16_t GetListSeparartor(const cells::CTX& ctx);
// The array-row separator.
char16_t GetListSeparartor2();
char16_t GetListSeparartor2(const cells::CTX& ctx);
char16_t GetNumberDeciamalSeparartor();
char16_t GetNumberDeciamalSeparartor(const cells::CTX& ctx);
char16_t GetPositiveSign();
// The index of ch in text at or after start, outside string constants; -1 when absent.
int StrFind(LPCWSTR text, char16_t ch, int start = 0);

// The deepest nesting of parentheses, calls and arrays the parser accepts, and the deepest
// tree (long operator chains included) the parser and the formula reader build.
constexpr int CC_MAX_FORMULA_DEPTH = 200;
constexpr int CC_MAX_TREE_DEPTH = 1024;
