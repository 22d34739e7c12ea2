/*
 * Keeps operations in a ring of slots where m_top is the newest operation still in effect. Undo
 * steps lie backwards from it and redo steps forwards from the slot after it, both wrapping at
 * m_capacity. The two counts, not the slots, decide what can be replayed, so a slot may still own
 * an operation that is no longer reachable. A group is itself an operation with a nested stack:
 * between Open and Close the document records into that stack, and replaying the group replays it
 * whole. Open and Close must therefore be paired, innermost first.
 */
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/undo/FieldOps.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWOperationItem, CObject)
IMPLEMENT_DYNAMIC(CWOpBigUndo, CWOperationItem)

CString NextUndoDescription;
CString NextRedoDescription;
int UndoReplayDepth = 0;

void ResetUndoStateForTesting()
{
    NextUndoDescription.Empty();
    NextRedoDescription.Empty();
    UndoReplayDepth = 0;
}

namespace {

constexpr UINT kTypingLabel = 14757;
constexpr UINT kDeletingLabel = 14713;
constexpr int kGroupCapacity = 1000;

// A setting of -1 or 250 gives 100. A setting of 0 is kept and turns recording off, because Push
// refuses at capacity 0.
int UndoLevels()
{
    const int n = CWOptions::Get().m_nUndoSteps;
    return n < 0 || n > 100 ? 100 : n;
}

CString Label(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

} // namespace

CWOperationItem::~CWOperationItem() = default;
void CWOperationItem::ReplaceTextBody(CTextBody*, CTextBody*) {}
CTextBody* CWOperationItem::MergeBody(bool) const { return nullptr; }

CWUndoRedoStack::CWUndoRedoStack(int capacity, bool grows)
    : m_capacity(capacity < 0 ? UndoLevels() : capacity), m_fixedCapacity(capacity), m_grows(grows)
{
    m_slots.assign(size_t(m_capacity), nullptr);
}

CWUndoRedoStack::~CWUndoRedoStack() { Clear(); }

void CWUndoRedoStack::Clear()
{
    for (int i = 0; i < m_capacity && i < int(m_slots.size()); ++i) {
        delete m_slots[size_t(i)];
        m_slots[size_t(i)] = nullptr;
    }
    m_top = -1;
    m_undoCount = 0;
    m_redoCount = 0;
}

// Opens the gap directly after top so that the backward walk stays unbroken. With slots D B C and
// top at D, adding three gives D, three empty slots, B, C; undoing D wraps to the last slot and
// finds C. Redo steps after top are cut off from it by the gap, so the callers reset the redo
// count.
void CWUndoRedoStack::InsertSlotsAfterTop(int n)
{
    m_slots.insert(m_slots.begin() + (m_top + 1), size_t(n), nullptr);
    m_capacity += n;
}

// Runs at the start of Push, Undo and Redo, so a changed option takes effect at the next use.
// Stacks with a fixed capacity, such as those of groups, are left alone.
void CWUndoRedoStack::AdoptUndoLevels()
{
    if (m_fixedCapacity > 0)
        return;
    const int n = UndoLevels();
    const int c = m_capacity;
    if (n == c)
        return;
    if (n > c) {
        InsertSlotsAfterTop(n - c);
    } else {
        int remove = c - n;
        // Oldest first in ring order: the slots after top to the end, then from the front.
        const int tail = std::min(remove, c - (m_top + 1));
        for (int i = 0; i < tail; ++i)
            delete m_slots[size_t(m_top + 1 + i)];
        m_slots.erase(m_slots.begin() + (m_top + 1), m_slots.begin() + (m_top + 1 + tail));
        remove -= tail;
        for (int i = 0; i < remove; ++i)
            delete m_slots[size_t(i)];
        m_slots.erase(m_slots.begin(), m_slots.begin() + remove);
        m_top -= remove;
        if (n == 0)
            m_top = -1;
        m_capacity = n;
    }
    m_undoCount = std::min(m_undoCount, n);
    // Slots after top were removed or moved away from it, so the redo side is given up whether the
    // ring grew or shrank.
    m_redoCount = 0;
}

int CWUndoRedoStack::Push(CWOperationItem* op)
{
    AdoptUndoLevels();
    // While the stack replays, m_mode is not 0, so nothing that the replayed operations try to
    // record here gets in.
    if (m_mode != 0 || m_capacity == 0 || !op)
        return 0;
    // A group's nested stack makes room rather than lose the oldest of what it recorded.
    if (m_grows && m_undoCount == m_capacity)
        InsertSlotsAfterTop(m_capacity);
    const int i = (m_top + 1) % m_capacity;
    // The slot after top holds the oldest step when the ring is full, the nearest undone step
    // after an undo, or null. Undone steps further on stay allocated until they are overwritten or
    // cleared, hidden by the redo count of 0.
    delete m_slots[size_t(i)];
    m_slots[size_t(i)] = op;
    m_top = i;
    if (m_undoCount < m_capacity)
        ++m_undoCount;
    m_redoCount = 0;
    return 1;
}

// Deletes the newest step without undoing its effect.
int CWUndoRedoStack::DiscardTop()
{
    CWOperationItem* op = Slot(m_top);
    if (!op)
        return 0;
    delete op;
    m_slots[size_t(m_top)] = nullptr;
    m_top = m_top - 1 < 0 ? m_capacity - 1 : m_top - 1;
    if (m_undoCount > 0)
        --m_undoCount;
    return 1;
}

// Also refreshes the global description, so asking has a side effect even when the answer is not
// used.
bool CWUndoRedoStack::CanUndo()
{
    if (m_undoCount == 0) {
        NextUndoDescription.Empty();
        return false;
    }
    CWOperationItem* op = Slot(m_top);
    NextUndoDescription = op ? op->GetDescription() : CString();
    return true;
}

bool CWUndoRedoStack::CanRedo()
{
    if (m_redoCount == 0) {
        NextRedoDescription.Empty();
        return false;
    }
    CWOperationItem* op = m_capacity ? Slot((m_top + 1) % m_capacity) : nullptr;
    NextRedoDescription = op ? op->GetDescription() : CString();
    return true;
}

CString CWUndoRedoStack::GetUndoDescription(int k)
{
    if (m_capacity == 0)
        return CString();
    // The remainder can be negative in C++, hence the second step: top 1, k 3 and capacity 5 give
    // -2, then 3.
    const int i = ((m_top - k) % m_capacity + m_capacity) % m_capacity;
    CWOperationItem* op = Slot(i);
    return op ? op->GetDescription() : CString();
}

CString CWUndoRedoStack::GetRedoDescription(int k)
{
    if (m_capacity == 0)
        return CString();
    CWOperationItem* op = Slot((m_top + 1 + k) % m_capacity);
    return op ? op->GetDescription() : CString();
}

namespace {

// The body of the first insert-text (or delete-text) operation in a group, looking into
// nested groups met first.
CTextBody* FindBodyInGroup(CWUndoRedoStack* stack, bool deleting)
{
    for (int i = 0; i < stack->GetCapacity(); ++i) {
        CWOperationItem* op = stack->Slot(i);
        if (!op)
            continue;
        if (auto* group = dynamic_cast<CWOpBigUndo*>(op))
            return FindBodyInGroup(group->m_pNested, deleting);
        if (CTextBody* body = op->MergeBody(deleting))
            return body;
    }
    return nullptr;
}

} // namespace

// Gives the body whose typing or deleting run the step in slot belongs to, or null when it must
// stand alone. A group qualifies only if it carries the plain typing or deleting label and has
// exactly one nested step on the side about to be replayed.
CTextBody* CWUndoRedoStack::UndoKey(bool deleting, int slot, bool redoSide)
{
    CWOperationItem* op = Slot(slot);
    if (!op)
        return nullptr;
    if (CTextBody* body = op->MergeBody(deleting))
        return body;
    auto* group = dynamic_cast<CWOpBigUndo*>(op);
    if (!group || group->m_description != Label(deleting ? kDeletingLabel : kTypingLabel))
        return nullptr;
    group->m_pNested->AdoptUndoLevels();
    const int count = redoSide ? group->m_pNested->GetRedoCount() : group->m_pNested->GetUndoCount();
    return count == 1 ? FindBodyInGroup(group->m_pNested, deleting) : nullptr;
}

void CWUndoRedoStack::UndoOne(int& result)
{
    // The step runs while top still points at it, and then top moves back. RedoOne does the
    // reverse, because the step to redo lies one slot ahead.
    result = m_slots[size_t(m_top)]->Undo();
    m_top = m_top - 1 < 0 ? m_capacity - 1 : m_top - 1;
    if (m_undoCount > 0)
        --m_undoCount;
    if (m_redoCount < m_capacity)
        ++m_redoCount;
}

void CWUndoRedoStack::RedoOne(int& result)
{
    m_top = (m_top + 1) % m_capacity;
    result = m_slots[size_t(m_top)]->Redo();
    if (m_undoCount < m_capacity)
        ++m_undoCount;
    if (m_redoCount > 0)
        --m_redoCount;
}

// Undoes one step, then goes on as long as the next step has the same key, which joins a run of
// typing in one body. With -1 the whole run counts as one and the call ends there. With 3 and a
// run of two, the run uses up two and the outer loop takes one more step. Returns 0 when the steps
// run out, otherwise the result of the last operation.
int CWUndoRedoStack::Undo(int count)
{
    AdoptUndoLevels();
    int remaining = count;
    int result = 0;
    for (;;) {
        if (!CanUndo() || !Slot(m_top))
            return 0;
        m_mode = 1;
        bool deleting = false;
        CTextBody* key = UndoKey(false, m_top, false);
        if (!key) {
            key = UndoKey(true, m_top, false);
            deleting = key != nullptr;
        }
        UndoOne(result);
        --remaining;
        if (key)
            while ((count == -1 || remaining > 0) && m_undoCount > 0 && Slot(m_top) &&
                   UndoKey(deleting, m_top, false) == key) {
                UndoOne(result);
                --remaining;
            }
        m_mode = 0;
        if (count == -1 || remaining <= 0)
            return result;
    }
}

int CWUndoRedoStack::Redo(int count)
{
    AdoptUndoLevels();
    int remaining = count;
    int result = 0;
    for (;;) {
        if (!CanRedo() || !Slot((m_top + 1) % m_capacity))
            return 0;
        m_mode = 2;
        // The redo side looks one slot ahead of top and compares nested redo counts, since the
        // groups there have been undone.
        const int next = (m_top + 1) % m_capacity;
        bool deleting = false;
        CTextBody* key = UndoKey(false, next, true);
        if (!key) {
            key = UndoKey(true, next, true);
            deleting = key != nullptr;
        }
        RedoOne(result);
        --remaining;
        if (key)
            while ((count == -1 || remaining > 0) && m_redoCount > 0 && Slot((m_top + 1) % m_capacity) &&
                   UndoKey(deleting, (m_top + 1) % m_capacity, true) == key) {
                RedoOne(result);
                --remaining;
            }
        m_mode = 0;
        if (count == -1 || remaining <= 0)
            return result;
    }
}

CWOpBigUndo::CWOpBigUndo(CWDocument* document, const CString& description)
    : m_pDocument(document), m_pNested(new CWUndoRedoStack(kGroupCapacity, true)), m_description(description)
{
}

CWOpBigUndo::CWOpBigUndo(CWDocument* document, UINT descriptionId) : CWOpBigUndo(document, Label(descriptionId)) {}

CWOpBigUndo::~CWOpBigUndo() { delete m_pNested; }

int CWOpBigUndo::Undo()
{
    if (m_pDocument)
        m_pDocument->LockLayout(0);
    ++UndoReplayDepth;
    // The nested stack returns 0 once it is empty, which ends the loop. An operation that returns
    // 0 ends it too, so operations meant for groups return nonzero.
    while (m_pNested->Undo(-1)) {
    }
    --UndoReplayDepth;
    if (m_pDocument)
        m_pDocument->LockLayout(1);
    return 1;
}

int CWOpBigUndo::Redo()
{
    if (m_pDocument)
        m_pDocument->LockLayout(0);
    ++UndoReplayDepth;
    while (m_pNested->Redo(-1)) {
    }
    --UndoReplayDepth;
    if (m_pDocument)
        m_pDocument->LockLayout(1);
    return 1;
}

void CWOpBigUndo::Close()
{
    if (!m_pDocument)
        return;
    // The outer stack is restored first, so later commands record there again.
    m_pDocument->undoStack = m_pOuter;
    m_pNested->AdoptUndoLevels();
    // A group opened without a description borrows that of its first operation.
    if (m_description.IsEmpty() && m_pNested->GetUndoCount() > 0)
        if (CWOperationItem* first = m_pNested->Slot(0))
            m_description = first->GetDescription();
    // DiscardTop deletes this group, so nothing may touch it afterwards, and a caller must not use
    // the pointer after closing a group that stayed empty.
    if (m_pNested->GetUndoCount() == 0 && m_pOuter && m_pOuter->GetTop() != -1 && m_pOuter->Slot(m_pOuter->GetTop()) == this)
        m_pOuter->DiscardTop();
}

CWOpBigUndo* CWOpBigUndo::Open(CWDocument* document, const CString& description, bool push)
{
    if (!document || !document->recordUndo || !document->undoStack)
        return nullptr;
    auto* group = new CWOpBigUndo(document, description);
    if (push && !document->undoStack->Push(group)) {
        delete group;
        return nullptr;
    }
    // The push comes before this redirection; otherwise the group would land in its own nested
    // stack.
    group->m_pOuter = document->undoStack;
    document->undoStack = group->m_pNested;
    return group;
}

CWOpBigUndo* CWOpBigUndo::Open(CWDocument* document, UINT descriptionId, bool push)
{
    return Open(document, Label(descriptionId), push);
}

void CWUndoRedoStack::ReplaceFieldReference(GField* oldObject, GField* newObject)
{
    // Goes over all slots, undone steps included. An empty slot fails both casts and is passed
    // over.
    for (int i = 0; i < m_capacity && i < int(m_slots.size()); ++i) {
        CWOperationItem* op = m_slots[size_t(i)];
        if (auto* insert = dynamic_cast<CWOpInsertField*>(op); insert && insert->liveObject == oldObject) {
            insert->liveObject = newObject;
            delete insert->copy;
            insert->copy = nullptr;
        } else if (auto* group = dynamic_cast<CWOpBigUndo*>(op); group && group->m_pNested) {
            group->m_pNested->ReplaceFieldReference(oldObject, newObject);
        }
    }
}
