// Packages encrypted under the password Office gives a file that has none to open are read back;
// any other password, kind of encryption or damaged stream is refused with nothing read.
#include "platform/com/EncryptedPackage.h"

#include "platform/com/StgApi.h"
#include "platform/com/tests/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using qvtest::TempDir;

namespace {

// The i / 251 term keeps the pattern from repeating every 256 bytes, as i * 7 alone would. Bytes 0
// and 4096 would both be 0, but 4096 / 251 adds 16 to the second, so a segment decrypted twice or
// put in the wrong place shows up in a comparison.
std::vector<BYTE> Payload(size_t size)
{
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = BYTE(i * 7 + i / 251);
    return bytes;
}

// Gives an empty vector when the file or the stream does not open, so a caller cannot tell that
// from a stream with no bytes.
std::vector<BYTE> ReadStream(const std::u16string& file, const char16_t* name)
{
    IStorage* stg = nullptr;
    std::vector<BYTE> bytes;
    if (FAILED(StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)))
        return bytes;
    IStream* s = nullptr;
    if (SUCCEEDED(stg->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) {
        BYTE chunk[4096];
        ULONG got = 0;
        // A read at the end of a stream succeeds with a count of 0, so the count ends the loop and
        // not the HRESULT. The last chunk is usually short, hence the insert up to got.
        while (SUCCEEDED(s->Read(chunk, sizeof chunk, &got)) && got)
            bytes.insert(bytes.end(), chunk, chunk + got);
        s->Release();
    }
    stg->Release();
    return bytes;
}

// STGM_CREATE replaces the stream that is there, so shorter bytes leave no tail of the old ones.
// The ASSERT macros return from this function only: the calling test goes on after a failure here.
void ReplaceStream(const std::u16string& file, const char16_t* name, const std::vector<BYTE>& bytes)
{
    IStorage* stg = nullptr;
    ASSERT_EQ(StgOpenStorage(file.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(stg->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
    s->Write(bytes.data(), ULONG(bytes.size()), nullptr);
    s->Release();
    stg->Commit(STGC_DEFAULT);
    stg->Release();
}

} // namespace

TEST(EncryptedPackage, DefaultPasswordDecryptsEveryAgileVariant)
{
    TempDir dir;
    struct Case {
        const char* hash;
        int keyBits;
        size_t size; // crosses segments of 4096 bytes and ends inside a cipher block
        unsigned spinCount;
    };
    // 37 and 1 are no multiples of 16, 4096 fills one segment exactly, 10000 takes two segments
    // and 1808 bytes of a third, and 0 is an empty package. Deriving the key takes longer as the
    // spin count grows, so just one case uses 100000.
    const Case cases[] = {
        {"SHA1", 128, 37, 100000}, {"SHA512", 256, 10000, 1000}, {"SHA256", 192, 4096, 1000},
        {"SHA384", 128, 1, 10},    {"SHA512", 128, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hash) + " " + std::to_string(c.keyBits) + " " + std::to_string(c.size));
        const std::u16string file = dir.File("locked.docx");
        const std::vector<BYTE> payload = Payload(c.size);
        ASSERT_TRUE(qvcom::WriteEncryptedPackageForTesting(file.c_str(), payload, qvcom::kDefaultPackagePassword,
                                                           c.hash, c.keyBits, c.spinCount));
        EXPECT_TRUE(qvcom::IsEncryptedPackageFile(file.c_str()));
        // Starts with stale bytes: the comparison below then also fails if the payload is appended
        // to them or, for the empty payload, if they are left in place.
        std::vector<BYTE> read{1, 2, 3};
        ASSERT_TRUE(qvcom::DecryptPackageWithDefaultPassword(file.c_str(), read));
        EXPECT_EQ(read, payload);
    }
}

TEST(EncryptedPackage, RefusesOtherPasswordsKindsAndDamage)
{
    TempDir dir;
    const std::vector<BYTE> payload = Payload(5000);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
    // returns the path.
    auto good = [&](const std::string& leaf) {
        const std::u16string file = dir.File(leaf);
        EXPECT_TRUE(qvcom::WriteEncryptedPackageForTesting(file.c_str(), payload, qvcom::kDefaultPackagePassword,
                                                           "SHA512", 256, 100));
        return file;
    };
    // Starts from a file that decrypts and changes one stream, so a refusal comes from that edit.
    // The case array is built whole before its loop runs, so two cases with the same leaf would
    // overwrite each other's file.
    auto edited = [&](const std::string& leaf, const char16_t* stream,
                      const std::function<void(std::vector<BYTE>&)>& edit) {
        const std::u16string file = good(leaf);
        std::vector<BYTE> bytes = ReadStream(file, stream);
        edit(bytes);
        ReplaceStream(file, stream, bytes);
        return file;
    };
    // Changes the first match only, and the replacement may differ in length. Without the check on
    // the match, a text that is not found would leave the file intact and the case would test
    // nothing.
    auto replaceText = [](std::vector<BYTE>& bytes, const std::string& from, const std::string& to) {
        std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        bytes.assign(text.begin(), text.end());
    };
    const std::u16string other = dir.File("other.docx");
    // Differs from the files of good() in the password alone.
    ASSERT_TRUE(qvcom::WriteEncryptedPackageForTesting(other.c_str(), payload, u"secret", "SHA512", 256, 100));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for decryption.
    std::ofstream(dir.FileUtf8("plain.docx")) << "PK not a compound file";
    struct Case {
        const char* what;
        std::u16string file;
    };
    const Case cases[] = {
        {"another password", other},
        {"no compound file", dir.File("plain.docx")},
        {"missing file", dir.File("absent.docx")},
        {"standard encryption's version", edited("standard.docx", u"EncryptionInfo",
                                                 [](std::vector<BYTE>& b) { b[0] = 3, b[2] = 2; })},
        {"another chaining", edited("cfb.docx", u"EncryptionInfo",
                                    [&](std::vector<BYTE>& b) { replaceText(b, "ChainingModeCBC", "ChainingModeCFB"); })},
        {"an unknown hash", edited("md5.docx", u"EncryptionInfo",
                                   [&](std::vector<BYTE>& b) { replaceText(b, "\"SHA512\"", "\"MD5\""); })},
        {"a spin count past the format's", edited("spin.docx", u"EncryptionInfo",
                                                  [&](std::vector<BYTE>& b) { replaceText(b, "spinCount=\"100\"", "spinCount=\"999999999\""); })},
        {"XML cut short", edited("cut-xml.docx", u"EncryptionInfo", [](std::vector<BYTE>& b) { b.resize(b.size() / 2); })},
        {"a package cut short", edited("cut.docx", u"EncryptedPackage", [](std::vector<BYTE>& b) { b.resize(4000); })},
        {"a package of 4 bytes", edited("tiny.docx", u"EncryptedPackage", [](std::vector<BYTE>& b) { b.resize(4); })},
    };
    for (const Case& c : cases) {
        // Holds a byte beforehand, so the second check proves that a refusal empties the output,
        // even where the file cannot be opened at all.
        std::vector<BYTE> read{1};
        EXPECT_FALSE(qvcom::DecryptPackageWithDefaultPassword(c.file.c_str(), read)) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
    }
    // The good one still reads.
    std::vector<BYTE> read;
    // Same parameters as the edited files: if these could not be decrypted in the first place, the
    // refusals above would prove nothing.
    EXPECT_TRUE(qvcom::DecryptPackageWithDefaultPassword(good("good.docx").c_str(), read));
    EXPECT_EQ(read, payload);
}

// A file Word wrote: its package opens as a zip.
TEST(EncryptedPackage, ReadsWordsAgileFile)
{
    const std::string path = std::string(QV_CORPUS_DIR) + "/docx/poi-poifs_protected_agile.docx";
    if (!std::ifstream(path))
        GTEST_SKIP() << "no corpus file at " << path;
    std::vector<BYTE> read;
    ASSERT_TRUE(qvcom::DecryptPackageWithDefaultPassword(qvtest::Wide(path).c_str(), read));
    // Fatal, because begin() + 4 below must not pass the end of a shorter result.
    ASSERT_GE(read.size(), 4u);
    // The signature of a zip's first local file header; \3 and \4 are single bytes written as
    // octal escapes.
    EXPECT_EQ(std::string(read.begin(), read.begin() + 4), std::string("PK\3\4"));
}
