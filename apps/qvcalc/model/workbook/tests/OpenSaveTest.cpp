/*
 * Drives workbook opening and saving end to end with real files in the tests' temporary folder,
 * then checks cells, file type, path name, messages and bytes on disk. Most tests write a file,
 * open it in a fresh workbook, act on it, and compare the result with a reopened copy or with the
 * bytes read beforehand. Messages gather in Shown(), so a test that expects more than one clears
 * it between steps. Save As goes through a replaceable prompt, which lets a test count the
 * questions, supply a name or refuse. Cell coordinates are zero-based, column before row, so 2, 2
 * is C3.
 */
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/win/File.h"
#include "support/qvshare/summary/SummInfo.h"

#include <sys/stat.h>

using booktest::BookTest;
using booktest::Shown;

namespace {

// The fixture fixes the number of sheets in a new workbook and makes small native files for the
// tests to open.
class OpenSave : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Set after the base setup, so nothing done there can override it. Tests that use
        // GetSheet(1) or expect two sheets in a new workbook depend on this value.
        CSAppSettings::Get().worksheetCount = 2;
    }
    // A native file with one cell at A1.
    std::string SavedFile(const std::string& name, const char16_t* text)
    {
        // The save goes through the same OnSaveDocument the tests exercise, so the extension in
        // the name matters: the callers pass qzs or qxt names.
        const std::string path = TempPath(name);
        CSWorkbook* wb = NewBook();
        Enter(*wb->GetSheet(0), 0, 0, text);
        // EXPECT rather than ASSERT, because the fatal form returns void and cannot be used in a
        // function that returns a string. A failed save is reported here, and the path is still
        // returned.
        EXPECT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
        return path;
    }
};

// A Vantrel notebook record by record: BOF with a version, records, EOF.
struct NotebookFile {
    booktest::Bytes b;
    // The opening record carries the version low byte first: 0x1001 is stored as 0x01, 0x10.
    explicit NotebookFile(int version) { rec(0, {BYTE(version), BYTE(version >> 8)}); }
    // Appends one record: a 16-bit type, a 16-bit length, then the data. rec(203, {0}) adds type
    // 203, length 1 and one zero byte, five bytes in all. The length field limits the data to
    // 65535 bytes. Returning the object lets calls be chained.
    NotebookFile& rec(int type, const std::vector<BYTE>& data)
    {
        b.u16(type).u16(int(data.size())).raw(data);
        return *this;
    }
    // One sheet holding a label at A1.
    NotebookFile& sheet(int number, const std::string& name, const std::string& label)
    {
        // The order matters: record 202 opens the sheet, 204 names it, 15 holds the cell, and 203
        // closes the sheet with the same number. The number is cut to one byte, so it must stay
        // below 256.
        rec(202, {BYTE(number)});
        std::vector<BYTE> n(name.begin(), name.end());
        // The name is stored with a closing zero byte, which counts towards the record's length:
        // "Notes" takes six bytes.
        n.push_back(0);
        rec(204, n);
        // The second byte repeats the sheet number and so ties the cell to its sheet. The
        // apostrophe goes in front of the label's text as part of the stored string, yet the
        // opened cell reads without it: "hello", not "'hello".
        std::vector<BYTE> cell = {0, BYTE(number), 0, 0, 0, 0, '\''};
        cell.insert(cell.end(), label.begin(), label.end());
        cell.push_back(0);
        return rec(15, cell).rec(203, {BYTE(number)});
    }
    // Adds the closing record and returns the bytes by value, so a temporary NotebookFile can be
    // built and finished in one expression. Each call appends another closing record, so call it
    // once, last.
    std::vector<BYTE> end() { return rec(1, {}).b.b; }
};

} // namespace

TEST_F(OpenSave, FileTypesComeFromTheExtension)
{
    // The cases cover upper-case extensions, an unknown extension, which gives 0, and a dot that
    // belongs to a folder: "/x.y/e" has no extension of its own and also gives 0. The three
    // notebook extensions share type 9.
    struct Case {
        const char16_t* path;
        int type;
    } cases[] = {{u"a.qzs", 1}, {u"b.QXT", 2}, {u"c.txt", 12}, {u"d.xlsx", 14}, {u"/x.y/e", 0}, {u"f.doc", 0},
                 {u"g.WB2", 9},  {u"h.wb1", 9},  {u"i.wb3", 9}};
    for (const Case& c : cases)
        EXPECT_EQ(CSWorkbook::GetFileTypeOfPath(c.path), c.type) << booktest::U8(c.path);
}

