// Form controls of a sheet's legacy drawing (VML client data of a control's object type): read
// with their state and caption, and printed as the controls draw themselves.
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/xlsx/LegacyControls.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"
#include "apps/qvcalc/xlsx/tests/XlsxDrawingFixture.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/pkgzip/Package.h"

#include <cmath>
#include <string>

using namespace qvo;

namespace {

constexpr const char* kVmlHead =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" "
    "data=\"1\"/></o:shapelayout><v:shapetype id=\"_x0000_t201\" coordsize=\"21600,21600\" o:spt=\"201\" "
    "path=\"m,l,21600r21600,l21600,xe\"/>";

// A control's shape as Excel writes it: its caption's HTML in the text box (none when null),
// its client data of the type with the anchor and the further elements.
std::string Control(int id, const char* type, const char* anchor, const char* caption, const std::string& more = {},
                    const char* style = "position:absolute;width:100pt;height:20pt")
{
    std::string s = "<v:shape id=\"_x0000_s" + std::to_string(1024 + id) + "\" type=\"#_x0000_t201\" style='" + style +
                    "' filled=\"f\" stroked=\"f\">";
    if (caption)
        s += std::string("<v:textbox style='mso-direction-alt:auto'>") + caption + "</v:textbox>";
    return s + "<x:ClientData ObjectType=\"" + type + "\"><x:Anchor>" + anchor + "</x:Anchor>" + more +
           "</x:ClientData></v:shape>";
}

std::string Caption(const char* text)
{
    return std::string("<div style='text-align:left'><font face=\"Tahoma\" size=\"160\" color=\"auto\">") + text +
           "</font></div>";
}

std::string Text(const LegacyControl& c)
{
    std::u16string out;
    for (const TextRun& run : c.caption)
        out += run.text;
    return qvwin::ToUtf8(out);
}

TEST(LegacyControls, ControlsReadTheirStateAnchorAndCaption)
{
    const std::string vml =
        std::string(kVmlHead) +
        Control(1, "Checkbox", "1, 0, 1, 0, 3, 0, 2, 0", Caption("Checked box").c_str(), "<x:Checked>1</x:Checked>") +
        Control(2, "Radio", "1, 4, 3, 2, 3, 0, 4, 0", "<div><font face=\"Arial\" size=\"220\" color=\"#0000FF\">Use\n   "
                                                     "the <b>calculator</b></font><br/><font>now</font></div>") +
        Control(3, "Button", "1, 0, 5, 0, 3, 0, 6, 0", Caption("Quiet").c_str(), "<x:PrintObject>False</x:PrintObject>") +
        Control(4, "Label", "1, 0, 7, 0, 3, 0, 8, 0", Caption("Hidden").c_str(), {},
                "position:absolute;visibility:hidden") +
        Control(5, "Drop", "1, 0, 9, 0, 3, 0, 10, 0", nullptr,
                "<x:FmlaRange>$H$1:$H$5</x:FmlaRange><x:Sel>2</x:Sel><x:TextHAlign>Center</x:TextHAlign>") +
        // A note is a comment's, not a control.
        Control(6, "Note", "1, 0, 11, 0, 3, 0, 12, 0", Caption("A note").c_str()) + "</xml>";
    const std::vector<LegacyControl> controls = ReadLegacyControls(vml);
    ASSERT_EQ(controls.size(), 5u);
    const struct {
        const char* type;
        bool checked, printed;
        const char* text;
        int anchor[8];
    } expected[] = {
        {"Checkbox", true, true, "Checked box", {1, 0, 1, 0, 3, 0, 2, 0}},
        {"Radio", false, true, "Use the calculator\nnow", {1, 4, 3, 2, 3, 0, 4, 0}},
        {"Button", false, false, "Quiet", {1, 0, 5, 0, 3, 0, 6, 0}},
        {"Label", false, false, "Hidden", {1, 0, 7, 0, 3, 0, 8, 0}},
        {"Drop", false, true, "", {1, 0, 9, 0, 3, 0, 10, 0}},
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        const LegacyControl& c = controls[i];
        EXPECT_EQ(qvwin::ToUtf8(c.type), expected[i].type);
        EXPECT_EQ(c.checked, expected[i].checked) << expected[i].type;
        EXPECT_EQ(c.printed, expected[i].printed) << expected[i].type;
        EXPECT_EQ(Text(c), expected[i].text) << expected[i].type;
        ASSERT_TRUE(c.anchored) << expected[i].type;
        EXPECT_TRUE(std::equal(c.anchor, c.anchor + 8, expected[i].anchor)) << expected[i].type;
    }
    // The caption's runs keep their fonts: Arial 11 in blue, the bold word bold, the run after
    // the break with no size of its own.
    const std::vector<TextRun>& runs = controls[1].caption;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(std::u16string(runs[0].format.szFaceName), u"Arial");
    EXPECT_EQ(runs[0].format.yHeight, 220);
    EXPECT_EQ(runs[0].format.crTextColor, RGB(0, 0, 255));
    EXPECT_FALSE(runs[0].format.dwEffects & CFE_BOLD);
    EXPECT_TRUE(runs[1].format.dwEffects & CFE_BOLD);
    EXPECT_EQ(qvwin::ToUtf8(runs[1].text), "calculator");
    EXPECT_EQ(qvwin::ToUtf8(runs[2].text), "\nnow");
    EXPECT_EQ(controls[0].align, PFA_LEFT);
    EXPECT_EQ(controls[4].align, PFA_CENTER);
    EXPECT_EQ(qvwin::ToUtf8(controls[4].range), "$H$1:$H$5");
    EXPECT_EQ(controls[4].selected, 2);
    EXPECT_TRUE(ReadLegacyControls("<xml><v:shape").empty()) << "a part that does not read";
}

class XlsxControls : public xlsxtest::SheetWithServers {
protected:
    // A workbook of one sheet (H1:H5 the numbers 1 to 5, columns 64 pixels wide, rows 20 high)
    // whose legacy drawing holds the shapes.
    static void ControlsPackage(const std::string& path, const std::string& shapes, const std::string& controls = {},
                                const std::vector<BYTE>& picture = {})
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const std::u16string type = u"application/vnd.openxmlformats-officedocument.";
        auto* book = p->create_part(u"/xl/workbook.xml", type + u"spreadsheetml.sheet.main+xml");
        p->relationships().add(book, rel + u"officeDocument");
        auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", type + u"spreadsheetml.worksheet+xml");
        const std::string sheetId = booktest::U8(book->relationships().add(sheet, rel + u"worksheet")->id());
        auto* vml = p->create_part(u"/xl/drawings/vmlDrawing1.vml", type + u"vmlDrawing");
        const std::string vmlId = booktest::U8(sheet->relationships().add(vml, rel + u"vmlDrawing")->id());
        const std::string ns = booktest::U8(rel.substr(0, rel.size() - 1));
        // The picture the legacy shapes name as rIdPicture, and the controls of the sheet.
        std::string vmlShapes = shapes;
        if (!picture.empty()) {
            auto* media = p->create_part(u"/xl/media/image1.emf", u"image/x-emf");
            media->stream()->write(std::string(picture.begin(), picture.end()));
            const std::string id = booktest::U8(vml->relationships().add(media, rel + u"image")->id());
            for (size_t at = vmlShapes.find("rIdPicture"); at != std::string::npos; at = vmlShapes.find("rIdPicture", at))
                vmlShapes.replace(at, 10, id);
        }
        book->stream()->write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                              ns + "\"><sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"" + sheetId + "\"/></sheets></workbook>");
        std::string rows;
        for (int r = 1; r <= 5; ++r)
            rows += "<row r=\"" + std::to_string(r) + "\" ht=\"15\" customHeight=\"1\"><c r=\"H" + std::to_string(r) +
                    "\"><v>" + std::to_string(r) + "</v></c></row>";
        sheet->stream()->write("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                               ns + "\"><sheetFormatPr defaultRowHeight=\"15\" customHeight=\"1\"/><sheetData>" + rows +
                               "</sheetData><legacyDrawing r:id=\"" + vmlId + "\"/>" + controls + "</worksheet>");
        vml->stream()->write(std::string(kVmlHead) + vmlShapes + "</xml>");
        ASSERT_TRUE(p->commit() & 1);
    }

    // One line per object: its shape type, box (whole units), fill and line, and text.
    static std::string Dump(STUB_sheet& sheet)
    {
        const ctx::c_ctx c = sheet.Context();
        std::string out;
        for (const auto& o : sheet.Objects().items()) {
            TPtr<I_the_object> shell = query<I_the_object>(o);
            const DRect r = query<I_anchor>(o)->get_rect(c);
            out += "type " + std::to_string(o->get_shape_type(c)) + " at " + std::to_string(std::lround(r.x0)) + "," +
                   std::to_string(std::lround(r.y0)) + " " + std::to_string(std::lround(r.x1 - r.x0)) + "x" +
                   std::to_string(std::lround(r.y1 - r.y0));
            if (IDrawing* drawing = calcdraw::GetShapeDrawing(o, c)) {
                IAttributeSet* set = nullptr;
                if (SUCCEEDED(drawing->GetAttributes(&set)) && set) {
                    LONG_PTR filled = 0, fill = 0, lined = 0;
                    set->GetAttribute1(0x1BB, &filled);
                    set->GetAttribute1(0x181, &fill);
                    set->GetAttribute1(0x1FC, &lined);
                    char colour[16];
                    std::snprintf(colour, sizeof colour, "%06lx", long(fill & 0xFFFFFF));
                    out += std::string(filled ? " filled " + std::string(colour) : " unfilled") + (lined ? " lined" : "");
                    set->Release();
                }
                drawing->Release();
            }
            if (TPtr<zoo::text::I_text_item> t = shell ? query<zoo::text::I_text_item>(shell->find_decorator(c, u"text"))
                                                       : TPtr<zoo::text::I_text_item>())
                if (const std::u16string text = zoo::text::buffer_text(t->get_plain_text(c).get()); !text.empty())
                    out += " '" + booktest::U8(text) + "'";
            out += "\n";
        }
        return out;
    }

};

