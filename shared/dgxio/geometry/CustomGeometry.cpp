/*
 * Moves free-form shape geometry between bound DrawingML or VML elements, plain records, and the
 * drawing server's drawing objects. Reading an element fills the records; build_curve hands them
 * to a server builder that is made by name, and import_drawing goes the other way, walking a
 * drawing's path data block into records that the write functions turn into elements. The
 * DrawingML side keeps guides, paths and commands as separate records, while the VML side keeps a
 * path string and named values. Preset shapes come from a resource of the server's module and pass
 * through the same DrawingML reader. Failures end as false, null or an empty pointer, and a
 * DrawingML build that fails falls back to the frame's rectangle.
 */
#include "shared/dgxio/geometry/CustomGeometry.h"

#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/vml/Colors.h"

#include "libs/qvo/core/ComPtr0.h"
#include "oxcomplex/dml/CT_AdjPoint2D.h"
#include "oxcomplex/dml/CT_AdjustHandleList.h"
#include "oxcomplex/dml/CT_ConnectionSite.h"
#include "oxcomplex/dml/CT_ConnectionSiteList.h"
#include "oxcomplex/dml/CT_CustomGeometry2D.h"
#include "oxcomplex/dml/CT_GeomGuide.h"
#include "oxcomplex/dml/CT_GeomGuideList.h"
#include "oxcomplex/dml/CT_GeomRect.h"
#include "oxcomplex/dml/CT_Path2D.h"
#include "oxcomplex/dml/CT_Path2DArcTo.h"
#include "oxcomplex/dml/CT_Path2DClose.h"
#include "oxcomplex/dml/CT_Path2DCubicBezierTo.h"
#include "oxcomplex/dml/CT_Path2DLineTo.h"
#include "oxcomplex/dml/CT_Path2DList.h"
#include "oxcomplex/dml/CT_Path2DMoveTo.h"
#include "oxcomplex/dml/CT_Path2DQuadBezierTo.h"
#include "oxcomplex/vml/CT_Path.h"
#include "oxcomplex/vml/CT_Shape.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "ooxml/oxscopes/Scopes.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;

namespace {

// 23 is 1 + 2 + 4 + 16, the COM flags for in-process server, in-process handler, local server and
// remote server.
constexpr DWORD k_all_contexts = 23;

std::u16string decimal(std::int64_t v)
{
    std::u16string digits;
    const bool negative = v < 0;
    // The magnitude is taken in unsigned arithmetic, because negating the smallest int64 as a
    // signed value would overflow.
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    // The loop body runs at least once, so 0 gives "0" and not an empty text. For -120 the digits
    // 0, 2 and 1 are put in front one after another, giving "120", and the sign is added last.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + u % 10));
        u /= 10;
    } while (u);
    return negative ? u"-" + digits : digits;
}

// Truncated toward zero, held in range (path data of a damaged drawing can hold anything).
std::int64_t truncate(double v)
{
    // Only NaN differs from itself. It has to be caught here, since clamp would pass it through
    // and converting it to an integer is undefined.
    if (!(v == v))
        return 0;
    // The bound lies below 2^63, about 9.22e18, so the cast is defined for every clamped value,
    // infinities included.
    constexpr double limit = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(v, -limit, limit));
}

std::u16string opt_text(const xmlbind::opt_string& s)
{
    return s.absent ? std::u16string() : std::u16string(s.value);
}

