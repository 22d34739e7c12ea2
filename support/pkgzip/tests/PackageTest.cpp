// Packages: writing and reading back, what a reader refuses, and atomic commits.
#include "support/pkgzip/Package.h"

#include "platform/com/tests/MemoryCeiling.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/tests/WrongChecksum.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pkgzip;

// The part type is what the written document must report when read back. The office-document
// relationship type also serves as the expected name once a Strict type has been translated.
const char16_t* k_doc_type = u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const char16_t* k_office_doc = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char16_t* k_image = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// One directory per test, named from the run's seed and the current test, so tests in a run do not
// see each other's files. It has to be created inside a test body, where current_test_info() is
// not null. Declared first in each test, it is destroyed last, after the packages and streams that
// use its files.
struct Temp {
    fs::path dir = fs::temp_directory_path() / ("qv-pkgzip-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Temp() { fs::create_directories(dir); }
    ~Temp() { fs::remove_all(dir); }
    std::u16string path(const char* name) const { return qvwin::FromUtf8((dir / name).string()); }
};

// A zip with the given entries (name, content), written with libzip.
void write_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Failed assertions here return from this helper and not from the test that called it; the
    // test runs on and meets a missing or incomplete file.
    int err = 0;
    // With ZIP_TRUNCATE an existing file is started afresh, so the archive holds exactly the
    // entries passed in.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // libzip does not copy a buffer given with a last argument of 0, and it reads it only in
    // zip_close, so the bytes must stay in place until then. The reserve keeps the vector from
    // reallocating, which would move short strings and leave the sources already made pointing at
    // freed memory.
    std::vector<std::string> keep;
    keep.reserve(entries.size());
    for (const auto& [name, data] : entries) {
        keep.push_back(data);
        zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
        // The name goes in as given, which lets tests store names such as "../evil.xml". An exact
        // duplicate is refused with a negative index, as no overwrite flag is passed, while names
        // that differ in case are two entries.
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // Compression and writing happen here, so a failure to read a source or to write the file
    // shows up at this call.
    ASSERT_EQ(zip_close(z), 0);
}

// Only the extensions rels and xml have a default and there are no overrides, so parts in the
// hand-written zips get their type from the xml extension.
const std::string k_types =
    "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
    "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
    "<Default Extension='xml' ContentType='application/xml'/></Types>";

// A relationships file with a single entry, rId1 of type "t". Both arguments are pasted in
// unescaped, so they must already be valid XML attribute text; mode follows the closing quote of
// Target directly and therefore has to begin with a space, as in " TargetMode='External'".
std::string rels(const std::string& target, const std::string& mode = "")
{
    return "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
           "<Relationship Id='rId1' Type='t' Target='" + target + "'" + mode + "/></Relationships>";
}

// A package is built and committed in an inner scope, then opened again from its path. Ending the
// scope destroys the first object, so everything checked afterwards has come from the file.
TEST(Package, WritesAndReadsBackPartsTypesAndRelationships)
{
    Temp t;
    std::u16string path = t.path("doc.docx");
    {
        // The file does not exist yet, and that counts as open: the package starts empty.
        PackagePtr p = zip_package(path);
        ASSERT_TRUE(p && p->is_open());
        p->content_types().add_default(u"png", u"image/png");
        Part* doc = p->create_part(u"/word/document.xml", k_doc_type);
        ASSERT_NE(doc, nullptr);
        doc->stream()->write(std::string_view("<w:document xmlns:w='w'/>"));
        Part* image = p->create_raw_part(u"/word/media/image1.png", u"image/png");
        image->stream()->write(std::string_view("\x89PNG"));
        // Uniqueness ignores case, so this name is taken by /word/document.xml. The next one is
        // refused for its form, because of the ".." segment.
        EXPECT_EQ(p->create_part(u"/WORD/Document.xml", k_doc_type), nullptr) << "names differ in case only";
        EXPECT_EQ(p->create_part(u"/word/../x.xml", k_doc_type), nullptr);
        // Ids are numbered within each source: this is rId1 of the package, the image below is
        // rId1 of the document, and the link after it is the document's rId2.
        Relationship* main = p->relationships().add(doc, k_office_doc);
        EXPECT_EQ(main->id(), u"rId1");
        Relationship* pic = doc->relationships().add(image, k_image);
        // The target is stored relative to the folder of the source part: from /word/document.xml,
        // /word/media/image1.png becomes media/image1.png.
        EXPECT_EQ(pic->target_uri().str(), u"media/image1.png");
        // The ampersand has to be escaped in the XML of the relationships and unescaped on
        // reading; the comparison of this target after reopening depends on both.
        doc->relationships().add_external(u"https://example.org/?a&b", u"hyperlink");
        EXPECT_EQ(p->commit() & 1, 1) << p->status();
        EXPECT_EQ(p->status(), 0u);
    }
    PackagePtr p = zip_package(path);
    ASSERT_TRUE(p->is_open()) << p->error();
    // The content types and the two relationship files are zip entries too, but they are not
    // listed as parts, so the document and the image make two.
    EXPECT_EQ(p->parts().size(), 2u);
    Relationship* main = p->relationships().first_of_type(k_office_doc);
    ASSERT_NE(main, nullptr);
    Part* doc = main->target_part();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->content_type().str(), k_doc_type);
    auto bytes = doc->stream()->content();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<w:document xmlns:w='w'/>");
    ASSERT_EQ(doc->relationships().count(), 2u);
    // The relative target media/image1.png has to resolve against the document's folder again to
    // arrive at the image part.
    EXPECT_EQ(doc->relationships().by_id(u"rId1")->target_part()->content_type().str(), u"image/png");
    Relationship* link = doc->relationships().by_id(u"rId2");
    EXPECT_EQ(link->target_part(), nullptr);
    EXPECT_EQ(link->mode(), target_mode::external);
    EXPECT_EQ(link->target_uri().str(), u"https://example.org/?a&b");
    EXPECT_EQ(FileName(doc->name()).full, u"document.xml");
    EXPECT_EQ(FileName(doc->name()).ext, u"xml");
    EXPECT_EQ(URI(u"/word/document.xml").full_no_lead_slash(), u"word/document.xml");
}

