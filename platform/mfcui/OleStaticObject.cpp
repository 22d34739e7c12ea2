/*
 * Keeps a picture, either a packed DIB or an enhanced metafile, as an OLE object that can be
 * drawn, loaded and saved but not activated or resized. An object comes either empty by class, to
 * be filled by Load, or already filled from a data object's formats. Both ways end in SetPicture,
 * which checks the bytes and works out the extent. The class id decides how the bytes are read,
 * and the same bytes are what Save writes back.
 */
#include "platform/mfcui/internal/OleStaticObject.h"

#include "platform/com/ComImpl.h"
#include "platform/com/InertOleObject.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/StgApi.h"
#include "platform/com/StreamBytes.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr OLECHAR kContents[] = u"CONTENTS";
// A picture larger than this is refused on load rather than allocated.
constexpr ULONG kMaxPicture = 256u << 20;

// Reads four bytes, lowest first, without needing alignment: 28 00 00 00 in hex gives 40. The
// caller must have checked that four bytes are there.
DWORD GetDword(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// The pixel size of a packed DIB and where its pixels start; false when the bytes are not one.
bool ParseDib(const std::vector<BYTE>& dib, LONG& width, LONG& height, size_t& bitsOffset)
{
    // The fixed offsets below reach up to byte 35, so the 40 bytes of a BITMAPINFOHEADER must be
    // present before anything is read.
    if (dib.size() < 40)
        return false;
    // Longer headers are accepted as well, as long as they lie wholly inside the bytes.
    const DWORD headerSize = GetDword(dib.data());
    if (headerSize < 40 || headerSize > dib.size())
        return false;
    width = LONG(GetDword(dib.data() + 4));
    height = LONG(GetDword(dib.data() + 8));
    const WORD bitCount = WORD(dib[14] | dib[15] << 8);
    const DWORD compression = GetDword(dib.data() + 16);
    DWORD colours = GetDword(dib.data() + 32);
    // A count of zero means the full table for the depth: 4 bits give 16 colours. The depth test
    // also keeps the shift small.
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    // A negative height marks rows stored top down and is allowed. The lowest LONG is refused
    // because callers negate the height, and its negation does not fit.
    if (width <= 0 || height == 0 || height == LONG(0x80000000) || colours > 256)
        return false;
    // With a 40-byte header, BI_BITFIELDS puts three DWORD masks after it, hence the 12. An 8-bit
    // picture with a full table starts its pixels at 40 + 256 * 4 = 1064.
    bitsOffset = size_t(headerSize) + size_t(colours) * 4 + (compression == BI_BITFIELDS && headerSize == 40 ? 12 : 0);
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // 16 bytes.
    const size_t stride = (size_t(width) * bitCount + 31) / 32 * 4;
    const size_t rows = size_t(height < 0 ? -LONGLONG(height) : height);
    // Dividing the room left by the stride avoids a product of rows and stride that could
    // overflow. Surplus bytes after the pixels are accepted.
    return bitCount != 0 && bitsOffset <= dib.size() && rows <= (dib.size() - bitsOffset) / std::max<size_t>(stride, 1);
}

// For a metafile both m_bytes and m_emf are set; for a DIB m_emf stays null, which is how Draw
// tells them apart. The destructor is private, so users of this class let go of an object through
// Release.
class StaticObject final : public qvcom::InertOleObject {
public:
    explicit StaticObject(const CLSID& clsid) : InertOleObject(clsid) {}

    // Takes the picture; false when it is not a DIB (or metafile) that can be drawn.
    bool SetPicture(std::vector<BYTE> bytes)
    {
        // Members change only after the checks have passed, so a refused picture leaves the former
        // one in place.
        SIZEL extent{};
        if (m_class == qvmfc::CLSID_StaticDib) {
            LONG width = 0, height = 0;
            size_t offset = 0;
            if (!ParseDib(bytes, width, height, offset))
                return false;
            // Pixels at the screen's 96 dpi, in HIMETRIC.
            extent.cx = LONG(MulDiv(width, 2540, 96));
            // The extent is positive for top-down rows too: 96 pixels are one inch, 2540 units.
            extent.cy = LONG(MulDiv(height < 0 ? -height : height, 2540, 96));
        } else {
            HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
            if (!emf)
                return false;
            ENHMETAHEADER header{};
            if (GetEnhMetaFileHeader(emf, sizeof header, &header))
                {
                // The header's frame is already in hundredths of a millimetre, which is HIMETRIC,
                // so nothing is converted.
                extent.cx = LONG(header.rclFrame.right - header.rclFrame.left);
                extent.cy = LONG(header.rclFrame.bottom - header.rclFrame.top);
            }
            // A second load replaces the handle, and the old one goes only once the new one
            // exists.
            if (m_emf)
                DeleteEnhMetaFile(m_emf);
            m_emf = emf;
        }
        m_bytes = std::move(bytes);
        m_extent = extent;
        return true;
    }

    // ---- IOleObject: nothing to run ----
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return OLE_E_STATIC; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return OLE_E_STATIC; }

    // ---- IPersistStorage: the picture's bytes in the stream "CONTENTS" ----
    STDMETHODIMP GetClassID(CLSID* out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_class;
        return S_OK;
    }
    STDMETHODIMP Load(IStorage* storage) override
    {
        if (!storage)
            return E_INVALIDARG;
        IStream* stream = nullptr;
        // An error here, such as a missing stream, goes back to the caller with the object
        // unchanged.
        HRESULT hr = storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        if (FAILED(hr))
            return hr;
        STATSTG stat{};
        hr = stream->Stat(&stat, STATFLAG_NONAME);
        std::vector<BYTE> bytes;
        if (SUCCEEDED(hr) && (stat.cbSize.QuadPart == 0 || stat.cbSize.QuadPart > kMaxPicture))
            hr = STG_E_READFAULT;
        if (SUCCEEDED(hr)) {
            // The size is the directory entry's word: the bytes are taken as they arrive.
            hr = qvcom::ReadStreamBytes(stream, stat.cbSize.QuadPart, bytes);
            // Fewer bytes than the entry announced make the load fail, so a cut-off picture is not
            // taken.
            if (SUCCEEDED(hr) && bytes.size() != stat.cbSize.QuadPart)
                hr = STG_E_READFAULT;
        }
        stream->Release();
        if (SUCCEEDED(hr) && !SetPicture(std::move(bytes)))
            hr = STG_E_READFAULT;
        if (SUCCEEDED(hr))
            m_dirty = false;
        return hr;
    }
    STDMETHODIMP Save(IStorage* storage, BOOL) override
    {
        if (!storage)
            return E_INVALIDARG;
        // The class id goes into the storage along with the picture, so that a reader can tell
        // which class to create for it.
        HRESULT hr = WriteClassStg(storage, m_class);
        IStream* stream = nullptr;
        if (SUCCEEDED(hr))
            hr = storage->CreateStream(kContents, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
        if (FAILED(hr))
            return hr;
        ULONG written = 0;
        // The cast to ULONG loses nothing, since Load and PictureBytes both limit the bytes to
        // kMaxPicture.
        hr = stream->Write(m_bytes.data(), ULONG(m_bytes.size()), &written);
        stream->Release();
        if (SUCCEEDED(hr) && written != m_bytes.size())
            hr = STG_E_WRITEFAULT;
        return hr;
    }

    // ---- IViewObject2 ----
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        if (!hdc || !bounds)
            return E_INVALIDARG;
        if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_ICON)
            return DV_E_DVASPECT;
        const RECT r{int(bounds->left), int(bounds->top), int(bounds->right), int(bounds->bottom)};
        // The metafile is stretched to the bounds. Icon aspect draws the same picture as content.
        if (m_emf)
            return PlayEnhMetaFile(hdc, m_emf, &r) ? S_OK : E_FAIL;
        // The layout is worked out again from the bytes on each call. An object still without a
        // picture fails the 40-byte test and answers OLE_E_BLANK.
        LONG width = 0, height = 0;
        size_t offset = 0;
        if (!ParseDib(m_bytes, width, height, offset))
            return OLE_E_BLANK;
        const auto* info = reinterpret_cast<const BITMAPINFO*>(m_bytes.data());
        StretchDIBits(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, width, height < 0 ? -height : height,
                      m_bytes.data() + offset, info, DIB_RGB_COLORS, SRCCOPY);
        return S_OK;
    }

