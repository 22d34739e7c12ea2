// A private environment for the messaging fuzz targets: registry, folders and temporary folder
// under one folder of the process, the XML component registered there, COM started, and every
// transfer sent to a closed local port so that no input reaches the network.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace inmsgfuzz {

inline const std::string& Root()
{
    // Kept for the whole run (the exit handler below still needs it).
    static const std::string* const root = new std::string([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "inmsg-fuzz-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        const std::string made = ::mkdtemp(buf.data());
        for (const char* sub : {"config", "data", "cache", "common", "drives", "tmp"})
            std::filesystem::create_directories(std::filesystem::path(made) / sub);
        ::setenv("QV_CONFIG_DIR", (made + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (made + "/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (made + "/cache").c_str(), 1);
        ::setenv("QV_COMMON_APPDATA", (made + "/common").c_str(), 1);
        ::setenv("QV_DRIVE_ROOT", (made + "/drives").c_str(), 1);
        ::setenv("TMPDIR", (made + "/tmp").c_str(), 1);
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            ::setenv(proxy, "http://127.0.0.1:9", 1);
        ::unsetenv("no_proxy");
        ::unsetenv("NO_PROXY");
        HMODULE msxml = LoadLibraryW(u"msxml6");
        using Register = HRESULT (*)();
        if (auto reg = msxml ? reinterpret_cast<Register>(GetProcAddress(msxml, "DllRegisterServer")) : nullptr)
            reg();
        CoInitialize(nullptr);
        std::atexit([] {
            // The registry writes its changes when the process ends, after this handler (it was
            // registered at the first change, above): written now, nothing is left to put back
            // into the folder once it is gone.
            for (HKEY key : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
                RegFlushKey(key);
            std::error_code ec;
            std::filesystem::remove_all(Root(), ec);
        });
        return made;
    }());
    return *root;
}

inline std::u16string Win(const std::string& relative)
{
    return qvwin::FromLinuxPath(Root() + "/" + relative);
}

// The input as UTF-8 text (invalid sequences as the converter takes them).
inline std::u16string Text(const uint8_t* data, size_t size)
{
    return qvwin::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
}

inline void WriteBytes(const std::string& relative, const uint8_t* data, size_t size)
{
    const std::string path = Root() + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace inmsgfuzz
