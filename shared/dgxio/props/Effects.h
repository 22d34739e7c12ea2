// Shape effects: the outer shadow of DrawingML effect lists and the drawing shadow attributes.
#pragma once

#include "shared/dgxio/props/PropsBase.h"

#include <vector>

namespace msox::ooxml::dml::_2006::main {
class C_CT_OuterShadowEffect;
class C_CT_EffectList;
}

namespace dgxio {

class ConcreteEffect : public ShapePropsBase {
public:
    using ShapePropsBase::ShapePropsBase;
    void read_vml_attributes(const xmlbind::impl::A_CT_base*) override {}
    xmlbind::impl::A_CT_base* make_vml_element() override { return nullptr; }
    virtual void read_effect(const xmlbind::impl::A_CT_base* element) = 0;
    // Puts the effect's element into the list; true when the list then holds one.
    virtual bool attach_to_list(msox::ooxml::dml::_2006::main::C_CT_EffectList* list) = 0;
    virtual void make_style_default(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set) = 0;
};

// The shadow's values are copied when read, so it outlives the element tree it came from.
class OuterShadow : public ConcreteEffect {
public:
    using ConcreteEffect::ConcreteEffect;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    // Only a shadow switched on in the set itself (574 = 1) is read.
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    xmlbind::impl::A_CT_base* make_element() override;
    void read_effect(const xmlbind::impl::A_CT_base* element) override;
    bool attach_to_list(msox::ooxml::dml::_2006::main::C_CT_EffectList* list) override;
    void make_style_default(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set) override;

    bool present = false; // read or built
    color::ValueRef colour;
    std::optional<std::int64_t> blur, dist;
    std::optional<std::int32_t> dir, kx, ky;
    std::optional<double> sx, sy;
    std::optional<std::uint32_t> align;
    std::optional<bool> rotate_with_shape;
};

class ShapeEffect : public ShapePropsBase {
public:
    using ShapePropsBase::ShapePropsBase;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    // A new effectLst; null when the list is empty.
    xmlbind::impl::A_CT_base* make_element() override;
    void read_vml_attributes(const xmlbind::impl::A_CT_base*) override {}
    xmlbind::impl::A_CT_base* make_vml_element() override { return nullptr; }
    xmlbind::impl::A_CT_base* make_effect_style();
    void read_attributes_as_style(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set);

    std::vector<ConcreteEffect*> effects; // owned by the collector
};

// Reads an effectLst's outer shadow; an effectDag or another element is not read.
void read_effects(ShapeEffect& item, const xmlbind::impl::A_CT_base* element);

} // namespace dgxio
