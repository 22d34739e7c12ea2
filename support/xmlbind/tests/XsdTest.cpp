// The XML Schema built-in types: which lexical forms each accepts and how it prints them.
#include "support/xmlbind/SimpleType.h"
#include "support/xmlbind/tests/TestScopes.h"

#include "platform/win/Utf.h"

#include <gtest/gtest.h>

namespace {

using xmlbind::st_value;

TEST(XsdTypes, LexicalFormsRoundTrip)
{
    xmlbind_test::TestStScope* scope = new xmlbind_test::TestStScope();
    const struct {
        std::uint32_t id;
        const char16_t* text;
        const char* printed; // nullptr: refused
    } cases[] = {
        {0x2000A, u"true", "1"}, {0x2000A, u"1", "1"}, {0x2000A, u" false ", "0"}, {0x2000A, u"0", "0"},
        {0x2000A, u"TRUE", nullptr}, {0x2000A, u"yes", nullptr}, {0x2000A, u"", nullptr},
        {0x2003C, u"t", "t"}, {0x2003C, u"false", "f"}, {0x2003C, u"T", nullptr},
        {0x2000C, u"1.5", "1.5"}, {0x2000C, u"-1E3", "-1000"}, {0x2000C, u"1.5e-3", "0.0015"},
        {0x2000C, u"INF", "INF"}, {0x2000C, u"-INF", "-INF"}, {0x2000C, u"NaN", "NaN"}, {0x2000C, u"inf", nullptr},
        {0x2000C, u"1,5", nullptr}, {0x2000C, u".5", "0.5"}, {0x2000C, u"+2", "2"}, {0x2000C, u"e3", nullptr},
        {0x2000D, u"12.50", "12.5"}, {0x2000D, u"-0.001", "-0.001"}, {0x2000D, u"1e3", nullptr},
        {0x2000D, u"123456789012345", "123456789012345"},
        {0x2002C, u"2147483647", "2147483647"}, {0x2002C, u"2147483648", nullptr}, {0x2002C, u"-2147483648", "-2147483648"},
        {0x2002C, u" 7 ", "7"}, {0x2002C, u"7.0", nullptr}, {0x2002E, u"-128", "-128"}, {0x2002E, u"128", nullptr},
        {0x2002B, u"9223372036854775807", "9223372036854775807"}, {0x2002B, u"9223372036854775808", nullptr},
        {0x20030, u"18446744073709551615", "18446744073709551615"}, {0x20031, u"-1", nullptr}, {0x20031, u"-0", "0"},
        {0x20033, u"255", "255"}, {0x20033, u"256", nullptr}, {0x20034, u"0", nullptr}, {0x2002F, u"-1", nullptr},
        {0x2003B, u"0aFF", "0AFF"}, {0x2003B, u"ABC", nullptr}, {0x2003B, u"0102030405", nullptr},
        {0x2000F, u"2001-02-03T04:05:06Z", "2001-02-03T04:05:06Z"}, {0x2000F, u"2001-02-03T04:05:06.5+01:00", "2001-02-03T04:05:06.5+01:00"},
        {0x2000F, u"2001-02-03", nullptr}, {0x2000F, u"03.02.2001 04:05", nullptr},
        {0x2001D, u"  a \n b  ", "a b"}, {0x20009, u"  kept  ", "  kept  "},
        {0x20024, u"preserve", "preserve"}, {0x20024, u"keep", nullptr},
    };
    for (const auto& c : cases) {
        xmlbind::impl::A_ST_base* t = scope->simple_type(c.id);
        ASSERT_NE(t, nullptr) << std::hex << c.id;
        st_value v;
        t->parse(v, c.text);
        EXPECT_EQ(v.failed, c.printed == nullptr) << std::hex << c.id << " " << qvwin::ToUtf8(c.text);
        if (c.printed) {
            std::u16string out;
            t->print(out, v);
            EXPECT_EQ(qvwin::ToUtf8(out), c.printed) << std::hex << c.id << " " << qvwin::ToUtf8(c.text);
        }
    }
    // hexBinary prints with the format a type hands it (lower case, padded to its width), and
    // without one in upper case and whole bytes; only the low 32 bits are printed.
    struct HexCase {
        std::uint64_t value;
        const char* format;
        std::u16string printed;
    };
    const HexCase hex_cases[] = {
        {0xFF, "%06x", u"0000ff"},         {0xC00000, "%06x", u"c00000"},       {0, "%08x", u"00000000"},
        {0x1234ABCD, "%012x", u"00001234abcd"}, {0x1234ABCDE, "%02x", u"234abcde"}, {0xABC, nullptr, u"0ABC"},
        {0x5, nullptr, u"05"},             {0, nullptr, u"00"},                 {0xA1B2C3, nullptr, u"A1B2C3"},
    };
    std::u16string out;
    for (const HexCase& c : hex_cases) {
        scope->simple_type(0x2003B)->print_format(out, st_value::of_uint(xmlbind::value_form::u32, c.value), c.format);
        EXPECT_EQ(qvwin::ToUtf8(out), qvwin::ToUtf8(c.printed)) << std::hex << c.value;
    }
    EXPECT_EQ(scope->simple_type(0x2000E), nullptr);
    scope->destroy();
}

} // namespace
