// CPSlideSetupDlg's state and its OK check: which slides the show runs through, the pen colour
// and the two show options. The dialog's window comes with its template (17186).
#pragma once

#include "platform/win/WinDef.h"

class CPSlideShowSettings;

class CPSlideSetupDlg {
public:
    explicit CPSlideSetupDlg(int slideCount) : m_slideCount(slideCount) {}

    // From the show settings: the range, the pen colour and bits 0x80 and 0x1.
    void Load(const CPSlideShowSettings& settings);
    // Into the show settings after OK.
    void Store(CPSlideShowSettings& settings) const;
    // OK with the two edits' numbers (0 for an empty edit): true when the dialog ends. A 0
    // puts the spins back to first and last; a range that runs backwards or past the slides
    // stays open with the last spin at the slide count (and the first at the typed one).
    bool OnOK(int typedFirst, int typedLast);

    int m_slideCount;
    bool m_allSlides = true;
    bool m_showOption = false;
    bool m_checkBox = false;
    COLORREF m_penColor = 0;
    int m_first = 1, m_last = 1;
    // The spins' positions after the last handler.
    int m_firstSpin = 1, m_lastSpin = 1;
};
