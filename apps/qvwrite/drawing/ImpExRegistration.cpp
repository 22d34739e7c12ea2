/*
 * Writes or deletes the HKEY_CLASSES_ROOT entries of one COM class per call. UpdateClassRegistry
 * turns the record into a CLSID text, a ProgID and its version-independent form, and hands each
 * key to SetDefault or SetNamed, which answer with a bool. Nothing is kept between calls. After
 * the first failed write the later writes are skipped, and the keys already written stay in place.
 */
#include "apps/qvwrite/drawing/ImpExRegistration.h"

#include "platform/atl/AtlCom.h"
#include "platform/win/Registry.h"

#include <string>

namespace impex {

const GUID LibQVWrite = qvcom::ParseGuidLiteral("274A8366-85E7-11D2-818E-0080AD4012CB");
const GUID LibQVWordImpEx = qvcom::ParseGuidLiteral("E95C8B21-AA1E-4AF4-B65B-698BC3C5A2EC");

namespace {

constexpr const char16_t* AppIdText = u"{5945EB51-062E-44a4-8091-0500C3E788EF}";

// Sets the unnamed value of a key, which RegSetValueW creates if it is not there. The length is in
// bytes and counts the closing zero: a two-character value gives (2 + 1) * 2 = 6.
bool SetDefault(const std::u16string& key, const std::u16string& value)
{
    return RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(),
                        DWORD((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}

bool SetNamed(const std::u16string& key, const char16_t* name, const std::u16string& value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LSTATUS s = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(h);
    return s == ERROR_SUCCESS;
}

// "Orvanta.QVSection.5" → "Orvanta.QVSection"; an unversioned ProgID is its own.
std::u16string VersionIndependent(const std::u16string& progId)
{
    // A missing, leading or trailing dot returns the text whole. So does a last part that is not
    // all digits, such as "A.B.5x".
    const size_t dot = progId.rfind(u'.');
    if (dot == std::u16string::npos || dot + 1 == progId.size() || dot == 0)
        return progId;
    for (size_t i = dot + 1; i < progId.size(); ++i)
        if (progId[i] < u'0' || progId[i] > u'9')
            return progId;
    // A ProgID with one dot is "Vendor.Class": its last part is a name, not a version.
    if (progId.find(u'.') == dot)
        return progId;
    return progId.substr(0, dot);
}

std::u16string ModulePath()
{
    // The cast is unchecked, so the global ATL module has to be a CComModule; with none set the
    // path is empty.
    auto* module = static_cast<ATL::CComModule*>(ATL::_pAtlModule);
    return module ? module->ModuleFileName() : std::u16string();
}

} // namespace

HRESULT UpdateClassRegistry(const ClassRegistration& c, BOOL bRegister)
{
    const std::u16string clsid = qvcom::GuidToString(*c.clsid);
    const std::u16string classKey = u"CLSID\\" + clsid;
    const std::u16string progId = c.progId ? c.progId : u"";
    const std::u16string independent = VersionIndependent(progId);
    if (!bRegister) {
        // An empty ProgID must not reach the registry calls: an empty subkey name stands for the
        // root itself. Delete results are ignored, so removing a class that was never registered
        // still gives S_OK.
        if (!progId.empty()) {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, progId.c_str());
            if (independent != progId)
                RegDeleteTreeW(HKEY_CLASSES_ROOT, independent.c_str());
        }
        RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey.c_str());
        return S_OK;
    }
    const std::u16string display =
        c.displayName ? std::u16string(c.displayName) : std::u16string(c.coclass) + u" Class";
    bool ok = true;
    if (!progId.empty()) {
        ok = ok && SetDefault(progId, display) && SetDefault(progId + u"\\CLSID", clsid);
        if (independent != progId)
            ok = ok && SetDefault(independent, display) && SetDefault(independent + u"\\CLSID", clsid) &&
                 SetDefault(independent + u"\\CurVer", progId);
    }
    // ForceRemove: the class key is written afresh.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey.c_str());
    // All values under the class key have to be written after the tree delete above, which would
    // take them away again.
    ok = ok && SetDefault(classKey, display);
    if (!progId.empty())
        ok = ok && SetDefault(classKey + u"\\ProgID", progId) &&
             SetDefault(classKey + u"\\VersionIndependentProgID", independent);
    const std::u16string module = ModulePath();
    ok = ok && SetDefault(classKey + u"\\Programmable", u"");
    if (c.localServer)
        ok = ok && SetDefault(classKey + u"\\LocalServer32", module);
    else
        ok = ok && SetDefault(classKey + u"\\InprocServer32", module) &&
             SetNamed(classKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment");
    ok = ok && SetDefault(classKey + u"\\TypeLib", qvcom::GuidToString(c.typeLib));
    if (c.appId)
        ok = ok && SetNamed(classKey, u"AppID", AppIdText);
    return ok ? S_OK : E_FAIL;
}

} // namespace impex
