// The options sheet through the dialog script: OK without changes writes only the print
// options, changed values go through the settings' setters, out-of-range entries keep the
// sheet open with their message, margins go through their unit, lists are added on their page,
// and the defaults button resets at once.
#include "apps/qvcalc/frame/OptionsSheet.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/CustomFillLists.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvcells/NumberFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the options sheet through scripted dialog answers and checks what reaches the settings
// object and the profile. The usual path is to load the settings into the pages, run the sheet,
// and apply the changes only after OK; the defaults button writes without waiting for that.
// Message boxes are caught by a hook and collected here. The settings, the script and the hook are
// shared by the whole process, so the fixture resets them around each test.
std::vector<std::u16string> g_messages;
// Answers each box with OK, so that a refused entry brings the sheet back without waiting for
// anyone.
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

// A sheet whose colour grids are picked as the sheet opens (the script cannot click them).
class PickingSheet : public CSOptionsPropertySheet {
public:
    // A value of -2 leaves that grid alone; -1 could not serve for this, as it is the grid's own
    // value for no selection.
    PickingSheet(int background, int spelling) : CSOptionsPropertySheet(nullptr), m_background(background), m_spelling(spelling) {}

protected:
    BOOL OnInitDialog() override
    {
        // The base class goes first, so that the picks are laid over the state it has set up.
        const BOOL result = CSOptionsPropertySheet::OnInitDialog();
        if (m_background != -2)
            background.color.selection = m_background;
        if (m_spelling != -2)
            spelling.color.selection = m_spelling;
        return result;
    }

private:
    int m_background, m_spelling;
};

// Common ground for the sheet's tests: a profile in a temporary registry folder, default settings
// with centimetres as the unit, and no answers or messages left from an earlier test.
class OptionsSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile.SetRegistryKey(u"Orvanta 5.0", u"Options Test");
        qvmfc::SetCurrentAppProfile(&profile);
        CSAppSettings::Get() = CSAppSettings();
        // Fixes the unit at centimetres, so that the margin texts do not depend on the default.
        CSAppSettings::Get().metric = 0;
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        // Answers a test did not use up are dropped, or the next dialog in the process would take
        // them.
        HeadlessScriptSetForTesting({});
        qvmfc::SetMessageBoxHook(nullptr);
        qvmfc::SetCurrentAppProfile(nullptr);
        CSAppSettings::Get() = CSAppSettings();
        CSPrinterOptions::Get().Reset();
    }
    // Runs the sheet with the scripted answers; applies on OK as the frame does.
    INT_PTR Run(std::vector<HeadlessAnswer> answers)
    {
        HeadlessScriptSetForTesting(std::move(answers));
        CSOptionsPropertySheet sheet(nullptr);
        // The pages must be filled before the sheet runs, because applying compares them with the
        // settings to find what changed.
        sheet.LoadSettingsIntoPages();
        const INT_PTR result = sheet.DoModal();
        // After Cancel nothing is applied, so a change seen then was written by a button on the
        // sheet itself.
        if (result == IDOK)
            sheet.ApplyChangedSettings(profile);
        return result;
    }
    bool Stored(const char16_t* section, const char16_t* entry)
    {
        // The default of -7 stands for a missing entry. An entry that really held -7 would also
        // count as missing, so the tests store no such value.
        return profile.GetProfileInt(section, entry, -7) != UINT(-7);
    }

    // Declared before the profile, so that the folder is made first and removed last.
    TempConfigDir dir;
    qvmfc::AppProfile profile;
};

