#include "apps/qvwrite/drawing/QVTextFontStyle.h"

#include "apps/qvwrite/drawing/ImpExRegistration.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "platform/com/OleAuto.h"

#include <algorithm>

namespace {

// Copies at most 31 units of a BSTR into a 32-unit field.
void CopyName(char16_t (&field)[32], BSTR value)
{
    const size_t n = value ? std::min<size_t>(SysStringLen(value), 31) : 0;
    std::copy_n(value ? value : u"", n, field);
    field[n] = 0;
}

} // namespace

CQVTextFontStyle::CQVTextFontStyle() : m_format(std::make_unique<GFontStyle>()) { m_format->Reset(); }

CQVTextFontStyle::~CQVTextFontStyle() = default;

HRESULT WINAPI CQVTextFontStyle::UpdateRegistry(BOOL bRegister)
{
    return impex::UpdateClassRegistry(impex::ClassRegistration{&CLSID_QVTextFontStyle, u"QVTextFontStyle",
                                                                u"Orvanta.QVTextFontStyle", impex::LibQVWrite,
                                                                false, true},
                                      bRegister);
}

LONG CQVTextFontStyle::MaskedEffect(WORD bit) const
{
    if (!(m_format->m_wEffectMask & bit))
        return -1;
    return (m_format->m_wEffects & bit) ? 1 : 0;
}

void CQVTextFontStyle::SetMaskedEffect(WORD maskBits, WORD bit, bool on)
{
    m_format->m_wEffectMask |= maskBits;
    if (on)
        m_format->m_wEffects |= bit;
    else
        m_format->m_wEffects &= WORD(~bit);
    m_format->DropFonts();
}

STDMETHODIMP CQVTextFontStyle::GetAllCaps(LONG* pValue)
{
    if (pValue)
        *pValue = 0;
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetBackColor(LONG* pValue)
{
    if (pValue)
        *pValue = -1;
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetBold(LONG* pValue)
{
    if (pValue)
        *pValue = (m_format->m_wEffects & GFontStyle::Bold) ? 700 : 400;
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetForeColor(LONG* pValue)
{
    if (pValue)
        *pValue = LONG(m_format->m_crColor);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetItalic(LONG* pValue)
{
    if (pValue)
        *pValue = MaskedEffect(GFontStyle::Italic);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetLanguageID(LONG* pValue)
{
    if (pValue)
        *pValue = m_format->m_nCharSet;
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetName(BSTR* pValue)
{
    if (pValue)
        *pValue = SysAllocString(m_format->m_szFaceName);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetPosition(LONG*) { return S_OK; }

STDMETHODIMP CQVTextFontStyle::GetSize(LONG* pValue)
{
    if (pValue)
        *pValue = m_format->m_nSize == -1 ? -1 : impex::TenthMmToTwips(m_format->m_nSize);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetSmallCaps(LONG*) { return S_OK; }

STDMETHODIMP CQVTextFontStyle::GetStrikeThrough(LONG* pValue)
{
    if (pValue)
        *pValue = MaskedEffect(GFontStyle::StrikeOut);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetSubscript(LONG* pValue)
{
    if (pValue)
        *pValue = MaskedEffect(GFontStyle::Subscript);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetSuperscript(LONG* pValue)
{
    if (pValue)
        *pValue = MaskedEffect(GFontStyle::Superscript);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetUnderline(LONG* pValue)
{
    if (pValue)
        *pValue = MaskedEffect(GFontStyle::Underline);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetWeight(LONG* pValue)
{
    if (pValue) {
        const LONG bold = MaskedEffect(GFontStyle::Bold);
        *pValue = bold < 0 ? -1 : bold ? 700 : 400;
    }
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::IsEqual(IQVTextFontStyle*, LONG*) { return S_OK; }
STDMETHODIMP CQVTextFontStyle::SetAllCaps(LONG) { return S_OK; }
STDMETHODIMP CQVTextFontStyle::SetBackColor(LONG) { return S_OK; }

STDMETHODIMP CQVTextFontStyle::SetBold(LONG nValue)
{
    SetMaskedEffect(GFontStyle::Bold, GFontStyle::Bold, nValue >= 501);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetForeColor(LONG nValue)
{
    m_format->m_crColor = nValue == -1 ? 0 : COLORREF(nValue);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetItalic(LONG nValue)
{
    SetMaskedEffect(GFontStyle::Italic, GFontStyle::Italic, nValue != 0);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetLanguageID(LONG) { return S_OK; }

STDMETHODIMP CQVTextFontStyle::SetName(BSTR szValue)
{
    CopyName(m_format->m_szFaceName, szValue);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetPosition(LONG) { return S_OK; }

STDMETHODIMP CQVTextFontStyle::SetSize(LONG nValue)
{
    m_format->m_nSize = nValue == 0 ? -1 : impex::TwipsToTenthMm(nValue);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetSmallCaps(LONG) { return S_OK; }

STDMETHODIMP CQVTextFontStyle::SetStrikeThrough(LONG nValue)
{
    SetMaskedEffect(GFontStyle::StrikeOut, GFontStyle::StrikeOut, nValue != 0);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetSubscript(LONG nValue)
{
    m_format->m_wEffects &= WORD(~GFontStyle::Superscript);
    SetMaskedEffect(GFontStyle::Subscript | GFontStyle::Superscript, GFontStyle::Subscript, nValue != 0);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetSuperscript(LONG nValue)
{
    m_format->m_wEffects &= WORD(~GFontStyle::Subscript);
    SetMaskedEffect(GFontStyle::Subscript | GFontStyle::Superscript, GFontStyle::Superscript, nValue != 0);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetUnderline(LONG nValue)
{
    SetMaskedEffect(GFontStyle::Underline, GFontStyle::Underline, nValue != 0);
    if (nValue != 0 && m_format->m_nUnderlineKind == -1)
        m_format->m_nUnderlineKind = 0;
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetWeight(LONG nValue) { return SetBold(nValue); }

STDMETHODIMP CQVTextFontStyle::SetStyleName(BSTR szValue)
{
    CopyName(m_szStyleName, szValue);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetStyleName(BSTR* pValue)
{
    if (pValue)
        *pValue = SysAllocString(m_szStyleName);
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::GetGFontStyle(void** ppValue)
{
    if (ppValue)
        *ppValue = m_format.get();
    return S_OK;
}

STDMETHODIMP CQVTextFontStyle::SetGFontStyle(void* pValue)
{
    if (!pValue)
        return S_OK;
    // The copy makes no fonts of its own; the record's caches stay with their owner.
    *m_format = *static_cast<const GFontStyle*>(pValue);
    m_format->DropFonts();
    return S_OK;
}
