/*
 * Parses DrawingML text elements into item trees, writes those trees out as rich-edit formats and
 * text pieces, and rebuilds them from such pieces. Body::read fills paragraphs and runs. Body::put
 * then layers list style, paragraph and run properties and sends the result to a builder. In the
 * other direction Body is itself the builder: Body::take hands it to a source, whose callbacks
 * append paragraphs and runs. Both directions go through a Context set up before any paragraph is
 * handled, which supplies theme, scheme and font reference. Properties sit in sparse stores where
 * a missing number means "inherit".
 */
#include "shared/dgxio/text/Text.h"

#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/theme/Theme.h"

#include "oxcomplex/dml/CT_RegularTextRun.h"
#include "oxcomplex/dml/CT_TextBody.h"
#include "oxcomplex/dml/CT_TextCharacterProperties.h"
#include "oxcomplex/dml/CT_TextField.h"
#include "oxcomplex/dml/CT_TextFont.h"
#include "oxcomplex/dml/CT_TextLineBreak.h"
#include "oxcomplex/dml/CT_TextListStyle.h"
#include "oxcomplex/dml/CT_TextParagraph.h"
#include "oxcomplex/dml/CT_TextParagraphProperties.h"
#include "platform/richedit/public/RichEdit.h"

#include <algorithm>
#include <cmath>

