// The workbook's windows in the program: those an import opens (a sheet window of its own and one
// for each object that stands on no sheet, every one a child frame of the main frame), and the
// sheet window that editing in place borrows from the child frame's splitter.
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SInPlaceFrame.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "platform/mfcui/OleServer.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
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

TEST_F(ImportFrames, AnEmptyWorkbookFileOpensInAWindowOfItsOwn)
{
    const std::string file = m_config.file("empty.qzs");
    std::FILE* empty = std::fopen(file.c_str(), "wb");
    ASSERT_NE(empty, nullptr);
    std::fclose(empty);
    auto* wb = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->CreateNewDocument());
    ASSERT_NE(wb, nullptr);
    ASSERT_TRUE(wb->OnOpenDocument(qvwin::FromUtf8(file).c_str()));
    int views = 0;
    for (POSITION pos = wb->GetFirstViewPosition(); pos;) {
        auto* child = dynamic_cast<CSChildFrame*>(wb->GetNextView(pos)->GetParentFrame());
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(child->IsWindowVisible());
        ++views;
    }
    EXPECT_EQ(views, 1);
    EXPECT_NE(wb->m_lpRootStg, nullptr) << "the workbook's storage is on its file";
    EXPECT_EQ(std::filesystem::file_size(file), 0u) << "opening writes nothing";
    EXPECT_TRUE(wb->GetSaveInPlace());
    wb->SetModifiedFlag(FALSE);
    wb->OnCloseDocument();
    TestPumpMessages();
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(ImportFrames, EditingInPlaceBorrowsTheSplittersPaneAndGivesItBack)
{
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    ASSERT_EQ(splitter.GetPane(0, 0), view);
    CWnd site;
    ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame, 1));

    auto* ip = dynamic_cast<CSInPlaceFrame*>(book->CreateInPlaceFrame(&site));
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->GetActiveView(), view);
    EXPECT_EQ(ip->GetActiveGrid(), view->GetSpreadView()) << "the frame's cell entry works on the borrowed grid";
    EXPECT_EQ(splitter.GetPane(0, 0), nullptr);
    int views = 0;
    for (POSITION pos = book->GetFirstViewPosition(); pos; book->GetNextView(pos))
        ++views;
    EXPECT_EQ(views, 1);

    book->DestroyInPlaceFrame(ip);
    TestPumpMessages();
    EXPECT_EQ(splitter.GetPane(0, 0), view) << "back in its pane";
    EXPECT_NE(view->GetSpreadView(), nullptr);
    site.DestroyWindow();
}

} // namespace
