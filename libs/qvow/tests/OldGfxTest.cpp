/*
 * Checks the wrapper made by gfx::create_old against RecordingGraphics, a fake that logs the calls
 * it receives. The fixture registers the fake's class factory with COM before each test, so that
 * the wrapper's own creation call finds it, and empties the log. The tests then drive the wrapper
 * and compare two results: the transform record that the wrapper keeps itself, and the exact
 * sequence of calls that reached the fake. The log is static and outlives the objects, so a test
 * that checks several steps clears it in between.
 */
#include "libs/qvow/gfx/OldGfxWrapper.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/tests/RecordingGraphics.h"
#include "platform/gdi/GdiPlus.h"

#include <bit>
#include <cmath>

namespace {

using namespace qvo;
using qvow_test::RecordingGraphics;

class OldGfx : public qvow_test::ServersTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoRegisterClassObject(CLSID_QVGraphics, &m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &m_cookie),
                  S_OK);
        RecordingGraphics::log.clear();
    }
    void TearDown() override { CoRevokeClassObject(m_cookie); }

    static TPtr<gfx::I_old_gfx_x> make(ctx::c_ctx c) { return query<gfx::I_old_gfx_x>(gfx::create_old(c)); }

    qvow_test::Factory<RecordingGraphics> m_factory;
    DWORD m_cookie = 0;
};

DPoint through(const _tagMatrix_i& m, DPoint p)
{
    // Points are row vectors: the third row of the matrix holds the translation, and M[1][0]
    // carries y into x. Swapping the indices would turn a rotation the other way.
    return {m.M[0][0] * p.x + m.M[1][0] * p.y + m.M[2][0], m.M[0][1] * p.x + m.M[1][1] * p.y + m.M[2][1]};
}

TEST_F(OldGfx, NeedsTheGraphicsClassAndStartsGdiplusOnce)
{
    // With the fixture's registration gone, create_old must yield null. The class is then
    // registered again into the same cookie, so that TearDown revokes the live registration and
    // not the dead one.
    CoRevokeClassObject(m_cookie);
    EXPECT_FALSE(gfx::create_old(ctx::c_ctx::local()));
    ASSERT_EQ(CoRegisterClassObject(CLSID_QVGraphics, &m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie),
              S_OK);

    ctx::c_ctx c = ctx::c_ctx::local();
    c.put_value(ctx::keys::view_scale, 2.0);
    TPtr<gfx::I_old_gfx_x> g = make(c);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->get_scale(), 2.0);
    EXPECT_NE(session::gdiplus_token(), 0u);
    // Counted after the first wrapper exists, because that one may have started GDI+. The wrappers
    // made below must leave the count where it is.
    const size_t started = GdiplusActiveTokenCountForTesting();
    EXPECT_TRUE(make(ctx::c_ctx::local()));
    EXPECT_EQ(GdiplusActiveTokenCountForTesting(), started);
    EXPECT_EQ(make(ctx::c_ctx::local())->get_scale(), 1.0);
    EXPECT_TRUE(g->native_graphics().get<TComPtr<IUnknown>>());
}

TEST_F(OldGfx, NestedTransformsComposeAndPopBack)
{
    TPtr<gfx::I_old_gfx_x> g = make(ctx::c_ctx::local());
    ASSERT_TRUE(g);
    g->push_transform({0, 0, 20, 10}, {0, 0, 10, 10}, 0.5f);
    // Scales multiply and angles add: x gives 20/10 * 30/10 = 6, y gives 10/10 * 30/10 = 3, and
    // the angle is 0.5 + 0.25 = 0.75.
    g->push_transform({0, 0, 30, 30}, {0, 0, 10, 10}, 0.25f);
    D_rotation t = g->get_transform();
    EXPECT_FLOAT_EQ(t.angle, 0.75f);
    EXPECT_DOUBLE_EQ(t.sx, 6.0);
    EXPECT_DOUBLE_EQ(t.sy, 3.0);
    // Not loaded: the graphics object was never given a matrix.
    EXPECT_TRUE(RecordingGraphics::log.empty());
    g->pop_transform();
    g->pop_transform();
    // One pop more than there were pushes: the surplus one must leave the identity in place.
    g->pop_transform();
    t = g->get_transform();
    EXPECT_EQ(t.angle, 0.0f);
    EXPECT_EQ(t.sx, 1.0);
    EXPECT_EQ(t.sy, 1.0);
    EXPECT_EQ(t.ox, 0.0);

    // A source without width collapses that axis instead of dividing by zero.
    g->push_transform({0, 0, 20, 20}, {5, 0, 5, 10}, 0.0f);
    EXPECT_EQ(g->get_transform().sx, 0.0);
    EXPECT_EQ(g->get_transform().isx, 0.0);
    EXPECT_EQ(g->get_transform().sy, 2.0);
}

