// Picture statics: an icon or bitmap named in the static's text, or given by STM_SETIMAGE and
// STM_SETICON, shows in the static's picture where Windows puts it; STM_GETIMAGE and STM_GETICON
// answer what it holds.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserResource.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

// A window of the given size and the statics made on it; its picture as a display shows it.
class StaticPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxRegisterControlClasses());
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = u"StaticPictureHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassW(&wc);
        m_host = CreateWindowExW(0, u"StaticPictureHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
    }
    void TearDown() override
    {
        if (m_host)
            DestroyWindow(m_host);
        release();
    }
    HWND make(const char16_t* text, DWORD style, RECT r)
    {
        return CreateWindowExW(0, u"Static", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, m_host, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    // The window's picture, painted and composed as a display shows it.
    HDC picture(HWND window)
    {
        release();
        m_path = fs::temp_directory_path() / ("statics-" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(UserSaveWindowPng(window, m_path.c_str()));
        m_picture = GdiLoadBitmapPng(m_path.c_str());
        m_dc = CreateCompatibleDC(nullptr);
        SelectObject(m_dc, m_picture);
        return m_dc;
    }
    void release()
    {
        if (m_dc)
            DeleteDC(m_dc);
        if (m_picture)
            DeleteObject(m_picture);
        m_dc = nullptr;
        m_picture = nullptr;
        std::error_code ec;
        fs::remove(m_path, ec);
    }
    static RECT placeOf(HWND h)
    {
        RECT r{};
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static COLORREF at(HDC dc, int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; }

    HWND m_host = nullptr;
    fs::path m_path;
    HBITMAP m_picture = nullptr;
    HDC m_dc = nullptr;
};

// A top-down 32-bit bitmap of one colour (0xRRGGBB).
HBITMAP Solid(int cx, int cy, DWORD rgb)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bm && bits)
        std::fill_n(static_cast<DWORD*>(bits), size_t(cx) * size_t(cy), 0xFF000000u | rgb);
    return bm;
}

TEST_F(StaticPicture, AnIconNamedInTheTextShowsAndTheStaticTakesItsSize)
{
    // The icon: 16 pixels, red then green halves, its top two rows clear.
    HWND icon = make(u"#400", SS_ICON, {10, 10, 60, 60});
    ASSERT_NE(icon, nullptr);
    auto held = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0)), held);
    EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "an icon static holds no bitmap";
    const RECT r = placeOf(icon);
    EXPECT_EQ(r.right - r.left, 16);
    EXPECT_EQ(r.bottom - r.top, 16);
    HDC dc = picture(m_host);
    const COLORREF face = at(dc, 100, 90);
    EXPECT_EQ(at(dc, 12, 15), kRed);
    EXPECT_EQ(at(dc, 22, 25), kGreen);
    EXPECT_EQ(at(dc, 12, 10), face) << "the icon's clear rows show the face";
    EXPECT_EQ(at(dc, 27, 15), face) << "nothing beyond the icon";
}

TEST_F(StaticPicture, ABitmapNamedInADialogTemplateShows)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(400u));
    HWND bitmap = ::GetDlgItem(dlg.m_hWnd, 402), icon = ::GetDlgItem(dlg.m_hWnd, 401);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(SendMessageW(bitmap, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    ASSERT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
    const RECT b = placeOf(bitmap);
    EXPECT_EQ(b.right - b.left, 8);
    EXPECT_EQ(b.bottom - b.top, 6);
    dlg.ShowWindow(SW_SHOW);
    HDC dc = picture(dlg.m_hWnd);
    EXPECT_EQ(at(dc, b.left + 1, b.top + 1), kBlue);
    EXPECT_EQ(at(dc, b.left + 6, b.top + 4), kYellow);
    const RECT i = placeOf(icon);
    EXPECT_EQ(at(dc, i.left + 2, i.top + 8), kRed);
    dlg.DestroyWindow();
}

TEST_F(StaticPicture, SetImageTakesAPictureOfTheStaticsOwnKindAndAnswersThePreviousOne)
{
    HWND bitmaps = make(u"", SS_BITMAP, {0, 0, 40, 40});
    HBITMAP blue = Solid(6, 4, 0x0000FF), green = Solid(3, 3, 0x00FF00);
    EXPECT_EQ(SendMessageW(bitmaps, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(blue)), 0);
    EXPECT_EQ(SendMessageW(bitmaps, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(green)), LPARAM(blue));
    EXPECT_EQ(SendMessageW(bitmaps, STM_GETIMAGE, IMAGE_BITMAP, 0), LPARAM(green));
    // Another kind of image, or an icon message, leaves the bitmap alone.
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(400));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(SendMessageW(bitmaps, STM_SETIMAGE, IMAGE_ICON, LPARAM(icon)), 0);
    EXPECT_EQ(SendMessageW(bitmaps, STM_SETICON, WPARAM(icon), 0), 0);
    EXPECT_EQ(SendMessageW(bitmaps, STM_GETIMAGE, IMAGE_BITMAP, 0), LPARAM(green));
    EXPECT_EQ(SendMessageW(bitmaps, STM_GETICON, 0, 0), 0);
    // A text static holds no picture.
    HWND text = make(u"Text", SS_LEFT, {100, 0, 150, 20});
    EXPECT_EQ(SendMessageW(text, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(blue)), 0);
    EXPECT_EQ(SendMessageW(text, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);

    HWND iconStatic = make(u"", SS_ICON, {60, 0, 100, 40});
    EXPECT_EQ(SendMessageW(iconStatic, STM_SETICON, WPARAM(icon), 0), 0);
    EXPECT_EQ(SendMessageW(iconStatic, STM_SETIMAGE, IMAGE_ICON, 0), LPARAM(icon));
    EXPECT_EQ(SendMessageW(iconStatic, STM_GETICON, 0, 0), 0) << "the icon was taken away";

    HDC dc = picture(m_host);
    EXPECT_EQ(at(dc, 2, 2), kGreen) << "the last bitmap set shows";
    EXPECT_NE(at(dc, 4, 2), kBlue);
    DestroyWindow(bitmaps);
    DestroyWindow(text);
    DeleteObject(blue);
    DeleteObject(green);
}

TEST_F(StaticPicture, CentreImageCentresAndRealSizeControlStretches)
{
    struct Case {
        DWORD style;
        RECT place;     // given; the static keeps it
        POINT inside;   // host pixels the picture covers
        POINT outside;  // and one it leaves to the face
    };
    const Case cases[] = {
        {SS_CENTERIMAGE, {0, 0, 40, 40}, {18, 18}, {5, 5}},      // a 6 x 4 picture in the middle
        {SS_REALSIZECONTROL, {0, 0, 40, 40}, {38, 38}, {41, 41}}, // spread over the whole static
        {SS_REALSIZEIMAGE, {0, 0, 40, 40}, {5, 3}, {7, 5}},       // at the top left in its own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND h = make(u"", SS_BITMAP | c.style, c.place);
        HBITMAP blue = Solid(6, 4, 0x0000FF);
        SendMessageW(h, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(blue));
        const RECT r = placeOf(h);
        EXPECT_EQ(r.right - r.left, 40);
        EXPECT_EQ(r.bottom - r.top, 40);
        HDC dc = picture(m_host);
        EXPECT_EQ(at(dc, c.inside.x, c.inside.y), kBlue);
        EXPECT_NE(at(dc, c.outside.x, c.outside.y), kBlue);
        DestroyWindow(h);
        DeleteObject(blue);
    }
}

} // namespace
