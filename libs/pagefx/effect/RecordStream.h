// Record framing of the effect formats: a writer that patches a record's length after its
// body, and a cursor over a record body whose reads past the end yield 0 and set an error.
#pragma once

#include "platform/mfc/File.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pagefx {

class RecordWriter {
public:
    explicit RecordWriter(CFile& file) : m_file(file) {}

    // Writes the first word and a placeholder for the length of what follows.
    void Begin(DWORD tag)
    {
        Int(int32_t(tag));
        m_start.push_back(m_file.GetPosition());
        Int(0);
    }
    // Writes the number of bytes after the innermost placeholder into it; returns that count.
    DWORD End()
    {
        ULONGLONG start = m_start.back();
        m_start.pop_back();
        ULONGLONG end = m_file.GetPosition();
        DWORD length = DWORD(end - start - 4);
        m_file.Seek(LONGLONG(start), CFile::begin);
        Int(int32_t(length));
        m_file.Seek(LONGLONG(end), CFile::begin);
        return length;
    }
    void Int(int32_t v)
    {
        const BYTE b[4] = {BYTE(v), BYTE(uint32_t(v) >> 8), BYTE(uint32_t(v) >> 16), BYTE(uint32_t(v) >> 24)};
        m_file.Write(b, 4);
    }
    void Word(WORD v)
    {
        const BYTE b[2] = {BYTE(v), BYTE(v >> 8)};
        m_file.Write(b, 2);
    }
    void Bytes(const BYTE* p, UINT n) { m_file.Write(p, n); }

private:
    CFile& m_file;
    std::vector<ULONGLONG> m_start;
};

class RecordReader {
public:
    explicit RecordReader(std::span<const BYTE> body) : m_body(body) {}

    int32_t Int()
    {
        if (!Take(4))
            return 0;
        const BYTE* p = m_body.data() + m_pos - 4;
        return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    WORD Word()
    {
        if (!Take(2))
            return 0;
        const BYTE* p = m_body.data() + m_pos - 2;
        return WORD(p[0] | p[1] << 8);
    }
    BYTE Byte() { return Take(1) ? m_body[m_pos - 1] : 0; }
    bool Ok() const { return !m_failed; }
    size_t Remaining() const { return m_body.size() - m_pos; }

private:
    bool Take(size_t n)
    {
        if (m_failed || m_body.size() - m_pos < n) {
            m_failed = true;
            return false;
        }
        m_pos += n;
        return true;
    }

    std::span<const BYTE> m_body;
    size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace pagefx
