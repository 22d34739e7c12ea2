#include "libs/inmsg/ui/MCXMFCUI.h"
#include "libs/inmsg/ui/McxCommand.h"

#include "InmsgTestSupport.h"

#include <sys/stat.h>

using namespace inmsgtest;

namespace {

TEST(McxCommand, ParsesTheCommandTable)
{
    using Params = std::map<std::u16string, std::u16string>;
    struct Case {
        const char16_t* url;
        int id;
        Params params;
        const char16_t* query;
    } cases[] = {
        {u"MCXCMD://continue", MCXCommand::Continue, {}, u""},
        {u"mcxcmd://Browse/?url=x", MCXCommand::Browse, {{u"url", u"x"}}, u"url=x"},
        {u"mcxcmd://Browse?URL=x", MCXCommand::Browse, {{u"url", u"x"}}, u"URL=x"},
        {u"mcxcmd://Browsex", MCXCommand::Unknown, {}, u""},
        {u"mcxcmd:Browse", MCXCommand::NotACommand, {}, u""},
        {u"http://example.com/mcxcmd://Browse", MCXCommand::NotACommand, {}, u""},
        {u"mcxcmd://StoreParam?A=1&b='x&y'&c=2", MCXCommand::StoreParam, {{u"a", u"1"}, {u"b", u"x&y"}, {u"c", u"2"}}, nullptr},
        {u"mcxcmd://StoreParam?v=\"p=q\"&w=1", MCXCommand::StoreParam, {{u"v", u"p=q"}, {u"w", u"1"}}, nullptr},
        // Escaped twice, an ampersand stays inside the value; escaped once, it ends the value.
        {u"mcxcmd://SetCookie?k=a%2526b", MCXCommand::SetCookie, {{u"k", u"a&b"}}, u"k=a%26b"},
        {u"mcxcmd://SetCookie?k=a%26b=c", MCXCommand::SetCookie, {{u"k", u"a"}, {u"b", u"c"}}, nullptr},
        // Pairs before a text without "=" stay; the same name twice keeps the later value.
        {u"mcxcmd://StoreParam?a=1&a=2&junk", MCXCommand::StoreParam, {{u"a", u"2"}}, nullptr},
        {u"mcxcmd://StartRCMoveWindow", MCXCommand::StartRCMoveWindow, {}, u""},
        {u"mcxcmd://opendoc?file=c%3A%5Cx.doc", MCXCommand::opendoc, {{u"file", u"c:\\x.doc"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.url));
        const MCXCommand command = ParseCommandURL(c.url, u"file:///page.htm");
        EXPECT_EQ(command.id, c.id);
        EXPECT_EQ(command.params, c.params);
        if (c.query) {
            EXPECT_EQ(command.query, c.query);
        }
        if (c.id != MCXCommand::NotACommand) {
            EXPECT_EQ(command.sourceURL, u"file:///page.htm");
        }
    }
}

class Log : public ::testing::Test {
protected:
    fs::path File(int n) const { return m_profile.PrivateTemp() / ("MCXLog" + std::to_string(n) + ".txt"); }
    void Present(std::initializer_list<int> numbers)
    {
        for (int n : numbers)
            WriteFile(File(n), "old\n");
    }
    // One run: the service chooses its file and writes a line.
    std::u16string Run()
    {
        auto* ui = new WMCXMFCUI();
        ui->WriteLog(u"a line");
        const std::u16string path = ui->GetLogPath();
        ui->Release();
        return path;
    }
    Profile m_profile;
};

TEST_F(Log, RunsRotateOverFourFiles)
{
    struct Case {
        std::initializer_list<int> present;
        int written;
        int deleted;
    } cases[] = {{{}, 0, 1}, {{0}, 1, 2}, {{0, 1}, 2, 3}, {{0, 1, 2}, 3, 4}, {{0, 1, 2, 3}, 0, 1}, {{0, 1, 2, 3, 4}, 0, 1}};
    for (const Case& c : cases) {
        fs::remove_all(m_profile.PrivateTemp());
        Present(c.present);
        const std::u16string path = Run();
        EXPECT_EQ(fs::path(qvwin::ToLinuxPath(path)), File(c.written));
        EXPECT_FALSE(fs::exists(File(c.deleted)));
        const std::string text = ReadFile(File(c.written));
        EXPECT_NE(text.find("***************** New Log **************************"), std::string::npos);
        EXPECT_NE(text.find("   a line"), std::string::npos);
        // An existing file 0 is continued, not replaced.
        if (c.written == 0 && std::find(c.present.begin(), c.present.end(), 0) != c.present.end()) {
            EXPECT_EQ(text.rfind("old\n", 0), 0u);
        }
    }
    // The folder of the logs is the user's own.
    fs::remove_all(m_profile.PrivateTemp());
    Run();
    EXPECT_EQ(fs::status(m_profile.PrivateTemp()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

// The file continued every fourth run never grows past its bound: a full one starts anew, and
// lines past the bound are dropped.
TEST_F(Log, EachFileStaysWithinItsBound)
{
    constexpr size_t bound = 256 * 1024;
    fs::remove_all(m_profile.PrivateTemp());
    Present({1, 2, 3});
    WriteFile(File(0), std::string(bound + 10, 'x'));
    auto* ui = new WMCXMFCUI();
    EXPECT_EQ(fs::path(qvwin::ToLinuxPath(ui->GetLogPath())), File(0));
    for (int i = 0; i < 5000; ++i)
        ui->WriteLog(u"a line of the log that repeats itself until the file is full");
    ui->Release();
    const std::string text = ReadFile(File(0));
    EXPECT_LE(text.size(), bound);
    EXPECT_GT(text.size(), bound - 200);
    // The full file was not continued (a run of its filler, not one letter: the log's header
    // names the program, whose path may hold any letter).
    EXPECT_EQ(text.find(std::string(64, 'x')), std::string::npos);
    EXPECT_NE(text.find("***************** New Log **************************"), std::string::npos);
}

// What else may stand at a log's name (a link to a file outside the profile, a second name of
// one, a named pipe) is replaced by a log of its own: the file it led to gets no line, and a pipe
// holds no run.
TEST_F(Log, ALinkOrPipeAtTheLogsNameIsReplacedNotFollowed)
{
    const fs::path outside = fs::temp_directory_path() / ("qv-outside-" + std::to_string(::getpid()));
    for (const char* kind : {"symbolic link", "hard link", "named pipe"}) {
        SCOPED_TRACE(kind);
        fs::remove_all(m_profile.PrivateTemp());
        fs::create_directories(m_profile.PrivateTemp());
        WriteFile(outside, "not the log's\n");
        for (int n = 0; n < 4; ++n) {
            if (kind[0] == 's')
                fs::create_symlink(outside, File(n));
            else if (kind[0] == 'h')
                fs::create_hard_link(outside, File(n));
            else
                ASSERT_EQ(::mkfifo(File(n).c_str(), 0600), 0);
        }
        const std::u16string path = Run();
        EXPECT_EQ(ReadFile(outside), "not the log's\n");
        const fs::path log = qvwin::ToLinuxPath(path);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(log)));
        EXPECT_EQ(fs::hard_link_count(log), 1u);
        EXPECT_NE(ReadFile(log).find("   a line"), std::string::npos);
    }
    fs::remove(outside);
}

TEST_F(Log, TheSwitchTurnsItOffOnlyWithOne)
{
    Profile::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Morvo\\MCX", u"DisableLog", 2);
    EXPECT_FALSE(Run().empty());
    fs::remove_all(m_profile.PrivateTemp());
    Profile::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Morvo\\MCX", u"DisableLog", 1);
    EXPECT_TRUE(Run().empty());
    EXPECT_FALSE(fs::exists(File(0)));
}

} // namespace
