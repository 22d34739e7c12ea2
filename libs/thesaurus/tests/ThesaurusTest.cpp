// Tiny data files are written from JSON descriptions by the same writer that makes the English
// file; the engine is then driven through its exports.
#include "libs/thesaurus/Thesaurus.h"
#include "libs/thesaurus/internal/Engine.h"

#include "platform/user/TestInput.h"
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the engine with small files whose whole content is known. MakeFile has the Python writer
// turn JSON into a data file in a directory of this process, the fixture opens it, and Ask unpacks
// the raw answer buffers into strings and groups for comparison. The engine holds one file for the
// whole process, so a test opens its file before asking and the fixture closes it afterwards. The
// last two tests change single bytes or cut the file short, and call the engine's own opening to
// see its error codes.
fs::path TempDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("qvthes_test_" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Writes a file from a JSON description; empty on a writer error.
std::string MakeFile(const std::string& name, const std::string& json)
{
    const fs::path spec = TempDir() / (name + ".json");
    const fs::path out = TempDir() / (name + ".dat");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the writer starts.
    std::ofstream(spec) << json;
    const std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/tools/thesgen/thesgen.py json '" + spec.string() + "' '" +
                            out.string() + "'";
    if (std::system(cmd.c_str()) != 0)
        return {};
    return out.string();
}

// One lookup unpacked: the raw return value, the strings in order, and each group's letter with
// its number of strings.
struct Answer {
    int result = 0;
    std::vector<std::string> strings;
    std::vector<std::pair<char, int>> groups;
};

// Runs one query and unpacks the strings, which lie end to end with their terminators. Results 3
// and 1003 both mean three strings; a negative result gives none. The first info byte bounds the
// group loop, so the engine has to set it for each query: the filler 0x55 would count as 85
// groups, and the array has room for 18 records.
Answer Ask(const char* query)
{
    static std::vector<char> buffer(kThesaurusResultsSize);
    unsigned char info[kThesaurusGroupInfoSize];
    // The buffers are filled before each call, so that text left by an earlier answer cannot pass
    // for this one.
    std::fill(buffer.begin(), buffer.end(), '\x55');
    std::fill(std::begin(info), std::end(info), 0x55);
    Answer a;
    a.result = XThessSynonyms(query, buffer.data(), info);
    const int n = a.result >= 1000 ? a.result - 1000 : a.result;
    size_t pos = 0;
    for (int i = 0; i < n && n < 1000; ++i) {
        a.strings.emplace_back(buffer.data() + pos);
        pos += a.strings.back().size() + 1;
    }
    for (int k = 1; k <= info[0]; ++k)
        a.groups.emplace_back(static_cast<char>(info[4 * k + 1]), info[4 * k + 2] | info[4 * k + 3] << 8);
    return a;
}

// A borrowing word names its lender and the number of the lender's group, so "huge" shows group 0
// of "great". A rule gives the letters to strip, their replacement and two flags. The first flag
// strips at the front, as "UN" does to reach "big" from "unbig"; the second also drops a doubled
// letter, as "ER" does to reach "big" and not "bigg" from "bigger".
const char* kSmall = R"({"words": [
  {"word": "big", "groups": [["A", ["large", "great"]], ["N", ["Paris"]]]},
  {"word": "large", "groups": [["A", ["big", "great"]]]},
  {"word": "great", "groups": [["A", ["big", "large", "huge"]]]},
  {"word": "huge", "borrow": ["great", 0]},
  {"word": "Paris", "groups": [["N", ["big"]]]},
  {"word": "NASA", "groups": [["N", ["Anglo-Saxon"]]]},
  {"word": "Anglo-Saxon", "groups": [["N", ["NASA"]]]},
  {"word": "bigger", "groups": [["A", ["large"]]]},
  {"word": "bigs", "groups": [["A", ["large"]]]},
  {"word": "1999", "groups": [["Z", ["big"]]]}
], "rules": [["S", "", 0, 0], ["S", "", 0, 1], ["ER", "", 0, 1], ["ER", "", 0, 0], ["UN", "", 1, 0]]})";

