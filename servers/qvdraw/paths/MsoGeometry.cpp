/*
 * Converts outlines between MS-ODRAW vertex and segment arrays and lists of subpath records.
 * Decoding walks the segment words with a running vertex position and fills one current subpath,
 * which passes to the output list at a move, close or end word. Encoding first collects all points
 * and words, then picks one element width for the whole vertex array and writes two blocks. The
 * decoder reads bare elements, while the encoder puts a byte count and an array header before
 * them.
 */
#include "servers/qvdraw/paths/MsoGeometry.h"

#include "platform/com/ObjBase.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace qvdraw {

namespace {

struct Vertex {
    float x, y;
};

// Frees the subpaths already handed over. The one still being built belongs to the caller's
// unique_ptr and goes when that returns.
MsoDecode Fail(std::vector<SSubpath*>& out)
{
    ClearSubpaths(out);
    return MsoDecode::Failed;
}

} // namespace

MsoDecode DecodeMsoGeometry(LONG vxCount, const BYTE* vertices, LONG sgCount, const BYTE* segmentInfo,
                            std::vector<SSubpath*>& out)
{
    if (sgCount < 1 || vxCount < 1)
        return MsoDecode::Empty;
    auto vertex = [&](LONG v, Vertex& p) {
        if (v < 0 || v >= vxCount)
            return false;
        const BYTE* at = vertices + 4 * size_t(v);
        // Coordinates are signed and little-endian: the bytes FE FF give -2, not 65534.
        const std::int16_t x = std::int16_t(at[0] | (at[1] << 8)), y = std::int16_t(at[2] | (at[3] << 8));
        p = {float(x), float(y)};
        return true;
    };
    // There is a current subpath from the start, so a line or curve word that comes before any
    // move has an outline at (0, 0) to extend.
    auto current = std::make_unique<SSubpath>(0.0f, 0.0f);
    // Remembers whether the latest close word had a non-zero low byte, until a move clears it. The
    // end word uses it to close segments drawn after that close without a new move.
    bool closeMark = false;
    LONG v = 0;
    for (LONG i = 0; i < sgCount; ++i) {
        const std::uint16_t f = std::uint16_t(segmentInfo[2 * size_t(i)] | (segmentInfo[2 * size_t(i) + 1] << 8));
        // Words with both top bits set are skipped and use up no vertices.
        if (f >= 0xC000)
            continue;
        // The word 0x2003 selects case 2 with a count of 3: three cubics, taking nine vertices.
        const std::uint16_t count = f & 0xFFF;
        switch (f >> 12) {
        case 0:
            for (std::uint16_t k = 0; k < count; ++k, ++v) {
                Vertex p;
                if (!vertex(v, p))
                    return Fail(out);
                current->LineTo(p.x, p.y);
            }
            break;
        case 2:
            for (std::uint16_t k = 0; k < count; ++k, v += 3) {
                Vertex c1, c2, e;
                if (!vertex(v, c1) || !vertex(v + 1, c2) || !vertex(v + 2, e))
                    return Fail(out);
                // The array holds both control points before the end point, but CubicTo takes the
                // end first.
                current->CubicTo(e.x, e.y, c1.x, c1.y, c2.x, c2.y);
            }
            break;
        case 4: {
            closeMark = false;
            Vertex p;
            if (!vertex(v, p))
                return Fail(out);
            // Without segments the start is just moved, so two moves in a row leave one subpath at
            // the second point. Otherwise the drawn outline is handed over still open.
            if (current->segments.empty()) {
                current->start->x = p.x;
                current->start->y = p.y;
            } else {
                out.push_back(current.release());
                current = std::make_unique<SSubpath>(p.x, p.y);
            }
            ++v;
            break;
        }
        case 6:
            closeMark = (f & 0xFF) != 0;
            // A close right after a move has no segment to close: the subpath stays open.
            if (closeMark)
                current->Close();
            out.push_back(current.release());
            current = std::make_unique<SSubpath>(0.0f, 0.0f);
            break;
        case 8:
            // After a close word the current subpath is fresh and empty, so the usual close and
            // end pair doesn't add an extra one.
            if (current->segments.empty())
                break;
            if (closeMark)
                current->Close();
            out.push_back(current.release());
            current = std::make_unique<SSubpath>(0.0f, 0.0f);
            break;
        case 10:
        case 11: {
            const int code = (f >> 8) & 0xF, n = f & 0xFF;
            if ((code == 3 || code == 4 || code == 5) && n == 4) {
                Vertex a, b;
                // The first two of the four vertices are passed over and the outline gets straight
                // lines to the other two, in swapped order for code 5. With v at 10, code 5 draws
                // to vertex 13 and then to 12.
                const LONG first = code == 5 ? v + 3 : v + 2, second = code == 5 ? v + 2 : v + 3;
                if (!vertex(first, a) || !vertex(second, b))
                    return Fail(out);
                current->LineTo(a.x, a.y);
                current->LineTo(b.x, b.y);
            }
            // The vertices are consumed even when nothing was drawn, so later words still read
            // their own.
            v += n;
            break;
        }
        default:
            break;
        }
    }
    return MsoDecode::Done;
}

