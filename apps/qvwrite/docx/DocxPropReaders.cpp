#include "apps/qvwrite/docx/DocxPropReaders.h"

#include "oxcomplex/wml_ct.h"

namespace docx {

namespace wml = msox::ooxml::wml::_2006::main;
using xmlbind::impl::A_CT_base;

namespace {

template <class T>
std::optional<T> Opt(const xmlbind::optional_value<T>& v)
{
    return v.has() ? std::optional<T>(v.value) : std::nullopt;
}

std::optional<bool> Opt(const xmlbind::opt_bool& v)
{
    return v.has() ? std::optional<bool>(v.value != 0) : std::nullopt;
}

void ReadOnOff(const wml::C_CT_OnOff* e, std::optional<DocxOnOff>& cell)
{
    if (!e)
        return;
    DocxOnOff v;
    v.val = Opt(e->get_val());
    cell = v;
}

// Position in the file's list minus one.
std::optional<std::uint32_t> Code(const xmlbind::opt_u32& v)
{
    return v.has() && v.value > 0 ? std::optional<std::uint32_t>(v.value - 1) : std::nullopt;
}

void ReadColor(const wml::C_CT_Color* e, std::optional<DocxColorRef>& cell)
{
    if (!e)
        return;
    DocxColorRef& c = cell ? *cell : cell.emplace();
    if (auto v = e->get_val(); v.has()) {
        c.automatic = v.value.automatic;
        c.rgb = v.value.automatic ? std::nullopt : std::optional<std::uint32_t>(v.value.rgb);
    }
    if (auto t = Code(e->get_themeColor()))
        c.themeColor = t;
    if (auto v = Opt(e->get_themeTint()))
        c.themeTint = v;
    if (auto v = Opt(e->get_themeShade()))
        c.themeShade = v;
}

template <class E>
void ReadColorOf(const E* e, std::optional<DocxColorRef>& cell, const xmlbind::opt_hexcolor& value,
                 const xmlbind::opt_u32& theme, const xmlbind::opt_u32& tint, const xmlbind::opt_u32& shade)
{
    if (!e || (!value.has() && !theme.has()))
        return;
    DocxColorRef& c = cell ? *cell : cell.emplace();
    if (value.has()) {
        c.automatic = value.value.automatic;
        c.rgb = value.value.automatic ? std::nullopt : std::optional<std::uint32_t>(value.value.rgb);
    }
    if (auto t = Code(theme))
        c.themeColor = t;
    if (auto v = Opt(tint))
        c.themeTint = v;
    if (auto v = Opt(shade))
        c.themeShade = v;
}

void ReadBorderLine(const wml::C_CT_Border* e, std::optional<DocxBorderLine>& cell)
{
    if (!e)
        return;
    DocxBorderLine& line = cell ? *cell : cell.emplace();
    if (e->get_val().has())
        line.style = std::int32_t(e->get_val().value) - 2;
    if (auto v = Opt(e->get_sz()))
        line.sz = v;
    if (auto v = Opt(e->get_space()))
        line.space = v;
    ReadColorOf(e, line.color, e->get_color(), e->get_themeColor(), e->get_themeTint(), e->get_themeShade());
}

void ReadShading(const wml::C_CT_Shd* e, std::optional<DocxShading>& cell)
{
    if (!e)
        return;
    DocxShading& shd = cell ? *cell : cell.emplace();
    if (auto v = Code(e->get_val()))
        shd.pattern = v;
    ReadColorOf(e, shd.color, e->get_color(), e->get_themeColor(), e->get_themeTint(), e->get_themeShade());
    ReadColorOf(e, shd.fill, e->get_fill(), e->get_themeFill(), e->get_themeFillTint(), e->get_themeFillShade());
}

template <class R>
void ReadRunPropsOf(const R* r, DocxRunProps& out)
{
    if (auto* s = r->get_rStyle(); s && s->get_val().has())
        out.rStyle = s->get_val().value;
    if (auto* f = r->get_rFonts()) {
        DocxFontRefs& fonts = out.fonts ? *out.fonts : out.fonts.emplace();
        if (auto v = Code(f->get_hint()))
            fonts.hint = v;
        if (auto v = Opt(f->get_ascii()))
            fonts.ascii = v;
        if (auto v = Opt(f->get_hAnsi()))
            fonts.hAnsi = v;
        if (auto v = Opt(f->get_eastAsia()))
            fonts.eastAsia = v;
        if (auto v = Opt(f->get_cs()))
            fonts.cs = v;
        if (auto v = Code(f->get_asciiTheme()))
            fonts.asciiTheme = v;
        if (auto v = Code(f->get_hAnsiTheme()))
            fonts.hAnsiTheme = v;
        if (auto v = Code(f->get_eastAsiaTheme()))
            fonts.eastAsiaTheme = v;
        if (auto v = Code(f->get_cstheme()))
            fonts.csTheme = v;
    }
    if (auto* e = r->get_sz(); e)
        out.sz = e->get_val().has() ? e->get_val().value : 0;
    if (auto* e = r->get_szCs(); e)
        out.szCs = e->get_val().has() ? e->get_val().value : 0;
    if (auto* u = r->get_u()) {
        DocxUnderline& line = out.underline ? *out.underline : out.underline.emplace();
        if (auto v = Code(u->get_val()))
            line.style = v;
        if (auto v = u->get_color(); v.has()) {
            DocxColorRef c;
            c.automatic = v.value.automatic;
            if (!c.automatic)
                c.rgb = v.value.rgb;
            line.color = c;
        }
    }
    ReadOnOff(r->get_b(), out.b);
    ReadOnOff(r->get_i(), out.i);
    ReadOnOff(r->get_bCs(), out.bCs);
    ReadOnOff(r->get_iCs(), out.iCs);
    ReadOnOff(r->get_strike(), out.strike);
    if (auto* e = r->get_dstrike())
        out.dstrike = !e->get_val().has() || e->get_val().value;
    ReadOnOff(r->get_outline(), out.outline);
    ReadOnOff(r->get_shadow(), out.shadow);
    ReadOnOff(r->get_emboss(), out.emboss);
    ReadOnOff(r->get_imprint(), out.imprint);
    ReadOnOff(r->get_caps(), out.caps);
    ReadOnOff(r->get_smallCaps(), out.smallCaps);
    ReadOnOff(r->get_vanish(), out.vanish);
    ReadOnOff(r->get_rtl(), out.rtl);
    if (auto* c = r->get_cs(); c)
        out.cs = !c->get_val().has() || c->get_val().value;
    ReadColor(r->get_color(), out.color);
    if (auto* e = r->get_highlight())
        out.highlight = e->get_val().has() && e->get_val().value >= 1 && e->get_val().value <= 16
                            ? std::int32_t(e->get_val().value - 1)
                            : 16;
    if (auto* e = r->get_spacing(); e && e->get_val().has())
        out.spacing = e->get_val().value;
    if (auto* e = r->get_kern(); e && e->get_val().has())
        out.kern = e->get_val().value;
    if (auto* e = r->get_position(); e && e->get_val().has())
        out.position = e->get_val().value;
    if (auto* e = r->get_vertAlign())
        out.vertAlign = e->get_val().has() && e->get_val().value >= 2 && e->get_val().value <= 3
                            ? std::int32_t(e->get_val().value - 1)
                            : 0;
}

} // namespace

void ReadRunProps(const A_CT_base* rPr, DocxRunProps& out)
{
    if (!rPr)
        return;
    if (auto* r = const_cast<A_CT_base*>(rPr)->as<wml::C_CT_RPr>())
        ReadRunPropsOf(r, out);
    else if (auto* m = const_cast<A_CT_base*>(rPr)->as<wml::C_CT_ParaRPr>())
        ReadRunPropsOf(m, out);
}

void ReadCnfStyle(const A_CT_base* element, std::optional<DocxCnfStyle>& out)
{
    auto* c = element ? const_cast<A_CT_base*>(element)->as<wml::C_CT_Cnf>() : nullptr;
    if (!c)
        return;
    DocxCnfStyle& cnf = out ? *out : out.emplace();
    if (auto v = c->get_val(); v.has()) {
        // The corner cells come in the file's order NE, NW, SE, SW.
        static constexpr size_t kFlag[DocxCnfStyle::Count] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 8, 11, 10};
        for (size_t i = 0; i < DocxCnfStyle::Count && i < v.value.size(); ++i)
            if (v.value[i] == u'1')
                cnf.flags[kFlag[i]] = true;
        return;
    }
    const xmlbind::opt_bool named[DocxCnfStyle::Count] = {
        c->get_firstRow(),           c->get_lastRow(),           c->get_firstColumn(),        c->get_lastColumn(),
        c->get_oddVBand(),           c->get_evenVBand(),         c->get_oddHBand(),           c->get_evenHBand(),
        c->get_firstRowFirstColumn(), c->get_firstRowLastColumn(), c->get_lastRowFirstColumn(), c->get_lastRowLastColumn()};
    for (size_t i = 0; i < DocxCnfStyle::Count; ++i)
        if (named[i].has())
            cnf.flags[i] = named[i].value != 0;
}

