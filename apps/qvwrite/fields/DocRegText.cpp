/*
 * Answers position queries by reading the text body directly, so nothing is cached and each answer
 * follows the body's current text and formats. Characters are folded one for one, which keeps
 * positions here equal to positions in the body. Inline objects are resolved from their
 * placeholder to the field standing there, and formats go from the run or paragraph through the
 * document's style tables.
 */
#include "apps/qvwrite/fields/DocRegText.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>

using namespace textFRG;

namespace {

// An effect counts only if the mask marks it as set; a bit in m_wEffects without its mask bit
// reads as off.
bool Has(const GFontStyle& f, WORD bit) { return (f.m_wEffectMask & bit) && (f.m_wEffects & bit); }

BYTE EffectBits(const GFontStyle& f)
{
    return BYTE((Has(f, GFontStyle::Bold) ? kFontBold : 0) | (Has(f, GFontStyle::Italic) ? kFontItalic : 0) |
                (Has(f, GFontStyle::Underline) ? kFontUnderline : 0) | (Has(f, GFontStyle::StrikeOut) ? kFontStrikeOut : 0));
}

} // namespace

CWDocRegText::~CWDocRegText() = default;

WCHAR CWDocRegText::FoldQuote(WCHAR c)
{
    if (c == 0x2018 || c == 0x2019)
        return 0x27;
    if (c == 0x201C || c == 0x201D || c == 0x201E)
        return 0x22;
    return c;
}

// A body holding nothing but its three terminators gives 0. The position queries check against the
// full text length instead, so the terminators can still be read.
LONG CWDocRegText::GetLength() const { return m_pBody->GetTextLength() - 3; }

int CWDocRegText::IsSpecialChar(LONG i) const
{
    if (i < 0 || i >= m_pBody->GetTextLength())
        return 0;
    const char16_t c = m_pBody->GetCharAt(i);
    return (c == 0 || c == 1 || c == 9 || c == 10 || c == 12 || c == 13) ? 1 : 0;
}

WCHAR CWDocRegText::GetChar(LONG i) const
{
    return i >= 0 && i < m_pBody->GetTextLength() ? FoldQuote(m_pBody->GetCharAt(i)) : 0;
}

CharacterSpecial CWDocRegText::GetSpecialChar(LONG i) const
{
    if (i < 0 || i >= m_pBody->GetTextLength())
        return csParagraph;
    switch (m_pBody->GetCharAt(i)) {
    case 9: return csTab;
    case 10: return csLineBreak;
    // The placeholder itself does not tell the object's kind, so the field at this position is
    // looked up. A placeholder without a field gets kind -1 and falls to the default.
    case 1: {
        const int index = m_pBody->FindFieldIndexAt(i);
        const int kind = index >= 0 ? m_pBody->fields[index]->m_nKind : -1;
        switch (kind) {
        case 4: case 5: case 6: return csSpecial8;
        case GField::Image: return csSpecial10;
        case GField::FootNote: return csSpecial9;
        case GField::PageFX: return csSpecial13;
        case GField::Table: return csSpecial14;
        default: return csParagraph;
        }
    }
    default: return csParagraph;
    }
}

// Compares the position with the named styles in table order and stops at the first match. If that
// match is the ninth entry or later the result is 0, even though a style was found.
Style CWDocRegText::GetStyle(LONG i) const
{
    const CWDocument* doc = m_pBody->document;
    if (!doc)
        return 0;
    // The entries in force: a named run or paragraph refers to a named style's entry.
    const CharRun& run = m_pBody->charRuns[m_pBody->FindCharRunAt(i)];
    const ParaRecord& para = m_pBody->paragraphs[m_pBody->FindParagraphAt(i)];
    // Turns a style number into an index of the font table. A named run with style 2 yields
    // namedStyles[2].font; a named style outside the table yields -1, which matches no entry by
    // name.
    auto fontEntry = [&](SHORT style, BYTE named) -> int {
        if (!named)
            return style;
        return style >= 0 && size_t(style) < doc->namedStyles.size() ? doc->namedStyles[size_t(style)].font : -1;
    };
    auto paraEntry = [&](SHORT style, BYTE named) -> int {
        if (!named)
            return style;
        return style >= 0 && size_t(style) < doc->namedStyles.size() ? doc->namedStyles[size_t(style)].para : -1;
    };
    const int runFont = fontEntry(run.style, run.named);
    const int paraStyle = paraEntry(para.style, para.named);
    const GFontStyle& format = m_pBody->ResolveFontStyle(run.style, run.named);
    const GParaStyle& paraFormat = m_pBody->ResolveParaStyle(para.style, para.named);
    auto name = [](const auto& table, int index) -> std::u16string_view {
        return index >= 0 && size_t(index) < table.size() ? table[size_t(index)].Name() : std::u16string_view();
    };
    for (size_t s = 0; s < doc->namedStyles.size(); ++s) {
        const NamedStyleEntry& named = doc->namedStyles[s];
        bool fontOk = false, paraOk = false;
        const std::u16string_view fontName = name(doc->fontStyles, named.font);
        // A font entry with a name must equal the run's entry by name; one without a name is a
        // pattern tested against the resolved format. A named style without a valid font entry
        // never matches.
        if (!fontName.empty())
            fontOk = runFont >= 0 && fontName == name(doc->fontStyles, runFont);
        else if (named.font >= 0 && size_t(named.font) < doc->fontStyles.size())
            fontOk = FontStyleMatchesPattern(format, doc->fontStyles[size_t(named.font)].value);
        const std::u16string_view paraName = name(doc->paraStyles, named.para);
        if (!paraName.empty())
            paraOk = paraStyle >= 0 && paraName == name(doc->paraStyles, paraStyle);
        else if (named.para >= 0 && size_t(named.para) < doc->paraStyles.size())
            paraOk = ParaFormatMatchesPattern(doc->paraStyles[size_t(named.para)].value, paraFormat);
        else
            paraOk = true;
        if (fontOk && paraOk)
            return s < 8 ? Style(s + 1) : 0;
    }
    return 0;
}

void CWDocRegText::GetFont(Font& f, LONG i) const
{
    // The reset clears what an earlier call left in f, as callers may reuse the structure.
    f = Font{};
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle format;
    m_pBody->GetRangeFontStyle(i, i + 1, style, named, format);
    const std::u16string_view face(format.m_szFaceName);
    const size_t n = std::min<size_t>(face.size(), 30);
    std::copy_n(face.data(), n, f.faceName);
    f.faceName[n] = 0;
    f.styleFlags = EffectBits(format);
    // Sizes are divided by 3.5 to get points and the fraction is dropped: 42 gives 12, and 45
    // gives 12 as well. The unset mark -1 must bypass the division, which would turn it into 0.
    f.size = format.m_nSize == -1 ? -1 : int(format.m_nSize / 3.5);
    f.color = format.m_crColor;
    f.colorSet = format.m_crColor != GFontStyle::AutoColour ? 1 : 0;
}

BYTE CWDocRegText::GetFontAttributes(LONG i) const
{
    Font f;
    GetFont(f, i);
    return f.styleFlags;
}
