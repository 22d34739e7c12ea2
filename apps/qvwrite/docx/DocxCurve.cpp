/*
 * Replaces an object's shape with a curve built from VML or DrawingML geometry, and reads such a
 * curve back as a VML path or as custGeom XML. The three makers differ in where their geometry and
 * coordinate box come from, then share BuildCurve, which finishes a new shape before putting it
 * into the object. The readers go the other way: they reach the shape's native drawing through
 * DrawingOf and let a geometry class import it. The text art functions use the same route to store
 * and fetch a face name among the drawing's attributes. Failure shows as false or as an empty
 * result.
 */
#include "apps/qvwrite/docx/DocxCurve.h"

#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/vml/Parsers.h"

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "servers/qvdraw/public/Drawings.h"
#include "platform/com/OleAuto.h"
#include "oxcomplex/vml_ct.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace docx {

namespace {

// "x,y" of a VML pair (coordsize, coordorigin); each side that does not read keeps its default.
std::pair<double, double> VmlPair(const xmlbind::opt_string& text, double x, double y)
{
    if (!text.has())
        return {x, y};
    const std::u16string_view t = text.value;
    const size_t comma = t.find(u',');
    // The bound also keeps the sums of origin and size in BuildCurve finite.
    auto side = [](std::u16string_view v, double fallback) {
        const std::optional<double> n = dgxio::read_leading_number(v);
        return n && std::isfinite(*n) && std::fabs(*n) < 1e9 ? *n : fallback;
    };
    // Without a comma the whole text is x and y keeps its default: a coordsize of "21600" with
    // defaults of 1000 gives 21600 and 1000.
    return {side(t.substr(0, comma), x), comma == std::u16string_view::npos ? y : side(t.substr(comma + 1), y)};
}

// The native drawing behind a shape, or an empty pointer when the shape has none or it offers no
// IDrawing; callers test the result before use.
qvo::T_com_ptr_0<IDrawing> DrawingOf(const qvo::TPtr<qvo::I_shape>& shape)
{
    qvo::T_com_ptr_0<IDrawing> drawing;
    qvo::TPtr<qvo::I_old_shape> native = qvo::query<qvo::I_old_shape>(shape);
    qvo::TComPtr<IUnknown> unknown =
        native ? native->native_drawing().get<qvo::TComPtr<IUnknown>>({}) : qvo::TComPtr<IUnknown>();
    if (unknown)
        (void)drawing.query_from(unknown.get());
    return drawing;
}

} // namespace

namespace {

// Geometry is either geometry class, as both offer build_curve. The object is changed after the
// last check that can return false, so a failed call leaves its old shape in place.
template <class Geometry>
bool BuildCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object, Geometry& geometry, double ox,
                double oy, double cw, double ch)
{
    qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(object);
    qvo::TPtr<qvo::I_shape> old = object ? object->get_shape(c) : qvo::TPtr<qvo::I_shape>();
    // Written as !(cw > 0) so that a NaN size is refused along with zero and negative ones.
    if (!placed || !old || !(cw > 0) || !(ch > 0))
        return false;
    // The curve takes the attributes the site gave the object (fill, line).
    qvo::smart_pointer<qvo::I_attributes_wrapper> look = old->get_attributes();
    // Stays empty when the old shape has no attributes; the stub is then created from a null set.
    qvo::T_com_ptr_0<IAttributeSet> set;
    if (look && look->get_set())
        (void)set.query_from(look->get_set().get());
    qvo::TPtr<qvo::I_shape> stub = qvo::create_curve_stub(c, qvo::TComPtr<IAttributeSet>(set.get()), 0);
    // This is the stub's own drawing, so the geometry built into it below becomes the stub's
    // outline.
    qvo::T_com_ptr_0<IDrawing> drawing = DrawingOf(stub);
    if (!drawing)
        return false;
    // The box is given by its corners, not its size: origin -10 and width 100 span -10 to 90.
    if (!geometry.build_curve(drawing.get(), {ox, oy, ox + cw, oy + ch}))
        return false;
    // A successful build is not enough: the drawing must also be a curve with at least one
    // segment, or the object would end up with an empty outline.
    qvo::T_com_ptr_0<ICurve> curve;
    LONG segments = 0;
    if (FAILED(curve.query_from(drawing.get())) || !curve || FAILED(curve->get_SegmentCount(&segments)) ||
        segments < 1)
        return false;
    // Position and angle are read before the shape is swapped and written back after it, so the
    // object stays where it was whatever size the new curve has.
    const qvo::DRect r = placed->get_rect(c);
    const float angle = placed->get_angle(c);
    (void)object->set_shape(c, stub);
    placed->set_rect(c, r.x0, r.y0, r.x1, r.y1);
    placed->set_angle(c, angle);
    return true;
}

} // namespace

