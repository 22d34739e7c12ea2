/*
 * Drives a slide show whose position is a slide number, -1 for the opening screen or -2 for the
 * closing one. A step starts a transition over a picture rendered beforehand; position,
 * neighbours, effects and buffers move on when the run ends or a repeated request cuts it short.
 * The end of a run and the automatic advance are posted with a token to the window's thread, where
 * OnShowWork drops them if the token has changed since. Neighbours must be resolved before effects
 * and buffers are prepared, since both read them.
 */
#include "apps/qvshow/ui/SSManager.h"

#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/winmm/MmSystem.h"
#include "platform/winmm/Vfw.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <limits>

namespace {

constexpr UINT kIdsStarting = 17364;
constexpr UINT kIdsOpening = 17347;
constexpr UINT kIdsClosing = 17348;
// Bits of the settings' options: kLoop wraps steps at the ends of the range, kUseTimings lets
// ScheduleAdvance arm the timer.
constexpr int kLoop = 0x80;
constexpr int kUseTimings = 0x1;

} // namespace

CPSSManager::XSlideShowObject::~XSlideShowObject() = default;

CPSSManager::CPSSManager(IPSSWndProvider* provider, TOrderIdCollection<CPSlide>* slides, CPSlideShowSettings* settings)
    : m_provider(provider), m_slides(slides), m_settings(settings)
{
    if (m_slides)
        m_slides->AddRef();
    const int count = m_slides ? m_slides->GetCount() : 0;
    m_first = 1;
    m_last = count;
    if (m_settings && !m_settings->IsAllSlides()) {
        // A stored range is kept inside the slides that exist.
        m_first = std::clamp<int>(m_settings->firstSlide, 1, std::max(count, 1));
        // The lower bound is m_first, so the range cannot be inverted: with 10 slides, a stored
        // 8..20 becomes 8..10 and 8..3 becomes 8..8.
        m_last = std::clamp<int>(m_settings->lastSlide, m_first, std::max(count, 1));
    }
    RECT area{};
    m_provider->GetShowRect(&area);
    const int w = area.right - area.left, h = area.bottom - area.top;
    for (ISurface*& b : m_buffers) {
        if (w <= 0 || h <= 0 ||
            FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_INPROC_SERVER, qvcom::uuid_of<ISurface>(),
                                    reinterpret_cast<void**>(&b))))
            b = nullptr;
        if (b && FAILED(b->CreateSurface32(w, h))) {
            b->Release();
            b = nullptr;
        }
        // The buffers after a failed one stay null from their initializer, and the code that uses
        // a buffer tests for that.
        if (!b)
            break;
    }
    m_drawDib = DrawDibOpen();
    m_anim = std::make_unique<CPAnimManager>(this);
    m_context.area = area;
    m_provider->GetGraphics(&m_context.graphics);
    m_context.drawDib = m_drawDib;
    // The DC is borrowed from the window; both handles are set because CDC keeps separate output
    // and attribute DCs.
    m_showDc.m_hDC = m_showDc.m_hAttribDC = m_provider->GetShowDC();
}

CPSSManager::~CPSSManager()
{
    // Killing the advance also changes its token, so no new tick is due while the members below
    // are torn down.
    KillAdvance();
    if (m_running)
        m_anim->Stop();
    // The timer is gone (and any tick finished) before the effects and buffers it reads.
    m_anim.reset();
    m_forward.reset();
    m_back.reset();
    for (ISurface* b : m_buffers)
        if (b)
            b->Release();
    if (m_drawDib)
        DrawDibClose(m_drawDib);
    if (m_context.graphics)
        m_context.graphics->Release();
    if (m_slides)
        m_slides->Release();
    // The window owns its DC.
    m_showDc.m_hDC = m_showDc.m_hAttribDC = nullptr;
}

// ---- slides ----

CPSlide* CPSSManager::GetSlide(int n) const
{
    // Numbers are 1-based and the collection is 0-based. The states -1 and -2 fall out here as
    // null, which callers use to mean no slide.
    if (!m_slides || n < 1 || n > m_slides->GetCount())
        return nullptr;
    return m_slides->GetAt(n - 1).get();
}

