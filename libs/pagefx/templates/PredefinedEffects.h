// The ready-made effects of the Templates page, read once per process from the library's own
// resource, and the check whether a font can show a text.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

class CFX;

// True when a font of that face and character set has a glyph for every character of the
// text; false for an empty text.
bool FontCoversText(const CString& face, const CString& text, BYTE charset);

// (Re)fills the table from resource 4037; a short or missing resource gives a shorter list.
void LoadPredefinedEffects();

namespace pagefx {

// The table, loaded on first use; FreePredefinedEffects drops it (at library exit).
std::vector<CFX>& PredefinedEffects();
bool PredefinedEffectsLoaded();
void FreePredefinedEffects();
// Gives the working effect the whole look of ready-made effect index, keeping its text;
// false (nothing changes) for an index outside the table.
bool ApplyPredefinedEffect(CFX& working, int index);

} // namespace pagefx
