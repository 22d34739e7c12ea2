// Link cells: a field cell whose item's formula is HYPERLINK(address, text), the form the
// hyperlink command, the link fields of imported documents and HTML anchors take.
#pragma once

#include <string>
#include <string_view>

class CQVCell;
class CTextBody;
class GCell;

namespace hyperlinkcell {

// Gives the item the link formula, on its control and in the cell engine (which shows the text,
// or the address when the text is empty); FALSE without an engine cell or when the engine
// refuses the formula.
bool SetLink(CQVCell& item, std::u16string_view address, std::u16string_view text);

// A new field item of the body's document holding the link, placed as a field cell at pos (an
// undo step while the document records). Null, with nothing inserted, when the document cannot
// make a field item.
GCell* Insert(CTextBody& body, int pos, std::u16string_view address, std::u16string_view text);

} // namespace hyperlinkcell
