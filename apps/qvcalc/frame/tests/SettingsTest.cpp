// The application settings through the registry store: checked values load as their defaults
// when stored out of range, and the setters refuse such values instead of cutting them.
#include "apps/qvcalc/frame/AppSettings.h"

#include "platform/mfc/AppProfile.h"
#include "platform/mfc/CString.h"
#include "platform/win/File.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests write raw values to a temporary store and load them, or call a setter and load a
// second object to see what was really stored. A setting therefore has two copies, the object's
// field and the stored entry, and several tests check where these differ. The shared settings
// object, the printer options and the string loader outlive a test, so TearDown resets them.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { profile.SetRegistryKey(u"Orvanta 5.0", u"Settings Test"); }
    void TearDown() override
    {
        CSAppSettings::Get() = CSAppSettings();
        CSPrinterOptions::Get().Reset();
        qvmfc::SetStringLoader(nullptr);
    }

    // Declared before the profile, so the temporary store exists first and goes last.
    TempConfigDir dir;
    qvmfc::AppProfile profile;
    CSAppSettings settings;
};

TEST_F(Settings, OutOfRangeValuesLoadAsTheirDefaults)
{
    // Zoom, undo steps, worksheet count and font size are tried below and above their ranges, the
    // largest column and row only above.
    const struct {
        const char16_t* section;
        const char16_t* entry;
        int stored;
    } cases[] = {
        {u"General", u"Zoom", 0},          {u"General", u"Zoom", 401},          {u"General", u"MaxCol", 256},
        {u"General", u"MaxRow", 65536},    {u"General", u"Undo Steps", 300},    {u"General", u"Undo Steps", 0},
        {u"General", u"Worksheet Count", 0}, {u"General", u"Worksheet Count", 256},
        {u"Default Format", u"Font Size", 0}, {u"Default Format", u"Font Size", 300},
    };
    for (const auto& c : cases)
        profile.WriteProfileInt(c.section, c.entry, c.stored);
    // Values of the last case stay in the store: each entry's last write counts.
    settings.Load(profile);
    const CSAppSettings defaults;
    EXPECT_EQ(settings.zoom, defaults.zoom);
    EXPECT_EQ(settings.maxCol, defaults.maxCol);
    EXPECT_EQ(settings.maxRow, defaults.maxRow);
    EXPECT_EQ(settings.undoSteps, defaults.undoSteps);
    EXPECT_EQ(settings.worksheetCount, defaults.worksheetCount);
    EXPECT_EQ(settings.fontSize, defaults.fontSize);
    // The comparisons above would hold with a wrong default too; this one fixes the number.
    EXPECT_EQ(settings.zoom, 100) << "never a zoom of 0";
}

TEST_F(Settings, SettersRefuseOutOfRangeValuesAndWriteTheOthersThrough)
{
    using Setter = BOOL (CSAppSettings::*)(const qvmfc::AppProfile&, int);
    const struct {
        Setter set;
        const char16_t* section;
        const char16_t* entry;
        int good;
        int bad;
    } cases[] = {
        {&CSAppSettings::SetZoom, u"General", u"Zoom", 150, 0},
        {&CSAppSettings::SetZoom, u"General", u"Zoom", 25, 500},
        {&CSAppSettings::SetUndoSteps, u"General", u"Undo Steps", 255, 300},
        {&CSAppSettings::SetUndoSteps, u"General", u"Undo Steps", 1, 0},
        {&CSAppSettings::SetWorksheetCount, u"General", u"Worksheet Count", 7, 0},
        {&CSAppSettings::SetMaxCol, u"General", u"MaxCol", 200, 256},
        {&CSAppSettings::SetMaxRow, u"General", u"MaxRow", 1000, 65536},
        {&CSAppSettings::SetFontSize, u"Default Format", u"Font Size", 12, 300},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.good) + "/" + std::to_string(c.bad);
        // The good value goes first, so the refused one has something known to leave alone. With
        // 150 and then 0, the store must still hold 150.
        EXPECT_TRUE((settings.*c.set)(profile, c.good)) << what;
        EXPECT_FALSE((settings.*c.set)(profile, c.bad)) << what;
        // The fallback -1 is none of the good values, so a missing entry can't pass.
        EXPECT_EQ(int(profile.GetProfileInt(c.section, c.entry, -1)), c.good) << what;
        CSAppSettings reloaded;
        reloaded.Load(profile);
        // Picks the field that belongs to the setter. Font size is the remaining case, so another
        // setter in the table needs its own branch here.
        const int read = c.set == &CSAppSettings::SetZoom             ? reloaded.zoom
                         : c.set == &CSAppSettings::SetUndoSteps      ? reloaded.undoSteps
                         : c.set == &CSAppSettings::SetWorksheetCount ? reloaded.worksheetCount
                         : c.set == &CSAppSettings::SetMaxCol         ? reloaded.maxCol
                         : c.set == &CSAppSettings::SetMaxRow         ? reloaded.maxRow
                                                                      : reloaded.fontSize;
        EXPECT_EQ(read, c.good) << what;
    }
}