class Thesaurus : public ::testing::Test {
protected:
    // Opens a file through the exports. The returned language number does not tell success from
    // failure, so the handle is checked too. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void Open(const std::string& path, int16_t language = 1)
    {
        ASSERT_FALSE(path.empty());
        XThessInit(0);
        ASSERT_EQ(XThessSwitchLanguage(language, path.c_str()), language);
        ASSERT_NE(thes::Engine().file, 0);
    }
    // Runs after a failed test too, so the next one does not start with this one's file open.
    void TearDown() override { XThessSwitchLanguage(-1, nullptr); }
};

TEST_F(Thesaurus, SynonymsComeGroupedWithTheirCapitalisation)
{
    Open(MakeFile("small", kSmall));
    Answer big = Ask("big");
    EXPECT_EQ(big.strings, (std::vector<std::string>{"large", "great", "Paris"}));
    EXPECT_EQ(big.result, 3);
    EXPECT_EQ(big.groups, (std::vector<std::pair<char, int>>{{'A', 2}, {'N', 1}}));
    // A query matches in any capitals, while the answer keeps the capitals the file stores.
    EXPECT_EQ(Ask("NASA").strings, (std::vector<std::string>{"Anglo-Saxon"}));
    EXPECT_EQ(Ask("anglo-saxon").strings, (std::vector<std::string>{"NASA"}));
    EXPECT_EQ(Ask("PARIS").strings, (std::vector<std::string>{"big"}));
}

// The areas lookups read are read with the tables at the open: a lookup had sought and read
// the file for its block, its groups and its synonyms each time (14 times MyThes's time).
TEST_F(Thesaurus, LookupsReadNothingMoreOfTheFile)
{
    Open(MakeFile("small", kSmall));
    const uint64_t opened = thes::Engine().bytesRead;
    // These cover own groups, a borrowed group, derived forms, an absent word and capitals.
    for (const char* q : {"big", "huge", "bigger", "q", "NASA", "Paris"})
        Ask(q);
    // An unchanged byte count would also fit lookups that find nothing, so a full answer is
    // checked beside it.
    EXPECT_EQ(Ask("great").strings, (std::vector<std::string>{"big", "large", "huge"}));
    EXPECT_EQ(thes::Engine().bytesRead, opened);
}

TEST_F(Thesaurus, ReservedAndInvalidQueries)
{
    Open(MakeFile("small", kSmall));
    for (const char* zzz : {"ZZZ", "zzz", "zZz"}) {
        const Answer a = Ask(zzz);
        EXPECT_EQ(a.result, 0) << zzz;
        EXPECT_TRUE(a.groups.empty());
    }
    // Letters mixed with digits are refused, though digits alone can be a word. The comma and the
    // accented letter are not in this file's alphabet, and 40 letters are one more than kMaxQuery
    // allows.
    const std::map<std::string, int> cases = {
        {"A1", -1}, {"", -1}, {"a,b", -1}, {"caf\xe9", -1}, {std::string(40, 'a'), -1}, {"1999", 1}};
    for (const auto& [query, result] : cases)
        EXPECT_EQ(Ask(query.c_str()).result, result) << query;
    EXPECT_EQ(Ask("1999").strings, (std::vector<std::string>{"big"}));
}

TEST_F(Thesaurus, BorrowedGroupShowsTheLenderInPlaceOfTheWordOnce)
{
    Open(MakeFile("small", kSmall));
    const Answer huge = Ask("huge");
    // The lender's group is big, large, huge. The last is the word asked for, so "great" stands in
    // its place.
    EXPECT_EQ(huge.strings, (std::vector<std::string>{"big", "large", "great"}));
    EXPECT_EQ(huge.groups, (std::vector<std::pair<char, int>>{{'A', 3}}));
    // The borrower takes no synonym entries: the words after it keep theirs.
    EXPECT_EQ(Ask("large").strings, (std::vector<std::string>{"big", "great"}));
    EXPECT_EQ(Ask("Paris").strings, (std::vector<std::string>{"big"}));
}

