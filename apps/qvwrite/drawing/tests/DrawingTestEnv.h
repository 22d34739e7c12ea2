// The drawing servers (shapes, the Escher filter, the graphics component) registered in process
// from their modules beside the tests, and one drawing-object session for the suite.
#pragma once

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "libs/qvow/session/Session.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/com/Guid.h"

#include <initializer_list>
#include <vector>

namespace qvwtest {

// Registers the servers' class factories in process; false when a module or class is missing.
// Each registration's cookie goes into cookies for CoRevokeClassObject.
inline bool RegisterDrawingServers(std::vector<DWORD>& cookies)
{
    auto one = [&](const char16_t* module, std::initializer_list<const char16_t*> ids) {
        HMODULE m = LoadLibraryW(module);
        auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                     : nullptr;
        if (!get)
            return false;
        for (const char16_t* id : ids) {
            CLSID clsid{};
            if (FAILED(CLSIDFromString(id, &clsid)))
                return false;
            IUnknown* factory = nullptr;
            if (get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                return false;
            DWORD cookie = 0;
            const HRESULT hr = CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
            factory->Release();
            if (hr != S_OK)
                return false;
            cookies.push_back(cookie);
        }
        return true;
    };
    // The classes by their ids: the servers' public headers clash with the program's.
    return one(u"qvdraw", {u"{F823B88D-822C-4650-A166-D8585249F72A}", u"{3E3402BF-B779-4036-8A3F-8155EE6ABB67}",
                           u"{BB613E5D-6FB4-4209-B59A-FF558504A454}", u"{AC06F80A-C2AF-47BE-831B-EF023220FD5A}"}) &&
           one(u"pptconv", {u"{3DC60B4D-D1B1-4970-AC80-7FADBFD4900E}"}) &&
           one(u"support_graphics", {u"{678D7C72-29DE-4786-B575-49FDFB0CFF0F}",
                                     u"{88E1D35C-6A39-47B6-90DE-CA81E6F78646}",
                                     u"{B09D114A-A309-495D-911B-51A32D26E839}"});
}

inline void RevokeDrawingServers(std::vector<DWORD>& cookies)
{
    for (DWORD cookie : cookies)
        CoRevokeClassObject(cookie);
    cookies.clear();
}

// A fixture on Base (a fixture of the suite's) whose suite has the drawing servers and one
// drawing-object session; each test is skipped when the servers are not built beside the tests.
// A fixture on this that adds to SetUp returns when this skipped the test.
template <class Base>
class DrawingServersTest : public Base {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_ready = RegisterDrawingServers(s_cookies);
        s_session = qvo::qvow_startup().get<LONG>(0);
    }
    static void TearDownTestSuite()
    {
        qvo::qvow_shutdown(s_session);
        RevokeDrawingServers(s_cookies);
        CoUninitialize();
    }
    void SetUp() override
    {
        Base::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the drawing servers are not built beside the tests";
    }
    static inline bool s_ready = false;
    static inline LONG s_session = 0;
    static inline std::vector<DWORD> s_cookies;
};

class DrawingTest : public DrawingServersTest<WriteTest> {};

} // namespace qvwtest
