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
#include "libs/qvcore/doc/LinkTargets.h"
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
using drawings::PlacePicture;
using drawings::PlaceRelatedPicture;
using drawings::SavePicture;
using drawings::SetShapeShadow;
using drawings::VmlShadowLook;

namespace {

constexpr std::int64_t EmuPerTwip = 635;
const std::u16string PictureUri = u"http://schemas.openxmlformats.org/drawingml/2006/picture";
const std::u16string ImageRelationship = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const std::u16string HyperlinkRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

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

// The click link of a drawing's properties or of its picture's own (Word writes both), its
// relationship resolved in part; none when neither names an outside target the part has.
std::optional<FileWrap::ClickLink> ClickLinkOf(const dml::C_CT_NonVisualDrawingProps* docPr,
                                               dml::C_CT_GraphicalObject* graphic, pkgzip::Part* part)
{
    const dml::C_CT_NonVisualDrawingProps* own = nullptr;
    dml::C_CT_GraphicalObjectData* data = graphic ? graphic->get_graphicData() : nullptr;
    for (std::uint32_t i = 0; data && i < data->any_count() && !own; ++i)
        if (A_CT_base* any = data->any_at(i); any && any->type_id() == pic::C_CT_Picture::k_type_id)
            if (const auto* nv = static_cast<pic::C_CT_Picture*>(any)->get_nvPicPr())
                own = nv->get_cNvPr();
    for (const dml::C_CT_NonVisualDrawingProps* props : {docPr, own}) {
        const dml::C_CT_Hyperlink* link = props ? props->get_hlinkClick() : nullptr;
        const xmlbind::opt_string id = link ? link->get_id() : xmlbind::opt_string();
        const pkgzip::Relationship* r = part && id.has() && !id.value.empty() ? part->relationships().by_id(id.value)
                                                                             : nullptr;
        if (!r || r->mode() != pkgzip::target_mode::external || r->target_uri().str().empty())
            continue;
        FileWrap::ClickLink out;
        out.target = r->target_uri().str();
        if (link->get_tooltip().has())
            out.tooltip = link->get_tooltip().value;
        if (link->get_tgtFrame().has())
            out.frame = link->get_tgtFrame().value;
        if (link->get_history().has())
            out.history = link->get_history().value;
        out.inPicture = own && own->get_hlinkClick();
        return out;
    }
    return std::nullopt;
}

std::u16string Number(std::uint32_t n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

} // namespace

namespace drawings {

// The picture of the part's relationship in a file of the site's folder; empty when it cannot be.
std::u16string SavePicture(pkgzip::Part* part, const std::u16string& id, CQVWordImpExSite& site, int n)
{
    pkgzip::Relationship* r = part && !id.empty() ? part->relationships().by_id(id) : nullptr;
    pkgzip::Part* target = r ? r->target_part() : nullptr;
    if (part && !id.empty() && !target) {
        const std::u16string from = part->name().str();
        site.PictureLeftOut(r ? u"its part " + r->target_uri().str() + u" is missing from the package"
                              : u"its relationship " + id + u" is missing from " + from + u"'s relationships");
        return {};
    }
    if (!target || !site.PictureFolderReady())
        return {};
    std::u16string name = target->name().str();
    const size_t dot = name.rfind(u'.');
    std::u16string ext = dot == std::u16string::npos ? u"" : name.substr(dot);
    // Only the extension of the stored name is kept: the package names nothing in the folder.
    if (ext.size() > 6 || std::any_of(ext.begin(), ext.end(), [](char16_t c) { return c == u'/' || c == u'\\'; }))
        ext.clear();
    const std::u16string file = site.TemporaryFolder() + u"docx" + Number(std::uint32_t(n)) + ext;
    const bool saved = target->save_to_file(file);
    // The picture is read from its file from now on; its bytes are read again if asked for.
    target->drop_read_bytes();
    if (!saved) {
        site.PictureLeftOut(u"its part " + name + u" could not be read");
        return {};
    }
    return file;
}

bool PlaceRelatedPicture(CQVDrItem& item, pkgzip::Part* part, const std::u16string& id, const PictureCrop& crop,
                         CQVWordImpExSite& site, int n)
{
    const std::u16string file = SavePicture(part, id, site, n);
    if (file.empty())
        return false;
    if (PlacePicture(item, file, crop, site))
        return true;
    pkgzip::Relationship* r = part->relationships().by_id(id);
    pkgzip::Part* target = r ? r->target_part() : nullptr;
    site.PictureLeftOut(u"its part " + (target ? target->name().str() : id) + u" does not decode as a picture");
    return false;
}

} // namespace drawings

namespace {

// A length for the drawing site's item, which reads its units × 32 / 181 as 0.1 mm and places
// by dropping fractions: from twips, rounded up so that the item reads back at least the
// 0.1 mm the twips make, never a unit less. Whole twips handed over directly read 0.2 % long.
INT ItemUnitsOfMm10(double mm10, bool down = false)
{
    const double v = down ? std::floor(mm10 * 181.0 / 32.0 + 1e-6) : std::ceil(mm10 * 181.0 / 32.0 - 1e-6);
    return INT(std::clamp(v, -double(0x3FFFFFFF), double(0x3FFFFFFF)));
}

} // namespace

namespace drawings {

INT ItemUnits(double twips) { return ItemUnitsOfMm10(twips * 254.0 / 1440.0); }

// An offset for the item: the site adds it to its base and drops the fraction, so it leans
// away from zero where the place it gives is negative (off the page's edge), else up.
INT ItemOffset(double mm10, INT relation) { return ItemUnitsOfMm10(mm10, mm10 < 0 && relation == WIE_REL_PAGE); }

} // namespace drawings

namespace {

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

} // namespace

namespace drawings {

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

} // namespace drawings

std::int64_t PositionOffset(const A_string_element* offset)
{
    return OffsetOf(offset);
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

std::unique_ptr<FileWrap> KeptPlacementOf(const A_CT_base* anchorOrInline, pkgzip::Part* part)
{
    if (const auto* in = anchorOrInline ? anchorOrInline->as<wd::C_CT_Inline>() : nullptr) {
        auto kept = std::make_unique<FileWrap>();
        kept->distance = DistancesOf(in);
        NonVisualInto(in, *kept);
        kept->click = ClickLinkOf(in->get_docPr(), in->get_graphic(), part);
        return kept;
    }
    const auto* anchor = anchorOrInline ? anchorOrInline->as<wd::C_CT_Anchor>() : nullptr;
    if (!anchor)
        return nullptr;
    std::unique_ptr<FileWrap> kept = WrapOfAnchor(anchor);
    NonVisualInto(anchor, *kept);
    kept->click = ClickLinkOf(anchor->get_docPr(), anchor->get_graphic(), part);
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
    } else if (body && body->kind == CTextBody::CellBody && kept->placedFromLeft) {
        // A cell's column is its text area, where its drawing last placed it from (so is the
        // page or the margin of an object laid out in its cell).
        right += *kept->placedFromLeft - left;
        left = *kept->placedFromLeft;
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

GFieldAnchor* AnchorPlacedFrom(CTextBody* body, int pos)
{
    if (!body || pos < 0)
        return nullptr;
    // Laying the text out to place the object may have put pieces of tables that run onto the
    // next page into the text before it, moving it on: the first anchor from pos is the object.
    const int end = body->GetTextLength() - 3;
    for (int at = pos; at < end; ++at)
        if (GField* field = body->GetFieldAt(at); field && field->m_nKind == GField::Anchor)
            return static_cast<GFieldAnchor*>(field);
    return nullptr;
}

CWPlaceHolder* HolderAt(CQVWordImpExSite& site, int pos)
{
    GFieldAnchor* anchor = AnchorPlacedFrom(site.CurrentBody(), pos);
    return anchor && anchor->impl ? anchor->impl->holder : nullptr;
}

namespace {

// The placement of a picture put at a spot: floating over the text, measured from the spot's
// references as the file names them (relation 0: column, paragraph).
void PlaceAtSpot(CQVDrItem& item, const PictureSpot& spot, std::unique_ptr<FileWrap>& wrap)
{
    WIE_AnchorInfo a;
    a.nSurrtype = 1;
    a.sHOrient.nRelation = spot.hRelation;
    a.sVOrient.nRelation = spot.vRelation;
    a.sHOrient.nPos = ItemOffset(std::clamp(spot.left, -1e8, 1e8) * 254 / 1440, spot.hRelation);
    a.sVOrient.nPos = ItemOffset(std::clamp(spot.top, -1e8, 1e8) * 254 / 1440, spot.vRelation);
    item.SetAnchorInfo(a);
    item.SetWriteWrapMode(1);
    wrap = std::make_unique<FileWrap>();
    wrap->kind = 0;
    wrap->fromH = BaseOfRelation(spot.hRelation);
    wrap->fromV = BaseOfRelation(spot.vRelation);
}

} // namespace

INT BaseOfRelation(int relation)
{
    return relation == WIE_REL_PAGE ? 1 : relation == WIE_REL_PRINT_AREA ? 0 : relation == WIE_REL_CHAR ? 3 : 2;
}

std::optional<PictureExtent> PictureExtentOf(A_CT_base* element)
{
    if (auto* drawing = element ? element->as<wml::C_CT_Drawing>() : nullptr) {
        for (std::uint32_t i = 0; i < drawing->count(); ++i) {
            dml::C_CT_GraphicalObject* graphic = nullptr;
            dml::C_CT_PositiveSize2D* extent = nullptr;
            PictureExtent out;
            if (drawing->kind(i) == 1) {
                auto* in = drawing->inline__at(i);
                if (!in)
                    continue;
                graphic = in->get_graphic();
                extent = in->get_extent();
            } else if (auto* anchor = drawing->anchor_at(i)) {
                graphic = anchor->get_graphic();
                extent = anchor->get_extent();
                out.inLine = false;
                const wd::C_CT_PosH* h = anchor->get_positionH();
                const wd::C_CT_PosV* v = anchor->get_positionV();
                if (h && h->get_posOffset() && h->get_relativeFrom().has() && h->get_relativeFrom().value == FromColumn)
                    out.left = double(OffsetOf(h->get_posOffset())) / EmuPerTwip;
                if (v && v->get_posOffset() && v->get_relativeFrom().has() && v->get_relativeFrom().value == FromParagraph)
                    out.top = double(OffsetOf(v->get_posOffset())) / EmuPerTwip;
            } else {
                continue;
            }
            PictureCrop crop;
            if (EmbeddedPicture(graphic, crop).empty() || !extent || !extent->get_cx().has() || !extent->get_cy().has())
                continue;
            out.width = double(extent->get_cx().value) / EmuPerTwip;
            out.height = double(extent->get_cy().value) / EmuPerTwip;
            if (out.width <= 0 || out.height <= 0)
                continue;
            return out;
        }
        return std::nullopt;
    }
    return VmlPictureExtentOf(element);
}

int ImportDrawing(A_CT_base* element, pkgzip::Part* part, CQVWordImpExSite& site, const PictureSpot* spot)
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
            wrap = KeptPlacementOf(in, part);
        } else {
            auto* anchor = drawing->anchor_at(i);
            if (!anchor)
                continue;
            graphic = anchor->get_graphic();
            extent = anchor->get_extent();
            wrap = KeptPlacementOf(anchor, part);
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
        if (spot)
            PlaceAtSpot(item, *spot, wrap);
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
        if (!PlaceRelatedPicture(item, part, id, crop, site, ++files))
            continue;
        ++placed;
        // The link goes back with the picture: it is no link the document left out.
        if (wrap->click && body && body->document)
            body->document->LinkTargets().Remember(u"hyperlink", wrap->click->target, wrap->click->target);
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

DrawingExport::DrawingExport() : site(std::make_unique<CQVWordImpExSite>())
{
    // The package holds metafiles: drawn into a PNG, their words were no longer text.
    site->KeepMetafiles(true);
}
DrawingExport::~DrawingExport() = default;

namespace {

// The site's item of the anchor field's picture object and the picture's bytes; no item when
// the object is no picture or its picture is unreadable.
std::unique_ptr<CQVDrItem> PictureItemOf(const GField* field, DrawingExport& state, std::vector<char>& bytes)
{
    if (!field || !field->m_pBody || !field->m_pBody->document)
        return nullptr;
    CWDocument* document = nullptr;
    state.site->GetWDocument(&document);
    if (document != field->m_pBody->document)
        state.site->SetWDocument(field->m_pBody->document);
    std::unique_ptr<CQVDrItem> item;
    INT type = 0;
    if (state.site->GetAnchoredDrawing(field, &item) != S_OK || !item || item->GetType(&type) != S_OK ||
        type != CQVDrItem::PictureFrame || item->GetPicFileName().empty())
        return nullptr;
    HANDLE file = CreateFileW(item->GetPicFileName().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    CloseHandle(file);
    DeleteFileW(item->GetPicFileName().c_str());
    if (bytes.empty())
        return nullptr;
    return item;
}

} // namespace

bool PictureOf(const GField* field, DrawingExport& state, std::vector<char>& bytes, std::u16string& extension,
               std::u16string& type)
{
    bytes.clear();
    if (!PictureItemOf(field, state, bytes))
        return false;
    const PictureKind kind = PictureKindOf(bytes);
    extension = kind.extension;
    type = kind.type;
    return true;
}

bool WriteDrawing(wml::C_CT_R* run, const GField* field, xmlbind::impl::CTSCOPE* scope, pkgzip::Package& package,
                  pkgzip::Part* from, DrawingExport& state)
{
    if (!run || !field || !scope || !from)
        return false;
    // The picture's bytes into a media part.
    std::vector<char> bytes;
    std::unique_ptr<CQVDrItem> item = PictureItemOf(field, state, bytes);
    if (!item)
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
    const FileWrap* detail = KeptPlacementOf(field);

    // The click link the file gave the picture, related from the part its run is in.
    const FileWrap::ClickLink* click = detail && detail->click ? &*detail->click : nullptr;
    pkgzip::Relationship* clickRel = nullptr;
    if (click)
        clickRel = from->relationships().add_external(pkgzip::URI(click->target), HyperlinkRelationship);
    auto writeClick = [&](dml::C_CT_NonVisualDrawingProps* props) {
        if (!clickRel || !props)
            return;
        dml::C_CT_Hyperlink* link = props->new_hlinkClick();
        link->set_id(xmlbind::opt_string(clickRel->id()));
        if (click->tooltip)
            link->set_tooltip(xmlbind::opt_string(*click->tooltip));
        if (click->frame)
            link->set_tgtFrame(xmlbind::opt_string(*click->frame));
        if (click->history)
            link->set_history(xmlbind::opt_bool(*click->history));
    };

    auto fillGraphic = [&](dml::C_CT_GraphicalObject* graphic) {
        auto* data = graphic->new_graphicData();
        data->set_uri(xmlbind::opt_string(PictureUri));
        auto* picture = pic::C_CT_Picture::create(scope);
        // Open content is written under the element name it carries.
        picture->set_element_name(PictureUri, u"pic", u"pic");
        auto* nv = picture->new_nvPicPr();
        nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
        nv->get_cNvPr()->set_name(xmlbind::opt_string(u"Picture " + Number(id)));
        if (click && click->inPicture)
            writeClick(nv->get_cNvPr());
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
    auto* drawing = run->append_drawing();
    if (wrap == 5) {
        auto* in = drawing->append_inline_();
        WriteInlinePlacement(in, detail, effect);
        in->new_extent()->set_cx(xmlbind::opt_i64(cx));
        in->get_extent()->set_cy(xmlbind::opt_i64(cy));
        in->new_docPr()->set_id(xmlbind::opt_u32(id));
        in->get_docPr()->set_name(xmlbind::opt_string(u"Picture " + Number(id)));
        writeClick(in->get_docPr());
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
    writeClick(anchor->get_docPr());
    fillGraphic(anchor->new_graphic());
    return true;
}

} // namespace docx
