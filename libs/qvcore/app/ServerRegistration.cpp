#include "libs/qvcore/app/ServerRegistration.h"

#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

namespace {

bool AllRegistered(std::initializer_list<const char16_t*> classKeys)
{
    for (const char16_t* key : classKeys) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
    }
    return true;
}

} // namespace

bool QVRegisterServersIfMissing(std::initializer_list<const char16_t*> classKeys,
                                std::initializer_list<const char16_t*> modules)
{
    if (AllRegistered(classKeys))
        return true;
    bool all = true;
    for (const char16_t* module : modules) {
        HMODULE m = LoadLibraryW(module);
        auto registerServer = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
        all = registerServer && SUCCEEDED(registerServer()) && all;
    }
    return all && AllRegistered(classKeys);
}