TEST_F(OpenSave, AnEmptyWorkbookFileOpensAsANewWorkbookBoundToIt)
{
    const std::string path = TempPath("empty.qzs");
    // Zero bytes are a special case: the file is not rejected as a foreign format, but gives a
    // workbook with the configured two sheets and no message.
    booktest::WriteFile(path, {});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(std::u16string(wb->GetPathName().GetString()).find(u"empty.qzs") != std::u16string::npos, true);
    EXPECT_EQ(wb->GetSheetCount(), 2);
    EXPECT_TRUE(Shown().empty());
    Close(wb);
}

TEST_F(OpenSave, MissingAndForeignFilesGiveClearErrors)
{
    CSWorkbook* wb = NewBook();
    // A path that does not exist and a file whose content does not match its name fail with
    // different messages. The first is compared whole, the second by its number alone, as more
    // text may follow it.
    EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(TempPath("missing.qzs"))));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#61696");
    // Without this the second failure would be counted together with the first, and the size check
    // below would find two messages.
    Shown().clear();
    const std::string text = TempPath("plain.xlsx");
    booktest::WriteFile(text, {'a', ',', 'b', '\n'});
    EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(text)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].substr(0, 6), u"#15108");
    Close(wb);
}

TEST_F(OpenSave, ANativeFileUnderATextNameOpensAndKeepsItsType)
{
    const std::string native = SavedFile("native.qzs", u"kept");
    const std::string renamed = TempPath("native.txt");
    // Copies the native bytes unchanged under a txt name, so the content and the extension
    // disagree. The content decides how the file is read, while the name decides the type kept:
    // 12.
    booktest::WriteFile(renamed, booktest::ReadFile(native));
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(renamed)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"kept");
    EXPECT_EQ(wb->GetFileType(), 12);
    // Saved under its text name, it becomes the text of its active sheet.
    EXPECT_TRUE(wb->OnSaveDocument(booktest::Path16(renamed)));
    EXPECT_TRUE(Shown().empty());
    // The expected file is seven 16-bit units, 14 bytes: the byte order mark, the four letters of
    // "kept", and a carriage return with a line feed. Comparing the whole file also shows that
    // nothing of the native format remains.
    EXPECT_EQ(booktest::ReadFile(renamed), booktest::Bytes{}.u16(0xFEFF).u16('k').u16('e').u16('p').u16('t').u16('\r').u16('\n').b);
    Close(wb);
}

TEST_F(OpenSave, ATemplateStartsAnUntitledWorkbookAndStaysUntouched)
{
    const std::string templ = SavedFile("start.qxt", u"from template");
    const auto before = booktest::ReadFile(templ);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->NewFromTemplate(booktest::Path16(templ)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"from template");
    // The empty path name is what makes DoFileSave ask for a name further down. The template's
    // path is kept apart from it, in the summary information.
    EXPECT_TRUE(wb->GetPathName().IsEmpty());
    ASSERT_NE(wb->GetSummInfo(), nullptr);
    EXPECT_EQ(std::u16string(wb->GetSummInfo()->GetTemplate().GetString()),
              std::u16string(booktest::Path16(templ).GetString()));
    Enter(*wb->GetSheet(0), 0, 1, u"more");
    bool asked = false;
    const std::string target = TempPath("fromtemplate.qzs");
    // The prompt stands in for the Save As dialog. It belongs to the class, not to one workbook,
    // and answers by changing its reference arguments: TRUE goes on with the name and type it set,
    // FALSE gives up the save.
    CSWorkbook::SetSaveAsPrompt([&](CString& name, int& type, BOOL) {
        asked = true;
        name = booktest::Path16(target);
        type = 1;
        return TRUE;
    });
    ASSERT_TRUE(wb->DoFileSave());
    EXPECT_TRUE(asked);
    Close(wb);
    // Compared after the close, so a write made while the workbook shuts down would be noticed
    // too.
    EXPECT_EQ(booktest::ReadFile(templ), before);
}

