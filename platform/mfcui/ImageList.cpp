// Image lists: each image is cx x cy premultiplied BGRA pixels; handles are ids checked against
// the live lists, so a destroyed or foreign handle fails instead of being followed.
#include "platform/mfcui/CommCtrl.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Pixels = std::vector<DWORD>; // premultiplied BGRA, top-down rows

// Each entry of images holds exactly cx * cy pixels. Code that changes cx or cy must drop or
// rebuild the images, as drawing copies them by that size. CLR_NONE in bk means no background.
struct ImageList {
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    std::vector<Pixels> images;
};

// State of the one drag in the process; a null list means that none is running.
struct DragState {
    HIMAGELIST list = nullptr; // a copy of the tracked image, owned here
    POINT pos{};
    POINT hotspot{};
    HWND lock = nullptr;
    bool shown = false;
};

// Guards the three variables below. It is not recursive, so a function that takes it must not call
// another that does; find and createLocked expect it to be held already.
std::mutex g_mutex;
std::map<HIMAGELIST, std::unique_ptr<ImageList>> g_lists;
// Starts at 1 so that no list gets the null handle, and only counts up, so a destroyed list's id
// does not come back for a new one.
ULONG_PTR g_next = 1;
DragState g_drag;

// The pointer is good only while the mutex is held, since another thread may destroy the list
// afterwards.
ImageList* find(HIMAGELIST h)
{
    auto it = g_lists.find(h);
    return it == g_lists.end() ? nullptr : it->second.get();
}

HIMAGELIST createLocked(int cx, int cy, UINT flags)
{
    // The upper bound keeps one image at or below 4096 * 4096, about 16.8 million pixels, so size
    // calculations stay small.
    if (cx < 1 || cy < 1 || cx > 4096 || cy > 4096)
        return nullptr;
    auto list = std::make_unique<ImageList>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    auto h = reinterpret_cast<HIMAGELIST>(g_next++);
    g_lists[h] = std::move(list);
    return h;
}

// The bitmap as top-down BGRA rows; false for a bad bitmap.
bool readBitmap(HBITMAP hbm, int* width, int* height, std::vector<DWORD>* out)
{
    BITMAP bm{};
    // GetObjectW must report a full BITMAP, which also rejects handles of other kinds of object.
    // The size limits bound the buffer allocated below.
    if (hbm == nullptr || GetObjectW(hbm, sizeof bm, &bm) != int(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
        bm.bmWidth > 65536 || bm.bmHeight > 4096)
        return false;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for top-down rows. At 32 bits a row needs no padding, so pixel (x, y)
    // is at y * width + x.
    bmi.bmiHeader.biHeight = -bm.bmHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    out->assign(size_t(bm.bmWidth) * size_t(bm.bmHeight), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    int lines = GetDIBits(dc, hbm, 0, UINT(bm.bmHeight), out->data(), &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    *width = bm.bmWidth;
    *height = bm.bmHeight;
    return lines > 0;
}

// A COLORREF has red in its low byte, the pixels have blue there. RGB(255, 128, 0) is 0x0080FF and
// becomes 0xFF8000.
DWORD colorKey(COLORREF c) { return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c); }

// Cuts the bitmap into images. A mask bitmap's non-black pixels, or pixels of maskColor, become
// transparent; otherwise a 32-bit list keeps the bitmap's own alpha when it has any.
bool cutImages(const ImageList& list, HBITMAP hbm, HBITMAP hbmMask, const COLORREF* maskColor,
               std::vector<Pixels>* out)
{
    int w = 0, h = 0;
    std::vector<DWORD> src;
    if (!readBitmap(hbm, &w, &h, &src))
        return false;
    std::vector<DWORD> mask;
    int mw = 0, mh = 0;
    // A mask that cannot be read counts as no mask, and the image is still cut.
    bool haveMask = hbmMask != nullptr && readBitmap(hbmMask, &mw, &mh, &mask);
    bool hasAlpha = false;
    // The lowest bit is ILC_MASK and is left out of the comparison. If every alpha byte is 0 the
    // channel is taken as unused and the pixels become opaque; otherwise the whole bitmap would be
    // invisible.
    if ((list.flags & 0xFE) == ILC_COLOR32 && !haveMask && !maskColor)
        hasAlpha = std::any_of(src.begin(), src.end(), [](DWORD p) { return (p >> 24) != 0; });
    // Leftover columns are dropped: 50 pixels at cx 16 give 3 images and lose 2 columns. A bitmap
    // narrower than cx still gives one image.
    int count = std::max(1, w / list.cx);
    for (int n = 0; n < count; ++n) {
        // Starts fully transparent, so parts that a small bitmap does not cover stay that way.
        Pixels img(size_t(list.cx) * size_t(list.cy), 0);
        for (int y = 0; y < list.cy && y < h; ++y)
            for (int x = 0; x < list.cx && n * list.cx + x < w; ++x) {
                int sx = n * list.cx + x;
                DWORD p = src[size_t(y) * size_t(w) + size_t(sx)];
                bool transparent = false;
                // Pixels outside a smaller mask are not masked and stay visible.
                if (haveMask && sx < mw && y < mh)
                    transparent = (mask[size_t(y) * size_t(mw) + size_t(sx)] & 0xFFFFFF) != 0;
                else if (maskColor)
                    transparent = (p & 0xFFFFFF) == colorKey(*maskColor);
                // This local hides the parameter of the same name up to the end of the loop body;
                // the push_back below uses the parameter again.
                DWORD out = 0;
                if (!transparent) {
                    DWORD a = hasAlpha ? p >> 24 : 255;
                    // Colours are scaled by alpha, as AlphaBlend expects: red 200 at alpha 128 is
                    // stored as 200 * 128 / 255 = 100.
                    DWORD r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
                    out = a << 24 | r << 16 | g << 8 | b;
                }
                img[size_t(y) * size_t(list.cx) + size_t(x)] = out;
            }
        out->push_back(std::move(img));
    }
    return true;
}

// Returns the index of the first new image, or -1. Adding a strip of 3 to a list of 4 returns 4.
// Images are cut into a separate vector first, so a failure leaves the list as it was.
int addImages(HIMAGELIST himl, HBITMAP hbm, HBITMAP hbmMask, const COLORREF* maskColor)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl);
    std::vector<Pixels> images;
    if (list == nullptr || !cutImages(*list, hbm, hbmMask, maskColor, &images))
        return -1;
    int first = int(list->images.size());
    for (Pixels& p : images)
        list->images.push_back(std::move(p));
    return first;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    std::lock_guard lock(g_mutex);
    return createLocked(cx, cy, flags);
}

