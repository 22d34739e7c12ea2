/*
 * Supplies GDI bitmap copies, masks and frames, along with message boxes, resource loading, a
 * resizable raw array and number text. RecolorRulerBitmap maps a bitmap's fixed greys to theme
 * colours pixel by pixel, then swaps in a fresh copy made by CaptureDCBitmap. The bitmap helpers
 * put a memory DC's old object back before a bitmap is deleted or handed over, because GDI does
 * not delete a bitmap that is still selected. ShowResMessageBox goes through ShowMessageBoxText,
 * which then runs the waiting messages. GrowHeapArray takes its memory from realloc, so
 * FreeHeapArray gives it back with free.
 */
#include "apps/qvwrite/frames/DrawHelpers.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "support/qvtool/look/PaintManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// A COLORREF is 0x00BBGGRR, so blue sits in the high byte.
constexpr COLORREF kBlue = 0xFF0000, kGreen = 0x00FF00, kRed = 0x0000FF;
// The top byte is set, so no colour built by RGB() can equal this mark.
constexpr COLORREF kNoColour = 0x80000000;
} // namespace

RulerColours CurrentRulerColours()
{
    CXTPPaintManager* pm = XTPPaintManager();
    return {pm->GetXtremeColor(51), pm->GetXtremeColor(52), pm->GetXtremeColor(31), ::GetSysColor(COLOR_3DDKSHADOW),
            ::GetSysColor(COLOR_3DFACE)};
}

COLORREF RecolorRulerBitmap(CBitmap& bitmap) { return RecolorRulerBitmap(bitmap, CurrentRulerColours()); }

