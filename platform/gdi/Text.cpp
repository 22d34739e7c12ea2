// Fonts through fontconfig and FreeType, text drawn with cairo; GDI's metrics and layout rules.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/ShapePath.inl"
#include "platform/gdi/TextLayout.inl"
#include "platform/win/Utf.h"

#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

namespace qv::gdi {

namespace {

std::u16string_view view(LPCWSTR s, int c)
{
    if (!s)
        return {};
    if (c < 0) {
        size_t n = 0;
        while (s[n])
            ++n;
        return std::u16string_view(s, n);
    }
    return std::u16string_view(s, static_cast<size_t>(c));
}

// Widths beyond this many times the normal one are drawn as filled outlines.
constexpr double kMaxRasterStretch = 8.0;

// The font options of a run of text (made once for each kind of antialiasing, under the GDI lock).
cairo_font_options_t* textOptions(const TextFont& tf)
{
    static cairo_font_options_t* options[2] = {};
    const bool aliased = tf.lf.lfQuality == NONANTIALIASED_QUALITY;
    cairo_font_options_t*& o = options[aliased ? 1 : 0];
    if (!o) {
        o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_FULL);
        cairo_font_options_set_antialias(o, aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    }
    return o;
}

// Face, size (xx by yy device units) and options of the text cr draws next.
void setFont(cairo_t* cr, cairo_font_face_t* face, double xx, double yy, const cairo_font_options_t* options)
{
    cairo_set_font_face(cr, face);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, xx, yy);
    cairo_set_font_matrix(cr, &m);
    cairo_set_font_options(cr, options);
}

void setFont(cairo_t* cr, const TextFont& tf, FaceEntry* face)
{
    setFont(cr, drawingFace(face, tf.lf), tf.sized->ppem * tf.xscale, tf.sized->ppem, textOptions(tf));
}

// The glyphs' outlines of laid-out text with its baseline start at device (ox, oy), added to the
// DC's open path.
void appendTextOutlines(Dc& dc, const TextFont& tf, const Laid& l, double ox, double oy)
{
    // An unbounded surface: cairo leaves out the glyphs that fall far outside its target's
    // extents, and a pixel's image kept only text at the device's origin.
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, ox, oy);
    cairo_rotate(cr, -tf.escapement);
    for (const LaidRun& r : l.runs) {
        FaceEntry* face = r.face;
        std::vector<cairo_glyph_t> run;
        for (size_t i = r.glyph0; i < r.glyph1; ++i) {
            FT_UInt index = l.glyphs[i].index < FT_UInt(face->ft->num_glyphs) ? l.glyphs[i].index : 0;
            run.push_back(cairo_glyph_t{index, l.glyphs[i].x, l.glyphs[i].y});
        }
        setFont(cr, tf, face);
        cairo_glyph_path(cr, run.data(), static_cast<int>(run.size()));
    }
    // In the context's own space, which is the DC's device space.
    cairo_identity_matrix(cr);
    cairo_path_t* path = cairo_copy_path(cr);
    if (path && path->status == CAIRO_STATUS_SUCCESS) {
        auto add = [&](double x, double y, BYTE type) {
            dc.path.pts.push_back(POINT{dround(x), dround(y)});
            dc.path.types.push_back(type);
        };
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO: add(d[1].point.x, d[1].point.y, PT_MOVETO); break;
            case CAIRO_PATH_LINE_TO: add(d[1].point.x, d[1].point.y, PT_LINETO); break;
            case CAIRO_PATH_CURVE_TO:
                for (int k = 1; k <= 3; ++k)
                    add(d[k].point.x, d[k].point.y, PT_BEZIERTO);
                break;
            case CAIRO_PATH_CLOSE_PATH:
                if (!dc.path.types.empty())
                    dc.path.types.back() |= PT_CLOSEFIGURE;
                break;
            }
        }
    }
    if (path)
        cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The code points of `s` last to first, each surrogate pair kept whole.
std::u16string reversedCodePoints(std::u16string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t end = s.size(); end > 0;) {
        size_t start = end - 1;
        if (start > 0 && s[start] >= 0xDC00 && s[start] < 0xE000 && s[start - 1] >= 0xD800 && s[start - 1] < 0xDC00)
            --start;
        out.append(s.substr(start, end - start));
        end = start;
    }
    return out;
}

// Whether every character of a cluster has a property.
bool allAre(std::u16string_view text, const LaidRun::Cluster& c, UProperty property)
{
    for (size_t u = c.unit0; u < c.unit1; ++u)
        if (!u_hasBinaryProperty(UChar32(text[u]), property))
            return false;
    return true;
}

// Shaped glyphs are not the characters' own: the PDF is told which text each cluster shows. The
// clusters go in glyph (visual) order, as text extraction reads a page and as other programs'
// PDFs give right-to-left words. A right-to-left cluster of several characters (a letter and
// its marks, a ligature) is given in that order too: readers share the cluster's width among
// its characters left to right and then read the line from the right, so logical order would
// come back with the marks before their letter and a lam-alef as alef-lam.
//
// A word with glyphs off the baseline or several to a cluster (harakat, small high marks,
// niqqud) or with an invisible joiner (ZWNJ, drawn as a space of no advance) is given as one
// cluster: readers place a cluster's text where its first glyph stands, end it at its last
// glyph's own advance and cut the word where that leaves the line or runs back over it, so a
// mark drawn first took its letter onto a line of its own and a joiner cut its word. The
// word's glyphs go first the leftmost and last the rightmost of its visible ones on the
// baseline, the rest between; `run` is reordered so.
void textClusters(const LaidRun& r, std::u16string_view text, std::vector<cairo_glyph_t>& run,
                  std::vector<cairo_text_cluster_t>& clusters, std::string& utf8)
{
    auto textOf = [&](const LaidRun::Cluster& c) {
        std::u16string_view units = text.substr(c.unit0, c.unit1 - c.unit0);
        return qvwin::ToUtf8(r.rtl ? reversedCodePoints(units) : std::u16string(units));
    };
    auto all = [&](const LaidRun::Cluster& c, UProperty property) { return allAre(text, c, property); };
    std::vector<cairo_glyph_t> ordered;
    ordered.reserve(run.size());
    // Per glyph of a word: not to open or close it (an invisible one), then how far off the
    // baseline it stands.
    std::vector<std::pair<bool, double>> rank;
    size_t g = 0;
    for (size_t k = 0; k < r.clusters.size();) {
        // A word: the clusters up to the next blank one.
        size_t end = k;
        bool whole = false;
        rank.clear();
        while (end < r.clusters.size() && !all(r.clusters[end], UCHAR_WHITE_SPACE)) {
            const LaidRun::Cluster& c = r.clusters[end];
            const bool invisible = all(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
            whole = whole || c.glyphs > 1 || invisible;
            for (int i = 0; i < c.glyphs; ++i) {
                const double off = std::abs(run[g + rank.size()].y);
                whole = whole || off != 0;
                rank.emplace_back(invisible, off);
            }
            ++end;
        }
        if (!whole) {
            for (const size_t stop = std::max(end, k + 1); k < stop; ++k) {
                const std::string part = textOf(r.clusters[k]);
                clusters.push_back(cairo_text_cluster_t{int(part.size()), r.clusters[k].glyphs});
                utf8 += part;
                for (int i = 0; i < r.clusters[k].glyphs; ++i)
                    ordered.push_back(run[g++]);
            }
            continue;
        }
        std::string part;
        for (; k < end; ++k)
            part += textOf(r.clusters[k]);
        size_t first = 0, last = 0;
        for (size_t i = 1; i < rank.size(); ++i) {
            if (rank[i] < rank[first] || (rank[i] == rank[first] && run[g + i].x < run[g + first].x))
                first = i;
            if (rank[i] < rank[last] || (rank[i] == rank[last] && run[g + i].x > run[g + last].x))
                last = i;
        }
        ordered.push_back(run[g + first]);
        for (size_t i = 0; i < rank.size(); ++i)
            if (i != first && i != last)
                ordered.push_back(run[g + i]);
        if (last != first)
            ordered.push_back(run[g + last]);
        clusters.push_back(cairo_text_cluster_t{int(part.size()), int(rank.size())});
        utf8 += part;
        g += rank.size();
    }
    run.swap(ordered);
}

} // namespace

