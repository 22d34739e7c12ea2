// What a file is from its first bytes, whatever its name: the kinds the command line names.
#include "libs/qvcore/app/CommandLine.h"
#include "libs/qvcore/tests/CommandLineRuns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using qvcore::FileKind;

namespace {

// A directory entry: its name, type (1 storage, 2 stream, 5 root) and its tree's links (left and
// right sibling, first child; 0xFFFFFFFF for none).
struct DirEntry {
    std::u16string name;
    int type;
    uint32_t left = 0, right = 0, child = 0;
};

// A compound file of 512-byte sectors whose directory (sector 1) holds up to four entries.
std::string CompoundFileOf(const std::vector<DirEntry>& entries)
{
    std::string file(3 * 512, '\0');
    auto put16 = [&](size_t at, unsigned v) { file[at] = char(v & 0xFF), file[at + 1] = char(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(24, 0x3E), put16(26, 3), put16(28, 0xFFFE), put16(30, 9), put16(32, 6);
    put32(44, 1), put32(48, 1), put32(56, 4096), put32(60, 0xFFFFFFFE), put32(68, 0xFFFFFFFE), put32(76, 0);
    for (size_t i = 1; i < 109; ++i)
        put32(76 + 4 * i, 0xFFFFFFFF);
    for (size_t i = 0; i < 128; ++i)
        put32(512 + 4 * i, 0xFFFFFFFF);
    put32(512, 0xFFFFFFFD), put32(516, 0xFFFFFFFE);
    for (size_t e = 0; e < entries.size() && e < 4; ++e) {
        const size_t at = 1024 + 128 * e;
        const DirEntry& d = entries[e];
        for (size_t i = 0; i < d.name.size(); ++i)
            put16(at + 2 * i, d.name[i]);
        put16(at + 64, unsigned(2 * d.name.size() + 2));
        file[at + 66] = char(d.type);
        put32(at + 68, d.left), put32(at + 72, d.right), put32(at + 76, d.child);
    }
    return file;
}

// The root and one stream, their tree links left zero (as a careless writer leaves them).
std::string CompoundFileWithStream(const std::u16string& stream)
{
    return CompoundFileOf({{u"Root Entry", 5}, {stream, 2}});
}

// The root holds `top` and a storage that holds `embedded`: a document with an embedded object.
std::string CompoundFileEmbedding(const std::u16string& top, const std::u16string& embedded)
{
    constexpr uint32_t none = 0xFFFFFFFF;
    return CompoundFileOf({{u"Root Entry", 5, none, none, 2},
                           {embedded, 2, none, none, none},
                           {top, 2, 3, none, none},
                           {u"MBD0001", 1, none, none, 1}});
}

TEST(FileKinds, TheFirstBytesSayWhatAFileIs)
{
    const fs::path dir = fs::temp_directory_path() / ("qvcore-kinds-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* what;
        std::string bytes;
        FileKind kind;
    } cases[] = {
        {"empty", "", FileKind::Empty},
        {"docx", qvtest::WordPackageNames(), FileKind::WordPackage},
        {"xlsx", qvtest::WorkbookPackageNames(), FileKind::WorkbookPackage},
        {"pptx", qvtest::ZipOfNames({"[Content_Types].xml", "ppt/presentation.xml"}), FileKind::PresentationPackage},
        {"other package", qvtest::ZipOfNames({"[Content_Types].xml", "visio/document.xml"}), FileKind::OtherPackage},
        {"zip", qvtest::ZipOfNames({"a.txt"}), FileKind::Zip},
        {"a package cut short", std::string("PK\x03\x04", 4) + "not a package", FileKind::Unknown},
        {"doc", CompoundFileWithStream(u"WordDocument"), FileKind::WordBinary},
        {"xls", CompoundFileWithStream(u"Workbook"), FileKind::WorkbookBinary},
        {"ppt", CompoundFileWithStream(u"PowerPoint Document"), FileKind::PresentationBinary},
        {"another compound file", CompoundFileWithStream(u"Contents"), FileKind::CompoundFile},
        // An embedded object's streams are not the file's: the root's own stream says what it is.
        {"xls embedding a ppt", CompoundFileEmbedding(u"Workbook", u"PowerPoint Document"), FileKind::WorkbookBinary},
        {"ppt embedding an xls", CompoundFileEmbedding(u"PowerPoint Document", u"Workbook"), FileKind::PresentationBinary},
        {"doc embedding a ppt", CompoundFileEmbedding(u"WordDocument", u"PowerPoint Document"), FileKind::WordBinary},
        {"rtf", "{\\rtf1 hello}", FileKind::Rtf},
        {"html", "\xEF\xBB\xBF\n  <!DOCTYPE HTML><html></html>", FileKind::Html},
        {"pdf", "%PDF-1.4\n", FileKind::Pdf},
        {"text", "Dear reader,\r\n\tthis is text.\n", FileKind::Text},
        {"binary", std::string("\x01\x02\x03", 3), FileKind::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "file";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(int(qvcore::KindOfFile(file.string())), int(c.kind));
    }
    // A named pipe is not read (that would wait for a writer): its kind is not known.
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(int(qvcore::KindOfFile(pipe.string())), int(FileKind::Unknown));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
