#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxDrawingsInternal.h"

#include "apps/qvwrite/docx/DocxPatterns.h"
#include "apps/qvwrite/docx/DocxPictureCrop.h"
#include "apps/qvwrite/docx/DocxPropWriters.h"
#include "apps/qvwrite/docx/DocxRecords.h"
#include "apps/qvwrite/docx/DocxWps.h"
#include "shared/dgxio/color/Color.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/vml/Colors.h"
#include "shared/dgxio/vml/Parsers.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/parse/Parse.h"
#include "apps/qvwrite/docx/DocxCurve.h"
#include "libs/qvow/zoo/TextItem.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/WinError.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Descriptor.h"
#include "support/xmlbind/Value.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/pic_ct.h"
#include "oxcomplex/vml_ct.h"
#include "oxcomplex/vmlw_ct.h"
#include "oxcomplex/wd_ct.h"
#include "oxcomplex/wml_ct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace wml = msox::ooxml::wml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;
namespace wd = msox::ooxml::dml::_2006::wdraw;
namespace pic = msox::ooxml::dml::_2006::pic;
namespace vml = msox::vml;

using xmlbind::impl::A_CT_base;
using xmlbind::impl::A_string_element;

namespace docx {

using drawings::ItemOffset;
using drawings::ItemUnits;
using drawings::LineBoxIntoStyle;
using drawings::PlacePicture;
using drawings::PlaceRelatedPicture;
using drawings::SavePicture;
using drawings::SetShapeShadow;
using drawings::VmlPoint;
using drawings::VmlShadowLook;
using drawings::VmlStyle;
using drawings::VmlTwips;

namespace drawings {

// A VML length ("141.75pt", "3cm", "1in", "12mm", "40px", plain points) in twips; 0 when unreadable.
double VmlTwips(std::u16string_view v)
{
    std::string ascii;
    for (char16_t c : v)
        ascii.push_back(c < 0x80 ? char(c) : '?');
    char* end = nullptr;
    const double n = std::strtod(ascii.c_str(), &end);
    // "nan", "inf" and overflows count as unreadable.
    if (!std::isfinite(n) || std::fabs(n) > 1e7)
        return 0;
    const std::string unit = end ? std::string(end) : std::string();
    if (unit.empty() || unit == "pt")
        return n * 20;
    if (unit == "in")
        return n * 1440;
    if (unit == "cm")
        return n * 1440 / 2.54;
    if (unit == "mm")
        return n * 144 / 2.54;
    if (unit == "px")
        return n * 15;
    return 0;
}

} // namespace drawings

namespace {

// A text box's inset "l,t,r,b" in twips: a side missing, empty, unreadable or negative takes
// VML's default (0.1 inch across, 0.05 inch down), one past two inches is held there.
std::array<double, 4> VmlInsets(std::u16string_view inset)
{
    std::array<double, 4> out{144, 72, 144, 72};
    for (size_t side = 0, at = 0; side < 4 && at <= inset.size(); ++side) {
        size_t end = inset.find(u',', at);
        if (end == std::u16string_view::npos)
            end = inset.size();
        std::u16string_view v = inset.substr(at, end - at);
        while (!v.empty() && v.front() == u' ')
            v.remove_prefix(1);
        while (!v.empty() && v.back() == u' ')
            v.remove_suffix(1);
        if (!v.empty() && v.front() >= u'0' && v.front() <= u'9')
            out[side] = std::min(VmlTwips(v), 2880.0);
        at = end + 1;
    }
    return out;
}

} // namespace

namespace drawings {

// The style attribute's declarations, name to value.
std::vector<std::pair<std::u16string, std::u16string>> VmlStyle(const std::u16string& style)
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    size_t at = 0;
    while (at < style.size()) {
        size_t end = style.find(u';', at);
        if (end == std::u16string::npos)
            end = style.size();
        const std::u16string item = style.substr(at, end - at);
        if (const size_t colon = item.find(u':'); colon != std::u16string::npos)
            out.emplace_back(item.substr(0, colon), item.substr(colon + 1));
        at = end + 1;
    }
    return out;
}

} // namespace drawings

namespace {

INT VmlRelation(const std::u16string& v)
{
    if (v == u"page")
        return WIE_REL_PAGE;
    if (v == u"margin")
        return WIE_REL_PRINT_AREA;
    if (v == u"char" || v == u"line")
        return WIE_REL_CHAR;
    return 0;
}

// The w10:wrap type of a VML text box as its literal's place (topAndBottom 1, square 2, none 3,
// tight 4, through 5). A floating box without a type, or without the element, lets the text run
// under it: none.
template <class Element>
std::uint32_t VmlWrapType(Element* e)
{
    std::uint32_t type = 3;
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* w = e->wrap_at(k); w && w->get_type().has())
            type = w->get_type().value;
    return type;
}

// Whether a VML shape's w10:wrap names a wrapping type. A floating shape without one lets the
// text run under it (the format's reading, and Word's and LibreOffice's): it floats in front of
// the text without taking a column's width.
template <class Element>
bool HasVmlWrapType(Element* e)
{
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* w = e->wrap_at(k); w && w->get_type().has())
            return true;
    return false;
}

// The side of a VML shape that its w10:wrap lets the text stand on, as FileWrap's (both 0, left
// 1, right 2, largest 3); none when it names none.
template <class Element>
std::optional<INT> VmlWrapSide(Element* e)
{
    std::optional<INT> side;
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* w = e->wrap_at(k); w && w->get_side().has() && w->get_side().value >= 1 && w->get_side().value <= 4)
            side = INT(w->get_side().value) - 1;
    return side;
}

// What a VML shape's style and w10:wrap say of its placement beyond the mode: the wrap kind
// and distances (EMU), visibility, flips, stacking height (its z-index; a negative one lies
// behind the text), the bases its position is measured from and its alignments.
template <class Element>
std::unique_ptr<FileWrap> KeptVmlPlacement(Element* e)
{
    auto kept = std::make_unique<FileWrap>();
    // Without a base a shape is measured from the margin across and its paragraph down.
    kept->fromH = 0;
    kept->fromV = 2;
    // Laid out in its table cell unless it says otherwise (o:allowincell).
    if (const xmlbind::opt_bool inCell = e->get_allowincell(); inCell.has())
        kept->layoutInCell = inCell.value;
    static constexpr std::u16string_view distances[] = {u"mso-wrap-distance-top", u"mso-wrap-distance-bottom",
                                                        u"mso-wrap-distance-left", u"mso-wrap-distance-right"};
    for (const auto& [name, value] : VmlStyle(e->get_style().value)) {
        for (size_t k = 0; k < 4; ++k)
            if (name == distances[k]) {
                const double emu = VmlTwips(value) * 635;
                if (emu >= 0 && emu < 4e9)
                    kept->distance[k] = DWORD(std::llround(emu));
            }
        if (name == u"visibility")
            kept->hidden = value == u"hidden";
        else if (name == u"flip") {
            kept->flipX = value.find(u'x') != std::u16string::npos;
            kept->flipY = value.find(u'y') != std::u16string::npos;
        } else if (name == u"z-index") {
            const std::string text(value.begin(), value.end());
            char* end = nullptr;
            const long long z = std::strtoll(text.c_str(), &end, 10);
            if (end != text.c_str()) {
                if (z >= 0)
                    kept->relativeHeight = DWORD(std::min<long long>(z, UINT32_MAX));
                else
                    kept->behindDoc = true;
            }
        } else if (name == u"mso-position-horizontal-relative") {
            kept->fromH = value == u"page" ? 1 : value == u"text" ? 2 : value == u"char" ? 3 : 0;
        } else if (name == u"mso-position-vertical-relative") {
            kept->fromV = value == u"page" ? 1 : value == u"text" ? 2 : value == u"line" ? 3 : 0;
        } else if (name == u"mso-position-horizontal" || name == u"mso-position-vertical") {
            const bool h = name == u"mso-position-horizontal";
            std::optional<INT> align;
            if (value == (h ? u"left" : u"top"))
                align = 0;
            else if (value == (h ? u"right" : u"bottom"))
                align = 1;
            else if (value == u"center")
                align = 2;
            else if (value == u"inside")
                align = 3;
            else if (value == u"outside")
                align = 4;
            (h ? kept->alignH : kept->alignV) = align;
        }
    }
    // Wrap literals: topAndBottom 1, square 2, none 3, tight 4, through 5.
    static constexpr INT kinds[] = {1, 4, 1, 0, 2, 3};
    const std::uint32_t type = VmlWrapType(e);
    kept->kind = type <= 5 ? kinds[type] : 1;
    kept->side = VmlWrapSide(e);
    // A shape that names no distance at its sides keeps the text 9 pt (0.125 inch) away there.
    kept->sideDefault = 114300;
    return kept;
}

} // namespace

std::optional<PictureExtent> VmlPictureExtentOf(A_CT_base* element)
{
    auto* pict = element ? element->as<wml::C_CT_Picture>() : nullptr;
    for (std::uint32_t i = 0; pict && i < pict->any_count(); ++i) {
        A_CT_base* any = pict->any_at(i);
        auto* shape = any && any->type_id() == vml::C_CT_Shape::k_type_id ? static_cast<vml::C_CT_Shape*>(any) : nullptr;
        if (!shape || !shape->get_style().has())
            continue;
        bool picture = false;
        for (std::uint32_t k = 0; k < shape->count() && !picture; ++k)
            if (shape->kind(k) == 8)
                if (auto* data = shape->imagedata_at(k); data && data->get_rel_id().has())
                    picture = true;
        if (!picture)
            continue;
        PictureExtent out;
        std::optional<double> left, top;
        bool fromText = true;
        for (const auto& [name, value] : VmlStyle(shape->get_style().value)) {
            if (name == u"width")
                out.width = VmlTwips(value);
            else if (name == u"height")
                out.height = VmlTwips(value);
            else if (name == u"margin-left")
                left = VmlTwips(value);
            else if (name == u"margin-top")
                top = VmlTwips(value);
            else if (name == u"position")
                out.inLine = value != u"absolute";
            else if (name == u"mso-position-horizontal-relative" || name == u"mso-position-vertical-relative")
                fromText = fromText && value == u"text";
        }
        if (out.width <= 0 || out.height <= 0)
            continue;
        if (!out.inLine && fromText) {
            out.left = left.value_or(0);
            out.top = top.value_or(0);
        }
        return out;
    }
    return std::nullopt;
}

