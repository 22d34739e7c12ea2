// CSBaseView: the root of a sheet view. The view is no window of its own: the sheet window hosts
// it and forwards its messages and printing calls; every operation here does nothing, or asks
// the host window, and does nothing (returning the given value) while there is no host.
#pragma once

#include "platform/win/WinDef.h"

class CCmdUI;
class CFrameWnd;
class COleDataObject;
class CView;
class CSDoc;
class CSWorkbook;

class CSBaseView {
public:
    CSBaseView();
    virtual ~CSBaseView();
    CSBaseView(const CSBaseView&) = delete;
    CSBaseView& operator=(const CSBaseView&) = delete;

    // ---- host accessors (the connector gives them; null / 0 here) ----
    virtual HWND GetHostWindow() const { return nullptr; }
    // The sheet window's view object, which in-place editing of embedded objects parents to.
    virtual CView* GetHostView() const { return nullptr; }
    virtual CSWorkbook* GetWorkbook() const { return nullptr; }
    virtual CSDoc* GetActiveSheet() const { return nullptr; }
    // 1 worksheet, 2 chart, 0 none.
    virtual int GetViewKind() const { return 0; }

    // ---- window services through the host ----
    virtual void GetClientRect(RECT* rect) const;
    virtual void Invalidate(BOOL erase);
    virtual void InvalidateRect(const RECT* rect, BOOL erase);
    virtual void UpdateWindow();
    virtual void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw);
    // 0 without a host.
    virtual int SetScrollPos(int bar, int pos, BOOL redraw);
    // The previous capture window; null without a host.
    virtual HWND SetCapture();
    // 1 without a host (nothing is created).
    virtual UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    virtual BOOL KillTimer(UINT_PTR id);
    virtual void ScrollWindow(int dx, int dy, const RECT* scroll, const RECT* clip);
    virtual void BeginWaitCursor();
    virtual void EndWaitCursor();
    // In the host's client pixels; unchanged without a host.
    virtual void ScreenToClient(POINT* point) const;
    virtual void ClientToScreen(POINT* point) const;
    virtual void ClientToScreen(RECT* rect) const;
    // The host's frame; without a host, the application's main window when it is a frame.
    virtual CFrameWnd* GetParentFrame() const;
    // Tells the workbook's views through the active sheet (which passes it on only while its view
    // update is on), from the sender's window. Without an active sheet nothing is sent and the
    // result says whether the sender has a window.
    virtual int UpdateAllViews(CSBaseView* sender, LPARAM hint, const void* object);

    // ---- what the host forwards ----
    virtual void ActivateSheet() {}
    virtual void DeactivateSheet() {}
    // Hints of the sheet (1 cell, 2 range, 3 all, 5/7/8 sizes, 17 frozen panes, 18 activation).
    virtual void OnUpdate(CSBaseView*, LPARAM, const void*) {}
    virtual void OnDraw(HDC) {}
    // Before the grid paints the screen: what the grid must not paint over leaves the clip.
    virtual void ClipOutObjects(HDC) {}
    virtual BOOL OnEraseBkgnd(HDC) { return FALSE; }
    virtual void OnSize(UINT, int, int) {}
    virtual void OnMButtonDown(UINT, int, int) {}
    virtual void OnLButtonDown(UINT, int, int) {}
    virtual void OnLButtonUp(UINT, int, int) {}
    virtual void OnLButtonDblClk(UINT, int, int) {}
    virtual void OnRButtonDown(UINT, int, int) {}
    virtual void OnRButtonUp(UINT, int, int) {}
    virtual void OnMouseMove(UINT, int, int) {}
    virtual void OnTimer(UINT_PTR) {}
    // TRUE when the view set the cursor (the window's own cursor otherwise).
    virtual BOOL OnSetCursor(UINT) { return FALSE; }
    // The host window took the focus.
    virtual void OnSetFocus() {}
    // The host window lost the focus to `next` (null for another program's window).
    virtual void OnKillFocus(HWND) {}
    // MA_ACTIVATE: a click activates the window as usual.
    virtual int OnMouseActivate(HWND top, UINT hitTest, UINT message);
    // A context-menu request at a screen point.
    virtual void OnContextMenu(HWND, int, int) {}
    // The host's view became active or inactive: the other views learn it (hint 18).
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    // Slots kept for levels to come: they answer 0 and do nothing.
    virtual int ReservedQuery(int) { return 0; }
    virtual void ReservedHookA(int, int) {}
    virtual void ReservedHookB(int, int) {}
    virtual void ReservedHookC(int, int) {}
    virtual void ReservedHookD(int, int) {}
    virtual void ReservedObjectHookA() {}
    virtual void ReservedObjectHookB() {}
    // Every message reaches the view first; FALSE lets the host handle it.
    virtual BOOL OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
    // Object Location needs a selected object: none here.
    virtual void OnUpdateObjectLocation(CCmdUI* cmdUI);
    // The host window is going away.
    virtual void OnDestroy() {}
    virtual void OnVScroll(UINT, UINT) {}
    virtual void OnHScroll(UINT, UINT) {}
    virtual void OnKeyDown(UINT, UINT, UINT) {}
    virtual void OnKeyUp(UINT, UINT, UINT) {}
    virtual void OnSysKeyDown(UINT, UINT, UINT) {}
    virtual void OnChar(UINT, UINT, UINT) {}
    // A command of the view's own; FALSE when the view has no handler for it.
    virtual BOOL OnCommand(UINT) { return FALSE; }
    // Drops on the host window (client points); nothing is accepted here.
    virtual DWORD OnDragEnter(COleDataObject*, DWORD, POINT) { return 0; }
    virtual DWORD OnDragOver(COleDataObject*, DWORD, POINT) { return 0; }
    // 0 (no effect) while the point is not in a scrolling zone.
    virtual DWORD OnDragScroll(DWORD, POINT) { return 0; }
    virtual void OnDragLeave() {}
    virtual BOOL OnDrop(COleDataObject*, DWORD, POINT) { return FALSE; }

    // ---- printing: the sheet's view-update flag is cleared from begin to end ----
    virtual void BeginPrinting();
    virtual void EndPrinting();

protected:
    BOOL m_bSavedViewUpdate = TRUE;
};
