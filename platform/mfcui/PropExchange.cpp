#include "platform/mfcui/PropExchange.h"

#include "platform/com/OleAuto.h"
#include "platform/mfcui/FontHolder.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

CPropExchange::~CPropExchange() = default;

std::unique_ptr<CPropExchange> CPropExchange::ForLoad(std::span<const BYTE> bytes)
{
    std::unique_ptr<CPropExchange> px(new CPropExchange(load));
    px->m_in = bytes;
    return px;
}

std::unique_ptr<CPropExchange> CPropExchange::ForSave() { return std::unique_ptr<CPropExchange>(new CPropExchange(save)); }

std::unique_ptr<CPropExchange> CPropExchange::ForReset()
{
    return std::unique_ptr<CPropExchange>(new CPropExchange(reset));
}

bool CPropExchange::Need(size_t n)
{
    if (m_bFailed || n > m_in.size() - m_pos) {
        m_bFailed = TRUE;
        return false;
    }
    return true;
}

uint64_t CPropExchange::ReadLE(size_t n)
{
    if (!Need(n))
        return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v |= uint64_t(m_in[m_pos + i]) << (8 * i);
    m_pos += n;
    return v;
}

void CPropExchange::WriteLE(uint64_t v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        m_out.push_back(BYTE(v >> (8 * i)));
}

bool CPropExchange::ReadText(CString& text)
{
    uint64_t count = ReadLE(4);
    if (m_bFailed || count > (m_in.size() - m_pos) / 2) {
        m_bFailed = TRUE;
        return false;
    }
    std::u16string units(size_t(count), u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(ReadLE(2));
    text = CString(units.c_str(), int(units.size()));
    return true;
}

void CPropExchange::WriteText(const CString& text)
{
    int n = text.GetLength();
    WriteLE(uint32_t(n), 4);
    for (int i = 0; i < n; ++i)
        WriteLE(uint16_t(text[i]), 2);
}

BOOL CPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL)
{
    switch (m_mode) {
    case save:
        WriteLE(dwVersionDefault, 4);
        m_dwVersion = dwVersionDefault;
        break;
    case load: {
        DWORD v = DWORD(ReadLE(4));
        m_dwVersion = m_bFailed ? dwVersionDefault : v;
        break;
    }
    case reset:
        m_dwVersion = dwVersionDefault;
        break;
    }
    dwVersionLoaded = m_dwVersion;
    return !m_bFailed;
}

BOOL CPropExchange::ExchangeProp(LPCTSTR, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    const size_t width = vtProp == VT_BOOL ? 1 : vtProp == VT_I2 ? 2 : 4;
    if (m_mode == save) {
        switch (vtProp) {
        case VT_BOOL: WriteLE(*static_cast<BOOL*>(pvProp) ? 1 : 0, 1); break;
        case VT_I2: WriteLE(uint16_t(*static_cast<SHORT*>(pvProp)), 2); break;
        case VT_I4:
        case VT_UI4: WriteLE(*static_cast<uint32_t*>(pvProp), 4); break;
        case VT_BSTR: WriteText(*static_cast<CString*>(pvProp)); break;
        default: return FALSE;
        }
        return TRUE;
    }
    bool haveValue = false;
    if (m_mode == load && !m_bFailed) {
        if (vtProp == VT_BSTR) {
            CString text;
            if (ReadText(text)) {
                *static_cast<CString*>(pvProp) = text;
                haveValue = true;
            }
        } else {
            uint64_t v = ReadLE(width);
            if (!m_bFailed) {
                haveValue = true;
                switch (vtProp) {
                case VT_BOOL: *static_cast<BOOL*>(pvProp) = v != 0; break;
                case VT_I2: *static_cast<SHORT*>(pvProp) = SHORT(uint16_t(v)); break;
                case VT_I4:
                case VT_UI4: *static_cast<uint32_t*>(pvProp) = uint32_t(v); break;
                default: return FALSE;
                }
            }
        }
    }
    if (!haveValue && pvDefault) {
        switch (vtProp) {
        case VT_BOOL: *static_cast<BOOL*>(pvProp) = *static_cast<const BOOL*>(pvDefault); break;
        case VT_I2: *static_cast<SHORT*>(pvProp) = *static_cast<const SHORT*>(pvDefault); break;
        case VT_I4:
        case VT_UI4: *static_cast<uint32_t*>(pvProp) = *static_cast<const uint32_t*>(pvDefault); break;
        case VT_BSTR: *static_cast<CString*>(pvProp) = *static_cast<const CString*>(pvDefault); break;
        default: return FALSE;
        }
    }
    return haveValue || m_mode == reset;
}

