// The window placement and the find and replace histories through the registry store.
#include "apps/qvcalc/frame/SessionState.h"

#include "platform/mfc/AppProfile.h"
#include "platform/user/UserTypes.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using History = std::vector<std::u16string>;

// The tests pass window placements and text histories through a profile on a temporary store and
// check what comes back. The histories are state shared by the whole process, not part of the
// profile, so they are cleared before and after each test. Saving copies them into the profile and
// loading replaces them from it.
class SessionState : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile.SetRegistryKey(u"Orvanta 5.0", u"Session Test");
        ClearHistoriesForTesting();
    }
    void TearDown() override { ClearHistoriesForTesting(); }

    // Declared before the profile, so it is constructed first and destroyed last.
    TempConfigDir dir;
    qvmfc::AppProfile profile;
};

TEST_F(SessionState, APlacementIsRestoredOnlyOnceSaved)
{
    WINDOWPLACEMENT placement{};
    // Recognisable values: a restore that finds nothing saved must return FALSE and leave the
    // caller's structure untouched.
    placement.showCmd = 7;
    placement.rcNormalPosition = {1, 2, 3, 4};
    EXPECT_FALSE(RestoreWindowPlacement(profile, placement));
    EXPECT_EQ(placement.showCmd, 7u);
    EXPECT_EQ(placement.rcNormalPosition.right, 3);

    WINDOWPLACEMENT saved{};
    saved.flags = 2;
    saved.showCmd = 2;
    // Negative coordinates have to keep their sign through the store.
    saved.ptMinPosition = {-1, -2};
    saved.rcNormalPosition = {10, 20, 810, 620};
    SaveWindowPlacement(profile, saved);
    WINDOWPLACEMENT read{};
    ASSERT_TRUE(RestoreWindowPlacement(profile, read));
    EXPECT_EQ(read.flags, 2u);
    EXPECT_EQ(read.showCmd, 2u);
    EXPECT_EQ(read.ptMinPosition.y, -2);
    EXPECT_EQ(read.rcNormalPosition.bottom, 620);
}

TEST_F(SessionState, HistoriesKeepTheLatestFirstWithoutDuplicates)
{
    for (const char16_t* text : {u"y", u"abc", u"x"})
        AddFindText(text);
    // The list stands at x, abc, y. Adding a text already present moves it to the front, giving
    // abc, x, y.
    AddFindText(u"abc");
    EXPECT_EQ(GetFindHistory(), (History{u"abc", u"x", u"y"}));
    // Comparison is by case, so this is a new entry beside "abc".
    AddFindText(u"ABC");
    EXPECT_EQ(GetFindHistory(), (History{u"ABC", u"abc", u"x", u"y"}));
    AddFindReplaceTexts(u"x", u"");
    EXPECT_EQ(GetLastFindText(), u"x");
    EXPECT_EQ(GetLastReplaceText(), u"");

    SaveFindHistory(profile);
    SaveReplaceHistory(profile);
    // Copies, taken before the clearing, so the loaded lists are compared with what was saved.
    const History find = GetFindHistory(), replace = GetReplaceHistory();
    ClearHistoriesForTesting();
    LoadFindHistory(profile);
    LoadReplaceHistory(profile);
    EXPECT_EQ(GetFindHistory(), find);
    EXPECT_EQ(GetReplaceHistory(), replace) << "an empty entry is an entry";
}

TEST_F(SessionState, AStoredCountReadsNoFurtherThanTheEntriesStored)
{
    const struct {
        // Two entries are stored throughout and only the count changes: a huge count stops after
        // b, 1 leaves b out, and a negative count reads as none.
        int count;
        History expected;
    } cases[] = {{1000000000, {u"a", u"b"}}, {-5, {}}, {1, {u"a"}}, {0, {}}};
    profile.WriteProfileString(u"Last Find", u"0", u"a");
    profile.WriteProfileString(u"Last Find", u"1", u"b");
    for (const auto& c : cases) {
        profile.WriteProfileInt(u"Last Find", u"Last Find Number", c.count);
        // Loading replaces the history: the two entries of the first case must be gone when the
        // count is -5.
        LoadFindHistory(profile);
        EXPECT_EQ(GetFindHistory(), c.expected) << c.count;
    }
}

} // namespace

namespace {

TEST(TemplatesFolder, IsTheProgramsFolderWithTheLanguage)
{
    // The program's name is cut after the last separator, backslash or slash. The part added is
    // joined with backslashes either way, as the second path shows.
    EXPECT_EQ(ComposeTemplatesFolder(u"C:\\P\\qvcalc.exe", u"EN"), u"C:\\P\\Templates\\EN\\");
    EXPECT_EQ(ComposeTemplatesFolder(u"/opt/qv/bin/qvcalc", u"DE"), u"/opt/qv/bin/Templates\\DE\\");
}

} // namespace