TEST_F(Thesaurus, DerivedFormsOfAbsentAndFoundWords)
{
    Open(MakeFile("small", kSmall));
    // Absent: only the derived forms, under the "C" group; the doubled-letter rule and the
    // plain one give "big" once.
    const Answer biggers = Ask("biggers");
    // Rules are applied once: "S" takes "biggers" to "bigger", which is not stripped again to
    // "big".
    EXPECT_EQ(biggers.strings, (std::vector<std::string>{"CCKEY", "bigger"}));
    const Answer bigger = Ask("bigger");
    EXPECT_EQ(bigger.strings, (std::vector<std::string>{"large", "CCKEY", "big"}));
    // The count of the "C" group includes its key string, so one derived word makes 2.
    EXPECT_EQ(bigger.groups, (std::vector<std::pair<char, int>>{{'A', 1}, {'C', 2}}));
    EXPECT_EQ(Ask("unbig").strings, (std::vector<std::string>{"CCKEY", "big"}));
    // Two rules giving the same word list it once.
    EXPECT_EQ(Ask("bigs").strings, (std::vector<std::string>{"large", "CCKEY", "big"}));
}

TEST_F(Thesaurus, SixteenDerivedWordsAtMost)
{
    // The query "xq" and words "xa".."xp"; rule i turns the final "q" into letter i, so that
    // every rule but the seventeenth ("xq" itself) derives a word of the file.
    std::string words = R"({"word": "xq", "groups": [["A", ["xa"]]]})";
    for (int i = 0; i < 16; ++i)
        words += R"(, {"word": "x)" + std::string(1, static_cast<char>('a' + i)) + R"(", "groups": [["A", ["xq"]]]})";
    auto file = [&](int rules) {
        std::string r;
        // Rule i replaces a final "q" by letter i: rule 0 gives "xa", rule 15 "xp" and rule 16
        // "xq" again.
        for (int i = 0; i < rules; ++i)
            r += std::string(i ? ", " : "") + R"(["Q", ")" + std::string(1, static_cast<char>('A' + i)) + R"(", 0, 0])";
        return MakeFile("derived" + std::to_string(rules), R"({"words": [)" + words + R"(], "rules": [)" + r + "]}");
    };
    Open(file(17));
    const Answer a = Ask("xq");
    // One synonym, the key and sixteen derived words.
    EXPECT_EQ(a.result, 1 + 1 + 16);
    ASSERT_EQ(a.strings.size(), 18u);
    // String 0 is the synonym, 1 the key, and 2 to 17 are "xa" to "xp" in the order of the rules.
    // "xa" appears twice, as synonym and as derived word.
    EXPECT_EQ(a.strings[17], "xp");
    EXPECT_EQ(a.groups.back(), (std::pair<char, int>{'C', 17}));
    // Fifteen rules stay one below the limit, so each of them adds its word.
    Open(file(15));
    EXPECT_EQ(Ask("xq").result, 1 + 1 + 15);
}

TEST_F(Thesaurus, NeighboursOfAnAbsentWord)
{
    std::string words;
    for (int i = 0; i < 40; ++i) {
        // Gives "baa" to "baz" for the first 26 numbers and "bba" to "bbn" for the other 14.
        const std::string w = std::string("b") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26);
        words += (i ? ", " : "") + std::string(R"({"word": ")") + w + R"(", "groups": [["N", ["cat"]]]})";
    }
    words += R"(, {"word": "cat", "groups": [["N", ["baa"]]]}, {"word": "aa", "groups": [["N", ["cat"]]]})";
    // The file has no rules, because an absent word with derived forms is answered with those and
    // not with its neighbours.
    Open(MakeFile("neighbours", R"({"words": [)" + words + R"(], "blockSize": 40, "rules": []})"));
    const Answer b = Ask("b");
    // Thirty neighbours: the 26 words from "baa" to "baz", then "bba" to "bbd". "aa" sorts before
    // the query's letter and is left out.
    EXPECT_EQ(b.result, 1030);
    EXPECT_EQ(b.strings.front(), "baa");
    EXPECT_EQ(b.strings.back(), "bbd");
    EXPECT_TRUE(b.groups.empty());
    // A longer query lists words from its second letter on.
    const Answer bbx = Ask("bbx");
    ASSERT_GT(bbx.result, 1000);
    for (const std::string& s : bbx.strings)
        EXPECT_GE(s.substr(0, 2), "bb") << s;
}

