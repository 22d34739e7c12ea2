#include "apps/qvcalc/exchange/PastTheSheet.h"

#include "platform/mfcui/LeftOut.h"

#include <string>

void CSPastTheSheet::Report(std::u16string_view path) const
{
    if (m_cells == 0)
        return;
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    std::string count = std::to_string(m_cells);
    for (int at = int(count.size()) - 3; at > 0; at -= 3)
        count.insert(size_t(at), ",");
    qvmfc::ReportContentLeftOut(std::u16string(name) +
                                u" holds cells past the last row (65,536) or column (IV) of a sheet; " +
                                std::u16string(count.begin(), count.end()) +
                                (m_cells == 1 ? u" cell was" : u" cells were") + u" not opened.");
}