// Consecutive texts on a PDF page that share face, size and colour go to cairo as one run of
// glyphs at absolute positions: cairo's page output costs by the drawing operation (the analysis
// of each one's extents, its recording, its text operators), and a spreadsheet page draws
// hundreds of cells. Only text that its clip leaves whole is held, and it is drawn unclipped,
// as cairo would have drawn it alone: cairo drops a clip that holds an operation's extents, and
// keeps one that cuts into them.
namespace {

// Rooms of glyph runs drawn, for the next texts held: a page holds its cells' texts as one run,
// drawn on its part's output thread, and the room comes back from there (its first use would
// fault its memory in anew on every page).
// The drawing thread's own room is one no other thread touches: the text held for a page is
// gathered there, where its lines stay in the drawing core's cache, and copied in one go into a
// room of its own when the page goes to be shown (stored glyph by glyph into a room another
// core's cache held, each line's fetch stalled the drawing).
struct GlyphRooms {
    std::mutex lock;
    std::vector<std::vector<cairo_glyph_t>> kept;
    std::vector<cairo_glyph_t> drawing;
    bool drawingLent = false;
};

GlyphRooms& glyphRooms()
{
    static auto* rooms = new GlyphRooms;
    return *rooms;
}

std::vector<cairo_glyph_t> roomForGlyphs()
{
    GlyphRooms& rooms = glyphRooms();
    std::lock_guard g(rooms.lock);
    if (rooms.kept.empty())
        return {};
    std::vector<cairo_glyph_t> room = std::move(rooms.kept.back());
    rooms.kept.pop_back();
    return room;
}

// The drawing room when no held text has it (`own` says so), else a kept room.
std::vector<cairo_glyph_t> roomForHeldText(bool& own)
{
    GlyphRooms& rooms = glyphRooms();
    {
        std::lock_guard g(rooms.lock);
        own = !rooms.drawingLent;
        if (own) {
            rooms.drawingLent = true;
            return std::move(rooms.drawing);
        }
    }
    return roomForGlyphs();
}

void giveBackDrawingRoom(std::vector<cairo_glyph_t>& glyphs)
{
    glyphs.clear();
    GlyphRooms& rooms = glyphRooms();
    std::lock_guard g(rooms.lock);
    rooms.drawing = std::move(glyphs);
    rooms.drawingLent = false;
}

// A page's worth is kept, not the room of an odd huge run; as many as the pages that may wait
// on the parts' output threads at once.
void keepRoom(std::vector<cairo_glyph_t>& glyphs)
{
    constexpr size_t kKeptGlyphs = size_t(1) << 16, kKeptRooms = 16;
    if (glyphs.capacity() == 0 || glyphs.capacity() > kKeptGlyphs)
        return;
    glyphs.clear();
    GlyphRooms& rooms = glyphRooms();
    std::lock_guard g(rooms.lock);
    if (rooms.kept.size() < kKeptRooms)
        rooms.kept.push_back(std::move(glyphs));
}

} // namespace

struct PendingText {
    cairo_surface_t* surface = nullptr;
    cairo_font_face_t* face = nullptr; // referenced while held
    cairo_font_options_t* options = nullptr;
    double xx = 0, yy = 0; // font matrix
    COLORREF color = 0;
    std::vector<cairo_glyph_t> glyphs;
    bool drawingRoom = false; // `glyphs` is the drawing room

    ~PendingText()
    {
        cairo_font_face_destroy(face);
        if (drawingRoom)
            giveBackDrawingRoom(glyphs);
        else
            keepRoom(glyphs);
    }
    bool sameAs(cairo_surface_t* s, cairo_font_face_t* f, cairo_font_options_t* o, double x, double y, COLORREF c) const
    {
        return s == surface && f == face && o == options && x == xx && y == yy && c == color;
    }
};

void PendingTextDeleter::operator()(PendingText* p) const { delete p; }

namespace {

// Brings the glyph room's next lines into this core's cache for writing. The room was last read
// on a part's output thread (another core's cache holds its lines): stored glyph by glyph, each
// line's fetch stalled the drawing thread, and the next locked instruction (the GDI lock's
// release) waited for them too. Asked for ahead of the stores, the fetches overlap. On a
// processor without the instruction it is a no-op. (The compiler's own prefetch reads unless
// the whole program is built for such processors.)
void prefetchForWriting(const void* from, size_t bytes)
{
    const uintptr_t end = reinterpret_cast<uintptr_t>(from) + bytes;
    for (uintptr_t line = reinterpret_cast<uintptr_t>(from) & ~uintptr_t(63); line < end; line += 64) {
#if defined(__x86_64__)
        asm volatile("prefetchw %0" : : "m"(*reinterpret_cast<const char*>(line)));
#else
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1, 3);
#endif
    }
}

// How many glyphs the last page's held text had when it went to be drawn with its page (under
// the GDI lock): the next page's run is given that room at once, not grown glyph by glyph.
size_t g_glyphsTaken = 0;

// Whether a clip rectangle holds the extents cairo gives the glyphs of laid-out text at (ox, oy),
// with room to spare: their origins' box widened on every side by the larger of the font's
// widest advance and its line height, and rounded out to whole points.
bool clipHolds(const RECT& clip, const Laid& l, double xx, double yy, double ox, double oy)
{
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, pad = 0;
    bool first = true;
    for (const LaidRun& r : l.runs) {
        const FT_Face ft = r.face->ft;
        if (!ft->units_per_EM || !ft->max_advance_width || !ft->height)
            return false; // cairo measures such a font's glyphs one by one
        pad = std::max(pad, double(std::max<long>(ft->max_advance_width, ft->height)) / ft->units_per_EM);
        for (size_t i = r.glyph0; i < r.glyph1; ++i) {
            const double x = ox + l.glyphs[i].x, y = oy + l.glyphs[i].y;
            x0 = first ? x : std::min(x0, x);
            x1 = first ? x : std::max(x1, x);
            y0 = first ? y : std::min(y0, y);
            y1 = first ? y : std::max(y1, y);
            first = false;
        }
    }
    if (first)
        return true;
    // A point is 600 / 72 device pixels; the rest is margin.
    pad = pad * std::max(xx, yy) * 1.25 + 16;
    return x0 - pad >= clip.left && x1 + pad <= clip.right && y0 - pad >= clip.top && y1 + pad <= clip.bottom;
}

// Whether some character of the text is drawn with ink. Cairo leaves out a drawing of blank
// glyphs alone (a run of spaces), and it must stay out, not go into the page with others.
bool showsInk(std::u16string_view text)
{
    for (size_t i = 0; i < text.size();) {
        if (text[i] > 0x20 && text[i] < 0x7F)
            return true; // printable ASCII, graphic as ICU has it
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (u_isgraph(c))
            return true;
    }
    return false;
}

// How far (device pixels) a held glyph may stand from its laid-out place to follow on from the
// one before it: a twelfth of a point at 600 dpi, under what print shows.
constexpr double kGlyphSnap = 0.5;

// The glyph's unhinted advance in font units; -1 when the font has none for it.
int32_t advanceUnits(FaceEntry& face, FT_UInt index)
{
    std::vector<int32_t>& known = face.advanceUnits;
    if (index >= known.size()) {
        if (index >= FT_UInt(std::max<FT_Long>(face.ft->num_glyphs, 0)))
            return -1;
        known.assign(size_t(face.ft->num_glyphs), -2);
    }
    if (known[index] == -2) {
        FT_Fixed units = 0;
        known[index] = FT_Get_Advance(face.ft, index, FT_LOAD_NO_SCALE, &units) == 0 && units >= 0 &&
                               units <= INT32_MAX
                           ? int32_t(units)
                           : -1;
    }
    return known[index];
}

// Adds `count` glyphs of one face to the text the DC holds for its page (`page`), in a held run
// of their face, size and colour; next() gives each glyph's index and place in turn.
template <class Next>
void holdRun(Dc& dc, cairo_surface_t* page, const TextFont& tf, FaceEntry* face, size_t count, Next next)
{
    const double xx = tf.sized->ppem * tf.xscale, yy = tf.sized->ppem;
    const COLORREF color = resolveColor(dc, dc.st.textColor);
    cairo_font_options_t* options = textOptions(tf);
    cairo_font_face_t* cf = drawingFace(face, tf.lf);
    if (!dc.pendingText || !dc.pendingText->sameAs(page, cf, options, xx, yy, color)) {
        flushPendingText(dc);
        auto held = std::make_unique<PendingText>();
        held->surface = page;
        held->face = cairo_font_face_reference(cf);
        held->options = options;
        held->xx = xx;
        held->yy = yy;
        held->color = color;
        held->glyphs = roomForHeldText(held->drawingRoom);
        if (held->glyphs.capacity() < g_glyphsTaken)
            held->glyphs.reserve(std::min<size_t>(g_glyphsTaken + g_glyphsTaken / 8, size_t(1) << 16));
        dc.pendingText.reset(held.release());
    }
    std::vector<cairo_glyph_t>& run = dc.pendingText->glyphs;
    // A few cells' glyphs ahead of the stores, within the room the run has.
    constexpr size_t kAhead = 256;
    const size_t ahead = run.size() + kAhead;
    if (run.size() == 0 && run.capacity() > 0)
        prefetchForWriting(run.data(), std::min(run.capacity(), kAhead) * sizeof(cairo_glyph_t));
    if (ahead < run.capacity())
        prefetchForWriting(run.data() + ahead, std::min(count, run.capacity() - ahead) * sizeof(cairo_glyph_t));
    const FT_Face ft = face->ft;
    const double perUnit = ft->units_per_EM ? xx / ft->units_per_EM : 0;
    // Where the glyph before ends by the font's own advance: cairo writes a glyph that stands
    // there with no move of its own, and one a whole-pixel advance placed apart with a
    // number (formatted, written and read again) each. A glyph within half a device pixel
    // of that end goes there instead.
    bool follows = false;
    double endX = 0, lastY = 0;
    // Stored field by field in place: a glyph built on the stack and copied in was read back
    // whole before its parts' stores had landed, and waited for them.
    const size_t first = run.size();
    run.resize(first + count);
    cairo_glyph_t* out = run.data() + first;
    for (size_t i = 0; i < count; ++i) {
        FT_UInt laid = 0;
        double x = 0, y = 0;
        next(laid, x, y);
        // Glyph indices past the font's end (from ETO_GLYPH_INDEX callers) draw as the missing glyph.
        const FT_UInt index = laid < FT_UInt(ft->num_glyphs) ? laid : 0;
        if (follows && y == lastY && std::abs(endX - x) <= kGlyphSnap)
            x = endX;
        const int32_t advance = advanceUnits(*face, index);
        follows = perUnit > 0 && advance >= 0;
        endX = x + double(advance) * perUnit;
        lastY = y;
        out[i].index = index;
        out[i].x = x;
        out[i].y = y;
    }
}

