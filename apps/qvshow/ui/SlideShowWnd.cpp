#include "apps/qvshow/ui/SlideShowWnd.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/text/TextDraw.h"
#include "apps/qvshow/ui/SSHelpDlg.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Display.h"
#include "platform/user/Menu.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <map>

using namespace qvshow::geom;

namespace {

constexpr UINT kAccelerators = 17114;
constexpr UINT kMenu = 17112;
constexpr UINT kIdsPause = 17365;
constexpr UINT kIdsResume = 17366;
constexpr int kCursorArrow = 18010;
constexpr int kCursorPen = 18020;
constexpr int kCursorNone = 32648;
constexpr UINT kShowWork = WM_APP + 0x153;

UINT DrawSlideCacheMessage()
{
    static const UINT id = RegisterWindowMessageW(u"DrawSlideCache");
    return id;
}

// The document's show window (deleted at the next start or with the document).
std::map<CPDoc*, std::unique_ptr<CPSlideShowWnd>>& Shows()
{
    static std::map<CPDoc*, std::unique_ptr<CPSlideShowWnd>> shows;
    return shows;
}

} // namespace

CPSlideShowWnd::CPSlideShowWnd() = default;

CPSlideShowWnd::~CPSlideShowWnd()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    if (m_graphics)
        m_graphics->Release();
}

bool CPSlideShowWnd::StartSlideShow(CPDoc* doc, bool fromCurrent, CWnd* mainFrame)
{
    if (!doc || !doc->Slides() || doc->Slides()->GetCount() == 0)
        return false;
    if (CPSelection* selection = doc->GetSelection())
        selection->CommitTextEdits();
    EndSlideShowFor(doc);
    auto wnd = std::make_unique<CPSlideShowWnd>();
    wnd->m_mainFrame = mainFrame;
    if (!wnd->Create(doc, fromCurrent))
        return false;
    wnd->UpdateWindow();
    wnd->ShowWindow(SW_SHOW);
    Shows()[doc] = std::move(wnd);
    return true;
}

void CPSlideShowWnd::InstallShowStarter()
{
    CPDoc::SetShowStarter([](CPDoc* doc) { return StartSlideShow(doc, false, AfxGetMainWnd()); });
}

CPSlideShowWnd* CPSlideShowWnd::ShowOf(CPDoc* doc)
{
    auto it = Shows().find(doc);
    return it == Shows().end() ? nullptr : it->second.get();
}

void CPSlideShowWnd::EndSlideShowFor(CPDoc* doc)
{
    auto it = Shows().find(doc);
    if (it == Shows().end())
        return;
    std::unique_ptr<CPSlideShowWnd> wnd = std::move(it->second);
    Shows().erase(it);
}

void CPSlideShowWnd::XSDocObserver::OnNotify(IPDocObserver*, UINT hint, LPARAM)
{
    // The window must not outlive its document: this deletes the window (and this observer),
    // so nothing of it is touched after.
    if (hint == CPDoc::kHintClosing && m_doc)
        CPSlideShowWnd::EndSlideShowFor(m_doc);
}

bool CPSlideShowWnd::Create(CPDoc* doc, bool fromCurrent)
{
    RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetSystemMetrics(SM_CMONITORS) > 1) {
        CWnd* main = m_mainFrame ? m_mainFrame : AfxGetMainWnd();
        HMONITOR monitor = MonitorFromWindow(main ? main->m_hWnd : nullptr, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(monitor, &info))
            rect = info.rcMonitor;
    }
    const LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    m_doc = doc;
    if (!CreateEx(0, cls, u"Slide Show", WS_POPUP | WS_VISIBLE, rect, nullptr, 0, nullptr))
        return false;
    m_observer.m_doc = doc;
    doc->AddObserver(&m_observer);
    if (!m_accel)
        m_accel = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAccelerators));
    // The slides answer their extent in this window; each is held until it is told the window
    // is gone, so a slide that leaves the document during the show never keeps a stale window.
    if (TOrderIdCollection<CPSlide>* slides = doc->Slides())
        for (int i = 0; i < slides->GetCount(); ++i)
            if (CPSlide* slide = slides->GetAt(i).get()) {
                slide->ExternalAddRef();
                slide->AttachSlideShow(this);
                m_attached.push_back(slide);
            }
    m_manager = std::make_unique<CPSSManager>(this, doc->Slides(), &doc->SlideShowSettings());
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const POINT origin = m_viewportOrigin;
    SetViewportOrgEx(m_dc, 0, 0, nullptr);
    FillRect(m_dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetViewportOrgEx(m_dc, origin.x, origin.y, nullptr);
    int start = -1;
    if (fromCurrent)
        if (CPSelection* sel = doc->GetSelection())
            if (CPSlide* current = sel->GetCurrentSlide())
                start = current->GetIndex();
    std::lock_guard hold(m_manager->AnimManager()->FrameLock());
    m_manager->Start(start);
    m_manager->Next(false);
    return true;
}

