// The braces of a rich text read before the text is: groups that do not balance lose text in
// silence (an unclosed font table takes the whole text as font names, an extra closing brace
// ends the document early), so they are mended where the mending is plain and named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wrtf {

struct RtfGroupRepair {
    std::string rtf;                  // the text with its groups balanced
    std::vector<std::u16string> said; // what was mended, one line each; empty when it balanced
};

// Balanced text comes back as it was. An extra closing brace before the end is passed over; a
// font table still open where the text's paragraphs begin is closed there; groups still open at
// the end are closed there.
RtfGroupRepair BalanceRtfGroups(std::string_view rtf);

} // namespace wrtf
