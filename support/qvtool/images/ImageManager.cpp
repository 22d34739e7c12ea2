/*
 * Keeps one icon per pair of command id and width and draws it with AlphaBlend. SetIcon and
 * SetIconFromBytes lead to BindIcon, which stores a bitmap entry undecoded and decodes a PNG entry
 * at once; tool-bar strips are cut up by SetIcons and stored through SetImage. DrawImage finds the
 * nearest width with GetImage, and the icon decodes its pixels and makes its GDI bitmaps on first
 * use, then keeps them. Undecoded bytes may lie in a module's resources, so the manager's module
 * references must outlast its icons.
 */
#include "support/qvtool/images/ImageManager.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/ToolBar.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "support/qvtool/images/IconDecoder.h"
#include "support/qvtool/look/ResourceManager.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CXTPImageManager, CCmdTarget)

namespace {

// The result is a view into the loaded module, not a copy, and holds only while that module stays
// loaded. It is empty when the resource is not found.
std::span<const BYTE> ResourceBytes(HMODULE h, UINT nID, LPCWSTR type)
{
    HRSRC res = ::FindResourceW(h, MAKEINTRESOURCEW(nID), type);
    if (res == nullptr)
        return {};
    const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(h, res)));
    DWORD size = ::SizeofResource(h, res);
    return data != nullptr ? std::span<const BYTE>(data, size) : std::span<const BYTE>{};
}

std::span<const BYTE> ResourceBytes(UINT nID, LPCWSTR type)
{
    return ResourceBytes(XTPResourceManager()->FindResourceHandle(MAKEINTRESOURCEW(nID), type), nID, type);
}

// The caller owns the bitmap returned, which is null on failure. The length copied comes from
// pixels itself, so it must not hold more than w * h values.
HBITMAP MakeBitmap(int w, int h, const std::vector<DWORD>& pixels)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height asks for rows top first, the order the decoder delivers. As 32-bit rows
    // need no padding, one memcpy fills the bitmap.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP hbm = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (hbm != nullptr && bits != nullptr)
        std::memcpy(bits, pixels.data(), pixels.size() * sizeof(DWORD));
    return hbm;
}

} // namespace

CXTPImageManagerIcon::CXTPImageManagerIcon(int nWidth, int nHeight, std::vector<DWORD> pixels)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_pixels(std::move(pixels))
{
}

// m_entry views m_entryCopy, so the copy must be initialised first. The order of declaration in
// the class decides that, not the order written here; swapping the two members would leave m_entry
// empty.
CXTPImageManagerIcon::CXTPImageManagerIcon(int nSide, std::vector<BYTE> dibEntry)
    : m_nWidth(nSide), m_nHeight(nSide), m_entryCopy(std::move(dibEntry)), m_entry(m_entryCopy)
{
}

CXTPImageManagerIcon::CXTPImageManagerIcon(int nSide, std::span<const BYTE> dibEntryKept)
    : m_nWidth(nSide), m_nHeight(nSide), m_entry(dibEntryKept)
{
}

// A non-empty m_entry means that decoding is still to come. The method is const but changes
// mutable members, so two threads must not make the first call on one icon together.
const std::vector<DWORD>& CXTPImageManagerIcon::GetPixels() const
{
    if (!m_entry.empty()) {
        qvtool::DecodedImage image;
        if (qvtool::DecodeIconEntry(m_entry, m_nWidth, image))
            m_pixels = std::move(image.pixels);
        // The entry is dropped whether or not the decoding worked, so it is tried only once. The
        // view goes before the copy it may point into, and the swap gives the copy's memory back,
        // which clear() need not do.
        m_entry = {};
        std::vector<BYTE>().swap(m_entryCopy);
    }
    return m_pixels;
}

// The icon owns both bitmaps, which is why it cannot be copied: two owners would delete the same
// handles.
CXTPImageManagerIcon::~CXTPImageManagerIcon()
{
    if (m_hbm != nullptr)
        ::DeleteObject(m_hbm);
    if (m_hbmDisabled != nullptr)
        ::DeleteObject(m_hbmDisabled);
}

// Makes each of the two bitmaps on first demand and keeps it. If creation fails the member stays
// null, and the next call tries again.
HBITMAP CXTPImageManagerIcon::Bitmap(BOOL bEnabled) const
{
    if (bEnabled) {
        if (m_hbm == nullptr)
            m_hbm = MakeBitmap(m_nWidth, m_nHeight, GetPixels());
        return m_hbm;
    }
    if (m_hbmDisabled == nullptr) {
        // Grey at half the opacity.
        const std::vector<DWORD>& pixels = GetPixels();
        std::vector<DWORD> grey(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            DWORD p = pixels[i];
            DWORD a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The channels are premultiplied, so their weighted sum is too, and halving it along
            // with alpha keeps it so. Opaque red 0xFFFF0000 gives l = 255 * 30 / 100 = 76, halved
            // 38, with alpha 127: 0x7F262626.
            DWORD l = (r * 30 + g * 59 + b * 11) / 100;
            a /= 2;
            l /= 2;
            grey[i] = (a << 24) | (l << 16) | (l << 8) | l;
        }
        m_hbmDisabled = MakeBitmap(m_nWidth, m_nHeight, grey);
    }
    return m_hbmDisabled;
}

