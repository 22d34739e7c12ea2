// Pictures written by ImageMagick and python3-pil read back with PIL's size and pixels, and
// pictures we write open in PIL with ours.
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"
#include "libs/image/tests/TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <unistd.h>

using namespace image_test;
namespace fs = std::filesystem;

namespace {

// SetUpTestSuite leaves one of three states for SetUp to read: no dir_ means the tools are absent
// and the tests are skipped, dir_ without made_ means the pictures could not be made and the tests
// fail, and both set means they can run.
class PeerFiles : public ::testing::Test {
protected:
    // The pictures are made once per build and peer script, shared by every test process:
    // made in a private folder and renamed into place, so parallel tests never see half a set.
    static void SetUpTestSuite()
    {
        if (!HavePeers())
            return;
        auto script = ReadFile(PeerScript());
        // The folder name depends on the script's text, so an edited script gets a new folder and
        // never meets pictures made by the old one.
        size_t key = std::hash<std::string>()(std::string(script.begin(), script.end()));
        dir_ = new fs::path(fs::path(QV_BIN_DIR).parent_path() / "testdata" / ("image_peers_" + std::to_string(key)));
        // Make writes this marker last, before the rename, so a folder that has it holds the whole
        // set.
        if (fs::exists(*dir_ / "done")) {
            made_ = true;
            return;
        }
        // One process makes them; the others wait for it.
        std::error_code ec;
        // The lock file lies in this parent folder and cannot be created before it exists.
        fs::create_directories(dir_->parent_path(), ec);
        fs::path lock = dir_->string() + ".lock";
        // With no lock file this call sets ec, and the age is then ignored below.
        auto age = fs::file_time_type::clock::now() - fs::last_write_time(lock, ec);
        if (!ec && age > std::chrono::minutes(10)) // left by a run that was stopped
            fs::remove(lock, ec);
        // The "x" makes fopen fail if the file exists, so of several processes starting together
        // just one gets a handle and makes the pictures.
        FILE* mine = std::fopen(lock.string().c_str(), "wx");
        if (!mine) {
            // Waits at most 3000 * 100 ms, or five minutes. It ends early when the marker appears,
            // or when the lock goes because the maker has finished, with or without success.
            for (int i = 0; i < 3000 && !fs::exists(*dir_ / "done") && fs::exists(lock); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            made_ = fs::exists(*dir_ / "done");
            return;
        }
        // The file stays empty; its existence alone is the lock.
        std::fclose(mine);
        Make();
        // Removed after a failure too, so that waiting processes stop at once.
        fs::remove(lock, ec);
    }

    static void Make()
    {
        // Beside the folder it becomes, so that the rename never crosses file systems.
        fs::path work = dir_->string() + ".work-" + std::to_string(::getpid());
        std::error_code made;
        // Clears what an earlier run with the same process id may have left.
        fs::remove_all(work, made);
        fs::create_directories(work, made);
        std::string cmd = "/usr/bin/python3 " + PeerScript() + " make " + work.string();
        // On failure made_ stays false, and SetUp then fails each test with its message.
        if (std::system(cmd.c_str()) != 0) {
            fs::remove_all(work);
            return;
        }
        // Written before the rename, so the marker and the pictures become visible in one step.
        WriteFile(work / "done", {1});
        std::error_code ec;
        fs::rename(work, *dir_, ec);
        if (ec) // another process was first
            fs::remove_all(work, ec);
        // Looks at the folder and not at the result of the rename, so a set put there by another
        // process counts as well.
        made_ = fs::exists(*dir_ / "done");
    }
    static void TearDownTestSuite()
    {
        // Only the path object is freed; the pictures stay on disk for later runs.
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        if (!dir_)
            GTEST_SKIP() << "ImageMagick or python3-pil is not installed";
        ASSERT_TRUE(made_) << "the peer script failed";
    }

    static std::unique_ptr<Image> Read(const std::string& name)
    {
        Image* image = nullptr;
        int rc = ReadImage(U16((*dir_ / name).string()).c_str(), &image);
        // Not an ASSERT, which needs a function returning void. A failed read is reported here and
        // gives a null pointer, so callers must test for it.
        EXPECT_EQ(rc, 1) << name;
        return std::unique_ptr<Image>(image);
    }

    // Checks PIL's reading of a file we wrote against the pixels of a block.
    static bool PilAgrees(const fs::path& file, const void* dib, int tolerance, double meanTolerance = 255)
    {
        auto h = image_detail::ReadDibHeader(dib);
        fs::path rgb = file;
        rgb += ".want";
        // The expected pixels go beside the picture as name.want, and the script compares the two
        // files.
        WriteRgbDump(rgb, static_cast<uint32_t>(h.width), static_cast<uint32_t>(h.height), DibRgb(dib));
        // The default mean limit of 255 can never be exceeded, since two bytes differ by 255 at
        // most; by default the tolerance alone decides.
        std::string cmd = "/usr/bin/python3 " + PeerScript() + " check " + file.string() + " " + rgb.string() + " " +
                          std::to_string(tolerance) + " " + std::to_string(meanTolerance);
        // The script reports agreement through exit status 0.
        return std::system(cmd.c_str()) == 0;
    }

    static fs::path* dir_;
    static bool made_;
};

fs::path* PeerFiles::dir_ = nullptr;
bool PeerFiles::made_ = false;

struct PeerCase {
    const char* file;
    int bits;
    int tolerance;
};

// Lossless formats must match exactly. JPEG gets 2 because decoders may round differently, and the
// PNGs with alpha get 1.
const PeerCase kCases[] = {
    {"pil_1.bmp", 1, 0},          {"pil_p.bmp", 8, 0},          {"pil_24.bmp", 24, 0},
    {"im_4.bmp", 4, 0},           {"im_8.bmp", 8, 0},           {"im_rle8.bmp", 8, 0},
    {"im_32.bmp", 32, 0},         {"im_24v5.bmp", 24, 0},       {"topdown_24.bmp", 24, 0},
    {"pil_1.pcx", 1, 0},          {"pil_8.pcx", 8, 0},          {"pil_24.pcx", 24, 0},
    {"im_16.pcx", 8, 0},          {"im_24.pcx", 24, 0},         {"pil_24.tga", 24, 0},
    {"pil_24rle.tga", 24, 0},     {"pil_p.tga", 8, 0},          {"pil_l.tga", 8, 0},
    {"pil_lrle.tga", 8, 0},       {"im_24.tga", 24, 0},         {"im_24rle.tga", 24, 0},
    {"im_32.tga", 24, 0},         {"pil_1.tif", 1, 0},          {"pil_1pb.tif", 1, 0},
    {"pil_8.tif", 8, 0},          {"pil_8pb.tif", 8, 0},        {"pil_p.tif", 8, 0},
    {"pil_24.tif", 24, 0},        {"pil_24pb.tif", 24, 0},      {"im_24strips.tif", 24, 0},
    {"im_24planar.tif", 24, 0},   {"im_8pb.tif", 8, 0},         {"im_4grey.tif", 4, 0},
    {"im_8miniswhite.tif", 8, 0}, {"pil.gif", 8, 0},            {"im_interlaced.gif", 8, 0},
    {"pil_transparent.gif", 8, 0}, {"pil_anim.gif", 8, 0},      {"im_local.gif", 8, 0},
    {"pil.jpg", 24, 2},           {"pil_grey.jpg", 8, 2},       {"pil_progressive.jpg", 24, 2},
    {"im.jpeg", 24, 2},           {"pil_dpi300.jpg", 24, 2},    {"pil_cmyk.jpg", 24, 2},           {"pil_p.png", 24, 0},         {"pil_l.png", 24, 0},
    {"pil_rgb.png", 24, 0},       {"pil_rgba.png", 24, 1},      {"pil_16grey.png", 24, 0},
    {"im_16.png", 24, 0},         {"im_interlaced.png", 24, 0}, {"im_grey2.png", 24, 0},
    {"im_rgba_bkgd.png", 24, 1},
};

TEST_F(PeerFiles, ReadWithPeersSizeDepthAndPixels)
{
    for (const PeerCase& c : kCases) {
        SCOPED_TRACE(c.file);
        auto image = Read(c.file);
        // Read has already recorded the failure, so the remaining files are still checked.
        if (!image)
            continue;
        ASSERT_EQ(image->image_loaded(), 1);
        auto want = ReadFile(*dir_ / (std::string(c.file) + ".rgb"));
        // The reference file starts with width and height, 4 bytes each, which must be present
        // before they are read below.
        ASSERT_GE(want.size(), 8u);
        auto h = image_detail::ReadDibHeader(image->get_dib());
        EXPECT_EQ(h.bitCount, c.bits);
        EXPECT_EQ(static_cast<uint32_t>(h.width), image_detail::Get32(want.data()));
        EXPECT_EQ(static_cast<uint32_t>(h.height), image_detail::Get32(want.data() + 4));
        EXPECT_LE(MaxDifference(DibRgb(image->get_dib()), {want.begin() + 8, want.end()}), c.tolerance);
    }
}

TEST_F(PeerFiles, PaletteCountsFollowTheFile)
{
    auto four = Read("im_4.bmp");
    ASSERT_TRUE(four);
    // An upper limit, because a file may store fewer colours than its depth allows.
    EXPECT_LE(four->numcolors(), 16u);
    auto gif = Read("im_local.gif");
    ASSERT_TRUE(gif);
    EXPECT_LE(gif->numcolors(), 16u);
    auto grey = Read("pil_grey.jpg");
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->numcolors(), 256u);
}

TEST_F(PeerFiles, JpegDensityBecomesPixelsPerMetre)
{
    auto image = Read("pil_dpi300.jpg");
    ASSERT_TRUE(image);
    auto h = image_detail::ReadDibHeader(image->get_dib());
    // 300 dots per inch is 300 / 0.0254 = 11811.02 per metre, stored as a whole number.
    EXPECT_EQ(h.xPelsPerMeter, 11811);
    EXPECT_EQ(h.yPelsPerMeter, 11811);
}

TEST_F(PeerFiles, WrittenFilesOpenInPil)
{
    // JPEG keeps smooth pictures; the palette pictures of pixel noise are left to BMP and PNG.
    struct Source {
        const char* name;
        bool jpeg;
    };
    const Source sources[] = {{"pil_1.bmp", true},   {"im_4.bmp", false},  {"pil_p.bmp", false},
                              {"pil_24.bmp", true},  {"im_32.bmp", false}, {"pil_l.tga", true}};
    for (auto [name, jpeg] : sources) {
        SCOPED_TRACE(name);
        auto image = Read(name);
        ASSERT_TRUE(image);
        // The prefix and the second extension keep the output apart from the shared source
        // pictures, for example out_pil_1.bmp.png.
        fs::path bmp = *dir_ / (std::string("out_") + name + ".bmp");
        fs::path png = *dir_ / (std::string("out_") + name + ".png");
        fs::path jpg = *dir_ / (std::string("out_") + name + ".jpg");
        EXPECT_EQ(image->write_dib(U16(bmp.string()).c_str()), 1);
        EXPECT_TRUE(PilAgrees(bmp, image->get_dib(), 0));
        EXPECT_EQ(SaveAsPNG(U16(png.string()).c_str(), image->get_dib()), 1);
        EXPECT_TRUE(PilAgrees(png, image->get_dib(), 0));
        if (!jpeg)
            continue;
        // Success is 0 here, while write_dib and SaveAsPNG return 1.
        EXPECT_EQ(writeJPEGfile(U16(jpg.string()).c_str(), image->get_dib(), 95), 0);
        // JPEG loses detail, so single bytes may differ by any amount and only the mean
        // difference, at most 4.0, decides.
        EXPECT_TRUE(PilAgrees(jpg, image->get_dib(), 255, 4.0));
    }
}

TEST_F(PeerFiles, SixteenBitRowsWrittenAsPngComeOutRight)
{
    // A 5-5-5 block and a 5-6-5 bit-field block of the same colours.
    using namespace image_detail;
    const uint32_t w = 5, h = 3;
    for (bool fields : {false, true}) {
        SCOPED_TRACE(fields ? "5-6-5" : "5-5-5");
        uint64_t stride = DibStride(16, w);
        // Header, then the three 4-byte masks for the bit-field block only, then the rows. Five
        // pixels take 10 bytes, padded to 12.
        std::vector<uint8_t> block(40 + (fields ? 12 : 0) + stride * h);
        DibHeader hd;
        hd.width = w;
        hd.height = h;
        hd.bitCount = 16;
        // 3 is BI_BITFIELDS: the masks for red, green and blue follow the header. With 0 the
        // layout is 5-5-5.
        hd.compression = fields ? 3 : 0;
        WriteDibHeader(block.data(), hd);
        if (fields) {
            Put32(&block[40], 0xF800);
            Put32(&block[44], 0x07E0);
            Put32(&block[48], 0x001F);
        }
        std::vector<uint8_t> want;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t r = (x * 7) & 31, g = (y * 9 + x) & 31, b = (x + y * 3) & 31;
                // Green has six bits in 5-6-5, so its five-bit value is doubled to use that range.
                uint32_t v = fields ? (r << 11) | ((g * 2) << 5) | b : (r << 10) | (g << 5) | b;
                // A positive height means the bottom row is stored first, while the expected
                // pixels are collected from the top.
                Put16(&block[40 + (fields ? 12 : 0) + stride * (h - 1 - y) + 2 * x], v);
                // Doubling does not give quite the same shade, so each layout needs its own value:
                // g = 22 becomes 44 * 255 / 63 = 178 in 5-6-5 but 22 * 255 / 31 = 180 in 5-5-5.
                uint8_t g8 = fields ? static_cast<uint8_t>(g * 2 * 255 / 63) : static_cast<uint8_t>(g * 255 / 31);
                want.insert(want.end(), {static_cast<uint8_t>(r * 255 / 31), g8, static_cast<uint8_t>(b * 255 / 31)});
            }
        }
        fs::path png = *dir_ / (fields ? "b565.png" : "b555.png");
        ASSERT_EQ(SaveAsPNG(U16(png.string()).c_str(), block.data()), 1);
        fs::path rgb = png;
        rgb += ".want";
        WriteRgbDump(rgb, w, h, want);
        // Tolerance 0, so the writer has to scale the channels with the same rounding down as
        // above.
        std::string cmd = "/usr/bin/python3 " + PeerScript() + " check " + png.string() + " " + rgb.string() + " 0";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

TEST_F(PeerFiles, ThirtyTwoBitRowsWrittenAsPngComeOutRight)
{
    auto image = Read("im_32.bmp");
    ASSERT_TRUE(image);
    fs::path png = *dir_ / "b32.png";
    ASSERT_EQ(SaveAsPNG(U16(png.string()).c_str(), image->get_dib()), 1);
    // The expected colours come from the block itself, so this checks the PNG writer and not the
    // BMP reader.
    EXPECT_TRUE(PilAgrees(png, image->get_dib(), 0));
}

} // namespace
