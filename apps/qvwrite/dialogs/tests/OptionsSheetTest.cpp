// The options sheet run headless: the script fills its pages and presses OK or Cancel; the
// options, the registry store and the pages' next start show what was kept.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/OptionsDlg.h"
#include "support/qvspell/GrammarOptions.h"

using namespace wpdtest;

namespace {

// Loads the shared options after the base set-up, so that each test starts from what the test
// registry holds. Tests then either run a menu command by its id or build the sheet themselves to
// reach its pages.
class OptionsSheet : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().Load();
    }
};

} // namespace

TEST_F(OptionsSheet, ACustomZoomReopensAsTheCustomChoice)
{
    EXPECT_EQ(CWOptionsZoom().m_nChoice, 5); // 100 %
    // A script step names the dialog, the button to press and the control values to set first. The
    // old radio button is cleared explicitly before the new one is set, as one choice must remain.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{55637, u"0"}, {55639, u"1"}, {55176, u"150"}}}});
    EXPECT_EQ(RunOptionsCommand(38610), IDOK);
    EXPECT_EQ(CWOptions::Get().m_nZoomMode, 4);
    EXPECT_EQ(CWOptions::Get().m_nZoomPercent, 150);
    EXPECT_EQ(Stored(u"Options\\Zoom", u"Percent"), u"150");
    CWOptionsZoom again;
    // The page numbers its choices differently from the stored modes: a custom 150 % is mode 4 in
    // the options but choice 7 on the page.
    EXPECT_EQ(again.m_nChoice, 7);
    EXPECT_EQ(again.m_nPercent, 150);

    // A fitted mode stores the edit's value, 20 when it was not touched.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{55639, u"0"}, {55634, u"1"}}}});
    EXPECT_EQ(RunOptionsCommand(42187), IDOK);
    EXPECT_EQ(CWOptions::Get().m_nZoomMode, 2);
    // The page opened on the custom choice, so its edit held 150 and that value is stored along
    // with the fitted mode.
    EXPECT_EQ(CWOptions::Get().m_nZoomPercent, 150);
    // This run opens on a fitted mode, so the edit is not filled from the stored 150, and its 20
    // replaces it.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{55634, u"0"}, {55284, u"1"}}}});
    EXPECT_EQ(RunOptionsCommand(38610), IDOK);
    EXPECT_EQ(CWOptions::Get().m_nZoomMode, 0);
    EXPECT_EQ(CWOptions::Get().m_nZoomPercent, 20);
}

TEST_F(OptionsSheet, TheTemplateFolderIsStoredWithOneBackslash)
{
    std::filesystem::create_directories(root / "templates");
    const std::u16string folder = WindowsPath(root / "templates");
    // The typed path already ends in a backslash and must not gain a second one; the missing
    // folder below is typed without it and has it added.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{55202, folder + u"\\"}, {55243, u"37"}}}});
    EXPECT_EQ(RunOptionsCommand(38610), IDOK);
    EXPECT_EQ(CWOptions::Get().m_strTemplatePath, folder + u"\\");
    EXPECT_EQ(Stored(u"Options\\General", u"TemplatePath"), folder + u"\\");
    EXPECT_EQ(CWOptions::Get().m_nUndoSteps, 37);
    EXPECT_FALSE(Logged(u"does not exist"));

    // A folder that does not exist is reported and stored anyway.
    const std::u16string missing = WindowsPath(root / "missing");
    // The second step answers the message box, found by its text; the sheet then closes with OK
    // all the same.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{55202, missing}}}, {u"does not exist", IDOK, {}}});
    EXPECT_EQ(RunOptionsCommand(38610), IDOK);
    EXPECT_EQ(CWOptions::Get().m_strTemplatePath, missing + u"\\");
}

TEST_F(OptionsSheet, BrowseReplacesTheTemplateFolder)
{
    std::filesystem::create_directories(root / "picked");
    const std::u16string picked = WindowsPath(root / "picked");
    // Three steps in turn: the browse button, which leaves the sheet open, the folder dialog on
    // top of it, and OK on the sheet once the picked path is in its edit.
    HeadlessScriptSetForTesting({{u"Options", 55141, {}},
                                 {u"#32310", IDOK, {{32311, picked}}},
                                 {u"Options", IDOK, {}}});
    EXPECT_EQ(RunOptionsCommand(38610), IDOK);
    EXPECT_EQ(CWOptions::Get().m_strTemplatePath, picked + u"\\");
}

