// The process-wide image store.
#include "support/graphics/pool/ImageStore.h"

#include "support/graphics/com/Objects.h"

#include <atomic>

namespace qvgfx {

namespace {
// The programs' sessions, kept apart from the store.
std::mutex g_sessionMutex;
int g_sessions = 0;
std::atomic<bool> g_made{false};
} // namespace

ImageStore& ImageStore::instance()
{
    // Never destroyed: pool objects may be released by other modules' static objects at exit.
    static ImageStore* store = new ImageStore;
    g_made = true;
    return *store;
}

ImageStore::ImageStore()
{
    // The fill patterns take the ids below the textures, their pattern indexes (a pattern fill
    // names its pattern by that index): set bits black on white, which a fill recolours.
    LONG index = 0;
    for (const std::array<uint8_t, 8>& rows : BuiltInPatterns()) {
        if (index >= QVIMAGE_FIRST_TEXTURE_ID)
            break;
        std::shared_ptr<Raster> r = Raster::make(8, 8);
        if (!r)
            break;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                r->px[size_t(y * 8 + x)] = (rows[size_t(y)] >> (7 - x)) & 1 ? 0xFF000000u : 0xFFFFFFFFu;
        Entry e;
        e.picture = Picture::fromRaster(std::move(r));
        if (e.picture)
            m_entries.emplace(index, std::move(e));
        ++index;
    }
    for (const TextureData& t : BuiltInTextures()) {
        std::shared_ptr<const Picture> p = Picture::decode({t.bytes, t.size}, u"");
        if (!p)
            continue;
        Entry e;
        e.categories = QVIMAGE_CAT_TEXTURE;
        e.picture = std::move(p);
        insert(std::move(e));
    }
}

void ImageStore::removeForTesting(LONG id)
{
    Entry e;
    {
        std::lock_guard g(m_mutex);
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            return;
        e = std::move(it->second);
        m_entries.erase(it);
    }
    if (e.metaFile)
        e.metaFile->Release();
    if (e.surface)
        e.surface->Release();
}

LONG ImageStore::insert(Entry entry)
{
    LONG id = m_next++;
    m_entries.emplace(id, std::move(entry));
    return id;
}

HRESULT ImageStore::addPicture(std::shared_ptr<const Picture> picture, LONG categories, LONG* id)
{
    if (id)
        *id = 0;
    if (!picture)
        return E_INVALIDARG;
    Entry e;
    e.categories = categories;
    if (picture->isMetafile()) {
        // Metafile entries answer FastGetImage with an object that AttachHandle can change.
        HRESULT hr = CreateMetaFileObject(picture, &e.metaFile);
        if (FAILED(hr))
            return hr;
    } else {
        e.picture = std::move(picture);
    }
    std::lock_guard g(m_mutex);
    LONG newId = insert(std::move(e));
    if (id)
        *id = newId;
    return S_OK;
}

HRESULT ImageStore::addMetaFile(IMetaFile* metaFile, LONG categories, LONG* id)
{
    if (id)
        *id = 0;
    if (!metaFile)
        return E_INVALIDARG;
    if (!IsOwnMetaFile(metaFile))
        return E_NOINTERFACE;
    Entry e;
    e.categories = categories;
    e.metaFile = metaFile;
    metaFile->AddRef();
    std::lock_guard g(m_mutex);
    LONG newId = insert(std::move(e));
    if (id)
        *id = newId;
    return S_OK;
}

std::shared_ptr<const Picture> ImageStore::picture(LONG id)
{
    IMetaFile* mf = nullptr;
    {
        std::lock_guard g(m_mutex);
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            return nullptr;
        if (!it->second.metaFile)
            return it->second.picture;
        mf = it->second.metaFile;
        mf->AddRef();
    }
    std::shared_ptr<const Picture> p = PictureOfMetaFile(mf);
    mf->Release();
    return p;
}

bool ImageStore::exists(LONG id)
{
    std::lock_guard g(m_mutex);
    return m_entries.count(id) != 0;
}

HRESULT ImageStore::lock(LONG id, bool lock)
{
    std::lock_guard g(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return E_INVALIDARG;
    if (lock)
        ++it->second.locks;
    else if (it->second.locks > 0)
        --it->second.locks;
    else
        return S_FALSE;
    return S_OK;
}

int ImageStore::lockCount(LONG id)
{
    std::lock_guard g(m_mutex);
    auto it = m_entries.find(id);
    return it == m_entries.end() ? 0 : it->second.locks;
}

HRESULT ImageStore::fastGet(LONG id, IMAGEOBJECT* object)
{
    if (!object)
        return E_POINTER;
    object->type = 0;
    object->pUnk = nullptr;
    std::lock_guard g(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return E_INVALIDARG;
    Entry& e = it->second;
    if (e.metaFile) {
        object->type = QVIMAGEOBJECT_METAFILE;
        object->pMetaFile = e.metaFile;
        return S_OK;
    }
    if (!e.surface) {
        std::shared_ptr<const Raster> r = e.picture ? e.picture->raster() : nullptr;
        if (!r)
            return E_FAIL;
        HRESULT hr = CreateSurfaceObject(*r, &e.surface);
        if (FAILED(hr))
            return hr;
    }
    object->type = QVIMAGEOBJECT_SURFACE;
    object->pSurface = e.surface;
    return S_OK;
}

HRESULT ImageStore::clone(LONG id, LONG categories, LONG* newId)
{
    if (newId)
        *newId = 0;
    LONG cats = 0;
    {
        std::lock_guard g(m_mutex);
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            return E_INVALIDARG;
        cats = categories ? categories : it->second.categories;
    }
    std::shared_ptr<const Picture> p = picture(id);
    if (!p)
        return E_FAIL;
    return addPicture(std::move(p), cats, newId);
}

std::vector<LONG> ImageStore::ids(LONG mask)
{
    std::lock_guard g(m_mutex);
    std::vector<LONG> out;
    for (const auto& [id, e] : m_entries)
        if (mask == 0 || (e.categories & mask))
            out.push_back(id);
    return out;
}

HRESULT ImageStore::session(LONG flags, LONG)
{
    std::lock_guard g(g_sessionMutex);
    if (flags == 0)
        ++g_sessions;
    else if (flags == 1 && g_sessions > 0)
        --g_sessions;
    else
        return S_FALSE;
    return S_OK;
}

int ImageStore::sessionCount()
{
    std::lock_guard g(g_sessionMutex);
    return g_sessions;
}

bool ImageStore::madeForTesting() { return g_made; }

} // namespace qvgfx
