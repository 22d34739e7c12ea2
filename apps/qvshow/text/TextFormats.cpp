/*
 * Converts character, paragraph, language and ruler formats between the in-memory structs, Rich
 * Edit's CHARFORMAT2W and PARAFORMAT2, the filter's packed arrays and the fixed records of
 * qvshow::records. Mask bits tell which fields a format really gives, and conversions and merges
 * go by them. The byte layouts are little-endian with offsets written out by hand, so a reader and
 * its writer have to change together. The merge functions at the end lay a given format over an
 * older one.
 */
#include "apps/qvshow/text/TextFormats.h"

#include "platform/richedit/public/RichEdit.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Reads little-endian fields of one carved record; reads past the end yield 0 and set `bad`.
class Cursor {
public:
    explicit Cursor(std::span<const BYTE> b) : m_b(b) {}
    uint32_t U32(size_t at)
    {
        if (at + 4 > m_b.size()) {
            bad = true;
            return 0;
        }
        // Widened before shifting, since a top byte of 0x80 or more would run into the sign bit of
        // an int.
        return uint32_t(m_b[at]) | uint32_t(m_b[at + 1]) << 8 | uint32_t(m_b[at + 2]) << 16 | uint32_t(m_b[at + 3]) << 24;
    }
    uint16_t U16(size_t at)
    {
        if (at + 2 > m_b.size()) {
            bad = true;
            return 0;
        }
        return uint16_t(m_b[at] | m_b[at + 1] << 8);
    }
    SHORT S16(size_t at) { return SHORT(U16(at)); }
    BYTE U8(size_t at)
    {
        if (at >= m_b.size()) {
            bad = true;
            return 0;
        }
        return m_b[at];
    }
    // Once set it stays set, so a caller can read a whole record and test it a single time at the
    // end.
    bool bad = false;

private:
    // A view only: the bytes must outlive the cursor.
    std::span<const BYTE> m_b;
};

void Put32(BYTE* p, uint32_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
    p[2] = BYTE(v >> 16);
    p[3] = BYTE(v >> 24);
}

void Put16(BYTE* p, uint16_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

// Chunk mask bits 0x01-0x80 and the style bits they carry.
constexpr WORD kChunkStyle[8] = {0x001, 0x002, 0x004, 0x010, 0x020, 0x080, 0x100, 0x200};

} // namespace

CPCharFormat CPCharFormat::FromChunk(std::span<const BYTE, 24> bytes)
{
    Cursor c(bytes);
    CPCharFormat f;
    f.mask = c.U32(0);
    f.style = c.U16(4);
    f.font = c.S16(6);
    f.eastAsianFont = c.S16(8);
    f.ansiFont = c.S16(10);
    f.symbolFont = c.S16(12);
    f.size = c.U16(14);
    f.color = c.U32(16);
    f.position = c.S16(20);
    // The chunk has no field for styleMask, so it is rebuilt from the low eight mask bits. The
    // table has gaps, so the two differ: mask bits 0x01 and 0x08 give a styleMask of 0x001 | 0x010
    // = 0x011.
    for (int i = 0; i < 8; ++i)
        if (f.mask & (1u << i))
            f.styleMask |= kChunkStyle[i];
    return f;
}

// Not const: it brings this object's own mask in line with styleMask before writing, so a caller
// that must keep its format unchanged passes a copy.
void CPCharFormat::ToChunk(std::span<BYTE, 24> bytes)
{
    for (int i = 0; i < 8; ++i)
        if (styleMask & kChunkStyle[i])
            mask |= 1u << i;
    // This bit follows styleMask at every write; whatever value it had before is not kept.
    if (styleMask & kStyleShown)
        mask |= kCharStyleSet;
    else
        mask &= ~DWORD(kCharStyleSet);
    BYTE* p = bytes.data();
    // Clears the two bytes after the position as well, which no field below covers.
    std::memset(p, 0, 24);
    Put32(p, mask);
    Put16(p + 4, style);
    Put16(p + 6, WORD(font));
    Put16(p + 8, WORD(eastAsianFont));
    Put16(p + 10, WORD(ansiFont));
    Put16(p + 12, WORD(symbolFont));
    Put16(p + 14, size);
    Put32(p + 16, color);
    Put16(p + 20, WORD(position));
}

