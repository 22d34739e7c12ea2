#include "platform/mfcui/FolderBrowser.h"

#include "platform/com/ObjBase.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFolderBox = 14148;

// A fresh folder holding "sub" and the file "a.txt".
class FolderBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_linux = std::filesystem::temp_directory_path() /
                  ("qv-folders-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_linux / "sub");
        std::ofstream(m_linux / "a.txt") << "x";
        m_dir = qvwin::FromLinuxPath(m_linux.string());
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        std::filesystem::remove_all(m_linux);
    }
    // Browses from the drives folder, file-system folders only; the chosen path, "" for none.
    std::u16string Browse(std::vector<HeadlessAnswer> script, BROWSEINFOW bi = {})
    {
        HeadlessScriptSetForTesting(std::move(script));
        PIDLIST_ABSOLUTE drives = nullptr;
        EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives), S_OK);
        if (!bi.pidlRoot)
            bi.pidlRoot = drives;
        bi.lpszTitle = u"Pick";
        bi.ulFlags |= BIF_RETURNONLYFSDIRS;
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
        WCHAR path[MAX_PATH] = {u'?'};
        const BOOL ok = SHGetPathFromIDListW(chosen, path);
        EXPECT_EQ(ok, chosen != nullptr);
        CoTaskMemFree(chosen);
        CoTaskMemFree(drives);
        return path;
    }
    std::filesystem::path m_linux;
    std::u16string m_dir;
};

TEST_F(FolderBrowserTest, TheScriptChoosesAnExistingFolderAndNamesIt)
{
    WCHAR name[MAX_PATH] = {};
    BROWSEINFOW bi = {};
    bi.pszDisplayName = name;
    EXPECT_EQ(Browse({{u"Pick", IDOK, {{kFolderBox, m_dir + u"\\sub"}}}}, bi), m_dir + u"\\sub");
    EXPECT_EQ(std::u16string(name), u"sub");
    EXPECT_EQ(Browse({{u"Pick", IDOK, {{kFolderBox, m_dir + u"\\sub\\"}}}}, bi), m_dir + u"\\sub") << "named without the separator";
    EXPECT_EQ(std::u16string(name), u"sub");
    EXPECT_EQ(Browse({{u"Pick", IDCANCEL, {{kFolderBox, m_dir}}}}), u"") << "cancelled";
    EXPECT_EQ(Browse({}), u"") << "no one answers";
    const auto log = HeadlessLogTakeForTesting();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(u"cancelled"), std::u16string::npos) << qvwin::ToUtf8(log.back());
}

int CALLBACK Preselect(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data)
{
    auto* seen = reinterpret_cast<std::vector<std::u16string>*>(data);
    if (msg == BFFM_INITIALIZED)
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(seen->front().c_str()));
    if (msg == BFFM_SELCHANGED) {
        WCHAR path[MAX_PATH] = {};
        SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path);
        seen->push_back(path);
    }
    return 0;
}

TEST_F(FolderBrowserTest, TheCallbacksSelectionIsChosenWhenTheScriptNamesNone)
{
    std::vector<std::u16string> seen = {m_dir + u"\\sub"};
    BROWSEINFOW bi = {};
    bi.lpfn = &Preselect;
    bi.lParam = reinterpret_cast<LPARAM>(&seen);
    EXPECT_EQ(Browse({{u"Pick", IDOK, {}}}, bi), m_dir + u"\\sub");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], m_dir + u"\\sub") << "the selection change is reported";

    // A selection that is no folder is ignored: the drives folder stays selected and is refused.
    seen = {m_dir + u"\\a.txt"};
    EXPECT_EQ(Browse({{u"Pick", IDOK, {}}}, bi), u"");
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(FolderBrowserTest, WhatIsNotAnOfferedFolderIsRefusedAndTheNextAnswerTaken)
{
    // "sub" as an item list, to root a browse with.
    HeadlessScriptSetForTesting({{u"Root", IDOK, {{kFolderBox, m_dir + u"\\sub"}}}});
    BROWSEINFOW pick = {};
    pick.lpszTitle = u"Root";
    PIDLIST_ABSOLUTE sub = SHBrowseForFolderW(&pick);
    ASSERT_NE(sub, nullptr);

    const struct {
        std::u16string answer; // empty: none named, so the drives folder, no file-system folder
        PCIDLIST_ABSOLUTE root;
    } refused[] = {
        {m_dir + u"\\a.txt", nullptr}, // a file
        {m_dir + u"\\none", nullptr},  // missing
        {u"", nullptr},
        {m_dir, sub}, // above the root
    };
    for (const auto& c : refused) {
        std::vector<HeadlessAnswer> script = {{u"Pick", IDOK, {}}, {u"Pick", IDOK, {{kFolderBox, m_dir + u"\\sub"}}}};
        if (!c.answer.empty())
            script[0].values = {{kFolderBox, c.answer}};
        BROWSEINFOW bi = {};
        bi.pidlRoot = c.root;
        HeadlessLogTakeForTesting();
        EXPECT_EQ(Browse(script, bi), m_dir + u"\\sub") << qvwin::ToUtf8(c.answer);
        bool noted = false;
        for (const auto& line : HeadlessLogTakeForTesting())
            noted = noted || line.find(u"is not a folder it offers") != std::u16string::npos;
        EXPECT_TRUE(noted) << qvwin::ToUtf8(c.answer);
    }
    CoTaskMemFree(sub);
    // Refused with nothing further to answer: cancelled.
    EXPECT_EQ(Browse({{u"Pick", IDOK, {{kFolderBox, m_dir + u"\\a.txt"}}}}), u"");
}

TEST_F(FolderBrowserTest, ItemListsGiveTheirPathsOnlyForFileSystemFolders)
{
    WCHAR path[MAX_PATH] = {u'?'};
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
    EXPECT_EQ(path[0], 0);
    PIDLIST_ABSOLUTE drives = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives), S_OK);
    EXPECT_FALSE(SHGetPathFromIDListW(drives, path));
    CoTaskMemFree(drives);
    PIDLIST_ABSOLUTE none = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7F, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

} // namespace
