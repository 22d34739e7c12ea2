// The file dialogs' frame headless: what a typed name names, what the list shows for a type or a
// typed pattern, what clicks and keys in the list do, and the checks OK makes before it offers
// a file (message boxes answered by the script).
#include "platform/mfcui/internal/FileDialogFrame.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/internal/DialogManager.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qvmfc::FileDialogFrame;

// Records what the frame tells its route; chooses what it is offered unless told otherwise.
class RecordingHost final : public qvmfc::FileDialogHost {
public:
    bool FolderChanging(const std::u16string& folder) override
    {
        events.push_back(u"changing " + folder);
        return !refuseFolders;
    }
    void FolderChanged() override { events.push_back(u"folder"); }
    void SelectionChanged() override { events.push_back(u"selection"); }
    void TypeChanged() override { events.push_back(u"type"); }
    int Overwrite(const std::u16string&) override { return overwrite; }
    bool Choose(const std::u16string& path, size_t nameAt) override
    {
        chosen.push_back(path);
        names.push_back(path.substr(nameAt));
        return true;
    }
    void Cancel() override { events.push_back(u"cancel"); }

    std::vector<std::u16string> events, chosen, names;
    bool refuseFolders = false;
    int overwrite = 0;
};

// A folder of its own: "a.txt", "B.txt", "c.doc", a hidden ".h.txt", and the folders "Sub"
// (holding "d.txt") and "another".
class FileDialogFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_linux = fs::temp_directory_path() /
                  ("qv-frame-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_linux);
        fs::create_directories(m_linux / "Sub");
        fs::create_directories(m_linux / "another");
        for (const char* name : {"a.txt", "B.txt", "c.doc", ".h.txt", "Sub/d.txt"})
            std::ofstream(m_linux / name) << name;
        m_dir = qvwin::FromLinuxPath(m_linux.string());
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        m_frame.reset();
        std::error_code ec;
        fs::remove_all(m_linux, ec);
    }
    FileDialogFrame& Make(FileDialogFrame::Setup setup)
    {
        if (setup.types.empty() && !setup.foldersOnly)
            setup.types = {{u"Text", u"*.txt"}, {u"Documents", u"*.doc;*.dot"}, {u"All", u"*.*"}};
        m_frame = std::make_unique<FileDialogFrame>(m_host, std::move(setup));
        EXPECT_TRUE(m_frame->Create(nullptr));
        EXPECT_TRUE(m_frame->Navigate(m_dir, false));
        m_frame->Show();
        TestPumpMessages();
        m_host.events.clear();
        return *m_frame;
    }
    // The message boxes the frame asked, by their text.
    static std::vector<std::u16string> Asked()
    {
        std::vector<std::u16string> boxes;
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            if (line.rfind(u"MessageBox ", 0) == 0)
                boxes.push_back(line);
        return boxes;
    }
    // A click in the middle of the list's row (twice for a double click).
    void ClickRow(int row, bool twice = false)
    {
        HWND list = m_frame->Item(lst1);
        const int h = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        TestInputResetForTesting(); // the click before is no first half of this one
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            TestInputMouseAt(list, WM_LBUTTONDOWN, 40, row * h + h / 2);
            TestInputMouseAt(list, WM_LBUTTONUP, 40, row * h + h / 2);
        }
        TestPumpMessages();
    }

    fs::path m_linux;
    std::u16string m_dir;
    RecordingHost m_host;
    std::unique_ptr<FileDialogFrame> m_frame;
};

