// Compound files written to replace a file (the saves): complete before they take its place.
#pragma once

#include "platform/com/ObjIdl.h"

namespace qvcom {
// A new compound file that is to replace pwcsName, transacted. Its commits write the whole file
// into bytes of its own beside the target, which have no name where the file system allows it
// (else a new name made exclusively there); the target is untouched until StgReplaceWithDocfile.
// Released without it, the storage leaves the folder as it was: a save that fails or is killed
// leaves nothing behind.
HRESULT StgCreateReplacingDocfile(const WCHAR* pwcsName, IStorage** ppstgOpen);
// Puts the committed file of a storage StgCreateReplacingDocfile made in the place of its target,
// by a rename (a link planted under the target's name is replaced, not followed).
// STG_E_REVERTED when changes are not committed; on failure the target stays as it was.
HRESULT StgReplaceWithDocfile(IStorage* pstg);
} // namespace qvcom
