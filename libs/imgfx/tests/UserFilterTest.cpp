/*
 * Drives user_filter with hand-written expressions and with the built-in filter records, then
 * compares the pictures byte by byte. Most tests build a record with expressions(), a source with
 * pattern(), and run both through apply(), which fills in the mask, rectangle and sizes. Pixels
 * are stored blue, green, red, alpha, so formula 0 (red) shows up in byte 2 and formula 2 (blue)
 * in byte 0. form_factor and the native cells outlive a call, so tests that touch them restore
 * them or run on a thread of their own. The last group checks results against ImageMagick where it
 * is installed.
 */
#include "libs/imgfx/FilterRecord.h"

#include "libs/imgfx/Evaluate.h"
#include "libs/imgfx/NativeEnvironment.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using imgfx_test::Picture;

// Must keep four 32-bit fields in this order, because as_rect views the same memory as a tagRECT.
struct Rect {
    int32_t left, top, right, bottom;
};

// The result refers to r itself, so r has to outlive the user_filter call it is passed to.
const tagRECT& as_rect(const Rect& r) { return reinterpret_cast<const tagRECT&>(r); }

USER_FILTER_VALS expressions(const char* r, const char* g, const char* b, const char* a)
{
    USER_FILTER_VALS rec;
    // Clearing the record leaves evaluator null, which makes user_filter work from the formula
    // texts, and sets the slider values to 0.
    std::memset(&rec, 0, sizeof rec);
    // strcpy checks no length: each text must fit its formula slot, terminator included.
    std::strcpy(rec.data.formula[0], r);
    std::strcpy(rec.data.formula[1], g);
    std::strcpy(rec.data.formula[2], b);
    std::strcpy(rec.data.formula[3], a);
    return rec;
}

// Each channel depends on x and y in its own way, so a swapped channel or a shifted pixel changes
// the bytes. Sums wrap at 256: byte 0 at (8, 6) is 296 + 66 = 362, stored as 106.
Picture pattern(int32_t w, int32_t h)
{
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = p.at(x, y);
            q[0] = uint8_t(x * 37 + y * 11);
            q[1] = uint8_t(x * 5 + y * 53);
            q[2] = uint8_t((x ^ y) * 29);
            q[3] = uint8_t(128 + x);
        }
    return p;
}

// Filters the whole of src into a destination filled with fill.
Picture apply(const USER_FILTER_VALS& rec, const Picture& src, uint8_t mask_value = 255, uint8_t fill = 7,
              Rect rect = {0, 0, -1, -1})
{
    Picture dst(src.w, src.h);
    // A known fill tells bytes the filter wrote from those it left alone.
    std::fill(dst.bytes.begin(), dst.bytes.end(), fill);
    // A negative right edge stands for the whole picture, so a test cannot pass such a rectangle
    // through here to see it clipped.
    if (rect.right < 0)
        rect = {0, 0, src.w, src.h};
    // One mask byte a pixel at scale 1.0, so the mask has the picture's own width and height.
    std::vector<uint8_t> mask(size_t(src.w) * src.h, mask_value);
    user_filter(src.bytes.data(), dst.bytes.data(), src.w, src.h, rec, 0, as_rect(rect), mask.data(), 1.0, src.w,
                src.h);
    return dst;
}

TEST(UserFilter, CopiesThroughAFullMaskAndWritesEveryPixel)
{
    Picture src = pattern(9, 7);
    auto rec = expressions("c", "c", "c", "c");
    EXPECT_EQ(apply(rec, src).bytes, src.bytes) << "last column and the first stored row included";
    // Only the alpha formula reads the source here. Pixel (8, 6) is the last column of the image's
    // last row, which is stored first; its red must become 0, neither the fill of 7 nor the
    // source's 150.
    auto alpha_only = expressions("0", "0", "0", "a");
    Picture out = apply(alpha_only, src);
    EXPECT_EQ(out.at(8, 6)[3], src.at(8, 6)[3]);
    EXPECT_EQ(out.at(8, 6)[2], 0);
}

