// Merging a template's main text into another document, once per record: the merge fields
// become the record's values (empty ones with their blanks when CloseBlanks is on), formats are
// carried into the result's tables, and records are parted by a paragraph end and a page break.
// Pasting another document's selection carries its formats the same way.
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Each test gets two fresh documents: source is the template, which Put fills, and target receives
// the merged or pasted text. A test on records calls MakeDatabase before Put, because Put writes
// the database's path into the bound cells.
class MergeRecordTest : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        CoInitialize(nullptr);
        // The class factory comes straight from the module's DllGetClassObject. When the module,
        // that export or the class is missing, the test is skipped and SetUp ends here, with both
        // documents still null and cookie still 0; TearDown runs all the same and has to cope with
        // that.
        HMODULE module = LoadLibraryW(u"fieldctl");
        auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"))
                          : nullptr;
        IUnknown* fieldClass = nullptr;
        if (!get || get(CQVFieldItem::GetClsid(), IID_IUnknown, reinterpret_cast<void**>(&fieldClass)) != S_OK)
            GTEST_SKIP() << "the field control server is missing";
        ASSERT_EQ(CoRegisterClassObject(CQVFieldItem::GetClsid(), fieldClass, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
        // Registration holds its own reference to the factory, so this one can go.
        // CoRevokeClassObject gives up the other in TearDown.
        fieldClass->Release();
        // Strings come from this function instead of a resource table: id 23418 gives "Field", and
        // another id gives its number, so 7 becomes "#7".
        qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) -> BOOL {
            out = id == 23418 ? u"Field" : u"#" + qvwin::FromUtf8(std::to_string(id));
            return TRUE;
        });
        source = new CWDocument;
        target = new CWDocument;
    }
    void TearDown() override
    {
        // Both pointers are null after a skipped SetUp. The data source is closed while its
        // document still exists, and both documents go before the class is revoked and COM is shut
        // down.
        for (CWDocument* d : {source, target})
            if (d) {
                d->CloseActiveDataSource();
                d->OnCloseDocument();
            }
        if (cookie)
            CoRevokeClassObject(cookie);
        CoUninitialize();
        // dir stays empty unless MakeDatabase got as far as naming its folder, so tests without a
        // database remove nothing.
        if (!dir.empty())
            std::filesystem::remove_all(dir);
        WriteTest::TearDown();
    }
    // The template's text with each '#' a field cell: with a formula (its value), or bound to a
    // column of the People table of the database when the "formula" names a column.
    void Put(const std::u16string& text, std::initializer_list<const char16_t*> formulas)
    {
        CTextBody* body = source->GetMainBody();
        body->Reset();
        std::u16string plain;
        std::vector<int> at;
        // Splits the pattern into its plain text and the places of the fields, counted in the text
        // without the '#' marks. "Dear # #, ok" leaves "Dear  , ok" with fields at 5 and 6.
        for (char16_t c : text)
            if (c == u'#')
                at.push_back(int(plain.size()));
            else
                plain += c;
        body->InsertText(0, plain, nullptr, FALSE);
        auto formula = formulas.begin();
        int shift = 0;
        for (int pos : at) {
            CQVCell* item = source->CreateFieldItem(nullptr, 0);
            ASSERT_NE(item, nullptr);
            // A field takes up one character, so those already inserted push the later places on
            // by one apiece: 5 and 6 become 5 + 0 = 5 and 6 + 1 = 7.
            body->InsertField(new GCell(pos + shift++, item, body), FALSE);
            // Formulas are taken in the order of the '#' marks with no check on their number, so
            // the list needs at least one entry for every '#'.
            const std::u16string f = *formula++;
            if (f.empty() || f[0] == u'=') {
                CQVDoc::CCalcEngine current(source);
                EXPECT_TRUE(item->GetCCCell()->SetText(*QVGetModuleState()->m_pCellManager->ctx(), f.c_str(), 0));
            } else {
                item->m_bBrowse = 1;
                item->m_nFieldType = 1;
                // The path is copied into the cell at this point; a database made after Put would
                // not reach it.
                item->m_strDataSourceName = qvwin::FromUtf8(database).c_str();
                item->m_strDataSourceType = u"People";
                item->m_strDataSourceItem = f.c_str();
            }
        }
        CQVDoc::CCalcEngine current(source);
        // Runs the calculation before returning, so that a merge directly after Put finds the
        // formulas' values.
        QVGetModuleState()->m_pCellManager->DoNonIdleCalc();
    }
    // Returns false both when sqlite3 is missing and when the SQL fails; the callers skip their
    // test in either case. The SQL stands between double quotes on a shell command line, so it may
    // hold single quotes but no double ones.
    bool MakeDatabase(const std::string& sql)
    {
        if (access("/usr/bin/sqlite3", X_OK) != 0)
            return false;
        // The process id keeps test processes running at the same time out of one another's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("qvwmerge-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        database = (dir / "people.db").string();
        return std::system(("/usr/bin/sqlite3 '" + database + "' \"" + sql + "\"").c_str()) == 0;
    }
    static std::u16string Shown(CTextBody* body)
    {
        // A body ends in three characters that are not part of its visible text, so an empty body
        // shows as "". For the same reason the tests take GetTextLength() - 3 as the end of the
        // text.
        std::u16string out = body->GetTextRange(0, body->GetTextLength() - 3);
        for (char16_t& c : out)
            c = c == 13 ? u'|' : c == 12 ? u'^' : c;
        return out;
    }

    CWDocument* source = nullptr;
    CWDocument* target = nullptr;
    DWORD cookie = 0;
    std::filesystem::path dir;
    std::string database;
};

} // namespace

