/*
 * Lets scripts count, fetch, delete and insert the frames anchored in a document's main text, and
 * change a frame's place, size, wrapping and callout. CAFrames hands out CAFrame objects that
 * carry the document and an index, and a CAFrame looks its CFrame up again whenever a property is
 * read or written. A property write changes the CFrame and then runs Refresh, directly or through
 * Replace, so the main text is laid out again and the document is marked modified. Deletion goes
 * through an undo step, insertion through a command sent to a view.
 */
#include "apps/qvwrite/automation/AFrames.h"

#include "apps/qvwrite/automation/AObject.h"
#include "apps/qvwrite/automation/AApplication.h"
#include "apps/qvwrite/dialogs/CalloutDlg.h"
#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FrameOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/com/Guid.h"
#include "platform/com/OleAuto.h"

#include <algorithm>

// AnswerOwn compares these ids byte for byte with the one a client asks for, so they must stay the
// values that clients were built with.
const IID IID_IFrames = qvcom::ParseGuidLiteral("A65E1AF1-136F-11D3-8B76-0080AD40126B");
const IID IID_IFrame = qvcom::ParseGuidLiteral("43750E41-135D-11D3-8B76-0080AD40126B");

namespace {

constexpr UINT CmdInsertFrame = 38576;

// A null document or a missing main body counts as zero frames. The index checks built on this
// count then fail before the document or the body is dereferenced.
int FrameCount(CWDocument* document)
{
    CTextBody* main = document ? document->GetMainBody() : nullptr;
    return main ? main->anchoredFrames.GetCount() : 0;
}

} // namespace

// ---- Frames ----

IMPLEMENT_DYNCREATE(CAFrames, CCmdTarget)

BEGIN_DISPATCH_MAP(CAFrames, CCmdTarget)
    DISP_PROPERTY_EX(CAFrames, "Count", GetCount, SetNotSupported, VT_I4)
    DISP_FUNCTION(CAFrames, "Item", Item, VT_DISPATCH, VTS_I4)
    DISP_FUNCTION(CAFrames, "Delete", Delete, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CAFrames, "Add", Add, VT_I4, VTS_NONE)
    DISP_FUNCTION_ID(CAFrames, "_NewEnum", DISPID_NEWENUM, NewEnum, VT_UNKNOWN, VTS_NONE)
    DISP_DEFVALUE(CAFrames, "Item")
END_DISPATCH_MAP()

CAFrames::CAFrames() { EnableAutomation(); }
CAFrames::~CAFrames() = default;

IDispatch* CAFrames::Create(CWDocument* document)
{
    if (!document)
        return nullptr;
    auto* frames = new CAFrames;
    frames->m_pDocument = document;
    // FALSE means no extra AddRef: the reference the new object starts with passes to the caller,
    // whose Release frees it.
    return frames->GetIDispatch(FALSE);
}

IUnknown* CAFrames::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IFrames); }

LONG CAFrames::GetCount() { return FrameCount(m_pDocument); }

IDispatch* CAFrames::Item(LONG index)
{
    // Indexes start at 0: with three frames, 0 to 2 are accepted, while 3 and -1 give null.
    if (index < 0 || index >= GetCount())
        return nullptr;
    auto* frame = new CAFrame;
    frame->m_pDocument = m_pDocument;
    // The object stores the index, not the CFrame, so it stands for whichever frame holds that
    // place in the list at the time of a call.
    frame->m_nIndex = index;
    return frame->GetIDispatch(FALSE);
}

void CAFrames::Delete(LONG index)
{
    if (index < 0 || index >= GetCount())
        return;
    // The index check has passed, so the count was above zero and both the document and its main
    // body exist.
    CTextBody* main = m_pDocument->GetMainBody();
    auto* op = new CWOpFrame(main, main->anchoredFrames[int(index)], 0);
    // The deletion is carried out by the step's own Redo, so it runs the same code as a later redo
    // from the stack. It must come before the push or the delete below, which settle who owns the
    // step.
    op->Redo();
    // Recorded, the step owns the frame; otherwise it frees it now.
    if (!(m_pDocument->recordUndo == 1 && m_pDocument->undoStack && m_pDocument->undoStack->Push(op)))
        delete op;
    m_pDocument->SetModifiedFlag(TRUE);
}

LONG CAFrames::Add()
{
    // SendMessage returns only after the view has handled the command, so the count read below
    // already includes a frame inserted by it. A posted message would let the count be read too
    // early. The result is the last index in the list, or -1 when the list is empty.
    if (CView* view = qvwauto::FirstViewOf(m_pDocument))
        view->SendMessage(WM_COMMAND, CmdInsertFrame, 0);
    return GetCount() - 1;
}

