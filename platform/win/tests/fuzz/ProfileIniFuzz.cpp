// Reads arbitrary bytes as an INI file through the profile functions, then writes a key and
// checks that it reads back.
#include "platform/win/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A private folder for the file and the lock files of one input, removed afterwards.
struct Folder {
    char path[32] = "/tmp/qvini-fuzz-XXXXXX";
    Folder()
    {
        if (!::mkdtemp(path))
            std::abort();
        ::setenv("QV_CONFIG_DIR", path, 1);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Folder folder;
    std::string path = std::string(folder.path) + "/fuzz.ini";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::u16string file(path.begin(), path.end());
    WCHAR names[4096];
    DWORD n = GetPrivateProfileSectionNamesW(names, 4096, file.c_str());
    WCHAR keys[4096], value[256], lines[4096];
    // Each section (up to a few): its keys, its lines and each key's value.
    int sections = 0;
    for (const WCHAR* s = names; s < names + n && *s && sections < 4; s += std::char_traits<char16_t>::length(s) + 1) {
        ++sections;
        (void)GetPrivateProfileSectionW(s, lines, 4096, file.c_str());
        DWORD k = GetPrivateProfileStringW(s, nullptr, u"", keys, 4096, file.c_str());
        for (const WCHAR* key = keys; key < keys + k && *key; key += std::char_traits<char16_t>::length(key) + 1) {
            (void)GetPrivateProfileStringW(s, key, u"d", value, 256, file.c_str());
            (void)GetPrivateProfileIntW(s, key, 3, file.c_str());
        }
    }
    if (WritePrivateProfileStringW(u"Fuzz Section", u"FuzzKey", u"written", file.c_str())) {
        DWORD got = GetPrivateProfileStringW(u"Fuzz Section", u"FuzzKey", u"", value, 256, file.c_str());
        if (std::u16string(value, got) != u"written")
            std::abort();
    }
    return 0;
}
