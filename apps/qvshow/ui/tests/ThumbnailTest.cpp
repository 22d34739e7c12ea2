#include "apps/qvshow/ui/ThumbnailRenderer.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace {

// Slides filled with a colour each, with the graphics component registered in process.
class Thumbnails : public qvshowtest::ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        s_graphics = LoadLibraryW(u"support_graphics");
        if (!s_graphics)
            s_graphics = LoadLibraryW(u"libsupport_graphics.so");
        if (!s_graphics)
            return;
        auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(s_graphics, "DllGetClassObject"));
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            factory->Release();
        }
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        if (!s_graphics)
            GTEST_SKIP() << "the graphics component is not built";
    }
    static DWORD Colour(int n) { return DWORD(RGB(30 * n % 256, 200 - 10 * n, 90 + 7 * n)); }
    static Doc MakeDoc(int count)
    {
        Doc doc = NewDoc();
        while (doc->Slides()->GetCount() < count)
            doc->NewSlideCommand();
        for (int n = 1; n <= count; ++n) {
            CPRectF box{0, 0, 720, 540};
            CPSlideObject* fill = doc->Slides()->GetAt(n - 1)->NewObject(1, &box);
            fill->SetAttribute(443, 1);
            fill->SetAttribute(385, LONG_PTR(Colour(n)));
            fill->SetAttribute(508, 0);
        }
        return doc;
    }
    static int IdOf(CPDoc* doc, int n) { return doc->Slides()->GetAt(n - 1)->GetId(); }
    static DWORD Rgb(COLORREF c) { return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c); }
    static inline HMODULE s_graphics = nullptr;
};

} // namespace

TEST_F(Thumbnails, SizesFollowTheSlideTheModeAndTheZoom)
{
    Doc doc = MakeDoc(1);
    CPThumbnailRenderer r;
    ASSERT_TRUE(r.Create(nullptr));
    r.SetDocument(doc.get());
    r.Layout();
    EXPECT_EQ(r.ItemSize().cx, 175);
    EXPECT_EQ(r.ItemSize().cy, 126);
    EXPECT_EQ(r.InnerSize().cx, 165);
    EXPECT_EQ(r.InnerSize().cy, 116);
    POINT centre{360, 270};
    r.SlideToThumbPoint(centre);
    EXPECT_NEAR(centre.x, 82, 1);
    EXPECT_NEAR(centre.y, 58, 1);
    r.ThumbToSlidePoint(centre);
    EXPECT_NEAR(centre.x, 360, 5);
    // The zoom is kept in 0.2-1 (each change starts a render that waits for a document).
    for (const auto& [asked, kept] : {std::pair{0.05f, 0.2f}, std::pair{3.0f, 1.0f}, std::pair{0.5f, 0.5f}}) {
        r.SetZoom(asked);
        EXPECT_EQ(r.GetZoom(), kept);
    }
    r.WaitForWorker();
    r.SetClientWidth(300);
    r.SetPaneMode();
    r.Layout();
    EXPECT_EQ(r.ItemSize().cx, 280);
    EXPECT_EQ(r.ItemSize().cy, 210);
}

TEST_F(Thumbnails, ARenderAskedBeforeTheDocumentWaitsForIt)
{
    Doc doc = MakeDoc(3);
    CPThumbnailRenderer r;
    ASSERT_TRUE(r.Create(nullptr));
    r.SetDocument(doc.get());
    r.StartRender(true);
    r.StartRender(true);
    r.WaitForWorker();
    EXPECT_EQ(r.DeferredCount(), 3);
    EXPECT_FALSE(r.HasThumbnail(IdOf(doc.get(), 1)));
    r.ReleaseDeferredRenders();
    r.WaitForWorker();
    EXPECT_EQ(r.DeferredCount(), 0);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(r.HasThumbnail(IdOf(doc.get(), n)));
        EXPECT_EQ(r.ThumbnailPixel(IdOf(doc.get(), n), 80, 50), Rgb(Colour(n))) << n;
    }
    // Without a request meanwhile, releasing starts nothing.
    r.ReleaseDeferredRenders();
    EXPECT_EQ(r.DeferredCount(), 0);
}

TEST_F(Thumbnails, ASecondRenderStopsTheFirstBeforeItsNextSlide)
{
    Doc doc = MakeDoc(4);
    CPThumbnailRenderer r;
    ASSERT_TRUE(r.Create(nullptr));
    r.SetDocument(doc.get());
    r.ReleaseDeferredRenders();
    std::atomic<int> firstRunSlides{0}, secondRunSlides{0};
    std::atomic<bool> firstStarted{false};
    r.SetRenderHookForTesting([&](int run, int) {
        if (run == 1) {
            ++firstRunSlides;
            firstStarted = true;
            // Holds the first run until the second start signals it to stop.
            while (!CPThumbnailRenderer::StopSignalledForTesting())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            ++secondRunSlides;
        }
    });
    r.StartRender(true);
    while (!firstStarted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    r.StartRender(true);
    r.WaitForWorker();
    EXPECT_EQ(firstRunSlides.load(), 1);
    EXPECT_EQ(secondRunSlides.load(), 4);
    r.SetRenderHookForTesting(nullptr);
}

namespace {

// The threads of this process now, by id.
std::set<long> Threads()
{
    std::set<long> ids;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec))
        ids.insert(std::atol(e.path().filename().c_str()));
    return ids;
}

} // namespace