TEST_F(OptionsSheet, OkWithoutChangesWritesOnlyThePrintOptions)
{
    EXPECT_EQ(Run({{u"Options", IDOK, {}}}), IDOK);
    const struct {
        const char16_t* section;
        const char16_t* entry;
    } untouched[] = {
        {u"General", u"MaxCol"},          {u"General", u"MaxRow"},          {u"General", u"Zoom"},
        {u"General", u"Undo Steps"},      {u"General", u"Worksheet Count"}, {u"General", u"AutoCalc"},
        {u"General", u"Perform Undo"},    {u"General", u"View Sheet Tabs"}, {u"Default Format", u"Column Size"},
        {u"Default Format", u"Row Size"}, {u"Default Format", u"Auto Cell Size"}, {u"Page Settings", u"Metric"},
        {u"Page Settings", u"Page Left Margin"}, {u"Default Format", u"Font Size"}, {u"Default Format", u"Font Bold"},
        {u"Default Format", u"Font CharSet"}, {u"Default Format", u"Background Color"},
        {u"Spelling", u"Spell Error Foreground Color"}, {u"Spelling", u"Language"}, {u"Spelling", u"Always Suggest"},
        {u"Default Format", u"Foreground Color"},
    };
    for (const auto& u : untouched)
        EXPECT_FALSE(Stored(u.section, u.entry)) << qvwin::ToUtf8(u.entry);
    // A list entry is text, so its absence is checked with a default string that no real list
    // would equal.
    EXPECT_TRUE(profile.GetProfileString(u"General", u"Custom Lists", u"-").Compare(u"-") == 0);
    EXPECT_TRUE(Stored(u"Print options", u"Options"));
    HKEY engine = nullptr;
    // The open has to fail: the key exists only once changed currency texts have been written.
    EXPECT_NE(::RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Cells", 0, KEY_READ, &engine), ERROR_SUCCESS)
        << "the engine's currency texts are not written";
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(OptionsSheet, TheApplicationHearsOfANewSpellingLanguageBeforeItIsStored)
{
    // Notes the old and new language and also what the settings held at that moment, which shows
    // whether the call came before or after the storing.
    struct LanguageApp : CQVApp {
        LanguageApp() { m_pszAppName = u"QvCalcOptionsLanguageTest"; }
        BOOL OnSpellingChange(int oldLanguage, int newLanguage) override
        {
            calls.push_back({oldLanguage, newLanguage, CSAppSettings::Get().spellLanguage});
            return TRUE;
        }
        std::vector<std::array<int, 3>> calls; // old, new, stored at the call
    } app;
    CSAppSettings& s = CSAppSettings::Get();
    const int before = s.spellLanguage;
    // Picks a language sure to differ from the current one: 3, or 4 when 3 is already set.
    const int chosen = before == 3 ? 4 : 3;
    CSOptionsPropertySheet sheet(nullptr);
    sheet.LoadSettingsIntoPages();
    // This pass has no change in the pages, so the application must not be called.
    sheet.ApplyChangedSettings(profile);
    EXPECT_TRUE(app.calls.empty()) << "an unchanged language says nothing";
    sheet.spelling.language = chosen;
    sheet.ApplyChangedSettings(profile);
    ASSERT_EQ(app.calls.size(), 1u);
    // The third number is still the old language, so the application was told before the setting
    // changed.
    EXPECT_EQ(app.calls[0], (std::array<int, 3>{before, chosen, before}));
    EXPECT_EQ(s.spellLanguage, chosen);
    EXPECT_EQ(profile.GetProfileInt(u"Spelling", u"Language", 0), UINT(chosen));
}

TEST_F(OptionsSheet, TheCurrencyTextsAreTheEnginesDefaultsOneALine)
{
    const std::u16string builtIn = GetDefaultLTStrings();
    // The engine parts its texts with a bare line feed, while the sheet's box needs a carriage
    // return and line feed.
    ASSERT_EQ(builtIn.substr(0, 2), u"$\n");
    {
        CSOptionsPropertySheet sheet(nullptr);
        sheet.LoadSettingsIntoPages();
        EXPECT_EQ(std::u16string(sheet.general.ltStrings.GetString()).substr(0, 3), u"$\r\n");
    }
    // The blank line between the two texts is dropped on the way in, and the line ends become
    // single line feeds.
    ASSERT_EQ(Run({{u"Options", IDOK, {{CSIDC_OPT_LT_STRINGS, u"USD\r\n\r\nLEI"}}}}), IDOK);
    EXPECT_EQ(GetDefaultLTStrings(), u"USD\nLEI");
    EXPECT_GE(GetLTStringIndex(u"LEI"), 0) << "the engine took them in";
    {
        CSOptionsPropertySheet sheet(nullptr);
        sheet.LoadSettingsIntoPages();
        EXPECT_EQ(std::u16string(sheet.general.ltStrings.GetString()), u"USD\r\nLEI");
    }
    // The defaults button forgets them at once.
    EXPECT_EQ(Run({{u"Options", CSIDC_OPT_DEFAULTS, {}}, {u"Options", IDCANCEL, {}}}), IDCANCEL);
    // After Cancel the engine is back at its built-in texts, so the button itself did the reset.
    EXPECT_EQ(GetDefaultLTStrings(), builtIn);
    EXPECT_GE(GetLTStringIndex(u"LEI"), 0) << "formats may use it still";
}

TEST_F(OptionsSheet, ChangedValuesAreStoredAndBadOnesKeepTheSheet)
{
    // Each case fills one or two boxes and presses OK. Where a message is expected, the sheet must
    // refuse to close.
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::u16string>> values;
        const char16_t* message; // null: accepted
    } cases[] = {
        {"65536 rows", {{CSIDC_OPT_ROWS, u"65536"}, {CSIDC_OPT_COLUMNS, u"100"}}, nullptr},
        {"65537 rows", {{CSIDC_OPT_ROWS, u"65537"}}, u"Enter a number of rows from 1 to 65536."},
        {"0 undo steps", {{CSIDC_OPT_UNDO_STEPS, u"0"}}, u"Enter a number of undo steps from 1 to 255."},
        {"257 columns", {{CSIDC_OPT_COLUMNS, u"257"}}, u"Enter a number of columns from 1 to 256."},
        {"zoom 5", {{CSIDC_OPT_ZOOM, u"5"}}, u"Enter a zoom within the zoom range."},
    };
    for (const Case& c : cases) {
        CSAppSettings::Get() = CSAppSettings();
        CSAppSettings::Get().metric = 0;
        // A value that none of the cases enters, so that a stored row count and an untouched one
        // can be told apart.
        CSAppSettings::Get().maxRow = 999;
        g_messages.clear();
        const INT_PTR result = Run({{u"Options", IDOK, c.values}});
        if (!c.message) {
            EXPECT_EQ(result, IDOK) << c.what;
            // The sheet asks for a count but the settings hold the last index: 65536 rows become
            // 65535 and 100 columns become 99.
            EXPECT_EQ(CSAppSettings::Get().maxRow, 65535) << c.what;
            EXPECT_EQ(CSAppSettings::Get().maxCol, 99) << c.what;
            EXPECT_EQ(profile.GetProfileInt(u"General", u"MaxRow", 0), 65535u) << c.what;
            EXPECT_TRUE(g_messages.empty()) << c.what;
        } else {
            // The sheet stays; with no further answer it is cancelled and nothing is stored.
            EXPECT_EQ(result, IDCANCEL) << c.what;
            // Exactly one message: the refusal must not be repeated by a second check or on the
            // way out.
            ASSERT_EQ(g_messages.size(), 1u) << c.what;
            EXPECT_EQ(g_messages[0], c.message) << c.what;
            EXPECT_EQ(CSAppSettings::Get().maxRow, 999) << c.what;
        }
    }
}

TEST_F(OptionsSheet, AutomaticCellSizeWinsOverANewWidth)
{
    // Starts switched off, so that ticking the box counts as a change.
    CSAppSettings::Get().autoCellSize = 0;
    ASSERT_EQ(Run({{u"Options", IDOK, {{CSIDC_OPT_AUTO_CELL_SIZE, u"1"}, {CSIDC_OPT_COLUMN_SIZE, u"120"}}}}), IDOK);
    // The typed 120 is given up: with automatic size on, the width is 64 and the height 20.
    EXPECT_EQ(CSAppSettings::Get().columnSize, 64);
    EXPECT_EQ(CSAppSettings::Get().rowSize, 20);
    // The profile gets the width that won, so the two stores agree.
    EXPECT_EQ(profile.GetProfileInt(u"Default Format", u"Column Size", 0), 64u);
    EXPECT_EQ(profile.GetProfileInt(u"Default Format", u"Auto Cell Size", 0), 1u);
}

TEST_F(OptionsSheet, TheDefaultFontPageWritesWhatChanged)
{
    // Only the face and the size are given; the bold entry checked below must therefore stay
    // unwritten.
    ASSERT_EQ(Run({{u"Options", IDOK, {{55105, u"Liberation Serif"}, {55103, u"14"}}}}), IDOK);
    EXPECT_EQ(CSAppSettings::Get().fontName, u"Liberation Serif");
    EXPECT_EQ(CSAppSettings::Get().fontSize, 14);
    EXPECT_TRUE(profile.GetProfileString(u"Default Format", u"Font Name").Compare(u"Liberation Serif") == 0);
    EXPECT_EQ(profile.GetProfileInt(u"Default Format", u"Font Size", 0), 14u);
    EXPECT_FALSE(Stored(u"Default Format", u"Font Bold"));
    EXPECT_FALSE(CSAppSettings::Get().fontBold);
}

TEST_F(OptionsSheet, TheDefaultFontPagesColourIsTheDefaultTextColour)
{
    CSAppSettings& s = CSAppSettings::Get();
    // The setting holds an index into the application's palette, while the font page picks from a
    // palette of its own, so the colour is compared as RGB on both sides.
    s.foregroundColor = NearestAppPaletteIndex(RGB(0, 0, 255));
    CSOptionsPropertySheet sheet(nullptr);
    sheet.LoadSettingsIntoPages();
    // The page counts its colours from 0, and they begin at entry 16 of the colour palette.
    EXPECT_EQ(ColourPaletteIndexToRGB(sheet.font.PickerIndex() + 16), RGB(0, 0, 255)) << "shown as the page's blue";
    // Loading and applying without a pick must not count as a change, although the index was
    // converted for the page.
    sheet.ApplyChangedSettings(profile);
    EXPECT_FALSE(Stored(u"Default Format", u"Foreground Color")) << "unchanged, not written";

    // Red from the page's palette (its entry 16 + 16).
    ASSERT_EQ(ColourPaletteIndexToRGB(32), RGB(255, 0, 0));
    sheet.font.ChooseColour(16);
    sheet.ApplyChangedSettings(profile);
    // The page's index 16 must arrive as the application's index for the same red, not as the
    // number 16 or 32.
    EXPECT_EQ(PaletteIndexToRGB(int(s.foregroundColor)), RGB(255, 0, 0));
    EXPECT_EQ(profile.GetProfileInt(u"Default Format", u"Foreground Color", 99), s.foregroundColor);
}

TEST_F(OptionsSheet, SpellingAndColourPicksAreStored)
{
    CSAppSettings::Get().backgroundColor = 0xFFFFFFFF; // no colour: nothing picked, nothing written
    HeadlessScriptSetForTesting({{u"Options", IDOK,
                                  {{CSIDC_OPT_ALWAYS_SUGGEST, u"0"}, {CSIDC_OPT_USER_DICTIONARY, u"MINE.LEX"},
                                   {CSIDC_OPT_AUTO_RECOGNIZE, u"1"}}}});
    // The background grid is left alone and the spelling grid gets swatch 3.
    PickingSheet sheet(-2, 3);
    sheet.LoadSettingsIntoPages();
    // The missing colour set above shows as no selection in the grid.
    EXPECT_EQ(sheet.background.color.selection, -1);
    ASSERT_EQ(sheet.DoModal(), IDOK);
    sheet.ApplyChangedSettings(profile);
    const CSAppSettings& s = CSAppSettings::Get();
    EXPECT_EQ(s.alwaysSuggest, 0u);
    EXPECT_EQ(s.autoRecognize, 1u);
    EXPECT_EQ(s.userDictionary, u"MINE.LEX");
    // The spelling colour is kept as the swatch number itself, unlike the background, which is
    // stored as a colour value.
    EXPECT_EQ(s.spellErrorColor, 3);
    EXPECT_EQ(profile.GetProfileInt(u"Spelling", u"Spell Error Foreground Color", 0), 3u);
    EXPECT_EQ(s.backgroundColor, 0xFFFFFFFFu);
    EXPECT_FALSE(Stored(u"Default Format", u"Background Color"));

    // The reverse of the first sheet: a background is picked and the spelling colour is left
    // alone.
    PickingSheet again(5, -2);
    again.LoadSettingsIntoPages();
    HeadlessScriptSetForTesting({{u"Options", IDOK, {}}});
    ASSERT_EQ(again.DoModal(), IDOK);
    again.ApplyChangedSettings(profile);
    // Only the lower 24 bits are compared with the setting, as the palette's value may carry a
    // marker in the top byte.
    EXPECT_EQ(CSAppSettings::Get().backgroundColor, PaletteIndexToRGB(5) & 0xFFFFFF);
}

// A sheet that opens on the spelling page and presses its browse button.
class BrowsingSheet : public CSOptionsPropertySheet {
public:
    BrowsingSheet() : CSOptionsPropertySheet(nullptr) {}

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CSOptionsPropertySheet::OnInitDialog();
        // The page is made active first, because a page's window may not exist until it has been
        // shown.
        SetActivePage(&spelling);
        if (spelling.m_hWnd)
            spelling.SendMessage(WM_COMMAND, MAKEWPARAM(CSIDC_OPT_USER_DICTIONARY_BROWSE, BN_CLICKED), 0);
        return result;
    }
};

