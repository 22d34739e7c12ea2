/*
 * Tests pasting and loading pictures through an image pool that is created by COM, here a fake
 * with a fixed table of picture sizes. A test chooses the id that the pool will hand out through
 * next_id, calls paste_image or load_image, and checks the returned id and the display size worked
 * out from the table. The pool is registered only by tests that ask for it, which leaves its
 * absence testable too. The last test needs no pool and works on the clipboard alone.
 */
#include "libs/qvow/zoo/PictureImport.h"

#include "libs/qvow/tests/FakeImagePool.h"
#include "libs/qvow/tests/ComFactory.h"
#include "platform/com/ObjBase.h"
#include "platform/win/GlobalMemory.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

namespace {

using namespace qvo;
using qvow_test::FakeImagePool;

class PictureImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        FakeImagePool::images = {{7, {4000, 1000}}, {8, {300, 300}}, {9, {1000, 4000}}, {10, {540, 540}}};
        FakeImagePool::log.clear();
    }
    void TearDown() override
    {
        // The cookie stays 0 in tests that never registered the pool, and then there is nothing to
        // revoke. Revoking has to come before CoUninitialize.
        if (m_cookie)
            CoRevokeClassObject(m_cookie);
        CoUninitialize();
    }
    void register_pool()
    {
        ASSERT_EQ(CoRegisterClassObject(CLSID_QVImageSource, &m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &m_cookie),
                  S_OK);
    }

    qvow_test::Factory<FakeImagePool> m_factory;
    DWORD m_cookie = 0;
};

TEST_F(PictureImport, WithoutAPoolBothFail)
{
    // The id starts as a nonzero value to prove that a failure clears it, and the size starts as
    // 1, 2 to prove that it is left alone.
    LONG id = 5;
    TDPoint<double> size{1, 2};
    EXPECT_EQ(paste_image(0, CF_DIB, id, size), failed);
    EXPECT_EQ(id, 0);
    id = 5;
    EXPECT_EQ(load_image(u"/nowhere.png", 0, id, size), failed);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(size.x, 1.0);
}

TEST_F(PictureImport, SizesFitHalfTheScreenWithTheirAspect)
{
    register_pool();
    // The stand-in screen is 1920 x 1080: the limit is 540.
    const struct {
        // For id 7 the factor is 540/4000 = 0.135, so 1000 becomes 135. Id 8 is below the limit
        // and is not enlarged, 10 sits exactly on it, and 99 is not in the pool's table and gets
        // 200 x 200.
        LONG id;
        double w, h;
    } cases[] = {{7, 540, 135}, {8, 300, 300}, {9, 135, 540}, {10, 540, 540}, {99, 200, 200}};
    for (const auto& c : cases) {
        FakeImagePool::next_id = c.id;
        LONG id = 0;
        TDPoint<double> size{};
        ASSERT_EQ(paste_image(0, CF_ENHMETAFILE, id, size), ok);
        EXPECT_EQ(id, c.id);
        EXPECT_DOUBLE_EQ(size.x, c.w) << c.id;
        EXPECT_DOUBLE_EQ(size.y, c.h) << c.id;
        id = 0;
        ASSERT_EQ(load_image(u"/some/picture.png", 0, id, size), ok);
        EXPECT_EQ(id, c.id);
        EXPECT_DOUBLE_EQ(size.x, c.w) << c.id;
    }
    // The first entry comes from the first paste and shows CF_ENHMETAFILE, which is 14, passed on
    // unchanged. The last comes from the final load.
    EXPECT_EQ(FakeImagePool::log.front(), "PasteImage 14");
    EXPECT_EQ(FakeImagePool::log.back(), "AddFileImage 0");
}

TEST_F(PictureImport, AFailedPasteLeavesTheSizeButAFailedLoadGivesTheDefault)
{
    register_pool();
    FakeImagePool::next_id = 0;
    LONG id = 3;
    TDPoint<double> size{1, 2};
    EXPECT_EQ(paste_image(0, CF_DIB, id, size), failed);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(size.x, 1.0);
    id = 3;
    // The load reports ok even though no picture was made, so a caller has to look at the id to
    // tell the two cases apart.
    EXPECT_EQ(load_image(u"/not/a/picture.txt", 0, id, size), ok);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(size.x, 200.0);
    EXPECT_EQ(size.y, 200.0);
}

TEST_F(PictureImport, TheClipboardCheckKnowsPictureFormatsOnly)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    // The clipboard owns the block once this succeeds, so the test does not free it.
    SetClipboardData(CF_UNICODETEXT, text);
    CloseClipboard();
    EXPECT_FALSE(check_is_image_avail_in_clipboard());

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL png = GlobalAlloc(GMEM_MOVEABLE, 8);
    SetClipboardData(RegisterClipboardFormatW(u"PNG"), png);
    CloseClipboard();
    EXPECT_TRUE(check_is_image_avail_in_clipboard());

    ASSERT_TRUE(OpenClipboard(nullptr));
    // Leaves the clipboard empty, so that tests running later do not find this picture.
    EmptyClipboard();
    CloseClipboard();
}

} // namespace
