// Printing a mail merge: every page once per record of the data source, each copy with its own
// record's values; a source without records, or one that fails while the job runs, prints nothing.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/ZoomCombo.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/Print.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

constexpr UINT CmdInsertMailMergeField = 38577, CmdMergeToNewDocument = 38609, CmdPrint = ID_FILE_PRINT;

// Runs a shell command and returns what it wrote to standard output. A command that cannot be
// started gives an empty string, and the exit status is not looked at, so callers judge by the
// text alone.
std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Reads the number from the "Pages:" line, so "Pages:   6" gives 6. A missing or unreadable file
// produces no such line and gives -1, which matches no expected count.
int PdfPages(const std::string& pdf)
{
    std::smatch m;
    const std::string info = Output("/usr/bin/pdfinfo '" + pdf + "' 2>/dev/null");
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : -1;
}

// Pages count from 1. The same number as first and last page limits the text to that page, and the
// lone dash sends it to standard output.
std::string PdfPageText(const std::string& pdf, int page)
{
    const std::string n = std::to_string(page);
    return Output("/usr/bin/pdftotext -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
}

// Adds to the started program a database file, an output PDF and helpers that build the template
// and print it. The field control is registered once for the whole suite; program, document and
// files are set up for each test.
class MergePrint : public qvwtest::AppFixture {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        HMODULE m = LoadLibraryW(u"fieldctl");
        // The class factory is fetched straight from the loaded module, so the control need not be
        // registered on the machine. A missing module or entry point leaves s_fields false, and
        // every test is then skipped.
        auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                     : nullptr;
        IUnknown* factory = nullptr;
        if (get && get(CQVFieldItem::GetClsid(), IID_IUnknown, reinterpret_cast<void**>(&factory)) == S_OK) {
            s_fields = CoRegisterClassObject(CQVFieldItem::GetClsid(), factory, CLSCTX_INPROC_SERVER,
                                             REGCLS_MULTIPLEUSE, &s_cookie) == S_OK;
            // COM holds its own reference to a registered factory, so the local one can be
            // released whether or not the registration succeeded.
            factory->Release();
        }
    }
    static void TearDownTestSuite()
    {
        // Revoking has to come before COM is uninitialised, and the cookie is meaningful only when
        // the registration succeeded.
        if (s_fields)
            CoRevokeClassObject(s_cookie);
        s_fields = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        if (!s_fields)
            GTEST_SKIP() << "the field control is not built beside the tests";
        if (access("/usr/bin/sqlite3", X_OK) != 0 || access("/usr/bin/pdfinfo", X_OK) != 0 ||
            access("/usr/bin/pdftotext", X_OK) != 0)
            GTEST_SKIP() << "/usr/bin/sqlite3 or poppler-utils is missing";
        AppFixture::SetUp();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        // Only the paths are set here. The database comes into being with a test's first Sql call
        // and the PDF with a print job, so a test can take a missing PDF as proof that nothing was
        // printed.
        source = m_config.file("people.db");
        pdf = m_config.file("merged.pdf");
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        // The data source is closed while the document still exists, since finishing the program
        // ends the document's life. Both pointers are null when SetUp stopped early.
        if (doc)
            doc->CloseActiveDataSource();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    void Sql(const std::string& sql)
    {
        // The statement is passed inside double quotes on a shell command line, so it must use
        // single quotes for its texts and contain no double quotes.
        ASSERT_EQ(std::system(("/usr/bin/sqlite3 '" + source + "' \"" + sql + "\"").c_str()), 0) << sql;
    }
    // "Dear <Name> (<Age>)" over two pages when long, each field a merge field of the source's
    // People table; inserting the first one switches the merge on (the only source is chosen).
    void Template(int fillerLines)
    {
        // Position 5 lies between the two spaces and is where Name goes. That field takes one
        // position and moves the brackets to 7 and 8, so 8 is then the place between them, where
        // Age goes. The fields must be inserted in this order.
        body->InsertText(0, u"Dear  ()\r", nullptr, FALSE);
        std::u16string filler;
        for (int i = 0; i < fillerLines; ++i)
            filler += u"Filler line\r";
        filler += u"Last page";
        // The filler goes in ahead of the last three positions of the body, the same three that
        // Text leaves out.
        body->InsertText(body->GetTextLength() - 3, filler, nullptr, FALSE);
        const std::u16string path = qvwin::FromUtf8(source);
        for (const auto& [at, field] : {std::pair{5, u"Name"}, std::pair{8, u"Age"}}) {
            body->SetSelection(at, at);
            body->SetCaret(at);
            const char16_t* name = field;
            // Answers in place of the dialog with file, table and field name. The override lasts
            // until the end of this loop pass, so the command has to be sent within it.
            qvcore::seams::Override<decltype(qvcore::seams::Get().insertMergeField)> choose(
                qvcore::seams::Get().insertMergeField, [&](CString& n, CString& t, CString& f) {
                    n = path.c_str();
                    t = u"People";
                    f = name;
                    return true;
                });
            view->SendMessage(WM_COMMAND, CmdInsertMailMergeField, 0);
            TestPumpMessages();
        }
        ASSERT_EQ(body->fields.GetCount(), 2);
    }
    // Prints through the print dialog into the PDF file; true when a job was printed.
    bool Print()
    {
        // Two dialogs appear one after the other: the print dialog, where printing to a file is
        // switched on, and then the one that asks for the file name.
        HeadlessAnswer print{u"#14139", IDOK, {{QV_PD_TOFILE, u"1"}}};
        HeadlessAnswer file{u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}};
        HeadlessScriptSetForTesting({print, file});
        // The counter is shared by all views and keeps growing over the tests, so only its rise
        // during this call says that a job was printed.
        const int jobs = CWView::s_nJobsPrinted;
        view->SendMessage(WM_COMMAND, CmdPrint, 0);
        TestPumpMessages();
        // A job that stops early may never ask for the file name; its unused answer must not stay
        // behind for a later dialog.
        HeadlessScriptSetForTesting({});
        // Holds for failed jobs too: whatever way the printing ended, the view must no longer
        // count itself as printing.
        EXPECT_EQ(view->GetPrintingCount(), 0);
        return CWView::s_nJobsPrinted > jobs;
    }
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    std::string source, pdf;
    static inline bool s_fields = false;
    static inline DWORD s_cookie = 0;
};

} // namespace

