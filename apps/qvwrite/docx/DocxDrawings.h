// Pictures of a WordprocessingML document through the filter site: a w:drawing (in line or
// anchored) becomes a drawing item handed to the site on import; the site's item for an anchor
// field becomes a w:drawing with its picture in a media part on export.
#pragma once

#include "support/xmlbind/Forward.h"
#include "support/xmlbind/Value.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CQVWordImpExSite;
class CWDocument;
class GField;
struct FileWrap;
struct DocxFrameProps;
namespace pkgzip {
class Package;
class Part;
} // namespace pkgzip
namespace msox::ooxml::wml::_2006::main {
class C_CT_R;
}
namespace msox::ooxml::dml::_2006::wdraw {
class C_CT_Anchor;
class C_CT_Inline;
} // namespace msox::ooxml::dml::_2006::wdraw

namespace xmlbind::impl {
class A_string_element;
}

namespace docx {

// Each picture of the drawing, its bytes taken from the part's relationship, goes to the site at
// the end of its current body. Returns the number placed; pictures that are missing or do not
// load are skipped.
// spot, when given, places each picture floating there instead, over the text (a picture of a
// text box drawn where no frame holds the box's text).
struct PictureSpot {
    double left = 0, top = 0; // twips from the references
    int hRelation = 0, vRelation = 0; // the drawing item's relation codes: 0 column or paragraph
};
int ImportDrawing(xmlbind::impl::A_CT_base* drawing, pkgzip::Part* part, CQVWordImpExSite& site,
                  const PictureSpot* spot = nullptr);
// The size (twips) of the first picture of a w:drawing (a picture graphic, in line or anchored)
// or of a w:pict (a VML shape showing a picture), and whether it stands in the line; none for
// anything else.
struct PictureExtent {
    double width = 0, height = 0;
    bool inLine = true;
    // An anchored one's offsets (twips) from its column and paragraph, when it is measured so.
    std::optional<double> left, top;
};
std::optional<PictureExtent> PictureExtentOf(xmlbind::impl::A_CT_base* element);

// Where a w:drawing, w:pict or w:object stands in the stacking order of floating drawings (the
// higher above): its anchor's relativeHeight, or its first VML element's z-index. None for
// in-line drawings, elements without either, or anything else. Call before VmlElements.
std::optional<std::int64_t> DrawingStackingKey(const xmlbind::impl::A_CT_base* element);

// The VML elements of a w:pict (or of a w:object) as the importers below take them: the members of a group (of
// groups within it too, 16 deep) stand in the group's place, each member's style rewritten from
// the group's coordinates into the group's own place and reference. Rewrites the tree: call once
// for a w:pict. Empty for anything else. nested, when given, receives the span of each group
// inside a group: its members' places in the list [first, end) and its depth (1 inside the
// outermost group), outer groups before the groups they hold.
struct VmlSpan {
    size_t first = 0, end = 0;
    int depth = 0;
};
std::vector<xmlbind::impl::A_CT_base*> VmlElements(xmlbind::impl::A_CT_base* pict, std::vector<VmlSpan>* nested = nullptr);

// The boxes of the page a VML shape's per-mille places and sizes are measured in (twips): the
// page's size and its four margins.
struct VmlPageBoxes {
    double width = 0, height = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
};
// The top VML elements of a w:pict or w:object that place or size themselves in thousandths of
// a box (mso-left-percent, mso-top-percent, mso-width-percent, mso-height-percent) get those as
// lengths in their styles, measured from a base the importers know (page or margin); those
// placed against a margin band (left, right, top or bottom margin area) are placed from the
// page. A group aligned in the page or its margins gets the offsets its alignment gives, which
// its members are placed from. Others are left as they are. Call before VmlElements.
void ResolveVmlPercents(xmlbind::impl::A_CT_base* element, const VmlPageBoxes& boxes);

// A w:pict's one v:group when it holds nothing else (shape types aside); null otherwise.
xmlbind::impl::A_CT_base* LoneVmlGroup(xmlbind::impl::A_CT_base* pict);

// What a v:group's, v:shape's or v:rect's style and wrap say of its placement; null for anything
// else or an element without a style.
std::unique_ptr<FileWrap> KeptVmlPlacementOf(xmlbind::impl::A_CT_base* element);
// Whether a VML group stands in the line (its style places it neither absolutely nor
// relatively); false for anything else.
bool VmlGroupInLine(xmlbind::impl::A_CT_base* element);
// Places a clear box of that size (twips) in the line at the site's body's end: the room of a
// group whose members float; false for a size out of range or a site that takes no object.
bool PlaceInLineRoom(double width, double height, CQVWordImpExSite& site);

// The same for the VML shapes that show a picture (the fallback other writers give for drawings
// that need newer markup): the style gives the size and, when absolute, the place.
int ImportVmlPicture(const std::vector<xmlbind::impl::A_CT_base*>& elements, pkgzip::Part* part,
                     CQVWordImpExSite& site, const PictureSpot* spot = nullptr);

// Custom geometries of the newer markup that name guides, which no VML path holds as written: the
// custGeom element of the VML shape made for it, and the shape's size in EMU (the geometry's frame).
struct GuidedOutline {
    const xmlbind::impl::A_node* custGeom = nullptr;
    double cx = 0, cy = 0;
};
using GuidedOutlines = std::map<const xmlbind::impl::A_CT_base*, GuidedOutline>;

// A v:group in the line (no absolute position, as a drawing canvas is written) holds its room
// there as an in-line picture does: an empty in-line box of its size, for groups whose members
// made no drawing object of their own in the line. False when it has no size or is placed
// absolutely.
bool PlaceVmlGroupRoom(xmlbind::impl::A_CT_base* group, CQVWordImpExSite& site);

// The plain VML shapes (rect, roundrect, oval, or a shape of a numbered shape type), neither
// picture nor text box, as drawing objects of their kind with their fill and line colours, sized
// and placed by their style. Returns the number placed.
// A shape of guided (made from a custom geometry naming guides) becomes a curve along that
// geometry, evaluated by the drawing server; the box stays where the geometry builds nothing.
int ImportVmlShapes(const std::vector<xmlbind::impl::A_CT_base*>& elements, pkgzip::Part* part,
                    CQVWordImpExSite& site, const GuidedOutlines* guided = nullptr);

// The attributes an element of a v:shapetype sets (by their cells), so that a shape's element of
// the same kind takes those it does not set itself.
struct VmlKeptAttribute {
    std::uint16_t offset = 0;
    xmlbind::value_form form = xmlbind::value_form::none;
    xmlbind::st_value value;
};
using VmlKeptAttributes = std::vector<VmlKeptAttribute>;

// The fill and line a v:shapetype gives the shapes that refer to it, by the type's id: its own
// attributes, its v:fill and v:stroke, and for a type of no numbered preset its drawn outline.
struct VmlTypeLook {
    std::optional<bool> filled, stroked;
    std::optional<std::u16string> fillcolor, strokecolor, strokeweight;
    std::optional<VmlKeptAttributes> fill, stroke;
    std::optional<std::u16string> path, coordsize, coordorigin;
};
using VmlShapetypes = std::map<std::u16string, VmlTypeLook>;

// Records the shape types among element's children (w:pict or w:object) and gives each v:shape
// of elements that refers to one of those met so far the type's fill and line attributes, v:fill
// and v:stroke attributes and outline that it does not set itself (the shape's own values win).
// A shape that takes its outline from a type of no numbered preset becomes a freeform.
void ApplyVmlShapetypes(xmlbind::impl::A_CT_base* element, const std::vector<xmlbind::impl::A_CT_base*>& elements,
                        VmlShapetypes& types);

// A VML shape (shape, rect, roundrect or oval) holding a text box: the box's content (txbxContent)
// and into frame the frame its style and wrap ask for. Null when it holds no text or its size is
// unreadable.
xmlbind::impl::A_CT_base* VmlTextBox(xmlbind::impl::A_CT_base* shape, DocxFrameProps& frame);

// The outline and fill a VML text box draws around and under its text, in 0xBBGGRR: VML's
// black 0.75 pt line and white fill unless the element (or its v:stroke or v:fill) turns them off.
struct VmlBoxLook {
    std::optional<std::uint32_t> line, fill;
    double linePoints = 0.75;
};
VmlBoxLook VmlTextBoxLook(xmlbind::impl::A_CT_base* shape);

// The text box content of a VML element that draws a shape of its own around its text: an oval,
// a rounded rectangle, a shape of a numbered type other than the text box, or a rectangle that
// gives a fill or line colour. Null for every other element (plain text boxes become frames).
xmlbind::impl::A_CT_base* DrawnShapeText(xmlbind::impl::A_CT_base* element);

// The drawn shape of DrawnShapeText as a drawing object like ImportVmlShapes makes, holding rtf
// as its text, its vertical anchor from the style's v-text-anchor. False when nothing is placed
// (no size).
bool ImportVmlTextShape(xmlbind::impl::A_CT_base* element, const std::string& rtf, pkgzip::Part* part,
                        CQVWordImpExSite& site);

// The text box content (txbxContent) of a VML shape, rectangle, rounded rectangle or oval; null
// when it holds none.
xmlbind::impl::A_CT_base* VmlTextContent(xmlbind::impl::A_CT_base* element);

// A VML text box as one drawing object holding rtf, where no frame can hold its text (a table
// cell anchors none): a drawn shape as ImportVmlTextShape makes it, a plain box as the drawing
// layer's text box with the box's fill and line. False when nothing is placed.
bool ImportVmlTextBoxObject(xmlbind::impl::A_CT_base* element, const std::string& rtf, pkgzip::Part* part,
                            CQVWordImpExSite& site);

// The text area of a VML element's text box: its corner as a spot (its box's place and
// references and the box's insets; a box in the line at its line's start) and its width (twips).
// None without a text box.
struct VmlTextArea {
    PictureSpot corner;
    double width = 0;
};
std::optional<VmlTextArea> VmlTextAreaOf(xmlbind::impl::A_CT_base* element);

// A wp:align's literal ("left", "center", "top" ...); empty when missing or unreadable.
std::u16string AlignLiteral(const xmlbind::impl::A_string_element* align, bool vertical);

// A wp:posOffset in EMU (0 when missing or unreadable).
std::int64_t PositionOffset(const xmlbind::impl::A_string_element* offset);

// A shadow's scale and skew as the drawing layer holds them (attributes 521 to 524: x to x, y to
// x, x to y, y to y): the newer markup's sx and sy as ratios, the cosines of its ky and kx. A side
// the shadow does not give stays empty.
using ShadowScale = std::array<std::optional<double>, 4>;
inline constexpr std::int32_t kShadowScaleFirst = 521;

// From the newer markup's sx, sy (ratios) and kx, ky (degrees); values that are not finite are
// left out.
ShadowScale ShadowScaleOf(std::optional<double> sx, std::optional<double> sy, std::optional<double> kx,
                          std::optional<double> ky);

// VML's shadow matrix ("sxx,sxy,syx,syy", a side not given left empty; the shear terms the
// tangents of the skews, sxy the horizontal one); empty when none is given.
std::u16string VmlShadowMatrix(const ShadowScale& scale);

// The first four sides of a VML shadow matrix (numbers, or 65536ths ending in "f"), the shear
// terms as the cosines of their skews; a side that is empty or does not read stays empty.
ShadowScale ShadowScaleOfMatrix(std::u16string_view matrix);

// A skew's angle in 60000ths of a degree (0 to 90, to a thousandth of a degree) from its cosine.
std::int32_t ShadowSkewOf(double cosine);

// The newer markup's shadow attributes of it, each with a leading blank: sx and sy in thousandths
// of a percent, kx and ky in 60000ths of a degree (the angle whose cosine it holds, 0 to 90).
std::string DmlShadowScale(const ShadowScale& scale);

// What a wp:anchor or wp:inline says beyond the object (distances, wrap, effect extent, stacking
// height, flags, non-visual properties, frame locks, and with the part its relationships are
// resolved in, the click link), for the object's placeholder; null for anything else.
std::unique_ptr<FileWrap> KeptPlacementOf(const xmlbind::impl::A_CT_base* anchorOrInline,
                                          pkgzip::Part* part = nullptr);

// The kept placement of an anchor field's object; null without one.
const FileWrap* KeptPlacementOf(const GField* anchor);

// Moves the main text's floating drawings placed from their column (measured from the margins
// while the text was read) into the column their anchor stands in once the text is laid out;
// true when one moved.
bool PlaceColumnDrawings(CWDocument& document);

// The relativeHeight an anchor field's object is saved with: its place in its page's stacking
// order, the height its file gave it while that still rises along the order. 0 when not found.
std::uint32_t StackingHeight(const CWDocument& document, const GField* anchor);

// The wrap kind (FileWrap's) a floating object of this placeholder mode is saved with: top and
// bottom for one placed free (no text beside it); for a plain floating one (the text runs under
// it) the kept kind, or none; else the kept kind other than none, or square.
int WrapKindWritten(int mode, const FileWrap* kept);

// A floating drawing's distances, stacking height, flags, effect extent (on each side at least
// effect, EMU), wrap of that kind (its kept values where kept has the same kind) and non-visual
// properties from kept; without it the defaults: no distance, laid out in cells, overlapping allowed.
void WriteAnchorPlacement(msox::ooxml::dml::_2006::wdraw::C_CT_Anchor* anchor, const FileWrap* kept, int wrapKind,
                          std::uint32_t height, const std::array<std::int64_t, 4>& effect);
// The same for a drawing in the line.
void WriteInlinePlacement(msox::ooxml::dml::_2006::wdraw::C_CT_Inline* in, const FileWrap* kept,
                          const std::array<std::int64_t, 4>& effect);

// Where a floating object stands from the bases its file gave (kept): each base (0 margin,
// 1 page, 2 column or paragraph, 3 character or line), an alignment (0 left or top, 1 right or
// bottom, 2 centre) while the object still stands where it puts it, else the offset from the
// base in 0.1 mm. The bases are measured as the import places from them: a column and a
// character from the margin, a paragraph and a line from the anchor paragraph's top. Without
// kept, or with the text not laid out, from the page.
struct KeptBase {
    int fromH = 1, fromV = 1;
    std::optional<int> alignH, alignV;
    double dx = 0, dy = 0;
};
// x, y, w, h: the object's place on the page and its size, 0.1 mm.
KeptBase BaseOf(const CWDocument& document, const GField& anchor, const FileWrap* kept, double x, double y, double w,
                double h);
// The anchor's positionH and positionV for the object of the anchor field at x, y (w × h) from
// the bases kept. A character or line base, which the import measures from the text there, is
// written from the page; without textBases (charts, which the import places in the anchor's
// own column) a column base is written from the margin and a paragraph base from the page.
void WritePositions(msox::ooxml::dml::_2006::wdraw::C_CT_Anchor* anchor, const CWDocument& document,
                    const GField& field, const FileWrap* kept, double x, double y, double w, double h,
                    bool textBases = true);

// Export state: the media parts written so far and the drawing ids handed out.
struct DrawingExport {
    std::unique_ptr<CQVWordImpExSite> site;
    std::uint32_t media = 0;
    std::uint32_t nextId = 1;
    DrawingExport();
    ~DrawingExport();
};

// The anchor field's picture as its bytes, with the file extension and content type of their
// kind; false when the object is no picture or its picture is unreadable.
bool PictureOf(const GField* anchor, DrawingExport& state, std::vector<char>& bytes, std::u16string& extension,
               std::u16string& type);

// The anchor field's object as a w:drawing in the run, its picture in a new media part related
// to from; false (nothing written) when the object is no picture or its picture is unreadable.
bool WriteDrawing(msox::ooxml::wml::_2006::main::C_CT_R* run, const GField* anchor, xmlbind::impl::CTSCOPE* scope,
                  pkgzip::Package& package, pkgzip::Part* from, DrawingExport& state);

} // namespace docx
