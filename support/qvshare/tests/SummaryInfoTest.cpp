// Summary information: both property sets round-trip through our compound files, python3-olefile
// reads every field we write, ours reads what LibreOffice writes into .doc, .xls and .ppt, and
// damaged streams are refused without changing anything.
#include "ShareTestSupport.h"

#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Utf.h"
#include "support/qvshare/summary/PropertySet.h"
#include "support/qvshare/summary/SummInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace sharetest;

namespace {

// Milliseconds stay 0, so a time made here is a whole second and loses nothing when it is compared
// as text by UtcText. The day of the week is left out because SystemTimeToFileTime ignores it.
FILETIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    FILETIME ft{};
    ::SystemTimeToFileTime(&st, &ft);
    return ft;
}

// Uses the layout in which the olefile dump gives its times, so the two can be compared as
// strings: Utc(2021, 3, 4, 5, 6, 7) becomes "2021-03-04 05:06:07". Custom uses it for date
// properties as well.
std::string UtcText(const FILETIME& ft)
{
    SYSTEMTIME st{};
    ::FileTimeToSystemTime(&ft, &st);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                  st.wSecond);
    return text;
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A small enhanced metafile as the thumbnail.
HENHMETAFILE SmallMetafile()
{
    // The frame is measured in hundredths of a millimetre, so 1000 is 10 mm a side. The caller
    // owns the returned handle and must delete it.
    RECT frame{0, 0, 1000, 1000};
    HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    ::Rectangle(dc, 1, 1, 30, 20);
    return ::CloseEnhMetaFile(dc);
}

// The numbers differ within the summary group and within the document-summary group, so two fields
// swapped by the writer or the reader show up. The olefile test repeats these values in its own
// table, and a change here must be made there too. Custom properties are not set; FillCustom does
// that.
void FillEveryField(CXSummInfo& info)
{
    info.SetTitle(u"Jahresbericht \u00fcber \u65e5\u672c");
    info.SetSubject(u"Sales");
    info.SetAuthor(u"Anna Author");
    info.SetKeywords(u"alpha; beta");
    info.SetComments(u"Line one\nline two");
    info.SetTemplate(u"Normal.qvt");
    info.SetLastAuthor(u"Bob Editor");
    info.SetAppname(u"Orvanta Write");
    info.SetRevNum(u"12");
    info.SetEditMinutes(95);
    info.SetCreateTime(Utc(2021, 3, 4, 5, 6, 7));
    info.SetSaveTime(Utc(2022, 8, 9, 10, 11, 12));
    info.SetPrintTime(Utc(2023, 1, 2, 3, 4, 5));
    info.SetNumPages(3);
    info.SetNumWords(456);
    info.SetNumChars(2345);
    info.SetSecurity(2);
    info.SetCategory(u"Reports");
    info.SetManager(u"Carla Manager");
    info.SetCompany(u"Orvanta \u00c9ditions");
    info.SetPresFormat(u"On-screen Show (4:3)");
    info.SetNumBytes(34567);
    info.SetNumLines(78);
    info.SetNumParagraphs(21);
    info.SetNumSlides(9);
    info.SetNumNotes(4);
    info.SetNumHiddenSlides(1);
    info.SetNumMMClips(2);
    // The handle is deleted right after it is handed over, so the thumbnail bytes that the tests
    // read later must be the object's own.
    HENHMETAFILE emf = SmallMetafile();
    info.SetThumbnail(emf);
    ::DeleteEnhMetaFile(emf);
}

// Compares with EXPECT, so one run reports every field that differs. The thumbnail is compared by
// its bytes and its format; custom properties are not compared here.
void ExpectSameFields(const CXSummInfo& a, const CXSummInfo& b)
{
    EXPECT_EQ(a.GetTitle(), b.GetTitle());
    EXPECT_EQ(a.GetSubject(), b.GetSubject());
    EXPECT_EQ(a.GetAuthor(), b.GetAuthor());
    EXPECT_EQ(a.GetKeywords(), b.GetKeywords());
    EXPECT_EQ(a.GetComments(), b.GetComments());
    EXPECT_EQ(a.GetTemplate(), b.GetTemplate());
    EXPECT_EQ(a.GetLastAuthor(), b.GetLastAuthor());
    EXPECT_EQ(a.GetAppname(), b.GetAppname());
    EXPECT_EQ(a.GetRevNum(), b.GetRevNum());
    EXPECT_EQ(a.GetEditMinutes(), b.GetEditMinutes());
    EXPECT_TRUE(SameTime(a.GetCreateTime(), b.GetCreateTime()));
    EXPECT_TRUE(SameTime(a.GetSaveTime(), b.GetSaveTime()));
    EXPECT_TRUE(SameTime(a.GetPrintTime(), b.GetPrintTime()));
    EXPECT_EQ(a.GetNumPages(), b.GetNumPages());
    EXPECT_EQ(a.GetNumWords(), b.GetNumWords());
    EXPECT_EQ(a.GetNumChars(), b.GetNumChars());
    EXPECT_EQ(a.GetSecurity(), b.GetSecurity());
    EXPECT_EQ(a.GetThumbnailBytes(), b.GetThumbnailBytes());
    EXPECT_EQ(a.GetThumbnailFormat(), b.GetThumbnailFormat());
    EXPECT_EQ(a.GetCategory(), b.GetCategory());
    EXPECT_EQ(a.GetManager(), b.GetManager());
    EXPECT_EQ(a.GetCompany(), b.GetCompany());
    EXPECT_EQ(a.GetPresFormat(), b.GetPresFormat());
    EXPECT_EQ(a.GetNumBytes(), b.GetNumBytes());
    EXPECT_EQ(a.GetNumLines(), b.GetNumLines());
    EXPECT_EQ(a.GetNumParagraphs(), b.GetNumParagraphs());
    EXPECT_EQ(a.GetNumSlides(), b.GetNumSlides());
    EXPECT_EQ(a.GetNumNotes(), b.GetNumNotes());
    EXPECT_EQ(a.GetNumHiddenSlides(), b.GetNumHiddenSlides());
    EXPECT_EQ(a.GetNumMMClips(), b.GetNumMMClips());
}

