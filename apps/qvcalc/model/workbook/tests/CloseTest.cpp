// Closing a workbook when the process ends after its command (a print from the command line):
// the close does all it does otherwise (every sheet is told it goes, the document goes), only
// the plain cells' memory is left to the process's end.
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/Events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using booktest::BookTest;

namespace {

// Hears the sheets' destruction.
class SheetEnds : public CCBaseListener {
public:
    void OnEvent(CCBaseEvent& event) override
    {
        if (auto* gone = dynamic_cast<CCDestroySheetEvent*>(&event))
            sheets.push_back(gone->GetSheet());
    }
    std::vector<CCCellManager*> sheets;
};

// The document tells its end to whoever holds it.
class WatchedBook : public CSWorkbook {
public:
    explicit WatchedBook(bool& gone) : m_gone(gone) {}
    ~WatchedBook() override { m_gone = true; }

private:
    bool& m_gone;
};

class Close : public BookTest {
protected:
    void TearDown() override
    {
        CSWorkbook::SetProcessEndsAfterCommand(false);
        BookTest::TearDown();
    }
};

} // namespace

TEST_F(Close, AWorkbookClosedBeforeTheProcessEndsHasEveryOtherEffectOfAClose)
{
    struct Case {
        bool processEnds;
        size_t left;
    };
    CSAppSettings::Get().worksheetCount = 2;
    // The sheets told of their end, by index, as an ordinary close tells them.
    std::vector<int> told;
    for (const Case c : {Case{false, 0}, Case{true, 401}}) {
        SCOPED_TRACE(c.processEnds);
        CSWorkbook::SetProcessEndsAfterCommand(c.processEnds);
        bool gone = false;
        auto* wb = new WatchedBook(gone);
        ASSERT_EQ(wb->GetSheetCount(), 2);
        SheetEnds ends;
        std::vector<CCCellManager*> sheets;
        for (int i = 0; i < 2; ++i) {
            CSDoc* sheet = wb->GetSheet(i);
            sheets.push_back(sheet);
            ends.Listen(sheet);
        }
        for (int row = 0; row < 200; ++row) {
            Enter(*wb->GetSheet(0), 0, row, u"12");
            Enter(*wb->GetSheet(1), 1, row, u"=A1*2");
        }
        Enter(*wb->GetSheet(1), 3, 3, u"noted");
        CSCell* noted = wb->GetSheet(1)->FindCell(3, 3);
        ASSERT_NE(noted, nullptr);
        noted->SetComment(std::make_unique<CSCommentData>(noted));
        Enter(*wb->GetSheet(0), 5, 5, u"x");
        const size_t before = CSCellContainer::LeftCellCount();
        wb->OnCloseDocument();
        EXPECT_TRUE(gone);
        std::vector<int> heard;
        for (CCCellManager* sheet : ends.sheets)
            heard.push_back(int(std::find(sheets.begin(), sheets.end(), sheet) - sheets.begin()));
        if (!c.processEnds) {
            ASSERT_NE(std::find(heard.begin(), heard.end(), 0), heard.end());
            ASSERT_NE(std::find(heard.begin(), heard.end(), 1), heard.end());
            told = heard;
        }
        EXPECT_EQ(heard, told);
        EXPECT_EQ(CSCellContainer::LeftCellCount() - before, c.left);
    }
}
