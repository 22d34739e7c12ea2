// Changes every slide must follow (a new page size), queued and applied lazily by each slide
// when it is next used.
#pragma once

#include "apps/qvshow/doc/RefCount.h"
#include "apps/qvshow/doc/Settings.h"

#include <vector>

// Maps the old slide rectangle onto the new one (code 257).
struct CPUpdateData_Matrix {
    CPRectF from;
    CPRectF to;
    float ScaleX() const { return from.right > from.left ? (to.right - to.left) / (from.right - from.left) : 1.f; }
    float ScaleY() const { return from.bottom > from.top ? (to.bottom - to.top) / (from.bottom - from.top) : 1.f; }
};

class CPUpdateCommand final : public CPRefCount {
public:
    // Bit 0 slides, bit 1 masters.
    CPUpdateCommand(int pending, int flags) : m_pending(pending), m_flags(flags) {}
    ~CPUpdateCommand() override;
    int Flags() const { return m_flags; }
    int Pending() const { return m_pending; }
    void Applied()
    {
        if (m_pending > 0)
            --m_pending;
    }
    void SetMatrix(const CPUpdateData_Matrix& m)
    {
        m_code = 257;
        m_matrix = m;
    }
    int DataCode() const { return m_code; }
    const CPUpdateData_Matrix& Matrix() const { return m_matrix; }

private:
    int m_pending;
    int m_flags;
    int m_code = 0;
    CPUpdateData_Matrix m_matrix{};
};

class CPUpdateCommandBlock {
public:
    ~CPUpdateCommandBlock();
    void Queue(CPUpdateCommand* command) { m_commands.push_back(command); }
    int Count() const { return int(m_commands.size()); }
    CPUpdateCommand* At(int i) const { return unsigned(i) < m_commands.size() ? m_commands[size_t(i)] : nullptr; }

private:
    std::vector<CPUpdateCommand*> m_commands; // one reference each
};
