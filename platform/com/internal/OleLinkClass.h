// The class object of link objects (CLSID_StdOleLink), served by CoGetClassObject itself.
#pragma once

#include "platform/com/Unknwn.h"

namespace qvcom {
HRESULT GetLinkClassObject(REFIID riid, void** ppv);
}