TEST_F(OpenSave, ATemplateIsReadFromAPrivateCopyGoneWithTheWorkbook)
{
    const std::string templ = SavedFile("private.qxt", u"kept");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->NewFromTemplate(booktest::Path16(templ)));
    ASSERT_NE(wb->m_lpRootStg, nullptr) << "the objects' storages stay readable";
    STATSTG st{};
    // STATFLAG_DEFAULT asks for the storage's name as well. That string is allocated for the
    // caller, so it is copied first and then released with CoTaskMemFree.
    ASSERT_TRUE(SUCCEEDED(wb->m_lpRootStg->Stat(&st, STATFLAG_DEFAULT)));
    const std::string copy = booktest::U8(st.pwcsName ? st.pwcsName : u"");
    CoTaskMemFree(st.pwcsName);
    EXPECT_NE(copy, templ);
    struct stat info {};
    // The copy has no name anyone else could open, and none a killed run could leave behind.
    EXPECT_NE(stat(copy.c_str(), &info), 0) << copy;
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"kept");
    Close(wb);
    EXPECT_NE(stat(copy.c_str(), &info), 0) << "the copy goes with the workbook";

    // A template that is not a compound file starts an empty workbook.
    const std::string broken = TempPath("broken.qxt");
    booktest::WriteFile(broken, {'n', 'o', 't'});
    wb = NewBook();
    ASSERT_TRUE(wb->NewFromTemplate(booktest::Path16(broken)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"");
    Close(wb);
}

TEST_F(OpenSave, SaveAsACopyKeepsTheWorkbooksTypeAndPath)
{
    const std::string path = SavedFile("own.qzs", u"1");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    wb->SetPathName(booktest::Path16(path), FALSE);
    EXPECT_EQ(wb->GetFileType(), 1);
    const std::string copy = TempPath("copy.qxt");
    // Type 2 is the one a qxt name gives. The workbook must still report type 1 and its own path
    // afterwards; otherwise the next plain save would go to the copy.
    ASSERT_TRUE(wb->InternalDoSaveByType(booktest::Path16(copy), 2, 1));
    EXPECT_EQ(wb->GetFileType(), 1);
    EXPECT_NE(std::u16string(wb->GetPathName().GetString()).find(u"own.qzs"), std::u16string::npos);
    EXPECT_FALSE(booktest::ReadFile(copy).empty());
    Close(wb);
}

TEST_F(OpenSave, AReadOnlyFileAsksForANewName)
{
    const std::string path = SavedFile("locked.qzs", u"1");
    // The file's own mode makes it read-only, as the attribute Windows keeps would: rights that
    // may write any file (the superuser's) change nothing.
    ::chmod(path.c_str(), 0444);
    // Confirms that the cleared write bits are seen as the read-only attribute. If they were not,
    // the save below would not take the branch under test.
    ASSERT_NE(GetFileAttributesW(booktest::Path16(path)) & FILE_ATTRIBUTE_READONLY, 0u);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    wb->SetPathName(booktest::Path16(path), FALSE);
    int asked = 0;
    CSWorkbook::SetSaveAsPrompt([&](CString&, int&, BOOL) {
        ++asked;
        return FALSE;
    });
    // The save shows its message first, then asks for another name. The prompt refuses, so
    // DoFileSave reports failure after exactly one question.
    EXPECT_FALSE(wb->DoFileSave());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10420");
    EXPECT_EQ(asked, 1);
    Close(wb);
    ::chmod(path.c_str(), 0644);
}

TEST_F(OpenSave, AFailedSaveAsOverAFileDeletesNothing)
{
    const std::string path = SavedFile("other.qzs", u"1");
    const auto before = booktest::ReadFile(path);
    CSWorkbook* wb = NewBook();
    wb->SetFileType(9); // the notebook writer refuses a name other than wb1 or wb2
    // Only the name is changed, so type 9 stays paired with a qzs name. That mismatch makes the
    // save fail after an existing file has been chosen as its target.
    CSWorkbook::SetSaveAsPrompt([&](CString& name, int&, BOOL) {
        name = booktest::Path16(path);
        return TRUE;
    });
    EXPECT_FALSE(wb->DoSave(nullptr, TRUE));
    EXPECT_EQ(booktest::ReadFile(path), before);
    Close(wb);
}

