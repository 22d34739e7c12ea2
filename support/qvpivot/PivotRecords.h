// Record framing of the engine's stored data: u16 instance << 4 | version, u16 type, u32 length,
// then the body. Writers nest records; readers carve each body once and read fields through a
// cursor whose reads past the end give 0 and set a sticky error.
#pragma once

#include "support/qvpivot/PivotString.h"
#include "platform/win/WinDef.h"

#include <optional>
#include <span>
#include <vector>

namespace orvanta::pivot {

class PivotRecordWriter {
public:
    explicit PivotRecordWriter(std::vector<BYTE>& out) : m_out(out) {}
    void open(WORD type, int instance = 0, int version = 1);
    void close();
    void u32(DWORD v);
    void f64(double v);
    void text(const types::CString& s);
    void stringRecord(WORD type, const types::CString& s, int instance = 0);

private:
    std::vector<BYTE>& m_out;
    std::vector<size_t> m_open;
};

struct PivotRecord {
    WORD type = 0;
    int instance = 0;
    int version = 0;
    size_t offset = 0; // of the header in the whole input
    std::span<const BYTE> body;
};

// Walks the records of one level.
class PivotRecordReader {
public:
    PivotRecordReader(std::span<const BYTE> bytes, size_t base = 0) : m_bytes(bytes), m_base(base) {}
    bool atEnd() const { return m_at >= m_bytes.size(); }
    // The next record; none (and a set error) when its header or body runs past the end.
    std::optional<PivotRecord> next();
    bool failed() const { return m_failed; }
    size_t offset() const { return m_base + m_at; }

private:
    std::span<const BYTE> m_bytes;
    size_t m_base;
    size_t m_at = 0;
    bool m_failed = false;
};

class PivotCursor {
public:
    explicit PivotCursor(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    DWORD u32();
    double f64();
    // n UTF-16 units; n is checked against the bytes left first.
    types::CString text(size_t units);
    types::CString rest(); // the remaining bytes as UTF-16 units
    size_t remaining() const { return m_bytes.size() - m_at; }
    bool failed() const { return m_failed; }

private:
    std::span<const BYTE> m_bytes;
    size_t m_at = 0;
    bool m_failed = false;
};

} // namespace orvanta::pivot
