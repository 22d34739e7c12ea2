#include "apps/qvcalc/exchange/excel/LaterFunctions.h"

#include <array>
#include <utility>

std::u16string OlderFunctionName(std::u16string_view name)
{
    for (std::u16string_view prefix : {u"_xlfn._xlws.", u"_xlfn.", u"_xlws."})
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    // Same arguments in the same order, same meaning.
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 27> kLater{{
        {u"STDEV.S", u"STDEV"},
        {u"STDEV.P", u"STDEVP"},
        {u"VAR.S", u"VAR"},
        {u"VAR.P", u"VARP"},
        {u"NORM.INV", u"NORMINV"},
        {u"NORM.S.INV", u"NORMSINV"},
        {u"NORM.DIST", u"NORMDIST"},
        {u"MODE.SNGL", u"MODE"},
        {u"RANK.EQ", u"RANK"},
        {u"BINOM.DIST", u"BINOMDIST"},
        {u"CHISQ.DIST.RT", u"CHIDIST"},
        {u"CHISQ.INV.RT", u"CHIINV"},
        {u"EXPON.DIST", u"EXPONDIST"},
        {u"F.DIST.RT", u"FDIST"},
        {u"F.INV.RT", u"FINV"},
        {u"GAMMA.DIST", u"GAMMADIST"},
        {u"GAMMA.INV", u"GAMMAINV"},
        {u"GAMMALN.PRECISE", u"GAMMALN"},
        {u"LOGNORM.INV", u"LOGINV"},
        {u"POISSON.DIST", u"POISSON"},
        {u"T.INV.2T", u"TINV"},
        {u"WEIBULL.DIST", u"WEIBULL"},
        {u"CONFIDENCE.NORM", u"CONFIDENCE"},
        {u"COVARIANCE.P", u"COVAR"},
        {u"PERCENTILE.INC", u"PERCENTILE"},
        {u"PERCENTRANK.INC", u"PERCENTRANK"},
        {u"QUARTILE.INC", u"QUARTILE"},
    }};
    for (const auto& [later, older] : kLater)
        if (name == later)
            return std::u16string(older);
    return std::u16string(name);
}

std::u16string FinanceInEngineTerms(std::u16string_view name, const std::u16string& r, const std::u16string& n,
                                    const std::u16string& third, const std::u16string& fourth,
                                    const std::u16string& timing, bool timingIsConstant)
{
    if (name != u"PMT" && name != u"PV" && name != u"FV")
        return {};
    const std::u16string growth = u"(1+" + r + u")^" + n;
    // The factor of payments at the start of each period (a timing other than 0 counts as 1).
    std::u16string due;
    if (!timing.empty())
        due = timingIsConstant ? u"(1+" + r + u")" : u"IF(" + timing + u",1+" + r + u",1)";
    std::u16string out = u"(";
    if (name == u"PMT") {
        // The payment of the present value with the future value discounted to it.
        const std::u16string present = fourth.empty() ? third : u"(" + third + u"+" + fourth + u"/" + growth + u")";
        out += u"PMT(-" + present + u"," + r + u"," + n + u")";
        if (!due.empty())
            out += u"/" + due;
    } else {
        const std::u16string payment = due.empty() ? third : u"(" + third + u"*" + due + u")";
        out += std::u16string(name) + u"(-" + payment + u"," + r + u"," + n + u")";
        if (!fourth.empty())
            out += u"-" + fourth + (name == u"PV" ? u"/" : u"*") + growth;
    }
    return out + u")";
}
