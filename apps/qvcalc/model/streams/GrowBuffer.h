// CSGrowBuffer: a byte buffer written at a cursor that grows by whole grow steps, and appends of
// little-endian 16- and 32-bit values to it.
#pragma once

#include "platform/win/WinDef.h"

#include <cstddef>
#include <memory>

class CSGrowBuffer {
public:
    explicit CSGrowBuffer(size_t growStep = 4096) : m_step(growStep ? growStep : 1) {}

    // Room for n more bytes past the cursor: the buffer grows by whole grow steps, keeping what
    // it holds. False (nothing changed) when the memory cannot be had.
    bool Reserve(size_t n);
    // The value at the cursor; a buffer that cannot grow raises the memory exception.
    void AppendU16(WORD v);
    void AppendU32(DWORD v);
    void Append(const void* bytes, size_t n);

    const BYTE* Data() const { return m_start.get(); }
    size_t Cursor() const { return m_cursor; }
    // Moves the cursor within what was written; false beyond it.
    bool SetCursor(size_t at);
    size_t BytesLeft() const { return m_left; }
    size_t Capacity() const { return m_cursor + m_left; }
    // The bytes written up to the furthest cursor.
    size_t Size() const { return m_size; }

private:
    std::unique_ptr<BYTE[]> m_start;
    size_t m_cursor = 0;
    size_t m_step;
    size_t m_left = 0;
    size_t m_size = 0;
};