TEST_F(OpenSave, AutosaveOfAWorkbookWithAFileSavesInPlace)
{
    const std::string path = SavedFile("auto.qzs", u"1");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    wb->SetPathName(booktest::Path16(path), FALSE);
    Enter(*wb->GetSheet(0), 2, 2, u"autosaved");
    // Guards the test's premise: the edit has to mark the workbook as modified, so that the
    // autosave has something to write.
    ASSERT_TRUE(wb->IsModified());
    // The prompt should not be reached at all. ADD_FAILURE records the failure without needing a
    // particular return type, so the lambda can still answer FALSE.
    CSWorkbook::SetSaveAsPrompt([](CString&, int&, BOOL) {
        ADD_FAILURE() << "no dialog for a workbook with a file";
        return FALSE;
    });
    EXPECT_TRUE(wb->OnAutoSave());
    Close(wb);
    // A fresh workbook reads the file back, so the text can only have come from disk and not from
    // the cells in memory.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Text(*back->GetSheet(0), 2, 2), u"autosaved");
    Close(back);
}

TEST_F(OpenSave, ASelectionSavedAsAFileOpensWithOnlyItsCells)
{
    // Replaces the fixture's two sheets for this test; SetUp puts the value back to two before the
    // next one.
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 0, 0, u"out");
    Enter(*s, 2, 2, u"in");
    Enter(*s, 3, 3, u"=C3");
    const std::string path = TempPath("selection.qzs");
    // The range runs from C3 to D4, leaving out A1. The saved cells keep their places: C3 is found
    // again at 2, 2 rather than moved to A1, so the formula in D4 still points at a cell in the
    // file.
    ASSERT_TRUE(s->SaveRangesAsFile(qvwin::FromUtf8(path), {{2, 2, 3, 3}}));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"");
    EXPECT_EQ(Text(*back->GetSheet(0), 2, 2), u"in");
    EXPECT_NE(back->GetSheet(0)->FindCell(3, 3), nullptr);
    Close(back);
}

TEST_F(OpenSave, AWorkbookSavedAsANotebookReopensWithItsCells)
{
    CSWorkbook* wb = NewBook();
    Enter(*wb->GetSheet(0), 0, 0, u"first");
    Enter(*wb->GetSheet(1), 2, 3, u"12.5");
    const std::string path = TempPath("book.wb2");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    EXPECT_TRUE(Shown().empty());
    Close(wb);
    const std::vector<BYTE> bytes = booktest::ReadFile(path);
    // Must be fatal, since the next line reads bytes 4 and 5. The first four bytes are the opening
    // record's type and length; the version follows, low byte first: 0x02 and 0x10 give 0x1002.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), 0x1002);

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(back->GetFileType(), 9);
    EXPECT_FALSE(back->GetSaveInPlace()); // an import saves through Save As
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"first");
    ASSERT_NE(back->PeekSheet(1), nullptr);
    EXPECT_EQ(Text(*back->GetSheet(1), 2, 3), u"12.5");
    EXPECT_TRUE(Shown().empty());
    Close(back);
}

TEST_F(OpenSave, NotebooksOpenUnderAnyNameTheChainReaches)
{
    // A notebook name, an unknown one (the notebook is tried first) and a 1-2-3 name (tried
    // after the 1-2-3 and DOS readers): the last two carry the records in a compound file.
    struct Case {
        std::string name;
        bool compound;
    } cases[] = {{"plain.wb1", false}, {"NOTE.WB1", false}, {"later.wb3", true}, {"book.dat", true},
                 {"noext", true},      {"book.wk1", true}};
    for (const Case& c : cases) {
        // Gives three versions: 0x1001 for the plain files, 0x1007 for later.wb3, and 0xFFFF for
        // the other compound files. Testing the lower-case ending is enough, as the only wb3 case
        // is written that way.
        const int version = c.compound ? (c.name.ends_with("wb3") ? 0x1007 : 0xFFFF) : 0x1001;
        const std::vector<BYTE> records = NotebookFile(version).sheet(0, "Notes", "hello").end();
        const std::string path = TempPath(c.name);
        if (c.compound)
            booktest::WriteStreams(path, {{u"Tarvelquiston_MAIN", records}});
        else
            booktest::WriteFile(path, records);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.name;
        EXPECT_EQ(wb->GetFileType(), 9) << c.name;
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"hello") << c.name;
        EXPECT_EQ(std::u16string(wb->GetSheetName(0).GetString()), u"Notes") << c.name;
        EXPECT_TRUE(Shown().empty()) << c.name;
        // The checks above do not stop the loop, so messages left by a failing case are dropped
        // here rather than blamed on the next one.
        Shown().clear();
        Close(wb);
    }
}

