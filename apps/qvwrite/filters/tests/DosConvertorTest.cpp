// The older text exchange format: protected files unlock with the right password only, and the
// body's codes, the settings, the cells and the date library arrive in the document.
#include "apps/qvwrite/filters/DosConvertor.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class Xtx : public qvwtest::WriteTest {
protected:
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_fields = qvcoretest::RegisterFieldControl(s_cookie);
    }
    static void TearDownTestSuite()
    {
        qvcoretest::RevokeFieldControl(s_cookie);
        s_fields = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        WriteTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("qv_xtx_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        HeadlessScriptSetForTesting({});
        qvmfc::SetMessageBoxHook(&Record);
        s_messages.clear();
        // The password dialog's template comes from the language library.
        oldResources = AfxGetResourceHandle();
        language = ::LoadLibraryW(u"QVEnu.dll");
        if (language)
            AfxSetResourceHandle(language);
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        qvmfc::SetMessageBoxHook(nullptr);
        AfxSetResourceHandle(oldResources);
        if (language)
            ::FreeLibrary(language);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }

    // The file's bytes: signature, body, settings and formats.
    static std::string File(const std::string& body, const std::string& settings = "", const std::string& formats = "")
    {
        return "--HDR2.0--\r\n" + body + "\f\r\n" + settings + "\f\r\n" + formats;
    }
    CString Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return CString(qvwin::FromLinuxPath((dir / name).string()).c_str());
    }
    Doc Read(const std::string& bytes, int* result = nullptr)
    {
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnNewDocument());
        // Text mode is the caller's here: the file's CR LF pairs read as LF.
        std::string plain;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                plain.push_back(bytes[i]);
        GDosConvertor textMode(plain, doc.get());
        const int r = textMode.Import();
        if (result)
            *result = r;
        return doc;
    }
    static std::u16string Text(CTextBody* b) { return b->GetTextRange(0, b->GetTextLength() - 3); }
    static std::u16string Main(CWDocument* d) { return Text(d->GetMainBody()); }
    // Whether a message box showed the text since the last call.
    static bool Logged(std::u16string_view what)
    {
        bool found = false;
        for (const std::u16string& line : std::exchange(s_messages, {}))
            found = found || line.find(what) != std::u16string::npos;
        return found;
    }
    static int Record(LPCWSTR text, UINT, UINT)
    {
        s_messages.emplace_back(text ? text : u"");
        return IDOK;
    }
    static inline std::vector<std::u16string> s_messages;
    HMODULE language = nullptr;
    HINSTANCE oldResources = nullptr;

    std::filesystem::path dir;
    static inline bool s_fields = false;
    static inline DWORD s_cookie = 0;
};

// The protected form of plain bytes under a password.
std::string Protect(const std::string& plain, const std::string& password)
{
    const XtxScrambling& s = XtxScramblingSetting();
    std::string out = "--PWD--" + ScrambleXtxPassword(password, s) + ";" + "x";
    for (char c : plain)
        out.push_back(char(BYTE(c) ^ s.mask));
    out.push_back(char(26 ^ s.mask));
    out += "trailing bytes after the end";
    return out;
}

} // namespace

TEST(XtxPassword, ScramblesUpperCaseWithinRange)
{
    XtxScrambling s;
    s.mixing = {0, 0, 200, 250, 1, 0, 0, 0};
    // Upper-cased, 255 taken off a sum above it, 32 added below 32; at most 8 characters.
    EXPECT_EQ(ScrambleXtxPassword("ab", s), "AB");
    // 'C' + 200 = 267 - 255 = 12, below 32: 44; 'D' + 250 = 318 - 255 = 63.
    EXPECT_EQ(ScrambleXtxPassword("abcd", s), "AB,?");
    EXPECT_EQ(ScrambleXtxPassword("123456789", s).size(), 8u);
    EXPECT_EQ(ScrambleXtxPassword("", s), "");
}

