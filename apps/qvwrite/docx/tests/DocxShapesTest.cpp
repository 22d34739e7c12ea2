// Shapes with text of .docx files: the VML form (the fallback of newer shape markup) of an oval, a
// coloured rectangle or a preset shape with a text box becomes a drawing object holding its text;
// plain text boxes and boxes holding more than paragraphs stay frames. On save such objects go
// out as VML with their text box, which LibreOffice and python3-docx read.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/DrawnTexts.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"
#include "apps/qvwrite/docx/tests/PagePixels.h"

#include "apps/qvwrite/docx/DocxCurve.h"
#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/view/TextRtf.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/gdi/Gdi.h"
#include "platform/richedit/public/RichEdit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

using namespace qvo;

bool Have(const std::string& check) { return std::system(check.c_str()) == 0; }

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

std::string Slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// xmllint's verdict on the main part of a package against the WordprocessingML and VML schemas,
// as a reader that knows no newer markup sees it (each compatibility block's fallback in its
// place); empty when it validates or xmllint is absent.
std::string DocumentSchemaFailures(const std::filesystem::path& file, const std::filesystem::path& work)
{
    if (!Have("test -x /usr/bin/xmllint && test -x /usr/bin/unzip"))
        return {};
    namespace fs = std::filesystem;
    const fs::path data = fs::weakly_canonical(fs::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    const fs::path driver = work / "driver.xsd";
    std::ofstream out(driver);
    out << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
    for (const auto& [ns, schema] : std::vector<std::pair<std::string, std::string>>{
             {"http://www.w3.org/XML/1998/namespace", "xml.xsd"},
             {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "wml.xsd"},
             {"urn:schemas-microsoft-com:vml", "vml-main.xsd"},
             {"urn:schemas-microsoft-com:office:office", "vml-officeDrawing.xsd"},
             {"urn:schemas-microsoft-com:office:word", "vml-wordprocessingDrawing.xsd"}})
        out << "<xs:import namespace='" << ns << "' schemaLocation='" << (data / schema).string() << "'/>";
    out << "</xs:schema>\n";
    out.close();
    const fs::path part = work / "document.xml";
    Output("/usr/bin/unzip -p '" + file.string() + "' word/document.xml | /usr/bin/python3 -c \"import re, sys; "
           "sys.stdout.write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)</mc:Fallback>"
           "</mc:AlternateContent>', r'\\1', sys.stdin.read(), flags=re.S))\" > '" + part.string() + "'");
    const std::string verdict =
        Output("/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + part.string() + "' 2>&1");
    return verdict.find(" validates") == std::string::npos ? verdict : std::string();
}

// One drawing object as the tests compare it.
struct Seen {
    LONG type = 0;
    std::u16string text;
    bool bold = false; // some run of the text is bold
    DRect rect{};
    LONG valign = 0;
    float angle = 0; // radians, counter-clockwise
    std::string rich; // the text's RTF
    float lineWidth = -1; // points; -1 when the shape gives none
    long lineColour = -1, fillColour = -1; // 0xBBGGRR; -1 when the shape gives none
    bool lineOn = true, filled = true;
    bool shadow = false;
    long shadowColour = -1, shadowOpacity = -1; // 0xBBGGRR; 16.16
    float shadowX = 0, shadowY = 0; // points
    long dash = -1, startArrow = -1, endArrow = -1, endWidth = -1; // the drawing layer's codes
    long fillType = -1, fillBack = -1; // the drawing layer's fill type; its second colour, 0xBBGGRR
    LONG kind = -1;                     // the drawing object's kind (4 text art)
    std::u16string art, face;           // text art's words and face
};

class DocxShapes : public Import {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_ready = qvwtest::RegisterDrawingServers(s_cookies);
        s_session = qvo::qvow_startup().get<LONG>(0);
    }
    static void TearDownTestSuite()
    {
        qvo::qvow_shutdown(s_session);
        qvwtest::RevokeDrawingServers(s_cookies);
        CoUninitialize();
    }
    void SetUp() override
    {
        Import::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the drawing servers are not built beside the tests";
    }

    // The document's drawing objects (a group's members in its place), sorted by their left edge.
    static std::vector<Seen> Shapes(CWDocument* doc)
    {
        std::vector<Seen> out;
        for (auto& [key, group] : doc->pageGroups)
            for (auto& o : group->Objects())
                AddSeen(doc->context, o, out, 0);
        std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.rect.x0 < b.rect.x0; });
        return out;
    }
    static void AddSeen(const ctx::c_ctx& c, const TPtr<I_base_object>& o, std::vector<Seen>& out, int depth)
    {
        if (TPtr<I_group> group = query<I_group>(o); group && depth < 16) {
            std::unique_ptr<object_iterator> members(group->iterate());
            for (; members && !members->is_done(); members->next())
                AddSeen(c, members->current(), out, depth + 1);
            return;
        }
        {
            {
                Seen s;
                TPtr<I_the_object> object = query<I_the_object>(o);
                TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
                s.type = shape ? shape->get_shape_type() : -1;
                if (smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr)
                    if (const attribute_found w = a->find(459, false); !w.missing) {
                        const std::uint32_t bits = std::uint32_t(w.value);
                        std::memcpy(&s.lineWidth, &bits, sizeof bits);
                    }
                if (smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr) {
                    auto value = [&](LONG id) {
                        const attribute_found f = a->find(id, false);
                        return f.missing ? -1L : long(f.value);
                    };
                    s.lineColour = value(0x1C0);
                    s.fillColour = value(0x181);
                    s.lineOn = value(0x1FC) != 0;
                    s.filled = value(0x1BB) != 0;
                    s.shadow = value(574) == 1;
                    s.shadowColour = value(513);
                    s.shadowOpacity = value(516);
                    auto points = [&](LONG id) {
                        const std::uint32_t bits = std::uint32_t(value(id));
                        float f = 0;
                        std::memcpy(&f, &bits, sizeof f);
                        return f;
                    };
                    s.dash = value(462);
                    s.fillType = value(384);
                    s.fillBack = value(387);
                    s.startArrow = value(464);
                    s.endArrow = value(465);
                    s.endWidth = value(468);
                    s.shadowX = points(517);
                    s.shadowY = points(518);
                }
                if (TPtr<I_anchor> a = query<I_anchor>(o)) {
                    s.rect = a->get_rect(c);
                    s.angle = a->get_angle(c);
                }
                s.kind = object ? object->get_kind(c) : -1;
                if (TPtr<zoo::text::I_text_item> art =
                        object ? query<zoo::text::I_text_item>(object->find_decorator(c, u"textart"))
                               : TPtr<zoo::text::I_text_item>()) {
                    s.art = zoo::text::buffer_text(art->get_plain_text(c).get());
                    s.face = docx::TextArtFace(c, object);
                }
                TPtr<zoo::text::I_text_item> text =
                    object ? query<zoo::text::I_text_item>(object->find_decorator(c, u"text"))
                           : TPtr<zoo::text::I_text_item>();
                if (text) {
                    s.valign = text->get_valign(c);
                    smart_pointer<arg::I_buff> rich = text->get_rich_text(c);
                    std::vector<RtfRun> runs;
                    if (rich && rich->data())
                        s.rich.assign(static_cast<const char*>(rich->data()), rich->size());
                    if (!s.rich.empty() && RtfToRuns(s.rich, runs))
                        for (const RtfRun& run : runs) {
                            s.text += run.text;
                            s.bold = s.bold || ((run.effects & GFontStyle::Bold) && !run.text.empty());
                        }
                }
                out.push_back(s);
            }
        }
    }

    static std::string Script(const char* name)
    {
        return std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/" + name;
    }

    // LibreOffice converts file into the folder out (as format); the converted file's path.
    std::filesystem::path Convert(const std::filesystem::path& file, const std::string& format,
                                  const std::filesystem::path& out)
    {
        const std::filesystem::path profile = dir / "lo-profile";
        Output("cd '" + dir.string() + "' && timeout 300 /usr/bin/soffice -env:UserInstallation=file://" +
               profile.string() + " --headless --convert-to '" + format + "' --outdir '" + out.string() + "' '" +
               file.string() + "' >/dev/null 2>&1");
        const std::string ext = format.substr(0, format.find(':'));
        return out / (file.stem().string() + "." + ext);
    }

    static inline bool s_ready = false;
    static inline LONG s_session = 0;
    static inline std::vector<DWORD> s_cookies;
};

const std::string kV = "urn:schemas-microsoft-com:vml";
const std::string kPage = "position:absolute;mso-position-horizontal-relative:page;mso-position-vertical-relative:page;";

std::string Vml(const std::string& element, const std::string& attributes, const std::string& style,
                const std::string& content)
{
    return "<w:r><w:pict><v:" + element + " xmlns:v=\"" + kV + "\" " + attributes + " style=\"" + style +
           "\"><v:textbox><w:txbxContent>" + content + "</w:txbxContent></v:textbox></v:" + element +
           "></w:pict></w:r>";
}

std::string Para(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
std::string TextRun(const std::string& text, bool bold = false)
{
    return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r>";
}

// Which VML text boxes become shapes with their text and which stay frames: a drawn outline (an
// oval, a rounded rectangle, a preset of its own, a rectangle with a colour) keeps its shape when
// its text is paragraphs only; text boxes (type 202, an uncoloured rectangle) and content with a
// table become frames as before.
TEST_F(DocxShapes, DrawnShapesKeepTheirTextAndTextBoxesStayFrames)
{
    const std::string table = "<w:tbl><w:tr><w:tc>" + Para(TextRun("cell")) + "</w:tc></w:tr></w:tbl>";
    auto at = [](int left) {
        return kPage + "margin-left:" + std::to_string(left) + "pt;margin-top:72pt;width:72pt;height:36pt";
    };
    const std::string body =
        Para(TextRun("Shapes") +
             Vml("oval", "fillcolor=\"#ffcc00\"", at(36) + ";v-text-anchor:middle",
                 Para(TextRun("Oval ") + TextRun("words", true)) + Para(TextRun("second"))) +
             Vml("rect", "fillcolor=\"red\"", at(144), Para(TextRun("Red box"))) +
             Vml("shape", "type=\"_x0000_t5\"", at(252), Para(TextRun("Triangle"))) +
             Vml("roundrect", "", at(360), Para(TextRun("Rounded")) + table) +
             Vml("shape", "type=\"#_x0000_t202\" fillcolor=\"#729fcf\"", at(468), Para(TextRun("Text box"))) +
             Vml("rect", "", at(576), Para(TextRun("Plain box"))));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 4u);
    struct Case {
        LONG type;
        std::u16string text;
        bool bold;
        double x0;
        LONG valign;
    };
    const Case cases[] = {
        {3, u"Oval words\rsecond", true, 127, 1},
        {1, u"Red box", false, 508, 0},
        {5, u"Triangle", false, 889, 0},
        // The rounded box holding a table is drawn too, its text in a frame over it.
        {2, u"", false, 1270, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].type, cases[i].type);
        std::u16string text = shapes[i].text;
        while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
            text.pop_back();
        std::replace(text.begin(), text.end(), u'\n', u'\r');
        EXPECT_EQ(text, cases[i].text);
        EXPECT_EQ(shapes[i].bold, cases[i].bold);
        EXPECT_NEAR(shapes[i].rect.x0, cases[i].x0, 3); // through whole twips
        EXPECT_NEAR(shapes[i].rect.x1 - shapes[i].rect.x0, 254, 3);
        EXPECT_EQ(shapes[i].valign, cases[i].valign);
    }
    // The rest are frames with their text; the shapes' words are not in the flow.
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 3);
    // The box's table stands in its frame as a table.
    EXPECT_EQ(main->anchoredFrames[0]->contentBody->GetText(), u"Rounded\r\x01\r\f");
    EXPECT_NE(main->anchoredFrames[0]->contentBody->GetTableFieldAt(8), nullptr);
    EXPECT_EQ(main->anchoredFrames[1]->contentBody->GetText(), u"Text box\r\f");
    EXPECT_EQ(main->anchoredFrames[2]->contentBody->GetText(), u"Plain box\r\f");
    EXPECT_EQ(MainText(doc.get()).find(u"Oval"), std::u16string::npos);
}

// Shapes placed and sized in thousandths of the page or of its margins (Word's relative
// positions, in a group's style or a shape's) take those lengths of the section's page: they
// stood at the page's corner, sized by the fallback length their style gave.
TEST_F(DocxShapes, PlacesAndSizesInThousandthsOfThePageOrMargins)
{
    // A4 with 2 inch margins: 210 mm wide, 159.2 mm of text between margins of 25.4 mm.
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    auto rect = [](const std::string& style) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"red\" style=\"position:absolute;" + style +
               "\"/></w:pict></w:r>";
    };
    const std::string body =
        Para(TextRun("Relative") +
             // A tenth of the page across, a fifth of it down; a quarter of the text width wide.
             rect("margin-left:0;margin-top:0;width:10pt;height:36pt;mso-left-percent:100;mso-top-percent:200;"
                  "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;mso-width-percent:250;"
                  "mso-width-relative:margin") +
             // Half of the right margin in; as high as half the page.
             rect("margin-left:0;margin-top:0;width:20pt;height:10pt;mso-left-percent:500;"
                  "mso-position-horizontal-relative:right-margin-area;mso-position-vertical-relative:page;"
                  "mso-height-percent:500;mso-height-relative:page")) +
        section;
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(shapes[0].rect.x0, 210, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 594, 3);
    EXPECT_NEAR(shapes[0].rect.x1 - shapes[0].rect.x0, 398, 3);
    EXPECT_NEAR(shapes[0].rect.y1 - shapes[0].rect.y0, 127, 3);
    EXPECT_NEAR(shapes[1].rect.x0, 2100 - 254 + 127, 3);
    EXPECT_NEAR(shapes[1].rect.y1 - shapes[1].rect.y0, 1485, 3);
}

// Shapes placed against a margin band (an alignment or an offset in the bottom, top or left
// margin area, as a footer's ornaments are) stand in that band of the section's page: they stood
// at the page's top.
TEST_F(DocxShapes, ShapesInAMarginBandStandInIt)
{
    // A4 (297 mm high) with margins of 25.4 mm: the bottom band runs from 2716 to 2970.
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    auto rect = [](const std::string& style) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"red\" style=\"position:absolute;" + style +
               "\"/></w:pict></w:r>";
    };
    const std::string body =
        Para(TextRun("Bands") +
             // At the top of the bottom band, 36 pt (127) high, 10 pt from the page's left edge.
             rect("margin-left:10pt;margin-top:0;width:36pt;height:36pt;mso-position-horizontal-relative:page;"
                  "mso-position-vertical:top;mso-position-vertical-relative:bottom-margin-area") +
             // 18 pt (63.5) down into it.
             rect("margin-left:0;margin-top:18pt;width:36pt;height:18pt;mso-position-horizontal-relative:page;"
                  "mso-position-vertical-relative:bottom-margin-area") +
             // Centred in the left band (254 wide) and at the foot of the top band.
             rect("margin-left:0;margin-top:0;width:36pt;height:36pt;mso-position-horizontal:center;"
                  "mso-position-horizontal-relative:left-margin-area;mso-position-vertical:bottom;"
                  "mso-position-vertical-relative:top-margin-area")) +
        section;
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 3u);
    // The drawing lists them by place: the top band's first.
    std::vector<Seen> byTop = shapes;
    std::sort(byTop.begin(), byTop.end(), [](const Seen& a, const Seen& b) { return a.rect.y0 < b.rect.y0; });
    EXPECT_NEAR(byTop[0].rect.x0, (254 - 127) / 2.0, 3);
    EXPECT_NEAR(byTop[0].rect.y0, 254 - 127, 3);
    EXPECT_NEAR(byTop[1].rect.x0, 35, 3);
    EXPECT_NEAR(byTop[1].rect.y0, 2716, 3);
    EXPECT_NEAR(byTop[2].rect.x0, 0, 3);
    EXPECT_NEAR(byTop[2].rect.y0, 2716 + 63.5, 3);
}

// A VML line spans its two ends, moved by its style: from 0,0 to 100 pt is 352 (0.1 mm) wide.
TEST_F(DocxShapes, VmlLinesSpanTheirEnds)
{
    const std::string body =
        Para(TextRun("Lines") + "<w:r><w:pict><v:line xmlns:v=\"" + kV + "\" from=\"0,0\" to=\"100pt,0\" style=\"" + kPage +
             "margin-left:72pt;margin-top:72pt\" strokecolor=\"red\"/><v:line xmlns:v=\"" + kV +
             "\" from=\"36pt,72pt\" to=\"0,0\" style=\"" + kPage + "margin-left:216pt;margin-top:72pt\"/></w:pict></w:r>");
    Doc doc = OpenParts({body, {}, {}});
    const std::vector<Seen> lines = Shapes(doc.get());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].type, 20);
    EXPECT_NEAR(lines[0].rect.x0, 254, 3);
    EXPECT_NEAR(lines[0].rect.x1 - lines[0].rect.x0, 352, 3);
    EXPECT_NEAR(lines[1].rect.x0, 762, 3);
    EXPECT_NEAR(lines[1].rect.x1 - lines[1].rect.x0, 127, 3);
    EXPECT_NEAR(lines[1].rect.y1 - lines[1].rect.y0, 254, 3);
}

// A straight connector of no height (Word's rule under a heading, drawn with the connector
// shape type) is the level line along its box, in its colour and weight, and stays one over a
// save and reopen; one of no width stands upright. They were dropped as boxes of no size; a
// connector with a box keeps its box.
TEST_F(DocxShapes, LevelConnectorsAreLines)
{
    const std::string type = "<v:shapetype xmlns:v=\"" + kV + "\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                             "id=\"_x0000_t32\" coordsize=\"21600,21600\" o:spt=\"32\" o:oned=\"t\" "
                             "path=\"m,l21600,21600e\" filled=\"f\"/>";
    auto connector = [](const std::string& box) {
        return "<v:shape xmlns:v=\"" + kV + "\" type=\"#_x0000_t32\" style=\"" + kPage + box +
               "\" strokecolor=\"#205867 [1608]\" strokeweight=\"4pt\"/>";
    };
    const std::string body =
        Para(TextRun("Rules") + "<w:r><w:pict>" + type + connector("margin-left:72pt;margin-top:72pt;width:100pt;height:0") +
             connector("margin-left:216pt;margin-top:72pt;width:0;height:36pt") +
             connector("margin-left:288pt;margin-top:72pt;width:36pt;height:72pt") + "</w:pict></w:r>");
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    auto check = [](const std::vector<Seen>& seen) {
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].type, 20);
        EXPECT_NEAR(seen[0].rect.x0, 254, 3);
        EXPECT_NEAR(seen[0].rect.y0, 254, 3);
        EXPECT_NEAR(seen[0].rect.x1 - seen[0].rect.x0, 352, 3);
        EXPECT_NEAR(seen[0].rect.y1 - seen[0].rect.y0, 0, 3);
        EXPECT_EQ(seen[0].lineColour, 0x675820);
        EXPECT_NEAR(seen[0].lineWidth, 4, 0.1);
        EXPECT_EQ(seen[1].type, 20);
        EXPECT_NEAR(seen[1].rect.x0, 762, 3);
        EXPECT_NEAR(seen[1].rect.x1 - seen[1].rect.x0, 0, 3);
        EXPECT_NEAR(seen[1].rect.y1 - seen[1].rect.y0, 127, 3);
        EXPECT_NE(seen[2].type, 20);
        EXPECT_NEAR(seen[2].rect.x1 - seen[2].rect.x0, 127, 3);
        EXPECT_NEAR(seen[2].rect.y1 - seen[2].rect.y0, 254, 3);
    };
    std::vector<Seen> seen = Shapes(doc.get());
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.rect.x0 < b.rect.x0; });
    check(seen);
    const std::filesystem::path out = dir / "rules.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    seen = Shapes(again.get());
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.rect.x0 < b.rect.x0; });
    check(seen);
}

// A VML line placed and sized in thousandths (a header's rule down the page, as Word's templates
// draw one) takes those lengths of the section's page, as a shape does: it stood at the page's
// left edge, as long as its ends alone gave.
TEST_F(DocxShapes, VmlLinesPlaceAndSizeInThousandthsOfThePageOrMargins)
{
    // A4 with margins of 25.4 mm: 2100 x 2970 (0.1 mm), the text area 1592 wide and 2462 high.
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    auto line = [](const std::string& ends, const std::string& style) {
        return "<v:line xmlns:v=\"" + kV + "\" " + ends + " strokecolor=\"red\" style=\"position:absolute;" + style + "\"/>";
    };
    const std::string body =
        Para(TextRun("Rules") + "<w:r><w:pict>" +
             // 34% across the page, 105% of the text area high, centred down the page.
             line("from=\"0,0\" to=\"2pt,99pt\"",
                  "mso-height-percent:1050;mso-left-percent:340;mso-position-horizontal-relative:page;"
                  "mso-position-vertical:center;mso-position-vertical-relative:page;mso-height-relative:margin") +
             // A level line drawn leftwards, half the text width long, 72 pt from the page's corner.
             line("from=\"100pt,0\" to=\"0,0\"",
                  "margin-left:72pt;margin-top:72pt;mso-width-percent:500;mso-width-relative:margin;"
                  "mso-position-horizontal-relative:page;mso-position-vertical-relative:page") +
             "</w:pict></w:r>") +
        section;
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    std::vector<Seen> lines = Shapes(doc.get());
    ASSERT_EQ(lines.size(), 2u);
    std::sort(lines.begin(), lines.end(), [](const Seen& a, const Seen& b) { return a.rect.y0 < b.rect.y0; });
    for (const Seen& l : lines)
        EXPECT_EQ(l.type, 20);
    EXPECT_NEAR(lines[0].rect.x0, 714, 3);
    EXPECT_NEAR(lines[0].rect.x1 - lines[0].rect.x0, 7, 3);
    EXPECT_NEAR(lines[0].rect.y1 - lines[0].rect.y0, 2585, 3);
    EXPECT_NEAR(lines[0].rect.y0, (2970 - 2585) / 2.0, 3);
    EXPECT_NEAR(lines[1].rect.x0, 254, 3);
    EXPECT_NEAR(lines[1].rect.y0, 254, 3);
    EXPECT_NEAR(lines[1].rect.x1 - lines[1].rect.x0, 796, 3);
    EXPECT_NEAR(lines[1].rect.y1 - lines[1].rect.y0, 0, 3);
}