// A geometry builder of the drawing server, made by name through the auto-shape class; empty
// when any step fails.
template <class I>
qvo::T_com_ptr_0<I> make_builder(const char16_t* name)
{
    qvo::T_com_ptr_0<I> out;
    qvo::T_com_ptr_0<IDrawingsLibraryE> door;
    // The builder is reached in steps: the auto-shape class gives a door, the door gives the
    // library object, and the library creates the named builder. Each step is checked for both its
    // result code and its pointer before the next uses it.
    if (FAILED(CoCreateInstance(CLSID_AutoShape, nullptr, k_all_contexts, qvcom::uuid_of<IDrawingsLibraryE>(),
                                reinterpret_cast<void**>(door.put()))) ||
        !door)
        return out;
    qvo::T_com_ptr_0<IUnknown> library_object;
    if (FAILED(door->comeon(library_object.put())) || !library_object)
        return out;
    qvo::T_com_ptr_0<IDrawingsLibraryX> library;
    if (FAILED(library.query_from(library_object.get())) || !library)
        return out;
    BSTR what = SysAllocString(name);
    qvo::T_com_ptr_0<IUnknown> made;
    HRESULT hr = library->create(what, 0, nullptr, made.put());
    // Freed before the result is looked at, so the string is released whether or not the creation
    // worked.
    SysFreeString(what);
    if (SUCCEEDED(hr) && made)
        out.query_from(made.get());
    return out;
}

struct PathPoint {
    double x = 0, y = 0;
    // The low four bits hold the command and bit 0x10 on a group's last point closes the figure,
    // so the command must be masked before it is compared.
    std::uint32_t kind = 0;
};

// The path data block of a drawing object, read field by field; false when there is none.
struct PathData {
    GeometryFrame box;
    std::vector<PathPoint> points;

    bool take(IDrawingPathData* source)
    {
        BYTE* block = nullptr;
        if (!source || FAILED(source->GetPathData(&block)) || !block)
            return false;
        // The block holds the point count at byte 0, the frame as four doubles from byte 8, and
        // the points from byte 40 at 24 bytes each: x, y, then the kind. Point 2 thus starts at 40
        // + 2 * 24 = 88. Fields are copied with memcpy, so the block needs no particular
        // alignment.
        std::int32_t count = 0;
        std::memcpy(&count, block, 4);
        double b[4];
        std::memcpy(b, block + 8, sizeof b);
        box = {b[0], b[1], b[2], b[3]};
        for (std::int32_t i = 0; i < count; ++i) {
            const BYTE* p = block + 40 + static_cast<std::size_t>(i) * 24;
            PathPoint pt;
            std::memcpy(&pt.x, p, 8);
            std::memcpy(&pt.y, p + 8, 8);
            std::memcpy(&pt.kind, p + 16, 4);
            points.push_back(pt);
        }
        // The block was handed over by GetPathData and belongs to this method, which frees it once
        // every point has been copied.
        CoTaskMemFree(block);
        return true;
    }
};

// The points of the groups of a path data walk: a move or line takes one point, a cubic three;
// the walk ends at any other kind or a cubic cut short.
template <class F>
void walk(const std::vector<PathPoint>& points, F&& group)
{
    std::size_t i = 0;
    while (i < points.size()) {
        const std::uint32_t kind = points[i].kind & 0xF;
        // The kind comes from the group's first point alone: 0 and 1 take one point, 2 takes
        // three. A kind of 0x11 masks to 1, a line that also closes. Any other kind gives n = 0,
        // which must end the walk because i would never advance.
        std::size_t n = kind == 2 ? 3 : (kind == 0 || kind == 1 ? 1 : 0);
        if (!n || i + n > points.size())
            return;
        group(kind, &points[i], n);
        i += n;
    }
}

// Carries a refusal out of the nested loops of build_curve, which catches it as a std::exception
// and never reads its text.
struct BuildFailure : std::runtime_error {
    BuildFailure() : std::runtime_error("text values are wchar_t so this is stub") {}
};

class BuildContext {
public:
    // A builder that could not be made does not fail here. It shows up as an exception from the
    // next add or start call, or as false from build.
    BuildContext() : builder_(make_builder<IDrawingsIOXCGBuilder>(u"dgxio::CGBuilder12")) {}

