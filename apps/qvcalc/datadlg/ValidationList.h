// The values the validation drop-down of a list rule offers: a literal list cut at the list
// separator, or the cells a formula's reference names.
#pragma once

#include <string>
#include <vector>

class CSDoc;
class CSValidationRule;

// Empty unless the rule is a list rule with its in-cell list flag.
std::vector<std::u16string> ValidationListEntries(const CSValidationRule& rule, CSDoc& sheet);
// Pieces trimmed; empty pieces between separators kept, nothing after a trailing one.
std::vector<std::u16string> LiteralListEntries(std::u16string_view text, char16_t separator);
// Enters a chosen entry as if typed (the rule is tested and may alert); false when refused.
bool ChooseValidationEntry(CSDoc& sheet, int column, int row, std::u16string_view entry);