int ImportVmlPicture(const std::vector<A_CT_base*>& elements, pkgzip::Part* part, CQVWordImpExSite& site,
                     const PictureSpot* spot)
{
    int placed = 0;
    static int files = 0;
    for (A_CT_base* any : elements) {
        auto* shape = any && any->type_id() == vml::C_CT_Shape::k_type_id ? static_cast<vml::C_CT_Shape*>(any) : nullptr;
        if (!shape)
            continue;
        std::u16string id;
        PictureCrop crop;
        auto fraction = [](const xmlbind::opt_string& v) { return v.has() ? VmlCropFraction(v.value) : 0.0; };
        for (std::uint32_t k = 0; k < shape->count() && id.empty(); ++k)
            if (shape->kind(k) == 8)
                if (auto* data = shape->imagedata_at(k); data && data->get_rel_id().has()) {
                    id = data->get_rel_id().value;
                    crop = {fraction(data->get_cropleft()), fraction(data->get_croptop()),
                            fraction(data->get_cropright()), fraction(data->get_cropbottom())};
                }
        if (id.empty() || !shape->get_style().has())
            continue;
        double width = 0, height = 0, left = 0, top = 0;
        bool absolute = false;
        WIE_AnchorInfo a;
        a.nSurrtype = 2;
        a.sHOrient.nRelation = a.sVOrient.nRelation = 0;
        for (const auto& [name, value] : VmlStyle(shape->get_style().value)) {
            if (name == u"width")
                width = VmlTwips(value);
            else if (name == u"height")
                height = VmlTwips(value);
            else if (name == u"margin-left")
                left = VmlTwips(value);
            else if (name == u"margin-top")
                top = VmlTwips(value);
            else if (name == u"position")
                absolute = value == u"absolute";
            else if (name == u"mso-position-horizontal-relative")
                a.sHOrient.nRelation = VmlRelation(value);
            else if (name == u"mso-position-vertical-relative")
                a.sVOrient.nRelation = VmlRelation(value);
        }
        if (width <= 0 || height <= 0 || width > 0x3FFFFFF || height > 0x3FFFFFF)
            continue;
        // Wrap literals: topAndBottom 1 (no text beside it), none 3 (the text runs under it).
        if (const std::uint32_t type = VmlWrapType(shape); type == 3) {
            a.nSurrtype = 1;
        } else if (type == 1) {
            a.nSurrtype = 0;
            a.sSurrFlags.bOutside = 1;
        }
        CQVDrItem item;
        item.SetType(CQVDrItem::PictureFrame);
        item.SetBoundRect(0, 0, ItemUnits(width), ItemUnits(height));
        // At a spot: floating over the text from the spot's references.
        if (spot) {
            a = WIE_AnchorInfo{};
            a.nSurrtype = 1;
            a.sHOrient.nRelation = spot->hRelation;
            a.sVOrient.nRelation = spot->vRelation;
            absolute = true;
            left = spot->left;
            top = spot->top;
        }
        if (absolute) {
            a.sHOrient.nPos = ItemOffset(std::clamp(left, -1e8, 1e8) * 254 / 1440, a.sHOrient.nRelation);
            a.sVOrient.nPos = ItemOffset(std::clamp(top, -1e8, 1e8) * 254 / 1440, a.sVOrient.nRelation);
            item.SetAnchorInfo(a);
            if (spot || !HasVmlWrapType(shape))
                item.SetWriteWrapMode(1);
        } else {
            item.SetWriteWrapMode(5);
        }
        CTextBody* body = site.CurrentBody();
        const int pos = body ? std::max(0, body->GetTextLength() - 3) : 0;
        if (!PlaceRelatedPicture(item, part, id, crop, site, ++files))
            continue;
        ++placed;
        if (CWPlaceHolder* holder = HolderAt(site, pos); holder && !holder->wrap) {
            holder->wrap = KeptVmlPlacement(shape);
            if (spot && holder->wrap) {
                holder->wrap->kind = 0;
                holder->wrap->fromH = BaseOfRelation(spot->hRelation);
                holder->wrap->fromV = BaseOfRelation(spot->vRelation);
            }
        }
    }
    return placed;
}

namespace {

// Frame anchors: text 0, margin 1, page 2.
std::uint32_t VmlFrameAnchor(const std::u16string& v)
{
    if (v == u"top-margin-area" || v == u"left-margin-area")
        return 3;
    if (v == u"bottom-margin-area" || v == u"right-margin-area")
        return 4;
    return v == u"page" ? 2 : v == u"margin" ? 1 : 0;
}

template <class Shape>
A_CT_base* TextBoxOf(Shape* shape, std::u16string& style, std::uint32_t& wrap, std::optional<INT>& side,
                     std::u16string& inset, bool& fit)
{
    if (!shape)
        return nullptr;
    style = shape->get_style().has() ? shape->get_style().value : std::u16string();
    A_CT_base* content = nullptr;
    for (std::uint32_t k = 0; k < shape->count(); ++k) {
        if (auto* box = shape->textbox_at(k); box && !content) {
            content = box->get_txbxContent();
            inset = box->get_inset().has() ? box->get_inset().value : std::u16string();
            if (box->get_style().has())
                for (const auto& [name, value] : VmlStyle(box->get_style().value))
                    if (name == u"mso-fit-shape-to-text")
                        fit = value == u"t" || value == u"true";
        }
    }
    wrap = VmlWrapType(shape);
    side = VmlWrapSide(shape);
    return content;
}

// A VML colour as a COLORREF; none for an empty or unknown text.
std::optional<COLORREF> VmlColour(const xmlbind::opt_string& text)
{
    if (!text.has() || text.value.empty())
        return std::nullopt;
    // Word follows a colour with the theme slot it came from ("#daeef3 [664]"); the colour itself
    // is what prints (read with the hint, it resolved against an empty scheme to black).
    std::u16string_view colour = text.value;
    if (const size_t hint = colour.find(u" ["); hint != std::u16string_view::npos && hint > 0 && colour.back() == u']')
        colour = colour.substr(0, hint);
    static const dgxio::color::ManagerRef manager = dgxio::color::create_manager();
    const dgxio::color::ValueRef value = dgxio::read_vml_colour(*manager, u"", std::u16string(colour));
    if (!value)
        return std::nullopt;
    const dgxio::color::RGBA c = value->Resolve(manager->CreateScheme());
    return RGB(dgxio::channel_byte(c.r), dgxio::channel_byte(c.g), dgxio::channel_byte(c.b));
}

template <class Element>
bool HasPictureOrText(Element* e)
{
    for (std::uint32_t k = 0; k < e->count(); ++k) {
        if (auto* box = e->textbox_at(k); box && box->get_txbxContent())
            return true;
        if (e->imagedata_at(k))
            return true;
    }
    return false;
}

// The shape type number of "#_x0000_tN" (some writers leave out the "#"); rectangle for anything
// else.
INT VmlTypeNumber(const xmlbind::opt_string& type)
{
    constexpr std::u16string_view prefix = u"_x0000_t";
    if (!type.has())
        return 1;
    std::u16string_view id = type.value;
    if (!id.empty() && id.front() == u'#')
        id.remove_prefix(1);
    if (id.rfind(prefix, 0) != 0 || id.size() == prefix.size())
        return 1;
    INT n = 0;
    for (char16_t c : id.substr(prefix.size())) {
        if (c < u'0' || c > u'9' || n > 1000)
            return 1;
        n = n * 10 + (c - u'0');
    }
    return n >= 1 && n <= 202 ? n : 1;
}

// The vertical anchor of a shape's text: 0 top, 1 middle, 2 bottom.
LONG VmlTextAnchor(std::u16string_view v)
{
    if (v.rfind(u"middle", 0) == 0)
        return 1;
    return v.rfind(u"bottom", 0) == 0 ? 2 : 0;
}

// A VML rotation in degrees, clockwise: a number, or "fd" units of 1/65536 degree; 0 when
// unreadable, the angle kept within one turn.
double VmlDegrees(std::u16string_view v)
{
    const std::optional<double> n = dgxio::read_leading_number(v);
    if (!n || !std::isfinite(*n) || std::fabs(*n) > 1e12)
        return 0;
    const double degrees = v.size() > 2 && v.substr(v.size() - 2) == u"fd" ? *n / 65536 : *n;
    return std::fmod(degrees, 360.0);
}

// Where a VML style puts its shape: the box (twips; "left" and "top" stand for the margins),
// whether it floats, the references and alignments as the drawing item's codes (horizontal 1
// right, 2 centre, 3 left; vertical 1 top, 2 centre, 3 bottom; 0 none), the text's vertical
// anchor and the turn (degrees clockwise). The last of a repeated property counts.
struct VmlPlacement {
    double width = 0, height = 0, left = 0, top = 0, rotation = 0;
    bool absolute = false;
    INT hRelation = 0, vRelation = 0, hOrient = 0, vOrient = 0;
    LONG valign = 0;
};

VmlPlacement VmlPlacementOf(const std::u16string& style)
{
    VmlPlacement out;
    for (const auto& [name, value] : VmlStyle(style)) {
        if (name == u"width")
            out.width = VmlTwips(value);
        else if (name == u"height")
            out.height = VmlTwips(value);
        else if (name == u"margin-left" || name == u"left")
            out.left = VmlTwips(value);
        else if (name == u"margin-top" || name == u"top")
            out.top = VmlTwips(value);
        else if (name == u"position")
            out.absolute = value == u"absolute";
        else if (name == u"mso-position-horizontal-relative")
            out.hRelation = VmlRelation(value);
        else if (name == u"mso-position-vertical-relative")
            out.vRelation = VmlRelation(value);
        else if (name == u"mso-position-horizontal")
            out.hOrient = value == u"right" ? 1 : value == u"center" ? 2 : value == u"left" ? 3 : 0;
        else if (name == u"mso-position-vertical")
            out.vOrient = value == u"top" ? 1 : value == u"center" ? 2 : value == u"bottom" ? 3 : 0;
        else if (name == u"v-text-anchor")
            out.valign = VmlTextAnchor(value);
        else if (name == u"rotation")
            out.rotation = VmlDegrees(value);
    }
    return out;
}

// The drawing object the site placed at pos of its current body, and the document whose
// context it lives in; both empty when there is none.
struct PlacedObject {
    CWDocument* document = nullptr;
    qvo::TPtr<qvo::I_the_object> object;
};

PlacedObject ObjectAt(CQVWordImpExSite& site, int pos)
{
    GFieldAnchor* anchor = AnchorPlacedFrom(site.CurrentBody(), pos);
    CWDocument* document = nullptr;
    site.GetWDocument(&document);
    if (!anchor || !anchor->impl || !document)
        return {};
    return {document, qvo::query<qvo::I_the_object>(anchor->impl->object())};
}

// The own attributes of the shape of the object placed at pos; empty without one.
qvo::smart_pointer<qvo::I_attributes_wrapper> ShapeAttributesAt(CQVWordImpExSite& site, int pos)
{
    const PlacedObject placed = ObjectAt(site, pos);
    qvo::TPtr<qvo::I_shape> shape =
        placed.object ? placed.object->get_shape(placed.document->context) : qvo::TPtr<qvo::I_shape>();
    return shape ? shape->get_attributes() : nullptr;
}

// Gives the object anchored at pos of the site's current body its rich text.
void SetShapeText(CQVWordImpExSite& site, int pos, const std::string& rtf, LONG valign)
{
    const PlacedObject placed = ObjectAt(site, pos);
    if (!placed.object || rtf.empty() || rtf.size() > 0x7FFFFFF)
        return;
    const qvo::ctx::c_ctx c = placed.document->context;
    const qvo::TPtr<qvo::I_the_object>& object = placed.object;
    qvo::TPtr<qvo::zoo::text::I_text_item> text =
        object ? qvo::query<qvo::zoo::text::I_text_item>(object->find_decorator(c, u"text"))
               : qvo::TPtr<qvo::zoo::text::I_text_item>();
    if (!text)
        return;
    // The text item reads RTF up to its terminating zero.
    qvo::smart_pointer<qvo::arg::I_buff> buffer(qvo::arg::create_buff(nullptr, UINT32(rtf.size() + 1), true));
    auto* bytes = static_cast<char*>(buffer->data());
    std::memcpy(bytes, rtf.data(), rtf.size());
    bytes[rtf.size()] = 0;
    text->set_rich_text(c, buffer);
    text->set_valign(c, valign);
}

// The adjust values of a VML shape's adj on the drawing object anchored at pos of the site's
// body; nothing for an unreadable text.
void SetShapeAdjust(CQVWordImpExSite& site, int pos, std::u16string_view adj)
{
    dgxio::PresetGeometry geometry;
    try {
        dgxio::parse_adj(adj, geometry);
    } catch (const qvo::parse::parse_exception&) {
        return;
    }
    if (geometry.adjust.empty())
        return;
    const PlacedObject placed = ObjectAt(site, pos);
    if (!placed.object)
        return;
    const qvo::ctx::c_ctx c = placed.document->context;
    const qvo::TPtr<qvo::I_the_object>& object = placed.object;
    qvo::TPtr<qvo::I_shape> shape = object->get_shape(c);
    qvo::smart_pointer<qvo::I_attributes_wrapper> own = shape ? shape->get_attributes() : nullptr;
    qvo::smart_pointer<qvo::I_attributes_wrapper> change = own ? own->clone() : nullptr;
    if (!change)
        return;
    // Attributes 327 and up hold the adjust values; the drawing takes them when refreshed.
    for (const dgxio::AdjustValue& a : geometry.adjust)
        if (a.index >= 0 && a.index < 10)
            change->set_value(327 + a.index, a.value, false);
    shape->set_extra_attributes(change);
}

// A VML stroke weight in points: a bare number is EMU, as Word and LibreOffice write it;
// otherwise a length. None when unreadable or not a usable width.
std::optional<double> VmlLinePoints(std::u16string_view v)
{
    while (!v.empty() && v.back() == u' ')
        v.remove_suffix(1);
    const bool bare = !v.empty() && ((v.back() >= u'0' && v.back() <= u'9') || v.back() == u'.');
    const double points = bare ? dgxio::read_number(v).value_or(0) / 12700 : VmlTwips(v) / 20;
    if (!std::isfinite(points) || points <= 0 || points >= 1000)
        return std::nullopt;
    return points;
}

// The line width the element gives, as its attribute or its stroke's.
template <class Element>
std::optional<double> VmlLineWidth(Element* e)
{
    if (e->get_strokeweight().has())
        return VmlLinePoints(e->get_strokeweight().value);
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* stroke = e->stroke_at(k); stroke && stroke->get_weight().has())
            return VmlLinePoints(stroke->get_weight().value);
    return std::nullopt;
}

