// Small common dialogs on a display: the choice of a new document's kind and Paste Special.
#pragma once

#include "platform/user/UserTypes.h"

#include <string>
#include <vector>

namespace qvmfc {

// "New": the kinds by name, the first selected; the index chosen by OK (or a double click),
// -1 for Cancel or when the window cannot be made.
int ChooseNewDocumentOnDisplay(HWND owner, const std::vector<std::u16string>& names);

struct PasteChoice {
    std::u16string format, result; // as the entry names them
    bool canPaste = true, canLink = false, canIcon = false;
};
// Paste Special: the formats in a list under "Paste" and "Paste Link" (only the entries that
// can be linked are listed with it), the result of the pick said below, "Display As Icon"
// where the entry allows it. TRUE for OK with the index into `entries` and the link choice.
BOOL ChoosePasteOnDisplay(HWND owner, const std::vector<PasteChoice>& entries, bool startWithLink, int& index,
                          bool& link);

} // namespace qvmfc