TEST_F(OpenSave, APasswordNotebookIsReportedAndOpensNothing)
{
    NotebookFile locked(0x1001);
    // Record 76 comes straight after the opening record, before any sheet. It is all that sets
    // this file apart in kind from the plain notebooks of the previous test, which open.
    locked.rec(76, {1, 0}).sheet(0, "Secret", "hidden");
    const std::vector<BYTE> records = locked.end();
    const std::string wb1 = TempPath("locked.wb1");
    booktest::WriteFile(wb1, records);
    // A native file that also holds a locked notebook's stream: the native reader would take
    // it, but the password ends the open, under an unknown name (notebook first) and under a
    // 1-2-3 name (notebook after the 1-2-3 and DOS readers).
    NotebookFile later(0xFFFF);
    later.rec(76, {1, 0}).sheet(0, "Secret", "hidden");
    const std::vector<BYTE> stream = later.end();
    const std::string native = SavedFile("both.qzs", u"native");
    {
        IStorage* stg = nullptr;
        ASSERT_TRUE(SUCCEEDED(StgOpenStorage(booktest::Path16(native), nullptr,
                                             STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)));
        IStream* out = nullptr;
        ASSERT_TRUE(SUCCEEDED(stg->CreateStream(u"Tarvelquiston_MAIN", STGM_CREATE | STGM_READWRITE |
                                                                          STGM_SHARE_EXCLUSIVE, 0, 0, &out)));
        ULONG written = 0;
        out->Write(stream.data(), ULONG(stream.size()), &written);
        out->Release();
        // The added stream has to be committed and the storage released before the file is read
        // back below: the storage is open for exclusive use, and the copies must hold the finished
        // stream.
        stg->Commit(0);
        stg->Release();
    }
    const std::string dat = TempPath("locked.dat");
    const std::string wk1 = TempPath("locked.wk1");
    booktest::WriteFile(dat, booktest::ReadFile(native));
    booktest::WriteFile(wk1, booktest::ReadFile(native));
    {
        // Under its own name the native reader comes first and takes it.
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(native)));
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"native");
        Close(wb);
    }
    for (const std::string& path : {wb1, dat, wk1}) {
        // Each path gets its own workbook, so the checks that no cell and no sheet name came in
        // cannot be upset by an earlier round.
        CSWorkbook* wb = NewBook();
        EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path))) << path;
        ASSERT_EQ(Shown().size(), 1u) << path;
        EXPECT_EQ(Shown()[0].substr(0, 6), u"#15108");
        // Cuts the folder off, since the message is only required to contain the file's own name:
        // ".../locked.dat" becomes "locked.dat".
        const std::u16string name = qvwin::FromUtf8(path.substr(path.find_last_of('/') + 1));
        EXPECT_NE(Shown()[0].find(name), std::u16string::npos) << path;
        EXPECT_EQ(wb->GetSheet(0)->FindCell(0, 0), nullptr) << path;
        EXPECT_EQ(std::u16string(wb->GetSheetName(0).GetString()).find(u"Secret"), std::u16string::npos);
        Shown().clear();
        Close(wb);
    }
}

TEST_F(OpenSave, ANotebookSaveThatFailsKeepsTheOldFile)
{
    // The notebook writer has no later generation; no conversion filter takes it either.
    const std::string path = TempPath("kept.wb3");
    // Three recognisable bytes stand for the user's old file. The extension gives type 9, the save
    // is refused with a message, and the bytes must come through unchanged.
    booktest::WriteFile(path, {'o', 'l', 'd'});
    CSWorkbook* wb = NewBook();
    Enter(*wb->GetSheet(0), 0, 0, u"new");
    EXPECT_FALSE(wb->OnSaveDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].substr(0, 6), u"#61698");
    EXPECT_EQ(booktest::ReadFile(path), (std::vector<BYTE>{'o', 'l', 'd'}));
    Close(wb);
}

namespace {

// A notebook file with a label at A1 of one sheet (the import the tests below start from).
std::string NotebookAt(const std::string& path)
{
    booktest::WriteFile(path, NotebookFile(0x1001).sheet(0, "A", "imported").end());
    return path;
}

} // namespace

