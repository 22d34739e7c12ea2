/*
 * Holds one character format and makes GDI fonts from it on demand. Sizes are tenths of a
 * millimetre; an empty face, size -1, AutoColour or a clear bit in m_wEffectMask means the value
 * is not set, and merging, intersecting and filling with defaults work on those marks. The setters
 * drop the cached fonts, so the next GetDisplayFont or GetMeasureFont builds them again, and
 * CreateFonts also writes ascent, descent and baseline offset back into the format. The rest
 * converts to and from CHARFORMATW and several archive records, where reader and writer must keep
 * the same field order.
 */
#include "apps/qvwrite/formats/GFontStyle.h"

#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/formats/FontObject.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/win/CodePage.h"
#include "platform/win/WString.h"
#include "support/qvshare/ui/EnumFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

int g_drawingScale = 1;

constexpr WORD kStoredEffects[] = {GFontStyle::Bold,      GFontStyle::Italic,      GFontStyle::Underline,
                                   GFontStyle::StrikeOut, GFontStyle::Subscript,   GFontStyle::Superscript,
                                   GFontStyle::AllCaps,   GFontStyle::SmallCaps,   GFontStyle::SmallCapsLower};

void WriteAnsiFace(CArchive& ar, const char16_t* face)
{
    char bytes[32] = {};
    // The length counts the terminator, as -1 is passed. A name of 32 bytes or more is cut at 32
    // with no zero at its end, which AnsiToFace can read because it stops at 32.
    const int n = WideCharToMultiByte(CP_ACP, 0, face, -1, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
        std::string tmp(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, 0, face, -1, tmp.data(), n, nullptr, nullptr);
        std::memcpy(bytes, tmp.data(), std::min<size_t>(tmp.size(), sizeof bytes));
    }
    ar.Write(bytes, sizeof bytes);
}

// 32 ANSI bytes, up to their first zero, into a face of 32 units.
void AnsiToFace(const BYTE* bytes, char16_t (&face)[32])
{
    size_t len = 0;
    while (len < 32 && bytes[len])
        ++len;
    std::fill(std::begin(face), std::end(face), u'\0');
    if (!len)
        return;
    char16_t tmp[33] = {};
    const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes), int(len), tmp, 32);
    // Up to 32 units may come back, but 31 are taken, so the last unit of face stays the
    // terminator. A failed conversion gives 0 and leaves the face empty.
    std::copy(tmp, tmp + std::clamp(n, 0, 31), face);
}

void AppendId(CString& out, UINT id)
{
    CString s;
    s.LoadString(id);
    out += s;
}

struct ColourName {
    COLORREF colour;
    UINT id;
};
// COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 blue. The AutoColour
// entry gives an unset colour a name; without it Describe would print its numbers.
constexpr ColourName kColourNames[] = {
    {0x000000, 14661}, {0x000080, 14669}, {0x0000FF, 14675}, {0x008000, 14667}, {0x008080, 14670},
    {0x00FF00, 14672}, {0x00FFFF, 14678}, {0xFFFF00, 14663}, {0x800000, 14664}, {0x800080, 14668},
    {0x808000, 14665}, {0x808080, 14666}, {0xC0C0C0, 14671}, {0xFF0000, 14662}, {0xFF00FF, 14673},
    {0xFFFFFF, 14677}, {GFontStyle::AutoColour, 14930},
};

} // namespace

GFontStyle::GFontStyle() { Reset(); }

GFontStyle::GFontStyle(const GFontStyle& other) { CopyValues(other); }

GFontStyle& GFontStyle::operator=(const GFontStyle& other)
{
    if (this != &other) {
        // The fonts are not copied, and the old ones belong to the old values. Assigning a format
        // to itself skips this and keeps its fonts.
        DropFonts();
        CopyValues(other);
    }
    return *this;
}

GFontStyle::~GFontStyle() = default;