bool CPSSManager::Skipped(int n) const
{
    CPSlide* s = GetSlide(n);
    return !s || (!m_showHidden && qvshow::anim::IsHidden(s->Animation()));
}

// Returns n itself if it can be shown, else the next such slide, else -2, which is also the
// closing screen's position. With range 1..5 and slides 4 and 5 hidden, n = 4 gives -2, or slide 1
// when looping.
int CPSSManager::NextVisible(int n) const
{
    const bool loop = m_settings && (m_settings->options & kLoop);
    // One pass over the range at most (and one more when looping), so that a range of hidden
    // slides ends the search.
    for (int steps = 0; steps <= 2 * (m_last - m_first + 2); ++steps) {
        if (n >= 1 && !Skipped(n))
            return n;
        ++n;
        if (n > m_last) {
            if (!loop)
                return -2;
            n = m_first;
        }
    }
    return -2;
}

// Unlike NextVisible, running off the front without looping returns m_first even when that slide
// is hidden.
int CPSSManager::PrevVisible(int n) const
{
    const bool loop = m_settings && (m_settings->options & kLoop);
    for (int steps = 0; steps <= 2 * (m_last - m_first + 2); ++steps) {
        if (n >= 1 && !Skipped(n))
            return n;
        --n;
        if (n < m_first) {
            if (!loop)
                return m_first;
            n = m_last;
        }
    }
    return m_first;
}

// Numbers without a slide are passed over, so an empty range also counts as all hidden.
bool CPSSManager::AllHidden() const
{
    for (int n = m_first; n <= m_last; ++n)
        if (CPSlide* s = GetSlide(n); s && !qvshow::anim::IsHidden(s->Animation()))
            return false;
    return true;
}

void CPSSManager::SetCurrent(int current)
{
    m_current = current;
    ResolveNeighbours();
}

// Derives the three slide pointers from m_current. With range 1..5, slide 4 hidden and current 3,
// they become slides 2, 3 and 5. A search that returns -2 turns into null through GetSlide, so a
// null m_nextSlide stands for the closing screen.
void CPSSManager::ResolveNeighbours()
{
    const bool loop = m_settings && (m_settings->options & kLoop);
    if (m_current == -1)
        m_prevSlide = nullptr;
    else if (m_current == m_first)
        m_prevSlide = loop ? GetSlide(PrevVisible(m_last)) : nullptr;
    else if (m_current == -2)
        m_prevSlide = GetSlide(PrevVisible(m_last));
    else
        m_prevSlide = GetSlide(PrevVisible(m_current - 1));
    // The current slide is the one a step or a jump reached, a hidden one included.
    m_curSlide = m_current < 0 ? nullptr : GetSlide(m_current);
    if (m_current == -1)
        m_nextSlide = GetSlide(NextVisible(m_first));
    else if (m_current == m_last)
        m_nextSlide = loop ? GetSlide(NextVisible(m_first)) : nullptr;
    else if (m_current == -2)
        m_nextSlide = nullptr;
    else
        m_nextSlide = GetSlide(NextVisible(m_current + 1));
}

// ---- effects and buffers ----

std::unique_ptr<CQVAnimatedObject> CPSSManager::MakeEffect(CPSlide* slide)
{
    const CPAnimationSettings record = slide->Animation();
    auto effect = CreateTransitionEffect(unsigned(record.effect), &record.speed, &m_adapter);
    // A type the show does not know still shows the slide.
    if (!effect)
        effect = std::make_unique<CQVAnimAppear>(0, &m_adapter, 0, 0);
    return effect;
}

// Each effect comes from the slide it reveals, so a step back plays the previous slide's own
// transition. m_forward is set even without a next slide, because the step to the closing screen
// is a run too; m_back may be null.
void CPSSManager::PrepareEffects()
{
    m_forward = m_nextSlide ? MakeEffect(m_nextSlide) : std::make_unique<CQVAnimAppear>(0, &m_adapter, 0, 0);
    m_back = m_prevSlide ? MakeEffect(m_prevSlide) : nullptr;
}

// The slide argument only decides between drawing and blank; RenderSlide picks its slide by index.
// The neighbour pointers must therefore be current before this call.
void CPSSManager::RenderInto(int i, CPSlide* slide)
{
    if (slide && RenderSlide(i))
        return;
    RenderBlank(i);
}

