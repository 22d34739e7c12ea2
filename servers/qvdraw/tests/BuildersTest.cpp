/*
 * Runs the DrawingML-style and VML-style curve builders against a fake drawing and compares the
 * curve calls they make with expected text. A test adds guides, path commands or attributes,
 * checks status() after the calls, then passes a RecordingDrawing and a rectangle to build. The
 * drawing hands out Sub objects that write back into its own list, so moves, lines and closes end
 * up in one sequence.
 */
#include "servers/qvdraw/preset-engine/Builders.h"
#include "servers/qvdraw/tests/StubDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvo;
using namespace qvo::shp::imp;

namespace {

// A drawing that records what the builders write onto its curve, one line per call.
class RecordingDrawing final : public qvdraw_test::StubDrawing, public qvdraw_test::StubCurve {
public:
    // Shared by the drawing and its subpaths, which keeps the order of calls across figures.
    std::vector<std::string> calls;
    _tagAARect_i box{};
    // When false, QueryInterface refuses ICurve, which imitates a drawing that is not a curve.
    bool curve = true;
    // Returned by the subpath calls after they are recorded; CreateSubpath and SetBox succeed
    // regardless.
    HRESULT fail_with = S_OK;

    // Lives on the heap and deletes itself when its last reference goes. It keeps a plain pointer
    // to the drawing, so the drawing has to outlive it.
    class Sub final : public qvdraw_test::StubSubpath {
    public:
        explicit Sub(RecordingDrawing* d) : m_d(d) {}
        STDMETHOD(QueryInterface)(REFIID, void** pp) override
        {
            *pp = nullptr;
            return E_NOINTERFACE;
        }
        STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
        STDMETHOD_(ULONG, Release)() override
        {
            const ULONG n = --m_refs;
            if (n == 0)
                delete this;
            return n;
        }
        STDMETHOD(AppendLineSegment1)(float x, float y, LONG) override
        {
            m_d->calls.push_back("L " + num(x) + "," + num(y));
            return m_d->fail_with;
        }
        STDMETHOD(AppendBezierSegment4)(float x, float y, float, float, float, float, LONG) override
        {
            m_d->calls.push_back("C " + num(x) + "," + num(y));
            return m_d->fail_with;
        }
        STDMETHOD(Close)(LONG) override
        {
            m_d->calls.push_back("Z");
            return m_d->fail_with;
        }

    private:
        RecordingDrawing* m_d;
        // Starts at 1 for the caller of CreateSubpath, who must release it.
        ULONG m_refs = 1;
    };

    static std::string num(float v)
    {
        // %g drops trailing zeros, so 100.0f is recorded as "100" and the expected strings stay
        // short.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", double(v));
        return buf;
    }

