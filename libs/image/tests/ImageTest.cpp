// The Image class: shared records, attach and detach, sizes, and the BMP file it writes.
#include "libs/image/Image.h"

#include "libs/image/Dib.h"
#include "libs/image/ImageFunctions.h"
#include "libs/image/formats/BMPImage.h"
#include "libs/image/formats/GIFImage.h"
#include "libs/image/formats/PCXImage.h"
#include "libs/image/formats/TGAImage.h"
#include "libs/image/formats/TIFImage.h"
#include "libs/image/tests/TestUtil.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace image_detail;
using namespace image_test;

namespace {

// The result has no owner until an Image takes it. With colors 0 a palette depth gets its full
// table, for example 16 entries at 4 bits.
void* Block(int32_t w, int32_t h, uint16_t bits, uint32_t colors = 0)
{
    return NewDib(w, h, bits, colors).release();
}

TEST(Image, EmptyImageIsSafe)
{
    // With no record at all, each getter gives null or 0 and reading or writing reports failure.
    Image image;
    EXPECT_EQ(image.get_dib(), nullptr);
    EXPECT_EQ(image.numcolors(), 0u);
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
    EXPECT_EQ(image.image_loaded(), 0);
    std::ostringstream out;
    EXPECT_EQ(image.write_dib(out), 0);
    EXPECT_EQ(image.read(u"/nonexistent"), 0);
    EXPECT_EQ(image.write(u"/nonexistent"), 0);
}

TEST(Image, SharedRecordLivesUntilTheLastImage)
{
    // On the heap so that it can be deleted while the other two still share its record.
    auto* first = new Image(Block(4, 3, 24));
    void* dib = first->get_dib();
    Image second(*first);
    Image third;
    third = second;
    EXPECT_EQ(third.get_dib(), dib);
    delete first;
    EXPECT_EQ(second.get_dib(), dib);
    // Reads through the block, so a memory checker would notice if deleting the first image had
    // freed it.
    EXPECT_EQ(ReadDibHeader(second.get_dib()).width, 4); // still valid memory
    // Detaching affects this image alone; the third one keeps the record alive.
    second.detach();
    EXPECT_EQ(second.get_dib(), nullptr);
    EXPECT_EQ(third.get_dib(), dib);
}

TEST(Image, SelfAssignmentKeepsTheRecord)
{
    Image image(Block(2, 2, 8));
    void* dib = image.get_dib();
    Image& same = image;
    // If assignment released the old record before taking the new one, the only reference would be
    // dropped here and the block freed.
    image = same;
    image.image_data(&image);
    EXPECT_EQ(image.get_dib(), dib);
    Image copy(image);
    // A reference lost in the self-assignments would make this detach free the block that image
    // still uses.
    copy.detach(); // the record must still be shared by exactly one image now
    EXPECT_EQ(image.get_dib(), dib);
}

TEST(Image, AttachKeepsTheDeviceBitmapOfABitmapOnlyRecord)
{
    // The handle is null, so the size can only come from the two numbers passed with it.
    auto fakeBitmap = reinterpret_cast<HBITMAP>(uintptr_t{0});
    Image image(fakeBitmap, 10, 20);
    EXPECT_EQ(image.width(), 10);
    EXPECT_EQ(image.height(), 20);
    image.attach(Block(7, 5, 24));
    // Once there is a block, its header decides the size and the 10 x 20 from the constructor no
    // longer counts.
    EXPECT_EQ(image.width(), 7);
    EXPECT_EQ(image.height(), 5);
    EXPECT_EQ(image.image_loaded(), 1);
    image.attach(Block(3, 3, 24)); // replaces the block: the old record goes
    EXPECT_EQ(image.width(), 3);
}

TEST(Image, ColourCountsAndPixelOffsets)
{
    Image rgb(Block(3, 2, 24));
    EXPECT_EQ(rgb.numcolors(), 0u);
    Image twenty(Block(3, 2, 8, 20));
    EXPECT_EQ(twenty.numcolors(), 20u);
    // 40 bytes of header plus 20 colours of 4 bytes.
    EXPECT_EQ(DibPixelOffset(ReadDibHeader(twenty.get_dib())), 120u);
    Image full(Block(3, 2, 4));
    EXPECT_EQ(full.numcolors(), 16u);
}

TEST(Image, WidthIsTheLow16BitsOfTheHeader)
{
    void* dib = Block(1, 1, 24);
    DibHeader h = ReadDibHeader(dib);
    h.width = 70000; // header only: nothing reads the rows here
    WriteDibHeader(dib, h);
    Image image(dib);
    // 70000 - 65536 = 4464.
    EXPECT_EQ(image.width(), 4464);
    // Restore before the block is freed; nothing else depends on it.
    h.width = 1;
    // The image owns the block, but the raw pointer stays valid until the image goes at the end of
    // the test.
    WriteDibHeader(dib, h);
}

TEST(Image, WriteDibWritesTheBmpFileLayout)
{
    Image image(Block(3, 2, 24));
    std::ostringstream out;
    ASSERT_EQ(image.write_dib(out), 1);
    std::string file = out.str();
    // A row of 3 pixels is 9 bytes, padded to 12. Two rows make 24, and with 14 bytes of file
    // header and 40 of info header the file has 78.
    ASSERT_EQ(file.size(), 78u);
    const auto* p = reinterpret_cast<const uint8_t*>(file.data());
    // The letters "BM" read as a little-endian number.
    EXPECT_EQ(Get16(p), 0x4D42);
    EXPECT_EQ(Get32(p + 2), 78u);
    // The pixels start right after both headers, 14 + 40, as 24 bits need no colour table.
    EXPECT_EQ(Get32(p + 10), 54u);
    EXPECT_EQ(Get32(p + 14), 40u);

    std::ostringstream failed;
    // A stream in this state refuses all output, so write_dib has to report the failure.
    failed.setstate(std::ios::badbit);
    EXPECT_EQ(image.write_dib(failed), 0);
}

TEST(Image, WriteDibToAPathLeavesNoHalfFile)
{
    auto dir = MakeTempDir("writedib");
    Image image(Block(5, 4, 8));
    std::string path = (dir / "a.bmp").string();
    EXPECT_EQ(image.write_dib(U16(path).c_str()), 1);
    // File header, info header, 256 colours of 4 bytes, then 4 rows of 5 pixels padded to 8 bytes.
    EXPECT_EQ(ReadFile(path).size(), 14u + 40u + 1024u + 8u * 4u);
    EXPECT_EQ(image.write_dib(U16((dir / "missing" / "a.bmp").string()).c_str()), 0);
    std::filesystem::remove_all(dir);
}

TEST(ReadImage, ChoosesTheReaderByExtensionOnly)
{
    auto dir = MakeTempDir("readimage");
    // A folder whose name ends in .gif: the reader must be chosen by the file's own extension, not
    // by the first one in the path.
    std::filesystem::create_directories(dir / "scans.gif");
    Image source(Block(3, 2, 24));
    std::string bmp = (dir / "scans.gif" / "page.bmp").string();
    ASSERT_EQ(source.write_dib(U16(bmp).c_str()), 1);
    Image* image = nullptr;
    EXPECT_EQ(ReadImage(U16(bmp).c_str(), &image), 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 3);
    // After a successful read the caller owns the object.
    delete image;

    // Case does not matter; TIFF is TIF; an unknown extension has no reader.
    std::string upper = (dir / "PAGE.DIB").string();
    ASSERT_EQ(source.write_dib(U16(upper).c_str()), 1);
    EXPECT_EQ(ReadImage(U16(upper).c_str(), &image), 1);
    delete image;
    std::string txt = (dir / "page.txt").string();
    ASSERT_EQ(source.write_dib(U16(txt).c_str()), 1);
    EXPECT_EQ(ReadImage(U16(txt).c_str(), &image), 0);
    // The pointer still held the address of the deleted image, so ReadImage must have cleared it.
    EXPECT_EQ(image, nullptr);

    // A failed read gives 0 and no object (missing and damaged files alike).
    for (const char* name : {"missing.pcx", "missing.tiff", "damaged.jpg", "damaged.png", "damaged.gif"}) {
        SCOPED_TRACE(name);
        if (std::string(name).starts_with("damaged"))
            WriteFile(dir / name, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        // A value that is not null, so that finding null afterwards proves ReadImage wrote it even
        // though the read failed.
        image = reinterpret_cast<Image*>(uintptr_t{1});
        EXPECT_EQ(ReadImage(U16((dir / name).string()).c_str(), &image), 0);
        EXPECT_EQ(image, nullptr);
    }
    EXPECT_EQ(ReadImage(nullptr, &image), 0);
    std::filesystem::remove_all(dir);
}

TEST(FormatClasses, ReadersWithoutEncoderWriteNothing)
{
    auto dir = MakeTempDir("noencoder");
    void* dib = Block(2, 2, 24);
    Image source(dib);
    PCXImage pcx(source);
    TGAImage tga(source);
    TIFImage tif(source);
    GIFImage gif(source);
    Image* formats[] = {&pcx, &tga, &tif, &gif};
    for (Image* image : formats) {
        // Each class made from an Image shares its record and copies no pixels.
        EXPECT_EQ(image->get_dib(), dib); // shares the record
        std::string path = (dir / "out.img").string();
        EXPECT_EQ(image->write(U16(path).c_str()), 0);
        // The write has to fail without leaving an empty file behind.
        EXPECT_FALSE(std::filesystem::exists(path));
        std::istringstream in("data");
        EXPECT_EQ(image->read(in), 0);
    }
    BMPImage bmp(source);
    std::string path = (dir / "out.bmp").string();
    EXPECT_EQ(bmp.write(U16(path).c_str()), 1);
    BMPImage back;
    EXPECT_EQ(back.read(U16(path).c_str()), 1);
    EXPECT_EQ(back.width(), 2);
    // An image without a block has nothing to write, so even the class with an encoder returns 0.
    EXPECT_EQ(BMPImage().write(U16(path).c_str()), 0);
    std::filesystem::remove_all(dir);
}

TEST(Zlib, CompressAndUncompressRoundTrip)
{
    std::vector<unsigned char> src(5000);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<unsigned char>(i % 17);
    // More room than 5000 bytes can need even if they did not shrink.
    std::vector<unsigned char> packed(6000);
    // Goes in as the room available and comes back as the length used; the uncompress calls use
    // the packed length after this one has set it.
    ULONG packedLen = static_cast<ULONG>(packed.size());
    ASSERT_EQ(ZLIB_compress(packed.data(), &packedLen, src.data(), static_cast<ULONG>(src.size())), 0);
    EXPECT_EQ(packed[0], 0x78); // a bare zlib stream, no length in front
    // One byte more than needed, so backLen must change from 5001 to 5000 and cannot be right by
    // chance.
    std::vector<unsigned char> back(src.size() + 1);
    ULONG backLen = static_cast<ULONG>(back.size());
    ASSERT_EQ(ZLIB_uncompress(back.data(), &backLen, packed.data(), packedLen), 0);
    EXPECT_EQ(backLen, src.size());
    EXPECT_TRUE(std::equal(src.begin(), src.end(), back.begin()));

    ULONG small = 100;
    // -5 is zlib's Z_BUF_ERROR: 100 bytes cannot hold the 5000.
    EXPECT_EQ(ZLIB_uncompress(back.data(), &small, packed.data(), packedLen), -5);
    ULONG tiny = 4;
    EXPECT_EQ(ZLIB_compress(packed.data(), &tiny, src.data(), static_cast<ULONG>(src.size())), -5);
    // Flips bits in the middle of the stream, which zlib reports as Z_DATA_ERROR, -3.
    packed[packedLen / 2] ^= 0x55;
    // The earlier call overwrote the length, so the full room has to be stated again.
    backLen = static_cast<ULONG>(back.size());
    EXPECT_EQ(ZLIB_uncompress(back.data(), &backLen, packed.data(), packedLen), -3);
}

} // namespace
