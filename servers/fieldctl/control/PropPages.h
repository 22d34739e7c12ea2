// The property-page classes of the field control as the module registers them.
#pragma once

#include "platform/mfcui/OleApp.h"

namespace fieldctl {

// The factory of one page class: it registers the class under its type name.
class CFPageFactory : public COleObjectFactory {
public:
    CFPageFactory(REFCLSID clsid, LPCTSTR lpszProgID, UINT idTypeName);
    BOOL UpdateRegistry(BOOL bRegister) override;

private:
    UINT m_idTypeName;
};

} // namespace fieldctl