// Entries carry a fixed date, so that saving the same package twice gives the same bytes.
TEST(Package, DatesEveryEntryTheFirstOfJanuary1980)
{
    Temp t;
    std::u16string path = t.path("dated.docx");
    {
        PackagePtr p = zip_package(path);
        ASSERT_TRUE(p && p->is_open());
        Part* doc = p->create_part(u"/word/document.xml", k_doc_type);
        ASSERT_NE(doc, nullptr);
        doc->stream()->write(std::string_view("<w:document xmlns:w='w'/>"));
        p->relationships().add(doc, k_office_doc);
        ASSERT_EQ(p->commit() & 1, 1) << p->status();
    }
    // The package is closed by now, and the file is read as plain bytes, so the check does not
    // depend on the package's own reader.
    std::ifstream in(fs::path(qvwin::ToUtf8(path)), std::ios::binary);
    const std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Zip numbers are little-endian. Each byte goes through uint8_t first, because a plain char
    // may be signed and a byte such as 0x89 would otherwise spread its sign over the upper bits.
    auto u16 = [&](std::size_t at) { return unsigned(std::uint8_t(zip[at])) | unsigned(std::uint8_t(zip[at + 1])) << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    int entries = 0;
    // Local headers one after another: time at 10, date at 12, then the name, extra and data.
    for (std::size_t at = 0; at + 30 <= zip.size() && u32(at) == 0x04034b50u; ++entries) {
        EXPECT_EQ(u16(at + 10), 0u) << "entry " << entries;
        // A DOS date keeps the years since 1980 from bit 9 up, the month from bit 5 and the day in
        // the low five bits: 0, 1 and 1 give 33.
        EXPECT_EQ(u16(at + 12), (1u << 5) | 1u) << "entry " << entries;
        // The step is the 30 fixed bytes, the name length at 26, the extra length at 28 and the
        // stored size at 18. It relies on the sizes being in the local header; with zeros there
        // the walk would land inside the data, find no signature and stop.
        at += 30 + u16(at + 26) + u16(at + 28) + u32(at + 18);
    }
    // Without a minimum count, a walk that ended at once would pass with no date checked.
    EXPECT_GE(entries, 3); // the content types, the package's relationships and the part
}

// A zip held in memory reads as the same file would; damaged bytes say what a file's would, and
// there is no file to commit to.
TEST(Package, ReadsAZipHeldInMemory)
{
    Temp t;
    const fs::path file = t.dir / "mem.docx";
    write_zip(file, {{"[Content_Types].xml", k_types}, {"_rels/.rels", rels("word/document.xml")},
                     {"word/document.xml", "<w:document xmlns:w='w'/>"}});
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The argument is taken by value, so the call works on a copy and bytes can still be cut in
    // half for the first case below.
    PackagePtr p = zip_package_from_bytes(bytes);
    ASSERT_TRUE(p && p->is_open()) << p->error();
    ASSERT_EQ(p->parts().size(), 1u);
    Part* doc = p->relationships().by_id(u"rId1")->target_part();
    ASSERT_NE(doc, nullptr);
    auto content = doc->stream()->content();
    EXPECT_EQ(std::string(content.begin(), content.end()), "<w:document xmlns:w='w'/>");
    EXPECT_EQ(p->commit() & 1, 0);
    // Reading from memory succeeds in full; it is the commit that reports the read-only status,
    // since the package has no path.
    EXPECT_EQ(p->status(), std::uint32_t(EROFS));

    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    // Half of a zip still begins with a local header but has lost the end record, and is reported
    // as cut short. Text and an empty vector have no zip structure at all and share the other
    // reason.
    const Case cases[] = {
        {std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2), "cut short"},
        {{'n', 'o', ' ', 'z', 'i', 'p'}, "not a zip package"},
        {{}, "not a zip package"},
    };
    for (const Case& c : cases) {
        PackagePtr bad = zip_package_from_bytes(c.bytes);
        // Bad bytes still give an object and not a null pointer, since the reason is carried by
        // its error().
        ASSERT_TRUE(bad);
        EXPECT_FALSE(bad->is_open()) << c.error;
        EXPECT_NE(bad->error().find(c.error), std::string::npos) << bad->error();
    }
}

