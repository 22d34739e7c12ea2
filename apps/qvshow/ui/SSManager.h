// CPSSManager runs one slide show: the current slide and its neighbours, three off-screen
// buffers rendered ahead, the transition effects of the steps forward and back, the run on the
// animation manager, the automatic advance and the painting of the present state. It reaches
// its window only through IPSSWndProvider.
#pragma once

#include "apps/qvshow/doc/OrderIdCollection.h"
#include "apps/qvshow/ui/AnimManager.h"
#include "apps/qvshow/ui/TransitionEffects.h"
#include "platform/mfcui/Dc.h"

#include <atomic>
#include <memory>

class CPSlide;
class CPSlideShowSettings;
struct CPAnimationSettings;

// What the manager needs of its window.
struct IPSSWndProvider {
    // The window's kept DC, viewport origin at the slide area's top-left.
    virtual HDC GetShowDC() = 0;
    // With a reference added; false without one.
    virtual bool GetGraphics(IGraphics** graphics) = 0;
    virtual void Invalidate(bool erase) = 0;
    // The slide area (0, 0, w, h) in device pixels.
    virtual void GetShowRect(RECT* rect) = 0;
    // Draws the slide through the graphics object on the window's thread.
    virtual void DrawSlide(CPSlide* slide, IGraphics* graphics) = 0;
    // Asks the window's thread to call CPSSManager::OnShowWork (kind, token) soon; called from
    // the timer thread, so that end-of-run work and advances never overlap the window's steps.
    virtual void PostShowWork(int kind, UINT token) = 0;

protected:
    ~IPSSWndProvider() = default;
};

class CPSSManager final : public IPAnimCallback {
public:
    // Results of the steps.
    enum : int { kDone = 0, kNotNow = 2, kNoFurther = 3, kNoClick = 4 };
    enum : int { kWorkEndRun = 1, kWorkAdvance = 2 };
    enum : DWORD { kStarted = 0x1, kPaused = 0x2 };

    // The range is every slide unless the settings limit it (bit 0x4). Buffers that cannot be
    // made leave their steps drawing nothing.
    CPSSManager(IPSSWndProvider* provider, TOrderIdCollection<CPSlide>* slides, CPSlideShowSettings* settings);
    // Stops every timer before anything a tick reads goes away.
    ~CPSSManager() override;
    CPSSManager(const CPSSManager&) = delete;
    CPSSManager& operator=(const CPSSManager&) = delete;

    // index: the 0-based slide to start after, or -1 for the opening screen. 2 when running.
    int Start(int index);
    int Next(bool byMouse);
    int Prev(bool byMouse);
    // 2 while a transition runs; the number is clamped to the slides.
    int GoTo(int number);
    int Pause();
    int Resume();
    int StopShow();
    void Paint(CDC* dc);
    // The timer thread's posted work, on the window's thread; stale tokens are ignored.
    void OnShowWork(int kind, UINT token);

    // IPAnimCallback (the timer thread).
    void OnAnimEnd() override;
    CDC* GetAnimDC() override { return &m_showDc; }

    // -1 opening screen, -2 closing screen, else the 1-based slide number.
    int Current() const { return m_current; }
    bool IsRunning() const { return m_running != 0; }
    int Direction() const { return m_direction; }
    DWORD Flags() const { return m_flags; }
    bool ShowsHidden() const { return m_showHidden != 0; }
    int First() const { return m_first; }
    int Last() const { return m_last; }
    UINT AdvanceTimer() const { return m_advanceTimer.load(); }
    int RemainingAdvance() const { return m_remaining; }
    CQVAnimatedObject* ForwardEffect() const { return m_forward.get(); }
    CPAnimManager* AnimManager() const { return m_anim.get(); }

private:
    class XSlideShowObject final : public CPSSObject {
    public:
        explicit XSlideShowObject(CPSSManager* owner) : m_owner(owner) {}
        ~XSlideShowObject() override;
        int GetHeight() override;
        int GetWidth() override;
        void DrawPicture(HDC dc, int x, int y, void* paintContext) override;
        void DrawPictureFast(HDC dc, int x, int y, void* paintContext) override;

    private:
        CPSlide* Incoming() const;
        CPSSManager* m_owner;
    };

    CPSlide* GetSlide(int n) const;
    bool Skipped(int n) const;
    int NextVisible(int n) const;
    int PrevVisible(int n) const;
    bool AllHidden() const;
    void SetCurrent(int current);
    void ResolveNeighbours();
    std::unique_ptr<CQVAnimatedObject> MakeEffect(CPSlide* slide);
    void PrepareEffects();
    bool RenderSlide(int i);
    void RenderBlank(int i);
    void RenderInto(int i, CPSlide* slide);
    void RenderBuffers(int kind);
    void AdvanceCurrent();
    void StepForward();
    void StepBack();
    void StartRun(int direction);
    void CancelRun();
    void FinishRun();
    void ScheduleAdvance();
    void ArmAdvance(int64_t ms);
    void KillAdvance();
    void PaintState(HDC dc);
    void FillWithText(HDC dc, UINT stringId);
    ISurface* IncomingBuffer() const;
    static void CALLBACK AdvanceTick(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

    CPSSPaintContext m_context;
    IPSSWndProvider* m_provider;
    TOrderIdCollection<CPSlide>* m_slides; // one reference
    CPSlideShowSettings* m_settings;
    DWORD m_flags = 0;
    int m_current = -1;
    int m_first = 1, m_last = 0;
    CPSlide* m_prevSlide = nullptr;
    CPSlide* m_curSlide = nullptr;
    CPSlide* m_nextSlide = nullptr;
    ISurface* m_buffers[3] = {};
    HDRAWDIB m_drawDib = nullptr;
    std::atomic<UINT> m_advanceTimer{0};
    DWORD m_advanceArmed = 0;
    int m_remaining = 0;
    std::unique_ptr<CPAnimManager> m_anim;
    BYTE m_running = 0;
    int m_direction = 0;
    int m_jumpTarget = 1;
    BYTE m_showHidden = 0;
    std::unique_ptr<CQVAnimatedObject> m_forward, m_back;
    XSlideShowObject m_adapter{this};
    CDC m_showDc;
    std::atomic<UINT> m_runToken{0}, m_advanceToken{0};
    std::atomic<bool> m_endPosted{false};
};