// Whether the element's line or fill is switched off, by its attribute or by its v:stroke or
// v:fill child.
template <class Element>
bool VmlLineOff(Element* e)
{
    if (e->get_stroked().has() && !e->get_stroked().value)
        return true;
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* stroke = e->stroke_at(k); stroke && stroke->get_on().has() && !stroke->get_on().value)
            return true;
    return false;
}

template <class Element>
bool VmlFillOff(Element* e)
{
    if (e->get_filled().has() && !e->get_filled().value)
        return true;
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* fill = e->fill_at(k); fill && fill->get_on().has() && !fill->get_on().value)
            return true;
    return false;
}

// The line and fill colours: the element's attribute, else its child's colour (LibreOffice gives
// the line's colour on the v:stroke child alone).
template <class Element>
std::optional<COLORREF> VmlLineColour(Element* e)
{
    if (e->get_strokecolor().has())
        return VmlColour(e->get_strokecolor());
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* stroke = e->stroke_at(k); stroke && stroke->get_color().has())
            return VmlColour(stroke->get_color());
    return std::nullopt;
}

template <class Element>
std::optional<COLORREF> VmlFillColour(Element* e)
{
    if (e->get_fillcolor().has())
        return VmlColour(e->get_fillcolor());
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* fill = e->fill_at(k); fill && fill->get_color().has())
            return VmlColour(fill->get_color());
    return std::nullopt;
}

// The line width in points of the drawing object anchored at pos of the site's body.
void SetShapeLineWidth(CQVWordImpExSite& site, int pos, double points)
{
    qvo::smart_pointer<qvo::I_attributes_wrapper> attributes = ShapeAttributesAt(site, pos);
    if (!attributes)
        return;
    // The drawing layer's line width: the bits of a float in points.
    constexpr LONG kLineWidth = 459;
    const float width = float(points);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &width, sizeof bits);
    attributes->set_value(kLineWidth, LONG_PTR(bits), false);
}

template <class Element>
std::optional<VmlShadowLook> VmlShadowOf(Element* e)
{
    for (std::uint32_t k = 0; k < e->count(); ++k) {
        auto* shadow = e->shadow_at(k);
        if (!shadow || !shadow->get_on().has() || !shadow->get_on().value)
            continue;
        VmlShadowLook look;
        if (const std::optional<COLORREF> c = VmlColour(shadow->get_color()))
            look.colour = *c;
        if (shadow->get_opacity().has())
            if (const std::optional<double> o = dgxio::read_vml_fraction(shadow->get_opacity().value); o && std::isfinite(*o))
                look.opacity = std::clamp(*o, 0.0, 1.0);
        if (shadow->get_matrix().has())
            look.scale = ShadowScaleOfMatrix(shadow->get_matrix().value);
        if (shadow->get_offset().has()) {
            const std::u16string& o = shadow->get_offset().value;
            const size_t comma = o.find(u',');
            // A side left empty keeps its default; lengths past a page count as unreadable.
            auto side = [](std::u16string_view v, double fallback) {
                while (!v.empty() && v.front() == u' ')
                    v.remove_prefix(1);
                const double points = VmlTwips(v) / 20;
                return v.empty() || std::fabs(points) > 1584 ? fallback : points;
            };
            look.dx = side(std::u16string_view(o).substr(0, comma), 2);
            look.dy = comma == std::u16string::npos ? 2 : side(std::u16string_view(o).substr(comma + 1), 2);
        }
        return look;
    }
    return std::nullopt;
}

} // namespace

namespace drawings {

// The shadow of the drawing object anchored at pos of the site's body.
void SetShapeShadow(CQVWordImpExSite& site, int pos, const VmlShadowLook& look)
{
    qvo::smart_pointer<qvo::I_attributes_wrapper> attributes = ShapeAttributesAt(site, pos);
    if (!attributes)
        return;
    // The drawing layer's shadow: colour 0xBBGGRR, offsets as the bits of floats in points, on.
    constexpr LONG kColour = 513, kOffsetX = 517, kOffsetY = 518, kOn = 574;
    auto bits = [](double points) {
        const float f = float(points);
        std::uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        return LONG_PTR(b);
    };
    attributes->set_value(kColour, LONG_PTR(look.colour & 0xFFFFFF), false);
    attributes->set_value(kOffsetX, bits(look.dx), false);
    attributes->set_value(kOffsetY, bits(look.dy), false);
    attributes->set_value(kOn, 1, false);
    for (size_t i = 0; i < look.scale.size(); ++i)
        if (look.scale[i])
            attributes->set_value(kShadowScaleFirst + LONG(i), bits(*look.scale[i]), false);
    if (look.opacity)
        attributes->set_value(dgxio::attr::shadow_opacity, LONG_PTR(dgxio::float_to_fixed(float(*look.opacity))), false);
}

} // namespace drawings