    std::int32_t add_guide(const std::u16string& name, const std::u16string& formula)
    {
        // The server fills in the index by which later path commands refer to this guide.
        LONG index = -1;
        if (!builder_ || FAILED(builder_->AddGuide(name.c_str(), formula.c_str(), &index)))
            throw BuildFailure();
        return index;
    }
    void start_path(const CGPath& path)
    {
        if (!builder_)
            throw BuildFailure();
        // The sizes travel as addresses so that a missing one can be passed as null, which a plain
        // number could not express.
        const double* w = path.width ? &*path.width : nullptr;
        const double* h = path.height ? &*path.height : nullptr;
        builder_->AddValuePair(reinterpret_cast<LONG_PTR>(w), reinterpret_cast<LONG_PTR>(h), path.fill.value_or(2),
                               path.stroke.value_or(false), path.extrusion_ok.value_or(false));
    }
    void add_command(DrawKind kind, const std::vector<LONG>& indices)
    {
        if (!builder_)
            throw BuildFailure();
        // A close has no values, so it is sent with a count of 0.
        builder_->AddPathCommand(static_cast<LONG>(kind), indices.data(), static_cast<LONG>(indices.size()));
    }
    bool build(IDrawing* drawing, const GeometryFrame& f)
    {
        return builder_ && SUCCEEDED(builder_->Build(f.left, f.top, f.right, f.bottom, drawing));
    }

private:
    qvo::T_com_ptr_0<IDrawingsIOXCGBuilder> builder_;
};

// Gives the scope in which new elements are created, or null when the item has no scope or the
// scope has no IO scope.
xmlbind::impl::CTSCOPE* ct(const AItem& item)
{
    xmlbind::impl::IOSCOPE* io = item.scope() ? item.scope()->ioscope() : nullptr;
    return io ? io->ct_scope() : nullptr;
}

void set_point(dml::C_CT_AdjPoint2D* pt, const std::u16string& x, const std::u16string& y)
{
    if (pt) {
        pt->set_x(xmlbind::opt_string(x));
        pt->set_y(xmlbind::opt_string(y));
    }
}

// The value texts of one bound command element, and its kind.
DrawCommand read_command(const dml::C_CT_Path2D& path, std::uint32_t i)
{
    DrawCommand c;
    // A missing point still adds two empty texts, so the values of later points keep their
    // positions.
    auto point = [&c](const dml::C_CT_AdjPoint2D* pt) {
        c.values.push_back(pt ? opt_text(pt->get_x()) : std::u16string());
        c.values.push_back(pt ? opt_text(pt->get_y()) : std::u16string());
    };
    switch (path.kind(i)) {
    case 0:
        c.kind = DrawKind::close;
        break;
    case 1:
        c.kind = DrawKind::moveTo;
        if (auto* m = path.moveTo_at(i))
            point(m->get_pt());
        break;
    case 2:
        c.kind = DrawKind::lnTo;
        if (auto* l = path.lnTo_at(i))
            point(l->get_pt());
        break;
    case 3:
        c.kind = DrawKind::arcTo;
        if (auto* a = path.arcTo_at(i))
            for (const xmlbind::opt_string& s : {a->get_wR(), a->get_hR(), a->get_stAng(), a->get_swAng()})
                c.values.push_back(opt_text(s));
        break;
    case 4:
        c.kind = DrawKind::quadBezTo;
        if (auto* q = path.quadBezTo_at(i))
            for (std::uint32_t k = 0; k < q->pt_count(); ++k)
                point(q->pt_at(k));
        break;
    case 5:
        c.kind = DrawKind::cubicBezTo;
        if (auto* b = path.cubicBezTo_at(i))
            for (std::uint32_t k = 0; k < b->pt_count(); ++k)
                point(b->pt_at(k));
        break;
    // An unknown element gets no kind assigned. Commands without a kind are passed over by both
    // build_curve and write_command.
    default:
        break;
    }
    return c;
}

