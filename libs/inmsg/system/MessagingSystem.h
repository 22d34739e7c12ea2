// The message system: the centre of the messaging library, one per program run. It owns the
// message data object, keeps the settings core that object creates, loads the current messages
// document, runs the check for updates and the pending download jobs, and offers the interface
// through which windows, pages and scripts reach the messages. Operations that need something
// missing (data, settings core, UI service) answer their default (null, 0, false, -1).
//
// It makes the HTML windows (message centre, archive, HTML and message windows, pop-ups and the
// bubble on a thread of its own, the resource centre, the update and opt-in dialogs); a window
// that cannot be made answers a null handle.
#pragma once

#include "libs/inmsg/exchange/MessageData.h"
#include "libs/inmsg/system/JavascriptExt.h"
#include "libs/inmsg/text/TokenReplacer.h"
#include "libs/inmsg/xml/MsgXMLHandler.h"

#include "platform/win/WinDef.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CMCXPrivilegeCore;
class IMCXCore;
class WMCXCoreMap;
class WMCXMFCUI;
class CResourceCenterData;
class WMsgCenterIterativeSequencer;
class CMsgCtrWnd;
class CPushMsgDlg;

// Asked by the library to show its dialogs on the host's side.
class IMCXCallback {
public:
    // False: the page runs the command itself.
    virtual bool QueryHandled(const std::u16string& command, const std::u16string& query, const std::u16string& messageId,
                              HWND owner) = 0;
    virtual void OnMessageDisplayed(IXMLDOMNode* message) = 0;
    virtual void ShowMessageArchive() = 0;
    virtual bool ShowSettings() = 0;
    // False: the library shows its own push and bubble windows.
    virtual bool OnShowPushMessage(const std::u16string& messageId, int kind, int width, int height, bool offerDoNotShow) = 0;
    virtual void CloseWindow(const std::u16string& name) = 0;
    virtual ~IMCXCallback();
};

class IMessageCallback : public IMCXCallback {
};

// Push triggers and kinds of ShowPushAndBubble.
enum : int { kTriggerLaunch = 0, kTriggerExit = 1 };
enum : int { kPushBubbleOnly = 1, kPushPopupOnly = 2 };