namespace {

// A shade of a shape's v:fill onto the drawing object anchored at pos of the site's body, as the
// drawing layer's attributes: its two colours (the fill colour, else white; color2, else white),
// and for a linear shade (type gradient) its angle and focus, for a radial one (gradientRadial) a
// shade from the point at its focus position (the middle where none is given) with its first
// colour there. Nothing for other fills or a fill that is off.
template <class Element>
void SetShapeGradient(Element* e, CQVWordImpExSite& site, int pos)
{
    constexpr std::uint32_t kGradient = 2, kRadial = 3; // fill type literals, by position
    vml::C_CT_Fill* fill = nullptr;
    for (std::uint32_t k = 0; k < e->count() && !fill; ++k)
        if (auto* f = e->fill_at(k);
            f && f->get_type().has() && (f->get_type().value == kGradient || f->get_type().value == kRadial))
            fill = f;
    if (!fill || VmlFillOff(e))
        return;
    qvo::smart_pointer<qvo::I_attributes_wrapper> a = ShapeAttributesAt(site, pos);
    if (!a)
        return;
    const bool radial = fill->get_type().value == kRadial;
    const COLORREF first = VmlFillColour(e).value_or(RGB(255, 255, 255));
    const COLORREF second = VmlColour(fill->get_color2()).value_or(RGB(255, 255, 255));
    auto fixed = [](double v) { return LONG_PTR(dgxio::float_to_fixed(float(v))); };
    a->set_value(dgxio::attr::filled, 1, false);
    a->set_value(dgxio::attr::fill_focus, radial ? 100 : 0, false);
    a->set_value(dgxio::attr::fill_type, radial ? 6 : 7, false);
    if (radial) {
        // The focus position "x,y" in fractions of the box; a side that does not read is 0.
        double x = 0.5, y = 0.5;
        if (fill->get_focusposition().has()) {
            const std::u16string t = fill->get_focusposition().value;
            const size_t comma = t.find(u',');
            auto side = [](std::u16string_view v) {
                const std::optional<double> n = dgxio::read_leading_number(v);
                return n && std::isfinite(*n) ? std::clamp(*n, 0.0, 1.0) : 0.0;
            };
            x = side(std::u16string_view(t).substr(0, comma));
            y = comma == std::u16string::npos ? 0 : side(std::u16string_view(t).substr(comma + 1));
        }
        a->set_value(dgxio::attr::fill_to_left, fixed(x), false);
        a->set_value(dgxio::attr::fill_to_top, fixed(y), false);
        a->set_value(dgxio::attr::fill_to_right, fixed(x), false);
        a->set_value(dgxio::attr::fill_to_bottom, fixed(y), false);
    } else if (fill->get_angle().has() && std::isfinite(fill->get_angle().value)) {
        // VML turns a shade counter-clockwise, the drawing layer clockwise.
        a->set_value(dgxio::attr::fill_angle,
                     fixed(dgxio::normalize_180(dgxio::normalize_360(-std::trunc(fill->get_angle().value)))), false);
    }
    if (fill->get_focus().has())
        if (const std::optional<double> f = dgxio::read_leading_number(fill->get_focus().value);
            f && std::isfinite(*f) && std::fabs(*f) <= 100)
            a->set_value(dgxio::attr::fill_focus, LONG_PTR(std::lround(*f)), false);
    a->set_value(dgxio::attr::fill_color, LONG_PTR(first & 0xFFFFFF), false);
    a->set_value(dgxio::attr::fill_back_color, LONG_PTR(second & 0xFFFFFF), false);
}

// A picture fill of a shape's v:fill (type frame: stretched over the shape; tile: tiled) onto the
// drawing object anchored at pos of the site's body: the picture of the part's relationship
// (office relid, else r:id) goes into the image pool and the fill names it. Nothing when the
// fill is off, the relationship names no part of the package (external targets are never
// fetched) or the pool does not read the picture.
template <class Element>
void SetShapePictureFill(Element* e, CQVWordImpExSite& site, int pos, pkgzip::Part* part)
{
    constexpr std::uint32_t kTile = 4, kFrame = 6; // fill type literals, by position
    vml::C_CT_Fill* fill = nullptr;
    for (std::uint32_t k = 0; k < e->count() && !fill; ++k)
        if (auto* f = e->fill_at(k); f && f->get_type().has() && (f->get_type().value == kTile || f->get_type().value == kFrame))
            fill = f;
    if (!fill || !part || VmlFillOff(e))
        return;
    const xmlbind::opt_string id = fill->get_relid().has() && !fill->get_relid().value.empty() ? fill->get_relid()
                                                                                               : fill->get_rel_id();
    pkgzip::Relationship* r = id.has() && !id.value.empty() ? part->relationships().by_id(id.value) : nullptr;
    pkgzip::Part* target = r ? r->target_part() : nullptr;
    qvo::smart_pointer<qvo::I_attributes_wrapper> a = target ? ShapeAttributesAt(site, pos) : nullptr;
    if (!a)
        return;
    dgxio::ImagesRef images = dgxio::create_images(u"/word/media/img");
    const std::optional<std::uint32_t> picture = images ? images->import_image(target->name().str(), target) : std::nullopt;
    if (!picture)
        return;
    a->set_value(dgxio::attr::filled, 1, false);
    a->set_value(dgxio::attr::fill_blip, LONG_PTR(*picture), false);
    a->set_value(dgxio::attr::fill_type, fill->get_type().value == kTile ? 2 : 3, false);
}

// A two-colour pattern of a shape's v:fill (type pattern) onto the drawing object anchored at pos
// of the site's body: the pattern its title names as a preset (the newer markup's pattFill comes
// so), else the picture of its relationship as the pattern (office relid, else r:id, into the image
// pool), else the first pattern; the fill colour its foreground, color2 its background. Nothing
// when the fill is off.
template <class Element>
void SetShapePatternFill(Element* e, CQVWordImpExSite& site, int pos, pkgzip::Part* part)
{
    constexpr std::uint32_t kPattern = 5; // fill type literal, by position
    vml::C_CT_Fill* fill = nullptr;
    for (std::uint32_t k = 0; k < e->count() && !fill; ++k)
        if (auto* f = e->fill_at(k); f && f->get_type().has() && f->get_type().value == kPattern)
            fill = f;
    if (!fill || VmlFillOff(e))
        return;
    qvo::smart_pointer<qvo::I_attributes_wrapper> a = ShapeAttributesAt(site, pos);
    if (!a)
        return;
    std::optional<std::uint32_t> blip;
    if (fill->get_title().has())
        if (const std::optional<std::int32_t> index = PatternIndexOfPreset(fill->get_title().value))
            blip = std::uint32_t(*index);
    const xmlbind::opt_string id = fill->get_relid().has() && !fill->get_relid().value.empty() ? fill->get_relid()
                                                                                               : fill->get_rel_id();
    if (!blip && part && id.has() && !id.value.empty())
        if (pkgzip::Relationship* r = part->relationships().by_id(id.value); r && r->target_part())
            if (dgxio::ImagesRef images = dgxio::create_images(u"/word/media/img"))
                blip = images->import_image(r->target_part()->name().str(), r->target_part());
    a->set_value(dgxio::attr::filled, 1, false);
    if (const std::optional<COLORREF> back = VmlColour(fill->get_color2()))
        a->set_value(dgxio::attr::fill_back_color, LONG_PTR(*back & 0xFFFFFF), false);
    a->set_value(dgxio::attr::fill_blip, LONG_PTR(blip.value_or(0)), false);
    a->set_value(dgxio::attr::fill_type, 1, false);
}

// The dash and arrowheads of a shape's v:stroke onto the drawing object anchored at pos of the
// site's body, in the drawing layer's codes; a value VML does not name sets nothing.
template <class Element>
void SetShapeStroke(Element* e, CQVWordImpExSite& site, int pos)
{
    msox::vml::C_CT_Stroke* stroke = nullptr;
    for (std::uint32_t k = 0; k < e->count() && !stroke; ++k)
        stroke = e->stroke_at(k);
    if (!stroke)
        return;
    qvo::smart_pointer<qvo::I_attributes_wrapper> attributes = ShapeAttributesAt(site, pos);
    if (!attributes)
        return;
    auto put = [&](std::int32_t id, const dgxio::CodeMap& map, const xmlbind::opt_u32& v) {
        if (v.has())
            if (const std::optional<std::int32_t> code = map.forward(std::int32_t(v.value)))
                attributes->set_value(id, *code, false);
    };
    if (stroke->get_dashstyle().has())
        if (const std::optional<std::int32_t> dash = dgxio::dash_code(stroke->get_dashstyle().value))
            attributes->set_value(dgxio::attr::line_dash, *dash, false);
    put(dgxio::attr::line_start_arrow, dgxio::vml_arrow_type_codes, stroke->get_startarrow());
    put(dgxio::attr::line_start_width, dgxio::vml_arrow_width_codes, stroke->get_startarrowwidth());
    put(dgxio::attr::line_start_length, dgxio::vml_arrow_length_codes, stroke->get_startarrowlength());
    put(dgxio::attr::line_end_arrow, dgxio::vml_arrow_type_codes, stroke->get_endarrow());
    put(dgxio::attr::line_end_width, dgxio::vml_arrow_width_codes, stroke->get_endarrowwidth());
    put(dgxio::attr::line_end_length, dgxio::vml_arrow_length_codes, stroke->get_endarrowlength());
}

// A VML shape drawn by a path of its own (a freeform: no shape type), as Word and LibreOffice
// write polygons, curves and drawn outlines.
bool IsVmlFreeform(vml::C_CT_Shape* shape)
{
    if (!shape || shape->get_type().has() || !shape->get_path_attr().has())
        return false;
    const std::u16string& path = shape->get_path_attr().value;
    return std::any_of(path.begin(), path.end(), [](char16_t c) { return c != u' '; });
}

// Turns the object the site placed at pos of its body into a curve along the shape's path.
bool MakeShapeCurve(CQVWordImpExSite& site, int pos, vml::C_CT_Shape* e)
{
    const PlacedObject placed = ObjectAt(site, pos);
    return placed.object && MakeVmlCurve(placed.document->context, placed.object, e);
}

// A freeform element's outline (a v:polyline's points, a v:curve's ends and controls, a v:arc's
// stroke) as a VML path in twips from the top left of its box, with that box in twips of the
// element's own coordinates (an arc's box is its style's; its place stays there).
struct FreeOutline {
    std::u16string path;
    double left = 0, top = 0, width = 0, height = 0;
};

// The outline through the points, joined by lines, or for a curve by one cubic arc (its ends and
// two controls); none for fewer than two points.
std::optional<FreeOutline> OutlineThrough(const std::vector<std::pair<double, double>>& points, bool curve)
{
    if (points.size() < 2 || points.size() > 65536 || (curve && points.size() != 4))
        return std::nullopt;
    FreeOutline out;
    double right = points[0].first, bottom = points[0].second;
    out.left = right;
    out.top = bottom;
    for (const auto& [x, y] : points) {
        out.left = std::min(out.left, x);
        out.top = std::min(out.top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    out.width = std::max(1.0, right - out.left);
    out.height = std::max(1.0, bottom - out.top);
    auto at = [&](const std::pair<double, double>& p) {
        const std::string xy = std::to_string(std::llround(p.first - out.left)) + "," +
                               std::to_string(std::llround(p.second - out.top));
        return std::u16string(xy.begin(), xy.end());
    };
    out.path = u"m" + at(points[0]) + (curve ? u"c" : u"l");
    for (size_t i = 1; i < points.size(); ++i)
        out.path += (i > 1 ? u"," : u"") + at(points[i]);
    out.path += u"e";
    return out;
}

std::optional<FreeOutline> OutlineOf(A_CT_base* e)
{
    std::vector<std::pair<double, double>> points;
    if (auto* poly = e ? e->as<vml::C_CT_PolyLine>() : nullptr) {
        // Values are separated by commas or blanks; one left empty between commas is 0.
        std::vector<double> values;
        const std::u16string text = poly->get_points().has() ? poly->get_points().value : std::u16string();
        std::u16string token;
        bool fresh = true; // no value since the last comma
        auto push = [&] {
            values.push_back(token.empty() ? 0 : VmlTwips(token));
            token.clear();
        };
        for (char16_t c : text) {
            if (c == u',') {
                if (!token.empty() || fresh)
                    push();
                fresh = true;
            } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
                if (!token.empty()) {
                    push();
                    fresh = false;
                }
            } else {
                token.push_back(c);
            }
        }
        if (!token.empty())
            push();
        for (size_t i = 0; i + 1 < values.size(); i += 2)
            points.emplace_back(values[i], values[i + 1]);
        return OutlineThrough(points, false);
    }
    if (auto* curve = e ? e->as<vml::C_CT_Curve>() : nullptr) {
        for (const xmlbind::opt_string& p : {curve->get_from(), curve->get_control1(), curve->get_control2(), curve->get_to()})
            points.push_back(VmlPoint(p));
        return OutlineThrough(points, true);
    }
    if (auto* arc = e ? e->as<vml::C_CT_Arc>() : nullptr) {
        // The stroke along the oval in the style's box, from the start angle clockwise to the end
        // angle, both from 12 o'clock (VML's 0 and 90 where absent), in steps of at most 5 degrees;
        // its box is the stroke's, within the oval's.
        double width = 0, height = 0;
        for (const auto& [name, value] : VmlStyle(arc->get_style().has() ? arc->get_style().value : u""))
            if (name == u"width")
                width = VmlTwips(value);
            else if (name == u"height")
                height = VmlTwips(value);
        auto angle = [](const xmlbind::opt_double& v, double fallback) {
            return v.has() && std::isfinite(v.value) && std::fabs(v.value) < 1e6 ? v.value : fallback;
        };
        const double start = angle(arc->get_startAngle(), 0);
        double sweep = std::fmod(angle(arc->get_endAngle(), 90) - start, 360.0);
        if (sweep < 0)
            sweep += 360;
        if (!(width > 0 && height > 0) || sweep == 0)
            return std::nullopt;
        const int steps = std::max(2, int(std::ceil(sweep / 5)));
        for (int i = 0; i <= steps; ++i) {
            const double a = (start + sweep * i / steps) * 3.14159265358979323846 / 180;
            points.emplace_back(width / 2 * (1 + std::sin(a)), height / 2 * (1 - std::cos(a)));
        }
        return OutlineThrough(points, false);
    }
    return std::nullopt;
}

// textArt: the shape stands for a VML text path (its words are given after; no shadow, picture
// or pattern is drawn for it). outline: the freeform's path, which becomes the object's curve.
template <class Element>
bool PlaceVmlShape(Element* e, INT type, CQVWordImpExSite& site, pkgzip::Part* part, const std::string* rtf = nullptr,
                   bool textArt = false, const FreeOutline* outline = nullptr)
{
    if (!e || (!rtf && HasPictureOrText(e)) || !e->get_style().has())
        return false;
    const VmlPlacement box = VmlPlacementOf(e->get_style().value);
    const double width = box.width, height = box.height;
    WIE_AnchorInfo a;
    a.nSurrtype = 2;
    a.sHOrient.nRelation = box.hRelation;
    a.sVOrient.nRelation = box.vRelation;
    a.sHOrient.nOrient = box.hOrient;
    a.sVOrient.nOrient = box.vOrient;
    if (width <= 0 || height <= 0 || width > 0x3FFFFFF || height > 0x3FFFFFF)
        return false;
    // Wrap literals: topAndBottom 1 (no text beside it), square 2, none 3 (the text runs under it).
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* w = e->wrap_at(k); w && w->get_type().has()) {
            if (w->get_type().value == 3) {
                a.nSurrtype = 1;
            } else if (w->get_type().value == 1) {
                a.nSurrtype = 0;
                a.sSurrFlags.bOutside = 1;
            }
        }
    CQVDrItem item;
    item.SetType(type);
    item.SetBoundRect(0, 0, ItemUnits(width), ItemUnits(height));
    if (box.absolute) {
        a.sHOrient.nPos = ItemOffset(std::clamp(box.left, -1e8, 1e8) * 254 / 1440, a.sHOrient.nRelation);
        a.sVOrient.nPos = ItemOffset(std::clamp(box.top, -1e8, 1e8) * 254 / 1440, a.sVOrient.nRelation);
        item.SetAnchorInfo(a);
        if (!HasVmlWrapType(e))
            item.SetWriteWrapMode(1);
    } else {
        item.SetWriteWrapMode(5);
    }
    // VML turns clockwise, the drawing layer counter-clockwise.
    if (box.rotation != 0)
        item.SetRotateAngle(INT(std::lround(-box.rotation * 100)), 1);
    // A shape that names no colour has VML's white fill and black line, not the drawing layer's
    // own (text art fills and outlines its letters with them).
    if (VmlFillOff(e))
        item.SetFilled(0);
    else
        item.SetForegroundColor(VmlFillColour(e).value_or(RGB(255, 255, 255)));
    if (VmlLineOff(e))
        item.SetBorderNone(1);
    else
        item.SetLineColor(VmlLineColour(e).value_or(RGB(0, 0, 0)));
    // The site anchors the object at the end of its current body.
    CTextBody* body = site.CurrentBody();
    const int pos = body ? std::max(0, body->GetTextLength() - 3) : 0;
    if (site.AddDrItem(&item) != S_OK)
        return false;
    if (CWPlaceHolder* holder = HolderAt(site, pos); holder && !holder->wrap)
        holder->wrap = KeptVmlPlacement(e);
    if constexpr (std::is_same_v<Element, vml::C_CT_Shape>) {
        // A freeform's outline is its path; it stays the box the site made when the path draws nothing.
        if (!textArt && IsVmlFreeform(e))
            MakeShapeCurve(site, pos, e);
        else if (e->get_adj().has())
            SetShapeAdjust(site, pos, e->get_adj().value);
    }
    if (outline)
        if (const PlacedObject placed = ObjectAt(site, pos); placed.object)
            MakeVmlCurve(placed.document->context, placed.object, outline->path, outline->width, outline->height);
    if (!VmlLineOff(e)) {
        if (const std::optional<double> width = VmlLineWidth(e))
            SetShapeLineWidth(site, pos, *width);
        SetShapeStroke(e, site, pos);
    }
    SetShapeGradient(e, site, pos);
    if (!textArt) {
        if (const std::optional<VmlShadowLook> shadow = VmlShadowOf(e))
            SetShapeShadow(site, pos, *shadow);
        SetShapePictureFill(e, site, pos, part);
        SetShapePatternFill(e, site, pos, part);
    }
    if (rtf)
        SetShapeText(site, pos, *rtf, box.valign);
    return true;
}

template <class Element>
A_CT_base* TextContentOf(Element* e)
{
    for (std::uint32_t k = 0; e && k < e->count(); ++k)
        if (auto* box = e->textbox_at(k); box && box->get_txbxContent())
            return box->get_txbxContent();
    return nullptr;
}

// Whether the element gives a colour for its fill or line, as attribute or child.
template <class Element>
bool GivesColour(Element* e)
{
    if (e->get_fillcolor().has() || e->get_strokecolor().has())
        return true;
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (e->fill_at(k) || e->stroke_at(k))
            return true;
    return false;
}

} // namespace