TEST(UserFilter, BlendsThroughTheMask)
{
    Picture src = pattern(4, 4);
    auto rec = expressions("200", "100", "50", "255");
    // A mask of 0 keeps the destination: all 64 bytes still hold the fill.
    EXPECT_EQ(apply(rec, src, 0).bytes, std::vector<uint8_t>(4 * 4 * 4, 7));
    Picture full = apply(rec, src, 255);
    // The third formula, 50, lands in byte 0 and the first, 200, in byte 2.
    EXPECT_EQ(full.at(1, 1)[0], 50);
    EXPECT_EQ(full.at(1, 1)[1], 100);
    EXPECT_EQ(full.at(1, 1)[2], 200);
    EXPECT_EQ(full.at(1, 1)[3], 255);
    Picture half = apply(rec, src, 128);
    // The mask weighs the result against the old destination, and the division truncates: (6400 +
    // 889) / 255 gives 28 for blue. Red gives 103, and alpha is blended like the colours, to 131.
    EXPECT_EQ(half.at(2, 3)[0], (50 * 128 + 7 * 127) / 255);
    EXPECT_EQ(half.at(2, 3)[2], (200 * 128 + 7 * 127) / 255);
    EXPECT_EQ(half.at(2, 3)[3], (255 * 128 + 7 * 127) / 255);
}

TEST(UserFilter, TheMaskIsScaledAndReadBottomUp)
{
    Picture src = pattern(4, 4);
    Picture dst(4, 4);
    auto rec = expressions("255", "255", "255", "255");
    // A 2 x 2 mask at scale 0.5: mask row 0 (stored last) covers image rows 0 and 1.
    const uint8_t mask[4] = {0, 0, 255, 0};
    Rect rect{0, 0, 4, 4};
    // The only 255 is entry 2: column 0 of the second stored mask row. Pixel (1, 1) scales to 0.5,
    // which falls in cell 0 and is written; pixel (2, 1) scales to 1 and meets a 0.
    user_filter(src.bytes.data(), dst.bytes.data(), 4, 4, rec, 0, as_rect(rect), mask, 0.5, 2, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.at(x, y)[0], (x < 2 && y < 2) ? 255 : 0) << x << "," << y;
    // A mask too small for the rectangle leaves the uncovered pixels alone.
    Picture dst2(4, 4);
    const uint8_t small[1] = {255};
    // At scale 1.0 a 1 x 1 mask reaches only the image's top left pixel.
    user_filter(src.bytes.data(), dst2.bytes.data(), 4, 4, rec, 0, as_rect(rect), small, 1.0, 1, 1);
    EXPECT_EQ(dst2.at(0, 0)[0], 255);
    EXPECT_EQ(dst2.at(1, 0)[0], 0);
}

TEST(UserFilter, RectanglesAreClippedAndEmptyOnesWriteNothing)
{
    Picture src = pattern(6, 5);
    auto rec = expressions("1", "1", "1", "1");
    // On the 6 x 5 picture, the first three rectangles have no width, no height and swapped sides.
    // {-3, -2, 2, 1} is clipped to {0, 0, 2, 1}, which is 2 pixels, and {4, 3, 100, 100} to {4, 3,
    // 6, 5}, which is 4.
    struct Case {
        Rect rect;
        int written;
    } cases[] = {
        {{2, 1, 2, 4}, 0}, {{2, 3, 5, 3}, 0}, {{3, 1, 2, 4}, 0}, {{-3, -2, 2, 1}, 2}, {{4, 3, 100, 100}, 4},
        {{1, 1, 3, 3}, 4}, {{0, 0, 6, 5}, 30},
    };
    for (const auto& c : cases) {
        // The fill is 0 and the formulas give 1, so counting the first byte of each pixel that
        // equals 1 counts the pixels written.
        Picture out = apply(rec, src, 255, 0, c.rect);
        int written = 0;
        for (size_t k = 0; k < out.bytes.size(); k += 4)
            written += out.bytes[k] == 1;
        EXPECT_EQ(written, c.written) << c.rect.left << " " << c.rect.top << " " << c.rect.right << " "
                                      << c.rect.bottom;
    }
    // top and bottom count stored rows: stored row 0 is the image's last row.
    Picture out = apply(rec, src, 255, 0, {0, 0, 6, 1});
    // With 5 rows, stored row 0 is image row 4; row 3 lies just outside the rectangle.
    EXPECT_EQ(out.at(0, 4)[0], 1);
    EXPECT_EQ(out.at(0, 3)[0], 0);
}

