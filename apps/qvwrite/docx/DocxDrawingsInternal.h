// Helpers the DOCX drawing import and export share: the pictures handed to the site, the site's
// item units, VML lengths, styles and points, and VML shadows.
#pragma once

#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxPictureCrop.h"
#include "platform/win/WinDef.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CQVDrItem;
class CQVWordImpExSite;
class CWPlaceHolder;
class CTextBody;
class GFieldAnchor;
namespace msox::vml {
class C_CT_Line;
}
namespace pkgzip {
class Part;
}

namespace docx {

// The anchor of the object the site placed at the body's end, pos (the end before it was
// placed), or after it where laying the text out put something before it; null without one.
GFieldAnchor* AnchorPlacedFrom(CTextBody* body, int pos);
// The placeholder of the object the site placed at pos of its current body; null without one.
CWPlaceHolder* HolderAt(CQVWordImpExSite& site, int pos);
// The base a placement record keeps (across: margin 0, page 1, column 2, character 3; down:
// margin, page, paragraph, line) for a drawing item's relation code.
INT BaseOfRelation(int relation);

// PictureExtentOf for a w:pict.
std::optional<PictureExtent> VmlPictureExtentOf(xmlbind::impl::A_CT_base* pict);

namespace drawings {

// The picture of the part's relationship in a file of the site's folder; empty when it cannot be,
// which the site is told (a relationship or part missing).
std::u16string SavePicture(pkgzip::Part* part, const std::u16string& id, CQVWordImpExSite& site, int n);
// Places the picture of the part's relationship, as SavePicture and PlacePicture do; a picture
// whose bytes do not decode is named to the site too.
bool PlaceRelatedPicture(CQVDrItem& item, pkgzip::Part* part, const std::u16string& id, const PictureCrop& crop,
                         CQVWordImpExSite& site, int n);

// A length for the drawing site's item, which reads its units × 32 / 181 as 0.1 mm and places
// by dropping fractions: from twips, rounded up so that the item reads back at least the
// 0.1 mm the twips make, never a unit less. Whole twips handed over directly read 0.2 % long.
INT ItemUnits(double twips);

// An offset for the item: the site adds it to its base and drops the fraction, so it leans
// away from zero where the place it gives is negative (off the page's edge), else up.
INT ItemOffset(double mm10, INT relation);

// Hands the picture of file (cut to what crop leaves) to the site as item; the files go.
bool PlacePicture(CQVDrItem& item, const std::u16string& file, const PictureCrop& crop, CQVWordImpExSite& site);

// A VML length ("141.75pt", "3cm", "1in", "12mm", "40px", plain points) in twips; 0 when unreadable.
double VmlTwips(std::u16string_view v);

// The style attribute's declarations, name to value.
std::vector<std::pair<std::u16string, std::u16string>> VmlStyle(const std::u16string& style);

// "x,y" of a point as twips; both 0 when missing.
std::pair<double, double> VmlPoint(const xmlbind::opt_string& text);

// A v:line's box between its ends (a level line one twip high) into its style; false when it has none.
bool LineBoxIntoStyle(msox::vml::C_CT_Line* line);

// A shape's VML shadow: on, its colour and its offset in points (VML's defaults: gray, 2 pt each
// way). None when the element has no shadow that is on.
struct VmlShadowLook {
    COLORREF colour = RGB(128, 128, 128);
    double dx = 2, dy = 2;
    std::optional<double> opacity; // 0 clear to 1 opaque; none for VML's opaque default
    ShadowScale scale;             // its scale and skew, from VML's matrix
};

// The shadow of the drawing object anchored at pos of the site's body.
void SetShapeShadow(CQVWordImpExSite& site, int pos, const VmlShadowLook& look);

} // namespace drawings

} // namespace docx