// A stroke weight, as the shape's attribute or its stroke's, sets the line width: a bare number
// is EMU (as Word and LibreOffice write it), else a length; unreadable, out of range or with the
// line off, none is set.
TEST_F(DocxShapes, VmlStrokeWeightsSetTheLineWidth)
{
    const struct {
        const char* attributes;
        const char* stroke; // a v:stroke child's attributes, or none
        float points;
    } cases[] = {
        {"strokeweight=\"17640\"", nullptr, 1.389f},
        {"strokeweight=\"2.5pt\"", nullptr, 2.5f},
        {"strokeweight=\"1mm\"", nullptr, 2.835f},
        {"", "weight=\"25400\"", 2.0f},
        {"strokeweight=\"3pt\"", "weight=\"25400\"", 3.0f},
        {"strokeweight=\"wide\"", nullptr, -1},
        {"strokeweight=\"-2pt\"", nullptr, -1},
        {"strokeweight=\"1e30\"", nullptr, -1},
        {"stroked=\"f\" strokeweight=\"2pt\"", nullptr, -1},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string stroke = cases[i].stroke ? std::string("<v:stroke ") + cases[i].stroke + "/>" : "";
        shapes += "<w:r><w:pict><v:oval xmlns:v=\"" + kV + "\" fillcolor=\"red\" " + cases[i].attributes +
                  " style=\"" + kPage + "margin-left:" + std::to_string(36 + 60 * i) +
                  "pt;margin-top:72pt;width:50pt;height:30pt\">" + stroke + "</v:oval></w:pict></w:r>";
    }
    Doc doc = OpenParts({Para(TextRun("Weights") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> seen = Shapes(doc.get());
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].attributes);
        EXPECT_NEAR(seen[i].lineWidth, cases[i].points, 0.01);
    }
    // Saved and opened again, the widths stay (they go out in points).
    const std::filesystem::path out = dir / "weights.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    const std::vector<Seen> back = Shapes(again.get());
    ASSERT_EQ(back.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].points > 0) {
            SCOPED_TRACE(cases[i].attributes);
            EXPECT_NEAR(back[i].lineWidth, cases[i].points, 0.01);
        }
}

// Fill and line come from the element's attributes, else from its v:fill and v:stroke children:
// LibreOffice gives a line's colour on the child alone, which was lost. A shape that names neither
// has VML's black line and white fill (it printed in the drawing layer's dark blue, as a form's
// rules do).
TEST_F(DocxShapes, VmlFillAndLineComeFromAttributesOrChildren)
{
    const struct {
        const char* attributes;
        const char* children;
        long line, fill; // 0xBBGGRR, -1 for none given
        bool lineOn, filled;
    } cases[] = {
        {"strokecolor=\"red\" fillcolor=\"#00ff00\"", "", 0x0000FF, 0x00FF00, true, true},
        {"", "<v:stroke color=\"blue\" joinstyle=\"round\"/>", 0xFF0000, -1, true, true},
        {"", "<v:fill color=\"#336699\" type=\"solid\"/>", -1, 0x996633, true, true},
        {"fillcolor=\"red\"", "<v:stroke on=\"f\" color=\"blue\"/>", -1, 0x0000FF, false, true},
        {"fillcolor=\"red\"", "<v:fill on=\"f\"/>", -1, -1, true, false},
        {"stroked=\"f\"", "<v:stroke color=\"blue\"/>", -1, -1, false, true},
        {"", "", 0x000000, 0xFFFFFF, true, true},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" " + cases[i].attributes + " style=\"" + kPage +
                  "margin-left:" + std::to_string(36 + 60 * i) + "pt;margin-top:72pt;width:50pt;height:30pt\">" +
                  cases[i].children + "</v:rect></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Colours") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "colours.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    for (CWDocument* d : {doc.get(), again.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : "saved and opened again");
        const std::vector<Seen> seen = Shapes(d);
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].attributes) + cases[i].children);
            EXPECT_EQ(seen[i].lineOn, cases[i].lineOn);
            EXPECT_EQ(seen[i].filled, cases[i].filled);
            if (cases[i].lineOn && cases[i].line >= 0) {
                EXPECT_EQ(seen[i].lineColour, cases[i].line);
            }
            if (cases[i].filled && cases[i].fill >= 0) {
                EXPECT_EQ(seen[i].fillColour, cases[i].fill);
            }
        }
    }
}

// A shape takes the fill and line of the shape type it refers to, also from an earlier picture,
// where it gives none of its own; its own values win.
TEST_F(DocxShapes, ShapesTakeTheFillAndLineOfTheirShapeType)
{
    const std::string types = "<v:shapetype xmlns:v=\"" + kV + "\" id=\"_x0000_t1\" coordsize=\"21600,21600\" "
                              "fillcolor=\"yellow\" strokecolor=\"blue\" strokeweight=\"3pt\"/>"
                              "<v:shapetype xmlns:v=\"" + kV + "\" id=\"_x0000_t3\" coordsize=\"21600,21600\" "
                              "filled=\"f\" stroked=\"f\"/>";
    const struct {
        const char* attributes;
        long line, fill; // 0xBBGGRR
        bool lineOn, filled;
        float points;
    } cases[] = {
        {"type=\"#_x0000_t1\"", 0xFF0000, 0x00FFFF, true, true, 3.0f},
        {"type=\"#_x0000_t1\" fillcolor=\"red\" strokeweight=\"1pt\"", 0xFF0000, 0x0000FF, true, true, 1.0f},
        {"type=\"#_x0000_t3\"", -1, -1, false, false, -1},
        {"type=\"#_x0000_t3\" filled=\"t\" fillcolor=\"red\"", -1, 0x0000FF, false, true, -1},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<w:r><w:pict>" + (i == 0 ? types : std::string()) + "<v:shape xmlns:v=\"" + kV + "\" " +
                  cases[i].attributes + " style=\"" + kPage + "margin-left:" + std::to_string(36 + 60 * i) +
                  "pt;margin-top:72pt;width:50pt;height:30pt\"/></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Types") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> seen = Shapes(doc.get());
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].attributes);
        EXPECT_EQ(seen[i].lineOn, cases[i].lineOn);
        EXPECT_EQ(seen[i].filled, cases[i].filled);
        if (cases[i].lineOn) {
            EXPECT_EQ(seen[i].lineColour, cases[i].line);
            EXPECT_NEAR(seen[i].lineWidth, cases[i].points, 0.01);
        }
        if (cases[i].filled) {
            EXPECT_EQ(seen[i].fillColour, cases[i].fill);
        }
    }
}

// A shape type's v:fill and v:stroke reach the shapes that refer to it, attribute by attribute
// under the shape's own, also from a type kept in an object; a type of no numbered preset draws
// its shapes by its path.
TEST_F(DocxShapes, ShapesTakeTheFillStrokeAndOutlineOfTheirShapeType)
{
    const std::string types =
        "<w:r><w:object><v:shapetype xmlns:v=\"" + kV + "\" id=\"_x0000_t5\" coordsize=\"21600,21600\" "
        "fillcolor=\"red\"><v:fill type=\"gradient\" color2=\"#0000ff\"/><v:stroke dashstyle=\"dash\"/>"
        "</v:shapetype></w:object></w:r>"
        "<w:r><w:pict><v:shapetype xmlns:v=\"" + kV + "\" id=\"wedge\" coordsize=\"6002,3002\" "
        "path=\"m0,3001l3001,0l6001,3001l0,3001xe\" fillcolor=\"#ffcc00\"/></w:pict></w:r>";
    const struct {
        const char* attributes;
        const char* children;
        long dash, fillBack;
        bool curve;
    } cases[] = {
        {"type=\"#_x0000_t5\"", "", 6, 0xFF0000, false},
        {"type=\"#_x0000_t5\"", "<v:stroke dashstyle=\"1 1\"/><v:fill color2=\"#00ff00\"/>", 5, 0x00FF00, false},
        {"type=\"#wedge\"", "", -1, -1, true},
        {"type=\"#wedge\" path=\"m0,0l6001,0l6001,3001l0,3001xe\"", "", -1, -1, true},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" " + cases[i].attributes + " style=\"" + kPage +
                  "margin-left:" + std::to_string(36 + 100 * i) + "pt;margin-top:72pt;width:80pt;height:40pt\">" +
                  cases[i].children + "</v:shape></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Types") + types + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> seen = Shapes(doc.get());
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].attributes + std::string(cases[i].children));
        auto code = [](long v) { return v < 0 ? 0L : v; }; // an unset dash is the plain line's
        EXPECT_EQ(code(seen[i].dash), code(cases[i].dash));
        if (cases[i].fillBack >= 0) {
            EXPECT_EQ(seen[i].fillType, 7); // a linear shade
            EXPECT_EQ(seen[i].fillColour, 0x0000FF);
            EXPECT_EQ(seen[i].fillBack, cases[i].fillBack);
        }
        if (cases[i].curve) {
            EXPECT_EQ(seen[i].fillColour, 0x00CCFF);
            EXPECT_NE(seen[i].type, 5);
        } else {
            EXPECT_EQ(seen[i].type, 5);
        }
    }
    // The type's path and the shape's own: curves, the first a triangle, the second a full box.
    int curves = 0;
    for (auto& [key, group] : doc->pageGroups)
        for (auto& o : group->Objects())
            if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(doc->context) == 3)
                ++curves;
    EXPECT_EQ(curves, 2);
}

// A VML shadow that is on gives the shape its shadow (colour and offset, VML's gray and 2 pt by
// default); saved, it goes out as VML and in the newer markup, which LibreOffice reads.
TEST_F(DocxShapes, VmlShadowsComeInAndGoOut)
{
    const struct {
        const char* shadow;
        bool on;
        long colour; // 0xBBGGRR
        float x, y;
        long opacity = -1; // 16.16; -1 for none (opaque)
    } cases[] = {
        {"<v:shadow on=\"t\" color=\"#ff0000\" offset=\"3pt,4pt\"/>", true, 0x0000FF, 3, 4},
        {"<v:shadow on=\"t\" color=\"black\" opacity=\".5\"/>", true, 0, 2, 2, 0x8000},
        {"<v:shadow on=\"t\" opacity=\"16384f\"/>", true, 0x808080, 2, 2, 0x4000},
        {"<v:shadow on=\"t\"/>", true, 0x808080, 2, 2},
        {"<v:shadow on=\"t\" color=\"blue\" offset=\"1mm,-1mm\"/>", true, 0xFF0000, 2.835f, -2.835f},
        {"<v:shadow on=\"t\" offset=\",5pt\"/>", true, 0x808080, 2, 5},
        {"<v:shadow on=\"f\" color=\"red\"/>", false, 0, 0, 0},
        {"<v:shadow color=\"red\"/>", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#00ff00\" style=\"" + kPage + "margin-left:" +
                  std::to_string(36 + 60 * i) + "pt;margin-top:72pt;width:50pt;height:30pt\">" + cases[i].shadow +
                  "</v:rect></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Shadows") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "shadows.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    // The newer markup alone (the fallbacks taken out) gives the same shadows.
    const std::filesystem::path bare = dir / "shadows-bare.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    Doc newer = Open(bare);
    ASSERT_TRUE(newer);
    for (CWDocument* d : {doc.get(), again.get(), newer.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : d == again.get() ? "saved and opened again" : "newer markup alone");
        const std::vector<Seen> seen = Shapes(d);
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].shadow);
            EXPECT_EQ(seen[i].shadow, cases[i].on);
            if (cases[i].on) {
                EXPECT_EQ(seen[i].shadowColour, cases[i].colour);
                EXPECT_NEAR(seen[i].shadowX, cases[i].x, 0.01);
                EXPECT_NEAR(seen[i].shadowY, cases[i].y, 0.01);
                EXPECT_NEAR(seen[i].shadowOpacity, cases[i].opacity, cases[i].opacity < 0 ? 0 : 1);
            }
        }
    }
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    // LibreOffice takes the newer markup's shadows: six shapes with one, the first red, 3 pt right
    // and 4 pt down (to its rounding).
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path flat = Convert(out, "fodt", dir / "lo");
        const std::string xml = Slurp(flat);
        size_t visible = 0;
        for (size_t at = 0; (at = xml.find("draw:shadow=\"visible\"", at)) != std::string::npos; ++at)
            ++visible;
        EXPECT_EQ(visible, 6u);
        // Half and a quarter opaque (LibreOffice keeps the transparency).
        EXPECT_NE(xml.find("draw:shadow-opacity=\"50%\""), std::string::npos);
        EXPECT_NE(xml.find("draw:shadow-opacity=\"25%\""), std::string::npos);
        EXPECT_NE(xml.find("draw:shadow-color=\"#ff0000\""), std::string::npos);
        EXPECT_NE(xml.find("draw:shadow-offset-x=\"0.0417in\""), std::string::npos);
        EXPECT_NE(xml.find("draw:shadow-offset-y=\"0.05"), std::string::npos);
    }
}

// A v:stroke's dash and arrowheads reach the shape and line in the drawing layer's codes, and
// go out again as VML and as the newer markup, which LibreOffice reads.
TEST_F(DocxShapes, DashesAndArrowheadsComeInAndGoOut)
{
    const struct {
        const char* element;
        const char* stroke;
        long dash, start, end, endWidth; // -1: not given
    } cases[] = {
        {"rect", "dashstyle=\"dash\"", 6, -1, -1, -1},
        {"rect", "dashstyle=\"1 1\"", 5, -1, -1, -1},
        {"line", "endarrow=\"block\" endarrowwidth=\"wide\"", -1, -1, 2, 2},
        {"line", "startarrow=\"oval\" endarrow=\"open\" dashstyle=\"longDashDot\"", 9, 4, 5, -1},
        {"line", "endarrow=\"classic\"", -1, -1, 1, -1},
        {"rect", "dashstyle=\"1 3\" endarrow=\"sideways\"", -1, -1, -1, -1},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string at = "margin-left:" + std::to_string(36 + 60 * i) + "pt;margin-top:72pt;";
        const std::string stroke = std::string("<v:stroke ") + cases[i].stroke + "/>";
        shapes += std::string(cases[i].element) == "line"
                      ? "<w:r><w:pict><v:line xmlns:v=\"" + kV + "\" from=\"0,0\" to=\"50pt,30pt\" style=\"" + kPage + at +
                            "\">" + stroke + "</v:line></w:pict></w:r>"
                      : "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#00ff00\" style=\"" + kPage + at +
                            "width:50pt;height:30pt\">" + stroke + "</v:rect></w:pict></w:r>";
    }
    Doc doc = OpenParts({Para(TextRun("Strokes") + shapes), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "strokes.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    const std::filesystem::path bare = dir / "strokes-bare.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    Doc newer = Open(bare);
    ASSERT_TRUE(newer);
    for (CWDocument* d : {doc.get(), again.get(), newer.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : d == again.get() ? "saved and opened again" : "newer markup alone");
        const std::vector<Seen> seen = Shapes(d);
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].stroke);
            auto code = [](long v) { return v < 0 ? 0L : v; }; // an unset code is the plain line's
            EXPECT_EQ(code(seen[i].dash), code(cases[i].dash));
            EXPECT_EQ(code(seen[i].startArrow), code(cases[i].start));
            EXPECT_EQ(code(seen[i].endArrow), code(cases[i].end));
            if (cases[i].endWidth >= 0) {
                EXPECT_EQ(seen[i].endWidth, cases[i].endWidth);
            }
        }
    }
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    if (Have("test -x /usr/bin/soffice")) {
        const std::string xml = Slurp(Convert(out, "fodt", dir / "lo"));
        EXPECT_NE(xml.find("draw:stroke=\"dash\""), std::string::npos);
        EXPECT_NE(xml.find("draw:marker-end"), std::string::npos);
        EXPECT_NE(xml.find("draw:marker-start"), std::string::npos);
    }
}

// LibreOffice writes a shape with text as the newer shape markup with a VML fallback: the shape
// opens as an ellipse with its fill, holding its words with their bold run, and prints them.
TEST_F(DocxShapes, ALibreOfficeShapeWithTextOpensWithItsTextAndPrints)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "shape.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].type, 3);
    EXPECT_NE(shapes[0].text.find(u"Shape text"), std::u16string::npos);
    EXPECT_TRUE(shapes[0].bold);
    // Its blue line is given on the fallback's v:stroke alone.
    EXPECT_EQ(shapes[0].lineColour, 0xFF0000);
    EXPECT_EQ(shapes[0].fillColour, 0x00CCFF);
    // 5 cm from the page's left edge, 6 cm wide.
    EXPECT_NEAR(shapes[0].rect.x0, 500, 3);
    EXPECT_NEAR(shapes[0].rect.x1 - shapes[0].rect.x0, 600, 3);
    EXPECT_NE(MainText(doc.get()).find(u"Before the shape."), std::u16string::npos);
    if (Have("test -x /usr/bin/pdftotext")) {
        const std::filesystem::path pdf = dir / "shape.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string words = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
        EXPECT_NE(words.find("Shape text"), std::string::npos) << words;
        EXPECT_NE(words.find("Before the shape."), std::string::npos) << words;
        // The ellipse is drawn in its own fill colour.
        if (Have("test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null")) {
            Output("/usr/bin/pdftoppm -r 30 -png -singlefile '" + pdf.string() + "' '" + (dir / "page").string() + "'");
            const std::string counts = Output(
                "/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
                "d = list(p.getdata()); near = lambda c: sum(1 for q in d if all(abs(q[i] - c[i]) < 40 for i in range(3))); "
                "print(near((255, 204, 0)), near((0, 204, 255)))\" '" + (dir / "page.png").string() + "'");
            std::istringstream read(counts);
            int own = 0, swapped = 0;
            ASSERT_TRUE(read >> own >> swapped) << counts;
            EXPECT_GT(own, 100);
            EXPECT_EQ(swapped, 0);
        }
    }
}

// A group arrives through its VML fallback as one group object holding its members, each in its
// place on the page with its text.
TEST_F(DocxShapes, ALibreOfficeGroupOpensAsOneGroupWithItsMembersInTheirPlaces)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "group.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    // One group object holds the two members.
    ASSERT_EQ(doc->pageGroups.size(), 1u);
    ASSERT_EQ(doc->pageGroups.begin()->second->Objects().size(), 1u);
    EXPECT_TRUE(query<I_group>(doc->pageGroups.begin()->second->Objects()[0]));
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    const struct {
        LONG type;
        const char16_t* text;
        double x0, y0;
    } cases[] = {{3, u"One", 500, 800}, {1, u"Two", 1000, 1100}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].type, cases[i].type);
        EXPECT_NE(shapes[i].text.find(cases[i].text), std::u16string::npos);
        EXPECT_NEAR(shapes[i].rect.x0, cases[i].x0, 4);
        EXPECT_NEAR(shapes[i].rect.y0, cases[i].y0, 4);
        EXPECT_NEAR(shapes[i].rect.x1 - shapes[i].rect.x0, 400, 4);
        EXPECT_NEAR(shapes[i].rect.y1 - shapes[i].rect.y0, 200, 4);
    }
}

// A group's coordsize counts its size in whole points, 127 units a point.
TEST(DocxGroupCoordinates, CoordSizeRoundsTheBoundsToWholePoints)
{
    const struct {
        double x0, y0, x1, y1;
        const char16_t* expected;
    } cases[] = {
        {0, 0, 200, 100, u"7239, 3556"},    // 57 pt by 28 pt
        {200, 100, 0, 0, u"7239, 3556"},    // corners in either order
        {100, 50, 300, 150, u"7239, 3683"}, // each edge rounded on its own: 28..85, 14..43
        {-100, 0, 100, 0.9, u"6985, 0"},   // half a point added before the cut: -27..28
    };
    for (const auto& k : cases)
        EXPECT_EQ(docx::GroupCoordSize(k.x0, k.y0, k.x1, k.y1), k.expected) << k.x0 << "," << k.y0;
}

// A drawn group goes out as one v:group whose members sit in its coordinates: our import and
// LibreOffice open it with the members in their places and with their words.
TEST_F(DocxShapes, GroupsGoOutAsVmlGroupsWithTheirMembers)
{
    auto at = [](int left, int top) {
        return kPage + "margin-left:" + std::to_string(left) + "pt;margin-top:" + std::to_string(top) +
               "pt;width:108pt;height:54pt";
    };
    const std::string body =
        Para(TextRun("Grouped shapes") +
             Vml("oval", "fillcolor=\"#ffcc00\"", at(72, 144), Para(TextRun("Member one"))) +
             Vml("shape", "type=\"#_x0000_t5\" fillcolor=\"#00ff00\"", at(216, 216) + ";rotation:30",
                 Para(TextRun("Member two")))) +
        Para(TextRun("After the group."));
    Doc doc = OpenParts({body, {}, {}});
    const std::vector<Seen> before = Shapes(doc.get());
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(doc->pageGroups.size(), 1u);
    const ctx::c_ctx c = doc->context;
    {
        TPtr<IMP_page_group> page = doc->pageGroups.begin()->second;
        std::vector<TPtr<I_base_object>> members(page->Objects().begin(), page->Objects().end());
        for (const TPtr<I_base_object>& o : members)
            ASSERT_EQ(page->remove(c, o), ok);
        TPtr<I_group> group = create_group_object(c, iterators::impl::make_simple<object_iterator>(members));
        ASSERT_TRUE(group);
        ASSERT_EQ(page->insert(c, query<I_base_object>(group), -1), ok);
        ASSERT_EQ(page->Objects().size(), 1u);
    }
    const std::filesystem::path out = dir / "group.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    for (const std::u16string& item : exporter.LeftOut())
        ADD_FAILURE() << "left out: " << std::string(item.begin(), item.end());

    ASSERT_TRUE(Have("test -x /usr/bin/unzip"));
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    const size_t open = xml.find("<v:group "), close = xml.find("</v:group>");
    ASSERT_NE(open, std::string::npos) << xml;
    ASSERT_NE(close, std::string::npos);
    const std::string group = xml.substr(open, close - open);
    // 72..324 pt across (252 pt) and 144..270 pt down (126 pt) before the triangle's turn.
    EXPECT_NE(group.find("coordsize=\"32004, 16002\""), std::string::npos) << group;
    EXPECT_NE(group.find("<v:oval "), std::string::npos);
    EXPECT_NE(group.find("<v:shapetype "), std::string::npos);
    EXPECT_NE(group.find("type=\"#_x0000_t5\""), std::string::npos);
    EXPECT_NE(group.find("left:18288;top:9144;width:13716;height:6858"), std::string::npos) << group;
    EXPECT_NE(group.find("rotation:30"), std::string::npos);
    EXPECT_NE(group.find("Member one"), std::string::npos);
    EXPECT_NE(group.find("Member two"), std::string::npos);
    // The group is VML alone, with no twin in the newer markup.
    EXPECT_EQ(xml.find("<mc:AlternateContent"), std::string::npos);
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");

    Doc again = Open(out);
    const std::vector<Seen> after = Shapes(again.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].type, before[i].type);
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_NEAR(after[i].angle, before[i].angle, 1e-4);
        EXPECT_NEAR(after[i].rect.x0, before[i].rect.x0, 4);
        EXPECT_NEAR(after[i].rect.y0, before[i].rect.y0, 4);
        EXPECT_NEAR(after[i].rect.x1, before[i].rect.x1, 4);
        EXPECT_NEAR(after[i].rect.y1, before[i].rect.y1, 4);
    }
    // Our import places a group's members one by one, each with its own anchor.
    auto words = [](std::u16string text) {
        std::erase(text, u'\x1');
        return text;
    };
    EXPECT_EQ(words(MainText(again.get())), words(MainText(doc.get())));

    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path fodt = Convert(out, "fodt", dir / "lo");
        const std::string odf = Slurp(fodt);
        ASSERT_FALSE(odf.empty());
        const size_t g = odf.find("<draw:g");
        ASSERT_NE(g, std::string::npos) << odf;
        const std::string inside = odf.substr(g, odf.find("</draw:g>", g) - g);
        size_t drawn = 0;
        for (const std::string shape : {"<draw:custom-shape", "<draw:ellipse"})
            for (size_t p = inside.find(shape); p != std::string::npos; p = inside.find(shape, p + 1))
                ++drawn;
        EXPECT_EQ(drawn, 2u) << inside;
        for (const char* words : {"Member one", "Member two"})
            EXPECT_NE(inside.find(words), std::string::npos) << words;
        EXPECT_NE(odf.find("After the group."), std::string::npos);
    }
}

