// The values the document and its slides exchange with the PowerPoint 97-2003 filter: slide
// size codes, transition records and effect codes. The COM callbacks forward here.
#pragma once

#include "apps/qvshow/doc/Slide.h"
#include "platform/win/WinDef.h"

#include <optional>
#include <span>
#include <utility>

namespace qvshow::filter {

// Codes 0-6 to size kinds; any other code is custom (8).
int SizeKindFromCode(int code);
int SizeCodeFromKind(int kind);

// The effect code of a file's (type, direction); nullopt where the slide keeps its code.
std::optional<int> TransitionFromFile(int type, int direction);
// The (type, direction) written for a code; nullopt above 30.
std::optional<std::pair<int, int>> TransitionToFile(int code);

// The 17-byte transition record: slide time (ms) at 4, direction at 12, type at 13, flag word
// at 14, speed at 16. False for a short record. A code outside 0-30 after reading is 0.
bool ReadTransition(std::span<const BYTE> record, CPAnimationSettings& settings);
void WriteTransition(const CPAnimationSettings& settings, std::span<BYTE, 17> record);

} // namespace qvshow::filter
