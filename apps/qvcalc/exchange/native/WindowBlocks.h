// The workbook's windows in the first sheet's command stream: per workbook window its placement,
// its split (column widths and row heights with their minimums) and, per pane, whether it is the
// active one, the kind of view it shows, the grid's selection, current cell and visible window.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <memory>
#include <vector>

class CSWorkbook;

// Commands 306-320 of the workbook's windows, each through put; nothing for a workbook without
// a window or an embedded one.
void WriteWindowBlocks(CSWorkbook& workbook, const std::function<void(WORD, const std::vector<BYTE>&)>& put);

// Collects the window commands of a stream and restores the workbook's first window at the
// block's end. A block that is damaged (counts or sizes outside the window's limits, short
// payloads) changes nothing; the window keeps its layout.
class CSWindowBlockReader {
public:
    explicit CSWindowBlockReader(CSWorkbook* workbook);
    ~CSWindowBlockReader();
    CSWindowBlockReader(const CSWindowBlockReader&) = delete;
    CSWindowBlockReader& operator=(const CSWindowBlockReader&) = delete;
    // True when the command was one of 306-320 (handled, or ignored outside a block).
    bool Command(WORD code, const BYTE* data, WORD length);

private:
    struct State;
    std::unique_ptr<State> m;
};
