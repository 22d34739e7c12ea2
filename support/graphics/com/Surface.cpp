// The raster surface: a top-down 32-bit DIB section selected into a memory DC.
#include "support/graphics/com/Classes.h"

#include "platform/gdi/Gdi.h"

#include <cstring>

namespace qvgfx {

namespace {

constexpr int64_t kMaxSurfacePixels = int64_t(1) << 26;

BITMAPINFO TopDown32(LONG width, LONG height)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

uint32_t ToPixel(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

} // namespace

HRESULT CSurface::FinalConstruct()
{
    m_dc = CreateCompatibleDC(nullptr);
    return m_dc ? S_OK : E_OUTOFMEMORY;
}

void CSurface::FinalRelease()
{
    dropBitmap();
    if (m_dc)
        DeleteDC(m_dc);
    m_dc = nullptr;
}

void CSurface::dropBitmap()
{
    if (m_bitmap) {
        SelectObject(m_dc, m_oldBitmap);
        DeleteObject(m_bitmap);
    }
    m_bitmap = nullptr;
    m_oldBitmap = nullptr;
    m_bits = nullptr;
    m_width = m_height = 0;
    m_locked.clear();
}

STDMETHODIMP CSurface::CreateSurface32(LONG width, LONG height)
{
    if (width < 0 || height < 0)
        return E_INVALIDARG;
    if (int64_t(width) * height > kMaxSurfacePixels)
        return E_OUTOFMEMORY;
    dropBitmap();
    if (width == 0 || height == 0)
        return S_OK; // an empty surface: nothing to draw on
    BITMAPINFO bi = TopDown32(width, height);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm || !bits) {
        if (bm)
            DeleteObject(bm);
        return E_OUTOFMEMORY;
    }
    m_bitmap = bm;
    m_oldBitmap = SelectObject(m_dc, bm);
    m_bits = static_cast<uint32_t*>(bits);
    m_width = width;
    m_height = height;
    return ClearSurface(RGB(255, 255, 255));
}

STDMETHODIMP CSurface::ClearSurface(COLORREF color)
{
    if (!m_bits)
        return S_FALSE;
    GdiFlush();
    std::fill(m_bits, m_bits + size_t(m_width) * size_t(m_height), ToPixel(color));
    return S_OK;
}

STDMETHODIMP CSurface::Width(LONG* pWidth)
{
    if (!pWidth)
        return E_POINTER;
    *pWidth = m_width;
    return S_OK;
}

STDMETHODIMP CSurface::Height(LONG* pHeight)
{
    if (!pHeight)
        return E_POINTER;
    *pHeight = m_height;
    return S_OK;
}

STDMETHODIMP CSurface::GetDC(HDC* phdc)
{
    if (!phdc)
        return E_POINTER;
    *phdc = m_dc;
    return m_dc ? S_OK : E_FAIL;
}

STDMETHODIMP CSurface::ReleaseDC(HDC hdc)
{
    if (hdc != m_dc)
        return E_INVALIDARG;
    GdiFlush();
    return S_OK;
}

STDMETHODIMP CSurface::LockBits(BYTE** ppPackedDib)
{
    if (!ppPackedDib)
        return E_POINTER;
    *ppPackedDib = nullptr;
    if (!m_bits)
        return E_FAIL;
    GdiFlush();
    size_t row = size_t(m_width) * 4;
    m_locked.assign(sizeof(BITMAPINFOHEADER) + row * size_t(m_height), 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = m_width;
    h.biHeight = m_height; // bottom-up, as packed DIBs are
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(row * size_t(m_height));
    std::memcpy(m_locked.data(), &h, sizeof h);
    uint8_t* dst = m_locked.data() + sizeof h;
    for (LONG y = 0; y < m_height; ++y)
        std::memcpy(dst + size_t(m_height - 1 - y) * row, m_bits + size_t(y) * size_t(m_width), row);
    *ppPackedDib = m_locked.data();
    return S_OK;
}

STDMETHODIMP CSurface::UnlockBits()
{
    if (m_locked.empty() || !m_bits)
        return S_FALSE;
    size_t row = size_t(m_width) * 4;
    const uint8_t* src = m_locked.data() + sizeof(BITMAPINFOHEADER);
    GdiFlush();
    for (LONG y = 0; y < m_height; ++y)
        std::memcpy(m_bits + size_t(y) * size_t(m_width), src + size_t(m_height - 1 - y) * row, row);
    m_locked.clear();
    return S_OK;
}

void CSurface::wholeSource(LONG& xSrc, LONG& ySrc, LONG& cxSrc, LONG& cySrc) const
{
    if (cxSrc == -1 && cySrc == -1) {
        xSrc = ySrc = 0;
        cxSrc = m_width;
        cySrc = m_height;
    }
}

STDMETHODIMP CSurface::StretchDIBits(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc,
                                     LONG cySrc)
{
    if (!hdc)
        return E_INVALIDARG;
    if (!m_bits)
        return S_FALSE;
    wholeSource(xSrc, ySrc, cxSrc, cySrc);
    GdiFlush();
    BITMAPINFO bi = TopDown32(m_width, m_height);
    int lines = ::StretchDIBits(hdc, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, m_bits, &bi, DIB_RGB_COLORS, SRCCOPY);
    return lines ? S_OK : E_FAIL;
}

STDMETHODIMP CSurface::StretchBlt(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc,
                                  LONG cySrc, DWORD rop, LONG stretchMode)
{
    if (!hdc)
        return E_INVALIDARG;
    if (!m_bits)
        return S_FALSE;
    wholeSource(xSrc, ySrc, cxSrc, cySrc);
    int old = SetStretchBltMode(hdc, stretchMode);
    BOOL ok = ::StretchBlt(hdc, x, y, cx, cy, m_dc, xSrc, ySrc, cxSrc, cySrc, rop);
    if (old)
        SetStretchBltMode(hdc, old);
    return ok ? S_OK : E_FAIL;
}

STDMETHODIMP CSurface::Stretch(ISurface* pSource, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc,
                               LONG cySrc)
{
    if (!pSource)
        return E_INVALIDARG;
    if (!m_bits)
        return S_FALSE;
    if (cxSrc == -1 && cySrc == -1) {
        xSrc = ySrc = 0;
        pSource->Width(&cxSrc);
        pSource->Height(&cySrc);
    }
    HDC src = nullptr;
    if (FAILED(pSource->GetDC(&src)) || !src)
        return E_FAIL;
    int old = SetStretchBltMode(m_dc, COLORONCOLOR);
    BOOL ok = ::StretchBlt(m_dc, x, y, cx, cy, src, xSrc, ySrc, cxSrc, cySrc, SRCCOPY);
    SetStretchBltMode(m_dc, old);
    pSource->ReleaseDC(src);
    return ok ? S_OK : E_FAIL;
}

STDMETHODIMP CSurface::SaveFile(BSTR fileName)
{
    if (!fileName || !*fileName)
        return E_INVALIDARG;
    int type = TypeForExtension(fileName);
    if (!type)
        return E_INVALIDARG;
    if (!m_bits)
        return E_FAIL;
    GdiFlush();
    auto raster = Raster::make(m_width, m_height);
    if (!raster)
        return E_OUTOFMEMORY;
    for (size_t i = 0; i < raster->px.size(); ++i)
        raster->px[i] = 0xFF000000u | (m_bits[i] & 0xFFFFFF);
    std::shared_ptr<const Picture> p = Picture::fromRaster(std::move(raster));
    int actual = 0;
    std::vector<uint8_t> bytes = p ? p->encode(type, &actual) : std::vector<uint8_t>{};
    if (bytes.empty() || actual != type)
        return E_FAIL;
    return WriteFileAtomically(fileName, bytes) ? S_OK : STG_E_WRITEFAULT;
}

STDMETHODIMP CSurface::ReplaceColor(DWORD oldColor, DWORD newColor)
{
    if (!m_bits)
        return S_FALSE;
    GdiFlush();
    uint32_t from = oldColor & 0xFFFFFF, to = newColor & 0xFFFFFF;
    for (size_t i = 0, n = size_t(m_width) * size_t(m_height); i < n; ++i)
        if ((m_bits[i] & 0xFFFFFF) == from)
            m_bits[i] = (m_bits[i] & 0xFF000000u) | to;
    return S_OK;
}

HRESULT CreateSurfaceObject(const Raster& raster, ISurface** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ATL::CComObject<CSurface>* obj = nullptr;
    HRESULT hr = ATL::CComObject<CSurface>::CreateInstance(&obj);
    if (FAILED(hr))
        return hr;
    obj->AddRef();
    hr = obj->CreateSurface32(raster.width, raster.height);
    if (FAILED(hr)) {
        obj->Release();
        return hr;
    }
    uint32_t* px = obj->pixels();
    for (size_t i = 0; i < raster.px.size() && px; ++i) {
        uint32_t p = raster.px[i], white = 255 - (p >> 24);
        uint32_t r = std::min<uint32_t>(255, ((p >> 16) & 0xFF) + white);
        uint32_t g = std::min<uint32_t>(255, ((p >> 8) & 0xFF) + white);
        uint32_t b = std::min<uint32_t>(255, (p & 0xFF) + white);
        px[i] = (r << 16) | (g << 8) | b;
    }
    *out = obj;
    return S_OK;
}

} // namespace qvgfx