private:
    ~StaticObject() override
    {
        if (m_emf)
            DeleteEnhMetaFile(m_emf);
    }

    std::vector<BYTE> m_bytes; // the packed DIB or the metafile's bits
    HENHMETAFILE m_emf = nullptr; // made from the bits of a metafile
};

// The bytes of the data's picture in the format; empty when it offers none.
std::vector<BYTE> PictureBytes(COleDataObject* data, CLIPFORMAT format)
{
    std::vector<BYTE> bytes;
    if (format == CF_ENHMETAFILE) {
        FORMATETC fe{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
        STGMEDIUM medium{};
        if (!data->GetData(CF_ENHMETAFILE, &medium, &fe))
            return bytes;
        // The first call, without a buffer, only asks for the size. If the second copies a
        // different number, the result is emptied and so counts as no picture.
        if (medium.tymed == TYMED_ENHMF && medium.hEnhMetaFile)
            if (const UINT n = GetEnhMetaFileBits(medium.hEnhMetaFile, 0, nullptr); n > 0 && n <= kMaxPicture) {
                bytes.resize(n);
                if (GetEnhMetaFileBits(medium.hEnhMetaFile, n, bytes.data()) != n)
                    bytes.clear();
            }
        // The medium belongs to the receiver after GetData, so it is released whether or not its
        // bytes were usable.
        ReleaseStgMedium(&medium);
        return bytes;
    }
    if (HGLOBAL h = data->GetGlobalData(CF_DIB)) {
        // GlobalSize may exceed the size asked for at allocation. The extra tail does no harm,
        // because ParseDib only requires enough bytes.
        const SIZE_T n = ::GlobalSize(h);
        if (const auto* p = static_cast<const BYTE*>(::GlobalLock(h)); p && n > 0 && n <= kMaxPicture)
            bytes.assign(p, p + n);
        ::GlobalUnlock(h);
        ::GlobalFree(h);
    }
    return bytes;
}

} // namespace