// Each case is a readable zip that breaks one rule of the package format, and opening must fail as
// a whole. The expected fragment of the reason matters as much as the refusal: a case turned away
// for some other cause would otherwise pass unnoticed.
TEST(Package, RefusesHostilePackages)
{
    Temp t;
    const std::string r = rels("word/doc.xml");
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* reason;
    } cases[] = {
        {"dotdot", {{"[Content_Types].xml", k_types}, {"../evil.xml", "<a/>"}}, "invalid part name"},
        {"backslash", {{"[Content_Types].xml", k_types}, {"word\\doc.xml", "<a/>"}}, "invalid part name"},
        {"dot segment", {{"[Content_Types].xml", k_types}, {"word/./doc.xml", "<a/>"}}, "invalid part name"},
        {"case twins", {{"[Content_Types].xml", k_types}, {"word/doc.xml", "<a/>"}, {"Word/Doc.xml", "<a/>"}}, "two parts"},
        {"no content types", {{"word/doc.xml", "<a/>"}}, "Content_Types"},
        {"doctype in content types", {{"[Content_Types].xml", "<!DOCTYPE Types [<!ENTITY x 'y'>]>" + k_types}}, "content-types"},
        {"bad relationships", {{"[Content_Types].xml", k_types}, {"_rels/.rels", "<x/>"}}, "relationships"},
    };
    for (const auto& c : cases) {
        // A file per case keeps one case's archive from standing in for the next.
        fs::path file = t.dir / (std::string(c.name) + ".zip");
        write_zip(file, c.entries);
        PackagePtr p = zip_package(qvwin::FromUtf8(file.string()));
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->is_open()) << c.name;
        EXPECT_NE(p->error().find(c.reason), std::string::npos) << c.name << ": " << p->error();
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next line opens it.
    std::ofstream(t.dir / "plain.txt") << "not a zip";
    EXPECT_FALSE(zip_package(t.path("plain.txt"))->is_open());
}

// A target that leads nowhere does not stop the package from opening, unlike a malformed
// relationships file; the relationship stays, with a null target part.
TEST(Package, RelationshipTargetsStayInsideThePackage)
{
    Temp t;
    fs::path file = t.dir / "targets.zip";
    write_zip(file, {{"[Content_Types].xml", k_types},
                     {"_rels/.rels", "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                                     "<Relationship Id='a' Type='t' Target='word/doc.xml'/>"
                                     "<Relationship Id='b' Type='t' Target='../../etc/passwd'/>"
                                     "<Relationship Id='c' Type='t' Target='word/doc.xml' TargetMode='External'/>"
                                     "<Relationship Id='d' Type='t' Target='/word/./x/../doc.xml'/></Relationships>"},
                     {"word/doc.xml", "<a/>"}});
    PackagePtr p = zip_package(qvwin::FromUtf8(file.string()));
    ASSERT_TRUE(p->is_open()) << p->error();
    EXPECT_NE(p->relationships().by_id(u"a")->target_part(), nullptr);
    // From the root, "../../etc/passwd" climbs above the package, so no part is looked up for it.
    EXPECT_EQ(p->relationships().by_id(u"b")->target_part(), nullptr);
    EXPECT_EQ(p->relationships().by_id(u"c")->target_part(), nullptr) << "external targets never name a part";
    // The path is normalised before the lookup: "." is dropped and ".." takes back x, so
    // /word/./x/../doc.xml becomes /word/doc.xml, the very part that a names.
    EXPECT_EQ(p->relationships().by_id(u"d")->target_part(), p->relationships().by_id(u"a")->target_part());
}