// Shapes with text go out as VML with a text box, each preset without an element of its own
// with one shape type; the saved file opens again with the same shapes and text, and LibreOffice
// and python3-docx open it with the shapes and their words.
TEST_F(DocxShapes, ShapesWithTextGoOutAsVmlAndOpenInPeers)
{
    auto at = [](int left) {
        return kPage + "margin-left:" + std::to_string(left) + "pt;margin-top:144pt;width:108pt;height:54pt";
    };
    const std::string body =
        Para(TextRun("Saved shapes") +
             Vml("oval", "fillcolor=\"#ffcc00\" strokecolor=\"blue\"", at(72) + ";v-text-anchor:middle",
                 Para(TextRun("Oval ") + TextRun("bold", true) +
                      "<w:r><w:rPr><w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\"/>"
                      "<w:color w:val=\"FF0000\"/><w:sz w:val=\"32\"/></w:rPr><w:t>big</w:t></w:r>")) +
             Vml("shape", "type=\"#_x0000_t5\" fillcolor=\"#00ff00\"", at(216) + ";rotation:30",
                 Para(TextRun("Triangle one"))) +
             Vml("shape", "type=\"#_x0000_t5\"", at(360), Para(TextRun("Triangle two")))) +
        Para(TextRun("After the shapes."));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_EQ(Shapes(doc.get()).size(), 3u);
    EXPECT_NEAR(Shapes(doc.get())[1].angle, -30 * 3.14159265 / 180, 1e-4); // turned clockwise
    const std::filesystem::path out = dir / "shapes.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();

    // The part: one oval, two shapes of one shape type written once, each with its text box; each
    // in a compatibility block whose choice is the newer markup of the same shape.
    ASSERT_TRUE(Have("test -x /usr/bin/unzip"));
    const std::string part = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    std::string xml, choices;
    for (size_t at = 0;;) {
        const size_t open = part.find("<mc:Choice", at);
        if (open == std::string::npos) {
            xml += part.substr(at);
            break;
        }
        const size_t close = part.find("</mc:Choice>", open);
        ASSERT_NE(close, std::string::npos);
        xml += part.substr(at, open - at);
        choices += part.substr(open, close - open);
        at = close;
    }
    auto in = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(in(part, "<mc:AlternateContent"), 3u);
    EXPECT_EQ(in(choices, "<wps:wsp>"), 3u);
    EXPECT_EQ(in(choices, "<w:txbxContent"), 3u);
    EXPECT_EQ(in(choices, "<a:prstGeom prst=\"ellipse\">"), 1u);
    EXPECT_EQ(in(choices, "<a:prstGeom prst=\"triangle\">"), 2u);
    EXPECT_NE(choices.find("<a:srgbClr val=\"FFCC00\"/>"), std::string::npos);
    EXPECT_NE(choices.find("<a:xfrm rot=\"1800000\">"), std::string::npos);
    EXPECT_NE(choices.find("anchor=\"ctr\""), std::string::npos);
    EXPECT_EQ(in(choices, "<w:rFonts "), 1u);
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<v:oval "), 1u);
    EXPECT_EQ(count("<v:shapetype "), 1u);
    EXPECT_EQ(count("<v:shape "), 2u);
    EXPECT_EQ(count("<w:txbxContent"), 3u);
    EXPECT_NE(xml.find("fillcolor=\"#FFCC00\""), std::string::npos);
    EXPECT_NE(xml.find("v-text-anchor:middle"), std::string::npos);
    EXPECT_NE(xml.find("rotation:30"), std::string::npos);
    // The text keeps its face, size and colour.
    const std::string box = xml.substr(xml.find("<w:txbxContent"));
    EXPECT_NE(box.find("<w:sz w:val=\"32\"/>"), std::string::npos) << box;
    EXPECT_NE(box.find("<w:color w:val=\"ff0000\"/>"), std::string::npos) << box;
    EXPECT_NE(box.find("Liberation Serif"), std::string::npos) << box;
    // The runs of the text around keep their own format.
    EXPECT_EQ(count("<w:rFonts "), 1u) << xml;

    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");

    // Read back: the same shapes, places and words.
    Doc again = Open(out);
    const std::vector<Seen> before = Shapes(doc.get()), after = Shapes(again.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].type, before[i].type);
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_EQ(after[i].bold, before[i].bold);
        EXPECT_EQ(after[i].valign, before[i].valign);
        EXPECT_NEAR(after[i].angle, before[i].angle, 1e-4);
        EXPECT_NEAR(after[i].rect.x0, before[i].rect.x0, 2);
        EXPECT_NEAR(after[i].rect.y0, before[i].rect.y0, 2);
        EXPECT_NEAR(after[i].rect.x1, before[i].rect.x1, 2);
    }
    EXPECT_EQ(MainText(again.get()), MainText(doc.get()));

    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        const std::string text = Output("/usr/bin/python3 -c \"import docx,sys; "
                                        "print('|'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))\" '" +
                                        out.string() + "'");
        EXPECT_NE(text.find("Saved shapes|After the shapes."), std::string::npos) << text;
    }
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path fodt = Convert(out, "fodt", dir / "lo");
        const std::string odf = Slurp(fodt);
        ASSERT_FALSE(odf.empty());
        size_t drawn = 0;
        for (const std::string shape : {"<draw:custom-shape", "<draw:ellipse"})
            for (size_t p = odf.find(shape); p != std::string::npos; p = odf.find(shape, p + 1))
                ++drawn;
        EXPECT_EQ(drawn, 3u) << odf;
        for (const char* words : {"Oval ", "bold", "big", "Triangle one", "Triangle two", "After the shapes."})
            EXPECT_NE(odf.find(words), std::string::npos) << words;
        // LibreOffice takes the newer markup: the oval is a shape of ellipse geometry.
        EXPECT_NE(odf.find("draw:type=\"ooxml-ellipse\""), std::string::npos);
        EXPECT_NE(odf.find("draw:fill-color=\"#ffcc00\""), std::string::npos);
        EXPECT_NE(odf.find("draw:transform=\"rotate"), std::string::npos);
    }
}

// The newer markup the save writes beside the VML stands on its own: with the VML taken away the
// file opens with the same shapes, places, turns, text and wrapping, and python3-docx finds each
// shape's preset and words in it.
TEST_F(DocxShapes, SavedNewerShapeMarkupAloneOpensAlike)
{
    auto at = [](int left) {
        return kPage + "margin-left:" + std::to_string(left) + "pt;margin-top:144pt;width:108pt;height:54pt";
    };
    const std::string freeWrap = "<w10:wrap xmlns:w10=\"urn:schemas-microsoft-com:office:word\" type=\"none\"/>";
    const std::string body =
        Para(TextRun("Saved shapes") +
             Vml("oval", "fillcolor=\"#ffcc00\" strokecolor=\"blue\"", at(72) + ";v-text-anchor:bottom",
                 Para(TextRun("Oval ") + TextRun("bold", true))) +
             Vml("shape", "type=\"#_x0000_t5\" fillcolor=\"#00ff00\"", at(216) + ";rotation:30", Para(TextRun("Triangle"))) +
             "<w:r><w:pict><v:roundrect xmlns:v=\"" + kV + "\" fillcolor=\"red\" stroked=\"f\" style=\"" + at(360) +
             "\">" + freeWrap + "</v:roundrect></w:pict></w:r>") +
        Para(TextRun("After the shapes."));
    Doc doc = OpenParts({body, {}, {}});
    const std::vector<Seen> before = Shapes(doc.get());
    ASSERT_EQ(before.size(), 3u);
    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const std::filesystem::path bare = dir / "saved-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    const std::string part = Output("/usr/bin/unzip -p '" + bare.string() + "' word/document.xml");
    EXPECT_EQ(part.find("<w:pict"), std::string::npos);
    EXPECT_NE(part.find("<wp:wrapNone/>"), std::string::npos);
    EXPECT_NE(part.find("<a:ln><a:noFill/></a:ln>"), std::string::npos);

    Doc again = Open(bare);
    const std::vector<Seen> after = Shapes(again.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].type, before[i].type);
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_EQ(after[i].bold, before[i].bold);
        if (!before[i].text.empty()) {
            EXPECT_EQ(after[i].valign, before[i].valign);
        }
        EXPECT_NEAR(after[i].angle, before[i].angle, 1e-4);
        EXPECT_NEAR(after[i].rect.x0, before[i].rect.x0, 2);
        EXPECT_NEAR(after[i].rect.y0, before[i].rect.y0, 2);
        EXPECT_NEAR(after[i].rect.x1, before[i].rect.x1, 2);
        EXPECT_NEAR(after[i].rect.y1, before[i].rect.y1, 2);
    }
    EXPECT_EQ(MainText(again.get()), MainText(doc.get()));

    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        const std::string seen = Output(
            "/usr/bin/python3 -c \"import docx, sys\n"
            "d = docx.Document(sys.argv[1])\n"
            "ns = {'wps': 'http://schemas.microsoft.com/office/word/2010/wordprocessingShape', "
            "'a': 'http://schemas.openxmlformats.org/drawingml/2006/main', "
            "'w': 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'}\n"
            "for s in d.element.body.iter('{%s}wsp' % ns['wps']):\n"
            "    g = s.find('wps:spPr/a:prstGeom', ns)\n"
            "    print(g.get('prst'), ''.join(t.text for t in s.iterfind('.//w:t', ns)))\n"
            "print('|'.join(p.text for p in d.paragraphs))\" '" + bare.string() + "'");
        EXPECT_EQ(seen, "ellipse Oval bold\ntriangle Triangle\nroundRect \nSaved shapes|After the shapes.\n");
    }
}

// ---- newer shape markup (wps) without a VML fallback ----

const std::string kWpsNs = "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                           "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

// A run with a w:drawing anchored to the page at (x, y) inches, w by h inches, holding one wps shape
// whose inner XML is given.
std::string Wps(double x, double y, double w, double h, const std::string& shape, const std::string& wrap = "<wp:wrapSquare wrapText=\"bothSides\"/>")
{
    auto emu = [](double inches) { return std::to_string(std::llround(inches * 914400)); };
    return "<w:r><w:drawing " + kWpsNs + "><wp:anchor simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" "
           "layoutInCell=\"1\" allowOverlap=\"1\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"page\"><wp:posOffset>" + emu(x) + "</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"page\"><wp:posOffset>" + emu(y) + "</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"" + emu(w) + "\" cy=\"" + emu(h) + "\"/>" + wrap + "<wp:docPr id=\"1\" name=\"s\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<wps:wsp>" + shape + "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

std::string WpsBox(const std::string& content, const std::string& anchor = "t")
{
    return "<wps:txbx><w:txbxContent>" + content + "</w:txbxContent></wps:txbx><wps:bodyPr anchor=\"" + anchor + "\"/>";
}

std::string Geometry(const std::string& prst, const std::string& rest = "")
{
    return "<wps:spPr><a:prstGeom prst=\"" + prst + "\"><a:avLst/></a:prstGeom>" + rest + "</wps:spPr>";
}

// How far below its paragraph's top on the page each floating object anchored in body and in
// its tables' cells stands (0.1 mm), by its paragraph's text. A cell's paragraph stands where
// the page first drew the cell.
void BelowParagraphs(CTextBody* body, std::map<std::string, long>& out, int depth = 0)
{
    for (int i = 0; body && depth < 8 && i < body->fields.GetCount(); ++i) {
        GField* field = body->fields[i];
        if (field->m_nKind == GField::Anchor) {
            auto* anchor = static_cast<GFieldAnchor*>(field);
            CWPlaceHolder* holder = anchor->impl ? anchor->impl->holder : nullptr;
            const TPtr<I_anchor> placed = holder ? holder->GetAnchor() : TPtr<I_anchor>();
            const int para = body->FindParagraphAt(field->m_nPos);
            if (!placed || para < 0 || !body->firstFrame)
                continue;
            const int line = body->paragraphs[para].firstLine;
            double top = 0;
            if (body->kind == CTextBody::CellBody) {
                if (!body->firstFrame->stub)
                    continue;
                // The stub holds the frame's outer top; its lines start below the frame's margin.
                top = body->firstFrame->stub->rect.y0 + CWTableCellContent::FrameVMargin + body->lines[line].top -
                      body->lines[0].top;
            } else {
                top = wdraw::ParagraphTopOnPage(*body, field->m_nPos).value_or(-100000);
            }
            const std::u16string text = body->GetText();
            std::string words;
            for (int k = body->lines[line].start; k < int(text.size()) && text[size_t(k)] != u'\r'; ++k)
                if (text[size_t(k)] >= 32 && text[size_t(k)] < 128)
                    words += char(text[size_t(k)]);
            out[words] = std::lround(placed->get_rect(holder->GetContext()).y0 - top);
        } else if (field->m_nKind == GField::Table) {
            CTable* table = static_cast<GFieldTable*>(field)->m_pTable;
            for (int r = 0; table && r < table->GetRowCount(); ++r)
                for (CTableItem* item : table->GetRow(r)->m_items)
                    if (item && item->m_nKind == CTableItem::RealCell)
                        if (CTableCellContent* content = static_cast<CTableItemCell*>(item)->GetContent())
                            BelowParagraphs(content->GetBody(), out, depth + 1);
        }
    }
}

// Objects placed from their paragraph or line stand that far below the paragraph as it is drawn,
// in a table's cell as in the body: the cell's paragraph gets its place only once the table is
// laid out, after the import placed them (so they stood as far below the page's top).
TEST_F(DocxShapes, ObjectsInACellStandBelowTheirParagraph)
{
    auto vml = [&](const std::string& base) {
        return "<w:r><w:pict><v:line xmlns:v=\"" + kV + "\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
               "from=\"100pt,40pt\" to=\"300pt,40pt\" o:allowincell=\"f\" style=\"position:absolute;"
               "mso-position-horizontal-relative:text;mso-position-vertical-relative:" + base + "\"/></w:pict></w:r>";
    };
    auto wps = [&](const std::string& base) {
        return "<w:r><w:drawing " + kWpsNs + "><wp:anchor simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" "
               "locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
               "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"margin\"><wp:posOffset>3000000"
               "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"" + base + "\"><wp:posOffset>508000"
               "</wp:posOffset></wp:positionV><wp:extent cx=\"914400\" cy=\"228600\"/><wp:wrapNone/>"
               "<wp:docPr id=\"1\" name=\"s\"/><a:graphic><a:graphicData "
               "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:cNvSpPr/>" +
               Geometry("rect") + "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    };
    const std::string cases[][2] = {
        {"vml text", vml("text")}, {"vml line", vml("line")}, {"wps paragraph", wps("paragraph")}, {"wps line", wps("line")}};
    std::string rows, after;
    for (const auto& [name, object] : cases) {
        rows += "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" + Para(TextRun("left")) +
                "</w:tc><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" + Para(TextRun("first")) +
                Para(object + TextRun("cell " + name)) + "</w:tc></w:tr>";
        after += Para(object + TextRun("body " + name)) + Para(TextRun("gap")) + Para(TextRun("gap"));
    }
    const std::string body = Para(TextRun("one")) + Para(TextRun("two")) + Para(TextRun("three")) +
                             "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>" + rows +
                             "</w:tbl>" + after;
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    // Saved once drawn, they open again as far below their paragraphs (the offsets saved from
    // where the cell was drawn).
    const std::filesystem::path saved = dir / "cells.docx";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(PageRecords(*doc, 0).empty());
        std::map<std::string, long> below;
        BelowParagraphs(doc->GetMainBody(), below);
        // 40 pt: 141 (0.1 mm).
        std::string dump, expected;
        for (const auto& [name, object] : cases) {
            for (const std::string where : {"body ", "cell "}) {
                const auto it = below.find(where + name);
                dump += where + name + ": " + (it == below.end() ? "none" : std::to_string(it->second)) + "\n";
                expected += where + name + ": 141\n";
            }
        }
        EXPECT_EQ(dump, expected);
        if (round == 0) {
            DocxExporter exporter(doc.get(), saved.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
            doc = Open(saved);
            ASSERT_TRUE(doc);
        }
    }
}

// A VML line in the body keeps its ends, colour and weight through a save: it went out as a
// rectangle of no height, which did not open again.
TEST_F(DocxShapes, SavedLineOpensAgainBetweenItsEnds)
{
    const std::string line = "<w:r><w:pict><v:line xmlns:v=\"" + kV + "\" from=\"72pt,100pt\" to=\"216pt,150pt\" "
                             "strokecolor=\"#FF0000\" strokeweight=\"2pt\" style=\"position:absolute;"
                             "mso-position-horizontal-relative:page;mso-position-vertical-relative:page\"/></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Line") + line) + Para(TextRun("After the line.")), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path saved = dir / "line.docx";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Seen> seen = Shapes(doc.get());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, 20);
        // 72 pt is 254 (0.1 mm).
        EXPECT_NEAR(std::min(seen[0].rect.x0, seen[0].rect.x1), 254, 2);
        EXPECT_NEAR(std::max(seen[0].rect.x0, seen[0].rect.x1), 762, 2);
        EXPECT_NEAR(std::min(seen[0].rect.y0, seen[0].rect.y1), 352.8, 2);
        EXPECT_NEAR(std::max(seen[0].rect.y0, seen[0].rect.y1), 529.2, 2);
        EXPECT_EQ(seen[0].lineColour, 0x0000FF);
        EXPECT_NEAR(seen[0].lineWidth, 2, 0.01);
        if (round == 0) {
            DocxExporter exporter(doc.get(), saved.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
            doc = Open(saved);
            ASSERT_TRUE(doc);
        }
    }
}

// A file that gives its shapes only as wps markup opens as one giving their VML does: shapes of
// their preset with their text, turn and text anchor; a shape marked as a text box, and one
// holding a table, become frames; a connector becomes a line between its ends.
TEST_F(DocxShapes, NewerShapeMarkupAloneOpensAsItsVmlDoes)
{
    const std::string table = "<w:tbl><w:tr><w:tc>" + Para(TextRun("cell")) + "</w:tc></w:tr></w:tbl>";
    const std::string body =
        Para(TextRun("Newer shapes") +
             Wps(1, 1, 1.5, 0.75,
                 "<wps:cNvSpPr/>" + Geometry("ellipse", "<a:solidFill><a:srgbClr val=\"FFCC00\"/></a:solidFill>") +
                     WpsBox(Para(TextRun("Oval ") + TextRun("words", true)), "ctr")) +
             Wps(3, 1, 1.5, 0.75,
                 "<wps:cNvSpPr/>" + Geometry("triangle") +
                     "<wps:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr>"
                     "</a:lnRef><a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef></wps:style>" +
                     WpsBox(Para(TextRun("Triangle")), "b")) +
             Wps(5, 1, 1.5, 0.75,
                 "<wps:cNvSpPr/><wps:spPr><a:xfrm rot=\"1800000\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/>"
                 "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                 "</a:solidFill></wps:spPr><wps:bodyPr/>") +
             Wps(1, 3, 2, 0.5,
                 "<wps:cNvSpPr txBox=\"1\"/>" + Geometry("rect", "<a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill>") +
                     WpsBox(Para(TextRun("Text box")))) +
             Wps(4, 3, 2, 1, "<wps:cNvSpPr/>" + Geometry("roundRect") + WpsBox(Para(TextRun("Rounded")) + table)) +
             Wps(0.5, 5, 2, 1, "<wps:cNvCnPr/>" + Geometry("straightConnector1", "<a:ln w=\"12700\"/>") + "<wps:bodyPr/>")) +
        Para(TextRun("After."));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 5u);
    const struct {
        LONG type;
        std::u16string text;
        bool bold;
        double x0, y0, w, h;
        LONG valign;
        double degrees;
    } cases[] = {
        {20, u"", false, 127, 1270, 508, 254, 0, 0},
        {3, u"Oval words", true, 254, 254, 381, 190.5, 1, 0},
        {5, u"Triangle", false, 762, 254, 381, 190.5, 2, 0},
        // The rounded box holding a table, its text in a frame over it.
        {2, u"", false, 1016, 762, 508, 254, 0, 0},
        {1, u"", false, 1270, 254, 381, 190.5, 0, 30},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].type, cases[i].type);
        std::u16string text = shapes[i].text;
        while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
            text.pop_back();
        EXPECT_EQ(text, cases[i].text);
        EXPECT_EQ(shapes[i].bold, cases[i].bold);
        EXPECT_NEAR(shapes[i].rect.x0, cases[i].x0, 3);
        EXPECT_NEAR(shapes[i].rect.y0, cases[i].y0, 3);
        EXPECT_NEAR(shapes[i].rect.x1 - shapes[i].rect.x0, cases[i].w, 3);
        EXPECT_NEAR(shapes[i].rect.y1 - shapes[i].rect.y0, cases[i].h, 3);
        if (!text.empty()) {
            EXPECT_EQ(shapes[i].valign, cases[i].valign);
        }
        EXPECT_NEAR(shapes[i].angle, -cases[i].degrees * 3.14159265 / 180, 1e-4);
    }
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 2);
    EXPECT_EQ(main->anchoredFrames[0]->contentBody->GetText(), u"Text box\r\f");
    EXPECT_EQ(main->anchoredFrames[1]->contentBody->GetText(), u"Rounded\r\x01\r\f");
    EXPECT_NE(main->anchoredFrames[1]->contentBody->GetTableFieldAt(8), nullptr);
    EXPECT_EQ(MainText(doc.get()).find(u"Oval"), std::u16string::npos);
    EXPECT_NE(MainText(doc.get()).find(u"After."), std::u16string::npos);
}