// Each control prints as it draws itself: its caption in a box without line or fill, after a
// check box's square or an option button's circle (ticked or dotted when checked); a list box
// its items, a drop-down box its chosen item, in a white box with a line; a group box its
// caption on its top edge. A control marked not to print, a hidden one and a spinner print
// nothing. (They printed nothing at all.)
TEST_F(XlsxControls, FormControlsPrintAsTheyDrawThemselves)
{
    const struct {
        const char* what;
        std::string shape;
        const char* drawn;
    } cases[] = {
        {"checked box", Control(1, "Checkbox", "1, 0, 1, 0, 3, 0, 2, 0", Caption("Yes").c_str(), "<x:Checked>1</x:Checked>"),
         "type 202 at 77,20 119x20 unfilled 'Yes'\ntype 1 at 66,24 12x12 filled ffffff lined\n"
         "type 0 at 68,27 7x6 unfilled lined\n"},
        {"open box", Control(1, "Checkbox", "1, 0, 1, 0, 3, 0, 2, 0", Caption("No").c_str()),
         "type 202 at 77,20 119x20 unfilled 'No'\ntype 1 at 66,24 12x12 filled ffffff lined\n"},
        {"chosen option", Control(1, "Radio", "1, 0, 1, 0, 3, 0, 2, 0", Caption("One").c_str(), "<x:Checked>1</x:Checked>"),
         "type 202 at 77,20 119x20 unfilled 'One'\ntype 3 at 66,24 12x12 filled ffffff lined\n"
         "type 3 at 69,27 6x6 filled 000000\n"},
        {"button", Control(1, "Button", "1, 0, 1, 0, 3, 0, 3, 0", Caption("Press").c_str()),
         "type 202 at 64,20 128x40 unfilled 'Press'\n"},
        {"label", Control(1, "Label", "1, 0, 1, 0, 3, 0, 2, 0", Caption("Words").c_str()),
         "type 202 at 64,20 128x20 unfilled 'Words'\n"},
        {"group box", Control(1, "GBox", "1, 0, 1, 0, 3, 0, 4, 0", Caption("Group").c_str()),
         "type 202 at 64,20 128x16 unfilled 'Group'\n"},
        {"list box", Control(1, "List", "1, 0, 1, 0, 3, 0, 4, 0", nullptr, "<x:FmlaRange>$H$2:$H$4</x:FmlaRange>"),
         "type 202 at 64,20 128x60 filled ffffff lined '2\r3\r4'\n"},
        {"drop-down box", Control(1, "Drop", "1, 0, 1, 0, 3, 0, 2, 0", nullptr,
                                  "<x:FmlaRange>S1!$H$1:$H$5</x:FmlaRange><x:Sel>3</x:Sel>"),
         "type 202 at 64,20 128x20 filled ffffff lined '3'\n"},
        {"not printed", Control(1, "Checkbox", "1, 0, 1, 0, 3, 0, 2, 0", Caption("Quiet").c_str(),
                                "<x:PrintObject>False</x:PrintObject>"),
         ""},
        {"hidden", Control(1, "Button", "1, 0, 1, 0, 3, 0, 2, 0", Caption("Gone").c_str(), {},
                           "position:absolute;visibility:hidden"),
         ""},
        {"spinner", Control(1, "Spin", "1, 0, 1, 0, 1, 20, 3, 0", nullptr, "<x:Val>3</x:Val>"), ""},
    };
    int n = 0;
    for (const auto& k : cases) {
        const std::string path = TempPath("controls" + std::to_string(++n) + ".xlsx");
        ControlsPackage(path, k.shape);
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path))) << k.what;
        STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
        ASSERT_TRUE(s) << k.what;
        EXPECT_EQ(Dump(*s), k.drawn) << k.what;
        Close(book);
    }
}

