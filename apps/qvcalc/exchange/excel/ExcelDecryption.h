// Workbook streams encrypted with RC4 under the password Excel uses when a workbook has none to
// open it ("VelvetSweatshop", given to a workbook that is only protected against changes): other
// programs open such files without asking, so the reader decrypts them in place.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace biff {

// Decrypts the records after the FILEPASS record at filePassOffset (its header's offset) when
// its body is RC4 encryption (version 1.1) whose verifier the default password matches. Answers
// false and leaves the image as it was otherwise (another password, another kind of encryption,
// a short record). The records' headers and the records Excel leaves in the clear keep their
// bytes, so every offset into the stream stays right.
bool DecryptWithDefaultPassword(std::vector<unsigned char>& image, size_t filePassOffset);

// The same for the XOR obfuscation of Excel 95 (and of BIFF8 FILEPASS type 0): the FILEPASS body
// holds the key and the password's 16-bit verifier (after the type word in BIFF8). Answers false
// and leaves the image as it was when the default password's verifier does not match.
bool DeobfuscateWithDefaultPassword(std::vector<unsigned char>& image, size_t filePassOffset, bool biff8);

} // namespace biff
