/*
 * Presents one list level to a conversion filter, translating between the exchange's codes and
 * twips and the level's own kinds and tenths of a millimetre. Setters limit numbers to 16 bits and
 * fold codes the level cannot tell apart, so a getter may return something other than what was
 * set. Fonts travel through the IWTextFontStyle side of a font style object, and GetGLevelStyle
 * hands out the level itself, so changes made through it show up in the getters.
 */
#include "apps/qvwrite/drawing/QVNumberLevelFormat.h"

#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/drawing/QVNumberingStyle.h"
#include "apps/qvwrite/drawing/QVTextFontStyle.h"
#include "platform/com/OleAuto.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <string_view>

namespace {

// Returns a view into the BSTR without copying, valid only while the string lives. A null string
// gives an empty view.
std::u16string_view FirstChars(BSTR value, size_t n)
{
    const size_t length = value ? SysStringLen(value) : 0;
    return std::u16string_view(value ? value : u"", std::min(length, n));
}

// Limits instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
SHORT ToShort(LONG v) { return SHORT(std::clamp<LONG>(v, -32768, 32767)); }

} // namespace

GListLevel CQVNumberLevelFormat::NewLevel()
{
    GListLevel level;
    // The settings below follow Init so that they override whatever it leaves in the level.
    level.Init(0x00B7, GListLevel::BulletKind, 1);
    level.m_font.Reset();
    level.SetPrefix(u"");
    level.SetSuffix(u"");
    level.m_bShowPrevious = 0;
    level.m_nNumberAlign = 0;
    // In tenths of a millimetre, so 6.4 mm; GetDistanceFromBullet converts it to twips.
    level.m_nNumberGap = 64;
    return level;
}

CQVNumberLevelFormat::CQVNumberLevelFormat() : m_level(NewLevel()) {}

CQVNumberLevelFormat::~CQVNumberLevelFormat() = default;

HRESULT WINAPI CQVNumberLevelFormat::UpdateRegistry(BOOL bRegister)
{
    // Registration is left to the numbering style class; this class has no entry of its own.
    return CQVNumberingStyle::UpdateRegistry(bRegister);
}

STDMETHODIMP CQVNumberLevelFormat::Clone(IQVNumberLevelFormat**) { return E_NOTIMPL; }

