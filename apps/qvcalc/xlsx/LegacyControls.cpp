#include "apps/qvcalc/xlsx/LegacyControls.h"

#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "ooxml/oxscopes/Scopes.h"
#include "platform/win/Utf.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr std::u16string_view kVml = u"urn:schemas-microsoft-com:vml";
constexpr std::u16string_view kExcel = u"urn:schemas-microsoft-com:office:excel";

using Node = xmlbind::impl::A_node;

std::u16string_view Attribute(const Node* node, std::u16string_view local)
{
    const xmlbind::impl::A_attributes& list = node->attributes();
    for (std::uint32_t i = 0; i < list.count(); ++i)
        if (const xmlbind::impl::A_attribute* a = list.item(i); a && a->name().local == local)
            return a->value();
    return {};
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string Trimmed(std::u16string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return std::u16string(s);
}

std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return out;
}

// A VML boolean's text: an empty element is true, as its presence says.
bool IsTrue(std::u16string_view text)
{
    const std::u16string v = Lower(Trimmed(text));
    return v.empty() || v == u"true" || v == u"t" || v == u"1";
}

int SmallNumber(std::u16string_view text)
{
    const std::u16string v = Trimmed(text);
    int n = 0;
    for (char16_t c : v) {
        if (c < u'0' || c > u'9' || n > 99999)
            return 0;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The number a shape's id ends in ("_x0000_s1025" is 1025); 0 for an id without one.
std::uint32_t ShapeNumber(std::u16string_view id)
{
    const std::u16string text = Trimmed(id);
    const size_t prefix = text.rfind(u"_s");
    if (prefix == std::u16string::npos || prefix + 2 >= text.size())
        return 0;
    std::uint32_t n = 0;
    for (size_t i = prefix + 2; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9' || n > 99999999)
            return 0;
        n = n * 10 + std::uint32_t(c - u'0');
    }
    return n;
}

// A CSS property's value in a style attribute ("text-align:center; ..."), lower case.
std::u16string StyleValue(std::u16string_view style, std::u16string_view name)
{
    const std::u16string all = Lower(style);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find(u';', at);
        if (end == std::u16string::npos)
            end = all.size();
        const std::u16string_view item = std::u16string_view(all).substr(at, end - at);
        if (const size_t colon = item.find(u':'); colon != std::u16string_view::npos &&
                                                  Trimmed(item.substr(0, colon)) == name)
            return Trimmed(item.substr(colon + 1));
        at = end + 1;
    }
    return {};
}

// A CSS length in pixels (96 a inch; a plain number is pixels); false for what is not one.
bool CssPixels(std::u16string_view value, double& px)
{
    const std::string text = qvwin::ToUtf8(value);
    double n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || !std::isfinite(n) || std::fabs(n) > 1e7)
        return false;
    const std::string_view unit(end, size_t(text.data() + text.size() - end));
    static constexpr struct {
        std::string_view name;
        double pixels;
    } kUnits[] = {{"", 1}, {"px", 1}, {"pt", 96.0 / 72}, {"in", 96}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"pc", 16}};
    for (const auto& u : kUnits)
        if (unit == u.name) {
            px = n * u.pixels;
            return true;
        }
    return false;
}

// The place a shape's style gives it (left or margin-left, top or margin-top, width, height).
bool StylePlace(std::u16string_view style, double box[4])
{
    const auto length = [&](std::u16string_view name, std::u16string_view other, double& out) {
        std::u16string v = StyleValue(style, name);
        if (v.empty() && !other.empty())
            v = StyleValue(style, other);
        out = 0;
        return v.empty() || CssPixels(v, out);
    };
    return length(u"left", u"margin-left", box[0]) && length(u"top", u"margin-top", box[1]) &&
           length(u"width", {}, box[2]) && length(u"height", {}, box[3]) && box[2] > 0 && box[3] > 0;
}

// Where the coordinates of a shape's parent land: (x, y) at (x0 + x * sx, y0 + y * sy) pixels.
struct Placing {
    double x0 = 0, y0 = 0, sx = 1, sy = 1;
    bool known = true; // false inside a group whose own place is not given
};

// Two numbers "a,b" (a group's coordorigin or coordsize); the defaults where none is given.
bool NumberPair(std::u16string_view value, double& a, double& b)
{
    const std::string text = qvwin::ToUtf8(Trimmed(value));
    if (text.empty())
        return true;
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), end, a);
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != ',')
        return first.ec == std::errc() && first.ptr == end;
    const auto second = std::from_chars(first.ptr + 1, end, b);
    return second.ec == std::errc() && second.ptr == end && std::isfinite(a) && std::isfinite(b);
}

