// Decoding and encoding a large PNG and JPEG through the library, beside libpng and libjpeg
// called directly on the same files; then python3-pil is timed on them by tools/bench_pil.py.
//   bench_image_codecs [benchmark options]    (files go to $QV_BENCH_DIR or the temp folder)
#include "libs/image/Dib.h"
#include "libs/image/FileIo.h"
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define XMD_H
#include <jpeglib.h>
#include <png.h>

namespace {

// The picture has 6,000,000 pixels, or 18,000,000 bytes at three bytes a pixel. The products x * y
// and x * 255 in MakePicture stay well inside an int at this size; check them again before
// enlarging it.
constexpr int kWidth = 3000, kHeight = 2000;
// main sets both globals before the benchmarks run. The benchmarks then read the same folder and
// the same block, so a benchmark that changed either would alter the figures of those after it.
std::filesystem::path g_dir;
image_detail::DibPtr g_dib;

// Copies char by char into 16-bit units without decoding, so an ASCII path comes through unchanged
// for the library calls.
std::u16string U16(const std::filesystem::path& p)
{
    std::string s = p.string();
    return {s.begin(), s.end()};
}

// A file that cannot be opened gives an empty vector rather than an error. The raw decoders call
// this inside their timed loops, since ReadImage is also handed a path and has the file to read.
std::vector<uint8_t> Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A photo-like picture: smooth gradients with some texture.
void MakePicture()
{
    g_dib = image_detail::NewDib(kWidth, kHeight, 24, 0);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = image_detail::DibRow(g_dib.get(), static_cast<uint32_t>(y));
        for (int x = 0; x < kWidth; ++x) {
            // t lies between -1 and 1, so blue stays between 28 (128 - 100) and 243 (128 + 100 +
            // 15) and the cast to a byte cannot wrap.
            double t = std::sin(x * 0.01) * std::cos(y * 0.013);
            row[3 * x] = static_cast<uint8_t>(128 + 100 * t + ((x * y) & 15));
            // Green grows from 0 at the left to 254 at the right (2999 * 255 / 3000); red does the
            // same down the rows. The bytes of a pixel stand in the order blue, green, red.
            row[3 * x + 1] = static_cast<uint8_t>((x * 255) / kWidth);
            row[3 * x + 2] = static_cast<uint8_t>((y * 255) / kHeight);
        }
    }
}

void LibraryDecodePng(benchmark::State& state)
{
    // The path is built before the loop, so its conversion is not timed.
    auto path = U16(g_dir / "bench.png");
    for (auto _ : state) {
        Image* image = nullptr;
        if (!ReadImage(path.c_str(), &image))
            state.SkipWithError("read failed");
        // The Image belongs to the caller, so freeing it is part of the timed work and memory does
        // not pile up over the iterations. Deleting a null pointer does nothing.
        delete image;
    }
}

void LibraryDecodeJpeg(benchmark::State& state)
{
    auto path = U16(g_dir / "bench.jpg");
    for (auto _ : state) {
        Image* image = nullptr;
        if (!ReadImage(path.c_str(), &image))
            state.SkipWithError("read failed");
        delete image;
    }
}

void LibraryEncodePng(benchmark::State& state)
{
    auto path = U16(g_dir / "bench_out.png");
    for (auto _ : state) {
        // SaveAsPNG reports success with a nonzero value, while writeJPEGfile reports it with 0;
        // the two tests are therefore opposite.
        if (!SaveAsPNG(path.c_str(), g_dib.get()))
            state.SkipWithError("write failed");
    }
}

void LibraryEncodeJpeg(benchmark::State& state)
{
    auto path = U16(g_dir / "bench_out.jpg");
    for (auto _ : state) {
        // Quality 80 is also what main uses for bench.jpg and what RawEncodeJpeg sets; change them
        // together or the figures stop being comparable.
        if (writeJPEGfile(path.c_str(), g_dib.get(), 80) != 0)
            state.SkipWithError("write failed");
    }
}

