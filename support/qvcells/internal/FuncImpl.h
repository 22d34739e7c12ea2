// The implementations behind the function descriptors; each reads its arguments from the call
// frame and sets its result.
#pragma once

#include "support/qvcells/internal/Eval.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace cells::fn {

// Whole numbers of arguments (places, counts, codes, day counts): truncated and held within
// +-1e15 (places within +-400), far past anything meaningful, so that every conversion is
// defined; a NaN counts as 0. The functions then refuse what is out of their range.
inline long long WholeLL(double v)
{
    return std::isnan(v) ? 0 : (long long)std::trunc(std::clamp(v, -1e15, 1e15));
}
inline int WholeInt(double v)
{
    return int(std::clamp<long long>(WholeLL(v), -2000000000LL, 2000000000LL));
}
inline int Places(double v)
{
    return int(std::clamp<long long>(WholeLL(v), -400, 400));
}

using eval::Call;
using eval::Operand;

// Criteria of COUNTIF, SUMIF and the database functions ("<5", "=abc", "a*", 7, "TRUE").
class Criterion {
public:
    Criterion(eval::Evaluator& ev, const Operand& spec);
    bool Matches(const Operand& value) const;
    // The criterion for the run's indexes (see Evaluator::MatchTotal).
    eval::CriterionSpec Spec() const;

private:
    bool TextNumber(std::u16string_view s, double& d) const;

    eval::Evaluator* m_ev;
    int m_op = 0; // 0 none, 1 <, 2 <=, 3 >, 4 >=, 5 =, 6 <>
    Operand m_value;
    bool m_wild = false;
};
bool CallElementwise(Call& call, eval::EvalFn fn);
// Wildcard match without case: "*" any run, "?" one unit, "~" escapes.
bool WildMatch(std::u16string_view pattern, std::u16string_view text);
// The total of a lone one-column reference argument from the run's running totals (growing
// ranges such as SUM($A$1:A<n>) add only their new rows); false for any other arguments.
inline bool OneColumnTotal(Call& c, eval::Total& t)
{
    if (c.Count() != 1)
        return false;
    const Operand& raw = c.RawAreas(0);
    return raw.kind == Operand::Ref && !raw.more && c.ev.RunningTotal(raw.area, t);
}
// Whether exact lookups may use the run's index of their keys (see eval::RunScope); `reset`
// drops what it holds.
void AllowLookupIndex(bool allowed, bool reset);