// A relationship no reference can name (no id, or an id an earlier one holds) is passed over and
// the package opens; the Strict form's types arrive as their transitional names.
TEST(Package, ReadsRelationshipsPastOnesWithoutAUniqueId)
{
    Temp t;
    fs::path file = t.dir / "ids.zip";
    write_zip(file, {{"[Content_Types].xml", k_types},
                     {"_rels/.rels", "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                                     "<Relationship Type='t' TargetMode='External'/>"
                                     "<Relationship Id='a' Type='http://purl.oclc.org/ooxml/officeDocument/relationships/"
                                     "officeDocument' Target='word/doc.xml'/>"
                                     "<Relationship Id='a' Type='t' Target='word/other.xml'/>"
                                     "<Relationship Id='b' Type='t' Target='word/other.xml'/></Relationships>"},
                     {"word/doc.xml", "<a/>"},
                     {"word/other.xml", "<a/>"}});
    PackagePtr p = zip_package(qvwin::FromUtf8(file.string()));
    ASSERT_TRUE(p->is_open()) << p->error();
    // Of the four entries, the one without an id and the second "a" are dropped, which leaves the
    // first "a" and "b".
    ASSERT_EQ(p->relationships().count(), 2u);
    Relationship* a = p->relationships().by_id(u"a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type().str(), k_office_doc);
    ASSERT_NE(a->target_part(), nullptr);
    // The earlier holder of an id wins; had the later one replaced it, the target would be
    // /word/other.xml.
    EXPECT_EQ(a->target_part()->name().str(), u"/word/doc.xml");
    EXPECT_NE(p->relationships().by_id(u"b"), nullptr);
}

// The same two large parts are read under changing limits, so that each limit in turn is the one
// that refuses. A new package is opened after each change, so the running total and the last error
// start clean.
TEST(Package, StopsInflatingAtTheLimits)
{
    Temp t;
    // default_limits() returns a reference to values shared by the whole process. They are copied
    // here and put back at the end, or later tests would run under this test's small limits.
    limits saved = default_limits();
    fs::path file = t.dir / "bomb.zip";
    write_zip(file, {{"[Content_Types].xml", k_types}, {"big.xml", std::string(8u << 20, ' ')}, {"b2.xml", std::string(3u << 20, 'x')}});
    PackagePtr p = zip_package(qvwin::FromUtf8(file.string()));
    ASSERT_TRUE(p->is_open()) << p->error();
    // Deflate gets to about 1030 to 1 on a single repeated byte, just past the default ratio of
    // 1000, and the part is above the 1 MiB from which the ratio counts.
    EXPECT_EQ(p->part(u"/big.xml")->stream(), nullptr) << "8 MiB of blanks in a few kilobytes";
    // Each refusal names the limit it met.
    EXPECT_TRUE(p->refused_too_large());
    EXPECT_NE(p->error().find("more than 1000 times its stored size"), std::string::npos) << p->error();
    // With the ratio moved out of reach, the limit met next is the size of one part: 8 MiB against
    // 4 MiB.
    default_limits().max_ratio = 1u << 30;
    default_limits().max_part_bytes = 4u << 20;
    p = zip_package(qvwin::FromUtf8(file.string()));
    EXPECT_EQ(p->part(u"/big.xml")->stream(), nullptr);
    EXPECT_TRUE(p->refused_too_large());
    EXPECT_NE(p->error().find("more than the 4 MiB a part may hold"), std::string::npos) << p->error();
    // Now either part fits by itself, but the total allows 10 MiB: the first takes 8, and 3 more
    // would make 11.
    default_limits().max_part_bytes = 16u << 20;
    default_limits().max_total_bytes = 10u << 20;
    p = zip_package(qvwin::FromUtf8(file.string()));
    EXPECT_NE(p->part(u"/big.xml")->stream(), nullptr);
    EXPECT_FALSE(p->refused_too_large());
    // Asking again returns the bytes already read and does not add to the total; counted twice, 16
    // MiB would be past the limit.
    EXPECT_EQ(p->part(u"/big.xml")->stream()->size(), 8u << 20);
    EXPECT_EQ(p->part(u"/b2.xml")->stream(), nullptr) << "the total counts too";
    EXPECT_TRUE(p->refused_too_large());
    EXPECT_NE(p->error().find("past 10 MiB in all"), std::string::npos) << p->error();
    // The number of entries is checked at opening, unlike the sizes, which are met when a part is
    // read. This zip has three entries.
    default_limits().max_entries = 1;
    EXPECT_FALSE(zip_package(qvwin::FromUtf8(file.string()))->is_open());
    default_limits() = saved;
}

// A part whose headers claim 400 MB inflated from 500 KB stored, in a package of a few hundred
// bytes (within the limits by its own word), takes no more room than the package's bytes may
// inflate to: it asked for the whole claim at once. What it really holds is read.
TEST(Package, APartsRoomFollowsThePackagesBytesNotItsHeaders)
{
    Temp t;
    fs::path file = t.dir / "claims.zip";
    write_zip(file, {{"[Content_Types].xml", k_types}, {"big.xml", "<a>" + std::string(2000, 'x') + "</a>"}});
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The sizes of big.xml's entry, in its local header (at 18 and 22) and its central one (20, 24).
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(v >> (8 * i));
    };
    // The claim has to pass the header checks for the read to start: 400 MiB is below the 512 MiB
    // for a part, and 400 MiB over 500 KiB is a ratio of about 819, below 1000.
    const std::uint32_t stored = 500u << 10, inflated = 400u << 20;
    // The second signature of each kind belongs to big.xml, since the content types were added
    // first.
    const size_t local = bytes.find("PK\3\4", bytes.find("PK\3\4") + 4);
    const size_t central = bytes.find(std::string("PK\1\2", 4), bytes.find(std::string("PK\1\2", 4)) + 4);
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // A central entry's name begins 46 bytes in. Checking it proves that the right entry is about
    // to be changed.
    ASSERT_EQ(bytes.compare(central + 46, 7, "big.xml"), 0);
    // Both headers get the same numbers, so the archive does not contradict itself about the
    // entry's sizes.
    put32(local + 18, stored);
    put32(local + 22, inflated);
    put32(central + 20, stored);
    put32(central + 24, inflated);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_LT(bytes.size(), 1024u);

    PackagePtr p = zip_package(qvwin::FromUtf8(file.string()));
    ASSERT_TRUE(p->is_open()) << p->error();
    // The ceiling lies between the two possible outcomes: 128 MiB cannot hold the 400 MiB claimed
    // but leaves ample room for the 2,007 bytes really there. It is set after opening, so that it
    // bears on the read.
    qvtest::MemoryCeiling ceiling(size_t(128) << 20);
    xmlbind::stream_ptr s;
    // An exception is turned into a failure with a plain message, and the checks below then report
    // the null stream.
    try {
        s = p->part(u"/big.xml")->stream();
    } catch (...) {
        ADD_FAILURE() << "the read ran out of memory";
    }
    ASSERT_NE(s, nullptr) << p->error();
    // The opening tag has 3 bytes, the text 2,000 and the closing tag 4.
    EXPECT_EQ(s->size(), 2007u);
    EXPECT_FALSE(p->refused_too_large());
}

