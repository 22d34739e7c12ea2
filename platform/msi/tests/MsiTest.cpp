/*
 * Drives the in-memory installer session the way a custom action would and checks the results
 * through the test-side functions. The first test walks the property buffer rule in both widths
 * and the refusal of unknown and closed handles. The second covers features, actions and log
 * messages on a session of its own.
 */
#include "platform/msi/Msi.h"

#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MsiSession, PropertiesFollowTheBufferRuleInBothWidths)
{
    MSIHANDLE h = MsiCreateSessionForTesting();
    ASSERT_EQ(MsiSetPropertyA(h, "INSTALLDIR", "C:\\Caf\xe9"), UINT(ERROR_SUCCESS));
    EXPECT_EQ(MsiPropertyForTesting(h, u"INSTALLDIR"), u"C:\\Caf\u00e9");

    // Length first (empty buffer), then the value in full.
    char none[1] = {'x'};
    DWORD cch = 0;
    EXPECT_EQ(MsiGetPropertyA(h, "INSTALLDIR", none, &cch), UINT(ERROR_MORE_DATA));
    // "C:\Café" has seven characters, and in the 1252 code page é is the single byte E9, so both
    // widths report 7.
    EXPECT_EQ(cch, 7u);
    // With a size of 0 not even a terminator is written.
    EXPECT_EQ(none[0], 'x');
    char full[8];
    cch = 8;
    EXPECT_EQ(MsiGetPropertyA(h, "INSTALLDIR", full, &cch), UINT(ERROR_SUCCESS));
    EXPECT_STREQ(full, "C:\\Caf\xe9");
    // One unit short: cut, terminated, and the length needed.
    WCHAR shortBuf[7];
    // Seven places hold six characters and the terminator, so the é is dropped while the length
    // still reports 7.
    cch = 7;
    EXPECT_EQ(MsiGetPropertyW(h, u"INSTALLDIR", shortBuf, &cch), UINT(ERROR_MORE_DATA));
    EXPECT_EQ(cch, 7u);
    EXPECT_EQ(std::u16string(shortBuf), u"C:\\Caf");

    // A missing property reads as empty; an empty value removes one.
    WCHAR buf[4] = u"abc";
    cch = 4;
    EXPECT_EQ(MsiGetPropertyW(h, u"MISSING", buf, &cch), UINT(ERROR_SUCCESS));
    EXPECT_EQ(cch, 0u);
    EXPECT_EQ(buf[0], 0);
    MsiSetPropertyW(h, u"INSTALLDIR", u"");
    EXPECT_EQ(MsiPropertyForTesting(h, u"INSTALLDIR"), u"");

    EXPECT_EQ(MsiGetPropertyW(h + 1000, u"X", buf, &cch), UINT(ERROR_INVALID_HANDLE));
    MsiCloseHandle(h);
    EXPECT_EQ(MsiSetPropertyW(h, u"X", u"1"), UINT(ERROR_INVALID_HANDLE));
}

TEST(MsiSession, FeaturesActionsAndLog)
{
    MSIHANDLE h = MsiCreateSessionForTesting();
    MsiSetFeatureForTesting(h, u"Write", INSTALLSTATE_LOCAL);
    INSTALLSTATE installed = INSTALLSTATE_UNKNOWN, action = INSTALLSTATE_UNKNOWN;
    EXPECT_EQ(MsiGetFeatureStateA(h, "Write", &installed, &action), UINT(ERROR_SUCCESS));
    EXPECT_EQ(installed, INSTALLSTATE_LOCAL);
    EXPECT_EQ(action, INSTALLSTATE_UNKNOWN);
    EXPECT_EQ(MsiSetFeatureStateW(h, u"Write", INSTALLSTATE_ABSENT), UINT(ERROR_SUCCESS));
    MsiGetFeatureStateW(h, u"Write", &installed, &action);
    EXPECT_EQ(action, INSTALLSTATE_ABSENT);
    EXPECT_EQ(MsiSetFeatureStateW(h, u"Write", INSTALLSTATE_UNKNOWN), UINT(ERROR_INVALID_PARAMETER));
    // The state is a valid one, so the refusal comes from the name: lower-case "write" is not
    // "Write".
    EXPECT_EQ(MsiSetFeatureStateW(h, u"write", INSTALLSTATE_LOCAL), UINT(ERROR_UNKNOWN_FEATURE));
    EXPECT_EQ(MsiGetFeatureStateA(h, "Spread", &installed, &action), UINT(ERROR_UNKNOWN_FEATURE));

    EXPECT_EQ(MsiDoActionA(h, "CostFinalize"), UINT(ERROR_SUCCESS));
    MsiSetActionResultForTesting(h, ERROR_INSTALL_FAILURE);
    EXPECT_EQ(MsiDoActionW(h, u"InstallFiles"), UINT(ERROR_INSTALL_FAILURE));
    // InstallFiles is listed although it answered with a failure.
    EXPECT_EQ(MsiActionsTakeForTesting(h), (std::vector<std::u16string>{u"CostFinalize", u"InstallFiles"}));

    MSIHANDLE rec = MsiCreateRecord(1);
    MsiRecordSetStringA(rec, 0, "ERROR_SUCCESS");
    EXPECT_EQ(MsiProcessMessage(h, INSTALLMESSAGE_INFO, rec), 1);
    // A record made with one parameter has fields 0 and 1, so 2 is the first index outside it.
    EXPECT_EQ(MsiRecordSetStringW(rec, 2, u"x"), UINT(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MsiProcessMessage(h, INSTALLMESSAGE_INFO, h), -1); // not a record
    MsiCloseHandle(rec);
    std::vector<MsiLogLine> log = MsiLogTakeForTesting(h);
    // One line only: the call that passed a session as its record added nothing. Closing the
    // record beforehand does no harm, as the log has its own copy of the text.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].type, INSTALLMESSAGE_INFO);
    EXPECT_EQ(log[0].text, u"ERROR_SUCCESS");
    MsiCloseHandle(h);
}
