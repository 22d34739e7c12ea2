// The go-to operations of the go-to pane and the Go To dialog: to a page, to an inline object
// (embedded OLE objects not counted) or to an embedded OLE object, by number or by a step.
#pragma once

#include <string_view>

class CTextBody;
class CWView;

// absolute: n counts from 1; else n is a signed step from the caret. n = 0 does nothing.
// Pages beyond the last go to the last; steps past the first or last object do nothing.
void GoToPage(bool absolute, int n, CTextBody* body, CWView* view);
void GoToInlineObject(bool absolute, int n, CTextBody* body, CWView* view);
void GoToOleObject(bool absolute, int n, CTextBody* body, CWView* view);

// The number field's text: leading blanks skipped; "+n" and "-n" are relative. FALSE for an
// empty text, a text that is no integer, and 0 (which does nothing).
bool ParseGotoNumber(std::u16string_view text, bool& relative, int& n);