TEST_F(Xtx, ProtectedFilesUnlockWithTheRightPasswordOnly)
{
    const std::string plain = File("Hello\n");
    const CString other = Write("a.txt", plain);
    const CString open = Write("open.XTX", plain);
    const CString locked = Write("locked.xtx", Protect(plain, "Secret"));
    CString copy;
    EXPECT_EQ(UnlockProtectedText(other, copy), 4);
    EXPECT_EQ(UnlockProtectedText(open, copy), 2);
    EXPECT_EQ(UnlockProtectedText(CString(qvwin::FromLinuxPath((dir / "missing.xtx").string()).c_str()), copy), 0);
    EXPECT_TRUE(Logged(u"#14631"));

    // Typed in any case: the stored form is upper case.
    HeadlessScriptSetForTesting({{u"#14117", IDOK, {{55198, u"secret"}}}});
    ASSERT_EQ(UnlockProtectedText(locked, copy), 1);
    const std::string copyPath = qvwin::ToLinuxPath(copy.View());
    std::ifstream in(copyPath, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    // Carriage returns are dropped, the end byte is kept.
    EXPECT_EQ(got, "--HDR2.0--\nHello\n\f\n\f\n\x1A");
    EXPECT_NE(copyPath.find("~TEMP$$$.xtx"), std::string::npos);
    RemoveUnlockedCopy(copy);
    EXPECT_FALSE(std::filesystem::exists(copyPath));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copyPath).parent_path()));

    HeadlessScriptSetForTesting({{u"#14117", IDOK, {{55198, u"wrong"}}}});
    EXPECT_EQ(UnlockProtectedText(locked, copy), 0);
    EXPECT_TRUE(Logged(u"#14625"));
    EXPECT_TRUE(copy.IsEmpty());
    // Cancel refuses without a message.
    HeadlessScriptSetForTesting({{u"#14117", IDCANCEL, {}}});
    EXPECT_EQ(UnlockProtectedText(locked, copy), 0);
    EXPECT_FALSE(Logged(u"#146"));
}

