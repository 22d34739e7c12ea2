// CPSlideTransDlg (template 17182): a slide's transition: the effect (list 55017, entry = type
// 0 to 30), its speed, advance on click and the automatic advance time, with a live preview in
// place of control 55034. "Apply to All" (55021) and "Apply" (55019) both end with OK.
#pragma once

#include "apps/qvshow/ui/MinuteEdit.h"
#include "apps/qvshow/ui/SSPreviewWnd.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CPSlideTransDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17182 };
    enum : int { kApplyAll = 55021, kApply = 55019 };
    explicit CPSlideTransDlg(CWnd* parent = nullptr);
    ~CPSlideTransDlg() override;

    // Seconds of automatic advance; a negative value for none (the box shows nothing).
    void SetAdvanceTime(long long seconds);
    // The time while "automatically after" is checked, else -1.
    long long GetAdvanceTime() const { return m_automatic ? m_seconds : -1; }

    int m_type = 0;       // 0 none, 30 random
    int m_speed = -1;     // 0, 1, 2; -1 for none chosen
    int m_click = 0;      // check box 55018
    int m_automatic = 0;  // check box 55050
    bool m_applyAll = false;
    CPSSPreviewWnd& Preview() { return m_preview; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The speed radios only for a real effect.
    void EnableSpeeds();
    void PlayPreview();
    // The controls' values into the members, then OK.
    void Finish(bool all);

    long long m_seconds = 0;
    CPMinuteEdit m_time;
    CPSSPreviewWnd m_preview;
};