#define QV_FN(name) void name(Call& c)
// operators
QV_FN(OpAdd); QV_FN(OpSub); QV_FN(OpMul); QV_FN(OpDiv); QV_FN(OpPow); QV_FN(OpCat);
QV_FN(OpEq); QV_FN(OpNe); QV_FN(OpLt); QV_FN(OpLe); QV_FN(OpGt); QV_FN(OpGe);
QV_FN(OpNeg); QV_FN(OpPlus); QV_FN(OpPct); QV_FN(OpRange); QV_FN(OpIntersect); QV_FN(OpFullRef); QV_FN(OpSheetRange);
// math
QV_FN(ABS); QV_FN(CEILING); QV_FN(COMB); QV_FN(DEGREES); QV_FN(EVEN); QV_FN(FACT); QV_FN(FLOOR); QV_FN(GCD);
QV_FN(LCM); QV_FN(EXP); QV_FN(LOG); QV_FN(MDETERM); QV_FN(MROUND); QV_FN(INT); QV_FN(ODD); QV_FN(LN); QV_FN(PERM);
QV_FN(LOG10); QV_FN(POWER); QV_FN(QUOTIENT); QV_FN(MOD); QV_FN(RADIANS); QV_FN(RANDBETWEEN); QV_FN(RAND);
QV_FN(RANDRANGE); QV_FN(ROUNDDOWN); QV_FN(ROUND); QV_FN(ROUNDTO); QV_FN(ROUNDUP); QV_FN(SIGN); QV_FN(SQRTPI);
QV_FN(SQUARE); QV_FN(SUBTOTAL); QV_FN(SQRT); QV_FN(SUM); QV_FN(SUMA); QV_FN(SUMIF); QV_FN(SUMSQ); QV_FN(SUMTIMES);
QV_FN(SUMX2MY2); QV_FN(SUMX2PY2); QV_FN(SUMXMY2); QV_FN(TIMES); QV_FN(TRUNC);
QV_FN(ACOS); QV_FN(ACOSH); QV_FN(ASIN); QV_FN(ATAN); QV_FN(ATAN2); QV_FN(SIN); QV_FN(ASINH); QV_FN(ATANH);
QV_FN(PI); QV_FN(SINH); QV_FN(COS); QV_FN(COSH); QV_FN(TAN); QV_FN(TANH);
// statistics
QV_FN(AVERAGE); QV_FN(AVEDEV); QV_FN(AVERAGEA); QV_FN(BETADIST); QV_FN(BETAINV); QV_FN(BINOMDIST);
QV_FN(CHIDIST); QV_FN(CHIINV); QV_FN(CONFIDENCE); QV_FN(CORREL); QV_FN(COUNT); QV_FN(COUNTA); QV_FN(COUNTBLANK);
QV_FN(COUNTIF); QV_FN(COVAR); QV_FN(CRITBINOM); QV_FN(DEVSQ); QV_FN(EXPONDIST); QV_FN(FDIST); QV_FN(FINV);
QV_FN(MAX); QV_FN(FISHER); QV_FN(MIN); QV_FN(FISHERINV); QV_FN(FORECAST); QV_FN(GAMMADIST); QV_FN(GAMMAINV);
QV_FN(GAMMALN); QV_FN(GEOMEAN); QV_FN(HARMEAN); QV_FN(HYPGEOMDIST); QV_FN(INTERCEPT); QV_FN(KURT); QV_FN(LARGE);
QV_FN(LOGINV); QV_FN(LOGNORMDIST); QV_FN(MAXA); QV_FN(MEDIAN); QV_FN(MINA); QV_FN(MODE); QV_FN(NEGBINOMDIST);
QV_FN(STD); QV_FN(NORMDIST); QV_FN(NORMINV); QV_FN(VAR); QV_FN(NORMSDIST); QV_FN(NORMSINV); QV_FN(PEARSON);
QV_FN(PERCENTILE); QV_FN(PERCENTRANK); QV_FN(POISSON); QV_FN(PROB); QV_FN(QUARTILE); QV_FN(RANK); QV_FN(RSQ);
QV_FN(SKEW); QV_FN(SLOPE); QV_FN(SMALL); QV_FN(STANDARDIZE); QV_FN(STDEVP); QV_FN(STEYX); QV_FN(TDIST);
QV_FN(TINV); QV_FN(TRIMMEAN); QV_FN(VARP); QV_FN(WEIBULL);
// text
QV_FN(CHAR); QV_FN(CLEAN); QV_FN(CODE); QV_FN(CONCATENATE); QV_FN(DOLLAR); QV_FN(EXACT); QV_FN(FINDTEXT);
QV_FN(FIXED); QV_FN(LEFT); QV_FN(LEN); QV_FN(LOWER); QV_FN(MID); QV_FN(PROPER); QV_FN(REPLACE); QV_FN(REPT);
QV_FN(RIGHT); QV_FN(SEARCHTEXT); QV_FN(SUBSTITUTE); QV_FN(T); QV_FN(TRIM); QV_FN(UPPER); QV_FN(VALUE);
QV_FN(CONCAT); QV_FN(TEXT); QV_FN(LIKE); QV_FN(FIND);
// dates and times
QV_FN(DATE); QV_FN(DATEVALUE); QV_FN(DAY); QV_FN(DAYS360); QV_FN(EDATE); QV_FN(EOMONTH); QV_FN(HOUR);
QV_FN(MINUTE); QV_FN(MONTH); QV_FN(NETWORKDAYS); QV_FN(NOW); QV_FN(SECOND); QV_FN(TIME); QV_FN(TIMEVALUE);
QV_FN(TODAY); QV_FN(WEEKDAY); QV_FN(WEEKNUM); QV_FN(WORKDAY); QV_FN(YEAR); QV_FN(YEARFRAC); QV_FN(DATEDIF);
QV_FN(DAYS); QV_FN(ISOWEEKNUM);
// financial
QV_FN(ACCRINTM); QV_FN(CUMIPMT); QV_FN(CUMPRINC); QV_FN(DB); QV_FN(DDB); QV_FN(DOLLARDE); QV_FN(DOLLARFR);
QV_FN(EFFECT); QV_FN(FVSCHEDULE); QV_FN(FV); QV_FN(IPMT); QV_FN(IRR); QV_FN(MIRR); QV_FN(NPER); QV_FN(NPV);
QV_FN(PMT); QV_FN(PPMT); QV_FN(NOMINAL); QV_FN(XIRR); QV_FN(PV); QV_FN(RATE); QV_FN(SLN); QV_FN(SYD); QV_FN(VDB);
QV_FN(XNPV);
// logical and information
QV_FN(AND); QV_FN(IF); QV_FN(NOT); QV_FN(OR); QV_FN(TRUE_); QV_FN(FALSE_); QV_FN(IFERROR);
QV_FN(ISERR); QV_FN(ISERROR); QV_FN(ISNA); QV_FN(ISNUMBER); QV_FN(ISLOGICAL); QV_FN(ISREF); QV_FN(ISTEXT);
QV_FN(ISNONTEXT); QV_FN(ISBLANK); QV_FN(NA); QV_FN(TYPE);
// lookup and reference
QV_FN(CHOOSE); QV_FN(COLUMNS); QV_FN(HLOOKUP); QV_FN(INDEX); QV_FN(ROWS); QV_FN(LOOKUP); QV_FN(MATCH);
QV_FN(FINDEX); QV_FN(OFFSET); QV_FN(INDIRECT); QV_FN(ADDRESS); QV_FN(AREAS); QV_FN(VLOOKUP); QV_FN(HYPERLINK);
QV_FN(COLUMN); QV_FN(ROW);
// database
QV_FN(DAVERAGE); QV_FN(DCOUNT); QV_FN(DCOUNTA); QV_FN(DGET); QV_FN(DMAX); QV_FN(DMIN); QV_FN(DPRODUCT);
QV_FN(DSTDEV); QV_FN(DSUM); QV_FN(DVAR);
// document items
QV_FN(DOCITEM);
#undef QV_FN

} // namespace cells::fn
