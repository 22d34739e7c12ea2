/*
 * Gives back the module lock that each object's constructor took.
 */
#include "servers/pptconv/com/ComObject.h"

namespace pptconv {

ComObjectBase::~ComObjectBase() { ModuleUnlock(); }

} // namespace pptconv