void write_command(dml::C_CT_Path2D& path, const DrawCommand& c)
{
    // Values past the end read as empty text, so a command that is short of values is still
    // written with its full number of points.
    auto text = [&c](std::size_t i) { return i < c.values.size() ? c.values[i] : std::u16string(); };
    auto name = [](xmlbind::impl::A_CT_base* e, const char16_t* local) {
        if (e)
            e->set_element_name(k_dml_uri, u"dml", local);
    };
    // A missing kind becomes -1, which matches no case, so nothing is appended.
    switch (c.kind.value_or(static_cast<DrawKind>(-1))) {
    case DrawKind::close:
        name(path.append_close(), u"close");
        break;
    case DrawKind::moveTo:
        if (auto* m = path.append_moveTo()) {
            name(m, u"moveTo");
            set_point(m->new_pt(), text(0), text(1));
        }
        break;
    case DrawKind::lnTo:
        if (auto* l = path.append_lnTo()) {
            name(l, u"lnTo");
            set_point(l->new_pt(), text(0), text(1));
        }
        break;
    case DrawKind::arcTo:
        if (auto* a = path.append_arcTo()) {
            name(a, u"arcTo");
            a->set_wR(xmlbind::opt_string(text(0)));
            a->set_hR(xmlbind::opt_string(text(1)));
            a->set_stAng(xmlbind::opt_string(text(2)));
            a->set_swAng(xmlbind::opt_string(text(3)));
        }
        break;
    case DrawKind::quadBezTo:
        if (auto* q = path.append_quadBezTo()) {
            name(q, u"quadBezTo");
            for (std::size_t k = 0; k < 2; ++k)
                set_point(q->append_pt(), text(2 * k), text(2 * k + 1));
        }
        break;
    case DrawKind::cubicBezTo:
        if (auto* b = path.append_cubicBezTo()) {
            name(b, u"cubicBezTo");
            for (std::size_t k = 0; k < 3; ++k)
                set_point(b->append_pt(), text(2 * k), text(2 * k + 1));
        }
        break;
    }
}

} // namespace

// ---- custom geometry ----

void CustomGeometry::take_guides(const PresetGeometry& preset)
{
    // Replaces the formulas of this geometry's adjust guides with those of the preset guides of
    // the same name. The first match wins, and a guide without a match keeps its own formula.
    for (CGGuide& a : adjust_guides)
        for (const Guide& g : preset.guides)
            if (g.name == a.name) {
                // A preset guide that has only a number is turned into a formula, so 16667 becomes
                // "val 16667".
                a.formula = g.formula.empty() ? u"val " + decimal(g.value) : g.formula;
                break;
            }
}

void CustomGeometry::read(const dml::C_CT_CustomGeometry2D* element)
{
    // Reading appends to whatever the records already hold, and a null element leaves them
    // untouched.
    if (!element)
        return;
    auto guide_list = [](const dml::C_CT_GeomGuideList* list, std::vector<CGGuide>& into) {
        for (std::uint32_t i = 0; list && i < list->gd_count(); ++i)
            if (const dml::C_CT_GeomGuide* gd = list->gd_at(i))
                into.push_back({opt_text(gd->get_name()), opt_text(gd->get_fmla()), std::nullopt});
    };
    guide_list(element->get_avLst(), adjust_guides);
    guide_list(element->get_gdLst(), guides);
    if (const auto* list = element->get_pathLst())
        for (std::uint32_t i = 0; i < list->path_count(); ++i) {
            const dml::C_CT_Path2D* p = list->path_at(i);
            if (!p)
                continue;
            CGPath path;
            // An attribute that is absent leaves the optional empty, which make_cust_geom later
            // takes as a reason not to write it.
            if (auto w = p->get_w(); !w.absent)
                path.width = static_cast<double>(w.value);
            if (auto h = p->get_h(); !h.absent)
                path.height = static_cast<double>(h.value);
            if (auto f = p->get_fill(); !f.absent)
                path.fill = f.value;
            if (auto s = p->get_stroke(); !s.absent)
                path.stroke = s.value;
            if (auto x = p->get_extrusionOk(); !x.absent)
                path.extrusion_ok = x.value;
            for (std::uint32_t k = 0; k < p->count(); ++k)
                path.commands.push_back(read_command(*p, k));
            paths.push_back(std::move(path));
        }
    if (const auto* list = element->get_cxnLst())
        sites.resize(sites.size() + list->cxn_count());
    if (const auto* list = element->get_ahLst())
        adjust_handles += list->count();
}

