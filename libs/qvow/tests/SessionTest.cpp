/*
 * Checks the session life cycle: qvow_startup gives out numbers, qvow_shutdown accepts each number
 * once, and GDI+ and COM go down with the last open session. Further tests look up late-bound
 * exports by name in a context and record what an image pool is told when a session starts and
 * ends. Open sessions and COM initialisation outlive a single test, so a test has to close what it
 * opens, or the preconditions at the top of the first one fail.
 */
#include "libs/qvow/session/Session.h"

#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/tests/ComFactory.h"
#include "libs/qvow/tests/FakeImagePool.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/GdiPlus.h"

#include <gtest/gtest.h>

namespace {

using namespace qvo;

// The -1 given to get stands for a result that holds no LONG, so a failed start shows up in the
// caller's check for a number above 0.
LONG start()
{
    variant_impl::c_variant v = qvow_startup();
    EXPECT_EQ(v.type_tag(), 2);
    EXPECT_EQ(v.holder_count(), 1);
    return v.get<LONG>(-1);
}

// COM is up on this thread exactly when a further CoInitialize only counts (S_FALSE).
bool com_is_up()
{
    // The probe has to be balanced. If COM was down, this call really starts it and returns S_OK,
    // and the CoUninitialize below ends it again, leaving the thread as it was found.
    const HRESULT hr = CoInitialize(nullptr);
    CoUninitialize();
    return hr == S_FALSE;
}

TEST(Sessions, NumbersCountUpAndTheLastShutdownEndsGdiplusAndCom)
{
    ASSERT_EQ(session::open_count(), 0u);
    ASSERT_FALSE(com_is_up());
    const LONG first = start();
    const LONG second = start();
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(com_is_up());

    // The test puts a real GDI+ token into the session's own slot, so that the shutdowns below
    // have something to end. The slot must stay filled while one session is open and read 0 after
    // the last.
    Gdiplus::GdiplusStartupInput input;
    const size_t before = GdiplusActiveTokenCountForTesting();
    ASSERT_EQ(GdiplusStartup(&session::gdiplus_token(), &input, nullptr), Gdiplus::Ok);

    EXPECT_EQ(qvow_shutdown(first), ok);
    EXPECT_EQ(qvow_shutdown(first), failed);
    EXPECT_TRUE(com_is_up());
    EXPECT_NE(session::gdiplus_token(), 0u);
    EXPECT_EQ(GdiplusActiveTokenCountForTesting(), before + 1);

    // Numbers are never reused.
    const LONG third = start();
    EXPECT_EQ(third, second + 1);
    EXPECT_EQ(qvow_shutdown(third), ok);
    EXPECT_EQ(qvow_shutdown(second), ok);
    EXPECT_EQ(session::gdiplus_token(), 0u);
    EXPECT_EQ(GdiplusActiveTokenCountForTesting(), before);
    EXPECT_FALSE(com_is_up());

    for (LONG never : {LONG{0}, LONG{-1}, LONG{third + 100}})
        EXPECT_EQ(qvow_shutdown(never), failed);
    EXPECT_FALSE(com_is_up());
}

TEST(LateBoundExports, NeedAPoolAndAreFoundByTheirNames)
{
    ctx::c_ctx lone = ctx::c_ctx::local();
    EXPECT_EQ(qvow_setup_late_binded_exports(lone), failed);

    ctx::c_ctx root = ctx::c_ctx::root_at(ctx::level_document);
    ASSERT_EQ(setup_late_binding(root, ctx::level_document), ok);
    ASSERT_TRUE(proc_pool_of(root));
    EXPECT_EQ(qvow_setup_late_binded_exports(root), ok);
    // A second setup on the same context succeeds too, so callers need not track whether it has
    // run.
    EXPECT_EQ(qvow_setup_late_binded_exports(root), ok);

    for (const WCHAR* name : {names::shared_create_shape, names::shared_create_old_gfx, names::create_text_renderer,
                              names::create_text_editor, names::shared_create_attributes_wrapper})
        EXPECT_NE(late_bind(root, name), nullptr);
    EXPECT_EQ(late_bind_as<gfx::create_old_gfx_fn>(root, names::shared_create_old_gfx), &gfx::shared_create_old);
    // The old graphics are registered under their own name only.
    EXPECT_EQ(late_bind(root, u"qvo::gfx::shared_create_old"), nullptr);
}

} // namespace

namespace {

TEST(Sessions, TellTheImagePoolOfTheirStartAndEnd)
{
    using qvow_test::FakeImagePool;
    qvow_test::Factory<FakeImagePool> factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CoRegisterClassObject(CLSID_QVImageSource, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    // The log is static and compared whole, so entries from earlier activity must go before the
    // session starts.
    FakeImagePool::log.clear();
    const LONG n = qvo::qvow_startup().get<LONG>(-1);
    EXPECT_EQ(qvo::qvow_shutdown(n), qvo::ok);
    EXPECT_EQ(FakeImagePool::log, (std::vector<std::string>{"__lock 0,0", "__lock 1,0"}));
    CoRevokeClassObject(cookie);
    CoUninitialize();
}

} // namespace
