/*
 * Loads strips of button images and finds the strip and cell that belong to an image id. The add
 * methods record a strip, map its ids and hand it to Realise, which loads or builds the bitmaps
 * the current size settings call for; GetImage only looks up what is there. A change of size or of
 * the keep-both setting therefore reaches the bitmaps only when Realise or RealiseAll runs
 * afterwards. Strips are not removed while the manager lives, so the strip numbers in the id map
 * stay valid.
 */
#include "apps/qvwrite/frames/XCBmpMgr.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/Resource.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CXCBmpMgr, CObject)

namespace {

// Putting the value together byte by byte, lowest first, works at any alignment.
DWORD Read32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Read16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// The span points straight into the module's resource memory: it is read-only and must not be
// freed. It is empty when the resource cannot be found or loaded.
std::span<const BYTE> BitmapResource(UINT nResource)
{
    LPCTSTR name = MAKEINTRESOURCEW(nResource);
    HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    HRSRC found = module ? ::FindResourceW(module, name, RT_BITMAP) : nullptr;
    if (!found)
        return {};
    const void* bytes = ::LockResource(::LoadResource(module, found));
    if (!bytes)
        return {};
    return {static_cast<const BYTE*>(bytes), ::SizeofResource(module, found)};
}

CSize BitmapSize(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof bm, &bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

} // namespace

CXCBmpMgr::CXCBmpMgr()
{
    // The count rests on the starting size, which is small with cells 16 wide: a strip of 160
    // pixels would give 10 ids, 0x80000000 to 0x80000009.
    const int count = GetImageCount(BuiltInStrip);
    std::vector<UINT> ids(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        ids[size_t(i)] = BuiltInFirstId + UINT(i);
    AddBitmap(BuiltInStrip, 0, ids.data(), count, TRUE);
}

CXCBmpMgr::~CXCBmpMgr()
{
    for (auto& strip : m_strips) {
        ReleaseSmall(*strip);
        ReleaseLarge(*strip);
    }
}

void CXCBmpMgr::Release()
{
    // The count starts at 1 for the creator, so the object must come from new, and nothing may
    // touch it after the last Release.
    if (--m_nRefs == 0)
        delete this;
}

BOOL CXCBmpMgr::AddBitmap(UINT nSmall, UINT nLarge, const UINT* pIds, int nCount, BOOL bMapColours)
{
    auto info = std::make_unique<BmpInfo>();
    info->smallResource = nSmall;
    info->largeResource = nLarge;
    info->count = nCount;
    info->mapColours = bMapColours;
    m_strips.push_back(std::move(info));
    const int strip = int(m_strips.size()) - 1;
    // The cell number follows the place in the list even when an id is already mapped: the list 5,
    // 5, 7 maps 5 to cell 0 and 7 to cell 2. A null list adds the strip without ids.
    for (int i = 0; pIds && i < nCount; ++i)
        m_items.emplace(pIds[i], BmpItem{strip, i});
    return Realise(strip);
}

BOOL CXCBmpMgr::AddExternalBitmap(HBITMAP hSmall, const UINT* pIds, int nCount)
{
    auto info = std::make_unique<BmpInfo>();
    info->hSmall = hSmall;
    // The large resource stays 0, so a large strip is stretched out from the caller's bitmap by
    // MakeLargeStrip, and that copy belongs to the manager.
    info->smallExternal = TRUE;
    info->count = nCount;
    m_strips.push_back(std::move(info));
    const int strip = int(m_strips.size()) - 1;
    for (int i = 0; pIds && i < nCount; ++i)
        m_items.emplace(pIds[i], BmpItem{strip, i});
    return Realise(strip);
}

BOOL CXCBmpMgr::HasImage(UINT nId) const { return m_items.count(nId) != 0; }

BOOL CXCBmpMgr::GetImage(UINT nId, HBITMAP& hStrip, int& nIndex, BOOL bForceSmall) const
{
    const auto it = m_items.find(nId);
    if (it == m_items.end())
        return FALSE;
    const BmpInfo& info = *m_strips[size_t(it->second.strip)];
    // Once Realise has run for large images without keep-both, a strip from a resource has no
    // small bitmap; forcing small then gives a null strip although the result is TRUE.
    hStrip = (m_bSmall || bForceSmall) ? info.hSmall : info.hLarge;
    nIndex = it->second.index;
    return TRUE;
}

HBITMAP CXCBmpMgr::GetImageBitmap(UINT nId) const
{
    const CSize cell = GetCellSize();
    HDC screen = ::GetDC(nullptr);
    HBITMAP out = ::CreateCompatibleBitmap(screen, cell.cx, cell.cy);
    HBITMAP strip = nullptr;
    int index = 0;
    if (out && GetImage(nId, strip, index) && strip) {
        HDC from = ::CreateCompatibleDC(screen), to = ::CreateCompatibleDC(screen);
        // A bitmap can be selected into only one device context at a time, so the old objects must
        // go back before the contexts are deleted.
        HGDIOBJ oldFrom = ::SelectObject(from, strip), oldTo = ::SelectObject(to, out);
        ::BitBlt(to, 0, 0, cell.cx, cell.cy, from, cell.cx * index, 0, SRCCOPY);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
        ::DeleteDC(from);
        ::DeleteDC(to);
    }
    ::ReleaseDC(nullptr, screen);
    return out;
}

int CXCBmpMgr::GetImageCount(UINT nResource) const
{
    const std::span<const BYTE> dib = BitmapResource(nResource);
    // Twelve bytes are enough to hold the header's size, width and height fields.
    if (dib.size() < 12)
        return 0;
    const int width = int(Read32(dib.data() + 4));
    const int cell = GetCellSize().cx;
    // A partial cell at the end is dropped, and the answer changes with the current size: 170
    // pixels make 10 small cells or 5 large ones.
    return width > 0 && cell > 0 ? width / cell : 0;
}

BOOL CXCBmpMgr::RealiseAll()
{
    BOOL ok = TRUE;
    // Realise stands on the left of the && so that the remaining strips are still loaded after one
    // has failed.
    for (int i = 0; i < int(m_strips.size()); ++i)
        ok = Realise(i) && ok;
    return ok;
}

void CXCBmpMgr::ReleaseSmall(BmpInfo& info)
{
    // An external bitmap keeps its handle, as the manager could not load it again. An owned one is
    // cleared so that a second call deletes nothing.
    if (!info.smallExternal && info.hSmall)
        ::DeleteObject(info.hSmall);
    if (!info.smallExternal)
        info.hSmall = nullptr;
}

void CXCBmpMgr::ReleaseLarge(BmpInfo& info)
{
    if (!info.largeExternal && info.hLarge)
        ::DeleteObject(info.hLarge);
    if (!info.largeExternal)
        info.hLarge = nullptr;
}

HBITMAP CXCBmpMgr::LoadStrip(UINT nResource, BOOL bMapColours) const
{
    // The mapped path accepts only uncompressed bitmaps of 1, 4 or 8 bits; deeper ones must be
    // added with bMapColours FALSE.
    if (bMapColours)
        return LoadSysColorBitmap(nResource);
    LPCTSTR name = MAKEINTRESOURCEW(nResource);
    HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    return module ? ::LoadBitmapW(module, name) : nullptr;
}

BOOL CXCBmpMgr::Realise(int nStrip)
{
    if (nStrip < 0 || nStrip >= int(m_strips.size()))
        return FALSE;
    BmpInfo& info = *m_strips[size_t(nStrip)];
    if (!info.smallExternal && (m_bSmall || m_bKeepBoth)) {
        if (m_bSmall && !m_bKeepBoth)
            ReleaseLarge(info);
        // The old bitmap goes before the new one is loaded, so a failed load leaves null and not a
        // strip in outdated colours.
        ReleaseSmall(info);
        info.hSmall = LoadStrip(info.smallResource, info.mapColours);
        if (!info.hSmall)
            return FALSE;
    }
    if (!info.largeExternal && !m_bSmall) {
        // With the small strip gone, MakeLargeStrip loads a temporary copy for itself; with
        // keep-both it uses the one loaded just above.
        if (!m_bKeepBoth)
            ReleaseSmall(info);
        ReleaseLarge(info);
        info.hLarge = info.largeResource ? LoadStrip(info.largeResource, info.mapColours) : MakeLargeStrip(info);
        if (!info.hLarge)
            return FALSE;
    }
    return TRUE;
}

HBITMAP CXCBmpMgr::MakeLargeStrip(BmpInfo& info) const
{
    HBITMAP small = info.hSmall;
    // Remembers that the small strip is a temporary copy to be deleted at the end; one that
    // belongs to the strip's record must survive.
    const bool loaded = small == nullptr;
    if (loaded)
        small = LoadStrip(info.smallResource, info.mapColours);
    if (!small)
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    // A strip without images still gets one cell, because a width of 0 would not give a colour
    // bitmap of the right height.
    HBITMAP large = ::CreateCompatibleBitmap(screen, std::max(1, info.count) * m_large.cx, m_large.cy);
    if (large) {
        HDC from = ::CreateCompatibleDC(screen), to = ::CreateCompatibleDC(screen);
        HGDIOBJ oldFrom = ::SelectObject(from, small), oldTo = ::SelectObject(to, large);
        HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
        // Images are centred in the larger cells, not scaled.
        const int dx = (m_large.cx - m_small.cx) / 2, dy = (m_large.cy - m_small.cy) / 2;
        for (int i = 0; i < info.count; ++i) {
            // With cells of 16 by 15 in 32 by 30 the offsets are 8 and 7, so image 2 is copied
            // from x 32 to x 72, y 7. The face colour fills the rest of the cell.
            RECT cell{i * m_large.cx, 0, (i + 1) * m_large.cx, m_large.cy};
            ::FillRect(to, &cell, face);
            ::BitBlt(to, cell.left + dx, dy, m_small.cx, m_small.cy, from, i * m_small.cx, 0, SRCCOPY);
        }
        ::DeleteObject(face);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
        ::DeleteDC(from);
        ::DeleteDC(to);
    }
    ::ReleaseDC(nullptr, screen);
    if (loaded)
        ::DeleteObject(small);
    return large;
}

HBITMAP CXCBmpMgr::LoadSysColorBitmap(UINT nResource) { return LoadSysColorBitmap(BitmapResource(nResource)); }

HBITMAP CXCBmpMgr::LoadSysColorBitmap(std::span<const BYTE> dib)
{
    if (dib.size() < QV_BITMAPINFOHEADER_SIZE)
        return nullptr;
    const BYTE* p = dib.data();
    const DWORD headerSize = Read32(p);
    const LONG width = LONG(Read32(p + 4)), height = LONG(Read32(p + 8));
    const WORD bits = Read16(p + 14);
    const DWORD compression = Read32(p + 16), used = Read32(p + 32);
    if (headerSize < QV_BITMAPINFOHEADER_SIZE || headerSize > dib.size() || width <= 0 || height == 0 ||
        (bits != 1 && bits != 4 && bits != 8) || compression != BI_RGB)
        return nullptr;
    // The table holds biClrUsed entries when it says so, never more than the depth allows, and
    // must lie inside the resource with the pixels after it.
    const uint64_t full = uint64_t(1) << bits;
    // A 4-bit bitmap that states 0 gets 16 entries and one that states 10 gets 10; an 8-bit one
    // that states 300 is held to 256.
    const uint64_t entries = used != 0 && used < full ? used : full;
    // Each row is padded to a multiple of 4 bytes: 18 pixels of 4 bits are 72 bits and take 12
    // bytes.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // A negative height marks rows stored from the top down. It is widened before the sign changes
    // because the smallest LONG has no positive counterpart.
    const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : int64_t(height));
    const uint64_t pixels = uint64_t(headerSize) + entries * 4;
    // The offset of the pixels is tested first, so the subtraction cannot wrap below zero. The
    // product fits in 64 bits, since neither factor exceeds 2 to the power 31.
    if (pixels > dib.size() || stride * rows > dib.size() - pixels)
        return nullptr;

    // The resource itself cannot be changed, so header and colours are built in a copy with room
    // for 256 entries, the most that 8 bits can address.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = width;
    bi->bmiHeader.biHeight = height;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = bits;
    bi->bmiHeader.biCompression = BI_RGB;
    bi->bmiHeader.biClrUsed = DWORD(entries);
    struct Swap {
        DWORD entry;
        int colour;
    };
    static constexpr Swap swaps[] = {{0x000000, COLOR_BTNTEXT}, {0x808080, COLOR_BTNSHADOW}, {0xC0C0C0, COLOR_BTNFACE},
                                     {0xFFFFFF, COLOR_BTNHIGHLIGHT}};
    RGBQUAD* table = bi->bmiColors;
    for (uint64_t i = 0; i < entries; ++i) {
        const BYTE* q = p + headerSize + i * 4;
        const DWORD entry = Read32(q);
        table[i] = RGBQUAD{q[0], q[1], q[2], q[3]};
        for (const Swap& s : swaps)
            if (entry == s.entry) {
                // A COLORREF keeps red in its lowest byte while RGBQUAD starts with blue, so the
                // parts are taken out one by one.
                const COLORREF c = ::GetSysColor(s.colour);
                table[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
            }
    }
    HDC screen = ::GetDC(nullptr);
    // The target takes the positive row count, while the header keeps the signed height that tells
    // StretchDIBits which way the rows run.
    const int h = int(rows);
    HBITMAP out = ::CreateCompatibleBitmap(screen, int(width), h);
    if (out) {
        HDC dc = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(dc, out);
        ::StretchDIBits(dc, 0, 0, int(width), h, 0, 0, int(width), h, p + pixels, bi, DIB_RGB_COLORS, SRCCOPY);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
    }
    ::ReleaseDC(nullptr, screen);
    return out;
}

BOOL CXCBmpMgr::TileBitmap(CDC* pDC, UINT nResource, int x, int y, int cx, int cy)
{
    if (nResource == 0 || pDC == nullptr)
        return FALSE;
    LPCTSTR name = MAKEINTRESOURCEW(nResource);
    HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    HBITMAP bitmap = module ? ::LoadBitmapW(module, name) : nullptr;
    if (!bitmap)
        return FALSE;
    const CSize size = BitmapSize(bitmap);
    // A size that could not be read comes back as 0 by 0 and would divide by zero in the loops.
    if (size.cx > 0 && size.cy > 0) {
        HDC from = ::CreateCompatibleDC(pDC->GetSafeHdc());
        HGDIOBJ old = ::SelectObject(from, bitmap);
        // Both counts are rounded up: a tile 50 wide over an area of 120 is drawn 3 times and
        // reaches 150, so a caller that needs a sharp edge must clip.
        for (int j = 0; j < (cy + size.cy - 1) / size.cy; ++j)
            for (int i = 0; i < (cx + size.cx - 1) / size.cx; ++i)
                ::BitBlt(pDC->GetSafeHdc(), x + i * size.cx, y + j * size.cy, size.cx, size.cy, from, 0, 0, SRCCOPY);
        ::SelectObject(from, old);
        ::DeleteDC(from);
    }
    ::DeleteObject(bitmap);
    return TRUE;
}
