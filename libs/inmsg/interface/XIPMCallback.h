// The callback through which the message system asks the host side to show dialogs, and the
// archive dialog it shows.
#pragma once

#include "libs/inmsg/system/MessagingSystem.h"

#include "platform/mfcui/Dialog.h"

class CXIPMImpl;
class CXIPMMessageCallback;

class CXIPMMessageArchiveDlg : public CDialog {
public:
    CXIPMMessageArchiveDlg(IMessagingSystem* system, CXIPMMessageCallback* callback);
    // Forgets itself with the callback and closes the archive window.
    ~CXIPMMessageArchiveDlg() override;
    // Sizes the client area for the first message's body page (190 x 190 without one):
    // width x 2 + 40 by height + 56, and centres itself.
    BOOL OnInitDialog() override;

private:
    IMessagingSystem* m_system;
    CXIPMMessageCallback* m_callback;
};

class CXIPMMessageCallback : public IMessageCallback {
public:
    explicit CXIPMMessageCallback(CXIPMImpl* owner) : m_owner(owner) {}
    ~CXIPMMessageCallback() override;

    bool QueryHandled(const std::u16string& command, const std::u16string& query, const std::u16string& messageId,
                      HWND owner) override;
    void OnMessageDisplayed(IXMLDOMNode* message) override;
    void ShowMessageArchive() override;
    bool ShowSettings() override;
    bool OnShowPushMessage(const std::u16string& messageId, int kind, int width, int height, bool offerDoNotShow) override;
    // Ends an open archive dialog for "msgArchive" (exact).
    void CloseWindow(const std::u16string& name) override;

    CXIPMMessageArchiveDlg* GetOpenDialog() const { return m_openDialog; }
    void SetOpenDialog(CXIPMMessageArchiveDlg* dialog) { m_openDialog = dialog; }

private:
    CXIPMMessageArchiveDlg* m_openDialog = nullptr;
    CXIPMImpl* m_owner;
};

// The messaging resource library of the message system (null without one).
HINSTANCE MessagingResources(IMessagingSystem* system);