class IMessagingSystem {
public:
    virtual bool Initialize(const std::u16string& applicationName) = 0;
    virtual IMCXCore* CreateSettingsCore(const std::u16string& programFolder, const std::u16string& languageFolder,
                                         const std::u16string& dataLibrary, const std::u16string& registryKey,
                                         const std::u16string& productCode, const std::u16string& productCode2) = 0;
    virtual HWND CreateHTMLWindow(const RECT& rect, HWND parent, const std::u16string& url) = 0;
    virtual HWND CreateMessageCenterWindow(const RECT& rect, HWND parent) = 0;
    virtual HWND CreateMessageArchiveWindow(const RECT& rect, HWND parent, const std::u16string& messageId) = 0;
    virtual HWND CreateMessageWindow(const RECT& rect, HWND parent, const std::u16string& messageId,
                                     const std::u16string& pageName) = 0;
    virtual void SetArchiveCategory(const WCHAR* category) = 0;
    virtual int RefreshMessages(int, int) = 0;
    virtual int UpdateLaunchCount(int trigger) = 0;
    virtual int InvokeResourceCenter(const std::u16string& parameters, bool forced, HWND parent) = 0;
    virtual void SetAppContext(const std::u16string& name) = 0;
    virtual void SetCallback(IMessageCallback* callback) = 0;
    virtual bool GetHighPriorityIconPath(WCHAR* buffer, int length) = 0;
    virtual MRVMCX::NodeList SelectMessagesByAttribute(const MRVMCX::NodeList& messages, const std::u16string& name,
                                                       const std::u16string& value) = 0;
    // type empty: all messages.
    virtual MRVMCX::NodeList GetMessageList(const std::u16string& type, bool filter, const std::u16string& context) = 0;
    virtual MRVMCX::NodeList GetMessagesByDisplayType(int kind, bool dueOnly) = 0;
    virtual void SetDoNotDisplay(const WCHAR* messageId) = 0;
    virtual bool GetMessageContentValue(const WCHAR* messageId, const WCHAR* contentType, const WCHAR* attribute,
                                        WCHAR* buffer, int& length) = 0;
    virtual bool CopyMessageAttributeById(const std::u16string& messageId, const std::u16string& attribute,
                                          WCHAR* buffer, int& length) = 0;
    // false for a missing node or attribute; length := needed length when the buffer is short.
    virtual bool CopyMessageAttribute(IXMLDOMNode* message, const std::u16string& attribute, WCHAR* buffer,
                                      int& length) = 0;
    virtual void ShowOptInOutDialog(int forced, HWND parent) = 0;
    virtual void ShowMessagePreferenceUI(HWND parent) = 0;
    virtual int CountMessages(const std::u16string& type, bool unfiltered) = 0;
    // 1 empty body, 27 the buffer is short, 0 copied; length := needed length.
    virtual int GetMessageBodyText(const std::u16string& type, int index, WCHAR* buffer, int& length) = 0;
    virtual bool GetMessageIdAt(const std::u16string& type, int index, WCHAR* buffer, int& length, bool unfiltered) = 0;
    virtual bool GetMessageLocalFolder(const std::u16string& messageId, WCHAR* buffer, int& length) = 0;
    virtual std::u16string QualifyRelativePath(const std::u16string& relativePath) = 0;
    virtual bool GetMessageFolder(WCHAR* buffer, int& length) = 0;
    virtual void SetMessageRotation(bool on) = 0;
    virtual bool CheckForUpdates() = 0;
    virtual int ProcessPendingJobs(int trigger) = 0;
    virtual bool GetPolicyValue(const std::u16string& name, WCHAR* buffer, int& length) = 0;
    virtual bool SetPolicyValue(const std::u16string& name, const std::u16string& value, int flag) = 0;
    virtual void NotifyMessageTracking(const std::u16string& id, const std::u16string& source, const std::u16string& type) = 0;
    virtual bool HasMessageBeenTracked(const std::u16string& id, const std::u16string& source,
                                       const std::u16string& type) = 0;
    virtual int CountMessagesForContext(const std::u16string& context) = 0;
    virtual MRVMCX::NodeList GetMessagesForContext(const std::u16string& context) = 0;
    virtual void* CreateMessagePage(void* owningDialog) = 0;
    virtual int GetDownloadJobStatus(const std::u16string& jobName) = 0;
    virtual void CloseArchiveWindow() = 0;
    virtual void CloseMessageCenterWindow() = 0;
    virtual void CloseHTMLWindow() = 0;
    virtual void CloseMessageWindow() = 0;
    // The object no longer exists afterwards.
    virtual void Release(int) = 0;
    virtual int ShowPushAndBubble(int trigger, int kind) = 0;
    virtual bool GetMessageContentAttribute(const WCHAR* messageId, const WCHAR* attribute, WCHAR* buffer,
                                            int& length) = 0;
    virtual bool IsMessageDue(IXMLDOMNode* message) = 0;
    virtual MRVMCX::IMessageData* GetMessageData() = 0;

protected:
    virtual ~IMessagingSystem();
};

class IPrivateMessagingSystem : public IMessagingSystem, public WTokenValueProvider {
public:
    virtual void SetArchiveMessageIdList(const WCHAR* list) = 0;
    // The system's tokens ("AppContext"), then the settings core's.
    virtual bool ReplaceTokens(WCHAR* buffer, int& length) = 0;
};

class CMessagingSystem : public IPrivateMessagingSystem {
public:
    CMessagingSystem();

