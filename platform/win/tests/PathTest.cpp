/*
 * Checks the mapping between Windows names and Linux paths, and the shell functions that edit,
 * combine or test Windows names. Mapping a drive letter depends on QV_DRIVE_ROOT, which the whole
 * process shares, so tests that change it put the old value back. Tables pair each input with its
 * expected text, and SCOPED_TRACE names the row that failed. The last test covers file names that
 * are not valid UTF-8, which must survive the trip through UTF-16 byte for byte.
 */
#include "platform/win/Path.h"

#include "platform/win/Environment.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Points the drive root somewhere known for one test.
class DriveRootScope {
public:
    explicit DriveRootScope(const char* root)
    {
        const char* old = std::getenv("QV_DRIVE_ROOT");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("QV_DRIVE_ROOT", root, 1);
    }
    ~DriveRootScope()
    {
        if (m_had)
            ::setenv("QV_DRIVE_ROOT", m_old.c_str(), 1);
        else
            ::unsetenv("QV_DRIVE_ROOT");
    }

private:
    // Kept apart from m_old because a variable that was set to nothing and one that was not set at
    // all must be restored differently.
    bool m_had = false;
    std::string m_old;
};

// Runs an in-place editing function on a writable copy, since a literal must not be modified. The
// buffer has MAX_PATH characters, so that functions which lengthen the path have room; in must fit
// there with its terminator. The result is copied into a string before the buffer goes out of
// scope.
std::u16string Apply(void (*f)(LPWSTR), const char16_t* in)
{
    WCHAR buf[MAX_PATH];
    std::memcpy(buf, in, (std::char_traits<char16_t>::length(in) + 1) * sizeof(WCHAR));
    f(buf);
    return buf;
}

} // namespace

