// The DOCX export's shared state and what its writers share: the context the text, tables,
// sections, drawings and package parts are written through, the namespaces and enumeration
// values they name, and the VML units, colours and wraps of shapes and objects.
#pragma once

#include "apps/qvwrite/docx/DocxExporter.h"

#include "apps/qvwrite/docx/DocxCellFields.h"
#include "apps/qvwrite/docx/DocxChart.h"
#include "apps/qvwrite/docx/DocxLinks.h"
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

namespace docx::exporter {

inline constexpr std::u16string_view kWordNs = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::u16string_view kAppNs = u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr std::u16string_view kChartNs = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::u16string_view kVmlNs = u"urn:schemas-microsoft-com:vml";
inline constexpr std::u16string_view kWordVmlNs = u"urn:schemas-microsoft-com:office:word";
inline const std::u16string kRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline const std::u16string kType = u"application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Enumeration values: 1-based positions of their literals.
inline constexpr std::uint32_t kFldBegin = 1, kFldSeparate = 2, kFldEnd = 3;
inline constexpr std::uint32_t kBrPage = 1;
inline constexpr std::uint32_t kSectContinuous = 3; // ST_SectionMark: nextPage, nextColumn, continuous
inline constexpr std::uint32_t kHdrEven = 1, kHdrDefault = 2, kHdrFirst = 3;
inline constexpr std::uint32_t kOrientLandscape = 2;
inline constexpr std::uint32_t kStyleParagraph = 1, kStyleCharacter = 2;
inline constexpr std::uint32_t kNoteSeparator = 2, kNoteContinuation = 3;

// Paragraph-ending characters of a body's text.
inline constexpr char16_t kParagraph = 13, kPage = 12, kSection = 8, kLine = 10, kTab = 9, kObject = 1;

// VML colours: "#RRGGBB" of the drawing layer's COLORREF.
inline std::u16string VmlColour(LONG_PTR c)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const std::uint32_t v = std::uint32_t(c);
    const std::uint32_t rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    std::u16string out = u"#";
    for (int shift = 20; shift >= 0; shift -= 4)
        out.push_back(kHex[(rgb >> shift) & 0xF]);
    return out;
}

inline std::u16string Points(double mm10)
{
    return dgxio::format_number(mm10 * 72.0 / 254.0) + u"pt";
}

// The wrap kind a floating object is saved with.
inline int WrapKindOf(const CWPlaceHolder& holder) { return docx::WrapKindWritten(holder.mode, holder.wrap.get()); }

// The side the file gave a floating object's text, kept while the object is saved with its kind.
inline std::optional<INT> WrapSideOf(const CWPlaceHolder& holder)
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

} // namespace docx::exporter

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
    // List style -> abstractNumId of its definition; the last numId given; per list counter
    // (the style whose labels a style's count with), the level and counters of the last label
    // written.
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
    // A form field's begin was written and waits for its end mark; a check box's box, written
    // as the field's state, is not written as text.
    bool openForm = false;
    int skipBox = -1;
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
        pkgzip::Relationship* r = from && to ? from->relationships().add(to, docx::exporter::kRel + type) : nullptr;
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
    void WriteFormMark(wml::C_CT_P* p, CTextBody* body, int pos, const GFontStyle& format, const GFontStyle& base,
                       const CharRun& run);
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
    // The list style's format (a bullet list's for an unknown style).
    GListFormat ListFormatOf(int style) const;
    // Every level of the style as an override of num's definition, restartLevel (from 1; 0 none)
    // starting at start.
    void WriteLevelOverrides(wml::C_CT_Num* num, int style, int restartLevel, INT start);
    std::u16string WriteHeaderFooter(CTextBody* body, bool footer);
    bool SaveParts();
};
