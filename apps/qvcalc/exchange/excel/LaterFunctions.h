// Functions as Excel's later versions store them, in the cell engine's terms: the names under
// which a file may call a function the engine has, and PMT, PV and FV with a future value or a
// payment timing, which the engine's three-argument functions do not take.
#pragma once

#include <string>
#include <string_view>

// The older name a call goes under: the prefixes of later functions ("_xlfn.", "_xlws.") are
// dropped and a later name of an older function of the same meaning becomes that one
// (STDEV.S gives STDEV); any other name comes back without its prefix.
std::u16string OlderFunctionName(std::u16string_view name);

// The engine's text of PMT, PV or FV (name in capitals) over the engine texts of Excel's
// arguments (rate, periods, payment or present value), the fourth (future or present value)
// and the timing, each one term (in parentheses unless it is one) and the last two empty when
// absent or 0; timingIsConstant says the timing is a number other than 0 (payments in
// advance). Empty for another name.
std::u16string FinanceInEngineTerms(std::u16string_view name, const std::u16string& rate, const std::u16string& periods,
                                    const std::u16string& third, const std::u16string& fourth,
                                    const std::u16string& timing, bool timingIsConstant);
