/*
 * Turns a page tree into HTML text for litehtml, lays that out and draws it with cairo into the
 * caller's pixels. PageLayout::Build has to come first: it creates the litehtml document that
 * Paint draws and ElementAt searches, and the node list that data-qvnode indexes point into.
 * litehtml calls back into Container for fonts, text widths, pictures and drawing. Measuring goes
 * through a private scratch surface that is there from the start, while drawing goes through a
 * cairo context that Paint lends for the length of one draw call.
 */
#include "platform/mshtml/internal/Layout.h"

#include "platform/gdi/CairoPng.h"

#include <cairo.h>
#include <litehtml/litehtml.h>

#if defined(QV_SANITIZE) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define QV_LSAN_SCOPE 1
#endif

#include <cmath>
#include <map>

namespace qvhtml {

namespace {

// cairo keeps the fontconfig patterns of the faces it matched in caches it frees only at its own
// teardown; they are not ours to report.
struct FontCacheScope {
    FontCacheScope()
    {
#ifdef QV_LSAN_SCOPE
        __lsan_disable();
#endif
    }
    ~FontCacheScope()
    {
#ifdef QV_LSAN_SCOPE
        __lsan_enable();
#endif
    }
    // A copy would run the destructor a second time and enable leak checking once more than it was
    // disabled.
    FontCacheScope(const FontCacheScope&) = delete;
    FontCacheScope& operator=(const FontCacheScope&) = delete;
};

// Our own default styles: what a browser gives the elements the pages use.
const char kMasterCss[] = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, section, nav, article { display: block; }
li { display: list-item; }
head, script, style, title, meta, link { display: none; }
table { display: table; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
col { display: table-column; }
td, th { display: table-cell; padding: 1px; }
caption { display: table-caption; text-align: center; }
th { font-weight: bold; text-align: center; }
body { margin: 8px; font-family: sans-serif; font-size: 16px; color: black; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em 0; }
h5 { font-size: .83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: .75em; margin: 1.67em 0; font-weight: bold; }
b, strong { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
ol, ul, dir, menu, dd { margin-left: 40px; }
ol { list-style-type: decimal; }
ul { list-style-type: disc; }
hr { border: 1px inset; margin: .5em 0; }
center { text-align: center; }
a { color: #0000ee; text-decoration: underline; cursor: pointer; }
br { display: block; }
img { display: inline-block; }
input, button, select, textarea { display: inline-block; }
input { width: 150px; height: 18px; border: 1px solid #767676; background-color: white; }
input[type="checkbox"], input[type="radio"] { width: 13px; height: 13px; margin: 3px; }
input[type="hidden"] { display: none; }
input[type="submit"], input[type="button"], button { width: auto; height: auto; padding: 2px 8px;
  border: 1px solid #767676; background-color: #efefef; }
input[checked] { background-color: #0075ff; }
textarea { width: 200px; height: 40px; border: 1px solid #767676; }
)";

// The record behind litehtml's font handle: create_font allocates it and gives out its address as
// a uint_ptr, and delete_font frees it. The face has already been through MapFace, and decoration
// keeps litehtml's font_decoration bits for draw_text.
struct Font {
    std::string face;
    double size;
    bool bold;
    bool italic;
    unsigned decoration;
};

// Picks a face for cairo from the first name of a CSS font list; later names are not looked at.
// For the list 'Courier New', monospace the first part loses its quotes, is compared as courier
// new and becomes Liberation Mono.
std::string MapFace(const std::string& list)
{
    std::string first = list.substr(0, list.find(','));
    std::string face;
    for (char c : first)
        if (c != '"' && c != '\'')
            face.push_back(c);
    // Trimming follows the removal of quotes, so blanks that stood just inside them go as well.
    while (!face.empty() && face.front() == ' ')
        face.erase(face.begin());
    while (!face.empty() && face.back() == ' ')
        face.pop_back();
    std::string lower;
    for (char c : face)
        lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "serif" || lower == "times new roman" || lower == "times")
        return "Liberation Serif";
    if (lower == "monospace" || lower == "courier new" || lower == "courier")
        return "Liberation Mono";
    if (lower.empty() || lower == "sans-serif" || lower == "arial" || lower == "helvetica" || lower == "verdana" ||
        lower == "tahoma" || lower == "segoe ui")
        return "Liberation Sans";
    // A name outside the three groups keeps its own spelling and is left to cairo's font matching;
    // lower serves the comparisons alone.
    return face;
}

// The callbacks litehtml lays out and draws through. Layout measures on m_measure, since Build has
// no page surface; the draw callbacks write to cr and may run only while PageLayout::Paint has set
// it.
class Container final : public litehtml::document_container {
public:
    int width = 0;
    int height = 0;
    std::string baseFolder;
    cairo_t* cr = nullptr;

    Container()
    {
        // One pixel is enough, because this surface lends its context for font metrics and nothing
        // is drawn on it.
        m_scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        m_measure = cairo_create(m_scratch);
    }
    ~Container()
    {
        for (auto& [k, s] : m_images)
            if (s)
                cairo_surface_destroy(s);
        cairo_destroy(m_measure);
        cairo_surface_destroy(m_scratch);
    }

    // Sets the face and size on a context. Measuring and drawing both come through here, so the
    // widths used for layout belong to the same font that is later drawn.
    void Select(cairo_t* c, const Font& f)
    {
        FontCacheScope scope;
        cairo_select_font_face(c, f.face.c_str(), f.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(c, f.size);
    }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override
    {
        // cairo's simple font selection knows just normal and bold, so weights split at 600: 500
        // is normal, 700 is bold. A size of zero or less falls back to 16, the same as
        // get_default_font_size.
        auto* f = new Font{MapFace(faceName ? faceName : ""), double(size > 0 ? size : 16), weight >= 600,
                           italic == litehtml::fontStyleItalic, decoration};
        Select(m_measure, *f);
        FontCacheScope scope;
        cairo_font_extents_t fe;
        cairo_font_extents(m_measure, &fe);
        cairo_text_extents_t x;
        cairo_text_extents(m_measure, "x", &x);
        if (fm) {
            // The height is rounded from the sum and not from the rounded parts: an ascent of 14.5
            // and a descent of 3.5 give 15 and 4, but a height of 18.
            fm->ascent = int(std::lround(fe.ascent));
            fm->descent = int(std::lround(fe.descent));
            fm->height = int(std::lround(fe.ascent + fe.descent));
            fm->x_height = int(std::lround(x.height));
            // litehtml leaves out white space when drawing unless this is set; a decorated font
            // asks for it so that an underline runs on between words.
            fm->draw_spaces = decoration != 0;
        }
        return reinterpret_cast<litehtml::uint_ptr>(f);
    }
    void delete_font(litehtml::uint_ptr hFont) override { delete reinterpret_cast<Font*>(hFont); }
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override
    {
        Select(m_measure, *reinterpret_cast<Font*>(hFont));
        FontCacheScope scope;
        cairo_text_extents_t e;
        cairo_text_extents(m_measure, text, &e);
        // The advance, unlike the inked width, counts blanks at the ends, so words laid side by
        // side keep their spacing.
        return int(std::lround(e.x_advance));
    }
    static void SetColor(cairo_t* c, const litehtml::web_color& color)
    {
        cairo_set_source_rgba(c, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override
    {
        const Font& f = *reinterpret_cast<Font*>(hFont);
        Select(cr, f);
        FontCacheScope scope;
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        SetColor(cr, color);
        // litehtml passes the top left corner of the text box, while cairo places text on its
        // baseline, one ascent lower.
        double base = pos.y + fe.ascent;
        cairo_move_to(cr, pos.x, base);
        cairo_show_text(cr, text);
        if (f.decoration & litehtml::font_decoration_underline) {
            cairo_set_line_width(cr, 1);
            // A stroke is centred on its path, so the half pixel makes a line of width 1 fill one
            // whole row: a baseline of 20.3 gives a path at 21.5, which covers 21 to 22 without
            // blur.
            cairo_move_to(cr, pos.x, std::floor(base) + 1.5);
            cairo_line_to(cr, pos.x + pos.width, std::floor(base) + 1.5);
            cairo_stroke(cr);
        }
    }
    // 96 pixels to 72 points, cut down to a whole number: 12pt gives 16, 10pt gives 13.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override
    {
        SetColor(cr, marker.color);
        const litehtml::position& p = marker.pos;
        // The disc sits in the middle of the marker box with a third of its width as radius: a box
        // 6 wide gives a radius of 2.
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 3.0, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // Finds a picture by its source text, loading it on first use. The surface stays owned by
    // m_images, so callers must not destroy it; null means there is no picture to show.
    cairo_surface_t* Image(const std::string& src)
    {
        auto it = m_images.find(src);
        if (it != m_images.end())
            return it->second;
        cairo_surface_t* s = nullptr;
        // Only local pictures next to the page, as PNG; nothing is fetched from the network.
        if (!baseFolder.empty() && src.find("://") == std::string::npos && src.find("..") == std::string::npos &&
            !src.empty() && src[0] != '/') {
            std::string path = baseFolder + "/" + src;
            // Pages may name pictures with Windows separators: img\a.png under /home/u is opened
            // as /home/u/img/a.png.
            for (char& c : path)
                if (c == '\\')
                    c = '/';
            s = GdiCairoPngFromFile(path.c_str());
        }
        // A failed load is stored as null too, so a missing picture is not looked for again at
        // each layout and paint.
        m_images[src] = s;
        return s;
    }
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) override
    {
        if (src)
            Image(src);
    }
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) override
    {
        cairo_surface_t* s = src ? Image(src) : nullptr;
        sz.width = s ? cairo_image_surface_get_width(s) : 0;
        sz.height = s ? cairo_image_surface_get_height(s) : 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override
    {
        // The clip stays on the context until it is restored; without the save and restore pair it
        // would also cut whatever is drawn next.
        cairo_save(cr);
        cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        cairo_clip(cr);
        // The colour goes down first and the picture over it, so the colour shows through the
        // picture's transparent parts.
        if (bg.color.alpha) {
            SetColor(cr, bg.color);
            cairo_paint(cr);
        }
        if (!bg.image.empty())
            if (cairo_surface_t* s = Image(bg.image)) {
                cairo_set_source_surface(cr, s, bg.position_x, bg.position_y);
                cairo_paint(cr);
            }
        cairo_restore(cr);
    }
    // Draws one straight border edge. The coordinates are those of the middle of the line, as
    // cairo spreads the width evenly to both sides.
    void Side(const litehtml::border& b, double x1, double y1, double x2, double y2)
    {
        if (b.width <= 0 || b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden)
            return;
        SetColor(cr, b.color);
        cairo_set_line_width(cr, b.width);
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_stroke(cr);
    }
    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p, bool) override
    {
        double l = p.x, t = p.y, r = p.x + p.width, btm = p.y + p.height;
        // Each edge is moved inwards by half its width to stay inside the box: a top border 2 wide
        // on a box at y 10 is drawn at 11 and covers 10 to 12.
        Side(b.top, l, t + b.top.width / 2.0, r, t + b.top.width / 2.0);
        Side(b.bottom, l, btm - b.bottom.width / 2.0, r, btm - b.bottom.width / 2.0);
        Side(b.left, l + b.left.width / 2.0, t, l + b.left.width / 2.0, btm);
        Side(b.right, r - b.right.width / 2.0, t, r - b.right.width / 2.0, btm);
    }
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        for (char& c : text) {
            // The cast to unsigned char is needed because toupper and tolower are undefined for
            // negative values, which bytes of UTF-8 text can be where char is signed. Other
            // transforms leave the text as it is.
            if (tt == litehtml::text_transform_uppercase)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            else if (tt == litehtml::text_transform_lowercase)
                c = char(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override
    {
        client.x = 0;
        client.y = 0;
        client.width = width;
        client.height = height;
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        // Null tells litehtml to create its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        // Media queries see the viewport given to Build, on a colour screen whose 96 dpi agrees
        // with pt_to_px.
        media.type = litehtml::media_type_screen;
        media.width = width;
        media.height = height;
        media.device_width = 1920;
        media.device_height = 1080;
        media.color = 8;
        media.color_index = 0;
        media.monochrome = 0;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture = "";
    }

private:
    cairo_surface_t* m_scratch;
    cairo_t* m_measure;
    std::map<std::string, cairo_surface_t*> m_images;
};

} // namespace

// What one layout keeps between calls. Members are destroyed from last to first, so the document
// goes before the container and the context it was created with; keep it declared after them.
struct PageLayout::Context {
    litehtml::context context;
    Container container;
    litehtml::document::ptr document;
    std::vector<NodePtr> nodes;
};

PageLayout::PageLayout() : m_context(std::make_unique<Context>())
{
    m_context->context.load_master_stylesheet(kMasterCss);
}

// Defined here because unique_ptr can destroy Context only where that type is complete.
PageLayout::~PageLayout() = default;

void PageLayout::Build(const NodePtr& document, int width, int height, const std::string& baseFolder)
{
    Context& c = *m_context;
    // The old document goes first, since it was created with the container and matches the node
    // list that are both about to change.
    c.document.reset();
    c.container.width = width;
    c.container.height = height;
    c.container.baseFolder = baseFolder;
    std::string html = SerializeForLayout(document, c.nodes);
    c.document = litehtml::document::createFromUTF8(html.c_str(), &c.container, &c.context);
    // A viewport without width is laid out at one pixel, while get_client_rect goes on reporting
    // the width as given.
    if (c.document)
        c.document->render(width > 0 ? width : 1);
}

void PageLayout::Paint(uint32_t* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The surface wraps the caller's memory without copying. ARGB32 is one 32-bit word a pixel,
    // which lies in memory as B, G, R, A on a little-endian machine, and rows are width * 4 bytes
    // apart.
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                             CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (m_context->document) {
        // Container draws through this member and ignores the handle passed to draw. It is cleared
        // straight afterwards because the context is destroyed below.
        m_context->container.cr = cr;
        litehtml::position clip(0, 0, width, height);
        m_context->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
        m_context->container.cr = nullptr;
    }
    cairo_destroy(cr);
    // Flushing makes cairo finish its pending writes to the caller's pixels before they are read.
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
}

NodePtr PageLayout::ElementAt(int x, int y) const
{
    const Context& c = *m_context;
    if (!c.document || !c.document->root())
        return nullptr;
    // The point is passed as both document and client coordinates, which are the same here because
    // the page is drawn at offset 0, 0.
    litehtml::element::ptr e = c.document->root()->get_element_by_point(x, y, x, y);
    // The box hit may carry no index of its own, so the search climbs to the nearest one that has
    // an index within the node list. If none has, the answer is null.
    for (; e; e = e->parent()) {
        const litehtml::tchar_t* index = e->get_attr("data-qvnode");
        if (index) {
            size_t i = size_t(std::strtoul(index, nullptr, 10));
            if (i < c.nodes.size())
                return c.nodes[i];
        }
    }
    return nullptr;
}

} // namespace qvhtml
