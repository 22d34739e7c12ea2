// Decoding, drawing and encoding of the component's pictures. Raster formats go through the
// image library's readers and writers (PNG through cairo, which keeps transparency); metafiles
// through GDI.
#include "support/graphics/pool/Picture.h"

#include "support/graphics/pool/PictReader.h"

#include "libs/image/Decoders.h"
#include "libs/image/Dib.h"
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"
#include "platform/gdi/CairoPng.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvgfx {

namespace {

constexpr int64_t kMaxPixels = int64_t(1) << 26; // 64 Mpx: 256 MB of pixels
constexpr uint64_t kMaxFileBytes = uint64_t(512) << 20;
constexpr uint32_t kMaxHimetric = 10000000; // 100 m: larger sizes in a metafile's lead are damage

std::atomic<bool> g_failRename{false};

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

bool StartsWith(std::span<const uint8_t> b, std::initializer_list<uint8_t> magic)
{
    if (b.size() < magic.size())
        return false;
    return std::equal(magic.begin(), magic.end(), b.begin());
}

std::u16string LowerExtension(std::u16string_view name)
{
    size_t slash = name.find_last_of(u"/\\");
    std::u16string_view file = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
    size_t dot = file.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return {};
    std::u16string ext(file.substr(dot + 1));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return ext;
}

// A DIB block of the image library (1, 4, 8, 16 (5-5-5), 24 or 32 bits, uncompressed) as a
// raster. 32-bit blocks whose fourth bytes are all zero are opaque. A table index equal to
// clear (a GIF's transparent colour) is fully transparent.
std::shared_ptr<Raster> RasterFromDib(const void* dib, int clear = -1)
{
    image_detail::DibArgb pixels;
    if (!image_detail::DibToArgb(dib, clear, pixels))
        return nullptr;
    auto out = Raster::make(pixels.width, pixels.height);
    if (!out)
        return nullptr;
    out->px = std::move(pixels.px);
    out->opaque = pixels.opaque;
    return out;
}

// A 24-bit DIB block of the raster composited over white, for the image library's writers.
image_detail::DibPtr Dib24FromRaster(const Raster& r)
{
    using namespace image_detail;
    DibPtr dib = NewDib(r.width, r.height, 24, 0);
    if (!dib)
        return dib;
    for (int y = 0; y < r.height; ++y) {
        uint8_t* row = DibRowFromTop(dib.get(), uint32_t(y));
        const uint32_t* src = r.px.data() + size_t(y) * size_t(r.width);
        for (int x = 0; x < r.width; ++x) {
            uint32_t p = src[x];
            uint32_t a = p >> 24;
            uint32_t white = 255 - a; // premultiplied over white
            row[3 * x] = uint8_t(std::min<uint32_t>(255, (p & 0xFF) + white));
            row[3 * x + 1] = uint8_t(std::min<uint32_t>(255, ((p >> 8) & 0xFF) + white));
            row[3 * x + 2] = uint8_t(std::min<uint32_t>(255, ((p >> 16) & 0xFF) + white));
        }
    }
    return dib;
}

// ---- PNG through cairo ----

cairo_status_t WritePng(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<Raster> DecodePng(std::span<const uint8_t> bytes)
{
    cairo_surface_t* s = GdiCairoPngFromBytes(bytes);
    if (!s)
        return nullptr;
    cairo_surface_flush(s);
    int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    cairo_format_t fmt = cairo_image_surface_get_format(s);
    auto out = Raster::make(width, height);
    if (out) {
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
            uint32_t* dst = out->px.data() + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                uint32_t p = row[x];
                if (fmt != CAIRO_FORMAT_ARGB32)
                    p |= 0xFF000000u;
                if ((p >> 24) != 255)
                    out->opaque = false;
                dst[x] = p;
            }
        }
    }
    cairo_surface_destroy(s);
    return out;
}

