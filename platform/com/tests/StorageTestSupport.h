// Helpers of the storage tests: temporary folders, running peers, listing a storage the way
// olefile_dump.py lists a file.
#pragma once

#include "platform/com/ObjBase.h"

#include <string>
#include <vector>

namespace qvtest {

struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
    std::u16string File(const std::string& leaf) const;
    std::string FileUtf8(const std::string& leaf) const { return path + "/" + leaf; }
};

std::u16string Wide(const std::string& s);
// Runs a shell command; returns its exit status, its standard output in `out`.
int RunCommand(const std::string& command, std::string* out = nullptr);
bool HavePython(const char* module);
// Sorted "D path clsid" / "S path size fnv" lines of the storage, as olefile_dump.py prints them.
std::vector<std::string> ListStorage(IStorage* root);
std::vector<std::string> ListWithOlefile(const std::string& file);
std::vector<std::string> SplitLines(const std::string& text);
std::vector<BYTE> ReadFileBytes(const std::string& path);
uint32_t Fnv(const std::vector<BYTE>& bytes);

} // namespace qvtest
