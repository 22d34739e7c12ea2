#include "libs/inmsg/jobs/DimJob.h"
#include "libs/inmsg/jobs/DimParamHandler.h"
#include "libs/inmsg/system/MessagingSystem.h"

#include "InmsgTestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace inmsgtest;

namespace {

const std::u16string kKey = u"Software\\Orvanta 5.0\\Morvo";

// What a writer puts into the pipe until it closes its end (its process ended), or "" when no
// writer came within a minute.
std::string ReadPipe(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "";
    std::string text;
    bool opened = false;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 60000) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, size_t(n));
            opened = true;
        } else if (n == 0 && (opened || (wait.revents & POLLHUP))) {
            break; // the writer closed its end
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return text;
}

// A process's command line, "" when it ended meanwhile (a stream's read of a vanished process
// throws, which ended the test before it read the pipe and left the stand-in waiting on it).
std::string CommandLine(const fs::path& process)
{
    const int fd = ::open((process / "cmdline").c_str(), O_RDONLY);
    if (fd < 0)
        return "";
    std::string line;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        line.append(buffer, size_t(n));
    ::close(fd);
    return line;
}

// The processes whose command line names the text.
std::vector<pid_t> ProcessesNaming(const std::string& text)
{
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            CommandLine(entry.path()).find(text) != std::string::npos)
            found.push_back(pid_t(std::stoi(name)));
    }
    return found;
}

int ProcessesRunning(const std::string& text)
{
    return int(ProcessesNaming(text).size());
}

TEST(JobParams, AFragmentBecomesAParametersFileThatReadsBack)
{
    Profile profile;
    MRVMCX::CDimParamHandler handler;
    const std::string fragment =
        "<dim_params title='Fix & more' download_url='http://h/?a=1&b=2'><downloads>"
        "<download url='http://h/f.bin?x=1&y=2' size='12' saveas='f.bin'/></downloads>"
        "<runcommands initial_trigger='app_launch' run_option='r' install_ui_path='p'>"
        "<runcommand name='f.bin' param='-q &quiet'/></runcommands></dim_params>";
    ASSERT_TRUE(handler.Process(u"Software\\JobTest", nullptr, nullptr, nullptr, fragment.c_str(), int(fragment.size()),
                                u"C:\\pages\\job7\\page.htm", false));
    EXPECT_EQ(handler.GetJobName(), u"job7");
    ASSERT_TRUE(handler.WriteParamsFile());
    const fs::path file = qvwin::ToLinuxPath(handler.GetParamsPath());
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("Fix &amp; more"), std::string::npos) << text;
    EXPECT_TRUE(XmllintAccepts(file));
    EXPECT_EQ(handler.GetCommandLine(), u"-file=\"" + handler.GetParamsPath() + u"\" -launch=2 ");

    CDimJob job;
    ASSERT_TRUE(job.LoadParams(handler.GetParamsPath()));
    EXPECT_EQ(job.title, u"Fix & more");
    EXPECT_EQ(job.GetName(), u"job7");
    EXPECT_EQ(job.Info().GetBaseKey(), u"Software\\JobTest");
    EXPECT_EQ(job.downloadDir, handler.GetJobFolder());
    ASSERT_EQ(job.downloads.size(), 1u);
    EXPECT_EQ(job.downloads[0].url, u"http://h/f.bin?x=1&y=2");
    EXPECT_EQ(job.downloads[0].size, 12);
    EXPECT_FALSE(job.downloadsSilent);
    ASSERT_EQ(job.runCommands.commands.size(), 1u);
    EXPECT_EQ(job.runCommands.commands[0].param, u"-q &quiet");
    EXPECT_EQ(job.runCommands.resumptionTrigger, u"logon");

    // A fragment that is not XML writes nothing.
    MRVMCX::CDimParamHandler broken;
    const std::string bad = "<dim_params title='x'>";
    ASSERT_TRUE(broken.Process(u"Software\\JobTest", nullptr, nullptr, nullptr, bad.c_str(), int(bad.size()),
                               u"C:\\pages\\job8\\page.htm", false));
    EXPECT_FALSE(broken.WriteParamsFile());
    EXPECT_EQ(broken.GetCommandLine(), u"");
}

