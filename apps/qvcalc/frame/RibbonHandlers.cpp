/*
 * Translates ribbon command ids into messages for the window of the current sheet view. The
 * message maps pick a handler method by id; that method looks up or converts what the id stands
 * for and passes it to SendToSheetView, which finds the view anew for each command. Chart and
 * margin commands are driven by constant tables, so their ids have to appear both in a table and
 * in a message map. The split button for borders is the exception: it calls the main frame
 * directly.
 */
#include "apps/qvcalc/frame/RibbonHandlers.h"

#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <iterator>

namespace {

// One row of the gallery table: the command id and the two numbers that the insert message carries
// for it.
struct ChartCommand {
    UINT id;
    // Travels as wParam of the insert message. Several ids can share a kind.
    int kind;
    // Counts within its kind, so it means nothing without the kind beside it.
    int variant;
};

// The galleries' chart commands; line variant 3 has none, 37338 repeats line variant 2 and
// 37353 the first of kind 3.
constexpr ChartCommand kCharts[] = {
    {37329, 0, 0},  {37330, 0, 1},  {37331, 0, 2},  {37369, 0, 3},  {37370, 0, 4},  {37371, 0, 5},
    {37372, 0, 6},  {37373, 0, 7},  {37374, 0, 8},  {37375, 0, 9},  {37376, 0, 10}, {37377, 0, 11},
    {37378, 0, 12}, {37379, 0, 13}, {37430, 0, 14}, {37340, 1, 0},  {37341, 1, 1},  {37342, 1, 2},
    {37352, 3, 0},  {37353, 3, 0},  {37354, 6, 0},  {37355, 8, 0},  {37356, 7, 0},  {37357, 1, 3},
    {37358, 1, 4},  {37359, 1, 5},  {37363, 1, 6},  {37364, 1, 7},  {37365, 1, 8},  {37360, 1, 9},
    {37361, 1, 10}, {37362, 1, 11}, {37366, 1, 12}, {37367, 1, 13}, {37368, 1, 14}, {37333, 2, 0},
    {37334, 2, 1},  {37335, 2, 2},  {37338, 2, 2},  {37336, 2, 4},  {37337, 2, 5},  {37344, 4, 0},
    {37345, 4, 1},  {37346, 4, 2},  {37348, 5, 0},  {37349, 5, 1},  {37350, 5, 2},
};

// Margins presets in tenths of a millimetre: left, top, right, bottom.
struct MarginsPreset {
    UINT id;
    // The order matters, because the four values are converted and sent to the view in the same
    // positions.
    int margins[4];
};
// An id added here also needs an entry in the page-layout message map, or OnMargins is never
// called for it.
constexpr MarginsPreset kMargins[] = {
    {37319, {178, 191, 178, 191}}, // normal
    {37322, {254, 254, 254, 254}}, // wide
    {37325, {64, 191, 64, 191}},   // narrow
};

// These two name the same command. Only the ribbon id is in the message map below; the menu id is
// what gets sent on.
constexpr UINT kPlotAreaRibbon = 37429, kPlotAreaMenu = 37231;
// The sheet window's message that inserts a chart: wParam the kind, lParam the variant.
constexpr UINT kInsertChartMessage = 2124;

} // namespace

// Sends rather than posts, so the view has finished with the message before this returns.
// OnMargins depends on that, since it passes the address of a local array. A result of 0 can mean
// either that there was no view or that the view answered 0.
LRESULT CSCmdHandler::SendToSheetView(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Looked up on every call instead of being stored, so a command follows the user to another
    // sheet window.
    CSView* view = m_frame ? m_frame->GetCurrentSheetView() : nullptr;
    // A view object can exist without a window, before creation or after destruction, and then
    // there is nothing to send to.
    if (!view || !view->m_hWnd)
        return 0;
    return ::SendMessageW(view->m_hWnd, message, wParam, lParam);
}

// ---- chart Format tab ----

BEGIN_MESSAGE_MAP(CSChartFormatHandler, CCmdTarget)
    ON_COMMAND_RANGE(37177, 37181, &CSChartFormatHandler::OnChartCommand)
    ON_COMMAND_RANGE(37200, 37200, &CSChartFormatHandler::OnChartCommand)
    ON_COMMAND_RANGE(kPlotAreaRibbon, kPlotAreaRibbon, &CSChartFormatHandler::OnChartCommand)
END_MESSAGE_MAP()

void CSChartFormatHandler::OnChartCommand(UINT nID)
{
    // The menus know the plot area under another id.
    const UINT id = nID == kPlotAreaRibbon ? kPlotAreaMenu : nID;
    // The id travels in lParam and wParam stays 0. For example, 37178 goes out unchanged, while
    // 37429 goes out as 37231.
    SendToSheetView(WM_S_RUN_COMMAND, 0, LPARAM(id));
}

// ---- chart galleries ----

bool CSInsertCommandsHandler::ChartOfCommand(UINT id, int& kind, int& variant)
{
    // A linear search by id, because the table is grouped by gallery and not sorted. Ids do not
    // follow variants either: 37363 gives kind 1, variant 6, while the lower 37360 gives kind 1,
    // variant 9.
    for (const ChartCommand& c : kCharts)
        if (c.id == id) {
            kind = c.kind;
            variant = c.variant;
            return true;
        }
    // kind and variant keep the caller's values when the id is not found.
    return false;
}

