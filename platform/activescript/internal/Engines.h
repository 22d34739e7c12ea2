// The engines this module serves, each made with one reference for the caller.
#pragma once

#include "platform/activescript/internal/EngineBase.h"

namespace qvscript {

IActiveScript* CreateVbsEngine();
IActiveScript* CreateJsEngine();

} // namespace qvscript
