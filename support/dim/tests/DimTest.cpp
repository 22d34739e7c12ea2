// The download manager stand-in against the loopback server: a job's files are fetched into the
// job's folder and its command runs only when every file carries a trusted signature.
#include "support/dim/DimJobRunner.h"

#include "libs/inmsg/tests/InmsgTestSupport.h"

#include <sodium.h>

using namespace inmsgtest;

namespace {

const std::u16string kJobKey = u"Software\\DimTest";

// The high half of each byte comes first, so 0xA7 gives "a7".
std::string Hex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Gives each test a new key pair, a profile, a local server and an empty job folder. No key is
// registered until a test calls Trust.
class Dim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(sodium_init(), 0);
        if (!m_server.Running())
            GTEST_SKIP() << "/usr/bin/python3 is not installed: no loopback server";
        crypto_sign_keypair(m_public, m_secret);
        m_folder = m_profile.Path("common/Downloads/job1");
        fs::create_directories(m_folder);
        // RunJob refuses a folder that others may write to, so the permissions are set outright
        // and do not depend on the process's umask.
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::replace);
    }
    void Trust() { Profile::SetString(HKEY_LOCAL_MACHINE, qvdim::kTrustedKeysKey, u"test", W(Hex(m_public, sizeof m_public))); }
    // Serves the tool and the signature of the given bytes.
    void Serve(const std::string& tool, const std::string& signedBytes)
    {
        // Signing bytes given apart from the served ones lets a test serve a file that its
        // signature does not fit. The signature goes under the file's name plus ".sig", where
        // RunJob asks for it.
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(signedBytes.data()),
                             signedBytes.size(), m_secret);
        m_server.Serve("www/tool.sh", tool);
        m_server.Serve("www/tool.sh.sig", Hex(signature, sizeof signature));
    }
    // `size` must be the length served, or the run ends as a failed download before any signature
    // is checked. The download folder has to be the one that holds this file.
    std::u16string WriteJob(size_t size)
    {
        const std::string params =
            "<?xml version='1.0' encoding='utf-8'?><dim_params base_regkey='" + U8(kJobKey) +
            "' id='job1' title='Tool &amp; more' download_url='' download_dir='" + U8(m_profile.Win("common/Downloads/job1")) +
            "'><downloads silent='1'><download url='" + U8(m_server.Url("/tool.sh")) + "' size='" + std::to_string(size) +
            "' saveas='tool.sh'/></downloads><runcommands run_option='' install_ui_path=''>"
            "<runcommand name='tool.sh' param='done'/></runcommands></dim_params>";
        WriteFile(m_folder / "dim_params.xml", params);
        return m_profile.Win("common/Downloads/job1/dim_params.xml");
    }
    long long State() { return Profile::GetDword(HKEY_CURRENT_USER, kJobKey + u"\\DIM\\PendingJobs\\job1", u"state"); }

    Profile m_profile;
    TestServer m_server{m_profile.Path("srv")};
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
    fs::path m_folder;
};

// Writes its first argument to ran.txt in the current folder, which RunJob sets to the job's
// folder, so that file shows whether the command ran.
const std::string kTool = "#!/bin/sh\necho \"$1\" > ran.txt\n";

TEST_F(Dim, ASignedFileRunsItsCommand)
{
    Trust();
    Serve(kTool, kTool);
    EXPECT_EQ(qvdim::RunJob(WriteJob(kTool.size()), 2), qvdim::Outcome::Installed);
    EXPECT_EQ(ReadFile(m_folder / "ran.txt"), "done\n");
    EXPECT_EQ(State(), qvdim::kInstalled);
}

TEST_F(Dim, ATamperedOrUntrustedFileIsNotRun)
{
    const std::string tampered = kTool + "echo more >> ran.txt\n";
    // The first case has a listed key but altered bytes; the second has the right bytes but no
    // usable key.
    struct Case {
        bool trust;
        std::string served;
    } cases[] = {{true, tampered}, {false, kTool}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trust ? "tampered" : "untrusted");
        // Both cases use the value name "test", so the second replaces the key left by the first.
        if (c.trust)
            Trust();
        else
            Profile::SetString(HKEY_LOCAL_MACHINE, qvdim::kTrustedKeysKey, u"test", u"");
        Serve(c.served, kTool);
        // The declared size fits the served bytes in both cases, so the length check passes and
        // the signature decides.
        EXPECT_EQ(qvdim::RunJob(WriteJob(c.served.size()), 2), qvdim::Outcome::SignatureFailed);
        EXPECT_FALSE(fs::exists(m_folder / "ran.txt"));
        EXPECT_EQ(State(), qvdim::kInterrupted);
    }
}

TEST_F(Dim, ParametersOutsideTheJobsOwnFolderAreRefused)
{
    Trust();
    Serve(kTool, kTool);
    const std::u16string params = WriteJob(kTool.size());
    fs::permissions(m_folder, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(qvdim::RunJob(params, 2), qvdim::Outcome::Refused);
    // Taken back so that the next refusal comes from the missing file and not from the folder's
    // permissions.
    fs::permissions(m_folder, fs::perms::others_write, fs::perm_options::remove);
    EXPECT_EQ(qvdim::RunJob(m_profile.Win("common/Downloads/job1/none.xml"), 2), qvdim::Outcome::Refused);
    EXPECT_FALSE(fs::exists(m_folder / "ran.txt"));
}

} // namespace
