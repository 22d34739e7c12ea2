/*
 * Keeps the background settings of a page, stores them in an archive and turns them into a picture
 * to draw. GetBackgroundImage loads the picture file or texture, has To32Bit convert it and washes
 * the pixels out; StretchDIBits then draws that finished image. Changing or loading the settings
 * does not rebuild the image, so GetBackgroundImage has to be called afterwards. The object owns
 * m_pImage and deletes it on reset, rebuild and destruction.
 */
#include "libs/pagefx/background/PageBackground.h"

#include "libs/image/DibMemory.h"
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/UserResource.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"

#include <cstring>
#include <filesystem>
#include <string>

const int nNoneBackColor = 0;
const int nStandartBackColor = 1;
const int nMoreColorsBackColor = 2;

IMPLEMENT_SERIAL(CPageBackground, CObject, 0)

namespace {

void PutRaw(CArchive& ar, int32_t v)
{
    // The bytes are written lowest first by hand, so the stored form does not depend on the
    // machine's byte order; GetRaw puts them together the same way.
    const BYTE b[4] = {BYTE(v), BYTE(uint32_t(v) >> 8), BYTE(uint32_t(v) >> 16), BYTE(uint32_t(v) >> 24)};
    ar.Write(b, 4);
}

int32_t GetRaw(CArchive& ar)
{
    BYTE b[4];
    // EnsureRead throws when the archive ends early, so a partly filled number is never returned.
    ar.EnsureRead(b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// A view into a packed bitmap block: it owns nothing, and its pointers last only as long as the
// block.
struct Dib {
    const BITMAPINFOHEADER* h = nullptr;
    const RGBQUAD* table = nullptr;
    const BYTE* bits = nullptr;
    int colours = 0;
};

Dib ReadDib(const void* block)
{
    Dib d;
    d.h = static_cast<const BITMAPINFOHEADER*>(block);
    int bpp = d.h->biBitCount;
    // A count of 0 at 8 bits or fewer means a full table. An 8-bit picture with a 40-byte header
    // thus has 256 entries of 4 bytes, and its pixels begin at 40 + 1024 = 1064.
    d.colours = d.h->biClrUsed ? int(d.h->biClrUsed) : (bpp <= 8 ? 1 << bpp : 0);
    d.table = reinterpret_cast<const RGBQUAD*>(static_cast<const BYTE*>(block) + d.h->biSize);
    // With BI_BITFIELDS three 4-byte colour masks stand between the header and the pixels.
    size_t masks = d.h->biCompression == BI_BITFIELDS ? 12 : 0;
    d.bits = static_cast<const BYTE*>(block) + d.h->biSize + masks + size_t(d.colours) * 4;
    return d;
}

// A packed 32-bit copy of the picture (same row order), coverage byte 255; null when the
// source's depth is not one the library converts.
void* To32Bit(const void* block)
{
    Dib s = ReadDib(block);
    const BITMAPINFOHEADER& h = *s.h;
    int bpp = h.biBitCount;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    // A negative height marks rows stored top down; only the count matters here. The limit of 64
    // Mi pixels keeps the output size at 256 MiB at most, which fits the 32-bit biSizeImage.
    const long long w = h.biWidth, rows = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    if (w <= 0 || rows <= 0 || w * rows > 64LL * 1024 * 1024)
        return nullptr;
    auto* out = static_cast<BYTE*>(image_detail::DibAlloc(sizeof(BITMAPINFOHEADER) + uint64_t(4 * w * rows)));
    if (!out)
        return nullptr;
    auto* oh = reinterpret_cast<BITMAPINFOHEADER*>(out);
    *oh = h;
    // The header was copied whole, so the sign of the height, and with it the row order, is kept.
    // The fields that described the source's format are replaced, as the output has a plain header
    // and no colour table.
    oh->biSize = sizeof(BITMAPINFOHEADER);
    oh->biBitCount = 32;
    oh->biCompression = BI_RGB;
    oh->biClrUsed = 0;
    oh->biSizeImage = DWORD(4 * w * rows);
    BYTE* dst = out + sizeof(BITMAPINFOHEADER);
    // Source rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits need 15 bytes and take
    // 16. The 32-bit output needs no padding.
    const size_t stride = size_t(((w * bpp + 31) / 32) * 4);
    for (long long y = 0; y < rows; ++y) {
        const BYTE* row = s.bits + size_t(y) * stride;
        for (long long x = 0; x < w; ++x) {
            BYTE* p = dst + size_t(y * w + x) * 4;
            BYTE r = 0, g = 0, b = 0;
            switch (bpp) {
            case 32:
            case 24: {
                const BYTE* q = row + size_t(x) * size_t(bpp / 8);
                b = q[0], g = q[1], r = q[2];
                break;
            }
            case 16: {
                unsigned v = row[2 * x] | row[2 * x + 1] << 8;
                r = BYTE((v >> 7) & 0xF8), g = BYTE((v >> 2) & 0xF8), b = BYTE((v << 3) & 0xFF);
                break;
            }
            case 8:
            case 4: {
                // With 4 bits the even pixel is the high half of the byte. An index beyond the
                // table leaves the pixel black instead of reading past the entries.
                int index = bpp == 8 ? row[x] : (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
                if (index < s.colours)
                    b = s.table[index].rgbBlue, g = s.table[index].rgbGreen, r = s.table[index].rgbRed;
                break;
            }
            case 1: {
                BYTE v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                r = g = b = v;
                break;
            }
            }
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        }
    }
    return out;
}

} // namespace

namespace pagefx {

// Rounds to the nearest percent, so 127 gives 50.
int WashOutPercent(int washOut) { return int(washOut / 2.55 + 0.5); }

int WashOutFromPercent(int percent)
{
    // Cuts the fraction off: 50 gives 127. The loss is less than one step, under half a percent,
    // so WashOutPercent returns the percent that was entered.
    int v = int(percent * 2.55);
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace pagefx

CPageBackground::CPageBackground() { SetDefaultState(); }

CPageBackground::~CPageBackground() { delete m_pImage; }

void CPageBackground::SetDefaultState()
{
    delete m_pImage;
    m_pImage = nullptr;
    m_nPlacement = m_nTexture = m_nOption = m_nPicture = m_nWashOut = m_nColorKind = 0;
    m_color = 0;
}

bool CPageBackground::IsEmpty() const { return m_nPicture == 0 && m_nTexture == 0; }
bool CPageBackground::IsColorBackgroundSet() const { return m_nColorKind == 1 || m_nColorKind == 2; }

void CPageBackground::SetBackgroundColor(unsigned long colour, int kind)
{
    // Any kind other than 1 or 2 is taken as 1. Clearing the picture and the texture below makes
    // IsEmpty true, since a colour does not count there.
    m_nColorKind = kind == 1 || kind == 2 ? kind : 1;
    m_color = COLORREF(colour);
    m_nPicture = 0;
    m_nTexture = 0;
}

long CPageBackground::Width() const { return m_pImage ? m_pImage->width() : 0; }
long CPageBackground::Height() const { return m_pImage ? m_pImage->height() : 0; }

int CPageBackground::StretchDIBits(CDC* dc, int x, int y, int width, int height, unsigned long rop)
{
    // Answers -1 when there is nothing to draw, otherwise GDI's own result. The previous stretch
    // mode is put back, so the caller's device context keeps its setting.
    if (!m_pImage || !m_pImage->get_dib())
        return -1;
    Dib d = ReadDib(m_pImage->get_dib());
    HDC hdc = dc->m_hDC;
    int old = SetStretchBltMode(hdc, COLORONCOLOR);
    int lines = ::StretchDIBits(hdc, x, y, width, height, 0, 0, d.h->biWidth, std::abs(d.h->biHeight), d.bits,
                                reinterpret_cast<const BITMAPINFO*>(d.h), DIB_RGB_COLORS, DWORD(rop));
    SetStretchBltMode(hdc, old);
    return lines;
}

// The fields carry no tags, so reading must follow the order and the form of writing exactly. The
// image itself is not stored.
void CPageBackground::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        PutRaw(ar, m_nOption);
        PutRaw(ar, m_nTexture);
        PutRaw(ar, m_nPlacement);
        ar << m_nPicture;
        ar << m_strPath;
        ar << m_nWashOut;
        ar << m_nColorKind;
        PutRaw(ar, int32_t(m_color));
        return;
    }
    m_nOption = GetRaw(ar);
    m_nTexture = GetRaw(ar);
    m_nPlacement = GetRaw(ar);
    ar >> m_nPicture;
    ar >> m_strPath;
    // With m_nLegacy set the record ends after the path; reading on would consume bytes that
    // belong to whatever follows. The flag must therefore be set before loading.
    if (m_nLegacy) {
        m_nWashOut = m_nColorKind = 0;
        m_color = 0;
        return;
    }
    ar >> m_nWashOut;
    ar >> m_nColorKind;
    m_color = COLORREF(GetRaw(ar));
}

void GetBackgroundImage(CPageBackground& bg)
{
    // The old image goes first, so every early return below leaves the background without one
    // rather than with a picture that no longer matches the settings.
    delete bg.m_pImage;
    bg.m_pImage = nullptr;
    Image* image = nullptr;
    if (bg.m_nPicture) {
        // Paths come from documents: only a regular file is opened.
        std::error_code ec;
        std::filesystem::path path(std::u16string(bg.m_strPath.GetString(), size_t(bg.m_strPath.GetLength())));
        DWORD attributes = GetFileAttributesW(bg.m_strPath.GetString());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
            return;
        if (!ReadImage(bg.m_strPath.GetString(), &image) || !image)
            return;
    } else if (bg.m_nTexture != 0) {
        HMODULE module = GetModuleHandleW(u"PageFX");
        HBITMAP ddb = module ? LoadBitmapW(module, MAKEINTRESOURCEW(4000 + bg.m_nTexture)) : nullptr;
        if (!ddb)
            return;
        BITMAP bm{};
        GetObjectW(ddb, sizeof bm, &bm);
        image = new Image(ddb, static_cast<unsigned short>(bm.bmWidth), static_cast<unsigned short>(bm.bmHeight));
        image->DDBtoDIB();
    } else {
        return;
    }
    // An image without a bitmap block cannot be converted; it is kept as loaded, with no wash-out
    // applied.
    if (!image->get_dib()) {
        bg.m_pImage = image;
        return;
    }
    // The conversion makes its own copy, so the loaded image can be deleted straight away. A null
    // result means an unsupported format or size, and the background stays without an image.
    void* converted = To32Bit(image->get_dib());
    delete image;
    if (!converted)
        return;
    bg.m_pImage = new Image(converted);
    Dib d = ReadDib(converted);
    BYTE* bits = const_cast<BYTE*>(d.bits);
    const int a = bg.m_nWashOut < 0 ? 0 : (bg.m_nWashOut > 255 ? 255 : bg.m_nWashOut);
    size_t n = size_t(d.h->biWidth) * size_t(std::abs(d.h->biHeight));
    for (size_t k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c) {
            // Moves each colour toward 255 in proportion to a. For v = 100, a = 0 keeps 100, a =
            // 128 gives 45340 / 255 = 177 and a = 255 gives 255. The fourth byte of the pixel is
            // left alone.
            int v = bits[k * 4 + size_t(c)];
            bits[k * 4 + size_t(c)] = BYTE(((v - 255) * (255 - a) + 65025) / 255);
        }
}
