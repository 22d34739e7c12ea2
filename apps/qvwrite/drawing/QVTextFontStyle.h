// CQVTextFontStyle: one character format carried between a conversion filter (twips, filter
// codes) and the document (its GFontStyle record). Effects count only where the set mask says so.
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "platform/atl/AtlCom.h"

#include <memory>

class GFontStyle;

class CQVTextFontStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                         public ATL::CComCoClass<CQVTextFontStyle, &CLSID_QVTextFontStyle>,
                         public IQVTextFontStyle,
                         public IWTextFontStyle {
public:
    CQVTextFontStyle();
    virtual ~CQVTextFontStyle();
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    DECLARE_NOT_AGGREGATABLE(CQVTextFontStyle)

    BEGIN_COM_MAP(CQVTextFontStyle)
        COM_INTERFACE_ENTRY(IQVTextFontStyle)
        COM_INTERFACE_ENTRY2(IDispatch, IQVTextFontStyle)
        COM_INTERFACE_ENTRY(IWTextFontStyle)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()

    // IQVTextFontStyle
    STDMETHODIMP GetAllCaps(LONG* pValue) override;
    STDMETHODIMP GetBackColor(LONG* pValue) override;
    STDMETHODIMP GetBold(LONG* pValue) override;
    STDMETHODIMP GetForeColor(LONG* pValue) override;
    STDMETHODIMP GetItalic(LONG* pValue) override;
    STDMETHODIMP GetLanguageID(LONG* pValue) override;
    STDMETHODIMP GetName(BSTR* pValue) override;
    STDMETHODIMP GetPosition(LONG* pValue) override;
    STDMETHODIMP GetSize(LONG* pValue) override;
    STDMETHODIMP GetSmallCaps(LONG* pValue) override;
    STDMETHODIMP GetStrikeThrough(LONG* pValue) override;
    STDMETHODIMP GetSubscript(LONG* pValue) override;
    STDMETHODIMP GetSuperscript(LONG* pValue) override;
    STDMETHODIMP GetUnderline(LONG* pValue) override;
    STDMETHODIMP GetWeight(LONG* pValue) override;
    STDMETHODIMP IsEqual(IQVTextFontStyle* pOther, LONG* pValue) override;
    STDMETHODIMP SetAllCaps(LONG nValue) override;
    STDMETHODIMP SetBackColor(LONG nValue) override;
    STDMETHODIMP SetBold(LONG nValue) override;
    STDMETHODIMP SetForeColor(LONG nValue) override;
    STDMETHODIMP SetItalic(LONG nValue) override;
    STDMETHODIMP SetLanguageID(LONG nValue) override;
    STDMETHODIMP SetName(BSTR szValue) override;
    STDMETHODIMP SetPosition(LONG nValue) override;
    STDMETHODIMP SetSize(LONG nValue) override;
    STDMETHODIMP SetSmallCaps(LONG nValue) override;
    STDMETHODIMP SetStrikeThrough(LONG nValue) override;
    STDMETHODIMP SetSubscript(LONG nValue) override;
    STDMETHODIMP SetSuperscript(LONG nValue) override;
    STDMETHODIMP SetUnderline(LONG nValue) override;
    STDMETHODIMP SetWeight(LONG nValue) override;
    STDMETHODIMP SetStyleName(BSTR szValue) override;
    STDMETHODIMP GetStyleName(BSTR* pValue) override;
    // IWTextFontStyle
    STDMETHODIMP GetGFontStyle(void** ppValue) override;
    STDMETHODIMP SetGFontStyle(void* pValue) override;

private:
    // -1 when the bit is not in the mask, else 0 or 1.
    LONG MaskedEffect(WORD bit) const;
    void SetMaskedEffect(WORD maskBits, WORD bit, bool on);

    std::unique_ptr<GFontStyle> m_format;
    char16_t m_szStyleName[32] = {};
};