// The placing of a group's children: the group's box in its parent's coordinates holds its
// coordinate space (coordorigin, coordsize; 0,0 and 1000,1000 where not given).
Placing GroupPlacing(const Node* group, const Placing& parent)
{
    Placing out;
    double box[4] = {};
    double cx = 0, cy = 0, cw = 1000, ch = 1000;
    if (!parent.known || !StylePlace(Attribute(group, u"style"), box) ||
        !NumberPair(Attribute(group, u"coordorigin"), cx, cy) || !NumberPair(Attribute(group, u"coordsize"), cw, ch) ||
        !(cw > 0) || !(ch > 0)) {
        out.known = false;
        return out;
    }
    out.sx = parent.sx * box[2] / cw;
    out.sy = parent.sy * box[3] / ch;
    out.x0 = parent.x0 + parent.sx * box[0] - cx * out.sx;
    out.y0 = parent.y0 + parent.sy * box[1] - cy * out.sy;
    return out;
}

WORD Alignment(std::u16string_view value)
{
    const std::u16string v = Lower(Trimmed(value));
    return v == u"left" ? WORD(PFA_LEFT) : v == u"center" ? WORD(PFA_CENTER) : v == u"right" ? WORD(PFA_RIGHT) : WORD(0);
}

// The text box's HTML as runs: white space collapsed to single blanks as HTML shows it, a line
// break for each br and between blocks, each run in the font its font, b, i and u elements give.
class CaptionReader {
public:
    std::vector<TextRun> runs;
    WORD align = 0;

    void Read(const Node* node, CHARFORMAT2W format)
    {
        const std::u16string_view local = node->local_name();
        if (local == u"br") {
            Break(format);
            return;
        }
        const bool block = local == u"div" || local == u"p";
        if (block) {
            if (m_blocks++ > 0)
                Break(format);
            if (!align)
                align = Alignment(StyleValue(Attribute(node, u"style"), u"text-align"));
        }
        if (local == u"font")
            Font(node, format);
        else if (local == u"b" || local == u"strong")
            Effect(format, CFM_BOLD, CFE_BOLD);
        else if (local == u"i" || local == u"em")
            Effect(format, CFM_ITALIC, CFE_ITALIC);
        else if (local == u"u")
            Effect(format, CFM_UNDERLINE, CFE_UNDERLINE);
        else if (local == u"s" || local == u"strike")
            Effect(format, CFM_STRIKEOUT, CFE_STRIKEOUT);
        Append(node->text(), format);
        for (std::uint32_t i = 0; i < node->child_count(); ++i)
            if (const Node* child = node->child(i))
                Read(child, format);
    }

    // The runs without the blanks at the caption's ends.
    void Finish()
    {
        while (!runs.empty() && Trim(runs.back(), false))
            runs.pop_back();
        while (!runs.empty() && Trim(runs.front(), true))
            runs.erase(runs.begin());
    }

private:
    int m_blocks = 0;
    bool m_blank = true; // the text so far ends in a blank or a break

    static void Effect(CHARFORMAT2W& f, DWORD mask, DWORD effect)
    {
        f.dwMask |= mask;
        f.dwEffects |= effect;
    }

    static void Font(const Node* node, CHARFORMAT2W& f)
    {
        if (const std::u16string face = Trimmed(Attribute(node, u"face")); !face.empty() && face.size() < LF_FACESIZE) {
            std::memset(f.szFaceName, 0, sizeof f.szFaceName);
            std::copy(face.begin(), face.end(), f.szFaceName);
            f.dwMask |= CFM_FACE;
        }
        // The size in twentieths of a point.
        if (const int size = SmallNumber(Attribute(node, u"size")); size >= 20 && size <= 409 * 20) {
            f.yHeight = size;
            f.dwMask |= CFM_SIZE;
        }
        const std::u16string colour = Trimmed(Attribute(node, u"color"));
        if (colour.size() == 7 && colour[0] == u'#') {
            unsigned v = 0;
            bool ok = true;
            for (size_t i = 1; i < 7 && ok; ++i) {
                const char16_t c = colour[i];
                const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
                ok = d >= 0;
                v = v << 4 | unsigned(ok ? d : 0);
            }
            if (ok) {
                f.crTextColor = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
                f.dwMask |= CFM_COLOR;
                f.dwEffects &= ~DWORD(CFE_AUTOCOLOR);
            }
        }
    }

    void Append(std::u16string_view text, const CHARFORMAT2W& format)
    {
        std::u16string out;
        for (char16_t c : text) {
            if (IsBlank(c)) {
                if (!m_blank)
                    out += u' ';
                m_blank = true;
            } else {
                out += c;
                m_blank = false;
            }
        }
        Add(std::move(out), format);
    }

    void Break(const CHARFORMAT2W& format)
    {
        // A blank before the break goes: the line ends at its last word.
        if (!runs.empty() && !runs.back().text.empty() && runs.back().text.back() == u' ')
            runs.back().text.pop_back();
        Add(u"\n", format);
        m_blank = true;
    }

    void Add(std::u16string out, const CHARFORMAT2W& format)
    {
        if (out.empty())
            return;
        if (!runs.empty() && std::memcmp(&runs.back().format, &format, sizeof format) == 0) {
            runs.back().text += out;
        } else {
            runs.push_back(MakeTextRun(std::move(out)));
            runs.back().format = format;
        }
    }

