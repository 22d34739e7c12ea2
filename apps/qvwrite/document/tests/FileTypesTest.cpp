// Opening and saving by file type: detection, the text forms, backups, plain save of read-only
// and locked files, auto-save, and saves that fail part way.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"
#include "support/qvshare/summary/SummInfo.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/ScopedLocale.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::u16string> g_shown;
int g_answer = IDOK;

int RecordShown(LPCWSTR text, UINT, UINT)
{
    g_shown.emplace_back(text ? text : u"");
    return g_answer;
}

std::string Slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

using qvtest::ScopedLocale;

class FileTypes : public qvwtest::WriteTest {
protected:
    ScopedLocale utf8Locale{"en_US.UTF-8"};
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    void SetUp() override
    {
        WriteTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("qv_wfiletypes_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        qvmfc::SetMessageBoxHook(RecordShown);
        g_shown.clear();
        g_answer = IDOK;
        CWDocument::ResetAutoSaveMarkerForTesting();
        CWDocument::FailNthTextWriteForTesting(0);
    }
    void TearDown() override
    {
        CWDocument::FailNthTextWriteForTesting(0);
        qvmfc::SetMessageBoxHook(nullptr);
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }
    std::u16string Path(const std::string& name) const { return qvwin::FromLinuxPath((dir / name).string()); }
    static Doc New(const std::u16string& text = {})
    {
        Doc doc(new CWDocument);
        doc->OnNewDocument();
        doc->recordUndo = 0;
        if (!text.empty())
            doc->GetMainBody()->InsertText(0, text.c_str(), nullptr, FALSE);
        doc->recordUndo = 1;
        return doc;
    }
    static std::u16string Text(CWDocument& doc)
    {
        CTextBody* body = doc.GetMainBody();
        return body->GetTextRange(0, std::max(0, body->GetTextLength() - 3));
    }
    bool Shown(const std::u16string& part) const
    {
        return std::any_of(g_shown.begin(), g_shown.end(),
                           [&](const std::u16string& s) { return s.find(part) != std::u16string::npos; });
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(FileTypes, DetectionByNameAndContent)
{
    Spit(dir / "a.DocX ", "PK");
    Spit(dir / "u.txt", std::string("\xFF\xFE" "a\0", 4));
    Spit(dir / "plain.txt", "a");
    Spit(dir / "empty.qzw", "");
    Spit(dir / "x.xyz", "not a known format");
    Spit(dir / "d.lex", "a");
    Doc native = New(u"native");
    ASSERT_TRUE(native->OnSaveDocument(Path("native.doc").c_str()));
    struct Case {
        const char* name;
        INT type;
    } cases[] = {
        {"a.DocX ", 350}, {"u.txt", 2},          {"plain.txt", 1}, {"empty.qzw", 20004},
        {"x.xyz", 213},   {"native.doc", 200},   {"d.lex", 205},   {"missing.txt", 20001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CWDocument::DetectFileType(Path(c.name).c_str()), c.type);
    }
    // A file another program holds without sharing is locked.
    HANDLE held = CreateFileW(Path("plain.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CWDocument::DetectFileType(Path("plain.txt").c_str()), 20002);
    // ... and is not opened: an empty document could be saved over it.
    Doc doc = New(u"mine");
    EXPECT_FALSE(doc->OnOpenDocument(Path("plain.txt").c_str()));
    EXPECT_TRUE(Shown(u"#14722"));
    CloseHandle(held);
}

TEST_F(FileTypes, AnEmptyNativeFileIsANewDocumentOfThatName)
{
    Spit(dir / "report.qzw", "");
    Doc doc = New();
    ASSERT_TRUE(doc->OnOpenDocument(Path("report.qzw").c_str()));
    EXPECT_EQ(doc->typeKnown, 1);
    EXPECT_EQ(doc->typeCode, 200);
    EXPECT_EQ(std::u16string(doc->GetTitle().GetString()), u"report.qzw");
    EXPECT_TRUE(Text(*doc).empty());
}

TEST_F(FileTypes, TextFilesOpenInEveryForm)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
        INT type;
    } cases[] = {
        // Not UTF-8, so ANSI (1252): CR LF and lone LF end paragraphs, 26 goes, byte 1 is a space.
        {"a.txt", "caf\xE9\r\nline\nend\x1A\x01x", u"caf\u00e9\rline\rend x", 1},
        // UTF-8 as the system writes it, with and without its mark (which is not text).
        {"8.txt", "caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC\nend\x01x", u"caf\u00e9 na\u00efve \u20AC\rend x", 1},
        {"m.txt", "\xEF\xBB\xBFZo\xC3\xAB\r\n", u"Zo\u00eb\r", 1},
        // UTF-16 in either byte order: the mark is not text.
        {"u.txt", std::string("\xFF\xFE" "a\0\r\0\n\0\x3B\x4E", 10), u"a\r\u4E3B", 2},
        {"b.txt", std::string("\xFE\xFF" "\0a\0\r\0\n\x4E\x3B", 10), u"a\r\u4E3B", 2},
        // DOS (437): only CR LF pairs become CR.
        {"d.asc", "\x81\r\nx\ny", u"\u00fc\rx\ny", 206},
        {"q.qzt", "q", u"q", 204},
        {"l.lex", std::string("lex\x1A\0\0\0", 7), u"lex", 205},
        // Straight quotes stay straight whatever the typing aid says: it is the keyboard's.
        {"quotes.txt", "say \"hi\" 'now'", u"say \"hi\" 'now'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spit(dir / c.name, c.bytes);
        Doc doc = New(u"old");
        CWOptions::Get().m_bUseSmartQuotes = 1;
        ASSERT_TRUE(doc->OnOpenDocument(Path(c.name).c_str()));
        EXPECT_EQ(CWOptions::Get().m_bUseSmartQuotes, 1) << "the user's option stays";
        EXPECT_EQ(doc->typeCode, c.type);
        EXPECT_EQ(Text(*doc), c.text);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(std::u16string(doc->GetPathName().GetString()), Path(c.name));
    }
}

TEST_F(FileTypes, TextSavesByTypeAndReadsBack)
{
    struct Case {
        const char* name;
        INT type;
        std::string bytes;
    } cases[] = {
        // A new text file is written as the system writes text: UTF-8 here.
        {"a.txt", 1, "caf\xC3\xA9\r\n\xE2\x82\xAC\xE4\xB8\xBB"},
        {"u.txt", 2, std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\r\0\n\0\xAC\x20\x3B\x4E", 18)},
        {"l.lex", 205, std::string("caf\xE9\r\n\x80?\x1A\0\0\0", 12)},
        {"d.asc", 206, "caf\x82\r\n??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = New(u"caf\u00e9\r\u20AC\u4E3B");
        doc->typeCode = c.type;
        ASSERT_TRUE(doc->OnSaveDocument(Path(c.name).c_str()));
        EXPECT_EQ(Slurp(dir / c.name), c.bytes);
        EXPECT_FALSE(doc->IsModified());
        Doc back = New();
        ASSERT_TRUE(back->OnOpenDocument(Path(c.name).c_str()));
        if (c.type <= 2) {
            EXPECT_EQ(Text(*back), u"caf\u00e9\r\u20AC\u4E3B");
        }
    }
    // Under an 8-bit locale new text is ANSI: cp1252 has the euro sign, the CJK character is lost.
    ScopedLocale latin("de_DE.ISO-8859-1");
    Doc doc = New(u"caf\u00e9\r\u20AC\u4E3B");
    doc->typeCode = 1;
    ASSERT_TRUE(doc->OnSaveDocument(Path("latin.txt").c_str()));
    EXPECT_EQ(Slurp(dir / "latin.txt"), "caf\xE9\r\n\x80?");
}

TEST_F(FileTypes, TextIsSavedInTheEncodingItWasRead)
{
    // Each read, given a line, and saved again: the same bytes in the same encoding, the mark
    // included. A valid UTF-8 file read under an 8-bit locale is that locale's text.
    struct Case {
        const char* name;
        const char* lang;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"utf8.txt", "en_US.UTF-8", "Zo\xC3\xAB, K\xC3\xB6ln \xE2\x82\xAC\r\n", u"Zo\u00eb, K\u00f6ln \u20AC"},
        {"bom.txt", "en_US.UTF-8", "\xEF\xBB\xBFZo\xC3\xAB\r\n", u"Zo\u00eb"},
        {"latin1.txt", "en_US.UTF-8", "Zo\xEB, K\xF6ln\r\n", u"Zo\u00eb, K\u00f6ln"},
        {"invalid.txt", "en_US.UTF-8", "ok \xC3\xA9 cut \xC3\r\n", u"ok \u00c3\u00a9 cut \u00c3"},
        {"le.txt", "en_US.UTF-8", std::string("\xFF\xFEZ\0\xEB\0\r\0\n\0", 10), u"Z\u00eb"},
        {"be.txt", "en_US.UTF-8", std::string("\xFE\xFF\0Z\0\xEB\0\r\0\n", 10), u"Z\u00eb"},
        {"8bit.txt", "de_DE.ISO-8859-1", "Zo\xC3\xAB\r\n", u"Zo\u00c3\u00ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLocale locale(c.lang);
        Spit(dir / c.name, c.bytes);
        Doc doc = New();
        ASSERT_TRUE(doc->OnOpenDocument(Path(c.name).c_str()));
        EXPECT_EQ(Text(*doc), c.text + u"\r");
        ASSERT_TRUE(doc->OnSaveDocument(Path(c.name).c_str()));
        EXPECT_EQ(Slurp(dir / c.name), c.bytes);
    }
}

TEST_F(FileTypes, AFailedTextSaveLeavesThePreviousFile)
{
    std::u16string big;
    for (int i = 0; i < 3000; ++i)
        big += u"paragraph of text\r";
    Doc doc = New(big);
    doc->typeCode = 1;
    Spit(dir / "keep.txt", "previous");
    bool saved = false;
    for (int n = 1; n < 100 && !saved; ++n) {
        SCOPED_TRACE(n);
        CWDocument::FailNthTextWriteForTesting(n);
        saved = doc->OnSaveDocument(Path("keep.txt").c_str()) != FALSE;
        if (!saved) {
            EXPECT_EQ(Slurp(dir / "keep.txt"), "previous");
        }
        // No temporary file stays behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    }
    EXPECT_TRUE(saved);
    EXPECT_GT(Slurp(dir / "keep.txt").size(), 50000u);
}

TEST_F(FileTypes, SaveByTypeKeepsTheDocumentsOwnTypeAndName)
{
    Doc doc = New(u"copy me");
    ASSERT_TRUE(doc->OnSaveDocument(Path("doc.qzw").c_str()));
    doc->SetPathName(Path("doc.qzw").c_str(), FALSE);
    doc->typeKnown = 1;
    doc->SetModifiedFlag(TRUE);
    // Filter index 5 is plain text: a copy; the document stays native and modified.
    EXPECT_TRUE(doc->InternalDoSaveByType(CString(Path("copy.txt").c_str()), 5, 1));
    EXPECT_EQ(Slurp(dir / "copy.txt"), "copy me");
    EXPECT_EQ(doc->typeCode, 200);
    EXPECT_EQ(doc->typeKnown, 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(std::u16string(doc->GetPathName().GetString()), Path("doc.qzw"));
    // Without keep the new type and name are the document's.
    EXPECT_TRUE(doc->InternalDoSaveByType(CString(Path("moved.txt").c_str()), 6, 0));
    EXPECT_EQ(doc->typeCode, 2);
    EXPECT_EQ(doc->typeKnown, 1);
    EXPECT_EQ(std::u16string(doc->GetPathName().GetString()), Path("moved.txt"));
    EXPECT_EQ(Slurp(dir / "moved.txt").substr(0, 2), "\xFF\xFE");
}

TEST_F(FileTypes, BackupsKeepThePreviousFile)
{
    Doc doc = New(u"first");
    doc->typeCode = 1;
    ASSERT_TRUE(doc->OnSaveDocument(Path("b.txt").c_str()));
    doc->SetPathName(Path("b.txt").c_str(), FALSE);
    CWOptions::Get().m_bMakeBackup = 1;
    doc->GetMainBody()->InsertText(0, u"second ", nullptr, FALSE);
    ASSERT_TRUE(doc->OnSaveDocument(Path("b.txt").c_str()));
    EXPECT_EQ(Slurp(dir / "b.qzk"), "first");
    EXPECT_EQ(Slurp(dir / "b.txt"), "second first");
}

TEST_F(FileTypes, PlainSaveOfReadOnlyAndLockedFilesAsksForANewName)
{
    Doc doc = New(u"text");
    doc->typeCode = 1;
    ASSERT_TRUE(doc->OnSaveDocument(Path("r.txt").c_str()));
    doc->SetPathName(Path("r.txt").c_str(), FALSE);
    doc->typeKnown = 1;
    doc->GetMainBody()->InsertText(0, u"new ", nullptr, FALSE);
    // A settled document saves in place.
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(Slurp(dir / "r.txt"), "new text");

    // Read-only: the message, then save-as (no dialog here: cancelled); the file stays.
    SetFileAttributesW(Path("r.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    doc->GetMainBody()->InsertText(0, u"x", nullptr, FALSE);
    doc->SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_TRUE(Shown(u"#19162"));
    EXPECT_EQ(Slurp(dir / "r.txt"), "new text");
    SetFileAttributesW(Path("r.txt").c_str(), FILE_ATTRIBUTE_NORMAL);

    // Held by another program without sharing.
    g_shown.clear();
    HANDLE held = CreateFileW(Path("r.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_TRUE(Shown(u"#19163"));
    CloseHandle(held);
    EXPECT_EQ(Slurp(dir / "r.txt"), "new text");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(FileTypes, AutoSaveAsksForUnsettledDocumentsAndSavesSettledOnes)
{
    // A new document: the question first; No leaves everything as it was.
    Doc fresh = New(u"draft");
    fresh->SetModifiedFlag(TRUE);
    g_answer = IDNO;
    EXPECT_EQ(fresh->OnAutoSave(), 1);
    EXPECT_TRUE(Shown(u"#14974"));
    EXPECT_TRUE(fresh->IsModified());
    EXPECT_TRUE(fresh->GetPathName().IsEmpty());
    EXPECT_EQ(fresh->autoSaving, 0);
    // Yes: the save dialog (cancelled here) and the name and type back as they were.
    g_answer = IDYES;
    fresh->typeCode = 1;
    EXPECT_EQ(fresh->OnAutoSave(), 1);
    EXPECT_EQ(fresh->typeCode, 1);
    EXPECT_TRUE(fresh->GetPathName().IsEmpty());

    // A settled document saves under its name without a question.
    Doc doc = New(u"kept");
    doc->typeCode = 1;
    ASSERT_TRUE(doc->OnSaveDocument(Path("s.txt").c_str()));
    doc->SetPathName(Path("s.txt").c_str(), FALSE);
    doc->typeKnown = 1;
    doc->GetMainBody()->InsertText(0, u"more ", nullptr, FALSE);
    doc->SetModifiedFlag(TRUE);
    g_shown.clear();
    EXPECT_EQ(doc->OnAutoSave(), 1);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(Slurp(dir / "s.txt"), "more kept");
    EXPECT_FALSE(doc->IsModified());
    // Unmodified: nothing to do.
    Spit(dir / "s.txt", "outside");
    EXPECT_EQ(doc->OnAutoSave(), 1);
    EXPECT_EQ(Slurp(dir / "s.txt"), "outside");
}

TEST_F(FileTypes, UnreadableAndUnknownFilesFailTheOpen)
{
    Spit(dir / "x.xyz", "nothing anyone knows");
    Doc doc = New(u"mine");
    EXPECT_FALSE(doc->OnOpenDocument(Path("missing.txt").c_str()));
    EXPECT_TRUE(Shown(u"#14723"));
    g_shown.clear();
    EXPECT_FALSE(doc->OnOpenDocument(Path("x.xyz").c_str()));
    EXPECT_TRUE(Shown(u"#15108"));
}

namespace {

// Converts one text file with LibreOffice's encoded-text filter from one character set to
// another; false when the converter failed.
bool ConvertText(const std::filesystem::path& dir, const std::filesystem::path& in, const std::string& from,
                 const std::string& to, const std::filesystem::path& outDir)
{
    const std::string cmd = "cd '" + dir.string() + "' && timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                            (dir / "profile").string() + " --headless --infilter='Text (encoded):" + from +
                            ",CRLF,,' --convert-to 'txt:Text (encoded):" + to + ",CRLF,,' --outdir '" + outDir.string() +
                            "' '" + in.string() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string WithoutBomAndLastBreak(std::string s)
{
    if (s.rfind("\xEF\xBB\xBF", 0) == 0)
        s.erase(0, 3);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

} // namespace

TEST_F(FileTypes, TextFilesAgreeWithLibreOffice)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::u16string text = u"caf\u00e9 \u00fcber\rsecond line";
    const std::string utf8 = "caf\xC3\xA9 \xC3\xBC" "ber\r\nsecond line";
    struct Case {
        const char* name;
        INT type;
        const char* charset;
        const char* lang;
    } cases[] = {{"plain.txt", 1, "UTF8", "en_US.UTF-8"},
                 {"ansi.txt", 1, "MS_1252", "de_DE.ISO-8859-1"},
                 {"wide.txt", 2, "UNICODE", "en_US.UTF-8"},
                 {"dos.asc", 206, "IBM_437", "en_US.UTF-8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLocale locale(c.lang);
        // Ours, read by LibreOffice.
        Doc doc = New(text);
        doc->typeCode = c.type;
        ASSERT_TRUE(doc->OnSaveDocument(Path(c.name).c_str()));
        ASSERT_TRUE(ConvertText(dir, c.name, c.charset, "UTF8", dir / "read"));
        const std::string stem = std::filesystem::path(c.name).stem().string();
        EXPECT_EQ(WithoutBomAndLastBreak(Slurp(dir / "read" / (stem + ".txt"))), utf8);
        // LibreOffice's, read by ours.
        Spit(dir / (stem + "_src.txt"), utf8 + "\r\n");
        ASSERT_TRUE(ConvertText(dir, stem + "_src.txt", "UTF8", c.charset, dir / "written"));
        const std::filesystem::path written =
            dir / "written" / (stem + "_src" + std::filesystem::path(c.name).extension().string());
        std::filesystem::rename(dir / "written" / (stem + "_src.txt"), written);
        Doc back = New();
        ASSERT_TRUE(back->OnOpenDocument(qvwin::FromLinuxPath(written.string()).c_str()));
        EXPECT_EQ(back->typeCode, c.type);
        std::u16string read = Text(*back);
        while (!read.empty() && read.back() == u'\r')
            read.pop_back();
        EXPECT_EQ(read, text);
    }
}

TEST_F(FileTypes, ASaveRefreshesTheSummaryCounts)
{
    Doc doc = New(u"one two three\rfour");
    doc->GetBody(2)->InsertText(0, u"header words", nullptr, FALSE);
    doc->NewSummaryInfo();
    // A selection does not narrow the counts.
    doc->GetMainBody()->SetSelection(0, 3);
    doc->typeCode = 1;
    ASSERT_TRUE(doc->OnSaveDocument(Path("c.txt").c_str()));
    CXSummInfo* summary = doc->GetSummInfo();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetNumChars(), 17u); // 15 letters and 2 spaces
    EXPECT_EQ(summary->GetNumWords(), 6u);   // every body's words
    EXPECT_EQ(doc->GetMainBody()->selEnd, 3);
}

// A text of more line or page breaks than a document is made of took gigabytes (32 MiB of line
// ends needed some 3 GB before it failed): it is refused at once, naming the count and the limit.
TEST_F(FileTypes, ATextOfTooManyBreaksIsRefusedAtOnce)
{
    const size_t most = CWDocument::MaxTextFileBreaks;
    const struct {
        const char* name;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"lines.txt", std::string(1000, '\n') + std::string(most, 'x'), true},
        {"more-lines.txt", std::string(most + 1, '\n'), false},
        {"pages.txt", std::string(most / 2 + 1, '\f') + std::string(most / 2, '\n'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Spit(dir / c.name, c.bytes);
        g_shown.clear();
        Doc doc = New(u"old");
        EXPECT_EQ(bool(doc->OnOpenDocument(Path(c.name).c_str())), c.opens);
        if (c.opens)
            continue;
        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_NE(g_shown[0].find(u"it holds too many lines and pages (" + qvwin::FromUtf8(std::to_string(most + 1)) +
                                  u" line and page breaks; text of at most " + qvwin::FromUtf8(std::to_string(most)) + u" is read)"),
                  std::u16string::npos)
            << qvwin::ToUtf8(g_shown[0]);
    }
}
