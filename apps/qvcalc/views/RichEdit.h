// CSRichEdit: the read-only box beside the active cell that shows its validation input message.
// It never shows a caret (it answers as caption area), hands the program's accelerator keys to
// the frames, and tells the sheet window when it loses the focus. ShowValidationInputMessage
// places and fills it.
#pragma once

#include "platform/mfcui/RichEditCtrl.h"

class CSGridView;
class CSValidationRule;

// Posted to the sheet window (wParam 1) when the message box loses the focus.
constexpr UINT WM_S_MESSAGEBOX_LEFT = 36846;
// The box's control id under the sheet window.
constexpr UINT CSIDC_VALIDATION_MESSAGE = 1000;

class CSRichEdit : public CRichEditCtrl {
public:
    CSRichEdit();
    ~CSRichEdit() override;

    void SetOwnerView(CSGridView* view) { m_view = view; }
    CSGridView* GetOwnerView() const { return m_view; }
    // Keys go to the frames' accelerator tables first (Escape and Delete excepted), then to the
    // box itself; always TRUE for the box's own keyboard messages.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

private:
    CSGridView* m_view = nullptr; // the grid that owns the box
};

// Offers an editor's key message to the accelerators of the frame holding the grid (the main
// frame when the grid has no window) and then of the frame above it: true when one took it.
bool TranslateFrameAccelerators(CSGridView* view, MSG* msg);

// Shows the rule's input message beside the cell (nothing unless the rule asks for it and the
// view has a window); a box already shown goes first.
void ShowValidationInputMessage(CSGridView& view, POINT cell, const CSValidationRule* rule);
// The error alert of a rule that refused an entry, owned by the view's window (the focus
// window without a view): 2 keeps the entry, 1 retries it (editing reopens), 0 discards it. A
// rule without an alert of its own gets message 10467 and keeps the entry.
int ShowValidationAlert(const CSValidationRule* rule, CSGridView* view);
// Lets the sheets' cell entry ask through that alert.
void InstallValidationAlert();
