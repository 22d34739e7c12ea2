// The application's own commands in the running program: close all stops at the first workbook
// whose save question is cancelled, save all saves every workbook, and a program of the suite
// that cannot be started is named in a warning.
#include "apps/qvcalc/automation/AutoApp.h"
#include "apps/qvcalc/automation/AutoInterfaces.h"
#include "apps/qvcalc/automation/AutoModule.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "libs/qvcore/app/Formats.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// One message box as the hook saw it. The type keeps the icon bits, so a test can check the
// severity as well as the wording.
struct Shown {
    std::u16string text;
    UINT type;
};
// Global because the message-box hook is a plain function and can carry no state of its own. SetUp
// empties it; a test with several steps clears it between them so that its counts start from zero.
std::vector<Shown> g_shown;
// SetUp does not reset this answer, so a test whose result depends on it sets it first.
int g_answer = IDCANCEL;

// Takes the place of the box: nothing is shown, the call returns at once with the answer set
// beforehand. A null text is recorded as an empty one.
int Answer(LPCWSTR text, UINT type, UINT)
{
    g_shown.push_back({text ? text : u"", type});
    return g_answer;
}

// Holds one COM reference and releases it at the end of the scope, also when an assertion leaves
// the test early. A copy would release the same reference twice, and code that releases by hand
// must set p to null afterwards.
template <class I>
struct Held {
    I* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
    // Lets the holder be passed as an out parameter. What it already holds is not released first,
    // so it is meant for an empty holder.
    I** operator&() { return &p; }
    I* operator->() const { return p; }
};

// The running program with its message boxes answered by Answer; app, book and sheet come from the
// base fixture.
class AppCommands : public frametest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        g_shown.clear();
        // Set after the base's set-up, so that only boxes raised from here on are recorded.
        qvmfc::SetMessageBoxHook(Answer);
    }
    void TearDown() override
    {
        // The hook and the save prompt are process-wide, so both are taken away before the base
        // ends the program and the next test begins.
        qvmfc::SetMessageBoxHook(nullptr);
        CSWorkbook::SetSaveAsPrompt({});
        ProgramTest::TearDown();
    }
    int OpenBooks()
    {
        int n = 0;
        // GetNextDoc is called only to move pos on; the position becomes null after the last
        // workbook.
        for (POSITION pos = app->GetSTemplate()->GetFirstDocPosition(); pos; app->GetSTemplate()->GetNextDoc(pos))
            ++n;
        return n;
    }
    CSWorkbook* SecondBook()
    {
        // A null file name makes a new untitled workbook. The cast gives null when none was made,
        // which the callers assert against.
        auto* second = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->OpenDocumentFile(nullptr));
        TestPumpMessages();
        return second;
    }
};

} // namespace

TEST_F(AppCommands, CloseAllStopsAtTheFirstCancelledQuestion)
{
    CSWorkbook* second = SecondBook();
    ASSERT_NE(second, nullptr);
    // Only the first workbook is changed, so with two open exactly one question is due in each
    // round.
    sheet->SetCellText(0, 0, u"kept");
    ASSERT_TRUE(book->IsModified());
    ASSERT_EQ(OpenBooks(), 2);
    g_answer = IDCANCEL;
    Command(37039);
    ASSERT_EQ(g_shown.size(), 1u) << "the changed workbook asks";
    EXPECT_EQ(OpenBooks(), 2) << "cancelled: nothing closes";
    g_answer = IDNO;
    g_shown.clear();
    // Another command number than the cancelled round's 37039. The answer is now No, so the edit
    // is dropped and both workbooks close.
    Command(42083);
    EXPECT_EQ(g_shown.size(), 1u) << "only the changed workbook asks";
    EXPECT_EQ(OpenBooks(), 0);
}

