#include "apps/qvwrite/docx/DocxConvert.h"

#include "apps/qvwrite/formats/ScriptFont.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace docx {

namespace {

// Held as the process computes it once, so that rounding matches the stated results exactly.
const double kTwipsFactor = 0.0017638888888888889 * 100;
constexpr double kHalfPointFactor = 0.5 * 3.5277777777777777;

// The script class of a character for the font split: 1 East Asian, 6 complex script, 0 other.
// Word sets the halfwidth and fullwidth forms (the ideographic comma, colon and brackets of
// Chinese text among them) in the East Asian font too.
int ScriptClass(char16_t c)
{
    if (c < 0x0590)
        return 0; // below every East Asian and complex-script range
    if (IsEastAsianChar(c) || (c >= 0xFF00 && c <= 0xFFEF))
        return 1;
    // Complex scripts: Hebrew, Arabic, Syriac, Thaana and their forms, Devanagari and Thai.
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x097F) || (c >= 0x0E00 && c <= 0x0E7F) ||
        (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return 6;
    return 0;
}

// tint and shade as DrawingML applies them to each channel (values 0..255 of 255).
std::uint32_t ApplyTintShade(std::uint32_t rgb, const std::optional<std::uint32_t>& tint,
                             const std::optional<std::uint32_t>& shade)
{
    // A shade darkens toward black, a tint lightens toward white, each by its fraction of 255.
    auto channel = [&](int shift) {
        double v = double((rgb >> shift) & 0xFF);
        if (shade)
            v = v * double(*shade) / 255.0;
        if (tint)
            v = v * double(*tint) / 255.0 + 255.0 * (1.0 - double(*tint) / 255.0);
        return std::uint32_t(std::clamp(v + 0.5, 0.0, 255.0));
    };
    return (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

void SetFace(GFontStyle& f, std::u16string_view face)
{
    char16_t buffer[32] = {};
    const size_t n = std::min<size_t>(face.size(), 31);
    std::copy_n(face.data(), n, buffer);
    f.SetFaceName(buffer);
}

} // namespace

SHORT TwipsToMm10(std::int32_t twips)
{
    return SHORT(std::trunc(double(twips) * kTwipsFactor + 0.5));
}

ParaValue TwipsLength(std::int32_t twips)
{
    ParaValue v{TwipsToMm10(twips), 1};
    if (twips >= -32767 && twips <= 32767) {
        v.hasTwips = 1;
        v.twips = SHORT(twips);
        v.twipsOf = v.value;
    }
    return v;
}

INT TwipsToMm10Int(std::int64_t twips)
{
    return INT(std::trunc(double(twips) * kTwipsFactor + 0.5));
}

INT HalfPointsToMm10(std::int32_t halfPoints)
{
    return INT(std::trunc(double(halfPoints) * kHalfPointFactor + 0.5));
}

INT EmuToMm10(std::int64_t emu)
{
    return INT(std::trunc(double(emu) * (1.0 / 12700.0) * (254.0 / 72.0) + 0.5));
}

COLORREF ConvertColor(const DocxColorRef& color, const ThemeColorMap& theme)
{
    std::uint32_t rgb = 0;
    // The theme colour's slots: dark1, light1, dark2, light2, accent1..6, hyperlink,
    // followedHyperlink, then background1, text1, background2, text2 for lt1, dk1, lt2, dk2.
    static constexpr int kSlot[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1, 1, 0, 3, 2};
    if (color.themeColor && *color.themeColor < std::size(kSlot) && kSlot[*color.themeColor] >= 0 &&
        theme[size_t(kSlot[*color.themeColor])]) {
        rgb = ApplyTintShade(*theme[size_t(kSlot[*color.themeColor])], color.themeTint, color.themeShade);
    } else if (color.automatic) {
        rgb = 0;
    } else if (color.rgb) {
        rgb = *color.rgb;
    }
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::u16string ThemeScriptForLanguage(std::u16string_view language)
{
    auto starts = [&](std::u16string_view prefix) {
        return language.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), language.begin(), [](char16_t a, char16_t b) {
                   return a == (b >= u'A' && b <= u'Z' ? char16_t(b + 32) : b);
               }) &&
               (language.size() == prefix.size() || language[prefix.size()] == u'-' ||
                language[prefix.size()] == u'_');
    };
    if (starts(u"zh-tw") || starts(u"zh-hk") || starts(u"zh-mo") || starts(u"zh-hant"))
        return u"Hant";
    if (starts(u"zh"))
        return u"Hans";
    if (starts(u"ja"))
        return u"Jpan";
    if (starts(u"ko"))
        return u"Hang";
    if (starts(u"ar") || starts(u"fa") || starts(u"ur") || starts(u"ps") || starts(u"ug") || starts(u"sd"))
        return u"Arab";
    if (starts(u"he") || starts(u"yi"))
        return u"Hebr";
    return {};
}

namespace {

// The script tag of a character's own script; empty for Han ideographs and other text whose
// script the document's language decides.
std::u16string_view CharacterScript(char16_t c)
{
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF))
        return u"Hang";
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
        return u"Jpan";
    if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F))
        return u"Hebr";
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return u"Arab";
    if (c >= 0x0700 && c <= 0x074F)
        return u"Syrc";
    if (c >= 0x0780 && c <= 0x07BF)
        return u"Thaa";
    if (c >= 0x0900 && c <= 0x097F)
        return u"Deva";
    if (c >= 0x0E00 && c <= 0x0E7F)
        return u"Thai";
    return {};
}

} // namespace