void GFontStyle::CopyValues(const GFontStyle& o)
{
    std::copy(std::begin(o.m_szFaceName), std::end(o.m_szFaceName), m_szFaceName);
    m_nSize = o.m_nSize;
    m_crColor = o.m_crColor;
    m_wEffects = o.m_wEffects;
    m_wEffectMask = o.m_wEffectMask;
    m_nAscent = o.m_nAscent;
    m_nBaselineOffset = o.m_nBaselineOffset;
    m_nDescent = o.m_nDescent;
    m_nLineGap = o.m_nLineGap;
    m_nCharSet = o.m_nCharSet;
    m_nUnderlineKind = o.m_nUnderlineKind;
    m_crHighlight = o.m_crHighlight;
    m_nFileHalfPoints = o.m_nFileHalfPoints;
    m_nFileComplexHalfPoints = o.m_nFileComplexHalfPoints;
    m_nFileSizeOf = o.m_nFileSizeOf;
}

GFontStyle::GFontStyle(const CHARFORMATW& cf) : GFontStyle()
{
    lstrcpynW(m_szFaceName, cf.szFaceName, 32);
    // Twips to tenths of a millimetre, cut down: 240 twips (12 points) give 42.
    m_nSize = INT(cf.yHeight * 254 / 1440);
    m_wEffects = WORD(cf.dwEffects & 0x0F);
    if (cf.yOffset > 0)
        m_wEffects |= Superscript;
    else if (cf.yOffset < 0)
        m_wEffects |= Subscript;
    m_crColor = cf.crTextColor;
    m_nCharSet = cf.bCharSet;
    // Capitals are set only where the record's mask says so: a record without them leaves the
    // text's own. Which small capitals are typed in lower case follows from the text.
    m_wEffectMask = WORD(0xFFFF & ~(AllCaps | SmallCaps | SmallCapsLower));
    for (const auto& [mask, bit] : {std::pair<DWORD, WORD>{CFM_ALLCAPS, AllCaps}, {CFM_SMALLCAPS, SmallCaps}}) {
        if (!(cf.dwMask & mask))
            continue;
        m_wEffectMask |= bit;
        if (cf.dwEffects & mask)
            m_wEffects |= bit;
    }
    m_nUnderlineKind = (m_wEffects & Underline) ? 0 : -1;
}

void GFontStyle::Reset()
{
    DropFonts();
    std::fill(std::begin(m_szFaceName), std::end(m_szFaceName), u'\0');
    m_nSize = -1;
    m_crColor = AutoColour;
    m_wEffects = 0;
    m_wEffectMask = 0;
    m_nCharSet = 255;
    m_nUnderlineKind = -1;
    m_crHighlight = AutoColour;
    m_nFileHalfPoints = m_nFileComplexHalfPoints = -1;
    m_nFileSizeOf = -1;
}

void GFontStyle::DropFonts()
{
    m_pFont.reset();
    m_pMeasureFont.reset();
}

void GFontStyle::ApplyUnderlineRule()
{
    if ((m_wEffects & Underline) && m_nUnderlineKind == -1)
        m_nUnderlineKind = 0;
}

void GFontStyle::ToCharFormat(CHARFORMATW& cf) const
{
    std::memset(&cf, 0, sizeof cf);
    cf.cbSize = 92;
    if (m_szFaceName[0]) {
        cf.dwMask |= CFM_FACE;
        lstrcpynW(cf.szFaceName, m_szFaceName, 32);
    }
    // Only effects that are both known and on pass. Their CFE_ and CFM_ bits have the same values,
    // so the effects serve as the mask as well.
    DWORD effects = m_wEffects & m_wEffectMask & 0x0F;
    if (m_wEffects & m_wEffectMask & AllCaps)
        effects |= CFE_ALLCAPS;
    if (m_wEffects & m_wEffectMask & SmallCaps)
        effects |= CFE_SMALLCAPS;
    cf.dwEffects = effects;
    cf.dwMask |= effects;
    if (m_crColor != AutoColour) {
        cf.dwMask |= CFM_COLOR;
        cf.crTextColor = m_crColor;
    }
    cf.dwMask |= CFM_CHARSET;
    cf.bCharSet = m_nCharSet;
    if (m_nSize != -1) {
        cf.dwMask |= CFM_SIZE;
        // Small capitals typed in lower case go at the size they were reduced from.
        const bool reduced = (m_wEffects & m_wEffectMask & (SmallCaps | SmallCapsLower)) == (SmallCaps | SmallCapsLower);
        // A reduced size of 34 becomes 42 first and goes out as 42 * 1440 / 254 = 238 twips.
        cf.yHeight = LONG((reduced ? SmallCapsCase(false).m_nSize : m_nSize) * 1440 / 254);
    }
    cf.bPitchAndFamily = 0;
    if (m_nBaselineOffset) {
        cf.dwMask |= CFM_OFFSET;
        // CreateFonts counts the offset of raised text as negative, while yOffset is positive
        // upwards: -20 gives 113.
        cf.yOffset = LONG(m_nBaselineOffset * -1440 / 254);
    }
}

