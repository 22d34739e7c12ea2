// Text-effect image composition: the text mask, border, soft shadow, fills and edge smoothing,
// computed in memory on 32-bit bottom-up pixels whose fourth byte is the coverage (0 covered).
#include "libs/pagefx/effect/FX.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Builds the picture of a text effect in memory. MemoryDraw drives it: the warped outlines become
// a region, the region a coverage mask, and the mask yields the border band and the list of pixels
// to smooth, while the shifted region yields the blurred shadow. FillBits paints letters and
// background, then the layers are merged, smoothed and copied to m_pBits. The steps share one
// pixel layout, and fills leave the fourth byte alone because later steps still read coverage from
// it. ZoomTextures may run beforehand; MemoryDraw attaches a texture just where none is attached
// yet.
struct Pixels {
    int w = 0, h = 0;
    std::vector<BYTE> p;
    // The fill value goes into all four bytes, so 255 gives white pixels that count as uncovered.
    // Rows are 4 * width bytes without padding, the same stride as a 32-bit DIB.
    Pixels(int width, int height, BYTE fill) : w(width), h(height), p(size_t(width) * size_t(height) * 4, fill) {}
    // No range check: callers test or clamp x and y first.
    BYTE* at(int x, int y) { return p.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
    BYTE& cover(int x, int y) { return at(x, y)[3]; }
};

// The coverage image of a region moved by (-ox, -oy): k where covered, 255 elsewhere.
Pixels Coverage(HRGN rgn, int w, int h, int ox, int oy, BYTE k)
{
    // Expects w and h of at least 1. If the region's data cannot be read, this blank image is the
    // result, as for an empty region.
    Pixels out(w, h, 255);
    // The first call, without a buffer, asks for the size in bytes; the second fills the buffer.
    DWORD size = GetRegionData(rgn, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER))
        return out;
    std::vector<BYTE> data(size);
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    if (!GetRegionData(rgn, size, rd))
        return out;
    // Bounded by the rectangle count in the header and by what fits in the buffer, so the loop
    // cannot read past the data.
    size_t count = std::min<size_t>(rd->rdh.nCount, (size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
    for (size_t n = 0; n < count; ++n) {
        RECT r;
        std::memcpy(&r, rd->Buffer + n * sizeof(RECT), sizeof r);
        // The range is half open and capped at w - 1, so the last column stays uncovered. With w =
        // 100, a rectangle from 90 to 120 marks columns 90 to 98. The subtraction is done in 64
        // bits so that it cannot overflow.
        int l = std::clamp<long long>((long long)r.left - ox, 0, w - 1);
        int rr = std::clamp<long long>((long long)r.right - ox, 0, w - 1);
        int x0 = std::min(l, rr), x1 = std::max(l, rr);
        for (long long y = (long long)r.top - oy; y < (long long)r.bottom - oy; ++y) {
            if (y < 0 || y >= h)
                continue;
            for (int x = x0; x < x1; ++x)
                out.cover(x, int(y)) = k;
        }
    }
    return out;
}

// Offsets strictly closer than q to the centre. q = 0 gives none, q = 1 just the centre, q = 2 the
// 3 by 3 block.
std::vector<POINT> Disc(int q)
{
    std::vector<POINT> out;
    for (int dy = -q; dy <= q; ++dy)
        for (int dx = -q; dx <= q; ++dx)
            if (dx * dx + dy * dy < q * q)
                out.push_back({dx, dy});
    return out;
}

// The border of the text mask and the pixels near the letters' edges that smoothing touches.
Pixels Border(Pixels& mask, int t, int pos, int margin, std::vector<POINT>& smooth)
{
    const int w = mask.w, h = mask.h;
    Pixels border(w, h, 255);
    std::vector<POINT> edges;
    // Leaves out the outermost rows and columns, so the four neighbours can be read without a
    // range check. An edge pixel is a covered one with an uncovered neighbour.
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x)
            if (mask.cover(x, y) == 0 && (mask.cover(x + 1, y) == 255 || mask.cover(x - 1, y) == 255 ||
                                          mask.cover(x, y + 1) == 255 || mask.cover(x, y - 1) == 255))
                edges.push_back({x, y});
    std::vector<BYTE> visited(size_t(w) * size_t(h), 0);
    // Position 1 paints on both sides of the edge with radius t. Positions 0 and 2 keep just the
    // inner or the outer half, so they double the radius to get a band of similar width. With t =
    // 0 the disc is empty and no border appears.
    const std::vector<POINT> disc = Disc(pos == 1 ? t : 2 * t);
    for (const POINT& e : edges) {
        for (const POINT& d : disc) {
            int x = e.x + d.x, y = e.y + d.y;
            if (x < 0 || y < 0 || x >= w || y >= h)
                continue;
            bool covered = mask.cover(x, y) == 0;
            if (pos == 1 || (pos == 0 && covered) || (pos == 2 && !covered))
                border.cover(x, y) = 0;
        }
        // Marking the edge pixels here keeps them out of the smoothing list, which takes their
        // surroundings.
        visited[size_t(e.y) * w + e.x] = 1;
    }
    // The marks also keep a pixel that lies near several edge pixels from being listed twice.
    const std::vector<POINT> reach = Disc(t + margin);
    for (const POINT& e : edges)
        for (const POINT& d : reach) {
            int x = e.x + d.x, y = e.y + d.y;
            if (x < 0 || y < 0 || x >= w || y >= h || visited[size_t(y) * w + x])
                continue;
            visited[size_t(y) * w + x] = 1;
            smooth.push_back({x, y});
        }
    return border;
}

// A Gaussian blur of the coverage byte alone; colours stay as they are. The width is chosen so
// that the weight falls from 255 at the centre to about 1 at distance r. For r = 5 the weights at
// distances 1 to 4 are 204, 105, 34 and 7.
void BlurCoverage(Pixels& img, int r)
{
    if (r <= 0)
        return;
    const double ln255 = std::log(255.0);
    double e = std::sqrt(double(r) * r / (2 * ln255));
    double b = 2 * e * e;
    int c = int(std::ceil(std::sqrt(ln255 * b)));
    std::vector<long long> weight(size_t(c) + 1);
    weight[0] = 255;
    long long total = 255;
    for (int i = 1; i <= c; ++i) {
        weight[size_t(i)] = (long long)(255 * std::exp(-double(i) * i / b));
        total += 2 * weight[size_t(i)];
    }
    auto pass = [&](bool vertical) {
        // Reads from a copy, since results written in place would otherwise feed into the sums of
        // the pixels after them.
        std::vector<BYTE> src(img.p);
        const int w = img.w, h = img.h;
        auto read = [&](int x, int y) { return src[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                long long sum = 0;
                for (int i = -c; i <= c; ++i) {
                    // Positions outside the image repeat its border pixel. The weights therefore
                    // always add up to total, and an evenly covered area keeps its value.
                    int xx = vertical ? x : std::clamp(x + i, 0, w - 1);
                    int yy = vertical ? std::clamp(y + i, 0, h - 1) : y;
                    sum += weight[size_t(std::abs(i))] * read(xx, yy);
                }
                img.cover(x, y) = BYTE(std::min<long long>(sum / total, 255));
            }
    };
    // Blurring columns and then rows gives the two-dimensional blur with 2 * (2c + 1) reads per
    // pixel instead of (2c + 1) squared.
    pass(true);
    pass(false);
}

// Mixes in the colour by coverage: 0 gives the pure tint, 255 keeps the pixel. A value of 200 with
// coverage 51 and tint 0 becomes 200 * 51 / 255 = 40.
void Tint(Pixels& img, COLORREF colour)
{
    // Blue first, because DIB pixels are stored blue, green, red.
    const int tint[3] = {int(GetBValue(colour)), int(GetGValue(colour)), int(GetRValue(colour))};
    for (size_t k = 0; k < img.p.size(); k += 4) {
        int a = img.p[k + 3];
        for (int c = 0; c < 3; ++c)
            img.p[k + size_t(c)] = BYTE((img.p[k + size_t(c)] * a + (255 - a) * tint[c]) / 255);
    }
}

void Smooth(Pixels& img, const std::vector<POINT>& list, int v)
{
    // Blur values above 5 (the page's limit) smooth as 5 does; the weights stay positive.
    v = std::clamp(v, 0, 5);
    // The centre weight falls as v grows: v = 2 gives centre 25, sides 2 and corners 1, total 37;
    // v = 5 gives centre 0 and sides 5, total 24.
    const int edge = BYTE(v), corner = 1, centre = BYTE(int((1 - v * v / 25.0) * 30));
    // Neighbours are taken from this copy, so the order of the list does not affect the result.
    const Pixels src = img;
    for (const POINT& p : list) {
        long long sum[3] = {}, total = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int x = p.x + dx, y = p.y + dy;
                if (x < 0 || y < 0 || x >= img.w || y >= img.h)
                    continue;
                int wgt = (dx == 0 && dy == 0) ? centre : (dx == 0 || dy == 0 ? edge : corner);
                const BYTE* s = src.p.data() + (size_t(y) * size_t(img.w) + size_t(x)) * 4;
                for (int c = 0; c < 3; ++c)
                    sum[c] += wgt * s[c];
                // Counts just the neighbours inside the image, so pixels at its rim are not
                // darkened by missing ones.
                total += wgt;
            }
        if (total <= 0)
            continue;
        BYTE* d = img.at(p.x, p.y);
        for (int c = 0; c < 3; ++c)
            d[c] = BYTE(sum[c] / total);
    }
}

struct Rgb {
    double c[3]; // red, green, blue
};

Rgb Split(COLORREF c) { return {{double(GetRValue(c)), double(GetGValue(c)), double(GetBValue(c))}}; }

// The right and bottom bounds are included, unlike those of a GDI rectangle, and nothing is
// clipped. Reversed bounds paint nothing.
void FillRect32(int stride, BYTE* bits, int l, int t, int r, int b, const int rgb[3])
{
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) {
            BYTE* p = bits + size_t(y) * size_t(stride) + size_t(x) * 4;
            p[0] = BYTE(rgb[2]);
            p[1] = BYTE(rgb[1]);
            p[2] = BYTE(rgb[0]);
        }
}

