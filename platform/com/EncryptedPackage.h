// Office packages protected by a password to open.
#pragma once

#include "platform/com/ObjIdl.h"

namespace qvcom {
// True when the file is a compound file holding an encrypted package, as .docx, .xlsx and .pptx
// files protected by a password to open are stored: the encrypted bytes in "EncryptedPackage",
// how to decrypt them in "EncryptionInfo".
bool IsEncryptedPackageFile(const WCHAR* path);
} // namespace qvcom