std::u16string DocxFontResolver::ResolveThemeFont(std::uint32_t code, char16_t c) const
{
    if (!theme.present)
        return u"Arial";
    if (code > 7)
        return {};
    const size_t collection = code < 4 ? 0 : 1;
    const auto& set = collection == 0 ? theme.major : theme.minor;
    const int which = (code % 4 == 0) ? 1 : (code % 4 == 1) ? 2 : 0;
    if (!set[size_t(which)].empty())
        return set[size_t(which)];
    // An empty typeface: the script font of the character's script, or of the document's language
    // for the East Asian and complex-script slots.
    if (c) {
        std::u16string script(CharacterScript(c));
        if (script.empty() && which == 1)
            script = theme.eastAsianScript;
        else if (script.empty() && which == 2)
            script = theme.bidiScript;
        if (!script.empty()) {
            const auto& scripts = theme.scripts[collection];
            if (auto it = scripts.find(script); it != scripts.end() && !it->second.empty())
                return it->second;
        }
    }
    return theme.firstSupplemental[collection];
}

bool DocxFontResolver::SplitRunFonts(const DocxFontRefs* fonts, std::u16string_view text,
                                     std::vector<std::u16string>& faces, std::vector<int>& starts,
                                     std::vector<bool>* complex, bool rightToLeft) const
{
    faces.clear();
    starts.clear();
    if (complex)
        complex->clear();
    if (!fonts)
        return false;
    auto pick = [&](const std::optional<std::uint32_t>& themeCode, const std::optional<std::u16string>& name,
                    char16_t c) {
        if (themeCode) {
            std::u16string face = ResolveThemeFont(*themeCode, c);
            if (!face.empty())
                return face;
        }
        return name ? *name : std::u16string();
    };
    std::u16string previous;
    bool previousComplex = false;
    // The ASCII slot's face is the same for every character it takes (none of them has a script
    // of its own, nor is complex-script text): found once a run, not for each character.
    std::u16string asciiFace;
    bool asciiKnown = false;
    bool previousIsAscii = false; // previous holds asciiFace
    std::u16string face;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool ascii = !rightToLeft && (c < 0x7F || (c >= 0x2000 && c <= 0x206F));
        if (ascii && !asciiKnown) {
            asciiFace = pick(fonts->asciiTheme, fonts->ascii, c);
            asciiKnown = true;
        }
        // A right-to-left run is complex-script text throughout, its digits and spaces too.
        const bool isComplex = !ascii && (rightToLeft || ScriptClass(c) == 6);
        if (ascii) {
            previousIsAscii = previousIsAscii || asciiFace == previous;
            if (previousIsAscii && (!complex || faces.empty() || !previousComplex))
                continue;
            face = asciiFace;
        } else if (rightToLeft) {
            face = pick(fonts->csTheme, fonts->cs, c);
        } else {
            switch (ScriptClass(c)) {
            case 1:
                face = pick(fonts->eastAsiaTheme, fonts->eastAsia, c);
                break;
            case 6:
                face = pick(fonts->csTheme, fonts->cs, c);
                break;
            default:
                face = pick(fonts->hAnsiTheme, fonts->hAnsi, c);
                break;
            }
        }
        if (face != previous || (complex && !faces.empty() && isComplex != previousComplex)) {
            previous = face;
            previousComplex = isComplex;
            if (complex)
                complex->push_back(isComplex);
            auto it = normalized.find(face);
            if (it == normalized.end())
                it = normalized.emplace(face, NormalizeFaceName(face)).first;
            faces.push_back((it->second.empty() ? face : it->second).substr(0, 31));
            starts.push_back(int(i));
        }
        previousIsAscii = ascii || (asciiKnown && face == asciiFace);
    }
    return true;
}

