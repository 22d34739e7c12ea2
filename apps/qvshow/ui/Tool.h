// The slide view's tool: every mouse and key event of the view goes to one CPTool, which records
// it and hands it to its current state. The states form a small machine: initial, no slide,
// select, rubber band and move. While a drag is under way the editing commands are disabled;
// any command executed puts the tool back into the select state.
#pragma once

#include "apps/qvshow/doc/Settings.h"
#include "platform/mfc/CmdTarget.h"

class CPDoc;
class CPSlide;
class CPSelection;
class CPTool;

// What the tool needs of its view.
struct IPToolHost {
    virtual CPDoc* ToolDocument() = 0;
    virtual HWND ToolWindow() = 0;
    // A slide point in the window's client pixels.
    virtual POINT SlideToDevice(float x, float y) = 0;
    virtual void InvalidateTool() = 0;

protected:
    ~IPToolHost() = default;
};

// One state of the machine; unless a state says otherwise an operation answers 0 and does
// nothing. Coordinates are slide points, flags the mouse key flags.
class CPToolState {
public:
    virtual void Release() {}
    virtual int OnLButtonDown(CPTool&, UINT, float, float) { return 0; }
    virtual int OnLButtonUp(CPTool&, UINT, float, float) { return 0; }
    virtual int OnLButtonDblClk(CPTool&, UINT, float, float) { return 0; }
    virtual int OnRButtonDown(CPTool&, UINT, float, float) { return 0; }
    virtual int OnRButtonUp(CPTool&, UINT, float, float) { return 0; }
    virtual int OnRButtonDblClk(CPTool&, UINT, float, float) { return 0; }
    virtual int OnMouseMove(CPTool&, UINT, float, float) { return 0; }
    // 0 lets the view apply its own key handling (the arrow keys).
    virtual int OnKeyDown(CPTool&, UINT, UINT, UINT) { return 0; }
    virtual int OnKeyUp(CPTool&, UINT, UINT, UINT) { return 0; }
    virtual int OnChar(CPTool&, UINT, UINT, UINT) { return 0; }
    virtual bool IsCreating() const { return false; }
    virtual ~CPToolState();
};

class CPTool : public CCmdTarget {
public:
    enum : int { kDragNone = 0, kDragLeft = 1, kDragRight = 2 };
    enum : UINT { kCancelCommand = 40259, kHintMoved = 65538, kHintRightMoved = 65539 };
    struct Event {
        UINT flags = 0;
        float x = 0, y = 0;
    };
    struct ButtonRecord {
        UINT state = 0; // bit 0 down, bit 2 double-click
        Event up, down, dblclk;
    };

    CPTool();
    ~CPTool() override;

    // False for a null host.
    bool SetView(IPToolHost* host);
    int OnLButtonDown(UINT flags, float x, float y);
    int OnLButtonUp(UINT flags, float x, float y);
    int OnLButtonDblClk(UINT flags, float x, float y);
    int OnRButtonDown(UINT flags, float x, float y);
    int OnRButtonUp(UINT flags, float x, float y);
    int OnRButtonDblClk(UINT flags, float x, float y);
    int OnMouseMove(UINT flags, float x, float y);
    int OnKeyDown(UINT key, UINT repeat, UINT flags);
    int OnKeyUp(UINT key, UINT repeat, UINT flags);
    int OnChar(UINT ch, UINT repeat, UINT flags);
    // Editing commands are swallowed while dragging; executed ones end any drawing.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The current state's Release, then the new state.
    void SetState(CPToolState* state);
    CPToolState* State() const { return m_state; }
    int DragMode() const { return m_dragMode; }
    void SetDragMode(int mode) { m_dragMode = mode; }
    void CaptureMouse();
    void ReleaseMouse();
    void InvalidateView();
    IPToolHost* Host() const { return m_host; }
    CPDoc* GetDocument() const;
    CPSelection* GetSelection() const;
    CPSlide* GetCurrentSlide() const;
    const ButtonRecord& Left() const { return m_left; }
    const ButtonRecord& Right() const { return m_right; }
    const Event& LastMove() const { return m_move; }

    // The shared states.
    static CPToolState& InitialState();
    static CPToolState& NoSlideState();
    static CPToolState& SelectState();
    static CPToolState& RectSelectState();
    static CPToolState& TransformState();

private:
    IPToolHost* m_host = nullptr;
    ButtonRecord m_left, m_right;
    int m_dragMode = kDragNone;
    Event m_move;
    UINT m_moveState = 0;
    bool m_captured = false;
    CPToolState* m_state;
};