// Whether held text of the DC's font may go on its page as it is: it draws plain glyphs, level,
// with some ink; `page` is the page, null when the DC draws elsewhere.
bool mayHold(const Dc& dc, const TextFont& tf, std::u16string_view text, bool opaqueCell, bool glyphIndex,
             cairo_surface_t*& page)
{
    page = dc.bitmap() ? nullptr : printPage(dc);
    return page && !opaqueCell && !glyphIndex && tf.escapement == 0 && !tf.lf.lfUnderline && !tf.lf.lfStrikeOut &&
           tf.xscale <= kMaxRasterStretch && showsInk(text);
}

// A face that cairo cannot draw into a part of a job as it draws it into the whole keeps the job
// in one part.
void keepInOnePartFor(const Dc& dc, const TextFont& tf, FaceEntry* face)
{
    const FT_Face ft = face->ft;
    if (drawingFace(face, tf.lf) != face->cairo || !FT_IS_SFNT(ft) || !FT_IS_SCALABLE(ft) || FT_HAS_COLOR(ft))
        keepPrintInOnePart(dc);
}

// Holds the text back when it is plain glyphs on a PDF page; false when it must be drawn now.
bool holdText(Dc& dc, const TextFont& tf, const Laid& l, std::u16string_view text, double ox, double oy,
              bool opaqueCell, bool glyphIndex)
{
    cairo_surface_t* page = nullptr;
    if (!mayHold(dc, tf, text, opaqueCell, glyphIndex, page))
        return false;
    for (const LaidRun& r : l.runs)
        if (r.shaped && !text.empty())
            return false;
    const double xx = tf.sized->ppem * tf.xscale, yy = tf.sized->ppem;
    if (dc.st.clip && !(dc.st.clip->rects.size() == 1 && clipHolds(dc.st.clip->rects[0], l, xx, yy, ox, oy)))
        return false;
    for (const LaidRun& r : l.runs) {
        size_t i = r.glyph0;
        holdRun(dc, page, tf, r.face, r.glyph1 - r.glyph0, [&](FT_UInt& index, double& x, double& y) {
            index = l.glyphs[i].index;
            x = ox + l.glyphs[i].x;
            y = oy + l.glyphs[i].y;
            ++i;
        });
    }
    return true;
}

std::atomic<bool> g_layOutEveryText{false};

// Unclipped text of one face at the DC's place, left-aligned, level, with the font's own
// advances, on a PDF page (nearly every cell of a printed sheet): held glyph by glyph as it is
// laid out, with the places layoutText and ExtTextOutW would give it, and none of their work
// for text that a layout keeps (its advances, runs, width). False, having done nothing, for
// any other text.
bool holdPlainText(Dc& dc, const Affine& a, const TextFont& tf, std::u16string_view s, int x, int y, UINT options,
                   const RECT* lprect, const INT* lpDx, bool rtl)
{
    const DcState& st = dc.st;
    if (lpDx || (options & ETO_GLYPH_INDEX) || (lprect && (options & (ETO_OPAQUE | ETO_CLIPPED))) || dc.emf ||
        dc.path.open || st.clip || (st.textAlign & (TA_UPDATECP | TA_CENTER | TA_RIGHT)) ||
        g_layOutEveryText.load(std::memory_order_relaxed))
        return false;
    const XFORM& w = st.world;
    if (st.graphicsMode == GM_ADVANCED && w.eM11 * w.eM22 - w.eM12 * w.eM21 > 0 &&
        (w.eM12 != 0 || w.eM21 != 0 || w.eM11 < 0))
        return false; // a turning world transform turns the text
    cairo_surface_t* page = nullptr;
    if (std::signbit(tf.escapement) ||
        !mayHold(dc, tf, s, st.bkMode == OPAQUE && !(options & ETO_OPAQUE), false, page))
        return false;
    FaceEntry* face = plainTextFace(tf, s, rtl);
    if (!face)
        return false;
    // ExtTextOutW's place of level text, left-aligned: its reference point in whole device
    // pixels, moved down to the baseline.
    double rx = x, ry = y;
    a.apply(rx, ry);
    rx = std::round(rx);
    ry = std::round(ry);
    const double ux = 1.0, uy = -0.0, vx = 0.0, vy = 1.0, shift = 0;
    const UINT v = st.textAlign & TA_BASELINE;
    const double down = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -tf.sized->descent : tf.sized->ascent;
    const double ox = rx + ux * shift + vx * down, oy = ry + uy * shift + vy * down;
    // layoutText's pen, advance by advance.
    const double extra = st.charExtra * tf.sx;
    const double breakEach = st.breakCount > 0 ? double(st.breakExtra) * tf.sx / st.breakCount : 0;
    keepInOnePartFor(dc, tf, face);
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++count)
        i += (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) ? 2 : 1;
    size_t at = 0;
    double pen = 0;
    holdRun(dc, page, tf, face, count, [&](FT_UInt& index, double& gx, double& gy) {
        size_t units = 1;
        const uint32_t cp = codePointAt(s, at, units);
        const Glyph& g = glyphOf(*tf.sized, cp, tf.symbols);
        index = g.index;
        gx = ox + pen;
        gy = oy + 0.0;
        double adv = (tf.xscale == 1 ? double(g.advance) : std::round(g.advance * tf.xscale)) + extra;
        if (cp == 0x20)
            adv += breakEach;
        pen += adv;
        at += units;
    });
    return true;
}

} // namespace

void showPendingText(const PendingText& held)
{
    cairo_t* cr = cairo_create(held.surface);
    setSource(cr, held.color);
    setFont(cr, held.face, held.xx, held.yy, held.options);
    cairo_show_glyphs(cr, held.glyphs.data(), static_cast<int>(held.glyphs.size()));
    cairo_destroy(cr);
}

std::unique_ptr<PendingText, PendingTextDeleter> takePendingText(const Dc& dc)
{
    std::unique_ptr<PendingText, PendingTextDeleter> held = std::move(dc.pendingText);
    if (!held || held->glyphs.empty() || held->surface != printPage(dc))
        return nullptr;
    g_glyphsTaken = held->glyphs.size();
    if (held->drawingRoom) {
        std::vector<cairo_glyph_t> own = roomForGlyphs();
        own.assign(held->glyphs.begin(), held->glyphs.end());
        std::swap(own, held->glyphs);
        held->drawingRoom = false;
        giveBackDrawingRoom(own);
    }
    return held;
}

void flushPendingText(const Dc& dc)
{
    std::unique_ptr<PendingText, PendingTextDeleter> held = std::move(dc.pendingText);
    if (!held || held->glyphs.empty() || held->surface != printTarget(dc))
        return;
    showPendingText(*held);
}

void dropPendingText(const Dc& dc) { dc.pendingText.reset(); }

// Draws laid-out text with its baseline start at device (ox, oy); glyphIndex: the text holds
// glyph indices (ETO_GLYPH_INDEX).
void drawText(Dc& dc, const TextFont& tf, const Laid& l, std::u16string_view text, double ox, double oy,
              bool opaqueCell, bool glyphIndex)
{
    // Between BeginPath and EndPath text adds its glyphs' outlines to the path and draws nothing,
    // as on Windows (a filled path of text: a shadow, outlined letters).
    if (dc.path.open) {
        appendTextOutlines(dc, tf, l, ox, oy);
        return;
    }
    if (printPage(dc) && tf.xscale <= kMaxRasterStretch) {
        for (const LaidRun& r : l.runs) {
            const FT_Face ft = r.face->ft;
            if ((r.shaped && !text.empty()) || drawingFace(r.face, tf.lf) != r.face->cairo || !FT_IS_SFNT(ft) ||
                !FT_IS_SCALABLE(ft) || FT_HAS_COLOR(ft)) {
                keepPrintInOnePart(dc);
                break;
            }
        }
    }
    if (holdText(dc, tf, l, text, ox, oy, opaqueCell, glyphIndex))
        return;
    Painter p(dc, false);
    if (!p)
        return;
    cairo_t* cr = p.cr();
    cairo_translate(cr, ox, oy);
    cairo_rotate(cr, -tf.escapement);
    const Sized& s = *tf.sized;
    if (opaqueCell) {
        setSource(cr, resolveColor(dc, dc.st.bkColor));
        cairo_rectangle(cr, 0, -s.ascent, l.width, s.height);
        cairo_fill(cr);
    }
    setSource(cr, resolveColor(dc, dc.st.textColor));
    // Kept from run to run (under the GDI lock): a page draws a run for each line.
    static std::vector<cairo_glyph_t> run;
    for (const LaidRun& r : l.runs) {
        FaceEntry* face = r.face;
        run.clear();
        // Glyph indices past the font's end (from ETO_GLYPH_INDEX callers) draw as the missing glyph.
        for (size_t i = r.glyph0; i < r.glyph1; ++i) {
            FT_UInt index = l.glyphs[i].index < FT_UInt(face->ft->num_glyphs) ? l.glyphs[i].index : 0;
            run.push_back(cairo_glyph_t{index, l.glyphs[i].x, l.glyphs[i].y});
        }
        setFont(cr, tf, face);
        if (tf.xscale > kMaxRasterStretch) {
            // FreeType fails to rasterise glyphs stretched this far, and cairo then marks the
            // whole target surface as failed, losing everything drawn on it afterwards. Filled
            // outlines keep any failure within this context.
            cairo_save(cr);
            cairo_set_antialias(cr, tf.lf.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE
                                                                             : CAIRO_ANTIALIAS_GRAY);
            cairo_glyph_path(cr, run.data(), static_cast<int>(run.size()));
            cairo_fill(cr);
            cairo_restore(cr);
        } else if (r.shaped && !text.empty()) {
            std::vector<cairo_text_cluster_t> clusters;
            std::string utf8;
            textClusters(r, text, run, clusters, utf8);
            cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), run.data(), int(run.size()), clusters.data(),
                                   int(clusters.size()), cairo_text_cluster_flags_t(0));
        } else {
            cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
        }
    }
    FaceEntry* f = s.face;
    if (tf.lf.lfUnderline) {
        double y = -double(f->underPos) * s.ppem / f->upem;
        double t = std::max(1.0, std::round(double(f->underSize) * s.ppem / f->upem));
        cairo_rectangle(cr, 0, std::round(y), l.width, t);
        cairo_fill(cr);
    }
    if (tf.lf.lfStrikeOut) {
        double y = -double(f->strikePos) * s.ppem / f->upem;
        double t = std::max(1.0, std::round(double(f->strikeSize) * s.ppem / f->upem));
        cairo_rectangle(cr, 0, std::round(y), l.width, t);
        cairo_fill(cr);
    }
}

} // namespace qv::gdi