    STDMETHOD(QueryInterface)(REFIID riid, void** pp) override
    {
        *pp = nullptr;
        // Both bases are COM interfaces, so the cast picks the matching subobject before the
        // address goes into a void pointer. IUnknown is answered through IDrawing.
        if (riid == IID_IUnknown || riid == qvcom::uuid_of<IDrawing>())
            *pp = static_cast<IDrawing*>(this);
        else if (curve && riid == qvcom::uuid_of<ICurve>())
            *pp = static_cast<ICurve*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    // The drawing sits on the test's stack, so the counts are fixed and Release never deletes it.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetBox)(_tagAARect_i* b) override
    {
        *b = box;
        return S_OK;
    }
    STDMETHOD(SetBox)(_tagAARect_i* b) override
    {
        box = *b;
        return S_OK;
    }
    STDMETHOD(CreateSubpath)(float x, float y, ISubpath** out) override
    {
        calls.push_back("M " + num(x) + "," + num(y));
        *out = new Sub(this);
        return S_OK;
    }
};

} // namespace

TEST(CurveBuilders, EmptyDrawingMlBuildLeavesFourCorners)
{
    v12::C_cgbuild b;
    RecordingDrawing d;
    EXPECT_EQ(b.build(&d, {10, 20, 110, 70}), 0);
    // The box is 100 wide and 50 high, and the corners are relative to its top left, not to the
    // page.
    EXPECT_EQ(d.calls, (std::vector<std::string>{"M 0,0", "M 100,0", "M 0,50", "M 100,50"}));
    EXPECT_EQ(d.box.Xmin, 10);
    EXPECT_EQ(d.box.Ymax, 70);
}

TEST(CurveBuilders, DrawingMlGuidesAndPath)
{
    v12::C_cgbuild b;
    const INT32 half = b.add_guide(u"half", u"*/ w 1 2");
    ASSERT_GE(half, 0);
    EXPECT_EQ(b.find_guide(u"half"), half);
    EXPECT_EQ(b.status(), 0);
    EXPECT_EQ(b.find_guide(u"none"), -1);
    EXPECT_EQ(b.status(), 4);
    EXPECT_EQ(b.add_guide(u"x", u""), -1);
    EXPECT_EQ(b.status(), 1);
    // "+-" takes three arguments, so two are refused with a different status than an empty
    // formula.
    EXPECT_EQ(b.add_guide(u"x", u"+- 1 2"), -1);
    EXPECT_EQ(b.status(), 3);

    // Guides may be unnamed, and a bare number or built-in is a whole formula. Path commands take
    // guide ids, not coordinates, so even 0 needs a guide.
    const INT32 zero = b.add_guide(u"", u"0");
    const INT32 h = b.add_guide(u"", u"h");
    const UINT32 move[] = {UINT32(zero), UINT32(zero)};
    const UINT32 line[] = {UINT32(half), UINT32(h)};
    b.add_path_command(4, move, 2);
    b.add_path_command(3, line, 2);
    b.add_path_command(1, nullptr, 0);
    // An unknown command sets the status but leaves the earlier commands in place, as the build
    // below shows.
    b.add_path_command(6, nullptr, 0);
    EXPECT_EQ(b.status(), 5);
    RecordingDrawing d;
    EXPECT_EQ(b.build(&d, {0, 0, 200, 100}), 0); // a build answers only its own failures
    // Skips the four corner moves that come before the path. With w = 200, half is 200 * 1 / 2 =
    // 100, and h is 100.
    const std::vector<std::string> tail(d.calls.begin() + 4, d.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"M 0,0", "L 100,100", "L 100,100", "Z"}));

    RecordingDrawing bad;
    bad.fail_with = E_FAIL;
    EXPECT_EQ(b.build(&bad, {0, 0, 200, 100}), 7);
    RecordingDrawing none;
    none.curve = false;
    EXPECT_EQ(b.build(&none, {0, 0, 1, 1}), 0);
    // The return value stays 0 when the drawing offers no ICurve; status() is what tells.
    EXPECT_EQ(b.status(), 6);
}

TEST(CurveBuilders, VmlTextsInTheOlderDialect)
{
    v11::C_cgbuild b;
    // One string holds two formulas, numbered from zero in text order: @0 is width + 0 - 0 and @1
    // is @0 * 1 / 2.
    b.set_attribute("eqn", "sum width 0 0 prod @0 1 2");
    b.set_attribute("path", "m 0,0 l @1,0 x e");
    b.set_attribute("connectlocs", "0,0;@1,0");
    EXPECT_EQ(b.status(), 0);
    b.set_attribute("fill", "x");
    EXPECT_EQ(b.status(), 100);
    b.set_attribute("eqn", "sum 1 2");
    EXPECT_EQ(b.status(), 3);
    b.set_attribute("textboxrect", "0,0,1,1");
    // A good attribute clears the error of the one before, so status() has to be read after each
    // call.
    EXPECT_EQ(b.status(), 0);
    RecordingDrawing d;
    // width reads 0 here: the builder sets no built-in values.
    EXPECT_EQ(b.build(&d, {0, 0, 21600, 21600}), 0);
    // This builder writes no corner moves ahead of the path.
    EXPECT_EQ(d.calls, (std::vector<std::string>{"M 0,0", "L 0,0", "L 0,0", "Z"}));
}
