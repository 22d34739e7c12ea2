// The message centre: a modeless HTML dialog inside a window of the program that lists the
// user's messages, optionally only one category or a list of ids.
#pragma once

#include "libs/inmsg/html/MCXHTMLDialog.h"

class CMsgCtrWnd : public CMCXHTMLDialog {
public:
    CMsgCtrWnd(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow, CMessagingSystem* messagingSystem,
               const RECT& rect, const std::u16string& pageName, HINSTANCE resourceModule);
    ~CMsgCtrWnd() override;

    // A child of the parent window, made from the template; true when the window exists.
    bool Create();
    void SetPageURL(const WCHAR* url);
    // The URL with the filter (MsgIDList before Category) as its query; does not navigate.
    void SetURLWithQuery(const WCHAR* url);
    void SetMsgRotation(bool on);
    // Null leaves the value as it is.
    void SetCategory(const WCHAR* category);
    void SetMessageIdList(const WCHAR* list);

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    CMessagingSystem* m_messagingSystem;
    std::u16string m_category;
    std::u16string m_messageIdList;
};