// One bad formula stops the whole call, although the other three parse, and the message appears
// once and not once a pixel.
TEST(UserFilter, AFormulaThatDoesNotParseWritesNothing)
{
    Picture src = pattern(3, 3);
    // Capturing has to start before the filter runs, or the message goes to the real stderr and
    // the comparison fails.
    testing::internal::CaptureStderr();
    Picture out = apply(expressions("r+", "g", "b", "a"), src);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "parse error\n");
    EXPECT_EQ(out.bytes, std::vector<uint8_t>(3 * 3 * 4, 7));
}

TEST(UserFilter, RefusesMissingBuffers)
{
    Picture src = pattern(2, 2), dst(2, 2);
    auto rec = expressions("1", "1", "1", "1");
    std::vector<uint8_t> mask(4, 255);
    Rect rect{0, 0, 2, 2};
    // The three calls lack in turn the source, a width and the mask. They share one destination,
    // which starts as zeros, so a write by any of them would show as a 1.
    user_filter(nullptr, dst.bytes.data(), 2, 2, rec, 0, as_rect(rect), mask.data(), 1.0, 2, 2);
    user_filter(src.bytes.data(), dst.bytes.data(), 0, 2, rec, 0, as_rect(rect), mask.data(), 1.0, 2, 2);
    user_filter(src.bytes.data(), dst.bytes.data(), 2, 2, rec, 0, as_rect(rect), nullptr, 1.0, 2, 2);
    EXPECT_EQ(dst.bytes, std::vector<uint8_t>(16, 0));
}

TEST(UserFilter, FormFactorScalesWhatExpressionsRead)
{
    Picture src = pattern(40, 3);
    // form_factor is global: it is put back to 1.0 before the checks, so that later tests do not
    // run scaled.
    form_factor = 2.0;
    Picture x_out = apply(expressions("x", "src(x,y,z)", "0", "255"), src);
    form_factor = 1.0;
    // Pixel x = 10 reads as 10 * 2 = 20.
    EXPECT_EQ(x_out.at(10, 1)[2], 20);
    EXPECT_EQ(x_out.at(10, 0)[1], src.at(20, 0)[1]);
    // Row 1 reads row 2, so the green expected at (20, 2) is 100 + 106 = 206, where row 0 would
    // give 100.
    EXPECT_EQ(x_out.at(10, 1)[1], src.at(20, 2)[1]) << "y is scaled too";
    // x = 30 scales to 60, past the last column, and is held at 39.
    EXPECT_EQ(x_out.at(30, 0)[1], src.at(39, 0)[1]) << "the source is read at its edge";
}

