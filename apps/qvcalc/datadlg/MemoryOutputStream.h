// qvmemostream: a growable in-memory output stream (one owned heap buffer, a write position and
// the free space behind it) that grows in whole steps and never shrinks; qvmemeshostream is the
// exchange writers' form with a step of 4096.
#pragma once

#include "platform/win/WinDef.h"

#include <cstddef>

class qvmemostream {
public:
    explicit qvmemostream(size_t step);
    virtual ~qvmemostream();
    qvmemostream(const qvmemostream&) = delete;
    qvmemostream& operator=(const qvmemostream&) = delete;

    // A fresh buffer of the size (the old one is freed); the framework's memory exception when
    // it cannot be had.
    void Allocate(size_t size);
    // Grows by the smallest whole number of steps covering the missing bytes (one step at
    // least); false, the stream unchanged, when the memory cannot be had.
    bool Grow(size_t missing);
    // Grows first when the free space is short (the memory exception when it cannot, nothing
    // written), then copies the bytes.
    void Write(const void* bytes, size_t length);
    void WriteU16(WORD v);
    void WriteU32(DWORD v);

    const BYTE* Data() const { return m_buffer; }
    size_t Size() const { return m_buffer ? size_t(m_write - m_buffer) : 0; }
    size_t FreeSpace() const { return m_free; }
    size_t Capacity() const { return Size() + m_free; }
    static size_t GrowthFor(size_t missing, size_t step);
    // The next growths fail (a test of the failure path); 0 restores.
    static void FailGrowthForTesting(int count);

private:
    BYTE* m_buffer = nullptr;
    BYTE* m_write = nullptr;
    size_t m_step;
    size_t m_free = 0;
};

class qvmemeshostream : public qvmemostream {
public:
    qvmemeshostream() : qvmemostream(4096) {}
    ~qvmemeshostream() override;
};
