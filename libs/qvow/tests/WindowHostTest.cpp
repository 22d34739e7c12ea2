// The window host painting a canvas into a window-sized back buffer.
#include "libs/qvow/host/WindowHost.h"

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/zoo/Creators.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <filesystem>

namespace {

using namespace qvo;

// Makes the host usable from a test: construction needs only the window, with null passed as the
// base's first argument, and the using lines open up the root object and the view context.
class TestHost : public host::BASE_host {
public:
    result32 final_construct(HWND window) { return BASE_host::final_construct(nullptr, window); }
    using BASE_host::root;
    using BASE_host::vctx;
};

class WindowHost : public qvow_test::ServersTest {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base's version of the same name, so the base's setup has to be
        // called explicitly. It runs first, and the graphics classes are added afterwards.
        ServersTest::SetUpTestSuite();
        ASSERT_TRUE(register_module(u"support_graphics",
                                    {CLSID_QVGraphics, CLSID_QVImageSource, CLSID_QVMetaFile, CLSID_QVSurface}));
    }
    void SetUp() override
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvowHostTestWindow";
        RegisterClassExW(&wc);
        // A popup without a frame has a client area as large as the window, so the host starts at
        // 200 by 120.
        m_window = CreateWindowExW(0, u"QvowHostTestWindow", u"", WS_POPUP, 0, 0, 200, 120, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(m_window);
    }
    void TearDown() override { DestroyWindow(m_window); }

    HWND m_window = nullptr;
};

TEST_F(WindowHost, PaintsTheCanvasAndGrowsItsBufferOnly)
{
    TPtr<I_entity> made = construct_entity<TestHost>(m_window);
    ASSERT_TRUE(made);
    // A plain pointer for the calls below; made holds the reference and must stay in scope as long
    // as h is used.
    auto* h = dynamic_cast<TestHost*>(made.get());
    RECT client{};
    GetClientRect(m_window, &client);
    EXPECT_EQ(h->buffer_size_for_testing().cx, client.right);

    T_com_ptr_0<IAttributeSet> red;
    CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(red.put()));
    red->SetAttribute(0x181, 0x0000FF);
    TPtr<I_the_object> rect = zoo::create_autoshape(h->vctx(), {20, 20, 80, 60}, 1,
                                                    TComPtr<IUnknown>(static_cast<IUnknown*>(red.get())));
    ASSERT_TRUE(rect);
    h->root()->insert(h->vctx(), query<I_base_object>(rect), -1);

    // Rendering goes to a bitmap of the test's own, the size of the window, so pixels can be read
    // without the window ever being shown.
    HBITMAP bitmap = CreateBitmap(200, 120, 1, 32, nullptr);
    HDC dc = GdiCreateSurfaceDC(bitmap);
    h->render(dc);
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "qvow-window-host.png";
    EXPECT_TRUE(GdiSaveDCPng(dc, png.string().c_str()));
    int red_pixels = 0, white_pixels = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // A COLORREF holds red in its low byte, then green, then blue. The limits accept
            // nearly pure red, and each comparison adds 0 or 1 to the count.
            red_pixels += (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40;
            white_pixels += c == RGB(255, 255, 255);
        }
    // Loose lower bounds instead of exact counts: the bitmap has 24000 pixels and the rectangle
    // spans 60 by 40 units, so edge smoothing does not matter.
    EXPECT_GT(red_pixels, 500);
    EXPECT_GT(white_pixels, 10000);
    // The DC goes first, because GDI does not delete a bitmap that is still selected into one.
    DeleteDC(dc);
    DeleteObject(bitmap);

    LRESULT r = 0;
    // Growing in one direction is enough for a new buffer, which takes the new size exactly: 300
    // wide, but only 100 high.
    h->wnd_proc(m_window, WM_SIZE, 0, MAKELPARAM(300, 100), &r);
    EXPECT_EQ(h->buffer_size_for_testing().cx, 300);
    EXPECT_EQ(h->buffer_size_for_testing().cy, 100);
    h->wnd_proc(m_window, WM_SIZE, 0, MAKELPARAM(50, 40), &r);
    EXPECT_EQ(h->buffer_size_for_testing().cx, 300); // shrinking keeps the buffer
    // Shut down while the window still exists; TearDown destroys it afterwards.
    h->shutdown();
}

} // namespace