int CPSlideShowWnd::OnCreateWindow()
{
    if (!m_accel)
        m_accel = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAccelerators));
    if (FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, qvcom::uuid_of<IGraphics>(),
                                reinterpret_cast<void**>(&m_graphics))))
        m_graphics = nullptr;
    m_textDraw = std::make_unique<CPTextDraw>();
    if (!m_textDraw)
        return -1;
    m_textDraw->SetScaledToSlide(true);
    if (m_graphics)
        m_graphics->SetUserData(LONG_PTR(static_cast<IPDrawingOperationHost*>(this)));
    m_dc = ::GetDC(m_hWnd);
    BOOL active = FALSE;
    if (SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0)) {
        m_screenSaverFound = active ? 1 : 0;
        if (active)
            SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
    }
    return 0;
}

void CPSlideShowWnd::OnSizeWindow()
{
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const float cw = float(client.right - client.left), ch = float(client.bottom - client.top);
    const CPPageSetupSettings& page = m_doc->Settings().pageSetup;
    const float W = float(page.width), H = float(page.height);
    // A slide below one point has no shape to fit.
    if (W < 1 || H < 1 || cw <= 0 || ch <= 0)
        return;
    const float s = std::min(cw / W, ch / H);
    const float left = (cw - W * s) / 2, top = (ch - H * s) / 2;
    Matrix3 scale, move;
    MakeScale(scale, s, s);
    MakeTranslation(move, left, top);
    Multiply(scale, move, m_toWindow);
    Invert(m_toWindow, m_toDoc);
    m_slideRect = CPRectF{0, 0, W, H};
    // The area is the slide's extent as the slides themselves answer it through the mapping, so
    // the effects' geometry and the area agree to the pixel.
    m_showRect = RECT{0, 0, qvshow::ShowExtent(this, m_slideRect, false), qvshow::ShowExtent(this, m_slideRect, true)};
    m_viewportOrigin = POINT{int(left), int(top)};
    if (m_graphics) {
        const _tagAARect_i logical{0, 0, W, H};
        m_graphics->SetupViewportEx(&m_showRect, &logical);
    }
    if (m_dc)
        SetViewportOrgEx(m_dc, m_viewportOrigin.x, m_viewportOrigin.y, nullptr);
}

void CPSlideShowWnd::DocToWindow(float point[2]) const
{
    PointF out;
    TransformPoint(m_toWindow, PointF{point[0], point[1]}, out);
    point[0] = out.x;
    point[1] = out.y;
}

void CPSlideShowWnd::WindowToDoc(float point[2]) const
{
    PointF out;
    TransformPoint(m_toDoc, PointF{point[0], point[1]}, out);
    point[0] = out.x;
    point[1] = out.y;
}

void CPSlideShowWnd::MapPageRect(CPRectF& rect)
{
    float topLeft[2] = {rect.left, rect.top}, bottomRight[2] = {rect.right, rect.bottom};
    DocToWindow(topLeft);
    DocToWindow(bottomRight);
    rect = CPRectF{topLeft[0], topLeft[1], bottomRight[0], bottomRight[1]};
}

