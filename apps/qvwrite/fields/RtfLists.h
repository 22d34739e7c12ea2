// Bullets and numbers of rich text as list labels of a text body, and back: the numbering a
// rich-edit paragraph format holds (a bullet, or a number kind with its form around the number
// and its start).
#pragma once

#include "platform/win/WinDef.h"

#include <optional>
#include <vector>

class CTextBody;

namespace wrtf {

// wNumbering, wNumberingStyle (PFNS_ bits, PFNS_NEWNUMBER included) and wNumberingStart.
struct RtfNumbering {
    WORD numbering = 0;
    WORD style = 0;
    WORD start = 1;
};

// A numbered paragraph of rich text put into a body, by the body position of its first
// character; the numbering's start is the number the paragraph shows.
struct RtfNumberedParagraph {
    int pos = 0;
    RtfNumbering numbering;
};

// Gives each paragraph a list label at its start that shows its number: one of a kind and form
// whose last label shows the number before goes on from it, any other starts a count of its
// own. `added` are the positions, ascending, where characters were put
// into the body after the paragraphs were counted (a page break before a paragraph's text);
// those at or before a paragraph's position move it on. Paragraphs out of the body's text are
// passed over. The number of labels put in.
int ImportRtfNumbering(CTextBody& body, const std::vector<RtfNumberedParagraph>& paragraphs,
                       const std::vector<int>& added);

// The numbering of the list label at pos as a paragraph format holds it; none where pos holds
// no label or its level shows what a paragraph format cannot (another number kind, other text
// around the number, the numbers of the levels above): that label is written as its text.
std::optional<RtfNumbering> LabelNumbering(const CTextBody& body, int pos);

// The numbers consecutive paragraphs show (each numbering's start becomes its number): a
// paragraph of the kind of the one before counts on from it unless it starts again
// (PFNS_NEWNUMBER); bullets and paragraphs without numbering (none) show none.
void ShownRtfNumbers(std::vector<std::optional<RtfNumbering>>& paragraphs);

// The starts and PFNS_NEWNUMBER marks of consecutive paragraphs' numberings as rich text counts
// them: each given the number it shows (start), they come back with the start of their count
// and PFNS_NEWNUMBER where a count starts again in a run of one kind and form.
void CountRtfNumbering(std::vector<std::optional<RtfNumbering>>& paragraphs);

} // namespace wrtf
