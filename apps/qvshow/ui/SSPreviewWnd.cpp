/*
 * Previews a transition in a small control by running the chosen effect between two sample
 * pictures. SetTransition builds the effect and switches the picture, Play runs it on the
 * animation manager, and the end of the run is posted back to the window as kEndRun. The effect
 * draws through the window's kept DC, so runs are stopped before the effect is replaced or the DC
 * released.
 */
#include "apps/qvshow/ui/SSPreviewWnd.h"

#include "apps/qvshow/ui/TransitionEffects.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"

namespace {

constexpr UINT kEndRun = WM_APP + 0x154;

// A 100 x 75 sample when the resources have none: sky over a field, or a sunset.
HBITMAP DrawnSample(int which)
{
    HDC screen = GetDC(nullptr);
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with
    // it would have no colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 75);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    const COLORREF top = which ? RGB(250, 140, 60) : RGB(110, 170, 235);
    const COLORREF ground = which ? RGB(70, 40, 90) : RGB(60, 150, 60);
    const COLORREF sun = which ? RGB(255, 220, 80) : RGB(255, 255, 255);
    RECT sky{0, 0, 100, 50}, field{0, 50, 100, 75};
    HBRUSH b = CreateSolidBrush(top);
    FillRect(dc, &sky, b);
    DeleteObject(b);
    b = CreateSolidBrush(ground);
    FillRect(dc, &field, b);
    DeleteObject(b);
    b = CreateSolidBrush(sun);
    HGDIOBJ oldBrush = SelectObject(dc, b);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // The sunset's sun spans y 30 to 60 and so crosses the horizon at 50; it is drawn last to lie
    // over the field.
    Ellipse(dc, which ? 35 : 65, which ? 30 : 8, which ? 65 : 85, which ? 60 : 28);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(b);
    // The bitmap must leave this DC before it is returned, as a bitmap can be selected into one DC
    // at a time. The caller owns it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

} // namespace

CPSSPreview::CPSSPreview() = default;

CPSSPreview::~CPSSPreview()
{
    for (HBITMAP b : m_bitmaps)
        if (b)
            DeleteObject(b);
}

void CPSSPreview::Setup(CPSSPreviewWnd* owner, const RECT& area)
{
    m_owner = owner;
    m_area = area;
    // A repeated call updates owner and area but keeps the bitmaps already loaded.
    for (int i = 0; i < 2; ++i)
        if (!m_bitmaps[i]) {
            m_bitmaps[i] = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(i ? kSecondBitmap : kFirstBitmap));
            if (!m_bitmaps[i])
                m_bitmaps[i] = DrawnSample(i);
        }
}

void CPSSPreview::DrawPicture(HDC dc, int x, int y, void*)
{
    HBITMAP bmp = m_bitmaps[m_picture];
    if (!dc || !bmp)
        return;
    BITMAP info{};
    GetObjectW(bmp, sizeof(info), &info);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    POINT saved;
    GetViewportOrgEx(dc, &saved);
    // The viewport moves by (x, y), so that the picture's corner lands there.
    SetViewportOrgEx(dc, saved.x + x, saved.y + y, nullptr);
    StretchBlt(dc, 0, 0, GetWidth(), GetHeight(), mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The DC can be the window's kept one, so a shifted origin would add up from frame to frame.
    SetViewportOrgEx(dc, saved.x, saved.y, nullptr);
    SelectObject(mem, old);
    DeleteDC(mem);
}

CPSSPreviewWnd::CPSSPreviewWnd() : m_anim(std::make_unique<CPAnimManager>(this)) {}

CPSSPreviewWnd::~CPSSPreviewWnd()
{
    m_anim.reset(); // the timer first: its ticks read the effect
    m_effect.reset();
    m_dcWrap.m_hDC = m_dcWrap.m_hAttribDC = nullptr;
}

// Takes a DC that is kept until WM_DESTROY, because effects draw outside WM_PAINT. SS_NOTIFY is
// added since a static control without it gets no mouse clicks.
void CPSSPreviewWnd::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    m_dc = ::GetDC(m_hWnd);
    m_dcWrap.m_hDC = m_dcWrap.m_hAttribDC = m_dc;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_source.Setup(this, client);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | SS_NOTIFY);
}

void CPSSPreviewWnd::EndRun()
{
    m_anim->Stop();
    m_running = false;
}

void CPSSPreviewWnd::SetTransition(int type, int speed)
{
    // The run must end before the effect it uses is destroyed.
    if (m_running)
        EndRun();
    m_effect.reset();
    m_type = type;
    m_speed = speed;
    m_effect = CreateTransitionEffect(unsigned(type), &m_speed, &m_source);
    // The other picture becomes the one to reveal, so that the next Play shows a change.
    m_source.TogglePicture();
}

void CPSSPreviewWnd::Play()
{
    if (m_running)
        m_anim->Stop();
    // Cleared before Start, or the end of this run would not be posted.
    m_endPosted = false;
    if (!m_effect)
        return;
    m_running = true;
    if (!m_anim->Start(m_effect.get())) {
        // No timer: the new picture at once.
        m_effect->SetFinished();
        m_effect->Draw(&m_dcWrap, 0, 0, nullptr);
        m_effect->Reset();
        m_running = false;
    }
}

void CPSSPreviewWnd::OnAnimEnd()
{
    // This may be the timer thread, so stopping is left to the window's thread; the exchange
    // allows one message per run.
    if (!m_endPosted.exchange(true) && m_hWnd)
        ::PostMessageW(m_hWnd, kEndRun, 0, 0);
}

LRESULT CPSSPreviewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        CDC wrap;
        wrap.m_hDC = wrap.m_hAttribDC = dc;
        if (m_running)
            m_anim->DrawCurrent(&wrap, nullptr);
        else
            m_source.DrawPicture(dc, 0, 0, nullptr);
        // The handle belongs to BeginPaint, so the wrapper gives it up before it goes out of
        // scope.
        wrap.m_hDC = wrap.m_hAttribDC = nullptr;
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (m_type == 30) {
            // Each replay of the random type picks again, once the run has ended.
            if (m_running)
                return 0;
            m_effect = CreateTransitionEffect(unsigned(m_type), &m_speed, &m_source);
        }
        // Other types restart at once: a click during a run switches the picture and Play stops
        // the old run first.
        m_source.TogglePicture();
        Play();
        return 0;
    case kEndRun:
        // The run may have been stopped while the message was queued.
        if (m_running)
            EndRun();
        return 0;
    case WM_DESTROY:
        // Ticks draw on m_dc, so the timer stops before the DC is released.
        m_anim->Stop();
        m_running = false;
        if (m_dc) {
            ::ReleaseDC(m_hWnd, m_dc);
            m_dc = nullptr;
            m_dcWrap.m_hDC = m_dcWrap.m_hAttribDC = nullptr;
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