COLORREF RecolorRulerBitmap(CBitmap& bitmap, const RulerColours& c)
{
    // The key colour: the first of blue, green, red (blue again, unless the face is blue)
    // that clashes with none of the colours the bitmap is drawn in.
    COLORREF key = kBlue;
    auto clashes = [&](COLORREF k) { return k == c.bar51 || k == c.bar52 || k == c.bar31 || k == c.darkShadow; };
    const COLORREF next[3] = {kGreen, kRed, c.face == kBlue ? kRed : kBlue};
    // Each step tests the present key and moves on if it clashes. If blue and green clash but red
    // does not, i stops at 2 with red. The last candidate is taken without a further test.
    for (int i = 0; i < 3 && clashes(key); ++i)
        key = next[i];
    BITMAP info{};
    if (bitmap.m_hObject == nullptr || !bitmap.GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return key;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return key;
    CBitmap* old = dc.SelectObject(&bitmap);
    for (int y = 0; y < info.bmHeight; ++y) {
        for (int x = 0; x < info.bmWidth; ++x) {
            COLORREF p = dc.GetPixel(x, y);
            // Blue marks the transparent pixels in the source bitmap, so they must follow the key
            // when it is another colour.
            if (p == kBlue && key != kBlue)
                p = key;
            // Each pixel is read, mapped and written once, so a theme colour that happens to equal
            // one of these source greys is not mapped a second time.
            switch (p) {
            case 0xC0C0C0:
                p = c.bar51;
                break;
            case 0x808080:
                p = c.bar52;
                break;
            case 0xFFFFFF:
                p = c.bar31;
                break;
            case 0x000000:
                p = c.darkShadow;
                break;
            default:
                break;
            }
            dc.SetPixelV(x, y, p);
        }
    }
    // Taken while the bitmap is still selected, because the copy's colour format follows the
    // bitmap in the DC. If the copy fails, the caller keeps the original bitmap, already
    // recoloured in place.
    HBITMAP copy = CaptureDCBitmap(&dc, 0, 0, info.bmWidth, info.bmHeight);
    dc.SelectObject(old);
    if (copy != nullptr) {
        bitmap.DeleteObject();
        bitmap.Attach(copy);
    }
    return key;
}

HBITMAP CaptureDCBitmap(CDC* pDC, int x, int y, int cx, int cy)
{
    CDC mem;
    CBitmap bitmap;
    if (!mem.CreateCompatibleDC(pDC) || !bitmap.CreateCompatibleBitmap(pDC, cx, cy))
        return nullptr;
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.BitBlt(0, 0, cx, cy, pDC, x, y, SRCCOPY);
    mem.SelectObject(old);
    // Detach gives up ownership; otherwise the CBitmap destructor would delete the handle being
    // returned.
    return static_cast<HBITMAP>(bitmap.Detach());
}

void BlitBitmap(CBitmap* pBitmap, CDC* pDC, int x, int y)
{
    BITMAP info{};
    CDC mem;
    if (pBitmap == nullptr || !pBitmap->GetBitmap(&info) || !mem.CreateCompatibleDC(pDC))
        return;
    CBitmap* old = mem.SelectObject(pBitmap);
    // The stretch mode matters only if the two DCs' mappings make the copy scale; the caller's
    // mode is put back afterwards.
    const int mode = pDC->SetStretchBltMode(COLORONCOLOR);
    pDC->BitBlt(x, y, info.bmWidth, info.bmHeight, &mem, 0, 0, SRCCOPY);
    pDC->SetStretchBltMode(mode);
    mem.SelectObject(old);
}

void DrawTransparentBitmap(CBitmap* pBitmap, CDC* pDC, int x, int y, COLORREF crTransparent)
{
    BITMAP info{};
    if (pBitmap == nullptr || !pBitmap->GetBitmap(&info))
        return;
    CDC source, copyDC, maskDC;
    if (!source.CreateCompatibleDC(pDC) || !copyDC.CreateCompatibleDC(pDC) || !maskDC.CreateCompatibleDC(pDC))
        return;
    const int cx = info.bmWidth, cy = info.bmHeight;
    CBitmap copy, mask;
    if (!copy.CreateCompatibleBitmap(pDC, cx, cy) || !mask.CreateBitmap(cx, cy, 1, 1, nullptr))
        return;
    CBitmap* oldSource = source.SelectObject(pBitmap);
    CBitmap* oldCopy = copyDC.SelectObject(&copy);
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    copyDC.SetMapMode(pDC->GetMapMode());
    copyDC.BitBlt(0, 0, cx, cy, &source, 0, 0, SRCCOPY);
    // Transparent pixels become 1 in the mask.
    copyDC.SetBkColor(crTransparent);
    // Copying colour to one bit per pixel gives 1 where the source equals its background colour
    // and 0 elsewhere, so the background colour must be set first.
    maskDC.BitBlt(0, 0, cx, cy, &copyDC, 0, 0, SRCCOPY);
    pDC->SetBkColor(RGB(255, 255, 255));
    // Going back to colour, 1 bits take the background colour and 0 bits the text colour. With
    // white and black, the AND keeps the destination under transparent pixels and blackens the
    // rest.
    pDC->BitBlt(x, y, cx, cy, &maskDC, 0, 0, SRCAND);
    copyDC.SetBkColor(RGB(255, 255, 255));
    copyDC.BitBlt(0, 0, cx, cy, &maskDC, 0, 0, 0x220326);
    // The OR fills the blackened shape with the image. It leaves the transparent pixels alone only
    // because the copy is black there by now.
    pDC->BitBlt(x, y, cx, cy, &copyDC, 0, 0, SRCPAINT);
    source.SelectObject(oldSource);
    copyDC.SelectObject(oldCopy);
    maskDC.SelectObject(oldMask);
}

void DrawFrame3D(CDC* pDC, int x, int y, int cx, int cy, const COLORREF colours[3])
{
    const int mode = pDC->SetROP2(R2_COPYPEN);
    // LineTo leaves out its end point, hence the y - 1 and y + cy below. For x 10, y 20, cx 5, cy
    // 4, right is 14 and bottom 23; the shadow line runs up to y 20 and the highlight down to y
    // 23.
    const int right = x + cx - 1, bottom = y + cy - 1;
    if (colours[0] != kNoColour) {
        CPen pen(PS_SOLID, 1, colours[0]);
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(x, bottom);
        pDC->LineTo(right, bottom);
        pDC->LineTo(right, y - 1);
        pDC->SelectObject(old);
    }
    // Drawn after the shadow, so the highlight wins the two corners they share, top right and
    // bottom left.
    if (colours[2] != kNoColour) {
        CPen pen(PS_SOLID, 1, colours[2]);
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(right, y);
        pDC->LineTo(x, y);
        pDC->LineTo(x, y + cy);
        pDC->SelectObject(old);
    }
    if (colours[1] != kNoColour)
        pDC->FillSolidRect(x + 1, y + 1, right - x - 1, bottom - y - 1, colours[1]);
    pDC->SetROP2(mode);
}

CFont* CreateSmallFont()
{
    auto* font = new CFont;
    font->CreateFont(10, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 5, 0, u"Small Fonts");
    return font;
}

void PumpWaitingMessages()
{
    MSG msg;
    // Handlers run inside this call, so a caller's state may have changed when it returns.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

int ShowMessageBoxText(LPCTSTR lpszText)
{
    const int result = AfxMessageBox(lpszText, MB_OK, 0);
    PumpWaitingMessages();
    return result;
}

int ShowResMessageBox(UINT nID)
{
    CString text;
    text.LoadString(nID);
    return ShowMessageBoxText(text);
}

CString* LoadResString(UINT nID)
{
    auto* text = new CString;
    text->LoadString(nID);
    return text;
}

BOOL LoadResBitmap(CGdiObject& object, UINT nID)
{
    // Finds the module that holds the bitmap, which need not be the executable.
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nID), RT_BITMAP);
    HBITMAP hBitmap = ::LoadBitmapW(hInst, MAKEINTRESOURCE(nID));
    return hBitmap != nullptr && object.Attach(hBitmap);
}

