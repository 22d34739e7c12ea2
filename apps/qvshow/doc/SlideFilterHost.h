// A slide's side of the PowerPoint filter: the slide's data (id, layout, colour schemes, text
// styles, transition, headers and footers) and its drawings (shapes, client text boxes,
// placeholders, recolouring, connector rules), each interface a COM object that keeps the slide.
#pragma once

class CPSlide;
struct IQVPPTImpExSlide;
struct IQVImpExDrawingGroup;

namespace qvshow::filterhost {

// One reference for the caller; null for a null slide.
IQVPPTImpExSlide* SlideInterface(CPSlide* slide);
IQVImpExDrawingGroup* DrawingGroupInterface(CPSlide* slide);

} // namespace qvshow::filterhost
