/*
 * Exercises documents and their template against real files in a temporary folder, with no
 * windows. A message box hook and a table of host callbacks take the place of the user interface:
 * they record prompts, events and recent files in globals and give scripted answers. The test
 * template creates a document, lets it load a file through Serialize or start empty, and lists it
 * until it closes. Tests save, reopen, close and route commands, then compare files and recorded
 * globals. The fixture installs both hooks and clears the records before each test, and removes
 * hooks and folder afterwards.
 */
#include "platform/mfc/Archive.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::u16string> g_prompts;
std::vector<int> g_answers; // answers of the next message boxes; empty: the default button
std::vector<std::u16string> g_mru;
std::vector<std::string> g_events;
CString g_promptedName;
bool g_promptGivesName = false;

// Records the text, then uses up one scripted answer per call. Once the list is empty it answers
// the default button for type, so a test may leave answers it does not care about unscripted.
int ScriptedMessageBox(LPCWSTR text, UINT type, UINT)
{
    g_prompts.emplace_back(text);
    if (g_answers.empty())
        return qvmfc::DefaultMessageBoxAnswer(type);
    int a = g_answers.front();
    g_answers.erase(g_answers.begin());
    return a;
}

// Callbacks in the order the host table expects. Views appear only as the numbers of their
// pointers and are not dereferenced, which lets tests pass made-up ones. The table has static
// storage because its address is handed over in SetUp.
const qvmfc::DocumentHost kHost = {
    [](CView* view, CView* sender, LPARAM hint, CObject*) {
        g_events.push_back("update " + std::to_string(reinterpret_cast<UINT_PTR>(view)) + " from " +
                           std::to_string(reinterpret_cast<UINT_PTR>(sender)) + " hint " + std::to_string(hint));
    },
    [](CView*, CDocument* doc) { g_events.push_back(doc ? "attach" : "detach"); },
    [](CDocument* doc) { g_events.push_back("title " + qvwin::ToUtf8(doc->GetTitle().GetString())); },
    [](CDocument*) { g_events.push_back("close frames"); },
    [](LPCTSTR path) { g_mru.emplace_back(path); },
    [](CString& name, UINT, DWORD, BOOL, CDocTemplate*) -> BOOL {
        g_events.push_back("prompt " + qvwin::ToUtf8(name.GetString()));
        if (!g_promptGivesName)
            return FALSE;
        name = g_promptedName;
        return TRUE;
    },
};

class CNoteDoc : public CDocument {
    DECLARE_DYNCREATE(CNoteDoc)
public:
    CString m_text;
    // Makes storing fail after the text has gone to the archive, so the save breaks off with
    // output already begun.
    bool m_failStore = false;
    int m_deleteContentsCalls = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_text;
            if (m_failStore)
                AfxThrowArchiveException(CArchiveException::genericException);
        } else {
            ar >> m_text;
        }
    }
    void DeleteContents() override
    {
        ++m_deleteContentsCalls;
        m_text.Empty();
    }
    // A document that another one holds (an object embedded in it) closes with it.
    CDocument* m_closesWith = nullptr;
    void OnCloseDocument() override
    {
        // The link is cleared before the other document closes, so it is followed once at most.
        // The base call comes last, since closing may delete this object.
        if (CDocument* other = std::exchange(m_closesWith, nullptr))
            other->OnCloseDocument();
        CDocument::OnCloseDocument();
    }
};
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)

