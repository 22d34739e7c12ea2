// Newer WordprocessingML shapes (wps shapes and wpg groups of them) in a w:drawing. On import they
// are read as the VML elements the shape importers already take, so that a file giving only the
// newer markup opens as one giving its VML fallback does; on export a shape's VML goes out with
// its newer form beside it.
#pragma once

#include "apps/qvwrite/docx/DocxConvert.h"
#include "support/xmlbind/Forward.h"

#include <vector>

namespace docx {

// The wps shapes of a w:drawing (in line or anchored; the members of wpg groups, groups within
// them too, in the group's place) as VML elements made in the scope: a v:shape of the preset's
// shape type (the text box type for a shape marked as a text box), or a v:line, with the style
// giving size, place, references, turn and text anchor, fill and line colours (theme colours
// resolved), the wrap, and the shape's w:txbxContent as its text box. Empty for anything else.
std::vector<xmlbind::impl::A_CT_base*> WpsShapesAsVml(xmlbind::impl::A_CT_base* drawing, xmlbind::impl::IOSCOPE* io,
                                                      const ThemeColorMap& theme);

} // namespace docx
