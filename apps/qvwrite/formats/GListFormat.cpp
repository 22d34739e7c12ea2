/*
 * Fills, compares, renders and serialises outline list formats of nine levels. The constructors
 * run Init on the levels with their 1-based numbers, and BuildNumberText joins a level's text to
 * those of the levels above it. The Store and Load pairs go field by field, so an order or width
 * changed in one must change in its partner as well, while LoadLegacy picks values from fixed
 * offsets. The defined flag belongs to the whole format but is written with each level; on
 * loading, the last level with a valid flag decides it.
 */
#include "apps/qvwrite/formats/GListFormat.h"

#include "apps/qvwrite/dialogs/NumberFormat.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "platform/mfc/Archive.h"
#include "platform/win/CodePage.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cstring>

namespace {

// Cuts to N - 1 units and clears the whole array first, so the text stays terminated and no tail
// of an older one remains. Twenty characters put into a 16-unit prefix leave 15.
template <size_t N>
void CopyText(char16_t (&to)[N], std::u16string_view s)
{
    std::fill(std::begin(to), std::end(to), u'\0');
    std::copy_n(s.begin(), std::min(s.size(), N - 1), to);
}

// Writes all N units, as the record has a fixed width. From the terminator on it writes zeros, so
// leftovers behind a short text stay out of the file.
template <size_t N>
void WriteUnits(CArchive& ar, const char16_t (&text)[N])
{
    bool ended = false;
    for (char16_t c : text) {
        ended = ended || c == 0;
        ar << char16_t(ended ? 0 : c);
    }
}

template <size_t N>
void ReadUnits(CArchive& ar, char16_t (&text)[N])
{
    for (char16_t& c : text)
        ar >> c;
    // The file may hold N non-zero units; the last is given up for the terminator.
    text[N - 1] = 0;
}

// Takes a fixed-width field that need not be terminated, so the scan is bounded by n as well as by
// a zero byte.
void AnsiBytesToText(const BYTE* bytes, size_t n, char16_t (&to)[16])
{
    size_t len = 0;
    while (len < n && bytes[len])
        ++len;
    std::fill(std::begin(to), std::end(to), u'\0');
    if (!len)
        return;
    char16_t tmp[17] = {};
    const int got = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes), int(len), tmp, 16);
    // A failed conversion returns 0 and leaves the text empty. Sixteen converted units are cut to
    // 15 to keep the terminator.
    std::copy(tmp, tmp + std::clamp(got, 0, 15), to);
}

void WriteAnsiText(CArchive& ar, const char16_t (&text)[16])
{
    char bytes[16] = {};
    // The first call measures, terminator included. The text is converted in a temporary because
    // 15 units can take more than 16 bytes in a multi-byte code page. If measuring fails, sixteen
    // zero bytes still go out and the record keeps its size.
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
        std::string tmp(size_t(n), '\0');
        WideCharToMultiByte(CP_ACP, 0, text, -1, tmp.data(), n, nullptr, nullptr);
        std::memcpy(bytes, tmp.data(), std::min<size_t>(tmp.size(), sizeof bytes));
        bytes[15] = 0;
    }
    ar.Write(bytes, sizeof bytes);
}

// Kind 9 bullets of old files are symbol-font dots.
void MendOldBullet(GListLevel& l)
{
    if (l.m_nKind == 9 && l.m_chBullet < 256) {
        l.m_nKind = GListLevel::BulletKind;
        l.m_chBullet = 183;
        l.m_font.SetFaceName(u"Symbol");
    }
}

} // namespace

GListLevel::GListLevel(int paraUnset) : m_para(paraUnset) {}

void GListLevel::SetPrefix(std::u16string_view s) { CopyText(m_szPrefix, s); }
void GListLevel::SetSuffix(std::u16string_view s) { CopyText(m_szSuffix, s); }

// Kinds from 101 up all become BulletKind and take the character; for lower kinds the character is
// left as it was. Kinds 25 to 100 match neither branch below and keep the suffix and show-previous
// flag they had.
void GListLevel::Init(char16_t bullet, int kind, int level)
{
    if (kind < BulletKind) {
        m_nKind = BYTE(kind);
    } else {
        m_nKind = BulletKind;
        m_chBullet = bullet;
    }
    if (m_nKind <= 24) {
        SetSuffix(u".");
        m_bShowPrevious = 1;
    } else if (m_nKind == BulletKind) {
        m_bShowPrevious = 0;
        m_font.SetFaceName(u"Symbol");
    }
    const CWOptions& opt = CWOptions::Get();
    const int u = opt.m_bMetric ? 100 : 127;
    // The left indent grows by one step per level and the first indent stays one step behind.
    // Level 3 gets 300 and 200 in metric mode, else 381 and 254.
    m_para.m_nLeftIndent = {SHORT(level * u), 0};
    m_para.m_nFirstIndent = {SHORT((level - 1) * u), 0};
    m_para.m_nRightIndent = {SHORT(-1), BYTE(0xFF)};
    m_para.m_nLineHeight = {SHORT(-1), BYTE(0xFF)};
    m_para.m_fLineSpacing = -1.0f;
    m_para.m_nAlign = 0;
    m_para.m_tabs[0] = TabStop{0, 0, 0};
    m_nNumberIndent = 64;
    m_nNumberGap = 0;
    m_font.SetSize(-1);
    m_font.SetColor(opt.m_colours[6]);
    m_font.m_wEffectMask = 0;
}