// Damaged wps markup places nothing and loses none of the text around it: no extent, a box past
// any page, a group without its coordinate space; a shape with unreadable colours, line width
// and text content in the wrong namespace is a plain shape.
TEST_F(DocxShapes, DamagedNewerShapesPlaceNothing)
{
    const std::string noExtent =
        "<w:r><w:drawing " + kWpsNs + "><wp:inline><wp:docPr id=\"1\" name=\"s\"/><a:graphic><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>" + Geometry("ellipse") +
        "</wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    const std::string group =
        "<w:r><w:drawing " + kWpsNs + " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
        "<wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"g\"/><a:graphic><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:wgp><wpg:grpSpPr/><wps:wsp>" +
        Geometry("ellipse") + "</wps:wsp></wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    const std::string body =
        Para(TextRun("Before") + noExtent + Wps(1, 1, 9000, 1, Geometry("ellipse")) + group +
             Wps(1, 1, 1, 1,
                 Geometry("rect", "<a:solidFill><a:sysClr val=\"window\" lastClr=\"zz\u00e9zzz\"/></a:solidFill>"
                                  "<a:ln w=\"-5\"><a:solidFill><a:srgbClr val=\"12345\"/></a:solidFill></a:ln>") +
                     "<wps:txbx><x:txbxContent xmlns:x=\"urn:other\"><w:p/></x:txbxContent></wps:txbx>") +
             TextRun(" after"));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    // Only the rectangle with unreadable text content is placed, as a plain shape.
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].type, 1);
    EXPECT_EQ(doc->GetMainBody()->anchoredFrames.GetCount(), 0);
    const std::u16string text = MainText(doc.get());
    EXPECT_EQ(text.rfind(u"Before", 0), 0u);
    EXPECT_NE(text.find(u" after"), std::u16string::npos);
}

// Text art (a watermark's text path) opens as text art: its words in the path's face, drawn as
// outlines in the shape's fill colour over the box, and stays text art when saved. It stood as
// plain words in a box, neither stretched to the box nor kept as art.
TEST_F(DocxShapes, TextArtOpensAndSavesAsTextArt)
{
    const std::string art =
        "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" id=\"PowerPlusWaterMarkObject\" type=\"#_x0000_t136\" "
        "style=\"position:absolute;margin-left:0;margin-top:0;width:400pt;height:100pt;rotation:315;"
        "mso-position-horizontal:center;mso-position-horizontal-relative:margin;mso-position-vertical:center;"
        "mso-position-vertical-relative:margin\" fillcolor=\"silver\" stroked=\"f\"><v:fill opacity=\".5\"/>"
        "<v:textpath style=\"font-family:&quot;Liberation Sans&quot;;font-size:1pt;font-weight:bold\" "
        "string=\"DRAFT\"/></v:shape></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Watermarked text") + art), {}, {}});
    auto expectDraft = [](const Seen& art) {
        EXPECT_EQ(art.kind, 4);
        EXPECT_EQ(art.type, 136);
        EXPECT_EQ(art.art, u"DRAFT");
        EXPECT_EQ(art.face, u"Liberation Sans");
        EXPECT_EQ(art.fillColour, 0xC0C0C0);
        EXPECT_FALSE(art.lineOn);
    };
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 1u);
    expectDraft(shapes[0]);
    // Turned 315 degrees clockwise: 45 counter-clockwise, within one turn.
    EXPECT_NEAR(std::remainder(double(shapes[0].angle), 2 * 3.14159265358979), 45 * 3.14159265 / 180, 1e-4);
    // Saved and opened again, the same text art (it was left out of the file).
    const std::filesystem::path out = dir / "art.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetMainBody()->anchoredFrames.GetCount(), 0);
    const std::vector<Seen> reopened = Shapes(again.get());
    ASSERT_EQ(reopened.size(), 1u);
    expectDraft(reopened[0]);
    if (Have("test -x /usr/bin/unzip")) {
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        std::smatch textpath;
        ASSERT_TRUE(std::regex_search(xml, textpath, std::regex("<v:textpath [^>]*/>"))) << xml;
        EXPECT_NE(textpath.str().find("string=\"DRAFT\""), std::string::npos) << textpath.str();
        EXPECT_NE(textpath.str().find("on=\"t"), std::string::npos) << textpath.str();
        EXPECT_NE(textpath.str().find("Liberation Sans"), std::string::npos) << textpath.str();
        EXPECT_NE(xml.find("type=\"#_x0000_t136\""), std::string::npos);
    }
    if (!Have("test -x /usr/bin/pdftotext && test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        return;
    const std::filesystem::path pdf = dir / "art.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string words = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(words.find("Watermarked text"), std::string::npos) << words;
    // The letters are silver; the box (about 7,000 pixels of the page at 30 dpi) is not filled.
    Output("/usr/bin/pdftoppm -r 30 -png -singlefile '" + pdf.string() + "' '" + (dir / "art").string() + "'");
    std::istringstream read(Output(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
        "print(sum(1 for q in p.getdata() if all(abs(c - 192) < 30 for c in q)))\" '" + (dir / "art.png").string() + "'"));
    int silver = 0;
    ASSERT_TRUE(read >> silver);
    EXPECT_GT(silver, 100);
    EXPECT_LT(silver, 4000);
}

// Plain text art stretches its words over its shape, whatever their length: the printed letters
// span the box's width and most of its height. Printed as words sized to fit, short words filled
// a small part of a wide box and long ones a fraction of its height.
TEST_F(DocxShapes, TextArtFitsItsWordsToItsBox)
{
    if (!Have("test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3 PIL is missing";
    const struct {
        std::u16string words;
        double width, height; // points
    } cases[] = {
        {u"My Text Here", 148.5, 28.5},
        {u"\u041c\u043e\u0439 \u0442\u0435\u043a\u0441\u0442 \u0437\u0434\u0435\u0441\u044c", 187.5, 28.5},
        {u"WWWWWWWWWWWW", 100, 40},
        {u"iiii", 300, 30},
    };
    for (const auto& c : cases) {
        std::string utf8;
        for (char16_t ch : c.words)
            utf8 += ch < 0x80 ? std::string(1, char(ch))
                              : std::string{char(0xC0 | (ch >> 6)), char(0x80 | (ch & 0x3F))};
        SCOPED_TRACE(utf8);
        const std::string art = "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" type=\"#_x0000_t136\" style=\"width:" +
                                std::to_string(c.width) + "pt;height:" + std::to_string(c.height) +
                                "pt\" fillcolor=\"red\" stroked=\"f\"><v:textpath style=\"font-family:&quot;Liberation "
                                "Sans&quot;;font-size:20pt\" fitpath=\"t\" string=\"" + utf8 + "\"/></v:shape></w:pict></w:r>";
        Doc doc = OpenParts({Para(TextRun("Art") + art), {}, {}});
        ASSERT_TRUE(doc);
        const std::vector<Seen> shapes = Shapes(doc.get());
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].art, c.words);
        // 72 dots an inch: a pixel a point. The red letters' extent.
        const std::filesystem::path pdf = dir / "fit.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        Output("/usr/bin/pdftoppm -r 72 -f 1 -l 1 -png -singlefile '" + pdf.string() + "' '" + (dir / "fit").string() + "'");
        std::istringstream read(Output(
            "/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
            "w, h = p.size; d = p.load(); pts = [(x, y) for y in range(h) for x in range(w) "
            "if d[x, y][0] > 200 and d[x, y][1] < 120 and d[x, y][2] < 120]; "
            "print(max(x for x, y in pts) - min(x for x, y in pts) + 1, max(y for x, y in pts) - min(y for x, y in pts) + 1) "
            "if pts else print(0, 0)\" '" + (dir / "fit.png").string() + "'"));
        int wide = 0, high = 0;
        ASSERT_TRUE(read >> wide >> high);
        EXPECT_GE(wide, 0.9 * c.width);
        EXPECT_LE(wide, c.width + 2);
        EXPECT_GE(high, 0.7 * c.height);
        EXPECT_LE(high, c.height + 2);
    }
}

// A drawing canvas opens as its members, each at its offset from the canvas's corner; a group on
// the canvas as its members in the group's place.
TEST_F(DocxShapes, ADrawingCanvasOpensAsItsMembers)
{
    auto member = [](double x, double y, const std::string& prst) {
        auto emu = [](double inches) { return std::to_string(std::llround(inches * 914400)); };
        return "<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" +
               emu(1) + "\" cy=\"" + emu(0.5) + "\"/></a:xfrm><a:prstGeom prst=\"" + prst +
               "\"><a:avLst/></a:prstGeom></wps:spPr><wps:bodyPr/></wps:wsp>";
    };
    const std::string canvas =
        "<w:r><w:drawing " + kWpsNs + " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
        "xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wp:anchor simplePos=\"0\" "
        "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" "
        "y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionH><wp:positionV "
        "relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionV><wp:extent cx=\"4572000\" "
        "cy=\"2743200\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"Canvas\"/><a:graphic><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"><wpc:wpc><wpc:bg/><wpc:whole/>" +
        member(0.5, 0.5, "ellipse") +
        "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"1828800\" y=\"914400\"/><a:ext cx=\"1828800\" "
        "cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"3657600\" cy=\"1828800\"/></a:xfrm></wpg:grpSpPr>" +
        member(0, 0, "triangle") + "</wpg:wgp></wpc:wpc></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    Doc doc = OpenParts({Para(TextRun("Canvas") + canvas), {}, {}});
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    // The ellipse 1.5 in from the page's edges, 1 by 0.5 in; the triangle at the group's place
    // (3 in, 2 in), halved by the group's scale.
    EXPECT_EQ(shapes[0].type, 3);
    EXPECT_NEAR(shapes[0].rect.x0, 381, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 381, 3);
    EXPECT_NEAR(shapes[0].rect.x1 - shapes[0].rect.x0, 254, 3);
    EXPECT_EQ(shapes[1].type, 5);
    EXPECT_NEAR(shapes[1].rect.x0, 762, 3);
    EXPECT_NEAR(shapes[1].rect.y0, 508, 3);
    EXPECT_NEAR(shapes[1].rect.x1 - shapes[1].rect.x0, 127, 3);
}

// A shape placed by alignment stands where its alignment puts it, in both markups: centred on
// the page, at the right margin.
TEST_F(DocxShapes, AlignedShapesStandWhereTheirAlignmentPutsThem)
{
    const std::string aligned =
        "<w:r><w:drawing " + kWpsNs + "><wp:anchor simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" "
        "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\">"
        "<wp:align>center</wp:align></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>914400"
        "</wp:posOffset></wp:positionV><wp:extent cx=\"1828800\" cy=\"914400\"/><wp:wrapNone/><wp:docPr id=\"1\" "
        "name=\"s\"/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
        "<wps:wsp><wps:cNvSpPr/>" + Geometry("ellipse") + "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
        "</w:drawing></w:r>";
    const std::string vml = "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"red\" style=\"position:absolute;"
                            "mso-position-horizontal:right;mso-position-horizontal-relative:margin;"
                            "mso-position-vertical-relative:page;margin-top:144pt;width:72pt;height:36pt\"/></w:pict></w:r>";
    const std::string body = Para(TextRun("Aligned") + aligned + vml) +
                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                             "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    Doc doc = OpenParts({body, {}, {}});
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    // A4 is 2100 wide: the 508-wide ellipse from 796; the 254-wide box ends at the right margin
    // (2100 - 254).
    EXPECT_EQ(shapes[0].type, 3);
    EXPECT_NEAR(shapes[0].rect.x0, 796, 3);
    EXPECT_EQ(shapes[1].type, 1);
    EXPECT_NEAR(shapes[1].rect.x1, 1846, 3);
}

// LibreOffice's shapes and groups with their VML fallback taken away open with the same shapes,
// places and words as with it.
TEST_F(DocxShapes, LibreOfficeShapesWithoutTheirFallbackOpenAlike)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    for (const char* name : {"shape", "group"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path docx = Convert(dir / (std::string(name) + ".fodt"), "docx:MS Word 2007 XML", dir);
        ASSERT_TRUE(std::filesystem::exists(docx));
        const std::filesystem::path bare = dir / (std::string(name) + "-wps.docx");
        ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + docx.string() + "' '" +
                         bare.string() + "'"));
        Doc withFallback = Open(docx);
        Doc alone = Open(bare);
        const std::vector<Seen> expected = Shapes(withFallback.get()), got = Shapes(alone.get());
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].type, expected[i].type);
            EXPECT_EQ(got[i].text, expected[i].text);
            EXPECT_EQ(got[i].bold, expected[i].bold);
            EXPECT_NEAR(got[i].rect.x0, expected[i].rect.x0, 2);
            EXPECT_NEAR(got[i].rect.y0, expected[i].rect.y0, 2);
            EXPECT_NEAR(got[i].rect.x1, expected[i].rect.x1, 2);
            EXPECT_NEAR(got[i].rect.y1, expected[i].rect.y1, 2);
        }
        EXPECT_EQ(MainText(alone.get()), MainText(withFallback.get()));
    }
}

// LibreOffice names VML shape types without their "#" and gives no alignment to paragraphs that
// have none: its arrow and hexagon open as those shapes, and the text host reads their
// paragraphs as aligned in the file, left where it names none (the host alone centres them).
TEST_F(DocxShapes, ALibreOfficeArrowAndHexagonOpenWithTheirParagraphsAligned)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "kinds.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].type, 13);
    EXPECT_EQ(shapes[1].type, 9);
    // Their 0.05 cm lines, written as a bare weight in EMU.
    EXPECT_NEAR(shapes[0].lineWidth, 1.39, 0.02);
    EXPECT_NEAR(shapes[1].lineWidth, 1.39, 0.02);
    TPtr<rtf::I_helper> helper = rtf::create_helper(ctx::c_ctx::local());
    ASSERT_TRUE(helper);
    struct ParaRun {
        LONG start, end;
        PARAFORMAT2 pf;
    };
    static_assert(sizeof(ParaRun) == rtf::para_run_size);
    const struct {
        size_t shape;
        std::u16string_view words;
        WORD align;
    } cases[] = {{0, u"Plain words", PFA_LEFT}, {0, u"Centred words", PFA_CENTER}, {1, u"Right words", PFA_RIGHT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.words.begin(), c.words.end()));
        const std::string& rich = shapes[c.shape].rich;
        smart_pointer<arg::I_buff> buffer(arg::create_buff(nullptr, UINT32(rich.size() + 1), true));
        std::memcpy(buffer->data(), rich.c_str(), rich.size() + 1);
        helper->set_rtf(buffer.get());
        ASSERT_EQ(helper->last_result(), S_OK);
        smart_pointer<arg::I_buff> text = helper->get_text();
        ASSERT_TRUE(text && text->data());
        const std::u16string_view shown(static_cast<const char16_t*>(text->data()), text->size() / sizeof(char16_t));
        const size_t at = shown.find(c.words);
        ASSERT_NE(at, std::u16string_view::npos);
        ParaRun run{LONG(at), LONG(at + 1), {}};
        run.pf.cbSize = sizeof run.pf;
        ASSERT_EQ(helper->get_para_format_of(&run), S_OK);
        EXPECT_EQ(run.pf.wAlignment, c.align);
    }
}


} // namespace

// A text box holding a table among its paragraphs: the table stands in the frame as a table and
// the frame goes out as a text box holding both (framed paragraphs hold no table), at its place;
// it opens again alike, validates, python3-docx finds no table in the text's flow and
// LibreOffice prints the box's words.
TEST_F(DocxShapes, ATextBoxHoldingATableGoesOutAsATextBox)
{
    const std::string table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"1200\"/><w:gridCol w:w=\"1200\"/></w:tblGrid><w:tr>"
                              "<w:tc>" + Para(TextRun("cellone")) + "</w:tc><w:tc>" + Para(TextRun("celltwo")) +
                              "</w:tc></w:tr></w:tbl>";
    const std::string body =
        Para(TextRun("Before") +
             Vml("shape", "type=\"#_x0000_t202\"",
                 kPage + "margin-left:72pt;margin-top:216pt;width:180pt;height:108pt",
                 Para(TextRun("Boxed")) + table + Para(TextRun("Below")))) +
        Para(TextRun("After"));
    auto check = [](CWDocument* d) {
        CTextBody* main = d->GetMainBody();
        EXPECT_EQ(MainText(d), u"Before\rAfter\r\f");
        ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
        CFrame* frame = main->anchoredFrames[0];
        EXPECT_EQ(frame->hAnchor, 1); // the page
        EXPECT_EQ(frame->x, 254);
        EXPECT_EQ(frame->width, 635);
        CTextBody* box = frame->contentBody;
        EXPECT_EQ(box->GetText(), u"Boxed\r\x01\rBelow\r\f");
        GField* f = box->GetTableFieldAt(6);
        ASSERT_NE(f, nullptr);
        CTable* t = static_cast<GFieldTable*>(f)->m_pTable;
        ASSERT_EQ(t->m_rows.size(), 1u);
        ASSERT_EQ(t->GetRow(0)->m_items.size(), 2u);
        EXPECT_EQ(t->GetRow(0)->m_items[1]->GetCell()->GetContent()->GetBody()->GetText(), u"celltwo\r\f");
    };
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    check(doc.get());
    const std::filesystem::path out = dir / "boxed.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    check(again.get());
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    if (Have("test -x /usr/bin/unzip")) {
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_EQ(xml.find("<w:framePr"), std::string::npos);
        const size_t box = xml.find("<w:txbxContent>");
        ASSERT_NE(box, std::string::npos) << xml;
        EXPECT_GT(xml.find("<w:tbl>"), box);
        EXPECT_LT(xml.find("<w:tbl>"), xml.find("</w:txbxContent>"));
    }
    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        EXPECT_EQ(Output("/usr/bin/python3 -c \"import docx, sys; d = docx.Document(sys.argv[1]); "
                         "print(len(d.tables), [p.text for p in d.paragraphs])\" '" + out.string() + "'"),
                  "0 ['Before', 'After']\n");
    }
    if (Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftotext")) {
        // Printed by LibreOffice and by us.
        Output("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
               (dir / "lo-profile").string() + " --headless --convert-to pdf --outdir '" + (dir / "lo").string() +
               "' '" + out.string() + "' >/dev/null 2>&1");
        const std::filesystem::path ours = dir / "ours.pdf";
        ASSERT_TRUE(again->SavePdf(CString(ours.u16string().c_str())));
        for (const std::filesystem::path& pdf : {dir / "lo" / "boxed.pdf", ours}) {
            const std::string text = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
            for (const char* word : {"Before", "After", "Boxed", "cellone", "celltwo", "Below"})
                EXPECT_NE(text.find(word), std::string::npos) << pdf << ": " << word << "\n" << text;
        }
    }
}

// A shape's adjust values: VML's adj opens on the drawing (its apex moved to a quarter), goes out
// as adj and as the preset's guide of the newer markup, comes back (also from the newer markup
// alone), and LibreOffice reads the saved shape with the same modifier.
TEST_F(DocxShapes, AdjustValuesComeInAndGoOut)
{
    const std::string body =
        Para(TextRun("Adjusted") +
             Vml("shape", "type=\"#_x0000_t5\" adj=\"5400\" fillcolor=\"#ffcc00\"",
                 kPage + "margin-left:72pt;margin-top:144pt;width:108pt;height:72pt", Para(TextRun("Apex")))) +
        Para(TextRun("After"));
    auto apex = [](CWDocument* d) {
        std::vector<LONG_PTR> out;
        const ctx::c_ctx c = d->context;
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects()) {
                TPtr<I_the_object> object = query<I_the_object>(o);
                TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
                smart_pointer<I_attributes_wrapper> a = shape ? shape->get_extra_attributes() : nullptr;
                const attribute_found v = a ? a->find(327, true) : attribute_found{};
                out.push_back(v.missing ? -1 : v.value);
            }
        return out;
    };
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    EXPECT_EQ(apex(doc.get()), std::vector<LONG_PTR>{5400});
    const std::filesystem::path out = dir / "adjusted.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    if (Have("test -x /usr/bin/unzip")) {
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find("adj=\"5400\""), std::string::npos) << xml;
        EXPECT_NE(xml.find("<a:gd name=\"adj\" fmla=\"val 25000\"/>"), std::string::npos) << xml;
    }
    Doc again = Open(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(apex(again.get()), std::vector<LONG_PTR>{5400});
    // Given in the newer markup alone, the guide opens as the same adjust value.
    const std::filesystem::path bare = dir / "bare.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    Doc newer = Open(bare);
    ASSERT_TRUE(newer);
    EXPECT_EQ(apex(newer.get()), std::vector<LONG_PTR>{5400});
    if (Have("test -x /usr/bin/soffice")) {
        Output("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
               (dir / "lo-profile").string() + " --headless --convert-to fodt --outdir '" + (dir / "lo").string() +
               "' '" + out.string() + "' >/dev/null 2>&1");
        const std::string fodt = Slurp(dir / "lo" / "adjusted.fodt");
        // LibreOffice keeps the newer markup's guide: a quarter of the preset's 100000.
        EXPECT_NE(fodt.find("draw:modifiers=\"25000\""), std::string::npos) << fodt.substr(0, 400);
    }
    // Values out of range, empty and unreadable adj texts open and save.
    Doc odd = Open(std::filesystem::path(QV_SOURCE_ROOT) / "apps/qvwrite/docx/tests/data/fuzz/docx_import/shape_adjust.docx");
    ASSERT_TRUE(odd);
    EXPECT_EQ(apex(odd.get()).size(), 3u); // the text box is a frame
    DocxExporter saving(odd.get(), (dir / "odd.docx").u16string());
    EXPECT_TRUE(saving.Export()) << saving.Error();
}