// Replaces the drawing's content with the outline of the frame. False means only that there was no
// curve to draw on; once the curve is cleared the answer is true, even if no subpath could be
// made.
bool draw_frame_rectangle(IDrawing* drawing, const GeometryFrame& f)
{
    qvo::T_com_ptr_0<ICurve> curve;
    if (!drawing || FAILED(curve.query_from(drawing)) || !curve)
        return false;
    curve->Clear();
    qvo::T_com_ptr_0<ISubpath> sub;
    if (FAILED(curve->CreateSubpath(static_cast<float>(f.left), static_cast<float>(f.top), sub.put())) || !sub)
        return true;
    // From the left top corner the outline runs through left bottom, right bottom and right top
    // back to the start. A frame of 0, 0, 10, 5 gives (0,0), (0,5), (10,5), (10,0), (0,0).
    for (auto [x, y] : {std::pair{f.left, f.bottom}, std::pair{f.right, f.bottom}, std::pair{f.right, f.top},
                        std::pair{f.left, f.top}})
        sub->AppendLineSegment1(static_cast<float>(x), static_cast<float>(y), 1);
    sub->Close(1);
    return true;
}

bool CustomGeometry::build_curve(IDrawing* drawing, const GeometryFrame& f)
{
    try {
        BuildContext ctx;
        // The adjust guides are added before the others, because in DrawingML a guide's formula
        // may name an adjust value or an earlier guide.
        for (std::vector<CGGuide>* list : {&adjust_guides, &guides})
            for (CGGuide& g : *list)
                g.index = ctx.add_guide(g.name, g.formula);
        for (const CGPath& path : paths) {
            ctx.start_path(path);
            for (const DrawCommand& c : path.commands) {
                if (!c.kind)
                    continue;
                std::vector<LONG> indices;
                for (const std::u16string& v : c.values)
                    indices.push_back(ctx.add_guide(std::u16string(), v));
                ctx.add_command(*c.kind, indices);
            }
        }
        if (ctx.build(drawing, f))
            return true;
    } catch (const std::exception&) {
        // The formula engine refused a guide or value: the frame's rectangle stands in.
    }
    // This is also reached without an exception, when the builder took everything but its final
    // build failed.
    return draw_frame_rectangle(drawing, f);
}

bool CustomGeometry::import_drawing(IDrawing* drawing)
{
    qvo::T_com_ptr_0<IDrawingPathData> source;
    if (!drawing || FAILED(source.query_from(drawing)) || !source)
        return false;
    _tagAARect_i box{};
    drawing->GetBox(&box);
    PathData data;
    if (!data.take(source.get()))
        return false;
    // The frame comes from the path data block, whereas the coordinates below are measured from
    // the box that GetBox returned.
    frame = data.box;
    CGPath* current = nullptr;
    // A point is 12700 EMU, so x = 11.5 in a box that starts at 10 becomes 1.5 * 12700 = "19050".
    auto text = [](double v, float origin) { return decimal(truncate((v - origin) * 12700.0)); };
    walk(data.points, [&](std::uint32_t kind, const PathPoint* pts, std::size_t n) {
        // A line or cubic that comes before any move opens a path too, so current is never null
        // below. It is set again after each push_back, because growing the vector may move the
        // paths it points into.
        if (kind == 0 || !current) {
            paths.push_back(CGPath{std::nullopt, std::nullopt, 2u, true, true, {}});
            current = &paths.back();
        }
        DrawCommand c;
        c.kind = kind == 0 ? DrawKind::moveTo : kind == 1 ? DrawKind::lnTo : DrawKind::cubicBezTo;
        for (std::size_t k = 0; k < n; ++k) {
            c.values.push_back(text(pts[k].x, box.Xmin));
            c.values.push_back(text(pts[k].y, box.Ymin));
        }
        current->commands.push_back(c);
        // The close flag is looked up on the group's last point. A group that does not close adds
        // a connection site at its first point instead, with angle 0.
        if (pts[n - 1].kind & 0x10)
            current->commands.push_back(DrawCommand{DrawKind::close, {}});
        else
            sites.push_back({u"0", c.values[0], c.values[1]});
    });
    // The points are EMU from the box's corner, so the box is each path's space. Stated, since
    // readers guess a missing size apart (LibreOffice tiles a picture fill without end).
    const double width = static_cast<double>(truncate(std::fabs(box.Xmax - box.Xmin) * 12700.0));
    const double height = static_cast<double>(truncate(std::fabs(box.Ymax - box.Ymin) * 12700.0));
    for (CGPath& path : paths)
        if (width > 0 && height > 0) {
            path.width = width;
            path.height = height;
        }
    return true;
}

