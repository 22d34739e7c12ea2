// A comment's note identity binds on a paste only while the drawing layer that holds the note
// lives.
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/CommentData.h"
#include "apps/qvcalc/model/cells/NoteTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

using namespace qvo;

namespace {

class NoteIdentity : public drawtest::SheetTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        SheetTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
    }
    static inline bool s_ready = false;
};

// An undo snapshot of a commented cell, restored elsewhere: it binds the note while its
// sheet lives, not after that sheet is gone.
TEST_F(NoteIdentity, ASnapshotFromAClosedWorkbookBringsItsCommentWithoutTheNote)
{
    TPtr<I_the_object> note = calcdraw::CreateCommentNote(*stub, c, {500, 10, 600, 110}, u"said");
    ASSERT_TRUE(note);
    const DWORD key = calcdraw::CommentKeyOf(query<I_base_object>(note));
    ASSERT_NE(key, 0u);
    Enter(*doc, 0, 0, u"v");
    CSCell* a1 = doc->FindCell(0, 0);
    ASSERT_NE(a1, nullptr);
    a1->SetComment(std::make_unique<CSCommentData>(a1));
    a1->GetComment()->SetNote(key);
    const std::vector<BYTE> snapshot =
        calctest::Store([&](CArchive& ar) { doc->CSDataTable::SaveRangeSnapshot(ar, {0, 0, 0, 0}, 10094); });
    EXPECT_TRUE(CSNoteTable::Get().Binds(key));

    CSWorkbook* other = NewBook();
    CSDoc* there = other->GetSheet(0);
    auto restore = [&]() -> DWORD {
        calctest::Load(snapshot, [&](CArchive& ar) { there->CSDataTable::RestoreRangeSnapshot(ar, {0, 0, 0, 0}, 10094, FALSE); });
        const CSCell* cell = there->FindCell(0, 0);
        EXPECT_TRUE(cell && cell->GetComment());
        return cell && cell->GetComment() ? cell->GetComment()->GetNoteId() : DWORD(-1);
    };
    EXPECT_EQ(restore(), key);

    note = nullptr;
    Close(wb);
    wb = other;
    EXPECT_FALSE(CSNoteTable::Get().Binds(key));
    EXPECT_EQ(restore(), 0u);
    EXPECT_EQ(Text(*there, 0, 0), u"v");
}

} // namespace