std::vector<uint8_t> EncodePng(const Raster& r)
{
    std::vector<uint8_t> out;
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(r.px.data())),
        r.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, r.width, r.height, r.width * 4);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_write_to_png_stream(s, WritePng, &out) != CAIRO_STATUS_SUCCESS)
        out.clear();
    cairo_surface_destroy(s);
    return out;
}

// ---- temporary files for the image library's file writers ----

std::string TempPath(const char* suffix)
{
    const char* dir = std::getenv("TMPDIR");
    std::string base = (dir && *dir) ? dir : "/tmp";
    std::string templ = base + "/qvgfx-XXXXXX" + suffix;
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    int fd = ::mkstemps(buf.data(), int(std::strlen(suffix)));
    if (fd < 0)
        return {};
    ::close(fd);
    return std::string(buf.data());
}

std::vector<uint8_t> ReadLinuxFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a 24-bit copy of the raster with one of the image library's file writers.
template <class Write>
std::vector<uint8_t> EncodeThroughFile(const Raster& r, const char* suffix, Write write)
{
    image_detail::DibPtr dib = Dib24FromRaster(r);
    if (!dib)
        return {};
    std::string path = TempPath(suffix);
    if (path.empty())
        return {};
    std::u16string name(path.begin(), path.end()); // temporary names are ASCII
    std::vector<uint8_t> out;
    if (write(name.c_str(), dib.get()))
        out = ReadLinuxFile(path);
    ::unlink(path.c_str());
    return out;
}

std::vector<uint8_t> EncodeBmp(const Raster& r)
{
    image_detail::DibPtr dib = Dib24FromRaster(r);
    if (!dib)
        return {};
    Image image(dib.release()); // the image takes the block
    std::ostringstream out;
    if (!image.write_dib(out))
        return {};
    std::string s = out.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

// ---- metafiles ----

HENHMETAFILE EmfFromWmf(std::span<const uint8_t> wmf, LONG himetricWidth, LONG himetricHeight)
{
    if (wmf.size() < 18 || wmf.size() > 0x7FFFFFFF)
        return nullptr;
    METAFILEPICT mfp{};
    mfp.mm = MM_ANISOTROPIC;
    mfp.xExt = himetricWidth;
    mfp.yExt = himetricHeight;
    return SetWinMetaFileBits(UINT(wmf.size()), wmf.data(), nullptr, himetricWidth > 0 ? &mfp : nullptr);
}

void FrameSize(HENHMETAFILE emf, int& width, int& height)
{
    ENHMETAHEADER h{};
    width = height = 0;
    if (!GetEnhMetaFileHeader(emf, sizeof h, &h))
        return;
    double w = double(h.rclFrame.right) - h.rclFrame.left;
    double ht = double(h.rclFrame.bottom) - h.rclFrame.top;
    if (w > 0 && ht > 0) {
        width = int(std::lround(w * 96.0 / 2540.0));
        height = int(std::lround(ht * 96.0 / 2540.0));
    } else {
        width = h.rclBounds.right - h.rclBounds.left + 1;
        height = h.rclBounds.bottom - h.rclBounds.top + 1;
    }
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
}

std::vector<uint8_t> EmfBytes(HENHMETAFILE emf)
{
    UINT n = GetEnhMetaFileBits(emf, 0, nullptr);
    std::vector<uint8_t> out(n);
    if (!n || GetEnhMetaFileBits(emf, n, out.data()) != n)
        out.clear();
    return out;
}

// Plays the metafile over black and over white; the difference gives the coverage, so that
// what it leaves undrawn stays transparent.
std::shared_ptr<Raster> RenderMetafile(HENHMETAFILE emf, int width, int height)
{
    ++Picture::MetafileRendersForTesting();
    auto out = Raster::make(width, height);
    if (!out)
        return nullptr;
    // Both layers are read where they were drawn: a picture of a page at print resolution is
    // tens of megabytes a layer, and copying each out cost more than combining them.
    struct Layer {
        HBITMAP bm = nullptr;
        HDC dc = nullptr;
        HGDIOBJ old = nullptr;
        const uint32_t* px = nullptr;
    } layer[2];
    auto release = [&] {
        for (Layer& l : layer) {
            if (l.dc && l.old)
                SelectObject(l.dc, l.old);
            if (l.dc)
                DeleteDC(l.dc);
            if (l.bm)
                DeleteObject(l.bm);
        }
    };
    for (int pass = 0; pass < 2; ++pass) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        Layer& l = layer[pass];
        l.bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        l.dc = CreateCompatibleDC(nullptr);
        if (!l.bm || !l.dc || !bits) {
            release();
            return nullptr;
        }
        l.old = SelectObject(l.dc, l.bm);
        RECT all{0, 0, width, height};
        HBRUSH ground = CreateSolidBrush(pass ? RGB(255, 255, 255) : RGB(0, 0, 0));
        FillRect(l.dc, &all, ground);
        DeleteObject(ground);
        PlayEnhMetaFile(l.dc, emf, &all);
        GdiFlush();
        l.px = static_cast<const uint32_t*>(bits);
    }
    const uint32_t* black = layer[0].px;
    const uint32_t* white = layer[1].px;
    for (size_t i = 0; i < out->px.size(); ++i) {
        const uint32_t k = black[i], w = white[i];
        // Over black the pixel is alpha·c; over white alpha·c + (1 − alpha).
        const int kr = int((k >> 16) & 0xFF), kg = int((k >> 8) & 0xFF), kb = int(k & 0xFF);
        const int dr = int((w >> 16) & 0xFF) - kr, dg = int((w >> 8) & 0xFF) - kg, db = int(w & 0xFF) - kb;
        int spread = dr > dg ? dr : dg;
        if (db > spread)
            spread = db;
        const int a = spread > 0 ? 255 - spread : 255;
        if (a != 255)
            out->opaque = false;
        const uint32_t r = uint32_t(kr < a ? kr : a), g = uint32_t(kg < a ? kg : a), b = uint32_t(kb < a ? kb : a);
        out->px[i] = (uint32_t(a) << 24) | (r << 16) | (g << 8) | b;
    }
    release();
    return out;
}