TEST_F(Settings, TheZoomRangeComesFromItsStringAndBoundsTheZoom)
{
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) {
        if (id != 10163)
            return FALSE;
        // The entries are separated by line feeds; 10 becomes the minimum and 200 the maximum.
        out = u"10\n50\n100\n200";
        return TRUE;
    });
    LoadZoomRange();
    qvmfc::SetStringLoader(nullptr);
    EXPECT_EQ(GetMinZoom(), 10);
    EXPECT_EQ(GetMaxZoom(), 200);
    EXPECT_TRUE(settings.SetZoom(profile, 10));
    // 300 lies within the usual range up to 400, so the refusal shows that the loaded limit is in
    // force. The same number written straight to the store loads as 100.
    EXPECT_FALSE(settings.SetZoom(profile, 300));
    profile.WriteProfileInt(u"General", u"Zoom", 300);
    settings.Load(profile);
    EXPECT_EQ(settings.zoom, 100);
    // An empty list keeps the range.
    qvmfc::SetStringLoader([](HINSTANCE, UINT, std::u16string& out) {
        out.clear();
        return TRUE;
    });
    LoadZoomRange();
    qvmfc::SetStringLoader(nullptr);
    // The loader succeeded but gave no entries, so the maximum of 200 stays.
    EXPECT_EQ(GetMaxZoom(), 200);
    // The usual range again for the tests after this one.
    qvmfc::SetStringLoader([](HINSTANCE, UINT, std::u16string& out) {
        // The range is not kept in the settings object, and TearDown does not restore it.
        out = u"25\n400";
        return TRUE;
    });
    LoadZoomRange();
    qvmfc::SetStringLoader(nullptr);
}

TEST_F(Settings, AnEmptyRegistryGivesTheLoadDefaults)
{
    // Values other than the defaults, so the load has to overwrite them even though nothing is
    // stored.
    settings.afterEnter = 2;
    settings.viewSheetTabs = 0;
    settings.Load(profile);
    const CSAppSettings defaults;
    EXPECT_EQ(settings.afterEnter, 0);
    EXPECT_EQ(settings.viewSheetTabs, 1u);
    EXPECT_EQ(settings.zoom, 100);
    EXPECT_EQ(settings.undoSteps, 10);
    EXPECT_EQ(settings.worksheetCount, 3);
    EXPECT_EQ(settings.columnSize, 80);
    EXPECT_EQ(settings.alwaysSuggest, 1u);
    EXPECT_EQ(settings.customLists, defaults.customLists);
    const std::u16string templates = u"\\Templates\\";
    // Checked first because the subtraction below is unsigned and would wrap around for a shorter
    // path.
    ASSERT_GT(settings.templatePath.size(), templates.size());
    EXPECT_EQ(settings.templatePath.substr(settings.templatePath.size() - templates.size()), templates);
    EXPECT_NE(GetFileAttributesW(settings.templatePath.c_str()), INVALID_FILE_ATTRIBUTES) << "made at load";
    // The ending compared is 9 characters long, its backslash included.
    EXPECT_EQ(settings.userDictionary.substr(settings.userDictionary.size() - 9), u"\\USER.LEX");
    EXPECT_NE(settings.spellLanguage, 0);
}

