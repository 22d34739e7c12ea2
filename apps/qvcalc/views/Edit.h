// CSEdit: the single-line editor of a cell's content, in the formula bar (CSFormulaEdit) or over
// the cell (CSCellEdit): edit modes, keys, commit to and cancel from the active cell, the input
// method, the keypad's decimal key, autocorrect, references while pointing and function
// insertion.
#pragma once

#include "platform/mfcui/StdControls.h"

#include <string>
#include <string_view>

class CQVAutoCorrArr;
class CSFrameData;
class CSSpreadView;

class CSEdit : public CEdit {
    DECLARE_DYNAMIC(CSEdit)
public:
    // Every buffer reading the editor's text holds this many characters.
    static constexpr int kMaxText = 4096;

    CSEdit();
    ~CSEdit() override;

    // ---- the chain's operations ----
    // The frame data of the frame hosting the editor; null when none is found.
    virtual CSFrameData* GetFrameData() const;
    // Stores a modified text in the view's active cell; FALSE when the sheet refused it (editing
    // is reopened in Edit mode with the text).
    virtual BOOL CommitEdit();
    virtual void CancelEdit();
    // The whole text, caret after it, marked modified.
    virtual void SetEditText(std::u16string_view text);
    // The selection replaced without an undo step, marked modified.
    virtual void ReplaceSelection(std::u16string_view text);
    virtual void ReloadCellText();
    // The word just before the caret replaced by the first automatic autocorrect entry naming it.
    virtual void ApplyAutoCorrect();

    // ---- modes ----
    void BeginEnterMode(CSSpreadView* view, std::u16string_view text) { Begin(view, text, 1); }
    void BeginEditMode(CSSpreadView* view, std::u16string_view text) { Begin(view, text, 2); }
    void BeginSpellMode(CSSpreadView* view, std::u16string_view text) { Begin(view, text, 3); }
    // Sets the editor's and the frame's mode, refreshes the status text and the formula bar.
    void AnnounceMode(int mode);
    int GetEditMode() const { return m_editMode; }
    void SetEditModeOnly(int mode) { m_editMode = mode; }
    CSSpreadView* GetView() const { return m_view; }
    void SetView(CSSpreadView* view) { m_view = view; }

    // ---- pointing and functions ----
    // The reference replaces the selection and stays selected for the next pointing step.
    void InsertReference(std::u16string_view text);
    // Pointing ended: the text goes in after the selection; Enter mode when it is not empty.
    void ResumeAfterPointing(std::u16string_view text);
    // A function text ("SUM()") with "=" or the positive sign before it as the caret's
    // neighbour asks, the part inside the parentheses selected. An empty text opens the
    // engine's function dialog; FALSE when it was cancelled.
    BOOL InsertFunction(std::u16string_view text);
    BOOL EditFunctionArguments(UINT stringId);
    // Whether the text starts a formula in the active sheet's locale.
    BOOL IsFormulaText() const;
    // A formula waiting for an operand: the nearest character before the selection that is no
    // white space is neither a letter nor a digit. An arrow key or a click on the grid then
    // points at a cell; FALSE for any other text and for a caret at the start.
    BOOL WaitsForReference() const;

    // ---- text helpers ----
    std::u16string GetText() const;
    // The selection, start <= end.
    void GetSelection(int& start, int& end) const;

    // The autocorrect list used instead of the application's (null: the application's).
    static void SetAutoCorrectListForTesting(CQVAutoCorrArr* list);

    // The editor's own keys try the accelerators of the view's frame and of the frame above it
    // first (not Escape or Delete, which edit the text); every message of its window is then
    // translated and dispatched here, so the frames never see the editor's keys.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;
    // Key down: TRUE when handled (no default handling).
    virtual BOOL HandleKeyDown(UINT key, UINT repeat, UINT flags);
    // Passes a key to the view after its window took the focus.
    void PassKeyToView(UINT key);
    // Whether the focus going to the window ends nothing (no commit on kill focus).
    virtual BOOL KeepsEditingOnFocusTo(HWND next) const;
    LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
    void SetTextAndCaret(std::u16string_view text, int caret);

    bool m_busy = false;
    int m_editMode = 0;
    int m_functionDialogOpen = 0;
    CSSpreadView* m_view = nullptr;
    int m_argumentDialogOpen = 0;
    int m_insertionPoint = -1;
    std::u16string m_snapshot;
    int m_composing = 0;
    int m_decimalKeyPending = 0;

private:
    void Begin(CSSpreadView* view, std::u16string_view text, int mode);
};

class CSFormulaEdit : public CSEdit {
    DECLARE_DYNAMIC(CSFormulaEdit)
public:
    CSFormulaEdit();
    ~CSFormulaEdit() override;
    BOOL CommitEdit() override;
    void CancelEdit() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The in-cell editor's window goes, the view takes the focus.
    void AfterEnd();
};
