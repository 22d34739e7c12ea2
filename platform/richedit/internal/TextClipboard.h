// Rich text on the clipboard: "Rich Text Format" and Unicode text going out, the RTF forms and
// plain text coming in.
#pragma once

#include "platform/richedit/internal/TextStore.h"

struct IDataObject;

namespace qvre {

class TextServices;

UINT RtfClipboardFormat();
// Puts [from, to) on the clipboard as RTF and as Unicode text.
HRESULT ClipboardCopy(const TextStore& store, LONG from, LONG to);
// Format 0: any form the services can paste.
bool ClipboardCanPaste(UINT format);
// Reads the clipboard in that format (0: the best offered) into a fragment whose plain text
// takes `plain`. E_FAIL when the clipboard offers nothing the services read.
HRESULT ClipboardRead(UINT format, const CharProps& plain, const CharProps& baseChar, const ParaProps& basePara,
                      Fragment& out);
// The same from a data object, in global memory (format 0: RTF, then Unicode, then 8-bit text).
bool DataObjectCanPaste(IDataObject* data, UINT format);
HRESULT DataObjectRead(IDataObject* data, UINT format, const CharProps& plain, const CharProps& baseChar,
                       const ParaProps& basePara, Fragment& out);

} // namespace qvre
