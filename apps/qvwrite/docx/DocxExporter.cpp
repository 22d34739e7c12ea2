#include "apps/qvwrite/docx/DocxExporter.h"

#include "apps/qvwrite/docx/DocxCellFields.h"
#include "apps/qvwrite/docx/DocxChart.h"
#include "apps/qvwrite/docx/DocxOle.h"
#include "apps/qvwrite/docx/DocxPatterns.h"
#include "apps/qvwrite/docx/DocxPropWriters.h"
#include "apps/qvwrite/docx/DocxTableRecords.h"
#include "apps/qvwrite/docx/DocxTableBuilder.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/docx/DocxCurve.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/props/Fills.h"
#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxWps.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/FrameLine.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/ColumnBlockFlags.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/TextRtf.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/richedit/public/RichEdit.h"
#include "ooxml/oxscopes/Scopes.h"
#include "shared/dgxio/shapetypes/Shapetypes.h"
#include "shared/dgxio/tables/Converters.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/vml/Colors.h"
#include "shared/dgxio/vml/Parsers.h"
#include "platform/win/File.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "platform/win/Thread.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/Sax.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/odep/CT_Properties.h"
#include "oxcomplex/vml_ct.h"
#include "oxcomplex/vmlo_ct.h"
#include "oxcomplex/vmlw_ct.h"
#include "oxcomplex/wd_ct.h"
#include "oxcomplex/wml_ct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <type_traits>
#include <utility>

namespace wml = msox::ooxml::wml::_2006::main;
namespace odep = msox::ooxml::odoc::_2006::extended_properties;
namespace ch = msox::ooxml::dml::_2006::ch;
namespace dml = msox::ooxml::dml::_2006::main;
namespace wd = msox::ooxml::dml::_2006::wdraw;
using xmlbind::impl::A_CT_base;

namespace {

// The paragraph [start, end) holds a table and nothing else: its first part, then only the
// parts that continue it on later pages (pagination puts them beside it).
bool HoldsTableAlone(const CTextBody& body, int start, int end)
{
    auto* head = end > start ? dynamic_cast<GFieldTable*>(body.GetTableFieldAt(start)) : nullptr;
    if (!head || head->m_nFirstRow > 0)
        return false;
    const GFieldTable* part = head;
    for (int pos = start + 1; pos < end; ++pos) {
        auto* next = dynamic_cast<GFieldTable*>(body.GetTableFieldAt(pos));
        if (!next || next != part->m_pNextPart)
            return false;
        part = next;
    }
    return true;
}

// A link's relationship target: a local file's path ("/a b", "C:\\x", "\\\\host\\share") as
// the file URL readers follow ("file:///a%20b", "file:///C:/x", "file://host/share"); any other
// address as it stands.
std::u16string LinkTarget(const std::u16string& address)
{
    auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    std::u16string path;
    if (address.size() > 2 && address[0] == u'\\' && address[1] == u'\\')
        path = u"//" + address.substr(2); // a share: its host stands after the two slashes
    else if (!address.empty() && address[0] == u'/' && (address.size() < 2 || address[1] != u'/'))
        path = u"//" + address;
    else if (address.size() > 2 && letter(address[0]) && address[1] == u':' && (address[2] == u'\\' || address[2] == u'/'))
        path = u"///" + address;
    else
        return address;
    std::u16string out = u"file:";
    for (char16_t c : path) {
        if (c == u'\\')
            c = u'/';
        if (c == u' ' || c == u'%' || c == u'#' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c < 0x20) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += u'%';
            out += char16_t(kHex[(c >> 4) & 15]);
            out += char16_t(kHex[c & 15]);
        } else {
            out += c;
        }
    }
    return out;
}

constexpr std::u16string_view kWordNs = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::u16string_view kAppNs = u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
constexpr std::u16string_view kChartNs = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::u16string_view kVmlNs = u"urn:schemas-microsoft-com:vml";
constexpr std::u16string_view kWordVmlNs = u"urn:schemas-microsoft-com:office:word";
const std::u16string kRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::u16string kType = u"application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Enumeration values: 1-based positions of their literals.
constexpr std::uint32_t kFldBegin = 1, kFldSeparate = 2, kFldEnd = 3;
constexpr std::uint32_t kBrPage = 1;
constexpr std::uint32_t kSectContinuous = 3; // ST_SectionMark: nextPage, nextColumn, continuous
constexpr std::uint32_t kHdrEven = 1, kHdrDefault = 2, kHdrFirst = 3;
constexpr std::uint32_t kOrientLandscape = 2;
constexpr std::uint32_t kStyleParagraph = 1, kStyleCharacter = 2;
constexpr std::uint32_t kNoteSeparator = 2, kNoteContinuation = 3;

// Paragraph-ending characters of a body's text.
constexpr char16_t kParagraph = 13, kPage = 12, kSection = 8, kLine = 10, kTab = 9, kObject = 1;

xmlbind::hex_color HexOf(COLORREF c)
{
    xmlbind::hex_color colour;
    colour.rgb = (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    return colour;
}

// 0.1 mm to whole points.
std::int64_t RoundPoints(std::int64_t mm10)
{
    return (mm10 * 72 + (mm10 >= 0 ? 127 : -127)) / 254;
}

std::u16string Decimal(std::int64_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The shading value (1-based position: solid 3, pct5 16 .. pct95 38) of a tint percentage: each
// percentage goes to the step it lies closest to, above 97 is solid.
std::uint32_t PercentShading(INT percent)
{
    static constexpr INT kUpTo[] = {7,  10, 13, 17, 22, 27, 32, 35, 38, 42, 47, 52,
                                    57, 60, 63, 67, 72, 77, 82, 85, 88, 92, 97};
    for (size_t i = 0; i < std::size(kUpTo); ++i)
        if (percent <= kUpTo[i])
            return std::uint32_t(16 + i);
    return 3;
}

bool NeedsPreserve(std::u16string_view s)
{
    return !s.empty() && (s.front() == u' ' || s.back() == u' ' || s.find(u"  ") != std::u16string_view::npos);
}

// A style id from a display name: letters and digits only.
std::u16string StyleIdFromName(std::u16string_view name)
{
    std::u16string id;
    for (char16_t c : name)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x7F)
            id.push_back(c);
    return id;
}

} // namespace

struct DocxExportContext {
    CWDocument* document = nullptr;
    std::u16string path;
    xmlbind::impl::IOSCOPE* io = nullptr;
    pkgzip::PackagePtr package;
    pkgzip::Part* main = nullptr;
    std::string error;
    std::vector<std::u16string> leftOut;
    // Pictures written through the filter site.
    docx::DrawingExport drawings;
    // Per named style: its id in the styles part, and for a paragraph style the id of the
    // character style linked to it.
    std::vector<std::u16string> styleIds;
    std::vector<std::u16string> linkedIds;
    GFontStyle normalFont;
    GParaStyle normalPara;
    // Parts written after the main walk, with their roots and element names.
    struct PendingPart {
        pkgzip::Part* part;
        A_CT_base* root;
        std::u16string_view element;
        std::u16string_view ns = {}; // empty: WordprocessingML, or the extended properties'
        std::u16string_view prefix = {};
    };
    std::vector<PendingPart> pending;
    wml::C_CT_Numbering* numbering = nullptr;
    // List style index -> numId of its definition.
    std::map<int, std::int64_t> lists;
    // List style -> abstractNumId of its definition; the last numId given; per list style, the
    // level and counters of the last label written.
    std::map<int, std::int64_t> abstracts;
    std::int64_t numIds = 0;
    std::map<int, std::pair<int, std::array<INT, GList::Levels>>> lastLabels;
    wml::C_CT_Footnotes* footnotes = nullptr;
    pkgzip::Part* footnotesPart = nullptr;
    std::int64_t nextNote = 1;
    int headers = 0, footers = 0;
    // The part whose relationships the objects of the body being written go into.
    pkgzip::Part* current = nullptr;
    // VML shapes written (their ids) and the shape types each part holds already.
    int vmlShapes = 0;
    // The anchor field of the shape being written (its kept placement and stacking height).
    const GFieldAnchor* shapeAnchor = nullptr;
    std::set<std::pair<pkgzip::Part*, LONG>> shapetypes;
    // Pictures of picture fills, each written once from the image pool.
    dgxio::ImagesRef images;
    std::u16string FillPicture(qvo::I_attributes_wrapper* look, pkgzip::Part* part);
    // Per part, each VML shape's id and its newer markup, which goes beside it when the part is saved.
    std::map<pkgzip::Part*, std::vector<std::pair<std::u16string, std::string>>> wpsChoices;
    // Contents: the targets of the main text's entries in text order (the paragraph holding one
    // gets its bookmark), the contents field whose end is still to come (written after the
    // paragraph of its last entry), and the hyperlink a contents line's runs go into.
    std::vector<INT> tocTargets;
    GFieldTOC* openToc = nullptr;
    bool closeToc = false;
    wml::C_CT_Hyperlink* link = nullptr;

    ~DocxExportContext()
    {
        if (io)
            io->destroy();
    }

    xmlbind::impl::CTSCOPE* Ct() const { return io->ct_scope(); }
    pkgzip::Part* AddPart(const std::u16string& name, const std::u16string& type, A_CT_base* root,
                          std::u16string_view element)
    {
        pkgzip::Part* part = package->create_part(name, type);
        if (part)
            pending.push_back({part, root, element});
        else if (error.empty())
            error = "cannot create part";
        return part;
    }
    std::u16string Relate(pkgzip::Part* from, pkgzip::Part* to, const std::u16string& type)
    {
        pkgzip::Relationship* r = from && to ? from->relationships().add(to, kRel + type) : nullptr;
        return r ? r->id() : std::u16string();
    }

    void Prepare();
    void WriteStyles();
    void WriteSettings();
    void WriteApp();
    // frame: the frame whose text the body is (its paragraphs carry its position), else null.
    template <class Container>
    void WriteBody(Container* out, CTextBody* body, bool main, const CFrame* frame = nullptr);
    template <class Container>
    wml::C_CT_P* WriteParagraph(Container* out, CTextBody* body, int start, int end, const CFrame* frame);
    // A link cell: a hyperlink to its address (a relationship of the current part) holding one
    // run with the shown text.
    void WriteLinkCell(wml::C_CT_P* p, GCell& cell, const GFontStyle& format, const GFontStyle& base,
                       const CharRun& run);
    // A table object's whole table: rows with exact or minimum heights, cells with their
    // widths, vertical merges and flat shading, and each cell's text. Continuing parts write
    // nothing.
    template <class Container>
    void WriteTable(Container* out, const GFieldTable& table, const CFrame* floating = nullptr);
    // The frames anchored in body that stand before the paragraph at start (all that are left
    // when start is -1), each written once.
    // boxes: the frames due that go out as text boxes (see WriteTextBoxFrame), for the
    // paragraph written next.
    template <class Container>
    void WriteFramesBefore(Container* out, CTextBody* body, int start, std::vector<CFrame*>& left,
                           std::vector<const CFrame*>& boxes);
    // A frame whose paragraphs hold a table, which framed paragraphs cannot hold: a VML text
    // box in a run of p at the frame's size and place, its text the box's content.
    void WriteTextBoxFrame(wml::C_CT_P* p, const CFrame& frame);
    void WriteFrameProps(wml::C_CT_PPr* pPr, const CFrame& frame);
    // The cell's visible lines as its own borders, each in the line type the import reads back.
    void WriteCellBorders(wml::C_CT_TcPr* tcPr, CTableItemCell& cell);
    // The border box and shading of the groups the paragraph at start lies in; false when none.
    bool WriteBordersAndShading(wml::C_CT_PPr* pPr, CTextBody* body, int start);
    void WriteObject(wml::C_CT_P* p, CTextBody* body, int pos, const GFontStyle& format, const GFontStyle& base,
                     const CharRun& run);
    // An anchored object embedding a chart: a chart part related from the current part and an
    // in-line drawing of the object's size naming it. False when the object embeds no chart or
    // the chart cannot be written (nothing is added then).
    bool WriteChart(wml::C_CT_P* p, GFieldAnchor& anchor, const GFontStyle& format, const GFontStyle& base,
                    const CharRun& run);
    // An anchored shape or text box as a VML element in a w:pict: its preset (a shape type of
    // the part for the presets VML has no element of), size, place, fill, line and its text as
    // the shape's text box. False when the object is no shape or text box (nothing is added).
    // A floating shape's VML place: margin-left and margin-top (each empty when aligned), then
    // the rest of its placement, each with a leading ';'.
    struct VmlPlace {
        std::u16string left, top, tail;
    };
    VmlPlace VmlPlaceOf(const GFieldAnchor& anchor, const qvo::DRect& r);
    bool WriteShape(wml::C_CT_P* p, GFieldAnchor& anchor, const GFontStyle& format, const GFontStyle& base,
                    const CharRun& run);
    // The VML elements of one shape, in writing order (a shape type the part has not had yet
    // first), placed by style; floating adds the wrap, and outside a group the newer markup's
    // twin is kept for the part. False when the object is no shape, curve or text box.
    bool VmlShapeElements(qvo::TPtr<qvo::I_the_object> object, qvo::TPtr<qvo::I_anchor> placed, std::u16string style,
                          bool floating, int wrapKind, bool inGroup, std::vector<A_CT_base*>& out);
    // A drawn group as a v:group placed by style, its members in its own coordinates (127 to a
    // whole point); members without a VML form are listed as left out. Null past 16 levels.
    msox::vml::C_CT_Group* VmlGroupElement(qvo::TPtr<qvo::I_group> group, const qvo::DRect& bounds,
                                           const std::u16string& style, int depth);
    // An anchored embedded OLE object as a w:object: a VML picture-frame shape of the object's
    // size and place showing its picture, and an o:OLEObject naming its class and the embedding
    // part that holds its storage. False when the object is no OLE object, or one that cannot
    // be saved (listed; its picture stands in).
    bool WriteOle(wml::C_CT_P* p, GFieldAnchor& anchor, const GFontStyle& format, const GFontStyle& base,
                  const CharRun& run);
    // The shape's rich text as paragraphs of content; false when the RTF does not read.
    // words (when given) tells whether the text holds anything but white space.
    bool WriteShapeText(wml::C_CT_TxbxContent* content, const std::string& rtf, bool* words = nullptr);
    // A WordprocessingML element of the tree as XML text declaring its namespaces; empty when it
    // cannot be written.
    std::string ElementXml(A_CT_base* element, std::u16string_view local);
    wml::C_CT_R* NewRun(wml::C_CT_P* p, const GFontStyle& format, const GFontStyle& base, const CharRun& run);
    // A section's properties, its columns those of the column block at columnsAt (its start
    // when -1); continuous: the part it closes began without a new page. Its headers and
    // footers go only into the first of its parts (a section split by column changes has more).
    void WriteSection(wml::C_CT_SectPr* sectPr, int section, int columnsAt = -1, bool continuous = false,
                      bool references = true);
    // The numId of a list style's definition, written on first use.
    std::int64_t ListId(int style);
    // A new instance of the style's definition whose level starts at start; it becomes the
    // style's instance.
    std::int64_t RestartList(int style, int level, INT start);
    std::u16string WriteHeaderFooter(CTextBody* body, bool footer);
    bool SaveParts();
};

// ---- set-up ----

void DocxExportContext::Prepare()
{
    const int count = int(document->namedStyles.size());
    const NamedStyleEntry& normal = document->NamedStyleAt(0);
    normalFont = document->FontStyleAt(normal.font);
    normalPara = document->ParaStyleAt(normal.para >= 0 ? normal.para : 0);
    // Ids are unique: a name met again takes the first free number after it.
    for (int i = 0; i < count; ++i) {
        std::u16string id = i == 0 ? u"Normal" : StyleIdFromName(document->namedStyles[size_t(i)].Name());
        if (id.empty()) {
            const std::string digits = std::to_string(i);
            id = u"Style" + std::u16string(digits.begin(), digits.end());
        }
        std::u16string unique = id;
        for (int n = 1; std::find(styleIds.begin(), styleIds.end(), unique) != styleIds.end(); ++n) {
            const std::string digits = std::to_string(n);
            unique = id + std::u16string(digits.begin(), digits.end());
        }
        styleIds.push_back(unique);
    }
    auto takeUnique = [&](const std::u16string& id) {
        std::u16string unique = id;
        for (int n = 1; std::find(styleIds.begin(), styleIds.end(), unique) != styleIds.end() ||
                        std::find(linkedIds.begin(), linkedIds.end(), unique) != linkedIds.end();
             ++n) {
            const std::string digits = std::to_string(n);
            unique = id + std::u16string(digits.begin(), digits.end());
        }
        return unique;
    };
    for (int i = 0; i < count; ++i)
        linkedIds.push_back(i > 0 && document->namedStyles[size_t(i)].para >= 0 ? takeUnique(styleIds[size_t(i)] + u"Character")
                                                                                : std::u16string());
    if (CTextBody* text = document->GetMainBody())
        for (int i = 0; i < text->fields.GetCount(); ++i)
            if (text->fields[i]->m_nKind == GField::TOCEntry)
                tocTargets.push_back(static_cast<GFieldTOCEntry*>(text->fields[i])->m_nTarget);
}

