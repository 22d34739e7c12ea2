// The OLE picture object over GDI bitmaps and enhanced metafiles.
#include "platform/com/OleCtl.h"

#include "platform/com/ComImpl.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PackedDib.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr double kHimetricPerInch = 2540.0;
constexpr double kScreenDpi = 96.0;

// HIMETRIC is hundredths of a millimetre, so 96 pixels make 2540, and a single pixel rounds from
// 26.46 to 26. RenderBitmap scales by the stored sizes rather than by these constants, so the
// rounding does not shift the far edge.
LONG PixelsToHimetric(LONG px) { return LONG(std::lround(px * kHimetricPerInch / kScreenDpi)); }

class OlePicture final : public qvcom::ComImpl<IPicture> {
public:
    // The size is measured once, here. A handle that cannot be read leaves it at 0, which Render
    // answers with CTL_E_INVALIDPICTURE.
    OlePicture(SHORT type, HGDIOBJ handle, HPALETTE pal, bool own) : m_type(type), m_handle(handle), m_pal(pal), m_own(own)
    {
        if (type == PICTYPE_BITMAP) {
            BITMAP bm{};
            if (GetObjectW(handle, sizeof bm, &bm)) {
                m_pxWidth = bm.bmWidth;
                m_pxHeight = bm.bmHeight;
            }
            m_hmWidth = PixelsToHimetric(m_pxWidth);
            m_hmHeight = PixelsToHimetric(m_pxHeight);
        } else if (type == PICTYPE_ENHMETAFILE) {
            ENHMETAHEADER h{};
            if (GetEnhMetaFileHeader(HENHMETAFILE(handle), sizeof h, &h)) {
                // rclFrame is already in hundredths of a millimetre, so it needs no conversion.
                m_hmWidth = h.rclFrame.right - h.rclFrame.left;
                m_hmHeight = h.rclFrame.bottom - h.rclFrame.top;
            }
        }
    }

    void SetOwned(bool own) { m_own = own; }