// An empty value takes the blanks after it along, while the blank before it stays: "Hi #  there"
// becomes "Hi there", but in "Dear # #, ok" a comma follows the empty field, so the blank before
// it remains. A paragraph left with nothing in it disappears with its end mark.
TEST_F(MergeRecordTest, EmptyValuesCloseTheirBlanksOnlyWithCloseBlanks)
{
    struct Case {
        const char16_t* text;
        INT closeBlanks;
        const char16_t* merged;
    } cases[] = {
        {u"Dear # #, ok", 1, u"Dear 3 , ok"},
        {u"first\r#  \rlast", 1, u"first|last"},
        {u"first\r#  \rlast", 0, u"first|  |last"},
        {u"Hi #  there", 1, u"Hi there"},
    };
    for (const Case& c : cases) {
        // MergeRecord is not handed this setting; it takes it from the shared options, which must
        // therefore be set before the merge.
        CWOptions::Get().m_bCloseBlanks = c.closeBlanks;
        const std::u16string t = c.text;
        if (t.find(u"Dear") == 0)
            Put(t, {u"=1+2", u"=\"\""});
        else
            Put(t, {u"=\"\""});
        // MergeRecord adds to the text already there, so the previous case's result has to be
        // cleared first.
        target->GetMainBody()->Reset();
        target->GetMainBody()->MergeRecord(*source->GetMainBody());
        EXPECT_EQ(Shown(target->GetMainBody()), c.merged) << qvwin::ToUtf8(t);
        // No field of the template is copied: the values are plain text.
        EXPECT_EQ(target->GetMainBody()->fields.GetCount(), 0);
        EXPECT_FALSE(CTextBody::IsMergeInProgress());
    }
}

TEST_F(MergeRecordTest, FormatsAreCarriedIntoTheResultsTablesOnce)
{
    Put(u"bold and # plain", {u"=\"x\""});
    CTextBody* from = source->GetMainBody();
    GFontStyle bold = from->GetFontStyleAt(0);
    bold.SetEffect(GFontStyle::Bold, 1);
    bold.SetSize(360);
    from->ApplyFontStyle(0, 4, bold);
    target->GetMainBody()->Reset();
    const size_t before = target->fontStyles.size();
    CTextBody* into = target->GetMainBody();
    into->MergeRecord(*from);
    EXPECT_EQ(Shown(into), u"bold and x plain");
    EXPECT_TRUE(into->GetFontStyleAt(1).IsEqual(from->GetFontStyleAt(1)));
    // The two positions differ by one, but both lie in the plain run after the field, and that is
    // what is compared.
    EXPECT_TRUE(into->GetFontStyleAt(12).IsEqual(from->GetFontStyleAt(13)));
    EXPECT_FALSE(into->GetFontStyleAt(1).IsEqual(into->GetFontStyleAt(12)));
    // A second record reuses the entries the first one added.
    const size_t after = target->fontStyles.size();
    EXPECT_GE(after, before);
    // The next record goes in at the caret, so the caret is moved behind the first copy. That copy
    // is 16 characters long, which makes position 17 below the counterpart of position 1.
    into->SetCaret(into->GetTextLength() - 3);
    into->MergeRecord(*from);
    EXPECT_EQ(target->fontStyles.size(), after);
    EXPECT_TRUE(into->GetFontStyleAt(17).IsEqual(from->GetFontStyleAt(1)));
}