// Lays s over this format: what s leaves unset keeps the value here. The charset has no such test
// and is taken from s each time.
void GFontStyle::Merge(const GFontStyle& s)
{
    DropFonts();
    if (s.m_szFaceName[0])
        std::copy(std::begin(s.m_szFaceName), std::end(s.m_szFaceName), m_szFaceName);
    if (s.m_nSize != -1) {
        // The file's sizes belong to the size they gave.
        m_nSize = s.m_nSize;
        m_nFileHalfPoints = s.m_nFileHalfPoints;
        m_nFileComplexHalfPoints = s.m_nFileComplexHalfPoints;
        m_nFileSizeOf = s.m_nFileSizeOf;
    }
    if (s.m_crColor != AutoColour)
        m_crColor = s.m_crColor;
    for (WORD bit : kStoredEffects) {
        if (!(s.m_wEffectMask & bit))
            continue;
        m_wEffectMask |= bit;
        m_wEffects = WORD((m_wEffects & ~bit) | (s.m_wEffects & bit));
    }
    ApplyUnderlineRule();
    m_nCharSet = s.m_nCharSet;
    if (s.m_nUnderlineKind != -1)
        m_nUnderlineKind = s.m_nUnderlineKind;
    if (s.m_crHighlight != AutoColour)
        m_crHighlight = s.m_crHighlight;
}

void GFontStyle::Intersect(const GFontStyle& o)
{
    DropFonts();
    if (std::u16string_view(m_szFaceName) != std::u16string_view(o.m_szFaceName))
        std::fill(std::begin(m_szFaceName), std::end(m_szFaceName), u'\0');
    if (m_nSize != o.m_nSize)
        m_nSize = -1;
    if (m_crColor != o.m_crColor)
        m_crColor = AutoColour;
    // This must run before the next line changes m_wEffects. A bit that is on in one format and
    // off in the other leaves the mask, so GetEffect answers 2 for it: with effects 0x03 and 0x01
    // the XOR is 0x02, and a mask of 0x0F becomes 0x0D.
    m_wEffectMask = WORD(m_wEffectMask & ~(m_wEffects ^ o.m_wEffects));
    m_wEffects = WORD(m_wEffects | o.m_wEffects);
    if (m_nCharSet != o.m_nCharSet)
        m_nCharSet = 255;
    if (m_nUnderlineKind != o.m_nUnderlineKind)
        m_nUnderlineKind = -1;
    if (m_crHighlight != o.m_crHighlight)
        m_crHighlight = AutoColour;
    // The three belong together, so one difference, or a size that has just become unset, clears
    // them all.
    if (m_nFileHalfPoints != o.m_nFileHalfPoints || m_nFileComplexHalfPoints != o.m_nFileComplexHalfPoints ||
        m_nFileSizeOf != o.m_nFileSizeOf || m_nSize == -1) {
        m_nFileHalfPoints = m_nFileComplexHalfPoints = -1;
        m_nFileSizeOf = -1;
    }
}

BOOL GFontStyle::IsComplete() const
{
    return m_szFaceName[0] && m_nSize != -1 && m_crColor != AutoColour && (m_wEffectMask & 0x0F) == 0x0F;
}

