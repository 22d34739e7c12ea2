// VML groups in the line (a drawing canvas as Word saves its fallback, v:group editas="canvas"
// without an absolute position): the members keep their places inside the group, which stands
// in the line as one object.
#include "apps/qvwrite/docx/tests/DocxShapesTestSupport.h"

#include <string>
#include <vector>

using namespace docxtest;
using namespace docxshapestest;

namespace {

// A group 80 x 20 pt in the line over coordinates 1600 x 400 from 1440, 1440, its members given.
std::string Group(const std::string& members, const std::string& position = "")
{
    return "<w:r><w:pict><v:group xmlns:v=\"" + kV + "\" editas=\"canvas\" style=\"" + position +
           "width:80pt;height:20pt;mso-position-horizontal-relative:char;mso-position-vertical-relative:line\" "
           "coordorigin=\"1440,1440\" coordsize=\"1600,400\">" + members + "</v:group></w:pict></w:r>";
}

std::string Member(const char* element, int left, int size)
{
    return std::string("<v:") + element + " style=\"position:absolute;left:" + std::to_string(1440 + left) +
           ";top:1440;width:" + std::to_string(size) + ";height:" + std::to_string(size) + "\" fillcolor=\"#4472C4\"/>";
}

} // namespace

// Two members 0 and 600 units across (30 pt apart in the 80 pt group), ovals, rectangles or both,
// in the line of a paragraph: each keeps its place and size (they all stood at the line's start,
// one over the other, and the group's room shrank to one of them). A group placed absolutely keeps
// them so too.
TEST_F(DocxShapes, MembersOfAGroupInTheLineKeepTheirPlaces)
{
    const struct {
        const char* name;
        std::string members, position;
    } cases[] = {
        {"ovals", Member("oval", 0, 400) + Member("oval", 600, 200), ""},
        {"rectangles", Member("rect", 0, 400) + Member("rect", 600, 200), ""},
        {"an oval and a rectangle", Member("oval", 0, 400) + Member("rect", 600, 200), ""},
        {"placed absolutely", Member("oval", 0, 400) + Member("rect", 600, 200), "position:absolute;margin-left:0;margin-top:0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        parts.document = Para(Group(c.members, c.position) + TextRun("Title after the group")) + Para(TextRun("Next"));
        Doc doc = OpenParts(parts);
        ASSERT_TRUE(doc);
        const std::vector<Seen> shapes = Shapes(doc.get());
        ASSERT_EQ(shapes.size(), 2u);
        const double first = shapes[0].rect.x1 - shapes[0].rect.x0, second = shapes[1].rect.x1 - shapes[1].rect.x0;
        // 20 pt and 10 pt wide, the second 30 pt right of the first.
        ASSERT_GT(first, 0);
        EXPECT_NEAR(second / first, 0.5, 0.02);
        EXPECT_NEAR((shapes[1].rect.x0 - shapes[0].rect.x0) / first, 1.5, 0.02);
        EXPECT_NEAR(shapes[1].rect.y0, shapes[0].rect.y0, 0.02 * first);
    }
}

// The same canvas in DrawingML alone (wpc:wpc in the line, no VML fallback): its members keep
// their offsets from the canvas's corner and stand in the line as one group (they stood in the
// line one after the other, pressed together).
TEST_F(DocxShapes, MembersOfACanvasInTheLineKeepTheirPlaces)
{
    auto wsp = [](const char* prst, int x, int size) {
        const std::string emu = std::to_string(size * 12700);
        return std::string("<wps:wsp><wps:cNvPr id=\"2\" name=\"s\"/><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"") +
               std::to_string(x * 12700) + "\" y=\"0\"/><a:ext cx=\"" + emu + "\" cy=\"" + emu + "\"/></a:xfrm>"
               "<a:prstGeom prst=\"" + prst + "\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"4472C4\"/>"
               "</a:solidFill></wps:spPr><wps:bodyPr/></wps:wsp>";
    };
    const std::string canvas =
        "<w:r><w:drawing><wp:inline " + kWpsNs + "><wp:extent cx=\"1016000\" cy=\"254000\"/><wp:docPr id=\"1\" name=\"c\"/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\">"
        "<wpc:wpc xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"><wpc:bg/><wpc:whole/>" +
        wsp("ellipse", 0, 20) + wsp("rect", 30, 10) + "</wpc:wpc></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    PackageParts parts;
    parts.document = Para(canvas + TextRun("Title after the canvas")) + Para(TextRun("Next"));
    Doc doc = OpenParts(parts);
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    const double first = shapes[0].rect.x1 - shapes[0].rect.x0;
    ASSERT_GT(first, 0);
    EXPECT_NEAR((shapes[1].rect.x1 - shapes[1].rect.x0) / first, 0.5, 0.02);
    EXPECT_NEAR((shapes[1].rect.x0 - shapes[0].rect.x0) / first, 1.5, 0.02);
    // One object in the line: the members are a group's.
    int inLine = 0;
    for (auto& [key, group] : doc->pageGroups)
        for (auto& o : group->Objects())
            if (CWPlaceHolder* h = CWPlaceHolder::FromEntity(qvo::query<qvo::I_entity>(o)); h && h->mode == CWPlaceHolder::InLine)
                ++inLine;
    EXPECT_EQ(inLine, 1);
}