std::u16string GListLevel::FormatNumber(int kind, int v, char16_t bullet)
{
    switch (kind) {
    case 0: return {};
    case BulletKind: return std::u16string(1, bullet);
    default:
        if ((kind >= 1 && kind <= 24) || kind == 49 || kind == 97 || kind == 65 || kind == 105 || kind == 73 ||
            kind == 83 || kind == 70 || kind == 79)
            return FormatNumberStyle(kind, v);
        // Other kinds are the code of the character that stands for 1, and v counts on from it:
        // kind 66 with v 3 gives code 68, the letter D.
        return std::u16string(1, char16_t(kind + v - 1));
    }
}

GListFormat::GListFormat(char16_t bullet)
{
    for (int n = 1; n <= Levels; ++n)
        Level(n).Init(bullet, GListLevel::BulletKind, n);
    m_bDefined = 1;
}

GListFormat::GListFormat(const std::array<int, Levels>& kinds)
{
    // The bullet character matters just for entries of 101 or more. The array counts from 0,
    // levels from 1.
    for (int n = 1; n <= Levels; ++n)
        Level(n).Init(0x00B7, kinds[size_t(n - 1)], n);
    m_bDefined = 1;
}

BOOL GListFormat::IsEqual(const GListFormat& o) const
{
    if (m_bDefined != o.m_bDefined)
        return FALSE;
    for (int i = 0; i < Levels; ++i) {
        const GListLevel& a = m_levels[size_t(i)];
        const GListLevel& b = o.m_levels[size_t(i)];
        // The views end at the terminator, so units behind it don't count as a difference.
        if (a.m_nKind != b.m_nKind || a.m_chBullet != b.m_chBullet ||
            std::u16string_view(a.m_szPrefix) != std::u16string_view(b.m_szPrefix) ||
            std::u16string_view(a.m_szSuffix) != std::u16string_view(b.m_szSuffix) || !a.m_font.IsEqual(b.m_font) ||
            !a.m_para.IsEqual(b.m_para))
            return FALSE;
    }
    return TRUE;
}

// The bullet character isn't checked: levels with different bullets still pass, but one prefix or
// suffix fails the whole format.
BOOL GListFormat::IsPlainBullets() const
{
    for (const GListLevel& l : m_levels)
        if (l.m_nKind != GListLevel::BulletKind || l.m_szPrefix[0] || l.m_szSuffix[0])
            return FALSE;
    return TRUE;
}

// Recurses upwards until level 1 or a level that doesn't show the previous one; force ignores that
// flag. The value shown is the level's start value, so starts 1, 2, 3 in plain digits with "."
// suffixes give "1.2.3.". A level outside 1..9 gives an empty text.
std::u16string GListFormat::BuildNumberText(int n, BOOL force) const
{
    if (n < 1 || n > Levels)
        return {};
    std::u16string out;
    const GListLevel& l = Level(n);
    if (n > 1 && (l.m_bShowPrevious || force))
        out = BuildNumberText(n - 1, force);
    out += l.m_szPrefix;
    out += GListLevel::FormatNumber(l.m_nKind, l.m_nStart, l.m_chBullet);
    out += l.m_szSuffix;
    // The cut also applies to the higher levels' text, so if that already fills 31 units nothing
    // of this level shows.
    if (out.size() > 31)
        out.resize(31);
    return out;
}

void GListFormat::Store(CArchive& ar) const
{
    for (const GListLevel& l : m_levels) {
        l.m_font.Store(ar);
        ar << UINT(m_bDefined);
        l.m_para.Store(ar);
        WriteUnits(ar, l.m_szPrefix);
        WriteUnits(ar, l.m_szSuffix);
        ar << l.m_nKind << BYTE(0) << WORD(l.m_chBullet) << l.m_nStart << l.m_nStep << l.m_bShowPrevious
           << l.m_nNumberAlign << l.m_nNumberIndent << l.m_nNumberGap << l.m_nNumberValue3 << l.m_nNumberValue4;
    }
}

void GListFormat::Load(CArchive& ar)
{
    for (GListLevel& l : m_levels) {
        l.m_font.Load(ar);
        UINT defined = 0;
        ar >> defined;
        // Another value is read past and leaves the flag from the level before.
        if (defined <= 1)
            m_bDefined = BYTE(defined);
        l.m_para.Load(ar);
        ReadUnits(ar, l.m_szPrefix);
        ReadUnits(ar, l.m_szSuffix);
        BYTE filler = 0;
        WORD bullet = 0;
        ar >> l.m_nKind >> filler >> bullet >> l.m_nStart >> l.m_nStep >> l.m_bShowPrevious >> l.m_nNumberAlign >>
            l.m_nNumberIndent >> l.m_nNumberGap >> l.m_nNumberValue3 >> l.m_nNumberValue4;
        l.m_chBullet = bullet;
        // Needs both the kind and the bullet, so it comes after the last read of the level.
        MendOldBullet(l);
    }
}

