// The text a list paragraph shows before its first line.
#pragma once

#include "platform/richedit/internal/Props.h"

#include <string>

namespace qvre {

// A bullet, or the number (numberingStart + ordinal) in the paragraph's numbering form and
// style; empty for a paragraph without numbering.
std::u16string ListMarker(const ParaProps& p, int ordinal);

} // namespace qvre
