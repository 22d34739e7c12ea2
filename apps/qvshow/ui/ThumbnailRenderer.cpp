/*
 * Draws a document's slides into surfaces cached by slide id and copies them out for a thumbnail
 * list. StartRender has Layout work out the sizes, then draws either at once on the calling thread
 * or on a worker that sleeps between runs. Each threaded request that is not held back gets a
 * higher run number, and a worker that sees a newer one drops its run before the next slide.
 * g_renderLock keeps layouts out of a worker's run, g_drawingLock keeps them out of a single
 * slide's drawing, and m_cacheLock guards the surfaces. Drawing can also be held back until the
 * first paint or until deferred renders are released.
 */
#include "apps/qvshow/ui/ThumbnailRenderer.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>

using namespace qvshow::geom;

namespace {

// Shared by every thumbnail list: a worker's whole run against a new start's layout, each
// slide's drawing through a list's graphics object, and the signal that stops a worker.
std::mutex g_renderLock;
std::mutex g_drawingLock;
// RenderAll stops on this; a worker's run goes by m_asked, m_destroyed and m_cancel.
std::atomic<bool> g_stop{false};
std::atomic<int> g_rendered{0};

} // namespace

CPThumbnailRenderer::CPThumbnailRenderer() : m_textDraw(std::make_unique<CPTextDraw>())
{
    m_textDraw->SetScaledToSlide(true);
}

CPThumbnailRenderer::~CPThumbnailRenderer()
{
    m_destroyed = true;
    if (m_worker.joinable()) {
        {
            // Set under the lock the worker holds while testing its condition; otherwise the
            // wake-up could fall between test and sleep and join would wait forever.
            std::lock_guard lk(m_workLock);
            m_quit = true;
        }
        m_workCv.notify_all();
        g_stop = true;
        m_worker.join();
        // The signal is shared by the process: left set, it would end another list's RenderAll
        // before its first slide.
        g_stop = false;
    }
    // Surfaces and graphics object may go only after the join, since the worker uses both.
    for (auto& [id, surface] : m_cache)
        surface->Release();
    if (m_graphics)
        m_graphics->Release();
}

bool CPThumbnailRenderer::StopSignalledForTesting() { return g_stop.load(); }

int CPThumbnailRenderer::RenderedCountForTesting() { return g_rendered.load(); }

bool CPThumbnailRenderer::Create(HWND list)
{
    m_list = list;
    if (!m_graphics && FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, qvcom::uuid_of<IGraphics>(),
                                               reinterpret_cast<void**>(&m_graphics))))
        m_graphics = nullptr;
    // The cast comes before the conversion to an integer, because the host interface may lie at
    // another address than this object.
    if (m_graphics)
        m_graphics->SetUserData(LONG_PTR(static_cast<IPDrawingOperationHost*>(this)));
    return m_graphics != nullptr;
}

void CPThumbnailRenderer::Layout()
{
    if (!m_doc)
        return;
    const CPPageSetupSettings& page = m_doc->Settings().pageSetup;
    const int W = page.width, H = page.height;
    if (W < 1 || H < 1)
        return;
    // The sizes change only between two slides a worker draws.
    std::lock_guard draw(g_drawingLock);
    int w, h;
    if (m_mode & kPaneMode) {
        // However wide the pane is said to be, a thumbnail is no wider than the screen.
        w = std::min(m_clientWidth, std::max(GetSystemMetrics(SM_CXSCREEN), 1)) - 20;
        // The height follows the page's proportions: for a page of 720 x 540 and a width of 180 it
        // is 135.
        h = int(float(H) / float(W) * float(w));
    } else {
        // The zoom moves the width between a twelfth and a third of the page, less 20. For W =
        // 1200 and zoom 0.5 that is 100 + 150 - 20 = 230.
        w = W / 12 + int(m_zoom * float(W / 3 - W / 12)) - 20;
        h = H / 12 + int(m_zoom * float(H / 3 - H / 12)) - 20;
    }
    m_itemWidth = w;
    m_itemHeight = h;
    m_innerWidth = std::max(w - 2 * m_margin, 0);
    m_innerHeight = std::max(h - 2 * m_margin, 0);
    m_surfaceRect = RECT{0, 0, m_innerWidth, m_innerHeight};
    m_slideRect = CPRectF{0, 0, float(W), float(H)};
    {
        _tagMatrix_i scale{};
        const _tagAARect_i logical{0, 0, float(W), float(H)};
        if (m_graphics && SUCCEEDED(m_graphics->SetupViewportEx(&m_surfaceRect, &logical)) &&
            SUCCEEDED(m_graphics->LoadIdentity()) && SUCCEEDED(m_graphics->GetViewportScale(&scale))) {
            // Copies the matrix row by row: i = 5 reads M[1][2].
            for (int i = 0; i < 9; ++i)
                m_toPixels.m[i] = scale.M[i / 3][i % 3];
        } else {
            MakeScale(m_toPixels, float(m_innerWidth) / float(W), float(m_innerHeight) / float(H));
        }
        Invert(m_toPixels, m_toSlide);
    }
    const int step = m_itemWidth + m_minHGap;
    if (step > 0) {
        // The space left over is shared among the gaps. With items 100 wide, a least gap of 10 and
        // 350 to fill, n is 3 and r is 20, so the gap becomes 6 + 10 = 16. If another whole item
        // would fit into the rest, the gap stays as it was.
        const int n = m_clientWidth / step, r = m_clientWidth % step;
        if (n > 0 && r < m_itemWidth)
            m_hGap = r / n + m_minHGap;
    }
}