TEST_F(OptionsSheet, TheBrowseButtonPutsTheChosenDictionaryInItsBox)
{
    // The text's line break parts the description from the extension. The filter is built in the
    // file dialog's form, with bars between the parts and two at the end, and the bare extension
    // comes back through the last argument.
    CString extension;
    EXPECT_EQ(std::u16string(CSSpleThesPage::DictionaryFilter(u"Words\n.lex", u"All", extension).GetString()),
              u"Words|*.lex|All|*.*||");
    EXPECT_EQ(std::u16string(extension.GetString()), u".lex");

    // The file is only named here and not created.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "qvcalc-options-user.dic";
    for (const bool confirm : {true, false}) {
        CSAppSettings::Get().userDictionary = u"OLD.DIC";
        BrowsingSheet sheet;
        sheet.LoadSettingsIntoPages();
        // The button is pressed while the sheet is still opening, so the file dialog's answer has
        // to stand before the sheet's own. Box 1148 is the dialog's file name.
        HeadlessScriptSetForTesting({{u"Open", confirm ? IDOK : IDCANCEL, {{1148, qvwin::FromLinuxPath(file.string())}}},
                                     {u"Options", IDOK, {}}});
        ASSERT_EQ(sheet.DoModal(), IDOK);
        sheet.ApplyChangedSettings(profile);
        const std::u16string chosen = CSAppSettings::Get().userDictionary;
        if (confirm)
            EXPECT_NE(chosen.find(u"qvcalc-options-user.dic"), std::u16string::npos) << qvwin::ToUtf8(chosen);
        else
            EXPECT_EQ(chosen, u"OLD.DIC") << "a cancelled dialog leaves the box";
    }
}