IUnknown* CAFrames::NewEnum()
{
    // Capturing by reference is enough because Enumerate calls the lambda before it returns and
    // does not keep it.
    return qvwauto::Enumerate(GetCount(), [&](LONG i) { return Item(i); });
}

// ---- Frame ----

IMPLEMENT_DYNCREATE(CAFrame, CCmdTarget)

BEGIN_DISPATCH_MAP(CAFrame, CCmdTarget)
    DISP_PROPERTY_EX(CAFrame, "PosX", GetPosX, SetPosX, VT_R4)
    DISP_PROPERTY_EX(CAFrame, "PosY", GetPosY, SetPosY, VT_R4)
    DISP_PROPERTY_EX(CAFrame, "PosXRelativeTo", GetPosXRelativeTo, SetPosXRelativeTo, VT_I4)
    DISP_PROPERTY_EX(CAFrame, "PosYRelativeTo", GetPosYRelativeTo, SetPosYRelativeTo, VT_I4)
    DISP_PROPERTY_EX(CAFrame, "PosXDistFromText", GetPosXDistFromText, SetPosXDistFromText, VT_R4)
    DISP_PROPERTY_EX(CAFrame, "PosYDistFromText", GetPosYDistFromText, SetPosYDistFromText, VT_R4)
    DISP_PROPERTY_EX(CAFrame, "SizeX", GetSizeX, SetSizeX, VT_R4)
    DISP_PROPERTY_EX(CAFrame, "SizeY", GetSizeY, SetSizeY, VT_R4)
    DISP_PROPERTY_EX(CAFrame, "HeightType", GetHeightType, SetHeightType, VT_I4)
    DISP_PROPERTY_EX(CAFrame, "TextWrapping", GetTextWrapping, SetTextWrapping, VT_I4)
    DISP_PROPERTY_EX(CAFrame, "CalloutAttachment", GetCalloutAttachment, SetCalloutAttachment, VT_I4)
    DISP_PROPERTY_EX(CAFrame, "ArrowheadStyle", GetArrowheadStyle, SetArrowheadStyle, VT_I4)
    DISP_PROPERTY_EX(CAFrame, "ArrowheadLength", GetArrowheadLength, SetArrowheadLength, VT_I4)
    DISP_PROPERTY_EX(CAFrame, "ArrowheadWidth", GetArrowheadWidth, SetArrowheadWidth, VT_I4)
    DISP_PROPERTY_EX(CAFrame, "CalloutLineStyle", GetCalloutLineStyle, SetCalloutLineStyle, VT_I4)
    DISP_FUNCTION(CAFrame, "SetFocus", SetFocus, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CAFrame, "UnSetFocus", UnSetFocus, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

CAFrame::CAFrame() { EnableAutomation(); }
CAFrame::~CAFrame() = default;

IUnknown* CAFrame::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IFrame); }

// Gives null when the index no longer fits the list. A non-null result also proves that the
// document and its main body exist, which Refresh relies on.
CFrame* CAFrame::Frame() const
{
    if (m_nIndex < 0 || m_nIndex >= FrameCount(m_pDocument))
        return nullptr;
    return m_pDocument->GetMainBody()->anchoredFrames[int(m_nIndex)];
}

void CAFrame::Refresh(CFrame* frame)
{
    // The frame's rectangle is brought up to date first, so that the reformat of the main text
    // works with the new place and size.
    frame->UpdateRect(TRUE);
    CTextBody* main = m_pDocument->GetMainBody();
    // The reformat runs between this LockLayout(0) and the LockLayout(1) after it; a return added
    // in between would leave the document in the first state.
    m_pDocument->LockLayout(0);
    main->ReformatRange(0, main->GetTextLength(), TRUE, FALSE, TRUE);
    m_pDocument->LockLayout(1);
    m_pDocument->SetModifiedFlag(TRUE);
}

void CAFrame::Replace(CFrame* frame)
{
    // The callout is placed before the refresh, so the new layout sees its final point. A frame
    // without a callout is just refreshed.
    if (frame->hasCallout)
        CWCalloutDlg::PlaceCallout(frame, frame->calloutElbow ? 1 : 0);
    Refresh(frame);
}

// Reads give 0 and writes do nothing once the frame is gone.
#define QV_FRAME_LENGTH(Name, field, setter)                                                                          \
    float CAFrame::Get##Name()                                                                                       \
    {                                                                                                                \
        CFrame* f = Frame();                                                                                         \
        return f ? ToUserUnits(f->field) : 0.0f;                                                                     \
    }                                                                                                                \
    void CAFrame::Set##Name(float value)                                                                             \
    {                                                                                                                \
        if (CFrame* f = Frame()) {                                                                                   \
            setter;                                                                                                  \
            Refresh(f);                                                                                              \
        }                                                                                                            \
    }
