// A workbook's drawing import commands: the last queued comes first; a workbook without a
// drawing context drops what it is given.
#include "apps/qvcalc/frame/DrawingImportCommands.h"

#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Queues commands that count their own live instances through a shared int, which shows both the
// order of a workbook's drawing import commands and the moment they are destroyed. The queue takes
// ownership and lives with the drawing context: destroying the context deletes what is queued, and
// a later add deletes its command at once. The counter must outlive the commands, which keep a
// reference to it.
class CountedCommand : public CSBaseDGSIECmd {
public:
    explicit CountedCommand(int& alive) : m_alive(alive) { ++m_alive; }
    ~CountedCommand() override { --m_alive; }
    int Execute(const qvo::ctx::c_ctx&, qvo::impex::I_node_map*) override { return 0; }

private:
    int& m_alive;
};

class DrawingImportCommands : public booktest::BookTest {};

} // namespace

TEST_F(DrawingImportCommands, TheLastQueuedIsFirstAndNoListDropsTheCommand)
{
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(calcdraw::GetDrawingHolder(*wb));
    int alive = 0;
    EXPECT_EQ(GetFirstDrawingImportCommand(*wb), nullptr);
    auto first = std::make_unique<CountedCommand>(alive);
    auto second = std::make_unique<CountedCommand>(alive);
    // Kept raw for the comparison, because the unique_ptr is empty once the command is queued.
    CSBaseDGSIECmd* last = second.get();
    AddDrawingImportCommand(*wb, std::move(first));
    AddDrawingImportCommand(*wb, std::move(second));
    EXPECT_EQ(GetFirstDrawingImportCommand(*wb), last);
    EXPECT_EQ(alive, 2);

    calcdraw::DestroyDrawingContext(*wb);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(GetFirstDrawingImportCommand(*wb), nullptr);
    // The count goes from 0 to 1 and back to 0 within this call.
    AddDrawingImportCommand(*wb, std::make_unique<CountedCommand>(alive));
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(GetFirstDrawingImportCommand(*wb), nullptr);
    Close(wb);
}
