#include "servers/fieldctl/control/PropPages.h"

#include "platform/mfcui/OleControl.h"
#include "servers/fieldctl/control/Resource.h"
#include "servers/fieldctl/public/FieldCtl.h"

namespace fieldctl {

CFPageFactory::CFPageFactory(REFCLSID clsid, LPCTSTR lpszProgID, UINT idTypeName)
    : COleObjectFactory(clsid, nullptr, FALSE, lpszProgID), m_idTypeName(idTypeName)
{
}

BOOL CFPageFactory::UpdateRegistry(BOOL bRegister)
{
    if (bRegister)
        return AfxOleRegisterPropertyPageClass(qvmfc::ModuleOfAddress(this), m_clsid, m_idTypeName);
    return AfxOleUnregisterClass(m_clsid, nullptr);
}

// The pages' factories, in the module's order.
CFPageFactory g_controlTypePage(CLSID_FPPControlType, u"QVFieldCtl.CFPPControlType", IDS_PAGE_CONTROLTYPE);
CFPageFactory g_formulaPage(CLSID_FPPFormula, u"FieldCtl.CFPPFormula", IDS_PAGE_FORMULA);
CFPageFactory g_alignmentPage(CLSID_FPPAlignment, u"QVFieldCtl.CFPPAlignment", IDS_PAGE_ALIGNMENT);
CFPageFactory g_borderPage(CLSID_FPPBorder, u"QVFieldCtl.CFPPBorder", IDS_PAGE_BORDER);
CFPageFactory g_drawStylePage(CLSID_FPPDrawStyle, u"QVFieldCtl.CFPPDrawStyle", IDS_PAGE_DRAWSTYLE);
CFPageFactory g_fontPage(CLSID_FPPFont, u"QVFieldCtl.CFPPFont", IDS_PAGE_FONT);

} // namespace fieldctl