// The last argument names the member to run after the store: Refresh for plain frame settings,
// Replace for those that affect the callout line.
#define QV_FRAME_CODE(Name, field, after)                                                                             \
    LONG CAFrame::Get##Name()                                                                                        \
    {                                                                                                                \
        CFrame* f = Frame();                                                                                         \
        return f ? LONG(f->field) : 0;                                                                               \
    }                                                                                                                \
    void CAFrame::Set##Name(LONG value)                                                                              \
    {                                                                                                                \
        if (CFrame* f = Frame()) {                                                                                   \
            f->field = INT(value);                                                                                   \
            after(f);                                                                                                \
        }                                                                                                            \
    }

// Lengths are converted from the user's unit on writing and back on reading. Position and size go
// through the frame's own setters, while the two paddings are stored directly and held at 0 or
// more, so a negative distance becomes 0. Note that ArrowheadWidth uses lineEnds2 and
// ArrowheadLength lineEnds3.
QV_FRAME_LENGTH(PosX, x, f->SetLeft(FromUserUnits(value)))
QV_FRAME_LENGTH(PosY, y, f->SetTop(FromUserUnits(value)))
QV_FRAME_LENGTH(PosXDistFromText, hPadding, f->hPadding = std::max(0, FromUserUnits(value)))
QV_FRAME_LENGTH(PosYDistFromText, vPadding, f->vPadding = std::max(0, FromUserUnits(value)))
QV_FRAME_LENGTH(SizeX, width, f->SetWidth(FromUserUnits(value)))
QV_FRAME_LENGTH(SizeY, height, f->SetHeight(FromUserUnits(value)))
QV_FRAME_CODE(PosXRelativeTo, hAnchor, Refresh)
QV_FRAME_CODE(PosYRelativeTo, vAnchor, Refresh)
QV_FRAME_CODE(HeightType, heightMode, Refresh)
QV_FRAME_CODE(ArrowheadStyle, lineEnds1, Replace)
QV_FRAME_CODE(ArrowheadWidth, lineEnds2, Replace)
QV_FRAME_CODE(ArrowheadLength, lineEnds3, Replace)
QV_FRAME_CODE(CalloutLineStyle, lineStyle, Replace)

#undef QV_FRAME_LENGTH
#undef QV_FRAME_CODE

LONG CAFrame::GetTextWrapping()
{
    CFrame* f = Frame();
    // The script value is the reverse of wrapAround: 0 for a frame that text wraps around, 1 for
    // one it does not. A frame that is gone also reads as 0.
    return f && !f->wrapAround ? 1 : 0;
}

void CAFrame::SetTextWrapping(LONG value)
{
    CFrame* f = Frame();
    if (!f || (value != 0 && value != 1))
        return;
    // The two flags are kept opposite: value 0 stores wrapAround 1 and wrapExcluded 0, value 1
    // stores 0 and 1. Other values were turned away above without a new layout.
    f->wrapAround = value == 0 ? 1 : 0;
    f->wrapExcluded = value == 0 ? 0 : 1;
    Refresh(f);
}

LONG CAFrame::GetCalloutAttachment()
{
    CFrame* f = Frame();
    if (!f || !f->hasCallout)
        return 0;
    // Codes are 0 for no callout, 1 for a callout without the elbow and 2 for one with it.
    return f->calloutElbow ? 2 : 1;
}

void CAFrame::SetCalloutAttachment(LONG value)
{
    CFrame* f = Frame();
    if (!f)
        return;
    f->hasCallout = value != 0 ? 1 : 0;
    if (value == 0)
        f->calloutElbow = 1;
    // With the callout switched off, Replace skips the placement and only lays the text out again.
    Replace(f);
}

void CAFrame::SetFocus()
{
    CFrame* f = Frame();
    auto* view = dynamic_cast<CWView*>(qvwauto::ActiveViewOf(m_pDocument));
    // The cast gives null when the active view is missing or of another class. Without the frame,
    // the view or a content body the active text stays as it is.
    if (!f || !view || !f->contentBody)
        return;
    view->SetActiveTextBody(f->contentBody);
    Replace(f);
}

void CAFrame::UnSetFocus()
{
    // The frame index plays no part here, so the focus can go back to the main text even after the
    // frame has been deleted.
    auto* view = dynamic_cast<CWView*>(qvwauto::ActiveViewOf(m_pDocument));
    if (view && m_pDocument->GetMainBody())
        view->SetActiveTextBody(m_pDocument->GetMainBody());
}
