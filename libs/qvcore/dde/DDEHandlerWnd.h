// The hidden "DDEProcessor" window that answers the shell's DDE conversation while a program
// started by DDE is still starting: it acknowledges the application's own service and topic,
// queues the commands, and hands them to the application once start-up is far enough.
#pragma once

#include "libs/qvcore/seams/Seams.h"
#include "platform/mfcui/Wnd.h"

#include <vector>

class CDDEHandlerWnd : public CWnd, public qvcore::seams::DdeHandler {
public:
    enum State { NoConversation = 0, Initiated = 1, CommandsReceived = 2 };

    explicit CDDEHandlerWnd(CQVApp* app);
    ~CDDEHandlerWnd() override;

    // Makes the window (no style, no size, topmost); FALSE when it cannot be made.
    BOOL Init() override;
    // Takes the pending commands out and passes each non-empty one to the application.
    void RunQueue() override;
    // Start-up is over; with bFinal the window goes as well. TRUE.
    BOOL Exit(BOOL bFinal) override;

    int GetState() const { return m_nState; }
    const std::vector<CString>& GetPending() const { return m_pending; }
    bool IsStartupOver() const { return m_bStartupOver; }

protected:
    afx_msg LRESULT OnDDEInitiate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDDEExecute(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDDETerminate(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CQVApp* m_pApp;
    CString m_strClassName;
    int m_nState = NoConversation;
    std::vector<CString> m_pending;
    bool m_bStartupOver = false;
};