void CPCharFormat::ToCharFormat2(CHARFORMAT2W& cf) const
{
    std::memset(static_cast<void*>(&cf), 0, sizeof cf);
    cf.cbSize = sizeof(CHARFORMAT2W);
    if (mask & kCharSize) {
        // Points to twips: size 18 becomes 360.
        cf.yHeight = LONG(size) * 20;
        cf.dwMask |= CFM_SIZE;
    }
    // Only the mask bit is set. The format knows its font as an index, so szFaceName stays empty
    // here and the caller has to put the name in.
    if (((mask & kCharFont) && font >= 0) || ((mask & kCharEastAsianFont) && eastAsianFont >= 0))
        cf.dwMask |= CFM_FACE;
    if ((mask & kCharSymbolFont) && symbolFont >= 0) {
        cf.dwMask |= CFM_FACE | CFM_CHARSET;
        cf.bCharSet = SYMBOL_CHARSET;
    }
    if (styleMask & kStyleShown) {
        struct Map {
            WORD style;
            DWORD cfm, cfe;
        };
        // Mask and effect are set apart: a style given as off sets its dwMask bit alone, which
        // turns it off in the control, while a style outside styleMask is left as the control has
        // it.
        for (Map m : {Map{kStyleBold, CFM_BOLD, CFE_BOLD}, Map{kStyleItalic, CFM_ITALIC, CFE_ITALIC},
                      Map{kStyleUnderline, CFM_UNDERLINE, CFE_UNDERLINE}, Map{kStyleEmboss, CFM_EMBOSS, CFE_EMBOSS},
                      Map{kStyleStrike, CFM_STRIKEOUT, CFE_STRIKEOUT}, Map{kStyleShadow, CFM_SHADOW, CFE_SHADOW}})
            if (styleMask & m.style) {
                cf.dwMask |= m.cfm;
                if (style & m.style)
                    cf.dwEffects |= m.cfe;
            }
        if (!(styleMask & kStyleBold) || !(style & kStyleBold)) {
            cf.dwMask |= CFM_WEIGHT;
            cf.wWeight = 400;
        }
    }
    if (mask & kCharColor) {
        cf.dwMask |= CFM_COLOR;
        cf.crTextColor = color;
    }
    // The position is a percentage of the height, so it can be converted only when the same format
    // gives a size. Size 20 is 400 twips: position 25 gives an offset of 100 with superscript, -25
    // gives -100 with subscript.
    if ((mask & kCharPosition) && (cf.dwMask & CFM_SIZE)) {
        if (position < 0)
            cf.dwEffects |= CFE_SUBSCRIPT;
        else if (position > 0)
            cf.dwEffects |= CFE_SUPERSCRIPT;
        // Rich Edit uses one mask for both effects, so this covers superscript too.
        if (position != 0)
            cf.dwMask |= CFM_SUBSCRIPT;
        cf.dwMask |= CFM_OFFSET;
        cf.yOffset = LONG(double(position) / 100.0 * double(cf.yHeight));
    }
}

CPCharFormat CPCharFormat::FromCharFormat2(const CHARFORMAT2W& cf)
{
    CPCharFormat f;
    if (cf.dwMask & CFM_FACE) {
        // Whatever the face name, the index comes back as 0: it only marks that a font was given.
        // Code that needs the real font must look the name up in cf itself.
        f.mask |= kCharFont;
        f.font = 0;
    }
    if ((cf.dwMask & CFM_CHARSET) && cf.bCharSet == SYMBOL_CHARSET) {
        f.mask |= kCharSymbolFont;
        f.symbolFont = 0;
    }
    if (cf.dwMask & CFM_COLOR) {
        f.mask |= kCharColor;
        f.color = cf.crTextColor;
    }
    // A height of 0 would be a size of 0 and a division by zero below: the size stays unset.
    const bool sized = (cf.dwMask & CFM_SIZE) && cf.yHeight > 0;
    if (sized) {
        f.mask |= kCharSize;
        // Whole points only: 250 twips come back as 12.
        f.size = WORD(std::min<LONG>(cf.yHeight / 20, 0xFFFF));
    }
    if ((cf.dwMask & CFM_OFFSET) && sized) {
        f.mask |= kCharPosition;
        // The reverse of ToCharFormat2: an offset of 100 at a height of 400 gives 25. The clamp
        // below keeps the cast to SHORT in range when a tiny height makes the share huge.
        double pos = double(cf.yOffset) / double(cf.yHeight) * 100.0;
        f.position = SHORT(std::fmax(-32768.0, std::fmin(32767.0, pos)));
    }
    struct Map {
        DWORD cfm, cfe;
        WORD style;
    };
    for (Map m : {Map{CFM_BOLD, CFE_BOLD, kStyleBold}, Map{CFM_ITALIC, CFE_ITALIC, kStyleItalic},
                  Map{CFM_UNDERLINE, CFE_UNDERLINE, kStyleUnderline}, Map{CFM_STRIKEOUT, CFE_STRIKEOUT, kStyleStrike},
                  Map{CFM_EMBOSS, CFE_EMBOSS, kStyleEmboss}, Map{CFM_SHADOW, CFE_SHADOW, kStyleShadow}})
        if (cf.dwMask & m.cfm) {
            // Recorded even when the effect is off, so that "not bold" stays distinct from "bold
            // not given".
            f.styleMask |= m.style;
            if (cf.dwEffects & m.cfe)
                f.style |= m.style;
        }
    return f;
}

std::u16string CPParaFormat::BulletText() const
{
    std::u16string units;
    if (bulletChar != 0)
        units.push_back(char16_t(bulletChar));
    // The second unit counts only behind a first one, so a stray low half alone gives an empty
    // string.
    if (bulletChar != 0 && bulletCharLow != 0)
        units.push_back(char16_t(bulletCharLow));
    return units;
}