dml::C_CT_CustomGeometry2D* CustomGeometry::make_cust_geom() const
{
    xmlbind::impl::CTSCOPE* s = ct(*this);
    auto* e = s ? dml::C_CT_CustomGeometry2D::create(s) : nullptr;
    if (!e)
        return nullptr;
    e->new_avLst();
    auto* cxn = e->new_cxnLst();
    auto* list = e->new_pathLst();
    // l, t, r and b are DrawingML's built-in names for the shape's edges, so the text rectangle
    // covers the whole shape.
    if (auto* r = e->new_rect()) {
        r->set_l(xmlbind::opt_string(u"l"));
        r->set_t(xmlbind::opt_string(u"t"));
        r->set_r(xmlbind::opt_string(u"r"));
        r->set_b(xmlbind::opt_string(u"b"));
    }
    for (const CGConnSite& site : sites)
        if (auto* c = cxn ? cxn->append_cxn() : nullptr) {
            c->set_ang(xmlbind::opt_string(site.angle));
            set_point(c->new_pos(), site.x, site.y);
        }
    for (const CGPath& path : paths) {
        auto* p = list ? list->append_path() : nullptr;
        if (!p)
            continue;
        for (const DrawCommand& c : path.commands)
            write_command(*p, c);
        if (path.width)
            p->set_w(xmlbind::opt_i64(truncate(*path.width)));
        if (path.height)
            p->set_h(xmlbind::opt_i64(truncate(*path.height)));
        if (path.fill)
            p->set_fill(xmlbind::opt_u32(*path.fill));
        if (path.stroke)
            p->set_stroke(xmlbind::opt_bool(*path.stroke));
        if (path.extrusion_ok)
            p->set_extrusionOk(xmlbind::opt_bool(*path.extrusion_ok));
    }
    return e;
}

xmlbind::impl::A_CT_base* CustomGeometry::write() const
{
    // make_cust_geom leaves the root element unnamed, so the name has to be given here before the
    // element can be saved.
    auto* e = make_cust_geom();
    if (e)
        e->set_element_name(k_dml_uri, u"dml", u"custGeom");
    return e;
}

// ---- VML custom geometry ----

void VmlCustomGeometry::read(const xmlbind::impl::A_CT_base* shape)
{
    const auto* s = shape ? shape->as<msox::vml::C_CT_Shape>() : nullptr;
    if (!s)
        return;
    xmlbind::opt_string p = s->get_path_attr();
    if (p.absent)
        return;
    // The path is kept as a named text value, which build_curve passes on under the same name. A
    // path that is present but empty is stored too and skipped there.
    items.push_back({u"path", std::u16string(p.value), std::nullopt, std::nullopt});
}

