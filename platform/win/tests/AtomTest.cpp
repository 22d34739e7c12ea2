/*
 * Checks the global atom table through its add, find, name and delete calls. A string atom is
 * found whatever its case and stays until each add has been matched by a delete, while an integer
 * atom is just its own number and can be named without having been added.
 */
#include "platform/win/Atom.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Atom, StringAtomsAreCountedAndCaseInsensitive)
{
    ATOM a = GlobalAddAtomW(u"QvTopic");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(GlobalAddAtomW(u"QVTOPIC"), a);
    EXPECT_EQ(GlobalFindAtomW(u"qvtopic"), a);
    WCHAR buf[32];
    EXPECT_EQ(GlobalGetAtomNameW(a, buf, 32), 7u);
    EXPECT_EQ(std::u16string(buf), u"QvTopic"); // the first spelling
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomW(u"QvTopic"), a); // one reference left
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomW(u"QvTopic"), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GlobalGetAtomNameW(a, buf, 32), 0u);
    EXPECT_EQ(FindAtomW(u"QvTopic"), 0); // the local table is another one
}

TEST(Atom, IntegerAtomsAndBadNames)
{
    // Integer atoms end below 0xC000, where string atoms begin, so "#49152" (0xC000) fails just as
    // the number itself does.
    struct Case {
        LPCWSTR name;
        ATOM expected;
    } cases[] = {
        {MAKEINTATOM(42), 42}, {u"#42", 42}, {u"#0", 0}, {MAKEINTATOM(0xC000), 0}, {u"#49152", 0}, {u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobalAddAtomW(c.name), c.expected);
    // A name may have 255 units at most; this one is one too long.
    std::u16string tooLong(256, u'a');
    EXPECT_EQ(GlobalAddAtomW(tooLong.c_str()), 0);
    WCHAR buf[8];
    EXPECT_EQ(GlobalGetAtomNameW(42, buf, 8), 3u);
    EXPECT_EQ(std::u16string(buf), u"#42");
    ATOM s = GlobalAddAtomW(u"#4x");
    EXPECT_GE(s, 0xC000); // not a number: a string atom
    GlobalDeleteAtom(s);
}

} // namespace