TEST(UserFilter, BuiltinsApplyTheirOwnEvaluatorAndMatchTheirExpressions)
{
    Picture src = pattern(23, 17);
    const USER_FILTER_VALS* builtins[] = {
        &filter_accelerating_daisies, &filter_accelerating_glass, &filter_art_paint, &filter_blast,
        &filter_blured_noise, &filter_border_fade, &filter_brightness_distortion, &filter_bubble_pack,
        &filter_bw_noise, &filter_chaos_mirror, &filter_circles, &filter_cirquelate, &filter_colored_ripples,
        &filter_convolver, &filter_copper_tool, &filter_cross_tiles, &filter_diff_spirals, &filter_discoteque,
        &filter_electronic_art, &filter_emboss_negative, &filter_glass, &filter_hollow_out, &filter_interlace,
        &filter_light_ripples, &filter_light_show, &filter_light_spikes, &filter_light_tiles, &filter_liquid,
        &filter_liquid_metal, &filter_luminiscent, &filter_mosaic_blur, &filter_net, &filter_noizz,
        &filter_outer_noise, &filter_plasma, &filter_plastifier, &filter_radial_ripples, &filter_ripper,
        &filter_sand, &filter_silver, &filter_sliding_spirals, &filter_star, &filter_streamer,
        &filter_swirl_distortion, &filter_teardrop, &filter_TVRGB, &filter_waves_maker, &filter_zero_tolerance,
        &filter_zig_zag};
    // A record added to the list needs this count changed, and the count of flagged ones below if
    // its flag is set.
    ASSERT_EQ(std::size(builtins), 49u);
    int flagged = 0;
    for (const USER_FILTER_VALS* b : builtins) {
        // Without an evaluator both runs would take the text path and the comparison would prove
        // nothing.
        ASSERT_NE(b->evaluator, nullptr);
        flagged += b->data.flag;
        // Works on a copy, as the built-in records are shared by the other tests.
        USER_FILTER_VALS as_text = *b;
        as_text.evaluator = nullptr;
        // Fresh threads: both paths start from the same random state and empty cells.
        Picture native(1, 1), text(1, 1);
        // The thread is joined in the same statement, so native, b and src, captured by reference,
        // outlive it.
        std::thread([&] { native = apply(*b, src); }).join();
        testing::internal::CaptureStderr();
        std::thread([&] { text = apply(as_text, src); }).join();
        // A formula that fails to parse would print here and leave the text picture at its fill.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << b->data.formula[0];
        EXPECT_EQ(native.bytes, text.bytes) << b->data.formula[0];
        // Guards against two paths that agree only because neither does anything.
        EXPECT_NE(native.bytes, src.bytes) << "the filter changes the picture: " << b->data.formula[0];
        EXPECT_EQ(std::string(b->data.category), "");
    }
    EXPECT_EQ(flagged, 6);
}

TEST(UserFilter, ABuiltinKeepsItsEffectWhenItsTextsChange)
{
    Picture src = pattern(8, 8);
    // Copying the record copies its evaluator too, and a record that has one ignores its formula
    // texts. Both calls run on this thread, so the filter used must not depend on cells or random
    // state left by the first.
    USER_FILTER_VALS changed = filter_zero_tolerance;
    std::strcpy(changed.data.formula[0], "0");
    EXPECT_EQ(apply(changed, src).bytes, apply(filter_zero_tolerance, src).bytes);
}

TEST(UserFilter, TheNativeCellsCarryOverFromCallToCall)
{
    // A thread of its own gives the test cells no other test has written. The cells must also be
    // read inside it, since another thread would see its own.
    std::thread([] {
        Picture src = pattern(4, 4);
        USER_FILTER_VALS rec = filter_bw_noise;
        apply(rec, src);
        int32_t last = imgfx::native_environment().cells[1];
        EXPECT_NE(last, 0);
        // The green expression reads cell 1 that red put for the same pixel; a red of 0 noise
        // makes it the plain red: the cells of the first call are what the second starts with.
        rec.data.val[0] = 0;
        Picture out = apply(rec, src);
        EXPECT_EQ(out.at(0, 0)[1], src.at(0, 0)[2]);
    }).join();
}

TEST(BuiltinRecords, HoldTheirDisplayData)
{
    const _filter_data& bw = filter_bw_noise.data;
    EXPECT_EQ(bw.name_id, 5462);
    EXPECT_EQ(bw.val[0], 56);
    EXPECT_EQ(bw.ctl_max[0], 100);
    EXPECT_EQ(bw.ctl_max[1], 255);
    EXPECT_EQ(bw.ctl_used[1], 0);
    EXPECT_EQ(bw.label_id[7], 5525);
    // The units are UTF-16 arrays; turning them into strings compares the text and not the
    // addresses.
    EXPECT_EQ(std::u16string(bw.ctl_unit[0]), u"%");
    EXPECT_STREQ(bw.formula[1], "get(0),get(1)");
    const _filter_data& mo = filter_mosaic_blur.data;
    const int32_t labels[8] = {5504, 5503, 5583, 5502, 5583, 5583, 5583, 5583};
    const int32_t max[8] = {255, 255, 0, 1, 255, 255, 255, 255};
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(mo.label_id[n], labels[n]);
        EXPECT_EQ(mo.ctl_max[n], max[n]);
    }
    EXPECT_EQ(mo.ctl_ref[1], 2);
    EXPECT_EQ(std::u16string(mo.ctl_unit[3]), u"On/Off");
    // This filter works out its own alpha, where filter_swirl_distortion below passes it through
    // with "a".
    EXPECT_NE(std::string(mo.formula[3]), "a");
    const _filter_data& tv = filter_TVRGB.data;
    EXPECT_EQ(tv.name_id, 5925);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(tv.ctl_used[n], 1);
    EXPECT_EQ(tv.label_id[0], 5518);
    EXPECT_STREQ(filter_swirl_distortion.data.formula[3], "a");
    EXPECT_EQ(filter_star.data.flag, 1);
    // The built-in baseline is 1.0; this also fails if a test run earlier in the process left the
    // factor changed.
    EXPECT_DOUBLE_EQ(form_factor, 1.0);
}

