// The English data file made by the build from mythes-en-us answers what an independent
// reading of the same data says, for common words and a spread sample of the kept words.
#include "libs/thesaurus/Thesaurus.h"

#include "platform/win/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compares the engine's groups with those a Python script reads from the source data. The script
// gets the sample on its command line and writes one line per group to a temporary file, which is
// parsed into the expected groups; then each word is asked through the exports and its packed
// answer is unpacked into the same form. Groups are compared in order, their members as sets, so
// neither the order of synonyms nor a repeated one matters.
const std::string kFile = std::string(QV_BIN_DIR) + "/qvthes_en_US.dat";
const char* kMythes = "/usr/share/mythes/th_en_US_v2.dat";

std::string Lower(std::string s)
{
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, which it does not
    // accept.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

using Groups = std::vector<std::pair<char, std::set<std::string>>>;

TEST(EnglishThesaurus, AnswersWhatTheSourceDataSays)
{
    if (!std::filesystem::exists(kFile) || !std::filesystem::exists(kMythes))
        GTEST_SKIP() << "mythes-en-us is not installed, so the English file was not made";
    std::vector<std::string> sample = {"big", "happy", "run", "house", "quick", "cold", "walk"};
    {
        std::ifstream kept(kFile + ".words.txt");
        std::string w;
        for (int i = 0; std::getline(kept, w); ++i)
            if (i % 1500 == 0)
                sample.push_back(w);
    }
    // The process number keeps test processes running side by side from sharing the file.
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("qvthes_expect_" + std::to_string(GetCurrentProcessId()));
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/libs/thesaurus/tests/mythes_expect.py " + std::string(kMythes) +
                      " '" + kFile + ".words.txt'";
    for (const std::string& w : sample)
        cmd += " \"" + w + "\"";
    cmd += " > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::map<std::string, Groups> expected;
    {
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string word, letter, list, s;
            std::getline(fields, word, '\t');
            std::getline(fields, letter, '\t');
            // Without a separator this takes the rest of the line, the members joined by bars.
            std::getline(fields, list);
            std::set<std::string> members;
            std::istringstream items(list);
            while (std::getline(items, s, '|'))
                members.insert(s);
            expected[word].emplace_back(letter[0], members);
        }
    }
    std::filesystem::remove(out);

    ASSERT_EQ(XThessSwitchLanguage(1, kFile.c_str()), 1);
    std::vector<char> results(kThesaurusResultsSize);
    unsigned char info[kThesaurusGroupInfoSize];
    for (const std::string& word : sample) {
        const int n = XThessSynonyms(word.c_str(), results.data(), info);
        ASSERT_GE(n, 1) << word;
        ASSERT_LT(n, 1000) << word;
        Groups got;
        size_t pos = 0;
        for (int k = 1; k <= info[0]; ++k) {
            // Record k starts at byte 4k, with its letter at 4k + 1 and its count, low byte first,
            // at 4k + 2: group 1 has them at bytes 5, 6 and 7.
            const int count = info[4 * k + 2] | info[4 * k + 3] << 8;
            std::set<std::string> members;
            for (int i = 0; i < count; ++i) {
                const std::string s(results.data() + pos);
                pos += s.size() + 1;
                members.insert(Lower(s));
            }
            // The derived forms are not in the source data. Their strings are still walked above,
            // so that the position stays right.
            if (info[4 * k + 1] != 'C')
                got.emplace_back(static_cast<char>(info[4 * k + 1]), members);
        }
        EXPECT_EQ(got, expected[word]) << word;
    }
    // An unknown word answers its neighbours.
    const int n = XThessSynonyms("blarg", results.data(), info);
    EXPECT_GT(n, 1000);
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(results[0], 'b');
    XThessSwitchLanguage(-1, nullptr);
}

} // namespace
