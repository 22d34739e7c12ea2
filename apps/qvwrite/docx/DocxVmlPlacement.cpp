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

using drawings::LineBoxIntoStyle;
using drawings::VmlPoint;
using drawings::VmlStyle;
using drawings::VmlTwips;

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

} // namespace docx
