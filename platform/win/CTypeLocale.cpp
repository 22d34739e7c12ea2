// Wide-character classes follow Unicode on Windows whatever the locale (iswalpha, iswpunct,
// towupper and the rest); the C library's "C" locale knows only ASCII. Every process that loads
// this library classes characters by Unicode before main runs. Only LC_CTYPE changes: numbers,
// sorting and messages stay in "C".

#include <clocale>

namespace {

const bool kUnicodeCType = [] {
    // glibc always has C.UTF-8; without it the "C" classes stay.
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
}();

} // namespace
