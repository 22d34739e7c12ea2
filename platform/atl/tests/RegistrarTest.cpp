#include "platform/atl/AtlRegistrar.h"

#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

class Registrar : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("qvatlreg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        ::setenv("QV_CONFIG_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    static std::u16string Value(const char16_t* key, const char16_t* name = nullptr)
    {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return u"<missing>";
        char16_t buf[256] = {};
        DWORD size = sizeof buf;
        LSTATUS rc = RegQueryValueExW(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(h);
        return rc == ERROR_SUCCESS ? std::u16string(buf) : u"<no value>";
    }
    std::filesystem::path m_dir;
};

constexpr char16_t kScript[] = u"HKCR\n{\n  Qv.Test.1 = s 'Test ''object'''\n  {\n    CLSID = s '{11111111-2222-3333-4444-555555555555}'\n  }\n"
                               u"  NoRemove CLSID\n  {\n    ForceRemove {11111111-2222-3333-4444-555555555555} = s '%NAME%'\n"
                               u"    {\n      InprocServer32 = s '%MODULE% 100%%'\n      {\n        val ThreadingModel = s 'Both'\n"
                               u"      }\n      'Quoted Key' = d '42'\n    }\n  }\n}\n";

} // namespace

TEST_F(Registrar, AppliesAndReversesAScript)
{
    const ATL::_ATL_REGMAP_ENTRY map[] = {{u"MODULE", u"/lib/x.so"}, {u"NAME", u"Named"}, {nullptr, nullptr}};
    ASSERT_EQ(ATL::AtlUpdateRegistryFromScript(kScript, TRUE, map), S_OK);
    EXPECT_EQ(Value(u"Qv.Test.1"), u"Test 'object'");
    EXPECT_EQ(Value(u"CLSID\\{11111111-2222-3333-4444-555555555555}"), u"Named");
    EXPECT_EQ(Value(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32"), u"/lib/x.so 100%");
    EXPECT_EQ(Value(u"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", u"ThreadingModel"), u"Both");
    ASSERT_EQ(ATL::AtlUpdateRegistryFromScript(kScript, FALSE, map), S_OK);
    EXPECT_EQ(Value(u"Qv.Test.1"), u"<missing>");
    EXPECT_EQ(Value(u"CLSID\\{11111111-2222-3333-4444-555555555555}"), u"<missing>");
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &h), ERROR_SUCCESS);
    if (h)
        RegCloseKey(h);
}

TEST_F(Registrar, RefusesBrokenScriptsAndUnknownReplacements)
{
    const ATL::_ATL_REGMAP_ENTRY map[] = {{u"MODULE", u"m"}, {nullptr, nullptr}};
    for (const char16_t* bad : {u"HKCR { Qv.Bad = s 'x' ", u"HKXX { }", u"HKCR { Qv.Bad = q 'x' }",
                                u"HKCR { Qv.Bad = s 'unterminated }"})
        EXPECT_EQ(ATL::AtlUpdateRegistryFromScript(bad, TRUE, map), E_FAIL);
    EXPECT_EQ(Value(u"Qv.Bad"), u"<missing>");
    EXPECT_EQ(ATL::AtlUpdateRegistryFromScript(u"HKCR { Qv.Other = s '%NOPE%' }", TRUE, map), E_FAIL);
    EXPECT_EQ(Value(u"Qv.Other"), u"<missing>");
}
