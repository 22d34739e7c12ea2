#include "apps/qvcalc/xlsx/SharedStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A shared-strings part of the given items (each an si element's content).
std::vector<std::uint8_t> Part(const std::vector<std::string>& items)
{
    std::string xml = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const std::string& item : items)
        xml += "<si>" + item + "</si>";
    xml += "</sst>";
    return std::vector<std::uint8_t>(xml.begin(), xml.end());
}

} // namespace

TEST(SharedStrings, ItemsAreTheirTextOrTheirRunsJoined)
{
    const CSSharedStrings table =
        ReadSharedStrings(Part({"<t>plain</t>", "<r><rPr><b/></rPr><t>bold</t></r><r><t xml:space=\"preserve\"> run</t></r>",
                                "<t>kana</t><rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh>", "<t/>",
                                "<t>line_x000a_break &amp; _x005f_x0041_</t>", "<t>\xC3\xBC \xF0\x9F\x98\x80</t>"}),
                          "/xl/sharedStrings.xml");
    ASSERT_TRUE(table.ok) << table.error;
    EXPECT_EQ(table.texts, (std::vector<std::u16string>{u"plain", u"bold run", u"kana", u"", u"line\nbreak & _x0041_",
                                                        u"\u00FC \U0001F600"}));
}

TEST(SharedStrings, ATablePastItsLimitsIsRefusedAndKeepsNothing)
{
    // A small part may expand to millions of strings: the limits stop it as it streams by.
    const std::vector<std::uint8_t> many = Part(std::vector<std::string>(2000, "<t>a</t>"));
    const struct {
        size_t items, units;
        bool refused;
        const char* says;
    } cases[] = {
        {2000, 2000, false, ""},
        {1999, 1u << 20, true, "more than 1999 strings"},
        {1u << 20, 1999, true, "more than 1999 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const CSSharedStrings table = ReadSharedStrings(many, "/xl/sharedStrings.xml", c.items, c.units);
        EXPECT_EQ(table.ok, !c.refused);
        EXPECT_EQ(table.tooLarge, c.refused);
        EXPECT_EQ(table.texts.size(), c.refused ? 0u : 2000u);
        EXPECT_NE(table.error.find(c.says), std::string::npos) << table.error;
    }
    // One long item counts against the characters before it is whole.
    const CSSharedStrings one = ReadSharedStrings(Part({"<t>" + std::string(5000, 'x') + "</t>"}), "p", 10, 4000);
    EXPECT_TRUE(one.tooLarge);
    // The default limits, named in the header.
    EXPECT_EQ(kMaxSharedStrings, size_t(1) << 24);
    EXPECT_EQ(kMaxSharedStringUnits, size_t(1) << 28);
}

TEST(SharedStrings, MalformedXmlKeepsTheItemsBeforeTheFault)
{
    std::vector<std::uint8_t> bytes = Part({"<t>one</t>", "<t>two</t>", "<t>three</t>"});
    bytes.resize(bytes.size() - 20); // cut inside the third item
    const CSSharedStrings table = ReadSharedStrings(bytes, "/xl/sharedStrings.xml");
    EXPECT_FALSE(table.ok);
    EXPECT_FALSE(table.tooLarge);
    EXPECT_EQ(table.texts, (std::vector<std::u16string>{u"one", u"two"}));
    EXPECT_NE(table.error.find("/xl/sharedStrings.xml"), std::string::npos) << table.error;
}
