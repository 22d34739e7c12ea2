// Functions as Excel's later versions store them, in the cell engine's terms: the names under
// which a file may call a function the engine has, and PMT, PV and FV with a future value or a
// payment timing, which the engine's three-argument functions do not take.
#pragma once

#include <span>
#include <string>
#include <string_view>

// One name a function is stored under in .xls and .xlsx formulas: `stored` without its prefix,
// `prefixed` when the file writes "_xlfn." before it, `written` for the one name the engine's
// function is written under (the others are only read).
struct StoredFunctionName {
    std::u16string_view stored, engine;
    bool prefixed = false, written = false;
    // The name as written in a file, prefix included.
    std::u16string Text() const;
};

// Every stored name that differs from the engine's, read by both formats.
std::span<const StoredFunctionName> StoredFunctionNames();

// The engine's name of a function a file calls: the prefixes of later functions ("_xlfn.",
// "_xlws.") drop and a stored name of the table becomes the engine's (STDEV.S and STDEV give
// STD, FIND gives FINDTEXT); any other name comes back without its prefix.
std::u16string EngineFunctionName(std::u16string_view name);

// The name a file stores the engine's function under (FINDTEXT gives FIND, CONCAT
// "_xlfn.CONCAT"); any other name comes back as it is.
std::u16string StoredNameOfFunction(std::u16string_view engine);

// The engine's text of PMT, PV or FV (name in capitals) over the engine texts of Excel's
// arguments (rate, periods, payment or present value), the fourth (future or present value)
// and the timing, each one term (in parentheses unless it is one) and the last two empty when
// absent or 0; timingIsConstant says the timing is a number other than 0 (payments in
// advance). Empty for another name.
std::u16string FinanceInEngineTerms(std::u16string_view name, const std::u16string& rate, const std::u16string& periods,
                                    const std::u16string& third, const std::u16string& fourth,
                                    const std::u16string& timing, bool timingIsConstant);
