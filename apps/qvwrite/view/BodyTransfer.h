// Moving formatted content between text bodies, also of different documents: the clipboard's
// private documents are filled from a selection and pasted from.
#pragma once

class CTextBody;

// Inserts [start, end) of source at `at` of target: the text, each character's format and each
// paragraph's format resolved into the target document's tables, tables (cloned, whole) and the
// inline objects that can be copied; continuation parts of split tables and objects that
// cannot be copied are left out. Records undo as the target's document does. Returns the
// position after the inserted content.
int CopyBodyRange(CTextBody& target, int at, const CTextBody& source, int start, int end);