// A reader's own cap refuses a part past it, whether the headers say so (before anything is
// inflated) or give a smaller size than it inflates to (once the cap is passed); within the cap,
// and for a part already read, the bytes come through.
TEST(Package, AReadersCapRefusesAPartPastItWhateverItsHeadersSay)
{
    Temp t;
    fs::path file = t.dir / "capped.zip";
    const std::string big = "<a>" + std::string(300u << 10, 'x') + "</a>";
    write_zip(file, {{"[Content_Types].xml", k_types}, {"big.xml", big}, {"small.xml", "<a/>"}});
    constexpr std::uint64_t cap = 64u << 10;
    PackagePtr p = zip_package(qvwin::FromUtf8(file.string()));
    ASSERT_TRUE(p->is_open()) << p->error();
    // The header gives 307,207 bytes, 300 KiB and the two tags, against a cap of 65,536.
    EXPECT_EQ(p->part(u"/big.xml")->stream(cap), nullptr);
    EXPECT_TRUE(p->refused_too_large());
    EXPECT_NE(p->error().find("/big.xml inflates to more than the 65536 bytes its reader takes"), std::string::npos)
        << p->error();
    ASSERT_NE(p->part(u"/small.xml")->stream(cap), nullptr);
    EXPECT_EQ(p->part(u"/small.xml")->stream(cap)->size(), 4u);
    // A refusal by a reader's cap does not mark the part as unreadable: the next call without a
    // cap reads it in full, and the bytes are then kept for the two calls below.
    ASSERT_NE(p->part(u"/big.xml")->stream(), nullptr) << "without the cap the package's limits hold";
    EXPECT_EQ(p->part(u"/big.xml")->stream(cap), nullptr) << "bytes already read are measured too";
    EXPECT_EQ(p->part(u"/big.xml")->stream(1u << 20)->size(), big.size());

    // The same part whose headers say it inflates to 1,000 bytes.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t local = bytes.find("PK\3\4", bytes.find("PK\3\4") + 4);
    const size_t central = bytes.find(std::string("PK\1\2", 4), bytes.find(std::string("PK\1\2", 4)) + 4);
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    ASSERT_EQ(bytes.compare(central + 46, 7, "big.xml"), 0);
    // Only the inflated size is changed, at 22 in the local header and 24 in the central one; the
    // stored size stays, so the data are still found in full. 1,000 is written as E8 03 00 00.
    for (size_t at : {local + 22, central + 24})
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(1000u >> (8 * i));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    p = zip_package(qvwin::FromUtf8(file.string()));
    ASSERT_TRUE(p->is_open()) << p->error();
    // The header's 1,000 bytes are within the cap, so this refusal can come only from counting
    // what is really inflated.
    EXPECT_EQ(p->part(u"/big.xml")->stream(cap), nullptr);
    EXPECT_TRUE(p->refused_too_large());
    EXPECT_NE(p->error().find("more than the 65536 bytes its reader takes"), std::string::npos) << p->error();
}

