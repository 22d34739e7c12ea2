#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <sys/stat.h>

using booktest::BookTest;
using booktest::Shown;

namespace {

class OpenSave : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 2;
    }
    // A native file with one cell at A1.
    std::string SavedFile(const std::string& name, const char16_t* text)
    {
        const std::string path = TempPath(name);
        CSWorkbook* wb = NewBook();
        Enter(*wb->GetSheet(0), 0, 0, text);
        EXPECT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
        return path;
    }
};

} // namespace

TEST_F(OpenSave, FileTypesComeFromTheExtension)
{
    struct Case {
        const char16_t* path;
        int type;
    } cases[] = {{u"a.qzs", 1}, {u"b.QXT", 2}, {u"c.txt", 12}, {u"d.xlsx", 14}, {u"/x.y/e", 0}, {u"f.doc", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CSWorkbook::GetFileTypeOfPath(c.path), c.type) << booktest::U8(c.path);
}

TEST_F(OpenSave, AnEmptyWorkbookFileOpensAsANewWorkbookBoundToIt)
{
    const std::string path = TempPath("empty.qzs");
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
    EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(TempPath("missing.qzs"))));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#61696");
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
    booktest::WriteFile(renamed, booktest::ReadFile(native));
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(renamed)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"kept");
    EXPECT_EQ(wb->GetFileType(), 12);
    // Saved under its text name, it becomes the text of its active sheet.
    EXPECT_TRUE(wb->OnSaveDocument(booktest::Path16(renamed)));
    EXPECT_TRUE(Shown().empty());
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
    EXPECT_TRUE(wb->GetPathName().IsEmpty());
    Enter(*wb->GetSheet(0), 0, 1, u"more");
    bool asked = false;
    const std::string target = TempPath("fromtemplate.qzs");
    CSWorkbook::SetSaveAsPrompt([&](CString& name, int& type, BOOL) {
        asked = true;
        name = booktest::Path16(target);
        type = 1;
        return TRUE;
    });
    ASSERT_TRUE(wb->DoFileSave());
    EXPECT_TRUE(asked);
    Close(wb);
    EXPECT_EQ(booktest::ReadFile(templ), before);
}

TEST_F(OpenSave, SaveAsACopyKeepsTheWorkbooksTypeAndPath)
{
    const std::string path = SavedFile("own.qzs", u"1");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    wb->SetPathName(booktest::Path16(path), FALSE);
    EXPECT_EQ(wb->GetFileType(), 1);
    const std::string copy = TempPath("copy.qxt");
    ASSERT_TRUE(wb->InternalDoSaveByType(booktest::Path16(copy), 2, 1));
    EXPECT_EQ(wb->GetFileType(), 1);
    EXPECT_NE(std::u16string(wb->GetPathName().GetString()).find(u"own.qzs"), std::u16string::npos);
    EXPECT_FALSE(booktest::ReadFile(copy).empty());
    Close(wb);
}

TEST_F(OpenSave, AReadOnlyFileAsksForANewName)
{
    const std::string path = SavedFile("locked.qzs", u"1");
    ::chmod(path.c_str(), 0444);
    if (::access(path.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore read-only files";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    wb->SetPathName(booktest::Path16(path), FALSE);
    int asked = 0;
    CSWorkbook::SetSaveAsPrompt([&](CString&, int&, BOOL) {
        ++asked;
        return FALSE;
    });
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
    wb->SetFileType(9); // a writer this build does not have (Vantrel notebooks)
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
    ASSERT_TRUE(wb->IsModified());
    CSWorkbook::SetSaveAsPrompt([](CString&, int&, BOOL) {
        ADD_FAILURE() << "no dialog for a workbook with a file";
        return FALSE;
    });
    EXPECT_TRUE(wb->OnAutoSave());
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Text(*back->GetSheet(0), 2, 2), u"autosaved");
    Close(back);
}

TEST_F(OpenSave, ASelectionSavedAsAFileOpensWithOnlyItsCells)
{
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 0, 0, u"out");
    Enter(*s, 2, 2, u"in");
    Enter(*s, 3, 3, u"=C3");
    const std::string path = TempPath("selection.qzs");
    ASSERT_TRUE(s->SaveRangesAsFile(qvwin::FromUtf8(path), {{2, 2, 3, 3}}));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"");
    EXPECT_EQ(Text(*back->GetSheet(0), 2, 2), u"in");
    EXPECT_NE(back->GetSheet(0)->FindCell(3, 3), nullptr);
    Close(back);
}