// Returns a storage the caller must release, or null after a recorded failure. ASSERT cannot be
// used in a function that returns a value, which is why the callers check for null themselves. The
// file is open exclusively, so it has to be released before OpenFile can open the same path.
IStorage* CreateFile(const std::string& path)
{
    IStorage* root = nullptr;
    std::u16string wide = Wide(path);
    EXPECT_EQ(StgCreateDocfile(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root), S_OK);
    return root;
}

// Opens for reading only and keeps writers out. As with CreateFile, the caller checks for null and
// releases the storage.
IStorage* OpenFile(const std::string& path)
{
    IStorage* root = nullptr;
    std::u16string wide = Wide(path);
    EXPECT_EQ(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root), S_OK) << path;
    return root;
}

// Puts raw bytes into a named stream without going through CXSummInfo, so a test can store a set
// that the library would not write. A failed ASSERT leaves only this function; the calling test
// goes on.
void PutStream(IStorage* root, const char16_t* name, const std::vector<BYTE>& bytes)
{
    IStream* stream = nullptr;
    ASSERT_EQ(root->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
    ULONG written = 0;
    stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    stream->Release();
}

// Writes the low byte first, as property sets are stored: 0x12345678 becomes 78 56 34 12. The four
// bytes from `at` must already exist, because nothing here grows the vector.
void Put32(std::vector<BYTE>& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = BYTE(v >> (8 * i));
}

// A stream of one summary section whose properties are the raw values given (type and data).
std::vector<BYTE> RawStream(const std::vector<std::pair<DWORD, std::vector<BYTE>>>& props)
{
    // The 48 bytes are the 28-byte stream header and one 20-byte section entry, a 16-byte format
    // id with a 4-byte offset. Bytes 0 and 1 are the byte-order mark 0xFFFE with its low byte
    // first, offset 24 holds the section count, and the header fields not set here stay zero.
    std::vector<BYTE> b(48, 0);
    b[0] = 0xFE;
    b[1] = 0xFF;
    Put32(b, 24, 1);
    const GUID& f = qvshare::FMTID_SummaryInformation;
    Put32(b, 28, f.Data1);
    b[32] = BYTE(f.Data2);
    b[33] = BYTE(f.Data2 >> 8);
    b[34] = BYTE(f.Data3);
    b[35] = BYTE(f.Data3 >> 8);
    // A GUID is stored with its first three parts low byte first and its last eight bytes in
    // order, so it fills bytes 28 to 43. The section offset at 44 is 48, directly behind the
    // header.
    std::copy(std::begin(f.Data4), std::end(f.Data4), b.begin() + 36);
    Put32(b, 44, 48);
    // The section begins with its size and its property count, then has an id and an offset for
    // each property, and the values follow. With five properties the first value lies at 8 + 8 * 5
    // = 48.
    std::vector<BYTE> section(8 + 8 * props.size(), 0);
    Put32(section, 4, DWORD(props.size()));
    for (size_t i = 0; i < props.size(); ++i) {
        Put32(section, 8 + 8 * i, props[i].first);
        // The offset is taken before the value is appended and counts from the start of the
        // section, not of the stream. In the code page 1252 sample below, the wide string starts
        // at 68 and is 14 bytes long; it ends at 82 and is padded to 84, where the next value
        // starts.
        Put32(section, 12 + 8 * i, DWORD(section.size()));
        section.insert(section.end(), props[i].second.begin(), props[i].second.end());
        while (section.size() % 4)
            section.push_back(0);
    }
    // The size can be filled in only now, since it covers the values and their padding.
    Put32(section, 0, DWORD(section.size()));
    b.insert(b.end(), section.begin(), section.end());
    return b;
}

// Builds a typed value: four bytes of type, then the bytes given. A count or padding that the type
// needs must be among those bytes, as in {5, 0, 0, 0} for a two-byte number. RawStream adds only
// the padding up to the next multiple of four.
std::vector<BYTE> Value(DWORD type, std::initializer_list<BYTE> rest)
{
    // Sized once: GCC 12 misreads an insert that grows a 4-byte vector at -O2.
    std::vector<BYTE> v(4 + rest.size(), 0);
    Put32(v, 0, type);
    std::copy(rest.begin(), rest.end(), v.begin() + 4);
    return v;
}

} // namespace

TEST(SummaryInfo, StreamsCarryEveryField)
{
    CXSummInfo info;
    FillEveryField(info);
    ASSERT_FALSE(info.GetThumbnailBytes().empty());

    CXSummInfo back;
    // The two sets are separate streams, and each load fills its own group of fields, so both are
    // needed before the objects can be compared.
    std::vector<BYTE> summary = info.SummaryStreamBytes(), doc = info.DocSummaryStreamBytes();
    ASSERT_TRUE(back.LoadSummaryStream(summary.data(), summary.size()));
    ASSERT_TRUE(back.LoadDocSummaryStream(doc.data(), doc.size()));
    ExpectSameFields(info, back);
    EXPECT_EQ(back.GetEditTime(), u"95");

    // Empty texts stay empty; a set that is read again replaces what it holds.
    CXSummInfo blank;
    std::vector<BYTE> blankBytes = blank.SummaryStreamBytes();
    // Only the summary stream is read again. The page count falls from 3 to 0 and the revision
    // from 12 to 1, the number a new object has.
    ASSERT_TRUE(back.LoadSummaryStream(blankBytes.data(), blankBytes.size()));
    EXPECT_EQ(back.GetNumPages(), 0u);
    EXPECT_EQ(back.GetRevNum(), u"1");
}