TEST(JobParams, TheInstallDecision)
{
    Profile profile;
    struct Case {
        const char* runcommands; // extra attributes of runcommands
        const char* silent;
        int state;               // -1: no record
        int occasion;
        bool install;
    } cases[] = {
        {"", "0", 0, 1, true},                                 // default "app_exit" at an exit
        {"", "0", 0, 0, false},                                // but not at a launch
        {"initial_trigger='app_launch'", "0", 1, 0, true},
        {"", "0", 2, 0, false},                                // interrupted: "logon" governs
        {"", "0", 2, 1, false},
        {"", "0", 2, 3, true},
        {"", "1", 0, 2, false},                                // silent downloads are not user-explicit
        {"", "0", 0, 2, true},                                 // an explicit request
        {"initial_trigger='now'", "0", 0, 0, false},
        {"initial_trigger='App_Exit'", "0", 0, 1, false},      // names are case-sensitive
        {"initial_trigger='now'", "0", 0, 2, true},
        {"", "0", 3, 2, false},                                // installed already
        {"", "0", -1, 1, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        const std::string name = "job" + std::to_string(index++);
        const std::string params = std::string("<dim_params base_regkey='Software\\JobTest' id='") + name +
                                   "' title='' download_url='' download_dir=''><downloads silent='" + c.silent +
                                   "'/><runcommands " + c.runcommands + " run_option='' install_ui_path=''/></dim_params>";
        WriteFile(profile.Path(name + ".xml"), params);
        if (c.state >= 0) {
            CDimJobInfo info;
            info.SetBaseKey(u"Software\\JobTest");
            info.SetName(W(name));
            info.SetState(c.state);
            info.SaveState();
        }
        CDimJob job;
        ASSERT_TRUE(job.LoadParams(profile.Win(name + ".xml")));
        job.SetLaunchTrigger(c.occasion);
        EXPECT_EQ(job.ShouldInstall(), c.install);
    }
}

TEST(PendingJobs, AJobDueAtLaunchStartsTheDownloadManager)
{
    Profile profile;
    Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"LicenseID", u"LIC1");
    Profile::SetString(HKEY_LOCAL_MACHINE, kKey, u"SourceID", u"SRC");
    // A stand-in download manager in the program folder that hands its arguments to the test
    // through a pipe: it waits until the test reads them, and its end ends the reading. It names
    // the pipe itself: a command substitution would run a second process with its name for a
    // moment, which the count below would see.
    // Its own output goes nowhere, so a stand-in left waiting cannot hold the test's streams open.
    const fs::path pipe = profile.Path("install/args");
    WriteFile(profile.Path("install/DIM.exe"),
              "#!/bin/sh\nexec >/dev/null 2>&1\nexec printf '%s\\n' \"$@\" > '" + pipe.string() + "'\n");
    // However the test ends, no stand-in is left waiting for a reader.
    struct StandInsEnd {
        std::string name;
        ~StandInsEnd()
        {
            for (const pid_t process : ProcessesNaming(name))
                ::kill(process, SIGKILL);
        }
    } standIns{profile.Path("install/DIM.exe").string()};
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::permissions(profile.Path("install/DIM.exe"), fs::perms::owner_all, fs::perm_options::replace);
    // The update message of the job in the current cache, its parameters and its record.
    WriteFile(profile.Path("data/Morvo/Messages/LIC1_SRC/EN/MessageCache2/Messages/Messages.xml"),
              "<messages><message id='job7' type='Update'/></messages>");
    const fs::path jobFolder = profile.Path("common/Morvo/Downloads/LIC1_SRC/job7");
    WriteFile(jobFolder / "dim_params.xml", "<dim_params/>");
    fs::permissions(jobFolder, fs::perms::owner_all, fs::perm_options::replace);
    Profile::SetDword(HKEY_CURRENT_USER, kKey + u"\\DIM\\PendingJobs\\job7", u"state", 0);

    auto* system = new CMessagingSystem();
    ASSERT_TRUE(system->Initialize(u"Write"));
    ASSERT_NE(system->CreateSettingsCore(profile.Win("install"), profile.Win("install"), u"MCXDataIntl.dll", kKey,
                                         u"KX05", u"KX05"),
              nullptr);
    EXPECT_EQ(system->RefreshMessages(0, 1), 0);
    EXPECT_EQ(system->ProcessPendingJobs(0), 0);
    // Started (a started program has its command line at once), it waits for the reader.
    EXPECT_EQ(ProcessesRunning(profile.Path("install/DIM.exe").string()), 1);
    EXPECT_EQ(ReadPipe(pipe),
              "-file=" + U8(profile.Win("common/Morvo/Downloads/LIC1_SRC/job7/dim_params.xml")) + "\n-launch=0\n");
    // At exit the job is not an update due then: nothing is started. (A download manager
    // started would still wait to hand over its arguments, as nobody reads them now.)
    EXPECT_EQ(system->ProcessPendingJobs(1), 0);
    EXPECT_EQ(ProcessesRunning(profile.Path("install/DIM.exe").string()), 0);
    if (const int unblock = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK); unblock >= 0)
        ::close(unblock);
    system->Release(0);
}

} // namespace