TEST_F(AppCommands, SaveAllSavesEveryWorkbook)
{
    CSWorkbook* second = SecondBook();
    ASSERT_NE(second, nullptr);
    const std::string first = m_config.file("first.qzs"), other = m_config.file("second.qzs");
    // Both workbooks get a path first; an untitled one would ask for its name during the save-all.
    ASSERT_TRUE(book->DoSave(qvwin::FromUtf8(first).c_str()));
    ASSERT_TRUE(second->DoSave(qvwin::FromUtf8(other).c_str()));
    // Reads the whole file; one that cannot be opened gives an empty string.
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The bytes are compared as well as the modified flags, because a cleared flag alone would not
    // prove that the file was written.
    const std::string before = bytes(first), otherBefore = bytes(other);
    sheet->SetCellText(0, 0, u"a longer text than before");
    second->GetSheet(0)->SetCellText(1, 1, u"x");
    ASSERT_TRUE(book->IsModified() && second->IsModified());
    Command(37003);
    EXPECT_FALSE(book->IsModified());
    EXPECT_FALSE(second->IsModified());
    EXPECT_NE(bytes(first), before);
    EXPECT_NE(bytes(other), otherBefore);
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(AppCommands, AProgramThatCannotStartIsNamed)
{
    // The drawing, database and paint programs are not part of this build.
    const struct {
        UINT id;
        const char16_t* text;
    } cases[] = {{37044, u"Orvanta Drawing could not be started."},
                 {37043, u"Orvanta Data could not be started."},
                 {37201, u"Orvanta Paint could not be started."}};
    for (const auto& c : cases) {
        // Cleared for each case, so that the count of one and the index 0 below belong to this
        // command.
        g_shown.clear();
        Command(c.id);
        ASSERT_EQ(g_shown.size(), 1u) << c.id;
        EXPECT_EQ(g_shown[0].text, c.text) << c.id;
        // The mask leaves only the icon bits, so the buttons do not matter: MB_OK with the warning
        // icon is 0x30, and 0x30 & 0xF0 is 0x30.
        EXPECT_EQ(g_shown[0].type & MB_ICONMASK, UINT(MB_ICONWARNING)) << c.id;
    }
}

TEST_F(AppCommands, NewStartsFromTheNormalTemplate)
{
    const std::string folder = m_config.file("templates") + "/";
    std::filesystem::create_directories(folder);
    sheet->SetCellText(0, 0, u"from normal");
    // FALSE writes a copy: the workbook does not take the template's path as its own.
    ASSERT_TRUE(book->DoSave(qvwin::FromUtf8(folder + "Normal.qxt").c_str(), FALSE));
    CSAppSettings::Get().templatePath = qvwin::FromUtf8(folder);
    // Takes the last workbook of the template's list for the newest, which holds as long as new
    // documents are added at the end.
    auto newest = [&] {
        CSWorkbook* last = nullptr;
        for (POSITION pos = app->GetSTemplate()->GetFirstDocPosition(); pos;)
            last = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->GetNextDoc(pos));
        return last;
    };
    Command(57600);
    CSWorkbook* made = newest();
    // Had the command made nothing, the last workbook would still be the first one.
    ASSERT_NE(made, book);
    int kind = 0;
    EXPECT_EQ(made->GetSheet(0)->GetCellEditText(0, 0, kind), u"from normal");
    EXPECT_TRUE(made->GetPathName().IsEmpty()) << "an untitled workbook, not the template";

    // Nothing is saved into this folder, so there is no Normal.qxt to start from.
    CSAppSettings::Get().templatePath = qvwin::FromUtf8(m_config.file("empty") + "/");
    Command(57600);
    CSWorkbook* blank = newest();
    ASSERT_NE(blank, made);
    EXPECT_EQ(blank->GetSheet(0)->GetCellEditText(0, 0, kind), u"") << "no template: a blank workbook";
    // The settings object is shared, so the folder is not left set after the test.
    CSAppSettings::Get().templatePath.clear();
}

