#include "apps/qvwrite/formats/ScriptFontSwitcher.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/formats/ScriptFont.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/user/Display.h"
#include "platform/win/CodePage.h"
#include "platform/win/WString.h"

namespace {

ScriptFont* EuropeanRecord()
{
    if (!ScriptFont::European())
        ScriptFont::MakeEuropean();
    return ScriptFont::European();
}

} // namespace

UINT AnsiCodePageOfLanguage(WORD lang)
{
    switch (lang & 0x3FF) {
    case 0x11: return 932;
    case 0x12: return 949;
    case 0x04: return lang == 0x0804 || lang == 0x1004 ? 936 : 950;
    case 0x19: case 0x22: case 0x23: return 1251;
    case 0x08: return 1253;
    case 0x1F: return 1254;
    case 0x0D: return 1255;
    case 0x01: return 1256;
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1A: case 0x1B: case 0x24: return 1250;
    default: return 1252;
    }
}

ScriptFontSwitcher::ScriptFontSwitcher(CTextBody* body) : m_pBody(body), m_pScript(ScriptFont::European()) {}

void ScriptFontSwitcher::SetInputLanguage(INT langId, INT charset)
{
    if (charset == m_nCharSet && m_pScript)
        return;
    m_nLangId = langId;
    m_nCharSet = charset;
    m_pScript = EuropeanRecord();
    for (ScriptFont* r : {&ScriptFont::Japanese(), &ScriptFont::ChineseBig5(), &ScriptFont::ChineseGB2312(),
                          &ScriptFont::Korean()})
        if (r->m_nCharSet == charset)
            m_pScript = r;
}

void ScriptFontSwitcher::SetInputLanguageAndApply(INT langId, BYTE charset)
{
    SetInputLanguage(langId, charset);
    ApplyScriptFont();
}

void ScriptFontSwitcher::SetInputLanguageIfChanged(INT charset, INT langId)
{
    ScriptFont* before = m_pScript;
    SetInputLanguage(langId, charset);
    if (m_pScript != before)
        ApplyScriptFont();
}

void ScriptFontSwitcher::SyncWithKeyboard()
{
    const WORD lang = LOWORD(reinterpret_cast<ULONG_PTR>(GetKeyboardLayout(0)));
    CHARSETINFO ci{};
    if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t(AnsiCodePageOfLanguage(lang))), &ci, TCI_SRCCODEPAGE))
        SetInputLanguage(lang, INT(ci.ciCharset));
    ApplyScriptFont();
}

void ScriptFontSwitcher::ApplyScriptFont()
{
    if (!m_pScript)
        m_pScript = EuropeanRecord();
    if (!m_pScript || !m_pBody)
        return;
    std::u16string& face = m_pScript->m_strFont;
    if (face.empty()) {
        const CWOptions& opt = CWOptions::Get();
        const std::u16string wanted = m_pScript == ScriptFont::European() ? opt.m_strDefaultFont : opt.m_strDefAsianFont;
        face = !wanted.empty() && m_pScript->HasFontForCharset(wanted) ? wanted : m_pScript->PickInstalledFont();
    }
    if (face.empty())
        return;
    int start = 0, end = 0;
    m_pBody->GetCommandRange(start, end);
    if (start < 0 || end < 0)
        start = end = 0;
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle format;
    m_pBody->GetRangeFontStyle(start, end, style, named, format);
    format.SetFaceName(face.c_str());
    format.SetCharSet(BYTE(m_pScript->m_nCharSet));
    m_pBody->SetPendingFontStyle(format, TRUE);
}

void ScriptFontSwitcher::OnCharTyped(int c)
{
    if (!m_pBody)
        return;
    auto caretFace = [&] {
        SHORT style = 0;
        BYTE named = 0;
        GFontStyle f;
        m_pBody->GetRangeFontStyle(m_pBody->caretPos, m_pBody->caretPos, style, named, f);
        return std::u16string(f.m_szFaceName);
    };
    if (c != -1 && !IsEastAsianChar(char16_t(c))) {
        SetInputLanguageIfChanged(0, 0);
        ScriptFont* european = EuropeanRecord();
        const std::u16string face = caretFace();
        if (european && lstrcmpiW(face.c_str(), european->m_strFont.c_str()) != 0)
            european->m_strFont = face;
        return;
    }
    if (!m_pScript)
        m_pScript = EuropeanRecord();
    const std::u16string face = caretFace();
    if (m_pScript && lstrcmpiW(face.c_str(), m_pScript->m_strFont.c_str()) != 0) {
        if (m_pScript->HasFontForCharset(face))
            m_pScript->m_strFont = face;
        else
            ApplyScriptFont();
    }
}

void ScriptFontSwitcher::ApplyDefaultEastAsianFont(int start, int end)
{
    if (!m_pBody)
        return;
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle format;
    m_pBody->GetRangeFontStyle(start, end, style, named, format);
    format.SetFaceName(CWOptions::Get().m_strDefAsianFont.c_str());
    m_pBody->ApplyFontStyle(start, end, format);
}