// A sheet that presses the general page's browse button for the template folder.
class TemplateBrowsingSheet : public CSOptionsPropertySheet {
public:
    TemplateBrowsingSheet() : CSOptionsPropertySheet(nullptr) {}

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CSOptionsPropertySheet::OnInitDialog();
        // As with the spelling page, the page is shown before its button is pressed, and the
        // folder browser opens and closes before the sheet takes its own answer.
        SetActivePage(&general);
        if (general.m_hWnd)
            general.SendMessage(WM_COMMAND, MAKEWPARAM(CSIDC_OPT_TEMPLATES_BROWSE, BN_CLICKED), 0);
        return result;
    }
};

TEST_F(OptionsSheet, TheTemplateFolderIsPickedFromTheFolderBrowser)
{
    constexpr int folderBox = 14148;
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "qvcalc-options-templates";
    std::filesystem::create_directories(root / "mine");
    // Gives the refused case a real file to name, beside the folder that is accepted.
    std::ofstream(root / "book.qzt") << "x";
    const std::u16string start = qvwin::FromLinuxPath(root.string());
    const std::u16string mine = start + u"\\mine";
    CString title;
    // The script finds the browser by this title, so without it the answer would never be used.
    ASSERT_TRUE(title.LoadString(10249) && !title.IsEmpty()) << "the browser's title is in the library";

    const struct {
        int button;
        std::u16string typed; // empty: the preselected folder stands
        std::u16string before, after;
        bool chosen;
    } cases[] = {
        {IDOK, mine, start, mine + u"\\", true},        // stored with its closing backslash
        {IDOK, u"", mine + u"\\", mine + u"\\", true}, // the current folder is preselected
        {IDCANCEL, mine, start, start, false},             // cancelled: the box keeps its text
        {IDOK, start + u"\\book.qzt", start, start, false}, // a file is refused, then nothing answers
    };
    for (const auto& c : cases) {
        // The folder stored before the run is what the sheet loads and what the browser starts
        // from.
        CSAppSettings::Get().templatePath = c.before;
        HeadlessAnswer browse{title.GetString(), c.button, {}};
        // With nothing typed the box is left out of the answer, so that the preselected folder is
        // what gets chosen.
        if (!c.typed.empty())
            browse.values = {{folderBox, c.typed}};
        TemplateBrowsingSheet sheet;
        sheet.LoadSettingsIntoPages();
        HeadlessScriptSetForTesting({browse, {u"Options", IDOK, {}}});
        // Empties the log, so that the search below sees only this run's lines.
        HeadlessLogTakeForTesting();
        ASSERT_EQ(sheet.DoModal(), IDOK);
        sheet.ApplyChangedSettings(profile);
        EXPECT_EQ(CSAppSettings::Get().templatePath, c.after) << qvwin::ToUtf8(c.typed);
        bool chose = false;
        // The log writes an arrow between two quoted texts when a folder was chosen, which tells a
        // confirmed browser from a cancelled or refused one even where the path ends up the same.
        for (const auto& line : HeadlessLogTakeForTesting())
            chose = chose || line.find(u"\" -> \"") != std::u16string::npos;
        EXPECT_EQ(chose, c.chosen) << qvwin::ToUtf8(c.typed);
    }
    std::filesystem::remove_all(root);
}

