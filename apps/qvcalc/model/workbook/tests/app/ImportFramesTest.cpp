// The windows an import opens in the program: a sheet window of its own and one for each object
// that stands on no sheet, every one a child frame of the main frame.
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <vector>

namespace {

using ImportFrames = frametest::ProgramTest;

TEST_F(ImportFrames, AnObjectOffTheSheetsGetsASheetWindowOfItsOwn)
{
    const std::u16string path = qvwin::FromUtf8(m_config.file("book.wb2"));
    sheet->SetCellText(0, 0, u"first");
    ASSERT_TRUE(book->OnSaveDocument(path.c_str()));

    auto* wb = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->CreateNewDocument());
    ASSERT_NE(wb, nullptr);
    auto* off = new CSSpecialOleClientItem(wb, new CSCntrItem(0));
    dynamic_cast<CSCntrItem*>(off->GetOleItem())->m_onSheet = 0;
    ASSERT_TRUE(wb->OnOpenDocument(path.c_str()));
    ASSERT_FALSE(wb->GetSaveInPlace()) << "a notebook is an import";

    std::vector<CSChildFrame*> frames;
    for (POSITION pos = wb->GetFirstViewPosition(); pos;) {
        auto* view = dynamic_cast<CSView*>(wb->GetNextView(pos));
        ASSERT_NE(view, nullptr);
        auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
        ASSERT_NE(child, nullptr);
        if (std::find(frames.begin(), frames.end(), child) == frames.end())
            frames.push_back(child);
    }
    ASSERT_EQ(frames.size(), 2u) << "the workbook's window and the object's";
    for (CSChildFrame* child : frames)
        EXPECT_TRUE(child->IsWindowVisible());
    EXPECT_EQ(wb->GetFramingItem(), nullptr);
    EXPECT_FALSE(wb->IsFraming());
    CSDoc* first = wb->GetSheet(0);
    CSCell* cell = first->FindCell(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetValueString(*first->ctx()), u"first");
    wb->SetModifiedFlag(FALSE);
    wb->OnCloseDocument();
    TestPumpMessages();
}

} // namespace