// An enhanced metafile that shows the raster at its pixel size.
std::vector<uint8_t> EmfFromRaster(const Raster& r)
{
    RECT frame{0, 0, LONG(std::lround(r.width * 2540.0 / 96.0)), LONG(std::lround(r.height * 2540.0 / 96.0))};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    if (!dc)
        return {};
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = r.width;
    bi.bmiHeader.biHeight = -r.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    if (r.opaque) {
        ::StretchDIBits(dc, 0, 0, r.width, r.height, 0, 0, r.width, r.height, r.px.data(), &bi, DIB_RGB_COLORS,
                        SRCCOPY);
    } else {
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC mem = CreateCompatibleDC(nullptr);
        if (bm && mem && bits) {
            std::memcpy(bits, r.px.data(), r.px.size() * 4);
            HGDIOBJ old = SelectObject(mem, bm);
            BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc, 0, 0, r.width, r.height, mem, 0, 0, r.width, r.height, bf);
            SelectObject(mem, old);
        }
        if (mem)
            DeleteDC(mem);
        if (bm)
            DeleteObject(bm);
    }
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    if (!emf)
        return {};
    std::vector<uint8_t> out = EmfBytes(emf);
    DeleteEnhMetaFile(emf);
    return out;
}

std::shared_ptr<const Raster> DecodeRaster(int type, std::span<const uint8_t> bytes)
{
    std::shared_ptr<Raster> raster;
    if (type == QVIMAGE_PNG) {
        raster = DecodePng(bytes);
    } else {
        image_detail::DibPtr dib;
        int clear = -1;
        switch (type) {
        case QVIMAGE_JPEG:
            dib = image_detail::DecodeJPEG(bytes);
            break;
        case QVIMAGE_GIF:
            dib = image_detail::DecodeGIF(bytes, &clear);
            break;
        case QVIMAGE_BMP:
            dib = image_detail::DecodeBMP(bytes);
            break;
        case QVIMAGE_TIFF:
            dib = image_detail::DecodeTIF(bytes);
            break;
        case QVIMAGE_PCX:
            dib = image_detail::DecodePCX(bytes);
            break;
        case QVIMAGE_TGA:
            dib = image_detail::DecodeTGA(bytes);
            break;
        default:
            return nullptr;
        }
        if (dib)
            raster = RasterFromDib(dib.get(), clear);
    }
    return raster;
}

