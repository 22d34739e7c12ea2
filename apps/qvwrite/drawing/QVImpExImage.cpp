/*
 * Carries a picture's size, file name and paragraph position, converting the size between twips
 * outside and tenths of a millimetre inside. The picture itself is a plain pointer with a separate
 * ownership flag. Only the destructor acts on the two together, so SetGImage and SetGImageOwned
 * may be called in either order.
 */
#include "apps/qvwrite/drawing/QVImpExImage.h"

#include "apps/qvwrite/drawing/ImpExRegistration.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/fields/Image.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/CString.h"

#include <algorithm>

CQVImpExImage::CQVImpExImage() = default;

CQVImpExImage::~CQVImpExImage()
{
    if (m_bOwned && m_pImage)
        m_pImage->Release();
}

HRESULT WINAPI CQVImpExImage::UpdateRegistry(BOOL bRegister)
{
    impex::ClassRegistration r{&CLSID_QVImpExImage, u"QVImpExImage", u"Orvanta.QVImage.1", impex::LibQVWordImpEx,
                               false, false};
    r.displayName = u"QVImage Class";
    return impex::UpdateClassRegistry(r, bRegister);
}

STDMETHODIMP CQVImpExImage::SetSize(LONG lWidth, LONG lHeight)
{
    m_nWidth = impex::TwipsToTenthMm(lWidth);
    m_nHeight = impex::TwipsToTenthMm(lHeight);
    return S_OK;
}

STDMETHODIMP CQVImpExImage::SetFileName(BSTR szFileName)
{
    // SysStringLen reads the length stored in front of the text, so the argument has to be a real
    // BSTR and not just a wide string.
    const size_t n = szFileName ? std::min<size_t>(SysStringLen(szFileName), NameBuffer - 1) : 0;
    m_strFileName.assign(szFileName ? szFileName : u"", n);
    return S_OK;
}

STDMETHODIMP CQVImpExImage::SetNodePosition(USHORT usIndex)
{
    m_nNodePosition = usIndex;
    return S_OK;
}

STDMETHODIMP CQVImpExImage::GetSize(LONG* plWidth, LONG* plHeight)
{
    if (plWidth)
        *plWidth = impex::TenthMmToTwips(m_nWidth);
    if (plHeight)
        *plHeight = impex::TenthMmToTwips(m_nHeight);
    return S_OK;
}

STDMETHODIMP CQVImpExImage::GetFileName(BSTR* pszFileName)
{
    // The caller passes in the storage, with room for 260 characters. No BSTR is allocated and the
    // length prefix is not adjusted, so the terminator marks the end.
    if (!pszFileName || !*pszFileName)
        return E_POINTER;
    const size_t n = std::min(m_strFileName.size(), NameBuffer - 1);
    std::copy_n(m_strFileName.data(), n, *pszFileName);
    (*pszFileName)[n] = 0;
    return S_OK;
}

STDMETHODIMP CQVImpExImage::GetNodePosition(USHORT* pusIndex)
{
    if (pusIndex)
        *pusIndex = m_nNodePosition;
    return S_OK;
}

STDMETHODIMP CQVImpExImage::WriteImageToFile(BSTR szFileName)
{
    if (!m_pImage)
        return S_OK;
    return m_pImage->SavePicture(CString(szFileName ? szFileName : u"")) ? S_OK : E_FAIL;
}

STDMETHODIMP CQVImpExImage::GetGImage(void** ppValue)
{
    // Lent without adding a reference; null until SetGImage has been given a picture.
    if (ppValue)
        *ppValue = m_pImage;
    return S_OK;
}

STDMETHODIMP CQVImpExImage::GetGImageOwned(LONG* pValue)
{
    if (pValue)
        *pValue = m_bOwned;
    return S_OK;
}

STDMETHODIMP CQVImpExImage::SetGImage(void* pValue)
{
    if (!pValue)
        return S_OK;
    // Null was turned away above, so a picture can be replaced but not cleared. The size is copied
    // once, and a later SetSize changes this object's copy and not the picture.
    m_pImage = static_cast<GImage*>(pValue);
    m_nWidth = m_pImage->m_nWidth;
    m_nHeight = m_pImage->m_nHeight;
    return S_OK;
}

STDMETHODIMP CQVImpExImage::SetGImageOwned(LONG nValue)
{
    m_bOwned = nValue;
    return S_OK;
}