TEST(SummaryInfo, CompoundFileRoundTripAndOlefileReadsEveryField)
{
    TempDir dir;
    std::string path = dir.File("props.qvw");
    CXSummInfo info;
    FillEveryField(info);
    IStorage* root = CreateFile(path);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(info.WriteToStorage(root));
    // Commit and release come before the file is opened again, so what is read next comes from the
    // finished file and the exclusive lock is gone.
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();

    root = OpenFile(path);
    ASSERT_NE(root, nullptr);
    CXSummInfo back;
    EXPECT_TRUE(back.ReadFromStorage(root));
    root->Release();
    ExpectSameFields(info, back);

    // Our own round trip has been checked by this point; only the comparison with the outside
    // reader is left out.
    if (!HavePython("olefile"))
        GTEST_SKIP() << "python3-olefile missing: the outside reader was not asked";
    auto theirs = OlefileSummary(path);
    ASSERT_FALSE(theirs.empty()) << "python3-olefile could not read " << path;
    // The maps are compared whole, so a field that olefile finds and this table lacks fails too.
    // The code page is a signed 16-bit number: UTF-8 is 65001, and 65001 - 65536 = -535. The line
    // break in the comments is expected as a backslash and an n, because the dump gives one field
    // to a line.
    std::map<std::string, std::string> expected = {
        {"codepage", "-535"},
        {"title", Narrow(info.GetTitle())},
        {"subject", "Sales"},
        {"author", "Anna Author"},
        {"keywords", "alpha; beta"},
        {"comments", "Line one\\nline two"},
        {"template", "Normal.qvt"},
        {"last_saved_by", "Bob Editor"},
        {"revision_number", "12"},
        {"total_edit_time", std::to_string(95 * 60)}, // olefile gives seconds
        {"last_printed", "2023-01-02 03:04:05"},
        {"create_time", "2021-03-04 05:06:07"},
        {"last_saved_time", "2022-08-09 10:11:12"},
        {"num_pages", "3"},
        {"num_words", "456"},
        {"num_chars", "2345"},
        // olefile gives the clipboard data after the size: format tag, format and the metafile.
        {"thumbnail", std::to_string(info.GetThumbnailBytes().size() + 8)},
        {"creating_application", "Orvanta Write"},
        {"security", "2"},
        {"codepage_doc", "-535"},
        {"category", "Reports"},
        {"presentation_target", "On-screen Show (4:3)"},
        {"bytes", "34567"},
        {"lines", "78"},
        {"paragraphs", "21"},
        {"slides", "9"},
        {"notes", "4"},
        {"hidden_slides", "1"},
        {"mm_clips", "2"},
        {"manager", "Carla Manager"},
        {"company", Narrow(info.GetCompany())},
    };
    EXPECT_EQ(theirs, expected);
}

