// The workbook's drawing import commands: queued while a workbook is read, run once its
// drawing layer is loaded. The list lives with the workbook's drawing context.
#pragma once

#include <memory>

class CSWorkbook;
class CSBaseDGSIECmd;

// The command queued last (it runs first); null when the workbook has no list or it is empty.
CSBaseDGSIECmd* GetFirstDrawingImportCommand(CSWorkbook& workbook);
// Queues the command in front of the list; a workbook without a list drops it.
void AddDrawingImportCommand(CSWorkbook& workbook, std::unique_ptr<CSBaseDGSIECmd> command);
