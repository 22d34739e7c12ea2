#include "apps/qvwrite/docx/DocxPictureCrop.h"

#include "libs/image/Dib.h"
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"
#include "shared/dgxio/vml/Parsers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace docx {

namespace {

double Side(double fraction)
{
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

} // namespace

std::u16string CropPictureFile(const std::u16string& file, const PictureCrop& crop)
{
    using namespace image_detail;
    const double l = Side(crop.left), t = Side(crop.top), r = Side(crop.right), b = Side(crop.bottom);
    if (l + t + r + b <= 0 || l + r >= 1 || t + b >= 1)
        return {};
    Image* read = nullptr;
    if (!ReadImage(file.c_str(), &read) || !read)
        return {};
    const std::unique_ptr<Image> image(read);
    void* dib = image->get_dib();
    if (!dib)
        return {};
    const DibHeader h = ReadDibHeader(dib);
    // The readers give bottom-up rows without compression; anything else stays whole.
    if (h.compression != 0 || h.width <= 0 || h.height <= 0 ||
        (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24 && h.bitCount != 32))
        return {};
    const auto width = std::uint32_t(h.width), height = std::uint32_t(h.height);
    const auto x0 = std::uint32_t(std::lround(l * width)), x1 = width - std::uint32_t(std::lround(r * width));
    const auto y0 = std::uint32_t(std::lround(t * height)), y1 = height - std::uint32_t(std::lround(b * height));
    if (x1 <= x0 || y1 <= y0)
        return {};
    const std::uint32_t colours = DibColorCount(h);
    DibPtr out = NewDib(std::int32_t(x1 - x0), std::int32_t(y1 - y0), h.bitCount, h.clrUsed);
    if (!out)
        return {};
    std::memcpy(DibColorTable(out.get()), DibColorTable(dib), 4ull * colours);
    const std::uint32_t bits = h.bitCount;
    for (std::uint32_t y = y0; y < y1; ++y) {
        const std::uint8_t* from = DibRowFromTop(dib, y);
        std::uint8_t* to = DibRowFromTop(out.get(), y - y0);
        if (bits >= 8) {
            std::memcpy(to, from + std::size_t(x0) * (bits / 8), std::size_t(x1 - x0) * (bits / 8));
            continue;
        }
        // Pixels of 1 or 4 bits, the first in the high bits of their byte.
        const std::uint32_t perByte = 8 / bits, mask = (1u << bits) - 1;
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::uint32_t v = (from[x / perByte] >> (8 - bits * (x % perByte + 1))) & mask;
            const std::uint32_t at = x - x0;
            to[at / perByte] = std::uint8_t(to[at / perByte] | (v << (8 - bits * (at % perByte + 1))));
        }
    }
    const std::u16string name = file + u"-cropped.png";
    return SaveAsPNG(name.c_str(), out.get()) ? name : std::u16string();
}

double VmlCropFraction(std::u16string_view value)
{
    while (!value.empty() && value.back() == u' ')
        value.remove_suffix(1);
    const bool fixed = !value.empty() && value.back() == u'f';
    if (fixed)
        value.remove_suffix(1);
    const std::optional<double> n = dgxio::read_number(value);
    if (!n || !std::isfinite(*n))
        return 0;
    return fixed ? *n / 65536 : *n;
}

} // namespace docx
