#include "platform/win/Registry.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char16_t* kCommon = u"Software\\Orvanta 5.0\\Common";

HKEY createKey(HKEY root, const char16_t* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
}

LSTATUS setString(HKEY key, const char16_t* name, std::u16string_view text)
{
    std::u16string s(text);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()),
                          static_cast<DWORD>((s.size() + 1) * sizeof(WCHAR)));
}

LSTATUS setDword(HKEY key, const char16_t* name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The value's data as a string (terminator dropped), or the error code's text.
std::u16string queryString(HKEY key, const char16_t* name)
{
    DWORD type = 0, size = 0;
    LSTATUS err = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (err != ERROR_SUCCESS)
        return u"<error " + std::u16string(1, static_cast<char16_t>(u'0' + err % 10)) + u">";
    std::u16string s(size / 2, 0);
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(s.data()), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    if (!s.empty() && s.back() == 0)
        s.pop_back();
    return s;
}

DWORD queryDword(HKEY key, const char16_t* name, LSTATUS* err = nullptr)
{
    DWORD value = 0, size = sizeof value, type = 0;
    LSTATUS e = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (err)
        *err = e;
    return e == ERROR_SUCCESS ? value : 0xDEADBEEF;
}

std::vector<std::u16string> subkeyNames(HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD cch = 256;
        LSTATUS err = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (err == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(err, ERROR_SUCCESS);
        if (err != ERROR_SUCCESS)
            break;
        names.emplace_back(name, cch);
    }
    return names;
}

std::vector<std::u16string> valueNames(HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[300];
        DWORD cch = 300;
        LSTATUS err = RegEnumValueW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (err == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(err, ERROR_SUCCESS);
        if (err != ERROR_SUCCESS)
            break;
        names.emplace_back(name, cch);
    }
    return names;
}

// Runs this test binary again as a child that performs `action` (see RegistryChild.Run).
pid_t spawnChild(const std::string& action)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QV_REG_CHILD=", 13) != 0)
            env.emplace_back(*e);
    env.push_back("QV_REG_CHILD=" + action);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=RegistryChild.Run";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    return pid;
}

int waitChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> splitAction(const std::string& action)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t colon = action.find(':', start);
        parts.push_back(action.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

} // namespace

// The child side of the cross-process tests; does nothing in a normal run.
TEST(RegistryChild, Run)
{
    const char* action = std::getenv("QV_REG_CHILD");
    if (!action)
        GTEST_SKIP() << "runs only as a child of the cross-process tests";
    auto parts = splitAction(action);
    if (parts[0] == "write") {
        HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
        EXPECT_EQ(setString(key, u"FromChild", u"written by the child"), ERROR_SUCCESS);
        EXPECT_EQ(setDword(key, u"ChildCount", 42), ERROR_SUCCESS);
        RegCloseKey(key);
    } else if (parts[0] == "read") {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kCommon, 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(queryString(key, u"FromParent"), u"written by the parent");
        EXPECT_EQ(queryDword(key, u"ParentCount"), 7u);
        RegCloseKey(key);
    } else if (parts[0] == "pending") {
        // Ends with its key still open: the batch is written as the process exits.
        HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
        EXPECT_EQ(setString(key, u"AtExit", u"written at exit"), ERROR_SUCCESS);
    } else if (parts[0] == "same") {
        // Opens, reads and sets again what the parent wrote: nothing changes.
        HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
        EXPECT_EQ(queryString(key, u"FromParent"), u"written by the parent");
        EXPECT_EQ(setString(key, u"FromParent", u"written by the parent"), ERROR_SUCCESS);
        EXPECT_EQ(setDword(key, u"ParentCount", 7), ERROR_SUCCESS);
        RegCloseKey(key);
    } else if (parts[0] == "damage") {
        // Ends with a change pending over a store another writer damaged meanwhile.
        HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
        EXPECT_EQ(setString(key, u"AtExit", u"never written"), ERROR_SUCCESS);
        WriteBytes(std::string(std::getenv("QV_CONFIG_DIR")) + "/registry-hkcu.dat", parts[1] + "\n");
    } else if (parts[0] == "many") {
        // many:<prefix>:<count>: one value per call, each its own read-modify-write
        int count = std::stoi(parts[2]);
        HKEY key = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Shared");
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(setDword(key, u16(parts[1] + std::to_string(i)).c_str(), static_cast<DWORD>(i)),
                      ERROR_SUCCESS);
        RegCloseKey(key);
    } else {
        FAIL() << "unknown child action " << action;
    }
}