void CPParaFormat::SetBulletText(std::u16string_view text)
{
    bulletChar = text.empty() ? WORD(0) : WORD(text[0]);
    // Only the first character of the text is kept. U+1F600 is stored as its two units D83D and
    // DE00, while "ab" is stored as "a" with a low half of 0.
    const bool pair = text.size() >= 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF;
    bulletCharLow = pair ? WORD(text[1]) : WORD(0);
}

void CPParaFormat::Copy(const CPParaFormat& other)
{
    *this = other;
    // Clamped to 0-kMaxTabs so that tabCount can bound a loop over the tabs array.
    if (tabCount < 0)
        tabCount = 0;
    if (tabCount > kMaxTabs)
        tabCount = kMaxTabs;
}

namespace {
// There are 576 master units and 1440 twips to the inch, a factor of 2.5. This one cuts towards
// zero, RoundTwips goes to the nearest: 3 units are 7.5 twips, giving 7 here and 8 there.
LONG MasterToTwips(double v) { return LONG(v * 1440.0 / 576.0); }
LONG RoundTwips(double v) { return LONG(std::floor(v * 1440.0 / 576.0 + 0.5)); }
} // namespace

void CPParaFormat::ToParaFormat2(PARAFORMAT2& pf) const
{
    std::memset(static_cast<void*>(&pf), 0, sizeof pf);
    pf.cbSize = sizeof(PARAFORMAT2);
    if (mask & kParaBullet) {
        pf.dwMask |= PFM_NUMBERING;
        // Clearing bit 1 sends numbering 0 with the mask set, which removes a bullet the control
        // already shows.
        pf.wNumbering = (bulletFlags & 1) ? PFN_BULLET : 0;
    }
    if (mask & kParaLineSpacing) {
        pf.dwMask |= PFM_LINESPACING;
        // The sign picks the unit: negative is an absolute distance, positive a percentage of a
        // line. -96 goes out as exactly 240 twips, which is 12 points.
        if (lineSpacing < 0) {
            pf.bLineSpacingRule = 4;
            pf.dyLineSpacing = LONG(std::floor(-double(lineSpacing) / 576.0 * 1440.0 + 0.5));
        } else if (lineSpacing == 100) {
            pf.bLineSpacingRule = 0;
        } else if (lineSpacing == 150) {
            pf.bLineSpacingRule = 1;
        } else if (lineSpacing == 200) {
            pf.bLineSpacingRule = 2;
        } else {
            pf.bLineSpacingRule = 5;
            // Rule 5 counts in twentieths of a line, so 90 percent becomes 18. The division drops
            // the remainder: 92 becomes 18 as well.
            pf.dyLineSpacing = lineSpacing / 5;
        }
    }
    // Points of space in twips to the nearest (an eighth of a point is 2.5 twips): whole points
    // drew 11.5 points as 11.
    if (mask & kParaSpaceBefore) {
        pf.dwMask |= PFM_SPACEBEFORE;
        // Rich Edit takes this space in twips alone, so only the negative, absolute side carries
        // over: -48 gives 120 twips, or 6 points, while a positive share of a line is sent as 0.
        pf.dySpaceBefore = spaceBefore < 0 ? RoundTwips(-double(spaceBefore)) : 0;
    }
    if (mask & kParaSpaceAfter) {
        pf.dwMask |= PFM_SPACEAFTER;
        pf.dySpaceAfter = spaceAfter < 0 ? RoundTwips(-double(spaceAfter)) : 0;
    }
    // kParaReadingOrder says that an order is given and kParaRightToLeft, also in the mask, says
    // which. It wins over the separate direction field when both are present.
    if (mask & kParaReadingOrder) {
        pf.dwMask |= PFM_RTLPARA;
        pf.wEffects |= (mask & kParaRightToLeft) ? PFE_RTLPARA : 0;
    } else if (mask & kParaDirection) {
        // A PowerPoint 97-2003 paragraph's text direction: 1 reads right to left.
        pf.dwMask |= PFM_RTLPARA;
        pf.wEffects |= direction == 1 ? PFE_RTLPARA : 0;
    }
    if (mask & kParaAlignment) {
        pf.dwMask |= PFM_ALIGNMENT;
        static constexpr WORD kAlign[4] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT, PFA_JUSTIFY};
        // Values outside 0-3 fall back to left instead of reading past the table.
        pf.wAlignment = alignment >= 0 && alignment < 4 ? kAlign[alignment] : PFA_LEFT;
    }
    // Both are needed, because Rich Edit measures the later lines from the first: dxStartIndent is
    // where the first line begins and dxOffset is the distance from there to the rest. An indent
    // of 72 with a margin of 216 gives a start of 180 and an offset of 360 twips.
    if ((mask & kParaLeftMargin) && (mask & kParaIndent)) {
        pf.dwMask |= PFM_STARTINDENT | PFM_OFFSET;
        const double m = leftMargin, i = indent;
        if (m == i) {
            pf.dxStartIndent = RoundTwips(i);
        } else if (m > i) {
            pf.dxStartIndent = RoundTwips(i);
            pf.dxOffset = MasterToTwips(m - i);
        } else if (bulletFlags & 1) {
            // Bulleted, with the first line further in than the margin: the bullet stands at the
            // margin and the numbering tab bridges the gap. A margin of 72 and an indent of 216
            // give a start of 180 and a tab of 360.
            pf.dxStartIndent = RoundTwips(m);
            pf.dwMask |= PFM_NUMBERINGTAB;
            pf.wNumberingTab = WORD(MasterToTwips(i - m));
        } else {
            pf.dxStartIndent = RoundTwips(i);
            // Without a bullet the later lines hang back to the left: the same 72 and 216 give a
            // start of 540 and an offset of -360.
            pf.dxOffset = -MasterToTwips(i - m);
        }
    }
}

