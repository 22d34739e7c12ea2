// CQVFlyFrame: a text frame carried between a conversion filter and the document: where it
// stands, its size, its wrapping and its distance to the text, in a CFrame of its own.
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "platform/atl/AtlCom.h"

#include <memory>

class CFrame;

class CQVFlyFrame : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                    public ATL::CComCoClass<CQVFlyFrame, &CLSID_QVFlyFrame>,
                    public IQVFlyFrame,
                    public IWFlyFrame {
public:
    CQVFlyFrame();
    virtual ~CQVFlyFrame();
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    DECLARE_NOT_AGGREGATABLE(CQVFlyFrame)

    BEGIN_COM_MAP(CQVFlyFrame)
        COM_INTERFACE_ENTRY(IQVFlyFrame)
        COM_INTERFACE_ENTRY2(IDispatch, IQVFlyFrame)
        COM_INTERFACE_ENTRY(IWFlyFrame)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()

    // Null outputs are skipped throughout.
    STDMETHODIMP GetSize(LONG* plWidth, LONG* plHeight, WIE_FrmSize* peSizeType) override;
    STDMETHODIMP GetHoriOrient(LONG* plXPos, WIE_HoriOrient* peHAlign, WIE_RelationOrient* peHRel) override;
    STDMETHODIMP GetVertOrient(LONG* plYPos, WIE_VertOrient* peVAlign, WIE_RelationOrient* peVRel) override;
    STDMETHODIMP GetTextWrapping(WIE_Surround* peSurround) override;
    STDMETHODIMP GetNumParaAnchor(INT* pnPara) override;
    STDMETHODIMP GetDistanceToText(LONG* plLeft, LONG* plRight, LONG* plTop, LONG* plBottom) override;
    STDMETHODIMP SetSize(LONG lWidth, LONG lHeight, WIE_FrmSize eSizeType) override;
    STDMETHODIMP SetHoriOrient(LONG lXPos, WIE_HoriOrient eHAlign, WIE_RelationOrient eHRel) override;
    STDMETHODIMP SetVertOrient(LONG lYPos, WIE_VertOrient eVAlign, WIE_RelationOrient eVRel) override;
    STDMETHODIMP SetTextWrapping(WIE_Surround eSurround) override;
    STDMETHODIMP SetNumParaAnchor(INT nPara) override;
    STDMETHODIMP SetDistanceToText(LONG lLeft, LONG lRight, LONG lTop, LONG lBottom) override;
    STDMETHODIMP GetCFrame(void** ppValue) override;
    STDMETHODIMP SetCFrame(void* pValue) override;

    // A frame of no document with the geometry and wrapping of source (the site's copies).
    static std::unique_ptr<CFrame> CopyFrame(const CFrame& source);

private:
    std::unique_ptr<CFrame> m_pFrame;
    INT m_nAnchorPara = 0;
};
