/*
 * Sends messages through MAPISendMail, looked up by name in MAPI32, and checks the .eml files that
 * appear in the outbox. Each test works in a folder of its own, with XDG_DATA_HOME pointing into
 * it, so the outbox starts empty. Python's email parser reads the written file back, and the tests
 * compare its "key=value" lines by position with what they sent. Where Python is missing those
 * comparisons are skipped, while return codes and file counts are still checked.
 */
#include "platform/mapi/public/Mapi.h"

#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What Python's email parser makes of a message: one "key=value" line each, values in hex
// where bytes matter.
const char kParse[] = R"(import sys, email, email.policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print('subject=' + m['subject'].encode().hex())
print('bcc=' + str(m['Bcc']))
print('to=' + str(m['To']))
body = m.get_body(preferencelist=('plain',))
print('body=' + body.get_content().encode().hex())
atts = list(m.iter_attachments())
print('attachments=%d' % len(atts))
for a in atts:
    print('name=' + a.get_filename().encode().hex())
    print('bytes=' + a.get_content().hex())
)";

// Two lower-case digits a byte, the form Python's hex() prints, so that expected and parsed values
// compare as plain text: "\r\n" gives "0d0a".
std::string Hex(const std::string& s)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The bytes must be unsigned: where char is signed, 0xFC would be negative and index before
    // the table. As it is, 0xFC gives 15 and 12, hence "fc".
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class Mapi : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders.
        m_dir = fs::temp_directory_path() / ("qv_mapi_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir / "data");
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        HMODULE module = LoadLibraryW(u"MAPI32.DLL");
        ASSERT_NE(module, nullptr);
        m_send = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(module, "MAPISendMail"));
        ASSERT_NE(m_send, nullptr);
        // Drops any answers an earlier test has scripted, so that the compose dialog falls back to
        // its default, Send.
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(m_dir);
    }
    fs::path Outbox() const { return m_dir / "data" / "orvanta" / "Outbox"; }
    std::vector<fs::path> Messages() const
    {
        std::vector<fs::path> out;
        std::error_code ec;
        // With the error code a missing outbox yields an empty list instead of an exception; the
        // tests in which nothing is written rely on that.
        for (const auto& e : fs::directory_iterator(Outbox(), ec))
            out.push_back(e.path());
        return out;
    }
    // The parser's lines for the only message in the outbox; empty when Python is missing.
    std::vector<std::string> Parsed()
    {
        auto messages = Messages();
        EXPECT_EQ(messages.size(), 1u);
        // Callers return early on an empty result. A wrong file count has by then been recorded as
        // a failure, so only the missing parser passes silently.
        if (messages.size() != 1 || !fs::exists("/usr/bin/python3"))
            return {};
        EXPECT_EQ(messages[0].extension(), ".eml");
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before Python starts.
        std::ofstream(m_dir / "parse.py") << kParse;
        const std::string cmd = "/usr/bin/python3 '" + (m_dir / "parse.py").string() + "' '" + messages[0].string() + "'";
        std::vector<std::string> lines;
        FILE* p = ::popen(cmd.c_str(), "r");
        // A line longer than the buffer would arrive in pieces. The longest one here is "bytes="
        // with 3000 bytes in hex, 6006 characters.
        std::array<char, 65536> buf;
        while (p && std::fgets(buf.data(), int(buf.size()), p)) {
            std::string line(buf.data());
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            lines.push_back(line);
        }
        // Fails the test when Python could not be started or ended with an exception, for instance
        // because a part could not be parsed.
        EXPECT_EQ(p ? ::pclose(p) : -1, 0);
        return lines;
    }

    fs::path m_dir;
    LPMAPISENDMAIL m_send = nullptr;
};

TEST_F(Mapi, AttachmentTravelsUnderItsDisplayName)
{
    std::string bytes;
    // 7 and 256 share no factor, so every run of 256 steps yields each byte value once, nulls and
    // line breaks included.
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 7 % 256);
    // Named differently from the display name, so that the parsed name can only have come from
    // lpszFileName.
    const fs::path file = m_dir / "tmp123.bin";
    std::ofstream(file, std::ios::binary) << bytes;
    std::string path = file.string();
    char name[] = "Quarterly Report.pdf";
    char subject[] = "Emailing Quarterly Report.pdf as an attachment.";
    char note[] = "File Quarterly Report.pdf is attached to this message.";
    MapiFileDesc fd{0, 0, ULONG(-1), path.data(), name, nullptr};
    MapiMessage msg{};
    msg.lpszSubject = subject;
    msg.lpszNoteText = note;
    msg.nFileCount = 1;
    msg.lpFiles = &fd;
    ASSERT_EQ(m_send(0, 0, &msg, MAPI_LOGON_UI | MAPI_DIALOG, 0), ULONG(SUCCESS_SUCCESS));
    auto logged = HeadlessLogTakeForTesting();
    ASSERT_FALSE(logged.empty());
    const auto lines = Parsed();
    if (lines.empty())
        return;
    // Without recipients the parser returns None for both headers, which the script prints as
    // "None".
    const std::vector<std::string> expected = {"subject=" + Hex(subject), "bcc=None", "to=None",
                                               "body=" + Hex(note), "attachments=1", "name=" + Hex(name),
                                               "bytes=" + Hex(bytes)};
    EXPECT_EQ(lines, expected);
}

