// A slide's side of the PowerPoint filter: the slide's data (id, layout, colour schemes, text
// styles, transition, headers and footers) and its drawings (shapes, client text boxes,
// placeholders, recolouring, connector rules), each interface a COM object that keeps the slide.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>

class CPSlide;
class CPSlideObject;
struct IQVPPTImpExSlide;
struct IQVImpExDrawingGroup;

namespace qvshow::filterhost {

// One reference for the caller; null for a null slide.
IQVPPTImpExSlide* SlideInterface(CPSlide* slide);
IQVImpExDrawingGroup* DrawingGroupInterface(CPSlide* slide);

// While one lasts, the filter is writing a file: a master that follows another master's
// background (a layout under its slide master) answers that background as its own, since the
// file's masters follow none.
class ExportScope {
public:
    ExportScope();
    ~ExportScope();
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;
    static bool Active();
};

// The holder of a drawing id; null when there is none.
using HolderLookup = std::function<CPSlideObject*(int id)>;
// A connector rule (type 1, 24 bytes: rule id, start, end and connector shape ids, start and end
// sites) joins the connector's ends to the shapes found; an end whose shape is missing stays
// free. S_FALSE for other types; E_INVALIDARG without data or a connector.
HRESULT ApplyConnectorRule(const HolderLookup& find, LONG type, LONG cb, const unsigned char* data);
// An arc's rule (type 3, 8 bytes) or a connector's (type 1, 24 bytes) in task memory the caller
// frees; E_INVALIDARG for any other drawing.
HRESULT ReadSolverRule(CPSlideObject* holder, LONG shapeId, LONG* type, LONG* cb, unsigned char** data);

} // namespace qvshow::filterhost
