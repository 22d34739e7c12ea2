// The VML items of a shape besides its style: the text box with its properties and the shadow.
#pragma once

#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/vml/Parsers.h"

#include <vector>

namespace msox::vml {
class C_CT_Textbox;
}

namespace dgxio {

class VmlTextboxProps : public AItem {
public:
    using AItem::AItem;
    TextboxPropsRecord props;
};

// The text box properties of a shape's style and its textbox child, kept as read.
class VmlTextbox : public AItem {
public:
    using AItem::AItem;
    void read(const xmlbind::impl::A_CT_base* shape);
    void parse_style(const std::optional<std::u16string>& style);

    VmlTextboxProps* props = nullptr;
    msox::vml::C_CT_Textbox* textbox = nullptr; // of the element tree
};

// A VML shadow and the drawing shadow attributes.
class VmlShadow : public ShapePropsBase {
public:
    using ShapePropsBase::ShapePropsBase;
    // Writes colour (513, 516), offsets in points (517, 518) and on (574) once present.
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    // Only a shadow on in the set itself (574 = 1) is read.
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    xmlbind::impl::A_CT_base* make_element() override { return nullptr; }
    void read_vml_attributes(const xmlbind::impl::A_CT_base*) override {}
    xmlbind::impl::A_CT_base* make_vml_element() override { return write_vml(); }
    // A new shadow element once present, else null.
    xmlbind::impl::A_CT_base* write_vml() const;
    void read_vml_children(const xmlbind::impl::A_CT_base* shape);

    color::ValueRef colour, second_colour;
    std::vector<Measure> offset, second_offset;
    bool on = true;
    bool present = false;
};

} // namespace dgxio
