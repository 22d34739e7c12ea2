// What the programs see of the messaging library: CXIPMImpl (start-up, release, push display,
// archive, settings, check for updates) and the settings page CXIPMMessageSettingsDlg of their
// options dialogs, with the callback and the archive dialog they use.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include "platform/mfcui/WinApp.h"

#include <string>

class IMessagingSystem;
class IMCXCore;
class CXIPMImpl;
class CXIPMMessageArchiveDlg;

enum eOptInOutState { eOptIn = 0, eOptOut = 1 };

class CXIPMMessageCallback;

class CXIPMImpl {
public:
    CXIPMImpl();
    ~CXIPMImpl();
    CXIPMImpl& operator=(const CXIPMImpl& other);

    // 1 on success, 0 on failure (the program then ends its start-up).
    int IPM_Init(int startedForDde);
    void IPM_Release();
    void IPM_ShowBubblePushMsg();
    void IPM_CheckForUpdates();
    void IPM_ShowMessageArchiveDlg();
    void IPM_ShowSettings();
    IMessagingSystem* GetIPMMessaging() const { return m_system; }
    CXIPMMessageCallback* GetIPMCallback() const { return m_callback; }
    IMCXCore* GetSettingsCore() const { return m_core; }

private:
    IMessagingSystem* m_system = nullptr;
    IMCXCore* m_core = nullptr;
    CXIPMMessageCallback* m_callback = nullptr;
};

// The language code of the messages for a language resource id ("EN" for any other).
std::u16string MessagingLanguageCode(UINT languageResourceId);

class CXIPMMessageSettingsDlg : public CXHelpPropertyPage {
    DECLARE_DYNAMIC(CXIPMMessageSettingsDlg)
public:
    CXIPMMessageSettingsDlg(IMessagingSystem* system, CWnd* parent);
    explicit CXIPMMessageSettingsDlg(CWnd* parent = nullptr);
    ~CXIPMMessageSettingsDlg() override;
    void SetIPMSystem(IMessagingSystem* system) { m_system = system; }
    // Both boxes checked and both settings "opt-in", at once.
    void Reset();
    BOOL OnInitDialog() override;
    void OnOK() override;

    eOptInOutState GetCommOptInOutState();
    eOptInOutState GetAutoDownloadState();
    void SetCommOptInOutState(const eOptInOutState& state);
    void SetAutoDownloadState(eOptInOutState state);

private:
    eOptInOutState StateOf(const std::u16string& name);
    void Write(const std::u16string& name, eOptInOutState state);

    IMessagingSystem* m_system;
};

// Library's application object (the host's application object runs the program; this one is
// not made as a second one in the same process).
class CinmsgApp : public CWinApp {
public:
    CinmsgApp();
    BOOL InitInstance() override;
};