// Whether the PDF's first page, drawn at one pixel a millimetre, is near the colour (0xRRGGBB) at
// each point (x, y in millimetres from the page's top-left corner); empty when it cannot be drawn.
std::string InkAt(const std::filesystem::path& pdf, const std::filesystem::path& work, long rgb,
                  const std::vector<std::pair<int, int>>& points)
{
    if (!Have("test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        return {};
    Output("/usr/bin/pdftoppm -r 25.4 -png -singlefile '" + pdf.string() + "' '" + (work / "ink").string() + "'");
    std::string list;
    for (const auto& [x, y] : points)
        list += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
    return Output("/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
                  "c = (" + std::to_string((rgb >> 16) & 255) + "," + std::to_string((rgb >> 8) & 255) + "," +
                  std::to_string(rgb & 255) + "); print(''.join('1' if all(abs(p.getpixel(q)[i] - c[i]) < 40 "
                  "for i in range(3)) else '0' for q in [" + list + "]))\" '" + (work / "ink.png").string() + "'");
}

// Freeforms (a VML shape drawn by a path of its own, as Word and LibreOffice write polygons and
// curves) open as curves along their path in the shape's coordinate space, with their fill,
// line and place; they went in as filled rectangles. Saved, a curve is a VML path again, which
// our import and LibreOffice draw alike. A path that draws nothing leaves the shape's box.
TEST_F(DocxShapes, VmlFreeformsOpenAsCurvesAlongTheirPathAndGoOut)
{
    auto freeform = [](const std::string& path, const std::string& at) {
        return "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" coordsize=\"6002,3002\" path=\"" + path +
               "\" fillcolor=\"#ffcc00\" strokecolor=\"blue\" style=\"" + kPage + at +
               "width:170.1pt;height:85.05pt\"/></w:pict></w:r>";
    };
    // A triangle 5 cm from the page's left edge and 8 cm from its top, 6 cm by 3 cm; a shape
    // whose path does not read, 12 cm from the left.
    const std::string body =
        Para(TextRun("Freeforms") + freeform("m0,3001l3001,0l6001,3001l0,3001xe", "margin-left:141.75pt;margin-top:226.8pt;") +
             freeform("q?", "margin-left:340.2pt;margin-top:226.8pt;"));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    // Curves on the page and in groups.
    auto curves = [](CWDocument* d) {
        int n = 0;
        std::function<void(const TPtr<I_base_object>&)> count = [&](const TPtr<I_base_object>& o) {
            if (TPtr<I_group> group = query<I_group>(o)) {
                std::unique_ptr<object_iterator> members(group->iterate());
                for (; members && !members->is_done(); members->next())
                    count(members->current());
            } else if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(d->context) == 3) {
                ++n;
            }
        };
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects())
                count(o);
        return n;
    };
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(curves(doc.get()), 1);
    EXPECT_NEAR(shapes[0].rect.x0, 500, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 800, 3);
    EXPECT_NEAR(shapes[0].rect.x1 - shapes[0].rect.x0, 600, 3);
    EXPECT_NEAR(shapes[0].rect.y1 - shapes[0].rect.y0, 300, 3);
    EXPECT_EQ(shapes[0].fillColour, 0x00CCFF);
    EXPECT_EQ(shapes[0].lineColour, 0xFF0000);
    EXPECT_EQ(shapes[1].type, 1);

    // Inside the triangle near its base; beside its apex (inside its box); inside the box whose
    // path did not read.
    const std::vector<std::pair<int, int>> probes = {{80, 105}, {55, 84}, {150, 95}};
    const std::filesystem::path pdf = dir / "free.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
    if (!ours.empty()) {
        EXPECT_EQ(ours, "101\n");
    }

    // The native file keeps the curve.
    const std::filesystem::path native = dir / "free.qzw";
    ASSERT_TRUE(doc->OnSaveDocument(CString(native.u16string().c_str())));
    {
        auto* copy = new CWDocument;
        ASSERT_TRUE(copy->OnOpenDocument(CString(native.u16string().c_str())));
        EXPECT_EQ(copy->unboundAnchors, 0);
        EXPECT_EQ(curves(copy), 1);
        copy->OnCloseDocument();
    }

    const std::filesystem::path out = dir / "free.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    Doc again = Open(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(curves(again.get()), 1);
    const std::vector<Seen> back = Shapes(again.get());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NEAR(back[0].rect.x0, shapes[0].rect.x0, 3);
    EXPECT_NEAR(back[0].rect.y1, shapes[0].rect.y1, 3);
    EXPECT_NEAR(back[0].rect.x1, shapes[0].rect.x1, 3);
    EXPECT_EQ(back[0].fillColour, 0x00CCFF);
    const std::filesystem::path again_pdf = dir / "again.pdf";
    ASSERT_TRUE(again->SavePdf(CString(again_pdf.u16string().c_str())));
    if (!ours.empty()) {
        EXPECT_EQ(InkAt(again_pdf, dir, 0xFFCC00, probes), "101\n");
    }
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path theirs = Convert(out, "pdf", dir / "lo");
        ASSERT_TRUE(std::filesystem::exists(theirs));
        if (!ours.empty()) {
            EXPECT_EQ(InkAt(theirs, dir, 0xFFCC00, probes), "101\n");
        }
    }
}

// LibreOffice's polygon (VML alone) and curve (a custom geometry with a VML fallback) open as
// curves, also from the custom geometry alone, and print where LibreOffice prints them.
TEST_F(DocxShapes, LibreOfficeFreeformsOpenAsCurvesAlsoFromTheirCustomGeometry)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_curve_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "curves.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    const std::filesystem::path bare = dir / "curves-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + docx.string() + "' '" +
                     bare.string() + "'"));
    // Inside the triangle near its base, beside its apex, inside the dome, beside its top.
    const std::vector<std::pair<int, int>> probes = {{80, 105}, {55, 84}, {150, 100}, {132, 82}};
    const std::filesystem::path lo = Convert(docx, "pdf", dir / "lo");
    const std::string theirs = InkAt(lo, dir, 0xFFCC00, probes);
    EXPECT_TRUE(theirs.empty() || theirs == "1010\n") << theirs;
    for (const std::filesystem::path& file : {docx, bare}) {
        SCOPED_TRACE(file.filename().string());
        Doc doc = Open(file);
        ASSERT_TRUE(doc);
        int curves = 0;
        for (auto& [key, group] : doc->pageGroups)
            for (auto& o : group->Objects())
                if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(doc->context) == 3)
                    ++curves;
        EXPECT_EQ(curves, 2);
        const std::vector<Seen> shapes = Shapes(doc.get());
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_NEAR(shapes[1].rect.x0, 1300, 3);
        EXPECT_NEAR(shapes[1].rect.x1 - shapes[1].rect.x0, 400, 3);
        EXPECT_EQ(shapes[1].fillColour, 0x00CCFF);
        const std::filesystem::path pdf = dir / (file.stem().string() + ".pdf");
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
        if (!theirs.empty()) {
            EXPECT_EQ(ours, theirs);
        }
    }
}

// A VML linear shade (v:fill of type gradient) opens as the drawing layer's shade between its two
// colours, printed as LibreOffice prints the file, and goes out as VML and as the newer markup's
// gradFill, which LibreOffice and our import read alike; it was shown in its first colour alone.
TEST_F(DocxShapes, VmlGradientFillsOpenAsShades)
{
    auto box = [](const std::string& at, const std::string& fill) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#ff0000\" stroked=\"f\" style=\"" + kPage + at +
               "width:113.4pt;height:113.4pt\"><v:fill " + fill + "/></v:rect></w:pict></w:r>";
    };
    // 4 cm squares 2 cm from the top: red to blue with angle 0, 90 and 180.
    const std::string body =
        Para(TextRun("Shades") + box("margin-left:56.7pt;margin-top:56.7pt;", "type=\"gradient\" color2=\"#0000ff\"") +
             box("margin-left:198.45pt;margin-top:56.7pt;", "type=\"gradient\" color2=\"#0000ff\" angle=\"90\"") +
             box("margin-left:340.2pt;margin-top:56.7pt;", "type=\"gradient\" color2=\"#0000ff\" angle=\"180\""));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    ASSERT_EQ(Shapes(doc.get()).size(), 3u);
    // Near each square's top, bottom, left and right edges.
    std::vector<std::pair<int, int>> probes;
    for (int x : {20, 70, 120})
        for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{20, 3}, {20, 37}, {3, 20}, {37, 20}})
            probes.emplace_back(x + dx, 20 + dy);
    // LibreOffice's print of the file is the reference; ours, saved and reopened, and LibreOffice's
    // of our saved file (which it reads from the newer markup) and of its VML alone match it.
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    const std::string theirs = InkAt(Convert(dir / "t.docx", "pdf", dir / "lo"), dir, 0xFF0000, probes);
    if (theirs.empty())
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    EXPECT_EQ(theirs, "0100" "0001" "1000\n");
    const std::filesystem::path out = dir / "shades.docx", bare = dir / "shades-vml.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    Doc again = Open(out);
    ASSERT_TRUE(again);
    // The VML alone: each compatibility block's fallback in its place.
    ASSERT_TRUE(Have("/usr/bin/unzip -q -o '" + out.string() + "' -d '" + (dir / "x").string() + "' && cd '" +
                     (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)"
                     "</mc:Fallback></mc:AlternateContent>', r'\\1', s, flags=re.S))\" && /usr/bin/zip -q -r '" +
                     bare.string() + "' ."));
    for (CWDocument* d : {doc.get(), again.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : "saved and opened again");
        const std::filesystem::path pdf = dir / "ours.pdf";
        ASSERT_TRUE(d->SavePdf(CString(pdf.u16string().c_str())));
        EXPECT_EQ(InkAt(pdf, dir, 0xFF0000, probes), theirs);
        EXPECT_EQ(InkAt(pdf, dir, 0x0000FF, probes), "1000" "0010" "0100\n");
    }
    for (const std::filesystem::path& file : {out, bare}) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(InkAt(Convert(file, "pdf", dir / "lo2"), dir, 0xFF0000, probes), theirs);
    }
    // The newer markup alone (its gradFill) opens with the same shades.
    const std::filesystem::path newer = dir / "shades-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + newer.string() + "'"));
    Doc alone = Open(newer);
    ASSERT_TRUE(alone);
    const std::filesystem::path pdf = dir / "newer.pdf";
    ASSERT_TRUE(alone->SavePdf(CString(pdf.u16string().c_str())));
    EXPECT_EQ(InkAt(pdf, dir, 0xFF0000, probes), theirs);
    EXPECT_EQ(InkAt(pdf, dir, 0x0000FF, probes), "1000" "0010" "0100\n");
}

// The fill type (384) and fill picture (390) of each drawing object, sorted by its left edge;
// -1 where the shape gives none.
std::vector<std::pair<long, long>> FillPictures(CWDocument* doc)
{
    std::vector<std::pair<double, std::pair<long, long>>> seen;
    const ctx::c_ctx c = doc->context;
    for (auto& [key, group] : doc->pageGroups)
        for (auto& o : group->Objects()) {
            TPtr<I_the_object> object = query<I_the_object>(o);
            TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
            smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr;
            auto value = [&](LONG id) {
                const attribute_found f = a ? a->find(id, false) : attribute_found{};
                return f.missing ? -1L : long(f.value);
            };
            TPtr<I_anchor> placed = query<I_anchor>(o);
            seen.push_back({placed ? placed->get_rect(c).x0 : 0, {value(384), value(390)}});
        }
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<long, long>> out;
    for (const auto& s : seen)
        out.push_back(s.second);
    return out;
}

// A shape filled with a picture (the newer markup's blipFill, VML's fill of type frame or tile)
// opens with the picture in the image pool as its fill, prints it stretched over the shape as
// LibreOffice prints it, and goes out as both forms with the picture in a media part: LibreOffice
// and our import read it back. It opened filled white (or in the shape's colour).
TEST_F(DocxShapes, PictureFillsComeInAndGoOut)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_fills_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path theirs = Convert(dir / "fills.fodt", "docx", dir / "lo");
    // LibreOffice's VML fallback of a picture fill is a picture; its choice is the shape itself.
    const std::filesystem::path newer = dir / "fills-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + theirs.string() + "' '" + newer.string() + "'"));
    // Their file as written (its choice is read for such a shape) and its choice alone.
    Doc as = Open(theirs);
    ASSERT_TRUE(as);
    std::vector<std::pair<long, long>> fills = FillPictures(as.get());
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].first, 3);
    EXPECT_GT(fills[0].second, 0);
    Doc doc = Open(newer);
    ASSERT_TRUE(doc);
    fills = FillPictures(doc.get());
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].first, 3);
    EXPECT_GT(fills[0].second, 0);
    // Green on the left of the shape, magenta on its right.
    const std::vector<std::pair<int, int>> probes = {{30, 50}, {70, 50}};
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string green = InkAt(pdf, dir, 0x00C800, probes);
    if (green.empty())
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    EXPECT_EQ(green, "10\n");
    EXPECT_EQ(InkAt(pdf, dir, 0xFF00FF, probes), "01\n");
    EXPECT_EQ(InkAt(Convert(theirs, "pdf", dir / "lo-pdf"), dir, 0x00C800, probes), "10\n");

    const std::filesystem::path out = dir / "ours.docx", bare = dir / "ours-vml.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("type=\"frame\""), std::string::npos);
    EXPECT_NE(xml.find("<a:blipFill"), std::string::npos);
    EXPECT_NE(xml.find("<a:stretch>"), std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/unzip -q -o '" + out.string() + "' -d '" + (dir / "x").string() + "' && cd '" +
                     (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)"
                     "</mc:Fallback></mc:AlternateContent>', r'\\1', s, flags=re.S))\" && /usr/bin/zip -q -r '" +
                     bare.string() + "' ."));
    // Reopened from either form, the picture is the fill again.
    for (const std::filesystem::path& file : {out, bare}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        fills = FillPictures(again.get());
        ASSERT_EQ(fills.size(), 3u);
        EXPECT_EQ(fills[0].first, 3);
        EXPECT_GT(fills[0].second, 0);
        const std::filesystem::path printed = dir / "again.pdf";
        ASSERT_TRUE(again->SavePdf(CString(printed.u16string().c_str())));
        EXPECT_EQ(InkAt(printed, dir, 0x00C800, probes), "10\n");
        EXPECT_EQ(InkAt(printed, dir, 0xFF00FF, probes), "01\n");
    }
    // LibreOffice shows our file with the picture as the shape's fill.
    const std::filesystem::path flat = Convert(out, "fodt", dir / "lo2");
    EXPECT_NE(Slurp(flat).find("draw:fill=\"bitmap\""), std::string::npos);
    const std::filesystem::path printed = Convert(out, "pdf", dir / "lo3");
    EXPECT_EQ(InkAt(printed, dir, 0x00C800, probes), "10\n");
    EXPECT_EQ(InkAt(printed, dir, 0xFF00FF, probes), "01\n");
}

// A radial shade (the newer markup's path gradFill, VML's gradientRadial) opens as the drawing
// layer's shade from a point, its first colour there and its last at the edge, and prints as
// LibreOffice prints it; LibreOffice's fallback gives the first colour alone, so its choice is
// read for such a shape. Saved, it goes out in both forms, which LibreOffice and our import read
// back. It showed its first colour alone.
TEST_F(DocxShapes, RadialShadesComeInAndGoOut)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_fills_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path theirs = Convert(dir / "fills.fodt", "docx", dir / "lo");
    // The second shape's middle, then near its corners.
    const std::vector<std::pair<int, int>> probes = {{130, 50}, {101, 31}, {159, 31}, {101, 69}, {159, 69}};
    const std::string blue = InkAt(Convert(theirs, "pdf", dir / "lo-pdf"), dir, 0x0000FF, probes);
    if (blue.empty())
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    ASSERT_EQ(blue, "10000\n");
    auto shade = [](CWDocument* d) {
        const std::vector<std::pair<long, long>> fills = FillPictures(d);
        return fills.size() == 3 ? fills[1].first : -1;
    };
    auto prints = [&](CWDocument* d) {
        const std::filesystem::path pdf = dir / "ours.pdf";
        if (!d->SavePdf(CString(pdf.u16string().c_str())))
            return std::string("no print");
        return InkAt(pdf, dir, 0x0000FF, probes) + InkAt(pdf, dir, 0xFF0000, probes);
    };
    Doc doc = Open(theirs);
    ASSERT_TRUE(doc);
    EXPECT_EQ(shade(doc.get()), 6);
    EXPECT_EQ(prints(doc.get()), "10000\n01111\n");

    const std::filesystem::path out = dir / "ours.docx", bare = dir / "ours-vml.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("type=\"gradientRadial\""), std::string::npos);
    EXPECT_NE(xml.find("<a:path path=\"rect\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/>"),
              std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/unzip -q -o '" + out.string() + "' -d '" + (dir / "x").string() + "' && cd '" +
                     (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)"
                     "</mc:Fallback></mc:AlternateContent>', r'\\1', s, flags=re.S))\" && /usr/bin/zip -q -r '" +
                     bare.string() + "' ."));
    for (const std::filesystem::path& file : {out, bare}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(shade(again.get()), 6);
        EXPECT_EQ(prints(again.get()), "10000\n01111\n");
    }
    const std::filesystem::path printed = Convert(out, "pdf", dir / "lo2");
    EXPECT_EQ(InkAt(printed, dir, 0x0000FF, probes) + InkAt(printed, dir, 0xFF0000, probes), "10000\n01111\n");
}

// A custom outline whose points and arcs name guides (its own, the adjust guides, the built-in
// w, h, wd2 ...) opens as a curve whose guides the drawing server's geometry builder evaluates,
// printed as LibreOffice prints it; it opened as a rectangle. Saved, the curve goes out as its
// path and comes back the same.
TEST_F(DocxShapes, CustomOutlinesNamingGuidesOpenAsCurves)
{
    // A triangle with its apex at a guide, and a half disc along an arc of guide radii.
    const std::string geometry =
        "<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 50000\"/></a:avLst><a:gdLst>"
        "<a:gd name=\"apex\" fmla=\"*/ w adj 100000\"/></a:gdLst><a:ahLst/><a:cxnLst/>"
        "<a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path><a:moveTo><a:pt x=\"l\" y=\"b\"/></a:moveTo>"
        "<a:lnTo><a:pt x=\"apex\" y=\"t\"/></a:lnTo><a:lnTo><a:pt x=\"r\" y=\"b\"/></a:lnTo><a:close/></a:path>"
        "</a:pathLst></a:custGeom>";
    const std::string disc =
        "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
        "<a:path><a:moveTo><a:pt x=\"l\" y=\"b\"/></a:moveTo><a:arcTo wR=\"wd2\" hR=\"h\" stAng=\"cd2\" swAng=\"cd2\"/>"
        "<a:close/></a:path></a:pathLst></a:custGeom>";
    auto shape = [](double x, const std::string& custom) {
        return Wps(x, 4, 2, 1,
                   "<wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>" +
                       custom + "<a:solidFill><a:srgbClr val=\"FFCC00\"/></a:solidFill><a:ln><a:noFill/></a:ln></wps:spPr><wps:bodyPr/>");
    };
    Doc doc = OpenParts({Para(TextRun("Guides") + shape(1, geometry) + shape(4, disc)), {}, {}});
    ASSERT_TRUE(doc);
    auto curves = [](CWDocument* d) {
        int n = 0;
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects())
                if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(d->context) == 3)
                    ++n;
        return n;
    };
    EXPECT_EQ(curves(doc.get()), 2);
    // Each box's top middle, its top left and right corners, its bottom middle.
    const std::vector<std::pair<int, int>> probes = {{51, 104}, {28, 104}, {74, 104}, {51, 125},
                                                     {127, 104}, {104, 104}, {150, 104}, {127, 125}};
    const std::filesystem::path pdf = dir / "guides.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
    if (ours.empty())
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    EXPECT_EQ(ours, "1001" "1001\n");
    if (Have("test -x /usr/bin/soffice")) {
        EXPECT_EQ(InkAt(Convert(dir / "t.docx", "pdf", dir / "lo"), dir, 0xFFCC00, probes), ours);
    }
    const std::filesystem::path out = dir / "guides.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    // Each curve goes out as VML's path and as the newer markup's custom geometry, read alike by
    // our import (from either) and LibreOffice (from the newer one).
    const std::filesystem::path newer = dir / "guides-wps.docx";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + newer.string() + "'"));
    for (const std::filesystem::path& file : {out, newer}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(curves(again.get()), 2);
        ASSERT_TRUE(again->SavePdf(CString(pdf.u16string().c_str())));
        EXPECT_EQ(InkAt(pdf, dir, 0xFFCC00, probes), ours);
    }
    if (Have("test -x /usr/bin/soffice")) {
        EXPECT_EQ(InkAt(Convert(out, "pdf", dir / "lo2"), dir, 0xFFCC00, probes), ours);
    }
}

// A linear shade of three stops whose ends share a colour (LibreOffice's axial shades) opens with
// the middle colour at its stop, as the drawing layer's focus, and prints as LibreOffice prints
// it; saved, the focus goes out as those three stops again. The middle stop was dropped, so the
// shade ran from end to end in one colour.
TEST_F(DocxShapes, MiddleStopsOfShadesAreKept)
{
    // Red at both ends, blue half and 30 % of the way from the left (the newer markup's angle 0).
    auto shade = [](double y, const char* middle) {
        return Wps(1, y, 4, 1,
                   "<wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"3657600\" cy=\"914400\"/></a:xfrm>"
                   "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/>"
                   "</a:gs><a:gs pos=\"" + std::string(middle) + "\"><a:srgbClr val=\"0000FF\"/></a:gs><a:gs pos=\"100000\">"
                   "<a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"0\"/></a:gradFill><a:ln><a:noFill/></a:ln>"
                   "</wps:spPr><wps:bodyPr/>");
    };
    Doc doc = OpenParts({Para(TextRun("Axial") + shade(4, "50000") + shade(6, "30000")), {}, {}});
    ASSERT_TRUE(doc);
    // Along each box's middle: near its left end, at its blue stop, near its right end.
    const std::vector<std::pair<int, int>> half = {{27, 114}, {76, 114}, {125, 114}};
    const std::vector<std::pair<int, int>> third = {{27, 165}, {55, 165}, {125, 165}};
    auto ink = [&](const std::filesystem::path& pdf, const std::vector<std::pair<int, int>>& probes) {
        return InkAt(pdf, dir, 0xFF0000, probes) + InkAt(pdf, dir, 0x0000FF, probes);
    };
    auto prints = [&](CWDocument* d) {
        const std::filesystem::path pdf = dir / "axial.pdf";
        if (!d->SavePdf(CString(pdf.u16string().c_str())))
            return std::string("no print");
        return ink(pdf, half) + ink(pdf, third);
    };
    const std::string ours = prints(doc.get());
    if (ours.find('1') == std::string::npos)
        GTEST_SKIP() << "/usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    EXPECT_EQ(ours, "101\n010\n" "101\n010\n");
    // LibreOffice draws three stops only as its axial shade, blue in the middle.
    if (Have("test -x /usr/bin/soffice")) {
        EXPECT_EQ(ink(Convert(dir / "t.docx", "pdf", dir / "lo"), half), "101\n010\n");
    }
    const std::filesystem::path out = dir / "axial.docx", newer = dir / "axial-wps.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"30000\"><a:srgbClr val=\"0000FF\"/>"
                       "</a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"FF0000\"/></a:gs>"),
              std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + newer.string() + "'"));
    for (const std::filesystem::path& file : {out, newer}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(prints(again.get()), ours);
    }
    if (Have("test -x /usr/bin/soffice")) {
        EXPECT_EQ(ink(Convert(out, "pdf", dir / "lo2"), half), "101\n010\n");
    }
}

// A picture's outer shadow (LibreOffice's, on the picture's shape properties) opens as the picture
// object's shadow with its colour, offset and opacity, and goes out on the picture again, which
// LibreOffice and our import read back. It was dropped.
TEST_F(DocxShapes, PictureShadowsComeInAndGoOut)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_fills_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path theirs = Convert(dir / "fills.fodt", "docx", dir / "lo");
    auto shadow = [](CWDocument* d) {
        const std::vector<Seen> seen = Shapes(d);
        return seen.size() == 3 ? seen[2] : Seen{};
    };
    Doc doc = Open(theirs);
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "ours.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    EXPECT_NE(Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml").find("<a:alpha val=\"50000\"/>"),
              std::string::npos);
    Doc again = Open(out);
    ASSERT_TRUE(again);
    for (CWDocument* d : {doc.get(), again.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : "saved and opened again");
        const Seen s = shadow(d);
        EXPECT_TRUE(s.shadow);
        EXPECT_EQ(s.shadowColour, 0x800000);
        EXPECT_NEAR(s.shadowOpacity, 0x8000, 1);
        // 3 mm each way, through LibreOffice's distance and direction.
        EXPECT_NEAR(s.shadowX, 8.5, 0.1);
        EXPECT_NEAR(s.shadowY, 8.5, 0.1);
    }
    const std::string flat = Slurp(Convert(out, "fodt", dir / "lo2"));
    EXPECT_NE(flat.find("draw:shadow=\"visible\""), std::string::npos);
    EXPECT_NE(flat.find("draw:shadow-color=\"#000080\""), std::string::npos);
    EXPECT_NE(flat.find("draw:shadow-opacity=\"50%\""), std::string::npos);
}

