// CFontDescHolder: the installed font families, read once per process (on first use) and kept
// to its end, each with its character set (SYMBOL_CHARSET for a face with a symbol character
// map) and kind, sorted by name. The font galleries and combo boxes list them.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <vector>

struct CFontDesc {
    CString strName;
    BYTE nCharSet = 0;   // ANSI_CHARSET, or SYMBOL_CHARSET
    int nFontType = 0;   // TRUETYPE_FONTTYPE for scalable faces
};

class CFontDescHolder {
public:
    static CFontDescHolder* PASCAL GetInstance();
    const std::vector<CFontDesc>& GetFonts() const { return m_fonts; }

private:
    CFontDescHolder();
    std::vector<CFontDesc> m_fonts;
};