    bool Initialize(const std::u16string& applicationName) override;
    IMCXCore* CreateSettingsCore(const std::u16string& programFolder, const std::u16string& languageFolder,
                                 const std::u16string& dataLibrary, const std::u16string& registryKey,
                                 const std::u16string& productCode, const std::u16string& productCode2) override;
    HWND CreateHTMLWindow(const RECT& rect, HWND parent, const std::u16string& url) override;
    HWND CreateMessageCenterWindow(const RECT& rect, HWND parent) override;
    HWND CreateMessageArchiveWindow(const RECT& rect, HWND parent, const std::u16string& messageId) override;
    HWND CreateMessageWindow(const RECT& rect, HWND parent, const std::u16string& messageId,
                             const std::u16string& pageName) override;
    void SetArchiveCategory(const WCHAR* category) override;
    int RefreshMessages(int, int) override;
    int UpdateLaunchCount(int trigger) override;
    int InvokeResourceCenter(const std::u16string& parameters, bool forced, HWND parent) override;
    void SetAppContext(const std::u16string& name) override;
    void SetCallback(IMessageCallback* callback) override;
    bool GetHighPriorityIconPath(WCHAR* buffer, int length) override;
    MRVMCX::NodeList SelectMessagesByAttribute(const MRVMCX::NodeList& messages, const std::u16string& name,
                                               const std::u16string& value) override;
    MRVMCX::NodeList GetMessageList(const std::u16string& type, bool filter, const std::u16string& context) override;
    MRVMCX::NodeList GetMessagesByDisplayType(int kind, bool dueOnly) override;
    void SetDoNotDisplay(const WCHAR* messageId) override;
    bool GetMessageContentValue(const WCHAR* messageId, const WCHAR* contentType, const WCHAR* attribute,
                                WCHAR* buffer, int& length) override;
    bool CopyMessageAttributeById(const std::u16string& messageId, const std::u16string& attribute, WCHAR* buffer,
                                  int& length) override;
    bool CopyMessageAttribute(IXMLDOMNode* message, const std::u16string& attribute, WCHAR* buffer, int& length) override;
    void ShowOptInOutDialog(int forced, HWND parent) override;
    void ShowMessagePreferenceUI(HWND parent) override;
    int CountMessages(const std::u16string& type, bool unfiltered) override;
    int GetMessageBodyText(const std::u16string& type, int index, WCHAR* buffer, int& length) override;
    bool GetMessageIdAt(const std::u16string& type, int index, WCHAR* buffer, int& length, bool unfiltered) override;
    bool GetMessageLocalFolder(const std::u16string& messageId, WCHAR* buffer, int& length) override;
    std::u16string QualifyRelativePath(const std::u16string& relativePath) override;
    bool GetMessageFolder(WCHAR* buffer, int& length) override;
    void SetMessageRotation(bool on) override;
    bool CheckForUpdates() override;
    int ProcessPendingJobs(int trigger) override;
    bool GetPolicyValue(const std::u16string& name, WCHAR* buffer, int& length) override;
    bool SetPolicyValue(const std::u16string& name, const std::u16string& value, int flag) override;
    void NotifyMessageTracking(const std::u16string& id, const std::u16string& source, const std::u16string& type) override;
    bool HasMessageBeenTracked(const std::u16string& id, const std::u16string& source, const std::u16string& type) override;
    int CountMessagesForContext(const std::u16string& context) override;
    MRVMCX::NodeList GetMessagesForContext(const std::u16string& context) override;
    void* CreateMessagePage(void* owningDialog) override;
    int GetDownloadJobStatus(const std::u16string& jobName) override;
    void CloseArchiveWindow() override;
    void CloseMessageCenterWindow() override;
    void CloseHTMLWindow() override;
    void CloseMessageWindow() override;
    void Release(int) override;
    int ShowPushAndBubble(int trigger, int kind) override;
    bool GetMessageContentAttribute(const WCHAR* messageId, const WCHAR* attribute, WCHAR* buffer, int& length) override;
    bool IsMessageDue(IXMLDOMNode* message) override;
    MRVMCX::IMessageData* GetMessageData() override { return m_data; }

    void SetArchiveMessageIdList(const WCHAR* list) override;
    bool ReplaceTokens(WCHAR* buffer, int& length) override;
    // WTokenValueProvider: "AppContext" only.
    bool GetTokenValue(const WCHAR* name, WStringEx& value) override;

    // 48 to 50
    virtual void OnMsgDisplayed(IXMLDOMNode* message);
    virtual void ShowMessageArchive();
    virtual void CloseWindow(const std::u16string& name);