// Everything a source hands over, and the largest slice.
std::pair<std::string, std::size_t> drain(xmlbind::Source& source)
{
    std::string all;
    std::size_t largest = 0;
    // An empty slice ends the loop both at the end of the data and after a failure, so a caller
    // who needs to tell them apart asks failed() afterwards. Each slice is copied before the next
    // is requested.
    for (std::span<const std::uint8_t> slice; !(slice = source.next()).empty();) {
        all.append(reinterpret_cast<const char*>(slice.data()), slice.size());
        largest = std::max(largest, slice.size());
    }
    return {all, largest};
}

// The first half compares a source with the known text and with the refusals of a whole read; the
// second follows where the bytes come from once a part has been read, dropped or made in memory.
TEST(Package, ASourceInflatesAPartASliceAtATimeUnderTheSameLimits)
{
    Temp t;
    limits saved = default_limits();
    fs::path file = t.dir / "parts.zip";
    std::string text;
    // Rows with changing numbers compress far less than one repeated byte, which keeps this part
    // under the ratio limit while it spans many slices.
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "<row r='" + std::to_string(i) + "'/>";
    write_zip(file, {{"[Content_Types].xml", k_types}, {"sheet.xml", text}, {"big.xml", std::string(8u << 20, ' ')},
                     {"b2.xml", std::string(3u << 20, 'x')}});
    PackagePtr p = zip_package(qvwin::FromUtf8(file.string()));
    ASSERT_TRUE(p->is_open()) << p->error();
    std::unique_ptr<xmlbind::Source> source = p->part(u"/sheet.xml")->source();
    ASSERT_NE(source, nullptr);
    auto [all, largest] = drain(*source);
    EXPECT_FALSE(source->failed());
    EXPECT_EQ(all, text);
    EXPECT_LE(largest, 64u << 10) << "no more than a slice is held";
    // The same refusals as a whole read, with the same reasons.
    EXPECT_EQ(p->part(u"/big.xml")->source(), nullptr) << "8 MiB of blanks in a few kilobytes";
    EXPECT_TRUE(p->refused_too_large());
    EXPECT_NE(p->error().find("more than 1000 times its stored size"), std::string::npos) << p->error();
    default_limits().max_ratio = 1u << 30;
    // The total is used up in steps: 3 MiB for the sheet and 3 for b2.xml leave 4, and the 8 of
    // big.xml do not fit.
    default_limits().max_total_bytes = 10u << 20;
    p = zip_package(qvwin::FromUtf8(file.string()));
    source = p->part(u"/sheet.xml")->source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(drain(*source).first, text);
    EXPECT_EQ(p->part(u"/b2.xml")->stream()->size(), 3u << 20);
    EXPECT_EQ(p->part(u"/big.xml")->source(), nullptr) << "what a source inflated counts in the total";
    EXPECT_NE(p->error().find("past 10 MiB in all"), std::string::npos) << p->error();
    default_limits() = saved;
    // Bytes in memory come from there; a part's read bytes let go are read again when asked for.
    p = zip_package(qvwin::FromUtf8(file.string()));
    Part* sheet = p->part(u"/sheet.xml");
    ASSERT_NE(sheet->stream(), nullptr);
    source = sheet->source();
    EXPECT_EQ(drain(*source).first, text);
    sheet->drop_read_bytes();
    // The entry is inflated a second time here, as the drop above released the bytes the first
    // read had kept.
    ASSERT_NE(sheet->stream(), nullptr) << p->error();
    EXPECT_EQ(sheet->stream()->size(), text.size());
    Part* made = p->create_part(u"/made.xml", u"application/xml");
    made->stream()->write(std::string_view("<a/>"));
    // This part has no entry in the zip to be read from again, so dropping its bytes would lose
    // its content.
    made->drop_read_bytes();
    EXPECT_EQ(drain(*made->source()).first, "<a/>") << "a part made in memory keeps its bytes";
}

