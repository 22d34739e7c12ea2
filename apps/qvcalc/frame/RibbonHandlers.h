// The ribbon's command handlers: the chart Format tab, the chart galleries, the page-layout
// presets and the border gallery give ids no view maps. Each handler takes its ids first (the
// main frame offers them commands before the ordinary route) and hands them to the current
// sheet view's window as its private messages; without a sheet view the command is still
// taken and nothing happens.
#pragma once

#include "platform/mfc/CmdTarget.h"

#include <memory>
#include <vector>

class CSMainFrame;

class CSCmdHandler : public CCmdTarget {
public:
    explicit CSCmdHandler(CSMainFrame* frame) : m_frame(frame) {}

protected:
    // Sends to the window of the frame's current sheet view; 0 without one.
    LRESULT SendToSheetView(UINT message, WPARAM wParam, LPARAM lParam) const;

    CSMainFrame* m_frame;
};

class CSChartFormatHandler : public CSCmdHandler {
public:
    using CSCmdHandler::CSCmdHandler;

protected:
    afx_msg void OnChartCommand(UINT nID);
    DECLARE_MESSAGE_MAP()
};

class CSInsertCommandsHandler : public CSCmdHandler {
public:
    using CSCmdHandler::CSCmdHandler;
    // The chart kind and variant of a gallery command; false when the id is not one.
    static bool ChartOfCommand(UINT id, int& kind, int& variant);

protected:
    afx_msg void OnInsertChart(UINT nID);
    DECLARE_MESSAGE_MAP()
};

class CSPageLayoutCommandsHandler : public CSCmdHandler {
public:
    using CSCmdHandler::CSCmdHandler;

protected:
    afx_msg void OnOrientation(UINT nID);
    afx_msg void OnMargins(UINT nID);
    DECLARE_MESSAGE_MAP()
};

class CSBordersHandler : public CSCmdHandler {
public:
    using CSCmdHandler::CSCmdHandler;
    // The borders split button of the bars and the mini bar (its presets are the ids above).
    static constexpr UINT BordersButton = 40160;

protected:
    afx_msg void OnBorder(UINT nID);
    afx_msg void OnBordersButton();
    DECLARE_MESSAGE_MAP()
};

// Appends the four handlers, in the order the frame consults them; 1.
int CreateRibbonCommandHandlers(std::vector<std::unique_ptr<CCmdTarget>>& list, CSMainFrame* frame);
