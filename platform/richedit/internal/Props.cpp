/*
 * Moves formats between the records of the rich edit interface and the mask-free props of the text
 * store. The record's cbSize decides which mask bits count and whether the longer second record's
 * fields may be touched at all. Applying a record changes what its mask names, reading fills the
 * record's fields whatever the mask, and the diff functions turn differing attributes back into
 * mask bits. Attributes that share a mask bit are applied and compared together, and bold and
 * underline flags are kept in step with weight and underline type.
 */
#include "platform/richedit/internal/Props.h"

#include <algorithm>

namespace qvre {

namespace {

// Effects whose mask bit has the effect's own value.
constexpr DWORD kPlainEffects = 0x00007FFF;
// The effects reported in the shorter record, besides the automatic colour; the rest are masked
// out when it is read.
constexpr DWORD kFirstRecordEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_LINK;

// These casts are valid only after cbSize has shown that the caller's record really is the longer
// one.
const CHARFORMAT2W& Second(const CHARFORMATW& cf) { return static_cast<const CHARFORMAT2W&>(cf); }
CHARFORMAT2W& Second(CHARFORMATW& cf) { return static_cast<CHARFORMAT2W&>(cf); }
const PARAFORMAT2& Second(const PARAFORMAT& pf) { return static_cast<const PARAFORMAT2&>(pf); }
PARAFORMAT2& Second(PARAFORMAT& pf) { return static_cast<PARAFORMAT2&>(pf); }

} // namespace

DWORD CharMaskForSize(UINT cbSize)
{
    if (cbSize == sizeof(CHARFORMATW))
        return CFM_ALL;
    if (cbSize == sizeof(CHARFORMAT2W))
        return CFM_ALL2;
    return 0;
}

DWORD ParaMaskForSize(UINT cbSize)
{
    if (cbSize == sizeof(PARAFORMAT))
        return PFM_ALL;
    if (cbSize == sizeof(PARAFORMAT2))
        return PFM_ALL2;
    return 0;
}

// The scan is bounded by the array, and the view points into p, so it lasts no longer than p does.
std::u16string_view FaceOf(const CharProps& p)
{
    size_t n = 0;
    while (n < p.face.size() && p.face[n])
        ++n;
    return {p.face.data(), n};
}

void SetFace(CharProps& p, std::u16string_view face)
{
    // Clearing the whole array matters: the props compare it unit by unit, so remains of a longer
    // old name would make equal faces differ. The copy leaves the last unit zero as terminator.
    p.face.fill(0);
    size_t n = std::min(face.size(), p.face.size() - 1);
    std::copy_n(face.begin(), n, p.face.begin());
}

// Works from the first record's fields to the second's, so where both speak of one attribute the
// later, more exact one wins: bold together with a weight of 600 ends as weight 600.
void ApplyCharFormat(CharProps& p, const CHARFORMATW& cf)
{
    // Cutting the mask to the size drops bits for fields a short record lacks; a refused size
    // leaves no bits at all.
    DWORD m = cf.dwMask & CharMaskForSize(cf.cbSize);
    if (!m)
        return;
    DWORD plain = m & kPlainEffects;
    p.effects = (p.effects & ~plain) | (cf.dwEffects & plain);
    // The mask covers two bits, subscript and superscript, replaced as a pair, so setting one
    // clears the other.
    if (m & CFM_SUBSCRIPT)
        p.effects = (p.effects & ~CFM_SUBSCRIPT) | (cf.dwEffects & CFM_SUBSCRIPT);
    if (m & CFM_BOLD)
        p.weight = (cf.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    // Underlining text that is already underlined keeps its type, say a dotted one; otherwise the
    // plain single type is taken.
    if (m & CFM_UNDERLINE)
        p.underlineType = (cf.dwEffects & CFE_UNDERLINE) ? (p.underlineType ? p.underlineType : CFU_UNDERLINE) : 0;
    // The automatic flag shares the colour's mask bit, so a colour given without it also ends
    // automatic colouring.
    if (m & CFM_COLOR) {
        p.color = cf.crTextColor & 0x00FFFFFF;
        p.effects = (p.effects & ~CFE_AUTOCOLOR) | (cf.dwEffects & CFE_AUTOCOLOR);
    }
    if (m & CFM_SIZE)
        p.height = std::clamp<LONG>(cf.yHeight, 1, yHeightCharPtsMost * 20);
    if (m & CFM_OFFSET)
        p.offset = std::clamp<LONG>(cf.yOffset, -yHeightCharPtsMost * 20, yHeightCharPtsMost * 20);
    if (m & CFM_CHARSET)
        p.charSet = cf.bCharSet;
    if (m & CFM_FACE) {
        // The length is counted within the field, so a name filling all its units without a
        // terminator is not read past its end.
        size_t n = 0;
        while (n < LF_FACESIZE && cf.szFaceName[n])
            ++n;
        SetFace(p, {cf.szFaceName, n});
        p.pitchAndFamily = cf.bPitchAndFamily;
    }
    if (cf.cbSize != sizeof(CHARFORMAT2W))
        return;
    const CHARFORMAT2W& c2 = Second(cf);
    if (m & CFM_WEIGHT) {
        // Zero stands for the normal weight. The bold flag then follows: 600 and above set it, 500
        // clears it.
        p.weight = c2.wWeight ? std::clamp<WORD>(c2.wWeight, 1, 1000) : FW_NORMAL;
        p.effects = p.weight >= FW_SEMIBOLD ? (p.effects | CFE_BOLD) : (p.effects & ~CFE_BOLD);
    }
    if (m & CFM_SPACING)
        p.spacing = c2.sSpacing;
    if (m & CFM_BACKCOLOR) {
        p.backColor = c2.crBackColor & 0x00FFFFFF;
        p.effects = (p.effects & ~CFE_AUTOBACKCOLOR) | (cf.dwEffects & CFE_AUTOBACKCOLOR);
    }
    if (m & CFM_LCID)
        p.lcid = c2.lcid;
    if (m & CFM_STYLE)
        p.style = c2.sStyle;
    if (m & CFM_KERNING)
        p.kerning = c2.wKerning;
    if (m & CFM_UNDERLINETYPE) {
        // The reverse of the underline flag above: a type of zero clears the flag, another sets
        // it.
        p.underlineType = c2.bUnderlineType;
        p.effects = p.underlineType ? (p.effects | CFE_UNDERLINE) : (p.effects & ~CFE_UNDERLINE);
    }
    if (m & CFM_ANIMATION)
        p.animation = c2.bAnimation;
    if (m & CFM_REVAUTHOR)
        p.revAuthor = c2.bRevAuthor;
}

// A refused size leaves the record untouched. Otherwise fields are filled even where the mask
// lacks their bit, so dwMask tells which of them count.
void ReadCharFormat(const CharProps& p, CHARFORMATW& cf, DWORD mask)
{
    UINT size = cf.cbSize;
    DWORD allowed = CharMaskForSize(size);
    if (!allowed)
        return;
    cf.dwMask = mask & allowed;
    cf.dwEffects = size == sizeof(CHARFORMAT2W) ? p.effects : p.effects & (kFirstRecordEffects | CFE_AUTOCOLOR);
    cf.yHeight = p.height;
    cf.yOffset = p.offset;
    cf.crTextColor = p.color;
    cf.bCharSet = p.charSet;
    cf.bPitchAndFamily = p.pitchAndFamily;
    std::copy(p.face.begin(), p.face.end(), cf.szFaceName);
    // A short record ends here; writing on would run over the caller's memory.
    if (size != sizeof(CHARFORMAT2W))
        return;
    CHARFORMAT2W& c2 = Second(cf);
    c2.wWeight = p.weight;
    c2.sSpacing = p.spacing;
    c2.crBackColor = p.backColor;
    c2.lcid = p.lcid;
    c2.dwReserved = 0;
    c2.sStyle = p.style;
    c2.wKerning = p.kerning;
    c2.bUnderlineType = p.underlineType;
    c2.bAnimation = p.animation;
    c2.bRevAuthor = p.revAuthor;
    c2.bReserved1 = 0;
}

DWORD CharDiff(const CharProps& a, const CharProps& b)
{
    // A plain effect's bit serves as its own mask bit, so the exclusive or already gives the
    // answer. Turning bold on through its flag shows up twice, as CFM_BOLD here and as CFM_WEIGHT
    // below.
    DWORD d = (a.effects ^ b.effects) & kPlainEffects;
    if ((a.effects ^ b.effects) & CFM_SUBSCRIPT)
        d |= CFM_SUBSCRIPT;
    if (a.color != b.color || ((a.effects ^ b.effects) & CFE_AUTOCOLOR))
        d |= CFM_COLOR;
    if (a.backColor != b.backColor || ((a.effects ^ b.effects) & CFE_AUTOBACKCOLOR))
        d |= CFM_BACKCOLOR;
    if (a.height != b.height)
        d |= CFM_SIZE;
    if (a.offset != b.offset)
        d |= CFM_OFFSET;
    if (a.charSet != b.charSet)
        d |= CFM_CHARSET;
    // Pitch and family belong to the face's mask bit, as they are applied with it.
    if (a.face != b.face || a.pitchAndFamily != b.pitchAndFamily)
        d |= CFM_FACE;
    if (a.weight != b.weight)
        d |= CFM_WEIGHT;
    if (a.spacing != b.spacing)
        d |= CFM_SPACING;
    if (a.lcid != b.lcid)
        d |= CFM_LCID;
    if (a.style != b.style)
        d |= CFM_STYLE;
    if (a.kerning != b.kerning)
        d |= CFM_KERNING;
    if (a.underlineType != b.underlineType)
        d |= CFM_UNDERLINETYPE;
    if (a.animation != b.animation)
        d |= CFM_ANIMATION;
    if (a.revAuthor != b.revAuthor)
        d |= CFM_REVAUTHOR;
    return d;
}

void ApplyParaFormat(ParaProps& p, const PARAFORMAT& pf)
{
    DWORD m = pf.dwMask & ParaMaskForSize(pf.cbSize);
    // An absolute indent wins over a relative one. With only the relative bit, the value is added:
    // 720 and 360 give 1080.
    if (m & PFM_STARTINDENT)
        p.startIndent = pf.dxStartIndent;
    else if (m & PFM_OFFSETINDENT)
        p.startIndent += pf.dxStartIndent;
    if (m & PFM_RIGHTINDENT)
        p.rightIndent = pf.dxRightIndent;
    if (m & PFM_OFFSET)
        p.offset = pf.dxOffset;
    // An alignment outside the known range is ignored and the old one stays.
    if ((m & PFM_ALIGNMENT) && pf.wAlignment >= PFA_LEFT && pf.wAlignment <= PFA_JUSTIFY)
        p.alignment = pf.wAlignment;
    if (m & PFM_TABSTOPS) {
        // The count is limited to the array before copying, and unused stops are zeroed so that
        // equal tab lists also compare equal.
        p.tabCount = std::clamp<SHORT>(pf.cTabCount, 0, MAX_TAB_STOPS);
        p.tabs.fill(0);
        std::copy_n(pf.rgxTabs, p.tabCount, p.tabs.begin());
    }
    if (m & PFM_NUMBERING)
        p.numbering = pf.wNumbering;
    if (pf.cbSize != sizeof(PARAFORMAT2))
        return;
    const PARAFORMAT2& p2 = Second(pf);
    // The mask bit of a paragraph effect is the effect's own bit moved up 16 places: mask
    // 0x00010000 governs effect 0x0001.
    WORD effects = WORD((m & PFM_EFFECTS) >> 16);
    p.effects = WORD((p.effects & ~effects) | (pf.wEffects & effects));
    if (m & PFM_SPACEBEFORE)
        p.spaceBefore = std::max<LONG>(0, p2.dySpaceBefore);
    if (m & PFM_SPACEAFTER)
        p.spaceAfter = std::max<LONG>(0, p2.dySpaceAfter);
    if (m & PFM_LINESPACING) {
        // Rules above 5 fall back to 0, while the spacing value is taken as given.
        p.lineSpacingRule = p2.bLineSpacingRule <= 5 ? p2.bLineSpacingRule : 0;
        p.lineSpacing = p2.dyLineSpacing;
    }
    if (m & PFM_STYLE)
        p.style = p2.sStyle;
    if (m & PFM_SHADING) {
        p.shadingWeight = p2.wShadingWeight;
        p.shadingStyle = p2.wShadingStyle;
    }
    if (m & PFM_NUMBERINGSTART)
        p.numberingStart = p2.wNumberingStart;
    if (m & PFM_NUMBERINGSTYLE)
        p.numberingStyle = p2.wNumberingStyle;
    if (m & PFM_NUMBERINGTAB)
        p.numberingTab = p2.wNumberingTab;
    if (m & PFM_BORDER) {
        p.borderSpace = p2.wBorderSpace;
        p.borderWidth = p2.wBorderWidth;
        p.borders = p2.wBorders;
    }
}

void ReadParaFormat(const ParaProps& p, PARAFORMAT& pf, DWORD mask)
{
    UINT size = pf.cbSize;
    // A relative indent is a way of changing, not a kept value, so its bit is not reported back.
    DWORD allowed = ParaMaskForSize(size) & ~PFM_OFFSETINDENT;
    if (!allowed)
        return;
    pf.dwMask = mask & allowed;
    pf.wNumbering = p.numbering;
    // The short record gets zero here, as it carries no effects.
    pf.wEffects = size == sizeof(PARAFORMAT2) ? p.effects : 0;
    pf.dxStartIndent = p.startIndent;
    pf.dxRightIndent = p.rightIndent;
    pf.dxOffset = p.offset;
    pf.wAlignment = p.alignment;
    pf.cTabCount = p.tabCount;
    std::copy(p.tabs.begin(), p.tabs.end(), pf.rgxTabs);
    if (size != sizeof(PARAFORMAT2))
        return;
    PARAFORMAT2& p2 = Second(pf);
    p2.dySpaceBefore = p.spaceBefore;
    p2.dySpaceAfter = p.spaceAfter;
    p2.dyLineSpacing = p.lineSpacing;
    p2.sStyle = p.style;
    p2.bLineSpacingRule = p.lineSpacingRule;
    p2.bOutlineLevel = p.outlineLevel;
    p2.wShadingWeight = p.shadingWeight;
    p2.wShadingStyle = p.shadingStyle;
    p2.wNumberingStart = p.numberingStart;
    p2.wNumberingStyle = p.numberingStyle;
    p2.wNumberingTab = p.numberingTab;
    p2.wBorderSpace = p.borderSpace;
    p2.wBorderWidth = p.borderWidth;
    p2.wBorders = p.borders;
}

DWORD ParaDiff(const ParaProps& a, const ParaProps& b)
{
    // The shift binds before the mask: a differing effect 0x0001 becomes bit 0x00010000, the
    // inverse of what ApplyParaFormat does.
    DWORD d = DWORD(a.effects ^ b.effects) << 16 & PFM_EFFECTS;
    if (a.startIndent != b.startIndent)
        d |= PFM_STARTINDENT;
    if (a.rightIndent != b.rightIndent)
        d |= PFM_RIGHTINDENT;
    if (a.offset != b.offset)
        d |= PFM_OFFSET;
    if (a.alignment != b.alignment)
        d |= PFM_ALIGNMENT;
    if (a.tabCount != b.tabCount || a.tabs != b.tabs)
        d |= PFM_TABSTOPS;
    if (a.numbering != b.numbering)
        d |= PFM_NUMBERING;
    if (a.spaceBefore != b.spaceBefore)
        d |= PFM_SPACEBEFORE;
    if (a.spaceAfter != b.spaceAfter)
        d |= PFM_SPACEAFTER;
    if (a.lineSpacing != b.lineSpacing || a.lineSpacingRule != b.lineSpacingRule)
        d |= PFM_LINESPACING;
    if (a.style != b.style)
        d |= PFM_STYLE;
    if (a.shadingWeight != b.shadingWeight || a.shadingStyle != b.shadingStyle)
        d |= PFM_SHADING;
    if (a.numberingStart != b.numberingStart)
        d |= PFM_NUMBERINGSTART;
    if (a.numberingStyle != b.numberingStyle)
        d |= PFM_NUMBERINGSTYLE;
    if (a.numberingTab != b.numberingTab)
        d |= PFM_NUMBERINGTAB;
    if (a.borderSpace != b.borderSpace || a.borderWidth != b.borderWidth || a.borders != b.borders)
        d |= PFM_BORDER;
    return d;
}

} // namespace qvre
