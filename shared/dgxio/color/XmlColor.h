// DrawingML colour elements to colour values and back. Reading takes all six colour elements
// with their 28 transforms; writing gives schemeClr, sysClr or scrgbClr with at most an alpha
// child (the other modifiers are not written).
#pragma once

#include "shared/dgxio/color/Manager.h"

namespace xmlbind::impl {
class A_CT_base;
class IOSCOPE;
}
namespace msox::ooxml::dml::_2006::main {
class C_CT_ScRgbColor;
class C_CT_SRgbColor;
class C_CT_HslColor;
class C_CT_SystemColor;
class C_CT_SchemeColor;
class C_CT_PresetColor;
class C_CT_PositiveFixedPercentage;
class C_CT_FixedPercentage;
class C_CT_PositivePercentage;
class C_CT_Percentage;
class C_CT_PositiveFixedAngle;
class C_CT_Angle;
class C_CT_ComplementTransform;
class C_CT_InverseTransform;
class C_CT_GrayscaleTransform;
class C_CT_GammaTransform;
class C_CT_InverseGammaTransform;
} // namespace msox::ooxml::dml::_2006::main

namespace dgxio {

class XML_color {
public:
    class IMPL;
    explicit XML_color(const color::ManagerRef& manager);
    XML_color(const XML_color& other);
    XML_color& operator=(const XML_color&) = delete;
    ~XML_color();

    // Null for a null element or one that is not a colour.
    color::ValueRef load(xmlbind::impl::A_CT_base* element) const;
    // A new colour element not yet in any tree; null for a null value.
    xmlbind::impl::A_CT_base* save(xmlbind::impl::IOSCOPE* io, const color::ValueRef& value) const;

private:
    IMPL* impl_;
};

class XML_color::IMPL {
public:
    explicit IMPL(color::ManagerRef manager) : manager_(std::move(manager)) {}
    color::ValueRef load(xmlbind::impl::A_CT_base* element);
    xmlbind::impl::A_CT_base* save(xmlbind::impl::IOSCOPE* io, const color::ValueRef& value);

    // The readers, one per colour element.
    color::ValueRef on_scrgb(msox::ooxml::dml::_2006::main::C_CT_ScRgbColor* e);
    color::ValueRef on_srgb(msox::ooxml::dml::_2006::main::C_CT_SRgbColor* e);
    color::ValueRef on_hsl(msox::ooxml::dml::_2006::main::C_CT_HslColor* e);
    color::ValueRef on_system(msox::ooxml::dml::_2006::main::C_CT_SystemColor* e);
    color::ValueRef on_scheme(msox::ooxml::dml::_2006::main::C_CT_SchemeColor* e);
    color::ValueRef on_preset(msox::ooxml::dml::_2006::main::C_CT_PresetColor* e);

    std::int32_t uses = 1;

private:
    friend class SAVE_XML_VISITOR;
    color::C_mod_list read_mods(xmlbind::impl::A_CT_base* e);
    color::ManagerRef manager_;
};

} // namespace dgxio
