// The framework's macro services behind the core's hooks: the application's global macros,
// the global macro store (".Global!!"), the application's macro forms, the macro menu manager
// and running macros by name.
#pragma once

#include "libs/qvcore/seams/Seams.h"

class CQVGlobalMacros;
class CQVMacroDoc;
class CQVMacroFormCollection;

namespace qvcore::macros {

void InstallHooks(seams::Hooks& hooks);

// Null before start-up made them and after exit.
CQVGlobalMacros* GetGlobalMacros();
CQVMacroDoc* GetGlobalStore();
CQVMacroFormCollection* GetAppMacroForms();

} // namespace qvcore::macros
