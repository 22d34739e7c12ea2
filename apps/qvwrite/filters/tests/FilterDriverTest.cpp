// The conversion-filter driver against stand-in filter libraries in a filter folder of the
// test's own: library names and sub-types, recognition, the retry, results and messages.
#include "apps/qvwrite/filters/FilterDriver.h"

#include "platform/mfc/Exceptions.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> g_messages;

// Stands in for the message box, so a failing conversion leaves an entry to count instead of
// waiting for a user. A null text is stored as an empty string, since a u16string cannot be built
// from null.
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return 1;
}

// A file that cannot be opened reads as an empty string, so a missing call log simply means no
// calls.
std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FilterDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test name and process id together keep the folder apart from those of other tests and of
        // test programs running at the same time.
        dir = std::filesystem::temp_directory_path() /
              ("qv_w4wdrv_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "filters");
        WCHAR program[1024] = {};
        const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
        double_ = std::filesystem::path(qvwin::ToLinuxPath(std::u16string(program, n))).parent_path() /
                  "libw4w_filter_double.so";
        ASSERT_TRUE(std::filesystem::exists(double_)) << double_;
        w4w::SetFilterFolder(qvwin::FromLinuxPath((dir / "filters").string()));
        setenv("QV_W4W_LOG", (dir / "calls.log").c_str(), 1);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
    }
    // Clears the hook and the folder first, so nothing later in the process reaches this test's
    // state. The error_code form of remove_all keeps a failed clean-up from throwing.
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        w4w::SetFilterFolder(u"");
        unsetenv("QV_W4W_AUTOREC");
        unsetenv("QV_W4W_RESULTS");
        unsetenv("QV_W4W_LOG");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Installs the stand-in under a library's name.
    void Install(const std::string& name)
    {
        std::filesystem::copy_file(double_, dir / "filters" / (name + ".so"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::u16string File(const char* name, const std::string& content)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before its path is handed out.
        std::ofstream(dir / name, std::ios::binary) << content;
        return qvwin::FromLinuxPath((dir / name).string());
    }
    // Cuts each logged line at its third space, keeping the entry name and two arguments: "w4wf 0
    // 0 x y" becomes "w4wf 0 0". What follows, which may differ from run to run, stays out of the
    // comparison.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        std::istringstream s(ReadAll(dir / "calls.log"));
        std::string line;
        while (std::getline(s, line))
            out.push_back(line.substr(0, line.find(' ', line.find(' ', line.find(' ') + 1) + 1)));
        return out;
    }
    std::filesystem::path dir;
    std::filesystem::path double_;
};

TEST_F(FilterDriver, SelectsLibrariesAndRecognisesFormats)
{
    EXPECT_EQ(w4w::FilterLibraryName(33, 'T'), "W033T32W.DLL");
    // The number in a library name need not be the format's own: 349 selects W049, and 212 selects
    // W005 with sub-type 2.
    struct Export {
        INT format;
        const char* library;
        const char* subType;
    } exports[] = {{33, "W033T32W.DLL", "0"}, {349, "W049T32W.DLL", "0"}, {212, "W005T32W.DLL", "2"}, {108, "W108T32W.DLL", "2"}};
    for (const Export& e : exports) {
        w4w::FilterSpec spec;
        ASSERT_EQ(w4w::SelectFilter(spec, 'T', e.format, u"x"), 1) << e.format;
        EXPECT_STREQ(spec.library, e.library);
        EXPECT_STREQ(spec.subType, e.subType);
        EXPECT_STREQ(spec.option, "0");
    }

    // Without the recognition library: message 14602 and no filter, except 49's fallback to 19.
    w4w::FilterSpec spec;
    // Import selection needs the recognition library even though the caller names format 33; the
    // exports above did without it.
    EXPECT_EQ(w4w::SelectFilter(spec, 'F', 33, u"x"), 0);
    EXPECT_EQ(g_messages.size(), 1u);
    ASSERT_EQ(w4w::SelectFilter(spec, 'F', 49, u"x"), 1);
    EXPECT_STREQ(spec.library, "W019F32W.DLL");

    Install("auto32w");
    // The recogniser's pair 5,3 maps to format 212. That answer is expected with auto32w as the
    // only library installed, unlike 33 below.
    setenv("QV_W4W_AUTOREC", "5,3", 1);
    EXPECT_EQ(w4w::RecognizeFilterFormat(u"x"), 212);
    setenv("QV_W4W_AUTOREC", "33,0", 1);
    // A recognised format whose import filter is not installed counts as unknown.
    EXPECT_EQ(w4w::RecognizeFilterFormat(u"x"), 0);
    Install("W033F32W");
    // The same recogniser answer now counts, so the check for the import filter must be made
    // afresh and not remembered from the call before.
    EXPECT_EQ(w4w::RecognizeFilterFormat(u"x"), 33);
    // Format 0 names no type, so the library comes from recognition alone.
    ASSERT_EQ(w4w::SelectFilter(spec, 'F', 0, u"x"), 1);
    EXPECT_STREQ(spec.library, "W033F32W.DLL");
    EXPECT_STREQ(spec.subType, "0");
    setenv("QV_W4W_AUTOREC", "1,0", 1);
    ASSERT_EQ(w4w::SelectFilter(spec, 'F', 49, u"x"), 1);
    EXPECT_STREQ(spec.library, "W019F32W.DLL");
    setenv("QV_W4W_AUTOREC", "-1,0", 1);
    EXPECT_EQ(w4w::SelectFilter(spec, 'F', 7, u"x"), 0);
    // A library name is never a path.
    w4w::FilterSpec sneaky;
    // 16 bytes are the 15 characters of the name and its terminating zero.
    std::memcpy(sneaky.library, "../W033F32W.DLL", 16);
    EXPECT_EQ(w4w::RunFilter(sneaky, u"t", u"d"), 0);
}

