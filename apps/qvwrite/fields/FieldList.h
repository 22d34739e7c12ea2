// How a text body stores its inline objects: the field list (after the body's other records)
// and the extension list of the document's "PageFX" stream, which carries what the field list
// cannot: date codes, page effects and tables.
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

#include <memory>

class CTextBody;
class GField;

namespace fieldlist {

// An empty field of a stored kind code at position 0 of body, ready for Load (LoadOld when
// old). An unknown code gives a plain field; a known kind that cannot be built here throws
// CArchiveException::badClass.
std::unique_ptr<GField> CreateStoredField(BYTE kind, CTextBody* body, BOOL old);

// A 32-bit count, then each field by Store (StoreOld when old).
void WriteFieldList(CArchive& ar, const CTextBody& body, BOOL old);
// Appends the stored fields to the body's list. A negative count or a position outside the
// body's text throws CArchiveException (genericException, badIndex); short data endOfFile.
void ReadFieldList(CArchive& ar, CTextBody& body, BOOL old);

// The count of the body's date/time, page-effects, older-graphic and table fields, then one
// record each.
void WriteExtensionList(CArchive& ar, const CTextBody& body);
// Applies the records to the body's list (read by ReadFieldList before). A list index outside
// the list, or one whose entry has the wrong kind, throws CArchiveException::badIndex; the
// list stops early where a record's first byte is missing. olderStream: date codes as 8-bit
// text with a byte count.
void ReadExtensionList(CArchive& ar, CTextBody& body, BOOL olderStream);

} // namespace fieldlist
