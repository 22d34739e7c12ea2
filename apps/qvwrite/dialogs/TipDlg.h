// The tip of the day: one tip at a time from the string table, in an order shuffled once per
// dialog, with the switch for showing tips at start-up.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>
#include <vector>

class CWTipDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14132 };
    explicit CWTipDlg(CWnd* pParent = nullptr);
    ~CWTipDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The next tip in the order (nothing without tips).
    void NextTip();
    // The start-up flag from the profile ("Tip", "StartUp").
    static BOOL ShowAtStartup();
    // The position the next dialog starts at (shared while the program runs).
    static int& Counter();

    int m_bStartup = 0;
    std::vector<std::u16string> m_tips;
    std::vector<int> m_order;
    std::u16string m_strTip;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Paint(HDC dc, bool full);
};
