// 10 MB and 100 MB through the FTP transfer dialog's worker, each way, against pyftpdlib on
// 127.0.0.1; /usr/bin/curl copies the same files in the same run for comparison.
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/web/FTPTransferDlg.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kSizesMB[] = {10, 100};

std::string Name(const char* stem, int64_t mb) { return std::string(stem) + "-" + std::to_string(mb) + ".bin"; }

class CBenchApp : public CQVApp {
public:
    CBenchApp() { m_pszAppName = u"QvCoreFtpBench"; }
};

// The server and the files, made once for the run.
struct Server {
    fs::path root;
    pid_t pid = -1;
    int input = -1;
    unsigned port = 0;
    HMODULE language = nullptr;

    Server()
    {
        if (!fs::exists("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null") != 0)
            return;
        root = fs::temp_directory_path() / ("qvcore-ftpbench-" + std::to_string(::getpid()));
        fs::create_directories(root / "local");
        ::setenv("QV_CONFIG_DIR", (root / "config").c_str(), 1);
        for (int mb : kSizesMB) {
            {
                std::ofstream out(root / Name("big", mb), std::ios::binary);
                std::string block(1 << 20, '\0');
                for (size_t i = 0; i < block.size(); ++i)
                    block[i] = char(i * 2654435761u >> 13);
                for (int i = 0; i < mb; ++i)
                    out.write(block.data(), std::streamsize(block.size()));
            }
            fs::copy_file(root / Name("big", mb), root / "local" / Name("up", mb));
        }
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            const std::string script = std::string(QV_SOURCE_ROOT) + "/platform/wininet/tests/servers.py";
            ::execl("/usr/bin/python3", "python3", script.c_str(), root.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input = toChild[1];
        unsigned http = 0;
        if (FILE* out = ::fdopen(fromChild[0], "r"); !out || std::fscanf(out, "%u %u", &port, &http) != 2)
            port = 0;
        language = LoadLibraryW(u"QVEnu.dll");
        AfxSetResourceHandle(language);
    }
    ~Server()
    {
        if (pid > 0) {
            ::close(input);
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Server& TheServer()
{
    static Server server;
    return server;
}

CString Win(const fs::path& p) { return CString(qvwin::FromLinuxPath(p.string()).c_str()); }

void Transfer(benchmark::State& state, bool download)
{
    Server& s = TheServer();
    if (s.port == 0) {
        state.SkipWithError("/usr/bin/python3 with pyftpdlib is needed");
        return;
    }
    const int64_t mb = state.range(0);
    const std::string remote = download ? Name("big", mb) : "local/" + Name("uploaded", mb);
    CBenchApp app;
    for (auto _ : state) {
        CFTPTransferDlg dlg(u"user", u"secret", Win(s.root / "local" / Name(download ? "down" : "up", mb)),
                            CString(std::u16string(remote.begin(), remote.end()).c_str()), u"127.0.0.1", WORD(s.port),
                            download, TRUE, FALSE, TRUE, FALSE, u"", FALSE, 0);
        if (dlg.DoModal() != IDOK) {
            state.SkipWithError("the transfer failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * mb * 1024 * 1024);
}

void Curl(benchmark::State& state, bool download)
{
    Server& s = TheServer();
    if (s.port == 0 || !fs::exists("/usr/bin/curl")) {
        state.SkipWithError("/usr/bin/curl and the server are needed");
        return;
    }
    const int64_t mb = state.range(0);
    const std::string url = "ftp://user:secret@127.0.0.1:" + std::to_string(s.port) + "/";
    const std::string command =
        download ? "/usr/bin/curl -s -o '" + (s.root / "local" / "curl.bin").string() + "' '" + url + Name("big", mb) + "'"
                 : "/usr/bin/curl -s -T '" + (s.root / "local" / Name("up", mb)).string() + "' '" + url + "local/curl-up.bin'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * mb * 1024 * 1024);
}

void BM_FtpDownload_Worker(benchmark::State& state) { Transfer(state, true); }
void BM_FtpDownload_Curl(benchmark::State& state) { Curl(state, true); }
void BM_FtpUpload_Worker(benchmark::State& state) { Transfer(state, false); }
void BM_FtpUpload_Curl(benchmark::State& state) { Curl(state, false); }

BENCHMARK(BM_FtpDownload_Worker)->Arg(kSizesMB[0])->Arg(kSizesMB[1])->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FtpDownload_Curl)->Arg(kSizesMB[0])->Arg(kSizesMB[1])->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FtpUpload_Worker)->Arg(kSizesMB[0])->Arg(kSizesMB[1])->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FtpUpload_Curl)->Arg(kSizesMB[0])->Arg(kSizesMB[1])->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
