// CQVNumberingStyle: a bullet or numbering list style of nine levels (a GListFormat and a name)
// carried between a conversion filter and the document.
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "platform/atl/AtlCom.h"

#include <string>

class CQVNumberingStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                          public ATL::CComCoClass<CQVNumberingStyle, &CLSID_QVNumberingStyle>,
                          public IQVNumberingStyle,
                          public IWNumberingStyle {
public:
    CQVNumberingStyle();
    virtual ~CQVNumberingStyle();
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    DECLARE_NOT_AGGREGATABLE(CQVNumberingStyle)

    BEGIN_COM_MAP(CQVNumberingStyle)
        COM_INTERFACE_ENTRY(IQVNumberingStyle)
        COM_INTERFACE_ENTRY2(IDispatch, IQVNumberingStyle)
        COM_INTERFACE_ENTRY(IWNumberingStyle)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()

    STDMETHODIMP Clone(IQVNumberingStyle** ppValue) override;
    STDMETHODIMP GetNumLevels(LONG* pValue) override;
    // A new level object with a copy of the level; nothing for a level outside 0..8.
    STDMETHODIMP GetLevelFormat(LONG nLevel, IQVNumberLevelFormat** ppFormat) override;
    STDMETHODIMP GetName(BSTR* pValue) override;
    STDMETHODIMP SetNumLevels(LONG nValue) override;
    // Copies the level object's record into the level; nothing for a level outside 0..8 or an
    // object without its record.
    STDMETHODIMP SetLevelFormat(LONG nLevel, IQVNumberLevelFormat* pFormat) override;
    STDMETHODIMP SetName(BSTR szValue) override;
    STDMETHODIMP GetGListStyle(void** ppValue) override;
    STDMETHODIMP SetGListStyle(void* ppValue) override;

    GListFormat m_format;
    std::u16string m_strName;
};
