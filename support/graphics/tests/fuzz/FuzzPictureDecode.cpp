// Arbitrary bytes as a document's picture (PNG, JPEG, GIF, BMP, TIFF, PCX, TGA, EMF, WMF, a packed
// DIB): sniffed under the names a package gives its pictures, decoded, drawn at its own size and
// at others, and written again in each type the programs save.
#include "support/graphics/pool/Picture.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void Exercise(const qvgfx::Picture& p)
{
    (void)p.raster(17, 5);
    (void)p.raster(1, 1);
    int actual = 0;
    (void)p.encode(QVIMAGE_ASSTORED, &actual);
    // The natural size, and the encodings drawn at it, only where that is small: a metafile's
    // frame of a few bytes may claim the pixel limit (64 Mpx, seconds a drawing), which bounds
    // it but would leave this target no time for anything else.
    if (p.width() <= 0 || p.height() <= 0 || int64_t(p.width()) * p.height() > (int64_t(1) << 20))
        return;
    (void)p.raster();
    for (int type : {QVIMAGE_PNG, QVIMAGE_JPEG, QVIMAGE_BMP, QVIMAGE_EMF})
        (void)p.encode(type, &actual, type == QVIMAGE_PNG);
    (void)p.packedDib();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::span<const uint8_t> bytes(data, size);
    for (const char16_t* hint : {u"", u"image1.tga", u"image1.wmf", u"image1.emf"})
        if (auto p = qvgfx::Picture::decode(bytes, hint))
            Exercise(*p);
    if (auto p = qvgfx::Picture::fromPackedDib(bytes))
        Exercise(*p);
    return 0;
}