// A template without frames: opening makes the document and reads the file.
class CTestTemplate : public CDocTemplate {
public:
    CTestTemplate() : CDocTemplate(0, RUNTIME_CLASS(CNoteDoc), nullptr, nullptr)
    {
        // The parts between newlines count by position. Note is the base of default titles such as
        // Note1, and .qvn;.txt lists the extensions taken as native, the first also being the one
        // added to a proposed name.
        m_strDocStrings = u"\nNote\nNote\nNote Files (*.qvn)\n.qvn;.txt\nQv.Note\nQv Note";
    }
    int m_templateCommands = 0;
    // Creates the document first, since it does the reading itself. On failure it is deleted,
    // which also takes it off the template's list; only a document that opened gets its path or a
    // default title. The template keeps track of the returned document.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL = TRUE) override
    {
        CDocument* pDoc = CreateNewDocument();
        if (pDoc == nullptr)
            return nullptr;
        BOOL ok = lpszPathName ? pDoc->OnOpenDocument(lpszPathName) : pDoc->OnNewDocument();
        if (!ok) {
            delete pDoc;
            return nullptr;
        }
        if (lpszPathName)
            pDoc->SetPathName(lpszPathName);
        else
            SetDefaultTitle(pDoc);
        return pDoc;
    }
    void OnTemplateCommand() { ++m_templateCommands; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestTemplate, CDocTemplate)
    ON_COMMAND(0x8001, &CTestTemplate::OnTemplateCommand)
END_MESSAGE_MAP()

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_prompts.clear();
        g_answers.clear();
        g_mru.clear();
        g_events.clear();
        g_promptGivesName = false;
        qvmfc::SetMessageBoxHook(&ScriptedMessageBox);
        qvmfc::SetDocumentHost(&kHost);
        // Process id and test name keep the folders of tests that run at the same time apart.
        dir = fs::temp_directory_path() / ("qvdoc-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        qvmfc::SetDocumentHost(nullptr);
        fs::remove_all(dir);
    }
    CString Path(const char* name) const
    {
        std::string s = (dir / name).string();
        return CString(std::u16string(s.begin(), s.end()).c_str());
    }
    static std::string Read(const CString& path)
    {
        std::ifstream in(qvwin::ToUtf8(path.GetString()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

} // namespace

TEST_F(DocumentTest, SaveAndReopenRoundTripThroughSerialize)
{
    CTestTemplate tmpl;
    CDocument* created = tmpl.OpenDocumentFile(nullptr);
    ASSERT_NE(created, nullptr);
    auto* doc = static_cast<CNoteDoc*>(created);
    EXPECT_EQ(doc->GetTitle(), CString(u"Note1"));
    doc->m_text = u"Hello, world";
    doc->SetModifiedFlag();

    CString path = Path("a.qvn");
    ASSERT_TRUE(doc->DoSave(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), CString(u"a.qvn"));
    EXPECT_EQ(g_mru.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "a.qvn.~qvsave"));

    auto* reopened = static_cast<CNoteDoc*>(tmpl.OpenDocumentFile(path));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->m_text, CString(u"Hello, world"));
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_EQ(reopened->GetDocTemplate(), &tmpl);
    EXPECT_TRUE(g_prompts.empty());
}

// A save writes under a name of its own: a link planted under the name a save once wrote through
// leads nowhere, the file it names keeps its bytes and the target is a file of its own.
TEST_F(DocumentTest, ASaveNeverWritesThroughALinkPlantedBesideTheFile)
{
    CTestTemplate tmpl;
    auto* doc = static_cast<CNoteDoc*>(tmpl.OpenDocumentFile(nullptr));
    doc->m_text = u"saved";
    std::ofstream(dir / "victim", std::ios::binary) << "keep";
    // The planted link leads to victim. A save that wrote through it would change victim's bytes,
    // and one that then renamed the link into place would leave d.qvn a link; the checks below
    // cover both.
    fs::create_symlink(dir / "victim", dir / "d.qvn.~qvsave");
    ASSERT_TRUE(doc->OnSaveDocument(Path("d.qvn")));
    EXPECT_EQ(Read(Path("victim")), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "d.qvn"));
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        (void)entry, ++entries;
    EXPECT_EQ(entries, 3u); // the target, the link and the file it names
    auto* reopened = static_cast<CNoteDoc*>(tmpl.OpenDocumentFile(Path("d.qvn")));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->m_text, CString(u"saved"));
}

TEST_F(DocumentTest, FailedSaveKeepsThePreviousFileAndReports)
{
    CTestTemplate tmpl;
    auto* doc = static_cast<CNoteDoc*>(tmpl.OpenDocumentFile(nullptr));
    doc->m_text = u"first";
    CString path = Path("b.qvn");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    std::string before = Read(path);

    doc->m_text = u"second, never complete";
    // Serialize now throws after writing the text; the file must keep the bytes of the first save,
    // the document must stay modified and one message must appear.
    doc->m_failStore = true;
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->OnSaveDocument(path));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Read(path), before);
    EXPECT_FALSE(fs::exists(dir / "b.qvn.~qvsave"));
    EXPECT_EQ(g_prompts.size(), 1u);

    EXPECT_FALSE(doc->OnSaveDocument(Path("missing-folder/c.qvn")));
    EXPECT_EQ(g_prompts.size(), 2u);
}

