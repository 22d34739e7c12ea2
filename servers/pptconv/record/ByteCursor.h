// Little-endian fields read one by one from a span. A read past the end yields 0 (or an empty
// span) and sets a sticky error that the caller checks once when it is done.
#pragma once

#include "platform/win/WinDef.h"

#include <cstddef>
#include <span>

namespace pptconv {

class ByteCursor {
public:
    explicit ByteCursor(std::span<const BYTE> bytes) : m_bytes(bytes) {}

    BYTE U8();
    WORD U16();
    DWORD U32();
    INT I32() { return static_cast<INT>(U32()); }
    SHORT I16() { return static_cast<SHORT>(U16()); }
    // n bytes as a view; empty and the error set when fewer remain.
    std::span<const BYTE> Bytes(size_t n);
    void Skip(size_t n) { (void)Bytes(n); }
    // Overflow-safe: true when count items of size bytes each fit in what remains.
    bool Fits(size_t count, size_t size) const { return size == 0 || count <= Remaining() / size; }

    size_t Offset() const { return m_pos; }
    size_t Remaining() const { return m_bytes.size() - m_pos; }
    bool Failed() const { return m_failed; }
    std::span<const BYTE> Rest() const { return m_bytes.subspan(m_pos); }

private:
    std::span<const BYTE> m_bytes;
    size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace pptconv
