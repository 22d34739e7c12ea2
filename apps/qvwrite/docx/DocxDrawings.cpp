#include "apps/qvwrite/docx/DocxDrawings.h"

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

namespace {

constexpr std::int64_t EmuPerTwip = 635;
const std::u16string PictureUri = u"http://schemas.openxmlformats.org/drawingml/2006/picture";
const std::u16string ImageRelationship = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Enumerations are held as the 1-based position of their literal.
constexpr std::uint32_t FromMargin = 1, FromPage = 2, FromColumn = 3, FromCharacter = 4;
constexpr std::uint32_t FromParagraph = 3, FromLine = 4;

std::int64_t OffsetOf(const A_string_element* e)
{
    if (!e)
        return 0;
    xmlbind::st_value v;
    e->get(v);
    if (!v.failed && (v.form == xmlbind::value_form::i32 || v.form == xmlbind::value_form::i64))
        return v.n.i;
    const xmlbind::opt_string text = e->get_value();
    if (!text.has())
        return 0;
    std::int64_t n = 0;
    bool negative = false;
    for (size_t i = 0; i < text.value.size(); ++i) {
        const char16_t c = text.value[i];
        if (i == 0 && c == u'-')
            negative = true;
        else if (c >= u'0' && c <= u'9' && n < (std::int64_t(1) << 50))
            n = n * 10 + (c - u'0');
        else
            break;
    }
    return negative ? -n : n;
}

} // namespace

std::u16string AlignLiteral(const A_string_element* e, bool vertical)
{
    if (!e)
        return {};
    // Held as text, or as the literal's 1-based position in its list.
    xmlbind::st_value v;
    e->get(v);
    if (!v.failed && v.form == xmlbind::value_form::string)
        return v.s;
    if (!v.failed && v.form != xmlbind::value_form::none && v.form != xmlbind::value_form::string) {
        static constexpr const char16_t* h[] = {u"left", u"right", u"center", u"inside", u"outside"};
        static constexpr const char16_t* w[] = {u"top", u"bottom", u"center", u"inside", u"outside"};
        return v.n.u >= 1 && v.n.u <= 5 ? std::u16string((vertical ? w : h)[v.n.u - 1]) : std::u16string();
    }
    const xmlbind::opt_string text = e->get_value();
    return text.has() ? text.value : std::u16string();
}