void DocxExportContext::WriteStyles()
{
    auto* styles = wml::C_CT_Styles::create(Ct());
    auto* defaults = styles->new_docDefaults();
    docx::WriteRunProps(defaults->new_rPrDefault()->new_rPr(), normalFont, nullptr);
    for (size_t i = 0; i < document->namedStyles.size(); ++i) {
        const NamedStyleEntry& entry = document->namedStyles[i];
        const bool paragraph = entry.para >= 0;
        auto* style = styles->append_style();
        style->set_type(xmlbind::opt_u32(paragraph ? kStyleParagraph : kStyleCharacter));
        style->set_styleId(xmlbind::opt_string(styleIds[i]));
        std::u16string name(entry.Name());
        if (i == 0)
            name = u"Normal";
        else if (name.empty())
            name = styleIds[i];
        style->new_name()->set_val(xmlbind::opt_string(name));
        if (i == 0) {
            style->set_default_(xmlbind::opt_bool(true));
            style->new_qFormat();
            GParaStyle own = normalPara;
            docx::KeepExplicitTabs(own, TabStops::DefaultInterval);
            docx::WriteParaProps(style->new_pPr(), own, nullptr);
            continue;
        }
        if (paragraph) {
            style->new_basedOn()->set_val(xmlbind::opt_string(styleIds[0]));
            style->new_qFormat();
            auto* pPr = wml::C_CT_PPrGeneral::create(Ct());
            GParaStyle own = document->ParaStyleAt(entry.para), base = normalPara;
            docx::KeepExplicitTabs(own, TabStops::DefaultInterval);
            docx::KeepExplicitTabs(base, TabStops::DefaultInterval);
            if (docx::WriteParaProps(pPr, own, &base))
                style->put_pPr(pPr);
        }
        auto* rPr = wml::C_CT_RPr::create(Ct());
        const bool hasRun = docx::WriteRunProps(rPr, document->FontStyleAt(entry.font), &normalFont);
        if (hasRun)
            style->put_rPr(rPr);
        // A paragraph style comes with the character style of its text, linked both ways.
        if (paragraph && !linkedIds[i].empty()) {
            style->new_link()->set_val(xmlbind::opt_string(linkedIds[i]));
            auto* linked = styles->append_style();
            linked->set_type(xmlbind::opt_u32(kStyleCharacter));
            linked->set_styleId(xmlbind::opt_string(linkedIds[i]));
            linked->new_name()->set_val(xmlbind::opt_string(name + u" Character"));
            linked->new_link()->set_val(xmlbind::opt_string(styleIds[i]));
            if (hasRun)
                linked->put_rPr(rPr);
        }
    }
    pkgzip::Part* part = AddPart(u"/word/styles.xml", kType + u"styles+xml", styles, u"styles");
    Relate(main, part, u"styles");
}

void DocxExportContext::WriteSettings()
{
    auto* settings = wml::C_CT_Settings::create(Ct());
    settings->new_defaultTabStop()->set_val(xmlbind::opt_i32(docx::Mm10ToTwips(TabStops::DefaultInterval)));
    bool evenOdd = false;
    for (const SectionRecord& s : document->sections)
        evenOdd = evenOdd || s.format.w[11] != 0;
    if (evenOdd)
        settings->new_evenAndOddHeaders();
    // The active view's zoom: a named mode with its percentage, else the percentage alone (the
    // binding holds a bare percent as a fraction of 100000). None without a view.
    if (const CWView* view = document->GetActiveView()) {
        auto* zoom = settings->new_zoom();
        constexpr std::pair<int, std::uint32_t> kNamed[] = {{0, 3}, {1, 2}, {3, 4}}; // bestFit, fullPage, textFit
        for (const auto& [mode, val] : kNamed)
            if (view->GetZoomMode() == mode)
                zoom->set_val(xmlbind::opt_u32(val));
        zoom->set_percent(xmlbind::opt_percent(xmlbind::percent_value{view->GetZoomPercent() / 100000.0, false}));
    }
    pkgzip::Part* part = AddPart(u"/word/settings.xml", kType + u"settings+xml", settings, u"settings");
    Relate(main, part, u"settings");
    // The numbering part is written even without lists, empty.
    numbering = wml::C_CT_Numbering::create(Ct());
    part = AddPart(u"/word/numbering.xml", kType + u"numbering+xml", numbering, u"numbering");
    Relate(main, part, u"numbering");
}

void DocxExportContext::WriteApp()
{
    auto* app = odep::C_CT_Properties::create(Ct());
    auto number = [](std::int64_t v) { return xmlbind::st_value::of_int(xmlbind::value_form::i32, v); };
    // The statistics of the whole main text, not of its selection.
    CTextBody* body = document->GetMainBody();
    const INT selStart = body->selStart, selEnd = body->selEnd;
    body->selStart = body->selEnd = 0;
    int characters = 0, eastAsian = 0, spaces = 0, lines = 0, paragraphs = 0, pages = 0, words = 0, separator = 1;
    body->CountWords(characters, eastAsian, spaces, lines, paragraphs, pages, words, separator);
    body->selStart = selStart;
    body->selEnd = selEnd;
    app->new_Pages()->set(number(std::max(1, document->GetPageCount())));
    app->new_Words()->set(number(words));
    app->new_CharactersWithSpaces()->set(number(std::int64_t(characters) + eastAsian + spaces));
    CString product;
    product.LoadString(14000);
    app->new_Application()->set_value(xmlbind::opt_string(std::u16string(product.GetString())));
    app->new_DocSecurity()->set(number(0));
    app->new_Lines()->set(number(lines));
    app->new_Paragraphs()->set(number(paragraphs));
    app->new_AppVersion()->set_value(xmlbind::opt_string(u"5.0"));
    pkgzip::Part* part = package->create_part(u"/docProps/app.xml",
                                              u"application/vnd.openxmlformats-officedocument.extended-properties+xml");
    if (!part) {
        error = "cannot create part";
        return;
    }
    pending.push_back({part, app, u"Properties"});
    package->relationships().add(part, kRel + u"extended-properties");
}

// ---- lists ----

std::int64_t DocxExportContext::RestartList(int style, int level, INT start)
{
    ListId(style);
    const std::int64_t id = ++numIds;
    lists[style] = id;
    auto* num = numbering->append_num();
    num->set_numId(xmlbind::opt_i64(id));
    num->new_abstractNumId()->set_val(xmlbind::opt_i64(abstracts[style]));
    auto* over = num->append_lvlOverride();
    over->set_ilvl(xmlbind::opt_i64(std::clamp(level, 1, GList::Levels) - 1));
    over->new_startOverride()->set_val(xmlbind::opt_i64(std::max<INT>(0, start)));
    return id;
}

std::int64_t DocxExportContext::ListId(int style)
{
    if (auto it = lists.find(style); it != lists.end())
        return it->second;
    const std::int64_t id = ++numIds;
    lists[style] = id;
    const std::int64_t abstractId = std::int64_t(abstracts.size());
    abstracts[style] = abstractId;
    auto* definition = numbering->append_abstractNum();
    definition->set_abstractNumId(xmlbind::opt_i64(abstractId));
    definition->new_multiLevelType()->set_val(xmlbind::opt_u32(3)); // hybridMultilevel
    const bool known = style >= 0 && size_t(style) < document->listStyles.size();
    const GListFormat format = known ? document->listStyles[size_t(style)].value : GListFormat(char16_t(0x2022));
    for (int n = 1; n <= GListFormat::Levels; ++n) {
        const GListLevel& level = format.Level(n);
        auto* lvl = definition->append_lvl();
        lvl->set_ilvl(xmlbind::opt_i64(n - 1));
        lvl->new_start()->set_val(xmlbind::opt_i64(level.m_nStart));
        // Literal positions: decimal 1, upperRoman 2, lowerRoman 3, upperLetter 4, lowerLetter 5,
        // ordinal 6, cardinalText 7, ordinalText 8, bullet 24, none 48; the East Asian counting
        // kinds 9 to 24 by their own literals (15 has none of its own: ideographZodiac).
        static constexpr std::uint32_t kEastAsian[] = {40, 39, 32, 31, 38, 35, 32, 33, 12, 17, 21, 13, 22, 14, 25, 26};
        std::uint32_t numFmt = 1;
        if (level.m_nKind == 0)
            numFmt = 48;
        else if (level.m_nKind >= 9 && level.m_nKind <= 24)
            numFmt = kEastAsian[level.m_nKind - 9];
        switch (level.m_nKind) {
        case 2: case 97: numFmt = 5; break;
        case 3: case 65: numFmt = 4; break;
        case 4: case 105: numFmt = 3; break;
        case 5: case 73: numFmt = 2; break;
        case 6: case 83: numFmt = 6; break;
        case 7: case 70: numFmt = 8; break; // ordinal words: "First"
        case 8: case 79: numFmt = 7; break; // cardinal words: "One"
        case GListLevel::BulletKind: numFmt = 24; break;
        default: break;
        }
        lvl->new_numFmt()->set_val(xmlbind::opt_u32(numFmt));
        std::u16string text;
        if (numFmt == 24) {
            text = std::u16string(level.m_szPrefix) + (level.m_chBullet ? level.m_chBullet : char16_t(0x2022)) +
                   level.m_szSuffix;
        } else {
            // As the label shows it: a level that shows the levels above it follows their texts,
            // each with its own prefix and suffix (1.2.3. for the plain levels).
            for (int k = n; k >= 1; --k) {
                const GListLevel& above = format.Level(k);
                text = std::u16string(above.m_szPrefix) + u"%" + char16_t(u'0' + k) + above.m_szSuffix + text;
                if (!above.m_bShowPrevious)
                    break;
            }
        }
        lvl->new_lvlText()->set_val(xmlbind::opt_string(text));
        lvl->new_lvlJc()->set_val(xmlbind::opt_u32(1));
        // The level's indents, where it gives them (a level's default indents reach the
        // paragraphs' own formats when the list is applied): the text at the left indent, the
        // label hanging to the first.
        if (level.m_para.m_nLeftIndent.defined || level.m_para.m_nFirstIndent.defined) {
            const SHORT left = std::max<SHORT>(0, level.m_para.m_nLeftIndent.value);
            const SHORT first = std::clamp<SHORT>(level.m_para.m_nFirstIndent.value, 0, left);
            auto* ind = lvl->new_pPr()->new_ind();
            ind->set_left(xmlbind::opt_i32(docx::Mm10ToTwips(left)));
            ind->set_hanging(xmlbind::opt_i32(docx::Mm10ToTwips(left) - docx::Mm10ToTwips(first)));
        }
        // A bullet keeps the face it is drawn in.
        if (numFmt == 24 && level.m_font.GetFaceName()[0]) {
            auto* fonts = lvl->new_rPr()->new_rFonts();
            fonts->set_ascii(xmlbind::opt_string(std::u16string(level.m_font.GetFaceName())));
            fonts->set_hAnsi(xmlbind::opt_string(std::u16string(level.m_font.GetFaceName())));
        }
    }
    auto* num = numbering->append_num();
    num->set_numId(xmlbind::opt_i64(id));
    num->new_abstractNumId()->set_val(xmlbind::opt_i64(abstractId));
    return id;
}

// ---- text ----

wml::C_CT_R* DocxExportContext::NewRun(wml::C_CT_P* p, const GFontStyle& format, const GFontStyle& base,
                                       const CharRun& run)
{
    auto* r = link ? link->append_r() : p->append_r();
    auto* rPr = wml::C_CT_RPr::create(Ct());
    bool any = false;
    if (run.named && run.style >= 0 && size_t(run.style) < styleIds.size() && run.style != 0 &&
        document->namedStyles[size_t(run.style)].para < 0) {
        rPr->new_rStyle()->set_val(xmlbind::opt_string(styleIds[size_t(run.style)]));
        any = true;
    }
    any = docx::WriteRunProps(rPr, format, &base) || any;
    if (any)
        r->put_rPr(rPr);
    return r;
}

void DocxExportContext::WriteObject(wml::C_CT_P* p, CTextBody* body, int pos, const GFontStyle& format,
                                    const GFontStyle& base, const CharRun& run)
{
    GField* field = body->GetFieldAt(pos);
    if (!field)
        return;
    // A note's own mark at its start.
    if (body->kind == CTextBody::FootnoteBody && pos == 0) {
        GFontStyle raised = format;
        raised.SetEffect(GFontStyle::Superscript, 1);
        raised.SetEffect(GFontStyle::Subscript, 0);
        NewRun(p, raised, base, run)->append_footnoteRef();
        return;
    }
    auto complexField = [&](const std::u16string& instruction, const std::u16string& result) {
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldBegin));
        auto* instr = NewRun(p, format, base, run)->append_instrText();
        instr->set_space(xmlbind::opt_string(u"preserve"));
        instr->set_text(xmlbind::opt_string(u" " + instruction + u" "));
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldSeparate));
        if (!result.empty()) {
            auto* t = NewRun(p, format, base, run)->append_t();
            if (NeedsPreserve(result))
                t->set_space(xmlbind::opt_string(u"preserve"));
            t->set_text(xmlbind::opt_string(result));
        }
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldEnd));
    };
    // Charts first (a chart is no picture), then pictures, related from the part being written
    // (headers, footers and notes are parts of their own).
    if (field->m_nKind == GField::Anchor && WriteChart(p, *static_cast<GFieldAnchor*>(field), format, base, run))
        return;
    if (field->m_nKind == GField::Anchor && WriteOle(p, *static_cast<GFieldAnchor*>(field), format, base, run))
        return;
    if (field->m_nKind == GField::Anchor &&
        docx::WriteDrawing(NewRun(p, format, base, run), field, Ct(), *package, current ? current : main, drawings))
        return;
    if (field->m_nKind == GField::Anchor && WriteShape(p, *static_cast<GFieldAnchor*>(field), format, base, run))
        return;
    switch (field->m_nKind) {
    case GField::DateTime: {
        auto* date = static_cast<GDateTime*>(field);
        // Date and time pictures in their order; TIME is written as DATE with a time picture.
        std::u16string picture = date->GetLocaleFormat().GetString();
        if (picture.empty())
            picture = u"M/d/yyyy";
        std::u16string quoted;
        for (char16_t c : picture)
            if (c != u'"')
                quoted.push_back(c);
        const char16_t* text = date->GetText(0);
        complexField(u"DATE \\@ \"" + quoted + u"\"", text ? text : u"");
        break;
    }
    case GField::PageNum: {
        auto* page = static_cast<GPageNum*>(field);
        const char16_t* text = page->GetText(0);
        complexField(page->m_nStyle == 1 ? u"PAGE \\* ArabicDash" : u"PAGE", text ? text : u"1");
        break;
    }
    case GField::TOC: {
        // The lines that follow are the field's result; its end comes after the last of them.
        auto* contents = static_cast<GFieldTOC*>(field);
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldBegin));
        auto* instr = NewRun(p, format, base, run)->append_instrText();
        instr->set_space(xmlbind::opt_string(u"preserve"));
        instr->set_text(xmlbind::opt_string(u" TOC \\o \"1-3\" \\h \\z \\u "));
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldSeparate));
        if (contents->m_pFirstEntry && body == document->GetMainBody())
            openToc = contents;
        else
            NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldEnd));
        break;
    }
    case GField::TOCEntry: {
        auto* entry = static_cast<GFieldTOCEntry*>(field);
        const std::u16string target = u"_Toc" + Decimal(entry->m_nTarget);
        if (entry->m_bPageNumber) {
            const char16_t* text = entry->GetText(0);
            complexField(u"PAGEREF " + target + u" \\h", text ? text : u"");
        } else {
            if (!link) {
                link = p->append_hyperlink();
                link->set_anchor(xmlbind::opt_string(target));
            }
            const std::u16string text(entry->m_strText.View());
            if (!text.empty()) {
                auto* t = NewRun(p, format, base, run)->append_t();
                if (NeedsPreserve(text))
                    t->set_space(xmlbind::opt_string(u"preserve"));
                t->set_text(xmlbind::opt_string(text));
            }
        }
        if (openToc && entry->m_pOwner == openToc && entry == openToc->LastEntry())
            closeToc = true;
        break;
    }
    case GField::Caption: {
        // The label stands as text before the number, as it is typed: a reader that updates the
        // field keeps it.
        auto* caption = static_cast<GCaption*>(field);
        const std::u16string label(caption->m_strLabel.View());
        if (!label.empty()) {
            auto* t = NewRun(p, format, base, run)->append_t();
            if (NeedsPreserve(label))
                t->set_space(xmlbind::opt_string(u"preserve"));
            t->set_text(xmlbind::opt_string(label));
        }
        static constexpr const char16_t* kWords[] = {u"Arabic", u"roman", u"ALPHABETIC", u"alphabetic"};
        std::u16string instruction = u"SEQ " + label;
        if (caption->m_nNumStyle >= 0 && caption->m_nNumStyle <= 3)
            instruction += u" \\* " + std::u16string(kWords[caption->m_nNumStyle]);
        // A fixed number would be lost without its switch.
        if (caption->m_nFixedNumber > 0)
            instruction += u" \\r " + Decimal(caption->m_nFixedNumber);
        complexField(instruction, fieldnum::NumberText(caption->m_nNumStyle, caption->m_nNumber));
        break;
    }
    case GField::IndexEntry: {
        auto* entry = static_cast<GFieldIndexEntry*>(field);
        std::u16string text;
        for (char16_t c : entry->m_strText.View())
            if (c != u'"')
                text.push_back(c);
        complexField(u"XE \"" + text + u"\"" + (entry->m_bHidden ? u"" : u" \\wv"), u"");
        break;
    }
    case GField::FootNote: {
        // Notes do not nest: a reference inside a note's own text is not written.
        CTextBody* note = field->GetNoteBody();
        if (!note || note == body || body->kind == CTextBody::FootnoteBody)
            break;
        if (!footnotes) {
            footnotes = wml::C_CT_Footnotes::create(Ct());
            // The separators every footnotes part begins with.
            for (auto [id, type] : {std::pair<std::int64_t, std::uint32_t>{-1, kNoteSeparator}, {0, kNoteContinuation}}) {
                auto* sep = footnotes->append_footnote();
                sep->set_type(xmlbind::opt_u32(type));
                sep->set_id(xmlbind::opt_i64(id));
                auto* r = sep->append_p()->append_r();
                if (type == kNoteSeparator)
                    r->append_separator();
                else
                    r->append_continuationSeparator();
            }
            footnotesPart = AddPart(u"/word/footnotes.xml", kType + u"footnotes+xml", footnotes, u"footnotes");
            Relate(main, footnotesPart, u"footnotes");
        }
        const std::int64_t id = nextNote++;
        NewRun(p, format, base, run)->append_footnoteReference()->set_id(xmlbind::opt_i64(id));
        auto* entry = footnotes->append_footnote();
        entry->set_id(xmlbind::opt_i64(id));
        pkgzip::Part* const outer = std::exchange(current, footnotesPart);
        WriteBody(entry, note, false);
        current = outer;
        break;
    }
    case GField::Cell: {
        auto* cell = static_cast<GCell*>(field);
        if (cell->IsHyperlink()) {
            WriteLinkCell(p, *cell, format, base, run);
            break;
        }
        const std::u16string formula = docx::FormulaOf(*cell);
        if (formula.empty()) {
            // A cell without formula (a merge field's value) keeps what it shows.
            const std::u16string shown(cell->GetString().View());
            if (shown.find_first_not_of(u' ') != std::u16string::npos) {
                auto* t = NewRun(p, format, base, run)->append_t();
                if (NeedsPreserve(shown))
                    t->set_space(xmlbind::opt_string(u"preserve"));
                t->set_text(xmlbind::opt_string(shown));
            }
            break;
        }
        complexField(docx::ReduceToFieldName(formula), std::u16string(cell->GetString().View()));
        break;
    }
    case GField::CellTail:
        // The head of the chain wrote the whole value.
        break;
    default: {
        // Kinds without a field form here keep what they show.
        const char16_t* text = field->GetText(0);
        if (text && *text) {
            auto* t = NewRun(p, format, base, run)->append_t();
            if (NeedsPreserve(text))
                t->set_space(xmlbind::opt_string(u"preserve"));
            t->set_text(xmlbind::opt_string(std::u16string(text)));
        }
        const std::string kind = std::to_string(int(field->m_nKind));
        leftOut.push_back(u"object of kind " + std::u16string(kind.begin(), kind.end()));
        break;
    }
    }
}

