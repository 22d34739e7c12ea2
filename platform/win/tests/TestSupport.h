// Shared helpers of the platform_win tests.
#pragma once

#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <filesystem>
#include <string>

namespace qvwintest {

// A fresh folder below the system's temporary folder, removed with its contents at the end.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvwin-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        m_path = made ? made : "";
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& linux() const { return m_path; }
    // The Windows-style name of an entry of the folder ("" for the folder itself).
    std::u16string win(const std::string& entry = "") const
    {
        return qvwin::FromLinuxPath(entry.empty() ? m_path : m_path + "/" + entry);
    }

private:
    std::string m_path;
};

inline std::u16string W(const std::string& utf8) { return qvwin::FromUtf8(utf8); }

} // namespace qvwintest