    STDMETHODIMP get_Handle(OLE_HANDLE* pHandle) override
    {
        if (!pHandle)
            return E_POINTER;
        *pHandle = OLE_HANDLE(m_handle);
        return S_OK;
    }
    STDMETHODIMP get_hPal(OLE_HANDLE* phPal) override
    {
        if (!phPal)
            return E_POINTER;
        *phPal = OLE_HANDLE(m_pal);
        return S_OK;
    }
    STDMETHODIMP get_Type(SHORT* pType) override
    {
        if (!pType)
            return E_POINTER;
        *pType = m_type;
        return S_OK;
    }
    STDMETHODIMP get_Width(OLE_XSIZE_HIMETRIC* pWidth) override
    {
        if (!pWidth)
            return E_POINTER;
        *pWidth = m_hmWidth;
        return S_OK;
    }
    STDMETHODIMP get_Height(OLE_YSIZE_HIMETRIC* pHeight) override
    {
        if (!pHeight)
            return E_POINTER;
        *pHeight = m_hmHeight;
        return S_OK;
    }
    STDMETHODIMP Render(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                        OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT) override
    {
        if (!hDC)
            return E_INVALIDARG;
        // An empty picture has no size, so this test must come before the size check for it to
        // count as success. Zero source extents must stop here too, since RenderMetafile divides
        // by them.
        if (m_type == PICTYPE_NONE || cx == 0 || cy == 0 || cxSrc == 0 || cySrc == 0)
            return S_OK;
        if (m_hmWidth <= 0 || m_hmHeight <= 0)
            return CTL_E_INVALIDPICTURE;
        if (m_type == PICTYPE_BITMAP)
            return RenderBitmap(hDC, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc);
        return RenderMetafile(hDC, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc);
    }
    STDMETHODIMP set_hPal(OLE_HANDLE hPal) override
    {
        m_pal = HPALETTE(hPal);
        return S_OK;
    }
    // SelectPicture is not implemented, so no device context holds the picture and the answer is
    // null.
    STDMETHODIMP get_CurDC(HDC* phDC) override
    {
        if (!phDC)
            return E_POINTER;
        *phDC = nullptr;
        return S_OK;
    }
    STDMETHODIMP SelectPicture(HDC, HDC*, OLE_HANDLE*) override { return E_NOTIMPL; }
    STDMETHODIMP get_KeepOriginalFormat(BOOL* pKeep) override
    {
        if (!pKeep)
            return E_POINTER;
        *pKeep = m_keep;
        return S_OK;
    }
    STDMETHODIMP put_KeepOriginalFormat(BOOL keep) override
    {
        m_keep = keep;
        return S_OK;
    }
    STDMETHODIMP PictureChanged() override { return S_OK; }
    STDMETHODIMP SaveAsFile(IStream*, BOOL, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Attributes(DWORD* pDwAttr) override
    {
        if (!pDwAttr)
            return E_POINTER;
        *pDwAttr = m_type == PICTYPE_ENHMETAFILE ? PICTURE_SCALABLE | PICTURE_TRANSPARENT : 0;
        return S_OK;
    }

private:
    // Private, so the object ends through its reference count and not by a direct delete. Each
    // kind of handle needs its own call, as DeleteObject does not free an enhanced metafile.
    ~OlePicture() override
    {
        if (!m_own || !m_handle)
            return;
        if (m_type == PICTYPE_BITMAP)
            DeleteObject(m_handle);
        else if (m_type == PICTYPE_ENHMETAFILE)
            DeleteEnhMetaFile(HENHMETAFILE(m_handle));
    }

    HRESULT RenderBitmap(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc)
    {
        // HIMETRIC counts up from the bottom; pixel rows count down from the top.
        double kx = double(m_pxWidth) / m_hmWidth;
        // A 96 by 48 pixel bitmap measures 2540 by 1270. Its lower half is ySrc 635 with cySrc
        // -635, which gives sy 24 and sh 24. A positive cySrc gives a negative sh, and StretchBlt
        // then mirrors the picture.
        double ky = double(m_pxHeight) / m_hmHeight;
        int sx = int(std::lround(xSrc * kx));
        int sw = int(std::lround(cxSrc * kx));
        int sy = int(std::lround((m_hmHeight - ySrc) * ky));
        int sh = int(std::lround(-cySrc * ky));
        HDC mem = CreateCompatibleDC(hDC);
        if (!mem)
            return E_OUTOFMEMORY;
        // Selecting fails when the bitmap is still selected into another device context; the blit
        // is then skipped and the result is E_FAIL.
        HGDIOBJ old = SelectObject(mem, m_handle);
        BOOL ok = old ? StretchBlt(hDC, x, y, cx, cy, mem, sx, sy, sw, sh, SRCCOPY) : FALSE;
        // Putting the old bitmap back releases m_handle, which could not be deleted while
        // selected.
        if (old)
            SelectObject(mem, old);
        DeleteDC(mem);
        return ok ? S_OK : E_FAIL;
    }

    HRESULT RenderMetafile(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc)
    {
        // The whole picture's place follows from the source rectangle's place in it; the
        // destination clips it.
        double kx = double(cx) / cxSrc;
        // Take a 1000 by 500 picture whose right half (xSrc 500, cxSrc 500, ySrc 500, cySrc -500)
        // goes to a 100 by 100 square at 10, 20. Both scales are 0.2, so the whole picture spans
        // -90 to 110 across and 20 to 120 down, and the clip keeps 10 to 110.
        double ky = double(cy) / -cySrc;
        double left = x - xSrc * kx;
        double top = y - (m_hmHeight - ySrc) * ky;
        RECT whole{LONG(std::lround(left)), LONG(std::lround(top)), LONG(std::lround(left + m_hmWidth * kx)),
                   LONG(std::lround(top + m_hmHeight * ky))};
        // The clip set next would otherwise stay on the caller's device context after the call.
        int saved = SaveDC(hDC);
        // cx and cy may be negative for a mirrored drawing, so the corners are put in order first.
        IntersectClipRect(hDC, std::min(x, x + cx), std::min(y, y + cy), std::max(x, x + cx), std::max(y, y + cy));
        BOOL ok = PlayEnhMetaFile(hDC, HENHMETAFILE(m_handle), &whole);
        if (saved)
            RestoreDC(hDC, -1);
        return ok ? S_OK : E_FAIL;
    }

    SHORT m_type;
    HGDIOBJ m_handle;
    HPALETTE m_pal;
    bool m_own;
    BOOL m_keep = TRUE;
    // Set for bitmaps only; a metafile leaves both at 0.
    LONG m_pxWidth = 0, m_pxHeight = 0;
    LONG m_hmWidth = 0, m_hmHeight = 0;
};

} // namespace