// Brings back bullet, spacing, alignment and reading order. Margins, indents and tab stops are not
// read and their mask bits stay clear, so merging the result over another format keeps that
// format's own.
CPParaFormat CPParaFormat::FromParaFormat2(const PARAFORMAT2& pf)
{
    CPParaFormat f;
    f.mask = kParaDepth;
    if (pf.dwMask & PFM_NUMBERING) {
        f.mask |= kParaBullet;
        if (pf.wNumbering != 0) {
            // Each numbering style comes back as a plain round bullet. Flags 2 and 4 stay clear,
            // so it claims no bullet font or colour of its own.
            f.bulletFlags = 1;
            f.mask |= kParaBulletChar;
            f.bulletChar = 0x2022;
        }
    }
    if (pf.dwMask & PFM_LINESPACING) {
        f.mask |= kParaLineSpacing;
        auto clamp = [](LONG v) { return SHORT(std::max<LONG>(-32768, std::min<LONG>(32767, v))); };
        switch (pf.bLineSpacingRule) {
        case 0: f.lineSpacing = 100; break;
        case 1: f.lineSpacing = 150; break;
        case 2: f.lineSpacing = 200; break;
        // Exact twips back to eighths of a point to the nearest, not whole points.
        case 4: f.lineSpacing = clamp(-LONG(std::lround(double(pf.dyLineSpacing) * 576.0 / 1440.0))); break;
        // The reverse of the division by 5: 18 gives 90, so a percentage that is not a multiple of
        // 5 comes back lowered, 92 as 90.
        case 5: f.lineSpacing = clamp(5 * pf.dyLineSpacing); break;
        default: f.lineSpacing = 0; break;
        }
    }
    // Space in twips back to eighths of a point (the negative side of the record's spacing; the
    // positive side is a share of a line): copied as it stood, 12 points came back as 240% of a
    // line.
    auto twipsToSpace = [](LONG twips) {
        // Negative twips count as 0, so the result is never positive, which would read as a
        // percentage. 120 twips give -48.
        return SHORT(-std::clamp<long>(std::lround(double(std::max<LONG>(0, twips)) * 576.0 / 1440.0), 0, 32767));
    };
    if (pf.dwMask & PFM_SPACEBEFORE) {
        f.mask |= kParaSpaceBefore;
        f.spaceBefore = twipsToSpace(pf.dySpaceBefore);
    }
    if (pf.dwMask & PFM_SPACEAFTER) {
        f.mask |= kParaSpaceAfter;
        f.spaceAfter = twipsToSpace(pf.dySpaceAfter);
    }
    if (pf.dwMask & PFM_ALIGNMENT) {
        f.mask |= kParaAlignment;
        switch (pf.wAlignment) {
        case PFA_CENTER: f.alignment = 1; break;
        case PFA_RIGHT: f.alignment = 2; break;
        case PFA_JUSTIFY: f.alignment = 3; break;
        default: f.alignment = 0; break;
        }
    }
    if (pf.dwMask & PFM_RTLPARA)
        f.mask |= DWORD(kParaReadingOrder) | ((pf.wEffects & PFE_RTLPARA) ? DWORD(kParaRightToLeft) : 0u);
    return f;
}

int CPRulerInfo::GetLevelMargin(int level) const
{
    // Each level has its own mask bit, the margins from 0x08 and the indents from 0x100. For level
    // 2 that is 0x20 here and 0x400 in GetLevelIndent; -1 stands for a level out of range or not
    // given.
    if (level < 0 || level > 4 || !(mask & (0x08u << level)))
        return -1;
    return leftMargin[size_t(level)];
}

int CPRulerInfo::GetLevelIndent(int level) const
{
    if (level < 0 || level > 4 || !(mask & (0x100u << level)))
        return -1;
    return indent[size_t(level)];
}

int CPRulerInfo::FindIndentLevel(int value) const
{
    // When several levels share an indent, the lowest one is returned. Levels whose bit is clear
    // are passed over, so a leftover value cannot match.
    for (int level = 0; level < 5; ++level)
        if ((mask & (0x100u << level)) && indent[size_t(level)] == value)
            return level;
    return -1;
}