bool CPSSManager::RenderSlide(int i)
{
    // Slot 0 holds the previous slide, slot 1 the current one and slot 2 the next.
    CPSlide* slide = i == 0 ? m_prevSlide : i == 1 ? m_curSlide : m_nextSlide;
    ISurface* buffer = m_buffers[i];
    IGraphics* g = nullptr;
    if (!slide || !buffer || !m_provider->GetGraphics(&g) || !g)
        return false;
    buffer->ClearSurface(0);
    HDC dc = nullptr;
    bool drew = false;
    if (SUCCEEDED(buffer->GetDC(&dc)) && dc) {
        g->SetHDC(dc);
        m_provider->DrawSlide(slide, g);
        // The graphics object lets go of the DC before the surface takes it back, so it is not
        // left with a released handle.
        g->SetHDC(nullptr);
        buffer->ReleaseDC(dc);
        drew = true;
    }
    g->Release();
    return drew;
}

void CPSSManager::RenderBlank(int i)
{
    ISurface* buffer = m_buffers[i];
    if (!buffer)
        return;
    buffer->ClearSurface(0);
}

// Kind 1 follows a step forward, kind 2 a step back, and others redraw all three slots. Rotation
// reuses finished pictures: on slide 2 the slots hold 1, 2, 3; a step forward makes them 2, 3, 1,
// and only the last is redrawn, with slide 4.
void CPSSManager::RenderBuffers(int kind)
{
    if (kind == 1) {
        std::rotate(m_buffers, m_buffers + 1, m_buffers + 3);
        const bool loop = m_settings && (m_settings->options & kLoop);
        // Coming from the opening screen, the rotation brings that screen's blank into slot 0,
        // while with looping the previous slide is already one from the end of the range.
        if (m_current == m_first && loop)
            RenderInto(0, m_prevSlide);
        RenderInto(2, m_nextSlide);
    } else if (kind == 2) {
        // Rotating by two turns 1, 2, 3 into 3, 1, 2, so the old previous picture becomes the
        // current one and slot 0 is free for a new one.
        std::rotate(m_buffers, m_buffers + 2, m_buffers + 3);
        RenderInto(0, m_prevSlide);
    } else {
        RenderInto(0, m_prevSlide);
        RenderInto(1, m_curSlide);
        RenderInto(2, m_nextSlide);
    }
}

// The direction outlives the run, so that the frame a stop draws still reveals the same buffer.
ISurface* CPSSManager::IncomingBuffer() const { return m_direction < 0 ? m_buffers[0] : m_buffers[2]; }

// The incoming slide's extent in the show; the slide area's when no slide comes in or the slide
// knows no show window.
CPSlide* CPSSManager::XSlideShowObject::Incoming() const
{
    return m_owner->m_direction < 0 ? m_owner->m_prevSlide : m_owner->m_nextSlide;
}

int CPSSManager::XSlideShowObject::GetHeight()
{
    if (CPSlide* slide = Incoming())
        if (const int h = slide->GetShowHeight(); h > 0)
            return h;
    return m_owner->m_context.area.bottom - m_owner->m_context.area.top;
}

int CPSSManager::XSlideShowObject::GetWidth()
{
    if (CPSlide* slide = Incoming())
        if (const int w = slide->GetShowWidth(); w > 0)
            return w;
    return m_owner->m_context.area.right - m_owner->m_context.area.left;
}

void CPSSManager::XSlideShowObject::DrawPicture(HDC dc, int x, int y, void*)
{
    ISurface* b = m_owner->IncomingBuffer();
    if (!b || !dc)
        return;
    const RECT& a = m_owner->m_context.area;
    // The target keeps the area's size and moves by (x, y): in an area 800 wide at 0, x = -200
    // puts the picture's right edge at 600.
    b->StretchBlt(dc, a.left + x, a.top + y, a.right - a.left, a.bottom - a.top, 0, 0, -1, -1, SRCCOPY, COLORONCOLOR);
}

