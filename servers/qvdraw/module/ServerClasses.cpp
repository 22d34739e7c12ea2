#include "servers/qvdraw/module/ServerClasses.h"

#include "servers/qvdraw/core/AttributeSet.h"

namespace qvdraw {

ClassCreator CreatorOf(REFCLSID clsid)
{
    if (clsid == CLSID_AttributeSet)
        return &CreateInstance<CAttributeSet>;
    return nullptr;
}

} // namespace qvdraw