std::pair<int, int> CPRulerInfo::GetTab(int index) const
{
    if (!(mask & 0x04) || index < 0 || index >= tabCount || index >= kMaxTabs)
        return {0, 0};
    // The low half is returned first and the high half second, both signed: 0x00020120 gives 288
    // and 2.
    const uint32_t t = uint32_t(tabs[size_t(index)]);
    return {int(SHORT(t & 0xFFFF)), int(SHORT(t >> 16))};
}

bool CPRulerInfo::Read(std::span<const BYTE> bytes, CPRulerInfo& out)
{
    if (bytes.size() < size_t(kBytes))
        return false;
    Cursor c(bytes);
    CPRulerInfo r;
    r.mask = c.U32(0);
    r.levels = c.S16(4);
    r.defaultTab = c.S16(6);
    for (size_t i = 0; i < 5; ++i) {
        r.leftMargin[i] = c.S16(8 + 2 * i);
        r.indent[i] = c.S16(18 + 2 * i);
    }
    r.tabCount = c.S16(28);
    if (r.tabCount < 0)
        r.tabCount = 0;
    if (r.tabCount > kMaxTabs)
        r.tabCount = kMaxTabs;
    // The ruler block has a fixed size, so every slot is read whatever the count says; GetTab
    // stops at tabCount.
    for (size_t i = 0; i < size_t(kMaxTabs); ++i)
        r.tabs[i] = int32_t(c.U32(32 + 4 * i));
    out = r;
    return !c.bad;
}

void CPRulerInfo::Write(std::span<BYTE, kBytes> bytes) const
{
    BYTE* p = bytes.data();
    // Also clears the two bytes between the tab count and the stops, which no field covers.
    std::memset(p, 0, kBytes);
    Put32(p, mask);
    Put16(p + 4, WORD(levels));
    Put16(p + 6, WORD(defaultTab));
    for (size_t i = 0; i < 5; ++i) {
        Put16(p + 8 + 2 * i, WORD(leftMargin[i]));
        Put16(p + 18 + 2 * i, WORD(indent[i]));
    }
    Put16(p + 28, WORD(tabCount));
    for (size_t i = 0; i < size_t(kMaxTabs); ++i)
        Put32(p + 32 + 4 * i, uint32_t(tabs[i]));
}