TEST_F(OptionsSheet, MarginsAreReadInTheUnitTheyWereShownIn)
{
    // 2.5 cm is 94 ninety-sixths of an inch, shown again as 2.49 cm.
    ASSERT_EQ(Run({{u"Options", IDOK, {{CSIDC_MARGIN_LEFT, u"2.5"}}}}), IDOK);
    // 2.5 / 2.54 * 96 is 94.49, stored as the whole number 94. Going back, 94 / 96 * 2.54 is
    // 2.487, shown as 2.49.
    EXPECT_EQ(CSAppSettings::Get().pageMargins[0], 94);
    EXPECT_EQ(CSOptionsPropertySheet::FormatMargin(94, 0), u"2.49cm");
    EXPECT_EQ(CSAppSettings::Get().pageMargins[1], 120) << "untouched";
    // Switching to inches in the same session: the typed margin is still centimetres.
    ASSERT_EQ(Run({{u"Options", IDOK, {{CSIDC_OPT_UNITS, u"Inches"}, {CSIDC_MARGIN_TOP, u"1"}}}}), IDOK);
    EXPECT_EQ(CSAppSettings::Get().metric, 1u);
    // 1 / 2.54 * 96 is 37.8, rounded to 38. Read as an inch, the same entry would have given 96.
    EXPECT_EQ(CSAppSettings::Get().pageMargins[1], 38);
}