void ReadParaProps(const A_CT_base* pPr, DocxParaProps& out)
{
    auto* p = pPr ? const_cast<A_CT_base*>(pPr)->as<wml::C_CT_PPrBase>() : nullptr;
    if (!p)
        return;
    if (auto* s = p->get_pStyle(); s && s->get_val().has())
        out.pStyle = s->get_val().value;
    ReadOnOff(p->get_keepNext(), out.keepNext);
    ReadOnOff(p->get_keepLines(), out.keepLines);
    ReadOnOff(p->get_pageBreakBefore(), out.pageBreakBefore);
    ReadOnOff(p->get_contextualSpacing(), out.contextualSpacing);
    ReadOnOff(p->get_widowControl(), out.widowControl);
    ReadOnOff(p->get_mirrorIndents(), out.mirrorIndents);
    ReadOnOff(p->get_snapToGrid(), out.snapToGrid);
    ReadOnOff(p->get_bidi(), out.bidi);
    if (auto* n = p->get_numPr()) {
        DocxNumRef ref{-1, -1};
        if (auto* l = n->get_ilvl(); l && l->get_val().has())
            ref.ilvl = std::int32_t(l->get_val().value);
        if (auto* id = n->get_numId(); id && id->get_val().has())
            ref.numId = std::int32_t(id->get_val().value);
        out.numPr = ref;
    }
    if (auto* i = p->get_ind()) {
        DocxIndent& ind = out.ind ? *out.ind : out.ind.emplace();
        // start and left, end and right are one value under two names; the older name wins.
        if (auto v = Opt(i->get_start()))
            ind.start = v;
        if (auto l = Opt(i->get_left()))
            ind.start = l;
        if (auto v = Opt(i->get_end()))
            ind.end = v;
        if (auto r = Opt(i->get_right()))
            ind.end = r;
        if (auto v = Opt(i->get_startChars()))
            ind.startChars = v;
        if (auto l = Opt(i->get_leftChars()))
            ind.startChars = l;
        if (auto v = Opt(i->get_endChars()))
            ind.endChars = v;
        if (auto r = Opt(i->get_rightChars()))
            ind.endChars = r;
        // A hanging indent and a first-line indent exclude each other: the later one read wins.
        if (auto v = Opt(i->get_hanging())) {
            ind.hanging = v;
            ind.firstLine.reset();
        }
        if (auto v = Opt(i->get_firstLine()); v && !i->get_hanging().has()) {
            ind.firstLine = v;
            ind.hanging.reset();
        }
        if (auto v = Opt(i->get_hangingChars()))
            ind.hangingChars = v;
        if (auto v = Opt(i->get_firstLineChars()))
            ind.firstLineChars = v;
    }
    if (auto* s = p->get_spacing()) {
        DocxSpacing& sp = out.spacing ? *out.spacing : out.spacing.emplace();
        if (auto v = Opt(s->get_before()))
            sp.before = v;
        if (auto v = Opt(s->get_after()))
            sp.after = v;
        if (auto v = Opt(s->get_line()))
            sp.line = v;
        if (auto v = Opt(s->get_beforeLines()))
            sp.beforeLines = v;
        if (auto v = Opt(s->get_afterLines()))
            sp.afterLines = v;
        if (auto v = Opt(s->get_beforeAutospacing()))
            sp.beforeAutospacing = v;
        if (auto v = Opt(s->get_afterAutospacing()))
            sp.afterAutospacing = v;
        if (auto v = Code(s->get_lineRule()))
            sp.lineRule = *v == 0 ? 0u : (*v == 1 ? 2u : 1u); // auto, exact, atLeast -> 0, 2, 1
    }
    if (auto* b = p->get_pBdr()) {
        DocxParaBorders& borders = out.pBdr ? *out.pBdr : out.pBdr.emplace();
        ReadBorderLine(b->get_top(), borders.top);
        ReadBorderLine(b->get_left(), borders.left);
        ReadBorderLine(b->get_bottom(), borders.bottom);
        ReadBorderLine(b->get_right(), borders.right);
        ReadBorderLine(b->get_between(), borders.between);
        ReadBorderLine(b->get_bar(), borders.bar);
    }
    ReadShading(p->get_shd(), out.shd);
    ReadCnfStyle(p->get_cnfStyle(), out.cnfStyle);
    if (auto* f = p->get_framePr()) {
        DocxFrameProps& frame = out.framePr ? *out.framePr : out.framePr.emplace();
        auto take = [](auto& cell, auto value) {
            if (value)
                cell = value;
        };
        take(frame.dropCap, Code(f->get_dropCap()));
        take(frame.lines, Opt(f->get_lines()));
        take(frame.w, Opt(f->get_w()));
        take(frame.h, Opt(f->get_h()));
        take(frame.vSpace, Opt(f->get_vSpace()));
        take(frame.hSpace, Opt(f->get_hSpace()));
        take(frame.wrap, Code(f->get_wrap()));
        take(frame.hAnchor, Code(f->get_hAnchor()));
        take(frame.vAnchor, Code(f->get_vAnchor()));
        // An offset of its own puts aside an alignment taken over (see MergeParaProps).
        if (f->get_x().has() && !f->get_xAlign().has())
            frame.xAlign.reset();
        if (f->get_y().has() && !f->get_yAlign().has())
            frame.yAlign.reset();
        take(frame.x, Opt(f->get_x()));
        take(frame.xAlign, Code(f->get_xAlign()));
        take(frame.y, Opt(f->get_y()));
        take(frame.yAlign, Code(f->get_yAlign()));
        take(frame.hRule, Code(f->get_hRule()));
        take(frame.anchorLock, Opt(f->get_anchorLock()));
    }
    if (auto* j = p->get_jc(); j && j->get_val().has()) {
        // By the file's order (start, center, end, both, mediumKashida, distribute, numTab,
        // highKashida, lowKashida, thaiDistribute, left, right) to the record's own codes.
        static constexpr std::uint32_t kJc[] = {1, 3, 2, 4, 8, 5, 9, 6, 7, 10, 1, 2};
        const std::uint32_t v = j->get_val().value;
        out.jc = v >= 1 && v <= std::size(kJc) ? kJc[v - 1] : 0;
    }
    if (auto* t = p->get_tabs()) {
        if (t->tab_count() > 0) {
            std::vector<DocxTabStop>& tabs = out.tabs.emplace();
            // A kind or place a later stop leaves out keeps the value of the stop before it; a
            // leader left out is none, as the format says.
            DocxTabStop s{0, 0, 0};
            for (std::uint32_t k = 0; k < t->tab_count(); ++k) {
                auto* stop = t->tab_at(k);
                if (!stop)
                    continue;
                if (auto v = Code(stop->get_val()))
                    s.kind = *v;
                s.leader = 0;
                if (auto v = Code(stop->get_leader()))
                    s.leader = *v;
                if (stop->get_pos().has())
                    s.pos = stop->get_pos().value;
                tabs.push_back(s);
            }
        }
    }
}