void CPThumbnailRenderer::SlideToThumbPoint(POINT& p) const
{
    PointF out;
    TransformPoint(m_toPixels, PointF{float(p.x), float(p.y)}, out);
    p = POINT{int(out.x), int(out.y)};
}

void CPThumbnailRenderer::ThumbToSlidePoint(POINT& p) const
{
    PointF out;
    TransformPoint(m_toSlide, PointF{float(p.x), float(p.y)}, out);
    p = POINT{int(out.x), int(out.y)};
}

bool CPThumbnailRenderer::RenderSlide(CPSlide* slide)
{
    if (!slide || !m_graphics || m_waitForPaint.load())
        return false;
    // One layout's sizes for the surface and the drawing into it, whatever a new layout does meanwhile.
    int width, height;
    RECT surfaceRect;
    CPRectF slideRect;
    {
        std::lock_guard draw(g_drawingLock);
        width = m_innerWidth;
        height = m_innerHeight;
        surfaceRect = m_surfaceRect;
        slideRect = m_slideRect;
    }
    if (width <= 0 || height <= 0)
        return false;
    ISurface* surface = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_INPROC_SERVER, qvcom::uuid_of<ISurface>(),
                                reinterpret_cast<void**>(&surface))) ||
        !surface)
        return false;
    if (FAILED(surface->CreateSurface32(width, height))) {
        surface->Release();
        return false;
    }
    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc)) || !dc) {
        surface->Release();
        return false;
    }
    {
        // Drawing only: the slide's pending layout is applied by the views, never here.
        std::lock_guard draw(g_drawingLock);
        const _tagAARect_i logical{slideRect.left, slideRect.top, slideRect.right, slideRect.bottom};
        m_graphics->SetHDC(dc);
        m_graphics->SetupViewportEx(&surfaceRect, &logical);
        m_graphics->LoadIdentity();
        slide->Draw(m_graphics);
        // The graphics object lets go of the context before the surface takes it back.
        m_graphics->SetHDC(nullptr);
    }
    ++g_rendered;
    surface->ReleaseDC(dc);
    const int id = slide->GetId();
    ISurface* old = nullptr;
    {
        std::lock_guard hold(m_cacheLock);
        ISurface*& slot = m_cache[id];
        // The finished surface takes the slot and its reference passes to the cache. Readers hold
        // m_cacheLock while they use a surface, so once the lock is free again none of them still
        // needs the old one.
        old = slot;
        slot = surface;
    }
    if (old)
        old->Release();
    return true;
}

void CPThumbnailRenderer::RenderAll()
{
    if (!m_doc || !m_doc->Slides() || m_waitForPaint.load())
        return;
    for (int i = 0; i < m_doc->Slides()->GetCount() && !g_stop.load(); ++i) {
        RenderSlide(m_doc->Slides()->GetAt(i).get());
        if (m_list)
            ::InvalidateRect(m_list, nullptr, FALSE);
    }
}

void CPThumbnailRenderer::WaitForWorker()
{
    std::unique_lock lk(m_workLock);
    // Without a worker nothing would ever advance m_done, so the wait ends at once.
    m_workCv.wait(lk, [&] { return m_done == m_asked.load() || !m_worker.joinable(); });
}

void CPThumbnailRenderer::StartRender(bool threaded)
{
    if (m_waitForPaint.load()) {
        // The sizes are needed for the list's items; the drawing waits for the first paint. A
        // threaded render asked before the document is ready is remembered.
        std::lock_guard hold(g_renderLock);
        Layout();
        if (threaded && m_deferred.load() != 0)
            ++m_deferred;
        return;
    }
    if (threaded && m_deferred.load() != 0) {
        Layout();
        ++m_deferred;
        return;
    }
    if (!threaded) {
        {
            std::lock_guard hold(g_renderLock);
            Layout();
        }
        RenderAll();
        return;
    }
    int run = 0;
    {
        std::lock_guard lk(m_workLock);
        // Changed under m_workLock, because the worker compares m_asked with m_done under it
        // before going to sleep.
        run = m_asked = ++m_runs;
    }
    // The run in progress stops before its next slide (the signal tells a test's hook too); the
    // new layout waits for it to let go.
    if (m_running.load())
        g_stop = true;
    {
        std::lock_guard hold(g_renderLock);
        Layout();
        // Tells the worker that the sizes for this run exist; until then WorkerMain turns the run
        // down.
        m_laidOut = run;
    }
    if (!m_worker.joinable())
        m_worker = std::thread([this] { WorkerLoop(); });
    m_workCv.notify_all();
}