namespace qvshow::packed {

bool ReadCharFormats(std::span<const BYTE> block, int count, std::vector<CharRun>& out)
{
    // Dividing the block's size avoids the overflow that multiplying a large count could cause.
    // Bytes left over behind the last record are ignored.
    if (count < 0 || size_t(count) > block.size() / kCharChunk)
        return false;
    std::vector<CharRun> runs;
    runs.reserve(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i) {
        auto rec = block.subspan(i * kCharChunk, kCharChunk);
        Cursor c(rec);
        CharRun r;
        r.start = LONG(c.U32(0));
        r.end = LONG(c.U32(4));
        // The character chunk follows the 4-byte start and end of the record.
        r.format = CPCharFormat::FromChunk(rec.subspan<8, 24>());
        runs.push_back(r);
    }
    out.insert(out.end(), runs.begin(), runs.end());
    return true;
}

bool ReadSpecInfo(std::span<const BYTE> block, int count, std::vector<LanguageRun>& out)
{
    if (count < 0 || size_t(count) > block.size() / kSpecChunk)
        return false;
    for (size_t i = 0; i < size_t(count); ++i) {
        Cursor c(block.subspan(i * kSpecChunk, kSpecChunk));
        LanguageRun r;
        r.start = LONG(c.U32(0));
        r.end = LONG(c.U32(4));
        r.format.mask = c.U32(8);
        r.format.spellState = c.S16(12);
        r.format.language = c.S16(14);
        r.format.altLanguage = c.S16(16);
        out.push_back(r);
    }
    return true;
}

bool ReadParaFormats(std::span<const BYTE> block, int count, std::vector<ParaRun>& out)
{
    if (count < 0)
        return false;
    std::vector<ParaRun> runs;
    size_t at = 0;
    for (int n = 0; n < count; ++n) {
        // `at` moves only past records that were found to fit, so it never exceeds the block's
        // size and this subtraction cannot wrap.
        if (block.size() - at < kParaChunk)
            return false;
        // Runs to the end of the block, as the record's own length is unknown until its tab count
        // is read.
        Cursor c(block.subspan(at));
        ParaRun r;
        r.start = LONG(c.U32(0));
        r.end = LONG(c.U32(4));
        CPParaFormat& f = r.format;
        f.mask = c.U32(8);
        f.depth = c.S16(12);
        f.bulletFlags = c.U16(14);
        f.bulletChar = c.U16(16);
        f.bulletFont = c.S16(18);
        f.bulletSize = c.S16(20);
        f.bulletColor = c.U32(24);
        f.alignment = c.S16(28);
        f.lineSpacing = c.S16(30);
        f.spaceBefore = c.S16(32);
        f.spaceAfter = c.S16(34);
        f.leftMargin = c.S16(36);
        f.indent = c.S16(38);
        f.defaultTab = c.S16(40);
        const SHORT tabs = c.S16(42);
        f.fontAlign = c.S16(44);
        f.charWrap = c.U8(46);
        f.wordWrap = c.U8(47);
        f.overflow = c.U8(48);
        f.direction = c.S16(50);
        // A number in the record's padding (a PowerPoint 97-2003 shape's additional formats).
        if (const BYTE scheme = c.U8(49); scheme >= 1 && scheme <= 41) {
            // Other values in that byte leave the format without a number, and a start below 1 is
            // raised to 1.
            f.autoNumber = scheme;
            f.autoNumberStart = std::max<SHORT>(1, c.S16(22));
        }
        // The record occupies all its stated tabs; at most 32 are kept.
        if (tabs < 0)
            return false;
        // A record stating 40 stops is stepped over by all 40, though 32 are kept. Stepping by the
        // kept ones would start the next record inside this one's stops. The space counts even
        // when the mask lacks the tab bit.
        const size_t size = kParaChunk + 4 * size_t(tabs);
        if (block.size() - at < size)
            return false;
        f.tabCount = std::min<SHORT>(tabs, kMaxTabs);
        if ((f.mask & kParaTabs) && f.tabCount > 0)
            for (size_t t = 0; t < size_t(f.tabCount); ++t)
                f.tabs[t] = int32_t(c.U32(52 + 4 * t));
        if (c.bad)
            return false;
        runs.push_back(r);
        at += size;
    }
    // Appended only once every record has parsed, so a failure part-way leaves the caller's list
    // unchanged.
    out.insert(out.end(), runs.begin(), runs.end());
    return true;
}

std::vector<BYTE> WriteCharFormats(const std::vector<CharRun>& runs)
{
    std::vector<BYTE> out(runs.size() * kCharChunk);
    for (size_t i = 0; i < runs.size(); ++i) {
        BYTE* p = out.data() + i * kCharChunk;
        Put32(p, uint32_t(runs[i].start));
        Put32(p + 4, uint32_t(runs[i].end));
        // A copy, because ToChunk changes the mask of the object it is called on.
        CPCharFormat f = runs[i].format;
        f.ToChunk(std::span<BYTE, 24>(p + 8, 24));
    }
    return out;
}

std::vector<BYTE> WriteParaFormats(const std::vector<ParaRun>& runs)
{
    std::vector<BYTE> out;
    for (const ParaRun& r : runs) {
        const CPParaFormat& f = r.format;
        // Without the tab bit no stops are written and the count field says 0, so the length the
        // reader derives from that field matches what is here.
        const int tabs = (f.mask & kParaTabs) ? std::max(0, std::min<int>(f.tabCount, kMaxTabs)) : 0;
        const size_t at = out.size();
        // New bytes are zero, which settles the padding. The pointer is taken afterwards because
        // growing the vector may move its data.
        out.resize(at + kParaChunk + 4 * size_t(tabs));
        BYTE* p = out.data() + at;
        Put32(p, uint32_t(r.start));
        Put32(p + 4, uint32_t(r.end));
        Put32(p + 8, f.mask);
        Put16(p + 12, WORD(f.depth));
        Put16(p + 14, f.bulletFlags);
        // One unit only: a bullet past U+FFFF goes as the plain bullet, not as half a pair.
        Put16(p + 16, f.bulletCharLow ? WORD(0x2022) : f.bulletChar);
        Put16(p + 18, WORD(f.bulletFont));
        Put16(p + 20, WORD(f.bulletSize));
        Put32(p + 24, f.bulletColor);
        Put16(p + 28, WORD(f.alignment));
        Put16(p + 30, WORD(f.lineSpacing));
        Put16(p + 32, WORD(f.spaceBefore));
        Put16(p + 34, WORD(f.spaceAfter));
        Put16(p + 36, WORD(f.leftMargin));
        Put16(p + 38, WORD(f.indent));
        Put16(p + 40, WORD(f.defaultTab));
        Put16(p + 42, WORD(tabs));
        Put16(p + 44, WORD(f.fontAlign));
        p[46] = f.charWrap;
        p[47] = f.wordWrap;
        p[48] = f.overflow;
        Put16(p + 50, WORD(f.direction));
        // The number in the padding, as the read takes it (a .ppt's additional formats).
        if (f.autoNumber != 0) {
            // Left at 0 otherwise, which ReadParaFormats takes as no number.
            p[49] = f.autoNumber;
            Put16(p + 22, WORD(f.autoNumberStart));
        }
        for (int t = 0; t < tabs; ++t)
            Put32(p + 52 + 4 * size_t(t), uint32_t(f.tabs[size_t(t)]));
    }
    return out;
}

std::vector<BYTE> WriteSpecInfo(const std::vector<LanguageRun>& runs)
{
    // Starts zeroed, so the bytes behind the last field of each record have a fixed value.
    std::vector<BYTE> out(runs.size() * kSpecChunk);
    for (size_t i = 0; i < runs.size(); ++i) {
        BYTE* p = out.data() + i * kSpecChunk;
        Put32(p, uint32_t(runs[i].start));
        Put32(p + 4, uint32_t(runs[i].end));
        Put32(p + 8, runs[i].format.mask);
        Put16(p + 12, WORD(runs[i].format.spellState));
        Put16(p + 14, WORD(runs[i].format.language));
        Put16(p + 16, WORD(runs[i].format.altLanguage));
    }
    return out;
}

} // namespace qvshow::packed

