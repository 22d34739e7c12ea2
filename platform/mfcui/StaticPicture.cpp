#include "platform/mfcui/internal/StaticPicture.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/UserResource.h"
#include "platform/win/Resource.h"

#include <mutex>
#include <unordered_map>

namespace {

constexpr UINT kNoPicture = ~0u; // the image type of statics without a picture (IMAGE_BITMAP is 0)

struct Picture {
    UINT type = kNoPicture; // IMAGE_ICON, IMAGE_BITMAP or IMAGE_ENHMETAFILE
    HANDLE image = nullptr;
};

std::mutex g_mutex;
std::unordered_map<HWND, Picture> g_pictures;

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

// The image type a static of this style holds.
UINT typeOf(DWORD style)
{
    switch (style & SS_TYPEMASK) {
    case SS_ICON: return IMAGE_ICON;
    case SS_BITMAP: return IMAGE_BITMAP;
    case SS_ENHMETAFILE: return IMAGE_ENHMETAFILE;
    }
    return kNoPicture;
}

Picture pictureOf(HWND h)
{
    std::lock_guard lock(g_mutex);
    auto it = g_pictures.find(h);
    return it == g_pictures.end() ? Picture{} : it->second;
}

SIZE imageSize(const Picture& p)
{
    SIZE size{};
    if (p.type == IMAGE_ICON) {
        ICONINFO info{};
        if (GetIconInfo(static_cast<HICON>(p.image), &info)) {
            BITMAP bm{};
            if (GetObjectW(info.hbmColor, sizeof bm, &bm) == int(sizeof bm))
                size = SIZE{bm.bmWidth, bm.bmHeight};
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
    } else if (p.type == IMAGE_BITMAP) {
        BITMAP bm{};
        if (GetObjectW(p.image, sizeof bm, &bm) == int(sizeof bm))
            size = SIZE{bm.bmWidth, bm.bmHeight};
    }
    return size;
}

// Keeps the image and shows it; the previous one is answered.
HANDLE setPicture(HWND h, UINT type, HANDLE image)
{
    HANDLE old = nullptr;
    {
        std::lock_guard lock(g_mutex);
        Picture& p = g_pictures[h];
        old = p.image;
        p = Picture{type, image};
    }
    const DWORD style = styleOf(h);
    if (image && type != IMAGE_ENHMETAFILE && !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL | SS_REALSIZEIMAGE))) {
        const SIZE size = imageSize(Picture{type, image});
        if (size.cx > 0 && size.cy > 0)
            SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(h, nullptr, TRUE);
    return old;
}

// The picture a dialog template names in the static's text: a resource of the creating module,
// else of the modules AfxFindResourceHandle searches.
HANDLE loadNamed(const CREATESTRUCTW& cs, UINT type)
{
    if (!cs.lpszName || !*cs.lpszName || (type != IMAGE_ICON && type != IMAGE_BITMAP))
        return nullptr;
    LPCWSTR rt = type == IMAGE_ICON ? RT_GROUP_ICON : RT_BITMAP;
    HINSTANCE module = cs.hInstance && FindResourceW(cs.hInstance, cs.lpszName, rt)
                           ? cs.hInstance
                           : AfxFindResourceHandle(cs.lpszName, rt);
    if (type == IMAGE_ICON)
        return LoadIconW(module, cs.lpszName);
    return LoadBitmapW(module, cs.lpszName);
}

} // namespace

namespace qvmfc {

bool StaticPictureMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const UINT type = typeOf(styleOf(h));
    switch (msg) {
    case WM_CREATE:
        if (const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam); cs && type != kNoPicture)
            if (HANDLE image = loadNamed(*cs, type))
                setPicture(h, type, image);
        return false;
    case WM_NCDESTROY: {
        std::lock_guard lock(g_mutex);
        g_pictures.erase(h);
        return false;
    }
    case STM_SETICON:
        result = type == IMAGE_ICON ? LRESULT(setPicture(h, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam))) : 0;
        return true;
    case STM_GETICON:
        result = type == IMAGE_ICON ? LRESULT(pictureOf(h).image) : 0;
        return true;
    case STM_SETIMAGE: {
        // A cursor is shown as an icon is.
        const UINT given = wParam == IMAGE_CURSOR ? IMAGE_ICON : UINT(wParam);
        result = type != kNoPicture && given == type ? LRESULT(setPicture(h, type, reinterpret_cast<HANDLE>(lParam))) : 0;
        return true;
    }
    case STM_GETIMAGE: {
        const UINT asked = wParam == IMAGE_CURSOR ? IMAGE_ICON : UINT(wParam);
        result = type != kNoPicture && asked == type ? LRESULT(pictureOf(h).image) : 0;
        return true;
    }
    }
    return false;
}

bool PaintStaticPicture(HWND h, HDC dc, const RECT& rc)
{
    const DWORD style = styleOf(h);
    const UINT type = typeOf(style);
    if (type == kNoPicture)
        return false;
    const Picture p = pictureOf(h);
    if (!p.image || p.type != type)
        return true;
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    if (type == IMAGE_ENHMETAFILE) {
        PlayEnhMetaFile(dc, static_cast<HENHMETAFILE>(p.image), &rc);
        return true;
    }
    const SIZE size = imageSize(p);
    if (size.cx <= 0 || size.cy <= 0)
        return true;
    RECT to{rc.left, rc.top, rc.left + size.cx, rc.top + size.cy};
    if (style & SS_REALSIZECONTROL) {
        to = rc;
    } else if (style & SS_CENTERIMAGE) {
        to.left = rc.left + (width - size.cx) / 2;
        to.top = rc.top + (height - size.cy) / 2;
        to.right = to.left + size.cx;
        to.bottom = to.top + size.cy;
    }
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    if (type == IMAGE_ICON) {
        DrawIconEx(dc, to.left, to.top, static_cast<HICON>(p.image), to.right - to.left, to.bottom - to.top, 0,
                   nullptr, DI_NORMAL);
    } else {
        HDC src = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(src, p.image);
        StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, src, 0, 0, size.cx, size.cy, SRCCOPY);
        SelectObject(src, old);
        DeleteDC(src);
    }
    RestoreDC(dc, saved);
    return true;
}

} // namespace qvmfc
