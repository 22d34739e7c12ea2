#include "libs/qvcore/app/ServerRegistration.h"

#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <string>
#include <vector>

namespace {

constexpr QVServerClass CommonClasses[] = {
    // The drawing server: shapes, their attribute sets and the drawings that hold them.
    {u"{F823B88D-822C-4650-A166-D8585249F72A}", u"qvdraw"}, // attribute set
    {u"{3E3402BF-B779-4036-8A3F-8155EE6ABB67}", u"qvdraw"}, // auto shape
    {u"{57366B7A-A2B1-4F91-8BE6-63F8779D66D3}", u"qvdraw"}, // group
    {u"{BB613E5D-6FB4-4209-B59A-FF558504A454}", u"qvdraw"}, // curve
    {u"{B13A0C3E-9451-4BCC-B39A-97874BCDDFE0}", u"qvdraw"}, // connector
    {u"{AC06F80A-C2AF-47BE-831B-EF023220FD5A}", u"qvdraw"}, // text art
    {u"{FC8E6597-FCB8-42B7-8A3A-B02A9DA05652}", u"qvdraw"}, // simple text
    {u"{00F3D1D0-8E88-4E07-AF98-DEB532C17BAC}", u"qvdraw"}, // subpath
    {u"{78013FAE-899D-473D-85DB-409CCBD3C24D}", u"qvdraw"}, // drawing document
    {u"{4864926C-8EAB-4E0D-9B2C-579F18EFDA28}", u"qvdraw"}, // root drawing
    // The graphics component: drawing, pictures and their surfaces.
    {u"{678D7C72-29DE-4786-B575-49FDFB0CFF0F}", u"support_graphics"}, // graphics
    {u"{88E1D35C-6A39-47B6-90DE-CA81E6F78646}", u"support_graphics"}, // image pool
    {u"{B09D114A-A309-495D-911B-51A32D26E839}", u"support_graphics"}, // metafile picture
    {u"{C511C8F3-CC06-4AAC-A918-08FE81A6A9C3}", u"support_graphics"}, // picture object
    {u"{E7E79430-BD08-4305-AC3F-A44124AA758D}", u"support_graphics"}, // raster surface
    // Charts and their data.
    {u"{5BB9831C-F0A8-4AFE-9110-AC802D69949B}", u"qvchart"},
    {u"{7A3B3C43-18E4-46B2-A083-D0ABC97A75C6}", u"qvchart"},
    // Drawings between programs (the clipboard's drawing format).
    {u"{3DC60B4D-D1B1-4970-AC80-7FADBFD4900E}", u"pptconv"},
    // XML: documents, readers, writers and schemas (ribbons, packages, drawings).
    {u"{079AA557-4A18-424A-8EEE-E39F0A8D41B9}", u"msxml6"},
    {u"{88D96A0C-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    {u"{4DD441AD-526D-4A77-9F1B-9841ED802FB0}", u"msxml6"},
    {u"{88D96A0E-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    {u"{2933BF90-7B36-11D2-B20E-00C04F983E60}", u"msxml6"},
    {u"{F6D90F11-9C73-11D3-B32E-00C04F990BB4}", u"msxml6"},
    {u"{F5078F32-C551-11D3-89B9-0000F81FE221}", u"msxml6"},
    {u"{88D96A05-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    {u"{88D96A07-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    {u"{FC220AD8-A72A-4EE8-926E-0B7AD152A020}", u"msxml6"},
    {u"{88D96A0F-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    // Fonts for text art and outlines.
    {u"{275C23E2-3747-11D0-9FEA-00AA003F8646}", u"mlang"},
    // Macros' and pages' scripts.
    {u"{B54F3741-5B07-11CF-A4B0-00AA004A55E8}", u"platform_activescript"}, // VBScript
    {u"{F414C260-6AC0-11CF-B6D1-00AA00BBBB58}", u"platform_activescript"}, // JScript
    // The browser control of messages and HTML previews.
    {u"{8856F961-340A-11D0-A96B-00C04FD705A2}", u"ieframe"},
    // Embedded objects of the suite's own: field cells and page effects.
    {u"{099965A3-4FFA-11CF-BCCD-444553540000}", u"fieldctl"},
    {u"{2A4DD480-1541-4C67-9885-D972A9CF18CD}", u"pagefx"},
};

bool Registered(const std::u16string& classKey)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

std::u16string ServerKey(const char16_t* clsid) { return std::u16string(u"CLSID\\") + clsid + u"\\InprocServer32"; }

bool RegisterModule(const char16_t* module)
{
    HMODULE m = LoadLibraryW(module);
    auto registerServer = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
    return registerServer && SUCCEEDED(registerServer());
}

} // namespace

std::span<const QVServerClass> QVCommonServerClasses() { return CommonClasses; }

bool QVRegisterServersIfMissing(std::span<const QVServerClass> classes)
{
    std::vector<std::u16string> tried;
    bool all = true;
    for (const QVServerClass& c : classes) {
        if (Registered(ServerKey(c.clsid)))
            continue;
        const std::u16string module = c.module;
        bool known = false;
        for (const std::u16string& t : tried)
            known = known || t == module;
        if (!known) {
            tried.push_back(module);
            RegisterModule(c.module);
        }
        all = Registered(ServerKey(c.clsid)) && all;
    }
    return all;
}

bool QVRegisterServersIfMissing(std::initializer_list<const char16_t*> classKeys,
                                std::initializer_list<const char16_t*> modules)
{
    auto allRegistered = [&] {
        for (const char16_t* key : classKeys)
            if (!Registered(key))
                return false;
        return true;
    };
    if (allRegistered())
        return true;
    bool all = true;
    for (const char16_t* module : modules)
        all = RegisterModule(module) && all;
    return all && allRegistered();
}
