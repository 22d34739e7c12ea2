/*
 * Pins the results of the string class on small inputs, from formatting, extraction and searching
 * to in-place edits, raw buffers and conversion between UTF-16 and the Windows code page. Each
 * test builds its own strings. The exception is the string loader, a process-wide hook that one
 * test installs and must remove again before it ends.
 */
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CString, FormatTakesWideAndNarrowArguments)
{
    struct Case {
        CString got;
        const char16_t* expected;
    };
    auto fmt = [](const char16_t* f, auto... args) {
        CString s;
        s.Format(f, args...);
        return s;
    };
    CString name(u"Zo\u00eb");
    // In a wide format %s takes wide text and %S narrow; the narrow format further down reverses
    // this. 1.005 prints as 1.00 because the nearest double lies slightly below it.
    const Case cases[] = {
        {fmt(u"%s and %S", name.GetString(), "caf\xE9"), u"Zo\u00eb and caf\u00e9"},
        {fmt(u"%d/%I64d/%x", -1, (long long)1 << 33, 0xBEEFu), u"-1/8589934592/beef"},
        {fmt(u"[%-6s]", u"ab"), u"[ab    ]"},
        {fmt(u"%c%c", u'\u20ac', u'x'), u"\u20acx"},
        {fmt(u"%.*f %s", 2, 1.005, u"cm"), u"1.00 cm"},
        {fmt(u"%%"), u"%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);

    CString s(u"a");
    s.AppendFormat(u"%d%s", 1, u"b");
    EXPECT_EQ(s, u"a1b");
    CStringA a;
    a.Format("%s|%S", "n", u"\u20ac");
    EXPECT_EQ(a, "n|\x80");
}

TEST(CString, ExtractionClampsLikeMfc)
{
    CString s(u"abcdef");
    EXPECT_EQ(s.Mid(2), u"cdef");
    EXPECT_EQ(s.Mid(2, 2), u"cd");
    // A negative start counts as 0 and the length stays 2, so the result is "ab" and not empty.
    EXPECT_EQ(s.Mid(-3, 2), u"ab");
    EXPECT_EQ(s.Mid(4, 100), u"ef");
    EXPECT_EQ(s.Mid(10), u"");
    EXPECT_EQ(s.Left(-1), u"");
    EXPECT_EQ(s.Left(100), u"abcdef");
    EXPECT_EQ(s.Right(2), u"ef");
    EXPECT_EQ(s.Right(100), u"abcdef");
    EXPECT_EQ(s.SpanIncluding(u"ba"), u"ab");
    EXPECT_EQ(s.SpanExcluding(u"dc"), u"ab");
}

TEST(CString, Searching)
{
    CString s(u"a.b.c");
    EXPECT_EQ(s.Find(u'.'), 1);
    EXPECT_EQ(s.Find(u'.', 2), 3);
    // A start beyond the end is a plain miss, not an error.
    EXPECT_EQ(s.Find(u'.', 9), -1);
    EXPECT_EQ(s.Find(u"b.c"), 2);
    EXPECT_EQ(s.Find(u"zz"), -1);
    EXPECT_EQ(s.ReverseFind(u'.'), 3);
    EXPECT_EQ(s.ReverseFind(u'z'), -1);
    // The earliest position in the string wins, not the order of the set: b at 2 comes before c at
    // 4.
    EXPECT_EQ(s.FindOneOf(u"cb"), 2);
}

TEST(CString, Changing)
{
    CString s(u"one two one");
    EXPECT_EQ(s.Replace(u"one", u"three"), 2);
    EXPECT_EQ(s, u"three two three");
    // Empty search text matches nothing; a null replacement, next, deletes the matches.
    EXPECT_EQ(s.Replace(u"", u"x"), 0);
    EXPECT_EQ(s.Replace(u"three", nullptr), 2);
    EXPECT_EQ(s, u" two ");
    EXPECT_EQ(s.Remove(u' '), 2);
    EXPECT_EQ(s, u"two");
    EXPECT_EQ(s.Replace(u'o', u'0'), 1);
    // Insert and Delete return the new length, whereas Replace and Remove return how many they
    // changed. Positions and counts past the end are clamped.
    EXPECT_EQ(s.Insert(0, u'['), 4);
    EXPECT_EQ(s.Insert(100, u"]"), 5);
    EXPECT_EQ(s, u"[tw0]");
    EXPECT_EQ(s.Delete(1, 2), 3);
    EXPECT_EQ(s, u"[0]");
    EXPECT_EQ(s.Delete(2, 10), 2);

    CString t(u"  \tmixed Case \u00e9\u00c9 \r\n");
    t.Trim();
    EXPECT_EQ(t, u"mixed Case \u00e9\u00c9");
    t.MakeUpper();
    EXPECT_EQ(t, u"MIXED CASE \u00c9\u00c9");
    t.MakeLower();
    EXPECT_EQ(t, u"mixed case \u00e9\u00e9");
    CString u(u"xxaxx");
    u.TrimLeft(u'x');
    EXPECT_EQ(u, u"axx");
    u.TrimRight(u"x");
    EXPECT_EQ(u, u"a");
}

TEST(CString, CompareNoCaseFoldsCase)
{
    EXPECT_EQ(CString(u"Hello").CompareNoCase(u"hELLO"), 0);
    // Holds only with case folded, since by code B (0x42) comes before a (0x61).
    EXPECT_LT(CString(u"apple").CompareNoCase(u"Banana"), 0);
    EXPECT_GT(CString(u"b").Compare(u"B"), 0);
    EXPECT_EQ(CString(u"\u00c9t\u00e9").CompareNoCase(u"\u00e9T\u00c9"), 0);
    EXPECT_LT(CString(u"").Compare(u"a"), 0);
}

TEST(CString, TokenizeSkipsEmptyTokens)
{
    CString s(u";a;;bc;");
    std::vector<std::u16string> tokens;
    int pos = 0;
    // The end is shown by pos turning -1, not by the returned text.
    for (CString t = s.Tokenize(u";", pos); pos != -1; t = s.Tokenize(u";", pos))
        tokens.push_back(t.Str());
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"a", u"bc"}));
    pos = 100;
    EXPECT_EQ(s.Tokenize(u";", pos), u"");
    EXPECT_EQ(pos, -1);
}

