// Message conditions over the manifest, the system information and the registry view.
#include "libs/inmsg/xml/MsgFilter.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    inmsgfuzz::Root();
    static MRVMCX::CMsgFilter* filter = [] {
        auto* f = new MRVMCX::CMsgFilter();
        f->LoadManifest(u"<productmanifest version='1'><licenseinfolist><licenseinfo licenseid='L' language='EN'/>"
                        u"</licenseinfolist></productmanifest>");
        f->LoadSystemInfo(u"<systeminfo version='1' online='true' countrycode='US'/>");
        return f;
    }();
    filter->Evaluate(inmsgfuzz::Text(data, size));
    return 0;
}
