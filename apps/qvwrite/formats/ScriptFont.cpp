#include "apps/qvwrite/formats/ScriptFont.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/CodePage.h"
#include "support/qvshare/shell/Shell.h"

#include <memory>
#include <stdexcept>

namespace {

// One reference context, kept for the process.
HDC ReferenceContext()
{
    static HDC ic = [] {
        HDC dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
        if (dc)
            SetMapMode(dc, MM_LOMETRIC);
        return dc;
    }();
    return ic;
}

struct Query {
    BYTE charset;
    const std::u16string* face;
    bool exactName;
    bool found = false;
};

int CALLBACK Found(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp)
{
    auto* q = reinterpret_cast<Query*>(lp);
    if (q->exactName ? std::u16string_view(lf->lfFaceName) == *q->face : lf->lfCharSet == q->charset) {
        q->found = true;
        return 0;
    }
    return 1;
}

bool Enumerate(const std::u16string& face, INT charset, bool exactName)
{
    if (face.empty() || face.size() >= LF_FACESIZE)
        return false;
    LOGFONTW lf{};
    lf.lfCharSet = BYTE(charset);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    Query q{BYTE(charset), &face, exactName};
    EnumFontFamiliesExW(ReferenceContext(), &lf, Found, reinterpret_cast<LPARAM>(&q), 0);
    return q.found;
}

std::unique_ptr<ScriptFont>& EuropeanSlot()
{
    static std::unique_ptr<ScriptFont> european;
    return european;
}

// The default ANSI code page of a locale, for the East Asian locales that decide a record.
UINT DefaultAnsiCodePage(LCID lcid)
{
    switch (lcid & 0x3FF) {
    case 0x11: return 932; // Japanese
    case 0x12: return 949; // Korean
    case 0x04: return (lcid & 0xFFFF) == 0x0804 || (lcid & 0xFFFF) == 0x1004 ? 936 : 950;
    default: return 1252;
    }
}

} // namespace

ScriptFont::ScriptFont(std::u16string script, std::vector<std::u16string> fonts, INT charset)
    : m_strScript(std::move(script)), m_fonts(std::move(fonts)), m_nCharSet(charset)
{
}

BOOL ScriptFont::HasFontForCharset(const std::u16string& face) const { return Enumerate(face, m_nCharSet, false); }

BOOL ScriptFont::IsFontInstalled(const std::u16string& face) const { return Enumerate(face, m_nCharSet, true); }

std::u16string ScriptFont::PickInstalledFont() const
{
    if (m_fonts.empty())
        throw std::invalid_argument("script font record without candidates");
    for (const std::u16string& f : m_fonts)
        if (IsFontInstalled(f))
            return f;
    return m_fonts.front();
}

ScriptFont& ScriptFont::ChineseGB2312()
{
    static ScriptFont r(u"Chinese GB2312", {u"SimSun", u"\u5B8B\u4F53"}, GB2312_CHARSET);
    return r;
}

ScriptFont& ScriptFont::ChineseBig5()
{
    static ScriptFont r(u"Chinese BIG5", {u"PMingLiU", u"\u65B0\u7D30\u660E\u9AD4"}, CHINESEBIG5_CHARSET);
    return r;
}

ScriptFont& ScriptFont::Japanese()
{
    static ScriptFont r(u"Japanese", {u"MS Mincho"}, SHIFTJIS_CHARSET);
    return r;
}

ScriptFont& ScriptFont::Korean()
{
    static ScriptFont r(u"Korean", {u"Batang", u"\uBC14\uD0D5"}, HANGUL_CHARSET);
    return r;
}

ScriptFont* ScriptFont::European() { return EuropeanSlot().get(); }

void ScriptFont::MakeEuropean()
{
    EuropeanSlot() = std::make_unique<ScriptFont>(u"European", std::vector<std::u16string>{CWOptions::Get().m_strDefaultFont},
                                                  ANSI_CHARSET);
}

void ScriptFont::ResetForTesting()
{
    for (ScriptFont* r : {&ChineseGB2312(), &ChineseBig5(), &Japanese(), &Korean()})
        r->m_strFont.clear();
    EuropeanSlot().reset();
}

std::u16string GetDefaultEastAsianFont()
{
    CHARSETINFO ci{};
    INT charset = 0;
    if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t(DefaultAnsiCodePage(CurrentLocaleID))), &ci,
                             TCI_SRCCODEPAGE))
        charset = INT(ci.ciCharset);
    for (ScriptFont* r : {&ScriptFont::ChineseBig5(), &ScriptFont::ChineseGB2312(), &ScriptFont::Korean()})
        if (r->m_nCharSet == charset)
            return r->PickInstalledFont();
    return ScriptFont::Japanese().PickInstalledFont();
}

BOOL IsEastAsianChar(char16_t c)
{
    static constexpr std::pair<char16_t, char16_t> kRanges[] = {
        {0x1100, 0x11FF}, {0x2E80, 0x2EFF}, {0x2F00, 0x2FDF}, {0x2FF0, 0x2FFF}, {0x3000, 0x303F}, {0x3040, 0x309F},
        {0x30A0, 0x30FF}, {0x3130, 0x318F}, {0x3190, 0x319F}, {0x31F0, 0x31FF}, {0x3200, 0x32FF}, {0x3300, 0x33FF},
        {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}};
    for (auto [lo, hi] : kRanges)
        if (c >= lo && c <= hi)
            return TRUE;
    return FALSE;
}