void CPSSManager::XSlideShowObject::DrawPictureFast(HDC dc, int x, int y, void*)
{
    ISurface* b = m_owner->IncomingBuffer();
    BYTE* dib = nullptr;
    if (!b || !dc || FAILED(b->LockBits(&dib)) || !dib)
        return;
    const RECT& a = m_owner->m_context.area;
    // The locked memory starts with the bitmap header; with a null bits pointer DrawDib takes the
    // pixels as following that header. The lock is held until the draw returns.
    DrawDibDraw(m_owner->m_drawDib, dc, a.left + x, a.top + y, a.right - a.left, a.bottom - a.top,
                reinterpret_cast<LPBITMAPINFOHEADER>(dib), nullptr, 0, 0, -1, -1, 0);
    b->UnlockBits();
}

// ---- steps ----

void CPSSManager::AdvanceCurrent()
{
    const bool loop = m_settings && (m_settings->options & kLoop);
    // These cases mirror the choice of m_nextSlide in ResolveNeighbours, so the slide a run
    // revealed is the one that becomes current. From the last slide without looping the position
    // becomes -2, and from -2 it does not move.
    if (m_current == -1)
        m_current = NextVisible(m_first);
    else if (m_current == m_last)
        m_current = loop ? NextVisible(m_first) : -2;
    else if (m_current != -2)
        m_current = NextVisible(m_current + 1);
    ResolveNeighbours();
}

void CPSSManager::StepForward()
{
    AdvanceCurrent();
    PrepareEffects();
    RenderBuffers(1);
}

void CPSSManager::StepBack()
{
    const bool loop = m_settings && (m_settings->options & kLoop);
    if (m_current == -1)
        return;
    if (m_current == m_first) {
        if (loop)
            m_current = PrevVisible(m_last);
    } else if (m_current == -2) {
        m_current = PrevVisible(m_last);
    } else {
        m_current = PrevVisible(m_current - 1);
    }
    // Keep this order: effects and buffers are built from the neighbours of the new position.
    ResolveNeighbours();
    PrepareEffects();
    RenderBuffers(2);
}

// Direction is 1 for forward, -1 for back and 0 for a jump. m_current is left alone here;
// FinishRun moves it. The state, token and m_endPosted are set before Start because the end
// callback can arrive on the timer thread as soon as the timer runs.
void CPSSManager::StartRun(int direction)
{
    CQVAnimatedObject* effect = direction >= 0 ? m_forward.get() : m_back.get();
    m_direction = direction;
    m_running = 1;
    const UINT token = ++m_runToken;
    m_endPosted = false;
    if (!effect || !m_anim->Start(effect)) {
        // No timer (or no effect): the step's last frame at once, and the show goes on.
        if (effect) {
            effect->SetFinished();
            effect->Draw(&m_showDc, 0, 0, &m_context);
            effect->Reset();
        }
        // Called directly with the fresh token, so FinishRun takes the same path as after a timed
        // run.
        OnShowWork(kWorkEndRun, token);
    }
}

void CPSSManager::CancelRun()
{
    // The new token voids an end message already queued: if run 7 has posted its end, the token is
    // now 8 and that message is ignored.
    ++m_runToken;
    m_anim->Stop();
    m_running = 0;
    m_provider->Invalidate(false);
}

void CPSSManager::OnAnimEnd()
{
    // The exchange lets one post through per run, however often the effect reports its end.
    if (!m_endPosted.exchange(true))
        m_provider->PostShowWork(kWorkEndRun, m_runToken.load());
}

void CPSSManager::OnShowWork(int kind, UINT token)
{
    if (kind == kWorkEndRun) {
        if (token == m_runToken.load())
            FinishRun();
    } else if (kind == kWorkAdvance) {
        // KillAdvance changes the token, so an advance posted before a manual step cannot move the
        // show a second time. Next gets false, since a timed advance must also work on slides that
        // refuse clicks.
        if (token == m_advanceToken.load() && (m_flags & kStarted))
            Next(false);
    }
}

void CPSSManager::FinishRun()
{
    if (!m_running)
        return;
    // Cleared before the step, so that a paint from here on shows the resting state.
    m_running = 0;
    m_anim->Stop();
    if (m_direction == 1) {
        StepForward();
    } else if (m_direction == -1) {
        StepBack();
    } else {
        // A jump lands on its target, hidden or not (moving on to the next visible slide would
        // show another slide than the one the run revealed).
        m_current = m_jumpTarget;
        ResolveNeighbours();
        PrepareEffects();
        // A jump may land far from the old position, so no finished picture can be reused by
        // rotation.
        RenderBuffers(0);
    }
    ScheduleAdvance();
    // The run ended on a blank picture; the repaint brings up the closing text.
    if (m_current == -2)
        m_provider->Invalidate(false);
}