// Differs from Store in the font form, in 16-byte texts and in a one-byte bullet with no filler
// before it. The paragraph has the same form in both.
void GListFormat::StoreAnsi(CArchive& ar) const
{
    for (const GListLevel& l : m_levels) {
        l.m_font.StoreAnsi(ar);
        ar << UINT(m_bDefined);
        l.m_para.Store(ar);
        WriteAnsiText(ar, l.m_szPrefix);
        WriteAnsiText(ar, l.m_szSuffix);
        char bullet[4] = {};
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, 0, &l.m_chBullet, 1, bullet, sizeof bullet, nullptr, &usedDefault);
        // A bullet the code page lacks is stored as its low byte rather than as the substitute
        // character: U+F0B7 becomes 0xB7.
        const BYTE b = (n >= 1 && !usedDefault) ? BYTE(bullet[0]) : BYTE(l.m_chBullet & 0xFF);
        ar << l.m_nKind << b << l.m_nStart << l.m_nStep << l.m_bShowPrevious << l.m_nNumberAlign << l.m_nNumberIndent
           << l.m_nNumberGap << l.m_nNumberValue3 << l.m_nNumberValue4;
    }
}

void GListFormat::LoadAnsi(CArchive& ar)
{
    for (GListLevel& l : m_levels) {
        l.m_font.LoadAnsi(ar);
        UINT defined = 0;
        ar >> defined;
        if (defined <= 1)
            m_bDefined = BYTE(defined);
        l.m_para.Load(ar);
        BYTE text[16];
        ar.EnsureRead(text, sizeof text);
        AnsiBytesToText(text, sizeof text, l.m_szPrefix);
        ar.EnsureRead(text, sizeof text);
        AnsiBytesToText(text, sizeof text, l.m_szSuffix);
        BYTE bullet = 0;
        ar >> l.m_nKind >> bullet >> l.m_nStart >> l.m_nStep >> l.m_bShowPrevious >> l.m_nNumberAlign >>
            l.m_nNumberIndent >> l.m_nNumberGap >> l.m_nNumberValue3 >> l.m_nNumberValue4;
        // Preset to the byte's own value, which remains if the conversion fails.
        char16_t wide = bullet;
        const char c = char(bullet);
        MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1);
        l.m_chBullet = wide;
        MendOldBullet(l);
    }
}

void GListFormat::LoadLegacy(CArchive& ar)
{
    for (GListLevel& target : m_levels) {
        BYTE r[GListLevel::LegacyRecordSize];
        ar.EnsureRead(r, sizeof r);
        auto i16 = [&](size_t at) { return SHORT(r[at] | (r[at + 1] << 8)); };
        // A fresh level gives defaults to what the record doesn't set, and nothing of the target's
        // old content survives the assignment at the end.
        GListLevel l;
        l.m_font.FromLegacyRecord(std::span<const BYTE, GFontStyle::LegacyRecordSize>(r, GFontStyle::LegacyRecordSize));
        l.m_para.FromLegacyRecord(std::span<const BYTE, GParaStyle::LegacyRecordSize>(r + 48, GParaStyle::LegacyRecordSize));
        AnsiBytesToText(r + 130, 16, l.m_szPrefix);
        AnsiBytesToText(r + 146, 16, l.m_szSuffix);
        l.m_nKind = r[162];
        l.m_nStart = i16(163);
        l.m_nStep = i16(165);
        l.m_bShowPrevious = r[167];
        l.m_chBullet = 42;
        // The alignment is stored one higher than it is used here. W is the room for the number
        // and G the gap, negative when the record gives none.
        const int A = int(r[169]) - 1;
        const SHORT W = i16(170);
        const SHORT G = i16(172);
        l.m_nNumberAlign = BYTE(A);
        l.m_nNumberGap = G;
        if (G < 0) {
            if (A == 0) {
                l.m_nNumberIndent = 0;
                l.m_nNumberGap = W;
            } else if (A == 1) {
                // Centred numbers split the room evenly: W 100 gives 50 and 50.
                l.m_nNumberIndent = SHORT(W / 2);
                l.m_nNumberGap = SHORT(W / 2);
            } else {
                l.m_nNumberIndent = W;
            }
        } else if (A == 0) {
            l.m_nNumberIndent = 0;
            l.m_nNumberGap = W;
        } else {
            // Indent and gap together make up W: W 100 and G 30 give 70 and 30. A gap of W or more
            // leaves no indent rather than a negative one.
            l.m_nNumberIndent = G < W ? SHORT(W - G) : SHORT(0);
        }
        l.m_nNumberValue3 = 10;
        l.m_nNumberValue4 = 0;
        target = l;
    }
}
