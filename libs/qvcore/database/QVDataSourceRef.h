// The text form of data-source references: the database file is the reference's path (its
// name), the rest its text (its item): table, sort, filter, field and record (from 1), joined
// by "!"; and the line breaker of texts at a pixel width.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <stdexcept>

class CCRemoteRef;
class CDC;

// Raised by the record index of a reference whose record component is no record number.
class CQVBadRecordNumber : public std::runtime_error {
public:
    CQVBadRecordNumber() : std::runtime_error("bad record number") {}
};

namespace qvdsref {

enum Component { table = 0, sort = 1, filter = 2, field = 3, record = 4 };
enum PartMask { partPath = 1, partTable = 2, partSort = 4, partFilter = 8, partField = 16, partRecord = 32 };

// The n-th component, empty for a shorter text or an index outside 0 to 4.
CString GetComponent(const CCRemoteRef& ref, int n);
inline CString GetTable(const CCRemoteRef& ref) { return GetComponent(ref, table); }
inline CString GetSort(const CCRemoteRef& ref) { return GetComponent(ref, sort); }
inline CString GetFilter(const CCRemoteRef& ref) { return GetComponent(ref, filter); }
inline CString GetFieldName(const CCRemoteRef& ref) { return GetComponent(ref, field); }
CString GetPath(const CCRemoteRef& ref);
CString GetText(const CCRemoteRef& ref);
// -1 for an empty record component, else the record number − 1; throws CQVBadRecordNumber
// for anything but a whole number of 1 or more.
int GetRecordIndex(const CCRemoteRef& ref);
// The text: table "!" sort "!" filter, then "!" field when set, then "!" record + 1 when set.
void Rebuild(CCRemoteRef& ref, const CString& tableName, const CString& sortText, const CString& filterText,
             const CString& fieldName, int recordIndex);
// Rebuilt with another sort or filter; unchanged when the record cannot be read.
void ReplaceSort(CCRemoteRef& ref, const CString& sortText);
void ReplaceFilter(CCRemoteRef& ref, const CString& filterText);
// Whether the parts of the mask are equal (case-sensitive; an unreadable record is unequal).
BOOL CompareParts(const CCRemoteRef& a, const CCRemoteRef& b, UINT mask);
// Whether the path names a database that opens.
BOOL IsDatabase(const CString& path);
// Breaks the text into lines (line feeds) no wider than the width in that DC; nothing for a
// width of 0 or less. No length limit.
void BreakLines(CString& text, CDC* pDC, int width);

} // namespace qvdsref