TEST_F(MergePrint, EachRecordPrintsItsOwnCopyOfEveryPageInOrder)
{
    Sql("CREATE TABLE People(Name TEXT, Age INTEGER);"
        "INSERT INTO People VALUES('Annabel', 31), ('Bartholomew', 42), ('Cyrilla', 27);");
    // Two pages a record: record 1's pages, then record 2's, then record 3's.
    Template(70);
    ASSERT_TRUE(doc->IsMailMerge());
    doc->LayoutAllBodies();
    ASSERT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(doc->GetMergeRecordCount(), 3);
    // Three records times two laid-out pages make six printed pages, while the document itself
    // still has two.
    EXPECT_EQ(doc->GetPrintedPageCount(), 6);
    const std::u16string before = Text();
    // A selection away from the start makes it visible below whether printing puts selection and
    // caret back.
    body->SetSelection(2, 4);
    body->SetCaret(4);

    ASSERT_TRUE(Print());
    ASSERT_EQ(PdfPages(pdf), 6);
    const char* names[] = {"Annabel", "Bartholomew", "Cyrilla"};
    const char* ages[] = {"31", "42", "27"};
    for (int r = 0; r < 3; ++r) {
        // Records count from 0 and PDF pages from 1: for the second record, r = 1, these are pages
        // 3 and 4.
        const std::string first = PdfPageText(pdf, 2 * r + 1), second = PdfPageText(pdf, 2 * r + 2);
        EXPECT_NE(first.find(std::string("Dear ") + names[r] + " (" + ages[r] + ")"), std::string::npos) << first;
        EXPECT_EQ(first.find("Last page"), std::string::npos) << first;
        EXPECT_NE(second.find("Last page"), std::string::npos) << second;
        // Another record's name on this page would mean that the field values were not renewed
        // between the copies.
        for (int other = 0; other < 3; ++other) {
            if (other != r) {
                EXPECT_EQ(first.find(names[other]), std::string::npos) << first;
            }
        }
    }
    // The template is as it was: its fields, text, selection and caret.
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(body->fields.GetCount(), 2);
    EXPECT_EQ(body->selStart, 2);
    EXPECT_EQ(body->selEnd, 4);
    EXPECT_EQ(body->caretPos, 4);
}