TEST_F(FilterDriver, RunsTheFilterWithItsRetryAndReportsCodes)
{
    Install("W033F32W");
    Install("W033T32W");
    const std::u16string foreign = File("letter.doc", "foreign bytes");
    const std::u16string tokens = qvwin::FromLinuxPath((dir / "tokens.tmp").string());
    w4w::FilterSpec import{"W033F32W.DLL", "0", "0"};
    w4w::FilterSpec exportSpec{"W033T32W.DLL", "0", "0"};
    // Each case lists the codes the filter returns, call by call. 0 and 16 both count as success.
    // A 1 earns exactly one more call: "1,0" succeeds on the second, while "1,1" fails with one
    // message. A 9 fails at once, with no second call.
    struct Case {
        const char* results;
        w4w::FilterSpec* spec;
        INT answer;
        std::vector<std::string> calls;
        size_t messages;
    } cases[] = {
        {"0", &import, 1, {"w4wf 0 0"}, 0},
        {"16", &import, 1, {"w4wf 0 0"}, 0},
        {"1,0", &import, 1, {"w4wf 0 0", "w4wf 0 0"}, 0},
        {"1,1", &import, 0, {"w4wf 0 0", "w4wf 0 0"}, 1},
        {"9", &exportSpec, 0, {"w4wt 0 0"}, 1},
        {"1,16", &exportSpec, 1, {"w4wt 0 0", "w4wt 0 0"}, 0},
    };
    for (const Case& c : cases) {
        // Log, token file and messages start empty for each case; otherwise the counts would add
        // up and an import could pass on the tokens of an earlier case.
        std::filesystem::remove(dir / "calls.log");
        std::filesystem::remove(dir / "tokens.tmp");
        g_messages.clear();
        setenv("QV_W4W_RESULTS", c.results, 1);
        // An export reads the token file, so it must exist before the run; an import creates it.
        // The spec's address tells the two directions apart.
        if (c.spec == &exportSpec)
            File("tokens.tmp", "token bytes");
        EXPECT_EQ(w4w::RunFilter(*c.spec, tokens, c.spec == &exportSpec ? qvwin::FromLinuxPath((dir / "out.doc").string()) : foreign),
                  c.answer)
            << c.results;
        EXPECT_EQ(Calls(), c.calls) << c.results;
        EXPECT_EQ(g_messages.size(), c.messages) << c.results;
        if (c.answer == 1 && c.spec == &import) {
            EXPECT_EQ(ReadAll(dir / "tokens.tmp"), "foreign bytes") << c.results;
        }
        if (c.answer == 1 && c.spec == &exportSpec) {
            EXPECT_EQ(ReadAll(dir / "out.doc"), "token bytes") << c.results;
        }
    }
    // A second 1 is code 1: the text of 14614 with the foreign file's path.
    EXPECT_EQ(w4w::FilterErrorText(1, 'F', u"foreign", u"tokens").substr(w4w::FilterErrorText(1, 'F', u"", u"").size()),
              u"foreign");
    // The text built with empty paths is the fixed part, and cutting off its length leaves the
    // path. The foreign file is the first path for 'F' but the second for 'T'.
    EXPECT_EQ(w4w::FilterErrorText(1, 'T', u"tokens", u"foreign").substr(w4w::FilterErrorText(1, 'T', u"", u"").size()),
              u"foreign");
    // Codes without a text of their own share one, which depends on neither the direction nor the
    // paths.
    EXPECT_EQ(w4w::FilterErrorText(99, 'F', u"a", u"b"), w4w::FilterErrorText(-5, 'T', u"c", u"d"));

    // A filter that is not installed, or that lacks its entry: a message, and the run fails.
    g_messages.clear();
    w4w::FilterSpec missing{"W044F32W.DLL", "1", "0"};
    EXPECT_EQ(w4w::RunFilter(missing, tokens, foreign), 0);
    EXPECT_EQ(g_messages.size(), 1u);
    // This file exists but cannot be loaded, a different failure from the absent one above. The
    // messages are not cleared in between, so the count reaches 2.
    std::ofstream(dir / "filters" / "W048F32W.so") << "not a library";
    w4w::FilterSpec broken{"W048F32W.DLL", "1", "0"};
    EXPECT_EQ(w4w::RunFilter(broken, tokens, foreign), 0);
    EXPECT_EQ(g_messages.size(), 2u);
    // The conversion's own temporary files have the prefix and stay in a private folder.
    const std::u16string a = w4w::NewTokenFile(), b = w4w::NewTokenFile();
    EXPECT_NE(a, b);
    EXPECT_NE(a.find(u"NIC"), std::u16string::npos);
    const std::filesystem::path folder = std::filesystem::path(qvwin::ToLinuxPath(a)).parent_path();
    // The mask drops bits such as set-group-id, which a folder can inherit, and compares just the
    // access rights: all for the owner, none for others.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

} // namespace

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"

