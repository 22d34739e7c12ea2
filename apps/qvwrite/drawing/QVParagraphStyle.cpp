/*
 * Stores one paragraph's formatting and translates it both ways: setters turn twips and filter
 * codes into the tenths of a millimetre and codes of the held format, and getters turn them back.
 * Tabs, indents, alignment and spacing live in the GParaStyle, while shading, borders, numbering
 * and page break sit in members beside it. The IWParagraphStyle methods pass the stored records
 * through raw pointers without conversion, so both sides work on the same state. Null output
 * pointers are skipped without an error.
 */
#include "apps/qvwrite/drawing/QVParagraphStyle.h"

#include "apps/qvwrite/drawing/ImpExRegistration.h"
#include "apps/qvwrite/formats/GParaStyle.h"

#include <algorithm>
#include <cstring>

namespace {

// Values the format keeps in 16 bits; 32000 stays the mark of a free tab slot.
SHORT ToShort(LONG tenths) { return SHORT(std::clamp<LONG>(tenths, -32767, 31999)); }

// Converts first and clamps after, so a large input stops at a limit instead of wrapping in the
// cast: 1440 twips give 254, while 200000 twips would be 35278 and become 31999.
SHORT FromTwips(LONG twips) { return ToShort(impex::TwipsToTenthMm(twips)); }

} // namespace

CQVParagraphStyle::CQVParagraphStyle() : m_format(std::make_unique<GParaStyle>(0))
{
    // Set outright, so the starting indent does not depend on what the GParaStyle constructor
    // leaves there.
    m_format->m_nFirstIndent.value = 0;
}

// ATL calls FinalRelease before destruction as well; the second call finds a null pointer and does
// nothing.
CQVParagraphStyle::~CQVParagraphStyle() { FinalRelease(); }

void CQVParagraphStyle::FinalRelease()
{
    if (m_pNumbering) {
        m_pNumbering->Release();
        m_pNumbering = nullptr;
    }
}

HRESULT WINAPI CQVParagraphStyle::UpdateRegistry(BOOL bRegister)
{
    return impex::UpdateClassRegistry(impex::ClassRegistration{&CLSID_QVParagraphStyle, u"QVParagraphStyle",
                                                                u"Orvanta.QVParagraphStyle", impex::LibQVWrite,
                                                                false, true},
                                      bRegister);
}

