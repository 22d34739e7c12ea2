// Office packages protected by a password to open.
#pragma once

#include "platform/com/ObjIdl.h"

#include <span>
#include <string_view>
#include <vector>

namespace qvcom {
// True when the file is a compound file holding an encrypted package, as .docx, .xlsx and .pptx
// files protected by a password to open are stored: the encrypted bytes in "EncryptedPackage",
// how to decrypt them in "EncryptionInfo".
bool IsEncryptedPackageFile(const WCHAR* path);

// The package (the zip's bytes) of such a file when it is encrypted under the password Office
// uses for a file that has none to open ("VelvetSweatshop"): other programs open those without
// asking. Agile AES encryption only. False, `package` empty, for another password, another
// encryption, or streams that are missing, short or damaged.
bool DecryptPackageWithDefaultPassword(const WCHAR* path, std::vector<BYTE>& package);

// The password Office uses for a file that has none to open.
inline constexpr std::u16string_view kDefaultPackagePassword = u"VelvetSweatshop";

// Writes `package` to `path` as such a compound file, encrypted (agile, AES-CBC) under `password`
// with `hash` ("SHA1", "SHA256", "SHA384" or "SHA512"), a key of `keyBits` (128, 192 or 256) and
// `spinCount` rounds of hashing. Only tests call it.
bool WriteEncryptedPackageForTesting(const WCHAR* path, std::span<const BYTE> package, std::u16string_view password,
                                     const char* hash, int keyBits, unsigned spinCount);
} // namespace qvcom
