// The word processor's print dialog: the printer, all pages, the current page or a typed list of
// pages, and all, odd or even entries of what is printed.
#pragma once

#include "support/qvshare/dialogs/CommonDialogs.h"

#include <vector>

class CPrnDlg : public CXPrintDialog {
public:
    enum : UINT { IDD = 14139 };
    enum Range { AllPages = 0, CurrentPage = 1, PageList = 2 };
    enum Parity { AllEntries = 0, OddEntries = 1, EvenEntries = 2 };

    explicit CPrnDlg(CWnd* pParentWnd = nullptr);
    ~CPrnDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Without a chosen printer OK does nothing.
    void OnOK() override;

    // The pages to print in order from the choices made: the typed list, else the current page
    // when that was chosen, else `range`; then every entry or the odd or even ones; pages outside
    // 1..pageCount are left out.
    std::vector<UINT> PagesToPrint(const std::vector<UINT>& range, UINT currentPage, UINT pageCount) const;

    int m_nRange = AllPages;
    CString m_strPages;
    int m_bCurrentPage = 0;
    int m_nParity = AllEntries;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnablePages(bool enable);
};
