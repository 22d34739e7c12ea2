// Property exchange of ActiveX controls: one DoPropExchange serves loading, saving and
// resetting to defaults. The stream form is the properties' values one after another in the
// order of the exchange, little-endian with explicit widths:
//   version      u32
//   BOOL         u8 (0 or 1)            long, OLE_COLOR   i32 / u32
//   short        i16                    text              u32 count of UTF-16 units, the units
//   font         u8 present; then the name (as text), i64 size in currency units, i16 weight,
//                i16 character set, u8 flags (1 italic, 2 underline, 4 strike-out)
//   blob         u32 count n, then n bytes
// A load that meets the end of the bytes or a value out of bounds stops; what was not read keeps
// its default and the load reports the failure.
#pragma once

#include "platform/com/OleFont.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CFontHolder;
class COleControl;

class CPropExchange {
public:
    enum Mode { load, save, reset };
    virtual ~CPropExchange();

    BOOL IsLoading() const { return m_mode != save; }
    Mode GetMode() const { return m_mode; }
    // The version of the stored properties (of a load: what the bytes said).
    DWORD GetVersion() const { return m_dwVersion; }
    // FALSE once a load failed; later exchanges then give defaults.
    BOOL IsSound() const { return !m_bFailed; }

    BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert);
    // The value of the given VARTYPE (VT_BOOL as BOOL, VT_I2, VT_I4, VT_UI4, VT_BSTR as CString).
    BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault);
    // A global block that starts with its u32 byte count (the count's own four bytes not
    // counted); a null block stores count 0. On load the caller's block is replaced.
    BOOL ExchangeBlobProp(LPCTSTR pszPropName, HGLOBAL* phBlob, HGLOBAL hBlobDefault);
    BOOL ExchangeFontProp(LPCTSTR pszPropName, CFontHolder& font, const FONTDESC* pFontDesc, LPFONTDISP pFontDispAmbient);

    // The bytes a save wrote.
    const std::vector<BYTE>& Bytes() const { return m_out; }

    static std::unique_ptr<CPropExchange> ForLoad(std::span<const BYTE> bytes);
    static std::unique_ptr<CPropExchange> ForSave();
    static std::unique_ptr<CPropExchange> ForReset();

private:
    explicit CPropExchange(Mode mode) : m_mode(mode) {}
    bool Need(size_t n);
    uint64_t ReadLE(size_t n);
    void WriteLE(uint64_t v, size_t n);
    bool ReadText(CString& text);
    void WriteText(const CString& text);

    Mode m_mode;
    DWORD m_dwVersion = 0;
    BOOL m_bFailed = FALSE;
    std::span<const BYTE> m_in;
    size_t m_pos = 0;
    std::vector<BYTE> m_out;
};

BOOL AFXAPI PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault);
BOOL AFXAPI PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, SHORT& sValue, SHORT sDefault);
BOOL AFXAPI PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, LONG& lValue, LONG lDefault);
BOOL AFXAPI PX_Color(CPropExchange* pPX, LPCTSTR pszPropName, DWORD& clrValue, DWORD clrDefault);
BOOL AFXAPI PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, const CString& strDefault);
BOOL AFXAPI PX_Font(CPropExchange* pPX, LPCTSTR pszPropName, CFontHolder& font, const FONTDESC* pFontDesc = nullptr,
                    LPFONTDISP pFontDispAmbient = nullptr);
BOOL AFXAPI PX_Blob(CPropExchange* pPX, LPCTSTR pszPropName, HGLOBAL& hBlob, HGLOBAL hBlobDefault = nullptr);
