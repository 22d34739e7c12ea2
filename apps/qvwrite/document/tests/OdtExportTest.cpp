// The OpenDocument export against a stand-in converter (a shell script) and a stand-in DOCX
// writer: the converted file replaces the target only on success; every failure shows its
// message, leaves the target as it was and the document as it was.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/application/OdfImport.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Path.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// RecordShown fills this and Shown searches it. It is emptied before each scenario, so a message
// from an earlier one cannot satisfy a later check.
std::vector<std::u16string> g_shown;

// Answers IDOK at once, so no box waits for a user. A null text is still recorded, as an empty
// entry, so an empty list means that no message was raised.
int RecordShown(LPCWSTR text, UINT, UINT)
{
    g_shown.emplace_back(text ? text : u"");
    return IDOK;
}

std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the main text as the "DOCX".
BOOL FakeDocx(CWDocument& doc, const CString& path)
{
    CTextBody* body = doc.GetMainBody();
    // A body's text ends in 13, 12 and 0; the 3 cuts these off, so "hello" gives exactly five
    // bytes. The narrowing on the next line fits ASCII text only.
    const std::u16string text = body->GetTextRange(0, body->GetTextLength() - 3);
    std::ofstream(qvwin::ToLinuxPath(path.GetString()), std::ios::binary) << std::string(text.begin(), text.end());
    return TRUE;
}

class OdtExport : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        // The test name and the process id keep tests that run at the same time out of each
        // other's directory.
        dir = fs::temp_directory_path() / ("qv_wodt_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                           "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        qvmfc::SetMessageBoxHook(RecordShown);
        g_shown.clear();
        CWDocument::docxWriter = &FakeDocx;
        doc = new CWDocument;
        doc->OnNewDocument();
        doc->recordUndo = 0;
        doc->GetMainBody()->InsertText(0, u"hello", nullptr, FALSE);
        doc->SetModifiedFlag(TRUE);
        target = dir / "out.odt";
        // Known old content: the success test must see it replaced, the failure tests must find it
        // unchanged.
        std::ofstream(target) << "previous";
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        // The writer, the converter path and the message hook are not members of the fixture and
        // would carry over into the next test.
        CWDocument::docxWriter = nullptr;
        CWOdfImport::SetConverterForTesting(u"");
        qvmfc::SetMessageBoxHook(nullptr);
        fs::remove_all(dir);
        WriteTest::TearDown();
    }
    // "$2" is the DOCX (after /i), "$4" the file to write (after /o).
    void Converter(const std::string& body)
    {
        const fs::path script = dir / "OdfConverter";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it runs. The chmod then adds the execute bit, which a newly created file lacks.
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        ::chmod(script.c_str(), 0755);
        CWOdfImport::SetConverterForTesting(qvwin::FromLinuxPath(script.string()).c_str());
    }
    BOOL Export(DWORD timeout = 30000) { return doc->ExportOdtTo(qvwin::FromLinuxPath(target.string()).c_str(), timeout); }
    bool Shown(const std::u16string& text) const
    {
        // A message matches when it contains the text, so a caller can leave out a part that
        // varies, such as an error number.
        for (const std::u16string& s : g_shown)
            if (s.find(text) != std::u16string::npos)
                return true;
        return false;
    }

    CWDocument* doc = nullptr;
    fs::path dir, target;
};

} // namespace

TEST_F(OdtExport, TheConvertedFileReplacesTheTarget)
{
    // The script checks the order of the switches and ends with 9 if one is wrong, which would
    // make the export fail. The "odt:" prefix proves that the result came through the converter
    // and was not just the DOCX copied.
    Converter("[ \"$1\" = /i ] && [ \"$3\" = /o ] && [ \"$5\" = /f ] || exit 9\n"
              "{ printf 'odt:'; cat \"$2\"; } > \"$4\"");
    const CString pathBefore = doc->GetPathName();
    const INT typeBefore = doc->typeCode;
    EXPECT_TRUE(Export());
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(Slurp(target), "odt:hello");
    // The export is a copy: name, type and the unsaved state stay.
    EXPECT_EQ(doc->GetPathName(), pathBefore);
    EXPECT_EQ(doc->typeCode, typeBefore);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(OdtExport, FailuresLeaveTheTargetAsItWas)
{
    struct Case {
        const char* what;
        const char* script;
        bool writer;
        DWORD timeout;
        const char16_t* message;
    };
    // The first converter leaves a partial result, the second reports success but writes nothing;
    // both must count as failures. With a limit of 200 ms against a sleep of 5 s the third times
    // out, and its message still says 30 sec. The last converter would succeed, so that failure
    // can only come from the null writer.
    for (const Case& c : {
             Case{"failing converter", "echo half > \"$4\"; exit 3", true, 30000,
                  u"Odf to ooxml conversion failed, error code: 3"},
             Case{"no result", "exit 0", true, 30000, u"Odf to ooxml conversion failed, error code: 0"},
             Case{"hanging converter", "sleep 5; echo late > \"$4\"", true, 200,
                  u"Odf to ooxml conversion did not respond in 30 sec."},
             Case{"no DOCX writer", "cp \"$2\" \"$4\"", false, 30000, u"export to docx failed"},
         }) {
        g_shown.clear();
        Converter(c.script);
        CWDocument::docxWriter = c.writer ? &FakeDocx : nullptr;
        EXPECT_FALSE(Export(c.timeout)) << c.what;
        EXPECT_TRUE(Shown(c.message)) << c.what;
        EXPECT_EQ(Slurp(target), "previous") << c.what;
    }
    g_shown.clear();
    // The last case left the writer null; without this the export would stop there and never try
    // to start the converter.
    CWDocument::docxWriter = &FakeDocx;
    CWOdfImport::SetConverterForTesting(u"/nowhere/odf/OdfConverter.exe");
    EXPECT_FALSE(Export());
    EXPECT_TRUE(Shown(u"execution of OdfConverter failed, error code: "));
    EXPECT_EQ(Slurp(target), "previous");
}

TEST_F(OdtExport, TheCommandIsTheDocumentsOwn)
{
    AFX_CMDHANDLERINFO info{};
    // With a handler info passed in, OnCmdMsg only looks up the handler and fills in the info; no
    // export is run.
    EXPECT_TRUE(doc->OnCmdMsg(2503, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, static_cast<CCmdTarget*>(doc));
}
