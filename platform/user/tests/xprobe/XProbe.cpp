// A small windowed program for the display tests: a frame with a child, each painting a fixed
// picture; it writes the headless paint of the frame as PNG, then reports on standard output,
// one line each, the messages a user's input gives until the frame is closed, and what the
// windows it opens on some keys were answered.
//   xprobe <title> <picture.png>
#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/user/Clipboard.h"
#include "platform/user/tests/xprobe/ProbePicture.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

namespace {

HWND g_frame = nullptr;
HWND g_child = nullptr;
bool g_marked = false;
std::string g_repainted; // where '#' writes the frame's picture
std::string g_picture;   // the frame's picture; the others' names begin with it
std::u16string g_title;

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string who(HWND h) { return h == g_child ? "child" : "frame"; }

std::string point(LPARAM lp) { return std::to_string(GET_X_LPARAM(lp)) + " " + std::to_string(GET_Y_LPARAM(lp)); }

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    const bool child = h == g_child;
    const bool other = h != g_child && h != g_frame;
    HBRUSH back = CreateSolidBrush(child ? RGB(40, 160, 60) : other ? RGB(200, 30, 120) : RGB(230, 220, 200));
    FillRect(dc, &rc, back);
    DeleteObject(back);
    if (!child && !other) {
        HBRUSH mark = CreateSolidBrush(g_marked ? RGB(200, 40, 40) : RGB(30, 60, 200));
        RECT box{200, 20, 280, 60};
        FillRect(dc, &box, mark);
        DeleteObject(mark);
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 20, 180, u"Orvanta on a display", 20);
    }
    EndPaint(h, &ps);
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_PAINT: paint(h); return 0;
    case WM_LBUTTONDOWN: say("lbuttondown " + who(h) + " " + point(lp)); return 0;
    case WM_LBUTTONUP: say("lbuttonup " + who(h) + " " + point(lp)); return 0;
    case WM_LBUTTONDBLCLK: say("lbuttondblclk " + who(h) + " " + point(lp)); return 0;
    case WM_RBUTTONDOWN: say("rbuttondown " + who(h) + " " + point(lp)); return 0;
    case WM_MOUSEWHEEL: say("mousewheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wp))); return 0;
    case WM_MOUSEHWHEEL: say("mousehwheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wp))); return 0;
    case WM_MOUSELEAVE: say("mouseleave " + who(h)); return 0;
    case WM_KEYDOWN: say("keydown " + std::to_string(wp)); return 0;
    case WM_KEYUP: say("keyup " + std::to_string(wp)); return 0;
    case WM_SYSKEYDOWN: say("syskeydown " + std::to_string(wp)); return 0;
    case WM_CHAR:
        say("char " + std::to_string(wp));
        if (wp == 'c' || wp == 'C') {
            // Copies a text that UTF-8 carries in more than one byte a character; 'C' one too
            // large for the display to carry at once.
            std::u16string text = u"Orvanta copy \u2713 caf\u00e9";
            if (wp == 'C')
                text = std::u16string(300000, u'\u00e9') + text;
            HANDLE mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
            if (auto* p = static_cast<char16_t*>(GlobalLock(mem))) {
                std::copy(text.c_str(), text.c_str() + text.size() + 1, p);
                GlobalUnlock(mem);
            }
            if (OpenClipboard(h) && EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, mem) && CloseClipboard())
                say("copied");
        }
        if (wp == 'a') { // which formats the clipboard offers
            std::string line = "available";
            for (const auto& [name, format] : {std::pair{"text", UINT(CF_TEXT)}, {"oemtext", UINT(CF_OEMTEXT)},
                                               {"unicode", UINT(CF_UNICODETEXT)}, {"dib", UINT(CF_DIB)},
                                               {"bitmap", UINT(CF_BITMAP)}, {"metafile", UINT(CF_ENHMETAFILE)}})
                if (IsClipboardFormatAvailable(format))
                    line += std::string(" ") + name;
            say(line);
        }
        if ((wp == 'v' || wp == 'V') && OpenClipboard(h)) {
            HANDLE mem = GetClipboardData(CF_UNICODETEXT);
            const auto* p = mem ? static_cast<const char16_t*>(GlobalLock(mem)) : nullptr;
            std::u16string got = p ? std::u16string(p) : std::u16string();
            if (wp == 'V') // its length and its end
                say("pasted " + std::to_string(got.size()) + " ending " + qvwin::ToUtf8(got.substr(got.size() - std::min<size_t>(got.size(), 12))));
            else
                say("pasted " + (p ? qvwin::ToUtf8(p) : std::string("nothing")));
            if (p)
                GlobalUnlock(mem);
            CloseClipboard();
        }
        if (wp == 'b' || wp == 'B') {
            // A picture: a small bitmap, or a DIB too large for the display to carry at once.
            const int* size = wp == 'b' ? qvtest::kSmallPicture : qvtest::kLargePicture;
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = size[0];
            bi.bmiHeader.biHeight = -size[1];
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            std::vector<uint32_t> bits(size_t(size[0]) * size_t(size[1]));
            for (int y = 0; y < size[1]; ++y)
                for (int x = 0; x < size[0]; ++x)
                    bits[size_t(y) * size_t(size[0]) + size_t(x)] = qvtest::pictureRgb(x, y);
            HANDLE data = nullptr;
            if (wp == 'b') {
                HDC dc = GetDC(nullptr);
                data = CreateDIBitmap(dc, &bi.bmiHeader, CBM_INIT, bits.data(), &bi, DIB_RGB_COLORS);
                ReleaseDC(nullptr, dc);
            } else {
                data = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + bits.size() * 4);
                if (auto* p = static_cast<char*>(GlobalLock(data))) {
                    std::memcpy(p, &bi.bmiHeader, sizeof(BITMAPINFOHEADER));
                    std::memcpy(p + sizeof(BITMAPINFOHEADER), bits.data(), bits.size() * 4);
                    GlobalUnlock(data);
                }
            }
            if (OpenClipboard(h) && EmptyClipboard() && SetClipboardData(wp == 'b' ? CF_BITMAP : CF_DIB, data) &&
                CloseClipboard())
                say("copied");
        }
        if (wp == 'f' || wp == 'F') {
            // A format of the suite's own, copied or pasted by its name.
            const UINT format = RegisterClipboardFormatW(qvtest::kProbeFormat);
            if (wp == 'f') {
                HANDLE mem = GlobalAlloc(GMEM_MOVEABLE, sizeof qvtest::kProbeFormatData);
                if (auto* p = static_cast<char*>(GlobalLock(mem))) {
                    std::memcpy(p, qvtest::kProbeFormatData, sizeof qvtest::kProbeFormatData);
                    GlobalUnlock(mem);
                }
                if (OpenClipboard(h) && EmptyClipboard() && SetClipboardData(format, mem) && CloseClipboard())
                    say("copied");
            } else if (OpenClipboard(h)) {
                HANDLE mem = GetClipboardData(format);
                const auto* p = mem ? static_cast<const unsigned char*>(GlobalLock(mem)) : nullptr;
                std::string hex;
                for (SIZE_T i = 0; p && i < GlobalSize(mem); ++i)
                    hex += "0123456789abcdef"[p[i] >> 4], hex += "0123456789abcdef"[p[i] & 15];
                if (p)
                    GlobalUnlock(mem);
                say("pasted format " + (p ? hex : std::string("nothing")));
                CloseClipboard();
            }
        }
        if (wp == 'e') {
            // An enhanced metafile of a rectangle.
            HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
            Rectangle(dc, 1, 2, 30, 40);
            HENHMETAFILE emf = CloseEnhMetaFile(dc);
            if (OpenClipboard(h) && EmptyClipboard() && SetClipboardData(CF_ENHMETAFILE, emf) && CloseClipboard())
                say("copied");
        }
        if (wp == 'E' && OpenClipboard(h)) {
            auto* emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
            say(emf ? "pasted metafile " + std::to_string(GetEnhMetaFileBits(emf, 0, nullptr)) : "pasted no metafile");
            CloseClipboard();
        }
        if (wp == 'j' && OpenClipboard(h)) {
            // The picture as a bitmap, its size and its pixels' sum.
            auto* bm = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
            BITMAP info{};
            if (bm && GetObjectW(bm, sizeof info, &info)) {
                BITMAPINFO bi{};
                bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
                bi.bmiHeader.biWidth = info.bmWidth;
                bi.bmiHeader.biHeight = -info.bmHeight;
                bi.bmiHeader.biPlanes = 1;
                bi.bmiHeader.biBitCount = 32;
                std::vector<uint32_t> bits(size_t(info.bmWidth) * size_t(info.bmHeight));
                HDC dc = CreateCompatibleDC(nullptr);
                GetDIBits(dc, bm, 0, UINT(info.bmHeight), bits.data(), &bi, DIB_RGB_COLORS);
                DeleteDC(dc);
                struct Ctx { const std::vector<uint32_t>* bits; int w; } ctx{&bits, info.bmWidth};
                const uint64_t sum = qvtest::pictureSum(info.bmWidth, info.bmHeight, [](int x, int y, const void* c) {
                    const auto* k = static_cast<const Ctx*>(c);
                    return (*k->bits)[size_t(y) * size_t(k->w) + size_t(x)] & 0xFFFFFFu;
                }, &ctx);
                const bool dib = GetClipboardData(CF_DIB) != nullptr;
                say(qvtest::pictureLine(info.bmWidth, info.bmHeight, sum) + (dib ? " dib" : " nodib"));
            } else {
                say("pasted no picture");
            }
            CloseClipboard();
        }
        if (wp == 'p' || wp == 'd') {
            // An owned pop-up (a menu's or a list's kind) or a dialog with a caption.
            const bool dialog = wp == 'd';
            const std::u16string name = (dialog ? u"dialog " : u"popup ") + g_title;
            RECT r{100, 100, 160, 140};
            if (dialog)
                AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION, FALSE, 0);
            HWND w = CreateWindowExW(0, u"XProbe", name.c_str(), WS_POPUP | (dialog ? WS_CAPTION : 0), r.left,
                                     r.top, r.right - r.left, r.bottom - r.top, g_frame, nullptr, nullptr, nullptr);
            ShowWindow(w, SW_SHOWNOACTIVATE);
            UpdateWindow(w);
            UserSaveWindowPng(w, (g_picture + (dialog ? ".dialog.png" : ".popup.png")).c_str());
            say(dialog ? "dialog shown" : "popup shown");
        }
        if (wp == 'm') {
            // A message box, modal to the frame, until the user answers it.
            const int answer = MessageBoxW(g_frame, u"Keep the probe's changes?", (u"question " + g_title).c_str(),
                                           MB_YESNOCANCEL | MB_ICONQUESTION);
            say("messagebox " + std::to_string(answer));
        }
        if (wp == 'x' || wp == 'n' || wp == 'r') {
            ShowWindow(g_frame, wp == 'x' ? SW_MAXIMIZE : wp == 'n' ? SW_MINIMIZE : SW_RESTORE);
            say("shown " + std::string(1, char(wp)));
        }
        if (wp == 'i') {
            // A 16 by 16 icon, opaque orange with a transparent left half, as the frame's icon.
            std::vector<DWORD> colour(16 * 16), mask(16 * 16, 0);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    colour[size_t(y * 16 + x)] = x < 8 ? 0 : 0xFFF08020;
            HBITMAP c = CreateBitmap(16, 16, 1, 32, colour.data()), m = CreateBitmap(16, 16, 1, 32, mask.data());
            ICONINFO info{TRUE, 0, 0, m, c};
            HICON icon = CreateIconIndirect(&info);
            DeleteObject(c);
            DeleteObject(m);
            SendMessageW(g_frame, WM_SETICON, 1 /* ICON_BIG */, reinterpret_cast<LPARAM>(icon));
            say(icon ? "icon set" : "no icon");
        }
        if (wp == 'g') {
            SetCapture(g_frame);
            say("captured");
        }
        if (wp == 't') {
            SetWindowTextW(g_frame, (u"Retitled \u2713 " + g_title).c_str());
            say("retitled");
        }
        if (wp == '#') {
            // Repaints the frame's mark in another colour, and writes what it paints headless.
            g_marked = !g_marked;
            RECT box{200, 20, 280, 60};
            InvalidateRect(g_frame, &box, TRUE);
            UserSaveWindowPng(g_frame, g_repainted.c_str());
            say("repainted");
        }
        return 0;
    case WM_DESTROYCLIPBOARD: say("destroyclipboard"); return 0;
    case WM_SYSCHAR: say("syschar " + std::to_string(wp)); return 0;
    case WM_DEADCHAR: say("deadchar " + std::to_string(wp)); return 0;
    case WM_SYSDEADCHAR: say("sysdeadchar " + std::to_string(wp)); return 0;
    case WM_ACTIVATE:
        say("activate " + std::to_string(LOWORD(wp)));
        break;
    case WM_SETFOCUS: say("setfocus " + who(h)); return 0;
    case WM_KILLFOCUS: say("killfocus " + who(h)); return 0;
    case WM_SIZE:
        if (h == g_frame) {
            say("size " + std::to_string(LOWORD(lp)) + " " + std::to_string(HIWORD(lp)));
            say("state " + std::to_string(wp) + " iconic " + std::to_string(IsIconic(h)) + " zoomed " +
                std::to_string(IsZoomed(h)));
        }
        return 0;
    case WM_CLOSE:
        say("close");
        DestroyWindow(h);
        return 0;
    case WM_DESTROY:
        if (h == g_frame)
            PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: xprobe <title> <picture.png>\n", stderr);
        return 2;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"XProbe";
    RegisterClassExW(&wc);
    std::u16string title;
    for (const char* p = argv[1]; *p; ++p)
        title += char16_t(static_cast<unsigned char>(*p));
    g_title = title;
    // The client area is 320 by 240 at (40, 30) of the screen.
    RECT outer{40, 30, 360, 270};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    g_frame = CreateWindowExW(0, u"XProbe", title.c_str(), WS_OVERLAPPEDWINDOW, outer.left, outer.top,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    g_child = CreateWindowExW(0, u"XProbe", u"", WS_CHILD | WS_VISIBLE, 50, 60, 100, 80, g_frame, nullptr, nullptr,
                              nullptr);
    if (!g_frame || !g_child) {
        std::fputs("xprobe: no window\n", stderr);
        return 1;
    }
    ShowWindow(g_frame, SW_SHOW);
    UpdateWindow(g_frame);
    g_picture = argv[2];
    g_repainted = g_picture + ".repainted.png";
    if (!UserSaveWindowPng(g_frame, argv[2])) {
        std::fputs("xprobe: cannot write the picture\n", stderr);
        return 1;
    }
    HDC screen = GetDC(nullptr);
    say("dpi " + std::to_string(GetDeviceCaps(screen, LOGPIXELSX)) + " " +
        std::to_string(GetDeviceCaps(screen, LOGPIXELSY)) + " icon " + std::to_string(GetSystemMetrics(SM_CXICON)));
    ReleaseDC(nullptr, screen);
    say(UserDisplayAvailable() ? "ready on a display" : "ready headless");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    say("quit");
    return int(msg.wParam);
}