STDMETHODIMP CQVNumberLevelFormat::GetPrefix(BSTR* pValue)
{
    // A new string that the caller must free with SysFreeString.
    if (pValue)
        *pValue = SysAllocString(m_level.m_szPrefix);
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetSuffix(BSTR* pValue)
{
    if (pValue)
        *pValue = SysAllocString(m_level.m_szSuffix);
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetAlign(LONG* pValue)
{
    // Exchange code for each stored alignment, the inverse of Kinds in SetAlign: code 3 is stored
    // as 1, and 1 reads back as 3. The two tables must change together.
    static constexpr LONG Codes[] = {0, 3, 1, 2};
    if (pValue)
        *pValue = m_level.m_nNumberAlign < 4 ? Codes[m_level.m_nNumberAlign] : 0;
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetStartNo(LONG* pValue)
{
    if (pValue)
        *pValue = m_level.m_nStart;
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetIncrementStep(LONG* pValue)
{
    if (pValue)
        *pValue = m_level.m_nStep;
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetIncludeUpperLevels(LONG* pValue)
{
    if (pValue)
        *pValue = m_level.m_bShowPrevious;
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetBulletSymbol(USHORT* pValue)
{
    if (pValue)
        *pValue = m_level.m_chBullet;
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetFontStyle(IQVTextFontStyle** ppFontStyle)
{
    // S_FALSE passes a SUCCEEDED test, so callers have to compare with S_OK or look at the
    // pointer, which is nulled before anything can fail.
    if (!ppFontStyle)
        return S_FALSE;
    *ppFontStyle = nullptr;
    IQVTextFontStyle* style = nullptr;
    if (FAILED(CQVTextFontStyle::CreateInstance(&style)) || !style)
        return S_FALSE;
    IWTextFontStyle* side = nullptr;
    if (SUCCEEDED(style->QueryInterface(IID_IWTextFontStyle, reinterpret_cast<void**>(&side)))) {
        side->SetGFontStyle(&m_level.m_font);
        // Only the side interface is released. The reference in style passes to the caller, who
        // gets the object even when it offers no side interface and so received no font.
        side->Release();
    }
    *ppFontStyle = style;
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetFirstLineIndent(LONG* pValue)
{
    // An undefined indent leaves the output untouched and still returns S_OK, so a caller must set
    // a starting value to notice it. GetLeftIndent does the same.
    if (pValue && m_level.m_para.m_nFirstIndent.defined)
        *pValue = impex::TenthMmToTwips(m_level.m_para.m_nFirstIndent.value);
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetLeftIndent(LONG* pValue)
{
    if (pValue && m_level.m_para.m_nLeftIndent.defined)
        *pValue = impex::TenthMmToTwips(m_level.m_para.m_nLeftIndent.value);
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetDistanceFromBullet(LONG* pValue)
{
    if (pValue)
        *pValue = impex::TenthMmToTwips(m_level.m_nNumberGap);
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetDistanceFromIndent(LONG* pValue)
{
    if (pValue)
        *pValue = impex::TenthMmToTwips(m_level.m_nNumberIndent);
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetNumberingStyle(LONG* pValue)
{
    if (!pValue)
        return S_OK;
    switch (m_level.m_nKind) {
    case GListLevel::BulletKind: *pValue = WIE_CHAR_SPECIAL; break;
    // A level without numbers stays one (the exchange has its own code for it).
    case 0: *pValue = WIE_NUMBER_NONE; break;
    case 2: *pValue = WIE_CHARS_LOWER_LETTER; break;
    case 3: *pValue = WIE_CHARS_UPPER_LETTER; break;
    case 4: *pValue = WIE_ROMAN_LOWER; break;
    case 5: *pValue = WIE_ROMAN_UPPER; break;
    // Takes kind 1 and every kind not listed.
    default: *pValue = WIE_ARABIC; break;
    }
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetPrefix(BSTR szValue)
{
    // Anything past the fifteenth character is dropped.
    m_level.SetPrefix(FirstChars(szValue, 15));
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetSuffix(BSTR szValue)
{
    m_level.SetSuffix(FirstChars(szValue, 15));
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetAlign(LONG nValue)
{
    static constexpr BYTE Kinds[] = {0, 2, 3, 1};
    // Codes outside 0 to 3 are stored as 0.
    m_level.m_nNumberAlign = nValue >= 0 && nValue < 4 ? Kinds[nValue] : 0;
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetStartNo(LONG nValue)
{
    m_level.m_nStart = ToShort(nValue);
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetIncrementStep(LONG nValue)
{
    m_level.m_nStep = ToShort(nValue);
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetIncludeUpperLevels(LONG nValue)
{
    m_level.m_bShowPrevious = nValue != 0 ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetBulletSymbol(USHORT pcValue)
{
    // A symbol beyond the single-byte range is a character already.
    if (pcValue > 0xFF) {
        m_level.m_chBullet = char16_t(pcValue);
        return S_OK;
    }
    // Smaller values are read as one byte in the system's ANSI code page; under Windows-1252, for
    // example, 0x95 becomes U+2022.
    const char byte = char(pcValue & 0xFF);
    WCHAR converted = 0;
    // A question mark is taken as a failed conversion and the value is kept as given. A real
    // question mark, 0x3F, comes out the same either way.
    if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &converted, 1) != 1 || converted == u'?')
        m_level.m_chBullet = char16_t(pcValue);
    else
        m_level.m_chBullet = converted;
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetFontStyle(IQVTextFontStyle* pFontStyle)
{
    IWTextFontStyle* side = nullptr;
    if (!pFontStyle || FAILED(pFontStyle->QueryInterface(IID_IWTextFontStyle, reinterpret_cast<void**>(&side))))
        return S_FALSE;
    void* record = nullptr;
    side->GetGFontStyle(&record);
    // The record is still read after this release; the caller's own reference to pFontStyle keeps
    // the object alive meanwhile.
    side->Release();
    if (!record)
        return S_FALSE;
    // Merged into the level's present font, not put in its place, so repeated calls build on each
    // other. DropFonts has to follow, as it works on the merged result.
    m_level.m_font.Merge(*static_cast<const GFontStyle*>(record));
    m_level.m_font.DropFonts();
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetFirstLineIndent(LONG nValue)
{
    // Converted first and limited afterwards, so the 16-bit limit applies to tenths of a
    // millimetre: 40000 twips are about 7056 and fit. The 1 marks the indent as defined, which the
    // getter checks.
    m_level.m_para.m_nFirstIndent = {ToShort(impex::TwipsToTenthMm(nValue)), 1};
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetLeftIndent(LONG nValue)
{
    m_level.m_para.m_nLeftIndent = {ToShort(impex::TwipsToTenthMm(nValue)), 1};
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetDistanceFromBullet(LONG nValue)
{
    m_level.m_nNumberGap = ToShort(impex::TwipsToTenthMm(nValue));
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetDistanceFromIndent(LONG nValue)
{
    m_level.m_nNumberIndent = ToShort(impex::TwipsToTenthMm(nValue));
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::SetNumberingStyle(LONG nValue)
{
    // Codes not listed below end up as a bullet.
    BYTE kind = GListLevel::BulletKind;
    switch (nValue) {
    case WIE_CHARS_UPPER_LETTER:
    // The _N variants share a kind with the plain letters, so GetNumberingStyle later returns the
    // plain code.
    case WIE_CHARS_UPPER_LETTER_N: kind = 3; break;
    case WIE_CHARS_LOWER_LETTER:
    case WIE_CHARS_LOWER_LETTER_N: kind = 2; break;
    case WIE_ROMAN_UPPER: kind = 5; break;
    case WIE_ROMAN_LOWER: kind = 4; break;
    case WIE_ARABIC: kind = 1; break;
    case WIE_NUMBER_NONE: kind = 0; break;
    default: break;
    }
    m_level.m_nKind = kind;
    // A bullet loses its prefix and suffix, so texts meant for a bullet level have to be set after
    // this call. Other kinds keep theirs.
    if (kind == GListLevel::BulletKind) {
        m_level.SetPrefix(u"");
        m_level.SetSuffix(u"");
    }
    return S_OK;
}

STDMETHODIMP CQVNumberLevelFormat::GetGLevelStyle(void** ppValue)
{
    // Points at the member itself, so it is valid only while this object lives.
    if (ppValue)
        *ppValue = &m_level;
    return S_OK;
}
