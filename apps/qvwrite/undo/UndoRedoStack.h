// The document's ring of undo operations, with its undo side and redo side, and the group
// operation that gathers the operations of one command into one step.
#pragma once

#include "apps/qvwrite/undo/OperationItem.h"

#include <vector>

class CWDocument;
class GField;

class CWUndoRedoStack : public CObject {
public:
    // capacity below 0 follows the undo-levels option; above 0 it is fixed. grows: a full
    // stack adds room instead of dropping its oldest operation (groups).
    explicit CWUndoRedoStack(int capacity, bool grows = false);
    ~CWUndoRedoStack() override;
    CWUndoRedoStack(const CWUndoRedoStack&) = delete;
    CWUndoRedoStack& operator=(const CWUndoRedoStack&) = delete;

    void Clear();
    void AdoptUndoLevels();
    // 1: the stack owns op. 0: refused (replaying, or capacity 0); the caller deletes op.
    int Push(CWOperationItem* op);
    int DiscardTop();
    // count -1: one step (a merged run of typing or deleting counts as one); n: n operations.
    int Undo(int count);
    int Redo(int count);
    bool CanUndo();
    bool CanRedo();
    CString GetUndoDescription(int k);
    CString GetRedoDescription(int k);

    // Every insert-object operation here and in the groups' nested stacks whose live object is
    // old takes new, and its stored copy goes (the next undo copies the object afresh).
    void ReplaceFieldReference(GField* oldObject, GField* newObject);
    CWOperationItem* Slot(int i) const { return i >= 0 && i < int(m_slots.size()) ? m_slots[size_t(i)] : nullptr; }
    int GetCapacity() const { return m_capacity; }
    int GetTop() const { return m_top; }
    int GetUndoCount() const { return m_undoCount; }
    int GetRedoCount() const { return m_redoCount; }

    BYTE m_mode = 0; // 0 idle, 1 undoing, 2 redoing

private:
    CTextBody* UndoKey(bool deleting, int slot, bool redoSide);
    void UndoOne(int& result);
    void RedoOne(int& result);
    void InsertSlotsAfterTop(int n);

    std::vector<CWOperationItem*> m_slots;
    int m_capacity;
    int m_top = -1;
    int m_undoCount = 0;
    int m_redoCount = 0;
    int m_fixedCapacity;
    bool m_grows;
};

class CWOpBigUndo : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpBigUndo)
public:
    CWOpBigUndo(CWDocument* document, const CString& description);
    CWOpBigUndo(CWDocument* document, UINT descriptionId);
    ~CWOpBigUndo() override;

    int Undo() override;
    int Redo() override;
    CString GetDescription() override { return m_description; }
    // Gives the document its outer stack back; a group that recorded nothing removes itself
    // from that stack (and is deleted).
    void Close();

    // Pushes the group on the document's stack and records into it; null when refused (the
    // group is then deleted). A private group (push false) is not pushed anywhere.
    static CWOpBigUndo* Open(CWDocument* document, const CString& description, bool push = true);
    static CWOpBigUndo* Open(CWDocument* document, UINT descriptionId, bool push = true);

    CWDocument* m_pDocument;
    CWUndoRedoStack* m_pNested;
    CWUndoRedoStack* m_pOuter = nullptr;
    CString m_description;
};

// Refreshed by CanUndo and CanRedo, for the tooltips.
extern CString NextUndoDescription;
extern CString NextRedoDescription;
// Above 0 while a group replays.
extern int UndoReplayDepth;
void ResetUndoStateForTesting();