TEST_F(DocumentTest, OpeningAMissingOrDamagedFileFailsCleanly)
{
    CTestTemplate tmpl;
    EXPECT_EQ(tmpl.OpenDocumentFile(Path("none.qvn")), nullptr);
    {
        // The inner block closes the stream, so the bytes are on disk before the file is opened
        // below.
        std::ofstream out((dir / "bad.qvn").string(), std::ios::binary);
        out << "\xff\xff\xff\xff\x7f"; // a string length far past the end
    }
    EXPECT_EQ(tmpl.OpenDocumentFile(Path("bad.qvn")), nullptr);
    EXPECT_EQ(g_prompts.size(), 2u);
    EXPECT_EQ(tmpl.GetFirstDocPosition(), nullptr) << "failed documents are not kept";
}

TEST_F(DocumentTest, SaveModifiedFollowsTheAnswer)
{
    // Answers are button ids: 6 Yes, 7 No, 2 Cancel. The result tells whether closing may go on,
    // so No gives TRUE without a file, while Cancel, or a cancelled name dialog after Yes, gives
    // FALSE.
    struct Case {
        const char* name;
        bool modified;
        std::vector<int> answers; // empty: the default button (Yes)
        bool hasPath;
        bool promptGivesName;
        BOOL result;
        bool saved;
        size_t prompts;
    } cases[] = {
        {"unmodified", false, {}, true, false, TRUE, false, 0},
        {"yes", true, {6}, true, false, TRUE, true, 1},
        {"default button is yes", true, {}, true, false, TRUE, true, 1},
        {"no", true, {7}, true, false, TRUE, false, 1},
        {"cancel", true, {2}, true, false, FALSE, false, 1},
        {"yes, untitled, name dialog cancelled", true, {6}, false, false, FALSE, false, 1},
        {"yes, untitled, name given", true, {6}, false, true, TRUE, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_prompts.clear();
        g_events.clear();
        g_answers = c.answers;
        g_promptGivesName = c.promptGivesName;
        // A new template for each row, because the untitled rows expect the title Note1 again.
        CTestTemplate tmpl;
        auto* doc = static_cast<CNoteDoc*>(tmpl.OpenDocumentFile(nullptr));
        CString path = Path("s.qvn");
        fs::remove(dir / "s.qvn");
        if (c.hasPath)
            doc->SetPathName(path, FALSE);
        g_promptedName = path;
        doc->m_text = u"changed";
        doc->SetModifiedFlag(c.modified);
        EXPECT_EQ(doc->SaveModified(), c.result);
        EXPECT_EQ(fs::exists(dir / "s.qvn"), c.saved);
        EXPECT_EQ(g_prompts.size(), c.prompts);
        if (c.prompts) {
            EXPECT_EQ(qvwin::ToUtf8(g_prompts[0]), c.hasPath ? "Save changes to s.qvn?" : "Save changes to Note1?");
        }
        if (!c.hasPath && c.modified) {
            EXPECT_NE(std::find(g_events.begin(), g_events.end(), "prompt Note1.qvn"), g_events.end());
        }
    }
}

TEST_F(DocumentTest, CommandsRouteFromDocumentToTemplate)
{
    CTestTemplate tmpl;
    auto* doc = static_cast<CNoteDoc*>(tmpl.OpenDocumentFile(nullptr));
    doc->SetPathName(Path("r.qvn"), FALSE);
    doc->SetModifiedFlag();
    // The document handles the save itself. It has no entry for 0x8001 and passes it to the
    // template; 0x8002 is unknown to both, so the answer is FALSE.
    EXPECT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(fs::exists(dir / "r.qvn"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->OnCmdMsg(0x8001, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(tmpl.m_templateCommands, 1);
    EXPECT_FALSE(doc->OnCmdMsg(0x8002, CN_COMMAND, nullptr, nullptr));

    CCmdUI ui;
    ui.m_nID = 0x8001;
    ui.DoUpdate(doc, TRUE);
    EXPECT_TRUE(ui.m_bEnableChanged);
}

TEST_F(DocumentTest, MatchDocTypeByOpenPathAndExtension)
{
    CTestTemplate tmpl;
    CDocument* open = tmpl.OpenDocumentFile(nullptr);
    open->SetPathName(Path("open.qvn"), FALSE);
    // The open document is matched by path without regard to case, and its file need not exist on
    // disk. Failing that, a listed extension, again in either case, gives a native match; another
    // extension, or none, gives a foreign one.
    struct Case {
        const char* file;
        CDocTemplate::Confidence expected;
    } cases[] = {
        {"open.qvn", CDocTemplate::yesAlreadyOpen}, {"OPEN.QVN", CDocTemplate::yesAlreadyOpen},
        {"other.qvn", CDocTemplate::yesAttemptNative}, {"notes.TXT", CDocTemplate::yesAttemptNative},
        {"sheet.qvc", CDocTemplate::yesAttemptForeign}, {"noext", CDocTemplate::yesAttemptForeign},
    };
    for (const Case& c : cases) {
        CDocument* match = nullptr;
        EXPECT_EQ(tmpl.MatchDocType(Path(c.file), match), c.expected) << c.file;
        EXPECT_EQ(match, c.expected == CDocTemplate::yesAlreadyOpen ? open : nullptr) << c.file;
    }
    CDocument* match = nullptr;
    EXPECT_EQ(tmpl.MatchDocType(u"", match), CDocTemplate::noAttempt);
}

TEST_F(DocumentTest, ViewsAreUpdatedAndTheLastOneClosesTheDocument)
{
    CTestTemplate tmpl;
    CDocument* doc = tmpl.OpenDocumentFile(nullptr);
    // Not real views, only distinct pointer values, shown as 16 and 32 in the log. Nothing may
    // call through them.
    auto* v1 = reinterpret_cast<CView*>(UINT_PTR(0x10));
    auto* v2 = reinterpret_cast<CView*>(UINT_PTR(0x20));
    doc->AddView(v1);
    doc->AddView(v2);
    doc->AddView(v1); // once only
    g_events.clear();
    // The sender is left out, so only 32 hears of it; with a null sender both views do, in the
    // order they were added, and the repeated AddView(v1) brings no second call.
    doc->UpdateAllViews(v1, 5);
    doc->UpdateAllViews(nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"update 32 from 16 hint 5", "update 16 from 0 hint 0",
                                                  "update 32 from 0 hint 0"}));
    g_events.clear();
    doc->RemoveView(v1);
    EXPECT_NE(tmpl.GetFirstDocPosition(), nullptr);
    doc->RemoveView(v2); // the last view: the document closes and deletes itself
    // A view that goes renumbers the frames of the others; the last one closes the document.
    EXPECT_EQ(g_events, (std::vector<std::string>{"detach", "title Note1", "detach", "close frames"}));
    EXPECT_EQ(tmpl.GetFirstDocPosition(), nullptr);
}

TEST_F(DocumentTest, ClosingAllSurvivesADocumentClosingAnother)
{
    CTestTemplate tmpl;
    auto* holder = static_cast<CNoteDoc*>(tmpl.OpenDocumentFile(nullptr));
    CDocument* held = tmpl.OpenDocumentFile(nullptr);
    CDocument* third = tmpl.OpenDocumentFile(nullptr);
    ASSERT_TRUE(holder && held && third);
    // Closing holder also closes held, the next document in the list. A loop that had already
    // noted held as its next stop would then step onto a deleted object; third checks that the
    // loop still reaches the end.
    holder->m_closesWith = held;
    tmpl.CloseAllDocuments(FALSE);
    EXPECT_EQ(tmpl.GetFirstDocPosition(), nullptr);
}

// A failure from below the document names no file of its own: the message names the document's
// ("an unnamed file" before).
TEST_F(DocumentTest, AFailedOpenNamesTheDocumentsFile)
{
    CTestTemplate tmpl;
    auto* doc = static_cast<CNoteDoc*>(tmpl.OpenDocumentFile(nullptr));
    const CString path = Path("report.qvn");
    // Both exceptions are built on the stack without a file name and passed by address, so the
    // report must not delete them. FALSE marks the failure as one of loading, not saving.
    CFileException file(CFileException::genericException);
    doc->ReportSaveLoadException(path, &file, FALSE, 0);
    CArchiveException archive(CArchiveException::badIndex);
    doc->ReportSaveLoadException(path, &archive, FALSE, 0);
    ASSERT_EQ(g_prompts.size(), 2u);
    for (const std::u16string& said : g_prompts) {
        EXPECT_NE(said.find(path.GetString()), std::u16string::npos) << qvwin::ToUtf8(said);
        EXPECT_EQ(said.find(u"unnamed"), std::u16string::npos) << qvwin::ToUtf8(said);
    }
    doc->OnCloseDocument();
}
