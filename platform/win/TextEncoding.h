// Text files as this system writes them. A byte-order mark says a file's encoding and is not
// text; a file without one is UTF-8 where the user's locale says so (as on Windows set to use
// UTF-8 for text) and its bytes are valid UTF-8, else 8-bit text in the ANSI code page. A file
// written again keeps the encoding it was read in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qvwin {

enum class TextEncoding : uint8_t { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16Be };

// UTF-8 unless the user's locale (LC_ALL, LC_CTYPE, LANG) names another character set; the C
// and POSIX locales, which say nothing of characters past ASCII, count as UTF-8.
bool LocaleTextIsUtf8();
// The encoding new text files are written in: UTF-8 under a UTF-8 locale, else ANSI.
TextEncoding DefaultTextEncoding();
// The encoding of a text file's bytes, from its byte-order mark or, without one, from whether
// the bytes are valid UTF-8 under a UTF-8 locale.
TextEncoding DetectTextEncoding(std::span<const char> bytes);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or cut sequences).
bool IsValidUtf8(std::span<const char> bytes);
// The bytes of the byte-order mark the encoding starts with (0 for none).
size_t ByteOrderMarkSize(TextEncoding encoding);
// The text of bytes in that encoding, the byte-order mark left out; bytes that are no character
// become U+FFFD (UTF-8) or the code page's own mapping (ANSI).
std::u16string DecodeText(std::span<const char> bytes, TextEncoding encoding);
// The text in that encoding, with the byte-order mark it has; characters the ANSI code page
// lacks become its default character.
std::string EncodeText(std::u16string_view text, TextEncoding encoding);

} // namespace qvwin