bool VmlCustomGeometry::build_curve(IDrawing* drawing, const GeometryFrame& f)
{
    auto builder = make_builder<IDrawingsIOVMLCGBuilder>(u"dgxio::CGBuilder11");
    // Unlike the DrawingML build there is no rectangle to fall back on here, so a missing builder
    // is reported as false.
    if (!builder)
        return false;
    for (const Value& v : items) {
        if (v.name.empty())
            continue;
        // Text wins over a number, and the floating-point number wins over the integer. An item
        // with none of the three is not sent.
        if (!v.text.empty()) {
            builder->SetText(v.name.c_str(), v.text.c_str());
        } else if (v.number || v.integer) {
            VARIANT value;
            // The variant only ever holds a double or a long, neither of which owns memory, so it
            // needs no clearing afterwards.
            VariantInit(&value);
            if (v.number) {
                value.vt = VT_R8;
                value.dblVal = *v.number;
            } else {
                value.vt = VT_I4;
                value.lVal = *v.integer;
            }
            builder->SetNumber(v.name.c_str(), value);
        }
    }
    return SUCCEEDED(builder->Build(f.left, f.top, f.right, f.bottom, drawing));
}

bool VmlCustomGeometry::import_drawing(IDrawing* drawing)
{
    qvo::T_com_ptr_0<ICurve> curve;
    if (!drawing || FAILED(curve.query_from(drawing)) || !curve)
        return false;
    _tagAARect_i box{};
    drawing->GetBox(&box);
    qvo::T_com_ptr_0<IDrawingPathData> source;
    PathData data;
    // Nothing has been stored at this point, so a failure leaves the previous path and connection
    // texts as they were.
    if (FAILED(source.query_from(curve.get())) || !data.take(source.get()))
        return false;
    std::u16string out, locs, angles;
    bool first_move = true;
    walk(data.points, [&](std::uint32_t kind, const PathPoint* pts, std::size_t n) {
        auto point = [&box](const PathPoint& p) {
            // The coordinates stay in the drawing's own units and lose their fraction: (12.7, 20)
            // in a box that starts at (10, 10) gives "2,10".
            return decimal(truncate(p.x - box.Xmin)) + u"," + decimal(truncate(p.y - box.Ymin));
        };
        if (kind == 0) {
            // Every move but the first ends the subpath before it with "e". A move to 0,0, a line
            // to 10,0 and a closing line to 10,10 give "m0,0l10,0l10,10x", with locations
            // "0,0;10,0" and angles "0,0".
            if (!first_move)
                out += u"e";
            first_move = false;
        }
        out += kind == 0 ? u"m" : kind == 1 ? u"l" : u"c";
        for (std::size_t k = 0; k < n; ++k) {
            if (k)
                out += u",";
            out += point(pts[k]);
        }
        if (pts[n - 1].kind & 0x10) {
            out += u"x";
        } else {
            // Locations are split by semicolons because each contains a comma itself. Both texts
            // grow in the same branch, so there is one angle for every location.
            if (!locs.empty()) {
                locs += u";";
                angles += u",";
            }
            locs += point(pts[0]);
            angles += u"0";
        }
    });
    path = out;
    connect_locs = locs;
    connect_angles = angles;
    return true;
}

void VmlCustomGeometry::write(xmlbind::impl::A_CT_base* shape) const
{
    auto* s = shape ? shape->as<msox::vml::C_CT_Shape>() : nullptr;
    if (!s || path.empty())
        return;
    // The path attribute is set first and stays even if the child element that carries the
    // connection data cannot be created.
    s->set_path_attr(xmlbind::opt_string(path));
    xmlbind::impl::CTSCOPE* scope = ct(*this);
    auto* p = scope ? msox::vml::C_CT_Path::create(scope) : nullptr;
    if (!p)
        return;
    p->set_element_name(k_vml_uri, u"vml", u"path");
    p->set_arrowok(xmlbind::opt_bool(true));
    p->set_connecttype(xmlbind::opt_u32(4u));
    p->set_connectlocs(xmlbind::opt_string(connect_locs));
    p->set_connectangles(xmlbind::opt_string(connect_angles));
    push_child(s, u"path", p);
}