BOOL CPropExchange::ExchangeBlobProp(LPCTSTR, HGLOBAL* phBlob, HGLOBAL hBlobDefault)
{
    if (m_mode == save) {
        DWORD count = 0;
        const BYTE* data = nullptr;
        if (*phBlob) {
            data = static_cast<const BYTE*>(GlobalLock(*phBlob));
            SIZE_T size = GlobalSize(*phBlob);
            if (data && size >= 4) {
                count = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
                if (count > size - 4)
                    count = DWORD(size - 4);
            }
        }
        WriteLE(count, 4);
        if (count)
            m_out.insert(m_out.end(), data + 4, data + 4 + count);
        if (*phBlob)
            GlobalUnlock(*phBlob);
        return TRUE;
    }
    HGLOBAL made = nullptr;
    bool haveValue = false;
    if (m_mode == load) {
        uint64_t count = ReadLE(4);
        if (!m_bFailed && Need(size_t(count))) {
            made = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(count) + 4);
            if (!made) {
                m_bFailed = TRUE;
            } else {
                auto* p = static_cast<BYTE*>(GlobalLock(made));
                for (int i = 0; i < 4; ++i)
                    p[i] = BYTE(count >> (8 * i));
                if (count)
                    std::memcpy(p + 4, m_in.data() + m_pos, size_t(count));
                GlobalUnlock(made);
                m_pos += size_t(count);
                haveValue = true;
            }
        }
    }
    if (!haveValue && hBlobDefault) {
        SIZE_T size = GlobalSize(hBlobDefault);
        made = GlobalAlloc(GMEM_MOVEABLE, size);
        if (made) {
            std::memcpy(GlobalLock(made), GlobalLock(hBlobDefault), size);
            GlobalUnlock(made);
            GlobalUnlock(hBlobDefault);
        }
    }
    if (*phBlob)
        GlobalFree(*phBlob);
    *phBlob = made;
    return haveValue || m_mode == reset;
}

BOOL CPropExchange::ExchangeFontProp(LPCTSTR, CFontHolder& font, const FONTDESC* pFontDesc,
                                     LPFONTDISP pFontDispAmbient)
{
    if (m_mode == save) {
        IFont* f = font.m_pFont;
        WriteLE(f ? 1 : 0, 1);
        if (!f)
            return TRUE;
        BSTR name = nullptr;
        CY size{};
        SHORT weight = 400, charset = 0;
        BOOL italic = FALSE, underline = FALSE, strike = FALSE;
        f->get_Name(&name);
        f->get_Size(&size);
        f->get_Weight(&weight);
        f->get_Charset(&charset);
        f->get_Italic(&italic);
        f->get_Underline(&underline);
        f->get_Strikethrough(&strike);
        WriteText(CString(name ? name : u""));
        SysFreeString(name);
        WriteLE(uint64_t(size.int64), 8);
        WriteLE(uint16_t(weight), 2);
        WriteLE(uint16_t(charset), 2);
        WriteLE((italic ? 1 : 0) | (underline ? 2 : 0) | (strike ? 4 : 0), 1);
        return TRUE;
    }
    if (m_mode == load && !m_bFailed) {
        uint64_t present = ReadLE(1);
        CString name;
        if (!m_bFailed && present == 0) {
            font.InitializeFont(pFontDesc, pFontDispAmbient);
            return TRUE;
        }
        if (!m_bFailed && ReadText(name)) {
            int64_t size = int64_t(ReadLE(8));
            SHORT weight = SHORT(uint16_t(ReadLE(2)));
            SHORT charset = SHORT(uint16_t(ReadLE(2)));
            uint64_t flags = ReadLE(1);
            if (!m_bFailed) {
                FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(static_cast<LPCTSTR>(name)), {}, weight, charset,
                              (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
                desc.cySize.int64 = size;
                font.InitializeFont(&desc, nullptr);
                return TRUE;
            }
        }
    }
    font.InitializeFont(pFontDesc, pFontDispAmbient);
    return m_mode == reset;
}

BOOL AFXAPI PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_BOOL, &bValue, &bDefault);
}

BOOL AFXAPI PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, SHORT& sValue, SHORT sDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_I2, &sValue, &sDefault);
}

BOOL AFXAPI PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, LONG& lValue, LONG lDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_I4, &lValue, &lDefault);
}

BOOL AFXAPI PX_Color(CPropExchange* pPX, LPCTSTR pszPropName, DWORD& clrValue, DWORD clrDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_UI4, &clrValue, &clrDefault);
}

BOOL AFXAPI PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, const CString& strDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_BSTR, &strValue, &strDefault);
}

BOOL AFXAPI PX_Font(CPropExchange* pPX, LPCTSTR pszPropName, CFontHolder& font, const FONTDESC* pFontDesc,
                    LPFONTDISP pFontDispAmbient)
{
    return pPX->ExchangeFontProp(pszPropName, font, pFontDesc, pFontDispAmbient);
}

BOOL AFXAPI PX_Blob(CPropExchange* pPX, LPCTSTR pszPropName, HGLOBAL& hBlob, HGLOBAL hBlobDefault)
{
    return pPX->ExchangeBlobProp(pszPropName, &hBlob, hBlobDefault);
}
