// The drawing server registered in a private registry, so that the library's COM creations
// go through real registrations.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace qvow_test {

class ServersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::random_device rd;
        s_dir = std::filesystem::temp_directory_path() /
                ("qvow_reg_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        CoInitialize(nullptr);
        // The drawing server reads its preset definitions through the XML server.
        for (const char16_t* name : {u"msxml6", u"qvdraw"}) {
            HMODULE m = LoadLibraryW(name);
            ASSERT_TRUE(m);
            auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"));
            ASSERT_TRUE(reg);
            ASSERT_EQ(reg(), S_OK);
            s_modules.push_back(m);
        }
    }
    static void TearDownTestSuite()
    {
        for (HMODULE m : s_modules)
            FreeLibrary(m);
        s_modules.clear();
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }

    static inline std::filesystem::path s_dir;
    static inline std::vector<HMODULE> s_modules;
};

} // namespace qvow_test
