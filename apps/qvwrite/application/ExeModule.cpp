#include "apps/qvwrite/application/ExeModule.h"

#include "apps/qvwrite/drawing/ImpExSiteObject.h"
#include "apps/qvwrite/drawing/QVField.h"
#include "apps/qvwrite/drawing/QVFlyFrame.h"
#include "apps/qvwrite/drawing/QVImpExImage.h"
#include "apps/qvwrite/drawing/QVNumberLevelFormat.h"
#include "apps/qvwrite/drawing/QVNumberingStyle.h"
#include "apps/qvwrite/drawing/QVParagraphStyle.h"
#include "apps/qvwrite/drawing/QVSection.h"
#include "apps/qvwrite/drawing/QVTable.h"
#include "apps/qvwrite/drawing/QVTextFontStyle.h"
#include "libs/qvcore/app/ServerRegistration.h"
#include "platform/com/ObjBase.h"
#include "platform/com/TypeLib.h"
#include "platform/mfcui/OleApp.h"
#include "platform/win/Registry.h"
#include "platform/win/Thread.h"
#include "platform/win/WString.h"

namespace {

// The classes a conversion filter creates through the filter site's factories.
BEGIN_OBJECT_MAP(ProgramObjectMap)
OBJECT_ENTRY(CLSID_QVTextFontStyle, CQVTextFontStyle)
OBJECT_ENTRY(CLSID_QVParagraphStyle, CQVParagraphStyle)
OBJECT_ENTRY(CLSID_QVNumberingStyle, CQVNumberingStyle)
OBJECT_ENTRY(CLSID_QVNumberLevelFormat, CQVNumberLevelFormat)
OBJECT_ENTRY(CLSID_QVSection, CQVSection)
OBJECT_ENTRY(CLSID_QVImpExImage, CQVImpExImage)
OBJECT_ENTRY(CLSID_QVField, CQVField)
OBJECT_ENTRY(CLSID_QVTable, CQVTable)
OBJECT_ENTRY(CLSID_QVFlyFrame, CQVFlyFrame)
OBJECT_ENTRY(CLSID_QVWordImpExSite, CQVWordImpExSiteObject)
END_OBJECT_MAP()

constexpr const char16_t* AppIdKey = u"AppID\\{5945EB51-062E-44a4-8091-0500C3E788EF}";
constexpr const char16_t* AppIdName = u"Qvwrite";
// The program's file name mapped to its AppID.
constexpr const char16_t* ExeAppIdKey = u"AppID\\Qvwrite.EXE";

// Type library {274A8366-85E7-11D2-818E-0080AD4012CB}.
constexpr GUID LibraryId = {0x274A8366, 0x85E7, 0x11D2, {0x81, 0x8E, 0x00, 0x80, 0xAD, 0x40, 0x12, 0xCB}};

// The application registers the object model's type library at every start; unregistering the
// server takes it out again.
void UnregisterTypeLibrary() { UnRegisterTypeLib(LibraryId, 5, 0, 1033, SYS_WIN32); }

} // namespace

const GUID CExeModule::AppId = {0x5945EB51, 0x062E, 0x44A4, {0x80, 0x91, 0x05, 0x00, 0xC3, 0xE7, 0x88, 0xEF}};
ATL::_ATL_OBJMAP_ENTRY* CExeModule::s_pObjectMap = ProgramObjectMap;

CExeModule::CExeModule() = default;

CExeModule::~CExeModule() { Stop(); }

LONG CExeModule::Lock() noexcept
{
    AfxOleLockApp();
    return 1;
}

LONG CExeModule::Unlock() noexcept
{
    AfxOleUnlockApp();
    return 0;
}

void CExeModule::UpdateAppId(BOOL bRegister)
{
    if (!bRegister) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, AppIdKey);
        RegDeleteKeyW(HKEY_CLASSES_ROOT, AppIdKey);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, ExeAppIdKey);
        return;
    }
    const std::u16string name = AppIdName;
    RegSetValueW(HKEY_CLASSES_ROOT, AppIdKey, REG_SZ, name.c_str(), DWORD(name.size() * sizeof(char16_t)));
    HKEY exe = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, ExeAppIdKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &exe, nullptr) ==
        ERROR_SUCCESS) {
        const std::u16string id = AppIdKey + 6; // the braced id after "AppID\"
        RegSetValueExW(exe, u"AppID", 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                       DWORD((id.size() + 1) * sizeof(char16_t)));
        RegCloseKey(exe);
    }
}

HRESULT CExeModule::RegisterClasses(BOOL bRegister)
{
    HRESULT result = S_OK;
    for (ATL::_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry && entry->pclsid; ++entry)
        if (entry->pfnUpdateRegistry) {
            const HRESULT hr = entry->pfnUpdateRegistry(bRegister);
            if (FAILED(hr) && SUCCEEDED(result))
                result = hr;
        }
    return result;
}

BOOL CExeModule::Start(const std::vector<std::u16string>& args)
{
    m_bStarted = TRUE;
    if (FAILED(CoInitialize(nullptr))) {
        m_bStarted = FALSE;
        return FALSE;
    }
    Init(s_pObjectMap, nullptr, &LibraryId);
    m_threadId = GetCurrentThreadId();
    int request = 0; // 1 RegServer, 2 UnregServer
    for (const std::u16string& arg : args)
        if (arg.size() > 1 && (arg[0] == u'-' || arg[0] == u'/')) {
            const char16_t* token = arg.c_str() + 1;
            if (lstrcmpiW(token, u"UnregServer") == 0) {
                request = 2;
                break;
            }
            if (lstrcmpiW(token, u"RegServer") == 0) {
                request = 1;
                break;
            }
        }
    auto end = [this] {
        m_bStarted = FALSE;
        Term();
        CoUninitialize();
    };
    if (request == 2) {
        UpdateAppId(FALSE);
        RegisterClasses(FALSE);
        UnregisterTypeLibrary();
        end();
        return FALSE;
    }
    // An ordinary start registers the objects unless this program's files registered them last
    // on this profile.
    const bool current = request == 0 && QVStartRegistrationCurrent(u"qvwrite objects", {ExeAppIdKey, AppIdKey});
    HRESULT registered = S_OK;
    if (!current) {
        UpdateAppId(TRUE);
        registered = RegisterClasses(TRUE);
        if (request == 0 && SUCCEEDED(registered))
            QVMarkStartRegistration(u"qvwrite objects");
    }
    if (request == 1) {
        end();
        return FALSE;
    }
    if (FAILED(registered)) {
        end();
        return FALSE;
    }
    // Headless, the local-server class objects are found by the program's own process only.
    for (ATL::_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry && entry->pclsid; ++entry) {
        IUnknown* factory = nullptr;
        DWORD cookie = 0;
        if (FAILED(GetClassObject(*entry->pclsid, IID_IUnknown, reinterpret_cast<void**>(&factory))) ||
            FAILED(CoRegisterClassObject(*entry->pclsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
            if (factory)
                factory->Release();
            Stop();
            return FALSE;
        }
        factory->Release();
        m_cookies.push_back(cookie);
    }
    return TRUE;
}

void CExeModule::Stop()
{
    if (!m_bStarted)
        return;
    for (DWORD cookie : m_cookies)
        if (FAILED(CoRevokeClassObject(cookie)))
            break;
    m_cookies.clear();
    m_bStarted = FALSE;
    Term();
    CoUninitialize();
}
