// Newer WordprocessingML shapes (wps shapes and wpg groups of them) in a w:drawing. On import they
// are read as the VML elements the shape importers already take, so that a file giving only the
// newer markup opens as one giving its VML fallback does; on export a shape's VML goes out with
// its newer form beside it.
#pragma once

#include "apps/qvwrite/docx/DocxConvert.h"
#include "apps/qvwrite/docx/DocxDrawings.h"
#include "support/xmlbind/Forward.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dgxio {
class CustomGeometry;
namespace color {
class AScheme;
class Manager;
} // namespace color
} // namespace dgxio

namespace docx {

// Whether a w:drawing holds a group of the newer markup (its members become one group object).
bool HoldsWpsGroup(xmlbind::impl::A_CT_base* drawing);

// The wps shapes of a w:drawing (in line or anchored; the members of wpg groups, groups within
// them too, in the group's place; the members of a drawing canvas at their offsets from its corner) as VML elements made in the scope: a v:shape of the preset's
// shape type (the text box type for a shape marked as a text box), or a v:line, with the style
// giving size, place, references, turn and text anchor, fill and line colours (theme colours
// resolved), the wrap, and the shape's w:txbxContent as its text box. Empty for anything else.
// A custom geometry whose points or arcs name guides goes out as a rectangle v:shape, listed in
// guided (when given) with its custGeom.
// A shape without a shadow of its own takes the shadow of the theme's effect style its
// style's effectRef names (index 0 none; an index past the list the last style), in the
// reference's colour where the style says phClr.
std::vector<xmlbind::impl::A_CT_base*> WpsShapesAsVml(xmlbind::impl::A_CT_base* drawing, xmlbind::impl::IOSCOPE* io,
                                                      const ThemeColorMap& theme, GuidedOutlines* guided = nullptr,
                                                      const ThemeEffects* effects = nullptr);

// A DrawingML colour element (srgbClr, schemeClr, sysClr, prstClr, scrgbClr) with every change it
// carries (shade, tint, lumMod, lumOff, satMod, hueOff, alpha ...) applied by the reader-writer's
// colour code; phClr stands for the reference (black without one). None for what is no colour.
std::optional<ResolvedColour> ResolveColour(const xmlbind::impl::A_node* e, const ThemeColorMap& theme,
                                            std::optional<ResolvedColour> reference = std::nullopt);

// Sets the theme's twelve colours (the Office theme's for those it lacks) into scheme's slots:
// dk1, lt1, dk2, lt2 under their aliases tx1, bg1, tx2, bg2 too, the accents and links.
void SetThemeColours(dgxio::color::AScheme& scheme, dgxio::color::Manager& manager, const ThemeColorMap& theme);

// A bound colour element of the theme, resolved the same way once the reference is known; empty
// for a null element or one that is no colour.
std::function<ResolvedColour(std::optional<ResolvedColour>)> DeferredColour(xmlbind::impl::A_CT_base* colour,
                                                                            const ThemeColorMap& theme);

// The model of a custGeom element (its adjust guides, guides and paths with their commands' values
// as written: numbers or guide names); false for a missing element or one without paths.
bool CustomGeometryOf(const xmlbind::impl::A_node* custGeom, dgxio::CustomGeometry& geometry);

// A shape as its newer markup is written: lengths in 0.1 mm, colours 0xRRGGBB.
struct WpsShape {
    std::int32_t type = 1; // shape type (202 the text box)
    bool floating = false; // on the page at x, y; else in the line
    int wrapKind = 1;      // floating: the kind its wrap is written as (0 none, 1 square... 4 top and bottom)
    double x = 0, y = 0, w = 0, h = 0;
    double degrees = 0;    // clockwise
    int valign = 0;        // text anchor: 0 top, 1 middle, 2 bottom
    std::optional<std::uint32_t> fill, line;
    bool noFill = false, noLine = false;
    std::optional<double> lineWidth; // points
    struct Shadow {
        std::uint32_t rgb = 0x808080;
        double dx = 2, dy = 2; // points
        std::optional<double> opacity; // 0 clear to 1 opaque; none when opaque by default
        ShadowScale scale;             // its scale and skew as the drawing layer holds them
    };
    std::optional<Shadow> shadow;
    // A linear shade from the second colour to the fill colour, VML's angle (degrees), or a
    // radial one.
    struct Shade {
        std::uint32_t second = 0xFFFFFF;
        double angle = 0;
        int focus = 0;        // percent: where the second colour lies between the first at both ends
        bool radial = false;  // from the point x, y (fractions of the box), its first colour there
        double x = 0.5, y = 0.5;
    };
    std::optional<Shade> shade;
    std::string geometry;   // a custGeom element as XML in place of the preset's, or empty
    // A two-colour pattern: its preset, the fill colour its foreground.
    struct Pattern {
        std::u16string preset;
        std::uint32_t background = 0xFFFFFF;
    };
    std::optional<Pattern> pattern;
    std::u16string picture; // the relationship of a picture fill's picture, or empty
    bool tiled = false;     // the picture is tiled, not stretched over the shape
    std::string dash; // a:prstDash literal, empty for none
    struct LineEnd {
        std::string type, w, len; // literals, empty for none
    };
    LineEnd head, tail;
    std::string content;   // the w:txbxContent element as XML, or empty
    std::vector<std::pair<std::u16string, std::int32_t>> guides; // the preset's adjust guides
    std::uint32_t id = 1;  // the drawing's id
    std::uint32_t order = 1; // its place in the stacking order
    const FileWrap* kept = nullptr; // what its file said of its placement, or none
};

// The w:drawing (wp:anchor or wp:inline holding a wps:wsp) of the shape, as XML text whose
// elements declare the namespaces they use.
std::string WpsDrawingXml(const WpsShape& shape);

// The part's XML with each w:pict that holds the VML element of one of the ids (its "id"
// attribute) replaced by a compatibility block choosing that id's drawing, the w:pict as its
// fallback. The ids are taken in the part's order; one whose element is not found after the
// previous one's changes nothing.
std::string AddWpsChoices(const std::string& xml, const std::vector<std::pair<std::u16string, std::string>>& drawings);

// The part's XML with each compatibility block whose choice (requiring "wps" alone) is a plain
// DrawingML picture replaced by that choice's content, as LibreOffice writes its pictures: their
// VML fallback loses the crop and places an in-line picture on the page. Blocks that declare
// namespaces, nest blocks or hold newer shapes, groups or canvases stay; so does XML that does
// not read as expected (the reader then takes the fallback as before).
std::string TakePictureChoices(const std::string& xml);

// A text body's insets (lIns, tIns, rIns, bIns in EMU, Word's 0.1 and 0.05 inch where absent) as
// a VML text box's inset: "l,t,r,b" in points.
std::u16string VmlInsetOfBody(std::optional<double> l, std::optional<double> t, std::optional<double> r,
                              std::optional<double> b);

// The part's XML with the insets of each compatibility block's one newer text body (wps:bodyPr)
// given to its fallback's one VML text box that names none: writers put them on the choice alone
// (LibreOffice's zero insets), and the reader takes the fallback. Blocks holding several bodies or
// boxes, or nesting blocks, stay as they are.
std::string CarryTextBoxInsets(const std::string& xml);

} // namespace docx
