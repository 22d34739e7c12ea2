// Loading the library, its set-up call and the language manager.
#include "libs/qvctrls/setup/LangMan.h"
#include "libs/qvctrls/setup/QvCtrlsDll.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/WinUser.h"
#include "support/gridctrl/GridCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Leaves the manager as the tests found it: no library, no list.
class LangManTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // GetLangMan hands out one shared object, so whatever a test loads or adds would otherwise
        // still be there for the next one.
        CLangMan& m = GetLangMan();
        m.SetLang(0xFFFF); // unknown: releases whatever is loaded
        // The list is cleared after SetLang because a selection can fill it again.
        // OneManagerFilledFromTheFrameworkTable starts by expecting it empty.
        m.languages.clear();
        m.loadedName.Empty();
    }
};

TEST(QvCtrlsLoad, RegistersTheLineClassesAndLinksIntoTheResourceChain)
{
    WNDCLASSW wc{};
    ASSERT_TRUE(GetClassInfoW(qvctrls::ModuleHandle(), u"QVLINE", &wc));
    EXPECT_EQ(wc.style, UINT(CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.cbWndExtra, 4);
    ASSERT_TRUE(GetClassInfoW(nullptr, u"QVUNDERLINE", &wc)) << "a global class, seen from any module";
    // The count is exact: loading alone links the module once. InitQvctrlsDLL adds an entry, so in
    // one process this check has to run before the test that calls it.
    const auto chain = AfxResourceChainForTesting();
    EXPECT_EQ(std::count(chain.begin(), chain.end(), qvctrls::ModuleHandle()), 1);
    // Checked for null first, so that the comparison after it can't succeed on two null handles.
    EXPECT_NE(AfxFindResourceHandle(MAKEINTRESOURCEW(13002), RT_BITMAP), nullptr);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(13002), RT_BITMAP), qvctrls::ModuleHandle());
}

TEST(QvCtrlsLoad, InitRegistersTheGridAndAddsAChainEntry)
{
    InitQvctrlsDLL();
    WNDCLASSW wc{};
    EXPECT_TRUE(GetClassInfoW(nullptr, GRIDCTRL_CLASSNAME, &wc));
    const auto chain = AfxResourceChainForTesting();
    // Two entries: one from loading the library and one from InitQvctrlsDLL above.
    EXPECT_EQ(std::count(chain.begin(), chain.end(), qvctrls::ModuleHandle()), 2);
}

TEST_F(LangManTest, OneManagerFilledFromTheFrameworkTable)
{
    CLangMan& m = GetLangMan();
    EXPECT_EQ(&m, &GetLangMan());
    EXPECT_TRUE(m.languages.empty()) << "filled on the first selection only";
    ASSERT_TRUE(m.FillLanguages());
    ASSERT_GE(m.languages.size(), 10u);
    // English is looked up by its id because its place in the list isn't fixed by the test; only
    // the first entry, 0x0402, is checked by position.
    auto english = std::find_if(m.languages.begin(), m.languages.end(), [](auto& l) { return l.langId == 0x0409; });
    ASSERT_NE(english, m.languages.end());
    EXPECT_EQ(english->fileName, CString(u"QVEnu.dll"));
    EXPECT_EQ(english->folder, CString(u".\\"));
    EXPECT_EQ(english->code, CString(u"EN"));
    EXPECT_EQ(m.languages.front().fileName, CString(u"QVBul.dll"));
    EXPECT_EQ(m.languages.front().langId, 0x0402u);
}

TEST_F(LangManTest, SelectsLoadsOnceAndReleasesOnAnUnknownId)
{
    CLangMan& m = GetLangMan();
    EXPECT_EQ(m.LoadLangString(10520), nullptr) << "no library yet";
    ASSERT_TRUE(m.SetLang(0x0409));
    EXPECT_FALSE(m.languages.empty());
    EXPECT_EQ(m.loadedName, CString(u"QVEnu.dll"));
    // Kept to prove below that selecting the same language again leaves the loaded module in
    // place.
    HMODULE first = m.resourceLibrary;
    ASSERT_NE(first, nullptr);
    // LoadLangString returns an array that the caller owns and frees with delete[], hence the
    // array form of unique_ptr. Null means there was no library or no such string.
    std::unique_ptr<WCHAR[]> text(m.LoadLangString(10520));
    ASSERT_TRUE(text);
    EXPECT_EQ(std::u16string(text.get()), u"Automatic");
    EXPECT_EQ(m.LoadLangString(1), nullptr) << "a missing string";

    ASSERT_TRUE(m.SetLang(0x0409));
    EXPECT_EQ(m.resourceLibrary, first) << "the loaded language is not loaded again";

    // A failed selection doesn't fall back to the previous language: the handle, the name and the
    // strings are all gone afterwards.
    EXPECT_FALSE(m.SetLang(0x0999));
    EXPECT_EQ(m.resourceLibrary, nullptr);
    EXPECT_TRUE(m.loadedName.IsEmpty());
    EXPECT_EQ(m.LoadLangString(10520), nullptr);

    // Being in the list isn't enough. The entry is found, its file can't be loaded, and the
    // manager ends with no library.
    EXPECT_FALSE(m.SetLang(0x0407)) << "listed, but the German library is not installed";
    EXPECT_EQ(m.resourceLibrary, nullptr);
}

TEST_F(LangManTest, StringsAreCutAt4095AndNamesStayInTheInstallationFolder)
{
    CLangMan& m = GetLangMan();
    // The three entries name the same file: bare, through a relative folder and through an
    // absolute one. Only the file name differs in form, so the failures below come from the folder
    // part. Each has its own id so that SetLang can pick it.
    m.languages.push_back({u"QVCtrlsTestLang.dll", u".\\", u"TT", 0x7001});
    m.languages.push_back({u"../bin/QVCtrlsTestLang.dll", u".\\", u"TT", 0x7002});
    m.languages.push_back({u"/tmp/QVCtrlsTestLang.dll", u".\\", u"TT", 0x7003});
    ASSERT_TRUE(m.SetLang(0x7001));
    std::unique_ptr<WCHAR[]> text(m.LoadLangString(100));
    ASSERT_TRUE(text);
    // The result holds 4095 characters and its terminator, 4096 elements in all; a longer string
    // is cut, not refused.
    EXPECT_EQ(std::u16string(text.get()), std::u16string(4095, u'x'));
    EXPECT_FALSE(m.SetLang(0x7002)) << "a name with a folder is not loaded";
    EXPECT_FALSE(m.SetLang(0x7003));
}

} // namespace