TEST_F(OptionsSheet, CancelLeavesTheRegistryUntouched)
{
    // Loading the options must not create the key, or its absence after Cancel would prove
    // nothing.
    ASSERT_FALSE(OptionsKeyExists());
    HeadlessScriptSetForTesting({{u"Options", IDCANCEL, {{55243, u"7"}, {55122, u"1"}, {55176, u"150"}}}});
    EXPECT_EQ(RunOptionsCommand(38610), IDCANCEL);
    EXPECT_FALSE(OptionsKeyExists());
    EXPECT_EQ(CWOptions::Get().m_nUndoSteps, 100);
    EXPECT_EQ(CWOptions::Get().m_bMakeBackup, 0);
    // An id that is no options command gives -1, which no button result here equals.
    EXPECT_EQ(RunOptionsCommand(12345), -1);
}

TEST_F(OptionsSheet, AnUndoCountOutOfRangeKeepsTheSheetOpen)
{
    // OK with 250 is refused and the sheet stays open, so the second step reaches the same sheet
    // and cancels it. Had the first OK been accepted, the result would be IDOK.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{55243, u"250"}}}, {u"Options", IDCANCEL, {}}});
    EXPECT_EQ(RunOptionsCommand(38610), IDCANCEL);
    EXPECT_EQ(CWOptions::Get().m_nUndoSteps, 100);
    EXPECT_FALSE(OptionsKeyExists());
}

TEST_F(OptionsSheet, AUnitChangeShowsTheMarginsInTheNewUnitBeforeOK)
{
    ASSERT_EQ(CWOptions::Get().m_nUnits, 0); // en_US: inches
    CWOptionsDlg sheet(CWOptionsDlg::General);
    ASSERT_TRUE(sheet.Create(frame));
    // CheckDlgButton does not clear the other buttons of a group, so the old unit is unchecked by
    // hand.
    sheet.m_general.CheckDlgButton(55237, BST_UNCHECKED);
    sheet.m_general.CheckDlgButton(55631, BST_CHECKED);
    // Leaving the general page already puts the new unit into the options in memory, and the
    // margins page reads it as it is shown. One inch appears as 2.54 cm, and as 72 pt further
    // down.
    ASSERT_TRUE(sheet.SetActivePage(CWOptionsDlg::PageMargins));
    EXPECT_EQ(CWOptions::Get().m_nUnits, 2);
    EXPECT_EQ(sheet.m_margins.m_left.GetEditText(), u"2.54 cm");
    EXPECT_EQ(sheet.m_margins.m_top.GetEditText(), u"2.54 cm");

    // Back to points and once more to the margins: shown again in the new unit.
    ASSERT_TRUE(sheet.SetActivePage(CWOptionsDlg::General));
    sheet.m_general.CheckDlgButton(55631, BST_UNCHECKED);
    sheet.m_general.CheckDlgButton(55632, BST_CHECKED);
    ASSERT_TRUE(sheet.SetActivePage(CWOptionsDlg::PageMargins));
    EXPECT_EQ(sheet.m_margins.m_left.GetEditText(), u"72 pt");
    sheet.DestroyWindow();
    // Only memory was changed: without OK nothing reaches the registry.
    EXPECT_FALSE(OptionsKeyExists());
}

