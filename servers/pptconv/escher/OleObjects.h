// Embedded objects of drawings: an object saved into the OLE 1 stream form and back into a
// storage, and the object's presentation picture for the picture store.
#pragma once

#include "platform/com/ObjIdl.h"

#include <span>
#include <vector>

struct IOleObject;

namespace pptconv::escher {

class BlipStore;

// The object saved into a compound file and converted into its OLE 1 stream form.
HRESULT ObjectToOleStream(IOleObject* object, std::vector<BYTE>& out);
// The object saved into a compound file: the file's bytes.
HRESULT ObjectToStorageBytes(IOleObject* object, std::vector<BYTE>& out);
// A new storage in memory holding the object of an OLE 1 stream; *storage null on failure.
HRESULT OleStreamToStorage(std::span<const BYTE> bytes, IStorage** storage);
// Removes the first metafile presentation (CF_METAFILEPICT or CF_ENHMETAFILE) the object keeps
// in its cache; nothing for an object without a cache.
void DropCachedMetafile(IOleObject* object);
// The object's metafile presentation added to the store: its index, or -1 when it has none.
LONG AddPresentationPicture(IOleObject* object, DWORD aspect, BlipStore& store);

} // namespace pptconv::escher
