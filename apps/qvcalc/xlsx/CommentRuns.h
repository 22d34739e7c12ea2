// The rich text of cell comments in a package: runs of a comment's text element with their
// run properties, and the note's rich text (RTF) they come from and go to.
#pragma once

#include "platform/richedit/public/RichEdit.h"
#include "libs/qvo/ctx/Context.h"

#include <string>
#include <string_view>
#include <vector>

namespace msox::ooxml::sml::_2006::main {
class C_CT_Rst;
class C_CT_RPrElt;
} // namespace msox::ooxml::sml::_2006::main
namespace qvo::arg {
class I_buff;
}

// One run: its text, whether its outer blanks need keeping, and its format (a mask of 0 writes
// no run properties).
struct TextRun {
    std::u16string text;
    bool preserve = false;
    CHARFORMAT2W format{};
};

// A run of the text with preserve set when it starts or ends with white space.
TextRun MakeTextRun(std::u16string text);
// The runs of a note's rich text, the closing paragraph mark dropped; one unformatted run of
// the plain text when the RTF does not read; empty for an empty text.
std::vector<TextRun> RunsOfRichText(const qvo::ctx::c_ctx& ctx, const qvo::arg::I_buff* rtf,
                                    std::u16string_view plain);
// When every run has the format the rich text gives a run read without properties, the runs
// lose it: a comment read without run properties is written back without them (its runs apart
// keep their formats).
void DropPlainFormats(const qvo::ctx::c_ctx& ctx, std::vector<TextRun>& runs);
// Each run's paragraph marks (CR, CR LF) as the line feeds peers write and read as line breaks.
void ParagraphMarksAsLineFeeds(std::vector<TextRun>& runs);
// The RTF of the runs over a default of Tahoma with bold off; null when no helper can be made.
qvo::smart_pointer<qvo::arg::I_buff> RichTextOfRuns(const qvo::ctx::c_ctx& ctx, const std::vector<TextRun>& runs);

// The set mask bits of the format as rFont and family, charset, b, i, strike, sz and u.
void WriteRunProperties(msox::ooxml::sml::_2006::main::C_CT_RPrElt& rPr, const CHARFORMAT2W& format);
// A zeroed format (size 116) with the run properties applied in order; null gives it bare.
CHARFORMAT2W ReadRunProperties(const msox::ooxml::sml::_2006::main::C_CT_RPrElt* rPr);
// One run for a plain t, else one a run element, in order.
std::vector<TextRun> ReadRichTextRuns(const msox::ooxml::sml::_2006::main::C_CT_Rst& rst);
// The runs as r elements (never a plain t), preserving blanks where needed.
void WriteRichTextRuns(msox::ooxml::sml::_2006::main::C_CT_Rst& rst, const std::vector<TextRun>& runs);

// A note shape of a legacy drawing: the zero-based cell of its client data (the last Row and
// Column given; -1 when none) and its last well-formed Anchor.
struct LegacyNote {
    int row = -1, col = -1;
    bool anchored = false;
    int anchor[8] = {};
};
// The note shapes (a shape whose last client data is of object type Note) of a legacy drawing
// part's text, in order; none when the text does not read as a legacy drawing.
std::vector<LegacyNote> ReadLegacyNotes(std::string_view vml);