// The largest channel difference, which is the number of one-level steps between the colours.
// Equal colours give 0, which callers must handle before they divide by it.
int Steps(const Rgb& a, const Rgb& b)
{
    double n = 0;
    for (int c = 0; c < 3; ++c)
        n = std::max(n, std::fabs(b.c[c] - a.c[c]));
    return int(n);
}

// The colour i / n of the way from a to b, rounded towards zero; n must not be 0.
void StepColour(const Rgb& a, const Rgb& b, int i, int n, int out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = int(a.c[c] + i * (b.c[c] - a.c[c]) / n);
}

// Bands across rows (vertical) or columns.
void BandFill(int stride, BYTE* bits, const RECT& rc, COLORREF c1, COLORREF c2, bool vertical)
{
    Rgb a = Split(c1), b = Split(c2);
    int n = Steps(a, b);
    int rgb[3];
    if (n == 0) {
        StepColour(a, a, 0, 1, rgb);
        FillRect32(stride, bits, rc.left, rc.top, rc.right, rc.bottom, rgb);
        return;
    }
    long long extent = vertical ? (long long)rc.bottom - rc.top : (long long)rc.right - rc.left;
    for (int i = 0; i < n; ++i) {
        StepColour(a, b, i, n, rgb);
        // Neighbouring bands share a line, which the later band repaints, so no gaps arise. An
        // extent of 10 in 4 bands gives 0-2, 2-5, 5-7 and 7-10. With more bands than lines, some
        // bands fall on the same line and the last one shows.
        int from = int(i * extent / n), to = int((i + 1) * extent / n);
        if (vertical)
            FillRect32(stride, bits, rc.left, rc.top + from, rc.right, rc.top + to, rgb);
        else
            FillRect32(stride, bits, rc.left + from, rc.top, rc.left + to, rc.bottom, rgb);
    }
}