TEST_F(Thesaurus, AccentVariantsForCapitalsInLanguagesThreeAndFour)
{
    // The JSON escapes are resolved by the writer; the engine takes and gives the letter as the
    // single byte E9. An accent entry holds the accented letter, its base letter, a marker and U
    // or L for its case.
    const std::string file = MakeFile("accents", R"({"words": [
      {"word": "\u00e9tang", "groups": [["N", ["lac"]]]},
      {"word": "lac", "groups": [["N", ["\u00e9tang"]]]}],
      "accents": [["\u00e9", "E", "1", "L"], ["\u00c9", "E", "1", "U"]], "rules": []})");
    Open(file, 3);
    EXPECT_EQ(Ask("Etang").strings, (std::vector<std::string>{"lac"}));
    // Only a capital may stand for its accented form. The small "e" is taken as written, so the
    // word is absent and the result is 1000 or more.
    EXPECT_GT(Ask("etang").result, 999);
    EXPECT_EQ(Ask("lac").strings, (std::vector<std::string>{"\xe9tang"}));
    EXPECT_EQ(Ask("\xc9TANG").strings, (std::vector<std::string>{"lac"}));
    // The same file under another language number: the number alone turns the accent variants on
    // or off.
    Open(file, 1);
    EXPECT_GT(Ask("Etang").result, 999);
    Open(file, 4);
    EXPECT_EQ(Ask("Etang").strings, (std::vector<std::string>{"lac"}));
}

TEST_F(Thesaurus, EveryWordIsFoundWhateverTheBlockLayout)
{
    // Keys padded under six codes, prefixes shared 0 and 31 codes, many small blocks (queries
    // equal to a block's first word), with and without digrams and suffix strings.
    const std::string a31(31, 'a');
    std::vector<std::string> texts = {"a", "ab", "abc", "abd", "b", a31 + "b", a31 + "c", a31 + "cd", "zebra",
                                      "zebras", "running", "runner", "run", "well-known", "o'clock", "x"};
    // The last letter changes after 26 words, from "thainga" to "thzinga" and then "thaingb" to
    // "thdingb", which keeps all thirty different.
    for (int i = 0; i < 30; ++i)
        texts.push_back("th" + std::string(1, static_cast<char>('a' + i % 26)) + "ing" + std::string(1, static_cast<char>('a' + i / 26)));
    std::string words;
    // Each word's only synonym is the next word, and the last one's is the first. So every word is
    // both looked up as a query and fetched as a synonym.
    for (size_t i = 0; i < texts.size(); ++i)
        words += (i ? ", " : "") + std::string(R"({"word": ")") + texts[i] + R"(", "groups": [["V", [")" +
                 texts[(i + 1) % texts.size()] + R"("]]]})";
    for (const char* layout : {R"("blockSize": 259)", R"("blockSize": 24)", R"("blockSize": 24, "digrams": false, "strings": false)"}) {
        Open(MakeFile("layout", R"({"words": [)" + words + "], " + layout + R"(, "rules": []})"));
        // With a single block, the choice of a word's block would not be tested.
        EXPECT_GT(thes::Engine().h.blockCount, 1);
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(Ask(texts[i].c_str()).strings, (std::vector<std::string>{texts[(i + 1) % texts.size()]}))
                << layout << " " << texts[i];
    }
}