TEST_F(OptionsSheet, ListsAreAddedOnTheirPageAndParsedAgain)
{
    ASSERT_EQ(Run({{u"Options", CSIDC_OPT_LIST_ADD, {{CSIDC_OPT_LIST_ENTRIES, u"red\r\ngreen\r\nblue"}}},
                   // The new list is selected: changing it to no entries is refused.
                   {u"Options", CSIDC_OPT_LIST_CHANGE, {{CSIDC_OPT_LIST_ENTRIES, u""}}},
                   {u"Options", IDOK, {}}}),
              IDOK);
    const std::u16string& text = CSAppSettings::Get().customLists;
    // The new list is appended after a blank line, which parts it from the list before. The 16
    // characters are the two line feeds and the 14 of the entries.
    EXPECT_EQ(text.substr(text.size() - 16), u"\n\nred\ngreen\nblue");
    int list = -1, entry = -1;
    // The lookup works on the parsed lists, so finding the entry shows that they were parsed again
    // after the text changed.
    EXPECT_TRUE(FindCustomFillEntry(u"green", list, entry));
    // Entries count from 0, so "green" is the second of the three.
    EXPECT_EQ(entry, 1);
    // The empty change was refused with its message and changed nothing.
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"Type the entries of the list, one a line.");
}

TEST_F(OptionsSheet, ViewFlagsPrintOptionsAndTheDefaultsButton)
{
    const SSPrintViewOptions before = CSAppSettings::Get().printOptions;
    // Turning over the current value makes the box a real change whatever the default is.
    const int gridlines = before.Get(0) ? 0 : 1; // the print page's first box, turned over
    ASSERT_EQ(Run({{u"Options", IDOK,
                    {{CSIDC_OPT_VIEW_TABS, u"0"}, {CSIDC_OPT_ZOOM, u"150"}, {1267, gridlines ? u"1" : u"0"}}}}),
              IDOK);
    // The printed options are kept as one packed number, so a single turned box changes the whole
    // value.
    EXPECT_NE(CSAppSettings::Get().printOptions.values, before.values);
    EXPECT_EQ(profile.GetProfileInt(u"Print options", u"Options", 0), CSAppSettings::Get().printOptions.values);
    EXPECT_EQ(CSAppSettings::Get().viewSheetTabs, 0u);
    EXPECT_EQ(CSAppSettings::Get().zoom, 150);
    EXPECT_EQ(profile.GetProfileInt(u"General", u"View Sheet Tabs", 1), 0u);
    // The defaults are written at once: Cancel keeps them.
    CSAppSettings::Get().SetMaxCol(profile, 20);
    EXPECT_EQ(Run({{u"Options", CSIDC_OPT_DEFAULTS, {}}, {u"Options", IDCANCEL, {}}}), IDCANCEL);
    EXPECT_EQ(CSAppSettings::Get().maxCol, 255);
    EXPECT_EQ(CSAppSettings::Get().zoom, 100);
    // The column entry is deleted, so a later start falls back to the default by itself.
    EXPECT_FALSE(Stored(u"General", u"MaxCol"));
}

