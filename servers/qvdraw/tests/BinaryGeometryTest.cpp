/*
 * Feeds hand-built MS-ODRAW vertex, segment and site blocks to import_binary_geometry and checks
 * the shape definition that comes back. A test fills Blocks, puts their buffers into a
 * binary_geometry and imports it; where the outline matters, it draws the result onto a Tape that
 * logs operations and points. The cases cover 16-bit and 32-bit vertices, scaling into the
 * 21600-unit design square, and blocks whose counts or sizes disagree.
 */
#include "servers/qvdraw/preset-engine/BinaryGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvo;
using namespace qvo::shp;
using namespace qvo::shp::imp;

namespace {

// Builds an MS-ODRAW array: a header (count, allocated, element size) and its elements.
struct Block {
    std::vector<BYTE> bytes;
    Block& w16(unsigned v)
    {
        // Little-endian, with bits above the sixteenth dropped: 0xA304 is stored as 04 A3.
        bytes.push_back(BYTE(v));
        bytes.push_back(BYTE(v >> 8));
        return *this;
    }
    Block& w32(INT32 v)
    {
        return w16(UINT32(v) & 0xFFFF).w16(UINT32(v) >> 16);
    }
    // The count is written as given and not compared with the elements appended later, so a test
    // can make the two disagree.
    static Block header(unsigned n, unsigned size) { return Block().w16(n).w16(n).w16(size); }
    // Some tests call this on a temporary Block and keep just the result, so the buffer must not
    // point into bytes.
    ref<arg::I_buff> buff() const { return create_owned_buff(bytes.data(), UINT32(bytes.size())); }
};

// Logs one letter per operation. Points get an entry for M, L and C alone, and a curve adds its
// end point but not its control points, so an index into ops is not an index into points. The
// drawing methods also move the context's current point, which a replacement tape has to do as
// well.
struct Tape : I_tape {
    std::string ops;
    std::vector<TDPoint<double>> points;
    void fill(I_draw_ctx&, INT32) override { ops += 'F'; }
    void stroke(I_draw_ctx&, INT32) override { ops += 'S'; }
    void move_to(I_draw_ctx& c, const TDPoint<double>& p) override
    {
        ops += 'M';
        points.push_back(p);
        c.set_current_point(p);
    }
    void line_to(I_draw_ctx& c, const TDPoint<double>& p) override
    {
        ops += 'L';
        points.push_back(p);
        c.set_current_point(p);
    }
    void curve_to(I_draw_ctx& c, const TDPoint<double>& e, const TDPoint<double>&, const TDPoint<double>&) override
    {
        ops += 'C';
        points.push_back(e);
        c.set_current_point(e);
    }
    void close(I_draw_ctx&) override { ops += 'Z'; }
    void end(I_draw_ctx&) override { ops += 'E'; }
    void escape(I_draw_ctx&, INT32) override {}
};

} // namespace

TEST(BinaryGeometry, NarrowVerticesAndSegmentKinds)
{
    Block v = Block::header(14, 0xFFF0);
    v.w16(0xFFFF).w16(0); // 65535, not -1
    // Thirteen more vertices make the 14 that the segments use up: 1 for the move, 9 for the
    // curves and 4 for the arc.
    for (int i = 1; i < 14; ++i)
        v.w16(i * 1000).w16(i * 500);
    Block s = Block::header(5, 2);
    s.w16(0x4000);                                     // moveTo
    s.w16(0x2003);                                     // curveTo, 3 curves: 9 vertices
    s.w16(0xA304);                                     // ArcTo with 4 vertices
    s.w16(0x6001);                                     // close
    s.w16(0x8000);                                     // end
    binary_geometry g;
    g.vertices = v.buff();
    g.segments = s.buff();
    TPtr<I_ideal> d = import_binary_geometry(g);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->adjust_count(), 0);
    EXPECT_EQ(d->handle_count(), 0);
    EXPECT_FALSE(d->has_limo());
    Tape t;
    d->draw({0, 0, 21600, 21600}, &t);
    ASSERT_GE(t.points.size(), 1u);
    EXPECT_EQ(t.points[0], (TDPoint<double>{65535, 0}));
    EXPECT_EQ(t.ops.substr(0, 4), "MCCC");
    EXPECT_EQ(t.ops.substr(4, 1), "L"); // the arc starts with a line to its start point
    EXPECT_EQ(t.ops.substr(t.ops.size() - 2), "ZE");
    // No site block: the four middles of the design square.
    ASSERT_EQ(d->site_count(), 4);
    EXPECT_EQ(d->site_position(3), (TDPoint<double>{10800, 21600}));
}

TEST(BinaryGeometry, WideVerticesAndSitesAreMappedIntoTheDesignSquare)
{
    Block v = Block::header(2, 8);
    v.w32(43200).w32(0).w32(0).w32(43200);
    Block s = Block::header(2, 2);
    s.w16(0x4000).w16(0x0001);
    Block c = Block::header(1, 8);
    c.w32(21600).w32(21600);
    binary_geometry g;
    // The coordinate space is twice the design square, so values are halved on import: 43200
    // becomes 21600 and the site at 21600 lands on 10800.
    g.right = g.bottom = 43200;
    g.vertices = v.buff();
    g.segments = s.buff();
    g.sites = c.buff();
    TPtr<I_ideal> d = import_binary_geometry(g);
    ASSERT_TRUE(d);
    Tape t;
    d->draw({0, 0, 21600, 21600}, &t);
    // There is no end segment in this block, hence no E.
    EXPECT_EQ(t.ops, "ML");
    EXPECT_EQ(t.points[0], (TDPoint<double>{21600, 0}));
    EXPECT_EQ(t.points[1], (TDPoint<double>{0, 21600}));
    ASSERT_EQ(d->site_count(), 1);
    EXPECT_EQ(d->site_position(0), (TDPoint<double>{10800, 10800}));
}

TEST(BinaryGeometry, InconsistentBlocksGiveNoDefinition)
{
    Block v = Block::header(2, 0xFFF0);
    v.w16(1).w16(2).w16(3).w16(4);
    binary_geometry g;
    g.vertices = v.buff();
    g.segments = Block::header(1, 2).w16(0x0005).buff(); // five lines, two vertices
    EXPECT_FALSE(import_binary_geometry(g));
    g.segments = Block::header(1, 2).w16(0xA902).buff(); // quadratic spline wants a third vertex
    EXPECT_FALSE(import_binary_geometry(g));
    g.segments = Block::header(1, 2).w16(0x4000).buff();
    // The six bytes agree with the header and the segment is valid, so the element size alone
    // causes the refusal.
    g.vertices = Block::header(1, 6).w16(1).w16(2).w16(3).buff(); // element size 6
    EXPECT_FALSE(import_binary_geometry(g));
    // Bare elements (no header that fits): 32-bit pairs.
    g.vertices = Block().w32(10).w32(20).w32(30).buff();
    EXPECT_TRUE(import_binary_geometry(g));
    g.vertices = {};
    g.segments = {};
    EXPECT_TRUE(import_binary_geometry(g)); // no path, default sites
}
