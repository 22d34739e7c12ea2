// PNG reading and writing through libpng. Codec errors come back by longjmp to the function
// that set the jump, which holds only plain locals.
#include "libs/image/Decoders.h"
#include "libs/image/FileIo.h"
#include "libs/image/ImageFunctions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <png.h>

using namespace image_detail;

namespace {

// pos never exceeds size, which PngRead relies on when it subtracts them.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Comparing with the bytes left, rather than adding length to pos, cannot overflow. When too few
// remain, png_error jumps away before anything is copied.
void PngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos)
        png_error(png, "Read Error");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// libpng does not allow its error handler to return. The message is dropped, and callers learn of
// the failure from a null or false result.
[[noreturn]] void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Ancillary chunks the reader has no use for, skipped unread: several of them are read into a
// buffer as long as the length they claim, or inflated, before libpng checks anything else.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL";
// Must match the names in the list above. A name takes five bytes, four letters and a zero, with
// the last zero supplied by the string literal.
constexpr int kSkippedChunkCount = 8;

// Returns a block the caller owns, or null. Because an error can jump out of nearly any libpng
// call, the resources are kept in plain pointers and released in the one setjmp branch.
void* DecodePngRaw(const uint8_t* data, size_t size)
{
    PngSource src{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    // block, row and complete change after setjmp and are read after a jump, so they must be
    // volatile to keep their values.
    void* volatile block = nullptr;
    png_bytep volatile row = nullptr;
    volatile bool complete = false;
    // With no info struct, the test stops before setjmp and goes straight to the cleanup; row is
    // null then, which png_free ignores.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_free(png, row);
        png_destroy_read_struct(&png, &info, nullptr);
        if (complete)
            return block; // every row is there: a damaged or missing trailer (IEND) loses nothing
        DibFree(block);
        return nullptr;
    }
    png_set_read_fn(png, &src, PngRead);
    // No chunk can hold more than the file; the sides must fit the 16 bits an Image keeps.
    png_set_chunk_malloc_max(png, size);
    png_set_chunk_cache_max(png, 128);
    png_set_user_limits(png, kMaxDibSide, kMaxDibSide);
    // The count of 0 sets the rule for chunks libpng does not know. The second call names chunks
    // it does know and would otherwise process.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    // Reads everything before the image data, so the palette, transparency and background are
    // available below.
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    // The largest growth is about 1,032 * 24 = 24,768 output bytes for a byte of file, which stays
    // under the 32,768 allowed below.
    uint64_t stride = DibStride(24, width);
    // Deflate gives at most about 1,032 bytes a byte, and a 1-bit palette row widens 24 times.
    if (!DataCanFill(stride * height, size, 32768))
        png_error(png, "too large");
    // These four calls bring every colour type to 8-bit blue-green-red, with a fourth alpha byte
    // where there is transparency. Palettes and low depths are widened, and 16-bit samples keep
    // their high byte.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Transparency is composited here, over the background chunk's colour or black, in the
    // file's own values (no gamma), as other readers show it.
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Kept in blue, green, red order to match the rows after png_set_bgr.
    uint8_t bg[3] = {0, 0, 0};
    png_color_16p background = nullptr;
    if (alpha && png_get_bKGD(png, info, &background)) {
        // The file's own depth. It must be read before png_read_update_info, which changes info to
        // describe the converted rows.
        int depth = png_get_bit_depth(png, info);
        png_colorp plte = nullptr;
        int entries = 0;
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            // The index comes from the file, so one beyond the palette leaves the background
            // black.
            if (png_get_PLTE(png, info, &plte, &entries) && background->index < entries) {
                bg[0] = plte[background->index].blue;
                bg[1] = plte[background->index].green;
                bg[2] = plte[background->index].red;
            }
        } else if (!(colorType & PNG_COLOR_MASK_COLOR)) {
            // Scales the file's range to 0..255: a 4-bit grey of 10 gives 10 * 255 / 15 = 170. A
            // 16-bit grey keeps its high byte, as the samples do.
            uint32_t v = depth == 16 ? background->gray >> 8u : background->gray * 255u / ((1u << depth) - 1);
            bg[0] = bg[1] = bg[2] = static_cast<uint8_t>(v);
        } else {
            int shift = depth == 16 ? 8 : 0;
            bg[0] = static_cast<uint8_t>(background->blue >> shift);
            bg[1] = static_cast<uint8_t>(background->green >> shift);
            bg[2] = static_cast<uint8_t>(background->red >> shift);
        }
    }
    // Has to be asked for before png_read_update_info. The result is 7 for an interlaced picture
    // and 1 otherwise.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_size_t rowBytes = png_get_rowbytes(png, info);
    uint32_t channels = png_get_channels(png, info);
    // The loops below step by three or four bytes and copy rowBytes into the block, so any other
    // layout is refused here.
    if ((channels != 3 && channels != 4) || rowBytes != uint64_t{width} * channels)
        png_error(png, "unexpected row layout");
    // Released at once to a raw pointer: a later jump would skip a DibPtr's destructor, while the
    // setjmp branch frees block.
    block = NewDib(static_cast<int32_t>(width), static_cast<int32_t>(height), 24, 0).release();
    if (!block)
        png_error(png, "no memory");
    {
        DibHeader h = ReadDibHeader(block);
        h.sizeImage = 0;
        WriteDibHeader(block, h);
    }
    // Interlaced pictures gather their passes in a whole buffer; others go row by row.
    bool whole = passes > 1;
    // At 100 by 50 pixels with alpha, a row takes 400 bytes; an interlaced picture needs 20,000.
    row = static_cast<png_bytep>(png_malloc(png, rowBytes * (whole ? height : 1)));
    if (whole)
        std::memset(row, 0, rowBytes * height);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep src = row + (whole ? rowBytes * y : 0);
            png_read_row(png, src, nullptr);
            // Earlier passes fill only part of the pixels, so a row is copied or blended in the
            // last pass, when it is complete.
            if (whole && pass + 1 < passes)
                continue;
            uint8_t* dst = DibRowFromTop(block, y);
            if (channels == 3) {
                std::memcpy(dst, src, rowBytes);
                continue;
            }
            for (uint32_t x = 0; x < width; ++x, src += 4, dst += 3) {
                // Weighs the pixel against the background, with 127 added for rounding. Colour 200
                // over 100 at alpha 128 gives (25,600 + 12,700 + 127) / 255 = 150. Alpha 255 gives
                // the pixel itself and alpha 0 the background.
                uint32_t a = src[3];
                for (int c = 0; c < 3; ++c)
                    dst[c] = static_cast<uint8_t>((src[c] * a + bg[c] * (255 - a) + 127) / 255);
            }
        }
    }
    png_free(png, row);
    // png_read_end can still jump to the cleanup, which would free row a second time if it were
    // not cleared. complete must also be set before that call, so that an error in the trailer
    // returns the picture.
    row = nullptr;
    complete = true;
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return block;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The data goes to memory, so there is nothing to flush. A function is passed because a null one
// could make libpng use its own, meant for a stdio file.
void PngFlush(png_structp) {}