// The resolution a PNG's pHYs chunk (in pixels a metre) or a JPEG's JFIF header (an inch or a
// centimetre) gives, in pixels an inch; false when the file gives none. Only the chunks before
// the pixels are read (pHYs must come before them).
bool FileResolution(int type, std::span<const uint8_t> b, double& x, double& y)
{
    auto be16 = [&](size_t at) { return uint32_t(b[at] << 8 | b[at + 1]); };
    auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    uint32_t dx = 0, dy = 0;
    double perInch = 0;
    if (type == QVIMAGE_PNG) {
        for (size_t at = 8; at + 8 <= b.size();) {
            const uint32_t length = be32(at);
            if (length > b.size() - at - 8 || std::memcmp(&b[at + 4], "IDAT", 4) == 0)
                break;
            if (std::memcmp(&b[at + 4], "pHYs", 4) == 0 && length >= 9 && b[at + 16] == 1) {
                dx = be32(at + 8), dy = be32(at + 12);
                perInch = 0.0254;
                break;
            }
            at += size_t(length) + 12;
        }
    } else if (type == QVIMAGE_JPEG) {
        // APP0 "JFIF": version, units (1 an inch, 2 a centimetre, 0 an aspect only), densities.
        if (b.size() >= 18 && b[2] == 0xFF && b[3] == 0xE0 && std::memcmp(&b[6], "JFIF", 5) == 0 &&
            (b[13] == 1 || b[13] == 2)) {
            dx = be16(14), dy = be16(16);
            perInch = b[13] == 1 ? 1.0 : 2.54;
        }
    }
    // Past these a tile would be a fraction of a device pixel of thousands of pixels (each drawn
    // pixel filtering them all), or miles across: such a value is damage, not a resolution.
    const double ax = dx * perInch, ay = dy * perInch;
    if (!(ax >= 1 && ax <= 10000 && ay >= 1 && ay <= 10000))
        return false;
    x = ax;
    y = ay;
    return true;
}

// Decoded pixels of every picture share one budget; the least recently used go first. The budget
// holds a screen's worth of pictures: a print or a long document decodes hundreds, each drawn once
// a page, and keeping them all made the decoded pixels the largest part of a print's memory.
class RasterCache {
public:
    void keep(std::shared_ptr<const Raster> r)
    {
        if (!r)
            return;
        std::lock_guard g(m_mutex);
        auto it = std::find(m_lru.begin(), m_lru.end(), r);
        if (it != m_lru.end()) {
            m_lru.splice(m_lru.begin(), m_lru, it);
            return;
        }
        m_pixels += r->px.size();
        m_lru.push_front(std::move(r));
        while (m_pixels > kCachePixels && m_lru.size() > 1) {
            m_pixels -= m_lru.back()->px.size();
            m_lru.pop_back();
        }
    }

    size_t pixels()
    {
        std::lock_guard g(m_mutex);
        return m_pixels;
    }

private:
    static constexpr size_t kCachePixels = size_t(1) << 23; // 32 MB
    std::mutex m_mutex;
    std::list<std::shared_ptr<const Raster>> m_lru;
    size_t m_pixels = 0;
};

RasterCache& Cache()
{
    static RasterCache* cache = new RasterCache; // pictures may outlive static objects
    return *cache;
}