// A text box's text keeps the box's inset (VML's inset, else the newer body's insets, which
// LibreOffice gives on the choice alone), as the frame's distances: each pair's mean, in 0.1 mm.
// They were the framed paragraphs' defaults (3.6 and 1.8 mm), so a box LibreOffice gave no inset
// printed its text 5 pt lower and 10 pt further right than LibreOffice.
TEST_F(DocxShapes, TextBoxesKeepTheirInsets)
{
    auto vml = [](const std::string& inset, const std::string& word) {
        return "<w:r><w:pict><v:shape xmlns:v=\"" + kV + "\" type=\"#_x0000_t202\" style=\"" + kPage +
               "margin-left:72pt;margin-top:72pt;width:144pt;height:72pt\"><v:textbox" + inset + "><w:txbxContent>" +
               Para(TextRun(word)) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
    };
    auto wps = [](const std::string& body, const std::string& word) {
        return Wps(1, 1, 2, 1,
                   "<wps:cNvSpPr txBox=\"1\"/>" + Geometry("rect") + "<wps:txbx><w:txbxContent>" + Para(TextRun(word)) +
                       "</w:txbxContent></wps:txbx><wps:bodyPr" + body + "/>");
    };
    // LibreOffice's form: the insets on the choice, a fallback whose box names none.
    auto block = [&](const std::string& body, const std::string& word) {
        const std::string drawing = wps(body, "unused");
        return "<w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
               "<mc:Choice Requires=\"wps\">" + drawing.substr(5, drawing.size() - 11) + "</mc:Choice><mc:Fallback>" +
               vml("", word).substr(5, vml("", word).size() - 11) + "</mc:Fallback></mc:AlternateContent></w:r>";
    };
    const struct {
        std::string run;
        std::u16string text;
        INT h, v;
    } cases[] = {
        {vml("", "Default"), u"Default", 25, 13},
        {vml(" inset=\"0,0,0,0\"", "Zero"), u"Zero", 0, 0},
        {vml(" inset=\"36pt, 18pt,18pt,0\"", "Uneven"), u"Uneven", 95, 32},
        {vml(" inset=\"0.2in\"", "Left"), u"Left", 38, 13},
        {vml(" inset=\"x,-1pt,,9999pt\"", "Damaged"), u"Damaged", 25, 260},
        {wps(" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"", "NewerZero"), u"NewerZero", 0, 0},
        {wps(" tIns=\"91440\"", "NewerTop"), u"NewerTop", 25, 19},
        {block(" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"", "Chosen"), u"Chosen", 0, 0},
        {block("", "ChosenDefault"), u"ChosenDefault", 25, 13},
    };
    std::string runs;
    for (const auto& c : cases)
        runs += c.run;
    Doc doc = OpenParts({Para(TextRun("Boxes") + runs), {}, {}});
    ASSERT_TRUE(doc);
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), INT(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CFrame* frame = main->anchoredFrames[INT(i)];
        EXPECT_EQ(frame->contentBody->GetText(), cases[i].text + u"\r\f");
        EXPECT_EQ(frame->hPadding, cases[i].h);
        EXPECT_EQ(frame->vPadding, cases[i].v);
    }
    // Saved, each box names its distances as its inset and opens with them again.
    const std::filesystem::path out = dir / "insets.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    CTextBody* reopened = again->GetMainBody();
    ASSERT_EQ(reopened->anchoredFrames.GetCount(), INT(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(reopened->anchoredFrames[INT(i)]->hPadding, cases[i].h, 1);
        EXPECT_NEAR(reopened->anchoredFrames[INT(i)]->vPadding, cases[i].v, 1);
    }
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
}

// LibreOffice's text frame without padding: its text prints where LibreOffice prints it, measured
// from the paragraph before it (the two programs' fonts differ a little in height), within the
// model's least distance of 0.4 mm.
TEST_F(DocxShapes, ALibreOfficeTextBoxPrintsItsTextWhereLibreOfficeDoes)
{
    if (!Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftotext"))
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/pdftotext is missing";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_shape_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path docx = Convert(dir / "textbox.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetMainBody()->anchoredFrames.GetCount(), 1);
    EXPECT_EQ(doc->GetMainBody()->anchoredFrames[0]->hPadding, 0);
    EXPECT_EQ(doc->GetMainBody()->anchoredFrames[0]->vPadding, 0);
    const std::filesystem::path ours = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(ours.u16string().c_str())));
    const std::filesystem::path theirs = Convert(docx, "pdf", dir / "lo");
    // The top left corner of a word's box on the first page, in points.
    auto corner = [&](const std::filesystem::path& pdf, const std::string& word) {
        const std::string boxes = Output("/usr/bin/pdftotext -bbox -l 1 '" + pdf.string() + "' -");
        const size_t end = boxes.find(">" + word + "</word>");
        const size_t start = end == std::string::npos ? std::string::npos : boxes.rfind("<word ", end);
        std::pair<double, double> at{-1000, -1000};
        if (start != std::string::npos)
            std::sscanf(boxes.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\"", &at.first, &at.second);
        return at;
    };
    const auto ourBefore = corner(ours, "Before"), ourBoxed = corner(ours, "Boxed");
    const auto theirBefore = corner(theirs, "Before"), theirBoxed = corner(theirs, "Boxed");
    ASSERT_GT(theirBoxed.first, 0) << theirs;
    ASSERT_GT(ourBoxed.first, 0) << ours;
    // 5 cm from the page's edge; down from the first line.
    EXPECT_NEAR(ourBoxed.first, theirBoxed.first, 1.5);
    EXPECT_NEAR(ourBoxed.second - ourBefore.second, theirBoxed.second - theirBefore.second, 1.5);
}

// VML polylines and curves (Word's drawn lines and scribbles) open as curves through their points
// in their box, also as a group's members; they were left out. A polyline of one point draws
// nothing and places nothing. Printed, a polyline's sides stand where LibreOffice draws them.
TEST_F(DocxShapes, VmlPolylinesAndCurvesOpenAsCurves)
{
    const std::string v = "xmlns:v=\"" + kV + "\" fillcolor=\"#ffcc00\" strokecolor=\"blue\" ";
    // A triangle with its corners at (60, 80), (90, 110) and (30, 110) mm; a curve bulging down
    // from (120, 80) to (180, 80) mm; inside a group 100 units to the centimetre 10 cm down, a
    // square of 3 cm; a damaged polyline of one point; a square in points with a thick line.
    const std::string body = Para(
        TextRun("Freeforms") + "<w:r><w:pict><v:polyline " + v + "points=\"30mm,0,60mm,30mm 0,30mm,30mm,0\" style=\"" +
        kPage + "margin-left:30mm;margin-top:80mm\"/></w:pict></w:r>" + "<w:r><w:pict><v:curve " + v +
        "from=\"120mm,80mm\" control1=\"130mm,120mm\" control2=\"170mm,120mm\" to=\"180mm,80mm\" style=\"" + kPage +
        "\"/></w:pict></w:r>" + "<w:r><w:pict><v:group " + "xmlns:v=\"" + kV + "\" coordsize=\"1000,1000\" style=\"" +
        kPage + "margin-left:30mm;margin-top:150mm;width:10cm;height:10cm\"><v:polyline " + v +
        "points=\"0,0,300,0,300,300,0,300,0,0\" style=\"margin-left:100;margin-top:0\"/></v:group></w:pict></w:r>" +
        "<w:r><w:pict><v:polyline " + v + "points=\"10pt,10pt\" style=\"" + kPage + "\"/></w:pict></w:r>" +
        "<w:r><w:pict><v:polyline " + v + "strokeweight=\"6pt\" points=\"20pt,500pt,100pt,500pt,100pt,600pt,20pt,600pt,"
        "20pt,500pt\" style=\"" + kPage + "\"/></w:pict></w:r>");
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    auto curves = [](CWDocument* d) {
        int n = 0;
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects())
                if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(d->context) == 3)
                    ++n;
        return n;
    };
    EXPECT_EQ(curves(doc.get()), 4);
    // Saved, they are curves again.
    {
        const std::filesystem::path out = dir / "lines.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        Doc again = Open(out);
        ASSERT_TRUE(again);
        EXPECT_EQ(curves(again.get()), 4);
        EXPECT_EQ(Shapes(again.get()).size(), 4u);
    }
    std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 4u);
    std::sort(shapes.begin(), shapes.end(), [](const Seen& a, const Seen& b) {
        return std::pair(a.rect.y0, a.rect.x0) < std::pair(b.rect.y0, b.rect.x0);
    });
    const struct {
        double x0, y0, x1, y1;
    } boxes[] = {{300, 800, 900, 1100}, {1200, 800, 1800, 1200}, {400, 1500, 700, 1800}, {70.6, 1764, 352.8, 2116.7}};
    // Within 0.4 mm: the site places through whole twips and 0.1 mm.
    for (size_t i = 0; i < std::size(boxes); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shapes[i].rect.x0, boxes[i].x0, 4);
        EXPECT_NEAR(shapes[i].rect.y0, boxes[i].y0, 4);
        EXPECT_NEAR(shapes[i].rect.x1, boxes[i].x1, 4);
        EXPECT_NEAR(shapes[i].rect.y1, boxes[i].y1, 4);
        EXPECT_EQ(shapes[i].fillColour, 0x00CCFF);
        EXPECT_EQ(shapes[i].lineColour, 0xFF0000);
    }
    EXPECT_NEAR(shapes[3].lineWidth, 6, 0.01);
    EXPECT_NE(MainText(doc.get()).find(u"Freeforms"), std::u16string::npos);
    // Inside the triangle, beside its apex; inside the curve's bulge, above it near its ends
    // (inside the box of its controls); inside the square.
    const std::vector<std::pair<int, int>> probes = {{60, 100}, {40, 85}, {150, 100}, {125, 110}, {55, 165}, {21, 194}};
    const std::filesystem::path pdf = dir / "lines.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
    if (ours.empty())
        return;
    EXPECT_EQ(ours, "101011\n");
    // The thick square's top, right and left sides, where LibreOffice draws them too (it fills no
    // polyline); inside it.
    const std::vector<std::pair<int, int>> sides = {{21, 176}, {35, 194}, {7, 194}, {21, 194}};
    EXPECT_EQ(InkAt(pdf, dir, 0x0000FF, sides), "1110\n");
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path theirs = Convert(dir / "t.docx", "pdf", dir / "lo");
        ASSERT_TRUE(std::filesystem::exists(theirs));
        EXPECT_EQ(InkAt(theirs, dir, 0x0000FF, sides), "1110\n");
    }
}

// A VML arc is the stroke along the oval in its box from its start angle clockwise to its end
// angle, from 12 o'clock: 90 to 270 smiles (its bottom drawn, its top not), and its box is the
// stroke's; it was left out. An arc of no sweep places nothing. (LibreOffice draws no v:arc.)
TEST_F(DocxShapes, VmlArcsOpenAsCurvesAlongTheirOval)
{
    const std::string v = "xmlns:v=\"" + kV + "\" filled=\"f\" strokecolor=\"blue\" strokeweight=\"6pt\" ";
    const std::string body =
        Para(TextRun("Arcs") + "<w:r><w:pict><v:arc " + v + "startAngle=\"90\" endAngle=\"270\" style=\"" + kPage +
             "margin-left:30.5mm;margin-top:100.5mm;width:60mm;height:60mm\"/></w:pict></w:r><w:r><w:pict><v:arc " + v +
             "startAngle=\"45\" endAngle=\"45\" style=\"" + kPage +
             "margin-left:120mm;margin-top:100mm;width:60mm;height:60mm\"/></w:pict></w:r>");
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(shapes[0].rect.x0, 305, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 1305, 3);
    EXPECT_NEAR(shapes[0].rect.x1, 905, 3);
    EXPECT_NEAR(shapes[0].rect.y1, 1605, 3);
    // The oval's bottom, its left and right ends (just below them); its top; its centre.
    const std::vector<std::pair<int, int>> probes = {{60, 160}, {30, 132}, {90, 132}, {60, 100}, {60, 130}};
    const std::filesystem::path pdf = dir / "arcs.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0x0000FF, probes);
    if (!ours.empty()) {
        EXPECT_EQ(ours, "11100\n");
    }
}

// A custom outline drawing an arc (arcTo) opens as a curve along its ellipse: a dome 2 by 1 inches,
// from its base's left end half round through the top; it opened as a filled rectangle. Printed
// as LibreOffice prints the same file. An arc naming a guide still leaves the rectangle.
TEST_F(DocxShapes, CustomOutlinesWithArcsOpenAsCurves)
{
    auto dome = [](double x, const std::string& sweep) {
        return Wps(x, 4, 2, 1,
                   "<wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>"
                   "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/>"
                   "<a:pathLst><a:path w=\"200\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"100\"/></a:moveTo>"
                   "<a:arcTo wR=\"100\" hR=\"100\" stAng=\"10800000\" swAng=\"" + sweep + "\"/><a:close/></a:path>"
                   "</a:pathLst></a:custGeom><a:solidFill><a:srgbClr val=\"FFCC00\"/></a:solidFill><a:ln><a:noFill/></a:ln>"
                   "</wps:spPr><wps:bodyPr/>");
    };
    const std::string body = Para(TextRun("Domes") + dome(1, "10800000") + dome(4, "sw"));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    int curves = 0;
    for (auto& [key, group] : doc->pageGroups)
        for (auto& o : group->Objects())
            if (TPtr<I_the_object> object = query<I_the_object>(o); object && object->get_kind(doc->context) == 3)
                ++curves;
    // The second names a guide it does not define: the geometry builder draws its box's rectangle.
    EXPECT_EQ(curves, 2);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(shapes[0].rect.x0, 254, 3);
    EXPECT_NEAR(shapes[0].rect.y0, 1016, 3);
    EXPECT_NEAR(shapes[0].rect.x1, 762, 3);
    EXPECT_NEAR(shapes[0].rect.y1, 1270, 3);
    // Below the top's middle; the box's top left corner (outside the dome); near the base's left
    // end; the second dome's top left corner (its rectangle).
    const std::vector<std::pair<int, int>> probes = {{51, 104}, {28, 104}, {28, 125}, {104, 104}};
    const std::filesystem::path pdf = dir / "domes.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string ours = InkAt(pdf, dir, 0xFFCC00, probes);
    if (ours.empty())
        return;
    EXPECT_EQ(ours, "1011\n");
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path theirs = Convert(dir / "t.docx", "pdf", dir / "lo");
        ASSERT_TRUE(std::filesystem::exists(theirs));
        // LibreOffice leaves out the shape whose arc it cannot read.
        EXPECT_EQ(InkAt(theirs, dir, 0xFFCC00, {probes.begin(), probes.begin() + 3}), "101\n");
    }
}

// LibreOffice writes its bullets in its StarBats font, which no system has here: its bullet prints
// as a bullet (Symbol's, which the platform maps), not as a missing glyph.
TEST_F(DocxShapes, LibreOfficeBulletsPrintAsBullets)
{
    if (!Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftotext"))
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/pdftotext is missing";
    std::ofstream(dir / "bullets.fodt")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text><text:list>"
           "<text:list-item><text:p>item one</text:p></text:list-item><text:list-item><text:p>item two</text:p>"
           "</text:list-item></text:list></office:text></office:body></office:document>\n";
    const std::filesystem::path docx = Convert(dir / "bullets.fodt", "docx:MS Word 2007 XML", dir);
    ASSERT_TRUE(std::filesystem::exists(docx));
    Doc doc = Open(docx);
    ASSERT_TRUE(doc);
    const std::filesystem::path pdf = dir / "bullets.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::string words = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
    // U+2022 before each item, and no replacement character.
    EXPECT_NE(words.find("\xE2\x80\xA2"), std::string::npos) << words;
    EXPECT_EQ(words.find("\xEF\xBF\xBD"), std::string::npos) << words;
    EXPECT_NE(words.find("item one"), std::string::npos) << words;
}

// Pattern fills (the newer markup's pattFill, VML's fill of type pattern) open as the drawing
// layer's pattern fill: its index the preset's (a preset without one takes the pattern drawn
// alike: cross is the large grid), the foreground and background colours. They print as
// LibreOffice prints the file (the same share of foreground, the stripes the same way) and go out
// in both forms, the VML naming the preset and the pattern's picture; our import and LibreOffice
// read either back. They opened in their foreground colour (LibreOffice's fallback: unfilled).
// LibreOffice draws a pattern's set pixels as lines one device pixel wide, so the share of
// foreground is checked against the pattern's own bits, the stripes' way against LibreOffice.
TEST_F(DocxShapes, PatternFillsComeInAndGoOut)
{
    auto pattern = [](const std::string& prst, const std::string& fg, const std::string& bg) {
        return "<wps:cNvSpPr/>" +
               Geometry("rect", "<a:pattFill prst=\"" + prst + "\"><a:fgClr><a:srgbClr val=\"" + fg +
                                    "\"/></a:fgClr><a:bgClr><a:srgbClr val=\"" + bg + "\"/></a:bgClr></a:pattFill>"
                                    "<a:ln><a:noFill/></a:ln>") +
               "<wps:bodyPr/>";
    };
    const std::string body = Para(TextRun("Patterns") + Wps(1, 1, 1.5, 1, pattern("dkVert", "FF0000", "FFFF00")) +
                                  Wps(3, 1, 1.5, 1, pattern("ltHorz", "0000FF", "FFFFFF")) +
                                  Wps(5, 1, 1.5, 1, pattern("cross", "008000", "FFFFFF")) +
                                  Wps(1, 3, 1.5, 1, pattern("pct50", "000000", "FFFFFF")));
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<std::pair<long, long>> expected = {{1, 35}, {1, 1}, {1, 11}, {1, 15}};
    EXPECT_EQ(FillPictures(doc.get()), expected);
    const std::vector<Seen> shapes = Shapes(doc.get());
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].fillColour, 0x0000FF); // red, 0xBBGGRR
    // The boxes in points from the page's top left, each with its colours, and the share of set
    // bits in its pattern (dkVert 4 of 8 columns, ltHorz 2 of 8 rows, the large grid 15 of 64).
    const std::vector<std::string> boxes = {"72,72,108,72,ff0000,ffff00", "216,72,108,72,0000ff,ffffff",
                                            "360,72,108,72,008000,ffffff", "72,216,108,72,000000,ffffff"};
    const int bits[] = {50, 25, 23, 50};
    std::string list;
    for (const std::string& b : boxes)
        list += " " + b;
    auto look = [&](const std::filesystem::path& pdf) {
        return Output("/usr/bin/python3 '" + Script("pattern_look.py") + "' '" + pdf.string() + "'" + list + " 2>&1");
    };
    // Per box: our share of foreground (none when LibreOffice prints it: its lines), both colours
    // shown, and the stripes running the way LibreOffice's run: alike down (vertical), across
    // (horizontal), or neither.
    auto agree = [&](const std::string& printed, const std::string& theirs, bool ours) {
        std::istringstream a(printed), b(theirs);
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(boxes[i]);
            int fa = -1, da = -1, xa = -1, fb = -1, db = -1, xb = -1;
            a >> fa >> da >> xa;
            b >> fb >> db >> xb;
            ASSERT_GE(fb, 0) << theirs;
            ASSERT_GE(fa, 0) << printed;
            if (ours) {
                EXPECT_NEAR(fa, bits[i], 8) << printed;
            }
            EXPECT_GT(fa, 0) << printed;
            EXPECT_LT(fa, 100) << printed;
            auto way = [](int down, int across) { return down - across > 4 ? 'v' : across - down > 4 ? 'h' : 'x'; };
            EXPECT_EQ(way(da, xa), way(db, xb)) << printed << "\n" << theirs;
        }
    };
    if (!Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        GTEST_SKIP() << "/usr/bin/soffice, /usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    const std::string theirs = look(Convert(dir / "t.docx", "pdf", dir / "lo"));
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    agree(look(pdf), theirs, true);

    const std::filesystem::path out = dir / "ours.docx", bare = dir / "ours-vml.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("<a:pattFill prst=\"dkVert\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr><a:bgClr>"
                       "<a:srgbClr val=\"FFFF00\"/></a:bgClr></a:pattFill>"),
              std::string::npos);
    EXPECT_NE(xml.find("prst=\"lgGrid\""), std::string::npos); // the cross as the pattern it prints
    EXPECT_NE(xml.find("type=\"pattern\""), std::string::npos);
    EXPECT_NE(xml.find("o:title=\"dkVert\""), std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/unzip -q -o '" + out.string() + "' -d '" + (dir / "x").string() + "' && cd '" +
                     (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)"
                     "</mc:Fallback></mc:AlternateContent>', r'\\1', s, flags=re.S))\" && /usr/bin/zip -q -r '" +
                     bare.string() + "' ."));
    // Reopened from either form, and printed by LibreOffice from either, the patterns are the same.
    const std::vector<std::pair<long, long>> saved = {{1, 35}, {1, 1}, {1, 11}, {1, 15}};
    for (const std::filesystem::path& file : {out, bare}) {
        SCOPED_TRACE(file.filename().string());
        Doc again = Open(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(FillPictures(again.get()), saved);
        const std::filesystem::path printed = dir / "again.pdf";
        ASSERT_TRUE(again->SavePdf(CString(printed.u16string().c_str())));
        agree(look(printed), theirs, true);
        agree(look(Convert(file, "pdf", dir / "lo2")), theirs, false);
    }
    // A VML pattern that names no preset (Word names its patterns in words) takes its picture, into
    // the image pool, as the pattern; it prints the same.
    const std::filesystem::path nameless = dir / "nameless.docx";
    ASSERT_TRUE(Have("cd '" + (dir / "x").string() + "' && /usr/bin/python3 -c \"import re; p = 'word/document.xml'; "
                     "s = open(p).read(); open(p, 'w').write(re.sub(r' o:title=\\\"[^\\\"]*\\\"', '', s))\" && "
                     "/usr/bin/zip -q -r '" + nameless.string() + "' ."));
    Doc named = Open(nameless);
    ASSERT_TRUE(named);
    const std::vector<std::pair<long, long>> fills = FillPictures(named.get());
    ASSERT_EQ(fills.size(), 4u);
    for (const auto& [type, picture] : fills) {
        EXPECT_EQ(type, 1);
        EXPECT_GE(picture, 48); // a picture of the pool, not a pattern index
    }
    const std::filesystem::path printed = dir / "nameless.pdf";
    ASSERT_TRUE(named->SavePdf(CString(printed.u16string().c_str())));
    agree(look(printed), theirs, true);
    // Saved, such a pattern is its picture tiled in the newer markup, drawn there in its two
    // colours, and LibreOffice prints it so.
    const std::filesystem::path pictured = dir / "pictured.docx";
    DocxExporter again(named.get(), pictured.u16string());
    ASSERT_TRUE(again.Export()) << again.Error();
    EXPECT_EQ(DocumentSchemaFailures(pictured, dir), "");
    EXPECT_NE(Output("/usr/bin/unzip -p '" + pictured.string() + "' word/document.xml").find("<a:tile "), std::string::npos);
    agree(look(Convert(pictured, "pdf", dir / "lo3")), theirs, false);
}

