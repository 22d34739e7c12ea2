// CQVNumberLevelFormat: one level of a numbering style (its GListLevel record) as a conversion
// filter reads and fills it, in twips and the exchange's codes.
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "platform/atl/AtlCom.h"

class CQVNumberLevelFormat : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                             public ATL::CComCoClass<CQVNumberLevelFormat, &CLSID_QVNumberLevelFormat>,
                             public IQVNumberLevelFormat,
                             public IWNumberLevelFormat {
public:
    CQVNumberLevelFormat();
    virtual ~CQVNumberLevelFormat();
    // The numbering style's keys: this class has none of its own.
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    DECLARE_NOT_AGGREGATABLE(CQVNumberLevelFormat)

    BEGIN_COM_MAP(CQVNumberLevelFormat)
        COM_INTERFACE_ENTRY(IQVNumberLevelFormat)
        COM_INTERFACE_ENTRY2(IDispatch, IQVNumberLevelFormat)
        COM_INTERFACE_ENTRY(IWNumberLevelFormat)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()

    // A level record for level 1: unset number format, kind bullet (183), start and step 1.
    static GListLevel NewLevel();

    STDMETHODIMP Clone(IQVNumberLevelFormat** ppValue) override;
    STDMETHODIMP GetPrefix(BSTR* pValue) override;
    STDMETHODIMP GetSuffix(BSTR* pValue) override;
    STDMETHODIMP GetAlign(LONG* pValue) override;
    STDMETHODIMP GetStartNo(LONG* pValue) override;
    STDMETHODIMP GetIncrementStep(LONG* pValue) override;
    STDMETHODIMP GetIncludeUpperLevels(LONG* pValue) override;
    STDMETHODIMP GetBulletSymbol(USHORT* pValue) override;
    // S_FALSE (null stored) when no font-style object can be made.
    STDMETHODIMP GetFontStyle(IQVTextFontStyle** ppFontStyle) override;
    // The value when its set flag is on; otherwise the output is untouched.
    STDMETHODIMP GetFirstLineIndent(LONG* pValue) override;
    STDMETHODIMP GetLeftIndent(LONG* pValue) override;
    STDMETHODIMP GetDistanceFromBullet(LONG* pValue) override;
    STDMETHODIMP GetDistanceFromIndent(LONG* pValue) override;
    STDMETHODIMP GetNumberingStyle(LONG* pValue) override;
    // At most 15 characters are kept.
    STDMETHODIMP SetPrefix(BSTR szValue) override;
    STDMETHODIMP SetSuffix(BSTR szValue) override;
    STDMETHODIMP SetAlign(LONG nValue) override;
    STDMETHODIMP SetStartNo(LONG nValue) override;
    STDMETHODIMP SetIncrementStep(LONG nValue) override;
    STDMETHODIMP SetIncludeUpperLevels(LONG nValue) override;
    STDMETHODIMP SetBulletSymbol(USHORT pcValue) override;
    // Takes what the format sets; S_FALSE for an object without a format.
    STDMETHODIMP SetFontStyle(IQVTextFontStyle* pFontStyle) override;
    STDMETHODIMP SetFirstLineIndent(LONG nValue) override;
    STDMETHODIMP SetLeftIndent(LONG nValue) override;
    STDMETHODIMP SetDistanceFromBullet(LONG nValue) override;
    STDMETHODIMP SetDistanceFromIndent(LONG nValue) override;
    STDMETHODIMP SetNumberingStyle(LONG nValue) override;
    STDMETHODIMP GetGLevelStyle(void** ppValue) override;

    GListLevel m_level;
};
