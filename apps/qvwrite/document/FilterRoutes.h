// The document's routes through the outside conversion filters: which files open through them,
// and the open and save of a foreign format.
#pragma once

#include "platform/win/WinDef.h"

class CWDocument;

namespace wroute {

// The type code of a path's extension (none or an unknown one: 213); upper-cased and stripped
// of trailing blanks before the comparison.
INT TypeFromExtension(LPCTSTR path);
// Whether a type code is converted by the conversion filters: every code but those of the
// document's own routes.
bool IsFilterType(INT type);
// The filter type of a file to open: 0 when it is not for the conversion filters (its
// extension's own route, or a native compound file whatever its name); 213 when unknown.
INT DetectFilterType(LPCTSTR path);
// Opens the file into the document through the conversion filters as format type; FALSE after
// the message of an unknown format (213) or of a missing or failing filter.
BOOL OpenThroughFilter(CWDocument& document, LPCTSTR path, INT type);
// Converts the document into path by its type through a temporary file beside the target that
// is renamed over it; FALSE after the filter's message, the previous file and the document as
// they were.
BOOL SaveThroughFilter(CWDocument& document, LPCTSTR path);

} // namespace wroute