TEST_F(Thesaurus, AnswersDoNotDependOnTheOrderOfLookups)
{
    // Words of one block with own groups of different sizes and borrowed ones between them, so
    // that each word's synonyms start at a different place; asked forward, backward and
    // alternately, in a file of large blocks and one of small.
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i)
        texts.push_back("w" + std::string(1, static_cast<char>('a' + i / 26)) + std::string(1, static_cast<char>('a' + i % 26)));
    std::string words;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string entry = R"({"word": ")" + texts[i] + R"(", )";
        // Words 6, 13, 20, 27 and 34 borrow the first group of the word just before them, which
        // has groups of its own.
        if (i % 7 == 6) {
            entry += R"("borrow": [")" + texts[i - 1] + R"(", 0]})";
        } else {
            entry += R"("groups": [["A", [)";
            // One to four synonyms by turns: word 2 gets words 3, 4 and 5.
            for (size_t k = 0; k <= i % 4; ++k)
                entry += (k ? ", \"" : "\"") + texts[(i + k + 1) % texts.size()] + "\"";
            entry += "]]";
            // Every third word that does not borrow has a second group, so the number of groups
            // varies as well as their size.
            if (i % 3 == 0)
                entry += R"(, ["V", [")" + texts[(i + 5) % texts.size()] + R"("]])";
            entry += "]}";
        }
        words += (i ? ", " : "") + entry;
    }
    for (const char* layout : {R"("blockSize": 259)", R"("blockSize": 40)"}) {
        const std::string file = MakeFile("order", R"({"words": [)" + words + "], " + layout + R"(, "rules": []})");
        Open(file);
        std::vector<Answer> forward;
        for (const std::string& t : texts)
            forward.push_back(Ask(t.c_str()));
        Open(file);
        std::vector<size_t> order;
        // The decrement inside the test ends the loop after index 0, without the unsigned counter
        // wrapping round. Order matters here because the engine notes where records start as
        // lookups walk them.
        for (size_t i = texts.size(); i-- > 0;)
            order.push_back(i);
        // Alternates between the two ends: 0, 39, 1, 38 and so on, to 19 and 20, each word once.
        for (size_t i = 0; i < texts.size(); ++i)
            order.push_back(i % 2 ? texts.size() - 1 - i / 2 : i / 2);
        for (size_t i : order) {
            const Answer a = Ask(texts[i].c_str());
            EXPECT_EQ(a.result, forward[i].result) << layout << " " << texts[i];
            EXPECT_EQ(a.strings, forward[i].strings) << layout << " " << texts[i];
            EXPECT_EQ(a.groups, forward[i].groups) << layout << " " << texts[i];
        }
        // Without these two checks, answers that are all empty would compare equal and pass.
        EXPECT_FALSE(forward[1].strings.empty());
        EXPECT_EQ(forward[2].strings.size(), 3u); // three synonyms in its one group
    }
}

TEST_F(Thesaurus, SwitchingCharsAndMissingFiles)
{
    const std::string file = MakeFile("small", kSmall);
    Open(file);
    // The number -1 closes the file even when a path comes with it.
    EXPECT_EQ(XThessSwitchLanguage(-1, file.c_str()), 0);
    EXPECT_EQ(thes::Engine().file, 0);
    EXPECT_EQ(Ask("big").result, 1000); // no file: nothing is found
    // Empties the log first, so that a message from an earlier call cannot satisfy the search
    // below.
    HeadlessLogTakeForTesting();
    // The number comes back although the file is missing; the failure shows only in the message
    // box, whose text is looked for in the log.
    EXPECT_EQ(XThessSwitchLanguage(5, (TempDir() / "missing.dat").c_str()), 5);
    bool shown = false;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        shown = shown || line.find(u"-10") != std::u16string::npos;
    EXPECT_TRUE(shown);

    // Eight spare bytes with a known value show whether the copy runs past its end.
    std::vector<unsigned char> chars(kThesaurusCharsSize + 8, 0xEE);
    ASSERT_EQ(XThesGetChars(file.c_str(), chars.data()), 1);
    EXPECT_EQ(chars[kThesaurusCharsSize], 0xEE);        // nothing past the 1883 bytes
    // The count follows room for 60 entries of 30 bytes, which is 1800 bytes, and has its low byte
    // first.
    const int entries = chars[1800] | chars[1801] << 8; // the apostrophe, ten digits, 26 letters
    EXPECT_EQ(entries, 37);
    // Entry 0 is the apostrophe and 1 to 10 are the digits, so "A" is entry 11, at byte 330. Its
    // small form is 14 bytes further on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(chars.data() + 30 * 11)), "A");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(chars.data() + 30 * 11 + 14)), "a");
    EXPECT_EQ(XThesGetChars((TempDir() / "missing.dat").c_str(), chars.data()), 0);
}

