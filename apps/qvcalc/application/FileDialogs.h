// The spreadsheet's open and save dialogs over its table of file types (0-15): the filter text
// built from the types' strings, and the type the user chose (the filter, else the extension).
#pragma once

#include "platform/mfc/CString.h"

#include <string>

struct CSFileFilter {
    std::u16string text;       // "description|*.ext;*.ext|...|All files|*.*||"
    int initialIndex = 1;      // 1-based position of the preselected entry
    std::u16string defaultExt; // the first entry's first extension, without its dot
};

// The string id of a file type; 0 outside 0-15.
UINT FileTypeStringId(int type);
// The entries of the open dialog (types 0-15 but 3, 4, 5, 8, 9, 10) or of the save dialog
// (types 1-15 but 3, 5, 8, 9, 10) that have a description and extensions; the entry of
// `type` preselected, else the first.
CSFileFilter BuildFileFilter(bool open, int type);
// The type whose description the 1-based filter entry shows; 0 for none (all files).
int FileTypeOfFilterEntry(const std::u16string& filterText, int index);
// Shows the dialog (title string id, flags as OPENFILENAME bits); on confirmation the path and
// the type (the chosen filter's, else the path's extension) come back and the answer is TRUE.
BOOL ShowFileDialog(DWORD flags, int& type, CString& path, UINT titleId, bool open);
// A save's name for a file of the type: a name whose extension is none of the type's gets the
// type's first extension added (a native workbook typed as "book.xlsx" becomes
// "book.xlsx.qzs"), after asking whether to replace a file of that name. FALSE when the user
// declines; names of the type's extensions and types without one stay as they are.
bool SavedUnderItsType(int type, CString& path);
// The open dialog started in the folder; on confirmation the path and its type (as above) come
// back and the answer is TRUE.
BOOL ShowOpenFromFolderDialog(const CString& folder, CString& path, int& type);

class CQVDocFmtArr;
// The framework's format lists over the file types: the open list (types 0-15 but 3, 4, 5, 8, 9,
// 10; flag 1 for plain text), the save list (types 1-15 but 3, 5, 8, 9, 10; restricted: 1, 6
// and 14 only) and every type 1-15. Each answers the 1-based position of the native type (0
// when it is not listed).
int FillOpenFormats(CQVDocFmtArr& list);
int FillSaveFormats(CQVDocFmtArr& list, bool restricted);
int FillAllFormats(CQVDocFmtArr& list);