TEST_F(OldGfx, TheLoadedMatrixMapsAsTheRecordDoes)
{
    TPtr<gfx::I_old_gfx_x> g = make(ctx::c_ctx::local());
    ASSERT_TRUE(g);
    g->push_transform({100, 100, 300, 200}, {0, 0, 100, 100}, 0.0f);
    // Only this push reaches the graphics object, yet the matrix it loads must include the outer
    // push as well. The log shows a single ModifyTransform, so the two are combined before the
    // call.
    g->push_and_load_transform({10, 10, 50, 30}, {0, 0, 4, 2}, 0.3f);
    ASSERT_EQ(RecordingGraphics::log, (std::vector<std::string>{"LoadIdentity", "ModifyTransform 1"}));
    const D_rotation t = g->get_transform();
    // Three corners of the inner source rectangle and one point inside it. A wrong offset, scale
    // or rotation direction moves at least one of them by far more than the tolerance.
    for (DPoint p : {DPoint{0, 0}, DPoint{4, 0}, DPoint{4, 2}, DPoint{1.5, 0.5}}) {
        const DPoint want = t.apply(p), got = through(RecordingGraphics::last_matrix, p);
        EXPECT_NEAR(got.x, want.x, 1e-3);
        EXPECT_NEAR(got.y, want.y, 1e-3);
    }
}

TEST_F(OldGfx, ViewportDeviceContextsAndHintFrame)
{
    ctx::c_ctx c = ctx::c_ctx::local();
    c.put_value(ctx::keys::view_scale, 1.5);
    TPtr<gfx::I_old_gfx_x> g = make(c);
    ASSERT_TRUE(g);
    g->begin_viewport({0, 0, 200, 100}, {0, 0, 400, 200});
    EXPECT_EQ(RecordingGraphics::log,
              (std::vector<std::string>{"SetupViewportExU 0,0-200,100 0,0-400,200 1.5", "LoadIdentity"}));
    EXPECT_DOUBLE_EQ(g->get_base_transform().sx, 0.5);
    LONG_PTR width = 0;
    ASSERT_TRUE(RecordingGraphics::last && RecordingGraphics::last->own);
    ASSERT_EQ(RecordingGraphics::last->own->GetAttribute1(0x1CB, &width), S_OK);
    // The attribute carries the bits of a float in an integer, so 3.0f has to be compared by its
    // bit pattern and not as the number 3.
    EXPECT_EQ(width, static_cast<LONG_PTR>(std::bit_cast<UINT32>(3.0f)));

    RecordingGraphics::log.clear();
    g->set_hdc(c_variant::make<void*>(reinterpret_cast<void*>(LONG_PTR{-1})));
    g->set_hdc(c_variant::make<LONG>(5)); // not a handle: ignored
    // The flag is negative as a LONG but arrives as a DWORD, hence 2147483648 in the log. The
    // handle 0x1234 that the fake returns is 4660 in decimal, as the ReleaseDC entry shows.
    EXPECT_EQ(g->get_dc(static_cast<LONG>(0x80000000u)).get<void*>(), reinterpret_cast<void*>(LONG_PTR{0x1234}));
    g->release_dc(c_variant::make<void*>(reinterpret_cast<void*>(LONG_PTR{0x1234})));
    EXPECT_EQ(RecordingGraphics::log,
              (std::vector<std::string>{"SetHDC -1", "GetDC 2147483648", "ReleaseDC 4660"}));

    RecordingGraphics::log.clear();
    // The outline starts at the corner 1,2, runs through 1,22 and 11,22 to 11,2 and returns to its
    // start before it is closed. The attributes are pushed before the frame sets its own and
    // popped after Draw, so the frame's look does not leak into later drawing.
    EXPECT_EQ(g->draw_hint_frame({1, 2, 11, 22}), S_OK);
    EXPECT_EQ(RecordingGraphics::log,
              (std::vector<std::string>{"ClearPath", "CreateSubpath 1,2", "PutLineSegment 1,22 1",
                                        "PutLineSegment 11,22 1", "PutLineSegment 11,2 1", "PutLineSegment 1,2 1",
                                        "CloseSubpath", "PushAttributes", "SetAttributes set", "Draw",
                                        "PopAttributes"}));
}

} // namespace