TEST_F(AppCommands, OpenFromFolderStartsThereAndActivatesAnOpenWorkbook)
{
    const std::string folder = m_config.file("shared");
    std::filesystem::create_directories(folder);
    sheet->SetCellText(0, 0, u"in the folder");
    ASSERT_TRUE(book->DoSave(qvwin::FromUtf8(folder + "/Ledger.qzs").c_str(), FALSE));
    // Closed so that the single workbook counted below can only be the one opened through the
    // dialog. From here on book and sheet must not be used.
    app->CloseAllDocuments(FALSE);
    ASSERT_EQ(OpenBooks(), 0);
    const CString start(qvwin::FromLinuxPath(folder).c_str());
    // Round 0 opens the file and round 1 finds it open already; a second opening would make the
    // count 2.
    for (int round = 0; round < 2; ++round) {
        // Only the name is typed: the dialog starts in the folder given.
        HeadlessScriptSetForTesting({{u"Open", IDOK, {{0x047c /* cmb13 */, u"Ledger.qzs"}}}});
        app->OpenFolder(start);
        TestPumpMessages();
        ASSERT_EQ(OpenBooks(), 1) << "round " << round << ": opened once, then activated";
    }
    POSITION pos = app->GetSTemplate()->GetFirstDocPosition();
    auto* opened = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->GetNextDoc(pos));
    ASSERT_NE(opened, nullptr);
    int kind = 0;
    EXPECT_EQ(opened->GetSheet(0)->GetCellEditText(0, 0, kind), u"in the folder");
}

TEST_F(AppCommands, SavingANewWorkbookAsksForItsNameInTheSaveDialog)
{
    const std::string folder = m_config.file("saved");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Budget.qzs";
    // The workbook must have no path yet, for that is what makes the save command ask for one.
    ASSERT_TRUE(book->GetPathName().IsEmpty());
    sheet->SetCellText(0, 0, u"kept");
    // Cancelled, nothing is written and the workbook stays untitled and changed.
    HeadlessScriptSetForTesting({{u"Save As", IDCANCEL, {}}});
    Command(57603);
    TestPumpMessages();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(book->GetPathName().IsEmpty());
    EXPECT_TRUE(book->IsModified());
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{0x047c /* cmb13 */, qvwin::FromLinuxPath(path).c_str()}}}});
    Command(57603);
    TestPumpMessages();
    HeadlessScriptSetForTesting({});
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(book->GetPathName().IsEmpty());
    EXPECT_FALSE(book->IsModified());
    app->CloseAllDocuments(FALSE);
    // Read back from the disk, so the test covers the saved contents and not just the file's
    // existence.
    auto* reopened = dynamic_cast<CSWorkbook*>(app->OpenDocumentFile(qvwin::FromLinuxPath(path).c_str()));
    ASSERT_NE(reopened, nullptr);
    int kind = 0;
    EXPECT_EQ(reopened->GetSheet(0)->GetCellEditText(0, 0, kind), u"kept");
}

TEST_F(AppCommands, SaveAsStartsInTheWorkbooksOwnFolderWithItsName)
{
    // The process works elsewhere: the dialog must not start there.
    const std::string folder = m_config.file("ledgers");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Ledger.qzs";
    sheet->SetCellText(0, 0, u"kept");
    // TRUE makes this path the workbook's own, and the dialog takes its folder and its name from
    // there.
    ASSERT_TRUE(book->DoSave(qvwin::FromUtf8(path).c_str(), TRUE));
    // Only a name typed: the copy lands beside the workbook.
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{0x047c /* cmb13 */, u"Copy"}}}});
    Command(57604);
    TestPumpMessages();
    // The name was typed without an extension; the native one is added to it.
    EXPECT_TRUE(std::filesystem::exists(folder + "/Copy.qzs"));
    // Nothing typed: the name offered is the workbook's own.
    ASSERT_TRUE(book->DoSave(qvwin::FromUtf8(path).c_str(), TRUE));
    // The workbook has its first path again after the copy. Its file is deleted, so finding it at
    // the end proves that the dialog's save wrote it.
    std::filesystem::remove(path);
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {}}});
    Command(57604);
    TestPumpMessages();
    HeadlessScriptSetForTesting({});
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(AppCommands, TheOpenSaveOptionsShowTheOptionsAndApplyThem)
{
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{1098 /* rows */, u"300"}}}});
    app->OnFileOpenSaveOptions();
    // The page counts rows while the setting holds the last row's zero-based index: 300 rows give
    // 299. The sheet already open follows too.
    EXPECT_EQ(CSAppSettings::Get().maxRow, 299);
    EXPECT_EQ(sheet->GetLastRow(), 299);
}

