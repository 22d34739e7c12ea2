// The small modal dialogs of the check for updates and of the opt-in choice: a progress page
// that closes when the retrieval has finished, the no-updates notice, and the opt-in page whose
// two check boxes follow the settings and write them on Continue.
#pragma once

#include "libs/inmsg/html/MCXHTMLDialog.h"

class CCheckForUpdatesDlg : public WDIMsgUXDlg {
public:
    CCheckForUpdatesDlg(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow, CMessagingSystem* messagingSystem,
                        HINSTANCE resourceModule);
    ~CCheckForUpdatesDlg() override;
    BOOL OnInitDialog() override;

    static constexpr UINT_PTR kTimerId = 100;

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    UINT_PTR m_timerId = kTimerId;
};

class CNoUpdatesDlg : public WDIMsgUXDlg {
public:
    CNoUpdatesDlg(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow, CMessagingSystem* messagingSystem,
                  HINSTANCE resourceModule);
    ~CNoUpdatesDlg() override;
    BOOL OnInitDialog() override;
};

class COptInOutDlg : public WDIMsgUXDlg {
public:
    COptInOutDlg(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow, CMessagingSystem* messagingSystem,
                 HINSTANCE resourceModule, int dnd);
    ~COptInOutDlg() override;
    BOOL OnInitDialog() override;
    void OnDocumentComplete(IDispatch* browser, VARIANT* url) override;

private:
    int m_dnd;
};

// The page of a dialog: the workflow's static asset of that name, else the file of the
// user-interface folder ("MCXUI\" + file); empty when neither is known.
std::u16string MessagingPageURL(WMCXCoreBase* core, const char16_t* assetName, const char16_t* fileName);