TEST(CString, BuffersKeepTextAndTakeTheNewLength)
{
    CString s(u"abc");
    char16_t* p = s.GetBuffer(10);
    EXPECT_EQ(std::u16string(p), u"abc");
    p[3] = u'd';
    // ReleaseBuffer without a length looks for this zero to find the new length, 4.
    p[4] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s, u"abcd");
    p = s.GetBufferSetLength(2);
    s.ReleaseBuffer(1);
    EXPECT_EQ(s, u"a");
    // The exception is a pointer, so it is freed inside and an int is thrown for the macro to
    // match.
    EXPECT_THROW(
        {
            try {
                s.GetAt(5);
            } catch (CInvalidArgException* e) {
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST(CString, CodePageBoundary)
{
    CString w("caf\xE9 \x80");
    EXPECT_EQ(w, u"caf\u00e9 \u20ac");
    CStringA a(u"\u00e9\u4e00");
    // A character outside the code page becomes a question mark, and converting back cannot
    // restore it.
    EXPECT_EQ(a, "\xE9?");
    CString back(a);
    EXPECT_EQ(back, u"\u00e9?");
}

TEST(CString, FormatMessageInsertsByNumber)
{
    CString s;
    // Inserts are text unless a type such as !d! follows the number.
    s.FormatMessage(u"%2 before %1, %3!d! items", u"one", u"two", 7);
    EXPECT_EQ(s, u"two before one, 7 items");
}

TEST(CString, LoadStringUsesTheInstalledLoader)
{
    CString s;
    EXPECT_FALSE(s.LoadString(100));
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) -> BOOL {
        if (id != 100)
            return FALSE;
        out = u"Hundred %d";
        return TRUE;
    });
    EXPECT_TRUE(s.LoadString(100));
    EXPECT_EQ(s, u"Hundred %d");
    CString f;
    f.Format(100, 5);
    EXPECT_EQ(f, u"Hundred 5");
    // A pointer value this small is taken as a string id and not as an address.
    CString viaId(reinterpret_cast<LPCTSTR>(ULONG_PTR(100)));
    EXPECT_EQ(viaId, u"Hundred %d");
    qvmfc::SetStringLoader(nullptr);

    CString sub;
    // Parts are separated by newlines and counted from 0, so index 2 of two parts fails.
    EXPECT_TRUE(AfxExtractSubString(sub, u"a\nbb\nc", 1));
    EXPECT_EQ(sub, u"bb");
    EXPECT_FALSE(AfxExtractSubString(sub, u"a\nbb", 2));
}
