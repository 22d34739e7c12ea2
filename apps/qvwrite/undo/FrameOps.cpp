/*
 * Undoes and redoes structural changes: page and column breaks, column layout, and text frames
 * that are inserted, removed, linked, moved or resized, or whose callout pointer moves. An
 * operation changes the body or frame directly and then has the affected page or the whole body
 * formatted again, in several cases under a lock that delays the layout. Removed frames and unused
 * bodies are kept alive by the operation, and an ownership flag that switches with each undo and
 * redo decides whether its destructor frees them. Undo and Redo must therefore alternate.
 */
#include "apps/qvwrite/undo/FrameOps.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWOpNewPage, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpNewColumn, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpFormatColumns, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpFrame, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpFrameLink, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpMoveResizeFrame, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpMoveCalloutPointer, CWOperationItem)

namespace {

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Through the view when there is one, so that its caret line and table state follow.
void Activate(CTextBody* body)
{
    CWDocument* doc = body ? body->document : nullptr;
    if (!doc)
        return;
    // A view whose window does not exist counts as no view, and the active body is then set on the
    // document directly.
    CWView* view = doc->GetActiveView();
    if (view && view->GetSafeHwnd())
        view->SetActiveTextBody(body, FALSE);
    else
        doc->activeBody = body;
}

// The layout waits while an operation rebuilds the structure, then runs once.
class LayoutLock {
public:
    explicit LayoutLock(CWDocument* doc) : doc(doc)
    {
        if (doc)
            doc->LockLayout(0);
    }
    // Releasing in the destructor covers the early returns as well. Work that needs the finished
    // layout has to come after the lock's scope.
    ~LayoutLock()
    {
        if (doc)
            doc->LockLayout(1);
    }
    // A copy would release the same lock a second time.
    LayoutLock(const LayoutLock&) = delete;
    LayoutLock& operator=(const LayoutLock&) = delete;

private:
    CWDocument* doc;
};

// Lays out again the lines of body that page p holds.
void RelayoutPage(CTextBody* body, int p)
{
    // Page p ends where entry p + 1 begins, so the last entry of frameStarts only serves as an end
    // and is not a page to lay out.
    if (!body || p < 0 || p + 1 >= body->frameStarts.GetCount())
        return;
    const int a = body->BlockFirstLine(body->frameStarts[p]);
    int b = body->BlockFirstLine(body->frameStarts[p + 1]);
    // If the next page has no first line, or starts at the final column block, the range runs up
    // to the body's last line.
    if (b < 0 || body->frameStarts[p + 1] >= body->columnBlocks.GetCount() - 1)
        b = body->lines.GetCount() - 1;
    if (a < 0 || a == b)
        return;
    const int startA = body->lines[a].start;
    // The range ends just past the start of the line before b. With lines starting at 0, 40, 80
    // and 120, a = 1 and b = 3 give 40 to 81. The max in the call keeps the end behind the start.
    const int beforeB = body->lines[std::max(b - 1, 0)].start;
    body->ReformatRange(startA, 1 + std::max(beforeB, startA), TRUE, FALSE, TRUE);
}

void RelayoutWhole(CTextBody* body)
{
    if (body)
        body->ReformatRange(0, std::max(body->GetTextLength() - 3, 0), TRUE, FALSE, TRUE);
}

// The body whose pages the frame lies on, which is not the body holding the frame's own text. A
// frame without an anchor body belongs to the main body.
CTextBody* PageBody(CFrame* frame)
{
    if (frame->anchorBody)
        return frame->anchorBody;
    return frame->document ? frame->document->GetMainBody() : nullptr;
}

int FirstPageOf(CFrame* frame) { return std::max(0, CFrame::FirstPage(frame->GetPageRange(TRUE))); }

// Takes the body out of the document's list without deleting it; the calling operation keeps the
// pointer.
void EraseBody(CWDocument* doc, CTextBody* body)
{
    auto& list = doc->bodies;
    list.erase(std::remove(list.begin(), list.end(), body), list.end());
}

} // namespace

// ---- page break ----

int CWOpNewPage::Undo()
{
    if (!body)
        return 0;
    body->SetCaret(position);
    // The later character goes first, so that position still points at the other one.
    if (withBreak)
        body->DeleteCharAt(position + 1, -1);
    body->DeleteCharAt(position, -1);
    return 1;
}

int CWOpNewPage::Redo()
{
    if (!body)
        return 0;
    body->InsertChar(position, 13, TRUE);
    if (withBreak)
        body->InsertChar(position + 1, 12, TRUE);
    // The caret goes behind what was inserted: from position 50 it lands on 52 with a break and on
    // 51 without.
    body->SetCaret(position + (withBreak ? 2 : 1));
    return 1;
}

CString CWOpNewPage::GetDescription() { return Load(14754); }

void CWOpNewPage::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// ---- column break ----

