// Documents, views and helpers shared by the frame and MDI tests.
#pragma once

#include "platform/mfc/Archive.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"

#include <string>
#include <vector>

namespace frametest {

// What happened, in order: window messages of interest, commands and updates.
inline std::vector<std::string>& Trace()
{
    // A static inside an inline function is one object for the whole program, so every source file
    // appends to the same list. It lasts across tests, which have to clear it themselves.
    static std::vector<std::string> trace;
    return trace;
}

inline std::string Utf8(const CString& s) { return std::string(s.GetString(), s.GetString() + s.GetLength()); }

inline std::string TitleOf(HWND h)
{
    // Holds 255 characters and the terminator; a longer title is cut.
    WCHAR text[256];
    int n = ::GetWindowTextW(h, text, 256);
    return std::string(text, text + n);
}

// Takes every pending message, running it through the application's pre-translation (so
// accelerators work); true when WM_QUIT was among them.
inline bool Pump(CWinThread* thread = nullptr)
{
    bool quit = false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit is noted and draining goes on, so nothing behind it stays queued for the
            // next test.
            quit = true;
            continue;
        }
        // A message that pre-translation has handled is not dispatched, or an accelerator key
        // would also reach the window as a key press.
        if (thread == nullptr || !thread->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return quit;
}

class CNoteDoc : public CDocument {
    DECLARE_DYNCREATE(CNoteDoc)
public:
    CString m_text;
    // Read by OnUpdatePaste each time the command's state is asked for; setting it changes no menu
    // by itself.
    BOOL m_canPaste = FALSE;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_text;
        else
            ar >> m_text;
    }
    // The framework calls this when it reuses the document, so old text does not carry over into
    // the next one.
    void DeleteContents() override { m_text.Empty(); }
    void OnDocCommand() { Trace().push_back("document"); }
    void OnUpdatePaste(CCmdUI* ui) { ui->Enable(m_canPaste); }
    DECLARE_MESSAGE_MAP()
};

class CNoteView : public CView {
    DECLARE_DYNCREATE(CNoteView)
public:
    int m_initialUpdates = 0;
    BOOL m_bold = FALSE;
    void OnInitialUpdate() override
    {
        ++m_initialUpdates;
        Trace().push_back("view initial update");
    }
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        Trace().push_back("view WM_CREATE");
        return CView::OnCreate(lpcs);
    }
    void OnBold()
    {
        // A toggle: running the command twice restores the starting state.
        m_bold = !m_bold;
        Trace().push_back("view");
    }
    void OnUpdateBold(CCmdUI* ui) { ui->SetCheck(m_bold); }
    void OnUpdateLabel(CCmdUI* ui) { ui->SetText(u"Label 2"); }
    DECLARE_MESSAGE_MAP()
};

} // namespace frametest