// LibreOffice saves hatches as pattern fills in its choice (its fallback has no fill), so such a
// block is read from its choice: the vertical hatch is the preset vert, printed as the light
// vertical lines; the crossed one the large grid, the diagonal one wide upward diagonals. Their
// stripes run as in LibreOffice's print.
TEST_F(DocxShapes, LibreOfficeHatchesOpenAsPatterns)
{
    if (!Have("test -x /usr/bin/soffice && test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        GTEST_SKIP() << "/usr/bin/soffice, /usr/bin/pdftoppm or python3-pil (for /usr/bin/python3) is missing";
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("make_hatches_fodt.py") + "' '" + dir.string() + "'"));
    const std::filesystem::path theirs = Convert(dir / "hatches.fodt", "docx", dir / "lo");
    Doc doc = Open(theirs);
    ASSERT_TRUE(doc);
    const std::vector<std::pair<long, long>> expected = {{1, 3}, {1, 15}, {1, 42}};
    EXPECT_EQ(FillPictures(doc.get()), expected);
    const std::string boxes = " 28.35,85.04,141.7,113.4,ff0000,ffff00 198.4,85.04,141.7,113.4,0000ff,ffff00"
                              " 368.5,85.04,141.7,113.4,008000,ffff00";
    auto ways = [&](const std::filesystem::path& pdf) {
        std::istringstream in(Output("/usr/bin/python3 '" + Script("pattern_look.py") + "' '" + pdf.string() + "'" + boxes));
        std::string out;
        int share = 0, down = 0, across = 0;
        while (in >> share >> down >> across)
            out += share > 0 && share < 100 ? (down - across > 4 ? 'v' : across - down > 4 ? 'h' : 'x') : '-';
        return out;
    };
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    EXPECT_EQ(ways(Convert(theirs, "pdf", dir / "lo-pdf")), "vxx");
    EXPECT_EQ(ways(pdf), "vxx");
}

// A shadow's scale and skew (the newer markup's sx, sy, kx, ky; VML's shadow matrix) reach the
// drawing layer's attributes 521 to 524 (sx, the cosine of ky, the cosine of kx, sy) and go out in
// both forms; the reopened file, from either form, gives them again. The skew's sign is not kept
// (its cosine is). They were dropped.
TEST_F(DocxShapes, ShadowScaleAndSkewComeInAndGoOut)
{
    auto shadowed = [](const std::string& attributes) {
        return "<wps:cNvSpPr/>" +
               Geometry("rect", "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:effectLst><a:outerShdw "
                                "dist=\"38100\" dir=\"2700000\"" + attributes +
                                "><a:srgbClr val=\"000080\"/></a:outerShdw></a:effectLst>") +
               "<wps:bodyPr/>";
    };
    const double c30 = std::cos(30 * 3.14159265358979 / 180), c50 = std::cos(50 * 3.14159265358979 / 180);
    const struct {
        std::string shadow; // a wps shadow's attributes, or a VML rectangle's v:shadow matrix
        bool vml;
        std::array<double, 4> scale; // 521 to 524; -9 where not given
    } cases[] = {
        {" sx=\"90000\" sy=\"50000\"", false, {0.9, -9, -9, 0.5}},
        {" kx=\"1800000\" ky=\"-3000000\"", false, {-9, c50, c30, -9}},
        {" sx=\"150%\"", false, {1.5, -9, -9, -9}},
        {"", false, {-9, -9, -9, -9}},
        {"58982f,,,-0.5", true, {0.9, -9, -9, -0.5}},
    };
    std::string runs;
    for (size_t i = 0; i < std::size(cases); ++i)
        runs += cases[i].vml ? "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#00ff00\" style=\"" + kPage +
                                   "margin-left:" + std::to_string(36 + 100 * i) +
                                   "pt;margin-top:72pt;width:50pt;height:30pt\"><v:shadow on=\"t\" matrix=\"" +
                                   cases[i].shadow + "\"/></v:rect></w:pict></w:r>"
                             : Wps(0.5 + 1.4 * double(i), 1, 0.7, 0.4, shadowed(cases[i].shadow));
    Doc doc = OpenParts({Para(TextRun("Shadows") + runs), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "scaled.docx", bare = dir / "scaled-wps.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_NE(xml.find("sx=\"90000\" sy=\"50000\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("kx=\"1800000\" ky=\"3000000\""), std::string::npos);
    EXPECT_NE(xml.find("matrix=\"0.9,,,0.5\""), std::string::npos);
    ASSERT_TRUE(Have("/usr/bin/python3 '" + Script("strip_fallback.py") + "' '" + out.string() + "' '" + bare.string() + "'"));
    Doc again = Open(out), newer = Open(bare);
    ASSERT_TRUE(again);
    ASSERT_TRUE(newer);
    // LibreOffice reads them from the newer markup and writes them back there.
    if (Have("test -x /usr/bin/soffice")) {
        const std::string theirs = Output("/usr/bin/unzip -p '" + Convert(out, "docx", dir / "lo").string() +
                                          "' word/document.xml");
        EXPECT_NE(theirs.find("sx=\"90000\" sy=\"50000\""), std::string::npos);
        EXPECT_NE(theirs.find("kx=\"1800000\" ky=\"3000000\""), std::string::npos);
        EXPECT_NE(theirs.find("sx=\"150000\""), std::string::npos);
    }
    for (CWDocument* d : {doc.get(), again.get(), newer.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : d == again.get() ? "saved and opened again" : "newer markup alone");
        std::vector<std::pair<double, std::array<double, 4>>> seen;
        const ctx::c_ctx c = d->context;
        for (auto& [key, group] : d->pageGroups)
            for (auto& o : group->Objects()) {
                TPtr<I_the_object> object = query<I_the_object>(o);
                TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
                smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr;
                std::array<double, 4> scale{};
                for (int k = 0; k < 4; ++k) {
                    const attribute_found f = a ? a->find(521 + k, false) : attribute_found{};
                    const std::uint32_t bits = std::uint32_t(f.value);
                    float v = 0;
                    std::memcpy(&v, &bits, sizeof v);
                    scale[size_t(k)] = f.missing ? -9 : v;
                }
                TPtr<I_anchor> placed = query<I_anchor>(o);
                seen.push_back({placed ? placed->get_rect(c).x0 : 0, scale});
            }
        std::sort(seen.begin(), seen.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i)
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(seen[i].second[k], cases[i].scale[k], 1e-4) << cases[i].shadow << " side " << k;
    }
}

// A shadow's scale and skew print: the shape's outline scaled and sheared about its top left
// corner, then moved by the offset. LibreOffice prints the scale so (whatever the alignment) and
// prints no skew; a skew keeps no sign. They were kept and saved but not printed.
TEST_F(DocxShapes, ShadowScaleAndSkewPrint)
{
    if (!Have("test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    // One-inch red squares, their blue shadows 1.25 inch straight down (72 px an inch).
    auto shadowed = [](const std::string& attributes) {
        return "<wps:cNvSpPr/>" +
               Geometry("rect", "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln><a:noFill/></a:ln>"
                                "<a:effectLst><a:outerShdw dist=\"1143000\" dir=\"5400000\" rotWithShape=\"0\"" +
                                    attributes + "><a:srgbClr val=\"0000FF\"/></a:outerShdw></a:effectLst>") +
               "<wps:bodyPr/>";
    };
    const struct {
        const char* name;
        double x; // inches from the page's left edge
        std::string run;
        std::array<int, 4> shadow; // pixels at 72 dpi from the shape's top left corner
        bool peer;                 // LibreOffice prints the same
    } cases[] = {
        {"half", 0.25, Wps(0.25, 1, 1, 1, shadowed(" sx=\"50000\" sy=\"50000\" algn=\"tl\"")), {0, 90, 36, 126}, true},
        {"wider, lower", 2.25, Wps(2.25, 1, 1, 1, shadowed(" sx=\"150000\" sy=\"75000\"")), {0, 90, 108, 144}, true},
        {"VML's matrix", 4.25,
         "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" fillcolor=\"#ff0000\" stroked=\"f\" style=\"" + kPage +
             "margin-left:306pt;margin-top:72pt;width:72pt;height:72pt\"><v:shadow on=\"t\" color=\"#0000ff\" "
             "offset=\"0,90pt\" matrix=\"32768f,,,0.5\"/></v:rect></w:pict></w:r>",
         {0, 90, 36, 126}, false},
        // 45 degrees: the bottom edge moves right by the height.
        {"skewed", 6, Wps(6, 1, 1, 1, shadowed(" kx=\"2700000\"")), {0, 90, 144, 162}, false},
    };
    std::string runs;
    for (const auto& c : cases)
        runs += c.run;
    Doc doc = OpenParts({Para(TextRun("Shadows") + runs), {}, {}});
    ASSERT_TRUE(doc);
    auto blue = [](int r, int g, int b) { return r < 100 && g < 100 && b > 150; };
    auto check = [&](const std::filesystem::path& pdf, bool peer) {
        const PagePixels page = RenderFirstPage(pdf, 72, dir);
        ASSERT_GT(page.width, 0);
        for (const auto& c : cases) {
            if (peer && !c.peer)
                continue;
            const int x = int(std::lround(c.x * 72));
            // Each case's columns end before the next case's shape.
            const std::array<int, 4> box = page.Box(blue, x - 10, &c == &cases[std::size(cases) - 1] ? x + 160 : x + 120);
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(box[k], (k % 2 ? 72 : x) + c.shadow[k], 2) << c.name << (peer ? " (LibreOffice)" : "")
                                                                        << " side " << k;
        }
    };
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    check(pdf, false);
    // Saved and opened again, they print alike.
    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    const std::filesystem::path pdf2 = dir / "again.pdf";
    ASSERT_TRUE(again->SavePdf(CString(pdf2.u16string().c_str())));
    check(pdf2, false);
    if (Have("test -x /usr/bin/soffice"))
        check(Convert(dir / "t.docx", "pdf", dir / "lo"), true);
}

// A shape without a shadow of its own takes the outer shadow of the theme's effect style its
// effectRef names (index 0 none, past the list the last style), phClr standing for the
// reference's colour; an own effect list without a shadow keeps the style's, as LibreOffice shows
// it. Such shadows were dropped.
TEST_F(DocxShapes, ThemeShadowsComeThroughEffectReferences)
{
    const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
        "<a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/>"
        "</a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr "
        "val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/>"
        "</a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5>"
        "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink>"
        "<a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Arial\"/>"
        "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
        "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"m\"><a:fillStyleLst><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst><a:effectStyleLst>"
        "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst><a:outerShdw dist=\"25400\" dir=\"5400000\">"
        "<a:schemeClr val=\"accent2\"/></a:outerShdw></a:effectLst></a:effectStyle><a:effectStyle><a:effectLst><a:outerShdw "
        "blurRad=\"40000\" dist=\"38100\" dir=\"2700000\" sx=\"90000\" sy=\"90000\"><a:schemeClr val=\"phClr\"><a:alpha "
        "val=\"50000\"/></a:schemeClr></a:outerShdw></a:effectLst></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>"
        "<a:noFill/><a:noFill/><a:noFill/></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
    auto styled = [](int idx, const std::string& own = "") {
        return "<wps:cNvSpPr/>" + Geometry("rect", "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>" + own) +
               "<wps:style><a:lnRef idx=\"0\"><a:srgbClr val=\"000000\"/></a:lnRef><a:fillRef idx=\"0\"><a:srgbClr "
               "val=\"000000\"/></a:fillRef><a:effectRef idx=\"" + std::to_string(idx) + "\"><a:srgbClr val=\"FF0000\"/>"
               "</a:effectRef><a:fontRef idx=\"minor\"/></wps:style><wps:bodyPr/>";
    };
    const struct {
        std::string shape;
        bool on;
        long colour = -1; // 0xBBGGRR
        float x = 0, y = 0;
        long opacity = -1;
    } cases[] = {
        {styled(3), true, 0x0000FF, 2.1213f, 2.1213f, 0x8000},   // phClr: the reference's red, half opaque
        {styled(2), true, 0x4D50C0, 0, 2, -1},                   // the theme's accent2, 2 pt down
        {styled(9), true, 0x0000FF, 2.1213f, 2.1213f, 0x8000},   // past the list: the last style
        {styled(1), false},                                      // a style without a shadow
        {styled(0), false},                                      // index 0: none
        {styled(3, "<a:effectLst/>"), true, 0x0000FF, 2.1213f, 2.1213f, 0x8000}, // an own list without one
    };
    std::string runs;
    for (size_t i = 0; i < std::size(cases); ++i)
        runs += Wps(0.5 + 1.2 * double(i), 1, 0.7, 0.4, cases[i].shape);
    Doc doc = OpenParts(PackageParts{Para(TextRun("Theme shadows") + runs), {{"theme", theme}}, {}});
    ASSERT_TRUE(doc);
    const std::vector<Seen> seen = Shapes(doc.get());
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].shadow, cases[i].on);
        if (!cases[i].on)
            continue;
        EXPECT_EQ(seen[i].shadowColour, cases[i].colour);
        EXPECT_NEAR(seen[i].shadowX, cases[i].x, 0.01);
        EXPECT_NEAR(seen[i].shadowY, cases[i].y, 0.01);
        EXPECT_NEAR(seen[i].shadowOpacity, cases[i].opacity, cases[i].opacity < 0 ? 0 : 1);
    }
    // The style's scale comes along.
    const ctx::c_ctx c = doc->context;
    bool scaled = false;
    for (auto& [key, group] : doc->pageGroups)
        for (auto& o : group->Objects()) {
            TPtr<I_the_object> object = query<I_the_object>(o);
            TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
            smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr;
            const attribute_found f = a ? a->find(521, false) : attribute_found{};
            const std::uint32_t bits = std::uint32_t(f.value);
            float v = 0;
            std::memcpy(&v, &bits, sizeof v);
            scaled = scaled || (!f.missing && std::fabs(v - 0.9f) < 1e-4);
        }
    EXPECT_TRUE(scaled);
    // LibreOffice shadows the same shapes (each shape's style, in the text's order).
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path flat = Convert(dir / "t.docx", "fodt", dir / "lo");
        EXPECT_EQ(Output("/usr/bin/python3 -c \"import re, sys; s = open(sys.argv[1]).read(); "
                         "v = {m.group(1): 'draw:shadow=\\\"visible\\\"' in m.group(2) for m in "
                         "re.finditer(r'<style:style style:name=\\\"(gr[0-9]+)\\\"[^>]*>(.*?)</style:style>', s, re.S)}; "
                         "print(''.join('1' if v.get(g) else '0' for g in "
                         "re.findall(r'<draw:custom-shape[^>]*draw:style-name=\\\"(gr[0-9]+)\\\"', s)))\" '" +
                         flat.string() + "'"),
                  "111001\n");
    }
    // Saved, the shadows are the shapes' own and come back as such.
    const std::filesystem::path out = dir / "themed.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    const std::vector<Seen> back = Shapes(again.get());
    ASSERT_EQ(back.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].shadow, cases[i].on);
        if (cases[i].on) {
            EXPECT_EQ(back[i].shadowColour, cases[i].colour);
        }
    }
}

