/*
 * Builds a shape definition from the vertex, segment and connection-site arrays of a binary
 * drawing. Each array loses its header in elements, coordinates become constants in a builder, and
 * segment words become draw commands that refer to those constants by id. The compiled constants,
 * commands and sites are then put together in one record. Inconsistent input throws import_error
 * from any depth, and the single handler at the end turns it into an empty result.
 */
#include "servers/qvdraw/preset-engine/BinaryGeometry.h"

#include "servers/qvdraw/preset-engine/Prefactory.h"

#include <span>
#include <stdexcept>
#include <vector>

namespace qvo::shp::imp {

namespace {

struct import_error : std::runtime_error {
    import_error() : std::runtime_error("binary geometry") {}
};

std::span<const BYTE> bytes_of(const ref<arg::I_buff>& b)
{
    // A missing buffer counts as an array without elements, not as an error. The span only views
    // the data, so the buffer must outlive it.
    if (!b || !b->data())
        return {};
    return {static_cast<const BYTE*>(b->data()), b->size()};
}

WORD u16(std::span<const BYTE> s, size_t at)
{
    if (at + 2 > s.size())
        throw import_error();
    return WORD(s[at] | (s[at + 1] << 8));
}

INT32 i32(std::span<const BYTE> s, size_t at)
{
    if (at + 4 > s.size())
        throw import_error();
    // The bytes are joined as unsigned values, so shifting into the top bit involves no signed
    // arithmetic.
    return INT32(UINT32(s[at]) | (UINT32(s[at + 1]) << 8) | (UINT32(s[at + 2]) << 16) | (UINT32(s[at + 3]) << 24));
}

// The elements of an MS-ODRAW array: after its 6-byte header when the header fits the size,
// else the whole block as bare elements of the given size.
std::span<const BYTE> elements(std::span<const BYTE> block, size_t bare_size, size_t& count, size_t& size)
{
    if (block.size() >= 6) {
        const size_t n = u16(block, 0);
        const size_t allocated = u16(block, 2);
        const SHORT raw = SHORT(u16(block, 4));
        // A negative size word stands for its magnitude divided by four: 0xFFF0 is -16, which
        // means 4 bytes.
        const size_t s = raw < 0 ? size_t(-INT32(raw)) / 4 : size_t(raw);
        // The second test matches a block whose whole length is the element bytes alone, leaving
        // no room for the header. With n = 6, s = 4 and 24 bytes the check below sees 30 > 24 and
        // throws, so such a block isn't taken for bare elements.
        if ((block.size() == n * s + 6 && allocated >= n) || block.size() == n * s) {
            if (6 + n * s > block.size())
                throw import_error(); // the header promises more than the block holds
            count = n;
            size = s;
            return block.subspan(6, n * s);
        }
    }
    size = bare_size;
    // Bytes that don't fill an element are left out: 18 bytes at size 8 give two elements from the
    // first 16.
    count = block.size() / bare_size;
    return block.first(count * bare_size);
}

} // namespace

TPtr<I_ideal> import_binary_geometry(const binary_geometry& g)
{
    try {
        ref<A_build> b = create_build_2003();
        // G maps the drawing's own coordinate box onto a 21600 by 21600 square. The wide vertices
        // and the sites go through it.
        const D_rotation G = rect_to_rect({double(g.left), double(g.top), double(g.right), double(g.bottom)},
                                          {0, 0, 21600, 21600});

        // Vertices: 16-bit pairs taken as they are, or 32-bit pairs through G.
        std::vector<C_point> vertices;
        const std::span<const BYTE> vblock = bytes_of(g.vertices);
        // The width is read from the raw block because elements needs the bare size before it
        // runs.
        const bool narrow = vblock.size() >= 6 && SHORT(u16(vblock, 4)) < 0;
        size_t count = 0, size = 0;
        const std::span<const BYTE> v = elements(vblock, narrow ? 4 : 8, count, size);
        if (count && size != (narrow ? 4u : 8u))
            throw import_error();
        for (size_t i = 0; i < count; ++i) {
            if (narrow) {
                const UINT32 y = b->add_constant(u16(v, 4 * i + 2));
                const UINT32 x = b->add_constant(u16(v, 4 * i));
                vertices.push_back({x, y});
            } else {
                const TDPoint<double> p = map_point(G, {double(i32(v, 8 * i)), double(i32(v, 8 * i + 4))});
                const UINT32 y = b->add_constant(p.y);
                const UINT32 x = b->add_constant(p.x);
                vertices.push_back({x, y});
            }
        }

        std::list<ref<BASE_draw_cmd>> path;
        size_t next = 0;
        std::vector<UINT32> last_args;
        auto take = [&](size_t n) {
            // Comparing with what is left avoids overflow in next + n, and next never passes the
            // end, so the subtraction can't wrap.
            if (n > vertices.size() - next)
                throw import_error();
            std::vector<UINT32> args;
            for (size_t i = 0; i < n; ++i) {
                args.push_back(vertices[next + i].x);
                args.push_back(vertices[next + i].y);
            }
            next += n;
            return args;
        };
        auto emit = [&](UINT32 code, std::vector<UINT32> args) {
            // The copy must be made before args is moved into the command, because the no-fill and
            // no-stroke commands reuse it.
            last_args = args;
            path.push_back(create_draw_cmd(code, std::move(args)));
        };
        const std::span<const BYTE> sblock = bytes_of(g.segments);
        const std::span<const BYTE> segs = elements(sblock, 2, count, size);
        if (count && size != 2)
            throw import_error();
        for (size_t i = 0; i < count; ++i) {
            const WORD e = u16(segs, 2 * i);
            // The top three bits choose the command and the low thirteen repeat it: 0x2002 is a
            // curve command with two curves, six vertices and twelve argument ids.
            const UINT32 type = e >> 13;
            const UINT32 repeat = e & 0x1FFF;
            switch (type) {
            case 0: emit(cmd_lineto, take(repeat)); break;
            case 1: emit(cmd_curveto, take(size_t(repeat) * 3)); break;
            // A move takes one vertex whatever its repeat count says, as the usual word 0x4000 has
            // a count of 0.
            case 2: emit(cmd_moveto, take(1)); break;
            case 3: emit(cmd_close, {}); break;
            case 4: emit(cmd_end, {}); break;
            case 5: {
                // Here the word is divided differently: 0xA304 has code 3 and four vertices.
                const UINT32 code = (e >> 8) & 0x1F;
                const UINT32 n = e & 0xF;
                if (code == 3) {
                    emit(cmd_arcto, take(n));
                } else if (code == 5) {
                    emit(cmd_clockwise_arcto, take(n));
                } else if (code == 9) {
                    std::vector<UINT32> args = take(n);
                    // The vertex after the n taken is added as a further point but not consumed,
                    // so the next command starts by taking that same vertex. Since take checked
                    // only its own n, this one needs its own test.
                    if (next >= vertices.size())
                        throw import_error();
                    args.push_back(vertices[next].x);
                    args.push_back(vertices[next].y);
                    emit(cmd_qb, std::move(args));
                } else if (code == 10) {
                    // These two commands carry the arguments of the command emitted just before
                    // them, which are empty after a close or an end.
                    emit(cmd_nofill, last_args);
                } else if (code == 11) {
                    emit(cmd_nostroke, last_args);
                } else {
                    // The result is dropped, but the vertices must still be consumed to keep later
                    // commands in step.
                    take(n);
                }
                break;
            }
            default: take(repeat); break;
            }
        }

        std::vector<C_point> sites;
        if (g.sites) {
            const std::span<const BYTE> c = elements(bytes_of(g.sites), 8, count, size);
            if (count && size != 8)
                throw import_error();
            for (size_t i = 0; i < count; ++i) {
                const TDPoint<double> p = map_point(G, {double(i32(c, 8 * i)), double(i32(c, 8 * i + 4))});
                const UINT32 y = b->add_constant(p.y);
                const UINT32 x = b->add_constant(p.x);
                sites.push_back({x, y});
            }
        }
        // Without sites the shape gets the middles of the left, right, top and bottom sides of the
        // 21600 square, in that order.
        if (sites.empty()) {
            const UINT32 zero = b->add_constant(0);
            const UINT32 mid = b->add_constant(10800);
            const UINT32 full = b->add_constant(21600);
            sites = {{zero, mid}, {full, mid}, {mid, zero}, {mid, full}};
        }

        ideal_record r;
        // Compiling comes after the last add_constant, including those for the default sites, so
        // that every id in the record has its constant.
        r.calc = b->compile();
        r.commands = std::move(path);
        r.sites = std::move(sites);
        return create_ideal(r);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace qvo::shp::imp