TEST_F(AppCommands, TheFormatListsFollowTheFileTypes)
{
    auto exts = [](const CQVDocFmtArr& list) {
        std::vector<std::u16string> out;
        for (int i = 0; i < list.GetSize(); ++i)
            out.emplace_back(list.GetAt(i).GetFilterExt().GetString());
        return out;
    };
    CQVDocFmtArr open;
    ASSERT_TRUE(app->FillDocFmtArrOpen(open));
    const std::vector<std::u16string> opened = exts(open);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[1], u".qzs") << "all spreadsheets, then the native type";
    for (const char16_t* skipped : {u".qvw", u".qv2"})
        EXPECT_EQ(std::count(opened.begin(), opened.end(), skipped), 0) << qvwin::ToUtf8(skipped);
    // The plain text type alone carries flag 1; each other entry must have 0.
    for (int i = 0; i < open.GetSize(); ++i)
        EXPECT_EQ(open.GetAt(i).GetFlags(), opened[size_t(i)] == u".txt" ? 1u : 0u) << i;

    CQVDocFmtArr restricted;
    app->FillDocFmtArrSave(restricted, 1);
    // The whole list is compared, so an added type or a changed order fails here.
    EXPECT_EQ(exts(restricted), (std::vector<std::u16string>{u".qzs", u".xls", u".xlsx"}));

    CQVDocFmtArr save;
    app->FillDocFmtArrSave(save, 0);
    const std::vector<std::u16string> saved = exts(save);
    EXPECT_EQ(saved.front(), u".qzs");
    // The index counts from 1: the native type stands at position 0 of the list and is reported as
    // 1. It is read before the full list is filled, since that fill records the index anew.
    EXPECT_EQ(app->GetNativeSaveFilterIndex(), 1);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), u".qv2"), 0);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), u".qvw"), 1) << "older native files are saved";

    CQVDocFmtArr all;
    app->FillDocFmtArrAll(all);
    EXPECT_EQ(all.GetSize(), 15 - 4) << "types 1-15 that have both lines (3, 8, 9 and 10 have none)";
    EXPECT_EQ(exts(all).front(), u".qzs");
}

TEST_F(AppCommands, SavingAllOnExitLetsGoOfTheUsersHoldOnlyWhenEveryWorkbookAgreed)
{
    calcauto::CSAutoApp* automation = calcauto::CSModule::Get().GetApplication();
    ASSERT_NE(automation, nullptr);
    ASSERT_TRUE(automation->IsUserControlled()) << "a program the user started";
    // A client's reference, so that the object outlives the user's hold.
    Held<IQVSApplication> client;
    // QueryInterface adds the reference that client then owns.
    ASSERT_EQ(automation->QueryInterface(IID_IQVSApplication, reinterpret_cast<void**>(&client)), S_OK);
    sheet->SetCellText(0, 0, u"changed");
    g_answer = IDCANCEL;
    EXPECT_FALSE(app->SaveAllModified());
    EXPECT_TRUE(automation->IsUserControlled()) << "the user kept the program";
    // No counts as agreement: the changes are given up but the exit may go on, whereas Cancel
    // stops it.
    g_answer = IDNO;
    EXPECT_TRUE(app->SaveAllModified());
    // The pointer is still valid here only because client holds its reference.
    EXPECT_FALSE(automation->IsUserControlled());
    client->Release();
    // Set to null so that the holder's destructor does not release a second time. The automation
    // pointer is dead from here on.
    client.p = nullptr;
    EXPECT_EQ(calcauto::CSModule::Get().GetApplication(), nullptr) << "no hold and no client: the object went";
}

namespace {

// Records what an update handler decides without a menu or button behind it. It starts at -1,
// neither TRUE nor FALSE, so a handler that never calls Enable is noticed.
struct UpdateProbe : CCmdUI {
    BOOL enabled = -1;
    explicit UpdateProbe(UINT id) { m_nID = id; }
    void Enable(BOOL on = TRUE) override { enabled = on; }
};

} // namespace