using namespace qv::gdi;

BOOL GdiAddFontFileForTesting(const char* utf8Path)
{
    std::lock_guard g(lock());
    if (!utf8Path || !addApplicationFont(utf8Path))
        return FALSE;
    forgetTextLayouts();
    return TRUE;
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf)
{
    if (!lplf)
        return nullptr;
    auto f = std::make_unique<Font>();
    f->lf = *lplf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(addObject(std::move(f)));
}

HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                         DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName)
{
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic);
    lf.lfUnderline = static_cast<BYTE>(bUnderline);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    for (int i = 0; pszFaceName && pszFaceName[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = pszFaceName[i];
    return CreateFontIndirectW(&lf);
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT* lpDx)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || (c && !lpString))
        return FALSE;
    // Nothing below changes the DC's mapping: the font's size and the text's place share it.
    const Affine a = toDevice(dc->st);
    TextFont tf;
    if (!textFont(*dc, a, tf))
        return FALSE;
    std::u16string_view s(lpString ? lpString : u"", c);
    const bool rtl = (options & ETO_RTLREADING) || (dc->st.textAlign & TA_RTLREADING);
    if (holdPlainText(*dc, a, tf, s, x, y, options, lprect, lpDx, rtl))
        return TRUE;
    // Kept from call to call under the GDI lock (nothing below draws text through here again;
    // a call within one would lay out into a layout of its own).
    static Laid kept;
    static bool keptInUse = false;
    Laid own;
    Laid& l = keptInUse ? own : kept;
    const bool usesKept = &l == &kept;
    keptInUse = true;
    struct Release {
        bool& inUse;
        bool owner;
        ~Release()
        {
            if (owner)
                inUse = false;
        }
    } release{keptInUse, usesKept};
    layoutText(l, *dc, tf, s, lpDx, options & ETO_PDY, options & ETO_GLYPH_INDEX, rtl);
    if (dc->emf) {
        // Recorded with explicit advances so that playback lays the text out the same way. They
        // are the font's unhinted ones at the exact size: advances hinted at the recording
        // device's resolution would spread or squeeze the text played at another size.
        std::vector<INT> dx;
        if (!lpDx) {
            double pos = 0;
            for (size_t i = 0; i < s.size(); ++i) {
                const double end = pos + l.exactAdv[i];
                dx.push_back(tf.toLogX(end) - tf.toLogX(pos));
                pos = end;
            }
        }
        // The record is bounded by the text's cell, as GDI bounds the text it records: the
        // advances along the baseline, the ascent above it and the descent below.
        const INT* adv = lpDx ? lpDx : dx.data();
        double along = 0;
        for (UINT i = 0; i < c; ++i)
            along += adv[i * ((lpDx && (options & ETO_PDY)) ? 2 : 1)];
        double asc = tf.sized->ascent / tf.sy, desc = tf.sized->descent / tf.sy;
        UINT va = dc->st.textAlign & TA_BASELINE, ha = dc->st.textAlign & (TA_CENTER | TA_RIGHT);
        double base = va == TA_BASELINE ? 0 : va == TA_BOTTOM ? -desc : asc;
        double from = ha == TA_CENTER ? -along / 2 : ha == TA_RIGHT ? -along : 0;
        double cs = std::cos(tf.escapement), sn = std::sin(tf.escapement);
        POINT cell[4];
        const double corners[4][2] = {{from, base - asc}, {from + along, base - asc}, {from, base + desc},
                                      {from + along, base + desc}};
        for (int i = 0; i < 4; ++i) {
            double u = corners[i][0], v = corners[i][1];
            cell[i] = POINT{LONG(std::lround(x + u * cs + v * sn)), LONG(std::lround(y - u * sn + v * cs))};
        }
        emfText(*dc, x, y, options & ~(lpDx ? 0u : UINT(ETO_PDY)), lprect, lpString, c, adv, cell);
    }
    if (!dc->hasTarget())
        return TRUE;
    bool update = dc->st.textAlign & TA_UPDATECP;
    double rx = update ? dc->st.cur.x : x, ry = update ? dc->st.cur.y : y;
    a.apply(rx, ry);
    rx = std::round(rx);
    ry = std::round(ry);
    // A turning world transform turns the text with it (the baseline follows the logical x axis).
    const XFORM& w = dc->st.world;
    if (dc->st.graphicsMode == GM_ADVANCED && w.eM11 * w.eM22 - w.eM12 * w.eM21 > 0 &&
        (w.eM12 != 0 || w.eM21 != 0 || w.eM11 < 0))
        tf.escapement -= std::atan2(a.yx, a.xx);
    // Level text (nearly all) takes cos and sin of +0 exactly.
    const bool level = tf.escapement == 0 && !std::signbit(tf.escapement);
    double cs = level ? 1.0 : std::cos(tf.escapement), sn = level ? 0.0 : std::sin(tf.escapement);
    // Direction along the baseline and down the glyphs, in device space (y grows down).
    double ux = cs, uy = -sn, vx = sn, vy = cs;
    UINT h = dc->st.textAlign & (TA_CENTER | TA_RIGHT);
    double shift = h == TA_CENTER ? -l.width / 2 : h == TA_RIGHT ? -l.width : 0;
    UINT v = dc->st.textAlign & TA_BASELINE;
    double down = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -tf.sized->descent : tf.sized->ascent;
    double ox = rx + ux * shift + vx * down, oy = ry + uy * shift + vy * down;
    if (lprect && (options & ETO_OPAQUE)) {
        RECT d = deviceRect(*dc, *lprect);
        Painter p(*dc, false);
        if (p) {
            setSource(p.cr(), resolveColor(*dc, dc->st.bkColor));
            cairo_rectangle(p.cr(), d.left, d.top, d.right - d.left, d.bottom - d.top);
            cairo_fill(p.cr());
        }
    }
    if (options & ETO_CLIPPED && lprect) {
        RECT d = deviceRect(*dc, *lprect);
        std::optional<Region> saved = dc->st.clip;
        Region r = Region::fromRect(d.left, d.top, d.right, d.bottom);
        dc->st.clip = saved ? Region::combine(*saved, r, RGN_AND) : r;
        drawText(*dc, tf, l, s, ox, oy, dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE),
                 options & ETO_GLYPH_INDEX);
        dc->st.clip = saved;
    } else {
        drawText(*dc, tf, l, s, ox, oy, dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE),
                 options & ETO_GLYPH_INDEX);
    }
    if (update) {
        double w = l.width / tf.sx;
        dc->st.cur.x += dround((h == TA_RIGHT ? -w : h == TA_CENTER ? 0 : w));
    }
    return TRUE;
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    if (c < 0)
        return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !psizl || c < 0 || (c && !lpString) || !textFont(*dc, tf))
        return FALSE;
    // The extents' measurement, kept as they are: a span is measured again and again.
    const MeasuredText m = measureText(*dc, tf, std::u16string_view(lpString ? lpString : u"", size_t(c)),
                                       dc->st.textAlign & TA_RTLREADING);
    psizl->cx = m.cx;
    psizl->cy = m.cy;
    return TRUE;
}

BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit,
                                  LPINT lpnDx, LPSIZE lpSize)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpSize || cchString < 0 || (cchString && !lpszString) || !textFont(*dc, tf))
        return FALSE;
    std::u16string_view s(lpszString ? lpszString : u"", size_t(cchString));
    const MeasuredText m = measureText(*dc, tf, s, dc->st.textAlign & TA_RTLREADING);
    const int* ext = m.ext;
    const int n = int(s.size());
    int fit = 0;
    if (nMaxExtent < 0)
        fit = n;
    else
        while (fit < n && ext[fit] <= nMaxExtent)
            ++fit;
    if (lpnFit)
        *lpnFit = fit;
    if (lpnDx && n > 0)
        std::copy(ext, ext + (!lpnFit || nMaxExtent < 0 ? n : fit), lpnDx);
    lpSize->cx = m.cx;
    lpSize->cy = m.cy;
    return TRUE;
}

