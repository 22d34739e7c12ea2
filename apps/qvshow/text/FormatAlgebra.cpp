/*
 * Works out what slide text looks like once its styles, ruler, own formats, autofit and links are
 * combined. A format's mask bits say which of its fields count, and the functions here compare,
 * merge or clear fields by those bits. SelectTextStyles picks the style pair for a text type,
 * StylePair merges the pair for one level, and ShowFormats lays the result beneath the paragraph
 * and character runs, adding tab stops and autofit shrinking. ShowLinks can then split the shown
 * runs at link bounds. Nothing is kept between calls.
 */
#include "apps/qvshow/text/FormatAlgebra.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextStyle.h"

#include <algorithm>
#include <cmath>

namespace qvshow::formats {

bool RemoveEqualCharFields(const CPCharFormat& base, CPCharFormat& f)
{
    // A field goes only when both formats set it to the same value; one that the base leaves unset
    // stays, since the base would not supply it.
    auto drop = [&](DWORD bit, auto member) {
        if ((f.mask & bit) && (base.mask & bit) && f.*member == base.*member)
            f.mask &= ~bit;
    };
    drop(kCharFont, &CPCharFormat::font);
    drop(kCharSize, &CPCharFormat::size);
    drop(kCharColor, &CPCharFormat::color);
    drop(kCharSymbolFont, &CPCharFormat::symbolFont);
    drop(kCharPosition, &CPCharFormat::position);
    WORD keep = 0;
    // Style flags are compared bit by bit, and the loop ends when the bit is shifted out of the
    // WORD. With f mask 3, style 1 and base mask 3, style 3, bit 1 agrees and goes, bit 2 differs
    // and stays: mask 2, style 0, a flag explicitly turned off.
    for (WORD bit = 1; bit; bit = WORD(bit << 1))
        if ((f.styleMask & bit) && (!(base.styleMask & bit) || ((f.style ^ base.style) & bit)))
            keep |= bit;
    f.styleMask = keep;
    f.style &= keep;
    return (f.mask & 0xEF00) != 0 || f.styleMask != 0;
}

DWORD RemoveEqualParaFields(const CPParaFormat& base, CPParaFormat& f)
{
    auto drop = [&](DWORD bit, bool equal) {
        if ((f.mask & bit) && (base.mask & bit) && equal)
            f.mask &= ~bit;
    };
    // Bullet flags, numbering scheme and start number share one mask bit, so all three must agree
    // before it is cleared.
    drop(kParaBullet, f.bulletFlags == base.bulletFlags && f.autoNumber == base.autoNumber &&
                          f.autoNumberStart == base.autoNumberStart);
    drop(kParaBulletColor, f.bulletColor == base.bulletColor);
    drop(kParaBulletFont, f.bulletFont == base.bulletFont);
    drop(kParaLeftMargin, f.leftMargin == base.leftMargin);
    drop(kParaIndent, f.indent == base.indent);
    drop(kParaAlignment, f.alignment == base.alignment);
    drop(kParaLineSpacing, f.lineSpacing == base.lineSpacing);
    drop(kParaSpaceBefore, f.spaceBefore == base.spaceBefore);
    drop(kParaSpaceAfter, f.spaceAfter == base.spaceAfter);
    drop(kParaTabs, f.tabCount == base.tabCount && f.tabs == base.tabs);
    drop(kParaFontAlign, f.fontAlign == base.fontAlign);
    drop(kParaCharWrap, f.charWrap == base.charWrap);
    drop(kParaWordWrap, f.wordWrap == base.wordWrap);
    drop(kParaOverflow, f.overflow == base.overflow);
    drop(kParaDefaultTab, f.defaultTab == base.defaultTab);
    drop(kParaDirection, f.direction == base.direction);
    // The direction's value is itself a mask bit, not a field: the two masks are compared at
    // kParaRightToLeft, and both bits are cleared together so that no value is left without its
    // "set" bit.
    if ((f.mask & kParaReadingOrder) && (base.mask & kParaReadingOrder) &&
        !((f.mask ^ base.mask) & kParaRightToLeft))
        f.mask &= ~DWORD(kParaReadingOrder | kParaRightToLeft);
    return f.mask;
}

// `out` is cleared before the inputs are read, so it must not be the same object as `a` or `b`.
// The result speaks of `b` alone: it can be true while `out` is empty.
bool CommonCharFormat(const CPCharFormat& a, const CPCharFormat& b, CPCharFormat& out)
{
    out = CPCharFormat{};
    auto common = [&](DWORD bit, auto member) {
        if ((a.mask & bit) && (b.mask & bit) && a.*member == b.*member) {
            out.mask |= bit;
            out.*member = a.*member;
        }
    };
    common(kCharFont, &CPCharFormat::font);
    common(kCharEastAsianFont, &CPCharFormat::eastAsianFont);
    common(kCharSize, &CPCharFormat::size);
    common(kCharColor, &CPCharFormat::color);
    common(kCharSymbolFont, &CPCharFormat::symbolFont);
    common(kCharPosition, &CPCharFormat::position);
    // Keeps the flags both set and agree on: masks 3 and 7 with styles 1 and 3 differ at bit 2,
    // which leaves mask 1.
    out.styleMask = WORD(a.styleMask & b.styleMask & ~(a.style ^ b.style));
    out.style = WORD(b.style & out.styleMask & kStyleShown);
    return b.mask != 0 || b.styleMask != 0;
}

bool ScaleCharSize(float factor, CPCharFormat& f)
{
    if (!(f.mask & kCharSize) || !std::isfinite(factor) || factor < 0)
        return false;
    // Rounds down, so 18 at 0.5 gives 9 and 15 gives 7; the upper bound keeps the value within a
    // WORD.
    f.size = WORD(std::fmin(65535.0, std::floor(double(f.size) * double(factor))));
    return true;
}

void ReduceLineSpacing(float reduction, CPParaFormat& f)
{
    if (!std::isfinite(reduction) || reduction <= 0)
        return;
    const double keep = 1.0 - std::fmin(double(reduction), 0.9);
    // The sign tells the unit: above zero is percent of a line, below zero is points. An unset or
    // zero spacing counts as 100 percent.
    const int spacing = (f.mask & kParaLineSpacing) && f.lineSpacing != 0 ? f.lineSpacing : 100;
    // At a reduction of 0.2, 150 percent becomes 130, not 120, as the share is of a single line,
    // while -240 becomes -192. The floor of 10 keeps a percentage from reaching zero or turning
    // negative, which would read as points.
    f.lineSpacing = spacing > 0 ? SHORT(std::lround(std::fmax(10.0, spacing - double(reduction) * 100.0)))
                                : SHORT(std::lround(spacing * keep));
    f.mask |= kParaLineSpacing;
}

// Rounds to nearest, which undoes the truncation in MasterToTwips: 3 master units are 7.5 twips,
// cut to 7, and 7 twips are 2.8 units, rounded back to 3.
int TwipsToMaster(LONG twips) { return int(std::floor(double(twips) / 1440.0 * 576.0 + 0.5)); }

// The explicit tabs and the default step are looked up separately, so a paragraph can take its
// tabs from the ruler and its step from the style. Tabs of different sources are not mixed.
std::vector<LONG> BuildTabStops(const CPParaFormat* paragraph, const CPRulerInfo& ruler, const CPParaFormat& style)
{
    std::vector<LONG> stops;
    auto explicitFrom = [&](int count, auto at) {
        for (int i = 0; i < std::min(count, kMaxTabs); ++i) {
            // A packed tab holds its position in the low word, in master units and signed, and its
            // kind in the high word.
            const uint32_t t = uint32_t(at(i));
            stops.push_back(PackTabForRichEdit(int(MasterToTwips(SHORT(t & 0xFFFF))), int(SHORT(t >> 16))));
        }
    };
    if (paragraph && (paragraph->mask & kParaTabs) && paragraph->tabCount > 0)
        explicitFrom(paragraph->tabCount, [&](int i) { return paragraph->tabs[size_t(i)]; });
    else if ((ruler.mask & 0x04) && ruler.tabCount > 0)
        explicitFrom(ruler.tabCount, [&](int i) { return ruler.tabs[size_t(i)]; });
    else if ((style.mask & kParaTabs) && style.tabCount > 0)
        explicitFrom(style.tabCount, [&](int i) { return style.tabs[size_t(i)]; });
    int defaultTab = 0;
    // The mask decides, not the value: a paragraph that sets a default tab of 0 gets no default
    // steps, even if the ruler has one.
    if (paragraph && (paragraph->mask & kParaDefaultTab))
        defaultTab = paragraph->defaultTab;
    else if (ruler.mask & 0x02)
        defaultTab = ruler.defaultTab;
    else if (style.mask & kParaDefaultTab)
        defaultTab = style.defaultTab;
    const LONG step = MasterToTwips(defaultTab);
    if (step > 0) {
        // Default steps carry on from the last explicit stop, whose position is the low 24 bits,
        // and not from multiples of the step: a last stop at 1000 twips with a step of 1440 gives
        // 2440, 3880 and so on. This takes the last stop as the furthest.
        LONG pos = stops.empty() ? 0 : (stops.back() & 0xFFFFFF);
        while (stops.size() < size_t(kMaxTabs)) {
            pos += step;
            stops.push_back(pos);
        }
    }
    return stops;
}

// A style that lacks the level counts as an empty format, reset in case the failed call had filled
// part of it. `out` is written even when the result is false.
bool StylePair::CharFormat(int level, CPCharFormat& out) const
{
    CPCharFormat b, p;
    bool any = false;
    if (base && base->GetMergedCharFormat(level, b))
        any = true;
    else
        b = CPCharFormat{};
    if (primary && primary->GetMergedCharFormat(level, p))
        any = true;
    else
        p = CPCharFormat{};
    out = MergeCharFormat(b, p);
    return any;
}

bool StylePair::ParaFormat(int level, CPParaFormat& out, const CPRulerInfo* ruler) const
{
    CPParaFormat b, p;
    bool any = false;
    if (base && base->GetMergedParaFormat(level, b))
        any = true;
    else
        b = CPParaFormat{};
    if (primary && primary->GetMergedParaFormat(level, p))
        any = true;
    else
        p = CPParaFormat{};
    out = MergeParaFormat(b, p);
    // The ruler belongs to the text itself, so its margin and indent win over both styles; a
    // negative value means it has none for the level. They don't affect the result, which speaks
    // of the styles only.
    if (ruler) {
        if (int m = ruler->GetLevelMargin(level); m >= 0) {
            out.leftMargin = SHORT(m);
            out.mask |= kParaLeftMargin;
        }
        if (int i = ruler->GetLevelIndent(level); i >= 0) {
            out.indent = SHORT(i);
            out.mask |= kParaIndent;
        }
    }
    return any;
}

int StylePair::LevelFromIndent(LONG twips, const CPRulerInfo* ruler) const
{
    const int indent = TwipsToMaster(twips);
    // Level 0 is a real match, so the test is for -1 and not for zero.
    for (const CPTextStyle* style : {primary, base})
        if (int level = style ? style->FindLevelByIndent(indent) : -1; level >= 0)
            return level;
    return ruler ? ruler->FindIndentLevel(indent) : -1;
}

std::vector<ShownRun> ShowLinks(std::vector<ShownRun> runs, const std::vector<std::pair<int, int>>& links)
{
    CPCharFormat link;
    link.mask = kCharColor;
    link.color = 0x06000000;
    // Only the underline flag is in the style mask, so bold, italic and the rest of the run's own
    // look survive the merge.
    link.style = link.styleMask = kStyleUnderline;
    // Each link is cut into the result of the one before. A run [0, 10) with a link [3, 6) becomes
    // [0, 3), [3, 6) in link format and [6, 10).
    for (const auto& [from, to] : links) {
        std::vector<ShownRun> out;
        for (const ShownRun& r : runs) {
            if (r.end <= from || r.start >= to) {
                out.push_back(r);
                continue;
            }
            if (r.start < from)
                out.push_back({r.start, from, r.cf});
            out.push_back({std::max<LONG>(r.start, from), std::min<LONG>(r.end, to), MergeCharFormat(r.cf, link)});
            if (r.end > to)
                out.push_back({to, r.end, r.cf});
        }
        runs = std::move(out);
    }
    return runs;
}

ShownText ShowFormats(const CPText& text, const StylePair& styles)
{
    ShownText shown;
    const auto& paras = text.ParaRuns();
    const auto& chars = text.CharRuns();
    const CPRulerInfo& ruler = text.Ruler();
    CPCharFormat level0;
    styles.CharFormat(0, level0);
    if (paras.empty()) {
        // The whole text takes the style's first level, its character runs over it (a .ppt
        // text with no style record whose links give it runs showed no paragraph at all: no
        // bullets, margins or spacing of its style).
        ShownParagraph p{0, LONG(text.Length()), {}, 0, {}};
        styles.ParaFormat(0, p.pf, &ruler);
        p.tabs = BuildTabStops(nullptr, ruler, p.pf);
        if (text.Flags() & CPText::kShapeText) {
            p.pf.alignment = 1;
            p.pf.mask |= kParaAlignment;
        }
        // `at` is the end of what has been shown so far; gaps before, between and after the
        // character runs take the level 0 format. Ten characters with one run [4, 6) give [0, 4),
        // [4, 6) and [6, 10). The runs are expected in order of start.
        LONG at = 0;
        for (const CharRun& cr : chars) {
            if (cr.start > at)
                shown.runs.push_back({at, cr.start, level0});
            shown.runs.push_back({cr.start, cr.end, MergeCharFormat(level0, cr.format)});
            at = std::max(at, cr.end);
        }
        // An empty text still gets one run, [0, 0), so that it has a character format.
        if (at < LONG(text.Length()) || shown.runs.empty())
            shown.runs.push_back({at, std::max(at, LONG(text.Length())), level0});
        if (!chars.empty())
            for (const ShownRun& r : shown.runs)
                if (r.cf.mask & kCharSize) {
                    p.fontSize = r.cf.size;
                    break;
                }
        shown.paragraphs.push_back(p);
        return shown;
    }
    for (const ParaRun& pr : paras) {
        ShownParagraph p{pr.start, pr.end, pr.format, 0, {}};
        // Without a depth the paragraph keeps its own format in `pf`, and the style serves only
        // its tab stops; with one, the style's fields are merged beneath it.
        const bool hasDepth = pr.format.mask & kParaDepth;
        const int depth = std::clamp<int>(pr.format.depth, 0, 4);
        CPCharFormat styleChar = level0;
        CPParaFormat stylePara;
        styles.ParaFormat(hasDepth ? depth : 0, stylePara, &ruler);
        if (hasDepth) {
            styles.CharFormat(depth, styleChar);
            p.pf = MergeParaFormat(stylePara, pr.format);
        }
        p.tabs = BuildTabStops(&pr.format, ruler, stylePara);
        // Line spacing shrinks for paragraphs with or without a depth, whereas sizes are scaled
        // only where there is a depth.
        if (text.GetAutofit())
            ReduceLineSpacing(text.GetLineReduction(), p.pf);
        shown.paragraphs.push_back(p);
        // Stretches no character run covers show the style alone.
        LONG at = pr.start;
        auto show = [&](LONG start, LONG end, const CPCharFormat& own) {
            ShownRun r{start, end, MergeCharFormat(styleChar, own)};
            if (hasDepth && text.GetAutofit())
                ScaleCharSize(text.GetFontScale(), r.cf);
            shown.runs.push_back(r);
        };
        for (const CharRun& cr : chars) {
            if (cr.end <= pr.start || cr.start >= pr.end)
                continue;
            // A character run that crosses a paragraph's end is clipped to each paragraph, so it
            // shows as several runs, each over its own paragraph's style.
            const LONG start = std::max(cr.start, pr.start), end = std::min(cr.end, pr.end);
            if (start > at)
                show(at, start, CPCharFormat{});
            show(start, end, cr.format);
            at = std::max(at, end);
        }
        if (at < pr.end)
            show(at, pr.end, CPCharFormat{});
        // Goes backwards over this paragraph's runs and overwrites each time, so the first run
        // with a size has the last word. The size is the one after autofit scaling.
        for (auto r = shown.runs.rbegin(); r != shown.runs.rend() && r->start >= pr.start; ++r)
            if ((r->cf.mask & kCharSize) && r->start < pr.end)
                shown.paragraphs.back().fontSize = r->cf.size;
    }
    return shown;
}

std::u16string AutoNumberText(int scheme, int n)
{
    n = std::max(n, 1);
    // The Latin schemes in their order from 1: the letters' case and the marks about them.
    enum Kind { kLower, kUpper, kArabic, kRomanLower, kRomanUpper };
    enum Marks { kBoth, kRight, kPeriod, kPlain };
    static constexpr struct {
        Kind kind;
        Marks marks;
    } kSchemes[16] = {{kLower, kBoth},       {kUpper, kBoth},       {kLower, kRight},      {kUpper, kRight},
                      {kLower, kPeriod},     {kUpper, kPeriod},     {kArabic, kBoth},      {kArabic, kRight},
                      {kArabic, kPeriod},    {kArabic, kPlain},     {kRomanLower, kBoth},  {kRomanUpper, kBoth},
                      {kRomanLower, kRight}, {kRomanUpper, kRight}, {kRomanLower, kPeriod}, {kRomanUpper, kPeriod}};
    // Schemes outside 1 to 16 fall back to entry 8, Arabic with a period, so scheme 0 gives "3."
    // for 3.
    const auto s = scheme >= 1 && scheme <= 16 ? kSchemes[scheme - 1] : kSchemes[8];
    std::u16string number;
    if (s.kind == kArabic) {
        for (const char c : std::to_string(n))
            number += char16_t(c);
    } else if (s.kind == kLower || s.kind == kUpper) {
        // a ... z, then aa ... zz, as the letter repeated.
        const char16_t letter = char16_t((s.kind == kLower ? u'a' : u'A') + (n - 1) % 26);
        // For 28, 27 % 26 is 1, the letter b, and 27 / 26 + 1 is 2, which gives "bb".
        number.assign(size_t((n - 1) / 26 + 1), letter);
    } else {
        static constexpr struct {
            int value;
            const char* digits;
        } kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},   {4, "iv"},  {1, "i"}};
        int left = n;
        // Takes the largest value that still fits, again and again; the pairs such as "cm" and
        // "iv" stand in the table in falling order, so 1994 comes out as m, cm, xc, iv. Numbers
        // from 4000 on just repeat the m.
        for (const auto& r : kRoman)
            for (; left >= r.value; left -= r.value)
                for (const char* c = r.digits; *c; ++c)
                    number += char16_t(s.kind == kRomanUpper ? *c - 'a' + 'A' : *c);
    }
    switch (s.marks) {
    case kBoth: return u"(" + number + u")";
    case kRight: return number + u")";
    case kPeriod: return number + u".";
    case kPlain: break;
    }
    return number;
}

} // namespace qvshow::formats

namespace qvshow::formats {

// The pair holds bare pointers and owns nothing, so the styles must outlive it. A null slide or
// document, or a type not listed, gives an empty pair, for which StylePair's lookups return false
// and ShowFormats is left with the text's own formats and ruler.
StylePair SelectTextStyles(CPSlide* slide, CPDoc* doc, int textType)
{
    StylePair pair;
    if (!slide || !doc)
        return pair;
    switch (textType) {
    case 0:
    case 1:
        pair.primary = slide->GetTextStyle(textType);
        break;
    case 4:
        pair.primary = doc->DefaultTextStyle();
        break;
    case 5:
    case 7:
    case 8:
        // These types build on style 1 and type 6 on style 0, so whatever their own style leaves
        // unset comes from there when the pair is merged.
        pair.base = slide->GetTextStyle(1);
        pair.primary = slide->GetTextStyle(textType);
        break;
    case 6:
        pair.base = slide->GetTextStyle(0);
        pair.primary = slide->GetTextStyle(6);
        break;
    default:
        break;
    }
    return pair;
}

} // namespace qvshow::formats