bool CPSlideShowWnd::GetGraphics(IGraphics** graphics)
{
    if (!graphics)
        return false;
    *graphics = m_graphics;
    if (m_graphics)
        m_graphics->AddRef();
    return m_graphics != nullptr;
}

void CPSlideShowWnd::Invalidate(bool erase)
{
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CPSlideShowWnd::DrawSlide(CPSlide* slide, IGraphics* graphics)
{
    // Slides belong to the window's thread: a caller elsewhere waits there.
    ::SendMessageW(m_hWnd, DrawSlideCacheMessage(), WPARAM(slide), LPARAM(graphics));
}

void CPSlideShowWnd::PostShowWork(int kind, UINT token)
{
    ::PostMessageW(m_hWnd, kShowWork, WPARAM(kind), LPARAM(token));
}

BOOL CPSlideShowWnd::PreTranslateMessage(MSG* msg)
{
    if (m_accel && msg && TranslateAcceleratorW(m_hWnd, m_accel, msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

void CPSlideShowWnd::OnPaintWindow()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // The paint DC may be the kept one, with the slide's viewport origin: the screen and the
    // margins are filled in client coordinates.
    SetViewportOrgEx(dc, 0, 0, nullptr);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    std::unique_lock<std::recursive_mutex> hold;
    if (m_manager)
        hold = std::unique_lock(m_manager->AnimManager()->FrameLock());
    if (m_blank) {
        HBRUSH brush = CreateSolidBrush(m_blankColor);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    } else {
        RECT area = m_showRect;
        OffsetRect(&area, m_viewportOrigin.x, m_viewportOrigin.y);
        HRGN outside = CreateRectRgnIndirect(&client);
        HRGN slide = CreateRectRgnIndirect(&area);
        CombineRgn(outside, outside, slide, RGN_DIFF);
        FillRgn(dc, outside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DeleteObject(outside);
        DeleteObject(slide);
        SelectClipRgn(dc, nullptr);
        SetViewportOrgEx(dc, m_viewportOrigin.x, m_viewportOrigin.y, nullptr);
        if (m_manager) {
            CDC wrap;
            wrap.m_hDC = wrap.m_hAttribDC = dc;
            m_manager->Paint(&wrap);
            wrap.m_hDC = wrap.m_hAttribDC = nullptr;
        }
    }
    ::EndPaint(m_hWnd, &ps);
}

void CPSlideShowWnd::OnKey(UINT vk)
{
    if (vk >= '0' && vk <= '9') {
        // Past the slide count the number stops growing.
        const int count = m_doc && m_doc->Slides() ? m_doc->Slides()->GetCount() : 0;
        const int64_t grown = int64_t(m_typedNumber) * 10 + (vk - '0');
        if (grown <= std::max(count, 9))
            m_typedNumber = int(grown);
    } else if (vk == VK_RETURN) {
        if (m_typedNumber != 0) {
            if (m_manager)
                m_manager->GoTo(m_typedNumber);
            m_typedNumber = 0;
        } else {
            OnCommandId(kCmdNext);
        }
    }
}

void CPSlideShowWnd::OnLeftDown(POINT pt)
{
    if (!m_manager)
        return;
    if (m_blank) {
        m_blank = 0;
        Invalidate(false);
        m_manager->Resume();
        m_pausedMark = 0;
        return;
    }
    if (m_ignoreNextClick) {
        m_ignoreNextClick = 0;
        m_manager->Resume();
        m_pausedMark = 0;
        return;
    }
    m_mouseDown = 1;
    m_lastInk = pt;
    if (m_pointerMode == 3)
        return;
    if (m_pausedMark) {
        m_manager->Resume();
        m_pausedMark = 0;
        return;
    }
    if (m_manager->Next(true) == CPSSManager::kNoFurther)
        DestroyWindow();
}

void CPSlideShowWnd::OnRightDown()
{
    if (CPGlobalSettings::Instance().popupMenu)
        return;
    if (m_manager)
        m_manager->Prev(true);
    m_menuAllowed = 0;
}

void CPSlideShowWnd::OnContextMenuAt(POINT pt)
{
    if (m_menuAllowed)
        ShowMenu(pt);
    m_menuAllowed = 1;
}

void CPSlideShowWnd::ShowMenu(POINT pt)
{
    if (!m_manager || m_manager->Pause() != CPSSManager::kDone)
        return;
    const int savedCursor = m_cursorId;
    m_cursorId = kCursorArrow;
    UINT choice = 0;
    if (HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenu))) {
        if (HMENU popup = GetSubMenu(menu, 0)) {
            CString text;
            if (text.LoadString(m_pausedMark ? kIdsResume : kIdsPause) && !text.IsEmpty())
                ModifyMenuW(popup, kCmdPause, MF_BYCOMMAND | MF_STRING, kCmdPause, text.GetString());
            CheckMenuItem(popup, kCmdPointerHidden, MF_BYCOMMAND | (m_pointerMode == 1 ? MF_CHECKED : MF_UNCHECKED));
            CheckMenuItem(popup, kCmdArrow, MF_BYCOMMAND | (m_pointerMode == 2 ? MF_CHECKED : MF_UNCHECKED));
            CheckMenuItem(popup, kCmdPen, MF_BYCOMMAND | (m_pointerMode == 3 ? MF_CHECKED : MF_UNCHECKED));
            choice = UINT(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, pt.x, pt.y,
                                           m_hWnd, nullptr));
        }
        DestroyMenu(menu);
    }
    if (choice != kCmdPointerHidden && choice != kCmdArrow && choice != kCmdPen)
        m_cursorId = savedCursor;
    if (choice != kCmdPause && choice != kCmdPen)
        m_manager->Resume();
    if (choice)
        OnCommandId(choice);
    else
        m_ignoreNextClick = 1;
}

void CPSlideShowWnd::OnMouseMoveTo(UINT flags, POINT pt)
{
    if (m_pointerMode != 3 || !m_mouseDown || !(flags & MK_LBUTTON))
        return;
    // Ink shares the window's surface with the frames the timer thread draws.
    std::unique_lock<std::recursive_mutex> hold;
    if (m_manager)
        hold = std::unique_lock(m_manager->AnimManager()->FrameLock());
    HDC dc = ::GetDC(m_hWnd);
    const COLORREF colour = m_doc ? m_doc->SlideShowSettings().penColor : 0;
    HPEN pen = CreatePen(PS_SOLID, 3, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, m_lastInk.x, m_lastInk.y, nullptr);
    LineTo(dc, pt.x, pt.y);
    SelectObject(dc, old);
    DeleteObject(pen);
    ::ReleaseDC(m_hWnd, dc);
    m_lastInk = pt;
}

void CPSlideShowWnd::Blank(COLORREF colour)
{
    if (!m_manager)
        return;
    if (m_blank) {
        m_manager->Resume();
        m_blank = 0;
    } else {
        m_blankColor = colour;
        m_blank = 1;
        m_manager->Pause();
    }
    Invalidate(true);
}

void CPSlideShowWnd::SetPointer(int mode, int cursor)
{
    m_pointerMode = mode;
    m_cursorId = cursor;
    if (mode != 3 && m_pausedMark && m_manager) {
        m_manager->Resume();
        m_pausedMark = 0;
    }
}

bool CPSlideShowWnd::OnCommandId(UINT id)
{
    if (!m_manager)
        return false;
    switch (id) {
    case kCmdNext:
        if (m_manager->Next(false) == CPSSManager::kNoFurther)
            DestroyWindow();
        return true;
    case kCmdPrev: m_manager->Prev(false); return true;
    case kCmdPointerHidden: SetPointer(1, kCursorNone); return true;
    case kCmdArrow: SetPointer(2, kCursorArrow); return true;
    case kCmdPen: SetPointer(3, kCursorPen); return true;
    case kCmdPause:
        if (m_pausedMark) {
            m_manager->Resume();
            m_pausedMark = 0;
        } else {
            m_manager->Pause();
            m_pausedMark = 1;
        }
        return true;
    case kCmdBlack: Blank(RGB(0, 0, 0)); return true;
    case kCmdWhite: Blank(RGB(255, 255, 255)); return true;
    case kCmdEraseInk: Invalidate(false); return true;
    case kCmdEscape:
        if (m_pointerMode == 3) {
            m_pointerMode = 2;
            m_cursorId = kCursorArrow;
            m_manager->Resume();
            Invalidate(false);
        } else {
            DestroyWindow();
        }
        return true;
    case kCmdTogglePointer:
        if (m_pointerMode == 1)
            SetPointer(2, kCursorArrow);
        else
            SetPointer(1, kCursorNone);
        return true;
    case kCmdPauseKeepMark:
        if (m_pausedMark)
            m_manager->Resume();
        else
            m_manager->Pause();
        return true;
    default: return false;
    }
}

void CPSlideShowWnd::OnDestroyWindow()
{
    // The view the show came from is active again, as the system activates the next window
    // when the active one goes.
    if (m_mainFrame && m_mainFrame->GetSafeHwnd() && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(m_mainFrame->GetSafeHwnd());
    // The show stops before its DC goes: stopping a run draws its last frame there.
    if (m_manager) {
        m_manager->StopShow();
        m_manager.reset();
    }
    if (m_dc) {
        ::ReleaseDC(m_hWnd, m_dc);
        m_dc = nullptr;
    }
    if (m_doc)
        m_doc->RemoveObserver(&m_observer);
    if (m_accel) {
        DestroyAcceleratorTable(m_accel);
        m_accel = nullptr;
    }
    for (CPSlide* slide : m_attached) {
        if (slide->SlideShowObject() == this)
            slide->DetachSlideShow();
        slide->ExternalRelease();
    }
    m_attached.clear();
    // The screen saver goes back to what the show found.
    if (m_screenSaverFound == 1)
        SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
    m_screenSaverFound = -1;
    if (m_doc)
        m_doc->OnShowEnded();
}

LRESULT CPSlideShowWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_CREATE:
        if (CWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreateWindow();
    case WM_SIZE: {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        OnSizeWindow();
        return r;
    }
    case WM_PAINT: OnPaintWindow(); return 0;
    case WM_KEYDOWN:
        OnKey(UINT(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    // Quick clicks through a show each step it: a second click soon after the first comes as a
    // double click.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnLeftDown(pt); return 0;
    case WM_LBUTTONUP:
        m_mouseDown = 0;
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_MOUSEMOVE:
        OnMouseMoveTo(UINT(wParam), pt);
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_RBUTTONDOWN:
        if (CPGlobalSettings::Instance().popupMenu)
            return CWnd::WindowProc(message, wParam, lParam);
        OnRightDown();
        return 0;
    case WM_CONTEXTMENU: OnContextMenuAt(pt); return 0;
    case WM_MOUSEWHEEL:
        OnCommandId(short(HIWORD(wParam)) < 0 ? kCmdNext : kCmdPrev);
        return 0;
    case WM_SETCURSOR:
        ::SetCursor(LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_cursorId)));
        return TRUE;
    case WM_COMMAND:
        if (OnCommandId(LOWORD(wParam)))
            return 0;
        break;
    case WM_HELP: {
        CPSSHelpDlg help(this);
        help.DoModal();
        return TRUE;
    }
    case 0x030C: // WM_ASKCBFORMATNAME
        if (wParam && lParam)
            reinterpret_cast<char16_t*>(lParam)[0] = 0;
        break;
    case WM_DESTROY: {
        OnDestroyWindow();
        return CWnd::WindowProc(message, wParam, lParam);
    }
    case kShowWork:
        if (m_manager) {
            std::lock_guard hold(m_manager->AnimManager()->FrameLock());
            m_manager->OnShowWork(int(wParam), UINT(lParam));
        }
        return 0;
    default:
        if (message == DrawSlideCacheMessage()) {
            auto* slide = reinterpret_cast<CPSlide*>(wParam);
            auto* g = reinterpret_cast<IGraphics*>(lParam);
            if (slide && g)
                slide->Draw(g);
            return 0;
        }
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
