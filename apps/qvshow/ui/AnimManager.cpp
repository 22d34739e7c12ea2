#include "apps/qvshow/ui/AnimManager.h"

#include "apps/qvshow/doc/Slide.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"
#include "platform/winmm/MmSystem.h"

#include <algorithm>

DWORD ShowTickCount() { return timeGetTime(); }

namespace {

// What is drawn on a window's DC shows on the screen when a handle on the DC is released; the
// owners keep theirs for the window's life, so each frame releases a second one.
void ShowDrawn(CDC* dc)
{
    HWND h = dc && dc->m_hDC ? WindowFromDC(dc->m_hDC) : nullptr;
    if (!h)
        return;
    if (HDC again = GetDC(h))
        ReleaseDC(h, again);
}

} // namespace

IPAnimCallback::~IPAnimCallback() = default;
CPSSObject::~CPSSObject() = default;

CQVAnimatedObject::CQVAnimatedObject(int duration, CPSSObject* source, int reverse, int delay)
    : m_source(source), m_duration(duration), m_delay(delay), m_reverse(reverse)
{
}

CQVAnimatedObject::~CQVAnimatedObject() = default;

void CQVAnimatedObject::Reset() { m_firstFrame = -1; }

void CQVAnimatedObject::SetRunning()
{
    m_running = 1;
    m_stopped = m_finished = m_idle = 0;
}

void CQVAnimatedObject::SetFinished()
{
    m_finished = 1;
    m_stopped = m_running = m_idle = 0;
}

float CQVAnimatedObject::GetProgress()
{
    if (m_finished)
        return 1.0f;
    if (m_idle)
        return -1.0f;
    const DWORD now = ShowTickCount();
    if (m_firstFrame < 0)
        m_firstFrame = now;
    double x = 1;
    if (m_duration != 0) {
        const double since = double(int32_t(now - DWORD(m_firstFrame))) - m_delay;
        x = std::clamp(std::max(since, 0.0) / m_duration, 0.0, 1.0);
    }
    return float(m_reverse ? 1 - x : x);
}

CPAnimManager::CPAnimManager(IPAnimCallback* owner) : m_owner(owner)
{
    if (timeBeginPeriod(1) == TIMERR_NOCANDO)
        MessageBoxW(nullptr, u"Timer res out of range!", nullptr, MB_OK);
}

CPAnimManager::~CPAnimManager()
{
    if (const UINT id = m_timerId.exchange(0))
        timeKillEvent(id);
    timeEndPeriod(1);
}

bool CPAnimManager::Start(CQVAnimatedObject* object)
{
    if (m_timerId.load() || !object)
        return false;
    std::lock_guard hold(m_frameLock);
    m_object = object;
    object->SetRunning();
    m_totalTime = object->GetTotalTime();
    m_startTick = ShowTickCount();
    const UINT id = timeSetEvent(1, 1, &CPAnimManager::Tick, DWORD_PTR(this), TIME_PERIODIC);
    // A tick may already look at the id; it finds the record complete.
    m_timerId = id;
    return id != 0;
}

bool CPAnimManager::Stop()
{
    const UINT id = m_timerId.exchange(0);
    if (!id)
        return false;
    // Waits for a tick in progress, unless this is that tick.
    timeKillEvent(id);
    std::lock_guard hold(m_frameLock);
    if (m_object) {
        m_object->SetFinished();
        CDC* dc = m_owner->GetAnimDC();
        m_object->Draw(dc, 0, 0, nullptr);
        ShowDrawn(dc);
        m_object->Reset();
    }
    m_totalTime = -1;
    m_startTick = -1;
    m_object = nullptr;
    return true;
}

void CPAnimManager::DrawCurrent(CDC* dc, void* paintContext)
{
    std::lock_guard hold(m_frameLock);
    if (m_object)
        m_object->Draw(dc, 0, 0, paintContext);
}

void CALLBACK CPAnimManager::Tick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    reinterpret_cast<CPAnimManager*>(user)->OnTick();
}

void CPAnimManager::OnTick()
{
    if (!m_timerId.load())
        return;
    CoInitialize(nullptr);
    bool ended = false;
    {
        // The window's thread is drawing into the same place: this frame is skipped.
        std::unique_lock hold(m_frameLock, std::try_to_lock);
        if (hold.owns_lock() && m_startTick >= 0 && m_object) {
            const int64_t elapsed = int64_t(DWORD(ShowTickCount() - DWORD(m_startTick)));
            if (elapsed > m_totalTime)
                ended = true;
            else {
                CDC* dc = m_owner->GetAnimDC();
                m_object->Draw(dc, 0, 0, nullptr);
                ShowDrawn(dc);
            }
        }
    }
    // Outside the lock: an owner that stops the manager here draws the last frame.
    if (ended)
        m_owner->OnAnimEnd();
    CoUninitialize();
}

namespace qvshow::anim {

void SetSpeed(CPAnimationSettings& a, int speed) { a.speed = std::clamp(speed, 0, 2); }
bool IsHidden(const CPAnimationSettings& a) { return (a.flags & kHidden) != 0; }
void SetHidden(CPAnimationSettings& a, bool hidden)
{
    a.flags = WORD(hidden ? (a.flags | kHidden) : (a.flags & ~kHidden));
}
bool IsAdvanceOnClick(const CPAnimationSettings& a) { return (a.flags & kAdvanceOnClick) != 0; }
void SetAdvanceOnClick(CPAnimationSettings& a, bool on)
{
    a.flags = WORD(on ? (a.flags | kAdvanceOnClick) : (a.flags & ~kAdvanceOnClick));
}
int GetAdvanceTime(const CPAnimationSettings& a) { return HasAdvanceTime(a) ? a.advanceTime : 0; }
bool HasAdvanceTime(const CPAnimationSettings& a) { return (a.flags & kAdvanceTimeSet) != 0; }
void SetAdvanceTime(CPAnimationSettings& a, int seconds)
{
    if (seconds < 0) {
        a.flags = WORD(a.flags & ~kAdvanceTimeSet);
        a.advanceTime = 0;
    } else {
        a.flags = WORD(a.flags | kAdvanceTimeSet);
        a.advanceTime = seconds;
    }
}
void Set(CPAnimationSettings& a, int speed, int type, int advanceTime, bool advanceOnClick)
{
    a.speed = speed;
    a.effect = type;
    SetAdvanceTime(a, advanceTime);
    SetAdvanceOnClick(a, advanceOnClick);
}

} // namespace qvshow::anim
