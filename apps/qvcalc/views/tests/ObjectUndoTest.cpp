// Undo and redo of embedded objects through the sheet window: a deleted object comes back from
// its copy with its object's data, where it stood; a pasted object goes again and comes back;
// each replay leaves its opposite on the other list, and a sheet that cannot record the step
// refuses the edit when the user says so.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/user/Clipboard.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// Filled by Record and emptied in SetUp, so an empty list at a test's end shows that no message
// box came up since the test began.
std::vector<std::u16string> g_messages;
// The button Record reports as pressed. SetUp puts it back to IDOK, so an IDNO chosen by one test
// does not answer the next one's boxes.
int g_answer = IDOK;
// Stands in for the message box, so a test never waits for a user. A null text is recorded as an
// empty one, which keeps the number of entries equal to the number of calls.
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return g_answer;
}

// Each test edits through window commands, then judges the result by the sheet's lists and by the
// objects' handles and data. Registration of the field control is shared by the suite; its result
// in s_fields decides whether the tests run or are skipped.
class ObjectUndo : public ViewTest {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_fields = qvcoretest::RegisterFieldControl(s_cookie);
    }
    static void TearDownTestSuite()
    {
        qvcoretest::RevokeFieldControl(s_cookie);
        s_fields = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        // The skip leaves SetUp before the base fixture is set up, yet TearDown still runs; that
        // is why TearDown asks s_fields again before it calls the base.
        if (!s_fields)
            GTEST_SKIP() << "the field control is not built beside the tests";
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        g_messages.clear();
        g_answer = IDOK;
        qvmfc::SetMessageBoxHook(Record);
        OleSetClipboard(nullptr);
    }
    void TearDown() override
    {
        // The switch is static and outlives the test, so it is cleared here, where it is reached
        // even when a failed ASSERT has left the test body early.
        CSDoc::FailObjectStepsForTesting(false);
        OleSetClipboard(nullptr);
        qvmfc::SetMessageBoxHook(nullptr);
        if (s_fields)
            ViewTest::TearDown();
    }
    CSObjectView& objects() { return dynamic_cast<CSObjectView&>(grid()); }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    // A form field over the cells whose object keeps the formula text.
    CQVFieldItem* AddField(const RECT& cells, const char16_t* name)
    {
        // The container gets its sheet and rectangle before the item is made on it. Nothing here
        // goes on the undo list, so tests can start from a sheet with nothing to undo; the formula
        // text later tells whether an object's own data survived.
        auto* container = new CSCntrItem(BYTE(book->GetActiveSheetIndex()));
        container->PlaceAtRect(&sheet(), CRect(grid().CellRangeToRect(cells)));
        auto* item = new CQVFieldItem(book, container);
        EXPECT_TRUE(item->Create());
        item->SetFormulaText(name);
        return item;
    }
    // Returns the rectangle by value, so a place noted before a deletion can still be compared
    // once the item is gone.
    static CRect PlaceOf(const CQVOleRectItem* item) { return CSObjectView::ContainerOf(item)->m_rect; }
    static inline bool s_fields = false;
    static inline DWORD s_cookie = 0;
};

} // namespace

