// Compound files written by other programs open in ours with the same elements and bytes as
// python3-olefile reads them.
#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace qvtest;

namespace {

// Our listing of a compound file, with streams we refuse to open or read only in part in
// olefile's form (olefile returns the readable part of a stream whose sector chain breaks off); empty with the open's
// result when the file does not open.
std::vector<std::string> OurListing(const std::string& file, HRESULT& hr)
{
    IStorage* root = nullptr;
    std::u16string wide = Wide(file);
    hr = StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root);
    if (hr != S_OK || !root)
        return {};
    auto ours = ListStorage(root);
    root->Release();
    for (auto& line : ours)
        if (line.rfind("! open stream ", 0) == 0)
            line = "T " + line.substr(14);
    std::sort(ours.begin(), ours.end());
    return ours;
}

void ExpectSameAsOlefile(const std::string& file)
{
    HRESULT hr = E_FAIL;
    const auto ours = OurListing(file, hr);
    ASSERT_EQ(hr, S_OK) << file;
    EXPECT_EQ(ours, ListWithOlefile(file)) << file;
    EXPECT_GT(ours.size(), 1u) << file;
}

// A corpus file by what it is: one damaged on purpose (its name says so) is refused cleanly or
// opens with nothing olefile does not read the same; a file olefile refuses (an empty file, an
// Excel 2.1 to 4.0 worksheet, which are no compound files) is refused; any other opens as
// olefile reads it.
void ExpectAsTheFileIs(const std::string& file)
{
    const std::string name = std::filesystem::path(file).filename().string();
    const bool damaged = name.find("clusterfuzz") != std::string::npos || name.find("crash") != std::string::npos ||
                         name.find("truncated") != std::string::npos || name.find("OOM_alloc") != std::string::npos;
    const auto theirs = ListWithOlefile(file);
    const bool theyRefuse = theirs == std::vector<std::string>{"! olefile failed"};
    HRESULT hr = E_FAIL;
    const auto ours = OurListing(file, hr);
    if (damaged) {
        if (hr != S_OK)
            return;
        for (const auto& line : ours)
            EXPECT_TRUE(!theyRefuse && std::find(theirs.begin(), theirs.end(), line) != theirs.end())
                << file << ": " << line;
        return;
    }
    if (theyRefuse) {
        EXPECT_NE(hr, S_OK) << file << " is no compound file olefile reads";
        return;
    }
    ExpectSameAsOlefile(file);
}

TEST(PeerFiles, XlwtWorkbook)
{
    if (!HavePython("xlwt") || !HavePython("olefile"))
        GTEST_SKIP() << "python3-xlwt or python3-olefile missing";
    TempDir dir;
    std::string out = dir.FileUtf8("book.xls");
    std::string script = "import xlwt; b = xlwt.Workbook(); s = b.add_sheet('Data'); "
                         "[s.write(r, c, r * c + 0.5) for r in range(300) for c in range(8)]; "
                         "s.write(0, 9, 'text \u00e9'); b.add_sheet('Second').write(1, 1, 'x'); b.save('" +
                         out + "')";
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"" + script + "\""), 0);
    ExpectSameAsOlefile(out);
}

class LibreOfficeFiles : public ::testing::TestWithParam<const char*> {};

// Small source documents the converter turns into Word, Excel and PowerPoint 97-2003 files.
TEST_P(LibreOfficeFiles, ConvertedFileOpens)
{
    if (!std::filesystem::exists("/usr/bin/soffice") || !HavePython("olefile"))
        GTEST_SKIP() << "libreoffice or python3-olefile missing";
    TempDir dir;
    std::string target = GetParam();
    std::string source;
    if (target == "doc") {
        source = dir.FileUtf8("letter.txt");
        std::ofstream(source) << "Dear reader,\n\nThis is a small letter with two paragraphs.\n";
    } else if (target == "xls") {
        source = dir.FileUtf8("table.csv");
        std::ofstream f(source);
        for (int r = 0; r < 50; ++r)
            f << r << "," << r * r << ",name" << r << "\n";
    } else {
        source = dir.FileUtf8("deck.fodp");
        std::ofstream(source)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
               "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
               "<office:body><office:presentation><draw:page draw:name=\"One\">"
               "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"12cm\" svg:height=\"3cm\"><draw:text-box>"
               "<text:p>Hello slide</text:p></draw:text-box></draw:frame></draw:page></office:presentation>"
               "</office:body></office:document>\n";
    }
    std::string cmd = "cd '" + dir.path + "' && HOME='" + dir.path + "' XDG_CONFIG_HOME='" + dir.path + "' /usr/bin/timeout 300 /usr/bin/soffice --headless " +
                      "-env:UserInstallation=file://" + dir.path + "/profile --convert-to " + target +
                      " --outdir '" + dir.path + "' '" + source + "' >/dev/null 2>&1";
    ASSERT_EQ(RunCommand(cmd), 0);
    std::string out = source.substr(0, source.rfind('.')) + "." + target;
    ASSERT_TRUE(std::filesystem::exists(out)) << out;
    ExpectSameAsOlefile(out);
    // Its class record reads back.
    IStorage* root = nullptr;
    std::u16string wide = Wide(out);
    ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root), S_OK);
    LPOLESTR type = nullptr;
    CLIPFORMAT cf = 0;
    if (SUCCEEDED(ReadFmtUserTypeStg(root, &cf, &type))) {
        ASSERT_NE(type, nullptr);
        EXPECT_GT(std::u16string(type).size(), 3u);
        CoTaskMemFree(type);
    }
    root->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, LibreOfficeFiles, ::testing::Values("doc", "xls", "ppt"));

// A peer's file changed by us in transacted mode keeps its own streams and gains ours.
TEST(PeerFiles, XlwtWorkbookChangedAndSaved)
{
    if (!HavePython("xlwt") || !HavePython("olefile"))
        GTEST_SKIP() << "python3-xlwt or python3-olefile missing";
    TempDir dir;
    std::string out = dir.FileUtf8("book.xls");
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import xlwt; b = xlwt.Workbook(); "
                         "[b.add_sheet('S%d' % i).write(0, 0, i) for i in range(3)]; b.save('" + out + "')\""),
              0);
    auto before = ListWithOlefile(out);
    IStorage* root = nullptr;
    std::u16string wide = Wide(out);
    ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, nullptr,
                             0, &root),
              S_OK);
    IStorage* pool = nullptr;
    ASSERT_EQ(root->CreateStorage(u"_VBA_PROJECT_CUR", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pool),
              S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(pool->CreateStream(u"dir", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
    std::vector<BYTE> bytes(10000, 0x42);
    s->Write(bytes.data(), ULONG(bytes.size()), nullptr);
    s->Release();
    pool->Release();
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    auto ours = ListStorage(root);
    root->Release();
    auto after = ListWithOlefile(out);
    EXPECT_EQ(after, ours);
    for (const auto& line : before)
        EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << line;
    EXPECT_EQ(after.size(), before.size() + 2);
}

TEST(PeerFiles, CorpusWorkbooks)
{
    std::string folder = std::string(QV_CORPUS_DIR) + "/xls";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no corpus at " << folder;
    if (!HavePython("olefile"))
        GTEST_SKIP() << "python3-olefile missing";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xls")
            continue;
        ++files;
        ExpectAsTheFileIs(entry.path().string());
    }
    EXPECT_GT(files, 0);
}

} // namespace
