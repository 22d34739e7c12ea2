#include "apps/qvshow/pptx/ShapeGeometry.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/tables/PresetGeometry.h"

#include "shared/dgxio/tables/Converters.h"

#include "oxcomplex/dml_ct.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace dml = msox::ooxml::dml::_2006::main;

namespace msoxie {

namespace {

constexpr LONG kRectangle = 1, kLine = 20, kTextBox = 202;
constexpr std::uint32_t kPresetLine = 1, kPresetLineInv = 2; // ST_ShapeType positions

// A curve (a line object of the curve kind) in the box, on top of the slide.
CPSlideObject* NewCurve(CPSlide* slide, const CPRectF& box)
{
    CPObjectFactory* factory = slide->Factory();
    CPSlideObject* object = factory ? factory->CreateSlideObject(slide, int(kLine), 1, -1) : nullptr;
    if (!object)
        return nullptr;
    object->SetBox(box);
    const bool ok = slide->InsertObjectAt(object, -1);
    object->ExternalRelease();
    return ok ? object : nullptr;
}

bool IsCurve(CPSlideObject& object)
{
    ICurve* curve = nullptr;
    if (!object.Drawing() ||
        FAILED(object.Drawing()->QueryInterface(qvcom::uuid_of<ICurve>(), reinterpret_cast<void**>(&curve))) || !curve)
        return false;
    curve->Release();
    return true;
}

// Presets whose head (or point) is a share of the shorter side, where the drawing's shape type
// takes it as a share of the side it lies along: the guide, its default and that side (x or y).
struct ShortSideGuide {
    std::uint32_t preset; // ST_ShapeType position
    const char16_t* guide;
    bool alongX;
};
constexpr ShortSideGuide kShortSideGuides[] = {
    {37, u"adj", true},  // homePlate
    {38, u"adj", true},  // chevron
    {44, u"adj2", true}, // rightArrow
    {45, u"adj2", true}, // leftArrow
    {46, u"adj2", false}, // upArrow
    {47, u"adj2", false}, // downArrow
    {49, u"adj2", true}, // notchedRightArrow
    {51, u"adj2", true}, // leftRightArrow
    {52, u"adj2", false}, // upDownArrow
};
constexpr std::int32_t kShortSideDefault = 50000;

// The shorter side over the side the head lies along (1 for a square or an unknown preset).
double ShortSideShare(const ShortSideGuide*& row, std::optional<std::int32_t> preset, double w, double h)
{
    row = nullptr;
    for (const ShortSideGuide& r : kShortSideGuides)
        if (preset && std::uint32_t(*preset) == r.preset)
            row = &r;
    const double along = row ? (row->alongX ? w : h) : 0.0;
    if (!row || !(along > 0) || !(std::min(w, h) > 0))
        return 1.0;
    return std::min(w, h) / along;
}

// Scales the row's guide (its default when the file gives none) by `factor`.
void ScaleGuide(dgxio::PresetGeometry& preset, const ShortSideGuide& row, double factor)
{
    dgxio::Guide* guide = nullptr;
    for (dgxio::Guide& g : preset.guides)
        if (g.name == row.guide)
            guide = &g;
    if (!guide) {
        preset.guides.push_back({row.guide, u"", kShortSideDefault});
        guide = &preset.guides.back();
    }
    const double v = std::clamp(double(guide->value) * factor, -2147483647.0, 2147483647.0);
    guide->value = std::int32_t(std::lround(v));
    guide->formula.clear();
}

} // namespace

struct ShapeGeometry::Context final : dgxio::AShapePropsContext {
    explicit Context(xmlbind::impl::IOSCOPE* io) : scope(dgxio::create_scope(nullptr, io, dgxio::ImagesRef()))
    {
        if (scope)
            scope->color_manager(manager);
        if (manager) {
            schemes = manager->CreateScheme();
            translate = dgxio::create_color_translator(manager, schemes);
        }
    }
    dgxio::color::SchemeRef scheme() override { return schemes; }
    dgxio::Theme* theme() override { return nullptr; }
    dgxio::TranslatorRef translator() override { return translate; }
    bool writes_given_only() override { return false; }

