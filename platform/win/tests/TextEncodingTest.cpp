#include "platform/win/TextEncoding.h"

#include "platform/win/tests/ScopedLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qvtest::ScopedLocale;
using qvwin::TextEncoding;

std::span<const char> Bytes(const std::string& s) { return std::span<const char>(s.data(), s.size()); }

} // namespace

TEST(TextEncoding, LocaleSaysWhetherTextIsUtf8)
{
    struct Case {
        const char *all, *ctype, *lang;
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", true},  {nullptr, nullptr, "de_DE.utf8", true},
        {nullptr, nullptr, nullptr, true},        {nullptr, nullptr, "C", true},
        {"POSIX", nullptr, nullptr, true},        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "de_DE.ISO-8859-1", false}, {nullptr, nullptr, "en_US", false},
        {nullptr, nullptr, "de_DE@euro", false},  {nullptr, nullptr, "sr_RS.UTF-8@latin", true},
        // LC_ALL over LC_CTYPE over LANG; an empty one is passed over.
        {"fr_FR.ISO-8859-15", "en_US.UTF-8", "en_US.UTF-8", false},
        {"", "fr_FR.ISO-8859-15", "en_US.UTF-8", false},
        {nullptr, "en_US.UTF-8", "fr_FR.ISO-8859-15", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.ctype ? c.ctype : "-") + " " + (c.lang ? c.lang : "-"));
        ScopedLocale locale(c.lang, c.ctype, c.all);
        EXPECT_EQ(qvwin::LocaleTextIsUtf8(), c.utf8);
        EXPECT_EQ(qvwin::DefaultTextEncoding(), c.utf8 ? TextEncoding::Utf8 : TextEncoding::Ansi);
    }
}

TEST(TextEncoding, Utf8IsCheckedWhole)
{
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true}, {"plain", true}, {"caf\xC3\xA9", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
        {"caf\xE9", false},          // Latin-1
        {"\xC3", false},             // cut at the end
        {"\xE2\x82", false},         {"\xC0\xAF", false}, // overlong
        {"\xE0\x80\xAF", false},     {"\xED\xA0\x80", false}, // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\x80", false},             {"\xC3\x28", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvwin::IsValidUtf8(Bytes(c.bytes)), c.valid) << testing::PrintToString(c.bytes);
}

TEST(TextEncoding, FilesSayTheirEncodingAndKeepItWhenWritten)
{
    struct Case {
        std::string bytes;
        TextEncoding utf8Locale, latinLocale;
        std::u16string text; // as read under the UTF-8 locale
    } cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC", TextEncoding::Utf8, TextEncoding::Ansi, u"caf\u00E9 \u20AC"},
        {"\xEF\xBB\xBF" "caf\xC3\xA9", TextEncoding::Utf8Bom, TextEncoding::Utf8Bom, u"caf\u00E9"},
        {std::string("\xFF\xFE" "c\0\xE9\0", 6), TextEncoding::Utf16Le, TextEncoding::Utf16Le, u"c\u00E9"},
        {std::string("\xFE\xFF\0c\0\xE9", 6), TextEncoding::Utf16Be, TextEncoding::Utf16Be, u"c\u00E9"},
        {"caf\xE9 \x80", TextEncoding::Ansi, TextEncoding::Ansi, u"caf\u00E9 \u20AC"},
        {"ascii", TextEncoding::Utf8, TextEncoding::Ansi, u"ascii"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        {
            ScopedLocale latin("de_DE.ISO-8859-1");
            EXPECT_EQ(qvwin::DetectTextEncoding(Bytes(c.bytes)), c.latinLocale);
        }
        ScopedLocale utf8("en_US.UTF-8");
        const TextEncoding encoding = qvwin::DetectTextEncoding(Bytes(c.bytes));
        EXPECT_EQ(encoding, c.utf8Locale);
        EXPECT_EQ(qvwin::DecodeText(Bytes(c.bytes), encoding), c.text);
        EXPECT_EQ(qvwin::EncodeText(c.text, encoding), c.bytes);
    }
    // What the ANSI page lacks becomes its default character; UTF-8 keeps everything.
    EXPECT_EQ(qvwin::EncodeText(u"a\u4E3B", TextEncoding::Ansi), "a?");
    EXPECT_EQ(qvwin::EncodeText(u"a\u4E3B", TextEncoding::Utf8), "a\xE4\xB8\xBB");
}
