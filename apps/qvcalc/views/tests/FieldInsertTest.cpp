// Field inserts through the sheet window: a form field (through its wizard) and a mail-merge
// field stand on the active sheet one pixel inside the active cell, selected; a cancelled
// wizard adds nothing; a field that cannot be made shows 10031.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/seams/Seams.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Module.h"

#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Texts of the message boxes raised during the current test, in order. SetUp empties it before the
// hook goes in, so a test can count exactly its own messages.
std::vector<std::u16string> g_messages;
// Takes the place of the message box while the hook is set: it keeps the text and answers
// IDCANCEL. A null text is stored as an empty string, because a u16string cannot be built from a
// null pointer.
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDCANCEL;
}

// With the field control's class registered, so that the workbook can make field cells.
class FieldInsert : public ViewTest {
protected:
    // Runs once for the suite. COM must be up on this thread before the class is registered; the
    // result goes to s_fields, which SetUp reads to decide whether the tests can run.
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_fields = qvcoretest::RegisterFieldControl(s_cookie);
    }
    // Undoes the suite's setup in reverse: the registration is revoked by its cookie while COM is
    // still up.
    static void TearDownTestSuite()
    {
        qvcoretest::RevokeFieldControl(s_cookie);
        s_fields = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        if (!s_fields)
            GTEST_SKIP() << "the field control is not built beside the tests";
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
        // The flag starts clear so that a modified workbook later can only be the work of the
        // command under test.
        book->SetModifiedFlag(FALSE);
        // Column 2, row 3, counted from zero: C4. ExpectPlaced has the same cell written in, so
        // the two must change together.
        grid().MoveToCell(POINT{2, 3});
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        ViewTest::TearDown();
    }
    // SendMessage returns only after the command has been handled, so its effects can be checked
    // on the next line.
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    CSObjectView& objects() { return dynamic_cast<CSObjectView&>(grid()); }
    // Walks all the document's items and keeps those that are field cells. GetNextItem moves pos
    // on and leaves it null after the last item, which ends the loop.
    std::vector<CQVCell*> Fields()
    {
        std::vector<CQVCell*> out;
        POSITION pos = book->GetStartPosition();
        while (pos)
            if (auto* cell = dynamic_cast<CQVCell*>(book->GetNextItem(pos)))
                out.push_back(cell);
        return out;
    }
    // The field is on the active sheet, one pixel inside the active cell's top-left corner,
    // selected, and the workbook is modified.
    void ExpectPlaced(CQVCell* cell)
    {
        const CSCntrItem* container = CSObjectView::ContainerOf(cell);
        // A failed ASSERT leaves only this helper, not the test that called it; it guards the
        // reads of container below.
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->m_sheetIndex, book->GetActiveSheetIndex());
        const RECT at = grid().CellRangeToRect(RECT{2, 3, 2, 3});
        EXPECT_EQ(container->m_rect.left, at.left + 1);
        EXPECT_EQ(container->m_rect.top, at.top + 1);
        EXPECT_GT(container->m_rect.Width(), 0);
        EXPECT_GT(container->m_rect.Height(), 0);
        EXPECT_EQ(objects().GetSelectedItem(), cell);
        EXPECT_TRUE(book->IsModified());
        // The list must hold this cell and nothing else, so the helper suits only a sheet with a
        // single item.
        EXPECT_EQ(objects().SheetItems(), std::vector<CQVOleRectItem*>{cell});
    }
    static inline bool s_fields = false;
    static inline DWORD s_cookie = 0;
};

} // namespace