void CWOpNewColumn::SingleColumn()
{
    // The width is worked out once, from the section at position, and then kept, so later undos
    // and redos use the same value.
    if (width <= 0 && body->document && body->document->GetSectionCount()) {
        const int s = std::clamp(body->FindSectionAt(position), 0, body->document->GetSectionCount() - 1);
        width = body->document->GetSection(s).Effective().PrintableWidth();
    }
    INT pairs[12] = {std::max(width, 1), 0};
    body->FormatColumns(1, position, position + 1, pairs, equal, separator);
}

int CWOpNewColumn::Redo()
{
    if (!body)
        return 0;
    // Bit 1 stands for a mark inserted before the column, bit 2 for one at its position. With
    // position 20 and both bits set, marks go in at 20 and 21 and position becomes 21.
    if (addedEnds & 1) {
        body->InsertChar(position, 13, TRUE);
        ++position;
    }
    if (addedEnds & 2)
        body->InsertChar(position, 13, TRUE);
    SingleColumn();
    return 1;
}

int CWOpNewColumn::Undo()
{
    if (!body)
        return 0;
    // Reverses Redo in the opposite order: from position 21 the mark there is deleted first, then
    // position returns to 20 and that mark goes too.
    if (addedEnds & 2)
        body->DeleteCharAt(position, -1);
    if (addedEnds & 1) {
        --position;
        body->DeleteCharAt(position, -1);
    }
    body->SetCaret(position);
    SingleColumn();
    return 1;
}

CString CWOpNewColumn::GetDescription() { return Load(14747); }

void CWOpNewColumn::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// ---- column layout ----

CWOpFormatColumns::CWOpFormatColumns(int end, CTextBody* body, int start) : body(body), start(start), end(end)
{
    newBlock.count = 1;
    newBlock.columns[0][0] = 1413;
    newBlock.columns[0][1] = 100;
    std::fill(std::begin(newBlock.firstLine), std::end(newBlock.firstLine), -1);
    if (!body)
        return;
    const int last = body->columnBlocks.GetCount() - 1;
    const int from = body->FindColumnBlockAt(start);
    // One block beyond the range is kept as well, because its start tells Undo where the last
    // restored block ends.
    const int to = std::min(body->FindColumnBlockAt(end) + 1, last);
    for (int k = std::max(from, 0); k <= to; ++k)
        oldBlocks.push_back(body->columnBlocks[k]);
}

int CWOpFormatColumns::Undo()
{
    if (!body || oldBlocks.empty())
        return 0;
    LayoutLock lock(body->document);
    // Redo needs the layout that is in place now, so it has to be read before the loop overwrites
    // it.
    newBlock = body->columnBlocks[std::max(body->FindColumnBlockAt(start), 0)];
    int b = start;
    // Each pass restores block k - 1 up to the start of block k. With blocks starting at 0, 100
    // and 200 and a range of 50 to 150, the first covers 50-99 and the second 100-199; the third
    // only supplies a limit.
    for (size_t k = 1; k < oldBlocks.size() && end >= b; ++k) {
        const ColumnBlock& old = oldBlocks[k - 1];
        body->FormatColumns(old.Columns(), b, oldBlocks[k].start - 1, &old.columns[0][0], old.equalWidths, old.separator);
        b = oldBlocks[k].start;
    }
    return 1;
}

int CWOpFormatColumns::Redo()
{
    if (!body)
        return 0;
    LayoutLock lock(body->document);
    body->FormatColumns(newBlock.Columns(), start, end, &newBlock.columns[0][0], newBlock.equalWidths,
                        newBlock.separator);
    return 1;
}

CString CWOpFormatColumns::GetDescription() { return Load(14732); }

void CWOpFormatColumns::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// ---- frame inserted or removed ----

CWOpFrame::CWOpFrame(CTextBody* body, CFrame* frame, int isInsert)
    : body(body), frame(frame), isInsert(isInsert), ownsFrame(isInsert ? 0 : 1)
{
    // A removed frame stays alive while the operation holds it.
    if (frame && !isInsert)
        frame->owned = 0;
}

// Frees the frame only while the operation owns it, which is after an undone insertion or a
// removal that stands.
CWOpFrame::~CWOpFrame()
{
    if (!ownsFrame || !frame)
        return;
    // The frame and its body are in no list of the document (which may already be gone): both
    // are freed here without touching it.
    CTextBody* content = frame->contentBody;
    frame->destroying = 1;
    frame->anchorBody = nullptr;
    // The text body is deleted only if this is its sole frame; in a chain the other frames still
    // use it.
    if (content && content->firstFrame == frame && !frame->next) {
        content->firstFrame = nullptr;
        delete content;
    }
    delete frame;
}

