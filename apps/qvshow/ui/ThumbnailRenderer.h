// The rendering side of the slide thumbnail list: the thumbnail size from the slide size, the
// list's mode and zoom, the mapping between slide points and thumbnail pixels, and one cached
// surface per slide, filled on the calling thread or by the renderer's one worker thread, which
// only draws and takes the newest request when asked again before it is done. A list window's
// renderer draws nothing until the list is first painted: a list that is never shown (a print
// from the command line, a tab not chosen) costs no drawing.
#pragma once

#include "apps/qvshow/doc/DrawingHost.h"
#include "apps/qvshow/doc/Geometry.h"
#include "platform/win/WinDef.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

struct IGraphics;
struct ISurface;
class CPDoc;
class CPSlide;
class CPTextDraw;

class CPThumbnailRenderer final : public IPDrawingOperationHost {
public:
    enum : int { kPaneMode = 0x1, kGridMode = 0x2 };

    CPThumbnailRenderer();
    // Stops a running worker and waits for it before the cache goes.
    ~CPThumbnailRenderer();
    CPThumbnailRenderer(const CPThumbnailRenderer&) = delete;
    CPThumbnailRenderer& operator=(const CPThumbnailRenderer&) = delete;

    // The list window (invalidated as thumbnails arrive; may be null) and its graphics object;
    // false without the graphics component.
    bool Create(HWND list);
    // The document whose slides are drawn (null: none); the list's observer subject.
    void SetDocument(CPDoc* doc) { m_doc = doc; }
    void SetClientWidth(int width) { m_clientWidth = width; }

    // Sizes and mapping from the document's page (nothing without a document or for a page
    // below one point); a pane's thumbnails are no wider than the screen.
    void Layout();
    // Threaded: the worker stops its run before the next slide, and the newest request is run
    // once it is free (many requests in a row make one run); else renders here. Before the
    // first paint (see WaitForFirstPaint) it only lays out.
    void StartRender(bool threaded);
    // A new surface for the slide; the old thumbnail stays when none can be made. False before
    // the first paint.
    bool RenderSlide(CPSlide* slide);
    void RenderAll();
    // Renders wait for the list's first paint: until then they only lay out.
    void WaitForFirstPaint() { m_waitForPaint = true; }
    bool IsWaitingForFirstPaint() const { return m_waitForPaint.load(); }
    // The list is about to be painted: the first time, every slide is drawn here.
    void OnPaint();
    // Thumbnails drawn by every renderer of the process.
    static int RenderedCountForTesting();
    // Renders that waited for a document: one threaded render when any was asked.
    void ReleaseDeferredRenders();
    // Clamped to 0.2-1; starts a threaded render.
    void SetZoom(float zoom);
    float GetZoom() const { return m_zoom; }
    void SetPaneMode() { m_mode = (m_mode | kPaneMode) & ~kGridMode; }
    // The document closes: a running worker stops before its next slide and is waited for.
    void OnDocumentClosing();
    // Waits until the worker has run the last request (tests, shutdown).
    void WaitForWorker();
    // Stretches the slide's thumbnail into `inner`; false when none is cached.
    bool DrawThumbnail(HDC dc, int slideId, const RECT& inner);

    SIZE ItemSize() const { return {m_itemWidth, m_itemHeight}; }
    SIZE InnerSize() const { return {m_innerWidth, m_innerHeight}; }
    int HorizontalGap() const { return m_hGap; }
    int DeferredCount() const { return m_deferred.load(); }
    bool HasThumbnail(int slideId) const;
    // The cached thumbnail's pixel (0x00RRGGBB); 0 without one.
    DWORD ThumbnailPixel(int slideId, int x, int y) const;
    void SlideToThumbPoint(POINT& p) const;
    void ThumbToSlidePoint(POINT& p) const;
    // Called by a worker after each slide with its run number (tests hold a run there).
    void SetRenderHookForTesting(std::function<void(int run, int slideId)> hook) { m_hook = std::move(hook); }
    // Whether the stop signal is set (a hook waits for it).
    static bool StopSignalledForTesting();

    // IPDrawingOperationHost
    CPTextDraw* CreateTextDraw() override { return m_textDraw.get(); }
    int GetTargetKind() override { return 2; }

private:
    void WorkerLoop();
    // False when the run's layout is not made yet: the run is taken again.
    bool WorkerMain(int run);

    HWND m_list = nullptr;
    CPDoc* m_doc = nullptr;
    int m_clientWidth = 0;
    int m_itemWidth = 180, m_itemHeight = 130;
    int m_innerWidth = 170, m_innerHeight = 120;
    int m_margin = 5;
    int m_hGap = 14, m_vGap = 30, m_minHGap = 14;
    int m_mode = kGridMode;
    float m_zoom = 0.75f;
    RECT m_surfaceRect{0, 0, 170, 120};
    CPRectF m_slideRect{};
    IGraphics* m_graphics = nullptr;
    std::map<int, ISurface*> m_cache; // one reference each, under the cache lock
    mutable std::mutex m_cacheLock;
    Matrix3 m_toPixels, m_toSlide;
    std::atomic<int> m_deferred{1};
    // The worker, made at the first threaded request and kept until the renderer goes; the runs
    // asked of it and done by it, under the work lock.
    std::thread m_worker;
    std::mutex m_workLock;
    std::condition_variable m_workCv;
    int m_runs = 0;
    std::atomic<int> m_asked{0};
    int m_done = 0;
    // The newest run whose layout is made (under the render lock).
    int m_laidOut = 0;
    bool m_quit = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_destroyed{false};
    std::atomic<bool> m_waitForPaint{false};
    std::unique_ptr<CPTextDraw> m_textDraw;
    std::function<void(int, int)> m_hook;
};
