// JPEG reading and writing through libjpeg. Codec errors come back by longjmp to the function
// that set the jump, which holds only plain locals.
#include "libs/image/Decoders.h"
#include "libs/image/FileIo.h"
#include "libs/image/ImageFunctions.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// WinDef.h already has INT32 (32 bits); libjpeg's own is then left out.
#define XMD_H
#include <jpeglib.h>
#include <jerror.h>

using namespace image_detail;

namespace {

// pub has to stay the first member: libjpeg hands back a pointer to it, and OnJpegError casts that
// pointer to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg does not expect error_exit to return. The jump lands in the setjmp branch of
// DecodeJpegRaw or EncodeJpegRaw, whichever owns this cinfo, and that branch does the cleanup.
[[noreturn]] void OnJpegError(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Left empty so that libjpeg prints nothing to stderr. Warnings, such as one for data that ends
// early, also come through here, and decoding carries on after them.
void OnJpegMessage(j_common_ptr) {}

// jpeg_std_error fills in the whole table, so the two handlers must be replaced after it, not
// before.
void InitErrors(JpegError& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.output_message = OnJpegMessage;
}

// Unit 1 is dots an inch and unit 2 dots a centimetre; any other unit gives 0, meaning no known
// resolution. An inch is 254 tenths of a millimetre, so 300 dots an inch become 3,000,000 / 254 =
// 11811 a metre. Densities have 16 bits, so the products fit in 32.
int32_t PelsPerMeter(unsigned unit, unsigned density)
{
    if (unit == 1)
        return static_cast<int32_t>(density * 10000u / 254u);
    if (unit == 2)
        return static_cast<int32_t>(density * 100u);
    return 0;
}

// Decodes into a new block; *failedAlloc tells a memory failure from a codec error.
void* DecodeJpegRaw(const uint8_t* data, size_t size, bool* failedAlloc)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    // volatile because block changes after setjmp and is read after longjmp; the value of an
    // ordinary local would be indeterminate there.
    void* volatile block = nullptr;
    cinfo.err = &err.pub;
    InitErrors(err);
    // Set before jpeg_create_decompress, since that call can already raise an error.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        DibFree(block);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    // A budget of 1 GiB for libjpeg's memory manager. It has to follow jpeg_create_decompress,
    // which builds that manager with its own default.
    cinfo.mem->max_memory_to_use = 1024L * 1024 * 1024;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg does not turn four-channel pictures into RGB. They are asked for as CMYK, and the
    // row loop below reduces them to three bytes.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
#ifdef JCS_EXTENSIONS
    // The codec writes blue-green-red rows straight into the block.
    bool direct = !cmyk;
    if (cinfo.out_color_space == JCS_RGB)
        cinfo.out_color_space = JCS_EXT_BGR;
#else
    bool direct = cinfo.out_color_space == JCS_GRAYSCALE;
#endif
    // Gives the output size before jpeg_start_decompress, so a header that claims far more pixels
    // than the file could hold is refused before the large buffers are allocated. failedAlloc
    // stays false in that case, so ReadJpegFile shows no message.
    jpeg_calc_output_dimensions(&cinfo);
    uint32_t width = cinfo.output_width, height = cinfo.output_height;
    bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
    uint16_t bits = grey ? 8 : 24;
    if (!DataCanFill(DibStride(bits, width) * height, size, 4096)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_start_decompress(&cinfo);
    {
        // The inner scope ends the DibPtr before the next libjpeg call, because a longjmp would
        // skip its destructor. From here block owns the memory, and the setjmp branch frees it.
        DibPtr dib = NewDib(static_cast<int32_t>(width), static_cast<int32_t>(height), bits, grey ? 256 : 0);
        if (!dib) {
            *failedAlloc = true;
            jpeg_destroy_decompress(&cinfo);
            return nullptr;
        }
        block = dib.release();
    }
    DibHeader h = ReadDibHeader(block);
    if (!grey)
        h.sizeImage = 0;
    h.clrImportant = 256;
    h.xPelsPerMeter = PelsPerMeter(cinfo.density_unit, cinfo.X_density);
    h.yPelsPerMeter = PelsPerMeter(cinfo.density_unit, cinfo.Y_density);
    WriteDibHeader(block, h);
    // Entry i is the grey (i, i, i), so the decoded samples can serve directly as palette indices.
    for (uint32_t i = 0; grey && i < 256; ++i)
        SetDibColor(block, i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    // The row comes from libjpeg's image pool and goes away with cinfo, so the error branch has
    // nothing extra to free. A CMYK row takes four bytes a pixel.
    JSAMPARRAY row = direct ? nullptr
                            : (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                         width * cinfo.output_components, 1);
    bool adobe = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < height) {
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on.
        uint32_t y = cinfo.output_scanline;
        if (direct) {
            JSAMPROW target = DibRowFromTop(block, y);
            jpeg_read_scanlines(&cinfo, &target, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, row, 1);
        uint8_t* dst = DibRowFromTop(block, y);
        const JSAMPLE* src = row[0];
        if (grey) {
            for (uint32_t x = 0; x < width; ++x)
                dst[x] = src[x];
        } else if (!cmyk) {
            for (uint32_t x = 0; x < width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        } else {
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t c = src[4 * x], m = src[4 * x + 1], yy = src[4 * x + 2], k = src[4 * x + 3];
                // The sums below want 255 to mean no ink. Files with the marker are taken to store
                // their values that way already; others are inverted first. Without the marker,
                // c=0, m=255, yy=255, k=0 becomes 255, 0, 0, 255, which gives blue 0, green 0, red
                // 255.
                if (!adobe) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                dst[3 * x] = static_cast<uint8_t>(yy * k / 255);
                dst[3 * x + 1] = static_cast<uint8_t>(m * k / 255);
                dst[3 * x + 2] = static_cast<uint8_t>(c * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return block;
}

// A growing memory destination whose buffer the caller frees on every path.
struct MemDest {
    // First member, so that the three callbacks can cast cinfo->dest back to MemDest.
    jpeg_destination_mgr pub;
    unsigned char* buf = nullptr;
    // cap is the allocated size; used stays 0 until MemTerm runs, so it counts only after a
    // successful encode.
    size_t cap = 0;
    size_t used = 0;
};

// jpeg_start_compress calls this. If malloc fails, ERREXIT jumps out with buf null, which the
// caller's free accepts.
void MemInit(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<MemDest*>(cinfo->dest);
    d->cap = 65536;
    d->buf = static_cast<unsigned char*>(std::malloc(d->cap));
    if (!d->buf)
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    d->pub.next_output_byte = d->buf;
    d->pub.free_in_buffer = d->cap;
}

// Called when the buffer is completely full, so the next byte belongs at the old cap. The first
// growth goes from 65,536 to 131,072 bytes, with writing resumed at offset 65,536 and 65,536 bytes
// free; cap is therefore doubled last. If realloc fails, d->buf still holds the old buffer for the
// caller to free.
boolean MemEmpty(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<MemDest*>(cinfo->dest);
    auto* grown = static_cast<unsigned char*>(std::realloc(d->buf, d->cap * 2));
    if (!grown)
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    d->buf = grown;
    d->pub.next_output_byte = d->buf + d->cap;
    d->pub.free_in_buffer = d->cap;
    d->cap *= 2;
    return TRUE;
}

// jpeg_finish_compress calls this. With a cap of 131,072 and 31,072 bytes free, used becomes
// 100,000.
void MemTerm(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<MemDest*>(cinfo->dest);
    d->used = d->cap - d->pub.free_in_buffer;
}

// Compresses rows of three bytes into dest: row i of the picture (from the top) is at
// top + i × step.
bool EncodeJpegRaw(const uint8_t* top, int64_t step, bool bgr, uint32_t width, uint32_t height, int quality,
                   MemDest* dest)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = &err.pub;
    InitErrors(err);
    // The output buffer is left alone here; writeJPEGfile frees it on success and on failure.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    // This call clears cinfo apart from err, so dest and the picture's fields have to be set after
    // it.
    jpeg_create_compress(&cinfo);
    dest->pub.init_destination = MemInit;
    dest->pub.empty_output_buffer = MemEmpty;
    dest->pub.term_destination = MemTerm;
    cinfo.dest = &dest->pub;
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
#ifdef JCS_EXTENSIONS
    if (bgr)
        cinfo.in_color_space = JCS_EXT_BGR;
#endif
    // Picks its settings from in_color_space, which must be set by now, and would overwrite a
    // quality chosen earlier.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        // A negative step walks a bottom-up block from its top row; the product is signed and 64
        // bits wide for that reason. The const_cast only suits libjpeg's signature, as the
        // compressor reads the row.
        auto* line = const_cast<JSAMPLE*>(top + step * static_cast<int64_t>(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Top-down RGB rows of a block of 1, 4, 8 or 24 bits; false for any other block.
bool DibToRgb(const void* dib, std::vector<uint8_t>& rgb, uint32_t& width, uint32_t& height)
{
    DibHeader h = ReadDibHeader(dib);
    if (h.width <= 0 || h.height <= 0 || h.compression != 0)
        return false;
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24)
        return false;
    uint32_t colors = DibColorCount(h);
    // A table longer than the pixel bits can address is refused, for example 20 colours in a 4-bit
    // block.
    if (h.bitCount <= 8 && colors > (1u << h.bitCount))
        return false;
    width = static_cast<uint32_t>(h.width);
    height = static_cast<uint32_t>(h.height);
    const auto* table = static_cast<const uint8_t*>(dib) + kDibHeaderSize;
    // Colour entries take four bytes, and the pixels start right after the table.
    const auto* pixels = table + 4ull * colors;
    uint64_t stride = DibStride(h.bitCount, width);
    rgb.resize(uint64_t{width} * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels + stride * (height - 1 - y);
        uint8_t* dst = rgb.data() + uint64_t{y} * width * 3;
        for (uint32_t x = 0; x < width; ++x, dst += 3) {
            if (h.bitCount == 24) {
                dst[0] = src[3 * x + 2];
                dst[1] = src[3 * x + 1];
                dst[2] = src[3 * x];
                continue;
            }
            uint32_t bit = x * h.bitCount;
            // The leftmost pixel sits in the highest bits. With 4 bits and x = 3, bit is 12, so
            // byte 1 is shifted by 0 and its low half is the index.
            uint32_t index = (src[bit / 8] >> (8 - h.bitCount - bit % 8)) & ((1u << h.bitCount) - 1);
            // A short table is allowed; a pixel pointing past its end becomes black instead of
            // reading the pixel data as a colour.
            if (index >= colors) {
                dst[0] = dst[1] = dst[2] = 0;
                continue;
            }
            dst[0] = table[4 * index + 2];
            dst[1] = table[4 * index + 1];
            dst[2] = table[4 * index];
        }
    }
    return true;
}

} // namespace

namespace image_detail {

// Each failure gives null, whether of memory or of the codec; the caller is not told which.
DibPtr DecodeJPEG(std::span<const uint8_t> file)
{
    bool failedAlloc = false;
    if (file.empty())
        return nullptr;
    return DibPtr(DecodeJpegRaw(file.data(), file.size(), &failedAlloc));
}

// The reader of ReadImage: shows why a file could not be read when it is a setup failure.
DibPtr ReadJpegFile(LPCWSTR path)
{
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file)) {
        ShowImageMessage(u"Can't open the file!");
        return nullptr;
    }
    bool failedAlloc = false;
    // An empty or damaged file gives null without a message.
    DibPtr dib(file.empty() ? nullptr : DecodeJpegRaw(file.data(), file.size(), &failedAlloc));
    if (failedAlloc)
        ShowImageMessage(u"GlobalAlloc problems!");
    return dib;
}

} // namespace image_detail

// Returns 0 on success and 1 on failure, after showing the reason.
extern "C" int writeJPEGfile(LPCWSTR path, void* dib, int quality)
{
    std::u16string error;
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    MemDest encoded;
    // The unsigned cast also rejects negative qualities: -1 becomes 4,294,967,295. Both 0 and 100
    // are accepted.
    if (!dib || static_cast<unsigned>(quality) > 100 || !path || !path[0]) {
        error = u"Invalid input data";
        ShowImageMessage(error);
        return 1;
    }
    // 24-bit rows go to the codec as they stand where it takes blue-green-red; others are
    // converted first.
    const uint8_t* top = nullptr;
    int64_t step = 0;
    bool bgr = false;
#ifdef JCS_EXTENSIONS
    DibHeader h = ReadDibHeader(dib);
    // A 24-bit block with a colour table is left to DibToRgb, which works out where the pixels
    // start from the table's length.
    if (h.bitCount == 24 && h.compression == 0 && h.width > 0 && h.height > 0 && h.clrUsed == 0) {
        width = static_cast<uint32_t>(h.width);
        height = static_cast<uint32_t>(h.height);
        top = DibRowFromTop(dib, 0);
        // Rows are padded to four bytes: at width 3, nine bytes become 12, so the step is -12.
        step = -static_cast<int64_t>(DibStride(24, width));
        bgr = true;
    }
#endif
    // top points into rgb from here on, so rgb must not be resized until encoding is done.
    if (!top && DibToRgb(dib, rgb, width, height)) {
        top = rgb.data();
        step = int64_t{width} * 3;
    }
    // The first failure ends the chain. The path is tried before the costly encoding, and the data
    // is written only once the picture is completely compressed.
    if (!top) {
        error = u"Invalid DIB format";
    } else if (!CanCreateFile(path)) {
        error = std::u16string(u"Cannot open ") + path;
    } else if (!EncodeJpegRaw(top, step, bgr, width, height, quality, &encoded)) {
        error = u"Cannot write the JPEG data";
    } else if (!WriteWholeFile(path, {encoded.buf, encoded.used})) {
        error = std::u16string(u"Cannot open ") + path;
    }
    // Reached by every outcome after the argument check; buf is still null if encoding did not
    // start.
    std::free(encoded.buf);
    if (error.empty())
        return 0;
    ShowImageMessage(error);
    return 1;
}