void DocxExportContext::WriteLinkCell(wml::C_CT_P* p, GCell& cell, const GFontStyle& format, const GFontStyle& base,
                                      const CharRun& run)
{
    const std::u16string address(cell.GetHyperlink().View());
    const std::u16string text(cell.GetDisplayValue().View());
    // "#name" links to a bookmark of this document: an anchor, no relationship.
    const bool bookmark = address.size() > 1 && address.front() == u'#';
    pkgzip::Part* from = current ? current : main;
    pkgzip::Relationship* r = !link && from && !bookmark && !address.empty()
                                  ? from->relationships().add_external(pkgzip::URI(LinkTarget(address)), kRel + u"hyperlink")
                                  : nullptr;
    // Inside a contents line (hyperlinks do not nest) or without an address the words stay.
    wml::C_CT_Hyperlink* const outer = link;
    if (!link && bookmark) {
        link = p->append_hyperlink();
        link->set_anchor(xmlbind::opt_string(address.substr(1)));
        link->set_history(xmlbind::opt_bool(true));
    } else if (r) {
        link = p->append_hyperlink();
        link->set_id(xmlbind::opt_string(r->id()));
        link->set_history(xmlbind::opt_bool(true));
    }
    if (!text.empty()) {
        auto* t = NewRun(p, format, base, run)->append_t();
        if (NeedsPreserve(text))
            t->set_space(xmlbind::opt_string(u"preserve"));
        t->set_text(xmlbind::opt_string(text));
    }
    link = outer;
}

template <class Container>
wml::C_CT_P* DocxExportContext::WriteParagraph(Container* out, CTextBody* body, int start, int end, const CFrame* frame)
{
    auto* p = out->append_p();
    const int paraStart = start;
    const int index = body->FindParagraphAt(start);
    ParaRecord record{0, 0, 0};
    if (body->paragraphs.GetCount() > 0)
        record = body->paragraphs[std::clamp(index, 0, body->paragraphs.GetCount() - 1)];
    const GParaStyle& format = body->GetParaFormatAt(start);
    const GParaStyle* paraBase = &normalPara;
    const GFontStyle* fontBase = &normalFont;
    auto* pPr = wml::C_CT_PPr::create(Ct());
    bool any = false;
    if (record.named && record.style > 0 && size_t(record.style) < styleIds.size()) {
        const NamedStyleEntry& style = document->namedStyles[size_t(record.style)];
        if (style.para >= 0) {
            pPr->new_pStyle()->set_val(xmlbind::opt_string(styleIds[size_t(record.style)]));
            paraBase = &document->ParaStyleAt(style.para);
            fontBase = &document->FontStyleAt(style.font);
            any = true;
        }
    }
    // Default stops and the right-edge stop come back by themselves when the file is read.
    GParaStyle own = format;
    docx::KeepExplicitTabs(own, TabStops::DefaultInterval);
    GParaStyle ownBase = *paraBase;
    docx::KeepExplicitTabs(ownBase, TabStops::DefaultInterval);
    any = docx::WriteParaProps(pPr, own, &ownBase) || any;
    if (frame) {
        WriteFrameProps(pPr, *frame);
        any = true;
    }
    any = WriteBordersAndShading(pPr, body, start) || any;
    // A list label that opens the paragraph is the paragraph's numbering.
    if (start < end && body->GetCharAt(start) == kObject)
        if (GField* field = body->GetFieldAt(start); field && field->m_nKind == GField::List) {
            auto* label = static_cast<GList*>(field);
            auto* numPr = pPr->new_numPr();
            const int level = std::clamp(label->m_nLevel, 1, GList::Levels);
            numPr->new_ilvl()->set_val(xmlbind::opt_i64(level - 1));
            // A label that starts its count anew at another number than counting on would give
            // (or a first one past its level's start) opens an instance of the definition that
            // overrides the level's start.
            const int style = label->m_nListStyle;
            const bool known = style >= 0 && size_t(style) < document->listStyles.size();
            const INT shown = label->m_anCounter[size_t(level - 1)];
            INT counted = known ? document->listStyles[size_t(style)].value.Level(level).m_nStart : shown;
            if (auto last = lastLabels.find(style); last != lastLabels.end() && last->second.first >= level)
                counted = last->second.second[size_t(level - 1)] + 1;
            const bool restart = !label->m_bContinue && known && shown != counted;
            lastLabels[style] = {level, label->m_anCounter};
            numPr->new_numId()->set_val(xmlbind::opt_i64(restart ? RestartList(style, level, shown) : ListId(style)));
            // The label shows in its paragraph mark's format when the file is read again.
            docx::WriteRunProps(pPr->new_rPr(), body->GetFontStyleAt(start), fontBase);
            any = true;
            ++start;
        }
    if (any)
        p->put_pPr(pPr);
    // The first contents target inside the paragraph gets its bookmark (one a paragraph).
    if (body == document->GetMainBody())
        for (INT target : tocTargets)
            if (target >= paraStart && target <= end) {
                const std::u16string name = u"_Toc" + Decimal(target);
                auto* mark = p->append_bookmarkStart();
                mark->set_name(xmlbind::opt_string(name));
                mark->set_id(xmlbind::opt_i64(target));
                p->append_bookmarkEnd()->set_id(xmlbind::opt_i64(target));
                break;
            }
    link = nullptr;

    // Copies: an object's own text (a shape's text box) adds formats to the document's tables,
    // which may move the ones the walk reads.
    const GFontStyle baseFont = *fontBase;
    fontBase = &baseFont;
    GFontStyle pendingFont = normalFont;
    const GFontStyle* pendingFormat = &pendingFont;
    std::u16string pending;
    CharRun pendingRun{};
    auto flush = [&] {
        if (pending.empty())
            return;
        auto* t = NewRun(p, *pendingFormat, *fontBase, pendingRun)->append_t();
        if (NeedsPreserve(pending))
            t->set_space(xmlbind::opt_string(u"preserve"));
        t->set_text(xmlbind::opt_string(pending));
        pending.clear();
    };
    int runIndex = -1;
    for (int pos = start; pos < end; ++pos) {
        const char16_t c = body->GetCharAt(pos);
        const int r = body->FindCharRunAt(pos);
        if (r != runIndex) {
            flush();
            runIndex = r;
            pendingRun = body->charRuns.GetCount() > 0 ? body->charRuns[std::clamp(r, 0, body->charRuns.GetCount() - 1)]
                                                       : CharRun{0, 0, 0};
            pendingFont = body->charRuns.GetCount() > 0 ? body->GetRunFontStyle(r) : normalFont;
        }
        if (c == kTab || c == kLine) {
            flush();
            auto* run = NewRun(p, *pendingFormat, *fontBase, pendingRun);
            if (c == kTab)
                run->append_tab();
            else
                run->append_br();
        } else if (c == kObject) {
            flush();
            WriteObject(p, body, pos, *pendingFormat, *fontBase, pendingRun);
        } else if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) {
            // A surrogate that is not half of a pair has no place in XML.
            const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
            const char16_t next = pos + 1 < end ? body->GetCharAt(pos + 1) : 0;
            const char16_t prev = pos > start ? body->GetCharAt(pos - 1) : 0;
            if ((high && !(next >= 0xDC00 && next <= 0xDFFF)) || (low && !(prev >= 0xD800 && prev <= 0xDBFF)))
                continue;
            pending.push_back(c);
        }
    }
    flush();
    link = nullptr;
    if (closeToc) {
        p->append_r()->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldEnd));
        closeToc = false;
        openToc = nullptr;
    }
    return p;
}

void DocxExportContext::WriteFrameProps(wml::C_CT_PPr* pPr, const CFrame& frame)
{
    // Enumeration values: text 1, margin 2, page 3; exact 2, at least 3; wrap none 6.
    auto* f = pPr->new_framePr();
    f->set_w(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(frame.width))));
    if (frame.heightMode == 2 || frame.heightMode == 1) {
        f->set_h(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(frame.height))));
        f->set_hRule(xmlbind::opt_u32(frame.heightMode == 2 ? 2 : 3));
    }
    f->set_hSpace(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(frame.hPadding))));
    f->set_vSpace(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(frame.vPadding))));
    if (!frame.wrapAround)
        f->set_wrap(xmlbind::opt_u32(6));
    f->set_hAnchor(xmlbind::opt_u32(frame.hAnchor == 0 ? 2 : 3));
    f->set_x(xmlbind::opt_i32(docx::Mm10ToTwips(frame.x)));
    // A frame placed on its page measures from the page's top edge, one by its paragraph from
    // that paragraph.
    f->set_vAnchor(xmlbind::opt_u32(frame.vAnchor == 2 ? 1 : 3));
    f->set_y(xmlbind::opt_i32(docx::Mm10ToTwips(frame.y)));
}