// LibreOffice writes the properties of a flat document into the Office 97-2003 file; ours reads
// them as olefile does.
TEST(SummaryInfo, ReadsWhatLibreOfficeWrites)
{
    if (!HaveSoffice())
        GTEST_SKIP() << "/usr/bin/soffice missing: LibreOffice-written files were not read";
    TempDir dir;
    const std::string ns =
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\"";
    // The names differ between the formats: the description is read back as the comments, the
    // initial creator as the author, the creator as the last author and the editing cycles as the
    // revision number.
    const std::string meta =
        "<office:meta><dc:title>Quarterly Report</dc:title><dc:subject>Sales \xc3\xa9t\xc3\xa9</dc:subject>"
        "<meta:keyword>alpha beta</meta:keyword><dc:description>Some comments</dc:description>"
        "<meta:initial-creator>Anna Author</meta:initial-creator><dc:creator>Bob Editor</dc:creator>"
        "<meta:creation-date>2021-03-04T05:06:07</meta:creation-date><dc:date>2022-08-09T10:11:12</dc:date>"
        "<meta:editing-cycles>7</meta:editing-cycles></office:meta>";
    struct Source {
        const char* name;
        const char* target;
        const char* mime;
        const char* body;
    } sources[] = {
        {"letter.fodt", "doc", "text", "<office:text><text:p>Hello</text:p></office:text>"},
        {"table.fods", "xls", "spreadsheet",
         "<office:spreadsheet><table:table table:name=\"S\"><table:table-row><table:table-cell "
         "office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row></table:table>"
         "</office:spreadsheet>"},
        {"deck.fodp", "ppt", "presentation",
         "<office:presentation><draw:page draw:name=\"One\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" "
         "svg:width=\"12cm\" svg:height=\"3cm\"><draw:text-box><text:p>Hello</text:p></draw:text-box></draw:frame>"
         "</draw:page></office:presentation>"},
    };
    // The three conversions run side by side, each with a profile of its own.
    std::string command = "cd '" + dir.path + "' && (";
    int n = 0;
    for (const Source& s : sources) {
        // The stream is a temporary that is closed at the end of this statement, so the source is
        // complete on disk before soffice starts.
        std::ofstream(dir.File(s.name)) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document " << ns
                                        << " office:mimetype=\"application/vnd.oasis.opendocument." << s.mime << "\">"
                                        << meta << "<office:body>" << s.body << "</office:body></office:document>\n";
        // An soffice started on a profile already in use hands its work to the running one, which
        // is why the parallel runs must not share a folder. The time limit keeps a hanging
        // conversion from holding up the wait below for ever.
        std::string profile = dir.File("profile" + std::to_string(++n));
        command += "HOME='" + profile + "' /usr/bin/timeout 300 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                   " --headless --convert-to " + s.target + " --outdir out " + s.name + " >/dev/null 2>&1 & ";
    }
    // The wait keeps the shell, and so RunCommand, from returning before the background jobs end.
    // Without arguments it gives status 0 whatever the jobs returned, so a conversion that failed
    // shows up only when OpenFile finds no file.
    command += "wait)";
    RunCommand(command);

    bool olefile = HavePython("olefile");
    for (const Source& s : sources) {
        // Takes the source name up to its dot and adds the target's ending: "letter.fodt" is
        // looked for as "out/letter.doc".
        std::string file = dir.File(std::string("out/") + std::string(s.name).substr(0, std::string(s.name).find('.')) +
                                    "." + s.target);
        SCOPED_TRACE(file);
        IStorage* root = OpenFile(file);
        ASSERT_NE(root, nullptr);
        CXSummInfo info;
        info.SetCompany(u"kept"); // LibreOffice keeps the company elsewhere: a set without it leaves the field
        EXPECT_TRUE(info.ReadFromStorage(root));
        root->Release();
        EXPECT_EQ(info.GetTitle(), u"Quarterly Report");
        EXPECT_EQ(info.GetSubject(), u"Sales \u00e9t\u00e9");
        EXPECT_EQ(info.GetAuthor(), u"Anna Author");
        EXPECT_EQ(info.GetKeywords(), u"alpha beta");
        EXPECT_EQ(info.GetComments(), u"Some comments");
        EXPECT_EQ(info.GetLastAuthor(), u"Bob Editor");
        EXPECT_EQ(info.GetRevNum(), u"7");
        // The dates in the source carry no time zone, and the same clock figures are expected back
        // as UTC.
        EXPECT_TRUE(SameTime(info.GetCreateTime(), Utc(2021, 3, 4, 5, 6, 7)));
        EXPECT_TRUE(SameTime(info.GetSaveTime(), Utc(2022, 8, 9, 10, 11, 12)));
        EXPECT_EQ(info.GetCompany(), u"kept");
        // Without olefile the checks above still ran for this file; only the comparison is passed
        // over.
        if (!olefile)
            continue;
        // Every field olefile finds, ours finds with the same value.
        auto theirs = OlefileSummary(file);
        ASSERT_FALSE(theirs.empty());
        // A field missing from the dump reads as an empty string through operator[], so it fails
        // unless ours is empty too.
        EXPECT_EQ(theirs["title"], Narrow(info.GetTitle()));
        EXPECT_EQ(theirs["subject"], Narrow(info.GetSubject()));
        EXPECT_EQ(theirs["author"], Narrow(info.GetAuthor()));
        EXPECT_EQ(theirs["keywords"], Narrow(info.GetKeywords()));
        EXPECT_EQ(theirs["comments"], Narrow(info.GetComments()));
        EXPECT_EQ(theirs["last_saved_by"], Narrow(info.GetLastAuthor()));
        EXPECT_EQ(theirs["revision_number"], Narrow(info.GetRevNum()));
        EXPECT_EQ(theirs["create_time"], UtcText(info.GetCreateTime()));
        EXPECT_EQ(theirs["last_saved_time"], UtcText(info.GetSaveTime()));
        // Asked with count, so a file without a preview is accepted. The 8 bytes are the format
        // tag and the format, which olefile counts and GetThumbnailBytes does not.
        if (theirs.count("thumbnail") != 0) {
            EXPECT_EQ(theirs["thumbnail"], std::to_string(info.GetThumbnailBytes().size() + 8));
        }
    }
}

TEST(PropertySet, ReadsOtherCodePagesAndWideStrings)
{
    // Code page 1252 with a Latin-1 letter, a wide string, a VT_I2 count, a type ours skips.
    std::vector<BYTE> cp1252 = RawStream({
        {1, Value(QV_VT_I2, {0xE4, 0x04, 0, 0})},
        {2, Value(QV_VT_LPSTR, {4, 0, 0, 0, 'C', 0xE9, 'a', 0})},
        {3, Value(QV_VT_LPWSTR, {3, 0, 0, 0, 0x42, 0, 0xE5, 0x65, 0, 0})},
        {14, Value(QV_VT_I2, {5, 0, 0, 0})},
        {17, Value(65, {4, 0, 0, 0, 1, 2, 3, 4})}, // a blob: not a thumbnail
    });
    // The bytes E4 04 are 0x04E4, which is 1252, and 0xE9 is é in that code page. The narrow
    // string's count of 4 is in bytes and the wide string's count of 3 in characters; both include
    // the closing null.
    CXSummInfo info;
    ASSERT_TRUE(info.LoadSummaryStream(cp1252.data(), cp1252.size()));
    EXPECT_EQ(info.GetTitle(), u"C\u00e9a");
    EXPECT_EQ(info.GetSubject(), u"B\u65e5");
    // The count came as a two-byte number in four bytes of space, and must be read as 5 all the
    // same.
    EXPECT_EQ(info.GetNumPages(), 5u);
    EXPECT_TRUE(info.GetThumbnailBytes().empty());

    // Code page 1200: narrow strings are UTF-16.
    std::vector<BYTE> utf16 = RawStream({
        {1, Value(QV_VT_I2, {0xB0, 0x04, 0, 0})},
        {2, Value(QV_VT_LPSTR, {6, 0, 0, 0, 'O', 0, 'K', 0, 0, 0})},
    });
    // B0 04 is 0x04B0, or 1200. The count stays in bytes even though the text is UTF-16: O, K and
    // the null take two bytes each, which makes 6.
    ASSERT_TRUE(info.LoadSummaryStream(utf16.data(), utf16.size()));
    EXPECT_EQ(info.GetTitle(), u"OK");

    // A section of another set is not summary information.
    CXSummInfo other;
    std::vector<BYTE> doc = other.DocSummaryStreamBytes();
    // The stream is sound but its section has the format id of the document summary, so the load
    // must fail and leave the title read before.
    EXPECT_FALSE(info.LoadSummaryStream(doc.data(), doc.size()));
    EXPECT_EQ(info.GetTitle(), u"OK");
}