namespace qvmfc {

// The object is handed over without a further AddRef, so the caller must release it. On failure
// the result is null.
HRESULT CreateStaticObject(REFCLSID clsid, IUnknown** ppUnknown)
{
    if (!ppUnknown)
        return E_POINTER;
    *ppUnknown = nullptr;
    if (clsid != CLSID_StaticDib && clsid != CLSID_StaticMetafile)
        return REGDB_E_CLASSNOTREG;
    *ppUnknown = static_cast<IOleObject*>(new StaticObject(clsid));
    return S_OK;
}

HRESULT CreateStaticObjectFromData(COleDataObject* pDataObject, CLIPFORMAT cfFormat, IOleObject** ppObject)
{
    if (!ppObject)
        return E_POINTER;
    *ppObject = nullptr;
    if (!pDataObject)
        return E_INVALIDARG;
    // A format of 0 accepts either kind, the metafile first. If its bytes are absent or refused by
    // SetPicture, the DIB gets its turn; a format other than these two skips both and ends in
    // DV_E_FORMATETC.
    for (const CLIPFORMAT format : {CLIPFORMAT(CF_ENHMETAFILE), CLIPFORMAT(CF_DIB)}) {
        if (cfFormat != 0 && cfFormat != format)
            continue;
        std::vector<BYTE> bytes = PictureBytes(pDataObject, format);
        if (bytes.empty())
            continue;
        auto* object = new StaticObject(format == CF_DIB ? CLSID_StaticDib : CLSID_StaticMetafile);
        if (object->SetPicture(std::move(bytes))) {
            *ppObject = object;
            return S_OK;
        }
        object->Release();
    }
    return DV_E_FORMATETC;
}

} // namespace qvmfc