bool DocxExportContext::WriteBordersAndShading(wml::C_CT_PPr* pPr, CTextBody* body, int start)
{
    auto rgb = [](COLORREF c) {
        xmlbind::hex_color h;
        h.rgb = (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        return xmlbind::opt_hexcolor(h);
    };
    bool wrote = false;
    for (int i = 0; i < body->borderGroups.GetCount(); ++i) {
        const BorderGroup& g = body->borderGroups[i];
        if (start < g.start || start >= g.end || !(g.sides & 15))
            continue;
        auto* borders = pPr->new_pBdr();
        // Line styles 0..5 are single lines of growing width, 6 dashed, 7 dotted, 8 dot-dash; the
        // border values are positions: single 3, dotted 6, dashed 7, dotDash 8.
        auto side = [&](int bit, const INT* line, auto make) {
            if (!(g.sides & bit) || line[2] < 0 || line[2] > 8)
                return;
            static constexpr std::uint32_t kVal[] = {3, 3, 3, 3, 3, 3, 7, 6, 8};
            static constexpr std::uint64_t kSize[] = {4, 6, 10, 14, 18, 24, 4, 4, 4};
            auto* b = make();
            b->set_val(xmlbind::opt_u32(kVal[line[2]]));
            b->set_sz(xmlbind::opt_u64(kSize[line[2]]));
            b->set_space(xmlbind::opt_u64(std::uint64_t(std::max<std::int64_t>(0, RoundPoints(g.distance)))));
            b->set_color(rgb(COLORREF(line[0])));
        };
        side(4, g.top, [&] { return borders->new_top(); });
        side(1, g.left, [&] { return borders->new_left(); });
        side(8, g.bottom, [&] { return borders->new_bottom(); });
        side(2, g.right, [&] { return borders->new_right(); });
        wrote = true;
        break;
    }
    for (int i = 0; i < body->shadeGroups.GetCount(); ++i) {
        const ShadeGroup& g = body->shadeGroups[i];
        if (start < g.start || start >= g.end)
            continue;
        auto* shd = pPr->new_shd();
        // Shading values are positions: clear 2, the six hatches from 4, pct5 from 16.
        if (g.pattern >= 0 && g.pattern <= 5) {
            shd->set_val(xmlbind::opt_u32(std::uint32_t(4 + g.pattern)));
            shd->set_color(rgb(g.colour1));
            shd->set_fill(rgb(g.colour2));
        } else if (g.density <= 0) {
            // No tint paints nothing here, so it goes out as a clear shading without a fill
            // rather than as the lightest step.
            shd->set_val(xmlbind::opt_u32(2));
            shd->set_color(xmlbind::opt_hexcolor(xmlbind::hex_color{true, 0}));
            shd->set_fill(xmlbind::opt_hexcolor(xmlbind::hex_color{true, 0}));
        } else if (g.density >= 100) {
            shd->set_val(xmlbind::opt_u32(2));
            shd->set_color(xmlbind::opt_hexcolor(xmlbind::hex_color{true, 0}));
            shd->set_fill(rgb(g.colour1));
        } else {
            shd->set_val(xmlbind::opt_u32(PercentShading(g.density)));
            shd->set_color(rgb(g.colour1));
            shd->set_fill(rgb(g.colour2));
        }
        wrote = true;
        break;
    }
    return wrote;
}

template <class Container>
void DocxExportContext::WriteFramesBefore(Container* out, CTextBody* body, int start, std::vector<CFrame*>& left,
                                          std::vector<const CFrame*>& boxes)
{
    for (auto it = left.begin(); it != left.end();) {
        CFrame* frame = *it;
        bool due = start < 0;
        if (!due && frame->vAnchor == 2)
            due = body->FindParagraphAt(start) >= int(frame->vRef);
        else if (!due)
            due = body->FindFrameIndexAt(start) >= int(frame->vRef);
        if (!due) {
            ++it;
            continue;
        }
        it = left.erase(it);
        // Frames after one that goes out as a text box go out as text boxes too: the import
        // makes the frames in the order it meets them.
        // A box's own line or fill has no form in framed paragraphs, nor has text that runs
        // under the frame or keeps to one side of it: it goes out as a text box.
        if (!boxes.empty() || frame->boxLine != COLORREF(-1) || frame->boxFill != COLORREF(-1) || frame->wrapExcluded ||
            (frame->wrapAround && frame->wrapSide)) {
            boxes.push_back(frame);
            continue;
        }
        // A frame holding a table alone is a floating table.
        if constexpr (!std::is_same_v<Container, wml::C_CT_P>) {
            CTextBody* content = frame->contentBody;
            const bool tableAlone = content->GetTextLength() - 3 == 2 && content->GetCharAt(1) == kParagraph;
            if (GField* f = tableAlone ? content->GetTableFieldAt(0) : nullptr) {
                WriteTable(out, *static_cast<GFieldTable*>(f), frame);
                continue;
            }
            bool table = false;
            for (int pos = 0; !table && pos < content->GetTextLength() - 3; ++pos)
                table = content->GetTableFieldAt(pos) != nullptr;
            if (table) {
                boxes.push_back(frame);
                continue;
            }
        }
        WriteBody(out, frame->contentBody, false, frame);
    }
}

template <class Container>
void DocxExportContext::WriteBody(Container* out, CTextBody* body, bool mainText, const CFrame* frame)
{
    const int length = std::max(0, body->GetTextLength() - 3);
    int section = 0;
    // Within a section, a change of the column count closes a part of it that the next part
    // continues on the same page.
    bool continuous = false, referencesWritten = false;
    auto columnsAt = [&](int pos) {
        const int block = body->FindColumnBlockAt(pos);
        return block >= 0 && block < body->columnBlocks.GetCount() ? body->columnBlocks[block].Columns() : 1;
    };
    // A block that a continuous break started, columns alike or not.
    auto keptStartAt = [&](int pos) {
        const int block = body->FindColumnBlockAt(pos);
        return block >= 0 && block < body->columnBlocks.GetCount() - 1 && body->columnBlocks[block].start == pos &&
               (body->columnBlocks[block].count & kColumnBlockKeptStart) != 0;
    };
    wml::C_CT_P* last = nullptr;
    int start = 0;
    // Frames of framed paragraphs go where their top lies, as paragraphs of their own.
    std::vector<CFrame*> frames;
    if (!frame)
        for (int i = 0; i < body->anchoredFrames.GetCount(); ++i)
            if (CFrame* f = body->anchoredFrames[i]; f && f->contentBody && f->contentBody != body)
                frames.push_back(f);
    // Frames written as text boxes stand in the next paragraph written, as the import reads them.
    std::vector<const CFrame*> boxes;
    auto placeBoxes = [&](wml::C_CT_P* p) {
        if (p)
            for (const CFrame* box : std::exchange(boxes, {}))
                WriteTextBoxFrame(p, *box);
    };
    for (int pos = 0; pos <= length; ++pos) {
        const char16_t c = pos < length ? body->GetCharAt(pos) : kParagraph;
        if (c != kParagraph && c != kPage && c != kSection)
            continue;
        if (!frames.empty())
            WriteFramesBefore(out, body, start, frames, boxes);
        if (c == kSection) {
            // The break closes its section in the paragraph before it (a new one when none).
            if (pos > start || !last)
                last = WriteParagraph(out, body, start, pos, frame);
            if (mainText && section + 1 < document->GetSectionCount()) {
                WriteSection(last->new_pPr()->new_sectPr(), section++, std::max(0, pos - 1), continuous,
                             !referencesWritten);
                continuous = referencesWritten = false;
            }
            placeBoxes(last);
        } else if (c == kPage) {
            if (pos > start)
                placeBoxes(WriteParagraph(out, body, start, pos, frame));
            last = out->append_p();
            last->append_r()->append_br()->set_type(xmlbind::opt_u32(kBrPage));
        } else if (GField* f = HoldsTableAlone(*body, start, pos) ? body->GetTableFieldAt(start) : nullptr) {
            // A paragraph that holds a table alone (with the parts that show it on later pages)
            // is the table.
            if constexpr (!std::is_same_v<Container, wml::C_CT_P>)
                WriteTable(out, *static_cast<GFieldTable*>(f));
        } else {
            // The body's own end closes its last paragraph, empty or not.
            last = WriteParagraph(out, body, start, pos, frame);
            placeBoxes(last);
            if constexpr (std::is_same_v<Container, wml::C_CT_Body>)
                if (mainText && last && pos + 1 < length && body->GetCharAt(pos + 1) != kSection &&
                    (columnsAt(start) != columnsAt(pos + 1) || keptStartAt(pos + 1))) {
                    WriteSection(last->new_pPr()->new_sectPr(), section, start, continuous, !referencesWritten);
                    continuous = referencesWritten = true;
                }
        }
        start = pos + 1;
    }
    if (!frames.empty())
        WriteFramesBefore(out, body, -1, frames, boxes);
    if (!boxes.empty())
        placeBoxes(last ? last : out->append_p());
    if constexpr (std::is_same_v<Container, wml::C_CT_Body>)
        if (mainText)
            WriteSection(out->new_sectPr(), std::max(0, document->GetSectionCount() - 1), std::max(0, length - 1),
                         continuous, !referencesWritten);
}

template <class Container>
void DocxExportContext::WriteTable(Container* out, const GFieldTable& field, const CFrame* floating)
{
    CTable* table = field.m_pTable;
    if (!table || field.m_nFirstRow > 0 || table->GetRowCount() == 0)
        return;
    auto* tbl = out->append_tbl();
    auto* tblPr = tbl->new_tblPr();
    if (floating) {
        // The frame's place, as its framed paragraphs would give it (anchors: text 1, margin 2,
        // page 3); the distances apply on both sides.
        auto* f = tblPr->new_tblpPr();
        const std::int32_t h = std::max(0, docx::Mm10ToTwips(floating->hPadding));
        const std::int32_t v = std::max(0, docx::Mm10ToTwips(floating->vPadding));
        f->set_leftFromText(xmlbind::opt_i32(h));
        f->set_rightFromText(xmlbind::opt_i32(h));
        f->set_topFromText(xmlbind::opt_i32(v));
        f->set_bottomFromText(xmlbind::opt_i32(v));
        f->set_horzAnchor(xmlbind::opt_u32(floating->hAnchor == 0 ? 2 : 3));
        f->set_vertAnchor(xmlbind::opt_u32(floating->vAnchor == 2 ? 1 : 3));
        // The place is the table's, which stands the frame's padding (at least 0.4 mm) inside
        // the frame's edges, as the import reads it.
        f->set_tblpX(xmlbind::opt_i32(docx::Mm10ToTwips(floating->x + std::max<INT>(floating->hPadding, 4))));
        f->set_tblpY(xmlbind::opt_i32(docx::Mm10ToTwips(floating->y + std::max<INT>(floating->vPadding, 4))));
    }
    // Lengths in twips from 0.1 mm.
    auto twips = [](int tenths) { return std::int32_t((std::int64_t(tenths) * 1440 + 127) / 254); };
    // An indented table (one that arrived with tblInd) gives the indent of its first cell's text,
    // as the import reads it; a table at its paragraph's start writes none, as before.
    if (!floating && field.m_pBody) {
        const GParaStyle& format = field.m_pBody->GetParaFormatAt(field.GetPos());
        const int inset = DocxTableBuilder::FirstTextInset(table);
        const int text = format.m_nLeftIndent.value + inset;
        if (format.m_nLeftIndent.defined && format.m_nLeftIndent.value != 0 && inset >= 0 && text != 0) {
            docx::WriteTblWidth(docx::TwipsWidth(twips(text)), tblPr->new_tblInd());
        }
    }
    // The grid holds every row's cell edges (rows need not line up), edges closer than this
    // merged; each cell spans the grid columns between its own edges.
    constexpr std::int64_t kSameEdge = 2;
    std::vector<std::int64_t> edges{0};
    for (TableRow* row : table->m_rows) {
        std::int64_t at = 0;
        for (CTableItem* item : row->m_items)
            edges.push_back(at += std::max(item->GetWidth(), 0));
    }
    std::sort(edges.begin(), edges.end());
    std::vector<std::int64_t> kept;
    for (std::int64_t e : edges)
        if (kept.empty() || e - kept.back() > kSameEdge)
            kept.push_back(e);
    if (kept.size() < 2)
        kept.push_back(kept.front() + 1);
    auto edgeIndex = [&](std::int64_t at) {
        const auto near = std::min_element(kept.begin(), kept.end(), [&](std::int64_t l, std::int64_t r) {
            return std::llabs(l - at) < std::llabs(r - at);
        });
        return std::size_t(near - kept.begin());
    };
    auto* grid = tbl->new_tblGrid();
    for (std::size_t i = 1; i < kept.size(); ++i)
        grid->append_gridCol()->set_w(xmlbind::opt_i32(std::max(1, twips(int(kept[i])) - twips(int(kept[i - 1])))));
    for (TableRow* row : table->m_rows) {
        std::int64_t rowAt = 0;
        auto* tr = tbl->append_tr();
        // Exact and at-least rows keep their height (hRule 2 exact, 3 at least).
        if (row->m_nRule == TableRow::Exact || row->m_nRule == TableRow::AtLeast) {
            auto* height = tr->new_trPr()->append_trHeight();
            const bool exact = row->m_nRule == TableRow::Exact;
            height->set_val(xmlbind::opt_i32(twips(exact ? row->m_nHeight : row->m_nMinHeight)));
            height->set_hRule(xmlbind::opt_u32(exact ? 2 : 3));
        }
        if (row->m_nPageSplit == TableRow::SplitNever)
            tr->new_trPr()->append_cantSplit();
        if (row->m_bRepeatHeader)
            tr->new_trPr()->append_tblHeader();
        for (CTableItem* item : row->m_items) {
            auto* tc = tr->append_tc();
            auto* tcPr = tc->new_tcPr();
            docx::WriteTblWidth(docx::TwipsWidth(twips(item->GetWidth())), tcPr->new_tcW());
            const std::size_t from = edgeIndex(rowAt);
            rowAt += std::max(item->GetWidth(), 0);
            if (const std::size_t to = edgeIndex(rowAt); to > from + 1)
                tcPr->new_gridSpan()->set_val(xmlbind::opt_i64(std::int64_t(to - from)));
            if (item->m_nKind != CTableItem::RealCell) {
                tcPr->new_vMerge();
                tc->append_p();
                continue;
            }
            auto* cell = static_cast<CTableItemCell*>(item);
            if (cell->GetRowSpan() > 1)
                tcPr->new_vMerge()->set_val(xmlbind::opt_u32(2));
            WriteCellBorders(tcPr, *cell);
            // A solid shading as a clear fill of its colour, a tint as the percentage step of
            // its foreground over the background (none at all: a clear background); a hatch as
            // its pattern in the foreground colour over the background.
            int cls = -1;
            if (void* data = cell->m_pBackground ? cell->m_pBackground->GetData(cls) : nullptr; data && cls == 0) {
                const auto& v = *static_cast<const CWTableCellBackgroundShadeStyle::Values*>(data);
                const COLORREF fill = v.shading == -1               ? v.foreColour
                                      : v.shading == 1 && v.percent <= 0 ? v.backColour
                                                                     : COLORREF(-1);
                if (v.shading == 1 && v.percent > 0) {
                    auto* shd = tcPr->new_shd();
                    shd->set_val(xmlbind::opt_u32(PercentShading(std::min(v.percent, 100))));
                    shd->set_color(xmlbind::opt_hexcolor(HexOf(v.foreColour)));
                    shd->set_fill(xmlbind::opt_hexcolor(HexOf(v.backColour)));
                } else if (fill != COLORREF(-1)) {
                    auto* shd = tcPr->new_shd();
                    shd->set_val(xmlbind::opt_u32(2));
                    shd->set_color(xmlbind::opt_hexcolor(xmlbind::hex_color{true, 0}));
                    shd->set_fill(xmlbind::opt_hexcolor(HexOf(fill)));
                } else if (v.shading >= 2 && v.shading <= 7) {
                    // horzStripe .. diagCross follow "solid" (positions 4 to 9).
                    auto* shd = tcPr->new_shd();
                    shd->set_val(xmlbind::opt_u32(std::uint32_t(v.shading - 2 + 4)));
                    shd->set_color(xmlbind::opt_hexcolor(HexOf(v.foreColour)));
                    shd->set_fill(xmlbind::opt_hexcolor(HexOf(v.backColour)));
                }
            }
            const CWTableCellContentOption& margins = cell->GetContentOption();
            if (margins.top || margins.left || margins.right || margins.bottom) {
                auto* mar = tcPr->new_tcMar();
                auto put = [&](auto* side, INT tenths) {
                    docx::WriteTblWidth(docx::TwipsWidth(twips(std::max<INT>(tenths, 0))), side);
                };
                // The model's own space around the text counts as margin in the file.
                // The room the import gave a thin line is the line's own in the file.
                const bool lastRow = row == table->m_rows.back();
                put(mar->new_top(), margins.top + DocxTableBuilder::OwnVerticalSpace -
                                        DocxTableBuilder::ThinLineRoom(cell, 1, lastRow));
                put(mar->new_left(), margins.left + DocxTableBuilder::OwnLeftSpace);
                put(mar->new_bottom(), margins.bottom + DocxTableBuilder::OwnVerticalSpace +
                                           DocxTableBuilder::SharedBottomLine(cell, lastRow) -
                                           DocxTableBuilder::ThinLineRoom(cell, 3, lastRow) -
                                           DocxTableBuilder::HeavierBottomRoom(table, cell));
                put(mar->new_right(), margins.right + DocxTableBuilder::OwnRightSpace);
            }
            CTableCellContent* content = cell->GetContent();
            if (content && content->GetBody())
                WriteBody(tc, content->GetBody(), false);
            else
                tc->append_p();
        }
    }
}

void DocxExportContext::WriteCellBorders(wml::C_CT_TcPr* tcPr, CTableItemCell& cell)
{
    wml::C_CT_TcBorders* borders = nullptr;
    // Slots: left, right, top, bottom.
    for (int slot = 0; slot < 4; ++slot) {
        const TableBorderLine* line = cell.GetBorderLinePtr(slot);
        if (!line || !line->visible || !line->strip || line->colour == COLORREF(-1))
            continue;
        // The border style the import turns into this line type; plain lines and art are single.
        std::int32_t style = 1;
        for (std::int32_t s = 1; s < 24; ++s)
            if (line->type != 0 && DocxTableBuilder::LineTypeOf(s) == line->type) {
                style = s;
                break;
            }
        // A banded line keeps the width of its thickest single line: the one whose whole width is
        // the line's (the inverse rounds up).
        int single = line->width;
        if (line->type > 4) {
            single = line->strip->GetSingleLineWidth(line->width, *line);
            for (int s = single; s >= std::max(1, single - 3); --s)
                if (line->strip->GetTotalWidth(s, *line) == line->width)
                    single = s;
        }
        // 0.1 mm to eighths of a point, the fewest the import reads back as the same width; a
        // hairline is half a point.
        const std::uint64_t eighths =
            single <= 0 ? 4
                        : std::clamp<std::uint64_t>(std::uint64_t(std::ceil((double(single) * 8 - 0.5) * 72 / 254)), 2, 96);
        if (!borders)
            borders = tcPr->new_tcBorders();
        wml::C_CT_Border* b = slot == 0 ? borders->new_left()
                              : slot == 1 ? borders->new_right()
                              : slot == 2 ? borders->new_top()
                                          : borders->new_bottom();
        b->set_val(xmlbind::opt_u32(std::uint32_t(style + 2)));
        b->set_sz(xmlbind::opt_u64(eighths));
        b->set_space(xmlbind::opt_u64(0));
        // A picture line (types 20 to 31) is drawn from its art, not its colour: a single line
        // of the art's main colour stands for it.
        static constexpr std::uint32_t kPictureColours[12] = {0x645559, 0x6C482C, 0xA5D6DE, 0xDEDEDE,
                                                              0xC0C0C0, 0xFCE043, 0xE7E7E7, 0xF0C8B1,
                                                              0xB5947B, 0xBDBDFE, 0x944221, 0xEFD6AD};
        if (line->type >= 20 && line->type <= 31) {
            xmlbind::hex_color c;
            c.rgb = kPictureColours[line->type - 20];
            b->set_color(xmlbind::opt_hexcolor(c));
        } else {
            b->set_color(xmlbind::opt_hexcolor(HexOf(line->colour)));
        }
    }
}

// ---- sections, headers and footers ----

std::u16string DocxExportContext::WriteHeaderFooter(CTextBody* body, bool footer)
{
    auto* root = wml::C_CT_HdrFtr::create(Ct());
    const int n = footer ? ++footers : ++headers;
    const std::string number = std::to_string(n);
    const std::u16string kind = footer ? u"footer" : u"header";
    pkgzip::Part* part = AddPart(u"/word/" + kind + std::u16string(number.begin(), number.end()) + u".xml",
                                 kType + kind + u"+xml", root, footer ? u"ftr" : u"hdr");
    pkgzip::Part* const outer = std::exchange(current, part);
    WriteBody(root, body, false);
    current = outer;
    return Relate(main, part, kind);
}

void DocxExportContext::WriteSection(wml::C_CT_SectPr* sectPr, int index, int columnsAt, bool continuous,
                                     bool references)
{
    if (index >= document->GetSectionCount())
        return;
    SectionRecord& section = document->GetSection(index);
    PageFormat& page = section.Effective();
    // Headers and footers: first, default and even of each; a later section that shares them
    // with the one before names none and so keeps the earlier ones.
    if (references && (index == 0 || !section.sharesHeaders)) {
        static constexpr std::uint32_t kTypes[] = {kHdrFirst, kHdrDefault, kHdrEven};
        for (size_t k = 0; k < 6; ++k) {
            CTextBody* body = section.headerFooter[k];
            if (!body || body->GetTextLength() <= 3)
                continue;
            const bool footer = k >= 3;
            const std::u16string id = WriteHeaderFooter(body, footer);
            if (id.empty())
                continue;
            auto* ref = footer ? sectPr->append_footerReference() : sectPr->append_headerReference();
            ref->set_type(xmlbind::opt_u32(kTypes[k % 3]));
            ref->set_id(xmlbind::opt_string(id));
        }
    }
    // The section's note numbering, as its first note shows it.
    CTextBody* text = document->GetMainBody();
    for (int i = 0; text && i < text->fields.GetCount(); ++i) {
        GField* f = text->fields[i];
        if (f->m_nKind != GField::FootNote || document->FindSectionAt(f->m_nPos) != index)
            continue;
        const auto* note = static_cast<const GFootNote*>(f);
        if (note->m_nNumStyle > 0 || note->m_bRestartEachPage || note->m_nFixedNumber > 0) {
            auto* notes = sectPr->new_footnotePr();
            // Marks' styles as the number formats' literal positions: decimal, lowerRoman,
            // upperLetter, lowerLetter.
            static constexpr std::uint32_t kFormats[] = {1, 3, 4, 5};
            if (note->m_nNumStyle > 0 && note->m_nNumStyle <= 3)
                notes->new_numFmt()->set_val(xmlbind::opt_u32(kFormats[note->m_nNumStyle]));
            if (note->m_nFixedNumber > 0)
                notes->new_numStart()->set_val(xmlbind::opt_i64(note->m_nFixedNumber));
            if (note->m_bRestartEachPage)
                notes->new_numRestart()->set_val(xmlbind::opt_u32(3)); // eachPage
        }
        break;
    }
    auto* size = sectPr->new_pgSz();
    size->set_w(xmlbind::opt_i32(docx::Mm10ToTwips(page.Width())));
    size->set_h(xmlbind::opt_i32(docx::Mm10ToTwips(page.Height())));
    if (page.Width() > page.Height())
        size->set_orient(xmlbind::opt_u32(kOrientLandscape));
    auto* margins = sectPr->new_pgMar();
    margins->set_top(xmlbind::opt_i32(docx::Mm10ToTwipsByPoints(page.TopMargin())));
    margins->set_right(xmlbind::opt_i32(docx::Mm10ToTwipsByPoints(page.Width() - page.RightEdge())));
    margins->set_bottom(xmlbind::opt_i32(docx::Mm10ToTwipsByPoints(page.Height() - page.BottomEdge())));
    margins->set_left(xmlbind::opt_i32(docx::Mm10ToTwipsByPoints(page.LeftMargin())));
    // The header's and footer's distances from the page edges, as their frames stand.
    margins->set_header(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(document->GetHeaderOffset(index)))));
    margins->set_footer(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(document->GetFooterOffset(index)))));
    margins->set_gutter(xmlbind::opt_i32(0));
    if (continuous)
        sectPr->new_type()->set_val(xmlbind::opt_u32(kSectContinuous));
    CTextBody* mainBody = document->GetMainBody();
    const int block = mainBody->FindColumnBlockAt(columnsAt >= 0 ? columnsAt : section.start);
    if (block >= 0 && block < mainBody->columnBlocks.GetCount()) {
        const ColumnBlock& b = mainBody->columnBlocks[block];
        const int n = b.Columns();
        if (n >= 2 && n <= 6) {
            auto* cols = sectPr->new_cols();
            cols->set_num(xmlbind::opt_i64(n));
            cols->set_space(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(b.columns[0][1]))));
            if (b.separator)
                cols->set_sep(xmlbind::opt_bool(true));
            cols->set_equalWidth(xmlbind::opt_bool(b.equalWidths != 0));
            if (!b.equalWidths)
                for (int i = 0; i < n; ++i) {
                    auto* col = cols->append_col();
                    col->set_w(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(b.columns[i][0]))));
                    if (i + 1 < n)
                        col->set_space(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(b.columns[i][1]))));
                }
        }
    }
    if (page.FirstPageDiffers())
        sectPr->new_titlePg();
}