TEST_F(Settings, WrittenValuesComeBackAndResetsGiveTheirDefaults)
{
    profile.WriteProfileInt(u"General", u"After Enter", 7);
    // Inside the temporary directory, because loading creates the folder.
    const std::u16string mine = qvwin::FromUtf8(dir.path() + "/mine");
    profile.WriteProfileString(u"General", u"Template Path", mine.c_str());
    settings.Load(profile);
    EXPECT_EQ(settings.afterEnter, 0) << "out of range";
    EXPECT_EQ(settings.templatePath, mine + u"\\") << "gains its backslash";
    EXPECT_NE(GetFileAttributesW(mine.c_str()), INVALID_FILE_ATTRIBUTES) << "a missing folder is made";
    // The accepted values end at 3: 4 is refused, and the 7 stored above loaded as 0.
    EXPECT_FALSE(settings.SetAfterEnter(profile, 4));
    EXPECT_TRUE(settings.SetAfterEnter(profile, 3));
    settings.SetSpellLanguage(profile, -1);
    settings.SetFlag(profile, CSAppSettings::Flag::ViewSheetTabs, 0);
    // Turning this on also writes both default cell sizes, as the next two lines check.
    settings.SetAutoCellSize(profile, 1);
    EXPECT_EQ(profile.GetProfileInt(u"Default Format", u"Row Size", 0), 20u);
    EXPECT_EQ(profile.GetProfileInt(u"Default Format", u"Column Size", 0), 64u);
    CSAppSettings reloaded;
    reloaded.Load(profile);
    EXPECT_EQ(reloaded.afterEnter, 3);
    EXPECT_EQ(reloaded.spellLanguage, -1) << "no spelling language survives a load";
    EXPECT_EQ(reloaded.viewSheetTabs, 0u);
    EXPECT_EQ(reloaded.columnSize, 64);
    reloaded.ResetColumnSize(profile);
    reloaded.ResetUserDictionary(profile);
    reloaded.ResetFlag(profile, CSAppSettings::Flag::ViewSheetTabs);
    // Resetting the column size leaves the field at 64 until the next load gives 80. The user
    // dictionary's field changes at once.
    EXPECT_EQ(reloaded.columnSize, 64);
    EXPECT_EQ(reloaded.userDictionary, u"USER.LEX");
    reloaded.Load(profile);
    EXPECT_EQ(reloaded.columnSize, 80);
    EXPECT_EQ(reloaded.viewSheetTabs, 1u);
}

// Header and footer code letters as the language library would give them.
BOOL Codes(HINSTANCE, UINT id, std::u16string& out)
{
    if (id != 10142)
        return FALSE;
    // The defaults expected below, &C, &L and &R, are each the string's "&" with one of its
    // letters.
    out = u"&CRL";
    return TRUE;
}

TEST_F(Settings, AnEmptyRegistryGivesThePageDefaults)
{
    qvmfc::SetStringLoader(Codes);
    // A wrong margin, which the load must replace.
    settings.pageMargins[0] = 1;
    settings.Load(profile);
    EXPECT_EQ(std::vector<int>(settings.pageMargins, settings.pageMargins + 4), (std::vector<int>{96, 120, 96, 120}));
    EXPECT_EQ(settings.header.offset, 48);
    EXPECT_EQ(settings.footer.offset, 48);
    const struct {
        // Pointers to the two records let one loop check both. Parts without text get the default
        // font too.
        const CSHeaderFooterData* record;
        const char16_t* texts[3];
    } cases[] = {{&settings.header, {u"", u"&C", u""}}, {&settings.footer, {u"&L", u"", u"&R"}}};
    for (const auto& c : cases)
        for (int part = 0; part < 3; ++part) {
            EXPECT_EQ(std::u16string(c.record->text[part].GetString()), c.texts[part]) << part;
            const LOGFONTW& font = c.record->font[part];
            EXPECT_EQ(std::u16string(font.lfFaceName), u"Arial");
            EXPECT_EQ(font.lfHeight, 8);
            EXPECT_EQ(font.lfCharSet, 1);
            EXPECT_EQ(font.lfWeight, 400);
        }
    // The header's snapshot is taken before the centre default; the footer's after it.
    EXPECT_EQ(std::u16string(settings.previousHeader.text[1].GetString()), u"");
    EXPECT_EQ(std::u16string(settings.previousFooter.text[2].GetString()), u"&R");
    // Printing defaults come from an empty registry; after ResetPrintOptions a load gives an empty
    // set instead, as the printer test shows.
    EXPECT_EQ(settings.printOptions, SSPrintViewOptions::PrintDefaults());
    EXPECT_EQ(settings.newSheetPaperSize, 9);
    EXPECT_EQ(settings.newSheetOrientation, 1);
}