// Shadow colours take every change their colour element carries (luminance, saturation, hue,
// shade, tint, alpha), through the reader-writer's colour code: a theme style's colour, phClr
// standing for the effect reference's colour with its own changes, and a shape's own. Only the
// alpha was taken before. LibreOffice gives the same colours where it works as that code does: it
// shades and tints in linear light (the code on the stored values) and prints an effect style's
// phClr white.
TEST_F(DocxShapes, ShadowColoursTakeAllTheirChanges)
{
    const std::string effects[] = {
        "<a:schemeClr val=\"phClr\"><a:lumMod val=\"50000\"/></a:schemeClr>",
        "<a:schemeClr val=\"accent1\"><a:satMod val=\"50000\"/></a:schemeClr>",
        "<a:srgbClr val=\"4F81BD\"><a:shade val=\"50000\"/></a:srgbClr>",
        "<a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/><a:alpha val=\"60000\"/></a:schemeClr>",
    };
    std::string list;
    for (const std::string& e : effects)
        list += "<a:effectStyle><a:effectLst><a:outerShdw dist=\"25400\" dir=\"5400000\">" + e +
                "</a:outerShdw></a:effectLst></a:effectStyle>";
    const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
        "<a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/>"
        "</a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr "
        "val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/>"
        "</a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5>"
        "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink>"
        "<a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Arial\"/>"
        "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
        "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"m\"><a:fillStyleLst><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst><a:effectStyleLst>" +
        list + "</a:effectStyleLst><a:bgFillStyleLst><a:noFill/><a:noFill/><a:noFill/></a:bgFillStyleLst></a:fmtScheme>"
        "</a:themeElements></a:theme>";
    auto styled = [](int idx, const std::string& reference, const std::string& own = "") {
        return "<wps:cNvSpPr/>" + Geometry("rect", "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>" + own) +
               "<wps:style><a:lnRef idx=\"0\"><a:srgbClr val=\"000000\"/></a:lnRef><a:fillRef idx=\"0\"><a:srgbClr "
               "val=\"000000\"/></a:fillRef><a:effectRef idx=\"" + std::to_string(idx) + "\">" + reference +
               "</a:effectRef><a:fontRef idx=\"minor\"/></wps:style><wps:bodyPr/>";
    };
    auto own = [](const std::string& colour) {
        return "<a:effectLst><a:outerShdw dist=\"25400\" dir=\"5400000\">" + colour + "</a:outerShdw></a:effectLst>";
    };
    const std::string red = "<a:srgbClr val=\"FF0000\"/>";
    const struct {
        const char* name;
        std::string shape;
        long colour;  // 0xBBGGRR
        long opacity; // 16.16; -1 opaque
        bool peer;    // LibreOffice gives the same colour
    } cases[] = {
        {"phClr at half luminance", styled(1, red), 0x000080, -1, false},
        {"a scheme colour at half saturation", styled(2, red), 0xA2846B, -1, true},
        {"shaded (in linear light)", styled(3, red), 0x8B5F3A, -1, true},
        {"phClr of a darkened reference, tinted (in linear light), 60 % opaque",
         styled(4, "<a:srgbClr val=\"0000FF\"><a:lumMod val=\"75000\"/></a:srgbClr>"), 0xE2BCBC, 0x999A, false},
        {"an own preset colour lightened", styled(0, red, own("<a:prstClr val=\"black\"><a:lumOff val=\"50000\"/></a:prstClr>")),
         0x808080, -1, true},
        {"an own scheme colour turned", styled(0, red, own("<a:schemeClr val=\"accent2\"><a:hueOff val=\"5400000\"/></a:schemeClr>")),
         0x4DC084, -1, true},
    };
    std::string runs;
    for (size_t i = 0; i < std::size(cases); ++i)
        runs += Wps(0.5 + 1.2 * double(i), 1, 0.7, 0.4, cases[i].shape);
    Doc doc = OpenParts(PackageParts{Para(TextRun("Theme shadows") + runs), {{"theme", theme}}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path out = dir / "coloured.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(out);
    ASSERT_TRUE(again);
    for (CWDocument* d : {doc.get(), again.get()}) {
        SCOPED_TRACE(d == doc.get() ? "opened" : "saved and opened again");
        const std::vector<Seen> seen = Shapes(d);
        ASSERT_EQ(seen.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_TRUE(seen[i].shadow) << cases[i].name;
            // To a unit a channel: the code works in single precision.
            for (int shift : {0, 8, 16})
                EXPECT_NEAR((seen[i].shadowColour >> shift) & 0xFF, (cases[i].colour >> shift) & 0xFF, 1) << cases[i].name;
            EXPECT_NEAR(seen[i].shadowOpacity, cases[i].opacity, cases[i].opacity < 0 ? 0 : 2) << cases[i].name;
        }
    }
    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path flat = Convert(dir / "t.docx", "fodt", dir / "lo");
        const std::string theirs =
            Output("/usr/bin/python3 -c \"import re, sys; s = open(sys.argv[1]).read(); "
                   "v = {m.group(1): re.search(r'draw:shadow-color=\\\"#([0-9a-f]{6})\\\"', m.group(2)) for m in "
                   "re.finditer(r'<style:style style:name=\\\"(gr[0-9]+)\\\"[^>]*>(.*?)</style:style>', s, re.S)}; "
                   "print(' '.join(v[g].group(1) if v.get(g) else '-' for g in "
                   "re.findall(r'<draw:custom-shape[^>]*draw:style-name=\\\"(gr[0-9]+)\\\"', s)))\" '" +
                   flat.string() + "'");
        std::istringstream in(theirs);
        for (const auto& c : cases) {
            std::string hex;
            in >> hex;
            if (!c.peer)
                continue;
            ASSERT_EQ(hex.size(), 6u) << c.name << ": " << theirs;
            const long rgb = std::stol(hex, nullptr, 16);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR((c.colour >> shift) & 0xFF, (rgb >> (16 - shift)) & 0xFF, 3) << c.name << " (LibreOffice)";
        }
    }
}

// A rectangle's 6 pt outline prints 6 pt wide, as LibreOffice prints it (50 pixels at 600 dpi):
// the printed drawing took the layer's 254/72 units a point for the printer's pixels a point,
// and so drew lines, dashes, arrowheads, shadow offsets and pattern tiles at 0.42 of their size.
TEST_F(DocxShapes, LineWidthsPrintInPointsAsLibreOfficePrintsThem)
{
    if (!Have("test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    const std::string shape = "<wps:cNvSpPr/>" +
                              Geometry("rect", "<a:noFill/><a:ln w=\"76200\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                                               "</a:solidFill></a:ln>") +
                              "<wps:bodyPr/>";
    Doc doc = OpenParts({Para(TextRun("Outline") + Wps(1, 3, 2, 1, shape)), {}, {}});
    ASSERT_TRUE(doc);
    // The dark runs down the pixel column through the middle of the top and bottom sides.
    auto runs = [&](const std::filesystem::path& pdf) {
        const std::filesystem::path column = dir / "column";
        std::vector<int> widths;
        if (!Have("/usr/bin/pdftoppm -r 600 -gray -f 1 -l 1 -singlefile -x 1200 -y 0 -W 1 -H 6600 '" + pdf.string() +
                  "' '" + column.string() + "'"))
            return widths;
        std::ifstream in(column.string() + ".pgm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        std::vector<char> pixels(size_t(w > 0 && h > 0 ? w * h : 0));
        in.read(pixels.data(), std::streamsize(pixels.size()));
        for (int y = 0, start = -1; y <= h; ++y) {
            const bool dark = y < h && static_cast<unsigned char>(pixels[size_t(y) * size_t(w)]) < 128;
            if (dark && start < 0)
                start = y;
            if (!dark && start >= 0) {
                widths.push_back(y - start);
                start = -1;
            }
        }
        return widths;
    };
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const std::vector<int> ours = runs(pdf);
    ASSERT_EQ(ours.size(), 2u);
    for (int width : ours)
        EXPECT_NEAR(width, 50, 1);
    if (Have("test -x /usr/bin/soffice")) {
        const std::vector<int> theirs = runs(Convert(dir / "t.docx", "pdf", dir / "lo"));
        ASSERT_EQ(theirs.size(), 2u);
        for (size_t i = 0; i < theirs.size(); ++i)
            EXPECT_NEAR(ours[i], theirs[i], 2) << "LibreOffice's side " << i;
    }
}

// VML shapes save their placement as their file gave it: the bases their position is measured
// from (the margin-left then counted from there), an alignment while the shape still stands
// where it puts it, the wrap distances, the w10:wrap kind, visibility and flips. Our import and
// LibreOffice, reading the VML alone, open the result with the shapes where they stood.
TEST_F(DocxShapes, VmlShapesSaveTheirPlacementAsTheirFileGaveIt)
{
    const std::string lines = "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"480\" w:lineRule=\"exact\"/></w:pPr>";
    auto rect = [&](const std::string& style, const std::string& wrap) {
        return "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
               "fillcolor=\"red\" style=\"position:absolute;" + style + "\">" + wrap + "</v:rect></w:pict></w:r>";
    };
    const struct {
        const char* name;
        std::string style, wrap;
        std::vector<std::string> written; // in the saved style or beside it (0.1 mm lengths in points)
    } cases[] = {
        {"from the margins", "margin-left:72pt;margin-top:36pt;width:100pt;height:50pt;mso-position-horizontal-relative:margin;"
                             "mso-position-vertical-relative:margin;mso-wrap-distance-left:9pt;mso-wrap-distance-right:4.5pt",
         "<w10:wrap type=\"topAndBottom\"/>",
         {"margin-left:72.00pt;margin-top:36.00pt;", "mso-position-horizontal-relative:margin;mso-position-vertical-relative:margin;"
                                                     "mso-wrap-distance-left:9.00pt;mso-wrap-distance-right:4.50pt",
          "type=\"topAndBottom\""}},
        {"centred on the page", "margin-left:0;margin-top:300pt;width:100pt;height:50pt;mso-position-horizontal:center;"
                                "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;flip:x",
         "<w10:wrap type=\"tight\"/>",
         {"position:absolute;margin-top:299.91pt;width:99.78pt;height:49.89pt;mso-position-horizontal:center;"
          "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;flip:x",
          "type=\"tight\""}},
        {"hidden, down from its paragraph", "margin-left:10pt;margin-top:12pt;width:50pt;height:50pt;visibility:hidden;"
                                            "mso-position-horizontal-relative:text;mso-position-vertical-relative:text",
         "",
         {"margin-left:9.92pt;margin-top:11.91pt;", "mso-position-horizontal-relative:text;mso-position-vertical-relative:text;"
                                                   "visibility:hidden", "type=\"none\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shape's paragraph is the third, each line 24 pt.
        const std::string body = "<w:p>" + lines + TextRun("one") + "</w:p><w:p>" + lines + TextRun("two") + "</w:p><w:p>" +
                                 lines + TextRun("three") + rect(c.style, c.wrap) + "</w:p>";
        Doc doc = OpenParts({body, {}, {}});
        ASSERT_TRUE(doc);
        const std::vector<Seen> before = Shapes(doc.get());
        ASSERT_EQ(before.size(), 1u);
        const std::filesystem::path out = dir / "placed.docx";
        {
            DocxExporter exporter(doc.get(), out.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
        }
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        const size_t fallback = xml.find("<mc:Fallback>");
        ASSERT_NE(fallback, std::string::npos) << xml;
        const std::string vml = xml.substr(fallback);
        for (const std::string& w : c.written)
            EXPECT_NE(vml.find(w), std::string::npos) << w << "\n" << vml;
        Doc again = Open(out);
        ASSERT_TRUE(again);
        const std::vector<Seen> back = Shapes(again.get());
        ASSERT_EQ(back.size(), 1u);
        // Whole 0.1 mm each way: the place comes back to the unit.
        EXPECT_NEAR(back[0].rect.x0, before[0].rect.x0, 1);
        EXPECT_NEAR(back[0].rect.y0, before[0].rect.y0, 1);
        if (!Have("test -x /usr/bin/soffice") || !Have("test -x /usr/bin/zip"))
            continue;
        // The VML alone, as readers that do not know the newer markup see it.
        const std::filesystem::path vmlOnly = dir / "vmlonly";
        std::filesystem::remove_all(vmlOnly);
        std::filesystem::create_directories(vmlOnly / "word");
        ASSERT_TRUE(Have(("cd '" + vmlOnly.string() + "' && /usr/bin/unzip -q '" + out.string() + "'").c_str()));
        const std::string stripped = std::regex_replace(
            xml, std::regex("<mc:AlternateContent[^>]*><mc:Choice[^>]*>.*?</mc:Choice><mc:Fallback>(.*?)</mc:Fallback>"
                            "</mc:AlternateContent>"),
            "$1");
        std::ofstream(vmlOnly / "word" / "document.xml", std::ios::binary) << stripped;
        const std::filesystem::path theirsIn = dir / "vml.docx";
        std::filesystem::remove(theirsIn);
        ASSERT_TRUE(Have(("cd '" + vmlOnly.string() + "' && /usr/bin/zip -q -r '" + theirsIn.string() + "' .").c_str()));
        const std::filesystem::path lo = dir / "lo";
        std::filesystem::create_directories(lo);
        const std::filesystem::path theirs = Convert(theirsIn, "docx:MS Word 2007 XML", lo);
        ASSERT_TRUE(std::filesystem::exists(theirs));
        Doc viaThem = Open(theirs);
        ASSERT_TRUE(viaThem);
        const std::vector<Seen> seen = Shapes(viaThem.get());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NEAR(seen[0].rect.x0, before[0].rect.x0, 3);
        EXPECT_NEAR(seen[0].rect.y0, before[0].rect.y0, 3);
    }
}

// A floating VML shape lets the text run under it unless its w10:wrap names a wrapping type:
// without a type, or without the element, it lies in front of the text (neither wrapped round
// nor taking its column's width), and is saved so. Such shapes had the text wrap round them.
TEST_F(DocxShapes, AVmlShapeWithoutAWrapTypeLiesInFrontOfTheText)
{
    const struct {
        const char* wrap;
        INT mode;
        const char* saved; // the saved w10:wrap
    } cases[] = {
        {"", CWPlaceHolder::Floating, "<w10:wrap type=\"none\"/>"},
        {"<w10:wrap anchorx=\"margin\" anchory=\"margin\"/>", CWPlaceHolder::Floating, "<w10:wrap type=\"none\"/>"},
        {"<w10:wrap type=\"none\"/>", CWPlaceHolder::Floating, "<w10:wrap type=\"none\"/>"},
        {"<w10:wrap type=\"square\"/>", CWPlaceHolder::FloatingWrapped, "<w10:wrap type=\"square\"/>"},
        // No text beside it: the shape takes its column's width.
        {"<w10:wrap type=\"topAndBottom\"/>", CWPlaceHolder::FloatingFree, "<w10:wrap type=\"topAndBottom\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrap);
        const std::string rect = "<w:r><w:pict><v:rect xmlns:v=\"" + kV + "\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
                                 "fillcolor=\"red\" style=\"position:absolute;margin-left:0;margin-top:0;width:100pt;height:50pt;"
                                 "mso-position-horizontal-relative:margin;mso-position-vertical-relative:paragraph\">" +
                                 std::string(c.wrap) + "</v:rect></w:pict></w:r>";
        Doc doc = OpenParts({Para(TextRun("Shape") + rect) + Para(TextRun("After.")), {}, {}});
        ASSERT_TRUE(doc);
        std::vector<CWPlaceHolder*> holders;
        for (const auto& [key, group] : doc->pageGroups)
            for (const auto& o : group->Objects())
                if (CWPlaceHolder* holder = CWPlaceHolder::FromEntity(query<I_entity>(o)))
                    holders.push_back(holder);
        ASSERT_EQ(holders.size(), 1u);
        EXPECT_EQ(holders[0]->mode, c.mode);
        const std::filesystem::path out = dir / "wrap.docx";
        {
            DocxExporter exporter(doc.get(), out.u16string());
            ASSERT_TRUE(exporter.Export()) << exporter.Error();
        }
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find(c.saved), std::string::npos) << xml;
    }
}

// A group inside a group stays a group inside the group: opened, saved and opened again.
TEST_F(DocxShapes, ANestedVmlGroupStaysNested)
{
    const std::string group =
        "<w:r><w:pict><v:group xmlns:v=\"" + kV + "\" style=\"position:absolute;margin-left:36pt;margin-top:72pt;"
        "width:200pt;height:100pt;mso-position-horizontal-relative:margin;mso-position-vertical-relative:page\" "
        "coordsize=\"2000,1000\"><v:oval style=\"position:absolute;left:0;top:0;width:1000;height:500\" fillcolor=\"red\"/>"
        "<v:group style=\"position:absolute;left:1000;top:0;width:1000;height:1000\" coordsize=\"100,100\">"
        "<v:rect style=\"position:absolute;left:0;top:0;width:50;height:50\" fillcolor=\"blue\"/>"
        "<v:rect style=\"position:absolute;left:50;top:50;width:50;height:50\" fillcolor=\"green\"/></v:group>"
        "</v:group></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Grouped") + group) + Para(TextRun("After.")), {}, {}});
    ASSERT_TRUE(doc);
    // The members of a group by kind: 'g' for a group (with its own members after it), else the
    // shape type number.
    std::function<std::string(TPtr<I_group>)> shape = [&](TPtr<I_group> g) {
        std::string out = "g(";
        std::unique_ptr<object_iterator> members(g->iterate());
        for (; members && !members->is_done(); members->next()) {
            TPtr<I_base_object> m = members->current();
            if (TPtr<I_group> inner = query<I_group>(m))
                out += shape(inner);
            else if (TPtr<I_the_object> o = query<I_the_object>(m); o && o->get_shape(doc->context))
                out += std::to_string(o->get_shape(doc->context)->get_shape_type());
            out += " ";
        }
        return out + ")";
    };
    auto structure = [&](CWDocument* d) -> std::string {
        if (d->pageGroups.size() != 1)
            return "pages: " + std::to_string(d->pageGroups.size());
        const auto& objects = d->pageGroups.begin()->second->Objects();
        if (objects.size() != 1 || !query<I_group>(objects[0]))
            return "objects: " + std::to_string(objects.size());
        return shape(query<I_group>(objects[0]));
    };
    EXPECT_EQ(structure(doc.get()), "g(3 g(1 1 ) )");
    const std::vector<Seen> before = Shapes(doc.get());
    const std::filesystem::path out = dir / "nested.docx";
    {
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    const size_t outer = xml.find("<v:group "), inner = xml.find("<v:group ", outer + 1);
    ASSERT_NE(inner, std::string::npos) << xml;
    EXPECT_LT(inner, xml.find("</v:group>")) << "the inner group is written inside the outer one";
    Doc again = Open(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(structure(again.get()), "g(3 g(1 1 ) )");
    const std::vector<Seen> back = Shapes(again.get());
    ASSERT_EQ(back.size(), before.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i].rect.x0, before[i].rect.x0, 2) << i;
        EXPECT_NEAR(back[i].rect.y0, before[i].rect.y0, 2) << i;
    }
}

// A v:group opens as one group object holding its members in their places (they came as loose
// shapes), anchored where the group stood and keeping the group's bases and wrap; saved, it goes
// out as one v:group again and opens the same.
TEST_F(DocxShapes, AVmlGroupOpensAsOneGroupAndSavesAsOne)
{
    const std::string group =
        "<w:r><w:pict><v:group xmlns:v=\"" + kV + "\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
        "style=\"position:absolute;margin-left:36pt;margin-top:72pt;width:200pt;height:100pt;"
        "mso-position-horizontal-relative:margin;mso-position-vertical-relative:page\" coordsize=\"2000,1000\">"
        "<v:oval style=\"position:absolute;left:0;top:0;width:1000;height:500\" fillcolor=\"red\"/>"
        "<v:rect style=\"position:absolute;left:1000;top:500;width:1000;height:500\" fillcolor=\"blue\"/>"
        "<w10:wrap type=\"topAndBottom\"/></v:group></w:pict></w:r>";
    Doc doc = OpenParts({Para(TextRun("Grouped") + group) + Para(TextRun("After.")), {}, {}});
    ASSERT_TRUE(doc);
    auto check = [&](CWDocument* d) {
        ASSERT_EQ(d->pageGroups.size(), 1u);
        const auto& objects = d->pageGroups.begin()->second->Objects();
        ASSERT_EQ(objects.size(), 1u);
        ASSERT_TRUE(query<I_group>(objects[0]));
        const CWPlaceHolder* holder = CWPlaceHolder::FromEntity(query<I_entity>(objects[0]));
        ASSERT_TRUE(holder);
        EXPECT_NE(holder->mode, CWPlaceHolder::InLine);
        const std::vector<Seen> members = Shapes(d);
        ASSERT_EQ(members.size(), 2u);
        // The margin is 1 inch (254): the oval at 36 pt beyond it and 72 pt down the page, 100 by
        // 50 pt, the rectangle beside and below it.
        const double x0 = 254 + 127, y0 = 254;
        EXPECT_EQ(members[0].type, 3);
        EXPECT_NEAR(members[0].rect.x0, x0, 3);
        EXPECT_NEAR(members[0].rect.y0, y0, 3);
        EXPECT_NEAR(members[0].rect.x1 - members[0].rect.x0, 353, 3);
        EXPECT_NEAR(members[1].rect.x0, x0 + 353, 4);
        EXPECT_NEAR(members[1].rect.y0, y0 + 176, 4);
    };
    check(doc.get());
    const std::filesystem::path out = dir / "group.docx";
    {
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    const size_t open = xml.find("<v:group ");
    ASSERT_NE(open, std::string::npos) << xml;
    EXPECT_EQ(xml.find("<v:group ", open + 1), std::string::npos);
    const std::string tag = xml.substr(open, xml.find('>', open) - open);
    EXPECT_NE(tag.find("mso-position-horizontal-relative:margin;mso-position-vertical-relative:page"), std::string::npos)
        << tag;
    EXPECT_NE(tag.find("margin-left:36"), std::string::npos) << tag;
    EXPECT_NE(xml.find("<w10:wrap type=\"topAndBottom\"/></v:group>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:pict>", xml.find("</v:group>")), std::string::npos) << "members written beside the group";
    Doc again = Open(out);
    ASSERT_TRUE(again);
    check(again.get());
}

// The members of a v:group aligned in the page or its margins stand where the group stands, at
// their places in its coordinates: they kept the group's offset alone (a footer's group aligned
// right with its offset 11313 pt put its page number's box off the page).
TEST_F(DocxShapes, AnAlignedVmlGroupsMembersStandWhereTheGroupStands)
{
    const struct {
        const char* place;
        const char* seen; // the rectangle's left and top, then the text box's
    } cases[] = {
        // 144 pt (508) wide at the page's right edge (2100), 72 pt (254) down it.
        {"margin-top:72pt;mso-position-horizontal:right;mso-position-horizontal-relative:page;"
         "mso-position-vertical-relative:page",
         "rect 1592,254 box 1846,381"},
        // Centred between the 25.4 mm (254) margins, 1592 apart.
        {"margin-top:72pt;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
         "mso-position-vertical-relative:page",
         "rect 796,254 box 1050,381"},
        // At the page's foot (2970), its 72 pt high box over it.
        {"margin-top:900pt;mso-position-horizontal:left;mso-position-horizontal-relative:page;mso-position-vertical:bottom;"
         "mso-position-vertical-relative:page",
         "rect 0,2716 box 254,2843"},
    };
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        const std::string group =
            "<w:r><w:pict><v:group xmlns:v=\"" + kV + "\" style=\"position:absolute;margin-left:5000pt;"
            "width:144pt;height:72pt;" + c.place + "\" coordorigin=\"100,100\" coordsize=\"2000,1000\">"
            "<v:rect style=\"position:absolute;left:100;top:100;width:1000;height:500\" fillcolor=\"red\"/>"
            "<v:shape style=\"position:absolute;left:1100;top:600;width:1000;height:500\"><v:textbox><w:txbxContent>" +
            Para(TextRun("Boxed")) + "</w:txbxContent></v:textbox></v:shape></v:group></w:pict></w:r>";
        Doc doc = OpenParts({Para(TextRun("Grouped") + group) + section, {}, {}});
        ASSERT_TRUE(doc);
        std::string seen;
        for (const Seen& s : Shapes(doc.get()))
            seen += "rect " + std::to_string(std::lround(s.rect.x0)) + "," + std::to_string(std::lround(s.rect.y0));
        CTextBody* body = doc->GetMainBody();
        for (int i = 0; i < body->anchoredFrames.GetCount(); ++i) {
            RECT r{};
            body->anchoredFrames[i]->GetPageRect(0, r, FALSE);
            seen += " box " + std::to_string(r.left) + "," + std::to_string(r.top);
        }
        EXPECT_EQ(seen, c.seen);
    }
}

// A drawing canvas in the line (a v:group with no absolute position, holding a text box) holds
// its height in its line as an in-line picture does, and its text box stands in that room: the
// line kept only its text's height, so the box hung over the paragraphs after it
// (WordWithAttachments.docx).
TEST_F(DocxShapes, AVmlGroupInTheLineHoldsItsHeight)
{
    const std::string canvas =
        "<w:r><w:pict><v:group xmlns:v=\"" + kV + "\" editas=\"canvas\" style=\"width:144pt;height:72pt;"
        "mso-position-horizontal-relative:char;mso-position-vertical-relative:line\" coordorigin=\"1000,1000\" "
        "coordsize=\"2000,1000\"><v:shape style=\"position:absolute;left:1000;top:1000;width:2000;height:1000\" "
        "type=\"#_x0000_t75\"/><v:shape style=\"position:absolute;left:1500;top:1500;width:1000;height:500\">"
        "<v:textbox><w:txbxContent>" + Para(TextRun("Boxed")) + "</w:txbxContent></v:textbox></v:shape></v:group>"
        "</w:pict></w:r>";
    const std::string section = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    InstallDocxReader();
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnOpenDocument(
        WritePackage(dir / "canvas.docx", {Para(TextRun("First")) + Para(canvas) + Para(TextRun("After")) + section, {}, {}})
            .u16string()
            .c_str()));
    CWDocument::docxReader = nullptr;
    std::string dump = LayoutDump(doc.get());
    CTextBody* body = doc->GetMainBody();
    for (int i = 0; i < body->anchoredFrames.GetCount(); ++i) {
        RECT r{};
        body->anchoredFrames[i]->GetPageRect(0, r, FALSE);
        dump += "box " + std::to_string(r.left) + "," + std::to_string(r.top) + "\n";
    }
    // The canvas's line is its 72 pt (254) high, the canvas alone on it on the baseline (no
    // text beside it to add a descent); the box 36 pt (127) in and down from the canvas's
    // paragraph's top (295: the first line is 40.6 high).
    EXPECT_EQ(dump, "page 1\n"
                    "  0 254-1846 First\n"
                    "  41 254-1846 [anchor]\n"
                    "  295 254-1846 After\n"
                    "box 381,422\n");
}

// A page number in an oval of a footer's group prints over the group's drawings, inside its oval
// and in the middle as v-text-anchor says: the oval became a text frame filled as a rectangle and
// painted under the group, so the number and the oval's own colour were hidden by the ovals
// around them.
TEST_F(DocxShapes, AFootersPageNumberInAnOvalPrintsOverItsGroup)
{
    if (!Have("test -x /usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    // A 2-inch red disc at (1, 1) inches on the page, a 1-inch blue one in its middle holding the
    // page number in 24-point type.
    auto field = [](const char* kind) {
        return std::string("<w:r><w:rPr><w:sz w:val=\"48\"/></w:rPr><w:fldChar w:fldCharType=\"") + kind + "\"/></w:r>";
    };
    const std::string number =
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + field("begin") +
        "<w:r><w:rPr><w:sz w:val=\"48\"/></w:rPr><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>" +
        field("separate") + "<w:r><w:rPr><w:sz w:val=\"48\"/></w:rPr><w:t>1</w:t></w:r>" + field("end") + "</w:p>";
    const std::string group =
        "<w:p><w:r><w:pict><v:group xmlns:v=\"" + kV + "\" style=\"" + kPage +
        "margin-left:72pt;margin-top:72pt;width:144pt;height:144pt\" coordorigin=\"0,0\" coordsize=\"1440,1440\">"
        "<v:oval style=\"position:absolute;left:0;top:0;width:1440;height:1440\" fillcolor=\"#ff0000\" stroked=\"f\"/>"
        "<v:oval style=\"position:absolute;left:360;top:360;width:720;height:720;v-text-anchor:middle\" "
        "fillcolor=\"#0000ff\" stroked=\"f\"><v:textbox><w:txbxContent>" +
        number + "</w:txbxContent></v:textbox></v:oval></v:group></w:pict></w:r></w:p>";
    Doc doc = OpenParts({Para(TextRun("Body")) + "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"{ft}\"/>"
                                                 "</w:sectPr>",
                         {},
                         {{"ft", Wrap("ftr", group)}}});
    ASSERT_TRUE(doc);
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const PagePixels page = RenderFirstPage(pdf, 72, dir);
    ASSERT_GT(page.width, 0);
    auto blue = [](int r, int g, int b) { return r < 100 && g < 100 && b > 150; };
    auto dark = [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; };
    // The blue disc: its box is the inner oval's, 108 to 180 pixels each way, and its corners
    // show the red disc.
    const std::array<int, 4> disc = page.Box(blue);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(disc[k], k < 2 ? 108 : 180, 3) << "side " << k;
    const unsigned char* corner = &page.rgb[(size_t(110) * size_t(page.width) + 110) * 3];
    EXPECT_GT(corner[0], 150) << "the corner of the inner oval's box is the outer disc's";
    EXPECT_LT(corner[2], 100);
    // The number over it, in the middle of the disc.
    const std::array<int, 4> digit = page.Box(dark, 100, 190);
    ASSERT_GT(digit[2], 0) << "the number shows";
    EXPECT_NEAR((digit[1] + digit[3]) / 2.0, 144, 6);
    EXPECT_NEAR((digit[0] + digit[2]) / 2.0, 144, 6);
}