// ---- drawings ----

bool DocxExportContext::WriteChart(wml::C_CT_P* p, GFieldAnchor& anchor, const GFontStyle& format,
                                   const GFontStyle& base, const CharRun& run)
{
    IQVChart* chart = ooxml::DocxChartOf(*document, &anchor);
    if (!chart)
        return false;
    auto* space = ch::C_CT_ChartSpace::create(Ct());
    bool written = false;
    if (space) {
        ooxml::CWOOXMLChart bridge(space, io);
        written = bridge.export_chart(chart);
    }
    chart->Release();
    if (!written) {
        leftOut.push_back(u"a chart of a type the package has no form for");
        return false;
    }
    // Charts share the pictures' numbering: a picture and then a chart give chart2.
    const std::uint32_t drawingId = drawings.nextId++;
    const std::string number = std::to_string(drawingId);
    const std::u16string n(number.begin(), number.end());
    pkgzip::Part* part = AddPart(u"/word/charts/chart" + n + u".xml",
                                 u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml", space, u"chartSpace");
    if (!part)
        return false;
    pending.back().ns = kChartNs;
    pending.back().prefix = u"c";
    const std::u16string id = Relate(current ? current : main, part, u"chart");
    // The object's size in 0.1 mm.
    const SIZE size = anchor.impl ? anchor.impl->get_object_size() : SIZE{0, 0};
    const std::int64_t cx = docx::Mm10ToEmu(std::max<LONG>(size.cx, 0)), cy = docx::Mm10ToEmu(std::max<LONG>(size.cy, 0));
    wml::C_CT_Drawing* drawing = NewRun(p, format, base, run)->append_drawing();
    dml::C_CT_NonVisualDrawingProps* docPr = nullptr;
    dml::C_CT_GraphicalObject* graphic = nullptr;
    qvo::TPtr<qvo::I_anchor> placed = anchor.impl ? qvo::query<qvo::I_anchor>(anchor.impl->object()) : qvo::TPtr<qvo::I_anchor>();
    if (anchor.impl && anchor.impl->holder && anchor.impl->holder->mode != CWPlaceHolder::InLine && placed) {
        // A floating chart keeps its place on the page and wraps as its mode says.
        const qvo::DRect r = placed->get_bounds(document->context);
        auto* a = drawing->append_anchor();
        docx::WriteAnchorPlacement(a, docx::KeptPlacementOf(&anchor),
                                   docx::WrapKindWritten(anchor.impl->holder->mode, docx::KeptPlacementOf(&anchor)),
                                   docx::StackingHeight(*document, &anchor), {});
        a->new_simplePos()->set_x(xmlbind::opt_i64(0));
        a->new_simplePos()->set_y(xmlbind::opt_i64(0));
        docx::WritePositions(a, *document, anchor, docx::KeptPlacementOf(&anchor), std::min(r.x0, r.x1),
                             std::min(r.y0, r.y1), std::fabs(r.x1 - r.x0), std::fabs(r.y1 - r.y0), false);
        a->new_extent()->set_cx(xmlbind::opt_i64(cx));
        a->new_extent()->set_cy(xmlbind::opt_i64(cy));
        docPr = a->new_docPr();
        a->new_cNvGraphicFramePr();
        graphic = a->new_graphic();
    } else {
        auto* inl = drawing->append_inline_();
        docx::WriteInlinePlacement(inl, docx::KeptPlacementOf(&anchor), {});
        inl->new_extent()->set_cx(xmlbind::opt_i64(cx));
        inl->new_extent()->set_cy(xmlbind::opt_i64(cy));
        docPr = inl->new_docPr();
        graphic = inl->new_graphic();
    }
    docPr->set_id(xmlbind::opt_u32(drawingId));
    docPr->set_name(xmlbind::opt_string(u"Chart " + n));
    dml::C_CT_GraphicalObjectData* data = graphic->new_graphicData();
    data->set_uri(xmlbind::opt_string(std::u16string(kChartNs)));
    auto* ref = ch::C_CT_RelId::create(Ct());
    ref->set_element_name(kChartNs, u"c", u"chart");
    ref->set_id(xmlbind::opt_string(id));
    data->add_any(ref);
    return true;
}

namespace {

// VML colours: "#RRGGBB" of the drawing layer's COLORREF.
std::u16string VmlColour(LONG_PTR c)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const std::uint32_t v = std::uint32_t(c);
    const std::uint32_t rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    std::u16string out = u"#";
    for (int shift = 20; shift >= 0; shift -= 4)
        out.push_back(kHex[(rgb >> shift) & 0xF]);
    return out;
}

std::u16string Points(double mm10)
{
    return dgxio::format_number(mm10 * 72.0 / 254.0) + u"pt";
}

// picture: the relationship of a picture fill's picture (empty without one); tiled: tiled, not
// stretched over the shape.
template <class Element>
void SetShapeLook(Element* e, qvo::I_attributes_wrapper* a, const std::u16string& picture = {}, bool tiled = false)
{
    // Attribute ids of the drawing layer: fill on, fill colour, line on, line colour, width.
    constexpr LONG kFilled = 0x1BB, kFillColour = 0x181, kLineOn = 0x1FC, kLineColour = 0x1C0, kLineWidth = 0x1CB;
    const qvo::attribute_found filled = a ? a->find(kFilled, true) : qvo::attribute_found{};
    const qvo::attribute_found fill = a ? a->find(kFillColour, true) : qvo::attribute_found{};
    if (!filled.missing && filled.value == 0)
        e->set_filled(xmlbind::opt_bool(false));
    else if (!fill.missing)
        e->set_fillcolor(xmlbind::opt_string(VmlColour(fill.value)));
    // A linear shade (type 7) as a v:fill to its back colour; the drawing layer turns the other
    // way from VML.
    const qvo::attribute_found type = a ? a->find(dgxio::attr::fill_type, true) : qvo::attribute_found{};
    if ((filled.missing || filled.value != 0) && !type.missing && type.value == 7)
        if (auto* shade = e->append_fill()) {
            constexpr std::uint32_t kGradient = 2; // fill type literal, by position
            shade->set_type(xmlbind::opt_u32(kGradient));
            if (const qvo::attribute_found back = a->find(dgxio::attr::fill_back_color, true); !back.missing)
                shade->set_color2(xmlbind::opt_string(VmlColour(back.value)));
            if (const qvo::attribute_found angle = a->find(dgxio::attr::fill_angle, true); !angle.missing) {
                const double degrees = dgxio::normalize_360(-double(dgxio::fixed_to_float(std::int32_t(angle.value))));
                if (std::isfinite(degrees) && std::llround(degrees) % 360 != 0)
                    shade->set_angle(xmlbind::opt_double(double(std::llround(degrees) % 360)));
            }
            if (const qvo::attribute_found focus = a->find(dgxio::attr::fill_focus, true);
                !focus.missing && focus.value != 0 && std::labs(long(focus.value)) <= 100) {
                const std::string f = std::to_string(long(focus.value)) + "%";
                shade->set_focus(xmlbind::opt_string(std::u16string(f.begin(), f.end())));
            }
        }
    // A shade from a point (types 5 and 6) as VML's radial shade, its focus position the point.
    if ((filled.missing || filled.value != 0) && !type.missing && (type.value == 5 || type.value == 6))
        if (auto* shade = e->append_fill()) {
            constexpr std::uint32_t kRadial = 3; // fill type literal, by position
            shade->set_type(xmlbind::opt_u32(kRadial));
            if (const qvo::attribute_found back = a->find(dgxio::attr::fill_back_color, true); !back.missing)
                shade->set_color2(xmlbind::opt_string(VmlColour(back.value)));
            const qvo::attribute_found focus = a->find(dgxio::attr::fill_focus, true);
            const long percent = focus.missing || std::labs(long(focus.value)) > 100 ? 100 : long(focus.value);
            const std::string f = std::to_string(percent) + "%";
            shade->set_focus(xmlbind::opt_string(std::u16string(f.begin(), f.end())));
            auto fraction = [&](std::int32_t id) {
                const qvo::attribute_found v = a->find(id, true);
                const double d = v.missing ? 0.5 : double(dgxio::fixed_to_float(std::int32_t(v.value)));
                return std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0.5;
            };
            shade->set_focusposition(xmlbind::opt_string(dgxio::format_number(fraction(dgxio::attr::fill_to_left)) + u"," +
                                                         dgxio::format_number(fraction(dgxio::attr::fill_to_top))));
        }
    // A pattern as VML's: its picture recoloured, the foreground the fill colour, the background
    // color2; its preset's name as the title, which the import reads back as the preset.
    if ((filled.missing || filled.value != 0) && !type.missing && type.value == 1) {
        if (auto* fill = e->append_fill()) {
            constexpr std::uint32_t kPattern = 5; // fill type literal, by position
            fill->set_type(xmlbind::opt_u32(kPattern));
            const qvo::attribute_found back = a->find(dgxio::attr::fill_back_color, true);
            fill->set_color2(xmlbind::opt_string(VmlColour(back.missing ? 0xFFFFFF : back.value)));
            const qvo::attribute_found blip = a->find(dgxio::attr::fill_blip, true);
            const std::u16string_view preset = docx::PresetOfPatternIndex(blip.missing ? 0 : std::int32_t(blip.value));
            if (!preset.empty())
                fill->set_title(xmlbind::opt_string(std::u16string(preset)));
            if (!picture.empty())
                fill->set_rel_id(xmlbind::opt_string(picture));
        }
    } else if ((filled.missing || filled.value != 0) && !picture.empty())
        if (auto* fill = e->append_fill()) {
            constexpr std::uint32_t kTile = 4, kFrame = 6; // fill type literals, by position
            fill->set_type(xmlbind::opt_u32(tiled ? kTile : kFrame));
            fill->set_rel_id(xmlbind::opt_string(picture));
        }
    // The shadow: on, colour, offsets as the bits of floats in points.
    constexpr LONG kShadowColour = 513, kShadowX = 517, kShadowY = 518, kShadowOn = 574;
    if (const qvo::attribute_found shadowOn = a ? a->find(kShadowOn, true) : qvo::attribute_found{};
        !shadowOn.missing && shadowOn.value == 1)
        if (auto* shadow = e->append_shadow()) {
            auto points = [&](LONG id) {
                const qvo::attribute_found v = a->find(id, true);
                const std::uint32_t bits = v.missing ? 0 : std::uint32_t(v.value);
                float f = 0;
                std::memcpy(&f, &bits, sizeof f);
                return v.missing || !std::isfinite(f) ? 2.0 : std::clamp(double(f), -1584.0, 1584.0);
            };
            shadow->set_on(xmlbind::opt_bool(true));
            if (const qvo::attribute_found c = a->find(kShadowColour, true); !c.missing)
                shadow->set_color(xmlbind::opt_string(VmlColour(c.value)));
            shadow->set_offset(xmlbind::opt_string(dgxio::format_number(points(kShadowX)) + u"pt," +
                                                   dgxio::format_number(points(kShadowY)) + u"pt"));
            if (const qvo::attribute_found o = a->find(dgxio::attr::shadow_opacity, true); !o.missing) {
                const double opacity = double(dgxio::fixed_to_float(std::int32_t(o.value)));
                if (std::isfinite(opacity) && opacity >= 0 && opacity < 1)
                    shadow->set_opacity(xmlbind::opt_string(dgxio::print_vml_fraction(opacity)));
            }
            // Its scale and skew as VML's matrix.
            docx::ShadowScale scale;
            for (size_t k = 0; k < scale.size(); ++k)
                if (const qvo::attribute_found v = a->find(docx::kShadowScaleFirst + LONG(k), true); !v.missing) {
                    const std::uint32_t bits = std::uint32_t(v.value);
                    float f = 0;
                    std::memcpy(&f, &bits, sizeof f);
                    if (std::isfinite(f))
                        scale[k] = f;
                }
            if (const std::u16string matrix = docx::VmlShadowMatrix(scale); !matrix.empty())
                shadow->set_matrix(xmlbind::opt_string(matrix));
        }
    const qvo::attribute_found on = a ? a->find(kLineOn, true) : qvo::attribute_found{};
    if (!on.missing && on.value == 0) {
        e->set_stroked(xmlbind::opt_bool(false));
        return;
    }
    if (const qvo::attribute_found line = a ? a->find(kLineColour, true) : qvo::attribute_found{}; !line.missing)
        e->set_strokecolor(xmlbind::opt_string(VmlColour(line.value)));
    if (const qvo::attribute_found width = a ? a->find(kLineWidth, true) : qvo::attribute_found{}; !width.missing) {
        // The width is a float in points, held in the value's low 32 bits.
        const std::uint32_t bits = std::uint32_t(width.value);
        float points = 0;
        std::memcpy(&points, &bits, sizeof points);
        if (std::isfinite(points) && points > 0 && points < 1000)
            e->set_strokeweight(xmlbind::opt_string(dgxio::format_number(points) + u"pt"));
    }
    // Dash and arrowheads go on a v:stroke, only where they are not the plain line's.
    auto code = [&](std::int32_t id) -> std::optional<std::int32_t> {
        const qvo::attribute_found v = a ? a->find(id, true) : qvo::attribute_found{};
        return v.missing ? std::nullopt : std::optional<std::int32_t>(std::int32_t(v.value));
    };
    const std::optional<std::int32_t> dash = code(dgxio::attr::line_dash);
    const std::optional<std::int32_t> start = code(dgxio::attr::line_start_arrow), end = code(dgxio::attr::line_end_arrow);
    if (dash.value_or(0) == 0 && start.value_or(0) == 0 && end.value_or(0) == 0)
        return;
    auto* stroke = e->append_stroke();
    if (!stroke)
        return;
    if (dash.value_or(0) != 0)
        if (const std::optional<std::u16string_view> name = dgxio::dash_name(*dash))
            stroke->set_dashstyle(xmlbind::opt_string(std::u16string(*name)));
    auto position = [&](const dgxio::CodeMap& map, std::int32_t id) -> xmlbind::opt_u32 {
        const std::optional<std::int32_t> c = code(id);
        const std::optional<std::int32_t> p = c ? map.backward(*c) : std::nullopt;
        return p && *p > 0 ? xmlbind::opt_u32(std::uint32_t(*p)) : xmlbind::opt_u32();
    };
    if (start.value_or(0) != 0) {
        stroke->set_startarrow(position(dgxio::vml_arrow_type_codes, dgxio::attr::line_start_arrow));
        stroke->set_startarrowwidth(position(dgxio::vml_arrow_width_codes, dgxio::attr::line_start_width));
        stroke->set_startarrowlength(position(dgxio::vml_arrow_length_codes, dgxio::attr::line_start_length));
    }
    if (end.value_or(0) != 0) {
        stroke->set_endarrow(position(dgxio::vml_arrow_type_codes, dgxio::attr::line_end_arrow));
        stroke->set_endarrowwidth(position(dgxio::vml_arrow_width_codes, dgxio::attr::line_end_width));
        stroke->set_endarrowlength(position(dgxio::vml_arrow_length_codes, dgxio::attr::line_end_length));
    }
}

// A VML "#RRGGBB" colour as 0xRRGGBB.
std::optional<std::uint32_t> HexColour(const xmlbind::opt_string& text)
{
    if (!text.has() || text.value.size() != 7 || text.value[0] != u'#')
        return std::nullopt;
    std::uint32_t v = 0;
    for (char16_t ch : std::u16string_view(text.value).substr(1)) {
        const int d = ch >= u'0' && ch <= u'9' ? ch - u'0' : ch >= u'A' && ch <= u'F' ? ch - u'A' + 10
                    : ch >= u'a' && ch <= u'f' ? ch - u'a' + 10 : -1;
        if (d < 0)
            return std::nullopt;
        v = v << 4 | std::uint32_t(d);
    }
    return v;
}

// The fill and line the VML element was given, for the shape's newer markup.
template <class Element>
void LookInto(Element* e, docx::WpsShape& wps)
{
    if (e->get_filled().has() && !e->get_filled().value)
        wps.noFill = true;
    else
        wps.fill = HexColour(e->get_fillcolor());
    for (std::uint32_t k = 0; k < e->count() && !wps.noFill; ++k)
        if (auto* f = e->fill_at(k); f && f->get_type().has() && f->get_type().value == 2) {
            docx::WpsShape::Shade shade;
            shade.second = HexColour(f->get_color2()).value_or(0xFFFFFF);
            shade.angle = f->get_angle().has() && std::isfinite(f->get_angle().value) ? f->get_angle().value : 0;
            if (f->get_focus().has())
                if (const std::optional<double> focus = dgxio::read_leading_number(f->get_focus().value);
                    focus && std::isfinite(*focus))
                    shade.focus = int(std::clamp(std::lround(*focus), -100L, 100L));
            wps.shade = shade;
        } else if (f && f->get_type().has() && f->get_type().value == 3) {
            docx::WpsShape::Shade shade;
            shade.radial = true;
            shade.second = HexColour(f->get_color2()).value_or(0xFFFFFF);
            if (f->get_focusposition().has()) {
                const std::u16string& t = f->get_focusposition().value;
                const size_t comma = t.find(u',');
                shade.x = dgxio::read_leading_number(std::u16string_view(t).substr(0, comma)).value_or(0.5);
                if (comma != std::u16string::npos)
                    shade.y = dgxio::read_leading_number(std::u16string_view(t).substr(comma + 1)).value_or(0.5);
            }
            wps.shade = shade;
        } else if (f && f->get_type().has() && f->get_type().value == 5) {
            // A pattern goes out as its preset, else (a picture as the pattern) as the tiled picture.
            if (f->get_title().has() && docx::PatternIndexOfPreset(f->get_title().value)) {
                docx::WpsShape::Pattern pattern;
                pattern.preset = f->get_title().value;
                pattern.background = HexColour(f->get_color2()).value_or(0xFFFFFF);
                wps.pattern = pattern;
            } else if (f->get_rel_id().has()) {
                wps.picture = f->get_rel_id().value;
                wps.tiled = true;
            }
        } else if (f && f->get_type().has() && (f->get_type().value == 4 || f->get_type().value == 6) &&
                   f->get_rel_id().has()) {
            wps.picture = f->get_rel_id().value;
            wps.tiled = f->get_type().value == 4;
        }
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* shadow = e->shadow_at(k); shadow && shadow->get_offset().has()) {
            docx::WpsShape::Shadow look;
            look.rgb = HexColour(shadow->get_color()).value_or(look.rgb);
            if (shadow->get_opacity().has())
                if (const std::optional<double> o = dgxio::read_vml_fraction(shadow->get_opacity().value); o && std::isfinite(*o))
                    look.opacity = std::clamp(*o, 0.0, 1.0);
            if (shadow->get_matrix().has())
                look.scale = docx::ShadowScaleOfMatrix(shadow->get_matrix().value);
            const std::u16string& o = shadow->get_offset().value;
            const size_t comma = o.find(u',');
            look.dx = dgxio::read_leading_number(std::u16string_view(o).substr(0, comma)).value_or(2);
            if (comma != std::u16string::npos)
                look.dy = dgxio::read_leading_number(std::u16string_view(o).substr(comma + 1)).value_or(2);
            wps.shadow = look;
        }
    if (e->get_stroked().has() && !e->get_stroked().value) {
        wps.noLine = true;
        return;
    }
    wps.line = HexColour(e->get_strokecolor());
    // The stroke's dash and arrowheads as the newer markup's literals.
    for (std::uint32_t k = 0; k < e->count(); ++k)
        if (auto* stroke = e->stroke_at(k)) {
            static constexpr const char* kDash[] = {"solid", "dot", "dash", "lgDash", "dashDot", "lgDashDot",
                                                    "lgDashDotDot", "sysDash", "sysDot", "sysDashDot", "sysDashDotDot"};
            static constexpr const char* kEnd[] = {"none", "triangle", "stealth", "diamond", "oval", "arrow"};
            static constexpr const char* kSize[] = {"sm", "med", "lg"};
            auto literal = [](const dgxio::CodeMap& map, std::optional<std::int32_t> c, auto& names) -> std::string {
                const std::optional<std::int32_t> p = c ? map.backward(*c) : std::nullopt;
                return p && *p >= 1 && size_t(*p) <= std::size(names) ? names[*p - 1] : "";
            };
            auto vml = [](const dgxio::CodeMap& map, const xmlbind::opt_u32& v) -> std::optional<std::int32_t> {
                return v.has() ? map.forward(std::int32_t(v.value)) : std::nullopt;
            };
            if (stroke->get_dashstyle().has())
                wps.dash = literal(dgxio::dml_dash_codes, dgxio::dash_code(stroke->get_dashstyle().value), kDash);
            auto end = [&](const xmlbind::opt_u32& type, const xmlbind::opt_u32& w, const xmlbind::opt_u32& l) {
                docx::WpsShape::LineEnd out;
                out.type = literal(dgxio::dml_line_end_type_codes, vml(dgxio::vml_arrow_type_codes, type), kEnd);
                out.w = literal(dgxio::dml_line_end_width_codes, vml(dgxio::vml_arrow_width_codes, w), kSize);
                out.len = literal(dgxio::dml_line_end_length_codes, vml(dgxio::vml_arrow_length_codes, l), kSize);
                return out;
            };
            wps.head = end(stroke->get_startarrow(), stroke->get_startarrowwidth(), stroke->get_startarrowlength());
            wps.tail = end(stroke->get_endarrow(), stroke->get_endarrowwidth(), stroke->get_endarrowlength());
        }
    if (e->get_strokeweight().has())
        if (const std::optional<double> points = dgxio::read_leading_number(e->get_strokeweight().value))
            wps.lineWidth = *points;
}