void BoxFill(int stride, BYTE* bits, const RECT& rc, COLORREF c1, COLORREF c2)
{
    Rgb a = Split(c1), b = Split(c2);
    int n = Steps(a, b);
    int rgb[3];
    if (n == 0) {
        StepColour(a, a, 0, 1, rgb);
        FillRect32(stride, bits, rc.left, rc.top, rc.right, rc.bottom, rgb);
        return;
    }
    int half = (rc.bottom - rc.top) / 2;
    // Paints from the outside in, each smaller rectangle over the one before, so c1 is left at the
    // rim and c2 at the centre. The inset is measured on the height; a box much narrower than tall
    // runs out of width first, and its inner steps paint nothing.
    for (int i = 0; i <= n; ++i) {
        int t = int((long long)i * half / n);
        StepColour(a, b, i, n, rgb);
        FillRect32(stride, bits, rc.left + t, rc.top + t, rc.right - t, rc.bottom - t, rgb);
    }
}

void AngledFill(int stride, BYTE* bits, const RECT& rc, COLORREF c1, COLORREF c2, int angle)
{
    const double pi = 3.14159265358979323846;
    const double limit = 0.08726646259971647;
    // Folds the angle into the first quarter turn, so 135 degrees draws as 45 and -30 as 30. Close
    // to either axis the cells computed below would grow without limit, so straight bands are used
    // there.
    double a = std::fabs(std::fmod(angle * pi / 180, pi / 2));
    if (a < limit)
        return BandFill(stride, bits, rc, c1, c2, false);
    if (pi / 2 - a < limit)
        return BandFill(stride, bits, rc, c1, c2, true);
    double W = rc.right - rc.left, H = rc.bottom - rc.top, D = std::sqrt(W * W + H * H);
    if (std::cos(a) * W < 1.1)
        return BandFill(stride, bits, rc, c1, c2, true);
    if (H * std::sin(a) < 1.1)
        return BandFill(stride, bits, rc, c1, c2, false);
    // Equals 1.2 * (W * cos a + H * sin a), the box's length along the gradient plus a fifth. For
    // 100 by 100 at 45 degrees that is about 170.
    double L = std::cos(a - std::asin(H / D)) * D * 1.2;
    Rgb c = Split(c1), e = Split(c2);
    double d[3], m = 0;
    for (int k = 0; k < 3; ++k) {
        d[k] = (e.c[k] - c.c[k]) / L;
        m = std::max(m, std::fabs(d[k]));
    }
    int rgb[3];
    // A change of less than two levels over the whole length is painted as one colour.
    if (m < 2 / L) {
        StepColour(c, c, 0, 1, rgb);
        FillRect32(stride, bits, rc.left, rc.top, rc.right - 1, rc.bottom - 1, rgb);
        return;
    }
    double s = 2 * std::max(m, 1.0);
    // A step of s along the gradient crosses s / cos a pixels sideways and s / sin a upwards. At
    // 45 degrees with s = 2, cells are 3 by 3.
    int cw = int(s / std::cos(a) + 0.5), ch = int(s / std::sin(a) + 0.5);
    for (int k = 0;; ++k) {
        for (int q = 0; q < 3; ++q)
            rgb[q] = int(c.c[q] + k * s * d[q]);
        // Cells whose column and row numbers add up to k lie at the same distance k * s along the
        // gradient, so this diagonal shares one colour.
        for (int j = 0; (long long)rc.top + (long long)(k - j + 1) * ch >= rc.top; ++j) {
            long long x = rc.left + (long long)j * cw, y = rc.top + (long long)(k - j) * ch;
            if (x > rc.right)
                continue;
            int x1 = int(std::min<long long>(x + cw, rc.right - 1));
            int y0 = int(std::max<long long>(y, rc.top)), y1 = int(std::min<long long>(y + ch, rc.bottom - 1));
            FillRect32(stride, bits, int(x), y0, x1, y1, rgb);
        }
        if (!(k * s < L))
            break;
    }
}

