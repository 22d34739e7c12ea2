#include "platform/win/Environment.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

TEST(Environment, GetSetAndRemove)
{
    ASSERT_TRUE(SetEnvironmentVariableW(u"QVWIN_TEST_VAR", u"value \u00E9"));
    WCHAR buf[64];
    EXPECT_EQ(GetEnvironmentVariableW(u"QVWIN_TEST_VAR", buf, 64), 7u);
    EXPECT_EQ(std::u16string(buf), u"value \u00E9");
    EXPECT_EQ(GetEnvironmentVariableW(u"qvwin_test_var", buf, 64), 7u); // names ignore case
    EXPECT_EQ(GetEnvironmentVariableW(u"QVWIN_TEST_VAR", buf, 3), 8u);  // too small: size with terminator
    EXPECT_EQ(GetEnvironmentVariableW(u"QVWIN_TEST_VAR", nullptr, 0), 8u);
    ASSERT_TRUE(SetEnvironmentVariableW(u"qvwin_test_VAR", u"other")); // updates the same variable
    EXPECT_EQ(GetEnvironmentVariableW(u"QVWIN_TEST_VAR", buf, 64), 5u);
    ASSERT_TRUE(SetEnvironmentVariableW(u"QVWIN_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"QVWIN_TEST_VAR", buf, 64), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
}

TEST(Environment, ExpandsPercentNames)
{
    SetEnvironmentVariableW(u"QVWIN_DIR", u"C:\\data");
    struct Case {
        const char16_t *in, *out;
    } cases[] = {
        {u"%QVWIN_DIR%\\file", u"C:\\data\\file"},
        {u"%qvwin_dir%%QVWIN_DIR%", u"C:\\dataC:\\data"},
        {u"%QVWIN_UNSET_X%\\y", u"%QVWIN_UNSET_X%\\y"},
        {u"100% sure", u"100% sure"},
        {u"%%", u"%%"},
        {u"plain", u"plain"},
    };
    for (const Case& c : cases) {
        WCHAR buf[128];
        DWORD n = ExpandEnvironmentStringsW(c.in, buf, 128);
        EXPECT_EQ(std::u16string(buf), c.out);
        EXPECT_EQ(n, std::u16string(c.out).size() + 1);
    }
    WCHAR small[4];
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%QVWIN_DIR%", small, 4), 8u);
    SetEnvironmentVariableW(u"QVWIN_DIR", nullptr);
}

TEST(Environment, ComputerAndUserNames)
{
    WCHAR buf[UNLEN + 1];
    DWORD size = UNLEN + 1;
    ASSERT_TRUE(GetUserNameW(buf, &size));
    EXPECT_EQ(size, std::u16string(buf).size() + 1);
    EXPECT_FALSE(std::u16string(buf).empty());
    DWORD tiny = 1;
    EXPECT_FALSE(GetUserNameW(buf, &tiny));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(tiny, size);

    size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(buf, &size));
    EXPECT_EQ(size, std::u16string(buf).size());
    EXPECT_LE(size, static_cast<DWORD>(MAX_COMPUTERNAME_LENGTH));
    for (WCHAR c : std::u16string(buf))
        EXPECT_FALSE(c >= u'a' && c <= u'z');
}