TEST_F(OptionsSheet, TheDefaultsButtonWritesTheDefaultTextColour)
{
    const DWORD standard = CSAppSettings().foregroundColor;
    // A colour sure to differ from the standard: 10, or 12 when the standard is 10.
    CSAppSettings::Get().SetForegroundColor(profile, BYTE(standard == 10 ? 12 : 10));
    EXPECT_EQ(Run({{u"Options", CSIDC_OPT_DEFAULTS, {}}, {u"Options", IDCANCEL, {}}}), IDCANCEL);
    EXPECT_EQ(CSAppSettings::Get().foregroundColor, standard);
    // Unlike the column count, the colour is written out as a value; the 999 would show a missing
    // entry.
    EXPECT_EQ(profile.GetProfileInt(u"Default Format", u"Foreground Color", 999), standard);
}

TEST_F(OptionsSheet, TheViewPagesColourBoxCarriesTheGridlinesColour)
{
    // The stored number is a palette index and the swatches begin at 16, so index 25 shows as
    // swatch 9. The values 3 and 63 have no swatch: both show the first one and are saved as its
    // index, 16.
    const struct {
        DWORD stored; // bits 19-24 of the view options
        int shown;    // swatch
        DWORD saved;
    } cases[] = {{16 + 9, 9, 16 + 9}, {16 + 39, 39, 16 + 39}, {3, 0, 16}, {63, 0, 16}};
    for (const auto& c : cases) {
        CSAppSettings& s = CSAppSettings::Get();
        // Clears the six bits of the colour before setting the case's value, so that the other
        // view options stay as they were.
        s.viewOptions.values = (s.viewOptions.values & ~(DWORD(0x3F) << 19)) | (c.stored << 19);
        // The mask bit starts cleared, so that finding it set at the end shows that applying the
        // sheet raised it.
        s.viewOptions.mask &= ~DWORD(0x8000);
        HeadlessScriptSetForTesting({{u"Options", IDOK, {{CSIDC_OPT_ZOOM, u"100"}}}});
        CSOptionsPropertySheet sheet(nullptr);
        sheet.LoadSettingsIntoPages();
        ASSERT_EQ(sheet.DoModal(), IDOK) << c.stored;
        sheet.ApplyChangedSettings(profile);
        EXPECT_EQ(sheet.view.gridColor.GetSelected(), c.shown) << c.stored;
        EXPECT_EQ((s.viewOptions.values >> 19) & 0x3F, c.saved) << c.stored;
        EXPECT_NE(s.viewOptions.mask & 0x8000, 0u) << c.stored;
    }
}