void TextureFill(int stride, BYTE* bits, const RECT& rc, const BITMAPINFO* tex)
{
    // Textures must have 8 bits per pixel and a positive size; otherwise the pixels stay as they
    // were.
    if (!tex || tex->bmiHeader.biBitCount != 8 || tex->bmiHeader.biWidth <= 0 || tex->bmiHeader.biHeight <= 0)
        return;
    const BITMAPINFOHEADER& th = tex->bmiHeader;
    int colours = th.biClrUsed ? int(std::min<DWORD>(th.biClrUsed, 256)) : 256;
    const RGBQUAD* table = tex->bmiColors;
    const BYTE* rows = reinterpret_cast<const BYTE*>(tex) + th.biSize + size_t(colours) * 4;
    int tw = th.biWidth, tht = th.biHeight, tstride = (tw + 3) & ~3;
    for (int i = rc.top; i <= rc.bottom; ++i) {
        // Works from the last row of the box back to the first, with the texture's rows reversed
        // too. For rows 10 to 29 and a height of 8, i = 10 writes row 29 from texture row 5. Tiles
        // are aligned to coordinate 0 and not to the box, whose coordinates must not be negative.
        BYTE* dst = bits + size_t(rc.top + rc.bottom - i) * size_t(stride);
        const BYTE* src = rows + size_t(tht - 1 - (i % tht)) * size_t(tstride);
        for (int x = rc.left; x <= rc.right; ++x) {
            BYTE index = src[x % tw];
            // An index past the colour table gives black instead of a read beyond it.
            const RGBQUAD q = index < colours ? table[index] : RGBQUAD{0, 0, 0, 0};
            BYTE* p = dst + size_t(x) * 4;
            p[0] = q.rgbBlue;
            p[1] = q.rgbGreen;
            p[2] = q.rgbRed;
        }
    }
}

