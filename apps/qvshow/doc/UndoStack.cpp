/*
 * Keeps the undo history as two stacks plus one open command. A command's reference moves with it
 * from m_open to m_undo and then between m_undo and m_redo, without extra counting. AddCommand
 * opens a command or joins the open one, which later reports back through CommitCommand or
 * DiscardCommand.
 */
#include "apps/qvshow/doc/UndoStack.h"

CPUndoImpl::~CPUndoImpl()
{
    Clear();
    if (m_open)
        m_open->Release();
}

void CPUndoImpl::ReleaseAll(std::vector<CPUndoCommand*>& list)
{
    std::vector<CPUndoCommand*> old;
    // The list is emptied before anything is released, because a release can reach a provider's
    // Discard, which must not find dying commands in it.
    old.swap(list);
    for (CPUndoCommand* c : old)
        c->Release();
}

void CPUndoImpl::CommitCommand(CPUndoCommand* command)
{
    if (!command || command != m_open)
        return;
    m_open = nullptr;
    m_undo.push_back(command);
    // A new action makes the undone ones unrepeatable, as they followed from another state.
    ReleaseAll(m_redo);
}

void CPUndoImpl::DiscardCommand(CPUndoCommand* command)
{
    if (!command || command != m_open)
        return;
    m_open = nullptr;
    command->Release();
}

CPUndoCommandData* CPUndoImpl::AddCommand(IPUndoCommandProvider* provider, int arg, int commandId, DWORD flags)
{
    if (m_suspended > 0)
        return nullptr;
    // The flags matter only for the record that opens the command; later ones join it as it is.
    if (!m_open)
        m_open = new CPUndoCommand(this, flags);
    CPUndoCommandData* record = m_open->AddRecord(provider, arg, commandId, int(flags));
    // A command that does not record is dropped at once, so the next call can open one with other
    // flags.
    if (!record && !m_open->IsOpen()) {
        m_open->Release();
        m_open = nullptr;
    }
    return record;
}

bool CPUndoImpl::Undo(CPUndoRedoContext* context)
{
    if (m_undo.empty())
        return false;
    CPUndoCommand* c = m_undo.back();
    m_undo.pop_back();
    c->Undo(context);
    m_redo.push_back(c);
    return true;
}

bool CPUndoImpl::Redo(CPUndoRedoContext* context)
{
    if (m_redo.empty())
        return false;
    CPUndoCommand* c = m_redo.back();
    m_redo.pop_back();
    c->Redo(context);
    m_undo.push_back(c);
    return true;
}

void CPUndoImpl::Clear()
{
    ReleaseAll(m_undo);
    ReleaseAll(m_redo);
}
