#include "apps/qvshow/pptx/ShapeProperties.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/SlideSize.h"
#include "support/xmlbind/DataObject.h"

#include "oxcomplex/dml_ct.h"
#include "oxcomplex/pml_ct.h"

#include <algorithm>
#include <iterator>
#include <bit>
#include <optional>

namespace dml = msox::ooxml::dml::_2006::main;
namespace pml = msox::ooxml::pml::_2006::main;

namespace msoxie {

namespace {

// A file's RRGGBB against the drawing's 0x00BBGGRR.
LONG_PTR ColourRef(std::uint32_t rgb) { return LONG_PTR(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)); }
std::uint32_t Rgb(LONG_PTR ref)
{
    const auto v = std::uint32_t(ref);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// The drawing's scheme references (0x08000000 | slot) against DrawingML's scheme colours: slots
// 0-7 as bg1 tx1 bg2 tx2 accent1-4 (ST_SchemeColorVal positions 1-8, and dk1/lt1/dk2/lt2 alike).
constexpr std::uint32_t kSchemeRef = 0x08000000u;

template <class T>
std::optional<LONG_PTR> ColourOf(const T* fill)
{
    if (!fill)
        return std::nullopt;
    if (const auto* rgb = fill->get_srgbClr(); rgb && rgb->get_val().has())
        return ColourRef(rgb->get_val().value);
    if (const auto* scheme = fill->get_schemeClr(); scheme && scheme->get_val().has()) {
        static constexpr int kSlots[] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 7, -1, 1, 0, 3, 2}; // bg1 ... lt2
        const std::uint32_t v = scheme->get_val().value;
        if (v >= 1 && v <= std::size(kSlots) && kSlots[v - 1] >= 0)
            return LONG_PTR(kSchemeRef | std::uint32_t(kSlots[v - 1]));
    }
    return std::nullopt;
}

template <class T>
void PutColour(T* fill, LONG_PTR ref)
{
    const auto v = std::uint32_t(ref);
    if ((v >> 24) == (kSchemeRef >> 24) && (v & 0xFFFFFF) < 8)
        fill->new_schemeClr()->set_val(xmlbind::opt_u32((v & 0xFFFFFF) + 1));
    else
        fill->new_srgbClr()->set_val(xmlbind::opt_u32(Rgb(ref)));
}

// Plain RGB values and scheme references are written; other forms are left to the reader.
bool Writable(const std::optional<LONG_PTR>& ref)
{
    if (!ref)
        return false;
    const auto v = std::uint32_t(*ref);
    return (v >> 24) == 0 || ((v >> 24) == (kSchemeRef >> 24) && (v & 0xFFFFFF) < 8);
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
    } else if (const std::optional<LONG_PTR> c = ColourOf(spPr->get_solidFill())) {
        object.SetAttribute(DRAWATTR_FILL_COLOR, *c);
        object.SetAttribute(DRAWATTR_FILLED, 1);
    }
    if (const auto* ln = spPr->get_ln()) {
        if (ln->get_noFill()) {
            object.SetAttribute(DRAWATTR_LINE_ON, 0);
        } else if (const std::optional<LONG_PTR> c = ColourOf(ln->get_solidFill())) {
            object.SetAttribute(DRAWATTR_LINE_COLOR, *c);
            object.SetAttribute(DRAWATTR_LINE_ON, 1);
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
    else if (Writable(fillColour))
        PutColour(spPr->new_solidFill(), *fillColour);
    const std::optional<LONG_PTR> lineOn = Attribute(object, DRAWATTR_LINE_ON);
    const std::optional<LONG_PTR> lineColour = Attribute(object, DRAWATTR_LINE_COLOR);
    const std::optional<LONG_PTR> width = Attribute(object, DRAWATTR_LINE_WIDTH);
    if (lineOn && *lineOn == 0) {
        spPr->new_ln()->new_noFill();
        return;
    }
    if (!Writable(lineColour) && !width)
        return;
    auto* ln = spPr->new_ln();
    if (width) {
        const float points = std::bit_cast<float>(std::uint32_t(*width));
        if (points >= 0 && points < 1584)
            ln->set_w(xmlbind::opt_i32(std::int32_t(points * float(kEmuPerPoint))));
    }
    if (Writable(lineColour))
        PutColour(ln->new_solidFill(), *lineColour);
}

void ReadCellProperties(const dml::C_CT_TableCellProperties* tcPr, const std::vector<const dml::C_CT_TablePartStyle*>& parts,
                        CPSlideObject& object)
{
    std::optional<LONG_PTR> colour = tcPr ? ColourOf(tcPr->get_solidFill()) : std::nullopt;
    if (!colour && !(tcPr && tcPr->get_noFill()))
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            const auto* style = *it && (*it)->get_tcStyle() ? (*it)->get_tcStyle() : nullptr;
            if (!style)
                continue;
            if (const auto* fill = style->get_fill()) {
                if (fill->get_noFill())
                    break;
                if ((colour = ColourOf(fill->get_solidFill())))
                    break;
            } else if (const auto* ref = style->get_fillRef()) {
                if ((colour = ColourOf(ref)))
                    break;
            }
        }
    if (colour) {
        object.SetAttribute(DRAWATTR_FILL_COLOR, *colour);
        object.SetAttribute(DRAWATTR_FILLED, 1);
    } else {
        object.SetAttribute(DRAWATTR_FILLED, 0);
    }
    // Borders are line objects of their own: the cell's outline stays off.
    object.SetAttribute(DRAWATTR_LINE_ON, 0);
    if (tcPr && tcPr->get_anchor().has() && tcPr->get_anchor().value >= 1 && tcPr->get_anchor().value <= 3)
        object.SetVerticalAnchor(int(tcPr->get_anchor().value) - 1);
}

namespace {

void ApplyLine(const dml::C_CT_LineProperties* ln, CellBorder& border)
{
    if (!ln)
        return;
    if (ln->get_noFill()) {
        border.on = false;
    } else if (const std::optional<LONG_PTR> c = ColourOf(ln->get_solidFill())) {
        border.on = true;
        border.colour = c;
    }
    if (ln->get_w().has() && ln->get_w().value >= 0)
        border.width = float(ln->get_w().value) / float(kEmuPerPoint);
}

} // namespace

void ReadCellBorder(const dml::C_CT_TableCellProperties* tcPr, const std::vector<const dml::C_CT_TablePartStyle*>& parts,
                    int number, CellBorder& border)
{
    for (const dml::C_CT_TablePartStyle* part : parts) {
        const auto* borders = part && part->get_tcStyle() ? part->get_tcStyle()->get_tcBdr() : nullptr;
        const dml::C_CT_ThemeableLineStyle* side = !borders       ? nullptr
                                                   : number == 0 ? borders->get_left()
                                                   : number == 1 ? borders->get_right()
                                                   : number == 2 ? borders->get_top()
                                                                 : borders->get_bottom();
        if (!side)
            continue;
        if (side->get_ln()) {
            ApplyLine(side->get_ln(), border);
        } else if (const auto* ref = side->get_lnRef()) {
            // A line of the theme's styles in the colour the reference gives.
            if (const std::optional<LONG_PTR> c = ColourOf(ref)) {
                border.on = true;
                border.colour = c;
            }
        }
    }
    if (tcPr)
        ApplyLine(number == 0   ? tcPr->get_lnL()
                  : number == 1 ? tcPr->get_lnR()
                  : number == 2 ? tcPr->get_lnT()
                                : tcPr->get_lnB(),
                  border);
}

void ApplyCellBorder(const CellBorder& border, CPSlideObject& line)
{
    line.SetAttribute(DRAWATTR_LINE_ON, border.on ? 1 : 0);
    if (border.colour)
        line.SetAttribute(DRAWATTR_LINE_COLOR, *border.colour);
    if (border.width)
        line.SetAttribute(DRAWATTR_LINE_WIDTH, LONG_PTR(std::bit_cast<std::uint32_t>(*border.width)));
}

void ReadBackground(const pml::C_CT_Background* bg, CPSlide& slide)
{
    if (!bg)
        return;
    std::optional<LONG_PTR> colour;
    if (const auto* pr = bg->get_bgPr())
        colour = ColourOf(pr->get_solidFill());
    else if (const auto* ref = bg->get_bgRef())
        colour = ColourOf(ref);
    if (colour)
        slide.SetBackground({{DRAWATTR_FILL_TYPE, 0}, {DRAWATTR_FILL_COLOR, *colour}, {DRAWATTR_FILLED, 1}}, false);
}

void WriteBackground(CPSlide& slide, bool isMaster, pml::C_CT_CommonSlideData* cSld)
{
    IAttributeSet* set = slide.Background();
    if (!set || !cSld || (!isMaster && slide.FollowsMasterBackground()))
        return;
    LONG_PTR colour = 0, filled = 1;
    const bool hasColour = set->GetAttribute(DRAWATTR_FILL_COLOR, 1, &colour) == S_OK;
    set->GetAttribute(DRAWATTR_FILLED, 1, &filled);
    if (!hasColour || !filled || !Writable(colour))
        return;
    auto* pr = cSld->new_bg()->new_bgPr();
    PutColour(pr->new_solidFill(), colour);
    pr->new_effectLst();
}

} // namespace msoxie
