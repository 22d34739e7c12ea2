/*
 * Supplies the COM objects, object providers and one-time process setup that macro tests run
 * against. A script name is looked up in a document's or provider's map, which hands out a counted
 * reference; GetIDsOfNames then turns a member name into a DISPID, and Invoke uses that to call
 * the registered lambda. MainFrame runs EnsureEnvironment itself, and both keep their state in
 * file-level variables, so repeated calls reuse the first setup.
 */
#include "MacroTestSupport.h"

#include "platform/com/ObjBase.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "platform/win/WString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace macrotest {
namespace {

class CMacroTestApp : public CWinApp {
public:
    CMacroTestApp() : CWinApp(u"QvMacroTest") {}
};
// AfxGetApp in MainFrame needs an application object; as in MFC, constructing one at namespace
// scope provides it before the tests run.
CMacroTestApp g_app;
CMDIFrameWnd* g_main = nullptr;
bool g_ready = false;

} // namespace

int TestMacroDoc::GetGlobalAutoObjects(CStringArray& plain, CStringArray& eventSources)
{
    for (auto& [name, obj] : objects)
        plain.Add(name.c_str());
    for (auto& [name, obj] : sources)
        eventSources.Add(name.c_str());
    return 1;
}

HRESULT TestMacroDoc::GetGlobalAutoObjectIUnknown(const CString& name, int kind, IUnknown** ppOut)
{
    *ppOut = nullptr;
    // Kind 1 searches the event sources and every other kind the plain objects, so a name found
    // only in the other map gives CO_E_OBJNOTREG.
    auto& map = kind == 1 ? sources : objects;
    auto it = map.find(name.GetString());
    if (it == map.end())
        return CO_E_OBJNOTREG;
    it->second->AddRef();
    *ppOut = it->second;
    return S_OK;
}

STDMETHODIMP TestObject::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) TestObject::Release()
{
    // The count is copied first because m_refs is gone once the object deletes itself.
    ULONG n = --m_refs;
    if (!n)
        delete this;
    return n;
}

STDMETHODIMP TestObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids)
{
    for (size_t k = 0; k < m_members.size(); ++k) {
        if (_wcsicmp(m_members[k].first.c_str(), names[0]) == 0) {
            // A DISPID is the member's index plus one, which leaves 0, the default-member id
            // DISPID_VALUE, unused. Add only appends, so an id stays valid when members are added
            // later.
            ids[0] = DISPID(k + 1);
            return S_OK;
        }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP TestObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO*,
                                UINT*)
{
    // Ids of 0 and below wrap to a huge size_t, so the single upper-bound check rejects them too:
    // id 0 becomes -1 and then the largest size_t.
    size_t k = size_t(id - 1);
    if (k >= m_members.size())
        return DISP_E_MEMBERNOTFOUND;
    std::vector<VARIANT*> args;
    // COM stores arguments last first; with two arguments, i = 0 takes rgvarg[1], the first one
    // written in the call.
    for (UINT i = 0; i < dp->cArgs; ++i)
        args.push_back(&dp->rgvarg[dp->cArgs - 1 - i]);
    return m_members[k].second(flags, args, result);
}

HRESULT TestProvider::GetGlobalAutoObjects(CMFBaseDocForMacros*, CStringArray& plain, CStringArray&)
{
    for (auto& [name, obj] : objects)
        plain.Add(name.c_str());
    return S_OK;
}

HRESULT TestProvider::GetGlobalAutoObjectIUnknown(CMFBaseDocForMacros*, const CString& name, int, IUnknown** ppOut)
{
    *ppOut = nullptr;
    auto it = objects.find(name.GetString());
    if (it == objects.end())
        return CO_E_OBJNOTREG;
    it->second->AddRef();
    *ppOut = it->second;
    return S_OK;
}

HRESULT TestProvider::GetApplicationObject(IUnknown** ppOut)
{
    *ppOut = application;
    if (application)
        application->AddRef();
    return application ? S_OK : E_FAIL;
}

HRESULT TestProvider::GetTypeInfo_Application(ITypeInfo** ppOut)
{
    *ppOut = nullptr;
    return E_NOTIMPL;
}

void EnsureEnvironment()
{
    if (g_ready)
        return;
    g_ready = true;
    // A registry store of the test program's own.
    static std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvmacro-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer with a
        // terminating zero.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        return std::string(::mkdtemp(buf.data()));
    }();
    ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
    CoInitialize(nullptr);
    void* module = ::dlopen((std::string(QV_BIN_DIR) + "/libplatform_activescript.so").c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    HMODULE lang = LoadLibraryExW(u"QVEnu.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(lang, nullptr);
    AfxSetResourceHandle(lang);
}

CMDIFrameWnd* MainFrame()
{
    EnsureEnvironment();
    if (!g_main) {
        g_main = new CMDIFrameWnd;
        g_main->Create(nullptr, u"Macro test");
        AfxGetApp()->m_pMainWnd = g_main;
        g_main->ShowWindow(SW_SHOW);
    }
    return g_main;
}

void Pump() { TestPumpMessages(); }

std::u16string Str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

} // namespace macrotest
