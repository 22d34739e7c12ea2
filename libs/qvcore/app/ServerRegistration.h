// In-process servers that set-up registers, registered from the modules beside the program on a
// configuration no installer has run on.
#pragma once

#include <initializer_list>

// When a class of `classKeys` (keys under HKEY_CLASSES_ROOT) is missing, calls every module's
// DllRegisterServer (bare names: looked up beside the program only; the modules stay loaded).
// True when every class is registered afterwards.
bool QVRegisterServersIfMissing(std::initializer_list<const char16_t*> classKeys,
                                std::initializer_list<const char16_t*> modules);