void CXTPImageManagerIcon::Draw(CDC* pDC, CPoint pt, CSize size, BOOL bEnabled) const
{
    if (pDC == nullptr || pDC->m_hDC == nullptr)
        return;
    // One side that is not positive is enough to put the image's own size in place of both.
    if (size.cx <= 0 || size.cy <= 0)
        size = CSize(m_nWidth, m_nHeight);
    HBITMAP hbm = Bitmap(bEnabled);
    if (hbm == nullptr)
        return;
    HDC mem = ::CreateCompatibleDC(pDC->m_hDC);
    // The former object is selected back before the DC is deleted, since a bitmap can be in only
    // one memory DC at a time and cannot be deleted while selected.
    HGDIOBJ old = ::SelectObject(mem, hbm);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(pDC->m_hDC, pt.x, pt.y, size.cx, size.cy, mem, 0, 0, m_nWidth, m_nHeight, bf);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

CXTPImageManager::CXTPImageManager() = default;

CXTPImageManager::~CXTPImageManager()
{
    // The icons go first, because those not decoded yet may point into the modules released below.
    m_images.clear();
    for (HMODULE module : m_modules)
        ::FreeLibrary(module);
}

// Tells BindIcon's caller whether resource bytes may be viewed in place. A module is referenced
// once, however many icons come from it, and the program's own module needs no reference.
bool CXTPImageManager::KeepModule(HMODULE hModule)
{
    if (hModule == nullptr || hModule == ::GetModuleHandleW(nullptr) ||
        std::find(m_modules.begin(), m_modules.end(), hModule) != m_modules.end())
        return hModule != nullptr;
    // A second load of the module's file is a second reference on the same module.
    std::vector<WCHAR> path(4096);
    DWORD n = ::GetModuleFileNameW(hModule, path.data(), DWORD(path.size()));
    // A result as long as the buffer means that the path was cut off. Returning false is harmless
    // to the caller, which then has the bytes copied.
    if (n == 0 || n >= path.size())
        return false;
    HMODULE again = ::LoadLibraryW(path.data());
    // The path may lead to a different module than hModule; the reference just taken is then given
    // back.
    if (again != hModule) {
        if (again != nullptr)
            ::FreeLibrary(again);
        return false;
    }
    m_modules.push_back(hModule);
    return true;
}

BOOL CXTPImageManager::SetIconFromBytes(std::span<const BYTE> ico, UINT nIDCommand, CSize szIcon)
{
    return BindIcon(ico, nIDCommand, szIcon, false);
}

BOOL CXTPImageManager::BindIcon(std::span<const BYTE> ico, UINT nIDCommand, CSize szIcon, bool bytesKept)
{
    // Only the width asked for counts: the icon becomes width x width, and szIcon.cy is not used.
    int width = szIcon.cx > 0 ? szIcon.cx : 16;
    std::span<const BYTE> entry;
    if (!qvtool::FindIconEntry(ico, width, entry))
        return FALSE;
    // Bars, menus and galleries bind far more images than a start draws (a print without a
    // display none): a bitmap, whose header tells that it decodes, waits for its first use.
    if (qvtool::IsIconDib(entry)) {
        // Assigning destroys an icon bound earlier to the same command and width, so pointers to
        // it from GetImage end here.
        m_images[{nIDCommand, width}] =
            bytesKept ? std::make_unique<CXTPImageManagerIcon>(width, entry)
                      : std::make_unique<CXTPImageManagerIcon>(width, std::vector<BYTE>(entry.begin(), entry.end()));
        return TRUE;
    }
    // A PNG entry is decoded now, so a damaged one is reported as FALSE and an earlier binding
    // stays.
    qvtool::DecodedImage image;
    if (!qvtool::DecodeIconEntry(entry, width, image))
        return FALSE;
    SetImage(nIDCommand, image.width, image.height, std::move(image.pixels));
    return TRUE;
}

BOOL CXTPImageManager::SetIcon(UINT nIDResourceIcon, UINT nIDCommand, CSize szIcon)
{
    HMODULE h = XTPResourceManager()->FindResourceHandle(MAKEINTRESOURCEW(nIDResourceIcon), RT_GROUP_ICON);
    std::span<const BYTE> ico = ResourceBytes(h, nIDResourceIcon, RT_GROUP_ICON);
    // KeepModule runs only when the icon was found, so a missing resource takes no module
    // reference.
    return !ico.empty() && BindIcon(ico, nIDCommand, szIcon, KeepModule(h));
}

BOOL CXTPImageManager::SetIcons(UINT nIDResourceBitmap, const UINT* pCommands, int nCount, CSize szIcon)
{
    std::span<const BYTE> dib = ResourceBytes(nIDResourceBitmap, RT_BITMAP);
    qvtool::DecodedImage strip;
    if (dib.empty() || !qvtool::DecodeDib(dib, strip) || (nCount > 0 && pCommands == nullptr))
        return FALSE;
    // The strip holds its images side by side. With no size given they are squares of the strip's
    // height, so a strip of 160 x 16 holds ten.
    int cx = szIcon.cx > 0 ? szIcon.cx : strip.height;
    int cy = szIcon.cy > 0 ? szIcon.cy : strip.height;
    cy = std::min(cy, strip.height);
    // Ids left over after the last whole image are ignored, and the result is still TRUE.
    for (int i = 0; i < nCount && cx > 0 && (i + 1) * cx <= strip.width; ++i) {
        if (pCommands[i] == 0)
            continue;
        std::vector<DWORD> pixels(size_t(cx) * size_t(cy));
        for (int y = 0; y < cy; ++y)
            std::memcpy(&pixels[size_t(y) * size_t(cx)], &strip.pixels[size_t(y) * size_t(strip.width) + size_t(i * cx)],
                        size_t(cx) * sizeof(DWORD));
        SetImage(pCommands[i], cx, cy, std::move(pixels));
    }
    return TRUE;
}

BOOL CXTPImageManager::SetIcons(UINT nIDResourceToolBar)
{
    std::span<const BYTE> tb = ResourceBytes(nIDResourceToolBar, RT_TOOLBAR);
    if (tb.size() < 8)
        return FALSE;
    // The resource is made of 16-bit words: a version that must be 1, the image width and height,
    // the number of items, then one id per item.
    auto le16 = [&](size_t at) { return WORD(tb[at] | (tb[at + 1] << 8)); };
    WORD width = le16(2), height = le16(4), count = le16(6);
    if (le16(0) != 1 || size_t(count) * 2 > tb.size() - 8)
        return FALSE;
    std::vector<UINT> ids;
    for (WORD i = 0; i < count; ++i)
        if (WORD id = le16(8 + size_t(i) * 2); id != 0)
            ids.push_back(id);
    return SetIcons(nIDResourceToolBar, ids.data(), int(ids.size()), CSize(width, height));
}

void CXTPImageManager::SetImage(UINT nIDCommand, int nWidth, int nHeight, std::vector<DWORD> pixels)
{
    // A pixel count that does not fit the size is ignored without notice, because MakeBitmap and
    // AlphaBlend rely on the two agreeing.
    if (nWidth <= 0 || nHeight <= 0 || pixels.size() != size_t(nWidth) * size_t(nHeight))
        return;
    m_images[{nIDCommand, nWidth}] = std::make_unique<CXTPImageManagerIcon>(nWidth, nHeight, std::move(pixels));
}

CXTPImageManagerIcon* CXTPImageManager::GetImage(UINT nIDCommand, int nWidth) const
{
    auto exact = m_images.find({nIDCommand, nWidth});
    if (exact != m_images.end())
        return exact->second.get();
    // The nearest size bound for the command.
    CXTPImageManagerIcon* best = nullptr;
    int bestDiff = 0;
    // Keys are ordered by command, then width, and stored widths are positive, so this starts at
    // the command's narrowest image. On a tie the narrower one stays: with 16 and 32 bound, 24
    // gives 16.
    for (auto it = m_images.lower_bound({nIDCommand, 0}); it != m_images.end() && it->first.first == nIDCommand; ++it) {
        int diff = std::abs(it->first.second - nWidth);
        if (best == nullptr || diff < bestDiff) {
            best = it->second.get();
            bestDiff = diff;
        }
    }
    return best;
}

// The 16 does not narrow the answer, since GetImage falls back to any width bound for the command.
BOOL CXTPImageManager::IsIconExists(UINT nIDCommand) const { return GetImage(nIDCommand, 16) != nullptr; }

int CXTPImageManager::GetIconCount() const { return int(m_images.size()); }

void CXTPImageManager::RemoveIcon(UINT nIDCommand)
{
    for (auto it = m_images.lower_bound({nIDCommand, 0}); it != m_images.end() && it->first.first == nIDCommand;)
        it = m_images.erase(it);
}

// The module references stay until the manager is destroyed.
void CXTPImageManager::RemoveAll() { m_images.clear(); }

BOOL CXTPImageManager::DrawImage(CDC* pDC, UINT nIDCommand, CRect rc, BOOL bEnabled) const
{
    CXTPImageManagerIcon* icon = GetImage(nIDCommand, rc.Width());
    if (icon == nullptr)
        return FALSE;
    icon->Draw(pDC, rc.TopLeft(), rc.Size(), bEnabled);
    return TRUE;
}

CXTPImageManager* AFX_CDECL XTPImageManager()
{
    static CXTPImageManager manager;
    return &manager;
}
