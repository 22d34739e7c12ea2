#include "libs/qvcore/mail/SendMail.h"

#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "libs/qvcore/tests/ServicesTestSupport.h"

#include "platform/user/TestInput.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Base64Decode(const std::string& text)
{
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        size_t d = digits.find(c);
        if (d == std::string::npos)
            continue;
        value = (value << 6) | unsigned(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((value >> bits) & 0xFF));
        }
    }
    return out;
}

class SendMail : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("qvcore_mail_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        const char* data = std::getenv("XDG_DATA_HOME");
        m_outbox = fs::path(data ? data : "/tmp") / "orvanta" / "Outbox";
        fs::remove_all(m_outbox);
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        QVSetMailLibraryForTesting(u"MAPI32.DLL");
        fs::remove_all(m_dir);
        fs::remove_all(m_outbox);
    }
    CString Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        std::u16string path = qvwin::FromLinuxPath((m_dir / name).string());
        return CString(path.c_str());
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        if (fs::exists(m_outbox))
            for (const auto& e : fs::directory_iterator(m_outbox))
                if (e.path().extension() == ".eml") {
                    std::ifstream in(e.path(), std::ios::binary);
                    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                }
        return out;
    }
    // The base64 text part that follows the first text/plain header.
    static std::string Body(const std::string& mime)
    {
        size_t at = mime.find("Content-Type: text/plain");
        at = mime.find("\r\n\r\n", at) + 4;
        size_t end = mime.find("--", at);
        return Base64Decode(mime.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    qvcoretest::LanguageScope m_language;
    fs::path m_dir, m_outbox;
};

TEST_F(SendMail, AttachesTheFileUnderItsDisplayName)
{
    CString path = Write("tmp123.qvw", "document bytes");
    EXPECT_EQ(QVSendMail(path, u"Quarterly Report.qvw", 0), 1);
    auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Subject: Emailing Quarterly Report.qvw as an attachment."), std::string::npos);
    EXPECT_NE(messages[0].find("filename=\"Quarterly Report.qvw\""), std::string::npos);
    EXPECT_EQ(messages[0].find("tmp123"), std::string::npos);
    EXPECT_EQ(Body(messages[0]), "File Quarterly Report.qvw is attached to this message.");
}

TEST_F(SendMail, SendsAWholeUnicodeBody)
{
    // 10 000 characters, some outside the ANSI code page, in UTF-8.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += i % 2 ? "abcd\xE2\x82\xAC" : "\xD0\x96\xD0\xB8zz\n"; // "abcd€" / "Жиzz\n"
    EXPECT_EQ(QVSendMail(Write("notes.txt", text), u"notes.txt", 1), 1);
    auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Subject: Emailing notes.txt as message body."), std::string::npos);
    EXPECT_EQ(Body(messages[0]), text);
}

TEST_F(SendMail, CancelledComposeIsSilentAndAMissingLibraryReports61840)
{
    MessageCapture messages;
    HeadlessScriptSetForTesting({{u"New Message", IDCANCEL, {}}});
    EXPECT_EQ(QVSendMail(Write("a.txt", "x"), u"a.txt", 0), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(MessageCapture::Texts().empty());

    QVSetMailLibraryForTesting(u"NOMAPI-NOWHERE.DLL");
    EXPECT_EQ(QVSendMail(Write("a.txt", "x"), u"a.txt", 0), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(MessageCapture::Texts(), std::vector<std::u16string>{u"The mail library could not be loaded."});
}

TEST_F(SendMail, UnreadableBodyFileSendsNothing)
{
    EXPECT_EQ(QVSendMail(CString(qvwin::FromLinuxPath((m_dir / "missing.txt").string()).c_str()), u"m.txt", 1), 0);
    EXPECT_TRUE(Messages().empty());
}

} // namespace
