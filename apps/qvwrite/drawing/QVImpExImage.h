// CQVImpExImage: a picture carried between a conversion filter and a picture field (GImage) of
// the document: its size, the file that holds it and its place in its paragraph.
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "platform/atl/AtlCom.h"

#include <string>

class GImage;

class CQVImpExImage : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                      public ATL::CComCoClass<CQVImpExImage, &CLSID_QVImpExImage>,
                      public IQVImpExImage,
                      public IWImage {
public:
    static constexpr size_t NameBuffer = 260;

    CQVImpExImage();
    virtual ~CQVImpExImage();
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    DECLARE_NOT_AGGREGATABLE(CQVImpExImage)

    BEGIN_COM_MAP(CQVImpExImage)
        COM_INTERFACE_ENTRY(IQVImpExImage)
        COM_INTERFACE_ENTRY2(IDispatch, IQVImpExImage)
        COM_INTERFACE_ENTRY(IWImage)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()

    STDMETHODIMP SetSize(LONG lWidth, LONG lHeight) override;
    // Names of 260 characters or more keep their first 259.
    STDMETHODIMP SetFileName(BSTR szFileName) override;
    STDMETHODIMP SetNodePosition(USHORT usIndex) override;
    STDMETHODIMP GetSize(LONG* plWidth, LONG* plHeight) override;
    // Writes no more than the 260-character buffer; E_POINTER without one.
    STDMETHODIMP GetFileName(BSTR* pszFileName) override;
    STDMETHODIMP GetNodePosition(USHORT* pusIndex) override;
    // The picture in the format its name says; nothing without a picture field, E_FAIL when it
    // cannot be written.
    STDMETHODIMP WriteImageToFile(BSTR szFileName) override;
    STDMETHODIMP GetGImage(void** ppValue) override;
    STDMETHODIMP GetGImageOwned(LONG* pValue) override;
    STDMETHODIMP SetGImage(void* pValue) override;
    STDMETHODIMP SetGImageOwned(LONG nValue) override;

    const std::u16string& FileName() const { return m_strFileName; }

private:
    INT m_nWidth = 128;
    INT m_nHeight = 128;
    std::u16string m_strFileName;
    USHORT m_nNodePosition = 0;
    GImage* m_pImage = nullptr;
    LONG m_bOwned = 0;
};
