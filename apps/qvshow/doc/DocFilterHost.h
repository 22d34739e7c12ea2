// The document's side of the PowerPoint filter: slides, masters and notes pages, page size,
// fonts, default formats, headers and footers, slide-show settings, custom shows and pictures,
// answered by one COM object that keeps the document while the filter holds it.
#pragma once

class CPDoc;
struct IQVPPTImpExDocument;
struct IUnknown;

namespace qvshow::filterhost {

// One reference for the caller (it also answers the picture container); null for a null
// document.
IQVPPTImpExDocument* DocumentInterface(CPDoc* doc);
// The same object as IUnknown, for callers that only hand it on (the HTML export engine).
IUnknown* DocumentUnknown(CPDoc* doc);

} // namespace qvshow::filterhost
