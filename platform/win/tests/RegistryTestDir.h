// A temporary configuration folder for one test: QV_CONFIG_DIR points at it while the
// object lives; the folder is removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempConfigDir {
public:
    TempConfigDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvreg-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        m_path = ::mkdtemp(buf.data());
        if (const char* old = std::getenv("QV_CONFIG_DIR"))
            m_old = old, m_hadOld = true;
        ::setenv("QV_CONFIG_DIR", m_path.c_str(), 1);
    }
    ~TempConfigDir()
    {
        if (m_hadOld)
            ::setenv("QV_CONFIG_DIR", m_old.c_str(), 1);
        else
            ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    std::string m_old;
    bool m_hadOld = false;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