void CPThumbnailRenderer::WorkerLoop()
{
    // COM is set up per thread, and RenderSlide creates its surfaces on this one.
    CoInitialize(nullptr);
    for (;;) {
        int run = 0;
        {
            std::unique_lock lk(m_workLock);
            m_workCv.wait(lk, [&] { return m_quit || m_done != m_asked.load(); });
            if (m_quit)
                break;
            run = m_asked.load();
        }
        if (!WorkerMain(run)) {
            // The layout for this run is not made yet. WorkerMain has let go of g_renderLock, so
            // StartRender can take it before the next try.
            std::this_thread::yield();
            continue;
        }
        {
            std::lock_guard lk(m_workLock);
            // A run that was broken off counts as done too. If run 4 is asked while 3 is drawing,
            // m_done becomes 3, differs from 4, and the loop goes on without sleeping.
            m_done = run;
        }
        m_workCv.notify_all();
    }
    CoUninitialize();
}

bool CPThumbnailRenderer::WorkerMain(int run)
{
    std::lock_guard hold(g_renderLock);
    // A run taken before its request made the layout would draw the layout before it, and the
    // newest size would never be drawn.
    if (m_laidOut < run && m_asked.load() == run)
        return false;
    // Returns true without drawing, so that the run counts as done and WaitForWorker does not hang
    // on it.
    if (m_deferred.load() != 0)
        return true;
    // The signal has done its work: no later render stops on it.
    g_stop = false;
    m_running = true;
    CPSlideCollection* slides = m_doc ? m_doc->Slides() : nullptr;
    for (int i = 0; slides && i < slides->GetCount(); ++i) {
        if (m_asked.load() != run || m_destroyed.load() || m_cancel.load())
            break;
        // Held in a named pointer, so the slide lasts through both the drawing and the hook.
        CPSmartPtr<CPSlide> slide = slides->GetAt(i);
        RenderSlide(slide.get());
        if (m_list)
            ::InvalidateRect(m_list, nullptr, FALSE);
        if (m_hook)
            m_hook(run, slide->GetId());
    }
    m_running = false;
    return true;
}

void CPThumbnailRenderer::OnPaint()
{
    // The exchange lets only the first paint through, and the flag must be down before
    // StartRender, which would otherwise put the drawing off again.
    if (m_waitForPaint.exchange(false))
        StartRender(false);
}

void CPThumbnailRenderer::ReleaseDeferredRenders()
{
    // A count of 1 is the deferral alone; each threaded request held back added one. However many
    // there were, a single render follows, and the count is cleared first so that it is not
    // deferred again.
    const bool asked = m_deferred.load() > 1;
    m_deferred = 0;
    if (asked)
        StartRender(true);
}

void CPThumbnailRenderer::SetZoom(float zoom)
{
    m_zoom = std::clamp(zoom, 0.2f, 1.0f);
    StartRender(true);
    if (m_list)
        ::InvalidateRect(m_list, nullptr, TRUE);
}

void CPThumbnailRenderer::OnDocumentClosing()
{
    // The flag is raised before the wait, so a run ends after the slide in hand. Once the wait
    // returns, that run no longer touches the document's slides.
    m_cancel = true;
    g_stop = true;
    WaitForWorker();
    g_stop = false;
}

bool CPThumbnailRenderer::HasThumbnail(int slideId) const
{
    std::lock_guard hold(m_cacheLock);
    return m_cache.count(slideId) != 0;
}

bool CPThumbnailRenderer::DrawThumbnail(HDC dc, int slideId, const RECT& inner)
{
    std::lock_guard hold(m_cacheLock);
    auto it = m_cache.find(slideId);
    if (it == m_cache.end() || !dc)
        return false;
    LONG w = 0, h = 0;
    it->second->Width(&w);
    it->second->Height(&h);
    HDC own = nullptr;
    it->second->GetDC(&own);
    it->second->StretchDIBits(dc, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, 0, 0, w, h);
    it->second->ReleaseDC(own);
    return true;
}

DWORD CPThumbnailRenderer::ThumbnailPixel(int slideId, int x, int y) const
{
    std::lock_guard hold(m_cacheLock);
    auto it = m_cache.find(slideId);
    if (it == m_cache.end())
        return 0;
    LONG w = 0, h = 0;
    it->second->Width(&w);
    it->second->Height(&h);
    BYTE* dib = nullptr;
    if (x < 0 || y < 0 || x >= w || y >= h || FAILED(it->second->LockBits(&dib)) || !dib)
        return 0;
    // The bitmap starts with its header, whose first four bytes give its size, low byte first.
    // Rows are stored bottom up at four bytes a pixel: with a 40-byte header and 4 x 3 pixels, x =
    // 1, y = 0 lies at 40 + (2 * 4 + 1) * 4 = 76.
    const uint32_t header = uint32_t(dib[0] | dib[1] << 8 | dib[2] << 16 | uint32_t(dib[3]) << 24);
    const BYTE* px = dib + header + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
    // Bytes are stored blue, green, red; the result has red in the high byte, the reverse of a
    // COLORREF.
    const DWORD rgb = DWORD(px[2]) << 16 | DWORD(px[1]) << 8 | px[0];
    it->second->UnlockBits();
    return rgb;
}