namespace drawings {

std::pair<double, double> VmlPoint(const xmlbind::opt_string& text)
{
    if (!text.has())
        return {0, 0};
    const std::u16string& t = text.value;
    const size_t comma = t.find(u',');
    const double x = VmlTwips(std::u16string_view(t).substr(0, comma));
    const double y = comma == std::u16string::npos ? 0 : VmlTwips(std::u16string_view(t).substr(comma + 1));
    return {x, y};
}

} // namespace drawings

namespace {

// A freeform's style box around its points: the points' box moved by the style's offsets; page
// units at the top, the group's own inside a group (written without a unit there, as the group
// maps its members' numbers).
template <class Element>
void FreeformBoxIntoStyle(Element* e, bool inGroup, const FreeOutline& outline)
{
    const std::u16string old = e->get_style().has() ? e->get_style().value : std::u16string();
    double left = outline.left, top = outline.top;
    std::u16string style;
    for (const auto& [name, value] : VmlStyle(old))
        if (name == u"margin-left" || name == u"left")
            left += inGroup ? dgxio::read_leading_number(value).value_or(0) * 20 : VmlTwips(value);
        else if (name == u"margin-top" || name == u"top")
            top += inGroup ? dgxio::read_leading_number(value).value_or(0) * 20 : VmlTwips(value);
        else if (name != u"width" && name != u"height")
            style += name + u":" + value + u";";
    auto length = [&](double twips) {
        return dgxio::format_number(std::clamp(twips, -1e8, 1e8) / 20) + (inGroup ? u"" : u"pt");
    };
    style += u"margin-left:" + length(left) + u";margin-top:" + length(top) + u";width:" + length(outline.width) +
             u";height:" + length(outline.height);
    e->set_style(xmlbind::opt_string(style));
}

// The same for a polyline or curve, from its points; false for any other element or points that
// give no outline.
bool FreeformBoxIntoStyle(A_CT_base* e, bool inGroup)
{
    const std::optional<FreeOutline> outline = OutlineOf(e);
    if (!outline)
        return false;
    if (auto* poly = e->as<vml::C_CT_PolyLine>())
        FreeformBoxIntoStyle(poly, inGroup, *outline);
    else if (auto* curve = e->as<vml::C_CT_Curve>())
        FreeformBoxIntoStyle(curve, inGroup, *outline);
    else
        return false;
    return true;
}

} // namespace

namespace drawings {

bool LineBoxIntoStyle(vml::C_CT_Line* line)
{
    // The box runs between the ends (a level line is one twip high); the style's offsets move it.
    const auto [fx, fy] = VmlPoint(line->get_from());
    const auto [tx, ty] = VmlPoint(line->get_to());
    double left = std::min(fx, tx), top = std::min(fy, ty);
    const double width = std::max(1.0, std::fabs(tx - fx)), height = std::max(1.0, std::fabs(ty - fy));
    std::u16string style;
    for (const auto& [name, value] : VmlStyle(line->get_style().has() ? line->get_style().value : u""))
        if (name == u"margin-left" || name == u"left")
            left += VmlTwips(value);
        else if (name == u"margin-top" || name == u"top")
            top += VmlTwips(value);
        else if (name != u"width" && name != u"height")
            style += name + u":" + value + u";";
    auto points = [](double twips) { return dgxio::format_number(std::clamp(twips, -1e8, 1e8) / 20) + u"pt"; };
    style += u"margin-left:" + points(left) + u";margin-top:" + points(top) + u";width:" + points(width) +
             u";height:" + points(height);
    line->set_style(xmlbind::opt_string(style));
    return true;
}

} // namespace drawings