std::u16string NormalizeFaceName(std::u16string_view name)
{
    if (name.empty())
        return {};
    // One information context for the process, made on first use and kept.
    static const HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!ic)
        return {};
    LOGFONTW lf{};
    lf.lfCharSet = ANSI_CHARSET;
    std::copy_n(name.begin(), std::min<size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
    std::u16string found;
    // The last family reported wins.
    EnumFontFamiliesExW(
        ic, &lf,
        [](const LOGFONTW* f, const TEXTMETRICW*, DWORD, LPARAM out) -> int {
            *reinterpret_cast<std::u16string*>(out) = f->lfFaceName;
            return 1;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

bool ConvertParaProps(GParaStyle& format, const DocxParaProps& props, std::int32_t defaultTab, std::int32_t charTwips)
{
    if (props.ind) {
        const DocxIndent& ind = *props.ind;
        const bool mirror = props.mirrorIndents && props.mirrorIndents->On();
        // An indent in hundredths of a character wins over the same one in twips, unless it is
        // 0 (Word writes both); a character is the paragraph's font size wide.
        auto measure = [&](const std::optional<std::int64_t>& chars, const std::optional<std::int32_t>& twips)
            -> std::optional<std::int32_t> {
            if (chars && *chars != 0 && charTwips > 0)
                return std::int32_t(std::clamp<std::int64_t>(*chars * charTwips / 100, -31680, 31680));
            return twips;
        };
        const std::optional<std::int32_t> start = measure(ind.startChars, ind.start);
        const std::optional<std::int32_t> end = measure(ind.endChars, ind.end);
        if (ind.startChars || !mirror) {
            format.m_nLeftIndent = TwipsLength(start.value_or(0));
            format.m_nFirstIndent = format.m_nLeftIndent;
        }
        if (ind.endChars || !mirror)
            format.m_nRightIndent = TwipsLength(end.value_or(0));
        const auto given = [](const std::optional<std::int64_t>& chars) { return chars && *chars != 0; };
        std::optional<std::int32_t> hanging = ind.hanging, firstLine = ind.firstLine;
        if (given(ind.hangingChars)) {
            hanging = measure(ind.hangingChars, {});
            firstLine.reset();
        } else if (given(ind.firstLineChars)) {
            firstLine = measure(ind.firstLineChars, {});
            hanging.reset();
        }
        // The first line's twips are its place from the edge, as the format holds it.
        auto first = [&](std::int32_t offset, SHORT mm10) {
            ParaValue v = TwipsLength(format.m_nLeftIndent.twips + offset);
            v.value = SHORT(format.m_nLeftIndent.value + mm10);
            v.twipsOf = v.value;
            v.hasTwips = v.hasTwips && format.m_nLeftIndent.HasExactTwips();
            return v;
        };
        if (hanging)
            format.m_nFirstIndent = first(-*hanging, SHORT(-TwipsToMm10(*hanging)));
        else if (firstLine)
            format.m_nFirstIndent = first(*firstLine, TwipsToMm10(*firstLine));
    }
    if (props.spacing) {
        const DocxSpacing& sp = *props.spacing;
        if (sp.lineRule && *sp.lineRule != 0) {
            format.m_nLineHeight = TwipsLength(sp.line.value_or(240));
            format.m_fLineSpacing = 1.0f;
            format.m_nLineRule = *sp.lineRule == 2 ? 2 : 1;
        } else {
            format.m_fLineSpacing = sp.line ? float(*sp.line) / 240.0f : 1.0f;
            format.m_nLineHeight = {0, 1};
            format.m_nLineRule = 1;
        }
        format.m_bLineSpacingDefined = 1;
        // Automatic spacing is the 14 points Word gives paragraphs of web pages (the importer
        // drops it at the top and foot of a table cell, as Word does).
        if (sp.beforeAutospacing && *sp.beforeAutospacing)
            format.m_nSpaceBefore = {TwipsToMm10(kAutoSpacingTwips), 1};
        else
            format.m_nSpaceBefore = TwipsLength(sp.before.value_or(0));
        if (sp.afterAutospacing && *sp.afterAutospacing)
            format.m_nSpaceAfter = {TwipsToMm10(kAutoSpacingTwips), 1};
        else
            format.m_nSpaceAfter = TwipsLength(sp.after.value_or(0));
    }
    if (props.jc) {
        // Left, right, centre and justified; the kashida and distribution kinds have no equivalent.
        static constexpr BYTE kAlign[] = {0, 1, 3, 2, 4};
        if (*props.jc < std::size(kAlign) && kAlign[*props.jc])
            format.m_nAlign = kAlign[*props.jc];
    }
    if (props.bidi)
        format.m_nDirection = props.bidi->On() ? 2 : 1;
    if (props.tabs) {
        format.m_tabs.Clear();
        for (const DocxTabStop& t : *props.tabs) {
            // clear, start, center, end, decimal, bar, num, left, right
            static constexpr BYTE kKind[] = {0, 0, 1, 2, 3, 0, 0, 0, 2};
            TabStop stop;
            stop.kind = t.kind < std::size(kKind) ? kKind[t.kind] : 0;
            stop.pos = TwipsToMm10(t.pos);
            stop.defined = 1;
            stop.leader = t.leader <= TabStops::MaxLeader ? BYTE(t.leader) : 0;
            format.m_tabs.FindOrAdd(stop);
        }
    }
    if (defaultTab > 0) {
        const int interval = TwipsToMm10Int(defaultTab);
        // A paragraph without stops of its own still holds a fresh format's default stops, which
        // leave no slot free: they give way to the document's default distance.
        if (interval > 0 && !props.tabs && format.m_tabs == TabStops())
            format.m_tabs.Clear();
        // Paragraphs after paragraphs hold the same stops: the defaults they gain are known.
        struct Defaults {
            int interval = 0;
            TabStops before, after;
        };
        thread_local Defaults last;
        if (interval > 0 && interval == last.interval && format.m_tabs == last.before) {
            format.m_tabs = last.after;
        } else if (interval > 0) {
            last.interval = interval;
            last.before = format.m_tabs;
            format.m_tabs.AddDefaults(interval);
            last.after = format.m_tabs;
        }
    }
    return true;
}

COLORREF HighlightColour(std::int32_t code)
{
    // The highlight names in their order: black, blue, cyan, green, magenta, red, yellow, white,
    // darkBlue, darkCyan, darkGreen, darkMagenta, darkRed, darkYellow, darkGray, lightGray.
    static constexpr COLORREF kColours[] = {
        RGB(0, 0, 0),     RGB(0, 0, 255),   RGB(0, 255, 255), RGB(0, 255, 0),   RGB(255, 0, 255), RGB(255, 0, 0),
        RGB(255, 255, 0), RGB(255, 255, 255), RGB(0, 0, 128), RGB(0, 128, 128), RGB(0, 128, 0),   RGB(128, 0, 128),
        RGB(128, 0, 0),   RGB(128, 128, 0), RGB(128, 128, 128), RGB(192, 192, 192)};
    return code >= 0 && code < std::int32_t(std::size(kColours)) ? kColours[code] : GFontStyle::NoHighlight;
}

std::int32_t HighlightCode(COLORREF colour)
{
    for (std::int32_t code = 0; code < 16; ++code)
        if (HighlightColour(code) == colour)
            return code;
    return 16;
}

bool ConvertRunProps(std::vector<GFontStyle>& out, const DocxRunProps& props, const ThemeColorMap& theme,
                     const std::vector<std::u16string>& faces, const std::vector<bool>* complexSegments)
{
    out.clear();
    for (size_t k = 0; k < faces.size(); ++k) {
        const std::u16string& face = faces[k];
        GFontStyle f;
        f.Reset();
        SetFace(f, face);
        const bool flagged = complexSegments && k < complexSegments->size() && (*complexSegments)[k];
        const bool complex = (props.cs && *props.cs) || flagged;
        const auto& bold = complex ? props.bCs : props.b;
        const auto& italic = complex ? props.iCs : props.i;
        const auto& size = complex ? props.szCs : props.sz;
        f.SetEffect(GFontStyle::Bold, bold && bold->On() ? 1 : 0);
        f.SetEffect(GFontStyle::Italic, italic && italic->On() ? 1 : 0);
        f.SetEffect(GFontStyle::StrikeOut, props.strike && props.strike->On() ? 1 : 0);
        f.SetEffect(GFontStyle::Superscript, props.vertAlign && *props.vertAlign == 1 ? 1 : 0);
        f.SetEffect(GFontStyle::Subscript, props.vertAlign && *props.vertAlign == 2 ? 1 : 0);
        // Capitals win over small capitals, as in Word.
        const bool caps = props.caps && props.caps->On();
        f.SetEffect(GFontStyle::AllCaps, caps ? 1 : 0);
        f.SetEffect(GFontStyle::SmallCaps, !caps && props.smallCaps && props.smallCaps->On() ? 1 : 0);
        f.SetEffect(GFontStyle::SmallCapsLower, 0);
        INT mm10 = size ? HalfPointsToMm10(*size) : 0;
        f.SetSize(mm10 ? mm10 : 39);
        auto halfPoints = [](const std::optional<std::int32_t>& v) {
            return SHORT(v && *v > 0 ? std::min<std::int32_t>(*v, 3276) : -1);
        };
        f.m_nFileHalfPoints = halfPoints(props.sz);
        f.m_nFileComplexHalfPoints = halfPoints(props.szCs);
        f.m_nFileSizeOf = f.m_nSize;
        const bool underline = props.underline && props.underline->style && *props.underline->style != 17;
        f.SetEffect(GFontStyle::Underline, underline ? 1 : 0);
        if (underline && f.m_nUnderlineKind < 0)
            f.m_nUnderlineKind = 0;
        if (underline && *props.underline->style == 1)
            f.m_nUnderlineKind = GFontStyle::UnderlineWords;
        f.SetColor(props.color ? ConvertColor(*props.color, theme) : 0);
        f.m_crHighlight = HighlightColour(props.highlight.value_or(16));
        out.push_back(f);
    }
    return true;
}

std::array<INT, 3> ConvertBorderLine(const DocxBorderLine& line, const ThemeColorMap& theme)
{
    std::array<INT, 3> out{INT(line.color ? ConvertColor(*line.color, theme) : 0), 0, 0};
    switch (line.style.value_or(0)) {
    case 4:
        out = {out[0], 2, 7};
        break;
    case 5:
        out = {out[0], 1, 6};
        break;
    case 6:
        out = {out[0], 3, 8};
        break;
    case 1:  // single
    case 2:  // thick
    case 24: // outset
    case 25: // inset
    {
        const std::uint64_t sz = line.sz.value_or(0);
        out[2] = sz >= 22 ? 5 : sz >= 18 ? 4 : sz >= 14 ? 3 : sz >= 10 ? 2 : sz >= 6 ? 1 : 0;
        break;
    }
    default: {
        // A double or other compound line (thin-thick, triple, the art borders), which the
        // paragraph's lines have no form for, as the solid line nearest its ink: two thirds of
        // its whole width, the rest its gaps (a hairline hid a 3 point rule, a line of the whole
        // width printed half as heavy again as the file's).
        const double ink = double(std::min<std::uint64_t>(line.sz.value_or(0), 1u << 16)) / 8.0 * 254.0 / 72.0 * 2.0 / 3.0;
        int best = 0;
        for (int style = 1; style <= 5; ++style)
            if (std::abs(wlayout::StandardFrameLine(style).width - ink) < std::abs(wlayout::StandardFrameLine(best).width - ink))
                best = style;
        out[2] = best;
        break;
    }
    }
    return out;
}

bool ConvertParaBorders(const DocxParaBorders* borders, const ThemeColorMap& theme, std::array<INT, 12>& lines,
                        int& mask, int& spacing)
{
    if (!borders)
        return false;
    spacing = 0;
    mask = 0;
    int count = 0;
    std::int64_t total = 0;
    // The record's sides in the order left, right, top, bottom; the file's in left, top, right, bottom.
    const std::pair<const std::optional<DocxBorderLine>*, int> sides[] = {
        {&borders->left, 0}, {&borders->top, 2}, {&borders->right, 1}, {&borders->bottom, 3}};
    for (const auto& [side, slot] : sides) {
        if (!*side || (*side)->style.value_or(0) <= 0)
            continue;
        const std::array<INT, 3> line = ConvertBorderLine(**side, theme);
        std::copy(line.begin(), line.end(), lines.begin() + slot * 3);
        mask |= 1 << slot;
        ++count;
        if ((*side)->space)
            total += std::int64_t(double(std::min<std::uint64_t>(*(*side)->space, 31680)) * 254.0 / 72.0 + 0.5);
    }
    if (count)
        spacing = int(total / count);
    return count > 0;
}

bool ConvertShading(const DocxShading* shading, const ThemeColorMap& theme, std::array<INT, 4>& words)
{
    if (!shading || !shading->pattern || *shading->pattern == 0)
        return false;
    const INT color = shading->color && !shading->color->automatic ? INT(ConvertColor(*shading->color, theme)) : 0;
    const INT fill = shading->fill && !shading->fill->automatic ? INT(ConvertColor(*shading->fill, theme)) : 0xFFFFFF;
    const std::uint32_t p = *shading->pattern;
    if (p == 1) {
        words = {fill, 0, 100, -1};
        return true;
    }
    if (p == 2) {
        words = {color, 0, 100, -1};
        return true;
    }
    // horz, vert, reverseDiag, diag, horzCross, diagCross; then their thin forms.
    static constexpr INT kHatch[] = {0, 1, 2, 3, 4, 5};
    if (p >= 3 && p <= 14) {
        words = {color, fill, 100, kHatch[(p - 3) % 6]};
        return true;
    }
    static constexpr INT kPercent[] = {5,  10, 12, 15, 20, 25, 30, 35, 37, 40, 45, 50,
                                       55, 60, 62, 65, 70, 75, 80, 85, 87, 90, 95};
    if (p >= 15 && p < 15 + std::size(kPercent)) {
        words = {color, fill, kPercent[p - 15], -1};
        return true;
    }
    return false; // unknown shading type
}

} // namespace docx
