// Colour reduction: the optimised palette, the grey ramps and the user's choice.
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"
#include "libs/image/quantize/DitherChoice.h"
#include "libs/image/tests/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace image_detail;
using namespace image_test;

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// A 24-bit image whose pixel (x, y from the top) is colour(x, y).
template <typename F>
Image* Picture(uint32_t w, uint32_t h, F colour)
{
    DibPtr dib = NewDib(static_cast<int32_t>(w), static_cast<int32_t>(h), 24, 0);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = DibRowFromTop(dib.get(), y);
        for (uint32_t x = 0; x < w; ++x) {
            Rgb c = colour(x, y);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return new Image(dib.release());
}

std::set<uint32_t> Colours(const std::vector<uint8_t>& rgb)
{
    std::set<uint32_t> out;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        out.insert((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    return out;
}

int g_prompts = 0;
DitherChoice g_answer;
bool g_ok = true;

bool Prompt(DitherChoice& choice)
{
    ++g_prompts;
    EXPECT_EQ(choice.colors, 64);
    EXPECT_EQ(choice.bitDepth, 8);
    EXPECT_TRUE(choice.optimized);
    choice = g_answer;
    return g_ok;
}

class Quantize : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_prompts = 0;
        g_answer = DitherChoice{};
        g_ok = true;
        SetDitherPrompt(Prompt);
    }
    void TearDown() override { SetDitherPrompt(nullptr); }
};

TEST_F(Quantize, OnlyPlain24BitPicturesAreOffered)
{
    std::unique_ptr<Image> eight(new Image(NewDib(4, 4, 8, 0).release()));
    EXPECT_EQ(QuantizeImage(eight.get()), 0);
    std::unique_ptr<Image> fields(Picture(4, 4, [](uint32_t, uint32_t) { return Rgb{1, 2, 3}; }));
    DibHeader h = ReadDibHeader(fields->get_dib());
    h.compression = 3;
    WriteDibHeader(fields->get_dib(), h);
    EXPECT_EQ(QuantizeImage(fields.get()), 0);
    Image empty;
    EXPECT_EQ(QuantizeImage(&empty), 0);
    EXPECT_EQ(QuantizeImage(nullptr), 0);
    EXPECT_EQ(g_prompts, 0);
}

TEST_F(Quantize, CancelLeavesThePicture)
{
    std::unique_ptr<Image> image(Picture(3, 3, [](uint32_t x, uint32_t) { return Rgb{uint8_t(x * 80), 0, 0}; }));
    void* before = image->get_dib();
    g_ok = false;
    EXPECT_EQ(QuantizeImage(image.get()), 0);
    EXPECT_EQ(g_prompts, 1);
    EXPECT_EQ(image->get_dib(), before);
    SetDitherPrompt(nullptr); // no dialog at all: nothing changes
    EXPECT_EQ(QuantizeImage(image.get()), 0);
    EXPECT_EQ(image->get_dib(), before);
}

TEST_F(Quantize, DistinctColoursAreKeptExactly)
{
    const Rgb ten[10] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                         {0, 255, 255}, {255, 0, 255}, {128, 64, 32}, {16, 200, 96}, {255, 255, 255}};
    std::unique_ptr<Image> image(Picture(10, 7, [&](uint32_t x, uint32_t y) { return ten[(x + y) % 10]; }));
    auto want = DibRgb(image->get_dib());
    ASSERT_EQ(QuantizeImage(image.get()), 1);
    DibHeader h = ReadDibHeader(image->get_dib());
    EXPECT_EQ(h.bitCount, 8);
    EXPECT_EQ(h.clrUsed, 256u);
    EXPECT_EQ(h.clrImportant, 256u);
    EXPECT_EQ(DibRgb(image->get_dib()), want);
    const uint8_t* table = static_cast<const uint8_t*>(image->get_dib()) + 40;
    std::set<uint32_t> inTable;
    for (int i = 0; i < 10; ++i)
        inTable.insert((table[4 * i + 2] << 16) | (table[4 * i + 1] << 8) | table[4 * i]);
    EXPECT_EQ(inTable, Colours(want));
    for (int i = 10 * 4; i < 256 * 4; ++i)
        ASSERT_EQ(table[i], 0) << i;
}

TEST_F(Quantize, ColoursOfOneLeafBecomeTheirWeightedMean)
{
    // 3 pixels of (8, 8, 8) and 1 of (15, 15, 15): same top five bits, one leaf.
    std::unique_ptr<Image> image(Picture(4, 1, [](uint32_t x, uint32_t) {
        uint8_t v = x == 3 ? 15 : 8;
        return Rgb{v, v, v};
    }));
    ASSERT_EQ(QuantizeImageWithChoice(image.get(), DitherChoice{64, 8, true}), 1);
    const uint8_t* table = static_cast<const uint8_t*>(image->get_dib()) + 40;
    EXPECT_EQ(table[0], (3 * 8 + 15 + 2) / 4);
    EXPECT_EQ(table[4], 0);
}