int CPSSManager::Next(bool byMouse)
{
    if (!(m_flags & kStarted))
        return kNotNow;
    if (m_curSlide && !qvshow::anim::IsAdvanceOnClick(m_curSlide->Animation()) && byMouse)
        return kNoClick;
    const bool loop = m_settings && (m_settings->options & kLoop);
    if (m_current == -2)
        return kNoFurther;
    // Without the black closing slide and without looping, the last slide is the end of the show.
    if (m_current == m_last && !CPGlobalSettings::Instance().blackSlide && !loop)
        return kNoFurther;
    // A request during a forward run completes it instead of starting another: going from 3 to 4,
    // Next lands on 4, not 5. A run back is dropped and the position stays.
    if (m_running) {
        const int direction = m_direction;
        CancelRun();
        if (direction == 1)
            StepForward();
        ScheduleAdvance();
        return kDone;
    }
    // An advance left armed could fire during the run and cut it short.
    KillAdvance();
    StartRun(1);
    return kDone;
}

int CPSSManager::Prev(bool byMouse)
{
    if (!(m_flags & kStarted))
        return kNotNow;
    if (m_curSlide && !qvshow::anim::IsAdvanceOnClick(m_curSlide->Animation()) && byMouse)
        return kNoClick;
    if (m_current == -1)
        return kNoFurther;
    if (m_running) {
        const int direction = m_direction;
        CancelRun();
        if (direction == -1)
            StepBack();
        ScheduleAdvance();
        return kDone;
    }
    // No previous slide means the first slide of a show that does not loop.
    if (!m_prevSlide)
        return kNoFurther;
    KillAdvance();
    StartRun(-1);
    return kDone;
}

int CPSSManager::GoTo(int number)
{
    if (m_running)
        return kNotNow;
    KillAdvance();
    const int count = m_slides ? m_slides->GetCount() : 0;
    // The limit is the whole collection, not m_first..m_last: with 10 slides, 99 becomes 10 and 0
    // becomes 1.
    number = std::clamp(number, 1, std::max(count, 1));
    // A provisional position for the length of the run; FinishRun replaces it with m_jumpTarget.
    m_current = number - 1;
    m_jumpTarget = number;
    m_nextSlide = GetSlide(number);
    m_forward = m_nextSlide ? MakeEffect(m_nextSlide) : std::make_unique<CQVAnimAppear>(0, &m_adapter, 0, 0);
    // Direction 0 reveals slot 2, so the target has to be drawn there before the run starts.
    RenderInto(2, m_nextSlide);
    StartRun(0);
    return kDone;
}

int CPSSManager::Start(int index)
{
    // On a paused show Start acts as a resume and ignores index.
    if (m_flags & kStarted) {
        if (!(m_flags & kPaused))
            return kNotNow;
        if (m_remaining > 0)
            ArmAdvance(m_remaining);
        m_flags &= ~kPaused;
        return kDone;
    }
    HDC dc = m_provider->GetShowDC();
    FillWithText(dc, kIdsStarting);
    // index + 1 is the slide number and must lie above m_first: with range 1..5, index 2 opens on
    // slide 3, while 0 and 5 both give the opening screen.
    if (!(m_first < index + 1 && index + 1 <= m_last))
        index = -1;
    // Must be known before SetCurrent, because the neighbour search skips hidden slides by this
    // flag.
    m_showHidden = AllHidden();
    SetCurrent(index);
    PrepareEffects();
    RenderBuffers(0);
    FillWithText(dc, kIdsOpening);
    m_flags = kStarted;
    return kDone;
}