TEST(PropertySet, DamagedStreamsAreRefusedWithTheirPlace)
{
    CXSummInfo source;
    source.SetTitle(u"Title");
    // One summary section; its entries sorted by id: 1 (code page) at 56, 2 (title) at 64,
    // then the values: the code page at 48+88, the title's type and count after it...
    std::vector<BYTE> good = source.SummaryStreamBytes();
    // Finds where a property's value starts in the stream. The section begins at 48, so its
    // property count is at 52 and its entries start at 56, eight bytes each. Reading the low two
    // bytes of a number is enough for a stream this small. The result is 48 plus the entry's
    // offset, and 0 means not found, as no value can lie there.
    auto valueAt = [&](DWORD id) {
        DWORD count = DWORD(good[52]) | DWORD(good[53]) << 8;
        for (DWORD i = 0; i < count; ++i) {
            size_t entry = 56 + 8 * i;
            DWORD pid = DWORD(good[entry]) | DWORD(good[entry + 1]) << 8;
            if (pid == id)
                return 48 + (DWORD(good[entry + 4]) | DWORD(good[entry + 5]) << 8);
        }
        return DWORD(0);
    };
    // The untouched stream must be readable first; otherwise the refusals below could have a cause
    // other than the damage done to it.
    ASSERT_TRUE(qvshare::ReadPropertySetStream(good).error.empty());
    DWORD title = valueAt(2);
    ASSERT_NE(title, 0u);

    // Each case does a single piece of damage and names a part of the message it must bring.
    // Offset 68 is the second entry's offset field, since that entry starts at 64, and title + 4
    // is the string's count behind its type. Cutting at title + 10 leaves two bytes of text, but
    // the section's size is checked first, so the message is the one about a claim too large.
    struct Case {
        const char* what;
        size_t at; // where the value goes; SIZE_MAX: cut the stream to `value` bytes
        DWORD value;
        const char* error;
    } cases[] = {
        {"cut in the header", SIZE_MAX, 20, "header cut short"},
        {"wrong byte order", 0, 0xFFFFFEFF, "byte order"},
        {"no sections", 24, 0, "section count"},
        {"too many sections", 24, 100000, "section count"},
        {"section outside", 44, 0xFFFFFF00, "outside the stream"},
        {"section longer than the stream", 48, 0x7FFFFFFF, "claims"},
        {"too many properties", 52, 0x10000000, "properties"},
        {"property outside its section", 68, 0xFFFF, "outside its section"},
        {"string longer than its section", title + 4, 0x7FFFFFF0, "runs past"},
        {"cut in a string", SIZE_MAX, title + 10, "claims"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so damage does not add up.
        std::vector<BYTE> bad = good;
        if (c.at == SIZE_MAX)
            bad.resize(c.value);
        else
            Put32(bad, c.at, c.value);
        auto result = qvshare::ReadPropertySetStream(bad);
        // Looks for a phrase within the message, so rewording the reader's errors can break this
        // test.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_TRUE(result.sections.empty());
        CXSummInfo info;
        // Set beforehand to show that a refused stream leaves the object as it was and does not
        // clear it.
        info.SetTitle(u"kept");
        EXPECT_FALSE(info.LoadSummaryStream(bad.data(), bad.size()));
        EXPECT_EQ(info.GetTitle(), u"kept");
    }

    // Wide strings and clipboard data that run past their section.
    for (const auto& bad : {RawStream({{3, Value(QV_VT_LPWSTR, {0xFF, 0xFF, 0, 0, 'A', 0})}}),
                            RawStream({{17, Value(QV_VT_CF, {0x00, 0x10, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})}}),
                            RawStream({{17, Value(QV_VT_CF, {6, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0})}})}) {
        // The first sample claims 0xFFFF characters and has one. The second claims 0x1000 bytes of
        // clipboard data and has four. The third claims 6 bytes, which hold the four-byte format
        // tag and only half of the format after it.
        auto result = qvshare::ReadPropertySetStream(bad);
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(SummaryInfo, DamagedSetInStorageChangesNothing)
{
    TempDir dir;
    std::string path = dir.File("damaged.qvw");
    CXSummInfo writer;
    writer.SetTitle(u"New title");
    writer.SetCompany(u"New company");
    IStorage* root = CreateFile(path);
    ASSERT_NE(root, nullptr);
    // The stream names begin with the character 5. The literal is split because a hex escape takes
    // every hex digit that follows: joined to "DocumentSummaryInformation" it would swallow the D
    // and become character 0x5D.
    PutStream(root, u"\x0005" u"SummaryInformation", writer.SummaryStreamBytes());
    std::vector<BYTE> doc = writer.DocSummaryStreamBytes();
    doc.resize(doc.size() / 2); // cut in half
    PutStream(root, u"\x0005" u"DocumentSummaryInformation", doc);
    root->Commit(STGC_DEFAULT);

    CXSummInfo info;
    info.SetTitle(u"Old title");
    info.SetCompany(u"Old company");
    // The summary stream is sound, yet its new title must not arrive either: one damaged set makes
    // the whole read fail before any field changes.
    EXPECT_FALSE(info.ReadFromStorage(root));
    EXPECT_EQ(info.GetTitle(), u"Old title");
    EXPECT_EQ(info.GetCompany(), u"Old company");

    // Without the damaged set, the summary reads and the missing set leaves its fields.
    ASSERT_EQ(root->DestroyElement(u"\x0005" u"DocumentSummaryInformation"), S_OK);
    // A set that is absent is no error, unlike a damaged one. The title now comes from the file
    // and the company keeps its old value.
    EXPECT_TRUE(info.ReadFromStorage(root));
    EXPECT_EQ(info.GetTitle(), u"New title");
    EXPECT_EQ(info.GetCompany(), u"Old company");
    root->Release();

    EXPECT_FALSE(info.ReadFromStorage(nullptr));
    EXPECT_FALSE(info.WriteToStorage(nullptr));
}

TEST(SummaryInfo, RevisionsStatisticsAndDates)
{
    CXSummInfo info;
    // Only a plain whole number that fits is counted up, as 9 to 10. Empty text, "1.4", a word and
    // a number too large for 32 bits start again at 1.
    struct {
        const char16_t* before;
        const char16_t* after;
    } revisions[] = {{u"1", u"2"}, {u"9", u"10"}, {u"", u"1"}, {u"1.4", u"1"}, {u"draft", u"1"}, {u"99999999999", u"1"}};
    for (const auto& r : revisions) {
        info.SetRevNum(r.before);
        info.IncrRevNum();
        EXPECT_EQ(info.GetRevNum(), r.after) << qvwin::ToUtf8(r.before);
    }

    // Text counts always; presentation counts only when there are any.
    info.SetNumPages(2);
    info.SetNumWords(10);
    // Starts the walk from the first line. It has to be called again before a second walk, as is
    // done below after the slide count is set.
    info.InitStatistic();
    std::vector<std::pair<CString, CString>> lines;
    CString name, value;
    while (info.GetNextStat(name, value))
        lines.emplace_back(name, value);
    EXPECT_TRUE(info.StatDone());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].first, u"Pages:");
    EXPECT_EQ(lines[0].second, u"2");
    EXPECT_EQ(lines[3].first, u"Words:");
    info.SetNumSlides(4);
    info.InitStatistic();
    int count = 0;
    while (info.GetNextStat(name, value))
        ++count;
    // The six text lines come whether or not they are zero; the slide count of 4 adds a seventh,
    // and the other presentation counts are still zero and add none. The call that ends the loop
    // leaves name and value alone, so they still hold the last line.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(name, u"Slides:");
    EXPECT_EQ(value, u"4");

    // Dates: none gives no text; a recorded one is now and shows as text.
    EXPECT_TRUE(info.GetCreateDate().IsEmpty());
    FILETIME before{};
    ::GetSystemTimeAsFileTime(&before);
    info.RecordCreateDate();
    FILETIME created = info.GetCreateTime();
    // The two readings of the clock may be equal, so the recorded time need only be no earlier
    // than the one taken before it.
    EXPECT_GE(::CompareFileTime(&created, &before), 0);
    EXPECT_FALSE(info.GetCreateDate().IsEmpty());
    EXPECT_EQ(CXSummInfo::FormatDate(FILETIME{}), u"");

    // Edit time: counting starts and adds whole minutes only.
    info.SetEditMinutes(5);
    info.StartEditTimeCount();
    // Counting began a moment ago, so less than a minute has passed and the 5 minutes must stay as
    // they are.
    info.AddCountToEditTime();
    EXPECT_EQ(info.GetEditTime(), u"5");
}

namespace {

// The string is allocated here, so the caller has to clear the variant after use. Those made by
// Simple below hold plain values and need no clearing.
VARIANT Text(const char16_t* s)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocString(s);
    return v;
}

// Sets the type and lets fill write the matching member of the union. The two must agree, because
// nothing checks that the member belongs to vt.
template <class Fill>
VARIANT Simple(VARTYPE vt, Fill fill)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = vt;
    fill(v);
    return v;
}
VARIANT Int(LONG n) { return Simple(VT_I4, [&](VARIANT& v) { v.lVal = n; }); }
VARIANT Real(DOUBLE d) { return Simple(VT_R8, [&](VARIANT& v) { v.dblVal = d; }); }
VARIANT Date(DATE d) { return Simple(VT_DATE, [&](VARIANT& v) { v.date = d; }); }
// VARIANT_TRUE is -1, not 1, so the constant is used in place of a C++ bool.
VARIANT Yes() { return Simple(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }); }