// The wrap kind a floating object is saved with.
int WrapKindOf(const CWPlaceHolder& holder) { return docx::WrapKindWritten(holder.mode, holder.wrap.get()); }
// The side the file gave a floating object's text, kept while the object is saved with its kind.
std::optional<INT> WrapSideOf(const CWPlaceHolder& holder)
{
    return holder.wrap && holder.wrap->kind == WrapKindOf(holder) ? holder.wrap->side : std::nullopt;
}

// side: the text's side as FileWrap's (both 0, left 1, right 2, largest 3); both is not written.
template <class Element>
void AddWrap(Element* e, xmlbind::impl::CTSCOPE* scope, int kind, std::optional<INT> side = std::nullopt)
{
    auto* wrap = msox::office::word::C_CT_Wrap::create(scope);
    if (!wrap)
        return;
    // Wrap types by position: topAndBottom 1, square 2, none 3, tight 4, through 5; by kind (none,
    // square, tight, through, top and bottom).
    static constexpr std::uint32_t byKind[] = {3, 2, 4, 5, 1};
    wrap->set_type(xmlbind::opt_u32(kind >= 0 && kind <= 4 ? byKind[kind] : 2));
    // Sides by position from 1: both, left, right, largest. Only wraps beside the object have one.
    if (side && *side >= 1 && *side <= 3 && kind >= 1 && kind <= 3)
        wrap->set_side(xmlbind::opt_u32(std::uint32_t(*side) + 1));
    wrap->set_element_name(kWordVmlNs, u"w10", u"wrap");
    e->push_wrap(wrap);
}

} // namespace

std::string DocxExportContext::ElementXml(A_CT_base* element, std::u16string_view local)
{
    xmlbind::impl::IOCONTEXT ctx;
    const xmlbind::impl::qname name{kWordNs, u"w", local};
    xmlbind::Stream out;
    if (!element || !xmlbind::sax::save_element(io, &ctx, &name, element, out) || ctx.failures)
        return {};
    std::string text(out.content().begin(), out.content().end());
    // The element alone, without the document's declaration.
    if (text.rfind("<?xml", 0) == 0) {
        const size_t end = text.find("?>");
        text.erase(0, end == std::string::npos ? text.size() : end + 2);
    }
    const size_t start = text.find('<');
    return start == std::string::npos ? std::string() : text.substr(start);
}

bool DocxExportContext::WriteShapeText(wml::C_CT_TxbxContent* content, const std::string& rtf, bool* words)
{
    if (words)
        *words = false;
    CTextBody text(document, CTextBody::FrameBody);
    // The text services read the RTF into text and character-format runs (face, size, colour,
    // effects); a text that does not read there keeps the effects its words carry.
    qvo::TPtr<qvo::rtf::I_helper> helper = qvo::rtf::create_helper(document->context);
    qvo::smart_pointer<qvo::arg::I_buff> rich(qvo::arg::create_buff(nullptr, UINT32(rtf.size() + 1), true));
    std::memcpy(rich->data(), rtf.c_str(), rtf.size() + 1);
    if (helper)
        helper->set_rtf(rich.get());
    qvo::smart_pointer<qvo::arg::I_buff> plain = helper && SUCCEEDED(helper->last_result()) ? helper->get_text()
                                                                                         : qvo::smart_pointer<qvo::arg::I_buff>();
    if (plain && plain->data() && plain->size() >= sizeof(char16_t)) {
        std::u16string shown(static_cast<const char16_t*>(plain->data()), plain->size() / sizeof(char16_t));
        shown = shown.substr(0, shown.find(u'\0'));
        // Only the body's own breaks reach it; a kept length keeps the runs' positions.
        for (char16_t& ch : shown)
            if (ch < 32 && ch != 9 && ch != 13)
                ch = ch == 11 ? 10 : 32;
        if (words)
            *words = std::any_of(shown.begin(), shown.end(), [](char16_t ch) { return ch > 32; });
        text.InsertText(0, shown, nullptr, FALSE);
        const int length = std::max(0, text.GetTextLength() - 3);
        qvo::smart_pointer<qvo::arg::I_buff> runs = helper->get_char_format_runs();
        const auto* bytes = runs ? static_cast<const BYTE*>(runs->data()) : nullptr;
        const size_t size = runs && bytes ? runs->size() : 0;
        UINT32 count = 0;
        if (size >= qvo::rtf::char_list_header)
            std::memcpy(&count, bytes, 4);
        for (UINT32 i = 0; i < count; ++i) {
            const size_t at = qvo::rtf::char_list_header + size_t(i) * qvo::rtf::char_run_size;
            if (at + qvo::rtf::char_run_size > size)
                break;
            LONG from = 0, to = 0;
            CHARFORMAT2W cf{};
            std::memcpy(&from, bytes + at, 4);
            std::memcpy(&to, bytes + at + 4, 4);
            std::memcpy(&cf, bytes + at + 8, sizeof cf);
            from = std::clamp<LONG>(from, 0, length);
            to = std::clamp<LONG>(to, from, length);
            if (from == to)
                continue;
            GFontStyle f;
            if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0]) {
                cf.szFaceName[LF_FACESIZE - 1] = 0;
                f.SetFaceName(cf.szFaceName);
            }
            if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0 && cf.yHeight < 32000)
                f.SetSize(INT(std::lround(cf.yHeight * 254.0 / 1440)));
            if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR))
                f.SetColor(cf.crTextColor & 0xFFFFFF);
            const std::pair<WORD, DWORD> effects[] = {{GFontStyle::Bold, CFE_BOLD},
                                                      {GFontStyle::Italic, CFE_ITALIC},
                                                      {GFontStyle::Underline, CFE_UNDERLINE},
                                                      {GFontStyle::StrikeOut, CFE_STRIKEOUT},
                                                      {GFontStyle::Superscript, CFE_SUPERSCRIPT},
                                                      {GFontStyle::Subscript, CFE_SUBSCRIPT}};
            for (const auto& [bit, effect] : effects)
                f.SetEffect(bit, (cf.dwEffects & effect) ? 1 : 0);
            text.ApplyFontStyle(from, to, f);
        }
    } else {
        std::vector<RtfRun> runs;
        if (!RtfToRuns(rtf, runs))
            return false;
        int at = 0;
        for (RtfRun& run : runs) {
            std::erase_if(run.text, [](char16_t ch) { return ch < 32 && ch != 9 && ch != 10 && ch != 13; });
            if (run.text.empty())
                continue;
            const int before = text.GetTextLength();
            text.InsertText(at, run.text, nullptr, FALSE);
            const int end = at + text.GetTextLength() - before;
            GFontStyle change;
            for (WORD bit : {GFontStyle::Bold, GFontStyle::Italic, GFontStyle::Underline, GFontStyle::StrikeOut,
                             GFontStyle::Superscript, GFontStyle::Subscript})
                change.SetEffect(bit, (run.effects & bit) ? 1 : 0);
            if (end > at)
                text.ApplyFontStyle(at, end, change);
            at = end;
        }
    }
    wml::C_CT_Hyperlink* const outer = link;
    WriteBody(content, &text, false);
    link = outer;
    return true;
}

namespace {

// Whether the shape's fill is a picture tiled over it (fill type 2), not stretched (3).
bool FillTiled(qvo::I_attributes_wrapper* look)
{
    const qvo::attribute_found type = look ? look->find(dgxio::attr::fill_type, true) : qvo::attribute_found{};
    return !type.missing && type.value == 2;
}

} // namespace

std::u16string DocxExportContext::FillPicture(qvo::I_attributes_wrapper* look, pkgzip::Part* part)
{
    const qvo::attribute_found type = look ? look->find(dgxio::attr::fill_type, true) : qvo::attribute_found{};
    const qvo::attribute_found blip = look ? look->find(dgxio::attr::fill_blip, true) : qvo::attribute_found{};
    // A pattern's picture is the pool's (its index names it), set bits black: VML recolours it.
    const bool pattern = !type.missing && type.value == 1;
    if (type.missing || (type.value != 1 && type.value != 2 && type.value != 3) || (!pattern && blip.missing) ||
        blip.value < (pattern ? 0 : 1) || blip.value > LONG_PTR(0xFFFFFFFF) || !part)
        return {};
    if (!images)
        images = dgxio::create_images(u"/word/media/img");
    pkgzip::Relationship* r = images ? images->export_image(std::uint32_t(blip.value), part) : nullptr;
    return r ? r->id() : std::u16string();
}