BOOL ImageList_Destroy(HIMAGELIST himl)
{
    std::lock_guard lock(g_mutex);
    return g_lists.erase(himl) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST himl)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl);
    return list ? int(list->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl);
    if (list == nullptr || uNewCount > 65536)
        return FALSE;
    // Growing appends fully transparent images to be filled by ImageList_Replace; shrinking drops
    // images from the end.
    list->images.resize(uNewCount, Pixels(size_t(list->cx) * size_t(list->cy), 0));
    return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
    return addImages(himl, hbmImage, hbmMask, nullptr);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    return addImages(himl, hbmImage, nullptr, &crMask);
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl);
    std::vector<Pixels> images;
    if (list == nullptr || i < 0 || i >= int(list->images.size()) || !cutImages(*list, hbmImage, hbmMask, nullptr, &images))
        return FALSE;
    // cutImages yields at least one image on success, so front() exists. Further images from a
    // wider bitmap are ignored.
    list->images[size_t(i)] = std::move(images.front());
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl);
    if (list == nullptr || i < -1 || i >= int(list->images.size()))
        return FALSE;
    // Index -1 empties the list. Otherwise later images move down: removing 1 of 4 turns 2 and 3
    // into 1 and 2.
    if (i == -1)
        list->images.clear();
    else
        list->images.erase(list->images.begin() + i);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl);
    if (list == nullptr || cx == nullptr || cy == nullptr)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl);
    if (list == nullptr || cx < 1 || cy < 1 || cx > 4096 || cy > 4096)
        return FALSE;
    list->cx = cx;
    list->cy = cy;
    // The stored pixels fit the old size, so the images are dropped, even when the new size is the
    // same.
    list->images.clear();
    return TRUE;
}