// A part inflated on a thread of its own ahead of its reader hands over the same bytes and
// fails with the same reasons where the entry is damaged, and stops when its reader stops.
TEST(Package, ASourceInflatedAheadReadsAsOneInflatedWhereItIsRead)
{
    Temp t;
    std::string text;
    // The multiplication scatters the row numbers, so the stored data stay long enough to be
    // damaged 40,000 bytes in. About 200,000 rows times 7,919 is near 1.6 billion and still fits
    // an int; a much longer text would not.
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "<row r='" + std::to_string(i * 7919 % 100003) + "'/>";
    // Flips bytes of the entry's stored data, so many bytes in.
    auto damage = [](const fs::path& file, const std::string& name, size_t in) {
        std::string zip;
        {
            std::ifstream f(file, std::ios::binary);
            zip.assign(std::istreambuf_iterator<char>(f), {});
        }
        const size_t header = zip.find(std::string("PK\3\4", 4));
        ASSERT_NE(header, std::string::npos);
        for (size_t h = header; h != std::string::npos; h = zip.find(std::string("PK\3\4", 4), h + 4)) {
            // The name and extra lengths are needed to find where the stored data begin, at 30 + n
            // + e from the header. The name is compared over its full length, so an entry whose
            // name merely starts the same is passed over.
            const size_t n = (unsigned char)zip[h + 26] + 256u * (unsigned char)zip[h + 27];
            const size_t e = (unsigned char)zip[h + 28] + 256u * (unsigned char)zip[h + 29];
            if (zip.compare(h + 30, n, name) != 0)
                continue;
            // XOR with a value other than zero changes each of the 64 bytes, whatever it was
            // before.
            for (size_t k = 0; k < 64; ++k)
                zip[h + 30 + n + e + in + k] = char(zip[h + 30 + n + e + in + k] ^ 0xA5);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << zip;
    };
    struct Case {
        const char* what;
        int damage; // 0 none, 1 the checksum, 2 the stored data
        const char* why;
    };
    const Case cases[] = {
        {"a whole entry", 0, ""},
        {"a wrong checksum", 1, "its checksum is wrong"},
        {"stored data that do not inflate", 2, "is damaged in the package"},
    };
    for (const Case& c : cases) {
        // The number of the damage goes into the file name, and the undamaged ahead0.zip is opened
        // once more after the loop.
        const fs::path file = t.dir / (std::string("ahead") + std::to_string(c.damage) + ".zip");
        write_zip(file, {{"[Content_Types].xml", k_types}, {"sheet.xml", text}, {"small.xml", "<a/>"}});
        if (c.damage == 1) {
            ASSERT_EQ(pkgzip_test::BreakChecksum(file, "sheet.xml"), 2);
        } else if (c.damage == 2) {
            // The beginning of the entry stays intact, so the source can be opened and the damage
            // is met while reading.
            damage(file, "sheet.xml", 40000);
        }
        // Index 0 is the run inflated in place and index 1 the one inflated ahead.
        std::string got[2], why[2], error[2];
        bool failed[2] = {};
        for (int ahead = 0; ahead < 2; ++ahead) {
            // Each run gets its own package, so an error left by the first cannot be taken for one
            // of the second. The source is declared later and so destroyed earlier, as the package
            // must outlive it.
            PackagePtr p = zip_package(qvwin::FromUtf8(file.string()));
            ASSERT_TRUE(p->is_open()) << p->error();
            std::unique_ptr<xmlbind::Source> source = p->part(u"/sheet.xml")->source(ahead == 1);
            ASSERT_NE(source, nullptr) << c.what;
            got[ahead] = drain(*source).first;
            failed[ahead] = source->failed();
            why[ahead] = source->why();
            // The package may be asked again at this point because drain has read the source to
            // its end.
            error[ahead] = p->error();
        }
        EXPECT_EQ(got[1], got[0]) << c.what;
        EXPECT_EQ(failed[1], failed[0]) << c.what;
        EXPECT_EQ(why[1], why[0]) << c.what;
        EXPECT_EQ(error[1], error[0]) << c.what;
        // The comparisons above would also hold if both runs were wrong in the same way; this one
        // and the next tie the direct run to what the case expects.
        EXPECT_EQ(failed[0], c.damage != 0) << c.what;
        EXPECT_NE(why[0].find(c.why), std::string::npos) << c.what << ": " << why[0];
        if (!c.damage) {
            EXPECT_EQ(got[0], text);
        }
    }
    // A reader that stops after a slice: the thread ends with the source, and the package reads on.
    const fs::path file = t.dir / "ahead0.zip";
    PackagePtr p = zip_package(qvwin::FromUtf8(file.string()));
    std::unique_ptr<xmlbind::Source> source = p->part(u"/sheet.xml")->source(true);
    ASSERT_NE(source, nullptr);
    const std::span<const std::uint8_t> first = source->next();
    ASSERT_FALSE(first.empty());
    // The comparison is made while the source is still alive, since the slice only refers to bytes
    // held elsewhere.
    EXPECT_EQ(std::string(first.begin(), first.end()), text.substr(0, first.size()));
    // The source must be gone before another part is read, because its thread may still be using
    // the archive.
    source.reset();
    ASSERT_NE(p->part(u"/small.xml")->stream(), nullptr) << p->error();
    EXPECT_EQ(p->part(u"/small.xml")->stream()->size(), 4u);
}

// One good commit sets the bytes to preserve; then a commit is made to fail at each of its three
// steps, and the file must be unchanged byte for byte every time.
TEST(Package, AFailedCommitLeavesTheOldFile)
{
    Temp t;
    std::u16string path = t.path("keep.xlsx");
    {
        PackagePtr p = zip_package(path);
        p->create_part(u"/a.xml", u"application/xml")->stream()->write(std::string_view("<a/>"));
        ASSERT_EQ(p->commit() & 1, 1);
    }
    std::string before;
    {
        std::ifstream in(t.dir / "keep.xlsx", std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (int step = 0; step <= 2; ++step) {
        PackagePtr p = zip_package(path);
        ASSERT_TRUE(p->is_open());
        // The added part makes the new package differ from the old, so a commit that went through
        // after all would show in the comparison.
        p->create_part(u"/b.xml", u"application/xml");
        set_commit_failure_for_testing(step);
        EXPECT_EQ(p->commit() & 1, 0) << step;
        // The setting outlasts the package and is ended at once, or the commits of later tests
        // would fail as well.
        set_commit_failure_for_testing(-1);
        EXPECT_NE(p->status(), 0u) << step;
        std::ifstream in(t.dir / "keep.xlsx", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << step;
        // The directory may hold keep.xlsx and nothing else, so a temporary file left at any step
        // raises the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(t.dir), fs::directory_iterator()), 1) << "no temporary file is left";
    }
}

// Saving one part is checked for a full replacement and for two targets that cannot be written.
// The package itself is not committed, so p.docx does not appear in the directory counts.
TEST(Package, APartSavedToAFileReplacesItWhole)
{
    Temp t;
    PackagePtr p = zip_package(t.path("p.docx"));
    Part* part = p->create_raw_part(u"/word/media/image1.png", u"image/png");
    part->stream()->write(std::string_view("new bytes"));
    // The old content is longer on purpose: writing over it in place without truncating would
    // leave its tail behind the new bytes.
    std::ofstream(t.dir / "out.png") << "old bytes, longer than the new ones";
    ASSERT_TRUE(part->save_to_file(t.path("out.png")));
    std::ifstream in(t.dir / "out.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new bytes");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.dir), fs::directory_iterator()), 1) << "no temporary file is left";
    EXPECT_FALSE(part->save_to_file(t.path("missing/out.png")));
    fs::create_directory(t.dir / "folder");
    // A directory in the target's place makes the save fail, and it must still be a directory
    // afterwards.
    EXPECT_FALSE(part->save_to_file(t.path("folder")));
    EXPECT_TRUE(fs::is_directory(t.dir / "folder"));
    // The two entries are out.png and folder, so neither failed save left anything behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.dir), fs::directory_iterator()), 2);
}

} // namespace