constexpr const char* kPictAnchor = "<x:Anchor>1, 4, 1, 2, 1, 24, 2, 2</x:Anchor>";

// An ActiveX control prints the picture the file keeps of it: the image of its legacy shape
// (client data of type Pict), where the sheet's controls name that shape. (The 40 check boxes of
// a form printed nothing.) A Pict shape no control names (an embedded object's), one marked not to
// print and one whose picture is not in the package print nothing.
TEST_F(XlsxControls, ActiveXControlsPrintTheirPictures)
{
    // A small metafile: a box, as a check box's picture.
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(dc);
    Rectangle(dc, 0, 0, 16, 16);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    ASSERT_TRUE(emf);
    std::vector<BYTE> picture(GetEnhMetaFileBits(emf, 0, nullptr));
    ASSERT_EQ(GetEnhMetaFileBits(emf, UINT(picture.size()), picture.data()), picture.size());
    DeleteEnhMetaFile(emf);
    auto pict = [](const std::string& more = {}, const char* image = "rIdPicture", const char* anchor = kPictAnchor,
                    const char* style = "position:absolute;width:15pt;height:15pt") {
        return std::string("<v:shape id=\"CheckBox1\" o:spid=\"_x0000_s1025\" type=\"#_x0000_t201\" style='") + style +
               "' stroked=\"f\"><v:imagedata o:relid=\"" + image +
               "\" o:title=\"\"/><x:ClientData ObjectType=\"Pict\"><x:SizeWithCells/>" + anchor + more +
               "<x:CF>Pict</x:CF><x:AutoPict/></x:ClientData></v:shape>";
    };
    const std::string listed = "<controls><control shapeId=\"1025\" r:id=\"rIdX\" name=\"CheckBox1\"/></controls>";
    const struct {
        const char* what;
        std::string shape, controls;
        const char* drawn;
    } cases[] = {
        {"a control's picture", pict(), listed, "type 75 at 68,22 20x20 unfilled\n"},
        {"a shape no control names", pict(), "", ""},
        {"not printed", pict("<x:PrintObject>False</x:PrintObject>"), listed, ""},
        {"its picture missing", pict({}, "rIdNone"), listed, ""},
        // Excel groups some controls' shapes and anchors none of them (27 of a form's 40 check
        // boxes printed nothing): the styles place them, a group's in its coordinates.
        {"in a group, by the group's coordinates",
         "<v:group style='position:absolute;margin-left:51pt;margin-top:16.5pt;width:30pt;height:30pt' "
         "coordorigin=\"100,200\" coordsize=\"80,80\">" +
             pict({}, "rIdPicture", "", "position:absolute;left:100;top:200;width:40;height:40") + "</v:group>",
         listed, "type 75 at 68,22 20x20 unfilled\n"},
        {"in a group of no size given",
         "<v:group style='position:absolute;margin-left:51pt;margin-top:16.5pt' coordsize=\"80,80\">" +
             pict({}, "rIdPicture", "", "position:absolute;left:100;top:200;width:40;height:40") + "</v:group>",
         listed, ""},
        {"placed by its style in pixels", pict({}, "rIdPicture", "", "position:absolute;left:68;top:22;width:20;height:20"),
         listed, "type 75 at 68,22 20x20 unfilled\n"},
        {"placed by its style in points",
         pict({}, "rIdPicture", "", "position:absolute;margin-left:51pt;margin-top:16.5pt;width:15pt;height:15pt"), listed,
         "type 75 at 68,22 20x20 unfilled\n"},
        {"the anchor before the style", pict({}, "rIdPicture", kPictAnchor, "position:absolute;left:300;top:300;width:9;height:9"),
         listed, "type 75 at 68,22 20x20 unfilled\n"},
        {"neither anchor nor size", pict({}, "rIdPicture", "", "position:absolute;left:68;top:22"), listed, ""},
        {"a length of no unit known", pict({}, "rIdPicture", "", "position:absolute;left:1em;top:22;width:20;height:20"),
         listed, ""},
    };
    int n = 0;
    for (const auto& k : cases) {
        const std::string path = TempPath("activex" + std::to_string(++n) + ".xlsx");
        ControlsPackage(path, k.shape, k.controls, picture);
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path))) << k.what;
        STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
        ASSERT_TRUE(s) << k.what;
        EXPECT_EQ(Dump(*s), k.drawn) << k.what;
        Close(book);
    }
}

} // namespace
