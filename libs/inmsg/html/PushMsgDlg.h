// One pushed message in its window: a bubble in the bottom-right corner of the work area that
// closes itself after its display time, or a pop-up centred over the active window.
#pragma once

#include "libs/inmsg/html/MCXHTMLDialog.h"

class CPushMsgDlg : public WDIMsgUXDlg {
public:
    enum : int { kBubble = 1, kPopup = 2 };

    CPushMsgDlg(CMessagingSystem* messagingSystem, WMCXCoreMap* coreMap, UINT templateId,
                const std::u16string& messageId, int width, int height, bool dnd, HINSTANCE resourceModule,
                int displayType, HWND parentWindow);
    ~CPushMsgDlg() override;

    void SetTitle(const std::u16string& title) { m_title = title; }
    // Milliseconds a bubble stays; -1: it never closes by itself.
    void SetDisplayTime(int ms) { m_displayMs = ms; }

    BOOL OnInitDialog() override;
    void OnTitleChange(const WCHAR* title) override;
    bool AdjustWizardSize() override;
    // The page URL the dialog built (for its tests).
    const std::u16string& BuiltURL() const { return m_builtUrl; }

    // Ends the dialog from another thread (the message system's release): IDOK.
    static constexpr UINT kEndMessage = WM_APP + 0x4D1;

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnEndRequest(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::u16string m_messageId;
    std::u16string m_title;
    BYTE m_dnd;
    UINT_PTR m_timerId = 0;
    int m_elapsedMs = 0;
    int m_displayMs = -1;
    int m_displayType;
    std::u16string m_builtUrl;
};