// Returns the previous colour. CLR_NONE can mean a bad handle or simply that no background was
// set.
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl);
    if (list == nullptr)
        return CLR_NONE;
    COLORREF old = list->bk;
    list->bk = clrBk;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl);
    return list ? list->bk : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    Pixels pixels;
    int cx = 0, cy = 0;
    COLORREF bk = CLR_NONE;
    {
        // The image is copied under the lock and drawn without it, so other threads need not wait
        // for GDI and may change the list meanwhile.
        std::lock_guard lock(g_mutex);
        ImageList* list = find(himl);
        if (list == nullptr || hdcDst == nullptr || i < 0 || i >= int(list->images.size()))
            return FALSE;
        pixels = list->images[size_t(i)];
        cx = list->cx;
        cy = list->cy;
        bk = list->bk;
    }
    if (bk != CLR_NONE && !(fStyle & ILD_TRANSPARENT)) {
        RECT r{x, y, x + cx, y + cy};
        HBRUSH brush = CreateSolidBrush(bk);
        FillRect(hdcDst, &r, brush);
        DeleteObject(brush);
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr || bits == nullptr)
        return FALSE;
    // The section has cx * cy pixels in the same top-down layout, so the image is copied in one
    // piece.
    std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    HDC src = CreateCompatibleDC(hdcDst);
    HGDIOBJ old = SelectObject(src, dib);
    // Overall opacity multiplies each pixel's alpha: 128 is about half, 191 about three quarters.
    // ILD_BLEND50 wins if both flags are set.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE((fStyle & ILD_BLEND50) ? 128 : (fStyle & ILD_BLEND25) ? 191 : 255),
                        AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(hdcDst, x, y, cx, cy, src, 0, 0, cx, cy, blend);
    // A bitmap cannot be deleted while selected, so the old one is put back first.
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(dib);
    return ok;
}

// Makes a new list holding a copy of image i1, with the same size and flags but no background
// colour.
HIMAGELIST ImageList_Merge(HIMAGELIST himl1, int i1, HIMAGELIST, int, int, int)
{
    std::lock_guard lock(g_mutex);
    ImageList* list = find(himl1);
    if (list == nullptr || i1 < 0 || i1 >= int(list->images.size()))
        return nullptr;
    Pixels copy = list->images[size_t(i1)];
    // The mutex is already held, so ImageList_Create would deadlock here. Adding to the map does
    // not move the source list.
    HIMAGELIST h = createLocked(list->cx, list->cy, list->flags);
    if (h != nullptr)
        find(h)->images.push_back(std::move(copy));
    return h;
}

BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot)
{
    // Copied before the old drag ends: a bad index leaves that drag running, and the source may be
    // the old drag's own list. Both calls lock for themselves, so the lock is taken after them.
    HIMAGELIST copy = ImageList_Merge(himlTrack, iTrack, nullptr, 0, 0, 0);
    if (copy == nullptr)
        return FALSE;
    ImageList_EndDrag();
    std::lock_guard lock(g_mutex);
    g_drag = DragState{copy, {0, 0}, {dxHotspot, dyHotspot}, nullptr, false};
    return TRUE;
}

void ImageList_EndDrag()
{
    std::lock_guard lock(g_mutex);
    // Handles obtained earlier from ImageList_GetDragImage stop working here. Without a drag this
    // changes nothing.
    if (g_drag.list != nullptr)
        g_lists.erase(g_drag.list);
    g_drag = DragState{};
}

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y)
{
    std::lock_guard lock(g_mutex);
    if (g_drag.list == nullptr)
        return FALSE;
    g_drag.lock = hwndLock;
    g_drag.pos = POINT{x, y};
    g_drag.shown = true;
    return TRUE;
}

BOOL ImageList_DragLeave(HWND)
{
    std::lock_guard lock(g_mutex);
    // Position and image are kept, so the drag can enter another window; the result is TRUE even
    // when no drag is running.
    g_drag.shown = false;
    g_drag.lock = nullptr;
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    std::lock_guard lock(g_mutex);
    if (g_drag.list == nullptr)
        return FALSE;
    g_drag.pos = POINT{x, y};
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL fShow)
{
    std::lock_guard lock(g_mutex);
    if (g_drag.list == nullptr)
        return FALSE;
    // Changes visibility alone; unlike ImageList_DragLeave it keeps the lock window.
    g_drag.shown = fShow != FALSE;
    return TRUE;
}

// The list still belongs to the drag and lasts until ImageList_EndDrag or the next successful
// ImageList_BeginDrag, so the caller must not destroy it. Without a drag the result is null and
// both points are (0, 0).
HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot)
{
    std::lock_guard lock(g_mutex);
    if (ppt)
        *ppt = g_drag.pos;
    if (pptHotspot)
        *pptHotspot = g_drag.hotspot;
    return g_drag.list;
}
