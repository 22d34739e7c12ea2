// The slide-transition dialog's preview: a static control subclassed to run one transition
// effect between two sample pictures (bitmaps 18041 and 18042) on its own animation manager.
#pragma once

#include "apps/qvshow/ui/AnimManager.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Wnd.h"

#include <atomic>
#include <memory>

class CPSSPreviewWnd;

// One of the two sample pictures stretched over the control.
class CPSSPreview final : public CPSSObject {
public:
    enum : UINT { kFirstBitmap = 18041, kSecondBitmap = 18042 };
    CPSSPreview();
    ~CPSSPreview() override;
    CPSSPreview(const CPSSPreview&) = delete;
    CPSSPreview& operator=(const CPSSPreview&) = delete;

    int GetHeight() override { return m_area.bottom - m_area.top; }
    int GetWidth() override { return m_area.right - m_area.left; }
    void DrawPicture(HDC dc, int x, int y, void* paintContext) override;
    void DrawPictureFast(HDC dc, int x, int y, void* paintContext) override { DrawPicture(dc, x, y, paintContext); }
    void TogglePicture() { m_picture = BYTE(m_picture ^ 1); }
    // The bitmap id the preview shows now.
    UINT BitmapId() const { return m_picture ? kSecondBitmap : kFirstBitmap; }
    // Takes the area and the two pictures (drawn samples when the resources lack them).
    void Setup(CPSSPreviewWnd* owner, const RECT& area);

private:
    CPSSPreviewWnd* m_owner = nullptr;
    RECT m_area{};
    BYTE m_picture = 0;
    HBITMAP m_bitmaps[2] = {};
};

class CPSSPreviewWnd final : public CWnd, public IPAnimCallback {
public:
    CPSSPreviewWnd();
    ~CPSSPreviewWnd() override;

    // Ends a run, makes the effect of the type (0-30) and speed (0-2) and flips the picture.
    void SetTransition(int type, int speed);
    // Runs the effect from the start.
    void Play();
    bool IsRunning() const { return m_running.load(); }
    CPSSPreview& Source() { return m_source; }
    CQVAnimatedObject* Effect() const { return m_effect.get(); }

    // IPAnimCallback: the end is finished on the control's thread.
    void OnAnimEnd() override;
    CDC* GetAnimDC() override { return &m_dcWrap; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EndRun();

    CPSSPreview m_source;
    HDC m_dc = nullptr;
    CDC m_dcWrap;
    std::unique_ptr<CPAnimManager> m_anim;
    std::unique_ptr<CQVAnimatedObject> m_effect;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_endPosted{false};
    int m_type = 0;
    int m_speed = 1;
};