TEST(Registry, CreateReportsDispositionAndMakesParents)
{
    TempConfigDir dir;
    DWORD disposition = 0;
    HKEY key = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\Options", KEY_ALL_ACCESS,
                         &disposition);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    key = createKey(HKEY_CURRENT_USER, u"SOFTWARE\\orvanta 5.0\\ORVANTA WRITE\\options", KEY_ALL_ACCESS,
                    &disposition);
    EXPECT_EQ(disposition, (DWORD)REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\ORVANTA 5.0", 0, KEY_READ, &parent), ERROR_SUCCESS);
    EXPECT_EQ(subkeyNames(parent), std::vector<std::u16string>{u"Orvanta Write"}); // first spelling kept
    RegCloseKey(parent);

    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nothing", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
}

TEST(Registry, SubKeyPathRules)
{
    TempConfigDir dir;
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"A\\\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    std::u16string longName(256, u'x');
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_INVALID_PARAMETER);
    // A trailing backslash names the same key.
    key = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls\\");
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // NULL and "" reopen the key itself.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(subkeyNames(key), std::vector<std::u16string>{u"Software"});
    RegCloseKey(key);
}

TEST(Registry, ValueTypeAndSizeProtocol)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const Case cases[] = {
        {u"Text", REG_SZ, {'a', 0, 'b', 0, 'c', 0, 0, 0}}, // 3 characters: 8 bytes with the terminator
        {u"Unterminated", REG_SZ, {'a', 0, 'b', 0}},       // stored and returned as given
        {u"Path", REG_EXPAND_SZ, {'%', 0, 'X', 0, '%', 0, 0, 0}},
        {u"List", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {u"Number", REG_DWORD, {1, 1, 0, 0}},
        {u"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"Blob", REG_BINARY, {0, 255, 10, 13, 37}},
        {u"Empty", REG_NONE, {}},
        {u"", REG_SZ, {'d', 0, 0, 0}}, // the default value
    };
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        DWORD type = 99, size = 0;
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.data.size());
        std::vector<BYTE> buf(c.data.size() + 4, 0xCC);
        size = static_cast<DWORD>(buf.size());
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buf.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(std::vector<BYTE>(buf.begin(), buf.begin() + size), c.data);
        if (!c.data.empty()) {
            size = static_cast<DWORD>(c.data.size() - 1);
            EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buf.data(), &size), ERROR_MORE_DATA);
            EXPECT_EQ(size, c.data.size());
        }
    }
    // NULL and "" both name the default value.
    EXPECT_EQ(queryString(key, nullptr), u"d");
    DWORD size = 4;
    BYTE buf[4];
    EXPECT_EQ(RegQueryValueExW(key, u"Number", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, buf, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueExW(key, u"Bad", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    // Setting again replaces type and data.
    ASSERT_EQ(setDword(key, u"Text", 5), ERROR_SUCCESS);
    EXPECT_EQ(queryDword(key, u"Text"), 5u);
    RegCloseKey(key);
}

TEST(Registry, ValueNamesIgnoreCaseAndKeepFirstSpelling)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
    ASSERT_EQ(setDword(key, u"CheckMSFTAssocOnRun", 1), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"CHECKMSFTASSOCONRUN", 2), ERROR_SUCCESS);
    EXPECT_EQ(queryDword(key, u"checkmsftassoconrun"), 2u);
    ASSERT_EQ(setDword(key, u"Ärger", 3), ERROR_SUCCESS);
    EXPECT_EQ(queryDword(key, u"ÄRGER"), 3u);
    EXPECT_EQ(valueNames(key), (std::vector<std::u16string>{u"CheckMSFTAssocOnRun", u"Ärger"}));
    RegCloseKey(key);
}

