// The browser control's object (one reference, owned by the caller).
#pragma once

#include "platform/com/Unknwn.h"

namespace qvhtml {

IUnknown* CreateWebBrowser();

} // namespace qvhtml
