// Files named by UTF-16 paths: whole-file reads and writes that never leave half a file.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace image_detail {

// The Linux path of a Windows-style file name ("C:\\pics\\a.png", "sub\\a.png", as every file
// call of the platform maps them); empty when there is none (no name, a UNC name).
std::string LinuxPath(LPCWSTR path);
// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(LPCWSTR path, std::vector<uint8_t>& out);
// Writes beside the target and renames over it, so a failure leaves the old file untouched.
bool WriteWholeFile(LPCWSTR path, std::span<const uint8_t> bytes);
// Can the file be created? (probes the folder without touching an existing file)
bool CanCreateFile(LPCWSTR path);

// Shows an error text to the user; headless, the text is kept for LastMessageForTesting.
void ShowImageMessage(std::u16string_view text);
std::u16string LastMessageForTesting();
void ClearLastMessageForTesting();

} // namespace image_detail
