// The picture object: one picture, loaded and saved by file, exchanged as a packed DIB.
#include "support/graphics/com/Classes.h"

#include "platform/com/OleAuto.h"
#include "platform/com/OleCtl.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "support/graphics/com/Resource.h"

#include <cstring>

namespace qvgfx {

// Wraps one shared picture that can be loaded, resized, exchanged as a packed DIB and saved again.
// Load, SetDib and ResizeImage build the new picture completely before replacing m_picture, so a
// failed call keeps the old one. An object without a picture is valid: its sizes are 0 and GetDIB
// returns S_FALSE. IDispatch is present in form only, so callers have to use the IQVImage methods
// directly. The functions at the end wrap a picture in such an object or in an OLE picture.
STDMETHODIMP CQVImage::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CQVImage::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CQVImage::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CQVImage::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CQVImage::Load(BSTR fileName)
{
    if (!fileName || !*fileName)
        return E_INVALIDARG;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes))
        return STG_E_FILENOTFOUND;
    std::shared_ptr<const Picture> p = Picture::decode(bytes, fileName);
    if (!p)
        return CTL_E_INVALIDPICTURE;
    m_picture = std::move(p);
    return S_OK;
}

STDMETHODIMP CQVImage::GetDIB(BSTR* pDib)
{
    if (!pDib)
        return E_POINTER;
    *pDib = nullptr;
    if (!m_picture)
        return S_FALSE;
    std::vector<uint8_t> dib = m_picture->packedDib();
    if (dib.empty())
        return E_FAIL;
    *pDib = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(dib.data()), UINT(dib.size()));
    return *pDib ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CQVImage::SetDib(BSTR dib)
{
    if (!dib)
        return E_INVALIDARG;
    UINT size = SysStringByteLen(dib);
    std::shared_ptr<const Picture> p =
        Picture::fromPackedDib({reinterpret_cast<const uint8_t*>(dib), size_t(size)});
    if (!p)
        return CTL_E_INVALIDPICTURE;
    m_picture = std::move(p);
    return S_OK;
}

STDMETHODIMP CQVImage::get_Height(LONG* pHeight)
{
    if (!pHeight)
        return E_POINTER;
    *pHeight = m_picture ? m_picture->height() : 0;
    return S_OK;
}

STDMETHODIMP CQVImage::get_Width(LONG* pWidth)
{
    if (!pWidth)
        return E_POINTER;
    *pWidth = m_picture ? m_picture->width() : 0;
    return S_OK;
}

// The extension alone chooses the format; one that TypeForExtension does not know is refused
// before anything is encoded.
STDMETHODIMP CQVImage::SaveAs(BSTR fileName)
{
    if (!fileName || !*fileName)
        return E_INVALIDARG;
    int type = TypeForExtension(fileName);
    if (!type)
        return E_INVALIDARG;
    if (!m_picture)
        return E_FAIL;
    int actual = 0;
    std::vector<uint8_t> bytes = m_picture->encode(type, &actual);
    // A fallback to another type counts as failure here, unlike in SaveImageBits, since the file's
    // content would no longer match its extension.
    if (bytes.empty() || actual != type)
        return E_FAIL;
    return WriteFileAtomically(fileName, bytes) ? S_OK : STG_E_WRITEFAULT;
}

// Defines the getter and setter of a LONG property; the value is stored as given, without a range
// check.
#define QV_LONG_PROPERTY(Name, member)                  \
    STDMETHODIMP CQVImage::get_##Name(LONG* pValue)     \
    {                                                   \
        if (!pValue)                                    \
            return E_POINTER;                           \
        *pValue = member;                               \
        return S_OK;                                    \
    }                                                   \
    STDMETHODIMP CQVImage::put_##Name(LONG value)       \
    {                                                   \
        member = value;                                 \
        return S_OK;                                    \
    }

QV_LONG_PROPERTY(KeepAspect, m_keepAspect)
QV_LONG_PROPERTY(StretchToFit, m_stretchToFit)
QV_LONG_PROPERTY(EnlargeToFit, m_enlargeToFit)
#undef QV_LONG_PROPERTY

STDMETHODIMP CQVImage::get_BackColor(COLORREF* pColor)
{
    if (!pColor)
        return E_POINTER;
    *pColor = m_backColor;
    return S_OK;
}

STDMETHODIMP CQVImage::put_BackColor(COLORREF color)
{
    m_backColor = color;
    return S_OK;
}

STDMETHODIMP CQVImage::SetLocaleID(LONG lcid)
{
    m_lcid = lcid;
    return S_OK;
}