void* GrowHeapArray(int nCount, int nElementSize, void* pMemory, int* pnElements, int nIndex, BOOL bRealloc)
{
    const int n = *pnElements;
    // An index equal to the count is allowed and appends. A removal must end within the array:
    // with 5 elements, removing 2 at index 3 passes, removing 3 there does not.
    if (nCount == 0 || nElementSize <= 0 || nIndex < 0 || nIndex > n || (nCount < 0 && nIndex - nCount > n))
        return pMemory;
    const size_t size = size_t(nElementSize);
    auto* bytes = static_cast<BYTE*>(pMemory);
    if (nCount > 0) {
        if (bRealloc) {
            // Inserting 1 element of 2 bytes at index 1 of 4 asks for 11 bytes, moves 6 bytes from
            // offset 2 to 4 and clears bytes 2 and 3. A null block with count 0 is simply
            // allocated. Without bRealloc the block must already have the room.
            const size_t newSize = size * size_t(n + nCount) + 1;
            auto* grown = static_cast<BYTE*>(std::realloc(bytes, newSize));
            if (grown == nullptr) {
                ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return pMemory;
            }
            bytes = grown;
            bytes[newSize - 1] = 0;
        }
        // Elements are moved as raw bytes and new ones start as zeros, so the element type must
        // bear both without constructors.
        std::memmove(bytes + size * size_t(nIndex + nCount), bytes + size * size_t(nIndex), size * size_t(n - nIndex));
        std::memset(bytes + size * size_t(nIndex), 0, size * size_t(nCount));
    } else {
        const int removed = -nCount;
        std::memmove(bytes + size * size_t(nIndex), bytes + size * size_t(nIndex + removed),
                     size * size_t(n - nIndex - removed));
        if (bRealloc) {
            // The extra byte keeps the size above zero, so removing the last element still leaves
            // a real block.
            if (auto* shrunk = static_cast<BYTE*>(std::realloc(bytes, size * size_t(n - removed) + 1)))
                bytes = shrunk; // a failed shrink keeps the larger block, which stays valid
        }
    }
    *pnElements = n + nCount;
    return bytes;
}

void FreeHeapArray(void* pMemory) { std::free(pMemory); }

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. The result must fit an int.
int RoundToInt(double x) { return int(std::floor(x + 0.5)); }

void TrimNumberZeros(CString& text)
{
    if (text.Find(u'.') < 0)
        return;
    int end = text.GetLength();
    while (end > 0) {
        const char16_t c = text[end - 1];
        if (c == u'0') {
            --end;
            continue;
        }
        if (c == u'.') {
            --end;
            if (end == 0) {
                text = u"0";
                return;
            }
        }
        // Stops at the first character that is kept, and also right after dropping the point, so
        // "10.0" becomes "10" and not "1".
        break;
    }
    text = text.Left(end);
}
