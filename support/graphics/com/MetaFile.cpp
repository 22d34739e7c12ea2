// The metafile picture class: an enhanced metafile that AttachHandle replaces and Recolor
// rewrites.
#include "support/graphics/com/Classes.h"

#include "platform/gdi/Gdi.h"

namespace qvgfx {

namespace {

// Holds one enhanced metafile picture behind a mutex and can swap its colours by editing the
// metafile's bytes. Recolor encodes the current picture to EMF bytes, lets RecolorEmf patch them
// record by record, and builds a new picture from the result. Pictures are never changed in place:
// each update replaces the shared pointer, so a reader holding the old one is unaffected. The free
// functions at the end create such objects and recognise them again through the IMetaFileData
// interface.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Where a record of the type keeps a COLORREF (offsets from the record's start).
std::vector<size_t> ColorOffsets(uint32_t type)
{
    switch (type) {
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
        return {8};
    case EMR_SETPIXELV:
        return {16};
    case EMR_CREATEPEN:
        return {24};
    case EMR_CREATEBRUSHINDIRECT:
        return {16};
    case EMR_EXTCREATEPEN:
        return {40};
    default:
        return {};
    }
}

} // namespace

// Patches colours in place without changing any record's length, so the sizes and offsets stored
// in the metafile stay valid.
std::vector<uint8_t> RecolorEmf(std::vector<uint8_t> bytes, LONG count, const COLORREF* from, const COLORREF* to)
{
    auto map = [&](uint32_t c, uint32_t& out) {
        // The first matching entry wins and each stored colour is looked up once, so a list that
        // swaps red and blue works. The top byte is ignored when comparing and kept when writing.
        for (LONG i = 0; i < count; ++i)
            if ((c & 0xFFFFFF) == (from[i] & 0xFFFFFF)) {
                out = (c & 0xFF000000u) | (to[i] & 0xFFFFFF);
                return true;
            }
        return false;
    };
    size_t pos = 0;
    while (pos + 8 <= bytes.size()) {
        uint8_t* rec = bytes.data() + pos;
        uint32_t type = Le32(rec), size = Le32(rec + 4);
        // Records are at least 8 bytes long, a multiple of 4, and must end within the buffer. A
        // size of 0 would otherwise loop forever; at the first bad record the walk stops and the
        // rest stays as it is.
        if (size < 8 || size % 4 || size > bytes.size() - pos)
            break;
        for (size_t off : ColorOffsets(type)) {
            uint32_t c;
            if (off + 4 <= size && map(Le32(rec + off), c))
                Put32(rec + off, c);
        }
        if (type == EMR_GRADIENTFILL && size >= 36) {
            // TRIVERTEX entries of 16 bytes with 16-bit channels.
            uint32_t n = Le32(rec + 24);
            // The 64-bit index keeps (i + 1) * 16 from wrapping for a huge vertex count, and the
            // record's size limits the loop.
            for (uint64_t i = 0; i < n && 36 + (i + 1) * 16 <= size; ++i) {
                uint8_t* v = rec + 36 + i * 16;
                uint32_t c = uint32_t(v[9]) | (uint32_t(v[11]) << 8) | (uint32_t(v[13]) << 16);
                uint32_t out;
                if (map(c, out)) {
                    // Matching uses the high byte of each 16-bit channel, and the new value fills
                    // both bytes, so 0x80 becomes 0x8080 and 0xFF the full 0xFFFF.
                    v[8] = v[9] = uint8_t(out);
                    v[10] = v[11] = uint8_t(out >> 8);
                    v[12] = v[13] = uint8_t(out >> 16);
                }
            }
        }
        if (type == EMR_EOF)
            break;
        pos += size;
    }
    return bytes;
}

// The picture is built before the lock is taken, so a bad handle leaves the old one in place. The
// handle is not deleted here and stays the caller's.
STDMETHODIMP CMetaFile::AttachHandle(HENHMETAFILE hemf)
{
    if (!hemf)
        return E_INVALIDARG;
    std::shared_ptr<const Picture> p = Picture::fromEnhMetaFile(hemf);
    if (!p)
        return E_INVALIDARG;
    std::lock_guard g(m_mutex);
    m_picture = std::move(p);
    return S_OK;
}

STDMETHODIMP CMetaFile::Recolor(LONG count, const COLORREF* oldColors, const COLORREF* newColors)
{
    if (count < 0 || (count > 0 && (!oldColors || !newColors)))
        return E_INVALIDARG;
    // Works on a snapshot; picture() takes m_mutex itself and must be called before the guard
    // below.
    std::shared_ptr<const Picture> p = picture();
    if (!p || !p->emf())
        return E_FAIL;
    if (count == 0)
        return S_OK;
    int actual = 0;
    std::vector<uint8_t> bytes = RecolorEmf(p->encode(QVIMAGE_EMF, &actual), count, oldColors, newColors);
    HENHMETAFILE emf = bytes.empty() ? nullptr : SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    if (!emf)
        return E_FAIL;
    std::shared_ptr<const Picture> recolored = Picture::fromEnhMetaFile(emf);
    DeleteEnhMetaFile(emf);
    if (!recolored)
        return E_FAIL;
    std::lock_guard g(m_mutex);
    m_picture = std::move(recolored);
    return S_OK;
}

std::shared_ptr<const Picture> CMetaFile::picture()
{
    std::lock_guard g(m_mutex);
    return m_picture;
}

void CMetaFile::setPicture(std::shared_ptr<const Picture> p)
{
    std::lock_guard g(m_mutex);
    m_picture = std::move(p);
}

HRESULT CreateMetaFileObject(std::shared_ptr<const Picture> picture, IMetaFile** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CComObject<CMetaFile>* obj = nullptr;
    HRESULT hr = CComObject<CMetaFile>::CreateInstance(&obj);
    if (FAILED(hr))
        return hr;
    obj->setPicture(std::move(picture));
    // CreateInstance returns an object with a reference count of zero; this reference is the one
    // the caller must release.
    obj->AddRef();
    *out = obj;
    return S_OK;
}

std::shared_ptr<const Picture> PictureOfMetaFile(IMetaFile* metaFile)
{
    IMetaFileData* data = nullptr;
    if (!metaFile || FAILED(metaFile->QueryInterface(IID_IMetaFileData, reinterpret_cast<void**>(&data))))
        return nullptr;
    std::shared_ptr<const Picture> p = data->picture();
    data->Release();
    return p;
}

// Tells an empty object of this kind from a foreign one, for both of which PictureOfMetaFile
// returns null.
bool IsOwnMetaFile(IMetaFile* metaFile)
{
    IMetaFileData* data = nullptr;
    if (!metaFile || FAILED(metaFile->QueryInterface(IID_IMetaFileData, reinterpret_cast<void**>(&data))))
        return false;
    data->Release();
    return true;
}

} // namespace qvgfx
