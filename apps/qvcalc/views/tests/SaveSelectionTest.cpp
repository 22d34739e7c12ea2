// Saving the selection as a workbook through the sheet window's command: the save dialog, the
// selected ranges' cells in a new file, nothing written on Cancel, and a failure reported with
// the file at the path kept.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/GridDataCommands.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/com/StgApi.h"
#include "platform/com/Storage/FileLockBytes.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

std::vector<std::u16string> g_messages;
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDYES;
}

// The names in the folder while a save's bytes are complete but not yet in place: what a save
// killed then leaves behind.
std::filesystem::path g_folder;
std::vector<std::string> g_namesWhileSaving;
void ListFolderWhileSaving()
{
    for (const auto& entry : std::filesystem::directory_iterator(g_folder))
        g_namesWhileSaving.push_back(entry.path().filename().string());
}

class SaveSelection : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The save dialog is the framework's: it needs the program object and its settings.
        app = std::make_unique<CQVApp>();
        app->m_pszAppName = u"CalcViewSaveSelectionTest";
        app->SetRegistryKey(u"Orvanta 5.0");
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
        dir = TempPath("save-selection");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        qvmfc::SetMessageBoxHook(nullptr);
        HeadlessScriptSetForTesting({});
        app.reset();
        ViewTest::TearDown();
    }
    void SaveTo(const std::filesystem::path& path, int answer = IDOK)
    {
        HeadlessScriptSetForTesting({{u"Save As", answer, {{1148, qvwin::FromLinuxPath(path.string())}}}});
        ::SendMessageW(hwnd(), WM_COMMAND, ID_S_SAVE_SELECTION, 0);
    }
    static std::u16string Text(CSDoc& s, int col, int row)
    {
        int kind = 0;
        return s.GetCellEditText(col, row, kind);
    }
    TempConfigDir registry;
    std::unique_ptr<CQVApp> app;
    std::filesystem::path dir;
};

} // namespace

TEST_F(SaveSelection, TheSelectedRangesBecomeANewWorkbook)
{
    sheet().SetCellText(0, 0, u"outside");
    sheet().SetCellText(1, 1, u"in");
    sheet().SetCellText(2, 2, u"=B2");
    sheet().SetCellText(4, 4, u"5");
    // Two ranges, the first dragged from its lower right corner.
    grid().SelectRangeWithActive(RECT{2, 2, 1, 1}, POINT{2, 2});
    grid().AddRange(RECT{4, 4, 4, 4}, POINT{4, 4});
    const BOOL modified = book->IsModified();
    const std::filesystem::path path = dir / "part.qzs";
    g_folder = dir;
    g_namesWhileSaving.clear();
    qvcom::storage::SetSaveWrittenHookForTesting(&ListFolderWhileSaving);
    SaveTo(path);
    qvcom::storage::SetSaveWrittenHookForTesting(nullptr);
    EXPECT_TRUE(g_messages.empty());
    ASSERT_TRUE(std::filesystem::exists(path));
    // Nothing of the save had a name beside the file before it took the file's place.
    EXPECT_EQ(g_namesWhileSaving, std::vector<std::string>{});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    CSWorkbook* back = new CSWorkbook;
    ASSERT_TRUE(back->OnOpenDocument(qvwin::FromLinuxPath(path.string()).c_str()));
    CSDoc& saved = *back->GetSheet(0);
    EXPECT_EQ(Text(saved, 0, 0), u"");
    EXPECT_EQ(Text(saved, 1, 1), u"in");
    EXPECT_EQ(Text(saved, 2, 2), u"=B2");
    EXPECT_EQ(Text(saved, 4, 4), u"5");
    back->OnCloseDocument();
    // The workbook shown is untouched.
    EXPECT_EQ(book->IsModified(), modified);
    EXPECT_EQ(Text(sheet(), 0, 0), u"outside");
}

TEST_F(SaveSelection, CancelWritesNothingAndAFailureKeepsTheFileThere)
{
    sheet().SetCellText(0, 0, u"a");
    grid().SelectRange(RECT{0, 0, 0, 0});
    SaveTo(dir / "cancelled.qzs", IDCANCEL);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_TRUE(g_messages.empty());

    // A good file is at the path; what stands under a name beside it (here a folder where a
    // save once made its temporary file) neither stops a save nor is touched.
    const std::filesystem::path kept = dir / "kept.qzs";
    std::ofstream(kept) << "kept";
    std::filesystem::create_directories(dir / "kept.qzs.qvsave.tmp");
    // The new file cannot be written (its first write fails): the failure is reported and the
    // old file stays as it was, with nothing else left beside it.
    qvcom::storage::FailNthFileOperationForTesting(1);
    SaveTo(kept);
    qvcom::storage::FailNthFileOperationForTesting(0);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back(), u"Failed to save document.");
    {
        std::ifstream in(kept);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
    g_messages.clear();
    SaveTo(kept);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(StgIsStorageFile(qvwin::FromLinuxPath(kept.string()).c_str()), S_OK);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "kept.qzs.qvsave.tmp"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "kept.qzs.qvsave.tmp"));
}

TEST_F(SaveSelection, TheCommandDoesNothingWhileACellIsEdited)
{
    grid().SelectRange(RECT{0, 0, 0, 0});
    ::SendMessageW(hwnd(), WM_CHAR, 'x', 0);
    ASSERT_NE(grid().GetFrameEditMode(), 0);
    SaveTo(dir / "editing.qzs");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}