// A bare metafile (no lead) that sets a scaling mapping gives its picture as its window: its
// size, in 0.01 mm, at 96 units an inch (a screen's pixels); left at 0 unless its first records set
// the mapping and the window.
void WindowOfBareMetafile(std::span<const uint8_t> b, LONG& hmWidth, LONG& hmHeight)
{
    size_t off = size_t(Le16(b.data() + 2)) * 2;
    bool scaled = false;
    for (int records = 0; off + 6 <= b.size() && records < 64; ++records) {
        const size_t words = Le32(b.data() + off);
        if (words < 4 || words > (b.size() - off) / 2)
            return;
        const uint8_t* params = b.data() + off + 6;
        switch (Le16(b.data() + off + 4)) {
        case META_SETMAPMODE:
            scaled = Le16(params) == MM_ANISOTROPIC || Le16(params) == MM_ISOTROPIC;
            break;
        case META_SETWINDOWORG:
            break;
        case META_SETWINDOWEXT: {
            const int cy = int16_t(Le16(params)), cx = words >= 5 ? int16_t(Le16(params + 2)) : 0;
            if (scaled && cx > 0 && cy > 0) {
                hmWidth = LONG(std::lround(cx * 2540.0 / 96.0));
                hmHeight = LONG(std::lround(cy * 2540.0 / 96.0));
            }
            return;
        }
        default: // drawing, or state the window does not wait for
            return;
        }
        off += words * 2;
    }
}

struct Sniffed {
    int type = 0;
    std::span<const uint8_t> wmf;  // the WMF records behind any lead
    std::span<const uint8_t> pict; // or the QuickDraw picture behind it
    LONG hmWidth = 0, hmHeight = 0;
};

Sniffed Sniff(std::span<const uint8_t> b, std::u16string_view nameHint)
{
    Sniffed s;
    if (StartsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        s.type = QVIMAGE_PNG;
    else if (StartsWith(b, {0xFF, 0xD8, 0xFF}))
        s.type = QVIMAGE_JPEG;
    else if (StartsWith(b, {'G', 'I', 'F', '8'}))
        s.type = QVIMAGE_GIF;
    else if (StartsWith(b, {'B', 'M'}))
        s.type = QVIMAGE_BMP;
    else if (StartsWith(b, {'I', 'I', 42, 0}) || StartsWith(b, {'M', 'M', 0, 42}))
        s.type = QVIMAGE_TIFF;
    else if (b.size() >= 44 && Le32(b.data()) == 1 && Le32(b.data() + 40) == ENHMETA_SIGNATURE)
        s.type = QVIMAGE_EMF;
    else if (b.size() >= 22 && Le32(b.data()) == 0x9AC6CDD7u) {
        // Placeable header: bounding box in units of `inch` a inch.
        int left = int16_t(Le16(b.data() + 6)), top = int16_t(Le16(b.data() + 8));
        int right = int16_t(Le16(b.data() + 10)), bottom = int16_t(Le16(b.data() + 12));
        int inch = Le16(b.data() + 14);
        s.type = QVIMAGE_WMF;
        s.wmf = b.subspan(22);
        if (inch > 0 && right != left && bottom != top) {
            s.hmWidth = LONG(std::lround(std::abs(right - left) * 2540.0 / inch));
            s.hmHeight = LONG(std::lround(std::abs(bottom - top) * 2540.0 / inch));
        }
    } else if (b.size() >= 12 && Le32(b.data()) == 0x6E706133u) {
        // A 12-byte lead of the picture's size in 0.01 mm, then the records: of a Windows
        // metafile, or of a Macintosh picture, which a PowerPoint file hands over the same way.
        s.type = QVIMAGE_WMF;
        const auto rest = b.subspan(12);
        const bool wmfHeader = rest.size() >= 6 && (Le16(rest.data()) == 1 || Le16(rest.data()) == 2) &&
                               Le16(rest.data() + 2) == 9;
        if (!wmfHeader && LooksLikePict(rest))
            s.pict = rest;
        else
            s.wmf = rest;
        uint32_t w = Le32(b.data() + 4), h = Le32(b.data() + 8);
        if (w > 0 && h > 0 && w <= kMaxHimetric && h <= kMaxHimetric) {
            s.hmWidth = LONG(w);
            s.hmHeight = LONG(h);
        }
    } else if (b.size() >= 18 && (Le16(b.data()) == 1 || Le16(b.data()) == 2) && Le16(b.data() + 2) == 9 &&
               (Le16(b.data() + 4) == 0x0300 || Le16(b.data() + 4) == 0x0100)) {
        s.type = QVIMAGE_WMF;
        s.wmf = b;
        WindowOfBareMetafile(b, s.hmWidth, s.hmHeight);
    } else if (b.size() >= 128 && b[0] == 0x0A && b[2] <= 1 && (b[1] <= 5 && b[1] != 1)) {
        s.type = QVIMAGE_PCX;
    } else if (LowerExtension(nameHint) == u"tga") {
        s.type = QVIMAGE_TGA;
    }
    return s;
}

} // namespace