namespace {

// A straight connector drawn level or upright has a box of no height or no width: it stands
// as the line along that box, one twip thick as a level line is. False for any other box.
bool LevelConnectorIntoLine(vml::C_CT_Shape* shape)
{
    if (!shape->get_style().has())
        return false;
    double width = 0, height = 0;
    std::u16string style;
    for (const auto& [name, value] : VmlStyle(shape->get_style().value))
        if (name == u"width")
            width = VmlTwips(value);
        else if (name == u"height")
            height = VmlTwips(value);
        else
            style += name + u":" + value + u";";
    if ((width > 0) == (height > 0) || width < 0 || height < 0)
        return false;
    auto points = [](double twips) { return dgxio::format_number(std::clamp(twips, 1.0, 1e8) / 20) + u"pt"; };
    style += u"width:" + points(width) + u";height:" + points(height);
    shape->set_style(xmlbind::opt_string(style));
    return true;
}

// The words of a shape's text path and the face they are drawn in; nothing when the shape has no
// text path with words.
struct TextPathWords {
    std::u16string words;
    std::u16string face = u"Arial";
};

std::optional<TextPathWords> TextPathOf(vml::C_CT_Shape* shape)
{
    vml::C_CT_TextPath* path = nullptr;
    for (std::uint32_t k = 0; k < shape->count() && !path; ++k)
        path = shape->textpath_at(k);
    if (!path || !path->get_string().has() || path->get_string().value.empty() || !shape->get_style().has())
        return std::nullopt;
    TextPathWords art;
    art.words = path->get_string().value;
    for (const auto& [name, value] : VmlStyle(path->get_style().has() ? path->get_style().value : u""))
        if (name == u"font-family") {
            std::u16string f = value;
            std::erase_if(f, [](char16_t c) { return c == u'"' || c == u'\'' || c == u';'; });
            if (!f.empty() && f.size() < 32)
                art.face = f;
        }
    return art;
}

// The words and face of the text art anchored at pos: the face is the drawing's own attribute,
// read when the words are given.
void SetTextArtWords(CQVWordImpExSite& site, int pos, const TextPathWords& art)
{
    const PlacedObject placed = ObjectAt(site, pos);
    if (!placed.object)
        return;
    const qvo::ctx::c_ctx c = placed.document->context;
    SetTextArtFace(c, placed.object, art.face);
    if (qvo::TPtr<qvo::zoo::text::I_text_item> text =
            qvo::query<qvo::zoo::text::I_text_item>(placed.object->find_decorator(c, u"textart")))
        text->set_plain_text(c, qvo::zoo::text::text_buffer(art.words));
}

} // namespace

bool PlaceVmlGroupRoom(A_CT_base* element, CQVWordImpExSite& site)
{
    auto* group = element ? element->as<vml::C_CT_Group>() : nullptr;
    if (!group || !group->get_style().has())
        return false;
    double width = 0, height = 0;
    for (const auto& [name, value] : VmlStyle(group->get_style().value)) {
        if (name == u"position" && (value == u"absolute" || value == u"relative"))
            return false;
        if (name == u"width")
            width = VmlTwips(value);
        else if (name == u"height")
            height = VmlTwips(value);
    }
    return PlaceInLineRoom(width, height, site);
}

bool PlaceInLineRoom(double width, double height, CQVWordImpExSite& site)
{
    if (!(width > 0 && height > 0 && width <= 0x3FFFFFF && height <= 0x3FFFFFF))
        return false;
    CQVDrItem item;
    item.SetType(1);
    item.SetBoundRect(0, 0, ItemUnits(width), ItemUnits(height));
    item.SetWriteWrapMode(5);
    item.SetFilled(0);
    item.SetBorderNone(1);
    return site.AddDrItem(&item) == S_OK;
}

int ImportVmlShapes(const std::vector<A_CT_base*>& elements, pkgzip::Part* part, CQVWordImpExSite& site,
                    const GuidedOutlines* guided)
{
    int placed = 0;
    for (A_CT_base* any : elements) {
        if (!any)
            continue;
        // Shape type numbers: rectangle 1, rounded rectangle 2, ellipse 3.
        bool done = false;
        if (auto* rect = any->as<vml::C_CT_Rect>())
            done = PlaceVmlShape(rect, 1, site, part);
        else if (auto* round = any->as<vml::C_CT_RoundRect>())
            done = PlaceVmlShape(round, 2, site, part);
        else if (auto* oval = any->as<vml::C_CT_Oval>())
            done = PlaceVmlShape(oval, 3, site, part);
        else if (auto* shape = any->as<vml::C_CT_Shape>()) {
            if (const std::optional<TextPathWords> art = TextPathOf(shape); art && !HasPictureOrText(shape)) {
                // Text art: its words drawn as outlines fitted to the box, the plain kind for a
                // shape type that is no text art.
                INT type = VmlTypeNumber(shape->get_type());
                if (!CQVDrItem::IsTextArtType(type))
                    type = 136;
                CTextBody* body = site.CurrentBody();
                const int pos = body ? std::max(0, body->GetTextLength() - 3) : 0;
                done = PlaceVmlShape(shape, type, site, part, nullptr, true);
                if (done)
                    SetTextArtWords(site, pos, *art);
            } else {
                CTextBody* body = site.CurrentBody();
                const int pos = body ? std::max(0, body->GetTextLength() - 3) : 0;
                INT type = VmlTypeNumber(shape->get_type());
                if (type == 32 && LevelConnectorIntoLine(shape))
                    type = 20;
                // A text art type without words to draw stands as its box.
                if (CQVDrItem::IsTextArtType(type))
                    type = 1;
                done = PlaceVmlShape(shape, type, site, part);
                const auto outline = guided ? guided->find(any) : GuidedOutlines::const_iterator();
                if (done && guided && outline != guided->end())
                    if (const PlacedObject placed = ObjectAt(site, pos); placed.object) {
                        dgxio::CustomGeometry geometry(nullptr);
                        if (CustomGeometryOf(outline->second.custGeom, geometry))
                            MakeCustomCurve(placed.document->context, placed.object, geometry, outline->second.cx,
                                            outline->second.cy);
                    }
            }
        } else if (auto* line = any->as<vml::C_CT_Line>(); line && LineBoxIntoStyle(line))
            done = PlaceVmlShape(line, 20, site, part);
        else if (auto* poly = any->as<vml::C_CT_PolyLine>()) {
            if (const std::optional<FreeOutline> outline = OutlineOf(poly))
                done = PlaceVmlShape(poly, 1, site, part, nullptr, false, &*outline);
        } else if (auto* curve = any->as<vml::C_CT_Curve>()) {
            if (const std::optional<FreeOutline> outline = OutlineOf(curve))
                done = PlaceVmlShape(curve, 1, site, part, nullptr, false, &*outline);
        } else if (auto* arc = any->as<vml::C_CT_Arc>()) {
            // The arc's style gives its oval (a group's member's already in page units).
            if (const std::optional<FreeOutline> outline = OutlineOf(arc)) {
                FreeformBoxIntoStyle(arc, false, *outline);
                done = PlaceVmlShape(arc, 1, site, part, nullptr, false, &*outline);
            }
        }
        placed += done ? 1 : 0;
    }
    return placed;
}

namespace {

// True for a shape type id of the numbered presets ("_x0000_t" and 1 to 202, "#" or not).
bool NamesNumberedPreset(std::u16string_view id)
{
    if (id.starts_with(u'#'))
        id.remove_prefix(1);
    return id == u"_x0000_t1" || VmlTypeNumber(xmlbind::opt_string(std::u16string(id))) != 1;
}

// The attributes the element sets, each with its cell and form.
VmlKeptAttributes KeptAttributesOf(const A_CT_base* e)
{
    VmlKeptAttributes kept;
    for (const xmlbind::impl::ct_desc* d = e->descriptor(); d; d = d->base)
        for (std::uint16_t i = 0; i < d->attr_count; ++i) {
            const xmlbind::impl::attr_desc& a = d->attrs[i];
            if (!e->value_has(a.offset))
                continue;
            VmlKeptAttribute k{a.offset, a.form, {}};
            e->value_get(a.offset, a.form, k.value);
            kept.push_back(std::move(k));
        }
    return kept;
}

// Gives e the kept attributes it does not set itself (e is of the kind they were kept from).
void TakeMissingAttributes(A_CT_base* e, const VmlKeptAttributes& kept)
{
    if (!e)
        return;
    for (const VmlKeptAttribute& k : kept)
        if (!e->value_has(k.offset))
            e->value_set(k.offset, k.form, k.value);
}

} // namespace

void ApplyVmlShapetypes(A_CT_base* element, const std::vector<A_CT_base*>& elements, VmlShapetypes& types)
{
    auto* pict = element ? element->as<wml::C_CT_Picture>() : nullptr;
    auto* object = element && !pict ? element->as<wml::C_CT_Object>() : nullptr;
    const std::uint32_t count = pict ? pict->any_count() : object ? object->any_count() : 0;
    auto optString = [](const xmlbind::opt_string& v) {
        return v.has() ? std::optional<std::u16string>(v.value) : std::nullopt;
    };
    auto optBool = [](const xmlbind::opt_bool& v) { return v.has() ? std::optional<bool>(bool(v.value)) : std::nullopt; };
    for (std::uint32_t i = 0; i < count; ++i) {
        A_CT_base* any = pict ? pict->any_at(i) : object->any_at(i);
        auto* type = any ? any->as<vml::C_CT_Shapetype>() : nullptr;
        if (!type || !type->get_id().has())
            continue;
        VmlTypeLook look;
        look.filled = optBool(type->get_filled());
        look.stroked = optBool(type->get_stroked());
        look.fillcolor = optString(type->get_fillcolor());
        look.strokecolor = optString(type->get_strokecolor());
        look.strokeweight = optString(type->get_strokeweight());
        for (std::uint32_t k = 0; k < type->count(); ++k) {
            if (auto* fill = type->fill_at(k); fill && !look.fill)
                look.fill = KeptAttributesOf(fill);
            if (auto* stroke = type->stroke_at(k); stroke && !look.stroke)
                look.stroke = KeptAttributesOf(stroke);
        }
        const xmlbind::opt_string id = type->get_id();
        if (type->get_path_attr().has() && !NamesNumberedPreset(id.value)) {
            look.path = optString(type->get_path_attr());
            look.coordsize = optString(type->get_coordsize());
            look.coordorigin = optString(type->get_coordorigin());
        }
        types[id.value] = std::move(look);
    }
    for (A_CT_base* any : elements) {
        auto* shape = any ? any->as<vml::C_CT_Shape>() : nullptr;
        if (!shape || !shape->get_type().has())
            continue;
        const xmlbind::opt_string reference = shape->get_type();
        std::u16string_view id = reference.value;
        if (id.starts_with(u'#'))
            id.remove_prefix(1);
        const auto found = types.find(std::u16string(id));
        if (found == types.end())
            continue;
        const VmlTypeLook& look = found->second;
        if (look.filled && !shape->get_filled().has())
            shape->set_filled(xmlbind::opt_bool(*look.filled));
        if (look.stroked && !shape->get_stroked().has())
            shape->set_stroked(xmlbind::opt_bool(*look.stroked));
        if (look.fillcolor && !shape->get_fillcolor().has())
            shape->set_fillcolor(xmlbind::opt_string(*look.fillcolor));
        if (look.strokecolor && !shape->get_strokecolor().has())
            shape->set_strokecolor(xmlbind::opt_string(*look.strokecolor));
        if (look.strokeweight && !shape->get_strokeweight().has())
            shape->set_strokeweight(xmlbind::opt_string(*look.strokeweight));
        vml::C_CT_Fill* fill = nullptr;
        vml::C_CT_Stroke* stroke = nullptr;
        for (std::uint32_t k = 0; k < shape->count(); ++k) {
            fill = fill ? fill : shape->fill_at(k);
            stroke = stroke ? stroke : shape->stroke_at(k);
        }
        if (look.fill)
            TakeMissingAttributes(fill ? fill : shape->append_fill(), *look.fill);
        if (look.stroke)
            TakeMissingAttributes(stroke ? stroke : shape->append_stroke(), *look.stroke);
        // A type of its own (no numbered preset): the shape is a freeform drawn by its own path,
        // else the type's (the reference then names nothing else that is read).
        if (!NamesNumberedPreset(id) && (look.path || shape->get_path_attr().has())) {
            if (!shape->get_path_attr().has()) {
                shape->set_path_attr(xmlbind::opt_string(*look.path));
                if (look.coordsize && !shape->get_coordsize().has())
                    shape->set_coordsize(xmlbind::opt_string(*look.coordsize));
                if (look.coordorigin && !shape->get_coordorigin().has())
                    shape->set_coordorigin(xmlbind::opt_string(*look.coordorigin));
            }
            shape->set_type(xmlbind::opt_string());
        }
    }
}

