#include "apps/qvcalc/exchange/NamesLeftOut.h"

#include "apps/qvcalc/exchange/PastTheSheet.h"
#include "platform/mfcui/LeftOut.h"

void CSNamesLeftOut::Add(std::u16string_view name)
{
    if (!name.empty())
        m_names.emplace_back(name);
}

void CSNamesLeftOut::Report(std::u16string_view path) const
{
    if (m_names.empty())
        return;
    constexpr size_t kShown = 5;
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string_view file = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    std::u16string list;
    for (size_t i = 0; i < m_names.size() && i < kShown; ++i)
        list += (i ? u", " : u"") + m_names[i];
    if (m_names.size() > kShown)
        list += u" and " + CSGroupedCount((long long)(m_names.size() - kShown)) + u" more";
    const bool one = m_names.size() == 1;
    qvmfc::ReportContentLeftOut(std::u16string(file) + u" holds " + CSGroupedCount((long long)m_names.size()) +
                                (one ? u" defined name" : u" defined names") +
                                u" the workbook has no place for, of no cell area it can keep (a deleted sheet's, #REF!, "
                                u"a formula, a constant, a macro's, or a second name of one spelling); " +
                                (one ? u"it was" : u"they were") + u" not opened: " + list + u".");
}
