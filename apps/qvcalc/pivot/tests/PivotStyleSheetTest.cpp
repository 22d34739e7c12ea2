/*
 * Checks the process's collection of named pivot style sheets: its order and lookup, the exact
 * bytes of its XML file, the treatment of damaged input, and the dialog that adds a sheet. The
 * tests share the collection through free functions, so the fixture empties it before and after a
 * test and points the data folder at a temporary directory. After a reset the collection is filled
 * again from the file in that folder, which the read-back check depends on. Formats hold palette
 * indexes while the file holds colours, so the palettes are built during set-up.
 */
#include "apps/qvcalc/pivot/PivotStyleSheet.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/pivot/NewPivotStyleSheetDialog.h"
#include "platform/user/TestInput.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The XML server registered in a private configuration, the collection empty, the data folder
// a temporary one.
class PivotStyleSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // COM is started before the XML library is loaded and told to register itself, since
        // reading and writing the collection need that server.
        CoInitialize(nullptr);
        HMODULE m = LoadLibraryW(u"msxml6");
        auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
        ASSERT_TRUE(reg && reg() == S_OK);
        ::setenv("XDG_DATA_HOME", m_config.path().c_str(), 1);
        BuildAppPalettes();
        ResetPivotStyleSheetsForTesting();
    }
    void TearDown() override
    {
        ResetPivotStyleSheetsForTesting();
        ::unsetenv("XDG_DATA_HOME");
        CoUninitialize();
    }
    std::string DataFile() const { return m_config.path() + "/orvanta/pivotss.xml"; }
    // A file that cannot be opened gives an empty vector, not an error.
    static std::vector<BYTE> ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    // Turns UTF-16 little-endian bytes into text, starting at 2 to skip the byte-order mark: FF FE
    // 41 00 becomes A. An odd byte at the end is ignored.
    static std::u16string Text(const std::vector<BYTE>& bytes)
    {
        std::u16string t;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            t += char16_t(bytes[i] | bytes[i + 1] << 8);
        return t;
    }

    TempConfigDir m_config;
};

std::unique_ptr<CSPivotStyleSheet> Sheet(const std::u16string& name)
{
    auto s = std::make_unique<CSPivotStyleSheet>();
    s->name = name;
    return s;
}

} // namespace