TEST_F(ObjectUndo, ADeletedObjectComesBackFromItsCopyAndRedoDeletesItAgain)
{
    // A bystander: the count must fall from 2 to 1, not to 0, and return to 2.
    AddField(RECT{5, 1, 6, 2}, u"other");
    CQVFieldItem* field = AddField(RECT{1, 2, 2, 4}, u"Kept");
    const CRect place = PlaceOf(field);
    // Place and handle are noted while the object exists. After the deletion it is looked up by
    // handle, since the old pointer no longer stands for it.
    const DWORD handle = field->GetHandle();
    objects().SelectItem(field, false);
    EXPECT_FALSE(sheet().CanUndo());
    Command(ID_EDIT_CLEAR);
    ASSERT_EQ(objects().SheetItems().size(), 1u);
    EXPECT_EQ(book->GetItem(handle), nullptr);
    EXPECT_EQ(sheet().GetUndoText(), CString(u"#10127 #10166")) << "the copy is kept, flag 0";
    EXPECT_FALSE(sheet().CanRepeat());

    // Three rounds: each replay records what takes it back.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Cleared in each round, so that the modified flag found below was set by this Undo and
        // not by an earlier edit.
        book->SetModifiedFlag(FALSE);
        ASSERT_TRUE(grid().IsCommandEnabled(ID_EDIT_UNDO));
        Command(ID_EDIT_UNDO);
        ASSERT_EQ(objects().SheetItems().size(), 2u);
        auto* back = dynamic_cast<CQVFieldItem*>(book->GetItem(handle));
        ASSERT_NE(back, nullptr) << "the object is back under its handle";
        EXPECT_EQ(PlaceOf(back), place);
        EXPECT_EQ(CSObjectView::ContainerOf(back)->m_sheetIndex, 0);
        // A rectangle under the right handle is not enough: the server object must be there too
        // before its formula text can be asked for.
        ASSERT_NE(back->GetObjectUnknown(), nullptr);
        EXPECT_EQ(back->GetFormulaText(), CString(u"Kept")) << "the object's own data came back";
        // The field covers columns 1 to 2 and rows 2 to 4, so the centre of column 1, row 3 lies
        // inside it, while the bystander at columns 5 to 6 is not touched.
        EXPECT_EQ(objects().HitTestItem(CellCenter(1, 3)), back);
        EXPECT_TRUE(book->IsModified());
        EXPECT_FALSE(sheet().CanUndo());
        EXPECT_EQ(sheet().GetRedoText(), CString(u"#10125 #10166"));

        ASSERT_TRUE(grid().IsCommandEnabled(ID_EDIT_REDO));
        Command(ID_EDIT_REDO);
        EXPECT_EQ(book->GetItem(handle), nullptr);
        EXPECT_EQ(objects().SheetItems().size(), 1u);
        EXPECT_FALSE(sheet().CanRedo());
        EXPECT_TRUE(sheet().CanUndo());
        // The second number still names the deletion. The first was 10127 when the edit was
        // freshly recorded, is 10125 on the redo list and 10124 once the step has been through a
        // replay.
        EXPECT_EQ(sheet().GetUndoText(), CString(u"#10124 #10166"));
    }
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(ObjectUndo, APastedObjectGoesWithUndoAndComesBackWithRedo)
{
    CQVFieldItem* source = AddField(RECT{1, 1, 2, 2}, u"Pasted");
    objects().SelectItem(source, false);
    Command(ID_EDIT_COPY);
    objects().SelectItem(nullptr, false);
    grid().MoveToCell(POINT{4, 6});
    Command(ID_EDIT_PASTE);
    std::vector<CQVOleRectItem*> items = objects().SheetItems();
    ASSERT_EQ(items.size(), 2u);
    // The list has the source first and the pasted object after it. Its handle and place are taken
    // now, because Undo removes the object.
    const DWORD handle = items[1]->GetHandle();
    const CRect place = PlaceOf(items[1]);
    EXPECT_EQ(sheet().GetUndoText(), CString(u"#10127 #10161")) << "the handle is kept, flag 0";

    Command(ID_EDIT_UNDO);
    EXPECT_EQ(objects().SheetItems().size(), 1u);
    EXPECT_EQ(book->GetItem(handle), nullptr);
    // The paste left the new object selected; had the view kept that selection, it would point at
    // an object that is gone.
    EXPECT_EQ(objects().GetSelectedItem(), nullptr) << "the selection let go of the object";
    EXPECT_EQ(sheet().GetRedoText(), CString(u"#10125 #10161"));

    Command(ID_EDIT_REDO);
    items = objects().SheetItems();
    ASSERT_EQ(items.size(), 2u);
    CQVOleRectItem* back = book->GetItem(handle);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PlaceOf(back), place);
    ASSERT_NE(back->GetObjectUnknown(), nullptr);
    // Starts as the null class, so a GetClassID that fills in nothing cannot pass the comparison.
    CLSID clsid = CLSID_NULL;
    back->GetClassID(&clsid);
    EXPECT_EQ(clsid, CQVFieldItem::GetClsid());

    Command(ID_EDIT_UNDO);
    EXPECT_EQ(objects().SheetItems().size(), 1u);
    // The same pointer as at the start: undoing the paste takes only the copy and leaves the
    // source as it was.
    EXPECT_EQ(objects().SheetItems()[0], source);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(ObjectUndo, ObjectStepsAndCellStepsShareOneListInOrder)
{
    CQVFieldItem* field = AddField(RECT{1, 1, 2, 2}, u"F");
    const DWORD handle = field->GetHandle();
    objects().SelectItem(field, false);
    Command(ID_EDIT_CLEAR);
    sheet().SetCellText(0, 0, u"typed");
    // The list has one empty entry at its base, so the deletion and the typed text make 1 + 2 = 3.
    EXPECT_EQ(sheet().GetUndoStackSize(), 3u) << "two steps over the empty one";

    Command(ID_EDIT_UNDO);
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(0, 0, kind), u"");
    EXPECT_EQ(book->GetItem(handle), nullptr) << "the cell step went first";
    EXPECT_EQ(sheet().GetUndoText(), CString(u"#10124 #10166"));
    Command(ID_EDIT_UNDO);
    EXPECT_NE(book->GetItem(handle), nullptr);
    EXPECT_EQ(sheet().GetRedoText(), CString(u"#10125 #10166")) << "the redo list's head names the object";
    // Redo replays in the order of the edits: the first call deletes the object again, the second
    // types the text again.
    Command(ID_EDIT_REDO);
    Command(ID_EDIT_REDO);
    EXPECT_EQ(book->GetItem(handle), nullptr);
    EXPECT_EQ(sheet().GetCellEditText(0, 0, kind), u"typed");
}

