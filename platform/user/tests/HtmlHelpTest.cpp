/*
 * Calls HtmlHelpW with a topic, a context number, a missing file and a text popup, then compares
 * the results with the log that the calls left behind.
 */
#include "platform/user/HtmlHelp.h"

#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

TEST(HtmlHelp, SucceedsForAnExistingFileAndRecordsEachCall)
{
    auto dir = std::filesystem::temp_directory_path() / "qvuser-hh";
    std::filesystem::create_directories(dir);
    // One byte is enough content: the successful calls below need the file to exist, not to be a
    // real help file.
    std::ofstream(dir / "Guide.chm") << "x";
    const std::u16string chm = qvwin::FromLinuxPath((dir / "Guide.chm").string());
    // Empties the log first, so that the count of four below covers this test's calls alone.
    HtmlHelpCallsTakeForTesting();

    EXPECT_NE(HtmlHelpW(nullptr, chm.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_NE(HtmlHelpW(nullptr, (chm + u"::/intro.htm>main").c_str(), HH_HELP_CONTEXT, 42), nullptr);
    // This file is not created; the call returns null but still takes a place in the log, as
    // calls[2].
    const std::u16string missing = qvwin::FromLinuxPath((dir / "None.chm").string());
    EXPECT_EQ(HtmlHelpW(nullptr, missing.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    HH_POPUP popup{};
    popup.cbStruct = sizeof popup;
    popup.idString = 7;
    popup.pt = {10, 20};
    popup.clrForeground = popup.clrBackground = COLORREF(-1);
    popup.rcMargins = {5, 5, 5, 5};
    popup.pszFont = u"MS Sans Serif, 8, , NORMAL";
    EXPECT_NE(HtmlHelpW(nullptr, (chm + u"::/context.txt").c_str(), HH_DISPLAY_TEXT_POPUP, DWORD_PTR(&popup)), nullptr);

    auto calls = HtmlHelpCallsTakeForTesting();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].succeeded);
    EXPECT_EQ(calls[1].data, 42u);
    EXPECT_FALSE(calls[2].succeeded);
    EXPECT_EQ(calls[3].popupId, 7u);
    EXPECT_EQ(calls[3].popupFont, u"MS Sans Serif, 8, , NORMAL");
    EXPECT_EQ(calls[3].popupMargins.left, 5);
    std::filesystem::remove_all(dir);
}
