// SheetPassword: the salted, iterated SHA-512 hash by which SpreadsheetML packages keep a sheet's
// protection password (the password itself never goes into the file).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct SheetPasswordHash {
    std::u16string hash; // base64 of the 64-byte hash
    std::u16string salt; // base64 of the salt
    std::uint32_t spinCount = 0;
};

// The SHA-512 digest of the bytes.
std::array<std::uint8_t, 64> Sha512(std::span<const std::uint8_t> bytes);

// The hash of a password (its UTF-16LE bytes after the salt, then hashed again spinCount times,
// each round with its 0-based index appended as 4 little-endian bytes).
SheetPasswordHash HashSheetPassword(std::u16string_view password, std::span<const std::uint8_t> salt,
                                    std::uint32_t spinCount);

// As above with a fresh random 16-byte salt and 100,000 rounds, as peers write.
SheetPasswordHash HashSheetPassword(std::u16string_view password);