// A null description makes an empty picture. Handles are checked before the object is made, and on
// every failure they still belong to the caller.
HRESULT OleCreatePictureIndirect(LPPICTDESC lpPictDesc, REFIID riid, BOOL fOwn, LPVOID* lplpvObj)
{
    if (!lplpvObj)
        return E_POINTER;
    *lplpvObj = nullptr;
    SHORT type = PICTYPE_NONE;
    HGDIOBJ handle = nullptr;
    HPALETTE pal = nullptr;
    if (lpPictDesc) {
        if (lpPictDesc->cbSizeofstruct != sizeof(PICTDESC))
            return E_INVALIDARG;
        // picType is unsigned while PICTYPE_UNINITIALIZED is -1, so the cast is what lets that
        // case match.
        switch (int(lpPictDesc->picType)) {
        case PICTYPE_NONE:
        case PICTYPE_UNINITIALIZED:
            break;
        case PICTYPE_BITMAP:
            type = PICTYPE_BITMAP;
            handle = lpPictDesc->bmp.hbitmap;
            pal = lpPictDesc->bmp.hpal;
            if (GetObjectType(handle) != OBJ_BITMAP)
                return E_INVALIDARG;
            break;
        case PICTYPE_ENHMETAFILE: {
            type = PICTYPE_ENHMETAFILE;
            handle = HGDIOBJ(lpPictDesc->emf.hemf);
            ENHMETAHEADER h{};
            // The header is read only to prove that the handle is an enhanced metafile.
            if (!GetEnhMetaFileHeader(lpPictDesc->emf.hemf, sizeof h, &h))
                return E_INVALIDARG;
            break;
        }
        case PICTYPE_METAFILE:
        case PICTYPE_ICON:
            return E_NOTIMPL;
        default:
            return E_INVALIDARG;
        }
    }
    // Owned only once handed out: a refused interface leaves the caller its handle.
    auto* pic = new (std::nothrow) OlePicture(type, handle, pal, false);
    if (!pic)
        return E_OUTOFMEMORY;
    HRESULT hr = pic->QueryInterface(riid, lplpvObj);
    if (SUCCEEDED(hr))
        pic->SetOwned(fOwn != FALSE);
    // Drops the creating reference. After a failed QueryInterface this destroys the object, and
    // m_own is then still false.
    pic->Release();
    return hr;
}

// An lSize of 0 reads to the end of the stream; a positive one must be met exactly. The kind of
// picture is told from the leading bytes.
HRESULT OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL, REFIID riid, LPVOID* lplpvObj)
{
    if (!lplpvObj)
        return E_POINTER;
    *lplpvObj = nullptr;
    if (!lpstream || lSize < 0)
        return E_INVALIDARG;
    constexpr size_t kMaxBytes = size_t(64) << 20;
    std::vector<BYTE> bytes;
    BYTE chunk[8192];
    for (;;) {
        size_t want = sizeof chunk;
        // Never asks for more than lSize, so the stream is left right behind the picture. For
        // 10000 bytes the reads ask for 8192, then 1808, then the loop ends.
        if (lSize > 0)
            want = std::min(want, size_t(lSize) - bytes.size());
        if (want == 0)
            break;
        ULONG got = 0;
        if (FAILED(lpstream->Read(chunk, ULONG(want), &got)))
            return CTL_E_INVALIDPICTURE;
        if (got == 0)
            break;
        // Tested before the insert, so the buffer never grows past 64 MB even when lSize is 0 and
        // the stream is endless.
        if (bytes.size() + got > kMaxBytes)
            return E_OUTOFMEMORY;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (lSize > 0 && bytes.size() != size_t(lSize))
        return CTL_E_INVALIDPICTURE;

    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    // A metafile is known by a first record of type 1 and the mark at offset 40, hence at least 44
    // bytes. Anything else is refused.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = QvBitmapFromBmpFile(bytes.data(), bytes.size());
        if (!desc.bmp.hbitmap)
            return CTL_E_INVALIDPICTURE;
    } else if (bytes.size() >= 44 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0 &&
               bytes[40] == ' ' && bytes[41] == 'E' && bytes[42] == 'M' && bytes[43] == 'F') {
        desc.picType = PICTYPE_ENHMETAFILE;
        desc.emf.hemf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
        if (!desc.emf.hemf)
            return CTL_E_INVALIDPICTURE;
    } else {
        return CTL_E_INVALIDPICTURE;
    }
    HRESULT hr = OleCreatePictureIndirect(&desc, riid, TRUE, lplpvObj);
    // The picture takes the handle only on success, so here it must still be deleted, by the call
    // that fits its kind.
    if (FAILED(hr)) {
        if (desc.picType == PICTYPE_BITMAP)
            DeleteObject(desc.bmp.hbitmap);
        else
            DeleteEnhMetaFile(desc.emf.hemf);
    }
    return hr;
}