// ImageMagick's -fx, run on a PNG it wrote, against the same expressions.
struct MagickPeer : testing::Test {
    // The test's name is part of the folder, so tests of this fixture running at the same time do
    // not remove each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("imgfx_magick_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override
    {
        // Skipping here keeps the test body from running. TearDown still runs, and remove_all
        // accepts a folder that was never made.
        if (!std::filesystem::exists("/usr/bin/convert"))
            GTEST_SKIP() << "ImageMagick is not installed";
        std::filesystem::create_directories(dir);
        ASSERT_EQ(run("/usr/bin/convert -size 40x24 gradient:red-blue -swirl 120 -alpha off -depth 8 " + (dir / "in.png").string()), 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Gives back the raw status of std::system, good only for a comparison with 0.
    static int run(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()); }

    // The PNG's pixels as a picture of the filters' layout, with alpha 255.
    Picture read(const std::string& png_args)
    {
        // Raw rgb output has no header: three bytes a pixel, top row first, so 40 * 24 * 3 = 2880
        // bytes.
        std::string raw = (dir / "out.rgb").string();
        EXPECT_EQ(run("/usr/bin/convert " + png_args + " -depth 8 rgb:" + raw), 0);
        std::ifstream in(raw, std::ios::binary);
        std::vector<uint8_t> rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Picture p(40, 24);
        EXPECT_EQ(rgb.size(), size_t(40 * 24 * 3));
        // EXPECT_EQ records a failure but goes on, so this return keeps the loop from reading past
        // a short buffer.
        if (rgb.size() != size_t(40 * 24 * 3))
            return p;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x) {
                // Pixel (5, 2) starts at byte (2 * 40 + 5) * 3 = 255.
                const uint8_t* s = rgb.data() + (size_t(y) * 40 + x) * 3;
                uint8_t* d = p.at(x, y);
                d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
            }
        return p;
    }
    std::string in() const { return (dir / "in.png").string(); }
};

TEST_F(MagickPeer, NegationMatches)
{
    Picture src = read(in());
    Picture ours = apply(expressions("255-r", "255-g", "255-b", "a"), src);
    // ImageMagick counts channels from 0 to 1, so 1-u is 255 minus the byte: 200 becomes 55 in
    // both pictures.
    Picture theirs = read(in() + " -fx 1-u");
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(ours.at(x, y)[k], theirs.at(x, y)[k]) << x << "," << y << " byte " << k;
}

TEST_F(MagickPeer, ChannelSwapMatches)
{
    Picture src = read(in());
    Picture ours = apply(expressions("b", "g", "r", "a"), src);
    // Each of these runs replaces one channel and keeps the others, so the swap takes two runs and
    // each picture is checked only in the byte it changed.
    Picture red_from_blue = read(in() + " -channel R -fx b");
    Picture blue_from_red = read(in() + " -channel B -fx r");
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(ours.at(x, y)[2], red_from_blue.at(x, y)[2]);
            EXPECT_EQ(ours.at(x, y)[1], src.at(x, y)[1]);
            EXPECT_EQ(ours.at(x, y)[0], blue_from_red.at(x, y)[0]);
        }
}

TEST_F(MagickPeer, ShiftedCopyMatchesAwayFromTheEdge)
{
    Picture src = read(in());
    Picture ours = apply(expressions("src(x+8,y,z)", "src(x+8,y,z)", "src(x+8,y,z)", "a"), src);
    Picture theirs = read(in() + " -fx p[8,0]");
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40 - 8; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(ours.at(x, y)[k], theirs.at(x, y)[k]) << x << "," << y;
}

} // namespace