namespace dgxio::tx {

namespace dml = msox::ooxml::dml::_2006::main;

namespace {

constexpr std::uint32_t k_align_ctr = 2, k_align_r = 3; // ST_TextAlignType members

// Rich edit tells the structure version by cbSize, and a zero dwMask declares no member valid, so
// each writer must set the mask bit along with its value.
CHARFORMAT2W empty_char_format()
{
    CHARFORMAT2W r{};
    r.cbSize = sizeof(CHARFORMAT2W);
    return r;
}

// A missing element and an element without a value both give an empty string.
std::u16string text_of(const xmlbind::impl::A_string_element* t)
{
    if (!t)
        return {};
    xmlbind::opt_string v = t->get_value();
    return v.absent ? std::u16string() : std::u16string(v.value);
}

// Scales 0..1 to 0..255 by truncation, so 0.5 gives 127.5 and then 127. Out-of-range input is
// clamped. NaN passes through clamp unchanged, and converting it to an integer would be undefined,
// hence the separate test.
std::uint8_t byte_of(float v)
{
    double x = std::clamp(static_cast<double>(v) * 255.0, 0.0, 255.0);
    return std::isnan(x) ? 0 : static_cast<std::uint8_t>(x);
}

} // namespace

// ---- character properties ----

CharPr::CharPr(AScope* scope) : AItem(scope), fill(new ShapeFill(scope)) {}

// The fill and the stored fonts are shared with the copy, not duplicated. The worked-out colour is
// copied too, so a clone of resolved properties won't look at its fill again until resolved is
// cleared.
CharPr* CharPr::clone() const
{
    auto* c = new CharPr(scope());
    c->store = store;
    c->fill = fill;
    c->resolved = resolved;
    c->colour = colour;
    c->colour_absent = colour_absent;
    return c;
}

void CharPr::merge(const CharPr& other)
{
    for (const auto& [number, value] : other.store)
        store[number] = value;
}

// Absent attributes leave the store alone, so that merge lets an outer layer's value through.
void CharPr::read(const dml::C_CT_TextCharacterProperties* e)
{
    if (!e)
        return;
    read_fill_choice(*fill, e);
    // Hundredths of a point become the twips that yHeight uses: 1800 (18 pt) / 5 = 360.
    if (xmlbind::opt_i32 sz = e->get_sz(); !sz.absent)
        store[prop::height] = sz.value / 5;
    const std::pair<std::int32_t, const xmlbind::impl::A_CT_base*> faces[] = {
        {prop::latin, e->get_latin()}, {prop::east_asian, e->get_ea()}, {prop::complex_script, e->get_cs()},
        {prop::symbol, e->get_sym()}};
    for (auto [number, element] : faces)
        if (element) {
            auto* font = new Font(scope());
            font->read(element);
            store[number] = font;
        }
}

// Writes only what is known and leaves the record's other members as they were, so several exports
// can be stacked on one record, as Para::put does.
void CharPr::export_to(AContext& ctx, CHARFORMAT2W* r)
{
    if (!r)
        return;
    // The colour is worked out with the context of the first call and kept. Code that swaps the
    // fill afterwards must clear resolved, as Run::put does.
    if (!resolved) {
        resolved = true;
        if (const StyleReference* ref = ctx.font_reference(); ref && ref->colour) {
            color::RGBA c = ref->colour->Resolve(ctx.scheme());
            // COLORREF order, red in the lowest byte: pure red is 0x0000FF, pure blue 0xFF0000.
            colour = byte_of(c.r) | byte_of(c.g) << 8 | static_cast<std::uint32_t>(byte_of(c.b)) << 16;
            colour_absent = false;
        }
        if (fill) {
            LocalAttributeSet set;
            fill->apply(ctx, &set, {});
            if (auto v = get_attribute(&set, attr::fill_color, true)) {
                colour = static_cast<std::uint32_t>(*v);
                colour_absent = false;
            }
        }
    }
    if (!colour_absent) {
        r->dwMask |= CFM_COLOR;
        r->crTextColor = colour;
    }
    if (auto it = store.find(prop::height); it != store.end()) {
        r->dwMask |= CFM_SIZE;
        r->yHeight = std::get<std::int32_t>(it->second);
    }
    if (auto it = store.find(prop::latin); it != store.end())
        if (Font* font = std::get<Font*>(it->second))
            font->fill(ctx.theme(), r);
}

// Takes over only members whose mask bit is set. A record with an empty mask changes nothing.
void CharPr::take(AContext& ctx, const CHARFORMAT2W* r)
{
    if (!r)
        return;
    if (r->dwMask & CFM_COLOR) {
        LocalAttributeSet set;
        set.values[attr::fill_type] = 0;
        set.values[attr::fill_color] = static_cast<LONG_PTR>(r->crTextColor);
        // A new fill rather than a change to the present one, which clones may share.
        fill = new ShapeFill(scope());
        fill->read_attributes(ctx, &set);
    }
    if (r->dwMask & CFM_SIZE)
        store[prop::height] = r->yHeight;
    if (r->dwMask & CFM_FACE) {
        auto* font = new Font(scope());
        font->take(ctx.theme(), r);
        store[prop::latin] = font;
    }
}

// ---- paragraph properties ----

ParaPr* ParaPr::clone() const
{
    auto* c = new ParaPr(scope());
    c->store = store;
    // The character defaults are shared with the copy, so a merge into one object's defaults shows
    // in the other.
    c->defaults = defaults;
    return c;
}

// The other's values win. Defaults that are missing here are cloned, so later merges into this
// object don't write into the other's.
void ParaPr::merge(const ParaPr& other)
{
    if (other.defaults) {
        if (defaults)
            defaults->merge(*other.defaults);
        else
            defaults = other.defaults->clone();
    }
    for (const auto& [number, value] : other.store)
        store[number] = value;
}

void ParaPr::read(const dml::C_CT_TextParagraphProperties* e)
{
    if (!e)
        return;
    // Maps to the rich-edit numbers 1 left, 2 right, 3 centre: a value of 2 is stored as 3, and 3
    // as 2. Any other stated value, justified included, becomes left; an absent one is not stored
    // and so inherits.
    if (xmlbind::opt_u32 a = e->get_algn(); !a.absent)
        store[prop::alignment] = a.value == k_align_ctr ? 3 : a.value == k_align_r ? 2 : 1;
    // The schema's default left margin, 347663 EMU.
    store[prop::left_margin] = 347663 / 12700;
    // EMU to whole points, fraction dropped: 914400 / 12700 = 72.
    if (xmlbind::opt_i32 l = e->get_marL(); !l.absent)
        store[prop::left_margin] = l.value / 12700;
    if (xmlbind::opt_i32 r = e->get_marR(); !r.absent)
        store[prop::right_margin] = r.value / 12700;
    // The paragraph's character defaults take part in the cascade.
    if (const auto* d = e->get_defRPr()) {
        defaults = new CharPr(scope());
        defaults->read(d);
    }
}

// The defaults are replaced even when the character format is null or has an empty mask; they are
// then simply empty.
void ParaPr::take(AContext& ctx, const PARAFORMAT2* p, const CHARFORMAT2W* c)
{
    defaults = new CharPr(scope());
    defaults->take(ctx, c);
    if (p && (p->dwMask & PFM_ALIGNMENT))
        store[prop::alignment] = static_cast<std::uint16_t>(p->wAlignment);
}

// ---- list styles ----

Style* Style::clone() const
{
    auto* c = new Style(scope());
    c->default_props = default_props ? default_props->clone() : nullptr;
    for (std::size_t i = 0; i < levels.size(); ++i)
        c->levels[i] = levels[i] ? levels[i]->clone() : nullptr;
    return c;
}

// Works level by level; a part that only the other style has is cloned in.
void Style::merge(const Style& other)
{
    if (other.default_props) {
        if (default_props)
            default_props->merge(*other.default_props);
        else
            default_props = other.default_props->clone();
    }
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (other.levels[i]) {
            if (levels[i])
                levels[i]->merge(*other.levels[i]);
            else
                levels[i] = other.levels[i]->clone();
        }
}

void Style::read(const dml::C_CT_TextListStyle* e)
{
    if (!e)
        return;
    if (const auto* d = e->get_defPPr()) {
        default_props = new ParaPr(scope());
        default_props->read(d);
    }
    const dml::C_CT_TextParagraphProperties* elements[] = {e->get_lvl1pPr(), e->get_lvl2pPr(), e->get_lvl3pPr(),
                                                           e->get_lvl4pPr(), e->get_lvl5pPr(), e->get_lvl6pPr(),
                                                           e->get_lvl7pPr(), e->get_lvl8pPr(), e->get_lvl9pPr()};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Every level gets an object, even without an element, so levels are non-null after a read
        // of a present list style. In a style that was never read they are null, which is why
        // clone, merge and Para::put test them.
        levels[i] = new ParaPr(scope());
        levels[i]->read(elements[i]);
    }
}

