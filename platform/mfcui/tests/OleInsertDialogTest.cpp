// The insert-object dialog offers the insertable classes of the registry, less the excluded ones.
#include "platform/mfcui/OleInsertDialog.h"

#include "platform/com/Guid.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// Registers three classes, two of them marked insertable, and checks which ones COleInsertDialog
// lists and which answers it accepts. The fixture writes the registry entries before each test and
// clears the script of answers after it. A test sets the exclusions or flags, scripts one answer,
// and calls DoModal, whose result tells whether the answer was allowed; the class id or path is
// then read from the same dialog.
constexpr CLSID kSheet = {0x1A2B3C4D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
constexpr CLSID kPicture = {0x5A6B7C8D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x77}};
constexpr CLSID kHidden = {0x9A8B7C6D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x88}};

// The braced text takes 38 characters and a terminator, so 40 is enough for any class id.
std::u16string Text(REFCLSID clsid)
{
    char16_t text[40] = {};
    StringFromGUID2(clsid, text, 40);
    return text;
}

void Register(REFCLSID clsid, const char16_t* type, bool insertable)
{
    const std::u16string key = u"CLSID\\" + Text(clsid);
    RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, type, 0);
    // The Insertable subkey counts by being there; its value is empty. Without it a class has a
    // name but is not offered.
    if (insertable)
        RegSetValueW(HKEY_CLASSES_ROOT, (key + u"\\Insertable").c_str(), REG_SZ, u"", 0);
}

class OleInsertDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Register(kSheet, u"Sheet Object", true);
        Register(kPicture, u"Picture Object", true);
        Register(kHidden, u"Not Offered", false);
    }
    void TearDown() override { HeadlessScriptSetForTesting({}); }
    TempConfigDir dir;
};

TEST_F(OleInsertDialog, OffersInsertableClassesByNameLessTheExcluded)
{
    CLSID exclude[] = {kPicture};
    COleInsertDialog dialog(IOF_SELECTCREATENEW);
    std::vector<COleInsertDialog::Offered> offered = dialog.OfferedClasses();
    ASSERT_EQ(offered.size(), 2u);
    // Picture comes before Sheet although Sheet was registered first, so the list is in order of
    // name.
    EXPECT_EQ(offered[0].name, u"Picture Object");
    EXPECT_EQ(offered[1].name, u"Sheet Object");
    // The dialog is given a pointer to the array, which must live as long as the dialog uses it.
    // The same dialog object is asked again, so the exclusions are read at each call.
    dialog.m_io.lpClsidExclude = exclude;
    dialog.m_io.cClsidExclude = 1;
    offered = dialog.OfferedClasses();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].name, u"Sheet Object");
}

TEST_F(OleInsertDialog, TheChoiceNamesAnOfferedClass)
{
    CLSID exclude[] = {kPicture};
    struct Case {
        std::u16string choice;
        int button;
        // The choice may be a class name or its id as text. OK with an excluded or uninsertable
        // class ends as a cancel, as does the Cancel button with a valid name.
        INT_PTR result;
    } cases[] = {{u"Sheet Object", IDOK, IDOK},      {Text(kSheet), IDOK, IDOK},     {u"Picture Object", IDOK, IDCANCEL},
                 {u"Not Offered", IDOK, IDCANCEL}, {u"Sheet Object", IDCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        COleInsertDialog dialog;
        dialog.m_io.lpClsidExclude = exclude;
        dialog.m_io.cClsidExclude = 1;
        HeadlessScriptSetForTesting({{u"Insert Object", c.button, {{0, c.choice}}}});
        EXPECT_EQ(dialog.DoModal(), c.result);
        if (c.result == IDOK) {
            EXPECT_EQ(std::memcmp(&dialog.GetClassID(), &kSheet, sizeof(CLSID)), 0);
        }
    }
    // No script entry is left after the loop, and a dialog without an answer counts as cancelled.
    COleInsertDialog unanswered;
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
}

TEST_F(OleInsertDialog, TheScriptsFileChoosesCreateFromFileWhenTheFileIsThere)
{
    const std::string there = dir.file("object.bin");
    std::ofstream(there) << "bytes";
    const std::u16string thereText = qvwin::FromLinuxPath(there);
    struct Case {
        std::u16string file;
        // Only an existing regular file is accepted: a missing path, an empty one and the
        // directory itself turn OK into a cancel and leave no path name.
        INT_PTR result;
    } cases[] = {{thereText, IDOK}, {qvwin::FromLinuxPath(dir.file("missing.bin")), IDCANCEL}, {u"", IDCANCEL},
                 {qvwin::FromLinuxPath(dir.path()), IDCANCEL}};
    for (const Case& c : cases) {
        COleInsertDialog dialog;
        HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{IDC_IO_FILEDISPLAY, c.file}}}});
        EXPECT_EQ(dialog.DoModal(), c.result) << qvwin::ToUtf8(c.file);
        if (c.result == IDOK) {
            EXPECT_EQ(dialog.GetSelectionType(), UINT(COleInsertDialog::insertFromFile));
            EXPECT_EQ(dialog.GetPathName(), thereText);
        } else {
            EXPECT_TRUE(dialog.GetPathName().empty());
        }
    }
}

TEST_F(OleInsertDialog, ControlsAreOfferedOnlyWhenAskedFor)
{
    constexpr CLSID kControl = {0x7A8B7C6D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x99}};
    const std::u16string key = u"CLSID\\" + Text(kControl);
    RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, u"A Control", 0);
    // This class has a Control subkey and no Insertable one, so only IOF_SHOWINSERTCONTROL can
    // bring it into the list.
    RegSetValueW(HKEY_CLASSES_ROOT, (key + u"\\Control").c_str(), REG_SZ, u"", 0);
    for (DWORD flags : {DWORD(IOF_SELECTCREATENEW), DWORD(IOF_SELECTCREATENEW | IOF_SHOWINSERTCONTROL)}) {
        COleInsertDialog dialog(flags);
        HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{0, u"A Control"}}}});
        const bool offered = (flags & IOF_SHOWINSERTCONTROL) != 0;
        EXPECT_EQ(dialog.DoModal(), offered ? IDOK : IDCANCEL);
        if (offered) {
            EXPECT_EQ(dialog.GetSelectionType(), UINT(COleInsertDialog::createNewControl));
            EXPECT_EQ(std::memcmp(&dialog.GetClassID(), &kControl, sizeof(CLSID)), 0);
        }
    }
}

} // namespace