TEST_F(ObjectUndo, AHandleTakenMeanwhileGivesTheRestoredObjectAFreshOne)
{
    CQVFieldItem* field = AddField(RECT{1, 1, 2, 2}, u"First");
    const DWORD handle = field->GetHandle();
    objects().SelectItem(field, false);
    Command(ID_EDIT_CLEAR);
    // An object made without a step of its own takes the free handle.
    CQVFieldItem* newcomer = AddField(RECT{4, 4, 5, 5}, u"Second");
    // A precondition of the test: the deletion freed the handle and the newcomer got it. With a
    // different handle there would be no clash to resolve below.
    ASSERT_EQ(newcomer->GetHandle(), handle);

    Command(ID_EDIT_UNDO);
    ASSERT_EQ(objects().SheetItems().size(), 2u);
    // The newcomer was there first, so the restored object comes second in the list.
    auto* back = dynamic_cast<CQVFieldItem*>(objects().SheetItems()[1]);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->GetHandle(), handle);
    EXPECT_EQ(back->GetFormulaText(), CString(u"First"));
    // Redo deletes the object it made, not the one that holds its old handle.
    Command(ID_EDIT_REDO);
    ASSERT_EQ(objects().SheetItems().size(), 1u);
    EXPECT_EQ(objects().SheetItems()[0], newcomer);
}

