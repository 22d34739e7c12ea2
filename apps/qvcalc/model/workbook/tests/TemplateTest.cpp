#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

using booktest::BookTest;

namespace {

class Template : public BookTest {};

} // namespace

TEST_F(Template, NewTemplatesAreNumberedAndOrdinaryWorkbooksTakeNoNumber)
{
    CSMultiDocTemplate t(RUNTIME_CLASS(CSWorkbook), nullptr, nullptr);
    t.m_ordinaryMode = 0;
    CDocument* a = t.OpenDocumentFile(nullptr, FALSE, TRUE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTitle(), CString(u"Template1"));
    EXPECT_EQ(static_cast<CSWorkbook*>(a)->GetDocumentKind(), 2);
    EXPECT_EQ(t.m_ordinaryMode, 1);
    CDocument* plain = t.OpenDocumentFile(nullptr, FALSE, TRUE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(static_cast<CSWorkbook*>(plain)->GetDocumentKind(), 0);
    t.m_ordinaryMode = 0;
    CDocument* b = t.OpenDocumentFile(nullptr, FALSE, TRUE);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetTitle(), CString(u"Template2"));
    for (CDocument* d : {a, plain, b})
        d->OnCloseDocument();
}

TEST_F(Template, TheTemplateFileIsUsedOnceAndAFailedOpenLeavesNoDocument)
{
    CSAppSettings::Get().worksheetCount = 1;
    const std::string path = TempPath("base.qxt");
    {
        CSWorkbook* wb = NewBook();
        Enter(*wb->GetSheet(0), 0, 0, u"base");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
    }
    CSMultiDocTemplate t(RUNTIME_CLASS(CSWorkbook), nullptr, nullptr);
    t.m_templateFile = booktest::Path16(path);
    auto* wb = static_cast<CSWorkbook*>(t.OpenDocumentFile(nullptr, FALSE, TRUE));
    ASSERT_NE(wb, nullptr);
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"base");
    EXPECT_TRUE(t.m_templateFile.IsEmpty());
    wb->OnCloseDocument();
    EXPECT_EQ(t.OpenDocumentFile(booktest::Path16(TempPath("absent.qzs")), FALSE, TRUE), nullptr);
    POSITION pos = t.GetFirstDocPosition();
    EXPECT_EQ(pos, nullptr);
}

// Every new ordinary workbook takes the next untitled number; a document of the application's
// own kind is made new without a template file.
TEST_F(Template, NewWorkbooksAreNumberedAndOwnKindsAreMadeNew)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSMultiDocTemplate t(RUNTIME_CLASS(CSWorkbook), nullptr, nullptr);
    CDocument* a = t.OpenDocumentFile(nullptr, FALSE, TRUE);
    CDocument* b = t.OpenDocumentFile(nullptr, FALSE, TRUE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->GetTitle(), b->GetTitle());
    auto* own = static_cast<CSWorkbook*>(t.CreateDocumentOfKind(nullptr, 3));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetDocumentKind(), 3);
    EXPECT_EQ(own->GetSheetCount(), 2);
    EXPECT_NE(own->GetTitle(), b->GetTitle());
    EXPECT_EQ(t.CreateDocumentOfKind(booktest::Path16(TempPath("absent-kind.qzs")), 3), nullptr);
    for (CDocument* d : {a, b, static_cast<CDocument*>(own)})
        d->OnCloseDocument();
}
