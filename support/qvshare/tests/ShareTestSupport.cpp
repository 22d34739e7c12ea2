/*
 * Gives the tests a scratch folder that goes away with its object, shell commands run for their
 * output, and text conversion to and from UTF-8. The Python probe and the summary dump both go
 * through RunCommand, where a normal exit gives the exit status and -1 means no pipe or an
 * abnormal end. The tests ask the probes first and skip what needs a missing program.
 */
#include "ShareTestSupport.h"

#include "platform/win/Utf.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace sharetest {

TempDir::TempDir()
{
    // mkdtemp rewrites the X's in place, so it needs a writable string. If it fails, path stays
    // empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "qvshare-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!path.empty())
        std::filesystem::remove_all(path, ec);
}

int RunCommand(const std::string& command, std::string* out)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::array<char, 4096> buffer;
    size_t n;
    // The pipe is drained even when out is null, since a command blocked on a full pipe would
    // never let pclose return.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        if (out != nullptr)
            out->append(buffer.data(), n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HavePython(const char* module)
{
    if (::access("/usr/bin/python3", X_OK) != 0)
        return false;
    return RunCommand(std::string("/usr/bin/python3 -c 'import ") + module + "' 2>/dev/null") == 0;
}

bool HaveSoffice() { return ::access("/usr/bin/soffice", X_OK) == 0; }

std::map<std::string, std::string> OlefileSummary(const std::string& file)
{
    std::string out;
    std::map<std::string, std::string> fields;
    if (RunCommand("/usr/bin/python3 " + std::string(QV_TEST_DATA_DIR) + "/summary_dump.py '" + file + "'", &out) != 0)
        return fields;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(pos, end - pos);
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            fields[line.substr(0, tab)] = line.substr(tab + 1);
        pos = end + 1;
    }
    return fields;
}

std::u16string Wide(const std::string& utf8) { return qvwin::FromUtf8(utf8); }

std::string Narrow(const CString& s) { return qvwin::ToUtf8(std::u16string_view(s.GetString(), size_t(s.GetLength()))); }

} // namespace sharetest
