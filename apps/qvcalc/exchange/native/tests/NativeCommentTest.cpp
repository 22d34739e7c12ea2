// A native workbook with a cell comment (its note in the drawing layer) saved, reopened and
// saved again: the comment comes back at its cell with its text, and every stream is the same
// byte for byte but for the note's id. That id is the drawing layer's process-wide identity of
// the note object, which a reopened note gets anew, so the cell's comment command and the note's
// record carry the new number (the binding only needs the two to agree).
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/CommentData.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/zoo/TextItem.h"

#include <map>
#include <string>
#include <vector>

using namespace qvo;

namespace {

class NativeComment : public drawtest::SheetTest {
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

// The offsets where the two streams differ other than by a 32-bit field holding was in one and
// now in the other (empty when that is all).
std::vector<size_t> OtherDifferences(const std::vector<BYTE>& one, const std::vector<BYTE>& two, DWORD was, DWORD now)
{
    std::vector<size_t> out;
    if (one.size() != two.size())
        return {one.size()};
    auto holds = [](const std::vector<BYTE>& b, size_t at, DWORD v) {
        return at + 4 <= b.size() && DWORD(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | DWORD(b[at + 3]) << 24) == v;
    };
    for (size_t i = 0; i < one.size(); ++i) {
        if (one[i] == two[i])
            continue;
        size_t field = i + 1;
        for (size_t j = i >= 3 ? i - 3 : 0; j <= i; ++j)
            if (holds(one, j, was) && holds(two, j, now)) {
                field = j;
                break;
            }
        if (field > i)
            out.push_back(i);
        else
            i = field + 3;
    }
    return out;
}

} // namespace

TEST_F(NativeComment, AWorkbookWithACommentSavesAgainTheSameButTheNoteId)
{
    Enter(*doc, 0, 0, u"12.5");
    Enter(*doc, 1, 0, u"=A1*2");
    Enter(*doc, 0, 3, u"noted");
    const ctx::c_ctx sheetCtx = stub->Context();
    TPtr<I_the_object> note = calcdraw::CreateCommentNote(*stub, sheetCtx, {500, 10, 600, 110}, u"remember\nthis");
    ASSERT_TRUE(note);
    CSCell* commented = doc->GetOrCreateCell(3, 0);
    commented->SetComment(std::make_unique<CSCommentData>(commented));
    commented->GetComment()->SetNote(calcdraw::CommentKeyOf(query<I_base_object>(note)));
    query<I_properties>(note)->set_property(sheetCtx, calcdraw::prop_cell_comment,
                                            c_variant::make<void*>(commented->GetComment()));

    const std::vector<std::u16string> names{u"Workbook", u"Spreadsheet", u"Pivots", u"Objects", u"DGS"};
    const std::string path = TempPath("comment.qzs");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const auto first = booktest::ReadStreams(path, names);
    ASSERT_EQ(first.size(), names.size());
    ASSERT_FALSE(first.at(u"DGS").empty());

    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path)));
    CSCell* back = again->GetSheet(0)->FindCell(3, 0);
    ASSERT_TRUE(back && back->GetComment());
    STUB_sheet* reopened = calcdraw::GetSheetStub(*again->GetSheet(0));
    ASSERT_TRUE(reopened);
    const ctx::c_ctx rc = reopened->Context();
    TPtr<I_the_object> found = reopened->comment_find(rc, back->GetComment()->GetNoteId());
    ASSERT_TRUE(found);
    TPtr<zoo::text::I_text_item> text = query<zoo::text::I_text_item>(found->find_decorator(rc, u"text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(booktest::U8(zoo::text::buffer_text(text->get_plain_text(rc).get())), "remember\rthis");
    const DWORD was = commented->GetComment()->GetNoteId(), now = back->GetComment()->GetNoteId();
    EXPECT_NE(now, 0u);
    const std::string second = TempPath("comment2.qzs");
    ASSERT_TRUE(again->OnSaveDocument(booktest::Path16(second)));
    Close(again);
    const auto twice = booktest::ReadStreams(second, names);
    ASSERT_EQ(twice.size(), names.size());
    for (const auto& [name, bytes] : first)
        EXPECT_EQ(OtherDifferences(bytes, twice.at(name), was, now), std::vector<size_t>{}) << booktest::U8(name);
}