// Damaged files are refused at opening with the error of the table that does not fit.
TEST(ThesaurusFile, DamagedFilesAreRefused)
{
    const std::string good = MakeFile("small", kSmall);
    ASSERT_FALSE(good.empty());
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(thes::Open(good.c_str()), 0);
    // The three header values add up to the end of the synonym area, where the block tables begin.
    // They are read before the file is closed, as closing leaves the engine without one.
    const uint32_t tables = thes::Engine().h.groupAreaOffset + thes::Engine().h.groupAreaSize +
                            thes::Engine().h.synonymAreaSize;
    const int blocks = thes::Engine().h.blockCount;
    thes::Close();
    // Takes the bytes by value and returns the changed copy, so each case damages the good file in
    // one way only.
    auto u16 = [](std::string b, size_t at, int v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
        return b;
    };
    struct Case {
        const char* what;
        std::string data;
        int error;
    };
    // Most numbers lie just past a limit: 41 cubed is 68921, over 65535, while 40 cubed is 64000;
    // 1105 blocks, size 260 and 513 string bytes are one too many. The tables hold 4 key bytes, 2
    // of first number, 4 of group start and 4 of synonym start per block, so a cut at 4, 6 or 10
    // times the block count plus one byte leaves the next table short. The language table is the
    // last 5158 bytes, and its counts are reached from the end.
    std::vector<Case> cases = {
        {"short header", bytes.substr(0, 100), -12},
        {"radix cubed past 16 bits", u16(bytes, 12, 41), -12},
        {"too many blocks", u16(bytes, 14, 1105), -12},
        {"block size", u16(bytes, 40, 260), -12},
        {"code field width", u16(bytes, 38, 5), -12},
        {"string table size", u16(bytes, 28, 513), -12},
        {"alphabet without end", [&] { std::string b = bytes; for (int i = 52; i < 162; ++i) b[static_cast<size_t>(i)] = 'A'; return b; }(), -12},
        {"tables past the end", bytes.substr(0, tables - 1), -12},
        {"short first numbers", bytes.substr(0, tables + 4u * static_cast<size_t>(blocks) + 1), -13},
        {"short group starts", bytes.substr(0, tables + 6u * static_cast<size_t>(blocks) + 1), -14},
        {"short synonym starts", bytes.substr(0, tables + 10u * static_cast<size_t>(blocks) + 1), -15},
        {"short language table", bytes.substr(0, bytes.size() - 1), -18},
        {"too many rules", u16(bytes, bytes.size() - 5158, 183), -18},
        {"too many characters", u16(bytes, bytes.size() - 5158 + 2940, 61), -18},
        {"markers past the alphabet", u16(bytes, bytes.size() - 5158 + 2934, 40), -18},
    };
    for (const Case& c : cases) {
        const fs::path p = TempDir() / "damaged.dat";
        std::ofstream(p, std::ios::binary | std::ios::trunc) << c.data;
        EXPECT_EQ(thes::Open(p.c_str()), c.error) << c.what;
        // A refused file must not stay open, nor leave a handle that looks usable.
        EXPECT_EQ(thes::Engine().file, 0) << c.what;
    }
    EXPECT_EQ(thes::Open((TempDir() / "none.dat").c_str()), -10);
}

// Lookups in a file whose blocks and areas are damaged after the tables: answers, never a
// read past a buffer (the sanitizer build runs this too).
TEST(ThesaurusFile, DamagedBlocksAndAreasStillAnswer)
{
    const std::string good = MakeFile("small", kSmall);
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Covers the word blocks, groups, synonyms and block tables, up to the language table. Each
    // pass damages one byte of a new copy, and the XOR with a value other than zero always changes
    // it.
    for (size_t at = 256; at < bytes.size() - 5158; at += 7) {
        std::string b = bytes;
        b[at] = static_cast<char>(b[at] ^ 0xA5);
        const fs::path p = TempDir() / "flipped.dat";
        std::ofstream(p, std::ios::binary | std::ios::trunc) << b;
        // Damage in the block tables may already be refused at the opening, which is a valid
        // outcome here.
        if (thes::Open(p.c_str()) != 0)
            continue;
        for (const char* q : {"big", "huge", "bigger", "q", "NASA"}) {
            const Answer a = Ask(q);
            // 1030 is the largest answer: 1000 plus the thirty neighbours listed for an absent
            // word.
            EXPECT_LE(a.result, 1030) << at;
        }
        thes::Close();
    }
}

} // namespace