namespace {

// The orientation code of an alignment literal: horizontal 1 right, 2 centre, 3 left; vertical
// 1 top, 2 centre, 3 bottom.
INT AlignOf(const A_string_element* e, bool vertical)
{
    const std::u16string a = AlignLiteral(e, vertical);
    if (a.empty())
        return 0;
    if (a == u"center")
        return 2;
    if (vertical)
        return a == u"top" ? 1 : a == u"bottom" ? 3 : 0;
    return a == u"right" ? 1 : a == u"left" ? 3 : 0;
}

INT HRelation(std::uint32_t from)
{
    switch (from) {
    case FromPage: return WIE_REL_PAGE;
    case FromMargin: return WIE_REL_PRINT_AREA;
    case FromCharacter: return WIE_REL_CHAR;
    case FromColumn: return 0;
    default: return WIE_REL_PAGE;
    }
}

INT VRelation(std::uint32_t from)
{
    switch (from) {
    case FromPage: return WIE_REL_PAGE;
    case FromMargin: return WIE_REL_PRINT_AREA;
    case FromLine: return WIE_REL_CHAR;
    case FromParagraph: return 0;
    default: return WIE_REL_PAGE;
    }
}

// A srcRect side (thousandths of a percent, or "N%") as a fraction.
double CropSide(const xmlbind::opt_percent& side)
{
    return side.has() ? side.value.fraction : 0;
}

// The picture of a graphic: its relationship id and crop; empty when the graphic holds none.
std::u16string EmbeddedPicture(dml::C_CT_GraphicalObject* graphic, PictureCrop& crop)
{
    dml::C_CT_GraphicalObjectData* data = graphic ? graphic->get_graphicData() : nullptr;
    for (std::uint32_t i = 0; data && i < data->any_count(); ++i) {
        A_CT_base* any = data->any_at(i);
        auto* picture = any && any->type_id() == pic::C_CT_Picture::k_type_id ? static_cast<pic::C_CT_Picture*>(any)
                                                                              : nullptr;
        auto* fill = picture ? picture->get_blipFill() : nullptr;
        auto* blip = fill ? fill->get_blip() : nullptr;
        if (blip && blip->get_embed().has()) {
            if (auto* r = fill->get_srcRect())
                crop = {CropSide(r->get_l()), CropSide(r->get_t()), CropSide(r->get_r()), CropSide(r->get_b())};
            return blip->get_embed().value;
        }
    }
    return {};
}

std::u16string Number(std::uint32_t n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// The picture of the part's relationship in a file of the site's folder; empty when it cannot be.
std::u16string SavePicture(pkgzip::Part* part, const std::u16string& id, CQVWordImpExSite& site, int n)
{
    pkgzip::Relationship* r = part && !id.empty() ? part->relationships().by_id(id) : nullptr;
    pkgzip::Part* target = r ? r->target_part() : nullptr;
    if (!target || site.TemporaryFolder().empty())
        return {};
    std::u16string name = target->name().str();
    const size_t dot = name.rfind(u'.');
    std::u16string ext = dot == std::u16string::npos ? u"" : name.substr(dot);
    // Only the extension of the stored name is kept: the package names nothing in the folder.
    if (ext.size() > 6 || std::any_of(ext.begin(), ext.end(), [](char16_t c) { return c == u'/' || c == u'\\'; }))
        ext.clear();
    const std::u16string file = site.TemporaryFolder() + u"docx" + Number(std::uint32_t(n)) + ext;
    return target->save_to_file(file) ? file : std::u16string();
}

// A VML length ("141.75pt", "3cm", "1in", "12mm", "40px", plain points) in twips; 0 when unreadable.
// A length for the drawing site's item, which reads its units × 32 / 181 as 0.1 mm and places
// by dropping fractions: from twips, rounded up so that the item reads back at least the
// 0.1 mm the twips make, never a unit less. Whole twips handed over directly read 0.2 % long.
INT ItemUnitsOfMm10(double mm10, bool down = false)
{
    const double v = down ? std::floor(mm10 * 181.0 / 32.0 + 1e-6) : std::ceil(mm10 * 181.0 / 32.0 - 1e-6);
    return INT(std::clamp(v, -double(0x3FFFFFFF), double(0x3FFFFFFF)));
}

INT ItemUnits(double twips) { return ItemUnitsOfMm10(twips * 254.0 / 1440.0); }

// An offset for the item: the site adds it to its base and drops the fraction, so it leans
// away from zero where the place it gives is negative (off the page's edge), else up.
INT ItemOffset(double mm10, INT relation) { return ItemUnitsOfMm10(mm10, mm10 < 0 && relation == WIE_REL_PAGE); }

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

// The media part a picture's bytes make: by their signature, PNG for anything unknown.
struct PictureKind {
    std::u16string extension;
    std::u16string type;
};

PictureKind PictureKindOf(const std::vector<char>& bytes)
{
    auto at = [&](size_t offset, std::string_view signature) {
        return bytes.size() >= offset + signature.size() &&
               std::equal(signature.begin(), signature.end(), bytes.begin() + std::ptrdiff_t(offset));
    };
    if (at(0, "\xFF\xD8\xFF"))
        return {u"jpeg", u"image/jpeg"};
    // An enhanced metafile starts with its header record (type 1) and carries " EMF" at 40.
    if (at(0, std::string_view("\x01\x00\x00\x00", 4)) && at(40, " EMF"))
        return {u"emf", u"image/x-emf"};
    if (at(0, "\xD7\xCD\xC6\x9A"))
        return {u"wmf", u"image/x-wmf"};
    if (at(0, "GIF8"))
        return {u"gif", u"image/gif"};
    if (at(0, "BM"))
        return {u"bmp", u"image/bmp"};
    if (at(0, std::string_view("II*\x00", 4)) || at(0, std::string_view("MM\x00*", 4)))
        return {u"tiff", u"image/tiff"};
    return {u"png", u"image/png"};
}

// Hands the picture of file (cut to what crop leaves) to the site as item; the files go.
bool PlacePicture(CQVDrItem& item, const std::u16string& file, const PictureCrop& crop, CQVWordImpExSite& site)
{
    if (file.empty())
        return false;
    const std::u16string cropped = CropPictureFile(file, crop);
    item.SetPicFileName(cropped.empty() ? file : cropped);
    const bool placed = site.AddDrItem(&item) == S_OK;
    DeleteFileW(file.c_str());
    if (!cropped.empty())
        DeleteFileW(cropped.c_str());
    return placed;
}

} // namespace

std::int64_t PositionOffset(const A_string_element* offset)
{
    return OffsetOf(offset);
}

CWPlaceHolder* HolderAt(CQVWordImpExSite& site, int pos);

namespace {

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

int ImportVmlPicture(const std::vector<A_CT_base*>& elements, pkgzip::Part* part, CQVWordImpExSite& site)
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
        if (absolute) {
            a.sHOrient.nPos = ItemOffset(std::clamp(left, -1e8, 1e8) * 254 / 1440, a.sHOrient.nRelation);
            a.sVOrient.nPos = ItemOffset(std::clamp(top, -1e8, 1e8) * 254 / 1440, a.sVOrient.nRelation);
            item.SetAnchorInfo(a);
            if (!HasVmlWrapType(shape))
                item.SetWriteWrapMode(1);
        } else {
            item.SetWriteWrapMode(5);
        }
        CTextBody* body = site.CurrentBody();
        const int pos = body ? std::max(0, body->GetTextLength() - 3) : 0;
        if (!PlacePicture(item, SavePicture(part, id, site, ++files), crop, site))
            continue;
        ++placed;
        if (CWPlaceHolder* holder = HolderAt(site, pos); holder && !holder->wrap)
            holder->wrap = KeptVmlPlacement(shape);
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

} // namespace

namespace {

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

// The drawing object the site placed at pos of its current body, and the document whose
// context it lives in; both empty when there is none.
struct PlacedObject {
    CWDocument* document = nullptr;
    qvo::TPtr<qvo::I_the_object> object;
};

PlacedObject ObjectAt(CQVWordImpExSite& site, int pos)
{
    CTextBody* body = site.CurrentBody();
    GField* field = body ? body->GetFieldAt(pos) : nullptr;
    auto* anchor = field && field->m_nKind == GField::Anchor ? static_cast<GFieldAnchor*>(field) : nullptr;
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

// A shape's VML shadow: on, its colour and its offset in points (VML's defaults: gray, 2 pt each
// way). None when the element has no shadow that is on.
struct VmlShadowLook {
    COLORREF colour = RGB(128, 128, 128);
    double dx = 2, dy = 2;
    std::optional<double> opacity; // 0 clear to 1 opaque; none for VML's opaque default
    ShadowScale scale;             // its scale and skew, from VML's matrix
};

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

// "x,y" of a point as twips; both 0 when missing.
std::pair<double, double> VmlPoint(const xmlbind::opt_string& text);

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
    double width = 0, height = 0, left = 0, top = 0, rotation = 0;
    LONG valign = 0;
    bool absolute = false;
    WIE_AnchorInfo a;
    a.nSurrtype = 2;
    a.sHOrient.nRelation = a.sVOrient.nRelation = 0;
    for (const auto& [name, value] : VmlStyle(e->get_style().value)) {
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
            a.sHOrient.nRelation = VmlRelation(value);
        else if (name == u"mso-position-vertical-relative")
            a.sVOrient.nRelation = VmlRelation(value);
        // Alignment codes: horizontal 1 right, 2 centre, 3 left; vertical 1 top, 2 centre, 3 bottom.
        else if (name == u"mso-position-horizontal")
            a.sHOrient.nOrient = value == u"right" ? 1 : value == u"center" ? 2 : value == u"left" ? 3 : 0;
        else if (name == u"mso-position-vertical")
            a.sVOrient.nOrient = value == u"top" ? 1 : value == u"center" ? 2 : value == u"bottom" ? 3 : 0;
        else if (name == u"v-text-anchor")
            valign = VmlTextAnchor(value);
        else if (name == u"rotation")
            rotation = VmlDegrees(value);
    }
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
    if (absolute) {
        a.sHOrient.nPos = ItemOffset(std::clamp(left, -1e8, 1e8) * 254 / 1440, a.sHOrient.nRelation);
        a.sVOrient.nPos = ItemOffset(std::clamp(top, -1e8, 1e8) * 254 / 1440, a.sVOrient.nRelation);
        item.SetAnchorInfo(a);
        if (!HasVmlWrapType(e))
            item.SetWriteWrapMode(1);
    } else {
        item.SetWriteWrapMode(5);
    }
    // VML turns clockwise, the drawing layer counter-clockwise.
    if (rotation != 0)
        item.SetRotateAngle(INT(std::lround(-rotation * 100)), 1);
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
        SetShapeText(site, pos, *rtf, valign);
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
            if (absolute) {
                style += u";position:absolute";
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

std::optional<std::int64_t> DrawingStackingKey(const A_CT_base* element)
{
    if (const auto* drawing = element ? element->as<wml::C_CT_Drawing>() : nullptr) {
        for (std::uint32_t i = 0; i < drawing->count(); ++i)
            if (drawing->kind(i) != 1)
                if (const auto* anchor = drawing->anchor_at(i); anchor && anchor->get_relativeHeight().has())
                    return std::int64_t(anchor->get_relativeHeight().value);
        return std::nullopt;
    }
    const auto* pict = element ? element->as<wml::C_CT_Picture>() : nullptr;
    const auto* object = element && !pict ? element->as<wml::C_CT_Object>() : nullptr;
    const std::uint32_t count = pict ? pict->any_count() : object ? object->any_count() : 0;
    auto zIndex = [](const xmlbind::opt_string& style) -> std::optional<std::int64_t> {
        if (!style.has())
            return std::nullopt;
        for (const auto& [name, value] : VmlStyle(style.value)) {
            if (name != u"z-index")
                continue;
            const std::string text(value.begin(), value.end());
            char* end = nullptr;
            const long long v = std::strtoll(text.c_str(), &end, 10);
            if (end != text.c_str())
                return std::clamp<long long>(v, INT32_MIN, UINT32_MAX);
        }
        return std::nullopt;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const A_CT_base* any = pict ? pict->any_at(i) : object->any_at(i);
        std::optional<std::int64_t> key;
        if (!any)
            continue;
        if (auto* e = any->as<vml::C_CT_Shape>())
            key = zIndex(e->get_style());
        else if (auto* e = any->as<vml::C_CT_Rect>())
            key = zIndex(e->get_style());
        else if (auto* e = any->as<vml::C_CT_RoundRect>())
            key = zIndex(e->get_style());
        else if (auto* e = any->as<vml::C_CT_Oval>())
            key = zIndex(e->get_style());
        else if (auto* e = any->as<vml::C_CT_Line>())
            key = zIndex(e->get_style());
        else if (auto* e = any->as<vml::C_CT_Group>())
            key = zIndex(e->get_style());
        else if (auto* e = any->as<vml::C_CT_PolyLine>())
            key = zIndex(e->get_style());
        else if (auto* e = any->as<vml::C_CT_Curve>())
            key = zIndex(e->get_style());
        else if (auto* e = any->as<vml::C_CT_Arc>())
            key = zIndex(e->get_style());
        else if (auto* e = any->as<vml::C_CT_Image>())
            key = zIndex(e->get_style());
        else
            continue; // shape types and others place nothing
        return key;
    }
    return std::nullopt;
}

A_CT_base* LoneVmlGroup(A_CT_base* element)
{
    auto* pict = element ? element->as<wml::C_CT_Picture>() : nullptr;
    A_CT_base* group = nullptr;
    for (std::uint32_t i = 0; pict && i < pict->any_count(); ++i) {
        A_CT_base* any = pict->any_at(i);
        if (!any || any->as<vml::C_CT_Shapetype>())
            continue;
        if (group || !any->as<vml::C_CT_Group>())
            return nullptr;
        group = any;
    }
    return group;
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

void ResolveVmlPercents(A_CT_base* element, const VmlPageBoxes& boxes)
{
    auto* pict = element ? element->as<wml::C_CT_Picture>() : nullptr;
    auto* object = element && !pict ? element->as<wml::C_CT_Object>() : nullptr;
    const std::uint32_t count = pict ? pict->any_count() : object ? object->any_count() : 0;
    // A box along one axis: where it starts on the page and how long it is (twips).
    struct Span {
        double start = 0, length = 0;
    };
    auto across = [&](const std::u16string& base) {
        if (base == u"margin" || base == u"text")
            return Span{boxes.left, boxes.width - boxes.left - boxes.right};
        if (base == u"left-margin-area" || base == u"inner-margin-area")
            return Span{0, boxes.left};
        if (base == u"right-margin-area" || base == u"outer-margin-area")
            return Span{boxes.width - boxes.right, boxes.right};
        return Span{0, boxes.width};
    };
    auto down = [&](const std::u16string& base) {
        if (base == u"margin" || base == u"text")
            return Span{boxes.top, boxes.height - boxes.top - boxes.bottom};
        if (base == u"top-margin-area" || base == u"inner-margin-area")
            return Span{0, boxes.top};
        if (base == u"bottom-margin-area" || base == u"outer-margin-area")
            return Span{boxes.height - boxes.bottom, boxes.bottom};
        return Span{0, boxes.height};
    };
    auto thousandths = [](const std::u16string& value) -> std::optional<double> {
        const std::optional<double> v = dgxio::read_leading_number(value);
        return v && std::isfinite(*v) && std::fabs(*v) <= 100000 ? v : std::nullopt;
    };
    auto points = [](double twips) { return dgxio::format_number(std::round(twips) / 20) + u"pt"; };
    for (std::uint32_t i = 0; i < count; ++i) {
        A_CT_base* any = pict ? pict->any_at(i) : object->any_at(i);
        std::u16string style;
        auto get = [&](auto* x) {
            if (x && x->get_style().has())
                style = x->get_style().value;
            return x != nullptr;
        };
        vml::C_CT_Line* line = any ? any->as<vml::C_CT_Line>() : nullptr;
        if (!any || !(get(any->as<vml::C_CT_Group>()) || get(any->as<vml::C_CT_Shape>()) || get(any->as<vml::C_CT_Rect>()) ||
                      get(any->as<vml::C_CT_RoundRect>()) || get(any->as<vml::C_CT_Oval>()) || get(line)))
            continue;
        // A group's alignment is resolved too: its members are placed one by one from the
        // group's offsets, and a member takes no alignment of its own.
        const bool group = any->as<vml::C_CT_Group>() != nullptr;
        if (style.find(u"-percent") == std::u16string::npos && style.find(u"-margin-area") == std::u16string::npos &&
            !(group && (style.find(u"mso-position-horizontal:") != std::u16string::npos ||
                        style.find(u"mso-position-vertical:") != std::u16string::npos)))
            continue;
        // A line's ends give its box; its thousandths size and place that box as a shape's, and
        // its ends are then given within the box (so that reading the box again finds it).
        bool leftward = false, upward = false, level = false, upright = false;
        if (line) {
            const auto [fx, fy] = VmlPoint(line->get_from());
            const auto [tx, ty] = VmlPoint(line->get_to());
            leftward = tx < fx;
            upward = ty < fy;
            level = ty == fy;
            upright = tx == fx;
            LineBoxIntoStyle(line);
            style = line->get_style().value;
        }
        std::vector<std::pair<std::u16string, std::u16string>> items = VmlStyle(style);
        auto find = [&](std::u16string_view name) -> std::u16string* {
            for (auto& [n, v] : items)
                if (n == name)
                    return &v;
            return nullptr;
        };
        auto text = [&](std::u16string_view name, std::u16string_view fallback) {
            const std::u16string* v = find(name);
            return v ? *v : std::u16string(fallback);
        };
        auto set = [&](std::u16string_view name, const std::u16string& value) {
            if (std::u16string* v = find(name))
                *v = value;
            else
                items.emplace_back(std::u16string(name), value);
        };
        // Sizes first: a width or height in thousandths of its box (the page unless said).
        if (const std::u16string* w = find(u"mso-width-percent"))
            if (const auto n = thousandths(*w); n && *n > 0)
                set(u"width", points(*n / 1000 * across(text(u"mso-width-relative", u"page")).length));
        if (const std::u16string* h = find(u"mso-height-percent"))
            if (const auto n = thousandths(*h); n && *n > 0)
                set(u"height", points(*n / 1000 * down(text(u"mso-height-relative", u"page")).length));
        // Places in thousandths of the box the position is measured from; an alignment, which
        // wins over an offset, keeps its own. Boxes the importers have no base for are placed
        // from the page.
        auto place = [&](bool horizontal) {
            const std::u16string* pct = find(horizontal ? u"mso-left-percent" : u"mso-top-percent");
            const std::optional<double> n = pct ? thousandths(*pct) : std::nullopt;
            const std::u16string* align = find(horizontal ? u"mso-position-horizontal" : u"mso-position-vertical");
            if (!n || (align && *align != u"absolute"))
                return;
            const std::u16string relative = horizontal ? u"mso-position-horizontal-relative" : u"mso-position-vertical-relative";
            const std::u16string base = text(relative, horizontal ? u"text" : u"text");
            const Span box = horizontal ? across(base) : down(base);
            double at = *n / 1000 * box.length;
            if (base != u"margin" && base != u"page" && base != u"text") {
                at += box.start;
                set(relative, u"page");
            }
            set(horizontal ? u"margin-left" : u"margin-top", points(at));
        };
        place(true);
        place(false);
        // A group aligned in the page or its margins (a column taken as the text area) gets the
        // offset the alignment gives (the alignment stays for the save); bases that need the
        // layout (a paragraph, a line, a character) keep the file's offset.
        auto aligned = [&](bool horizontal) {
            const std::u16string alignName = horizontal ? u"mso-position-horizontal" : u"mso-position-vertical";
            const std::u16string* align = find(alignName);
            const std::u16string* position = find(u"position");
            if (!group || !align || *align == u"absolute" || !position || *position != u"absolute")
                return;
            const std::u16string base = text(horizontal ? u"mso-position-horizontal-relative" : u"mso-position-vertical-relative",
                                             u"text");
            if (base != u"page" && base != u"margin" && !(horizontal && base == u"text"))
                return;
            const Span box = horizontal ? across(base) : down(base);
            const double size = VmlTwips(text(horizontal ? u"width" : u"height", u"0"));
            double at = 0;
            if (*align == u"center")
                at = (box.length - size) / 2;
            else if (*align == (horizontal ? u"right" : u"bottom") || *align == u"outside")
                at = box.length - size;
            if (!std::isfinite(at))
                return;
            set(horizontal ? u"margin-left" : u"margin-top", points(at));
            if (std::u16string* plain = find(horizontal ? u"left" : u"top"))
                *plain = u"0";
        };
        aligned(true);
        aligned(false);
        // A place against a margin band (an offset or an alignment in it), which the importers
        // have no base for, becomes an offset from the page: a footer's shapes placed in the
        // bottom margin stood at the page's top.
        auto band = [&](bool horizontal) {
            const std::u16string relative = horizontal ? u"mso-position-horizontal-relative" : u"mso-position-vertical-relative";
            const std::u16string base = text(relative, u"text");
            if (!base.ends_with(u"-margin-area"))
                return;
            const Span box = horizontal ? across(base) : down(base);
            const std::u16string alignName = horizontal ? u"mso-position-horizontal" : u"mso-position-vertical";
            const std::u16string align = text(alignName, u"absolute");
            const std::u16string offsetName = horizontal ? u"margin-left" : u"margin-top";
            const double size = VmlTwips(text(horizontal ? u"width" : u"height", u"0"));
            double at = box.start;
            if (align == u"center")
                at += (box.length - size) / 2;
            else if (align == (horizontal ? u"right" : u"bottom") || align == u"outside")
                at += box.length - size;
            else if (align == u"absolute")
                at += VmlTwips(text(offsetName, u"0"));
            if (!std::isfinite(at))
                return;
            set(relative, u"page");
            set(alignName, u"absolute");
            set(offsetName, points(at));
        };
        band(true);
        band(false);
        std::u16string rewritten;
        for (const auto& [n, v] : items)
            rewritten += (rewritten.empty() ? u"" : u";") + n + u":" + v;
        auto put = [&](auto* x) {
            if (x)
                x->set_style(xmlbind::opt_string(rewritten));
            return x != nullptr;
        };
        put(any->as<vml::C_CT_Group>()) || put(any->as<vml::C_CT_Shape>()) || put(any->as<vml::C_CT_Rect>()) ||
            put(any->as<vml::C_CT_RoundRect>()) || put(any->as<vml::C_CT_Oval>()) || put(line);
        if (line) {
            const double w = upright ? 0 : VmlTwips(text(u"width", u"0"));
            const double h = level ? 0 : VmlTwips(text(u"height", u"0"));
            auto end = [&](bool far) {
                return points(far != leftward ? w : 0) + u"," + points(far != upward ? h : 0);
            };
            line->set_from(xmlbind::opt_string(end(false)));
            line->set_to(xmlbind::opt_string(end(true)));
        }
    }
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

namespace {

// The outer shadow of a picture's shape properties as VML's look: its colour (an RGB colour, else
// VML's gray) with its alpha, its offset from its distance (EMU) and direction. None without one.
std::optional<VmlShadowLook> PictureShadow(dml::C_CT_GraphicalObject* graphic)
{
    dml::C_CT_GraphicalObjectData* data = graphic ? graphic->get_graphicData() : nullptr;
    for (std::uint32_t i = 0; data && i < data->any_count(); ++i) {
        A_CT_base* any = data->any_at(i);
        auto* picture = any && any->type_id() == pic::C_CT_Picture::k_type_id ? static_cast<pic::C_CT_Picture*>(any)
                                                                              : nullptr;
        auto* props = picture ? picture->get_spPr() : nullptr;
        auto* effects = props ? props->get_effectLst() : nullptr;
        auto* outer = effects ? effects->get_outerShdw() : nullptr;
        if (!outer)
            continue;
        VmlShadowLook look;
        const double dist = std::clamp(double(outer->get_dist().has() ? outer->get_dist().value : 0), 0.0, 1584.0 * 12700) / 12700;
        const double dir = double(outer->get_dir().has() ? outer->get_dir().value : 0) / 60000 * 3.14159265358979323846 / 180;
        look.dx = dist * std::cos(dir);
        look.dy = dist * std::sin(dir);
        auto ratio = [](const xmlbind::opt_percent& v) {
            return v.has() ? std::optional<double>(v.value.fraction) : std::nullopt;
        };
        auto degrees = [](const xmlbind::opt_i32& v) {
            return v.has() ? std::optional<double>(double(v.value) / 60000) : std::nullopt;
        };
        look.scale = ShadowScaleOf(ratio(outer->get_sx()), ratio(outer->get_sy()), degrees(outer->get_kx()),
                                   degrees(outer->get_ky()));
        if (auto* rgb = outer->get_srgbClr()) {
            if (rgb->get_val().has()) {
                const std::uint32_t v = rgb->get_val().value;
                look.colour = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
            }
            if (auto* alpha = rgb->alpha_at(0); alpha && alpha->get_val().has())
                look.opacity = std::clamp(alpha->get_val().value.fraction, 0.0, 1.0);
        }
        return look;
    }
    return std::nullopt;
}

} // namespace

ShadowScale ShadowScaleOf(std::optional<double> sx, std::optional<double> sy, std::optional<double> kx,
                          std::optional<double> ky)
{
    ShadowScale out;
    auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) && std::fabs(*v) < 1e6 ? v : std::nullopt; };
    constexpr double kRadians = 3.14159265358979323846 / 180;
    out[0] = finite(sx);
    if (finite(ky))
        out[1] = std::cos(*ky * kRadians);
    if (finite(kx))
        out[2] = std::cos(*kx * kRadians);
    out[3] = finite(sy);
    return out;
}

std::u16string VmlShadowMatrix(const ShadowScale& scale)
{
    if (std::none_of(scale.begin(), scale.end(), [](const auto& v) { return v.has_value(); }))
        return {};
    std::u16string out;
    for (size_t i = 0; i < scale.size(); ++i) {
        if (i)
            out += u",";
        // The matrix's shear terms are the tangents of the skews whose cosines the drawing layer
        // holds: sxy the horizontal one (523), syx the vertical one (522).
        std::optional<double> term = i == 1 ? scale[2] : i == 2 ? scale[1] : scale[i];
        if (term && (i == 1 || i == 2))
            term = *term > 0 && *term <= 1 ? std::optional<double>(std::sqrt(1 - *term * *term) / *term) : std::nullopt;
        // Six decimals, which keep what the drawing layer's float holds.
        if (term) {
            std::string v = std::to_string(std::clamp(*term, -30000.0, 30000.0));
            while (v.find('.') != std::string::npos && (v.back() == '0' || v.back() == '.'))
                v.pop_back();
            out.append(v.begin(), v.end());
        }
    }
    return out;
}

ShadowScale ShadowScaleOfMatrix(std::u16string_view matrix)
{
    ShadowScale out;
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t comma = matrix.find(u',');
        std::u16string_view side = matrix.substr(0, comma);
        while (!side.empty() && side.front() == u' ')
            side.remove_prefix(1);
        while (!side.empty() && side.back() == u' ')
            side.remove_suffix(1);
        const bool fixed = !side.empty() && (side.back() == u'f' || side.back() == u'F');
        if (fixed)
            side.remove_suffix(1);
        if (const std::optional<double> v = side.empty() ? std::nullopt : dgxio::read_number(side);
            v && std::isfinite(*v) && std::fabs(*v) < (fixed ? 1e11 : 1e6)) {
            const double term = fixed ? *v / 65536 : *v;
            // A shear term is held as the cosine of its skew (sxy horizontal, syx vertical),
            // whose sign is not kept.
            if (i == 1 || i == 2)
                out[i == 1 ? 2 : 1] = std::cos(std::atan(std::fabs(term)));
            else
                out[i] = term;
        }
        if (comma == std::u16string_view::npos)
            break;
        matrix.remove_prefix(comma + 1);
    }
    return out;
}

std::int32_t ShadowSkewOf(double cosine)
{
    const double degrees = std::acos(std::clamp(cosine, 0.0, 1.0)) * 180 / 3.14159265358979323846;
    return std::int32_t(std::min(std::llround(degrees * 1000) * 60, 5399999LL));
}

std::string DmlShadowScale(const ShadowScale& scale)
{
    std::string out;
    auto ratio = [&](const char* name, const std::optional<double>& v) {
        if (v && std::isfinite(*v))
            out += std::string(" ") + name + "=\"" + std::to_string(std::llround(std::clamp(*v, -1e4, 1e4) * 100000)) + "\"";
    };
    // The skew's angle from its cosine, to a thousandth of a degree (what a float's cosine
    // keeps); the sign of the angle is not kept.
    auto skew = [&](const char* name, const std::optional<double>& v) {
        if (v && std::isfinite(*v))
            out += std::string(" ") + name + "=\"" + std::to_string(ShadowSkewOf(*v)) + "\"";
    };
    ratio("sx", scale[0]);
    ratio("sy", scale[3]);
    skew("kx", scale[2]);
    skew("ky", scale[1]);
    return out;
}

// An effect extent (EMU) in 0.1 mm.
std::array<LONG, 4> EffectOf(const wd::C_CT_EffectExtent* x)
{
    auto mm10 = [](const xmlbind::opt_i64& v) {
        return v.has() ? LONG(std::clamp<std::int64_t>(EmuToMm10(v.value), -0x3FFFFFFF, 0x3FFFFFFF)) : LONG(0);
    };
    return {mm10(x->get_l()), mm10(x->get_t()), mm10(x->get_r()), mm10(x->get_b())};
}

// The four distances from the text of a drawing or a wrap element, top, bottom, left, right;
// a getter the element has not gives none.
template <class Element>
std::array<std::optional<DWORD>, 4> DistancesOf(const Element* e)
{
    std::array<std::optional<DWORD>, 4> out;
    if (!e)
        return out;
    auto take = [&](size_t i, const xmlbind::opt_u32& v) {
        if (v.has())
            out[i] = DWORD(v.value);
    };
    if constexpr (requires { e->get_distT(); })
        take(0, e->get_distT());
    if constexpr (requires { e->get_distB(); })
        take(1, e->get_distB());
    if constexpr (requires { e->get_distL(); })
        take(2, e->get_distL());
    if constexpr (requires { e->get_distR(); })
        take(3, e->get_distR());
    return out;
}

// A wrap element's sides, effect extent (EMU to 0.1 mm) and outline into wrap.
template <class Element>
void WrapElementInto(const Element* e, FileWrap& wrap)
{
    if (!e)
        return;
    wrap.wrapDistance = DistancesOf(e);
    if constexpr (requires { e->get_wrapText(); })
        if (e->get_wrapText().has() && e->get_wrapText().value >= 1 && e->get_wrapText().value <= 4)
            wrap.side = INT(e->get_wrapText().value) - 1;
    if constexpr (requires { e->get_effectExtent(); })
        if (const auto* x = e->get_effectExtent())
            wrap.effect = EffectOf(x);
    if constexpr (requires { e->get_wrapPolygon(); })
        if (const auto* polygon = e->get_wrapPolygon()) {
            if (polygon->get_edited().has())
                wrap.edited = polygon->get_edited().value;
            auto point = [&](const dml::C_CT_Point2D* p) {
                if (p)
                    wrap.polygon.emplace_back(p->get_x().has() ? p->get_x().value : 0, p->get_y().has() ? p->get_y().value : 0);
            };
            // An outline without its start is no outline.
            if (polygon->get_start()) {
                point(polygon->get_start());
                for (std::uint32_t k = 0; k < polygon->lineTo_count() && k < 100000; ++k)
                    point(polygon->lineTo_at(k));
            }
        }
}

// What an anchor says of the wrap: its kind, the drawing's distances and the wrap's own values.
std::unique_ptr<FileWrap> WrapOfAnchor(const wd::C_CT_Anchor* anchor)
{
    auto wrap = std::make_unique<FileWrap>();
    wrap->distance = DistancesOf(anchor);
    if (const auto* e = anchor->get_wrapSquare()) {
        wrap->kind = 1;
        WrapElementInto(e, *wrap);
    } else if (const auto* e = anchor->get_wrapTight()) {
        wrap->kind = 2;
        WrapElementInto(e, *wrap);
    } else if (const auto* e = anchor->get_wrapThrough()) {
        wrap->kind = 3;
        WrapElementInto(e, *wrap);
    } else if (const auto* e = anchor->get_wrapTopAndBottom()) {
        wrap->kind = 4;
        WrapElementInto(e, *wrap);
    } else if (anchor->get_wrapNone()) {
        wrap->kind = 0;
    }
    return wrap;
}

// The non-visual properties and frame locks an anchor or inline shares.
template <class Element>
void NonVisualInto(const Element* e, FileWrap& kept)
{
    if (const auto* x = e->get_effectExtent())
        kept.drawingEffect = EffectOf(x);
    if (const dml::C_CT_NonVisualDrawingProps* docPr = e->get_docPr()) {
        if (docPr->get_hidden().has())
            kept.shownHidden = docPr->get_hidden().value;
        if (docPr->get_descr().has())
            kept.description = docPr->get_descr().value;
        if (docPr->get_title().has())
            kept.title = docPr->get_title().value;
    }
    const dml::C_CT_NonVisualGraphicFrameProperties* frame = e->get_cNvGraphicFramePr();
    if (const dml::C_CT_GraphicalObjectFrameLocking* locks = frame ? frame->get_graphicFrameLocks() : nullptr) {
        const xmlbind::opt_bool values[] = {locks->get_noGrp(),          locks->get_noDrilldown(), locks->get_noSelect(),
                                            locks->get_noChangeAspect(), locks->get_noMove(),      locks->get_noResize()};
        for (size_t k = 0; k < kept.frameLocks.size(); ++k)
            if (values[k].has())
                kept.frameLocks[k] = values[k].value;
    }
}

std::unique_ptr<FileWrap> KeptPlacementOf(const A_CT_base* anchorOrInline)
{
    if (const auto* in = anchorOrInline ? anchorOrInline->as<wd::C_CT_Inline>() : nullptr) {
        auto kept = std::make_unique<FileWrap>();
        kept->distance = DistancesOf(in);
        NonVisualInto(in, *kept);
        return kept;
    }
    const auto* anchor = anchorOrInline ? anchorOrInline->as<wd::C_CT_Anchor>() : nullptr;
    if (!anchor)
        return nullptr;
    std::unique_ptr<FileWrap> kept = WrapOfAnchor(anchor);
    NonVisualInto(anchor, *kept);
    auto flag = [](const xmlbind::opt_bool& v) { return v.has() ? std::optional<bool>(v.value) : std::nullopt; };
    if (anchor->get_relativeHeight().has())
        kept->relativeHeight = anchor->get_relativeHeight().value;
    kept->behindDoc = flag(anchor->get_behindDoc());
    kept->locked = flag(anchor->get_locked());
    kept->layoutInCell = flag(anchor->get_layoutInCell());
    kept->hidden = flag(anchor->get_hidden());
    kept->allowOverlap = flag(anchor->get_allowOverlap());
    // The bases and alignments VML can say too (margin, page, column or paragraph, character or
    // line; left or top, right or bottom, centre, inside, outside).
    auto place = [](const auto* position, std::optional<INT>& from, std::optional<INT>& align, bool vertical) {
        if (!position)
            return;
        if (position->get_relativeFrom().has() && position->get_relativeFrom().value >= 1 &&
            position->get_relativeFrom().value <= 4)
            from = INT(position->get_relativeFrom().value) - 1;
        static constexpr const char16_t* literals[2][5] = {{u"left", u"right", u"center", u"inside", u"outside"},
                                                            {u"top", u"bottom", u"center", u"inside", u"outside"}};
        const std::u16string a = AlignLiteral(position->get_align(), vertical);
        for (INT k = 0; k < 5; ++k)
            if (a == literals[vertical][k])
                align = k;
    };
    place(anchor->get_positionH(), kept->fromH, kept->alignH, false);
    place(anchor->get_positionV(), kept->fromV, kept->alignV, true);
    return kept;
}

KeptBase BaseOf(const CWDocument& document, const GField& field, const FileWrap* kept, double x, double y, double w,
                double h)
{
    KeptBase out;
    CTextBody* body = field.m_pBody;
    // A text frame's objects stand from the frame's corner; the file measures them on the page.
    CFrame* box = body && body->kind == CTextBody::FrameBody ? body->firstFrame : nullptr;
    RECT outer{}, inner{};
    if (box) {
        box->GetPageRect(-1, outer, FALSE);
        box->GetPageRect(-1, inner, TRUE);
        x += outer.left;
        y += outer.top;
    }
    out.dx = x;
    out.dy = y;
    if (!kept)
        return out;
    const int pos = field.GetPos();
    auto& doc = const_cast<CWDocument&>(document);
    const bool inMain = body && body == doc.GetMainBody();
    PageFormat f = doc.GetSection(inMain ? std::max(0, doc.FindSectionAt(pos)) : 0).Effective();
    int fromH = std::clamp<int>(kept->fromH.value_or(1), 0, 3), fromV = std::clamp<int>(kept->fromV.value_or(1), 0, 3);
    double left = 0, right = f.Width(), top = 0, bottom = f.Height();
    if (fromH != 1) {
        left = f.LeftMargin();
        right = f.RightEdge();
    }
    // Measured from the column as the import places it: a text frame's is its text area.
    if (fromH == 2 && box) {
        left = inner.left;
        right = inner.right;
    } else if (fromH == 2 && body && body->firstFrame && body->columnBlocks.GetCount() > 0) {
        INT l = 0, r = 0;
        body->GetColumnBoundsAt(pos, l, r);
        if (r > l) {
            left = l;
            right = r;
        }
    }
    if (fromV == 0) {
        top = f.TopMargin();
        bottom = f.BottomEdge();
    } else if (fromV >= 2) {
        // Measured as the import places it.
        // A cell's paragraph has its place on the page only while the cell is drawn: the one the
        // object was placed from stands for it.
        const bool inCell = body && body->kind == CTextBody::CellBody && kept->placedFromTop;
        if (const std::optional<INT> at = inCell ? kept->placedFromTop
                                          : body ? wdraw::ParagraphTopOnPage(*body, pos) : std::nullopt)
            top = bottom = *at;
        else
            fromV = 1; // not laid out: from the page, where it stands
    }
    auto aligned = [](const std::optional<INT>& align, double start, double end, double at, double size) {
        if (!align || *align < 0 || *align > 2)
            return false;
        const double want = *align == 0 ? start : *align == 1 ? end - size : (start + end) / 2 - size / 2;
        return std::fabs(want - at) <= 1;
    };
    out.fromH = fromH;
    out.fromV = fromV;
    if (aligned(kept->alignH, left, right, x, w))
        out.alignH = *kept->alignH;
    if (aligned(kept->alignV, top, bottom, y, h))
        out.alignV = *kept->alignV;
    out.dx = x - left;
    out.dy = y - top;
    return out;
}

void WritePositions(wd::C_CT_Anchor* anchor, const CWDocument& document, const GField& field, const FileWrap* kept,
                    double x, double y, double w, double h, bool textBases)
{
    std::optional<FileWrap> bases;
    if (kept) {
        bases = *kept;
        if (bases->fromH == 3)
            bases->fromH = textBases ? 1 : 0;
        else if (bases->fromH == 2 && !textBases)
            bases->fromH = 0;
        if (bases->fromV == 3 || (bases->fromV == 2 && !textBases))
            bases->fromV = 1;
    }
    const KeptBase base = BaseOf(document, field, bases ? &*bases : nullptr, x, y, w, h);
    static constexpr const char16_t* literals[2][3] = {{u"left", u"right", u"center"}, {u"top", u"bottom", u"center"}};
    auto write = [](auto* position, int from, const std::optional<int>& align, double offset, bool vertical) {
        // The references' literals start with margin, page, then column or paragraph, character or line.
        position->set_relativeFrom(xmlbind::opt_u32(std::uint32_t(from + 1)));
        if (align) {
            A_string_element* e = position->new_align();
            if (e->form() == xmlbind::value_form::string)
                e->set_value(xmlbind::opt_string(literals[vertical][*align]));
            else
                e->set(xmlbind::st_value::of_uint(e->form(), std::uint64_t(*align + 1)));
            return;
        }
        A_string_element* e = position->new_posOffset();
        const std::int64_t emu = Mm10ToEmu(offset);
        if (e->form() == xmlbind::value_form::string)
            e->set_value(xmlbind::opt_string(Number(std::uint32_t(std::max<std::int64_t>(0, emu)))));
        else
            e->set(xmlbind::st_value::of_int(e->form(), emu));
    };
    write(anchor->new_positionH(), base.fromH, base.alignH, base.dx, false);
    write(anchor->new_positionV(), base.fromV, base.alignV, base.dy, true);
}

// The placeholder of the object the site placed at pos of its current body; null without one.
CWPlaceHolder* HolderAt(CQVWordImpExSite& site, int pos)
{
    CTextBody* body = site.CurrentBody();
    GField* field = body ? body->GetFieldAt(pos) : nullptr;
    auto* anchor = field && field->m_nKind == GField::Anchor ? static_cast<GFieldAnchor*>(field) : nullptr;
    return anchor && anchor->impl ? anchor->impl->holder : nullptr;
}

int ImportDrawing(A_CT_base* element, pkgzip::Part* part, CQVWordImpExSite& site)
{
    auto* drawing = element ? element->as<wml::C_CT_Drawing>() : nullptr;
    if (!drawing)
        return 0;
    int placed = 0;
    static int files = 0;
    for (std::uint32_t i = 0; i < drawing->count(); ++i) {
        CQVDrItem item;
        item.SetType(CQVDrItem::PictureFrame);
        dml::C_CT_GraphicalObject* graphic = nullptr;
        dml::C_CT_PositiveSize2D* extent = nullptr;
        std::unique_ptr<FileWrap> wrap;
        if (drawing->kind(i) == 1) {
            auto* in = drawing->inline__at(i);
            if (!in)
                continue;
            graphic = in->get_graphic();
            extent = in->get_extent();
            item.SetWriteWrapMode(5);
            wrap = KeptPlacementOf(in);
        } else {
            auto* anchor = drawing->anchor_at(i);
            if (!anchor)
                continue;
            graphic = anchor->get_graphic();
            extent = anchor->get_extent();
            wrap = KeptPlacementOf(anchor);
            WIE_AnchorInfo a;
            // None: the text runs under it; top and bottom: no text beside it.
            if (anchor->get_wrapNone()) {
                a.nSurrtype = 1;
            } else if (anchor->get_wrapTopAndBottom()) {
                a.nSurrtype = 0;
                a.sSurrFlags.bOutside = 1;
            } else {
                a.nSurrtype = 2;
            }
            if (auto* h = anchor->get_positionH()) {
                a.sHOrient.nRelation = HRelation(h->get_relativeFrom().has() ? h->get_relativeFrom().value : 0);
                a.sHOrient.nOrient = AlignOf(h->get_align(), false);
                a.sHOrient.nPos = ItemOffset(double(OffsetOf(h->get_posOffset())) / 3600, a.sHOrient.nRelation);
            }
            if (auto* v = anchor->get_positionV()) {
                a.sVOrient.nRelation = VRelation(v->get_relativeFrom().has() ? v->get_relativeFrom().value : 0);
                a.sVOrient.nOrient = AlignOf(v->get_align(), true);
                a.sVOrient.nPos = ItemOffset(double(OffsetOf(v->get_posOffset())) / 3600, a.sVOrient.nRelation);
            }
            item.SetAnchorInfo(a);
        }
        PictureCrop crop;
        const std::u16string id = EmbeddedPicture(graphic, crop);
        if (id.empty() || !extent)
            continue;
        const std::int64_t cx = extent->get_cx().has() ? extent->get_cx().value : 0;
        const std::int64_t cy = extent->get_cy().has() ? extent->get_cy().value : 0;
        if (cx <= 0 || cy <= 0)
            continue;
        // Within what the item's conversion holds.
        const double limit = double(0x7FFFFFFF / 32); // twips
        item.SetBoundRect(0, 0, ItemUnits(std::min(double(cx) / EmuPerTwip, limit)),
                          ItemUnits(std::min(double(cy) / EmuPerTwip, limit)));
        CTextBody* body = site.CurrentBody();
        const int pos = body ? std::max(0, body->GetTextLength() - 3) : 0;
        if (!PlacePicture(item, SavePicture(part, id, site, ++files), crop, site))
            continue;
        ++placed;
        if (CWPlaceHolder* holder = HolderAt(site, pos))
            holder->wrap = std::move(wrap);
        if (const std::optional<VmlShadowLook> shadow = PictureShadow(graphic))
            SetShapeShadow(site, pos, *shadow);
    }
    return placed;
}

namespace {

// Each wrap element gets the values its type has; false when the kind has no wrapped element
// (the mode decides then).
bool WriteWrapDetail(wd::C_CT_Anchor* anchor, const FileWrap& wrap)
{
    auto u32 = [](const std::optional<DWORD>& v) { return v ? xmlbind::opt_u32(*v) : xmlbind::opt_u32(); };
    const xmlbind::opt_u32 side = xmlbind::opt_u32(std::uint32_t(wrap.side && *wrap.side >= 0 && *wrap.side <= 3 ? *wrap.side + 1 : 1));
    auto effect = [&](wd::C_CT_EffectExtent* e) {
        e->set_l(xmlbind::opt_i64(Mm10ToEmu((*wrap.effect)[0])));
        e->set_t(xmlbind::opt_i64(Mm10ToEmu((*wrap.effect)[1])));
        e->set_r(xmlbind::opt_i64(Mm10ToEmu((*wrap.effect)[2])));
        e->set_b(xmlbind::opt_i64(Mm10ToEmu((*wrap.effect)[3])));
    };
    auto polygon = [&](wd::C_CT_WrapPath* path) {
        if (wrap.edited)
            path->set_edited(xmlbind::opt_bool(*wrap.edited));
        path->new_start()->set_x(xmlbind::opt_i64(wrap.polygon[0].first));
        path->get_start()->set_y(xmlbind::opt_i64(wrap.polygon[0].second));
        for (size_t k = 1; k < wrap.polygon.size(); ++k) {
            auto* to = path->append_lineTo();
            to->set_x(xmlbind::opt_i64(wrap.polygon[k].first));
            to->set_y(xmlbind::opt_i64(wrap.polygon[k].second));
        }
    };
    // An outline needs its start and two more points.
    const bool outlined = wrap.polygon.size() >= 3;
    switch (wrap.kind) {
    case 1: {
        auto* e = anchor->new_wrapSquare();
        e->set_wrapText(side);
        e->set_distT(u32(wrap.wrapDistance[0]));
        e->set_distB(u32(wrap.wrapDistance[1]));
        e->set_distL(u32(wrap.wrapDistance[2]));
        e->set_distR(u32(wrap.wrapDistance[3]));
        if (wrap.effect)
            effect(e->new_effectExtent());
        return true;
    }
    case 2:
        if (!outlined)
            return false;
        if (auto* e = anchor->new_wrapTight()) {
            e->set_wrapText(side);
            e->set_distL(u32(wrap.wrapDistance[2]));
            e->set_distR(u32(wrap.wrapDistance[3]));
            polygon(e->new_wrapPolygon());
        }
        return true;
    case 3:
        if (!outlined)
            return false;
        if (auto* e = anchor->new_wrapThrough()) {
            e->set_wrapText(side);
            e->set_distL(u32(wrap.wrapDistance[2]));
            e->set_distR(u32(wrap.wrapDistance[3]));
            polygon(e->new_wrapPolygon());
        }
        return true;
    case 4: {
        auto* e = anchor->new_wrapTopAndBottom();
        e->set_distT(u32(wrap.wrapDistance[0]));
        e->set_distB(u32(wrap.wrapDistance[1]));
        if (wrap.effect)
            effect(e->new_effectExtent());
        return true;
    }
    default:
        return false;
    }
}

// Onto a written anchor or inline: the kept non-visual properties and frame locks.
template <class Element>
void WriteNonVisual(Element* e, const FileWrap& kept)
{
    if (kept.shownHidden || kept.description || kept.title) {
        dml::C_CT_NonVisualDrawingProps* docPr = e->new_docPr();
        if (kept.shownHidden)
            docPr->set_hidden(xmlbind::opt_bool(*kept.shownHidden));
        if (kept.description)
            docPr->set_descr(xmlbind::opt_string(*kept.description));
        if (kept.title)
            docPr->set_title(xmlbind::opt_string(*kept.title));
    }
    if (std::none_of(kept.frameLocks.begin(), kept.frameLocks.end(), [](const auto& v) { return v.has_value(); }))
        return;
    dml::C_CT_GraphicalObjectFrameLocking* locks = e->new_cNvGraphicFramePr()->new_graphicFrameLocks();
    using Set = void (dml::C_CT_GraphicalObjectFrameLocking::*)(const xmlbind::opt_bool&);
    static constexpr Set setters[] = {&dml::C_CT_GraphicalObjectFrameLocking::set_noGrp,
                                      &dml::C_CT_GraphicalObjectFrameLocking::set_noDrilldown,
                                      &dml::C_CT_GraphicalObjectFrameLocking::set_noSelect,
                                      &dml::C_CT_GraphicalObjectFrameLocking::set_noChangeAspect,
                                      &dml::C_CT_GraphicalObjectFrameLocking::set_noMove,
                                      &dml::C_CT_GraphicalObjectFrameLocking::set_noResize};
    for (size_t k = 0; k < kept.frameLocks.size(); ++k)
        if (kept.frameLocks[k])
            (locks->*setters[k])(xmlbind::opt_bool(*kept.frameLocks[k]));
}

// The effect extent written: on each side the room the object needs (effect, EMU), at least
// what the file had.
std::array<std::int64_t, 4> EffectWritten(const FileWrap* kept, const std::array<std::int64_t, 4>& effect)
{
    std::array<std::int64_t, 4> out = effect;
    if (kept && kept->drawingEffect)
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = std::max(out[k], Mm10ToEmu((*kept->drawingEffect)[k]));
    return out;
}

void SetEffect(wd::C_CT_EffectExtent* e, const std::array<std::int64_t, 4>& v)
{
    e->set_l(xmlbind::opt_i64(v[0]));
    e->set_t(xmlbind::opt_i64(v[1]));
    e->set_r(xmlbind::opt_i64(v[2]));
    e->set_b(xmlbind::opt_i64(v[3]));
}

} // namespace

const FileWrap* KeptPlacementOf(const GField* field)
{
    const auto* impl = field && field->m_nKind == GField::Anchor ? static_cast<const GFieldAnchor*>(field)->impl.get()
                                                                 : nullptr;
    return impl && impl->holder ? impl->holder->wrap.get() : nullptr;
}

bool PlaceColumnDrawings(CWDocument& document)
{
    CTextBody* body = document.GetMainBody();
    if (!body || !body->firstFrame || body->columnBlocks.GetCount() == 0)
        return false;
    bool moved = false;
    for (int i = 0; i < body->drawingAnchors.GetCount(); ++i) {
        CWPlaceHolder* holder = body->drawingAnchors[i];
        const FileWrap* kept = holder ? holder->wrap.get() : nullptr;
        if (!kept || kept->fromH != 2 || holder->mode == CWPlaceHolder::InLine || !holder->anchor)
            continue;
        const qvo::TPtr<qvo::I_anchor> anchor = holder->GetAnchor();
        if (!anchor)
            continue;
        const int pos = holder->anchor->m_nPos;
        PageFormat f = document.GetSection(std::max(0, document.FindSectionAt(pos))).Effective();
        INT left = 0, right = 0;
        body->GetColumnBoundsAt(pos, left, right);
        if (right <= left)
            continue;
        // The import measured it from the margins; its column is known only now.
        const int align = kept->alignH.value_or(0);
        const double dx = align == 1   ? double(right) - f.RightEdge()
                          : align == 2 ? (double(left) + right - f.LeftMargin() - f.RightEdge()) / 2
                                       : double(left) - f.LeftMargin();
        if (std::fabs(dx) < 1)
            continue;
        const qvo::ctx::c_ctx c = holder->GetContext();
        const qvo::DRect r = anchor->get_rect(c);
        anchor->set_rect(c, r.x0 + dx, r.y0, r.x1 + dx, r.y1);
        moved = true;
    }
    return moved;
}

std::uint32_t StackingHeight(const CWDocument& document, const GField* field)
{
    const auto* impl = field && field->m_nKind == GField::Anchor ? static_cast<const GFieldAnchor*>(field)->impl.get()
                                                                 : nullptr;
    const qvo::TPtr<qvo::I_entity> self = impl ? impl->object() : qvo::TPtr<qvo::I_entity>();
    if (!self)
        return 0;
    for (const auto& [page, group] : document.pageGroups) {
        if (!group)
            continue;
        std::optional<std::uint32_t> previous;
        for (const auto& o : group->Objects()) {
            const qvo::TPtr<qvo::I_entity> entity = qvo::query<qvo::I_entity>(o);
            const CWPlaceHolder* holder = entity ? CWPlaceHolder::FromEntity(entity) : nullptr;
            const bool kept = holder && holder->wrap && holder->wrap->relativeHeight;
            const std::uint32_t next = previous ? (*previous == UINT32_MAX ? UINT32_MAX : *previous + 1) : 0;
            const std::uint32_t height = kept ? std::max<std::uint32_t>(*holder->wrap->relativeHeight, next) : next;
            if (entity && entity->identity() == self->identity())
                return height;
            previous = height;
        }
    }
    return 0;
}

int WrapKindWritten(int mode, const FileWrap* kept)
{
    if (mode == CWPlaceHolder::FloatingFree)
        return 4;
    // A plain floating object keeps what its file said (none where it was made here).
    if (mode == CWPlaceHolder::Floating)
        return kept && kept->kind >= 0 && kept->kind <= 4 ? kept->kind : 0;
    return kept && kept->kind >= 1 && kept->kind <= 4 ? kept->kind : 1;
}

void WriteAnchorPlacement(wd::C_CT_Anchor* anchor, const FileWrap* kept, int wrapKind, std::uint32_t height,
                          const std::array<std::int64_t, 4>& effect)
{
    auto distance = [&](size_t i) { return xmlbind::opt_u32(kept && kept->distance[i] ? *kept->distance[i] : 0); };
    anchor->set_distT(distance(0));
    anchor->set_distB(distance(1));
    anchor->set_distL(distance(2));
    anchor->set_distR(distance(3));
    anchor->set_simplePos_attr(xmlbind::opt_bool(false));
    anchor->set_relativeHeight(xmlbind::opt_u32(height));
    auto flag = [&](std::optional<bool> FileWrap::*member, bool otherwise) {
        return xmlbind::opt_bool(kept && kept->*member ? *(kept->*member) : otherwise);
    };
    anchor->set_behindDoc(flag(&FileWrap::behindDoc, false));
    anchor->set_locked(flag(&FileWrap::locked, false));
    anchor->set_layoutInCell(flag(&FileWrap::layoutInCell, true));
    if (kept && kept->hidden)
        anchor->set_hidden(xmlbind::opt_bool(*kept->hidden));
    anchor->set_allowOverlap(flag(&FileWrap::allowOverlap, true));
    SetEffect(anchor->new_effectExtent(), EffectWritten(kept, effect));
    if (wrapKind == 0)
        anchor->new_wrapNone();
    else if (!kept || kept->kind != wrapKind || !WriteWrapDetail(anchor, *kept)) {
        if (wrapKind == 4)
            anchor->new_wrapTopAndBottom();
        else
            anchor->new_wrapSquare()->set_wrapText(xmlbind::opt_u32(1));
    }
    if (kept)
        WriteNonVisual(anchor, *kept);
}

void WriteInlinePlacement(wd::C_CT_Inline* in, const FileWrap* kept, const std::array<std::int64_t, 4>& effect)
{
    auto distance = [&](size_t i) { return xmlbind::opt_u32(kept && kept->distance[i] ? *kept->distance[i] : 0); };
    in->set_distT(distance(0));
    in->set_distB(distance(1));
    in->set_distL(distance(2));
    in->set_distR(distance(3));
    SetEffect(in->new_effectExtent(), EffectWritten(kept, effect));
    if (kept)
        WriteNonVisual(in, *kept);
}

DrawingExport::DrawingExport() : site(std::make_unique<CQVWordImpExSite>()) {}
DrawingExport::~DrawingExport() = default;

bool WriteDrawing(wml::C_CT_R* run, const GField* field, xmlbind::impl::CTSCOPE* scope, pkgzip::Package& package,
                  pkgzip::Part* from, DrawingExport& state)
{
    if (!run || !field || !scope || !from || !field->m_pBody || !field->m_pBody->document)
        return false;
    CWDocument* document = nullptr;
    state.site->GetWDocument(&document);
    if (document != field->m_pBody->document)
        state.site->SetWDocument(field->m_pBody->document);
    std::unique_ptr<CQVDrItem> item;
    INT type = 0;
    if (state.site->GetAnchoredDrawing(field, &item) != S_OK || !item || item->GetType(&type) != S_OK ||
        type != CQVDrItem::PictureFrame || item->GetPicFileName().empty())
        return false;

    // The picture's bytes into a media part.
    std::vector<char> bytes;
    HANDLE file = CreateFileW(item->GetPicFileName().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    CloseHandle(file);
    DeleteFileW(item->GetPicFileName().c_str());
    if (bytes.empty())
        return false;
    const PictureKind kind = PictureKindOf(bytes);
    package.content_types().add_default(kind.extension, kind.type);
    pkgzip::Part* media = package.create_part(u"/word/media/image" + Number(++state.media) + u"." + kind.extension,
                                              kind.type);
    xmlbind::stream_ptr stream = media ? media->stream() : nullptr;
    if (!stream)
        return false;
    stream->write(bytes.data(), bytes.size());
    pkgzip::Relationship* r = from->relationships().add(media, ImageRelationship);
    if (!r)
        return false;

    // The picture object's shadow, when on.
    std::optional<VmlShadowLook> shadow;
    if (field->m_nKind == GField::Anchor)
        if (const auto* impl = static_cast<const GFieldAnchor*>(field)->impl.get()) {
            qvo::TPtr<qvo::I_the_object> object = qvo::query<qvo::I_the_object>(impl->object());
            qvo::TPtr<qvo::I_shape> shape = object ? object->get_shape(impl->get_context()) : qvo::TPtr<qvo::I_shape>();
            qvo::smart_pointer<qvo::I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr;
            auto value = [&](LONG id) -> std::optional<LONG_PTR> {
                const qvo::attribute_found f = a ? a->find(id, true) : qvo::attribute_found{};
                return f.missing ? std::nullopt : std::optional<LONG_PTR>(f.value);
            };
            auto points = [&](LONG id) {
                const std::uint32_t bits = std::uint32_t(value(id).value_or(0));
                float f = 0;
                std::memcpy(&f, &bits, sizeof f);
                return value(id) && std::isfinite(f) ? std::clamp(double(f), -1584.0, 1584.0) : 2.0;
            };
            if (value(dgxio::attr::shadow_on).value_or(0) == 1) {
                VmlShadowLook look;
                look.colour = COLORREF(value(dgxio::attr::shadow_color).value_or(look.colour) & 0xFFFFFF);
                look.dx = points(dgxio::attr::shadow_offset_x);
                look.dy = points(dgxio::attr::shadow_offset_y);
                if (const std::optional<LONG_PTR> o = value(dgxio::attr::shadow_opacity)) {
                    const double f = double(dgxio::fixed_to_float(std::int32_t(*o)));
                    if (std::isfinite(f) && f >= 0 && f < 1)
                        look.opacity = f;
                }
                for (size_t k = 0; k < look.scale.size(); ++k)
                    if (const std::optional<LONG_PTR> v = value(kShadowScaleFirst + LONG(k))) {
                        const std::uint32_t bits = std::uint32_t(*v);
                        float f = 0;
                        std::memcpy(&f, &bits, sizeof f);
                        if (std::isfinite(f))
                            look.scale[k] = f;
                    }
                shadow = look;
            }
        }
    INT b[4] = {};
    item->GetBoundRect(&b[0], &b[1], &b[2], &b[3]);
    double place[4] = {double(b[0]), double(b[1]), double(b[2]), double(b[3])};
    // The object's own rectangle where there is one: the site's bound rectangle went through
    // whole twips and back, which moves the picture by a unit on every save.
    if (field->m_nKind == GField::Anchor)
        if (const auto* impl = static_cast<const GFieldAnchor*>(field)->impl.get())
            if (qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(impl->object())) {
                const qvo::DRect r = placed->get_rect(impl->get_context());
                if (std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1)) {
                    place[0] = std::min(r.x0, r.x1);
                    place[1] = std::min(r.y0, r.y1);
                    place[2] = std::max(r.x0, r.x1);
                    place[3] = std::max(r.y0, r.y1);
                }
            }
    const std::int64_t cx = std::max<std::int64_t>(1, Mm10ToEmu(place[2] - place[0]));
    const std::int64_t cy = std::max<std::int64_t>(1, Mm10ToEmu(place[3] - place[1]));
    INT wrap = 5;
    item->GetWrapMode(&wrap);
    const std::uint32_t id = state.nextId++;

    auto fillGraphic = [&](dml::C_CT_GraphicalObject* graphic) {
        auto* data = graphic->new_graphicData();
        data->set_uri(xmlbind::opt_string(PictureUri));
        auto* picture = pic::C_CT_Picture::create(scope);
        // Open content is written under the element name it carries.
        picture->set_element_name(PictureUri, u"pic", u"pic");
        auto* nv = picture->new_nvPicPr();
        nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
        nv->get_cNvPr()->set_name(xmlbind::opt_string(u"Picture " + Number(id)));
        nv->new_cNvPicPr();
        auto* fill = picture->new_blipFill();
        fill->new_blip()->set_embed(xmlbind::opt_string(r->id()));
        fill->new_stretch()->new_fillRect();
        auto* spPr = picture->new_spPr();
        auto* xfrm = spPr->new_xfrm();
        xfrm->new_off()->set_x(xmlbind::opt_i64(0));
        xfrm->get_off()->set_y(xmlbind::opt_i64(0));
        xfrm->new_ext()->set_cx(xmlbind::opt_i64(cx));
        xfrm->get_ext()->set_cy(xmlbind::opt_i64(cy));
        spPr->new_prstGeom()->set_prst(xmlbind::opt_u32(5));
        spPr->get_prstGeom()->new_avLst();
        if (shadow) {
            // The offset as a distance (EMU) in a direction (60000ths of a degree, clockwise from x).
            double dir = std::atan2(shadow->dy, shadow->dx) * 180 / 3.14159265358979323846;
            if (dir < 0)
                dir += 360;
            auto* outer = spPr->new_effectLst()->new_outerShdw();
            outer->set_dist(xmlbind::opt_i64(std::llround(std::hypot(shadow->dx, shadow->dy) * 12700)));
            outer->set_dir(xmlbind::opt_i32(std::int32_t(std::llround(dir * 60000) % 21600000)));
            outer->set_rotWithShape(xmlbind::opt_bool(false));
            auto* rgb = outer->new_srgbClr();
            const COLORREF c = shadow->colour;
            rgb->set_val(xmlbind::opt_u32(std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c)));
            if (shadow->opacity)
                rgb->append_alpha()->set_val(xmlbind::opt_percent(xmlbind::percent_value{*shadow->opacity, false}));
            // Scale as ratios, skew as the angle of the cosine held (its sign is not kept).
            auto skew = [](double cosine) { return ShadowSkewOf(cosine); };
            if (shadow->scale[0])
                outer->set_sx(xmlbind::opt_percent(xmlbind::percent_value{std::clamp(*shadow->scale[0], -1e4, 1e4), false}));
            if (shadow->scale[3])
                outer->set_sy(xmlbind::opt_percent(xmlbind::percent_value{std::clamp(*shadow->scale[3], -1e4, 1e4), false}));
            if (shadow->scale[2])
                outer->set_kx(xmlbind::opt_i32(skew(*shadow->scale[2])));
            if (shadow->scale[1])
                outer->set_ky(xmlbind::opt_i32(skew(*shadow->scale[1])));
        }
        data->add_any(picture);
    };
    // The room the shadow takes beyond the picture's box on each side, in EMU (left, top, right,
    // bottom): what readers keep clear of the text.
    std::array<std::int64_t, 4> effect{};
    if (shadow) {
        auto emu = [](double points) { return Mm10ToEmu(std::clamp(points, 0.0, 1e6) * 254.0 / 72.0); };
        effect = {emu(-shadow->dx), emu(-shadow->dy), emu(shadow->dx), emu(shadow->dy)};
    }
    const FileWrap* detail = KeptPlacementOf(field);
    auto* drawing = run->append_drawing();
    if (wrap == 5) {
        auto* in = drawing->append_inline_();
        WriteInlinePlacement(in, detail, effect);
        in->new_extent()->set_cx(xmlbind::opt_i64(cx));
        in->get_extent()->set_cy(xmlbind::opt_i64(cy));
        in->new_docPr()->set_id(xmlbind::opt_u32(id));
        in->get_docPr()->set_name(xmlbind::opt_string(u"Picture " + Number(id)));
        fillGraphic(in->new_graphic());
        return true;
    }
    // A floating picture stands on its page at its place there.
    auto* anchor = drawing->append_anchor();
    WriteAnchorPlacement(anchor, detail, WrapKindWritten(wrap, detail),
                         StackingHeight(*field->m_pBody->document, field), effect);
    anchor->new_simplePos()->set_x(xmlbind::opt_i64(0));
    anchor->get_simplePos()->set_y(xmlbind::opt_i64(0));
    WritePositions(anchor, *field->m_pBody->document, *field, detail, place[0], place[1], place[2] - place[0],
                   place[3] - place[1]);
    anchor->new_extent()->set_cx(xmlbind::opt_i64(cx));
    anchor->get_extent()->set_cy(xmlbind::opt_i64(cy));
    anchor->new_docPr()->set_id(xmlbind::opt_u32(id));
    anchor->get_docPr()->set_name(xmlbind::opt_string(u"Picture " + Number(id)));
    fillGraphic(anchor->new_graphic());
    return true;
}

} // namespace docx
