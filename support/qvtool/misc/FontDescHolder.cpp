#include "support/qvtool/misc/FontDescHolder.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <set>

namespace {

// By name, then type. A pair of a string and an int compared by std::pair would order the
// strings by where their text lies (C++20 compares pairs three ways, and a string compares so only
// through its conversion to a pointer), not by the text.
struct ByNameThenType {
    bool operator()(const std::pair<CString, int>& a, const std::pair<CString, int>& b) const
    {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};
using Families = std::set<std::pair<CString, int>, ByNameThenType>;

int CALLBACK CollectFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM lParam)
{
    auto* families = reinterpret_cast<Families*>(lParam);
    if (lf->lfFaceName[0] != u'@') // vertical forms
        families->insert({CString(lf->lfFaceName), int(type)});
    return 1;
}

} // namespace

CFontDescHolder* PASCAL CFontDescHolder::GetInstance()
{
    static CFontDescHolder holder;
    return &holder;
}

CFontDescHolder::CFontDescHolder()
{
    Families families;
    HDC dc = ::GetDC(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    ::EnumFontFamiliesExW(dc, &lf, CollectFamily, reinterpret_cast<LPARAM>(&families), 0);
    for (const auto& [name, type] : families) {
        if (!m_fonts.empty() && m_fonts.back().strName == name)
            continue;
        CFontDesc desc;
        desc.strName = name;
        desc.nFontType = type;
        m_fonts.push_back(desc);
    }
    ::ReleaseDC(nullptr, dc);
    m_charSets.assign(m_fonts.size(), -1);
}

BYTE CFontDescHolder::GetCharSet(const CString& strFaceName) const
{
    const auto it = std::lower_bound(m_fonts.begin(), m_fonts.end(), strFaceName,
                                     [](const CFontDesc& d, const CString& name) { return d.strName < name; });
    if (it == m_fonts.end() || it->strName != strFaceName)
        return ANSI_CHARSET;
    signed char& set = m_charSets[size_t(it - m_fonts.begin())];
    if (set < 0) {
        // The face's own metrics say whether it maps its glyphs as a symbol font.
        HDC dc = ::GetDC(nullptr);
        HFONT font = ::CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, strFaceName.GetString());
        HGDIOBJ old = ::SelectObject(dc, font);
        TEXTMETRICW tm{};
        set = ::GetTextMetricsW(dc, &tm) && tm.tmCharSet == SYMBOL_CHARSET ? SYMBOL_CHARSET : ANSI_CHARSET;
        ::SelectObject(dc, old);
        ::DeleteObject(font);
        ::ReleaseDC(nullptr, dc);
    }
    return BYTE(set);
}
