/*
 * Checks the token format from both ends: single tokens are taken apart and built in memory with
 * TCommandArg, whole files are written and read through TTokenFile. The fixture gives each file
 * test its own folder; Written runs a callback on a writer and returns the bytes, while ReadAll
 * puts bytes in a file and collects items until Next answers 0. One test joins the two, so writer
 * and reader must stay in step. Item kind 1 is a token, 2 a run of text.
 */
#include "apps/qvwrite/filters/TokenStream.h"

#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// Frames a body the way a token stands in a file: 1B 1D in front, 1E behind. A 1F ends a field
// rather than parting two, so two fields need two of them.
std::string Tok(const std::string& body)
{
    return "\x1B\x1D"s + body + "\x1E";
}

class TokenStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("qv_w4w_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::u16string Path(const char* name) const { return (dir / name).u16string(); }
    std::vector<std::pair<int, std::string>> ReadAll(const std::string& bytes, std::vector<int>* charsets = nullptr,
                                                     std::vector<int>* progress = nullptr)
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the reader opens it.
        std::ofstream(dir / "in.tok", std::ios::binary) << bytes;
        TTokenFile file;
        EXPECT_TRUE(file.Open(Path("in.tok"), TTokenFile::ReadMode));
        if (progress)
            file.progress = [progress](int p) { progress->push_back(p); };
        std::vector<std::pair<int, std::string>> items;
        std::string item;
        while (int kind = file.Next(item)) {
            items.emplace_back(kind, item);
            if (charsets)
                charsets->push_back(file.Charset());
        }
        EXPECT_TRUE(file.Close());
        // The read token file goes with its reader.
        EXPECT_FALSE(std::filesystem::exists(dir / "in.tok"));
        return items;
    }
    std::string Written(const std::function<void(TTokenFile&)>& write)
    {
        TTokenFile file;
        EXPECT_TRUE(file.Open(Path("out.tok"), TTokenFile::WriteMode));
        write(file);
        // Close comes before the file is read back, because the writer may still hold bytes in its
        // buffer. Unlike a read file, the written one stays.
        EXPECT_TRUE(file.Close());
        std::ifstream in(dir / "out.tok", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir;
};

TEST(TokenObjects, NamesFieldsAndUnits)
{
    // text is what the constructor gets, with or without its frame. Without the frame TAB0 loses
    // its digit, while DID99 keeps 99. count follows the 1F bytes, so 99 alone counts as 0 fields
    // and 17 1F 12240 1F as 2.
    struct Case {
        std::string text;
        const char* name;
        std::string args;
        int count;
    } cases[] = {
        {"TAB0", "TAB", "", 0},
        {Tok("TAB0"), "TAB", "0", 0},
        {"DID99", "DID", "99", 0},
        {"NPG0", "NPG", "", 0},
        {"BSO-", "BSO", "", 0},
        {Tok("BBT"), "BBT", "", 0},
        {Tok("PGW\x31\x37\x1F\x31\x32\x32\x34\x30\x1F"), "PGW", "17\x1F" "12240\x1F", 2},
        {"HM", "HM", "", 0},
    };
    for (const Case& c : cases) {
        TCommandArg t(c.text);
        EXPECT_EQ(t.Name(), c.name) << c.text;
        EXPECT_EQ(t.m_args, c.args) << c.text;
        EXPECT_EQ(t.CountArgs(), c.count) << c.text;
    }

    EXPECT_EQ(w4w::TenthsToTwips(1), 6);
    EXPECT_EQ(w4w::TwipsToTenths(1440), 254);
    EXPECT_EQ(w4w::Divide(2880, 144), 20);
    EXPECT_EQ(w4w::Divide(2880, 240), 12);
    EXPECT_EQ(w4w::Divide(2400, 240), 10);
    EXPECT_EQ(w4w::ReadHex("0A"), 10u);
    EXPECT_EQ(w4w::ReadHex("A"), 10u);
    EXPECT_EQ(w4w::ReadHex("G1"), 1u);
    EXPECT_EQ(w4w::ReadDecimal(" -12x"), -12);
    EXPECT_EQ(w4w::ReadDecimal("99999999999"), 2147483647);
    EXPECT_EQ(w4w::CharsetOfCodePage(1251), 204);
    EXPECT_EQ(w4w::CharsetOfCodePage(819), 0);

    // Reading fields by unit: hex, decimal, pitch, columns, lines, and into tenths.
    TCommandArg t(Tok("XYZ0A\x1F" "10\x1F" "20\x1F" "12\x1F" "2880\x1F"));
    struct Get {
        // n is the field, out the unit wanted and in the unit its text is written in. Field 3
        // holds 20 in unit 6, which is 20 * 144 = 2880 in unit 2; field 4 holds 12 in unit 7, 12 *
        // 240 = 2880. Field 5 goes the other way.
        int n, out, in, expect;
    } gets[] = {
        {1, 2, 0, 10}, {2, 2, 2, 10}, {2, 2, 5, 240}, {3, 2, 6, 2880}, {4, 2, 7, 2880},
        {5, 6, 2, 20}, {5, 7, 2, 12}, {5, 4, 2, 508}, {5, 5, 2, 1},
    };
    for (const Get& g : gets) {
        INT out = -7;
        EXPECT_EQ(t.GetArg(g.n, out, g.out, g.in), 1);
        EXPECT_EQ(out, g.expect) << g.n << "/" << g.out << "/" << g.in;
    }
    INT untouched = -7;
    EXPECT_EQ(TCommandArg(Tok("XYZ1\x1F" "2\x1F")).GetArg(3, untouched, 2, 2), 0);
    EXPECT_EQ(untouched, -7);

    // Writing fields: the other fields and the separators stay.
    TCommandArg w("RSM");
    // Six empty fields are made first, so they can be filled in any order. Field 3 takes 254
    // tenths = 1440 twips = 10 in unit 6; units 0 and 8 write 10 as 0A and 000A; field 4 stays
    // empty.
    w.InitArgs(6);
    EXPECT_EQ(w.SetArg("0", 1), 1);
    EXPECT_EQ(w.SetArg(254, 3, 4, 6), 1);
    EXPECT_EQ(w.SetArg(254, 5, 4, 2), 1);
    EXPECT_EQ(w.SetArg(10, 6, 2, 0), 1);
    EXPECT_EQ(w.SetArg(10, 2, 2, 8), 1);
    EXPECT_EQ(w.m_args, "0\x1F" "000A\x1F" "10\x1F\x1F" "1440\x1F" "0A\x1F");
    EXPECT_EQ(w.SetArg("x", 7), 0);
    EXPECT_EQ(w.SetArg(std::string(300, 'f'), 4), 1);
    std::string field;
    ASSERT_EQ(w.GetArgText(4, field), 1);
    EXPECT_EQ(field.size(), w4w::MaxFieldText);
}

TEST_F(TokenStream, WriterEscapesHighBytesAndBuffers)
{
    // A byte above 7F goes out as an XCS token with the code page and the byte in hex, then an
    // underscore as the fallback character. Code page 819 holds until SetCodePage, so C0 is the
    // one that carries 1251.
    const std::string out = Written([](TTokenFile& f) {
        TCommandArg("TAB0").Write(f);
        TCommandArg("DID99").Write(f);
        f.WriteChar(char(0xE9));
        f.Write("a\xFC");
        f.SetCodePage(1251);
        f.WriteChar(char(0xC0));
    });
    EXPECT_EQ(out, Tok("TAB") + Tok("DID99") + "\x1B\x1DXCS819\x1F" "E9\x1F\x1E_" + "a\x1B\x1DXCS819\x1F" "FC\x1F\x1E_" +
                       "\x1B\x1DXCS1251\x1F" "C0\x1F\x1E_");

    // Output larger than the buffer, and a token longer than it, arrive whole and in order.
    const std::string longText(9990, 'x');
    TCommandArg big("PCT");
    big.m_args = std::string(25000, 'A') + "\x1F";
    const std::string many = Written([&](TTokenFile& f) {
        f.Write(longText);
        big.Write(f);
        f.Write("tail");
    });
    EXPECT_EQ(many, longText + Tok("PCT" + big.m_args) + "tail");

    // A file that cannot be made.
    TTokenFile bad;
    EXPECT_FALSE(bad.Open((dir / "missing" / "x.tok").u16string(), TTokenFile::WriteMode));
    EXPECT_FALSE(bad.Open((dir / "missing.tok").u16string(), TTokenFile::ReadMode));
}

TEST_F(TokenStream, ReaderItems)
{
    std::vector<int> charsets;
    // XCS replaces the character after it, so the underscore before cd is dropped and E9 comes in
    // charset 204. UCS gives an empty run and leaves e alone. HEX0A, which has no 1F, comes
    // through as a token, unlike the HEX with a field. The token nested in SPF stays inside it,
    // and the zero byte between g and h is left out.
    const auto items = ReadAll("ab" + Tok("XCS1251\x1F" "E9\x1F") + "_cd" + Tok("UCS\x1F" "0410\x1F") + "e" +
                                   Tok("XCS850\x1F" "81\x1F") + Tok("HEX\x1F" "81\x1F") + "_f" + Tok("HEX0A") +
                                   Tok("SPF00\x1F" + Tok("XYZ1\x1F") + "\x1F") + "g\0h"s + Tok("SSI1\x1F"),
                               &charsets);
    const std::vector<std::pair<int, std::string>> expect = {
        {2, "ab"},        {2, "\xE9"}, {2, "cd"}, {2, ""},   {2, "e"}, {2, "\x81"}, {2, ""},
        {2, "_f"},        {1, Tok("HEX0A")},       {1, Tok("SPF00\x1F" + Tok("XYZ1\x1F") + "\x1F")},
        {2, "gh"},        {1, Tok("SSI1\x1F")},
    };
    EXPECT_EQ(items, expect);
    ASSERT_EQ(charsets.size(), expect.size());
    EXPECT_EQ(charsets[1], 204);
    EXPECT_EQ(charsets[5], 0);

    // A HEX token after an XCS goes, and it ends the XCS's claim on the next character.
    // A token across two chunks comes whole; progress reaches 100.
    std::vector<int> progress;
    // The filler stops three bytes short of BufferSize, so the token's first three bytes end one
    // chunk and the rest starts the next.
    const std::string filler(w4w::BufferSize - 3, 'x');
    const auto split = ReadAll(filler + Tok("BCL8\x1F" "255\x1F" "0\x1F" "0\x1F") + "y", nullptr, &progress);
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].second, filler);
    EXPECT_EQ(split[1], (std::pair<int, std::string>{1, Tok("BCL8\x1F" "255\x1F" "0\x1F" "0\x1F")}));
    EXPECT_EQ(split[2].second, "y");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // A file that ends inside a token ends there.
    const auto cut = ReadAll("z" + "\x1B\x1DPGW1\x1F"s);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].second, "z");
}

