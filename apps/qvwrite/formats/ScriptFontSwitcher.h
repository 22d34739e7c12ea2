// Follows the keyboard's input language and the characters typed in one body, and switches the
// body's typing format to a face of the script in use.
#pragma once

#include "platform/win/WinDef.h"

class CTextBody;
class ScriptFont;

class ScriptFontSwitcher {
public:
    explicit ScriptFontSwitcher(CTextBody* body);

    // Makes the record of the charset (Japanese, Chinese, Korean, else European) the one in force.
    void SetInputLanguage(INT langId, INT charset);

    CTextBody* m_pBody;
    INT m_nLangId = 0;
    INT m_nCharSet = 0;
    // Null while the application has not made the European record.
    ScriptFont* m_pScript;
};