TEST_F(Xtx, BodyCodesGiveTextEffectsAlignmentAndIndents)
{
    const struct {
        const char* body;
        const char16_t* text;
    } cases[] = {
        {"a\x02" "b\x02" "c\n", u"abc\r"},
        {"\x06   centred\n", u"centred\r"},       // leading blanks of a centred line go
        {"one\x8D\ntwo\n", u"one two\r"},         // a soft break continues the paragraph
        {"   \x0Etext\n", u"text\r"},             // blanks before an indent marker go
        {"x\x81y\xC4z\x12Qw\n", u"x\u00FCy z" u"w\r"}, // OEM letters, line drawing as blanks, 18 skips one
        {"\n\nafter\n", u"\r\rafter\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        int result = -1;
        Doc doc = Read(File(c.body), &result);
        EXPECT_EQ(result, GDosConvertor::Success);
        EXPECT_EQ(Main(doc.get()), c.text);
    }
    Doc fx = Read(File("a\x02" "b\x17" "c\x02" "d\x17" "e\n"));
    CTextBody* b = fx->GetMainBody();
    EXPECT_EQ(b->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(b->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(b->GetFontStyleAt(2).GetEffect(GFontStyle::Italic), 1);
    EXPECT_EQ(b->GetFontStyleAt(2).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(b->GetFontStyleAt(3).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(b->GetFontStyleAt(3).GetEffect(GFontStyle::Italic), 1);
    EXPECT_EQ(b->GetFontStyleAt(4).GetEffect(GFontStyle::Italic), 0);

    // Alignment codes hold for their own paragraph only.
    Doc aligned = Read(File("left\n\x07right\nafter\n"));
    EXPECT_EQ(aligned->GetMainBody()->GetParaFormatAt(0).m_nAlign, 1);
    EXPECT_EQ(aligned->GetMainBody()->GetParaFormatAt(5).m_nAlign, 3);
    EXPECT_EQ(aligned->GetMainBody()->GetParaFormatAt(11).m_nAlign, 1);

    // Three blanks and the marker: (3 + 1) columns of 2.54 mm, truncated.
    Doc indented = Read(File("   \x0Etext\n"));
    EXPECT_EQ(indented->GetMainBody()->GetParaFormatAt(0).m_nFirstIndent.value, 101);

    // A body that begins with a form feed is empty.
    Doc empty = Read("--HDR2.0--\n\f\n\f\n");
    EXPECT_EQ(Main(empty.get()), u"");
}

TEST_F(Xtx, PicturesJoinTheirTwentyLines)
{
    std::string body;
    for (int i = 0; i <= 22; ++i)
        body += "L" + std::to_string(i) + "\n";
    Doc doc = Read(File(body, "R1C0 =PICTURE.XGR\n"));
    std::u16string joined;
    for (int i = 1; i <= 21; ++i) {
        const std::string n = std::to_string(i);
        joined += u"L" + std::u16string(n.begin(), n.end());
    }
    EXPECT_EQ(Main(doc.get()), u"L0\r" + joined + u"\rL22\r");
}

TEST_F(Xtx, SettingsGiveHeadersFootersTabsAndJustification)
{
    const std::string settings = "RaC19 justflag=0\n"
                                 "RaC12 tabs=10 20 30\n"
                                 "RaC13 pghead0='Left\n"
                                 "RaC15 pghead2='#pp\n"
                                 "RaC28 pghead6='Second\n"
                                 "RaC17 pghead4='- #pp -\n"
                                 "RaC99 unknown=ignored\n"
                                 "other lines are ignored\n";
    int result = -1;
    Doc doc = Read(File("first\nsecond\n", settings), &result);
    ASSERT_EQ(result, GDosConvertor::Success);
    CTextBody* main = doc->GetMainBody();
    EXPECT_EQ(main->GetParaFormatAt(0).m_nAlign, 4);
    EXPECT_EQ(main->GetParaFormatAt(7).m_nAlign, 1);
    // Three values with no blank after the last: two are read; the rest come 8 columns apart.
    const TabStops& tabs = main->GetParaFormatAt(0).m_tabs;
    EXPECT_EQ(tabs[0].pos, 255);
    EXPECT_EQ(tabs[1].pos, 509);
    EXPECT_EQ(tabs[2].pos, 712);
    EXPECT_EQ(tabs[0].kind, 0);

    CTextBody* header = doc->GetHeaderFooterBody(0, 2);
    CTextBody* footer = doc->GetHeaderFooterBody(0, 5);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(footer, nullptr);
    // Left, two tabs before a right part without centre, a page number; line 2 after a break.
    EXPECT_EQ(Text(header), u"Left\t\t\x01\rSecond");
    EXPECT_EQ(header->GetFieldAt(6)->m_nKind, GField::PageNum);
    EXPECT_EQ(Text(footer), u"\t\x01");
    ASSERT_NE(footer->GetFieldAt(1), nullptr);
    EXPECT_EQ(static_cast<GPageNum*>(footer->GetFieldAt(1))->m_nStyle, 1);
    PageFormat& page = doc->GetSection(0).Effective();
    const TabStops& stops = header->GetParaFormatAt(0).m_tabs;
    bool centre = false, right = false;
    for (int i = 0; i < TabStops::Count; ++i) {
        centre = centre || (stops[i].kind == 1 && stops[i].pos == (page.RightEdge() - page.LeftMargin()) / 2);
        right = right || (stops[i].kind == 2 && stops[i].pos == page.RightEdge() - page.LeftMargin());
    }
    EXPECT_TRUE(centre);
    EXPECT_TRUE(right);
}

TEST_F(Xtx, DamagedSettingsFailTheImport)
{
    for (const char* line : {"RaCx tabs=1 \n", "RaC12tabs=1 \n", "RaC12 tab=1 \n", "R0C0=1\n"}) {
        SCOPED_TRACE(line);
        int result = -1;
        Doc doc = Read(File("kept\n", line), &result);
        EXPECT_EQ(result, GDosConvertor::Failure);
        EXPECT_TRUE(Logged(u"#14617"));
    }
}

TEST_F(Xtx, FirstPageHeadersAndDateFieldsFollowTheLibrary)
{
    std::ofstream(dir / "LIBRARY2.XQV", std::ios::binary)
        << "--HDR2.0-- 18 HI;\nR10C1 longdate='20. December 1987'\nR11C1 shortdate='yy.mm.dd'\nR14C0 x\n";
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnNewDocument());
    const std::string bytes = "--HDR2.0--\nbody\n\fRaC26 firsthead=2\nRaC13 pghead0='#dd. #mmmm #yyyy\n"
                              "RaC16 pghead3='#yy.#mm.#dd\n\f\n";
    GDosConvertor reader(bytes, doc.get());
    reader.ReadLibraryFrom(qvwin::FromLinuxPath(dir.string()));
    EXPECT_EQ(reader.LongDateKind(), 4);
    EXPECT_EQ(reader.ShortDateKind(), 8);
    ASSERT_EQ(reader.Import(), GDosConvertor::Success);
    EXPECT_EQ(doc->GetSection(0).Effective().FirstPageDiffers(), 1);
    CTextBody* first = doc->GetHeaderFooterBody(0, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(Text(first), u"\x01");
    EXPECT_EQ(std::u16string(static_cast<GDateTime*>(first->GetFieldAt(0))->m_strPicture.View()), u"DD. LM, LY");
    // The footer has no first-page flag: its part goes to the default footer.
    CTextBody* footer = doc->GetHeaderFooterBody(0, 5);
    ASSERT_EQ(Text(footer), u"\x01");
    EXPECT_EQ(std::u16string(static_cast<GDateTime*>(footer->GetFieldAt(0))->m_strPicture.View()), u"SY/MM/DD");

    // A library with another signature gives the defaults.
    std::ofstream(dir / "LIBRARY2.XQV", std::ios::binary) << "--HDR2.0-- 17 HI;\nR10C1 longdate='20. December 1987'\n";
    GDosConvertor other(bytes, doc.get());
    other.ReadLibraryFrom(qvwin::FromLinuxPath(dir.string()));
    EXPECT_EQ(other.LongDateKind(), 2);
}

TEST_F(Xtx, CellsTakeNamesFormulasAndFormats)
{
    if (!s_fields)
        GTEST_SKIP() << "the field control is not built beside the tests";
    const std::string settings = "R0C0 TOTAL=+2*3\nR0C1 other==1.5*2\nR1C0 far=+Sheet2!A1\nR1C1 dos=@SUM(2,3,4)\n";
    const std::string formats = "R0C0 0\nR0C1 !\n";
    int result = -1;
    Doc doc = Read(File("Sum \x03\x03 and \x05 end\nx \x03 \x05\n", settings, formats), &result);
    ASSERT_EQ(result, GDosConvertor::Success);
    EXPECT_EQ(Main(doc.get()), u"Sum \x01 and \x01 end\rx \x01 \x01\r");
    CTextBody* main = doc->GetMainBody();
    auto* total = dynamic_cast<GCell*>(main->GetFieldAt(4));
    auto* other = dynamic_cast<GCell*>(main->GetFieldAt(10));
    auto* far = dynamic_cast<GCell*>(main->GetFieldAt(18));
    ASSERT_NE(total, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(far, nullptr);
    // "+" becomes "=", the name is upper-cased, precision 0 from the format; "!" takes the last
    // format that did not begin with it.
    EXPECT_EQ(std::u16string(dynamic_cast<CQVCell*>(total->GetItem())->GetName().View()), u"TOTAL");
    EXPECT_EQ(std::u16string(total->GetString().View()), u"6");
    EXPECT_EQ(std::u16string(other->GetString().View()), u"3");
    // A formula reaching another sheet is not set.
    EXPECT_EQ(std::u16string(far->GetString().View()), u"  ");
    // The older "@" functions are the engine's too.
    auto* dos = dynamic_cast<GCell*>(main->GetFieldAt(20));
    ASSERT_NE(dos, nullptr);
    EXPECT_EQ(std::u16string(dos->GetString().View()), u"9.00");
}

TEST_F(Xtx, ABlankIndentRunKeepsTheCellsItHolds)
{
    if (!s_fields)
        GTEST_SKIP() << "the field control is not built beside the tests";
    // An indent code after a run holding only cells: the run looked blank (a cell stands as a
    // control character) and was deleted with its cells, which the formulas then reached freed.
    int result = -1;
    Doc doc = Read(File("\x03\x0e\x03\n", "R0C0 A=+1\n"), &result);
    ASSERT_EQ(result, GDosConvertor::Success);
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->fields.GetCount(), 1);
    auto* cell = dynamic_cast<GCell*>(main->fields[0]);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::u16string(dynamic_cast<CQVCell*>(cell->GetItem())->GetName().View()), u"A");
}

TEST_F(Xtx, TheDocumentOpensXtxFiles)
{
    HeadlessScriptSetForTesting({{u"#14117", IDOK, {{55198, u"pw"}}}});
    const CString path = Write("doc.Xtx", Protect(File("Opened \x02text\x02\n"), "PW"));
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(Main(doc.get()), u"Opened text\r");
    EXPECT_EQ(doc->GetMainBody()->GetFontStyleAt(7).GetEffect(GFontStyle::Bold), 1);
    // Nothing is left of the unscrambled copy.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.rfind("qvxtx-", 0) == 0 && std::filesystem::exists(entry.path() / "~TEMP$$$.Xtx")) << name;
    }
    // A wrong password refuses the file.
    HeadlessScriptSetForTesting({{u"#14117", IDOK, {{55198, u"no"}}}});
    Doc refused(new CWDocument);
    EXPECT_FALSE(refused->OnOpenDocument(path));
}

TEST_F(Xtx, EveryCutOfAFileReadsWithoutHarm)
{
    // Each prefix of a file using every code: the reader ends cleanly, whatever is cut off.
    const std::string whole = File("\x06 a\x02" "b\x17" "c\x13" "d\x14" "e\x16" "f\x07\n   \x0EHang. x\x8D\n\x03\x05 \x12\xC4\x81\n\n\n",
                                   "RaC12 tabs=3 9 \nRaC35 dtabs=9 40 \nRaC13 pghead0='#pp\nRaC14 pghead1='x\nRaC27 firstfoot=2\n"
                                   "RaC16 pghead3='#mm/#dd/#yy\nR2C0 N=+1\nR0C9 =A.XGR\n",
                                   "R2C0 Dd-mm\nR2C1 !\n");
    for (size_t n = 0; n <= whole.size(); ++n) {
        SCOPED_TRACE(n);
        int result = -1;
        Doc doc = Read(whole.substr(0, n), &result);
        EXPECT_TRUE(result == GDosConvertor::Success || result == GDosConvertor::Failure);
    }
}