// SaveAsPNG fills this in. table and pixels point into the caller's block, which must outlive the
// encoding; masks are in red, green, blue order.
struct PngPlan {
    uint32_t width = 0, height = 0, bits = 0;
    const uint8_t* table = nullptr;
    uint32_t paletteEntries = 0;
    const uint8_t* pixels = nullptr;
    uint64_t stride = 0;
    uint32_t masks[3] = {};
    int32_t xRes = 0, yRes = 0;
};

// Moves the masked bits down and scales them to 0..255. With mask 0x7C00, pixel 0x4000 gives 16 of
// 31, hence 16 * 255 / 31 = 131. Wider channels lose their low bits, so 1023 of a 10-bit channel
// becomes 255. An empty mask returns early, as the search for its lowest bit would find none.
uint8_t MaskChannel(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
        ++bits;
    uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8)
        return static_cast<uint8_t>(v >> (bits - 8));
    return static_cast<uint8_t>(v * 255 / ((1u << bits) - 1));
}

// One top-down row as the PNG wants it: packed indices, or red-green-blue bytes.
void PngRow(const PngPlan& p, uint32_t y, uint8_t* out)
{
    // The block's rows are stored bottom-up, so picture row 0 is the last one in memory.
    const uint8_t* src = p.pixels + p.stride * (p.height - 1 - y);
    if (p.bits <= 8) {
        // Both formats pack indices from the high bits down, so the bytes are copied as they are,
        // without the row padding: ten 1-bit pixels take two bytes.
        std::memcpy(out, src, (uint64_t{p.width} * p.bits + 7) / 8);
        return;
    }
    for (uint32_t x = 0; x < p.width; ++x, out += 3) {
        if (p.bits == 24) {
            out[0] = src[3 * x + 2];
            out[1] = src[3 * x + 1];
            out[2] = src[3 * x];
            continue;
        }
        uint32_t v = p.bits == 16 ? Get16(src + 2 * x) : Get32(src + 4 * x);
        out[0] = MaskChannel(v, p.masks[0]);
        out[1] = MaskChannel(v, p.masks[1]);
        out[2] = MaskChannel(v, p.masks[2]);
    }
}

