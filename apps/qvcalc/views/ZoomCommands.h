// The zoom commands of the sheet view: Zoom In and Zoom Out by the steps of string 10163, and
// the zoom dialog with its values computed from the window and the printed page.
#pragma once

#include "platform/win/WinDef.h"

class CSSpreadView;

enum : UINT {
    ID_ZOOM_IN = 42005,
    ID_ZOOM_OUT = 42006,
    ID_S_VIEW_ZOOM_INCREASE = 37121,
    ID_S_VIEW_ZOOM_DECREASE = 37122,
    ID_S_VIEW_ZOOM = 37015,
    ID_S_ZOOM_DLG = 37431,
    ID_ZOOM_SLIDER_PANE = 42389, // the status bar's zoom slider
};

// The dialog's five values (page width, whole page, two pages, printed page, current) and the
// options shown unavailable (bit n: option n).
struct CSZoomChoices {
    int values[5] = {0, 0, 0, 0, 100};
    BYTE disabled = 0;
};

class CSZoomCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    // TRUE when the id is a zoom command (it ran, or did nothing while editing).
    static BOOL Run(CSSpreadView& view, UINT id);
    // The status bar's slider moved: its 16-bit position becomes the sheet's zoom, kept within
    // 25 to 400; nothing without a sheet.
    static void SliderMoved(CSSpreadView& view, int position);
    // The next step above (or below) the zoom; 0 when there is none.
    static int NextZoom(int current, bool larger);
    // The values the dialog offers for an available area of width x height (logical pixels).
    static CSZoomChoices Choices(CSSpreadView& view, int width, int height);
};