DWORD WINAPI GetCharacterPlacementW(HDC hdc, LPCWSTR lpString, int nCount, int nMexExtent, LPGCP_RESULTSW lpResults,
                                    DWORD dwFlags)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || nCount < 0 || (nCount && !lpString) || !textFont(*dc, tf))
        return 0;
    std::u16string_view s(lpString ? lpString : u"", size_t(nCount));
    // GCP_USEKERNING: the widths take the font's kerning pairs, which no other text call applies.
    Laid l = layoutText(*dc, tf, s, nullptr, false, false, dc->st.textAlign & TA_RTLREADING, dwFlags & GCP_USEKERNING);
    const size_t n = s.size();
    const bool reorder = (dwFlags & GCP_REORDER) && !l.visual.empty();
    std::vector<size_t> logicalAt(n); // visual place -> unit
    for (size_t i = 0; i < n; ++i)
        logicalAt[reorder ? size_t(l.visual[i]) : i] = i;
    std::vector<double> left(n);
    double x = 0;
    for (size_t k = 0; k < n; ++k) {
        left[logicalAt[k]] = x;
        x += l.adv[logicalAt[k]];
    }
    if (lpResults) {
        for (size_t k = 0; k < n; ++k) {
            const size_t i = logicalAt[k];
            if (lpResults->lpOrder)
                lpResults->lpOrder[i] = UINT(k);
            if (lpResults->lpDx)
                lpResults->lpDx[k] = tf.toLogX(left[i] + l.adv[i]) - tf.toLogX(left[i]);
            if (lpResults->lpCaretPos) {
                const bool rtl = reorder && !l.levels.empty() && (l.levels[i] & 1);
                lpResults->lpCaretPos[i] = tf.toLogX(rtl ? left[i] + l.adv[i] : left[i]);
            }
            if (lpResults->lpOutString)
                lpResults->lpOutString[k] = s[i];
        }
        if (lpResults->lpGlyphs) {
            const UINT room = lpResults->nGlyphs;
            UINT count = 0;
            for (; count < room && count < l.glyphs.size(); ++count)
                lpResults->lpGlyphs[count] = WCHAR(l.glyphs[count].index);
            lpResults->nGlyphs = count;
        }
        int fit = 0;
        double end = 0;
        for (size_t i = 0; i < n; ++i) {
            end += l.adv[i];
            if ((dwFlags & GCP_MAXEXTENT) && tf.toLogX(end) > nMexExtent)
                break;
            ++fit;
        }
        lpResults->nMaxFit = fit;
    }
    const int width = std::clamp(tf.toLogX(l.width), 0, 0xFFFF), height = std::clamp(tf.toLogY(tf.sized->height), 0, 0xFFFF);
    return DWORD(width) | (DWORD(height) << 16);
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    Font* font = nullptr;
    if (!dc || !lptm || !textFont(*dc, tf, &font))
        return FALSE;
    // textFont kept the size it found in the font: the metrics there are kept beside it.
    Font::SizedFor& memo = font->sizedFor;
    if (memo.metrics) {
        *lptm = memo.tm;
        return TRUE;
    }
    const Sized& s = *tf.sized;
    const FaceEntry& f = *s.face;
    TEXTMETRICW tm{};
    tm.tmHeight = tf.toLogY(s.height);
    tm.tmAscent = tf.toLogY(s.ascent);
    // Ascent and descent share the height: rounded apart in a coarse mapping mode they came to
    // one unit more than it, and lines stood a unit apart too far.
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = tf.toLogY(s.intLead);
    tm.tmExternalLeading = tf.toLogY(s.extLead);
    tm.tmAveCharWidth = tf.toLogX(s.ave * tf.xscale);
    tm.tmMaxCharWidth = tf.toLogX(s.maxw * tf.xscale);
    tm.tmWeight = tf.lf.lfWeight ? tf.lf.lfWeight : f.weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = dc->dpiX;
    tm.tmDigitizedAspectY = dc->dpiY;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = tf.lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = tf.lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = tf.lf.lfStrikeOut ? 1 : 0;
    // The low bit set means variable pitch (GDI's naming is the other way round).
    BYTE family = tf.lf.lfPitchAndFamily & 0xF0;
    if (!family)
        family = f.fixed ? FF_MODERN : f.panose.bSerifStyle >= 2 && f.panose.bSerifStyle <= 10 ? FF_ROMAN : FF_SWISS;
    tm.tmPitchAndFamily = static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | (f.fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = f.symbol ? SYMBOL_CHARSET : tf.lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : tf.lf.lfCharSet;
    memo.tm = tm;
    memo.metrics = true;
    *lptm = tm;
    return TRUE;
}

UINT WINAPI GetOutlineTextMetricsW(HDC hdc, UINT cjCopy, LPOUTLINETEXTMETRICW potm)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !textFont(*dc, tf))
        return 0;
    const Sized& s = *tf.sized;
    const FaceEntry& f = *s.face;
    std::u16string family = f.family, style = f.style, face = f.family + (style == u"Regular" ? u"" : u" " + style),
                   full = f.family + u" " + style;
    size_t base = sizeof(OUTLINETEXTMETRICW);
    size_t need = base + (family.size() + 1 + face.size() + 1 + style.size() + 1 + full.size() + 1) * 2;
    if (!potm)
        return static_cast<UINT>(need);
    if (cjCopy < need)
        return 0;
    std::vector<BYTE> buf(need, 0);
    OUTLINETEXTMETRICW o{};
    o.otmSize = static_cast<UINT>(need);
    GetTextMetricsW(hdc, &o.otmTextMetrics);
    o.otmPanoseNumber = f.panose;
    o.otmfsSelection = (tf.lf.lfItalic ? 1u : 0u) | (tf.lf.lfUnderline ? 2u : 0u) | (tf.lf.lfStrikeOut ? 16u : 0u) |
                       (f.weight >= FW_BOLD ? 32u : 0u);
    o.otmsCharSlopeRise = 1;
    o.otmsCharSlopeRun = 0;
    o.otmItalicAngle = 0;
    o.otmEMSquare = static_cast<UINT>(f.upem);
    auto ly = [&](int units) { return tf.toLogY(double(units) * s.ppem / f.upem); };
    auto lx = [&](int units) { return tf.toLogX(double(units) * s.ppem / f.upem); };
    o.otmAscent = ly(f.hheaAscent);
    o.otmDescent = ly(f.hheaDescent);
    o.otmLineGap = static_cast<UINT>(std::max(0, ly(f.lineGap)));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2));
    o.otmsCapEmHeight = os2 ? static_cast<UINT>(ly(os2->sCapHeight)) : 0;
    o.otmsXHeight = os2 ? static_cast<UINT>(ly(os2->sxHeight)) : 0;
    o.otmrcFontBox = RECT{lx(static_cast<int>(f.ft->bbox.xMin)), ly(static_cast<int>(f.ft->bbox.yMax)),
                          lx(static_cast<int>(f.ft->bbox.xMax)), ly(static_cast<int>(f.ft->bbox.yMin))};
    o.otmMacAscent = ly(f.hheaAscent);
    o.otmMacDescent = ly(f.hheaDescent);
    o.otmMacLineGap = static_cast<UINT>(std::max(0, ly(f.lineGap)));
    o.otmusMinimumPPEM = 9;
    if (os2) {
        o.otmptSubscriptSize = POINT{lx(os2->ySubscriptXSize), ly(os2->ySubscriptYSize)};
        o.otmptSubscriptOffset = POINT{lx(os2->ySubscriptXOffset), ly(os2->ySubscriptYOffset)};
        o.otmptSuperscriptSize = POINT{lx(os2->ySuperscriptXSize), ly(os2->ySuperscriptYSize)};
        o.otmptSuperscriptOffset = POINT{lx(os2->ySuperscriptXOffset), ly(os2->ySuperscriptYOffset)};
        o.otmfsType = os2->fsType;
    }
    o.otmsStrikeoutSize = static_cast<UINT>(ly(f.strikeSize));
    o.otmsStrikeoutPosition = ly(f.strikePos);
    o.otmsUnderscoreSize = ly(f.underSize);
    o.otmsUnderscorePosition = ly(f.underPos);
    size_t off = base;
    auto put = [&](const std::u16string& str, LPSTR& field) {
        field = reinterpret_cast<LPSTR>(off);
        std::memcpy(buf.data() + off, str.data(), str.size() * 2);
        off += (str.size() + 1) * 2;
    };
    put(family, o.otmpFamilyName);
    put(face, o.otmpFaceName);
    put(style, o.otmpStyleName);
    put(full, o.otmpFullName);
    std::memcpy(buf.data(), &o, sizeof o);
    std::memcpy(potm, buf.data(), need);
    return static_cast<UINT>(need);
}

BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpBuffer || iLast < iFirst || iLast > 0x10FFFF || !textFont(*dc, tf))
        return FALSE;
    for (UINT c = iFirst; c <= iLast; ++c)
        lpBuffer[c - iFirst] = tf.toLogX(std::round(glyphOf(*tf.sized, c, tf.symbols).advance * tf.xscale));
    return TRUE;
}

BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpABC || wLast < wFirst || wLast > 0x10FFFF || !textFont(*dc, tf))
        return FALSE;
    for (UINT c = wFirst; c <= wLast; ++c) {
        const Glyph& gl = glyphOf(*tf.sized, c, tf.symbols);
        ABC abc;
        abc.abcA = tf.toLogX(gl.a * tf.xscale);
        abc.abcB = static_cast<UINT>(std::max(0, tf.toLogX(gl.b * tf.xscale)));
        abc.abcC = tf.toLogX(gl.advance * tf.xscale) - abc.abcA - static_cast<int>(abc.abcB);
        lpABC[c - wFirst] = abc;
    }
    return TRUE;
}