bool EncodePngRaw(const PngPlan& p, std::vector<uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_bytep volatile row = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_free(png, row);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, PngWrite, PngFlush);
    bool palette = p.bits <= 8;
    png_set_IHDR(png, info, p.width, p.height, palette ? static_cast<int>(p.bits) : 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Both formats count pixels a metre, so no conversion is needed. Zero or negative values leave
    // the chunk out.
    if (p.xRes > 0 && p.yRes > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(p.xRes), static_cast<png_uint_32>(p.yRes),
                     PNG_RESOLUTION_METER);
    if (palette) {
        // SaveAsPNG limits paletteEntries to 256 or fewer. libpng copies the colours, so a local
        // array is enough.
        png_color colors[256];
        for (uint32_t i = 0; i < p.paletteEntries; ++i) {
            colors[i].red = p.table[4 * i + 2];
            colors[i].green = p.table[4 * i + 1];
            colors[i].blue = p.table[4 * i];
        }
        png_set_PLTE(png, info, colors, static_cast<int>(p.paletteEntries));
    }
    png_write_info(png, info);
    // Three bytes a pixel also cover palette rows, which need at most one. It is a plain
    // allocation so that the error branch can free it.
    row = static_cast<png_bytep>(png_malloc(png, uint64_t{p.width} * 3 + 4));
    for (uint32_t y = 0; y < p.height; ++y) {
        PngRow(p, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_free(png, row);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

namespace image_detail {

DibPtr DecodePNG(std::span<const uint8_t> file)
{
    // The length is tested first because the signature check reads eight bytes.
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0)
        return nullptr;
    return DibPtr(DecodePngRaw(file.data(), file.size()));
}

} // namespace image_detail

// Returns 1 on success and 0 on failure, showing no message.
extern "C" int SaveAsPNG(LPCWSTR path, const void* dib)
{
    if (!path || !path[0] || !dib)
        return 0;
    DibHeader h = ReadDibHeader(dib);
    if (h.width <= 0 || h.height <= 0)
        return 0;
    PngPlan p;
    p.width = static_cast<uint32_t>(h.width);
    p.height = static_cast<uint32_t>(h.height);
    p.bits = h.bitCount;
    p.xRes = h.xPelsPerMeter;
    p.yRes = h.yPelsPerMeter;
    const auto* base = static_cast<const uint8_t*>(dib);
    uint64_t tableBytes = 0;
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
        tableBytes = 4ull * DibColorCount(h);
        // tableBytes keeps the full count because it locates the pixels, while the PNG palette is
        // cut to what the depth can index. A 4-bit block with 20 colours has its pixels 80 bytes
        // after the header but writes 16 entries.
        p.paletteEntries = std::min<uint32_t>(DibColorCount(h), 1u << h.bitCount);
        if (p.paletteEntries == 0)
            return 0;
        break;
    case 16:
    case 32:
        // Here three 4-byte masks, for red, green and blue, stand between the header and the
        // pixels.
        if (h.compression == 3) {
            tableBytes = 12;
            for (int i = 0; i < 3; ++i)
                p.masks[i] = Get32(base + kDibHeaderSize + 4 * i);
        } else if (h.compression == 0) {
            tableBytes = h.bitCount == 16 ? 0 : 4ull * h.clrUsed;
            if (h.bitCount == 16) {
                // Without masks in the block, 16-bit pixels hold five bits a channel with the top
                // bit unused; 32-bit pixels hold eight bits a channel, and their top byte is
                // ignored.
                p.masks[0] = 0x7C00;
                p.masks[1] = 0x03E0;
                p.masks[2] = 0x001F;
            } else {
                p.masks[0] = 0xFF0000;
                p.masks[1] = 0xFF00;
                p.masks[2] = 0xFF;
            }
        } else {
            return 0;
        }
        break;
    case 24:
        // A 24-bit block may still carry a colour table; it has to be stepped over to reach the
        // pixels.
        tableBytes = 4ull * h.clrUsed;
        break;
    default:
        return 0;
    }
    p.table = base + kDibHeaderSize;
    p.pixels = base + kDibHeaderSize + tableBytes;
    p.stride = DibStride(h.bitCount, p.width);
    std::vector<uint8_t> out;
    // The picture is compressed fully in memory first, so a codec error returns before the file is
    // written.
    if (!EncodePngRaw(p, &out))
        return 0;
    return WriteWholeFile(path, out) ? 1 : 0;
}