// Points the holder into the resource without copying, so the resource has to outlive it. A copy
// from an earlier zoom is dropped first, and a null resource leaves an empty holder.
void Attach(FXTextureImage& holder, const BITMAPINFO* res)
{
    holder.block.reset();
    holder.owned = false;
    holder.header = res ? &res->bmiHeader : nullptr;
    holder.bits = nullptr;
    holder.stride = 0;
    if (!res)
        return;
    const BITMAPINFOHEADER& h = res->bmiHeader;
    int colours = h.biClrUsed ? int(h.biClrUsed) : (h.biBitCount <= 8 ? 1 << h.biBitCount : 0);
    holder.bits = reinterpret_cast<const BYTE*>(res) + h.biSize + size_t(colours) * 4;
    // Rows are padded to four bytes: 10 pixels of 8 bits take 12.
    holder.stride = int(((long long)h.biBitCount * h.biWidth / 8 + 3) & ~3LL);
}

void Zoom(FXTextureImage& holder, double z)
{
    if (!holder.header)
        return;
    const BITMAPINFOHEADER& h = *holder.header;
    double fw = std::floor(z * h.biWidth + 0.5), fh = std::floor(z * h.biHeight + 0.5);
    // A scale that would make the texture vanish or grow past reason keeps it as it is.
    if (!(fw > 0 && fh > 0) || fw * fh > 16.0 * 1024 * 1024 || h.biBitCount % 8 != 0 || h.biBitCount == 0)
        return;
    int nw = int(fw), nh = int(fh), bpp = h.biBitCount / 8;
    int colours = h.biClrUsed ? int(h.biClrUsed) : (h.biBitCount <= 8 ? 1 << h.biBitCount : 0);
    size_t headerSize = h.biSize + size_t(colours) * 4;
    int stride = (nw * bpp + 3) & ~3;
    std::unique_ptr<BYTE[]> block(new BYTE[headerSize + size_t(stride) * size_t(nh)]());
    std::memcpy(block.get(), holder.header, headerSize);
    auto* nh_ = reinterpret_cast<BITMAPINFOHEADER*>(block.get());
    nh_->biWidth = nw;
    nh_->biHeight = nh;
    nh_->biSizeImage = DWORD(stride) * DWORD(nh);
    BYTE* rows = block.get() + headerSize;
    std::vector<int> column(static_cast<size_t>(nw));
    // Works out the source column for each target column once, as it is the same in all rows.
    for (int i = 0; i < nw; ++i)
        column[size_t(i)] = std::min(int(i / z), int(h.biWidth) - 1);
    int e = int(z);
    for (int i = 0; i < nh; ++i) {
        BYTE* dst = rows + size_t(i) * size_t(stride);
        // When enlarging, rows between multiples of the whole zoom factor repeat the row before:
        // at zoom 3, rows 1 and 2 copy row 0. Row 0 always takes the path below, so there is a row
        // to copy from.
        if (z >= 1 && e > 0 && i % e != 0) {
            std::memcpy(dst, dst - stride, size_t(stride));
            continue;
        }
        int sr = std::min(int(i / z), int(h.biHeight) - 1);
        const BYTE* src = holder.bits + size_t(sr) * size_t(holder.stride);
        for (int x = 0; x < nw; ++x)
            std::memcpy(dst + size_t(x) * size_t(bpp), src + size_t(column[size_t(x)]) * size_t(bpp), size_t(bpp));
    }
    // The holder switches to the new block just now, because the loop above still read through its
    // old bits.
    holder.bits = rows;
    holder.stride = stride;
    holder.header = nh_;
    holder.owned = true;
    holder.block = std::move(block);
}

} // namespace

