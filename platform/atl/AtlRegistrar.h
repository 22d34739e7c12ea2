// Registry scripts of in-process servers, in the registrar's text form:
//   HKCR { NoRemove CLSID { ForceRemove {…} = s 'Text' { InprocServer32 = s '%MODULE%' {
//       val ThreadingModel = s 'Both' } } } }
// Keys are created with their default value (s 'text' or d 'number'); `val Name = …` sets a named
// value; ForceRemove deletes the key's tree before creating it; NoRemove keeps the key when the
// script is reversed; Delete removes the key when registering. Reversing deletes every key the
// script names except NoRemove ones, children first. %NAME% is replaced from the map; %% is %.
#pragma once

#include "platform/win/WinDef.h"

#include <string_view>

namespace ATL {

struct _ATL_REGMAP_ENTRY {
    LPCOLESTR szKey;
    LPCOLESTR szData;
};

// A script that does not parse, or names a %NAME% the map lacks, changes nothing and gives
// E_FAIL; a failed registry write gives its error as an HRESULT. `map` ends with a null key and
// may be null.
HRESULT AtlUpdateRegistryFromScript(std::u16string_view script, BOOL bRegister, const _ATL_REGMAP_ENTRY* map);

// The script is the module's resource of type "REGISTRY" with the number nResID (UTF-8 text);
// %MODULE% names the module's file. A missing resource gives HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND).
HRESULT AtlUpdateRegistryFromResource(HMODULE module, UINT nResID, BOOL bRegister, const _ATL_REGMAP_ENTRY* map);

} // namespace ATL
