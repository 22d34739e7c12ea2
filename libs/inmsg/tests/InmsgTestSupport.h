// Shared helpers of the messaging tests: a profile of its own for each test (registry, folders,
// temporary folder), the fake clock, the loopback message server and small file helpers.
#pragma once

#include "libs/inmsg/util/Clock.h"

#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace inmsgtest {

namespace fs = std::filesystem;

inline std::string U8(std::u16string_view s)
{
    return qvwin::ToUtf8(s);
}

inline std::u16string W(const std::string& s)
{
    return qvwin::FromUtf8(s);
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// True when xmllint (when installed) accepts the file.
inline bool XmllintAccepts(const fs::path& path)
{
    if (!fs::exists("/usr/bin/xmllint"))
        return true;
    const std::string command = "/usr/bin/xmllint --noout '" + path.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

class FakeClock final : public MRVMCX::IClock {
public:
    explicit FakeClock(int64_t now = 1700000000) : m_now(now) { MRVMCX::SetClockForTesting(this); }
    ~FakeClock() override { MRVMCX::SetClockForTesting(nullptr); }
    int64_t Now() override { return m_now; }
    void Set(int64_t now) { m_now = now; }
    void AdvanceDays(int days) { m_now += int64_t(days) * 86400; }

private:
    int64_t m_now;
};

// The messaging classes of the XML component, registered once into a template registry that
// every profile starts from.
// Made once for the build (test processes share it) and renamed into place whole.
inline const std::string& RegistryTemplate()
{
    static const std::string folder = [] {
        const fs::path ready = fs::path(QV_BIN_DIR) / "inmsg_test_registry2";
        if (fs::exists(ready / "done"))
            return ready.string();
        std::string pattern = (fs::path(QV_BIN_DIR) / "inmsg_test_registry2-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        const std::string made = ::mkdtemp(buf.data());
        const char* old = std::getenv("QV_CONFIG_DIR");
        const std::string saved = old ? old : "";
        ::setenv("QV_CONFIG_DIR", made.c_str(), 1);
        // The XML component registers itself, as its installation does.
        // So do the browser control and the script engines of the messaging windows.
        using Register = HRESULT (*)();
        for (const char16_t* name : {u"msxml6", u"ieframe", u"platform_activescript"}) {
            HMODULE module = LoadLibraryW(name);
            if (auto reg = module ? reinterpret_cast<Register>(GetProcAddress(module, "DllRegisterServer")) : nullptr)
                reg();
        }
        // Into this folder's store now: the registry writes its changes in one batch later, when
        // the variable names another folder.
        RegFlushKey(HKEY_CLASSES_ROOT);
        if (old)
            ::setenv("QV_CONFIG_DIR", saved.c_str(), 1);
        else
            ::unsetenv("QV_CONFIG_DIR");
        WriteFile(fs::path(made) / "done", "");
        std::error_code ec;
        fs::rename(made, ready, ec);
        if (ec)
            fs::remove_all(made, ec); // another process was first
        return ready.string();
    }();
    return folder;
}

// A profile of its own: registry, user and common application data, private temporary folder
// and drive root, all below one folder removed at the end.
class Profile {
public:
    Profile()
    {
        const std::string registry = RegistryTemplate();
        std::string pattern = (fs::temp_directory_path() / "inmsg-test-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        m_root = ::mkdtemp(buf.data());
        fs::create_directories(m_root / "config");
        for (const auto& entry : fs::directory_iterator(registry))
            if (entry.path().filename() != "done")
                fs::copy(entry.path(), m_root / "config" / entry.path().filename());
        Set("QV_CONFIG_DIR", m_root / "config");
        Set("XDG_DATA_HOME", m_root / "data");
        Set("XDG_CACHE_HOME", m_root / "cache");
        Set("QV_COMMON_APPDATA", m_root / "common");
        Set("QV_DRIVE_ROOT", m_root / "drives");
        Set("TMPDIR", m_root / "tmp");
        // Named mutexes of this profile only: tests running side by side are separate logons.
        Set("XDG_RUNTIME_DIR", m_root / "run");
        fs::create_directories(m_root / "run");
        fs::permissions(m_root / "run", fs::perms::owner_all, fs::perm_options::replace);
        Set("LC_ALL", "C");
        Set("no_proxy", "127.0.0.1,localhost");
        Set("NO_PROXY", "127.0.0.1,localhost");
        fs::create_directories(m_root / "tmp");
        CoInitialize(nullptr);
    }
    ~Profile()
    {
        CoUninitialize();
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.first)
                ::setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    const fs::path& Root() const { return m_root; }
    fs::path Path(const std::string& relative) const { return m_root / relative; }
    std::u16string Win(const std::string& relative) const { return qvwin::FromLinuxPath((m_root / relative).string()); }
    // The private folder of logs, dumps and counters.
    fs::path PrivateTemp() const { return m_root / "cache" / "Morvo" / "Temp"; }

    static void SetString(HKEY root, const std::u16string& key, const std::u16string& name, const std::u16string& value)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegSetValueExW(k, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * 2));
        RegCloseKey(k);
    }
    static void SetDword(HKEY root, const std::u16string& key, const std::u16string& name, DWORD value)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegSetValueExW(k, name.empty() ? nullptr : name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
        RegCloseKey(k);
    }
    // -1 when missing.
    static long long GetDword(HKEY root, const std::u16string& key, const std::u16string& name)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return -1;
        DWORD value = 0, size = 4, type = 0;
        const LSTATUS rc = RegQueryValueExW(k, name.empty() ? nullptr : name.c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(k);
        return rc == ERROR_SUCCESS ? (long long)value : -1;
    }
    // Empty when missing.
    static std::u16string GetString(HKEY root, const std::u16string& key, const std::u16string& name)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return {};
        WCHAR buffer[4096] = {};
        DWORD size = sizeof buffer - 2, type = 0;
        const LSTATUS rc = RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(k);
        return rc == ERROR_SUCCESS ? std::u16string(buffer) : std::u16string();
    }

private:
    void Set(const std::string& name, const fs::path& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, std::make_pair(old != nullptr, old ? std::string(old) : std::string()));
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    fs::path m_root;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};

// The stand-in message server (tests/server.py) on a loopback port, for one test.
class TestServer {
public:
    explicit TestServer(const fs::path& root, int seconds = 60) : m_root(root)
    {
        fs::create_directories(root / "www");
        if (!fs::exists("/usr/bin/python3"))
            return;
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const std::string script = std::string(QV_SOURCE_ROOT) + "/libs/inmsg/tests/server.py";
            const std::string limit = std::to_string(seconds);
            ::execl("/usr/bin/python3", "python3", script.c_str(), root.c_str(), limit.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_stdin = toChild[1];
        FILE* out = ::fdopen(fromChild[0], "r");
        unsigned port = 0;
        if (out && std::fscanf(out, "%u", &port) == 1)
            m_port = int(port);
        if (out)
            std::fclose(out);
    }
    ~TestServer()
    {
        if (m_pid > 0) {
            ::close(m_stdin);
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool Running() const { return m_port > 0; }
    std::u16string Url(const std::string& path) const { return W("http://127.0.0.1:" + std::to_string(m_port) + path); }
    void Routes(const std::string& json) { WriteFile(m_root / "routes.json", json); }
    void Serve(const std::string& name, const std::string& bytes) { WriteFile(m_root / name, bytes); }
    // The body of the n-th POST (from 1), as it came in; empty when there was none.
    std::string Post(int n) const { return ReadFile(m_root / ("post-" + std::to_string(n) + ".txt")); }
    int PostCount() const
    {
        int n = 0;
        while (fs::exists(m_root / ("post-" + std::to_string(n + 1) + ".txt")))
            ++n;
        return n;
    }
    // The recorded requests, one JSON object per line.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(m_root / "requests.jsonl"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    fs::path m_root;
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

} // namespace inmsgtest