// ---- preset shape definitions ----

namespace {

// The preset definitions of the drawing server's module, read once the module could be loaded.
class PresetDefinitions {
public:
    ~PresetDefinitions()
    {
        // The definitions were created in io_'s scope, so destroying it is all the cleanup they
        // need; the map only points at them.
        if (io_)
            io_->destroy();
    }
    const dml::C_CT_CustomGeometry2D* find(std::int32_t preset)
    {
        // Loading waits for the first lookup and is tried again on each later one until the
        // resource has been found.
        if (!loaded_)
            load();
        auto it = definitions_.find(preset);
        return it == definitions_.end() ? nullptr : it->second;
    }

private:
    void load()
    {
        // Creating the auto-shape class loads the module; without it nothing is kept, and a later
        // call tries again (the server may be registered by then).
        qvo::T_com_ptr_0<IUnknown> shape;
        if (FAILED(CoCreateInstance(CLSID_AutoShape, nullptr, k_all_contexts, IID_IUnknown,
                                    reinterpret_cast<void**>(shape.put()))))
            return;
        // The module is only looked up here, which takes no reference. The shape object above
        // stays alive until this method returns, while the resource is being read.
        HMODULE module = GetModuleHandleW(u"qvdraw");
        HRSRC found = module ? FindResourceW(module, u"SHAPES", u"SCRIPTS") : nullptr;
        HGLOBAL res = found ? LoadResource(module, found) : nullptr;
        const auto* bytes = res ? static_cast<const std::uint8_t*>(LockResource(res)) : nullptr;
        if (!bytes)
            return;
        // Set as soon as the resource is found, so a failure to create the scope or parse the data
        // is final and gives an empty or partial map instead of a new attempt.
        loaded_ = true;
        io_ = msox::create_ioscope();
        if (!io_)
            return;
        xmlbind::Stream stream(std::vector<std::uint8_t>(bytes, bytes + SizeofResource(module, found)));
        xmlbind::impl::IOCONTEXT ctx;
        xmlbind::impl::A_node* root = xmlbind::sax::load_node_tree(io_, &ctx, stream);
        for (std::uint32_t i = 0; root && i < root->child_count(); ++i) {
            xmlbind::impl::A_node* child = root->child(i);
            // A child's element name decides its preset number, and 0 means it names no preset and
            // is skipped.
            std::int32_t preset = child ? HELPER::preset_number(child->local_name()) : 0;
            auto* definition = preset ? dml::C_CT_CustomGeometry2D::create(io_->ct_scope()) : nullptr;
            xmlbind::impl::A_IO_handler* h = definition ? io_->create_handler(definition->type_id(), nullptr) : nullptr;
            if (!h)
                continue;
            // The failure count runs on across all children, so only its change says whether this
            // one was read cleanly. Going from 3 to 4 rejects this definition, and the next child
            // is then measured from 4.
            const std::uint32_t failures = ctx.failures;
            if (h->read(&ctx, child, definition) == 0 && ctx.failures == failures)
                definitions_.emplace(preset, definition);
            h->release();
        }
    }

    bool loaded_ = false;
    xmlbind::impl::IOSCOPE* io_ = nullptr;
    std::map<std::int32_t, const dml::C_CT_CustomGeometry2D*> definitions_;
};

} // namespace

CustomGeometry* preset_geometry(AScope* scope, std::int32_t preset)
{
    // One set of definitions serves every call for the rest of the program, so the resource is
    // parsed just once.
    static PresetDefinitions definitions;
    const dml::C_CT_CustomGeometry2D* definition = definitions.find(preset);
    if (!definition || !scope)
        return nullptr;
    // Each call reads the shared definition into a new geometry, so the caller can change its
    // guides, for example with take_guides, without affecting later calls.
    CustomGeometry* g = scope->factory()->create_custom_geometry(scope);
    g->read(definition);
    return g;
}

} // namespace dgxio