void CFX::FillBits(int stride, unsigned char* bits, CRect rc, int fillKind, int gradientKind, unsigned long colour1,
                   unsigned long colour2, BITMAPINFO* texture, int angle)
{
    // The rectangle includes its right and bottom pixels. An inverted one, as MemoryDraw passes
    // when no pixel is covered, paints nothing.
    if (!bits || rc.left > rc.right || rc.top > rc.bottom)
        return;
    const COLORREF c1 = COLORREF(colour1), c2 = COLORREF(colour2);
    if (fillKind == 2) {
        TextureFill(stride, bits, rc, texture);
        return;
    }
    if (fillKind != 1)
        return;
    RECT r = rc;
    switch (gradientKind) {
    case 0: BandFill(stride, bits, r, c1, c1, true); break;
    case 1: AngledFill(stride, bits, r, c1, c2, angle); break;
    case 2: BandFill(stride, bits, r, c1, c2, false); break;
    case 3: BandFill(stride, bits, r, c1, c2, true); break;
    case 4: BoxFill(stride, bits, r, c1, c2); break;
    case 5: {
        // Two mirrored halves put the second colour in the middle. Both include the middle column,
        // which the second half repaints.
        int mid = r.left + (r.right - r.left) / 2;
        BandFill(stride, bits, {r.left, r.top, mid, r.bottom}, c1, c2, false);
        BandFill(stride, bits, {mid, r.top, r.right, r.bottom}, c2, c1, false);
        break;
    }
    case 6: {
        int mid = r.top + (r.bottom - r.top) / 2;
        BandFill(stride, bits, {r.left, r.top, r.right, mid}, c1, c2, true);
        BandFill(stride, bits, {r.left, mid, r.right, r.bottom}, c2, c1, true);
        break;
    }
    default: break;
    }
}

void CFX::ZoomTextures(double zoom)
{
    // Starts from the resources each time, so zooms do not add up: 2 followed by 3 gives 3, not 6.
    Attach(m_bodyTexImage, m_pBodyTex);
    Attach(m_backTexImage, m_pBackTex);
    if (zoom != 1) {
        Zoom(m_bodyTexImage, zoom);
        Zoom(m_backTexImage, zoom);
    }
}

