// CXEnumFont: the installed font families (through fontconfig), each a CXFontItem with its
// face name, kind and character set, and the list of standard TrueType sizes.
#pragma once

#include "platform/mfc/Array.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <memory>
#include <vector>

class CDC;

#define RASTER_FONTTYPE_X 0x0001
#define TRUETYPE_FONTTYPE_X 0x0004

class CXFontItem {
public:
    CXFontItem(const CString& face, int type, BYTE charset) : m_strFace(face), m_nType(type), m_nCharSet(charset) {}
    CString GetFaceName() const { return m_strFace; }
    // TRUETYPE_FONTTYPE (4) for scalable faces, RASTER_FONTTYPE (1) for bitmap faces.
    int GetFontType() const { return m_nType; }
    BOOL IsRasterFont() const { return (m_nType & RASTER_FONTTYPE_X) != 0; }
    // SYMBOL_CHARSET (2) for faces without Latin letters, else ANSI_CHARSET.
    BYTE GetCharSet() const { return m_nCharSet; }
    // A raster face's sizes in points (empty for scalable faces).
    const std::vector<int>& GetSizes() const { return m_sizes; }
    std::vector<int>& Sizes() { return m_sizes; }

private:
    CString m_strFace;
    int m_nType;
    BYTE m_nCharSet;
    std::vector<int> m_sizes;
};

class CXEnumFont {
public:
    // The device and the flag are kept; every installed family is listed.
    explicit CXEnumFont(CDC* pDC = nullptr, int nFlag = 0);
    virtual ~CXEnumFont();
    CXEnumFont(const CXEnumFont&) = delete;
    CXEnumFont& operator=(const CXEnumFont&) = delete;

    // Reads the families (sorted by name, each once); their number.
    int CacheFontItems();
    int GetCount() const { return int(m_items.size()); }
    // Null for a bad index.
    CXFontItem* GetAt(int nIndex) const;
    // The face of the name (any case) in the character set (255: any); null when none.
    CXFontItem* GetFontByName(LPCTSTR lpszFace, BYTE nCharSet = 255) const;
    int FindFontIndex(LPCTSTR lpszFace) const;

    // The standard TrueType sizes in points, ascending.
    static CUIntArray m_TrueTypeFontSizes;
    static const CUIntArray& GetTrueTypeFontSizes();

private:
    CDC* m_pDC;
    int m_nFlag;
    std::vector<std::unique_ptr<CXFontItem>> m_items;
};
