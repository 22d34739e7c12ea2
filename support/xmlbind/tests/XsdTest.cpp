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
    // hexBinary prints with the format a type hands it.
    st_value colour = st_value::of_uint(xmlbind::value_form::u32, 0xFF);
    std::u16string out;
    scope->simple_type(0x2003B)->print_format(out, colour, "%06x");
    EXPECT_EQ(out, u"0000ff");
    EXPECT_EQ(scope->simple_type(0x2000E), nullptr);
    scope->destroy();
}

} // namespace
