// The format algebra of slide text beyond merging (difference, common part, scaling), the
// tab stops a paragraph shows, and the formats a text shows once its styles lie beneath its
// runs: what the Rich Edit bridge pushes into the text services.
#pragma once

#include "apps/qvshow/text/TextFormats.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class CPDoc;
class CPSlide;
class CPText;
class CPTextStyle;

namespace qvshow::formats {

// Clears the fields equal to `base`'s; true when anything is left.
bool RemoveEqualCharFields(const CPCharFormat& base, CPCharFormat& format);
DWORD RemoveEqualParaFields(const CPParaFormat& base, CPParaFormat& format);
// The fields set alike in both; true when `b` sets anything.
bool CommonCharFormat(const CPCharFormat& a, const CPCharFormat& b, CPCharFormat& out);
// Size × factor (integer part); false without a size.
bool ScaleCharSize(float factor, CPCharFormat& format);
// Shrink-on-overflow's line spacing reduction (a share, 0 to 0.9): a spacing in percent of a line
// (single when none is given) loses that share of a line, a spacing in points that share of itself.
void ReduceLineSpacing(float reduction, CPParaFormat& format);

inline LONG MasterToTwips(int v) { return LONG(double(v) / 576.0 * 1440.0); }
int TwipsToMaster(LONG twips);

// Rich Edit tab stops (packed, twips): the explicit tabs of the first source that has them,
// then default-tab steps up to 32 stops. Sources: paragraph (may be null), ruler, style.
std::vector<LONG> BuildTabStops(const CPParaFormat* paragraph, const CPRulerInfo& ruler, const CPParaFormat& style);

// The primary style of a text and the style it builds on (either may be null).
struct StylePair {
    const CPTextStyle* primary = nullptr;
    const CPTextStyle* base = nullptr;
    // merge(base's merged level, primary's); false when neither has the level.
    bool CharFormat(int level, CPCharFormat& out) const;
    bool ParaFormat(int level, CPParaFormat& out, const CPRulerInfo* ruler = nullptr) const;
    // The level whose indent is a paragraph's start indent (twips): the primary style's, else
    // the base style's, else the ruler's; -1 when none has it.
    int LevelFromIndent(LONG twips, const CPRulerInfo* ruler = nullptr) const;
};

struct ShownRun {
    LONG start = 0, end = 0;
    CPCharFormat cf;
    bool operator==(const ShownRun&) const = default;
};
struct ShownParagraph {
    LONG start = 0, end = 0;
    CPParaFormat pf;
    int fontSize = 0; // points of the paragraph's first shown run; 0 when none gives one
    std::vector<LONG> tabs; // Rich Edit's stops (BuildTabStops); empty: its own default steps
};
struct ShownText {
    std::vector<ShownParagraph> paragraphs;
    std::vector<ShownRun> runs;
};

// The formats shown for each paragraph and run: a paragraph with a depth gives its runs the
// style of that depth beneath their own format (sizes scaled under autofit); runs of a
// paragraph without depth keep their own format over level 0's style. A text without paragraph
// runs shows level 0 over the whole text (its character runs over it), centred when it is shape
// text.
ShownText ShowFormats(const CPText& text, const StylePair& styles);

// The runs with each link's stretch [start, end) split out, underlined and in the scheme's
// hyperlink colour (slot 6); stretches no run covers are left alone.
std::vector<ShownRun> ShowLinks(std::vector<ShownRun> runs, const std::vector<std::pair<int, int>>& links);

// Number n of a numbered paragraph in its scheme (CPParaFormat::autoNumber): "3.", "c)",
// "(iv)"... Schemes of other scripts show as Arabic numbers with a period.
std::u16string AutoNumberText(int scheme, int n);

} // namespace qvshow::formats

namespace qvshow::formats {
// The styles a text of the type shows on the slide: titles and bodies their own, free text
// the document's default, centred and partial bodies theirs over the body (or title) style.
StylePair SelectTextStyles(CPSlide* slide, CPDoc* doc, int textType);
} // namespace qvshow::formats