// Fills all ten slots up front, so style() returns a non-null item for each valid index.
StyleSheet::StyleSheet(AScope* scope) : AItem(scope)
{
    for (Style*& s : styles_)
        s = new Style(scope);
}

// ---- runs ----

Run::Run(AScope* scope, Para* p) : AItem(scope), owner(p), chars(new CharPr(scope)) {}

// Dispatches on the element's type. A null or unknown element leaves the run unread, with empty
// text.
void Run::read(const xmlbind::impl::A_CT_base* element)
{
    if (!element)
        return;
    auto* e = const_cast<xmlbind::impl::A_CT_base*>(element);
    switch (element->type_id()) {
    case dml::C_CT_TextLineBreak::k_type_id:
        chars->read(e->as<dml::C_CT_TextLineBreak>()->get_rPr());
        kind = line_break;
        // Stored as ordinary text, so put needs no special case for breaks.
        text.assign(1, u'\n');
        break;
    case dml::C_CT_TextField::k_type_id: {
        const auto* f = e->as<dml::C_CT_TextField>();
        chars->read(f->get_rPr());
        kind = field;
        field_props = new ParaPr(scope());
        field_props->read(f->get_pPr());
        text = text_of(f->get_t());
        break;
    }
    case dml::C_CT_RegularTextRun::k_type_id: {
        const auto* r = e->as<dml::C_CT_RegularTextRun>();
        chars->read(r->get_rPr());
        kind = text_run;
        text = text_of(r->get_t());
        break;
    }
    default:
        break;
    }
}

// Lays the run's values over a clone of the paragraph's, which later runs still need untouched.
// With a paragraph height of 360, a run storing 480 is written at 480 and one without a height at
// 360.
void Run::put(AContext& ctx, const CharPr& paragraph_chars, ABrutalBuilder& builder)
{
    CHARFORMAT2W r = empty_char_format();
    CharPr* c = paragraph_chars.clone();
    c->merge(*chars);
    // The merge keeps the paragraph's text fill: a run that states a fill of its own is coloured
    // by it (red, green and blue runs of one paragraph stay so).
    if (chars->fill && chars->fill->primary) {
        c->fill = chars->fill;
        // The clone may carry a colour already worked out from the paragraph; without this reset
        // export_to would reuse it and ignore the run's fill.
        c->resolved = false;
    }
    c->export_to(ctx, &r);
    // Theme font named by the font reference: index 1 takes the major collection, 2 the minor,
    // anything else none. It comes after export_to, so the run's own face is already in the
    // record.
    if (const StyleReference* ref = ctx.font_reference(); ref && ref->index && ctx.theme()) {
        const Fonts* collection = *ref->index == 1 ? ctx.theme()->major : *ref->index == 2 ? ctx.theme()->minor : nullptr;
        if (collection && collection->latin)
            collection->latin->fill_missing(ctx.theme(), &r);
    }
    builder.add_text(&r, text.c_str());
}

void Run::set_text(AContext& ctx, const CHARFORMAT2W* format, const char16_t* t)
{
    chars->take(ctx, format);
    kind = text_run;
    text = t ? std::u16string(t) : std::u16string();
}

// ---- paragraphs ----

Para::Para(AScope* scope, Body* b) : AItem(scope), owner(b), props(new ParaPr(scope)), chars(new CharPr(scope)) {}

