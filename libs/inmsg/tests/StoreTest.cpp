#include "libs/inmsg/store/MessageStorageInfo.h"
#include "libs/inmsg/store/PlugIn.h"
#include "libs/inmsg/system/ResourceCenterData.h"
#include "libs/inmsg/ui/DisableAutoDial.h"

#include "InmsgTestSupport.h"

using namespace inmsgtest;

namespace {

const std::u16string kInternet = u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

TEST(AutoDialGuard, RestoresTheValueFromBeforeTheOutermostGuard)
{
    Profile profile;
    {
        CDisableAutoDial guard;
        EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kInternet, u"EnableAutodial"), -1);
    }
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kInternet, u"EnableAutodial"), -1);
    Profile::SetDword(HKEY_CURRENT_USER, kInternet, u"EnableAutodial", 1);
    {
        CDisableAutoDial outer;
        EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kInternet, u"EnableAutodial"), 0);
        {
            CDisableAutoDial inner;
            EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kInternet, u"EnableAutodial"), 0);
        }
        EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kInternet, u"EnableAutodial"), 0);
    }
    EXPECT_EQ(Profile::GetDword(HKEY_CURRENT_USER, kInternet, u"EnableAutodial"), 1);
}

TEST(TokenPlugIns, OnlyLibrariesOfTheInstallationFolderAnswer)
{
    Profile profile;
    fs::create_directories(profile.Path("install"));
    fs::copy_file(fs::path(QV_BIN_DIR) / "libinmsg_test_plugin.so", profile.Path("install/libTokPlug.so"));
    const std::u16string key = u"Software\\PlugTest\\TokenPlugIns";
    Profile::SetString(HKEY_LOCAL_MACHINE, key, u"MyDllName", u"TokPlug.dll");
    Profile::SetString(HKEY_LOCAL_MACHINE, key, u"dllname_x", u"..\\elsewhere\\TokPlug.dll");
    {
        CMCXPlugIn none;
        none.SetUp(u"Software\\PlugTest", profile.Win("install") + u"\\", u"ctx");
        WStringEx value(u"before");
        EXPECT_TRUE(none.GetTokenValue(u"Greeting", value));
        EXPECT_EQ(value.Str(), u"");
    }
    Profile::SetString(HKEY_LOCAL_MACHINE, key, u"DllName1", u"TokPlug.dll");
    CMCXPlugIn plugIns;
    plugIns.SetUp(u"Software\\PlugTest", profile.Win("install") + u"\\", u"ctx");
    WStringEx value;
    EXPECT_TRUE(plugIns.GetTokenValue(u"Greeting", value));
    EXPECT_EQ(value.Str(), u"hello ctx");
    EXPECT_TRUE(plugIns.GetTokenValue(u"Long", value));
    EXPECT_EQ(value.Str(), std::u16string(259, u'x'));
    EXPECT_TRUE(plugIns.GetTokenValue(u"Unknown", value));
    EXPECT_EQ(value.Str(), u"");
}

TEST(ResourceCentreData, AssignmentsFilesAndXml)
{
    Profile profile;
    CResourceCenterData data;
    data.ParseAssignments(u"tools");
    EXPECT_EQ(data.GetValue(u"subtypelevel1"), u"tools");
    data.ParseAssignments(u"width=300||height=\"20\"|Width=1|width=400|");
    EXPECT_EQ(data.GetValue(u"width"), u"400");
    EXPECT_EQ(data.GetValue(u"Width"), u"1");
    EXPECT_EQ(data.GetValue(u"height"), u"20");
    EXPECT_EQ(data.GetValue(u"never"), u"");
    EXPECT_FALSE(data.LoadFromFile(profile.Win("none.xml")));
    WriteFile(profile.Path("bad.xml"), "<rc_datas><rc_data");
    EXPECT_FALSE(data.LoadFromFile(profile.Win("bad.xml")));
    WriteFile(profile.Path("rc.xml"), "<rc_datas><rc_data name='q' value='a&quot;b&lt;c&amp;'/></rc_datas>");
    ASSERT_TRUE(data.LoadFromFile(profile.Win("rc.xml")));
    EXPECT_EQ(data.GetValue(u"q"), u"a\"b<c&");
    // The page gets well-formed XML whatever the values hold.
    WriteFile(profile.Path("out.xml"), U8(data.ToXml()));
    EXPECT_TRUE(XmllintAccepts(profile.Path("out.xml")));
    CResourceCenterData again;
    ASSERT_TRUE(again.LoadFromFile(profile.Win("out.xml")));
    EXPECT_EQ(again.GetValue(u"q"), u"a\"b<c&");
    EXPECT_EQ(again.GetValue(u"height"), u"20");
}

TEST(MessageStorage, NoFoldersWithoutAnInstallationOrLanguage)
{
    Profile profile;
    CMessageStorageInfo storage;
    WTokenReplacer nothing;
    storage.Init(u"Software\\StorageTest", &nothing);
    EXPECT_EQ(storage.GetCacheFolder(true), u"");
    EXPECT_EQ(storage.GetMessagesFolder(false), u"");
    EXPECT_EQ(storage.GetCommonMessagesFolder(), u"");
}

} // namespace
