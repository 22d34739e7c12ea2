// Undo commands and their records. A provider writes its old state as bytes into a record
// before changing itself and reads them back on undo or redo; the records of one user action
// form one command, committed when its last open record ends.
#pragma once

#include "apps/qvshow/doc/RefCount.h"

#include <vector>

class CPUndoCommand;
class CPUndoCommandData;

class CPUndoRedoContext {
public:
    explicit CPUndoRedoContext(int value = 0) : m_value(value) {}
    virtual ~CPUndoRedoContext();
    int Value() const { return m_value; }

private:
    int m_value;
};

struct IPUndoCommandProvider {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Records of command ids a provider does not know answer true.
    virtual bool Undo(CPUndoRedoContext* context, CPUndoCommandData* record) = 0;
    virtual bool Redo(CPUndoRedoContext* context, CPUndoCommandData* record) = 0;
    virtual bool Discard(CPUndoCommandData* record) = 0;

protected:
    ~IPUndoCommandProvider() = default;
};

// What a command expects of the stack that holds it.
class CPUndo {
public:
    virtual void CommitCommand(CPUndoCommand* command) = 0;
    virtual void DiscardCommand(CPUndoCommand* command) = 0;
    virtual ~CPUndo();
};

class CPUndoCommandData final : public CPRefCount {
public:
    CPUndoCommandData(CPUndoCommand* owner, IPUndoCommandProvider* provider, int commandId);
    ~CPUndoCommandData() override;

    void Cancel();
    void End();
    int GetCommandId() const { return m_commandId; }
    // Appends at the current position; returns length.
    int Write(const void* data, int length);
    // Reads up to length bytes; returns how many were read (0 past the end).
    int Read(void* data, int length);
    BYTE IsSplit() const { return m_split; }
    void SetSplit() { m_split = 1; }
    int GetReplayCount() const { return m_replayCount; }
    void ResetReplayCount() { m_replayCount = 0; }
    int Undo(CPUndoRedoContext* context);
    int Redo(CPUndoRedoContext* context);
    const void* GetKey() const { return this; }
    IPUndoCommandProvider* GetProvider() const { return m_provider; }

    // Typed helpers over Write / Read: 32-bit little-endian values and pointer-sized ones.
    void WriteInt(int32_t v);
    int32_t ReadInt();
    void WritePtr(const void* p);
    void* ReadPtr();

private:
    CPUndoCommand* m_owner; // not counted
    IPUndoCommandProvider* m_provider;
    int m_commandId;
    BYTE m_split = 0;
    int m_replayCount = 0;
    std::vector<BYTE> m_data;
    size_t m_pos = 0;
};

class CPUndoCommand final : public CPRefCount {
public:
    CPUndoCommand(CPUndo* stack, DWORD flags) : m_stack(stack), m_recording(BYTE(flags & 1)) {}
    ~CPUndoCommand() override;

    bool IsOpen() const { return m_openRecords != 0; }
    void OpenRecord() { ++m_openRecords; }
    // Unknown keys change nothing.
    void EndRecord(const void* key);
    void CancelRecord(const void* key);
    // Null when the command does not record. The command keeps the only reference.
    CPUndoCommandData* AddRecord(IPUndoCommandProvider* provider, int, int commandId, int);
    bool Undo(CPUndoRedoContext* context);
    bool Redo(CPUndoRedoContext* context);

    const std::vector<CPUndoCommandData*>& Entries() const { return m_entries; }

private:
    void Compact();
    std::vector<CPUndoCommandData*> m_entries; // each entry holds one reference
    CPUndo* m_stack;
    BYTE m_recording;
    int m_openRecords = 0;
};