namespace {

// A document through the whole conversion and back: the token export, a filter that copies,
// the filter's import and the token import.
class FilterConversion : public qvwtest::WriteTest {
protected:
    // Documents are ended through OnCloseDocument, not by a plain delete, also when a failed
    // ASSERT leaves the test early.
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    // The base environment comes up first and, in TearDown, goes down last, so it is there for as
    // long as the filter set-up is.
    void SetUp() override
    {
        WriteTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("qv_w4wconv_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "filters");
        WCHAR program[1024] = {};
        const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
        const std::filesystem::path stand =
            std::filesystem::path(qvwin::ToLinuxPath(std::u16string(program, n))).parent_path() / "libw4w_filter_double.so";
        // One library to recognise, one to import and one to export: what format 33 needs for the
        // round trip.
        for (const char* name : {"auto32w", "W033F32W", "W033T32W"})
            std::filesystem::copy_file(stand, dir / "filters" / (std::string(name) + ".so"));
        w4w::SetFilterFolder(qvwin::FromLinuxPath((dir / "filters").string()));
        setenv("QV_W4W_AUTOREC", "33,0", 1);
        setenv("QV_W4W_RESULTS", "0", 1);
        qvmfc::SetMessageBoxHook(Record);
        g_messages.clear();
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        w4w::SetFilterFolder(u"");
        unsetenv("QV_W4W_AUTOREC");
        unsetenv("QV_W4W_RESULTS");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }
    static Doc New()
    {
        Doc doc(new CWDocument);
        doc->OnNewDocument();
        return doc;
    }
    std::filesystem::path dir;
};

TEST_F(FilterConversion, ADocumentGoesOutAndComesBack)
{
    Doc doc = New();
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"Hello bold\rsecond", nullptr, FALSE);
    GFontStyle bold;
    bold.Reset();
    bold.SetEffect(GFontStyle::Bold, 1);
    // "bold" takes positions 6 to 9, and 10 is the first position after it.
    body->ApplyFontStyle(6, 10, bold);
    doc->typeCode = 33;
    const std::u16string foreign = qvwin::FromLinuxPath((dir / "out.doc").string());
    doc->SetPathName(foreign.c_str(), FALSE);
    // Success is 0 here, whereas RunFilter and SelectFilter answer 1 for it.
    ASSERT_EQ(w4w::ConvertWithFilter(*doc, 'T'), 0);
    EXPECT_GT(std::filesystem::file_size(dir / "out.doc"), 0u);
    EXPECT_TRUE(g_messages.empty());

    Doc back = New();
    // With no type set, the import has to ask the recogniser, which was told to answer 33.
    back->typeCode = 0;
    back->SetPathName(foreign.c_str(), FALSE);
    ASSERT_EQ(w4w::ConvertWithFilter(*back, 'F'), 0);
    CTextBody* b = back->GetMainBody();
    // The body's length counts three positions beyond the inserted text, so the range stops before
    // them.
    EXPECT_EQ(b->GetTextRange(0, b->GetTextLength() - 3), u"Hello bold\rsecond");
    // Position 7 lies inside "bold" and position 1 inside "Hello", so the style must come back on
    // the right stretch and not on everything.
    EXPECT_EQ(b->GetFontStyleAt(7).GetEffect(GFontStyle::Bold), 1);
    EXPECT_NE(b->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 1);

    // A filter that fails: the export answers 1, the import 2; no filter at all: 2.
    setenv("QV_W4W_RESULTS", "9", 1);
    EXPECT_EQ(w4w::ConvertWithFilter(*doc, 'T'), 1);
    EXPECT_EQ(w4w::ConvertWithFilter(*back, 'F'), 2);
    setenv("QV_W4W_AUTOREC", "-1,0", 1);
    back->typeCode = 7;
    EXPECT_EQ(w4w::ConvertWithFilter(*back, 'F'), 2);
}

} // namespace
