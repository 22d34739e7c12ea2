// Every test of the framework keeps the user's data folder (settings, macro and tools files)
// in a folder of its own, never the real user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class DataHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvcore-data-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        if (const char* made = ::mkdtemp(buf.data())) {
            m_path = made;
            ::setenv("XDG_DATA_HOME", m_path.c_str(), 1);
        }
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }

private:
    std::string m_path;
};

[[maybe_unused]] ::testing::Environment* const g_dataHome = ::testing::AddGlobalTestEnvironment(new DataHome);

} // namespace
