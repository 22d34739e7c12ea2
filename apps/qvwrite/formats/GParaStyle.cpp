/*
 * Combines, compares, describes and serialises paragraph formats whose attributes may be unset.
 * Indents, spacings and tab stops carry a defined flag beside the value, while alignment,
 * direction, line rule and widow control use 0 for unset. Merge and Intersect work on these marks:
 * one lays set attributes over a format, the other unsets what differs. Store and Load must keep
 * the same field order and filler bytes, and FromLegacyRecord reads a more tightly packed layout.
 */
#include "apps/qvwrite/formats/GParaStyle.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/CString.h"

#include <cstring>

// With 0 the format starts with defined defaults. Another argument skips them and just resets the
// tabs.
GParaStyle::GParaStyle(int unset)
{
    if (unset == 0) {
        m_nLeftIndent = {0, 1};
        m_nRightIndent = {0, 1};
        m_nFirstIndent = {127, 1};
        m_fLineSpacing = 1.0f;
        m_bLineSpacingDefined = 1;
        m_nLineHeight = {0, 1};
        m_nSpaceBefore = {0, 1};
        m_nSpaceAfter = {0, 1};
        m_nAlign = 1;
    }
    m_tabs.Reset();
}

// Delegating with 0 has already marked the line spacing as defined, so its value alone is
// replaced.
GParaStyle::GParaStyle(SHORT left, SHORT first, float lineSpacing) : GParaStyle(0)
{
    m_nLeftIndent = {left, 1};
    m_nFirstIndent = {first, 1};
    m_fLineSpacing = lineSpacing;
}

void GParaStyle::Merge(const GParaStyle& s)
{
    // Value and flag are copied together, and an attribute the source leaves undefined keeps what
    // it had here.
    for (auto [to, from] : {std::pair{&m_nLeftIndent, &s.m_nLeftIndent}, {&m_nRightIndent, &s.m_nRightIndent},
                            {&m_nFirstIndent, &s.m_nFirstIndent}, {&m_nLineHeight, &s.m_nLineHeight},
                            {&m_nSpaceBefore, &s.m_nSpaceBefore}, {&m_nSpaceAfter, &s.m_nSpaceAfter}})
        if (from->defined)
            *to = *from;
    if (s.m_bLineSpacingDefined) {
        m_fLineSpacing = s.m_fLineSpacing;
        m_bLineSpacingDefined = s.m_bLineSpacingDefined;
    }
    if (s.m_nAlign)
        m_nAlign = s.m_nAlign;
    if (s.m_nDirection)
        m_nDirection = s.m_nDirection;
    if (s.m_nLineRule)
        m_nLineRule = s.m_nLineRule;
    if (s.m_nWidowControl)
        m_nWidowControl = s.m_nWidowControl;
    // Tabs don't follow the rule above: the source's whole set replaces this one, even when it
    // defines no stop.
    m_tabs = s.m_tabs;
    m_tabs.Sort();
}

// Flags are cleared here but not set, so the common format of several paragraphs can be built by
// starting from a copy of the first and intersecting it with the others. Left indents 127, 127 and
// 254 end undefined, and further calls don't bring the flag back.
void GParaStyle::Intersect(const GParaStyle& o)
{
    for (auto [a, b] : {std::pair{&m_nLeftIndent, &o.m_nLeftIndent}, {&m_nRightIndent, &o.m_nRightIndent},
                        {&m_nFirstIndent, &o.m_nFirstIndent}, {&m_nLineHeight, &o.m_nLineHeight},
                        {&m_nSpaceBefore, &o.m_nSpaceBefore}, {&m_nSpaceAfter, &o.m_nSpaceAfter}})
        if (a->value != b->value)
            a->defined = 0;
    if (m_fLineSpacing != o.m_fLineSpacing)
        m_bLineSpacingDefined = 0;
    if (m_nAlign != o.m_nAlign)
        m_nAlign = 0;
    if (m_nDirection != o.m_nDirection)
        m_nDirection = 0;
    if (m_nLineRule != o.m_nLineRule)
        m_nLineRule = 0;
    if (m_nWidowControl != o.m_nWidowControl)
        m_nWidowControl = 0;
    // Stops are compared by index, so the same stop at another index counts as different.
    for (int i = 0; i < TabStops::Count; ++i)
        if (m_tabs[i].kind != o.m_tabs[i].kind || m_tabs[i].pos != o.m_tabs[i].pos)
            m_tabs[i].defined = 0;
}