bool EncodeMsoGeometry(const std::vector<SSubpath*>& paths, float originX, float originY, BYTE** vertices,
                       BYTE** segmentInfo)
{
    *vertices = nullptr;
    *segmentInfo = nullptr;
    std::vector<std::pair<INT32, INT32>> vx;
    std::vector<std::uint16_t> sg;
    auto point = [&](float x, float y) {
        // The cast drops the fraction towards zero: 10.7 becomes 10 and -10.7 becomes -10.
        vx.emplace_back(INT32(std::trunc(double(x) - originX)), INT32(std::trunc(double(y) - originY)));
    };
    for (const SSubpath* s : paths) {
        point(s->start->x, s->start->y);
        sg.push_back(0x4000);
        for (const SSegment* seg : s->segments) {
            if (seg->kind == 1) {
                // Each segment gets its own pair of words, with no merging of runs. The first has
                // a low byte of 0, so the decoder above passes it without taking a vertex.
                sg.push_back(0xAF00);
                sg.push_back(0x2001);
                point(seg->control1.x, seg->control1.y);
                point(seg->control2.x, seg->control2.y);
                point(seg->end->x, seg->end->y);
            } else {
                sg.push_back(0xAC00);
                sg.push_back(0x0001);
                point(seg->end->x, seg->end->y);
            }
        }
        sg.push_back(s->closed ? 0xAF00 : 0xAC00);
        // A single open path needs only the end word. With several paths 0x6000 separates them,
        // and its zero low byte tells the decoder not to close.
        if (paths.size() > 1 || s->closed)
            sg.push_back(s->closed ? 0x6001 : 0x6000);
    }
    sg.push_back(0x8000);
    bool wide = false;
    // One coordinate out of range widens every vertex, since the array has a single element size.
    for (const auto& [x, y] : vx)
        wide = wide || x < -32768 || x > 32767 || y < -32768 || y > 32767;
    const size_t elem = wide ? 8 : 4;
    auto put16 = [](BYTE* at, UINT32 v) {
        at[0] = BYTE(v);
        at[1] = BYTE(v >> 8);
    };
    auto put32 = [](BYTE* at, UINT32 v) {
        for (int i = 0; i < 4; ++i)
            at[i] = BYTE(v >> (8 * i));
    };
    auto block = [&](size_t count, size_t size, std::uint16_t code) -> BYTE* {
        // The leading byte count leaves out its own four bytes. Three narrow vertices give 6 + 3 *
        // 4 = 18 in a 22-byte allocation, with the elements starting at offset 10.
        const size_t bytes = 6 + count * size;
        auto* b = static_cast<BYTE*>(CoTaskMemAlloc(bytes + 4));
        if (!b)
            return nullptr;
        put32(b, UINT32(bytes));
        put16(b + 4, UINT32(count));
        put16(b + 6, UINT32(count));
        put16(b + 8, code);
        return b;
    };
    // Read as a signed word, 0xFFF0 is -16, and the size is that value negated and divided by
    // four: 4 bytes. BinaryGeometry.cpp decodes it the same way.
    BYTE* v = block(vx.size(), elem, wide ? 8 : 0xFFF0);
    BYTE* s = block(sg.size(), 2, 2);
    // One of the two may have succeeded. CoTaskMemFree accepts null, so both can be passed to it.
    if (!v || !s) {
        CoTaskMemFree(v);
        CoTaskMemFree(s);
        return false;
    }
    for (size_t i = 0; i < vx.size(); ++i) {
        if (wide) {
            put32(v + 10 + 8 * i, UINT32(vx[i].first));
            put32(v + 14 + 8 * i, UINT32(vx[i].second));
        } else {
            put16(v + 10 + 4 * i, UINT32(vx[i].first));
            put16(v + 12 + 4 * i, UINT32(vx[i].second));
        }
    }
    for (size_t i = 0; i < sg.size(); ++i)
        put16(s + 10 + 2 * i, sg[i]);
    *vertices = v;
    *segmentInfo = s;
    return true;
}

} // namespace qvdraw
