/*
 * Collects the undo records of one action and replays them. Creating a record opens it in its
 * command, the provider fills it with the write helpers, and End or Cancel closes it; ending the
 * last open record compacts the list and commits the command to its stack. Undo and Redo rewind
 * each record and pass it back to its provider, which reads its state in the order it was written.
 */
#include "apps/qvshow/doc/UndoCommand.h"

#include <algorithm>
#include <cstring>

CPUndoRedoContext::~CPUndoRedoContext() = default;
CPUndo::~CPUndo() = default;

CPUndoCommandData::CPUndoCommandData(CPUndoCommand* owner, IPUndoCommandProvider* provider, int commandId)
    : m_owner(owner), m_provider(provider), m_commandId(commandId)
{
    // The counted reference keeps the provider alive as long as a record may still call it.
    if (m_provider)
        m_provider->AddRef();
    m_owner->OpenRecord();
}

CPUndoCommandData::~CPUndoCommandData()
{
    // Rewound so that Discard can read the record from its start, for instance to release what it
    // refers to. Discard must come before Release, which may destroy the provider.
    m_pos = 0;
    if (m_provider) {
        m_provider->Discard(this);
        m_provider->Release();
    }
}

void CPUndoCommandData::Cancel() { m_owner->CancelRecord(GetKey()); }
void CPUndoCommandData::End() { m_owner->EndRecord(GetKey()); }

int CPUndoCommandData::Write(const void* data, int length)
{
    if (length <= 0)
        return 0;
    const auto* p = static_cast<const BYTE*>(data);
    // The buffer only grows. With 6 bytes held and the position at 4, writing 4 bytes overwrites
    // two and extends the size to 8.
    if (m_pos + size_t(length) > m_data.size())
        m_data.resize(m_pos + size_t(length));
    std::memcpy(m_data.data() + m_pos, p, size_t(length));
    m_pos += size_t(length);
    return length;
}

int CPUndoCommandData::Read(void* data, int length)
{
    if (length <= 0 || m_pos >= m_data.size())
        return 0;
    // A read past the end is cut short: 6 bytes held, position 4 and 8 asked for gives 2.
    size_t n = std::min(size_t(length), m_data.size() - m_pos);
    std::memcpy(data, m_data.data() + m_pos, n);
    m_pos += n;
    return int(n);
}

void CPUndoCommandData::WriteInt(int32_t v)
{
    // Lowest byte first: 258 is stored as 2, 1, 0, 0.
    BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(uint32_t(v) >> 24)};
    Write(b, 4);
}

int32_t CPUndoCommandData::ReadInt()
{
    // Zeroed beforehand, so bytes missing after a short read count as 0.
    BYTE b[4] = {};
    Read(b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Object references stay in memory for the life of the process: pointer-sized, never stored.
void CPUndoCommandData::WritePtr(const void* p) { Write(&p, int(sizeof p)); }

void* CPUndoCommandData::ReadPtr()
{
    void* p = nullptr;
    // Part of a pointer is useless, so a short read gives null.
    if (Read(&p, int(sizeof p)) != int(sizeof p))
        return nullptr;
    return p;
}

int CPUndoCommandData::Undo(CPUndoRedoContext* context)
{
    // Counted before the call, so the provider sees 1 on the first visit. A split record is
    // visited twice in one pass, and the count of 1 or 2 tells the provider which visit it is.
    ++m_replayCount;
    m_pos = 0;
    return m_provider ? m_provider->Undo(context, this) : 1;
}

int CPUndoCommandData::Redo(CPUndoRedoContext* context)
{
    ++m_replayCount;
    m_pos = 0;
    return m_provider ? m_provider->Redo(context, this) : 1;
}

CPUndoCommand::~CPUndoCommand()
{
    for (CPUndoCommandData* r : m_entries)
        r->Release();
}

CPUndoCommandData* CPUndoCommand::AddRecord(IPUndoCommandProvider* provider, int, int commandId, int)
{
    // Bit 0 of the flags given to the constructor decides this for the life of the command.
    if (!m_recording)
        return nullptr;
    auto* record = new CPUndoCommandData(this, provider, commandId);
    m_entries.push_back(record);
    return record;
}

void CPUndoCommand::EndRecord(const void* key)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](auto* r) { return r->GetKey() == key; });
    if (it == m_entries.end())
        return;
    (*it)->AddRef();
    // The second entry marks where the record ended and needs its own reference. A with B nested
    // inside gives A, B, B, A.
    m_entries.push_back(*it);
    if (--m_openRecords == 0) {
        // Compacting comes first, so the stack receives the list in its final form.
        Compact();
        if (m_stack)
            m_stack->CommitCommand(this);
    }
}

void CPUndoCommand::CancelRecord(const void* key)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](auto* r) { return r->GetKey() == key; });
    if (it == m_entries.end())
        return;
    CPUndoCommandData* r = *it;
    // The entry leaves the list before its release, which may destroy the record and call the
    // provider's Discard.
    m_entries.erase(it);
    // A cancelled record is gone from the command; the reference it held goes with it.
    r->Release();
    if (--m_openRecords == 0 && m_stack)
        m_stack->DiscardCommand(this);
}

// Begin/end events become one entry per adjacent run: [A, A, B, B] -> [A, B];
// B nested in A -> [A, B, A] with A split.
void CPUndoCommand::Compact()
{
    // Traced for A, B, B, A: the first A is followed by B and is marked split, the B pair
    // collapses into one, and the last A is kept, giving A, B, A. New references are taken before
    // the old ones are released, so no record dies in between.
    std::vector<CPUndoCommandData*> out;
    if (m_entries.size() >= 2) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            CPUndoCommandData* cur = m_entries[i];
            cur->AddRef();
            out.push_back(cur);
            if (i + 1 < m_entries.size()) {
                if (m_entries[i + 1] == cur)
                    ++i;
                else
                    cur->SetSplit();
            }
        }
        if (!out.empty() && out.back() != m_entries.back()) {
            m_entries.back()->AddRef();
            out.push_back(m_entries.back());
        }
    }
    for (CPUndoCommandData* r : m_entries)
        r->Release();
    m_entries.swap(out);
}

bool CPUndoCommand::Undo(CPUndoRedoContext* context)
{
    for (CPUndoCommandData* r : m_entries)
        r->ResetReplayCount();
    // The provider may release the last outside reference to the command while replaying.
    AddRef();
    // Newest first, so that each change is taken back from the state it left behind. The
    // providers' answers are ignored.
    for (size_t i = m_entries.size(); i-- > 0;)
        m_entries[i]->Undo(context);
    Release();
    return true;
}

bool CPUndoCommand::Redo(CPUndoRedoContext* context)
{
    for (CPUndoCommandData* r : m_entries)
        r->ResetReplayCount();
    AddRef();
    // Oldest first, repeating the changes in their original order.
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i]->Redo(context);
    Release();
    return true;
}