DocxExportContext::VmlPlace DocxExportContext::VmlPlaceOf(const GFieldAnchor& anchor, const qvo::DRect& r)
{
    const double x = std::min(r.x0, r.x1), y = std::min(r.y0, r.y1);
    const double w = std::fabs(r.x1 - r.x0), h = std::fabs(r.y1 - r.y0);
    const FileWrap* kept = docx::KeptPlacementOf(&anchor);
    if (!kept)
        return {u"margin-left:" + Points(x) + u";", u"margin-top:" + Points(y) + u";",
                u";mso-position-horizontal-relative:page;mso-position-vertical-relative:page"};
    const docx::KeptBase base = docx::BaseOf(*document, anchor, kept, x, y, w, h);
    static constexpr const char16_t* hFrom[] = {u"margin", u"page", u"text", u"char"};
    static constexpr const char16_t* vFrom[] = {u"margin", u"page", u"text", u"line"};
    static constexpr const char16_t* hAlign[] = {u"left", u"right", u"center"};
    static constexpr const char16_t* vAlign[] = {u"top", u"bottom", u"center"};
    VmlPlace out;
    if (!base.alignH)
        out.left = u"margin-left:" + Points(base.dx) + u";";
    if (!base.alignV)
        out.top = u"margin-top:" + Points(base.dy) + u";";
    if (base.alignH)
        out.tail += std::u16string(u";mso-position-horizontal:") + hAlign[*base.alignH];
    out.tail += std::u16string(u";mso-position-horizontal-relative:") + hFrom[base.fromH];
    if (base.alignV)
        out.tail += std::u16string(u";mso-position-vertical:") + vAlign[*base.alignV];
    out.tail += std::u16string(u";mso-position-vertical-relative:") + vFrom[base.fromV];
    static constexpr const char16_t* distances[] = {u"top", u"bottom", u"left", u"right"};
    for (size_t k = 0; k < kept->distance.size(); ++k)
        if (kept->distance[k])
            out.tail += std::u16string(u";mso-wrap-distance-") + distances[k] + u":" +
                        dgxio::format_number(double(*kept->distance[k]) / 12700) + u"pt";
    if (kept->hidden.value_or(kept->shownHidden.value_or(false)))
        out.tail += u";visibility:hidden";
    if (kept->flipX || kept->flipY)
        out.tail += kept->flipX && kept->flipY ? u";flip:xy" : kept->flipX ? u";flip:x" : u";flip:y";
    return out;
}

bool DocxExportContext::WriteShape(wml::C_CT_P* p, GFieldAnchor& anchor, const GFontStyle& format,
                                   const GFontStyle& base, const CharRun& run)
{
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<qvo::I_entity> entity = anchor.impl ? anchor.impl->object() : qvo::TPtr<qvo::I_entity>();
    qvo::TPtr<qvo::I_the_object> object = qvo::query<qvo::I_the_object>(entity);
    qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(entity);
    // A group is no single object: it has members instead.
    const LONG kind = qvo::query<qvo::I_group>(entity) ? 0 : object ? object->get_kind(c) : -1;
    if (!placed || kind < 0)
        return false;
    const bool floating = anchor.impl->holder && anchor.impl->holder->mode != CWPlaceHolder::InLine;
    const int wrapKind = floating ? WrapKindOf(*anchor.impl->holder) : 1;
    // Size and place: floating objects stand where their bases put them, others in the line.
    const qvo::DRect r = placed->get_rect(c);
    const VmlPlace place = floating ? VmlPlaceOf(anchor, r) : VmlPlace{};
    std::u16string style;
    if (floating)
        style = u"position:absolute;" + place.left + place.top;
    style += u"width:" + Points(std::fabs(r.x1 - r.x0)) + u";height:" + Points(std::fabs(r.y1 - r.y0));
    style += place.tail;
    std::vector<A_CT_base*> elements;
    if (kind == 0) {
        qvo::TPtr<qvo::I_group> group = qvo::query<qvo::I_group>(entity);
        auto* e = group ? VmlGroupElement(group, r, style, 0) : nullptr;
        if (!e)
            return false;
        if (floating)
            AddWrap(e, Ct(), wrapKind, WrapSideOf(*anchor.impl->holder));
        elements.push_back(e);
    } else {
        shapeAnchor = &anchor;
        const bool made = VmlShapeElements(object, placed, style, floating, wrapKind, false, elements);
        shapeAnchor = nullptr;
        if (!made)
            return false;
    }
    auto* pict = NewRun(p, format, base, run)->append_pict();
    for (A_CT_base* e : elements)
        pict->add_any(e);
    return true;
}

namespace {

// Whole points of a length of 0.1 mm, as a group's coordinates count them.
LONG GroupPoints(double mm10)
{
    return LONG(std::trunc(std::trunc(std::clamp(mm10, -1e9, 1e9)) * 0.28346456692913385 + 0.5));
}

} // namespace

std::u16string docx::GroupCoordSize(double left, double top, double right, double bottom)
{
    const double x0 = std::min(left, right), x1 = std::max(left, right);
    const double y0 = std::min(top, bottom), y1 = std::max(top, bottom);
    const std::string w = std::to_string(std::int64_t(GroupPoints(x1) - GroupPoints(x0)) * 127);
    const std::string h = std::to_string(std::int64_t(GroupPoints(y1) - GroupPoints(y0)) * 127);
    return std::u16string(w.begin(), w.end()) + u", " + std::u16string(h.begin(), h.end());
}

msox::vml::C_CT_Group* DocxExportContext::VmlGroupElement(qvo::TPtr<qvo::I_group> group, const qvo::DRect& bounds,
                                                          const std::u16string& style, int depth)
{
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(group);
    auto* e = msox::vml::C_CT_Group::create(Ct());
    if (!e || !group || !placed || depth > 16)
        return nullptr;
    const std::string number = std::to_string(1024 + ++vmlShapes);
    e->set_element_name(kVmlNs, u"v", u"group");
    e->set_id(xmlbind::opt_string(u"_x0000_s" + std::u16string(number.begin(), number.end())));
    std::u16string own = style;
    const double turn = -double(placed->get_angle(c)) * 57.29577951308232;
    if (std::fabs(turn) >= 0.005)
        own += u";rotation:" + dgxio::format_general(turn);
    e->set_style(xmlbind::opt_string(own));
    const qvo::DRect& b = bounds;
    e->set_coordsize(xmlbind::opt_string(docx::GroupCoordSize(b.x0, b.y0, b.x1, b.y1)));
    // Members keep the places they had when the group was last mapped (its reference); the
    // group's own box may have moved or been scaled since.
    const qvo::DRect ref = group->get_reference_rect();
    const double rw = ref.x1 - ref.x0, rh = ref.y1 - ref.y0;
    const double sx = std::fabs(rw) > 1e-9 ? (b.x1 - b.x0) / rw : 1, sy = std::fabs(rh) > 1e-9 ? (b.y1 - b.y0) / rh : 1;
    auto mapped = [&](const qvo::DRect& m) {
        return qvo::DRect{b.x0 + (m.x0 - ref.x0) * sx, b.y0 + (m.y0 - ref.y0) * sy, b.x0 + (m.x1 - ref.x0) * sx,
                          b.y0 + (m.y1 - ref.y0) * sy};
    };
    // Members are placed in the group's units: 127 to a whole point from its top-left corner.
    const LONG gx = GroupPoints(std::min(b.x0, b.x1)), gy = GroupPoints(std::min(b.y0, b.y1));
    std::unique_ptr<qvo::object_iterator> members(group->iterate());
    for (; members && !members->is_done(); members->next()) {
        qvo::TPtr<qvo::I_base_object> member = members->current();
        qvo::TPtr<qvo::I_the_object> object = qvo::query<qvo::I_the_object>(member);
        qvo::TPtr<qvo::I_anchor> at = qvo::query<qvo::I_anchor>(member);
        qvo::TPtr<qvo::I_group> inner = qvo::query<qvo::I_group>(member);
        if ((!object && !inner) || !at)
            continue;
        const qvo::DRect m = mapped(at->get_rect(c));
        const LONG x0 = GroupPoints(std::min(m.x0, m.x1)), y0 = GroupPoints(std::min(m.y0, m.y1));
        const LONG x1 = GroupPoints(std::max(m.x0, m.x1)), y1 = GroupPoints(std::max(m.y0, m.y1));
        auto units = [](std::int64_t v) {
            const std::string text = std::to_string(v * 127);
            return std::u16string(text.begin(), text.end());
        };
        const std::u16string place = u"position:absolute;left:" + units(std::int64_t(x0) - gx) + u";top:" +
                                     units(std::int64_t(y0) - gy) + u";width:" + units(std::int64_t(x1) - x0) +
                                     u";height:" + units(std::int64_t(y1) - y0) +
                                     u";mso-position-horizontal:absolute;mso-position-vertical:absolute";
        std::vector<A_CT_base*> written;
        const LONG kind = inner ? 0 : object->get_kind(c);
        if (kind == 0) {
            if (auto* g = VmlGroupElement(inner, m, place, depth + 1))
                written.push_back(g);
        } else if (!VmlShapeElements(object, at, place, false, 1, true, written)) {
            leftOut.push_back(kind == 6 ? u"a picture inside a drawn group" : u"an object inside a drawn group");
        }
        for (A_CT_base* w : written) {
            if (auto* x = w->as<msox::vml::C_CT_Group>())
                e->push_group(x);
            else if (auto* x = w->as<msox::vml::C_CT_Shapetype>())
                e->push_shapetype(x);
            else if (auto* x = w->as<msox::vml::C_CT_Shape>())
                e->push_shape(x);
            else if (auto* x = w->as<msox::vml::C_CT_Rect>())
                e->push_rect(x);
            else if (auto* x = w->as<msox::vml::C_CT_RoundRect>())
                e->push_roundrect(x);
            else if (auto* x = w->as<msox::vml::C_CT_Oval>())
                e->push_oval(x);
        }
    }
    return e;
}

bool DocxExportContext::VmlShapeElements(qvo::TPtr<qvo::I_the_object> object, qvo::TPtr<qvo::I_anchor> placed,
                                         std::u16string style, bool floating, int wrapKind, bool inGroup,
                                         std::vector<A_CT_base*>& out)
{
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<qvo::I_shape> shape = object ? object->get_shape(c) : qvo::TPtr<qvo::I_shape>();
    // Shapes, curves, text art and text boxes; pictures and embedded objects have other forms.
    const LONG kind = object ? object->get_kind(c) : -1;
    if (!shape || !placed || (kind != 2 && kind != 3 && kind != 4 && kind != 5))
        return false;
    // Text art: its words and face as the shape's text path, which the part has no shape type for.
    qvo::TPtr<qvo::zoo::text::I_text_item> words =
        kind == 4 ? qvo::query<qvo::zoo::text::I_text_item>(object->find_decorator(c, u"textart"))
                  : qvo::TPtr<qvo::zoo::text::I_text_item>();
    const std::u16string artWords =
        words ? qvo::zoo::text::buffer_text(words->get_plain_text(c).get()) : std::u16string();
    if (kind == 4 && artWords.empty())
        return false;
    // A curve is a VML shape drawn by its own path, in the curve's own units.
    const docx::CurvePath curve = kind == 3 ? docx::VmlPathOfCurve(c, object) : docx::CurvePath();
    if (kind == 3 && curve.path.empty())
        return false;
    LONG type = kind == 5 ? 202 : kind == 3 ? 0 : shape->get_shape_type();
    // A straight line is VML's own element between two ends (a group's members keep the shape).
    const bool line = kind == 2 && type == 20 && !inGroup;
    if (kind != 3 && kind != 4 && type != 1 && type != 2 && type != 3 && !line && !dgxio::has_shapetype(type))
        type = 1;
    pkgzip::Part* part = current ? current : main;
    xmlbind::impl::CTSCOPE* scope = Ct();

    const qvo::DRect r = placed->get_rect(c);
    const double width = std::fabs(r.x1 - r.x0), height = std::fabs(r.y1 - r.y0);
    // The drawing layer turns counter-clockwise in radians, VML clockwise in degrees.
    const double degrees = -double(placed->get_angle(c)) * 57.29577951308232;
    if (std::fabs(degrees) >= 0.005)
        style += u";rotation:" + dgxio::format_general(degrees);
    qvo::TPtr<qvo::zoo::text::I_text_item> text =
        qvo::query<qvo::zoo::text::I_text_item>(object->find_decorator(c, u"text"));
    if (text && text->get_valign(c) == 1)
        style += u";v-text-anchor:middle";
    else if (text && text->get_valign(c) == 2)
        style += u";v-text-anchor:bottom";

    const std::string number = std::to_string(1024 + ++vmlShapes);
    const std::u16string id = u"_x0000_s" + std::u16string(number.begin(), number.end());
    qvo::smart_pointer<qvo::I_attributes_wrapper> look = shape->get_attributes();
    // The text box of the shape, from its rich text.
    auto textbox = [&]() -> msox::vml::C_CT_Textbox* {
        qvo::smart_pointer<qvo::arg::I_buff> rich = text ? text->get_rich_text(c) : qvo::smart_pointer<qvo::arg::I_buff>();
        if (!rich || !rich->data() || rich->size() == 0)
            return nullptr;
        const auto* bytes = static_cast<const char*>(rich->data());
        std::string rtf(bytes, rich->size());
        rtf = rtf.substr(0, rtf.find('\0'));
        auto* box = msox::vml::C_CT_Textbox::create(scope);
        bool words = false;
        if (!box || !WriteShapeText(box->new_txbxContent(), rtf, &words))
            return nullptr;
        // A drawn shape without words goes out without a box: readers take an uncoloured
        // rectangle with a box for a text box.
        if (!words && kind != 5)
            return nullptr; // the scope owns the box
        box->set_element_name(kVmlNs, u"v", u"textbox");
        return box;
    };
    std::vector<std::pair<std::u16string, std::int32_t>> guides;
    auto finish = [&](auto* e, std::u16string_view local) {
        // Presets without an element of their own refer to a shape type of the part, written once.
        if (type > 3 && !line && shapetypes.insert({part, type}).second) {
            msox::vml::C_CT_Shapetype* shapetype = nullptr;
            if (dgxio::make_shapetype(std::int32_t(type), io, shapetype) && shapetype) {
                shapetype->set_element_name(kVmlNs, u"v", u"shapetype");
                out.push_back(shapetype);
            }
        }
        e->set_element_name(kVmlNs, u"v", local);
        e->set_id(xmlbind::opt_string(id));
        e->set_style(xmlbind::opt_string(style));
        SetShapeLook(e, look.get(), FillPicture(look.get(), part), FillTiled(look.get()));
        msox::vml::C_CT_Textbox* box = kind == 4 ? nullptr : textbox();
        if (box)
            e->push_textbox(box);
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(e)>, msox::vml::C_CT_Shape>)
            if (kind == 4) {
                // The whole description on the shape itself: its type names no shape type of the part.
                e->set_spt(xmlbind::opt_double(double(type)));
                if (auto* path = e->template append_path<msox::vml::C_CT_Path>()) {
                    path->set_element_name(kVmlNs, u"v", u"path");
                    path->set_textpathok(xmlbind::opt_bool(true));
                }
                if (auto* art = e->template append_textpath<msox::vml::C_CT_TextPath>()) {
                    art->set_element_name(kVmlNs, u"v", u"textpath");
                    art->set_on(xmlbind::opt_bool(true));
                    art->set_fitshape(xmlbind::opt_bool(true));
                    const std::u16string face = docx::TextArtFace(c, object);
                    if (!face.empty())
                        art->set_style(xmlbind::opt_string(u"font-family:\"" + face + u"\""));
                    art->set_string(xmlbind::opt_string(artWords));
                }
            }
        // A drawn shape with words but neither fill nor line names its fill colour all the same:
        // readers take an uncoloured rectangle with a box for a text box, so it came back a frame.
        if (box && kind == 2 && type == 1 && e->get_filled().has() && !e->get_filled().value &&
            e->get_stroked().has() && !e->get_stroked().value && !e->get_fillcolor().has() && !e->get_strokecolor().has()) {
            const qvo::attribute_found colour = look ? look->find(dgxio::attr::fill_color, true) : qvo::attribute_found{};
            e->set_fillcolor(xmlbind::opt_string(colour.missing ? u"#FFFFFF" : VmlColour(colour.value)));
        }
        if (floating)
            AddWrap(e, scope, wrapKind, shapeAnchor ? WrapSideOf(*shapeAnchor->impl->holder) : std::nullopt);
        out.push_back(e);
        // A group's members are VML alone: the newer markup's twin stands for whole drawings.
        // Text art is VML alone too.
        if (inGroup || kind == 4)
            return true;
        // A curve's outline is a custom geometry of the newer markup.
        const std::string geometry = kind == 3 ? docx::CustomGeometryXmlOfCurve(c, object) : std::string();
        if (kind == 3 && geometry.empty())
            return true; // the VML alone carries it
        // The same shape in the newer markup, chosen over the VML by the readers that know it.
        docx::WpsShape wps;
        wps.type = std::int32_t(type);
        wps.floating = floating;
        wps.wrapKind = wrapKind;
        wps.x = std::min(r.x0, r.x1);
        wps.y = std::min(r.y0, r.y1);
        wps.w = width;
        wps.h = height;
        wps.degrees = std::fabs(degrees) >= 0.005 ? degrees : 0;
        wps.valign = box && text ? int(text->get_valign(c)) : 0;
        wps.guides = guides;
        wps.geometry = geometry;
        LookInto(e, wps);
        // A picture as the pattern (no preset) is tiled in the newer markup, which does not
        // recolour it: that picture is drawn in the pattern's two colours.
        if (wps.tiled && !wps.picture.empty() && images && look)
            if (const qvo::attribute_found type = look->find(dgxio::attr::fill_type, true); !type.missing && type.value == 1) {
                const qvo::attribute_found blip = look->find(dgxio::attr::fill_blip, true);
                const qvo::attribute_found fore = look->find(dgxio::attr::fill_color, true);
                const qvo::attribute_found back = look->find(dgxio::attr::fill_back_color, true);
                pkgzip::Relationship* r =
                    !blip.missing && blip.value >= 0 && blip.value <= LONG_PTR(0xFFFFFFFF)
                        ? images->export_pattern(std::uint32_t(blip.value), fore.missing ? 0 : std::uint32_t(fore.value),
                                                 back.missing ? 0xFFFFFF : std::uint32_t(back.value), part)
                        : nullptr;
                if (r)
                    wps.picture = r->id();
            }
        if (box && box->get_txbxContent()) {
            wps.content = ElementXml(box->get_txbxContent(), u"txbxContent");
            if (wps.content.empty())
                return true; // the VML alone carries the shape
        }
        wps.id = drawings.nextId++;
        wps.order = shapeAnchor ? docx::StackingHeight(*document, shapeAnchor) : wps.id;
        wps.kept = docx::KeptPlacementOf(shapeAnchor);
        wpsChoices[part].emplace_back(id, docx::WpsDrawingXml(wps));
        return true;
    };
    switch (type) {
    case 0:
        if (auto* e = msox::vml::C_CT_Shape::create(scope)) {
            const std::string size =
                std::to_string(std::llround(curve.width)) + "," + std::to_string(std::llround(curve.height));
            e->set_coordsize(xmlbind::opt_string(std::u16string(size.begin(), size.end())));
            e->set_path_attr(xmlbind::opt_string(curve.path));
            return finish(e, u"shape");
        }
        break;
    case 1:
        if (auto* e = msox::vml::C_CT_Rect::create(scope))
            return finish(e, u"rect");
        break;
    case 2:
        if (auto* e = msox::vml::C_CT_RoundRect::create(scope))
            return finish(e, u"roundrect");
        break;
    case 3:
        if (auto* e = msox::vml::C_CT_Oval::create(scope))
            return finish(e, u"oval");
        break;
    case 20:
        if (!line)
            break;
        if (auto* e = msox::vml::C_CT_Line::create(scope)) {
            // The ends from the box's corner the style places; the rectangle's own order says
            // which corner each end is at.
            const double x = std::min(r.x0, r.x1), y = std::min(r.y0, r.y1);
            auto point = [&](double px, double py) {
                return Points(px - x) + u"," + Points(py - y);
            };
            e->set_from(xmlbind::opt_string(point(r.x0, r.y0)));
            e->set_to(xmlbind::opt_string(point(r.x1, r.y1)));
            return finish(e, u"line");
        }
        break;
    default:
        if (auto* e = msox::vml::C_CT_Shape::create(scope)) {
            const std::string n = std::to_string(type);
            e->set_type(xmlbind::opt_string(u"#_x0000_t" + std::u16string(n.begin(), n.end())));
            // The drawing's adjust values (attributes 327 and up), as VML's adj and as the
            // preset's guides of the newer markup.
            dgxio::PresetGeometry geometry;
            geometry.spt = std::int32_t(type);
            qvo::smart_pointer<qvo::I_attributes_wrapper> effective = shape->get_extra_attributes();
            for (std::int32_t i = 0; effective && i < 10; ++i) {
                const qvo::attribute_found v = effective->find(327 + i, true);
                if (v.missing)
                    break;
                geometry.adjust.push_back({i, std::int32_t(v.value)});
            }
            if (!geometry.adjust.empty()) {
                e->set_adj(xmlbind::opt_string(dgxio::write_adj(geometry)));
                if (dgxio::cnv::ShapeRef c = dgxio::cnv::p2x::shapes().find(std::int32_t(type)))
                    c->convert_all(geometry, 0);
                for (const dgxio::Guide& g : geometry.guides)
                    guides.emplace_back(g.name, g.value);
            }
            return finish(e, u"shape");
        }
        break;
    }
    return false;
}

