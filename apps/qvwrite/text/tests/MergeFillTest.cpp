// Mail-merge fill of field cells: values in place of formulas, cells without value removed
// (with CloseBlanks, their blanks and emptied paragraphs too), and everything back on restore.
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Parse.h"

#include <optional>
#include <string>
#include <vector>

namespace {

class MergeFill : public qvwtest::WriteTest {
protected:
    // Field cells are items of the field control server, registered here from its module (a
    // removed cell comes back as a copy of its item, which needs the control).
    void SetUp() override
    {
        WriteTest::SetUp();
        CoInitialize(nullptr);
        if (!qvcoretest::RegisterFieldControl(cookie))
            GTEST_SKIP() << "the field control server is missing";
        // Field items take their names from string 23418; "#23418" is no valid name.
        qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) -> BOOL {
            out = id == 23418 ? u"Field" : u"#" + qvwin::FromUtf8(std::to_string(id));
            return TRUE;
        });
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        if (cookie)
            CoRevokeClassObject(cookie);
        CoUninitialize();
        WriteTest::TearDown();
    }
    // The text with each '#' a field cell whose formula is the next of formulas.
    void Put(const std::u16string& text, std::initializer_list<const char16_t*> formulas)
    {
        body->Reset();
        std::u16string plain;
        std::vector<int> at;
        for (char16_t c : text) {
            if (c == u'#')
                at.push_back(int(plain.size()));
            else
                plain += c;
        }
        body->InsertText(0, plain, nullptr, FALSE);
        auto formula = formulas.begin();
        int shift = 0;
        for (int pos : at) {
            CQVCell* item = doc->CreateFieldItem(nullptr, 0);
            ASSERT_NE(item, nullptr);
            body->InsertField(new GCell(pos + shift++, item, body), FALSE);
            CQVDoc::CCalcEngine current(doc);
            EXPECT_TRUE(item->GetCCCell()->SetText(*QVGetModuleState()->m_pCellManager->ctx(), *formula++, 0));
        }
        CQVDoc::CCalcEngine current(doc);
        QVGetModuleState()->m_pCellManager->DoNonIdleCalc();
    }
    // The text with each field cell shown as [its value].
    std::u16string Shown()
    {
        std::u16string out;
        const std::u16string all = body->GetTextRange(0, body->GetTextLength() - 3);
        for (int i = 0; i < int(all.size()); ++i) {
            if (all[size_t(i)] == 1) {
                auto* cell = dynamic_cast<GCell*>(body->GetFieldAt(i));
                const CString v = cell ? cell->GetString() : CString(u"?");
                out += u"[" + std::u16string(v.GetString(), size_t(v.GetLength())) + u"]";
            } else {
                out += all[size_t(i)] == 13 ? u'|' : all[size_t(i)];
            }
        }
        return out;
    }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    DWORD cookie = 0;
};

} // namespace

TEST_F(MergeFill, CellsWithoutValueGoAndComeBackAfterTheRestore)
{
    CWOptions::Get().m_bCloseBlanks = 0;
    Put(u"Dear # #, ok", {u"=1+2", u"=\"\""});
    const std::u16string before = Shown();
    EXPECT_EQ(before, u"Dear [3] [  ], ok");
    // Recorded privately even while the document records no undo.
    const int steps = doc->undoStack->GetUndoCount();
    doc->recordUndo = 0;
    body->FillMergeRecord(0, 1);
    EXPECT_EQ(Shown(), u"Dear [3] , ok");
    EXPECT_EQ(body->mergeValues, (std::vector<std::u16string>{u"3", u""}));
    body->RestoreMergeFields();
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(body->mergeCells.empty());
    EXPECT_EQ(body->mergeUndo, nullptr);
    // The filled cell has its formula again: a recalculation keeps its value from it.
    body->RecalculateFieldCells();
    EXPECT_EQ(Shown(), before);
    auto* filled = dynamic_cast<GCell*>(body->GetFieldAt(5));
    ASSERT_NE(filled, nullptr);
    auto* item = dynamic_cast<CQVCell*>(filled->GetItem());
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->GetCCCell()->GetFormula(), nullptr);
    // The removed one came back with its formula too.
    auto* removed = dynamic_cast<GCell*>(body->GetFieldAt(7));
    ASSERT_NE(removed, nullptr);
    auto* removedItem = dynamic_cast<CQVCell*>(removed->GetItem());
    ASSERT_NE(removedItem, nullptr);
    EXPECT_NE(removedItem->GetCCCell()->GetFormula(), nullptr);
    // Nothing of the fill is left on the document's own undo stack.
    EXPECT_EQ(doc->recordUndo, 0);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), steps);
}

TEST_F(MergeFill, CloseBlanksTakesTheBlanksAndEmptiedParagraphs)
{
    CWOptions::Get().m_bCloseBlanks = 1;
    struct Case {
        const char16_t* text;
        const char16_t* filled;
    } cases[] = {
        // Other text stays; the cell and the blanks after it go.
        {u"Hi #  there\rnext", u"Hi there|next"},
        // A paragraph of blanks and an empty cell goes whole.
        {u"first\r  # \rlast", u"first|last"},
        {u"# \rlast", u"last"},
        // Alone in the last paragraph: joined to the one before.
        {u"first\r#", u"first"},
    };
    for (const Case& c : cases) {
        Put(c.text, {u"=\"\""});
        const std::u16string before = Shown();
        const int steps = doc->undoStack->GetUndoCount();
        body->FillMergeRecord(3, 2);
        EXPECT_EQ(Shown(), c.filled) << std::string(CStringA(c.text));
        body->RestoreMergeFields();
        EXPECT_EQ(Shown(), before) << std::string(CStringA(c.text));
        // Neither the fill nor its restore is an undo step of the user's.
        EXPECT_EQ(doc->undoStack->GetUndoCount(), steps) << std::string(CStringA(c.text));
    }
}

