/*
 * Checks the background object's stored record, its wash-out conversions, and the loading and
 * drawing of its image. Store and Load pass an object through an in-memory archive, so the tests
 * can look at bytes by offset, cut them short and read them back. Which form of the record is read
 * depends on m_nLegacy, which has to be set before Load. The picture tests make their own images
 * with an external tool and are skipped where it is not installed.
 */
#include "libs/pagefx/background/PageBackground.h"

#include "TestSupport.h"
#include "libs/image/Image.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::vector<BYTE> Store(CPageBackground& bg)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        bg.Serialize(ar);
    }
    // The archive's scope has ended by now, which flushed its buffer; measured any earlier, the
    // file could lack the last bytes.
    std::vector<BYTE> out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), UINT(out.size()));
    return out;
}

// The bytes come by value because the memory file works directly on a writable buffer, which has
// to outlive it.
void Load(CPageBackground& bg, std::vector<BYTE> data)
{
    CMemFile file(data.data(), UINT(data.size()));
    CArchive ar(&file, CArchive::load);
    bg.Serialize(ar);
}

TEST(PageBackground, StartsEmptyAndExpectsTheOlderRecord)
{
    CPageBackground bg;
    EXPECT_TRUE(bg.IsEmpty());
    EXPECT_FALSE(bg.IsColorBackgroundSet());
    EXPECT_EQ(bg.m_nLegacy, 1);
    EXPECT_EQ(bg.Width(), 0);
    EXPECT_EQ(bg.m_pImage, nullptr);
    bg.SetBackgroundColor(0x00112233, 5);
    // Kind 5 is not kept but becomes 1, while kind 2 below is taken as given.
    EXPECT_EQ(bg.m_nColorKind, 1);
    EXPECT_TRUE(bg.IsColorBackgroundSet());
    // A colour alone does not count as content, so the background is still empty.
    EXPECT_TRUE(bg.IsEmpty());
    bg.m_nTexture = 3;
    bg.SetBackgroundColor(0x00112233, 2);
    EXPECT_EQ(bg.m_nColorKind, 2);
    // Setting a colour drops the texture chosen before it.
    EXPECT_EQ(bg.m_nTexture, 0);
    EXPECT_EQ(nNoneBackColor + nStandartBackColor + nMoreColorsBackColor, 3);
}

TEST(PageBackground, RecordRoundTripsInBothForms)
{
    CPageBackground bg;
    bg.m_nOption = 1;
    bg.m_nTexture = 7;
    bg.m_nPlacement = 2;
    bg.m_nPicture = 1;
    bg.m_strPath = CString(u"C:\\Pictures\\Sky.png");
    bg.m_nWashOut = 128;
    bg.m_nColorKind = 2;
    bg.m_color = 0x00A0B0C0;
    pagefx_test::Bytes rec;
    rec.b = Store(bg);
    // Four 32-bit values fill bytes 0 to 15, with the texture at 4 and the placement at 8, and the
    // path starts at 16. The last 12 bytes are what the current form adds, and they end with the
    // colour.
    EXPECT_EQ(rec.at32(0), 1);
    EXPECT_EQ(rec.at32(4), 7);
    EXPECT_EQ(rec.at32(8), 2);
    EXPECT_EQ(rec.at32(12), 1);
    EXPECT_EQ(rec.b[16], 0xFF) << "the path in the Unicode string form";
    EXPECT_EQ(rec.b[17], 0xFE);
    EXPECT_EQ(rec.b[18], 0xFF);
    EXPECT_EQ(rec.at32(int(rec.b.size()) - 4), 0x00A0B0C0);

    CPageBackground current;
    current.m_nLegacy = 0;
    Load(current, rec.b);
    EXPECT_EQ(current.m_strPath, bg.m_strPath);
    EXPECT_EQ(current.m_nWashOut, 128);
    EXPECT_EQ(current.m_nColorKind, 2);
    EXPECT_EQ(current.m_color, 0x00A0B0C0u);
    EXPECT_EQ(current.m_nPlacement, 2);

    // The older record stops after the path.
    CPageBackground legacy;
    // The 99 shows that loading an older record resets the wash-out it does not carry instead of
    // leaving the former value.
    legacy.m_nWashOut = 99;
    Load(legacy, std::vector<BYTE>(rec.b.begin(), rec.b.end() - 12));
    EXPECT_EQ(legacy.m_nTexture, 7);
    EXPECT_EQ(legacy.m_strPath, bg.m_strPath);
    EXPECT_EQ(legacy.m_nWashOut, 0);
    EXPECT_EQ(legacy.m_nColorKind, 0);

    CPageBackground cut;
    // In the current form the last four bytes are the colour; with two of them cut off the read
    // runs out of data.
    cut.m_nLegacy = 0;
    bool thrown = false;
    try {
        Load(cut, std::vector<BYTE>(rec.b.begin(), rec.b.end() - 2));
    } catch (CArchiveException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown) << "a record cut short";
}

TEST(PageBackground, WashOutPercentages)
{
    // The two conversions do not undo each other exactly: 128 * 100 / 255 is 50.2 and gives 50,
    // while 50 * 255 / 100 is 127.5 and gives 127. Percentages outside 0 to 100 are clamped, as
    // 150 and -3 show below.
    EXPECT_EQ(pagefx::WashOutPercent(128), 50);
    EXPECT_EQ(pagefx::WashOutPercent(255), 100);
    EXPECT_EQ(pagefx::WashOutPercent(0), 0);
    EXPECT_EQ(pagefx::WashOutFromPercent(50), 127);
    EXPECT_EQ(pagefx::WashOutFromPercent(150), 255);
    EXPECT_EQ(pagefx::WashOutFromPercent(-3), 0);
}