// Save after an import asks for a name, proposing the workbook's own: the import's file is
// never written over in its foreign format unasked, and the probe of the path creates nothing.
TEST_F(OpenSave, SaveAfterAnImportAsksANameAndTheProbeCreatesNothing)
{
    const std::string path = NotebookAt(TempPath("imported.wb1"));
    const auto before = booktest::ReadFile(path);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    wb->SetPathName(booktest::Path16(path), FALSE);
    // This flag is what separates an import from a native file: while it is false, DoFileSave asks
    // for a name even though the workbook has a path.
    ASSERT_FALSE(wb->GetSaveInPlace());
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"imported");
    Enter(*wb->GetSheet(0), 1, 0, u"changed");
    int asked = 0;
    CSWorkbook::SetSaveAsPrompt([&](CString& name, int& type, BOOL replace) {
        ++asked;
        EXPECT_NE(std::u16string(name.GetString()).find(u"imported"), std::u16string::npos);
        EXPECT_EQ(type, 9);
        EXPECT_TRUE(replace);
        // Refusing ends the save quietly: DoFileSave returns FALSE, but no message is shown and
        // the imported file keeps its bytes.
        return FALSE;
    });
    EXPECT_FALSE(wb->DoFileSave());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(booktest::ReadFile(path), before);

    // The imported file gone meanwhile: the probe does not bring it back.
    ::unlink(path.c_str());
    // The prompt is still the refusing one, so the count rises to two. With the file deleted, any
    // trace left by the probe would show up as a new file at this path.
    EXPECT_FALSE(wb->DoFileSave());
    EXPECT_EQ(asked, 2);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);

    // Given a name, the save goes there natively and later saves stay there without asking.
    const std::string native = TempPath("imported-now.qzs");
    CSWorkbook::SetSaveAsPrompt([&](CString& name, int& type, BOOL) {
        ++asked;
        name = booktest::Path16(native);
        type = 1;
        return TRUE;
    });
    EXPECT_TRUE(wb->DoFileSave());
    EXPECT_EQ(asked, 3);
    // The successful native save turns saving in place on. The next DoFileSave therefore leaves
    // the count at three.
    EXPECT_TRUE(wb->GetSaveInPlace());
    Enter(*wb->GetSheet(0), 2, 0, u"again");
    EXPECT_TRUE(wb->DoFileSave());
    EXPECT_EQ(asked, 3);
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(native)));
    EXPECT_EQ(back->GetFileType(), 1);
    EXPECT_EQ(Text(*back->GetSheet(0), 2, 0), u"again");
    Close(back);
}

// The probe of an imported workbook's path fails where nothing can be written (here a folder
// took the file's name, which no rights open for writing): 61698, no dialog, nothing made.
TEST_F(OpenSave, AProbeThatCannotWriteReportsAndSavesNothing)
{
    const std::string path = NotebookAt(TempPath("probed.wb1"));
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    wb->SetPathName(booktest::Path16(path), FALSE);
    ::unlink(path.c_str());
    // Done after the open, because the workbook must first be bound to a readable file. The folder
    // then takes over the same name.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    int asked = 0;
    CSWorkbook::SetSaveAsPrompt([&](CString&, int&, BOOL) {
        ++asked;
        return FALSE;
    });
    EXPECT_FALSE(wb->DoFileSave());
    // The write check comes before the dialog: a path that fails it never reaches the prompt, so
    // the count stays at zero.
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"61698"), std::u16string::npos) << booktest::U8(Shown()[0]);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    Close(wb);
    ::rmdir(path.c_str());
}

TEST_F(OpenSave, TheFirstSheetsShownBreaksAreLaidOutAsItOpens)
{
    const std::string path = TempPath("breaks.qzs");
    {
        CSWorkbook* wb = NewBook();
        CSDoc* first = wb->GetSheet(0);
        // 150 filled rows make the sheet long enough to need more than one page, which gives the
        // layout at least one break to find.
        for (int row = 0; row < 150; ++row)
            Enter(*first, 0, row, u"x");
        first->SetShowPageBreaks(TRUE);
        // The active sheet's layout starts afresh after an open: the second one is active.
        wb->SetActiveSheet(1);
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
    }
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(wb->GetActiveSheetIndex(), 1);
    EXPECT_TRUE(wb->GetSheet(0)->AreBreaksValid());
    int breaks = 0;
    // Starts at row 1, as a break above the first row would divide nothing. The test only asks
    // that some break exists, not where it falls.
    for (int row = 1; row < 150; ++row)
        breaks += wb->GetSheet(0)->IsRowBreakBit(row);
    EXPECT_GT(breaks, 0);
    Close(wb);
}

