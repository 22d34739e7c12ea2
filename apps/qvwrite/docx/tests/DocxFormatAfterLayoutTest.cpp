// A paragraph whose floating shape lays the text before it out, after a table that runs onto the
// next page: the layout puts the table's second piece into the text before the paragraph, and the
// paragraph's format still goes to the paragraph, not to the one before it.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/formats/GParaStyle.h"

#include <string>

using namespace docxtest;

namespace {

class FormatAfterLayout : public DrawingImport {};

// The paragraph of its own alignment holding the shape, after a justified one: each keeps its
// alignment. The shape's paragraph was left aligned and the one before it centred.
TEST_F(FormatAfterLayout, AParagraphWhoseShapeLaysTheTextOutKeepsItsFormat)
{
    std::string rows;
    for (int i = 0; i < 70; ++i)
        rows += "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>Row" +
                std::to_string(i) + "</w:t></w:r></w:p></w:tc></w:tr>";
    const std::string shape =
        "<w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"position:absolute;"
        "margin-left:36pt;margin-top:6pt;width:72pt;height:36pt;mso-position-vertical-relative:paragraph\" "
        "fillcolor=\"#ffff00\"/></w:pict></w:r>";
    PackageParts parts;
    parts.document = "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>" + rows +
                     "</w:tbl><w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>Justified words after the "
                     "table.</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + shape +
                     "<w:r><w:t>Centred</w:t></w:r></w:p><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar "
                     "w:top=\"1440\" w:left=\"1440\" w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    int result = 0;
    Doc doc = OpenParts(parts, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    CTextBody* body = doc->GetMainBody();
    const std::u16string text = MainText(doc.get());
    const size_t justified = text.find(u"Justified"), centred = text.find(u"Centred");
    ASSERT_NE(justified, std::u16string::npos);
    ASSERT_NE(centred, std::u16string::npos);
    EXPECT_EQ(body->GetParaStyle(body->FindParagraphAt(int(justified))).m_nAlign, 4);
    EXPECT_EQ(body->GetParaStyle(body->FindParagraphAt(int(centred))).m_nAlign, 2);
}

} // namespace
