// The creation functions of the server's creatable classes, by class id.
#pragma once

#include "platform/com/Unknwn.h"

namespace qvdraw {

using ClassCreator = HRESULT (*)(IUnknown* outer, REFIID iid, void** pp);

// Null for a class id the server does not create (yet).
ClassCreator CreatorOf(REFCLSID clsid);

} // namespace qvdraw