void CWOpFrame::Remove()
{
    CWDocument* doc = frame->document;
    if (!doc || !body)
        return;
    LayoutLock lock(doc);
    // The main body is activated first, so the view does not stay in a body that is about to leave
    // the document's list.
    Activate(doc->GetMainBody());
    GrowTable<CFrame*>& list = body->anchoredFrames;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] == frame) {
            list.RemoveAt(i);
            break;
        }
    if (frame->contentBody)
        EraseBody(doc, frame->contentBody);
    frame->owned = 0;
    RelayoutPage(body, FirstPageOf(frame));
}

void CWOpFrame::Reinsert()
{
    CWDocument* doc = frame->document;
    if (!doc || !body)
        return;
    // The frame goes to the end of the list, whatever its index was before the removal.
    body->anchoredFrames.Append(frame);
    // The search prevents the body from being listed twice.
    if (frame->contentBody &&
        std::find(doc->bodies.begin(), doc->bodies.end(), frame->contentBody) == doc->bodies.end())
        doc->bodies.push_back(frame->contentBody);
    frame->owned = 1;
    {
        // The inner scope releases the lock before Activate, so the frame's page is laid out by
        // the time its body becomes active.
        LayoutLock lock(doc);
        RelayoutPage(body, FirstPageOf(frame));
    }
    Activate(frame->contentBody);
}

int CWOpFrame::Undo()
{
    if (!frame || !body)
        return 0;
    // Undoing an insertion hands the frame to the operation; undoing a removal hands it back to
    // the document.
    ownsFrame = isInsert;
    if (isInsert)
        Remove();
    else
        Reinsert();
    return 1;
}

int CWOpFrame::Redo()
{
    if (!frame || !body)
        return 0;
    ownsFrame = !isInsert;
    if (isInsert)
        Reinsert();
    else
        Remove();
    return 1;
}

CString CWOpFrame::GetDescription() { return Load(isInsert ? 14752 : 14709); }

void CWOpFrame::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// ---- frame linked or unlinked ----

CWOpFrameLink::CWOpFrameLink(CFrame* frame, CFrame* prevFrame, int isLink)
    : frame(frame), prevFrame(prevFrame), isLink(isLink)
{
}

CWOpFrameLink::~CWOpFrameLink()
{
    // ownBody is freed only while it is outside the document. Its firstFrame is cleared first,
    // because the frame now belongs to a chain and must not be reached through this body.
    if (ownsBody && ownBody) {
        ownBody->firstFrame = nullptr;
        delete ownBody;
    }
    delete textGroup;
}

// Checks the frame, moves its text and makes the link for the first time. It returns 0 without
// changes if refused, and a set ownBody or textGroup marks an operation already prepared.
int CWOpFrameLink::PrepareLink()
{
    if (ownBody || textGroup || !frame || !prevFrame || !frame->contentBody || !prevFrame->contentBody)
        return 0;
    CTextBody* own = frame->contentBody;
    // Only a frame with a body of its own joins a chain.
    if (own->firstFrame != frame || frame->next || own == prevFrame->contentBody)
        return 0;
    // The frame's text moves to the chain's end; an empty frame adds no paragraph there.
    if (own->GetTextLength() > 3) {
        // The text move is recorded in a group of its own, so that Unlink can reverse it
        // separately from the chain's pointers.
        textGroup = CWOpBigUndo::Open(frame->document, CString(), false);
        prevFrame->contentBody->AppendBody(*own);
        if (textGroup)
            textGroup->Close();
    }
    ownBody = own;
    ownsBody = 1;
    return Link();
}

int CWOpFrameLink::PrepareUnlink()
{
    if (ownBody || textGroup || !frame || !frame->contentBody || !frame->document)
        return 0;
    CTextBody* content = frame->contentBody;
    int i = 0;
    // Finds the frame's place in its chain. For B in the chain A, B, C, i is 1, prevFrame becomes
    // A and nextFrame C.
    CFrame* f = content->firstFrame;
    for (; f && f != frame; f = f->next)
        ++i;
    if (!f)
        return 0;
    nextFrame = frame->next;
    prevFrame = i > 0 ? content->GetChainFrame(i - 1) : nullptr;
    // A frame alone in its body has nothing to be unlinked from.
    if (i == 0 && !nextFrame)
        return 0;
    ownsBody = 0;
    ownBody = new CTextBody(frame->document, CTextBody::FrameBody);
    ownBody->firstFrame = frame;
    return Unlink();
}

int CWOpFrameLink::Link()
{
    CWDocument* doc = frame->document;
    if (!doc || !ownBody)
        return 0;
    LayoutLock lock(doc);
    if (!prevFrame && !nextFrame)
        return 0;
    EraseBody(doc, ownBody);
    if (textGroup)
        textGroup->Redo();
    // The frame goes in behind prevFrame if there is one. Otherwise it was the head of the chain,
    // so it is put before nextFrame and becomes the shared body's first frame.
    if (prevFrame) {
        frame->next = prevFrame->next;
        prevFrame->next = frame;
        frame->contentBody = prevFrame->contentBody;
    } else {
        frame->next = nextFrame;
        frame->contentBody = nextFrame->contentBody;
        frame->contentBody->firstFrame = frame;
    }
    RelayoutWhole(frame->contentBody);
    Activate(frame->contentBody);
    return 1;
}

