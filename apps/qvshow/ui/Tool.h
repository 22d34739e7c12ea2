// The slide view's tool: every mouse and key event of the view goes to one CPTool, which records
// it and hands it to its current state. The states form a small machine: initial, no slide,
// select, rubber band, transform (moves and resizes through the selection's tracker) and the
// two stages of each drawing tool. While a drag is under way the editing commands are
// disabled; any command executed puts the tool back into the select state.
#pragma once

#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/ui/ObjectTracker.h"
#include "platform/mfc/CmdTarget.h"

#include <memory>

class CPDoc;
class CPSlide;
class CPSlideObject;
class CPSelection;
class CPTool;
struct IGraphics;
struct IConnectionSites;
struct tagMSG;

// What the tool needs of its view.
struct IPToolHost {
    virtual CPDoc* ToolDocument() = 0;
    virtual HWND ToolWindow() = 0;
    // A slide point in the window's client pixels.
    virtual POINT SlideToDevice(float x, float y) = 0;
    virtual void InvalidateTool() = 0;
    // Activates an object with a message (a typed character, a double-click; null for none)
    // and a mode; 0 when the object took it. Without an activation site nothing is activated.
    virtual int ActivateObject(CPSlideObject*, const tagMSG*, int) { return -1; }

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
    // A cursor resource id; 0 leaves the view's default.
    virtual int OnSetCursor(CPTool&, float, float, UINT) { return 0; }
    virtual bool IsCreating() const { return false; }
    // Feedback over the slide: the graphics is bound to the view's frame, the DC is that frame's.
    virtual void Draw(CPTool&, IGraphics*, HDC) {}
    virtual ~CPToolState();
};

class CPTool : public CCmdTarget {
public:
    enum : int { kDragNone = 0, kDragLeft = 1, kDragRight = 2 };
    enum : UINT { kCancelCommand = 40259, kHintMoved = 65538, kHintRightMoved = 65539, kHintCreated = 65536 };
    // Shape kinds with tools of their own; any other kind is dragged out as a box.
    enum : int { kKindLine = 20, kKindStraightConnector = 32, kKindBentConnector = 33, kKindCurvedConnector = 37,
                 kKindTextEffect = 136, kKindTextBox = 202 };
    // Line subtypes.
    enum : int { kLinePlain = 0, kLineArrow = 1, kLineArrows = 2, kLineCurve = 3, kLinePolyline = 4, kLineFreehand = 5 };
    // Cursors of the drawing tools.
    enum : int { kCursorCross = 18016, kCursorPencil = 18020, kCursorConnect = 18021 };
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
    int OnSetCursor(float x, float y, UINT message);
    // The tracker's outline while it draws, else the state's feedback.
    void Draw(IGraphics* graphics, HDC dc);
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

    // ---- drawing tools ----
    // Chooses a tool: the kind to create (0 selects), its first stage and subtype.
    void SetCreateMode(int kind, CPToolState* state, int subtype);
    // Chooses the tool of a shape kind and subtype as the view's commands do.
    void ChooseShapeTool(int kind, int subtype);
    // The creation kind while a drawing tool is chosen, else 0.
    int GetCreatingKind() const;
    int CreationKind() const { return m_createKind; }
    int CreationSubtype() const { return m_createSubtype; }
    // A new object of the creation kind (not yet on the slide); true when none was made.
    bool CreateNewObject();
    // Replaces the object being created (the tool takes one reference of its own).
    void SetNewObject(CPSlideObject* object);
    CPSlideObject* NewObject() const { return m_created; }
    // The created object onto the slide with undo, as the only selection; false without one.
    bool FinishCreate();
    void DropNewObject();
    // Snaps with the document's settings when snapping is on.
    CPPointF Snap(float x, float y) const;

    // ---- connection sites (the connector tools) ----
    // The connection sites of the topmost drawing of the current slide hit at the point (5
    // points of tolerance) that has any; null when none. A reference for the caller.
    IConnectionSites* FindConnectionTarget(float x, float y);
    // Small blue circles on the view at each site of the object.
    void DrawConnectionSites(IConnectionSites* sites);

    // ---- tracker ----
    // The selection's tracker; null with nothing selected.
    CPObjectTracker* GetTracker();
    // The tracker of a running move or resize.
    CPObjectTracker* ActiveTracker() const { return m_activeTracker; }
    void SetActiveTracker(CPObjectTracker* tracker) { m_activeTracker = tracker; }
    void BeginTrackerDraw() { m_trackerDraws = true; }
    void EndTrackerDraw() { m_trackerDraws = false; }
    // The handles of the selected objects (none while a drag draws its outline).
    void DrawTrackers(HDC dc);
    const ButtonRecord& Left() const { return m_left; }
    const ButtonRecord& Right() const { return m_right; }
    const Event& LastMove() const { return m_move; }

    // The shared states.
    static CPToolState& InitialState();
    static CPToolState& NoSlideState();
    static CPToolState& SelectState();
    static CPToolState& RectSelectState();
    static CPToolState& TransformState();
    static CPToolState& NormalShapeState1();
    static CPToolState& NormalShapeState2();
    static CPToolState& LineState1();
    static CPToolState& CurveState1();
    static CPToolState& ConnectorState1();

private:
    IPToolHost* m_host = nullptr;
    ButtonRecord m_left, m_right;
    int m_dragMode = kDragNone;
    Event m_move;
    UINT m_moveState = 0;
    bool m_captured = false;
    bool m_trackerDraws = false;
    int m_createKind = 0;
    int m_createSubtype = 0;
    CPSlideObject* m_created = nullptr; // one reference
    std::unique_ptr<CPObjectTracker> m_tracker;
    CPObjectTracker* m_activeTracker = nullptr;
    CPToolState* m_state;
};