void ReadSectionProps(const A_CT_base* element, DocxSectionProps& out)
{
    auto* s = element ? const_cast<A_CT_base*>(element)->as<wml::C_CT_SectPr>() : nullptr;
    if (!s)
        return;
    if (auto* t = s->get_type())
        out.type = Code(t->get_val()).value_or(0);
    if (auto* pg = s->get_pgSz()) {
        out.hasPageSize = true;
        out.pageW = Opt(pg->get_w());
        out.pageH = Opt(pg->get_h());
        out.orient = Code(pg->get_orient());
    }
    if (auto* m = s->get_pgMar()) {
        out.hasMargins = true;
        out.top = Opt(m->get_top());
        out.right = Opt(m->get_right());
        out.bottom = Opt(m->get_bottom());
        out.left = Opt(m->get_left());
        out.header = Opt(m->get_header());
        out.footer = Opt(m->get_footer());
        out.gutter = Opt(m->get_gutter());
    }
    if (auto* c = s->get_cols()) {
        out.hasColumns = true;
        out.equalWidth = Opt(c->get_equalWidth());
        out.colNum = Opt(c->get_num());
        out.colSpace = Opt(c->get_space());
        out.colSep = Opt(c->get_sep());
        for (std::uint32_t k = 0; k < c->col_count(); ++k)
            if (auto* col = c->col_at(k))
                out.cols.emplace_back(col->get_w().has() ? col->get_w().value : -1,
                                      col->get_space().has() ? col->get_space().value : -1);
    }
    if (auto* t = s->get_titlePg())
        out.titlePg = !t->get_val().has() || t->get_val().value ? 1 : 0;
    if (auto* g = s->get_docGrid()) {
        out.gridType = Code(g->get_type());
        out.linePitch = Opt(g->get_linePitch());
    }
    if (auto* n = s->get_pgNumType()) {
        out.pageNumberFormat = Code(n->get_fmt());
        out.pageNumberStart = Opt(n->get_start());
    }
}

} // namespace docx