namespace {

FIXED toFixed(double v)
{
    int32_t f = static_cast<int32_t>(std::lround(v * 65536.0));
    FIXED r;
    r.value = static_cast<SHORT>(f >> 16);
    r.fract = static_cast<WORD>(f & 0xFFFF);
    return r;
}

double fromFixed(FIXED f) { return f.value + f.fract / 65536.0; }

struct OutlineWriter {
    std::vector<BYTE> out;
    bool cubic;
    size_t polyStart = 0;
    size_t curveStart = SIZE_MAX;
    WORD curveType = 0;
    FT_Vector last{};
    double m[4];
    POINTFX fx(const FT_Vector* v) const
    {
        double x = v->x / 64.0, y = v->y / 64.0;
        return POINTFX{toFixed(m[0] * x + m[2] * y), toFixed(m[1] * x + m[3] * y)};
    }
    void appendPoint(const POINTFX& p)
    {
        const BYTE* b = reinterpret_cast<const BYTE*>(&p);
        out.insert(out.end(), b, b + sizeof p);
        auto* c = reinterpret_cast<TTPOLYCURVE*>(out.data() + curveStart);
        c->cpfx++;
    }
    void beginCurve(WORD type)
    {
        if (curveStart != SIZE_MAX && reinterpret_cast<TTPOLYCURVE*>(out.data() + curveStart)->wType == type)
            return;
        curveStart = out.size();
        TTPOLYCURVE c{type, 0, {}};
        const BYTE* b = reinterpret_cast<const BYTE*>(&c);
        out.insert(out.end(), b, b + offsetof(TTPOLYCURVE, apfx));
    }
    void closePoly()
    {
        if (polyStart < out.size()) {
            auto* h = reinterpret_cast<TTPOLYGONHEADER*>(out.data() + polyStart);
            h->cb = static_cast<DWORD>(out.size() - polyStart);
        }
    }
};

int moveFn(const FT_Vector* to, void* u)
{
    auto* w = static_cast<OutlineWriter*>(u);
    if (!w->out.empty())
        w->closePoly();
    w->polyStart = w->out.size();
    TTPOLYGONHEADER h{0, TT_POLYGON_TYPE, w->fx(to)};
    const BYTE* b = reinterpret_cast<const BYTE*>(&h);
    w->out.insert(w->out.end(), b, b + sizeof h);
    w->curveStart = SIZE_MAX;
    w->last = *to;
    return 0;
}

int lineFn(const FT_Vector* to, void* u)
{
    auto* w = static_cast<OutlineWriter*>(u);
    w->beginCurve(TT_PRIM_LINE);
    w->appendPoint(w->fx(to));
    w->last = *to;
    return 0;
}

int conicFn(const FT_Vector* c, const FT_Vector* to, void* u)
{
    auto* w = static_cast<OutlineWriter*>(u);
    if (w->cubic) {
        FT_Vector c1{w->last.x + 2 * (c->x - w->last.x) / 3, w->last.y + 2 * (c->y - w->last.y) / 3};
        FT_Vector c2{to->x + 2 * (c->x - to->x) / 3, to->y + 2 * (c->y - to->y) / 3};
        w->curveStart = SIZE_MAX;
        w->beginCurve(TT_PRIM_CSPLINE);
        w->appendPoint(w->fx(&c1));
        w->appendPoint(w->fx(&c2));
        w->appendPoint(w->fx(to));
    } else {
        w->curveStart = SIZE_MAX;
        w->beginCurve(TT_PRIM_QSPLINE);
        w->appendPoint(w->fx(c));
        w->appendPoint(w->fx(to));
    }
    w->last = *to;
    return 0;
}

int cubicFn(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u)
{
    auto* w = static_cast<OutlineWriter*>(u);
    w->curveStart = SIZE_MAX;
    w->beginCurve(TT_PRIM_CSPLINE);
    w->appendPoint(w->fx(c1));
    w->appendPoint(w->fx(c2));
    w->appendPoint(w->fx(to));
    w->last = *to;
    return 0;
}

} // namespace

DWORD WINAPI GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, LPGLYPHMETRICS lpgm, DWORD cjBuffer,
                              LPVOID pvBuffer, const MAT2* lpmat2)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpgm || !lpmat2 || !textFont(*dc, tf))
        return GDI_ERROR;
    UINT format = fuFormat & 0x0F;
    if (format != GGO_METRICS && format != GGO_NATIVE && format != GGO_BEZIER)
        return GDI_ERROR;
    FaceEntry* face = tf.sized->face;
    FT_UInt index;
    if (fuFormat & GGO_GLYPH_INDEX) {
        index = uChar;
    } else {
        const Glyph& gl = glyphOf(*tf.sized, uChar, tf.symbols);
        index = gl.index;
        face = gl.face;
    }
    FT_Set_Pixel_Sizes(face->ft, 0, static_cast<FT_UInt>(tf.sized->ppem));
    FT_Int32 flags = FT_LOAD_NO_BITMAP | ((fuFormat & GGO_UNHINTED) ? FT_LOAD_NO_HINTING : FT_LOAD_DEFAULT);
    if (FT_Load_Glyph(face->ft, index, flags) != 0)
        return GDI_ERROR;
    FT_GlyphSlot gs = face->ft->glyph;
    double m[4] = {fromFixed(lpmat2->eM11) * tf.xscale, fromFixed(lpmat2->eM12), fromFixed(lpmat2->eM21) * tf.xscale,
                   fromFixed(lpmat2->eM22)};
    FT_BBox box;
    FT_Outline_Get_CBox(&gs->outline, &box);
    // Metrics of the transformed black box, in device pixels.
    double xs[4] = {box.xMin / 64.0, box.xMax / 64.0, box.xMin / 64.0, box.xMax / 64.0};
    double ys[4] = {box.yMin / 64.0, box.yMin / 64.0, box.yMax / 64.0, box.yMax / 64.0};
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < 4; ++i) {
        double x = m[0] * xs[i] + m[2] * ys[i], y = m[1] * xs[i] + m[3] * ys[i];
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    GLYPHMETRICS gm{};
    gm.gmBlackBoxX = static_cast<UINT>(std::max(1.0, std::ceil(maxX) - std::floor(minX)));
    gm.gmBlackBoxY = static_cast<UINT>(std::max(1.0, std::ceil(maxY) - std::floor(minY)));
    gm.gmptGlyphOrigin = POINT{dround(std::floor(minX)), dround(std::ceil(maxY))};
    double adv = gs->advance.x / 64.0;
    gm.gmCellIncX = static_cast<SHORT>(std::lround(m[0] * adv));
    gm.gmCellIncY = static_cast<SHORT>(std::lround(m[1] * adv));
    *lpgm = gm;
    if (format == GGO_METRICS)
        return 0;
    OutlineWriter w;
    w.cubic = format == GGO_BEZIER;
    std::copy(m, m + 4, w.m);
    FT_Outline_Funcs funcs{moveFn, lineFn, conicFn, cubicFn, 0, 0};
    if (gs->format != FT_GLYPH_FORMAT_OUTLINE || FT_Outline_Decompose(&gs->outline, &funcs, &w) != 0)
        return GDI_ERROR;
    w.closePoly();
    if (!pvBuffer || cjBuffer == 0)
        return static_cast<DWORD>(w.out.size());
    if (cjBuffer < w.out.size())
        return GDI_ERROR;
    std::memcpy(pvBuffer, w.out.data(), w.out.size());
    return static_cast<DWORD>(w.out.size());
}

int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    Font* font = dc ? fontOf(dc->st.font) : nullptr;
    if (!font)
        return 0;
    std::u16string_view name = faceName(font->lf);
    std::u16string resolved;
    if (name.empty()) {
        TextFont tf;
        if (textFont(*dc, tf))
            resolved = tf.sized->face->family;
        name = resolved;
    }
    if (!lpName)
        return static_cast<int>(name.size() + 1);
    if (c <= 0)
        return 0;
    size_t n = std::min(name.size(), size_t(c - 1));
    std::copy(name.begin(), name.begin() + static_cast<ptrdiff_t>(n), lpName);
    lpName[n] = 0;
    return static_cast<int>(n + 1);
}

// ---- DrawText and friends ----

namespace {

int measure(HDC hdc, std::u16string_view s)
{
    SIZE sz{0, 0};
    GetTextExtentPoint32W(hdc, s.data(), static_cast<int>(s.size()), &sz);
    return sz.cx;
}

std::u16string expandTabs(HDC hdc, std::u16string_view s, int tabWidth, int origin)
{
    std::u16string out;
    for (char16_t c : s) {
        if (c != u'\t') {
            out += c;
            continue;
        }
        int w = measure(hdc, out) - origin;
        int next = tabWidth > 0 ? (w / tabWidth + 1) * tabWidth : w;
        int space = std::max(1, measure(hdc, u" "));
        while (measure(hdc, out) < next + origin && out.size() < 100000) {
            out += u' ';
            (void)space;
        }
    }
    return out;
}

std::u16string ellipsize(HDC hdc, std::u16string s, int width, UINT fmt)
{
    if (measure(hdc, s) <= width)
        return s;
    if (fmt & DT_PATH_ELLIPSIS) {
        size_t slash = s.find_last_of(u"\\/");
        if (slash != std::u16string::npos) {
            std::u16string tail = s.substr(slash);
            std::u16string head = s.substr(0, slash);
            while (!head.empty() && measure(hdc, head + u"..." + tail) > width)
                head.pop_back();
            if (!head.empty() || measure(hdc, u"..." + tail) <= width)
                return head + u"..." + tail;
        }
    }
    while (!s.empty() && measure(hdc, s + u"...") > width)
        s.pop_back();
    return s + u"...";
}

} // namespace

