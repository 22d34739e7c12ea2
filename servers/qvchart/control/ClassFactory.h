// The class factory of the server's classes: creation goes through the class's creator, which
// handles aggregation; LockServer holds the module.
#pragma once

#include "platform/com/ObjIdl.h"

namespace qvchart {

using Creator = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

// A new factory with one reference, or null when out of memory.
IClassFactory* NewClassFactory(Creator create);

} // namespace qvchart