TEST_F(FileDialogFrameTest, TypedNamesAreTakenFromTheFolderShownOrAsTheyAre)
{
    FileDialogFrame& frame = Make({});
    const char* const home = std::getenv("HOME");
    const std::string keptHome = home ? home : "";
    ::setenv("HOME", (m_linux / "Sub").c_str(), 1);
    const std::u16string parent = m_dir.substr(0, m_dir.find_last_of(u'\\'));
    struct Case {
        std::u16string typed, full;
    } cases[] = {
        {u"a.txt", m_dir + u"\\a.txt"},
        {u"Sub\\d.txt", m_dir + u"\\Sub\\d.txt"},
        {u"Sub/d.txt", m_dir + u"\\Sub\\d.txt"},
        {u"../x.txt", parent + u"\\x.txt"},
        {u"  spaced name.txt  ", m_dir + u"\\spaced name.txt"},
        {u"\"quoted name.txt\"", m_dir + u"\\quoted name.txt"},
        {u"/elsewhere/y.txt", u"\\elsewhere\\y.txt"},
        {u"\\elsewhere\\y.txt", u"\\elsewhere\\y.txt"},
        {u"~", m_dir + u"\\Sub"},
        {u"~/z.txt", m_dir + u"\\Sub\\z.txt"},
        {u"~z.txt", m_dir + u"\\~z.txt"}, // not the home folder
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame.Resolve(c.typed), c.full) << std::string(c.typed.begin(), c.typed.end());
    if (home)
        ::setenv("HOME", keptHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST_F(FileDialogFrameTest, TheListShowsFoldersFirstThenTheFilesOfTheTypeOrOfATypedPattern)
{
    FileDialogFrame& frame = Make({});
    using Rows = std::vector<std::u16string>;
    EXPECT_EQ(frame.ListedForTesting(), (Rows{u"another\\", u"Sub\\", u"a.txt", u"B.txt"}));
    frame.SelectType(2, true);
    EXPECT_EQ(frame.ListedForTesting(), (Rows{u"another\\", u"Sub\\", u"c.doc"}));
    frame.SelectType(3, true);
    EXPECT_EQ(frame.ListedForTesting(), (Rows{u"another\\", u"Sub\\", u"a.txt", u"B.txt", u"c.doc"}));
    EXPECT_EQ(m_host.events, (Rows{u"type", u"type"}));
    // A pattern typed into the name box filters, from the folder it names; nothing is chosen.
    frame.SetNameText(u"*.d?c");
    frame.PressOk();
    EXPECT_EQ(frame.ListedForTesting(), (Rows{u"another\\", u"Sub\\", u"c.doc"}));
    frame.SetNameText(u"Sub/*.txt");
    frame.PressOk();
    EXPECT_EQ(frame.Folder(), m_dir + u"\\Sub");
    EXPECT_EQ(frame.ListedForTesting(), (Rows{u"d.txt"}));
    EXPECT_TRUE(m_host.chosen.empty());
}

TEST_F(FileDialogFrameTest, AClickChoosesAFileADoubleClickOpensAFolderAndBackspaceGoesUp)
{
    FileDialogFrame& frame = Make({});
    ClickRow(2); // a.txt
    EXPECT_EQ(frame.NameText(), u"a.txt");
    EXPECT_EQ(m_host.events, std::vector<std::u16string>{u"selection"});
    ClickRow(1); // a folder leaves the name alone
    EXPECT_EQ(frame.NameText(), u"a.txt");
    ClickRow(1, true);
    EXPECT_EQ(frame.Folder(), m_dir + u"\\Sub");
    EXPECT_EQ(frame.ListedForTesting(), std::vector<std::u16string>{u"d.txt"});
    // Backspace in the list, then Up one level, then Enter on a selected folder.
    SetFocus(frame.Item(lst1));
    TestInputKeyPress(VK_BACK);
    TestPumpMessages();
    EXPECT_EQ(frame.Folder(), m_dir);
    SendMessageW(frame.Window(), WM_COMMAND, MAKEWPARAM(0xA001, BN_CLICKED), 0);
    EXPECT_EQ(frame.Folder(), m_dir.substr(0, m_dir.find_last_of(u'\\')));
    frame.Navigate(m_dir, true);
    ClickRow(0); // another
    SetFocus(frame.Item(lst1));
    TestInputKeyPress(VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(frame.Folder(), m_dir + u"\\another");
    // A double click on a file chooses it.
    frame.Navigate(m_dir + u"\\Sub", true);
    ClickRow(0, true);
    EXPECT_EQ(m_host.chosen, std::vector<std::u16string>{m_dir + u"\\Sub\\d.txt"});
}

TEST_F(FileDialogFrameTest, AFolderTheRouteRefusesIsNotShown)
{
    FileDialogFrame& frame = Make({});
    m_host.refuseFolders = true;
    EXPECT_FALSE(frame.Navigate(u"Sub", true));
    EXPECT_FALSE(frame.Navigate(u"none", true));
    EXPECT_EQ(frame.Folder(), m_dir);
    EXPECT_EQ(m_host.events, std::vector<std::u16string>{u"changing " + m_dir + u"\\Sub"});
}

TEST_F(FileDialogFrameTest, OkChecksTheNameAsTheDialogAsksBeforeOfferingIt)
{
    struct Case {
        const char* what;
        bool open = false;
        std::u16string typed;
        int type = 1;
        bool typeExtension = false;
        int overwrite = 0;       // the route's answer before the question
        int answer = IDYES;      // to a question
        std::u16string chosen;   // empty: nothing chosen
        std::u16string asked;    // a part of the message box's text; empty: none asked
    };
    const Case cases[] = {
        {"default extension", false, u"new", 1, false, 0, IDYES, u"new.txt", u""},
        {"the type's extension", false, u"new", 2, true, 0, IDYES, u"new.doc", u""},
        {"an extension of its own", false, u"new.csv", 2, true, 0, IDYES, u"new.csv", u""},
        {"replace: no", false, u"a", 1, false, 0, IDNO, u"", u"a.txt already exists."},
        {"replace: yes", false, u"a", 1, false, 0, IDYES, u"a.txt", u"a.txt already exists."},
        {"the route replaces", false, u"a", 1, false, 1, IDNO, u"a.txt", u""},
        {"the route refuses", false, u"a", 1, false, 2, IDYES, u"", u""},
        {"a folder that cannot be written", false, u"/proc/x", 1, false, 0, IDOK, u"",
         u"You do not have permission to save in this folder."},
        {"a folder that is not there", false, u"none/x", 1, false, 0, IDOK, u"", u"The path does not exist."},
        {"open: a missing file", true, u"missing", 1, false, 0, IDOK, u"", u"File not found."},
        {"open: a file of another type by its name", true, u"c.doc", 1, false, 0, IDOK, u"c.doc", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogFrame::Setup setup;
        setup.open = c.open;
        setup.defExt = u"txt";
        setup.typeExtension = c.typeExtension;
        setup.typeIndex = c.type;
        setup.pathMustExist = true;
        setup.fileMustExist = c.open;
        setup.overwritePrompt = !c.open;
        FileDialogFrame& frame = Make(setup);
        m_host.chosen.clear();
        m_host.names.clear();
        m_host.overwrite = c.overwrite;
        HeadlessScriptSetForTesting({{u"Save As", c.answer, {}}, {u"Open", c.answer, {}}});
        frame.SetNameText(c.typed);
        frame.PressOk();
        EXPECT_EQ(m_host.names, c.chosen.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.chosen});
        const std::vector<std::u16string> asked = Asked();
        if (c.asked.empty()) {
            EXPECT_TRUE(asked.empty()) << std::string(asked.front().begin(), asked.front().end());
        } else {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_NE(asked.front().find(c.asked), std::u16string::npos)
                << std::string(asked.front().begin(), asked.front().end());
        }
    }
}

TEST_F(FileDialogFrameTest, ANewTypeGivesTheNameItsExtensionWhenTheNameHadTheOldOnes)
{
    FileDialogFrame::Setup setup;
    setup.open = false;
    setup.typeExtension = true;
    FileDialogFrame& frame = Make(setup);
    struct Case {
        std::u16string name;
        int type;
        std::u16string after;
    } cases[] = {
        {u"report.txt", 2, u"report.doc"},
        {u"report.TXT", 2, u"report.doc"},
        {u"report.xyz", 2, u"report.xyz"}, // not the old type's
        {u"report", 2, u"report"},
        {u"report.txt", 3, u"report.txt"}, // the new type names no one extension
    };
    for (const Case& c : cases) {
        frame.SelectType(1, false);
        frame.SetNameText(c.name);
        frame.SelectType(c.type, true);
        EXPECT_EQ(frame.NameText(), c.after) << std::string(c.name.begin(), c.name.end()) << " " << c.type;
    }
}

TEST_F(FileDialogFrameTest, TheFolderFormListsFoldersAndChoosesTheOneNamed)
{
    FileDialogFrame::Setup setup;
    setup.foldersOnly = true;
    setup.instruction = u"Pick a folder";
    FileDialogFrame& frame = Make(setup);
    EXPECT_EQ(frame.ListedForTesting(), (std::vector<std::u16string>{u"another\\", u"Sub\\"}));
    EXPECT_EQ(frame.Item(cmb1), nullptr);
    ClickRow(1);
    EXPECT_EQ(frame.NameText(), u"Sub");
    frame.PressOk();
    frame.SetNameText(u"");
    frame.PressOk();
    frame.SetNameText(u"none");
    HeadlessScriptSetForTesting({{u"Browse For Folder", IDOK, {}}});
    frame.PressOk();
    EXPECT_EQ(m_host.chosen, (std::vector<std::u16string>{m_dir + u"\\Sub", m_dir}));
    ASSERT_EQ(Asked().size(), 1u);
}

// Sized larger, the list grows with the frame, the name box grows across, OK and the program's
// own row keep to the bottom (OK to the right); sized smaller than it was made, it stays that size.
TEST_F(FileDialogFrameTest, SizingMovesTheControlsWithTheEdgesDownToTheMadeSize)
{
    FileDialogFrame& frame = Make({});
    HWND custom = frame.AddControl(u"Button", u"Mine", BS_AUTOCHECKBOX, 0x7100, 120);
    ASSERT_NE(custom, nullptr);
    const auto place = [&](HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, frame.Window(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT client{}, outer{};
    GetClientRect(frame.Window(), &client);
    GetWindowRect(frame.Window(), &outer);
    const RECT list = place(frame.Item(lst1)), name = place(frame.Item(cmb13)), ok = place(frame.Item(IDOK)),
               look = place(frame.Item(stc4)), mine = place(custom);
    struct Case {
        int dx, dy;   // asked of the window
        int gx, gy;   // what the client area grows by
    } cases[] = {{250, 120, 250, 120}, {-200, -100, 0, 0}, {40, -50, 40, 0}};
    for (const Case& c : cases) {
        SetWindowPos(frame.Window(), nullptr, 0, 0, int(outer.right - outer.left) + c.dx,
                     int(outer.bottom - outer.top) + c.dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT now{};
        GetClientRect(frame.Window(), &now);
        EXPECT_EQ(now.right - client.right, c.gx) << c.dx;
        EXPECT_EQ(now.bottom - client.bottom, c.gy) << c.dy;
        const RECT l = place(frame.Item(lst1)), n = place(frame.Item(cmb13)), o = place(frame.Item(IDOK)),
                   k = place(frame.Item(stc4)), m = place(custom);
        EXPECT_EQ(l.right - l.left, list.right - list.left + c.gx);
        EXPECT_EQ(l.bottom - l.top, list.bottom - list.top + c.gy);
        EXPECT_EQ(n.right - n.left, name.right - name.left + c.gx);
        EXPECT_EQ(n.top, name.top + c.gy);
        EXPECT_EQ(now.right - o.left, client.right - ok.left) << "OK keeps to the right edge";
        EXPECT_EQ(now.bottom - o.top, client.bottom - ok.top) << "OK keeps to the bottom edge";
        EXPECT_TRUE(EqualRect(&k, &look)) << "the look-in label stays";
        EXPECT_EQ(m.top, mine.top + c.gy) << "the program's own row stays below the list";
    }
}

} // namespace

// Tab from the name goes through the type and the read-only box (when the dialog shows one) to
// the buttons: the box came after Cancel.
TEST_F(FileDialogFrameTest, TabGoesFromTheNameThroughTheTypeAndTheReadOnlyBoxToTheButtons)
{
    struct Case {
        bool readOnlyBox;
        std::vector<int> order;
    };
    const Case cases[] = {{true, {cmb1, chx1, IDOK, IDCANCEL}}, {false, {cmb1, IDOK, IDCANCEL}}};
    for (const Case& c : cases) {
        FileDialogFrame::Setup setup;
        setup.open = true;
        setup.readOnlyBox = c.readOnlyBox;
        FileDialogFrame& frame = Make(setup);
        std::vector<int> order;
        HWND at = frame.Item(cmb13);
        for (size_t i = 0; i < c.order.size(); ++i) {
            at = qvmfc::NextDialogTabItem(frame.Window(), at, false);
            order.push_back(at ? GetDlgCtrlID(at) : 0);
        }
        EXPECT_EQ(order, c.order) << c.readOnlyBox;
    }
}
