/*
 * Keeps one process-wide table of non-owning pointers to interface objects; an entry is cleared
 * only when the frame going away is the one registered.
 */
#include "apps/qvcalc/frame/UITable.h"

#include "apps/qvcalc/frame/SInPlaceFrame.h"

CSUITable& CSUITable::Get()
{
    static CSUITable table;
    return table;
}

CSFrameData* CSUITable::InPlaceFrameData()
{
    CSInPlaceFrame* frame = Get().inPlaceFrame;
    // The cast to the base class needs the full type of CSInPlaceFrame, hence the include.
    return frame ? static_cast<CSFrameData*>(frame) : nullptr;
}

void CSUITable::ClearMainFrame(const CSMainFrame* frame)
{
    CSUITable& t = Get();
    if (!frame || t.mainFrame != frame)
        return;
    // The bars die with the frame's command bars.
    t.mainFrame = nullptr;
    // The in-place frame's entry is left alone.
    t.commandBars = nullptr;
    t.ribbonBar = nullptr;
    t.formattingBar = nullptr;
    t.fillColorSelector = nullptr;
    t.borderPresets = nullptr;
}

void CSUITable::ClearInPlaceFrame(const CSInPlaceFrame* frame)
{
    CSUITable& t = Get();
    if (frame && t.inPlaceFrame == frame)
        t.inPlaceFrame = nullptr;
}