// The custom property as "type:value" text, "" when absent.
std::string Custom(const CXSummInfo& info, const char16_t* name)
{
    VARIANT v;
    if (!info.GetCustomProperty(name, &v))
        return "";
    std::string s;
    switch (v.vt) {
    case VT_BSTR: s = "text:" + Narrow(CString(v.bstrVal)); break;
    case VT_I4: s = "int:" + std::to_string(v.lVal); break;
    // to_string always prints six decimals, so 12.5 reads "real:12.500000" in the checks.
    case VT_R8: s = "real:" + std::to_string(v.dblVal); break;
    case VT_BOOL: s = std::string("bool:") + (v.boolVal ? "yes" : "no"); break;
    // Goes from DATE to SYSTEMTIME to FILETIME just to reuse UtcText. No time zone is applied on
    // the way, so the clock figures stay as stored.
    case VT_DATE: {
        SYSTEMTIME st{};
        ::VariantTimeToSystemTime(v.date, &st);
        FILETIME ft{};
        ::SystemTimeToFileTime(&st, &ft);
        s = "date:" + UtcText(ft);
        break;
    }
    default: s = "other";
    }
    ::VariantClear(&v);
    return s;
}

void FillCustom(CXSummInfo& info)
{
    VARIANT text = Text(u"Apollo \u00e9t\u00e9"), number = Int(-42),
            real = Real(12.5),
            yes = Yes();
    // A DATE counts days from 30 December 1899 with the time as a fraction. The leap day 29
    // February 2024 at 13:30 is 45351.5625, as 13.5 / 24 = 0.5625.
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 2;
    st.wDay = 29;
    st.wHour = 13;
    st.wMinute = 30;
    DATE when = 0;
    ::SystemTimeToVariantTime(&st, &when);
    VARIANT date = Date(when);
    EXPECT_TRUE(info.SetCustomProperty(u"Project", text));
    EXPECT_TRUE(info.SetCustomProperty(u"Count", number));
    EXPECT_TRUE(info.SetCustomProperty(u"Budget", real));
    EXPECT_TRUE(info.SetCustomProperty(u"Checked", yes));
    // The name itself has a letter outside Latin-1, so the names must survive the file as well as
    // the values.
    EXPECT_TRUE(info.SetCustomProperty(u"Due \u65e5", date));
    ::VariantClear(&text);
}

} // namespace

