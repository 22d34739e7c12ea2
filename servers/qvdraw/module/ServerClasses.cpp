#include "servers/qvdraw/module/ServerClasses.h"

#include "servers/qvdraw/autoshape/AutoShape.h"
#include "servers/qvdraw/autoshape/CustomGeometry.h"
#include "servers/qvdraw/connectors/Connector.h"
#include "servers/qvdraw/containers/Group.h"
#include "servers/qvdraw/core/AttributeSet.h"
#include "servers/qvdraw/paths/Curve.h"
#include "servers/qvdraw/textart/TextArt.h"

namespace qvdraw {

ClassCreator CreatorOf(REFCLSID clsid)
{
    if (clsid == CLSID_AttributeSet)
        return &CreateInstance<CAttributeSet>;
    if (clsid == CLSID_Curve)
        return &CreateInstance<CCurve>;
    if (clsid == CLSID_Group)
        return &CreateInstance<CGroup>;
    if (clsid == CLSID_SimpleText)
        return &CreateInstance<CSimpleText>;
    if (clsid == CLSID_DrawingDocument)
        return &CreateInstance<CDrawingDocument>;
    if (clsid == CLSID_Connector)
        return &CreateInstance<CConnector>;
    if (clsid == CLSID_TextArt)
        return &CreateInstance<C_text_art>;
    if (clsid == CLSID_DrawingsLibraryX)
        return &CreateInstance<CDgsLibX>;
    if (clsid == CLSID_AutoShape)
        return &CreateInstance<CAutoShape>;
    return nullptr;
}

} // namespace qvdraw
