#include "libs/qvcore/doc/LinkTargets.h"

#include <algorithm>
#include <utility>

void CQVLinkTargets::Remember(std::u16string_view kind, std::u16string_view held, std::u16string_view target)
{
    if (held.empty() || target.empty())
        return;
    m_targets[{std::u16string(kind), std::u16string(held)}] = std::u16string(target);
    if (!Kept(kind, target))
        m_kept.emplace_back(kind, target);
}

const std::u16string* CQVLinkTargets::AsRead(std::u16string_view kind, std::u16string_view held) const
{
    const auto it = m_targets.find({std::u16string(kind), std::u16string(held)});
    return it == m_targets.end() ? nullptr : &it->second;
}

bool CQVLinkTargets::Kept(std::u16string_view kind, std::u16string_view target) const
{
    return std::any_of(m_kept.begin(), m_kept.end(),
                       [&](const auto& k) { return k.first == kind && k.second == target; });
}

void CQVLinkTargets::LeftOut(std::u16string_view what, std::u16string_view target)
{
    std::u16string line(what);
    line += u": ";
    line += target;
    if (std::find(m_leftOut.begin(), m_leftOut.end(), line) == m_leftOut.end())
        m_leftOut.push_back(std::move(line));
}

void CQVLinkTargets::Clear()
{
    m_targets.clear();
    m_kept.clear();
    m_leftOut.clear();
}

std::u16string CQVLinkTargets::KindName(std::u16string_view type)
{
    static constexpr std::pair<std::u16string_view, std::u16string_view> kNames[] = {
        {u"hyperlink", u"a hyperlink"},
        {u"oleObject", u"a linked object"},
        {u"image", u"a linked picture"},
        {u"subDocument", u"a sub-document"},
        {u"attachedTemplate", u"the attached template"},
        {u"mailMergeSource", u"a mail merge data source"},
        {u"mailMergeHeaderSource", u"a mail merge header source"},
        {u"frame", u"a linked frame's page"},
        {u"video", u"a linked video"},
        {u"audio", u"a linked sound"},
        {u"media", u"a linked media file"},
        {u"package", u"a linked package"},
        {u"externalLinkPath", u"a linked workbook"},
    };
    for (const auto& [key, name] : kNames)
        if (type == key)
            return std::u16string(name);
    return u"a link of type " + std::u16string(type);
}
