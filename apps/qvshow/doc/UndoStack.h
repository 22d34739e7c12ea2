// The document's undo history: committed commands oldest first, undone ones for redo, the open
// command of the running action and a suspension counter.
#pragma once

#include "apps/qvshow/doc/UndoCommand.h"

#include <vector>

class CPUndoImpl final : public CPUndo {
public:
    CPUndoImpl() = default;
    CPUndoImpl(const CPUndoImpl&) = delete;
    CPUndoImpl& operator=(const CPUndoImpl&) = delete;
    ~CPUndoImpl() override;

    // Only the open command is taken; any other changes nothing.
    void CommitCommand(CPUndoCommand* command) override;
    void DiscardCommand(CPUndoCommand* command) override;
    // Null while suspended.
    CPUndoCommandData* AddCommand(IPUndoCommandProvider* provider, int arg, int commandId, DWORD flags);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // Nothing on an empty stack (answers false).
    bool Undo(CPUndoRedoContext* context);
    bool Redo(CPUndoRedoContext* context);
    void Suspend() { ++m_suspended; }
    // Never below 0.
    void Resume()
    {
        if (m_suspended > 0)
            --m_suspended;
    }
    bool IsSuspended() const { return m_suspended > 0; }
    void Clear();
    size_t UndoCount() const { return m_undo.size(); }
    size_t RedoCount() const { return m_redo.size(); }
    CPUndoCommand* OpenCommand() const { return m_open; }
    CPUndoCommand* LastUndo() const { return m_undo.empty() ? nullptr : m_undo.back(); }

private:
    static void ReleaseAll(std::vector<CPUndoCommand*>& list);
    std::vector<CPUndoCommand*> m_undo;
    std::vector<CPUndoCommand*> m_redo;
    CPUndoCommand* m_open = nullptr;
    int m_suspended = 0;
};
