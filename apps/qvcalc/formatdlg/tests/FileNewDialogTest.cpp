// The new-workbook dialog over two template folders of its own: the default entry, a user
// template taking its place, equal titles in both folders, and a file that is no template.
#include "apps/qvcalc/formatdlg/FileNewDialog.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> g_boxes;
std::vector<int> g_answers; // the message boxes' answers in turn, then No

int Record(LPCWSTR text, UINT, UINT)
{
    g_boxes.emplace_back(text ? text : u"");
    if (g_answers.empty())
        return IDNO;
    const int answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
}

class FileNewDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "qvcalc-filenew-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        for (const char* sub : {"user", "program"})
            std::filesystem::create_directory(m_root / sub);
        qvmfc::SetMessageBoxHook(&Record);
        g_boxes.clear();
        g_answers.clear();
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        qvmfc::SetMessageBoxHook(nullptr);
        std::filesystem::remove_all(m_root);
    }
    // A structured storage file (a template) or plain bytes.
    void Make(const char* folder, const char* name, bool storage)
    {
        const std::filesystem::path file = m_root / folder / name;
        if (!storage) {
            FILE* f = std::fopen(file.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("not a template", f);
            std::fclose(f);
            return;
        }
        IStorage* stg = nullptr;
        ASSERT_EQ(::StgCreateDocfile(qvwin::FromLinuxPath(file.string()).c_str(),
                                     STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg),
                  S_OK);
        stg->Commit(0);
        stg->Release();
    }
    std::u16string Folder(const char* sub) { return qvwin::FromLinuxPath((m_root / sub).string()) + u"\\"; }
    void Use(CSFileNewDlg& d) { d.folders = {Folder("user"), Folder("program")}; }

    std::filesystem::path m_root;
};

} // namespace

TEST_F(FileNewDialog, TheDefaultEntryComesFirst)
{
    Make("program", "Budget.qxt", true);
    Make("user", "Budget.qxt", true);
    Make("user", "notes.txt", true);
    {
        // No file of the default's name: an entry without a path, chosen without a message.
        HeadlessScriptSetForTesting({{u"#11325", IDOK, {{CSIDC_FILE_NEW_OPTION, u"0"}}}});
        CSFileNewDlg d;
        Use(d);
        EXPECT_EQ(d.DoModal(), IDOK);
        ASSERT_EQ(d.titles.size(), 3u);
        EXPECT_EQ(d.titles[0], u"Normal");
        EXPECT_TRUE(d.paths[0].empty());
        // Equal titles of both folders are two entries, the user's first.
        EXPECT_EQ(d.titles[1], u"Budget");
        EXPECT_EQ(d.titles[2], u"Budget");
        EXPECT_EQ(d.paths[1], Folder("user") + u"Budget.qxt");
        EXPECT_EQ(d.paths[2], Folder("program") + u"Budget.qxt");
        EXPECT_TRUE(d.path.empty());
        EXPECT_EQ(d.option, 0);
        EXPECT_TRUE(g_boxes.empty());
    }
    {
        // A user template named as the default (in any case) takes its place.
        Make("user", "NORMAL.qxt", true);
        HeadlessScriptSetForTesting({{u"#11325", IDOK, {}}});
        CSFileNewDlg d;
        Use(d);
        EXPECT_EQ(d.DoModal(), IDOK);
        ASSERT_EQ(d.titles.size(), 3u);
        EXPECT_EQ(d.titles[0], u"NORMAL");
        EXPECT_EQ(d.path, Folder("user") + u"NORMAL.qxt");
        EXPECT_EQ(d.option, 1);
    }
}

TEST_F(FileNewDialog, AFileThatIsNoTemplateAsks)
{
    Make("program", "Plain.qxt", false);
    Make("program", "Budget.qxt", true);
    // No keeps the dialog open with every path; the next OK takes a good template.
    g_answers = {IDNO};
    HeadlessScriptSetForTesting({{u"#11325", IDOK, {{CSIDC_FILE_NEW_LIST, u"Plain"}}},
                                 {u"#11325", IDOK, {{CSIDC_FILE_NEW_LIST, u"Budget"}}}});
    CSFileNewDlg d;
    Use(d);
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(d.path, Folder("program") + u"Budget.qxt");

    // Yes starts a blank workbook.
    g_boxes.clear();
    g_answers = {IDYES};
    HeadlessScriptSetForTesting({{u"#11325", IDOK, {{CSIDC_FILE_NEW_LIST, u"Plain"}}}});
    CSFileNewDlg again;
    Use(again);
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(again.path.empty());

    // Cancel leaves the path empty.
    HeadlessScriptSetForTesting({{u"#11325", IDCANCEL, {}}});
    CSFileNewDlg cancelled;
    Use(cancelled);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(cancelled.path.empty());
}
