// The one image store of the process behind every image-pool object. The two-colour fill patterns
// hold ids 0 to 47 (their pattern indexes), the pool's own textures 48 up; ids are never reused
// and entries stay for the process.
#pragma once

#include "support/graphics/pool/Picture.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <map>
#include <mutex>

namespace qvgfx {

class ImageStore {
public:
    static ImageStore& instance();

    // The new entry's id in *id (0 on failure).
    HRESULT addPicture(std::shared_ptr<const Picture> picture, LONG categories, LONG* id);
    // Takes a reference to one of the component's metafile objects; its picture may come later
    // (AttachHandle). E_NOINTERFACE for another implementation's object.
    HRESULT addMetaFile(IMetaFile* metaFile, LONG categories, LONG* id);
    // Null for an unknown id or a metafile entry without a picture yet.
    std::shared_ptr<const Picture> picture(LONG id);
    bool exists(LONG id);
    HRESULT lock(LONG id, bool lock);
    int lockCount(LONG id);
    HRESULT fastGet(LONG id, IMAGEOBJECT* object);
    HRESULT clone(LONG id, LONG categories, LONG* newId);
    // Ids with a category in the mask (every id for 0), ascending.
    std::vector<LONG> ids(LONG mask);
    // (0, 0) opens a program session, (1, 0) closes one; S_FALSE for anything else. Counted
    // without making the store: every program opens one at its start, and the store's built-in
    // textures take a tenth of a one-page print's start to decode.
    static HRESULT session(LONG flags, LONG param);
    static int sessionCount();
    // Whether instance() made the store yet.
    static bool madeForTesting();
    // Ids are never reused and entries never go; a fuzz run that adds an image per input drops
    // each one again, so that its memory stays flat.
    void removeForTesting(LONG id);

private:
    struct Entry {
        LONG categories = 0;
        int locks = 0;
        std::shared_ptr<const Picture> picture; // raster entries and metafiles from files
        IMetaFile* metaFile = nullptr;          // metafile entries (one reference)
        ISurface* surface = nullptr;            // made for FastGetImage (one reference)
    };

    ImageStore();
    LONG insert(Entry entry);

    std::mutex m_mutex;
    std::map<LONG, Entry> m_entries;
    LONG m_next = QVIMAGE_FIRST_TEXTURE_ID;
};

} // namespace qvgfx