A_CT_base* VmlTextBox(A_CT_base* any, DocxFrameProps& frame)
{
    if (!any)
        return nullptr;
    std::u16string style, inset;
    std::uint32_t wrap = 3;
    std::optional<INT> side;
    bool fit = false;
    A_CT_base* content = nullptr;
    if (auto* shape = any->as<vml::C_CT_Shape>())
        content = TextBoxOf(shape, style, wrap, side, inset, fit);
    else if (auto* rect = any->as<vml::C_CT_Rect>())
        content = TextBoxOf(rect, style, wrap, side, inset, fit);
    else if (auto* round = any->as<vml::C_CT_RoundRect>())
        content = TextBoxOf(round, style, wrap, side, inset, fit);
    else if (auto* oval = any->as<vml::C_CT_Oval>())
        content = TextBoxOf(oval, style, wrap, side, inset, fit);
    if (!content)
        return nullptr;
    frame = DocxFrameProps{};
    double width = 0, height = 0, left = 0, top = 0;
    bool absolute = false;
    for (const auto& [name, value] : VmlStyle(style)) {
        if (name == u"width")
            width = VmlTwips(value);
        else if (name == u"height")
            height = VmlTwips(value);
        else if (name == u"margin-left" || name == u"left")
            left = VmlTwips(value);
        else if (name == u"margin-top" || name == u"top")
            top = VmlTwips(value);
        else if (name == u"position")
            absolute = value == u"absolute";
        else if (name == u"mso-position-horizontal-relative")
            frame.hAnchor = VmlFrameAnchor(value);
        else if (name == u"mso-position-vertical-relative")
            frame.vAnchor = VmlFrameAnchor(value);
        else if (name == u"mso-position-horizontal")
            frame.xAlign = value == u"center" ? 1 : value == u"right" ? 2 : 0;
        else if (name == u"mso-position-vertical")
            frame.yAlign = value == u"center" ? 2 : value == u"bottom" ? 3 : 1;
        else if (name == u"v-text-anchor")
            frame.textAnchor = std::uint32_t(VmlTextAnchor(value));
    }
    // Sizes past a page's worth are damaged: a frame holds at most 56 inches.
    constexpr double kMaxTwips = 56 * 1440;
    if (!(width > 0 && width <= kMaxTwips) || height < 0 || height > kMaxTwips)
        return nullptr;
    frame.w = std::int32_t(width);
    if (height > 0) {
        frame.h = std::int32_t(height);
        // exact: the box keeps its size, unless it grows to fit its text (its height is then the
        // text's, the stored one only what the text took when the file was written)
        frame.hRule = fit ? 0 : 1;
    }
    if (absolute) {
        frame.x = std::int32_t(std::clamp(left, -kMaxTwips, kMaxTwips));
        frame.y = std::int32_t(std::clamp(top, -kMaxTwips, kMaxTwips));
        if (!frame.hAnchor)
            frame.hAnchor = 0;
        if (!frame.vAnchor)
            frame.vAnchor = 0;
    } else {
        // A box in the line (alone, or a member of a group in the line) stands where its line
        // starts: from the text area's left edge and its paragraph's top, at its offsets.
        frame.xAlign.reset();
        frame.yAlign.reset();
        frame.hAnchor = 0;
        frame.vAnchor = 0;
        frame.x = std::int32_t(std::clamp(left, -kMaxTwips, kMaxTwips));
        frame.y = std::int32_t(std::clamp(top, -kMaxTwips, kMaxTwips));
    }
    // The model keeps one distance a side for the text's inset and the surrounding text: the
    // inset it takes (VML's 0.1 and 0.05 inch where the box names none), each pair's mean.
    const std::array<double, 4> sides = VmlInsets(inset);
    frame.hSpace = std::int32_t(std::lround((sides[0] + sides[2]) / 2));
    frame.vSpace = std::int32_t(std::lround((sides[1] + sides[3]) / 2));
    // Wrap literals: topAndBottom 1, square 2, none 3, tight 4, through 5. Top and bottom keeps
    // the text off the box's sides (a frame's notBeside); none, or no type, lets the text run
    // under it. A box in the line takes its line's room: the text goes on below it.
    frame.wrap = wrap == 1 ? 1 : wrap == 4 ? 3 : wrap == 5 ? 4 : wrap == 2 ? 2 : 5;
    frame.textIgnores = absolute && frame.wrap == 5;
    if (!absolute)
        frame.wrap = 1;
    if (side && *side != 0 && frame.wrap >= 2 && frame.wrap <= 4)
        frame.wrapSide = std::uint32_t(*side);
    return content;
}

namespace {

template <class Element>
VmlBoxLook BoxLookOf(Element* e)
{
    VmlBoxLook look;
    if (!VmlLineOff(e)) {
        look.line = VmlLineColour(e).value_or(RGB(0, 0, 0));
        look.linePoints = VmlLineWidth(e).value_or(0.75);
    }
    if (!VmlFillOff(e))
        look.fill = VmlFillColour(e).value_or(RGB(255, 255, 255));
    return look;
}

} // namespace

VmlBoxLook VmlTextBoxLook(A_CT_base* any)
{
    if (auto* shape = any ? any->as<vml::C_CT_Shape>() : nullptr)
        return BoxLookOf(shape);
    if (auto* rect = any ? any->as<vml::C_CT_Rect>() : nullptr)
        return BoxLookOf(rect);
    if (auto* round = any ? any->as<vml::C_CT_RoundRect>() : nullptr)
        return BoxLookOf(round);
    if (auto* oval = any ? any->as<vml::C_CT_Oval>() : nullptr)
        return BoxLookOf(oval);
    return {};
}

namespace {

// A VML group's members in its place: the group maps its coordinate space (coordorigin,
// coordsize) onto its own box.
class GroupFlattener {
public:
    explicit GroupFlattener(std::vector<A_CT_base*>& out) : out(out) {}
    std::vector<VmlSpan> spans; // of the groups inside groups

    // wrap: the w10:wrap type of the groups around this one, which the text keeps to round the
    // group as a whole; a member that names none of its own takes it.
    void Add(vml::C_CT_Group* group, int depth, std::optional<std::uint32_t> wrap = std::nullopt)
    {
        if (!group || depth > 16 || !group->get_style().has())
            return;
        if (HasVmlWrapType(group))
            wrap = VmlWrapType(group);
        Box box;
        std::vector<std::pair<std::u16string, std::u16string>> refs;
        bool absolute = false;
        for (const auto& [name, value] : VmlStyle(group->get_style().value)) {
            if (name == u"width")
                box.w = VmlTwips(value);
            else if (name == u"height")
                box.h = VmlTwips(value);
            else if (name == u"margin-left" || name == u"left")
                box.x += VmlTwips(value);
            else if (name == u"margin-top" || name == u"top")
                box.y += VmlTwips(value);
            else if (name == u"position")
                absolute = value == u"absolute" || value == u"relative";
            else if (name.rfind(u"mso-position-", 0) == 0)
                refs.emplace_back(name, value);
        }
        const auto [cw, ch] = Pair(group->get_coordsize(), 1000);
        const auto [ox, oy] = Pair(group->get_coordorigin(), 0);
        if (!(box.w > 0 && box.h > 0 && cw > 0 && ch > 0))
            return;
        const double sx = box.w / cw, sy = box.h / ch;
        for (std::uint32_t k = 0; k < group->count(); ++k) {
            A_CT_base* child = nullptr;
            switch (group->kind(k)) {
            case 23: child = group->group_at(k); break;
            case 24: child = group->shape_at(k); break;
            case 30: child = group->oval_at(k); break;
            case 32: child = group->rect_at(k); break;
            case 33: child = group->roundrect_at(k); break;
            case 26: child = group->arc_at(k); break;
            case 27: child = group->curve_at(k); break;
            case 31: child = group->polyline_at(k); break;
            default: break;
            }
            if (!child || ((group->kind(k) == 27 || group->kind(k) == 31) && !FreeformBoxIntoStyle(child, true)))
                continue;
            // The member's box in twips of the group's reference.
            Box own;
            std::u16string style;
            std::vector<std::pair<std::u16string, std::u16string>> ownRefs;
            for (const auto& [name, value] : VmlStyle(StyleOf(child))) {
                const double n = dgxio::read_leading_number(value).value_or(0);
                if (name.rfind(u"mso-position-", 0) == 0 && name.find(u"-relative") != std::u16string::npos)
                    ownRefs.emplace_back(name, value);
                if (name == u"left" || name == u"margin-left")
                    own.x += n;
                else if (name == u"top" || name == u"margin-top")
                    own.y += n;
                else if (name == u"width")
                    own.w = n;
                else if (name == u"height")
                    own.h = n;
                else if (name != u"position" && name.rfind(u"mso-position-", 0) != 0)
                    style += name + u":" + value + u";";
            }
            auto points = [](double twips) {
                return dgxio::format_number(std::clamp(twips, -1e8, 1e8) / 20) + u"pt";
            };
            style += u"margin-left:" + points(box.x + (own.x - ox) * sx) + u";margin-top:" +
                     points(box.y + (own.y - oy) * sy) + u";width:" + points(own.w * sx) + u";height:" +
                     points(own.h * sy);
            // The members of a group in the line stand at their places in it too: placed from
            // the group's character and line, they are gathered into one object in the line
            // (placed in the line themselves, each took the line's start and the group's room
            // shrank to one of them).
            style += u";position:absolute";
            if (!absolute) {
                style += u";mso-position-horizontal-relative:char;mso-position-vertical-relative:line";
            } else {
                // The group's references; where it gives none, the member's own (some writers
                // put them on the members only).
                for (const char16_t* axis : {u"mso-position-horizontal-relative", u"mso-position-vertical-relative"}) {
                    auto named = [&](const auto& list) {
                        return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == axis; });
                    };
                    if (auto it = named(refs); it != refs.end())
                        style += u";" + it->first + u":" + it->second;
                    else if (auto mine = named(ownRefs); mine != ownRefs.end())
                        style += u";" + mine->first + u":" + mine->second;
                }
            }
            SetStyleOf(child, style);
            if (wrap && !child->as<vml::C_CT_Group>())
                Visit(child, [&](auto* x) {
                    if (!HasVmlWrapType(x))
                        if (auto* w = x->append_wrap())
                            w->set_type(xmlbind::opt_u32(*wrap));
                });
            if (auto* inner = child->as<vml::C_CT_Group>()) {
                const size_t at = spans.size(), first = out.size();
                spans.push_back({first, first, depth + 1});
                Add(inner, depth + 1, wrap);
                spans[at].end = out.size();
            } else
                out.push_back(child);
        }
    }

