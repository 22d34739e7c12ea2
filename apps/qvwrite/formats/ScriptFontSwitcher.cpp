#include "apps/qvwrite/formats/ScriptFontSwitcher.h"

#include "apps/qvwrite/formats/ScriptFont.h"

ScriptFontSwitcher::ScriptFontSwitcher(CTextBody* body) : m_pBody(body), m_pScript(ScriptFont::European()) {}

void ScriptFontSwitcher::SetInputLanguage(INT langId, INT charset)
{
    if (charset == m_nCharSet)
        return;
    m_nLangId = langId;
    m_nCharSet = charset;
    m_pScript = ScriptFont::European();
    for (ScriptFont* r : {&ScriptFont::Japanese(), &ScriptFont::ChineseBig5(), &ScriptFont::ChineseGB2312(),
                          &ScriptFont::Korean()})
        if (r->m_nCharSet == charset)
            m_pScript = r;
}
