/*
 * Records a change in two halves: Begin copies the touched paragraphs before the edit, and Commit
 * measures the edit by the store's change in length and pushes a step. The stack must not change
 * between the two, since both decide separately whether typing joins the open step. Undo and Redo
 * swap a step's saved region with the current text and move its inverse to the other stack.
 */
#include "platform/richedit/internal/UndoStack.h"

namespace qvre {

void UndoStack::SetLimit(LONG limit)
{
    limit_ = std::max<LONG>(0, limit);
    while (LONG(undo_.size()) > limit_)
        undo_.pop_front();
    while (LONG(redo_.size()) > limit_)
        redo_.pop_front();
    typingOpen_ = false;
}

void UndoStack::Clear()
{
    undo_.clear();
    redo_.clear();
    typingOpen_ = false;
}

UndoStack::Pending UndoStack::Begin(const TextStore& store, LONG from, LONG to, CHARRANGE sel, bool typing) const
{
    Pending p;
    p.recording = limit_ > 0;
    p.typing = typing;
    p.sel = sel;
    p.storeLength = store.Length();
    p.start = store.ParaStart(from);
    p.end = store.ParaEnd(std::max(from, to));
    if (!p.recording)
        return p;
    // Typing that stays inside the open step's region needs no copy of its own.
    if (typing && typingOpen_ && !undo_.empty()) {
        const Step& top = undo_.back();
        if (p.start >= top.start && p.end <= top.start + top.length)
            return p;
    }
    // Has to be taken before the caller edits the store; afterwards the old text and formats are
    // gone.
    p.before = store.Copy(p.start, p.end);
    return p;
}

void UndoStack::Commit(const TextStore& store, Pending&& p, CHARRANGE selAfter)
{
    if (!p.recording)
        return;
    LONG delta = store.Length() - p.storeLength;
    // A new change makes the redo steps' positions stale.
    redo_.clear();
    if (p.typing && typingOpen_ && !undo_.empty()) {
        Step& top = undo_.back();
        if (p.start >= top.start && p.end <= top.start + top.length) {
            top.length += delta;
            top.selAfter = selAfter;
            return;
        }
    }
    Step s;
    s.start = p.start;
    // For paragraphs spanning 10 to 30 and an insertion of 5 characters, this is 30 - 10 + 5 = 25,
    // the region undo must replace.
    s.length = p.end - p.start + delta;
    s.before = std::move(p.before);
    s.selBefore = p.sel;
    s.selAfter = selAfter;
    s.typing = p.typing;
    undo_.push_back(std::move(s));
    while (LONG(undo_.size()) > limit_)
        undo_.pop_front();
    typingOpen_ = p.typing;
}

void UndoStack::Apply(TextStore& store, std::deque<Step>& from, std::deque<Step>& to, CHARRANGE& sel, bool undo)
{
    Step s = std::move(from.back());
    from.pop_back();
    Step back;
    back.start = s.start;
    back.length = LONG(s.before.text.size());
    // Copy before Replace, or the inverse step would save the restored text. The selections are
    // not swapped, as the undo flag picks between them.
    back.before = store.Copy(s.start, s.start + s.length);
    back.selBefore = s.selBefore;
    back.selAfter = s.selAfter;
    store.Replace(s.start, s.start + s.length, s.before);
    sel = undo ? s.selBefore : s.selAfter;
    to.push_back(std::move(back));
}

bool UndoStack::Undo(TextStore& store, CHARRANGE& sel)
{
    typingOpen_ = false;
    if (undo_.empty())
        return false;
    Apply(store, undo_, redo_, sel, true);
    return true;
}

bool UndoStack::Redo(TextStore& store, CHARRANGE& sel)
{
    typingOpen_ = false;
    if (redo_.empty())
        return false;
    Apply(store, redo_, undo_, sel, false);
    return true;
}

} // namespace qvre
