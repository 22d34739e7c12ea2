#include "apps/qvcalc/exchange/PastTheSheet.h"

#include "platform/mfcui/LeftOut.h"

#include <string>

std::u16string CSGroupedCount(long long n)
{
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::u16string text;
    if (n < 0)
        text += u'-';
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += u',';
        text += char16_t(digits[i]);
    }
    return text;
}

void CSPastTheSheet::Report(std::u16string_view path) const
{
    if (m_cells == 0)
        return;
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    qvmfc::ReportContentLeftOut(std::u16string(name) +
                                u" holds cells past the last row (65,536) or column (IV) of a sheet; " +
                                CSGroupedCount(m_cells) +
                                (m_cells == 1 ? u" cell was" : u" cells were") + u" not opened.");
}
