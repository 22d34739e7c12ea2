#include "apps/qvshow/pptx/ShapeProperties.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/SlideSize.h"
#include "support/xmlbind/DataObject.h"

#include "oxcomplex/dml_ct.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace dml = msox::ooxml::dml::_2006::main;

namespace msoxie {

namespace {

// A file's RRGGBB against the drawing's 0x00BBGGRR.
LONG_PTR ColourRef(std::uint32_t rgb) { return LONG_PTR(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)); }
std::uint32_t Rgb(LONG_PTR ref)
{
    const auto v = std::uint32_t(ref);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

std::optional<LONG_PTR> Attribute(const CPSlideObject& object, LONG id)
{
    IAttributeSet* set = object.GetAttributeSet();
    if (!set)
        return std::nullopt;
    LONG_PTR v = 0;
    const bool found = set->GetAttribute(id, 1, &v) == S_OK;
    set->Release();
    return found ? std::optional<LONG_PTR>(v) : std::nullopt;
}

} // namespace

void ReadShapeProperties(const dml::C_CT_ShapeProperties* spPr, CPSlideObject& object)
{
    if (!spPr)
        return;
    if (spPr->get_noFill()) {
        object.SetAttribute(DRAWATTR_FILLED, 0);
    } else if (const auto* fill = spPr->get_solidFill()) {
        if (const auto* rgb = fill->get_srgbClr(); rgb && rgb->get_val().has()) {
            object.SetAttribute(DRAWATTR_FILL_COLOR, ColourRef(rgb->get_val().value));
            object.SetAttribute(DRAWATTR_FILLED, 1);
        }
    }
    if (const auto* ln = spPr->get_ln()) {
        if (ln->get_noFill()) {
            object.SetAttribute(DRAWATTR_LINE_ON, 0);
        } else if (const auto* fill = ln->get_solidFill()) {
            if (const auto* rgb = fill->get_srgbClr(); rgb && rgb->get_val().has()) {
                object.SetAttribute(DRAWATTR_LINE_COLOR, ColourRef(rgb->get_val().value));
                object.SetAttribute(DRAWATTR_LINE_ON, 1);
            }
        }
        if (ln->get_w().has() && ln->get_w().value >= 0) {
            const float points = float(ln->get_w().value) / float(kEmuPerPoint);
            object.SetAttribute(DRAWATTR_LINE_WIDTH, LONG_PTR(std::bit_cast<std::uint32_t>(points)));
        }
    }
}

void WriteShapeProperties(const CPSlideObject& object, dml::C_CT_ShapeProperties* spPr)
{
    if (!spPr)
        return;
    const std::optional<LONG_PTR> filled = Attribute(object, DRAWATTR_FILLED);
    const std::optional<LONG_PTR> fillColour = Attribute(object, DRAWATTR_FILL_COLOR);
    if (filled && *filled == 0)
        spPr->new_noFill();
    else if (fillColour && (std::uint32_t(*fillColour) >> 24) == 0)
        spPr->new_solidFill()->new_srgbClr()->set_val(xmlbind::opt_u32(Rgb(*fillColour)));
    const std::optional<LONG_PTR> lineOn = Attribute(object, DRAWATTR_LINE_ON);
    const std::optional<LONG_PTR> lineColour = Attribute(object, DRAWATTR_LINE_COLOR);
    const std::optional<LONG_PTR> width = Attribute(object, DRAWATTR_LINE_WIDTH);
    if (lineOn && *lineOn == 0) {
        spPr->new_ln()->new_noFill();
        return;
    }
    if (!(lineColour && (std::uint32_t(*lineColour) >> 24) == 0) && !width)
        return;
    auto* ln = spPr->new_ln();
    if (width) {
        const float points = std::bit_cast<float>(std::uint32_t(*width));
        if (points >= 0 && points < 1584)
            ln->set_w(xmlbind::opt_i32(std::int32_t(points * float(kEmuPerPoint))));
    }
    if (lineColour && (std::uint32_t(*lineColour) >> 24) == 0)
        ln->new_solidFill()->new_srgbClr()->set_val(xmlbind::opt_u32(Rgb(*lineColour)));
}

} // namespace msoxie