// The codecs alone: the file is read, decoded into one buffer of rows, and that is all.
void RawDecodePng(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<uint8_t> file = Slurp(g_dir / "bench.png");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // The format is set after the header is read, because that call fills in the file's own
        // format, and before PNG_IMAGE_SIZE, which works out the buffer from it.
        image.format = PNG_FORMAT_BGR;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void RawDecodeJpeg(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<uint8_t> file = Slurp(g_dir / "bench.jpg");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        // The standard handler ends the process on a fatal codec error, so the calls below need no
        // checks.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        size_t stride = size_t{cinfo.output_width} * cinfo.output_components;
        std::vector<uint8_t> pixels(stride * cinfo.output_height);
        // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the
        // next row.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void RawEncodePng(benchmark::State& state)
{
    // Row 0 in memory is the bottom of the picture. The negative stride tells libpng that the rows
    // are stored bottom-up, so the file comes out upright without a copy.
    const auto* pixels = image_detail::DibRow(g_dib.get(), 0);
    auto stride = static_cast<png_int_32>(image_detail::DibStride(24, kWidth));
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = PNG_FORMAT_BGR;
        png_alloc_size_t size = 0;
        // With a null buffer libpng only reports in size how many bytes the file needs; the second
        // call then fills a buffer of that length.
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels, -stride, nullptr);
        std::vector<uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, pixels, -stride, nullptr);
        std::ofstream(g_dir / "raw_out.png", std::ios::binary).write(reinterpret_cast<char*>(out.data()),
                                                                      static_cast<std::streamsize>(size));
    }
}

void RawEncodeJpeg(benchmark::State& state)
{
    // The change from bottom-up blue-green-red to top-down red-green-blue is done once, before the
    // timed loop, so only compression and writing are measured.
    std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* src = image_detail::DibRowFromTop(g_dib.get(), static_cast<uint32_t>(y));
        for (int x = 0; x < kWidth * 3; x += 3) {
            rgb[static_cast<size_t>(y) * kWidth * 3 + x] = src[x + 2];
            rgb[static_cast<size_t>(y) * kWidth * 3 + x + 1] = src[x + 1];
            rgb[static_cast<size_t>(y) * kWidth * 3 + x + 2] = src[x];
        }
    }
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // libjpeg allocates the output and may replace it as it grows. jpeg_destroy_compress does
        // not release it, hence the free at the end of the iteration.
        jpeg_mem_dest(&cinfo, &out, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 80, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = rgb.data() + size_t{cinfo.next_scanline} * kWidth * 3;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::ofstream(g_dir / "raw_out.jpg", std::ios::binary).write(reinterpret_cast<char*>(out),
                                                                      static_cast<std::streamsize>(size));
        std::free(out);
    }
}

// Registration happens before main, but the functions run only from RunSpecifiedBenchmarks, when
// the pictures exist. Library and raw versions alternate so that their results are printed next to
// each other.
BENCHMARK(LibraryDecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(RawDecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryDecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(RawDecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryEncodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(RawEncodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryEncodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(RawEncodeJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("QV_BENCH_DIR");
    g_dir = dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "qv_image_bench";
    std::filesystem::create_directories(g_dir);
    MakePicture();
    // These two files are the input of the decoding benchmarks and of the Python script, so
    // nothing is timed unless both could be written.
    if (!SaveAsPNG(U16(g_dir / "bench.png").c_str(), g_dib.get()) ||
        writeJPEGfile(U16(g_dir / "bench.jpg").c_str(), g_dib.get(), 80) != 0) {
        std::fprintf(stderr, "cannot write the pictures under %s\n", g_dir.string().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/tools/bench_pil.py " + g_dir.string();
    std::printf("\npython3-pil on the same files:\n");
    // Flushed so that the heading appears before the script's own output, which comes from another
    // process.
    std::fflush(stdout);
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