BOOL GParaStyle::IsEqual(const GParaStyle& o, BOOL withTabs) const
{
    auto same = [](const ParaValue& a, const ParaValue& b) {
        // The value of an undefined attribute is ignored: {5, 0} equals {9, 0}. The flags must
        // match as numbers, so 1 and 0xFF differ although both mean defined.
        return a.defined == b.defined && (!a.defined || a.value == b.value);
    };
    if (!same(m_nLeftIndent, o.m_nLeftIndent) || !same(m_nRightIndent, o.m_nRightIndent) ||
        !same(m_nFirstIndent, o.m_nFirstIndent) || !same(m_nLineHeight, o.m_nLineHeight) ||
        !same(m_nSpaceBefore, o.m_nSpaceBefore) || !same(m_nSpaceAfter, o.m_nSpaceAfter))
        return FALSE;
    if (m_bLineSpacingDefined != o.m_bLineSpacingDefined || (m_bLineSpacingDefined && m_fLineSpacing != o.m_fLineSpacing))
        return FALSE;
    if (m_nAlign != o.m_nAlign || m_nDirection != o.m_nDirection || m_nLineRule != o.m_nLineRule ||
        m_nWidowControl != o.m_nWidowControl)
        return FALSE;
    return !withTabs || m_tabs.m_stops == o.m_tabs.m_stops;
}

void GParaStyle::Describe(CString& out) const
{
    auto load = [](UINT id) {
        CString s;
        s.LoadString(id);
        return s;
    };
    out = load(3814);
    out += u": ";
    static constexpr UINT kAlign[] = {14930, 14895, 14889, 14899, 14894};
    // Load doesn't check the range of the alignment, so a value above 4 gets the text for unset
    // instead of reading past the table.
    out += load(m_nAlign <= 4 ? kAlign[m_nAlign] : 14930);
    const std::pair<const ParaValue*, UINT> items[] = {{&m_nFirstIndent, 14892}, {&m_nLeftIndent, 14895},
                                                       {&m_nRightIndent, 14899}, {&m_nSpaceBefore, 14886},
                                                       {&m_nSpaceAfter, 14885}};
    for (auto [v, id] : items) {
        // Negative values, such as the -1 that GListLevel::Init puts in the right indent, are left
        // out like undefined ones.
        if (!v->defined || v->value < 0)
            continue;
        out += u", ";
        out += load(id);
        out += u"=";
        // Values are kept in hundredths: 250 is passed on as 2.5.
        out += FormatCmOrInch(float(v->value / 100.0)).c_str();
    }
}

void GParaStyle::Store(CArchive& ar) const
{
    auto pair = [&](const ParaValue& v) { ar << v.value << v.defined << BYTE(0); };
    pair(m_nLeftIndent);
    pair(m_nRightIndent);
    pair(m_nFirstIndent);
    // Three filler bytes follow the one-byte flag; Load skips the same number.
    ar << m_fLineSpacing << m_bLineSpacingDefined << BYTE(0) << BYTE(0) << BYTE(0);
    pair(m_nLineHeight);
    pair(m_nSpaceBefore);
    pair(m_nSpaceAfter);
    ar << m_nAlign << BYTE(0);
    // The byte after a stop's kind holds its leader; files from before leaders have 0 there.
    for (const TabStop& t : m_tabs.m_stops)
        ar << t.kind << t.leader << t.pos << t.defined << BYTE(0);
    ar << WORD(0);
}

void GParaStyle::Load(CArchive& ar)
{
    BYTE filler = 0;
    auto pair = [&](ParaValue& v) { ar >> v.value >> v.defined >> filler; };
    pair(m_nLeftIndent);
    pair(m_nRightIndent);
    pair(m_nFirstIndent);
    ar >> m_fLineSpacing >> m_bLineSpacingDefined >> filler >> filler >> filler;
    pair(m_nLineHeight);
    pair(m_nSpaceBefore);
    pair(m_nSpaceAfter);
    ar >> m_nAlign >> filler;
    for (TabStop& t : m_tabs.m_stops) {
        ar >> t.kind >> t.leader >> t.pos >> t.defined >> filler;
        // A leader beyond the known range falls back to 0, the value older files have.
        if (t.leader > TabStops::MaxLeader)
            t.leader = 0;
    }
    WORD tail = 0;
    // The closing word is unused but must be consumed, or the caller's next read, the list prefix
    // in GListFormat::Load, would start two bytes early.
    ar >> tail;
}

// The values here are three bytes long, two for the number and one for the flag, without filler.
// The record has no space before or after, direction, line rule or widow control; those keep their
// present values.
void GParaStyle::FromLegacyRecord(std::span<const BYTE, LegacyRecordSize> r)
{
    auto i16 = [&](size_t at) { return SHORT(r[at] | (r[at + 1] << 8)); };
    m_nLeftIndent = {i16(0), r[2]};
    m_nRightIndent = {i16(3), r[5]};
    m_nFirstIndent = {i16(6), r[8]};
    std::memcpy(&m_fLineSpacing, r.data() + 9, 4); // little-endian IEEE single, as on every host we build for
    m_bLineSpacingDefined = r[13];
    m_nLineHeight = {i16(14), r[16]};
    m_nAlign = r[17];
    for (int i = 0; i < TabStops::Count; ++i) {
        const size_t at = 18 + size_t(i) * 4;
        // A stop takes four bytes, so stop 2 starts at 26: kind at 26, position at 27 and 28, flag
        // at 29. The kind is stored one higher than it is used, so 1 becomes 0.
        m_tabs[i] = TabStop{BYTE(r[at] - 1), i16(at + 1), r[at + 3]};
    }
}