TEST_F(MergeRecordTest, ThreeRecordsMakeThreeCopiesPartedByPageBreaks)
{
    if (!MakeDatabase("CREATE TABLE People(Name TEXT, Town TEXT);"
                      "INSERT INTO People VALUES('Ann', 'Ayr'), ('Bob', ''), ('Cy', 'Cork');"))
        GTEST_SKIP() << "/usr/bin/sqlite3 is missing";
    CWOptions::Get().m_bCloseBlanks = 1;
    Put(u"To #\r#\rEnd", {u"Name", u"Town"});
    CCRemoteRef ref(qvwin::FromUtf8(database), u"People");
    ASSERT_TRUE(source->SetActiveDataSourceSilent(ref));
    source->m_bMailMerge = TRUE;
    // The result is not a record count: it is 1 here for three records, and also 1 for the single
    // merge without a data source.
    EXPECT_EQ(CWDocument::MergeToDocument(*source, *target), 1);
    // Bob has no town: his empty paragraph is gone.
    EXPECT_EQ(Shown(target->GetMainBody()), u"To Ann|Ayr|End|^To Bob|End|^To Cy|Cork|End");
    EXPECT_EQ(target->GetSection(0).format.Width(), source->GetSection(0).Effective().Width());
    // The template keeps its fields.
    EXPECT_EQ(source->GetMainBody()->fields.GetCount(), 2);
}

TEST_F(MergeRecordTest, WithoutADataSourceTheTemplateMergesOnce)
{
    Put(u"Hello #", {u"=2*3"});
    EXPECT_EQ(CWDocument::MergeToDocument(*source, *target), 1);
    EXPECT_EQ(Shown(target->GetMainBody()), u"Hello 6");
}

TEST_F(MergeRecordTest, HeadersAndFootersArePastedWithTheirText)
{
    Put(u"body", {});
    CTextBody* header = source->GetBody(2);
    ASSERT_NE(header, nullptr);
    header->InsertText(0, u"Letterhead", nullptr, FALSE);
    // The text must arrive in the body with the same index, 2, and stay out of the main text.
    CWDocument::MergeToDocument(*source, *target);
    EXPECT_EQ(Shown(target->GetBody(2)), u"Letterhead");
    EXPECT_EQ(Shown(target->GetMainBody()), u"body");
}

TEST_F(MergeRecordTest, PasteTakesTheSourceSelectionAsOneUndoStep)
{
    Put(u"alpha beta gamma", {});
    CTextBody* from = source->GetMainBody();
    GFontStyle big = from->GetFontStyleAt(6);
    big.SetSize(480);
    from->ApplyFontStyle(6, 10, big);
    CTextBody* into = target->GetMainBody();
    into->InsertText(0, u"[]", nullptr, FALSE);
    from->SetSelection(6, 10);
    into->SetSelection(1, 1);
    into->SetCaret(1);
    // Counted after the brackets are typed, so the difference below is the paste's alone. The
    // added blank and the word must share one step, since a single undo has to bring back "[]".
    const int steps = target->undoStack->GetUndoCount();
    into->PasteFromBody(*from, FALSE);
    // Smart pasting parts the word from the bracket before it.
    EXPECT_EQ(Shown(into), u"[ beta]");
    // The caret ends behind the pasted word: 1, plus the added blank, plus four letters.
    EXPECT_EQ(into->caretPos, 6);
    EXPECT_TRUE(into->GetFontStyleAt(2).IsEqual(big));
    EXPECT_EQ(target->undoStack->GetUndoCount(), steps + 1);
    target->UndoSteps(1);
    EXPECT_EQ(Shown(into), u"[]");
    // An empty selection pastes nothing, nor does a body's own selection.
    from->SetSelection(3, 3);
    into->PasteFromBody(*from, FALSE);
    EXPECT_EQ(Shown(into), u"[]");
    into->SetSelection(0, 2);
    into->PasteFromBody(*into, FALSE);
    EXPECT_EQ(Shown(into), u"[]");
}

TEST_F(MergeRecordTest, AValuePastFurtherTabStopsTakesOneTabPerStopPassed)
{
    struct Case {
        const char16_t* value;
        const char16_t* merged;
    } cases[] = {
        // Short: the text after the tabs stays in its column.
        {u"=\"i\"", u"i\t\tX"},
        // Past the first stop: one tab less.
        {u"=\"WWWWWWWWWWWWWWWWWWWW\"", u"WWWWWWWWWWWWWWWWWWWW\tX"},
    };
    for (const Case& c : cases) {
        // Put resets the body, so the tab stops are set afterwards, on the new text.
        Put(u"#\t\tX", {c.value});
        CTextBody* from = source->GetMainBody();
        GParaStyle format = from->GetParaStyle(0);
        format.m_tabs.Clear();
        // 3 and 6 mm, then 200 mm: the long value passes one stop more than the short one.
        const SHORT stops[] = {30, 60, 2000};
        for (int k = 0; k < 3; ++k)
            format.m_tabs[k] = TabStop{0, stops[k], 1};
        format.m_tabs.Sort();
        from->SetParaFormat(0, from->GetTextLength() - 3, format);
        target->GetMainBody()->Reset();
        target->GetMainBody()->MergeRecord(*from);
        // Compares just as many characters as expected, four for the short value; a result that is
        // too short still fails.
        EXPECT_EQ(Shown(target->GetMainBody()).substr(0, std::u16string(c.merged).size()), c.merged)
            << qvwin::ToUtf8(c.value);
    }
}

