/*
 * Feeds argument lists to qvmfc::ParseCommandLineArgs and checks what it leaves in a
 * CCommandLineInfo: the shell command, the file, the embedding flags and the splash choice. A
 * separate test checks which answer stands for a message box's default button, computed from the
 * type bits.
 */
#include "platform/mfc/CommandLineInfo.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
void Parse(CCommandLineInfo& info, std::vector<LPCWSTR> args)
{
    qvmfc::ParseCommandLineArgs(info, int(args.size()), args.data());
}
} // namespace

TEST(CommandLineInfo, ShellCommandsAndFiles)
{
    using C = CCommandLineInfo;
    // A flag may start with / or - and its case does not matter. Unknown flags are skipped, the
    // first file name wins, and a file turns FileNew into FileOpen but leaves FilePrint alone. The
    // last row shows that an absolute path, which also starts with /, is taken as a file.
    struct Case {
        std::vector<LPCWSTR> args;
        int command;
        const char16_t* file;
        BOOL embedded, automated, splash;
    } cases[] = {
        {{}, C::FileNew, u"", FALSE, FALSE, TRUE},
        {{u"a.qvw"}, C::FileOpen, u"a.qvw", FALSE, FALSE, TRUE},
        {{u"/p", u"a.qvw"}, C::FilePrint, u"a.qvw", FALSE, FALSE, TRUE},
        {{u"-P", u"a.qvw"}, C::FilePrint, u"a.qvw", FALSE, FALSE, TRUE},
        {{u"/dde"}, C::FileDDE, u"", FALSE, FALSE, FALSE},
        {{u"/Embedding"}, C::FileNew, u"", TRUE, FALSE, FALSE},
        {{u"-Automation"}, C::FileNew, u"", FALSE, TRUE, FALSE},
        {{u"/Embedding", u"x.qvw"}, C::FileOpen, u"x.qvw", TRUE, FALSE, FALSE},
        {{u"/Unregserver"}, C::AppUnregister, u"", FALSE, FALSE, TRUE},
        {{u"/unregister"}, C::AppUnregister, u"", FALSE, FALSE, TRUE},
        {{u"/Regserver"}, C::AppRegister, u"", FALSE, FALSE, TRUE},
        {{u"/bogus", u"a.qvw"}, C::FileOpen, u"a.qvw", FALSE, FALSE, TRUE},
        {{u"a.qvw", u"b.qvw"}, C::FileOpen, u"a.qvw", FALSE, FALSE, TRUE},
        {{u"/p", u"/home/u/a.qvw"}, C::FilePrint, u"/home/u/a.qvw", FALSE, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        Parse(info, c.args);
        SCOPED_TRACE(c.args.empty() ? "(none)" : qvwin::ToUtf8(c.args[0]));
        EXPECT_EQ(int(info.m_nShellCommand), c.command);
        EXPECT_EQ(info.m_strFileName, CString(c.file));
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
        EXPECT_EQ(info.m_bRunAutomated, c.automated);
        EXPECT_EQ(info.m_bShowSplash, c.splash);
    }
}

TEST(CommandLineInfo, PrintToTakesPrinterDriverAndPort)
{
    CCommandLineInfo info;
    // Arguments after /pt are taken by position: file, printer, driver, port. The fifth changes
    // none of them.
    Parse(info, {u"/pt", u"doc.qvw", u"PDF Printer", u"pdfdrv", u"FILE:", u"extra"});
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FilePrintTo);
    EXPECT_EQ(info.m_strFileName, CString(u"doc.qvw"));
    EXPECT_EQ(info.m_strPrinterName, CString(u"PDF Printer"));
    EXPECT_EQ(info.m_strDriverName, CString(u"pdfdrv"));
    EXPECT_EQ(info.m_strPortName, CString(u"FILE:"));
}

TEST(MessageBoxDefault, AnswersTheDefaultButtonOfEachSet)
{
    // The lowest hex digit selects the button set and the third the default button, counted from
    // 0: 0x103 is set 3 with its second button, answer 7. A default beyond the last button falls
    // back to the last, so 0x204 answers 7 like 0x104.
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {0x00, 1},  {0x01, 1},  {0x101, 2}, {0x03, 6},  {0x103, 7}, {0x203, 2}, {0x04, 6},
        {0x104, 7}, {0x204, 7}, {0x02, 3},  {0x202, 5}, {0x05, 4},  {0x06, 2},  {0x206, 11},
        {0x0F, 1},  {0x300, 1}, {0x34, 6},  // icon bits do not matter
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvmfc::DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
    EXPECT_EQ(qvmfc::ShowMessage(u"Save changes?", 0x103, 0), 7);
}
