// CWTool: the view's mouse tool. Every mouse message of the view goes to its current state
// first; a state that takes a message (a positive answer) makes the view skip its own handling.
// The normal state takes nothing; the format painter takes the release and the cursor.
#pragma once

#include "platform/win/WinDef.h"

class CTextBody;
class CWTool;
class CWView;

class CWToolState {
public:
    virtual ~CWToolState();
    // Left when another state becomes current.
    virtual void Exit(CWTool& tool);
    virtual int OnLButtonDown(CWTool& tool, UINT flags, int x, int y);
    virtual int OnLButtonUp(CWTool& tool, UINT flags, int x, int y);
    virtual int OnLButtonDblClk(CWTool& tool, UINT flags, int x, int y);
    virtual int OnRButtonDown(CWTool& tool, UINT flags, int x, int y);
    virtual int OnRButtonUp(CWTool& tool, UINT flags, int x, int y);
    virtual int OnRButtonDblClk(CWTool& tool, UINT flags, int x, int y);
    virtual int OnMouseMove(CWTool& tool, UINT flags, int x, int y);
    // Non-zero: the state set the cursor.
    virtual int OnSetCursor(CWTool& tool, UINT flags, int x, int y);
    virtual BOOL IsFormatPainter() const { return FALSE; }
};

// The text state: takes nothing.
class CWInitialState : public CWToolState {
public:
    static CWInitialState& Instance();
};

// The format painter: the press fixes the source (once for a sticky painter) and goes on as
// usual; the release paints the word or selection under it, then (unless sticky) the text
// state comes back. One process-wide state, as the tool of one view at a time holds it.
class CWFormatPainterState : public CWToolState {
public:
    static CWFormatPainterState& Instance();

    int OnLButtonDown(CWTool& tool, UINT flags, int x, int y) override;
    int OnLButtonUp(CWTool& tool, UINT flags, int x, int y) override;
    // The painter's cursor of the language library; the arrow while it is missing.
    int OnSetCursor(CWTool& tool, UINT flags, int x, int y) override;
    BOOL IsFormatPainter() const override { return TRUE; }

    CTextBody* source = nullptr;
    int sourcePos = 0;
    BOOL sticky = FALSE;
    BOOL started = FALSE;
};

class CWTool {
public:
    // In the text state.
    explicit CWTool(CWView* view);
    // A painter armed in this view goes with it.
    virtual ~CWTool();
    CWTool(const CWTool&) = delete;
    CWTool& operator=(const CWTool&) = delete;

    CWView* GetView() const { return m_pView; }
    CWToolState& GetState() const { return *m_pState; }
    // The current state exits first.
    void SetState(CWToolState& state);

    int OnLButtonDown(UINT flags, int x, int y) { return m_pState->OnLButtonDown(*this, flags, x, y); }
    int OnLButtonUp(UINT flags, int x, int y) { return m_pState->OnLButtonUp(*this, flags, x, y); }
    int OnLButtonDblClk(UINT flags, int x, int y) { return m_pState->OnLButtonDblClk(*this, flags, x, y); }
    int OnRButtonDown(UINT flags, int x, int y) { return m_pState->OnRButtonDown(*this, flags, x, y); }
    int OnRButtonUp(UINT flags, int x, int y) { return m_pState->OnRButtonUp(*this, flags, x, y); }
    int OnRButtonDblClk(UINT flags, int x, int y) { return m_pState->OnRButtonDblClk(*this, flags, x, y); }
    int OnMouseMove(UINT flags, int x, int y) { return m_pState->OnMouseMove(*this, flags, x, y); }
    int OnSetCursor(UINT flags, int x, int y) { return m_pState->OnSetCursor(*this, flags, x, y); }

private:
    CWView* m_pView;
    CWToolState* m_pState;
};