void DocxExportContext::WriteTextBoxFrame(wml::C_CT_P* p, const CFrame& frame)
{
    pkgzip::Part* part = current ? current : main;
    xmlbind::impl::CTSCOPE* scope = Ct();
    auto* e = msox::vml::C_CT_Shape::create(scope);
    auto* box = msox::vml::C_CT_Textbox::create(scope);
    if (!e || !box || !frame.contentBody)
        return;
    constexpr LONG kTextBox = 202;
    auto* pict = p->append_r()->append_pict();
    if (shapetypes.insert({part, kTextBox}).second) {
        msox::vml::C_CT_Shapetype* shapetype = nullptr;
        if (dgxio::make_shapetype(kTextBox, io, shapetype) && shapetype) {
            shapetype->set_element_name(kVmlNs, u"v", u"shapetype");
            pict->add_any(shapetype);
        }
    }
    // The place as the frame's framed paragraphs give it: x from the text area or the page, y
    // from its page's top edge or from its paragraph.
    std::u16string style = u"position:absolute;margin-left:" + Points(frame.x) + u";margin-top:" + Points(frame.y) +
                           u";width:" + Points(std::max<INT>(1, frame.width)) + u";height:" +
                           Points(std::max<INT>(1, frame.height)) + u";mso-position-horizontal-relative:" +
                           (frame.hAnchor == 0 ? u"margin" : u"page") + u";mso-position-vertical-relative:" +
                           (frame.vAnchor == 2 ? u"text" : u"page");
    const std::string number = std::to_string(1024 + ++vmlShapes);
    e->set_element_name(kVmlNs, u"v", u"shape");
    e->set_id(xmlbind::opt_string(u"_x0000_s" + std::u16string(number.begin(), number.end())));
    e->set_type(xmlbind::opt_string(u"#_x0000_t202"));
    e->set_style(xmlbind::opt_string(style));
    // The box's own line and fill, else none (VML's default is a black line on white).
    e->set_filled(xmlbind::opt_bool(frame.boxFill != COLORREF(-1)));
    if (frame.boxFill != COLORREF(-1))
        e->set_fillcolor(xmlbind::opt_string(VmlColour(LONG_PTR(frame.boxFill))));
    e->set_stroked(xmlbind::opt_bool(frame.boxLine != COLORREF(-1)));
    if (frame.boxLine != COLORREF(-1)) {
        e->set_strokecolor(xmlbind::opt_string(VmlColour(LONG_PTR(frame.boxLine))));
        e->set_strokeweight(xmlbind::opt_string(Points(std::max<INT>(0, frame.boxLineWidth))));
    }
    box->set_element_name(kVmlNs, u"v", u"textbox");
    // A frame whose height follows its text keeps doing so; the height written is the last laid out.
    if (frame.heightMode == 0)
        box->set_style(xmlbind::opt_string(u"mso-fit-shape-to-text:t"));
    // The frame's text keeps its distance from the edges.
    const std::u16string across = Points(std::max<INT>(0, frame.hPadding)), down = Points(std::max<INT>(0, frame.vPadding));
    box->set_inset(xmlbind::opt_string(across + u"," + down + u"," + across + u"," + down));
    wml::C_CT_Hyperlink* const outer = std::exchange(link, nullptr);
    WriteBody(box->new_txbxContent(), frame.contentBody, false);
    link = outer;
    e->push_textbox(box);
    // Text round the box (square), under it (none), or above and below it only.
    AddWrap(e, scope, frame.wrapAround ? 1 : frame.wrapExcluded ? 0 : 4, frame.wrapSide);
    pict->add_any(e);
}

bool DocxExportContext::WriteOle(wml::C_CT_P* p, GFieldAnchor& anchor, const GFontStyle& format,
                                 const GFontStyle& base, const CharRun& run)
{
    docx::OleExport ole;
    const int saved = docx::SaveOleObject(*document, anchor, ole);
    if (saved == 0)
        return false;
    if (saved < 0 || ole.progId.empty()) {
        leftOut.push_back(u"an embedded object that cannot be saved into the package, or a link without its source (its picture stands in)");
        return false;
    }
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(anchor.impl->object());
    if (!placed)
        return false;
    pkgzip::Part* part = current ? current : main;
    xmlbind::impl::CTSCOPE* scope = Ct();
    const qvo::DRect r = placed->get_rect(c);
    const double width = std::fabs(r.x1 - r.x0), height = std::fabs(r.y1 - r.y0);
    const bool floating = anchor.impl->holder && anchor.impl->holder->mode != CWPlaceHolder::InLine;
    const VmlPlace place = floating ? VmlPlaceOf(anchor, r) : VmlPlace{};
    std::u16string style;
    if (floating)
        style = u"position:absolute;" + place.left + place.top;
    style += u"width:" + Points(width) + u";height:" + Points(height) + place.tail;

    // The shape and the object each take a number; the embedding is named after the object's.
    const std::u16string shapeId = docx::VmlObjectId(std::uint32_t(++vmlShapes));
    const std::uint32_t number = std::uint32_t(++vmlShapes);
    const bool linked = !ole.linkSource.empty();
    std::u16string embeddingId;
    if (linked) {
        // The source is only named: an address of the file, never opened here.
        pkgzip::Relationship* r =
            part ? part->relationships().add_external(pkgzip::URI(u"file:///" + ole.linkSource), kRel + u"oleObject")
                 : nullptr;
        if (!r) {
            error = "cannot relate the linked object's source";
            return false;
        }
        embeddingId = r->id();
    } else {
        const std::string digits = std::to_string(number);
        pkgzip::Part* embedding =
            package->create_part(u"/word/embeddings/oleObject" + std::u16string(digits.begin(), digits.end()) + u".bin",
                                 u"application/vnd.openxmlformats-officedocument.oleObject");
        xmlbind::stream_ptr stream = embedding ? embedding->stream() : nullptr;
        if (!stream) {
            error = "cannot create the embedding part";
            return false;
        }
        stream->seek(0);
        stream->write(ole.storage.data(), ole.storage.size());
        embeddingId = Relate(part, embedding, u"oleObject");
    }
    std::u16string pictureId;
    if (!ole.picture.empty()) {
        const std::string n = std::to_string(++drawings.media);
        pkgzip::Part* media =
            package->create_part(u"/word/media/image" + std::u16string(n.begin(), n.end()) + u".emf", u"image/x-emf");
        if (xmlbind::stream_ptr bytes = media ? media->stream() : nullptr) {
            bytes->seek(0);
            bytes->write(ole.picture.data(), ole.picture.size());
            pictureId = Relate(part, media, u"image");
        }
    }

    wml::C_CT_Object* object = NewRun(p, format, base, run)->append_object();
    // The object's size in twips, as its server last gave it.
    object->set_dxaOrig(xmlbind::opt_i32(std::int32_t(std::lround(width * 1440.0 / 254.0))));
    object->set_dyaOrig(xmlbind::opt_i32(std::int32_t(std::lround(height * 1440.0 / 254.0))));
    constexpr LONG kPictureFrame = 75;
    if (shapetypes.insert({part, kPictureFrame}).second) {
        msox::vml::C_CT_Shapetype* shapetype = nullptr;
        if (dgxio::make_shapetype(std::int32_t(kPictureFrame), io, shapetype) && shapetype) {
            shapetype->set_element_name(kVmlNs, u"v", u"shapetype");
            object->add_any(shapetype);
        }
    }
    auto* shape = msox::vml::C_CT_Shape::create(scope);
    shape->set_element_name(kVmlNs, u"v", u"shape");
    shape->set_id(xmlbind::opt_string(shapeId));
    shape->set_type(xmlbind::opt_string(u"#_x0000_t75"));
    shape->set_style(xmlbind::opt_string(style));
    if (!pictureId.empty()) {
        auto* data = shape->append_imagedata();
        data->set_rel_id(xmlbind::opt_string(pictureId));
        data->set_title(xmlbind::opt_string(u""));
    }
    if (floating)
        AddWrap(shape, scope, WrapKindOf(*anchor.impl->holder), WrapSideOf(*anchor.impl->holder));
    object->add_any(shape);
    auto* o = msox::office::office::C_CT_OLEObject::create(scope);
    o->set_element_name(u"urn:schemas-microsoft-com:office:office", u"o", u"OLEObject");
    constexpr std::uint32_t kEmbed = 1, kLink = 2, kContent = 1, kIcon = 2; // literal positions
    o->set_Type(xmlbind::opt_u32(linked ? kLink : kEmbed));
    o->set_ProgID(xmlbind::opt_string(ole.progId));
    o->set_ShapeID(xmlbind::opt_string(shapeId));
    o->set_DrawAspect(xmlbind::opt_u32(ole.icon ? kIcon : kContent));
    o->set_ObjectID(xmlbind::opt_string(docx::VmlObjectId(number)));
    o->set_id(xmlbind::opt_string(embeddingId));
    object->add_any(o);
    return true;
}

// ---- the package ----

bool DocxExportContext::SaveParts()
{
    for (const PendingPart& p : pending) {
        xmlbind::impl::IOCONTEXT ctx;
        const xmlbind::impl::qname name{!p.ns.empty() ? p.ns : p.element == u"Properties" ? kAppNs : kWordNs,
                                        !p.ns.empty() ? p.prefix : p.element == u"Properties" ? u"" : u"w", p.element};
        xmlbind::stream_ptr stream = p.part->stream();
        auto choices = wpsChoices.find(p.part);
        bool saved = false;
        if (choices == wpsChoices.end()) {
            saved = stream && xmlbind::sax::save_element(io, &ctx, &name, p.root, *stream);
        } else if (stream) {
            // Written through text: the compatibility blocks go round the VML shapes there.
            xmlbind::Stream out;
            saved = xmlbind::sax::save_element(io, &ctx, &name, p.root, out);
            if (saved)
                stream->write(docx::AddWpsChoices(std::string(out.content().begin(), out.content().end()), choices->second));
        }
        if (!saved || ctx.failures) {
            const std::u16string& part = p.part->name().str();
            error = "the part " + std::string(part.begin(), part.end()) + " could not be written: " +
                    xmlbind::sax::last_error();
            return false;
        }
    }
    return true;
}

DocxExporter::DocxExporter(CWDocument* document, std::u16string path) : context(std::make_unique<DocxExportContext>())
{
    context->document = document;
    context->path = std::move(path);
}

DocxExporter::~DocxExporter() = default;

const std::string& DocxExporter::Error() const
{
    return context->error;
}

const std::vector<std::u16string>& DocxExporter::LeftOut() const
{
    return context->leftOut;
}

bool DocxExporter::Export()
{
    DocxExportContext& c = *context;
    if (!c.document || !c.document->GetMainBody() || c.path.empty()) {
        c.error = "no document";
        return false;
    }
    // The package is built beside the target under a name of its own and renamed over the
    // target last, so a failure anywhere leaves the old file as it was.
    static std::atomic<unsigned> serial{0};
    const std::string suffix = ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    const std::u16string temp = c.path + std::u16string(suffix.begin(), suffix.end());
    DeleteFileW(temp.c_str());
    c.io = msox::create_ioscope();
    c.package = pkgzip::zip_package(temp);
    if (!c.io || !c.package || !c.package->is_open() || !c.package->parts().empty()) {
        c.error = "cannot make the package";
        return false;
    }
    c.package->content_types().add_default(u"png", u"image/png");
    c.package->content_types().add_default(u"jpg", u"image/jpeg");
    c.package->content_types().add_default(u"xml", u"application/xml");
    c.main = c.package->create_part(u"/word/document.xml", kType + u"document.main+xml");
    c.current = c.main;
    c.package->relationships().add(c.main, kRel + u"officeDocument");
    c.Prepare();
    c.WriteStyles();
    c.WriteSettings();
    c.WriteApp();
    auto* root = wml::C_CT_Document::create(c.Ct());
    c.WriteBody(root->new_body(), c.document->GetMainBody(), true);
    c.pending.push_back({c.main, root, u"document"});
    bool ok = c.error.empty() && c.SaveParts();
    if (ok && !(c.package->commit() & 1)) {
        c.error = "the package could not be written (" + std::to_string(c.package->status()) + ")";
        ok = false;
    }
    c.package.reset();
    if (ok && !MoveFileExW(temp.c_str(), c.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        c.error = "the package could not replace the file";
        ok = false;
    }
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}
