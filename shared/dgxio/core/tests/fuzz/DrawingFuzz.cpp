// Feeds arbitrary bytes as a drawing: shape properties, a style, a text body, a VML shape and a
// theme are read, applied to an attribute set (the text put to a builder), imported back and
// written; nothing may crash or leak.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/text/Text.h"
#include "shared/dgxio/theme/Theme.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_OfficeStyleSheet.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "oxcomplex/dml/CT_ShapeStyle.h"
#include "oxcomplex/dml/CT_TextBody.h"
#include "oxcomplex/vml/CT_Shape.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Parses a fresh copy of the input as one element of type T. The element is created in io's CT
// scope, and null comes back when either the creation or the load fails, so whatever takes the
// result must accept null.
template <class T>
T* load(xmlbind::impl::IOSCOPE* io, const uint8_t* data, size_t size)
{
    T* root = T::create(io->ct_scope());
    xmlbind::Stream in(std::vector<std::uint8_t>(data, data + size));
    xmlbind::impl::IOCONTEXT ctx;
    return root && xmlbind::sax::load_element_here(io, &ctx, in, root) ? root : nullptr;
}

// Names the element and writes it to a stream that is then dropped. Null is accepted because load
// and the write functions may give nothing, and the save result is ignored because only running
// the writer matters.
void save(xmlbind::impl::IOSCOPE* io, xmlbind::impl::A_CT_base* e, const char16_t* uri, const char16_t* local)
{
    if (!e)
        return;
    e->set_element_name(uri, u"x", local);
    xmlbind::Stream out;
    xmlbind::impl::IOCONTEXT ctx;
    (void)xmlbind::sax::save_element(io, &ctx, nullptr, e, out);
}

// Drops every paragraph and run, so put can walk the whole text body with no destination behind
// it.
struct NullBuilder : dgxio::tx::ABrutalBuilder {
    void begin_paragraph(const PARAFORMAT2*) override {}
    void end_paragraph(const PARAFORMAT2*) override {}
    void add_text(const CHARFORMAT2W*, const char16_t*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr const char16_t* dml = u"http://schemas.openxmlformats.org/drawingml/2006/main";
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    {
        // The scope is built over io, so this inner block ends and lets go of the scope before io
        // is destroyed below.
        dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
        dgxio::color::ManagerRef manager;
        scope->color_manager(manager);
        dgxio::Group* top = scope->factory()->create_top_group(scope.get());
        auto* theme = new dgxio::Theme(scope.get());
        if (auto* sheet = load<msox::ooxml::dml::_2006::main::C_CT_OfficeStyleSheet>(io, data, size)) {
            theme->Load(sheet);
            save(io, theme->Save(), dml, u"theme");
        }
        dgxtest::FakeSet set;
        dgxio::Shape* shape = top->add_shape();
        // Each load reads the same bytes as another root type. A root that does not fit arrives
        // here as null, which the read calls have to take.
        shape->read_shape_properties(load<msox::ooxml::dml::_2006::main::C_CT_ShapeProperties>(io, data, size));
        shape->read_style(load<msox::ooxml::dml::_2006::main::C_CT_ShapeStyle>(io, data, size));
        shape->apply(*theme, &set);
        shape->read_text_body(load<msox::ooxml::dml::_2006::main::C_CT_TextBody>(io, data, size));
        if (shape->text) {
            NullBuilder builder;
            shape->text->put(theme, shape->style ? &shape->style->font : nullptr, builder);
        }
        dgxio::Shape* vml = top->add_shape();
        vml->read_vml(load<msox::vml::C_CT_Shape>(io, data, size));
        // Both shapes apply to the one set, so the import below sees the attributes of the first
        // shape and the VML shape mixed together.
        vml->apply(*theme, &set);
        save(io, vml->write_vml(), u"urn:schemas-microsoft-com:vml", u"shape");
        dgxio::Shape* back = top->add_shape();
        back->import_attributes(*theme, &set);
        back->preset = scope->factory()->create_preset_geometry(scope.get());
        // The first argument is 2 when the applied shapes left attribute 327 in the set and 1
        // otherwise, so the input itself decides which of the two imports runs.
        back->preset->import_attributes(set.values.count(327) ? 2 : 1, &set);
        save(io, back->write_shape_properties(), dml, u"spPr");
        save(io, back->write_vml(), u"urn:schemas-microsoft-com:vml", u"shape");
    }
    io->destroy();
    return 0;
}