std::shared_ptr<Raster> Raster::make(int width, int height)
{
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels)
        return nullptr;
    auto r = std::make_shared<Raster>();
    r->width = width;
    r->height = height;
    r->px.assign(size_t(width) * size_t(height), 0);
    return r;
}

Picture::~Picture()
{
    if (m_emf)
        DeleteEnhMetaFile(m_emf);
}

std::shared_ptr<const Picture> Picture::decode(std::span<const uint8_t> bytes, std::u16string_view nameHint)
{
    if (bytes.empty() || bytes.size() > kMaxFileBytes)
        return nullptr;
    Sniffed s = Sniff(bytes, nameHint);
    std::shared_ptr<Picture> p(new Picture);
    p->m_type = s.type;
    if (s.type == QVIMAGE_EMF || s.type == QVIMAGE_WMF) {
        p->m_emf = s.type == QVIMAGE_EMF ? SetEnhMetaFileBits(UINT(bytes.size()), bytes.data())
                   : !s.pict.empty()     ? EmfFromPict(s.pict, s.hmWidth, s.hmHeight)
                                         : EmfFromWmf(s.wmf, s.hmWidth, s.hmHeight);
        if (!p->m_emf)
            return nullptr;
        FrameSize(p->m_emf, p->m_width, p->m_height);
        p->m_bytes.assign(bytes.begin(), bytes.end());
        return p;
    }
    std::shared_ptr<const Raster> raster = DecodeRaster(s.type, bytes);
    if (!raster)
        return nullptr;
    p->m_width = raster->width;
    p->m_height = raster->height;
    FileResolution(s.type, bytes, p->m_dpiX, p->m_dpiY);
    // The pixels decoded to check and measure the picture are not kept: a file's pictures are
    // all read at its open, and holding them from there on took more memory than the rest of a
    // long document. They are decoded again when first drawn, and kept then.
    p->m_bytes.assign(bytes.begin(), bytes.end());
    return p;
}

std::shared_ptr<const Picture> Picture::fromRaster(std::shared_ptr<const Raster> raster)
{
    if (!raster || raster->width <= 0 || raster->height <= 0)
        return nullptr;
    std::shared_ptr<Picture> p(new Picture);
    p->m_type = QVIMAGE_PNG;
    p->m_bytes = EncodePng(*raster);
    if (p->m_bytes.empty())
        return nullptr;
    p->m_width = raster->width;
    p->m_height = raster->height;
    p->m_decoded = raster;
    Cache().keep(std::move(raster));
    return p;
}

std::shared_ptr<const Picture> Picture::fromEnhMetaFile(HENHMETAFILE emf)
{
    if (!emf)
        return nullptr;
    std::vector<uint8_t> bytes = EmfBytes(emf);
    if (bytes.empty())
        return nullptr;
    return decode(bytes, u"");
}

