#include "apps/qvshow/pptx/TextBridge.h"

#include "apps/qvshow/pptx/PartColours.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/text/ClickLink.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextStyle.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/win/WString.h"
#include "support/xmlbind/DataObject.h"

#include "oxcomplex/dml_ct.h"
#include "oxcomplex/pml_ct.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <string>

namespace dml = msox::ooxml::dml::_2006::main;
namespace pml = msox::ooxml::pml::_2006::main;

namespace msoxie {

namespace {

constexpr char16_t kParagraphEnd = u'\r';
constexpr char16_t kLineBreak = 11;
constexpr DWORD kExplicitColour = 0xFE000000u;

// ST_TextUnderlineType: 1 none, 3 sng. Every other line style reads as single.
constexpr std::uint32_t kUnderlineNone = 1, kUnderlineSingle = 3;
// A text or bullet colour: a slot of the document's scheme in the top byte, or an explicit RGB.
std::optional<DWORD> TextColour(const xmlbind::impl::A_CT_base* fill, const PartColours* colours)
{
    const std::optional<DrawingColour> c = ReadDrawingColour(fill, colours);
    if (!c)
        return std::nullopt;
    return c->scheme ? DWORD(c->slot) << 24 : kExplicitColour | (c->rgb & 0xFFFFFF);
}

// A letter's capital as the platform's case mapping gives it; others unchanged.
char16_t UpperCase(char16_t c)
{
    WCHAR buf[2] = {c, 0};
    CharUpperBuffW(buf, 1);
    return char16_t(buf[0]);
}

void SetStyle(CPCharFormat& f, WORD bit, bool on)
{
    f.mask |= kCharStyleSet;
    f.styleMask |= bit;
    f.style = WORD(on ? (f.style | bit) : (f.style & ~bit));
}

// Whether a click link leads anywhere: a relationship to a target, or an action other than none.
bool Follows(const dml::C_CT_Hyperlink* link)
{
    if (!link)
        return false;
    if (link->get_id().has() && !link->get_id().value.empty())
        return true;
    return link->get_action().has() && !link->get_action().value.empty() &&
           link->get_action().value != u"ppaction://noaction";
}

// The extension by which a hyperlink says its run shows in the run's own colour, not the theme's
// hyperlink colour (its one element says "tx").
constexpr std::u16string_view kLinkColourExt = u"{A12FA001-AC4F-418D-AE19-62706E023703}";
constexpr std::u16string_view kLinkColourNs = u"http://schemas.microsoft.com/office/drawing/2018/hyperlinkcolor";

bool ShowsOwnColour(const dml::C_CT_Hyperlink* link)
{
    const auto* list = link ? link->get_extLst() : nullptr;
    for (std::uint32_t i = 0; list && i < list->ext_count(); ++i)
        if (const auto* ext = list->ext_at(i); ext && ext->get_uri().has() && ext->get_uri().value == kLinkColourExt)
            return true;
    return false;
}

// Says on a hyperlink that its run shows in the run's own colour.
void MarkOwnColour(dml::C_CT_Hyperlink& link)
{
    auto* ext = link.new_extLst() ? link.get_extLst()->append_ext() : nullptr;
    if (!ext)
        return;
    ext->set_uri(xmlbind::opt_string(std::u16string(kLinkColourExt)));
    if (auto* colour = pml::C_CT_StringTag::create(link.scope())) {
        colour->set_element_name(kLinkColourNs, u"ahyp", u"hlinkClr");
        colour->set_val(xmlbind::opt_string(u"tx"));
        ext->add_any(colour);
    }
}

namespace {

// A run's size as the file gives it, in hundredths of a point; 0 for none.
int SizeOf(const dml::C_CT_TextCharacterProperties* rPr)
{
    return rPr && rPr->get_sz().has() && rPr->get_sz().value > 0 ? int(rPr->get_sz().value) : 0;
}

} // namespace

CPCharFormat ReadRunProperties(CPDoc* doc, const dml::C_CT_TextCharacterProperties* rPr, const ThemeFonts* fonts)
{
    CPCharFormat f;
    if (!rPr)
        return f;
    if (rPr->get_sz().has() && rPr->get_sz().value > 0) {
        // Hundredths of a point; the document keeps whole points.
        f.size = WORD(std::min(rPr->get_sz().value / 100, 4000));
        f.mask |= kCharSize;
    }
    if (rPr->get_b().has())
        SetStyle(f, kStyleBold, rPr->get_b().value);
    if (rPr->get_i().has())
        SetStyle(f, kStyleItalic, rPr->get_i().value);
    if (rPr->get_u().has())
        SetStyle(f, kStyleUnderline, rPr->get_u().value != kUnderlineNone);
    if (rPr->get_strike().has())
        SetStyle(f, kStyleStrike, rPr->get_strike().value != 1); // 1 noStrike; single and double strike
    if (rPr->get_baseline().has()) {
        // Percent of the size, raised above or lowered below the line.
        f.mask |= kCharPosition;
        f.position = SHORT(std::clamp(rPr->get_baseline().value.fraction * 100.0, -32768.0, 32767.0));
    }
    if (const auto* latin = rPr->get_latin(); latin && latin->get_typeface().has() && doc && doc->FontTable()) {
        const std::u16string& given = latin->get_typeface().value;
        // "+mj-lt" and "+mn-lt" name the theme's faces; others of that form are left to the style.
        const std::u16string& face = fonts && given == u"+mj-lt"   ? fonts->major
                                     : fonts && given == u"+mn-lt" ? fonts->minor
                                                                   : given;
        if (!face.empty() && face.front() != u'+') {
            f.font = SHORT(doc->FontTable()->FindOrAddFont(face));
            f.mask |= kCharFont;
        }
    }
    const PartColours* colours = fonts ? fonts->colours : nullptr;
    const xmlbind::impl::A_CT_base* fill = rPr->get_solidFill();
    if (!fill)
        if (const auto* grad = rPr->get_gradFill(); grad && grad->get_gsLst() && grad->get_gsLst()->gs_count())
            fill = grad->get_gsLst()->gs_at(0);
    if (const std::optional<DWORD> c = TextColour(fill, colours)) {
        f.color = *c;
        f.mask |= kCharColor;
    }
    // A run one clicks to follow shows as a hyperlink: underlined, in the theme's hyperlink colour
    // over its own. A click that names no target and no action (an empty relationship id,
    // "ppaction://noaction") follows nothing: the run shows as its own text.
    // A link that says it shows in its run's colour (as the links a save writes do) keeps it.
    if (Follows(rPr->get_hlinkClick())) {
        SetStyle(f, kStyleUnderline, true);
        const bool own = (f.mask & kCharColor) && ShowsOwnColour(rPr->get_hlinkClick());
        if (const std::optional<ResolvedColour> link = colours && !own ? colours->Slot(10) : std::nullopt) {
            f.color = kExplicitColour | (link->rgb & 0xFFFFFF);
            f.mask |= kCharColor;
        }
    }
    return f;
}

// Whether the run properties ask for capitals (cap all), none when they say nothing; small
// capitals show as the letters as written.
std::optional<bool> CapsOf(const dml::C_CT_TextCharacterProperties* rPr)
{
    // ST_TextCapsType: none 1, small 2, all 3.
    if (!rPr || !rPr->get_cap().has())
        return std::nullopt;
    return rPr->get_cap().value == 3;
}

constexpr DWORD kParaBulletSize = 0x10;

// EMU against the document's 1/576 inch, truncated either way.
SHORT EmuToMaster(std::int64_t emu) { return SHORT(std::clamp<std::int64_t>(emu * 576 / 914400, -32768, 32767)); }
std::int32_t MasterToEmu(int v) { return std::int32_t(std::int64_t(v) * 914400 / 576); }

// Spacing: positive values are percent of the line, negative ones minus 1/576 inch (an eighth of
// a point). Both are read to the nearest unit: a share such as 1.15 is 114.999... in binary, and
// truncating it (or 11.3 points) lost a unit on every open and save.
bool ReadSpacing(const dml::C_CT_TextSpacing* sp, SHORT& out)
{
    if (!sp)
        return false;
    if (const auto* pct = sp->get_spcPct(); pct && pct->get_val().has()) {
        out = SHORT(std::lround(std::clamp(pct->get_val().value.fraction * 100.0, 0.0, 32767.0)));
        return true;
    }
    if (const auto* pts = sp->get_spcPts(); pts && pts->get_val().has()) {
        // Hundredths of a point to eighths, halves away from zero.
        const std::int64_t hundredths = std::clamp<std::int64_t>(pts->get_val().value, 0, 158400);
        out = SHORT(-std::clamp<std::int64_t>((hundredths * 8 + 50) / 100, 0, 32767));
        return true;
    }
    return false;
}

void WriteSpacing(SHORT v, dml::C_CT_TextSpacing* sp)
{
    if (v >= 0)
        sp->new_spcPct()->set_val(xmlbind::opt_percent(xmlbind::percent_value{v / 100.0, false}));
    else // eighths of a point to hundredths, halves away from zero (12.5 a unit)
        sp->new_spcPts()->set_val(xmlbind::opt_i32((-int(v) * 100 + 4) / 8));
}

void ReadParagraphProperties(CPDoc* doc, const dml::C_CT_TextParagraphProperties* pPr, CPParaFormat& f,
                             const ThemeFonts* fonts)
{
    f.mask |= kParaDepth;
    if (!pPr)
        return;
    if (pPr->get_lvl().has())
        f.depth = SHORT(std::clamp(pPr->get_lvl().value, 0, 8));
    if (pPr->get_rtl().has()) {
        f.mask |= kParaReadingOrder;
        f.mask = pPr->get_rtl().value ? f.mask | kParaRightToLeft : f.mask & ~DWORD(kParaRightToLeft);
    }
    if (pPr->get_algn().has()) {
        f.mask |= kParaAlignment;
        f.alignment = SHORT(std::min<std::uint32_t>(pPr->get_algn().value, 4) - 1); // l ctr r, the rest justified
        if (f.alignment < 0)
            f.alignment = 0;
    }
    if (pPr->get_marL().has()) {
        f.mask |= kParaLeftMargin;
        f.leftMargin = EmuToMaster(pPr->get_marL().value);
    }
    if (pPr->get_indent().has()) {
        f.mask |= kParaIndent;
        f.indent = SHORT(EmuToMaster(pPr->get_indent().value) + ((f.mask & kParaLeftMargin) ? f.leftMargin : 0));
    }
    if (pPr->get_defTabSz().has()) {
        f.mask |= kParaDefaultTab;
        f.defaultTab = EmuToMaster(pPr->get_defTabSz().value);
    }
    if (const auto* tabs = pPr->get_tabLst()) {
        // Position in 1/576 inch in the low half, alignment (left, centre, right, decimal) above.
        f.mask |= kParaTabs;
        f.tabCount = SHORT(std::min<std::uint32_t>(tabs->tab_count(), kMaxTabs));
        for (int i = 0; i < f.tabCount; ++i) {
            const auto* tab = tabs->tab_at(std::uint32_t(i));
            const int pos = tab && tab->get_pos().has() ? std::clamp<int>(EmuToMaster(tab->get_pos().value), 0, 0xFFFF) : 0;
            const std::uint32_t algn = tab && tab->get_algn().has() ? tab->get_algn().value : 1;
            f.tabs[size_t(i)] = std::int32_t((std::uint32_t(algn >= 1 && algn <= 4 ? algn - 1 : 0) << 16) | std::uint32_t(pos));
        }
    }
    if (ReadSpacing(pPr->get_lnSpc(), f.lineSpacing))
        f.mask |= kParaLineSpacing;
    if (ReadSpacing(pPr->get_spcBef(), f.spaceBefore))
        f.mask |= kParaSpaceBefore;
    if (ReadSpacing(pPr->get_spcAft(), f.spaceAfter))
        f.mask |= kParaSpaceAfter;
    if (const auto* pct = pPr->get_buSzPct(); pct && pct->get_val().has()) {
        f.mask |= kParaBulletSize;
        f.bulletSize = SHORT(std::clamp(pct->get_val().value.fraction * 100.0, 0.0, 32767.0));
    } else if (const auto* pts = pPr->get_buSzPts(); pts && pts->get_val().has()) {
        f.mask |= kParaBulletSize;
        f.bulletSize = SHORT(-std::clamp(pts->get_val().value / 100, 0, 32767));
    }
    if (const std::optional<DWORD> c = TextColour(pPr->get_buClr(), fonts ? fonts->colours : nullptr)) {
        f.mask |= kParaBulletColor;
        f.bulletColor = *c;
    }
    if (const auto* font = pPr->get_buFont(); font && font->get_typeface().has() && doc && doc->FontTable()) {
        // The theme's faces as for runs: a number in "+mj-lt" is not drawn in the master's
        // symbol face further up.
        const std::u16string& given = font->get_typeface().value;
        const std::u16string& face = fonts && given == u"+mj-lt"   ? fonts->major
                                     : fonts && given == u"+mn-lt" ? fonts->minor
                                                                   : given;
        if (!face.empty() && face[0] != u'+') {
            f.mask |= kParaBulletFont;
            f.bulletFont = SHORT(doc->FontTable()->FindOrAddFont(face));
        }
    }
    if (pPr->get_buNone()) {
        f.mask |= kParaBullet;
        f.bulletFlags = 0;
    } else if (pPr->get_buChar() || pPr->get_buAutoNum() || pPr->get_buBlip()) {
        f.mask |= kParaBullet;
        f.bulletFlags = 1;
        if (const auto* c = pPr->get_buChar(); c && c->get_char_().has() && !c->get_char_().value.empty()) {
            f.mask |= kParaBulletChar;
            f.SetBulletText(c->get_char_().value);
        } else if (pPr->get_buBlip()) {
            // A picture bullet shows as the round one, and is saved as that: with no character
            // of its own a save left the paragraph unbulleted.
            f.mask |= kParaBulletChar;
            f.SetBulletText(u"\u2022");
        }
        f.autoNumber = 0;
        f.autoNumberStart = 1;
        if (const auto* n = pPr->get_buAutoNum()) {
            f.autoNumber = n->get_type().has() && n->get_type().value >= 1 && n->get_type().value <= 41
                               ? BYTE(n->get_type().value)
                               : BYTE(9);
            if (n->get_startAt().has())
                f.autoNumberStart = SHORT(std::clamp(n->get_startAt().value, 1, 32767));
        }
        // A bullet in the text's font keeps a colour and size of its own but no font, so that a
        // bullet font further up (a master's Wingdings) does not draw its numbers.
        if (pPr->get_buFontTx())
            f.bulletFlags = 1 | 4 | 8;
    }
}

void FillParagraphProperties(CPDoc* doc, const CPParaFormat& f, dml::C_CT_TextParagraphProperties* pPr)
{
    if ((f.mask & kParaAlignment) && f.alignment >= 0 && f.alignment <= 3)
        pPr->set_algn(xmlbind::opt_u32(std::uint32_t(f.alignment) + 1));
    if (f.mask & kParaReadingOrder)
        pPr->set_rtl(xmlbind::opt_bool((f.mask & kParaRightToLeft) != 0));
    if (f.mask & kParaLeftMargin)
        pPr->set_marL(xmlbind::opt_i32(std::max(0, MasterToEmu(f.leftMargin))));
    if (f.mask & kParaIndent)
        pPr->set_indent(xmlbind::opt_i32(MasterToEmu(f.indent - ((f.mask & kParaLeftMargin) ? f.leftMargin : 0))));
    if (f.mask & kParaBulletSize) {
        if (f.bulletSize < 0)
            pPr->new_buSzPts()->set_val(xmlbind::opt_i32(std::min(-int(f.bulletSize) * 100, 400000)));
        else
            pPr->new_buSzPct()->set_val(
                xmlbind::opt_percent(xmlbind::percent_value{std::clamp(f.bulletSize / 100.0, 0.25, 4.0), false}));
    }
    if (f.mask & kParaDefaultTab)
        pPr->set_defTabSz(xmlbind::opt_i32(std::max(0, MasterToEmu(f.defaultTab))));
    if ((f.mask & kParaTabs) && f.tabCount > 0) {
        auto* list = pPr->new_tabLst();
        for (int i = 0; i < std::min<int>(f.tabCount, kMaxTabs); ++i) {
            auto* tab = list->append_tab();
            const auto v = std::uint32_t(f.tabs[size_t(i)]);
            tab->set_pos(xmlbind::opt_i32(MasterToEmu(int(v & 0xFFFF))));
            tab->set_algn(xmlbind::opt_u32(((v >> 16) & 3) + 1));
        }
    }
    if (f.mask & kParaLineSpacing)
        WriteSpacing(f.lineSpacing, pPr->new_lnSpc());
    if (f.mask & kParaSpaceBefore)
        WriteSpacing(f.spaceBefore, pPr->new_spcBef());
    if (f.mask & kParaSpaceAfter)
        WriteSpacing(f.spaceAfter, pPr->new_spcAft());
    if ((f.mask & kParaBulletColor) && (f.bulletColor >> 24) == (kExplicitColour >> 24)) {
        const DWORD c = f.bulletColor;
        pPr->new_buClr()->new_srgbClr()->set_val(xmlbind::opt_u32(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
    }
    // Flags that name what of the bullet's own applies, but not its font, draw it in the text's:
    // a style's bullet font written in their place drew a number as a symbol font's glyphs.
    const bool textFont = (f.mask & kParaBullet) && (f.bulletFlags & 1) && (f.bulletFlags & 0x0E) &&
                          !(f.bulletFlags & 2);
    if (textFont) {
        pPr->new_buFontTx();
    } else if ((f.mask & kParaBulletFont) && f.bulletFont >= 0 && doc && doc->FontTable()) {
        CHARFORMAT2W cf{};
        if (doc->FontTable()->GetFontFace(f.bulletFont, cf) && cf.szFaceName[0])
            pPr->new_buFont()->set_typeface(xmlbind::opt_string(std::u16string(cf.szFaceName)));
    }
    if ((f.mask & kParaBullet) && f.bulletFlags == 0) {
        pPr->new_buNone();
    } else if ((f.mask & kParaBullet) && f.autoNumber != 0) {
        auto* number = pPr->new_buAutoNum();
        number->set_type(xmlbind::opt_u32(f.autoNumber));
        if (f.autoNumberStart > 1)
            number->set_startAt(xmlbind::opt_i32(f.autoNumberStart));
    } else if ((f.mask & kParaBullet) && (f.mask & kParaBulletChar) && f.bulletChar)
        pPr->new_buChar()->set_char_(xmlbind::opt_string(f.BulletText()));
}

void WriteParagraphProperties(CPDoc* doc, const CPParaFormat& f, dml::C_CT_TextParagraph* p)
{
    const bool any = ((f.mask & kParaDepth) && f.depth > 0) ||
                     (f.mask & (kParaAlignment | kParaLeftMargin | kParaIndent | kParaBulletSize | kParaBullet |
                                kParaLineSpacing | kParaSpaceBefore | kParaSpaceAfter | kParaDefaultTab |
                                kParaReadingOrder)) ||
                     ((f.mask & kParaTabs) && f.tabCount > 0);
    if (!any)
        return;
    auto* pPr = p->new_pPr();
    if ((f.mask & kParaDepth) && f.depth > 0)
        pPr->set_lvl(xmlbind::opt_i32(std::min<int>(f.depth, 8)));
    FillParagraphProperties(doc, f, pPr);
}

const dml::C_CT_TextCharacterProperties* RunProperties(const dml::C_CT_TextParagraph* p, std::uint32_t i)
{
    switch (p->kind(i)) {
    case 0: return p->r_at(i) ? p->r_at(i)->get_rPr() : nullptr;
    case 1: return p->br_at(i) ? p->br_at(i)->get_rPr() : nullptr;
    case 2: return p->fld_at(i) ? p->fld_at(i)->get_rPr() : nullptr;
    default: return nullptr;
    }
}

std::u16string ItemText(const dml::C_CT_TextParagraph* p, std::uint32_t i)
{
    const xmlbind::impl::A_string_element* t = nullptr;
    switch (p->kind(i)) {
    case 0: t = p->r_at(i) ? p->r_at(i)->get_t() : nullptr; break;
    case 1: return std::u16string(1, kLineBreak);
    case 2: t = p->fld_at(i) ? p->fld_at(i)->get_t() : nullptr; break;
    default: break;
    }
    if (!t)
        return {};
    xmlbind::opt_string v = t->get_value();
    std::u16string s = v.has() ? v.value : std::u16string();
    // Paragraph and break characters inside a run would split what the file keeps whole.
    std::replace(s.begin(), s.end(), kParagraphEnd, u' ');
    return s;
}

} // namespace

std::u16string PlainText(const dml::C_CT_TextBody* body)
{
    std::u16string out;
    if (!body)
        return out;
    for (std::uint32_t n = 0; n < body->p_count(); ++n) {
        if (n)
            out += kParagraphEnd;
        if (const auto* p = body->p_at(n))
            for (std::uint32_t i = 0; i < p->count(); ++i)
                out += ItemText(p, i);
    }
    return out;
}

namespace {

// Fields the over format gives replace the base's.
void Overlay(CPCharFormat& base, const CPCharFormat& over)
{
    if (over.mask & kCharSize)
        base.size = over.size;
    if (over.mask & kCharFont)
        base.font = over.font;
    if (over.mask & kCharColor)
        base.color = over.color;
    if (over.mask & kCharPosition)
        base.position = over.position;
    if (over.mask & kCharStyleSet) {
        base.style = WORD((base.style & ~over.styleMask) | (over.style & over.styleMask));
        base.styleMask |= over.styleMask;
    }
    base.mask |= over.mask;
}

void Overlay(CPParaFormat& base, const CPParaFormat& over)
{
    if (over.mask & kParaAlignment)
        base.alignment = over.alignment;
    // The first line's place is held from the text's edge, but a paragraph's indent is given from
    // its margin: a new margin alone moves the first line with it (a hanging bullet stays
    // hanging; with no indent anywhere the first line stands at the margin), an indent alone
    // stands from the margin underneath.
    const SHORT baseMargin = (base.mask & kParaLeftMargin) ? base.leftMargin : SHORT(0);
    if ((over.mask & kParaLeftMargin) && !(over.mask & kParaIndent)) {
        base.indent = (base.mask & kParaIndent) ? SHORT(base.indent - baseMargin + over.leftMargin) : over.leftMargin;
        base.mask |= kParaIndent;
    }
    if (over.mask & kParaLeftMargin)
        base.leftMargin = over.leftMargin;
    if (over.mask & kParaIndent)
        base.indent = (over.mask & kParaLeftMargin) ? over.indent : SHORT(over.indent + baseMargin);
    if (over.mask & kParaBulletSize)
        base.bulletSize = over.bulletSize;
    if (over.mask & kParaLineSpacing)
        base.lineSpacing = over.lineSpacing;
    if (over.mask & kParaDefaultTab)
        base.defaultTab = over.defaultTab;
    if (over.mask & kParaTabs) {
        base.tabCount = over.tabCount;
        base.tabs = over.tabs;
    }
    if (over.mask & kParaSpaceBefore)
        base.spaceBefore = over.spaceBefore;
    if (over.mask & kParaSpaceAfter)
        base.spaceAfter = over.spaceAfter;
    if (over.mask & kParaBullet) {
        base.bulletFlags = over.bulletFlags;
        base.autoNumber = over.autoNumber;
        base.autoNumberStart = over.autoNumberStart;
    }
    if (over.mask & kParaBulletChar) {
        base.bulletChar = over.bulletChar;
        base.bulletCharLow = over.bulletCharLow;
    }
    if (over.mask & kParaBulletColor)
        base.bulletColor = over.bulletColor;
    if (over.mask & kParaBulletFont)
        base.bulletFont = over.bulletFont;
    base.mask |= over.mask & ~DWORD(kParaDepth);
    if (over.mask & kParaReadingOrder)
        base.mask = (base.mask & ~DWORD(kParaRightToLeft)) | (over.mask & kParaRightToLeft);
}

const dml::C_CT_TextParagraphProperties* LevelOf(const dml::C_CT_TextListStyle* style, int level)
{
    if (!style)
        return nullptr;
    switch (level) {
    case 0: return style->get_lvl1pPr();
    case 1: return style->get_lvl2pPr();
    case 2: return style->get_lvl3pPr();
    case 3: return style->get_lvl4pPr();
    case 4: return style->get_lvl5pPr();
    case 5: return style->get_lvl6pPr();
    case 6: return style->get_lvl7pPr();
    case 7: return style->get_lvl8pPr();
    default: return style->get_lvl9pPr();
    }
}

} // namespace

void OverlayTableTextStyle(const dml::C_CT_TableStyleTextStyle* style, const PartColours* colours, CPCharFormat& format)
{
    if (!style)
        return;
    // ST_OnOffStyleType positions: on 1, off 2, def 3.
    if (style->get_b().has() && (style->get_b().value == 1 || style->get_b().value == 2))
        SetStyle(format, kStyleBold, style->get_b().value == 1);
    if (style->get_i().has() && (style->get_i().value == 1 || style->get_i().value == 2))
        SetStyle(format, kStyleItalic, style->get_i().value == 1);
    for (const xmlbind::impl::A_CT_base* holder :
         {static_cast<const xmlbind::impl::A_CT_base*>(style->get_fontRef()), static_cast<const xmlbind::impl::A_CT_base*>(style)})
        if (const std::optional<DWORD> c = holder ? TextColour(holder, colours) : std::nullopt) {
            format.color = *c;
            format.mask |= kCharColor;
        }
}

void ReadTextBody(CPDoc* doc, const dml::C_CT_TextBody* body, CPText& text, const InheritedStyles& inheritedIn,
                  const ThemeFonts* fonts, const dml::C_CT_FontReference* fontRef, const CPCharFormat* under,
                  bool placeholder)
{
    if (!body)
        return;
    // The shape style's font: its colour, and the theme's major or minor face.
    CPCharFormat styleFont;
    if (under)
        styleFont = *under;
    if (fontRef) {
        if (const std::optional<DWORD> c = TextColour(fontRef, fonts ? fonts->colours : nullptr)) {
            styleFont.color = *c;
            styleFont.mask |= kCharColor;
        }
        // ST_FontCollectionIndex positions: major 1, minor 2, none 3.
        const std::u16string* face = !fonts || !fontRef->get_idx().has() ? nullptr
                                     : fontRef->get_idx().value == 1     ? &fonts->major
                                     : fontRef->get_idx().value == 2     ? &fonts->minor
                                                                         : nullptr;
        if (face && !face->empty() && doc && doc->FontTable()) {
            styleFont.font = SHORT(doc->FontTable()->FindOrAddFont(*face));
            styleFont.mask |= kCharFont;
        }
    }
    InheritedStyles inherited = inheritedIn;
    inherited.push_back(body->get_lstStyle());
    // The defaults of each level, built once.
    CPCharFormat levelChars[9];
    std::optional<bool> levelCaps[9];
    CPParaFormat levelParas[9];
    int levelHundredths[9] = {};
    for (int level = 0; level < 9; ++level)
        for (size_t i = 0; i < inherited.size(); ++i) {
            if (i + 1 == inherited.size())
                Overlay(levelChars[level], styleFont);
            if (const auto* pPr = LevelOf(inherited[i], level)) {
                CPParaFormat f;
                ReadParagraphProperties(doc, pPr, f, fonts);
                Overlay(levelParas[level], f);
                Overlay(levelChars[level], ReadRunProperties(doc, pPr->get_defRPr(), fonts));
                if (const int sz = SizeOf(pPr->get_defRPr()); sz > 0)
                    levelHundredths[level] = sz;
                if (const std::optional<bool> caps = CapsOf(pPr->get_defRPr()))
                    levelCaps[level] = caps;
            }
        }
    // A title at a deeper level whose styles give it no margin stands at the edge, as other
    // readers put it; the document's default style (a margin a level) would move it in.
    for (CPParaFormat& f : levelParas)
        if (placeholder && !(f.mask & kParaLeftMargin)) {
            f.leftMargin = 0;
            f.indent = (f.mask & kParaIndent) ? f.indent : SHORT(0);
            f.mask |= kParaLeftMargin | kParaIndent;
        }
    std::u16string all;
    std::vector<CharRun> chars;
    std::vector<ParaRun> paras;
    std::vector<CPTextClickLink> clickLinks;
    // Sizes between whole points (10.5) the runs cannot hold, kept beside the text for a save.
    std::vector<CPText::KeptSize> kept;
    auto keepSize = [&](const dml::C_CT_TextCharacterProperties* rPr, int level, LONG start, LONG end) {
        const int sz = SizeOf(rPr) > 0 ? SizeOf(rPr) : levelHundredths[level];
        if (sz <= 0 || sz % 100 == 0 || sz > 400000)
            return;
        if (!kept.empty() && kept.back().end == start && kept.back().hundredths == sz)
            kept.back().end = int(end);
        else
            kept.push_back({int(start), int(end), sz});
    };
    // A run's click and pointer-over links; a link the run before carried on goes on over it.
    auto keepLinks = [&](const dml::C_CT_TextCharacterProperties* rPr, LONG start, LONG end) {
        if (!rPr || !fonts || !fonts->links)
            return;
        for (const bool hover : {false, true}) {
            const dml::C_CT_Hyperlink* h = hover ? rPr->get_hlinkMouseOver() : rPr->get_hlinkClick();
            CPClickLink link;
            if (!h || !fonts->links(*h, hover, link))
                continue;
            auto same = std::find_if(clickLinks.rbegin(), clickLinks.rend(),
                                     [&](const CPTextClickLink& l) { return l.end == start && l.link == link; });
            if (same != clickLinks.rend())
                same->end = end;
            else
                clickLinks.push_back({int(start), int(end), std::move(link)});
        }
    };
    struct {
        int position = -1;
        bool date = false;
        int format = 0;
    } field;
    for (std::uint32_t n = 0; n < body->p_count(); ++n) {
        const auto* p = body->p_at(n);
        if (n)
            all += kParagraphEnd;
        const LONG paraStart = LONG(n ? all.size() : 0);
        ParaRun para;
        para.start = paraStart;
        CPParaFormat own;
        ReadParagraphProperties(doc, p ? p->get_pPr() : nullptr, own, fonts);
        const int level = std::clamp<int>(own.depth, 0, 8);
        para.format = levelParas[level];
        Overlay(para.format, own);
        para.format.depth = own.depth;
        para.format.mask |= kParaDepth;
        for (std::uint32_t i = 0; p && i < p->count(); ++i) {
            std::u16string piece = ItemText(p, i);
            // The text's (first) slide number or date field keeps one placeholder character,
            // which the drawing replaces by the slide's number or today's date.
            if (const auto* fld = p->kind(i) == 2 ? p->fld_at(i) : nullptr; fld && field.position < 0 && fld->get_type().has()) {
                const std::u16string& type = fld->get_type().value;
                if (type == u"slidenum" || type.rfind(u"datetime", 0) == 0) {
                    field.position = int(all.size());
                    field.date = type != u"slidenum";
                    field.format = field.date && type.size() > 8 ? std::atoi(std::string(type.begin() + 8, type.end()).c_str()) : 0;
                    piece.assign(1, u'*');
                }
            }
            if (piece.empty())
                continue;
            // Capitals show as the text's own capitals: the model keeps no such effect.
            const std::optional<bool> caps = CapsOf(RunProperties(p, i));
            if (caps.value_or(levelCaps[level].value_or(false)))
                for (char16_t& ch : piece)
                    ch = UpperCase(ch);
            CharRun run;
            run.start = LONG(all.size());
            all += piece;
            run.end = LONG(all.size());
            run.format = levelChars[level];
            Overlay(run.format, ReadRunProperties(doc, RunProperties(p, i), fonts));
            keepLinks(RunProperties(p, i), run.start, run.end);
            keepSize(RunProperties(p, i), level, run.start, run.end);
            chars.push_back(run);
        }
        // An empty paragraph is sized by its end mark's properties (its line is drawn in them);
        // other marks go with the run before them.
        if (const auto* endRPr = p && LONG(all.size()) == paraStart ? p->get_endParaRPr() : nullptr) {
            CharRun mark{paraStart, paraStart + 1, levelChars[level]};
            Overlay(mark.format, ReadRunProperties(doc, endRPr, fonts));
            keepSize(endRPr, level, mark.start, mark.end);
            chars.push_back(mark);
        }
        // The mark goes with the run before it, its kept size too.
        if (LONG(all.size()) > paraStart && !kept.empty() && kept.back().end == LONG(all.size()))
            ++kept.back().end;
        para.end = LONG(all.size()) + 1; // with its end mark
        paras.push_back(para);
    }
    // Runs cover every unit up to one past the text, the end marks with the run before them.
    std::vector<CharRun> whole;
    LONG at = 0;
    for (CharRun r : chars) {
        if (r.start > at) {
            if (!whole.empty())
                whole.back().end = r.start;
            else
                whole.push_back({at, r.start, r.format});
        }
        whole.push_back(r);
        at = r.end;
    }
    const LONG end = LONG(all.size()) + 1;
    if (whole.empty())
        whole.push_back({0, end, {}});
    else
        whole.back().end = end;
    text.StoreText(all);
    text.ReplaceRunsForImport(std::move(whole), std::move(paras));
    text.SetClickLinks(std::move(clickLinks));
    text.SetKeptSizes(std::move(kept));
    text.SetFieldPosition(field.position);
    text.SetFieldKind(field.position < 0 ? CPText::FieldKind::Unknown
                      : field.date       ? CPText::FieldKind::Date
                                         : CPText::FieldKind::SlideNumber);
    text.SetFieldFormat(field.format);
    // Shrink-on-overflow with the scale the file gives (100 % when it gives none).
    if (const auto* fit = body->get_bodyPr() ? body->get_bodyPr()->get_normAutofit() : nullptr) {
        const xmlbind::opt_percent scale = fit->get_fontScale(), reduction = fit->get_lnSpcReduction();
        text.SetAutofit(float(scale.has() ? std::clamp(scale.value.fraction, 0.01, 1.0) : 1.0),
                        float(reduction.has() ? std::clamp(reduction.value.fraction, 0.0, 0.9) : 0.0));
    }
}

namespace {

// `hundredths`: the finer size the text kept for the run (0 for none), written in place of its
// whole points.
dml::C_CT_TextCharacterProperties* WriteRunProperties(CPDoc* doc, const CPCharFormat& f,
                                                      dml::C_CT_TextCharacterProperties* rPr, int hundredths = 0)
{
    rPr->set_lang(xmlbind::opt_string(u"en-US"));
    if ((f.mask & kCharSize) && f.size > 0)
        rPr->set_sz(xmlbind::opt_i32(hundredths > 0 && hundredths / 100 == f.size
                                         ? std::int32_t(hundredths)
                                         : std::int32_t(std::clamp<int>(f.size, 1, 4000)) * 100));
    if ((f.mask & kCharPosition) && f.position != 0)
        rPr->set_baseline(xmlbind::opt_percent(xmlbind::percent_value{f.position / 100.0, false}));
    // A merged format (a style's levels) carries its styles by their mask alone.
    if ((f.mask & kCharStyleSet) || f.styleMask) {
        if (f.styleMask & kStyleBold)
            rPr->set_b(xmlbind::opt_bool((f.style & kStyleBold) != 0));
        if (f.styleMask & kStyleItalic)
            rPr->set_i(xmlbind::opt_bool((f.style & kStyleItalic) != 0));
        if (f.styleMask & kStyleUnderline)
            rPr->set_u(xmlbind::opt_u32((f.style & kStyleUnderline) ? kUnderlineSingle : kUnderlineNone));
        if (f.styleMask & kStyleStrike)
            rPr->set_strike(xmlbind::opt_u32((f.style & kStyleStrike) ? 2 : 1));
    }
    if ((f.mask & kCharColor) && (f.color >> 24) == (kExplicitColour >> 24)) {
        const DWORD c = f.color;
        const std::uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        if (auto* fill = rPr->new_solidFill())
            if (auto* srgb = fill->new_srgbClr())
                srgb->set_val(xmlbind::opt_u32(rgb));
    } else if ((f.mask & kCharColor) && (f.color >> 24) <= 7) {
        // Scheme slots 0-7 as bg1 tx1 bg2 tx2 accent1-4.
        if (auto* fill = rPr->new_solidFill())
            fill->new_schemeClr()->set_val(xmlbind::opt_u32((f.color >> 24) + 1));
    }
    if ((f.mask & kCharFont) && doc && doc->FontTable()) {
        CHARFORMAT2W cf{};
        if (doc->FontTable()->GetFontFace(f.font, cf) && cf.szFaceName[0])
            if (auto* latin = rPr->new_latin())
                latin->set_typeface(xmlbind::opt_string(std::u16string(cf.szFaceName)));
    }
    return rPr;
}

} // namespace

void ReadClickLink(const dml::C_CT_Hyperlink& in, CPClickLink& link)
{
    auto text = [](const xmlbind::opt_string& v) { return v.has() ? v.value : std::u16string(); };
    auto flag = [](const xmlbind::opt_bool& v) { return v.has() ? std::optional<bool>(v.value) : std::nullopt; };
    link.action = text(in.get_action());
    link.tooltip = text(in.get_tooltip());
    link.frame = text(in.get_tgtFrame());
    link.invalidUrl = text(in.get_invalidUrl());
    link.history = flag(in.get_history());
    link.highlightClick = flag(in.get_highlightClick());
    link.endSound = flag(in.get_endSnd());
}

void WriteClickLink(const CPClickLink& link, const std::optional<std::u16string>& id, dml::C_CT_Hyperlink& out)
{
    if (id)
        out.set_id(xmlbind::opt_string(*id));
    auto text = [](const std::u16string& v, auto set) {
        if (!v.empty())
            set(xmlbind::opt_string(v));
    };
    text(link.invalidUrl, [&](const xmlbind::opt_string& v) { out.set_invalidUrl(v); });
    text(link.action, [&](const xmlbind::opt_string& v) { out.set_action(v); });
    text(link.frame, [&](const xmlbind::opt_string& v) { out.set_tgtFrame(v); });
    text(link.tooltip, [&](const xmlbind::opt_string& v) { out.set_tooltip(v); });
    if (link.history)
        out.set_history(xmlbind::opt_bool(*link.history));
    if (link.highlightClick)
        out.set_highlightClick(xmlbind::opt_bool(*link.highlightClick));
    if (link.endSound)
        out.set_endSnd(xmlbind::opt_bool(*link.endSound));
}

void WriteTextBody(CPDoc* doc, const CPText& text, dml::C_CT_TextBody* body, const ClickLinkOut* links,
                   const ParagraphSettle* settle)
{
    if (!body)
        return;
    if (auto* bp = body->new_bodyPr()) {
        bp->set_wrap(xmlbind::opt_u32(2)); // square
        if (text.GetAutofit()) {
            auto* fit = bp->new_normAutofit();
            const double scale = std::clamp(double(text.GetFontScale()), 0.01, 1.0);
            if (scale < 1.0)
                fit->set_fontScale(xmlbind::opt_percent(xmlbind::percent_value{scale, false}));
            const double reduction = std::clamp(double(text.GetLineReduction()), 0.0, 0.9);
            if (reduction > 0.0)
                fit->set_lnSpcReduction(xmlbind::opt_percent(xmlbind::percent_value{reduction, false}));
        }
    }
    body->new_lstStyle();
    const std::u16string& all = text.GetString();
    const auto& chars = text.CharRuns();
    const auto& paras = text.ParaRuns();
    auto formatAt = [&](LONG pos) -> CPCharFormat {
        for (const CharRun& r : chars)
            if (r.start <= pos && pos < r.end)
                return r.format;
        return {};
    };
    // The finer size kept over [first, last) in the format there (0 for none).
    auto keptOver = [&](LONG first, LONG last) {
        const CPCharFormat f = formatAt(first);
        return (f.mask & kCharSize) ? text.KeptSizeOver(int(first), int(last), int(f.size)) : 0;
    };
    // The links over a position, as a set of their indexes: a run ends where it changes.
    static const std::vector<CPTextClickLink> kNoLinks;
    const std::vector<CPTextClickLink>& clickLinks = links ? text.ClickLinks() : kNoLinks;
    auto linksAt = [&](size_t pos) {
        std::vector<size_t> at;
        for (size_t k = 0; k < clickLinks.size(); ++k)
            if (clickLinks[k].start <= int(pos) && int(pos) < clickLinks[k].end)
                at.push_back(k);
        return at;
    };
    auto writeLinks = [&](const std::vector<size_t>& at, const CPCharFormat& f, dml::C_CT_TextCharacterProperties* rPr) {
        for (size_t k : at) {
            const CPClickLink& link = clickLinks[k].link;
            std::optional<std::u16string> id;
            if (!rPr || !(*links)(link, id))
                continue;
            if (dml::C_CT_Hyperlink* h = link.hover ? rPr->new_hlinkMouseOver() : rPr->new_hlinkClick()) {
                WriteClickLink(link, id, *h);
                // The run's colour is the one it showed in: a saved theme's hyperlink colour is
                // one of its accents.
                if (!link.hover && (f.mask & kCharColor))
                    MarkOwnColour(*h);
            }
        }
    };
    size_t start = 0;
    for (;;) {
        size_t end = all.find(kParagraphEnd, start);
        if (end == std::u16string::npos)
            end = all.size();
        auto* p = body->append_p();
        if (!p)
            return;
        for (const ParaRun& r : paras)
            if (r.start <= LONG(start) && LONG(start) < r.end) {
                CPParaFormat f = r.format;
                if (settle && *settle)
                    (*settle)(f, int(start));
                WriteParagraphProperties(doc, f, p);
                break;
            }
        // One run per stretch of one format, a break element per line break, the field (its
        // placeholder character) as a field element.
        const size_t fieldAt = text.FieldPosition() >= 0 ? size_t(text.FieldPosition()) : std::u16string::npos;
        size_t i = start;
        while (i < end) {
            if (all[i] == kLineBreak) {
                if (auto* br = p->append_br())
                    WriteRunProperties(doc, formatAt(LONG(i)), br->new_rPr(), keptOver(LONG(i), LONG(i) + 1));
                ++i;
                continue;
            }
            if (i == fieldAt) {
                if (auto* fld = p->append_fld()) {
                    const bool date = text.GetFieldKind() == CPText::FieldKind::Date;
                    fld->set_id(xmlbind::opt_string(date ? u"{B5A7E6F4-0D8E-4E7B-9C1A-3F6D2A1B0C01}"
                                                         : u"{B5A7E6F4-0D8E-4E7B-9C1A-3F6D2A1B0C02}"));
                    // A date keeps the form the file gave it (datetime1 to datetime13).
                    const int form = text.FieldFormat() >= 1 && text.FieldFormat() <= 13 ? text.FieldFormat() : 1;
                    const std::string name = "datetime" + std::to_string(form);
                    fld->set_type(xmlbind::opt_string(date ? std::u16string(name.begin(), name.end()) : u"slidenum"));
                    WriteRunProperties(doc, formatAt(LONG(i)), fld->new_rPr(), keptOver(LONG(i), LONG(i) + 1));
                    // The readers show the field's value; the text kept is the usual placeholder.
                    fld->new_t()->set_value(xmlbind::opt_string(date ? u"" : u"\u2039#\u203A"));
                }
                ++i;
                continue;
            }
            const CPCharFormat f = formatAt(LONG(i));
            const std::vector<size_t> linked = linksAt(i);
            const int finer = keptOver(LONG(i), LONG(i) + 1);
            size_t j = i + 1;
            while (j < end && all[j] != kLineBreak && j != fieldAt && formatAt(LONG(j)) == f && linksAt(j) == linked &&
                   keptOver(LONG(j), LONG(j) + 1) == finer)
                ++j;
            if (auto* r = p->append_r()) {
                writeLinks(linked, f, WriteRunProperties(doc, f, r->new_rPr(), finer));
                r->new_t()->set_value(xmlbind::opt_string(all.substr(i, j - i)));
            }
            i = j;
        }
        if (auto* endRPr = p->new_endParaRPr())
            WriteRunProperties(doc, formatAt(LONG(end)), endRPr, keptOver(LONG(end), LONG(end) + 1));
        if (end >= all.size())
            break;
        start = end + 1;
    }
}

void WriteListStyle(CPDoc* doc, CPTextStyle* style, dml::C_CT_TextListStyle* out)
{
    if (!style || !out)
        return;
    for (int level = 0; level < style->LevelCount(); ++level) {
        CPCharFormat c;
        CPParaFormat p;
        if (!style->GetMergedCharFormat(level, c) || !style->GetMergedParaFormat(level, p))
            continue;
        dml::C_CT_TextParagraphProperties* pPr = nullptr;
        switch (level) {
        case 0: pPr = out->new_lvl1pPr(); break;
        case 1: pPr = out->new_lvl2pPr(); break;
        case 2: pPr = out->new_lvl3pPr(); break;
        case 3: pPr = out->new_lvl4pPr(); break;
        default: pPr = out->new_lvl5pPr(); break;
        }
        FillParagraphProperties(doc, p, pPr);
        WriteRunProperties(doc, c, pPr->new_defRPr());
    }
}

void ApplyListStyle(CPDoc* doc, const dml::C_CT_TextListStyle* list, CPTextStyle* style, const ThemeFonts* fonts)
{
    if (!list || !style)
        return;
    for (int level = 0; level < 9; ++level)
        if (const auto* pPr = LevelOf(list, level)) {
            CPParaFormat para;
            ReadParagraphProperties(doc, pPr, para, fonts);
            para.mask &= ~DWORD(kParaDepth);
            const CPCharFormat chars = ReadRunProperties(doc, pPr->get_defRPr(), fonts);
            if (para.mask)
                style->MergeLevelParaFormat(level, para);
            if (chars.mask)
                style->MergeLevelCharFormat(level, chars);
        }
}

void ResetCentredStyle(CPTextStyle* style)
{
    for (int level = 0; style && level < 9; ++level) {
        CPParaFormat f;
        if (!style->GetLevelParaFormat(level, f))
            continue;
        f.mask &= ~DWORD(kParaAlignment);
        f.mask |= kParaBullet;
        f.bulletFlags = 0;
        style->SetLevelParaFormat(level, f);
    }
}

} // namespace msoxie
