// The JPEG and PNG writers' results and refusals, and what the JPEG and PNG readers put in the
// block's header.
#include "libs/image/Decoders.h"
#include "libs/image/FileIo.h"
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"
#include "libs/image/tests/TestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace image_detail;
using namespace image_test;
namespace fs = std::filesystem;

namespace {

// Makes a test block with a repeatable pattern. The default 5 by 3 size leaves padding at the row
// ends at every depth but 32: 5 pixels of 24 bits are 15 bytes in a row of 16.
DibPtr Gradient(uint16_t bits, uint32_t colors = 0, int32_t w = 5, int32_t h = 3)
{
    DibPtr dib = NewDib(w, h, bits, colors);
    uint32_t entries = DibColorCount(ReadDibHeader(dib.get()));
    for (uint32_t i = 0; i < entries; ++i)
        SetDibColor(dib.get(), i, static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i));
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = DibRow(dib.get(), static_cast<uint32_t>(y));
        // Fills the whole stride, padding included. With a palette the byte is kept below the
        // number of entries, so 8-bit pixels never point past a short palette; without one, byte 2
        // of row 1 is 66.
        for (uint64_t i = 0; i < DibStride(bits, static_cast<uint32_t>(w)); ++i)
            row[i] = static_cast<uint8_t>(entries ? (i + y) % std::min<uint32_t>(entries, 256) : i * 13 + y * 40);
    }
    return dib;
}

// Gives each test its own folder and an empty last message, so that neither files nor messages
// carry over.
class Codecs : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = MakeTempDir("codecs");
        ClearLastMessageForTesting();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::u16string Path(const char* name) { return U16((dir_ / name).string()); }
    fs::path dir_;
};

TEST_F(Codecs, JpegWriterRefusesBadInputWithAReason)
{
    DibPtr dib = Gradient(24);
    // Here path only tells whether the name is empty; a non-empty one is replaced by a name in the
    // test folder.
    struct Case {
        const char* what;
        const char16_t* path;
        void* dib;
        int quality;
        std::u16string message;
    } cases[] = {
        {"quality 101", u"x.jpg", dib.get(), 101, u"Invalid input data"},
        {"negative quality", u"x.jpg", dib.get(), -1, u"Invalid input data"},
        {"no block", u"x.jpg", nullptr, 80, u"Invalid input data"},
        {"empty path", u"", dib.get(), 80, u"Invalid input data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message left by the case before could pass for this one's.
        ClearLastMessageForTesting();
        std::u16string path = c.path[0] ? Path("x.jpg") : u"";
        // The writer returns 1 for failure and 0 for success, the other way round from SaveAsPNG.
        EXPECT_EQ(writeJPEGfile(path.c_str(), c.dib, c.quality), 1);
        EXPECT_EQ(LastMessageForTesting(), c.message);
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.jpg"));

    std::u16string missing = U16((dir_ / "no" / "such" / "a.jpg").string());
    EXPECT_EQ(writeJPEGfile(missing.c_str(), dib.get(), 80), 1);
    EXPECT_EQ(LastMessageForTesting(), u"Cannot open " + missing);

    DibPtr sixteen = Gradient(16);
    EXPECT_EQ(writeJPEGfile(Path("s.jpg").c_str(), sixteen.get(), 80), 1);
    EXPECT_EQ(LastMessageForTesting(), u"Invalid DIB format");
}

TEST_F(Codecs, JpegWriterTakesEveryPaletteBlockAndQualityZero)
{
    struct Case {
        uint16_t bits;
        uint32_t colors;
    } cases[] = {{1, 0}, {4, 0}, {8, 0}, {8, 128}, {24, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * 1000 + c.colors);
        DibPtr dib = Gradient(c.bits, c.colors);
        ASSERT_EQ(writeJPEGfile(Path("p.jpg").c_str(), dib.get(), 0), 0);
        DibPtr back = DecodeJPEG(ReadFile(dir_ / "p.jpg"));
        ASSERT_TRUE(back);
        EXPECT_EQ(ReadDibHeader(back.get()).width, 5);
        EXPECT_EQ(ReadDibHeader(back.get()).height, 3);
    }
}

TEST_F(Codecs, JpegReaderHeaderFields)
{
    DibPtr colour = NewDib(16, 8, 24, 0);
    // Blue runs to 150 and green to 140 without wrapping, so the picture has no hard edges for the
    // compression to blur.
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            uint8_t* p = DibRow(colour.get(), y) + 3 * x;
            p[0] = static_cast<uint8_t>(x * 10);
            p[1] = static_cast<uint8_t>(y * 20);
            p[2] = 100;
        }
    }
    ASSERT_EQ(writeJPEGfile(Path("c.jpg").c_str(), colour.get(), 90), 0);
    DibPtr back = DecodeJPEG(ReadFile(dir_ / "c.jpg"));
    ASSERT_TRUE(back);
    DibHeader h = ReadDibHeader(back.get());
    EXPECT_EQ(h.bitCount, 24);
    EXPECT_EQ(h.sizeImage, 0u);
    EXPECT_EQ(h.clrUsed, 0u);
    EXPECT_EQ(h.clrImportant, 256u);
    // Close to what was written (a smooth picture at quality 90).
    EXPECT_LE(MaxDifference(DibRgb(back.get()), DibRgb(colour.get())), 40);

    // Damaged data and missing files give nothing (and ReadImage says why for the file).
    auto bytes = ReadFile(dir_ / "c.jpg");
    // Only that each call returns matters here, from no bytes at all up to half the file.
    for (size_t n : {size_t{0}, size_t{2}, size_t{20}, bytes.size() / 2})
        DecodeJPEG(std::span<const uint8_t>(bytes.data(), n));
    Image* image = nullptr;
    EXPECT_EQ(ReadImage(Path("none.jpg").c_str(), &image), 0);
    EXPECT_EQ(LastMessageForTesting(), u"Can't open the file!");
}