TEST_F(ObjectUndo, AStepThatCannotBeRecordedAsksAndNoRefusesTheEdit)
{
    CQVFieldItem* field = AddField(RECT{1, 1, 2, 2}, u"F");
    objects().SelectItem(field, false);
    CSDoc::FailObjectStepsForTesting(true);
    // The order matters: the refusal leaves the object in place and selected, so the second case
    // still has something to delete. Neither answer leaves a step behind.
    struct Case {
        const char* what;
        int answer;
        size_t itemsAfter;
    } cases[] = {
        {"no: the object stays", IDNO, 1u},
        {"yes: deleted without a step", IDYES, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that one entry means one question for this command.
        g_messages.clear();
        g_answer = c.answer;
        Command(ID_EDIT_CLEAR);
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0], u"#10049");
        EXPECT_EQ(objects().SheetItems().size(), c.itemsAfter);
        EXPECT_FALSE(sheet().CanUndo());
    }
    // A paste refused the same way leaves no object behind.
    CSDoc::FailObjectStepsForTesting(false);
    // The sheet is empty after the second case, so the single object counted at the end is this
    // source. Recording fails only from after the copy, which confines the refusal to the paste.
    CQVFieldItem* source = AddField(RECT{1, 1, 2, 2}, u"S");
    objects().SelectItem(source, false);
    Command(ID_EDIT_COPY);
    objects().SelectItem(nullptr, false);
    CSDoc::FailObjectStepsForTesting(true);
    g_answer = IDNO;
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(objects().SheetItems().size(), 1u);
    EXPECT_FALSE(sheet().CanUndo());
}

TEST_F(ObjectUndo, WithUndoSwitchedOffNothingIsRecordedAndTheEditRuns)
{
    CSAppSettings::Get().performUndo = 0;
    // The sheet takes up the changed setting before the deletion, so the edit already runs without
    // recording.
    sheet().ApplyAppSettings();
    CQVFieldItem* field = AddField(RECT{1, 1, 2, 2}, u"F");
    objects().SelectItem(field, false);
    Command(ID_EDIT_CLEAR);
    EXPECT_TRUE(objects().SheetItems().empty());
    EXPECT_FALSE(sheet().CanUndo());
    // Just the empty entry at the base of the list, where a recorded deletion would have made 2.
    EXPECT_EQ(sheet().GetUndoStackSize(), 1u);
}

TEST_F(ObjectUndo, TheCopyStaysInTheRecordAndNeverInTheWorkbooksFile)
{
    // A workbook open on its file: the copy written into the file's storage would be gone with
    // the next save, or refused by a file opened for reading.
    const std::string path = TempPath("undo-file.qvc");
    const std::u16string name(path.begin(), path.end());
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root), S_OK);
    // The workbook borrows the storage while the test keeps its own reference, so the pointer is
    // taken back before the release at the end.
    book->m_lpRootStg = root;
    CQVFieldItem* field = AddField(RECT{1, 1, 2, 2}, u"=2*3");
    const DWORD handle = field->GetHandle();
    // The element's name is built from the item number while the item still exists; item 3, for
    // example, would give "Embedding 3".
    const std::string embedding = "Embedding " + std::to_string(field->GetItemNumber());
    const std::u16string element(embedding.begin(), embedding.end());
    objects().SelectItem(field, false);
    Command(ID_EDIT_CLEAR);
    EXPECT_TRUE(g_messages.empty());
    IStorage* sub = nullptr;
    // Opening must fail, since the deletion may not have written such an element. The release
    // below matters only if the expectation is broken and a storage did open.
    EXPECT_NE(root->OpenStorage(element.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub), S_OK);
    if (sub)
        sub->Release();
    // The deletion must leave the workbook on its own file's storage, not on one used for the
    // copy.
    EXPECT_EQ(book->m_lpRootStg, root);
    Command(ID_EDIT_UNDO);
    auto* back = dynamic_cast<CQVFieldItem*>(book->GetItem(handle));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFormulaText(), CString(u"=2*3"));
    EXPECT_TRUE(g_messages.empty());
    // The workbook lets go first, so its tear-down finds no released storage; the file, held
    // exclusively, is removed after the release.
    book->m_lpRootStg = nullptr;
    root->Release();
    std::remove(path.c_str());
}