TEST_F(MergeRecordTest, EachRecordGetsItsOwnCopyOfTheTemplatesTextFrames)
{
    if (!MakeDatabase("CREATE TABLE People(Name TEXT);"
                      "INSERT INTO People VALUES('Ann'), ('Bob'), ('Cy');"))
        GTEST_SKIP() << "/usr/bin/sqlite3 is missing";
    Put(u"To #", {u"Name"});
    CFrame* frame = source->InsertTextFrame(source->GetMainBody(), 0, 100, 100, 600, 400);
    ASSERT_NE(frame, nullptr);
    source->LockLayout(1);
    frame->contentBody->InsertText(0, u"Note", nullptr, FALSE);
    CCRemoteRef ref(qvwin::FromUtf8(database), u"People");
    ASSERT_TRUE(source->SetActiveDataSourceSilent(ref));
    source->m_bMailMerge = TRUE;
    // frameStarts has one entry more than there are pages. The template's page count is the
    // distance between one record's frame and the next.
    const int pages = std::max(source->GetMainBody()->frameStarts.GetCount() - 1, 1);
    CWDocument::MergeToDocument(*source, *target);
    EXPECT_EQ(Shown(target->GetMainBody()), u"To Ann|^To Bob|^To Cy");
    std::vector<LONG_PTR> places;
    for (int b = 7; b < target->GetBodyCount(); ++b) {
        CTextBody* body = target->GetBody(b);
        if (body->kind != CTextBody::FrameBody)
            continue;
        EXPECT_EQ(Shown(body), u"Note");
        ASSERT_NE(body->firstFrame, nullptr);
        // The copy must hang on the result's main text, not on the template's.
        EXPECT_EQ(body->firstFrame->anchorBody, target->GetMainBody());
        EXPECT_EQ(body->firstFrame->width, frame->width);
        places.push_back(body->firstFrame->vRef);
    }
    // Record k's frame lies k times the template's page count further on. With a one-page template
    // that gives vRef, vRef + 1 and vRef + 2, and the order of the bodies has to follow the
    // records.
    EXPECT_EQ(places, (std::vector<LONG_PTR>{frame->vRef, frame->vRef + pages, frame->vRef + 2 * pages}));
}

TEST_F(MergeRecordTest, AppendingABodyAddsItsTextAsAParagraphAndKeepsBothCarets)
{
    Put(u"one", {});
    CTextBody* into = target->GetMainBody();
    into->InsertText(0, u"first", nullptr, FALSE);
    into->SetSelection(1, 2);
    into->SetCaret(2);
    CTextBody* from = source->GetMainBody();
    from->SetSelection(0, 1);
    from->SetCaret(1);
    // The whole body is appended in spite of the one-character selection in it, which would have
    // given just "o". Both selections must come through unchanged.
    into->AppendBody(*from);
    EXPECT_EQ(Shown(into), u"first|one");
    EXPECT_EQ(into->selStart, 1);
    EXPECT_EQ(into->selEnd, 2);
    EXPECT_EQ(from->selEnd, 1);
    // The plain characters only, each in its own format.
    GFontStyle big = from->GetFontStyleAt(0);
    big.SetSize(480);
    from->ApplyFontStyle(1, 2, big);
    from->InsertText(3, u"\t!", nullptr, FALSE);
    // Here the source is the object and the destination the argument, the reverse of AppendBody.
    // No paragraph end is put between the texts and the tab is dropped, so "one\t!" adds "one!".
    // The copy starts at 9, which puts the enlarged "n" at 10 and the unchanged "o" at 9.
    from->AppendTextWithFormats(*into);
    EXPECT_EQ(Shown(into), u"first|oneone!");
    EXPECT_TRUE(into->GetFontStyleAt(10).IsEqual(big));
    EXPECT_FALSE(into->GetFontStyleAt(9).IsEqual(big));
}