TEST_F(OpenSave, ACopyByPathTakesItsNamesTypeAndLeavesTheWorkbookAsItWas)
{
    const std::string path = SavedFile("own.qzs", u"hello");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    wb->SetPathName(booktest::Path16(path), FALSE);
    Enter(*wb->GetSheet(0), 1, 0, u"world");
    ASSERT_TRUE(wb->IsModified());
    const std::string copy = TempPath("copy.csv");
    // The csv extension alone selects the text format, though the workbook itself is of type 1. A1
    // and B1 become "hello,world", the 11 characters compared below; the line end is left
    // unchecked.
    ASSERT_TRUE(wb->SaveNative(booktest::Path16(copy)));
    const std::vector<BYTE> text = booktest::ReadFile(copy);
    EXPECT_EQ(std::string(text.begin(), text.end()).substr(0, 11), "hello,world");
    EXPECT_EQ(wb->GetFileType(), 1);
    EXPECT_NE(std::u16string(wb->GetPathName().GetString()).find(u"own.qzs"), std::u16string::npos);
    // The edit has gone into the copy only, not into the workbook's own file, so the workbook must
    // still count as modified.
    EXPECT_TRUE(wb->IsModified());
    EXPECT_FALSE(wb->SaveNative(nullptr));
    Close(wb);
}

TEST_F(OpenSave, AnImportedOrExportedFileIsTheOneRelativeLinksStartFrom)
{
    const std::string text = TempPath("linked.csv");
    booktest::WriteFile(text, {'1', ',', '2', '\n'});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(text)));
    EXPECT_EQ(wb->GetFileType(), 11);
    // No SetPathName is called here: the open by itself sets the document name, and the save under
    // another name moves it there.
    EXPECT_EQ(booktest::U8(wb->GetDocumentName().GetString()), text);
    const std::string other = TempPath("elsewhere.csv");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(other)));
    EXPECT_EQ(booktest::U8(wb->GetDocumentName().GetString()), other);
    Close(wb);
}

TEST_F(OpenSave, TheSaveCommandRunsAsABulkOperation)
{
    CSWorkbook* wb = NewBook();
    int asked = 0;
    CSWorkbook::SetSaveAsPrompt([&](CString&, int&, BOOL) {
        ++asked;
        // Checked inside the prompt, because that is the one point where the test's code runs
        // while the command is still at work. After the command the state must be off again.
        EXPECT_TRUE(wb->IsBulkOperation()) << "pages are counted as laid out during the save";
        return FALSE;
    });
    // The command counts as handled even though the prompt refused the save: the result tells that
    // it was dispatched, not that a file was written.
    EXPECT_TRUE(wb->OnCmdMsg(57603, CN_COMMAND, nullptr, nullptr));
    // Removes the lambda, which refers to this test's local variables and must not be called once
    // they are gone.
    CSWorkbook::SetSaveAsPrompt(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(wb->IsBulkOperation());
    Close(wb);
}

// The Open dialog's native entry was chosen while the name of a file of another kind was typed:
// the file opens by the reader its name gives (an Excel 97-2003 workbook, a CSV text), instead
// of "the format is not known", and keeps that type.
TEST_F(OpenSave, AForeignFileOpenedWithTheNativeEntryChosenOpensByItsName)
{
    struct Case {
        const char* name;
        int type; // kept after the open
    };
    const Case cases[] = {{"workbook.xls", 6}, {"values.csv", 11}};
    for (const Case& c : cases) {
        const std::string path = TempPath(c.name);
        {
            CSWorkbook* source = NewBook();
            Enter(*source->GetSheet(0), 0, 0, u"kept");
            const CString target = booktest::Path16(path);
            // The type is worked out from the target's name before the save, so each source file
            // is really written in the format its extension promises.
            source->SetFileType(CSWorkbook::GetFileTypeOfPath(std::u16string_view(target.GetString())));
            ASSERT_TRUE(source->OnSaveDocument(booktest::Path16(path))) << c.name;
            Close(source);
        }
        Shown().clear();
        CSWorkbook* wb = NewBook();
        // Plays the part of the dialog's native entry. After the open the type must be 6 or 11,
        // which shows that the file's name won over this choice.
        wb->SetFileType(1);
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.name;
        EXPECT_TRUE(Shown().empty()) << c.name;
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"kept") << c.name;
        EXPECT_EQ(wb->GetFileType(), c.type) << c.name;
        Close(wb);
    }
}
