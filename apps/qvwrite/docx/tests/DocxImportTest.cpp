#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/docx/DocxConvert.h"

#include <fstream>

using namespace docxtest;

namespace {

std::string P(const std::string& inner, const std::string& pPr = "")
{
    return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + inner + "</w:p>";
}

std::string R(const std::string& text, const std::string& rPr = "")
{
    return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r>";
}

} // namespace

TEST_F(Import, DriverResults)
{
    int result = 0;
    // Not a zip package.
    {
        std::ofstream(dir / "plain.docx") << "this is no zip";
        Open(dir / "plain.docx", &result);
        EXPECT_EQ(result, DocxImporter::NoPackage);
        Open(dir / "missing.docx", &result);
        EXPECT_EQ(result, DocxImporter::NoPackage);
    }
    struct Case {
        const char* name;
        PackageSpec spec;
        int expected;
    };
    PackageSpec noMain{P(R("x")), {}, {}, false};
    PackageSpec noBody{Wrap("document", ""), {}, {}};
    PackageSpec strict{"<?xml version=\"1.0\"?><w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\">"
                       "<w:body><w:p/></w:body></w:document>",
                       {},
                       {},
                       true,
                       u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"};
    PackageSpec broken{"<?xml version=\"1.0\"?><w:document xmlns:w=\"" + std::string(kW) + "\"><w:body><w:p>", {}, {}};
    PackageSpec good{P(R("x")), {}, {}};
    const Case cases[] = {
        {"no main relationship", noMain, DocxImporter::NoDocument},
        {"no body", noBody, DocxImporter::NoDocument},
        {"strict namespaces", strict, DocxImporter::NoDocument},
        {"main part does not parse", broken, DocxImporter::NoDocument},
        {"a paragraph", good, DocxImporter::Imported},
    };
    for (const Case& c : cases) {
        Doc doc = OpenSpec(c.spec, &result);
        EXPECT_EQ(result, c.expected) << c.name;
        if (c.expected != DocxImporter::Imported) {
            EXPECT_EQ(MainText(doc.get()), u"\r\f") << c.name << ": nothing inserted";
        }
    }
    EXPECT_EQ(DocxImporter::NoPackageMessage, 61697u);
    EXPECT_EQ(DocxImporter::NoDocumentMessage, 19164u);
}

TEST_F(Import, TextBreaksAndContainers)
{
    struct Case {
        const char* name;
        std::string body;
        std::u16string text;
    };
    const Case cases[] = {
        {"two paragraphs; the last mark merges with the end", P(R("one")) + P(R("two")), u"one\rtwo\r\f"},
        {"tab, line break, carriage return", P("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/></w:r>"),
         u"a\tb\nc\n\r\f"},
        {"column break inserts nothing; text wrapping with clear all breaks the line",
         P("<w:r><w:t>a</w:t><w:br w:type=\"column\"/><w:t>b</w:t><w:br w:type=\"textWrapping\" w:clear=\"all\"/></w:r>"),
         u"ab\n\r\f"},
        {"page break: the paragraph ending in it gets no mark of its own",
         P(R("a") + "<w:r><w:br w:type=\"page\"/></w:r>") + P(R("b")), u"a\r\fb\r\f"},
        {"page break first in an empty body", P("<w:r><w:br w:type=\"page\"/></w:r>") + P(R("b")), u"\r\fb\r\f"},
        {"unknown elements are skipped whole",
         P("<w:proofErr w:type=\"spellStart\"/><w:bookmarkEnd w:id=\"0\"/>" + R("x") +
           "<w:permStart w:id=\"1\"/>"),
         u"x\r\f"},
        {"deleted text stays out, inserted text comes", P("<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>gone</w:delText></w:r></w:del>"
                                                           "<w:ins w:id=\"2\" w:author=\"a\">" + R("new") + "</w:ins>"),
         u"new\r\f"},
        {"content controls, smart tags and custom XML pass their text",
         "<w:sdt><w:sdtPr/><w:sdtContent>" + P("<w:sdt><w:sdtContent>" + R("a") + "</w:sdtContent></w:sdt>" +
                                                 "<w:smartTag w:uri=\"u\" w:element=\"e\">" + R("b") + "</w:smartTag>" +
                                                 "<w:customXml w:element=\"e\">" + R("c") + "</w:customXml>") +
             "</w:sdtContent></w:sdt>",
         u"abc\r\f"},
        {"a hyperlink without target imports its text", P("<w:hyperlink>" + R("link") + "</w:hyperlink>"), u"link\r\f"},
        {"a field shows its result, not its instruction",
         P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + R("7") +
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + "<w:fldSimple w:instr=\"DATE\">" + R("today") +
           "</w:fldSimple>"),
         u"7today\r\f"},
        {"a non-breaking hyphen is a hyphen; a soft hyphen nothing",
         P("<w:r><w:t>a</w:t><w:noBreakHyphen/><w:t>b</w:t><w:softHyphen/><w:t>c</w:t></w:r>"), u"a-bc\r\f"},
        {"line ends inside text never reach the body", P(R("a&#xA;b&#xD;c")), u"a b c\r\f"},
        {"table cells arrive as paragraphs until tables are imported",
         "<w:tbl><w:tr><w:tc>" + P(R("c1")) + "</w:tc><w:tc>" + P(R("c2")) + "</w:tc></w:tr></w:tbl>" + P(R("after")),
         u"c1\rc2\rafter\r\f"},
    };
    for (const Case& c : cases) {
        int result = -9;
        Doc doc = OpenSpec(PackageSpec{c.body, {}, {}}, &result);
        EXPECT_EQ(result, DocxImporter::Imported) << c.name;
        EXPECT_EQ(MainText(doc.get()), c.text) << c.name;
    }
}
