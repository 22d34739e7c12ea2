// Format codes: the parsed form of a number-format string (sections, colours, conditions,
// digit placeholders, dates and times, fractions, scientific notation, text) and the text a
// number or a string gets through it.
#pragma once

#include "support/qvcells/CTX.h"
#include "support/qvcells/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cells::fmt {

enum class Tok : unsigned char {
    Literal,
    Digit0,
    DigitHash,
    DigitQ,
    Point,
    Comma,
    Percent,
    Exp,        // text "E+" / "E-" / "e+" / "e-"
    Slash,      // fraction bar
    FixedDen,   // a fraction's written denominator
    At,
    General,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    SubSecond, // n digits after the seconds
    AmPm,      // text "AM/PM" or "A/P" (case kept)
    ElapsedH,
    ElapsedM,
    ElapsedS,
    Space,
    Fill,
};

struct Token {
    Tok kind;
    int n = 0;          // letters of a date part, digits of a subsecond or fixed denominator
    std::u16string text; // literal text, exponent sign text, AM/PM form, repeated character
};

struct Section {
    std::vector<Token> tokens;
    int colour = -1;     // 0 black, 1 blue, 2 cyan, 3 green, 4 magenta, 5 red, 6 white, 7 yellow; 100 + N for [ColorN], N 1..56
    int condOp = 0;      // 0 none, 1 <, 2 <=, 3 >, 4 >=, 5 =, 6 <>
    double condValue = 0;
    bool isDate = false;
    bool isText = false;
    bool hasNumber = false; // digit placeholders or General
    bool grouping = false;
    int scale = 0;          // thousands dividers
    int percents = 0;
    bool scientific = false;
    bool fraction = false;
    bool elapsed = false;
    bool ampm = false;
    int fracDigits = 0;     // placeholders after the point
    int subSecondDigits = 0;
};

struct Code {
    std::vector<Section> sections;
    ECNumberFormatType type = NFT_GENERAL; // what the first section shows
    bool hasCurrency = false;
};

// A skip code ("_x") in a shown text: the blank at index `at` stands for a space as wide as ch.
struct Skip {
    int at = 0;
    char16_t ch = 0;
};

// Where a section's repeat code ("*x") stands in a shown text: x is to fill the cell's width at
// index `at`; -1 when the section has none (only its first one counts). skips: the section's
// skip codes, in order.
struct Repeat {
    int at = -1;
    char16_t ch = 0;
    std::vector<Skip> skips;
};

// Parses a format string; never fails (unknown pieces become literals). Parsed codes are kept
// in a small per-thread cache.
std::shared_ptr<const Code> Parse(std::u16string_view format);

// The number's text; *colour receives the chosen section's colour (-1 none), *repeat where
// its repeat and skip codes stand. date1904: a date section reads the serial in the 1904 system.
std::u16string FormatNumber(const Code& code, double v, const LCTX& locale, int* colour = nullptr,
                            Repeat* repeat = nullptr, bool date1904 = false);
// The text through the text section (the fourth, or the only one holding "@"); else unchanged.
std::u16string FormatText(const Code& code, std::u16string_view text, const LCTX& locale,
                          Repeat* repeat = nullptr);

} // namespace cells::fmt
