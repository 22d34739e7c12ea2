// The window of a common dialog built in code (colour, font, paste special, the choice of a new
// document's type) for a user at an X display: its controls in pixels of the GUI font's layout,
// served by the dialog manager (tab order, arrows in groups, mnemonics, Enter for the default
// button, Escape for Cancel), modal over its owner, which stays disabled while it runs.
// Headless the callers keep answering from the test script and never make one.
#pragma once

#include "platform/mfcui/Wnd.h"
#include "platform/mfcui/internal/DialogManager.h"

#include <string>

namespace qvmfc {

// TRUE when a dialog owned by `owner` (null: the main window) would show on the display.
BOOL CommonDialogOnDisplay(HWND owner);
// The owner a common dialog takes: `owner`, else the main window.
HWND CommonDialogOwner(HWND owner);

class CommonDialogBox : public CWnd {
public:
    CommonDialogBox();
    ~CommonDialogBox() override;
    CommonDialogBox(const CommonDialogBox&) = delete;
    CommonDialogBox& operator=(const CommonDialogBox&) = delete;

    // Makes the (hidden) window with a client area of width by height pixels, then OnInit;
    // FALSE when it cannot be made.
    BOOL Build(HWND owner, const std::u16string& caption, int width, int height);
    // A control in client pixels; null when it cannot be made.
    HWND Add(const char16_t* cls, const std::u16string& text, DWORD style, int id, int x, int y, int width,
             int height, DWORD exStyle = 0);
    // Shows the dialog and runs it until End (IDCANCEL when its window goes or the program quits).
    int RunModal();
    void End(int result);
    HWND Item(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }
    HFONT Font() const { return m_font; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    virtual void OnInit() {}
    // A control's command; TRUE when taken. IDOK ends with IDOK when OnOk agrees, IDCANCEL ends.
    virtual BOOL OnItemCommand(int id, int code, HWND control);
    // FALSE keeps the dialog open.
    virtual BOOL OnOk() { return TRUE; }
    // Other messages of the dialog window; TRUE with *result when taken.
    virtual BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

private:
    DialogManagerState m_state;
    HFONT m_font = nullptr;
    bool m_ended = false;
    int m_result = 2; // IDCANCEL
};

} // namespace qvmfc