TEST_F(PivotStyleSheets, CollectionOrderLookupAndDuplicates)
{
    EXPECT_TRUE(GetPivotStyleSheetNames().empty());
    AddPivotStyleSheet(u"b", Sheet(u"b"));
    auto a = Sheet(u"a");
    a->firstRowStripeSize = 3;
    AddPivotStyleSheet(u"a", std::move(a));
    auto again = Sheet(u"a");
    again->firstRowStripeSize = 9;
    // The name is taken already, so this sheet is dropped and the first stays: the lookup below
    // finds a stripe size of 3, not 9.
    AddPivotStyleSheet(u"a", std::move(again));
    EXPECT_EQ(GetPivotStyleSheetNames(), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(GetPivotStyleSheetName(1), u"b");
    EXPECT_EQ(GetPivotStyleSheetName(2), u"");
    ASSERT_TRUE(FindPivotStyleSheet(u"a"));
    EXPECT_EQ(FindPivotStyleSheet(u"a")->firstRowStripeSize, 3);
    EXPECT_FALSE(FindPivotStyleSheet(u"A"));
    EXPECT_EQ(PivotStyleElementStringId(0), 10634u);
    EXPECT_EQ(PivotStyleElementStringId(24), 0u);
}

TEST_F(PivotStyleSheets, FileEqualsGoldenBytesAndReadsBack)
{
    // An empty collection still produces a document with its root element, so a file can be
    // written before a sheet exists.
    const std::vector<BYTE> empty = PivotStyleSheetsToBytes();
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(empty[0], 0xFF);
    EXPECT_EQ(empty[1], 0xFE);
    EXPECT_NE(Text(empty).find(u"<PivotStyles"), std::u16string::npos);
    EXPECT_EQ(Text(empty).find(u"PivotTableFormat"), std::u16string::npos);

    // b and a: a first; "plain" without formats or stripe attributes.
    auto b = Sheet(u"b");
    CSCellFormat red;
    // The format stores the nearest palette index; the file stores the colour itself. Red is
    // expected as 255 and blue as 16711680, or FF0000 in hex, because a COLORREF keeps red in its
    // lowest byte.
    red.SetBackground(NearestAppPaletteIndex(RGB(255, 0, 0)));
    b->SetElementFormat(0, red);
    CSCellFormat blue;
    blue.SetBackground(NearestAppPaletteIndex(RGB(0, 0, 255)));
    blue.SetBold(true);
    blue.SetTextColor(0x23); // upper bits kept
    blue.SetHAlign(2);
    blue.SetLeftBorder(1);
    blue.SetBorderColor(0, 5);
    blue.fontIndex = 999;    // not in the font list: an empty name
    // fontIndex and size are written directly, so the bits that mark them as set are added by
    // hand.
    blue.flags |= CSCF_FONT;
    blue.size = 11;
    blue.flags |= CSCF_SIZE;
    b->SetElementFormat(19, blue);
    b->secondColStripeSize = 2;
    AddPivotStyleSheet(u"b", std::move(b));
    // The name contains characters that XML reserves, so it shows that attribute values are
    // escaped when written and restored when read.
    AddPivotStyleSheet(u"a & <plain>", Sheet(u"a & <plain>"));
    const std::u16string path = PivotStyleSheetsPath();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(SavePivotStyleSheets(path));
    const std::vector<BYTE> bytes = ReadAll(DataFile());

    const std::filesystem::path golden = std::filesystem::path(QV_SOURCE_ROOT) / "apps/qvcalc/pivot/tests/data/pivotss.xml";
    // With this variable set the golden file is first overwritten with the new bytes, so the
    // comparison after it proves nothing and the changed file has to be read by a person.
    if (std::getenv("QV_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_EQ(bytes, ReadAll(golden.string())) << "written:\n" << qvwin::ToUtf8(Text(bytes));
    const std::u16string text = Text(bytes);
    EXPECT_NE(text.find(u"<Style name=\"10634\">\r\n\t\t\t<CellFormat BGColor=\"255\"/>"), std::u16string::npos);
    EXPECT_NE(text.find(u"BGColor=\"16711680\""), std::u16string::npos);
    EXPECT_NE(text.find(u"FGColor=\"35\""), std::u16string::npos);
    EXPECT_NE(text.find(u"FontName=\"\""), std::u16string::npos);
    // The stripe size that was set to 2 appears; the sizes left at 1 are not written.
    EXPECT_NE(text.find(u"<PivotTableFormat name=\"b\" SecondColStripeSize=\"2\">"), std::u16string::npos);

    if (std::filesystem::exists("/usr/bin/xmllint")) {
        const std::string cmd = "/usr/bin/xmllint --noout '" + DataFile() + "' 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // Read back into a fresh collection: the same file again.
    ResetPivotStyleSheetsForTesting();
    // Nothing loads the file by name here: the first use after the reset reads it from the data
    // folder.
    EXPECT_EQ(GetPivotStyleSheetNames(), (std::vector<std::u16string>{u"a & <plain>", u"b"}));
    const CSPivotStyleSheet* read = FindPivotStyleSheet(u"b");
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->GetElementFormat(19));
    EXPECT_EQ(read->GetElementFormat(19)->GetTextColor(), 0x23);
    EXPECT_FALSE(read->GetElementFormat(19)->IsSet(CSCF_FONT));
    EXPECT_FALSE(read->GetElementFormat(1));
    // Written again, the same bytes but the font name no font of the list carries.
    std::u16string again = text;
    // The text removed is 12 characters: a space, the 8 of FontName, the equals sign and two
    // quotes. It is missing from the second writing because the reader left the font flag unset.
    again.erase(again.find(u" FontName=\"\""), 12);
    EXPECT_EQ(Text(PivotStyleSheetsToBytes()), again);
}

TEST_F(PivotStyleSheets, DamagedFilesAddNothingAndFailedSavesKeepTheOldFile)
{
    AddPivotStyleSheet(u"kept", Sheet(u"kept"));
    // Puts the byte-order mark in front and then each character low byte first, the reverse of
    // Text.
    auto bytesOf = [](const std::u16string& text) {
        std::vector<BYTE> b{0xFF, 0xFE};
        for (char16_t c : text) {
            b.push_back(BYTE(c));
            b.push_back(BYTE(c >> 8));
        }
        return b;
    };
    const struct {
        const char* what;
        std::vector<BYTE> input;
        bool ok;
    } cases[] = {
        {"no byte-order mark", {'<', 0, 'P', 0}, false},
        {"not well-formed", bytesOf(u"<PivotStyles><PivotTableFormat name=\"x\">"), false},
        {"unknown element name", bytesOf(u"<PivotStyles><PivotTableFormat name=\"x\"><Style name=\"Header\"><CellFormat/></Style></PivotTableFormat></PivotStyles>"), false},
        {"entity", bytesOf(u"<!DOCTYPE p [<!ENTITY e \"x\">]><PivotStyles><PivotTableFormat name=\"&e;\"/></PivotStyles>"), false},
        {"stripe size 0 and junk values",
         bytesOf(u"<PivotStyles><PivotTableFormat name=\"z\" FirstRowStripeSize=\"0\" SecondRowStripeSize=\"x\">"
                 u"<Style name=\"10642\"><CellFormat HAlign=\"9\" FGColor=\"70\" Bold=\"true\"/></Style>"
                 u"</PivotTableFormat><PivotTableFormat name=\"kept\" FirstColStripeSize=\"4\"/></PivotStyles>"),
         true},
    };
    // The inputs are loaded one after another into the same collection, so the name check after
    // the loop also proves that the refused ones left no x behind.
    for (const auto& c : cases)
        EXPECT_EQ(LoadPivotStyleSheetsFromBytes(c.input), c.ok) << c.what;
    EXPECT_EQ(GetPivotStyleSheetNames(), (std::vector<std::u16string>{u"kept", u"z"}));
    // The last input carries a kept of its own with size 4; the sheet already present wins and
    // keeps 1.
    EXPECT_EQ(FindPivotStyleSheet(u"kept")->firstColStripeSize, 1);
    const CSPivotStyleSheet* z = FindPivotStyleSheet(u"z");
    // Zero and the non-number x are both replaced by 1, while the sheet itself is still accepted.
    EXPECT_EQ(z->firstRowStripeSize, 1);
    EXPECT_EQ(z->secondRowStripeSize, 1);
    // Style name 10642 stands for element 3 while 10634 is element 0, so the ids do not simply
    // count up with the index.
    ASSERT_TRUE(z->GetElementFormat(3));
    EXPECT_TRUE(z->GetElementFormat(3)->IsBold());
    // A bad value costs its own attribute and no more: Bold from the same element is kept.
    EXPECT_FALSE(z->GetElementFormat(3)->IsSet(CSCF_HALIGN));
    EXPECT_FALSE(z->GetElementFormat(3)->IsSet(CSCF_TEXTCOLOR));

    // A folder in the way of the temporary file: the save fails, the old file stays.
    const std::u16string path = PivotStyleSheetsPath();
    ASSERT_TRUE(SavePivotStyleSheets(path));
    const std::vector<BYTE> before = ReadAll(DataFile());
    AddPivotStyleSheet(u"new", Sheet(u"new"));
    std::filesystem::create_directory(DataFile() + ".tmp");
    EXPECT_FALSE(SavePivotStyleSheets(path));
    EXPECT_EQ(ReadAll(DataFile()), before);
    EXPECT_FALSE(SavePivotStyleSheets(u"\\no\\such\\folder\\pivotss.xml"));
}

TEST_F(PivotStyleSheets, TheNewStyleSheetDialogNamesAndFormatsElements)
{
    // Each edit adds a fill of the next colour to what the element has.
    int edits = 0;
    // Stands in for the format dialog. It changes the format it is given and returns TRUE as for
    // an accepted edit; the colours are 3 for the first call and 4 for the second.
    const CSNewPivotSS::FormatEditor editor = [&](CSFormat& format) {
        ++edits;
        format.Record().flags |= CSCF_BACKGROUND;
        format.Record().background = BYTE(edits + 2);
        return TRUE;
    };
    // An empty name keeps the dialog open; two edits of the whole table, the second replacing
    // the first; OK with a name adds the sheet and saves the collection.
    HeadlessScriptSetForTesting({
        {u"New Pivot Style Sheet", IDOK, {{CSIDC_NEW_PIVOT_SS_NAME, u""}}},
        {u"New Pivot Style Sheet", CSIDC_NEW_PIVOT_SS_FORMAT, {{CSIDC_NEW_PIVOT_SS_ELEMENTS, u"Whole Table"}}},
        {u"New Pivot Style Sheet", CSIDC_NEW_PIVOT_SS_FORMAT, {}},
        {u"New Pivot Style Sheet", CSIDC_NEW_PIVOT_SS_OTHER, {}},
        {u"New Pivot Style Sheet", IDOK, {{CSIDC_NEW_PIVOT_SS_NAME, u"Banded"}}},
    });
    EXPECT_TRUE(RunNewPivotStyleSheet(nullptr, editor));
    EXPECT_EQ(edits, 2);
    const CSPivotStyleSheet* added = FindPivotStyleSheet(u"Banded");
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added->GetElementFormat(0), nullptr);
    // 4 is the second edit's colour, so the later edit replaced the first one's 3.
    EXPECT_EQ(added->GetElementFormat(0)->background, 4);
    EXPECT_TRUE(added->GetElementFormat(0)->IsSet(CSCF_BACKGROUND));
    EXPECT_EQ(added->GetElementFormat(1), nullptr);
    EXPECT_EQ(added->firstRowStripeSize, 1);
    EXPECT_TRUE(std::filesystem::exists(DataFile()));

    // Cancel adds nothing; the collection is saved all the same.
    std::filesystem::remove(DataFile());
    // The file was removed just before, so finding it again afterwards proves a new save.
    HeadlessScriptSetForTesting({{u"New Pivot Style Sheet", IDCANCEL, {{CSIDC_NEW_PIVOT_SS_NAME, u"Other"}}}});
    EXPECT_FALSE(RunNewPivotStyleSheet(nullptr, editor));
    EXPECT_EQ(FindPivotStyleSheet(u"Other"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(DataFile()));
    HeadlessScriptSetForTesting({});
}
