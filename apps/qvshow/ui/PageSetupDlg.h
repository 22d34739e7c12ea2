// CPPagaSetupDlg (template 17190): the slide size by kind or typed in centimetres or inches, and
// the orientation. Without a window (no template) the state and handlers still work.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

class CPPageSetupSettings;

class CPPagaSetupDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17190 };
    // The size list's kinds, entry by entry (the custom kind 8 is entry 10).
    static constexpr int kKinds[11] = {12, 11, 10, 1, 2, 3, 5, 0, 13, 7, 8};

    CPPagaSetupDlg(const CPPageSetupSettings& setup, bool metric, CWnd* parent = nullptr);
    ~CPPagaSetupDlg() override;

    // Points in the display unit, rounded to one decimal with halves upward.
    double Shown(int points) const;
    // A typed value in the display unit to points (truncated).
    int ToPoints(double shown) const;
    // The list entry chosen: a standard kind takes its size (exchanged in portrait).
    void OnSelectKind(int entry);
    // The orientation radios or the picture.
    void OnToggleOrientation();
    // Width or height typed in the display unit: the custom kind; the orientation follows.
    // A size below a point is refused (nothing changes).
    void OnEdited(double shownWidth, double shownHeight);
    // A spin of the width (or height): the change in tenths; never below 72 points.
    void OnSpin(bool height, int change);

    int m_width, m_height, m_kind, m_orientation;
    int m_listIndex = 10;
    bool m_metric;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FollowOrientation();
    // The list entry, the radios, the orientation picture and (unless typed) the two values shown.
    void ShowAll(bool values);
    bool m_initialising = true;
    HBITMAP m_pictures[2] = {}; // the landscape and portrait pages the picture shows, loaded once
};