TEST_F(Mapi, BodyModePutsTheNoteInTheBody)
{
    // ANSI text (Windows-1252) arrives as UTF-8.
    char subject[] = "Emailing notes.txt as message body.";
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and "e" is one.
    char note[] = "Gr\xFC\xDF" "e\r\nsecond line \x80";
    char to[] = "SMTP:someone@example.com";
    char toName[] = "Some One";
    MapiRecipDesc r{0, MAPI_TO, toName, to, 0, nullptr};
    MapiMessage msg{};
    msg.lpszSubject = subject;
    msg.lpszNoteText = note;
    msg.nRecipCount = 1;
    msg.lpRecips = &r;
    HeadlessScriptSetForTesting({{u"New Message", IDOK, {}}});
    ASSERT_EQ(m_send(0, 0, &msg, MAPI_LOGON_UI | MAPI_DIALOG, 0), ULONG(SUCCESS_SUCCESS));
    const auto lines = Parsed();
    if (lines.empty())
        return;
    // Subject, bcc, to, body and the attachment count; an attachment would add two more lines.
    // This has to be an ASSERT because the lines are indexed below.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "to=Some One <someone@example.com>");
    // Code page bytes FC, DF and 80 become C3 BC, C3 9F and E2 82 AC, and the CR LF comes back as
    // it was sent.
    EXPECT_EQ(lines[3], "body=" + Hex("Gr\xC3\xBC\xC3\x9F" "e\r\nsecond line \xE2\x82\xAC"));
    EXPECT_EQ(lines[4], "attachments=0");
}

TEST_F(Mapi, CancelAndFailuresWriteNothing)
{
    char subject[] = "Subject";
    char missingPath[] = "/nonexistent/folder/file.pdf";
    MapiFileDesc fd{0, 0, ULONG(-1), missingPath, nullptr, nullptr};
    MapiMessage msg{};
    msg.lpszSubject = subject;

    HeadlessScriptSetForTesting({{u"New Message", IDCANCEL, {}}});
    EXPECT_EQ(m_send(0, 0, &msg, MAPI_LOGON_UI | MAPI_DIALOG, 0), ULONG(MAPI_USER_ABORT));

    msg.nFileCount = 1;
    msg.lpFiles = &fd;
    EXPECT_EQ(m_send(0, 0, &msg, MAPI_LOGON_UI | MAPI_DIALOG, 0), ULONG(MAPI_E_ATTACHMENT_NOT_FOUND));
    // Covers both sends above, the cancelled one and the one with the missing attachment.
    EXPECT_TRUE(Messages().empty());

    // An outbox that cannot be made: the data folder is a file.
    msg.nFileCount = 0;
    // A folder cannot be created beneath a regular file, whatever rights the test runs with.
    std::ofstream(m_dir / "blocker") << "x";
    ::setenv("XDG_DATA_HOME", (m_dir / "blocker").c_str(), 1);
    EXPECT_EQ(m_send(0, 0, &msg, 0, 0), ULONG(MAPI_E_FAILURE));
    EXPECT_EQ(m_send(0, 0, nullptr, 0, 0), ULONG(MAPI_E_INVALID_MESSAGE));
}

TEST_F(Mapi, SubjectCannotAddHeaders)
{
    char subject[] = "Hello\r\nBcc: victim@example.com";
    MapiMessage msg{};
    msg.lpszSubject = subject;
    ASSERT_EQ(m_send(0, 0, &msg, 0, 0), ULONG(SUCCESS_SUCCESS));
    ASSERT_EQ(m_send(0, 0, &msg, 0, 0), ULONG(SUCCESS_SUCCESS));
    EXPECT_EQ(Messages().size(), 2u); // each under a name of its own
    // Parsed accepts exactly one file. Both hold the same subject, so it does not matter which one
    // stays.
    for (const auto& m : Messages())
        if (m != Messages().front())
            fs::remove(m);
    const auto lines = Parsed();
    if (lines.empty())
        return;
    // Had the line break in the subject reached the file as it is, the parser would have found a
    // Bcc header and printed its address here.
    EXPECT_EQ(lines[1], "bcc=None");
}

} // namespace
