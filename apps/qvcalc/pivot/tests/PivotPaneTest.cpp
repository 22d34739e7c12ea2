// The pivot field task pane over a frame: its name and content, the served view from
// notification 205, and the links adding the selected fields to their areas.
#include "apps/qvcalc/pivot/PivotPane.h"

#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/win/WinError.h"
#include "support/qvpivot/PivotDataSource.h"
#include "support/qvtool/commandbars/FrameWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pv = orvanta::pivot;
using PString = orvanta::types::CString;

namespace {

class Controller : public CSPivotTableUI {
public:
    void invalidateRect(const pv::IntRect&) override {}
    // The call is logged before it is passed on, so a request the base class refuses is recorded
    // too, and the base still changes the real table.
    bool AddFieldsToArea(const std::vector<PString>& fields, int area) override
    {
        calls.push_back({fields, area});
        return CSPivotTableUI::AddFieldsToArea(fields, area);
    }
    std::vector<std::pair<std::vector<PString>, int>> calls;
};

class PivotPane : public ::testing::Test {
protected:
    // Builds one record of four fields, three texts and a number. The source is initialised before
    // the table takes ownership of it, and the view gets a plain pointer to the table, which the
    // fixture keeps alive.
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 500, nullptr, nullptr));
        std::vector<pv::CPivotValueList> rows;
        pv::CPivotValueList row;
        for (const char16_t* v : {u"North", u"Tea", u"Jan"})
            row.push_back(std::make_unique<pv::CTextPivotValue>(PString(v)));
        row.push_back(std::make_unique<pv::CDblPivotValue>(3.0));
        rows.push_back(std::move(row));
        auto source = std::make_unique<pv::CMemoryPivotDataSource>(
            std::vector<PString>{PString(u"Region"), PString(u"Product"), PString(u"Month"), PString(u"Amount")},
            std::move(rows));
        ASSERT_EQ(source->init(), S_OK);
        table = std::make_unique<pv::CBasePivotTable>(std::move(source));
        ui.Attach(table.get());
        ASSERT_TRUE(pane.Create(CRect(0, 0, 200, 400), &frame, 128));
    }
    void TearDown() override
    {
        // The view lets go of the table while the table still exists, and the pane's window goes
        // before the frame that is its parent.
        ui.Detach();
        pane.DestroyWindow();
        frame.DestroyWindow();
    }
    // Adds to the selection and clears nothing: rows selected by an earlier call stay selected.
    void Select(std::initializer_list<const char16_t*> names)
    {
        CListBox& list = pane.GetFieldList();
        for (const char16_t* n : names) {
            // A missing name gives -1, and the assertion then leaves this helper, not the calling
            // test.
            const int at = list.FindStringExact(-1, n);
            ASSERT_GE(at, 0);
            ::SendMessageW(list.m_hWnd, LB_SETSEL, TRUE, at);
        }
    }
    // Sends the notification a click in the task panel would raise, with the item as its
    // parameter, so the pane's own handler runs. The id has to be in the first group.
    void Click(UINT id)
    {
        pane.SendMessage(XTPWM_TASKPANEL_NOTIFY, XTP_TPN_CLICK,
                         reinterpret_cast<LPARAM>(pane.GetPanel().GetAt(0)->FindItem(id)));
    }

    CFrameWnd frame;
    // Declared before the view and the pane, so it is destroyed after both.
    std::unique_ptr<pv::CBasePivotTable> table;
    Controller ui;
    CSPivotPane pane;
};

} // namespace

TEST_F(PivotPane, LinksAddTheSelectedFieldsToTheirAreas)
{
    ASSERT_EQ(pane.GetPanel().GetGroupCount(), 1);
    EXPECT_EQ(pane.GetPanel().GetAt(0)->GetItems()->GetCount(), 6);
    EXPECT_FALSE(pane.getName().IsEmpty());
    pane.FillFieldList({PString(u"Region"), PString(u"Product"), PString(u"Month"), PString(u"Amount")});

    // Before a view registers, a link does nothing.
    Select({u"Region"});
    // A field is selected at this point, so the empty call log is due to the missing view.
    Click(CSPivotPane::IdRows);
    EXPECT_TRUE(ui.calls.empty());

    pane.notify(nullptr, PaneNotifyPivotView, &ui);
    pane.notify(nullptr, 3, nullptr); // another code leaves the view
    ASSERT_EQ(pane.GetPivotView(), &ui);
    // Three fields in list order (the list sorts) to the column area.
    Select({u"Region", u"Product", u"Month"});
    Click(CSPivotPane::IdColumns);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].second, 1);
    // The names were filled in as Region, Product, Month and selected in that order; the sorted
    // list hands them over alphabetically.
    EXPECT_EQ(ui.calls[0].first, (std::vector<PString>{PString(u"Month"), PString(u"Product"), PString(u"Region")}));
    EXPECT_EQ(table->getColFieldsCount(), 3);

    // Nothing selected: an empty list; the data link's area is 3, the page link's 2.
    for (int i = 0; i < pane.GetFieldList().GetCount(); ++i)
        ::SendMessageW(pane.GetFieldList().m_hWnd, LB_SETSEL, FALSE, i);
    Click(CSPivotPane::IdData);
    Select({u"Amount"});
    Click(CSPivotPane::IdPages);
    ASSERT_EQ(ui.calls.size(), 3u);
    // The data link still calls the view with nothing selected, so the log has three entries:
    // columns, data, pages.
    EXPECT_TRUE(ui.calls[1].first.empty());
    EXPECT_EQ(ui.calls[1].second, 3);
    EXPECT_EQ(ui.calls[2].second, 2);
}

TEST(PivotPaneFrame, TheFrameRegistersThePaneByName)
{
    COrvantaPanesManager panes;
    CXTPMDIFrameWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    // The frame's window exists before the pane is made on it, and the manager is expected to hold
    // the one new pane.
    CreatePivotPane(&main, panes);
    ASSERT_EQ(panes.GetPanes().size(), 1u);
    EXPECT_NE(dynamic_cast<CSPivotPane*>(panes.GetPanes()[0]), nullptr);
    main.DestroyWindow();
}