TEST(SummaryInfo, CustomPropertiesByNameThroughTheCompoundFile)
{
    CXSummInfo info;
    FillCustom(info);
    ASSERT_EQ(info.GetCustomCount(), 5);
    EXPECT_EQ(Custom(info, u"project"), "text:Apollo \xc3\xa9t\xc3\xa9"); // any letter case
    EXPECT_EQ(Custom(info, u"Due \u65e5"), "date:2024-02-29 13:30:00");

    // The same name in another case replaces the value and takes the new spelling.
    VARIANT other = Text(u"Gemini");
    EXPECT_TRUE(info.SetCustomProperty(u"PROJECT", other));
    ::VariantClear(&other);
    EXPECT_EQ(info.GetCustomCount(), 5);
    // The replaced property keeps its place at index 0. Index 5 is one past the last and gives an
    // empty name, not an error.
    EXPECT_EQ(info.GetCustomName(0), u"PROJECT");
    EXPECT_EQ(info.GetCustomName(5), u"");

    // What cannot be a property is refused and changes nothing.
    VARIANT unknown;
    ::VariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    // About 548 years before the end of 1899, so near 1352. That is a valid DATE, but it lies
    // before 1601, where FILETIME begins.
    VARIANT ancient = Date(-200000.0);
    VARIANT number = Int(1);
    EXPECT_FALSE(info.SetCustomProperty(u"Bad", unknown));
    EXPECT_FALSE(info.SetCustomProperty(u"Bad", ancient));
    EXPECT_FALSE(info.SetCustomProperty(u"", number));
    EXPECT_FALSE(info.SetCustomProperty(nullptr, number));
    EXPECT_EQ(info.GetCustomCount(), 5);
    EXPECT_EQ(Custom(info, u"Bad"), "");
    // Removing a name that is not there reports false. It also confirms that none of the refused
    // calls left a property behind.
    EXPECT_FALSE(info.RemoveCustomProperty(u"Bad"));

    TempDir dir;
    std::string path = dir.File("custom.qvw");
    IStorage* root = CreateFile(path);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(info.WriteToStorage(root));
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
    root = OpenFile(path);
    ASSERT_NE(root, nullptr);
    CXSummInfo back;
    EXPECT_TRUE(back.ReadFromStorage(root));
    root->Release();
    ASSERT_EQ(back.GetCustomCount(), 5);
    // The order and the spelling of the names must survive the file, with PROJECT still first; the
    // lookups below then use other letter cases.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.GetCustomName(i), info.GetCustomName(i));
    EXPECT_EQ(Custom(back, u"Project"), "text:Gemini");
    EXPECT_EQ(Custom(back, u"count"), "int:-42");
    EXPECT_EQ(Custom(back, u"Budget"), "real:12.500000");
    EXPECT_EQ(Custom(back, u"Checked"), "bool:yes");
    EXPECT_EQ(Custom(back, u"due \u65e5"), "date:2024-02-29 13:30:00");

    // A document-summary set without the section holds no custom properties; none written
    // means one section only.
    EXPECT_TRUE(back.RemoveCustomProperty(u"checked"));
    EXPECT_EQ(back.GetCustomCount(), 4);
    CXSummInfo plain;
    std::vector<BYTE> bytes = plain.DocSummaryStreamBytes();
    EXPECT_EQ(qvshare::ReadPropertySetStream(bytes).sections.size(), 1u);
    ASSERT_TRUE(back.LoadDocSummaryStream(bytes.data(), bytes.size()));
    // The stream was present but had no custom section, so the four remaining properties are
    // dropped. This differs from a stream that is missing altogether, which leaves the
    // document-summary fields alone.
    EXPECT_EQ(back.GetCustomCount(), 0);
}