    WMCXCoreMap* GetCoreMap() const { return m_coreMap; }
    // The script external object of the pages (not add-referenced; the system owns it).
    IDispatch* GetScriptDispatch() { return &m_scriptExt; }
    // The message centre's order of messages (made on first use); null without message data.
    WMsgCenterIterativeSequencer* GetSequencer();
    std::u16string AppContext() const;
    // The open resource centre's properties as XML; empty while it is not open.
    std::u16string GetResourceCenterProperties();
    // Starts dragging the open resource centre's window; nothing while it is not open.
    void StartResourceCenterMove();
    // A pop-up message was shown in this run.
    bool PopupShown() const { return m_popupShown != 0; }
    // The windows the system made (null while absent).
    CMsgCtrWnd* MessageCenterWindow() const { return m_centerWindow; }
    CMsgCtrWnd* ArchiveWindow() const { return m_archiveWindow; }
    CMsgCtrWnd* HTMLWindow() const { return m_htmlWindow; }
    CMsgCtrWnd* MessageWindow() const { return m_messageWindow; }
    // The bubble shown now (null when none); the bubble thread runs while BubbleRunning.
    CPushMsgDlg* BubbleDialog() const { return m_bubbleDialog.load(); }
    bool BubbleRunning() const { return m_bubbleRunning.load(); }

    const std::u16string& GetArchiveCategory() const { return m_archiveCategory; }
    const std::u16string& GetArchiveMessageIdList() const { return m_archiveMessageIdList; }
    MRVMCX::DocumentPtr GetCurrentDocument() const { return m_messages; }

    // Internal steps of the pending jobs (public for their tests).
    void RunPendingJob(const std::u16string& jobName, int trigger);
    void RunPendingJobs(const std::vector<std::u16string>& jobs, int trigger);
    std::u16string FindJobParameters(const std::u16string& jobName);
    std::u16string ListRunnableJobs(const std::vector<std::u16string>& jobs, int trigger);

protected:
    ~CMessagingSystem() override;

private:
    WMCXCoreBase* Store() const;
    void LogElapsed(const char16_t* step, const struct McxTimeStamp& start);

    MRVMCX::IMessageData* m_data = nullptr;
    std::u16string m_messageCenterURL;
    MRVMCX::DocumentPtr m_messages;
    IMessageCallback* m_callback = nullptr;
    WMCXMFCUI* m_uiService = nullptr;
    WMCXCoreMap* m_coreMap = nullptr;
    std::u16string m_archiveCategory;
    std::u16string m_archiveMessageIdList;
    CResourceCenterData* m_resourceCenterData = nullptr;
    int m_popupShown = 0;
    WTokenReplacer m_replacer;
    bool m_comInitialized = false;
    CJavascriptExt m_scriptExt;
    WMsgCenterIterativeSequencer* m_sequencer = nullptr;

    // ---- windows ----
    HWND MakeWindow(CMsgCtrWnd*& slot, const RECT& rect, HWND parent, const std::u16string& name,
                    const std::u16string& url, bool archive);
    std::u16string PageURL(const std::u16string& asset, const std::u16string& file) const;
    CMsgCtrWnd* m_centerWindow = nullptr;
    CMsgCtrWnd* m_archiveWindow = nullptr;
    CMsgCtrWnd* m_htmlWindow = nullptr;
    CMsgCtrWnd* m_messageWindow = nullptr;

    // ---- push and bubble display ----
    bool AutoUpdatesAllowed();
    IXMLDOMNode* ChooseDue(const MRVMCX::NodeList& list, int trigger, bool popup);
    void ShowPopup(int trigger);
    void StartBubble();
    void RunBubble();
    void StopBubble();
    struct BubbleRecord {
        int width = 0;
        int height = 0;
        int delayMs = 0;
        int durationMs = 0;
        BYTE dnd = 0;
        std::u16string id;
        std::u16string title;
    } m_bubble;
    std::atomic<CPushMsgDlg*> m_bubbleDialog{nullptr};
    std::atomic<bool> m_bubbleRunning{false};
    std::atomic<bool> m_bubbleStop{false};
    std::thread m_bubbleThread;
    std::mutex m_bubbleLock;
    std::condition_variable m_bubbleWake;
};
