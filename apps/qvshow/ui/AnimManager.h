// The show's frame pacing: an animated object turns the time since its first frame into a
// progress between 0 and 1, and the animation manager draws it on a periodic multimedia timer
// until the run has taken its time, then tells its owner. Also the transition record's rules.
#pragma once

#include "platform/win/WinDef.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CDC;
struct CPAnimationSettings;

// The clock of frames and advance timers: the multimedia timers' clock, which follows the
// window layer's test clock.
DWORD ShowTickCount();

// The owner of an animation manager.
struct IPAnimCallback {
    // The run has taken its full time (called on the timer thread).
    virtual void OnAnimEnd() = 0;
    // Where frames are drawn; null draws nothing.
    virtual CDC* GetAnimDC() = 0;
    virtual ~IPAnimCallback();
};

// A picture a transition reveals.
class CPSSObject {
public:
    virtual int GetHeight() = 0;
    virtual int GetWidth() = 0;
    // The whole picture with its top-left at (x, y), into any DC.
    virtual void DrawPicture(HDC dc, int x, int y, void* paintContext) = 0;
    // The same by the fastest way to the screen.
    virtual void DrawPictureFast(HDC dc, int x, int y, void* paintContext) = 0;
    virtual ~CPSSObject();
};

class CQVAnimatedObject {
public:
    CQVAnimatedObject(int duration, CPSSObject* source, int reverse, int delay);
    virtual ~CQVAnimatedObject();
    CQVAnimatedObject(const CQVAnimatedObject&) = delete;
    CQVAnimatedObject& operator=(const CQVAnimatedObject&) = delete;

    // One frame at the present progress; nothing for a negative progress or a null DC.
    virtual void Draw(CDC* dc, int dx, int dy, void* paintContext) = 0;
    // Rearms the timing for another run (the state flags stay).
    virtual void Reset();

    void SetRunning();
    void SetFinished();
    int GetTotalTime() const { return m_delay + m_duration; }
    // 1 finished, -1 idle; else the share of the duration since the first query, [0, 1].
    float GetProgress();
    int GetDuration() const { return m_duration; }
    bool IsFinished() const { return m_finished != 0; }
    bool HasFirstFrame() const { return m_firstFrame >= 0; }
    CPSSObject* Source() const { return m_source; }

protected:
    CPSSObject* m_source;
    int64_t m_firstFrame = -1;
    int m_duration;
    int m_delay;
    int m_reverse;
    int m_stopped = 0, m_running = 0, m_finished = 0, m_idle = 1;
};

class CPAnimManager {
public:
    // Raises the timer resolution; "Timer res out of range!" when the system refuses.
    explicit CPAnimManager(IPAnimCallback* owner);
    // Kills a running timer (waiting for a tick in progress) before the resolution goes back.
    ~CPAnimManager();
    CPAnimManager(const CPAnimManager&) = delete;
    CPAnimManager& operator=(const CPAnimManager&) = delete;

    // False while a timer runs, or when no timer can be made (the object stays set running).
    bool Start(CQVAnimatedObject* object);
    // False without a timer; else the object's complete picture is drawn and the record idles.
    bool Stop();
    // The current object's present frame; nothing without one.
    void DrawCurrent(CDC* dc, void* paintContext);
    bool IsTimerRunning() const { return m_timerId.load() != 0; }
    CQVAnimatedObject* Object() const { return m_object; }
    // Held while a frame is drawn; owners take it around their own drawing into the frame DC.
    std::recursive_mutex& FrameLock() { return m_frameLock; }

private:
    static void CALLBACK Tick(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void OnTick();

    IPAnimCallback* m_owner;
    int m_totalTime = -1;
    int64_t m_startTick = -1;
    CQVAnimatedObject* m_object = nullptr;
    std::atomic<UINT> m_timerId{0};
    std::recursive_mutex m_frameLock;
};

// The transition record's rules.
namespace qvshow::anim {
inline constexpr WORD kAdvanceOnClick = 0x1;
inline constexpr WORD kHidden = 0x4;
inline constexpr WORD kAdvanceTimeSet = 0x400;
// Negative gives 0, above 2 gives 2.
void SetSpeed(CPAnimationSettings& a, int speed);
bool IsHidden(const CPAnimationSettings& a);
void SetHidden(CPAnimationSettings& a, bool hidden);
bool IsAdvanceOnClick(const CPAnimationSettings& a);
void SetAdvanceOnClick(CPAnimationSettings& a, bool on);
// 0 unless the advance time is set.
int GetAdvanceTime(const CPAnimationSettings& a);
bool HasAdvanceTime(const CPAnimationSettings& a);
// A negative time clears the flag and the time; else both are set.
void SetAdvanceTime(CPAnimationSettings& a, int seconds);
// The speed is stored as given.
void Set(CPAnimationSettings& a, int speed, int type, int advanceTime, bool advanceOnClick);
} // namespace qvshow::anim
