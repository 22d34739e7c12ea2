// Cells a file holds past a sheet's last row (65,536) or column (IV), which the sheet cannot
// take: an import counts them as it passes them over and names them once it ends, so that the
// open says what it left out.
#pragma once

#include <string>
#include <string_view>

// A count as the messages write it, grouped by thousands: 4,464.
std::u16string CSGroupedCount(long long n);

class CSPastTheSheet {
public:
    void Count() { ++m_cells; }
    long long Cells() const { return m_cells; }
    // One line through the open's report of what it left out; nothing when none was passed over.
    void Report(std::u16string_view path) const;

private:
    long long m_cells = 0;
};
