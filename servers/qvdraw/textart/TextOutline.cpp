/*
 * Turns a text into glyph contours line by line and packs the lines into a given number of slots.
 * The constructor does all the GDI work: it unifies line breaks, splits the text where its code
 * pages change, cuts the runs into lines and outlines each piece, joining pieces of one line from
 * left to right. Outline relies on the base font being selected in the shared device context
 * between calls, and selects it back after using a mapped one. Distribute only reads the finished
 * lines.
 */
#include "servers/qvdraw/textart/TextOutline.h"

#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mlang/MLang.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qvdraw {

namespace {

// A 16.16 fixed value from its two little-endian words.
double Fixed(const BYTE* p)
{
    // The fraction is unsigned and the whole part signed: -1.5 is held as whole -2 and fraction
    // 0x8000, giving -2 + 0.5.
    const UINT32 fract = UINT32(p[0] | (p[1] << 8));
    const INT32 value = std::int16_t(std::uint16_t(p[2] | (p[3] << 8)));
    return double(value) + double(fract) / 65536.0;
}

// The top byte is widened before its shift, because in int a value from 0x80 up would overflow.
UINT32 U32(const BYTE* p) { return UINT32(p[0] | (p[1] << 8) | (p[2] << 16) | (UINT32(p[3]) << 24)); }
std::uint16_t U16(const BYTE* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

void BoxOf(LINE_outline& line)
{
    // A line without ink keeps the box Outline gave it; going on would store the infinities.
    if (line.path.points.empty())
        return;
    // Reversed infinities let the first point set all four edges. Control points count as well, so
    // the box can be larger than the curve.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const auto& [x, y] : line.path.points) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    line.x0 = x0;
    line.y0 = y0;
    line.x1 = x1;
    line.y1 = y1;
}

} // namespace

C_text_outline::C_text_outline(const std::u16string& text, const std::u16string& face)
{
    // An information context is enough, since glyph data is only read and nothing is drawn.
    m_dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    // A positive height asks for a cell height of 32, not a character height.
    HFONT font = CreateFontW(32, 0, 0, 0, 900, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face.c_str());
    m_font = font;
    if (m_dc && font)
        m_previous = SelectObject(m_dc, font);
    // Without the font-linking service every character is outlined in the base font.
    if (FAILED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_ALL, qvcom::uuid_of<IMLangFontLink2>(),
                                reinterpret_cast<void**>(&m_link))))
        m_link = nullptr;

    // Line breaks: CR LF, LF CR and a lone CR become one LF.
    std::u16string normal;
    // A pair is consumed whole, so CR CR LF gives two breaks: one for the lone CR and one for the
    // pair.
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if ((c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ||
            (c == u'\n' && i + 1 < text.size() && text[i + 1] == u'\r')) {
            normal.push_back(u'\n');
            ++i;
        } else {
            normal.push_back(c == u'\r' ? u'\n' : c);
        }
    }
    // An empty text has no lines at all, and Distribute then returns only null slots.
    if (normal.empty())
        return;
    std::vector<TEXT_run> byCodePage;
    // Splitting comes before the cut into lines, so one line may consist of several pieces;
    // endsLine tells later where it stops.
    SplitByCodePages(TEXT_run{normal}, byCodePage);

    // Lines: each run cut at its LFs; a run ending in LF leaves no empty piece after it.
    std::vector<TEXT_run> pieces;
    for (const TEXT_run& run : byCodePage) {
        size_t start = 0;
        // A start equal to the size is allowed: substr then gives an empty string and the break
        // ends the loop. "A" LF yields just "A", while the empty piece between two LFs is kept as
        // a blank line.
        while (start <= run.text.size()) {
            const size_t lf = run.text.find(u'\n', start);
            TEXT_run piece = run;
            piece.text = run.text.substr(start, lf == std::u16string::npos ? std::u16string::npos : lf - start);
            piece.endsLine = lf != std::u16string::npos;
            if (lf == std::u16string::npos && piece.text.empty())
                break;
            pieces.push_back(piece);
            if (lf == std::u16string::npos)
                break;
            start = lf + 1;
        }
    }

    // True at first so that the first piece opens a line; afterwards it says whether the previous
    // piece was closed by an LF.
    bool endsLine = true;
    for (const TEXT_run& piece : pieces) {
        m_runs.push_back(piece.text);
        std::shared_ptr<LINE_outline> outline = Outline(piece);
        if (endsLine || m_lines.empty()) {
            m_lines.push_back(outline);
        } else {
            LINE_outline& last = *m_lines.back();
            // Each piece is outlined from x 0, so it is moved to the right edge of the line so
            // far: with x1 at 40, a point at 2 lands on 42.
            const double dx = last.x1;
            for (size_t k = 0; k < outline->path.points.size(); ++k) {
                last.path.points.push_back({outline->path.points[k].first + dx, outline->path.points[k].second});
                last.path.commands.push_back(outline->path.commands[k]);
            }
            BoxOf(last);
        }
        endsLine = piece.endsLine;
    }
}