BOOL GFontStyle::IsEqual(const GFontStyle& o) const
{
    // The face names last: the table of a document's formats is searched through entry by entry,
    // and the case-blind comparison of the names cost more than all the rest.
    return m_nSize == o.m_nSize && m_crColor == o.m_crColor && m_wEffects == o.m_wEffects &&
           m_wEffectMask == o.m_wEffectMask && m_nCharSet == o.m_nCharSet && m_nUnderlineKind == o.m_nUnderlineKind &&
           m_crHighlight == o.m_crHighlight && m_nFileSizeOf == o.m_nFileSizeOf &&
           m_nFileHalfPoints == o.m_nFileHalfPoints && m_nFileComplexHalfPoints == o.m_nFileComplexHalfPoints &&
           lstrcmpiW(m_szFaceName, o.m_szFaceName) == 0;
}

// state is 1 for on, 0 for off and 2 or more for unknown, matching what GetEffect answers. An
// unknown effect is cleared in both words, so code that looks at m_wEffects alone sees it as off.
void GFontStyle::SetEffect(WORD bit, int state)
{
    DropFonts();
    if (state >= 2)
        m_wEffectMask = WORD(m_wEffectMask & ~bit);
    else
        m_wEffectMask |= bit;
    if (state == 1) {
        m_wEffects |= bit;
        ApplyUnderlineRule();
    } else {
        m_wEffects = WORD(m_wEffects & ~bit);
    }
}

int GFontStyle::GetEffect(WORD bit) const
{
    if (!(m_wEffectMask & bit))
        return 2;
    return (m_wEffects & bit) ? 1 : 0;
}

void GFontStyle::SetCharSet(BYTE charset)
{
    m_nCharSet = charset;
    DropFonts();
}

// The name is cleared before the copy, so face must not point into this format. lstrcpynW takes 31
// units at most and adds the terminator; null leaves the face unset.
void GFontStyle::SetFaceName(const char16_t* face)
{
    DropFonts();
    std::fill(std::begin(m_szFaceName), std::end(m_szFaceName), u'\0');
    if (face)
        lstrcpynW(m_szFaceName, face, 32);
}

void GFontStyle::SetSize(INT size)
{
    DropFonts();
    m_nSize = size;
}

void GFontStyle::SetColor(COLORREF colour)
{
    DropFonts();
    m_crColor = colour;
}

void GFontStyle::AssignWithDefaults(const GFontStyle& s, const GFontStyle& d)
{
    *this = s;
    if (s.m_szFaceName[0] && s.m_nSize > 0 && s.m_crColor != AutoColour && s.m_wEffectMask)
        return;
    if (!m_szFaceName[0])
        std::copy(std::begin(d.m_szFaceName), std::end(d.m_szFaceName), m_szFaceName);
    if (m_nSize < 1)
        m_nSize = d.m_nSize;
    if (m_crColor == AutoColour)
        m_crColor = d.m_crColor;
    // Effects are filled as a whole: one known effect in s is enough to keep all the effects of d
    // out.
    if (!m_wEffectMask) {
        m_wEffects = d.m_wEffects;
        m_wEffectMask = d.m_wEffectMask;
    }
    if (m_crHighlight == AutoColour)
        m_crHighlight = d.m_crHighlight;
}

// Answers either text itself or the buffer of scratch, so scratch must outlive the use of the
// result and not change meanwhile. Only n units are copied, and the caller's text is not altered.
const char16_t* GFontStyle::ShownText(const char16_t* text, int n, std::u16string& scratch) const
{
    if (!ShowsCapitals() || n <= 0)
        return text;
    scratch.assign(text, size_t(n));
    // One character at a time: a letter whose capital is longer (as the sharp s) keeps its place.
    for (char16_t& c : scratch)
        CharUpperBuffW(&c, 1);
    return scratch.c_str();
}

// Four fifths, rounded to the nearest and never below one point: 24 gives 98 / 5 = 19.
INT GFontStyle::SmallCapsHalfPoints(INT halfPoints) { return std::max<INT>(2, (halfPoints * 4 + 2) / 5); }

// Searches for the size that SmallCapsHalfPoints takes to reduced. Two neighbours can share a
// result, and the even one, a whole point size, wins: 7 and 8 both give 6, so 6 answers 8. Without
// a match reduced comes back as it is.
INT GFontStyle::SmallCapsFullHalfPoints(INT reduced)
{
    INT best = 0;
    for (INT hp = std::max<INT>(2, reduced); hp <= std::min<INT>(3276, reduced * 5 / 4 + 2); ++hp)
        if (SmallCapsHalfPoints(hp) == reduced && (!best || (best % 2 && hp % 2 == 0)))
            best = hp;
    return best ? best : reduced;
}