TEST(Registry, EnumeratesSubkeysSortedAndValuesInOrderSet)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\DIM\\PendingJobs");
    for (const char16_t* name : {u"delta", u"Alpha", u"charlie", u"Bravo"})
        RegCloseKey(createKey(key, name));
    for (const char16_t* name : {u"zeta", u"Eta", u"alpha"})
        ASSERT_EQ(setString(key, name, u"0123456789"), ERROR_SUCCESS);
    EXPECT_EQ(subkeyNames(key), (std::vector<std::u16string>{u"Alpha", u"Bravo", u"charlie", u"delta"}));
    EXPECT_EQ(valueNames(key), (std::vector<std::u16string>{u"zeta", u"Eta", u"alpha"}));

    WCHAR small[5];
    DWORD cch = 5; // "charlie" needs 8 with its terminator
    EXPECT_EQ(RegEnumKeyExW(key, 2, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    cch = 5; // "zeta" and its terminator just fit
    EXPECT_EQ(RegEnumValueW(key, 0, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(cch, 4u);
    cch = 4;
    EXPECT_EQ(RegEnumValueW(key, 0, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    cch = 5;
    BYTE data[4];
    DWORD cb = sizeof data, type = 0;
    EXPECT_EQ(RegEnumValueW(key, 0, small, &cch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 22u);
    EXPECT_EQ(type, (DWORD)REG_SZ);

    DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
    FILETIME written{};
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName, &maxData,
                               nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 4u);
    EXPECT_EQ(maxSub, 7u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxData, 22u);
    EXPECT_NE(written.dwHighDateTime, 0u);
    RegCloseKey(key);
}

TEST(Registry, DeleteRules)
{
    TempConfigDir dir;
    RegCloseKey(createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls\\Bar0"));
    // A key with subkeys is refused and left as it was.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls\\"),
              ERROR_ACCESS_DENIED);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls\\Bar0", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls\\BAR0"),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls\\Bar0"),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);

    // A whole tree goes at once; RegDeleteTreeW with NULL only empties the key.
    HKEY root = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0");
    RegCloseKey(createKey(root, u"DIM\\PendingJobs\\Job1"));
    ASSERT_EQ(setDword(root, u"Kept", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(root, u"DIM"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(root, u"DIM"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(subkeyNames(root), (std::vector<std::u16string>{u"Orvanta Write"}));
    EXPECT_EQ(RegDeleteTreeW(root, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(subkeyNames(root).empty());
    EXPECT_TRUE(valueNames(root).empty());

    ASSERT_EQ(setDword(root, u"Gone", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(root, u"GONE"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(root, u"Gone"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(root);
}

TEST(Registry, HandleOfDeletedKeyReportsKeyDeleted)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Temp");
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Temp"), ERROR_SUCCESS);
    EXPECT_EQ(setDword(key, u"X", 1), ERROR_KEY_DELETED);
    // Still deleted after a key of the same name is made again: the handle named the old key.
    HKEY again = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Temp");
    LSTATUS err = 0;
    queryDword(key, u"X", &err);
    EXPECT_EQ(err, ERROR_KEY_DELETED);
    WCHAR name[8];
    DWORD cch = 8;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegFlushKey(key), ERROR_KEY_DELETED);
    EXPECT_EQ(setDword(again, u"X", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(again), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(setDword(key, u"X", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST(Registry, AccessRightsOfTheHandleAreChecked)
{
    TempConfigDir dir;
    RegCloseKey(createKey(HKEY_CURRENT_USER, kCommon));
    HKEY reader = nullptr, writer = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kCommon, 0, KEY_READ, &reader), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kCommon, 0, KEY_WRITE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(setDword(reader, u"X", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(setDword(writer, u"X", 1), ERROR_SUCCESS);
    LSTATUS err = 0;
    queryDword(writer, u"X", &err);
    EXPECT_EQ(err, ERROR_ACCESS_DENIED);
    EXPECT_EQ(queryDword(reader, u"X"), 1u);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExW(reader, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST(Registry, DefaultValueThroughSetValueAndQueryValue)
{
    TempConfigDir dir;
    // RegSetValueW ignores the size it is given and stores the string with its terminator.
    ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, u".pps", REG_SZ, u"QVShow.Show", 22), ERROR_SUCCESS);
    WCHAR buf[64];
    LONG cb = sizeof buf;
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u".pps", buf, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buf), u"QVShow.Show");
    EXPECT_EQ(cb, 24);
    cb = 4;
    EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u".pps", buf, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 24);
    // A key without a default value reads as the empty string.
    RegCloseKey(createKey(HKEY_CLASSES_ROOT, u".pps\\ShellNew"));
    cb = sizeof buf;
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u".pps\\ShellNew", buf, &cb), ERROR_SUCCESS);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(cb, 2);
    EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u".none", buf, &cb), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, u".pps", REG_DWORD, u"x", 0), ERROR_INVALID_PARAMETER);
}

// Programs register their classes at every start: setting what is there must not rewrite the
// store, while any change of data or type must.
TEST(Registry, SettingTheSameValueAgainLeavesTheStoreAlone)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
    ASSERT_EQ(setString(key, u"Name", u"Orvanta"), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"Count", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    // Each flush that writes changes the header's nonce; the counter sees every write.
    auto header = [&] {
        std::ifstream in(dir.file("registry-hkcu.dat"));
        std::string line;
        std::getline(in, line);
        return line;
    };
    const std::string before = header();
    ASSERT_FALSE(before.empty());
    const int writes = RegistryStoreWritesForTesting();
    EXPECT_EQ(setString(key, u"NAME", u"Orvanta"), ERROR_SUCCESS);
    EXPECT_EQ(setDword(key, u"Count", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    DWORD disposition = 0;
    RegCloseKey(createKey(HKEY_CURRENT_USER, kCommon, KEY_ALL_ACCESS, &disposition));
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegistryStoreWritesForTesting(), writes);
    EXPECT_EQ(header(), before);
    struct Change {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const Change changes[] = {
        {u"Count", REG_DWORD, {2, 0, 0, 0}},
        {u"Count", REG_BINARY, {2, 0, 0, 0}},
        {u"Empty", REG_SZ, {}},
        {u"Empty", REG_SZ, {0, 0}},
        {u"New", REG_DWORD, {1, 0, 0, 0}},
    };
    std::string last = before;
    for (const Change& c : changes) {
        EXPECT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
        const std::string now = header();
        EXPECT_NE(now, last) << "no write for a change of " << c.type;
        last = now;
    }
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Count", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    RegCloseKey(key);
}

// Changes stay in memory until they are flushed (or the process starts a child or ends): one
// write for a whole batch, none for a batch that changed nothing, and none as keys close.
TEST(Registry, ChangesAreWrittenInOneBatchAndOnlyWhenTheyChangeSomething)
{
    TempConfigDir dir;
    const int start = RegistryStoreWritesForTesting();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int writes = RegistryStoreWritesForTesting();
        HKEY outer = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0");
        // As a class registration does it: the key goes, then comes back key by key.
        EXPECT_EQ(RegDeleteTreeW(outer, u"Classes"), round == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
        for (int i = 0; i < 30; ++i) {
            HKEY key = createKey(outer, u16("Classes\\Item" + std::to_string(i)).c_str());
            ASSERT_EQ(setString(key, nullptr, u"an item"), ERROR_SUCCESS);
            ASSERT_EQ(setDword(key, u"Index", static_cast<DWORD>(i + (round == 2 ? 1 : 0))), ERROR_SUCCESS);
            RegCloseKey(key);
        }
        RegCloseKey(outer);
        EXPECT_EQ(RegistryStoreWritesForTesting(), writes) << "written before a flush";
        EXPECT_EQ(std::filesystem::exists(dir.file("registry-hkcu.dat")), round > 0);
        EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
        // The first round made everything, the second changed nothing, the third one value each.
        EXPECT_EQ(RegistryStoreWritesForTesting(), writes + (round == 1 ? 0 : 1));
    }
    EXPECT_EQ(RegistryStoreWritesForTesting(), start + 2);
    const std::string text = ReadBytes(dir.file("registry-hkcu.dat"));
    EXPECT_NE(text.find("\\Software\\Orvanta%00205.0\\Classes\\Item29"), std::string::npos) << text;
}

TEST(Registry, RootsAreSeparateStores)
{
    TempConfigDir dir;
    HKEY machine = createKey(HKEY_LOCAL_MACHINE, kCommon);
    ASSERT_EQ(setDword(machine, u"CheckMSFTAssocOnRun", 1), ERROR_SUCCESS);
    RegCloseKey(machine);
    HKEY user = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kCommon, 0, KEY_READ, &user), ERROR_FILE_NOT_FOUND);
    RegCloseKey(createKey(HKEY_CURRENT_CONFIG, u"Software\\Morvo Driver"));
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CURRENT_CONFIG})
        EXPECT_EQ(RegFlushKey(root), ERROR_SUCCESS);
    EXPECT_FALSE(ReadBytes(dir.file("registry-hklm.dat")).empty());
    EXPECT_FALSE(ReadBytes(dir.file("registry-hkcc.dat")).empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("registry-hkcu.dat")));
    // A root handle kept in a LONG and widened again names the same root.
    auto widened = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000002)));
    EXPECT_EQ(RegOpenKeyExW(widened, kCommon, 0, KEY_READ, &user), ERROR_SUCCESS);
    EXPECT_EQ(queryDword(user, u"CheckMSFTAssocOnRun"), 1u);
    RegCloseKey(user);
}

TEST(Registry, StoreLivesInTheConfigurationFolder)
{
    TempConfigDir dir;
    ::unsetenv("QV_CONFIG_DIR");
    std::string oldXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(qvreg::ConfigDir(), dir.path() + "/orvanta");
    RegCloseKey(createKey(HKEY_CURRENT_USER, kCommon));
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(dir.file("orvanta/registry-hkcu.dat")));
    if (oldXdg.empty())
        ::unsetenv("XDG_CONFIG_HOME");
    else
        ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
}

TEST(Registry, ValuesCrossBetweenProcesses)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
    ASSERT_EQ(setString(key, u"FromParent", u"written by the parent"), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"ParentCount", 7), ERROR_SUCCESS);
    // The key stays open, so the batch is written only when asked for.
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_EQ(waitChild(spawnChild("read")), 0);

    // The parent has the store cached; the child's write must still be seen.
    LSTATUS err = 0;
    queryDword(key, u"ChildCount", &err);
    EXPECT_EQ(err, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(waitChild(spawnChild("write")), 0);
    EXPECT_EQ(queryString(key, u"FromChild"), u"written by the child");
    EXPECT_EQ(queryDword(key, u"ChildCount"), 42u);
    EXPECT_EQ(queryDword(key, u"ParentCount"), 7u);
    RegCloseKey(key);
}

// A batch still in memory when another process writes the store is laid over what that process
// wrote: both processes' changes survive, deletions included.
TEST(Registry, PendingChangesAreMergedWithAnotherProcesssWrite)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
    ASSERT_EQ(setDword(key, u"Gone", 1), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"Kept", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(key, u"Gone"), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"Kept", 2), ERROR_SUCCESS);
    HKEY mine = createKey(key, u"MadeHere");
    ASSERT_EQ(setDword(mine, u"Mine", 3), ERROR_SUCCESS);
    EXPECT_EQ(waitChild(spawnChild("write")), 0);
    // The child's values are seen at once, beside this process's pending ones.
    EXPECT_EQ(queryString(key, u"FromChild"), u"written by the child");
    EXPECT_EQ(queryDword(key, u"Kept"), 2u);
    EXPECT_EQ(queryDword(mine, u"Mine"), 3u);
    LSTATUS err = 0;
    queryDword(key, u"Gone", &err);
    EXPECT_EQ(err, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    RegCloseKey(mine);
    RegCloseKey(key);
    const std::string text = ReadBytes(dir.file("registry-hkcu.dat"));
    for (const char* part : {":FromChild ", ":ChildCount :2a000000", ":Kept :02000000", "\\MadeHere\n", ":Mine :03000000"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    EXPECT_EQ(text.find(":Gone "), std::string::npos) << text;
}

TEST(Registry, ChangesStillPendingAtExitAreWritten)
{
    TempConfigDir dir;
    EXPECT_EQ(waitChild(spawnChild("pending")), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kCommon, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(queryString(key, u"AtExit"), u"written at exit");
    RegCloseKey(key);
}

namespace {

std::string validStore();

// What a reader of the folder could tell of the store file without opening it.
std::string fileIdentity(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return "missing";
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

} // namespace

// Processes that read the store or set what it already holds leave the file as it was: no
// rewrite, no new inode, no temporary file.
TEST(Registry, ARunThatChangesNothingLeavesTheStoreFileAlone)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
    ASSERT_EQ(setString(key, u"FromParent", u"written by the parent"), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"ParentCount", 7), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    const std::string path = dir.file("registry-hkcu.dat");
    const std::string before = fileIdentity(path), bytes = ReadBytes(path);
    for (const char* action : {"read", "same"}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(waitChild(spawnChild(action)), 0);
        EXPECT_EQ(fileIdentity(path), before);
        EXPECT_EQ(ReadBytes(path), bytes);
    }
    // This process too: setting the same values and flushing again writes nothing.
    const int writes = RegistryStoreWritesForTesting();
    ASSERT_EQ(setDword(key, u"ParentCount", 7), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegistryStoreWritesForTesting(), writes);
    EXPECT_EQ(fileIdentity(path), before);
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    RegCloseKey(key);
}

// The store is read once and again only when another process replaced it, however many keys
// are opened and values read meanwhile.
TEST(Registry, TheStoreIsReadAgainOnlyWhenItChanged)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
    ASSERT_EQ(setDword(key, u"ParentCount", 7), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    RegCloseKey(key);
    auto openAndRead = [] {
        for (int i = 0; i < 50; ++i) {
            HKEY k = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kCommon, 0, KEY_READ, &k), ERROR_SUCCESS);
            EXPECT_EQ(queryDword(k, u"ParentCount"), 7u);
            RegCloseKey(k);
        }
    };
    openAndRead();
    const int reads = RegistryStoreReadsForTesting();
    openAndRead();
    EXPECT_EQ(RegistryStoreReadsForTesting(), reads);

    EXPECT_EQ(waitChild(spawnChild("write")), 0);
    openAndRead();
    EXPECT_EQ(RegistryStoreReadsForTesting(), reads + 1);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kCommon, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(queryDword(key, u"ChildCount"), 42u);
    RegCloseKey(key);
    EXPECT_EQ(RegistryStoreReadsForTesting(), reads + 1);
}

// Changes pending over a store that was damaged meanwhile are refused, at a flush and at the
// end of the process, and the damaged file is left for the user to see.
TEST(Registry, PendingChangesNeverOverwriteADamagedStore)
{
    TempConfigDir dir;
    const std::string path = dir.file("registry-hkcu.dat");
    HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
    ASSERT_EQ(setDword(key, u"Kept", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"Pending", 2), ERROR_SUCCESS);
    const std::string damaged = "QVREG 1 0123456789abcdef 3\nK 0 0 \\\n";
    WriteBytes(path, damaged);
    EXPECT_EQ(RegFlushKey(key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(ReadBytes(path), damaged);
    RegCloseKey(key);

    // The same at the end of a process, which says the settings were not kept.
    WriteBytes(path, validStore());
    EXPECT_EQ(waitChild(spawnChild("damage:not a store")), 0);
    EXPECT_EQ(ReadBytes(path), "not a store\n");
}

TEST(Registry, ConcurrentWritersInTwoProcessesLoseNothing)
{
    TempConfigDir dir;
    constexpr int kCount = 40;
    pid_t a = spawnChild("many:A:" + std::to_string(kCount));
    pid_t b = spawnChild("many:B:" + std::to_string(kCount));
    // This process writes into the same key meanwhile.
    HKEY key = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Shared");
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(setDword(key, u16(std::string("P").append(std::to_string(i))).c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
    EXPECT_EQ(waitChild(a), 0);
    EXPECT_EQ(waitChild(b), 0);
    for (const char* prefix : {"A", "B", "P"})
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(queryDword(key, u16(prefix + std::to_string(i)).c_str()), static_cast<DWORD>(i))
                << prefix << i;
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 3u * kCount);
    RegCloseKey(key);
}

TEST(Registry, InterruptedWriteKeepsThePreviousStore)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, kCommon);
    // Large enough that the file is written in several steps.
    std::vector<BYTE> blob(200 * 1024);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<BYTE>(i * 7);
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())),
              ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"Old", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    const std::string before = ReadBytes(dir.file("registry-hkcu.dat"));

    bool completed = false;
    int faults = 0;
    ASSERT_EQ(setDword(key, u"New", 2), ERROR_SUCCESS);
    for (int n = 1; n < 100 && !completed; ++n) {
        SCOPED_TRACE(n);
        RegistryFailNthFileStepForTesting(n);
        LSTATUS err = RegFlushKey(key);
        int steps = RegistryFileStepsForTesting();
        RegistryFailNthFileStepForTesting(0);
        if (err == ERROR_SUCCESS) {
            EXPECT_LT(steps, n); // the fault was never reached
            completed = true;
            break;
        }
        ++faults;
        EXPECT_EQ(err, ERROR_REGISTRY_IO_FAILED);
        EXPECT_EQ(ReadBytes(dir.file("registry-hkcu.dat")), before);
        // The change stays pending for the next write.
        EXPECT_EQ(queryDword(key, u"Old"), 1u);
        EXPECT_EQ(queryDword(key, u"New"), 2u);
        for (auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(faults, 4); // several chunk writes, the flush and the rename
    EXPECT_NE(ReadBytes(dir.file("registry-hkcu.dat")), before);
    RegCloseKey(key);
    // What reached the disk is what the process had.
    qvreg::RegTree tree;
    const std::string after = ReadBytes(dir.file("registry-hkcu.dat"));
    ASSERT_TRUE(qvreg::ParseRegistryStore(std::span<const BYTE>(reinterpret_cast<const BYTE*>(after.data()), after.size()), tree).ok);
    EXPECT_NE(after.find(":New :02000000"), std::string::npos);
}

namespace {

// A valid store with one key and a value; the damage cases below each change one thing.
std::string validStore()
{
    return "QVREG 1 0123456789abcdef 3\n"
           "K 0 0 \\\n"
           "K 1 0 \\Software\n"
           "K 2 0 \\Software\\Orvanta%00205.0\n"
           "V 4 :Flag :01000000\n"
           "END 4\n";
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(Registry, DamagedStoreGivesAnErrorAndIsLeftIntact)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated before END", validStore().substr(0, validStore().find("END"))},
        {"cut inside a line", validStore().substr(0, validStore().size() - 3)},
        {"not a store", "hello\n"},
        {"wrong version", replaced(validStore(), "QVREG 1", "QVREG 2")},
        {"key before its parent", replaced(validStore(), "K 1 0 \\Software\n", "")},
        {"odd hex digits", replaced(validStore(), ":01000000", ":0100000")},
        {"bad hex digit", replaced(validStore(), ":01000000", ":0100000g")},
        {"count mismatch", replaced(validStore(), "END 4", "END 5")},
        {"data after END", validStore() + "K 3 0 \\X\n"},
        {"repeated value", replaced(validStore(), "END 4", "V 4 :FLAG :00\nEND 5")},
        {"repeated key id", replaced(validStore(), "K 2 0", "K 1 0")},
        {"id beyond next id", replaced(validStore(), "K 2 0", "K 9 0")},
        {"bad escape", replaced(validStore(), "%0020", "%00")},
        {"raw blank in a name", replaced(validStore(), ":Flag", ":Fl ag")},
        {"invalid UTF-8", replaced(validStore(), "Flag", "Fl\xC3")},
        {"empty", ""},
    };
    // The valid store itself loads.
    {
        TempConfigDir dir;
        WriteBytes(dir.file("registry-hkcu.dat"), validStore());
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\orvanta 5.0", 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(queryDword(key, u"Flag"), 1u);
        RegCloseKey(key);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempConfigDir dir;
        WriteBytes(dir.file("registry-hkcu.dat"), c.bytes);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(setDword(HKEY_CURRENT_USER, u"X", 1), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, nullptr), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(ReadBytes(dir.file("registry-hkcu.dat")), c.bytes);
        // Other roots are not affected.
        HKEY machine = createKey(HKEY_LOCAL_MACHINE, kCommon);
        EXPECT_EQ(RegCloseKey(machine), ERROR_SUCCESS);
    }
}

TEST(RegistryStore, RoundTripsAwkwardNames)
{
    qvreg::RegTree tree;
    tree.nonce = "00000000000000ff";
    const std::u16string names[] = {u"with blank", u"100%", u"back\\slash", u"Ünïcødé ✓", u"tab\there",
                                    std::u16string(1, u'\xD800'), u"emoji \xD83D\xDE00", u""};
    qvreg::RegKeyNode* key = &tree.root;
    for (const auto& name : names) {
        if (name.empty() || name.find(u'\\') != std::u16string::npos)
            continue;
        auto child = std::make_unique<qvreg::RegKeyNode>();
        child->name = name;
        child->id = tree.nextId++;
        child->parent = key;
        qvreg::RegKeyNode* raw = child.get();
        key->subkeys.emplace(qvreg::FoldCase(name), std::move(child));
        key = raw;
    }
    for (const auto& name : names)
        key->values.push_back({name, REG_BINARY, {0, 1, 0xFE}});
    std::string text = qvreg::SerializeRegistryStore(tree);
    qvreg::RegTree back;
    auto parsed = qvreg::ParseRegistryStore(
        std::span<const BYTE>(reinterpret_cast<const BYTE*>(text.data()), text.size()), back);
    ASSERT_TRUE(parsed.ok) << parsed.reason << " at line " << parsed.line << "\n" << text;
    EXPECT_EQ(qvreg::SerializeRegistryStore(back), text);
    EXPECT_EQ(back.nonce, tree.nonce);
}

TEST(RegistryStore, WritesTheDocumentedFormat)
{
    TempConfigDir dir;
    HKEY key = createKey(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0");
    ASSERT_EQ(setDword(key, u"Flag", 1), ERROR_SUCCESS);
    ASSERT_EQ(setString(key, u"", u"a"), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    RegCloseKey(key);
    std::string text = ReadBytes(dir.file("registry-hkcu.dat"));
    // Nonce and times vary; blank them out field by field.
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (line.starts_with("QVREG "))
            line = "QVREG 1 <nonce>" + line.substr(line.rfind(' '));
        else if (line.starts_with("K "))
            line = line.substr(0, line.find(' ', 2)) + " <time>" + line.substr(line.find(' ', line.find(' ', 2) + 1));
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "QVREG 1 <nonce> 3",
                         "K 0 <time> \\",
                         "K 1 <time> \\Software",
                         "K 2 <time> \\Software\\Orvanta%00205.0",
                         "V 4 :Flag :01000000",
                         "V 1 : :61000000",
                         "END 5",
                     }));
}

TEST(Registry, AFolderThatCannotBeWrittenSaysWhy)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("qv-why-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "open");
    std::ofstream(root / "file") << "not a folder";
    struct Case {
        fs::path folder;
        int error;
    } cases[] = {
        {root / "open", 0},
        {root / "open" / "new" / "orvanta", ENOENT}, // can be made: nothing stops it
        {root / "file" / "x" / "orvanta", ENOTDIR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvreg::WhyNotWritable(c.folder.string()), c.error) << c.folder;
    if (::geteuid() != 0) {
        fs::create_directories(root / "shut");
        fs::permissions(root / "shut", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(qvreg::WhyNotWritable((root / "shut" / "orvanta").string()), EACCES);
        fs::permissions(root / "shut", fs::perms::owner_all);
    }
    fs::remove_all(root);
}
