#include "libs/inmsg/system/ResourceCenterData.h"

#include "libs/inmsg/util/FolderUtil.h"
#include "libs/inmsg/util/XmlText.h"
#include "libs/inmsg/xml/MsgXml.h"

#include <vector>

using namespace MRVMCX;

namespace {

std::u16string Trim(const std::u16string& text)
{
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::vector<std::u16string> Split(const std::u16string& text)
{
    std::vector<std::u16string> pieces;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find(u'|', start);
        pieces.push_back(text.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start));
        if (bar == std::u16string::npos)
            return pieces;
        start = bar + 1;
    }
}

} // namespace

CResourceCenterData::CResourceCenterData() = default;
CResourceCenterData::~CResourceCenterData() = default;

bool CResourceCenterData::LoadFromFile(const std::u16string& path)
{
    if (!FileExists(path.c_str()))
        return false;
    DocumentPtr doc;
    if (!LoadXMLFile(path, doc).IsOk())
        return false;
    for (const NodePtr& data : SelectAll(doc, u"/rc_datas/rc_data")) {
        const std::u16string name = SelectNodeText(data, u"@name");
        if (!name.empty())
            m_values[name] = SelectNodeText(data, u"@value");
    }
    return true;
}

void CResourceCenterData::ParseAssignments(const std::u16string& text)
{
    if (text.empty())
        return;
    if (text.find(u'=') != std::u16string::npos) {
        for (const std::u16string& piece : Split(text)) {
            const size_t eq = piece.find(u'=');
            if (piece.empty() || eq == std::u16string::npos || eq == 0)
                continue;
            std::u16string value = piece.substr(eq + 1);
            if (!value.empty() && value.front() == u'"' && value.back() == u'"')
                value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::u16string();
            m_values[piece.substr(0, eq)] = value;
        }
        return;
    }
    const std::vector<std::u16string> fields = Split(text);
    const char16_t* names[3] = {u"subtypelevel1", u"subtypelevel2", u"msgid"};
    for (size_t i = 0; i < 3 && i < fields.size(); ++i) {
        const std::u16string value = Trim(fields[i]);
        if (!value.empty())
            m_values[names[i]] = value;
    }
}

std::u16string CResourceCenterData::GetValue(const std::u16string& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? std::u16string() : it->second;
}

std::u16string CResourceCenterData::ToXml() const
{
    std::u16string items;
    for (const auto& [name, value] : m_values)
        items += u"<rc_data name=\"" + EscapeXml(name) + u"\" value=\"" + EscapeXml(value) + u"\" />";
    return u"<rc_datas>" + items + u"</rc_datas>";
}
