// The options in the registry store: defaults without data, clamps of stored values, colour
// components, and what a save writes.
#include "DialogTestEnv.h"

#include "platform/win/File.h"
#include "support/qvspell/GrammarOptions.h"

using namespace wpdtest;

namespace {

class OptionsStore : public DialogTest {};

bool FolderExists(const std::u16string& windowsPath)
{
    const DWORD a = GetFileAttributesW(windowsPath.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

TEST_F(OptionsStore, WithoutDataTheUnitFollowsTheLocaleAndTheScreenDecides)
{
    struct Case {
        const char* locale;
        int cx, cy;
        INT units;
        SHORT zoomMode;
        INT horizontalRuler, verticalRuler;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", 1280, 1024, 1, 4, 1, 1},
        {"en_US.UTF-8", 1280, 1024, 0, 4, 1, 1},
        {"en_GB.UTF-8", 800, 600, 1, 0, 0, 0},
        {"en_US.UTF-8", 1024, 700, 0, 0, 0, 1},
        {"fr_FR.UTF-8", 1000, 768, 1, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.cx) + "x" + std::to_string(c.cy));
        SetLocale(c.locale);
        CWOptions::SetScreenSizeForTesting(c.cx, c.cy);
        CWOptions o;
        o.Load();
        EXPECT_EQ(o.m_nUnits, c.units);
        EXPECT_EQ(o.m_nZoomMode, c.zoomMode);
        EXPECT_EQ(o.m_nZoomPercent, 100);
        EXPECT_EQ(o.m_bHorizontalRuler, c.horizontalRuler);
        EXPECT_EQ(o.m_bVerticalRuler, c.verticalRuler);
        EXPECT_EQ(o.m_nUndoSteps, 100);
        EXPECT_EQ(o.m_colours[6], 0x80000000u);
        EXPECT_EQ(o.m_colours[1], 0xAE9990u);
        EXPECT_EQ(o.m_colours[9], 0xFF0000u);
        EXPECT_EQ(o.m_strDefaultFont, u"Arial");
        EXPECT_EQ(o.m_nLeftMargin, 254);
    }
    // The template folder is made on the way.
    CWOptions o;
    o.Load();
    EXPECT_EQ(o.m_strTemplatePath, GetDefaultTemplateFolder());
    ASSERT_FALSE(o.m_strTemplatePath.empty());
    EXPECT_EQ(o.m_strTemplatePath.back(), u'\\');
    EXPECT_TRUE(FolderExists(o.m_strTemplatePath.substr(0, o.m_strTemplatePath.size() - 1)));
    EXPECT_TRUE(std::filesystem::is_directory(root / "data" / "orvanta" / "Templates"));
}

TEST_F(OptionsStore, StoredValuesAreClampedAsTheyLoad)
{
    struct Case {
        const char16_t* section;
        const char16_t* name;
        const char16_t* text;
        const char* locale;
        INT CWOptions::*field;
        INT expected;
    };
    const Case cases[] = {
        {u"Options\\General", u"Units", u"4", "de_DE.UTF-8", &CWOptions::m_nUnits, 1},
        {u"Options\\General", u"Units", u"7", "en_US.UTF-8", &CWOptions::m_nUnits, 0},
        {u"Options\\General", u"Units", u"256", "de_DE.UTF-8", &CWOptions::m_nUnits, 0},
        {u"Options\\General", u"Units", u"3", "en_US.UTF-8", &CWOptions::m_nUnits, 3},
        {u"Options\\General", u"UndoSteps", u"250", "en_US.UTF-8", &CWOptions::m_nUndoSteps, 100},
        {u"Options\\General", u"UndoSteps", u"-5", "en_US.UTF-8", &CWOptions::m_nUndoSteps, 100},
        {u"Options\\General", u"UndoSteps", u"42abc", "en_US.UTF-8", &CWOptions::m_nUndoSteps, 42},
        // Ten characters do not fit the reading buffer: the default.
        {u"Options\\General", u"UndoSteps", u"0000000050", "en_US.UTF-8", &CWOptions::m_nUndoSteps, 100},
        {u"Options\\General", u"ShowHiddenIndexEntries", u"7", "en_US.UTF-8", &CWOptions::m_bShowHiddenIndexEntries,
         1},
        {u"Options\\PageMargins", u"LeftPageMargins", u"-20", "en_US.UTF-8", &CWOptions::m_nLeftMargin, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        RegDeleteTreeW(HKEY_CURRENT_USER, CWOptions::RegistryRoot().c_str());
        SetLocale(c.locale);
        Store(c.section, c.name, c.text);
        CWOptions o;
        o.Load();
        EXPECT_EQ(o.*c.field, c.expected);
    }
}

TEST_F(OptionsStore, ZoomPercentZeroReadsAsOneHundred)
{
    Store(u"Options\\Zoom", u"Percent", u"0");
    Store(u"Options\\Zoom", u"ZoomMode", u"2");
    CWOptions o;
    o.Load();
    EXPECT_EQ(o.m_nZoomPercent, 100);
    EXPECT_FLOAT_EQ(o.m_fZoomFactor, 1.0f);
    EXPECT_EQ(o.m_nZoomMode, 2);

    Store(u"Options\\Zoom", u"Percent", u"200");
    o.Load();
    EXPECT_FLOAT_EQ(o.m_fZoomFactor, 0.5f);
}

TEST_F(OptionsStore, ColourComponents)
{
    // White bullets without alpha mean automatic; the workspace without blue is the default.
    Store(u"Options\\Colors", u"BullNumberR", u"255");
    Store(u"Options\\Colors", u"BullNumberG", u"255");
    Store(u"Options\\Colors", u"BullNumberB", u"255");
    Store(u"Options\\Colors", u"BullNumberA", u"0");
    Store(u"Options\\Colors", u"WorkspaceR", u"1");
    Store(u"Options\\Colors", u"WorkspaceG", u"2");
    Store(u"Options\\Colors", u"PageR", u"16");
    Store(u"Options\\Colors", u"PageG", u"32");
    Store(u"Options\\Colors", u"PageB", u"259"); // one byte is kept
    CWOptions o;
    o.Load();
    EXPECT_EQ(o.m_colours[6], 0x80000000u);
    EXPECT_EQ(o.m_colours[1], 0xAE9990u);
    EXPECT_EQ(o.m_colours[0], 0x032010u);
    // Missing components take the entry's grey level; the link entry's red and green are 0.
    EXPECT_EQ(o.m_colours[2], 0xC0C0C0u);
    EXPECT_EQ(o.m_colours[5], 0x717171u);
    EXPECT_EQ(o.m_colours[9], 0xFF0000u);

    // Automatic is saved with alpha 128 and comes back automatic.
    o.Save();
    EXPECT_EQ(Stored(u"Options\\Colors", u"BullNumberA"), u"128");
    EXPECT_EQ(Stored(u"Options\\Colors", u"BullNumberR"), u"0");
    CWOptions again;
    again.Load();
    EXPECT_EQ(again.m_colours[6], 0x80000000u);
    EXPECT_EQ(again.m_colours, o.m_colours);
}

TEST_F(OptionsStore, LongFacesAndPathsSurviveASaveAndLoad)
{
    CWOptions o;
    o.Load();
    o.m_strDefaultFont = std::u16string(31, u'F');
    o.m_strDefAsianFont = u"Noto Sans CJK JP";
    std::u16string path = u"C:\\";
    while (path.size() < 199)
        path += u"folder\\";
    path = path.substr(0, 199) + u"\\";
    ASSERT_EQ(path.size(), 200u);
    o.m_strTemplatePath = path;
    o.m_strUserDictionary = path + u"user.lex";
    o.m_nDefaultFontSize = 56;
    o.m_defaultFontColor = 0x123456;
    o.m_nDefaultFontAttributes = 1 | 4;
    o.m_nUnits = 3;
    o.m_autoCorrect = {0, 1, 0, 1};
    o.m_colorButtons = {1, 2, 3, 0xFFFFFF};
    o.m_nTheme = 3;
    o.Save();

    CWOptions back;
    back.Load();
    EXPECT_EQ(back.m_strDefaultFont, o.m_strDefaultFont);
    EXPECT_EQ(back.m_strDefAsianFont, o.m_strDefAsianFont);
    EXPECT_EQ(back.m_strTemplatePath, path);
    EXPECT_EQ(back.m_strUserDictionary, o.m_strUserDictionary);
    EXPECT_EQ(back.m_nDefaultFontSize, 56);
    EXPECT_EQ(back.m_defaultFontColor, 0x123456u);
    EXPECT_EQ(back.m_nDefaultFontAttributes, 5);
    EXPECT_EQ(back.m_nUnits, 3);
    EXPECT_EQ(back.m_autoCorrect, o.m_autoCorrect);
    EXPECT_EQ(back.m_colorButtons, o.m_colorButtons);
    EXPECT_EQ(back.m_nTheme, 3);
}

TEST_F(OptionsStore, ASaveWritesTheSectionsInTheirForms)
{
    CWOptions o;
    o.Load();
    o.m_nUndoSteps = 37;
    o.Save();
    // Numbers are decimal text in the default value of a subkey per setting.
    EXPECT_EQ(Stored(u"Options\\General", u"UndoSteps"), u"37");
    for (const char16_t* name : {u"SmartCutPaste", u"CloseBlanks", u"EnableFieldColor", u"Units", u"MakeBackup",
                                 u"AutoURLRecognition", u"ShowHiddenIndexEntries", u"TemplatePath",
                                 u"Special Characters"})
        EXPECT_NE(Stored(u"Options\\General", name), u"<none>") << std::string(name, name + 4);
    for (const char16_t* name : {u"Language", u"AlwaysSuggest", u"IsUseUserDictionary", u"UseSmartQuotes",
                                 u"AutoSpell", u"PrintAutoSpell", u"UserDictionary"})
        EXPECT_NE(Stored(u"Options\\Spelling", name), u"<none>");
    EXPECT_EQ(Stored(u"Options\\Zoom", u"ZoomMode"), u"4");
    EXPECT_EQ(Stored(u"Options\\PageMargins", u"TopPageMargins"), u"254");
    EXPECT_EQ(Stored(u"Options\\Rulers", u"Horizontal Ruler"), u"1");
    EXPECT_EQ(Stored(u"Options", u"Theme"), u"1");
    EXPECT_EQ(Stored(u"Options\\ColorButtons", u"ShadeBackBtn"), u"0");
    EXPECT_EQ(Stored(u"Options\\Autocorrect", u"Correct accidental ussage of a cAPS LOCK"), u"1");
    EXPECT_EQ(Stored(u"Options\\Colors", u"Date & TimeG"), u"192");

    // The font sections hold named values: the face as text, the numbers as raw bytes.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Key(u"Options\\DefFontStyle").c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    struct Value {
        const char16_t* name;
        DWORD type;
        DWORD size;
    };
    for (const Value& v : {Value{u"Font name", REG_SZ, 12}, Value{u"Font size", REG_BINARY, 4},
                           Value{u"Font color", REG_BINARY, 4}, Value{u"Font attributes", REG_BINARY, 2}}) {
        DWORD type = 0, size = 0;
        EXPECT_EQ(RegQueryValueExW(key, v.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, v.type);
        EXPECT_EQ(size, v.size);
    }
    BYTE size[4] = {};
    DWORD type = 0, cb = 4;
    RegQueryValueExW(key, u"Font size", nullptr, &type, size, &cb);
    EXPECT_EQ(size[0], 42);
    RegCloseKey(key);
}

TEST_F(OptionsStore, ADamagedFontValueGivesItsDefault)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key(u"Options\\DefFontStyle").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE three[3] = {1, 2, 3};
    RegSetValueExW(key, u"Font size", 0, REG_BINARY, three, 3);
    const DWORD number = 99;
    RegSetValueExW(key, u"Font color", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    const std::u16string longFace(60, u'x');
    RegSetValueExW(key, u"Font name", 0, REG_SZ, reinterpret_cast<const BYTE*>(longFace.c_str()),
                   DWORD((longFace.size() + 1) * 2));
    RegCloseKey(key);
    CWOptions o;
    o.Load();
    EXPECT_EQ(o.m_nDefaultFontSize, 42);
    EXPECT_EQ(o.m_defaultFontColor, 0u);
    EXPECT_EQ(o.m_strDefaultFont, std::u16string(31, u'x'));
}

TEST_F(OptionsStore, TheGrammarOptionsLiveUnderTheSpellingKey)
{
    SGrammarOptions* grammar = SGrammarOptions::Global();
    grammar->checkGrammar = FALSE;
    CWOptions o;
    ASSERT_EQ(o.m_pGrammarOptions, grammar);
    // Without a Spelling section the record is not loaded.
    o.Load();
    EXPECT_FALSE(grammar->checkGrammar);
    o.Save();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Key(u"Options\\Spelling").c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    DWORD value = 7, type = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"CheckGrammar", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(value, 0u);
    grammar->checkGrammar = TRUE;
    o.Load();
    EXPECT_FALSE(grammar->checkGrammar);

    // A value of another type keeps what the record holds.
    RegSetValueExW(key, u"CheckGrammar", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"1"), 4);
    grammar->checkGrammar = FALSE;
    o.Load();
    EXPECT_FALSE(grammar->checkGrammar);
    RegCloseKey(key);
    grammar->checkGrammar = TRUE;
}
