// CPSlideShowWnd: the full-screen show window. It covers the monitor of the main window, fits
// the slide with black margins, owns the show manager and hands it keys, clicks, wheel turns and
// menu commands, and offers the presenter's pointer, pen, blank screens, pause and typed slide
// numbers.
#pragma once

#include "apps/qvshow/doc/DrawingHost.h"
#include "apps/qvshow/doc/Geometry.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/SlideShowObject.h"
#include "apps/qvshow/doc/SlideSite.h"
#include "apps/qvshow/ui/SSManager.h"
#include "platform/mfcui/Wnd.h"

#include <memory>
#include <vector>

class CPDoc;
class CPTextDraw;

class CPSlideShowWnd final : public CWnd, public IPDrawingOperationHost, public IPSSWndProvider,
                             public IPSlideShowObject {
public:
    enum : UINT {
        kCmdNext = 40225,
        kCmdPrev = 40226,
        kCmdPointerHidden = 40227,
        kCmdArrow = 40228,
        kCmdPen = 40229,
        kCmdPause = 40230,
        kCmdBlack = 40231,
        kCmdEraseInk = 40232,
        kCmdEscape = 40233,
        kCmdWhite = 40237,
        kCmdTogglePointer = 40238,
        kCmdPauseKeepMark = 40239,
    };

    CPSlideShowWnd();
    ~CPSlideShowWnd() override;

    // Starts the document's show in a new window (the document's previous one is deleted);
    // false without slides or when the window cannot be made.
    static bool StartSlideShow(CPDoc* doc, bool fromCurrent, CWnd* mainFrame);
    // Show files opened while the program only shows start from their first slide here.
    static void InstallShowStarter();
    // The show window the document holds, or null.
    static CPSlideShowWnd* ShowOf(CPDoc* doc);
    // The document is going: its show window is destroyed and deleted.
    static void EndSlideShowFor(CPDoc* doc);

    using CWnd::Create;
    // False when the window or its text drawing cannot be made.
    bool Create(CPDoc* doc, bool fromCurrent);
    void SetMainFrame(CWnd* frame) { m_mainFrame = frame; }

    CPSSManager* Manager() const { return m_manager.get(); }
    int PointerMode() const { return m_pointerMode; }
    int CursorId() const { return m_cursorId; }
    bool IsBlank() const { return m_blank != 0; }
    COLORREF BlankColor() const { return m_blankColor; }
    bool IsPausedMark() const { return m_pausedMark != 0; }
    int TypedNumber() const { return m_typedNumber; }
    RECT ShowRect() const { return m_showRect; }
    POINT ViewportOrigin() const { return m_viewportOrigin; }

    // IPDrawingOperationHost
    CPTextDraw* CreateTextDraw() override { return m_textDraw.get(); }
    int GetTargetKind() override { return 2; }

    // IPSSWndProvider
    HDC GetShowDC() override { return m_dc; }
    bool GetGraphics(IGraphics** graphics) override;
    void Invalidate(bool erase) override;
    void GetShowRect(RECT* rect) override { *rect = m_showRect; }
    void DrawSlide(CPSlide* slide, IGraphics* graphics) override;
    void PostShowWork(int kind, UINT token) override;

    // Document point to window point and back, through the fitted slide.
    void DocToWindow(float point[2]) const;
    void WindowToDoc(float point[2]) const;

    // IPSlideShowObject: the slides shown answer their show extent through it.
    void MapPageRect(CPRectF& rect) override;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}

private:
    // Changes of the document during the show are not shown; its closing ends the show.
    class XSDocObserver final : public IPDocObserver {
    public:
        void OnNotify(IPDocObserver*, UINT hint, LPARAM) override;
        void SetSubject(IPSObserver* subject) override { m_subject = subject; }
        int* GetCookie() override { return &m_cookie; }
        IPSObserver* m_subject = nullptr;
        int m_cookie = -1;
        CPDoc* m_doc = nullptr;
    };

    int OnCreateWindow();
    void OnSizeWindow();
    void OnPaintWindow();
    void OnKey(UINT vk);
    void OnLeftDown(POINT pt);
    void OnRightDown();
    void OnContextMenuAt(POINT pt);
    void ShowMenu(POINT pt);
    void OnMouseMoveTo(UINT flags, POINT pt);
    void OnDestroyWindow();
    bool OnCommandId(UINT id);
    void Blank(COLORREF colour);
    void SetPointer(int mode, int cursor);

    HACCEL m_accel = nullptr;
    CWnd* m_mainFrame = nullptr;
    CPDoc* m_doc = nullptr;
    IGraphics* m_graphics = nullptr;
    std::unique_ptr<CPSSManager> m_manager;
    BYTE m_mouseDown = 0;
    BYTE m_ignoreNextClick = 0;
    int m_cursorId = 18010;
    int m_pointerMode = 2;
    POINT m_lastInk{};
    BYTE m_blank = 0;
    COLORREF m_blankColor = 0;
    BYTE m_pausedMark = 0;
    HDC m_dc = nullptr;
    XSDocObserver m_observer;
    std::unique_ptr<CPTextDraw> m_textDraw;
    Matrix3 m_toWindow, m_toDoc;
    CPRectF m_slideRect{};
    RECT m_showRect{};
    BYTE m_menuAllowed = 1;
    int m_typedNumber = 0;
    POINT m_viewportOrigin{};
    int m_screenSaverFound = -1; // the screen saver's state when the show began
    std::vector<CPSlide*> m_attached; // the slides told of this window, one reference each
};
