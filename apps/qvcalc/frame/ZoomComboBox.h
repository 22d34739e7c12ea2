// CSZoomComboBox: the zoom box of the spreadsheet's ribbon and bars. Its list is the zoom
// steps' string, filled when it first opens; a chosen or typed zoom applies to the active
// sheet within 25 to 400 percent.
#pragma once

#include "support/qvtool/commandbars/ControlComboBox.h"

class CSZoomComboBox : public CXTPControlComboBox {
    DECLARE_DYNCREATE(CSZoomComboBox)
public:
    enum : UINT { kId = 40016, kStepsString = 10163, kFormatString = 10602, kRangeMessage = 10064 };
    // What a zoom taken from the box did.
    enum class Outcome { Applied, Beeped, Refused };

    CSZoomComboBox();
    ~CSZoomComboBox() override;

    // Opening the list: the steps (once), the entry equal to the edit text selected.
    void OnClick(BOOL bKeyboard, CPoint pt) override;
    void OnExecute() override;
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;

    // The box's value (the leading digits of its text) for the main frame's active sheet: the
    // frame's own zoom or another main window beeps; outside 25 to 400 warns (10064).
    Outcome ApplyZoom();
    void FillSteps();
};

// Shows a zoom in the box; 0xFFFF shows none. An entry of the same text is selected rather
// than typed.
void UpdateZoomBox(DWORD zoom, CSZoomComboBox* box);
