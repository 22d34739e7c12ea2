// CFontDescHolder: the installed font families, read once per process (on first use) and kept
// to its end, each with its kind, sorted by name. The font galleries and combo boxes list them.
// A face's character set (SYMBOL_CHARSET for a face with a symbol character map) takes opening
// the face: it is read when first asked for, face by face.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <vector>

struct CFontDesc {
    CString strName;
    int nFontType = 0;   // TRUETYPE_FONTTYPE for scalable faces
};

class CFontDescHolder {
public:
    static CFontDescHolder* PASCAL GetInstance();
    const std::vector<CFontDesc>& GetFonts() const { return m_fonts; }
    // ANSI_CHARSET, or SYMBOL_CHARSET for a face whose metrics say it maps its glyphs as a
    // symbol font; a face not installed is ANSI_CHARSET.
    BYTE GetCharSet(const CString& strFaceName) const;

private:
    CFontDescHolder();
    std::vector<CFontDesc> m_fonts;
    mutable std::vector<signed char> m_charSets; // per font: -1 not read yet, else the set
};
