// The text field a command-bar control opens over its face when the user clicks into it: an
// edit window, child of the bar's window, that takes the keyboard focus. Enter commits the
// text, Escape restores the control's own text, Tab commits and moves on; losing the focus
// commits what was changed. Focus goes back where it was before the field opened. The keys a
// one-line field has no use for (Up, Down, F4, Alt+Up/Down) are offered to the owner, and a
// character typed at the end of the text may be completed by it.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"
#include "platform/win/WinDef.h"

#include <memory>

class CXTPCommandBar;
class CXTPControl;

namespace qvtool {

class FieldEditor {
public:
    // What the field tells the control that opened it.
    class Owner {
    public:
        virtual ~Owner();
        // The user ends with the text (Enter, Tab, focus lost after a change); nStep is the
        // direction Tab moves (1, -1 with Shift), 0 otherwise.
        virtual void OnFieldCommit(const CString& strText, int nStep) = 0;
        // Escape, or focus lost without a change.
        virtual void OnFieldCancel() {}
        // Up, Down or F4 (bAlt: Alt+Up, Alt+Down); TRUE when the owner took the key.
        virtual BOOL OnFieldKey(UINT nVirtKey, BOOL bAlt);
        // The text the typed text (caret at its end) completes to; empty for none.
        virtual CString CompleteText(const CString& strTyped);
    };

    explicit FieldEditor(Owner* pOwner);
    ~FieldEditor();
    FieldEditor(const FieldEditor&) = delete;
    FieldEditor& operator=(const FieldEditor&) = delete;

    // Opens the field over rc (bar coordinates) with the text, the caret at ptClick (bar
    // coordinates; outside rc: all the text selected). FALSE when the bar has no window.
    BOOL Open(CXTPCommandBar* pBar, const CRect& rc, const CString& strText, CPoint ptClick, HFONT hFont);
    // Shown and holding the focus.
    BOOL IsOpen() const;
    BOOL HasFocus() const;
    CString GetText() const;
    // Replaces the text of the open field and selects characters nStart to nEnd (-1: the end).
    void SetText(const CString& strText, int nStart, int nEnd);
    // Follows the control's face when the bar lays out again (an empty rect closes).
    void Move(const CRect& rc);
    // Closes without committing; the focus goes back.
    void Close();
    // Closes as leaving the field does: what was changed is committed.
    void Leave();

    struct Window;

private:
    friend struct Window;
    void Finish(bool commit, int nStep);
    Owner* m_pOwner;
    std::unique_ptr<Window> m_pWnd;
    HWND m_hwndBefore = nullptr;
    CString m_strInitial;
    bool m_bFinishing = false;
};

// The field of the bar's control that holds the focus, closed as a click elsewhere on the
// bar would close it (the click lands on the bar, which takes no focus). A field lying within
// rcKeep (bar coordinates: the clicked control, whose arrow opens its list) stays open.
void CloseFieldsOf(CXTPCommandBar* pBar, const CRect& rcKeep = CRect());

// Tab out of a control's field: the next text field or combo box of the control's group
// (nStep -1: the one before) opens its field, its text selected; nothing at the group's end.
void MoveToNextField(CXTPControl* pFrom, int nStep);

} // namespace qvtool
