#include "apps/qvwrite/drawing/QVNumberingStyle.h"

#include "apps/qvwrite/drawing/ImpExRegistration.h"
#include "apps/qvwrite/drawing/QVNumberLevelFormat.h"
#include "platform/com/OleAuto.h"

#include <algorithm>

CQVNumberingStyle::CQVNumberingStyle() = default;

CQVNumberingStyle::~CQVNumberingStyle() = default;

HRESULT WINAPI CQVNumberingStyle::UpdateRegistry(BOOL bRegister)
{
    return impex::UpdateClassRegistry(impex::ClassRegistration{&CLSID_QVNumberingStyle, u"QVNumberingStyle",
                                                                u"Orvanta.QVNumberingStyle", impex::LibQVWrite,
                                                                false, false},
                                      bRegister);
}

STDMETHODIMP CQVNumberingStyle::Clone(IQVNumberingStyle**) { return E_NOTIMPL; }

STDMETHODIMP CQVNumberingStyle::GetNumLevels(LONG* pValue)
{
    if (pValue)
        *pValue = GListFormat::Levels;
    return S_OK;
}

STDMETHODIMP CQVNumberingStyle::GetLevelFormat(LONG nLevel, IQVNumberLevelFormat** ppFormat)
{
    if (ULONG(nLevel) >= ULONG(GListFormat::Levels) || !ppFormat)
        return S_OK;
    ATL::CComObject<CQVNumberLevelFormat>* level = nullptr;
    if (FAILED(ATL::CComObject<CQVNumberLevelFormat>::CreateInstance(&level)))
        return E_OUTOFMEMORY;
    level->m_level = m_format.m_levels[size_t(nLevel)];
    level->m_level.m_font.DropFonts();
    level->AddRef();
    *ppFormat = level;
    return S_OK;
}

STDMETHODIMP CQVNumberingStyle::GetName(BSTR* pValue)
{
    if (pValue)
        *pValue = SysAllocStringLen(m_strName.data(), UINT(m_strName.size()));
    return S_OK;
}

STDMETHODIMP CQVNumberingStyle::SetNumLevels(LONG) { return E_NOTIMPL; }

STDMETHODIMP CQVNumberingStyle::SetLevelFormat(LONG nLevel, IQVNumberLevelFormat* pFormat)
{
    if (ULONG(nLevel) >= ULONG(GListFormat::Levels) || !pFormat)
        return S_OK;
    IWNumberLevelFormat* side = nullptr;
    if (FAILED(pFormat->QueryInterface(IID_IWNumberLevelFormat, reinterpret_cast<void**>(&side))))
        return S_OK;
    void* record = nullptr;
    side->GetGLevelStyle(&record);
    side->Release();
    if (!record)
        return S_OK;
    const auto& from = *static_cast<const GListLevel*>(record);
    GListLevel& to = m_format.m_levels[size_t(nLevel)];
    to.m_font = from.m_font;
    to.m_font.DropFonts();
    to.m_para = from.m_para;
    to.SetPrefix(from.m_szPrefix);
    to.SetSuffix(from.m_szSuffix);
    to.m_nKind = from.m_nKind;
    // The symbol of a bullet level goes with it (a bullet is no bullet without it).
    to.m_chBullet = from.m_chBullet;
    to.m_nNumberAlign = from.m_nNumberAlign;
    to.m_nStart = from.m_nStart;
    to.m_nStep = from.m_nStep;
    to.m_bShowPrevious = from.m_bShowPrevious;
    to.m_nNumberIndent = from.m_nNumberIndent;
    to.m_nNumberGap = from.m_nNumberGap;
    if (to.m_para.m_nLeftIndent.defined && to.m_para.m_nFirstIndent.defined)
        to.m_nNumberIndent =
            SHORT(std::max(0, int(to.m_para.m_nLeftIndent.value) - int(to.m_para.m_nFirstIndent.value)));
    return S_OK;
}

STDMETHODIMP CQVNumberingStyle::SetName(BSTR szValue)
{
    m_strName.assign(szValue ? szValue : u"", szValue ? SysStringLen(szValue) : 0);
    return S_OK;
}

STDMETHODIMP CQVNumberingStyle::GetGListStyle(void** ppValue)
{
    if (ppValue)
        *ppValue = &m_format;
    return S_OK;
}

STDMETHODIMP CQVNumberingStyle::SetGListStyle(void* ppValue)
{
    if (ppValue)
        m_format = *static_cast<const GListFormat*>(ppValue);
    return S_OK;
}