// Answers a copy as the lower-case or the capital part of small capitals; a format without them,
// or already in the wanted case, comes back unchanged.
GFontStyle GFontStyle::SmallCapsCase(bool lower) const
{
    GFontStyle out(*this);
    if (GetEffect(SmallCaps) != 1 || (GetEffect(SmallCapsLower) == 1) == lower)
        return out;
    out.SetEffect(SmallCapsLower, lower ? 1 : 0);
    if (m_nSize > 0) {
        // Through half points, as the sizes of a file are given.
        const INT hp = INT(std::lround(double(m_nSize) * 144.0 / 254.0));
        // A size of 42 is 24 half points, goes to 19 and becomes 34; 34 is 19 half points again
        // and goes back through 24 to 42. Rounding to the nearest is what brings this pair back.
        const INT to = lower ? SmallCapsHalfPoints(std::max<INT>(hp, 2)) : SmallCapsFullHalfPoints(hp);
        const INT mm10 = INT(std::lround(double(to) * 254.0 / 144.0));
        out.SetSize(to == hp ? m_nSize : std::max<INT>(mm10, 1));
    }
    // The file's sizes go with the new size only if m_nFileSizeOf moves along with it.
    if (KeepsFileSizes())
        out.m_nFileSizeOf = out.m_nSize;
    return out;
}

void GFontStyle::SetDrawingScale(int scale) { g_drawingScale = scale; }
int GFontStyle::GetDrawingScale() { return g_drawingScale; }

namespace {

// The application's font list entry of the face, in the record's charset when listed so, else
// in another; null without a list or for a face it lacks.
const CXFontItem* ListedFace(const GFontStyle& f)
{
    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    const CXEnumFont* list = app ? app->GetFontList() : nullptr;
    if (!list)
        return nullptr;
    const int index = app->FindFont(f.m_szFaceName, f.m_nCharSet);
    return index >= 0 && index < list->GetCount() ? list->GetAt(index) : nullptr;
}

// A listed face is made as listed (its spelling and charset; a record asking for the default
// charset keeps it); any other by the record's name and charset.
std::unique_ptr<CFont> MakeFont(const GFontStyle& f, int height, const CXFontItem* entry)
{
    auto font = std::make_unique<CFont>();
    const CString face = entry ? entry->GetFaceName() : CString(f.m_szFaceName);
    const BYTE charset = entry && f.m_nCharSet != DEFAULT_CHARSET ? entry->GetCharSet() : f.m_nCharSet;
    if (!CreateFontObject(*font, height, (f.m_wEffects & GFontStyle::Bold) ? 700 : 400, BYTE(f.m_wEffects & GFontStyle::Italic),
                          BYTE(f.m_wEffects & GFontStyle::Underline), BYTE(f.m_wEffects & GFontStyle::StrikeOut),
                          charset, CLEARTYPE_QUALITY, 0, face.GetString()))
        return nullptr;
    return font;
}

} // namespace