TEST(PageBackground, ATextureIsLoadedAtThirtyTwoBits)
{
    CPageBackground bg;
    bg.m_nTexture = 29;
    GetBackgroundImage(bg);
    ASSERT_NE(bg.m_pImage, nullptr);
    EXPECT_EQ(bg.Width(), 64);
    auto* h = static_cast<BITMAPINFOHEADER*>(bg.m_pImage->get_dib());
    EXPECT_EQ(h->biBitCount, 32);
    pagefx_test::Surface s(128, 64);
    // The result is a count of scan lines, here 64; an object without an image answers -1, as
    // checked at the end.
    EXPECT_EQ(bg.StretchDIBits(&s.dc, 0, 0, 128, 64, SRCCOPY), 64);
    EXPECT_NE(s.at(10, 10), RGB(255, 255, 255));
    CPageBackground none;
    GetBackgroundImage(none);
    EXPECT_EQ(none.m_pImage, nullptr);
    EXPECT_EQ(none.StretchDIBits(&s.dc, 0, 0, 1, 1, SRCCOPY), -1);
}

struct PeerPictures : testing::Test {
    std::filesystem::path dir;
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/bin/convert"))
            GTEST_SKIP() << "ImageMagick is not installed";
        dir = pagefx_test::TempDir("bgpeer");
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when no directory was made and dir is still
        // empty.
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    // Makes a 40 by 20 picture whose left half, columns 0 to 19, is red and whose right half is
    // blue, and returns its path.
    std::string make(const std::string& name)
    {
        std::string path = (dir / name).string();
        std::string cmd = "/usr/bin/convert -size 40x20 xc:'rgb(0,0,255)' -fill 'rgb(255,0,0)' -draw 'rectangle 0,0 19,19' ";
        // With just two colours the tool could write a palette bitmap; this asks for full colour
        // pixels.
        if (name.ends_with(".bmp"))
            cmd += "-type truecolor ";
        EXPECT_EQ(std::system((cmd + path + " 2>/dev/null").c_str()), 0);
        return path;
    }
};

TEST_F(PeerPictures, DrawsPicturesWithWashOut)
{
    for (const char* name : {"p.png", "p.jpg", "p.bmp"}) {
        for (int washOut : {0, 128, 255}) {
            CPageBackground bg;
            bg.m_nPicture = 1;
            std::string path = make(name);
            bg.m_strPath = CString(std::u16string(path.begin(), path.end()).c_str());
            bg.m_nWashOut = washOut;
            GetBackgroundImage(bg);
            ASSERT_NE(bg.m_pImage, nullptr) << name;
            EXPECT_EQ(bg.Width(), 40);
            pagefx_test::Surface s(40, 20);
            bg.StretchDIBits(&s.dc, 0, 0, 40, 20, SRCCOPY);
            s.save((dir / (std::string(name) + std::to_string(washOut) + ".png")).string());
            COLORREF left = s.at(5, 10), right = s.at(35, 10);
            // JPEG is lossy, so its colours may be off by 12; the other formats must match, with
            // one step allowed for rounding in the blended channels.
            int tolerance = std::string(name).ends_with(".jpg") ? 12 : 0;
            // Wash-out blends towards white: a channel that is 0 in the picture rises to about 127
            // at 128 and to 255 at 255, while a full channel stays at 255. The same number
            // therefore serves for green in the red half and for red in the blue half.
            int expectRed = washOut == 255 ? 255 : (washOut == 0 ? 0 : 127);
            EXPECT_NEAR(GetRValue(left), 255, tolerance) << name << washOut;
            EXPECT_NEAR(GetGValue(left), expectRed, tolerance + 1) << name << washOut;
            EXPECT_NEAR(GetBValue(right), 255, tolerance) << name << washOut;
            EXPECT_NEAR(GetRValue(right), expectRed, tolerance + 1) << name << washOut;
        }
    }
}

TEST_F(PeerPictures, AnUnreadablePictureKeepsTheDescription)
{
    CPageBackground bg;
    bg.m_nPicture = 1;
    bg.m_nWashOut = 40;
    bg.m_nPlacement = 2;
    std::string path = (dir / "missing.png").string();
    bg.m_strPath = CString(std::u16string(path.begin(), path.end()).c_str());
    GetBackgroundImage(bg);
    EXPECT_EQ(bg.m_pImage, nullptr);
    EXPECT_EQ(bg.m_nPicture, 1);
    EXPECT_EQ(bg.m_nWashOut, 40);
    EXPECT_EQ(bg.m_nPlacement, 2);
    std::string device = (dir / "device.png").string();
    // Reading /dev/zero to its end would never finish, so the link has to be turned down before
    // its contents are read. The folder below is refused likewise.
    std::filesystem::create_symlink("/dev/zero", device);
    bg.m_strPath = CString(std::u16string(device.begin(), device.end()).c_str());
    GetBackgroundImage(bg);
    EXPECT_EQ(bg.m_pImage, nullptr) << "only regular files are opened";
    std::string folder = (dir / "folder.png").string();
    std::filesystem::create_directories(folder);
    bg.m_strPath = CString(std::u16string(folder.begin(), folder.end()).c_str());
    GetBackgroundImage(bg);
    EXPECT_EQ(bg.m_pImage, nullptr);
}

} // namespace