TEST_F(MergeFill, RecalculationShowsWhatTheFormulasGiveNow)
{
    Put(u"a # b # c", {u"=1+2", u"plain"});
    EXPECT_EQ(Shown(), u"a [3] b [plain] c");
    // A formula put in place without being evaluated: the cell still shows the old result.
    auto* cell = dynamic_cast<CQVCell*>(static_cast<GCell*>(body->GetFieldAt(2))->GetItem());
    ASSERT_NE(cell, nullptr);
    {
        CQVDoc::CCalcEngine current(doc);
        cells::CTX& ctx = *QVGetModuleState()->m_pCellManager->ctx();
        cell->GetCCCell()->SaveFormula(ctx, ParseFormula(ctx, u"=2*4"), 0);
    }
    EXPECT_EQ(Shown(), u"a [3] b [plain] c");
    body->RecalculateFieldCells();
    EXPECT_EQ(Shown(), u"a [8] b [plain] c");
    // A cell without a formula keeps its value.
    EXPECT_EQ(dynamic_cast<CQVCell*>(static_cast<GCell*>(body->GetFieldAt(6))->GetItem())->GetCCCell()->GetFormula(), nullptr);
}

namespace {

// Where the main text's pages start, and how many there are.
std::vector<int> PageStarts(CTextBody* body)
{
    std::vector<int> out;
    for (int k = 0; k + 1 < body->frameStarts.GetCount(); ++k)
        out.push_back(body->columnBlocks[body->frameStarts[k]].start);
    return out;
}

} // namespace

// A recalculated value that takes more lines pushes the text after it down the pages. While the
// document's refreshes are held the pages wait, once, for the release; the value is shown at once
// and the pages then stand as a whole new layout puts them. Without a hold they follow at once.
TEST_F(MergeFill, AValueThatTakesMoreLinesMovesThePagesOnceTheRecalculationEnds)
{
    std::u16string text = u"#\r";
    for (int i = 0; i < 150; ++i)
        text += u"A paragraph of the text that the value in the first one pushes down the pages.\r";
    for (bool held : {true, false}) {
        Put(text, {u"=\"short\""});
        doc->LayoutAllBodies();
        const std::vector<int> before = PageStarts(body);
        ASSERT_GE(before.size(), 2u);
        auto* cell = dynamic_cast<CQVCell*>(static_cast<GCell*>(body->GetFieldAt(0))->GetItem());
        ASSERT_NE(cell, nullptr);
        {
            CQVDoc::CCalcEngine current(doc);
            cells::CTX& ctx = *QVGetModuleState()->m_pCellManager->ctx();
            cell->GetCCCell()->SaveFormula(ctx, ParseFormula(ctx, u"=REPT(\"long words \",400)"), 0);
        }
        {
            std::optional<CWDocument::ViewRefreshHold> hold;
            if (held)
                hold.emplace(doc);
            body->RecalculateFieldCells();
            EXPECT_EQ(Shown().substr(0, 15), u"[long words lon") << held;
            // The value's tail runs on in the text, so the pages' starts follow it; their number
            // waits for the pagination.
            EXPECT_EQ(PageStarts(body).size() == before.size(), held) << "pages made " << (held ? "while held" : "at once");
            EXPECT_EQ(doc->paginationHeld, held ? 1 : 0);
        }
        EXPECT_EQ(doc->paginationHeld, 0);
        EXPECT_EQ(body->heldPaginationFrom, -1);
        EXPECT_EQ(body->heldTopsFrom, -1);
        const std::vector<int> after = PageStarts(body);
        EXPECT_GT(after.size(), before.size()) << held;
        doc->LayoutAllBodies();
        EXPECT_EQ(after, PageStarts(body)) << "as a whole new layout puts them, held " << held;
    }
}

// A new value that leaves every line where it stood paginates nothing; one that moves the lines
// paginates.
TEST_F(MergeFill, AValueThatMovesNoLinePaginatesNothing)
{
    std::u16string text = u"Total: #\r";
    for (int i = 0; i < 100; ++i)
        text += u"A paragraph of the text after the total.\r";
    Put(text, {u"=1+2"});
    doc->LayoutAllBodies();
    auto* cell = dynamic_cast<CQVCell*>(static_cast<GCell*>(body->GetFieldAt(7))->GetItem());
    ASSERT_NE(cell, nullptr);
    auto recalc = [&](const char16_t* formula) {
        {
            CQVDoc::CCalcEngine current(doc);
            cells::CTX& ctx = *QVGetModuleState()->m_pCellManager->ctx();
            cell->GetCCCell()->SaveFormula(ctx, ParseFormula(ctx, formula), 0);
        }
        const int passes = CTextBody::PaginationPassesForTesting();
        body->RecalculateFieldCells();
        return CTextBody::PaginationPassesForTesting() - passes;
    };
    EXPECT_EQ(recalc(u"=2+2"), 0);
    EXPECT_EQ(Shown().substr(0, 10), u"Total: [4]");
    EXPECT_GT(recalc(u"=REPT(\"long words \",100)"), 0);
}
