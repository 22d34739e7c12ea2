// What a file is from its first bytes, whatever its name: the kinds the command line names.
#include "libs/qvcore/app/CommandLine.h"
#include "libs/qvcore/tests/CommandLineRuns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using qvcore::FileKind;

namespace {

// A compound file of 512-byte sectors whose directory (sector 1) holds the root and one stream.
std::string CompoundFileWithStream(const std::u16string& stream)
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
    auto entry = [&](size_t e, const std::u16string& name, int type) {
        const size_t at = 1024 + 128 * e;
        for (size_t i = 0; i < name.size(); ++i)
            put16(at + 2 * i, name[i]);
        put16(at + 64, unsigned(2 * name.size() + 2));
        file[at + 66] = char(type);
    };
    entry(0, u"Root Entry", 5);
    entry(1, stream, 2);
    return file;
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