private:
    struct Box {
        double x = 0, y = 0, w = 0, h = 0;
    };

    // "a,b" as two numbers; fallback for each that is missing or unreadable.
    static std::pair<double, double> Pair(const xmlbind::opt_string& text, double fallback)
    {
        if (!text.has())
            return {fallback, fallback};
        const std::u16string& t = text.value;
        const size_t comma = t.find(u',');
        const std::optional<double> a = dgxio::read_leading_number(std::u16string_view(t).substr(0, comma));
        const std::optional<double> b =
            comma == std::u16string::npos ? std::nullopt
                                          : dgxio::read_leading_number(std::u16string_view(t).substr(comma + 1));
        auto sane = [&](const std::optional<double>& v) { return v && std::isfinite(*v) && std::fabs(*v) < 1e9 ? *v : fallback; };
        return {sane(a), sane(b)};
    }

    template <class F>
    static bool Visit(A_CT_base* e, F&& f)
    {
        if (auto* g = e->as<vml::C_CT_Group>())
            return f(g), true;
        if (auto* s = e->as<vml::C_CT_Shape>())
            return f(s), true;
        if (auto* o = e->as<vml::C_CT_Oval>())
            return f(o), true;
        if (auto* r = e->as<vml::C_CT_Rect>())
            return f(r), true;
        if (auto* r = e->as<vml::C_CT_RoundRect>())
            return f(r), true;
        if (auto* p = e->as<vml::C_CT_PolyLine>())
            return f(p), true;
        if (auto* c = e->as<vml::C_CT_Curve>())
            return f(c), true;
        if (auto* a = e->as<vml::C_CT_Arc>())
            return f(a), true;
        return false;
    }
    static std::u16string StyleOf(A_CT_base* e)
    {
        std::u16string style;
        Visit(e, [&](auto* x) {
            if (x->get_style().has())
                style = x->get_style().value;
        });
        return style;
    }
    static void SetStyleOf(A_CT_base* e, const std::u16string& style)
    {
        Visit(e, [&](auto* x) { x->set_style(xmlbind::opt_string(style)); });
    }

    std::vector<A_CT_base*>& out;
};

} // namespace

bool VmlGroupInLine(A_CT_base* element)
{
    auto* group = element ? element->as<vml::C_CT_Group>() : nullptr;
    if (!group || !group->get_style().has())
        return false;
    for (const auto& [name, value] : VmlStyle(group->get_style().value))
        if (name == u"position" && (value == u"absolute" || value == u"relative"))
            return false;
    return true;
}

std::unique_ptr<FileWrap> KeptVmlPlacementOf(A_CT_base* element)
{
    if (auto* group = element ? element->as<vml::C_CT_Group>() : nullptr)
        return group->get_style().has() ? KeptVmlPlacement(group) : nullptr;
    if (auto* shape = element ? element->as<vml::C_CT_Shape>() : nullptr)
        return shape->get_style().has() ? KeptVmlPlacement(shape) : nullptr;
    if (auto* rect = element ? element->as<vml::C_CT_Rect>() : nullptr)
        return rect->get_style().has() ? KeptVmlPlacement(rect) : nullptr;
    return nullptr;
}

std::vector<A_CT_base*> VmlElements(A_CT_base* element, std::vector<VmlSpan>* nested)
{
    std::vector<A_CT_base*> out;
    auto* pict = element ? element->as<wml::C_CT_Picture>() : nullptr;
    auto* object = element && !pict ? element->as<wml::C_CT_Object>() : nullptr;
    GroupFlattener groups(out);
    const std::uint32_t count = pict ? pict->any_count() : object ? object->any_count() : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        A_CT_base* any = pict ? pict->any_at(i) : object->any_at(i);
        if (auto* group = any ? any->as<vml::C_CT_Group>() : nullptr)
            groups.Add(group, 0);
        else if (any && (any->as<vml::C_CT_PolyLine>() || any->as<vml::C_CT_Curve>())) {
            // Points that give no outline place nothing.
            if (FreeformBoxIntoStyle(any, false))
                out.push_back(any);
        } else if (any) {
            out.push_back(any);
        }
    }
    if (nested)
        *nested = std::move(groups.spans);
    return out;
}

A_CT_base* DrawnShapeText(A_CT_base* any)
{
    if (!any)
        return nullptr;
    if (auto* oval = any->as<vml::C_CT_Oval>())
        return TextContentOf(oval);
    if (auto* round = any->as<vml::C_CT_RoundRect>())
        return TextContentOf(round);
    if (auto* rect = any->as<vml::C_CT_Rect>())
        return GivesColour(rect) ? TextContentOf(rect) : nullptr;
    if (auto* shape = any->as<vml::C_CT_Shape>()) {
        // Shape types 1 (a rectangle, the default) and 202 (the text box) are boxes around text.
        const INT type = VmlTypeNumber(shape->get_type());
        if (type == CQVDrItem::TextBox || (type == 1 && !GivesColour(shape)))
            return nullptr;
        return TextContentOf(shape);
    }
    return nullptr;
}

bool ImportVmlTextShape(A_CT_base* any, const std::string& rtf, pkgzip::Part* part, CQVWordImpExSite& site)
{
    if (!DrawnShapeText(any))
        return false;
    if (auto* oval = any->as<vml::C_CT_Oval>())
        return PlaceVmlShape(oval, 3, site, part, &rtf);
    if (auto* round = any->as<vml::C_CT_RoundRect>())
        return PlaceVmlShape(round, 2, site, part, &rtf);
    if (auto* rect = any->as<vml::C_CT_Rect>())
        return PlaceVmlShape(rect, 1, site, part, &rtf);
    if (auto* shape = any->as<vml::C_CT_Shape>()) {
        // Words in a box are no text art, whatever type the shape names.
        const INT type = VmlTypeNumber(shape->get_type());
        return PlaceVmlShape(shape, CQVDrItem::IsTextArtType(type) ? 1 : type, site, part, &rtf);
    }
    return false;
}

A_CT_base* VmlTextContent(A_CT_base* any)
{
    if (!any)
        return nullptr;
    if (auto* shape = any->as<vml::C_CT_Shape>())
        return TextContentOf(shape);
    if (auto* rect = any->as<vml::C_CT_Rect>())
        return TextContentOf(rect);
    if (auto* round = any->as<vml::C_CT_RoundRect>())
        return TextContentOf(round);
    if (auto* oval = any->as<vml::C_CT_Oval>())
        return TextContentOf(oval);
    return nullptr;
}

std::optional<VmlTextArea> VmlTextAreaOf(A_CT_base* any)
{
    std::u16string style, inset;
    std::uint32_t wrap = 0;
    std::optional<INT> side;
    bool fit = false;
    A_CT_base* content = nullptr;
    if (auto* shape = any ? any->as<vml::C_CT_Shape>() : nullptr)
        content = TextBoxOf(shape, style, wrap, side, inset, fit);
    else if (auto* rect = any ? any->as<vml::C_CT_Rect>() : nullptr)
        content = TextBoxOf(rect, style, wrap, side, inset, fit);
    else if (auto* round = any ? any->as<vml::C_CT_RoundRect>() : nullptr)
        content = TextBoxOf(round, style, wrap, side, inset, fit);
    else if (auto* oval = any ? any->as<vml::C_CT_Oval>() : nullptr)
        content = TextBoxOf(oval, style, wrap, side, inset, fit);
    if (!content)
        return std::nullopt;
    VmlTextArea out;
    const VmlPlacement box = VmlPlacementOf(style);
    // A box in the line is taken at its line's start.
    const std::array<double, 4> sides = VmlInsets(inset);
    out.corner.left = (box.absolute ? box.left : 0) + sides[0];
    out.corner.top = (box.absolute ? box.top : 0) + sides[1];
    out.corner.hRelation = box.absolute ? box.hRelation : 0;
    out.corner.vRelation = box.absolute ? box.vRelation : 0;
    out.width = std::max(0.0, box.width - sides[0] - sides[2]);
    return out;
}

bool ImportVmlTextBoxObject(A_CT_base* any, const std::string& rtf, pkgzip::Part* part, CQVWordImpExSite& site)
{
    if (!VmlTextContent(any))
        return false;
    if (DrawnShapeText(any))
        return ImportVmlTextShape(any, rtf, part, site);
    if (auto* shape = any->as<vml::C_CT_Shape>())
        return PlaceVmlShape(shape, CQVDrItem::TextBox, site, part, &rtf);
    if (auto* rect = any->as<vml::C_CT_Rect>())
        return PlaceVmlShape(rect, CQVDrItem::TextBox, site, part, &rtf);
    return false;
}
} // namespace docx
