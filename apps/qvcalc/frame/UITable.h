// CSUITable: the program's one record of its user-interface objects: the main frame, the
// in-place frame, the command bars, the ribbon bar, the formatting bar, the menu style's
// fill-colour selector and the border presets' popup bar, each null while absent, and whether
// the painting server is registered. Each owner registers itself when it is made and clears its
// entry when it goes; the in-place boxes and pickers find their frame here.
#pragma once

class CSFrameData;
class CSInPlaceFrame;
class CSMainFrame;
class CXTPCommandBar;
class CXTPCommandBars;
class CXTPControl;
class CXTPRibbonBar;
class CXTPToolBar;

struct CSUITable {
    CSMainFrame* mainFrame = nullptr;
    CSInPlaceFrame* inPlaceFrame = nullptr;
    CXTPCommandBars* commandBars = nullptr;
    CXTPRibbonBar* ribbonBar = nullptr;
    CXTPToolBar* formattingBar = nullptr; // 11001
    CXTPControl* fillColorSelector = nullptr; // 40210, menu style
    CXTPCommandBar* borderPresets = nullptr; // 11004
    bool paintingServer = false;

    static CSUITable& Get();
    // The in-place frame's editing data; null while no workbook is edited in place.
    static CSFrameData* InPlaceFrameData();
    // The main frame goes: its entry and those of the bars it owned are cleared (nothing when
    // another frame is registered).
    static void ClearMainFrame(const CSMainFrame* frame);
    static void ClearInPlaceFrame(const CSInPlaceFrame* frame);
};