// Alignment 4 is not a kind of stop: it sets the default tab space and leaves the tab table alone.
// The leader argument is ignored, and GetTab reports 0 for it.
STDMETHODIMP CQVParagraphStyle::AddTab(LONG lPos, LONG tbAlign, LONG)
{
    const SHORT pos = FromTwips(lPos);
    if (tbAlign == 4) {
        m_nDefaultTabSpace = pos;
        return S_OK;
    }
    // Indexed by the filter's alignment code; Aligns in GetTab is the inverse table, so the two
    // must change together. Code 1 is stored as kind 2 and read back as 1.
    static constexpr BYTE Kinds[] = {0, 2, 3, 1};
    TabStop stop;
    // An alignment outside 0 to 3 falls back to kind 0, which also keeps the table index in range.
    stop.kind = tbAlign >= 0 && tbAlign < 4 ? Kinds[tbAlign] : 0;
    stop.pos = pos;
    stop.defined = 1;
    m_format->m_tabs.FindOrAdd(stop);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::ClearAllTabs()
{
    m_format->m_tabs.Clear();
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetAlignment(LONG* pValue)
{
    if (pValue) {
        // Inverse of the mapping in SetAlignment: stored 2, 3 and 4 become 3, 1 and 2, and any
        // other stored value reads as 0.
        const BYTE a = m_format->m_nAlign;
        *pValue = a == 2 ? 3 : a == 3 ? 1 : a == 4 ? 2 : 0;
    }
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetFirstLineIndent(LONG* pValue)
{
    // Subtracts the left indent because the stored first indent is a position: 127 with a left
    // indent of 254 gives -127, a hanging indent of -720 twips.
    if (pValue)
        *pValue = impex::TenthMmToTwips(m_format->m_nFirstIndent.value - m_format->m_nLeftIndent.value);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetLeftIndent(LONG* pValue)
{
    if (pValue)
        *pValue = impex::TenthMmToTwips(m_format->m_nLeftIndent.value);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetLineSpacing(LONG* pils, LONG* pnilsValue, LONG* pls, LONG* pnlsValue)
{
    LONG kind = WIE_INTERLINE_SPACE_PROP;
    LONG value = 0;
    // The line height counts only while the proportional factor is exactly 1; with any other
    // factor, or a height of 0, the spacing is reported as a proportion.
    if (m_format->m_fLineSpacing == 1.0f && m_format->m_nLineHeight.value != 0) {
        value = impex::TenthMmToTwips(m_format->m_nLineHeight.value);
        // A height that converts to less than one twip, negative ones included, is reported as
        // spacing switched off.
        kind = value < 1 ? WIE_INTERLINE_SPACE_OFF : WIE_INTERLINE_SPACE_FIX;
    } else {
        // The factor goes out in percent, so 1.5 becomes 150; the cast drops any fraction.
        value = LONG(m_format->m_fLineSpacing * 100.0f);
    }
    if (pils)
        *pils = kind;
    if (pnilsValue)
        *pnilsValue = value;
    // The second pair of values has no stored counterpart, so callers get automatic spacing and 0
    // whatever SetLineSpacing received in ls.
    if (pls)
        *pls = WIE_LINE_SPACE_AUTO;
    if (pnlsValue)
        *pnlsValue = 0;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetPageBreak(LONG* pValue)
{
    if (pValue)
        *pValue = m_nPageBreak;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetRightIndent(LONG* pValue)
{
    if (pValue)
        *pValue = impex::TenthMmToTwips(m_format->m_nRightIndent.value);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetSpaceAfter(LONG* pValue)
{
    if (pValue)
        *pValue = m_format->m_nSpaceAfter.defined ? impex::TenthMmToTwips(m_format->m_nSpaceAfter.value) : 0;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetSpaceBefore(LONG* pValue)
{
    if (pValue)
        *pValue = m_format->m_nSpaceBefore.defined ? impex::TenthMmToTwips(m_format->m_nSpaceBefore.value) : 0;
    return S_OK;
}

// Reads one slot of the fixed tab table. An index out of range returns S_FALSE with the outputs
// untouched, while a free slot returns S_FALSE with them zeroed, so callers should skip on S_FALSE
// and not stop at the first one.
STDMETHODIMP CQVParagraphStyle::GetTab(LONG lTab, LONG* ptbPos, LONG* ptbAlign, LONG* ptbLeader)
{
    if (lTab < 0 || lTab >= TabStops::Count)
        return S_FALSE;
    const TabStop& stop = m_format->m_tabs[int(lTab)];
    if (stop.pos == TabStops::Free) {
        for (LONG* out : {ptbPos, ptbAlign, ptbLeader})
            if (out)
                *out = 0;
        return S_FALSE;
    }
    static constexpr LONG Aligns[] = {0, 3, 1, 2};
    if (ptbPos)
        *ptbPos = impex::TenthMmToTwips(stop.pos);
    // Kinds beyond the table can arrive through SetGParaStyle, which copies a format unchecked,
    // hence the bound before indexing.
    if (ptbAlign)
        *ptbAlign = stop.kind < 4 ? Aligns[stop.kind] : 0;
    if (ptbLeader)
        *ptbLeader = 0;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetTabCount(LONG* pValue)
{
    // Counts the slots, free ones included, and not the stops in use; it is the upper bound for a
    // loop over GetTab.
    if (pValue)
        *pValue = TabStops::Count;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetNumbering(IQVNumberingStyle** ppValue)
{
    // The caller receives its own reference and must release it. With no numbering set, *ppValue
    // is not written, so it should be null before the call.
    if (ppValue && m_pNumbering) {
        m_pNumbering->AddRef();
        *ppValue = m_pNumbering;
    }
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetNumberingLevel(LONG* pnValue, LONG* pbStart)
{
    if (pnValue)
        *pnValue = m_nLevel;
    if (pbStart)
        *pbStart = m_bStart;
    return S_OK;
}

// Reduces the shade record to one colour: -1 for no shade, the colour itself for a solid one, and
// otherwise a mix of its two colours.
STDMETHODIMP CQVParagraphStyle::GetShadingColor(LONG* pValue)
{
    if (!pValue)
        return S_OK;
    if (m_shade.present == 0) {
        *pValue = -1;
    } else if (m_shade.present == -1) {
        *pValue = m_shade.colour;
    } else {
        const int p = m_shade.percentage;
        // Mixes one 8-bit channel by percentage, in integers: 200 against 100 at 25 percent gives
        // (5000 + 7500) / 100 = 125. The three channels are computed apart so that no carry runs
        // from one into the next.
        auto channel = [&](int shift) {
            const int c = (DWORD(m_shade.colour) >> shift) & 0xFF, o = (DWORD(m_shade.other) >> shift) & 0xFF;
            return DWORD((c * p + o * (100 - p)) / 100) & 0xFF;
        };
        *pValue = LONG(channel(0) | (channel(8) << 8) | (channel(16) << 16));
    }
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetBorders(WIE_TableBorder* LeftBorder, WIE_TableBorder* TopBorder,
                                           WIE_TableBorder* RightBorder, WIE_TableBorder* BottomBorder)
{
    const struct {
        WIE_TableBorder* out;
        int side;
        INT bit;
    } sides[] = {{LeftBorder, Left, 1}, {TopBorder, Top, 4}, {RightBorder, Right, 2}, {BottomBorder, Bottom, 8}};
    for (const auto& s : sides) {
        if (!s.out)
            continue;
        // A side outside the mask gets only nColor = -1; its widths and distance keep what the
        // caller had there.
        if (!(m_nSideMask & s.bit)) {
            s.out->nColor = -1;
            continue;
        }
        s.out->nColor = m_sides[s.side].colour;
        // The width comes back wholly as the outer width, since SetBorders merges both widths into
        // one code. The distance is reported as 0 and not as the stored average.
        s.out->nOutWidth = impex::WidthCodeToTwips(m_sides[s.side].width);
        s.out->nInWidth = 0;
        s.out->nDistance = 0;
    }
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetAlignment(LONG nValue)
{
    // Codes 1, 2 and 3 are stored as 3, 4 and 2; every other value becomes 1, which GetAlignment
    // reads back as 0.
    m_format->m_nAlign = nValue == 1 ? 3 : nValue == 2 ? 4 : nValue == 3 ? 2 : 1;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetIndents(LONG First, LONG Left, LONG Right)
{
    // All three indents are clamped separately. With Left 1440 and First -720 the format holds 254
    // and 127.
    m_format->m_nLeftIndent.value = FromTwips(Left);
    m_format->m_nRightIndent.value = FromTwips(Right);
    // The filter's first-line indent is relative to the left indent (as GetFirstLineIndent
    // answers); the format keeps a position measured like the left indent.
    m_format->m_nFirstIndent.value = FromTwips(Left + First);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetLineSpacing(LONG ils, LONG nilsValue, LONG ls, LONG nlsValue)
{
    // Both values are reset first, so a height or factor from an earlier call cannot outlive a
    // change of mode.
    m_format->m_nLineHeight.value = 0;
    m_format->m_fLineSpacing = 1.0f;
    if (ils == 1)
        m_format->m_fLineSpacing = float(nilsValue) / 100.0f;
    else if (ils == 2)
        m_format->m_nLineHeight.value = FromTwips(nilsValue);
    // Runs last, so a height given through ls replaces the one that ils 2 has just stored.
    if (ls == 1 || ls == 2)
        m_format->m_nLineHeight.value = FromTwips(nlsValue);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetPageBreak(LONG nValue)
{
    m_nPageBreak = nValue;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetSpaceAfter(LONG nValue)
{
    m_format->m_nSpaceAfter.value = FromTwips(nValue);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetSpaceBefore(LONG nValue)
{
    m_format->m_nSpaceBefore.value = FromTwips(nValue);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetNumbering(IQVNumberingStyle* pNS)
{
    if (pNS == m_pNumbering)
        return S_OK;
    // The new reference is taken before the old one is dropped, in case the old object holds the
    // last reference to the new one. Null is allowed and clears the numbering.
    if (pNS)
        pNS->AddRef();
    if (m_pNumbering)
        m_pNumbering->Release();
    m_pNumbering = pNS;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetNumberingLevel(LONG nValue, LONG bStart)
{
    m_nLevel = nValue;
    m_bStart = bStart;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetShadingColor(LONG nValue)
{
    // The value -1 means no shade. Any other colour is marked solid, and GetShadingColor then
    // returns it without mixing.
    m_shade.present = nValue != -1 ? -1 : 0;
    m_shade.other = -1;
    m_shade.colour = nValue;
    m_shade.percentage = 100;
    return S_OK;
}

// Stores the visible sides and merges each one's two widths into a width code. The single distance
// kept for the paragraph is the average over those sides.
STDMETHODIMP CQVParagraphStyle::SetBorders(WIE_TableBorder LeftBorder, WIE_TableBorder TopBorder,
                                           WIE_TableBorder RightBorder, WIE_TableBorder BottomBorder)
{
    const struct {
        const WIE_TableBorder* in;
        int side;
        INT bit;
    } sides[] = {{&LeftBorder, Left, 1}, {&TopBorder, Top, 4}, {&RightBorder, Right, 2}, {&BottomBorder, Bottom, 8}};
    LONGLONG distance = 0;
    int count = 0;
    for (const auto& s : sides) {
        if (s.in->nColor == -1) {
            // Only the mask bit is cleared; the old side record stays in m_sides, so readers have
            // to check the mask before using it.
            m_nSideMask &= ~s.bit;
            continue;
        }
        m_nSideMask |= s.bit;
        // Each 20 twips is one step, counted from 0: 30 + 10 gives code 1, a sum below 40 ends at
        // 0, and 200 would be 9 and is held at 8. The sum is taken in 64 bits so that large widths
        // cannot overflow.
        const LONGLONG width = (LONGLONG(s.in->nOutWidth) + s.in->nInWidth) / 20 - 1;
        m_sides[s.side] = Side{INT(s.in->nColor), 0, INT(std::clamp<LONGLONG>(width, 0, 8))};
        distance += impex::TwipsToTenthMm(s.in->nDistance);
        ++count;
    }
    // Sides without a border do not count, so distances 10 and 20 on two sides average 15; the
    // check avoids dividing by zero when no side has a border.
    m_nDistance = count ? INT(distance / count) : 0;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetGParaStyle(void** ppValue)
{
    // The pointer is borrowed: it lives as long as this object, and writes through it change the
    // format directly.
    if (ppValue)
        *ppValue = m_format.get();
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetDefaultTabSpace(LONG* pValue)
{
    if (pValue)
        *pValue = m_nDefaultTabSpace;
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::GetShadeStyle(void** ppValue)
{
    if (ppValue)
        *ppValue = &m_shade;
    return S_OK;
}

// Fills a BorderSpec supplied by the caller. The side records are copied even where the mask bit
// is clear, so the reader must go by spec.sides.
STDMETHODIMP CQVParagraphStyle::GetGBorder(INT Pos1, INT Pos2, void* pValue)
{
    if (!pValue)
        return S_OK;
    auto& spec = *static_cast<impex::BorderSpec*>(pValue);
    spec.start = Pos1;
    spec.end = Pos2;
    spec.distance = m_nDistance;
    spec.sides = m_nSideMask;
    // Pairs each target array with its own side by name, because the order used here differs from
    // the index order of m_sides.
    const struct {
        INT* to;
        int side;
    } order[] = {{spec.top, Top}, {spec.bottom, Bottom}, {spec.left, Left}, {spec.right, Right}};
    for (const auto& o : order) {
        o.to[0] = m_sides[o.side].colour;
        o.to[1] = m_sides[o.side].zero;
        o.to[2] = m_sides[o.side].width;
    }
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetGParaStyle(void* pValue)
{
    // Copies into the existing object instead of swapping it, so pointers handed out by
    // GetGParaStyle stay valid. Shading, borders, numbering and default tab space are not touched.
    if (pValue)
        *m_format = *static_cast<const GParaStyle*>(pValue);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetCShade(void* pValue)
{
    if (pValue)
        m_shade = *static_cast<const impex::ShadeRecord*>(pValue);
    return S_OK;
}

STDMETHODIMP CQVParagraphStyle::SetCBorderStyle(void* pValue, LONG lFlags)
{
    if (!pValue)
        return S_OK;
    // The flags are taken over as the whole mask, with the bits GetBorders tests: 1 left, 2 right,
    // 4 top, 8 bottom. The stored distance stays as it was.
    m_nSideMask = INT(lFlags);
    const INT* words = static_cast<const INT*>(pValue);
    // This order is the layout of the incoming array: words 0 to 2 are left, 3 to 5 right, 6 to 8
    // top, 9 to 11 bottom.
    for (int side : {Left, Right, Top, Bottom}) {
        m_sides[side] = Side{words[0], words[1], words[2]};
        words += 3;
    }
    return S_OK;
}

// Slots the exchange keeps for filters but the word processor has no value for.
STDMETHODIMP CQVParagraphStyle::DeleteTab(LONG) { return S_OK; }
// The getters in this group write nothing and still return S_OK, so success does not tell a caller
// that its variable was filled.
STDMETHODIMP CQVParagraphStyle::GetDuplicate(IQVParagraphStyle**) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetHyphenation(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetKeepTogether(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetKeepWithNext(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetListAlignment(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetListLevelIndex(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetListStart(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetListTab(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetListType(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetNoLineNumber(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetStyle(BSTR*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::GetWidowControl(LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::IsEqual(IQVParagraphStyle*, LONG*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::Reset() { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetDuplicate(IQVParagraphStyle*) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetHyphenation(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetKeepTogether(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetKeepWithNext(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetListAlignment(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetListLevelIndex(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetListStart(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetListTab(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetListType(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetNoLineNumber(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetRightIndent(LONG) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetStyle(BSTR) { return S_OK; }
STDMETHODIMP CQVParagraphStyle::SetWidowControl(LONG) { return S_OK; }
// AddTab stores each stop at once, so nothing is left to do when the last one has arrived.
STDMETHODIMP CQVParagraphStyle::OnAllTabsAdded() { return S_OK; }