    dgxio::ScopeRef scope;
    dgxio::color::ManagerRef manager;
    dgxio::color::SchemeRef schemes;
    dgxio::TranslatorRef translate;
};

ShapeGeometry::ShapeGeometry(xmlbind::impl::IOSCOPE* io)
{
    if (io)
        m_context = std::make_unique<Context>(io);
    if (m_context && (!m_context->scope || !m_context->scope->factory()))
        m_context.reset();
}

ShapeGeometry::~ShapeGeometry() = default;

CPSlideObject* ShapeGeometry::MakeObject(CPSlide* slide, const dml::C_CT_ShapeProperties* spPr, const CPRectF& box)
{
    dgxio::AFactory* factory = m_context ? m_context->scope->factory() : nullptr;
    const dgxio::GeometryFrame frame{box.left, box.top, box.right, box.bottom};
    // A line shape is a line, not a connector: it glues to nothing.
    if (const auto* g = spPr ? spPr->get_prstGeom() : nullptr;
        g && g->get_prst().has() && (g->get_prst().value == kPresetLine || g->get_prst().value == kPresetLineInv))
        return slide->NewObject(int(kLine), &box);
    if (factory && spPr && spPr->get_prstGeom()) {
        dgxio::PresetGeometry* preset = factory->create_preset_geometry(m_context->scope.get());
        if (preset) {
            preset->read(spPr->get_prstGeom());
            // The shape type's head is a share of the side it lies along: a head the file
            // measures on the shorter side of a long box is that share of it (a long arrow took
            // half its length for its head).
            const ShortSideGuide* row = nullptr;
            const double share = ShortSideShare(row, preset->preset, box.right - box.left, box.bottom - box.top);
            if (row && share != 1.0)
                if (dgxio::cnv::ShapeRef c = dgxio::cnv::x2p::shapes().find(std::int32_t(row->preset))) {
                    ScaleGuide(*preset, *row, share);
                    c->convert_all(*preset, 1);
                }
            if (preset->has_shape_type()) {
                CPSlideObject* object = slide->NewObject(int(preset->shape_type()), &box);
                if (object)
                    if (IAttributeSet* set = object->GetAttributeSet()) {
                        preset->apply(*m_context, set);
                        set->Release();
                        // The drawing takes the adjust values from its attributes and reshapes.
                        if (IDrawing* drawing = object->Drawing())
                            drawing->DoAttributeSet(1, nullptr);
                        object->SetBox(box);
                    }
                return object;
            }
            if (preset->has_definition())
                if (CPSlideObject* curve = NewCurve(slide, box)) {
                    preset->build_curve(curve->Drawing(), frame);
                    return curve;
                }
        }
    } else if (factory && spPr && spPr->get_custGeom()) {
        dgxio::CustomGeometry* custom = factory->create_custom_geometry(m_context->scope.get());
        if (custom) {
            custom->read(spPr->get_custGeom());
            if (!custom->paths.empty())
                if (CPSlideObject* curve = NewCurve(slide, box)) {
                    custom->build_curve(curve->Drawing(), frame);
                    return curve;
                }
        }
    }
    return slide->NewObject(int(kRectangle), &box);
}

void ShapeGeometry::Write(CPSlideObject& object, dml::C_CT_ShapeProperties* spPr)
{
    dgxio::AFactory* factory = m_context ? m_context->scope->factory() : nullptr;
    const LONG type = object.GetShapeType();
    if (factory && IsCurve(object))
        if (dgxio::CustomGeometry* custom = factory->create_custom_geometry(m_context->scope.get());
            custom && custom->import_drawing(object.Drawing()) && !custom->paths.empty()) {
            spPr->put_custGeom(custom->make_cust_geom());
            return;
        }
    if (factory && type != kTextBox)
        if (dgxio::PresetGeometry* preset = factory->create_preset_geometry(m_context->scope.get())) {
            IAttributeSet* set = object.GetAttributeSet();
            const bool known = preset->import_attributes(std::int32_t(type), set) == 0;
            if (set)
                set->Release();
            // Back to the shorter side's measure, as read.
            CPRectF box;
            const ShortSideGuide* row = nullptr;
            if (known && object.GetBoundingRect(box))
                if (const double share = ShortSideShare(row, preset->preset, std::fabs(box.right - box.left),
                                                        std::fabs(box.bottom - box.top));
                    row && share != 1.0)
                    for (dgxio::Guide& g : preset->guides)
                        if (g.name == row->guide) {
                            g.value = std::int32_t(std::lround(std::clamp(double(g.value) / share, -2147483647.0,
                                                                          2147483647.0)));
                            g.formula.clear();
                        }
            if (known) {
                spPr->put_prstGeom(preset->make_prst_geom());
                return;
            }
        }
    auto* geom = spPr->new_prstGeom();
    geom->set_prst(xmlbind::opt_u32(5)); // rect
    geom->new_avLst();
}

} // namespace msoxie
