// The server registered in a private registry, so that COM creation goes through its real
// registration and class factories.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "servers/qvdraw/public/Drawings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace qvdraw_test {

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::random_device rd;
        s_dir = std::filesystem::temp_directory_path() /
                ("qvdraw_reg_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        CoInitialize(nullptr);
        // The preset definitions are read through the document object model's server.
        s_msxml = LoadLibraryW(u"msxml6");
        ASSERT_TRUE(s_msxml);
        auto regXml = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_msxml, "DllRegisterServer"));
        ASSERT_TRUE(regXml);
        ASSERT_EQ(regXml(), S_OK);
        s_module = LoadLibraryW(u"qvdraw");
        ASSERT_TRUE(s_module);
        auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllRegisterServer"));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    static void TearDownTestSuite()
    {
        if (s_module) {
            auto unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllUnregisterServer"));
            if (unreg)
                unreg();
            FreeLibrary(s_module);
            s_module = nullptr;
        }
        if (s_msxml) {
            FreeLibrary(s_msxml);
            s_msxml = nullptr;
        }
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }

    template <class I>
    static HRESULT Create(REFCLSID clsid, I** out)
    {
        return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, qvcom::uuid_of<I>(), reinterpret_cast<void**>(out));
    }

    static inline std::filesystem::path s_dir;
    static inline HMODULE s_module = nullptr;
    static inline HMODULE s_msxml = nullptr;
};

// Releases on scope exit.
template <class I>
struct Ref {
    I* p = nullptr;
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (p)
            p->Release();
    }
    I** operator&() { return &p; }
    I* operator->() const { return p; }
    operator I*() const { return p; }
    template <class Q>
    HRESULT As(Q** out) const
    {
        return p->QueryInterface(qvcom::uuid_of<Q>(), reinterpret_cast<void**>(out));
    }
};

} // namespace qvdraw_test
