// CXTPControlEdit: a text field of the command bars, optionally with spin buttons. Entering
// text executes it (CBN_XTP_EXECUTE); the spin buttons send XTP_FN_SPINUP / XTP_FN_SPINDOWN.
#pragma once

#include "support/qvtool/commandbars/Control.h"

class CXTPControlEdit : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlEdit)
public:
    CXTPControlEdit();
    CString GetEditText() const { return m_strText; }
    void SetEditText(const CString& strText);
    void ShowSpinButtons(BOOL bShow = TRUE) { m_bSpin = bShow; }
    BOOL IsSpinButtonsVisible() const { return m_bSpin; }
    void SetReadOnly(BOOL bReadOnly = TRUE) { m_bReadOnly = bReadOnly; }
    BOOL GetReadOnly() const { return m_bReadOnly; }
    BOOL HasFocus() const { return FALSE; }
    // The user types text and presses Enter; FALSE for a read-only field.
    BOOL TypeAndExecute(LPCTSTR lpszText);
    // A spin step (positive: up); the notification's result, 0 without spin buttons.
    LRESULT Spin(int nDelta);

    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;
    void OnClick(BOOL, CPoint) override {}

protected:
    BOOL IsValueControl() const override { return TRUE; }

private:
    CString m_strText;
    BOOL m_bSpin = FALSE;
    BOOL m_bReadOnly = FALSE;
};
