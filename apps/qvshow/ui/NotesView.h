// CPNotesView: the speaker notes of the current slide as plain text in a rich-edit control. It
// loads them when the slide changes or the control gets the focus, and writes them back when
// the slide changes, the control loses the focus, the view is hidden or the document closes.
#pragma once

#include "apps/qvshow/ui/PView.h"
#include "platform/mfcui/RichEditCtrl.h"

class CPSlide;

class CPNotesView : public CPView {
    DECLARE_DYNCREATE(CPNotesView)
public:
    enum : UINT { kControlId = 18061, kPrompt = 17367, kAccelerators = 17115 };

    CPNotesView();
    ~CPNotesView() override;

    void OnInitialUpdate() override;
    void OnDocumentNotify(UINT hint, LPARAM param) override;
    // The current slide's notes into the control (the prompt for none).
    void Load();
    // The control's text into the shown slide's notes page, when edited and different; a
    // notes page is made only for text.
    void WriteBack();
    CRichEditCtrl& Edit() { return m_edit; }
    CPSlide* ShownSlide() const { return m_shown; }
    bool IsModified() const { return m_modified; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnEditChange() { m_modified = true; }
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus() { WriteBack(); }
    afx_msg void OnCopy();
    afx_msg void OnCut();
    afx_msg void OnPaste();
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
    afx_msg void OnUpdateUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRedo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()

private:
    // The control's text, the prompt read as empty.
    std::u16string ReadControl() const;
    CString Prompt() const;

    CRichEditCtrl m_edit;
    CPSlide* m_shown = nullptr;
    bool m_modified = false;
    HACCEL m_accel = nullptr;
};
