// The shape tests' fixture and helpers: drawing objects as the tests compare them, VML and newer
// shape markup to put in a body, and the peers' verdicts on saved files.
#pragma once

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

namespace docxshapestest {

using namespace docxtest;
using namespace qvo;

// True only when the shell reports status 0, so a failed test and a missing tool both read as
// false.
inline bool Have(const std::string& check) { return std::system(check.c_str()) == 0; }

// Runs the command through the shell and keeps its standard output only. Errors show up only if
// the command itself redirects them, and the exit status is dropped, so callers judge by the text
// or by the file produced.
inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        // fread returns 0 at the end of the stream, which ends the loop; a short last chunk is
        // appended by its real length, zero bytes included.
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        // pclose waits for the command to exit, so files it writes by redirection are complete
        // once Output returns. The schema check and Convert both depend on that.
        pclose(p);
    }
    return out;
}

inline std::string Slurp(const std::filesystem::path& file)
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string,
    // the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// xmllint's verdict on the main part of a package against the WordprocessingML and VML schemas,
// as a reader that knows no newer markup sees it (each compatibility block's fallback in its
// place); empty when it validates or xmllint is absent.
inline std::string DocumentSchemaFailures(const std::filesystem::path& file, const std::filesystem::path& work)
{
    if (!Have("test -x /usr/bin/xmllint && test -x /usr/bin/unzip"))
        return {};
    namespace fs = std::filesystem;
    // A relative schemaLocation would be looked up beside the driver in the work folder, so the
    // schema folder's path is resolved first.
    const fs::path data = fs::weakly_canonical(fs::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    const fs::path driver = work / "driver.xsd";
    std::ofstream out(driver);
    // xmllint takes one schema, while a document mixes several namespaces. This driver defines
    // nothing itself and only imports one schema for each namespace.
    out << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
    for (const auto& [ns, schema] : std::vector<std::pair<std::string, std::string>>{
             {"http://www.w3.org/XML/1998/namespace", "xml.xsd"},
             {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "wml.xsd"},
             {"urn:schemas-microsoft-com:vml", "vml-main.xsd"},
             {"urn:schemas-microsoft-com:office:office", "vml-officeDrawing.xsd"},
             {"urn:schemas-microsoft-com:office:word", "vml-wordprocessingDrawing.xsd"}})
        out << "<xs:import namespace='" << ns << "' schemaLocation='" << (data / schema).string() << "'/>";
    out << "</xs:schema>\n";
    // The stream is still in scope when xmllint runs, so without this close the end of the driver
    // could still sit in its buffer.
    out.close();
    const fs::path part = work / "document.xml";
    // The pattern is non-greedy, so each block is replaced by its own fallback, and re.S lets it
    // span line breaks. For example, a block with a wps choice and a w:pict fallback leaves just
    // the w:pict in document.xml.
    Output("/usr/bin/unzip -p '" + file.string() + "' word/document.xml | /usr/bin/python3 -c \"import re, sys; "
           "sys.stdout.write(re.sub(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)</mc:Fallback>"
           "</mc:AlternateContent>', r'\\1', sys.stdin.read(), flags=re.S))\" > '" + part.string() + "'");
    // xmllint writes both its verdict and its errors to the error stream, hence the redirection
    // into the captured output.
    const std::string verdict =
        Output("/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + part.string() + "' 2>&1");
    // On success xmllint prints the file name followed by "validates"; on failure it prints "fails
    // to validate", which doesn't contain the searched word. In that case the whole output is
    // returned, so a test can show the errors.
    return verdict.find(" validates") == std::string::npos ? verdict : std::string();
}

// One drawing object as the tests compare it.
struct Seen {
    LONG type = 0;
    std::u16string text;
    bool bold = false; // some run of the text is bold
    // Stays all zero for an object without an anchor, which then sorts as if its left edge were 0.
    DRect rect{};
    LONG valign = 0;
    float angle = 0; // radians, counter-clockwise
    std::string rich; // the text's RTF
    float lineWidth = -1; // points; -1 when the shape gives none
    long lineColour = -1, fillColour = -1; // 0xBBGGRR; -1 when the shape gives none
    // Both read as on unless the shape holds an explicit 0.
    bool lineOn = true, filled = true;
    bool shadow = false;
    long shadowColour = -1, shadowOpacity = -1; // 0xBBGGRR; 16.16
    float shadowX = 0, shadowY = 0; // points
    long dash = -1, startArrow = -1, endArrow = -1, endWidth = -1; // the drawing layer's codes
    long fillType = -1, fillBack = -1; // the drawing layer's fill type; its second colour, 0xBBGGRR
    LONG kind = -1;                     // the drawing object's kind (4 text art)
    std::u16string art, face;           // text art's words and face
};

// Shapes turns a document's live drawing objects into plain Seen values, while Convert hands a
// saved file to LibreOffice. Only Convert needs the fixture's state, for its folder.
class DocxShapes : public DrawingImport {
protected:

    // The document's drawing objects (a group's members in its place), sorted by their left edge.
    static std::vector<Seen> Shapes(CWDocument* doc)
    {
        std::vector<Seen> out;
        for (auto& [key, group] : doc->pageGroups)
            for (auto& o : group->Objects())
                AddSeen(doc->context, o, out, 0);
        // Objects with equal left edges may come out in any order, so a test that picks shapes by
        // index needs them at different left edges.
        std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.rect.x0 < b.rect.x0; });
        return out;
    }
    // Appends one entry for a plain object, or calls itself for each member of a group. The group
    // itself leaves no entry.
    static void AddSeen(const ctx::c_ctx& c, const TPtr<I_base_object>& o, std::vector<Seen>& out, int depth)
    {
        // The depth limit bounds the recursion: a group found at depth 16 is no longer opened but
        // recorded as a single object.
        if (TPtr<I_group> group = query<I_group>(o); group && depth < 16) {
            // The iterator is owned here and freed on leaving the block; the loop condition covers
            // a null one.
            std::unique_ptr<object_iterator> members(group->iterate());
            for (; members && !members->is_done(); members->next())
                AddSeen(c, members->current(), out, depth + 1);
            return;
        }
        {
            {
                Seen s;
                // Each lookup below may come back null and is tested before use, so an object that
                // lacks a shape, anchor or text still gets an entry, with defaults in those
                // fields.
                TPtr<I_the_object> object = query<I_the_object>(o);
                TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
                s.type = shape ? shape->get_shape_type() : -1;
                if (smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr)
                    if (const attribute_found w = a->find(459, false); !w.missing) {
                        // The attribute holds the bit pattern of a float, not a number to convert:
                        // 0x3F800000 means 1.0 point. memcpy reinterprets the bits without
                        // breaking aliasing rules.
                        const std::uint32_t bits = std::uint32_t(w.value);
                        std::memcpy(&s.lineWidth, &bits, sizeof bits);
                    }
                if (smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : nullptr) {
                    // Folds "not given" into -1, the value the Seen fields use for it.
                    auto value = [&](LONG id) {
                        const attribute_found f = a->find(id, false);
                        return f.missing ? -1L : long(f.value);
                    };
                    // The ids below mix hexadecimal and decimal: 0x1C0 is 448 and 0x181 is 385.
                    s.lineColour = value(0x1C0);
                    s.fillColour = value(0x181);
                    // An absent attribute arrives here as -1, which isn't 0, so a line or fill
                    // counts as on by default.
                    s.lineOn = value(0x1FC) != 0;
                    s.filled = value(0x1BB) != 0;
                    // Compared with 1, unlike the two flags above, so an absent attribute means no
                    // shadow.
                    s.shadow = value(574) == 1;
                    s.shadowColour = value(513);
                    s.shadowOpacity = value(516);
                    // These attributes also carry float bits, as the line width does.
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
                // Text art sits under its own decorator name, apart from the ordinary text looked
                // up below, so its words go to art and never to text.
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
                    // Copied by length, so the RTF isn't cut at a zero byte.
                    if (rich && rich->data())
                        s.rich.assign(static_cast<const char*>(rich->data()), rich->size());
                    // If the RTF doesn't parse, text stays empty while rich still holds the raw
                    // RTF for inspection.
                    if (!s.rich.empty() && RtfToRuns(s.rich, runs))
                        for (const RtfRun& run : runs) {
                            s.text += run.text;
                            // Empty runs are ignored, so bold formatting with no characters
                            // doesn't count; one bold run with text is enough.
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
        // LibreOffice allows one running instance per profile. A profile of its own keeps the
        // conversion apart from an instance already open on the user's profile.
        const std::filesystem::path profile = dir / "lo-profile";
        // The time limit ends a hung conversion after 300 seconds. Output and errors are
        // discarded, so failure shows only as a missing result file.
        Output("cd '" + dir.string() + "' && timeout 300 /usr/bin/soffice -env:UserInstallation=file://" +
               profile.string() + " --headless --convert-to '" + format + "' --outdir '" + out.string() + "' '" +
               file.string() + "' >/dev/null 2>&1");
        // A format may name a filter after a colon: "pdf:writer_pdf_Export" gives "pdf". Without a
        // colon, find returns npos and the whole string is kept.
        const std::string ext = format.substr(0, format.find(':'));
        // Built from the name alone without checking that the file exists: a.docx converted to pdf
        // gives a.pdf in the out folder.
        return out / (file.stem().string() + "." + ext);
    }
};

inline const std::string kV = "urn:schemas-microsoft-com:vml";
// Ends in a semicolon so that margins and sizes can be appended directly.
inline const std::string kPage = "position:absolute;mso-position-horizontal-relative:page;mso-position-vertical-relative:page;";

// Declares the v prefix itself but relies on the surrounding document for w. The content must be
// whole paragraphs, as Para makes them, and attributes and style go in unescaped.
inline std::string Vml(const std::string& element, const std::string& attributes, const std::string& style,
                       const std::string& content)
{
    return "<w:r><w:pict><v:" + element + " xmlns:v=\"" + kV + "\" " + attributes + " style=\"" + style +
           "\"><v:textbox><w:txbxContent>" + content + "</w:txbxContent></v:textbox></v:" + element +
           "></w:pict></w:r>";
}

inline std::string Para(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
inline std::string TextRun(const std::string& text, bool bold = false)
{
    // The run properties must come before the text in a run. Preserving space keeps leading and
    // trailing blanks; the text is inserted unescaped, so an ampersand must already be an entity.
    return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r>";
}

// ---- newer shape markup (wps) without a VML fallback ----

inline const std::string kWpsNs = "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                           "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

// A run with a w:drawing anchored to the page at (x, y) inches, w by h inches, holding one wps shape
// whose inner XML is given.
inline std::string Wps(double x, double y, double w, double h, const std::string& shape, const std::string& wrap = "<wp:wrapSquare wrapText=\"bothSides\"/>")
{
    // There are 914400 EMU to an inch, and the markup takes whole numbers: 1.5 inches becomes
    // 1371600.
    auto emu = [](double inches) { return std::to_string(std::llround(inches * 914400)); };
    // The schema fixes the order of the anchor's children, so the wrap element has to stand
    // between the extent and docPr.
    return "<w:r><w:drawing " + kWpsNs + "><wp:anchor simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" "
           "layoutInCell=\"1\" allowOverlap=\"1\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"page\"><wp:posOffset>" + emu(x) + "</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"page\"><wp:posOffset>" + emu(y) + "</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"" + emu(w) + "\" cy=\"" + emu(h) + "\"/>" + wrap + "<wp:docPr id=\"1\" name=\"s\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<wps:wsp>" + shape + "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

// Follows Geometry's output when a shape is put together, since wps:wsp wants its properties
// first, then the text box, then bodyPr.
inline std::string WpsBox(const std::string& content, const std::string& anchor = "t")
{
    return "<wps:txbx><w:txbxContent>" + content + "</w:txbxContent></wps:txbx><wps:bodyPr anchor=\"" + anchor + "\"/>";
}

// The rest goes after the preset geometry, where the schema expects fill and line.
inline std::string Geometry(const std::string& prst, const std::string& rest = "")
{
    return "<wps:spPr><a:prstGeom prst=\"" + prst + "\"><a:avLst/></a:prstGeom>" + rest + "</wps:spPr>";
}

// How far below its paragraph's top on the page each floating object anchored in body and in
// its tables' cells stands (0.1 mm), by its paragraph's text. A cell's paragraph stands where
// the page first drew the cell.
inline void BelowParagraphs(CTextBody* body, std::map<std::string, long>& out, int depth = 0)
{
    // A null body ends the loop at once, and the depth limit bounds tables nested in cells.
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
            // A cell's top is worked out from its first frame's stub and line offsets; other
            // bodies ask the drawing layer.
            if (body->kind == CTextBody::CellBody) {
                if (!body->firstFrame->stub)
                    continue;
                // The stub holds the frame's outer top; its lines start below the frame's margin.
                top = body->firstFrame->stub->rect.y0 + CWTableCellContent::FrameVMargin + body->lines[line].top -
                      body->lines[0].top;
            } else {
                // If no top is found, the fallback puts the result about 100000 units too far
                // down, so the entry stays in the map with an unmistakable value.
                top = wdraw::ParagraphTopOnPage(*body, field->m_nPos).value_or(-100000);
            }
            const std::u16string text = body->GetText();
            std::string words;
            // The key is the paragraph's text up to its carriage return, with control and
            // non-ASCII characters dropped: "Café 1" becomes "Caf 1".
            for (int k = body->lines[line].start; k < int(text.size()) && text[size_t(k)] != u'\r'; ++k)
                if (text[size_t(k)] >= 32 && text[size_t(k)] < 128)
                    words += char(text[size_t(k)]);
            // Negative when the object stands above its paragraph. A second object under the same
            // key overwrites the first, so paragraphs need distinct texts.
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

// Whether the PDF's first page, drawn at one pixel a millimetre, is near the colour (0xRRGGBB) at
// each point (x, y in millimetres from the page's top-left corner); empty when it cannot be drawn.
inline std::string InkAt(const std::filesystem::path& pdf, const std::filesystem::path& work, long rgb,
                         const std::vector<std::pair<int, int>>& points)
{
    if (!Have("test -x /usr/bin/pdftoppm && /usr/bin/python3 -c 'import PIL' 2>/dev/null"))
        return {};
    // At 25.4 dots per inch a pixel is one millimetre, so points serve as pixel coordinates
    // unchanged. With -singlefile only one page is written, as ink.png with no page number.
    Output("/usr/bin/pdftoppm -r 25.4 -png -singlefile '" + pdf.string() + "' '" + (work / "ink").string() + "'");
    std::string list;
    for (const auto& [x, y] : points)
        list += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
    // Prints one digit per point, in order, and a newline: "101" means the second point missed.
    // Each channel must be within 39 of the wanted one; 0xFF8000 is split into 255, 128 and 0.
    return Output("/usr/bin/python3 -c \"import sys; from PIL import Image; p = Image.open(sys.argv[1]).convert('RGB'); "
                  "c = (" + std::to_string((rgb >> 16) & 255) + "," + std::to_string((rgb >> 8) & 255) + "," +
                  std::to_string(rgb & 255) + "); print(''.join('1' if all(abs(p.getpixel(q)[i] - c[i]) < 40 "
                  "for i in range(3)) else '0' for q in [" + list + "]))\" '" + (work / "ink.png").string() + "'");
}

// The fill type (384) and fill picture (390) of each drawing object, sorted by its left edge;
// -1 where the shape gives none.
inline std::vector<std::pair<long, long>> FillPictures(CWDocument* doc)
{
    std::vector<std::pair<double, std::pair<long, long>>> seen;
    const ctx::c_ctx c = doc->context;
    // Unlike Shapes, this doesn't open groups, so a group counts as one entry.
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
            // The left edge is kept only as the sort key and dropped afterwards; an object without
            // an anchor sorts at 0.
            seen.push_back({placed ? placed->get_rect(c).x0 : 0, {value(384), value(390)}});
        }
    // Compares the left edge alone, so the order of objects sharing one is unspecified.
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<long, long>> out;
    for (const auto& s : seen)
        out.push_back(s.second);
    return out;
}

} // namespace docxshapestest
