/*
 * Supplies the do-nothing defaults of the mouse states, the two shared state objects and the tool
 * that switches between them. Messages reach a state through the tool's inline forwarders: an
 * answer of 0 lets the view go on with its own handling, 1 stops it. The format painter keeps its
 * source in the one shared object, so that source outlives a single message and is cleared when a
 * painting ends or the tool holding the painter goes.
 */
#include "apps/qvwrite/view/Tool.h"

#include "apps/qvwrite/view/WView.h"

#include "platform/mfc/AfxResource.h"
#include "platform/user/WinUser.h"

CWToolState::~CWToolState() = default;
void CWToolState::Exit(CWTool&) {}
int CWToolState::OnLButtonDown(CWTool&, UINT, int, int) { return 0; }
int CWToolState::OnLButtonUp(CWTool&, UINT, int, int) { return 0; }
int CWToolState::OnLButtonDblClk(CWTool&, UINT, int, int) { return 0; }
int CWToolState::OnRButtonDown(CWTool&, UINT, int, int) { return 0; }
int CWToolState::OnRButtonUp(CWTool&, UINT, int, int) { return 0; }
int CWToolState::OnRButtonDblClk(CWTool&, UINT, int, int) { return 0; }
int CWToolState::OnMouseMove(CWTool&, UINT, int, int) { return 0; }
int CWToolState::OnSetCursor(CWTool&, UINT, int, int) { return 0; }

CWInitialState& CWInitialState::Instance()
{
    static CWInitialState state;
    return state;
}

CWFormatPainterState& CWFormatPainterState::Instance()
{
    static CWFormatPainterState state;
    return state;
}

int CWFormatPainterState::OnLButtonDown(CWTool& tool, UINT, int, int)
{
    if (CWView* view = tool.GetView())
        view->FormatPainterPress();
    return 0;
}

int CWFormatPainterState::OnLButtonUp(CWTool& tool, UINT, int x, int y)
{
    // Copied to locals first, since the reset below clears both members before the view is asked
    // to paint.
    CTextBody* body = source;
    const int pos = sourcePos;
    // Unless sticky the painter ends with this release, before the painting moves the caret.
    if (!sticky) {
        source = nullptr;
        sourcePos = 0;
        started = FALSE;
        tool.SetState(CWInitialState::Instance());
    }
    if (CWView* view = tool.GetView())
        view->FormatPainterRelease(CPoint(x, y), body, pos);
    return 1;
}

int CWFormatPainterState::OnSetCursor(CWTool&, UINT, int, int)
{
    HCURSOR painter =
        ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(14278), RT_GROUP_CURSOR), MAKEINTRESOURCEW(14278));
    ::SetCursor(painter ? painter : ::LoadCursorW(nullptr, IDC_ARROW));
    return 1;
}

CWTool::CWTool(CWView* view) : m_pView(view), m_pState(&CWInitialState::Instance()) {}

CWTool::~CWTool()
{
    // The state object outlives this tool, so a source left in it could point at a body that is
    // gone.
    if (m_pState->IsFormatPainter()) {
        CWFormatPainterState& painter = CWFormatPainterState::Instance();
        painter.source = nullptr;
        painter.sticky = painter.started = FALSE;
    }
}

void CWTool::SetState(CWToolState& state)
{
    // Exit runs while the old state is still the current one.
    m_pState->Exit(*this);
    m_pState = &state;
}