void Para::read(const dml::C_CT_TextParagraph* e)
{
    if (!e)
        return;
    props->read(e->get_pPr());
    for (std::uint32_t i = 0; i < e->count(); ++i) {
        xmlbind::impl::A_CT_base* child = nullptr;
        switch (e->kind(i)) {
        case 0:
            child = e->r_at(i);
            break;
        case 1:
            child = e->br_at(i);
            break;
        case 2:
            child = e->fld_at(i);
            break;
        default:
            break;
        }
        // Created even when the child's kind is unknown, so runs match the element's children one
        // to one in number and order.
        auto* run = new Run(scope(), this);
        run->read(child);
        runs.push_back(run);
    }
}

// Merges from weakest to strongest: style defaults, first level, own properties. If the style
// defaults store a height of 360 and the first level 480, 480 results unless the paragraph's own
// defaults state another.
void Para::put(AContext& ctx, const Style& list_style, ABrutalBuilder& builder)
{
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof(PARAFORMAT2);
    CHARFORMAT2W cf = empty_char_format();
    Style* style = list_style.clone();
    auto* p = new ParaPr(scope());
    auto* c = new CharPr(scope());
    // Only the first level of the list style takes part, whatever the paragraph's level.
    for (const ParaPr* layer : {static_cast<const ParaPr*>(style->default_props), static_cast<const ParaPr*>(style->levels[0]),
                                static_cast<const ParaPr*>(props)}) {
        if (!layer)
            continue;
        p->merge(*layer);
        if (layer->defaults)
            c->merge(*layer->defaults);
    }
    if (auto it = p->store.find(prop::alignment); it != p->store.end()) {
        pf.dwMask |= PFM_ALIGNMENT;
        pf.wAlignment = static_cast<WORD>(std::get<std::int32_t>(it->second));
    }
    c->export_to(ctx, &cf);
    // The paragraph's own defaults once more, so that their own text fill decides the colour.
    if (props->defaults)
        props->defaults->export_to(ctx, &cf);
    builder.begin_paragraph(&pf);
    // An empty paragraph still sends one empty piece, so that its character format reaches the
    // builder.
    if (runs.empty())
        builder.add_text(&cf, u"");
    for (Run* run : runs)
        run->put(ctx, *c, builder);
    builder.end_paragraph(&pf);
}

Run* Para::add_run(AContext& ctx, const CHARFORMAT2W* format, const char16_t* text)
{
    auto* run = new Run(scope(), this);
    run->set_text(ctx, format, text);
    runs.push_back(run);
    return run;
}

void Para::set_format(AContext& ctx, const PARAFORMAT2* paragraph, const CHARFORMAT2W* character)
{
    props->take(ctx, paragraph, character);
    chars->take(ctx, character);
}

// ---- bodies ----

Body::Body(AScope* scope) : AItem(scope), sheet(new StyleSheet(scope)) {}

// Replaces the list style but appends paragraphs, so a second read adds to what is there.
void Body::read(const dml::C_CT_TextBody* e)
{
    if (!e)
        return;
    list_style = new Style(scope());
    list_style->read(e->get_lstStyle());
    for (std::uint32_t i = 0; i < e->p_count(); ++i) {
        auto* p = new Para(scope(), this);
        p->read(e->p_at(i));
        paragraphs.push_back(p);
    }
}

void Body::put(AShapePropsContext* outer, const StyleReference* font, ABrutalBuilder& builder)
{
    context = new Context(scope(), outer, font, sheet);
    // Para::put takes the style by reference, so a body without one gets an empty style.
    if (!list_style)
        list_style = new Style(scope());
    for (Para* p : paragraphs)
        p->put(*context, *list_style, builder);
}

void Body::take(AShapePropsContext* outer, const StyleReference* font, ASource& source)
{
    // Must precede produce, which calls back into begin_paragraph and add_text; these use the
    // context. Existing paragraphs are kept and new ones follow them.
    context = new Context(scope(), outer, font, sheet);
    source.produce(*this);
}

void Body::begin_paragraph(const PARAFORMAT2* format)
{
    // Its zero mask makes set_format take no character values; formats arrive with the text
    // pieces.
    static const CHARFORMAT2W empty = empty_char_format();
    auto* p = new Para(scope(), this);
    // Covers direct calls made without put or take. With no outer context, theme() gives null.
    if (!context)
        context = new Context(scope(), nullptr, nullptr, sheet);
    p->set_format(*context, format, &empty);
    paragraphs.push_back(p);
}

// Nothing to close: the next begin_paragraph starts a new paragraph, and until then further text
// still joins the last one.
void Body::end_paragraph(const PARAFORMAT2*) {}

void Body::add_text(const CHARFORMAT2W* format, const char16_t* text)
{
    if (paragraphs.empty()) {
        // An empty mask, so the paragraph opened here states no alignment.
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof(PARAFORMAT2);
        begin_paragraph(&pf);
    }
    paragraphs.back()->add_run(*context, format, text);
}

} // namespace dgxio::tx