int WINAPI DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !lprc || (!lpchText && cchText != 0))
        return 0;
    std::u16string text(view(lpchText, cchText));
    TEXTMETRICW tm;
    if (!GetTextMetricsW(hdc, &tm))
        return 0;
    RECT r = *lprc;
    if (lpdtp) {
        r.left += lpdtp->iLeftMargin;
        r.right -= lpdtp->iRightMargin;
    }
    // Prefix characters: "&x" underlines x, "&&" is a literal ampersand.
    int prefixAt = -1;
    if (!(format & DT_NOPREFIX)) {
        std::u16string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && i + 1 < text.size()) {
                if (text[i + 1] != u'&' && prefixAt < 0)
                    prefixAt = static_cast<int>(out.size());
                ++i;
            }
            out += text[i];
        }
        text = out;
        if (format & DT_HIDEPREFIX)
            prefixAt = -1;
    }
    int tabWidth = 8 * tm.tmAveCharWidth;
    if (format & DT_TABSTOP)
        tabWidth = ((format >> 8) & 0xFF) * tm.tmAveCharWidth;
    if (lpdtp && lpdtp->iTabLength > 0)
        tabWidth = lpdtp->iTabLength * tm.tmAveCharWidth;
    int width = std::abs(r.right - r.left);
    // Split into lines.
    std::vector<std::u16string> paragraphs;
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(text);
    } else {
        std::u16string cur;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' || text[i] == u'\n') {
                paragraphs.push_back(cur);
                cur.clear();
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
            } else {
                cur += text[i];
            }
        }
        paragraphs.push_back(cur);
    }
    std::vector<std::u16string> lines;
    for (std::u16string& p : paragraphs) {
        if (format & DT_EXPANDTABS)
            p = expandTabs(hdc, p, tabWidth, 0);
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(p);
            continue;
        }
        // Greedy word wrap; a word wider than the line stays whole unless DT_EDITCONTROL.
        std::vector<INT> ext(p.size() + 1, 0);
        SIZE total{};
        if (!p.empty())
            GetTextExtentExPointW(hdc, p.data(), static_cast<int>(p.size()), -1, nullptr, ext.data(), &total);
        auto span = [&](size_t a, size_t b) { return b == 0 ? 0 : ext[b - 1] - (a ? ext[a - 1] : 0); };
        size_t start = 0;
        if (p.empty())
            lines.push_back(u"");
        while (start < p.size()) {
            size_t end = start, lastBreak = std::u16string::npos;
            while (end < p.size()) {
                if (p[end] == u' ')
                    lastBreak = end;
                if (span(start, end + 1) > width && end > start)
                    break;
                ++end;
            }
            if (end >= p.size()) {
                lines.push_back(p.substr(start));
                break;
            }
            size_t cut;
            if (lastBreak != std::u16string::npos && lastBreak > start) {
                cut = lastBreak;
            } else if (format & DT_EDITCONTROL) {
                cut = end;
            } else {
                cut = p.find(u' ', end);
                if (cut == std::u16string::npos)
                    cut = p.size();
            }
            lines.push_back(p.substr(start, cut - start));
            start = cut;
            while (start < p.size() && p[start] == u' ')
                ++start;
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (auto& l : lines)
            l = ellipsize(hdc, l, width, format);
    int lineH = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int total = lineH * static_cast<int>(lines.size());
    int maxW = 0;
    for (auto& l : lines)
        maxW = std::max(maxW, measure(hdc, l));
    if (lpdtp)
        lpdtp->uiLengthDrawn = static_cast<UINT>(cchText < 0 ? text.size() : size_t(cchText));
    if (format & DT_CALCRECT) {
        if (!(format & DT_WORDBREAK) || maxW > width || lines.size() <= 1)
            lprc->right = r.left + maxW + (lpdtp ? lpdtp->iRightMargin : 0);
        if (format & DT_WORDBREAK)
            lprc->right = std::max<LONG>(r.left + maxW, std::min(lprc->right, r.left + maxW));
        lprc->bottom = lprc->top + total;
        return total;
    }
    int y = r.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = r.top + (r.bottom - r.top - lineH) / 2;
        else if (format & DT_BOTTOM)
            y = r.bottom - lineH;
    }
    SaveDC(hdc);
    if (!(format & DT_NOCLIP))
        IntersectClipRect(hdc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    int consumed = 0;
    for (auto& l : lines) {
        int w = measure(hdc, l);
        int x = (format & DT_CENTER) ? r.left + (width - w) / 2 : (format & DT_RIGHT) ? r.right - w : r.left;
        if (!(format & DT_PREFIXONLY))
            ExtTextOutW(hdc, x, y, 0, nullptr, l.data(), static_cast<UINT>(l.size()), nullptr);
        if (prefixAt >= consumed && prefixAt < consumed + static_cast<int>(l.size())) {
            int px = x + measure(hdc, std::u16string_view(l).substr(0, size_t(prefixAt - consumed)));
            int pw = measure(hdc, std::u16string_view(l).substr(size_t(prefixAt - consumed), 1));
            HBRUSH b = CreateSolidBrush(GetTextColor(hdc));
            RECT u{px, y + tm.tmAscent + 1, px + pw, y + tm.tmAscent + 2};
            FillRect(hdc, &u, b);
            DeleteObject(b);
        }
        consumed += static_cast<int>(l.size()) + 1;
        y += lineH;
    }
    // Relative: a metafile records the restore and plays back only relative ones.
    RestoreDC(hdc, -1);
    return total;
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    return DrawTextExW(hdc, const_cast<LPWSTR>(lpchText), cchText, lprc, format & ~DT_MODIFYSTRING, nullptr);
}

namespace {

// Tabbed text: returns the extent, draws when `draw`.
DWORD tabbed(HDC hdc, int x, int y, LPCWSTR s, int n, int nTabs, const INT* tabs, int origin, bool draw)
{
    TEXTMETRICW tm;
    if (!GetTextMetricsW(hdc, &tm) || n < 0 || (n && !s))
        return 0;
    int defTab = nTabs == 1 && tabs ? tabs[0] : 8 * tm.tmAveCharWidth;
    if (defTab <= 0)
        defTab = 8 * tm.tmAveCharWidth;
    int pos = x;
    size_t start = 0;
    std::u16string_view v(s ? s : u"", size_t(n));
    int ti = 0;
    for (size_t i = 0; i <= v.size(); ++i) {
        if (i < v.size() && v[i] != u'\t')
            continue;
        auto piece = v.substr(start, i - start);
        if (draw)
            ExtTextOutW(hdc, pos, y, 0, nullptr, piece.data(), static_cast<UINT>(piece.size()), nullptr);
        pos += measure(hdc, piece);
        if (i < v.size()) {
            int next;
            if (nTabs > 1 && tabs && ti < nTabs) {
                next = origin + std::abs(tabs[ti++]);
                if (next <= pos)
                    next = pos;
            } else {
                next = origin + ((pos - origin) / defTab + 1) * defTab;
            }
            pos = next;
        }
        start = i + 1;
    }
    return static_cast<DWORD>(MAKELONG(pos - x, tm.tmHeight));
}

} // namespace

LONG WINAPI TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int chCount, int nTabPositions,
                           const INT* lpnTabStopPositions, int nTabOrigin)
{
    std::lock_guard g(lock());
    return static_cast<LONG>(tabbed(hdc, x, y, lpString, chCount, nTabPositions, lpnTabStopPositions, nTabOrigin, true));
}

DWORD WINAPI GetTabbedTextExtentW(HDC hdc, LPCWSTR lpString, int chCount, int nTabPositions,
                                  const INT* lpnTabStopPositions)
{
    std::lock_guard g(lock());
    return tabbed(hdc, 0, 0, lpString, chCount, nTabPositions, lpnTabStopPositions, 0, false);
}

BOOL WINAPI GrayStringW(HDC hDC, HBRUSH, GRAYSTRINGPROC lpOutputFunc, LPARAM lpData, int nCount, int X, int Y,
                        int nWidth, int nHeight)
{
    std::lock_guard g(lock());
    if (!dcOf(hDC))
        return FALSE;
    COLORREF old = SetTextColor(hDC, GetSysColor(COLOR_GRAYTEXT));
    BOOL ok;
    if (lpOutputFunc) {
        int saved = SaveDC(hDC);
        SetViewportOrgEx(hDC, X, Y, nullptr);
        ok = lpOutputFunc(hDC, lpData, nCount);
        RestoreDC(hDC, saved);
    } else {
        auto* text = reinterpret_cast<LPCWSTR>(lpData);
        std::u16string_view v = view(text, nCount == 0 ? -1 : nCount);
        ok = ExtTextOutW(hDC, X, Y, 0, nullptr, v.data(), static_cast<UINT>(v.size()), nullptr);
    }
    (void)nWidth;
    (void)nHeight;
    SetTextColor(hDC, old);
    return ok;
}

// ---- enumeration ----