// The ids mirror kCharts and both must change together. An id only in the table never reaches the
// handler; an id only here is taken, but OnInsertChart finds no chart and sends nothing. Merging
// the entries into one range from 37329 to 37379 would also take 37332, 37339, 37343, 37347 and
// 37351.
BEGIN_MESSAGE_MAP(CSInsertCommandsHandler, CCmdTarget)
    // One entry an id: the galleries' placeholders between them are not these handlers'.
    ON_COMMAND_RANGE(37329, 37329, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37330, 37330, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37331, 37331, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37369, 37369, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37370, 37370, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37371, 37371, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37372, 37372, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37373, 37373, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37374, 37374, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37375, 37375, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37376, 37376, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37377, 37377, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37378, 37378, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37379, 37379, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37430, 37430, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37340, 37340, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37341, 37341, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37342, 37342, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37352, 37352, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37353, 37353, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37354, 37354, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37355, 37355, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37356, 37356, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37357, 37357, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37358, 37358, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37359, 37359, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37363, 37363, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37364, 37364, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37365, 37365, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37360, 37360, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37361, 37361, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37362, 37362, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37366, 37366, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37367, 37367, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37368, 37368, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37333, 37333, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37334, 37334, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37335, 37335, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37338, 37338, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37336, 37336, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37337, 37337, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37344, 37344, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37345, 37345, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37346, 37346, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37348, 37348, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37349, 37349, &CSInsertCommandsHandler::OnInsertChart)
    ON_COMMAND_RANGE(37350, 37350, &CSInsertCommandsHandler::OnInsertChart)
END_MESSAGE_MAP()

void CSInsertCommandsHandler::OnInsertChart(UINT nID)
{
    int kind = 0, variant = 0;
    // Without this test an unknown id would insert kind 0, variant 0, which is the chart of 37329.
    if (ChartOfCommand(nID, kind, variant))
        SendToSheetView(kInsertChartMessage, WPARAM(kind), LPARAM(variant));
}

// ---- page layout ----

BEGIN_MESSAGE_MAP(CSPageLayoutCommandsHandler, CCmdTarget)
    ON_COMMAND_RANGE(37311, 37311, &CSPageLayoutCommandsHandler::OnOrientation)
    ON_COMMAND_RANGE(37313, 37313, &CSPageLayoutCommandsHandler::OnOrientation)
    ON_COMMAND_RANGE(37319, 37319, &CSPageLayoutCommandsHandler::OnMargins)
    ON_COMMAND_RANGE(37322, 37322, &CSPageLayoutCommandsHandler::OnMargins)
    ON_COMMAND_RANGE(37325, 37325, &CSPageLayoutCommandsHandler::OnMargins)
END_MESSAGE_MAP()

void CSPageLayoutCommandsHandler::OnOrientation(UINT nID)
{
    // The device mode's values: 1 portrait, 2 landscape.
    SendToSheetView(WM_S_SET_ORIENTATION, nID == 37311 ? 2 : 1, 0);
}

// Finds the preset by id and sends its four margins as one message. An id without a preset sends
// nothing.
void CSPageLayoutCommandsHandler::OnMargins(UINT nID)
{
    for (const MarginsPreset& preset : kMargins)
        if (preset.id == nID) {
            // Pixels at 96 per inch, rounded; the view copies them before it returns.
            INT32 pixels[4];
            // An inch is 254 tenths of a millimetre, hence the divisor. 254 becomes 96 pixels, 191
            // becomes 72 (72.19 rounded), 178 becomes 67 and 64 becomes 24. MulDiv multiplies in
            // 64 bits and rounds to nearest, where plain integer division would cut the fraction
            // off.
            for (int i = 0; i < 4; ++i)
                pixels[i] = INT32(::MulDiv(preset.margins[i], 96, 254));
            // The pointer is good only during this call, because the array lives in the loop body.
            SendToSheetView(WM_S_SET_MARGINS, 0, reinterpret_cast<LPARAM>(pixels));
            return;
        }
}

// ---- border gallery ----

BEGIN_MESSAGE_MAP(CSBordersHandler, CCmdTarget)
    ON_COMMAND_RANGE(37125, 37129, &CSBordersHandler::OnBorder)
    ON_COMMAND_RANGE(37242, 37245, &CSBordersHandler::OnBorder)
    ON_COMMAND_RANGE(37477, 37479, &CSBordersHandler::OnBorder)
    ON_COMMAND(CSBordersHandler::BordersButton, &CSBordersHandler::OnBordersButton)
END_MESSAGE_MAP()

void CSBordersHandler::OnBorder(UINT nID) { SendToSheetView(WM_COMMAND, WPARAM(nID), 0); }

// The button's own part draws the preset it pictures, as the in-place frame's picker does.
void CSBordersHandler::OnBordersButton()
{
    // Applies the frame's remembered preset again, so the button repeats that choice without a
    // preset id of its own.
    if (m_frame)
        m_frame->SetBorderPreset(m_frame->m_borderPreset);
}

// The list owns the handlers, while each handler keeps the frame as a plain pointer, so the frame
// has to outlive their use. A null frame is tolerated: the commands are then taken without effect.
// Calling this twice on one list appends a second set.
int CreateRibbonCommandHandlers(std::vector<std::unique_ptr<CCmdTarget>>& list, CSMainFrame* frame)
{
    // The id sets of the four handlers do not overlap, so their order does not change which one
    // takes a command. A new id shared by two of them would go to the earlier one.
    list.push_back(std::make_unique<CSChartFormatHandler>(frame));
    list.push_back(std::make_unique<CSInsertCommandsHandler>(frame));
    list.push_back(std::make_unique<CSPageLayoutCommandsHandler>(frame));
    list.push_back(std::make_unique<CSBordersHandler>(frame));
    return 1;
}
