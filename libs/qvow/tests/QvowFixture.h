// The drawing server's classes registered in process from its module, so that the library's
// COM creations reach the real server without writing a registry.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "servers/qvdraw/public/Drawings.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace qvow_test {

// Base for suites that need the drawing server. COM is initialised and the classes are registered
// once for a suite, not for each test, and a derived suite may add modules with register_module
// after calling this setup.
class ServersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_module = LoadLibraryW(u"qvdraw");
        ASSERT_TRUE(s_module);
        auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(s_module, "DllGetClassObject"));
        ASSERT_TRUE(get);
        for (const CLSID& clsid : {CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_TextArt}) {
            IUnknown* factory = nullptr;
            ASSERT_EQ(get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                      S_OK);
            // The registration holds its own reference to the factory, so the one obtained from
            // the module is given back here.
            factory->Release();
            s_cookies.push_back(cookie);
        }
    }
    // Registers classes of a server module in process; false when it is not built.
    static bool register_module(const char16_t* name, std::initializer_list<CLSID> classes)
    {
        HMODULE module = LoadLibraryW(name);
        if (!module)
            return false;
        auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"));
        if (!get)
            return false;
        for (const CLSID& clsid : classes) {
            IUnknown* factory = nullptr;
            // Classes registered before a failure stay registered. Their cookies are already in
            // the list, so the teardown still revokes them.
            if (get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                return false;
            DWORD cookie = 0;
            const HRESULT hr = CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
            // Released before the result is looked at, so the success and the failure path both
            // give the reference back.
            factory->Release();
            if (hr != S_OK)
                return false;
            s_cookies.push_back(cookie);
        }
        return true;
    }

    static void TearDownTestSuite()
    {
        // Revoking needs COM still initialised, so it precedes CoUninitialize. The list is then
        // cleared because the next suite shares it and would otherwise revoke old cookies again.
        for (DWORD cookie : s_cookies)
            CoRevokeClassObject(cookie);
        s_cookies.clear();
        CoUninitialize();
    }

    static inline HMODULE s_module = nullptr;
    // A static of the base, so derived suites share one list, and cookies added by register_module
    // are revoked together with the base's own.
    static inline std::vector<DWORD> s_cookies;
};

} // namespace qvow_test