std::shared_ptr<const Picture> Picture::fromPackedDib(std::span<const uint8_t> dib)
{
    // A BMP file is the packed DIB behind a 14-byte file header; the BMP reader checks it all.
    if (dib.size() < 16 || dib.size() > kMaxFileBytes)
        return nullptr;
    uint32_t headerSize = Le32(dib.data());
    uint32_t bits = Le16(dib.data() + 14);
    uint32_t compression = dib.size() >= 20 ? Le32(dib.data() + 16) : 0;
    uint32_t clrUsed = dib.size() >= 36 ? Le32(dib.data() + 32) : 0;
    if (headerSize < 12 || headerSize > dib.size())
        return nullptr;
    uint64_t colors = clrUsed ? clrUsed : (bits <= 8 ? (1u << bits) : 0);
    uint64_t masks = (headerSize == 40 && compression == 3) ? 12 : 0;
    uint64_t entry = headerSize == 12 ? 3 : 4;
    uint64_t offset = 14 + headerSize + masks + colors * entry;
    std::vector<uint8_t> file(14);
    file[0] = 'B';
    file[1] = 'M';
    uint64_t total = 14 + dib.size();
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = uint8_t(total >> (8 * i));
        file[10 + i] = uint8_t(offset >> (8 * i));
    }
    file.insert(file.end(), dib.begin(), dib.end());
    image_detail::DibPtr block = image_detail::DecodeBMP(file);
    std::shared_ptr<Raster> raster = block ? RasterFromDib(block.get()) : nullptr;
    return raster ? fromRaster(std::move(raster)) : nullptr;
}

std::shared_ptr<const Raster> Picture::natural() const
{
    std::lock_guard g(m_mutex);
    std::shared_ptr<const Raster> r = m_decoded.lock();
    if (!r)
        r = m_emf ? RenderMetafile(m_emf, m_width, m_height) : DecodeRaster(m_type, m_bytes);
    m_decoded = r;
    Cache().keep(r);
    return r;
}

std::shared_ptr<const Raster> Picture::raster(int width, int height) const
{
    if (width <= 0 || height <= 0 || (width == m_width && height == m_height))
        return natural();
    if (!m_emf) {
        std::shared_ptr<const Raster> pixels = natural();
        if (!pixels)
            return nullptr;
        auto out = Raster::make(width, height);
        if (!out)
            return nullptr;
        cairo_surface_t* src = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels->px.data())), CAIRO_FORMAT_ARGB32,
            pixels->width, pixels->height, pixels->width * 4);
        cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out->px.data()),
                                                                   CAIRO_FORMAT_ARGB32, width, height, width * 4);
        cairo_t* cr = cairo_create(dst);
        cairo_scale(cr, double(width) / pixels->width, double(height) / pixels->height);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(dst);
        cairo_surface_destroy(dst);
        cairo_surface_destroy(src);
        out->opaque = pixels->opaque;
        return out;
    }
    std::lock_guard g(m_mutex);
    std::shared_ptr<const Raster> sized = m_sized.lock();
    if (!sized || sized->width != width || sized->height != height) {
        sized = RenderMetafile(m_emf, width, height);
        m_sized = sized;
    }
    Cache().keep(sized);
    return sized;
}

size_t Picture::CachedPixelsForTesting()
{
    return Cache().pixels();
}

std::atomic<int>& Picture::MetafileRendersForTesting()
{
    static std::atomic<int> renders{0};
    return renders;
}

std::vector<uint8_t> Picture::encode(int requested, int* actual, bool keepPackageTypes) const
{
    int dummy = 0;
    int& type = actual ? *actual : dummy;
    type = m_type;
    if (requested == QVIMAGE_ASSTORED || requested == m_type)
        return m_bytes;
    if (keepPackageTypes && requested == QVIMAGE_PNG && (m_type == QVIMAGE_JPEG || m_type == QVIMAGE_EMF))
        return m_bytes;
    if (requested == QVIMAGE_EMF && m_emf) {
        type = QVIMAGE_EMF;
        return EmfBytes(m_emf);
    }
    std::shared_ptr<const Raster> r = raster();
    if (!r)
        return {};
    std::vector<uint8_t> out;
    switch (requested) {
    case QVIMAGE_PNG:
        out = EncodePng(*r);
        break;
    case QVIMAGE_JPEG:
        out = EncodeThroughFile(*r, ".jpg",
                                [](LPCWSTR name, void* dib) { return writeJPEGfile(name, dib, 90) == 0; });
        break;
    case QVIMAGE_EMF:
        out = EmfFromRaster(*r);
        break;
    case QVIMAGE_BMP:
        out = EncodeBmp(*r);
        break;
    default:
        return {};
    }
    if (!out.empty())
        type = requested;
    return out;
}

