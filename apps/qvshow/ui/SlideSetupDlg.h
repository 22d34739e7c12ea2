// CPSlideSetupDlg (template 17186): which slides the show runs through, the pen colour and the
// two show options. Without a window (no template) the state and the OK check still work.
#pragma once

#include "libs/qvctrls/colour/ColourPicker.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CPSlideShowSettings;

class CPSlideSetupDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17186 };
    explicit CPSlideSetupDlg(int slideCount, CWnd* parent = nullptr);
    ~CPSlideSetupDlg() override;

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

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The radios as they stand; a range the check refuses puts the spins right and stays.
    void OnOK() override;

private:
    void ShowRange();
    void EmptyEdits();
    QVComCtrl::CColourPicker m_picker;
};
