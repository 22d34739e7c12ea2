/*
 * Translates function names between workbook formulas and the cell engine through one constant
 * table, and rewrites PMT, PV and FV calls as engine expressions. Reading drops a prefix and looks
 * the rest up by stored name; writing looks up by engine name among the rows marked as written.
 * Names that match no row pass through, so callers need no check of their own. No state is kept
 * between calls.
 */
#include "apps/qvcalc/exchange/excel/LaterFunctions.h"


namespace {

// Rows may share an engine name (STDEV.S and STDEV both give STD), but at most one of them may
// have the last flag set, since writing takes the first such row. Stored names must be unique for
// the same reason.
constexpr StoredFunctionName kStored[] = {
    // Later names of older functions: same arguments in the same order, same meaning. They are
    // read; the older name is the one written.
    {u"STDEV.S", u"STD", true, false},
    {u"STDEV.P", u"STDEVP", true, false},
    {u"VAR.S", u"VAR", true, false},
    {u"VAR.P", u"VARP", true, false},
    {u"NORM.INV", u"NORMINV", true, false},
    {u"NORM.S.INV", u"NORMSINV", true, false},
    {u"NORM.DIST", u"NORMDIST", true, false},
    {u"MODE.SNGL", u"MODE", true, false},
    {u"RANK.EQ", u"RANK", true, false},
    {u"BINOM.DIST", u"BINOMDIST", true, false},
    {u"CHISQ.DIST.RT", u"CHIDIST", true, false},
    {u"CHISQ.INV.RT", u"CHIINV", true, false},
    {u"EXPON.DIST", u"EXPONDIST", true, false},
    {u"F.DIST.RT", u"FDIST", true, false},
    {u"F.INV.RT", u"FINV", true, false},
    {u"GAMMA.DIST", u"GAMMADIST", true, false},
    {u"GAMMA.INV", u"GAMMAINV", true, false},
    {u"GAMMALN.PRECISE", u"GAMMALN", true, false},
    {u"LOGNORM.INV", u"LOGINV", true, false},
    {u"POISSON.DIST", u"POISSON", true, false},
    {u"T.INV.2T", u"TINV", true, false},
    {u"WEIBULL.DIST", u"WEIBULL", true, false},
    {u"CONFIDENCE.NORM", u"CONFIDENCE", true, false},
    {u"COVARIANCE.P", u"COVAR", true, false},
    {u"PERCENTILE.INC", u"PERCENTILE", true, false},
    {u"PERCENTRANK.INC", u"PERCENTRANK", true, false},
    {u"QUARTILE.INC", u"QUARTILE", true, false},
    // Functions later than the formats' first versions, stored under their prefix.
    {u"CONCAT", u"CONCAT", true, true},
    {u"DAYS", u"DAYS", true, true},
    {u"ISOWEEKNUM", u"ISOWEEKNUM", true, true},
    // The formats' names of engine functions named otherwise.
    {u"FIND", u"FINDTEXT", false, true},
    {u"SEARCH", u"SEARCHTEXT", false, true},
    {u"STDEV", u"STD", false, true},
    {u"PERMUT", u"PERM", false, true},
    {u"COMBIN", u"COMB", false, true},
    {u"SUMPRODUCT", u"SUMTIMES", false, true},
    {u"PRODUCT", u"TIMES", false, true},
};

} // namespace

std::span<const StoredFunctionName> StoredFunctionNames()
{
    return kStored;
}

std::u16string EngineFunctionName(std::u16string_view name)
{
    // The longest prefix has to come first: the loop stops at one match, so testing "_xlfn."
    // earlier would leave "_xlws." on the name.
    for (std::u16string_view prefix : {u"_xlfn._xlws.", u"_xlfn.", u"_xlws."})
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    for (const StoredFunctionName& f : kStored)
        if (name == f.stored)
            return std::u16string(f.engine);
    return std::u16string(name);
}

std::u16string StoredFunctionName::Text() const
{
    return (prefixed ? std::u16string(u"_xlfn.") : std::u16string()) + std::u16string(stored);
}

std::u16string StoredNameOfFunction(std::u16string_view engine)
{
    // STD meets the STDEV.S row first, which is not for writing, and goes on to STDEV.
    for (const StoredFunctionName& f : kStored)
        if (f.written && engine == f.engine)
            return f.Text();
    return std::u16string(engine);
}

std::u16string FinanceInEngineTerms(std::u16string_view name, const std::u16string& r, const std::u16string& n,
                                    const std::u16string& third, const std::u16string& fourth,
                                    const std::u16string& timing, bool timingIsConstant)
{
    if (name != u"PMT" && name != u"PV" && name != u"FV")
        return {};
    // The texts are pasted in unchanged, so a rate such as A1+B1 must arrive in parentheses or the
    // power would bind wrongly.
    const std::u16string growth = u"(1+" + r + u")^" + n;
    // The factor of payments at the start of each period (a timing other than 0 counts as 1).
    std::u16string due;
    if (!timing.empty())
        due = timingIsConstant ? u"(1+" + r + u")" : u"IF(" + timing + u",1+" + r + u",1)";
    std::u16string out = u"(";
    if (name == u"PMT") {
        // The payment of the present value with the future value discounted to it.
        const std::u16string present = fourth.empty() ? third : u"(" + third + u"+" + fourth + u"/" + growth + u")";
        // With A1, B1 and a constant timing this gives (PMT(-(A1+B1/(1+r)^n),r,n)/(1+r)): paying a
        // period earlier makes each payment smaller by one period's growth.
        out += u"PMT(-" + present + u"," + r + u"," + n + u")";
        if (!due.empty())
            out += u"/" + due;
    } else {
        const std::u16string payment = due.empty() ? third : u"(" + third + u"*" + due + u")";
        out += std::u16string(name) + u"(-" + payment + u"," + r + u"," + n + u")";
        // PV discounts the fourth argument, a future value, while FV compounds it, a present
        // value.
        if (!fourth.empty())
            out += u"-" + fourth + (name == u"PV" ? u"/" : u"*") + growth;
    }
    // The outer parentheses keep the result one term, so that 2*PV(...) also multiplies the part
    // after the minus.
    return out + u")";
}