// Makes the font, measures it and stores the metrics in the format. 255 asks for the format's own
// charset, or DEFAULT_CHARSET when that is unset too; the choice stays in m_nCharSet. Without a
// face or a size there is no font.
void GFontStyle::CreateFonts(BYTE charset)
{
    m_pFont.reset();
    if (charset != 255)
        m_nCharSet = charset;
    else if (m_nCharSet == 255)
        m_nCharSet = DEFAULT_CHARSET;
    if (!m_szFaceName[0] || m_nSize == -1)
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return;
    std::unique_ptr<CFont> font = MakeFont(*this, -m_nSize, ListedFace(*this));
    if (!font) {
        DeleteDC(dc);
        return;
    }
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(*font));
    // The metrics with the names that follow them.
    OUTLINETEXTMETRICW otm{};
    const UINT need = GetOutlineTextMetricsW(dc, 0, nullptr);
    std::vector<BYTE> buffer(std::max<size_t>(need, sizeof otm));
    auto* full = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    const bool outline = need && GetOutlineTextMetricsW(dc, UINT(buffer.size()), full) != 0;
    if (outline)
        std::memcpy(&otm, full, sizeof otm);
    if (outline) {
        m_nAscent = SHORT(otm.otmMacAscent);
        m_nDescent = SHORT(otm.otmMacDescent);
        m_nLineGap = SHORT(otm.otmMacLineGap);
    } else {
        // A font without outline metrics gives no superscript or subscript sizes. Bits 0x10 and
        // 0x20 are cleared in the format itself, so that outlasts this call.
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        m_nAscent = SHORT(tm.tmAscent);
        m_nDescent = SHORT(tm.tmDescent);
        m_nLineGap = SHORT(tm.tmInternalLeading + tm.tmExternalLeading);
        m_wEffects &= 0xFFCF;
    }
    // The font must be out of the context before it may be deleted, which the branches below do
    // when they replace m_pFont.
    SelectObject(dc, old);
    DeleteDC(dc);
    m_pFont = std::move(font);
    m_nBaselineOffset = 0;
    if (outline && (m_wEffects & Superscript)) {
        // A font of the superscript size replaces the measured one, while ascent, descent and line
        // gap stay those of the full size. An offset below zero means raised; the subscript branch
        // takes its offset with the sign unchanged.
        m_nBaselineOffset = 1 - otm.otmptSuperscriptOffset.y;
        m_pFont = MakeFont(*this, -otm.otmptSuperscriptSize.y, nullptr);
    } else if (outline && (m_wEffects & Subscript)) {
        m_nBaselineOffset = otm.otmptSubscriptOffset.y;
        m_pFont = MakeFont(*this, -otm.otmptSubscriptSize.y, nullptr);
    }
}

CFont* GFontStyle::GetMeasureFont()
{
    if (!m_pMeasureFont) {
        // Works on a copy, so the metrics CreateFonts writes at ten times the size do not reach
        // this format.
        GFontStyle big(*this);
        // -1 must stay -1: times ten it would be -10, and CreateFonts would take it for a size.
        if (big.m_nSize != -1)
            big.m_nSize *= 10;
        big.CreateFonts(255);
        m_pMeasureFont = std::move(big.m_pFont);
    }
    return m_pMeasureFont.get();
}

CFont* GFontStyle::GetDisplayFont()
{
    if (g_drawingScale == 10)
        return GetMeasureFont();
    if (!m_pFont)
        CreateFonts(255);
    return m_pFont.get();
}

void GFontStyle::Describe(CString& out) const
{
    out.Empty();
    AppendId(out, 14891);
    out += u": ";
    if (m_szFaceName[0]) {
        out += m_szFaceName;
        out += u", ";
    }
    if (m_nSize >= 0) {
        CString pt;
        pt.Format(u"%dpt, ", m_nSize * 72 / 254);
        out += pt;
    }
    static constexpr std::pair<WORD, UINT> kEffectNames[] = {
        {Bold, 14887}, {Italic, 14893}, {Underline, 14903}, {StrikeOut, 14901},
        {Effect40, 14900}, {Superscript, 14905}, {Subscript, 14904}};
    for (auto [bit, id] : kEffectNames)
        if ((m_wEffectMask & bit) && (m_wEffects & bit)) {
            AppendId(out, id);
            out += u", ";
        }
    out += u"\n";
    AppendId(out, 14890);
    out += u" ";
    for (const ColourName& c : kColourNames)
        if (c.colour == m_crColor) {
            AppendId(out, c.id);
            return;
        }
    AppendId(out, 14676);
    CString rgb;
    rgb.Format(u"(%d,%d,%d)", int(m_crColor & 0xFF), int((m_crColor >> 8) & 0xFF), int((m_crColor >> 16) & 0xFF));
    out += rgb;
}