bool MakeVmlCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object, msox::vml::C_CT_Shape* e)
{
    if (!e)
        return false;
    const auto [ox, oy] = VmlPair(e->get_coordorigin(), 0, 0);
    const auto [cw, ch] = VmlPair(e->get_coordsize(), 1000, 1000);
    dgxio::VmlCustomGeometry geometry(nullptr);
    geometry.read(e);
    return BuildCurve(c, object, geometry, ox, oy, cw, ch);
}

// The path's coordinates are taken to run from 0,0 to width,height, so both must be above zero.
bool MakeVmlCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object, const std::u16string& path,
                  double width, double height)
{
    if (path.empty())
        return false;
    dgxio::VmlCustomGeometry geometry(nullptr);
    geometry.items.push_back({u"path", path, std::nullopt, std::nullopt});
    return BuildCurve(c, object, geometry, 0, 0, width, height);
}

// Works on the caller's geometry itself, not on a copy.
bool MakeCustomCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object, dgxio::CustomGeometry& geometry,
                     double width, double height)
{
    return BuildCurve(c, object, geometry, 0, 0, width, height);
}

// An empty path in the result means that the object has no readable curve.
CurvePath VmlPathOfCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object)
{
    CurvePath out;
    qvo::TPtr<qvo::I_shape> shape = object ? object->get_shape(c) : qvo::TPtr<qvo::I_shape>();
    qvo::T_com_ptr_0<IDrawing> drawing = shape ? DrawingOf(shape) : qvo::T_com_ptr_0<IDrawing>();
    if (!drawing)
        return out;
    dgxio::VmlCustomGeometry geometry(nullptr);
    if (!geometry.import_drawing(drawing.get()) || geometry.path.empty())
        return out;
    _tagAARect_i box{};
    drawing->GetBox(&box);
    out.path = geometry.path;
    // At least 1 each way: a flat horizontal line has height 0, and BuildCurve would refuse that
    // size if the path came back through MakeVmlCurve.
    out.width = std::max(1.0, std::ceil(double(box.Xmax) - double(box.Xmin)));
    out.height = std::max(1.0, std::ceil(double(box.Ymax) - double(box.Ymin)));
    return out;
}

std::string CustomGeometryXmlOfCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object)
{
    qvo::TPtr<qvo::I_shape> shape = object ? object->get_shape(c) : qvo::TPtr<qvo::I_shape>();
    qvo::T_com_ptr_0<IDrawing> drawing = shape ? DrawingOf(shape) : qvo::T_com_ptr_0<IDrawing>();
    dgxio::CustomGeometry geometry(nullptr);
    if (!drawing || !geometry.import_drawing(drawing.get()) || geometry.paths.empty() || !geometry.frame)
        return {};
    // The values are EMU from the curve's own box (its units taken as points); the paths' size
    // says how that box maps onto the shape.
    const double w = std::ceil((geometry.frame->right - geometry.frame->left) * 12700);
    const double h = std::ceil((geometry.frame->bottom - geometry.frame->top) * 12700);
    // At 12700 EMU to the point, a box 72 units wide gives 914400. A flat curve has a side of 0
    // and yields no XML; the upper bound keeps llround within its range, and NaN fails the
    // comparisons too.
    if (!(w >= 1 && h >= 1 && w < 1e15 && h < 1e15))
        return {};
    // Since digits and minus signs alone get through, the result needs no escaping inside an XML
    // attribute.
    auto text = [](const std::u16string& v) {
        // Literal numbers only: the import wrote each value as decimal digits.
        std::string out;
        for (char16_t ch : v)
            if ((ch >= u'0' && ch <= u'9') || ch == u'-')
                out.push_back(char(ch));
        return out.empty() ? std::string("0") : out;
    };
    // Every path gets the same size because all of them share the curve's one box.
    const std::string size = " w=\"" + std::to_string(std::llround(w)) + "\" h=\"" + std::to_string(std::llround(h)) + "\"";
    std::string xml = "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst>";
    for (const dgxio::CGPath& path : geometry.paths) {
        xml += "<a:path" + size + ">";
        for (const dgxio::DrawCommand& command : path.commands) {
            if (!command.kind)
                continue;
            // Values lie flat as x,y pairs, so cubicBezTo with its 3 points needs exactly 6. A
            // command with any other number of values is left out whole, which avoids a
            // half-filled element.
            auto points = [&](const char* name, size_t count) {
                if (command.values.size() != count * 2)
                    return;
                xml += std::string("<a:") + name + ">";
                for (size_t i = 0; i < count; ++i)
                    xml += "<a:pt x=\"" + text(command.values[2 * i]) + "\" y=\"" + text(command.values[2 * i + 1]) + "\"/>";
                xml += std::string("</a:") + name + ">";
            };
            switch (*command.kind) {
            case dgxio::DrawKind::moveTo:
                points("moveTo", 1);
                break;
            case dgxio::DrawKind::lnTo:
                points("lnTo", 1);
                break;
            case dgxio::DrawKind::cubicBezTo:
                points("cubicBezTo", 3);
                break;
            case dgxio::DrawKind::quadBezTo:
                points("quadBezTo", 2);
                break;
            case dgxio::DrawKind::close:
                xml += "<a:close/>";
                break;
            case dgxio::DrawKind::arcTo:
                break; // a curve's outline holds lines and cubic arcs only
            }
        }
        xml += "</a:path>";
    }
    return xml + "</a:pathLst></a:custGeom>";
}

namespace {

// The drawing attribute of text art's face: a string the set copies.
constexpr LONG TextArtFaceAttribute = 197;

// The set GetAttributes hands out is the one SetTextArtFace writes to; TextArtFace asks for the
// full set instead.
qvo::T_com_ptr_0<IAttributeSet> DrawingAttributes(const qvo::ctx::c_ctx& c, const qvo::TPtr<qvo::I_the_object>& object)
{
    qvo::T_com_ptr_0<IAttributeSet> set;
    qvo::T_com_ptr_0<IDrawing> drawing = object ? DrawingOf(object->get_shape(c)) : qvo::T_com_ptr_0<IDrawing>();
    if (drawing)
        (void)drawing->GetAttributes(set.put());
    return set;
}

} // namespace

void SetTextArtFace(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object, const std::u16string& face)
{
    qvo::T_com_ptr_0<IAttributeSet> set = DrawingAttributes(c, object);
    if (!set)
        return;
    // The attribute travels as a pointer in a LONG_PTR. The set makes its own copy, so this string
    // is still ours to free.
    BSTR copy = SysAllocStringLen(face.data(), UINT(face.size()));
    set->SetAttribute(TextArtFaceAttribute, reinterpret_cast<LONG_PTR>(copy));
    SysFreeString(copy);
}

std::u16string TextArtFace(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object)
{
    qvo::T_com_ptr_0<IDrawing> drawing = object ? DrawingOf(object->get_shape(c)) : qvo::T_com_ptr_0<IDrawing>();
    qvo::T_com_ptr_0<IAttributeSet> set;
    // The drawing's full set (operation 2) carries the face it holds; its own set only a face not yet read.
    if (!drawing || FAILED(drawing->DoAttributeSet(2, set.put())) || !set)
        return {};
    LONG_PTR v = 0;
    // Compared with S_OK rather than tested by FAILED, so another success code such as S_FALSE
    // also counts as no face, as do the values 0 and -1.
    if (set->GetAttribute(TextArtFaceAttribute, 1, &v) != S_OK || v == 0 || v == -1)
        return {};
    // Copies up to the terminating zero while the set, which holds the characters, is still alive.
    return std::u16string(reinterpret_cast<const char16_t*>(v));
}

} // namespace docx