TEST_F(TokenStream, WrittenTokensReadBack)
{
    std::vector<TCommandArg> tokens;
    TCommandArg sfl("SFL");
    sfl.InitArgs(6);
    // 2970 tenths are 16838 twips: field 3 gets 16838 / 240 = 70 and loses the remainder, field 5
    // keeps the twips and so gives 2970 back below.
    sfl.SetArg(2970, 3, 4, 7);
    sfl.SetArg(2970, 5, 4, 2);
    tokens.push_back(sfl);
    tokens.emplace_back("HNL");
    tokens.emplace_back("TAB0");
    const std::string bytes = Written([&](TTokenFile& f) {
        for (const TCommandArg& t : tokens)
            t.Write(f);
        f.Write("Gr\xFC\xDF");
    });
    std::vector<int> charsets;
    const auto items = ReadAll(bytes, &charsets);
    ASSERT_GE(items.size(), 4u);
    TCommandArg back(items[0].second);
    EXPECT_EQ(back.Name(), "SFL");
    INT lines = 0, twips = 0;
    EXPECT_EQ(back.GetArg(3, lines, 2, 2), 1);
    EXPECT_EQ(back.GetArg(5, twips, 4, 2), 1);
    EXPECT_EQ(lines, 70);
    EXPECT_EQ(twips, 2970);
    EXPECT_EQ(TCommandArg(items[2].second).Name(), "TAB");
    // The text comes back whole once the fallbacks are dropped.
    std::string text;
    for (size_t i = 3; i < items.size(); ++i) {
        EXPECT_EQ(items[i].first, TTokenFile::TextRun);
        text += items[i].second;
    }
    EXPECT_EQ(text, "Gr\xFC\xDF");
}

} // namespace
