// Access to a workbook's queued drawing import commands.
#include "apps/qvcalc/frame/DrawingImportCommands.h"

#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/model/workbook/Workbook.h"

CSBaseDGSIECmd* GetFirstDrawingImportCommand(CSWorkbook& workbook)
{
    CSDrawingContext* holder = workbook.DrawingSlot().get();
    if (!holder || holder->commands.Commands().empty())
        return nullptr;
    return holder->commands.Commands().front().get();
}

void AddDrawingImportCommand(CSWorkbook& workbook, std::unique_ptr<CSBaseDGSIECmd> command)
{
    // Without a context no load is under way that would run the command.
    if (CSDrawingContext* holder = workbook.DrawingSlot().get())
        holder->commands.Push(std::move(command));
}
