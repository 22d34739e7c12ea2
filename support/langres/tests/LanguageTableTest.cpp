// The framework's language table (TEXT 23165) read by each of its three readers, and read
// from the framework's module as a data file.
#include "platform/win/Module.h"
#include "platform/win/Resource.h"

#include "LangResSupport.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::u16string file, folder, code;
    unsigned long lcid;
    bool operator==(const Row&) const = default;
};

std::wstring Wide(const char16_t* p, size_t n)
{
    return std::wstring(p, p + n);
}
std::u16string Narrow(const std::wstring& w)
{
    return std::u16string(w.begin(), w.end());
}

// The framework's reader: four white-space separated fields a line, at most 31 entries.
std::vector<Row> FrameworkReader(const char16_t* p, size_t units)
{
    std::vector<std::u16string> words;
    std::u16string word;
    for (size_t i = (units && p[0] == 0xFEFF) ? 1 : 0; i <= units; ++i) {
        const char16_t c = i < units ? p[i] : u' ';
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    std::vector<Row> rows;
    for (size_t i = 0; i + 3 < words.size() && rows.size() < 31; i += 4)
        rows.push_back({words[i], words[i + 1], words[i + 2], std::stoul(std::string(words[i + 3].begin(), words[i + 3].end()), nullptr, 16)});
    return rows;
}

// The chart server's reader: exactly SizeofResource bytes as a wide stream, read until the
// stream reports the end of its input; each pass appends an entry.
std::vector<Row> ChartReader(const char16_t* p, size_t units)
{
    if (units && p[0] == 0xFEFF)
        ++p, --units;
    std::wistringstream in(Wide(p, units));
    std::vector<Row> rows;
    while (!in.eof()) {
        std::wstring file, folder, code;
        unsigned long lcid = 0;
        in >> file >> folder >> code >> std::hex >> lcid;
        rows.push_back({Narrow(file), Narrow(folder), Narrow(code), lcid});
        if (rows.size() > 100)
            break;
    }
    return rows;
}

// The dialogs library's reader: the text up to its first zero character (not bounded by the
// resource's size), complete records until the end or a failed extraction.
std::vector<Row> DialogsReader(const char16_t* p)
{
    size_t n = 0;
    while (p[n])
        ++n;
    if (n && p[0] == 0xFEFF)
        ++p, --n;
    std::wistringstream in(Wide(p, n));
    std::vector<Row> rows;
    for (;;) {
        std::wstring file, folder, code;
        unsigned long lcid = 0;
        if (!(in >> file >> folder >> code >> std::hex >> lcid))
            break;
        rows.push_back({Narrow(file), Narrow(folder), Narrow(code), lcid});
    }
    return rows;
}

class LanguageTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = LoadLibraryW(u"langres_testcore");
        ASSERT_TRUE(m_module);
        m_text = langrestest::Resource(m_module, u"TEXT", MAKEINTRESOURCEW(23165));
        ASSERT_TRUE(m_text.found());
    }
    void TearDown() override { FreeLibrary(m_module); }
    const char16_t* units() const { return reinterpret_cast<const char16_t*>(m_text.data); }
    HMODULE m_module = nullptr;
    langrestest::Bytes m_text;
};

TEST_F(LanguageTable, IsUtf16RowsWithCrLfBetweenThemAndNoneAfterTheLast)
{
    ASSERT_EQ(m_text.size % 2, 0u);
    const std::u16string text(units(), m_text.size / 2);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], 0xFEFF);
    EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
    EXPECT_NE(text.back(), u'\n');
    EXPECT_EQ(units()[text.size()], 0); // the resource ends in a zero the size does not count
    size_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n') {
            ++lines;
            EXPECT_EQ(text[i - 1], u'\r') << i;
        }
    EXPECT_EQ(lines, 23u);
}

TEST_F(LanguageTable, ItsThreeReadersAgree)
{
    const std::vector<Row> framework = FrameworkReader(units(), m_text.size / 2);
    const std::vector<Row> chart = ChartReader(units(), m_text.size / 2);
    const std::vector<Row> dialogs = DialogsReader(units());
    ASSERT_EQ(framework.size(), 23u);
    EXPECT_EQ(chart, framework);
    EXPECT_EQ(dialogs, framework);

    // English is the fourth row: language id 45081 + 3.
    const Row english{u"QVEnu.dll", u".\\", u"EN", 0x0409};
    EXPECT_EQ(framework[3], english);
    EXPECT_EQ(45081 + 3, 45084);
    const char16_t* codes[] = {u"BG", u"DA", u"DU", u"EN", u"FI", u"FR", u"GE", u"HU", u"IT", u"NO", u"RU", u"SP",
                               u"SW", u"TR", u"PT", u"CS", u"SK", u"SC", u"TC", u"KR", u"JP", u"BR", u"TH"};
    const unsigned long ids[] = {0x0402, 0x0406, 0x0413, 0x0409, 0x040b, 0x040c, 0x0407, 0x040e, 0x0410, 0x0414, 0x0419, 0x040a,
                                 0x041d, 0x041f, 0x0816, 0x0405, 0x041b, 0x0804, 0x0404, 0x0412, 0x0411, 0x0416, 0x041e};
    for (size_t i = 0; i < 23; ++i) {
        EXPECT_EQ(framework[i].code, codes[i]) << i;
        EXPECT_EQ(framework[i].lcid, ids[i]) << i;
        EXPECT_EQ(framework[i].folder.back(), u'\\') << i;
    }
}

TEST_F(LanguageTable, TheEnglishRowNamesTheBundleBesideTheProgram)
{
    // The language is available when its library opens for reading in the program's folder,
    // and that file carries the same name.
    std::ifstream in(std::string(QV_BIN_DIR) + "/QVEnu.dll", std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(b.size(), 32u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "QVBUNDLE");
    const size_t name = (b[24] | (b[25] << 8) | (b[26] << 16) | (size_t(b[27] & 0x7F) << 24));
    ASSERT_LT(name + 2, b.size());
    std::u16string carried;
    for (size_t i = 0, n = b[name] | (b[name + 1] << 8); i < n && name + 3 + 2 * i < b.size(); ++i)
        carried += char16_t(b[name + 2 + 2 * i] | (b[name + 3 + 2 * i] << 8));
    EXPECT_EQ(carried, FrameworkReader(units(), m_text.size / 2)[3].file);
}

TEST(LanguageTableAsData, ReadFromTheFrameworkModuleWithoutRunningIt)
{
    const auto marker = std::filesystem::temp_directory_path() / ("langres-marker-" + std::to_string(::getpid()));
    std::filesystem::remove(marker);
    ::setenv("LANGRES_MARKER_FILE", marker.c_str(), 1);
    HMODULE data = LoadLibraryExW(u"langres_testcore.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(data);
    EXPECT_EQ(GetModuleHandleW(u"langres_testcore"), nullptr);
    const langrestest::Bytes text = langrestest::Resource(data, u"TEXT", MAKEINTRESOURCEW(23165));
    ASSERT_TRUE(text.found());
    EXPECT_EQ(ChartReader(reinterpret_cast<const char16_t*>(text.data), text.size / 2).size(), 23u);
    EXPECT_EQ(GetProcAddress(data, "LangResTestCoreMarker"), nullptr);
    EXPECT_TRUE(FreeLibrary(data));
    ::unsetenv("LANGRES_MARKER_FILE");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
