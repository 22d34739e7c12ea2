// Set-up the tests that build and load decks through the in-process servers share: the servers'
// classes registered in process from their modules, a registry folder of the suite's own, and a
// folder of files for each test.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qvshowtest {

// One server module and the classes of it a test suite uses.
struct ServerModule {
    const char16_t* module;
    std::vector<CLSID> classes;
};

// The classes of server modules, registered in process while a suite runs; a module that is not
// built registers none, which Count() tells.
class ServerClasses {
public:
    // Registers each module's classes; with inRegistry the modules register themselves in the
    // registry too, as an installation does, for a program a test starts.
    void Register(std::initializer_list<ServerModule> servers, bool inRegistry = false)
    {
        for (const ServerModule& server : servers) {
            HMODULE module = LoadLibraryW(server.module);
            auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
                                    GetProcAddress(module, "DllGetClassObject"))
                              : nullptr;
            for (const CLSID& clsid : server.classes) {
                IUnknown* factory = nullptr;
                if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                    continue;
                DWORD cookie = 0;
                CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
                factory->Release();
                cookies.push_back(cookie);
                ++registered[server.module];
            }
            if (inRegistry && module)
                if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer")))
                    reg();
        }
    }
    void Revoke()
    {
        for (DWORD cookie : cookies)
            CoRevokeClassObject(cookie);
        cookies.clear();
        registered.clear();
    }
    // How many of the module's classes were registered (0 for a module not built).
    int Count(std::u16string_view module) const
    {
        const auto found = registered.find(std::u16string(module));
        return found == registered.end() ? 0 : found->second;
    }

private:
    std::vector<DWORD> cookies;
    std::map<std::u16string, int> registered;
};

// A registry folder of a suite's own (the servers register their names there), the variable that
// names it restored on Leave().
class PrivateRegistry {
public:
    void Enter(const std::string& prefix)
    {
        folder = std::filesystem::temp_directory_path() /
                 (prefix + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        if (const char* before = std::getenv("QV_CONFIG_DIR"))
            previous = before;
        ::setenv("QV_CONFIG_DIR", folder.c_str(), 1);
    }
    void Leave()
    {
        if (previous)
            ::setenv("QV_CONFIG_DIR", previous->c_str(), 1);
        else
            ::unsetenv("QV_CONFIG_DIR");
        previous.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

private:
    std::filesystem::path folder;
    std::optional<std::string> previous;
};

// A new, empty folder for the running test's files: the prefix, the run's seed and the test's name.
inline std::filesystem::path TestFolder(const std::string& prefix)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      (prefix + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace qvshowtest