STDMETHODIMP CQVImage::GetSaveString(BSTR* pFilter)
{
    if (!pFilter)
        return E_POINTER;
    *pFilter = nullptr;
    // The text of the language library (only the English one exists yet, so every locale takes
    // it), else the module's own copy of it.
    const WCHAR* text = nullptr;
    HMODULE language = LoadLibraryW(u"QVEnu.dll");
    // With a buffer length of 0, LoadStringW stores a pointer to the resource text itself and
    // returns its length. That text need not end in a zero, so the length must go along with it.
    int n = language ? LoadStringW(language, IDS_PICTURE_FILTER, reinterpret_cast<LPWSTR>(&text), 0) : 0;
    if (n <= 0)
        n = LoadStringW(GraphicsModule(), IDS_PICTURE_FILTER, reinterpret_cast<LPWSTR>(&text), 0);
    if (n > 0 && text)
        *pFilter = SysAllocStringLen(text, UINT(n));
    if (language)
        FreeLibrary(language);
    if (n <= 0 || !text)
        return E_FAIL;
    return *pFilter ? S_OK : E_OUTOFMEMORY;
}

// The result is always a raster picture, so a metafile loses its scalability here. Each call
// starts from the current picture: shrinking to 10 pixels and enlarging to 100 does not bring the
// detail back.
STDMETHODIMP CQVImage::ResizeImage(LONG width, LONG height)
{
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    if (!m_picture)
        return E_FAIL;
    std::shared_ptr<const Raster> r = m_picture->raster(width, height);
    std::shared_ptr<const Picture> p = r ? Picture::fromRaster(std::move(r)) : nullptr;
    if (!p)
        return E_OUTOFMEMORY;
    m_picture = std::move(p);
    return S_OK;
}

HRESULT CreatePictureObject(std::shared_ptr<const Picture> picture, IQVImage** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ATL::CComObject<CQVImage>* obj = nullptr;
    HRESULT hr = ATL::CComObject<CQVImage>::CreateInstance(&obj);
    if (FAILED(hr))
        return hr;
    // The picture is in place before the caller gets its pointer; the AddRef after it supplies the
    // caller's reference, since CreateInstance leaves the count at zero.
    obj->setPicture(std::move(picture));
    obj->AddRef();
    *out = obj;
    return S_OK;
}

// Metafiles are handed over as enhanced metafiles so that they still scale; everything else
// becomes a 32-bit bitmap.
HRESULT CreateOlePicture(const Picture& picture, REFIID riid, void** ppv)
{
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    if (picture.isMetafile()) {
        int actual = 0;
        std::vector<uint8_t> bytes = picture.encode(QVIMAGE_EMF, &actual);
        desc.picType = PICTYPE_ENHMETAFILE;
        desc.emf.hemf = bytes.empty() ? nullptr : SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
        if (!desc.emf.hemf)
            return E_FAIL;
        // TRUE makes the OLE picture the owner of the handle, which it then deletes itself. Only
        // when the call fails does the handle remain ours to delete; the bitmap path below follows
        // the same rule.
        HRESULT hr = OleCreatePictureIndirect(&desc, riid, TRUE, ppv);
        if (FAILED(hr))
            DeleteEnhMetaFile(desc.emf.hemf);
        return hr;
    }
    std::shared_ptr<const Raster> r = picture.raster();
    if (!r)
        return E_FAIL;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = r->width;
    // Negative for rows from top to bottom, the raster's own order, so one index serves both pixel
    // arrays below.
    bi.bmiHeader.biHeight = -r->height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm || !bits) {
        if (bm)
            DeleteObject(bm);
        return E_OUTOFMEMORY;
    }
    // Bitmaps of OLE pictures have no transparency: the picture lies on white.
    auto* px = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < r->px.size(); ++i) {
        // Channels are premultiplied, so lying on white just adds 255 minus alpha to each.
        // Half-transparent red 0x80800000 has white = 127 and gives red 255, green 127 and blue
        // 127.
        uint32_t p = r->px[i], white = 255 - (p >> 24);
        uint32_t red = std::min<uint32_t>(255, ((p >> 16) & 0xFF) + white);
        uint32_t g = std::min<uint32_t>(255, ((p >> 8) & 0xFF) + white);
        uint32_t b = std::min<uint32_t>(255, (p & 0xFF) + white);
        px[i] = (red << 16) | (g << 8) | b;
    }
    GdiFlush();
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bm;
    HRESULT hr = OleCreatePictureIndirect(&desc, riid, TRUE, ppv);
    if (FAILED(hr))
        DeleteObject(bm);
    return hr;
}

// GetModuleHandleW adds no reference, so the result must not be passed to FreeLibrary.
HMODULE GraphicsModule() { return GetModuleHandleW(u"support_graphics"); }

} // namespace qvgfx