TEST_F(FieldInsert, AFormFieldGoesInThroughItsWizardUnlessItIsCancelled)
{
    auto& hooks = qvcore::seams::Get();
    {
        // The override lives only in this block, so the cancelling wizard is out of the way before
        // the accepting one is set.
        qvcore::seams::Override<decltype(hooks.fieldWizard)> cancel(hooks.fieldWizard,
                                                                    [](CQVCell*, CQVDoc*) { return false; });
        Command(ID_S_INSERT_FORMFIELD);
        EXPECT_TRUE(Fields().empty());
        EXPECT_FALSE(book->IsModified());
        EXPECT_EQ(objects().GetSelectedItem(), nullptr);
    }
    qvcore::seams::Override<decltype(hooks.fieldWizard)> accept(hooks.fieldWizard, [](CQVCell*, CQVDoc*) { return true; });
    Command(ID_S_INSERT_FORMFIELD);
    const std::vector<CQVCell*> fields = Fields();
    ASSERT_EQ(fields.size(), 1u);
    ExpectPlaced(fields[0]);
    // The accepting wizard changes nothing in the cell, so the scale setting comes from the
    // insertion itself.
    EXPECT_TRUE(fields[0]->GetScale());
    EXPECT_TRUE(g_messages.empty());
    // The sheet paints with the field over its cells.
    grid().Invalidate(TRUE);
    ::UpdateWindow(hwnd());
}

TEST_F(FieldInsert, AMailMergeFieldTakesTheChosenField)
{
    auto& hooks = qvcore::seams::Get();
    // Answers in place of the merge field dialog. Of the three strings, only the field name is
    // followed into the new cell, as its data source item.
    qvcore::seams::Override<decltype(hooks.insertMergeField)> choose(
        hooks.insertMergeField, [](CString& name, CString& type, CString& field) {
            name = u"people";
            type = u"table";
            field = u"Surname";
            return true;
        });
    Command(ID_S_INSERT_MAILMERGE);
    const std::vector<CQVCell*> fields = Fields();
    ASSERT_EQ(fields.size(), 1u);
    ExpectPlaced(fields[0]);
    EXPECT_EQ(fields[0]->GetDataSourceItem(), u"Surname");
    EXPECT_EQ(fields[0]->GetFieldType(), 1);
}

TEST_F(FieldInsert, TheMailMergeCommandInsertsAFieldUntilTheWorkbookHasAMerge)
{
    auto& hooks = qvcore::seams::Get();
    qvcore::seams::Override<decltype(hooks.insertMergeField)> choose(
        hooks.insertMergeField, [](CString& name, CString& type, CString& field) {
            name = u"people";
            type = u"table";
            field = u"Surname";
            return true;
        });
    int merges = 0;
    // Counts how often the merge asks for its source, then returns false so that no source is
    // chosen. The count is the sign that the command took the merge path.
    qvcore::seams::Override<decltype(hooks.chooseMergeSource)> source(hooks.chooseMergeSource,
                                                                      [&](CQVDoc*, CString&, CString&) {
                                                                          ++merges;
                                                                          return false;
                                                                      });
    // Reads the command's check mark. Without a state it gives -1, which matches neither 0 nor 1,
    // so the caller's comparison fails and the empty optional is never read.
    auto check = [&] {
        const auto state = objects().GetCommandState(ID_S_MAILMERGE_FIELD);
        EXPECT_TRUE(state.has_value());
        EXPECT_TRUE(state && state->enabled);
        return state ? state->check : -1;
    };
    EXPECT_EQ(check(), 0);
    Command(ID_S_MAILMERGE_FIELD);
    ASSERT_EQ(Fields().size(), 1u);
    ExpectPlaced(Fields()[0]);
    // Now the workbook has a merge field: the command runs the merge and adds no field.
    EXPECT_EQ(check(), 1);
    // Taken just before the second command, so that calls made while the field was inserted do not
    // count.
    const int before = merges;
    Command(ID_S_MAILMERGE_FIELD);
    EXPECT_EQ(Fields().size(), 1u);
    EXPECT_EQ(merges, before + 1) << "the merge asked for its source";
}

TEST_F(FieldInsert, AFieldThatCannotBeMadeShows10031AndAddsNothing)
{
    auto& hooks = qvcore::seams::Get();
    // The throw stands for a field that cannot be created. The lambda needs its written return
    // type: with no return statement it would be deduced as void and not fit the hook.
    qvcore::seams::Override<decltype(hooks.createCell)> fail(
        hooks.createCell, [](CQVDoc*, CQVOleItem*, const CString&) -> CQVCell* { AfxThrowMemoryException(); });
    Command(ID_S_INSERT_FORMFIELD);
    // The exception has to end inside the command and come out as exactly one message.
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"#10031");
    EXPECT_TRUE(Fields().empty());
    EXPECT_EQ(objects().GetSelectedItem(), nullptr);
}