int CWOpFrameLink::Unlink()
{
    CWDocument* doc = frame->document;
    if (!doc || !ownBody)
        return 0;
    LayoutLock lock(doc);
    // The shared body is read now, as frame->contentBody is overwritten below.
    CTextBody* chain = frame->contentBody;
    doc->bodies.push_back(ownBody);
    // The neighbours are joined before frame->next is cleared, or the rest of the chain would be
    // lost.
    if (prevFrame)
        prevFrame->next = frame->next;
    else if (chain)
        chain->firstFrame = frame->next;
    if (textGroup)
        textGroup->Undo();
    frame->next = nullptr;
    frame->contentBody = ownBody;
    ownBody->firstFrame = frame;
    RelayoutWhole(ownBody);
    // The remaining chain is laid out too. It is reached through a neighbour, since the frame
    // itself already points at its own body.
    RelayoutWhole(prevFrame ? prevFrame->contentBody : nextFrame ? nextFrame->contentBody : nullptr);
    Activate(frame->contentBody);
    return 1;
}

int CWOpFrameLink::Undo()
{
    // The operation owns ownBody exactly while the frame is linked: undoing a link returns the
    // body to the document, undoing an unlink takes it out again.
    ownsBody = !isLink;
    return isLink ? Unlink() : Link();
}

int CWOpFrameLink::Redo()
{
    ownsBody = isLink;
    return isLink ? Link() : Unlink();
}

CString CWOpFrameLink::GetDescription() { return Load(isLink ? 14752 : 14709); }

void CWOpFrameLink::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    // Only ownBody is compared, because the chain's body is not stored here but read from the
    // frames each time.
    if (ownBody == o)
        ownBody = n;
}

// ---- frame moved or resized ----

CWOpMoveResizeFrame::CWOpMoveResizeFrame(CFrame* frame, CWDocument* document, int dTop, int dLeft, int dHeight,
                                         int dWidth)
    : frame(frame), document(document), dTop(dTop), dLeft(dLeft), dHeight(dHeight), dWidth(dWidth),
      page(frame ? FirstPageOf(frame) : 0)
{
}

// Position deltas are old minus new, size deltas new minus old, hence the opposite signs. A frame
// moved from y 100 to 140 has dTop -40, and one widened from 200 to 260 has dWidth 60. Undo with
// sign 1 gives 140 - 40 = 100 and 260 - 60 = 200.
void CWOpMoveResizeFrame::Apply(int sign)
{
    LayoutLock lock(document);
    frame->SetTop(frame->y + sign * dTop);
    frame->SetLeft(frame->x + sign * dLeft);
    frame->SetWidth(frame->width - sign * dWidth);
    frame->SetHeight(frame->height - sign * dHeight);
    frame->UpdateRect(FALSE);
    // The page is the one the frame was on when the operation was created.
    RelayoutPage(PageBody(frame), page);
}

int CWOpMoveResizeFrame::Undo()
{
    if (!frame)
        return 0;
    Apply(1);
    return 1;
}

int CWOpMoveResizeFrame::Redo()
{
    if (!frame)
        return 0;
    Apply(-1);
    return 1;
}

CString CWOpMoveResizeFrame::GetDescription() { return Load(14859); }

// ---- callout pointer moved ----

CWOpMoveCalloutPointer::CWOpMoveCalloutPointer(CFrame* frame, CWDocument* document, Place before, Place after)
    : frame(frame), document(document), before(before), after(after)
{
}

void CWOpMoveCalloutPointer::Apply(const Place& place)
{
    LayoutLock lock(document);
    frame->calloutParagraph = place.paragraph;
    frame->calloutDy = place.dy;
    frame->calloutDx = place.dx;
    // The region is updated only after all three values are set, so it never mixes the old place
    // with the new one.
    frame->UpdateCalloutRegion();
    frame->UpdateRect(TRUE);
    // Here the page is determined at each call, unlike for a move or resize.
    RelayoutPage(PageBody(frame), FirstPageOf(frame));
}

int CWOpMoveCalloutPointer::Undo()
{
    if (!frame)
        return 0;
    Apply(before);
    return 1;
}

int CWOpMoveCalloutPointer::Redo()
{
    if (!frame)
        return 0;
    Apply(after);
    return 1;
}

// The frame's move: the pointer belongs to the callout's shape.
CString CWOpMoveCalloutPointer::GetDescription() { return Load(14859); }