TEST_F(OptionsSheet, ColourDefaultsAreKeptOnlyOnOK)
{
    // Values unlike the defaults, so that both a reset and an untouched colour can be told apart.
    CWOptions::Get().m_defaultFontColor = 0x123456;
    CWOptions::Get().m_colours[0] = 0x010203;
    {
        CWOptionsDlg sheet(CWOptionsDlg::Colors);
        // The defaults button changes the page and leaves the sheet open; the second step decides
        // whether the change is kept.
        HeadlessScriptSetForTesting({{u"Options", 55106, {}}, {u"Options", IDCANCEL, {}}});
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    }
    // Cancel changes nothing, the default font colour included.
    EXPECT_EQ(CWOptions::Get().m_defaultFontColor, 0x123456u);
    EXPECT_EQ(CWOptions::Get().m_colours[0], 0x010203u);

    {
        CWOptionsDlg sheet(CWOptionsDlg::Colors);
        HeadlessScriptSetForTesting({{u"Options", 55106, {}}, {u"Options", IDOK, {{55247, u"1"}}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    EXPECT_EQ(CWOptions::Get().m_colours[0], 0xFFFFFFu);
    EXPECT_EQ(CWOptions::Get().m_colours[6], 0u);
    EXPECT_EQ(CWOptions::Get().m_defaultFontColor, 0u);
    EXPECT_EQ(CWOptions::Get().m_bEnableFieldColor, 1);
}

TEST_F(OptionsSheet, AutomaticBulletColourRemembersTheLastColour)
{
    // The remembered colour is static and outlives each sheet, so an earlier test could leave one
    // behind.
    CWOptionsColors::s_rememberedBulletColor = 0;
    // 0x80000000 marks the automatic colour; the tests below expect it again when the box is
    // checked.
    ASSERT_EQ(CWOptions::Get().m_colours[6], 0x80000000u);
    {
        // Unchecking right after opening gives black: nothing was remembered yet.
        CWOptionsDlg sheet(CWOptionsDlg::Colors);
        // The box is set and then pressed as the step's button, so that its click handler runs and
        // not just its state changes.
        HeadlessScriptSetForTesting({{u"Options", 55433, {{55433, u"0"}}}, {u"Options", IDOK, {}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    EXPECT_EQ(CWOptions::Get().m_colours[6], 0u);
    CWOptions::Get().m_colours[6] = 0x00FF00;
    {
        // Opening the page keeps a set colour.
        CWOptionsDlg sheet(CWOptionsDlg::Colors);
        HeadlessScriptSetForTesting({{u"Options", IDOK, {}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    EXPECT_EQ(CWOptions::Get().m_colours[6], 0x00FF00u);
    {
        CWOptionsDlg sheet(CWOptionsDlg::Colors);
        // Checking the box saves the green in the static before the automatic mark replaces it in
        // the options.
        HeadlessScriptSetForTesting({{u"Options", 55433, {{55433, u"1"}}}, {u"Options", IDOK, {}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    EXPECT_EQ(CWOptions::Get().m_colours[6], 0x80000000u);
    EXPECT_EQ(CWOptionsColors::s_rememberedBulletColor, 0x00FF00u);
}

TEST_F(OptionsSheet, LineBreakingChangesMarkTheOptionsChanged)
{
    // Cleared first, so the OK without an edit shows that merely opening and confirming the page
    // does not set the mark.
    CWOptions::Get().m_lineBreak.m_bChanged = 0;
    {
        CWOptionsDlg sheet(CWOptionsDlg::Globalization);
        HeadlessScriptSetForTesting({{u"Options", IDOK, {}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    EXPECT_EQ(CWOptions::Get().m_lineBreak.m_bChanged, 0);
    {
        CWOptionsDlg sheet(CWOptionsDlg::Globalization);
        HeadlessScriptSetForTesting({{u"Options", IDOK, {{55558, u"80"}}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
    EXPECT_EQ(CWOptions::Get().m_lineBreak.m_nSetting, 80);
    EXPECT_EQ(CWOptions::Get().m_lineBreak.m_bChanged, 1);
    // Applying hands the setting of 80 to the spacing value and clears the mark, so the same
    // change is not pending twice.
    CWOptions::ApplyToOpenDocuments();
    EXPECT_EQ(CWOptions::Get().m_lineBreak.m_bChanged, 0);
    EXPECT_EQ(CWOptions::Get().m_nAsianLatinSpacing, 80);
    // Not persisted: the next start has 50 again.
    CWOptions::Get().Save();
    // A second object reads only what was stored; the shared one would still show 80 from memory.
    CWOptions fresh;
    fresh.Load();
    EXPECT_EQ(fresh.m_lineBreak.m_nSetting, 50);
}

TEST_F(OptionsSheet, MarginsAreStoredInTheInternalUnit)
{
    CWOptions::Get().m_nUnits = 1;
    CWOptionsDlg sheet(CWOptionsDlg::PageMargins);
    // Nothing is typed, so the margins go from the stored value to the shown unit and back. One
    // inch must return as exactly 254, tenths of a millimetre, without a rounding loss.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(CWOptions::Get().m_nLeftMargin, 254);
    EXPECT_EQ(CWOptions::Get().m_nBottomMargin, 254);
}

TEST_F(OptionsSheet, TheGrammarButtonRunsTheGrammarOptionsAndMarksThePage)
{
    // These options are global to the process, so the test sets its starting value here and puts
    // it back at the end.
    SGrammarOptions* grammar = SGrammarOptions::Global();
    grammar->checkGrammar = TRUE;
    CWOptionsDlg sheet(CWOptionsDlg::Spelling);
    ASSERT_TRUE(sheet.Create(frame));
    ASSERT_FALSE(sheet.m_spelling.IsModifiedFlag());
    // A cancelled dialog changes nothing, but the page counts as modified all the same.
    HeadlessScriptSetForTesting({{u"Grammar Options", IDCANCEL, {{1, u"0"}}}});
    sheet.m_spelling.SendMessage(WM_COMMAND, MAKEWPARAM(55418, BN_CLICKED), 0);
    EXPECT_TRUE(grammar->checkGrammar);
    EXPECT_TRUE(sheet.m_spelling.IsModifiedFlag());
    HeadlessScriptSetForTesting({{u"Grammar Options", IDOK, {{1, u"0"}}}});
    sheet.m_spelling.SendMessage(WM_COMMAND, MAKEWPARAM(55418, BN_CLICKED), 0);
    EXPECT_FALSE(grammar->checkGrammar);
    sheet.DestroyWindow();
    grammar->checkGrammar = TRUE;
}
