// The image pool class: a view of the process-wide image store.
#include "support/graphics/com/Classes.h"

#include "platform/com/ComImpl.h"
#include "platform/com/OleCtl.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "support/graphics/pool/ImageStore.h"

#include <cstring>
#include <new>

namespace qvgfx {

namespace {

// Lets COM callers reach the images of the one ImageStore of the process by id. Files and
// clipboard data are first decoded to a Picture, which the store then takes in and files under an
// id; reading goes the other way, from id to Picture to sizes, encoded bytes or a COM object.
// Decoding and encoding happen here, while locking, cloning and fast access are passed straight on
// to the store. The enumerator walks its own list of ids, fixed when it was made, so later changes
// in the store do not disturb a running enumeration.
class EnumSourceImages final : public qvcom::ComImpl<IEnumSourceImages> {
public:
    explicit EnumSourceImages(std::vector<LONG> ids, size_t pos = 0) : m_ids(std::move(ids)), m_pos(pos) {}

    STDMETHODIMP Next(ULONG celt, LONG* rgIds, ULONG* pcFetched) override
    {
        // Without pcFetched a caller asking for several ids could not tell how many entries of
        // rgIds were filled, so the count may be left out only for celt 0 or 1.
        if (!rgIds || (celt > 1 && !pcFetched))
            return E_POINTER;
        ULONG n = 0;
        // With 2 ids left, Next(3) writes both, reports 2 and returns S_FALSE, so callers must use
        // the count and not the result alone.
        while (n < celt && m_pos < m_ids.size())
            rgIds[n++] = m_ids[m_pos++];
        if (pcFetched)
            *pcFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        // m_pos never passes m_ids.size(), so this subtraction cannot wrap. Skip(5) with 3 ids
        // left moves to the end and returns S_FALSE.
        size_t left = m_ids.size() - m_pos;
        m_pos += std::min<size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    // The clone gets its own copy of the ids and starts at the current position; from then on the
    // two move independently.
    STDMETHODIMP Clone(IEnumSourceImages** ppEnum) override
    {
        if (!ppEnum)
            return E_POINTER;
        *ppEnum = new (std::nothrow) EnumSourceImages(m_ids, m_pos);
        return *ppEnum ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::vector<LONG> m_ids;
    size_t m_pos;
};

// The bytes of a global-memory block, copied; empty for a bad block.
std::vector<uint8_t> GlobalBytes(HANDLE h)
{
    HGLOBAL g = static_cast<HGLOBAL>(h);
    // GlobalSize gives the size of the allocation, which can exceed what was asked for, so the
    // copy may end in a few surplus bytes that the parsers have to tolerate.
    SIZE_T size = GlobalSize(g);
    const void* p = size ? GlobalLock(g) : nullptr;
    std::vector<uint8_t> out;
    if (p) {
        out.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
        GlobalUnlock(g);
    }
    return out;
}

// Copies the bitmap's pixels into a new raster and leaves the bitmap itself with its owner.
std::shared_ptr<const Picture> FromBitmap(HBITMAP bm)
{
    BITMAP info{};
    if (!GetObjectW(bm, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    auto raster = Raster::make(info.bmWidth, info.bmHeight);
    if (!raster)
        return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks GetDIBits for rows from top to bottom. At 32 bits a pixel the rows
    // need no padding, so they fit the raster's pixel array exactly.
    bi.bmiHeader.biHeight = -info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    int lines = GetDIBits(dc, bm, 0, UINT(info.bmHeight), raster->px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (lines != info.bmHeight)
        return nullptr;
    // GDI bitmaps generally carry no meaningful alpha, and a zero top byte would make the picture
    // fully transparent; 0x00102030 becomes 0xFF102030.
    for (uint32_t& p : raster->px)
        p |= 0xFF000000u;
    return Picture::fromRaster(std::move(raster));
}

// Converts in three steps: the METAFILEPICT header from global memory, the old-style metafile's
// bits, then an enhanced metafile built from them. The clipboard still owns mfp.hMF, so it is not
// deleted.
std::shared_ptr<const Picture> FromMetafilePict(HANDLE h)
{
    std::vector<uint8_t> bytes = GlobalBytes(h);
    if (bytes.size() < sizeof(METAFILEPICT))
        return nullptr;
    METAFILEPICT mfp;
    std::memcpy(&mfp, bytes.data(), sizeof mfp);
    UINT size = GetMetaFileBitsEx(mfp.hMF, 0, nullptr);
    if (!size)
        return nullptr;
    std::vector<uint8_t> wmf(size);
    if (GetMetaFileBitsEx(mfp.hMF, size, wmf.data()) != size)
        return nullptr;
    // Passing &mfp hands over the mapping mode and extents, from which the enhanced metafile gets
    // its intended size.
    HENHMETAFILE emf = SetWinMetaFileBits(size, wmf.data(), nullptr, &mfp);
    std::shared_ptr<const Picture> p = emf ? Picture::fromEnhMetaFile(emf) : nullptr;
    if (emf)
        DeleteEnhMetaFile(emf);
    return p;
}

// The clipboard's picture of a format (0: the first picture format there).
std::shared_ptr<const Picture> ClipboardPicture(UINT format, HRESULT& hr)
{
    const UINT png = RegisterClipboardFormatW(u"PNG");
    const UINT gif = RegisterClipboardFormatW(u"GIF");
    const UINT jfif = RegisterClipboardFormatW(u"JFIF");
    // Order of preference when the caller names no format: metafiles come first because they scale
    // without loss, then plain bitmaps, then encoded files.
    const UINT order[] = {CF_ENHMETAFILE, CF_METAFILEPICT, CF_DIB, CF_BITMAP, png, gif, jfif};
    if (!OpenClipboard(nullptr)) {
        hr = CLIPBRD_E_CANT_OPEN;
        return nullptr;
    }
    if (format == 0) {
        for (UINT f : order)
            if (IsClipboardFormatAvailable(f)) {
                format = f;
                break;
            }
    }
    std::shared_ptr<const Picture> p;
    // The handle belongs to the clipboard and is good only until CloseClipboard, so decoding is
    // finished before closing and nothing here frees it.
    HANDLE data = format ? GetClipboardData(format) : nullptr;
    // The result is set in stages: DV_E_FORMATETC while there is no data, CTL_E_INVALIDPICTURE
    // once data exists but may not decode, and S_OK only when a picture came out.
    hr = DV_E_FORMATETC;
    if (data) {
        hr = CTL_E_INVALIDPICTURE;
        if (format == CF_ENHMETAFILE) {
            p = Picture::fromEnhMetaFile(static_cast<HENHMETAFILE>(data));
        } else if (format == CF_METAFILEPICT) {
            p = FromMetafilePict(data);
        } else if (format == CF_DIB || format == CF_DIBV5) {
            std::vector<uint8_t> dib = GlobalBytes(data);
            p = Picture::fromPackedDib(dib);
        } else if (format == CF_BITMAP) {
            p = FromBitmap(static_cast<HBITMAP>(data));
        } else {
            std::vector<uint8_t> bytes = GlobalBytes(data);
            p = Picture::decode(bytes, format == jfif ? u".jpg" : u"");
        }
    }
    CloseClipboard();
    if (p)
        hr = S_OK;
    return p;
}

// Moves encoded bytes into a CoTaskMemAlloc block that the caller must release with CoTaskMemFree.
// The out values are written only on success, so the methods clear them before calling.
HRESULT HandOut(const std::vector<uint8_t>& bytes, int actual, LONG* pActualType, LONG* pSize, BYTE** ppBits)
{
    // The size is returned as a LONG, so anything above 0x7FFFFFFF bytes would turn negative.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF)
        return E_FAIL;
    auto* mem = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
    if (!mem)
        return E_OUTOFMEMORY;
    std::memcpy(mem, bytes.data(), bytes.size());
    *ppBits = mem;
    *pSize = LONG(bytes.size());
    *pActualType = actual;
    return S_OK;
}

} // namespace

// Takes the ids by value, so the enumerator owns its list and needs nothing from the store
// afterwards.
HRESULT CreateImageEnum(std::vector<LONG> ids, IEnumSourceImages** out)
{
    if (!out)
        return E_POINTER;
    *out = new (std::nothrow) EnumSourceImages(std::move(ids));
    return *out ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CImageSource::AddFileImage(BSTR fileName, LONG categories, LONG* pId)
{
    if (!pId)
        return E_POINTER;
    *pId = 0;
    if (!fileName || !*fileName)
        return E_INVALIDARG;
    // The whole file is read now and never again: callers may delete it at once.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes))
        return STG_E_FILENOTFOUND;
    std::shared_ptr<const Picture> p = Picture::decode(bytes, fileName);
    if (!p)
        return CTL_E_INVALIDPICTURE;
    // With QVIMAGE_TYPED the low byte is the caller's kind of picture (the content decides).
    LONG cats = (categories & QVIMAGE_TYPED) ? (categories & 0xFF00) : categories;
    return ImageStore::instance().addPicture(std::move(p), cats, pId);
}

STDMETHODIMP CImageSource::GetImageInfo(LONG id, IMGINFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    // The caller sets cb to the size of its structure. From 12 bytes it gets width and height;
    // nType is written only from 16 bytes, so a shorter structure is not overrun.
    if (pInfo->cb < 12)
        return E_INVALIDARG;
    std::shared_ptr<const Picture> p = ImageStore::instance().picture(id);
    // Separates an id the store knows but has no picture for (E_FAIL) from an unknown id
    // (E_INVALIDARG).
    if (!p)
        return ImageStore::instance().exists(id) ? E_FAIL : E_INVALIDARG;
    pInfo->nWidth = p->width();
    pInfo->nHeight = p->height();
    if (pInfo->cb >= 16)
        pInfo->nType = p->type();
    return S_OK;
}

STDMETHODIMP CImageSource::LockImage(LONG id, LONG bLock) { return ImageStore::instance().lock(id, bLock != 0); }

STDMETHODIMP CImageSource::SaveImageBits(LONG id, LONG imageType, LONG* pActualType, LONG* pSize, BYTE** ppBits)
{
    if (!pActualType || !pSize || !ppBits)
        return E_POINTER;
    *ppBits = nullptr;
    *pSize = 0;
    *pActualType = 0;
    std::shared_ptr<const Picture> p = ImageStore::instance().picture(id);
    if (!p)
        return E_INVALIDARG;
    int actual = 0;
    // The encoder may settle on another type than imageType; the caller learns the real one from
    // pActualType.
    std::vector<uint8_t> bytes = p->encode(imageType, &actual, true);
    return HandOut(bytes, actual, pActualType, pSize, ppBits);
}

STDMETHODIMP CImageSource::SavePatternBits(LONG id, LONG imageType, COLORREF foreground, COLORREF background,
                                           LONG* pActualType, LONG* pSize, BYTE** ppBits)
{
    if (!pActualType || !pSize || !ppBits)
        return E_POINTER;
    *ppBits = nullptr;
    *pSize = 0;
    *pActualType = 0;
    std::shared_ptr<const Picture> p = ImageStore::instance().picture(id);
    std::shared_ptr<const Raster> r = p ? p->raster() : nullptr;
    if (!r)
        return E_INVALIDARG;
    auto out = Raster::make(r->width, r->height);
    if (!out)
        return E_OUTOFMEMORY;
    // Dark pixels of the pattern take the foreground, light ones the background.
    auto pixel = [](COLORREF c) {
        // COLORREF keeps red in the low byte while rasters keep it in bits 16 to 23, so pure red
        // 0x000000FF becomes 0xFFFF0000.
        return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    };
    for (size_t i = 0; i < r->px.size(); ++i) {
        uint32_t v = r->px[i];
        double lum = 0.299 * ((v >> 16) & 0xFF) + 0.587 * ((v >> 8) & 0xFF) + 0.114 * (v & 0xFF);
        // Colour channels are premultiplied by alpha, so the threshold shrinks with it: 128 for an
        // opaque pixel, about 64 at alpha 128. A fully transparent pixel compares 0 with 0 and
        // takes the background.
        out->px[i] = lum < 128 * ((v >> 24) / 255.0) ? pixel(foreground) : pixel(background);
    }
    std::shared_ptr<const Picture> pattern = Picture::fromRaster(std::move(out));
    if (!pattern)
        return E_OUTOFMEMORY;
    int actual = 0;
    std::vector<uint8_t> bytes = pattern->encode(imageType, &actual, true);
    return HandOut(bytes, actual, pActualType, pSize, ppBits);
}

STDMETHODIMP CImageSource::PasteImage(UINT format, LONG* pId)
{
    if (!pId)
        return E_POINTER;
    *pId = 0;
    HRESULT hr = S_OK;
    std::shared_ptr<const Picture> p = ClipboardPicture(format, hr);
    if (!p)
        return FAILED(hr) ? hr : E_FAIL;
    return ImageStore::instance().addPicture(std::move(p), QVIMAGE_CAT_PICTURE, pId);
}

STDMETHODIMP CImageSource::FastGetImage(LONG id, IMAGEOBJECT* pObject) { return ImageStore::instance().fastGet(id, pObject); }

STDMETHODIMP CImageSource::CloneImage(LONG id, BSTR, LONG categories, LONG* pNewId)
{
    if (!pNewId)
        return E_POINTER;
    return ImageStore::instance().clone(id, categories, pNewId);
}

STDMETHODIMP CImageSource::AddMetaFileImage(BSTR, IMetaFile* pMetaFile, LONG* pId)
{
    if (!pId)
        return E_POINTER;
    return ImageStore::instance().addMetaFile(pMetaFile, QVIMAGE_CAT_PICTURE, pId);
}

// The interface asked for decides the object: IQVImage and IDispatch give a picture object,
// IPicture and IUnknown an OLE picture. A plain IUnknown request therefore never yields the
// picture object.
STDMETHODIMP CImageSource::GetImage(LONG id, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    std::shared_ptr<const Picture> p = ImageStore::instance().picture(id);
    if (!p)
        return E_INVALIDARG;
    if (riid == IID_IQVImage || riid == IID_IDispatch) {
        IQVImage* image = nullptr;
        HRESULT hr = CreatePictureObject(std::move(p), &image);
        if (FAILED(hr))
            return hr;
        hr = image->QueryInterface(riid, ppv);
        // Drops the creation reference. After a successful QueryInterface the caller's reference
        // keeps the object alive; after a failed one this call frees it.
        image->Release();
        return hr;
    }
    if (riid == IID_IPicture || riid == IID_IUnknown)
        return CreateOlePicture(*p, riid, ppv);
    return E_NOINTERFACE;
}

STDMETHODIMP CImageSource::Enum(LONG categoryMask, IEnumSourceImages** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    return CreateImageEnum(ImageStore::instance().ids(categoryMask), ppEnum);
}

STDMETHODIMP CImageSource::__lock(LONG flags, LONG param) { return ImageStore::session(flags, param); }

} // namespace qvgfx
