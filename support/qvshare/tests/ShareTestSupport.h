// Helpers of the shared library's tests: a temporary folder, running a command for its output,
// and python3-olefile's view of a file's summary fields.
#pragma once

#include "platform/mfc/CString.h"

#include <map>
#include <string>

namespace sharetest {

struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// The command's exit status (-1 when it could not run); its standard output in *out.
int RunCommand(const std::string& command, std::string* out = nullptr);
bool HavePython(const char* module);
bool HaveSoffice();
// name -> value lines of tests/data/summary_dump.py for the file; empty when it failed.
std::map<std::string, std::string> OlefileSummary(const std::string& file);

std::u16string Wide(const std::string& utf8);
std::string Narrow(const CString& s);

} // namespace sharetest