void CFX::MemoryDraw(CDC* dc, CRect r)
{
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const int w = r.Width(), h = r.Height();
    m_rcLast = r;
    std::memset(&m_bmi, 0, sizeof m_bmi);
    m_bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_nStride = 0;
    m_pBits = nullptr;
    m_bPooled = 0;
    // A box without pixels has no image; drawing then paints nothing.
    if (w <= 0 || h <= 0 || (long long)w * h > 64LL * 1024 * 1024) {
        SetCursor(previous);
        return;
    }
    const long long S = (long long)w + h;
    // Shadow settings scale with the box: at 300 by 200 they are pixels as they stand, at twice
    // that size they double.
    const int sx = int(m_nShadowX * S / 500), sy = int(m_nShadowY * S / 500), sr = int(m_nShadowRadius * S / 500);
    const int chars = m_strText.GetLength();
    // Follows the average letter width: 400 pixels for 8 letters and a setting of 20 give 50 * 20
    // / 200 = 5. Empty text gives 0 and avoids a division by zero.
    const int bw = chars > 0 ? int(std::ceil(double(w) / chars * m_nBorderWidth / 200.0)) : 0;

    // Takes room for the shadow from the side it falls on, so that letters and shadow share the
    // box.
    if (sx > 0)
        m_rcLast.right -= sx;
    else
        m_rcLast.left += -sx;
    if (sy > 0)
        m_rcLast.bottom -= sy;
    else
        m_rcLast.top += -sy;
    const int rw = m_rcLast.Width(), rh = m_rcLast.Height();
    // Leaves a margin of half the blur radius, or a third of the size where the radius is as large
    // as the rectangle.
    const int dx = sr < rw ? sr / 2 : rw / 3, dy = sr < rh ? sr / 2 : rh / 3;
    m_rcLast.DeflateRect(dx, dy);

    ApplyShape(m_rcLast, m_nCurShape);

    HDC hdc = dc->m_hDC;
    // Overlapping outlines of the same direction merge instead of cutting holes. PathToRegion uses
    // the mode in force, so it is restored after that call.
    int oldMode = SetPolyFillMode(hdc, WINDING);
    BeginPath(hdc);
    for (INT_PTR k = 0; k < m_warped.GetSize(); ++k) {
        const auto& c = *static_cast<const PointColl*>(m_warped[k]);
        int n = c.GetCount();
        // PolyBezier needs a start point plus three points per curve, such as 4 or 7; other counts
        // are skipped.
        if (n < 4 || (n - 1) % 3 != 0)
            continue;
        PolyBezier(hdc, &c[0], DWORD(n));
        CloseFigure(hdc);
    }
    EndPath(hdc);
    HRGN region = PathToRegion(hdc);
    SetPolyFillMode(hdc, oldMode);
    // An empty region lets the rest run as usual, with a picture that has no letters.
    if (!region)
        region = CreateRectRgn(0, 0, 0, 0);

    m_nStride = 4 * w;
    BITMAPINFOHEADER& bh = m_bmi.bmiHeader;
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = 32;
    bh.biCompression = BI_RGB;
    // The limit of 64 * 1024 * 1024 pixels above keeps this product at 268435456 or less, which
    // fits an int.
    bh.biSizeImage = DWORD(4 * w * h);
    bh.biXPelsPerMeter = 100;
    bh.biYPelsPerMeter = 100;
    bh.biClrImportant = 256;

    Pixels mask = Coverage(region, w, h, r.left, r.top, 0);
    std::vector<POINT> smooth;
    Pixels border = Border(mask, bw, m_nBorderPos, std::max(m_nBorderBlur, 2), smooth);
    Pixels image = mask;

    // The letter mask must be taken before this, as the region itself moves to the shadow's place.
    OffsetRgn(region, sx, sy);
    // A setting of 0 gives coverage 255, no shadow; 50 gives 127 and 100 gives 0, the full shadow
    // colour.
    Pixels shadow = Coverage(region, w, h, r.left, r.top, BYTE(int(255 - m_nShadowBlur * 2.55)));
    BlurCoverage(shadow, sr);

    if (!m_bodyTexImage.header && m_pBodyTex)
        Attach(m_bodyTexImage, m_pBodyTex);
    if (!m_backTexImage.header && m_pBackTex)
        Attach(m_backTexImage, m_pBackTex);
    // Starts inverted, so the first covered pixel sets all four sides; without one it stays
    // inverted.
    CRect box(w, h, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.cover(x, y) == 0) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x);
                box.bottom = std::max<LONG>(box.bottom, y);
            }
    // Fills the letters' whole bounding box, gaps included, so a gradient spans the text. The
    // merge below replaces the gaps.
    FillBits(4 * w, image.p.data(), box, m_nBodyFill, m_nBodyGradient, m_clrBody1, m_clrBody2,
             reinterpret_cast<BITMAPINFO*>(const_cast<BITMAPINFOHEADER*>(m_bodyTexImage.header)), m_nBodyGradAngle);
    FillBits(4 * w, shadow.p.data(), CRect(0, 0, w - 1, h - 1), m_nBackFill, m_nBackGradient, m_clrBack1,
             m_clrBack2, reinterpret_cast<BITMAPINFO*>(const_cast<BITMAPINFOHEADER*>(m_backTexImage.header)),
             m_nBackGradAngle);
    // Must follow the background fill, because the tint is mixed with the colours already there.
    Tint(shadow, m_clrShadow);
    Tint(border, m_clrBorder);
    for (size_t k = 0; k < image.p.size(); k += 4) {
        BYTE* d = &image.p[k];
        const BYTE* b = &border.p[k];
        const BYTE* s = &shadow.p[k];
        // Border comes first, then letters, then the shadow and background layer. Border coverage
        // is 0 or 255 here, and at 0 the factor 256 with the shift by 8 returns the border colour
        // exactly.
        if (b[3] != 255) {
            for (int c = 0; c < 3; ++c)
                d[c] = BYTE((d[c] * b[3] + b[c] * (256 - b[3])) >> 8);
        } else if (d[3] == 255) {
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
    }
    if (m_nBorderBlur > 0)
        Smooth(image, smooth, m_nBorderBlur);

    // Allocated with new[], so it has to be freed with delete[].
    m_pBits = new BYTE[image.p.size()];
    std::memcpy(m_pBits, image.p.data(), image.p.size());
    DeleteObject(region);
    SetCursor(previous);
}