TEST_F(Settings, HeaderFontsAndOffsetsRoundTrip)
{
    // The entry works as a yes or no: 5 counts as bold and loads as weight 700.
    profile.WriteProfileInt(u"HeaderLeft", u"FontBold", 5);
    // lfFaceName holds 31 characters and a terminator. A longer name is replaced by the default
    // face, not cut.
    profile.WriteProfileString(u"HeaderRight", u"FontName", u"An extremely long face name beyond 31 characters");
    settings.Load(profile);
    EXPECT_EQ(settings.header.font[0].lfWeight, 700);
    EXPECT_EQ(std::u16string(settings.header.font[2].lfFaceName), u"Arial");
    CSHeaderFooterData record = settings.header;
    record.font[1].lfWeight = 600;
    record.text[1] = u"Title";
    record.offset = 30;
    settings.SetHeaderDefaults(profile, record);
    EXPECT_EQ(settings.previousHeader.offset, 30) << "the snapshot takes the new offset";
    // Weight 700 is written as 1 and the 600 set above as 0, so only bold or not bold survives the
    // store.
    EXPECT_EQ(profile.GetProfileInt(u"HeaderLeft", u"FontBold", -1), 1u);
    EXPECT_EQ(profile.GetProfileInt(u"HeaderCenter", u"FontBold", -1), 0u);
    CSAppSettings reloaded;
    reloaded.Load(profile);
    EXPECT_EQ(std::u16string(reloaded.header.text[1].GetString()), u"Title");
    EXPECT_EQ(reloaded.header.offset, 30);
    reloaded.ResetHeaderDefaults(profile);
    // This reset changes the object's fields at once, without another load.
    EXPECT_EQ(reloaded.header.offset, 48);
    EXPECT_EQ(reloaded.header.font[0].lfWeight, 400);
    reloaded.SetTopMargin(profile, 200);
    reloaded.ResetPageMargins(profile);
    // Loading a different object shows that the reset reached the store and removed the effect of
    // the 200.
    settings.Load(profile);
    EXPECT_EQ(settings.pageMargins[1], 120);
}

TEST_F(Settings, PrinterValuesAreEightBytesAndShortOnesCountAsMissing)
{
    settings.SetDefaultPrinterName(u"PDF");
    settings.Load(profile);
    // Mask first, then values. The setter changes its argument: value bit 0x08000000 lies outside
    // mask 0x1 and is dropped, and the mask gains 0x40000, giving 0x40001 and 0x1.
    SSPrintViewOptions stored{0x1, 0x08000001};
    settings.SetPrinterPrintOptions(profile, u"PDF", stored);
    EXPECT_EQ(stored.mask, 0x40001u);
    EXPECT_EQ(stored.values, 0x1u);
    EXPECT_EQ(CSAppSettings::GetPrinterPrintOptions(profile, u"PDF"), stored);
    settings.ResetAllPrinterPrintOptions(profile);
    BYTE* data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(profile.GetProfileBinary(u"Printers", u"PDF", &data, &size));
    // Two 32-bit numbers with the lowest byte first: the mask 0x40000 is 0, 0, 4, 0 and the values
    // are zero.
    EXPECT_EQ(std::vector<BYTE>(data, data + size), (std::vector<BYTE>{0, 0, 4, 0, 0, 0, 0, 0}));
    // The profile allocates the buffer and the caller frees it.
    delete[] data;
    EXPECT_FALSE(profile.GetProfileBinary(u"Printers", u"NOPRINTERS", &data, &size));

    // Enough bytes for a full mask but not for the values. Set bits would show up if part of the
    // record were used.
    const BYTE shortValue[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    profile.WriteProfileBinary(u"Printers", u"PDF", shortValue, sizeof shortValue);
    EXPECT_EQ(CSAppSettings::GetPrinterPrintOptions(profile, u"PDF"), SSPrintViewOptions());
    settings.Load(profile);
    // With no usable record of its own, the printer takes the general print options at load.
    EXPECT_EQ(CSPrinterOptions::Get().For(u"PDF"), settings.printOptions);

    settings.ResetPrintOptions(profile);
    settings.Load(profile);
    EXPECT_EQ(settings.printOptions, SSPrintViewOptions());
}

TEST_F(Settings, PaperSizesByCode)
{
    // Codes 0 and 100 fall back to the size of code 9, the paper of new sheets. Code 48 is
    // different: it gives 0 by 0, so a caller can't count on a positive size.
    const struct {
        int code, width, height;
    } cases[] = {{9, 794, 1123}, {1, 816, 1056}, {48, 0, 0}, {68, 1217, 1682}, {100, 794, 1123}, {0, 794, 1123}};
    for (const auto& c : cases) {
        // Starting at -1 shows that the zeros for code 48 are written by the call.
        int width = -1, height = -1;
        CSAppSettings::GetPaperSizeInPixels(c.code, width, height);
        EXPECT_EQ(width, c.width) << c.code;
        EXPECT_EQ(height, c.height) << c.code;
    }
}

} // namespace
