/*
 * Feeds small WordprocessingML fragments through the XML loader and checks the numeric codes and
 * values that docx::ReadParaProps and docx::ReadRunProps take from the loaded objects. Each
 * fragment is wrapped in its parent element, parsed into an object tree owned by an Element, and
 * copied into a plain property struct. The tree goes away with its Element, so the tests look only
 * at the struct.
 */
#include "apps/qvwrite/docx/DocxPropReaders.h"

#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "ooxml_type_ids.h"

#include <gtest/gtest.h>

namespace {

// One element of the main namespace read into an object of the given type.
struct Element {
    // The wrapper declares the w prefix, so inner can use it without declaring it. The type and
    // name must describe the same element, as CT_PPr and pPr do.
    Element(std::uint32_t type, const std::string& name, const std::string& inner)
    {
        const std::string xml = "<w:" + name + " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                                inner + "</w:" + name + ">";
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        xmlbind::impl::IOCONTEXT ctx;
        root = io->ct_scope()->create_object(type);
        loaded = xmlbind::sax::load_element_here(io, &ctx, in, root);
    }
    ~Element() { io->destroy(); }
    // Set by its initializer before the constructor body runs, which already needs it to create
    // root.
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::impl::A_CT_base* root = nullptr;
    bool loaded = false;
};

DocxParaProps ReadPPr(const std::string& inner)
{
    Element e(msox::ids::wml::CT_PPr, "pPr", inner);
    // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(e.loaded);
    DocxParaProps p;
    docx::ReadParaProps(e.root, p);
    return p;
}

} // namespace

TEST(DocxPropReaders, ParagraphCodes)
{
    struct Case {
        const char* jc;
        std::uint32_t code;
    };
    for (const Case& c : {Case{"left", 1}, Case{"start", 1}, Case{"right", 2}, Case{"end", 2}, Case{"center", 3},
                          Case{"both", 4}, Case{"distribute", 5}, Case{"highKashida", 6}, Case{"lowKashida", 7},
                          Case{"mediumKashida", 8}, Case{"numTab", 9}, Case{"thaiDistribute", 10}}) {
        const DocxParaProps p = ReadPPr(std::string("<w:jc w:val=\"") + c.jc + "\"/>");
        EXPECT_EQ(p.jc, c.code) << c.jc;
        // Properties absent from the markup must stay unset, not turn up with default values.
        EXPECT_FALSE(p.ind || p.spacing || p.tabs || p.numPr) << c.jc;
    }
    // left wins over start; hanging excludes firstLine.
    const DocxParaProps ind = ReadPPr("<w:ind w:start=\"100\" w:left=\"200\" w:end=\"5\" w:hanging=\"30\" w:firstLine=\"40\"/>");
    EXPECT_EQ(ind.ind->start, 200);
    EXPECT_EQ(ind.ind->end, 5);
    EXPECT_EQ(ind.ind->hanging, 30);
    EXPECT_FALSE(ind.ind->firstLine);
    EXPECT_EQ(ReadPPr("<w:spacing w:lineRule=\"atLeast\"/>").spacing->lineRule, 1u);
    EXPECT_EQ(ReadPPr("<w:spacing w:lineRule=\"exact\"/>").spacing->lineRule, 2u);
    EXPECT_EQ(ReadPPr("<w:spacing w:lineRule=\"auto\"/>").spacing->lineRule, 0u);
    // A later stop without a kind keeps the one before it; a stop without a leader has none
    // (the leader a stop before it had would dot every later gap).
    const DocxParaProps tabs = ReadPPr("<w:tabs><w:tab w:val=\"left\" w:leader=\"dot\" w:pos=\"100\"/>"
                                       "<w:tab w:val=\"right\" w:pos=\"200\"/><w:tab w:pos=\"300\"/></w:tabs>");
    // Stops the test here on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(tabs.tabs->size(), 3u);
    EXPECT_EQ((*tabs.tabs)[0].leader, 1u);
    EXPECT_EQ((*tabs.tabs)[1].leader, 0u);
    EXPECT_EQ((*tabs.tabs)[2].leader, 0u);
    // The third stop has no w:val, so 8 is carried over from the "right" stop. Tab kinds have
    // their own numbering: "right" as a w:jc is 2.
    EXPECT_EQ((*tabs.tabs)[2].kind, 8u);
    const DocxParaProps num = ReadPPr("<w:numPr><w:numId w:val=\"4\"/></w:numPr>");
    EXPECT_EQ(num.numPr->numId, 4);
    // A missing w:ilvl reads as -1, which keeps it apart from an explicit level 0.
    EXPECT_EQ(num.numPr->ilvl, -1);
}

TEST(DocxPropReaders, RunCodes)
{
    auto read = [](const std::string& inner) {
        Element e(msox::ids::wml::CT_RPr, "rPr", inner);
        EXPECT_TRUE(e.loaded);
        DocxRunProps r;
        docx::ReadRunProps(e.root, r);
        return r;
    };
    EXPECT_EQ(read("<w:u w:val=\"double\"/>").underline->style, 2u);
    // An explicit "none" still yields an underline object, with its own code 17 rather than 0.
    EXPECT_EQ(read("<w:u w:val=\"none\"/>").underline->style, 17u);
    // Black is 0, so zero is a real colour here and "none" needs the separate code 16.
    EXPECT_EQ(read("<w:highlight w:val=\"black\"/>").highlight, 0);
    EXPECT_EQ(read("<w:highlight w:val=\"lightGray\"/>").highlight, 15);
    EXPECT_EQ(read("<w:highlight w:val=\"none\"/>").highlight, 16);
    EXPECT_EQ(read("<w:vertAlign w:val=\"subscript\"/>").vertAlign, 2);
    EXPECT_EQ(read("<w:sz w:val=\"24\"/>").sz, 24);
    const DocxRunProps c = read("<w:color w:val=\"auto\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/>");
    EXPECT_TRUE(c.color->automatic);
    EXPECT_EQ(c.color->themeColor, 4u);
    // The attribute is hexadecimal: "BF" is 191.
    EXPECT_EQ(c.color->themeShade, 0xBFu);
    const DocxRunProps b = read("<w:b w:val=\"0\"/><w:i/>");
    EXPECT_EQ(b.b->val, false);
    EXPECT_FALSE(b.i->val);
    // A bare <w:i/> turns italic on though val tests false, so ask On() and not val.
    EXPECT_TRUE(b.i->On());
}
