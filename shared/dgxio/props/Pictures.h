// Picture fills: a shape filled with a picture (tiled or stretched) and the picture of a picture
// shape. The picture travels as a related package part and, on the drawing side, as an image of
// the pool; these items carry the relationship and the image identifier.
#pragma once

#include "shared/dgxio/props/Fills.h"

namespace msox::vml {
class C_CT_ImageData;
}

namespace dgxio {

class BlipFill : public ConcreteFill {
public:
    using ConcreteFill::ConcreteFill;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    xmlbind::impl::A_CT_base* make_element() override;
    void read_element(const xmlbind::impl::A_CT_base* element) override;
    bool has_local_attributes(IAttributeSet* set) override;
    void read_vml_fill(const msox::vml::C_CT_Fill* fill) override;
    msox::vml::C_CT_Fill* build_vml_fill() override;
    // A new unnamed blipFill naming the exported picture.
    xmlbind::impl::A_CT_base* build_blip_fill();

    std::u16string relationship;
    bool tiled = true;
    std::optional<std::uint32_t> image;
    std::optional<double> crop_top, crop_bottom, crop_left, crop_right;

protected:
    // The pool identifier of the related picture part; nullopt when the relationship names no
    // part of the package (external targets are never fetched) or the pool refuses it.
    bool resolve(std::optional<std::uint32_t>& id);
};

class PictureFill : public BlipFill {
public:
    using BlipFill::BlipFill;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    // A new imagedata naming the exported picture; null without one.
    msox::vml::C_CT_ImageData* build_image_data();
    xmlbind::impl::A_CT_base* make_image_data();
    void read_image_data(const xmlbind::impl::A_CT_base* shape);
    void read_image_data_element(const msox::vml::C_CT_ImageData* element);
};

// The relationship identifier of the image exported from the pool; empty without one.
std::u16string image_relationship_id(BlipFill& fill);

} // namespace dgxio