namespace qvshow::records {

namespace {
void Add16(std::vector<BYTE>& out, uint16_t v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}
void Add32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}
} // namespace

// The same 24 bytes in length as the chunk, but the last two hold styleMask itself, so ReadChar
// takes it as stored and need not rebuild it from the mask.
void Write(std::vector<BYTE>& out, const CPCharFormat& f)
{
    Add32(out, f.mask);
    Add16(out, f.style);
    Add16(out, WORD(f.font));
    Add16(out, WORD(f.eastAsianFont));
    Add16(out, WORD(f.ansiFont));
    Add16(out, WORD(f.symbolFont));
    Add16(out, f.size);
    Add32(out, f.color);
    Add16(out, WORD(f.position));
    Add16(out, f.styleMask);
}

// A fixed-size record, unlike the packed one: all 32 tab slots are written whatever tabCount says,
// so they fill offsets 36 to 163 and the later fields stay where ReadPara looks for them. Changing
// kMaxTabs would move those fields.
void Write(std::vector<BYTE>& out, const CPParaFormat& f)
{
    Add32(out, f.mask);
    Add16(out, WORD(f.depth));
    Add16(out, f.bulletFlags);
    Add16(out, f.bulletChar);
    Add16(out, WORD(f.bulletFont));
    Add16(out, WORD(f.bulletSize));
    Add16(out, f.bulletCharLow);
    Add32(out, f.bulletColor);
    for (SHORT v : {f.alignment, f.lineSpacing, f.spaceBefore, f.spaceAfter, f.leftMargin, f.indent, f.defaultTab,
                    f.tabCount})
        Add16(out, WORD(v));
    for (int32_t t : f.tabs)
        Add32(out, uint32_t(t));
    Add16(out, WORD(f.fontAlign));
    out.push_back(f.charWrap);
    out.push_back(f.wordWrap);
    out.push_back(f.overflow);
    // Padding that keeps the direction at offset 170.
    out.push_back(0);
    Add16(out, WORD(f.direction));
}

void Write(std::vector<BYTE>& out, const CPLanguageInfo& f)
{
    Add32(out, f.mask);
    Add16(out, WORD(f.spellState));
    Add16(out, WORD(f.language));
    Add16(out, WORD(f.altLanguage));
    // Fills the record up to 12 bytes; ReadLanguage does not look at it.
    Add16(out, 0);
}

CPCharFormat ReadChar(std::span<const BYTE> in)
{
    // Fields past the end of the input come out as 0 and no error is reported, so the caller has
    // to pass a whole record. ReadPara and ReadLanguage work alike.
    Cursor c(in);
    CPCharFormat f;
    f.mask = c.U32(0);
    f.style = c.U16(4);
    f.font = c.S16(6);
    f.eastAsianFont = c.S16(8);
    f.ansiFont = c.S16(10);
    f.symbolFont = c.S16(12);
    f.size = c.U16(14);
    f.color = c.U32(16);
    f.position = c.S16(20);
    f.styleMask = c.U16(22);
    return f;
}

CPParaFormat ReadPara(std::span<const BYTE> in)
{
    Cursor c(in);
    CPParaFormat f;
    f.mask = c.U32(0);
    f.depth = c.S16(4);
    f.bulletFlags = c.U16(6);
    f.bulletChar = c.U16(8);
    f.bulletFont = c.S16(10);
    f.bulletSize = c.S16(12);
    f.bulletCharLow = c.U16(14);
    f.bulletColor = c.U32(16);
    f.alignment = c.S16(20);
    f.lineSpacing = c.S16(22);
    f.spaceBefore = c.S16(24);
    f.spaceAfter = c.S16(26);
    f.leftMargin = c.S16(28);
    f.indent = c.S16(30);
    f.defaultTab = c.S16(32);
    // Limited on reading as well, so a damaged count cannot lead a later loop out of the tabs
    // array.
    f.tabCount = std::max<SHORT>(0, std::min<SHORT>(c.S16(34), kMaxTabs));
    for (size_t i = 0; i < size_t(kMaxTabs); ++i)
        f.tabs[i] = int32_t(c.U32(36 + 4 * i));
    f.fontAlign = c.S16(164);
    f.charWrap = c.U8(166);
    f.wordWrap = c.U8(167);
    f.overflow = c.U8(168);
    f.direction = c.S16(170);
    return f;
}

CPLanguageInfo ReadLanguage(std::span<const BYTE> in)
{
    Cursor c(in);
    CPLanguageInfo f;
    f.mask = c.U32(0);
    f.spellState = c.S16(4);
    f.language = c.S16(6);
    f.altLanguage = c.S16(8);
    return f;
}

} // namespace qvshow::records

