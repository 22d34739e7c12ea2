#include "support/qvtool/misc/FontDescHolder.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <set>

namespace {

int CALLBACK CollectFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM lParam)
{
    auto* families = reinterpret_cast<std::set<std::pair<CString, int>>*>(lParam);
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
    std::set<std::pair<CString, int>> families;
    HDC dc = ::GetDC(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    ::EnumFontFamiliesExW(dc, &lf, CollectFamily, reinterpret_cast<LPARAM>(&families), 0);
    for (const auto& [name, type] : families) {
        if (!m_fonts.empty() && m_fonts.back().strName == name)
            continue;
        // The face's own metrics say whether it maps its glyphs as a symbol font.
        CFontDesc desc;
        desc.strName = name;
        desc.nFontType = type;
        HFONT font = ::CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, name.GetString());
        HGDIOBJ old = ::SelectObject(dc, font);
        TEXTMETRICW tm{};
        if (::GetTextMetricsW(dc, &tm))
            desc.nCharSet = tm.tmCharSet == SYMBOL_CHARSET ? SYMBOL_CHARSET : ANSI_CHARSET;
        ::SelectObject(dc, old);
        ::DeleteObject(font);
        m_fonts.push_back(desc);
    }
    ::ReleaseDC(nullptr, dc);
}
