// The filter's module lock count: live objects plus LockServer locks.
#pragma once

#include "platform/com/ObjIdl.h"

namespace pptconv {

void ModuleLock() noexcept;
void ModuleUnlock() noexcept;
LONG ModuleLockCount() noexcept;

using Creator = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

// A new factory with one reference, or null when out of memory.
IClassFactory* NewClassFactory(Creator create);

} // namespace pptconv