namespace {

// Windows character sets a font offers, told by whether its character map holds letters that
// only that set's code page has.
struct CharsetProbe {
    BYTE charset;
    const char16_t* script;
    char16_t probes[2];
};
constexpr CharsetProbe kCharsetProbes[] = {
    {ANSI_CHARSET, u"Western", {u'A', 0x00E9}},
    {EASTEUROPE_CHARSET, u"Central European", {0x0151, 0x0159}},
    {RUSSIAN_CHARSET, u"Cyrillic", {0x0436, 0x0416}},
    {GREEK_CHARSET, u"Greek", {0x03B1, 0x03A9}},
    {TURKISH_CHARSET, u"Turkish", {0x011F, 0x0131}},
    {HEBREW_CHARSET, u"Hebrew", {0x05D0, 0x05E9}},
    {ARABIC_CHARSET, u"Arabic", {0x0627, 0x0628}},
    {BALTIC_CHARSET, u"Baltic", {0x0173, 0x012F}},
    {VIETNAMESE_CHARSET, u"Vietnamese", {0x01B0, 0x01A1}},
    {THAI_CHARSET, u"Thai", {0x0E01, 0x0E2A}},
    {SHIFTJIS_CHARSET, u"Japanese", {0x3042, 0x65E5}},
    {HANGUL_CHARSET, u"Hangul", {0xAC00, 0xD55C}},
    {GB2312_CHARSET, u"CHINESE_GB2312", {0x4E2D, 0x56FD}},
    {CHINESEBIG5_CHARSET, u"CHINESE_BIG5", {0x4E2D, 0x570B}},
};

// A font that covers none of them (a symbol font) is offered as Western, as before.
std::vector<const CharsetProbe*> charsetsCovered(FcCharSet* chars)
{
    std::vector<const CharsetProbe*> out;
    for (const CharsetProbe& p : kCharsetProbes)
        if (chars && FcCharSetHasChar(chars, p.probes[0]) && FcCharSetHasChar(chars, p.probes[1]))
            out.push_back(&p);
    if (out.empty())
        out.push_back(&kCharsetProbes[0]);
    return out;
}

std::u16string lowerAscii(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// The Windows name a Liberation family answers to; null for others.
const char16_t* windowsAlias(std::u16string_view family)
{
    return family == u"Liberation Sans"    ? u"Arial"
           : family == u"Liberation Serif" ? u"Times New Roman"
           : family == u"Liberation Mono"  ? u"Courier New"
                                           : nullptr;
}

// The installed scalable faces as the font enumeration lists them, read from fontconfig once
// for each set of installed faces: listing them again for every enumeration (a document asks
// for each face it names, often many times) cost more than laying its text out.
struct InstalledFaces {
    struct Face {
        std::u16string family, style;
        int weight = 0;
        bool italic = false, mono = false;
        std::vector<const CharsetProbe*> covered;
    };
    std::vector<Face> faces;
    // The faces by family name (ASCII letters in lower case), and the Liberation families by
    // the Windows names they answer to.
    std::unordered_map<std::u16string, std::vector<size_t>> byName;
    // What each enumeration asked for listed, sorted, by face name (ASCII letters in lower case)
    // and character set: a document asks for the same few faces again and again.
    using Listing = std::vector<std::pair<ENUMLOGFONTEXW, NEWTEXTMETRICEXW>>;
    std::unordered_map<std::u16string, std::shared_ptr<const Listing>> listings;
    unsigned generation = 0;
};

int fontListings = 0;

InstalledFaces& installedFaces()
{
    static InstalledFaces installed;
    if (installed.generation == fontGeneration())
        return installed;
    installed = InstalledFaces{};
    installed.generation = fontGeneration();
    ++fontListings;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* fam = nullptr;
        FcChar8* sty = nullptr;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch)
            continue;
        FcPatternGetString(set->fonts[i], FC_STYLE, 0, &sty);
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
        FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
        InstalledFaces::Face face;
        face.family = toUtf16(reinterpret_cast<const char*>(fam));
        face.style = sty ? toUtf16(reinterpret_cast<const char*>(sty)) : u"Regular";
        face.weight = static_cast<int>(FcWeightToOpenType(weight));
        face.italic = slant != FC_SLANT_ROMAN;
        face.mono = spacing == FC_MONO;
        FcCharSet* chars = nullptr;
        FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars);
        face.covered = charsetsCovered(chars);
        installed.byName[lowerAscii(face.family)].push_back(installed.faces.size());
        if (const char16_t* alias = windowsAlias(face.family))
            installed.byName[lowerAscii(alias)].push_back(installed.faces.size());
        installed.faces.push_back(std::move(face));
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return installed;
}

// The families of a face name (all of them for an empty name) with a character set, sorted by
// name, as the enumeration reports them.
std::shared_ptr<const InstalledFaces::Listing> listFaces(const InstalledFaces& installed, std::u16string_view want,
                                                         BYTE wantCharset)
{
    InstalledFaces::Listing items;
    std::map<std::u16string, bool> seen;
    auto add = [&](const std::u16string& family, const std::u16string& style, int weight, bool italic, bool mono,
                   const std::vector<const CharsetProbe*>& covered) {
        if (!want.empty() && !equalsNoCase(want, family))
            return;
        // A named face is listed once for each character set it covers (all of them, or the
        // one asked for); all faces, once each.
        std::vector<const CharsetProbe*> sets;
        for (const CharsetProbe* c : covered)
            if (wantCharset == DEFAULT_CHARSET ? (!want.empty() || sets.empty()) : c->charset == wantCharset)
                sets.push_back(c);
        for (const CharsetProbe* cs : sets) {
            std::u16string key = (want.empty() ? family : family + u"|" + style) + u"|" + char16_t(u'0' + cs->charset);
            if (want.empty() && wantCharset == DEFAULT_CHARSET)
                key = family;
            if (seen.count(key))
                continue;
            seen[key] = true;
            ENUMLOGFONTEXW e{};
            NEWTEXTMETRICEXW t{};
            LOGFONTW& lf = e.elfLogFont;
            lf.lfHeight = -16;
            lf.lfWeight = weight;
            lf.lfItalic = italic;
            lf.lfCharSet = cs->charset;
            lf.lfOutPrecision = OUT_STROKE_PRECIS;
            lf.lfClipPrecision = CLIP_STROKE_PRECIS;
            lf.lfQuality = DRAFT_QUALITY;
            lf.lfPitchAndFamily = static_cast<BYTE>((mono ? FIXED_PITCH : VARIABLE_PITCH) | (mono ? FF_MODERN : FF_SWISS));
            for (size_t i = 0; i < family.size() && i < LF_FACESIZE - 1; ++i)
                lf.lfFaceName[i] = family[i];
            std::u16string full = family + (style == u"Regular" ? u"" : u" " + style);
            for (size_t i = 0; i < full.size() && i < LF_FULLFACESIZE - 1; ++i)
                e.elfFullName[i] = full[i];
            for (size_t i = 0; i < style.size() && i < LF_FACESIZE - 1; ++i)
                e.elfStyle[i] = style[i];
            const char16_t* script = cs->script;
            for (size_t i = 0; script[i]; ++i)
                e.elfScript[i] = script[i];
            t.ntmTm.tmHeight = 16;
            t.ntmTm.tmWeight = weight;
            t.ntmTm.tmItalic = italic;
            t.ntmTm.tmCharSet = cs->charset;
            t.ntmTm.tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (mono ? 0 : TMPF_FIXED_PITCH));
            t.ntmTm.ntmFlags = (italic ? NTM_ITALIC : 0) | (weight >= FW_BOLD ? NTM_BOLD : 0) |
                               (!italic && weight < FW_BOLD ? NTM_REGULAR : 0);
            t.ntmTm.ntmSizeEM = 2048;
            items.push_back({e, t});
        }
    };
    static const std::vector<size_t> none;
    std::vector<size_t> all;
    if (want.empty())
        for (size_t i = 0; i < installed.faces.size(); ++i)
            all.push_back(i);
    const auto found = want.empty() ? installed.byName.end() : installed.byName.find(lowerAscii(want));
    const std::vector<size_t>& candidates = want.empty() ? all : found != installed.byName.end() ? found->second : none;
    for (size_t i : candidates) {
        const InstalledFaces::Face& l = installed.faces[i];
        add(l.family, l.style, l.weight, l.italic, l.mono, l.covered);
        // The Windows names the suite asks for by name.
        if (const char16_t* alias = windowsAlias(l.family))
            add(alias, l.style, l.weight, l.italic, l.mono, l.covered);
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::u16string_view(a.first.elfLogFont.lfFaceName) <
               std::u16string_view(b.first.elfLogFont.lfFaceName);
    });
    return std::make_shared<const InstalledFaces::Listing>(std::move(items));
}

} // namespace

int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD)
{
    if (!lpProc || !lpLogfont)
        return 0;
    std::shared_ptr<const InstalledFaces::Listing> listing;
    {
        std::lock_guard g(lock());
        if (!dcOf(hdc))
            return 0;
        loadFontConfiguration();
        std::u16string_view want = faceName(*lpLogfont);
        InstalledFaces& installed = installedFaces();
        const BYTE wantCharset = lpLogfont->lfCharSet;
        const std::u16string listingKey = lowerAscii(want) + u'|' + char16_t(wantCharset);
        if (auto it = installed.listings.find(listingKey); it != installed.listings.end()) {
            listing = it->second;
        } else {
            listing = listFaces(installed, want, wantCharset);
            // A document names few faces; a caller asking for endless new names starts afresh.
            if (installed.listings.size() >= 4096)
                installed.listings.clear();
            installed.listings.emplace(listingKey, listing);
        }
    }
    int last = 1;
    for (const auto& [e, t] : *listing) {
        last = lpProc(&e.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&t), TRUETYPE_FONTTYPE, lParam);
        if (!last)
            break;
    }
    return last;
}

DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpstr || c < 0 || !pgi || !textFont(*dc, tf))
        return GDI_ERROR;
    const WORD missing = (fl & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
    FT_Face face = tf.sized->face->ft;
    for (int i = 0; i < c; ++i) {
        FT_UInt idx = FT_Get_Char_Index(face, FT_ULong(lpstr[i]));
        // Symbol fonts map their byte codes into the private area.
        if (!idx && tf.sized->face->symbol && lpstr[i] < 0x100)
            idx = FT_Get_Char_Index(face, FT_ULong(0xF000 | lpstr[i]));
        pgi[i] = idx && idx < 0xFFFF ? WORD(idx) : missing;
    }
    return DWORD(c);
}

void GdiLayOutEveryTextForTesting(bool every) { g_layOutEveryText = every; }

void GdiForgetTextLayoutsForTesting()
{
    std::lock_guard g(lock());
    forgetTextLayouts();
}

int GdiFontListingsForTesting()
{
    std::lock_guard g(lock());
    return fontListings;
}

int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam)
{
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    for (int i = 0; lpLogfont && lpLogfont[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = lpLogfont[i];
    return EnumFontFamiliesExW(hdc, &lf, lpProc, lParam, 0);
}
