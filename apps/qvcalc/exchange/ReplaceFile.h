#pragma once

#include "platform/win/WinDef.h"

#include <span>
#include <string_view>

// Writes the bytes beside `path` and renames them over it once complete; on any failure the file
// that was there is untouched, the partial copy is deleted and the answer is false.
[[nodiscard]] bool WriteFileReplacing(std::u16string_view path, std::span<const BYTE> bytes);

