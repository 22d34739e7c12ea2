// The base of the shape property items (fills, outlines, effects), the context they resolve
// colours against, and the conversions between values and drawing attributes.
#pragma once

#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/core/Scope.h"

#include "support/graphics/public/DrawingTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dgxio {

class Theme;

// What properties consult when they resolve colours and style references.
class AShapePropsContext {
public:
    virtual color::SchemeRef scheme() = 0;
    virtual Theme* theme() = 0;
    virtual TranslatorRef translator() = 0;
    // True: fills write "filled" (443) only when their own value is given.
    virtual bool writes_given_only() = 0;

protected:
    ~AShapePropsContext() = default;
};

// Attribute numbers of the drawing objects.
namespace attr {
inline constexpr std::int32_t crop_top = 256, crop_bottom = 257, crop_left = 258, crop_right = 259, picture = 260;
inline constexpr std::int32_t fill_type = 384, fill_color = 385, fill_opacity = 386, fill_back_color = 387,
                              fill_back_opacity = 388, fill_blip = 390, fill_angle = 395, fill_focus = 396,
                              fill_to_left = 397, fill_to_top = 398, fill_to_right = 399, fill_to_bottom = 400,
                              fill_shape_anchor = 442, filled = 443;
inline constexpr std::int32_t line_color = 448, line_opacity = 449, line_back_color = 450, line_width = 459,
                              line_miter = 460, line_compound = 461, line_dash = 462, line_start_arrow = 464,
                              line_end_arrow = 465, line_start_width = 466, line_start_length = 467,
                              line_end_width = 468, line_end_length = 469, line_join = 470, line_cap = 471,
                              line_on = 508;
inline constexpr std::int32_t shadow_color = 513, shadow_opacity = 516, shadow_offset_x = 517,
                              shadow_offset_y = 518, shadow_on = 574;
} // namespace attr

float fixed_to_float(std::int32_t v);
std::int32_t float_to_fixed(float v);
std::uint8_t channel_byte(float v);
std::uint32_t colour_value(const color::RGBA& c); // 0x00BBGGRR
void set_colour_attribute(const color::RGBA& c, IAttributeSet* set, std::int32_t id);
// The value of an attribute; `parents` consults the parent chain.
std::optional<std::int32_t> get_attribute(IAttributeSet* set, std::int32_t id, bool parents);
void set_attribute(IAttributeSet* set, std::int32_t id, std::int32_t value);
// Resolves the colour against the context's scheme with the placeholder and writes it and its
// alpha (16.16) into the two attributes.
void apply_colour(const color::ValueRef& colour, AShapePropsContext& ctx, IAttributeSet* set,
                  const color::ValueRef& placeholder, std::int32_t colour_id, std::int32_t opacity_id);

// A set of its own for working values, on the stack: no reference counting, no parents
// consulted.
class LocalAttributeSet final : public IAttributeSet {
public:
    std::map<LONG, LONG_PTR> values;
    IAttributeSet* parent = nullptr;
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override { *ppv = nullptr; return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParentSet(IAttributeSet** p) override { *p = parent; return S_OK; }
    STDMETHODIMP SetParentSet(IAttributeSet* p) override { parent = p; return S_OK; }
    STDMETHODIMP GetAttribute1(LONG id, LONG_PTR* v) override { return GetAttribute(id, 0, v); }
    STDMETHODIMP GetAttribute2(LONG id, LONG_PTR* v) override { return GetAttribute(id, 1, v); }
    STDMETHODIMP GetAttribute(LONG id, LONG, LONG_PTR* v) override
    {
        auto it = values.find(id);
        if (it == values.end())
            return S_FALSE;
        *v = it->second;
        return S_OK;
    }
    STDMETHODIMP SetAttribute(LONG id, LONG_PTR v) override { values[id] = v; return S_OK; }
    STDMETHODIMP RemoveAttribute(LONG id) override { values.erase(id); return S_OK; }
    STDMETHODIMP Combine(IAttributeSet*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IAttributeSet**) override { return E_NOTIMPL; }
    STDMETHODIMP _dump(LONG) override { return S_OK; }
    STDMETHODIMP Clear() override { values.clear(); return S_OK; }
    STDMETHODIMP _NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

class ShapePropsBase : public AItem {
public:
    using AItem::AItem;
    virtual void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) = 0;
    virtual void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) = 0;
    // A new named DrawingML element, or null.
    virtual xmlbind::impl::A_CT_base* make_element() = 0;
    virtual void read_vml_attributes(const xmlbind::impl::A_CT_base* element) = 0;
    // A new named VML child element, or null.
    virtual xmlbind::impl::A_CT_base* make_vml_element() = 0;

protected:
    xmlbind::impl::IOSCOPE* io() const;
    color::ManagerRef manager() const;
};

inline constexpr std::u16string_view k_dml_uri = u"http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::u16string_view k_vml_uri = u"urn:schemas-microsoft-com:vml";
inline constexpr std::u16string_view k_office_uri = u"urn:schemas-microsoft-com:office:office";

// The colour held in the colour choice of a solidFill, fgClr, bgClr and the like.
xmlbind::impl::A_CT_base* colour_choice(const xmlbind::impl::A_CT_base* parent);
// Puts a colour element made by XML_color into the parent's colour choice.
void put_colour_choice(xmlbind::impl::A_CT_base* parent, xmlbind::impl::A_CT_base* colour);

} // namespace dgxio
