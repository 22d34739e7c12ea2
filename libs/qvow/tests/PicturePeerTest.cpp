// Pictures written by ImageMagick, pasted in each clipboard format, through the real pool.
#include "libs/qvow/zoo/PictureImport.h"

#include "libs/qvow/tests/QvowFixture.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qvo;

// Adds the image source class of the graphics module to the drawing classes that the base
// registers. The outcome is kept in s_pool so that a test can skip itself when the module is
// absent.
class PicturePeer : public qvow_test::ServersTest {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base's one of the same name, so the base must be called by hand.
        // It goes first because it initialises COM, which the registration below depends on.
        ServersTest::SetUpTestSuite();
        s_pool = register_module(u"support_graphics", {CLSID_QVImageSource});
    }
    static inline bool s_pool = false;
};

// Replaces the whole clipboard content with one block in the given format. The clipboard requires
// movable memory, so the block is locked just for the copy. After a successful SetClipboardData
// the system owns it.
bool put_on_clipboard(UINT format, const std::vector<BYTE>& bytes)
{
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!g)
        return false;
    std::memcpy(GlobalLock(g), bytes.data(), bytes.size());
    GlobalUnlock(g);
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const bool put = SetClipboardData(format, g) != nullptr;
    CloseClipboard();
    return put;
}

TEST_F(PicturePeer, PastedPicturesOfEveryFormatFitHalfTheScreen)
{
    if (!s_pool)
        GTEST_SKIP() << "the graphics component is not built beside the tests";
    if (!std::filesystem::exists("/usr/bin/convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qvow-picture-peer";
    std::filesystem::create_directories(dir);
    const struct {
        const char* extension;
        UINT format;
        // The 14 bytes are the BITMAPFILEHEADER. Without them the data begins at the info header,
        // where CF_DIB has to begin.
        size_t skip; // a BMP file's header is not part of a DIB
    } cases[] = {{"png", RegisterClipboardFormatW(u"PNG"), 0},
                 {"jpg", RegisterClipboardFormatW(u"JFIF"), 0},
                 {"gif", RegisterClipboardFormatW(u"GIF"), 0},
                 {"bmp", CF_DIB, 14}};
    for (const auto& c : cases) {
        const std::filesystem::path file = dir / (std::string("wide.") + c.extension);
        // The BMP3 prefix asks for the plain version 3 header. The colour is quoted because the
        // shell could otherwise take the # for the start of a comment.
        const std::string command = "/usr/bin/convert -size 4000x1000 xc:'#3060c0' " +
                                    std::string(c.extension == std::string("bmp") ? "BMP3:" : "") + "'" +
                                    file.string() + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.extension;
        std::ifstream in(file, std::ios::binary);
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Catches an empty or truncated file, and keeps the erase below within the vector.
        ASSERT_GT(bytes.size(), c.skip);
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(c.skip));
        // The clipboard is emptied on each pass, so the check that follows can only succeed
        // through the format of this case.
        ASSERT_TRUE(put_on_clipboard(c.format, bytes));
        EXPECT_TRUE(check_is_image_avail_in_clipboard());

        LONG id = 0;
        TDPoint<double> size{};
        // Registered clipboard formats lie between 0xC000 and 0xFFFF, so the cast to WORD loses
        // nothing.
        ASSERT_EQ(paste_image(0, static_cast<WORD>(c.format), id, size), ok) << c.extension;
        EXPECT_NE(id, 0);
        // 4000 x 1000 on the 1920 x 1080 screen: the longer side becomes 540.
        EXPECT_EQ(size.x, 540.0) << c.extension;
        // The shorter side keeps the aspect: 1000 * 540 / 4000 = 135.
        EXPECT_EQ(size.y, 135.0) << c.extension;
    }
}

} // namespace