// Each character goes to exactly one piece, in order. When a font-link call fails, the text from
// that point on goes out as one unmapped piece for the base font.
void C_text_outline::SplitByCodePages(const TEXT_run& run, std::vector<TEXT_run>& out)
{
    if (run.text.empty())
        return;
    DWORD fontPages = 0;
    if (!m_link || !m_dc || FAILED(m_link->GetFontCodePages(m_dc, static_cast<HFONT>(m_font), &fontPages))) {
        out.push_back(run);
        return;
    }
    size_t at = 0;
    while (at < run.text.size()) {
        DWORD pages = 0;
        LONG count = 0;
        // The count is the length of the leading stretch that shares code pages. Zero would keep
        // the loop from advancing, so it ends it.
        if (FAILED(m_link->GetStrCodePages(run.text.c_str() + at, LONG(run.text.size() - at), fontPages, &pages,
                                           &count)) ||
            count <= 0)
            break;
        TEXT_run piece{run.text.substr(at, size_t(count))};
        // No bit in common means the base font lacks the piece: fontPages 0x3 and pages 0x4 give 0
        // and it is mapped, while pages 0x6 share 0x2 and it is not.
        if (!(pages & fontPages)) {
            HFONT mapped = nullptr;
            if (FAILED(m_link->MapFont(m_dc, pages, 0, &mapped)))
                break;
            m_link->ReleaseFont(mapped); // only proves that a font exists
            // Outline repeats the mapping from these code pages, as no font is kept here.
            piece.codePages = pages;
            piece.mapped = true;
        }
        out.push_back(piece);
        at += size_t(count);
    }
    if (at < run.text.size())
        out.push_back(TEXT_run{run.text.substr(at)});
}

C_text_outline::~C_text_outline()
{
    if (m_link)
        m_link->Release();
    // A font must not be deleted while selected, so the previous one goes back first, then the
    // font is deleted, then the context.
    if (m_dc && m_previous)
        SelectObject(m_dc, static_cast<HGDIOBJ>(m_previous));
    if (m_font)
        DeleteObject(static_cast<HGDIOBJ>(m_font));
    if (m_dc)
        DeleteDC(m_dc);
}

