// The PDF printer replaces a PDF only when its record says an earlier print of the same document
// made it and the file is still as written.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PrintHook.h"
#include "platform/gdi/PrintedPdfs.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of the test's own, the current folder while it lives, with a record of printed PDFs
// of its own.
struct Scratch {
    fs::path path;
    fs::path old = fs::current_path();
    std::string oldState;
    bool hadState = false;
    Scratch()
    {
        path = fs::temp_directory_path() /
               ("qv_gdi_printed_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        for (const char* sub : {"a", "b", "out", "state"})
            fs::create_directories(path / sub);
        if (const char* s = std::getenv("XDG_STATE_HOME")) {
            hadState = true;
            oldState = s;
        }
        ::setenv("XDG_STATE_HOME", (path / "state").c_str(), 1);
        fs::current_path(path / "out");
    }
    ~Scratch()
    {
        fs::current_path(old);
        if (hadState)
            ::setenv("XDG_STATE_HOME", oldState.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        fs::remove_all(path);
    }
    // A document file; its content does not matter to the printer.
    fs::path document(const std::string& name)
    {
        std::ofstream(path / name) << name;
        return path / name;
    }
};

HDC startJob(const fs::path& document)
{
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    if (dc)
        qv::gdi::SetPrintJobDocument(dc, u16(document.string()).c_str());
    DOCINFOW di{sizeof(DOCINFOW), u"title", nullptr, nullptr, 0};
    if (dc && StartDoc(dc, &di) <= 0) {
        DeleteDC(dc);
        return nullptr;
    }
    return dc;
}

bool endJob(HDC dc, const std::u16string& text)
{
    StartPage(dc);
    TextOut(dc, 600, 600, text.c_str(), int(text.size()));
    EndPage(dc);
    const bool ok = EndDoc(dc) > 0;
    DeleteDC(dc);
    return ok;
}

// One page showing `text`, printed from `document` to the name the printer chooses.
bool print(const fs::path& document, const std::u16string& text)
{
    HDC dc = startJob(document);
    return dc && endJob(dc, text);
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each case prepares out/x.docx.pdf, then prints `printed` ("a" or "b": a/x.docx or b/x.docx)
// from the folder out; the PDF is then replaced or left byte for byte, and a refusal names the
// file and why on stderr.
TEST(PrintedPdfs, APrintReplacesOnlyThePdfItMadeForThisDocument)
{
    struct Case {
        const char* name;
        std::function<void(Scratch&)> prepare;
        const char* printed;
        bool replaced;
        const char* why; // in the refusal
    } cases[] = {
        {"the same document printed again", [](Scratch& s) { ASSERT_TRUE(print(s.path / "a/x.docx", u"first")); },
         "a", true, nullptr},
        {"another document of the same name",
         [](Scratch& s) { ASSERT_TRUE(print(s.path / "a/x.docx", u"first")); }, "b", false,
         "was printed from "},
        {"a PDF the user made", [](Scratch& s) { std::ofstream(s.path / "out/x.docx.pdf") << "the user's"; }, "a",
         false, "exists and was not printed from "},
        {"a printed PDF the user changed since",
         [](Scratch& s) {
             ASSERT_TRUE(print(s.path / "a/x.docx", u"first"));
             std::ofstream(s.path / "out/x.docx.pdf", std::ios::app) << "% a note\n";
         },
         "a", false, "has changed since it was printed from "},
        {"a record that is damaged",
         [](Scratch& s) {
             ASSERT_TRUE(print(s.path / "a/x.docx", u"first"));
             std::ofstream(qv::gdi::PrintedPdfRecordPath(), std::ios::app) << "12 not a line\n";
         },
         "a", false, "is damaged"},
        {"a record that is missing",
         [](Scratch& s) {
             ASSERT_TRUE(print(s.path / "a/x.docx", u"first"));
             fs::remove(qv::gdi::PrintedPdfRecordPath());
         },
         "a", false, "exists and was not printed from "},
        {"a link under the PDF's name",
         [](Scratch& s) {
             std::ofstream(s.path / "victim") << "the user's";
             fs::create_symlink(s.path / "victim", s.path / "out/x.docx.pdf");
         },
         "a", false, "is not a file a print made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        s.document("a/x.docx");
        s.document("b/x.docx");
        c.prepare(s);
        const fs::path pdf = s.path / "out/x.docx.pdf";
        const std::string before = readFile(pdf);
        ::testing::internal::CaptureStderr();
        const bool printed = print(s.path / c.printed / "x.docx", u"second");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, c.replaced);
        if (c.replaced) {
            EXPECT_NE(readFile(pdf), before);
            EXPECT_EQ(readFile(pdf).rfind("%PDF-", 0), 0u);
        } else {
            EXPECT_EQ(readFile(pdf), before);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
            EXPECT_NE(err.find((s.path / "out/x.docx.pdf").string()), std::string::npos) << err;
            EXPECT_NE(err.find(c.why), std::string::npos) << err;
            if (fs::exists(s.path / "victim")) {
                EXPECT_EQ(readFile(s.path / "victim"), "the user's");
            }
        }
        EXPECT_EQ(namesIn(s.path / "out"), std::vector<std::string>{"x.docx.pdf"});
    }
}

// A damaged record owns nothing and stays so only until a print is written: that print writes a
// sound record, and its PDF is replaced by the document's next print.
TEST(PrintedPdfs, ADamagedRecordIsWrittenAfreshByTheNextPrint)
{
    Scratch s;
    std::ofstream(qv::gdi::PrintedPdfRecordPath()) << "not a record";
    ASSERT_TRUE(print(s.document("a/y.docx"), u"first"));
    const std::string first = readFile(s.path / "out/y.docx.pdf");
    EXPECT_TRUE(print(s.path / "a/y.docx", u"second"));
    EXPECT_NE(readFile(s.path / "out/y.docx.pdf"), first);
    EXPECT_EQ(readFile(qv::gdi::PrintedPdfRecordPath()).rfind("orvanta printed PDFs 1\n", 0), 0u);
}

// Two jobs under one name that both start while no PDF is there: the one that ends first makes
// the PDF, the other is refused when it ends and leaves that PDF as it is.
TEST(PrintedPdfs, TheJobThatEndsSecondDoesNotReplaceTheOthersPdf)
{
    Scratch s;
    HDC a = startJob(s.document("a/x.docx"));
    HDC b = startJob(s.document("b/x.docx"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(endJob(a, u"from a"));
    const std::string made = readFile(s.path / "out/x.docx.pdf");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(endJob(b, u"from b"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("was printed from " + (s.path / "a/x.docx").string()), std::string::npos) << err;
    EXPECT_EQ(readFile(s.path / "out/x.docx.pdf"), made);
    EXPECT_EQ(namesIn(s.path / "out"), std::vector<std::string>{"x.docx.pdf"});
}

// Prints of many documents at once, each in a process of its own, all keep their entries: every
// PDF is replaced by its document's next print.
TEST(PrintedPdfs, ConcurrentPrintsKeepEveryEntry)
{
    Scratch s;
    constexpr int kPrints = 12;
    std::vector<fs::path> documents;
    for (int i = 0; i < kPrints; ++i)
        documents.push_back(s.document("a/doc" + std::to_string(i) + ".txt"));
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kPrints; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(gate[1]);
            char c;
            (void)!::read(gate[0], &c, 1); // all start together, when the gate closes
            ::_exit(print(documents[size_t(i)], u"first") ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const fs::path& document : documents)
        EXPECT_TRUE(print(document, u"second")) << document;
    EXPECT_EQ(namesIn(s.path / "state/orvanta"), (std::vector<std::string>{"printed-pdfs", "printed-pdfs.lock"}));
}

} // namespace