TEST_F(Codecs, FileNamesAreWindowsNamesAsInEveryFileCall)
{
    // Drive C: lies in the test's folder.
    const char* old = std::getenv("QV_DRIVE_ROOT");
    // A copy, since setenv may invalidate the string that getenv returned; afterwards old serves
    // only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("QV_DRIVE_ROOT", dir_.c_str(), 1);
    // The drive is the folder c, in lower case, so both C: and c: have to lead here.
    fs::create_directories(dir_ / "c" / "pics");
    DibPtr dib = Gradient(24);
    EXPECT_EQ(SaveAsPNG(u"C:\\pics\\saved.png", dib.get()), 1);
    EXPECT_EQ(writeJPEGfile(u"C:\\pics\\saved.jpg", dib.get(), 90), 0);
    Image holder;
    holder.attach(Gradient(24).release());
    EXPECT_EQ(holder.write_dib(u"C:\\pics\\saved.bmp"), 1);
    const struct {
        const char16_t* name;
        const char* file;
    } written[] = {{u"C:\\pics\\saved.png", "saved.png"}, {u"c:\\pics\\saved.jpg", "saved.jpg"},
                   {u"C:/pics/saved.bmp", "saved.bmp"}};
    // The names vary in the case of the drive letter and in their slashes, yet each must reach the
    // file written above.
    for (const auto& w : written) {
        EXPECT_TRUE(fs::exists(dir_ / "c" / "pics" / w.file)) << w.file;
        Image* image = nullptr;
        ASSERT_EQ(ReadImage(w.name, &image), 1) << w.file;
        EXPECT_EQ(image->width(), 5);
        delete image;
    }
    // A relative name starts at the current folder, with '\\' between its parts.
    const fs::path cwd = fs::current_path();
    // The current folder belongs to the whole process, so it is put back once the relative names
    // have been used.
    fs::current_path(dir_);
    Image* image = nullptr;
    EXPECT_EQ(ReadImage(u"c\\pics\\saved.png", &image), 1);
    delete image;
    EXPECT_EQ(SaveAsPNG(u"c\\pics\\again.png", dib.get()), 1);
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(dir_ / "c" / "pics" / "again.png"));
    // Nothing went to a file named literally after the Windows name.
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find_first_of("\\:"), std::string::npos) << entry.path();
    // Set back to the old value or removed, so later tests see the environment as it was.
    if (old)
        ::setenv("QV_DRIVE_ROOT", saved.c_str(), 1);
    else
        ::unsetenv("QV_DRIVE_ROOT");
}

// The PNG header fields: bit depth, colour type and the palette's length.
struct PngInfo {
    int depth = -1, type = -1;
    uint32_t paletteEntries = 0;
};