std::vector<uint8_t> Picture::packedDib() const
{
    std::shared_ptr<const Raster> r = raster();
    if (!r)
        return {};
    size_t rowBytes = size_t(r->width) * 4;
    std::vector<uint8_t> out(40 + rowBytes * size_t(r->height));
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, uint32_t(r->width));
    put32(8, uint32_t(r->height));
    out[12] = 1;
    out[14] = 32;
    put32(20, uint32_t(rowBytes * size_t(r->height)));
    put32(24, 3780); // 96 dpi
    put32(28, 3780);
    for (int y = 0; y < r->height; ++y) {
        const uint32_t* src = r->px.data() + size_t(r->height - 1 - y) * size_t(r->width);
        uint8_t* dst = out.data() + 40 + size_t(y) * rowBytes;
        for (int x = 0; x < r->width; ++x) {
            uint32_t p = src[x], a = p >> 24;
            uint32_t red = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a && a != 255) {
                red = std::min<uint32_t>(255, red * 255 / a);
                g = std::min<uint32_t>(255, g * 255 / a);
                b = std::min<uint32_t>(255, b * 255 / a);
            }
            dst[4 * x] = uint8_t(b);
            dst[4 * x + 1] = uint8_t(g);
            dst[4 * x + 2] = uint8_t(red);
            dst[4 * x + 3] = uint8_t(r->opaque ? 0 : a);
        }
    }
    return out;
}

int TypeForExtension(std::u16string_view name)
{
    std::u16string ext = LowerExtension(name);
    struct Row {
        const char16_t* ext;
        int type;
    };
    static constexpr Row kRows[] = {
        {u"png", QVIMAGE_PNG}, {u"jpg", QVIMAGE_JPEG}, {u"jpeg", QVIMAGE_JPEG}, {u"jpe", QVIMAGE_JPEG},
        {u"emf", QVIMAGE_EMF}, {u"wmf", QVIMAGE_WMF},  {u"bmp", QVIMAGE_BMP},   {u"dib", QVIMAGE_BMP},
        {u"gif", QVIMAGE_GIF}, {u"tif", QVIMAGE_TIFF}, {u"tiff", QVIMAGE_TIFF}, {u"pcx", QVIMAGE_PCX},
        {u"tga", QVIMAGE_TGA},
    };
    for (const Row& r : kRows)
        if (ext == r.ext)
            return r.type;
    return 0;
}

bool ReadWholeFile(std::u16string_view name, std::vector<uint8_t>& out)
{
    std::string path = qvwin::ToLinuxPath(name);
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > kMaxFileBytes)
        return false;
    out.resize(size_t(size));
    in.seekg(0);
    if (size && !in.read(reinterpret_cast<char*>(out.data()), size))
        return false;
    return true;
}

bool WriteFileAtomically(std::u16string_view name, std::span<const uint8_t> bytes)
{
    std::string path = qvwin::ToLinuxPath(name);
    if (path.empty())
        return false;
    std::string tmp = path + ".qvtmp-XXXXXX";
    std::vector<char> buf(tmp.begin(), tmp.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0)
        return false;
    tmp.assign(buf.data());
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ::chmod(tmp.c_str(), 0644);
    if (ok && (g_failRename || std::rename(tmp.c_str(), path.c_str()) != 0))
        ok = false;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

void SetFailRenameForTesting(bool fail) { g_failRename = fail; }

} // namespace qvgfx
