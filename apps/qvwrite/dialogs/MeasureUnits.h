// Lengths between the internal unit (0.1 mm) and the unit the user chose in the options:
// conversions, unit words, and the texts the measure edits show.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>

// The unit every measure edit formats and parses with; a dialog sets it before its edits run.
struct MeasureUnitState {
    std::u16string suffix = u"mm";
    float factor = 1.0f; // internal units per user unit
    int decimals = 1;
};
MeasureUnitState& CurrentMeasureUnit();
// The suffix of the options' unit, then factor and decimals from that suffix.
void SetCurrentMeasureUnitFromOptions();
// Refreshes factor and decimals from the suffix already in force.
void RefreshCurrentMeasureUnit();

// The border distance the offset edits last showed (0.1 mm; starts at 5).
INT& SharedOffsetValue();

// Unit settings 4 and above give 0.
float ToUserUnits(INT internal);
// Rounds half up; unit settings 4 and above give 0.
INT FromUserUnits(float value);
// "inch", "mm", "cm", "points", "picas" for settings 0..4, empty otherwise.
std::u16string GetUnitName();
// ToUserUnits with two decimals.
std::u16string FormatUserUnits(INT internal);
// The inch mark, "mm", "cm", "pt"; "mm" for any other setting.
std::u16string GetUnitSuffix();
// Exact match of the lower-cased word against the unit words; false leaves the outputs as they are.
bool ParseUnitName(std::u16string_view word, float* factor, int* decimals);
// "<number> <suffix>" in the current unit with the user's decimal separator; the text stays
// valid until the next call.
const char16_t* FormatMeasure(float internal);
// A length in centimetres as words describe it: inches with the inch mark in the inch setting,
// else centimetres with " cm"; three decimals at most, trailing zeros dropped.
std::u16string FormatCmOrInch(float centimetres);
INT HundredthsInchToInternal(INT n);

// The user's decimal separator ('.' when the locale gives none).
char16_t UserDecimalSeparator();
// Reads "<number>[ ]<unit word>" into internal units. The number starts with a digit or a
// separator and a digit ('-' too with allowMinus); '.' and the user's separator both mark the
// decimals. An unknown or missing unit word means the current unit. False for no number.
bool ReadMeasureText(std::u16string_view text, bool allowMinus, float* internal);
// The leading number of a text (any unit word ignored); 0 when there is none.
double LeadingNumber(std::u16string_view text);