std::shared_ptr<LINE_outline> C_text_outline::Outline(const TEXT_run& piece)
{
    const std::u16string& run = piece.text;
    HFONT mapped = nullptr;
    // When mapping fails the base font stays selected, and a null mapped tells the end of the
    // method that there is nothing to restore.
    if (piece.mapped && m_link && m_dc && SUCCEEDED(m_link->MapFont(m_dc, piece.codePages, 0, &mapped)) && mapped)
        SelectObject(m_dc, mapped);
    else
        mapped = nullptr;
    auto line = std::make_shared<LINE_outline>();
    MAT2 identity{};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    double pen = 0;
    bool any = false;
    for (char16_t c : run) {
        if (!m_dc)
            break;
        // Blanks add no contour; they move the pen by the ink width of character 95, the
        // underscore, plus 3.
        if (c == 9 || c == 10 || c == 13 || c == 32) {
            GLYPHMETRICS gm{};
            if (GetGlyphOutlineW(m_dc, 95, GGO_METRICS, &gm, 0, nullptr, &identity) != GDI_ERROR)
                pen += double(gm.gmBlackBoxX) + 3;
            continue;
        }
        GLYPHMETRICS gm{};
        // The first call asks only for the size. Zero is a valid answer for a glyph without
        // contours, which still moves the pen; an error skips the character without moving it.
        const DWORD size = GetGlyphOutlineW(m_dc, c, GGO_BEZIER, &gm, 0, nullptr, &identity);
        if (size == GDI_ERROR)
            continue;
        std::vector<BYTE> buffer(size);
        if (size && GetGlyphOutlineW(m_dc, c, GGO_BEZIER, &gm, size, buffer.data(), &identity) == GDI_ERROR)
            continue;
        auto add = [&](const BYTE* p, INT32 command) {
            // GDI's y grows upward, so a point 20 above the baseline is stored as -20. Point and
            // command are pushed together to keep both vectors equally long.
            line->path.points.push_back({Fixed(p) + pen, -Fixed(p + 4)});
            line->path.commands.push_back(command);
            any = true;
        };
        // Polygon headers: cb, type, start point; then curve records of type, count and points.
        size_t at = 0;
        while (at + 16 <= buffer.size()) {
            const BYTE* header = buffer.data() + at;
            const size_t cb = U32(header);
            // Keeps the contour inside the buffer; the minimum of 16 also makes sure that the loop
            // advances.
            if (cb < 16 || cb > buffer.size() - at)
                break;
            add(header + 8, 0);
            const size_t startIndex = line->path.points.size() - 1;
            size_t c2 = at + 16;
            while (c2 + 4 <= at + cb) {
                const BYTE* curve = buffer.data() + c2;
                const std::uint16_t type = U16(curve), count = U16(curve + 2);
                // A point takes 8 bytes, so 3 points need 24 after the 4-byte record head. A
                // record that does not fit ends the reading, but the contour is still closed.
                if (size_t(count) * 8 > at + cb - c2 - 4)
                    break;
                if (type == 1) {
                    for (std::uint16_t k = 0; k < count; ++k)
                        add(curve + 4 + 8 * k, 1);
                } else if (type == 3) {
                    // Only whole triples are taken: a count of 7 gives two curves and leaves out
                    // the last point.
                    for (std::uint16_t k = 0; k + 2 < count; k += 3) {
                        add(curve + 4 + 8 * k, 3);
                        add(curve + 4 + 8 * (k + 1), 3);
                        add(curve + 4 + 8 * (k + 2), 3);
                    }
                }
                c2 += 4 + size_t(count) * 8;
            }
            // The data does not repeat the start point, so a line back to it closes the contour.
            const auto first = line->path.points[startIndex];
            line->path.points.push_back(first);
            line->path.commands.push_back(1);
            at += cb;
        }
        // The step is the ink width plus 3, not the font's own advance: a glyph 14 wide moves the
        // pen by 17.
        pen += double(gm.gmBlackBoxX) + 3;
    }
    if (any) {
        BoxOf(*line);
    } else {
        // No ink: a zero-width box at the pen with the face's ascent and descent.
        OUTLINETEXTMETRICW otm{};
        otm.otmSize = sizeof otm;
        double ascent = 0, descent = 0;
        if (m_dc && GetOutlineTextMetricsW(m_dc, sizeof otm, &otm)) {
            ascent = double(otm.otmAscent);
            descent = double(std::abs(otm.otmDescent));
        }
        const double height = ascent + descent;
        line->x0 = line->x1 = pen;
        line->y0 = -ascent;
        line->y1 = descent;
        // A blank line has the same height, but its box starts at 0: ascent 29 and descent 7 give
        // 0 to 36 instead of -29 to 7.
        if (run.empty()) {
            line->x0 = line->x1 = 0;
            line->y0 = 0;
            line->y1 = height;
        }
    }
    if (mapped) {
        // The mapped font has to be deselected before it is released, and the next piece expects
        // the base font.
        SelectObject(m_dc, static_cast<HGDIOBJ>(m_font));
        m_link->ReleaseFont(mapped);
    }
    return line;
}

std::vector<std::shared_ptr<LINE_outline>> C_text_outline::Distribute(size_t n) const
{
    n = std::max<size_t>(n, 1);
    std::vector<std::shared_ptr<LINE_outline>> slots(n);
    if (m_lines.size() <= n) {
        // Slots share the outlines with m_lines, so changing one through a slot changes it for
        // later calls too.
        std::copy(m_lines.begin(), m_lines.end(), slots.begin());
        return slots;
    }
    for (size_t i = 0; i + 1 < n; ++i)
        slots[i] = m_lines[i];
    auto merged = std::make_shared<LINE_outline>();
    double W = 0;
    // The widest of the stacked lines sets the width in which the others are centred.
    for (size_t i = n - 1; i < m_lines.size(); ++i)
        W = std::max(W, m_lines[i]->x1 - m_lines[i]->x0);
    double B = 0;
    bool first = true;
    for (size_t i = n - 1; i < m_lines.size(); ++i) {
        const LINE_outline& l = *m_lines[i];
        const double G = (W - (l.x1 - l.x0)) / 2;
        for (size_t k = 0; k < l.path.points.size(); ++k) {
            merged->path.points.push_back({l.path.points[k].first + G, l.path.points[k].second + B});
            merged->path.commands.push_back(l.path.commands[k]);
        }
        if (first) {
            merged->x0 = l.x0;
            merged->y0 = l.y0;
            merged->x1 = l.x1;
            merged->y1 = l.y1;
            first = false;
        }
        merged->x0 = std::min(merged->x0, l.x0 + G);
        merged->y0 = std::min(merged->y0, l.y0 + B);
        merged->x1 = std::max(merged->x1, l.x1 + G);
        merged->y1 = std::max(merged->y1, l.y1 + B);
        // The next line starts 1.1 times this line's height further down: heights of 20 and 30 put
        // the following lines at 22 and 55.
        B += 1.1 * (l.y1 - l.y0);
    }
    slots[n - 1] = merged;
    return slots;
}

} // namespace qvdraw