// A pane told many widths in a row (a frame resized by the pointer, or by a storm of events)
// asks a render for each: one worker serves them all, the newest layout wins, and a thumbnail
// is never wider than the screen shows.
TEST_F(Thumbnails, RendersAskedInARowShareOneWorkerAndTheNewestLayoutWins)
{
    Doc doc = MakeDoc(3);
    CPThumbnailRenderer r;
    ASSERT_TRUE(r.Create(nullptr));
    r.SetDocument(doc.get());
    r.SetPaneMode();
    r.ReleaseDeferredRenders();
    r.WaitForWorker();
    const std::set<long> before = Threads();
    std::set<long> seen = before;
    for (int i = 0; i < 400; ++i) {
        r.SetClientWidth(200 + i);
        r.StartRender(true);
        const std::set<long> now = Threads();
        seen.insert(now.begin(), now.end());
    }
    r.WaitForWorker();
    EXPECT_LE(seen.size(), before.size() + 1) << "a thread a request";
    EXPECT_EQ(r.InnerSize().cx, 200 + 399 - 20 - 10);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(r.HasThumbnail(IdOf(doc.get(), n))) << n;
        EXPECT_EQ(r.ThumbnailPixel(IdOf(doc.get(), n), r.InnerSize().cx - 1, 0), Rgb(Colour(n))) << n;
    }
    r.SetClientWidth(32767);
    r.StartRender(true);
    r.WaitForWorker();
    EXPECT_EQ(r.InnerSize().cx, GetSystemMetrics(SM_CXSCREEN) - 20 - 10) << "wider than the screen";
}

TEST_F(Thumbnails, ListAndGridPictures)
{
    Doc doc = MakeDoc(6);
    CPThumbnailRenderer r;
    ASSERT_TRUE(r.Create(nullptr));
    r.SetDocument(doc.get());
    r.ReleaseDeferredRenders();
    r.StartRender(false);
    // A grid of three columns and a list of one, drawn from the cache into a page.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP page = CreateCompatibleBitmap(screen, 600, 300);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, page);
    RECT all{0, 0, 600, 300};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const SIZE item = r.ItemSize(), inner = r.InnerSize();
    for (int n = 1; n <= 6; ++n) {
        const int col = (n - 1) % 3, row = (n - 1) / 3;
        RECT cell{col * (item.cx + 14) + 5, row * (item.cy + 20) + 5, 0, 0};
        cell.right = cell.left + inner.cx;
        cell.bottom = cell.top + inner.cy;
        EXPECT_TRUE(r.DrawThumbnail(dc, IdOf(doc.get(), n), cell));
        if (n == 5) {
            EXPECT_EQ(GetPixel(dc, cell.left + 10, cell.top + 10), COLORREF(Colour(5)));
        }
    }
    EXPECT_FALSE(r.DrawThumbnail(dc, 987654, all));
    SelectObject(dc, old);
    DeleteObject(page);
    DeleteDC(dc);
}

// A thumbnail is the slide made smaller, its text too: the height of a text's letters follows
// the thumbnail's size.
TEST_F(Thumbnails, TextShrinksWithTheThumbnail)
{
    Doc doc = NewDoc();
    CPRectF box{40, 40, 680, 300};
    CPSlideObject* title = doc->Slides()->GetAt(0)->NewObject(202, &box);
    ASSERT_NE(title->GetText(), nullptr);
    title->GetText()->StoreText(u"HHHH");
    // The rows of the thumbnail, drawn at its size, that hold dark ink.
    auto inkRows = [&](int clientWidth, SIZE& inner) {
        CPThumbnailRenderer r;
        EXPECT_TRUE(r.Create(nullptr));
        r.SetDocument(doc.get());
        r.ReleaseDeferredRenders();
        r.SetClientWidth(clientWidth);
        r.SetPaneMode();
        r.StartRender(false);
        inner = r.InnerSize();
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP page = CreateCompatibleBitmap(screen, inner.cx, inner.cy);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, page);
        const RECT all{0, 0, inner.cx, inner.cy};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_TRUE(r.DrawThumbnail(dc, doc->Slides()->GetAt(0)->GetId(), all));
        int rows = 0;
        for (int y = 0; y < inner.cy; ++y) {
            bool ink = false;
            for (int x = 0; x < inner.cx && !ink; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                ink = GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160;
            }
            rows += ink;
        }
        SelectObject(dc, old);
        DeleteObject(page);
        DeleteDC(dc);
        return rows;
    };
    SIZE small{}, large{};
    const int smallRows = inkRows(400, small), largeRows = inkRows(1200, large);
    ASSERT_GT(smallRows, 0);
    ASSERT_GT(largeRows, 0);
    const double sizes = double(large.cy) / double(small.cy), letters = double(largeRows) / double(smallRows);
    EXPECT_NEAR(letters, sizes, sizes * 0.2) << smallRows << " rows in " << small.cy << ", " << largeRows << " in " << large.cy;
    // The letters take the share of the thumbnail they take of the slide (18 points of 540).
    EXPECT_LT(double(smallRows) / double(small.cy), 0.1) << smallRows << " of " << small.cy;
}