PngInfo Inspect(const std::vector<uint8_t>& png)
{
    PngInfo info;
    // Starts past the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the data and 4 of
    // CRC, so the next one is 12 + len further on.
    for (size_t at = 8; at + 8 <= png.size();) {
        uint32_t len = (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        std::string type(png.begin() + static_cast<ptrdiff_t>(at + 4), png.begin() + static_cast<ptrdiff_t>(at + 8));
        if (type == "IHDR") {
            // The data start 8 bytes into the chunk with width and height of 4 bytes each, which
            // puts the depth at 16 and the colour type at 17.
            info.depth = png[at + 16];
            info.type = png[at + 17];
        } else if (type == "PLTE") {
            info.paletteEntries = len / 3;
        }
        at += 12 + len;
    }
    return info;
}

TEST_F(Codecs, PngWriterPicksTypeDepthAndPalette)
{
    // The depth follows the block, not the palette's length: 16 colours at 8 bits stay at depth 8.
    // Type 3 is a palette and type 2 is RGB, which also serves 32-bit blocks.
    struct Case {
        uint16_t bits;
        uint32_t colors;
        int depth, type;
        uint32_t palette;
    } cases[] = {
        {1, 0, 1, 3, 2}, {4, 0, 4, 3, 16}, {8, 0, 8, 3, 256}, {8, 16, 8, 3, 16}, {24, 0, 8, 2, 0}, {32, 0, 8, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * 1000 + c.colors);
        DibPtr dib = Gradient(c.bits, c.colors);
        ASSERT_EQ(SaveAsPNG(Path("o.png").c_str(), dib.get()), 1);
        auto bytes = ReadFile(dir_ / "o.png");
        PngInfo info = Inspect(bytes);
        EXPECT_EQ(info.depth, c.depth);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.paletteEntries, c.palette);
        // Our reader gives the same pixels back.
        DibPtr back = DecodePNG(bytes);
        ASSERT_TRUE(back);
        if (c.bits != 32) {
            EXPECT_EQ(DibRgb(back.get()), DibRgb(dib.get()));
        }
    }
}

TEST_F(Codecs, PngWriterRefusalsLeaveNothingBehind)
{
    DibPtr dib = Gradient(24);
    EXPECT_EQ(SaveAsPNG(nullptr, dib.get()), 0);
    EXPECT_EQ(SaveAsPNG(u"", dib.get()), 0);
    EXPECT_EQ(SaveAsPNG(Path("n.png").c_str(), nullptr), 0);
    EXPECT_FALSE(fs::exists(dir_ / "n.png"));
    // A failed write keeps what was there: here a folder of the same name.
    fs::create_directories(dir_ / "taken.png" / "inside");
    EXPECT_EQ(SaveAsPNG(Path("taken.png").c_str(), dib.get()), 0);
    EXPECT_TRUE(fs::exists(dir_ / "taken.png" / "inside"));
    // The name of a temporary file beside the target: a failed write must not leave that behind
    // either.
    EXPECT_FALSE(fs::exists(dir_ / "taken.png.qvtmp"));
    // A block the writer cannot read.
    DibHeader h = ReadDibHeader(dib.get());
    // Only the header changes: the block still holds 24-bit pixels but claims 2 bits.
    h.bitCount = 2;
    WriteDibHeader(dib.get(), h);
    EXPECT_EQ(SaveAsPNG(Path("b.png").c_str(), dib.get()), 0);
    EXPECT_FALSE(fs::exists(dir_ / "b.png"));
}

// Where the chunks of a type end (after their CRC): the offset past the last one.
size_t ChunksEnd(const std::vector<uint8_t>& png, const std::string& wanted)
{
    // Stays 0 when no such chunk is found. PNG allows several IDAT chunks in a row, so the last
    // one counts.
    size_t end = 0;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t len = (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        std::string type(png.begin() + static_cast<ptrdiff_t>(at + 4), png.begin() + static_cast<ptrdiff_t>(at + 8));
        // In 32 bits, 12 + 0xFFFFFFFF would wrap to 11, so the sum is made in 64.
        at += 12 + uint64_t{len};
        if (type == wanted)
            end = at;
    }
    return end;
}

// A chunk with its big-endian length and CRC.
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    auto be32 = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<uint8_t>(v >> shift));
    };
    be32(static_cast<uint32_t>(data.size()));
    // An index, not a pointer, because the inserts below may move the vector's storage.
    size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, hence 4 + size bytes from typeAt.
    be32(static_cast<uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(4 + data.size()))));
}

// A grey PNG of width × height zero pixels, written field by field (our writer makes no
// picture wider than 65,535).
std::vector<uint8_t> GreyPng(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width and height go high byte first, so 70000 becomes 0, 1, 17, 112. Then come depth 8 and
    // colour type 0 (grey); the last zeros are the standard compression and filter methods and no
    // interlacing.
    std::vector<uint8_t> ihdr = {static_cast<uint8_t>(width >> 24), static_cast<uint8_t>(width >> 16),
                                 static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                                 static_cast<uint8_t>(height >> 24), static_cast<uint8_t>(height >> 16),
                                 static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height), 8, 0, 0, 0, 0};
    AppendChunk(png, "IHDR", ihdr);
    // Filter type 0 leaves a row as it is, so every byte can be zero; a row of 65535 pixels takes
    // 65536 bytes.
    std::vector<uint8_t> raw(size_t{height} * (width + 1), 0); // a filter byte before each row
    // Room for the worst case; compress then sets packedSize to the bytes used, and the buffer is
    // cut to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    EXPECT_EQ(compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    packed.resize(packedSize);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

