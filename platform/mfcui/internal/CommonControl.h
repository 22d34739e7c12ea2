// What the common control windows share: the state object behind each window, the
// notifications to the parent and the copying of item text into callers' buffers.
#pragma once

#include "platform/mfcui/CommCtrl.h"

#include <memory>
#include <string>
#include <string_view>

namespace qvcc {

// The state of one control window, made at WM_NCCREATE and deleted at WM_NCDESTROY.
class Control {
public:
    explicit Control(HWND hwnd) : m_hwnd(hwnd) {}
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Messages of the control; what it does not handle goes to DefWindowProcW.
    virtual LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // Sets the control as a user would (AfxSetControlValueForTesting); FALSE when the value
    // does not fit the control.
    virtual BOOL SetValueForTesting(std::u16string_view value);

    HWND m_hwnd;

protected:
    DWORD Style() const { return DWORD(GetWindowLongW(m_hwnd, GWL_STYLE)); }
    // Sends WM_NOTIFY to the parent with hdr filled in; the parent's answer.
    LRESULT Notify(UINT code, NMHDR* hdr) const;
    LRESULT Notify(UINT code) const;
    // WM_HSCROLL or WM_VSCROLL to the parent.
    void Scroll(bool vertical, WORD code, int pos) const;
};

// The control behind a window of one of the common control classes; null for any other window.
Control* ControlFromHandle(HWND hwnd);

std::unique_ptr<Control> MakeListView(HWND hwnd);
std::unique_ptr<Control> MakeTreeView(HWND hwnd);
std::unique_ptr<Control> MakeTabControl(HWND hwnd);
std::unique_ptr<Control> MakeUpDown(HWND hwnd);
std::unique_ptr<Control> MakeTrackbar(HWND hwnd);
std::unique_ptr<Control> MakeProgress(HWND hwnd);
std::unique_ptr<Control> MakeToolTip(HWND hwnd);
std::unique_ptr<Control> MakeAnimate(HWND hwnd);

// Copies text into a caller's buffer of cchMax units (truncated, always terminated); nothing
// for a null buffer or cchMax <= 0.
void CopyText(std::u16string_view text, LPWSTR out, int cchMax);
// Text a caller passes in; empty for null or LPSTR_TEXTCALLBACKW.
std::u16string TextIn(LPCWSTR text);
// A decimal integer with optional sign and spaces around; FALSE for anything else.
bool ParseInt(std::u16string_view s, int* out);

} // namespace qvcc
