// The page objects of the messaging windows: each window owns one; it sees the browser's
// navigations, runs "mcxcmd://" commands, keeps the values the page stores and the result of the
// last command for the window's opener.
#pragma once

#include "libs/inmsg/ui/McxCommand.h"

#include "platform/com/OaIdl.h"

#include <map>
#include <string>

class IMCXHTMLDialog;
class IMessageCallback;
class CMessagingSystem;
class WMCXCoreMap;
class WMCXCoreBase;
class CResourceCenterWnd;
namespace MRVMCX {
class IMessageData;
}

class IMCXHTMLBrowserEventSink {
public:
    // True when the navigation was cancelled (a command address).
    virtual bool OnBeforeNavigate2(IDispatch* browser, VARIANT* url, VARIANT* flags, VARIANT* targetFrame,
                                   VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel) = 0;
    virtual void OnNavigateComplete2(IDispatch* browser, VARIANT* url) = 0;
    virtual void OnDocumentComplete(IDispatch* browser, VARIANT* url) = 0;

protected:
    ~IMCXHTMLBrowserEventSink() = default;
};

class IMCXPage : public IMCXHTMLBrowserEventSink {
public:
    // Destroys the page.
    virtual void Release() = 0;
    virtual void SetCallback(IMessageCallback* callback) = 0;
    // 1 when handled, 0 otherwise.
    virtual int OnMCXCommand(const MCXCommand& command) = 0;
    // False without a buffer or when the URL does not fit (length must be below capacity).
    virtual bool GetURL(WCHAR* buffer, int capacity) = 0;
    // Null is ignored.
    virtual void SetURL(const WCHAR* url) = 0;
    virtual int GetResult() = 0;
    virtual ~IMCXPage();
    virtual WMCXCoreBase* GetCore() = 0;
    virtual bool GetProductTitle(WCHAR* buffer, int& inOutLength) = 0;
    virtual void SetCore(WMCXCoreBase* core) = 0;
    virtual WMCXCoreBase* GetActiveCore() = 0;
    virtual void Log(const std::u16string& text) = 0;
};

class CMCXPage : public IMCXPage {
public:
    CMCXPage(WMCXCoreMap* coreMap, IMCXHTMLDialog* dialog, MRVMCX::IMessageData* messageData);
    ~CMCXPage() override;

    bool OnBeforeNavigate2(IDispatch* browser, VARIANT* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                           VARIANT* headers, VARIANT_BOOL* cancel) override;
    void OnNavigateComplete2(IDispatch*, VARIANT*) override {}
    void OnDocumentComplete(IDispatch*, VARIANT*) override {}
    void Release() override;
    void SetCallback(IMessageCallback* callback) override { m_callback = callback; }
    int OnMCXCommand(const MCXCommand& command) override;
    bool GetURL(WCHAR* buffer, int capacity) override;
    void SetURL(const WCHAR* url) override;
    int GetResult() override { return m_result; }
    WMCXCoreBase* GetCore() override;
    bool GetProductTitle(WCHAR* buffer, int& inOutLength) override;
    void SetCore(WMCXCoreBase* core) override { m_core = core; }
    WMCXCoreBase* GetActiveCore() override;
    void Log(const std::u16string& text) override;

    const std::map<std::u16string, std::u16string>& StoredParams() const { return m_storedParams; }
    const std::u16string& URL() const { return m_url; }

protected:
    // Offers the command to the host's callback: true when the host has done it.
    bool ForwardToHost(const MCXCommand& command, const std::u16string& messageId);
    void ProcessDIMCommand(const MCXCommand& command);
    static std::u16string LocalPagePath(const std::u16string& address);
    // True for a local file below the messaging folders (caches and the user-interface folder).
    bool IsMessagingPage(const std::u16string& path, std::string* linuxPath);
    // The owning window's handle; null without a dialog.
    HWND Window() const;

    std::u16string m_url;
    WMCXCoreMap* m_coreMap;
    WMCXCoreBase* m_core = nullptr;
    IMessageCallback* m_callback = nullptr;
    IMCXHTMLDialog* m_dialog;
    std::map<std::u16string, std::u16string> m_storedParams;
    MRVMCX::IMessageData* m_messageData;
    int m_result = -1;

private:
    void Browse(const MCXCommand& command);
    void Connect(const MCXCommand& command);
    void NoConnectionBox();
};

class CMCXMessagePage : public CMCXPage {
public:
    CMCXMessagePage(WMCXCoreMap* coreMap, IMCXHTMLDialog* dialog, CMessagingSystem* messagingSystem,
                    MRVMCX::IMessageData* messageData, const std::u16string& pageName);

    int OnMCXCommand(const MCXCommand& command) override;
    // Replaces the message system's tokens in the query, then offers the command to the host.
    virtual bool ForwardToHost(const MCXCommand& command, const std::u16string& messageId);

    const std::u16string& PageName() const { return m_pageName; }

protected:
    // Calls a function of the page's script; false when the page lacks it or there is no dialog.
    bool CallPageScript(const char16_t* name, const VARIANT* argument, VARIANT* result);
    std::u16string ReplaceSystemTokens(const std::u16string& text);

    CMessagingSystem* m_messagingSystem;
    std::u16string m_pageName;
};

class CResourceCenterPage : public CMCXMessagePage {
public:
    CResourceCenterPage(WMCXCoreMap* coreMap, IMCXHTMLDialog* dialog, CMessagingSystem* messagingSystem,
                        MRVMCX::IMessageData* messageData, CResourceCenterWnd* window);
    int OnMCXCommand(const MCXCommand& command) override;

private:
    CResourceCenterWnd* m_window;
};

class CMCXOptInOutPage : public CMCXPage {
public:
    CMCXOptInOutPage(WMCXCoreMap* coreMap, IMCXHTMLDialog* dialog);
    int OnMCXCommand(const MCXCommand& command) override;
};
