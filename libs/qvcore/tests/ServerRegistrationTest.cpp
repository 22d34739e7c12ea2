// Registration of the in-process servers beside the program on a profile no installer prepared,
// and the marks that let a later start skip what is registered already.
#include "libs/qvcore/app/ServerRegistration.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char16_t* FieldClsid = u"{099965A3-4FFA-11CF-BCCD-444553540000}";
constexpr const char16_t* FieldServerKey = u"CLSID\\{099965A3-4FFA-11CF-BCCD-444553540000}\\InprocServer32";

std::u16string ProgramFolder()
{
    WCHAR path[1024] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    std::u16string folder(path, n);
    return folder.substr(0, folder.find_last_of(u"\\/") + 1);
}

// The default value of a key under HKEY_CLASSES_ROOT ("" when it is not there).
std::u16string ClassesRootValue(const char16_t* key)
{
    WCHAR value[1024] = {};
    LONG size = sizeof value;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, key, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

class ServerRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(qvwin::ToLinuxPath(module)))
            GTEST_SKIP() << "the field control is not built beside the tests";
    }
    std::string Store() const { return config.file("registry-hkcr.dat"); }

    TempConfigDir config;
    const std::u16string module = ProgramFolder() + u"libfieldctl.so";
    const QVServerClass classes[1] = {{FieldClsid, u"fieldctl"}};
};

// Whatever a profile holds of the class (nothing, a server elsewhere, one that is gone), the
// registration names the module beside the program afterwards; a second start writes nothing.
TEST_F(ServerRegistration, TheClassIsServedFromBesideTheProgramAndASecondStartOnlyReads)
{
    const struct {
        const char* name;
        const char16_t* left; // the server an earlier registration left; null: none
    } cases[] = {
        {"fresh profile", nullptr},
        {"an older program's folder", u"\\opt\\orvanta-4\\libfieldctl.so"},
        {"a folder that is gone", u"\\no such folder\\libfieldctl.so"},
    };
    for (const auto& c : cases) {
        for (const char* name : {"registry-hkcr.dat", "registry-hkcr.lock"})
            std::filesystem::remove(config.file(name));
        if (c.left) {
            ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, FieldServerKey, REG_SZ, c.left, 0), ERROR_SUCCESS);
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, FieldServerKey, 0, KEY_READ, &key), ERROR_SUCCESS);
            RegFlushKey(key);
            RegCloseKey(key);
        }
        EXPECT_TRUE(QVRegisterServersIfMissing(classes)) << c.name;
        EXPECT_EQ(qvwin::ToUtf8(ClassesRootValue(FieldServerKey)), qvwin::ToUtf8(module)) << c.name;
        EXPECT_TRUE(QVRegisterServersIfMissing({FieldServerKey}, {u"fieldctl"})) << c.name;
        // On disk before the call returns: another process sees it.
        EXPECT_NE(ReadBytes(Store()).find("\\CLSID\\{099965A3-4FFA-11CF-BCCD-444553540000}\\InprocServer32"),
                  std::string::npos)
            << c.name;

        const std::string before = ReadBytes(Store());
        const auto time = std::filesystem::last_write_time(Store());
        EXPECT_TRUE(QVRegisterServersIfMissing(classes)) << c.name;
        EXPECT_TRUE(QVRegisterServersIfMissing({FieldServerKey}, {u"fieldctl"})) << c.name;
        EXPECT_EQ(ReadBytes(Store()), before) << c.name;
        EXPECT_EQ(std::filesystem::last_write_time(Store()), time) << c.name;
    }
}

// A class another program deleted, or registered from elsewhere, after its registration was
// marked is registered again from beside the program.
TEST_F(ServerRegistration, AClassChangedSinceTheMarkIsRegisteredAgain)
{
    const struct {
        const char* name;
        const char16_t* server; // null: the class is deleted
    } cases[] = {{"deleted", nullptr}, {"served from elsewhere", u"\\opt\\orvanta-4\\libfieldctl.so"}};
    for (const auto& c : cases) {
        for (bool byKeys : {false, true}) {
            auto registerAll = [&] {
                return byKeys ? QVRegisterServersIfMissing({FieldServerKey}, {u"fieldctl"})
                              : QVRegisterServersIfMissing(classes);
            };
            ASSERT_TRUE(registerAll()) << c.name;
            if (c.server)
                ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, FieldServerKey, REG_SZ, c.server, 0), ERROR_SUCCESS);
            else
                ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{099965A3-4FFA-11CF-BCCD-444553540000}"),
                          ERROR_SUCCESS);
            EXPECT_TRUE(registerAll()) << c.name;
            EXPECT_EQ(qvwin::ToUtf8(ClassesRootValue(FieldServerKey)), qvwin::ToUtf8(module)) << c.name << byKeys;
        }
    }
}

// A start's own registration is current once marked by this program's files, and only while
// its key is there.
TEST(StartRegistration, IsCurrentWhenMarkedAndItsKeyIsThere)
{
    TempConfigDir config;
    constexpr const char16_t* key = u"CLSID\\{7D0F5C21-3B64-4E1A-9C55-2F8E4B1A6D90}\\LocalServer32";
    EXPECT_FALSE(QVStartRegistrationCurrent(u"test program", {key, u""}));
    ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, key, REG_SZ, u"program", 0), ERROR_SUCCESS);
    EXPECT_FALSE(QVStartRegistrationCurrent(u"test program", {key, u""}));
    QVMarkStartRegistration(u"test program");
    EXPECT_TRUE(QVStartRegistrationCurrent(u"test program", {key, u""}));
    EXPECT_FALSE(QVStartRegistrationCurrent(u"another program", {key}));
    EXPECT_FALSE(QVStartRegistrationCurrent(u"test program", {key, u".qvtestext"})); // a key deleted since
    EXPECT_NE(ReadBytes(config.file("registry-hkcr.dat")).find("test%0020program"), std::string::npos);
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{7D0F5C21-3B64-4E1A-9C55-2F8E4B1A6D90}"), ERROR_SUCCESS);
    EXPECT_FALSE(QVStartRegistrationCurrent(u"test program", {key, u""}));
}

// The template filter's first extension is the key the document's registration writes.
TEST(StartRegistration, TheFilterGivesItsFirstExtension)
{
    const struct {
        const char16_t* filter;
        const char* extension;
    } cases[] = {{u"*.qzw", ".qzw"}, {u"*.qzs;*.qzt", ".qzs"}, {u"", ""}, {u"*", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(qvwin::ToUtf8(QVFirstFilterExtension(c.filter)), c.extension) << qvwin::ToUtf8(c.filter);
}

} // namespace
