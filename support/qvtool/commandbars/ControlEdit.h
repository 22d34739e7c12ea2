// CXTPControlEdit: a text field of the command bars, optionally with spin buttons. A click
// into the field opens it for typing (caret, selection, the usual editing keys); Enter, Tab or
// leaving the field after a change executes it (CBN_XTP_EXECUTE), Escape restores the text.
// The spin buttons send XTP_FN_SPINUP / XTP_FN_SPINDOWN.
#pragma once

#include "support/qvtool/commandbars/Control.h"

#include <memory>

namespace qvtool {
class FieldEditor;
}

class CXTPControlEdit : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlEdit)
public:
    CXTPControlEdit();
    ~CXTPControlEdit() override;
    // The field's text as the user is typing it while it has the focus.
    CString GetEditText() const;
    // Ignored while the user types in the field (the program's update must not undo typing).
    void SetEditText(const CString& strText);
    void ShowSpinButtons(BOOL bShow = TRUE) { m_bSpin = bShow; }
    BOOL IsSpinButtonsVisible() const { return m_bSpin; }
    void SetReadOnly(BOOL bReadOnly = TRUE) { m_bReadOnly = bReadOnly; }
    BOOL GetReadOnly() const { return m_bReadOnly; }
    // The keyboard focus is in the field.
    BOOL HasFocus() const;
    // The user types text and presses Enter; FALSE for a read-only field.
    BOOL TypeAndExecute(LPCTSTR lpszText);
    // A spin step (positive: up); the notification's result, 0 without spin buttons.
    LRESULT Spin(int nDelta);

    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;
    // On a spin button: one step; elsewhere the field opens for typing at the point.
    void OnClick(BOOL bKeyboard, CPoint pt) override;

protected:
    BOOL IsValueControl() const override { return TRUE; }

private:
    class FieldOwner;
    // The parts of the face (bar coordinates).
    CRect FieldRect() const;
    CRect TextRect() const;
    CRect SpinRect(bool up) const;
    CRect EditPlace() const;

    CString m_strText;
    BOOL m_bSpin = FALSE;
    BOOL m_bReadOnly = FALSE;
    std::unique_ptr<FieldOwner> m_pFieldOwner;
    std::unique_ptr<qvtool::FieldEditor> m_pField;
};