    // Drops the blanks at one end of the run; true when nothing is left of it.
    static bool Trim(TextRun& run, bool front)
    {
        std::u16string& t = run.text;
        while (!t.empty() && IsBlank(front ? t.front() : t.back()))
            t.erase(front ? t.begin() : t.end() - 1);
        return t.empty();
    }
};

const Node* Child(const Node* node, std::u16string_view uri, std::u16string_view local)
{
    for (std::uint32_t i = 0; i < node->child_count(); ++i)
        if (const Node* c = node->child(i); c && c->is_named(uri, local))
            return c;
    return nullptr;
}

// The control of a shape whose client data is a control's; false for a note or a shape
// without client data.
bool ReadControl(const Node* shape, const Placing& placing, LegacyControl& out)
{
    const Node* client = nullptr;
    for (std::uint32_t i = 0; i < shape->child_count(); ++i)
        if (const Node* c = shape->child(i); c && c->is_named(kExcel, u"ClientData"))
            client = c; // the last, as the drawing model keeps it
    if (!client)
        return false;
    out.type = Trimmed(Attribute(client, u"ObjectType"));
    if (out.type.empty() || out.type == u"Note")
        return false;
    const std::u16string style(Attribute(shape, u"style"));
    if (StyleValue(style, u"visibility") == u"hidden")
        out.printed = false;
    out.placed = placing.known && StylePlace(style, out.box);
    if (out.placed) {
        out.box[0] = placing.x0 + out.box[0] * placing.sx;
        out.box[1] = placing.y0 + out.box[1] * placing.sy;
        out.box[2] *= placing.sx;
        out.box[3] *= placing.sy;
    }
    for (std::uint32_t i = 0; i < client->child_count(); ++i) {
        const Node* e = client->child(i);
        if (!e || e->namespace_uri() != kExcel)
            continue;
        const std::u16string_view local = e->local_name();
        const std::u16string text = e->text();
        if (local == u"Anchor") {
            int numbers[8];
            if (ParseLegacyAnchor(qvwin::ToUtf8(text), numbers)) {
                std::copy(numbers, numbers + 8, out.anchor);
                out.anchored = true;
            }
        } else if (local == u"PrintObject") {
            out.printed = out.printed && IsTrue(text);
        } else if (local == u"Checked") {
            const int state = SmallNumber(text);
            out.checked = state == 1 || state == 2;
        } else if (local == u"TextHAlign") {
            if (const WORD a = Alignment(text))
                out.align = a;
        } else if (local == u"FmlaRange") {
            out.range = Trimmed(text);
        } else if (local == u"ListItem") {
            out.items.push_back(Trimmed(text));
        } else if (local == u"Sel") {
            out.selected = SmallNumber(text);
        }
    }
    out.shapeId = ShapeNumber(Attribute(shape, u"spid"));
    if (!out.shapeId)
        out.shapeId = ShapeNumber(Attribute(shape, u"id"));
    if (const Node* image = Child(shape, kVml, u"imagedata")) {
        out.picture = Trimmed(Attribute(image, u"relid"));
        if (out.picture.empty())
            out.picture = Trimmed(Attribute(image, u"id"));
    }
    if (const Node* box = Child(shape, kVml, u"textbox")) {
        CaptionReader reader;
        CHARFORMAT2W base{};
        base.cbSize = sizeof base;
        for (std::uint32_t i = 0; i < box->child_count(); ++i)
            if (const Node* c = box->child(i))
                reader.Read(c, base);
        reader.Finish();
        out.caption = std::move(reader.runs);
        if (!out.align)
            out.align = reader.align;
    }
    return true;
}

} // namespace

std::vector<LegacyControl> ReadLegacyControls(std::string_view vml)
{
    std::vector<LegacyControl> controls;
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    if (!io)
        return controls;
    {
        xmlbind::impl::IOCONTEXT ctx;
        xmlbind::Stream in(std::vector<std::uint8_t>(vml.begin(), vml.end()));
        if (const Node* root = xmlbind::sax::vml_load_node_tree(io, &ctx, in)) {
            // The shapes in document order, those of groups too (Excel groups some controls'
            // shapes, which then give their place in the group's coordinates only).
            struct Level {
                const Node* node;
                std::uint32_t next;
                Placing placing;
            };
            std::vector<Level> stack{{root, 0, Placing{}}};
            while (!stack.empty()) {
                Level& level = stack.back();
                if (level.next >= level.node->child_count()) {
                    stack.pop_back();
                    continue;
                }
                const Node* node = level.node->child(level.next++);
                if (!node)
                    continue;
                if (node->is_named(kVml, u"group")) {
                    const Placing inner = GroupPlacing(node, level.placing);
                    stack.push_back({node, 0, inner});
                    continue;
                }
                LegacyControl control;
                if (ReadControl(node, level.placing, control))
                    controls.push_back(std::move(control));
            }
        }
    }
    io->destroy();
    return controls;
}