TEST(PropertySet, DictionaryNamesInEveryCodePageAndDamagedOnesRefused)
{
    // UTF-16 names are padded to four bytes; narrow names are not.
    auto dictionary = [](std::initializer_list<BYTE> bytes) { return std::vector<BYTE>(bytes); };
    std::vector<BYTE> wide = RawStream({
        {1, Value(QV_VT_I2, {0xB0, 0x04, 0, 0})},
        {0, dictionary({2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xEB, 0, 'o', 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
                        'A', 0, 0, 0})},
        {2, Value(QV_VT_I4, {7, 0, 0, 0})},
        {3, Value(QV_VT_R8, {0, 0, 0, 0, 0, 0, 0x04, 0x40})},
    });
    // The dictionary is property 0 and has no type in front. It holds a count of 2, then an id, a
    // length and a name for each. Here lengths are in characters with the null: the first name has
    // 3, or 6 bytes, and two bytes of padding bring the next id to a multiple of four. The second
    // has 2 characters, or 4 bytes, and needs none.
    auto read = qvshare::ReadPropertySetStream(wide);
    ASSERT_TRUE(read.error.empty()) << read.error;
    ASSERT_EQ(read.sections.size(), 1u);
    EXPECT_EQ(read.sections[0].names[2], u"\u00ebo");
    EXPECT_EQ(read.sections[0].names[3], u"A");
    // The eight bytes, low byte first, are 0x4004000000000000, which is 2.5 as a double.
    EXPECT_EQ(read.sections[0].props[3].real, 2.5);

    std::vector<BYTE> narrow = RawStream({
        {1, Value(QV_VT_I2, {0xE4, 0x04, 0, 0})},
        {0, dictionary({2, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 'Z', 'o', 0xEB, 0, 3, 0, 0, 0, 2, 0, 0, 0, 'B', 0})},
    });
    // In code page 1252 the lengths are in bytes: 4 for "Zoë" and 2 for "B", nulls included. Ids 2
    // and 3 have no values in this stream, and their names must be read nevertheless.
    read = qvshare::ReadPropertySetStream(narrow);
    ASSERT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.sections[0].names[2], u"Zo\u00eb");
    EXPECT_EQ(read.sections[0].names[3], u"B");

    // The first dictionary claims 0x10000000 entries and ends right after its count. The second
    // has one entry whose name claims 0xFFFF bytes where two follow. Both must fail with a message
    // that speaks of the dictionary.
    for (const auto& bad : {RawStream({{0, dictionary({0, 0, 0, 0x10})}}),
                            RawStream({{0, dictionary({1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'A', 0})}})}) {
        auto result = qvshare::ReadPropertySetStream(bad);
        EXPECT_NE(result.error.find("dictionary"), std::string::npos) << result.error;
        EXPECT_TRUE(result.sections.empty());
    }
}

// LibreOffice writes a document's user-defined properties into the .doc's second section and
// reads them back from a stream that ours rewrote.
TEST(SummaryInfo, CustomPropertiesBothWaysWithLibreOffice)
{
    if (!HaveSoffice())
        GTEST_SKIP() << "/usr/bin/soffice missing: custom properties were not proved with LibreOffice";
    TempDir dir;
    std::ofstream(dir.File("custom.fodt"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:meta>"
           "<meta:user-defined meta:name=\"Project\" meta:value-type=\"string\">Apollo \xc3\xa9t\xc3\xa9</meta:user-defined>"
           "<meta:user-defined meta:name=\"Budget\" meta:value-type=\"float\">12.5</meta:user-defined>"
           "<meta:user-defined meta:name=\"Checked\" meta:value-type=\"boolean\">true</meta:user-defined>"
           "<meta:user-defined meta:name=\"Due\" meta:value-type=\"date\">2024-02-29T13:30:00</meta:user-defined>"
           "</office:meta><office:body><office:text><text:p>Hello</text:p></office:text></office:body>"
           "</office:document>\n";
    // Both conversions use one profile, which works because they run one after the other. The
    // command's status is not looked at: a failure shows when the .doc cannot be opened or the
    // text read back is empty.
    auto convert = [&](const char* source, const char* target, const char* outdir) {
        std::string profile = dir.File("profile");
        RunCommand("cd '" + dir.path + "' && HOME='" + profile + "' /usr/bin/timeout 300 /usr/bin/soffice -env:UserInstallation=file://" +
                   profile + " --headless --convert-to " + target + " --outdir " + outdir + " " + source +
                   " >/dev/null 2>&1");
    };
    convert("custom.fodt", "doc", "out");
    std::string doc = dir.File("out/custom.doc");
    IStorage* root = OpenFile(doc);
    ASSERT_NE(root, nullptr);
    CXSummInfo info;
    EXPECT_TRUE(info.ReadFromStorage(root));
    root->Release();
    EXPECT_EQ(Custom(info, u"Project"), "text:Apollo \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(Custom(info, u"Budget"), "real:12.500000");
    EXPECT_EQ(Custom(info, u"Checked"), "bool:yes");
    // The first 15 characters are "date:" and the ten of the date, so the time of day is not
    // compared.
    EXPECT_EQ(Custom(info, u"Due").substr(0, 15), "date:2024-02-29");

    // Ours rewrites the set with one value changed and one added; LibreOffice reads both.
    VARIANT text = Text(u"Gemini \u65e5"), number = Int(7);
    // Replaces the value of "Project" and takes over the lower-case spelling, which is why the
    // search in the XML below asks for "project".
    EXPECT_TRUE(info.SetCustomProperty(u"project", text));
    EXPECT_TRUE(info.SetCustomProperty(u"Phase", number));
    ::VariantClear(&text);
    std::u16string wide = Wide(doc);
    root = nullptr;
    // OpenFile would give a storage for reading only, so the existing .doc is opened here for
    // reading and writing. It is committed and released before LibreOffice reads it.
    ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
    ASSERT_TRUE(info.WriteToStorage(root));
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
    // Goes to a folder of its own, because the result has the same file name as the source written
    // at the start.
    convert("out/custom.doc", "fodt", "back");
    std::ifstream in(dir.File("back/custom.fodt"));
    // The extra parentheses keep this from being parsed as a function declaration. If the file
    // does not exist, the text is empty and the check below reports it.
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(xml.empty()) << "LibreOffice did not read the rewritten file";
    EXPECT_NE(xml.find("meta:name=\"project\" meta:value-type=\"string\">Gemini \xe6\x97\xa5<"), std::string::npos) << xml;
    // The property was stored as an integer, but OpenDocument has no integer type for user-defined
    // fields, so it is expected back as a float. Budget and Checked were not touched and must have
    // survived the rewrite.
    EXPECT_NE(xml.find("meta:name=\"Phase\" meta:value-type=\"float\">7<"), std::string::npos) << xml;
    EXPECT_NE(xml.find("meta:name=\"Budget\" meta:value-type=\"float\">12.5<"), std::string::npos) << xml;
    EXPECT_NE(xml.find("meta:name=\"Checked\" meta:value-type=\"boolean\">true<"), std::string::npos) << xml;
}