CPCharFormat MergeCharFormat(const CPCharFormat& old, const CPCharFormat& given)
{
    // Field by field from a zero record; the ANSI font is not merged.
    CPCharFormat out;
    // The given value wins, then the old one; a field that neither sets keeps its default and a
    // clear mask bit. The member pointer lets one lambda serve fields of different types.
    auto take = [&](DWORD bit, auto member) {
        if (given.mask & bit) {
            out.*member = given.*member;
            out.mask |= bit;
        } else if (old.mask & bit) {
            out.*member = old.*member;
            out.mask |= bit;
        }
    };
    take(kCharFont, &CPCharFormat::font);
    take(kCharEastAsianFont, &CPCharFormat::eastAsianFont);
    take(kCharSize, &CPCharFormat::size);
    take(kCharColor, &CPCharFormat::color);
    take(kCharSymbolFont, &CPCharFormat::symbolFont);
    take(kCharPosition, &CPCharFormat::position);
    // Styles merge bit by bit: bold and italic under a format that only gives bold as off leaves
    // italic.
    out.style = WORD((old.style & ~given.styleMask) | (given.style & given.styleMask));
    // The mask's own style bits stay clear in the result; ToChunk derives them from styleMask when
    // the format is packed.
    out.styleMask = WORD(old.styleMask | given.styleMask);
    return out;
}

void DropBulletFieldsItsFlagsTurnOff(CPParaFormat& f)
{
    // Touches only a format that turns a bullet on. With flags 3 the font bit survives and the
    // colour bit goes; with flags 1 both go. The values themselves stay in place but no longer
    // count in a merge.
    if (!(f.mask & kParaBullet) || !(f.bulletFlags & 1))
        return;
    if (!(f.bulletFlags & 2))
        f.mask &= ~DWORD(kParaBulletFont);
    if (!(f.bulletFlags & 4))
        f.mask &= ~DWORD(kParaBulletColor);
}

CPParaFormat MergeParaFormat(const CPParaFormat& base, const CPParaFormat& given)
{
    CPParaFormat f = base;
    const DWORD m = given.mask;
    if (m & kParaDepth) f.depth = given.depth;
    if (m & kParaBullet) {
        f.bulletFlags = given.bulletFlags;
        // A zero character names none: a format that only turns the bullet on (a PowerPoint
        // 97-2003 paragraph whose flags alone are given) keeps the character beneath it.
        if (given.bulletChar != 0) {
            f.bulletChar = given.bulletChar;
            f.bulletCharLow = given.bulletCharLow;
        }
        // Likewise a number: only a format that gives a character or a scheme sets it.
        if (given.autoNumber != 0 || given.bulletChar != 0 || (m & kParaBulletChar)) {
            f.autoNumber = given.autoNumber;
            f.autoNumberStart = given.autoNumberStart;
        }
    } else if (given.autoNumber != 0) {
        // A PowerPoint 97-2003 paragraph numbered where its bullet is its level's.
        f.autoNumber = given.autoNumber;
        f.autoNumberStart = given.autoNumberStart;
    }
    // Goes by the value and not by a mask bit: 0 means that no size was given.
    if (given.bulletSize != 0)
        f.bulletSize = given.bulletSize;
    // Comes after the flags were handled, so a character given by its own bit replaces the one
    // kept above, even when it is 0.
    if (m & kParaBulletChar) {
        f.bulletChar = given.bulletChar;
        f.bulletCharLow = given.bulletCharLow;
    }
    if (m & kParaBulletFont) f.bulletFont = given.bulletFont;
    if (m & kParaBulletColor) f.bulletColor = given.bulletColor;
    if (m & kParaAlignment) f.alignment = given.alignment;
    if (m & kParaLineSpacing) f.lineSpacing = given.lineSpacing;
    if (m & kParaSpaceBefore) f.spaceBefore = given.spaceBefore;
    if (m & kParaSpaceAfter) f.spaceAfter = given.spaceAfter;
    if (m & kParaLeftMargin) f.leftMargin = given.leftMargin;
    if (m & kParaIndent) f.indent = given.indent;
    if (m & kParaDefaultTab) f.defaultTab = given.defaultTab;
    // The stops are replaced as a set; the base's own are not kept among them.
    if (m & kParaTabs) {
        f.tabCount = given.tabCount;
        f.tabs = given.tabs;
    }
    if (m & kParaFontAlign) f.fontAlign = given.fontAlign;
    if (m & kParaCharWrap) f.charWrap = given.charWrap;
    if (m & kParaWordWrap) f.wordWrap = given.wordWrap;
    if (m & kParaOverflow) f.overflow = given.overflow;
    if (m & kParaDirection) f.direction = given.direction;
    f.mask |= m;
    // The right-to-left bit is a value and not a sign that something is given, so joining the
    // masks could turn it on but never off. Where a reading order is given the bit is copied
    // instead: a right-to-left base under a given left-to-right order ends up left to right.
    if (m & kParaReadingOrder)
        f.mask = (f.mask & ~DWORD(kParaRightToLeft)) | (m & kParaRightToLeft);
    return f;
}

