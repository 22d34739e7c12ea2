/*
 * Keeps one process-wide set of note identities, plus counters of open scopes that decide whether
 * an identity may bind.
 */
#include "apps/qvcalc/model/cells/NoteTable.h"

CSNoteTable& CSNoteTable::Get()
{
    static CSNoteTable table;
    return table;
}

void CSNoteTable::HandOut(DWORD id)
{
    if (id != 0)
        m_ids.insert(id);
}

void CSNoteTable::Forget(DWORD id)
{
    m_ids.erase(id);
}

bool CSNoteTable::Binds(DWORD id) const
{
    return id != 0 && m_foreign == 0 && m_ids.count(id) != 0;
}

// Counters rather than flags let scopes nest: binding stays refused until the last foreign scope
// closes.
CSNoteTable::BindScope::BindScope(bool foreign) : m_foreign(foreign)
{
    CSNoteTable& t = Get();
    ++t.m_binding;
    if (m_foreign)
        ++t.m_foreign;
}

CSNoteTable::BindScope::~BindScope()
{
    CSNoteTable& t = Get();
    --t.m_binding;
    if (m_foreign)
        --t.m_foreign;
}
