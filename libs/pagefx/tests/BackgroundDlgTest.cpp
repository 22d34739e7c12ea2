/*
 * Runs the page background dialog without a user: a script queued beforehand names the dialog, the
 * button that closes it and the control values to enter, and ShowBackgroundDlg then plays it. The
 * tests compare the background object before and after a Cancel, an OK with a picture and an OK
 * with nothing entered. The fixture makes a test language library the resource source and puts the
 * former handle back afterwards.
 */
#include "libs/pagefx/background/PageBackground.h"

#include "platform/mfc/AfxResource.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

namespace {

struct BackgroundDialog : testing::Test {
    HMODULE lang = nullptr;
    HINSTANCE previous = nullptr;
    void SetUp() override
    {
        lang = LoadLibraryW(u"PageFXTestLang.dll");
        ASSERT_NE(lang, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(lang);
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        // The old handle goes back before the library is freed, so resource lookups do not point
        // into an unloaded module.
        AfxSetResourceHandle(previous);
        if (lang)
            FreeLibrary(lang);
    }
};

TEST_F(BackgroundDialog, CancelChangesNothing)
{
    CPageBackground bg;
    bg.SetBackgroundColor(0x00112233, 2);
    bg.m_nWashOut = 9;
    HeadlessScriptSetForTesting({{u"#4041", IDCANCEL, {{16069, u"1"}, {16071, u"80"}}}});
    EXPECT_EQ(ShowBackgroundDlg(bg), 0);
    EXPECT_EQ(bg.m_nColorKind, 2);
    EXPECT_EQ(bg.m_nWashOut, 9);
    EXPECT_EQ(bg.m_nPicture, 0);
}

TEST_F(BackgroundDialog, OkTakesThePictureAndWashOutAndClearsTheColour)
{
    CPageBackground bg;
    bg.SetBackgroundColor(0x00112233, 1);
    HeadlessScriptSetForTesting(
        {{u"#4041", IDOK, {{16069, u"1"}, {16066, u"/nowhere/p.png"}, {16071, u"50"}, {16068, u"2"}, {16064, u"1"}}}});
    EXPECT_EQ(ShowBackgroundDlg(bg), 1);
    EXPECT_EQ(bg.m_nColorKind, nNoneBackColor);
    EXPECT_EQ(bg.m_nPicture, 1);
    EXPECT_EQ(bg.m_strPath, CString(u"/nowhere/p.png"));
    // Fifty percent of 255 is 127.5, stored as 127.
    EXPECT_EQ(bg.m_nWashOut, 127);
    EXPECT_EQ(bg.m_nPlacement, 2);
    EXPECT_EQ(bg.m_nOption, 1);
    EXPECT_EQ(bg.m_pImage, nullptr) << "the picture cannot be read; the description stays";
}

TEST_F(BackgroundDialog, KeepsTheTextureAndTheTopLeftCellMeansNone)
{
    CPageBackground bg;
    bg.m_nTexture = 7;
    HeadlessScriptSetForTesting({{u"#4041", IDOK, {}}});
    EXPECT_EQ(ShowBackgroundDlg(bg), 1);
    EXPECT_EQ(bg.m_nTexture, 7);
    EXPECT_NE(bg.m_pImage, nullptr);
    CPageBackground none;
    HeadlessScriptSetForTesting({{u"#4041", IDOK, {}}});
    EXPECT_EQ(ShowBackgroundDlg(none), 1);
    EXPECT_EQ(none.m_nTexture, 0);
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