void GFontStyle::Store(CArchive& ar) const
{
    // Units after the terminator are written as zeros, not as whatever the array held.
    bool ended = false;
    for (char16_t c : m_szFaceName) {
        ended = ended || c == 0;
        ar << char16_t(ended ? 0 : c);
    }
    // A format without a highlight keeps the record other versions read.
    if (m_crHighlight == AutoColour)
        ar << UINT(StoreMarker) << m_nUnderlineKind;
    else
        ar << UINT(HighlightStoreMarker) << m_nUnderlineKind << UINT(m_crHighlight);
    ar << m_nSize << UINT(m_crColor) << m_wEffects << m_wEffectMask << m_nAscent
       << m_nBaselineOffset << m_nDescent << m_nLineGap << m_nCharSet;
}

void GFontStyle::Load(CArchive& ar)
{
    DropFonts();
    for (char16_t& c : m_szFaceName)
        ar >> c;
    // The stored name may fill all 32 units, and later code needs a terminator.
    m_szFaceName[31] = 0;
    UINT first = 0;
    // This value tells the three kinds of record apart: one of the two markers, or, in a record
    // without a marker, the size itself.
    ar >> first;
    m_crHighlight = AutoColour;
    if (first == StoreMarker) {
        ar >> m_nUnderlineKind >> m_nSize;
    } else if (first == HighlightStoreMarker) {
        UINT highlight = 0;
        ar >> m_nUnderlineKind >> highlight >> m_nSize;
        // Only a colour or none; anything else reads as unset.
        if ((highlight & 0xFF000000) == 0 || highlight == NoHighlight)
            m_crHighlight = highlight;
    } else {
        m_nSize = INT(first);
    }
    UINT colour = 0;
    ar >> colour >> m_wEffects >> m_wEffectMask >> m_nAscent >> m_nBaselineOffset >> m_nDescent >> m_nLineGap >> m_nCharSet;
    m_crColor = colour;
    if (m_nCharSet == 255)
        m_nCharSet = 0;
}

void GFontStyle::StoreAnsi(CArchive& ar) const
{
    if (!ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    WriteAnsiFace(ar, m_szFaceName);
    // Mask and charset go out as two bytes that LoadAnsi reads as one WORD: mask 0x0F and charset
    // 204 are the bytes 0F CC, read as 0xCC0F, with the charset in the high byte. The zero WORD at
    // the end fills the place that LoadAnsi skips.
    ar << m_nSize << UINT(m_crColor) << m_wEffects << BYTE(m_wEffectMask & 0xFF) << m_nCharSet << m_nAscent
       << m_nBaselineOffset << WORD(0);
}

void GFontStyle::LoadAnsi(CArchive& ar)
{
    DropFonts();
    m_crHighlight = AutoColour;
    BYTE face[32];
    ar.EnsureRead(face, sizeof face);
    AnsiToFace(face, m_szFaceName);
    UINT colour = 0;
    WORD skip = 0;
    ar >> m_nSize >> colour >> m_wEffects >> m_wEffectMask >> m_nAscent >> m_nBaselineOffset >> skip;
    m_crColor = colour;
    m_nCharSet = BYTE(m_wEffectMask >> 8);
    if (m_nCharSet == 255)
        m_nCharSet = 0;
}

void GFontStyle::LoadLegacy(CArchive& ar)
{
    BYTE record[LegacyRecordSize];
    // Read before anything changes: EnsureRead throws on a short archive, and the format then
    // stays as it was.
    ar.EnsureRead(record, sizeof record);
    DropFonts();
    m_crHighlight = AutoColour;
    FromLegacyRecord(std::span<const BYTE, LegacyRecordSize>(record));
    m_nCharSet = 0;
}

// Builds each number from its low and high byte, so r needs no alignment. The size goes through
// SHORT, so FFFF reads as -1, unset. The bytes FF 00 00 00 at 34 give the colour 0x000000FF.
// Charset and highlight are not set here; LoadLegacy does that.
void GFontStyle::FromLegacyRecord(std::span<const BYTE, LegacyRecordSize> r)
{
    auto u16 = [&](size_t at) { return WORD(r[at] | (r[at + 1] << 8)); };
    AnsiToFace(r.data(), m_szFaceName);
    m_nSize = SHORT(u16(32));
    m_crColor = COLORREF(u16(34) | (DWORD(u16(36)) << 16));
    m_wEffects = u16(38);
    m_wEffectMask = u16(40);
    m_nAscent = SHORT(u16(42));
}