TEST_F(Quantize, OneColourIsTheMeanOfAll)
{
    std::unique_ptr<Image> image(Picture(2, 2, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(x ? 200 : 0), uint8_t(y ? 100 : 0), 50};
    }));
    ASSERT_EQ(QuantizeImageWithChoice(image.get(), DitherChoice{1, 8, true}), 1);
    auto colours = Colours(DibRgb(image->get_dib()));
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(*colours.begin(), (100u << 16) | (50u << 8) | 50u);
}

TEST_F(Quantize, OptimisedPaletteStaysWithinNAndCloseToAPhoto)
{
    auto photo = [](uint32_t x, uint32_t y) {
        double t = std::sin(x * 0.07) * std::cos(y * 0.05);
        return Rgb{uint8_t(128 + 120 * t), uint8_t(x * 255 / 159), uint8_t(y * 255 / 119)};
    };
    for (int n : {8, 64, 255}) {
        SCOPED_TRACE(n);
        std::unique_ptr<Image> image(Picture(160, 120, photo));
        auto want = DibRgb(image->get_dib());
        ASSERT_EQ(QuantizeImageWithChoice(image.get(), DitherChoice{n, 8, true}), 1);
        auto got = DibRgb(image->get_dib());
        EXPECT_LE(Colours(got).size(), static_cast<size_t>(n));
        // Per pixel the dither adds noise; over 4 × 4 blocks it keeps the colour.
        double total = 0, blockTotal = 0;
        for (size_t i = 0; i < got.size(); ++i)
            total += std::abs(got[i] - want[i]);
        for (uint32_t by = 0; by < 120; by += 4) {
            for (uint32_t bx = 0; bx < 160; bx += 4) {
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (uint32_t y = by; y < by + 4; ++y)
                        for (uint32_t x = bx; x < bx + 4; ++x)
                            sum += got[(y * 160 + x) * 3 + c] - want[(y * 160 + x) * 3 + c];
                    blockTotal += std::abs(sum) / 16.0;
                }
            }
        }
        double mean = total / static_cast<double>(got.size());
        double blockMean = blockTotal / (40.0 * 30.0 * 3.0);
        EXPECT_LT(mean, n == 8 ? 40.0 : n == 64 ? 16.0 : 9.0);
        EXPECT_LT(blockMean, n == 8 ? 28.0 : n == 64 ? 7.0 : 3.0);
    }
}

TEST_F(Quantize, GreyRampsAreExact)
{
    struct Case {
        int depth;
        uint32_t levels;
    } cases[] = {{8, 256}, {4, 16}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        std::unique_ptr<Image> image(Picture(256, 1, [](uint32_t x, uint32_t) {
            return Rgb{uint8_t(x), uint8_t(x), uint8_t(x)};
        }));
        ASSERT_EQ(QuantizeImageWithChoice(image.get(), DitherChoice{64, c.depth, false}), 1);
        DibHeader h = ReadDibHeader(image->get_dib());
        EXPECT_EQ(h.bitCount, c.depth);
        EXPECT_EQ(h.clrUsed, c.levels);
        EXPECT_EQ(h.clrImportant, c.levels);
        EXPECT_EQ(h.sizeImage, DibStride(static_cast<uint32_t>(c.depth), 256));
        const uint8_t* table = static_cast<const uint8_t*>(image->get_dib()) + 40;
        for (uint32_t i = 0; i < c.levels; ++i) {
            ASSERT_EQ(table[4 * i], i * 256 / c.levels);
            ASSERT_EQ(table[4 * i + 2], i * 256 / c.levels);
        }
        auto got = DibRgb(image->get_dib());
        for (uint32_t x = 0; x < 256; ++x)
            ASSERT_EQ(got[3 * x], (x * c.levels / 256) * 256 / c.levels) << x;
    }
}

TEST_F(Quantize, GreyLevelsOfPureColours)
{
    std::unique_ptr<Image> image(Picture(3, 1, [](uint32_t x, uint32_t) {
        return x == 0 ? Rgb{255, 0, 0} : x == 1 ? Rgb{0, 0, 255} : Rgb{255, 255, 255};
    }));
    g_answer = DitherChoice{64, 8, false};
    ASSERT_EQ(QuantizeImage(image.get()), 1);
    const uint8_t* row = DibRow(image->get_dib(), 0);
    EXPECT_EQ(row[0], 76);
    EXPECT_EQ(row[1], 29);
    EXPECT_EQ(row[2], 255);
}

TEST_F(Quantize, ChoicesOutOfRangeChangeNothing)
{
    std::unique_ptr<Image> image(Picture(2, 2, [](uint32_t, uint32_t) { return Rgb{1, 2, 3}; }));
    for (DitherChoice bad : {DitherChoice{0, 8, true}, DitherChoice{256, 8, true}, DitherChoice{64, 2, false}}) {
        EXPECT_EQ(QuantizeImageWithChoice(image.get(), bad), 0);
        EXPECT_EQ(ReadDibHeader(image->get_dib()).bitCount, 24);
    }
}

} // namespace
