// The slide sizes' names come from the English language library.
#include "apps/qvshow/doc/Settings.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Goes from kind to string id to text, so it fails both when the id table is wrong and when the
// library lacks a string.
TEST(PageSizeNames, EveryNamedKindHasItsTextInTheLanguageLibrary)
{
    const std::string path = std::string(QV_BIN_DIR) + "/QVEnu.dll";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "the language library is not built";
    // Loaded as data, the library gives access to its resources without any of its code being run.
    HMODULE library = LoadLibraryExW(qvwin::FromUtf8(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(library);
    const struct {
        int kind;
        const char16_t* name; // null: the kind has no name
    } cases[] = {
        {0, u"35mm Slides"},   {1, u"A3 Paper"}, {2, u"A4 Paper"},        {3, u"B4 (ISO) Paper"},
        {4, nullptr},          {5, u"B5 (ISO) Paper"}, {6, nullptr},      {7, u"Banner"},
        {8, u"Custom"},        {9, nullptr},     {10, u"Ledger Paper"},   {11, u"Letter Paper"},
        {12, u"On-screen Show"}, {13, u"Overhead"},
    };
    for (const auto& c : cases) {
        const UINT id = CPPageSetupSettings::GetSizeKindNameId(c.kind);
        // Kinds 4, 6 and 9 have no name and must give id 0; no string is looked up for them.
        if (!c.name) {
            EXPECT_EQ(id, 0u) << "kind " << c.kind;
            continue;
        }
        char16_t text[64] = {};
        // LoadStringW returns the length copied, and 0 when the id has no string. The buffer of 64
        // includes the terminator, far more than the longest name here needs.
        ASSERT_GT(LoadStringW(library, id, text, 64), 0) << "kind " << c.kind;
        EXPECT_EQ(std::u16string(text), c.name) << "kind " << c.kind;
    }
    FreeLibrary(library);
}

} // namespace
