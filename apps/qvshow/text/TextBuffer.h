// A byte store opened for reading or writing like a file: the rich (RTF) form of a slide text
// and the editor's snapshots.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/win/WinDef.h"

#include <vector>

struct IPTextBuffer {
    virtual ~IPTextBuffer();
    // 1 (read) or 2 (write, emptying the buffer) when idle; 0 otherwise.
    virtual int Open(int mode) = 0;
    // False unless token is what Open answered.
    virtual bool Close(int token) = 0;
    // 0 unless open for reading.
    virtual LONG Read(void* buffer, LONG count) = 0;
    // 0 unless open for writing.
    virtual LONG Write(const void* buffer, LONG count) = 0;
    // Null for an empty buffer.
    virtual void GetBytesAsString(BSTR* out) = 0;
};

class CPTextBufferImpl : public IPTextBuffer {
public:
    enum : int { kIdle = 4, kReading = 1, kWriting = 2 };
    ~CPTextBufferImpl() override;
    int Open(int mode) override;
    bool Close(int token) override;
    LONG Read(void* buffer, LONG count) override;
    LONG Write(const void* buffer, LONG count) override;
    void GetBytesAsString(BSTR* out) override;

    void FreeBytes()
    {
        m_bytes.clear();
        m_bytes.shrink_to_fit();
    }
    bool SetBytes(const void* source, LONG length);
    LONG ByteLength() const { return LONG(m_bytes.size()); }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    int State() const { return m_state; }

private:
    std::vector<BYTE> m_bytes;
    std::vector<BYTE> m_file; // the memory file while writing
    size_t m_readPos = 0;
    int m_state = kIdle;
};

// Rich Edit stream callbacks with the buffer as cookie; both answer 0.
DWORD StreamFromBuffer(DWORD_PTR cookie, BYTE* data, LONG count, LONG* done);
DWORD StreamToBuffer(DWORD_PTR cookie, BYTE* data, LONG count, LONG* done);