TEST(PathMapping, WindowsNamesToLinuxPathsAndBack)
{
    // The root ends in a slash on purpose: it must not be doubled when the drive folder is
    // appended, so C:\x\y.txt gives /srv/qvdrives/c/x/y.txt.
    DriveRootScope scope("/srv/qvdrives/");
    struct Case {
        const char16_t* windows;
        const char* linuxPath;
        const char16_t* back; // null: same as windows
    } cases[] = {
        {u"C:\\x\\y.txt", "/srv/qvdrives/c/x/y.txt", nullptr},
        {u"d:/Data/File", "/srv/qvdrives/d/Data/File", u"D:\\Data\\File"},
        {u"C:\\", "/srv/qvdrives/c", u"C:\\"},
        {u"C:", "/srv/qvdrives/c", u"C:\\"},
        {u"\\tmp\\a b\\c", "/tmp/a b/c", nullptr},
        {u"/usr/share", "/usr/share", u"\\usr\\share"},
        {u"rel\\sub\\f.qzw", "rel/sub/f.qzw", nullptr},
        {u"\\\\?\\C:\\long", "/srv/qvdrives/c/long", u"C:\\long"},
        {u"\\h\u00E9llo\\\u65E5", "/h\xC3\xA9llo/\xE6\x97\xA5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qvwin::ToUtf8(c.windows));
        EXPECT_EQ(qvwin::ToLinuxPath(c.windows), c.linuxPath);
        EXPECT_EQ(qvwin::FromLinuxPath(c.linuxPath), c.back ? c.back : c.windows);
    }
    EXPECT_EQ(qvwin::ToLinuxPath(u"\\\\server\\share\\f"), ""); // UNC has no mapping
    EXPECT_EQ(qvwin::ToLinuxPath(u""), "");
    // A drive folder is a single letter directly below the root. Here "cx" merely begins with one,
    // so the path stays an ordinary absolute path.
    EXPECT_EQ(qvwin::FromLinuxPath("/srv/qvdrives/cx/y"), u"\\srv\\qvdrives\\cx\\y"); // not a drive folder
}

TEST(PathMapping, DriveRootDefaultsToTheUsersDataFolder)
{
    const char* old = std::getenv("QV_DRIVE_ROOT");
    std::string saved = old ? old : "";
    ::unsetenv("QV_DRIVE_ROOT");
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // XDG_DATA_HOME counts only when it is an absolute path; otherwise HOME decides. The test
    // follows whichever the machine has set.
    if (data && data[0] == '/') {
        EXPECT_EQ(qvwin::DriveRoot(), std::string(data) + "/qv/drives");
    } else if (home && home[0] == '/') {
        EXPECT_EQ(qvwin::DriveRoot(), std::string(home) + "/.local/share/qv/drives");
    }
    // Holds whichever branch ran, or neither: 10 is the length of "/qv/drives".
    EXPECT_EQ(qvwin::DriveRoot().substr(qvwin::DriveRoot().size() - 10), "/qv/drives");
    if (old)
        ::setenv("QV_DRIVE_ROOT", saved.c_str(), 1);
}

TEST(PathMapping, ExtensionsCompareWithoutCase)
{
    // The dot may be missing on one side, so ".QZW" equals "qzw". The next line shows that case
    // folding reaches beyond ASCII.
    EXPECT_TRUE(qvwin::ExtensionEquals(u".QZW", u"qzw"));
    EXPECT_TRUE(qvwin::ExtensionEquals(u".Äx", u".äX"));
    EXPECT_FALSE(qvwin::ExtensionEquals(u".qzw", u".qzs"));
    EXPECT_FALSE(qvwin::ExtensionEquals(u".doc", u".docx"));
}

TEST(ShellPath, FindExtensionAndFileName)
{
    struct Case {
        const char16_t* path;
        const char16_t* ext;
        const char16_t* name;
    } cases[] = {
        {u"C:\\dir\\file.txt", u".txt", u"file.txt"},
        {u"C:\\dir.d\\file", u"", u"file"},
        {u"file.tar.gz", u".gz", u"file.tar.gz"},
        {u"C:\\dir\\", u"", u"dir\\"},
        {u"a.b c", u"", u"a.b c"},
        {u"C:name.ext", u".ext", u"name.ext"},
        {u"\\a/b.c", u".c", u"b.c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qvwin::ToUtf8(c.path));
        EXPECT_EQ(std::u16string(PathFindExtensionW(c.path)), c.ext);
        EXPECT_EQ(std::u16string(PathFindFileNameW(c.path)), c.name);
    }
}

TEST(ShellPath, EditingFunctions)
{
    struct Case {
        void (*f)(LPWSTR);
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {[](LPWSTR p) { PathRemoveFileSpecW(p); }, u"C:\\dir\\file.txt", u"C:\\dir"},
        {[](LPWSTR p) { PathRemoveFileSpecW(p); }, u"C:\\file.txt", u"C:\\"},
        {[](LPWSTR p) { PathRemoveFileSpecW(p); }, u"\\file", u"\\"},
        {[](LPWSTR p) { PathRemoveFileSpecW(p); }, u"file", u""},
        {[](LPWSTR p) { PathRemoveFileSpecW(p); }, u"C:\\", u"C:\\"},
        {PathStripPathW, u"C:\\dir\\file.txt", u"file.txt"},
        {PathRemoveExtensionW, u"C:\\d.x\\file.txt", u"C:\\d.x\\file"},
        {[](LPWSTR p) { PathRenameExtensionW(p, u".bak"); }, u"a\\b.txt", u"a\\b.bak"},
        {[](LPWSTR p) { PathRenameExtensionW(p, u".bak"); }, u"a\\b", u"a\\b.bak"},
        {[](LPWSTR p) { PathAddExtensionW(p, u".qzw"); }, u"doc", u"doc.qzw"},
        {[](LPWSTR p) { PathAddExtensionW(p, u".qzw"); }, u"doc.txt", u"doc.txt"},
        {[](LPWSTR p) { PathAddBackslashW(p); }, u"C:\\dir", u"C:\\dir\\"},
        {[](LPWSTR p) { PathAddBackslashW(p); }, u"C:\\dir\\", u"C:\\dir\\"},
        {[](LPWSTR p) { PathRemoveBackslashW(p); }, u"C:\\dir\\", u"C:\\dir"},
        {[](LPWSTR p) { PathRemoveBackslashW(p); }, u"C:\\", u"C:\\"},
        {[](LPWSTR p) { PathAppendW(p, u"sub\\f.txt"); }, u"C:\\dir", u"C:\\dir\\sub\\f.txt"},
        {[](LPWSTR p) { PathAppendW(p, u"\\sub"); }, u"C:\\dir\\", u"C:\\dir\\sub"},
        {[](LPWSTR p) { PathAppendW(p, u"..\\x"); }, u"C:\\a\\b", u"C:\\a\\x"},
        {[](LPWSTR p) { PathStripToRootW(p); }, u"C:\\a\\b", u"C:\\"},
        {[](LPWSTR p) { PathStripToRootW(p); }, u"\\a\\b", u"\\"},
        {PathQuoteSpacesW, u"C:\\a b\\c", u"\"C:\\a b\\c\""},
        {PathQuoteSpacesW, u"C:\\ab", u"C:\\ab"},
        {PathUnquoteSpacesW, u"\"C:\\a b\"", u"C:\\a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qvwin::ToUtf8(c.in));
        EXPECT_EQ(Apply(c.f, c.in), c.out);
    }
}

TEST(ShellPath, CombineAndCanonicalize)
{
    // A file with its own drive replaces dir altogether, while one that starts with a backslash
    // keeps only the root of dir: C:\a\b with \x gives C:\x. A null file just canonicalizes dir.
    // Surplus ".." parts stop at the root, so C:\..\.. gives C:\.
    struct Case {
        const char16_t *dir, *file, *out;
    } cases[] = {
        {u"C:\\a", u"b.txt", u"C:\\a\\b.txt"},
        {u"C:\\a\\", u"..\\b", u"C:\\b"},
        {u"C:\\a", u"D:\\x", u"D:\\x"},
        {u"C:\\a\\b", u"\\x", u"C:\\x"},
        {u"C:\\a\\.\\b\\..\\c", nullptr, u"C:\\a\\c"},
        {u"C:\\..\\..", nullptr, u"C:\\"},
        {u"\\tmp", u"q.tmp", u"\\tmp\\q.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qvwin::ToUtf8(c.dir));
        WCHAR out[MAX_PATH];
        ASSERT_NE(PathCombineW(out, c.dir, c.file), nullptr);
        EXPECT_EQ(std::u16string(out), c.out);
    }
    WCHAR out[MAX_PATH];
    ASSERT_TRUE(PathCanonicalizeW(out, u"a\\.\\b\\..\\c"));
    EXPECT_EQ(std::u16string(out), u"a\\c");
    // Five characters more than MAX_PATH cannot fit in out, so the call must return null and not a
    // path cut short.
    std::u16string longName(MAX_PATH + 5, u'x');
    EXPECT_EQ(PathCombineW(out, u"C:\\", longName.c_str()), nullptr);
}

TEST(ShellPath, Predicates)
{
    EXPECT_TRUE(PathIsRelativeW(u"a\\b"));
    EXPECT_TRUE(PathIsRelativeW(u""));
    EXPECT_FALSE(PathIsRelativeW(u"\\a"));
    EXPECT_FALSE(PathIsRelativeW(u"C:\\a"));
    // Naming a drive is enough to make a path not relative, even without a backslash after the
    // colon.
    EXPECT_FALSE(PathIsRelativeW(u"C:a"));
    EXPECT_TRUE(PathIsURLW(u"http://example.com/x"));
    EXPECT_TRUE(PathIsURLW(u"mailto:someone@example.com"));
    EXPECT_FALSE(PathIsURLW(u"C:\\x"));
    EXPECT_FALSE(PathIsURLW(u"plain"));
    EXPECT_TRUE(PathIsRootW(u"C:\\"));
    EXPECT_TRUE(PathIsRootW(u"\\"));
    EXPECT_FALSE(PathIsRootW(u"C:\\a"));
    EXPECT_TRUE(PathMatchSpecW(u"Report.QZW", u"*.qzw"));
    // The list is split at semicolons, and the space after one is not part of the next pattern.
    EXPECT_TRUE(PathMatchSpecW(u"a.txt", u"*.doc; *.txt"));
    // "*.*" matches every name, even one without a dot; taken literally it would demand one.
    EXPECT_TRUE(PathMatchSpecW(u"noext", u"*.*"));
    EXPECT_FALSE(PathMatchSpecW(u"a.txt", u"?.doc"));
    EXPECT_TRUE(PathMatchSpecW(u"ab", u"a?"));
}

// A file name is bytes: one that is not valid UTF-8 maps to its own bytes again, and is shown
// with the bytes that are not UTF-8 as \xNN (it turned into U+FFFD, another name, before).
TEST(PathMapping, NamesThatAreNotUtf8KeepTheirBytes)
{
    // In the first row E9 would open a three-byte sequence, but the "s" after it cannot continue
    // one, so E9 is kept as a single byte. In the second row C3 A9 is valid and stays a character,
    // while FF beside it is kept as a byte.
    struct Case {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"r\xE9sum\xE9.txt", "r\\xE9sum\\xE9.txt"},         // Latin-1
        {"caf\xC3\xA9 \xFF.docx", "caf\xC3\xA9 \\xFF.docx"},  // UTF-8 beside a byte that is not
        {"cut\xE6\x97", "cut\\xE6\\x97"},                     // a sequence cut short
        {"\xED\xB2\x80", "\\xED\\xB2\\x80"},                  // an encoded surrogate is not UTF-8
        {"/tmp/plain \xC3\xA9t\xC3\xA9", "/tmp/plain \xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::u16string name = qvwin::FromUtf8Name(c.bytes);
        // The same UTF-16 name has two ways out: ToUtf8Name gives back the raw byte E9, while
        // ToUtf8Shown spells it as the four characters \xE9. Only the first can be used to open
        // the file again.
        EXPECT_EQ(qvwin::ToUtf8Name(name), c.bytes);
        EXPECT_EQ(qvwin::ToUtf8Shown(name), c.shown);
        EXPECT_EQ(qvwin::ToLinuxPath(name), c.bytes);
        if (c.bytes[0] == '/') {
            EXPECT_EQ(qvwin::ToLinuxPath(qvwin::FromLinuxPath(c.bytes)), c.bytes);
        }
    }
    // Text that is not a name still turns bad bytes into U+FFFD.
    EXPECT_EQ(qvwin::FromUtf8("r\xE9"), u"r\uFFFD");
    // A surrogate pair is a character, not two kept bytes.
    EXPECT_EQ(qvwin::ToUtf8Shown(u"\U0001F600"), "\xF0\x9F\x98\x80");
}