// Print set-up is offered while a workbook window shows a sheet; the about box shows over the
// main window; help does nothing.
TEST_F(AppCommands, PrintSetupNeedsASheetWindowAndAboutShowsTheProgram)
{
    UpdateProbe probe(57606);
    // Sent straight to the application object, so no view or frame can answer first.
    EXPECT_TRUE(app->OnCmdMsg(57606, CN_UPDATE_COMMAND_UI, &probe, nullptr));
    EXPECT_EQ(probe.enabled, TRUE);
    app->CloseAllDocuments(TRUE);
    TestPumpMessages();
    UpdateProbe none(57606);
    // The result tells that a handler was found, not that the command is available; it stays TRUE
    // while the probe reads FALSE.
    EXPECT_TRUE(app->OnCmdMsg(57606, CN_UPDATE_COMMAND_UI, &none, nullptr));
    EXPECT_EQ(none.enabled, FALSE) << "no workbook window";
    // Drops the lines logged so far, so that the about box found below comes from this command.
    HeadlessLogTakeForTesting();
    EXPECT_TRUE(app->OnCmdMsg(57664, CN_COMMAND, nullptr, nullptr));
    const std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::u16string& line) { return line.find(u"\"About\"") != std::u16string::npos; }))
        << "the about box was shown";
    // Help has a handler that does nothing; TRUE shows that the command was taken all the same.
    EXPECT_TRUE(app->OnCmdMsg(57670, CN_COMMAND, nullptr, nullptr));
}

// New from the templates dialog: Cancel makes nothing; OK makes a workbook from the choice and
// leaves the dialog's option with the template.
TEST_F(AppCommands, NewFromTheTemplatesDialogFollowsItsChoice)
{
    const int before = OpenBooks();
    HeadlessScriptSetForTesting({{u"#11325", IDCANCEL, {}}});
    Command(37166);
    EXPECT_EQ(OpenBooks(), before) << "cancelled";
    auto newest = [&] {
        CDocument* last = nullptr;
        for (POSITION pos = app->GetSTemplate()->GetFirstDocPosition(); pos;)
            last = app->GetSTemplate()->GetNextDoc(pos);
        return last;
    };
    // The option cleared: the new workbook is a template of its own.
    HeadlessScriptSetForTesting({{u"#11325", IDOK, {{1172, u"0"}}}});
    Command(37166);
    ASSERT_EQ(OpenBooks(), before + 1);
    // "Template" has eight letters, so a number or other ending after it does not matter.
    EXPECT_EQ(newest()->GetTitle().Left(8), CString(u"Template"));
    // No field is set this time, so the dialog's option keeps the state it opens with.
    HeadlessScriptSetForTesting({{u"#11325", IDOK, {}}});
    Command(37166);
    HeadlessScriptSetForTesting({});
    ASSERT_EQ(OpenBooks(), before + 2);
    EXPECT_NE(newest()->GetTitle().Left(8), CString(u"Template")) << "an ordinary workbook";
    EXPECT_EQ(app->GetSTemplate()->m_ordinaryMode, 1);
}

// The framework's message boxes are the program's: captioned with its name.
using AppMessageBoxes = frametest::ProgramTest;
// Uses the plain fixture, without the Answer hook, so that the box goes through the headless
// script and its caption reaches the log.
TEST_F(AppMessageBoxes, FrameworkMessageBoxesCarryTheProgramsCaption)
{
    // The caption is the program's string, not whatever name the application object carries.
    const LPCTSTR name = app->m_pszAppName;
    // A name unlike the program's, so that a caption taken from this field would show up in the
    // log.
    app->m_pszAppName = u"Another Name";
    HeadlessLogTakeForTesting();
    HeadlessScriptSetForTesting({{u"Replace the old one?", IDNO, {}}});
    EXPECT_EQ(AfxMessageBox(u"Replace the old one?", MB_YESNO), IDNO);
    HeadlessScriptSetForTesting({});
    // The former pointer goes back before the checks and the tear-down, so the program ends with
    // its own name.
    app->m_pszAppName = name;
    const std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::u16string& line) {
        return line.find(u"MessageBox \"Orvanta Spreadsheet\": Replace the old one?") != std::u16string::npos;
    })) << "the program's caption";
}