TEST_F(MergePrint, AnEmptySourcePrintsNothingAfterAMessage)
{
    Sql("CREATE TABLE People(Name TEXT, Age INTEGER);");
    Template(0);
    ASSERT_TRUE(doc->IsMailMerge());
    // Takes out what has been logged so far, so that a message found below can only come from the
    // print command.
    HeadlessLogTakeForTesting();
    EXPECT_FALSE(Print());
    EXPECT_FALSE(std::filesystem::exists(pdf));
    bool told = false;
    for (const auto& line : HeadlessLogTakeForTesting())
        told = told || line.find(u"no records") != std::u16string::npos;
    EXPECT_TRUE(told);
}

TEST_F(MergePrint, ASourceThatFailsDuringTheJobLeavesNoFile)
{
    Sql("CREATE TABLE People(Name TEXT, Age INTEGER);"
        "INSERT INTO People VALUES('Annabel', 31), ('Bartholomew', 42);");
    Template(0);
    ASSERT_TRUE(doc->IsMailMerge());
    // The source goes away after it was opened: its records cannot be read any more.
    std::filesystem::remove(source);
    // On Unix a removed file can still be read through a handle that is open, so the connections
    // have to be closed as well before reading fails.
    QVCloseRunningDatabases(0);
    const std::u16string before = Text();
    EXPECT_FALSE(Print());
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(Text(), before);
}

TEST_F(MergePrint, WithoutMergeThePagesPrintOnce)
{
    Sql("CREATE TABLE People(Name TEXT, Age INTEGER);"
        "INSERT INTO People VALUES('Annabel', 31), ('Bartholomew', 42);");
    Template(70);
    // Switching the merge off again.
    doc->OnMailMerge();
    ASSERT_FALSE(doc->IsMailMerge());
    // Without a merge the count is 1, not 0 and not the table's two records, so the two pages are
    // printed once.
    EXPECT_EQ(doc->GetMergeRecordCount(), 1);
    ASSERT_TRUE(Print());
    EXPECT_EQ(PdfPages(pdf), 2);
}

TEST_F(MergePrint, MergingIntoANewDocumentGivesOneCopyPerRecord)
{
    Sql("CREATE TABLE People(Name TEXT, Age INTEGER);"
        "INSERT INTO People VALUES('Annabel', 31), ('Bartholomew', 42), ('Cyrilla', 27);");
    Template(0);
    const std::u16string before = Text();
    view->SendMessage(WM_COMMAND, CmdMergeToNewDocument, 0);
    TestPumpMessages();
    CWView* merged = GetActiveWView();
    ASSERT_NE(merged, nullptr);
    ASSERT_NE(merged, view);
    CWDocument* result = merged->GetWDocument();
    ASSERT_NE(result, doc);
    std::u16string text = result->GetMainBody()->GetTextRange(0, result->GetMainBody()->GetTextLength() - 3);
    // Makes the control characters readable: character 13, the paragraph end, becomes a bar and
    // character 12 becomes a caret sign. The expected text shows character 12 between the copies
    // but not after the last one.
    for (char16_t& c : text)
        c = c == 13 ? u'|' : c == 12 ? u'^' : c;
    EXPECT_EQ(text, u"Dear Annabel (31)|Last page|^Dear Bartholomew (42)|Last page|^Dear Cyrilla (27)|Last page");
    // The values arrive as ordinary text, so the new document no longer depends on the data
    // source.
    EXPECT_EQ(result->GetMainBody()->fields.GetCount(), 0);
    EXPECT_TRUE(result->IsModified());
    EXPECT_EQ(result->GetMainBody()->caretPos, 0);
    // The template is left as it was.
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(body->fields.GetCount(), 2);
}

