/*
 * Checks the conversions between byte code pages and UTF-16, and the calls that list code pages
 * and match them to character sets. Two helpers convert whole strings by first asking for the size
 * and then converting into a buffer of that size, so most tests also check that both passes agree.
 * The tests go from clean round trips to lossy, cut and invalid input, then to buffer sizes, bad
 * arguments and the page tables. Failures are read from GetLastError, which is cleared beforehand
 * where an old value could hide a missing error.
 */
#include "platform/win/CodePage.h"
#include "platform/win/LastError.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers "<fail>" when the size query gives nothing, so a failed conversion shows up as a
// mismatch in the caller's comparison. Empty input ends there too, since a length of 0 is an
// invalid argument.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0)
{
    int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0)
        return u"<fail>";
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
    return out;
}

// The reverse of ToWide. `usedDefault` is passed to both the size query and the conversion, so the
// caller sees what the second call wrote.
std::string ToBytes(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr, const char* defaultChar = nullptr)
{
    int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, usedDefault);
    if (n <= 0)
        return "<fail>";
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar,
                                  usedDefault),
              n);
    return out;
}

} // namespace

TEST(CodePage, RoundTripsTextThroughEachPage)
{
    // The table covers single-byte, double-byte and Macintosh pages, the two symbolic pages and
    // UTF-8. Each row must convert exactly both ways, so it holds only characters its page can
    // carry.
    struct Case {
        UINT cp;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {1252, "Caf\xE9 \x80 \x9F", u"Café € Ÿ"},
        {CP_ACP, "\x93quoted\x94", u"\u201Cquoted\u201D"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
        {1250, "\x8A\x9A\xC8", u"ŠšČ"},
        {1253, "\xC1\xE1", u"Αα"},
        {28595, "\xBF\xEF", u"Пя"},
        {CP_OEMCP, "\x80\xB3\xDB", u"Ç│█"},
        {850, "\x9B\xD5", u"øı"},
        {932, "\x93\xFA\x96\x7B", u"日本"},
        {936, "\xD6\xD0\xCE\xC4", u"中文"},
        {949, "\xC7\xD1\xB1\xDB", u"한글"},
        {950, "\xA4\xA4\xA4\xE5", u"中文"},
        {874, "\xA1\xA2", u"กข"},
        {10000, "\x8A", u"ä"},
        {CP_UTF8, "\xE2\x82\xAC\xF0\x9F\x98\x80", u"€\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(ToWide(c.cp, c.bytes), c.text);
        // It starts TRUE so that the conversion has to clear it. UTF-8 gets a null pointer
        // instead, as that page refuses the argument.
        BOOL used = TRUE;
        EXPECT_EQ(ToBytes(c.cp, c.text, c.cp == CP_UTF8 ? nullptr : &used), c.bytes);
        if (c.cp != CP_UTF8) {
            EXPECT_FALSE(used);
        }
    }
}

TEST(CodePage, AnsiHolesMapToControlCharactersAsWindowsDoes)
{
    // These five bytes have no character in page 1252. Each becomes the control character of the
    // same number, and converts back to the same byte.
    EXPECT_EQ(ToWide(CP_ACP, "\x81\x8D\x8F\x90\x9D"), std::u16string(u"\u0081\u008D\u008F\u0090\u009D"));
    EXPECT_EQ(ToBytes(1252, u"\u0081\u009D"), "\x81\x9D");
}

TEST(CodePage, LossyConversionUsesTheDefaultCharacterAndSaysSo)
{
    BOOL used = FALSE;
    // U+1F600 takes two UTF-16 units but gives a single '?', so six units become five bytes.
    EXPECT_EQ(ToBytes(1252, u"a\u0416b\U0001F600c", &used), "a?b?c"); // a pair is one character
    EXPECT_TRUE(used);
    // The flag is reset before each call so that a TRUE left from the last one cannot pass the
    // check.
    used = FALSE;
    EXPECT_EQ(ToBytes(1251, u"x\u00E9y", &used, "#"), "x#y");
    EXPECT_TRUE(used);
    used = FALSE;
    // The Cyrillic letter is part of page 932 (bytes 84 47) and survives; only the accented Latin
    // letter is replaced.
    EXPECT_EQ(ToBytes(932, u"日\u0416本\u00E9", &used, "_"), std::string("\x93\xFA\x84\x47\x96\x7B_"));
    EXPECT_TRUE(used);
    used = FALSE;
    EXPECT_EQ(ToBytes(936, u"中\u0E01", &used, "\xA1\xF8"), std::string("\xD6\xD0\xA1\xF8")); // a double-byte default
    EXPECT_TRUE(used);

    // The flags ask for no best fit: the Latin letter with a macron does not become 'A'.
    char out[8] = {};
    used = FALSE;
    // One unit in and one byte out: with best fit ruled out the letter must turn into the default
    // character and set the flag.
    int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, u"\u0100", 1, out, sizeof out, nullptr, &used);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(out[0], '?');
    EXPECT_TRUE(used);
}

TEST(CodePage, DoubleByteTextCutInsideACharacter)
{
    // A lead byte as the last byte gives U+FFFD, as Windows does, or fails when invalid input
    // must fail.
    const struct {
        UINT cp;
        const char* lead;
    } cases[] = {{932, "\x82"}, {936, "\xD6"}, {949, "\xC7"}, {950, "\xA4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        // Two plain letters and then a lead byte with no trail byte, three bytes in all, which is
        // the length given to the strict call below.
        const std::string text = std::string("ab") + c.lead;
        EXPECT_EQ(ToWide(c.cp, text), u"ab\uFFFD");
        SetLastError(0);
        // A size query with no buffer must already report the invalid input, not only the real
        // conversion.
        EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, text.data(), 3, nullptr, 0), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
        EXPECT_EQ(ToWide(c.cp, std::string(c.lead)), u"\uFFFD");
    }
    // Damaged Big5 text of a long fuzz run: rejected pairs up to the end, where the converter may
    // take the last pair whole before refusing it. Sizing and converting agree.
    const std::string damaged("\xF0\xF0\xF0\xFF\xFF\xFF\xA2\xE8", 8);
    const int n = MultiByteToWideChar(950, 0, damaged.data(), 8, nullptr, 0);
    // The count sizes the buffer below, so a failed query has to stop the test here.
    ASSERT_GT(n, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(950, 0, damaged.data(), 8, out.data(), n), n);
    EXPECT_EQ(out[0], u'\u8C99');
}

TEST(CodePage, Utf8InvalidInputIsReplacedOrRejected)
{
    // The count of U+FFFD follows how far a sequence was valid. C0 can never start one, so C0 and
    // AF are replaced one by one, while E2 82 is a proper beginning that was cut off and gives a
    // single U+FFFD. The first literal is split because 'b' is a hex digit and would be read as
    // part of the \xFF escape.
    struct Case {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xE2\x82", u"\uFFFD"},                // truncated
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.text);
        // The library's own UTF-8 helper must replace bad input in exactly the same way as the
        // Windows call.
        EXPECT_EQ(qvwin::FromUtf8(c.bytes), c.text);
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                      nullptr, 0),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
    // A lone surrogate: U+FFFD, or an error when asked for.
    std::u16string lone = u"a";
    lone += static_cast<char16_t>(0xD800);
    EXPECT_EQ(qvwin::ToUtf8(lone), "a\xEF\xBF\xBD");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 2, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // Invalid bytes of a single-byte page: 0x81 is unassigned in 1253.
    EXPECT_EQ(MultiByteToWideChar(1253, MB_ERR_INVALID_CHARS, "\x81", 1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, SizeQueriesTerminatorsAndShortBuffers)
{
    // -1: the terminator is converted and counted.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    WCHAR wide[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    // Two bytes for the letter in UTF-8 and one for the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"é", -1, nullptr, 0, nullptr, nullptr), 3);

    SetLastError(0);
    WCHAR small[2];
    // The length is explicit, so no terminator is counted, but three units still do not fit in
    // two. The result is 0 and not the part that would fit.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char bytes[1];
    // The letter needs two bytes, so a one-byte buffer must fail instead of receiving half a
    // character.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"é", 1, bytes, 1, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, RejectsBadArguments)
{
    struct Case {
        const char* what;
        int result;
        DWORD error;
    };
    // It needs no starting value: only its address is passed, to a call that must fail because of
    // it.
    BOOL used;
    std::vector<Case> cases = {
        {"zero length", MultiByteToWideChar(CP_ACP, 0, "a", 0, nullptr, 0), ERROR_INVALID_PARAMETER},
        {"null input", MultiByteToWideChar(CP_ACP, 0, nullptr, 1, nullptr, 0), ERROR_INVALID_PARAMETER},
        {"unknown page", MultiByteToWideChar(12345, 0, "a", 1, nullptr, 0), ERROR_INVALID_PARAMETER},
        {"utf8 flags", MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, nullptr, 0), ERROR_INVALID_FLAGS},
        {"utf8 default", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used), ERROR_INVALID_PARAMETER},
        {"both composite", MultiByteToWideChar(1252, MB_PRECOMPOSED | MB_COMPOSITE, "a", 1, nullptr, 0),
         ERROR_INVALID_FLAGS},
    };
    // All calls have already run while the table was built, so only their results can be compared
    // here; the last error belongs to whichever call came last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, 0);
    }
    // Each call sets its own error: check them one at a time.
    SetLastError(0);
    MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, nullptr, 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    // For UTF-8 a default character is refused just like the flag pointer is in the table above.
    WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, "?", nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, PagesCharsetsAndEnumeration)
{
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_TRUE(IsValidCodePage(1252));
    EXPECT_TRUE(IsValidCodePage(CP_UTF8));
    EXPECT_TRUE(IsValidCodePage(932));
    EXPECT_FALSE(IsValidCodePage(4242));

    // The callback takes no context argument and must be a plain function, so its lambda cannot
    // capture; a static carries the results out. It is cleared first in case the test runs more
    // than once in a process.
    static std::vector<std::u16string> seen;
    seen.clear();
    ASSERT_TRUE(EnumSystemCodePagesW([](LPWSTR cp) -> BOOL {
        seen.push_back(cp);
        return TRUE;
    }, CP_INSTALLED));
    for (const char16_t* expected : {u"1252", u"1251", u"932", u"437", u"28595", u"65001"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), expected), seen.end()) << qvwin::ToUtf8(expected);
    size_t calls = 0;
    // The static pointer reaches the local counter for the same reason, and is valid only while
    // this test runs.
    static size_t* counter;
    counter = &calls;
    // The first call counts to 1 and answers TRUE, the second counts to 2 and answers FALSE, so a
    // third call would mean that the answer was ignored.
    EnumSystemCodePagesW([](LPWSTR) -> BOOL { return ++*counter < 2; }, CP_INSTALLED);
    EXPECT_EQ(calls, 2u); // FALSE stops

    struct Case {
        UINT charset;
        UINT codePage;
    } cases[] = {{ANSI_CHARSET, 1252}, {RUSSIAN_CHARSET, 1251}, {SHIFTJIS_CHARSET, 932}, {GB2312_CHARSET, 936},
                 {HANGEUL_CHARSET, 949}, {CHINESEBIG5_CHARSET, 950}, {EASTEUROPE_CHARSET, 1250}, {THAI_CHARSET, 874}};
    for (const Case& c : cases) {
        CHARSETINFO info = {};
        // With this flag the charset number itself travels in the pointer argument; nothing is
        // read through it. The cast through uintptr_t widens the number to pointer size first.
        ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c.charset)), &info, TCI_SRCCHARSET));
        EXPECT_EQ(info.ciACP, c.codePage);
        CHARSETINFO back = {};
        // The way back from the code page must give the same charset and the same signature bits,
        // so each pair in the table has to be one to one.
        ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c.codePage)), &back, TCI_SRCCODEPAGE));
        EXPECT_EQ(back.ciCharset, c.charset);
        EXPECT_EQ(back.fs.fsCsb[0], info.fs.fsCsb[0]);
    }
    CHARSETINFO none;
    // 437 is an installed page but belongs to no character set, so the translation must fail.
    EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(437)), &none, TCI_SRCCODEPAGE));
}