int CPSSManager::Pause()
{
    if (!(m_flags & kStarted))
        return kNotNow;
    if (m_flags & kPaused)
        return kDone;
    if (m_running)
        return kNotNow;
    if (m_advanceTimer.load()) {
        const int t = m_curSlide ? qvshow::anim::GetAdvanceTime(m_curSlide->Animation()) : 0;
        // Five seconds armed 2000 ms ago leave 3000. The unsigned DWORD difference stays right
        // when the tick count wraps, and 64 bits keep the product from overflowing.
        const int64_t left = int64_t(t) * 1000 - int64_t(DWORD(ShowTickCount() - m_advanceArmed));
        m_remaining = int(std::clamp<int64_t>(left, 0, std::numeric_limits<int>::max()));
        KillAdvance();
    } else {
        // Zero tells Resume that there is no advance to arm again.
        m_remaining = 0;
    }
    m_flags |= kPaused;
    return kDone;
}

int CPSSManager::Resume()
{
    if (!(m_flags & kPaused))
        return kNotNow;
    if (m_remaining > 0)
        ArmAdvance(m_remaining);
    m_flags = (m_flags | kStarted) & ~kPaused;
    return kDone;
}

// Position and buffers are kept, so Paint still shows the state the show stopped in.
int CPSSManager::StopShow()
{
    if (m_running) {
        ++m_runToken;
        m_anim->Stop();
        m_running = 0;
    }
    KillAdvance();
    m_flags &= ~(kStarted | kPaused);
    return kDone;
}

// ---- advance timer ----

void CPSSManager::ScheduleAdvance()
{
    KillAdvance();
    // The opening and closing screens have no current slide and so never advance by themselves.
    if (!m_curSlide || !m_settings || !(m_settings->options & kUseTimings))
        return;
    const int t = qvshow::anim::GetAdvanceTime(m_curSlide->Animation());
    if (t > 0)
        ArmAdvance(int64_t(t) * 1000);
}

void CPSSManager::ArmAdvance(int64_t ms)
{
    KillAdvance();
    // At least 1 ms, so that a tiny remainder still gives a valid one-shot delay.
    const UINT delay = UINT(std::clamp<int64_t>(ms, 1, std::numeric_limits<UINT>::max()));
    m_advanceArmed = ShowTickCount();
    m_advanceTimer = timeSetEvent(delay, 0, &CPSSManager::AdvanceTick, DWORD_PTR(this), TIME_ONESHOT);
}

void CPSSManager::KillAdvance()
{
    // Changed even when no timer is armed, since its tick may already have posted an advance.
    ++m_advanceToken;
    if (const UINT id = m_advanceTimer.exchange(0))
        timeKillEvent(id);
}

void CALLBACK CPSSManager::AdvanceTick(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* self = reinterpret_cast<CPSSManager*>(user);
    UINT expected = id;
    // The tick and KillAdvance compete for the id; a tick that finds another value was cancelled
    // or replaced and posts nothing.
    if (!self->m_advanceTimer.compare_exchange_strong(expected, 0))
        return;
    self->m_provider->PostShowWork(kWorkAdvance, self->m_advanceToken.load());
}

// ---- painting ----

void CPSSManager::Paint(CDC* dc)
{
    if (!dc || !dc->m_hDC)
        return;
    if (m_running)
        m_anim->DrawCurrent(dc, &m_context);
    else
        PaintState(dc->m_hDC);
}

void CPSSManager::PaintState(HDC dc)
{
    if (m_current == -1) {
        FillWithText(dc, kIdsOpening);
    } else if (m_current == -2) {
        FillWithText(dc, kIdsClosing);
    } else if (ISurface* b = m_buffers[1]) {
        BYTE* dib = nullptr;
        if (SUCCEEDED(b->LockBits(&dib)) && dib) {
            const RECT& a = m_context.area;
            DrawDibDraw(m_drawDib, dc, a.left, a.top, a.right - a.left, a.bottom - a.top,
                        reinterpret_cast<LPBITMAPINFOHEADER>(dib), nullptr, 0, 0, -1, -1, 0);
            b->UnlockBits();
        }
    }
}

void CPSSManager::FillWithText(HDC dc, UINT stringId)
{
    if (!dc)
        return;
    CString text;
    if (stringId)
        text.LoadString(stringId);
    // A copy, because DrawTextW takes a writable rectangle.
    RECT r = m_context.area;
    // The DC may be the window's kept one, so its brush, pen and colours must be as before on
    // return.
    const int saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    if (!text.IsEmpty())
        DrawTextW(dc, text.GetString(), text.GetLength(), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RestoreDC(dc, saved);
}