TEST_F(MergePrint, TheMergedDocumentsViewTakesTheZoomBoxsNextTextAndIsForgottenWhenClosed)
{
    Sql("CREATE TABLE People(Name TEXT, Age INTEGER);"
        "INSERT INTO People VALUES('Annabel', 31), ('Bartholomew', 42);");
    Template(0);
    CWCustomFrameData* frame = GetCustomFrameData();
    ASSERT_NE(frame, nullptr);
    // New views of later tests start at the usual zoom again.
    struct ZoomReset {
        ~ZoomReset() { CWView::ResetLastZoomForTesting(); }
    } zoomReset;
    // The template's view got 130 % from the box; the new view starts at the zoom it left.
    CWZoomCombo::SetViewZoomText(*view, u"130");
    ASSERT_EQ(view->GetZoomPercent(), 130);
    // Moves the view's zoom away from the box's last text. From here on "130" is still the last
    // text applied, though no longer the zoom in force.
    view->SetZoom(4, 90);
    view->SendMessage(WM_COMMAND, CmdMergeToNewDocument, 0);
    TestPumpMessages();
    CWView* merged = GetActiveWView();
    ASSERT_NE(merged, view);
    EXPECT_EQ(frame->GetActiveView(), merged);
    // The same text again applies to the new view: the last text was the other view's.
    CWZoomCombo::SetViewZoomText(*merged, u"130");
    EXPECT_EQ(merged->GetZoomPercent(), 130);
    // A freshly merged document is marked as modified; the mark is taken off before it is closed.
    merged->GetWDocument()->SetModifiedFlag(FALSE);
    merged->GetWDocument()->OnCloseDocument();
    TestPumpMessages();
    // The view has been closed by now, so the pointer is only compared and must not be used to
    // reach the view.
    EXPECT_NE(frame->GetActiveView(), merged);
}

TEST_F(MergePrint, LabelsOfARecordFollowOneAnotherOnTheSheet)
{
    Sql("CREATE TABLE People(Name TEXT, Age INTEGER);"
        "INSERT INTO People VALUES('Annabel', 31), ('Bartholomew', 42), ('Cyrilla', 27), ('Desmond', 55);");
    Template(0);
    ASSERT_TRUE(doc->IsMailMerge());
    // 2 x 4 labels of 87.5 x 55 mm on A4, two a record: four records fill the sheet.
    SectionRecord& section = doc->GetSection(0);
    section.alternative = 1;
    // Lengths are in tenths of a millimetre: 2100 by 2970 is A4, 875 by 550 is one label and the
    // gap of 50 is 5 mm. Two columns of four rows give eight places, which four records with two
    // labels each fill exactly.
    section.format.Width() = 2100;
    section.format.Height() = 2970;
    section.LabelColumns() = 2;
    section.LabelRows() = 4;
    section.LabelGapH() = 50;
    section.LabelsPerRecord() = 2;
    doc->SetSectionPageSetup(0, RECT{25, 25, 25, 25}, SIZE{875, 550}, TRUE, TRUE);
    doc->LayoutAllBodies();
    ASSERT_EQ(doc->GetPageCount(), 1);
    // Here records share a sheet, so the printed count is not the record count times the pages:
    // all eight labels fit on one.
    EXPECT_EQ(doc->GetPrintedPageCount(), 1);
    const std::u16string before = Text();

    ASSERT_TRUE(Print());
    ASSERT_EQ(PdfPages(pdf), 1);
    const std::string sheet = Output("/usr/bin/pdftotext -layout '" + pdf + "' - 2>/dev/null");
    size_t previous = 0;
    // Each name must occur exactly twice, once for each of its record's labels, and its first
    // occurrence must not come before that of the preceding record.
    for (const char* name : {"Annabel", "Bartholomew", "Cyrilla", "Desmond"}) {
        const size_t first = sheet.find(name);
        ASSERT_NE(first, std::string::npos) << name << "\n" << sheet;
        EXPECT_GE(first, previous) << name << "\n" << sheet;
        const size_t second = sheet.find(name, first + 1);
        EXPECT_NE(second, std::string::npos) << name << "\n" << sheet;
        EXPECT_EQ(sheet.find(name, second + 1), std::string::npos) << name << "\n" << sheet;
        previous = first;
    }
    EXPECT_EQ(Text(), before);
}
