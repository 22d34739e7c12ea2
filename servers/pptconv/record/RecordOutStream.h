// Records written into a growable memory buffer: begin a record with its length, or with 0 to
// have end-record patch the body length in.
#pragma once

#include "platform/win/WinDef.h"

#include <cstddef>
#include <deque>
#include <span>
#include <vector>

namespace pptconv {

class RecordOutStream {
public:
    explicit RecordOutStream(size_t growStep = 1024) : m_step(growStep ? growStep : 1024) {}

    void Write(std::span<const BYTE> bytes);
    void WriteU8(BYTE v) { Write(std::span<const BYTE>(&v, 1)); }
    void WriteU16(WORD v);
    void WriteU32(DWORD v);
    void WriteI32(INT v) { WriteU32(static_cast<DWORD>(v)); }

    void BeginRecord(WORD type, WORD instance, WORD version, DWORD length);
    // headerWord: version/instance in the low half, type in the high half.
    void BeginRecord(DWORD headerWord, DWORD length);
    // The body length patched into the innermost open record; 0 for one begun with a length
    // (and when no record is open).
    DWORD EndRecord();

    size_t Size() const { return m_used; }
    size_t Capacity() const { return m_buf.size(); }
    size_t OpenRecords() const { return m_open.size(); }
    // A growth that failed skipped its write; the stream went on.
    bool WriteFailed() const { return m_failed; }
    std::span<const BYTE> Bytes() const { return {m_buf.data(), m_used}; }
    // Hands over the bytes written so far and leaves the stream empty.
    std::vector<BYTE> TakeBuffer();

    // Makes the nth growth from now fail (1 = the next one).
    void FailGrowthForTesting(int nth) { m_failGrowthIn = nth; }

private:
    bool Reserve(size_t n);

    std::vector<BYTE> m_buf;
    size_t m_used = 0;
    size_t m_step;
    std::deque<DWORD> m_open;
    bool m_failed = false;
    int m_failGrowthIn = 0;
};

} // namespace pptconv