TEST_F(OptionsSheet, PagesComeInTheirOrder)
{
    CSOptionsPropertySheet sheet(nullptr);
    // The order is a contract: callers open the sheet on a page by number, so a page put in the
    // middle would shift those after it. Twelve pages are expected here, as messaging is not
    // started.
    const std::vector<CPropertyPage*> want{&sheet.general, &sheet.font,   &sheet.background, &sheet.margins,
                                           &sheet.header,  &sheet.footer, &sheet.spelling,   &sheet.lists,
                                           &sheet.recent,  &sheet.view,   &sheet.autoCorrect, &sheet.print};
    ASSERT_EQ(sheet.GetPageCount(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(sheet.GetPage(int(i)), want[i]) << i;
    // The named page numbers must follow the table above when a page is moved.
    EXPECT_EQ(sheet.GetPage(CSOptionsPropertySheet::kPageRecentFiles), &sheet.recent);
    EXPECT_EQ(sheet.GetPage(CSOptionsPropertySheet::kPageAutoCorrect), &sheet.autoCorrect);
}

TEST_F(OptionsSheet, TheOptionsCommandsOpenItAndApplyOnOk)
{
    // A frame window that also takes the frame's commands, which is all the options command needs
    // to open the sheet.
    struct Frame : CFrameWnd, CSFrameData {
        CFrameWnd* GetFrameWnd() override { return this; }
    } frame;
    for (UINT id : {UINT(ID_TOOLS_OPTIONS), UINT(ID_S_TOOLS_OPTIONS)}) {
        HeadlessScriptSetForTesting({{u"Options", IDOK, {{CSIDC_OPT_ROWS, u"500"}}}});
        // Set again for each command, or the second pass would succeed on the first one's result.
        CSAppSettings::Get().maxRow = 1;
        EXPECT_TRUE(frame.CSFrameData::OnCommand(id));
        // 500 rows are stored as the last index, 499, so the handler itself applied the sheet
        // after OK.
        EXPECT_EQ(CSAppSettings::Get().maxRow, 499) << id;
    }
}

} // namespace
