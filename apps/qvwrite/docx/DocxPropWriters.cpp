#include "apps/qvwrite/docx/DocxPropWriters.h"

#include "apps/qvwrite/docx/DocxConvert.h"
#include "apps/qvwrite/docx/DocxTableRecords.h"

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"

#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Value.h"

#include "oxcomplex/wml_ct.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <string>
#include <vector>

namespace wml = msox::ooxml::wml::_2006::main;

namespace docx {

void WriteTblWidth(const DocxTableWidth& width, wml::C_CT_TblWidth* e)
{
    if (!e)
        return;
    // The binding keeps the number as a fraction of 100000; the type as its literal's place
    // (nil 1, pct 2, dxa 3, auto 4).
    xmlbind::percent_value w;
    w.fraction = double(width.w / 100000) / 100000.0;
    e->set_w(xmlbind::opt_percent(w));
    e->set_type(xmlbind::opt_u32(std::uint32_t(width.type >= 0 && width.type <= 2 ? width.type + 1 : 4)));
}

DocxTableWidth TwipsWidth(std::int64_t twips)
{
    return DocxTableWidth{twips * 100000, 2};
}

namespace {

// Enumeration values are the 1-based positions of their literals.
constexpr std::uint32_t kVertSuperscript = 2, kVertSubscript = 3, kVertBaseline = 1;
constexpr std::uint32_t kUnderlineSingle = 1, kUnderlineWords = 2, kUnderlineNone = 18;
constexpr std::uint32_t kJcCenter = 2, kJcBoth = 4, kJcLeft = 11, kJcRight = 12;
constexpr std::uint32_t kTabStart = 2, kTabCenter = 3, kTabEnd = 4, kTabDecimal = 5;
constexpr std::uint32_t kLineAuto = 1, kLineExact = 2, kLineAtLeast = 3;

std::int64_t RoundHalfAway(double v)
{
    return std::int64_t(v < 0 ? v - 0.5 : v + 0.5);
}

// 2 when the effect is not set at all.
int Effect(const GFontStyle& f, WORD bit)
{
    return f.GetEffect(bit);
}

// The size the file gives: small capitals typed in lower case stand reduced, and the file keeps
// the size they were reduced from (of two that reduce alike, the whole points).
std::int32_t WrittenHalfPoints(const GFontStyle& f)
{
    const std::int32_t shown = Mm10ToHalfPoints(f.m_nSize);
    if (f.GetEffect(GFontStyle::SmallCapsLower) != 1 || f.GetEffect(GFontStyle::SmallCaps) != 1)
        return shown;
    return GFontStyle::SmallCapsFullHalfPoints(shown);
}

struct RunSizes {
    std::optional<std::int32_t> sz, szCs;
};

// The sizes of both kinds of script: those the file gave while the format still shows the size
// they gave (a complex-script size of its own, or none, stays so), else the format's for both.
// Text that showed the complex-script size goes out at it for both: a save writes no
// right-to-left runs, and their spaces and digits would take the other size when read again.
RunSizes SizesOf(const GFontStyle& f)
{
    if (f.m_nSize <= 0)
        return {};
    const std::int32_t shown = std::max(2, WrittenHalfPoints(f));
    const bool complexShown = f.m_nFileComplexHalfPoints > 0 && shown == f.m_nFileComplexHalfPoints &&
                              shown != f.m_nFileHalfPoints;
    if (f.KeepsFileSizes() && !complexShown && (f.m_nFileHalfPoints > 0 || f.m_nFileComplexHalfPoints > 0)) {
        RunSizes kept;
        if (f.m_nFileHalfPoints > 0)
            kept.sz = f.m_nFileHalfPoints;
        if (f.m_nFileComplexHalfPoints > 0)
            kept.szCs = f.m_nFileComplexHalfPoints;
        return kept;
    }
    return {shown, shown};
}

template <class RPr>
bool WriteRun(RPr* r, const GFontStyle& f, const GFontStyle* base)
{
    bool wrote = false;
    const std::u16string face = f.GetFaceName();
    if (!face.empty() && (!base || face != std::u16string(base->GetFaceName()))) {
        auto* fonts = r->new_rFonts();
        for (auto set : {&wml::C_CT_Fonts::set_ascii, &wml::C_CT_Fonts::set_hAnsi, &wml::C_CT_Fonts::set_eastAsia,
                         &wml::C_CT_Fonts::set_cs})
            (fonts->*set)(xmlbind::opt_string(face));
        wrote = true;
    }
    // Toggles: on where the base is not, and off against a base that has them on.
    auto toggle = [&](WORD bit, auto make) {
        const int mine = Effect(f, bit);
        if (mine > 1)
            return;
        const int theirs = base ? Effect(*base, bit) : 0;
        if (mine == 1 && theirs != 1) {
            make(); // present without val: on
            wrote = true;
        } else if (mine == 0 && theirs == 1) {
            make()->set_val(xmlbind::opt_bool(false));
            wrote = true;
        }
    };
    // Bold and italic stand for the complex scripts too: right-to-left text read them from bCs
    // and iCs, and came back plain.
    toggle(GFontStyle::Bold, [&] { return r->new_b(); });
    toggle(GFontStyle::Bold, [&] { return r->new_bCs(); });
    toggle(GFontStyle::Italic, [&] { return r->new_i(); });
    toggle(GFontStyle::Italic, [&] { return r->new_iCs(); });
    toggle(GFontStyle::StrikeOut, [&] { return r->new_strike(); });
    if (f.m_crColor != GFontStyle::AutoColour || (base && base->m_crColor != GFontStyle::AutoColour)) {
        if (!base || f.m_crColor != base->m_crColor) {
            xmlbind::hex_color c;
            if (f.m_crColor == GFontStyle::AutoColour) {
                c.automatic = true;
            } else {
                const COLORREF v = f.m_crColor;
                c.rgb = (std::uint32_t(GetRValue(v)) << 16) | (std::uint32_t(GetGValue(v)) << 8) | GetBValue(v);
            }
            r->new_color()->set_val(xmlbind::opt_hexcolor(c));
            wrote = true;
        }
    }
    toggle(GFontStyle::AllCaps, [&] { return r->new_caps(); });
    toggle(GFontStyle::SmallCaps, [&] { return r->new_smallCaps(); });
    const RunSizes own = SizesOf(f);
    const RunSizes baseSizes = base ? SizesOf(*base) : RunSizes{};
    if (own.sz && (!base || own.sz != baseSizes.sz)) {
        r->new_sz()->set_val(xmlbind::opt_i32(*own.sz));
        wrote = true;
    }
    if (own.szCs && (!base || own.szCs != baseSizes.szCs)) {
        r->new_szCs()->set_val(xmlbind::opt_i32(*own.szCs));
        wrote = true;
    }
    // A highlight where the base has another; none against a base that has one.
    COLORREF mark = 0, baseMark = 0;
    const bool marked = f.HighlightColour(mark) && HighlightCode(mark) < 16;
    const bool baseMarked = base && base->HighlightColour(baseMark);
    if ((marked && (!baseMarked || mark != baseMark)) || (!marked && baseMarked && f.m_crHighlight == GFontStyle::NoHighlight)) {
        r->new_highlight()->set_val(xmlbind::opt_u32(std::uint32_t(marked ? HighlightCode(mark) : 16) + 1));
        wrote = true;
    }
    const int under = Effect(f, GFontStyle::Underline);
    if (under <= 1) {
        auto words = [](const GFontStyle& s) { return s.m_nUnderlineKind == GFontStyle::UnderlineWords; };
        const int theirs = base ? Effect(*base, GFontStyle::Underline) : 0;
        if (under != (theirs == 1 ? 1 : 0) || (under && words(f) != (base && words(*base)))) {
            r->new_u()->set_val(xmlbind::opt_u32(!under ? kUnderlineNone : words(f) ? kUnderlineWords : kUnderlineSingle));
            wrote = true;
        }
    }
    auto vert = [](const GFontStyle& s) {
        return s.GetEffect(GFontStyle::Superscript) == 1 ? kVertSuperscript
               : s.GetEffect(GFontStyle::Subscript) == 1 ? kVertSubscript
                                                         : kVertBaseline;
    };
    const std::uint32_t mine = vert(f);
    const std::uint32_t theirs = base ? vert(*base) : kVertBaseline;
    if (mine != theirs) {
        r->new_vertAlign()->set_val(xmlbind::opt_u32(mine));
        wrote = true;
    }
    return wrote;
}

template <class PPr>
bool WritePara(PPr* p, const GParaStyle& f, const GParaStyle* base)
{
    bool wrote = false;
    auto differs = [&](const ParaValue GParaStyle::*member) {
        return (f.*member).defined && (!base || !(base->*member).defined || (base->*member).value != (f.*member).value);
    };
    // Tabs come before spacing, indents and alignment in the element's order.
    std::vector<TabStop> stops;
    for (int i = 0; i < TabStops::Count; ++i)
        if (f.m_tabs[i].defined && f.m_tabs[i].pos != TabStops::Free)
            stops.push_back(f.m_tabs[i]);
    std::vector<TabStop> baseStops;
    if (base)
        for (int i = 0; i < TabStops::Count; ++i)
            if (base->m_tabs[i].defined && base->m_tabs[i].pos != TabStops::Free)
                baseStops.push_back(base->m_tabs[i]);
    if (stops != baseStops) {
        auto* tabs = p->new_tabs();
        // A base stop this format lacks is cleared.
        for (const TabStop& b : baseStops)
            if (std::find_if(stops.begin(), stops.end(), [&](const TabStop& s) { return s.pos == b.pos; }) == stops.end()) {
                auto* t = tabs->append_tab();
                t->set_val(xmlbind::opt_u32(1));
                t->set_pos(xmlbind::opt_i32(Mm10ToTwips(b.pos)));
            }
        for (const TabStop& s : stops) {
            static constexpr std::uint32_t kKind[] = {kTabStart, kTabCenter, kTabEnd, kTabDecimal};
            auto* t = tabs->append_tab();
            t->set_val(xmlbind::opt_u32(s.kind < 4 ? kKind[s.kind] : kTabStart));
            if (s.leader && s.leader <= TabStops::MaxLeader)
                t->set_leader(xmlbind::opt_u32(s.leader));
            t->set_pos(xmlbind::opt_i32(Mm10ToTwips(s.pos)));
        }
        wrote = true;
    }
    const bool lineDiffers = f.m_bLineSpacingDefined &&
                             (!base || !base->m_bLineSpacingDefined || base->m_fLineSpacing != f.m_fLineSpacing ||
                              base->m_nLineHeight.value != f.m_nLineHeight.value || base->m_nLineRule != f.m_nLineRule);
    if (differs(&GParaStyle::m_nSpaceBefore) || differs(&GParaStyle::m_nSpaceAfter) || lineDiffers) {
        auto* sp = p->new_spacing();
        if (f.m_nSpaceBefore.defined)
            sp->set_before(xmlbind::opt_i32(std::max(0, LengthTwips(f.m_nSpaceBefore))));
        if (f.m_nSpaceAfter.defined)
            sp->set_after(xmlbind::opt_i32(std::max(0, LengthTwips(f.m_nSpaceAfter))));
        if (f.m_bLineSpacingDefined) {
            if (f.m_nLineHeight.defined && f.m_nLineHeight.value > 0) {
                sp->set_line(xmlbind::opt_i32(LengthTwips(f.m_nLineHeight)));
                sp->set_lineRule(xmlbind::opt_u32(f.IsExactHeight() ? kLineExact : kLineAtLeast));
            } else {
                const float multiple = f.m_fLineSpacing > 0 ? f.m_fLineSpacing : 1.0f;
                sp->set_line(xmlbind::opt_i32(std::int32_t(RoundHalfAway(double(multiple) * 240.0))));
                sp->set_lineRule(xmlbind::opt_u32(kLineAuto));
            }
        }
        wrote = true;
    }
    if (differs(&GParaStyle::m_nLeftIndent) || differs(&GParaStyle::m_nRightIndent) ||
        differs(&GParaStyle::m_nFirstIndent)) {
        auto* ind = p->new_ind();
        const std::int32_t left = f.m_nLeftIndent.defined ? LengthTwips(f.m_nLeftIndent) : 0;
        ind->set_left(xmlbind::opt_i32(left));
        if (f.m_nRightIndent.defined)
            ind->set_right(xmlbind::opt_i32(LengthTwips(f.m_nRightIndent)));
        // The first line stands absolute in the format, relative to the left indent in the file.
        if (f.m_nFirstIndent.defined) {
            const std::int32_t offset = LengthTwips(f.m_nFirstIndent) - left;
            if (offset < 0)
                ind->set_hanging(xmlbind::opt_i32(-offset));
            else
                ind->set_firstLine(xmlbind::opt_i32(offset));
        }
        wrote = true;
    }
    // The paragraph's direction, as it was read.
    if (f.m_nDirection && (!base || base->m_nDirection != f.m_nDirection)) {
        p->new_bidi()->set_val(xmlbind::opt_bool(f.m_nDirection == 2));
        wrote = true;
    }
    // Widow and orphan control is on where a file says nothing, so only a paragraph that has it
    // off says so (it came back on after a save).
    if (f.m_nWidowControl == 1 && (!base || base->m_nWidowControl != 1)) {
        p->new_widowControl()->set_val(xmlbind::opt_bool(false));
        wrote = true;
    }
    if (f.m_nAlign && (!base || base->m_nAlign != f.m_nAlign)) {
        static constexpr std::uint32_t kJc[] = {0, kJcLeft, kJcCenter, kJcRight, kJcBoth};
        if (f.m_nAlign < std::size(kJc)) {
            p->new_jc()->set_val(xmlbind::opt_u32(kJc[f.m_nAlign]));
            wrote = true;
        }
    }
    return wrote;
}

} // namespace

std::int32_t Mm10ToTwips(std::int64_t mm10)
{
    const std::int32_t near = std::int32_t(RoundHalfAway(double(mm10) * 1440.0 / 254.0));
    // The nearest value that reads back as the same length (the reader rounds half up).
    if (mm10 < -32768 || mm10 > 32767)
        return near;
    for (std::int32_t step = 0; step <= 8; ++step)
        for (std::int32_t t : {near + step, near - step})
            if (TwipsToMm10(t) == mm10)
                return t;
    return near;
}

std::int32_t LengthTwips(const ParaValue& length)
{
    return length.HasExactTwips() ? length.twips : Mm10ToTwips(length.value);
}

std::int32_t Mm10ToTwipsByPoints(std::int64_t mm10)
{
    const std::int32_t points = std::int32_t(RoundHalfAway(double(mm10) * 72.0 / 254.0) * 20);
    // Whole points where they read back as the same length; a 20 mm margin (1134) is none and
    // grew by 0.1 mm at each save.
    if (mm10 < -32768 || mm10 > 32767 || TwipsToMm10(points) == mm10)
        return points;
    return Mm10ToTwips(mm10);
}

std::int32_t Mm10ToHalfPoints(std::int64_t mm10)
{
    return std::int32_t(RoundHalfAway(double(mm10) * 144.0 / 254.0));
}

std::int64_t Mm10ToEmu(double mm10)
{
    // Through points, with a half added before truncation toward zero: -1 gives -3599, as the
    // readers of these files round it back.
    if (!std::isfinite(mm10))
        return 0;
    const double emu = std::clamp(mm10, -1e12, 1e12) * 0.28346456692913385 * 12700 + 0.5;
    return std::int64_t(std::trunc(emu));
}

void KeepExplicitTabs(GParaStyle& format, int interval)
{
    std::vector<TabStop> kept;
    for (int i = 0; i < TabStops::Count; ++i)
        if (format.m_tabs[i].defined && format.m_tabs[i].pos != TabStops::Free)
            kept.push_back(format.m_tabs[i]);
    std::sort(kept.begin(), kept.end(), [](const TabStop& a, const TabStop& b) { return a.pos < b.pos; });
    auto dropDefaults = [&] {
        while (!kept.empty() && interval > 0 && kept.back().kind == 0 && kept.back().pos % interval == 0)
            kept.pop_back();
    };
    // Defaults follow the last set stop; the edge stop stands before them. Only the stop the
    // edge limit put there is the layout's: a right stop of the text's own at the edge (a
    // three-column header's) is the file's, and without it the words after the tab stand at the
    // next default stop.
    dropDefaults();
    if (!kept.empty() && kept.back().kind == 2 && format.m_tabs.m_markers[2] == kept.back().pos)
        kept.pop_back();
    dropDefaults();
    format.m_tabs.Clear();
    for (const TabStop& t : kept)
        format.m_tabs.FindOrAdd(t);
}

bool WriteRunProps(xmlbind::impl::A_CT_base* rPr, const GFontStyle& format, const GFontStyle* base)
{
    if (!rPr)
        return false;
    if (auto* r = rPr->as<wml::C_CT_RPr>())
        return WriteRun(r, format, base);
    if (auto* r = rPr->as<wml::C_CT_ParaRPr>())
        return WriteRun(r, format, base);
    return false;
}

bool WriteParaProps(xmlbind::impl::A_CT_base* pPr, const GParaStyle& format, const GParaStyle* base)
{
    auto* p = pPr ? pPr->as<wml::C_CT_PPrBase>() : nullptr;
    return p && WritePara(p, format, base);
}

} // namespace docx