TEST_F(Codecs, PngReaderRefusesHugeHeadersAndDamage)
{
    DibPtr dib = Gradient(24, 0, 20, 10);
    ASSERT_EQ(SaveAsPNG(Path("g.png").c_str(), dib.get()), 1);
    auto bytes = ReadFile(dir_ / "g.png");
    ASSERT_TRUE(DecodePNG(bytes));
    const size_t pixelsEnd = ChunksEnd(bytes, "IDAT");
    ASSERT_GT(pixelsEnd, 0u);
    // Tries every seventh length up to the end of the pixel data, the empty one included: a
    // picture cut short must be refused, not returned in part.
    for (size_t n = 0; n < pixelsEnd; n += 7)
        EXPECT_FALSE(DecodePNG(std::span<const uint8_t>(bytes.data(), n))) << n;
    auto huge = bytes;
    Put32(&huge[16], 0x00F00000); // width, big-endian: 15 million
    EXPECT_FALSE(DecodePNG(huge));
}

TEST_F(Codecs, PngWithoutItsTrailerReadsWhole)
{
    DibPtr dib = Gradient(24, 0, 20, 10);
    ASSERT_EQ(SaveAsPNG(Path("g.png").c_str(), dib.get()), 1);
    auto bytes = ReadFile(dir_ / "g.png");
    const size_t pixelsEnd = ChunksEnd(bytes, "IDAT");
    // IEND has no data, so it is just length, type and CRC: 12 bytes.
    ASSERT_EQ(pixelsEnd + 12, bytes.size()); // only IEND follows
    // All 12 cuts, from no trailer at all to one that lacks only its last byte, must give the full
    // picture.
    for (size_t n = pixelsEnd; n < bytes.size(); ++n) {
        DibPtr back = DecodePNG(std::span<const uint8_t>(bytes.data(), n));
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(DibRgb(back.get()), DibRgb(dib.get()));
    }
    // Through the file reader as well.
    bytes.resize(pixelsEnd);
    WriteFile(dir_ / "cut.png", bytes);
    Image* image = nullptr;
    ASSERT_EQ(ReadImage(Path("cut.png").c_str(), &image), 1);
    EXPECT_EQ(image->width(), 20);
    delete image;
}

// Peak virtual memory of this process in kB.
long PeakVirtualKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // Skips the 7 characters of the label; stol passes over the blanks and stops at the unit.
        if (line.rfind("VmPeak:", 0) == 0)
            return std::stol(line.substr(7));
    }
    // The memory test below counts this as a failure, as it asks for a starting value above 0.
    return -1;
}

TEST_F(Codecs, PngChunkLengthsNeverSizeAnAllocation)
{
#ifdef QV_SANITIZE
    GTEST_SKIP() << "the sanitizers map memory of their own; the fuzz replay limits allocations there";
#else
    // A 1 KB file whose text chunk claims 1,987,474,973 bytes, found by a long fuzz run.
    fs::path finding = fs::path(QV_TEST_DATA_DIR) / "fuzz" / "image_png-text-chunk-claims-2gb.png";
    ASSERT_TRUE(fs::exists(finding)) << finding;
    const auto bytes = ReadFile(finding);
    // In a child, whose peak starts at the current size.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Peak virtual size counts memory that is reserved but never touched, so a buffer of the
        // claimed size would show even if left unused.
        long before = PeakVirtualKb();
        DecodePNG(bytes);
        // The child reports through its exit code and leaves by _exit, which skips the exit
        // handlers it inherited from the test runner.
        long grown = PeakVirtualKb() - before;
        ::_exit(before > 0 && grown < 64 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A crash in the child fails the test as well, since WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader took 64 MB or more";
#endif
}

TEST_F(Codecs, PngSidesBeyondSixteenBitsAreRefused)
{
    // 65535 is the largest 16-bit number; 70000 goes over it, once as the width and once as the
    // height.
    ASSERT_TRUE(DecodePNG(GreyPng(65535, 1))); // the widest an Image holds
    EXPECT_FALSE(DecodePNG(GreyPng(70000, 1)));
    EXPECT_FALSE(DecodePNG(GreyPng(1, 70000)));
    WriteFile(dir_ / "wide.png", GreyPng(70000, 1));
    // Starting from a pointer that is not null shows that a failed read writes null itself; the
    // value is never followed.
    Image* image = reinterpret_cast<Image*>(1);
    EXPECT_EQ(ReadImage(Path("wide.png").c_str(), &image), 0);
    EXPECT_EQ(image, nullptr);
}

} // namespace
